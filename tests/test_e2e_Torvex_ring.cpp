/* Torvex_ring end to end, on small generated rings. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "braid_polygon.h"
#include "manager_fixtures.h"
#include "run.h"

namespace {

const char *kHeader3 = "# index Adet_1 Adet_2\t start end length";
const char *kUnknotLine = "0 \t1 1\tUN\t -1 -1 -1 \n";

class RingE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = run_temp_dir("ring");
    ring = mgr_trefoil_ring(40, 80, &kfirst, &klast); /* 120 beads, knot 40..79 */
    std::string text;
    mgr_append_config(&text, mgr_circle_ring(100), true);
    mgr_append_config(&text, ring, true);
    input = dir + "/chain.dat";
    run_write(input, text);
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

  std::string result(const char *prefix) const {
    return run_read(dir + "/" + prefix + "_chain.dat");
  }
  run_result run(std::vector<std::string> opts) const {
    opts.push_back(input);
    return run_program("Torvex_ring", opts);
  }
  /* The arc of a knotted line (first arc) must cover the tied stretch's
   * neighbourhood: inside it, give or take a few beads, and not tiny. */
  void expect_trefoil_arc(const std::string &line, const std::string &idx) const {
    auto tok = run_tokens(line);
    ASSERT_GE(tok.size(), 7u) << line;
    EXPECT_EQ(tok[0], idx);
    EXPECT_EQ(tok[1], "3");
    EXPECT_EQ(tok[2], "7");
    EXPECT_EQ(tok[3], "3_1");
    int s = std::atoi(tok[4].c_str()), e = std::atoi(tok[5].c_str());
    int len = std::atoi(tok[6].c_str());
    EXPECT_GE(s, kfirst - 5) << line;
    EXPECT_LE(e, klast + 5) << line;
    EXPECT_EQ(len, e - s) << line;
    EXPECT_GE(len, 10) << line;
    EXPECT_EQ((tok.size() - 1) % 6, 0u) << line;
  }

  std::string dir, input;
  curve_pts ring;
  int kfirst = 0, klast = 0;
};

} // namespace

