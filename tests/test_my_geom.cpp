/* my_geom: products, distances, segment-triangle piercing, barycentric, eigenvector. */
#include <gtest/gtest.h>

#include <cmath>

#include "my_geom.h"
#include "my_memory.h"

// Compares each geometry routine with values worked out by hand, using exact equality where the
// arithmetic is exact and a tolerance elsewhere. Output arrays are often preset to 9, so a check
// can tell whether a routine wrote to them before it returned. The LineFacet tests share one
// triangle and the helper pierce, which sends a vertical segment through a chosen point of its
// plane.
TEST(MyGeom, Products) {
  const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, two_x[3] = {2, 0, 0};
  double c[3];
  vecprod_d(x, y, c);
  EXPECT_EQ(c[0], 0.0);
  EXPECT_EQ(c[1], 0.0);
  EXPECT_EQ(c[2], 1.0);
  // Parallel vectors have a zero product, here without any rounding.
  vecprod_d(x, two_x, c);
  EXPECT_EQ(norm_d(c, 3), 0.0);
  const double a[3] = {1, 2, 3}, b[3] = {4, -5, 6};
  // 4 - 10 + 18 = 12. With length 0, below, the sum is empty and gives 0.
  EXPECT_EQ(scal_d(a, b, 3), 12.0);
  EXPECT_EQ(scal_d(a, b, 0), 0.0);
  EXPECT_EQ(norm_d(a, 0), 0.0);
  EXPECT_DOUBLE_EQ(norm_d(a, 3), std::sqrt(14.0));
}

TEST(MyGeom, Normalize) {
  double v[3] = {3, 0, 4};
  // The length is 5, so the components become 3/5 and 4/5.
  normalize_d(v, 3);
  EXPECT_DOUBLE_EQ(v[0], 0.6);
  EXPECT_DOUBLE_EQ(v[2], 0.8);
  double w[3] = {3, 0, 4};
  // Length 0 means no components, and the array stays as it was.
  normalize_d(w, 0);
  EXPECT_EQ(w[0], 3.0);
  double z[3] = {0, 0, 0};
  normalize_d(z, 3); /* zero vector: left as it is, no NaN */
  EXPECT_EQ(z[0], 0.0);
  EXPECT_EQ(z[2], 0.0);
}

TEST(MyGeom, Distances) {
  const double o[3] = {0, 0, 0}, e3[3] = {0, 0, 1};
  // dist_d counts the z coordinate although 2 is passed; dist_dGEN looks at just as many
  // coordinates as it is told.
  EXPECT_EQ(dist_d(o, e3, 2), 1.0);
  EXPECT_EQ(dist_dGEN(o, e3, 2), 0.0);
  EXPECT_EQ(dist_dGEN(o, e3, 3), 1.0);
  EXPECT_EQ(dist_dGEN(o, e3, 0), 0.0);
}

// p[0] and p[1] are the ends of the first segment, p[2] and p[3] those of the second.
struct SegCase {
  double p[4][3];
  double expected;
};

TEST(MyGeom, DistSegments) {
  // In the second case the full lines cross at (2.5, 0, 0), so mua is 2.5 and is cut to 1 while
  // mub stays 0.5: the result is the distance from (1, 0, 0) to (2.5, 0, 0), 1.5. Parallel
  // segments and those shrunk to a point would divide by zero in the general formula, hence the
  // last four cases.
  const SegCase cases[] = {
      {{{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}}, 0.0},    /* crossing interiors */
      {{{0, 0, 0}, {1, 0, 0}, {2, -1, 0}, {3, 1, 0}}, 1.5},     /* mua 2.5 -> 1, mub 0.5 */
      {{{0, 0, 0}, {1, 0, 0}, {0.5, -1, 2}, {0.5, 1, 2}}, 2.0}, /* skew, no clamp needed */
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, 1.0},      /* parallel: mua = 0 */
      {{{0, 0, 0}, {0, 0, 0}, {-1, 2, 0}, {1, 2, 0}}, 2.0},     /* first is a point */
      {{{0, 0, 0}, {4, 0, 0}, {1, 3, 0}, {1, 3, 0}}, 3.0},      /* second is a point */
      {{{1, 1, 1}, {1, 1, 1}, {1, 1, 4}, {1, 1, 4}}, 3.0},      /* two points */
  };
  for (const SegCase &c : cases) {
    double d = dist_segments(c.p[0], c.p[1], c.p[2], c.p[3]);
    EXPECT_NEAR(d, c.expected, 1e-12);
  }
}

