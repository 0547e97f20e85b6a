/* Sealvo end to end: chains closed into rings, refusals and messages. */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <algorithm>
#include <cctype>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "curves.h"
#include "run.h"

namespace {

using Pts = curve_pts;

// Runs the Sealvo program on generated chains and checks its exit status, standard output and
// standard error. The tests write their input into a temporary directory that the fixture makes
// and removes around each of them, then hand that directory to run_program with names relative to
// it. Expected bead lines come from the same text writer as the input, so beads are compared as
// strings, without rounding. Output is cut into rings by the count that heads each configuration.
// The knot test also feeds the closed chain to Torvex_identify when that program exists.
std::string sealvo_text(const Pts &p) { return curve_config_text(p, false, 6); }

/* A small non-planar open chain, different for each k. */
Pts sealvo_chain(int n, int k) {
  Pts p;
  for (int i = 0; i < n; i++) {
    double t = 0.4 * i;
    // k shifts the phase of x and the height of y, so chains differ from their first bead on: bead
    // 0 is (1, 0, 0) for k = 0 and about (0.54, 1, 0) for k = 1.
    p.push_back({std::cos(t + k) * (1 + 0.1 * i), std::sin(1.3 * t) + k,
                 0.2 * i + 0.5 * std::sin(2.1 * t)});
  }
  return p;
}

/* Splits ring configurations off the output: each starts with its count. */
std::vector<std::vector<std::string>> sealvo_configs(const std::string &text) {
  std::vector<std::vector<std::string>> out;
  std::vector<std::string> l = run_lines(text);
  for (size_t i = 0; i < l.size();) {
    int n = std::stoi(l[i]);
    EXPECT_LE(i + 1 + n, l.size());
    // EXPECT_LE only records the failure and goes on, so this break is what keeps the copy below
    // from reading past the last line.
    if (i + 1 + n > l.size()) break;
    out.emplace_back(l.begin() + i + 1, l.begin() + i + 1 + n);
    i += 1 + n;
  }
  return out;
}

class SealvoRun : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override { dir = run_temp_dir("tools"); }
  void TearDown() override { run_remove_dir(dir); }
  std::string put(const std::string &name, const std::string &text) {
    run_write(dir + "/" + name, text);
    return name;
  }
};

} // namespace

