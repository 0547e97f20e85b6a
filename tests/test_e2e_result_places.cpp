/* Where the chain programs put their results: options after the input file,
 * --outdir (result files, -o and --summary), the standard input ("-" and
 * /dev/stdin) and file-name options whose value was forgotten. */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "manager_fixtures.h"
#include "run.h"

namespace {

class ResultPlaces : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = run_temp_dir("places");
    std::string rings, chains;
    mgr_append_config(&rings, mgr_circle_ring(60), true);
    mgr_append_config(&chains, mgr_arc_linear(60), false);
    run_write(dir + "/r.dat", rings);
    run_write(dir + "/c.dat", chains);
  }
  void TearDown() override {
    chmod((dir + "/ro").c_str(), 0755);
    run_remove_dir(dir);
  }
  std::string dir;
};

TEST_F(ResultPlaces, OptionsAfterTheInputWorkInEveryProgram) {
  struct Case {
    const char *program;
    const char *input;
  };
  for (const Case &c : {Case{"Torvex_ring", "r.dat"}, Case{"Torvex_linear", "c.dat"},
                        Case{"Torvex_identify", "r.dat"}}) {
    const run_result r =
        run_program(c.program, {"-r", "1", c.input, "-o", "late.tsv", "--summary", "s.tsv"}, dir);
    EXPECT_EQ(r.status, 0) << c.program << "\n" << r.out << r.err;
    EXPECT_EQ(run_read(dir + "/late.tsv").rfind("frame\ttimestep\tmolecule", 0), 0u) << c.program;
    EXPECT_NE(run_read(dir + "/s.tsv").find("configurations\t1"), std::string::npos) << c.program;
    std::remove((dir + "/late.tsv").c_str());
  }
}

