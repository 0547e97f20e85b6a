/* messages: library refusals as exceptions, the programs' way of ending on
 * them, and a progress marker.
 *
 * failed() throws torvex::Error carrying its message; it prints nothing.
 * Modules never return error codes for broken input or exhausted memory;
 * they call failed(), and a host (Python, another program) catches the
 * Error and goes on. The programs run their body through torvex_main
 * (src/cli/KNT_main.h), which frames an Error's message on stderr and ends
 * with exit status 1. The command line's own ends (a bad option, -h, a file
 * that cannot be opened) print their text first and then call
 * program_exit(status), which throws torvex::Exit; torvex_main ends with
 * exit(status). */
#ifndef TORVEX_MESSAGES_H
#define TORVEX_MESSAGES_H

#include <cstdio>

#include "torvex/error.h"

[[noreturn]] void failed(const char *msg);
[[noreturn]] void program_exit(int status);

/* Written output must not be lost quietly: flushes fp and, if that or any
 * earlier write to it failed (a full disk, /dev/full, a closed pipe), prints
 * the framed message "could not write NAME: REASON" and ends the program
 * with status 1 (program_exit). close_written does the same and then closes
 * fp, refusing a failed close too. Lines flushed before stay. */
void check_written(FILE *fp, const char *name);
void close_written(FILE *fp, const char *name);

/* The programs' exit for a file that cannot be opened for writing (a
 * result file, a table, a summary): "Could not open file NAME . (REASON)" with REASON the
 * strerror text of err, on stderr, status 1. */
[[noreturn]] void output_open_failed(const char *name, int err);

/* Writes "\n CHECKPOINT *** <msg> ***\n \n" on stdout and returns. */
void checkpoint(const char *msg);

#endif
