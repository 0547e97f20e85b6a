/* Knot types over random closures: deep, shallow and absent knots, slipknots,
 * the spectrum's independence of threads, the order of calls and the
 * generator's history, and the rules that stop a cell's closing early. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KNT_closures.h"
#include "KNT_map.h"
#include "KNT_randclose.h"
#include "protein_fixtures.h"
#include "test_ws.h"
#include "curves.h"
#include "prng.h"
#include "torvex/torvex.h"

namespace {

// Flattens the points into xyz as consecutive x, y, z triples and marks the chain open; a test
// that wants a ring sets ring to true on the result.
torvex::Chain open_chain(const curve_pts &c) {
  torvex::Chain ch;
  ch.ring = false;
  for (const auto &p : c) ch.xyz.insert(ch.xyz.end(), p.begin(), p.end());
  return ch;
}

/* A trefoil whose C end stops `inside` beads before the knotted part's end,
 * after an N tail of 40 beads. */
curve_pts trefoil_cut(int inside) {
  int f, l;
  curve_pts c = prot_open_knot(2, kProtTrefoil, 12, 40, 0, &f, &l);
  // l is the index of the knotted part's last bead, so l + 1 - inside beads remain and the last
  // one kept is l - inside; with inside = 8 that is bead l - 8. inside must not exceed l + 1,
  // since a negative size would turn into a huge unsigned one.
  c.resize(l + 1 - inside);
  return c;
}

// A type absent from the spectrum has share 0, so callers can compare the result without first
// asking whether the type occurred.
double share_of(const torvex::Knot &k, const std::string &name) {
  for (const auto &s : k.closures)
    if (s.name == name) return s.probability;
  return 0.0;
}

torvex::Knot dominant(const curve_pts &c, int seed, int closures = 100) {
  torvex::Settings s;
  s.seed = seed;
  s.closures = closures;
  return torvex::identify(open_chain(c), s);
}

// One chain with the outcome expected of it. The chain is held by value, so a case stays valid
// after the function that built it returns.
struct depth_case {
  const char *what;
  curve_pts chain;
  const char *name; /* the dominant type */
  double lo, hi;    /* bounds of its probability, every seed */
};

std::vector<depth_case> depth_cases() {
  // The fixtures must be given somewhere to write the knot's ends; these cases need only the
  // chains, so one pair serves them all and is never read here.
  int f, l;
  curve_pts arc = curve_circle(80, 20.0);
  arc.resize(60); /* an open arc of a circle */
  return {
      {"deep trefoil, long tails", prot_open_knot(2, kProtTrefoil, 12, 40, 40, &f, &l), "3_1", 0.9,
       1.0},
      {"shallow trefoil, 8 beads cut off its end", trefoil_cut(8), "3_1", 0.5, 0.85},
      {"trefoil cut 16 beads short", trefoil_cut(16), "UN", 0.6, 0.95},
      {"arc of a circle", arc, "UN", 1.0, 1.0},
      {"slipknot in an unknotted chain", prot_slipknot(20, &f, &l), "UN", 0.9, 1.0},
  };
}

TEST(RandomClosures, DominantTypeAndProbabilityFollowTheDepth) {
  for (const depth_case &c : depth_cases())
    for (int seed : {1, 2, 3, 4, 5}) {
      const torvex::Knot k = dominant(c.chain, seed);
      SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed));
      EXPECT_EQ(k.name, c.name);
      EXPECT_GE(k.probability, c.lo);
      EXPECT_LE(k.probability, c.hi);
      /* The spectrum: most frequent first, shares adding up to 1. */
      ASSERT_FALSE(k.closures.empty());
      EXPECT_EQ(k.closures.front().name, k.name);
      // Starting last at 1.0 also bounds the first share by 1. Equal neighbours pass, because the
      // order is only required not to rise.
      double sum = 0.0, last = 1.0;
      for (const auto &share : k.closures) {
        EXPECT_LE(share.probability, last);
        last = share.probability;
        sum += share.probability;
      }
      EXPECT_NEAR(sum, 1.0, 1e-9);
    }
}

