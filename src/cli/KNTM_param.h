/* KNTM_param: the run's settings record (param_t), the search managers and the report record.
 *
 * Ownership: param_t lives in the driver's main for the whole run and owns
 * the input stream, the previous-search stream, the result streams and the
 * identification workspace; torvex_terminate (KNTM_startup) releases them
 * all. Nothing here allocates or fails. */
#ifndef TORVEX_KNTM_PARAM_H
#define TORVEX_KNTM_PARAM_H

#include <climits>
#include <cstdio>

#include <vector>

#include "KNT_arc.h"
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
#define KNTM_OPT_MAP 1003         /* --map: knot fingerprint (KNT_map) */
#define KNTM_OPT_MAP_STRIDE 1004  /* --map-stride K */
#define KNTM_OPT_OUTDIR 1006      /* option code of --outdir (no letter) */
#define KNTM_OPT_ARC_STREAMS 1030 /* --arc-streams */
#define KNTM_OPT_THREADS 1031     /* --threads N */
#define KNTM_OPT_INVARIANT 1032   /* --invariant homfly */
#define KNTM_OPT_CLOSURES 1040    /* --closures random:N */

/* Closure: arc start..end of the chain closed into a new loop (by value;
 * the caller releases its arrays). */
typedef KNTC_fnc KNTclosure_fnc;
/* Search scheme: appends the arcs it finds to the chain's list. */
typedef void (*KNTlocalize_fnc)(KNT_ws *, KNTarc *, KNTarc *, int, int, KNTclosure_fnc);

struct searchManager_t {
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

extern const searchManager_t BUsearch_DEFAULT;
extern const searchManager_t TDsearch_DEFAULT;
extern const searchManager_t UNSsearch_DEFAULT;

struct param_t {
  int min_stride;                         /* smallest stride of local rectification */
  int simp_sweeps;                        /* -s: min_stride = max_stride / 2^simp_sweeps */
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
  KNT_ws *ws;                           /* the run's workspace (generator, hull, buffers), owned */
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
  /* --arc-streams, --threads: every arc of a search from its own stream,
   * on this many threads (0: one per core). */
  int arc_streams;
  int threads;
  /* --invariant homfly: the exact type of each configuration and reported
   * arc, into the table (and Torvex_identify's lines). */
  int invariant;
  KNTRP_exact conf_exact;             /* of the configuration being written */
  std::vector<KNTRP_exact> arc_exact; /* of the arcs of the search being written */
  /* --map, --map-stride: the knot fingerprint of every configuration. */
  int map;
  int map_stride;                 /* 0: KNT_map's default */
  char map_name[KNTM_FNAME_LEN];  /* the map file: see KNTM_map_name */
  FILE *map_out;                  /* open map file, or null */
  KNTRP_fingerprint fingerprint;  /* of the configuration being processed */
  struct KNTMAP_tally *map_tally; /* --map: the run's maps together, owned */
  /* --closures random:N: N random closures per configuration (0: off), and
   * what they gave for the configuration being processed. */
  int closures;
  int closure_stop; /* :decided, :confident: KNTSP_stop of the map's cells */
  KNTRP_closures closures_row;
  /* Torvex_identify, which writes one line per configuration and no result
   * files: where the lines go (its standard output; in a worker process the
   * worker's stream for it), -c, and the name in the workers' messages. */
  FILE *lines;              /* null for the locators */
  int candidates;           /* -c: the lines end in the candidates */
  const char *workers_name; /* null: the running program's name */
};

/* What the result printers add in trajectory mode: the table (or null), the
 * run's summary, and the configuration being processed. */
struct KNTM_report {
  FILE *table;
  KNTRP_summary *summary;
  FILE *summary_out; /* --summary file, or stderr */
  KNTRP_key key;
  FILE *events;          /* in a worker process: summary entries go here as text */
  int structure_columns; /* some input is a structure: every row has their columns */
};

#define KNTM_DEFAULT_MEMLEN 1000
/* arg_arc_start before the first configuration has set it. */
#define KNTM_NOT_CAPTURED INT_MIN

#endif
