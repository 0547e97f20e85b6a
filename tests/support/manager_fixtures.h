/* Fixtures for the locator tests: small generated chains, temporary
 * directories, and a runner for the built programs. */
#ifndef TORVEX_TEST_MANAGER_FIXTURES_H
#define TORVEX_TEST_MANAGER_FIXTURES_H

#include <array>
#include <string>
#include <vector>

using mgr_chain = std::vector<std::array<double, 3>>;

/* A smooth big loop with a tight trefoil tied in beads
 * [*knot_first, *knot_last]; n_knot beads in the trefoil, n_loop in the
 * loop, so n_knot + n_loop distinct beads. Deterministic. */
mgr_chain mgr_trefoil_ring(int n_knot, int n_loop, int *knot_first, int *knot_last);
/* A planar circle of n beads (unknot), slightly wavy out of the plane. */
mgr_chain mgr_circle_ring(int n);
/* An open chain: straight tails around a tight trefoil stretch
 * [*knot_first, *knot_last]. */
mgr_chain mgr_trefoil_linear(int n_tail, int n_knot, int *knot_first, int *knot_last);
/* An open gently curved chain without a knot. */
mgr_chain mgr_arc_linear(int n);

/* Appends one configuration: the count, then the beads; a ring repeats
 * its first bead (count = beads + 1). */
void mgr_append_config(std::string *text, const mgr_chain &c, bool ring);
void mgr_write_file(const std::string &path, const std::string &text);
std::string mgr_read_file(const std::string &path); /* "" if missing */
bool mgr_file_exists(const std::string &path);
std::vector<std::string> mgr_lines(const std::string &text);
std::vector<std::string> mgr_tokens(const std::string &line);

/* A fresh empty directory under the system temporary directory. */
std::string mgr_temp_dir(const std::string &tag);

struct mgr_run_result {
  int status;          /* exit status, or 128 + signal */
  std::string out;     /* standard output */
  std::string err;     /* standard error */
};
/* Runs a program from TORVEX_BIN_DIR with the given arguments (no shell),
 * in directory cwd (empty: current directory). */
mgr_run_result mgr_run(const std::string &program, const std::vector<std::string> &args,
                       const std::string &cwd = "");

/* The text with every regular-expression character escaped. */
std::string mgr_re_escape(const std::string &s);

/* File text with the date of the settings line (second line, up to " -- ")
 * removed, for comparing two runs. */
std::string mgr_strip_date(const std::string &text);
#endif
