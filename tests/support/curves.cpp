/* Test polygons: knotted curves, random walks, rigid motions and their records. */
#include "curves.h"

#include <cmath>
#include <cstring>
#include <random>

#include "my_memory.h"

std::array<double, 3> curve_trefoil_point(double t) {
  return {std::sin(t) + 2.0 * std::sin(2.0 * t), std::cos(t) - 2.0 * std::cos(2.0 * t),
          -std::sin(3.0 * t)};
}

// p counts the turns about the z-axis and q those around the tube. Both are integers, so the curve
// closes at f = 2 pi; i stops at n - 1 because i = n would repeat the first point.
curve_pts curve_torus(int p, int q, int n) {
  curve_pts pts(n);
  for (int i = 0; i < n; i++) {
    const double f = 2.0 * M_PI * i / n;
    const double r = 2.0 + std::cos(q * f);
    pts[i] = {r * std::cos(p * f), r * std::sin(p * f), -std::sin(q * f)};
  }
  return pts;
}

curve_pts curve_figure_eight(int n) {
  curve_pts pts(n);
  for (int i = 0; i < n; i++) {
    const double u = 2.0 * M_PI * i / n;
    const double r = 2.0 + std::cos(2 * u);
    pts[i] = {r * std::cos(3 * u), r * std::sin(3 * u), std::sin(4 * u)};
  }
  return pts;
}

curve_pts curve_circle(int n, double radius) {
  curve_pts pts(n);
  for (int i = 0; i < n; i++) {
    const double f = 2.0 * M_PI * i / n;
    pts[i] = {radius * std::cos(f), radius * std::sin(f), 0.0};
  }
  return pts;
}

// The height makes three waves of amplitude 0.3, so the polygon is not planar, yet seen along z it
// is still a plain circle and therefore unknotted.
curve_pts curve_wavy_circle(int n, double radius) {
  curve_pts pts(n);
  for (int i = 0; i < n; i++) {
    const double f = 2.0 * M_PI * i / n;
    pts[i] = {radius * std::cos(f), radius * std::sin(f), 0.3 * std::sin(3.0 * f)};
  }
  return pts;
}

curve_pts curve_lissajous(int a, int b, int c, double pa, double pb, int n) {
  curve_pts pts(n);
  for (int i = 0; i < n; i++) {
    const double f = 2.0 * M_PI * i / n;
    pts[i] = {std::cos(a * f + pa), std::cos(b * f + pb), std::cos(c * f)};
  }
  return pts;
}

curve_pts curve_lattice_trefoil(int scale) {
  /* Unit steps from bead (6, 0, 0): x y z forward, X Y Z backward. */
  static const char *moves =
      "XyyZXyZXXXXYzXzXYzXzXYXYYxYYZxYZxxYZxxyZxyyyyzyzyzyzyXyyXXyZXXYZXYZXYYZxYYxYxzxYzxzxYzxxxxyZ"
      "xyyZ";
  curve_pts beads;
  // The start is scaled like the moves, since each move becomes scale unit steps; the whole shape
  // grows by scale while neighbouring beads stay 1 apart.
  std::array<double, 3> p = {6.0 * scale, 0.0, 0.0};
  for (const char *m = moves; *m; m++) {
    const int axis = (int)(std::strchr("xyz", *m | 0x20) - "xyz");
    const double step = (*m >= 'a') ? 1.0 : -1.0;
    for (int k = 0; k < scale; k++) {
      // The bead is stored before the step, so the start is included and the final position, which
      // equals it, is not stored twice.
      beads.push_back(p);
      p[axis] += step;
    }
  }
  return beads; /* the last step returns to the first bead */
}

