/* Knot names end to end: the candidates that share a name's determinants
 * (the table column, Torvex_identify -c, the summary's ambiguous count) and
 * the opt-in --name simplest, on connected sums built from braid words. */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "braid_polygon.h"
#include "curves.h"
#include "run.h"

namespace {

// The order matters: --name simplest takes the first entry, while the default rule answers 8_20,
// the second.
const char *kGrannyCandidates = "3_1#3_1|8_20|10_140|11n_73|11n_74";

/* The braid of the connected sum: a's word on strands 1..na, b's shifted
 * onto strands na..na+nb-1, the two sharing strand na. */
braid_word braid_sum(int na, const braid_word &a, const braid_word &b) {
  braid_word w = a;
  // A generator g crosses strands g and g+1, so b moves up by na-1 and keeps its sign, which holds
  // the handedness. With na = 2, 1 becomes 2 and -1 becomes -2; with na = 3, 2 becomes 4.
  for (int g : b) w.push_back(g > 0 ? g + na - 1 : g - na + 1);
  return w;
}

// The programs run inside dir, so the tests can pass bare file names, and result files land beside
// rings.dat. The order of the rings fixes the indices the tests expect: granny 0, square 1,
// trefoil 2, circle 3.
class KnotNames : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = run_temp_dir("names");
    ASSERT_NE(dir, "");
    const braid_word trefoil = {1, 1, 1}, mirror = {-1, -1, -1};
    FILE *f = fopen((dir + "/rings.dat").c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Two summands on two strands each share one strand, so the sum needs 2 + 2 - 1 = 3.
    curve_write_ring(f, braid_polygon(3, braid_sum(2, trefoil, trefoil), 8)); /* granny */
    curve_write_ring(f, braid_polygon(3, braid_sum(2, trefoil, mirror), 8));  /* square */
    curve_write_ring(f, curve_torus(2, 3, 120));
    curve_write_ring(f, curve_circle(60));
    // Closing flushes the buffered rings to disk before another process reads them.
    fclose(f);
  }
  void TearDown() override { run_remove_dir(dir); }
  run_result run(const std::string &program, const std::vector<std::string> &args) const {
    return run_program(program, args, dir);
  }
  std::string dir;
};

} // namespace

TEST(KnotNamesFixture, TheBraidOfTheSumHasBothWordsSharingOneStrand) {
  EXPECT_EQ(braid_sum(2, {1, 1, 1}, {-1, -1, -1}), (braid_word{1, 1, 1, -2, -2, -2}));
  EXPECT_EQ(braid_sum(3, {1, -2}, {1, 2}), (braid_word{1, -2, 3, 4}));
  // Three equal crossings permute the strands like a single swap. Swapping 1 with 2 and then 2
  // with 3 cycles all three strands, so the closed braid is one ring and not a link.
  EXPECT_TRUE(braid_is_knot(3, braid_sum(2, {1, 1, 1}, {1, 1, 1})));
}

