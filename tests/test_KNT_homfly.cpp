// HOMFLY-PT: every table diagram and its mirror, connected sums, polygons of
// braid closures under rotations and mirroring, names, budgets and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KNT_homfly.h"
#include "test_ws.h"
#include "KNT_identify.h"
#include "KNT_arc.h"
#include "braid_polygon.h"
#include "homfly_text.h"
#include "curves.h"
#include "prng.h"
#include "torvex/error.h"

namespace {

struct TableRow {
  int row;
  std::string name, symmetry, diagram;
  KNTHF_poly poly;
};

const std::vector<TableRow> &table_rows() {
  static const std::vector<TableRow> rows = [] {
    std::vector<TableRow> r;
    std::ifstream in(std::string(TORVEX_SOURCE_DIR) + "/data/knot_homfly.tsv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::stringstream ss(line);
      TableRow t;
      std::string row, poly;
      std::getline(ss, row, '\t');
      std::getline(ss, t.name, '\t');
      std::getline(ss, t.symmetry, '\t');
      std::getline(ss, poly, '\t');
      std::getline(ss, t.diagram, '\t');
      t.row = std::stoi(row);
      t.poly = homfly_terms(poly);
      r.push_back(t);
    }
    return r;
  }();
  return rows;
}

bool amphicheiral(const std::string &sym) { return sym == "f" || sym == "n" || sym == "p"; }

/* The exact set split at '|'. */
std::vector<std::string> exact_set(const KNTHF_names &n) {
  std::vector<std::string> out;
  std::stringstream ss(n.exact);
  std::string s;
  while (std::getline(ss, s, '|')) out.push_back(s);
  return out;
}

bool in_set(const KNTHF_names &n, const std::string &name) {
  for (const std::string &s : exact_set(n))
    if (s == name) return true;
  return false;
}

/* Gauss codes of two knots one after the other: a connected sum. */
KNTHF_diagram concatenated(const KNTHF_diagram &a, const KNTHF_diagram &b) {
  KNTHF_diagram d = a;
  if (d.comps.empty()) d.comps.emplace_back();
  const int shift = 2 * (int)a.sign.size();
  for (int p : b.comps.empty() ? std::vector<int>() : b.comps[0]) d.comps[0].push_back(p + shift);
  d.sign.insert(d.sign.end(), b.sign.begin(), b.sign.end());
  if (d.comps[0].empty()) d.comps.clear(), d.loops = 1;
  return d;
}

KNTHF_names polygon_names(const curve_pts &pts, const int *rows = nullptr, int n_rows = 0) {
  curve_owned_table t(pts);
  const KNTHF_exact e = KNTHF_identify(t.n, t.c, rows, n_rows);
  EXPECT_EQ(e.result.status, KNTHF_OK);
  return e.names;
}

/* The specified (first-match) name's row of a polygon. */
int table_row(const curve_pts &pts) {
  int seed = 4242;
  test_seed(seed);
  KNTID_wspace *ws = KNTID_wspace_init({200, 100, 0}, test_rng());
  KNTarc *ring = curve_ring(pts);
  const int row = KNTID_identify_knot(ring, ws).k_id;
  KNTfree_arc(ring);
  KNTID_free_wspace(ws);
  return row;
}

curve_pts mirrored(curve_pts pts) {
  for (auto &p : pts) p[2] = -p[2];
  return pts;
}

} // namespace

TEST(KNTHomfly, TableDiagramsAndMirrorsGiveTheirPolynomials) {
  const auto &rows = table_rows();
  ASSERT_EQ((int)rows.size(), KNTHF_PRIME_ROWS);
  for (const TableRow &t : rows) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(KNTHF_table_poly(t.row), t.poly); /* generated table = data file */
    EXPECT_EQ(KNTID_names[t.row], t.row == 0 ? std::string("UN") : t.name);
    const KNTHF_diagram d = KNTHF_diagram_from_notation(t.diagram);
    const KNTHF_result r = KNTHF_of_diagram(d);
    ASSERT_EQ(r.status, KNTHF_OK);
    EXPECT_EQ(r.poly, t.poly) << KNTHF_text(r.poly) << " vs " << KNTHF_text(t.poly);
    const KNTHF_result m = KNTHF_of_diagram(KNTHF_mirror_diagram(d));
    EXPECT_EQ(m.poly, KNTHF_mirror(t.poly));
    if (amphicheiral(t.symmetry)) {
      EXPECT_EQ(t.poly, KNTHF_mirror(t.poly));
    }
  }
}

