// End-to-end tests of torus_knots: the data file it writes, its start lines,
// its exit status, and a round trip through the knot identifier.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "run.h"

namespace {

/* Failures say nothing on stdout: the usage goes to stderr. */
const char *const START_LINES = "";

// Each test works in its own folder. The programs run there too, so out.dat on a command line and
// path("out.dat") in a check mean the same file.
class TorusKnots : public ::testing::Test {
 protected:
  void SetUp() override { dir = run_temp_dir("tools"); }
  void TearDown() override { run_remove_dir(dir); }
  std::string path(const std::string &name) const { return dir + "/" + name; }
  std::string dir;
};

// The header, with counts N, up to the first atom line.
std::string header(int N) {
  // The text is compared byte for byte, so the spaces before the line ends count. The box is fixed
  // at -50 to 50, so the result fits only runs whose beads do not need a wider one.
  const std::string n = std::to_string(N);
  return "LAMMPS data file: (2,3) torus knot of " + n +
         " beads, written by torus_knots, atom_style angle\n\n" + n + " atoms\n" + n + " bonds\n" +
         n +
         " angles\n\n"
         "4 atom types\n1 bond types\n1 angle types\n\n"
         "-50 50 xlo xhi \n-50 50 ylo yhi \n-50 50 zlo zhi \n\n"
         "Masses \n\n 1 1 \n 2 1 \n 3 1 \n 4 1 \n\n"
         "Atoms \n\n";
}

TEST_F(TorusKnots, TrefoilOf40BeadsHasTheKnownLines) {
  const run_result r = run_program("torus_knots", {"out.dat", "40", "2", "3"}, dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "wrote out.dat: a (2,3) torus knot of 40 beads as a LAMMPS data file (40 bonds, 40 "
            "angles, box -50 50)\n");
  EXPECT_EQ(r.err, "");

  const std::string text = run_read(path("out.dat"));
  ASSERT_EQ(text.compare(0, header(40).size(), header(40)), 0) << text;
  const std::vector<std::string> lines = run_lines(text);
  // 23 header lines, N atoms, "Bonds", blank, N bonds, blank, "Angles", blank, N angles.
  ASSERT_EQ(lines.size(), 28u + 3 * 40);
  EXPECT_EQ(lines[23], "1 1 1 3 0 -0 0 0 0 ");
  // The expected numbers follow from x = (2 + cos 3t) cos 2t, y = (2 + cos 3t) sin 2t, z = -sin
  // 3t. Bead 2 has t = 360/40 = 9 degrees, so 2t = 18 and 3t = 27, which gives 2.89101 * 0.951057
  // = 2.74951, 2.89101 * 0.309017 = 0.89337 and -0.45399. At bead 1 the same minus sign gives the
  // printed -0.
  EXPECT_EQ(lines[24], "2 1 1 2.74951 0.89337 -0.45399 0 0 0 ");
  EXPECT_EQ(lines[25], "3 1 1 2.09356 1.52106 -0.809017 0 0 0 ");
  EXPECT_EQ(lines[23 + 40], "Bonds");
  EXPECT_EQ(lines[23 + 40 + 2], "1 1 1 2");
  // The ring closes: the last bond leads from bead 40 back to bead 1, and the last two angles wrap
  // round in the same way.
  EXPECT_EQ(lines[23 + 40 + 2 + 39], "40 1 40 1");
  EXPECT_EQ(lines[23 + 40 + 2 + 40 + 1], "Angles");
  EXPECT_EQ(lines[lines.size() - 40], "1 1 1 2 3");
  EXPECT_EQ(lines[lines.size() - 2], "39 1 39 40 1");
  EXPECT_EQ(lines[lines.size() - 1], "40 1 40 1 2");
  EXPECT_EQ(text.back(), '\n');
}

TEST_F(TorusKnots, BadArgumentsAreRefusedWithTheUsage) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Each message is a part of the expected stderr text. The component count in the link messages
  // is the greatest common divisor of p and q: 2 for (2,4), 3 for (3,3). The case with -l 1 and 4
  // beads expects the refusal of -e, because -l asks for equal spacing too.
  const std::vector<Case> cases = {
      {{"out.dat", "abc", "2", "3"}, "N (number of beads) must be an integer of at least 3"},
      {{"out.dat", "0", "2", "3"}, "N (number of beads) must be an integer of at least 3"},
      {{"out.dat", "-5", "2", "3"}, "N (number of beads) must be an integer of at least 3"},
      {{"out.dat", "40x", "2", "3"}, "got \"40x\""},
      {{"out.dat", "40", "0", "3"}, "p (turns around the axis) must be"},
      {{"out.dat", "40", "2", "q"}, "q (turns around the tube) must be"},
      {{"out.dat", "40", "2", "4"}, "p and q must be coprime: (2,4) is a link of 2 components"},
      {{"out.dat", "40", "3", "3"}, "(3,3) is a link of 3 components"},
      {{"-l", "0", "out.dat", "40", "2", "3"}, "the bond length of -l must be a positive number"},
      {{"-l", "x", "out.dat", "40", "2", "3"}, "the bond length of -l must be a positive number"},
      {{"out.dat", "40", "2", "3", "extra"}, "too many arguments"},
      {{"-z", "out.dat", "40", "2", "3"}, "Unknown option `-z'."},
      /* too few beads to follow the curve at equal spacing (once an endless search) */
      {{"-e", "out.dat", "3", "2", "3"}, "-e cannot space 3 beads equally along the (2,3) curve"},
      {{"-e", "out.dat", "4", "2", "3"}, "-e cannot space 4 beads equally along the (2,3) curve"},
      {{"-l", "1", "out.dat", "4", "2", "3"}, "-e cannot space 4 beads equally"},
      {{"-e", "out.dat", "3", "1", "2"}, "-e cannot space 3 beads equally along the (1,2) curve"},
  };
  for (const Case &c : cases) {
    const run_result r = run_program("torus_knots", c.args, dir);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.out, START_LINES);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage: torus_knots [-e] [-l bond] <output file> <N> <p> <q>\n"),
              std::string::npos);
    // The refusal has to come before the output is opened, or a file would be left behind. As the
    // cases share one folder, such a file would also fail the cases after it.
    EXPECT_FALSE(run_exists(path("out.dat"))) << c.message;
  }
}

