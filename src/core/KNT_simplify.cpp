/* KNT_simplify: displacement tests, rectification and shuffled simplification.
 *
 * Both removal loops keep the coordinate table they were given untouched and
 * work on row numbers (the survivors as a ring in a bond tree, which the
 * displacement tests scan; the rectification also keeps them as a list for
 * its positions): a removal relinks a few ints instead of moving coordinate
 * rows, and the rows are copied once at the end. */
#include "KNT_simplify.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "exact_geom.h"
#include "messages.h"
#include "torvex/error.h"
#include "my_geom.h"
#include "my_memory.h"
#include "prng.h"

namespace {

/* Chains of this length or shorter are a triangle at best: nothing to remove. */
const int kMinRectifiable = 4;

struct RowsDirect {
  double **coord;
  const double *operator()(int k) const { return coord[k]; }
};

struct RowsSampled {
  double **coord;
  const int *sample;
  const double *operator()(int k) const { return coord[sample[k]]; }
};

/* scal_d(a, b, 3) and vecprod_d, inline: the same operations in the same
 * order, so the same doubles, without a call per product in the hot path. */
inline double dot3(const double *a, const double *b) {
  return 0.0 + a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline void cross3(const double *a, const double *b, double *c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

/* The frame of triangle (a, b, c) for the displacement tests: sides from b,
 * normal, and the scale the height bounds use. */
struct Frame {
  double v1[3], v2[3], nrm[3], nrm_scale;
};

inline Frame frame(const double *a, const double *b, const double *c) {
  Frame f;
  double l1 = 0, l2 = 0, ln = 0;
  for (int d = 0; d < 3; d++) {
    f.v1[d] = a[d] - b[d];
    f.v2[d] = c[d] - b[d];
    l1 += std::fabs(f.v1[d]);
    l2 += std::fabs(f.v2[d]);
  }
  cross3(f.v1, f.v2, f.nrm);
  for (int d = 0; d < 3; d++) ln += std::fabs(f.nrm[d]);
  f.nrm_scale = ln + l1 * l2;
  return f;
}

/* Signed height of point x over the plane of the triangle with corner b and
 * normal nrm, and a bound far above its rounding error. */
struct Height {
  double h, tol;
};

inline Height height(const double *nrm, double nrm_scale, const double *b, const double *x) {
  const double r0 = x[0] - b[0], r1 = x[1] - b[1], r2 = x[2] - b[2];
  const double h = nrm[0] * r0 + nrm[1] * r1 + nrm[2] * r2;
  return {h, 1e-10 * nrm_scale * (std::fabs(r0) + std::fabs(r1) + std::fabs(r2))};
}

/* Bitwise, not short-circuit: which side a bead is on is data. */
inline bool same_side(const Height &u, const Height &v) {
  return ((u.h > u.tol) & (v.h > v.tol)) | ((u.h < -u.tol) & (v.h < -v.tol));
}

/* LineFacet's parallel test is an absolute |n.bond| < 1e-12, and there it
 * answers "no crossing". That misses real crossings: a bond lying in the
 * triangle's plane (exactly coplanar beads, as on lattice chains), and any
 * crossing of a chain small enough that n.bond (a length cubed) falls below
 * the threshold. For pairs parallel to the plane, to that threshold or to
 * 1e-12 relative (where at lengths of ten or more LineFacet's answer rests
 * on rounding noise), a "no" from LineFacet becomes a crossing if
 * - the segment and the triangle share a point in exact arithmetic, or
 * - the segment lies in the plane to within the rounding of the
 *   coordinates and passes through the triangle's interior there, clear of
 *   its edges by far more than rounding: a chain that is coplanar only up
 *   to rounding, such as a lattice chain turned by a rotation.
 * Both apply to triangles that are not needles (sin^2 of the angle at b at
 * least 1e-6), and the second only where its arithmetic is sound (a
 * triangle not small against the segment's distance from it). Any "no"
 * left for a parallel pair, needles included, is then checked in exact
 * arithmetic (touches, below); a bond that grazes a triangle's edge without
 * meeting it keeps LineFacet's answer. */

/* Narrows [lo, hi] to the t where g0 + t (g1 - g0) >= 0. */
inline void clip(double g0, double g1, double *lo, double *hi) {
  const double dg = g1 - g0;
  if (dg == 0) {
    if (g0 < 0) *hi = *lo - 1; /* empty */
    return;
  }
  const double t = -g0 / dg;
  if (dg > 0) {
    if (t > *lo) *lo = t;
  } else if (t < *hi) {
    *hi = t;
  }
}

/* Rounding moves a barycentric coordinate computed below by about
 * eps * reach / (side * sin^2), with reach the segment ends' distance from
 * pb plus the sides, side the shorter side at pb and sin that of the angle
 * there. Sound means that stays below 1e-7, and sin^2 >= 1e-6. */
inline bool sound(double s11, double s22, double D, double reach) {
  const double q = D / (s11 * s22);
  if (!(q >= 1e-6)) return false; /* NaN too */
  const double shorter = std::sqrt(s11 < s22 ? s11 : s22);
  return reach <= 1e8 * shorter * q;
}

/* Angle at b with sin^2 >= 1e-6: not a needle, such as the triangle swept by
 * a bead a rounding error off a straight stretch. */
bool well_shaped(const double *a, const double *b, const double *c) {
  double v1[3], v2[3];
  for (int d = 0; d < 3; d++) {
    v1[d] = a[d] - b[d];
    v2[d] = c[d] - b[d];
  }
  const double s11 = scal_d(v1, v1, 3), s22 = scal_d(v2, v2, 3), s12 = scal_d(v1, v2, 3);
  return s11 * s22 - s12 * s12 >= 1e-6 * s11 * s22 && s11 * s22 > 0;
}

/* Sides of triangle (pa, pb, pc) and segment ends p1, p2 from pb, their
 * Gram values, and the reach that sound() weighs rounding by: what the two
 * checks for parallel pairs below both start from. */
struct PairFrame {
  double r1[3], r2[3];
  double s11, s22, D, l1, l2, reach;
};

PairFrame pair_frame(const double *p1, const double *p2, const double *pa, const double *pb,
                     const double *pc) {
  PairFrame f;
  double v1[3], v2[3];
  for (int d = 0; d < 3; d++) {
    v1[d] = pa[d] - pb[d];
    v2[d] = pc[d] - pb[d];
    f.r1[d] = p1[d] - pb[d];
    f.r2[d] = p2[d] - pb[d];
  }
  f.s11 = scal_d(v1, v1, 3);
  f.s22 = scal_d(v2, v2, 3);
  const double s12 = scal_d(v1, v2, 3);
  f.D = f.s11 * f.s22 - s12 * s12;
  f.l1 = std::sqrt(f.s11);
  f.l2 = std::sqrt(f.s22);
  f.reach = norm_d(f.r1, 3) + norm_d(f.r2, 3) + f.l1 + f.l2;
  return f;
}

/* Segment p1-p2 against triangle (pa, pb, pc) with normal n and frame f, for a pair
 * that LineFacet's absolute threshold alone calls parallel (denom = n.bond,
 * above 1e-12 |n| |bond|): LineFacet's steps and tolerances, scale-free.
 * -1 where rounding could decide the answer. */
int pierced_small(const PairFrame &f, const double *p1, const double *p2, const double *pa,
                  const double *pb, const double *pc, const double *n, double denom) {
  double bond[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  /* The crossing parameter multiplies height errors by 1 / sin(bond, plane). */
  const double tilt = std::fabs(denom) / (norm_d(n, 3) * norm_d(bond, 3));
  if (!sound(f.s11, f.s22, f.D, f.reach / tilt)) return -1;
  const double h1 = scal_d(n, f.r1, 3), h2 = scal_d(n, f.r2, 3);
  if ((h1 > 0 && h2 > 0) || (h1 < 0 && h2 < 0)) return 0;
  double dpa[3] = {pa[0] - p1[0], pa[1] - p1[1], pa[2] - p1[2]};
  const double mu = scal_d(n, dpa, 3) / denom;
  if (mu < -1e-4 || mu > 1.0001) return 0;
  double x[3];
  for (int d = 0; d < 3; d++) x[d] = p1[d] + mu * bond[d];
  double bx, by;
  barycentric_d(x, pa, pb, pc, &bx, &by);
  return (bx >= -1e-4 && by >= -1e-4 && bx + by <= 1.0001) ? 1 : 0;
}

/* Margin, in barycentric units, by which an in-plane segment must clear
 * the triangle's edges: far above the 1e-7 that sound() allows. */
const double kInteriorMargin = 1e-6;

/* Segment p1-p2 (frame f) in the plane of triangle (pa, pb, pc), normal n = (pa-pb) x
 * (pc-pb), up to rounding, and through its interior? */
bool in_plane_through(const PairFrame &f, const double *p1, const double *p2, const double *pa,
                      const double *pb, const double *pc, const double *n) {
  if (!sound(f.s11, f.s22, f.D, f.reach)) return false;
  /* Heights (times |n|) of rounded coordinates: far above their rounding. */
  const double off = 1e-9 * (norm_d(n, 3) + f.l1 * f.l2) * f.reach;
  if (std::fabs(scal_d(n, f.r1, 3)) > off || std::fabs(scal_d(n, f.r2, 3)) > off) return false;
  double x1, y1, x2, y2;
  barycentric_d(p1, pa, pb, pc, &x1, &y1);
  barycentric_d(p2, pa, pb, pc, &x2, &y2);
  const double m = kInteriorMargin;
  double lo = 0, hi = 1;
  clip(x1 - m, x2 - m, &lo, &hi);
  clip(y1 - m, y2 - m, &lo, &hi);
  clip(1 - m - x1 - y1, 1 - m - x2 - y2, &lo, &hi);
  return lo < hi;
}

/* LineFacet(p1, p2, a, b, c), inline, for the frame f of (a, b, c) and the
 * heights h1, h2 of p1 and p2 (height() of f's normal): the same operations
 * in the same order, so the same answer; the frame's sides are LineFacet's
 * a - b and c - b. h is LineFacet's n.(p - b) but for the sign of a zero,
 * which its product test ignores. */
inline int line_facet(const double *p1, const double *p2, const double *a, const double *b,
                      const Frame &f, double h1, double h2) {
  const double *nrm = f.nrm, *v1 = f.v1, *v2 = f.v2;
  if (h1 * h2 > 0.0) return 0;
  const double bond[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  const double denom = dot3(nrm, bond);
  if (std::fabs(denom) < 1e-12) return 0;
  const double mu = -(dot3(nrm, p1) - dot3(nrm, a)) / denom;
  if (mu < -1e-4 || mu > 1.0001) return 0;
  double vp[3];
  for (int d = 0; d < 3; d++) vp[d] = (p1[d] + mu * bond[d]) - b[d];
  const double s11 = dot3(v1, v1), s22 = dot3(v2, v2), s12 = dot3(v1, v2);
  const double sp1 = dot3(vp, v1), sp2 = dot3(vp, v2);
  const double D = s11 * s22 - s12 * s12;
  const double x = (s22 * sp1 - s12 * sp2) / D, y = (s11 * sp2 - s12 * sp1) / D;
  if (x < -1e-4) return 0;
  if (y < -1e-4) return 0;
  return (x + y <= 1.0001) ? 1 : 0;
}

/* The triangle (P, B, Q) a removal sweeps, whatever the rounding of the
 * midpoint M between P and Q: T1 = (P, B, M) and T2 = (B, M, Q) cover it
 * only up to the sliver (P, M, Q). */
struct Swept {
  const double *P, *B, *Q;
};

/* Closed segment p1-p2 and closed triangle (a, b, c) share a point, in
 * exact arithmetic. A bond whose box misses the triangle's cannot meet it
 * (exact comparisons). */
int meets(const double *p1, const double *p2, const double *a, const double *b, const double *c) {
  for (int d = 0; d < 3; d++) {
    const double tlo = std::fmin(std::fmin(a[d], b[d]), c[d]);
    const double thi = std::fmax(std::fmax(a[d], b[d]), c[d]);
    if ((p1[d] < tlo && p2[d] < tlo) || (p1[d] > thi && p2[d] > thi)) return 0;
  }
  return exact_segment_meets_triangle(p1, p2, a, b, c);
}

inline bool same_point(const double *x, const double *y) {
  return x[0] == y[0] && x[1] == y[1] && x[2] == y[2];
}

/* A bond that ends at P, B or Q: one of the chain's bonds next to the
 * removal. Where it is not close to parallel to a sweep triangle's plane it
 * meets that plane only at its corner end, up to rounding, and so nowhere
 * in the triangle (Q is no corner of T1, P none of T2). */
inline bool at_corner(const double *p1, const double *p2, const Swept &s) {
  for (const double *x : {s.P, s.B, s.Q})
    if (same_point(p1, x) || same_point(p2, x)) return true;
  return false;
}

/* Rounding can only hide a meeting where an answer is "no" and a bond's end
 * lies within its height bound of the plane: there the sign LineFacet's
 * same-side test reads is noise (a bead of another stretch on the new bond
 * P-Q, as on a lattice chain turned by a rotation), and so are the
 * barycentric coordinates of a pair close to parallel. Such a "no" is
 * replaced by exact arithmetic: a bond that shares a point with the closed
 * sweep triangle (a, b, c) or the closed triangle (P, B, Q), edges
 * included, blocks the move; a bond that ends at P, B or Q (one of the
 * chain's neighbouring bonds) meets (P, B, Q) there and is judged by the
 * sweep triangle only. Every other answer, "yes" within LineFacet's
 * tolerance bands included, stays LineFacet's. */
__attribute__((noinline, cold)) int touches(const double *p1, const double *p2, const double *a,
                                            const double *b, const double *c, const Swept &s) {
  if (meets(p1, p2, a, b, c)) return 1;
  return at_corner(p1, p2, s) ? 0 : meets(p1, p2, s.P, s.B, s.Q);
}

/* The answer for a pair close to parallel, before the exact check. */
inline int crosses_parallel(const double *p1, const double *p2, const double *a, const double *b,
                            const double *c, const Frame &f, const Height &u, const Height &v) {
  const double *nrm = f.nrm;
  double bond[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  const double denom = scal_d(nrm, bond, 3);
  const double nb2 = scal_d(nrm, nrm, 3) * scal_d(bond, bond, 3);
  const bool in_plane = denom * denom <= 1e-24 * nb2;
  if (line_facet(p1, p2, a, b, f, u.h, v.h)) return 1;
  if (!(in_plane || std::fabs(denom) < 1e-12) || !well_shaped(a, b, c)) return 0;
  const PairFrame pf = pair_frame(p1, p2, a, b, c);
  if (!in_plane) {
    const int r = pierced_small(pf, p1, p2, a, b, c, nrm, denom);
    if (r >= 0) return r;
  }
  return in_plane_through(pf, p1, p2, a, b, c, nrm) ? 1 : 0;
}

/* Does segment p1-p2 (end heights u, v) cross triangle (a, b, c) with frame
 * f (normal nrm)? LineFacet, with the checks above for parallel pairs and
 * the exact check of touches for a "no" that rounding may have given.
 * n.bond equals v.h - u.h up to far less than the two height bounds, and
 * those bounds are far above 1e-12 |n| |bond|, so only pairs close to either
 * threshold pay for computing n.bond as LineFacet does (same n, bond and
 * scal_d). Apart from those, a "no" rests on rounding only when LineFacet's
 * same-side test refused the pair: both ends on one side, which the caller's
 * same_side did not find clear of the bounds. */
inline int crosses(const double *p1, const double *p2, const double *a, const double *b,
                   const double *c, const Swept &s, const Frame &f, const Height &u,
                   const Height &v) {
  if (std::fabs(v.h - u.h) > 1e-12 + u.tol + v.tol) {
    if (line_facet(p1, p2, a, b, f, u.h, v.h)) return 1;
    return u.h * v.h > 0.0 && !at_corner(p1, p2, s) ? touches(p1, p2, a, b, c, s) : 0;
  }
  if (crosses_parallel(p1, p2, a, b, c, f, u, v)) return 1;
  return touches(p1, p2, a, b, c, s);
}

/* Box pruning. A bond whose two ends lie beyond the same face of the
 * triangle's box, widened by a margin, cannot make crosses return 1. The
 * margin is 2e-3 of the box's widest side plus 1e-8 of the largest
 * coordinate times (1 + nrm_scale / |n|), plus 1e-11 L / t for thin
 * triangles (below), and the bond's ends must clear the face by 2e-3 of its
 * length along the face's axis. Here L and s are the longer and shorter
 * sides at b, sin that of the angle there, and t = s sin^3 / L. Why:
 * - LineFacet accepts only a point p = p1 + mu (p2 - p1) with mu within
 *   1e-4 of [0, 1], so p lies beyond the face too, by more than the margin
 *   less the rounding of p (a few eps of the coordinates).
 * - mu may be far off for a bond nearly parallel to the plane, but p's
 *   height over the plane is still a rounding error: some tens of eps of
 *   the largest coordinate (and the computed normal is off by about
 *   eps / sin). Projecting p onto the plane moves it that little, so the
 *   projection stays outside the box by the margin less 6e-4 of its widest
 *   side, while the points LineFacet accepts (barycentric coordinates
 *   within 1e-4 outside the edges) lie within those 6e-4 of the box. In
 *   barycentric units p is therefore outside the accepted region by at
 *   least 4e-4, and by 1e-11 / 2t for thin triangles, and by a third of
 *   |p - b| / L beyond 3 L.
 * - The barycentric coordinates are computed from differences of the given
 *   doubles (p - b, a - b, c - b: each rounded relative to its own size),
 *   so their error is at most some tens of eps (|p - b| + L) / (s sin^3):
 *   relative to the distance from b, whatever the coordinates' size. For
 *   t >= 1e-8 that stays hundreds of times below the gap above, near the
 *   triangle and far from it; for 1e-12 <= t < 1e-8 (needles: a bead
 *   nearly on the line of its neighbours) the extra margin keeps it so.
 * - The checks for parallel pairs settle only what they can prove: exact
 *   meeting (the segment misses the box, so no) or in-plane crossings
 *   through the interior with sound arithmetic.
 * Thinner triangles (t < 1e-12: a bead moved by a rounding error on a
 * straight stretch) are scanned in full. The scan only asks whether any
 * bond crosses and has no side effects, so skipping bonds that cannot cross
 * leaves its answer unchanged. Zero or NaN sizes, and coordinates or margins
 * beyond 1e30, make the guard false as well. */
struct Box {
  bool on;
  double lo[3], hi[3];
};

/* coord_bound: an upper bound on |coordinate| of every bead and point. */
inline Box prune_box(const double *a, const double *b, const double *c, const double *v1,
                     const double *v2, const double *nrm, double nrm_scale, double coord_bound) {
  Box box;
  const double s11 = dot3(v1, v1), s22 = dot3(v2, v2), s12 = dot3(v1, v2);
  const double D = s11 * s22 - s12 * s12;
  const double q = D / (s11 * s22), shorter = s11 < s22 ? s11 : s22;
  const double longer = s11 < s22 ? s22 : s11;
  const double t2 = shorter * q * q * q / longer; /* t^2 = s^2 sin^6 / L^2 */
  box.on = D > 0 && t2 >= 1e-24;
  double wide = 0;
  for (int d = 0; d < 3; d++) {
    /* NaN anywhere already made D NaN and box.on false */
    const double ab_lo = a[d] < b[d] ? a[d] : b[d], ab_hi = a[d] > b[d] ? a[d] : b[d];
    box.lo[d] = ab_lo < c[d] ? ab_lo : c[d];
    box.hi[d] = ab_hi > c[d] ? ab_hi : c[d];
    if (box.hi[d] - box.lo[d] > wide) wide = box.hi[d] - box.lo[d];
  }
  /* The height tolerance of a bond nearly parallel to the plane grows with
   * its distance from b, up to about 1e-10 * nrm_scale / |n| * 6 * coord_bound
   * off the plane; the fixed part of the margin covers it with room to spare. */
  const double ratio = nrm_scale / std::sqrt(dot3(nrm, nrm));
  const double thin = t2 < 1e-16 ? 1e-11 * std::sqrt(longer / t2) : 0.0;
  const double margin = 2e-3 * wide + 1e-8 * coord_bound * (1.0 + ratio) + thin;
  for (int d = 0; d < 3; d++) {
    box.lo[d] -= margin;
    box.hi[d] += margin;
  }
  /* The tree compares boxes as floats: keep every bound far inside their range. */
  box.on = box.on && margin < 1e30 && coord_bound < 1e30;
  return box;
}

/* Bit 2d: below the box along d; bit 2d+1: above it. NaN sets no bit. */
inline unsigned outcode(const Box &box, const double *x) {
  return (unsigned)(x[0] < box.lo[0]) | (unsigned)(x[0] > box.hi[0]) << 1 |
         (unsigned)(x[1] < box.lo[1]) << 2 | (unsigned)(x[1] > box.hi[1]) << 3 |
         (unsigned)(x[2] < box.lo[2]) << 4 | (unsigned)(x[2] > box.hi[2]) << 5;
}

/* Both ends beyond one face (shared bits): also clear of it by the bond's
 * widening along that axis? */
inline bool beyond(const Box &box, unsigned shared, const double *p1, const double *p2) {
  for (int d = 0; d < 3; d++) {
    const unsigned bits = (shared >> (2 * d)) & 3u;
    if (!bits) continue;
    const double w = 2e-3 * std::fabs(p2[d] - p1[d]);
    const double top = p1[d] > p2[d] ? p1[d] : p2[d], bottom = p1[d] < p2[d] ? p1[d] : p2[d];
    if ((bits & 1u) && top + w < box.lo[d]) return true;
    if ((bits & 2u) && bottom - w > box.hi[d]) return true;
  }
  return false;
}

/* Bonds k = from .. to-1 (each to k+1, closing at n) against the pruning box. */
template <class Rows>
int pierced_range(const Rows &row, int n, int from, int to, int s1, int s2, const double *a,
                  const double *b, const double *c, const Swept &sw, const Frame &f,
                  const Box &box) {
  const double *p2 = row(from);
  unsigned cur = outcode(box, p2);
  for (int k = from; k < to; k++) {
    const int k2 = (k + 1 == n) ? 0 : k + 1;
    const double *p1 = p2;
    p2 = row(k2);
    const unsigned next = outcode(box, p2);
    const unsigned shared = cur & next;
    cur = next;
    if (k == s1 || k == s2 || k2 == s1 || k2 == s2) continue;
    if (shared && beyond(box, shared, p1, p2)) continue;
    const Height u = height(f.nrm, f.nrm_scale, b, p1);
    const Height v = height(f.nrm, f.nrm_scale, b, p2);
    if (!same_side(u, v) && crosses(p1, p2, a, b, c, sw, f, u, v)) return 1;
  }
  return 0;
}

/* A needle (not well_shaped) whose normal is so short that |n.bond| stays
 * below LineFacet's absolute 1e-12 for any bond between beads within
 * coord_bound: LineFacet rejects every bond and the checks for parallel
 * pairs skip needles. These are the triangles swept by a bead on an exactly
 * straight stretch (n zero or a rounding error), which the pruning cannot
 * handle and would otherwise walk the ring; they block nothing, without the
 * exact check: the triangle lies within rounding of the chain's own two
 * bonds, so a bond could meet it only where the chain touches itself.
 * |computed n.bond| <= sum |n_d| * 2 coord_bound (1 + 5 eps). */
bool sliver(const Frame &f, const double *a, const double *b, const double *c, double coord_bound) {
  const double n1 = std::fabs(f.nrm[0]) + std::fabs(f.nrm[1]) + std::fabs(f.nrm[2]);
  return n1 * (2.0 * coord_bound) * 1.000001 < 1e-12 && !well_shaped(a, b, c);
}

/* One scan of the closed chain against triangle (a, b, c); segments touching
 * chain positions s1 or s2 are the triangle's own bonds and are skipped.
 * LineFacet rejects a segment whose ends lie strictly on one side of the
 * triangle's plane before anything else; that case is settled here from one
 * height per bead, and only when the heights clear their rounding bound, so
 * the outcome is LineFacet's for every segment. */
template <class Rows>
int pierced(const Rows &row, int n, int s1, int s2, const double *a, const double *b,
            const double *c, const Swept &sw, double coord_bound) {
  const Frame f = frame(a, b, c);
  const Box box = prune_box(a, b, c, f.v1, f.v2, f.nrm, f.nrm_scale, coord_bound);
  if (box.on) return pierced_range(row, n, 0, n, s1, s2, a, b, c, sw, f, box);
  if (sliver(f, a, b, c, coord_bound)) return 0;

  const Height first = height(f.nrm, f.nrm_scale, b, row(0));
  Height cur = first;
  for (int k = 0; k < n; k++) {
    const int k2 = (k + 1 == n) ? 0 : k + 1;
    const Height next = k2 ? height(f.nrm, f.nrm_scale, b, row(k2)) : first;
    const bool own_bond = k == s1 || k == s2 || k2 == s1 || k2 == s2;
    if (!own_bond && !same_side(cur, next) && crosses(row(k), row(k2), a, b, c, sw, f, cur, next))
      return 1;
    cur = next;
  }
  return 0;
}

/* Bond tree for the removal loops: the survivors of an input table as a
 * ring of row numbers, and a tree of fan-out F = 8 over the rows. Its
 * leaves are the bonds: row r holds the bond from survivor r to the next
 * survivor (nothing for a removed row) as the box of its ends, widened
 * along each axis by 2e-3 of the bond's extent there: the two values
 * beyond compares. Node k of level l holds the boxes of its F children
 * (bonds Fk .. Fk+F-1 at level 0, else nodes Fk .. Fk+F-1 of level l-1) as
 * lo[d][j] at Fd + j and hi[d][j] at 3F + Fd + j; a child's box holds its
 * own F (the union when built, possibly more after removals). Boxes are
 * floats rounded outwards (lo down, hi up), and so is the pruning box a
 * scan compares them with: a child clear of the float pruning box is clear
 * of the exact one, and holds only bonds that beyond skips. A scan that
 * skips it thus tests every bond pierced_range tests that could cross, and
 * no test is changed. Floats halve the memory and let one comparison take
 * four children. Eight children a node keep the tree shallow: a walk
 * visits half the levels of a four-way tree, for one more comparison a
 * node. A removal changes two leaves and widens the entries above one of
 * them where needed. */
const int kFan = 8, kNode = 6 * kFan;
static_assert(kFan % 4 == 0 && kFan <= 8,
              "node_mask compares four children at a time; kSetBits holds 2^kFan rows");

/* Why a move was refused: the neighbours it had and the bond that crossed. */
struct Refusal {
  int prev, next, bond, bond_next;
};

struct BondTree {
  double **coord;
  int rows;
  std::vector<int> next, prev;  /* -1 once removed */
  std::vector<Refusal> refused; /* per row; bond -1: none */
  std::unique_ptr<float[]> box; /* every level's nodes, leaves first */
  std::vector<size_t> level;    /* first float of each level in box */
  std::vector<int> front;       /* a walk's two frontiers: leaf nodes + kFan each */
  float *nodes(int l) const { return box.get() + level[l]; }
  int top() const { return (int)level.size() - 1; }
};

/* Floats at or below and at or above x, for |x| below 1e30 (the pruning
 * guard sees to it): the nearest float moved out by at least one unit in
 * the last place, and by the smallest normal float near zero. */
inline float float_below(double x) {
  const float f = (float)x;
  return f - (std::fabs(f) * 0x1p-23f + FLT_MIN);
}

inline float float_above(double x) {
  const float f = (float)x;
  return f + (std::fabs(f) * 0x1p-23f + FLT_MIN);
}

inline void slot_set(float *lev, int i, const float *lo, const float *hi) {
  float *nd = lev + kNode * ((size_t)i / kFan); /* rows and nodes are never negative */
  const unsigned j = (unsigned)i % kFan;
  for (int d = 0; d < 3; d++) {
    nd[kFan * d + j] = lo[d];
    nd[3 * kFan + kFan * d + j] = hi[d];
  }
}

const float kEmptyLo[3] = {HUGE_VALF, HUGE_VALF, HUGE_VALF};
const float kEmptyHi[3] = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};

#if defined(__SSE2__)
/* float_below (up false) or float_above (up true) of floats f converted
 * from the doubles: the same single-precision operations, four lanes at
 * once. */
inline __m128 round_out(__m128 f, bool up) {
  const __m128 step =
      _mm_add_ps(_mm_mul_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), f), _mm_set1_ps(0x1p-23f)),
                 _mm_set1_ps(FLT_MIN));
  return up ? _mm_add_ps(f, step) : _mm_sub_ps(f, step);
}

/* round_out of the two doubles in each of x01 and x2 (lane 0 only), into
 * out[0 .. 2]. */
inline void float_out(__m128d x01, __m128d x2, bool up, float *out) {
  float tmp[4];
  _mm_storeu_ps(tmp, round_out(_mm_movelh_ps(_mm_cvtpd_ps(x01), _mm_cvtpd_ps(x2)), up));
  for (int d = 0; d < 3; d++) out[d] = tmp[d];
}
#endif

/* Box of the bond from row r to row r2. */
inline void bond_box(const BondTree &t, int r, int r2, float *lo, float *hi) {
  const double *p1 = t.coord[r], *p2 = t.coord[r2];
#if defined(__SSE2__)
  /* the loop below, two lanes at a time (min and max are its selects) */
  const __m128d sign = _mm_set1_pd(-0.0), k = _mm_set1_pd(2e-3);
  const __m128d a01 = _mm_loadu_pd(p1), b01 = _mm_loadu_pd(p2);
  const __m128d a2 = _mm_load_sd(p1 + 2), b2 = _mm_load_sd(p2 + 2);
  const __m128d w01 = _mm_mul_pd(k, _mm_andnot_pd(sign, _mm_sub_pd(b01, a01)));
  const __m128d w2 = _mm_mul_pd(k, _mm_andnot_pd(sign, _mm_sub_pd(b2, a2)));
  float_out(_mm_sub_pd(_mm_min_pd(a01, b01), w01), _mm_sub_pd(_mm_min_pd(a2, b2), w2), false, lo);
  float_out(_mm_add_pd(_mm_max_pd(a01, b01), w01), _mm_add_pd(_mm_max_pd(a2, b2), w2), true, hi);
#else
  for (int d = 0; d < 3; d++) {
    const double w = 2e-3 * std::fabs(p2[d] - p1[d]);
    const double top = p1[d] > p2[d] ? p1[d] : p2[d], bottom = p1[d] < p2[d] ? p1[d] : p2[d];
    lo[d] = float_below(bottom - w);
    hi[d] = float_above(top + w);
  }
#endif
}

/* Entry k of level l + 1 from node k of level l. */
void tree_join(BondTree &t, int l, int k) {
  const float *nd = t.nodes(l) + kNode * (size_t)k;
  float lo[3], hi[3];
  for (int d = 0; d < 3; d++) {
    lo[d] = nd[kFan * d];
    hi[d] = nd[3 * kFan + kFan * d];
    for (int j = 1; j < kFan; j++) {
      if (nd[kFan * d + j] < lo[d]) lo[d] = nd[kFan * d + j];
      if (nd[3 * kFan + kFan * d + j] > hi[d]) hi[d] = nd[3 * kFan + kFan * d + j];
    }
  }
  slot_set(t.nodes(l + 1), k, lo, hi);
}

void tree_init(BondTree &t, double **coord, int rows) {
  t.coord = coord;
  t.rows = rows;
  t.next.resize(rows);
  t.prev.resize(rows);
  t.refused.assign(rows, Refusal{-1, -1, -1, -1});
  for (int r = 0; r < rows; r++) {
    t.next[r] = r + 1 == rows ? 0 : r + 1;
    t.prev[r] = r == 0 ? rows - 1 : r - 1;
  }
  t.level.clear();
  size_t floats = 0;
  int count = rows;
  do {
    count = (count + kFan - 1) / kFan;
    t.level.push_back(floats);
    floats += kNode * (size_t)count;
  } while (count > 1);
  t.level.push_back(floats); /* end of the last level */
  t.box.reset(new float[floats]);
  auto node_count = [&](size_t l) { return (int)((t.level[l + 1] - t.level[l]) / kNode); };
  for (int r = 0; r < kFan * node_count(0); r++) {
    if (r >= rows) { /* slots past the last row */
      slot_set(t.nodes(0), r, kEmptyLo, kEmptyHi);
      continue;
    }
    float lo[3], hi[3];
    bond_box(t, r, t.next[r], lo, hi);
    slot_set(t.nodes(0), r, lo, hi);
  }
  const size_t levels = t.level.size() - 1;
  for (size_t l = 0; l + 1 < levels; l++) {
    const int below = node_count(l), slots = kFan * node_count(l + 1);
    for (int k = 0; k < slots; k++) {
      if (k < below)
        tree_join(t, (int)l, k);
      else
        slot_set(t.nodes((int)l + 1), k, kEmptyLo, kEmptyHi);
    }
  }
  t.level.pop_back();
  t.front.resize(2 * ((size_t)node_count(0) + kFan));
}

/* Widens every entry above row r to hold box [lo, hi]. All levels, without
 * branches: which bound grows is data, an entry that already holds the box
 * keeps its values, and the tree is a few levels deep. */
void tree_grow(BondTree &t, int r, const float *lo, const float *hi) {
  for (int l = 1; l <= t.top(); l++) {
    r = (int)((unsigned)r / kFan);
    float *nd = t.nodes(l) + kNode * ((size_t)r / kFan);
    const unsigned j = (unsigned)r % kFan;
    for (int d = 0; d < 3; d++) {
      float &a = nd[kFan * d + j], &b = nd[3 * kFan + kFan * d + j];
#if defined(__SSE2__)
      a = _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(lo[d]), _mm_set_ss(a)));
      b = _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(hi[d]), _mm_set_ss(b)));
#else
      a = lo[d] < a ? lo[d] : a;
      b = hi[d] > b ? hi[d] : b;
#endif
    }
  }
}

