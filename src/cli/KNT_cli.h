/* KNT_cli: the command line of the chain programs. A program describes its
 * options in one table (letter or long name, kind of value, help line); the
 * parser's option string and the OPTIONS part of the help are made from that
 * table, so an option is one table row with its help line.
 *
 * Values: integer options take a whole decimal integer (optional sign, then
 * digits only); one beyond the int range saturates. Anything else is refused
 * with "Option -X needs an integer value, not "TEXT".", the program's help
 * and exit status 1. -h (or --help) anywhere on the command line prints the
 * help and ends with status 0. Unknown options and missing values end with
 * status 1 after the messages "Unknown option `-x'." ("Option -c requires an
 * argument." for the letter option -c alone; "Unknown option character
 * `\xNN'." for unprintable ones).
 *
 * A long option without its value says so: "Option --NAME requires an
 * argument.", status 1.
 *
 * Input files: KNTCLI_open_input refuses names of 1024 characters or more,
 * files that cannot be opened and directories, all with "Could not open file
 * NAME . (REASON)\n" on the standard error stream (REASON the system's, as
 * "No such file or directory" or "Is a directory") and exit status 1. The
 * name "-" is the standard input (KNTCLI_STDIN_NAME in messages).
 *
 * --outdir: KNTCLI_make_folder creates a missing folder (and its missing
 * parents) before the first result file, or refuses once with "Could not
 * create folder NAME . (REASON)", status 1. */
#ifndef TORVEX_KNT_CLI_H
#define TORVEX_KNT_CLI_H

#include <cstdio>
#include <string>

#define KNTCLI_FNAME_MAX 1023 /* longest input or result file name accepted */

/* KNTCLI_INT: a whole number within the int range. KNTCLI_RANGED: a whole
 * number that the program checks against a range of its own (its message
 * names that range), so the parser passes it on saturated. */
/* KNTCLI_PATH: a file or folder name; a value that looks like an option
 * ("-r", "--summary"; "-" alone is a name) is taken for a forgotten value
 * and refused with "Option --NAME needs a file name, not the option
 * "-r".", exit status 1. */
enum KNTCLI_kind { KNTCLI_FLAG, KNTCLI_INT, KNTCLI_TEXT, KNTCLI_RANGED, KNTCLI_PATH };

struct KNTCLI_option {
  int code;         /* option letter; 256 or more for an option with a long name only */
  const char *name; /* long name without "--", or null */
  KNTCLI_kind kind;
  const char *arg;  /* value name shown in the help ("seed"); null for flags */
  const char *help; /* help line text, never empty */
};

/* Full help text of a program, written to out; program is its own name. */
typedef void (*KNTCLI_help_fnc)(FILE *out, const char *program);
/* One option as given: text is the value as written (null for flags), num its
 * integer value for KNTCLI_INT options. */
typedef void (*KNTCLI_apply_fnc)(void *ctx, int code, const char *text, int num);

struct KNTCLI_program {
  const char *name; /* own name, for the help (argv[0] without its directory) */
  const KNTCLI_option *opts;
  int nopts;
  bool stop_at_word;    /* options end at the first word that is not one */
  bool help_on_unknown; /* unknown option: the help follows the message */
  KNTCLI_help_fnc help;
};

/* --version: every program has this row (long name only); it prints
 * build_version_line on stdout and ends with status 0, wherever it stands. */
#define KNTCLI_OPT_VERSION 1020
KNTCLI_option KNTCLI_version_option(void);

/* The program name argv0 without its directory. */
const char *KNTCLI_program_name(const char *argv0);

/* If any word of argv[1..] is -h or --help: prog->help on stderr, exit 0;
 * else if one is --version: the version line on stdout, exit 0. */
void KNTCLI_help_if_asked(const KNTCLI_program *prog, int argc, char **argv);

/* Parses the options of argv in command-line order (the parser restarts,
 * so it may be called more than once per process), calling apply for each;
 * returns the index of the first word that is not an option. */
int KNTCLI_parse(const KNTCLI_program *prog, int argc, char **argv, KNTCLI_apply_fnc apply,
                 void *ctx);

/* Refuses an unknown option or a bad value as KNTCLI_parse does, applying
 * nothing: a program that opens its input before it applies its options
 * calls this first, so "--foo" is not taken for a file name. */
void KNTCLI_check_options(const KNTCLI_program *prog, int argc, char **argv);

/* The first word of argv that is no option and no option's value, as
 * KNTCLI_parse will see it, found without applying or checking anything;
 * null when there is none or an unknown option comes first (whose value, if
 * any, cannot be told). Lets a program open its input before it looks at
 * the options. */
const char *KNTCLI_first_operand(const KNTCLI_program *prog, int argc, char **argv);

/* The OPTIONS lines of the table, one per option: "\t-X <arg>:\t help\n". */
void KNTCLI_print_options(FILE *out, const KNTCLI_option *opts, int nopts);
/* " [-X arg]" for every option, in table order (for a one-line synopsis). */
void KNTCLI_print_synopsis(FILE *out, const KNTCLI_option *opts, int nopts);

/* Whole-text decimal integer within the int range; false otherwise (a
 * seed of 2^31 must not quietly run as 2^31 - 1). */
bool KNTCLI_int(const char *text, int *value);
/* Leading decimal integer of text (optional sign, then digits), saturated;
 * 0 when the text does not start with one. For tokens read from files. */
int KNTCLI_leading_int(const char *text);

/* The seed used when none is given: time() + getpid(), summed as unsigned
 * 32-bit values (the wrap-around is intended). */
int KNTCLI_default_seed(void);

#define KNTCLI_STDIN_NAME "standard input"

/* Opens an input file for reading, or ends the program as described above.
 * The name is handed to the coordinate readers for their messages. */
FILE *KNTCLI_open_input(const char *name);
/* Checks that an input can be opened (as KNTCLI_open_input), leaving the
 * standard input alone. */
void KNTCLI_check_input(const char *name);
/* 1 when name is "-", the standard input. */
int KNTCLI_is_stdin(const char *name);
/* 1 when an input is read as a stream rather than from a folder: "-", a
 * pipe, a device or /dev/..., /proc/... (its folder is no place for results). */
int KNTCLI_is_stream_input(const char *name);
/* The folder that result files named after the input go to: outdir when
 * given (non-empty), "." for a stream input, else the input's own folder. */
std::string KNTCLI_result_dir(const char *input, const char *outdir);
/* Creates folder and its missing parents (nothing for "" or an existing
 * folder), or ends the program as described above. */
void KNTCLI_make_folder(const char *folder);
/* An -o or --summary name: inside outdir when outdir is given and the name
 * has no folder of its own; otherwise the name as given. */
std::string KNTCLI_output_path(const char *name, const char *outdir);

/* Whether writing to both names would reach one regular file: the same
 * device and inode when both exist, else the same path once the directory
 * part is resolved (names not created yet). A device or pipe named twice
 * does not count: writing there twice loses nothing. */
bool KNTCLI_same_file(const char *a, const char *b);

/* Refuse, on stderr with status 1, before anything is written: a table or
 * summary (null or empty: none) naming one of the inputs, which opening it
 * would wipe ("Output file NAME is one of the input files."), and one file
 * given as both ("... is given both to -o and to --summary."). */
void KNTCLI_refuse_input_as_output(const char *const *inputs, int ninputs, const char *out);
void KNTCLI_refuse_table_as_summary(const char *table, const char *summary);

#endif
