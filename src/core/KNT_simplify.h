/* KNT_simplify: topology-preserving bead removal on closed chains.
 *
 * A bead may go only if sliding it to the midpoint of its neighbours sweeps
 * a triangle that no other segment of the chain pierces (the displacement
 * tests), so the knot type of the closed chain never changes. The tests are
 * LineFacet's, except that a bond parallel to a swept triangle's plane also
 * blocks the move when it lies in its plane up to rounding and passes
 * through its interior (such bonds escape LineFacet's absolute parallel
 * threshold, at any length unit), and that a "no" resting on rounding (a
 * bond end within rounding of the plane, or a pair close to parallel) is
 * decided in exact arithmetic: a bond meeting the closed triangle
 * (neighbour, bead, neighbour) or a swept triangle, edges included, blocks
 * the move.
 *
 * - Rectification (KNTLrectify_coord*, chain_remove_beads_new/_local):
 *   random candidates, one draw of g per attempt, with a stride limit on
 *   how many reference bonds one new segment may replace, doubling per pass.
 *   The window variant only removes beads between two positions and always
 *   keeps both window ends. The index map tells each surviving bead's number
 *   in the reference chain.
 * - Shuffled simplification (chain_remove_beads_w_shuffle_nostride): no
 *   stride, beads tried in random order pass after pass until a pass removes
 *   nothing or four beads are left; run before every identification.
 *
 * Ownership: input coordinate tables are never changed; output tables are
 * supplied by the caller with room for oldlen rows. KNTLrectify_coord* return
 * a new heap record that the caller releases with KNTfree_arc.
 * Failures: none reported; allocation and impossible windows end in failed().
 * All chains are closed: bead len-1 is joined to bead 0. Chains of three or
 * fewer beads are left as they are (nothing to remove, nothing drawn). */
#ifndef TORVEX_KNT_SIMPLIFY_H
#define TORVEX_KNT_SIMPLIFY_H

#include <atomic>

#include "KNT_arc.h"
#include "prng.h"

/* Rectified copy of the whole chain; max_stride < 0 or > len: unlimited. */
KNTarc *KNTLrectify_coord(prng *g, KNTarc *knt_ptr, int max_stride);
/* Rectified copy removing beads only in the window from st_p up to (not
 * including) end_p; max_stride 0 copies every bead. min_stride -2: default. */
KNTarc *KNTLrectify_coord_local(prng *g, KNTarc *knt_ptr, int st_p, int end_p, int min_stride,
                                int max_stride);

/* Bead-removal loops on plain arrays. coord receives the result rows and
 * *newlen their number; index (may be null) is the in/out index map. */
void chain_remove_beads_new(prng *g, int oldlen, double **oldcoord, int *newlen, double **coord,
                            int *index, int max_stride);
/* Returns the final window length. */
int chain_remove_beads_local(prng *g, int oldlen, double **oldcoord, int start, int end,
                             int *newlen, double **coord, int *index, int min_stride,
                             int max_stride);
void copy_chain(double **coord, int len, double **coordnew);

/* 1 if moving the bead at position bead_moved to moved_bead_coordinate makes
 * no other segment of the closed chain pierce the swept triangles, else 0. */
int check_viable_displacement_prd(double **coord, int nsteps, int bead_moved,
                                  double *moved_bead_coordinate);
/* The same test on the chain whose bead k is row sample[k] of coord. */
int check_viable_displacement_sample(double **coord, int *sample, int n_sample, int idx_bead_moved,
                                     double *moved_bead_coordinate);

/* Shuffled simplification without stride limit; oldcoord is not changed.
 * When cancel is set (by another thread) the loop throws torvex::Cancelled
 * within 65536 tried beads. */
void chain_remove_beads_w_shuffle_nostride(prng *g, int oldlen, double **oldcoord, int *newlen,
                                           double **coord,
                                           const std::atomic<int> *cancel = nullptr);

#endif