/* A removal empties row r's bond and gives p the bond to q. Entries above
 * the rows are only widened (to hold p's new bond), never narrowed: an
 * entry may still hold the box of bonds gone since, which costs a visit
 * but skips nothing a scan must test. */
void tree_remove(BondTree &t, int r) {
  const int p = t.prev[r], q = t.next[r];
  t.next[p] = q;
  t.prev[q] = p;
  t.next[r] = t.prev[r] = -1;
  slot_set(t.nodes(0), r, kEmptyLo, kEmptyHi);
  float lo[3], hi[3];
  bond_box(t, p, q, lo, hi);
  slot_set(t.nodes(0), p, lo, hi);
  tree_grow(t, p, lo, hi);
}

/* A pruning box rounded outwards to floats, each bound in four lanes. */
struct FloatBox {
#if defined(__SSE2__)
  __m128 lo[3], hi[3];
#else
  float lo[3], hi[3];
#endif
};

FloatBox float_box(const Box &b) {
  FloatBox f;
  for (int d = 0; d < 3; d++) {
#if defined(__SSE2__)
    f.lo[d] = _mm_set1_ps(float_below(b.lo[d]));
    f.hi[d] = _mm_set1_ps(float_above(b.hi[d]));
#else
    f.lo[d] = float_below(b.lo[d]);
    f.hi[d] = float_above(b.hi[d]);
#endif
  }
  return f;
}

