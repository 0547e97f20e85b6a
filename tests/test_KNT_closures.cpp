/* KNT_closures: the cut, the fields every scheme fills, hull paths, draws, refusals. */
#include <gtest/gtest.h>

#include "as_program.h"
#include "test_ws.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include "libqhull_r/qhull_ra.h"
}

#include "KNT_arc.h"
#include "KNT_closures.h"
#include "KNT_qhull.h"
#include "my_memory.h"
#include "prng.h"
#include "curves.h"

namespace {

using Pts = curve_pts;
using Closure = KNTC_fnc;

/* A chain record owning a copy of pts. */
struct Chain {
  KNTarc rec;
  explicit Chain(const Pts &pts) : rec(KNTinit()) {
    double **c = curve_table(pts);
    KNTadd_coord((int)pts.size(), c, nullptr, &rec);
    free_d2t(c);
  }
  ~Chain() { KNTfree_arc(&rec); }
};

/* Beads on the unit circle with a vertical wiggle: every bead of an arc is
 * a vertex of the arc's hull, so its ends have depth 0. */
Pts wiggle_ring(int n) { return curve_wavy_circle(n, 1.0); }

/* Reproducible random walk of unit steps. */
Pts random_walk(int n, unsigned seed) {
  Pts p;
  double x[3] = {0, 0, 0};
  for (int i = 0; i < n; i++) {
    double v[3], r2;
    do {
      for (int k = 0; k < 3; k++) {
        seed = seed * 1103515245u + 12345u;
        v[k] = ((seed >> 8) & 0xFFFF) / 32768.0 - 1.0;
      }
      r2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    } while (r2 > 1.0 || r2 < 1e-4);
    for (int k = 0; k < 3; k++) x[k] += v[k] / std::sqrt(r2);
    p.push_back({x[0], x[1], x[2]});
  }
  return p;
}

double dist3(const double *a, const double *b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

void expect_row(const double *row, const double *want) {
  for (int k = 0; k < 3; k++) EXPECT_DOUBLE_EQ(row[k], want[k]) << "component " << k;
}

/* Sub-chain beads appear first, in ring order from start. */
void expect_subchain(const KNTarc &arc, const KNTarc &ring, int start, int count) {
  for (int i = 0; i < count; i++) expect_row(arc.coord[i], ring.coord[(start + i) % ring.len]);
}

int seed_of(int s) {
  test_seed(s);
  return s;
}

} // namespace

/* ---- extraction and the fields every scheme sets -------------------------- */

TEST(KNT_closures, ExtractSubchainWrapsAndRepeatsStart) {
  Chain ring(random_walk(10, 1));
  double **sub = d2t(11, 3);
  EXPECT_EQ(extract_subchain(10, ring.rec.coord, 2, 1, sub), 10);
  for (int i = 0; i < 10; i++) expect_row(sub[i], ring.rec.coord[(2 + i) % 10]);
  EXPECT_EQ(extract_subchain(10, ring.rec.coord, 3, 7, sub), 5);
  EXPECT_EQ(extract_subchain(10, ring.rec.coord, 4, 4, sub), 11);
  expect_row(sub[10], ring.rec.coord[4]);
  free_d2t(sub);
}

TEST(KNT_closures, SubchainCountAndBeadsDescribeTheCut) {
  Chain ring(random_walk(7, 3));
  double **sub = d2t(8, 3);
  for (int s = 0; s < 7; s++)
    for (int e = 0; e < 7; e++) {
      const int n = extract_subchain(7, ring.rec.coord, s, e, sub);
      EXPECT_EQ(subchain_count(7, s, e), n);
      EXPECT_EQ(n, s == e ? 8 : (e - s + 7) % 7 + 1);
      for (int i = 0; i < n; i++) expect_row(sub[i], ring.rec.coord[subchain_bead(7, s, i)]);
    }
  free_d2t(sub);
}

TEST(KNT_closures, EverySchemeFillsTheRecord) {
  const struct {
    Closure fn;
    const char *label;
  } schemes[] = {{KNTCqhull_hybrid_close_subchain, "Hybrid"},
                 {KNTCqhull_close_subchain, "Hybrid"},
                 {KNTCrandom_close_subchain, "Stochastic"},
                 {KNTCbridge_close_subchain, "Bridge"}};
  Chain ring(random_walk(10, 7));
  seed_of(5);
  for (const auto &s : schemes) {
    SCOPED_TRACE(s.label);
    KNTarc arc = s.fn(test_ws(), &ring.rec, 2, 1);
    EXPECT_EQ(arc.arc_type, 'A');
    EXPECT_EQ(arc.start, 2);
    EXPECT_EQ(arc.end, 1);
    EXPECT_STREQ(arc.closure, s.label);
    EXPECT_EQ(arc.is_alloc, 0);
    EXPECT_EQ(arc.flag_len + arc.flag_arc_type + arc.flag_start + arc.flag_end, 4);
    EXPECT_EQ(arc.flag_cm + arc.flag_Rc, 2);
    ASSERT_GE(arc.len, 10);
    expect_subchain(arc, ring.rec, 2, 10);
    double cm[3] = {0, 0, 0}, r = 0;
    for (int i = 0; i < 10; i++)
      for (int k = 0; k < 3; k++) cm[k] += arc.coord[i][k] / 10.0;
    for (int i = 0; i < 10; i++) r = std::fmax(r, dist3(arc.coord[i], arc.cm));
    for (int k = 0; k < 3; k++) EXPECT_NEAR(arc.cm[k], cm[k], 1e-12);
    EXPECT_DOUBLE_EQ(arc.Rc, r);
    for (int i = 0; i < arc.len; i++) EXPECT_EQ(arc.index[i], i);
    KNTfree_arc(&arc);
  }
}

TEST(KNT_closures, TableNamesEachSchemeAndItsHullUse) {
  const struct {
    Closure fn;
    const char *label;
    int hull;
  } schemes[] = {{KNTCqhull_hybrid_close_subchain, "Hybrid", 1},
                 {KNTCqhull_close_subchain, "Hybrid", 1},
                 {KNTCrandom_close_subchain, "Stochastic", 0},
                 {KNTCbridge_close_subchain, "Bridge", 0},
                 {nullptr, "Undefined", 0}};
  for (const auto &s : schemes) {
    EXPECT_STREQ(KNTCclosure_label(s.fn), s.label);
    EXPECT_EQ(KNTCclosure_uses_hull(s.fn), s.hull);
  }
}

/* ---- hull-based schemes -------------------------------------------------- */

TEST(KNT_closures, AddedPointCounts) {
  const struct {
    Closure fn;
    int n, added;
  } cases[] = {{KNTCqhull_hybrid_close_subchain, 75, 5},
               {KNTCqhull_hybrid_close_subchain, 76, 15},
               {KNTCqhull_close_subchain, 40, 5},
               {KNTCqhull_close_subchain, 120, 12},
               {KNTCqhull_close_subchain, 300, 15}};
  seed_of(11);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.n);
    Chain ring(wiggle_ring(c.n));
    int end = c.n / 2;
    KNTarc arc = c.fn(test_ws(), &ring.rec, 0, end);
    EXPECT_EQ(arc.len, end + 1 + c.added);
    KNTfree_arc(&arc);
  }
}

