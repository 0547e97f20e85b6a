/* Torvex_link end to end: the pair table and the frame summary of small
 * dumps (an Olympic chain, a Hopf pair across the periodic boundary), xyz
 * and coordinate input with --box and --frame-size, Gaussian linking numbers
 * of structure chains and of open chains within a distance, the same output
 * for any -j, a refused frame after every earlier one, and its refusals. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "KNT_link.h"
#include "run.h"
#include "workers_fixtures.h"

namespace {

using Ring = std::vector<double>;

/* A circle of 40 beads, radius 3, in the plane xy (0), xz (1). */
Ring circle(double cx, double cy, double cz, int plane) {
  // Three doubles per bead, and the ring is left open: bead 39 is followed by bead 0 implicitly,
  // without a repeated point. Plane 0 puts the sine into y and plane 1 into z, so two circles of
  // different planes with centres 3 apart in x each pass through the other's middle.
  Ring r;
  for (int k = 0; k < 40; k++) {
    const double t = 2 * M_PI * k / 40, u = 3 * std::cos(t), w = 3 * std::sin(t);
    r.push_back(cx + u);
    r.push_back(cy + (plane == 0 ? w : 0));
    r.push_back(cz + (plane == 1 ? w : 0));
  }
  return r;
}

// Edge of the cubic box in every dump. The runs that pass --box spell the same 40 out as text, so
// changing this value means changing them too.
const double kL = 40;

/* Frame 0: an Olympic chain (rings 1-2-3) and a lone ring 4; frame 1: rings
 * 1 and 2 linked through the face x = 0 (ring 2 unwrapped one box away) and
 * a lone ring 3. */
std::vector<std::vector<Ring>> frames() {
  // Ring 2 of frame 0 meets the plane z = 10 at x = 10 and x = 16. The first point lies inside
  // ring 1 (x from 7 to 13) and the second inside ring 3 (13.5 to 19.5), while rings 1 and 3 stay
  // 0.5 apart, so the links are 1-2 and 2-3. In frame 1 ring 2 spans x = 41 to 47; shifted back by
  // 40 it spans 1 to 7 and pierces ring 1 at x = 1.
  return {{circle(10, 10, 10, 0), circle(13, 10, 10, 1), circle(16.5, 10, 10, 0),
           circle(30, 30, 30, 0)},
          {circle(1, 20, 20, 0), circle(4 + kL, 20, 20, 1), circle(20, 5, 5, 0)}};
}

// Writes LAMMPS text dumps with timestep 500 * f, so a frame's index and its timestep differ from
// frame 1 on. Coordinates go out unwrapped (xu yu zu), which lets a ring lie outside the box
// bounds.
std::string dump_text(const std::vector<std::vector<Ring>> &fs, const char *bounds = "pp pp pp") {
  std::string s;
  char line[160];
  for (size_t f = 0; f < fs.size(); f++) {
    size_t atoms = 0;
    for (const Ring &r : fs[f]) atoms += r.size() / 3;
    snprintf(line, sizeof line,
             "ITEM: TIMESTEP\n%zu\nITEM: NUMBER OF ATOMS\n%zu\nITEM: BOX BOUNDS %s\n"
             "0 %g\n0 %g\n0 %g\nITEM: ATOMS id mol xu yu zu\n",
             500 * f, atoms, bounds, kL, kL, kL);
    s += line;
    // Atom ids run through the whole frame, while the molecule id m + 1 is what tells the rings
    // apart.
    int id = 1;
    for (size_t m = 0; m < fs[f].size(); m++)
      for (size_t b = 0; b < fs[f][m].size() / 3; b++) {
        snprintf(line, sizeof line, "%d %zu %.6f %.6f %.6f\n", id++, m + 1, fs[f][m][3 * b],
                 fs[f][m][3 * b + 1], fs[f][m][3 * b + 2]);
        s += line;
      }
  }
  return s;
}

// An xyz frame carries no molecule ids, box or timestep, so the runs on it must pass -n 40 to cut
// the atoms into rings.
std::string xyz_text(const std::vector<std::vector<Ring>> &fs) {
  std::string s;
  char line[160];
  for (const auto &f : fs) {
    // The atom count assumes 40 beads per ring, as circle() makes them; a ring of another length
    // would make the header disagree with the lines below it.
    s += std::to_string(f.size() * 40) + "\nrings\n";
    for (const Ring &r : f)
      for (size_t b = 0; b < r.size() / 3; b++) {
        snprintf(line, sizeof line, "C %.6f %.6f %.6f\n", r[3 * b], r[3 * b + 1], r[3 * b + 2]);
        s += line;
      }
  }
  return s;
}