/* The smallest box holding both (no NaN: the bounds are finite). */
FloatBox float_union(const FloatBox &u, const FloatBox &v) {
  FloatBox f;
  for (int d = 0; d < 3; d++) {
#if defined(__SSE2__)
    f.lo[d] = _mm_min_ps(u.lo[d], v.lo[d]);
    f.hi[d] = _mm_max_ps(u.hi[d], v.hi[d]);
#else
    f.lo[d] = u.lo[d] < v.lo[d] ? u.lo[d] : v.lo[d];
    f.hi[d] = u.hi[d] > v.hi[d] ? u.hi[d] : v.hi[d];
#endif
  }
  return f;
}

/* Bit j set: child j of node nd is not clear of the box. */
inline unsigned node_mask(const float *nd, const FloatBox &q) {
  const int F = kFan;
#if defined(__SSE2__)
  unsigned clear = 0;
  for (int h = 0; h < F; h += 4) { /* four children a comparison */
    const float *x = nd + h;
    __m128 c = _mm_cmplt_ps(_mm_loadu_ps(x + 3 * F), q.lo[0]);
    c = _mm_or_ps(c, _mm_cmpgt_ps(_mm_loadu_ps(x), q.hi[0]));
    c = _mm_or_ps(c, _mm_cmplt_ps(_mm_loadu_ps(x + 4 * F), q.lo[1]));
    c = _mm_or_ps(c, _mm_cmpgt_ps(_mm_loadu_ps(x + F), q.hi[1]));
    c = _mm_or_ps(c, _mm_cmplt_ps(_mm_loadu_ps(x + 5 * F), q.lo[2]));
    c = _mm_or_ps(c, _mm_cmpgt_ps(_mm_loadu_ps(x + 2 * F), q.hi[2]));
    clear |= (unsigned)_mm_movemask_ps(c) << h;
  }
  return ~clear & ((1u << F) - 1);
#else
  unsigned m = 0;
  for (int j = 0; j < F; j++) {
    const bool clear = (nd[3 * F + j] < q.lo[0]) | (nd[j] > q.hi[0]) | (nd[4 * F + j] < q.lo[1]) |
                       (nd[F + j] > q.hi[1]) | (nd[5 * F + j] < q.lo[2]) |
                       (nd[2 * F + j] > q.hi[2]);
    m |= (unsigned)!clear << j;
  }
  return m;
#endif
}

