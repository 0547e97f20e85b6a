/* Test polygons as point lists: closed curves of known knot type, random
 * walks, rigid motions, and their conversion to coordinate tables, ring
 * records and input-file text. Variants that differ only in numbers (two
 * walks, two random rotations, two lattice trefoils) are kept apart because
 * tests compare exact values. */
#ifndef TORVEX_TEST_CURVES_H
#define TORVEX_TEST_CURVES_H

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "KNT_arc.h"

using curve_pts = std::vector<std::array<double, 3>>;

/* The point at t of the trefoil (sin t + 2 sin 2t, cos t - 2 cos 2t, -sin 3t),
 * the knot tied into the test chains. */
std::array<double, 3> curve_trefoil_point(double t);
/* ((2 + cos q f) cos p f, (2 + cos q f) sin p f, -sin q f), n equal steps of f. */
curve_pts curve_torus(int p, int q, int n);
/* ((2 + cos 2u) cos 3u, (2 + cos 2u) sin 3u, sin 4u), n equal steps of u. */
curve_pts curve_figure_eight(int n);
/* Circle of the given radius in the plane z = 0. */
curve_pts curve_circle(int n, double radius = 1.0);
/* Circle of the given radius with z = 0.3 sin 3f: no four beads coplanar. */
curve_pts curve_wavy_circle(int n, double radius);
/* Lissajous curve (cos(a f + pa), cos(b f + pb), cos(c f)), n equal steps. */
curve_pts curve_lissajous(int a, int b, int c, double pa, double pb, int n);
/* Trefoil on the cubic lattice from a fixed list of unit moves, each taken
 * scale times: 96 * scale beads, most short arcs in one lattice plane. */
curve_pts curve_lattice_trefoil(int scale);
/* Trefoil on the cubic lattice: a (2,3) torus curve rounded to integer
 * points and joined by unit steps, one axis after the other. */
curve_pts curve_rounded_lattice_trefoil();

/* Closed Gaussian random walk (64-bit Mersenne twister, unit variance per
 * axis); the end-to-start gap is spread evenly over the steps. */
curve_pts curve_random_walk(int n, uint64_t seed);

/* Uniformly random rotation about the origin drawn from seed, from the raw
 * generator bits (portable; independent of the library's sequence). */
curve_pts curve_rotated(const curve_pts &pts, uint64_t seed);
/* The same idea drawn through std::uniform_real_distribution: other numbers. */
curve_pts curve_rotated_std(const curve_pts &pts, uint64_t seed);
/* Rotation about x by a, then about y by b, then (if g != 0) about z by g. */
curve_pts curve_turned(const curve_pts &pts, double a, double b, double g = 0.0);
/* A fixed generic rotation, so that no crossing falls on a segment end and
 * no plane is a coordinate plane. */
curve_pts curve_turned_generic(const curve_pts &pts);
curve_pts curve_scaled(curve_pts pts, double f);

/* Coordinate table (d2t(n, 3)); release with free_d2t. */
double **curve_table(const curve_pts &pts);
/* The same table, released on destruction. */
struct curve_owned_table {
  explicit curve_owned_table(const curve_pts &pts);
  ~curve_owned_table();
  curve_owned_table(const curve_owned_table &) = delete;
  curve_owned_table &operator=(const curve_owned_table &) = delete;
  int n;
  double **c;
};
/* Heap chain record holding the points, identity index; KNTfree_arc. */
KNTarc *curve_chain(const curve_pts &pts);
/* The same marked as a ring ('R'). */
KNTarc *curve_ring(const curve_pts &pts);

/* One configuration as input text: the count, then a bead per line with
 * the given decimals; a ring repeats its first bead (count = beads + 1). */
std::string curve_config_text(const curve_pts &pts, bool ring, int digits);
/* curve_config_text(pts, true, 10) written to out. */
void curve_write_ring(FILE *out, const curve_pts &pts);

#endif
