/* KNT_lib searches: bottom-up, unsafe and top-down on rings with one tight
 * trefoil tied into a known stretch of beads, and on a lattice trefoil
 * whose many flat arcs have no hull. */
#include <gtest/gtest.h>

#include "as_program.h"
#include "test_ws.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "KNT_closures.h"
#include "KNT_identify.h"
#include "KNT_lib.h"
#include "KNT_qhull.h"
#include "prng.h"
#include "run.h"
#include "my_memory.h"
#include "curves.h"
#include "search_fixtures.h"

namespace {

typedef void (*search_fn)(KNT_ws *, KNTarc *, KNTarc *, int, int, KNTC_fnc);

std::vector<KNTarc *> results(KNTarc *ring, char type) {
  std::vector<KNTarc *> out;
  for (KNTarc *r = ring->next; r; r = r->next)
    if (r->arc_type == type) out.push_back(r);
  return out;
}

/* Arc length in beads of an n-bead ring. */
int ring_len(int s, int e, int n) { return e > s ? e - s : e + n - s; }

/* A configuration as a driver prepares it: hull service up, ring identified,
 * a rectified stand-in. */
class SearchTest : public ::testing::Test {
 protected:
  KNTarc *ring = nullptr, *rect = nullptr;
  KNT_ws *ws = nullptr;

  void make(int n, int knot_start, int knot_beads, int stride, int seed = 4242) {
    test_seed(seed);
    ring = search_knotted_ring(n, knot_start, knot_beads);
    prepare(stride);
  }
  /* The rectified stand-in, workspace and hull buffers for ring; ring
   * identified and the closure log cleared. */
  void prepare(int stride) {
    rect = search_subsample(ring, stride);
    KNTID_ws_var v = {250, 1000, 0};
    ws = test_fresh_ws(v);
    KNTID_identify_knot(ring, ws->id);
    search_close_log.clear();
  }
  void TearDown() override {
    if (ring) KNTfree_arc(ring);
    if (rect) KNTfree_arc(rect);
  }
};

} // namespace

TEST_F(SearchTest, FixtureRingIsATrefoil) {
  make(300, 120, 60, 10);
  EXPECT_EQ(ring->knot_type.k_id, 1);
  EXPECT_EQ(ring->knot_type.Adets[0], 3);
  EXPECT_EQ(ring->knot_type.Adets[1], 7);
}

