/*
 * Samples closed curves as point lists, which can then be rotated and either packed into a heap
 * ring record or printed as input text. The lists leave out the closing point; only the printed
 * form repeats the first one.
 */
#include "ident_curves.h"

#include <cmath>
#include <random>

#include "my_memory.h"

namespace {
const double kTwoPi = 6.283185307179586;
}

ident_curve ident_torus(int p, int q, int n) {
  ident_curve c(n);
  for (int i = 0; i < n; i++) {
    // The product is a double before the division, so nothing truncates. With n = 4 the angles are
    // 0, a quarter, a half and three quarters of a turn; the full turn would repeat the first
    // point.
    double phi = kTwoPi * i / n;
    double r = 2.0 + cos(q * phi);
    c[i] = {r * cos(p * phi), r * sin(p * phi), -sin(q * phi)};
  }
  return c;
}

ident_curve ident_figure_eight(int n) {
  ident_curve c(n);
  for (int i = 0; i < n; i++) {
    double u = kTwoPi * i / n;
    double r = 2.0 + cos(2 * u);
    c[i] = {r * cos(3 * u), r * sin(3 * u), sin(4 * u)};
  }
  return c;
}

ident_curve ident_circle(int n) {
  ident_curve c(n);
  for (int i = 0; i < n; i++) {
    double phi = kTwoPi * i / n;
    c[i] = {cos(phi), sin(phi), 0.0};
  }
  return c;
}

ident_curve ident_random_walk(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> step(0.0, 1.0);
  std::vector<ident_point> d(n);
  ident_point mean = {0, 0, 0};
  for (auto &s : d) {
    // Braces evaluate left to right, so the draws go to x, y, z in that order and a seed keeps its
    // walk.
    s = {step(gen), step(gen), step(gen)};
    mean.x += s.x / n, mean.y += s.y / n, mean.z += s.z / n;
  }
  ident_curve c(n);
  ident_point at = {0, 0, 0};
  for (int i = 0; i < n; i++) {
    // The bead is stored before the step is added. The steps sum to zero once the mean is taken
    // off, so the last one leads back to the origin, bead 0, up to rounding.
    c[i] = at;
    at.x += d[i].x - mean.x, at.y += d[i].y - mean.y, at.z += d[i].z - mean.z;
  }
  return c;
}

ident_curve ident_rotated(const ident_curve &c) {
  /* Rotations about x, y and z by angles with no special relation to the
   * sampling. */
  const double a = 0.7314, b = 1.1927, g = 0.3871;
  ident_curve r(c.size());
  for (size_t i = 0; i < c.size(); i++) {
    double x = c[i].x, y = c[i].y, z = c[i].z;
    double y1 = cos(a) * y - sin(a) * z, z1 = sin(a) * y + cos(a) * z;
    double x2 = cos(b) * x + sin(b) * z1, z2 = -sin(b) * x + cos(b) * z1;
    r[i] = {cos(g) * x2 - sin(g) * y1, sin(g) * x2 + cos(g) * y1, z2};
  }
  return r;
}

KNTarc *ident_make_ring(const ident_curve &c) {
  const int n = static_cast<int>(c.size());
  double **xyz = d2t(n, 3);
  for (int i = 0; i < n; i++) {
    xyz[i][0] = c[i].x;
    xyz[i][1] = c[i].y;
    xyz[i][2] = c[i].z;
  }
  KNTarc *ring = KNTinit_ptr();
  KNTadd_coord(n, xyz, nullptr, ring);
  free_d2t(xyz);
  ring->arc_type = 'R';
  return ring;
}

void ident_write_ring(FILE *out, const ident_curve &c) {
  fprintf(out, "%zu\n", c.size() + 1);
  for (const auto &p : c) fprintf(out, "%.10f %.10f %.10f\n", p.x, p.y, p.z);
  // Reads c[0], so the curve must hold at least one point.
  fprintf(out, "%.10f %.10f %.10f\n", c[0].x, c[0].y, c[0].z);
}
