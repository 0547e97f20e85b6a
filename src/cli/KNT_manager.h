/* KNT_manager: everything about one run of the locator programs: settings
 * and command line, the three search managers and their result files, and
 * the search brackets (from -F/-T or a previous run's result file, -P).
 * Torvex_identify and Sealvo use its shared option table, its reading loop
 * (run_all_configurations) and, for identify, its table and summary
 * (KNTM_report_open / KNTM_report_close).
 *
 * Ownership: param_t lives in the driver's main for the whole run and owns
 * the input stream, the previous-search stream, the result streams and the
 * identification workspace; torvex_terminate releases them all.
 * The command line goes through KNT_cli: -h anywhere prints the help and
 * ends with status 0; the search schemes and their option letters, help
 * lines and default set come from one table in KNT_manager.cpp.
 * Options and input files come in any order ("-" is the standard input).
 * Result files go to --outdir, else next to the first input, else (for a
 * pipe or "-") to the current folder; -o and --summary names without a
 * folder go to --outdir too.
 * Failures: command-line errors and files that cannot be opened end the
 * program with exit status 1 after a message (outputs: "Could not open
 * file NAME . (REASON)" on stderr; program_exit, which the program's
 * torvex_main turns into the exit); bad brackets and bad
 * previous-search lines end in failed(). Result lines are flushed as they
 * are written, so an abort keeps every line written before it. */
#ifndef TORVEX_KNT_MANAGER_H
#define TORVEX_KNT_MANAGER_H

#include <cstdio>

#include "KNT_arc.h"
#include "KNT_cli.h"
#include "KNT_closures.h"
#include "KNT_ws.h"
#include "KNT_report.h"
#include "KNT_structopt.h"

/* The identification workspace (KNT_identify); only pointers pass here. */
struct knot_det_workspace;
typedef struct knot_det_workspace KNTID_wspace;

#define KNTM_FNAME_LEN 1024   /* file names hold at most 1023 characters */
#define KNTM_SETTINGS_LEN 512 /* settings line buffer */
#define KNTM_NSEARCH 3        /* bottom-up, top-down, unsafe bottom-up */
#define KNTM_OPT_SUMMARY 1000 /* option code of --summary (no letter) */
#define KNTM_OPT_NAME 1010    /* option code of --name (no letter) */
#define KNTM_OPT_CHAIN KNTSO_OPT_CHAIN
#define KNTM_OPT_GAPS KNTSO_OPT_GAPS
#define KNTM_OPT_MAP 1003        /* --map: knot fingerprint (KNT_map) */
#define KNTM_OPT_MAP_STRIDE 1004 /* --map-stride K */
#define KNTM_OPT_OUTDIR 1006     /* option code of --outdir (no letter) */

/* Closure: arc start..end of the chain closed into a new loop (by value;
 * the caller releases its arrays). */
typedef KNTC_fnc KNTclosure_fnc;
/* Search scheme: appends the arcs it finds to the chain's list. */
typedef void (*KNTlocalize_fnc)(KNT_ws *, KNTarc *, KNTarc *, int, int, KNTclosure_fnc);

struct _SearchManager_t {
  int st_p;  /* bracket start in the rectified chain; -2 whole chain */
  int end_p; /* bracket end, same numbering */
  int S;     /* max_stride when the files were opened (reference only) */
  KNTclosure_fnc ClsFnc_ptr;
  KNTlocalize_fnc LocFnc_ptr;
  char arc_id;                    /* arc_type of the arcs this search reports */
  char fout_prefix[16];           /* result file prefix, ends in '_' */
  char fout_expl[128];            /* one-line description */
  char fout_hdr[512];             /* spare header text, always empty; kept for the interface */
  FILE *fout;                     /* open result file, or null */
  char fout_name[KNTM_FNAME_LEN]; /* its name, for write failures */
};
typedef struct _SearchManager_t searchManager_t;

extern const searchManager_t BUsearch_DEFAULT;
extern const searchManager_t TDsearch_DEFAULT;
extern const searchManager_t UNSsearch_DEFAULT;

