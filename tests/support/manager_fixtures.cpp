#include "manager_fixtures.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const double mgr_pi = 3.14159265358979323846;

std::array<double, 3> mgr_trefoil_point(double t) {
  return {std::sin(t) + 2.0 * std::sin(2.0 * t), std::cos(t) - 2.0 * std::cos(2.0 * t),
          -std::sin(3.0 * t)};
}

/* Trefoil beads from A to B, opened at its highest point (largest y), so
 * the rest of the chain can leave upwards without touching the knot.
 * Scaled to bonds of about one unit. */
mgr_chain mgr_open_trefoil(int n_knot) {
  const double t0 = std::acos(1.0 / 8.0); /* a maximum of y */
  const double eps = mgr_pi / n_knot;
  mgr_chain pts;
  double length = 0.0;
  for (int k = 0; k < n_knot; k++) {
    double t = t0 + eps + k * (2.0 * mgr_pi - 2.0 * eps) / (n_knot - 1);
    pts.push_back(mgr_trefoil_point(t));
    if (k > 0) {
      double d = 0.0;
      for (int c = 0; c < 3; c++) d += (pts[k][c] - pts[k - 1][c]) * (pts[k][c] - pts[k - 1][c]);
      length += std::sqrt(d);
    }
  }
  double s = (n_knot - 1) / length;
  for (auto &p : pts)
    for (double &v : p) v *= s;
  return pts;
}

}  // namespace

mgr_chain mgr_trefoil_ring(int n_knot, int n_loop, int *knot_first, int *knot_last) {
  mgr_chain knot = mgr_open_trefoil(n_knot);
  const auto A = knot.front();
  const auto B = knot.back();
  /* Loop from B back to A, bulging upwards (+y) and sideways; its size
   * makes bonds of about one unit. */
  const double W = n_loop / 7.0, H = n_loop / 3.5;
  mgr_chain loop;
  for (int j = 0; j < n_loop; j++) {
    double u = (j + 1.0) / (n_loop + 1.0);
    loop.push_back({B[0] + u * (A[0] - B[0]) + W * std::sin(2.0 * mgr_pi * u),
                    B[1] + u * (A[1] - B[1]) + H * std::sin(mgr_pi * u),
                    B[2] + u * (A[2] - B[2])});
  }
  const int h = n_loop / 2;
  mgr_chain ring(loop.begin() + h, loop.end());
  *knot_first = (int)ring.size();
  ring.insert(ring.end(), knot.begin(), knot.end());
  *knot_last = (int)ring.size() - 1;
  ring.insert(ring.end(), loop.begin(), loop.begin() + h);
  return ring;
}

mgr_chain mgr_circle_ring(int n) {
  mgr_chain ring;
  const double r = n / (2.0 * mgr_pi);
  for (int i = 0; i < n; i++) {
    double a = 2.0 * mgr_pi * i / n;
    ring.push_back({r * std::cos(a), r * std::sin(a), 0.3 * std::sin(3.0 * a)});
  }
  return ring;
}

mgr_chain mgr_trefoil_linear(int n_tail, int n_knot, int *knot_first, int *knot_last) {
  mgr_chain knot = mgr_open_trefoil(n_knot);
  const auto A = knot.front();
  const auto B = knot.back();
  mgr_chain chain;
  /* Tails rise away from the knot on a slight helix: no three-dimensional
   * hull of a few tail beads is flat. */
  for (int k = n_tail; k >= 1; k--) /* first tail, far end first */
    chain.push_back({A[0] - 0.3 * k + 0.4 * std::sin(0.7 * k), A[1] + 0.95 * k,
                     A[2] + 0.4 * (1.0 - std::cos(0.7 * k))});
  *knot_first = (int)chain.size();
  chain.insert(chain.end(), knot.begin(), knot.end());
  *knot_last = (int)chain.size() - 1;
  for (int k = 1; k <= n_tail; k++)
    chain.push_back({B[0] + 0.3 * k + 0.4 * std::sin(0.7 * k), B[1] + 0.95 * k,
                     B[2] + 0.4 * (1.0 - std::cos(0.7 * k))});
  return chain;
}

mgr_chain mgr_arc_linear(int n) {
  mgr_chain chain;
  const double r = n / mgr_pi;
  for (int i = 0; i < n; i++) {
    double a = mgr_pi * i / n;
    chain.push_back({r * std::cos(a), r * std::sin(a), 0.2 * std::sin(5.0 * a)});
  }
  return chain;
}

static std::string mgr_bead_line(const std::array<double, 3> &p) {
  char buf[128];
  snprintf(buf, sizeof buf, "%.6f %.6f %.6f\n", p[0], p[1], p[2]);
  return buf;
}

void mgr_append_config(std::string *text, const mgr_chain &c, bool ring) {
  *text += std::to_string(c.size() + (ring ? 1 : 0)) + "\n";
  for (const auto &p : c) *text += mgr_bead_line(p);
  if (ring) *text += mgr_bead_line(c.front());
}

void mgr_write_file(const std::string &path, const std::string &text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

std::string mgr_read_file(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return "";
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool mgr_file_exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> mgr_lines(const std::string &text) {
  std::vector<std::string> out;
  std::string cur;
  for (char ch : text) {
    if (ch == '\n') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += ch;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

std::vector<std::string> mgr_tokens(const std::string &line) {
  std::vector<std::string> out;
  std::istringstream ss(line);
  std::string t;
  while (ss >> t) out.push_back(t);
  return out;
}

std::string mgr_temp_dir(const std::string &tag) {
  const char *base = getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/torvex_" + tag + "_XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return "";
  return buf.data();
}

mgr_run_result mgr_run(const std::string &program, const std::vector<std::string> &args,
                       const std::string &cwd) {
  std::string dir = mgr_temp_dir("run");
  std::string out_path = dir + "/out", err_path = dir + "/err";
  std::string exe = std::string(TORVEX_BIN_DIR) + "/" + program;
  pid_t pid = fork();
  if (pid == 0) {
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
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  mgr_run_result r;
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  r.out = mgr_read_file(out_path);
  r.err = mgr_read_file(err_path);
  unlink(out_path.c_str());
  unlink(err_path.c_str());
  rmdir(dir.c_str());
  return r;
}

std::string mgr_re_escape(const std::string &s) {
  std::string out;
  for (char ch : s) {
    if (std::string("\\^$.|?*+()[]{}").find(ch) != std::string::npos) out += '\\';
    out += ch;
  }
  return out;
}

std::string mgr_strip_date(const std::string &text) {
  std::string out;
  int n = 0;
  for (const auto &l : mgr_lines(text)) {
    size_t cut = (n == 1) ? l.find(" -- ") : std::string::npos;
    out += (cut == std::string::npos ? l : l.substr(cut)) + "\n";
    n++;
  }
  return out;
}