/* One displacement test's triangle (a, b, c) with own rows s1, s2, and its
 * pruning box as floats when pruning is on. */
struct Sweep {
  const double *a, *b, *c;
  Swept whole;
  int s1, s2;
  bool on;
  Frame f;
  FloatBox q;
};

#if defined(__SSE2__)
/* The two sweeps of a move side by side (lane 0 the first, lane 1 the
 * second), as pair_crosses reads them: what height() and line_facet take of
 * each triangle. */
struct SweepLanes {
  __m128d nrm[3], b[3], v1[3], v2[3];
  __m128d tol_scale; /* 1e-10 nrm_scale */
  __m128d na, s11, s22, s12, D;
};
#endif

/* Fills w in place: the tests run two per move, and building and copying
 * the struct cost as much as its arithmetic. */
inline void sweep(Sweep &w, const double *a, const double *b, const double *c, int s1, int s2,
                  double coord_bound) {
  w.a = a;
  w.b = b;
  w.c = c;
  w.s1 = s1;
  w.s2 = s2;
  w.f = frame(a, b, c);
  const Box box = prune_box(a, b, c, w.f.v1, w.f.v2, w.f.nrm, w.f.nrm_scale, coord_bound);
  w.on = box.on;
  if (w.on) w.q = float_box(box);
}

