/* Two-component link names: the table against its data file and its own
 * diagrams, braid closures built as ring pairs under rotations, mirroring
 * and reversal, and the namer's budget. */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "KNT_homfly.h"
#include "KNT_link.h"
#include "KNT_linktable.h"
#include "braid_polygon.h"
#include "homfly_text.h"
#include "curves.h"

namespace {

struct Row {
  std::string name, diagram;
  KNTHF_poly pp, pm;
};

const std::vector<Row> &rows() {
  static const std::vector<Row> r = [] {
    std::vector<Row> out;
    std::ifstream in(std::string(TORVEX_SOURCE_DIR) + "/data/links/two_component.tsv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::stringstream ss(line);
      Row x;
      std::string pp, pm;
      std::getline(ss, x.name, '\t');
      std::getline(ss, pp, '\t');
      std::getline(ss, pm, '\t');
      std::getline(ss, x.diagram, '\t');
      x.pp = homfly_terms(pp), x.pm = homfly_terms(pm);
      out.push_back(x);
    }
    return out;
  }();
  return r;
}

/* Component c travelled the other way: the crossings with the other
 * component change sign. */
KNTHF_diagram reversed(KNTHF_diagram d, int c) {
  std::reverse(d.comps[c].begin(), d.comps[c].end());
  std::vector<int> own(d.sign.size(), 0);
  for (int p : d.comps[c]) own[p / 2]++;
  for (size_t x = 0; x < own.size(); x++)
    if (own[x] == 1) d.sign[x] = -d.sign[x];
  return d;
}

/* The same code as a diagram of KNT_link: passages placed 0, 1, 2, ...
 * along their component. */
KNTLK_diagram link_diagram(const KNTHF_diagram &h) {
  KNTLK_diagram d;
  d.crossings.resize(h.sign.size());
  for (int c = 0; c < 2; c++) {
    d.beads[c] = (int)h.comps[c].size();
    for (size_t i = 0; i < h.comps[c].size(); i++) {
      KNTLK_crossing &x = d.crossings[h.comps[c][i] / 2];
      (h.comps[c][i] % 2 ? x.over_comp : x.under_comp) = c;
      (h.comps[c][i] % 2 ? x.over_pos : x.under_pos) = (double)i;
    }
  }
  for (size_t x = 0; x < h.sign.size(); x++) d.crossings[x].sign = h.sign[x];
  return d;
}

std::set<std::string> members(const std::string &names) {
  std::set<std::string> out;
  std::stringstream ss(names);
  std::string n;
  while (std::getline(ss, n, '|')) out.insert(n);
  return out;
}

} // namespace

TEST(KNTLinkTable, GeneratedTableIsTheDataFile) {
  ASSERT_EQ(rows().size(), (size_t)KNTLT_ROWS);
  for (int r = 0; r < KNTLT_ROWS; r++) {
    EXPECT_EQ(rows()[r].name, KNTLT_name(r));
    EXPECT_EQ(rows()[r].pp, KNTLT_poly(r, 0)) << rows()[r].name;
    EXPECT_EQ(rows()[r].pm, KNTLT_poly(r, 1)) << rows()[r].name;
  }
}

/* Each table diagram gives its row's two polynomials (the second with
 * either component reversed) and, through the link namer, a set holding
 * its own name, whichever way it is oriented and mirrored; the members of a
 * set all get that same set. */
