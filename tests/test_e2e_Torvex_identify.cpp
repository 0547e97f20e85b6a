/* Torvex_identify end to end: names, reproducibility, usage and input errors. */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "curves.h"
#include "run.h"

namespace {

// Runs Torvex_identify on ring files with known knots and checks the result table on standard
// output and the messages on standard error. The fixture writes five rings in a fixed order to a
// temporary file, and the index column of the table follows that order. Tests that need other
// input write their own file in the same directory or overwrite the fixture's. Arguments carry
// full paths, because the program is started without a working directory. Most runs pass -r so
// that they can be repeated.
class IdentifyProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    tmpdir = run_temp_dir("identify");
    ASSERT_NE(tmpdir, "");
    input = tmpdir + "/rings.dat";
    FILE *f = fopen(input.c_str(), "w");
    ASSERT_NE(f, nullptr);
    curve_write_ring(f, curve_torus(2, 3, 120));
    curve_write_ring(f, curve_torus(2, 5, 160));
    curve_write_ring(f, curve_torus(3, 4, 200));
    curve_write_ring(f, curve_figure_eight(150));
    curve_write_ring(f, curve_circle(60));
    fclose(f);
  }
  void TearDown() override { run_remove_dir(tmpdir); }
  std::string tmpdir, input;
};

/* Runs the identifier with the given arguments. */
run_result run_identify(const std::vector<std::string> &args) {
  return run_program("Torvex_identify", args);
}

TEST_F(IdentifyProgram, NamesEveryRingAndRepeatsWithTheSameSeed) {
  run_result first = run_identify({"-r", "4242", input});
  ASSERT_EQ(first.status, 0) << first.err;
  const std::vector<std::string> expected = {
      "# index Adet_1 Adet_2 knot",
      "0\t3 7\t3_1",
      "1\t5 31\t5_1",
      "2\t3 91\t8_19",
      "3\t5 11\t4_1",
      "4\t1 1\tUN",
  };
  EXPECT_EQ(run_lines(first.out), expected);
  // The seed is reported on standard error, which leaves the table on standard output the same for
  // every seed.
  EXPECT_NE(first.err.find("seed: 4242"), std::string::npos);

  run_result second = run_identify({"-r", "4242", input});
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, first.out);

  /* The default seed comes from the clock; the names do not depend on it. */
  run_result unseeded = run_identify({input});
  EXPECT_EQ(unseeded.status, 0);
  EXPECT_EQ(run_lines(unseeded.out), expected);
}

TEST_F(IdentifyProgram, MissingOrOverlongFileIsRefused) {
  const std::string missing = tmpdir + "/no_such_file.dat";
  run_result r = run_identify({missing});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Could not open file " + missing + " . (No such file or directory)\n");

  /* A name longer than 1023 characters is refused even if such a file could
   * be opened through a shorter path. */
  std::string longname = tmpdir + "/" + std::string(1100, 'a');
  // No file of this name is created, yet the message must speak of the length and not of a missing
  // file.
  r = run_identify({longname});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Could not open file " + longname + " . (File name too long)\n");
}

TEST_F(IdentifyProgram, HelpAndUsageErrors) {
  // Help that was asked for ends with status 0, while the usage errors below end with 1; the text
  // goes to standard error in both cases.
  run_result r = run_identify({"-h"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("usage: Torvex_identify [-r seed] [-j workers] [-x crossings] [-h] "
                       "[--version] input_file"),
            std::string::npos);

  r = run_identify({"-y", input});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("usage: Torvex_identify"), std::string::npos);

  // The values are zero, a negative number, the first one above the limit and one too large for 32
  // bits. The message must quote the argument as typed, so a converted or clamped number would not
  // match.
  for (const char *budget : {"0", "-5", "46340", "99999999999"}) {
    r = run_identify({"-x", budget, input});
    EXPECT_EQ(r.status, 1) << budget;
    EXPECT_NE(r.err.find(std::string("Option -x takes a whole number from 1 to 46339, got \"") +
                         budget + "\".\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("usage: Torvex_identify"), std::string::npos);
    EXPECT_EQ(r.out, "");
  }

  r = run_identify({});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");

  r = run_identify({"-r"});
  EXPECT_EQ(r.status, 1);

  /* -r takes a whole integer as the locators do; one beyond the int range
   * is refused, since clamping would make distinct seeds the same run. */
  r = run_identify({"-r", "2147483647", input});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("seed: 2147483647"), std::string::npos);
  // One above the largest 32-bit int, which the run before it still accepts.
  r = run_identify({"-r", "2147483648", input});
  EXPECT_EQ(r.status, 1);
  // Comparing the position with 0 demands that the message opens the error text, directly followed
  // by the usage.
  EXPECT_EQ(r.err.find("Option -r value 2147483648 is outside -2147483648..2147483647.\nusage: "
                       "Torvex_identify"),
            0u)
      << r.err;
  r = run_identify({"-r", "x12", input});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find("Option -r needs an integer value, not \"x12\".\nusage: Torvex_identify"),
            0u)
      << r.err;
}

