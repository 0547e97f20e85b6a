/* KNTM_interrupt: a run without -j stopped by SIGINT or SIGTERM. The result
 * files (and the -o table and --map file) are cut back to the end of the
 * last complete configuration, and the message "PROGRAM: stopped by signal
 * S (NAME); the output holds configurations 0 to K, each complete." (or
 * "... holds no configuration.") goes to stderr, as a -j run says; the
 * program ends with status 128 + S. The standard output is left as it is:
 * it may be a terminal or a pipe, and the identify line of a configuration
 * is written whole at its end.
 *
 * One guard at a time, owned by the loop that runs the configurations; the
 * handlers it installs are the previous ones again when it goes. The state
 * the handler reads is process-wide, as a signal handler needs. */
#ifndef TORVEX_KNTM_INTERRUPT_H
#define TORVEX_KNTM_INTERRUPT_H

#include <csignal>

#include "KNTM_param.h"

class KNTM_interrupt_guard {
 public:
  explicit KNTM_interrupt_guard(const param_t *param);
  ~KNTM_interrupt_guard();
  KNTM_interrupt_guard(const KNTM_interrupt_guard &) = delete;
  KNTM_interrupt_guard &operator=(const KNTM_interrupt_guard &) = delete;
  /* Before a configuration's first write: where its output begins. */
  void begin(void);
  /* After its last write: configurations 0 .. done - 1 are complete. */
  void complete(long done);

 private:
  /* Marks every file's end; done >= 0: also the count of configurations. */
  void mark(long done);
  const param_t *param_;
  struct sigaction old_int_, old_term_;
};

#endif
