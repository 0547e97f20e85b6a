/* Input without line ends (/dev/zero, a huge file of one line) is refused
 * after a bounded read in every reader and in format detection, instead of
 * growing a line buffer without end or reading on for ever. */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "manager_fixtures.h"
#include "run.h"

#if defined(__SANITIZE_ADDRESS__)
#define TORVEX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TORVEX_ASAN 1
#endif
#endif

TEST(EndlessInput, EveryReaderStopsSoon) {
  const std::string dir = run_temp_dir("endless");
  ASSERT_NE(dir, "");
  ASSERT_EQ(symlink("/dev/zero", (dir + "/dump0").c_str()), 0);
  std::string ring;
  mgr_append_config(&ring, mgr_circle_ring(40), true);
  run_write(dir + "/ring.dat", ring);
  const std::string bin = run_bin("");
  struct Case {
    const char *what;
    std::string cmd;
    std::string says;
  };
  const Case cases[] = {
      {"coordinate reader", bin + "Torvex_identify -r 1 /dev/zero",
       "Input strings are longer than 2048 bytes"},
      {"ring locator", bin + "Torvex_ring -r 1 dump0", "Input strings are longer than 2048 bytes"},
      {"trajectory reader", bin + "Torvex_identify -r 1 -f lammps dump0",
       "line longer than 1048576 bytes"},
      {"dump converter", bin + "dump_to_rings dump out.dat 1 1 3 1 > /dev/null",
       "has an incomplete or malformed header"},
      {"previous search", bin + "Torvex_ring -r 1 -P /dev/zero ring.dat",
       "Error reading knot position input file: a line longer than 1048576 bytes (configuration "
       "0, file /dev/zero)"},
  };
  for (const Case &c : cases) {
    /* An unbounded line would grow until memory or the time runs out. */
    const std::string cmd = "cd '" + dir + "' && timeout 60 " + c.cmd + " 2> err.txt";
    const int w = std::system(cmd.c_str());
    EXPECT_NE(w, 0) << c.what;
    const std::string err = run_read(dir + "/err.txt");
    EXPECT_NE(err.find(c.says), std::string::npos) << c.what << "\n" << err;
    EXPECT_EQ(err.find("bad_alloc"), std::string::npos) << c.what;
  }
  run_remove_dir(dir);
}

/* A 4 GB file of one line (sparse: no disk used) is refused by every
 * program that detects formats, under a 256 MB address-space limit that a
 * whole-line read would break at once. */
TEST(EndlessInput, FormatDetectionReadsABoundedPrefix) {
#ifdef TORVEX_ASAN
  GTEST_SKIP() << "the sanitizer's shadow memory does not fit a 256 MB address space";
#endif
  const std::string dir = run_temp_dir("oneline");
  ASSERT_NE(dir, "");
  run_write(dir + "/big.dat", "");
  ASSERT_EQ(truncate((dir + "/big.dat").c_str(), 4LL << 30), 0);
  const std::string bin = run_bin("");
  const std::string says =
      "big.dat: line 1: line longer than 1048576 bytes: not a coordinate file, dump or xyz "
      "trajectory";
  for (const char *program : {"Torvex_identify", "Torvex_ring", "Torvex_linear"}) {
    const std::string cmd = "cd '" + dir + "' && ulimit -v 262144 && timeout 60 " + bin + program +
                            " -r 1 big.dat > /dev/null 2> err.txt";
    const int w = std::system(cmd.c_str());
    EXPECT_NE(w, 0) << program;
    const std::string err = run_read(dir + "/err.txt");
    EXPECT_NE(err.find(says), std::string::npos) << program << "\n" << err;
    EXPECT_EQ(err.find("bad_alloc"), std::string::npos) << program;
  }
  run_remove_dir(dir);
}
