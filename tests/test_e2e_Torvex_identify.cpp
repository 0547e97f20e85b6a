#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ident_curves.h"

namespace {

struct RunResult {
  int status;
  std::string out;
};

/* Runs the program with the given arguments (already quoted for the shell);
 * stdout is captured, stderr goes to the file err_path. */
RunResult run_identify(const std::string &args, const std::string &err_path) {
  std::string cmd = std::string(TORVEX_BIN_DIR) + "/Torvex_identify " + args + " 2>" + err_path;
  RunResult r{-1, ""};
  FILE *p = popen(cmd.c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

std::string slurp(const std::string &path) {
  std::string s;
  FILE *f = fopen(path.c_str(), "r");
  if (f == nullptr) return s;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  fclose(f);
  return s;
}

class IdentifyProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/torvex_identify_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    tmpdir = dir;
    input = tmpdir + "/rings.dat";
    err = tmpdir + "/stderr.txt";
    FILE *f = fopen(input.c_str(), "w");
    ASSERT_NE(f, nullptr);
    ident_write_ring(f, ident_torus(2, 3, 120));
    ident_write_ring(f, ident_torus(2, 5, 160));
    ident_write_ring(f, ident_torus(3, 4, 200));
    ident_write_ring(f, ident_figure_eight(150));
    ident_write_ring(f, ident_circle(60));
    fclose(f);
  }
  void TearDown() override {
    unlink(input.c_str());
    unlink(err.c_str());
    rmdir(tmpdir.c_str());
  }
  std::string tmpdir, input, err;
};

std::vector<std::string> lines_of(const std::string &s) {
  std::vector<std::string> lines;
  std::istringstream in(s);
  std::string l;
  while (std::getline(in, l)) lines.push_back(l);
  return lines;
}

TEST_F(IdentifyProgram, NamesEveryRingAndRepeatsWithTheSameSeed) {
  RunResult first = run_identify("-r 4242 '" + input + "'", err);
  ASSERT_EQ(first.status, 0) << slurp(err);
  const std::vector<std::string> expected = {
      "# index Adet_1 Adet_2 knot", "0\t3 7\t3_1", "1\t5 31\t5_1", "2\t3 91\t8_19", "3\t5 11\t4_1", "4\t1 1\tUN",
  };
  EXPECT_EQ(lines_of(first.out), expected);
  EXPECT_NE(slurp(err).find("seed: 4242"), std::string::npos);

  RunResult second = run_identify("-r 4242 '" + input + "'", err);
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, first.out);

  /* The default seed comes from the clock; the names do not depend on it. */
  RunResult unseeded = run_identify("'" + input + "'", err);
  EXPECT_EQ(unseeded.status, 0);
  EXPECT_EQ(lines_of(unseeded.out), expected);
}

TEST_F(IdentifyProgram, MissingOrOverlongFileIsRefused) {
  const std::string missing = tmpdir + "/no_such_file.dat";
  RunResult r = run_identify("'" + missing + "'", err);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Could not open file " + missing + " .\n");

  /* A name longer than 1023 characters is refused even if such a file could
   * be opened through a shorter path. */
  std::string longname = tmpdir + "/" + std::string(1100, 'a');
  r = run_identify("'" + longname + "'", err);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Could not open file " + longname + " .\n");
}

TEST_F(IdentifyProgram, HelpAndUsageErrors) {
  RunResult r = run_identify("-h", err);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(slurp(err).find("usage: Torvex_identify [-r seed] [-h] input_file"), std::string::npos);

  r = run_identify("-x '" + input + "'", err);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(slurp(err).find("usage: Torvex_identify"), std::string::npos);

  r = run_identify("", err);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");

  r = run_identify("-r", err);
  EXPECT_EQ(r.status, 1);

  /* -r reads a leading integer as the locators do: saturated, else 0. */
  r = run_identify("-r 99999999999 '" + input + "'", err);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(slurp(err).find("seed: 2147483647"), std::string::npos);
  r = run_identify("-r x12 '" + input + "'", err);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(slurp(err).find("seed: 0\n"), std::string::npos);
}

TEST_F(IdentifyProgram, BrokenConfigurationStopsAfterTheLinesBeforeIt) {
  const std::string broken = tmpdir + "/broken.dat";
  FILE *f = fopen(broken.c_str(), "w");
  ASSERT_NE(f, nullptr);
  ident_write_ring(f, ident_torus(2, 3, 120));
  fprintf(f, "4\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n"); /* ends do not meet: not a ring */
  fclose(f);
  RunResult r = run_identify("-r 3 '" + broken + "'", err);
  unlink(broken.c_str());
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.out, "# index Adet_1 Adet_2 knot\n0\t3 7\t3_1\n");
  EXPECT_NE(slurp(err).find("FAILED *** ERROR. first and last node do not coincide"), std::string::npos);
}

TEST_F(IdentifyProgram, EmptyFileGivesOnlyTheHeader) {
  const std::string empty = tmpdir + "/empty.dat";
  FILE *f = fopen(empty.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  RunResult r = run_identify("-r 1 '" + empty + "'", err);
  unlink(empty.c_str());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "# index Adet_1 Adet_2 knot\n");
}

}  // namespace
