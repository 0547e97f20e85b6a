/*
 * Builds closed polygons as point lists and offers them as coordinate tables. The generators
 * return n points without repeating the first, so the edge from the last point back to the first
 * is implied. A list can pass through alex_rotate, which returns a new list, and then into an
 * AlexTable, which owns its own copy. No state is shared: each random function seeds its own
 * generator, so equal arguments repeat a result within one standard library.
 */
#include "alex_curves.h"

#include <cmath>
#include <random>

#include "my_memory.h"

AlexPts alex_torus(int p, int q, int n) {
  AlexPts pts(n);
  for (int i = 0; i < n; i++) {
    const double f = 2.0 * M_PI * i / n;
    const double r = 2.0 + std::cos(q * f);
    pts[i] = {r * std::cos(p * f), r * std::sin(p * f), -std::sin(q * f)};
  }
  return pts;
}

AlexPts alex_figure8(int n) {
  AlexPts pts(n);
  for (int i = 0; i < n; i++) {
    const double u = 2.0 * M_PI * i / n;
    const double r = 2.0 + std::cos(2 * u);
    pts[i] = {r * std::cos(3 * u), r * std::sin(3 * u), std::sin(4 * u)};
  }
  return pts;
}

AlexPts alex_lissajous(int a, int b, int c, double pa, double pb, int n) {
  AlexPts pts(n);
  for (int i = 0; i < n; i++) {
    const double f = 2.0 * M_PI * i / n;
    pts[i] = {std::cos(a * f + pa), std::cos(b * f + pb), std::cos(c * f)};
  }
  return pts;
}

AlexPts alex_random_walk(int n, uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::normal_distribution<double> g(0.0, 1.0);
  AlexPts pts(n);
  std::array<double, 3> x = {0, 0, 0};
  // After this loop x is the sum of all n steps, the position that would follow the last point and
  // thus the gap to close.
  for (int i = 0; i < n; i++) {
    pts[i] = x;
    for (double &c : x) c += g(gen);
  }
  // Close it: spread the end-to-start gap evenly over the steps.
  for (int i = 0; i < n; i++)
    for (int d = 0; d < 3; d++) pts[i][d] -= x[d] * i / n;
  return pts;
}

AlexPts alex_rotate(const AlexPts &pts, uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const double u1 = u(gen), u2 = 2 * M_PI * u(gen), u3 = 2 * M_PI * u(gen);
  const double a = std::sqrt(1 - u1) * std::sin(u2), b = std::sqrt(1 - u1) * std::cos(u2);
  const double c = std::sqrt(u1) * std::sin(u3), w = std::sqrt(u1) * std::cos(u3);
  // The squares of a, b, c and w sum to (1 - u1) + u1 = 1; otherwise R would not be a pure
  // rotation.
  const double R[3][3] = {{1 - 2 * (b * b + c * c), 2 * (a * b - c * w), 2 * (a * c + b * w)},
                          {2 * (a * b + c * w), 1 - 2 * (a * a + c * c), 2 * (b * c - a * w)},
                          {2 * (a * c - b * w), 2 * (b * c + a * w), 1 - 2 * (a * a + b * b)}};
  AlexPts out(pts.size());
  for (size_t i = 0; i < pts.size(); i++)
    for (int r = 0; r < 3; r++)
      out[i][r] = R[r][0] * pts[i][0] + R[r][1] * pts[i][1] + R[r][2] * pts[i][2];
  return out;
}

AlexTable::AlexTable(const AlexPts &pts) : n((int)pts.size()), c(d2t((int)pts.size(), 3)) {
  for (int i = 0; i < n; i++)
    for (int d = 0; d < 3; d++) c[i][d] = pts[i][d];
}

// Copying is deleted in the header, so two objects cannot free the same table.
AlexTable::~AlexTable() { free_d2t(c); }
