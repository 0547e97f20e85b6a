/* Bead-exact refinement of the searches' arcs: rings with one tight trefoil
 * in a known stretch, searched on rectified stand-ins of several strides,
 * and the locator programs run with -e. */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "KNT_closures.h"
#include "test_ws.h"
#include "KNT_identify.h"
#include "KNT_lib.h"
#include "KNT_qhull.h"
#include "KNT_refine.h"
#include "curves.h"
#include "prng.h"
#include "run.h"
#include "search_fixtures.h"

namespace {

typedef void (*search_fn)(KNT_ws *, KNTarc *, KNTarc *, int, int, KNTC_fnc);

struct arc_ends {
  int s, e;
};

int ring_bonds(int s, int e, int n) { return e > s ? e - s : e + n - s; }

/* Offset of bead b from bead lo along the ring. */
int ring_offset(int b, int lo, int n) { return ((b - lo) % n + n) % n; }

/* One search on a rectified stand-in of the given stride, then refinement;
 * returns the arcs before and after. */
class RefineTest : public ::testing::Test {
 protected:
  KNTarc *ring = nullptr, *rect = nullptr;
  KNT_ws *ws = nullptr;

  void run(int n, int knot_start, int knot_beads, int stride, search_fn search, char id,
           bool complement, std::vector<arc_ends> *before, std::vector<arc_ends> *after) {
    int seed = 99;
    test_seed(seed);
    ring = search_knotted_ring(n, knot_start, knot_beads);
    rect = search_subsample(ring, stride);
    KNTID_ws_var v = {250, 1000, 0};
    ws = test_fresh_ws(v);
    KNTID_identify_knot(ring, ws->id);
    search(ws, ring, rect, -2, -2, KNTCqhull_hybrid_close_subchain);
    for (KNTarc *a = ring->next; a; a = a->next)
      if (a->arc_type == id) before->push_back({a->start, a->end});
    KNTRF_refine_arcs(ws, ring, rect, id, complement, -2, -2, KNTCqhull_hybrid_close_subchain);
    for (KNTarc *a = ring->next; a; a = a->next)
      if (a->arc_type == id) after->push_back({a->start, a->end});
  }
  short type(int s, int e) {
    const int n = ring->len;
    return KNTLarc_knot_type(ws, ring, (s % n + n) % n, (e % n + n) % n,
                             KNTCqhull_hybrid_close_subchain);
  }
  void TearDown() override { release(); }
  void release() {
    if (ring) KNTfree_arc(ring);
    if (rect) KNTfree_arc(rect);
    ring = rect = nullptr;
    ws = nullptr;
  }
};

struct refine_case {
  const char *name;
  search_fn search;
  char id;
  bool complement;
  int knot_start;           /* the trefoil's stretch starts here; near n it wraps */
  std::vector<int> strides; /* top-down is slow on fine stand-ins */
};

const int kBeads = 360, kKnot = 60;

const refine_case kCases[] = {
    {"bottom-up", KNTL_BUloc_rect1, 'S', true, 150, {4, 6, 9, 13}},
    {"bottom-up across bead 0", KNTL_BUloc_rect1, 'S', true, kBeads - 25, {4, 6, 9, 13}},
    {"top-down", KNTL_TDloc_rect1, 'C', true, 150, {13, 17}},
    {"unsafe", KNTL_UNSloc_rect1, 'U', false, 150, {4, 6, 9, 13}},
};

} // namespace

/* Arcs found on differently rectified chains refine to nearly one arc, on
 * the knot's stretch, never longer than found, and at a local minimum:
 * neither end can move in by one bead. */