TEST(KNTLinkTable, EveryLinkIsNamedByItsOwnDiagram) {
  int in_sets = 0;
  for (const Row &row : rows()) {
    SCOPED_TRACE(row.name);
    const KNTHF_diagram d = KNTHF_diagram_from_notation(row.diagram);
    ASSERT_EQ(d.comps.size(), 2u);
    EXPECT_EQ(KNTHF_of_diagram(d).poly, row.pp);
    EXPECT_EQ(KNTHF_of_diagram(reversed(d, 1)).poly, row.pm);
    EXPECT_EQ(KNTHF_of_diagram(reversed(d, 0)).poly, row.pm);
    int lk = 0;
    for (size_t x = 0; x < d.sign.size(); x++) {
      const bool first = std::count(d.comps[0].begin(), d.comps[0].end(), 2 * (int)x) > 0;
      const bool over_first = std::count(d.comps[0].begin(), d.comps[0].end(), 2 * (int)x + 1) > 0;
      if (first != over_first) lk += d.sign[x];
    }
    lk /= 2;
    const std::string names = KNTLT_names_of(row.pp, row.pm).names;
    EXPECT_TRUE(members(names).count(row.name)) << names;
    struct Variant {
      KNTHF_diagram d;
      int lk;
    };
    const Variant variants[] = {{d, lk},
                                {reversed(d, 1), -lk},
                                {reversed(d, 0), -lk},
                                {KNTHF_mirror_diagram(d), -lk},
                                {KNTHF_mirror_diagram(reversed(d, 1)), lk}};
    for (const Variant &v : variants) {
      const KNTLK_naming n = KNTLK_name_by_homfly(link_diagram(v.d), v.lk);
      EXPECT_EQ(n.name, names);
      EXPECT_TRUE(n.linked);
      EXPECT_EQ(n.status, KNTLK_TYPE_OK);
    }
    for (const std::string &m : members(names)) {
      const auto it =
          std::find_if(rows().begin(), rows().end(), [&](const Row &x) { return x.name == m; });
      ASSERT_NE(it, rows().end());
      EXPECT_EQ(KNTLT_names_of(it->pm, it->pp).names, names);
    }
    in_sets += members(names).size() > 1;
  }
  EXPECT_EQ(in_sets, 56); /* 28 pairs of links share both polynomials */
  for (const char *alone : {"L2a_1", "L4a_1", "L5a_1", "L6a_3", "L7n_1", "L7n_2", "L8n_2"}) {
    const auto it =
        std::find_if(rows().begin(), rows().end(), [&](const Row &x) { return x.name == alone; });
    ASSERT_NE(it, rows().end());
    EXPECT_EQ(KNTLT_names_of(it->pp, it->pm).names, alone);
  }
}

/* Closures of braids (words found, and their names taken, from the closures'
 * combinatorial diagrams) built as pairs of rings in space. */
struct BraidCase {
  const char *what;
  int strands;
  braid_word word;
  int abs_lk;
  bool linked;
  const char *name;
};

std::vector<BraidCase> braid_cases() {
  return {
      {"Hopf", 2, {1, 1}, 1, true, "L2a_1"},
      {"Solomon", 2, {1, 1, 1, 1}, 2, true, "L4a_1"},
      {"Whitehead", 3, {-2, 1, -2, 1, 1}, 0, true, "L5a_1"},
      {"L6a_1", 3, {2, 2, -1, 2, 1, 1, 1}, 2, true, "L6a_1"},
      {"L6a_2", 3, {2, -1, 2, 1, 1, 1, 1}, 3, true, "L6a_2"},
      {"T(2,6)", 2, {1, 1, 1, 1, 1, 1}, 3, true, "L6a_3"},
      {"L7a_1, lk 0", 3, {-2, 1, -2, 1, -2, 1, 1}, 0, true, "L7a_1"},
      {"L7a_5", 3, {-2, -2, 1, -2, 1, 1, 1}, 1, true, "L7a_5"},
      /* the Alexander values of L4a_1 (parallel) and L5a_1 */
      {"L7n_1", 3, {2, 1, 1, 2, 1, 1, 1}, 2, true, "L7n_1"},
      {"L7n_2, lk 0", 3, {2, -1, -1, 2, 1, 1, 1}, 0, true, "L7n_2"},
      {"T(2,8)", 2, {1, 1, 1, 1, 1, 1, 1, 1}, 4, true, "L8a_14"},
      {"L8n_2, lk 0", 4, {-3, 2, -3, -1, -1, 2, 1, 1}, 0, true, "L8n_2"},
      /* not in the table: a trefoil and a circle around it, or passing
       * under it and back, split; a Hopf link with a trefoil tied into one
       * ring (a connected sum) */
      {"trefoil and a loose circle", 3, {1, 1, 1}, 0, false, ""},
      {"trefoil and a circle in and out", 3, {1, 1, 1, 2, -2}, 0, false, ""},
      {"Hopf and trefoil", 3, {1, 1, 1, 2, 2}, 1, true, ""},
  };
}

std::vector<double> flat(const curve_pts &c) {
  std::vector<double> out;
  for (const auto &p : c) out.insert(out.end(), p.begin(), p.end());
  return out;
}
curve_pts mirrored(curve_pts c) {
  for (auto &p : c) p[2] = -p[2];
  return c;
}
curve_pts backwards(curve_pts c) {
  std::reverse(c.begin(), c.end());
  return c;
}

