/* messages: the single fatal-error exit of the library and a progress marker.
 *
 * failed() prints "Error. \n FAILED *** <msg> ***\n \n" on stderr and aborts:
 * no exit status of its own, no clean-up. Modules never return error codes
 * for broken input or exhausted memory; they call failed(). */
#ifndef TORVEX_MESSAGES_H
#define TORVEX_MESSAGES_H

[[noreturn]] void failed(const char *msg);

#ifdef TORVEX_FUZZ_FAILED
/* Fuzz builds: while set, failed() jumps here after its message. */
#include <csetjmp>
extern jmp_buf *torvex_fuzz_jump;
#endif

/* Written output must not be lost quietly: flushes fp and, if that or any
 * earlier write to it failed (a full disk, /dev/full, a closed pipe), ends in
 * failed("could not write NAME: REASON"). close_written does the same and
 * then closes fp, refusing a failed close too. Lines flushed before stay. */
#include <cstdio>
void check_written(FILE *fp, const char *name);
void close_written(FILE *fp, const char *name);

/* The programs' exit for a file they cannot open (an input, a result or
 * table file): "Could not open file NAME ." on stdout, status 1. */
[[noreturn]] void open_failed(const char *name);
/* The same for a file that cannot be opened for writing (a result file, a
 * table, a summary): "Could not open file NAME . (REASON)" with REASON the
 * strerror text of err, on stderr, status 1. */
[[noreturn]] void output_open_failed(const char *name, int err);

/* Writes "\n CHECKPOINT *** <msg> ***\n \n" on stdout and returns. */
void checkpoint(const char *msg);

#endif
