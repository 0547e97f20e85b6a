/* -j: several worker processes give the output of one, configuration by
 * configuration, and stop cleanly on bad input, dead workers and signals. */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run.h"
#include "workers_fixtures.h"

namespace {

// Runs the programs as separate processes on small inputs and compares status, stdout, stderr and
// result files across values of -j. run_in waits for the end of a run and gathers an outcome,
// which expect_same compares with another. Tests that must interfere with a run use start, which
// returns at once, then live_children to know that its processes exist, then a kill and
// wait_status, in that order, and finally check what the run left on disk. The Workers fixture
// gives each test its own directory, so no test sees the files of another.
struct outcome {
  int status;
  std::string out, err;
  std::vector<std::string> files; /* result files, dates stripped */
};

// The order fixes the indices of outcome::files: 0 is BU_, 1 is TD_, 2 is UNS_. The tests below
// pick files by these numbers.
const char *kPrefixes[] = {"BU_", "TD_", "UNS_"};

// Runs program in dir with input as the last argument. opts is taken by value because the input
// name is appended to it.
outcome run_in(const std::string &dir, const std::string &program, std::vector<std::string> opts,
               const std::string &input) {
  // Results of an earlier run on the same input go first, or a run that wrote nothing could pass
  // with the old file. With prefix BU_ and input rings.dat the name is BU__rings.dat, with two
  // underscores.
  for (const char *p : kPrefixes) std::remove((dir + "/" + p + "_" + input).c_str());
  std::remove((dir + "/table.tsv").c_str());
  opts.push_back(input);
  run_result r = run_program(program, opts, dir);
  // Dates in stderr and in the result files change from run to run, so they are stripped before
  // anything is compared.
  outcome o{r.status, r.out, wk_strip_dates(r.err), {}};
  for (const char *p : kPrefixes)
    o.files.push_back(wk_strip_dates(run_read(dir + "/" + p + "_" + input)));
  return o;
}

// Uses EXPECT, not ASSERT, so that one call reports every field that differs; what names the run
// in the failure text.
void expect_same(const outcome &a, const outcome &b, const std::string &what) {
  EXPECT_EQ(a.status, b.status) << what;
  EXPECT_EQ(a.out, b.out) << what;
  EXPECT_EQ(a.err, b.err) << what;
  // Both outcomes come from run_in and so hold one entry per prefix; the printed k tells which
  // prefix differs.
  for (size_t k = 0; k < a.files.size(); k++) EXPECT_EQ(a.files[k], b.files[k]) << what << " " << k;
}

class Workers : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = run_temp_dir("workers");
    run_write(dir + "/rings.dat", wk_rings_text(5));
    run_write(dir + "/chains.dat", wk_chains_text(5));
  }
  void TearDown() override { run_remove_dir(dir); }
  std::string dir;
};

TEST_F(Workers, OutputDoesNotDependOnTheNumberOfWorkers) {
  /* A previous-search file for -P: brackets then differ per configuration. */
  run_in(dir, "Torvex_ring", {"-b", "-r", "3"}, "rings.dat");
  // The new name is not among those run_in deletes, so prev.txt survives until the -P case reads
  // it.
  std::rename((dir + "/BU__rings.dat").c_str(), (dir + "/prev.txt").c_str());
  struct Case {
    const char *program;
    std::vector<std::string> opts;
    const char *input;
  };
  const Case cases[] = {
      {"Torvex_ring", {"-b", "-t", "-r", "7"}, "rings.dat"},
      {"Torvex_ring", {"-b", "-r", "7", "-F", "5", "-T", "60", "-P", "prev.txt"}, "rings.dat"},
      /* -o: trajectory mode, with its table and summary. */
      {"Torvex_linear", {"-b", "-t", "-r", "11", "-o", "table.tsv"}, "chains.dat"},
      {"Torvex_identify", {"-r", "5"}, "rings.dat"},
      {"Torvex_identify", {"-r", "5", "-o", "table.tsv"}, "rings.dat"},
  };
  for (const auto &c : cases) {
    auto with = [&](const char *n) {
      std::vector<std::string> o = c.opts;
      // -j goes in front of the case's own options; run_in then adds the input at the end.
      o.insert(o.begin(), {"-j", n});
      return run_in(dir, c.program, o, c.input);
    };
    outcome one = with("1");
    ASSERT_EQ(one.status, 0) << c.program << one.err;
    // A knot name must appear in the results, or runs that all produced nothing would compare
    // equal. Torvex_identify reports on stdout and the others in the BU_ file, hence the joined
    // text.
    EXPECT_NE((one.out + one.files[0]).find("3_1"), std::string::npos) << c.program;
    // The programs announce the per-configuration streams in two wordings. The second contains the
    // seed, so the Torvex_identify cases have to keep -r 5.
    const bool said = one.err.find(" \tstreams: per-configuration\n") != std::string::npos ||
                      one.err.find("seed: 5 (per-configuration streams)\n") != std::string::npos;
    EXPECT_TRUE(said) << one.err;
    for (const char *n : {"2", "5"}) expect_same(one, with(n), std::string(c.program) + " -j " + n);
  }
}

