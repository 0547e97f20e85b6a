/* exact_geom: exact geometric predicates on doubles. The answers are those of
 * exact arithmetic on the given values (no tolerance, no rounding), computed
 * with floating-point expansions behind a fast filter. Valid while products
 * of three coordinate differences neither overflow nor fall below about
 * 1e-290 in magnitude unless they are exactly zero; callers keep coordinates
 * within that range. Pure functions: no state, no allocation. */
#ifndef TORVEX_EXACT_GEOM_H
#define TORVEX_EXACT_GEOM_H

/* Sign (-1, 0, 1) of det[a - d; b - d; c - d]: positive when d lies below the
 * plane of a, b, c oriented counterclockwise seen from above. */
int exact_orient3d(const double *a, const double *b, const double *c, const double *d);
/* Sign of (a - c) x (b - c) on coordinates i and j of the points. */
int exact_orient2d(const double *a, const double *b, const double *c, int i, int j);
/* 1 if the closed segment p1-p2 and the closed triangle a, b, c share a
 * point, else 0. A triangle of zero area meets nothing. */
int exact_segment_meets_triangle(const double *p1, const double *p2, const double *a,
                                 const double *b, const double *c);

#endif