TEST(KNT_closures, HullEndsLeaveRadiallyToThreeRadii) {
  Chain ring(wiggle_ring(80));
  seed_of(3);
  for (Closure fn : {KNTCqhull_hybrid_close_subchain, KNTCqhull_close_subchain}) {
    KNTarc arc = fn(test_ws(), &ring.rec, 10, 50);
    const int sub = 41;
    ASSERT_GT(arc.len, sub);
    const double R = 3.0 * arc.Rc;
    for (int i = sub; i < arc.len; i++) EXPECT_NEAR(dist3(arc.coord[i], arc.cm), R, 1e-9 * R);
    // Depth-0 ends: the path starts on the ray cm -> E and ends on cm -> S.
    double want[3];
    const double *E = ring.rec.coord[50], *S = ring.rec.coord[10];
    double dE = dist3(E, arc.cm), dS = dist3(S, arc.cm);
    for (int k = 0; k < 3; k++) want[k] = arc.cm[k] + (E[k] - arc.cm[k]) * R / dE;
    for (int k = 0; k < 3; k++) EXPECT_NEAR(arc.coord[sub][k], want[k], 1e-9);
    for (int k = 0; k < 3; k++) want[k] = arc.cm[k] + (S[k] - arc.cm[k]) * R / dS;
    for (int k = 0; k < 3; k++) EXPECT_NEAR(arc.coord[arc.len - 1][k], want[k], 1e-9);
    KNTfree_arc(&arc);
  }
}