/* Configuration i's line depends on the seed, the options and the
 * configuration alone: replacing every other configuration leaves it. */
TEST_F(Workers, LineOfAConfigurationIgnoresTheOthers) {
  std::string a, b;
  // Even configurations are the same in both files and odd ones differ: for i = 1, a gets variant
  // 1 and b gets variant 2; for i = 3 they get 0 and 4. The worker counts below differ too, so
  // neither may leak into an even line.
  for (int i = 0; i < 6; i++) {
    std::string same = wk_rings_text(1, i % 3);
    a += same;
    b += i % 2 ? wk_rings_text(1, 1 + i) : same;
  }
  run_write(dir + "/a.dat", a);
  run_write(dir + "/b.dat", b);
  outcome oa = run_in(dir, "Torvex_ring", {"-j", "2", "-b", "-t", "-r", "9"}, "a.dat");
  outcome ob = run_in(dir, "Torvex_ring", {"-j", "3", "-b", "-t", "-r", "9"}, "b.dat");
  // Files 0 and 1 are the ones that -b and -t ask for.
  for (size_t k = 0; k < 2; k++) {
    auto la = wk_data_lines(oa.files[k]), lb = wk_data_lines(ob.files[k]);
    ASSERT_EQ(la.size(), 6u);
    ASSERT_EQ(lb.size(), 6u);
    for (int i = 0; i < 6; i += 2) EXPECT_EQ(la[i], lb[i]) << "configuration " << i;
  }
  /* Without -j the single stream runs on: the same file gives other draws. */
  outcome plain = run_in(dir, "Torvex_identify", {"-r", "9"}, "a.dat");
  // Nothing may announce per-configuration streams when -j is absent.
  EXPECT_EQ(plain.err.find("per-configuration"), std::string::npos);
}

TEST_F(Workers, MalformedConfigurationStopsAfterEveryEarlierLine) {
  std::string text = wk_rings_text(3) + kWkBadConfig + wk_rings_text(3);
  run_write(dir + "/bad.dat", text);
  outcome plain = run_in(dir, "Torvex_ring", {"-b", "-u", "-r", "2"}, "bad.dat");
  outcome one = run_in(dir, "Torvex_ring", {"-j", "1", "-b", "-u", "-r", "2"}, "bad.dat");
  ASSERT_EQ(plain.status, 1);
  const std::string frame = wk_last_frame(plain.err);
  EXPECT_NE(frame.find("Jammed columns in input file"), std::string::npos) << plain.err;
  for (const char *n : {"1", "3"}) {
    outcome o = run_in(dir, "Torvex_ring", {"-j", n, "-b", "-u", "-r", "2"}, "bad.dat");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(wk_last_frame(o.err), frame);
    ASSERT_GE(o.err.size(), frame.size());
    EXPECT_EQ(o.err.substr(o.err.size() - frame.size()), frame);
    expect_same(one, o, std::string("-j ") + n);
    for (size_t k : {0u, 2u}) {
      auto lines = wk_data_lines(o.files[k]);
      ASSERT_EQ(lines.size(), 3u);
      for (int i = 0; i < 3; i++) EXPECT_EQ(run_tokens(lines[i])[0], std::to_string(i));
      EXPECT_EQ(wk_data_lines(plain.files[k]).size(), 3u);
    }
  }
}

TEST_F(Workers, BadWorkerCountsAreRefused) {
  for (const char *program : {"Torvex_ring", "Torvex_identify"}) {
    // Both values are integers but outside the accepted range, and must give the range message;
    // "x" below is no integer and fails earlier, in the parsing of the option.
    for (const char *v : {"-1", "99999"}) {
      run_result r = run_program(program, {"-j", v, dir + "/rings.dat"});
      EXPECT_EQ(r.status, 1) << v;
      EXPECT_EQ(r.err, "Option -j requires a number of workers (0: one per available core).\n");
    }
    run_result r = run_program(program, {"-j", "x", dir + "/rings.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Option -j needs an integer value"), std::string::npos) << r.err;
  }
}

