#include "braid_polygon.h"

#include <cmath>
#include <random>

#include "my_memory.h"

namespace {

const double braid_pi = 3.14159265358979323846;

double braid_radius(int pos) { return 2.0 + pos; }

/* Uniform double in [0, 1) from the raw 64-bit output (portable, unlike the
 * standard distributions). */
double braid_unit(std::mt19937_64 &g) { return (double)(g() >> 11) * (1.0 / 9007199254740992.0); }

}  // namespace

braid_curve braid_polygon(int n, const braid_word &w, int per_slot, double jitter) {
  braid_curve c;
  std::mt19937_64 g(0x6A177E5ull);
  if (!braid_is_knot(n, w) || w.empty() || per_slot < 2) return c;
  const int L = (int)w.size();
  const double h = 0.5;
  int pos = 0;
  do {
    for (int k = 0; k < L; k++) {
      const int i = w[k] < 0 ? -w[k] : w[k];
      int to = pos;
      double over = 0.0; /* +1 this strand passes over, -1 under */
      if (pos == i - 1 || pos == i) {
        to = pos == i - 1 ? i : i - 1;
        const bool outward = to > pos;
        over = (outward == (w[k] > 0)) ? 1.0 : -1.0;
      }
      for (int q = 0; q < per_slot; q++) {
        const double s = (double)q / per_slot;
        const double f = 0.5 * (1.0 - std::cos(braid_pi * s));
        const double r = braid_radius(pos) + (braid_radius(to) - braid_radius(pos)) * f;
        const double th = 2.0 * braid_pi * (k + s) / L;
        braid_point b = {r * std::cos(th), r * std::sin(th), over * h * std::sin(braid_pi * s)};
        b.x += jitter * (2.0 * braid_unit(g) - 1.0);
        b.y += jitter * (2.0 * braid_unit(g) - 1.0);
        b.z += jitter * (2.0 * braid_unit(g) - 1.0);
        c.push_back(b);
      }
      pos = to;
    }
  } while (pos != 0);
  return c;
}

braid_curve braid_rotated(const braid_curve &c, uint64_t seed) {
  std::mt19937_64 g(seed);
  /* Uniform unit quaternion (Shoemake). */
  const double u1 = braid_unit(g), u2 = braid_unit(g), u3 = braid_unit(g);
  const double a = std::sqrt(1.0 - u1), b = std::sqrt(u1);
  const double qw = a * std::sin(2 * braid_pi * u2), qx = a * std::cos(2 * braid_pi * u2);
  const double qy = b * std::sin(2 * braid_pi * u3), qz = b * std::cos(2 * braid_pi * u3);
  const double R[3][3] = {
      {1 - 2 * (qy * qy + qz * qz), 2 * (qx * qy - qz * qw), 2 * (qx * qz + qy * qw)},
      {2 * (qx * qy + qz * qw), 1 - 2 * (qx * qx + qz * qz), 2 * (qy * qz - qx * qw)},
      {2 * (qx * qz - qy * qw), 2 * (qy * qz + qx * qw), 1 - 2 * (qx * qx + qy * qy)}};
  braid_curve r;
  r.reserve(c.size());
  for (const braid_point &p : c)
    r.push_back({R[0][0] * p.x + R[0][1] * p.y + R[0][2] * p.z, R[1][0] * p.x + R[1][1] * p.y + R[1][2] * p.z,
                 R[2][0] * p.x + R[2][1] * p.y + R[2][2] * p.z});
  return r;
}

double **braid_table(const braid_curve &c) {
  double **t = d2t((int)c.size(), 3);
  for (size_t i = 0; i < c.size(); i++) {
    t[i][0] = c[i].x;
    t[i][1] = c[i].y;
    t[i][2] = c[i].z;
  }
  return t;
}

KNTarc *braid_ring(const braid_curve &c) {
  double **t = braid_table(c);
  KNTarc *ring = KNTinit_ptr();
  KNTadd_coord((int)c.size(), t, nullptr, ring);
  free_d2t(t);
  ring->arc_type = 'R';
  return ring;
}
