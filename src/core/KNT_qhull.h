/* KNT_qhull: the convex-hull service shared by the hull-based closures.
 *
 * One hull at a time lives in Qhull's global (non-reentrant) state. The
 * service owns a point buffer that the closures fill with (x, y, z) triples
 * before building a hull with the command text in qhull_flags; callers write
 * into the buffer up to its capacity but never free or replace it.
 *
 * Life cycle: qhull_init -> { build a hull, qhull_dist_facet ..., qhull_free_mem }
 * ... -> qhull_terminate. Everything Qhull allocates for a hull (also the
 * projections made by qhull_dist_facet) is released by qhull_free_mem or
 * qhull_terminate. Misuse of qhull_buffer_resize ends in failed(); memory
 * Qhull did not return only produces a warning line on stderr.
 * Qhull's headers are not exposed here: only the .cpp files include them. */
#ifndef TORVEX_KNT_QHULL_H
#define TORVEX_KNT_QHULL_H

extern int qhull_is_init;           /* 1 while the buffer and command are set */
extern double *qhull_buffer;        /* point buffer, 3 doubles per point */
extern char qhull_flags[256];       /* "qhull Qt Fa" once initialised */
extern unsigned int qhull_ismalloc; /* 0: Qhull never frees the buffer */
extern int qhull_curlong;           /* long-memory pieces left after a release */
extern int qhull_totlong;           /* long-memory bytes left after a release */

/* Allocates a buffer of qhull_buffer_dim doubles; no-op when initialised
 * (the buffer keeps its size). */
void qhull_init(int qhull_buffer_dim);
/* Replaces the buffer by a new one of the given size (contents lost). */
void qhull_buffer_resize(int qhull_new_buffer_dim);
/* Capacity of the buffer in doubles (0 when not initialised). */
int qhull_buffer_capacity(void);
/* Makes room for at least n_doubles, growing (and discarding) the buffer
 * only when it is smaller. The service must be initialised. */
void qhull_buffer_reserve(int n_doubles);
/* Releases the current hull (Qhull's long and short memory). */
void qhull_free_mem(void);
/* qhull_free_mem, then releases the buffer; no-op when not initialised. */
void qhull_terminate(void);
/* Distance of p from the nearest facet plane of the current hull (its depth
 * for a point inside); writes the unit direction from p towards that plane,
 * or (0, 0, 0) with result 0.0 for a point on the hull. When no facet
 * qualifies, the direction is (0, 0, 0) and the result 1.0e6. */
double qhull_dist_facet(double *p, double *normalized_out_dir);

#endif
