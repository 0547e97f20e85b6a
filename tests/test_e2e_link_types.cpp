/* Torvex_link's link types end to end: torus links T(2, 2m) as ring pairs
 * of a coordinate file, named from the link table, and a pair too large for
 * the type budget, left unnamed with a warning. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "run.h"

namespace {

/* Component c of T(2, 2m) around centre cx as a ring record: each
 * component goes once along the torus and m times around it. */
std::string torus_component(int m, int c, double cx, int n) {
  std::string s = std::to_string(n + 1) + "\n";
  for (int k = 0; k <= n; k++) {
    const double t = 2 * M_PI * (k % n) / n, psi = m * t + c * M_PI;
    const double R = 2 + 0.8 * std::cos(psi);
    char line[96];
    snprintf(line, sizeof line, "%.6f %.6f %.6f\n", cx + R * std::cos(t), R * std::sin(t),
             0.8 * std::sin(psi));
    s += line;
  }
  return s;
}

} // namespace

TEST(LinkTypes, TorusLinksAreNamedAndLargeOnesReported) {
  const std::string dir = run_temp_dir("linktypes");
  struct Pair {
    int m;
    const char *name;
  };
  const Pair pairs[] = {{1, "L2a_1"}, {2, "L4a_1"}, {3, "L6a_3"}, {4, "L8a_14"}, {30, ""}};
  std::string coords;
  for (size_t p = 0; p < 5; p++)
    for (int c = 0; c < 2; c++)
      coords += torus_component(pairs[p].m, c, 10.0 * p, std::max(96, 16 * pairs[p].m));
  run_write(dir + "/tori.dat", coords);
  const run_result r = run_program("Torvex_link", {"-q", "-o", "pairs.tsv", "tori.dat"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = run_lines(run_read(dir + "/pairs.tsv"));
  ASSERT_EQ(rows.size(), 6u);
  for (size_t p = 0; p < 5; p++) {
    const std::vector<std::string> f = run_tokens(rows[p + 1]);
    ASSERT_GE(f.size(), 4u) << rows[p + 1];
    EXPECT_EQ(f[1], std::to_string(2 * p + 1));
    EXPECT_EQ(f[2], std::to_string(2 * p + 2));
    EXPECT_EQ(std::abs(std::stoi(f[3])), pairs[p].m);
    EXPECT_EQ(f.size() > 4 ? f[4] : "", pairs[p].name) << rows[p + 1];
  }
  EXPECT_NE(r.err.find("Warning: frame 0: 1 pair(s) too entangled to name"), std::string::npos)
      << r.err;
  run_remove_dir(dir);
}