/* The two sweeps of a move, (a1, b1, c1) and (a2, b2, c2), filled as sweep
 * fills them, worked out together with SSE2, one in each lane, and also
 * side by side in L for pair_crosses. The frames are sweep's doubles (the
 * same operations in the same order; min and max as the selects they
 * replace, NaN included); the pruning box is prune_box's, or a wider one
 * where a cheap bound on the margin holds (below). */
#if defined(__SSE2__)
inline void sweep_pair(Sweep &w1, Sweep &w2, SweepLanes &L, const double *a1, const double *b1,
                       const double *c1, int s11_, int s12_, const double *a2, const double *b2,
                       const double *c2, int s21_, int s22_, double coord_bound) {
  w1.a = a1, w1.b = b1, w1.c = c1, w1.s1 = s11_, w1.s2 = s12_;
  w2.a = a2, w2.b = b2, w2.c = c2, w2.s1 = s21_, w2.s2 = s22_;
  const __m128d sign = _mm_set1_pd(-0.0), zero = _mm_setzero_pd();
  __m128d v1[3], v2[3], lo[3], hi[3], av[3];
  __m128d l1 = zero, l2 = zero, wide = zero;
  for (int d = 0; d < 3; d++) {
    const __m128d a = av[d] = _mm_set_pd(a2[d], a1[d]), b = L.b[d] = _mm_set_pd(b2[d], b1[d]);
    const __m128d c = _mm_set_pd(c2[d], c1[d]);
    v1[d] = _mm_sub_pd(a, b);
    v2[d] = _mm_sub_pd(c, b);
    l1 = _mm_add_pd(l1, _mm_andnot_pd(sign, v1[d]));
    l2 = _mm_add_pd(l2, _mm_andnot_pd(sign, v2[d]));
    lo[d] = _mm_min_pd(_mm_min_pd(a, b), c);
    hi[d] = _mm_max_pd(_mm_max_pd(a, b), c);
    wide = _mm_max_pd(_mm_sub_pd(hi[d], lo[d]), wide);
  }
  const __m128d n[3] = {_mm_sub_pd(_mm_mul_pd(v1[1], v2[2]), _mm_mul_pd(v1[2], v2[1])),
                        _mm_sub_pd(_mm_mul_pd(v1[2], v2[0]), _mm_mul_pd(v1[0], v2[2])),
                        _mm_sub_pd(_mm_mul_pd(v1[0], v2[1]), _mm_mul_pd(v1[1], v2[0]))};
  __m128d ln = zero;
  for (int d = 0; d < 3; d++) ln = _mm_add_pd(ln, _mm_andnot_pd(sign, n[d]));
  const __m128d nrm_scale = _mm_add_pd(ln, _mm_mul_pd(l1, l2));
  auto dot = [&](const __m128d *x, const __m128d *y) {
    __m128d r = _mm_add_pd(zero, _mm_mul_pd(x[0], y[0]));
    r = _mm_add_pd(r, _mm_mul_pd(x[1], y[1]));
    return _mm_add_pd(r, _mm_mul_pd(x[2], y[2]));
  };
  const __m128d s11 = dot(v1, v1), s22 = dot(v2, v2), s12 = dot(v1, v2);
  const __m128d D = _mm_sub_pd(_mm_mul_pd(s11, s22), _mm_mul_pd(s12, s12));
  const __m128d shorter = _mm_min_pd(s11, s22), longer = _mm_max_pd(s22, s11);
  const __m128d nn = dot(n, n);
  /* A wider box prunes as soundly. Where both triangles are well shaped
   * (sin^2 at b and the ratio of the squared sides at least 2e-4, so t^2 is
   * far above 1e-16: the guard holds and thin is 0) and the coordinate term
   * 1e-8 coord_bound (1 + ratio) is at most 0.99e-3 wide (ratio checked
   * squared against |n|^2, which is well inside the range of doubles),
   * the margin is at most 3e-3 wide: taken so, without the divisions and
   * roots of the bound. */
  const __m128d k =
      _mm_sub_pd(_mm_mul_pd(wide, _mm_set1_pd(0.99e5 / coord_bound)), _mm_set1_pd(1.0));
  __m128d easy = _mm_cmpgt_pd(D, _mm_mul_pd(_mm_set1_pd(2e-4), _mm_mul_pd(s11, s22)));
  easy = _mm_and_pd(easy, _mm_cmpge_pd(shorter, _mm_mul_pd(_mm_set1_pd(2e-4), longer)));
  easy = _mm_and_pd(easy, _mm_cmpge_pd(nn, _mm_set1_pd(1e-200)));
  easy = _mm_and_pd(easy, _mm_cmpgt_pd(k, zero));
  easy = _mm_and_pd(
      easy, _mm_cmple_pd(_mm_mul_pd(nrm_scale, nrm_scale), _mm_mul_pd(_mm_mul_pd(k, k), nn)));
  __m128d margin, on;
  if (_mm_movemask_pd(easy) == 3) {
    margin = _mm_mul_pd(_mm_set1_pd(3e-3), wide);
    on = easy;
  } else {
    const __m128d q = _mm_div_pd(D, _mm_mul_pd(s11, s22));
    const __m128d t2 = _mm_div_pd(_mm_mul_pd(_mm_mul_pd(_mm_mul_pd(shorter, q), q), q), longer);
    const __m128d ratio = _mm_div_pd(nrm_scale, _mm_sqrt_pd(nn));
    const __m128d thin =
        _mm_and_pd(_mm_cmplt_pd(t2, _mm_set1_pd(1e-16)),
                   _mm_mul_pd(_mm_set1_pd(1e-11), _mm_sqrt_pd(_mm_div_pd(longer, t2))));
    margin = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(2e-3), wide),
                                   _mm_mul_pd(_mm_set1_pd(1e-8 * coord_bound),
                                              _mm_add_pd(_mm_set1_pd(1.0), ratio))),
                        thin);
    on = _mm_and_pd(_mm_cmpgt_pd(D, zero), _mm_cmpge_pd(t2, _mm_set1_pd(1e-24)));
  }
  on = _mm_and_pd(on, _mm_cmplt_pd(margin, _mm_set1_pd(1e30)));
  const int bits = coord_bound < 1e30 ? _mm_movemask_pd(on) : 0;
  w1.on = bits & 1;
  w2.on = (bits >> 1) & 1;
  for (int d = 0; d < 3; d++) {
    const __m128 blo = round_out(_mm_cvtpd_ps(_mm_sub_pd(lo[d], margin)), false);
    const __m128 bhi = round_out(_mm_cvtpd_ps(_mm_add_pd(hi[d], margin)), true);
    w1.q.lo[d] = _mm_shuffle_ps(blo, blo, 0x00);
    w2.q.lo[d] = _mm_shuffle_ps(blo, blo, 0x55);
    w1.q.hi[d] = _mm_shuffle_ps(bhi, bhi, 0x00);
    w2.q.hi[d] = _mm_shuffle_ps(bhi, bhi, 0x55);
    _mm_storel_pd(&w1.f.v1[d], v1[d]);
    _mm_storeh_pd(&w2.f.v1[d], v1[d]);
    _mm_storel_pd(&w1.f.v2[d], v2[d]);
    _mm_storeh_pd(&w2.f.v2[d], v2[d]);
    _mm_storel_pd(&w1.f.nrm[d], n[d]);
    _mm_storeh_pd(&w2.f.nrm[d], n[d]);
  }
  _mm_storel_pd(&w1.f.nrm_scale, nrm_scale);
  _mm_storeh_pd(&w2.f.nrm_scale, nrm_scale);
  for (int d = 0; d < 3; d++) {
    L.nrm[d] = n[d];
    L.v1[d] = v1[d];
    L.v2[d] = v2[d];
  }
  L.tol_scale = _mm_mul_pd(_mm_set1_pd(1e-10), nrm_scale);
  L.na = dot(n, av);
  L.s11 = s11;
  L.s22 = s22;
  L.s12 = s12;
  L.D = D;
}
#endif

#if defined(__SSE2__)
/* Bond p1-p2 against both sweeps of a move, one in each lane, without
 * branches: which side of a plane a bead lies on is data, and a branch on
 * it was mispredicted about every other candidate. Each lane performs the
 * operations of height(), same_side, crosses' first test and line_facet in
 * their order, so its answer is theirs. Bit l of the result: lane l crosses
 * (line_facet said so); bit l of *slow: lane l is a pair nearly parallel to
 * the plane, and of *one_sided: line_facet refused lane l as lying on one
 * side with an end within its height bound; crosses settles both with its
 * further checks. */