curve_pts curve_rounded_lattice_trefoil() {
  curve_pts out;
  auto push = [&](const std::array<double, 3> &p) {
    // Each segment ends on the key point that opens the next one, and this test drops that repeat.
    if (out.empty() || out.back() != p) out.push_back(p);
  };
  const int key_points = 36;
  const double s = 2.0;
  curve_pts key(key_points);
  for (int i = 0; i < key_points; i++) {
    const double f = 2.0 * M_PI * i / key_points, r = 2.0 + std::cos(3 * f);
    // Rounding puts the key points on integers, which the unit steps below need in order to meet b
    // exactly and stop.
    key[i] = {std::round(s * r * std::cos(2 * f)), std::round(s * r * std::sin(2 * f)),
              std::round(-s * std::sin(3 * f))};
  }
  for (int i = 0; i < key_points; i++) {
    std::array<double, 3> a = key[i];
    const std::array<double, 3> &b = key[(i + 1) % key_points];
    push(a);
    for (int d = 0; d < 3; d++)
      while (a[d] != b[d]) {
        // One axis is finished before the next, so every step has length 1. From (6, 0, 0) to the
        // next key point (5, 2, -1) the walk adds (5, 0, 0), (5, 1, 0), (5, 2, 0) and (5, 2, -1).
        a[d] += b[d] > a[d] ? 1 : -1;
        push(a);
      }
  }
  // The last segment runs back to key[0], so its final bead would double the first.
  if (out.front() == out.back()) out.pop_back();
  return out;
}

curve_pts curve_random_walk(int n, uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::normal_distribution<double> g(0.0, 1.0);
  curve_pts pts(n);
  std::array<double, 3> x = {0, 0, 0};
  for (int i = 0; i < n; i++) {
    pts[i] = x;
    for (double &c : x) c += g(gen);
  }
  // x is now the end of the open walk. Taking off x i / n leaves point 0 in place and shortens
  // each step, the closing one included, by x / n: with n = 5 and x = 10 on one axis, the points
  // lose 0, 2, 4, 6 and 8.
  for (int i = 0; i < n; i++)
    for (int d = 0; d < 3; d++) pts[i][d] -= x[d] * i / n;
  return pts;
}

