/* Degenerate chains end to end: beads all at one point are no polygon (??
 * with the reason), and coordinates too large for the hull's tolerance give
 * one warning per configuration, not one per point. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "run.h"

namespace {

/* A ring file: n beads of f(i), the first repeated at the end. */
template <class F>
std::string ring_file(int n, F f) {
  std::string text = std::to_string(n + 1) + "\n";
  char line[128];
  for (int i = 0; i <= n; i++) {
    const std::vector<double> p = f(i % n);
    snprintf(line, sizeof line, "%.9e %.9e %.9e\n", p[0], p[1], p[2]);
    text += line;
  }
  return text;
}

size_t count(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

} // namespace

TEST(DegenerateE2E, BeadsAtOnePointAreNotIdentifiable) {
  const std::string dir = run_temp_dir("degenerate");
  run_write(dir + "/zero.dat", ring_file(60, [](int) { return std::vector<double>{2, 2, 2}; }));
  const struct {
    const char *prog;
    std::vector<std::string> opts;
    const char *where; /* "out": the line on stdout, else the result file */
  } cases[] = {{"Torvex_identify", {}, "out"}, {"Torvex_ring", {"-b", "-t"}, "BU__zero.dat"}};
  for (const auto &c : cases) {
    std::vector<std::string> args = c.opts;
    args.insert(args.end(), {"--outdir", dir, dir + "/zero.dat"});
    const run_result r = run_program(c.prog, args);
    EXPECT_EQ(r.status, 0) << c.prog << r.err;
    EXPECT_NE(r.err.find("all 60 beads lie at one point: the ring is no polygon"),
              std::string::npos)
        << c.prog << ": " << r.err;
    const std::string out = std::string(c.where) == "out" ? r.out : run_read(dir + "/" + c.where);
    EXPECT_NE(out.find("0 0\t??"), std::string::npos) << c.prog << ": " << out;
  }
  run_remove_dir(dir);
}

TEST(DegenerateE2E, HugeCoordinatesWarnOncePerConfiguration) {
  const std::string dir = run_temp_dir("degenerate");
  const double s = 1e10;
  std::string text;
  for (int k = 0; k < 2; k++)
    text += ring_file(60, [s](int i) {
      const double t = 2 * M_PI * i / 60;
      return std::vector<double>{s * (std::sin(t) + 2 * std::sin(2 * t)),
                                 s * (std::cos(t) - 2 * std::cos(2 * t)), -s * std::sin(3 * t)};
    });
  run_write(dir + "/big.dat", text);
  const run_result r = run_program("Torvex_ring", {"-b", "--outdir", dir, dir + "/big.dat"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_LE(count(r.err, "positive distance from hull"), 2u) << r.err.substr(0, 2000);
  EXPECT_GE(count(run_read(dir + "/BU__big.dat"), "3_1"), 2u); /* both trefoils localised */
  run_remove_dir(dir);
}