inline unsigned pair_crosses(const SweepLanes &L, const double *p1, const double *p2,
                             unsigned *slow, unsigned *one_sided) {
  const __m128d sign = _mm_set1_pd(-0.0), zero = _mm_setzero_pd();
  const __m128d all = _mm_castsi128_pd(_mm_set1_epi32(-1));
  __m128d x1[3], x2[3], bond[3];
  for (int d = 0; d < 3; d++) {
    x1[d] = _mm_set1_pd(p1[d]);
    x2[d] = _mm_set1_pd(p2[d]);
    bond[d] = _mm_set1_pd(p2[d] - p1[d]);
  }
  auto height = [&](const __m128d *x, __m128d *tol) {
    const __m128d r0 = _mm_sub_pd(x[0], L.b[0]), r1 = _mm_sub_pd(x[1], L.b[1]);
    const __m128d r2 = _mm_sub_pd(x[2], L.b[2]);
    const __m128d h = _mm_add_pd(_mm_add_pd(_mm_mul_pd(L.nrm[0], r0), _mm_mul_pd(L.nrm[1], r1)),
                                 _mm_mul_pd(L.nrm[2], r2));
    *tol = _mm_mul_pd(L.tol_scale,
                      _mm_add_pd(_mm_add_pd(_mm_andnot_pd(sign, r0), _mm_andnot_pd(sign, r1)),
                                 _mm_andnot_pd(sign, r2)));
    return h;
  };
  auto dot = [&](const __m128d *u, const __m128d *v) {
    __m128d r = _mm_add_pd(zero, _mm_mul_pd(u[0], v[0]));
    r = _mm_add_pd(r, _mm_mul_pd(u[1], v[1]));
    return _mm_add_pd(r, _mm_mul_pd(u[2], v[2]));
  };
  __m128d tu, tv;
  const __m128d hu = height(x1, &tu), hv = height(x2, &tv);
  const __m128d mtu = _mm_xor_pd(sign, tu), mtv = _mm_xor_pd(sign, tv);
  const __m128d same = _mm_or_pd(_mm_and_pd(_mm_cmpgt_pd(hu, tu), _mm_cmpgt_pd(hv, tv)),
                                 _mm_and_pd(_mm_cmplt_pd(hu, mtu), _mm_cmplt_pd(hv, mtv)));
  const __m128d apart = _mm_cmpgt_pd(_mm_andnot_pd(sign, _mm_sub_pd(hv, hu)),
                                     _mm_add_pd(_mm_add_pd(_mm_set1_pd(1e-12), tu), tv));
  /* line_facet, every test taken and combined */
  const __m128d one_side = _mm_cmpgt_pd(_mm_mul_pd(hu, hv), zero);
  __m128d ok = _mm_andnot_pd(one_side, all);
  const __m128d denom = dot(L.nrm, bond);
  ok = _mm_andnot_pd(_mm_cmplt_pd(_mm_andnot_pd(sign, denom), _mm_set1_pd(1e-12)), ok);
  const __m128d mu = _mm_div_pd(_mm_xor_pd(sign, _mm_sub_pd(dot(L.nrm, x1), L.na)), denom);
  ok = _mm_andnot_pd(
      _mm_or_pd(_mm_cmplt_pd(mu, _mm_set1_pd(-1e-4)), _mm_cmpgt_pd(mu, _mm_set1_pd(1.0001))), ok);
  __m128d vp[3];
  for (int d = 0; d < 3; d++)
    vp[d] = _mm_sub_pd(_mm_add_pd(x1[d], _mm_mul_pd(mu, bond[d])), L.b[d]);
  const __m128d sp1 = dot(vp, L.v1), sp2 = dot(vp, L.v2);
  const __m128d x = _mm_div_pd(_mm_sub_pd(_mm_mul_pd(L.s22, sp1), _mm_mul_pd(L.s12, sp2)), L.D);
  const __m128d y = _mm_div_pd(_mm_sub_pd(_mm_mul_pd(L.s11, sp2), _mm_mul_pd(L.s12, sp1)), L.D);
  ok = _mm_andnot_pd(_mm_cmplt_pd(x, _mm_set1_pd(-1e-4)), ok);
  ok = _mm_andnot_pd(_mm_cmplt_pd(y, _mm_set1_pd(-1e-4)), ok);
  ok = _mm_and_pd(_mm_cmple_pd(_mm_add_pd(x, y), _mm_set1_pd(1.0001)), ok);
  const __m128d open = _mm_andnot_pd(same, all);
  *slow = (unsigned)_mm_movemask_pd(_mm_andnot_pd(apart, open));
  /* refused as lying on one side, with an end within its height bound */
  *one_sided = (unsigned)_mm_movemask_pd(_mm_and_pd(_mm_and_pd(open, apart), one_side));
  return (unsigned)_mm_movemask_pd(_mm_and_pd(_mm_and_pd(open, apart), ok));
}
#endif

/* Does bond r -> r2 (rows) cross the sweep's triangle? */
inline bool bond_crosses(const BondTree &t, const Sweep &w, int r, int r2) {
  if (r == w.s1 || r == w.s2 || r2 == w.s1 || r2 == w.s2) return false;
  const double *p1 = t.coord[r], *p2 = t.coord[r2];
  const Height u = height(w.f.nrm, w.f.nrm_scale, w.b, p1);
  const Height v = height(w.f.nrm, w.f.nrm_scale, w.b, p2);
  return !same_side(u, v) && crosses(p1, p2, w.a, w.b, w.c, w.whole, w.f, u, v);
}

/* Row x as its leaf node and its bit among that node's slots. */
struct Slot {
  int node;
  unsigned bit;
};

inline Slot slot_of(int x) { return {(int)((unsigned)x / kFan), 1u << ((unsigned)x % kFan)}; }

/* The slot's bit if it is in leaf node k, else 0 (a select, not a branch). */
inline unsigned slot_bit(const Slot &s, int k) { return s.bit & (0u - (unsigned)(s.node == k)); }

/* For each mask of a node's children: the set bits in order (zero after
 * them), then their count. */
struct SetBits {
  unsigned char bits[1 << kFan][kFan + 1];
  constexpr SetBits() : bits() {
    for (unsigned m = 0; m < (1u << kFan); m++) {
      int n = 0;
      for (int j = 0; j < kFan; j++)
        if (m >> j & 1u) bits[m][n++] = (unsigned char)j;
      bits[m][kFan] = (unsigned char)n;
    }
  }
};
constexpr SetBits kSetBits{};

/* The leaf nodes whose boxes meet box q, into t.front: level by level,
 * each node's children appended through kSetBits (kFan writes and a count)
 * rather than pushed one by one. Which children meet the box is data: a
 * depth-first walk mispredicted a branch at almost every node. Returns the
 * count; the nodes are at *leaves. Inline: it runs once per move. */
inline int tree_leaves(BondTree &t, const FloatBox &q, const int **leaves) {
  int *cur = t.front.data(), *nxt = cur + t.front.size() / 2;
  int n = 1;
  cur[0] = 0;
  for (int l = t.top(); l > 0; l--) {
    const float *lev = t.nodes(l);
    int out = 0;
    for (int i = 0; i < n; i++) {
      const int k = cur[i];
      const unsigned char *js = kSetBits.bits[node_mask(lev + kNode * (size_t)k, q)];
      int *o = nxt + out; /* room: a level has at most as many nodes as the leaves */
      for (int j = 0; j < kFan; j++) o[j] = kFan * k + js[j];
      out += js[kFan];
    }
    std::swap(cur, nxt);
    n = out;
  }
  *leaves = cur;
  return n;
}

/* Pruned scan of the tree for one sweep: the row of a crossing bond, or -1. */
int tree_scan(BondTree &t, const Sweep &w) {
  const int *leaves;
  const int n = tree_leaves(t, w.q, &leaves);
  for (int i = 0; i < n; i++) {
    const int k = leaves[i];
    for (unsigned m = node_mask(t.nodes(0) + kNode * (size_t)k, w.q); m; m &= m - 1) {
      const int c = kFan * k + __builtin_ctz(m);
      if (bond_crosses(t, w, c, t.next[c])) return c;
    }
  }
  return -1;
}

/* Unpruned scan of the whole ring, from row `from`; as tree_scan. Each
 * bead's height is computed once for its two bonds. With every coordinate
 * at most coord_bound in magnitude, no height tolerance exceeds `clear`, so
 * two heights beyond it on one side settle same_side without the
 * tolerances; the others get them computed as height() does. */
int ring_pierced(const BondTree &t, int from, const Sweep &w, double coord_bound) {
  const double *nrm = w.f.nrm, *b = w.b;
  const double clear = 1e-10 * w.f.nrm_scale * (6.0 * coord_bound) * 1.000001;
  int r = from;
  const double *p1 = t.coord[r];
  double hu = nrm[0] * (p1[0] - b[0]) + nrm[1] * (p1[1] - b[1]) + nrm[2] * (p1[2] - b[2]);
  do {
    const int r2 = t.next[r];
    const double *p2 = t.coord[r2];
    const double hv = nrm[0] * (p2[0] - b[0]) + nrm[1] * (p2[1] - b[1]) + nrm[2] * (p2[2] - b[2]);
    if (!((hu > clear && hv > clear) || (hu < -clear && hv < -clear)) && r != w.s1 && r != w.s2 &&
        r2 != w.s1 && r2 != w.s2) {
      const Height u = height(nrm, w.f.nrm_scale, b, p1);
      const Height v = height(nrm, w.f.nrm_scale, b, p2);
      if (!same_side(u, v) && crosses(p1, p2, w.a, w.b, w.c, w.whole, w.f, u, v)) return r;
    }
    hu = hv;
    p1 = p2;
    r = r2;
  } while (r != from);
  return -1;
}