TEST_F(SearchTest, BottomUpRecordsShortestTrefoilArcsAroundTheKnot) {
  make(300, 120, 60, 10);
  KNTL_BUloc_rect1(ws, ring, rect, -2, -2, KNTCqhull_hybrid_close_subchain);
  std::vector<KNTarc *> got = results(ring, 'S');
  ASSERT_FALSE(got.empty());
  const int len0 = ring_len(got[0]->start, got[0]->end, 300);
  std::vector<std::pair<int, int>> seen;
  for (KNTarc *r : got) {
    EXPECT_EQ(r->knot_type.k_id, 1);
    EXPECT_EQ(r->knot_type.Adets[0], 3);
    EXPECT_EQ(ring_len(r->start, r->end, 300), len0);
    /* Around beads 120 .. 179, with at most one rectified step to spare. */
    EXPECT_GE(r->start, 110);
    EXPECT_LE(r->start, 130);
    EXPECT_GE(r->end, 170);
    EXPECT_LE(r->end, 190);
    EXPECT_EQ(r->coord, nullptr);
    EXPECT_STREQ(r->closure, "Hybrid");
    EXPECT_STREQ(r->simplification, "Rectification");
    seen.emplace_back(r->start, r->end);
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "an arc recorded twice";
  EXPECT_EQ(ws->id->target_knot.k_id, 1);
}

TEST_F(SearchTest, UnsafeAfterBottomUpReusesTheCacheAndIsNoLonger) {
  make(300, 120, 60, 10);
  KNTL_BUloc_rect1(ws, ring, rect, -2, -2, search_counting_close);
  std::vector<KNTarc *> bu = results(ring, 'S');
  ASSERT_FALSE(bu.empty());
  const size_t bu_calls = search_close_log.size();
  EXPECT_STREQ(bu[0]->closure, "Hybrid"); /* the label the wrapped closure wrote */

  KNTL_UNSloc_rect1(ws, ring, rect, -2, -2, search_counting_close);
  std::vector<KNTarc *> uns = results(ring, 'U');
  ASSERT_FALSE(uns.empty());
  /* The unsafe search only closes its results again: every identification
   * it needs is in the cache. */
  EXPECT_EQ(search_close_log.size() - bu_calls, uns.size());
  for (KNTarc *u : uns) {
    EXPECT_LE(ring_len(u->start, u->end, 300), ring_len(bu[0]->start, bu[0]->end, 300));
    EXPECT_EQ(u->knot_type.k_id, ring->knot_type.k_id);
  }

  /* Across both schemes no end pair was closed twice for identification. */
  std::map<std::pair<int, int>, int> count;
  for (auto &p : search_close_log) count[p]++;
  for (KNTarc *r : bu) count[{r->start, r->end}]--;
  for (KNTarc *r : uns) count[{r->start, r->end}]--;
  for (auto &c : count) EXPECT_LE(c.second, 1) << c.first.first << "-" << c.first.second;
}

TEST_F(SearchTest, TopDownRecordsAroundTheKnotAndRerunsFromCache) {
  make(150, 40, 45, 10);
  KNTL_TDloc_rect1(ws, ring, rect, -2, -2, search_counting_close);
  const size_t alone = search_close_log.size();
  std::map<std::pair<int, int>, int> count; /* the top-down search keeps no result loops */
  for (auto &p : search_close_log) EXPECT_EQ(++count[p], 1) << p.first << "-" << p.second;
  std::vector<KNTarc *> td = results(ring, 'C');
  ASSERT_FALSE(td.empty());
  for (KNTarc *r : td) {
    EXPECT_EQ(r->knot_type.k_id, 1);
    EXPECT_EQ(r->len, ring_len(r->start, r->end, 150));
    EXPECT_EQ(r->len, td[0]->len);
    EXPECT_EQ(r->coord, nullptr);
    EXPECT_GE(r->start, 30);
    EXPECT_LE(r->end, 95);
  }
  /* Second run on the same chain: everything comes from the cache. */
  search_close_log.clear();
  KNTL_TDloc_rect1(ws, ring, rect, -2, -2, search_counting_close);
  EXPECT_EQ(search_close_log.size(), 0u);
  EXPECT_EQ(results(ring, 'C').size(), 2 * td.size());
  EXPECT_GT(alone, 0u);
}

TEST_F(SearchTest, UnknottedBracketWarnsWithUnrectifiedBeadsAndRecordsNothing) {
  make(300, 120, 60, 10);
  struct {
    search_fn fn;
    const char *name;
  } schemes[] = {{KNTL_BUloc_rect1, "KNTLloc_shrt_knot_rect1"},
                 {KNTL_UNSloc_rect1, "KNTL_UNSloc_rect1"},
                 {KNTL_TDloc_rect1, "KNTLloc_shrt_knot_rect1"}};
  for (auto &s : schemes) {
    testing::internal::CaptureStderr();
    s.fn(ws, ring, rect, 22, 27, KNTCqhull_hybrid_close_subchain);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, std::string("WARNING!\n In ") + s.name +
                       " \n No knot is present between beads 220 and 270 on knt_rect\n");
  }
  EXPECT_EQ(ring->next, nullptr);
}

TEST_F(SearchTest, UnknottedChainWithoutBracketsNamesWholeChain) {
  make(200, 0, 0, 10);
  ASSERT_EQ(ring->knot_type.k_id, 0);
  testing::internal::CaptureStderr();
  KNTL_BUloc_rect1(ws, ring, rect, -2, -2, KNTCqhull_hybrid_close_subchain);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("between beads 0 and 199 on knt_rect"), std::string::npos) << err;
  EXPECT_EQ(ring->next, nullptr);
}

TEST_F(SearchTest, SearchRunsOnAFreshWorkspace) {
  make(150, 40, 45, 10);
  KNTL_BUloc_rect1(ws, ring, rect, -2, -2, KNTCqhull_hybrid_close_subchain);
  EXPECT_FALSE(results(ring, 'S').empty());
}

