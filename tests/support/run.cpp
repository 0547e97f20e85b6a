/* Running built programs without a shell, scratch files, fatal-frame regexes. */
#include "run.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

std::string run_bin(const std::string &program) {
  return std::string(TORVEX_BIN_DIR) + "/" + program;
}

namespace {

// The child redirects its streams and becomes the program, while the parent waits and then reads
// the two files. Status 127 also covers a child that could not open its input, change directory or
// start the program.
run_result run_with(const std::string &program, const std::vector<std::string> &args,
                    const std::string &stdin_path, const std::string &cwd) {
  /* The streams go to files of a private directory, so cwd stays as the
   * program leaves it. */
  std::string dir = run_temp_dir("run");
  std::string out_path = dir + "/out", err_path = dir + "/err";
  std::string exe = run_bin(program);
  pid_t pid = fork();
  if (pid == 0) {
    // Opened before the chdir below, so a relative stdin_path is resolved against the caller's
    // directory, not cwd. With an empty path the child keeps the test's own standard input.
    if (!stdin_path.empty()) {
      int fi = open(stdin_path.c_str(), O_RDONLY);
      if (fi < 0) _exit(127);
      dup2(fi, 0);
    }
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    int fo = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int fe = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fo, 1);
    dup2(fe, 2);
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(exe.c_str()));
    for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio flushing that the
    // child copied from the test process, which would otherwise run twice.
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  run_result r;
  // A program killed by signal 11 gives 139, so a crash can be told from an ordinary small exit
  // status.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  // Read only after waitpid, when the program has ended and its output is complete.
  r.out = run_read(out_path);
  r.err = run_read(err_path);
  run_remove_dir(dir);
  return r;
}

} // namespace

run_result run_program(const std::string &program, const std::vector<std::string> &args,
                       const std::string &cwd) {
  return run_with(program, args, "", cwd);
}

run_result run_program_stdin(const std::string &program, const std::vector<std::string> &args,
                             const std::string &stdin_path, const std::string &cwd) {
  return run_with(program, args, stdin_path, cwd);
}

std::string run_temp_dir(const std::string &tag) {
  const char *base = getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/torvex_" + tag + "_XXXXXX";
  // mkdtemp replaces the six X characters in place, so it needs a writable, null-terminated copy.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return "";
  return buf.data();
}

void run_remove_dir(const std::string &dir) {
  // With an error code remove_all reports failure through ec instead of throwing, so cleanup
  // cannot abort a test.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void run_write(const std::string &path, const std::string &text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

std::string run_read(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return "";
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool run_exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> run_lines(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::vector<std::string> run_tokens(const std::string &line) {
  std::vector<std::string> out;
  std::istringstream ss(line);
  for (std::string t; ss >> t;) out.push_back(t);
  return out;
}

std::vector<std::string> run_fields(const std::string &line) {
  std::vector<std::string> out;
  size_t a = 0;
  for (;;) {
    // "a\t\tb" gives "a", "" and "b"; an empty line gives one empty field, and a trailing tab adds
    // an empty last one.
    const size_t t = line.find('\t', a);
    out.push_back(line.substr(a, t == std::string::npos ? std::string::npos : t - a));
    if (t == std::string::npos) return out;
    a = t + 1;
  }
}

std::string run_strip_date(const std::string &text) {
  std::string out;
  int n = 0;
  for (const auto &l : run_lines(text)) {
    // n counts from 0, so only the second line is cut. The separator itself stays: "x -- y"
    // becomes " -- y".
    size_t cut = (n == 1) ? l.find(" -- ") : std::string::npos;
    out += (cut == std::string::npos ? l : l.substr(cut)) + "\n";
    n++;
  }
  return out;
}

std::string run_regex_escape(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

std::string run_frame_regex(const std::string &msg) {
  // The whole frame is escaped, so its asterisks and dots match literally.
  return run_regex_escape("Error. \n FAILED *** " + msg + " ***\n \n");
}