/* Depth and exit direction of bead b in the hull of the sub-chain s..e,
 * measured through the service (radial from cm for an end on the hull). */
struct EndExit {
  double depth, dir[3];
};
namespace {

void hull_exits(const KNTarc &ring, int s, int e, const double *cm, EndExit *S, EndExit *E) {
  const int N = ring.len, n = e > s ? e - s + 1 : e - s + N + 1;
  KNTQ_hull *h = KNTQ_alloc();
  KNTQ_reserve(h, 3 * n);
  for (int i = 0; i < n; i++)
    for (int k = 0; k < 3; k++) KNTQ_buffer(h)[3 * i + k] = ring.coord[(s + i) % N][k];
  const int built = KNTQ_build(h, n, "hull_exits");
  S->depth = KNTQ_dist_facet(h, ring.coord[s], S->dir);
  E->depth = KNTQ_dist_facet(h, ring.coord[e], E->dir);
  KNTQ_free(h);
  ASSERT_EQ(built, KNTQ_OK);
  for (auto [x, b] : {std::pair<EndExit *, int>{S, s}, {E, e}}) {
    if (x->depth >= 1e-7) continue;
    double r = dist3(ring.coord[b], cm);
    for (int k = 0; k < 3; k++) x->dir[k] = (ring.coord[b][k] - cm[k]) / r;
  }
}

/* p lies on the half-line from q along the unit vector u. */
void expect_on_ray(const double *p, const double *q, const double *u) {
  double d[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
  double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  ASSERT_GT(len, 0.0);
  for (int k = 0; k < 3; k++) EXPECT_NEAR(d[k] / len, u[k], 1e-9) << "component " << k;
}

/* Beads spread over a sphere of radius 3 between two ends inside it at
 * heights z_s and z_e on the axis. */
Pts ends_inside_sphere(double z_s, double z_e) {
  Pts p{{0.05, 0.0, z_s}};
  for (int i = 0; i < 60; i++) {
    double z = 1.0 - (i + 0.5) / 30.0, r = std::sqrt(1.0 - z * z), t = 2.4 * i;
    p.push_back({3.0 * r * std::cos(t), 3.0 * r * std::sin(t), 3.0 * z});
  }
  p.push_back({-0.05, 0.0, z_e});
  return p;
}

} // namespace

TEST(KNT_closures, InteriorEndsBridgeOrLeaveAlongTheirFaces) {
  // Bridged exactly when |S - E| <= depth(S) + depth(E); otherwise the path
  // leaves along each end's nearest-face normal (radially for an end on the
  // hull), lies at 3 radii and takes one draw per intermediate point.
  struct Case {
    Pts pts;
    int s, e;
  };
  std::vector<Case> cases = {{ends_inside_sphere(0.1, -0.1), 0, 61},
                             {ends_inside_sphere(2.5, 0.0), 0, 61}, // bridged on both depths
                             {ends_inside_sphere(0.0, -2.5), 0, 61},
                             {ends_inside_sphere(2.0, -2.0), 0, 61}};
  Pts walk = random_walk(120, 42);
  for (int s = 0; s < 120; s += 7) cases.push_back({walk, s, (s + 30 + s % 50) % 120});
  int with_path = 0, bridged = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.s);
    Chain ring(c.pts);
    const int s = c.s, e = c.e, N = ring.rec.len, cls = N > 75 ? 15 : 5;
    seed_of(9 + s);
    KNTarc arc = KNTCqhull_hybrid_close_subchain(test_ws(), &ring.rec, s, e);
    double after = test_double1();
    int sub = e > s ? e - s + 1 : e - s + N + 1;
    EndExit S, E;
    hull_exits(ring.rec, s, e, arc.cm, &S, &E);
    bool leaves = dist3(ring.rec.coord[s], ring.rec.coord[e]) > S.depth + E.depth;
    ASSERT_EQ(arc.len, sub + (leaves ? cls : 0));
    (leaves ? with_path : bridged)++;
    seed_of(9 + s);
    for (int i = 0; i < (leaves ? cls - 2 : 0); i++) test_double1();
    EXPECT_EQ(after, test_double1());
    for (int i = sub; i < arc.len; i++) {
      for (int k = 0; k < 3; k++) ASSERT_TRUE(std::isfinite(arc.coord[i][k]));
      EXPECT_NEAR(dist3(arc.coord[i], arc.cm), 3.0 * arc.Rc, 1e-9 * arc.Rc);
    }
    if (leaves) {
      expect_on_ray(arc.coord[sub], ring.rec.coord[e], E.dir);
      expect_on_ray(arc.coord[arc.len - 1], ring.rec.coord[s], S.dir);
    }
    KNTfree_arc(&arc);
  }
  EXPECT_GT(with_path, 0);
  EXPECT_GT(bridged, 0);
}

