/* Input without line ends (/dev/zero) is refused after a bounded read in
 * every reader, instead of growing a line buffer without end. */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "run.h"

TEST(EndlessInput, EveryReaderStopsSoon) {
  const std::string dir = run_temp_dir("endless");
  ASSERT_NE(dir, "");
  ASSERT_EQ(symlink("/dev/zero", (dir + "/dump0").c_str()), 0);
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