/* Rings as configurations of a coordinate file (the first bead repeated last). */
std::string coords_text(const std::vector<Ring> &rings) {
  std::string s;
  for (const Ring &r : rings) {
    s += std::to_string(r.size() / 3 + 1) + "\n";
    for (size_t b = 0; b <= r.size() / 3; b++) {
      // The index wraps for the closing line: with 40 beads, b = 40 gives k = 0, which makes the
      // 41 lines announced in the header.
      const size_t k = b % (r.size() / 3);
      char line[96];
      snprintf(line, sizeof line, "%.6f %.6f %.6f\n", r[3 * k], r[3 * k + 1], r[3 * k + 2]);
      s += line;
    }
  }
  return s;
}

// Each test gets a fresh directory holding melt.dump, and the program is run with that directory
// as its own, so plain file names in the arguments resolve there.
class LinkRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = run_temp_dir("link");
    run_write(dir + "/melt.dump", dump_text(frames()));
  }
  void TearDown() override { run_remove_dir(dir); }
  std::string dir;
};

/* Table rows with |lk| for the sign-free comparison. */
std::vector<std::string> rows_abs(const std::string &table) {
  // The sign of a linking number depends on the direction in which the two rings are traversed, so
  // the tests compare its size only: a fifth field of -1 becomes 1.
  std::vector<std::string> out;
  for (const std::string &l : run_lines(table)) {
    std::vector<std::string> f;
    size_t i = 0;
    // Split by hand so that empty fields survive. Input without timesteps gives rows such as "0,
    // nothing, 1, 2, 1, L2a_1", and dropping the empty field would shift lk out of position 4.
    while (true) {
      const size_t j = l.find('\t', i);
      f.push_back(l.substr(i, j == std::string::npos ? std::string::npos : j - i));
      if (j == std::string::npos) break;
      i = j + 1;
    }
    if (f.size() == 6 && f[4] != "lk" && f[4][0] == '-') f[4] = f[4].substr(1);
    std::string joined;
    for (size_t k = 0; k < f.size(); k++) joined += (k ? "\t" : "") + f[k];
    out.push_back(joined);
  }
  return out;
}

