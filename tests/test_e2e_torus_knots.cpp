// End-to-end tests of torus_knots: the data file it writes, its start lines,
// its exit status, and a round trip through the knot identifier.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "run.h"

namespace {

const char *const START_LINES =
    "This program generates (q,p) Torus knots\n"
    "Type 1. output name; 2. N; 3. p; 4. q;\n";

class TorusKnots : public ::testing::Test {
 protected:
  void SetUp() override { dir = run_temp_dir("tools"); }
  void TearDown() override { run_remove_dir(dir); }
  std::string path(const std::string &name) const { return dir + "/" + name; }
  std::string dir;
};

// The header, with counts N, up to the first atom line.
std::string header(int N) {
  const std::string n = std::to_string(N);
  return "LAMMPS data file from restart file: timestep = 0, procs = 1\n\n" + n + " atoms\n" + n +
         " bonds\n" + n +
         " angles\n\n"
         "4 atom types\n1 bond types\n1 angle types\n\n"
         "-50 50 xlo xhi \n-50 50 ylo yhi \n-50 50 zlo zhi \n\n"
         "Masses \n\n 1 1 \n 2 1 \n 3 1 \n 4 1 \n\n"
         "Atoms \n\n";
}

TEST_F(TorusKnots, TrefoilOf40BeadsHasTheKnownLines) {
  const run_result r = run_program("torus_knots", {"out.dat", "40", "2", "3"}, dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, START_LINES);
  EXPECT_EQ(r.err, "");

  const std::string text = run_read(path("out.dat"));
  ASSERT_EQ(text.compare(0, header(40).size(), header(40)), 0) << text;
  const std::vector<std::string> lines = run_lines(text);
  // 23 header lines, N atoms, "Bonds", blank, N bonds, blank, "Angles", blank, N angles.
  ASSERT_EQ(lines.size(), 28u + 3 * 40);
  EXPECT_EQ(lines[23], "1 1 1 3 0 -0 0 0 0 ");
  EXPECT_EQ(lines[24], "2 1 1 2.74951 0.89337 -0.45399 0 0 0 ");
  EXPECT_EQ(lines[25], "3 1 1 2.09356 1.52106 -0.809017 0 0 0 ");
  EXPECT_EQ(lines[23 + 40], "Bonds");
  EXPECT_EQ(lines[23 + 40 + 2], "1 1 1 2");
  EXPECT_EQ(lines[23 + 40 + 2 + 39], "40 1 40 1");
  EXPECT_EQ(lines[23 + 40 + 2 + 40 + 1], "Angles");
  EXPECT_EQ(lines[lines.size() - 40], "1 1 1 2 3");
  EXPECT_EQ(lines[lines.size() - 2], "39 1 39 40 1");
  EXPECT_EQ(lines[lines.size() - 1], "40 1 40 1 2");
  EXPECT_EQ(text.back(), '\n');
}

TEST_F(TorusKnots, ZeroBeadsWritesTheWholeHeaderWithCountsZero) {
  const run_result r = run_program("torus_knots", {"empty.dat", "0", "2", "3"}, dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(run_read(path("empty.dat")), header(0) + "Bonds\n\n\nAngles\n\n");
}

TEST_F(TorusKnots, FewerThanFourArgumentsPrintsTheStartLinesAndFails) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"out.dat"}, {"out.dat", "40"}, {"out.dat", "40", "2"}};
  for (const auto &args : cases) {
    const run_result r = run_program("torus_knots", args, dir);
    EXPECT_EQ(r.status, 1) << args.size() << " arguments";
    EXPECT_EQ(r.out, START_LINES);
    EXPECT_FALSE(run_exists(path("out.dat")));
  }
}

TEST_F(TorusKnots, UnwritableOutputIsReportedWithStatusOne) {
  const run_result r = run_program("torus_knots", {"no/such/dir/out.dat", "40", "2", "3"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, START_LINES);
  EXPECT_EQ(r.err, "Could not open file no/such/dir/out.dat .\n");
}

// Atom lines of a data file as a ring of the coordinate-file format:
// count N + 1, "x y z" per bead, first bead repeated.
std::string atoms_to_ring(const std::string &data) {
  const std::vector<std::string> lines = run_lines(data);
  std::vector<std::string> beads;
  bool in_atoms = false;
  for (const std::string &line : lines) {
    if (line == "Atoms ") {
      in_atoms = true;
      continue;
    }
    if (line == "Bonds") break;
    if (!in_atoms || line.empty()) continue;
    std::istringstream f(line);
    std::string id, mol, type, x, y, z;
    f >> id >> mol >> type >> x >> y >> z;
    beads.push_back(x + " " + y + " " + z);
  }
  if (beads.empty()) return "";
  std::string ring = std::to_string(beads.size() + 1) + "\n";
  for (const std::string &b : beads) ring += b + "\n";
  return ring + beads.front() + "\n";
}

TEST_F(TorusKnots, TwoThreeTorusKnotIsIdentifiedAsTrefoil) {
  ASSERT_EQ(run_program("torus_knots", {"knot.dat", "100", "2", "3"}, dir).status, 0);
  const std::string ring = atoms_to_ring(run_read(path("knot.dat")));
  ASSERT_EQ(run_lines(ring).size(), 102u);
  run_write(path("knot.xyz"), ring);

  if (!run_exists(run_bin("Torvex_identify")))
    GTEST_SKIP() << "Torvex_identify is not built yet; ring written but not identified";

  const run_result r = run_program("Torvex_identify", {"-r", "1", "knot.xyz"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = run_lines(r.out);
  ASSERT_GE(lines.size(), 2u) << r.out;
  EXPECT_EQ(lines[0], "# index Adet_1 Adet_2 knot");
  std::string result;
  for (size_t i = 1; i < lines.size() && result.empty(); i++)
    if (!lines[i].empty() && lines[i][0] != '#') result = lines[i];
  EXPECT_EQ(result.substr(result.rfind('\t') + 1), "3_1") << r.out;
}

} // namespace
