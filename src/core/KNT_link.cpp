/* KNT_link: exact linking numbers from projected crossings, joint
 * simplification and naming of ring pairs, the frame's pre-filter and
 * network, and the Gaussian linking number. */
#include "KNT_link.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "KNT_homfly.h"
#include "KNT_linktable.h"
#include "exact_geom.h"
#include "messages.h"

namespace {

/* ---------- projections ---------- */

/* Projection directions tried in turn: the three axes (i, j, k a cyclic
 * order, so the frame (e_i, e_j, e_k) stays right-handed), then fixed
 * rotations (the rotated copies are what the predicates see). */
const int kAxes = 3;
const int kAxisIJ[kAxes][2] = {{0, 1}, {1, 2}, {2, 0}};
const int kRotations = 6;

void rotation(int m, double r[3][3]) {
  /* Unit quaternions from fixed, unrelated numbers. */
  static const double q[kRotations][4] = {
      {0.9238, 0.2113, 0.3019, 0.1071},   {0.8112, -0.3317, 0.2719, 0.4002},
      {0.7071, 0.4142, -0.5119, 0.2683},  {0.6133, 0.1873, 0.5807, -0.5021},
      {0.5345, -0.6236, -0.2851, 0.4949}, {0.4472, 0.5773, 0.4082, 0.5477}};
  double w = q[m][0], x = q[m][1], y = q[m][2], z = q[m][3];
  const double s = 1.0 / std::sqrt(w * w + x * x + y * y + z * z);
  w *= s, x *= s, y *= s, z *= s;
  const double m3[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                           {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                           {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
  for (int a = 0; a < 3; a++)
    for (int b = 0; b < 3; b++) r[a][b] = m3[a][b];
}

std::vector<double> rotated(KNTLK_polygon p, const double r[3][3]) {
  std::vector<double> out(3 * (size_t)p.n);
  for (int b = 0; b < p.n; b++)
    for (int a = 0; a < 3; a++) {
      const double *x = p.xyz + 3 * (size_t)b;
      out[3 * (size_t)b + a] = r[a][0] * x[0] + r[a][1] * x[1] + r[a][2] * x[2];
    }
  return out;
}

/* One projection of two polygons: coordinates as the predicates see them. */
struct View {
  KNTLK_polygon p[2];
  int i, j;
  std::vector<double> keep[2]; /* rotated copies, when rotated */
};

View make_view(KNTLK_polygon a, KNTLK_polygon b, int attempt) {
  View v;
  if (attempt < kAxes) {
    v.p[0] = a, v.p[1] = b;
    v.i = kAxisIJ[attempt][0], v.j = kAxisIJ[attempt][1];
  } else {
    double r[3][3];
    rotation(attempt - kAxes, r);
    v.keep[0] = rotated(a, r), v.keep[1] = rotated(b, r);
    v.p[0] = {v.keep[0].data(), a.n}, v.p[1] = {v.keep[1].data(), b.n};
    v.i = 0, v.j = 1;
  }
  return v;
}

inline const double *pt(KNTLK_polygon p, int k) { return p.xyz + 3 * (size_t)k; }
inline const double *pt_next(KNTLK_polygon p, int k) { return pt(p, k + 1 == p.n ? 0 : k + 1); }

/* ---------- crossings ---------- */

enum { kApart = 0, kCross = 1, kDegenerate = -1 };

/* Shadows of a1-a2 and b1-b2 on (i, j): apart, crossing at one interior
 * point of both, or touching otherwise (a projection that is not generic). */
int shadow_meet(const double *a1, const double *a2, const double *b1, const double *b2, int i,
                int j) {
  const int o1 = exact_orient2d(a1, a2, b1, i, j), o2 = exact_orient2d(a1, a2, b2, i, j);
  if (o1 * o2 > 0) return kApart;
  const int o3 = exact_orient2d(b1, b2, a1, i, j), o4 = exact_orient2d(b1, b2, a2, i, j);
  if (o3 * o4 > 0) return kApart;
  if (o1 && o2 && o3 && o4) return kCross;
  if (o1 == 0 && o2 == 0) { /* on one line: apart unless the ranges meet */
    for (int c : {i, j}) {
      if (std::max(a1[c], a2[c]) < std::min(b1[c], b2[c])) return kApart;
      if (std::max(b1[c], b2[c]) < std::min(a1[c], a2[c])) return kApart;
    }
  }
  return kDegenerate;
}

struct Crossing {
  int sa, sb;  /* bond of the first and of the second polygon */
  int eps;     /* sign of (over x under) . e_k */
  bool a_over; /* the first polygon's bond is above */
};

/* A crossing's sign and which strand is above, from one orientation
 * predicate: with d = b1 - a1, det[dA, dB, d] = -h (dA x dB) . e_k where h
 * is the height of A over B at the crossing. */
bool classify(const double *a1, const double *a2, const double *b1, const double *b2, int i, int j,
              Crossing *c) {
  const int o = exact_orient3d(a2, b2, b1, a1);
  if (o == 0) return false; /* the bonds meet */
  c->eps = -o;
  const int cz = exact_orient2d(a1, a2, b2, i, j); /* sign of (dA x dB) . e_k */
  c->a_over = c->eps * cz > 0;
  return true;
}

struct SegBox {
  double lo_i, hi_i, lo_j, hi_j;
  int s;
};

SegBox seg_box(KNTLK_polygon p, int s, int i, int j) {
  const double *x = pt(p, s), *y = pt_next(p, s);
  return {std::min(x[i], y[i]), std::max(x[i], y[i]), std::min(x[j], y[j]), std::max(x[j], y[j]),
          s};
}

enum class Outcome { kOk, kDegenerate, kTouching };

/* Crossings between the bonds of two rings in one view. Only bonds whose
 * shadow box meets the other ring's shadow box are looked at, and those of
 * the second ring are swept in order of their lowest i coordinate. */
Outcome between(const View &v, std::vector<Crossing> *out) {
  out->clear();
  const KNTLK_polygon A = v.p[0], B = v.p[1];
  const int i = v.i, j = v.j;
  double box[2][4];
  for (int r = 0; r < 2; r++) {
    box[r][0] = box[r][2] = HUGE_VAL, box[r][1] = box[r][3] = -HUGE_VAL;
    for (int k = 0; k < v.p[r].n; k++) {
      const double *x = pt(v.p[r], k);
      box[r][0] = std::min(box[r][0], x[i]), box[r][1] = std::max(box[r][1], x[i]);
      box[r][2] = std::min(box[r][2], x[j]), box[r][3] = std::max(box[r][3], x[j]);
    }
  }
  const double lo_i = std::max(box[0][0], box[1][0]), hi_i = std::min(box[0][1], box[1][1]);
  const double lo_j = std::max(box[0][2], box[1][2]), hi_j = std::min(box[0][3], box[1][3]);
  if (lo_i > hi_i || lo_j > hi_j) return Outcome::kOk;
  auto inside = [&](const SegBox &b) {
    return b.hi_i >= lo_i && b.lo_i <= hi_i && b.hi_j >= lo_j && b.lo_j <= hi_j;
  };
  std::vector<SegBox> sa, sb;
  for (int s = 0; s < A.n; s++) {
    SegBox b = seg_box(A, s, i, j);
    if (inside(b)) sa.push_back(b);
  }
  double widest = 0;
  for (int s = 0; s < B.n; s++) {
    SegBox b = seg_box(B, s, i, j);
    if (inside(b)) sb.push_back(b), widest = std::max(widest, b.hi_i - b.lo_i);
  }
  std::sort(sb.begin(), sb.end(), [](const SegBox &x, const SegBox &y) { return x.lo_i < y.lo_i; });
  for (const SegBox &x : sa) {
    /* Any bond reaching x has lo_i >= x.lo_i - widest; the margin covers the
     * rounding of that difference. */
    const double from = x.lo_i - widest - 1e-9 * (std::fabs(x.lo_i) + widest);
    auto it = std::lower_bound(sb.begin(), sb.end(), from,
                               [](const SegBox &b, double val) { return b.lo_i < val; });
    for (; it != sb.end() && it->lo_i <= x.hi_i; ++it) {
      if (it->hi_i < x.lo_i || it->hi_j < x.lo_j || it->lo_j > x.hi_j) continue;
      const double *a1 = pt(A, x.s), *a2 = pt_next(A, x.s);
      const double *b1 = pt(B, it->s), *b2 = pt_next(B, it->s);
      const int m = shadow_meet(a1, a2, b1, b2, i, j);
      if (m == kApart) continue;
      if (m == kDegenerate) return Outcome::kDegenerate;
      Crossing c;
      c.sa = x.s, c.sb = it->s;
      if (!classify(a1, a2, b1, b2, i, j, &c)) return Outcome::kTouching;
      out->push_back(c);
    }
  }
  /* Both sums are lk: a disagreement can only be a missed degeneracy. */
  int over = 0, under = 0;
  for (const Crossing &c : *out) (c.a_over ? over : under) += c.eps;
  return over == under ? Outcome::kOk : Outcome::kDegenerate;
}

void check_polygon(KNTLK_polygon p, int least, const char *what) {
  if (!p.xyz || p.n < least) {
    char msg[128];
    snprintf(msg, sizeof msg, "a %s needs at least %d points, not %d", what, least, p.n);
    failed(msg);
  }
  for (long k = 0; k < 3L * p.n; k++)
    if (!std::isfinite(p.xyz[k])) failed("polygon coordinates must be finite numbers");
}

/* Closed segments p-q and r-s of the plane (i, j) share a point. */
bool shadows_share(const double *p, const double *q, const double *r, const double *s, int i,
                   int j) {
  const int o1 = exact_orient2d(p, q, r, i, j), o2 = exact_orient2d(p, q, s, i, j);
  const int o3 = exact_orient2d(r, s, p, i, j), o4 = exact_orient2d(r, s, q, i, j);
  if (o1 * o2 > 0 || o3 * o4 > 0) return false;
  if (o1 || o2 || o3 || o4) return true;
  for (int c : {i, j})
    if (std::max(p[c], q[c]) < std::min(r[c], s[c]) || std::max(r[c], s[c]) < std::min(p[c], q[c]))
      return false;
  return true;
}

/* Whether a bond of a meets a bond of b, exactly: coplanar bonds whose
 * shadows on all three coordinate planes meet (one of those planes maps
 * their common plane one to one). */
bool rings_meet(KNTLK_polygon a, KNTLK_polygon b) {
  for (int s = 0; s < a.n; s++)
    for (int u = 0; u < b.n; u++) {
      const double *a1 = pt(a, s), *a2 = pt_next(a, s), *b1 = pt(b, u), *b2 = pt_next(b, u);
      bool apart = false;
      for (int d = 0; d < 3 && !apart; d++)
        apart = std::max(a1[d], a2[d]) < std::min(b1[d], b2[d]) ||
                std::max(b1[d], b2[d]) < std::min(a1[d], a2[d]);
      if (apart || exact_orient3d(a1, a2, b1, b2) != 0) continue;
      if (shadows_share(a1, a2, b1, b2, 0, 1) && shadows_share(a1, a2, b1, b2, 1, 2) &&
          shadows_share(a1, a2, b1, b2, 2, 0))
        return true;
    }
  return false;
}

/* The first generic view of the pair and its crossings; false when the
 * rings meet (a bead of one on a bond of the other leaves every view
 * touching, so that case is settled in 3D). */
bool first_generic(KNTLK_polygon a, KNTLK_polygon b, int *attempt, std::vector<Crossing> *cr) {
  for (int t = 0; t < kAxes + kRotations; t++) {
    /* Rotated copies are rounded: whether the rings meet is settled first. */
    if (t == kAxes && rings_meet(a, b)) return false;
    const View v = make_view(a, b, t);
    const Outcome o = between(v, cr);
    if (o == Outcome::kTouching) return false;
    if (o == Outcome::kOk) {
      *attempt = t;
      return true;
    }
  }
  failed("no generic projection found for a pair of rings (bonds along every direction tried)");
}

int lk_of(const std::vector<Crossing> &cr) {
  int sum = 0;
  for (const Crossing &c : cr) sum += c.eps;
  return sum / 2;
}

/* ---------- joint simplification ---------- */

/* Two rings as linked lists of surviving beads over their coordinates. */
struct Pair {
  std::vector<double> xyz[2];
  std::vector<int> next[2], prev[2];
  std::vector<char> alive[2];
  int count[2];
  int head[2];
};

Pair make_pair_rings(KNTLK_polygon a, KNTLK_polygon b) {
  Pair p;
  const KNTLK_polygon in[2] = {a, b};
  for (int r = 0; r < 2; r++) {
    const int n = in[r].n;
    p.xyz[r].assign(in[r].xyz, in[r].xyz + 3 * (size_t)n);
    p.next[r].resize(n), p.prev[r].resize(n);
    for (int k = 0; k < n; k++) p.next[r][k] = (k + 1) % n, p.prev[r][k] = (k + n - 1) % n;
    p.alive[r].assign(n, 1);
    p.count[r] = n;
    p.head[r] = 0;
  }
  return p;
}

bool collinear(const double *a, const double *b, const double *c) {
  return exact_orient2d(a, b, c, 0, 1) == 0 && exact_orient2d(a, b, c, 1, 2) == 0 &&
         exact_orient2d(a, b, c, 2, 0) == 0;
}

/* Whether bead k of ring r may go: the triangle (prev, k, next) meets no
 * bond of either ring but the two it replaces (the bonds next to those meet
 * it at a corner only, unless they lie in its plane). */
bool removable(const Pair &p, int r, int k) {
  const int pv = p.prev[r][k], nx = p.next[r][k];
  const double *P = &p.xyz[r][3 * (size_t)pv], *K = &p.xyz[r][3 * (size_t)k],
               *N = &p.xyz[r][3 * (size_t)nx];
  if (collinear(P, K, N)) return true;
  double lo[3], hi[3];
  for (int d = 0; d < 3; d++)
    lo[d] = std::min(std::min(P[d], K[d]), N[d]), hi[d] = std::max(std::max(P[d], K[d]), N[d]);
  for (int q = 0; q < 2; q++) {
    const double *X = p.xyz[q].data();
    int s = p.head[q];
    for (int c = 0; c < p.count[q]; c++, s = p.next[q][s]) {
      const int t = p.next[q][s];
      if (q == r && (s == pv || s == k)) continue;
      const double *S = X + 3 * (size_t)s, *T = X + 3 * (size_t)t;
      if (q == r && t == pv) { /* the bond into P */
        if (exact_orient3d(P, K, N, S) == 0) return false;
        continue;
      }
      if (q == r && s == nx) { /* the bond out of N */
        if (exact_orient3d(P, K, N, T) == 0) return false;
        continue;
      }
      bool apart = false;
      for (int d = 0; d < 3 && !apart; d++)
        apart = (S[d] < lo[d] && T[d] < lo[d]) || (S[d] > hi[d] && T[d] > hi[d]);
      if (apart) continue;
      if (exact_segment_meets_triangle(S, T, P, K, N)) return false;
    }
  }
  return true;
}

void simplify(Pair *p) {
  bool changed = true;
  while (changed) {
    changed = false;
    for (int r = 0; r < 2; r++)
      for (int k = 0; k < (int)p->alive[r].size(); k++) {
        if (!p->alive[r][k] || p->count[r] <= 3 || !removable(*p, r, k)) continue;
        const int pv = p->prev[r][k], nx = p->next[r][k];
        p->next[r][pv] = nx, p->prev[r][nx] = pv;
        p->alive[r][k] = 0;
        p->count[r]--;
        if (p->head[r] == k) p->head[r] = nx;
        changed = true;
      }
  }
}

std::vector<double> survivors(const Pair &p, int r) {
  std::vector<double> out;
  int s = p.head[r];
  for (int c = 0; c < p.count[r]; c++, s = p.next[r][s])
    out.insert(out.end(), &p.xyz[r][3 * (size_t)s], &p.xyz[r][3 * (size_t)s] + 3);
  return out;
}

/* ---------- diagram ---------- */

/* Where the shadows of two crossing bonds meet, as fractions along each. */
void fractions(const double *a1, const double *a2, const double *b1, const double *b2, int i, int j,
               double *ta, double *tb) {
  const double ai = a2[i] - a1[i], aj = a2[j] - a1[j], bi = b2[i] - b1[i], bj = b2[j] - b1[j];
  const double wi = b1[i] - a1[i], wj = b1[j] - a1[j];
  const double den = ai * bj - aj * bi;
  *ta = std::min(1.0, std::max(0.0, (wi * bj - wj * bi) / den));
  *tb = std::min(1.0, std::max(0.0, (wi * aj - wj * ai) / den));
}

/* All crossings of the two rings of v (self-crossings too); false when the
 * view is not generic or bonds meet. */
bool diagram_of(const View &v, KNTLK_diagram *d) {
  d->crossings.clear();
  for (int r = 0; r < 2; r++) d->beads[r] = v.p[r].n;
  for (int r = 0; r < 2; r++)
    for (int q = r; q < 2; q++) {
      const KNTLK_polygon A = v.p[r], B = v.p[q];
      for (int s = 0; s < A.n; s++)
        for (int u = (q == r ? s + 1 : 0); u < B.n; u++) {
          const double *a1 = pt(A, s), *a2 = pt_next(A, s), *b1 = pt(B, u), *b2 = pt_next(B, u);
          if (q == r && (u == s + 1 || (s == 0 && u == A.n - 1))) {
            /* Neighbours share a bead: their shadows must not fold onto each other. */
            const double *far = (u == s + 1) ? b2 : b1;
            const double *x = (u == s + 1) ? a1 : a2;
            if (exact_orient2d(x, a1 == x ? a2 : a1, far, v.i, v.j) == 0 &&
                exact_orient2d(a1, a2, far, v.i, v.j) == 0)
              return false;
            continue;
          }
          const int m = shadow_meet(a1, a2, b1, b2, v.i, v.j);
          if (m == kApart) continue;
          if (m == kDegenerate) return false;
          Crossing c;
          if (!classify(a1, a2, b1, b2, v.i, v.j, &c)) return false;
          double ta, tb;
          fractions(a1, a2, b1, b2, v.i, v.j, &ta, &tb);
          KNTLK_crossing x;
          x.sign = c.eps;
          if (c.a_over)
            x.over_comp = r, x.over_pos = s + ta, x.under_comp = q, x.under_pos = u + tb;
          else
            x.over_comp = q, x.over_pos = u + tb, x.under_comp = r, x.under_pos = s + ta;
          d->crossings.push_back(x);
        }
    }
  return true;
}

/* Determinant of an n x n integer matrix (fraction-free elimination);
 * false on overflow. */
bool determinant(std::vector<__int128> m, int n, __int128 *det) {
  __int128 prev = 1;
  int sign = 1;
  for (int k = 0; k < n - 1; k++) {
    if (m[(size_t)k * n + k] == 0) {
      int r = k + 1;
      while (r < n && m[(size_t)r * n + k] == 0) r++;
      if (r == n) {
        *det = 0;
        return true;
      }
      for (int c = 0; c < n; c++) std::swap(m[(size_t)k * n + c], m[(size_t)r * n + c]);
      sign = -sign;
    }
    for (int r = k + 1; r < n; r++)
      for (int c = k + 1; c < n; c++) {
        __int128 x, y;
        if (__builtin_mul_overflow(m[(size_t)r * n + c], m[(size_t)k * n + k], &x) ||
            __builtin_mul_overflow(m[(size_t)r * n + k], m[(size_t)k * n + c], &y) ||
            __builtin_sub_overflow(x, y, &x))
          return false;
        m[(size_t)r * n + c] = x / prev;
      }
    prev = m[(size_t)k * n + k];
  }
  *det = sign * (n > 0 ? m[(size_t)(n - 1) * n + (n - 1)] : 1);
  return true;
}

} // namespace

/* ---------- public ---------- */

/* |lk|, then (t - 1) D(t, t) at t = -1 and (odd part) at t = -2, D the
 * multivariable Alexander polynomial of data/links/links_named.csv. */
const std::vector<KNTLK_known_link> &KNTLK_known_links() {
  static const std::vector<KNTLK_known_link> table = {
      {"L2a_1", 1, 2, 3},  /* Hopf: D = 1 */
      {"L4a_1", 2, 4, 15}, /* Solomon, parallel: D = t1 t2 + 1 */
      {"L4a_1", 2, 4, 3},  /* Solomon, antiparallel: D = t1 + t2 */
      {"L5a_1", 0, 8, 27}, /* Whitehead: D = (t1 - 1)(t2 - 1) */
  };
  return table;
}

int KNTLK_linking_number(KNTLK_polygon a, KNTLK_polygon b) {
  check_polygon(a, 3, "ring");
  check_polygon(b, 3, "ring");
  int attempt;
  std::vector<Crossing> cr;
  if (!first_generic(a, b, &attempt, &cr)) failed("the two rings meet: no linking number");
  return lk_of(cr);
}

KNTLK_alexander KNTLK_alexander_of(const KNTLK_diagram &d) {
  KNTLK_alexander out{0, 0, true};
  /* Arcs: the stretches of each component between undercrossings. */
  std::vector<double> unders[2];
  for (const KNTLK_crossing &c : d.crossings) unders[c.under_comp].push_back(c.under_pos);
  if (unders[0].empty() || unders[1].empty()) return out; /* one ring lies above: split */
  for (auto &u : unders) std::sort(u.begin(), u.end());
  const int n = (int)d.crossings.size();
  if (n > 80) {
    out.ok = false;
    return out;
  }
  const int offset[2] = {0, (int)unders[0].size()};
  auto arc_at = [&](int comp,
                    double pos) { /* the arc holding pos */
                                  const std::vector<double> &u = unders[comp];
                                  const int r =
                                      (int)(std::upper_bound(u.begin(), u.end(), pos) - u.begin()) -
                                      1;
                                  return offset[comp] + (r < 0 ? (int)u.size() - 1 : r);
  };
  for (int t : {-1, -2}) {
    std::vector<__int128> m((size_t)n * n, 0);
    for (int row = 0; row < n; row++) {
      const KNTLK_crossing &c = d.crossings[row];
      const std::vector<double> &u = unders[c.under_comp];
      const int r = (int)(std::lower_bound(u.begin(), u.end(), c.under_pos) - u.begin());
      const int out_arc = offset[c.under_comp] + r;
      const int in_arc = offset[c.under_comp] + (r == 0 ? (int)u.size() - 1 : r - 1);
      const int over = arc_at(c.over_comp, c.over_pos);
      m[(size_t)row * n + over] += 1 - t;
      m[(size_t)row * n + (c.sign > 0 ? in_arc : out_arc)] += t;
      m[(size_t)row * n + (c.sign > 0 ? out_arc : in_arc)] -= 1;
    }
    /* Drop the last row and column. */
    std::vector<__int128> minor((size_t)(n - 1) * (n - 1));
    for (int r = 0; r < n - 1; r++)
      for (int c = 0; c < n - 1; c++) minor[(size_t)r * (n - 1) + c] = m[(size_t)r * n + c];
    __int128 det;
    if (!determinant(minor, n - 1, &det)) {
      out.ok = false;
      return out;
    }
    if (det < 0) det = -det;
    if (t == -2)
      while (det != 0 && det % 2 == 0) det /= 2;
    if (det > (__int128)9e18) {
      out.ok = false;
      return out;
    }
    (t == -1 ? out.det1 : out.det2) = (long long)det;
  }
  return out;
}

KNTLK_code KNTLK_gauss_code(const KNTLK_diagram &d) {
  KNTLK_code code;
  std::vector<std::pair<double, int>> along[2];
  for (int c = 0; c < (int)d.crossings.size(); c++) {
    const KNTLK_crossing &x = d.crossings[c];
    along[x.over_comp].push_back({x.over_pos, 2 * c + 1});
    along[x.under_comp].push_back({x.under_pos, 2 * c});
    code.sign.push_back(x.sign);
  }
  for (auto &a : along) {
    std::sort(a.begin(), a.end());
    std::vector<int> passages;
    for (const auto &p : a) passages.push_back(p.second);
    code.comps.push_back(passages);
  }
  return code;
}

KNTLK_naming KNTLK_name_by_alexander(const KNTLK_diagram &d, int lk) {
  const KNTLK_alexander a = KNTLK_alexander_of(d);
  KNTLK_naming n{"", lk != 0};
  if (!a.ok) return n;
  if (a.det1 != 0 || a.det2 != 0) n.linked = true;
  for (const KNTLK_known_link &k : KNTLK_known_links())
    if (k.lk == std::abs(lk) && k.det1 == a.det1 && k.det2 == a.det2) n.name = k.name;
  return n;
}

namespace {

/* The signed Gauss code as KNT_homfly's diagram; a component without
 * crossings is a loop. */
KNTHF_diagram homfly_diagram(const KNTLK_code &code) {
  KNTHF_diagram d;
  for (const std::vector<int> &c : code.comps)
    if (c.empty())
      d.loops++;
    else
      d.comps.push_back(c);
  d.sign = code.sign;
  return d;
}

/* Component c travelled backwards: the crossings it shares with the other
 * component change sign, its own keep theirs. */
KNTLK_code reversed_component(KNTLK_code code, int c) {
  std::reverse(code.comps[c].begin(), code.comps[c].end());
  std::vector<int> seen(code.sign.size(), 0);
  for (int p : code.comps[c]) seen[p / 2]++;
  for (size_t x = 0; x < seen.size(); x++)
    if (seen[x] == 1) code.sign[x] = -code.sign[x];
  return code;
}

/* Component c alone, with its own crossings renumbered. */
KNTLK_code component_alone(const KNTLK_code &code, int c) {
  std::vector<int> count(code.sign.size(), 0), number(code.sign.size(), -1);
  for (int p : code.comps[c]) count[p / 2]++;
  KNTLK_code out;
  out.comps.resize(1);
  for (int p : code.comps[c]) {
    if (count[p / 2] != 2) continue;
    if (number[p / 2] < 0)
      number[p / 2] = (int)out.sign.size(), out.sign.push_back(code.sign[p / 2]);
    out.comps[0].push_back(2 * number[p / 2] + (p & 1));
  }
  return out;
}

bool polynomial(const KNTLK_code &code, const KNTHF_limits &lim, KNTHF_poly *out) {
  const KNTHF_result r = KNTHF_of_diagram(homfly_diagram(code), lim);
  if (r.status != KNTHF_OK) return false;
  *out = r.poly;
  return true;
}

} // namespace

KNTLK_naming KNTLK_name_by_homfly(const KNTLK_diagram &d, int lk, const KNTLK_budget &budget) {
  KNTLK_naming n{"", lk != 0};
  KNTHF_limits lim;
  lim.max_crossings = budget.max_crossings;
  lim.max_work = budget.max_work;
  const KNTLK_code code = KNTLK_gauss_code(d);
  auto over_budget = [&] {
    n.status = KNTLK_TYPE_OVER_BUDGET;
    if (lk == 0) {
      const KNTLK_alexander a = KNTLK_alexander_of(d);
      n.linked = a.ok && (a.det1 != 0 || a.det2 != 0);
    }
    return n;
  };
  KNTHF_poly p;
  if (!polynomial(code, lim, &p)) return over_budget();
  if (lk == 0) {
    /* A split diagram's polynomial is delta times its rings' own. */
    const KNTHF_poly delta = {{0, -1, -1}, {1, -1, -1}};
    KNTHF_poly k0, k1;
    if (!polynomial(component_alone(code, 0), lim, &k0) ||
        !polynomial(component_alone(code, 1), lim, &k1))
      return over_budget();
    n.linked = p != KNTHF_product(delta, KNTHF_product(k0, k1));
    if (!n.linked) return n;
  }
  if (!KNTLT_has_poly(p)) return n;
  KNTHF_poly q;
  if (!polynomial(reversed_component(code, 1), lim, &q)) return over_budget();
  n.name = KNTLT_names_of(p, q).names;
  return n;
}

KNTLK_pair_result KNTLK_pair(KNTLK_polygon a, KNTLK_polygon b, bool types, const KNTLK_namer *namer,
                             const KNTLK_budget &budget) {
  check_polygon(a, 3, "ring");
  check_polygon(b, 3, "ring");
  KNTLK_pair_result res;
  int attempt;
  std::vector<Crossing> cr;
  if (!first_generic(a, b, &attempt, &cr)) {
    res.touching = true;
    return res;
  }
  res.lk = lk_of(cr);
  res.crossings = (int)cr.size();
  res.linked = res.lk != 0;
  bool a_over = false, b_over = false;
  for (const Crossing &c : cr) (c.a_over ? a_over : b_over) = true;
  /* Bonds of one ring passing over every crossing: that ring lifts off. */
  if (!types || !a_over || !b_over) return res;
  Pair p = make_pair_rings(a, b);
  simplify(&p);
  const std::vector<double> sa = survivors(p, 0), sb = survivors(p, 1);
  const KNTLK_polygon ra = {sa.data(), p.count[0]}, rb = {sb.data(), p.count[1]};
  /* The generic view with the fewest crossings, among the axes if one of
   * them is generic: the namer's work grows steeply with them. */
  KNTLK_diagram d, best;
  bool found = false;
  for (int t = 0; t < kAxes + kRotations && !(found && t >= kAxes); t++) {
    if (!diagram_of(make_view(ra, rb, t), &d)) continue;
    if (!found || d.crossings.size() < best.crossings.size()) std::swap(d, best);
    found = true;
  }
  if (!found) return res;
  const KNTLK_naming nm =
      namer ? (*namer)(best, res.lk) : KNTLK_name_by_homfly(best, res.lk, budget);
  res.typed = true;
  res.linked = res.linked || nm.linked;
  res.name = nm.name;
  res.type_status = nm.status;
  return res;
}

/* ---------- Gaussian linking number ---------- */

namespace {

void sub(const double *a, const double *b, double *o) {
  o[0] = a[0] - b[0], o[1] = a[1] - b[1], o[2] = a[2] - b[2];
}
void cross3(const double *a, const double *b, double *o) {
  o[0] = a[1] * b[2] - a[2] * b[1], o[1] = a[2] * b[0] - a[0] * b[2],
  o[2] = a[0] * b[1] - a[1] * b[0];
}
double dot3(const double *a, const double *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
bool unit(double *v) {
  const double n = std::sqrt(dot3(v, v));
  if (!(n > 0)) return false;
  v[0] /= n, v[1] /= n, v[2] /= n;
  return true;
}
double asin_clamped(double x) { return std::asin(std::max(-1.0, std::min(1.0, x))); }

/* The Gauss integral over bonds p1-p2 and p3-p4: the signed solid angle
 * that the quadrilateral of directions spans, over 4 pi. */
double bond_pair(const double *p1, const double *p2, const double *p3, const double *p4) {
  double r13[3], r14[3], r23[3], r24[3], r12[3], r34[3];
  sub(p3, p1, r13), sub(p4, p1, r14), sub(p3, p2, r23), sub(p4, p2, r24);
  sub(p2, p1, r12), sub(p4, p3, r34);
  double n[4][3];
  cross3(r13, r14, n[0]), cross3(r14, r24, n[1]), cross3(r24, r23, n[2]), cross3(r23, r13, n[3]);
  for (auto &v : n)
    if (!unit(v)) return 0; /* bonds on one line or one plane: no solid angle */
  const double omega = asin_clamped(dot3(n[0], n[1])) + asin_clamped(dot3(n[1], n[2])) +
                       asin_clamped(dot3(n[2], n[3])) + asin_clamped(dot3(n[3], n[0]));
  double c[3];
  cross3(r34, r12, c);
  const double s = dot3(c, r13);
  return s > 0 ? omega : s < 0 ? -omega : 0;
}

} // namespace

double KNTLK_gauss(KNTLK_polygon a, bool a_closed, KNTLK_polygon b, bool b_closed) {
  check_polygon(a, 2, "chain");
  check_polygon(b, 2, "chain");
  const int na = a_closed ? a.n : a.n - 1, nb = b_closed ? b.n : b.n - 1;
  double sum = 0;
  for (int s = 0; s < na; s++)
    for (int u = 0; u < nb; u++) sum += bond_pair(pt(a, s), pt_next(a, s), pt(b, u), pt_next(b, u));
  return sum / (4 * M_PI);
}

namespace {

/* Axis-aligned bounds of a chain's beads. */
struct Bounds {
  double lo[3], hi[3];
};

Bounds bounds_of(KNTLK_polygon p) {
  Bounds b;
  for (int d = 0; d < 3; d++) b.lo[d] = HUGE_VAL, b.hi[d] = -HUGE_VAL;
  for (int k = 0; k < p.n; k++)
    for (int d = 0; d < 3; d++)
      b.lo[d] = std::min(b.lo[d], pt(p, k)[d]), b.hi[d] = std::max(b.hi[d], pt(p, k)[d]);
  return b;
}

/* Squared gap between two boxes (0 when they overlap): never more than the
 * squared distance of any bead of one to any bead of the other, as computed
 * (rounding keeps the order of differences). */
double gap2(const Bounds &a, const Bounds &b) {
  double s = 0;
  for (int d = 0; d < 3; d++) {
    const double g = std::max(std::max(b.lo[d] - a.hi[d], a.lo[d] - b.hi[d]), 0.0);
    s += g * g;
  }
  return s;
}

bool beads_within(KNTLK_polygon a, KNTLK_polygon b, double r2) {
  for (int i = 0; i < a.n; i++)
    for (int j = 0; j < b.n; j++) {
      double e[3];
      sub(pt(a, i), pt(b, j), e);
      if (dot3(e, e) <= r2) return true;
    }
  return false;
}

} // namespace

std::vector<KNTLK_gauss_pair> KNTLK_gauss_pairs(const std::vector<KNTLK_polygon> &chains,
                                                double within) {
  for (const KNTLK_polygon &p : chains) check_polygon(p, 2, "chain");
  const int n = (int)chains.size();
  std::vector<KNTLK_gauss_pair> out;
  auto add = [&](int a, int b) {
    out.push_back({a, b, KNTLK_gauss(chains[a], false, chains[b], false)});
  };
  if (!(within > 0)) {
    for (int a = 0; a < n; a++)
      for (int b = a + 1; b < n; b++) add(a, b);
    return out;
  }
  /* Sweep along x: the chains by their lower x bound; the later ones are
   * out of reach of a once they start more than within after a ends (tested
   * on squares, as the beads are, so no pair in reach is passed over). */
  std::vector<Bounds> box(n);
  for (int k = 0; k < n; k++) box[k] = bounds_of(chains[k]);
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int u, int v) {
    return box[u].lo[0] < box[v].lo[0] || (box[u].lo[0] == box[v].lo[0] && u < v);
  });
  const double r2 = within * within;
  std::vector<std::pair<int, int>> near;
  for (int i = 0; i < n; i++) {
    const Bounds &bi = box[order[i]];
    for (int j = i + 1; j < n; j++) {
      const double gx = box[order[j]].lo[0] - bi.hi[0];
      if (gx > 0 && gx * gx > r2) break;
      const int a = std::min(order[i], order[j]), b = std::max(order[i], order[j]);
      if (gap2(box[a], box[b]) <= r2 && beads_within(chains[a], chains[b], r2))
        near.push_back({a, b});
    }
  }
  std::sort(near.begin(), near.end());
  for (const auto &ab : near) add(ab.first, ab.second);
  return out;
}

/* ---------- frames ---------- */

namespace {

struct RingInfo {
  double lo[3], hi[3]; /* Cartesian bounds, after the shift into the cell */
  double centre[3];
  double flo[3], fhi[3]; /* bounds in cell coordinates (fractions of the box vectors) */
  double shift[3];       /* lattice vector added to the ring */
};

struct Cell {
  double inv[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}; /* fractional = (x - lo) * inv */
  bool ok = false;
};

Cell invert_box(const KNTLK_box &box) {
  Cell c;
  const double(*v)[3] = box.v;
  const double det = v[0][0] * (v[1][1] * v[2][2] - v[1][2] * v[2][1]) -
                     v[0][1] * (v[1][0] * v[2][2] - v[1][2] * v[2][0]) +
                     v[0][2] * (v[1][0] * v[2][1] - v[1][1] * v[2][0]);
  if (!(std::fabs(det) > 0) || !std::isfinite(det)) failed("the periodic box has no volume");
  /* Rows of v are the box vectors: x = f . v, so f = x . v^-1. */
  double inv[3][3];
  inv[0][0] = (v[1][1] * v[2][2] - v[1][2] * v[2][1]) / det;
  inv[0][1] = (v[0][2] * v[2][1] - v[0][1] * v[2][2]) / det;
  inv[0][2] = (v[0][1] * v[1][2] - v[0][2] * v[1][1]) / det;
  inv[1][0] = (v[1][2] * v[2][0] - v[1][0] * v[2][2]) / det;
  inv[1][1] = (v[0][0] * v[2][2] - v[0][2] * v[2][0]) / det;
  inv[1][2] = (v[0][2] * v[1][0] - v[0][0] * v[1][2]) / det;
  inv[2][0] = (v[1][0] * v[2][1] - v[1][1] * v[2][0]) / det;
  inv[2][1] = (v[0][1] * v[2][0] - v[0][0] * v[2][1]) / det;
  inv[2][2] = (v[0][0] * v[1][1] - v[0][1] * v[1][0]) / det;
  for (int a = 0; a < 3; a++)
    for (int b = 0; b < 3; b++) c.inv[a][b] = inv[a][b];
  c.ok = true;
  return c;
}

void to_frac(const KNTLK_box &box, const Cell &cell, const double *x, double *f) {
  double d[3];
  for (int k = 0; k < 3; k++) d[k] = x[k] - box.lo[k];
  for (int k = 0; k < 3; k++)
    f[k] = d[0] * cell.inv[0][k] + d[1] * cell.inv[1][k] + d[2] * cell.inv[2][k];
}

void lattice(const KNTLK_box &box, const double n[3], double *s) {
  for (int k = 0; k < 3; k++) s[k] = n[0] * box.v[0][k] + n[1] * box.v[1][k] + n[2] * box.v[2][k];
}

/* The grid the rings are filed in: cells along each axis of the (cell or
 * open-space) frame, each ring in every cell its bounds touch. */
struct Grid {
  int n[3];
  bool wrap;
  std::vector<std::vector<int>> cells;
  int index(int x, int y, int z) const { return (x * n[1] + y) * n[2] + z; }
};

} // namespace

KNTLK_frame_result KNTLK_frame(const std::vector<KNTLK_polygon> &rings, const KNTLK_box &box,
                               const KNTLK_options &opt) {
  const int nr = (int)rings.size();
  for (const KNTLK_polygon &p : rings) check_polygon(p, 3, "ring");
  KNTLK_frame_result res;
  const bool periodic = box.periodic != 0 && (box.axes[0] || box.axes[1] || box.axes[2]);
  bool wraps[3];
  for (int d = 0; d < 3; d++) wraps[d] = periodic && box.axes[d];
  Cell cell;
  if (periodic) cell = invert_box(box);

  /* Centres, shifts into the cell, bounds. */
  std::vector<RingInfo> info(nr);
  for (int r = 0; r < nr; r++) {
    RingInfo &in = info[r];
    double c[3] = {0, 0, 0};
    for (int k = 0; k < rings[r].n; k++)
      for (int d = 0; d < 3; d++) c[d] += pt(rings[r], k)[d];
    for (int d = 0; d < 3; d++) c[d] /= rings[r].n;
    double nshift[3] = {0, 0, 0};
    if (periodic) {
      double f[3];
      to_frac(box, cell, c, f);
      for (int d = 0; d < 3; d++) nshift[d] = wraps[d] ? -std::floor(f[d]) : 0;
    }
    lattice(box, nshift, in.shift);
    if (!periodic) in.shift[0] = in.shift[1] = in.shift[2] = 0;
    for (int d = 0; d < 3; d++) {
      in.centre[d] = c[d] + in.shift[d];
      in.lo[d] = in.flo[d] = HUGE_VAL, in.hi[d] = in.fhi[d] = -HUGE_VAL;
    }
    for (int k = 0; k < rings[r].n; k++) {
      double x[3], f[3];
      for (int d = 0; d < 3; d++) x[d] = pt(rings[r], k)[d] + in.shift[d];
      if (periodic) to_frac(box, cell, x, f);
      for (int d = 0; d < 3; d++) {
        in.lo[d] = std::min(in.lo[d], x[d]), in.hi[d] = std::max(in.hi[d], x[d]);
        if (periodic) in.flo[d] = std::min(in.flo[d], f[d]), in.fhi[d] = std::max(in.fhi[d], f[d]);
      }
    }
    if (periodic) {
      bool wide = false;
      for (int d = 0; d < 3; d++) wide = wide || (wraps[d] && in.fhi[d] - in.flo[d] > 0.5);
      if (wide) res.spanning.push_back(r);
    }
  }
  if (nr < 2) return res;

  /* Grid: cells about as wide as a typical ring, at most a few per ring. */
  std::vector<double> extent(nr);
  for (int r = 0; r < nr; r++)
    extent[r] = std::max(std::max(info[r].hi[0] - info[r].lo[0], info[r].hi[1] - info[r].lo[1]),
                         info[r].hi[2] - info[r].lo[2]);
  std::nth_element(extent.begin(), extent.begin() + nr / 2, extent.end());
  const double typical = std::max(extent[nr / 2], 1e-300);
  double glo[3], ghi[3], span[3];
  for (int d = 0; d < 3; d++) {
    glo[d] = HUGE_VAL, ghi[d] = -HUGE_VAL;
    for (int r = 0; r < nr; r++)
      glo[d] = std::min(glo[d], info[r].lo[d]), ghi[d] = std::max(ghi[d], info[r].hi[d]);
  }
  Grid g;
  g.wrap = periodic;
  const double cap = std::cbrt(4.0 * nr + 64);
  for (int d = 0; d < 3; d++) {
    if (periodic) {
      /* Height of the cell across the face of the other two vectors. */
      const double *u = box.v[(d + 1) % 3], *w = box.v[(d + 2) % 3];
      double nrm[3];
      cross3(u, w, nrm);
      span[d] = std::fabs(dot3(nrm, box.v[d])) / std::sqrt(dot3(nrm, nrm));
    } else {
      span[d] = ghi[d] - glo[d];
    }
    double cells = std::floor(span[d] / typical);
    if (!(cells >= 1)) cells = 1;
    g.n[d] = (int)std::min(cells, cap);
  }
  g.cells.resize((size_t)g.n[0] * g.n[1] * g.n[2]);
  std::vector<std::vector<int>> ring_cells(nr);
  for (int r = 0; r < nr; r++) {
    int from[3], to[3];
    for (int d = 0; d < 3; d++) {
      double a, b;
      if (periodic)
        a = info[r].flo[d] * g.n[d], b = info[r].fhi[d] * g.n[d];
      else
        a = (info[r].lo[d] - glo[d]) / std::max(span[d], 1e-300) * g.n[d],
        b = (info[r].hi[d] - glo[d]) / std::max(span[d], 1e-300) * g.n[d];
      from[d] = (int)std::floor(a), to[d] = (int)std::floor(b);
      if (wraps[d]) {
        if (to[d] - from[d] >= g.n[d] - 1) from[d] = 0, to[d] = g.n[d] - 1;
      } else { /* rings beyond an open face share its edge cells */
        from[d] = std::max(0, std::min(from[d], g.n[d] - 1));
        to[d] = std::max(0, std::min(to[d], g.n[d] - 1));
      }
    }
    auto wrap = [&](int x, int d) { return ((x % g.n[d]) + g.n[d]) % g.n[d]; };
    for (int x = from[0]; x <= to[0]; x++)
      for (int y = from[1]; y <= to[1]; y++)
        for (int z = from[2]; z <= to[2]; z++) {
          const int c = g.index(wrap(x, 0), wrap(y, 1), wrap(z, 2));
          g.cells[c].push_back(r);
          ring_cells[r].push_back(c);
        }
  }

  /* Pairs that share a cell, each once; b at its minimum image. */
  std::vector<int> seen(nr, -1);
  std::vector<double> image;
  std::vector<double> ashift;
  for (int a = 0; a < nr; a++) {
    std::vector<int> partners;
    for (int c : ring_cells[a])
      for (int b : g.cells[c])
        if (b > a && seen[b] != a) seen[b] = a, partners.push_back(b);
    std::sort(partners.begin(), partners.end());
    std::vector<double> ax(info[a].shift[0] == 0 && info[a].shift[1] == 0 && info[a].shift[2] == 0
                               ? 0
                               : 3 * (size_t)rings[a].n);
    for (size_t k = 0; k < ax.size(); k++) ax[k] = rings[a].xyz[k] + info[a].shift[k % 3];
    const KNTLK_polygon pa = ax.empty() ? rings[a] : KNTLK_polygon{ax.data(), rings[a].n};
    for (int b : partners) {
      double s[3] = {info[b].shift[0], info[b].shift[1], info[b].shift[2]};
      if (periodic) {
        /* The lattice vector that brings b's centre nearest a's. */
        double fa[3], fb[3], base[3];
        to_frac(box, cell, info[a].centre, fa);
        to_frac(box, cell, info[b].centre, fb);
        for (int d = 0; d < 3; d++) base[d] = wraps[d] ? std::round(fa[d] - fb[d]) : 0;
        double best = HUGE_VAL, bests[3] = {0, 0, 0};
        const int rx = wraps[0], ry = wraps[1], rz = wraps[2];
        for (int dx = -rx; dx <= rx; dx++)
          for (int dy = -ry; dy <= ry; dy++)
            for (int dz = -rz; dz <= rz; dz++) {
              const double nn[3] = {base[0] + dx, base[1] + dy, base[2] + dz};
              double l[3];
              lattice(box, nn, l);
              double dist = 0;
              for (int d = 0; d < 3; d++) {
                const double e = info[b].centre[d] + l[d] - info[a].centre[d];
                dist += e * e;
              }
              if (dist < best) best = dist, bests[0] = l[0], bests[1] = l[1], bests[2] = l[2];
            }
        for (int d = 0; d < 3; d++) s[d] += bests[d];
      }
      bool apart = false;
      for (int d = 0; d < 3 && !apart; d++) {
        const double margin = 1e-9 * (std::fabs(info[a].lo[d]) + std::fabs(info[a].hi[d]) + 1);
        apart = info[b].hi[d] - info[b].shift[d] + s[d] < info[a].lo[d] - margin ||
                info[b].lo[d] - info[b].shift[d] + s[d] > info[a].hi[d] + margin;
      }
      if (apart) continue;
      image.resize(3 * (size_t)rings[b].n);
      for (size_t k = 0; k < image.size(); k++) image[k] = rings[b].xyz[k] + s[k % 3];
      KNTLK_link l;
      l.a = a, l.b = b;
      l.r = KNTLK_pair(pa, {image.data(), rings[b].n}, opt.types, opt.namer, opt.budget);
      res.tested.push_back(std::move(l));
    }
  }
  return res;
}

KNTLK_network KNTLK_network_of(int n, const std::vector<KNTLK_link> &links) {
  KNTLK_network net;
  net.degree.assign(n, 0);
  std::vector<int> parent(n);
  std::iota(parent.begin(), parent.end(), 0);
  auto find = [&](int x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  };
  for (const KNTLK_link &l : links) {
    if (!l.r.linked || l.r.touching) continue;
    if (l.a < 0 || l.b < 0 || l.a >= n || l.b >= n) failed("a link names a ring out of range");
    net.degree[l.a]++, net.degree[l.b]++;
    parent[find(l.a)] = find(l.b);
  }
  std::vector<int> size(n, 0);
  for (int r = 0; r < n; r++) size[find(r)]++;
  for (int r = 0; r < n; r++) {
    if (find(r) == r && size[r] >= 2) net.clusters++;
    net.largest = std::max(net.largest, size[r]);
    if (net.degree[r] > 0) net.linked_rings++;
    if ((int)net.degree_counts.size() <= net.degree[r])
      net.degree_counts.resize(net.degree[r] + 1, 0);
    net.degree_counts[net.degree[r]]++;
  }
  return net;
}