TEST(KNT_closures, StartEqualsEndClosesTheWholeRing) {
  // A new workspace's hull buffer and one sized for N points before: both
  // must take the N + 1 points without overrunning the buffer.
  Chain ring(random_walk(30, 5));
  for (int sized = 0; sized < 2; sized++) {
    SCOPED_TRACE(sized);
    KNTWS_ptr w(KNTWS_alloc(KNTWS_DEFAULT_MEMLEN, 0));
    if (sized) KNTQ_reserve(w->hull, 3 * 30);
    KNTarc arc = KNTCqhull_hybrid_close_subchain(w.get(), &ring.rec, 4, 4);
    EXPECT_EQ(arc.len, 31); // nothing added: the two ends coincide
    expect_subchain(arc, ring.rec, 4, 31);
    KNTfree_arc(&arc);
  }
}

TEST(KNT_closures, LeaksNoQhullMemoryOverAThousandClosures) {
  Chain ring(random_walk(60, 77));
  seed_of(1);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 1000; i++) {
    KNTarc arc =
        KNTCqhull_hybrid_close_subchain(test_ws(), &ring.rec, i % 60, (i + 10 + i % 41) % 60);
    KNTfree_arc(&arc);
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("did not free"), std::string::npos) << err.substr(0, 500);
}

namespace {

/* A nearly flat spiral: Qhull builds its hull but warns that it is narrow. */
Pts narrow_arc() {
  Pts p;
  for (int i = 0; i < 40; i++) {
    double t = i * 0.25;
    p.push_back({std::cos(t) * (1 + t), std::sin(t) * (1 + t), 1e-7 * std::sin(2.3 * t * t)});
  }
  return p;
}

} // namespace

TEST(KNT_closures, NarrowHullBuildsSilently) {
  Pts pts = narrow_arc();
  { // the input does make Qhull warn when it is given a stream to warn on
    std::vector<double> buf;
    for (auto &q : pts) buf.insert(buf.end(), q.begin(), q.end());
    char *text = nullptr;
    size_t size = 0;
    FILE *err = open_memstream(&text, &size);
    FILE *devnull = fopen("/dev/null", "w");
    char flags[] = "qhull Qt Fa";
    qhT qh_qh;
    qhT *qh = &qh_qh;
    qh_zero(qh, err);
    ASSERT_EQ(qh_new_qhull(qh, 3, (int)pts.size(), buf.data(), 0, flags, devnull, err), 0);
    fclose(devnull);
    fclose(err);
    qh_freeqhull(qh, 0);
    int cl, tl;
    qh_memfreeshort(qh, &cl, &tl);
    EXPECT_NE(std::string(text).find("QH7089"), std::string::npos) << text;
    free(text);
  }
  Chain chain(pts);
  testing::internal::CaptureStderr();
  KNTarc arc = KNTCqhull_hybrid_close_subchain(test_ws(), &chain.rec, 0, 39);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_GE(arc.len, 40);
  KNTfree_arc(&arc);
}

/* ---- great circle path --------------------------------------------------- */