// For independent closures a share near 0.7 out of 100 has a standard error of about 0.05, so the
// allowed spread of 0.3 over eight seeds leaves room for chance but not for a share that jumps
// with the seed.
TEST(RandomClosures, ShallowKnotIsStrictlyBetweenAndStableOverSeeds) {
  const curve_pts c = trefoil_cut(8);
  double lo = 1.0, hi = 0.0;
  for (int seed = 1; seed <= 8; seed++) {
    const double p = share_of(dominant(c, seed), "3_1");
    lo = std::min(lo, p);
    hi = std::max(hi, p);
  }
  // share_of gives 0 when no closure made a trefoil, so a single seed without one fails here; the
  // next check fails if some seed gave nothing but trefoils.
  EXPECT_GT(lo, 0.0);
  EXPECT_LT(hi, 1.0);
  EXPECT_LT(hi - lo, 0.3) << "3_1 share from " << lo << " to " << hi;
}

TEST(RandomClosures, OneClosureAndRingsAreTheirOwnType) {
  torvex::Settings s;
  s.closures = 100;
  int f, l;
  torvex::Chain ring = open_chain(prot_open_knot(2, kProtTrefoil, 12, 0, 0, &f, &l));
  // open_chain marks its result open, so the flag is set afterwards. A ring has no ends to join,
  // hence one type with the whole share even though 100 closures are asked for.
  ring.ring = true;
  const torvex::Knot k = torvex::identify(ring, s);
  EXPECT_EQ(k.probability, 1.0);
  ASSERT_EQ(k.closures.size(), 1u);
  EXPECT_EQ(k.closures[0].name, k.name);
  /* Without the option nothing is filled in. */
  const torvex::Knot plain = torvex::identify(ring);
  EXPECT_EQ(plain.probability, 0.0);
  EXPECT_TRUE(plain.closures.empty());
}

/* The spectrum depends on the chain and the seed: not on the searches run
 * beside it, on what the workspace drew before, nor on the map's threads;
 * and the searches' arcs are those of a run without closures. */
TEST(RandomClosures, IndependentOfSearchesHistoryAndThreads) {
  const torvex::Chain c = open_chain(trefoil_cut(8));
  torvex::Settings s;
  s.seed = 3;
  s.closures = 50;
  // Runs before any searches are added to s, so this is the spectrum with no search beside it.
  const torvex::Knot alone = torvex::identify(c, s);
  torvex::Workspace w;
  // Puts the workspace's generator in a state unrelated to s.seed: seeded with 99, then moved on
  // by 17 draws. A spectrum that drew from this state would not be expected to match the one
  // above.
  prng_seed(&w.core()->rng, 99);
  for (int i = 0; i < 17; i++) prng_real1(&w.core()->rng);
  s.searches = {torvex::Search::BU, torvex::Search::TD};
  const torvex::Result r = torvex::locate(c, s, w);
  EXPECT_EQ(r.dominant.name, alone.name);
  EXPECT_EQ(r.dominant.probability, alone.probability);
  // Copied after the searches were set, so the two runs differ only in the number of closures and,
  // through w, in the workspace.
  torvex::Settings plain = s;
  plain.closures = 0;
  const torvex::Result p = torvex::locate(c, plain);
  // Stops the test on a mismatch, because the loop below indexes both lists with one counter.
  ASSERT_EQ(p.searches.size(), r.searches.size());
  for (size_t i = 0; i < p.searches.size(); i++)
    EXPECT_EQ(p.searches[i].arcs.size(), r.searches[i].arcs.size());
  EXPECT_EQ(p.searches[0].arcs[0].start, r.searches[0].arcs[0].start);
  EXPECT_EQ(p.searches[0].arcs[0].end, r.searches[0].arcs[0].end);
}