/* Oriented links to 8 crossings (two to four components): each diagram's
 * polynomial is its row's or, for 63 of the 140 rows, whose polynomial in
 * the tables belongs to another orientation of the same link (L4a_1++, all
 * crossings positive as drawn, is listed with the polynomial of L4a_1+-),
 * that of another orientation. */
TEST(KNTHomfly, TableLinksGiveTheirPolynomials) {
  struct Link {
    std::string name, base;
    KNTHF_poly tabled, computed;
  };
  std::vector<Link> links;
  std::ifstream in(std::string(TORVEX_SOURCE_DIR) + "/data/link_homfly.tsv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::stringstream ss(line);
    Link l;
    std::string poly, diagram;
    std::getline(ss, l.name, '\t');
    std::getline(ss, poly, '\t');
    std::getline(ss, diagram, '\t');
    l.base = l.name.substr(0, l.name.find_first_of("+-"));
    l.tabled = homfly_terms(poly);
    const KNTHF_result r = KNTHF_of_diagram(KNTHF_diagram_from_notation(diagram));
    ASSERT_EQ(r.status, KNTHF_OK) << l.name;
    l.computed = r.poly;
    links.push_back(l);
  }
  ASSERT_EQ(links.size(), 140u);
  for (const Link &l : links) {
    bool some = false;
    for (const Link &m : links)
      some = some ||
             (m.base == l.base && (l.computed == m.tabled || l.computed == KNTHF_mirror(m.tabled)));
    EXPECT_TRUE(some) << l.name << ": " << KNTHF_text(l.computed);
  }
  /* the closed braid of four positive crossings, both strands parallel */
  EXPECT_EQ(KNTHF_of_diagram(KNTHF_diagram_from_braid(2, {1, 1, 1, 1})).poly, links[3].tabled)
      << links[3].name;
}

TEST(KNTHomfly, EveryTableKnotIsAmongItsNames) {
  for (const TableRow &t : table_rows()) {
    SCOPED_TRACE(t.name);
    const std::string name = t.row == 0 ? "UN" : t.name;
    const KNTHF_names plus = KNTHF_names_of(t.poly), minus = KNTHF_names_of(KNTHF_mirror(t.poly));
    EXPECT_TRUE(in_set(plus, name)) << plus.exact;
    EXPECT_EQ(plus.exact, minus.exact);
    if (amphicheiral(t.symmetry)) {
      EXPECT_EQ(plus.chirality, plus.matches == 1 ? "a" : plus.chirality);
    } else if (t.poly != KNTHF_mirror(t.poly) && plus.matches == 1) {
      EXPECT_EQ(plus.chirality, "+");
      EXPECT_EQ(minus.chirality, "-");
    }
  }
}

