/* The chain programs on dumps and xyz trajectories: -f (or detection), -n,
 * -o tables, --summary, several input files, and refusals of bad input. */
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "curves.h"
#include "run.h"

namespace {

// Twelve columns. The tests below take them by position: 2 is the molecule, 6 the knot, 7 the
// candidates, 8 the search, 9 to 11 start, end and length.
const char *kHeader =
    "frame\ttimestep\tmolecule\tbeads\tadet1\tadet2\tknot\tcandidates\tsearch\tstart\tend\tlength";

/* Wrapped positions with image flags in a periodic box [0, 12)^3, atoms of
 * molecule 2 first and each molecule's beads in reverse order. */
std::string dump_snapshot(long ts, const std::vector<curve_pts> &mols) {
  const double L = 12.0;
  std::string atoms;
  int n = 0;
  for (const curve_pts &m : mols) n += (int)m.size();
  int id0 = n;
  for (int k = (int)mols.size() - 1; k >= 0; --k) {
    // Ids still run in molecule order although the lines do not: with 60 and 40 beads, id0 goes
    // 100, 60, 0, so molecule 2 gets ids 61 to 100 and molecule 1 gets 1 to 60. A reader has to
    // sort by id to get the chains back.
    id0 -= (int)mols[k].size();
    for (int b = (int)mols[k].size() - 1; b >= 0; --b) {
      char line[160];
      double w[3];
      int img[3];
      for (int c = 0; c < 3; ++c) {
        double v = mols[k][b][c] + 6.0;
        // floor, not truncation, so that positions below the box get a negative image: v = -0.5
        // gives image -1 and w = 11.5, v = 13 gives image 1 and w = 1. Position plus 12 times
        // image is v again.
        img[c] = (int)std::floor(v / L);
        w[c] = v - img[c] * L;
      }
      snprintf(line, sizeof line, "%d %d 1 %.9f %.9f %.9f %d %d %d\n", id0 + b + 1, k + 1, w[0],
               w[1], w[2], img[0], img[1], img[2]);
      atoms += line;
    }
  }
  return "ITEM: TIMESTEP\n" + std::to_string(ts) + "\nITEM: NUMBER OF ATOMS\n" + std::to_string(n) +
         "\nITEM: BOX BOUNDS pp pp pp\n0 12\n0 12\n0 12\nITEM: ATOMS id mol type x y z ix iy iz\n" +
         atoms;
}

/* A trefoil of 60 beads (bonds about 1) and an unknotted circle of 40. */
std::vector<curve_pts> two_rings() {
  // The order counts: the tests expect the trefoil as molecule 1 and the circle as molecule 2.
  return {curve_scaled(curve_torus(2, 3, 60), 2.2), curve_wavy_circle(40, 6.0)};
}

// An xyz frame has no molecule column, so the caller has to pass -n with the beads per chain to
// have it split into chains. A timestep can travel only in the comment line.
std::string xyz_frame(const std::vector<curve_pts> &mols, const std::string &comment) {
  std::string s;
  int n = 0;
  for (const curve_pts &m : mols) n += (int)m.size();
  s = std::to_string(n) + "\n" + comment + "\n";
  for (const curve_pts &m : mols)
    for (const auto &p : m) {
      char line[128];
      snprintf(line, sizeof line, "C %.9f %.9f %.9f\n", p[0], p[1], p[2]);
      s += line;
    }
  return s;
}

/* Fields of a tab-separated line (empty ones kept). */
std::vector<std::string> fields(const std::string &line) {
  // Starting with one empty field makes n tabs give n + 1 fields, so a row that ends in four empty
  // columns still counts twelve.
  std::vector<std::string> f(1);
  for (char c : line) {
    if (c == '\t')
      f.emplace_back();
    else
      f.back() += c;
  }
  return f;
}

/* Everything the program writes to a terminal (stdout and stderr both on
 * one pseudo-terminal), run in cwd. */
std::string run_on_tty(const std::string &program, const std::vector<std::string> &args,
                       const std::string &cwd) {
  int master = -1;
  // In the child forkpty returns 0 with the new terminal as stdin, stdout and stderr; the parent
  // keeps the master end. If it fails, pid is -1, the steps below are skipped and the result is
  // empty.
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(127);
    std::string exe = run_bin(program);
    std::vector<char *> argv{const_cast<char *>(exe.c_str())};
    for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    // Reached only if execv fails. _exit leaves at once, without flushing buffers or running exit
    // handlers that the child copied from the test process.
    _exit(127);
  }
  std::string out;
  char buf[4096];
  // The output is drained before waitpid, because a child that fills the terminal's buffer would
  // block and never end. On Linux the read fails with EIO once the child has closed the terminal,
  // which ends the loop like an end of file.
  ssize_t n;
  while (pid > 0 && (n = read(master, buf, sizeof buf)) > 0) out.append(buf, n);
  int st = 0;
  if (pid > 0) waitpid(pid, &st, 0);
  if (master >= 0) close(master);
  return out;
}