TEST(RandomClosures, MapCellsDoNotDependOnThreads) {
  int f, l;
  curve_pts c = prot_open_knot(2, kProtTrefoil, 12, 6, 6, &f, &l);
  KNTarc *chain[2];
  KNTMAP_map m[2];
  for (int t = 0; t < 2; t++) {
    // Each run gets its own fresh workspace, so the thread count, 1 and then 4, is the only
    // intended difference between the two maps.
    KNTID_ws_var v = {2000, 1000, 0};
    KNT_ws *ws = test_fresh_ws(v);
    chain[t] = curve_chain(c);
    KNTMAP_options opt = {0, 6, 5, t == 0 ? 1 : 4};
    opt.closures = 12;
    m[t] = KNTMAP_compute(chain[t], opt, ws);
    // The chain can go at once: the comparisons below read only the map.
    KNTfree_arc(chain[t]);
  }
  ASSERT_EQ(m[0].cells.size(), m[1].cells.size());
  // Guards against an empty success: two maps that both ignored the closures would agree as well.
  bool some_between = false;
  for (size_t i = 0; i < m[0].cells.size(); i++) {
    EXPECT_EQ(m[0].cells[i].id.k_id, m[1].cells[i].id.k_id);
    EXPECT_EQ(m[0].cells[i].probability, m[1].cells[i].probability);
    some_between |= m[0].cells[i].probability < 1.0f;
  }
  EXPECT_TRUE(some_between) << "no cell with a probability below 1: the closures were not used";
  EXPECT_EQ(m[0].closures, 12);
}

/* The stop rules at their bounds: n closures asked, k made, the two
 * largest counts. */
TEST(ClosureStop, RulesAtTheirBounds) {
  // In the decided rows two things must be settled. The leader must be beyond reach: 60 against 30
  // with 10 left gives at most 40, but with 31 left gives 61. Its half must be fixed too: 35 of 70
  // with 30 left may end at 35 or 65 of 100, so the run goes on, while 30 with 10 left ends at 40
  // at most.
  struct rule_case {
    const char *what;
    int stop, n, k, lead, second;
    bool stops;
  } cases[] = {
      {"all: not before n", KNTSP_ALL, 100, 99, 99, 0, false},
      {"all: at n", KNTSP_ALL, 100, 100, 100, 0, true},
      {"decided: the leader could still be caught", KNTSP_DECIDED, 100, 50, 50, 0, false},
      {"decided: uncatchable and past half", KNTSP_DECIDED, 100, 51, 51, 0, true},
      {"decided: 60 against 30 with 10 left", KNTSP_DECIDED, 100, 90, 60, 30, true},
      {"decided: 60 against 30 with 31 left", KNTSP_DECIDED, 121, 90, 60, 30, false},
      {"decided: leader settled, its half not", KNTSP_DECIDED, 100, 70, 35, 4, false},
      {"decided: leader settled, below half for sure", KNTSP_DECIDED, 100, 90, 30, 9, true},
      {"decided: odd n, exactly half out of reach", KNTSP_DECIDED, 101, 51, 51, 0, true},
      {"confident: too few closures", KNTSP_CONFIDENT, 100, 9, 9, 0, false},
      {"confident: ten of ten", KNTSP_CONFIDENT, 100, 10, 10, 0, true},
      {"confident: nine of ten", KNTSP_CONFIDENT, 100, 10, 9, 1, true},
      {"confident: eight of ten", KNTSP_CONFIDENT, 100, 10, 8, 2, false},
      {"confident: 36 of 60", KNTSP_CONFIDENT, 100, 60, 36, 24, false},
      {"confident: leader well below half", KNTSP_CONFIDENT, 100, 10, 1, 1, true},
      {"confident: as decided near the end", KNTSP_CONFIDENT, 100, 99, 51, 48, true},
  };
  for (const rule_case &c : cases)
    EXPECT_EQ(KNTSP_may_stop(c.stop, c.n, c.k, c.lead, c.second), c.stops) << c.what;
}