TEST_F(LinkRun, TableAndSummaryOfADump) {
  const run_result r = run_program("Torvex_link", {"-q", "-o", "pairs.tsv", "melt.dump"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      rows_abs(run_read(dir + "/pairs.tsv")),
      (std::vector<std::string>{"frame\ttimestep\tring_a\tring_b\tlk\tlink", "0\t0\t1\t2\t1\tL2a_1",
                                "0\t0\t2\t3\t1\tL2a_1", "1\t500\t1\t2\t1\tL2a_1"}));
  const std::vector<std::string> summary = run_lines(r.out);
  ASSERT_EQ(summary.size(), 3u) << r.out;
  EXPECT_EQ(summary[0],
            "# frame\ttimestep\trings\ttested\tlinked_pairs\tlinked_rings\tclusters\t"
            "largest\tdegrees");
  // Four rings make six pairs, but only two are tested. By degree, ring 4 has no partner (0:1),
  // the chain's ends have one each (1:2) and its middle has two (2:1); the ring counts add up to
  // 4.
  EXPECT_EQ(summary[1], "0\t0\t4\t2\t2\t3\t1\t3\t0:1,1:2,2:1");
  EXPECT_EQ(summary[2], "1\t500\t3\t1\t1\t2\t1\t2\t0:1,1:2");
  EXPECT_EQ(r.err, "");

  /* A wall across x (ff): the pair across the face x = 0 is no pair. */
  run_write(dir + "/walled.dump", dump_text(frames(), "ff pp pp"));
  const run_result walled = run_program("Torvex_link", {"-q", "walled.dump"}, dir);
  ASSERT_EQ(walled.status, 0) << walled.err;
  EXPECT_EQ(run_lines(walled.out)[2], "1\t500\t3\t0\t0\t0\t0\t1\t0:3");

  /* Every tested pair; the same files for any number of threads. */
  const run_result all =
      run_program("Torvex_link", {"-q", "--links-all", "-o", "all.tsv", "melt.dump"}, dir);
  ASSERT_EQ(all.status, 0) << all.err;
  // Header, then two rows for frame 0 and one for frame 1, in step with the tested column of the
  // summary above.
  EXPECT_EQ(run_lines(run_read(dir + "/all.tsv")).size(), 1u + 2 + 1);
  for (const char *j : {"2", "5", "0"}) {
    // Naming the dump twice gives four frames, so there is work to spread over threads and an
    // order to keep across files. The reference run below differs only in leaving out -j and in
    // its output names.
    const run_result t = run_program(
        "Torvex_link",
        {"-q", "-j", j, "--summary", "s.txt", "-o", "p.tsv", "melt.dump", "melt.dump"}, dir);
    ASSERT_EQ(t.status, 0) << t.err;
    const run_result one =
        run_program("Torvex_link",
                    {"-q", "--summary", "s1.txt", "-o", "p1.tsv", "melt.dump", "melt.dump"}, dir);
    EXPECT_EQ(run_read(dir + "/p.tsv"), run_read(dir + "/p1.tsv"));
    EXPECT_EQ(run_read(dir + "/s.txt"), run_read(dir + "/s1.txt"));
    EXPECT_EQ(run_lines(run_read(dir + "/s.txt")).size(), 5u);
  }
}

TEST_F(LinkRun, XyzAndCoordinateInputWithBoxAndFrameSize) {
  run_write(dir + "/melt.xyz", xyz_text(frames()));
  /* Without a box the pair across the face is not seen; with one it is. */
  const run_result open_space = run_program("Torvex_link", {"-q", "-n", "40", "melt.xyz"}, dir);
  ASSERT_EQ(open_space.status, 0) << open_space.err;
  // The second field is empty because xyz input has no timestep. Ring 2 stays at x = 41 to 47, far
  // from ring 1, and no pair is even tested.
  EXPECT_EQ(run_lines(open_space.out)[2], "1\t\t3\t0\t0\t0\t0\t1\t0:3");
  const run_result boxed =
      run_program("Torvex_link", {"-q", "-n", "40", "--box", "40,40,40", "melt.xyz"}, dir);
  ASSERT_EQ(boxed.status, 0) << boxed.err;
  EXPECT_EQ(run_lines(boxed.out)[2], "1\t\t3\t1\t1\t2\t1\t2\t0:1,1:2");

  /* Coordinate file: the four rings of frame 0 as configurations, two per frame. */
  run_write(dir + "/rings.dat", coords_text(frames()[0]));
  const run_result whole = run_program("Torvex_link", {"-q", "-o", "c.tsv", "rings.dat"}, dir);
  ASSERT_EQ(whole.status, 0) << whole.err;
  // Without --frame-size all configurations of the file form one frame, so the row equals that of
  // the dump's frame 0 apart from the timestep.
  EXPECT_EQ(run_lines(whole.out)[1], "0\t\t4\t2\t2\t3\t1\t3\t0:1,1:2,2:1");
  const run_result halves =
      run_program("Torvex_link", {"-q", "--frame-size", "2", "-o", "c2.tsv", "rings.dat"}, dir);
  ASSERT_EQ(halves.status, 0) << halves.err;
  // Frames of two hold rings 1-2 and 3-4. The link between rings 2 and 3 now falls across two
  // frames and disappears, leaving a single row.
  EXPECT_EQ(rows_abs(run_read(dir + "/c2.tsv")),
            (std::vector<std::string>{"frame\ttimestep\tring_a\tring_b\tlk\tlink",
                                      "0\t\t1\t2\t1\tL2a_1"}));
}

TEST_F(LinkRun, GaussianLinkingNumbersOfStructureChains) {
  /* Two open arcs of Hopf-linked circles as Calpha traces A and B. */
  const Ring a = circle(10, 10, 10, 0), b = circle(13, 10, 10, 1);
  std::string pdb;
  char line[128];
  int serial = 1;
  for (int c = 0; c < 2; c++) {
    const Ring &r = c == 0 ? a : b;
    // Only 36 of the 40 beads are written, so each chain is an open arc with a gap.
    for (int k = 0; k < 36; k++) {
      snprintf(line, sizeof line,
               "ATOM  %5d  CA  ALA %c%4d    %8.3f%8.3f%8.3f  1.00 20.00           C\n", serial++,
               "AB"[c], k + 1, r[3 * k], r[3 * k + 1], r[3 * k + 2]);
      pdb += line;
    }
  }
  pdb += "END\n";
  run_write(dir + "/two.pdb", pdb);
  const run_result r = run_program("Torvex_link", {"-q", "two.pdb"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = run_lines(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  EXPECT_EQ(lines[0], "frame\ttimestep\tchain_a\tchain_b\tgln");
  /* The chains as the file holds them: three decimals. */
  std::vector<double> ta, tb;
  for (int k = 0; k < 3 * 36; k++) {
    // Print and parse again, so that the expected value is computed from the same rounded numbers
    // the program reads; the full-precision circle could differ in the six decimals compared
    // below.
    snprintf(line, sizeof line, "%.3f %.3f", a[k], b[k]);
    double x, y;
    sscanf(line, "%lf %lf", &x, &y);
    ta.push_back(x), tb.push_back(y);
  }
  char expected[64];
  snprintf(expected, sizeof expected, "0\t\tA\tB\t%.6f",
           KNTLK_gauss({ta.data(), 36}, false, {tb.data(), 36}, false));
  EXPECT_EQ(lines[1], expected);
}

TEST_F(LinkRun, ARefusedFrameEndsTheRunAfterEveryEarlierFrame) {
  /* Frames 0 and 1, a frame with a molecule of two beads, then more. */
  run_write(dir + "/bad.dump",
            dump_text(frames()) +
                "ITEM: TIMESTEP\n9\nITEM: NUMBER OF ATOMS\n2\nITEM: BOX BOUNDS pp pp pp\n"
                "0 40\n0 40\n0 40\nITEM: ATOMS id mol xu yu zu\n1 1 0 0 0\n2 1 1 0 0\n" +
                dump_text(frames()));
  for (const char *j : {"1", "3"}) {
    const run_result r =
        run_program("Torvex_link", {"-q", "-j", j, "-o", "p.tsv", "bad.dump"}, dir);
    EXPECT_EQ(r.status, 1) << j;
    // Header plus frames 0 and 1. The valid frames after the bad one are not reported, whatever
    // the thread count.
    EXPECT_EQ(run_lines(r.out).size(), 1u + 2) << j << ": " << r.out;
    // Header plus three linked pairs: two from frame 0 and one from frame 1.
    EXPECT_EQ(run_lines(run_read(dir + "/p.tsv")).size(), 1u + 3) << j;
    EXPECT_NE(r.err.find("FAILED *** bad.dump: frame 2"), std::string::npos) << r.err;
  }
  /* Coordinate frames of K configurations: a refusal inside one leaves it out. */
  run_write(dir + "/bad.dat", coords_text(frames()[0]) + kWkBadConfig + coords_text(frames()[0]));
  for (const char *k : {"2", "3"}) {
    const run_result r =
        run_program("Torvex_link", {"-q", "-j", "2", "--frame-size", k, "bad.dat"}, dir);
    EXPECT_EQ(r.status, 1) << k;
    // Four good configurations precede the bad one. Frames of two complete twice before it; frames
    // of three complete once, and the fourth configuration is lost with the frame it shares with
    // the bad one.
    EXPECT_EQ(run_lines(r.out).size(), 1u + (k[0] == '2' ? 2 : 1)) << k << ": " << r.out;
    EXPECT_NE(r.err.find("Jammed columns"), std::string::npos) << r.err;
  }
}

TEST_F(LinkRun, OpenChainsWithinADistanceAreRowsOfTheFullTable) {
  /* 48 circles taken as open chains on a grid, neighbours about 0.5 apart. */
  std::vector<Ring> chains;
  // A 4 x 4 x 3 grid with pitch 6.5 and circles of diameter 6. Every third circle stands in the xz
  // plane, the others lie in xy.
  for (int k = 0; k < 48; k++)
    chains.push_back(
        circle(5 + 6.5 * (k % 4), 5 + 6.5 * (k / 4 % 4), 5 + 6.5 * (k / 16), k % 3 == 0));
  run_write(dir + "/grid.dump", dump_text({chains}, "ff ff ff"));
  for (Ring &c : chains) /* as the dump holds them */
    for (double &x : c) {
      char num[32];
      snprintf(num, sizeof num, "%.6f", x);
      x = strtod(num, nullptr);
    }
  const run_result full = run_program("Torvex_link", {"-q", "--open", "grid.dump"}, dir);
  ASSERT_EQ(full.status, 0) << full.err;
  const std::vector<std::string> rows = run_lines(full.out);
  // With --open and no distance each of the 1128 pairs has a row, which lets the loop below pick
  // the expected rows by position.
  ASSERT_EQ(rows.size(), 1u + 48 * 47 / 2);
  for (const char *within : {"0.6", "1.5", "4", "1e6"}) {
    const double d = strtod(within, nullptr);
    std::vector<std::string> want = {rows[0]};
    // Runs in step with the pairs a < b, starting past the header. This relies on the full table
    // listing them in the same order.
    size_t row = 1;
    for (int a = 0; a < 48; a++)
      for (int b = a + 1; b < 48; b++, row++) {
        // Brute-force smallest squared distance between beads, not between bonds. It is compared
        // with d * d, limit included.
        double best = HUGE_VAL;
        for (size_t i = 0; i < chains[a].size(); i += 3)
          for (size_t j = 0; j < chains[b].size(); j += 3)
            best = std::min(best, std::pow(chains[a][i] - chains[b][j], 2) +
                                      std::pow(chains[a][i + 1] - chains[b][j + 1], 2) +
                                      std::pow(chains[a][i + 2] - chains[b][j + 2], 2));
        if (best <= d * d) want.push_back(rows[row]);
      }
    const run_result near =
        run_program("Torvex_link", {"-q", "--open", "--within", within, "grid.dump"}, dir);
    ASSERT_EQ(near.status, 0) << near.err;
    EXPECT_EQ(run_lines(near.out), want) << within;
    // Guards the comparison against being trivial: some rows must remain, and the small distances
    // must drop more than three quarters of them. 1e6 keeps the full table and is exempt.
    EXPECT_GT(want.size(), 10u) << within;
    EXPECT_TRUE(d > 10 || want.size() < rows.size() / 4) << within;
  }
}

TEST_F(LinkRun, RefusalsAndHelp) {
  const run_result help = run_program("Torvex_link", {"-h"}, dir);
  EXPECT_EQ(help.status, 0);
  // Help is expected on stderr, with each option right after a tab; the tab keeps "-o" from
  // matching inside "--open".
  for (const char *opt : {"-o", "--links-all", "--summary", "-f", "-n", "--frame-size", "--box",
                          "--no-types", "--open", "--within", "-j", "-q", "--version"})
    EXPECT_NE(help.err.find(std::string("\t") + opt), std::string::npos) << opt;
  const run_result version = run_program("Torvex_link", {"--version"}, dir);
  EXPECT_EQ(version.status, 0);
  // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
  // build details open.
  EXPECT_EQ(version.out.rfind("Torvex_link version 1.5 (built ", 0), 0u) << version.out;

  struct Refusal {
    std::vector<std::string> args;
    const char *says;
  };
  const Refusal refusals[] = {
      {{}, "usage:"},
      {{"missing.dump"}, "Could not open file missing.dump"},
      {{"-j", "-1", "melt.dump"}, "Option -j needs"},
      {{"--box", "40,40", "melt.dump"}, "Option --box needs"},
      {{"--frame-size", "2", "melt.dump"}, "Option --frame-size is for coordinate files"},
      {{"-f", "mol2", "melt.dump"}, "Unknown input format"},
      {{"-o", "melt.dump", "melt.dump"}, "is one of the input files"},
      {{"--within", "2", "melt.dump"}, "Option --within is for open chains"},
      {{"--open", "--within", "-1", "melt.dump"}, "Option --within needs a positive distance"},
      {{"--open", "--within", "2x", "melt.dump"}, "Option --within needs a positive distance"},
      {{"--bogus", "melt.dump"}, "Unknown option"},
  };
  for (const Refusal &x : refusals) {
    const run_result r = run_program("Torvex_link", x.args, dir);
    EXPECT_EQ(r.status, 1) << x.says;
    // Both streams are searched together, so a case does not fix which of them carries its
    // message.
    EXPECT_NE((r.out + r.err).find(x.says), std::string::npos) << x.says << ": " << r.err;
  }
  // The dump was also named as the -o file above; it must still hold its original text, which
  // dump_text reproduces exactly.
  EXPECT_EQ(run_read(dir + "/melt.dump"), dump_text(frames()));

  /* Broken input: the framed message of the readers, no success status. */
  run_write(dir + "/bad.dump",
            "ITEM: TIMESTEP\n0\nITEM: NUMBER OF ATOMS\n2\nITEM: BOX BOUNDS pp pp pp\n");
  // The input breaks off after the bounds header, before any box line or atom.
  const run_result bad = run_program("Torvex_link", {"-q", "-j", "3", "bad.dump"}, dir);
  EXPECT_NE(bad.status, 0);
  EXPECT_NE(bad.err.find("FAILED ***"), std::string::npos) << bad.err;
}

} // namespace
