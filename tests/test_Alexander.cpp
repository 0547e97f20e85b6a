// Tests of Alexander: determinants of torus and figure-eight curves under
// random rotations, trivial polygons, the LU determinant, workspace growth
// and the exact minor determinant on knots with a large odd part at t = -2.
#include <gtest/gtest.h>

#include "as_program.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <sys/resource.h>
#include <cmath>
#include <random>
#include <vector>
#include <string>

#include "Alexander.h"
#include "curves.h"
#include "run.h"
#include "my_memory.h"

namespace {

const int kT[2] = {-1, -2};

struct Vals {
  int a, b;
};

// Adets of the polygon with a workspace of the given size argument.
Vals alex_vals(const curve_pts &pts, int size = 200) {
  ALX_wspace *ws = ALX_wspace_alloc(size);
  curve_owned_table tab(pts);
  int ad[2] = {-7, -7};
  ALX_alex_generict(tab.n, tab.c, 2, kT, ad, ws);
  ALX_free_wspace(ws);
  return {ad[0], ad[1]};
}

int alex_crossings(const ALX_wspace *ws, int N) {
  int s = 0;
  for (int i = 0; i < N; i++) s += ws->intersec[i];
  return s / 2;
}

// The leading rows x cols block of the workspace's last matrix, dense
// (free_d2t).
double **alex_block(const ALX_wspace *ws, int rows, int cols) {
  double **a = d2t(rows, cols);
  ALX_matrix_block(ws, rows, cols, a);
  return a;
}

curve_pts mirrored(curve_pts p) {
  for (auto &x : p) x[2] = -x[2];
  return p;
}

struct Curve {
  const char *name;
  curve_pts pts;
  Vals want;
};

class AlexKnots : public ::testing::TestWithParam<int> {};

const Curve &curve(int i) {
  static const Curve c[] = {
      {"T(2,3)", curve_torus(2, 3, 120), {3, 7}},   {"T(2,5)", curve_torus(2, 5, 120), {5, 31}},
      {"T(2,7)", curve_torus(2, 7, 120), {7, 127}}, {"T(3,4)", curve_torus(3, 4, 120), {3, 91}},
      {"T(3,5)", curve_torus(3, 5, 120), {1, 331}}, {"4_1", curve_figure_eight(150), {5, 11}},
  };
  return c[i];
}

// Every rotation, and its mirror image, gives the knot's values.
TEST_P(AlexKnots, RotatedAndMirroredCurvesGiveTheirValues) {
  const Curve &c = curve(GetParam());
  for (uint64_t seed = 1; seed <= 8; seed++) {
    const curve_pts r = curve_rotated_std(c.pts, 1000 * GetParam() + seed);
    for (const curve_pts &p : {r, mirrored(r)}) {
      const Vals v = alex_vals(p);
      EXPECT_EQ(v.a, c.want.a) << c.name << " seed " << seed;
      EXPECT_EQ(v.b, c.want.b) << c.name << " seed " << seed;
    }
  }
}
INSTANTIATE_TEST_SUITE_P(Curves, AlexKnots, ::testing::Range(0, 6));

TEST(Alexander, FewerThanThreeCrossingsAreTrivial) {
  curve_pts circle, lissajous;
  for (int i = 0; i < 40; i++) {
    const double f = 2.0 * M_PI * i / 40;
    circle.push_back({std::cos(f), std::sin(f), 0.0});
    // x = cos f, y = sin 3f crosses itself twice in projection.
    lissajous.push_back({std::cos(f), std::sin(3 * f), 0.3 * std::sin(f)});
  }
  ALX_wspace *ws = ALX_wspace_alloc(50);
  struct {
    curve_pts p;
    int crossings;
  } cases[] = {{curve_rotated_std(circle, 77), 0}, {lissajous, 2}};
  for (const auto &c : cases) {
    curve_owned_table tab(c.p);
    int ad[2] = {-7, -7};
    ALX_alex_generict(tab.n, tab.c, 2, kT, ad, ws);
    EXPECT_EQ(alex_crossings(ws, tab.n), c.crossings);
    EXPECT_EQ(ad[0], 1);
    EXPECT_EQ(ad[1], 1);
  }
  int ad[2] = {-7, -7};
  curve_owned_table one(curve_pts{{1.0, 2.0, 3.0}});
  ALX_alex_generict(1, one.c, 2, kT, ad, ws);
  EXPECT_EQ(ad[0], 1);
  EXPECT_EQ(ad[1], 1);
  ALX_free_wspace(ws);
  ALX_free_wspace(nullptr);
}

TEST(Alexander, RepeatedClosingPointChangesNothing) {
  curve_pts p = curve_rotated_std(curve_figure_eight(150), 5);
  const Vals a = alex_vals(p);
  p.push_back(p.front());
  const Vals b = alex_vals(p);
  EXPECT_EQ(a.a, 5);
  EXPECT_EQ(a.b, 11);
  EXPECT_EQ(b.a, a.a);
  EXPECT_EQ(b.b, a.b);
}

TEST(Alexander, DetalexZeroRowEmptyAndKnown) {
  double **a = d2t(3, 3);
  const double m[3][3] = {{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}}; // det 4
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) a[i][j] = m[i][j];
  EXPECT_NEAR(ALX_detalex(a, 3), 4.0, 1e-12);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) a[i][j] = (i == 1) ? 0.0 : m[i][j];
  EXPECT_EQ(ALX_detalex(a, 3), 0.0);
  EXPECT_EQ(ALX_detalex(a, 0), 1.0);
  // Pivoting exchanges rows: det [[0,1],[1,0]] = -1.
  a[0][0] = 0, a[0][1] = 1, a[1][0] = 1, a[1][1] = 0;
  EXPECT_NEAR(ALX_detalex(a, 2), -1.0, 1e-15);
  free_d2t(a);
}

