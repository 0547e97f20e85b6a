/* messages: refusals as exceptions, the programs' end on them, the progress marker. */
#include "messages.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void failed(const char *msg) { throw torvex::Error(msg ? msg : ""); }

void program_exit(int status) { throw torvex::Exit{status}; }

void output_open_failed(const char *name, int err) {
  fflush(stdout);
  fprintf(stderr, "Could not open file %s . (%s)\n", name, err ? strerror(err) : "unknown error");
  fflush(stderr);
  program_exit(1);
}

void checkpoint(const char *msg) { printf("\n CHECKPOINT *** %s ***\n \n", msg ? msg : ""); }

namespace {

/* The framed message and status 1, as a worker's write failure ends a run
 * with -j: a full disk is no fault of the program to abort on. */
[[noreturn]] void write_failed(const char *name, int err) {
  fprintf(stderr, "Error. \n FAILED *** could not write %s: %s ***\n \n", name ? name : "output",
          err ? strerror(err) : "write error");
  fflush(stderr);
  program_exit(1);
}

} // namespace

void check_written(FILE *fp, const char *name) {
  errno = 0;
  if (fflush(fp) != 0 || ferror(fp)) write_failed(name, errno);
}

void close_written(FILE *fp, const char *name) {
  check_written(fp, name);
  errno = 0;
  if (fclose(fp) != 0) write_failed(name, errno);
}
