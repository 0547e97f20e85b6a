/* KNT_main: the programs' way out on a refusal or a command-line end. */
#include "KNT_main.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <unistd.h>

void KNTMAIN_refused(const torvex::Error &e) {
  fflush(stdout);
  fprintf(stderr, "Error. \n FAILED *** %s ***\n \n", e.what());
  exit(KNTMAIN_REFUSED);
}

namespace {

/* No exit() here: the handler may run inside a destructor or a static
 * object's teardown, which exit would enter again. */
[[noreturn]] void frame_uncaught() {
  if (std::exception_ptr p = std::current_exception()) {
    try {
      std::rethrow_exception(p);
    } catch (const torvex::Error &e) {
      fflush(nullptr);
      fprintf(stderr, "Error. \n FAILED *** %s ***\n \n", e.what());
      fflush(stderr);
      _exit(KNTMAIN_REFUSED);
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
