// End-to-end tests of dump_to_rings: file names, console echo, unwrapping,
// ring output, and how it stops on missing, short or unfitting input.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "run.h"

namespace {

// Compared as exact text: it opens stdout in a normal run and is the whole of stdout when
// arguments are missing, so any rewording in the program must be repeated here.
const std::string USAGE =
    "Write argv[1]: datain; argv[2] = dataout; argv[3]=Tmax; argv[4]=N; argv[5]=Nbeads; "
    "argv[6]=DeltaT (Tmax: number of files, not timesteps)\n";

// One row of the ATOMS section. Brace lists fill it in the order id, position, image flags; the
// type column has no field because dump_text writes 1 for every atom.
struct Atom {
  long long id;
  double x, y, z;
  int ix, iy, iz;
};

// The box edges along one axis. Their difference hi - lo is the length that an image flag
// multiplies when a bead is unwrapped.
struct Bounds {
  double lo, hi;
};

// One LAMMPS dump snapshot; `declared` overrides the atom count in the header.
std::string dump_text(const std::vector<Atom> &atoms, Bounds bx = {-10, 10}, Bounds by = {-10, 10},
                      Bounds bz = {-10, 10}, long long declared = -1) {
  // The stream keeps its default of six significant digits, so coordinates and bounds with more
  // digits would reach the file rounded.
  std::ostringstream s;
  // The step 12345 is also the mark that at_step searches for, so the two must change together.
  // Any negative `declared` means the true atom count, while 0 is written as it stands.
  s << "ITEM: TIMESTEP\n12345\nITEM: NUMBER OF ATOMS\n"
    << (declared >= 0 ? declared : static_cast<long long>(atoms.size())) << "\n"
    << "ITEM: BOX BOUNDS pp pp pp\n"
    << bx.lo << " " << bx.hi << "\n"
    << by.lo << " " << by.hi << "\n"
    << bz.lo << " " << bz.hi << "\n"
    << "ITEM: ATOMS id type x y z ix iy iz\n";
  for (const Atom &a : atoms)
    s << a.id << " 1 " << a.x << " " << a.y << " " << a.z << " " << a.ix << " " << a.iy << " "
      << a.iz << "\n";
  return s.str();
}

// A snapshot of THREE with the given ATOMS header line.
std::string columns(const std::string &names);
// A snapshot of THREE in a tilted box with tilt factors xy = tilt, xz = yz = 0.
std::string tilted(double tilt);

// Three beads of one polymer, no image shifts.
const std::vector<Atom> THREE = {
    {1, 1, 2, 3, 0, 0, 0}, {2, 4, 5, 6, 0, 0, 0}, {3, 7, 8, 9, 0, 0, 0}};
// The count line is Nbeads + 1 = 4, since a ring ends by repeating its first bead.
const std::string THREE_RING = "4\n1 2 3\n4 5 6\n7 8 9\n1 2 3\n";

// Only the header names change and the rows stay in the standard layout, so a refusal can come
// from the header alone. If dump_text's header changed, find would give npos and replace would
// throw std::out_of_range.
std::string columns(const std::string &names) {
  std::string text = dump_text(THREE);
  const std::string standard = "ITEM: ATOMS id type x y z ix iy iz";
  return text.replace(text.find(standard), standard.size(), "ITEM: ATOMS " + names);
}

// Written by hand because dump_text knows only two numbers per bounds line. In the LAMMPS tilted
// form the third number on the x line is xy, the one that varies here.
std::string tilted(double tilt) {
  std::ostringstream s;
  s << "ITEM: TIMESTEP\n0\nITEM: NUMBER OF ATOMS\n3\nITEM: BOX BOUNDS xy xz yz pp pp pp\n"
    << "-10 10 " << tilt << "\n-10 10 0\n-10 10 0\nITEM: ATOMS id type x y z ix iy iz\n"
    << "1 1 1 2 3 0 0 0\n2 1 4 5 6 0 0 0\n3 1 7 8 9 0 0 0\n";
  return s.str();
}

// The snapshot text with its TIMESTEP set to step.
std::string at_step(std::string text, long long step) {
  // Replaces the first 12345, which is the TIMESTEP line as it precedes all the numbers of the
  // snapshot. It works on one snapshot of dump_text that has not been changed yet; without the
  // mark, replace throws std::out_of_range.
  return text.replace(text.find("12345"), 5, std::to_string(step));
}

// Returns the matching lines in their order and without line ends, so a test can compare a whole
// list and catch missing, extra or swapped lines at once.
std::vector<std::string> lines_starting(const std::string &text, const std::string &prefix) {
  std::vector<std::string> found;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
  return found;
}

// Gives each test its own temporary directory, made before and removed after it, so dump files and
// outputs of one test cannot be found by another.
class DumpToRings : public ::testing::Test {
 protected:
  void SetUp() override { dir = run_temp_dir("tools"); }
  void TearDown() override { run_remove_dir(dir); }
  std::string path(const std::string &name) const { return dir + "/" + name; }
  void dump(const std::string &name, const std::string &text) const { run_write(path(name), text); }
  // The program runs with the test's directory as its working directory, so the tests pass bare
  // names such as "dump." and the messages they compare hold no temporary path.
  run_result run(const std::vector<std::string> &args) const {
    return run_program("dump_to_rings", args, dir);
  }
  // Fits only runs whose second argument is "rings.xyz", as the program puts KN_ in front of the
  // file name. Tests with another output name read it themselves.
  std::string output() const { return run_read(path("KN_rings.xyz")); }
  std::string dir;
};

// Compares all of stdout, blank lines included. The time is 12345 x 0.01 = 123.45, echoed as 123,
// and the lengths are hi - lo, for example 2 - (-1.5) = 3.5 for Lz.
TEST_F(DumpToRings, EchoesSettingsAndHeaderOfEverySnapshot) {
  dump("dump.0", dump_text(THREE, {-10, 10}, {0, 5}, {-1.5, 2}));
  const run_result r = run({"dump.", "rings.xyz", "1", "1", "3", "1000"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, USAGE +
                       "Num of files to convert:1\nNumber of Polymers:1\n"
                       "Number of Beads in each polymer:3\nDeltaT:1000\n"
                       "dump.0\n"
                       "ITEM: TIMESTEP\ntime 123 (TIMESTEP 12345 x dt 0.01)\n\n"
                       "ITEM: NUMBER OF ATOMS\nNtot 3\n\n"
                       "ITEM: BOX BOUNDS pp pp pp\n"
                       "L -10 10\nLx 20\n\n"
                       "L 0 5\nLy 5\n\n"
                       "L -1.5 2\nLz 3.5\n\n\n"
                       "ITEM: ATOMS id type x y z ix iy iz\n");
  EXPECT_EQ(output(), THREE_RING);
}

// As LAMMPS writes them: a box with zero tilt factors, blanks after the last
// field, a bare ATOMS header, carriage returns.
TEST_F(DumpToRings, RealShapedSnapshotsAreRead) {
  struct Case {
    const char *what;
    std::string text;
  };
  // The box is 20 wide on each axis, so flag -1 takes x from 4.5 to -15.5 and flag 1 takes z from
  // 1 to 21. All the cases describe these same three beads and must give the same ring.
  std::string bare =
      dump_text({{1, 4.5, 1, 0.25, -1, 0, 0}, {2, 1, 1, 1, 0, 0, 1}, {3, 0, 0, 0, 0, 0, 0}});
  std::string crlf;
  // Built before the header is shortened below, so the carriage return case keeps its column names
  // and differs from the plain text only in its line ends.
  for (char c : bare) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // 23 is the length of the column list with its leading blank; what remains is "ITEM: ATOMS"
  // alone.
  bare.replace(bare.find(" id type x y z ix iy iz"), 23, "");
  // The first case also lists its atoms in the order 3, 1, 2, has a step too large for 32 bits,
  // and writes one tilt factor as -0, which must count as zero.
  const std::vector<Case> cases = {
      {"zero tilt, trailing blanks",
       "ITEM: TIMESTEP\n100000000000\nITEM: NUMBER OF ATOMS\n3\n"
       "ITEM: BOX BOUNDS xy xz yz pp pp pp\n-1.0000000000000000e+01 1.0000000000000000e+01 "
       "0.0000000000000000e+00\n-10 10 0\n-10 10 -0\nITEM: ATOMS id type x y z ix iy iz \n"
       "3 1 0 0 0 0 0 0 \n1 1 4.5 1 0.25 -1 0 0 \n2 1 1 1 1 0 0 1 \n"},
      {"bare ATOMS header", bare},
      {"carriage returns", crlf},
  };
  for (const Case &c : cases) {
    dump("dump.0", c.text);
    const run_result r = run({"dump.", "rings.xyz", "1", "1", "3", "1000"});
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(output(), "4\n-15.5 1 0.25\n1 1 21\n0 0 0\n-15.5 1 0.25\n") << c.what;
  }
}

// File k of the series is named by the prefix followed by k x DeltaT, so a DeltaT of 500 asks for
// dump.0, dump.500 and dump.1000.
TEST_F(DumpToRings, FileNamesFollowTheStepBetweenFiles) {
  struct Case {
    std::string delta;
    std::vector<std::string> names;
    std::vector<std::string> times;
  };
  const std::vector<Case> cases = {
      {"1000", {"dump.0", "dump.1000", "dump.2000"}, {"0", "10", "20"}},
      {"500", {"dump.0", "dump.500", "dump.1000"}, {"0", "5", "10"}},
      {"100", {"dump.0", "dump.100", "dump.200"}, {"0", "1", "2"}},
      {"10000", {"dump.0", "dump.10000", "dump.20000"}, {"0", "100", "200"}},
  };
  // Taken by value because the loop below turns the bare times into the full echoed lines.
  for (Case c : cases) {
    /* Each file's TIMESTEP is its number, as LAMMPS writes them. */
    for (size_t k = 0; k < c.names.size(); k++) {
      // Skips the five characters of "dump." to get the number.
      const long long step = std::stoll(c.names[k].substr(5));
      dump(c.names[k], at_step(dump_text(THREE), step));
      c.times[k] = "time " + c.times[k] + " (TIMESTEP " + std::to_string(step) + " x dt 0.01)";
    }
    const run_result r = run({"dump.", "rings.xyz", "3", "1", "3", c.delta});
    EXPECT_EQ(r.status, 0) << "DeltaT " << c.delta;
    EXPECT_EQ(lines_starting(r.out, "dump."), c.names) << "DeltaT " << c.delta;
    EXPECT_EQ(lines_starting(r.out, "time "), c.times) << "DeltaT " << c.delta;
    EXPECT_EQ(output(), THREE_RING + THREE_RING + THREE_RING);
    // The cases share names such as dump.1000; a file left from one case could hide a wrong step
    // in the next.
    for (const std::string &name : c.names) std::remove(path(name).c_str());
  }
}

TEST_F(DumpToRings, UnwrapsWithImageFlagsAndBoxLengths) {
  // x box -10..10 (Lx 20), y box 0..5 (Ly 5), z box -1..3 (Lz 4).
  dump("dump.0", dump_text({{1, 4.5, 1, 0.25, -1, 2, -3}}, {-10, 10}, {0, 5}, {-1, 3}));
  ASSERT_EQ(run({"dump.", "rings.xyz", "1", "1", "1", "1000"}).status, 0);
  // Each axis uses its own length: 4.5 - 1 x 20 = -15.5, 1 + 2 x 5 = 11 and 0.25 - 3 x 4 = -11.75.
  // With one bead per polymer the ring is that bead written twice.
  EXPECT_EQ(output(), "2\n-15.5 11 -11.75\n-15.5 11 -11.75\n");
}

// Beads are placed by id and not by row: with two beads per polymer, ids 1 and 2 form the first
// ring and 3 and 4 the second, whichever way the file lists them.
TEST_F(DumpToRings, AtomOrderInTheFileDoesNotMatter) {
  const std::vector<Atom> forward = {{1, 0.5, 0, 0, 1, 0, 0},
                                     {2, 1.5, 0, 0, 0, 0, 0},
                                     {3, 2.5, 1, 0, 0, -1, 0},
                                     {4, 3.5, 1, 1, 0, 0, 1}};
  const std::vector<Atom> reverse(forward.rbegin(), forward.rend());
  // The number follows the prefix directly, so the prefix "fwd" finds fwd0; the dot in the other
  // tests is part of their prefix.
  dump("fwd0", dump_text(forward));
  dump("rev0", dump_text(reverse));
  ASSERT_EQ(run({"fwd", "fwd.xyz", "1", "2", "2", "1000"}).status, 0);
  ASSERT_EQ(run({"rev", "rev.xyz", "1", "2", "2", "1000"}).status, 0);
  const std::string fwd = run_read(path("KN_fwd.xyz"));
  EXPECT_EQ(fwd, "3\n20.5 0 0\n1.5 0 0\n20.5 0 0\n3\n2.5 -19 0\n3.5 1 21\n2.5 -19 0\n");
  EXPECT_EQ(run_read(path("KN_rev.xyz")), fwd);
}

// Rings are grouped by snapshot first and by polymer within it. The x values tell the polymers
// apart and the y values the snapshots, so any swap shows in the output.
TEST_F(DumpToRings, WritesEveryPolymerOfEverySnapshotInOrder) {
  // Two polymers of two beads; the second snapshot moves every bead by 100.
  const std::vector<Atom> first = {
      {1, 1, 0, 0, 0, 0, 0}, {2, 2, 0, 0, 0, 0, 0}, {3, 3, 0, 0, 0, 0, 0}, {4, 4, 0, 0, 0, 0, 0}};
  std::vector<Atom> second = first;
  for (Atom &a : second) a.y = 100;
  dump("dump.0", dump_text(first));
  dump("dump.1000", dump_text(second));
  ASSERT_EQ(run({"dump.", "rings.xyz", "2", "2", "2", "1000"}).status, 0);
  EXPECT_EQ(output(),
            "3\n1 0 0\n2 0 0\n1 0 0\n"
            "3\n3 0 0\n4 0 0\n3 0 0\n"
            "3\n1 100 0\n2 100 0\n1 100 0\n"
            "3\n3 100 0\n4 100 0\n3 100 0\n");
}

// LAMMPS's usual single dump file: every snapshot, in order, blank lines
// between them allowed; the next file of the series follows.
TEST_F(DumpToRings, EverySnapshotOfEachFileIsRead) {
  // Only z differs from THREE, which makes the rings of the two kinds of snapshot easy to tell
  // apart in the output.
  std::vector<Atom> moved = THREE;
  for (Atom &a : moved) a.z = -1;
  dump("dump.0", at_step(dump_text(THREE), 0) + at_step(dump_text(moved), 500) + "\n\n" +
                     at_step(dump_text(THREE), 1000));
  dump("dump.1000", at_step(dump_text(moved), 1500));
  const run_result r = run({"dump.", "rings.xyz", "2", "1", "3", "1000"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string moved_ring = "4\n1 2 -1\n4 5 -1\n7 8 -1\n1 2 -1\n";
  EXPECT_EQ(output(), THREE_RING + moved_ring + THREE_RING + moved_ring);
  EXPECT_EQ(lines_starting(r.out, "time "),
            (std::vector<std::string>{
                "time 0 (TIMESTEP 0 x dt 0.01)", "time 5 (TIMESTEP 500 x dt 0.01)",
                "time 10 (TIMESTEP 1000 x dt 0.01)", "time 15 (TIMESTEP 1500 x dt 0.01)"}));

  /* A later snapshot cut short stops there, keeping the ones before it. */
  dump("dump.0", dump_text(THREE) + "ITEM: TIMESTEP\n5\n");
  // dump.1000 from the first half is still there and complete, yet its ring must not appear: a
  // broken snapshot ends the whole series, not just its own file.
  const run_result cut = run({"dump.", "rings.xyz", "2", "1", "3", "1000"});
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.err, "Error: file dump.0 has an incomplete or malformed header\n");
  EXPECT_EQ(output(), THREE_RING);
}

// Tmax = 0 is a valid request for nothing, so it succeeds and leaves an output file of no bytes,
// unlike a series whose first file is absent.
TEST_F(DumpToRings, NoFilesToConvertGivesAnEmptyOutput) {
  const run_result r = run({"dump.", "rings.xyz", "0", "1", "3", "1000"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(lines_starting(r.out, "dump.").empty());
  ASSERT_TRUE(run_exists(path("KN_rings.xyz")));
  EXPECT_EQ(output(), "");
}

// "dump." has a later file but not number 0, and "wrong." has no file at all. Both must fail with
// status 1 and leave no output file, with the reason on stderr as well as stdout.
TEST_F(DumpToRings, NothingConvertedIsAFailure) {
  for (const char *prefix : {"dump.", "wrong."}) {
    dump("dump.1000", dump_text(THREE)); /* the series lacks its first file */
    const run_result r = run({prefix, "rings.xyz", "2", "1", "3", "1000"});
    EXPECT_EQ(r.status, 1) << prefix;
    EXPECT_NE(r.out.find(std::string("file ") + prefix + "0 is not there\n"), std::string::npos);
    EXPECT_EQ(r.err, std::string("Error: nothing converted: the first file of the series, ") +
                         prefix + "0, is not there\n");
    EXPECT_FALSE(run_exists(path("KN_rings.xyz"))) << "an empty output is left behind";
  }
}

TEST_F(DumpToRings, OutputPrefixGoesOnTheFileName) {
  dump("dump.0", dump_text(THREE));
  ASSERT_EQ(system(("mkdir -p '" + dir + "/out/sub'").c_str()), 0);
  ASSERT_EQ(run({"dump.", "out/sub/traj.dat", "1", "1", "3", "1000"}).status, 0);
  EXPECT_EQ(run_read(path("out/sub/KN_traj.dat")), THREE_RING);
}

// A gap after at least one converted file counts as the end of the series, with status 0.
// dump.2000 exists to show that the gap is not skipped over.
TEST_F(DumpToRings, MissingFileStopsTheConversionQuietly) {
  dump("dump.0", dump_text(THREE));
  dump("dump.2000", dump_text(THREE));
  const run_result r = run({"dump.", "rings.xyz", "3", "1", "3", "1000"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(lines_starting(r.out, "file "),
            std::vector<std::string>{"file dump.1000 is not there"});
  EXPECT_TRUE(lines_starting(r.out, "dump.2000").empty());
  EXPECT_EQ(output(), THREE_RING);
}

// Each broken text stands as dump.1000 after a good dump.0. The output must then hold the ring of
// dump.0 and nothing of the broken snapshot, even where some of its atoms were readable.
TEST_F(DumpToRings, BrokenSnapshotStopsWithStatusOneKeepingEarlierRings) {
  struct Case {
    const char *what;
    std::string text;
    std::string message;
  };
  // Where rows are added by hand, the last argument 3 declares the expected count, so the run gets
  // past the count check to the rows. In the overflow case Lx is 2e307 and 100 x 2e307 exceeds the
  // largest double; in the next, Lx itself overflows to infinity, and 0 x infinity is not a number
  // even with a zero flag.
  const std::vector<Case> cases = {
      {"atom section shorter than declared",
       dump_text({THREE[0], THREE[1]}, {-10, 10}, {-10, 10}, {-10, 10}, 3),
       "Error: file dump.1000 ends after 2 of 3 atoms"},
      {"word in an atom line",
       dump_text({}, {-10, 10}, {-10, 10}, {-10, 10}, 3) + "1 1 1 2 3 0 0 0\n2 1 4 x 6 0 0 0\n",
       "Error: file dump.1000, atom 2 of 3: line is not \"id type x y z ix iy iz\": 2 1 4 x 6 0 0 "
       "0"},
      {"extra column in an atom line",
       dump_text({}, {-10, 10}, {-10, 10}, {-10, 10}, 3) + "1 1 1 2 3 0 0 0 7.5\n",
       "Error: file dump.1000, atom 1 of 3: line is not"},
      {"atom split over two lines",
       dump_text({}, {-10, 10}, {-10, 10}, {-10, 10}, 3) + "1 1 1 2 3\n0 0 0\n",
       "Error: file dump.1000, atom 1 of 3: line is not"},
      {"id zero", dump_text({{1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}, THREE[2]}),
       "Error: file dump.1000 holds atom id 0, outside 1..3"},
      {"id beyond N x Nbeads", dump_text({THREE[0], THREE[1], {4, 0, 0, 0, 0, 0, 0}}),
       "Error: file dump.1000 holds atom id 4, outside 1..3"},
      {"negative id", dump_text({{-2, 0, 0, 0, 0, 0, 0}, THREE[1], THREE[2]}),
       "Error: file dump.1000 holds atom id -2, outside 1..3"},
      {"repeated id (so another is missing)", dump_text({THREE[0], THREE[1], THREE[0]}),
       "Error: file dump.1000 holds atom id 1 twice in one snapshot"},
      {"fewer atoms than N x Nbeads", dump_text({THREE[1]}),
       "Error: file dump.1000 holds 1 atoms (NUMBER OF ATOMS), but N x Nbeads = 1 x 3 = 3"},
      {"more atoms than N x Nbeads",
       dump_text({THREE[0], THREE[1], THREE[2], {4, 0, 0, 0, 0, 0, 0}}),
       "Error: file dump.1000 holds 4 atoms (NUMBER OF ATOMS), but N x Nbeads = 1 x 3 = 3"},
      {"image flag not an integer",
       dump_text({}, {-10, 10}, {-10, 10}, {-10, 10}, 3) + "1 1 1 2 3 0.5 0 0\n",
       "Error: file dump.1000, atom 1 of 3: image flags are not integers: 1 1 1 2 3 0.5 0 0"},
      {"image flag with a unit",
       dump_text({}, {-10, 10}, {-10, 10}, {-10, 10}, 3) + "1 1 1 2 3 0 0 1x\n",
       "Error: file dump.1000, atom 1 of 3: image flags are not integers"},
      {"unwrapping overflows",
       dump_text({{1, 0, 0, 0, 100, 0, 0}, THREE[1], THREE[2]}, {-1e307, 1e307}),
       "Error: file dump.1000, atom 1 of 3: unwrapped coordinates are not finite"},
      {"box too large to unwrap",
       dump_text({{1, 0, 0, 0, 0, 0, 0}, THREE[1], THREE[2]}, {-1e308, 1e308}),
       "Error: file dump.1000, atom 1 of 3: unwrapped coordinates are not finite"},
      {"header without bounds", "ITEM: TIMESTEP\n0\nITEM: NUMBER OF ATOMS\n3\n",
       "Error: file dump.1000 has an incomplete or malformed header"},
      {"tilted box", tilted(0.5), "Error: file dump.1000 has a tilted (triclinic) box"},
      {"scaled coordinates", columns("id type xs ys zs ix iy iz"),
       "Error: file dump.1000 lists atom columns other than \"id type x y z ix iy iz\": "
       "ITEM: ATOMS id type xs ys zs ix iy iz"},
      {"extra columns", columns("id mol type x y z ix iy iz"),
       "Error: file dump.1000 lists atom columns other than"},
  };
  for (const Case &c : cases) {
    dump("dump.0", dump_text(THREE));
    dump("dump.1000", c.text);
    const run_result r = run({"dump.", "rings.xyz", "3", "1", "3", "1000"});
    EXPECT_EQ(r.status, 1) << c.what;
    // A search within stderr, as several cases give only the start of the message.
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(output(), THREE_RING) << c.what;
    EXPECT_TRUE(lines_starting(r.out, "dump.2000").empty()) << c.what;
  }
}

TEST_F(DumpToRings, FewerThanSixArgumentsPrintsTheUsageLine) {
  std::vector<std::string> args;
  for (const char *a : {"dump.", "rings.xyz", "1", "1", "3"}) {
    const run_result r = run(args);
    EXPECT_EQ(r.status, 1) << args.size() << " arguments";
    EXPECT_EQ(r.out, USAGE);
    // Added after the run, so the loop covers zero to four arguments and leaves all five for the
    // check below it.
    args.push_back(a);
  }
  EXPECT_EQ(run(args).status, 1);
  EXPECT_FALSE(run_exists(path("KN_rings.xyz")));
}

// The message must name the argument at fault. The values cover zero, negative, a word, an empty
// string, exponent notation and a number beyond 32 bits.
TEST_F(DumpToRings, NonsenseArgumentsAreRefused) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"dump.", "rings.xyz", "1", "1", "3", "0"}, "DeltaT"},
      {{"dump.", "rings.xyz", "1", "1", "3", "-1000"}, "DeltaT"},
      {{"dump.", "rings.xyz", "1", "1", "3", "1e3"}, "DeltaT"},
      {{"dump.", "rings.xyz", "-1", "1", "3", "1000"}, "Tmax"},
      {{"dump.", "rings.xyz", "three", "1", "3", "1000"}, "Tmax"},
      {{"dump.", "rings.xyz", "1", "0", "3", "1000"}, "N (polymers"},
      {{"dump.", "rings.xyz", "1", "1", "", "1000"}, "Nbeads"},
      {{"dump.", "rings.xyz", "1", "1", "99999999999", "1000"}, "Nbeads"},
  };
  // A readable first file is in place, so a refusal can only come from the arguments.
  dump("dump.0", dump_text(THREE));
  for (const Case &c : cases) {
    const run_result r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(run_exists(path("KN_rings.xyz"))) << c.message;
  }
}

// The message shows the name after KN_ was put in, and no dump file is echoed, so the output is
// opened before the first snapshot is read.
TEST_F(DumpToRings, OutputThatCannotBeCreatedIsReported) {
  dump("dump.0", dump_text(THREE));
  const run_result r = run({"dump.", "no/such/dir", "1", "1", "3", "1000"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Could not open file no/such/KN_dir . (No such file or directory)\n");
  EXPECT_TRUE(lines_starting(r.out, "dump.0").empty());
}

TEST_F(DumpToRings, StoreIsSizedFromTheArguments) {
  // 3 polymers of 1500 beads: more than the 1000 rows a fixed store would hold.
  const int N = 3, Nbeads = 1500;
  std::vector<Atom> atoms;
  // Ids run downwards from 4500, so the largest row of the store is needed first. Each x equals
  // its id, which lets the output be checked without a second table.
  for (int id = N * Nbeads; id >= 1; id--)
    atoms.push_back({id, static_cast<double>(id), 0, 0, 0, 0, 0});
  dump("dump.0", dump_text(atoms));
  ASSERT_EQ(
      run({"dump.", "rings.xyz", "1", std::to_string(N), std::to_string(Nbeads), "1000"}).status,
      0);
  std::istringstream in(output());
  for (int w = 0; w < N; w++) {
    int count = 0;
    in >> count;
    // ASSERT, not EXPECT: after a wrong count every later number would be read out of step.
    ASSERT_EQ(count, Nbeads + 1);
    double x, y, z, x0 = 0;
    for (int b = 0; b <= Nbeads; b++) {
      in >> x >> y >> z;
      if (b == 0) x0 = x;
      // Bead b of polymer w has id w x 1500 + b + 1, so polymer 2 runs from 3001 to 4500. The
      // extra pass at b = Nbeads expects the first bead again.
      ASSERT_EQ(x, b < Nbeads ? w * Nbeads + b + 1 : x0) << "polymer " << w << " bead " << b;
    }
  }
  std::string rest;
  // Reading on must fail, which shows that nothing follows the third ring.
  EXPECT_FALSE(in >> rest);
}

} // namespace
