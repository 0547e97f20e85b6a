/* Protein-like open chains of known knot type for the knot-map tests. */
#include "protein_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "braid_polygon.h"

const braid_word kProtTrefoil = {1, 1, 1};
const braid_word kProt52 = {1, 1, 1, 2, -1, 2};
const braid_word kProt61 = {1, 1, 2, -1, -3, 2, -3};

namespace {

const double kBond = 3.8; /* Calpha-Calpha distance */

double mean_bond(const curve_pts &c) {
  double s = 0.0;
  for (size_t i = 1; i < c.size(); ++i) {
    double d = 0.0;
    for (int k = 0; k < 3; ++k) d += (c[i][k] - c[i - 1][k]) * (c[i][k] - c[i - 1][k]);
    s += std::sqrt(d);
  }
  return s / (double)(c.size() - 1);
}

/* The closed polygon opened at its outermost bead (which is dropped). */
curve_pts cut_open(const curve_pts &ring) {
  size_t k = 0;
  double best = -1.0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const double r = ring[i][0] * ring[i][0] + ring[i][1] * ring[i][1];
    if (r > best) {
      best = r;
      k = i;
    }
  }
  curve_pts open;
  for (size_t i = 1; i < ring.size(); ++i) open.push_back(ring[(k + i) % ring.size()]);
  return open;
}

/* Tail bead m above p: straight up with a slight helical wobble, so that no
 * three tail beads are collinear (as in a real chain). */
std::array<double, 3> tail_bead(const std::array<double, 3> &p, double b, int m, double phase) {
  return {p[0] + 0.12 * b * std::sin(0.9 * m + phase), p[1] + 0.12 * b * std::cos(0.9 * m + phase),
          p[2] + b * m};
}

void scale(curve_pts *c, double f) {
  for (auto &p : *c)
    for (double &v : p) v *= f;
}

} // namespace

curve_pts prot_open_knot(int n, const braid_word &w, int per_slot, int tail_n, int tail_c,
                         int *knot_first, int *knot_last) {
  curve_pts knot = cut_open(braid_polygon(n, w, per_slot));
  const double b = mean_bond(knot);
  curve_pts chain;
  /* Tails rise straight up, out of the braid's slab, so nothing crosses them. */
  for (int m = tail_n; m >= 1; --m) chain.push_back(tail_bead(knot.front(), b, m, 0.0));
  *knot_first = (int)chain.size();
  chain.insert(chain.end(), knot.begin(), knot.end());
  *knot_last = (int)chain.size() - 1;
  for (int m = 1; m <= tail_c; ++m) chain.push_back(tail_bead(knot.back(), b, m, 1.5));
  scale(&chain, kBond / b);
  return chain;
}

curve_pts prot_slipknot(int tail_n, int *knot_first, int *knot_last) {
  curve_pts knot = cut_open(braid_polygon(2, kProtTrefoil, 12));
  const double b = mean_bond(knot);
  /* The way back: the same path pushed off by a small constant offset, so
   * the chain and its return bound a thin strip (a disc): unknotted. */
  const double ux = knot.front()[0], uy = knot.front()[1];
  const double ul = std::sqrt(ux * ux + uy * uy);
  const double off[3] = {0.2 * ux / ul, 0.2 * uy / ul, 0.15};
  curve_pts chain;
  for (int m = tail_n; m >= 1; --m) chain.push_back(tail_bead(knot.front(), b, m, 0.0));
  *knot_first = (int)chain.size();
  chain.insert(chain.end(), knot.begin(), knot.end());
  *knot_last = (int)chain.size() - 1;
  const size_t forward = chain.size();
  for (size_t i = forward; i-- > 0;)
    chain.push_back({chain[i][0] + off[0], chain[i][1] + off[1], chain[i][2] + off[2]});
  scale(&chain, kBond / b);
  return chain;
}

std::string prot_pdb_atoms(const curve_pts &c, char chain, int first_res, int *serial) {
  std::string out;
  char line[128];
  for (size_t i = 0; i < c.size(); ++i) {
    snprintf(line, sizeof line,
             "ATOM  %5d  CA  ALA %c%4d    %8.3f%8.3f%8.3f  1.00 20.00           C\n", (*serial)++,
             chain, first_res + (int)i, c[i][0], c[i][1], c[i][2]);
    out += line;
  }
  return out;
}

curve_pts prot_knot_and_slipknot(int *slip_first, int *slip_last) {
  int kf, kl, sf, sl;
  curve_pts chain = prot_open_knot(2, kProtTrefoil, 12, 30, 30, &kf, &kl);
  const curve_pts slip = prot_slipknot(20, &sf, &sl);
  /* Both chains end at the top of a tail that rises along +z, so the linker
   * goes up from the knot's last bead, across far enough that the two never
   * meet, and down onto the slipknot chain's first (highest) bead. */
  const std::array<double, 3> a = chain.back();
  const std::array<double, 3> b = {a[0] + 300.0, a[1], a[2]};
  const std::array<double, 3> path[4] = {
      a, {a[0], a[1], a[2] + 20.0}, {b[0], b[1], b[2] + 20.0}, b};
  for (int leg = 0; leg < 3; ++leg) {
    const auto &p = path[leg], &q = path[leg + 1];
    const double len = std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[2] - p[2]) * (q[2] - p[2]));
    const int steps = std::max(2, (int)std::ceil(len / kBond));
    for (int m = 1; m < steps + (leg == 2 ? 0 : 1); ++m) {
      const double f = (double)m / steps;
      chain.push_back({p[0] + f * (q[0] - p[0]), p[1] + 0.4 * std::sin(1.3 * m + leg),
                       p[2] + f * (q[2] - p[2])});
    }
  }
  const std::array<double, 3> off = {b[0] - slip.front()[0], b[1] - slip.front()[1],
                                     b[2] - slip.front()[2]};
  *slip_first = (int)chain.size() + sf;
  *slip_last = (int)chain.size() + sl;
  for (const auto &p : slip) chain.push_back({p[0] + off[0], p[1] + off[1], p[2] + off[2]});
  return chain;
}
