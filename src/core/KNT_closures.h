/* KNT_closures: schemes that close an open arc of a chain into a loop.
 *
 * Every scheme takes (chain, start, end), treats the chain as a ring (bead
 * len-1 is followed by bead 0), cuts the sub-chain start..end inclusive
 * (start == end: the whole ring plus the start bead again) and returns a new
 * record by value: arc_type 'A', start/end, cm and Rc of the sub-chain, the
 * loop's points in coord with index[i] = i, and a closure label. The caller
 * owns its arrays and releases them with KNTfree_arc. The loop's last point
 * is joined to its first when used; no point is repeated.
 *
 * Every scheme takes the computation's workspace (KNT_ws): the hull-based
 * ones build their hulls with its Qhull handle, and every random draw comes
 * from its generator. Every refusal ends in failed().
 *
 * Flat sub-chains: when Qhull reports that the points have no
 * full-dimensional hull (flat, collinear; its singular or precision error
 * classes) or all points coincide, the hull-based schemes print nothing and
 * close the loop all the same: both ends leave along the normal of the
 * points' least-variance plane (for collinear points a fixed perpendicular
 * of their line), to the same side, out to the sphere of 3 radii, and are
 * joined over it as the out-of-hull path joins them (the hybrid one bridges
 * instead when the ends coincide; points all at one place close on
 * themselves). Such a loop has ch_vol = 0 set (flag_ch_vol 1), which
 * KNTCclosed_flat reports. */
#ifndef TORVEX_KNT_CLOSURES_H
#define TORVEX_KNT_CLOSURES_H

#include "KNT_arc.h"
#include "prng.h"

struct KNT_ws;

/* A closure scheme: arc start..end of the chain closed into a new loop (by
 * value; the caller releases its arrays). */
typedef KNTarc (*KNTC_fnc)(KNT_ws *, KNTarc *, int, int);

/* Stochastic closure: the distance of the closing point in sub-chain radii. */
#define KNTC_RANDOM_CLOSE_FACT 10.0

/* Minimally interfering closure ("Hybrid"): a straight bridge when the ends
 * are closer than the sum of their depths in the hull, otherwise an
 * out-of-hull path of 5 (len <= 75) or 15 points over a sphere of 3 radii. */
KNTarc KNTCqhull_hybrid_close_subchain(KNT_ws *w, KNTarc *ring_ptr, int start, int end);
/* Always the out-of-hull path, len/10 points clamped to 5..15 ("Hybrid"). */
KNTarc KNTCqhull_close_subchain(KNT_ws *w, KNTarc *ring_ptr, int start, int end);
/* Either hull-based closure (hybrid 1: the minimally interfering one) built
 * from Qhull's hull in every case. The two above skip the hull when both
 * ends are clear vertices of it, where it would leave the closure as it is;
 * this is their reference. */
KNTarc KNTCqhull_close_with_hull(KNT_ws *w, KNTarc *ring_ptr, int start, int end, int hybrid);
/* 1 when arc is a loop that a hull-based scheme closed from flat points. */
int KNTCclosed_flat(const KNTarc *arc);
/* One extra point at KNTC_RANDOM_CLOSE_FACT radii in a random direction. */
KNTarc KNTCrandom_close_subchain(KNT_ws *w, KNTarc *ring_ptr, int start, int end);
/* The random closure of the protein literature: two points drawn uniformly
 * on the sphere of KNTC_SPHERE_CLOSE_FACT radii about the sub-chain's
 * centre, the end joined to the first, the first to the second over the
 * sphere's great arc (KNTC_SPHERE_ARC_POINTS points from the first to the
 * second), the second to the start. Four draws (two uniform directions). */
#define KNTC_SPHERE_CLOSE_FACT 100.0
#define KNTC_SPHERE_ARC_POINTS 5
KNTarc KNTCsphere_close_subchain(KNT_ws *w, KNTarc *ring_ptr, int start, int end);
/* No extra point: the loop closes with the segment end -> start. */
KNTarc KNTCbridge_close_subchain(KNT_ws *w, KNTarc *ring_ptr, int start, int end);

/* The label a scheme writes into its arcs' closure field ("Undefined" for
 * a function that is not one of the schemes above), and 1 if the scheme
 * builds hulls, so that a caller closing many arcs can keep the hull
 * service up for all of them. A new scheme is added to the table behind
 * these two and to nothing else. */
const char *KNTCclosure_label(KNTC_fnc close_subchain);
int KNTCclosure_uses_hull(KNTC_fnc close_subchain);

/* The cut every scheme makes, for anyone who must see the same beads: the
 * sub-chain start..end (both in 0..N-1) of an N-bead ring has
 * subchain_count points, the i-th being bead subchain_bead(N, start, i);
 * start == end is the whole ring plus the start bead again (N + 1 points).
 * Neither checks its arguments. */
int subchain_count(int N, int start, int end);
inline int subchain_bead(int N, int start, int i) {
  return start + i < N ? start + i : start + i - N;
}
/* Copies the sub-chain start..end of an N-bead ring into subchain (rows of
 * 3 doubles, room for the count returned) and returns its point count; ends
 * outside the ring end in failed(). */
int extract_subchain(int N, double **chain, int start, int end, double **subchain);
/* n points from C+B over the sphere |A| about C towards C+A (A, B offsets
 * from C), each tilted by a random angle of at most pi/40; n-2 draws. */
void great_circle_path(prng *g, double *A, double *B, double *C, int n, double **coord_buffer);
/* A random unit vector, uniform over the sphere. */
void uniform_spherical_distribution(prng *g, double *point);

#endif
