// Tests of exact_geom: signs and segment-triangle meeting decided exactly,
// where rounded arithmetic cannot tell.
#include <gtest/gtest.h>

#include <cmath>

#include "exact_geom.h"

namespace {

// Checks the signs of exact_orient3d and exact_orient2d and the yes-or-no answer of
// exact_segment_meets_triangle on inputs whose answer is known by construction. Many lie exactly
// on a boundary or a tiny step off it, so a tolerance or a rounded determinant would give a wrong
// answer. P3 wraps an array so that points can be copied into the case table; its member x is what
// the calls receive.
struct P3 {
  double x[3];
};

TEST(ExactGeom, OrientationsFinerThanRounding) {
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0};
  const double above[3] = {0.25, 0.25, 1}, on[3] = {7, -3, 0};
  // Seen from the fourth point, a, b, c run counter-clockwise, which gives -1. Exchanging two
  // corners flips the sign.
  EXPECT_EQ(exact_orient3d(a, b, c, above), -1);
  EXPECT_EQ(exact_orient3d(b, a, c, above), 1);
  // Zero means in the plane, however far outside the triangle: (7, -3, 0) counts as well.
  EXPECT_EQ(exact_orient3d(a, b, c, on), 0);
  // Far from the origin and one ulp off the plane: the rounded determinant is 0.
  const double big = 1e15, lift = std::nextafter(3.0, 4.0) - 3.0;
  // Near 1e15 doubles are 0.125 apart, so big + 0.5 and big + 1 are exact and the height alone
  // decides. lift is 2^-51, the spacing of doubles just above 3.
  const double A[3] = {big, big, 3}, B[3] = {big + 1, big, 3}, C[3] = {big, big + 1, 3};
  const double up[3] = {big + 0.5, big + 0.5, 3 + lift}, level[3] = {big + 2, big + 5, 3};
  EXPECT_EQ(exact_orient3d(A, B, C, up), -1);
  EXPECT_EQ(exact_orient3d(A, B, C, level), 0);
  // Coordinates that are not multiples of a power of two: 0.1 + 0.2 != 0.3.
  const double p[3] = {0.1, 0.2, 0.3}, q[3] = {0.2, 0.4, 0.6}, r[3] = {0.7, 0.2, 5};
  const double s[3] = {-4, 0.2, 1}, t[3] = {0.3, 0.2, -2}, u[3] = {0.3, 0.6, 0.9};
  EXPECT_EQ(exact_orient3d(p, r, s, t), 0); // all in the plane y = 0.2
  EXPECT_EQ(exact_orient3d(a, p, q, b), 0); // q = 2 p exactly: a, p, q collinear
  EXPECT_NE(exact_orient3d(a, p, u, b), 0); // 3 * 0.1 rounds away from 0.3
  const double on_ab[3] = {5, 0, 9};
  // The last two arguments choose the coordinates used, here x and y, so the 9 in on_ab plays no
  // part. Counter-clockwise gives +1 here, whereas the 3D sign above is -1 for a point that sees
  // the corners counter-clockwise.
  EXPECT_EQ(exact_orient2d(a, b, c, 0, 1), 1);
  EXPECT_EQ(exact_orient2d(a, c, b, 0, 1), -1);
  EXPECT_EQ(exact_orient2d(a, b, on_ab, 0, 1), 0);
}

TEST(ExactGeom, SegmentMeetsTriangle) {
  const P3 a{{0, 0, 0}}, b{{1, 0, 0}}, c{{0, 1, 0}};
  const double lift = std::ldexp(1.0, -60);
  // expect is 1 for a meeting and 0 for none. Touching counts: an end on the plane, a vertex or an
  // edge all give 1. A triangle without area gives 0 even where the segment crosses the line it
  // has shrunk to. In the 1e-60 case an absolute tolerance would take all five points for one.
  const struct Case {
    const char *what;
    P3 p1, p2, ta, tb, tc;
    int expect;
  } cases[] = {
      {"through the interior", {{0.2, 0.2, -1}}, {{0.2, 0.2, 1}}, a, b, c, 1},
      {"beside it", {{0.8, 0.8, -1}}, {{0.8, 0.8, 1}}, a, b, c, 0},
      {"stops short of the plane", {{0.2, 0.2, lift}}, {{0.2, 0.2, 1}}, a, b, c, 0},
      {"ends on the plane inside", {{0.2, 0.2, 0}}, {{0.2, 0.2, 1}}, a, b, c, 1},
      {"through a vertex", {{0, 0, -1}}, {{0, 0, 1}}, a, b, c, 1},
      {"through an edge", {{0.5, 0.5, -1}}, {{0.5, 0.5, 1}}, a, b, c, 1},
      {"in the plane, across", {{-1, 0.3, 0}}, {{2, 0.3, 0}}, a, b, c, 1},
      {"in the plane, outside", {{-1, 2, 0}}, {{2, 2, 0}}, a, b, c, 0},
      {"in the plane, along an edge's line beyond it", {{1.5, 0, 0}}, {{3, 0, 0}}, a, b, c, 0},
      {"in the plane, touching a vertex", {{1, 0, 0}}, {{3, 0, 0}}, a, b, c, 1},
      {"in the plane, inside", {{0.1, 0.1, 0}}, {{0.2, 0.1, 0}}, a, b, c, 1},
      {"parallel, lifted by 2^-60", {{-1, 0.3, lift}}, {{2, 0.3, lift}}, a, b, c, 0},
      {"a point inside", {{0.1, 0.1, 0}}, {{0.1, 0.1, 0}}, a, b, c, 1},
      {"triangle of zero area", {{0.5, -1, 0}}, {{0.5, 1, 0}}, a, b, {{2, 0, 0}}, 0},
      {"two corners at one point", {{0.5, -1, 0}}, {{0.5, 1, 0}}, a, b, b, 0},
      {"through at 1e-60",
       {{2e-61, 2e-61, -1e-60}},
       {{2e-61, 2e-61, 1e-60}},
       {{0, 0, 0}},
       {{1e-60, 0, 0}},
       {{0, 1e-60, 0}},
       1},
  };
  for (const Case &k : cases) {
    // k.what is printed on failure, since the line number is the same for every case.
    EXPECT_EQ(exact_segment_meets_triangle(k.p1.x, k.p2.x, k.ta.x, k.tb.x, k.tc.x), k.expect)
        << k.what;
    // Neither the segment's direction nor the triangle's order matters.
    EXPECT_EQ(exact_segment_meets_triangle(k.p2.x, k.p1.x, k.tc.x, k.ta.x, k.tb.x), k.expect)
        << k.what << ", reordered";
  }
}

} // namespace