/* ---- a run stopped from outside ---------------------------------------- */

pid_t start(const std::string &program, const std::vector<std::string> &args,
            const std::string &err_path) {
  // The path is built before the fork and shared by the child. The child keeps the test's working
  // directory, so callers pass the input with its full path and find the results beside it.
  std::string exe = run_bin(program);
  pid_t pid = fork();
  if (pid == 0) {
    // stderr goes to a file, emptied first, that the test reads after the run has ended; stdout is
    // dropped.
    int fe = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int fo = open("/dev/null", O_WRONLY);
    dup2(fo, 1);
    dup2(fe, 2);
    // execv wants pointers to non-const char and a null pointer at the end. The strings need to
    // live just until execv replaces the process image.
    std::vector<char *> argv{const_cast<char *>(exe.c_str())};
    for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    // Reached when execv fails. _exit skips the exit handlers and buffered output inherited from
    // the test process, and 127 then shows up as the run's status.
    _exit(127);
  }
  return pid;
}

/* Live (not zombie) children of pid, once there are at least n of them. */
std::vector<pid_t> live_children(pid_t pid, size_t n) {
  // Up to 400 looks 5 ms apart, so about two seconds before giving up.
  for (int tries = 0; tries < 400; tries++) {
    std::vector<pid_t> kids;
    // Linux lists here the children forked by the main thread of pid.
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    pid_t k;
    while (in >> k) {
      std::ifstream st("/proc/" + std::to_string(k) + "/stat");
      std::string s((std::istreambuf_iterator<char>(st)), std::istreambuf_iterator<char>());
      // The stat line reads "pid (name) state ...". The name may itself contain a closing
      // parenthesis, so the last one is sought, and the state letter stands two characters after
      // it. A child that has gone meanwhile gives an empty text and is left out.
      size_t p = s.rfind(')');
      if (p != std::string::npos && p + 2 < s.size() && s[p + 2] != 'Z') kids.push_back(k);
    }
    if (kids.size() >= n) return kids;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // An empty list means the time ran out; callers check the size before they use it.
  return {};
}

// Waits for the end and folds both kinds of ending into one number, as shells do: the exit status,
// or 128 plus the signal. A program that exits with 143 and one killed by SIGTERM look the same
// here.
int wait_status(pid_t pid) {
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

/* Every data line complete and numbered 0, 1, ... */
void expect_complete_prefix(const std::string &text) {
  // ASSERT leaves just this helper, not the calling test. How many lines there are is left open,
  // since that depends on the moment of the stop; the final newline shows that the last one was
  // not cut.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  auto lines = wk_data_lines(text);
  for (size_t i = 0; i < lines.size(); i++) EXPECT_EQ(run_tokens(lines[i])[0], std::to_string(i));
}

TEST_F(Workers, DeadWorkerOrSignalStopsWithAMessage) {
  run_write(dir + "/long.dat", wk_rings_text(30));
  const std::string err = dir + "/err.txt";
  {
    pid_t pid = start("Torvex_ring", {"-j", "2", "-b", "-t", "-r", "1", dir + "/long.dat"}, err);
    std::vector<pid_t> kids = live_children(pid, 3); /* the reader and two workers */
    ASSERT_EQ(kids.size(), 3u);
    // Pids normally grow in the order of the forks, so the largest should be the child started
    // last. SIGKILL cannot be caught, so the parent has to notice the death by itself.
    kill(*std::max_element(kids.begin(), kids.end()), SIGKILL);
    EXPECT_EQ(wait_status(pid), 1);
    EXPECT_NE(run_read(err).find("before finishing it; the output holds configurations 0 to"),
              std::string::npos)
        << run_read(err);
    expect_complete_prefix(run_read(dir + "/BU__long.dat"));
    expect_complete_prefix(run_read(dir + "/TD__long.dat"));
  }
  for (int sig : {SIGTERM, SIGINT}) {
    pid_t pid = start("Torvex_ring", {"-j", "3", "-b", "-r", "1", dir + "/long.dat"}, err);
    // With -j 3 there are four children, the reader and three workers. Waiting for all of them
    // makes sure that the signal meets a run fully under way.
    ASSERT_EQ(live_children(pid, 4).size(), 4u);
    kill(pid, sig);
    // 143 for SIGTERM (15) and 130 for SIGINT (2).
    EXPECT_EQ(wait_status(pid), 128 + sig);
    EXPECT_NE(run_read(err).find("Torvex_ring: stopped by signal " + std::to_string(sig)),
              std::string::npos)
        << run_read(err);
    expect_complete_prefix(run_read(dir + "/BU__long.dat"));
  }
}

/* Without -j a signal stops the run the same way: the result files end
 * with the last complete configuration, which the message names. */
TEST_F(Workers, SignalWithoutWorkersSaysWhatWasWritten) {
  run_write(dir + "/long.dat", wk_rings_text(3000));
  const std::string err = dir + "/err.txt";
  for (int sig : {SIGINT, SIGTERM}) {
    for (const char *f : {"/BU__long.dat", "/TD__long.dat"}) std::remove((dir + f).c_str());
    pid_t pid = start("Torvex_ring", {"-b", "-t", "-r", "1", dir + "/long.dat"}, err);
    for (int tries = 0; tries < 2000; tries++) { /* until some lines are on record */
      if (wk_data_lines(run_read(dir + "/TD__long.dat")).size() >= 3) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(pid, sig);
    ASSERT_EQ(wait_status(pid), 128 + sig);
    const std::string text = run_read(err);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        text, m,
        std::regex(
            "Torvex_ring: stopped by signal " + std::to_string(sig) +
            " \\([^)]+\\); the output holds configurations 0 to ([0-9]+), each complete\\.\n$")))
        << text.substr(text.size() > 300 ? text.size() - 300 : 0);
    const size_t last = std::stoul(m[1]);
    for (const char *f : {"/BU__long.dat", "/TD__long.dat"}) {
      const std::string result = run_read(dir + f);
      expect_complete_prefix(result);
      EXPECT_EQ(wk_data_lines(result).size(), last + 1) << f;
    }
  }
}

/* Many quick configurations fill the window of finished results while
 * every worker is idle: the run must go on to the end, not wait forever. */
TEST_F(Workers, ManyQuickConfigurationsRunToTheEnd) {
  std::string text;
  // Each configuration announces four points: a triangle with its first corner repeated to close
  // the ring.
  for (int i = 0; i < 400; i++) text += "4\n0 0 0\n1 0 0\n0 1 0\n0 0 0\n";
  run_write(dir + "/tiny.dat", text);
  const std::string err = dir + "/err.txt";
  for (const char *n : {"2", "3"}) {
    pid_t pid = start("Torvex_ring", {"-j", n, "-r", "1", dir + "/tiny.dat"}, err);
    int st = 0;
    bool ended = false;
    // Polls without blocking, at most 600 times 50 ms, about 30 seconds, so that a hanging run
    // fails this test and does not hang it.
    for (int tries = 0; tries < 600 && !ended; tries++) {
      ended = waitpid(pid, &st, WNOHANG) == pid;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) {
      // Killing and reaping come before the assertion, which would leave the test with the process
      // still running.
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
    }
    ASSERT_TRUE(ended) << "-j " << n << " did not finish";
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << run_read(err);
    EXPECT_EQ(wk_data_lines(run_read(dir + "/BU__tiny.dat")).size(), 400u);
  }
}

} // namespace

