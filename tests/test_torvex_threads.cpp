/* The library API from many threads at once, arc streams on any number of
 * threads, and cancellation: every result equal to the one-thread result. */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "curves.h"
#include "torvex/torvex.h"

namespace {

torvex::Chain chain_of(const curve_pts &pts, bool ring = true) {
  torvex::Chain c;
  c.ring = ring;
  for (const auto &p : pts) c.xyz.insert(c.xyz.end(), p.begin(), p.end());
  return c;
}

/* Everything a result file would show of a result. */
std::string text_of(const torvex::Result &r) {
  // Results are compared as one text, so a single check covers the type, the simplified size, the
  // stopped flags and the arcs. A field left out of this text is not compared by the tests below.
  std::string t = r.knot.name + " " + std::to_string(r.simplified_beads);
  for (const torvex::SearchResult &s : r.searches) {
    t += std::string(" | ") + torvex::search_name(s.search) + (s.stopped ? " stopped" : "");
    for (const torvex::Arc &a : s.arcs)
      t += " " + a.knot.name + " " + std::to_string(a.start) + ".." + std::to_string(a.end) + ":" +
           std::to_string(a.length);
  }
  return t;
}

/* Knots of about a hundred beads: rings and an open chain (small enough
 * for the ThreadSanitizer run of scripts/test.sh). */
std::vector<torvex::Chain> test_chains() {
  // The arguments are fixed, so each call builds the same chains. Only the last one passes false
  // and is open; the random walk is closed as a ring by the default argument.
  std::vector<torvex::Chain> out;
  out.push_back(chain_of(curve_rotated(curve_torus(2, 3, 120), 3)));
  out.push_back(chain_of(curve_rotated(curve_figure_eight(120), 5)));
  out.push_back(chain_of(curve_random_walk(150, 11)));
  out.push_back(chain_of(curve_rotated(curve_torus(2, 5, 150), 7), false));
  return out;
}

} // namespace

TEST(ApiThreads, ManyThreadsAtOnceGiveTheOneThreadResults) {
  const std::vector<torvex::Chain> chains = test_chains();
  torvex::Settings s;
  s.searches = {torvex::Search::BU, torvex::Search::TD};
  std::vector<std::string> expect;
  // The reference results are computed on this thread before any other is started.
  for (const torvex::Chain &c : chains) expect.push_back(text_of(torvex::locate(c, s)));
  const int kThreads = 8;
  // The outer vector gets its full size before the threads start and is not resized afterwards.
  // Each thread appends only to got[t], so no lock is needed.
  std::vector<std::vector<std::string>> got(kThreads);
  std::vector<std::thread> threads;
  // t is captured by value because the loop goes on changing it while the threads run. The other
  // variables are captured by reference and outlive the threads, which are joined below.
  for (int t = 0; t < kThreads; t++)
    threads.emplace_back([&, t] {
      torvex::Workspace w; /* odd threads: their own; even: the thread's default */
      // Only the second round is recorded. By then each workspace has already served all the
      // chains, so anything left over from earlier calls would show in the texts.
      for (int round = 0; round < 2; round++)
        for (size_t i = 0; i < chains.size(); i++) {
          // The start is shifted by the thread number: with four chains thread 1 takes 1, 2, 3, 0.
          // Neighbouring threads thus begin with different chains, and the check below repeats the
          // formula to find the expected text.
          const size_t k = (i + t) % chains.size();
          const torvex::Result r =
              t % 2 ? torvex::locate(chains[k], s, w) : torvex::locate(chains[k], s);
          if (round == 1) got[t].push_back(std::to_string(k) + " " + text_of(r));
        }
    });
  // got may be read only after all threads have been joined.
  for (std::thread &th : threads) th.join();
  for (int t = 0; t < kThreads; t++)
    for (size_t i = 0; i < chains.size(); i++) {
      const size_t k = (i + t) % chains.size();
      EXPECT_EQ(got[t][i], std::to_string(k) + " " + expect[k]) << "thread " << t;
    }
}