TEST(KNT_closures, GreatCirclePathEndsAndDraws) {
  double A[3] = {3.0, 0.0, 0.0}, B[3] = {0.0, 0.0, 3.0}, C[3] = {1.0, 2.0, 3.0};
  double **rows = d2t(7, 3);
  seed_of(21);
  great_circle_path(test_rng(), A, B, C, 7, rows);
  double next = test_double1();
  seed_of(21);
  // Here v_1 = x, v_2 = z, v_3 = v_1 x v_2 = -y: point i sits at angle
  // i * theta / n from B in the x-z plane, tilted by its own draw.
  for (int i = 1; i <= 5; i++) {
    double phi = test_double1() * M_PI / 20.0 + 19.0 * M_PI / 40.0;
    EXPECT_NEAR(std::atan2(rows[i][0] - C[0], rows[i][2] - C[2]), i * (M_PI / 2) / 7, 1e-12) << i;
    EXPECT_NEAR(rows[i][1] - C[1], -3.0 * std::cos(phi), 1e-12) << i;
  }
  EXPECT_EQ(next, test_double1()); // n - 2 draws, no more
  double first[3] = {1.0, 2.0, 6.0}, last[3] = {4.0, 2.0, 3.0};
  expect_row(rows[0], first);
  expect_row(rows[6], last);
  for (int i = 0; i < 7; i++) EXPECT_NEAR(dist3(rows[i], C), 3.0, 1e-12);
  free_d2t(rows);
}

TEST(KNT_closures, GreatCirclePathWithParallelOrOppositeEnds) {
  // Find a direction for which A.B/(|A||B|) rounds past 1 when A == B.
  double V[3] = {0, 0, 0};
  bool past_one = false;
  for (int i = 1; i < 2000 && !past_one; i++) {
    double v[3] = {0.1 * i, std::sqrt(0.37 * i), 1.0 / i};
    double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    double c = ((v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) / n) / n;
    if (c > 1.0) {
      past_one = true;
      for (int k = 0; k < 3; k++) V[k] = v[k];
    }
  }
  ASSERT_TRUE(past_one);
  double R = std::sqrt(V[0] * V[0] + V[1] * V[1] + V[2] * V[2]);
  double minus[3] = {-V[0], -V[1], -V[2]}, axis[3] = {0, 0, R}, maxis[3] = {0, 0, -R};
  const struct {
    const char *what;
    double *A, *B;
  } cases[] = {{"parallel, rounding past 1", V, V},
               {"opposite", minus, V},
               {"parallel on an axis", axis, axis},
               {"opposite on an axis", maxis, axis}};
  double C[3] = {0.5, -1.0, 2.0};
  double **rows = d2t(9, 3);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    great_circle_path(test_rng(), c.A, c.B, C, 9, rows);
    for (int i = 0; i < 9; i++) {
      for (int k = 0; k < 3; k++) ASSERT_TRUE(std::isfinite(rows[i][k])) << i;
      EXPECT_NEAR(dist3(rows[i], C), R, 1e-9 * R);
    }
    for (int k = 0; k < 3; k++) {
      EXPECT_DOUBLE_EQ(rows[0][k], C[k] + c.B[k]);
      EXPECT_DOUBLE_EQ(rows[8][k], C[k] + c.A[k]);
    }
  }
  free_d2t(rows);
}

/* ---- schemes without a hull ------------------------------------------------ */

TEST(KNT_closures, StochasticPointAtTenRadiiInTheDrawnDirection) {
  Chain ring(random_walk(10, 3));
  seed_of(123);
  KNTarc arc = KNTCrandom_close_subchain(test_ws(), &ring.rec, 0, 2); // 3 points are enough
  ASSERT_EQ(arc.len, 4);
  expect_subchain(arc, ring.rec, 0, 3);
  EXPECT_NEAR(dist3(arc.coord[3], arc.cm), 10.0 * arc.Rc, 1e-12 * arc.Rc);
  seed_of(123);
  double th = std::acos(test_double2()), ph = 2.0 * M_PI * test_double1();
  double R = 10.0 * arc.Rc;
  double want[3] = {arc.cm[0] + R * std::sin(th) * std::cos(ph),
                    arc.cm[1] + R * std::sin(th) * std::sin(ph), arc.cm[2] + R * std::cos(th)};
  expect_row(arc.coord[3], want);
  KNTfree_arc(&arc);
}

TEST(KNT_closures, UniformSphericalDistributionDrawOrder) {
  seed_of(8);
  double p[3];
  uniform_spherical_distribution(test_rng(), p);
  seed_of(8);
  double th = std::acos(test_double2()), ph = 2.0 * M_PI * test_double1();
  EXPECT_DOUBLE_EQ(p[0], std::sin(th) * std::cos(ph));
  EXPECT_DOUBLE_EQ(p[1], std::sin(th) * std::sin(ph));
  EXPECT_DOUBLE_EQ(p[2], std::cos(th));
  EXPECT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1.0, 1e-12);
}