struct DataFile {
  double half = 0; /* box from -half to half, the same on every axis */
  std::vector<std::vector<double>> beads;
};

DataFile read_data(const std::string &text) {
  DataFile d;
  bool in_atoms = false;
  for (const std::string &line : run_lines(text)) {
    // For "-50 50 xlo xhi " the text from the first space on is " 50 xlo xhi "; stod skips the
    // space and stops at the x, which leaves the upper bound 50.
    if (line.find(" xlo xhi") != std::string::npos) d.half = std::stod(line.substr(line.find(' ')));
    if (line == "Atoms ") in_atoms = true;
    if (line == "Bonds") break;
    const std::vector<std::string> t = run_tokens(line);
    // An atom line has nine fields: id, molecule, type, x, y, z and three image flags. The count
    // also drops the section title and the blank lines.
    if (in_atoms && t.size() == 9)
      d.beads.push_back({std::stod(t[3]), std::stod(t[4]), std::stod(t[5])});
  }
  return d;
}

double bond_length(const std::vector<double> &a, const std::vector<double> &b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

TEST_F(TorusKnots, EqualSpacingGivesEveryBondTheSameLength) {
  struct Case {
    std::vector<std::string> args;
    int N;
    double bond;
  };
  // Plain -e is expected to give bonds of 0.97, -l the length given with it. The last two cases
  // repeat the first two with the options moved behind the other arguments.
  const std::vector<Case> cases = {{{"-e", "k.dat", "100", "2", "3"}, 100, 0.97},
                                   {{"-l", "1.1", "k.dat", "60", "1", "1"}, 60, 1.1},
                                   {{"-e", "k.dat", "300", "3", "5"}, 300, 0.97},
                                   /* the fewest beads: a triangle (once an endless search) */
                                   {{"-e", "k.dat", "3", "1", "1"}, 3, 0.97},
                                   {{"-e", "k.dat", "6", "2", "3"}, 6, 0.97},
                                   /* options after the other arguments */
                                   {{"k.dat", "100", "2", "3", "-e"}, 100, 0.97},
                                   {{"k.dat", "60", "1", "1", "-l", "1.1"}, 60, 1.1}};
  for (const Case &c : cases) {
    ASSERT_EQ(run_program("torus_knots", c.args, dir).status, 0) << c.args[1];
    const DataFile d = read_data(run_read(path("k.dat")));
    // Guards the indexing below. The tolerance there covers rounding: a coordinate between 10 and
    // 100 is printed with four decimals, so it is off by up to 5e-5 and the difference of two by
    // up to 1e-4.
    ASSERT_EQ(d.beads.size(), static_cast<size_t>(c.N));
    /* The closing bond N to 1 too; coordinates carry six significant digits. */
    for (int i = 0; i < c.N; i++)
      EXPECT_NEAR(bond_length(d.beads[i], d.beads[(i + 1) % c.N]), c.bond, 1.5e-4) << i;
  }
}

TEST_F(TorusKnots, BoxFitsTheBeads) {
  struct Case {
    std::vector<std::string> args;
    bool widened;
  };
  const std::vector<Case> cases = {{{"k.dat", "600", "2", "3"}, false},
                                   {{"k.dat", "2000", "2", "3"}, true},
                                   {{"-e", "k.dat", "2000", "2", "3"}, true}};
  for (const Case &c : cases) {
    ASSERT_EQ(run_program("torus_knots", c.args, dir).status, 0);
    const DataFile d = read_data(run_read(path("k.dat")));
    EXPECT_EQ(d.half > 50, c.widened) << d.half;
    EXPECT_GE(d.half, 50);
    // At least 5 units must stay free between a bead and the wall, so in a box of half width 50 no
    // coordinate may exceed 45 in size.
    for (const auto &b : d.beads)
      for (double v : b) ASSERT_LE(std::fabs(v) + 5, d.half);
  }
}

TEST_F(TorusKnots, FewerThanFourArgumentsFailsWithNothingOnStdout) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"out.dat"}, {"out.dat", "40"}, {"out.dat", "40", "2"}};
  for (const auto &args : cases) {
    const run_result r = run_program("torus_knots", args, dir);
    EXPECT_EQ(r.status, 1) << args.size() << " arguments";
    EXPECT_EQ(r.out, START_LINES);
    EXPECT_NE(r.err.find("usage: torus_knots"), std::string::npos) << r.err;
    EXPECT_FALSE(run_exists(path("out.dat")));
  }
}