TEST_F(SearchTest, ResultsCarryTheLabelOfTheClosureUsed) {
  make(300, 120, 60, 10);
  KNTL_BUloc_rect1(ws, ring, rect, -2, -2, KNTCbridge_close_subchain);
  KNTL_TDloc_rect1(ws, ring, rect, -2, -2, KNTCbridge_close_subchain);
  for (char type : {'S', 'C'}) {
    std::vector<KNTarc *> got = results(ring, type);
    ASSERT_FALSE(got.empty()) << type;
    for (KNTarc *r : got) EXPECT_STREQ(r->closure, "Bridge");
  }
}

TEST_F(SearchTest, KnotMissingFromTheTableGivesMinusFourTargets) {
  make(300, 120, 60, 10);
  /* A table without the trefoil row. */
  std::vector<KNTid> table(ws->id->known_knots, ws->id->known_knots + KNTID_TABLE_ROWS);
  table[1].Adets[0] = table[1].Adets[1] = -9;
  const KNTid *saved = ws->id->known_knots;
  ws->id->known_knots = table.data();
  ring->knot_type = KNTid_DEFAULT;
  ring->flag_knot_type = 0;
  KNTL_BUloc_rect1(ws, ring, rect, -2, -2, KNTCqhull_hybrid_close_subchain);
  ws->id->known_knots = saved;
  std::vector<KNTarc *> got = results(ring, 'S');
  ASSERT_FALSE(got.empty());
  for (KNTarc *r : got) {
    EXPECT_EQ(r->knot_type.k_id, -4);
    EXPECT_EQ(r->knot_type.Adets[1], 7);
  }
  EXPECT_EQ(ws->id->target_knot.k_id, -4);
}

TEST_F(SearchTest, BottomUpWithBracketsStaysInside) {
  make(300, 120, 60, 10);
  KNTL_BUloc_rect1(ws, ring, rect, 10, 20, KNTCqhull_hybrid_close_subchain);
  std::vector<KNTarc *> got = results(ring, 'S');
  ASSERT_FALSE(got.empty());
  for (KNTarc *r : got) {
    EXPECT_GE(r->start, 100);
    EXPECT_LE(r->end, 200);
    EXPECT_LT(r->start, r->end);
  }
}

TEST_F(SearchTest, TopDownResultsLieInsideBrackets) {
  make(300, 120, 60, 10);
  KNTL_TDloc_rect1(ws, ring, rect, 10, 20, KNTCqhull_hybrid_close_subchain);
  std::vector<KNTarc *> got = results(ring, 'C');
  ASSERT_FALSE(got.empty());
  for (KNTarc *r : got) {
    EXPECT_EQ(r->knot_type.k_id, 1);
    EXPECT_GE(r->start, 100);
    EXPECT_LE(r->end, 200);
    EXPECT_LT(r->start, r->end);
    EXPECT_STREQ(r->closure, "Hybrid");
    EXPECT_STREQ(r->simplification, "Rectification");
  }
}

TEST_F(SearchTest, TopDownBracketAcrossTheChainEnd) {
  make(300, 270, 60, 10); /* knot in beads 270 .. 299, 0 .. 29 */
  ASSERT_EQ(ring->knot_type.k_id, 1);
  KNTL_TDloc_rect1(ws, ring, rect, 25, 6, KNTCqhull_hybrid_close_subchain);
  std::vector<KNTarc *> got = results(ring, 'C');
  ASSERT_FALSE(got.empty());
  for (KNTarc *r : got) {
    EXPECT_EQ(KNTLcheck_inclusion(r->start / 10, r->end / 10, 25, 6), 1)
        << r->start << "-" << r->end;
    EXPECT_EQ(r->len, ring_len(r->start, r->end, 300));
  }
}

TEST_F(SearchTest, TopDownWithFewerThanFiveRectifiedBeadsRecordsNothing) {
  make(200, 40, 45, 50); /* M = 4 */
  ASSERT_EQ(rect->len, 4);
  KNTL_TDloc_rect1(ws, ring, rect, -2, -2, search_counting_close);
  EXPECT_EQ(ring->next, nullptr);
  EXPECT_TRUE(search_close_log.empty());
}

TEST_F(SearchTest, TopDownWithCoincidingBracketEndsRecordsNothing) {
  make(300, 120, 60, 10);
  KNTL_TDloc_rect1(ws, ring, rect, 29, 29, KNTCqhull_hybrid_close_subchain); /* last row */
  EXPECT_EQ(ring->next, nullptr);
  EXPECT_EQ(ws->id->target_knot.k_id, 1); /* the bracket is the whole ring */
}

