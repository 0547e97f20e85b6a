/* The *_mpi programs under mpirun give the output of -j 1, also when a
 * malformed configuration stops the run; Torvex_link_mpi gives the output of
 * Torvex_link on 1, 2 and 3 ranks. Skipped where MPI was not found. */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <vector>

#include "run.h"
#include "workers_fixtures.h"

namespace {

// Used both as the file to execute and as the first argument word; the fixture skips its tests
// when it is not executable.
const char *kMpirun = "/usr/bin/mpirun";

/* mpirun -np ranks BIN/program args, in dir. As root OpenMPI needs its
 * allow-run-as-root settings; --oversubscribe lets 3 ranks run on 2 cores. */
run_result run_mpi(int ranks, const std::string &program, const std::vector<std::string> &args,
                   const std::string &dir) {
  const std::string out = dir + "/mpi.out", err = dir + "/mpi.err";
  // The directory, environment and redirections are changed in the child only, so the test process
  // and later runs are unaffected.
  pid_t pid = fork();
  if (pid == 0) {
    // _exit leaves without running the exit handlers or flushing the stdio buffers copied from the
    // test process. 127 is the shell's status for a command that could not be run.
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
    setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
    setenv("OMPI_MCA_btl", "self,vader,tcp", 1); /* no network probing on a build machine */
    /* The library keeps memory to the end: not this program's leaks. */
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    // Truncating lets one test call this repeatedly without mixing the output of two runs.
    int fo = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int fe = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fo, 1);
    dup2(fe, 2);
    // mpirun's own options must precede the program, and the program's arguments follow it. -x
    // hands ASAN_OPTIONS on to the ranks.
    std::vector<std::string> words = {kMpirun,           "-np", std::to_string(ranks),
                                      "--oversubscribe", "-x",  "ASAN_OPTIONS",
                                      run_bin(program)};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    // argv points into the strings of words, so words must be complete before this loop and stay
    // unchanged until execv.
    for (auto &w : words) argv.push_back(const_cast<char *>(w.c_str()));
    argv.push_back(nullptr);
    execv(kMpirun, argv.data());
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  // A run killed by a signal reports 128 plus its number, for example 139 for signal 11, so it
  // cannot pass as status 0. The files are read after the wait, when mpirun has ended.
  return {WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st), run_read(out), run_read(err)};
}

class Mpi : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(run_bin("Torvex_ring_mpi").c_str(), X_OK) != 0 || access(kMpirun, X_OK) != 0)
      GTEST_SKIP() << "built without MPI";
    dir = run_temp_dir("mpi");
  }
  void TearDown() override {
    // dir is still empty when SetUp skipped the test.
    if (!dir.empty()) run_remove_dir(dir);
  }
  std::string read(const std::string &name) const {
    return wk_strip_dates(run_read(dir + "/" + name));
  }
  std::string dir;
};

TEST_F(Mpi, ThreeRanksGiveTheOutputOfOneWorker) {
  // Neither 5 rings nor 4 chains divide evenly among 3 ranks.
  run_write(dir + "/rings.dat", wk_rings_text(5));
  run_write(dir + "/chains.dat", wk_chains_text(4));
  struct Case {
    const char *program;
    std::vector<std::string> opts;
    const char *input;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {"Torvex_ring", {"-b", "-t", "-r", "7"}, "rings.dat", {"BU__rings.dat", "TD__rings.dat"}},
      {"Torvex_linear",
       {"-u", "-r", "3", "-o", "table.tsv"},
       "chains.dat",
       {"UNS__chains.dat", "table.tsv"}},
      {"Torvex_identify", {"-r", "5"}, "rings.dat", {}},
  };
  for (const auto &c : cases) {
    std::vector<std::string> args = c.opts;
    args.push_back(c.input);
    std::vector<std::string> j1 = args;
    // Only the reference run gets -j 1; the MPI run takes the plain options.
    j1.insert(j1.begin(), {"-j", "1"});
    run_result one = run_program(c.program, j1, dir);
    ASSERT_EQ(one.status, 0) << one.err;
    std::vector<std::string> want;
    // The MPI run writes the same file names in the same directory, so the reference contents are
    // taken first.
    for (const auto &f : c.files) want.push_back(read(f));
    run_result mpi = run_mpi(3, std::string(c.program) + "_mpi", args, dir);
    ASSERT_EQ(mpi.status, 0) << mpi.err;
    EXPECT_EQ(mpi.out, one.out) << c.program;
    EXPECT_EQ(wk_strip_dates(mpi.err), wk_strip_dates(one.err)) << c.program;
    for (size_t k = 0; k < c.files.size(); k++) EXPECT_EQ(read(c.files[k]), want[k]) << c.files[k];
  }
}