namespace {
// A right triangle in the plane z = 0. A point (x, y) of that plane has the weights x for kB, y
// for kC and 1 - x - y for kA, so the cases can be read off directly.
const double kA[3] = {0, 0, 0}, kB[3] = {1, 0, 0}, kC[3] = {0, 1, 0};

// The segment is vertical, so it crosses the plane at (x, y, 0) whatever z1 and z2 are, provided
// they differ.
int pierce(double x, double y, double z1, double z2, double *p) {
  const double p1[3] = {x, y, z1}, p2[3] = {x, y, z2};
  return LineFacet(p1, p2, kA, kB, kC, p);
}
} // namespace

TEST(MyGeom, LineFacetInsideAndTolerance) {
  double p[3] = {9, 9, 9};
  EXPECT_EQ(pierce(0.25, 0.25, -1, 1, p), 1);
  EXPECT_DOUBLE_EQ(p[0], 0.25);
  EXPECT_DOUBLE_EQ(p[1], 0.25);
  EXPECT_DOUBLE_EQ(p[2], 0.0);
  // The weight of kA is 1 - 1.00004 = -0.00004, still accepted; at (0.6, 0.6) it is -0.2 and
  // refused. Further down, -0.00005 passes and -0.001 does not.
  EXPECT_EQ(pierce(0.50002, 0.50002, -1, 1, p), 1);
  EXPECT_EQ(pierce(0.6, 0.6, -1, 1, p), 0);
  EXPECT_DOUBLE_EQ(p[0], 0.6); /* crossing written before the barycentric test */
  EXPECT_DOUBLE_EQ(p[2], 0.0);
  EXPECT_EQ(pierce(-0.00005, 0.3, -1, 1, p), 1);
  EXPECT_EQ(pierce(-0.001, 0.3, -1, 1, p), 0);
}

TEST(MyGeom, LineFacetEndsAndDegenerates) {
  double p[3] = {9, 9, 9};
  EXPECT_EQ(pierce(0.25, 0.25, 0.00001, 1, p), 0); /* both ends above */
  // Ends on the same side are refused before the crossing is written, so p keeps its preset value.
  EXPECT_EQ(p[0], 9.0);
  EXPECT_EQ(pierce(0.25, 0.25, 0.0, 1, p), 1); /* one end in the plane */
  const double q1[3] = {0.1, 0.1, 0}, q2[3] = {0.3, 0.2, 0};
  EXPECT_EQ(LineFacet(q1, q2, kA, kB, kC, p), 0); /* lying in the plane */
  const double s1[3] = {0.2, 0.2, -1}, s2[3] = {0.2, 0.2, 1};
  EXPECT_EQ(LineFacet(s1, s2, kA, kA, kC, p), 0); /* two equal corners */
}

TEST(MyGeom, LineFacetOLDHasNoSameSideTest) {
  double p[3];
  /* Both ends above the plane but within 1e-4 of the segment's reach. */
  const double p1[3] = {0.25, 0.25, 0.00001}, p2[3] = {0.25, 0.25, 1.0};
  EXPECT_EQ(LineFacet(p1, p2, kA, kB, kC, p), 0);
  // The crossing lies about 0.00001 of the segment's length before p1, inside the allowance, so
  // the two routines disagree on the same input.
  EXPECT_EQ(LineFacetOLD(p1, p2, kA, kB, kC, p), 1);
  const double s1[3] = {0.25, 0.25, -1}, s2[3] = {0.25, 0.25, 1};
  EXPECT_EQ(LineFacetOLD(s1, s2, kA, kB, kC, p), 1);
  EXPECT_DOUBLE_EQ(p[2], 0.0);
  double q[3] = {9, 9, 9};
  EXPECT_EQ(LineFacetOLD(s1, s2, kA, kA, kC, q), 0); /* zero area */
  EXPECT_EQ(q[0], 9.0);
  const double f1[3] = {0.25, 0.25, 2}, f2[3] = {0.25, 0.25, 3};
  // The plane is crossed two segment lengths before f1, far beyond the allowance.
  EXPECT_EQ(LineFacetOLD(f1, f2, kA, kB, kC, q), 0); /* crossing beyond the segment */
}

