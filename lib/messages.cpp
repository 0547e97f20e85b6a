/* The fatal-error exit and the progress marker. */
#include "messages.h"

#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef TORVEX_FUZZ_FAILED
/* Fuzz builds only: a refusal returns to the fuzz target instead of ending
 * the process, so one process can try millions of inputs. */
jmp_buf *torvex_fuzz_jump = nullptr;
#endif

void failed(const char *msg) {
  fprintf(stderr, "Error. \n FAILED *** %s ***\n \n", msg ? msg : "");
  fflush(stderr);
#ifdef TORVEX_FUZZ_FAILED
  if (torvex_fuzz_jump) longjmp(*torvex_fuzz_jump, 1);
#endif
  abort();
}

void open_failed(const char *name) {
  printf("Could not open file %s .\n", name);
  fflush(stdout);
  exit(1);
}

void output_open_failed(const char *name, int err) {
  fflush(stdout);
  fprintf(stderr, "Could not open file %s . (%s)\n", name, err ? strerror(err) : "unknown error");
  fflush(stderr);
  exit(1);
}

void checkpoint(const char *msg) { printf("\n CHECKPOINT *** %s ***\n \n", msg ? msg : ""); }

namespace {

[[noreturn]] void write_failed(const char *name, int err) {
  char msg[1200];
  snprintf(msg, sizeof msg, "could not write %s: %s", name ? name : "output",
           err ? strerror(err) : "write error");
  failed(msg);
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