TEST(KNTLinkNames, BraidClosuresAsRingPairs) {
  for (const BraidCase &c : braid_cases()) {
    SCOPED_TRACE(c.what);
    const std::vector<curve_pts> comps = braid_link_polygons(c.strands, c.word, 8);
    ASSERT_EQ(comps.size(), 2u);
    for (uint64_t seed : {0, 1, 2}) {
      const curve_pts a = seed ? curve_rotated(comps[0], seed) : comps[0];
      const curve_pts b = seed ? curve_rotated(comps[1], seed) : comps[1];
      int lk = 0;
      struct Pose {
        curve_pts a, b;
        int sign; /* of lk against the first pose */
      };
      const Pose poses[] = {
          {a, b, 1}, {mirrored(a), mirrored(b), -1}, {b, a, 1}, {backwards(a), b, -1}};
      for (size_t k = 0; k < 4; k++) {
        SCOPED_TRACE(k);
        const std::vector<double> fa = flat(poses[k].a), fb = flat(poses[k].b);
        const KNTLK_pair_result r = KNTLK_pair({fa.data(), (int)poses[k].a.size()},
                                               {fb.data(), (int)poses[k].b.size()}, true, nullptr);
        if (k == 0) lk = r.lk;
        EXPECT_EQ(std::abs(r.lk), c.abs_lk);
        EXPECT_EQ(r.lk, poses[k].sign * lk);
        EXPECT_EQ(r.linked, c.linked);
        EXPECT_EQ(r.name, c.name);
        EXPECT_EQ(r.type_status, KNTLK_TYPE_OK);
      }
    }
  }
}

/* A diagram over the budget gets no name and says so; its lk, or for lk 0
 * the Alexander values, still tell whether it is linked. Diagrams of more
 * than 80 crossings that reduce to a few are named. */
TEST(KNTLinkNames, BudgetAndLargeDiagrams) {
  struct Case {
    const char *what;
    int strands;
    braid_word word;
    KNTLK_budget budget;
    bool linked;
    const char *name;
    int status;
  };
  braid_word hopf_in_82 = {1, 1};
  for (int k = 0; k < 40; k++) hopf_in_82.insert(hopf_in_82.end(), {1, -1});
  const braid_word t_2_60(60, 1);
  const std::vector<Case> cases = {
      {"T(2,6), 5 crossings allowed", 2, {1, 1, 1, 1, 1, 1}, {5, 100}, true, "", 1},
      {"T(2,6), 3 expansions allowed", 2, {1, 1, 1, 1, 1, 1}, {30, 3}, true, "", 1},
      {"Whitehead, 4 crossings allowed", 3, {-2, 1, -2, 1, 1}, {4, 100}, true, "", 1},
      {"T(2,60)", 2, t_2_60, KNTLK_budget(), true, "", 1},
      {"Hopf drawn with 82 crossings", 2, hopf_in_82, KNTLK_budget(), true, "L2a_1", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const KNTHF_diagram h = KNTHF_diagram_from_braid(c.strands, c.word);
    ASSERT_EQ(h.comps.size(), 2u);
    int lk = 0;
    for (size_t x = 0; x < h.sign.size(); x++) {
      const int passes = (int)std::count_if(h.comps[0].begin(), h.comps[0].end(),
                                            [&](int p) { return p / 2 == (int)x; });
      if (passes == 1) lk += h.sign[x];
    }
    const KNTLK_naming n = KNTLK_name_by_homfly(link_diagram(h), lk / 2, c.budget);
    EXPECT_EQ(n.linked, c.linked);
    EXPECT_EQ(n.name, c.name);
    EXPECT_EQ(n.status, c.status);
  }
  /* The budget reaches the namer from a frame's options. */
  const std::vector<curve_pts> t26 = braid_link_polygons(2, {1, 1, 1, 1, 1, 1}, 8);
  const std::vector<double> a = flat(curve_rotated(t26[0], 5)), b = flat(curve_rotated(t26[1], 5));
  KNTLK_options opt;
  opt.budget = {5, 100};
  const KNTLK_frame_result f = KNTLK_frame(
      {{a.data(), (int)t26[0].size()}, {b.data(), (int)t26[1].size()}}, KNTLK_box(), opt);
  ASSERT_EQ(f.tested.size(), 1u);
  EXPECT_EQ(f.tested[0].r.type_status, KNTLK_TYPE_OVER_BUDGET);
  EXPECT_EQ(f.tested[0].r.name, "");
  EXPECT_TRUE(f.tested[0].r.linked);
  EXPECT_EQ(KNTLK_frame({{a.data(), (int)t26[0].size()}, {b.data(), (int)t26[1].size()}},
                        KNTLK_box(), KNTLK_options())
                .tested[0]
                .r.name,
            "L6a_3");
}
