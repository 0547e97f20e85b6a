/* Torvex_view end to end: a page from a table and its input, and the refusals of bad tables, maps,
 * inputs and libraries (what the page draws is checked in a browser: tests/scripts/test_view_page.py). */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KNT_view.h"
#include "run.h"
#include "torvex/error.h"

namespace {

// This path is only probed for existence and never passed to the program, so the test that writes
// a page also relies on the program finding the library without --three.
const char *kThree = "/usr/share/javascript/three/three.min.js";

// Each test gets its own temporary directory holding one small input and a table that matches it.
// The tests run the program with that directory as the working directory, which is why bare names
// such as k.tsv resolve and why the messages quote them without a path.
class ViewRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = run_temp_dir("view");
    /* two configurations of a 4-bead ring */
    run_write(dir + "/c.dat",
              "5\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 0\n5\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n0 0 1\n");
    // One row per configuration in c.dat, frames 0 and 1. The empty fields still need their tabs,
    // as a row must keep the header's nine columns.
    run_write(dir + "/k.tsv",
              "frame\ttimestep\tmolecule\tbeads\tknot\tsearch\tstart\tend\tlength\n"
              "0\t\t1\t4\tUN\t\t\t\t\n1\t\t1\t4\tUN\t\t\t\t\n");
  }
  void TearDown() override { run_remove_dir(dir); }
  std::string dir;
};

} // namespace

TEST_F(ViewRun, WritesOnePageHoldingTheTableAndTheLibrary) {
  if (!run_exists(kThree)) GTEST_SKIP() << "no three.js (libjs-three)";
  const run_result r = run_program("Torvex_view", {"-o", "p.html", "k.tsv", "c.dat"}, dir);
  // Stops here on failure, since there would be no page to read below.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("p.html: 2 configurations, 2 table rows"), std::string::npos) << r.err;
  const std::string page = run_read(dir + "/p.html");
  EXPECT_NE(page.find("\"columns\":[\"frame\",\"timestep\""), std::string::npos);
  // The values follow the table's order of frame, timestep, molecule and beads; null stands for
  // the empty timestep.
  EXPECT_NE(page.find("\"confs\":[[0,null,1,4,0,-1,-1],[1,null,1,4,"), std::string::npos);
  // A marker left in the page would mean the data was never filled in.
  EXPECT_EQ(page.find("/*TORVEX_DATA*/"), std::string::npos);
  EXPECT_NE(page.find("OrbitControls"), std::string::npos);
}

TEST_F(ViewRun, RefusesWhatItCannotShow) {
  run_write(dir + "/notable.tsv", "a\tb\n1\t2\n");
  // Well formed, but c.dat has only configurations 0 and 1.
  run_write(dir + "/far_map.tsv", "configuration\tstart\tend\tknot\n7\t0\t3\tUN\n");
  run_write(dir + "/bad_map.tsv", "configuration\tstart\tend\tknot\n0\tx\t3\tUN\n");
  run_write(dir + "/nomap.tsv", "conf\tstart\tend\n");
  std::string sparse = "configuration\tstart\tend\tknot\n";
  // Every row brings its own start and end: i = 0 gives 0 and 1, i = 39 gives 78 and 79. That
  // makes 40 cells over 80 different ends, the numbers the message must quote.
  for (int i = 0; i < 40; ++i)
    sparse += "0\t" + std::to_string(2 * i) + "\t" + std::to_string(2 * i + 1) + "\tUN\n";
  run_write(dir + "/sparse_map.tsv", sparse);
  // Configuration 0 comes back after configuration 1 has begun.
  run_write(dir + "/split_map.tsv",
            "configuration\tstart\tend\tknot\n0\t0\t1\tUN\n1\t0\t1\tUN\n0\t0\t2\tUN\n");
  struct Case {
    std::vector<std::string> args;
    // Set where the refusal can be expected only with three.js installed; the other cases must
    // give their message without it.
    bool needs_three;
    int status;
    std::string text; /* in stdout + stderr */
  };
  const Case cases[] = {
      {{"k.tsv", "c.dat"}, false, 1, "give the page to write with -o"},
      {{"-o", "p.html", "k.tsv"}, false, 1, "give the table and the input it came from"},
      {{"-o", "p.html", "-x", "k.tsv", "c.dat"}, false, 1, "Unknown option `-x'."},
      {{"-o", "p.html", "-n", "2", "k.tsv", "c.dat"}, false, 1, "Option -n needs an integer value"},
      {{"-o", "p.html", "k.tsv", "missing.dat"}, false, 1, "Could not open file missing.dat ."},
      {{"-o", "c.dat", "k.tsv", "c.dat"}, false, 1, "Output file c.dat is one of the input files."},
      {{"-o", "p.html", "notable.tsv", "c.dat"}, false, 1, "not a Torvex table (no column frame)"},
      {{"-o", "p.html", "--three", "/nonexistent", "k.tsv", "c.dat"},
       false,
       1,
       "three.js not found: /nonexistent/three.min.js (install Debian's libjs-three"},
      {{"-o", "p.html", "--map", "far_map.tsv", "k.tsv", "c.dat"},
       true,
       1,
       "map configuration 7 is not among the 2 configurations read"},
      {{"-o", "p.html", "--map", "bad_map.tsv", "k.tsv", "c.dat"},
       false,
       1,
       "bad_map.tsv: start 'x' is not a whole number"},
      {{"-o", "p.html", "--map", "nomap.tsv", "k.tsv", "c.dat"},
       false,
       1,
       "nomap.tsv: not a knot map (no column configuration)"},
      {{"-o", "p.html", "--map", "sparse_map.tsv", "k.tsv", "c.dat"},
       false,
       1,
       "map configuration 0: 40 cells over 80 subchain ends do not make a knot map's grid"},
      {{"-o", "p.html", "--map", "split_map.tsv", "k.tsv", "c.dat"},
       false,
       1,
       "split_map.tsv: the rows of configuration 0 are not together"},
  };
  for (const Case &c : cases) {
    // Passes over this case alone; GTEST_SKIP would leave the test and drop the cases after it.
    if (c.needs_three && !run_exists(kThree)) continue;
    const run_result r = run_program("Torvex_view", c.args, dir);
    EXPECT_EQ(r.status, c.status) << c.args.back() << "\n" << r.err;
    EXPECT_NE((r.out + r.err).find(c.text), std::string::npos) << c.text << "\n" << r.out << r.err;
    // A refused run must leave no page behind. The cases share one directory, so a stray p.html
    // would also fail the cases after it.
    EXPECT_FALSE(run_exists(dir + "/p.html")) << c.text;
  }
}

TEST(ViewTemplate, NeedsBothPlaces) {
  // Each marker is replaced in place and the text around it stays as it was.
  EXPECT_EQ(KNTV_fill("a/*TORVEX_THREE*/b/*TORVEX_DATA*/c", "T", "{}"), "aTb{}c");
  /* the data cannot land in the library's place, nor a second place be filled */
  EXPECT_EQ(KNTV_fill("/*TORVEX_THREE*//*TORVEX_DATA*//*TORVEX_DATA*/", "/*TORVEX_DATA*/", "D"),
            "/*TORVEX_DATA*/D/*TORVEX_DATA*/");
  // Both markers are present but in the wrong order: the data's place must come after the
  // library's, so this throws.
  EXPECT_THROW(KNTV_fill("/*TORVEX_DATA*/ /*TORVEX_THREE*/", "T", "D"), torvex::Error);
}
