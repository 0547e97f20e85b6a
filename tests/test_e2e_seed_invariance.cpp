/* What does not depend on the seed: the bead-exact arcs (-e) and the knot
 * map's core, tails and depth, with one closure and with random closures,
 * on protein-like open chains (a deep trefoil, a shallow one near an end, a
 * 5_2, and a trefoil with two shortest arcs one bead apart, on which the
 * local refinement alone stopped at either) and on the examples, for seeds
 * 1..8; the map's core is the -b -e arc on each of them. */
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

/* The map's summary columns (core, tails, depth, slipknot) of the table,
 * per row, and the bottom-up arc beside them. */
struct map_row {
  std::string summary, arc_start, arc_end, core_start, core_end;
};
std::vector<map_row> map_rows(const std::string &table) {
  const std::vector<std::string> lines = run_lines(table);
  std::vector<map_row> out;
  if (lines.empty()) return out;
  const std::vector<std::string> head = run_fields(lines[0]);
  auto col = [&](const char *name) {
    for (size_t i = 0; i < head.size(); ++i)
      if (head[i] == name) return i;
    ADD_FAILURE() << "no column " << name << " in " << lines[0];
    return head.size();
  };
  const size_t core = col("core_start"), last = col("slip_end");
  const size_t start = col("start"), end = col("end");
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> f = run_fields(lines[i]);
    if (f.size() <= last) continue;
    map_row r;
    for (size_t k = core; k <= last; ++k) r.summary += f[k] + " ";
    r.arc_start = f[start];
    r.arc_end = f[end];
    r.core_start = f[core];
    r.core_end = f[core + 1];
    out.push_back(r);
  }
  return out;
}

TEST_F(SeedInvariance, MapCoreTailsAndDepthWithOneOrRandomClosures) {
  const std::vector<std::vector<std::string>> closures = {{}, {"--closures", "random:2"}};
  std::vector<std::string> first;
  for (const std::vector<std::string> &c : closures) {
    SCOPED_TRACE(c.empty() ? "one closure" : c[1]);
    spread s;
    for (int seed = 1; seed <= kSeeds; ++seed) {
      std::vector<std::string> args = {"-b", "-e", "--map", "--map-stride", "5",
                                       "-j", "2",  "-o",    "k.tsv"};
      args.insert(args.end(), c.begin(), c.end());
      args.push_back("proteins.dat");
      ASSERT_TRUE(run_seed("Torvex_linear", seed, args));
      const std::vector<map_row> rows = map_rows(run_read(dir + "/k.tsv"));
      ASSERT_EQ(rows.size(), 4u);
      std::vector<std::string> summaries;
      for (const map_row &r : rows) {
        /* the core is the bead-exact bottom-up arc */
        EXPECT_EQ(r.core_start, r.arc_start) << seed << ": " << r.summary;
        EXPECT_EQ(r.core_end, r.arc_end) << seed << ": " << r.summary;
        summaries.push_back(r.summary);
      }
      add_lines(&s, summaries, 0);
      if (first.empty()) first = summaries;
      /* random closures leave the summary as the one closure gives it */
      EXPECT_EQ(summaries, first);
    }
    EXPECT_EQ(differing(s), "");
  }
}

/* The examples at stride 1, rings too (their core read from the wrapping
 * block): the core is the -b -e arc of each knotted configuration. */
TEST_F(SeedInvariance, ExampleCoresAreTheRefinedArcs) {
  const struct {
    const char *program, *input;
    size_t rows;
  } cases[] = {{"Torvex_ring", "rings.dat", 3}, {"Torvex_linear", "chains.dat", 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.input);
    ASSERT_TRUE(run_seed(c.program, 2, {"-b", "-e", "--map", "-j", "4", "-o", "t.tsv", c.input}));
    const std::vector<map_row> rows = map_rows(run_read(dir + "/t.tsv"));
    ASSERT_EQ(rows.size(), c.rows);
    int cores = 0;
    for (const map_row &r : rows) {
      if (r.arc_start.empty() || r.arc_start == "-1") {
        EXPECT_EQ(r.core_start, "") << r.summary;
        continue;
      }
      cores++;
      EXPECT_EQ(r.core_start, r.arc_start) << r.summary;
      EXPECT_EQ(r.core_end, r.arc_end) << r.summary;
    }
    EXPECT_EQ(cores, (int)c.rows - 1); /* one unknotted configuration each */
  }
}

} // namespace
