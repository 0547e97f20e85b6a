/* KNTM_results: the result lines of the searches (one per configuration and
 * search, flushed as written, so an abort keeps every line before it), and
 * in trajectory mode their table rows and summary entries. A failed write
 * ends the program (check_written). */
#ifndef TORVEX_KNTM_RESULTS_H
#define TORVEX_KNTM_RESULTS_H

#include "KNTM_param.h"
#include "KNT_identify.h"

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

#endif
