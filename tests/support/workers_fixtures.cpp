/*
 * Joins generated chains into multi-configuration input texts, and reduces program output to what
 * a test compares: text without dates, data lines, or the last error frame.
 */
#include "workers_fixtures.h"

#include <regex>

#include "manager_fixtures.h"
#include "run.h"

// The second bead line has two numbers instead of three.
const char *const kWkBadConfig = "3\n0 0 0\n1 1\n0 0 0\n";

std::string wk_rings_text(int n, int variant) {
  std::string text;
  int first, last;
  for (int i = 0; i < n; i++) {
    // Variant 0 starts with a circle of 70 beads, then trefoil rings of 80 and 88; variant 1
    // starts with a trefoil ring of 81, then 88, then a circle of 73.
    int k = (i + variant) % 3;
    if (k == 0) mgr_append_config(&text, mgr_circle_ring(70 + 3 * variant), true);
    if (k == 1) mgr_append_config(&text, mgr_trefoil_ring(30, 50 + variant, &first, &last), true);
    if (k == 2) mgr_append_config(&text, mgr_trefoil_ring(28, 60, &first, &last), true);
  }
  return text;
}

std::string wk_chains_text(int n) {
  std::string text;
  int first, last;
  for (int i = 0; i < n; i++) {
    if (i % 2)
      mgr_append_config(&text, mgr_arc_linear(80), false);
    else
      mgr_append_config(&text, mgr_trefoil_linear(20, 30, &first, &last), false);
  }
  return text;
}

std::string wk_strip_dates(const std::string &text) {
  static const std::regex date("#[0-9]+-[0-9]+-[0-9]+ [0-9]+:[0-9]+:[0-9]+ -- ");
  return std::regex_replace(text, date, "#-- ");
}

std::vector<std::string> wk_data_lines(const std::string &text) {
  std::vector<std::string> lines;
  for (const auto &l : run_lines(text))
    if (!l.empty() && l[0] != '#') lines.push_back(l);
  return lines;
}

std::string wk_last_frame(const std::string &err) {
  // Searching from the end finds the last frame; any text after it is returned too.
  size_t at = err.rfind("Error. \n FAILED *** ");
  return at == std::string::npos ? "" : err.substr(at);
}