namespace {

/* Rotation by the unit quaternion w + xi + yj + zk. */
curve_pts curve_by_quaternion(const curve_pts &pts, double w, double x, double y, double z) {
  // Holds for a unit quaternion only. The result is a proper rotation, so lengths and the
  // handedness of a knot are kept.
  const double R[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                          {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                          {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
  curve_pts out(pts.size());
  for (size_t i = 0; i < pts.size(); i++)
    for (int r = 0; r < 3; r++)
      out[i][r] = R[r][0] * pts[i][0] + R[r][1] * pts[i][1] + R[r][2] * pts[i][2];
  return out;
}

/* Uniform double in [0, 1) from the raw 64-bit output. */
double curve_unit(std::mt19937_64 &g) { return (double)(g() >> 11) * (1.0 / 9007199254740992.0); }

} // namespace

curve_pts curve_rotated(const curve_pts &pts, uint64_t seed) {
  std::mt19937_64 g(seed);
  /* Uniform unit quaternion (Shoemake). */
  const double u1 = curve_unit(g), u2 = curve_unit(g), u3 = curve_unit(g);
  // a and b share out the unit length: u1 = 0.25 gives a^2 = 0.75 and b^2 = 0.25. The draws come
  // from curve_unit, so a seed does not depend on the library's distributions.
  const double a = std::sqrt(1.0 - u1), b = std::sqrt(u1);
  return curve_by_quaternion(pts, a * std::sin(2 * M_PI * u2), a * std::cos(2 * M_PI * u2),
                             b * std::sin(2 * M_PI * u3), b * std::cos(2 * M_PI * u3));
}

// Uses the same draws and component order as alex_rotate, so a seed gives the same rotation there.
// It differs from curve_rotated, where the four components have other roles; the two cannot be
// swapped without changing the test polygons.
curve_pts curve_rotated_std(const curve_pts &pts, uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const double u1 = u(gen), u2 = 2 * M_PI * u(gen), u3 = 2 * M_PI * u(gen);
  return curve_by_quaternion(pts, std::sqrt(u1) * std::cos(u3), std::sqrt(1 - u1) * std::sin(u2),
                             std::sqrt(1 - u1) * std::cos(u2), std::sqrt(u1) * std::sin(u3));
}

// Turns about x by a, then about y by b, then about z by g, and the order matters: with a = b =
// pi/2 and g = 0, (0, 1, 0) goes to (0, 0, 1) and then to (1, 0, 0).
curve_pts curve_turned(const curve_pts &pts, double a, double b, double g) {
  curve_pts out(pts.size());
  for (size_t i = 0; i < pts.size(); i++) {
    const double x = pts[i][0], y = pts[i][1], z = pts[i][2];
    const double y1 = std::cos(a) * y - std::sin(a) * z, z1 = std::sin(a) * y + std::cos(a) * z;
    const double x2 = std::cos(b) * x + std::sin(b) * z1, z2 = -std::sin(b) * x + std::cos(b) * z1;
    if (g == 0.0)
      out[i] = {x2, y1, z2};
    else
      out[i] = {std::cos(g) * x2 - std::sin(g) * y1, std::sin(g) * x2 + std::cos(g) * y1, z2};
  }
  return out;
}

curve_pts curve_turned_generic(const curve_pts &pts) {
  /* Angles with no special relation to any sampling. */
  return curve_turned(pts, 0.7314, 1.1927, 0.3871);
}

// Works on its own copy of the points. A negative f also mirrors the curve, which reverses its
// handedness.
curve_pts curve_scaled(curve_pts pts, double f) {
  for (auto &p : pts)
    for (double &v : p) v *= f;
  return pts;
}

// The caller owns the table and releases it with free_d2t, as curve_owned_table does in its
// destructor.
double **curve_table(const curve_pts &pts) {
  double **c = d2t((int)pts.size(), 3);
  for (size_t i = 0; i < pts.size(); i++)
    for (int d = 0; d < 3; d++) c[i][d] = pts[i][d];
  return c;
}

curve_owned_table::curve_owned_table(const curve_pts &pts)
    : n((int)pts.size()), c(curve_table(pts)) {}

curve_owned_table::~curve_owned_table() { free_d2t(c); }

KNTarc *curve_chain(const curve_pts &pts) {
  double **c = curve_table(pts);
  KNTarc *k = KNTinit_ptr();
  // The table serves this call only and is freed right after it; the caller receives just the
  // chain.
  KNTadd_coord((int)pts.size(), c, nullptr, k);
  free_d2t(c);
  return k;
}

// The points go in without a repeated first bead; closure is expressed by the type and its flag,
// which are set together.
KNTarc *curve_ring(const curve_pts &pts) {
  KNTarc *r = curve_chain(pts);
  r->arc_type = 'R';
  r->flag_arc_type = 1;
  return r;
}

// In text a ring is closed by repeating the first bead, and the count includes it: three points
// give the count 4 and four bead lines. Both copies are printed from the same values, so they
// match digit for digit.
std::string curve_config_text(const curve_pts &pts, bool ring, int digits) {
  std::string text = std::to_string(pts.size() + (ring ? 1 : 0)) + "\n";
  char line[160];
  auto bead = [&](const std::array<double, 3> &p) {
    snprintf(line, sizeof line, "%.*f %.*f %.*f\n", digits, p[0], digits, p[1], digits, p[2]);
    text += line;
  };
  for (const auto &p : pts) bead(p);
  if (ring && !pts.empty()) bead(pts.front());
  return text;
}

// Coordinates are rounded to 10 decimals. The stream stays open, so further calls append more
// rings.
void curve_write_ring(FILE *out, const curve_pts &pts) {
  fputs(curve_config_text(pts, true, 10).c_str(), out);
}