TEST_F(Mpi, MalformedConfigurationStopsAfterEveryEarlierLine) {
  run_write(dir + "/bad.dat", wk_rings_text(3) + kWkBadConfig + wk_rings_text(2));
  run_result one = run_program("Torvex_ring", {"-j", "1", "-b", "-r", "2", "bad.dat"}, dir);
  ASSERT_EQ(one.status, 1);
  const std::string want = read("BU__bad.dat");
  // Exactly the three rings before the bad record may appear; the two after it must not.
  ASSERT_EQ(wk_data_lines(want).size(), 3u);
  run_result mpi = run_mpi(3, "Torvex_ring_mpi", {"-b", "-r", "2", "bad.dat"}, dir);
  EXPECT_NE(mpi.status, 0);
  EXPECT_EQ(read("BU__bad.dat"), want);
  const std::string frame = wk_last_frame(one.err);
  EXPECT_NE(frame.find("Jammed columns in input file"), std::string::npos);
  // Searched for and not compared whole, because mpirun adds messages of its own when a rank
  // fails.
  EXPECT_NE(mpi.err.find(frame), std::string::npos) << mpi.err;
}

/* Frames of a ring dump for Torvex_link: frame f holds an Olympic chain of
 * 2 + f % 4 circles, a lone circle and, in odd frames, a circle wider than
 * half the box (a warning per frame, more than the program shows). */
std::string link_dump(int frames) {
  // Centre, radius and plane: 0 lies in x and y, 1 in x and z.
  struct Circle {
    double x, y, z, radius;
    int plane;
  };
  std::string s;
  char line[160];
  for (int f = 0; f < frames; f++) {
    std::vector<Circle> cs;
    // Neighbours lie in crossing planes 3.5 apart with radius 3. The circle centred at 8.5 meets
    // the first one's plane at x = 5.5, inside it, and at 11.5, outside it, so they link once.
    // Circles two places apart are 7 away, more than the diameter 6, and stay unlinked.
    for (int k = 0; k < 2 + f % 4; k++) cs.push_back({5 + 3.5 * k, 10, 10 + 0.1 * f, 3, k % 2});
    cs.push_back({30, 30, 30, 3, 0});
    // Its diameter is 24, against half a box side of 20.
    if (f % 2) cs.push_back({20, 20, 25, 12, 0});
    snprintf(line, sizeof line,
             "ITEM: TIMESTEP\n%d\nITEM: NUMBER OF ATOMS\n%zu\nITEM: BOX BOUNDS pp pp pp\n"
             "0 40\n0 40\n0 40\nITEM: ATOMS id mol xu yu zu\n",
             100 * f, 40 * cs.size());
    s += line;
    for (size_t m = 0; m < cs.size(); m++)
      for (int b = 0; b < 40; b++) {
        // b stops at 39, so the closing bead is not repeated as it would be in a ring record of a
        // coordinate file.
        const double t = 2 * M_PI * b / 40, u = cs[m].radius * std::cos(t),
                     w = cs[m].radius * std::sin(t);
        snprintf(line, sizeof line, "%zu %zu %.6f %.6f %.6f\n", 40 * m + b + 1, m + 1, cs[m].x + u,
                 cs[m].y + (cs[m].plane == 0 ? w : 0), cs[m].z + (cs[m].plane == 1 ? w : 0));
        s += line;
      }
  }
  return s;
}