TEST(ApiThreads, IdentifyManyIsTheSameOnAnyNumberOfThreads) {
  std::vector<double> xyz;
  const int rings = 40, beads = 120;
  for (int i = 0; i < rings; i++) {
    // The remainder of i picks trefoil, random walk or figure-eight, and i itself also goes into
    // the rotation or the walk. Neighbouring rings are of different kinds, so results put in the
    // wrong places are likely to show.
    const curve_pts p = i % 3 == 0   ? curve_rotated(curve_torus(2, 3, beads), i)
                        : i % 3 == 1 ? curve_random_walk(beads, i)
                                     : curve_rotated(curve_figure_eight(beads), i);
    for (const auto &q : p) xyz.insert(xyz.end(), q.begin(), q.end());
  }
  torvex::Settings s;
  s.seed = 5;
  const std::vector<torvex::Knot> one = torvex::identify_many(xyz.data(), rings, beads, s);
  // Forty rings do not divide evenly among 7 threads, so that run also covers uneven shares.
  for (int threads : {2, 7, 0}) {
    s.threads = threads;
    const std::vector<torvex::Knot> many = torvex::identify_many(xyz.data(), rings, beads, s);
    ASSERT_EQ(many.size(), one.size());
    for (int i = 0; i < rings; i++) EXPECT_EQ(many[i].name, one[i].name) << i << " " << threads;
  }
}

/* With arc streams an arc's type is a function of the arc: the searches
 * give the same arcs on 1, 4 and 15 threads, rings and open chains, with
 * refinement and with a closure budget. */
TEST(ApiThreads, ArcStreamsDoNotDependOnTheThreads) {
  const std::vector<torvex::Chain> chains = test_chains();
  struct Case {
    const char *what;
    std::vector<torvex::Search> searches;
    bool refine;
    int budget;
  } cases[] = {{"bu", {torvex::Search::BU}, false, 0},
               {"all three, refined",
                {torvex::Search::BU, torvex::Search::TD, torvex::Search::UNS},
                true,
                0},
               {"budget", {torvex::Search::BU}, false, 40}};
  // Each case runs on every chain, with a one-thread run as its reference.
  for (const Case &c : cases)
    for (size_t i = 0; i < chains.size(); i++) {
      SCOPED_TRACE(std::string(c.what) + ", chain " + std::to_string(i));
      torvex::Settings s;
      s.seed = 3;
      s.searches = c.searches;
      s.refine = c.refine;
      s.closure_budget = c.budget;
      // Arc streams are on for the one-thread reference too, so that the thread count is the only
      // setting that changes between the compared runs.
      s.arc_streams = true;
      s.threads = 1;
      const std::string serial = text_of(torvex::locate(chains[i], s));
      for (int threads : {4, 15}) {
        s.threads = threads;
        EXPECT_EQ(text_of(torvex::locate(chains[i], s)), serial) << threads << " threads";
      }
    }
}

TEST(ApiThreads, ACancelledWorkspaceStopsAndGoesOnAfterReset) {
  const torvex::Chain ring = chain_of(curve_rotated(curve_torus(2, 3, 120), 3));
  torvex::Workspace w;
  // Cancelling before the call keeps timing out of the test: the request is already there when the
  // work begins.
  w.cancel();
  EXPECT_THROW(torvex::locate(ring, torvex::Settings(), w), torvex::Cancelled);
  torvex::Settings mapped;
  mapped.threads = 2;
  EXPECT_THROW(torvex::map(ring, mapped, w), torvex::Cancelled);
  // Neither exception cleared the request. It stays with the workspace, and later calls on it are
  // refused too, until reset_cancel.
  EXPECT_TRUE(w.cancelled());
  w.reset_cancel();
  EXPECT_EQ(torvex::locate(ring, torvex::Settings(), w).knot.name, "3_1");
}