bool blocks_nothing(const Sweep &w, double coord_bound) {
  return sliver(w.f, w.a, w.b, w.c, coord_bound);
}

int sweep_scan(BondTree &t, int from, const Sweep &w, double coord_bound) {
  if (w.on) return tree_scan(t, w);
  return blocks_nothing(w, coord_bound) ? -1 : ring_pierced(t, from, w, coord_bound);
}

/* Can survivor row r move to `moved`? The two triangles swept by the move
 * share one walk of the tree, over the union of their pruning boxes; every
 * leaf reached is then checked against each box as pierced_range checks it.
 * The tests have no side effects, so answering both at once gives the
 * answer of testing them one after the other (whichever crossing bond is
 * found first). */
int tree_viable(BondTree &t, int r, const double *moved, double coord_bound, int *blocker) {
  const int p = t.prev[r], q = t.next[r], pp = t.prev[p];
  const double *P = t.coord[p], *B = t.coord[r], *Q = t.coord[q];
  Sweep w1, w2;
#if defined(__SSE2__)
  SweepLanes L;
  sweep_pair(w1, w2, L, P, B, moved, r, p, B, moved, Q, r, q, coord_bound);
#else
  sweep(w1, P, B, moved, r, p, coord_bound);
  sweep(w2, B, moved, Q, r, q, coord_bound);
#endif
  w1.whole = w2.whole = Swept{P, B, Q};
  if (!w1.on || !w2.on) {
    *blocker = sweep_scan(t, r, w1, coord_bound);
    if (*blocker < 0) *blocker = sweep_scan(t, r, w2, coord_bound);
    return *blocker < 0;
  }
  const int *leaves;
  const int n = tree_leaves(t, float_union(w1.q, w2.q), &leaves);
  const Slot sr = slot_of(r), sp = slot_of(p), spp = slot_of(pp), sq = slot_of(q);
  for (int i = 0; i < n; i++) {
    const int k = leaves[i];
    const float *nd = t.nodes(0) + kNode * (size_t)k;
    /* Each triangle's own bonds (those bond_crosses skips: rows pp, p, r for
     * the first, p, r, q for the second) leave the masks here, without a
     * branch: in loose chains they are most of what a test reaches. */
    const unsigned own = slot_bit(sr, k) | slot_bit(sp, k);
    const unsigned m1 = node_mask(nd, w1.q) & ~(own | slot_bit(spp, k));
    const unsigned m2 = node_mask(nd, w2.q) & ~(own | slot_bit(sq, k));
    for (unsigned m = m1 | m2; m; m &= m - 1) {
      const int j = __builtin_ctz(m), c = kFan * k + j;
#if defined(__SSE2__)
      /* Both triangles at once; only a crossing or a nearly parallel pair
       * (rare) takes a branch. */
      const unsigned lanes = (m1 >> j & 1u) | (m2 >> j & 1u) << 1;
      unsigned slow, one_sided;
      const unsigned hit =
          pair_crosses(L, t.coord[c], t.coord[t.next[c]], &slow, &one_sided) & lanes;
      /* crosses settles a one-sided pair exactly, except for the bond from Q
       * against T1 and the bond into P against T2 (at_corner) */
      slow |= one_sided & ~((unsigned)(c == q) | (unsigned)(c == pp) << 1);
      if (__builtin_expect(hit | (slow & lanes), 0)) {
        if (hit || ((slow & lanes & 1u) && bond_crosses(t, w1, c, t.next[c])) ||
            ((slow & lanes & 2u) && bond_crosses(t, w2, c, t.next[c]))) {
          *blocker = c;
          return 0;
        }
      }
#else
      if (((m1 >> j & 1u) && bond_crosses(t, w1, c, t.next[c])) ||
          ((m2 >> j & 1u) && bond_crosses(t, w2, c, t.next[c]))) {
        *blocker = c;
        return 0;
      }
#endif
    }
  }
  return 1;
}

/* Can survivor row r move to `moved`, the midpoint of its neighbours? A
 * refused move whose neighbours and crossing bond are all still there would
 * repeat the same tests on the same numbers: refused again, without them. */
int tree_try(BondTree &t, int r, const double *moved, double coord_bound) {
  Refusal &f = t.refused[r];
  if (f.bond >= 0 && f.prev == t.prev[r] && f.next == t.next[r] && t.next[f.bond] == f.bond_next)
    return 0;
  int blocker = -1;
  if (tree_viable(t, r, moved, coord_bound, &blocker)) return 1;
  f = Refusal{t.prev[r], t.next[r], blocker, t.next[blocker]};
  return 0;
}

template <class Rows>
int viable(const Rows &row, int n, int b, const double *moved, double coord_bound) {
  if (n <= 0) return 1;
  const int p = ((b - 1) % n + n) % n;
  const int q = (b + 1) % n;
  const double *P = row(p), *B = row(b), *Q = row(q);
  const Swept sw{P, B, Q};
  if (pierced(row, n, b, p, P, B, moved, sw, coord_bound)) return 0;
  if (pierced(row, n, b, q, B, moved, Q, sw, coord_bound)) return 0;
  return 1;
}

/* Largest |coordinate| over the chain and the moved point (NaN-proof: any
 * NaN gives NaN, which turns pruning off). */
template <class Rows>
double coordinate_bound(const Rows &row, int n, const double *moved) {
  double m = 0;
  for (int k = -1; k < n; k++) {
    const double *x = k < 0 ? moved : row(k);
    for (int d = 0; d < 3; d++) {
      const double f = std::fabs(x[d]);
      m = (f > m || f != f) ? f : m;
      if (m != m) return m;
    }
  }
  return m;
}

inline void midpoint(const double *a, const double *b, double *m) {
  for (int d = 0; d < 3; d++) m[d] = (a[d] + b[d]) / 2.0;
}

/* Chains whose coordinates all lie below kTinyBound in magnitude are tested
 * on a copy scaled by a power of two to order 1: the tests take products
 * of up to four lengths, which would underflow there (below about 1e-80 no
 * move would ever be refused). Scaling by a power of two is exact, so the
 * answers are those for the same chain at order 1; chains above the bound
 * are tested on their own coordinates as they are. */
const double kTinyBound = 0x1p-200;

/* Exponent e with bound * 2^e in [1, 2), or 0 when no scaling applies. */
int tiny_exponent(double bound) {
  if (!(bound > 0.0 && bound < kTinyBound)) return 0; /* zero and NaN too */
  return -std::ilogb(bound);
}

/* Rows r(0..n-1) scaled by 2^e into a new table (free_d2t). */
template <class Rows>
double **scaled_rows(const Rows &row, int n, int e) {
  double **t = d2t(n > 0 ? n : 1, 3);
  for (int i = 0; i < n; i++)
    for (int d = 0; d < 3; d++) t[i][d] = std::ldexp(row(i)[d], e);
  return t;
}

/* The displacement test of a tiny chain, on its scaled copy. */
template <class Rows>
int viable_scaled(const Rows &row, int n, int b, const double *moved, int e) {
  double **t = scaled_rows(row, n, e);
  double m[3];
  for (int d = 0; d < 3; d++) m[d] = std::ldexp(moved[d], e);
  const RowsDirect scaled{t};
  const int r = viable(scaled, n, b, m, coordinate_bound(scaled, n, m));
  free_d2t(t);
  return r;
}

/* Largest allowed stride S for a chain or window of L beads. */
long long stride_limit(int max_stride, int L) {
  if (max_stride < 0 || max_stride > L) return 4LL * L;
  return max_stride;
}

/* Starting stride from the map's steps (2 for the identity), at least 2. */
long long initial_stride(int oldlen, const int *index) {
  if (!index) return 2;
  long long s = oldlen;
  for (int i = 0; i + 1 < oldlen; i++) {
    const long long d = std::llabs((long long)index[i + 1] - index[i]);
    if (d < s) s = 2 * d;
  }
  return s < 2 ? 2 : s;
}

/* Removal window; for the whole chain `local` is false. */
struct Window {
  bool local;
  int start;   /* current position of the window's first bead */
  int end;     /* index-map value of the protected end bead */
  int seg_len; /* beads from the first one up to, not including, the end bead */
};

/* The rows the removal loops test on: the chain's own, or for a tiny chain
 * its copy scaled by a power of two (released with this struct), with the
 * coordinate bound that goes with them. Results always copy the chain's own
 * rows. */
struct TestRows {
  double **scaled = nullptr;
  double **work;
  double bound;
  TestRows(double **rows, int n) {
    bound = coordinate_bound(RowsDirect{rows}, n, rows[0]);
    const int e = tiny_exponent(bound);
    if (e) {
      scaled = scaled_rows(RowsDirect{rows}, n, e);
      bound = std::ldexp(bound, e);
    }
    work = scaled ? scaled : rows;
  }
  ~TestRows() {
    if (scaled) free_d2t(scaled);
  }
  TestRows(const TestRows &) = delete;
  TestRows &operator=(const TestRows &) = delete;
};

/* The stride-limited removal passes shared by chain_remove_beads_new and
 * chain_remove_beads_local. map is the in/out index map (oldlen entries). */