// The floating normalisation: 0.49 rounding, 2^-10 scaling above 1048000,
// factor removal, and a zero that ends instead of dividing forever.
TEST(Alexander, RoundDetNormalisation) {
  struct {
    double det;
    int T, want;
  } cases[] = {
      {-3.0, -1, 3},
      {7.4, -2, 7},
      {7.6, -2, 1},
      {-56.0, -2, 7},
      {1048000.0, -1, 1048000},
      {2048.0 * 1024.0, -2, 1},
      {1398272.0, -2, 1365}, // 2^9 * 2731 scales to 1365.5: odd part lost
      {0.3, -2, 0},
      {0.0, -3, 0},
      {-0.2, -1, 0},
      {81.0, -3, 1},
      {INFINITY, -2, INT_MAX},
      {-INFINITY, -1, INT_MAX},
      {NAN, -2, INT_MAX},
  };
  for (const auto &c : cases) EXPECT_EQ(ALX_round_det(c.det, c.T), c.want) << c.det << " " << c.T;
}

// The stevedore knot 6_1, Delta = 2t^2 - 5t + 2, vanishes at t = 2: the
// factor removal must stop at 0 on both paths.
TEST(Alexander, ZeroDeterminantEnds) {
  const curve_pts k61 = curve_rotated_std(curve_lissajous(3, 2, 5, 1.5, 0.2, 300), 11);
  curve_owned_table tab(k61);
  ALX_wspace *ws = ALX_wspace_alloc(100);
  const int t[5] = {-1, -2, 3, -3, 2};
  int ad[5];
  ALX_alex_generict(tab.n, tab.c, 5, t, ad, ws);
  const int want[5] = {9, 5, 5, 35, 0}; // Delta(3) = 5, Delta(-3) = 35
  for (int q = 0; q < 5; q++) EXPECT_EQ(ad[q], want[q]) << "t " << t[q];
  const int n = alex_crossings(ws, tab.n);
  double **a = alex_block(ws, n - 1, n - 1);
  EXPECT_EQ(ALX_round_det(ALX_detalex(a, n - 1), 2), 0);
  free_d2t(a);
  ALX_free_wspace(ws);
}

// t = 1 and t = 0 have no factors to remove: both paths must still end.
// Delta(1) = +-1 for every knot; the trefoil's Delta(0) is a unit too.
TEST(Alexander, UnitAndZeroTEnd) {
  curve_owned_table tab(curve_rotated_std(curve_torus(2, 3, 120), 5));
  ALX_wspace *ws = ALX_wspace_alloc(100);
  const int t[2] = {1, 0};
  int ad[2];
  ALX_alex_generict(tab.n, tab.c, 2, t, ad, ws);
  EXPECT_EQ(ad[0], 1);
  EXPECT_EQ(ad[1], 1);
  EXPECT_EQ(ALX_round_det(-7.0, 1), 7);
  EXPECT_EQ(ALX_round_det(6.0, 0), 6);
  ALX_free_wspace(ws);
}