TEST(KNT_closures, BridgeAddsNothingAndTakesThreePoints) {
  Chain ring(random_walk(10, 4));
  KNTarc arc = KNTCbridge_close_subchain(test_ws(), &ring.rec, 8, 0);
  EXPECT_EQ(arc.len, 3);
  expect_subchain(arc, ring.rec, 8, 3);
  KNTfree_arc(&arc);
}

/* ---- refusals -------------------------------------------------------------- */

TEST(KNT_closuresDeath, Refusals) {
  const struct {
    Closure fn;
    const char *name;
    bool hull;
  } schemes[] = {{KNTCqhull_hybrid_close_subchain, "KNTCqhull_hybrid_close_subchain", true},
                 {KNTCqhull_close_subchain, "KNTCqhull_close_subchain", true},
                 {KNTCrandom_close_subchain, "KNTCrandom_close_subchain", false},
                 {KNTCbridge_close_subchain, "KNTCbridge_close_subchain", false}};
  Chain ring(random_walk(10, 9));
  KNTarc blank = KNTarc_DEFAULT;
  blank.is_init = 0;
  for (const auto &s : schemes) {
    SCOPED_TRACE(s.name);
    EXPECT_DEATH(torvex_test::as_program([&] { s.fn(test_ws(), &blank, 0, 3); }),
                 std::string(s.name) + "\\. ring_ptr is not correctly initialized!");
    EXPECT_DEATH(torvex_test::as_program([&] { s.fn(test_ws(), &ring.rec, -1, 3); }),
                 "Start bead out of boundaries");
    EXPECT_DEATH(torvex_test::as_program([&] { s.fn(test_ws(), &ring.rec, 10, 3); }),
                 "Start bead out of boundaries");
    EXPECT_DEATH(torvex_test::as_program([&] { s.fn(test_ws(), &ring.rec, 0, 10); }),
                 "End bead out of boundaries");
    if (s.hull) {
      EXPECT_DEATH(torvex_test::as_program([&] { s.fn(test_ws(), &ring.rec, 9, 1); }),
                   "need at lest 4 points for a convex hull!");
    }
  }
}

/* Sub-chains without a full-dimensional hull close all the same, silently:
 * both ends leave to the same side of the points' plane. */
TEST(KNT_closures, FlatSubchainsCloseSilently) {
  Pts spiral, line, corner, one_place, repeats;
  for (int i = 0; i < 12; i++) {
    spiral.push_back({std::cos(0.5 * i) * i, std::sin(0.5 * i) * i, 2.0});
    line.push_back({1.0 + 0.5 * i, 1.0 - 0.25 * i, 0.125 * i});
    const double a = i < 6 ? i : 5, b = i < 6 ? 0 : i - 5; /* two stretches */
    corner.push_back({std::round((0.3 * a + 0.1 * b) * 1e10) / 1e10,
                      std::round((0.7 * a - 0.4 * b) * 1e10) / 1e10,
                      std::round((0.2 * a + 0.9 * b) * 1e10) / 1e10});
    one_place.push_back({1.5, -2.0, 0.25});
    repeats.push_back({1.0 + (i / 3), 2.0 + (i / 3), 3.0});
  }
  const struct {
    const char *what;
    Pts pts;
    bool one_side; /* closing points all on one side of the plane z = 2 */
  } cases[] = {{"planar spiral", spiral, true},
               {"straight line", line, false},
               {"two stretches at a corner", corner, false},
               {"all at one place", one_place, false},
               {"collinear with repeated beads", repeats, false}};
  const struct {
    const char *name;
    std::function<KNTarc(KNT_ws *, KNTarc *, int, int)> fn;
  } schemes[] = {{"hybrid", KNTCqhull_hybrid_close_subchain},
                 {"out of hull", KNTCqhull_close_subchain},
                 {"hybrid with hull", [](KNT_ws *w, KNTarc *r, int s, int e) {
                    return KNTCqhull_close_with_hull(w, r, s, e, 1);
                  }}};
  for (const auto &c : cases)
    for (const auto &s : schemes) {
      SCOPED_TRACE(std::string(c.what) + ", " + s.name);
      Chain chain(c.pts);
      const int n = (int)c.pts.size();
      testing::internal::CaptureStderr();
      KNTarc arc = s.fn(test_ws(), &chain.rec, 0, n - 1);
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
      EXPECT_EQ(KNTCclosed_flat(&arc), 1);
      ASSERT_GE(arc.len, n);
      expect_subchain(arc, chain.rec, 0, n);
      for (int i = 0; i < arc.len; i++)
        for (int k = 0; k < 3; k++) EXPECT_TRUE(std::isfinite(arc.coord[i][k])) << i;
      if (c.one_side) {
        ASSERT_GT(arc.len, n);
        const double side = arc.coord[n][2] - 2.0;
        EXPECT_NE(side, 0.0);
        for (int i = n; i < arc.len; i++) EXPECT_GT((arc.coord[i][2] - 2.0) * side, 0.0) << i;
      }
      KNTfree_arc(&arc);
    }
  /* A hull that Qhull builds is not marked. */
  Chain ring(wiggle_ring(30));
  KNTarc arc = KNTCqhull_close_with_hull(test_ws(), &ring.rec, 2, 20, 1);
  EXPECT_EQ(KNTCclosed_flat(&arc), 0);
  KNTfree_arc(&arc);
}