void rectify(prng *g, int oldlen, double **oldcoord, int *newlen, double **coord, int *map,
             long long stride, long long S, Window *w) {
  int *pos = i1t(oldlen);
  for (int i = 0; i < oldlen; i++) pos[i] = i;
  int len = oldlen;
  double mid[3];
  /* Midpoints of two rows stay within the rows' bound. */
  const TestRows test(oldcoord, oldlen);
  double **work = test.work;
  const double bound = test.bound;
  BondTree tree;
  tree_init(tree, work, oldlen);

  for (bool done = false; !done;) {
    const int at_start = len;
    *newlen = len;
    for (int a = 0; a < at_start && !done; a++) {
      int b;
      if (w->local) {
        /* prng_int(g, 0) would give 0 as well, with the same single draw */
        const int r = prng_int(g, w->seg_len > 0 ? w->seg_len : 1);
        b = (w->start + r) % len;
        if (b == w->start || map[b] == w->end) continue;
      } else {
        b = prng_int(g, len);
      }
      const int p = (b - 1 + len) % len;
      const int q = (b + 1) % len;
      long long gap = (long long)map[q] - map[p];
      if (gap <= 0) gap += oldlen;
      if (std::llabs(gap) > stride) continue;
      midpoint(work[pos[p]], work[pos[q]], mid);
      if (!tree_try(tree, pos[b], mid, bound)) continue;

      tree_remove(tree, pos[b]);

      std::memmove(pos + b, pos + b + 1, sizeof(int) * (size_t)(len - 1 - b));
      std::memmove(map + b, map + b + 1, sizeof(int) * (size_t)(len - 1 - b));
      len--;
      if (w->local) {
        if (b < w->start) w->start--;
        w->seg_len--;
      }
      if (len <= 3) done = true;
    }
    if (done) break;
    if (stride < S)
      stride = (2 * stride < S) ? 2 * stride : S;
    else
      stride = 2 * stride;
    if (stride > S || len == at_start) done = true;
  }

  for (int i = 0; i < len; i++) std::memmove(coord[i], oldcoord[pos[i]], 3 * sizeof(double));
  *newlen = len;
  free_i1t(pos);
}

int *identity_map(int n) {
  int *m = i1t(n);
  for (int i = 0; i < n; i++) m[i] = i;
  return m;
}

/* Heap record holding the first newlen rows and map entries. */
KNTarc *rectified_record(const KNTarc *src, int newlen, double **rows, int *map) {
  KNTarc *rect = KNTinit_ptr();
  KNTadd_coord(newlen, rows, map, rect);
  rect->start = 0;
  rect->end = newlen;
  rect->flag_start = 1;
  rect->flag_end = 1;
  rect->arc_type = src->arc_type;
  rect->flag_arc_type = 1;
  std::memcpy(rect->closure, src->closure, sizeof rect->closure);
  rect->closure[sizeof rect->closure - 1] = '\0';
  std::strcpy(rect->simplification, "Rectification");
  return rect;
}

void check_record(const KNTarc *knt_ptr, const char *who) {
  static char msg[128];
  if (!knt_ptr || knt_ptr->len < 0 || (knt_ptr->len > 0 && !knt_ptr->coord)) {
    std::snprintf(msg, sizeof msg, "%s: chain without coordinates\n", who);
    failed(msg);
  }
}

} // namespace

void copy_chain(double **coord, int len, double **coordnew) {
  for (int i = 0; i < len; i++) std::memmove(coordnew[i], coord[i], 3 * sizeof(double));
}

int check_viable_displacement_prd(double **coord, int nsteps, int bead_moved,
                                  double *moved_bead_coordinate) {
  const RowsDirect rows{coord};
  const double bound = coordinate_bound(rows, nsteps, moved_bead_coordinate);
  const int e = tiny_exponent(bound);
  if (e) return viable_scaled(rows, nsteps, bead_moved, moved_bead_coordinate, e);
  return viable(rows, nsteps, bead_moved, moved_bead_coordinate, bound);
}

int check_viable_displacement_sample(double **coord, int *sample, int n_sample, int idx_bead_moved,
                                     double *moved_bead_coordinate) {
  const RowsSampled rows{coord, sample};
  const double bound = coordinate_bound(rows, n_sample, moved_bead_coordinate);
  const int e = tiny_exponent(bound);
  if (e) return viable_scaled(rows, n_sample, idx_bead_moved, moved_bead_coordinate, e);
  return viable(rows, n_sample, idx_bead_moved, moved_bead_coordinate, bound);
}

void chain_remove_beads_new(prng *g, int oldlen, double **oldcoord, int *newlen, double **coord,
                            int *index, int max_stride) {
  if (oldlen < kMinRectifiable) {
    copy_chain(oldcoord, oldlen, coord);
    *newlen = oldlen < 0 ? 0 : oldlen;
    return;
  }
  int *map = index ? index : identity_map(oldlen);
  Window whole = {false, 0, 0, oldlen};
  rectify(g, oldlen, oldcoord, newlen, coord, map, initial_stride(oldlen, index),
          stride_limit(max_stride, oldlen), &whole);
  if (!index) free_i1t(map);
}

int chain_remove_beads_local(prng *g, int oldlen, double **oldcoord, int start, int end,
                             int *newlen, double **coord, int *index, int min_stride,
                             int max_stride) {
  if (oldlen > 0 && (start < 0 || start >= oldlen || end < 0 || end >= oldlen)) {
    static char msg[160];
    std::snprintf(msg, sizeof msg,
                  "chain_remove_beads_local: window %d - %d outside a chain of %d beads\n", start,
                  end, oldlen);
    failed(msg);
  }
  int seg_len = end - start;
  if (end < start) seg_len += oldlen;
  if (oldlen < kMinRectifiable) {
    copy_chain(oldcoord, oldlen, coord);
    *newlen = oldlen < 0 ? 0 : oldlen;
    return seg_len;
  }
  int *map = index ? index : identity_map(oldlen);
  long long stride = initial_stride(oldlen, index);
  if (min_stride != -2) stride = min_stride;
  Window win = {true, start, end, seg_len};
  rectify(g, oldlen, oldcoord, newlen, coord, map, stride, stride_limit(max_stride, seg_len), &win);
  if (!index) free_i1t(map);
  return win.seg_len;
}

KNTarc *KNTLrectify_coord(prng *g, KNTarc *knt_ptr, int max_stride) {
  check_record(knt_ptr, "KNTLrectify_coord");
  const int len = knt_ptr->len;
  double **rows = d2t(len, 3);
  int *map = knt_ptr->index ? i1t(len) : identity_map(len);
  if (knt_ptr->index) std::memcpy(map, knt_ptr->index, sizeof(int) * (size_t)len);
  int newlen = len;
  chain_remove_beads_new(g, len, knt_ptr->coord, &newlen, rows, map, max_stride);
  KNTarc *rect = rectified_record(knt_ptr, newlen, rows, map);
  free_d2t(rows);
  free_i1t(map);
  return rect;
}

KNTarc *KNTLrectify_coord_local(prng *g, KNTarc *knt_ptr, int st_p, int end_p, int min_stride,
                                int max_stride) {
  check_record(knt_ptr, "KNTLrectify_coord_local");
  const int len = knt_ptr->len;
  double **rows = d2t(len, 3);
  int *map = knt_ptr->index ? i1t(len) : identity_map(len);
  if (knt_ptr->index) std::memcpy(map, knt_ptr->index, sizeof(int) * (size_t)len);
  int newlen = len;
  if (max_stride == 0)
    copy_chain(knt_ptr->coord, len, rows);
  else
    chain_remove_beads_local(g, len, knt_ptr->coord, st_p, end_p, &newlen, rows, map, min_stride,
                             max_stride);
  KNTarc *rect = rectified_record(knt_ptr, newlen, rows, map);
  free_d2t(rows);
  free_i1t(map);
  return rect;
}

void chain_remove_beads_w_shuffle_nostride(prng *g, int oldlen, double **oldcoord, int *newlen,
                                           double **coord, const std::atomic<int> *cancel) {
  if (oldlen <= 4) {
    copy_chain(oldcoord, oldlen, coord);
    *newlen = oldlen < 0 ? 0 : oldlen;
    return;
  }
  /* The order list holds rows: a removal only moves its last entry into
   * the freed slot, and each row's chain position follows from the ring. */
  std::vector<int> order(oldlen);
  for (int i = 0; i < oldlen; i++) order[i] = i;
  int len = oldlen;
  double mid[3];
  const TestRows test(oldcoord, oldlen);
  double **work = test.work;
  const double bound = test.bound;
  BondTree tree;
  tree_init(tree, work, oldlen);

  for (;;) {
    *newlen = len;
    if (len <= 4) break;
    prng_shuffle(g, order.data(), len);
    int k = 0;
    for (unsigned tried = 0; len > 4 && k < len; tried++) {
      if (cancel && (tried & 0xFFFF) == 0 && cancel->load(std::memory_order_relaxed))
        throw torvex::Cancelled();
      const int r = order[k];
      midpoint(work[tree.prev[r]], work[tree.next[r]], mid);
      if (!tree_try(tree, r, mid, bound)) {
        k++;
        continue;
      }
      tree_remove(tree, r);
      order[k] = order[len - 1];
      len--;
    }
    if (len == *newlen) break;
  }

  /* Survivors in row order; rows only move down, as the table may be coord. */
  int out = 0;
  for (int r = 0; r < oldlen; r++)
    if (tree.next[r] >= 0) std::memmove(coord[out++], oldcoord[r], 3 * sizeof(double));
  *newlen = len;
}