// A small workspace grows to hold many points, or more crossings than fit.
TEST(Alexander, WorkspaceGrowsToThePolygon) {
  curve_pts star; // {8/3} star polygon lifted out of the plane: 16 crossings
  for (int i = 0; i < 8; i++) {
    const double f = 2.0 * M_PI * 3 * i / 8;
    star.push_back({std::cos(f), std::sin(f), 0.4 * std::cos(5 * f)});
  }
  const curve_pts polys[] = {curve_rotated_std(curve_torus(2, 5, 120), 9),
                             curve_rotated_std(star, 4)};
  for (const curve_pts &p : polys) {
    const Vals big = alex_vals(p, 100);
    ALX_wspace *ws = ALX_wspace_alloc(2);
    curve_owned_table tab(p);
    int ad[2] = {-7, -7};
    ALX_alex_generict(tab.n, tab.c, 2, kT, ad, ws);
    EXPECT_GT(ws->matrix_dim, alex_crossings(ws, tab.n));
    EXPECT_GE(ws->matrix_dim, tab.n);
    EXPECT_EQ(ws->n_crossing, ws->matrix_dim);
    EXPECT_EQ(ad[0], big.a);
    EXPECT_EQ(ad[1], big.b);
    // The grown workspace serves a second call alike.
    ALX_alex_generict(tab.n, tab.c, 2, kT, ad, ws);
    EXPECT_EQ(ad[0], big.a);
    EXPECT_EQ(ad[1], big.b);
    ALX_free_wspace(ws);
  }
}

// Past the largest capacity the polygon is not identified (no workspace of
// that size is made), and the workspace serves the next polygon.
TEST(Alexander, PolygonBeyondLargestWorkspaceIsOverBudget) {
  curve_pts many(ALX_MAX_DIM + 1);
  for (size_t i = 0; i < many.size(); i++)
    many[i] = {std::cos(0.001 * i), std::sin(0.001 * i), 0.0};
  ALX_wspace *ws = ALX_wspace_alloc(2);
  curve_owned_table tab(many);
  int ad[2] = {-7, -7};
  EXPECT_EQ(ALX_alex_generict(tab.n, tab.c, 2, kT, ad, ws), ALX_OVER_BUDGET);
  EXPECT_EQ(ad[0], 0);
  EXPECT_EQ(ad[1], 0);
  EXPECT_EQ(ws->matrix_dim, 8);
  curve_owned_table trefoil(curve_rotated_std(curve_torus(2, 3, 120), 5));
  EXPECT_EQ(ALX_alex_generict(trefoil.n, trefoil.c, 2, kT, ad, ws), ALX_OK);
  EXPECT_EQ(ad[0], 3);
  EXPECT_EQ(ad[1], 7);
  ALX_free_wspace(ws);
}

// Knots with a large odd part of |Delta(-2)|: T(2,11) = 11a_367 {11, 2047}
// and T(2,13) {13, 8191}, Delta(t) = (t^q + 1) / (t + 1). The exact minor
// gives their values on every rotation; the floating path does not.
TEST(Alexander, ExactOnEveryRotation) {
  struct {
    int q;
    Vals want;
  } knots[] = {{11, {11, 2047}}, {13, {13, 8191}}};
  ALX_wspace *ws = ALX_wspace_alloc(100);
  int float_wrong = 0;
  for (const auto &k : knots) {
    const curve_pts base = curve_torus(2, k.q, 20 * k.q);
    for (uint64_t seed = 1; seed <= 200; seed++) {
      curve_owned_table tab(curve_rotated_std(base, seed * 7919 + k.q));
      int ad[2] = {-7, -7};
      ALX_alex_generict(tab.n, tab.c, 2, kT, ad, ws);
      ASSERT_EQ(ad[0], k.want.a) << "q " << k.q << " seed " << seed;
      ASSERT_EQ(ad[1], k.want.b) << "q " << k.q << " seed " << seed;
      // The workspace still holds the t = -2 matrix: evaluate it the floating way.
      const int n = alex_crossings(ws, tab.n);
      double **a = alex_block(ws, n - 1, n - 1);
      if (ALX_round_det(ALX_detalex(a, n - 1), -2) != k.want.b) float_wrong++;
      free_d2t(a);
    }
  }
  ALX_free_wspace(ws);
  RecordProperty("float_path_wrong_of_400", float_wrong);
  std::printf("floating path wrong on %d of 400 rotations\n", float_wrong);
  EXPECT_GT(float_wrong, 0);
}

