/* Every program refuses to lose output quietly: a result file or standard
 * output that cannot be written (here /dev/full, as on a full disk) ends the
 * run with a message naming it and status 1, with workers (-j) or without. */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "manager_fixtures.h"
#include "run.h"

namespace {

// Points one output of a program at /dev/full, where every write fails with ENOSPC, and checks its
// exit status and message. A result file is redirected by a symlink that full() puts under the
// expected name, standard output by the shell command itself. For each case the order is link,
// run, check, unlink: a link left behind would make a later case fail on the wrong file.
class WriteFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = run_temp_dir("full");
    // With an empty dir the paths below would start at the root directory, so setup ends here.
    ASSERT_NE(dir, "");
    std::string rings, chains;
    // The size argument runs from 60 to 99, giving 40 configurations in each input.
    for (int i = 0; i < 40; i++) mgr_append_config(&rings, mgr_circle_ring(60 + i), true);
    for (int i = 0; i < 40; i++) mgr_append_config(&chains, mgr_arc_linear(60 + i), false);
    run_write(dir + "/rings.dat", rings);
    run_write(dir + "/chains.dat", chains);
  }
  void TearDown() override { run_remove_dir(dir); }

  /* Runs a shell command line in dir; status and stderr. */
  run_result shell(const std::string &cmd) const {
    const std::string err = dir + "/stderr.txt";
    // The stderr redirection comes last and leaves a redirection of stdout inside cmd in force.
    // dir stands between single quotes, so it must not contain one.
    const int w = std::system(("cd '" + dir + "' && " + cmd + " 2> '" + err + "'").c_str());
    // std::system returns a wait status, which has to be decoded. The output field stays empty
    // because stdout is not caught.
    return {WIFEXITED(w) ? WEXITSTATUS(w) : 128 + WTERMSIG(w), "", run_read(err)};
  }
  void full(const std::string &name) const {
    // symlink refuses a name that exists. The second case, for one, writes a real BU__rings.dat,
    // which the third case then needs as a link.
    unlink((dir + "/" + name).c_str()); /* a result file of an earlier case */
    ASSERT_EQ(symlink("/dev/full", (dir + "/" + name).c_str()), 0);
  }

  std::string dir;
};

} // namespace

TEST_F(WriteFailure, EveryProgramNamesWhatItCouldNotWrite) {
  const std::string bin = run_bin("");
  struct Case {
    const char *what;
    std::string full_file; /* made a link to /dev/full ("" for none) */
    std::string cmd;
    std::string named;
  };
  const Case cases[] = {
      {"ring result file", "BU__rings.dat", bin + "Torvex_ring -r 1 rings.dat",
       "could not write ./BU__rings.dat: No space left on device"},
      {"second result file", "UNS__rings.dat", bin + "Torvex_ring -b -u -r 1 rings.dat",
       "could not write ./UNS__rings.dat: No space left on device"},
      {"ring result file, workers", "BU__rings.dat", bin + "Torvex_ring -j 2 -r 1 rings.dat",
       "could not write ./BU__rings.dat: No space left on device"},
      {"identify to /dev/full, workers", "",
       bin + "Torvex_identify -j 2 -r 1 rings.dat > /dev/full",
       "could not write the standard output: No space left on device"},
      {"linear result file", "BU__chains.dat", bin + "Torvex_linear -r 1 chains.dat",
       "could not write ./BU__chains.dat: No space left on device"},
      {"identify to /dev/full", "", bin + "Torvex_identify -r 1 rings.dat > /dev/full",
       "could not write the standard output: No space left on device"},
      {"identify table", "table.tsv", bin + "Torvex_identify -r 1 -o table.tsv rings.dat",
       "could not write table.tsv: No space left on device"},
      {"closures to /dev/full", "", bin + "Sealvo chains.dat > /dev/full",
       "could not write the standard output: No space left on device"},
      {"converted rings", "KN_out.dat", bin + "dump_to_rings dump out.dat 1 1 3 1 > /dev/null",
       "Could not write file KN_out.dat ."},
      {"converter to /dev/full", "", bin + "dump_to_rings dump out.dat 1 1 3 1 > /dev/full",
       "Could not write the standard output ."},
      {"linear result file, workers", "BU__chains.dat", bin + "Torvex_linear -j 2 -r 1 chains.dat",
       "could not write ./BU__chains.dat: No space left on device"},
      {"identify table, workers", "table.tsv",
       bin + "Torvex_identify -j 2 -r 1 -o table.tsv rings.dat",
       "could not write table.tsv: No space left on device"},
  };
  run_write(dir + "/dump0",
            "ITEM: TIMESTEP\n0\nITEM: NUMBER OF ATOMS\n3\nITEM: BOX BOUNDS pp pp pp\n0 10\n0 10\n"
            "0 10\nITEM: ATOMS id type x y z ix iy iz\n1 1 1 1 1 0 0 0\n2 1 2 1 1 0 0 0\n"
            "3 1 2 2 1 0 0 0\n");
  for (const Case &c : cases) {
    if (!c.full_file.empty()) full(c.full_file);
    run_result r = shell(c.cmd);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << c.what << "\n" << r.err;
    if (!c.full_file.empty()) unlink((dir + "/" + c.full_file).c_str());
  }
}

/* A data-out name that is a device (here a link to /dev/full) would make
 * the converter create KN_<name> beside it, among the devices for
 * /dev/full: refused before anything is written. */
TEST_F(WriteFailure, ConverterRefusesADeviceAsItsOutputName) {
  run_write(dir + "/dump0",
            "ITEM: TIMESTEP\n0\nITEM: NUMBER OF ATOMS\n3\nITEM: BOX BOUNDS pp pp pp\n0 10\n0 10\n"
            "0 10\nITEM: ATOMS id type x y z ix iy iz\n1 1 1 1 1 0 0 0\n2 1 2 1 1 0 0 0\n"
            "3 1 2 2 1 0 0 0\n");
  full("dev_full");
  const run_result r = shell(run_bin("dump_to_rings") + " dump dev_full 1 1 3 1 > /dev/null");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Error: dataout dev_full is a device or a pipe, not a file name: the rings "
                       "would go to a new file KN_dev_full; give the name of a file"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(run_exists(dir + "/KN_dev_full"));
}