TEST_F(Mpi, LinkOnRanksGivesTheOutputOfThreads) {
  // SetUp looks only for the ring program, so this one needs its own check.
  if (access(run_bin("Torvex_link_mpi").c_str(), X_OK) != 0) GTEST_SKIP() << "built without MPI";
  run_write(dir + "/melt.dump", link_dump(30));
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {{"-o", "pairs.tsv", "--summary", "summary.txt", "melt.dump"}, {"pairs.tsv", "summary.txt"}},
      {{"--links-all", "--no-types", "-o", "pairs.tsv", "melt.dump", "melt.dump"}, {"pairs.tsv"}},
      {{"--open", "melt.dump"}, {}},
  };
  for (const Case &c : cases) {
    run_result plain = run_program("Torvex_link", c.args, dir);
    ASSERT_EQ(plain.status, 0) << plain.err;
    std::vector<std::string> want;
    // Every later run of this case overwrites these files, so the reference is kept in memory.
    for (const auto &f : c.files) want.push_back(run_read(dir + "/" + f));
    std::vector<std::string> threads = c.args;
    threads.insert(threads.begin(), {"-j", "3"});
    run_result three = run_program("Torvex_link", threads, dir);
    ASSERT_EQ(three.status, 0) << three.err;
    EXPECT_EQ(three.out, plain.out);
    for (int ranks = 1; ranks <= 3; ranks++) {
      run_result mpi = run_mpi(ranks, "Torvex_link_mpi", c.args, dir);
      ASSERT_EQ(mpi.status, 0) << mpi.err;
      EXPECT_EQ(mpi.out, plain.out) << c.args[0] << " on " << ranks;
      EXPECT_EQ(mpi.err, plain.err) << c.args[0] << " on " << ranks;
      for (size_t k = 0; k < c.files.size(); k++)
        EXPECT_EQ(run_read(dir + "/" + c.files[k]), want[k]) << c.files[k] << " on " << ranks;
    }
  }
  /* Frame 1: a chain of three, a lone ring and a wide one. */
  EXPECT_EQ(run_lines(run_read(dir + "/summary.txt"))[2], "1\t100\t5\t2\t2\t3\t1\t3\t0:2,1:2,2:1");

  /* A frame the reader refuses: every frame before it in full, its frame, status 1. */
  run_write(dir + "/bad.dump", link_dump(9) +
                                   "ITEM: TIMESTEP\n9\nITEM: NUMBER OF ATOMS\n2\nITEM: BOX "
                                   "BOUNDS pp pp pp\n0 40\n0 40\n0 40\nITEM: ATOMS id mol xu "
                                   "yu zu\n1 1 0 0 0\n2 1 1 0 0\n" +
                                   link_dump(3));
  run_result plain = run_program("Torvex_link", {"-o", "bad.tsv", "bad.dump"}, dir);
  ASSERT_EQ(plain.status, 1);
  const std::string table = run_read(dir + "/bad.tsv");
  // One header line and the nine frames.
  ASSERT_EQ(run_lines(plain.out).size(), 1u + 9) << "the frames before the refused one";
  const std::string frame = wk_last_frame(plain.err);
  ASSERT_NE(frame.find("a ring needs at least 3"), std::string::npos) << plain.err;
  run_result mpi = run_mpi(3, "Torvex_link_mpi", {"-o", "bad.tsv", "bad.dump"}, dir);
  EXPECT_EQ(mpi.status, 1);
  EXPECT_EQ(mpi.out, plain.out);
  EXPECT_EQ(run_read(dir + "/bad.tsv"), table);
  EXPECT_NE(mpi.err.find(frame), std::string::npos) << mpi.err;
}

} // namespace
