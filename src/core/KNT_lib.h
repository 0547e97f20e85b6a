/* KNT_lib: knot localisation. Candidate-arc arrays, the bottom-up, unsafe
 * and top-down searches for the shortest knotted arcs, and the random rigid
 * rotation applied to a chain before it is searched.
 *
 * Arcs are named by positions in the rectified chain knt_rect; closures,
 * identifications and lengths use the unrectified chain knt_ptr, between the
 * beads knt_rect->index[] stands for. The searches cache arc knot types in
 * knt_ptr's memo (KNTtype_get; added on first use, holding only the arcs
 * examined, kept afterwards and shared by all schemes run on that chain),
 * append their results to knt_ptr's list as deep copies (arc_type 'S',
 * 'U' or 'C') and leave the target knot installed in the workspace. A result's closure label is the one its closure wrote
 * (bottom-up: the closed arc's own; top-down: KNTCclosure_label of the
 * closure). Brackets st_p, end_p are knt_rect positions; -2 (either
 * one) means the whole chain. Broken input and exhausted memory end in
 * failed(); there are no error codes. */
#ifndef TORVEX_KNT_LIB_H
#define TORVEX_KNT_LIB_H

#include "KNT_arc.h"

#include "KNT_closures.h"
#include "prng.h"

struct KNT_ws;

/* ---- candidate arrays and scratch buffer ---- */

/* array_len default records with len = arc_len; owns nothing inside, release
 * the whole array with free(). */
KNTarc *KNTLalloc_arc_array(int array_len, int arc_len, const char *message);
/* qsort comparator on KNTarc: ascending len. */
int KNTLcompare_len(const void *a, const void *b);
/* 1 if the rectified arc (start, end) lies inside the brackets, else 0. */
int KNTLcheck_inclusion(int start, int end, int st_p, int end_p);
/* All M*M arcs (i, j) of knt_rect, M = knt_rect->len, sorted by length in
 * unrectified beads; arcs outside the brackets get unsimp_len. Ties are
 * ordered by start, then end, so the order never depends on the platform.
 * *out_array_len = M*M; the caller frees the array with free(). */
KNTarc *KNTLsorted_arc_array(int *out_array_len, KNTarc *knt_rect, int unsimp_len, int st_p,
                             int end_p, const char *message);
/* Candidate arcs of a bottom-up scan, one at a time, in exactly the order of
 * KNTLsorted_arc_array (length, then start, then end; arcs outside
 * the brackets and whole-ring arcs last, with length unsimp_len), without
 * the M*M table: the arcs shorter than unsimp_len come from a merge of the
 * M per-start lists (a heap of at most M entries), the rest from a running
 * (start, end) cursor. Memory O(M); a scan that stops early pays only for
 * the arcs it took. */
struct KNTLcand {
  int start, end, len;
};
typedef struct KNTLcand_queue KNTLcand_queue;
/* Brackets as for KNTLsorted_arc_array (-2: none). */
KNTLcand_queue *KNTLcand_alloc(KNTarc *knt_rect, int unsimp_len, int st_p, int end_p);
/* Writes the next arc to *out and returns 1; 0 once all M*M were given. */
int KNTLcand_next(KNTLcand_queue *q, KNTLcand *out);
void KNTLcand_free(KNTLcand_queue *q);

/* 1 when an array of n elements of elem_size bytes can be held: not more
 * than the machine's physical memory. Callers refuse larger arrays before
 * allocating them, so that a run never grows until the system kills it. */
int KNTLarray_fits(long long n, long long elem_size);

/* Allocates a buffer_dim x 3 table into *buff when *buff is null. */
void buffer_init(double ***buff, int buffer_dim);
/* Releases *buff (if any) and nulls it. */
void free_buffer(double ***buff);

/* ---- searches (signature of a search manager's LocFnc_ptr) ---- */

/* Bottom-up: shortest arcs closing to the chain's (or bracket's) knot whose
 * complement closes to the unknot; results 'S'. */