// Hundreds of crossings need several primes: values of a random walk must not
// depend on the rotation or on mirroring.
TEST(Alexander, ManyCrossingsRotationInvariant) {
  const curve_pts walk = curve_random_walk(300, 3);
  const Vals ref = alex_vals(curve_rotated_std(walk, 1));
  ALX_wspace *ws = ALX_wspace_alloc(100);
  EXPECT_EQ(ref.a, 55); // not the unknot: a non-trivial check
  EXPECT_EQ(ref.b, 631);
  for (uint64_t seed = 2; seed <= 4; seed++) {
    const curve_pts r = curve_rotated_std(walk, seed);
    for (const curve_pts &p : {r, mirrored(r)}) {
      curve_owned_table tab(p);
      int ad[2];
      ALX_alex_generict(tab.n, tab.c, 2, kT, ad, ws);
      EXPECT_GT(alex_crossings(ws, tab.n), 200); // several primes
      EXPECT_EQ(ad[0] % 2, 1);                   // a knot's determinant is odd
      EXPECT_EQ(ad[0], ref.a) << seed;
      EXPECT_EQ(ad[1], ref.b) << seed;
    }
  }
  ALX_free_wspace(ws);
}

} // namespace

namespace {

typedef __int128 i128;

// Independent reference: fraction-free (Bareiss) elimination in 128-bit
// integers. False when an intermediate leaves the 128-bit range.
bool ref_bareiss(std::vector<std::vector<i128>> a, i128 *det) {
  const int m = (int)a.size();
  i128 prev = 1;
  bool neg = false;
  for (int k = 0; k < m; k++) {
    int piv = k;
    while (piv < m && a[piv][k] == 0) piv++;
    if (piv == m) {
      *det = 0;
      return true;
    }
    if (piv != k) std::swap(a[piv], a[k]), neg = !neg;
    for (int i = k + 1; i < m; i++) {
      for (int j = k + 1; j < m; j++) {
        i128 x, y;
        if (__builtin_mul_overflow(a[i][j], a[k][k], &x) ||
            __builtin_mul_overflow(a[i][k], a[k][j], &y) || __builtin_sub_overflow(x, y, &x))
          return false;
        a[i][j] = x / prev; // exact by Sylvester's identity
      }
      a[i][k] = 0;
    }
    prev = a[k][k];
  }
  *det = neg ? -a[m - 1][m - 1] : a[m - 1][m - 1];
  return true;
}

int ref_normalise(i128 d, int T) {
  if (d == 0) return 0;
  if (T != -1)
    while (d % T == 0) d /= T;
  if (d < 0) d = -d;
  return d > INT_MAX ? INT_MAX : (int)d;
}

double hadamard_bits(const std::vector<std::vector<i128>> &a) {
  double bits = 0;
  for (const auto &row : a) {
    double s = 0;
    for (i128 v : row) s += (double)v * (double)v;
    bits += 0.5 * std::log2(s > 0 ? s : 1);
  }
  return bits;
}

// Alexander-shaped rows (diagonal, one other column, the next column) with
// entries from {-T, T-1, 1, -1, 0}.
std::vector<std::vector<i128>> random_alex_rows(std::mt19937_64 &g, int m, int T) {
  const int vals[5] = {-T, T - 1, 1, -1, 0};
  std::vector<std::vector<i128>> a(m, std::vector<i128>(m, 0));
  for (int r = 0; r < m; r++) {
    a[r][r] = vals[g() % 4];
    a[r][g() % m] = vals[g() % 5];
    if (r + 1 < m) a[r][r + 1] = vals[g() % 5];
  }
  return a;
}

} // namespace

