/* KNT_report: the results of a run as one tab-separated table, the run's
 * summary, and a progress line for terminals.
 *
 * Table: a header line
 *   frame timestep molecule beads adet1 adet2 knot candidates search start end length
 * (tab-separated), then one row per reported arc, flushed as it is written.
 * Empty fields stand for "none": timestep when the input has none; search,
 * start, end and length for a configuration without arcs (unknotted, a
 * search that found nothing, or an identification-only run). knot is the
 * name of id's row, "??" outside the known-knot table (callers pass the
 * identity as their naming rule names it, KNTID_named); candidates every
 * row with id's determinants joined by '|', fewest crossings first.
 *
 * Summary: configurations read; how many of them had an ambiguous name
 * (more than one candidate); per knot type its count, fraction and
 * Wilson 95 % interval (most frequent first, ties by name); per search and
 * knot type the number of arcs and the quartiles (linear interpolation
 * between order statistics) of their lengths in beads. Tab-separated too.
 *
 * Structure input adds chain, start_res, end_res, file, model, first_res
 * and last_res after length, --map the fingerprint columns after those
 * (KNTRP_table_open_columns), and both together the fingerprint's residue
 * labels at the very end (KNTRP_table_open_all).
 *
 * Progress: one line redrawn in place ("\r", clear to end of line) with
 * configurations done, rate and time left from the bytes read; drawn only
 * when enabled, and meant for a terminal.
 *
 * Ownership: *_alloc / *_free pairs. A table file that cannot be created
 * ends the program with "Could not open file %s . (REASON)\n" on stderr,
 * status 1. */
#ifndef TORVEX_KNT_REPORT_H
#define TORVEX_KNT_REPORT_H

#include <cstdio>
#include <string>
#include <vector>

#include "KNT_arc.h"

/* Where a chain read from a structure file comes from: the file, the model
 * (its number as written), the chain name and one residue label per bead
 * ("52", "52A"). */
struct KNTRP_residues {
  std::string chain;
  std::vector<std::string> labels;
  std::string file, model;
  /* --plddt: the table has the pLDDT columns (plddt_columns 1) and these
   * are the beads' values (empty for input other than structures). */
  int plddt_columns = 0;
  std::vector<double> plddt;
};

/* A knot's class from the mean pLDDT of its core: "knot" at
 * KNTRP_PLDDT_KNOT or above, "unsure" from KNTRP_PLDDT_ARTIFACT, else
 * "artifact" (docs/proteins.md says why). */
#define KNTRP_PLDDT_KNOT 70.0
#define KNTRP_PLDDT_ARTIFACT 50.0
const char *KNTRP_plddt_class(double core_mean);

/* What the knot fingerprint (--map) says of a configuration: the knot core
 * (shortest subchain of the chain's knot), its tails and depth (open chains),
 * and a slipknot: its knot, knotted loop and slip loop. -1: none (the
 * defaults: a configuration that was not mapped). */
struct KNTRP_fingerprint {
  int core_start = -1, core_end = -1, core_length = -1;
  int n_tail = -1, c_tail = -1, depth = -1;
  char slipknot[64] = ""; /* knot name, empty when there is none */
  int loop_start = -1, loop_end = -1, slip_start = -1, slip_end = -1;
};

/* --invariant homfly: the exact type and handedness of the row's knot (the
 * configuration's, or the arc's on an arc row). */
struct KNTRP_exact {
  std::string exact, chirality;
};

/* The knot type over random closures (--closures): the dominant type's
 * name, its probability and the spectrum ("3_1:0.68|UN:0.32"). */
struct KNTRP_closures {
  std::string dominant, probability, spectrum;
};

/* Where a configuration came from. */
struct KNTRP_key {
  long frame;
  long long timestep;
  int has_timestep;
  long molecule;
  int beads;
  const KNTRP_residues *residues;           /* structure input, else null */
  const KNTRP_fingerprint *map;             /* --map, else null */
  const KNTRP_closures *closures = nullptr; /* --closures (columns opened), else null */
  const KNTRP_exact *exact = nullptr;       /* --invariant homfly, else null */
};

