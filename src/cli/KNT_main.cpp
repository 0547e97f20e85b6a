/* KNT_main: the programs' way out on a refusal or a command-line end. */
#include "KNT_main.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <unistd.h>

/* Every stream flushed, then _exit: the run ends where it was refused, as
 * an abort ended it, without tearing down what it still held. */
void KNTMAIN_refused(const torvex::Error &e) {
  fflush(stdout);
  fprintf(stderr, "Error. \n FAILED *** %s ***\n \n", e.what());
  fflush(nullptr);
  _exit(KNTMAIN_REFUSED);
}

namespace {

[[noreturn]] void frame_uncaught() {
  if (std::exception_ptr p = std::current_exception()) {
    try {
      std::rethrow_exception(p);
    } catch (const torvex::Error &e) {
      KNTMAIN_refused(e);
    } catch (...) {}
  }
  abort();
}

} // namespace

int torvex_main(int argc, char **argv, int (*body)(int, char **)) {
  std::set_terminate(frame_uncaught);
  try {
    return body(argc, argv);
  } catch (const torvex::Error &e) {
    KNTMAIN_refused(e);
  } catch (const torvex::Exit &e) {
    exit(e.status);
  }
}