// The exact minor against an independent 128-bit Bareiss elimination, on
// random matrices small enough for the floating path and large enough to
// need several primes; where the floating path is exact it agrees.
TEST(Alexander, ExactDeterminantMatchesReference) {
  std::mt19937_64 g(20261221);
  ALX_wspace *ws = ALX_wspace_alloc(4);
  double **a = d2t(80, 80);
  int checked = 0, crt = 0, float_checked = 0;
  for (int T : {-1, -2, -3, 2, 3, -7}) {
    for (int m : {1, 2, 3, 5, 8, 12, 30, 45, 60, 75}) {
      for (int rep = 0; rep < 12; rep++) {
        const auto A = random_alex_rows(g, m, T);
        i128 d;
        if (!ref_bareiss(A, &d)) continue;
        for (int i = 0; i < m; i++)
          for (int j = 0; j < m; j++) a[i][j] = (double)A[i][j];
        ASSERT_EQ(ALX_exact_det(a, m, T, ws), ref_normalise(d, T))
            << "T " << T << " m " << m << " rep " << rep;
        checked++;
        if (hadamard_bits(A) + 1 > 61) crt++;
        if (d != 0 && d >= -1048000 && d <= 1048000 && m <= 12) {
          EXPECT_EQ(ALX_round_det(ALX_detalex(a, m), T), ref_normalise(d, T))
              << "T " << T << " m " << m;
          float_checked++;
        }
      }
    }
  }
  EXPECT_GT(crt, 50);
  EXPECT_GT(float_checked, 100);
  EXPECT_GT(checked, 400);
  free_d2t(a);
  ALX_free_wspace(ws);
}

// The minors the crossing search builds, read back from the workspace, agree
// with the reference and with ALX_alex_generict, one t at a time.
TEST(Alexander, PolygonMinorsMatchReference) {
  const curve_pts polys[] = {curve_rotated_std(curve_torus(2, 11, 220), 3),
                             curve_rotated_std(curve_torus(3, 5, 120), 8),
                             curve_rotated_std(curve_figure_eight(150), 2),
                             curve_rotated_std(curve_random_walk(60, 5), 6)};
  ALX_wspace *ws = ALX_wspace_alloc(100);
  int checked = 0;
  for (const curve_pts &p : polys) {
    curve_owned_table tab(p);
    for (int T : {-1, -2, -3, 3, -5}) {
      int ad = -7;
      ALX_alex_generict(tab.n, tab.c, 1, &T, &ad, ws);
      const int m = alex_crossings(ws, tab.n) - 1;
      ASSERT_GE(m, 2);
      std::vector<std::vector<i128>> A(m, std::vector<i128>(m));
      double **a = alex_block(ws, m, m);
      for (int i = 0; i < m; i++)
        for (int j = 0; j < m; j++) A[i][j] = (i128)a[i][j];
      EXPECT_EQ(ALX_exact_det(a, m, T, ws), ad);
      free_d2t(a);
      i128 d;
      if (!ref_bareiss(A, &d)) continue;
      EXPECT_EQ(ad, ref_normalise(d, T)) << "T " << T;
      checked++;
    }
  }
  EXPECT_GT(checked, 10);
  ALX_free_wspace(ws);
}

// The whole matrix the workspace keeps, n rows of n + 1 columns, is an
// Alexander matrix: each row holds 1 and -1 (the crossing's own under-arcs
// meet) or -T, T - 1, 1 in some order, with its diagonal among them, and
// sums to 0; past it the block is zero.
TEST(Alexander, KeptMatrixHoldsAlexanderRows) {
  const curve_pts polys[] = {curve_rotated_std(curve_torus(2, 3, 120), 5),
                             curve_rotated_std(curve_figure_eight(150), 2),
                             curve_rotated_std(curve_random_walk(60, 5), 6)};
  ALX_wspace *ws = ALX_wspace_alloc(2);
  for (const curve_pts &p : polys) {
    curve_owned_table tab(p);
    for (int T : {-1, -2, 3}) {
      int ad = -7;
      ASSERT_EQ(ALX_alex_generict(tab.n, tab.c, 1, &T, &ad, ws), ALX_OK);
      const int n = alex_crossings(ws, tab.n);
      ASSERT_EQ(ws->mat_n, n);
      ASSERT_GE(ws->mat_dim, n);
      double **a = alex_block(ws, n + 1, n + 2);
      for (int r = 0; r < n; r++) {
        std::vector<double> nz;
        double sum = 0;
        for (int c = 0; c < n + 2; c++)
          if (a[r][c] != 0.0) nz.push_back(a[r][c]), sum += a[r][c];
        std::sort(nz.begin(), nz.end());
        std::vector<double> three = {-(double)T, T - 1.0, 1.0};
        std::sort(three.begin(), three.end());
        EXPECT_TRUE(nz == std::vector<double>({-1.0, 1.0}) || nz == three)
            << "T " << T << " row " << r;
        EXPECT_NE(a[r][r], 0.0) << "T " << T << " row " << r;
        EXPECT_EQ(a[r][n + 1], 0.0);
        EXPECT_EQ(sum, 0.0);
      }
      for (int c = 0; c < n + 2; c++) EXPECT_EQ(a[n][c], 0.0);
      free_d2t(a);
    }
  }
  // A polygon that gets no determinants leaves no matrix.
  curve_pts many(ALX_MAX_DIM + 1);
  for (size_t i = 0; i < many.size(); i++)
    many[i] = {std::cos(0.001 * i), std::sin(0.001 * i), 0.0};
  curve_owned_table big(many);
  int ad[2];
  ASSERT_EQ(ALX_alex_generict(big.n, big.c, 2, kT, ad, ws), ALX_OVER_BUDGET);
  EXPECT_EQ(ws->mat_n, 0);
  ALX_free_wspace(ws);
}