TEST_F(IdentifyProgram, BrokenConfigurationStopsAfterTheLinesBeforeIt) {
  const std::string broken = tmpdir + "/broken.dat";
  FILE *f = fopen(broken.c_str(), "w");
  ASSERT_NE(f, nullptr);
  curve_write_ring(f, curve_torus(2, 3, 120));
  // The first bead is (0, 0, 0) and the last (0, 0, 1), so the count and columns are valid and
  // only the closure fails.
  fprintf(f, "4\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n"); /* ends do not meet: not a ring */
  fclose(f);
  run_result r = run_identify({"-r", "3", broken});
  unlink(broken.c_str());
  EXPECT_NE(r.status, 0);
  // The whole output is compared: the header and the trefoil's line must have been written, and
  // the broken configuration must leave no partial line.
  EXPECT_EQ(r.out, "# index Adet_1 Adet_2 knot\n0\t3 7\t3_1\n");
  EXPECT_NE(r.err.find("FAILED *** ERROR. first and last node do not coincide"), std::string::npos);
}

TEST_F(IdentifyProgram, EmptyFileGivesOnlyTheHeader) {
  const std::string empty = tmpdir + "/empty.dat";
  FILE *f = fopen(empty.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  run_result r = run_identify({"-r", "1", empty});
  unlink(empty.c_str());
  EXPECT_EQ(r.status, 0);
  // An empty file is a valid input with no rings, so the header appears and the status is 0.
  EXPECT_EQ(r.out, "# index Adet_1 Adet_2 knot\n");
}

} // namespace

/* A planar drawing of a trefoil crosses itself and a ring over the budget
 * is too costly: both "??" with a warning, and the run goes on. */
TEST_F(IdentifyProgram, RingsWithoutAKnotTypeGetQuestionMarks) {
  curve_pts planar(60);
  // i stops at 59, short of a full turn, so the first bead is not repeated in the array.
  for (int i = 0; i < 60; i++) {
    const double f = 2.0 * M_PI * i / 60;
    planar[i] = {std::sin(f) + 2 * std::sin(2 * f), std::cos(f) - 2 * std::cos(2 * f), 0.0};
  }
  // Opening with "w" replaces the five rings that SetUp wrote.
  FILE *f = fopen(input.c_str(), "w");
  ASSERT_NE(f, nullptr);
  curve_write_ring(f, planar);
  curve_write_ring(f, curve_torus(2, 5, 160));
  curve_write_ring(f, curve_circle(60));
  fclose(f);
  // The empty string stands for a run without -x. A budget of 4 is too small for the second ring,
  // because 5_1 has at least five crossings in any projection; the circle is named in both runs.
  for (const char *budget : {"", "4"}) {
    std::vector<std::string> args = {"-r", "5", input};
    // The option goes to the front so that the file name stays last.
    if (*budget) args.insert(args.begin(), {"-x", budget});
    run_result r = run_identify(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> expected = {"# index Adet_1 Adet_2 knot", "0\t0 0\t??",
                                               *budget ? "1\t0 0\t??" : "1\t5 31\t5_1",
                                               "2\t1 1\tUN"};
    EXPECT_EQ(run_lines(r.out), expected);
    EXPECT_NE(r.err.find("Warning: configuration 0 is not identifiable (the bonds from beads "),
              std::string::npos);
    // Both sides are truth values: the budget message must appear when -x 4 is given and must be
    // absent otherwise.
    EXPECT_EQ(r.err.find("more than the budget of 4); reported as ??\n") != std::string::npos,
              *budget != '\0')
        << r.err;
  }
}