TEST(MyGeom, CentreAndRadius) {
  double **c = d2t(3, 3);
  // d2t returns zeroed rows, so setting the diagonal gives the points (3,0,0), (0,3,0) and
  // (0,0,3). Their mean is (1,1,1), and each lies 3 from the origin.
  c[0][0] = 3;
  c[1][1] = 3;
  c[2][2] = 3;
  double cm[3];
  center_of_mass(3, c, cm);
  EXPECT_DOUBLE_EQ(cm[0], 1.0);
  EXPECT_DOUBLE_EQ(cm[1], 1.0);
  EXPECT_DOUBLE_EQ(cm[2], 1.0);
  const double o[3] = {0, 0, 0};
  EXPECT_DOUBLE_EQ(find_radius(3, c, o), 3.0);
  EXPECT_EQ(find_radius(0, c, o), 0.0);
  // No points gives a zero centre, not the NaN of 0/0.
  center_of_mass(0, c, cm);
  EXPECT_EQ(cm[0], 0.0);
  free_d2t(c);
}

TEST(MyGeom, BarycentricFromTheMiddleCorner) {
  /* (bx, by) run from pb along pa - pb and pc - pb, also off the plane. */
  const double pa[3] = {2, 0, 1}, pb[3] = {0, 0, 1}, pc[3] = {0, 4, 1};
  // The point (1, 2, 7) gives the same pair as its foot (1, 2, 1) in the plane: 1/2 along pa - pb
  // and 2/4 along pc - pb. Negative values are returned as they are, not cut to 0.
  const struct {
    double x[3], bx, by;
  } cases[] = {{{2, 0, 1}, 1, 0},         {{0, 0, 1}, 0, 0},     {{0, 4, 1}, 0, 1},
               {{0.5, 1, 1}, 0.25, 0.25}, {{1, 2, 7}, 0.5, 0.5}, {{-2, -4, 1}, -1, -1}};
  for (const auto &c : cases) {
    double bx, by;
    barycentric_d(c.x, pa, pb, pc, &bx, &by);
    EXPECT_DOUBLE_EQ(bx, c.bx);
    EXPECT_DOUBLE_EQ(by, c.by);
  }
}

TEST(MyGeom, SmallestEigenvectorOfSymmetricMatrix) {
  /* R diag(3, 1, 2) R^T with R a rotation about (1, 1, 1): the answer is R e_y. */
  const double c = std::cos(0.7), s = std::sin(0.7), t = 1 - c, u = 1 / std::sqrt(3.0);
  const double R[3][3] = {{c + u * u * t, u * u * t - u * s, u * u * t + u * s},
                          {u * u * t + u * s, c + u * u * t, u * u * t - u * s},
                          {u * u * t - u * s, u * u * t + u * s, c + u * u * t}};
  // The smallest value stands at index 1, so column 1 of R is the expected eigenvector.
  const double lambda[3] = {3, 1, 2};
  double a[3][3];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      a[i][j] = 0;
      for (int k = 0; k < 3; k++) a[i][j] += R[i][k] * lambda[k] * R[j][k];
    }
  double v[3];
  sym3_smallest_eigenvector(a, v);
  // Both vectors have length 1, so their product is 1 or -1 when they are parallel. An
  // eigenvector's sign is free, hence the fabs below.
  const double along = v[0] * R[0][1] + v[1] * R[1][1] + v[2] * R[2][1];
  EXPECT_NEAR(std::fabs(along), 1.0, 1e-12);
  EXPECT_NEAR(norm_d(v, 3), 1.0, 1e-12);

  // 4 is the smallest entry, at index 1, so the result is exactly the y axis.
  double diag[3][3] = {{5, 0, 0}, {0, 4, 0}, {0, 0, 9}}; /* already diagonal */
  sym3_smallest_eigenvector(diag, v);
  EXPECT_EQ(v[0], 0.0);
  EXPECT_EQ(v[1], 1.0);
  EXPECT_EQ(v[2], 0.0);
}
