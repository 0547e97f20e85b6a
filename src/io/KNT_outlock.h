/* KNT_outlock: output files of a run opened under an advisory write lock,
 * so that two runs cannot write one file at the same time.
 *
 * KNTOL_open opens a file for writing without emptying it, takes a write
 * lock on the whole file (fcntl F_SETLK, not waiting), and only then empties
 * it: a second run refused this way has destroyed nothing. The lock lasts
 * while this process keeps the file open; forked workers do not inherit it
 * (the parent that opened the file holds it for the run). Devices and pipes
 * (/dev/null, /dev/full, a terminal) are opened as they are, unlocked.
 *
 * KNTOL_open returns the stream, owned by the caller (fclose releases the
 * lock); null with errno set when the file cannot be opened; null with
 * errno EAGAIN and *holder the process id of the other run (-1 when it
 * cannot be told) when that run holds the lock. KNTOL_open_output and
 * KNTOL_refuse_in_use end the program instead (program_exit(1) after the
 * message), for the programs. */
#ifndef TORVEX_KNT_OUTLOCK_H
#define TORVEX_KNT_OUTLOCK_H

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

FILE *KNTOL_open(const char *name, pid_t *holder);

/* KNTOL_open, or the end of the program: "Output file NAME is being written
 * by another run (process P): ..." for a held lock, output_open_failed for
 * any other failure. */
FILE *KNTOL_open_output(const char *name);

/* The message of KNTOL_open_output for a file held by process pid (-1:
 * unknown), and program_exit(1). */
[[noreturn]] void KNTOL_refuse_held(const char *name, pid_t pid);

/* Before a run opens anything: ends the program with one message naming
 * every file of names that another run holds, and that run. */
void KNTOL_refuse_in_use(const std::vector<std::string> &names);

/* The process holding a write lock on name, or 0 when none does (or name
 * cannot be opened, as a file yet to be made). Takes no lock. */
pid_t KNTOL_holder(const char *name);

#endif