TEST_F(SealvoRun, ClosesEveryChainIntoARingInInputOrder) {
  const Pts chains[] = {sealvo_chain(12, 0), sealvo_chain(30, 1), sealvo_chain(90, 2)};
  std::string text;
  for (const Pts &c : chains) text += sealvo_text(c);
  put("three.txt", text);
  run_result r = run_program("Sealvo", {"three.txt"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  auto rings = sealvo_configs(r.out);
  ASSERT_EQ(rings.size(), 3u);
  for (int c = 0; c < 3; c++) {
    SCOPED_TRACE(c);
    std::vector<std::string> in = run_lines(sealvo_text(chains[c]));
    const auto &ring = rings[c];
    // A closed ring repeats the first bead at its end, so 12 beads give at least 13 lines; further
    // lines are closing points.
    ASSERT_GE(ring.size(), chains[c].size() + 1);
    EXPECT_EQ(ring.front(), in[1]);       // starts on the chain's first bead
    EXPECT_EQ(ring.back(), ring.front()); // and closes on it
    // in[0] holds the count, hence the shift by one. The input beads must come first and
    // unchanged, with closing points only after them.
    for (size_t i = 0; i < chains[c].size(); i++) EXPECT_EQ(ring[i], in[i + 1]);
  }
}

TEST_F(SealvoRun, EmptyFileWritesNothing) {
  put("empty.txt", "");
  run_result r = run_program("Sealvo", {"empty.txt"}, dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
}

TEST_F(SealvoRun, OnlyTheLastArgumentCounts) {
  put("data.txt", sealvo_text(sealvo_chain(20, 3)));
  // The text is no valid chain, so reading x instead of data.txt could not give the same rings.
  put("x", "not a chain\n");
  run_result plain = run_program("Sealvo", {"data.txt"}, dir);
  run_result extra = run_program("Sealvo", {"-c", "x", "data.txt"}, dir);
  ASSERT_EQ(plain.status, 0);
  EXPECT_EQ(extra.status, 0);
  EXPECT_EQ(extra.out, plain.out);
  // Without this check two empty outputs would also count as equal.
  EXPECT_FALSE(plain.out.empty());
}

TEST_F(SealvoRun, UsageWithoutArguments) {
  run_result r = run_program("Sealvo", {}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // " \n", then the build date as "Mmm d yyyy" (single blanks).
  std::smatch m;
  // The match starts at the beginning of the text, so m.length() is the offset just after the
  // date: 12 characters for a one-digit day, 13 for two digits.
  ASSERT_TRUE(std::regex_search(r.err, m, std::regex("^ \n[A-Z][a-z]{2} [1-9][0-9]? [0-9]{4}")))
      << r.err.substr(0, 40);
  // 88 is the length of the expected text; change both together.
  EXPECT_EQ(r.err.substr(m.length(), 88),
            " Sealvo version 1.5\n\nCloses a linear chain using the Minimal Interfering "
            "closure[1]\n[1] ");
  const std::string tail =
      "-------------------------------------------------------\n"
      "usage: Sealvo [-h] [--version] input_file\n"
      "Only the last argument is read; the rings go to the standard output.\n"
      "input file must be in the format:\n\tN\n\tx y z\n\tx y z\n\t...\n"
      "where N is the length of the coordinate sets.\n"
      "If the input files contain coordinate of rings, the edges\n"
      "x_0 y_0 z_0 and x_(N-1) y_(N-1) z_(N-1) must coincide.\n"
      "Several configurations can be given one after the other in the same input file\n\n"
      "OPTIONS\n"
      "\t-h:\t\t print this help and exit.\n"
      "\t--version:\t\t print the version and the build date and exit.\n";
  // The sizes are unsigned: a shorter text would wrap the subtraction below and make substr throw.
  ASSERT_GE(r.err.size(), tail.size());
  EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail);
  // The reference text itself is not compared, only its number of lines: 4 line ends up to the
  // closure line, 3 for the references and 16 in the tail make 23.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 23); // three reference lines
}

TEST_F(SealvoRun, UnopenableFilesAreNamed) {
  run_result r = run_program("Sealvo", {"no_such_file.txt"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Could not open file no_such_file.txt . (No such file or directory)\n");
  r = run_program("Sealvo", {"."}, dir); // a directory opens but holds no chains
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Could not open file . . (Is a directory)\n");

  // A real file whose name is longer than 1023 characters is refused, not
  // opened under a truncated name.
  std::string name;
  // Each pass adds 201 characters and creates one level, since create_directory makes no missing
  // parents. Five levels give 1005, still within the limit, so a sixth is added and the name
  // reaches 1206 before the file name.
  while (name.size() <= 1023) {
    name += std::string(200, 'd') + "/";
    std::filesystem::create_directory(dir + "/" + name);
  }
  name += "chain.txt";
  put(name, sealvo_text(sealvo_chain(20, 1)));
  // Proves that the system itself can reach the file, so the refusal below comes from the
  // program's limit on the name.
  ASSERT_TRUE(run_exists(dir + "/" + name));
  r = run_program("Sealvo", {name}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Could not open file " + name + " . (File name too long)\n");
}

TEST_F(SealvoRun, RingInTheInputStopsAfterTheRingsBeforeIt) {
  Pts ring = sealvo_chain(15, 0);
  ring.push_back(ring.front());
  put("mixed.txt", sealvo_text(sealvo_chain(15, 1)) + sealvo_text(ring));
  run_result r = run_program("Sealvo", {"mixed.txt"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ERROR. first and last node do coincide within 1.0e-6,\n"
                       " we are reading a ring not a linear chain!"),
            std::string::npos)
      << r.err;
  // Status 1 does not mean empty output: rings finished before the error stay on the standard
  // output.
  EXPECT_EQ(sealvo_configs(r.out).size(), 1u); // the first chain's ring is kept
}

TEST_F(SealvoRun, TooShortChainEndsWithTheClosureMessage) {
  put("short.txt", sealvo_text(sealvo_chain(3, 0)));
  run_result r = run_program("Sealvo", {"short.txt"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("need at lest 4 points for a convex hull!"), std::string::npos) << r.err;
}

namespace {

/* A trefoil tied tightly near the middle of a long, gently curved open
 * chain: the knot is cut open at the tip of an outer lobe and both tails run
 * outwards from there, one rising and one falling. */
Pts sealvo_knotted_chain() {
  // The knot covers the parameter from t0 + delta to t0 + 2 pi - delta, which leaves a gap of 0.1
  // where the curve is cut open.
  const double t0 = M_PI / 3.0, delta = 0.05;
  const double u[3] = {std::cos(M_PI / 6), std::sin(M_PI / 6), 0.0}; // radial at the tip
  const double w[3] = {-u[1], u[0], 0.0};
  // q is a copy that moves outwards step by step. It is advanced before it is stored, so the
  // knot's end bead is not repeated at the joint.
  auto tail = [&](std::array<double, 3> q, double rise) {
    Pts p;
    for (int k = 1; k <= 120; k++) {
      // The direction turns from u towards w, by 0.36 radians (about 21 degrees) at the last of
      // the 120 beads.
      double a = 0.003 * k; // gentle bend
      for (int j = 0; j < 2; j++) q[j] += 0.4 * (u[j] * std::cos(a) + w[j] * std::sin(a));
      q[2] += 0.4 * rise;
      p.push_back(q);
    }
    return p;
  };
  Pts knot;
  const int nk = 100;
  for (int j = 0; j < nk; j++)
    knot.push_back(curve_trefoil_point(t0 + delta + j * (2 * M_PI - 2 * delta) / (nk - 1)));
  // The sign of z at each cut end decides whether its tail rises or falls, over 120 * 0.4 * 0.05 =
  // 2.4 in all.
  Pts head = tail(knot.front(), knot.front()[2] > 0 ? 0.05 : -0.05);
  Pts back = tail(knot.back(), knot.back()[2] > 0 ? 0.05 : -0.05);
  // The head was built from the knot outwards and is reversed so that the beads run along the
  // chain. The result has 120 + 100 + 120 = 340 beads, with the knot at 120 to 219.
  Pts chain(head.rbegin(), head.rend());
  chain.insert(chain.end(), knot.begin(), knot.end());
  chain.insert(chain.end(), back.begin(), back.end());
  return chain;
}

} // namespace

TEST_F(SealvoRun, KnottedOpenChainKeepsItsKnot) {
  put("knotted.txt", sealvo_text(sealvo_knotted_chain()));
  run_result r = run_program("Sealvo", {"knotted.txt"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(sealvo_configs(r.out).size(), 1u);
  // The skip comes after the checks on Sealvo itself, so those count even without the identifier.
  if (!run_exists(run_bin("Torvex_identify")))
    GTEST_SKIP() << "Torvex_identify is not built yet: knot type of the closed chain not checked";
  put("closed.txt", r.out);
  run_result id = run_program("Torvex_identify", {"-r", "1", "closed.txt"}, dir);
  ASSERT_EQ(id.status, 0) << id.err;
  std::vector<std::string> l = run_lines(id.out);
  ASSERT_EQ(l.size(), 2u) << id.out;
  EXPECT_EQ(l[0], "# index Adet_1 Adet_2 knot");
  // The comparison starts at the first tab and so leaves out the index column.
  EXPECT_EQ(l[1].substr(l[1].find('\t')), "\t3 7\t3_1") << l[1];
}

/* Straight and planar open chains have no full-dimensional hull: each is
 * still closed into a ring, silently. */
TEST_F(SealvoRun, StraightAndPlanarChainsAreClosed) {
  Pts straight, planar;
  for (int i = 0; i < 20; i++) {
    straight.push_back({0.1 + 0.7 * i, -2.0 + 0.3 * i, 1.0 + 0.45 * i});
    planar.push_back({std::cos(0.5 * i) * i, std::sin(0.5 * i) * i, 2.0});
  }
  put("flat.txt", sealvo_text(straight) + sealvo_text(planar));
  run_result r = run_program("Sealvo", {"flat.txt"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  auto rings = sealvo_configs(r.out);
  ASSERT_EQ(rings.size(), 2u);
  const Pts *chains[] = {&straight, &planar};
  for (int c = 0; c < 2; c++) {
    std::vector<std::string> in = run_lines(sealvo_text(*chains[c]));
    // Strictly more than one extra line: 20 beads need at least 22, so merely repeating the first
    // bead is not enough.
    ASSERT_GT(rings[c].size(), chains[c]->size() + 1) << c; // closing points were added
    for (size_t i = 0; i < chains[c]->size(); i++) EXPECT_EQ(rings[c][i], in[i + 1]);
    EXPECT_EQ(rings[c].back(), rings[c].front());
    // stod also accepts "nan" and "inf", so a degenerate closure would parse without error;
    // isfinite is what catches it.
    for (const std::string &line : rings[c])
      for (const std::string &w : run_tokens(line))
        EXPECT_TRUE(std::isfinite(std::stod(w))) << line;
  }
}
