/* --arc-streams end to end: the result files do not depend on --threads,
 * for rings and open chains, with -e and with -j; and the option's refusals. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "curves.h"
#include "manager_fixtures.h"
#include "run.h"

namespace {

// Holds one file of rings and one of open chains, and turns a whole run into a single string
// through results(), so that a test compares two runs with one string comparison.
class ArcStreamsE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = run_temp_dir("arcstreams");
    // The generators need somewhere to store these two values; nothing here reads them.
    int a, b;
    std::string rings, chains;
    mgr_append_config(&rings, mgr_trefoil_ring(40, 80, &a, &b), true);
    mgr_append_config(&rings, curve_random_walk(160, 9), true);
    mgr_append_config(&chains, mgr_trefoil_linear(30, 60, &a, &b), false);
    run_write(dir + "/rings.dat", rings);
    run_write(dir + "/chains.dat", chains);
  }
  void TearDown() override { run_remove_dir(dir); }

  /* The result files of one run, dates blanked, with its settings line. */
  std::string results(const std::string &prog, const std::string &input,
                      std::vector<std::string> opts) {
    // The counter gives every run a new directory, out0, out1 and so on, so a run cannot pass by
    // reading files an earlier one left.
    const std::string out = dir + "/out" + std::to_string(runs++);
    opts.insert(opts.end(), {"--outdir", out, dir + "/" + input});
    const run_result r = run_program(prog, opts);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string all;
    // Each file's text follows its prefix, so a difference in any of the three shows up in the
    // joined string.
    for (const char *p : {"BU_", "TD_", "UNS_"})
      all += p + run_strip_date(run_read(out + "/" + p + "_" + input));
    return all;
  }
  std::string dir;
  int runs = 0;
};

} // namespace

TEST_F(ArcStreamsE2E, ResultFilesDoNotDependOnTheThreads) {
  const struct {
    const char *prog, *input;
    std::vector<std::string> opts;
  } cases[] = {{"Torvex_ring", "rings.dat", {"-b", "-t", "-u", "-r", "3"}},
               {"Torvex_ring", "rings.dat", {"-b", "-e", "-r", "5"}},
               {"Torvex_ring", "rings.dat", {"-b", "-j", "2", "-r", "5"}},
               {"Torvex_linear", "chains.dat", {"-b", "-t", "-r", "2"}}};
  for (const auto &c : cases) {
    // A copy, because the loop variable is const and the reference run and the threaded runs share
    // these options.
    std::vector<std::string> base = c.opts;
    base.push_back("--arc-streams");
    const std::string one = results(c.prog, c.input, base);
    EXPECT_NE(one.find("arc streams"), std::string::npos) << "the settings line says so";
    // Makes sure the compared text reports a trefoil, so equality is not reached on results
    // without a knot.
    EXPECT_NE(one.find("3_1"), std::string::npos);
    // The reference run has no --threads at all, so even an explicit 1 is a real comparison.
    for (const char *threads : {"1", "4", "15"}) {
      std::vector<std::string> opts = base;
      opts.insert(opts.end(), {"--threads", threads});
      // The settings line is part of the string, so it too must read the same for every thread
      // count.
      EXPECT_EQ(results(c.prog, c.input, opts), one) << c.prog << " --threads " << threads;
    }
  }
}

// Without --arc-streams, giving --threads must alter neither the results nor the settings line.
TEST_F(ArcStreamsE2E, DefaultRunsAreUnchangedByThreads) {
  const std::string plain = results("Torvex_ring", "rings.dat", {"-b", "-r", "4"});
  EXPECT_EQ(plain.find("arc streams"), std::string::npos);
  EXPECT_EQ(results("Torvex_ring", "rings.dat", {"-b", "-r", "4", "--threads", "8"}), plain);
}

TEST_F(ArcStreamsE2E, BadThreadCountsAreRefused) {
  // One value below the range, one above it and one that is not a number.
  for (const char *bad : {"-1", "5000", "x"}) {
    const run_result r =
        run_program("Torvex_ring", {"--arc-streams", "--threads", bad, dir + "/rings.dat"});
    EXPECT_EQ(r.status, 1) << bad;
    EXPECT_NE(r.err.find("--threads"), std::string::npos) << r.err;
  }
}
