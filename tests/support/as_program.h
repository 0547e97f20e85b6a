/* as_program: runs library code the way the programs do, for death tests: a
 * refusal prints its framed message and exits with status 1, a command-line
 * end exits with its status. */
#ifndef TORVEX_TEST_AS_PROGRAM_H
#define TORVEX_TEST_AS_PROGRAM_H

#include <cstdlib>

#include "KNT_main.h"
#include "messages.h"

namespace torvex_test {

template <class F>
void as_program(F f) {
  try {
    f();
  } catch (const torvex::Error &e) {
    KNTMAIN_refused(e);
  } catch (const torvex::Exit &e) {
    exit(e.status);
  }
}

} // namespace torvex_test

#endif
