/* KNT_contact: the sweep that finds bonds of a chain meeting in space. */
#include "KNT_contact.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Bond {
  const double *p, *q;
  double lo[3], hi[3];
  int first; /* input number of the bond's first bead */
};

double dot(const double *a, const double *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

/* Squared distance between segments p1-q1 and p2-q2 (closest points by the
 * clamped parameters of the two carrying lines). */
double segment_distance2(const double *p1, const double *q1, const double *p2, const double *q2) {
  double d1[3], d2[3], r[3];
  for (int k = 0; k < 3; k++) {
    d1[k] = q1[k] - p1[k];
    d2[k] = q2[k] - p2[k];
    r[k] = p1[k] - p2[k];
  }
  const double a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r);
  const double c = dot(d1, r), b = dot(d1, d2);
  const double denom = a * e - b * b;
  /* Parallel bonds: any s will do, the clamping below finds the closest t. */
  double s = denom > 1e-12 * a * e ? clamp01((b * f - c * e) / denom) : 0.0;
  double t = (b * s + f) / e;
  if (t < 0) {
    t = 0;
    s = clamp01(-c / a);
  } else if (t > 1) {
    t = 1;
    s = clamp01((b - c) / a);
  }
  double d2sum = 0;
  for (int k = 0; k < 3; k++) {
    const double g = p1[k] + s * d1[k] - (p2[k] + t * d2[k]);
    d2sum += g * g;
  }
  return d2sum;
}

} // namespace

int KNTCT_touches_itself(int n, double **coord, int closed, int *first, int *second) {
  if (n < 4) return 0;
  double scale = 0;
  for (int i = 0; i < n; i++)
    for (int k = 0; k < 3; k++) scale = std::max(scale, std::fabs(coord[i][k]));
  if (!std::isfinite(scale)) return 0;
  const double tol = KNTCT_TOUCH_RELATIVE * scale;

  /* Beads that coincide with the one before are not beads of their own, and
   * a spike (a bond walked back at once, A B A, as in a random walk with a
   * step and its opposite in a row) is retracted: neither is a contact that
   * changes the knot type. */
  const double tol2 = tol * tol;
  auto same = [coord, tol2](int a, int b) {
    const double g[3] = {coord[a][0] - coord[b][0], coord[a][1] - coord[b][1],
                         coord[a][2] - coord[b][2]};
    return dot(g, g) <= tol2;
  };
  std::vector<int> kept;
  kept.reserve(n);
  for (int i = 0; i < n; i++) {
    if (!kept.empty() && same(kept.back(), i)) continue;
    if (kept.size() >= 2 && same(kept[kept.size() - 2], i)) {
      kept.pop_back();
      continue;
    }
    kept.push_back(i);
  }
  /* The same across the closing bond of a ring. */
  for (bool changed = closed; changed;) {
    changed = false;
    const size_t k = kept.size();
    if (k < 3) break;
    if (same(kept[k - 1], kept[0])) {
      kept.pop_back();
      changed = true;
    } else if (same(kept[k - 2], kept[0])) { /* spike tip kept[k-1] */
      kept.resize(k - 2);
      changed = true;
    } else if (same(kept[k - 1], kept[1])) { /* spike tip kept[0] */
      kept.erase(kept.begin(), kept.begin() + 2);
      changed = true;
    }
  }
  const int m = static_cast<int>(kept.size());
  const int nbonds = closed ? m : m - 1;
  if (nbonds < 3) return 0;

  std::vector<Bond> bonds(nbonds);
  for (int k = 0; k < nbonds; k++) {
    Bond &bd = bonds[k];
    bd.p = coord[kept[k]];
    bd.q = coord[kept[(k + 1) % m]];
    bd.first = kept[k];
    for (int d = 0; d < 3; d++) {
      bd.lo[d] = std::min(bd.p[d], bd.q[d]) - tol;
      bd.hi[d] = std::max(bd.p[d], bd.q[d]) + tol;
    }
  }
  std::vector<int> order(nbonds);
  for (int k = 0; k < nbonds; k++) order[k] = k;
  std::sort(order.begin(), order.end(),
            [&bonds](int a, int b) { return bonds[a].lo[0] < bonds[b].lo[0]; });

  for (int u = 0; u < nbonds; u++) {
    const int a = order[u];
    const Bond &A = bonds[a];
    for (int v = u + 1; v < nbonds && bonds[order[v]].lo[0] <= A.hi[0]; v++) {
      const int b = order[v];
      const int gap = std::abs(a - b);
      if (gap <= 1 || (closed && gap == nbonds - 1)) continue; /* they share a bead */
      const Bond &B = bonds[b];
      if (B.lo[1] > A.hi[1] || A.lo[1] > B.hi[1] || B.lo[2] > A.hi[2] || A.lo[2] > B.hi[2])
        continue;
      if (segment_distance2(A.p, A.q, B.p, B.q) <= tol2) {
        if (first) *first = std::min(A.first, B.first);
        if (second) *second = std::max(A.first, B.first);
        return 1;
      }
    }
  }
  return 0;
}