TEST_F(SearchTest, UnknottedBracketLeavesAHullServiceItStartedDown) {
  make(300, 120, 60, 10);
  testing::internal::CaptureStderr();
  KNTL_TDloc_rect1(ws, ring, rect, 22, 27, KNTCqhull_hybrid_close_subchain);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ring->next, nullptr);
}

TEST(SearchDeath, RefusesChainsWithoutCoordinates) {
  KNTarc good = KNTarc_DEFAULT, bad = KNTarc_DEFAULT;
  double **c = d2t(5, 3);
  int index[5] = {0, 1, 2, 3, 4};
  KNTadd_coord(5, c, index, &good);
  free_d2t(c);
  struct {
    search_fn fn;
    const char *prefix;
  } schemes[] = {{KNTL_BUloc_rect1, "KNTLloc_shrt_knot_rect."},
                 {KNTL_UNSloc_rect1, "KNTLloc_shrt_knot_rect."},
                 {KNTL_TDloc_rect1, "KNTLloc_shrtcnt_knot."}};
  for (auto &s : schemes) {
    EXPECT_DEATH(
        torvex_test::as_program(
            [&] { s.fn(nullptr, &bad, &good, -2, -2, KNTCbridge_close_subchain); }),
        run_frame_regex(std::string(s.prefix) + " knt_ptr is not correctly initialized!\n"));
    EXPECT_DEATH(
        torvex_test::as_program(
            [&] { s.fn(nullptr, &good, &bad, -2, -2, KNTCbridge_close_subchain); }),
        run_frame_regex(std::string(s.prefix) + " knt_rect is not correctly initialized!\n"));
  }
  KNTfree_arc(&good);
}

/* ---- stop rules driven by a scripted closure: arc a -> b is a trefoil
 * exactly when it covers every bead of the site [site_lo, site_hi] ---- */

namespace {

int script_n = 0, site_lo = 0, site_hi = 0, script_calls = 0;
bool script_first_knotted = false;          /* the first closure (the bracket) knotted */
std::set<std::pair<int, int>> script_holes; /* covering arcs that close unknotted */

bool script_covers(int a, int b) {
  if (a == b) return true;
  const int span = ((b - a) % script_n + script_n) % script_n;
  for (int x = site_lo; x <= site_hi; x++)
    if (((x - a) % script_n + script_n) % script_n > span) return false;
  return true;
}

bool script_rule(int a, int b) {
  if (script_calls++ == 0 && script_first_knotted) return true;
  return script_covers(a, b) && !script_holes.count({a, b});
}

std::set<std::pair<int, int>> ends_of(KNTarc *ring, char type) {
  std::set<std::pair<int, int>> out;
  for (KNTarc *r : results(ring, type)) out.insert({r->start, r->end});
  return out;
}

class ScriptedSearchTest : public ::testing::Test {
 protected:
  KNTarc *ring = nullptr, *rect = nullptr;
  KNT_ws *ws = nullptr;

  void make(int n, int lo, int hi, bool first_knotted) {
    int seed = 99;
    test_seed(seed);
    script_n = n, site_lo = lo, site_hi = hi, script_calls = 0;
    script_first_knotted = first_knotted;
    search_script_knotted = script_rule;
    ring = search_knotted_ring(n, 0, 0);
    ring->knot_type = {1, {3, 7}};
    ring->flag_knot_type = 1;
    rect = search_subsample(ring, 1);
    KNTID_ws_var v = {250, 1000, 0};
    ws = test_fresh_ws(v);
    search_close_log.clear();
  }
  void TearDown() override {
    search_script_knotted = nullptr;
    script_holes.clear();
    KNTfree_arc(ring);
    KNTfree_arc(rect);
  }
};

} // namespace

