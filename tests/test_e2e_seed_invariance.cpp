/* What does not depend on the seed: the bead-exact arcs (-e) on
 * protein-like open chains (a deep trefoil, a shallow one near an end, a
 * 5_2, and a trefoil with two shortest arcs one bead apart, on which the
 * local refinement alone stopped at either) and on the examples, for seeds
 * 1..8. */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "manager_fixtures.h"
#include "protein_fixtures.h"
#include "run.h"

namespace {

const int kSeeds = 8;

/* Deep trefoil, shallow trefoil (3 beads from the N end), 5_2, and the
 * trefoil of tests/data/trefoil_tie.dat (bench/make_protein_chains.py 80
 * 120 90: wobbly tails, two shortest knotted arcs 126..182 and 127..183). */
std::string protein_chains() {
  int f, l;
  std::string text;
  mgr_append_config(&text, prot_open_knot(2, kProtTrefoil, 12, 40, 40, &f, &l), false);
  mgr_append_config(&text, prot_open_knot(2, kProtTrefoil, 12, 3, 50, &f, &l), false);
  mgr_append_config(&text, prot_open_knot(3, kProt52, 8, 30, 30, &f, &l), false);
  return text + run_read(std::string(TORVEX_SOURCE_DIR) + "/tests/data/trefoil_tie.dat");
}

class SeedInvariance : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = run_temp_dir("seeds");
    run_write(dir + "/proteins.dat", protein_chains());
    const std::string ex = std::string(TORVEX_SOURCE_DIR) + "/examples/";
    for (const char *f : {"chains.dat", "rings.dat"}) run_write(dir + "/" + f, run_read(ex + f));
  }
  void TearDown() override { run_remove_dir(dir); }

  /* Runs program with seed and args; false (and a failure) when it fails. */
  bool run_seed(const std::string &program, int seed, const std::vector<std::string> &args) {
    std::vector<std::string> a = {"-r", std::to_string(seed)};
    a.insert(a.end(), args.begin(), args.end());
    const run_result r = run_program(program, a, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.status == 0;
  }
  std::string dir;
};

/* Distinct values of each line over the seeds, keyed by line number, for the
 * lines where they differ: empty when every seed agrees. */
using spread = std::map<size_t, std::set<std::string>>;
void add_lines(spread *s, const std::vector<std::string> &lines, size_t skip) {
  for (size_t i = skip; i < lines.size(); ++i) (*s)[i].insert(lines[i]);
}
std::string differing(const spread &s) {
  std::string out;
  for (const auto &[line, values] : s)
    if (values.size() > 1)
      for (const std::string &v : values) out += std::to_string(line) + ": " + v + "\n";
  return out;
}

TEST_F(SeedInvariance, RefinedArcsOfEverySearch) {
  const struct {
    const char *program, *input;
    std::vector<std::string> searches;
  } cases[] = {
      {"Torvex_linear", "proteins.dat", {"-b", "-u"}},
      {"Torvex_linear", "chains.dat", {"-b", "-t", "-u"}},
      {"Torvex_ring", "rings.dat", {"-b", "-t", "-u"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.input);
    std::map<std::string, spread> files;
    for (int seed = 1; seed <= kSeeds; ++seed) {
      std::vector<std::string> args = c.searches;
      args.insert(args.end(), {"-e", c.input});
      ASSERT_TRUE(run_seed(c.program, seed, args));
      for (const std::string &s : c.searches) {
        const std::string prefix = s == "-b" ? "BU__" : s == "-t" ? "TD__" : "UNS__";
        add_lines(&files[prefix], run_lines(run_read(dir + "/" + prefix + c.input)), 3);
      }
    }
    for (const auto &[prefix, s] : files) EXPECT_EQ(differing(s), "") << prefix;
  }
}

} // namespace
