/* KNT_map: knot cores, tails and slipknots of chains built for it, the core
 * read from the knotted block of a map made by hand, and the
 * map's independence of the workers and of the generator's history. */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "KNT_identify.h"
#include "test_ws.h"
#include "KNT_map.h"
#include "prng.h"
#include "protein_fixtures.h"

namespace {

struct map_case {
  const char *name;
  curve_pts chain;
  int knot_first, knot_last;
  const char *whole; /* knot of the whole chain */
  int min_depth, max_depth;
  const char *slipknot; /* "" for none, "*" for any */
};

std::string name_of(KNTid id) {
  char s[64];
  KNTID_get_rolfsen(s, sizeof s, id);
  return s;
}

KNTMAP_map map_of(const curve_pts &c, int stride, int workers, int seed = 7) {
  KNTID_ws_var v = {2000, 1000, 0};
  KNT_ws *ws = test_fresh_ws(v);
  KNTarc *chain = curve_chain(c);
  const KNTMAP_options opt = {0, stride, seed, workers};
  KNTMAP_map m = KNTMAP_compute(chain, opt, ws);
  KNTfree_arc(chain);
  return m;
}

map_case make_case(const char *name, int which) {
  map_case c{name, {}, 0, 0, "", 0, 0, ""};
  switch (which) {
    case 0: /* deep trefoil: long tails on both sides */
      c.chain = prot_open_knot(2, kProtTrefoil, 12, 40, 40, &c.knot_first, &c.knot_last);
      c.whole = "3_1", c.min_depth = 40, c.max_depth = 80;
      break;
    case 1: /* shallow trefoil: 3 beads from the N end */
      c.chain = prot_open_knot(2, kProtTrefoil, 12, 3, 50, &c.knot_first, &c.knot_last);
      c.whole = "3_1", c.min_depth = 0, c.max_depth = 20;
      break;
    case 2: /* unknotted chain threaded back through its own trefoil */
      c.chain = prot_slipknot(20, &c.knot_first, &c.knot_last);
      c.whole = "UN", c.slipknot = "3_1";
      break;
    case 3:
      c.chain = prot_open_knot(3, kProt52, 8, 30, 30, &c.knot_first, &c.knot_last);
      c.whole = "5_2", c.min_depth = 30, c.max_depth = 80, c.slipknot = "*";
      break;
    case 4:
      c.chain = prot_open_knot(4, kProt61, 6, 30, 30, &c.knot_first, &c.knot_last);
      c.whole = "6_1", c.min_depth = 30, c.max_depth = 80, c.slipknot = "*";
      break;
    default: { /* a trefoil, then a trefoil slipknot further along */
      int sf, sl;
      c.chain = prot_knot_and_slipknot(&sf, &sl);
      prot_open_knot(2, kProtTrefoil, 12, 30, 30, &c.knot_first, &c.knot_last);
      c.whole = "3_1", c.min_depth = 30, c.max_depth = 80, c.slipknot = "3_1";
      break;
    }
  }
  return c;
}

class KnotCores : public ::testing::TestWithParam<int> {};

TEST_P(KnotCores, CoreTailsAndSlipknotAsBuilt) {
  const map_case c = make_case("", GetParam());
  const KNTMAP_map m = map_of(c.chain, 1, 1);
  const KNTMAP_summary &s = m.summary;
  const int N = (int)c.chain.size();
  EXPECT_EQ(name_of(s.whole), c.whole);
  if (std::string(c.whole) != "UN") {
    /* The core is the shortest subchain of the chain's knot, inside the
     * knotted part; the tails are what lies outside it. */
    ASSERT_GE(s.core_start, c.knot_first);
    ASSERT_LE(s.core_end, c.knot_last);
    EXPECT_EQ(s.core_length, s.core_end - s.core_start);
    EXPECT_EQ(s.n_tail, s.core_start);
    EXPECT_EQ(s.c_tail, N - 1 - s.core_end);
    EXPECT_EQ(s.depth, std::min(s.n_tail, s.c_tail));
    EXPECT_GE(s.depth, c.min_depth);
    EXPECT_LE(s.depth, c.max_depth);
    for (const KNTMAP_cell &cell : m.cells) {
      if (cell.end - cell.start < s.core_length) {
        EXPECT_NE(cell.id.k_id, s.whole.k_id);
      }
    }
  } else {
    EXPECT_EQ(s.core_start, -1);
  }
  if (c.slipknot[0] == '\0') {
    EXPECT_EQ(s.slipknot, 0);
  } else {
    ASSERT_EQ(s.slipknot, 1);
    if (c.slipknot[0] != '*') {
      EXPECT_EQ(name_of(s.slip_knot), c.slipknot);
    }
    /* The knotted loop has the slipknot's type; extended by the slip loop
     * the chain has its own type again. */
    const KNTMAP_cell *loop = KNTMAP_find(m, s.loop_start, s.loop_end);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(name_of(loop->id), name_of(s.slip_knot));
    if (std::string(c.whole) == "UN") {
      EXPECT_GE(s.loop_start, c.knot_first);
      EXPECT_LE(s.loop_end, c.knot_last);
      ASSERT_GE(s.slip_start, 0);
      const int a = s.slip_start == s.loop_end ? s.loop_start : s.slip_start;
      const int b = s.slip_start == s.loop_end ? s.slip_end : s.loop_end;
      EXPECT_EQ(name_of(KNTMAP_find(m, a, b)->id), "UN");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Chains, KnotCores, ::testing::Values(0, 1, 2, 3, 4, 5));

TEST(KnotCores, ShallowKnotIsShallowOnItsOwnSide) {
  const map_case c = make_case("", 1);
  const KNTMAP_summary s = map_of(c.chain, 1, 1).summary;
  EXPECT_LT(s.n_tail, s.c_tail);
  EXPECT_EQ(s.depth, s.n_tail);
}

bool same_cells(const KNTMAP_map &a, const KNTMAP_map &b) {
  if (a.cells.size() != b.cells.size()) return false;
  for (size_t i = 0; i < a.cells.size(); ++i) {
    const KNTMAP_cell &x = a.cells[i], &y = b.cells[i];
    if (x.start != y.start || x.end != y.end || x.id.k_id != y.id.k_id ||
        x.id.Adets[0] != y.id.Adets[0] || x.id.Adets[1] != y.id.Adets[1])
      return false;
  }
  return true;
}

TEST(KnotMap, SameForAnyNumberOfWorkersAndAnyEarlierDraws) {
  const map_case c = make_case("", 3);
  const KNTMAP_map one = map_of(c.chain, 3, 1);
  EXPECT_TRUE(same_cells(one, map_of(c.chain, 3, 4)));
  int seed = 99;
  test_seed(seed);
  for (int i = 0; i < 1000; ++i) test_real1();
  prng before{}, after{};
  before = test_state();
  EXPECT_TRUE(same_cells(one, map_of(c.chain, 3, 1)));
  after = test_state();
  /* The run's own sequence goes on as if no map had been drawn. */
  EXPECT_EQ(memcmp(before.iran, after.iran, sizeof before.iran), 0);
  EXPECT_EQ(before.kounter, after.kounter);
  EXPECT_EQ(before.ic, after.ic);
  EXPECT_EQ(before.iran1, after.iran1);
}

TEST(KnotMap, StrideKeepsTheLastBeadAndCountsEveryPair) {
  const map_case c = make_case("", 0);
  const int N = (int)c.chain.size();
  const KNTMAP_map m = map_of(c.chain, 10, 1);
  ASSERT_EQ(m.ends.back(), N - 1);
  const size_t E = m.ends.size();
  EXPECT_EQ(m.cells.size(), E * (E - 1) / 2);
  /* the core of a strided map is moved to bead resolution: that of stride 1 */
  const KNTMAP_summary full = map_of(c.chain, 1, 1).summary;
  EXPECT_EQ(m.summary.core_start, full.core_start);
  EXPECT_EQ(m.summary.core_end, full.core_end);
  EXPECT_EQ(m.summary.depth, full.depth);
  EXPECT_EQ(KNTMAP_default_stride(KNTMAP_FULL_BEADS), 1);
  EXPECT_EQ(KNTMAP_default_stride(KNTMAP_FULL_BEADS + 1), 2);
}

} // namespace

namespace {

/* A map of an open chain of n beads at stride 1 whose cells are all of
 * type base but those given (start, end, probability) of type knot, and
 * the whole chain, of type whole. Table rows: 1 is 3_1, 4 is 5_2. */
KNTMAP_map hand_map(int n, const std::vector<std::array<double, 3>> &knotted, int knot = 1,
                    int whole = 1, int base = 0) {
  KNTMAP_map m;
  m.beads = n;
  m.ring = 0;
  m.stride = 1;
  for (int i = 0; i < n; i++) m.ends.push_back(i);
  m.summary.whole = KNTID_get_knot_from_id(whole);
  for (int a = 0; a < n; a++)
    for (int b = a + 1; b < n; b++) {
      KNTMAP_cell c{a, b, KNTID_get_knot_from_id(base)};
      if (a == 0 && b == n - 1) c.id = m.summary.whole;
      for (const auto &k : knotted)
        if ((int)k[0] == a && (int)k[1] == b) {
          c.id = KNTID_get_knot_from_id(knot);
          c.probability = (float)k[2];
        }
      m.cells.push_back(c);
    }
  return m;
}

/* Cells a0..a1 x b0..b1 (probability 1). */
std::vector<std::array<double, 3>> square(int a0, int a1, int b0, int b1) {
  std::vector<std::array<double, 3>> out;
  for (int a = a0; a <= a1; a++)
    for (int b = b0; b <= b1; b++) out.push_back({(double)a, (double)b, 1.0});
  return out;
}

TEST(KnotMapSlipknot, AKnottedLoopThatAnExtensionUndoes) {
  const int n = 16;
  const struct {
    const char *what;
    std::vector<std::array<double, 3>> loop;
    int whole, base; /* table rows */
    int slipknot, loop_start, loop_end, slip_start, slip_end;
  } cases[] = {
      /* A trefoil region in an unknotted chain: every extension undoes it. */
      {"3_1 in an unknotted chain", square(3, 4, 8, 9), 0, 0, 1, 4, 8, 8, 10},
      /* The same region in a 5_2 chain whose other cells are 5_2: the
       * trefoil only grows into the chain's knot. */
      {"3_1 growing into a 5_2 chain", square(3, 4, 8, 9), 4, 4, 0, -1, -1, -1, -1},
      /* In a 5_2 chain whose other cells are unknotted, extending the
       * trefoil unties it: a slipknot in a knotted chain. */
      {"3_1 untied inside a 5_2 chain", square(3, 4, 8, 9), 4, 0, 1, 4, 8, 8, 10},
      /* One knotted cell alone is one closure's accident. */
      {"an isolated knotted cell", square(5, 5, 9, 9), 0, 0, 0, -1, -1, -1, -1},
  };
  for (const auto &c : cases) {
    KNTMAP_map m = hand_map(n, c.loop, 1, c.whole, c.base);
    KNTMAP_summarise(&m);
    SCOPED_TRACE(c.what);
    const KNTMAP_summary &s = m.summary;
    EXPECT_EQ(s.slipknot, c.slipknot);
    EXPECT_EQ(s.loop_start, c.loop_start);
    EXPECT_EQ(s.loop_end, c.loop_end);
    EXPECT_EQ(s.slip_start, c.slip_start);
    EXPECT_EQ(s.slip_end, c.slip_end);
    if (c.slipknot) {
      EXPECT_EQ(name_of(s.slip_knot), "3_1");
    }
  }
}

TEST(KnotMapCore, ReadFromTheConnectedKnottedBlockNeverAnIsolatedCell) {
  const int n = 12;
  /* A staircase of knotted cells from the whole chain down to (3, 8). */
  std::vector<std::array<double, 3>> block;
  for (int a = 0; a <= 3; a++)
    for (int b = 8; b <= n - 1; b++) block.push_back({(double)a, (double)b, 1.0});
  const struct {
    const char *what;
    std::vector<std::array<double, 3>> extra;
    int start, end;
  } cases[] = {
      {"block alone", {}, 3, 8},
      {"an isolated shorter cell", {{5, 7, 1.0}}, 3, 8},
      {"a shorter cell joined to the block", {{3, 7, 1.0}}, 3, 7},
      {"a joined shorter cell of a minority type", {{3, 7, 0.4}}, 3, 8},
      {"a joined shorter cell of half the closures", {{3, 7, 0.5}}, 3, 7},
  };
  for (const auto &c : cases) {
    std::vector<std::array<double, 3>> cells = block;
    cells.insert(cells.end(), c.extra.begin(), c.extra.end());
    KNTMAP_map m = hand_map(n, cells);
    KNTMAP_summarise(&m);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(m.summary.core_start, c.start);
    EXPECT_EQ(m.summary.core_end, c.end);
    EXPECT_EQ(m.summary.depth, std::min(c.start, n - 1 - c.end));
  }
}

/* A trefoil over beads 2..5, then a trefoil slipknot over 9..12 that the
 * chain after bead 13 unties: the subchains holding both knots (a 5_2 here
 * stands in for their sum) cut the first knot's cells off from the whole
 * chain's, but they reach the chain's start; the slipknot's do not. */
TEST(KnotMapCore, AKnotBeforeASlipknotOfItsOwnTypeIsTheCore) {
  const int n = 16;
  std::vector<std::array<double, 3>> trefoils;
  for (int a = 0; a <= 2; a++)
    for (int b = 5; b < n; b++)
      if (b < 12 || b >= 14) trefoils.push_back({(double)a, (double)b, 1.0});
  for (int a = 3; a <= 9; a++)
    for (int b = 12; b < 14; b++) trefoils.push_back({(double)a, (double)b, 1.0});
  KNTMAP_map m = hand_map(n, trefoils);
  for (KNTMAP_cell &c : m.cells)
    if (c.start <= 2 && c.end >= 12 && c.end < 14) c.id = KNTID_get_knot_from_id(4);
  KNTMAP_summarise(&m);
  const KNTMAP_summary &s = m.summary;
  EXPECT_EQ(std::vector<int>({s.core_start, s.core_end, s.depth}), std::vector<int>({2, 5, 2}));
  ASSERT_EQ(s.slipknot, 1);
  EXPECT_EQ(name_of(s.slip_knot), "3_1");
  EXPECT_EQ(std::vector<int>({s.loop_start, s.loop_end, s.slip_start, s.slip_end}),
            std::vector<int>({9, 12, 12, 14}));
}

/* A ring's map of n beads at stride 1: every arc that runs over beads
 * lo..hi is a trefoil (the ring's knot), every other unknotted, but the
 * given extra arcs, trefoils too. */
KNTMAP_map hand_ring_map(int n, int lo, int hi, const std::vector<std::array<int, 2>> &extra) {
  KNTMAP_map m;
  m.beads = n;
  m.ring = 1;
  m.stride = 1;
  for (int i = 0; i < n; i++) m.ends.push_back(i);
  m.summary.whole = KNTID_get_knot_from_id(1);
  auto covers = [n, lo, hi](int a, int b) {
    const int span = ((b - a) % n + n) % n, from = ((lo - a) % n + n) % n;
    return from + (hi - lo) <= span;
  };
  for (int a = 0; a < n; a++)
    for (int b = 0; b < n; b++) {
      if (a == b) continue;
      bool knot = covers(a, b);
      for (const auto &x : extra) knot = knot || (x[0] == a && x[1] == b);
      m.cells.push_back({a, b, KNTID_get_knot_from_id(knot ? 1 : 0)});
    }
  return m;
}

TEST(KnotMapCore, RingCoreFromTheConnectedBlockToo) {
  const int n = 14;
  const struct {
    const char *what;
    int lo, hi;
    std::vector<std::array<int, 2>> extra;
    int start, end;
  } cases[] = {
      {"block alone", 3, 8, {}, 3, 8},
      {"block across bead 0", 11, 16, {}, 11, 2},
      {"an isolated shorter arc", 3, 8, {{10, 12}}, 3, 8},
      {"an isolated arc across bead 0", 3, 8, {{13, 1}}, 3, 8},
      {"a shorter arc joined to the block", 3, 8, {{4, 8}}, 4, 8},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    KNTMAP_map m = hand_ring_map(n, c.lo % n, c.hi, c.extra);
    KNTMAP_summarise(&m);
    EXPECT_EQ(m.summary.core_start, c.start);
    EXPECT_EQ(m.summary.core_end, c.end);
    EXPECT_EQ(m.summary.core_length, ((c.end - c.start) % n + n) % n);
    EXPECT_EQ(m.summary.depth, -1); /* a ring has no tails */
  }
}

} // namespace
