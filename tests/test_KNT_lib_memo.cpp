/* The knot-type memo under the searches: on small rings and open chains,
 * with and without brackets, every scheme closes the same arcs in the same
 * order, leaves the same arcs in the memo and records the same results as
 * the full-table memo it replaced (values recorded with that memo). */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "KNT_closures.h"
#include "test_ws.h"
#include "KNT_identify.h"
#include "KNT_lib.h"
#include "KNT_qhull.h"
#include "prng.h"
#include "search_fixtures.h"

namespace {

typedef void (*search_fn)(KNT_ws *, KNTarc *, KNTarc *, int, int, KNTC_fnc);

struct fnv {
  uint64_t h = 1469598103934665603ull;
  void add(long long v) {
    for (int i = 0; i < 8; i++) {
      h ^= (uint64_t)(v >> (8 * i)) & 0xff;
      h *= 1099511628211ull;
    }
  }
};

/* What a run of searches did: closures asked for (count, and a digest of
 * their ends in order), arcs left in the memo (count, digest of start, end
 * and type in row order) and results (count, digest of ends, length, type). */
struct trace {
  size_t closures;
  uint64_t closure_digest;
  long long memo;
  uint64_t memo_digest;
  size_t found;
  uint64_t found_digest;
};

trace trace_of(KNTarc *chain) {
  trace t{search_close_log.size(), 0, 0, 0, 0, 0};
  fnv c, m, f;
  for (auto &p : search_close_log) {
    c.add(p.first);
    c.add(p.second);
  }
  for (int a = 0; a < chain->len; a++)
    for (int b = 0; b < chain->len; b++) {
      const short k = KNTtype_get(chain, a, b);
      if (k == -2) continue;
      t.memo++;
      m.add(a);
      m.add(b);
      m.add(k);
    }
  for (KNTarc *r = chain->next; r; r = r->next) {
    t.found++;
    f.add(r->arc_type);
    f.add(r->start);
    f.add(r->end);
    f.add(r->len);
    f.add(r->knot_type.k_id);
  }
  t.closure_digest = c.h;
  t.memo_digest = m.h;
  t.found_digest = f.h;
  return t;
}

struct memo_case {
  const char *name;
  int beads, knot_start, knot_beads, stride;
  bool open;          /* an open chain: searched inside brackets, as the linear program does */
  int st_p, end_p;    /* rectified brackets, -2 none; for an open chain -2 is the whole chain */
  const char *scheme; /* letters run in turn on one chain: b bottom-up, u unsafe, t top-down */
  trace expected;
};

class MemoPins : public ::testing::TestWithParam<memo_case> {};

TEST_P(MemoPins, SameClosuresMemoAndResults) {
  const memo_case &p = GetParam();
  int seed = 4242;
  test_seed(seed);
  KNTarc *chain = search_knotted_ring(p.beads, p.knot_start, p.knot_beads);
  if (p.open) chain->arc_type = 'L';
  KNTarc *rect = search_subsample(chain, p.stride);
  KNTID_ws_var v = {250, 1000, 0};
  KNT_ws *ws = test_fresh_ws(v);
  if (!p.open) KNTID_identify_knot(chain, ws->id);
  search_close_log.clear();
  int st = p.st_p, en = p.end_p;
  if (p.open && st == -2) {
    st = 0;
    en = rect->len - 1;
  }
  for (const char *s = p.scheme; *s; s++) {
    search_fn fn = *s == 'b' ? KNTL_BUloc_rect1 : *s == 'u' ? KNTL_UNSloc_rect1 : KNTL_TDloc_rect1;
    fn(ws, chain, rect, st, en, search_counting_close);
  }
  const trace t = trace_of(chain);
  SCOPED_TRACE(testing::Message() << "got {" << t.closures << "u, 0x" << std::hex
                                  << t.closure_digest << "ull, " << std::dec << t.memo << ", 0x"
                                  << std::hex << t.memo_digest << "ull, " << std::dec << t.found
                                  << "u, 0x" << std::hex << t.found_digest << "ull}");
  EXPECT_EQ(t.closures, p.expected.closures);
  EXPECT_EQ(t.closure_digest, p.expected.closure_digest);
  EXPECT_EQ(t.memo, p.expected.memo);
  EXPECT_EQ(t.memo_digest, p.expected.memo_digest);
  EXPECT_EQ(t.found, p.expected.found);
  EXPECT_EQ(t.found_digest, p.expected.found_digest);
  if (p.stride == 1) { /* the full form */
    EXPECT_EQ(KNTtype_bytes(chain), 2LL * chain->len * chain->len);
  }
  KNTfree_arc(chain);
  KNTfree_arc(rect);
}

/* Strides of 10 beads make every arc length come in ties of many starts;
 * the wrapped bracket runs across the ring's first bead; a stride of 1
 * examines enough arcs for the memo to take its full-table form. */
INSTANTIATE_TEST_SUITE_P(
    Searches, MemoPins,
    ::testing::Values(
        memo_case{
            "ring_bottom_up",
            300,
            120,
            60,
            10,
            false,
            -2,
            -2,
            "b",
            {62u, 0x8ac561dbaace7423ull, 61, 0xe0bf7bc6babbac94ull, 1u, 0xc0e2c0d2c1018021ull}},
        memo_case{
            "ring_unsafe",
            300,
            120,
            60,
            10,
            false,
            -2,
            -2,
            "u",
            {61u, 0x9471ee4babeec7c1ull, 60, 0x132d378349d9864eull, 1u, 0x4548ff1dce4a3867ull}},
        memo_case{
            "ring_top_down",
            150,
            40,
            45,
            10,
            false,
            -2,
            -2,
            "t",
            {144u, 0x5a8ced58fbca6967ull, 184, 0x045c10ea2dbba3c2ull, 1u, 0x59f05419bfc27db1ull}},
        memo_case{
            "ring_all_three_share_the_memo",
            150,
            40,
            45,
            5,
            false,
            -2,
            -2,
            "but",
            {629u, 0x7babf4f2a48b6218ull, 715, 0x9bf1f902eb02fadaull, 3u, 0x633118f70116bf39ull}},
        memo_case{
            "ring_bracket",
            300,
            120,
            60,
            10,
            false,
            8,
            22,
            "bt",
            {111u, 0x2a36c37235938e07ull, 108, 0xf2901db1f21e0b35ull, 2u, 0x8b5090eb7ca31123ull}},
        memo_case{
            "ring_wrapped_bracket",
            300,
            270,
            60,
            10,
            false,
            25,
            6,
            "but",
            {67u, 0x9d3a258c665a15a9ull, 62, 0x773a2db6d39508baull, 3u, 0xa55aa3d2ac66dd5cull}},
        memo_case{"ring_unknotted_bracket",
                  300,
                  120,
                  60,
                  10,
                  false,
                  0,
                  9,
                  "bt",
                  {2u, 0x575b16c7091e2a03ull, 0, 0x14650fb0739d0383ull, 0u, 0x14650fb0739d0383ull}},
        memo_case{
            "open_chain",
            300,
            120,
            60,
            10,
            true,
            -2,
            -2,
            "but",
            {456u, 0x62cb20e1c7fb50c8ull, 460, 0x9306c52cd4c51a38ull, 3u, 0x32f5f1e6177d7e3full}},
        memo_case{
            "ring_every_bead",
            100,
            30,
            40,
            1,
            false,
            -2,
            -2,
            "bu",
            {2403u, 0x77770ce35c06767eull, 2401, 0xa16d5312a3ed2e7full, 2u, 0xe378108d1209ab45ull}},
        memo_case{
            "open_chain_bracket",
            300,
            120,
            60,
            6,
            true,
            15,
            40,
            "bu",
            {87u, 0xe3dcfd840c506e8dull, 83, 0x93a1a4bb26a616acull, 2u, 0x36b16d509336127dull}}),
    [](const testing::TestParamInfo<memo_case> &i) { return std::string(i.param.name); });

} // namespace

