/* KNTM_options: the locators' option table and help text, the default settings, and the
 * command-line parser shared with Torvex_identify and Sealvo.
 *
 * The command line goes through KNT_cli: -h anywhere prints the help and
 * ends with status 0; the search schemes and their option letters, help
 * lines and default set come from one table in KNTM_options.cpp. Options
 * and input files come in any order ("-" is the standard input).
 * Failures: command-line errors and files that cannot be opened end the
 * program with exit status 1 after a message (program_exit, which the
 * program's torvex_main turns into the exit). */
#ifndef TORVEX_KNTM_OPTIONS_H
#define TORVEX_KNTM_OPTIONS_H

#include "KNTM_param.h"
#include "KNT_cli.h"

/* Settings and command line. */
void set_default_behaviour(param_t *param);
void read_command_line(param_t *param, int argc, char **argv);
/* -s: the largest stride, and the smallest that follows from it. */
void KNTM_set_max_stride(param_t *param, int stride);
/* The help text, with the running program's own name in the usage line. */
void print_help(void);

/* The options the locators share with Torvex_identify: -h -r -x -f -n -o
 * -q --summary --outdir -j --name --chain --model --gaps. Their rows are one
 * table in KNTM_options.cpp; a help line differs by program where the two
 * describe different outputs, and -n's refusal names a chain or a ring. */
enum KNTM_program { KNTM_LOCATOR, KNTM_IDENTIFY };
/* The row of shared option code as program shows it. */
KNTCLI_option KNTM_shared_option(KNTM_program program, int code);
/* Applies a shared option to param, refusing bad values with exit status 1
 * (-x out of range: with prog's help; an empty or too long -o, --summary or
 * --outdir name: "Could not open file"); false for any other code. */
bool KNTM_apply_shared_option(param_t *param, const KNTCLI_program *prog, KNTM_program program,
                              int code, const char *text, int num);
/* 1 when the run reads through KNT_traj, with table rows and a summary:
 * any input but one plain coordinate file, -f, -n, -o or --summary (the
 * format known, the inputs set). */
int KNTM_reads_trajectories(const param_t *param);

#endif