/* Table */
FILE *KNTRP_table_open(const char *filename); /* writes the header */
/* The same; with residues the header (and every row) ends in seven more
 * columns, chain start_res end_res file model first_res last_res: the
 * chain's name, the residue labels of the arc's ends (empty without an
 * arc), the file and model, and the residue labels of the chain's (or the
 * --gaps split piece's) first and last bead, for structure input; with map
 * eleven more columns at the end: core_start core_end core_length n_tail
 * c_tail depth slipknot loop_start loop_end slip_start slip_end
 * (KNTRP_fingerprint; empty for none); with residues and plddt three more:
 * plddt (the chain's mean), plddt_core (the mean over the --map core, else
 * over the row's arc) and plddt_class (knotted rows: KNTRP_plddt_class of
 * plddt_core, else of plddt); with closures three more at the
 * very end: dominant probability closures (KNTRP_closures; empty when the
 * row's key has none). */
FILE *KNTRP_table_open_columns(const char *filename, int residues, int map, int closures = 0,
                               int plddt = 0);
/* The same; with exact two more columns at the very end: exact chirality
 * (the key's KNTRP_exact; empty fields when the row has none); with
 * residues and map six more after all of these: core_start_res core_end_res
 * loop_start_res loop_end_res slip_start_res slip_end_res, the residue
 * labels ("52A") of the fingerprint's beads (empty where the bead column is,
 * and on rows of input other than structures). */
FILE *KNTRP_table_open_all(const char *filename, int residues, int map, int closures, int plddt,
                           int exact);
/* One row; search null or start < 0 leaves the arc columns empty. */
void KNTRP_table_row(FILE *out, const KNTRP_key *key, KNTid id, const char *search, int start,
                     int end, int length);
void KNTRP_table_close(FILE *out);

/* Summary */
typedef struct KNTRP_summary KNTRP_summary;
KNTRP_summary *KNTRP_summary_alloc(void);
void KNTRP_summary_free(KNTRP_summary *s);
/* Counts one configuration of identity id. */
void KNTRP_summary_conf(KNTRP_summary *s, KNTid id);
/* --invariant homfly: one configuration whose polynomial settled its type
 * (one exact name) or did not; the summary then says how many it settled. */
void KNTRP_summary_exact(KNTRP_summary *s, int settled);
void KNTRP_summary_exact_line(FILE *out, int settled);
/* Records one arc of the given search and identity. */
void KNTRP_summary_arc(KNTRP_summary *s, const char *search, KNTid id, int length);
void KNTRP_summary_write(FILE *out, const KNTRP_summary *s);
/* The same two entries as text lines ("C k a1 a2", "A search k a1 a2 len"),
 * for configurations computed in another process, and their replay into s
 * (in the order written: the summary is then the one made in place). */
void KNTRP_summary_conf_line(FILE *out, KNTid id);
void KNTRP_summary_arc_line(FILE *out, const char *search, KNTid id, int length);
void KNTRP_summary_replay(KNTRP_summary *s, const char *text);
/* Wilson score interval of k successes in n trials at 95 %; [0, 1] for n 0. */
void KNTRP_wilson95(long k, long n, double *lo, double *hi);
/* Quantile q (0..1) of sorted values by linear interpolation. */
double KNTRP_quantile(const int *sorted, long n, double q);

/* Progress line */
typedef struct KNTRP_progress KNTRP_progress;
KNTRP_progress *KNTRP_progress_alloc(int enabled, FILE *out);
void KNTRP_progress_free(KNTRP_progress *p); /* clears the line */
/* done configurations; bytes_done of bytes_total input consumed. */
void KNTRP_progress_update(KNTRP_progress *p, long done, double bytes_done, double bytes_total);
/* Takes the line off the screen before other output to the same stream; the
 * next update draws it again. */
void KNTRP_progress_clear(KNTRP_progress *p);

#endif