TEST_F(KnotNames, IdentifyNamesTheFirstMatchAndListsTheCandidates) {
  run_result plain = run("Torvex_identify", {"-r", "3", "rings.dat"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  // Determinants multiply over a connected sum: the trefoil has 3 and 7, so both sums have 3*3 = 9
  // and 7*7 = 49. Mirroring a summand changes neither, which is why granny and square get the same
  // name.
  const std::vector<std::string> names = {
      "# index Adet_1 Adet_2 knot", "0\t9 49\t8_20", "1\t9 49\t8_20", "2\t3 7\t3_1", "3\t1 1\tUN",
  };
  EXPECT_EQ(run_lines(plain.out), names);

  run_result listed = run("Torvex_identify", {"-r", "3", "-c", "rings.dat"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  const std::vector<std::string> with_candidates = {
      "# index Adet_1 Adet_2 knot candidates",
      std::string("0\t9 49\t8_20\t") + kGrannyCandidates,
      std::string("1\t9 49\t8_20\t") + kGrannyCandidates,
      "2\t3 7\t3_1\t3_1",
      "3\t1 1\tUN\tUN|11n_34|11n_42",
  };
  EXPECT_EQ(run_lines(listed.out), with_candidates);

  run_result simplest = run("Torvex_identify", {"-r", "3", "--name", "simplest", "rings.dat"});
  ASSERT_EQ(simplest.status, 0) << simplest.err;
  // Only the two sums change their name. The square is also called 3_1#3_1, since the determinants
  // do not show handedness, and the unknot stays UN because it is already the first of its
  // candidates.
  const std::vector<std::string> simplest_names = {
      "# index Adet_1 Adet_2 knot",
      "0\t9 49\t3_1#3_1",
      "1\t9 49\t3_1#3_1",
      "2\t3 7\t3_1",
      "3\t1 1\tUN",
  };
  EXPECT_EQ(run_lines(simplest.out), simplest_names);
  /* The first rule is the default. */
  EXPECT_EQ(run("Torvex_identify", {"-r", "3", "--name", "first", "rings.dat"}).out, plain.out);
}

TEST_F(KnotNames, TableSummaryAndResultFilesOfTheRingSearch) {
  run_result first = run(
      "Torvex_ring", {"-b", "-r", "5", "-o", "first.tsv", "--summary", "first.sum", "rings.dat"});
  ASSERT_EQ(first.status, 0) << first.err;
  // Read before the next run, which writes a result file of the same name. The tables and
  // summaries have different names and can wait.
  const std::string bu_first = run_read(dir + "/BU__rings.dat");
  run_result simplest =
      run("Torvex_ring", {"-b", "-r", "5", "--name", "simplest", "-o", "simplest.tsv", "--summary",
                          "simplest.sum", "rings.dat"});
  ASSERT_EQ(simplest.status, 0) << simplest.err;
  const std::string bu_simplest = run_read(dir + "/BU__rings.dat");

  /* Table: knot, then every candidate; each granny row names 8_20. */
  std::vector<std::string> rows = run_lines(run_read(dir + "/first.tsv"));
  ASSERT_GE(rows.size(), 5u);
  EXPECT_EQ(rows[0],
            "frame\ttimestep\tmolecule\tbeads\tadet1\tadet2\tknot\tcandidates\tsearch\tstart\tend\t"
            "length");
  int granny_rows = 0;
  for (size_t i = 1; i < rows.size(); i++) {
    const std::string row = rows[i];
    if (row.find("\t9\t49\t") == std::string::npos) continue;
    ++granny_rows;
    EXPECT_NE(row.find(std::string("\t9\t49\t8_20\t") + kGrannyCandidates + "\tBU\t"),
              std::string::npos)
        << row;
  }
  // At least one bottom-up row is expected from each of the two sums.
  EXPECT_GE(granny_rows, 2);
  std::string simplest_table = run_read(dir + "/simplest.tsv");
  std::string renamed_table = run_read(dir + "/first.tsv");
  // The pattern includes the start of the candidates column, so only the knot column is renamed.
  // The 6 characters replaced are 8_20 with its two tabs. The new text no longer matches, so the
  // loop ends.
  for (size_t at; (at = renamed_table.find("\t8_20\t3_1#3_1|")) != std::string::npos;)
    renamed_table.replace(at, 6, "\t3_1#3_1\t");
  EXPECT_EQ(simplest_table, renamed_table);

  /* Summary: the two sums and the unknot have ambiguous names, the trefoil not. */
  const std::string sum = run_read(dir + "/first.sum");
  EXPECT_EQ(sum.rfind("# summary\nconfigurations\t4\nambiguous\t3\nknot\t", 0), 0u) << sum;
  // Granny and square count as one name here: 2 of 4 configurations, a fraction of 0.5000.
  EXPECT_NE(sum.find("\n8_20\t2\t0.5000\t"), std::string::npos) << sum;
  const std::string sum_simplest = run_read(dir + "/simplest.sum");
  EXPECT_EQ(sum_simplest.rfind("# summary\nconfigurations\t4\nambiguous\t3\nknot\t", 0), 0u);
  EXPECT_NE(sum_simplest.find("\n3_1#3_1\t2\t0.5000\t"), std::string::npos) << sum_simplest;
  EXPECT_NE(sum_simplest.find("\nBU\t3_1#3_1\t"), std::string::npos) << sum_simplest;

  /* Result files: the same arcs and determinants; only the names and the
   * settings line's record of the rule differ. */
  std::vector<std::string> lines = run_lines(bu_first);
  // Three header lines and one line per ring, so configuration i is at lines[3 + i] and the
  // settings line is lines[1].
  ASSERT_EQ(lines.size(), 7u) << bu_first;
  EXPECT_EQ(lines[3].find("0 \t9 49\t8_20\t "), 0u) << lines[3];
  EXPECT_EQ(lines[4].find("1 \t9 49\t8_20\t "), 0u) << lines[4];
  EXPECT_EQ(lines[1].find("names:"), std::string::npos) << lines[1];
  std::vector<std::string> lines_simplest = run_lines(bu_simplest);
  ASSERT_EQ(lines_simplest.size(), 7u) << bu_simplest;
  const std::string suffix = " \tnames: simplest";
  ASSERT_GE(lines_simplest[1].size(), suffix.size());
  EXPECT_EQ(lines_simplest[1].substr(lines_simplest[1].size() - suffix.size()), suffix);
  // The expected file is built from the first run's: rename the knots, then add the rule to the
  // settings line. Dates are stripped on both sides, as the runs take place at different times.
  std::string renamed = run_strip_date(bu_first);
  for (size_t at; (at = renamed.find("\t8_20\t")) != std::string::npos;)
    renamed.replace(at, 6, "\t3_1#3_1\t");
  // The inner find gives the end of the first line and the outer one the end of the second, so the
  // suffix goes in just before that newline.
  const size_t eol = renamed.find('\n', renamed.find('\n') + 1);
  renamed.insert(eol, suffix);
  EXPECT_EQ(run_strip_date(bu_simplest), renamed);
}

TEST_F(KnotNames, LinearChainsAreNamedByTheRuleToo) {
  /* The granny cut open between two beads: the hull closure closes it again. */
  std::vector<std::string> cfg = run_lines(run_read(dir + "/rings.dat"));
  const int n = std::stoi(cfg[0]);
  std::string open = std::to_string(n - 1) + "\n";
  for (int i = 1; i < n; i++) open += cfg[i] + "\n";
  run_write(dir + "/open.dat", open);
  for (const char *rule : {"first", "simplest"}) {
    run_result r = run("Torvex_linear", {"-r", "2", "--name", rule, "open.dat"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Both rules write the same BU__open.dat, so it has to be read within the loop.
    std::vector<std::string> lines = run_lines(run_read(dir + "/BU__open.dat"));
    ASSERT_EQ(lines.size(), 4u);
    const std::string name = std::string(rule) == "first" ? "8_20" : "3_1#3_1";
    EXPECT_EQ(lines[3].find("0 \t9 49\t" + name + "\t "), 0u) << rule << ": " << lines[3];
  }
}

TEST_F(KnotNames, ASearchStoppedAtTheClosureBudgetIsNamedByTheRuleToo) {
  run_result r = run("Torvex_ring", {"-b", "-r", "5", "-B", "1", "--name", "simplest", "-o",
                                     "t.tsv", "rings.dat"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Checked first, because without the early stop the lines below would be testing an ordinary
  // finished search.
  ASSERT_NE(r.err.find("Warning: configuration 0: Bottom-up search stopped at the closure budget"),
            std::string::npos)
      << r.err;
  std::vector<std::string> lines = run_lines(run_read(dir + "/BU__rings.dat"));
  ASSERT_EQ(lines.size(), 7u);
  // A stopped search has no arc to report and writes -1 three times, but the ring itself is still
  // named by the rule.
  EXPECT_EQ(lines[3], "0 \t9 49\t3_1#3_1\t -1 -1 -1 ");
  std::vector<std::string> rows = run_lines(run_read(dir + "/t.tsv"));
  ASSERT_GE(rows.size(), 2u);
  // In the table the missing arc shows as three empty fields after BU: start, end and length.
  const std::string stopped_row =
      std::string("\t9\t49\t3_1#3_1\t") + kGrannyCandidates + "\tBU\t\t\t";
  // Frame 0, an empty timestep, molecule 1. The bead count that follows is not checked.
  EXPECT_EQ(rows[1].rfind("0\t\t1\t", 0), 0u) << rows[1];
  EXPECT_EQ(rows[1].substr(rows[1].size() - stopped_row.size()), stopped_row) << rows[1];
}

TEST_F(KnotNames, AnUnknownRuleIsRefused) {
  for (const char *program : {"Torvex_ring", "Torvex_linear", "Torvex_identify"}) {
    run_result r = run(program, {"--name", "shortest", "rings.dat"});
    EXPECT_EQ(r.status, 1) << program;
    EXPECT_NE(r.err.find("Unknown naming rule \"shortest\" (--name first or simplest).\n"),
              std::string::npos)
        << program << ": " << r.err;
    // The directory is new for this test, so a result file here could only come from a program
    // that went on in spite of the bad rule.
    EXPECT_FALSE(run_exists(dir + "/BU__rings.dat")) << program;
    EXPECT_EQ(r.out, "") << program;
  }
}
