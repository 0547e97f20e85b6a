/* exact_geom: exact geometric predicates on doubles (floating-point expansions behind a filter). */
#include "exact_geom.h"

#include <cmath>
#include <initializer_list>

namespace {

/* A nonoverlapping expansion: the exact sum of its components, smallest
 * first. Capacity covers the orient3d sum below with room to spare. */
struct Expansion {
  int n = 0;
  double c[256];
};

inline void two_sum(double a, double b, double *s, double *e) {
  const double x = a + b;
  const double bv = x - a;
  const double av = x - bv;
  *e = (a - av) + (b - bv);
  *s = x;
}

inline void two_product(double a, double b, double *p, double *e) {
  const double x = a * b;
  *e = std::fma(a, b, -x);
  *p = x;
}

/* e += b, exactly; zero components are dropped. */
void grow(Expansion *e, double b) {
  if (b == 0) return;
  double q = b;
  int m = 0;
  for (int i = 0; i < e->n; i++) {
    double h;
    two_sum(q, e->c[i], &q, &h);
    if (h != 0) e->c[m++] = h;
  }
  if (q != 0) e->c[m++] = q;
  e->n = m;
}

int sign_of(const Expansion &e) {
  if (e.n == 0) return 0;
  return e.c[e.n - 1] > 0 ? 1 : -1;
}

/* x * y * z * s (s = +-1), exactly, into e. */
void add_triple(Expansion *e, double x, double y, double z, double s) {
  double p, pe, a, ae, b, be;
  two_product(x, y, &p, &pe);
  two_product(p, z, &a, &ae);
  two_product(pe, z, &b, &be);
  grow(e, s * a);
  grow(e, s * ae);
  grow(e, s * b);
  grow(e, s * be);
}

/* Difference a - b as two doubles adding up to it exactly. */
struct Diff {
  double hi, lo;
};

inline Diff diff(double a, double b) {
  Diff d;
  two_sum(a, -b, &d.hi, &d.lo);
  return d;
}

/* Permutations of three columns: even ones first. */
const int kPerm3[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {1, 0, 2}, {2, 1, 0}};

/* Double-double values: hi + lo with |lo| <= ulp(hi) / 2 roughly. */
inline Diff dd_norm(double s, double e) {
  Diff d;
  d.hi = s + e;
  d.lo = e - (d.hi - s);
  return d;
}

inline Diff dd_mul(const Diff &a, const Diff &b) {
  double p, e;
  two_product(a.hi, b.hi, &p, &e);
  e += a.hi * b.lo + a.lo * b.hi;
  return dd_norm(p, e);
}

inline Diff dd_add(const Diff &a, const Diff &b) {
  double s, e;
  two_sum(a.hi, b.hi, &s, &e);
  e += a.lo + b.lo;
  return dd_norm(s, e);
}

/* The determinant in double-double from exact differences: its error is a
 * small multiple of eps^2 times the permanent. 0 if that does not settle
 * the sign. */
int orient3d_dd(const Diff m[3][3], double perm) {
  Diff det = {0, 0};
  for (int p = 0; p < 6; p++) {
    Diff t = dd_mul(dd_mul(m[0][kPerm3[p][0]], m[1][kPerm3[p][1]]), m[2][kPerm3[p][2]]);
    if (p >= 3) t.hi = -t.hi, t.lo = -t.lo;
    det = dd_add(det, t);
  }
  if (std::fabs(det.hi) > 1e-28 * perm) return det.hi > 0 ? 1 : -1;
  return 0;
}

int orient3d_exact(const double *a, const double *b, const double *c, const double *d,
                   double perm) {
  Diff m[3][3];
  for (int k = 0; k < 3; k++) {
    m[0][k] = diff(a[k], d[k]);
    m[1][k] = diff(b[k], d[k]);
    m[2][k] = diff(c[k], d[k]);
  }
  for (int k = 0; k < 3; k++) /* points in a plane of constant coordinate k */
    if (m[0][k].hi == 0 && m[1][k].hi == 0 && m[2][k].hi == 0) return 0;
  if (perm < 1e300 && perm > 1e-250) {
    const int s = orient3d_dd(m, perm);
    if (s) return s;
  }
  /* det = sum over permutations of sign * m0[p0] * m1[p1] * m2[p2] */
  static const double sgn[6] = {1, 1, 1, -1, -1, -1};
  Expansion e;
  for (int p = 0; p < 6; p++) {
    const Diff &x = m[0][kPerm3[p][0]], &y = m[1][kPerm3[p][1]], &z = m[2][kPerm3[p][2]];
    const double xs[2] = {x.hi, x.lo}, ys[2] = {y.hi, y.lo}, zs[2] = {z.hi, z.lo};
    for (int i = 0; i < 2; i++)
      for (int j = 0; j < 2; j++)
        for (int k = 0; k < 2; k++)
          if (xs[i] != 0 && ys[j] != 0 && zs[k] != 0) add_triple(&e, xs[i], ys[j], zs[k], sgn[p]);
  }
  return sign_of(e);
}

} // namespace

