/* KNT_main: how the programs end. torvex_main runs a program's body; a
 * refusal (torvex::Error, from failed()) prints the framed message
 * "Error. \n FAILED *** <msg> ***\n \n" on stderr and ends the program with
 * exit status 1, after flushing every stream, so what was written before it
 * stays; a command-line end (torvex::Exit, from program_exit) ends with its
 * status. An Error escaping where it cannot be caught (a noexcept function)
 * is framed the same way. */
#ifndef TORVEX_KNT_MAIN_H
#define TORVEX_KNT_MAIN_H

#include "torvex/error.h"

/* The exit status of a refused input. */
#define KNTMAIN_REFUSED 1

/* The framed message of e on stderr, then exit(KNTMAIN_REFUSED). */
[[noreturn]] void KNTMAIN_refused(const torvex::Error &e);

/* Runs body(argc, argv) and returns its status, ending as described above. */
int torvex_main(int argc, char **argv, int (*body)(int, char **));

#endif