namespace {

// An m x m minor with three entries a row whose determinant is known: upper
// triangular but for a random order of its rows and of its columns. Step k's
// row holds diag[k] in column col[k] and up to two entries in the columns of
// later steps.
void permuted_triangular(std::mt19937_64 &g, const std::vector<int> &diag, int T, double **a) {
  const int m = (int)diag.size();
  std::vector<int> row(m), col(m);
  for (int k = 0; k < m; k++) row[k] = col[k] = k;
  std::shuffle(row.begin(), row.end(), g);
  std::shuffle(col.begin(), col.end(), g);
  const int vals[4] = {-T, T - 1, 1, -1};
  for (int i = 0; i < m; i++)
    for (int j = 0; j < m; j++) a[i][j] = 0.0;
  for (int k = 0; k < m; k++) {
    a[row[k]][col[k]] = diag[k];
    for (int e = 0; e < 2 && k + 1 < m; e++)
      a[row[k]][col[k + 1 + (int)(g() % (uint64_t)(m - k - 1))]] = vals[g() % 4];
  }
}

} // namespace

// Minors of thousands of rows, as long rings have, in one workspace: the
// pivoting reaches the known value whatever the order of rows and columns
// (a hundred primes joined), and a singular one gives 0.
TEST(Alexander, LargePermutedTriangularMinors) {
  const int m = 2000;
  std::mt19937_64 g(20270102);
  ALX_wspace *ws = ALX_wspace_alloc(4);
  double **a = d2t(m, m);
  struct Case {
    int T, big, n_big, zero_at, want;
  } cases[] = {
      {-2, -3, 9, -1, 19683}, // 3^9; the factors 2 of the +-2 pivots are removed
      {-1, -2, 7, -1, 128},   {-2, -3, 9, 1234, 0},   {-2, -3, 5, -1, 243},
      {-1, -2, 7, 0, 0},      {-1, -2, 10, -1, 1024},
  };
  for (const Case &c : cases) {
    std::vector<int> diag(m);
    for (int k = 0; k < m; k++) diag[k] = g() % 3 == 0 ? -c.T : (g() % 2 ? 1 : -1);
    for (int b = 0; b < c.n_big; b++) diag[g() % (m / c.n_big) + b * (m / c.n_big)] = c.big;
    if (c.zero_at >= 0) diag[c.zero_at] = 0;
    permuted_triangular(g, diag, c.T, a);
    EXPECT_EQ(ALX_exact_det(a, m, c.T, ws), c.want) << "T " << c.T << " want " << c.want;
  }
  free_d2t(a);
  ALX_free_wspace(ws);
}

TEST(AlexanderDeathTest, ExactDetRefusesDenseRows) {
  EXPECT_DEATH(
      torvex_test::as_program([&] {
        double **a = d2t(4, 4);
        for (int j = 0; j < 4; j++) a[0][j] = 1.0;
        ALX_wspace *ws = ALX_wspace_alloc(1);
        ALX_exact_det(a, 4, -2, ws);
      }),
      run_frame_regex("ALX_exact_det: a row holds more than three non-zeros or a non-integer\n"));
}

namespace {

// Planar drawing of a trefoil: its three crossings are intersections.
curve_pts planar_trefoil(int n) {
  curve_pts p(n);
  for (int i = 0; i < n; i++) {
    const double f = 2.0 * M_PI * i / n;
    p[i] = {std::sin(f) + 2 * std::sin(2 * f), std::cos(f) - 2 * std::cos(2 * f), 0.0};
  }
  return p;
}

} // namespace

// A 4-bead loop at 1000 units whose diagonals pass `gap` apart in height.
curve_pts needle_loop(double gap) {
  const double o = 1000.0;
  return {{o, o, o}, {o + 1, o + 1, o}, {o + 1, o, o + gap}, {o, o + 1, o + gap}};
}