TEST_F(RefineTest, ArcsFromEveryStrideMeetOnTheKnot) {
  for (const refine_case &c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<int> lengths;
    std::set<std::pair<int, int>> ends;
    for (int stride : c.strides) {
      SCOPED_TRACE(stride);
      std::vector<arc_ends> before, after;
      run(kBeads, c.knot_start, kKnot, stride, c.search, c.id, c.complement, &before, &after);
      ASSERT_FALSE(after.empty());
      ASSERT_LE(after.size(), before.size());
      int shortest_before = kBeads;
      for (const arc_ends &a : before)
        shortest_before = std::min(shortest_before, ring_bonds(a.s, a.e, kBeads));
      for (const arc_ends &a : after) {
        const int len = ring_bonds(a.s, a.e, kBeads);
        EXPECT_LE(len, shortest_before + stride);
        EXPECT_LE(ring_offset(a.e, c.knot_start, kBeads), kKnot);
        EXPECT_LT(ring_offset(a.s, c.knot_start, kBeads), ring_offset(a.e, c.knot_start, kBeads));
        const short k = type(a.s, a.e);
        EXPECT_GT(k, 0);
        if (c.complement) {
          EXPECT_EQ(type(a.e, a.s), 0);
        }
        const bool in_start = type(a.s + 1, a.e) == k && (!c.complement || type(a.e, a.s + 1) == 0);
        const bool in_end = type(a.s, a.e - 1) == k && (!c.complement || type(a.e - 1, a.s) == 0);
        EXPECT_FALSE(in_start);
        EXPECT_FALSE(in_end);
        lengths.push_back(len);
        ends.insert({a.s, a.e});
      }
      release();
    }
    const auto mm = std::minmax_element(lengths.begin(), lengths.end());
    EXPECT_LE(*mm.second - *mm.first, 3);
    /* settled: one arc, whatever the stride the search ran at */
    EXPECT_EQ(ends.size(), 1u);
  }
}

/* Each refined arc is no longer than the arc it came from. */
TEST_F(RefineTest, NeverLengthensAnArc) {
  std::vector<arc_ends> before, after;
  run(kBeads, 150, kKnot, 9, KNTL_BUloc_rect1, 'S', true, &before, &after);
  ASSERT_FALSE(after.empty());
  int shortest_before = kBeads, longest_after = 0;
  for (const arc_ends &a : before)
    shortest_before = std::min(shortest_before, ring_bonds(a.s, a.e, kBeads));
  for (const arc_ends &a : after)
    longest_after = std::max(longest_after, ring_bonds(a.s, a.e, kBeads));
  EXPECT_LE(longest_after, shortest_before);
}

/* With -e the ring and linear programs report the same bead-exact arc for
 * every seed, and say so in the settings line. */
TEST(RefineProgramTest, SeedsAgreeOnTheRefinedArc) {
  KNTarc *ring = search_knotted_ring(kBeads, 150, kKnot);
  curve_pts pts;
  for (int i = 0; i < ring->len; i++)
    pts.push_back({ring->coord[i][0], ring->coord[i][1], ring->coord[i][2]});
  KNTfree_arc(ring);
  /* The open chain: the ring cut open far from the knot. */
  curve_pts open(pts.begin() + 20, pts.end());
  open.insert(open.end(), pts.begin(), pts.begin() + 10);

  const struct {
    const char *program;
    std::string text;
  } runs[] = {{"Torvex_ring", curve_config_text(pts, true, 10)},
              {"Torvex_linear", curve_config_text(open, false, 10)}};
  const std::string dir = run_temp_dir("refine");
  for (const auto &r : runs) {
    SCOPED_TRACE(r.program);
    const std::string in = dir + "/chain.dat", out = dir + "/BU__chain.dat";
    run_write(in, r.text);
    std::set<std::string> refined;
    for (int seed : {1, 2, 3, 4}) {
      run_result res = run_program(r.program, {"-b", "-e", "-r", std::to_string(seed), in});
      ASSERT_EQ(res.status, 0) << res.err;
      const std::vector<std::string> lines = run_lines(run_read(out));
      ASSERT_EQ(lines.size(), 4u);
      EXPECT_NE(lines[1].find("refine: beads"), std::string::npos);
      refined.insert(lines[3]);
    }
    EXPECT_EQ(refined.size(), 1u) << *refined.begin();
  }
  run_remove_dir(dir);
}