namespace {

/* The closure budget: within it a search does exactly what it does without
 * one; below what it needs, it makes exactly `budget` identification
 * closures, records nothing and says it stopped. KNTLarc_knot_type is not
 * budgeted. */
TEST(ClosureBudget, StopsExactlyAtTheBudgetAndOnlyThere) {
  struct {
    search_fn fn;
    char type;
    int beads, knot_start, knot_beads;
  } schemes[] = {{KNTL_BUloc_rect1, 'S', 300, 120, 60},
                 {KNTL_UNSloc_rect1, 'U', 300, 120, 60},
                 {KNTL_TDloc_rect1, 'C', 150, 40, 45}};
  for (const auto &sc : schemes) {
    std::vector<std::pair<int, int>> free_log;
    for (long long budget : {0LL, 1000000LL, 10LL}) {
      int seed = 4242;
      test_seed(seed);
      KNTarc *chain = search_knotted_ring(sc.beads, sc.knot_start, sc.knot_beads);
      KNTarc *rect = search_subsample(chain, 10);
      KNTID_ws_var v = {250, 1000, 0};
      KNT_ws *ws = test_fresh_ws(v);
      KNTID_identify_knot(chain, ws->id);
      search_close_log.clear();
      KNTLset_closure_budget(chain, budget);
      sc.fn(ws, chain, rect, -2, -2, search_counting_close);
      int found = 0;
      for (KNTarc *r = chain->next; r; r = r->next) found += r->arc_type == sc.type;
      if (budget == 10) {
        EXPECT_TRUE(KNTLsearch_stopped(chain)) << sc.type;
        EXPECT_EQ(search_close_log.size(), 10u) << sc.type;
        EXPECT_EQ(found, 0) << sc.type;
        EXPECT_EQ(chain->next, nullptr) << sc.type;
        /* not budgeted: closes what it needs */
        int a = 0, b = rect->index[rect->len / 2];
        while (KNTtype_get(chain, a, b) != -2) a++;
        const size_t before = search_close_log.size();
        EXPECT_GE(KNTLarc_knot_type(ws, chain, a, b, search_counting_close), 0);
        EXPECT_EQ(search_close_log.size(), before + 1) << sc.type;
      } else {
        EXPECT_FALSE(KNTLsearch_stopped(chain)) << sc.type;
        EXPECT_GT(found, 0) << sc.type;
        if (budget == 0) free_log = search_close_log;
        EXPECT_EQ(search_close_log, free_log) << sc.type; /* the same closures, in order */
      }
      KNTfree_arc(chain);
      KNTfree_arc(rect);
    }
  }
}

} // namespace
