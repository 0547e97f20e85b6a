/* Small generated chains and their input-file text for the locator tests. */
#include "manager_fixtures.h"

#include <cmath>
#include <cstdio>

namespace {

const double mgr_pi = 3.14159265358979323846;

/* Trefoil beads from A to B, opened at its highest point (largest y), so
 * the rest of the chain can leave upwards without touching the knot.
 * Scaled to bonds of about one unit. */
curve_pts mgr_open_trefoil(int n_knot) {
  const double t0 = std::acos(1.0 / 8.0); /* a maximum of y */
  const double eps = mgr_pi / n_knot;
  curve_pts pts;
  double length = 0.0;
  for (int k = 0; k < n_knot; k++) {
    double t = t0 + eps + k * (2.0 * mgr_pi - 2.0 * eps) / (n_knot - 1);
    pts.push_back(curve_trefoil_point(t));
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

} // namespace

curve_pts mgr_trefoil_ring(int n_knot, int n_loop, int *knot_first, int *knot_last) {
  curve_pts knot = mgr_open_trefoil(n_knot);
  const auto A = knot.front();
  const auto B = knot.back();
  /* Loop from B back to A, bulging upwards (+y) and sideways; its size
   * makes bonds of about one unit. */
  const double W = n_loop / 7.0, H = n_loop / 3.5;
  curve_pts loop;
  for (int j = 0; j < n_loop; j++) {
    double u = (j + 1.0) / (n_loop + 1.0);
    loop.push_back({B[0] + u * (A[0] - B[0]) + W * std::sin(2.0 * mgr_pi * u),
                    B[1] + u * (A[1] - B[1]) + H * std::sin(mgr_pi * u), B[2] + u * (A[2] - B[2])});
  }
  const int h = n_loop / 2;
  curve_pts ring(loop.begin() + h, loop.end());
  *knot_first = (int)ring.size();
  ring.insert(ring.end(), knot.begin(), knot.end());
  *knot_last = (int)ring.size() - 1;
  ring.insert(ring.end(), loop.begin(), loop.begin() + h);
  return ring;
}

curve_pts mgr_circle_ring(int n) { return curve_wavy_circle(n, n / (2.0 * mgr_pi)); }

curve_pts mgr_trefoil_linear(int n_tail, int n_knot, int *knot_first, int *knot_last) {
  curve_pts knot = mgr_open_trefoil(n_knot);
  const auto A = knot.front();
  const auto B = knot.back();
  curve_pts chain;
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

curve_pts mgr_arc_linear(int n) {
  curve_pts chain;
  const double r = n / mgr_pi;
  for (int i = 0; i < n; i++) {
    double a = mgr_pi * i / n;
    chain.push_back({r * std::cos(a), r * std::sin(a), 0.2 * std::sin(5.0 * a)});
  }
  return chain;
}

void mgr_append_config(std::string *text, const curve_pts &c, bool ring) {
  *text += curve_config_text(c, ring, 6);
}