TEST_F(ScriptedSearchTest, EqualShortestArcsAllRecordedOnceByEverySchemeLongerNot) {
  make(24, 10, 13, false); /* (10, 13) has 3 segments: too short to try */
  KNTL_BUloc_rect1(ws, ring, rect, -2, -2, search_scripted_close);
  const std::set<std::pair<int, int>> want = {{9, 13}, {10, 14}};
  EXPECT_EQ(ends_of(ring, 'S'), want);
  EXPECT_EQ(results(ring, 'S').size(), 2u);
  EXPECT_EQ(KNTtype_get(ring, 9, 13), 1);
  EXPECT_EQ(KNTtype_get(ring, 13, 9), 0);
  EXPECT_EQ(KNTtype_get(ring, 11, 15), 0); /* same length, identified unknotted */
  EXPECT_EQ(KNTtype_get(ring, 9, 12), -2); /* 3 segments: never looked at */

  KNTL_UNSloc_rect1(ws, ring, rect, -2, -2, search_scripted_close);
  EXPECT_EQ(ends_of(ring, 'U'), want);
  KNTL_TDloc_rect1(ws, ring, rect, -2, -2, search_scripted_close);
  EXPECT_EQ(ends_of(ring, 'C'), want);
  EXPECT_EQ(results(ring, 'C').size(), 2u);
  for (KNTarc *r : results(ring, 'C')) EXPECT_EQ(r->len, 4);

  /* Each end pair is closed once for identification; the bottom-up and
   * unsafe results are closed once more each. */
  std::map<std::pair<int, int>, int> count;
  for (auto &p : search_close_log) count[p]++;
  for (auto &p : want) count[p] -= 2;
  for (auto &c : count) EXPECT_LE(c.second, 1) << c.first.first << "-" << c.first.second;
}

TEST_F(ScriptedSearchTest, OnlyQualifyingArcOutsideBracketsRecordedOnceBottomUp) {
  /* The bracket 2 .. 8 closes to a trefoil, but no arc inside it does: the
   * only qualifying arcs cover beads 10 .. 14 and lie outside. */
  make(20, 10, 14, true);
  KNTL_BUloc_rect1(ws, ring, rect, 2, 8, search_scripted_close);
  std::vector<KNTarc *> bu = results(ring, 'S');
  ASSERT_EQ(bu.size(), 1u);
  EXPECT_TRUE(script_covers(bu[0]->start, bu[0]->end));
  EXPECT_FALSE(script_covers(bu[0]->end, bu[0]->start));

  /* The unsafe search takes the whole length class of the outside arcs:
   * every arc of at least 4 segments that covers the site, including the
   * twenty whole-ring arcs. */
  script_calls = 0; /* its own bracket closure comes first again */
  KNTL_UNSloc_rect1(ws, ring, rect, 2, 8, search_scripted_close);
  std::set<std::pair<int, int>> want;
  for (int i = 0; i < 20; i++)
    for (int j = 0; j < 20; j++) {
      const bool inside = 2 <= i && i < j && j <= 8;
      const int arclen = j > i ? j - i : j + 20 - i;
      if (!inside && arclen >= 4 && script_covers(i, j)) want.insert({i, j});
    }
  EXPECT_EQ(ends_of(ring, 'U'), want);
  EXPECT_EQ(results(ring, 'U').size(), want.size());
  for (KNTarc *u : results(ring, 'U')) EXPECT_EQ(u->knot_type.k_id, 1);
}

TEST_F(ScriptedSearchTest, TopDownNeverExaminesAnArcWhoseParentsAreNotGood) {
  /* (9, 13) qualifies, but both arcs it arises from, (8, 13) and (9, 14),
   * close unknotted: the top-down search never reaches it. */
  make(24, 10, 13, false);
  script_holes = {{8, 13}, {9, 14}};
  KNTL_TDloc_rect1(ws, ring, rect, -2, -2, search_scripted_close);
  EXPECT_EQ(ends_of(ring, 'C'), (std::set<std::pair<int, int>>{{10, 14}}));
  EXPECT_EQ(KNTtype_get(ring, 9, 13), -2);
  KNTL_BUloc_rect1(ws, ring, rect, -2, -2, search_scripted_close);
  EXPECT_EQ(ends_of(ring, 'S'), (std::set<std::pair<int, int>>{{9, 13}, {10, 14}}));
}

/* ---------------- lattice rings: flat candidate arcs ---------------- */

