/* KNT_qhull: the convex-hull service of the hull-based closures, over
 * Qhull's reentrant interface.
 *
 * A KNTQ_hull is one caller's Qhull handle with its point buffer and its
 * diagnostics stream; any number of them may work at once on different
 * threads, one thread per handle. The closures fill the buffer with (x, y, z)
 * triples up to its capacity, build a hull of them ("qhull Qt Fa"), read
 * facet distances and release the hull before the next one.
 *
 * Life cycle: KNTQ_alloc -> { KNTQ_reserve, fill KNTQ_buffer, KNTQ_build,
 * KNTQ_dist_facet ..., KNTQ_release } ... -> KNTQ_free. Everything Qhull
 * allocates for a hull (also the projections made by KNTQ_dist_facet) is
 * released by KNTQ_release or KNTQ_free. Memory Qhull did not return only
 * produces a warning line on stderr. Qhull's headers are not exposed here. */
#ifndef TORVEX_KNT_QHULL_H
#define TORVEX_KNT_QHULL_H

typedef struct KNTQ_hull KNTQ_hull;

KNTQ_hull *KNTQ_alloc(void);
void KNTQ_free(KNTQ_hull *h); /* null: nothing */

/* The point buffer, 3 doubles per point, and its capacity in doubles. */
double *KNTQ_buffer(KNTQ_hull *h);
int KNTQ_capacity(const KNTQ_hull *h);
/* Makes room for at least n_doubles, growing (and discarding) the buffer
 * only when it is smaller. */
void KNTQ_reserve(KNTQ_hull *h, int n_doubles);

/* Builds the hull of the first n points of the buffer. KNTQ_OK, or
 * KNTQ_FLAT when Qhull finds that the points have no full-dimensional hull
 * (flat, collinear, too thin for its precision checks); any other failure
 * copies Qhull's report to stderr and ends in failed(msg). */
enum { KNTQ_OK = 0, KNTQ_FLAT = 1 };
int KNTQ_build(KNTQ_hull *h, int n, const char *msg);
/* Releases the current hull (Qhull's long and short memory); the buffer
 * stays. Nothing when no hull was built. */
void KNTQ_release(KNTQ_hull *h);

/* Distance of p from the nearest facet plane of the current hull (its depth
 * for a point inside); writes the unit direction from p towards that plane,
 * or (0, 0, 0) with result 0.0 for a point on the hull. When no facet
 * qualifies, the direction is (0, 0, 0) and the result 1.0e6. A facet above
 * p by more than the tolerance is counted (KNTQ_outside_count) and skipped. */
double KNTQ_dist_facet(KNTQ_hull *h, double *p, double *normalized_out_dir);
/* Facets found above a point since the last call, reset by the call: the
 * callers report them once per configuration instead of once per facet. */
long long KNTQ_take_outside_count(KNTQ_hull *h);

#endif