struct param_t {
  int _min_stride;                        /* smallest stride of local rectification */
  int _simp_sweeps;                       /* -s: _min_stride = max_stride / 2^_simp_sweeps */
  char filename[KNTM_FNAME_LEN];          /* input coordinate file */
  char fname_prev_search[KNTM_FNAME_LEN]; /* -P file */
  FILE *fin;                              /* open input file */
  FILE *fin_prev_search;                  /* open -P file, or null */
  int memlen;        /* -m: expected simplified length; sizes the identification workspace */
  int seed;          /* generator seed (-r) */
  int max_stride;    /* negative: unlimited; 0 until set per configuration */
  int arc_start;     /* first bead of the search bracket; -2: not set */
  int arc_end;       /* last bead of the search bracket; -2: not set */
  int print_conf;    /* -d: also print each reported arc's beads to stderr */
  char closure_type; /* only reported: every search uses the hybrid closure */
  int search_type[KNTM_NSEARCH];        /* > 0: search i runs */
  searchManager_t search[KNTM_NSEARCH]; /* the managers, same order */
  int counter;                          /* configuration being processed, from 0 */
  KNT_ws *ws;                           /* the run's workspace (generator, hull, identification), owned */
  int f_arc_start;                      /* 1: -F given */
  int f_arc_end;                        /* 1: -T given */
  int f_prev_search;                    /* 1: -P given */
  int arg_arc_start;                    /* -F/-T bracket, kept at the first configuration */
  int arg_arc_end;
  int prev_bracket;   /* 1: this configuration's bracket came from -P */
  int f_max_stride;   /* 1: -s given */
  int refine;         /* -e: reported arcs refined to bead resolution (KNT_refine) */
  int max_crossings;  /* -x: identification budget; 0: the default */
  int closure_budget; /* -B: closures each search may make per configuration; 0: no limit */
  /* Trajectory input and table output: -f, -n, -o, -q, --summary, and the
   * input files (argv words after the options; filename is the first). */
  int in_format; /* KNTT_format of the inputs; -1 until known */
  int f_format;  /* 1 when -f was given */
  int chain_len; /* -n: beads per chain; 0 when not given */
  int quiet;     /* -q: no progress line */
  int ninputs;
  char **inputs;
  char table_name[KNTM_FNAME_LEN];   /* -o (inside --outdir when it has no folder); empty: none */
  char summary_name[KNTM_FNAME_LEN]; /* --summary, the same way; empty: stderr */
  char outdir[KNTM_FNAME_LEN];       /* --outdir; empty: result files by the input (or ".") */
  int traj_mode;                     /* read through KNT_traj, table rows, summary at the end */
  struct KNTM_report *report;        /* null unless traj_mode */
  int workers;   /* -j: -1 not given (one stream, this process); else the count */
  int name_rule; /* --name: KNTID_NAME_FIRST (default) or KNTID_NAME_SIMPLEST, for printing */
  /* Structure input (pdb, cif): --chain (repeatable) and --gaps. */
  KNTS_options structure;
  /* --map, --map-stride: the knot fingerprint of every configuration. */
  int map;
  int map_stride;                 /* 0: KNT_map's default */
  char map_name[KNTM_FNAME_LEN];  /* the map file: see KNTM_map_name */
  FILE *map_out;                  /* open map file, or null */
  KNTRP_fingerprint fingerprint;  /* of the configuration being processed */
  struct KNTMAP_tally *map_tally; /* --map: the run's maps together, owned */
  /* Torvex_identify, which writes one line per configuration and no result
   * files: where the lines go (its standard output; in a worker process the
   * worker's stream for it), -c, and the name in the workers' messages. */
  FILE *lines;              /* null for the locators */
  int candidates;           /* -c: the lines end in the candidates */
  const char *workers_name; /* null: the running program's name */
};

/* The map file of a run: the -o table's name without its extension, then
 * "_map.tsv" (knots.tsv -> knots_map.tsv); without -o "MAP__" and the first
 * input's name without its extension, then ".tsv", in its folder, as the
 * result files are named (runs/chain.dat -> runs/MAP__chain.tsv). */
void KNTM_map_name(char *out, const param_t *param);

/* What the result printers add in trajectory mode: the table (or null), the
 * run's summary, and the configuration being processed. */
struct KNTM_report {
  FILE *table;
  KNTRP_summary *summary;
  FILE *summary_out; /* --summary file, or stderr */
  KNTRP_key key;
  FILE *events; /* in a worker process: summary entries go here as text */
};

/* Trajectory mode: param->report with the -o table (table_name, if any; the
 * residue and map columns as the input and --map ask), an empty summary and
 * its stream (summary_name, else stderr); a file that cannot be opened ends
 * the program as the result files do. */
void KNTM_report_open(param_t *param);
/* Writes the summary (and the --map tally) to its stream, closes the files
 * of KNTM_report_open and releases param->report; nothing without one. */
void KNTM_report_close(param_t *param);

/* Settings and command line. */
void set_default_behaviour(param_t *param);
void read_command_line(param_t *param, int argc, char **argv);
/* -s: the largest stride, and the smallest that follows from it. */
void KNTM_set_max_stride(param_t *param, int stride);
/* A negative -F or -T bracket ends in failed(). */
void KNTM_check_brackets(const param_t *param);
/* The help text, with the running program's own name in the usage line. */
void print_help(void);
/* string must hold KNTM_SETTINGS_LEN characters. */
void settings2string(char *string, param_t *param);
void settings2stderr(char *string, param_t *param);

/* The options the locators share with Torvex_identify: -h -r -x -f -n -o
 * -q --summary --outdir -j --name --chain --model --gaps. Their rows are one
 * table in KNT_manager.cpp; a help line differs by program where the two
 * describe different outputs, and -n's refusal names a chain or a ring. */
enum KNTM_program { KNTM_LOCATOR, KNTM_IDENTIFY };
/* The row of shared option code as program shows it. */
KNTCLI_option KNTM_shared_option(KNTM_program program, int code);
/* Applies a shared option to param, refusing bad values with exit status 1
 * (-x out of range: with prog's help; an empty or too long -o, --summary or
 * --outdir name: "Could not open file"); false for any other code. */