// A type is matched on k_id and both Adets values. One missing from the spectrum counts 0, so a
// type met only by the early run breaks the "at most the full count" check.
int count_of(const KNTSP_spectrum &s, KNTid id) {
  for (const KNTSP_share &x : s.shares)
    if (x.id.k_id == id.k_id && x.id.Adets[0] == id.Adets[0] && x.id.Adets[1] == id.Adets[1])
      return x.count;
  return 0;
}

// Exactly one half counts as holding it.
bool holds_half(const KNTSP_spectrum &s) { return KNTSP_probability(s) >= 0.5; }

/* A chain stopped early makes the first closures of the full run (its
 * counts at most the full ones) and, on deep, shallow and unknotted chains,
 * names the same dominant type; the exact rule also keeps whether it holds
 * half. */
TEST(ClosureStop, EarlyStopKeepsTheDominantTypeOfAllClosures) {
  for (const depth_case &c : depth_cases())
    for (int seed : {1, 2, 3}) {
      SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed));
      KNTID_ws_var v = {2000, 1000, 0};
      KNT_ws *ws = test_fresh_ws(v);
      KNTarc *chain = curve_chain(c.chain);
      KNTSP_spectrum sp[3];
      // The rule's value is also the index into sp, so the three constants must be distinct and
      // lie within 0 to 2.
      for (int stop : {KNTSP_ALL, KNTSP_DECIDED, KNTSP_CONFIDENT}) {
        // Reseeding before each rule makes all three runs draw the same sequence of closures.
        // Without it the shorter runs would not be the beginning of the full one, and comparing
        // counts type by type would mean nothing.
        prng_seed(&ws->rng, seed);
        sp[stop] = KNTSP_closures(ws, chain, 0, chain->len - 1, 100, stop);
      }
      KNTfree_arc(chain);
      EXPECT_EQ(sp[KNTSP_ALL].closures, 100);
      for (int stop : {KNTSP_DECIDED, KNTSP_CONFIDENT}) {
        EXPECT_LE(sp[stop].closures, 100);
        EXPECT_EQ(KNTSP_dominant(sp[stop]).k_id, KNTSP_dominant(sp[KNTSP_ALL]).k_id) << stop;
        for (const KNTSP_share &x : sp[stop].shares)
          EXPECT_LE(x.count, count_of(sp[KNTSP_ALL], x.id));
      }
      EXPECT_EQ(holds_half(sp[KNTSP_DECIDED]), holds_half(sp[KNTSP_ALL]));
      // Holds because both runs see the same closures and the confident rule is expected to stop
      // no later than the exact one.
      EXPECT_LE(sp[KNTSP_CONFIDENT].closures, sp[KNTSP_DECIDED].closures);
    }
}

// Builds a map with 30 closures a cell from a fresh workspace and chain, so successive calls share
// no generator state; the chain is freed before the map is returned.
KNTMAP_map closed_map(const curve_pts &c, int stop, int threads) {
  KNTID_ws_var v = {2000, 1000, 0};
  KNT_ws *ws = test_fresh_ws(v);
  KNTarc *chain = curve_chain(c);
  KNTMAP_options opt = {0, 3, 5, threads};
  opt.closures = 30;
  opt.closure_stop = stop;
  KNTMAP_map m = KNTMAP_compute(chain, opt, ws);
  KNTfree_arc(chain);
  return m;
}

/* Map cells stopped early: the same for any number of threads; with the
 * exact rule every cell's type and whether it holds half, and so the core,
 * tails and slipknot, are those of all closures. */