TEST_F(ResultPlaces, FileNameOptionsWithoutTheirValueSaySo) {
  struct Case {
    const char *program;
    std::vector<std::string> args;
    std::string err; /* whole stderr */
  };
  const Case cases[] = {
      {"Torvex_ring",
       {"--summary", "-r", "1", "r.dat"},
       "Option --summary needs a file name, not the option \"-r\".\n"},
      {"Torvex_identify",
       {"--summary", "-r", "1", "r.dat"},
       "Option --summary needs a file name, not the option \"-r\".\n"},
      {"Torvex_linear",
       {"-o", "--summary", "s", "c.dat"},
       "Option -o needs a file name, not the option \"--summary\".\n"},
      {"Torvex_ring",
       {"--outdir", "-q", "r.dat"},
       "Option --outdir needs a file name, not the option \"-q\".\n"},
  };
  for (const Case &c : cases) {
    const run_result r = run_program(c.program, c.args, dir);
    EXPECT_EQ(r.status, 1) << c.program << " " << c.args[0];
    EXPECT_EQ(r.err, c.err) << c.program;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(run_exists(dir + "/BU__r.dat"));
  }
  /* The value missing at the end of the command line. */
  const run_result r = run_program("Torvex_ring", {"-r", "1", "r.dat", "--summary"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Option --summary requires an argument.\n"), std::string::npos) << r.err;
}

/* A read-only input folder: without --outdir the result file cannot be made
 * there (unless the tests run as root, who may write anyway); with it the
 * results, the table and the summary go to the given folder, and the
 * input folder stays as it was. */
TEST_F(ResultPlaces, OutdirTakesTheResultsOfAReadOnlyInputFolder) {
  ASSERT_EQ(mkdir((dir + "/ro").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir + "/out").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
  run_write(dir + "/ro/x.dat", run_read(dir + "/r.dat"));
  ASSERT_EQ(chmod((dir + "/ro").c_str(), 0555), 0);
  if (geteuid() != 0) {
    const run_result r = run_program("Torvex_ring", {"-r", "1", "ro/x.dat"}, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Could not open file ro/BU__x.dat . (Permission denied)\n"),
              std::string::npos)
        << r.err;
  }
  const run_result r = run_program("Torvex_ring",
                                   {"-b", "-t", "-r", "1", "--outdir", "out", "-o", "k.tsv",
                                    "--summary", "sub/../s.tsv", "ro/x.dat"},
                                   dir);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const char *f : {"out/BU__x.dat", "out/TD__x.dat", "out/k.tsv", "s.tsv"})
    EXPECT_TRUE(run_exists(dir + "/" + f)) << f;
  EXPECT_FALSE(run_exists(dir + "/ro/BU__x.dat"));
  EXPECT_FALSE(run_exists(dir + "/out/s.tsv")); /* a name with a folder stays as given */

  const run_result id = run_program("Torvex_identify",
                                    {"-r", "1", "ro/x.dat", "--outdir", "out", "-o", "i.tsv"}, dir);
  ASSERT_EQ(id.status, 0) << id.err;
  EXPECT_TRUE(run_exists(dir + "/out/i.tsv"));
}

/* A missing --outdir folder (and its missing parents) is made before the
 * first result; one that cannot be made is refused once, up front. */
TEST_F(ResultPlaces, MissingOutdirIsCreatedOrRefusedUpFront) {
  struct Case {
    const char *program;
    const char *input;
    const char *made; /* a file the run writes into the new folder */
  };
  for (const Case &c :
       {Case{"Torvex_ring", "r.dat", "BU__r.dat"}, Case{"Torvex_linear", "c.dat", "BU__c.dat"},
        Case{"Torvex_identify", "r.dat", "t.tsv"}}) {
    const std::string out = std::string("new_") + c.program + "/deeper";
    const run_result r =
        run_program(c.program, {"-r", "1", "--outdir", out, "-o", "t.tsv", c.input}, dir);
    EXPECT_EQ(r.status, 0) << c.program << "\n" << r.err;
    EXPECT_TRUE(run_exists(dir + "/" + out + "/" + c.made)) << c.program;
    EXPECT_TRUE(run_exists(dir + "/" + out + "/t.tsv")) << c.program;
    /* a file where the folder should be */
    const run_result bad =
        run_program(c.program, {"-r", "1", "--outdir", "r.dat/sub", "-o", "u.tsv", c.input}, dir);
    EXPECT_EQ(bad.status, 1) << c.program;
    EXPECT_EQ(bad.err, "Could not create folder r.dat . (Not a directory)\n") << c.program;
    EXPECT_FALSE(run_exists(dir + "/u.tsv"));
  }
}

/* The standard input, as "-" or /dev/stdin: the same results as the file,
 * written in the current folder (or --outdir), never next to /dev/stdin. */
TEST_F(ResultPlaces, StandardInputWritesInTheCurrentFolder) {
  ASSERT_EQ(mkdir((dir + "/out").c_str(), 0755), 0);
  const run_result from_file = run_program("Torvex_ring", {"-r", "3", "r.dat"}, dir);
  ASSERT_EQ(from_file.status, 0);
  const std::string expected = run_strip_date(run_read(dir + "/BU__r.dat"));
  for (const char *name : {"-", "/dev/stdin"}) {
    std::remove((dir + "/BU__stdin").c_str());
    const run_result r = run_program_stdin("Torvex_ring", {"-r", "3", name}, dir + "/r.dat", dir);
    ASSERT_EQ(r.status, 0) << name << "\n" << r.err;
    EXPECT_EQ(run_strip_date(run_read(dir + "/BU__stdin")), expected) << name;
  }
  const run_result r =
      run_program_stdin("Torvex_ring", {"-r", "3", "--outdir", "out", "-"}, dir + "/r.dat", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(run_strip_date(run_read(dir + "/out/BU__stdin")), expected);

  /* Torvex_identify and a table through the trajectory reader. */
  const run_result id_file = run_program("Torvex_identify", {"-r", "3", "r.dat"}, dir);
  const run_result id_pipe =
      run_program_stdin("Torvex_identify", {"-r", "3", "-"}, dir + "/r.dat", dir);
  EXPECT_EQ(id_pipe.status, 0) << id_pipe.err;
  EXPECT_EQ(id_pipe.out, id_file.out);
  const run_result table =
      run_program_stdin("Torvex_ring", {"-r", "3", "-o", "t.tsv", "-"}, dir + "/r.dat", dir);
  EXPECT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(run_lines(run_read(dir + "/t.tsv")).size(), 2u);
}

} // namespace