/* ---- hulls skipped for ends on the hull ----------------------------------- */

namespace {

/* A torus knot bent by low modes and roughened, like a thermal chain. */
Pts rough_torus(int n, unsigned seed) {
  Pts p = curve_torus(2, 3, n);
  for (int i = 0; i < n; i++)
    for (int k = 0; k < 3; k++) {
      seed = seed * 1103515245u + 12345u;
      p[i][k] = 4.0 * p[i][k] + 0.6 * std::sin(2.0 * M_PI * i / n + k) +
                0.3 * (((seed >> 8) & 0xFFFF) / 32768.0 - 1.0);
    }
  return p;
}

/* A big, nearly flat loop of short bonds: an arc's end stands out of the
 * hull of the others by less than a thousandth of the loop's size. */
Pts big_loop(int n) {
  Pts p(n);
  for (int i = 0; i < n; i++) {
    const double t = 2.0 * M_PI * i / n;
    p[i] = {30.0 * std::cos(t), 30.0 * std::sin(t), 0.5 * std::sin(3.0 * t)};
  }
  return p;
}

bool same_state(const prng &a, const prng &b) { return prng_same(a, b); }

} // namespace

/* Every arc closes exactly as from Qhull's hull, with the same draws, on
 * chains whose ends are mostly on the hull, mostly inside it, barely on it,
 * and on coordinates too large for the short way. */
TEST(KNT_closures, ClosuresMatchTheHullBuiltInEveryCase) {
  const Pts chains[] = {wiggle_ring(30),     random_walk(40, 5),
                        random_walk(40, 91), rough_torus(44, 3),
                        big_loop(100),       curve_scaled(random_walk(30, 8), 1e4)};
  for (const Pts &pts : chains) {
    Chain chain(pts);
    const int n = (int)pts.size(), step = n > 60 ? 7 : 1; /* starts of the big loop: a sample */
    for (int hybrid = 0; hybrid <= 1; hybrid++)
      for (int s = 0; s < n; s += step)
        for (int e = 0; e < n; e++) {
          if (subchain_count(n, s, e) < 5) continue;
          seed_of(1000 + s * n + e);
          KNTarc fast = hybrid ? KNTCqhull_hybrid_close_subchain(test_ws(), &chain.rec, s, e)
                               : KNTCqhull_close_subchain(test_ws(), &chain.rec, s, e);
          prng after_fast, after_ref;
          after_fast = test_state();
          seed_of(1000 + s * n + e);
          KNTarc ref = KNTCqhull_close_with_hull(test_ws(), &chain.rec, s, e, hybrid);
          after_ref = test_state();
          ASSERT_EQ(fast.len, ref.len) << n << ": " << s << "-" << e << " hybrid " << hybrid;
          EXPECT_TRUE(same_state(after_fast, after_ref)) << s << "-" << e;
          for (int i = 0; i < ref.len; i++)
            for (int k = 0; k < 3; k++)
              ASSERT_EQ(fast.coord[i][k], ref.coord[i][k])
                  << n << ": " << s << "-" << e << " hybrid " << hybrid << " point " << i;
          EXPECT_EQ(fast.Rc, ref.Rc);
          KNTfree_arc(&fast);
          KNTfree_arc(&ref);
        }
  }
}