TEST_F(RingE2E, DefaultsWriteOnlyTheBottomUpFile) {
  auto r = run({"-r", "11"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(run_exists(dir + "/TD__chain.dat"));
  EXPECT_FALSE(run_exists(dir + "/UNS__chain.dat"));
  std::string text = result("BU_");
  auto lines = run_lines(text);
  ASSERT_EQ(lines.size(), 5u) << text;
  EXPECT_EQ(lines[0], "#Bottom-up search");
  EXPECT_TRUE(std::regex_match(
      lines[1],
      std::regex("#[0-9]+-[0-9]+-[0-9]+ [0-9]+:[0-9]+:[0-9]+ --  seed: 11 "
                 "\tmax_stride: auto \\(2%\\) \tarc_start: -2 \tarc_end: -2 \tclosure: H")))
      << lines[1];
  EXPECT_EQ(lines[2], kHeader3);
  EXPECT_NE(text.find(std::string("\n") + kUnknotLine), std::string::npos) << text;
  expect_trefoil_arc(lines[4], "1");
  /* Settings summary and one length line per configuration. */
  EXPECT_NE(r.err.find("Performing the following knot_searches:\nBottom-up search\n"
                       "file prefix: BU__ \n\n"),
            std::string::npos);
  EXPECT_NE(r.err.find("knt_ptr->len 100 -- knt_rect->len "), std::string::npos);
  EXPECT_NE(r.err.find("knt_ptr->len 120 -- knt_rect->len "), std::string::npos);
}

TEST_F(RingE2E, AllThreeSchemesWriteOneLinePerConfiguration) {
  auto r = run({"-b", "-t", "-u", "-s", "12", "-r", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  const char *names[] = {"BU_", "TD_", "UNS_"};
  const char *expl[] = {"#Bottom-up search", "#Top-down search",
                        "#Bottom-up search - no check on complementary arc"};
  for (int i = 0; i < 3; i++) {
    auto lines = run_lines(result(names[i]));
    ASSERT_EQ(lines.size(), 5u) << names[i];
    EXPECT_EQ(lines[0], expl[i]);
    EXPECT_NE(lines[1].find("max_stride: 12 \t"), std::string::npos);
    EXPECT_EQ(lines[2], kHeader3);
    EXPECT_EQ(lines[3] + "\n", kUnknotLine);
    expect_trefoil_arc(lines[4], "1");
  }
}

TEST_F(RingE2E, SameSeedGivesTheSameFiles) {
  std::string dir2 = run_temp_dir("ring2");
  run_write(dir2 + "/chain.dat", run_read(input));
  ASSERT_EQ(run({"-b", "-u", "-r", "99"}).status, 0);
  ASSERT_EQ(run_program("Torvex_ring", {"-b", "-u", "-r", "99", dir2 + "/chain.dat"}).status, 0);
  for (const char *p : {"BU_", "UNS_"}) {
    std::string a = result(p), b = run_read(dir2 + "/" + p + "_chain.dat");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(run_strip_date(a), run_strip_date(b)) << p;
  }
  std::system(("rm -rf '" + dir2 + "'").c_str());
}

TEST_F(RingE2E, LongThenShortRingRunWithDefaults) {
  int f1, l1, f2, l2;
  std::string text;
  mgr_append_config(&text, mgr_trefoil_ring(40, 120, &f1, &l1), true);
  mgr_append_config(&text, mgr_trefoil_ring(40, 50, &f2, &l2), true);
  run_write(input, text);
  auto r = run({"-r", "5"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto lines = run_lines(result("BU_"));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(run_tokens(lines[3])[3], "3_1");
  EXPECT_EQ(run_tokens(lines[4])[3], "3_1");
}

TEST_F(RingE2E, BracketsAndTheirRefusals) {
  auto ok = run({"-F", "10", "-T", "90", "-r", "1"});
  ASSERT_EQ(ok.status, 0) << ok.err;
  EXPECT_NE(result("BU_").find("arc_start: 10 \tarc_end: 90 \t"), std::string::npos);
  expect_trefoil_arc(run_lines(result("BU_"))[4], "1");

  struct Case {
    std::vector<std::string> opts;
    std::string msg;
  };
  const Case cases[] = {
      /* the unknot (100 beads) comes first: bounds are checked per ring */
      {{"-F", "100"},
       "Out of boundaries search starting point. (configuration 0 of " + input +
           ", 100 beads, bracket 100..-2)\n"},
      {{"-T", "100"},
       "Out of boundaries search ending point. (configuration 0 of " + input +
           ", 100 beads, bracket -2..100)\n"},
      {{"-F", "-3"}, "Search starting point (-F) can not be negative."},
      {{"-T", "-3"}, "Search ending point (-T) can not be negative."},
  };
  for (const auto &c : cases) {
    auto r = run(c.opts);
    EXPECT_EQ(r.status, 1) << c.msg;
    EXPECT_NE(r.err.find("FAILED *** " + c.msg + " ***"), std::string::npos) << r.err;
  }
}

TEST_F(RingE2E, PreviousSearchFileWithOrWithoutItsHeader) {
  ASSERT_EQ(run({"-r", "4"}).status, 0);
  std::string prev = result("BU_");
  auto lines = run_lines(prev);
  ASSERT_EQ(lines.size(), 5u);
  auto tok = run_tokens(lines[4]);
  int s = std::atoi(tok[4].c_str()), e = std::atoi(tok[5].c_str());
  const int w = 120 / 20;
  std::string want =
      "CONF 1. search brackets: " + std::to_string(s - w) + " " + std::to_string(e + w) + "\n";
  /* The result file unchanged (three header lines), a two-line header. */
  const std::string variants[] = {prev, "#one\n#two\n" + lines[3] + "\n" + lines[4] + "\n"};
  for (const auto &v : variants) {
    run_write(dir + "/prev.dat", v);
    auto r = run({"-F", "0", "-P", dir + "/prev.dat", "-r", "4"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(want), std::string::npos) << r.err;
    expect_trefoil_arc(run_lines(result("BU_"))[4], "1");
  }
}

TEST_F(RingE2E, PreviousSearchEndAtTheRingLengthIsClipped) {
  /* Ring of 120 beads, widening by 6: ends of 114 and 115 become 120 and
   * 121, past the last bead 119, which ends the bracket; an arc ending
   * beyond bead 120 does not belong to this ring. */
  std::string text;
  mgr_append_config(&text, ring, true);
  run_write(input, text);
  for (const char *line : {"0 \t3 7\t3_1\t 30 114 84 \t\n", "0 \t3 7\t3_1\t 30 115 85 \t\n"}) {
    run_write(dir + "/prev.dat", line);
    auto r = run({"-F", "0", "-P", dir + "/prev.dat", "-r", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("CONF 0. search brackets: 24 119\n"), std::string::npos);
    expect_trefoil_arc(run_lines(result("BU_"))[3], "0");
  }
  run_write(dir + "/prev.dat", "0 \t3 7\t3_1\t 30 121 91 \t\n");
  auto r = run({"-F", "0", "-P", dir + "/prev.dat", "-r", "2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("FAILED *** Arc of the previous search does not fit the chain "
                       "(configuration 0, 120 beads, arc 30..121, file " +
                       dir + "/prev.dat) ***"),
            std::string::npos)
      << r.err;
}

TEST_F(RingE2E, OptionsAsTabled) {
  auto r = run({"-c", "Q", "-m", "300", "-s", "-1", "-d", "-r", "8"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Warning: Memory will be allocated to store 300 beads.\n"
                       "Segmentation faults may result if the memory is not sufficient\n"),
            std::string::npos);
  std::string bu = result("BU_");
  EXPECT_NE(bu.find(" seed: 8 \t max_stride: unlimited: \t arc_start: -2 \t arc_end: -2 "
                    "\tclosure: Q\n"),
            std::string::npos);
  /* -d: the arc's beads between two lines of 14 hyphens. */
  const std::string sep = "\n--------------\n";
  size_t a = r.err.find(sep);
  ASSERT_NE(a, std::string::npos);
  size_t b = r.err.find(sep, a + sep.size());
  ASSERT_NE(b, std::string::npos);
  auto block = run_lines(r.err.substr(a + sep.size(), b + 1 - a - sep.size()));
  ASSERT_FALSE(block.empty());
  EXPECT_EQ((size_t)std::atoi(block[0].c_str()) + 1, block.size());
  EXPECT_EQ(run_tokens(block[1]).size(), 3u);
}

TEST_F(RingE2E, SmallRingIsNotSimplifiedWithoutStride) {
  std::string text;
  mgr_append_config(&text, mgr_circle_ring(40), true);
  run_write(input, text);
  auto r = run({"-r", "1"});
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("knt_ptr->len 40 -- knt_rect->len 40\n"), std::string::npos);
}

TEST_F(RingE2E, CommandLineErrorsExitWithStatusOne) {
  auto r = run_program("Torvex_ring", {});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("usage: Torvex_ring [options] input_file\n"), std::string::npos);

  r = run_program("Torvex_ring", {"-h"}, dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("usage: Torvex_ring [options] input_file\n"), std::string::npos);

  /* An unknown option is named as such before any input is opened. */
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"-y", dir + "/missing.dat"}, {"--foo"}, {"-z", "x"}}) {
    r = run_program("Torvex_ring", args, dir);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
    EXPECT_NE(r.err.find("Unknown option `" + args[0] + "'.\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Could not open"), std::string::npos) << r.err;
  }

  r = run({"-y"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Unknown option `-y'.\n"), std::string::npos);
  EXPECT_FALSE(run_exists(dir + "/BU__chain.dat"));

  /* A missing argument: the option word is the last one, so it is also the
   * input file; make such files exist. */
  run_write(dir + "/-s", "");
  run_write(dir + "/-c", "");
  r = run_program("Torvex_ring", {"-s"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Unknown option `-s'.\n"), std::string::npos) << r.err;
  r = run_program("Torvex_ring", {"-c"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Option -c requires an argument.\n"), std::string::npos) << r.err;

  std::string longname = dir + "/";
  while (longname.size() < 1100) longname += "b";
  r = run_program("Torvex_ring", {longname});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Could not open file " + longname + " . (File name too long)\n");
}

TEST_F(RingE2E, BadInputsStopAndKeepWrittenLines) {
  std::string good;
  mgr_append_config(&good, mgr_circle_ring(60), true);
  struct Case {
    std::string bad;
    std::string msg;
  };
  /* The good ring takes lines 1-62; the message names file, configuration and line. */
  const std::string place = " (file " + input + ", configuration 1, ";
  const std::string conf = " (file " + input + ", configuration 1)";
  const Case cases[] = {
      {"3\n0 0 0\n1 1\n0 0 0\n", "Jammed columns in input file at line 65" + conf},
      {"3\n0 0 0\n1 1 1 1\n0 0 0\n", "Too many columns in input file at line 65" + conf},
      {"4\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n",
       "ERROR. first and last node do not coincide" + place + "lines 63-67)\n"},
  };
  for (const auto &c : cases) {
    run_write(input, good + c.bad);
    auto r = run({"-b", "-u", "-r", "1"});
    EXPECT_EQ(r.status, 1) << c.msg;
    EXPECT_NE(r.err.find("FAILED *** " + c.msg + " ***"), std::string::npos) << r.err;
    for (const char *p : {"BU_", "UNS_"}) {
      auto lines = run_lines(result(p));
      ASSERT_EQ(lines.size(), 4u) << p;
      EXPECT_EQ(lines[3] + "\n", kUnknotLine);
    }
  }

  auto r = run_program("Torvex_ring", {dir + "/missing.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Could not open file " + dir + "/missing.dat . (No such file or directory)\n");

  /* A result file that cannot be created (a directory of that name): the
   * name and the reason on stderr; an input name without a directory gives
   * ./BU__<name>. */
  std::system(("rm -f '" + dir + "/BU__chain.dat' && mkdir '" + dir + "/BU__chain.dat'").c_str());
  r = run_program("Torvex_ring", {"chain.dat"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  const std::string why = "Could not open file ./BU__chain.dat . (Is a directory)\n";
  ASSERT_GE(r.err.size(), why.size()) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - why.size()), why); /* after the settings lines */
  std::system(("rmdir '" + dir + "/BU__chain.dat'").c_str());

  std::system(("rm -f '" + dir + "/BU__chain.dat' && mkdir '" + dir + "/BU__chain.dat'").c_str());
  r = run({});
  EXPECT_EQ(r.status, 1);
  const std::string why_dir = "Could not open file " + dir + "/BU__chain.dat . (Is a directory)\n";
  ASSERT_GE(r.err.size(), why_dir.size()) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - why_dir.size()), why_dir);
}

/* A trefoil on the cubic lattice: most short arcs are flat and have no
 * hull, yet every scheme completes and names the knot. */
TEST(RingE2ELattice, LatticeTrefoilIsLocatedByEveryScheme) {
  const std::string dir = run_temp_dir("lattice");
  std::string text;
  mgr_append_config(&text, curve_lattice_trefoil(1), true);
  run_write(dir + "/lat.dat", text);
  auto r = run_program("Torvex_ring", {"-b", "-t", "-u", "-r", "1", dir + "/lat.dat"});
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char *prefix : {"BU_", "TD_", "UNS_"}) {
    auto lines = run_lines(run_read(dir + "/" + prefix + "_lat.dat"));
    ASSERT_EQ(lines.size(), 4u) << prefix;
    auto tok = run_tokens(lines[3]);
    ASSERT_GE(tok.size(), 7u) << lines[3];
    EXPECT_EQ(tok[0], "0");
    EXPECT_EQ(tok[3], "3_1") << prefix << ": " << lines[3];
  }
  std::system(("rm -rf '" + dir + "'").c_str());
}

/* A ring that crosses itself and a ring over the crossing budget get "??"
 * with a warning naming them and no search; the run goes on. */
TEST_F(RingE2E, RingsWithoutAKnotTypeAreReportedAndSkipped) {
  curve_pts planar(60);
  for (int i = 0; i < 60; i++) {
    const double f = 2.0 * M_PI * i / 60;
    planar[i] = {std::sin(f) + 2 * std::sin(2 * f), std::cos(f) - 2 * std::cos(2 * f), 0.0};
  }
  std::string text;
  mgr_append_config(&text, planar, true);
  mgr_append_config(&text, ring, true);
  mgr_append_config(&text, mgr_circle_ring(100), true);
  run_write(input, text);
  struct Case {
    std::vector<std::string> opts;
    std::vector<std::string> warned; /* configuration: reason */
    bool trefoil_found;
  };
  const Case cases[] = {
      {{"-b", "-u", "-r", "3"},
       {"configuration 0 is not identifiable (the bonds from beads "},
       true},
      {{"-b", "-u", "-r", "3", "-x", "2"},
       {"configuration 0 is not identifiable (the bonds from beads ",
        "configuration 1 is not identifiable (",
        "crossings after simplification, more than the "
        "budget of 2); reported as ??\n"},
       false},
  };
  for (const Case &c : cases) {
    auto r = run(c.opts);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string &w : c.warned) EXPECT_NE(r.err.find(w), std::string::npos) << w;
    EXPECT_EQ(r.err.find("configuration 2 is not"), std::string::npos);
    for (const char *p : {"BU_", "UNS_"}) {
      auto lines = run_lines(result(p));
      ASSERT_EQ(lines.size(), 6u) << p;
      EXPECT_EQ(lines[3], "0 \t0 0\t??\t") << p;
      if (c.trefoil_found)
        expect_trefoil_arc(lines[4], "1");
      else
        EXPECT_EQ(lines[4], "1 \t0 0\t??\t") << p;
      EXPECT_EQ(lines[5] + "\n", "2 \t1 1\tUN\t -1 -1 -1 \n") << p;
    }
  }
}

/* A result file of this suite, given back unchanged with -P: every line
 * counts for its own ring (of any length); lines without an arc give no
 * bracket, and the knotted ring is searched near its previous arc. */
TEST_F(RingE2E, ResultFileServesAsPreviousSearchUnchanged) {
  curve_pts planar(60);
  for (int i = 0; i < 60; i++) {
    const double f = 2.0 * M_PI * i / 60;
    planar[i] = {std::sin(f) + 2 * std::sin(2 * f), std::cos(f) - 2 * std::cos(2 * f), 0.0};
  }
  std::string text;
  mgr_append_config(&text, ring, true);                /* 120 beads, knotted */
  mgr_append_config(&text, mgr_circle_ring(40), true); /* unknot line */
  mgr_append_config(&text, planar, true);              /* ?? line */
  mgr_append_config(&text, ring, true);
  run_write(input, text);
  auto first = run({"-r", "4"});
  ASSERT_EQ(first.status, 0) << first.err;
  run_write(dir + "/prev.dat", result("BU_"));
  for (const std::vector<std::string> &opts :
       {std::vector<std::string>{}, std::vector<std::string>{"-F", "0"}}) {
    std::vector<std::string> args = opts;
    args.insert(args.end(), {"-P", dir + "/prev.dat", "-r", "4"});
    auto r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("CONF 0. search brackets: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("CONF 1. no arc in the previous search\n"), std::string::npos);
    EXPECT_NE(r.err.find("CONF 2. no arc in the previous search\n"), std::string::npos);
    EXPECT_NE(r.err.find("CONF 3. search brackets: "), std::string::npos);
    auto lines = run_lines(result("BU_"));
    ASSERT_EQ(lines.size(), 7u);
    expect_trefoil_arc(lines[3], "0");
    EXPECT_EQ(lines[4] + "\n", "1 \t1 1\tUN\t -1 -1 -1 \n");
    EXPECT_EQ(lines[5], "2 \t0 0\t??\t");
    expect_trefoil_arc(lines[6], "3");
  }
}

/* The result file named with -P would be emptied before it is read. */
TEST_F(RingE2E, PreviousSearchFileIsNotOverwritten) {
  ASSERT_EQ(run({"-r", "4"}).status, 0);
  const std::string before = result("BU_");
  auto r = run({"-P", dir + "/BU__chain.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("it is the -P file"), std::string::npos) << r.out;
  EXPECT_EQ(result("BU_"), before);
}

namespace {

/* Closed polygon through the corners, each edge cut into equal steps of
 * about `step`: straight stretches of exactly collinear beads (up to the 10
 * decimals written), meeting at corners. */
curve_pts ring_of_stretches(const curve_pts &corners, double step) {
  curve_pts p;
  const size_t n = corners.size();
  for (size_t i = 0; i < n; i++) {
    const auto &a = corners[i], &b = corners[(i + 1) % n];
    const double L = std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                               (b[2] - a[2]) * (b[2] - a[2]));
    const int m = std::max(1, (int)std::lround(L / step));
    for (int k = 0; k < m; k++)
      p.push_back({a[0] + (b[0] - a[0]) * k / m, a[1] + (b[1] - a[1]) * k / m,
                   a[2] + (b[2] - a[2]) * k / m});
  }
  return p;
}

} // namespace

/* A coarse trefoil of 12 edges and an unknotted 12-gon, both cut into beads
 * 1.5 apart: sub-chains of two stretches at a corner are flat in Qhull's
 * judgement while just too thick for the searches' flatness test. */
TEST(RingE2EStretches, RingsOfStraightStretchesAreSearchedToTheEnd) {
  curve_pts knot, loop;
  for (int k = 0; k < 12; k++) {
    const double t = 2 * M_PI * k / 12 + 0.1, u = 2 * M_PI * k / 12;
    knot.push_back({2.5 * (std::sin(t) + 2 * std::sin(2 * t)),
                    2.5 * (std::cos(t) - 2 * std::cos(2 * t)), -2.5 * std::sin(3 * t)});
    loop.push_back({8 * std::cos(u), 8 * std::sin(u), 3 * std::sin(2 * u)});
  }
  const std::string dir = run_temp_dir("stretches");
  run_write(dir + "/poly.dat", curve_config_text(ring_of_stretches(knot, 1.5), true, 10) +
                                   curve_config_text(ring_of_stretches(loop, 1.5), true, 10));
  const run_result r = run_program("Torvex_ring", {"-r", "1", "-b", "-t", "-u", "poly.dat"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("QH"), std::string::npos) << r.err;
  for (const char *prefix : {"BU", "TD", "UNS"}) {
    const std::vector<std::string> l = run_lines(run_read(dir + "/" + prefix + "__poly.dat"));
    ASSERT_EQ(l.size(), 5u) << prefix;
    const auto tok = run_tokens(l[3]);
    ASSERT_GE(tok.size(), 7u) << l[3];
    EXPECT_EQ(tok[3], "3_1") << prefix << ": " << l[3];
    EXPECT_EQ(l[4] + "\n", std::string("1 \t1 1\tUN\t -1 -1 -1 \n")) << prefix;
  }
  run_remove_dir(dir);
}

/* Scaled down far enough, a ring's closures underflow: the searches still
 * work at 1e-140 and refuse the ring, naming it, at 1e-180. (Open chains
 * that small are refused by the reader already: their ends lie within
 * 1e-6.) */
TEST(TinyChains, SearchesWorkOrRefuseClearly) {
  int first = 0, last = 0;
  const curve_pts ring = mgr_trefoil_ring(40, 80, &first, &last);
  const std::string dir = run_temp_dir("tiny");
  for (const double scale : {1e-140, 1e-180}) {
    SCOPED_TRACE(scale);
    std::string text = std::to_string(ring.size() + 1) + "\n";
    char line[128];
    for (size_t i = 0; i <= ring.size(); i++) {
      const auto &p = ring[i % ring.size()];
      snprintf(line, sizeof line, "%.17g %.17g %.17g\n", p[0] * scale, p[1] * scale, p[2] * scale);
      text += line;
    }
    const std::string in = dir + "/tiny.dat";
    run_write(in, text);
    run_result r = run_program("Torvex_ring", {"-b", "-r", "3", in});
    if (scale > 1e-150) {
      ASSERT_EQ(r.status, 0) << r.err;
      const std::vector<std::string> lines = run_lines(run_read(dir + "/BU__tiny.dat"));
      ASSERT_EQ(lines.size(), 4u);
      ASSERT_GE(run_tokens(lines[3]).size(), 7u) << lines[3];
      EXPECT_EQ(run_tokens(lines[3])[3], "3_1") << lines[3];
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("Chain too small for the knot searches"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("configuration 0 of " + in), std::string::npos) << r.err;
    }
  }
  run_remove_dir(dir);
}

/* Rings of fewer than three beads are no polygon: reported as not
 * identifiable (??) by the ring program and the identifier alike, and the
 * run goes on to the next ring. */
TEST(DegenerateRings, FewerThanThreeBeadsAreNotIdentifiable) {
  const std::string dir = run_temp_dir("degenerate");
  const std::string in = dir + "/d.dat";
  for (const char *text : {"1\n0 0 0\n", "2\n0 0 0\n0 0 0\n", "3\n0 0 0\n1 0 0\n0 0 0\n"}) {
    SCOPED_TRACE(text);
    std::string all = text;
    mgr_append_config(&all, mgr_circle_ring(20), true);
    run_write(in, all);
    run_result ring = run_program("Torvex_ring", {"-r", "1", in});
    ASSERT_EQ(ring.status, 0) << ring.err;
    EXPECT_NE(ring.err.find("configuration 0 is not identifiable (a ring of "), std::string::npos)
        << ring.err;
    const std::vector<std::string> lines = run_lines(run_read(dir + "/BU__d.dat"));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "0 \t0 0\t??\t");
    EXPECT_EQ(run_tokens(lines[4])[3], "UN");
    run_result id = run_program("Torvex_identify", {"-r", "1", in});
    ASSERT_EQ(id.status, 0) << id.err;
    EXPECT_NE(id.out.find("0\t0 0\t??\n1\t1 1\tUN\n"), std::string::npos) << id.out;
  }
  run_remove_dir(dir);
}

/* -B: a search that would need more closures than the budget stops; its
 * line keeps the knot type with no arc (-1 -1 -1, read back by -P as no
 * arc), a warning names it, the settings line names the budget. A budget
 * the searches stay within changes nothing else. */
TEST_F(RingE2E, ClosureBudgetReportsTheKnotNotLocalised) {
  const char *prefixes[] = {"BU_", "TD_", "UNS_"};
  auto free_run = run({"-b", "-t", "-u", "-r", "5"});
  ASSERT_EQ(free_run.status, 0) << free_run.err;
  std::vector<std::vector<std::string>> unbudgeted;
  for (const char *p : prefixes) unbudgeted.push_back(run_lines(result(p)));

  auto wide = run({"-b", "-t", "-u", "-r", "5", "-B", "1000000"});
  ASSERT_EQ(wide.status, 0) << wide.err;
  EXPECT_EQ(wide.err.find("closure budget"), std::string::npos) << wide.err;
  for (int i = 0; i < 3; i++) {
    auto lines = run_lines(result(prefixes[i]));
    ASSERT_EQ(lines.size(), unbudgeted[i].size()) << prefixes[i];
    auto settings = [](const std::string &l) { return l.substr(l.find(" -- ")); }; /* no date */
    EXPECT_EQ(settings(lines[1]), settings(unbudgeted[i][1]) + " \tclosure_budget: 1000000");
    for (size_t k = 2; k < lines.size(); k++) EXPECT_EQ(lines[k], unbudgeted[i][k]);
  }

  auto tight = run({"-b", "-t", "-u", "-r", "5", "-B", "3"});
  ASSERT_EQ(tight.status, 0) << tight.err;
  for (const char *name :
       {"Bottom-up search", "Top-down search", "Bottom-up search - no check on complementary arc"})
    EXPECT_NE(tight.err.find(std::string("Warning: configuration 1: ") + name +
                             " stopped at the closure budget of 3 (-B); its knot is reported, "
                             "not localised\n"),
              std::string::npos)
        << tight.err;
  EXPECT_EQ(tight.err.find("configuration 0:"), std::string::npos);
  for (const char *p : prefixes) {
    auto lines = run_lines(result(p));
    ASSERT_EQ(lines.size(), 5u) << p;
    EXPECT_NE(lines[1].find(" \tclosure_budget: 3"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[3] + "\n", kUnknotLine) << p;
    EXPECT_EQ(lines[4] + "\n", "1 \t3 7\t3_1\t -1 -1 -1 \n") << p;
  }

  const std::string prev = dir + "/prev.dat";
  run_write(prev, result("BU_"));
  auto again = run({"-b", "-r", "5", "-P", prev});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.err.find("CONF 1. no arc in the previous search"), std::string::npos)
      << again.err;
  EXPECT_EQ(run_lines(result("BU_")).back(), unbudgeted[0].back());
}

/* The closed braid of 7_6 # 7_6 on 7 strands (588 beads at 1300 units, six
 * decimals), searched bottom-up under several seeds: always the sum, with an
 * arc. */
TEST(RingE2EBraids, CompositeBraidIsNamedAndLocatedUnderEverySeed) {
  const std::string dir = run_temp_dir("braid");
  const curve_pts chain = braid_sum_polygon("AAbACbC", 4, "AAbACbC", 4, 6, 1e-6, 160.0);
  ASSERT_EQ(chain.size(), 588u);
  run_write(dir + "/braid.dat", curve_config_text(chain, true, 6));
  for (const char *seed : {"1", "17", "57", "133"}) {
    const run_result r = run_program("Torvex_ring", {"-q", "-r", seed, "-b", "braid.dat"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> l = run_lines(run_read(dir + "/BU__braid.dat"));
    ASSERT_EQ(l.size(), 4u) << seed;
    const std::vector<std::string> tok = run_tokens(l[3]);
    ASSERT_GE(tok.size(), 7u) << seed << ": " << l[3];
    EXPECT_EQ(tok[1] + " " + tok[2] + " " + tok[3], "361 9025 7_6X7_6") << seed << ": " << l[3];
  }
  run_remove_dir(dir);
}

#if defined(__SANITIZE_ADDRESS__)
#define TORVEX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TORVEX_ASAN 1
#endif
#endif

/* 400 points scattered in a box (about 17,000 crossings, over the budget)
 * then a trefoil, each program under a 2 GB address-space limit: the first
 * is ?? with its warning and the run goes on; nothing is reserved for the
 * budget up front. */
TEST(MemoryLimit, OverBudgetPolygonIsRefusedUnderTwoGigabytes) {
#ifdef TORVEX_ASAN
  GTEST_SKIP() << "the sanitizer's shadow memory does not fit a 2 GB address space";
#endif
  std::mt19937_64 g(400);
  curve_pts cloud(400);
  for (auto &p : cloud)
    for (double &v : p) v = 100.0 * (double)(g() >> 11) / 9007199254740992.0;
  const std::string dir = run_temp_dir("memlimit");
  run_write(dir + "/ring.dat",
            curve_config_text(cloud, true, 6) + curve_config_text(curve_torus(2, 3, 120), true, 6));
  int first = 0, last = 0;
  run_write(dir + "/open.dat",
            curve_config_text(cloud, false, 6) +
                curve_config_text(mgr_trefoil_linear(30, 40, &first, &last), false, 6));
  struct Case {
    const char *command; /* run in dir, output in out.txt */
    const char *result;
    const char *refused; /* the first line */
    const char *knotted; /* the start of the second */
  };
  const Case cases[] = {
      {"Torvex_identify -r 3 ring.dat > out.txt", "out.txt", "\n0\t0 0\t??\n", "\n1\t3 7\t3_1\n"},
      {"Torvex_ring -q -r 3 -b ring.dat", "BU__ring.dat", "\n0 \t0 0\t??\t\n", "\n1 \t3 7\t3_1\t"},
      {"Torvex_linear -q -r 3 -b open.dat", "BU__open.dat", "\n0 \t0 0\t??\t\n",
       "\n1 \t3 7\t3_1\t"},
  };
  for (const Case &c : cases) {
    const std::string sh = "cd '" + dir + "' && ulimit -v 2000000 && '" + run_bin("") + "'" +
                           c.command + " 2> err.txt";
    const int status = std::system(sh.c_str());
    EXPECT_EQ(status, 0) << c.command << "\n" << run_read(dir + "/err.txt");
    const std::string err = run_read(dir + "/err.txt");
    EXPECT_NE(err.find("Warning: configuration 0 is not identifiable ("), std::string::npos)
        << c.command << "\n"
        << err;
    EXPECT_NE(err.find("crossings after simplification, more than the budget of 12000); reported "
                       "as ??\n"),
              std::string::npos)
        << c.command << "\n"
        << err;
    const std::string text = run_read(dir + "/" + c.result);
    EXPECT_NE(text.find(c.refused), std::string::npos) << c.command << "\n" << text;
    EXPECT_NE(text.find(c.knotted), std::string::npos) << c.command << "\n" << text;
  }
  run_remove_dir(dir);
}
