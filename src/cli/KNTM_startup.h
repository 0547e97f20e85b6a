/* KNTM_startup: a locator run's start-up (command line, clash checks,
 * settings line, result files, table and summary, map file, generator seed,
 * identification workspace) and its shut-down, which closes and checks every
 * file it opened. A file that cannot be opened ends the program with exit
 * status 1 ("Could not open file NAME . (REASON)" on stderr). */
#ifndef TORVEX_KNTM_STARTUP_H
#define TORVEX_KNTM_STARTUP_H

#include "KNTM_param.h"

/* Trajectory mode: param->report with the -o table (table_name, if any; the
 * residue and map columns as the input and --map ask), an empty summary and
 * its stream (summary_name, else stderr); a file that cannot be opened ends
 * the program as the result files do. */
void KNTM_report_open(param_t *param);
/* Writes the summary (and the --map tally) to its stream, closes the files
 * of KNTM_report_open and releases param->report; nothing without one. */
void KNTM_report_close(param_t *param);

/* Run start-up and shut-down. */
void torvex_initialize(param_t *param, int argc, char **argv);
void searchManagers_init(param_t *param, char *settingsString);
void torvex_terminate(param_t *param);

#endif
