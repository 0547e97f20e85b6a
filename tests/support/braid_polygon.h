/* Closed polygons of braid closures, for cross-checking the invariants.
 *
 * The closure winds around the z-axis: position p of the braid sits at
 * radius 2 + p in the plane z = 0; letter k of the word occupies the angular
 * slot [2 pi k / L, 2 pi (k + 1) / L). In the slot of +-i the strands at
 * positions i-1 and i exchange radii (smooth cosine profile) while rising and
 * sinking by +-0.5 sin(pi s); for +i the outward-moving strand passes over,
 * for -i the inward one. Strands stay at least about 1 apart, so any generic
 * rotation gives a clean projection. The curve follows the one component
 * through n turns (braid_polygon) or each component in turn
 * (braid_link_polygons).
 *
 * Without jitter all resting beads lie in z = 0 and many quadruples are
 * exactly coplanar, which no rotation undoes; a jitter (fixed-seed uniform
 * offsets in [-jitter, jitter] on every coordinate) puts the polygon in
 * general position. Rotations, tables and ring records: curves.h. */
#ifndef TORVEX_TEST_BRAID_POLYGON_H
#define TORVEX_TEST_BRAID_POLYGON_H

#include "braid_burau.h"
#include "curves.h"

/* The closure of w on n strands, per_slot points per letter and turn;
 * empty when the closure is not a knot (see braid_is_knot). */
curve_pts braid_polygon(int n, const braid_word &w, int per_slot, double jitter = 0.02);

/* The closure of w on n strands as one polygon per component (the strands
 * taken in order of their lowest position), with the same geometry; empty
 * for a letter out of range. */
std::vector<curve_pts> braid_link_polygons(int n, const braid_word &w, int per_slot,
                                           double jitter = 0.02);

/* A braid word from letters: a, b, c ... generators 1, 2, 3 ..., upper case
 * positive, lower case negative; each generator shifted by `shift`. */
braid_word braid_letters(const char *letters, int shift = 0);

/* The closure of the connected sum of two braids (a on strands_a strands, b
 * on strands_b), side by side on strands_a + strands_b - 1 strands, with
 * per_slot points per letter and turn and the given jitter, scaled by
 * `scale` and rounded to six decimals as a coordinate file holds it. */
curve_pts braid_sum_polygon(const char *a, int strands_a, const char *b, int strands_b,
                            int per_slot, double jitter, double scale);

#endif
