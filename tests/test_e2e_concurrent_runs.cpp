/* Two runs into one folder: the second, which would write the same result
 * files and table, is refused at start-up naming them and the other run,
 * and the first run's files come out whole, as if it had run alone. The
 * first run reads a pipe the test feeds, so it is surely still running
 * when the second starts; with workers (-j) the parent holds the locks. */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "manager_fixtures.h"
#include "run.h"

namespace {

/* Some process holds a write lock on path. */
bool locked(const std::string &path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  const bool held = fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  close(fd);
  return held;
}

/* Waits (at most about a minute) until pred() holds. */
template <class F>
bool eventually(F pred) {
  for (int i = 0; i < 6000; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return pred();
}

} // namespace

TEST(ConcurrentRuns, SecondRunIntoTheSameFolderIsRefused) {
  std::string input;
  int f = 0, l = 0;
  for (int i = 0; i < 12; i++)
    mgr_append_config(&input, mgr_trefoil_ring(40, 50 + i, &f, &l), true);
  const std::string bin = run_bin("Torvex_ring");
  for (const char *workers : {"", "-j 2 "}) {
    const std::string dir = run_temp_dir("concurrent");
    ASSERT_NE(dir, "");
    run_write(dir + "/md.dat", input);
    ASSERT_EQ(mkdir((dir + "/same").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + "/alone").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((dir + "/feed").c_str(), 0600), 0);
    const std::string opts = std::string(workers) + "-q -b -t -r 8 -o k.tsv";
    /* The reference: the first run's options, alone. */
    ASSERT_EQ(std::system(("cd '" + dir + "' && " + bin + " " + opts +
                           " --outdir alone - < md.dat 2> /dev/null")
                              .c_str()),
              0);
    /* Held open read-write, the pipe lets the first run start at once and
     * keeps it waiting for input until the test closes it. */
    const int feed = open((dir + "/feed").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(feed, 0);
    ASSERT_EQ(
        std::system(("cd '" + dir + "' && (" + bin + " " + opts +
                     " --outdir same - < feed > /dev/null 2> first.err; echo $? > first.status) &")
                        .c_str()),
        0);
    ASSERT_TRUE(eventually([&] { return locked(dir + "/same/k.tsv"); })) << workers;
    ASSERT_EQ(write(feed, input.data(), input.size() / 2), (ssize_t)(input.size() / 2));

    const std::string second = "cd '" + dir + "' && " + bin + " " + workers +
                               "-q -b -t -r 7 -o k.tsv --outdir same - < md.dat 2> second.err";
    const int w = std::system(second.c_str());
    ASSERT_TRUE(WIFEXITED(w));
    EXPECT_EQ(WEXITSTATUS(w), 1) << workers;
    EXPECT_NE(run_read(dir + "/second.err")
                  .find("Output files same/BU__stdin, same/TD__stdin, same/k.tsv are being written "
                        "by another run (process "),
              std::string::npos)
        << workers << run_read(dir + "/second.err");

    const std::string rest = input.substr(input.size() / 2);
    ASSERT_EQ(write(feed, rest.data(), rest.size()), (ssize_t)rest.size());
    close(feed);
    ASSERT_TRUE(eventually([&] { return run_exists(dir + "/first.status"); })) << workers;
    EXPECT_TRUE(eventually([&] { return run_read(dir + "/first.status") == "0\n"; }))
        << workers << run_read(dir + "/first.err");
    for (const char *file : {"BU__stdin", "TD__stdin", "k.tsv"})
      EXPECT_EQ(run_strip_date(run_read(dir + "/same/" + file)),
                run_strip_date(run_read(dir + "/alone/" + file)))
          << workers << file;
    run_remove_dir(dir);
  }
}