TEST(KNTHomfly, ConnectedSumsMultiplyAndAreNamed) {
  const auto &rows = table_rows();
  struct Case {
    int a, b;
    bool mirror_b;
    const char *exact, *chirality;
  };
  const Case cases[] = {
      {1, 1, false, "3_1#3_1", "+"},  {1, 1, true, "3_1#-3_1", "a"}, {1, 2, false, "3_1#4_1", "+"},
      {2, 2, false, "4_1#4_1", "a"},  {1, 3, true, "3_1#-5_1", "+"}, {3, 1, false, "3_1#5_1", "+"},
      {5, 12, true, "6_1#-7_5", "?"}, {9, 9, false, "7_2#7_2", "+"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.exact);
    const KNTHF_diagram a = KNTHF_diagram_from_notation(rows[c.a].diagram);
    KNTHF_diagram b = KNTHF_diagram_from_notation(rows[c.b].diagram);
    if (c.mirror_b) b = KNTHF_mirror_diagram(b);
    const KNTHF_result r = KNTHF_of_diagram(concatenated(a, b));
    ASSERT_EQ(r.status, KNTHF_OK);
    const KNTHF_poly pb = c.mirror_b ? KNTHF_mirror(rows[c.b].poly) : rows[c.b].poly;
    EXPECT_EQ(r.poly, KNTHF_product(rows[c.a].poly, pb));
    const KNTHF_names n = KNTHF_names_of(r.poly);
    EXPECT_TRUE(in_set(n, c.exact)) << n.exact;
    if (std::string(c.chirality) != "?") {
      EXPECT_EQ(n.chirality, c.chirality) << n.exact;
    }
    EXPECT_EQ(KNTHF_names_of(KNTHF_mirror(r.poly)).exact, n.exact);
  }
  /* three factors: a granny knot and a figure-eight, and the mirror image */
  const KNTHF_poly t = rows[1].poly, f = rows[2].poly;
  const KNTHF_names three = KNTHF_names_of(KNTHF_product(KNTHF_product(t, t), f));
  EXPECT_EQ(three.exact, "3_1#3_1#4_1");
  EXPECT_EQ(three.chirality, "+");
  EXPECT_EQ(KNTHF_names_of(KNTHF_mirror(KNTHF_product(KNTHF_product(t, t), f))).chirality, "-");
  EXPECT_EQ(KNTHF_names_of(KNTHF_product(KNTHF_product(t, KNTHF_mirror(t)), f)).chirality, "a");
}

/* Polygons of braid closures under many rotations, their mirror images
 * (z negated) and the names narrowed to the Alexander candidates. */
TEST(KNTHomfly, PolygonsNamedWithHandednessUnderRotations) {
  struct Case {
    const char *what;
    curve_pts pts;
    const char *exact, *chirality;
  };
  const Case cases[] = {
      {"trefoil", braid_polygon(2, braid_letters("AAA"), 8), "3_1", "+"},
      {"left trefoil", braid_polygon(2, braid_letters("aaa"), 8), "3_1", "-"},
      {"figure-eight", braid_polygon(3, braid_letters("AbAb"), 8), "4_1", "a"},
      {"granny", braid_sum_polygon("AAA", 2, "AAA", 2, 8, 0.02, 1.0), "3_1#3_1", "+"},
      {"square", braid_sum_polygon("AAA", 2, "aaa", 2, 8, 0.02, 1.0), "3_1#-3_1", "a"},
      {"8_20", braid_polygon(3, {1, 1, 1, -2, -1, -1, -1, -2}, 8), "8_20", nullptr},
      {"6_1", braid_polygon(4, {1, 1, 2, -1, -3, 2, -3}, 8), "6_1", nullptr},
      {"5_2", braid_polygon(3, {1, 1, 1, 2, -1, 2}, 8), "5_2", nullptr},
      {"three trefoils", braid_polygon(4, {1, 1, 1, 2, 2, 2, -3, -3, -3}, 8), "3_1#3_1#-3_1", "+"},
      {"granny and figure-eight", braid_polygon(5, {1, 1, 1, 2, 2, 2, 3, -4, 3, -4}, 8),
       "3_1#3_1#4_1", "+"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.pts.empty());
    curve_owned_table t(c.pts);
    const KNTHF_exact first = KNTHF_identify(t.n, t.c);
    ASSERT_EQ(first.result.status, KNTHF_OK);
    EXPECT_EQ(first.names.exact, c.exact);
    if (c.chirality) {
      EXPECT_EQ(first.names.chirality, c.chirality);
    }
    const std::string hand = first.names.chirality;
    const std::string flipped = hand == "+" ? "-" : hand == "-" ? "+" : hand;
    EXPECT_EQ(table_row(c.pts), table_row(mirrored(c.pts))); /* the specified name stays */
    for (uint64_t seed = 1; seed <= 12; seed++) {
      const curve_pts turned = curve_rotated(c.pts, seed);
      const KNTHF_names n = polygon_names(turned);
      EXPECT_EQ(n.exact, c.exact) << seed;
      EXPECT_EQ(n.chirality, hand) << seed;
      const KNTHF_names m = polygon_names(mirrored(turned));
      EXPECT_EQ(m.exact, c.exact) << seed;
      EXPECT_EQ(m.chirality, flipped) << seed;
    }
  }
}