int exact_orient3d(const double *a, const double *b, const double *c, const double *d) {
  const double ax = a[0] - d[0], ay = a[1] - d[1], az = a[2] - d[2];
  const double bx = b[0] - d[0], by = b[1] - d[1], bz = b[2] - d[2];
  const double cx = c[0] - d[0], cy = c[1] - d[1], cz = c[2] - d[2];
  const double t1 = ax * (by * cz - bz * cy), t2 = ay * (bz * cx - bx * cz),
               t3 = az * (bx * cy - by * cx);
  const double det = t1 + t2 + t3;
  const double perm = std::fabs(ax) * (std::fabs(by * cz) + std::fabs(bz * cy)) +
                      std::fabs(ay) * (std::fabs(bz * cx) + std::fabs(bx * cz)) +
                      std::fabs(az) * (std::fabs(bx * cy) + std::fabs(by * cx));
  /* Far above the rounding of the sum above; small or non-finite cases go exact. */
  if (perm < 1e300 && perm > 1e-280 && std::fabs(det) > 1e-14 * perm) return det > 0 ? 1 : -1;
  return orient3d_exact(a, b, c, d, perm);
}

int exact_orient2d(const double *a, const double *b, const double *c, int i, int j) {
  const Diff ai = diff(a[i], c[i]), aj = diff(a[j], c[j]);
  const Diff bi = diff(b[i], c[i]), bj = diff(b[j], c[j]);
  const double x[2] = {ai.hi, ai.lo}, y[2] = {bj.hi, bj.lo};
  const double u[2] = {aj.hi, aj.lo}, v[2] = {bi.hi, bi.lo};
  Expansion e;
  for (int p = 0; p < 2; p++)
    for (int q = 0; q < 2; q++) {
      double h, l;
      two_product(x[p], y[q], &h, &l);
      grow(&e, h);
      grow(&e, l);
      two_product(u[p], v[q], &h, &l);
      grow(&e, -h);
      grow(&e, -l);
    }
  return sign_of(e);
}

namespace {

/* Is q (collinear with a-b) within the closed segment a-b? */
bool on_segment(const double *a, const double *b, const double *q, int i, int j) {
  for (int k : {i, j}) {
    const double lo = a[k] < b[k] ? a[k] : b[k], hi = a[k] > b[k] ? a[k] : b[k];
    if (q[k] < lo || q[k] > hi) return false;
  }
  return true;
}

/* Closed segments p1-p2 and q1-q2 in the plane of coordinates i, j. */
bool segments_meet(const double *p1, const double *p2, const double *q1, const double *q2, int i,
                   int j) {
  const int d1 = exact_orient2d(p1, p2, q1, i, j), d2 = exact_orient2d(p1, p2, q2, i, j);
  const int d3 = exact_orient2d(q1, q2, p1, i, j), d4 = exact_orient2d(q1, q2, p2, i, j);
  if (d1 * d2 < 0 && d3 * d4 < 0) return true;
  if (d1 == 0 && on_segment(p1, p2, q1, i, j)) return true;
  if (d2 == 0 && on_segment(p1, p2, q2, i, j)) return true;
  if (d3 == 0 && on_segment(q1, q2, p1, i, j)) return true;
  if (d4 == 0 && on_segment(q1, q2, p2, i, j)) return true;
  return false;
}

/* Is p in the closed triangle a, b, c (of orientation o != 0) on i, j? */
bool inside(const double *p, const double *a, const double *b, const double *c, int o, int i,
            int j) {
  return exact_orient2d(a, b, p, i, j) * o >= 0 && exact_orient2d(b, c, p, i, j) * o >= 0 &&
         exact_orient2d(c, a, p, i, j) * o >= 0;
}

bool same_point(const double *p, const double *q) {
  return p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
}

/* All five points lie in one plane. */
int coplanar_meet(const double *p1, const double *p2, const double *a, const double *b,
                  const double *c) {
  for (int drop = 0; drop < 3; drop++) {
    const int i = drop == 0 ? 1 : 0, j = drop == 2 ? 1 : 2;
    const int o = exact_orient2d(a, b, c, i, j);
    if (o == 0) continue; /* the plane projects onto a line here */
    if (inside(p1, a, b, c, o, i, j) || inside(p2, a, b, c, o, i, j)) return 1;
    return segments_meet(p1, p2, a, b, i, j) || segments_meet(p1, p2, b, c, i, j) ||
                   segments_meet(p1, p2, c, a, i, j)
               ? 1
               : 0;
  }
  return 0; /* zero-area triangle */
}

} // namespace

int exact_segment_meets_triangle(const double *p1, const double *p2, const double *a,
                                 const double *b, const double *c) {
  if (same_point(a, b) || same_point(b, c) || same_point(c, a)) return 0;
  const int o1 = exact_orient3d(a, b, c, p1), o2 = exact_orient3d(a, b, c, p2);
  if (o1 * o2 > 0) return 0;
  if (o1 == 0 && o2 == 0) return coplanar_meet(p1, p2, a, b, c);
  /* The segment reaches the plane; does its line pass through the triangle? */
  const int s1 = exact_orient3d(p1, p2, a, b), s2 = exact_orient3d(p1, p2, b, c),
            s3 = exact_orient3d(p1, p2, c, a);
  const bool pos = s1 > 0 || s2 > 0 || s3 > 0, neg = s1 < 0 || s2 < 0 || s3 < 0;
  return pos && neg ? 0 : 1;
}
