/* my_geom: vector and segment geometry on doubles. Pure functions: no state,
 * no allocation, no input checks. Points are three doubles (x, y, z); a set
 * of beads is a row table in the layout of d2t(N, 3). */
#ifndef TORVEX_MY_GEOM_H
#define TORVEX_MY_GEOM_H

/* c = a x b; c must not alias a or b. */
void vecprod_d(const double *a, const double *b, double *c);
double scal_d(const double *a, const double *b, int dim);
double norm_d(const double *a, int dim);
/* A zero vector is left unchanged. */
void normalize_d(double *a, int dim);
/* Always the three-dimensional distance; dim is accepted and not used. */
double dist_d(const double *a, const double *b, int dim);
double dist_dGEN(const double *a, const double *b, int dim);
/* Distance between the clamped closest-approach points of p0-p1 and p2-p3
 * (each parameter clamped on its own, so not always the least distance).
 * Zero denominators: parallel segments or a point p0-p1 take mua = 0; a
 * point p2-p3 takes mub = 0 and mua = projection of p2 on p0-p1. */
double dist_segments(const double *p0, const double *p1, const double *p2, const double *p3);
/* 1 if segment p1-p2 pierces triangle pa,pb,pc within the tolerances; p gets
 * the plane crossing once the parameter test has passed. */
int LineFacet(const double *p1, const double *p2, const double *pa, const double *pb,
              const double *pc, double *p);
/* Variant: unit normal from pa, no same-side test; a zero-area triangle
 * gives 0 with p untouched. */
int LineFacetOLD(const double *p1, const double *p2, const double *pa, const double *pb,
                 const double *pc, double *p);
/* Barycentric coordinates (bx, by) of x in triangle (pa, pb, pc), from pb
 * along pa - pb and pc - pb, as LineFacet takes them. Not finite for a
 * triangle without area. */
void barycentric_d(const double *x, const double *pa, const double *pb, const double *pc,
                   double *bx, double *by);
/* Mean of the N rows; (0, 0, 0) when N <= 0. */
void center_of_mass(int N, double **coord, double *cm);
double find_radius(int N, double **coord, const double *center);
/* Unit eigenvector of the smallest eigenvalue of the symmetric 3x3 matrix a,
 * by cyclic Jacobi rotations; a is destroyed. */
void sym3_smallest_eigenvector(double a[3][3], double out[3]);

#endif
