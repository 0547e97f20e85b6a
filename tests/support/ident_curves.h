/* Closed test curves of known knot type for the identification tests. */
#ifndef TORVEX_TEST_IDENT_CURVES_H
#define TORVEX_TEST_IDENT_CURVES_H

#include <cstdio>
#include <vector>

#include "KNT_arc.h"

struct ident_point {
  double x, y, z;
};
typedef std::vector<ident_point> ident_curve;

/* (p, q) torus curve ((2 + cos q phi) cos p phi, (2 + cos q phi) sin p phi,
 * -sin q phi) at n equally spaced phi in [0, 2 pi). */
ident_curve ident_torus(int p, int q, int n);
/* Figure-eight curve ((2 + cos 2u) cos 3u, (2 + cos 2u) sin 3u, sin 4u). */
ident_curve ident_figure_eight(int n);
/* Planar unit circle. */
ident_curve ident_circle(int n);
/* Gaussian closed random walk (steps with their mean removed), seeded. */
ident_curve ident_random_walk(int n, unsigned seed);
/* A fixed generic rotation, so that no crossing falls on a segment end. */
ident_curve ident_rotated(const ident_curve &c);
/* Heap ring record holding the curve (release with KNTfree_arc). */
KNTarc *ident_make_ring(const ident_curve &c);
/* Writes the curve as one ring configuration (first point repeated last). */
void ident_write_ring(FILE *out, const ident_curve &c);

#endif
