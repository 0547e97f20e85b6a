/* Torvex_linear end to end, on small generated open chains. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "manager_fixtures.h"
#include "run.h"

namespace {

// Runs the Torvex_linear program on generated open chains and judges it from outside: by exit
// status, by the text on its output streams and by the result files it leaves. Each test gets its
// own temporary directory, writes its input there, starts the program and reads back the files of
// the chosen searches. A knotted chain comes with the beads kf to kl of its trefoil, and a
// reported arc may stray at most five beads beyond them. Refused brackets and malformed chains
// must end in status 134, an unknown option or an input that cannot be opened in status 1.
class LinearE2E : public ::testing::Test {
 protected:
  // Only the paths are set here. The input file does not exist until a test writes it, so
  // run_write(input, ...) has to come before run().
  void SetUp() override {
    dir = run_temp_dir("linear");
    input = dir + "/chain.dat";
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

  // The prefix carries its own underscore and a second one is added, so "BU_" reads BU__chain.dat.
  std::string result(const char *prefix) const {
    return run_read(dir + "/" + prefix + "_chain.dat");
  }
  // The input path must be the last argument, after the options. The list is taken by value, so a
  // caller's vector, such as c.opts, is not changed by the push_back.
  run_result run(std::vector<std::string> opts) const {
    opts.push_back(input);
    return run_program("Torvex_linear", opts);
  }
  static void expect_trefoil(const std::string &line, const std::string &idx, int lo, int hi) {
    auto tok = run_tokens(line);
    // A failed ASSERT leaves only this helper, not the calling test. It is needed here because
    // tok[3] and the first group of columns are read without further checks.
    ASSERT_GE(tok.size(), 7u) << line;
    EXPECT_EQ(tok[0], idx);
    EXPECT_EQ(tok[3], "3_1") << line;
    // After the index, a line holds groups of six tokens: two determinants, name, start, end,
    // length. With 7 tokens only k = 1 runs, with 13 also k = 7. The bounds are checked for each
    // group, the name 3_1 only for the first.
    for (size_t k = 1; k + 5 < tok.size(); k += 6) {
      int s = std::atoi(tok[k + 3].c_str()), e = std::atoi(tok[k + 4].c_str());
      EXPECT_GE(s, lo) << line;
      EXPECT_LE(e, hi) << line;
      EXPECT_EQ(std::atoi(tok[k + 5].c_str()), e - s) << line;
    }
  }

  std::string dir, input;
};

} // namespace

TEST_F(LinearE2E, DefaultsCloseTheWholeChain) {
  int kf, kl;
  std::string text;
  mgr_append_config(&text, mgr_trefoil_linear(30, 40, &kf, &kl), false); /* 100 beads */
  mgr_append_config(&text, mgr_arc_linear(80), false);
  run_write(input, text);
  auto r = run({"-r", "6"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(run_exists(dir + "/TD__chain.dat"));
  auto lines = run_lines(result("BU_"));
  // Three header lines, then one line for each of the two configurations.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "#Bottom-up search");
  EXPECT_EQ(lines[2], "# index Adet_1 Adet_2\t start end length");
  expect_trefoil(lines[3], "0", kf - 5, kl + 5);
  // The lines are compared without their newline, so it is put back to match the full text,
  // including the blank before it.
  EXPECT_EQ(lines[4] + "\n", "1 \t1 1\tUN\t -1 -1 -1 \n");
  EXPECT_NE(r.err.find("closed_arc.len "), std::string::npos);
  EXPECT_EQ(r.err.find("knt_ptr->len"), std::string::npos);
}

TEST_F(LinearE2E, BracketedSubChainIsReportedInWholeChainNumbers) {
  int kf, kl;
  std::string text;
  mgr_append_config(&text, mgr_trefoil_linear(120, 60, &kf, &kl), false); /* knot 120..179 */
  run_write(input, text);
  auto r = run({"-b", "-u", "-F", "100", "-T", "250", "-d", "-r", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char *p : {"BU_", "UNS_"}) {
    auto lines = run_lines(result(p));
    ASSERT_EQ(lines.size(), 4u) << p;
    EXPECT_NE(lines[1].find("arc_start: 100 \tarc_end: 250 \t"), std::string::npos);
    // The searched piece starts at bead 100, so numbers counted from its own start would put the
    // knot at about 20..79. The lower bound of 120 - 5 = 115 rejects those.
    expect_trefoil(lines[3], "0", kf - 5, kl + 5);
  }
  /* -d prints beads of the searched sub-chain only (151 beads). */
  const std::string sep = "\n--------------\n";
  size_t a = r.err.find(sep);
  ASSERT_NE(a, std::string::npos);
  int blocks = 0;
  while (a != std::string::npos) {
    size_t b = r.err.find(sep, a + sep.size());
    ASSERT_NE(b, std::string::npos);
    // The length runs to b + 1 so that the newline opening the closing separator stays in the
    // block and ends its last bead line.
    auto block = run_lines(r.err.substr(a + sep.size(), b + 1 - a - sep.size()));
    int n = std::atoi(block.at(0).c_str());
    EXPECT_GT(n, 0);
    EXPECT_LE(n, 151);
    // The first line of a block is the bead count, followed by one line per bead.
    EXPECT_EQ((size_t)n + 1, block.size());
    blocks++;
    // The separator has 16 characters, so the search resumes at b + 15, its final newline.
    // Starting at b + 16 would miss an opening separator that follows directly.
    a = r.err.find(sep, b + sep.size() - 1); /* separators share the newline */
  }
  EXPECT_GE(blocks, 2);
}

TEST_F(LinearE2E, SameSeedGivesTheSameFiles) {
  int kf, kl;
  std::string text;
  mgr_append_config(&text, mgr_trefoil_linear(30, 40, &kf, &kl), false);
  run_write(input, text);
  ASSERT_EQ(run({"-b", "-u", "-r", "31"}).status, 0);
  // The second run writes to the same names, so the first results must be held in memory before it
  // starts.
  std::string bu = result("BU_"), uns = result("UNS_");
  ASSERT_EQ(run({"-b", "-u", "-r", "31"}).status, 0);
  EXPECT_EQ(run_strip_date(bu), run_strip_date(result("BU_")));
  EXPECT_EQ(run_strip_date(uns), run_strip_date(result("UNS_")));
}

TEST_F(LinearE2E, BracketRefusals) {
  std::string text;
  mgr_append_config(&text, mgr_arc_linear(100), false);
  run_write(input, text);
  struct Case {
    std::vector<std::string> opts;
    std::string msg;
  };
  const std::string place = " (configuration 0 of " + input + ", 100 beads, bracket ";
  const Case cases[] = {
      {{"-F", "30", "-T", "20"},
       "Invalid values for polymer portion to search: end <= start!" + place + "30..20)"},
      {{"-F", "99"},
       "Invalid values for polymer portion to search: end <= start!" + place + "99..99)"},
      {{"-T", "100"}, "End of specified search region out of boundaries." + place + "0..100)"},
      {{"-F", "-1"}, "Search starting point (-F) can not be negative."},
      {{"-T", "-1"}, "Search ending point (-T) can not be negative."},
  };
  for (const auto &c : cases) {
    auto r = run(c.opts);
    EXPECT_EQ(r.status, 1) << c.msg;
    EXPECT_NE(r.err.find("FAILED *** " + c.msg + " ***"), std::string::npos) << r.err;
  }
  /* -P: the arc it reads is the bracket, widened and kept within the chain,
   * with or without -F/-T; an arc outside the chain is refused. */
  run_write(dir + "/prev.dat", "#h1\n#h2\n#h3\n0 \t3 7\t3_1\t 40 60 20 \t\n");
  for (const std::vector<std::string> &opts :
       {std::vector<std::string>{"-T", "90"}, std::vector<std::string>{}}) {
    std::vector<std::string> args = opts;
    args.insert(args.end(), {"-P", dir + "/prev.dat"});
    auto r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("CONF 0. search brackets: 35 65\n"), std::string::npos);
    /* Beads 35..65 and the closing path, not the whole chain of 100. */
    const size_t at = r.err.find("closed_arc.len ");
    ASSERT_NE(at, std::string::npos);
    const int closed = std::atoi(r.err.c_str() + at + 15);
    EXPECT_GE(closed, 31) << r.err;
    EXPECT_LT(closed, 80) << r.err;
  }
  run_write(dir + "/prev.dat", "0 \t3 7\t3_1\t 40 96 56 \t\n"); /* end 101: the last bead */
  auto r = run({"-P", dir + "/prev.dat"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("CONF 0. search brackets: 35 99\n"), std::string::npos);
  run_write(dir + "/prev.dat", "0 \t3 7\t3_1\t 8990 9020 30 \t\n");
  r = run({"-T", "90", "-P", dir + "/prev.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("FAILED *** Arc of the previous search does not fit the chain "
                       "(configuration 0, 100 beads, arc 8990..9020, file " +
                       dir + "/prev.dat) ***"),
            std::string::npos)
      << r.err;
}

TEST_F(LinearE2E, BadInputsStopAndKeepWrittenLines) {
  std::string good;
  mgr_append_config(&good, mgr_arc_linear(60), false);
  std::string ring;
  mgr_append_config(&ring, mgr_circle_ring(30), true);
  struct Case {
    std::string bad;
    std::string msg;
  };
  /* The good chain takes lines 1-61; the message names file, configuration and line. */
  const std::string place = " (file " + input + ", configuration 1, ";
  const std::string conf = " (file " + input + ", configuration 1)";
  const Case cases[] = {
      {ring,
       "\nERROR. first and last node do coincide within 1.0e-6,\n we are reading a ring "
       "not a linear chain!" +
           place + "lines 62-93)\n"},
      {"3\n0 0 0\n1;1;1\n2 0 0\n", "Jammed columns in input file at line 64" + conf},
      {"5\n0 0 0\n1 0 0\n",
       "the header at line 62 announces 5 lines, the file ends after 64" + conf},
  };
  for (const auto &c : cases) {
    run_write(input, good + c.bad);
    auto r = run({"-r", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("FAILED *** " + c.msg + " ***"), std::string::npos) << r.err;
    auto lines = run_lines(result("BU_"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3] + "\n", "0 \t1 1\tUN\t -1 -1 -1 \n");
  }
  auto r = run_program("Torvex_linear", {"-y", input});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Unknown option `-y'.\n"), std::string::npos);
  r = run_program("Torvex_linear", {dir + "/none.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Could not open file " + dir + "/none.dat . (No such file or directory)\n");
}

/* Straight and planar chains (lattice polymers) have no convex hull to close
 * them with: they are reported as unknotted instead of stopping the run, and
 * the knotted chain after them is still searched. */
TEST_F(LinearE2E, FlatChainsAreUnknotted) {
  curve_pts straight, zigzag;
  for (int i = 0; i < 40; i++) straight.push_back({1.0 * i, 0.0, 0.0});
  // Integer division makes a square wave of unit steps: (0,0), (0,1), (1,1), (1,0), (2,0) and so
  // on. All beads have z = 0, so the chain bends but stays planar.
  for (int i = 0; i < 60; i++) zigzag.push_back({1.0 * (i / 2), 1.0 * ((i + 1) / 2 % 2), 0.0});
  int kf, kl;
  std::string text;
  mgr_append_config(&text, straight, false);
  mgr_append_config(&text, zigzag, false);
  mgr_append_config(&text, mgr_trefoil_linear(30, 40, &kf, &kl), false);
  run_write(input, text);
  auto r = run({"-b", "-u", "-r", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char *prefix : {"BU_", "UNS_"}) {
    auto lines = run_lines(result(prefix));
    ASSERT_EQ(lines.size(), 6u) << prefix;
    EXPECT_EQ(lines[3] + "\n", "0 \t1 1\tUN\t -1 -1 -1 \n");
    EXPECT_EQ(lines[4] + "\n", "1 \t1 1\tUN\t -1 -1 -1 \n");
    expect_trefoil(lines[5], "2", kf - 5, kl + 5);
  }
  // The straight chain keeps its 40 beads in both counts: closing adds none and simplification
  // removes none.
  EXPECT_NE(r.err.find("closed_arc.len 40 -- knt_rect->len 40"), std::string::npos);
}

/* An open chain that touches itself has no knot type: "??", a warning
 * naming it, no search; the next chain is searched as usual. */
TEST_F(LinearE2E, ChainTouchingItselfIsReportedAndSkipped) {
  int kf, kl;
  curve_pts touching = mgr_arc_linear(40);
  touching[30] = touching[12]; /* bead 30 put on bead 12 */
  std::string text;
  mgr_append_config(&text, touching, false);
  mgr_append_config(&text, mgr_trefoil_linear(30, 40, &kf, &kl), false);
  run_write(input, text);
  auto r = run({"-r", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Warning: configuration 0 is not identifiable (the bonds from beads "),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("configuration 1 is not"), std::string::npos);
  auto lines = run_lines(result("BU_"));
  ASSERT_EQ(lines.size(), 5u);
  // The line ends after the name, with no start, end and length, unlike an unknot line, which
  // carries -1 in those columns.
  EXPECT_EQ(lines[3], "0 \t0 0\t??\t");
  expect_trefoil(lines[4], "1", kf - 5, kl + 5);
}

/* Four open chains (314 beads: a closed braid of 5_1 cut open, with straight
 * tails of 57 beads each): top-down, the complements of some arcs close into
 * needle loops whose segments pass within rounding. Pinned for seed 7: the
 * result of the computation that decides every crossing by its height
 * difference (a screen that called such loops not identifiable drew other
 * random numbers and reported other arcs for configurations 1 to 3). */
TEST(LinearE2EStretches, StraightTailsKeepTheirTopDownArcs) {
  const std::string dir = run_temp_dir("tails");
  run_write(dir + "/tails.dat",
            run_read(std::string(TORVEX_SOURCE_DIR) + "/tests/data/tails_5_1.dat"));
  const run_result r = run_program("Torvex_linear", {"-q", "-r", "7", "-t", "tails.dat"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = run_lines(run_read(dir + "/TD__tails.dat"));
  ASSERT_EQ(lines.size(), 7u);
  lines.erase(lines.begin(), lines.begin() + 3);
  const std::vector<std::string> expected = {
      "0 \t5 31\t5_1\t 83 230 147 \t", "1 \t5 31\t5_1\t 82 230 148 \t",
      "2 \t5 31\t5_1\t 84 228 144 \t", "3 \t5 31\t5_1\t 82 230 148 \t"};
  EXPECT_EQ(lines, expected);
  run_remove_dir(dir);
}