// Only the budget refuses: crossings that lie close in space, or meet there,
// are decided by the sign of the height difference (exactly 0: the later
// segment passes over, so a flat drawing is the unknot).
TEST(Alexander, OnlyCrossingsOverBudgetAreNotIdentified) {
  struct Case {
    const char *what;
    curve_pts pts;
    int budget;
    int status;
    int crossings; /* -1: not checked */
    Vals want;     /* {0, 0}: positive values, not checked further */
  };
  const curve_pts trefoil = curve_rotated_std(curve_torus(2, 3, 120), 5);
  const curve_pts t27 = curve_rotated_std(curve_torus(2, 7, 120), 5);
  const Vals t27_vals = alex_vals(t27);
  ALX_wspace *probe = ALX_wspace_alloc(100);
  curve_owned_table t27_tab(t27);
  int ad[2];
  ASSERT_EQ(ALX_alex_generict(t27_tab.n, t27_tab.c, 2, kT, ad, probe), ALX_OK);
  const int t27_crossings = probe->last_crossings;
  ALX_free_wspace(probe);
  ASSERT_GE(t27_crossings, 7);
  const Case cases[] = {
      {"planar trefoil, flat", planar_trefoil(60), 0, ALX_OK, 3, {1, 1}},
      {"planar trefoil, turned", curve_rotated_std(planar_trefoil(60), 3), 0, ALX_OK, 3, {0, 0}},
      {"planar trefoil, 1e4 units",
       curve_scaled(curve_rotated_std(planar_trefoil(60), 4), 1e4),
       0,
       ALX_OK,
       3,
       {0, 0}},
      {"needle loop, 1e-7 apart", needle_loop(1e-7), 0, ALX_OK, 1, {1, 1}},
      {"needle loop, meeting", needle_loop(0.0), 0, ALX_OK, 1, {1, 1}},
      {"budget below the count", t27, t27_crossings - 1, ALX_OVER_BUDGET, t27_crossings, {0, 0}},
      {"budget at the count", t27, t27_crossings, ALX_OK, t27_crossings, t27_vals},
      {"lattice trefoil", curve_rotated_std(curve_lattice_trefoil(1), 7), 0, ALX_OK, -1, {3, 7}},
      {"trefoil", trefoil, 0, ALX_OK, -1, {3, 7}},
  };
  for (const Case &c : cases) {
    ALX_wspace *ws = ALX_wspace_alloc(100);
    ws->max_crossings = c.budget;
    curve_owned_table tab(c.pts);
    int v[2] = {-7, -7};
    EXPECT_EQ(ALX_alex_generict(tab.n, tab.c, 2, kT, v, ws), c.status) << c.what;
    if (c.crossings >= 0) {
      EXPECT_EQ(ws->last_crossings, c.crossings) << c.what;
    }
    if (c.status != ALX_OK) {
      EXPECT_EQ(v[0], 0) << c.what;
      EXPECT_EQ(v[1], 0) << c.what;
    } else if (c.want.a == 0) {
      EXPECT_GT(v[0], 0) << c.what;
      EXPECT_GT(v[1], 0) << c.what;
    } else {
      EXPECT_EQ(v[0], c.want.a) << c.what;
      EXPECT_EQ(v[1], c.want.b) << c.what;
    }
    ALX_free_wspace(ws);
  }
}