/* -j far above the configurations there are: workers start as
 * configurations come, so two rings have the reader and at most two
 * workers, not thousands of processes. The rings come through a pipe the
 * test keeps open (the reader hands a configuration on once it sees the
 * next one start), so the run is surely still going when its children are
 * counted. */
TEST_F(Workers, NoMoreWorkersThanConfigurations) {
  const std::string feed = dir + "/feed";
  ASSERT_EQ(mkfifo(feed.c_str(), 0600), 0);
  const int w = open(feed.c_str(), O_RDWR | O_CLOEXEC); /* lets the program open it at once */
  ASSERT_GE(w, 0);
  const std::string ring = wk_rings_text(2);
  ASSERT_EQ(write(w, ring.data(), ring.size()), (ssize_t)ring.size());
  const pid_t pid = start("Torvex_ring", {"-j", "4096", "-b", "-r", "1", "--outdir", dir, feed},
                          dir + "/err.txt"); /* a pipe's results go to the current folder */
  bool written = false;
  for (int tries = 0; tries < 6000 && !written; tries++) {
    written = !wk_data_lines(run_read(dir + "/BU__feed")).empty();
    if (!written) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(written) << run_read(dir + "/err.txt");
  const size_t kids = live_children(pid, 2).size(); /* the reader and a worker, or two */
  EXPECT_GE(kids, 2u);
  EXPECT_LE(kids, 3u);
  close(w);
  EXPECT_EQ(wait_status(pid), 0) << run_read(dir + "/err.txt");
  EXPECT_EQ(wk_data_lines(run_read(dir + "/BU__feed")).size(), 2u);
}
