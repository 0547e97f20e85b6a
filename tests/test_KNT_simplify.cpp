// Tests of KNT_simplify: displacement tests, shuffled simplification and
// rectification on generated rings (a (2,3) torus trefoil, planar circles).
#include <gtest/gtest.h>

#include "as_program.h"
#include "test_ws.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Alexander.h"
#include "KNT_arc.h"
#include "KNT_simplify.h"
#include "exact_geom.h"
#include "my_geom.h"
#include "my_memory.h"
#include "prng.h"
#include "curves.h"

namespace {

using Pts = curve_pts;

// Ring record as the reader builds it: identity map, 'R', "Ring".
KNTarc *simp_ring(const Pts &pts) {
  KNTarc *r = curve_ring(pts);
  std::strcpy(r->closure, "Ring");
  std::strcpy(r->simplification, "None");
  return r;
}

prng simp_state() {
  prng s;
  s = test_state();
  return s;
}

bool simp_same_state(const prng &a, const prng &b) {
  return std::memcmp(a.iran, b.iran, sizeof a.iran) == 0 && a.kounter == b.kounter &&
         a.ic == b.ic && a.iran1 == b.iran1;
}

// Generator state after `draws` single draws from a fresh seed.
prng simp_state_after(int seed, int draws) {
  test_seed(seed);
  for (int i = 0; i < draws; i++) test_int(1);
  return simp_state();
}

bool simp_same_point(const double *a, const double *b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Positions in pts of the n rows of out, or -1 for a row not found there.
std::vector<int> simp_positions(const Pts &pts, double **out, int n) {
  std::vector<int> pos(n, -1);
  for (int i = 0; i < n; i++)
    for (size_t k = 0; k < pts.size(); k++)
      if (simp_same_point(out[i], pts[k].data())) pos[i] = (int)k;
  return pos;
}

// True if v holds distinct values that increase along the ring (one wrap allowed).
bool simp_cyclic_order(const std::vector<int> &v) {
  int descents = 0;
  for (size_t i = 0; i < v.size(); i++) {
    if (v[i] < 0) return false;
    if (v[(i + 1) % v.size()] <= v[i]) descents++;
  }
  return v.size() < 2 || descents == 1;
}

// The two Alexander determinants of the closed polygon, seen along a generic axis.
std::array<int, 2> simp_adets(double **c, int n) {
  Pts pts(n);
  for (int i = 0; i < n; i++) pts[i] = {c[i][0], c[i][1], c[i][2]};
  double **r = curve_table(curve_turned(pts, 0.3, 0.7));
  ALX_wspace *ws = ALX_wspace_alloc(100);
  const int t[2] = {-1, -2};
  std::array<int, 2> adets{};
  ALX_alex_generict(n, r, 2, t, adets.data(), ws);
  ALX_free_wspace(ws);
  free_d2t(r);
  return adets;
}

std::vector<int> simp_map(const KNTarc *r) { return std::vector<int>(r->index, r->index + r->len); }

// ---------------------------------------------------------------- displacement

// Bead 1 slides across the triangle (-1,0,0), (0,1,0), (1,0,0); beads 4-5 pierce it.
Pts simp_pierced_loop(double piercer_x) {
  return {{-1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {2, 0, 1}, {piercer_x, 0.5, 1}, {piercer_x, 0.5, -1}};
}

// The same triangle, with a hairpin 4-5-6 lying in its plane whose tip, bead 5,
// sits at height tip_y on the axis: inside the triangle for 0 < tip_y < 1.
Pts simp_inplane_loop(double tip_y) {
  return {{-1, 0, 0},   {0, 1, 0},     {1, 0, 0},     {2, -1, 1},
          {0.3, -1, 0}, {0, tip_y, 0}, {-0.3, -1, 0}, {-2, -1, 1}};
}

// A generic rigid rotation: coplanar beads stay coplanar only up to rounding.
Pts simp_rotated(const Pts &p) { return curve_turned(p, 0.4, 1.1); }

TEST(Displacement, TableOfMoves) {
  struct Case {
    const char *what;
    Pts pts;
    int shift; // cyclic renumbering: new position = (old - shift) mod n
    int expect;
  } cases[] = {
      {"inner segment through the triangle", simp_pierced_loop(0.0), 0, 0},
      {"closing segment through the triangle", simp_pierced_loop(0.0), 5, 0},
      {"piercing segment moved aside", simp_pierced_loop(5.0), 0, 1},
      {"moved aside, renumbered", simp_pierced_loop(5.0), 5, 1},
      {"planar loop", curve_circle(12, 10.0), 0, 1},
      // A bond lying in the triangle's plane is parallel to it, yet crosses it.
      {"in-plane hairpin inside the triangle", simp_inplane_loop(0.3), 0, 0},
      {"in-plane hairpin, renumbered", simp_inplane_loop(0.3), 3, 0},
      {"in-plane hairpin, rotated", simp_rotated(simp_inplane_loop(0.3)), 0, 0},
      {"in-plane hairpin at 1e-4", curve_scaled(simp_inplane_loop(0.3), 1e-4), 0, 0},
      {"in-plane hairpin at 1e3, rotated", simp_rotated(curve_scaled(simp_inplane_loop(0.3), 1e3)),
       0, 0},
      {"in-plane hairpin below the triangle", simp_inplane_loop(-0.3), 0, 1},
      {"in-plane hairpin below, rotated", simp_rotated(simp_inplane_loop(-0.3)), 0, 1},
      // At these sizes n.bond is far below LineFacet's absolute 1e-12.
      {"piercing at 1e-5", curve_scaled(simp_pierced_loop(0.0), 1e-5), 0, 0},
      {"piercing at 1e-5, closing segment", curve_scaled(simp_pierced_loop(0.0), 1e-5), 5, 0},
      {"piercing at 1e-5, rotated", simp_rotated(curve_scaled(simp_pierced_loop(0.0), 1e-5)), 0, 0},
      {"moved aside at 1e-5", curve_scaled(simp_pierced_loop(5.0), 1e-5), 0, 1},
  };
  for (const Case &c : cases) {
    const int n = (int)c.pts.size();
    Pts ren(n);
    for (int i = 0; i < n; i++) ren[((i - c.shift) % n + n) % n] = c.pts[i];
    const int b = ((1 - c.shift) % n + n) % n;
    double **t = curve_table(ren);
    const int p = (b - 1 + n) % n, q = (b + 1) % n;
    double mid[3];
    for (int d = 0; d < 3; d++) mid[d] = (t[p][d] + t[q][d]) / 2.0;
    EXPECT_EQ(check_viable_displacement_prd(t, n, b, mid), c.expect) << c.what;

    // The sampled variant sees the same chain through a reversed row table.
    double **rev = d2t(n, 3);
    std::vector<int> sample(n);
    for (int i = 0; i < n; i++) {
      std::memcpy(rev[n - 1 - i], t[i], sizeof(double) * 3);
      sample[i] = n - 1 - i;
    }
    EXPECT_EQ(check_viable_displacement_sample(rev, sample.data(), n, b, mid), c.expect) << c.what;
    free_d2t(rev);
    free_d2t(t);
  }
}

// The displacement test written with plain LineFacet on every other bond.
int simp_plain_viable(double **coord, int n, int b, double *moved) {
  const int p = (b - 1 + n) % n, q = (b + 1) % n;
  const double *tri[2][3] = {{coord[p], coord[b], moved}, {coord[b], moved, coord[q]}};
  const int corner[2] = {p, q};
  double scratch[3];
  for (int t = 0; t < 2; t++)
    for (int k = 0; k < n; k++) {
      const int k2 = (k + 1) % n;
      if (k == b || k2 == b || k == corner[t] || k2 == corner[t]) continue;
      if (LineFacet(coord[k], coord[k2], tri[t][0], tri[t][1], tri[t][2], scratch)) return 0;
    }
  return 1;
}

// LineFacet misses these crossings through its absolute parallel test
// (n.bond is exactly 0, or a length cubed below 1e-12); the test refuses them.
TEST(Displacement, CrossingsLineFacetMisses) {
  const struct {
    const char *what;
    Pts pts;
  } cases[] = {
      {"bond in the triangle's plane", simp_inplane_loop(0.3)},
      {"piercing at 1e-5", curve_scaled(simp_pierced_loop(0.0), 1e-5)},
  };
  for (const auto &c : cases) {
    const int n = (int)c.pts.size();
    double **t = curve_table(c.pts);
    double mid[3];
    for (int d = 0; d < 3; d++) mid[d] = (t[0][d] + t[2][d]) / 2.0;
    EXPECT_EQ(simp_plain_viable(t, n, 1, mid), 1) << c.what;
    EXPECT_EQ(check_viable_displacement_prd(t, n, 1, mid), 0) << c.what;
    free_d2t(t);
  }
}

// A lattice corner P, B, Q whose new bond P-Q runs through bead X of
// another stretch, its neighbours W and Y on one side: W-X-Y touches the
// closed triangle (P, B, Q) on its edge, so removing B would lay P-Q through
// X. Turned by a rotation, X is only within rounding (about 1e-19 here) of
// the plane and of P-Q, and the side LineFacet reads for it is noise: for
// some turns plain LineFacet misses both bonds at X. Wherever they meet the
// triangle in exact arithmetic, the move is refused.
Pts simp_bead_on_new_bond() {
  return {{0, 0, 0},   {2, 0, 0},     {2, 2, 0},   {2, 3, 2},
          {0.5, 1, 1}, {0.5, 0.5, 0}, {0.5, 0, 1}, {-1, -1, 1}};
}

TEST(Displacement, BeadOfAnotherStretchOnTheNewBond) {
  const int n = 8, x = 5;
  int met = 0, missed_by_plain = 0;
  for (int turn = 0; turn < 400; turn++) {
    double **t = curve_table(curve_turned(simp_bead_on_new_bond(), 0.37 * turn, 0.011 * turn));
    double mid[3];
    for (int d = 0; d < 3; d++) mid[d] = (t[0][d] + t[2][d]) / 2.0;
    const bool meets = exact_segment_meets_triangle(t[x - 1], t[x], t[0], t[1], t[2]) ||
                       exact_segment_meets_triangle(t[x], t[x + 1], t[0], t[1], t[2]);
    if (meets) {
      met++;
      missed_by_plain += simp_plain_viable(t, n, 1, mid);
      EXPECT_EQ(check_viable_displacement_prd(t, n, 1, mid), 0) << "turn " << turn;
      std::vector<int> sample(n);
      for (int i = 0; i < n; i++) sample[i] = i;
      EXPECT_EQ(check_viable_displacement_sample(t, sample.data(), n, 1, mid), 0)
          << "turn " << turn;
    }
    free_d2t(t);
  }
  EXPECT_GT(met, 100);           /* X is on the triangle for many turns */
  EXPECT_GT(missed_by_plain, 0); /* and rounding hides it for some */
}

// A long bond 2e-9 above the plane of a small, fairly thin triangle at a
// diagonal, far from the bond's ends. It does not meet the triangle, and
// that distance is far above rounding, so the answer is LineFacet's: the
// move is allowed. Skipping bonds by bounding boxes must give the same
// answer, at any scale.
TEST(Displacement, BondGrazingASmallTriangleFarFromItsEnds) {
  for (double scale : {1.0, 1e-3, 1e6}) {
    const double raw[5][3] = {{0.5 + 2.8e-7, -0.5 + 2.8e-7, 0},
                              {0.5, -0.5, 0},
                              {0.5 - 4e-7, -0.5, -4e-7},
                              {-1, 1, 2e-9},
                              {1, -1, 2e-9}};
    const double raw_moved[3] = {0.5 + 1.8e-7, -0.5 + 3.5e-7, 0};
    double **t = d2t(5, 3), **rev = d2t(5, 3);
    std::vector<int> sample(5);
    for (int i = 0; i < 5; i++)
      for (int d = 0; d < 3; d++) t[i][d] = rev[4 - i][d] = raw[i][d] * scale;
    for (int i = 0; i < 5; i++) sample[i] = 4 - i;
    double moved[3];
    for (int d = 0; d < 3; d++) moved[d] = raw_moved[d] * scale;
    EXPECT_EQ(simp_plain_viable(t, 5, 1, moved), 1) << "scale " << scale;
    EXPECT_EQ(check_viable_displacement_prd(t, 5, 1, moved), 1) << "scale " << scale;
    EXPECT_EQ(check_viable_displacement_sample(rev, sample.data(), 5, 1, moved), 1)
        << "scale " << scale;
    free_d2t(rev);
    free_d2t(t);
  }
}

// A short bond crossing the plane of the first swept triangle (P, B, mid)
// just past corner P, inside LineFacet's tolerance band (barycentric
// 1.00005 along B -> P), so beyond the triangle's bounding box: the move is
// refused, also where the boxes prune (any margin below 5e-5 of the side
// would lose it), for a fat and a needle triangle, near the origin and far
// from it, at several sizes.
TEST(Displacement, BondInLineFacetsToleranceBandPastACorner) {
  const struct {
    const char *what;
    double B[3], P[3], Q[3];
  } shapes[] = {{"fat", {0, 0, 0}, {1, 0, 0}, {-0.2, 0.6, 0}},
                {"needle", {0.3, 1e-4, 0}, {1, 0, 0}, {-1, 0, 0}}};
  for (const auto &sh : shapes)
    for (double offset : {0.0, 1e6})
      for (double scale : {1.0, 1e-3, 1e3}) {
        /* a small needle's n.bond falls below LineFacet's absolute 1e-12 */
        if (sh.what[0] == 'n' && scale < 1) continue;
        double **t = d2t(5, 3);
        for (int d = 0; d < 3; d++) {
          t[0][d] = offset + scale * sh.P[d];
          t[1][d] = offset + scale * sh.B[d];
          t[2][d] = offset + scale * sh.Q[d];
        }
        double mid[3], x[3];
        for (int d = 0; d < 3; d++) {
          mid[d] = (t[0][d] + t[2][d]) / 2.0;
          x[d] = t[1][d] + 1.00005 * (t[0][d] - t[1][d]);
        }
        for (int d = 0; d < 3; d++) t[3][d] = t[4][d] = x[d];
        t[3][2] -= 0.05 * scale;
        t[4][2] += 0.05 * scale;
        const std::string what = std::string(sh.what) + " offset " + std::to_string(offset) +
                                 " scale " + std::to_string(scale);
        EXPECT_EQ(simp_plain_viable(t, 5, 1, mid), 0) << what;
        EXPECT_EQ(check_viable_displacement_prd(t, 5, 1, mid), 0) << what;
        free_d2t(t);
      }
}

// Thin triangles (a bead 1e-6 .. 1e-1 of a bond off the line of its
// neighbours), near the origin and up to 1e8 away from it, with bonds
// through and near them: skipping bonds by bounding boxes never hides a
// crossing LineFacet finds. (The checks for parallel pairs may refuse more.)
TEST(Displacement, ThinTrianglesAnywhereGiveLineFacetsAnswers) {
  std::mt19937 g(2024);
  std::uniform_real_distribution<double> U(0, 1);
  std::normal_distribution<double> N(0, 1);
  const int bonds = 2, n = 3 + 2 * bonds;
  double **t = d2t(n, 3);
  int refused = 0;
  for (int trial = 0; trial < 20000; trial++) {
    const double far = trial % 2 ? 0.0 : std::pow(10.0, 8 * U(g));
    const double len = std::pow(10.0, 4 * U(g) - 2), bend = std::pow(10.0, -6 + 5 * U(g));
    double dir[3], off[3];
    for (int d = 0; d < 3; d++) dir[d] = N(g), off[d] = N(g);
    normalize_d(dir, 3);
    const double along = scal_d(off, dir, 3);
    for (int d = 0; d < 3; d++) off[d] -= along * dir[d];
    normalize_d(off, 3);
    const double at = 0.1 + 0.8 * U(g), stretch = 1 + U(g);
    for (int d = 0; d < 3; d++) {
      t[0][d] = far * (d + 1) + N(g);
      t[2][d] = t[0][d] + len * stretch * dir[d];
      t[1][d] = t[0][d] + at * (t[2][d] - t[0][d]) + bend * len * off[d];
    }
    double mid[3];
    for (int d = 0; d < 3; d++) mid[d] = (t[0][d] + t[2][d]) / 2.0;
    for (int k = 0; k < bonds; k++) { /* through a point near one of the two triangles */
      const double *corner = U(g) < 0.5 ? t[0] : t[2];
      const double u = U(g), v = U(g) * (1 - u);
      const double spread = std::pow(10.0, 3 - 9 * U(g)) * bend * len;
      const double s = U(g) < 0.5 ? std::floor(2 * U(g)) : U(g); /* often a bond's end */
      double x[3], w[3];
      for (int d = 0; d < 3; d++) w[d] = N(g);
      normalize_d(w, 3);
      const double wl = len * (0.1 + U(g));
      for (int d = 0; d < 3; d++) {
        x[d] = corner[d] + u * (t[1][d] - corner[d]) + v * (mid[d] - corner[d]) + spread * N(g);
        t[3 + 2 * k][d] = x[d] - s * wl * w[d];
        t[4 + 2 * k][d] = x[d] + (1 - s) * wl * w[d];
      }
    }
    const int plain = simp_plain_viable(t, n, 1, mid);
    refused += !plain;
    if (!plain) {
      ASSERT_EQ(check_viable_displacement_prd(t, n, 1, mid), 0) << "trial " << trial;
    }
  }
  EXPECT_GT(refused, 5000); /* the bonds do cross often */
  free_d2t(t);
}

// A trefoil whose beads first..last are replaced by the exactly straight
// stretch a + k step between the two: beads on it sit a rounding error off
// the line through their neighbours and sweep needle triangles.
Pts simp_straight_stretch(const Pts &knot, int first, int last) {
  Pts pts = knot;
  const int m = last - first;
  double step[3];
  for (int d = 0; d < 3; d++) step[d] = (knot[last][d] - knot[first][d]) / m;
  for (int k = 1; k < m; k++)
    for (int d = 0; d < 3; d++) pts[first + k][d] = knot[first][d] + k * step[d];
  return pts;
}

// ---------------------------------------------------------------- shuffled simplification

TEST(ShuffleNostride, ShortChainsAreCopiedWithoutDrawing) {
  for (int n : {0, 3, 4}) {
    Pts pts = curve_circle(n > 0 ? n : 1, 10.0);
    pts.resize(n);
    double **in = curve_table(pts), **out = d2t(n, 3);
    int seed = 7;
    test_seed(seed);
    const prng before = simp_state();
    int newlen = -1;
    chain_remove_beads_w_shuffle_nostride(test_rng(), n, in, &newlen, out);
    EXPECT_EQ(newlen, n);
    EXPECT_TRUE(simp_same_state(before, simp_state())) << n;
    for (int i = 0; i < n; i++) EXPECT_TRUE(simp_same_point(in[i], out[i]));
    free_d2t(in);
    free_d2t(out);
  }
}

TEST(ShuffleNostride, PlanarLoopLeavesFourBeadsInOnePass) {
  const Pts pts = curve_circle(40, 10.0);
  double **in = curve_table(pts), **out = d2t(40, 3);
  int seed = 11;
  test_seed(seed);
  int newlen = 0;
  chain_remove_beads_w_shuffle_nostride(test_rng(), 40, in, &newlen, out);
  EXPECT_EQ(newlen, 4);
  EXPECT_TRUE(simp_cyclic_order(simp_positions(pts, out, newlen)));
  // One shuffle of 40 entries (39 draws), then the 4-bead loop stops.
  EXPECT_TRUE(simp_same_state(simp_state(), simp_state_after(11, 39)));
  free_d2t(in);
  free_d2t(out);
}

TEST(ShuffleNostride, KnotsKeepTheirAlexanderValues) {
  struct Case {
    Pts pts;
    std::array<int, 2> adets;
  } cases[] = {{curve_torus(2, 3, 120), {3, 7}},
               {curve_torus(2, 5, 150), {5, 31}},
               {curve_circle(60, 10.0), {1, 1}}};
  for (const Case &c : cases) {
    const int n = (int)c.pts.size();
    double **in = curve_table(c.pts), **out = d2t(n, 3);
    ASSERT_EQ(simp_adets(in, n), c.adets);
    for (int seed : {1, 2, 3}) {
      int newlen = 0;
      test_seed(seed);
      chain_remove_beads_w_shuffle_nostride(test_rng(), n, in, &newlen, out);
      EXPECT_EQ(simp_adets(out, newlen), c.adets) << "seed " << seed << ", " << newlen << " beads";
    }
    free_d2t(in);
    free_d2t(out);
  }
}

TEST(Rectify, KnotsKeepTheirAlexanderValues) {
  struct Case {
    Pts pts;
    std::array<int, 2> adets;
  } cases[] = {{curve_torus(2, 3, 120), {3, 7}}, {curve_torus(2, 5, 150), {5, 31}}};
  for (const Case &c : cases) {
    KNTarc *ring = simp_ring(c.pts);
    const int n = ring->len;
    for (int max_stride : {-1, 6}) {
      int seed = 31;
      test_seed(seed);
      KNTarc *whole = KNTLrectify_coord(test_rng(), ring, max_stride);
      KNTarc *window = KNTLrectify_coord_local(test_rng(), ring, 0, n - 1, -2, max_stride);
      EXPECT_LT(whole->len, n);
      EXPECT_LT(window->len, n);
      EXPECT_EQ(simp_adets(whole->coord, whole->len), c.adets) << max_stride;
      EXPECT_EQ(simp_adets(window->coord, window->len), c.adets) << max_stride;
      KNTfree_arc(whole);
      KNTfree_arc(window);
    }
    KNTfree_arc(ring);
  }
}

TEST(ShuffleNostride, TrefoilKeepsAKnottedShapeAndIsReproducible) {
  const Pts pts = curve_torus(2, 3, 120);
  double **in = curve_table(pts), **out1 = d2t(120, 3), **out2 = d2t(120, 3);
  for (int seed : {1, 2, 3, 12345}) {
    int n1 = 0, n2 = 0;
    test_seed(seed);
    chain_remove_beads_w_shuffle_nostride(test_rng(), 120, in, &n1, out1);
    test_seed(seed);
    chain_remove_beads_w_shuffle_nostride(test_rng(), 120, in, &n2, out2);
    // A trefoil needs at least six sticks; the unknot would shrink to four.
    EXPECT_GE(n1, 6) << seed;
    EXPECT_LT(n1, 30) << seed;
    ASSERT_EQ(n1, n2);
    for (int i = 0; i < n1; i++) EXPECT_TRUE(simp_same_point(out1[i], out2[i]));
    EXPECT_TRUE(simp_cyclic_order(simp_positions(pts, out1, n1))) << seed;
    // The input table is left alone.
    for (int i = 0; i < 120; i++) EXPECT_TRUE(simp_same_point(in[i], pts[i].data()));
  }
  free_d2t(in);
  free_d2t(out1);
  free_d2t(out2);
}

// The shuffled simplification written out on vectors of rows, tested through
// the row-table variant of the displacement test.
int simp_ref_shuffle(int oldlen, double **oldcoord, double **coord,
                     int (*viable)(double **, int, int, double *) = check_viable_displacement_prd) {
  std::vector<double *> rows(oldcoord, oldcoord + oldlen);
  std::vector<int> order(oldlen);
  for (int i = 0; i < oldlen; i++) order[i] = i;
  int len = oldlen;
  while (len > 4) {
    const int at_start = len;
    for (int j = len - 1; j >= 1; j--) std::swap(order[test_int(j + 1)], order[j]);
    for (int k = 0; len > 4 && k < len;) {
      const int i = order[k], p = (i - 1 + len) % len, q = (i + 1) % len;
      double mid[3];
      for (int d = 0; d < 3; d++) mid[d] = (rows[p][d] + rows[q][d]) / 2.0;
      if (!viable(rows.data(), len, i, mid)) {
        k++;
        continue;
      }
      for (int &o : order)
        if (o > i) o--;
      rows.erase(rows.begin() + i);
      order[k] = order[len - 1];
      order.pop_back();
      len--;
    }
    if (len == at_start) break;
  }
  for (int i = 0; i < len; i++) std::memcpy(coord[i], rows[i], 3 * sizeof(double));
  return len;
}

TEST(ShuffleNostride, MatchesTheStepByStepLoop) {
  // Random walks fold back on themselves: many refusals, deep pruning trees.
  // Flat ones (in a plane, or 1e-13 off it) and lattice chains are crossed
  // by bonds lying in the triangles' plane, also by the bond just before a
  // move's first triangle.
  auto squashed = [](Pts p, double f) {
    for (auto &x : p) x[2] *= f;
    return p;
  };
  const Pts shapes[] = {curve_torus(2, 3, 120),
                        curve_torus(2, 5, 90),
                        curve_circle(30, 10.0),
                        curve_rounded_lattice_trefoil(),
                        curve_lattice_trefoil(2),
                        curve_random_walk(301, 11),
                        curve_random_walk(150, 12),
                        squashed(curve_random_walk(150, 13), 0.0),
                        squashed(curve_random_walk(200, 14), 1e-13)};
  for (const Pts &pts : shapes) {
    const int n = (int)pts.size();
    double **in = curve_table(pts), **out = d2t(n, 3), **ref = d2t(n, 3);
    for (int seed : {1, 5, 4242}) {
      int s = seed, len = 0;
      test_seed(s);
      chain_remove_beads_w_shuffle_nostride(test_rng(), n, in, &len, out);
      const prng after = simp_state();
      s = seed;
      test_seed(s);
      ASSERT_EQ(simp_ref_shuffle(n, in, ref), len) << n << " beads, seed " << seed;
      EXPECT_TRUE(simp_same_state(after, simp_state())) << n << " beads, seed " << seed;
      for (int i = 0; i < len; i++) EXPECT_TRUE(simp_same_point(out[i], ref[i]));
    }
    free_d2t(in);
    free_d2t(out);
    free_d2t(ref);
  }
}

// On chains with straight stretches every displacement test, and so the
// whole shuffled simplification, gives plain LineFacet's answers.
TEST(ShuffleNostride, StraightStretchesGiveLineFacetsAnswers) {
  const Pts knot = curve_scaled(curve_torus(2, 3, 120), 10.0);
  const Pts shapes[] = {simp_straight_stretch(knot, 0, 12),
                        curve_rotated(simp_straight_stretch(knot, 0, 12), 3),
                        simp_straight_stretch(simp_straight_stretch(knot, 50, 62), 90, 100)};
  for (const Pts &pts : shapes) {
    const int n = (int)pts.size();
    double **in = curve_table(pts), **out = d2t(n, 3), **ref = d2t(n, 3);
    ASSERT_EQ(simp_adets(in, n), (std::array<int, 2>{3, 7}));
    for (int b = 0; b < n; b++) {
      double mid[3];
      for (int d = 0; d < 3; d++) mid[d] = (in[(b + n - 1) % n][d] + in[(b + 1) % n][d]) / 2.0;
      EXPECT_EQ(check_viable_displacement_prd(in, n, b, mid), simp_plain_viable(in, n, b, mid))
          << "bead " << b;
    }
    for (int seed : {1, 5, 4242}) {
      int s = seed, len = 0;
      test_seed(s);
      chain_remove_beads_w_shuffle_nostride(test_rng(), n, in, &len, out);
      s = seed;
      test_seed(s);
      ASSERT_EQ(simp_ref_shuffle(n, in, ref, simp_plain_viable), len) << "seed " << seed;
      for (int i = 0; i < len; i++) EXPECT_TRUE(simp_same_point(out[i], ref[i]));
      EXPECT_EQ(simp_adets(out, len), (std::array<int, 2>{3, 7})) << "seed " << seed;
    }
    free_d2t(in);
    free_d2t(out);
    free_d2t(ref);
  }
}

// A result of the simplification is a fixed point: one pass that removes
// nothing, len - 1 draws, and the same beads back.
TEST(ShuffleNostride, ResultIsAFixedPointOfOnePass) {
  const Pts pts = curve_torus(2, 3, 120);
  double **in = curve_table(pts), **once = d2t(120, 3), **twice = d2t(120, 3);
  int seed = 3, n1 = 0, n2 = 0;
  test_seed(seed);
  chain_remove_beads_w_shuffle_nostride(test_rng(), 120, in, &n1, once);
  ASSERT_GT(n1, 4);
  seed = 19;
  test_seed(seed);
  chain_remove_beads_w_shuffle_nostride(test_rng(), n1, once, &n2, twice);
  EXPECT_EQ(n2, n1);
  EXPECT_TRUE(simp_same_state(simp_state(), simp_state_after(19, n1 - 1)));
  for (int i = 0; i < n2; i++) EXPECT_TRUE(simp_same_point(once[i], twice[i]));
  free_d2t(in);
  free_d2t(once);
  free_d2t(twice);
}

// ---------------------------------------------------------------- rectification

TEST(Rectify, FourBeadsBecomeThreeAndStop) {
  const Pts pts = curve_circle(4, 10.0);
  double **in = curve_table(pts), **out = d2t(4, 3);
  int index[4] = {0, 1, 2, 3};
  int seed = 5, newlen = 0;
  test_seed(seed);
  chain_remove_beads_new(test_rng(), 4, in, &newlen, out, index, -1);
  EXPECT_EQ(newlen, 3);
  EXPECT_TRUE(simp_same_state(simp_state(), simp_state_after(5, 1))); // one attempt only
  const std::vector<int> pos = simp_positions(pts, out, 3);
  for (int i = 0; i < 3; i++) EXPECT_EQ(pos[i], index[i]);
  free_d2t(in);
  free_d2t(out);
}

TEST(Rectify, ZeroMaxStrideRunsOnePassAtStrideTwo) {
  const Pts pts = curve_circle(100, 10.0);
  double **in = curve_table(pts), **out = d2t(100, 3);
  std::vector<int> index(100);
  for (int i = 0; i < 100; i++) index[i] = i;
  int seed = 9, newlen = 0;
  test_seed(seed);
  chain_remove_beads_new(test_rng(), 100, in, &newlen, out, index.data(), 0);
  EXPECT_TRUE(simp_same_state(simp_state(), simp_state_after(9, 100)));
  EXPECT_LT(newlen, 100);
  // Stride 2: no two neighbours of the input are both gone.
  for (int i = 0; i < newlen; i++) {
    int gap = index[(i + 1) % newlen] - index[i];
    if (gap <= 0) gap += 100;
    EXPECT_LE(gap, 2);
  }
  free_d2t(in);
  free_d2t(out);
}

TEST(Rectify, PlanarRingKeepsOnlyStrideAndWindowEnds) {
  KNTarc *ring = simp_ring(curve_circle(100, 10.0));
  for (int max_stride : {3, 6, 17}) {
    int seed = 100 + max_stride;
    test_seed(seed);
    KNTarc *rect = KNTLrectify_coord_local(test_rng(), ring, 0, 99, -2, max_stride);
    const std::vector<int> map = simp_map(rect);
    ASSERT_GE(rect->len, 100 / max_stride);
    EXPECT_EQ(map.front(), 0);
    EXPECT_EQ(map.back(), 99);
    EXPECT_TRUE(simp_cyclic_order(map));
    for (int i = 0; i < rect->len; i++) {
      int gap = map[(i + 1) % rect->len] - map[i];
      if (gap <= 0) gap += 100;
      EXPECT_LE(gap, max_stride) << "stride " << max_stride << " at " << i;
      EXPECT_TRUE(simp_same_point(rect->coord[i], ring->coord[map[i]]));
    }
    // Planar: nothing is refused by the crossing test, so the ring shrinks a lot.
    EXPECT_LT(rect->len, 100 / max_stride * 3 + 3) << max_stride;
    KNTfree_arc(rect);
  }
  KNTfree_arc(ring);
}

TEST(Rectify, ZeroMaxStrideThroughLocalCopiesEverything) {
  KNTarc *ring = simp_ring(curve_torus(2, 3, 30));
  for (int i = 0; i < 30; i++) ring->index[i] = 2 * i + 1;
  int seed = 3;
  test_seed(seed);
  const prng before = simp_state();
  KNTarc *rect = KNTLrectify_coord_local(test_rng(), ring, 0, 29, -2, 0);
  EXPECT_TRUE(simp_same_state(before, simp_state()));
  ASSERT_EQ(rect->len, 30);
  for (int i = 0; i < 30; i++) {
    EXPECT_EQ(rect->index[i], ring->index[i]);
    EXPECT_TRUE(simp_same_point(rect->coord[i], ring->coord[i]));
  }
  EXPECT_STREQ(rect->simplification, "Rectification");
  EXPECT_STREQ(rect->closure, "Ring");
  EXPECT_EQ(rect->arc_type, 'R');
  EXPECT_EQ(rect->flag_arc_type, 1);
  EXPECT_EQ(rect->start, 0);
  EXPECT_EQ(rect->end, 30);
  EXPECT_EQ(rect->flag_start + rect->flag_end, 2);
  EXPECT_EQ(rect->is_alloc, 1);
  EXPECT_EQ(rect->kntmatrix, nullptr);
  KNTfree_arc(rect);
  KNTfree_arc(ring);
}

TEST(Rectify, WindowEndsSurviveAndOutsideIsUntouched) {
  struct Case {
    const char *shape;
    int st, end;
  } cases[] = {{"circle", 10, 60},  {"circle", 80, 20},   {"circle", 0, 99},  {"circle", 30, 30},
               {"trefoil", 5, 110}, {"trefoil", 100, 40}, {"trefoil", 0, 119}};
  for (const Case &c : cases) {
    const bool circle = std::strcmp(c.shape, "circle") == 0;
    const Pts pts = circle ? curve_circle(100, 10.0) : curve_torus(2, 3, 120);
    const int n = (int)pts.size();
    double **in = curve_table(pts), **out = d2t(n, 3);
    std::vector<int> index(n);
    for (int i = 0; i < n; i++) index[i] = i;
    int seed = c.st * 1000 + c.end, newlen = 0;
    test_seed(seed);
    const int seg = chain_remove_beads_local(test_rng(), n, in, c.st, c.end, &newlen, out,
                                             index.data(), -2, -1);
    index.resize(newlen);
    const std::vector<int> pos = simp_positions(pts, out, newlen);
    EXPECT_EQ(pos, index) << c.shape << " " << c.st << "-" << c.end;
    // Every bead outside the window, and both ends, are still there.
    int outside = 0;
    for (int k = c.end; k != c.st; k = (k + 1) % n) outside++;
    std::vector<bool> kept(n, false);
    for (int v : index) kept[v] = true;
    EXPECT_TRUE(kept[c.st]);
    EXPECT_TRUE(kept[c.end]);
    for (int k = c.end; k != c.st; k = (k + 1) % n) EXPECT_TRUE(kept[k]) << k;
    const int window_len = (c.end - c.st + n) % n;
    EXPECT_EQ(seg, newlen - (n - window_len)) << c.shape << " " << c.st << "-" << c.end;
    if (c.st == c.end) {
      EXPECT_EQ(newlen, n);
    }
    if (circle && window_len > 20) {
      EXPECT_LT(newlen, n - window_len / 2);
    }
    free_d2t(in);
    free_d2t(out);
  }
}

// Only bead 0 is a candidate in the window 99..1 of a 100-bead ring; its gap
// across the end of the numbering is 1 - 99 + 100 = 2.
TEST(Rectify, GapAcrossTheEndOfTheNumbering) {
  const Pts pts = curve_circle(100, 10.0);
  double **in = curve_table(pts), **out = d2t(100, 3);
  for (int min_stride : {1, 2}) {
    std::vector<int> index(100);
    for (int i = 0; i < 100; i++) index[i] = i;
    int seed = 4, newlen = 0;
    test_seed(seed);
    const int seg = chain_remove_beads_local(test_rng(), 100, in, 99, 1, &newlen, out, index.data(),
                                             min_stride, 2);
    if (min_stride == 2) {
      EXPECT_EQ(newlen, 99);
      EXPECT_EQ(index[0], 1);
      EXPECT_EQ(seg, 1);
    } else {
      EXPECT_EQ(newlen, 100);
      EXPECT_EQ(seg, 2);
    }
  }
  free_d2t(in);
  free_d2t(out);
}

TEST(Rectify, IndexMapFollowsTheInputRecord) {
  KNTarc *ring = simp_ring(curve_torus(2, 3, 120));
  for (int i = 0; i < 120; i++) ring->index[i] = 1000 + 3 * i; // derived from a longer chain
  int seed = 21;
  test_seed(seed);
  KNTarc *rect = KNTLrectify_coord(test_rng(), ring, -1);
  ASSERT_LT(rect->len, 120);
  ASSERT_GE(rect->len, 6);
  for (int i = 0; i < rect->len; i++) {
    const int k = (rect->index[i] - 1000) / 3;
    ASSERT_EQ(rect->index[i], 1000 + 3 * k);
    EXPECT_TRUE(simp_same_point(rect->coord[i], ring->coord[k]));
    if (i > 0) {
      EXPECT_GT(rect->index[i], rect->index[i - 1]);
    }
  }
  EXPECT_EQ(rect->end, rect->len);
  KNTfree_arc(rect);
  KNTfree_arc(ring);
}

TEST(Rectify, SameGeneratorStateSameResult) {
  KNTarc *ring = simp_ring(curve_torus(2, 3, 120));
  for (int variant = 0; variant < 2; variant++) {
    KNTarc *r[2];
    prng after[2];
    for (int run = 0; run < 2; run++) {
      int seed = 77;
      test_seed(seed);
      r[run] = variant ? KNTLrectify_coord_local(test_rng(), ring, 0, 119, -2, 6)
                       : KNTLrectify_coord(test_rng(), ring, 6);
      after[run] = simp_state();
    }
    ASSERT_EQ(r[0]->len, r[1]->len);
    EXPECT_EQ(simp_map(r[0]), simp_map(r[1]));
    EXPECT_TRUE(simp_same_state(after[0], after[1]));
    KNTfree_arc(r[0]);
    KNTfree_arc(r[1]);
  }
  KNTfree_arc(ring);
}

TEST(Rectify, MissingIndexMapActsAsIdentity) {
  const Pts pts = curve_torus(2, 3, 120);
  double **in = curve_table(pts), **a = d2t(120, 3), **b = d2t(120, 3);
  std::vector<int> index(120);
  for (int i = 0; i < 120; i++) index[i] = i;
  for (int local = 0; local < 2; local++) {
    int seed = 8, na = 0, nb = 0;
    test_seed(seed);
    if (local)
      chain_remove_beads_local(test_rng(), 120, in, 0, 119, &na, a, nullptr, -2, 6);
    else
      chain_remove_beads_new(test_rng(), 120, in, &na, a, nullptr, 6);
    test_seed(seed);
    if (local)
      chain_remove_beads_local(test_rng(), 120, in, 0, 119, &nb, b, index.data(), -2, 6);
    else
      chain_remove_beads_new(test_rng(), 120, in, &nb, b, index.data(), 6);
    ASSERT_EQ(na, nb);
    for (int i = 0; i < na; i++) EXPECT_TRUE(simp_same_point(a[i], b[i]));
    EXPECT_EQ(simp_positions(pts, a, na), std::vector<int>(index.begin(), index.begin() + na));
    for (int i = 0; i < 120; i++) index[i] = i;
  }
  free_d2t(in);
  free_d2t(a);
  free_d2t(b);
}

TEST(Rectify, ChainsOfThreeOrFewerAreKept) {
  const Pts pts = curve_circle(3, 10.0);
  double **in = curve_table(pts), **out = d2t(3, 3);
  int index[3] = {0, 1, 2};
  int seed = 1, newlen = 0;
  test_seed(seed);
  const prng before = simp_state();
  chain_remove_beads_new(test_rng(), 3, in, &newlen, out, index, -1);
  EXPECT_EQ(newlen, 3);
  EXPECT_EQ(chain_remove_beads_local(test_rng(), 3, in, 0, 2, &newlen, out, nullptr, -2, -1), 2);
  EXPECT_EQ(newlen, 3);
  EXPECT_TRUE(simp_same_state(before, simp_state()));
  free_d2t(in);
  free_d2t(out);
}

// The rectification loop written out step by step on plain vectors: rows and
// map entries are deleted in place and the test reads rows directly. The
// module must match it bit for bit, generator state included.
int simp_ref_rectify(int oldlen, double **oldcoord, bool local, int start, int end, int *newlen,
                     double **coord, int *index, int min_stride, int max_stride) {
  std::vector<double *> rows(oldcoord, oldcoord + oldlen);
  std::vector<int> map(oldlen);
  for (int i = 0; i < oldlen; i++) map[i] = index ? index[i] : i;
  int seg_len = end - start;
  if (end < start) seg_len += oldlen;
  const int L = local ? seg_len : oldlen;
  const long long S = (max_stride < 0 || max_stride > L) ? 4LL * L : max_stride;
  long long stride = 2;
  if (index) {
    stride = oldlen;
    for (int i = 0; i + 1 < oldlen; i++) {
      const long long d = std::llabs((long long)index[i + 1] - index[i]);
      if (d < stride) stride = 2 * d;
    }
    if (stride < 2) stride = 2;
  }
  if (local && min_stride != -2) stride = min_stride;
  int len = oldlen;
  for (bool stop = false; !stop;) {
    const int at_start = len;
    for (int a = 0; a < at_start && !stop; a++) {
      const int b = local ? (start + test_int(seg_len)) % len : test_int(len);
      const int p = (b - 1 + len) % len, q = (b + 1) % len;
      if (local && (b == start || map[b] == end)) continue;
      long long gap = (long long)map[q] - map[p];
      if (gap <= 0) gap += oldlen;
      if (std::llabs(gap) > stride) continue;
      double mid[3];
      for (int d = 0; d < 3; d++) mid[d] = (rows[p][d] + rows[q][d]) / 2.0;
      if (!check_viable_displacement_prd(rows.data(), len, b, mid)) continue;
      rows.erase(rows.begin() + b);
      map.erase(map.begin() + b);
      len--;
      if (local && b < start) start--;
      if (local) seg_len--;
      stop = len <= 3;
    }
    if (stop) break;
    stride = stride < S ? std::min(2 * stride, S) : 2 * stride;
    stop = stride > S || len == at_start;
  }
  for (int i = 0; i < len; i++) std::memcpy(coord[i], rows[i], 3 * sizeof(double));
  if (index) std::copy(map.begin(), map.end(), index);
  *newlen = len;
  return seg_len;
}

TEST(Rectify, MatchesTheStepByStepLoop) {
  enum Map { kNone, kIdentity, kSpread, kUneven };
  struct Case {
    bool trefoil, local;
    Map map;
    int st, end, min_stride, max_stride;
  } cases[] = {
      {true, false, kNone, 0, 0, -2, -1},
      {true, false, kIdentity, 0, 0, -2, 6},
      {true, false, kSpread, 0, 0, -2, -1},
      {true, false, kUneven, 0, 0, -2, 9},
      {false, false, kIdentity, 0, 0, -2, 0},
      {false, false, kUneven, 0, 0, -2, 500},
      {true, true, kIdentity, 0, 119, -2, -1},
      {true, true, kNone, 100, 40, -2, 6},
      {true, true, kSpread, 10, 90, -2, -1},
      {true, true, kSpread, 30, 31, 3, -1},
      {true, true, kUneven, 90, 20, 1, 5},
      {false, true, kIdentity, 30, 30, -2, -1},
      {false, true, kUneven, 70, 10, 4, 0},
      {false, true, kSpread, 5, 95, -2, 40},
      // map value 90 sits at position 45, inside the window: that bead stays too
      {true, true, kUneven, 10, 90, -2, -1},
      {false, true, kUneven, 2, 90, 3, -1},
  };
  for (const Case &c : cases) {
    const Pts pts = c.trefoil ? curve_torus(2, 3, 120) : curve_circle(100, 10.0);
    const int n = (int)pts.size();
    double **in = curve_table(pts), **out = d2t(n, 3), **ref = d2t(n, 3);
    std::vector<int> map(n);
    for (int i = 0; i < n; i++)
      map[i] = c.map == kSpread ? 1000 + 3 * i : c.map == kUneven ? 2 * i + i % 3 : i;
    std::vector<int> ref_map = map;
    int *m = c.map == kNone ? nullptr : map.data();
    int *rm = c.map == kNone ? nullptr : ref_map.data();
    const int seed = 17 + c.st;
    int s = seed, len = 0, ref_len = 0, seg = 0, ref_seg = 0;
    test_seed(s);
    if (c.local)
      seg = chain_remove_beads_local(test_rng(), n, in, c.st, c.end, &len, out, m, c.min_stride,
                                     c.max_stride);
    else
      chain_remove_beads_new(test_rng(), n, in, &len, out, m, c.max_stride);
    const prng after = simp_state();
    s = seed;
    test_seed(s);
    ref_seg = simp_ref_rectify(n, in, c.local, c.st, c.end, &ref_len, ref, rm, c.min_stride,
                               c.max_stride);
    const std::string what = std::string(c.trefoil ? "trefoil" : "circle") +
                             (c.local ? " local " : " ") + std::to_string(c.st) + "-" +
                             std::to_string(c.end) + " map " + std::to_string(c.map) + " strides " +
                             std::to_string(c.min_stride) + "/" + std::to_string(c.max_stride);
    EXPECT_TRUE(simp_same_state(after, simp_state())) << what;
    ASSERT_EQ(len, ref_len) << what;
    if (c.local) {
      EXPECT_EQ(seg, ref_seg) << what;
    }
    for (int i = 0; i < len; i++)
      EXPECT_TRUE(simp_same_point(out[i], ref[i])) << what << " row " << i;
    map.resize(len); // only the first len entries are the result's map
    ref_map.resize(len);
    EXPECT_EQ(map, ref_map) << what;
    free_d2t(in);
    free_d2t(out);
    free_d2t(ref);
  }
}

TEST(RectifyDeath, WindowOutsideTheChain) {
  KNTarc *ring = simp_ring(curve_circle(10, 10.0));
  EXPECT_DEATH(
      torvex_test::as_program([&] { KNTLrectify_coord_local(test_rng(), ring, 0, 10, -2, -1); }),
      "outside a chain of 10 beads");
  EXPECT_DEATH(
      torvex_test::as_program([&] { KNTLrectify_coord_local(test_rng(), ring, -2, 5, -2, -1); }),
      "outside a chain of 10 beads");
  KNTfree_arc(ring);
}

// ---------------------------------------------------------------- lattice chains

struct LatticeCase {
  double scale;
  bool rotated;
};

void PrintTo(const LatticeCase &c, std::ostream *os) {
  *os << "scale " << c.scale << (c.rotated ? ", rotated" : "");
}

class LatticeTrefoil : public ::testing::TestWithParam<LatticeCase> {};

TEST_P(LatticeTrefoil, KeepsItsAlexanderValues) {
  const Pts lattice = curve_scaled(curve_rounded_lattice_trefoil(), GetParam().scale);
  const Pts pts = GetParam().rotated ? simp_rotated(lattice) : lattice;
  const int n = (int)pts.size();
  const std::array<int, 2> trefoil = {3, 7};
  double **in = curve_table(pts), **out = d2t(n, 3);
  ASSERT_EQ(simp_adets(in, n), trefoil);
  KNTarc *ring = simp_ring(pts);
  for (int seed = 1; seed <= 30; seed++) {
    int s = seed, newlen = 0;
    test_seed(s);
    chain_remove_beads_w_shuffle_nostride(test_rng(), n, in, &newlen, out);
    EXPECT_EQ(simp_adets(out, newlen), trefoil)
        << "shuffled, seed " << seed << ", " << newlen << " beads";
    KNTarc *rect = KNTLrectify_coord_local(test_rng(), ring, 0, n - 1, -2, -1);
    EXPECT_LT(rect->len, n);
    EXPECT_EQ(simp_adets(rect->coord, rect->len), trefoil)
        << "rectified, seed " << seed << ", " << rect->len << " beads";
    KNTfree_arc(rect);
  }
  KNTfree_arc(ring);
  free_d2t(in);
  free_d2t(out);
}

INSTANTIATE_TEST_SUITE_P(Scales, LatticeTrefoil,
                         ::testing::Values(LatticeCase{1.0, false}, LatticeCase{1.0, true},
                                           LatticeCase{1e-4, false}, LatticeCase{1e-4, true},
                                           LatticeCase{1e-7, false}, LatticeCase{30.0, true}));

} // namespace

namespace {

// ---------------------------------------------------------------- tiny chains

// A chain below 2^-200 is tested on a copy scaled by a power of two to order
// 1: the same removals and draws as that copy, its own coordinates kept.
TEST(TinyChains, SimplifyAsTheirScaledCopyDoes) {
  const Pts knot = curve_scaled(curve_torus(2, 3, 120), 0.5); // |coordinates| < 2, max >= 1
  const int n = (int)knot.size();
  for (double f : {0x1p-300, 0x1p-700, 0x1p-1000}) {
    const Pts tiny = curve_scaled(knot, f);
    double **in = curve_table(knot), **tin = curve_table(tiny);
    double **out = d2t(n, 3), **tout = d2t(n, 3);
    for (int seed : {3, 11}) {
      int s = seed, len = 0, tlen = 0;
      test_seed(s);
      chain_remove_beads_w_shuffle_nostride(test_rng(), n, in, &len, out);
      const prng after = simp_state();
      s = seed;
      test_seed(s);
      chain_remove_beads_w_shuffle_nostride(test_rng(), n, tin, &tlen, tout);
      EXPECT_TRUE(simp_same_state(after, simp_state())) << f;
      ASSERT_EQ(tlen, len) << f;
      for (int i = 0; i < len; i++)
        for (int d = 0; d < 3; d++) EXPECT_EQ(tout[i][d], out[i][d] * f) << f;
      EXPECT_EQ(simp_adets(out, len), (std::array<int, 2>{3, 7}));

      std::vector<int> map(n), tmap(n);
      for (int i = 0; i < n; i++) map[i] = tmap[i] = i;
      s = seed;
      test_seed(s);
      chain_remove_beads_new(test_rng(), n, in, &len, out, map.data(), -1);
      s = seed;
      test_seed(s);
      chain_remove_beads_new(test_rng(), n, tin, &tlen, tout, tmap.data(), -1);
      ASSERT_EQ(tlen, len) << f;
      EXPECT_EQ(tmap, map) << f;
    }
    for (int b = 0; b < n; b += 7) {
      double mid[3], tmid[3];
      for (int d = 0; d < 3; d++) {
        mid[d] = (in[(b + n - 1) % n][d] + in[(b + 1) % n][d]) / 2.0;
        tmid[d] = mid[d] * f;
      }
      EXPECT_EQ(check_viable_displacement_prd(tin, n, b, tmid),
                check_viable_displacement_prd(in, n, b, mid))
          << "bead " << b;
    }
    free_d2t(in);
    free_d2t(tin);
    free_d2t(out);
    free_d2t(tout);
  }
}

} // namespace