bool KNTM_apply_shared_option(param_t *param, const KNTCLI_program *prog, KNTM_program program,
                              int code, const char *text, int num);
/* -o and --summary named without a folder go into --outdir. */
void KNTM_place_outputs(param_t *param);
/* 1 when the run reads through KNT_traj, with table rows and a summary:
 * any input but one plain coordinate file, -f, -n, -o or --summary (the
 * format known, the inputs set). */
int KNTM_reads_trajectories(const param_t *param);

#define KNTM_DEFAULT_MEMLEN KNTWS_DEFAULT_MEMLEN

/* Run start-up and shut-down. */
void torvex_initialize(param_t *param, int argc, char **argv);
void searchManagers_init(param_t *param, char *settingsString);
void torvex_terminate(param_t *param);

/* First position of bead idx_orig in the rectified chain, or -1. */
int get_idx_rect_chain(KNTarc *knt_rect, int idx_orig);

/* One result line for configuration cnt from the arcs of sM->arc_id in the
 * list behind knt_ptr; the linear writer shifts beads by param->arc_start.
 * The line grows as needed and is flushed. */
void print_search_results_ring(KNTarc *knt_ptr, searchManager_t *sM, int cnt, param_t *param);
void print_search_results_linear(KNTarc *knt_ptr, searchManager_t *sM, int cnt, param_t *param);
/* Start, end and length of result arc a of chain as the result lines give
 * them: beads shifted by shift, a length that wraps adds chain->len. */
void result_arc_span(const KNTarc *chain, const KNTarc *a, int shift, int *start, int *end,
                     int *length);
/* The unknot line "%d \t%s %d %d %d \n" (identity printed with k_id 0,
 * then -1 -1 -1), flushed. */
void print_search_results_unknot(searchManager_t *sM, int cnt, KNTid id);

/* In trajectory mode, a configuration's identity goes to the summary and,
 * for the unknot, its row to the table; nothing otherwise. */
void report_identity(param_t *param, KNTid id);

/* A search stopped by the closure budget (-B): the warning "Warning:
 * configuration C: <search> stopped at the closure budget of B (-B); its
 * knot is reported, not localised" on stderr, the line "C \t<knot> -1 -1 -1 \n"
 * (the unknot line's form, which -P reads as no arc) in its result file
 * and a table row without an arc. */
void print_not_localised(param_t *param, searchManager_t *sM, KNTid id);
/* A configuration without a knot type: the warning "Warning: configuration
 * C is not identifiable (reason); reported as ??" on stderr and the line
 * "C \t0 0\t??\t" in every enabled result file. */
void print_not_identifiable(param_t *param, const char *reason);
/* Every configuration of the run's input, in order: brackets(param,
 * counter, beads), then one(param, chain) (which releases the chain), then
 * counter + 1. The coordinate file of a plain run is read as it always was;
 * in trajectory mode the inputs go through KNT_traj, each configuration's
 * frame, timestep and molecule go to the table, a progress line is drawn
 * when stderr is a terminal (unless -q), and the summary ends the run.
 * With -j (workers >= 0) the configurations run on worker processes
 * (KNT_workers), each from its own random stream, with the same output in
 * the same order; no progress line is drawn then. With --map as well they
 * run one after the other in this process, each from its own stream all the
 * same, and the workers split each configuration's map (KNT_map).
 * With param->lines (Torvex_identify) the workers' first output is the
 * lines' stream, before the result files, the table and the summary
 * entries, and param->lines is that stream while one() runs. */
typedef void (*KNTM_brackets_fnc)(param_t *, int, int);
typedef void (*KNTM_configuration_fnc)(param_t *, KNTarc *);
void run_all_configurations(param_t *param, int ring, KNTM_brackets_fnc brackets,
                            KNTM_configuration_fnc one);
/* The brackets of the programs that search nothing (Torvex_identify,
 * Sealvo): none. */
void KNTM_no_brackets(param_t *param, int cnt, int arc_len);

/* Search brackets for configuration cnt of arc_len beads; with -P each call
 * consumes one line of the previous-search file. With -P, a line's first arc
 * (fifth and sixth tokens), widened by arc_len / 20 on each side and kept
 * within the chain, is the configuration's bracket in both programs, with or
 * without -F/-T; a line without an arc (the index alone, an unknot line with
 * -1 -1, a "??" line) gives no bracket, and then -F/-T or the whole chain
 * apply. A line whose arc lies outside its configuration is refused.  A bracket that does not fit
 * ends in failed() with its message followed by " (configuration C of FILE,
 * N beads, bracket S..E)"; a bad previous-search line with " (configuration
 * C, file PREV)". */
void set_search_brackets_ring(param_t *param, int cnt, int arc_len);
void set_search_brackets_linear(param_t *param, int cnt, int arc_len);
/* 1 when the current configuration has a bracket (-F, -T or from -P). */
int bracket_given(const param_t *param);

#endif