TEST_F(TorusKnots, UnwritableOutputIsReportedWithStatusOne) {
  const run_result r = run_program("torus_knots", {"no/such/dir/out.dat", "40", "2", "3"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, START_LINES);
  // The whole of stderr is compared, so this failure must come without the usage text that
  // argument errors bring.
  EXPECT_EQ(r.err, "Could not open file no/such/dir/out.dat . (No such file or directory)\n");
}

#if defined(__SANITIZE_ADDRESS__)
#define TORVEX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature. The test is nested, not joined with &&,
// because a preprocessor without that macro could not parse the call.
#define TORVEX_ASAN 1
#endif
#endif

/* More beads than memory holds (here a 1 GB address-space limit) are a
 * refusal with status 1, not an uncaught exception. */
TEST_F(TorusKnots, MoreBeadsThanMemoryIsRefusedWithStatusOne) {
#ifdef TORVEX_ASAN
  GTEST_SKIP() << "the sanitizer's shadow memory does not fit a 1 GB address space";
#endif
  // ulimit -v counts in kilobytes and binds only the shell started here, not the test process.
  // Three doubles for each of 100000000 beads would take 2.4 GB, well over the limit.
  const std::string cmd = "cd '" + dir + "' && ulimit -v 1000000 && " + run_bin("torus_knots") +
                          " out.dat 100000000 2 3 > out.txt 2> err.txt";
  const int w = std::system(cmd.c_str());
  // An uncaught exception would end in an abort, seen here as death by a signal or as a shell
  // status above 128. Both differ from an ordinary exit with 1.
  ASSERT_TRUE(WIFEXITED(w));
  EXPECT_EQ(WEXITSTATUS(w), 1);
  EXPECT_EQ(run_read(path("err.txt")), "Error: cannot hold N = 100000000 beads in memory\n");
  EXPECT_FALSE(run_exists(path("out.dat")));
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
  // front() on an empty vector is undefined, so data without atoms yields an empty ring.
  if (beads.empty()) return "";
  // The first bead is written twice to close the ring, so 100 beads give the count 101 and 102
  // lines in all.
  std::string ring = std::to_string(beads.size() + 1) + "\n";
  for (const std::string &b : beads) ring += b + "\n";
  return ring + beads.front() + "\n";
}

TEST_F(TorusKnots, TwoThreeTorusKnotIsIdentifiedAsTrefoil) {
  if (!run_exists(run_bin("Torvex_identify")))
    GTEST_SKIP() << "Torvex_identify is not built yet; ring not identified";
  const std::vector<std::vector<std::string>> spacings = {{"knot.dat", "100", "2", "3"},
                                                          {"-e", "knot.dat", "100", "2", "3"}};
  for (const auto &args : spacings) {
    ASSERT_EQ(run_program("torus_knots", args, dir).status, 0);
    const std::string ring = atoms_to_ring(run_read(path("knot.dat")));
    ASSERT_EQ(run_lines(ring).size(), 102u);
    run_write(path("knot.xyz"), ring);

    const run_result r = run_program("Torvex_identify", {"-r", "1", "knot.xyz"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = run_lines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[0], "# index Adet_1 Adet_2 knot");
    // The knot name is the last tab-separated column. If there were no tab, rfind would give npos,
    // npos + 1 would wrap to 0 and the whole line would be compared.
    EXPECT_EQ(lines[1].substr(lines[1].rfind('\t') + 1), "3_1") << args[0] << "\n" << r.out;
  }
}

} // namespace