namespace {

/* A lattice trefoil prepared as the ring locator does: centred, turned by
 * a random rotation, identified; a subsample as its rectified stand-in. */
class LatticeSearchTest : public SearchTest {
 protected:
  void make(int scale, int stride) {
    int seed = 1;
    test_seed(seed);
    ring = curve_ring(curve_lattice_trefoil(scale));
    KNTLcentre_rotate_random(test_rng(), ring);
    prepare(stride);
  }
  /* Cache entries of flat arcs: every one unknotted, none ever closed. */
  int flat_entries_unknotted_and_unclosed() {
    std::set<std::pair<int, int>> closed(search_close_log.begin(), search_close_log.end());
    int flat = 0;
    for (int a = 0; a < ring->len; a++)
      for (int b = 0; b < ring->len; b++) {
        if (a == b || KNTtype_get(ring, a, b) == -2) continue;
        const int beads = b > a ? b - a + 1 : b - a + ring->len + 1;
        if (beads < 4 || !KNTLsubchain_is_flat(ring, a, b)) continue;
        flat++;
        EXPECT_EQ(KNTtype_get(ring, a, b), 0) << a << "-" << b;
        EXPECT_EQ(closed.count({a, b}), 0u) << a << "-" << b;
      }
    return flat;
  }
};

void expect_trefoils(const std::vector<KNTarc *> &got, const char *scheme) {
  ASSERT_FALSE(got.empty()) << scheme;
  for (KNTarc *r : got) {
    EXPECT_EQ(r->knot_type.k_id, 1) << scheme;
    EXPECT_EQ(r->knot_type.Adets[0], 3) << scheme;
    EXPECT_EQ(r->knot_type.Adets[1], 7) << scheme;
  }
}

} // namespace

TEST_F(LatticeSearchTest, EverySchemeFindsTheTrefoilWithoutClosingFlatArcs) {
  make(1, 3);
  ASSERT_EQ(ring->len, 96);
  ASSERT_EQ(ring->knot_type.k_id, 1);
  KNTL_BUloc_rect1(ws, ring, rect, -2, -2, search_counting_close);
  expect_trefoils(results(ring, 'S'), "bottom-up");
  KNTL_UNSloc_rect1(ws, ring, rect, -2, -2, search_counting_close);
  expect_trefoils(results(ring, 'U'), "unsafe");
  KNTL_TDloc_rect1(ws, ring, rect, -2, -2, search_counting_close);
  expect_trefoils(results(ring, 'C'), "top-down");
  /* Plenty of flat arcs were met, and none was handed to the closure. */
  EXPECT_GT(flat_entries_unknotted_and_unclosed(), 10);
  for (auto &p : search_close_log) EXPECT_FALSE(KNTLsubchain_is_flat(ring, p.first, p.second));
}

TEST_F(LatticeSearchTest, TopDownAloneOnTheLargerRing) {
  make(2, 6); /* 192 beads */
  KNTL_TDloc_rect1(ws, ring, rect, -2, -2, search_counting_close);
  expect_trefoils(results(ring, 'C'), "top-down");
  EXPECT_GT(flat_entries_unknotted_and_unclosed(), 0);
}

TEST_F(LatticeSearchTest, FlatBracketIsUnknottedWithoutAClosure) {
  make(1, 2);
  /* Rectified beads 4 .. 6 stand for ring beads 8 .. 12: a straight run of
   * lattice steps and a turn, flat. */
  ASSERT_TRUE(KNTLsubchain_is_flat(ring, rect->index[4], rect->index[6]));
  testing::internal::CaptureStderr();
  KNTL_BUloc_rect1(ws, ring, rect, 4, 6, search_counting_close);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("No knot is present between beads 8 and 12"), std::string::npos) << err;
  EXPECT_TRUE(search_close_log.empty());
  EXPECT_TRUE(results(ring, 'S').empty());
}

TEST_F(LatticeSearchTest, AFlatArcStillClosesWhenAsked) {
  /* The searches never ask; the closure, asked, closes it without a word. */
  make(1, 2);
  ASSERT_TRUE(KNTLsubchain_is_flat(ring, 7, 12));
  testing::internal::CaptureStderr();
  KNTarc loop = KNTCqhull_hybrid_close_subchain(test_ws(), ring, 7, 12);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(KNTCclosed_flat(&loop), 1);
  EXPECT_GE(loop.len, 6);
  KNTfree_arc(&loop);
}