/* The candidates of a determinant pair narrowed by the polynomial: 8_20
 * against the granny knot's pair, 6_1 against its four other candidates. */
TEST(KNTHomfly, CandidatesNarrowedToOne) {
  struct Case {
    const char *what;
    curve_pts pts;
    int row;
    const char *exact;
  };
  const Case cases[] = {
      {"8_20", braid_polygon(3, {1, 1, 1, -2, -1, -1, -1, -2}, 8), 34, "8_20"},
      {"granny", braid_sum_polygon("AAA", 2, "AAA", 2, 8, 0.02, 1.0), 34, "3_1#3_1"},
      {"square", braid_sum_polygon("AAA", 2, "aaa", 2, 8, 0.02, 1.0), 34, "3_1#-3_1"},
      {"6_1", braid_polygon(4, {1, 1, 2, -1, -3, 2, -3}, 8), 5, "6_1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    int rows[KNTID_TABLE_ROWS];
    const int n = KNTID_candidates(KNTID_get_knot_from_id(c.row), rows, KNTID_TABLE_ROWS);
    ASSERT_GE(n, 5);
    for (uint64_t seed = 1; seed <= 8; seed++) {
      const KNTHF_names names = polygon_names(curve_rotated(c.pts, seed), rows, n);
      EXPECT_EQ(names.exact, c.exact);
      EXPECT_EQ(names.matches, 1);
    }
  }
  /* the candidates differ pairwise in their polynomials, in either handedness */
  int rows[KNTID_TABLE_ROWS];
  const int n = KNTID_candidates(KNTID_get_knot_from_id(5), rows, KNTID_TABLE_ROWS);
  for (int i = 0; i < n; i++) {
    const KNTHF_names names = KNTHF_names_of(KNTHF_table_poly(rows[i]), rows, n);
    EXPECT_EQ(names.exact, KNTID_names[rows[i]]);
  }
}

TEST(KNTHomfly, BraidDiagramsMatchTheirPolygons) {
  const std::vector<std::pair<int, braid_word>> braids = {
      {2, {1, 1, 1}}, {3, {1, -2, 1, -2}}, {4, {1, 1, 2, -1, -3, 2, -3}}, {3, {1, 1, 1, 2, -1, 2}}};
  for (const auto &b : braids) {
    const KNTHF_result d = KNTHF_of_diagram(KNTHF_diagram_from_braid(b.first, b.second));
    const KNTHF_result p = KNTHF_of_polygon(braid_polygon(b.first, b.second, 8));
    ASSERT_EQ(p.status, KNTHF_OK);
    EXPECT_EQ(d.poly, p.poly) << braid_word_text(b.second);
  }
  /* two components: the positive Hopf link, and the split union */
  const KNTHF_poly hopf = {{0, 1, -1}, {1, -1, 1}, {2, -1, 1}}; /* u/w + u^2/w - w */
  EXPECT_EQ(KNTHF_of_diagram(KNTHF_diagram_from_braid(2, {1, 1})).poly, hopf);
  EXPECT_EQ(KNTHF_of_diagram(KNTHF_diagram_from_braid(2, {-1, -1})).poly, KNTHF_mirror(hopf));
  const KNTHF_poly two_loops = {{0, -1, -1}, {1, -1, -1}}; /* -(1 + u) / w */
  EXPECT_EQ(KNTHF_of_diagram(KNTHF_diagram_from_braid(2, {})).poly, two_loops);
  EXPECT_EQ(KNTHF_of_diagram(KNTHF_diagram_from_braid(2, {1, -1})).poly, two_loops);
}

TEST(KNTHomfly, OverBudgetIsReportedNotComputed) {
  /* T(2, n) past the budget: crossings no move removes */
  const int n = KNTHF_DEFAULT_MAX_CROSSINGS / 2 * 2 + 3;
  const KNTHF_result r = KNTHF_of_diagram(KNTHF_diagram_from_braid(2, std::vector<int>(n, 1)));
  EXPECT_EQ(r.status, KNTHF_OVER_BUDGET);
  EXPECT_EQ(r.crossings, n);
  EXPECT_TRUE(r.poly.empty());
  KNTHF_limits tight;
  tight.max_work = 3;
  const KNTHF_result w =
      KNTHF_of_diagram(KNTHF_diagram_from_notation(table_rows()[200].diagram), tight);
  EXPECT_EQ(w.status, KNTHF_OVER_BUDGET);
  KNTHF_limits few;
  few.max_crossings = 2;
  curve_owned_table t(braid_polygon(2, braid_letters("AAAAA"), 8));
  const KNTHF_exact e = KNTHF_identify(t.n, t.c, nullptr, 0, few);
  EXPECT_EQ(e.result.status, KNTHF_OVER_BUDGET);
  EXPECT_EQ(e.result.crossings, 5);
  EXPECT_EQ(e.names.exact, "");
  /* within the budget the same polygon is named (10_132 shares 5_1's polynomial) */
  EXPECT_EQ(KNTHF_identify(t.n, t.c).names.exact, "5_1|10_132");
}

TEST(KNTHomfly, BadInputIsRefused) {
  const char *bad[] = {"", "a=X(b3 c0)", "a=X(a1 a0 a3 a2", "a=Y(a1 a0)", "a=X(b3 b2 b1 b0)"};
  for (const char *t : bad) EXPECT_THROW(KNTHF_diagram_from_notation(t), torvex::Error) << t;
  EXPECT_THROW(KNTHF_diagram_from_braid(2, {2}), torvex::Error);
  KNTHF_diagram broken;
  broken.comps = {{0, 2}};
  broken.sign = {1, 1};
  EXPECT_THROW(KNTHF_of_diagram(broken), torvex::Error);
  curve_pts nan_pts = curve_circle(12);
  nan_pts[3][1] = std::nan("");
  EXPECT_THROW(KNTHF_of_polygon(nan_pts), torvex::Error);
  EXPECT_THROW(KNTHF_of_polygon(curve_pts(2, {0.0, 0.0, 0.0})), torvex::Error);
  /* a polygon through itself: every view sees the touching segments */
  const curve_pts touching = {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, -1, 0}};
  EXPECT_EQ(KNTHF_of_polygon(touching).status, KNTHF_DEGENERATE);
  /* the unknot: a circle, a diagram of free loops */
  EXPECT_EQ(polygon_names(curve_wavy_circle(40, 2.0)).exact, "UN");
}