TEST(ClosureStop, MapCellsKeepTheirDecisionOnAnyThreads) {
  int f, l;
  const curve_pts c = prot_open_knot(2, kProtTrefoil, 12, 12, 4, &f, &l);
  const KNTMAP_map all = closed_map(c, KNTSP_ALL, 1);
  for (int stop : {KNTSP_DECIDED, KNTSP_CONFIDENT}) {
    const KNTMAP_map m1 = closed_map(c, stop, 1), m3 = closed_map(c, stop, 3);
    ASSERT_EQ(m1.cells.size(), all.cells.size());
    ASSERT_EQ(m3.cells.size(), all.cells.size());
    int earlier = 0;
    for (size_t i = 0; i < all.cells.size(); i++) {
      EXPECT_EQ(m3.cells[i].id.k_id, m1.cells[i].id.k_id);
      EXPECT_EQ(m3.cells[i].probability, m1.cells[i].probability);
      // Counts changed probabilities as the sign of an early stop. A cell that stopped early with
      // an unchanged share is not counted, so this is a lower bound.
      earlier += m1.cells[i].probability != all.cells[i].probability;
      // The confident rule may decide a single cell differently; per cell it is held only to
      // agreement between thread counts, and below to the same whole type, core and tails.
      if (stop != KNTSP_DECIDED) continue;
      SCOPED_TRACE(std::to_string(all.cells[i].start) + ".." + std::to_string(all.cells[i].end));
      EXPECT_EQ(m1.cells[i].id.k_id, all.cells[i].id.k_id);
      // Compares the side of the threshold, not the probabilities, which may differ after an early
      // stop.
      EXPECT_EQ(m1.cells[i].probability >= KNTMAP_CORE_PROBABILITY,
                all.cells[i].probability >= KNTMAP_CORE_PROBABILITY);
    }
    EXPECT_GT(earlier, 0) << stop << ": no cell stopped early";
    // Packing the numbers into vectors lets one failure print them all together.
    const KNTMAP_summary &a = all.summary, &s = m1.summary;
    EXPECT_EQ(std::vector<int>({s.whole.k_id, s.core_start, s.core_end, s.n_tail, s.c_tail}),
              std::vector<int>({a.whole.k_id, a.core_start, a.core_end, a.n_tail, a.c_tail}));
    if (stop == KNTSP_DECIDED) {
      EXPECT_EQ(std::vector<int>({s.slipknot, s.loop_start, s.loop_end, s.slip_start, s.slip_end}),
                std::vector<int>({a.slipknot, a.loop_start, a.loop_end, a.slip_start, a.slip_end}));
    }
  }
}

TEST(SphereClosure, PointsLieOnTheSphereAndTheArcStaysOnIt) {
  int f, l;
  KNTarc *chain = curve_chain(prot_open_knot(2, kProtTrefoil, 12, 5, 5, &f, &l));
  test_seed(4);
  KNTarc loop = KNTCsphere_close_subchain(test_ws(), chain, 0, chain->len - 1);
  // The closing points follow the chain's own beads, at indices chain->len up to loop.len - 1; the
  // loops below rely on this layout.
  ASSERT_EQ(loop.len, chain->len + KNTC_SPHERE_ARC_POINTS);
  // The radius is scaled from the loop's own Rc and distances are taken from its cm, so the
  // tolerance is relative to R as well.
  const double R = KNTC_SPHERE_CLOSE_FACT * loop.Rc;
  for (int k = chain->len; k < loop.len; k++) {
    double d = 0.0;
    for (int j = 0; j < 3; j++)
      d += (loop.coord[k][j] - loop.cm[j]) * (loop.coord[k][j] - loop.cm[j]);
    EXPECT_NEAR(std::sqrt(d), R, 1e-6 * R);
  }
  // Exact equality: closing must copy the beads, not shift or rescale them.
  for (int k = 0; k < chain->len; k++)
    for (int j = 0; j < 3; j++) EXPECT_EQ(loop.coord[k][j], chain->coord[k][j]);
  EXPECT_STREQ(loop.closure, "Sphere");
  // The loop is a local struct with coordinates of its own, so it is freed separately from the
  // chain.
  KNTfree_arc(&loop);
  KNTfree_arc(chain);
}

} // namespace
