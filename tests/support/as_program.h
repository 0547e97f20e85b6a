/* as_program: runs library code the way the programs do, for death tests: a
 * refusal prints its framed message and aborts, a command-line end exits. */
#ifndef TORVEX_TEST_AS_PROGRAM_H
#define TORVEX_TEST_AS_PROGRAM_H

#include <cstdlib>

#include "messages.h"

namespace torvex_test {

template <class F>
void as_program(F f) {
  try {
    f();
  } catch (const torvex::Error &e) {
    failed_abort(e);
  } catch (const torvex::Exit &e) {
    exit(e.status);
  }
}

} // namespace torvex_test

#endif
