/* Tests of KNT_link: linking numbers, link names, periodic frames, networks
 * and the Gaussian linking number, each checked against a Gauss double sum
 * computed here on its own (spherical areas of the bond pairs' images). */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "KNT_link.h"
#include "torvex/error.h"

namespace {

using Ring = std::vector<double>;

KNTLK_polygon poly(const Ring &r) { return {r.data(), (int)(r.size() / 3)}; }

/* Signed solid angle of the spherical triangle a, b, c (Van Oosterom and
 * Strackee). */
double triangle_angle(const double *a, const double *b, const double *c) {
  auto dot = [](const double *x, const double *y) {
    return x[0] * y[0] + x[1] * y[1] + x[2] * y[2];
  };
  auto len = [&](const double *x) { return std::sqrt(dot(x, x)); };
  const double det = a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                     a[2] * (b[0] * c[1] - b[1] * c[0]);
  const double la = len(a), lb = len(b), lc = len(c);
  const double den = la * lb * lc + dot(a, b) * lc + dot(a, c) * lb + dot(b, c) * la;
  return 2 * std::atan2(det, den);
}

/* The Gauss double sum: for every bond pair, the area that the directions
 * a(s) - b(u) sweep, a spherical quadrilateral cut into two triangles. */
double gauss_sum(const Ring &A, bool a_closed, const Ring &B, bool b_closed) {
  const int na = (int)A.size() / 3, nb = (int)B.size() / 3;
  double sum = 0;
  for (int s = 0; s < (a_closed ? na : na - 1); s++)
    for (int u = 0; u < (b_closed ? nb : nb - 1); u++) {
      const double *p1 = &A[3 * s], *p2 = &A[3 * ((s + 1) % na)];
      const double *p3 = &B[3 * u], *p4 = &B[3 * ((u + 1) % nb)];
      double v[4][3];
      for (int k = 0; k < 3; k++) {
        v[0][k] = p1[k] - p3[k], v[1][k] = p1[k] - p4[k];
        v[2][k] = p2[k] - p4[k], v[3][k] = p2[k] - p3[k];
      }
      sum += triangle_angle(v[0], v[1], v[2]) + triangle_angle(v[0], v[2], v[3]);
    }
  return sum / (4 * M_PI);
}

int gauss_integer(const Ring &A, const Ring &B) {
  const double g = gauss_sum(A, true, B, true);
  EXPECT_NEAR(g, std::round(g), 1e-6);
  return (int)std::lround(g);
}

/* A ring of n beads along f(t), t in [0, 2 pi). */
template <class F>
Ring curve(int n, F f) {
  Ring r;
  for (int k = 0; k < n; k++) {
    const double t = 2 * M_PI * k / n;
    double p[3];
    f(t, p);
    r.insert(r.end(), p, p + 3);
  }
  return r;
}

/* Component c (0 or 1) of the torus link T(2, 2m): each goes once along
 * the torus and m times around it, half a turn apart. */
Ring torus_component(int m, int c, int n = 96) {
  return curve(n, [&](double t, double *p) {
    const double psi = m * t + c * M_PI, R = 2 + 0.8 * std::cos(psi);
    p[0] = R * std::cos(t), p[1] = R * std::sin(t), p[2] = 0.8 * std::sin(psi);
  });
}

Ring circle(double cx, double cy, double cz, int plane, double radius = 1, int n = 40) {
  return curve(n, [&](double t, double *p) {
    const double u = radius * std::cos(t), w = radius * std::sin(t);
    const double q[3][3] = {{u, w, 0}, {u, 0, w}, {0, u, w}}; /* xy, xz, yz */
    p[0] = cx + q[plane][0], p[1] = cy + q[plane][1], p[2] = cz + q[plane][2];
  });
}

/* Whitehead link: a figure-eight loop and a ring that passes up through
 * both of its lobes and down outside them (lk 0). */
Ring figure_eight() {
  return curve(120, [](double t, double *p) {
    p[0] = 2 * std::cos(t), p[1] = std::sin(2 * t), p[2] = 0.3 * std::sin(t);
  });
}
Ring through_both_lobes() {
  return curve(120, [](double u, double *p) {
    p[0] = std::cos(u), p[1] = 2 * std::sin(u), p[2] = 0.8 * std::sin(2 * u);
  });
}
/* A long loop whose two strands both go down through the unit circle in
 * the xy plane: it shares the circle's space but slides off. */
Ring threaded_unlinked() {
  return curve(80, [](double t, double *p) {
    p[0] = 0.4 * std::cos(t), p[1] = 0.1 * std::sin(t), p[2] = 2 * std::sin(t) + 0.05;
  });
}

Ring transformed(const Ring &r, const double m[3][3], const double *shift) {
  Ring out(r.size());
  for (size_t b = 0; b < r.size() / 3; b++)
    for (int a = 0; a < 3; a++)
      out[3 * b + a] =
          m[a][0] * r[3 * b] + m[a][1] * r[3 * b + 1] + m[a][2] * r[3 * b + 2] + shift[a];
  return out;
}
Ring mirrored(const Ring &r) {
  const double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, s[3] = {0, 0, 0};
  return transformed(r, m, s);
}
Ring reversed(const Ring &r) {
  Ring out;
  for (size_t b = r.size() / 3; b-- > 0;) out.insert(out.end(), &r[3 * b], &r[3 * b] + 3);
  return out;
}
Ring shifted(const Ring &r, double dx, double dy, double dz) {
  const double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, s[3] = {dx, dy, dz};
  return transformed(r, m, s);
}
void random_rotation(std::mt19937 &g, double m[3][3]) {
  std::normal_distribution<double> n;
  double q[4], s = 0;
  for (double &x : q) x = n(g), s += x * x;
  s = std::sqrt(s);
  const double w = q[0] / s, x = q[1] / s, y = q[2] / s, z = q[3] / s;
  const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                          {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                          {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
  for (int a = 0; a < 3; a++)
    for (int b = 0; b < 3; b++) m[a][b] = r[a][b];
}

struct PairCase {
  const char *what;
  Ring a, b;
  int abs_lk;
  bool linked;
  const char *name;
};

std::vector<PairCase> pair_cases() {
  return {
      {"Hopf (torus)", torus_component(1, 0), torus_component(1, 1), 1, true, "L2a_1"},
      {"Hopf (circles on axis planes)", circle(0, 0, 0, 0), circle(1, 0, 0, 1), 1, true, "L2a_1"},
      {"Solomon", torus_component(2, 0), torus_component(2, 1), 2, true, "L4a_1"},
      {"Solomon, one ring reversed", torus_component(2, 0), reversed(torus_component(2, 1)), 2,
       true, "L4a_1"},
      {"T(2,6)", torus_component(3, 0), torus_component(3, 1), 3, true, "L6a_3"},
      {"Whitehead", figure_eight(), through_both_lobes(), 0, true, "L5a_1"},
      {"threaded, unlinked", circle(0, 0, 0, 0), threaded_unlinked(), 0, false, ""},
      {"far apart", circle(0, 0, 0, 0), circle(5, 0, 0, 1), 0, false, ""},
      {"side by side", circle(0, 0, 0, 0), circle(2.5, 0, 0, 0), 0, false, ""},
  };
}

TEST(KNTLinkPairs, LinkingNumberAndNameMatchTheGaussSum) {
  std::mt19937 g(7);
  for (const PairCase &c : pair_cases()) {
    SCOPED_TRACE(c.what);
    /* As given (axis-aligned: projections that are not generic) and turned. */
    for (int turn = 0; turn < 4; turn++) {
      Ring a = c.a, b = c.b;
      if (turn > 0) {
        double m[3][3];
        random_rotation(g, m);
        const double s[3] = {0.1 * turn, -0.2, 0.3};
        a = transformed(a, m, s), b = transformed(b, m, s);
      }
      const int expected = gauss_integer(a, b);
      EXPECT_EQ(std::abs(expected), c.abs_lk);
      EXPECT_EQ(KNTLK_linking_number(poly(a), poly(b)), expected);
      EXPECT_EQ(KNTLK_linking_number(poly(b), poly(a)), expected);
      const KNTLK_pair_result r = KNTLK_pair(poly(a), poly(b), true, nullptr);
      EXPECT_EQ(r.lk, expected);
      EXPECT_EQ(r.linked, c.linked);
      EXPECT_EQ(r.name, c.name);
      EXPECT_FALSE(r.touching);
    }
  }
}

TEST(KNTLinkPairs, MirrorAndReversalFlipTheSign) {
  for (const PairCase &c : pair_cases()) {
    if (c.abs_lk == 0) continue;
    SCOPED_TRACE(c.what);
    const int lk = KNTLK_linking_number(poly(c.a), poly(c.b));
    EXPECT_EQ(KNTLK_linking_number(poly(mirrored(c.a)), poly(mirrored(c.b))), -lk);
    EXPECT_EQ(gauss_integer(mirrored(c.a), mirrored(c.b)), -lk);
    EXPECT_EQ(KNTLK_linking_number(poly(reversed(c.a)), poly(c.b)), -lk);
    const KNTLK_pair_result m = KNTLK_pair(poly(mirrored(c.a)), poly(mirrored(c.b)), true, nullptr);
    EXPECT_EQ(m.name, c.name);
  }
}

TEST(KNTLinkPairs, NamersGetAGaussCodeOfTheSimplifiedPair) {
  /* Each crossing passed once over and once under; the signs of the
   * crossings between the rings add up to 2 lk. */
  for (const PairCase &c : pair_cases()) {
    SCOPED_TRACE(c.what);
    bool called = false;
    const KNTLK_namer check = [&](const KNTLK_diagram &d, int lk) {
      called = true;
      const KNTLK_code code = KNTLK_gauss_code(d);
      EXPECT_EQ(code.comps.size(), 2u);
      EXPECT_EQ(code.sign.size(), d.crossings.size());
      std::vector<int> over(d.crossings.size()), under(d.crossings.size()),
          comp_of(2 * d.crossings.size());
      for (int k = 0; k < 2; k++)
        for (int p : code.comps[k]) (p % 2 ? over : under)[p / 2]++, comp_of[p] = k;
      int between = 0;
      for (size_t x = 0; x < d.crossings.size(); x++) {
        EXPECT_EQ(over[x], 1);
        EXPECT_EQ(under[x], 1);
        if (comp_of[2 * x] != comp_of[2 * x + 1]) between += code.sign[x];
      }
      EXPECT_EQ(between, 2 * lk);
      return KNTLK_naming{"named", lk != 0};
    };
    const KNTLK_pair_result r = KNTLK_pair(poly(c.a), poly(c.b), true, &check);
    EXPECT_EQ(called, r.typed);
    if (r.typed) EXPECT_EQ(r.name, "named");
  }
}

TEST(KNTLinkPairs, LatticeRingsWithDegenerateShadows) {
  /* Two square lattice rings, a Hopf link whose bonds all run along axes. */
  const Ring a = {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0};
  const Ring b = {1, 1, -1, 1, 1, 1, 1, 3, 1, 1, 3, -1};
  const int expected = gauss_integer(a, b);
  EXPECT_EQ(std::abs(expected), 1);
  EXPECT_EQ(KNTLK_linking_number(poly(a), poly(b)), expected);
  EXPECT_EQ(KNTLK_pair(poly(a), poly(b), true, nullptr).name, "L2a_1");
}

TEST(KNTLinkPairs, RefusesRingsThatMeetAndBadPolygons) {
  const Ring c = {0, 0, 0, 1, 0, 0, 0, 1, 1.5}, d = {0.5, 0, -1, 0.5, 0, 1, 3, 3, 3};
  EXPECT_THROW(KNTLK_linking_number(poly(c), poly(d)), torvex::Error); /* d's bond hits c's */
  EXPECT_TRUE(KNTLK_pair(poly(c), poly(d), true, nullptr).touching);
  /* A bead of one on a bond of the other, in one plane: no view is generic. */
  const Ring e = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, f = {1, 0.5, 0, 2, 0.5, 0, 2, 1.5, 0};
  EXPECT_THROW(KNTLK_linking_number(poly(e), poly(f)), torvex::Error);
  EXPECT_TRUE(KNTLK_pair(poly(e), poly(f), true, nullptr).touching);
  const Ring two = {0, 0, 0, 1, 0, 0};
  EXPECT_THROW(KNTLK_linking_number(poly(two), poly(c)), torvex::Error);
  Ring nan = c;
  nan[4] = NAN;
  EXPECT_THROW(KNTLK_linking_number(poly(nan), poly(d)), torvex::Error);
}

TEST(KNTLinkGauss, OpenChainsAndSubChains) {
  const Ring a = torus_component(1, 0), b = torus_component(1, 1);
  /* Closed: the integer; open: the module and the independent sum agree. */
  EXPECT_NEAR(KNTLK_gauss(poly(a), true, poly(b), true), gauss_sum(a, true, b, true), 1e-9);
  EXPECT_NEAR(std::fabs(KNTLK_gauss(poly(a), true, poly(b), true)), 1, 1e-9);
  const double open = KNTLK_gauss(poly(a), false, poly(b), false);
  EXPECT_NEAR(open, gauss_sum(a, false, b, false), 1e-9);
  EXPECT_GT(std::fabs(open), 0.3);
  EXPECT_LT(std::fabs(open), 1);
  const KNTLK_polygon half = {a.data() + 3 * 10, 40};
  const Ring half_ring(a.begin() + 30, a.begin() + 150);
  EXPECT_NEAR(KNTLK_gauss(half, false, poly(b), false), gauss_sum(half_ring, false, b, false),
              1e-9);
  EXPECT_NEAR(KNTLK_gauss(poly(circle(0, 0, 0, 0)), false, poly(circle(5, 0, 0, 1)), false), 0,
              0.01);
}

/* Frames: ring lists as the program hands them over. */
std::vector<KNTLK_polygon> polys(const std::vector<Ring> &rings) {
  std::vector<KNTLK_polygon> out;
  for (const Ring &r : rings) out.push_back(poly(r));
  return out;
}
std::set<std::pair<int, int>> linked_pairs(const KNTLK_frame_result &f) {
  std::set<std::pair<int, int>> out;
  for (const KNTLK_link &l : f.tested)
    if (l.r.linked) out.insert({l.a, l.b});
  return out;
}

TEST(KNTLinkFrames, OlympicChainIsOneClusterOfThree) {
  const std::vector<Ring> rings = {circle(0, 0, 0, 0), circle(1, 0, 0, 1), circle(2, 0, 0, 0),
                                   circle(10, 0, 0, 0)};
  const KNTLK_frame_result f = KNTLK_frame(polys(rings), KNTLK_box(), KNTLK_options());
  EXPECT_EQ(linked_pairs(f), (std::set<std::pair<int, int>>{{0, 1}, {1, 2}}));
  for (const KNTLK_link &l : f.tested) EXPECT_EQ(l.r.lk, gauss_integer(rings[l.a], rings[l.b]));
  const KNTLK_network net = KNTLK_network_of(4, f.tested);
  EXPECT_EQ(net.clusters, 1);
  EXPECT_EQ(net.largest, 3);
  EXPECT_EQ(net.linked_rings, 3);
  EXPECT_EQ(net.degree, (std::vector<int>{1, 2, 1, 0}));
  EXPECT_EQ(net.degree_counts, (std::vector<long>{1, 2, 1}));
}

TEST(KNTLinkFrames, PairAcrossThePeriodicBoundary) {
  KNTLK_box box;
  box.periodic = 1;
  const double L = 10;
  box.v[0][0] = box.v[1][1] = box.v[2][2] = L;
  const Ring a = circle(0.5, 5, 5, 0), b = circle(1.5, 5, 5, 1);
  const int lk = gauss_integer(a, b);
  /* b unwrapped whole into other images, a near the low face. */
  const double shifts[][3] = {{0, 0, 0}, {L, 0, 0}, {-L, L, 0}, {2 * L, -L, 3 * L}, {-L, 0, 0}};
  for (const auto &s : shifts) {
    const std::vector<Ring> rings = {a, shifted(b, s[0], s[1], s[2])};
    const KNTLK_frame_result f = KNTLK_frame(polys(rings), box, KNTLK_options());
    ASSERT_EQ(f.tested.size(), 1u);
    EXPECT_EQ(f.tested[0].r.lk, lk);
    EXPECT_EQ(f.tested[0].r.name, "L2a_1");
    EXPECT_TRUE(f.spanning.empty());
    /* Without the box the far image is not even tested. */
    if (s[0] != 0 || s[1] != 0 || s[2] != 0) {
      EXPECT_TRUE(KNTLK_frame(polys(rings), KNTLK_box(), KNTLK_options()).tested.empty());
    }
  }
  /* A wall across x: the images along x are not neighbours, those along y are. */
  KNTLK_box walled = box;
  walled.axes[0] = 0;
  const std::vector<Ring> across_x = {a, shifted(b, L, 0, 0)}, across_y = {a, shifted(b, 0, L, 0)};
  EXPECT_TRUE(KNTLK_frame(polys(across_x), walled, KNTLK_options()).tested.empty());
  const KNTLK_frame_result y = KNTLK_frame(polys(across_y), walled, KNTLK_options());
  ASSERT_EQ(y.tested.size(), 1u);
  EXPECT_EQ(y.tested[0].r.lk, lk);
  /* Triclinic cell: b shifted by a tilted box vector. */
  KNTLK_box tilted = box;
  tilted.v[1][0] = 3; /* b = (3, L, 0) */
  const std::vector<Ring> rings = {a, shifted(b, 3, L, 0)};
  const KNTLK_frame_result f = KNTLK_frame(polys(rings), tilted, KNTLK_options());
  ASSERT_EQ(f.tested.size(), 1u);
  EXPECT_EQ(f.tested[0].r.lk, lk);
  /* A ring wider than half the box is reported. */
  const std::vector<Ring> wide = {circle(5, 5, 5, 0, 3), circle(8, 5, 5, 1, 1)};
  EXPECT_EQ(KNTLK_frame(polys(wide), box, KNTLK_options()).spanning, std::vector<int>{0});
}

TEST(KNTLinkFrames, HundredsOfRingsWithKnownLinks) {
  /* 150 sites 4 apart in a periodic box; each holds a single ring, a Hopf
   * pair or a Solomon pair, turned at random. */
  std::mt19937 g(11);
  const int side = 5, sites = side * side * 6;
  const double spacing = 7, L[3] = {side * spacing, side * spacing, 6 * spacing};
  KNTLK_box box;
  box.periodic = 1;
  for (int d = 0; d < 3; d++) box.v[d][d] = L[d];
  std::vector<Ring> rings;
  std::set<std::pair<int, int>> expected;
  std::uniform_int_distribution<int> kind(0, 2);
  for (int s = 0; s < sites; s++) {
    const double c[3] = {spacing * (s % side), spacing * ((s / side) % side),
                         spacing * (s / side / side)};
    double m[3][3];
    random_rotation(g, m);
    const int k = kind(g);
    const Ring base[2] = {k == 2 ? torus_component(2, 0, 48) : torus_component(1, 0, 48),
                          k == 2 ? torus_component(2, 1, 48) : torus_component(1, 1, 48)};
    rings.push_back(transformed(base[0], m, c));
    if (k > 0) {
      expected.insert({(int)rings.size() - 1, (int)rings.size()});
      rings.push_back(transformed(base[1], m, c));
    }
  }
  ASSERT_GE(rings.size(), 200u);
  const KNTLK_frame_result f = KNTLK_frame(polys(rings), box, KNTLK_options());
  EXPECT_EQ(linked_pairs(f), expected);
  for (const KNTLK_link &l : f.tested) EXPECT_EQ(l.r.lk, gauss_integer(rings[l.a], rings[l.b]));
  /* Neighbouring sites (their rings 2 x 2.8 wide) overlap; far ones are not tested. */
  EXPECT_LT(f.tested.size(), 8 * rings.size());
  const KNTLK_network net = KNTLK_network_of((int)rings.size(), f.tested);
  EXPECT_EQ(net.clusters, (int)expected.size());
  EXPECT_EQ(net.largest, 2);
}

/* A polynomial in t1, t2 as the link tables write it ("t1**2*t2 - 3*t1 + 1")
 * at t1 = t2 = t. */
double polynomial_at(const std::string &text, double t) {
  double sum = 0;
  size_t i = 0;
  while (i < text.size()) {
    int sign = 1;
    while (i < text.size() && (text[i] == ' ' || text[i] == '+' || text[i] == '-'))
      sign = text[i++] == '-' ? -sign : sign;
    size_t j = i;
    while (j < text.size() && !((text[j] == '+' || text[j] == '-') && text[j - 1] == ' ')) j++;
    std::string term = text.substr(i, j - i);
    double value = sign;
    size_t k = 0;
    while (k < term.size()) {
      size_t e = term.find('*', k);
      while (e != std::string::npos && e + 1 < term.size() && term[e + 1] == '*')
        e = term.find('*', e + 2);
      std::string factor = term.substr(k, e == std::string::npos ? std::string::npos : e - k);
      while (!factor.empty() && factor.back() == ' ') factor.pop_back();
      const size_t pw = factor.find("**");
      const int power = pw == std::string::npos ? 1 : std::stoi(factor.substr(pw + 2));
      const std::string base = factor.substr(0, pw);
      value *= std::pow(base[0] == 't' ? t : std::stod(base), power);
      if (e == std::string::npos) break;
      k = e + 1;
    }
    sum += value;
    i = j;
  }
  return sum;
}

TEST(KNTLinkTable, NamesComeFromTheCopiedTableRows) {
  /* For two unknotted components D(1, 1) = +-lk, and the one-variable
   * polynomial is (t - 1) D(t, t) (Torres). */
  std::ifstream in(std::string(TORVEX_SOURCE_DIR) + "/data/links/links_named.csv");
  ASSERT_TRUE(in.good());
  std::string line;
  std::getline(in, line);
  std::set<std::tuple<std::string, int, long long, long long>> from_file, known;
  while (std::getline(in, line)) {
    const size_t a = line.find(','), b = line.find(',', a + 1), c = line.find(',', b + 1);
    const std::string name = line.substr(0, a), mva = line.substr(b + 1, c - b - 1);
    ASSERT_EQ(line.substr(a + 1, b - a - 1), "2");
    const long long d1 = std::llabs(std::llround(-2 * polynomial_at(mva, -1)));
    long long d2 = std::llabs(std::llround(-3 * polynomial_at(mva, -2)));
    while (d2 != 0 && d2 % 2 == 0) d2 /= 2;
    const int lk = (int)std::lround(std::fabs(polynomial_at(mva, 1)));
    from_file.insert({name.substr(0, name.find_first_of("+-")), lk, d1, d2});
  }
  for (const KNTLK_known_link &k : KNTLK_known_links())
    known.insert({k.name, k.lk, k.det1, k.det2});
  EXPECT_EQ(from_file, known);
  EXPECT_EQ(from_file.size(), 4u); /* Hopf, Whitehead: one class each; Solomon: two */
}

/* A closed random walk of n steps of about unit length around c. */
Ring random_ring(std::mt19937 &g, int n, const double *c) {
  std::normal_distribution<double> step(0, 0.6);
  Ring r(3 * (size_t)n);
  double mean[3] = {0, 0, 0}, at[3] = {0, 0, 0};
  std::vector<double> steps(3 * (size_t)n);
  for (size_t k = 0; k < steps.size(); k++) steps[k] = step(g), mean[k % 3] += steps[k] / n;
  for (int b = 0; b < n; b++)
    for (int d = 0; d < 3; d++) r[3 * b + d] = c[d] + at[d], at[d] += steps[3 * b + d] - mean[d];
  return r;
}

TEST(KNTLinkFrames, RandomMeltMatchesEveryPairByTheGaussSum) {
  /* 120 random rings of 30 beads in a periodic box, overlapping: every pair
   * at its minimum image, by the Gauss sum alone, against the frame's
   * pre-filtered pairs. */
  std::mt19937 g(3);
  const double L = 14;
  KNTLK_box box;
  box.periodic = 1;
  for (int d = 0; d < 3; d++) box.v[d][d] = L;
  std::uniform_real_distribution<double> where(0, L);
  std::vector<Ring> rings;
  for (int r = 0; r < 120; r++) {
    const double c[3] = {where(g), where(g), where(g)};
    rings.push_back(random_ring(g, 30, c));
  }
  const KNTLK_frame_result f = KNTLK_frame(polys(rings), box, KNTLK_options());
  std::map<std::pair<int, int>, int> from_frame;
  for (const KNTLK_link &l : f.tested) {
    ASSERT_FALSE(l.r.touching);
    if (l.r.lk != 0) from_frame[{l.a, l.b}] = l.r.lk;
  }
  auto centre = [](const Ring &r, int d) {
    double s = 0;
    for (size_t b = 0; b < r.size() / 3; b++) s += r[3 * b + d];
    return s / (r.size() / 3);
  };
  std::map<std::pair<int, int>, int> by_gauss;
  for (int a = 0; a < (int)rings.size(); a++)
    for (int b = a + 1; b < (int)rings.size(); b++) {
      double s[3];
      for (int d = 0; d < 3; d++)
        s[d] = L * std::round((centre(rings[a], d) - centre(rings[b], d)) / L);
      const int lk = gauss_integer(rings[a], shifted(rings[b], s[0], s[1], s[2]));
      if (lk != 0) by_gauss[{a, b}] = lk;
    }
  EXPECT_GT(by_gauss.size(), 20u);
  EXPECT_EQ(from_frame, by_gauss);
}

TEST(KNTLinkGauss, PairsInReachAreThoseOfEveryPairThatComeClose) {
  /* 90 open walks of 30 beads spread over a cube, some near each other. */
  std::mt19937 g(11);
  std::uniform_real_distribution<double> where(0, 24);
  std::vector<Ring> chains;
  for (int r = 0; r < 90; r++) {
    const double c[3] = {where(g), where(g), where(g)};
    chains.push_back(random_ring(g, 30, c));
  }
  const std::vector<KNTLK_gauss_pair> every = KNTLK_gauss_pairs(polys(chains), 0);
  ASSERT_EQ(every.size(), 90u * 89 / 2);
  for (size_t k = 0; k < every.size(); k += 97) {
    const KNTLK_gauss_pair &p = every[k];
    EXPECT_EQ(p.gln, KNTLK_gauss(poly(chains[p.a]), false, poly(chains[p.b]), false));
    EXPECT_NEAR(p.gln, gauss_sum(chains[p.a], false, chains[p.b], false), 1e-9);
  }
  auto closest2 = [](const Ring &a, const Ring &b) {
    double best = HUGE_VAL;
    for (size_t i = 0; i < a.size(); i += 3)
      for (size_t j = 0; j < b.size(); j += 3) {
        const double dx = a[i] - b[j], dy = a[i + 1] - b[j + 1], dz = a[i + 2] - b[j + 2];
        best = std::min(best, dx * dx + dy * dy + dz * dz);
      }
    return best;
  };
  auto length = [](const Ring &r, double *longest) {
    double s = 0;
    for (size_t i = 3; i < r.size(); i += 3) {
      const double b = std::hypot(r[i] - r[i - 3], r[i + 1] - r[i - 2], r[i + 2] - r[i - 1]);
      s += b, *longest = std::max(*longest, b);
    }
    return s;
  };
  for (double within : {0.4, 3.0, 1e9}) {
    std::vector<std::tuple<int, int, double>> want, got;
    for (const KNTLK_gauss_pair &p : every) {
      if (closest2(chains[p.a], chains[p.b]) <= within * within) {
        want.emplace_back(p.a, p.b, p.gln);
        continue;
      }
      /* Left out: bounded as the header says. */
      double l = 0;
      const double la = length(chains[p.a], &l), lb = length(chains[p.b], &l);
      if (within > l) {
        EXPECT_LE(std::fabs(p.gln), la * lb / (4 * M_PI * (within - l) * (within - l)));
      }
    }
    for (const KNTLK_gauss_pair &p : KNTLK_gauss_pairs(polys(chains), within))
      got.emplace_back(p.a, p.b, p.gln);
    EXPECT_EQ(got, want) << within;
    EXPECT_GT(want.size(), within < 1 ? 10u : 100u) << within;
    if (within < 1e9) {
      EXPECT_LT(want.size(), every.size()) << within;
    }
  }
  const Ring dot = {1, 2, 3};
  EXPECT_THROW(KNTLK_gauss_pairs({poly(chains[0]), poly(dot)}, 2), torvex::Error);
}

TEST(KNTLinkNetwork, RefusesRingsOutOfRange) {
  KNTLK_link l;
  l.a = 0, l.b = 5;
  l.r.linked = true;
  EXPECT_THROW(KNTLK_network_of(3, {l}), torvex::Error);
  EXPECT_EQ(KNTLK_network_of(0, {}).largest, 0);
  EXPECT_EQ(KNTLK_network_of(2, {}).largest, 1);
}

} // namespace