void KNTL_BUloc_rect1(KNT_ws *w, KNTarc *knt_ptr, KNTarc *knt_rect, int st_p, int end_p,
                      KNTC_fnc close_subchain);
/* Unsafe bottom-up: as above without the complement test; results 'U'. */
void KNTL_UNSloc_rect1(KNT_ws *w, KNTarc *knt_ptr, KNTarc *knt_rect, int st_p, int end_p,
                       KNTC_fnc close_subchain);
/* Top-down: shrinks the whole ring (or the bracket) one rectified bead at a
 * time along good arcs; results 'C' without coordinates. */
void KNTL_TDloc_rect1(KNT_ws *w, KNTarc *knt_ptr, KNTarc *knt_rect, int st_p, int end_p,
                      KNTC_fnc close_subchain);

/* Closure budget (opt-in): the searches run on knt_ptr from now on may each
 * close at most `closures` arcs (arcs and complements closed to be
 * identified; flat and short arcs need none); 0 or less: no budget. A
 * search that would need one more stops there, records no result (it drops
 * any it had recorded) and KNTLsearch_stopped returns 1 until the next
 * search starts. The count is exact, so a stop is reproducible. */
void KNTLset_closure_budget(KNTarc *knt_ptr, long long closures);
int KNTLsearch_stopped(KNTarc *knt_ptr);

/* k_id of the arc r_start -> r_end of knt_ptr (beads of knt_ptr, wrapping
 * past its end), from the knot-type cache, or closed with close_subchain and
 * identified as the searches do (a flat arc is the unknot, an arc of at most
 * 3 bonds is unknotted without a closure) and cached. Uses the target knot
 * installed in ws, so call it after a search on the same chain. */
short KNTLarc_knot_type(KNT_ws *w, KNTarc *knt_ptr, int r_start, int r_end,
                        KNTC_fnc close_subchain);
/* (The closure budget does not apply to it.) */

/* First position of bead idx_orig in the rectified chain knt_rect, or -1. */
int KNTLrect_position(const KNTarc *knt_rect, int idx_orig);

/* ---- flat sub-chains ---- */

/* Largest distance from its plane, relative to its radius, at which a
 * sub-chain still counts as flat. Rotated lattice arcs that are flat stay at
 * rounding level (about 1e-16 times coordinates over radius) and Qhull
 * refuses them; smooth off-lattice windows of 5 beads reach down to about
 * 1e-10 and thermal chains stay above 1e-4, so neither is ever caught. */
#define KNTL_FLAT_TOL 1e-12

/* Thickness of the sub-chain start..end of chain (inclusive, wrapping past
 * the chain's end as the closures cut it; start == end is the whole ring and
 * its start bead again): the largest distance of its beads from their best
 * plane, over the largest distance from their centre of mass. The plane is
 * the better of the least-variance plane and the plane of three extreme
 * beads. 0 for at most 3 beads, coincident or collinear beads. O(beads),
 * allocates nothing; ends outside the chain end in failed(). */
double KNTLsubchain_thickness(KNTarc *chain, int start, int end);
/* 1 when that thickness is at most KNTL_FLAT_TOL, else 0. A flat open arc is
 * unknotted and its hull cannot be built: the searches record such an arc as
 * unknotted without closing it, and so draw no random numbers for it. */
int KNTLsubchain_is_flat(KNTarc *chain, int start, int end);

/* ---- random rigid rotation ---- */

/* Rotates every bead by theta (radians, right-handed) about the line through
 * bead 0 along axis; axis is normalised in place. */
void KNTLrotate(KNTarc *knt_ptr, double *axis, double theta);
/* Moves bead 0 to the origin and rotates about a uniformly random axis by a
 * uniform angle in [0, pi). Draws V1, V2 (until V1^2 + V2^2 < 1), a radius,
 * then the angle from g. */
void KNTLcentre_rotate_random(prng *g, KNTarc *knt_ptr);

#endif