/* The determinants the polynomial implies are those of the knot table, row
 * by row (the check that keeps an exact type from contradicting the
 * identification), and a mirror image has the same. */
TEST(KNThomfly, PolynomialsImplyTheTablesDeterminants) {
  for (int r = 0; r < KNTHF_PRIME_ROWS; r++) {
    long long a = 0, b = 0;
    ASSERT_TRUE(KNTHF_determinants(KNTHF_table_poly(r), &a, &b)) << r;
    const KNTid k = KNTID_get_knot_from_id(r);
    EXPECT_EQ(a, k.Adets[0]) << KNTID_names[r];
    EXPECT_EQ(b, k.Adets[1]) << KNTID_names[r];
    long long am = 0, bm = 0;
    ASSERT_TRUE(KNTHF_determinants(KNTHF_mirror(KNTHF_table_poly(r)), &am, &bm));
    EXPECT_EQ(std::make_pair(am, bm), std::make_pair(a, b)) << KNTID_names[r];
  }
}

/* A polygon whose chosen view disagrees with the determinants it was
 * identified with is not named from that view: with wrong determinants no
 * view agrees and the status says so. */
TEST(KNThomfly, CheckedIdentificationNeverContradictsTheDeterminants) {
  const curve_pts pts = braid_polygon(2, braid_letters("AAA"), 8);
  std::vector<const double *> rows;
  for (const auto &p : pts) rows.push_back(p.data());
  const KNTHF_exact ok = KNTHF_identify_checked((int)rows.size(), rows.data(), 3, 7);
  EXPECT_EQ(ok.result.status, KNTHF_OK);
  EXPECT_EQ(ok.names.exact, "3_1");
  const KNTHF_exact bad = KNTHF_identify_checked((int)rows.size(), rows.data(), 5, 11);
  EXPECT_EQ(bad.result.status, KNTHF_INCONSISTENT);
  EXPECT_EQ(bad.names.exact, "");
}