// put writes the inputs into the folder the programs run in, so tests pass bare file names and
// look for results such as BU__run.lammpstrj in the same place.
class Trajectory : public ::testing::Test {
 protected:
  void SetUp() override { dir = run_temp_dir("e2etraj"); }
  void TearDown() override { run_remove_dir(dir); }
  std::string put(const std::string &name, const std::string &text) {
    run_write(dir + "/" + name, text);
    return dir + "/" + name;
  }
  std::string dir;
};

} // namespace

TEST_F(Trajectory, RingTableFromADumpParsesAsTabSeparatedValues) {
  const auto rings = two_rings();
  put("run.lammpstrj", dump_snapshot(0, rings) + dump_snapshot(500, rings));
  run_result r =
      run_program("Torvex_ring", {"-b", "-t", "-r", "3", "-o", "knots.tsv", "run.lammpstrj"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = run_lines(run_read(dir + "/knots.tsv"));
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], kHeader);
  /* Frame 0: the trefoil's arcs (bottom-up, then top-down), then the unknot. */
  std::vector<std::string> bu = fields(lines[1]);
  ASSERT_EQ(bu.size(), 12u) << lines[1];
  EXPECT_EQ(bu[0], "0");
  EXPECT_EQ(bu[1], "0");
  EXPECT_EQ(bu[2], "1");
  EXPECT_EQ(bu[3], "60");
  EXPECT_EQ(bu[6], "3_1");
  EXPECT_EQ(bu[7], "3_1");
  EXPECT_EQ(bu[8], "BU");
  const int start = std::stoi(bu[9]), end = std::stoi(bu[10]), length = std::stoi(bu[11]);
  // An arc of a ring may run past the last bead: start 50 and end 10 give (10 - 50 + 60) % 60 =
  // 20. The length is reduced too, so that a full 60 compares equal to a difference of 0.
  EXPECT_EQ((end - start + 60) % 60, length % 60);
  int td = 0, un = 0, frame1 = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> f = fields(lines[i]);
    ASSERT_EQ(f.size(), 12u) << lines[i];
    td += f[8] == "TD";
    if (f[6] == "UN") {
      ++un;
      EXPECT_EQ(f[2], "2");
      // The unknot shares its determinants with 11n_34 and 11n_42, whose Alexander polynomial is
      // trivial, so the candidates name all three.
      EXPECT_EQ(f[7], "UN|11n_34|11n_42") << lines[i];
      EXPECT_EQ(f[8] + f[9] + f[10] + f[11], "") << lines[i];
    }
    if (f[0] == "1") {
      ++frame1;
      EXPECT_EQ(f[1], "500");
    }
  }
  EXPECT_GE(td, 2);
  EXPECT_EQ(un, 2);
  EXPECT_GE(frame1, 3);
  /* The result files keep their own format, named after the input. */
  std::vector<std::string> res = run_lines(run_read(dir + "/BU__run.lammpstrj"));
  // Three leading lines, then one for each of the 4 configurations (2 frames of 2 rings): index 3
  // is the trefoil of frame 0 and index 4 its unknot.
  ASSERT_EQ(res.size(), 7u);
  EXPECT_EQ(run_tokens(res[3])[4], bu[9]);
  EXPECT_EQ(run_tokens(res[4])[3], "UN");
  /* The summary ends stderr; no progress line when stderr is a file. */
  EXPECT_NE(r.err.find("# summary\nconfigurations\t4\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\n3_1\t2\t0.5000\t"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\nBU\t3_1\t"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\r'), std::string::npos);

  /* Python's csv module reads the header and every row as twelve fields. */
  const std::string py =
      "import csv,sys\n"
      "rows=list(csv.reader(open(sys.argv[1],newline=''),delimiter='\\t'))\n"
      "assert rows[0]==sys.argv[2].split(','),rows[0]\n"
      "assert all(len(x)==12 for x in rows),rows\n"
      "d=list(csv.DictReader(open(sys.argv[1],newline=''),delimiter='\\t'))\n"
      "assert d[0]['knot']=='3_1' and int(d[0]['beads'])==60,d[0]\n"
      "print(len(d))\n";
  put("check.py", py);
  // The expected header goes in as one comma-separated argument, which the script splits again.
  // With 2>&1 the traceback of a failed assertion lands in out and shows up in the message of the
  // pclose check.
  const std::string cmd =
      "python3 " + dir + "/check.py " + dir +
      "/knots.tsv frame,timestep,molecule,beads,adet1,adet2,knot,candidates,search,"
      "start,end,length 2>&1";
  FILE *p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char out[256] = "";
  size_t got = fread(out, 1, sizeof out - 1, p);
  out[got] = '\0';
  // pclose returns the wait status, which is 0 only when python3 ran and every assertion held. A
  // missing python3 fails here as well.
  EXPECT_EQ(pclose(p), 0) << out;
  EXPECT_EQ(std::string(out), std::to_string(lines.size() - 1) + "\n");
}

TEST_F(Trajectory, FormatIsDetectedAndASeriesIsReadInOrder) {
  const auto rings = two_rings();
  put("d.0", dump_snapshot(0, rings));
  put("d.1000", dump_snapshot(1000, rings));
  put("all", dump_snapshot(0, rings) + dump_snapshot(1000, rings));
  run_result a =
      run_program("Torvex_identify", {"-r", "5", "-o", "a.tsv", "-f", "lammps", "all"}, dir);
  // Run a names the format and reads one file; run b leaves it to detection and reads the same
  // snapshots from two files. Equal tables show that frame numbers run on across files and do not
  // start again at 0.
  run_result b = run_program("Torvex_identify", {"-r", "5", "-o", "b.tsv", "d.0", "d.1000"}, dir);
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(run_read(dir + "/a.tsv"), run_read(dir + "/b.tsv"));
  EXPECT_EQ(a.out, b.out);
  std::vector<std::string> t = run_lines(run_read(dir + "/a.tsv"));
  ASSERT_EQ(t.size(), 5u);
  // The second molecule of the second frame. No arc is reported by this program, so the row ends
  // in four tabs for the empty search, start, end and length.
  EXPECT_EQ(t[4], "1\t1000\t2\t40\t1\t1\tUN\tUN|11n_34|11n_42\t\t\t\t");
  EXPECT_EQ(run_lines(a.out)[1].substr(0, 2), "0\t");

  /* The locators name their result files after the first input. */
  run_result r = run_program("Torvex_ring", {"-r", "5", "-q", "d.0", "d.1000"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  // Both snapshots land in the one file: 3 leading lines plus 2 frames of 2 molecules.
  EXPECT_EQ(run_lines(run_read(dir + "/BU__d.0")).size(), 7u);
  EXPECT_FALSE(run_exists(dir + "/BU__d.1000"));
}

TEST_F(Trajectory, LinearChainsFromXyzFramesWithFixedLength) {
  const auto rings = two_rings();
  curve_pts open_trefoil(rings[0].begin(), rings[0].end() - 1); /* cut open */
  curve_pts arc(rings[1].begin(), rings[1].begin() + 20);
  /* Two chains of 59 beads per frame: the open trefoil and an arc padded. */
  curve_pts second = arc;
  // 20 beads of the arc and 39 on a straight line from x = 20 make 59, as -n gives one length for
  // all chains.
  for (int i = 0; i < 39; ++i) second.push_back({20.0 + i, 0.0, 0.0});
  put("c.xyz", xyz_frame({open_trefoil, second}, "Atoms. Timestep: 70") +
                   xyz_frame({open_trefoil, second}, "no step here"));
  run_result r =
      run_program("Torvex_linear",
                  {"-r", "1", "-n", "59", "-o", "lin.tsv", "--summary", "sum.txt", "c.xyz"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> t = run_lines(run_read(dir + "/lin.tsv"));
  ASSERT_GE(t.size(), 5u);
  std::vector<std::string> f = fields(t[1]);
  EXPECT_EQ(f[1], "70");
  EXPECT_EQ(f[3], "59");
  EXPECT_EQ(f[6], "3_1");
  EXPECT_GE(std::stoi(f[9]), 0);
  // Beads are counted from 0, so 58 is the last of a chain of 59.
  EXPECT_LE(std::stoi(f[10]), 58);
  EXPECT_EQ(fields(t.back())[1], ""); /* second frame: no timestep */
  EXPECT_EQ(fields(t.back())[2], "2");
  const std::string sum = run_read(dir + "/sum.txt");
  EXPECT_EQ(sum.rfind("# summary\nconfigurations\t4\n", 0), 0u) << sum;
  EXPECT_EQ(r.err.find("# summary"), std::string::npos);
}

TEST_F(Trajectory, BadSnapshotIsRefusedAfterKeepingEarlierRows) {
  const auto rings = two_rings();
  std::string bad = dump_snapshot(2000, rings);
  // Only the line of id 1 opens with this text, and as the atoms are written in reverse it is the
  // last line of the snapshot. The fault therefore shows up after 99 good atoms. Both texts are 7
  // characters long, so nothing else moves.
  bad.replace(bad.find("\n1 1 1 "), 7, "\n2 1 1 "); /* id 1 becomes a second id 2 */
  put("bad.lammpstrj", dump_snapshot(1000, rings) + bad);
  run_result r = run_program("Torvex_ring", {"-r", "2", "-o", "t.tsv", "bad.lammpstrj"}, dir);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("bad.lammpstrj: frame 1 (timestep 2000), line "), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(": id 2 repeated"), std::string::npos) << r.err;
  std::vector<std::string> t = run_lines(run_read(dir + "/t.tsv"));
  ASSERT_GE(t.size(), 3u);
  EXPECT_EQ(fields(t.back())[1], "1000");
  // 3 leading lines and the 2 molecules of frame 0; nothing of the refused frame may have been
  // written.
  EXPECT_EQ(run_lines(run_read(dir + "/BU__bad.lammpstrj")).size(), 5u);
}

TEST_F(Trajectory, OptionValuesAreChecked) {
  put("x.dat", "4\n0 0 0\n1 0 0\n0 1 0\n0 0 0\n");
  struct {
    std::vector<std::string> args;
    const char *err;
  } cases[] = {
      {{"-f", "gro", "x.dat"},
       "Unknown input format \"gro\" (-f lammps, xyz, coords, pdb or cif).\n"},
      {{"-n", "0", "x.dat"}, "Option -n needs a positive number of beads"},
  };
  for (const char *prog : {"Torvex_ring", "Torvex_linear", "Torvex_identify"})
    for (const auto &c : cases) {
      run_result r = run_program(prog, c.args, dir);
      EXPECT_EQ(r.status, 1) << prog;
      EXPECT_NE(r.err.find(c.err), std::string::npos) << prog << ": " << r.err;
    }
  /* A table or summary that would overwrite an input is refused, the input kept. */
  for (const char *prog : {"Torvex_ring", "Torvex_identify"})
    for (const char *opt : {"-o", "--summary"}) {
      // The output is spelled ./x.dat and the input x.dat, so comparing the two names as text
      // would not find the clash.
      run_result r = run_program(prog, {opt, "./x.dat", "x.dat"}, dir);
      EXPECT_EQ(r.status, 1) << prog << " " << opt;
      EXPECT_NE(r.err.find("Output file ./x.dat is one of the input files.\n"), std::string::npos)
          << r.err;
      EXPECT_EQ(run_read(dir + "/x.dat"), "4\n0 0 0\n1 0 0\n0 1 0\n0 0 0\n");
    }
  /* A plain coordinate run writes no summary. */
  run_result r = run_program("Torvex_ring", {"-r", "1", "x.dat"}, dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err.find("# summary"), std::string::npos);
}

TEST_F(Trajectory, ProgressLineOnATerminalOnlyAndNotWithQ) {
  const auto rings = two_rings();
  std::string text;
  for (int t = 0; t < 4; ++t) text += dump_snapshot(100 * t, rings);
  put("p.lammpstrj", text);
  const std::string shown = run_on_tty("Torvex_identify", {"-r", "1", "p.lammpstrj"}, dir);
  // The line is redrawn in place: \r goes back to the first column and \033[K erases what is left
  // of a longer earlier text.
  EXPECT_NE(shown.find("\r1 configurations, "), std::string::npos) << shown;
  EXPECT_NE(shown.find(" left\033[K"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\r\033[K"), std::string::npos) << shown; /* taken off at the end */
  const std::string quiet = run_on_tty("Torvex_identify", {"-q", "-r", "1", "p.lammpstrj"}, dir);
  EXPECT_NE(quiet.find("# summary"), std::string::npos) << quiet;
  EXPECT_EQ(quiet.find("configurations, "), std::string::npos) << quiet;
  // The terminal itself turns each \n into \r\n, so a \r proves nothing by itself; only one
  // without a \n behind it would come from a progress line.
  for (size_t i = quiet.find('\r'); i != std::string::npos; i = quiet.find('\r', i + 1))
    EXPECT_EQ(quiet.substr(i, 2), "\r\n") << "only the terminal's line ends";
}

namespace {

/* An unwrapped dump (xu yu zu), ids in molecule order; with_mol adds the
 * mol column. Molecule k sits 20 k along x. */
std::string unwrapped_dump(long ts, const std::vector<curve_pts> &mols, bool with_mol) {
  // Ids start at 1 and run on through the molecules. The shift of 20 along x puts a jump between
  // the last bead of one molecule and the first of the next, the only trace of the molecules when
  // the mol column is left out.
  std::string atoms;
  int id = 0, n = 0;
  for (const curve_pts &m : mols) n += (int)m.size();
  for (size_t k = 0; k < mols.size(); ++k)
    for (const auto &p : mols[k]) {
      char line[160];
      if (with_mol)
        snprintf(line, sizeof line, "%d %zu %.6f %.6f %.6f\n", ++id, k + 1, p[0] + 20.0 * k, p[1],
                 p[2]);
      else
        snprintf(line, sizeof line, "%d %.6f %.6f %.6f\n", ++id, p[0] + 20.0 * k, p[1], p[2]);
      atoms += line;
    }
  return "ITEM: TIMESTEP\n" + std::to_string(ts) + "\nITEM: NUMBER OF ATOMS\n" + std::to_string(n) +
         "\nITEM: BOX BOUNDS pp pp pp\n0 100\n0 100\n0 100\nITEM: ATOMS id " +
         (with_mol ? "mol " : "") + "xu yu zu\n" + atoms;
}

} // namespace

/* Each common mistake is named for what it is, not for what it made of the
 * lines after it. */
TEST_F(Trajectory, MessagesNameTheRealCause) {
  const curve_pts ring = curve_wavy_circle(30, 4.0);
  const std::vector<curve_pts> four(4, ring);
  /* The second frame cut inside the line of its third atom (after the nine
   * header lines and two atom lines). */
  const std::string second = unwrapped_dump(10, {ring}, false);
  size_t at = 0;
  // Each turn moves past one more newline, so after 11 turns the position is the start of the
  // third atom line; ten more characters end inside that line.
  for (int nl = 0; nl < 11; ++nl) at = second.find('\n', at) + 1;
  const std::string cut = unwrapped_dump(0, {ring}, false) + second.substr(0, at + 10);
  std::string announced = "50\n";
  // 12 lines of coordinates plus the count line make the 13 lines named in the message, against 50
  // announced.
  for (int i = 0; i < 4; ++i) announced += "0 0 0\n1 0 0\n0 1 0\n";
  struct Case {
    const char *what;
    std::vector<std::string> args; /* in dir; the input is in.* */
    std::string input_name, input;
    int status;
    std::string err;   /* on stderr */
    size_t table_rows; /* rows of t.tsv after its header, when -o t.tsv is given */
  };
  const Case cases[] = {
      {"several molecules without mol column nor -n",
       {"-r", "1", "in.lammpstrj"},
       "in.lammpstrj",
       unwrapped_dump(0, four, false),
       1,
       "in.lammpstrj: frame 0 (timestep 0), line 129: frame 0 holds 120 atoms with jumps between "
       "ids 30 and 31: several molecules? give -n 30 or dump the mol column",
       0},
      {"one molecule without mol column is read as before",
       {"-r", "1", "in.lammpstrj"},
       "in.lammpstrj",
       unwrapped_dump(0, {curve_wavy_circle(120, 16.0)}, false),
       0,
       "",
       0},
      {"-n with a mol column",
       {"-r", "1", "-n", "30", "-o", "t.tsv", "in.lammpstrj"},
       "in.lammpstrj",
       unwrapped_dump(0, four, true),
       0,
       "Warning: in.lammpstrj: the dump has a mol column, which gives the molecules; -n 30 is "
       "ignored\n",
       4},
      {"a dump cut inside a line",
       {"-r", "1", "-o", "t.tsv", "in.lammpstrj"},
       "in.lammpstrj",
       cut,
       1,
       "truncated snapshot: the file ends inside frame 1, in the middle of the line of atom 3 "
       "of 30",
       1},
      {"a header announcing more lines than the file holds",
       {"-r", "1", "in.dat"},
       "in.dat",
       announced,
       1,
       "the header at line 1 announces 50 lines, the file ends after 13 (file in.dat, "
       "configuration 0)",
       0},
      {"an empty input",
       {"-r", "1", "-o", "t.tsv", "in.dat"},
       "in.dat",
       "",
       0,
       "Warning: in.dat holds no configuration\n",
       0},
      {"an empty plain input",
       {"-r", "1", "in.dat"},
       "in.dat",
       "",
       0,
       "Warning: in.dat holds no configuration\n",
       0},
      {"-o into a missing folder",
       {"-r", "1", "-o", "nodir/k.tsv", "in.dat"},
       "in.dat",
       run_read(TORVEX_SOURCE_DIR "/examples/rings.dat"),
       1,
       "Could not open file nodir/k.tsv . (No such file or directory)\n",
       0},
  };
  for (const Case &c : cases) {
    for (const char *program : {"Torvex_ring", "Torvex_identify"}) {
      // A new folder for every run, so that a table left by the run before cannot pass for this
      // one's. dir is reassigned, which leaves TearDown the last folder to remove.
      run_remove_dir(dir);
      dir = run_temp_dir("e2etraj");
      put(c.input_name, c.input);
      const run_result r = run_program(program, c.args, dir);
      EXPECT_EQ(r.status, c.status) << c.what << " " << program << "\n" << r.err;
      if (c.err.empty()) {
        EXPECT_EQ(r.err.find("FAILED"), std::string::npos) << c.what << "\n" << r.err;
      } else {
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << " " << program << "\n"
                                                        << r.err;
      }
      /* A command-line refusal writes nothing; a refused input keeps the lines before it. */
      if (c.status == 1 && r.err.find("FAILED ***") == std::string::npos) {
        EXPECT_EQ(r.out, "") << c.what;
      }
      const std::string table = run_read(dir + "/t.tsv");
      if (c.table_rows > 0) {
        EXPECT_EQ(run_lines(table).size(), c.table_rows + 1) << c.what << " " << program << "\n"
                                                             << table;
      }
    }
  }
}

/* A -n that cuts the molecules or joins them leaves most chains with one
 * bond far longer than the rest: the warning names -n, once per run; the
 * right -n says nothing. */
TEST_F(Trajectory, WrongBeadsPerChainIsNamed) {
  const std::vector<curve_pts> rings(4, curve_wavy_circle(60, 4.0));
  put("in.lammpstrj", unwrapped_dump(0, rings, false) + unwrapped_dump(10, rings, false));
  struct Case {
    const char *program;
    const char *n;
    std::string warning; /* "" for none */
  };
  const std::string at = "Warning: in.lammpstrj: frame 0 (timestep 0): ";
  // 240 beads a frame give 8 chains of 30 or 2 of 120. Half a ring gets a closing bond about as
  // long as the ring is wide; two joined rings get an inner bond across the gap between them. For
  // Torvex_linear the chains are open, so its text names the inner bond only.
  const Case cases[] = {
      {"Torvex_identify", "60", ""},
      {"Torvex_ring", "60", ""},
      {"Torvex_identify", "30",
       at + "8 of 8 chains of 30 beads have a closing or an inner bond more than 5 times the "
            "median bond: is -n 30 the number of beads per chain?\n"},
      {"Torvex_ring", "120",
       at + "2 of 2 chains of 120 beads have a closing or an inner bond more than 5 times the "
            "median bond: is -n 120 the number of beads per chain?\n"},
      {"Torvex_linear", "120",
       at + "2 of 2 chains of 120 beads have an inner bond more than 5 times the median bond: is "
            "-n 120 the number of beads per chain?\n"},
  };
  for (const Case &c : cases) {
    const run_result r = run_program(c.program, {"-r", "1", "-n", c.n, "in.lammpstrj"}, dir);
    EXPECT_EQ(r.status, 0) << c.program << " -n " << c.n << "\n" << r.err;
    const size_t first = r.err.find("the number of beads per chain?");
    if (c.warning.empty()) {
      EXPECT_EQ(first, std::string::npos) << c.program << " -n " << c.n << "\n" << r.err;
    } else {
      EXPECT_NE(r.err.find(c.warning), std::string::npos) << c.program << "\n" << r.err;
      // Both frames have the wrong chains, yet the warning may appear only once, so no second
      // match may follow the first.
      EXPECT_EQ(r.err.find("the number of beads per chain?", first + 1), std::string::npos);
    }
  }
}

/* -q silences the per-configuration length lines with the progress line;
 * the result files are the same. */
TEST_F(Trajectory, QuietSilencesTheLengthLines) {
  const std::vector<curve_pts> rings(2, curve_wavy_circle(60, 4.0));
  put("in.lammpstrj", unwrapped_dump(0, rings, true));
  auto data = [](const std::string &text) { /* without the dated header */
                                            std::vector<std::string> lines;
                                            for (const std::string &l : run_lines(text))
                                              if (l.empty() || l[0] != '#') lines.push_back(l);
                                            return lines;
  };
  for (const char *program : {"Torvex_ring", "Torvex_linear"}) {
    const run_result loud = run_program(program, {"-r", "1", "in.lammpstrj"}, dir);
    // Read before the second run, which writes a file of the same name.
    const std::string result = run_read(dir + "/BU__in.lammpstrj");
    const run_result quiet = run_program(program, {"-r", "1", "-q", "in.lammpstrj"}, dir);
    ASSERT_EQ(loud.status, 0) << loud.err;
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_NE(loud.err.find("-- knt_rect->len "), std::string::npos) << program;
    EXPECT_EQ(quiet.err.find("-- knt_rect->len "), std::string::npos) << program << quiet.err;
    EXPECT_EQ(data(run_read(dir + "/BU__in.lammpstrj")), data(result)) << program;
  }
}