// A lattice knot (9_2 # 3_1) turned and simplified: segment 17 passes 1e-15
// below bead 24, so it crosses segments 23 and 24 in projection at 4e-16 of
// their shared end. Both crossings are found (by the exact test there) and
// the sum keeps its values; missing one of them gives {75, 323}.
TEST(Alexander, CrossingsAtASegmentsEndAreFound) {
  const curve_pts taut = {
      {0.78951466804888581, 8.7372089856144868, -2.0094391582312481},
      {-6.9299735453255451, 6.9205957752550944, -4.4811628821779568},
      {-17.193531325005143, 14.181914259439449, -7.2976563713273723},
      {-27.765856678791586, 5.97796035702045, -14.775696019568645},
      {-27.69694344476008, -21.784431785674052, -9.5560376513006542},
      {-8.3784841396590526, -40.50710909312464, 1.7248525847680547},
      {16.852522053316431, -8.897246147366813, 9.7381472280742294},
      {-7.8747971653204081, 23.729082356796937, -7.4106828369192801},
      {-34.137022696205221, 6.7110094170427885, -18.072798179671359},
      {-30.536943581809012, -12.551120953510209, -12.32738575253369},
      {6.5641740634551198, -6.0435189931768845, 4.1698317764357542},
      {-2.2030602946164555, 3.7932635824711136, -2.7852606219495639},
      {-3.4484599658749637, 6.3986921076238303, -0.40603346609627344},
      {-5.8775819201085158, 9.6256371832569219, -7.7331196543642875},
      {-30.470764474107071, -0.59056129374116273, -14.042213134752988},
      {-34.721576111394, -18.549729695955268, -14.673775265679543},
      {24.349566529947783, -20.53619152785652, 16.32064481982378},
      {-7.8086180576184683, 35.689642016565983, -9.1255102191385813},
      {-43.068785086711841, 13.58359595161259, -23.549218079969485},
      {-43.074314363776182, -27.608552960849096, -17.532006316978549},
      {-22.929596973625927, -44.399490146919788, -4.9918791372245011},
      {19.675995383577547, -21.068951199526939, 10.674947354314559},
      {21.797233560248714, -12.927456943310917, 15.058601067124719},
      {-3.2462328393444198, 29.598113782703813, -5.950935460822997},
      {-25.438701572165158, 24.636618984089289, -16.337364149554034},
      {-42.57615666650188, -4.5645104233892102, -20.650329975674943},
      {-17.700836222217806, -37.165037106471047, -6.8147203837613315},
      {-5.1965909343769567, -28.191376318908645, 3.7738235128882369},
      {11.837941635257485, -4.1453377069645985, 6.5329406193118622},
      {-7.6817891192789283, 18.418612423642394, -6.5379532205862398},
      {-11.883904132746892, -17.559085037035331, -3.3839851101686826},
  };
  curve_owned_table tab(taut);
  ALX_wspace *ws = ALX_wspace_alloc(100);
  int ad[2] = {-7, -7};
  ASSERT_EQ(ALX_alex_generict(tab.n, tab.c, 2, kT, ad, ws), ALX_OK);
  EXPECT_EQ(ws->last_crossings, 25);
  EXPECT_EQ(ad[0], 45);
  EXPECT_EQ(ad[1], 119);
  ALX_free_wspace(ws);
}

#if defined(__SANITIZE_ADDRESS__)
#define ALX_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ALX_TEST_ASAN 1
#endif
#endif

namespace {

// The child of the test below: 0 when the polygon is refused for memory and
// the trefoil then gets its values.
int squares_child(const curve_pts &cloud) {
  curve_owned_table tab(cloud);
  curve_owned_table trefoil(curve_rotated_std(curve_torus(2, 3, 120), 5));
  ALX_wspace *ws = ALX_wspace_alloc(2000);
  long pages = 0;
  FILE *f = fopen("/proc/self/statm", "r");
  if (!f || fscanf(f, "%ld", &pages) != 1) return 3;
  fclose(f);
  const rlim_t cap = (rlim_t)pages * 4096 + ((rlim_t)64 << 20);
  const struct rlimit lim = {cap, cap};
  if (setrlimit(RLIMIT_AS, &lim) != 0) return 4;
  int ad[2] = {-7, -7};
  const int st = ALX_alex_generict(tab.n, tab.c, 2, kT, ad, ws);
  if (st != ALX_NO_MEMORY || ad[0] != 0 || ad[1] != 0 || ws->last_crossings < 4000) return 5;
  if (ALX_alex_generict(trefoil.n, trefoil.c, 2, kT, ad, ws) != ALX_OK) return 6;
  return ad[0] == 3 && ad[1] == 7 ? 0 : 7;
}

} // namespace

// Under an address-space limit 64 MB above what the process holds, a polygon
// within the budget whose dense square needs well over 100 MB is refused with
// ALX_NO_MEMORY (nothing ends the process), and the workspace then serves a
// trefoil: only what the crossings need is ever reserved.
TEST(AlexanderDeathTest, SquaresThatDoNotFitAreRefusedAndTheWorkspaceGoesOn) {
#ifdef ALX_TEST_ASAN
  GTEST_SKIP() << "the sanitizer's shadow memory does not fit an address-space limit";
#endif
  std::mt19937_64 g(250);
  curve_pts cloud(250);
  for (auto &p : cloud)
    for (double &v : p) v = (double)(g() >> 11) / 9007199254740992.0;
  EXPECT_EXIT(exit(squares_child(cloud)), ::testing::ExitedWithCode(0), "");
}
