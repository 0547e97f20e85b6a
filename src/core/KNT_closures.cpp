/* Closure schemes: from an open arc of a chain to a closed loop. */
#include "KNT_closures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {}

#include "KNT_qhull.h"
#include "KNT_ws.h"
#include "messages.h"
#include "my_geom.h"
#include "my_memory.h"
#include "prng.h"

/* ---- shared steps ------------------------------------------------------ */

namespace {

void check_ring(const KNTarc *ring_ptr, const char *msg) {
  if (!ring_ptr || ring_ptr->is_init != 1 || ring_ptr->flag_len != 1 || !ring_ptr->coord)
    failed(msg);
}

/* Bounds checks of the extraction, then the sub-chain's point count. */
int checked_count(int N, int start, int end) {
  if (start < 0 || start >= N)
    failed("In function extract_subchain - KNT_closures. Start bead out of boundaries.\n");
  if (end < 0 || end >= N)
    failed("In function extract_subchain - KNT_closures. End bead out of boundaries.\n");
  return subchain_count(N, start, end);
}

void copy_subchain(int N, double **chain, int start, int n, double **subchain) {
  for (int i = 0; i < n; i++) {
    const double *p = chain[subchain_bead(N, start, i)];
    for (int k = 0; k < 3; k++) subchain[i][k] = p[k];
  }
}

} // namespace

int subchain_count(int N, int start, int end) {
  return start < end ? end - start + 1 : end - start + N + 1;
}

int extract_subchain(int N, double **chain, int start, int end, double **subchain) {
  int n = checked_count(N, start, end);
  copy_subchain(N, chain, start, n, subchain);
  return n;
}

namespace {

/* Gives arc its points and the fields every scheme sets. */
void fill_arc(KNTarc *arc, int len, double **points, int start, int end, const double *cm,
              double radius, const char *label) {
  if (points) KNTadd_coord(len, points, nullptr, arc);
  arc->arc_type = 'A';
  arc->flag_arc_type = 1;
  arc->start = start;
  arc->end = end;
  arc->flag_start = arc->flag_end = 1;
  arc->Rc = radius;
  arc->flag_Rc = 1;
  for (int k = 0; k < 3; k++) arc->cm[k] = cm[k];
  arc->flag_cm = 1;
  snprintf(arc->closure, sizeof arc->closure, "%s", label);
}

/* ---- hull construction -------------------------------------------------- */

/* 1 when the n points of the sub-chain all coincide: Qhull has no verdict
 * for them (it stops on an internal check), and they span no plane. */
template <class Points>
bool all_coincide(const Points &P, int n) {
  for (int i = 1; i < n; i++)
    if (P[i][0] != P[0][0] || P[i][1] != P[0][1] || P[i][2] != P[0][2]) return false;
  return true;
}

/* Unit normal of the least-variance plane of the n points about cm (for
 * collinear points one perpendicular of their line), its sign fixed by its
 * largest component. */
template <class Points>
void best_plane_normal(const Points &P, int n, const double *cm, double *nrm) {
  double cov[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  for (int i = 0; i < n; i++) {
    const double d[3] = {P[i][0] - cm[0], P[i][1] - cm[1], P[i][2] - cm[2]};
    for (int a = 0; a < 3; a++)
      for (int b = 0; b < 3; b++) cov[a][b] += d[a] * d[b];
  }
  double top = 0.0;
  for (int a = 0; a < 3; a++)
    for (int b = 0; b < 3; b++) top = std::max(top, std::fabs(cov[a][b]));
  if (top > 0)
    for (int a = 0; a < 3; a++)
      for (int b = 0; b < 3; b++) cov[a][b] /= top;
  sym3_smallest_eigenvector(cov, nrm);
  int k = 0;
  for (int j = 1; j < 3; j++)
    if (std::fabs(nrm[j]) > std::fabs(nrm[k])) k = j;
  if (nrm[k] < 0)
    for (int j = 0; j < 3; j++) nrm[j] = -nrm[j];
}

/* ---- closing path ------------------------------------------------------- */

/* Unit vector at right angles to the unit vector u: u against the axis it
 * is least aligned with, so the choice is fixed for every u. */
void fixed_perpendicular(const double *u, double *out) {
  int k = 0;
  for (int j = 1; j < 3; j++)
    if (std::fabs(u[j]) < std::fabs(u[k])) k = j;
  double e[3] = {0.0, 0.0, 0.0};
  e[k] = 1.0;
  double d = scal_d(e, u, 3);
  for (int j = 0; j < 3; j++) out[j] = e[j] - d * u[j];
  normalize_d(out, 3);
}

} // namespace

void great_circle_path(prng *g, double *A, double *B, double *C, int n, double **coord_buffer) {
  if (n < 1) return;
  double R = norm_d(A, 3);
  double nB = norm_d(B, 3);
  double v_1[3], v_2[3], v_3[3];
  for (int k = 0; k < 3; k++) v_2[k] = B[k] / nB;
  double prj_AB = scal_d(A, B, 3) / nB;
  for (int k = 0; k < 3; k++) v_1[k] = A[k] - prj_AB * v_2[k];
  /* Ends (nearly) parallel or opposite: they fix no plane, take a fixed one. */
  if (norm_d(v_1, 3) <= 1e-8 * R)
    fixed_perpendicular(v_2, v_1);
  else
    normalize_d(v_1, 3);
  vecprod_d(v_1, v_2, v_3);

  double c = prj_AB / R; /* rounding can push it just past +-1 */
  if (c > 1.0) c = 1.0;
  if (c < -1.0) c = -1.0;
  double theta = std::acos(c);

  for (int k = 0; k < 3; k++) coord_buffer[0][k] = C[k] + B[k];
  if (n >= 3) {
    double dth = theta / n;
    double angle = 0.0;
    for (int i = 1; i <= n - 2; i++) {
      angle = angle + dth;
      double phi = prng_double1(g) * M_PI / 20.0 + 19.0 * M_PI / 40.0;
      double sp = std::sin(phi), cp = std::cos(phi);
      double sa = std::sin(angle), ca = std::cos(angle);
      for (int k = 0; k < 3; k++)
        coord_buffer[i][k] = C[k] + R * (sp * (sa * v_1[k] + ca * v_2[k]) + cp * v_3[k]);
    }
  }
  for (int k = 0; k < 3; k++) coord_buffer[n - 1][k] = C[k] + A[k];
}

namespace {

/* Moves S and E out along v_1, v_2 to the sphere of 3 radii about cm and
 * joins them over it, writing n rows from E' to S'. */
void out_of_hull_path(prng *g, const double *S, const double *E, double *cm, double radius,
                      const double *v_1, const double *v_2, int n, double **rows) {
  double R_close = 3.0 * radius;
  double A[3], B[3];
  for (int k = 0; k < 3; k++) {
    A[k] = S[k] - cm[k];
    B[k] = E[k] - cm[k];
  }
  double Av = scal_d(A, v_1, 3);
  double alpha = std::sqrt(Av * Av + R_close * R_close - scal_d(A, A, 3)) - Av;
  double Bv = scal_d(B, v_2, 3);
  double beta = std::sqrt(Bv * Bv + R_close * R_close - scal_d(B, B, 3)) - Bv;
  for (int k = 0; k < 3; k++) {
    A[k] += alpha * v_1[k];
    B[k] += beta * v_2[k];
  }
  great_circle_path(g, A, B, cm, n, rows);
}

/* ---- hull-based schemes ------------------------------------------------- */

/* Both hull-based closures; hybrid selects the minimally interfering one.
 * The sub-chain goes straight into the hull buffer and then into the
 * returned record, so a call allocates nothing but the record's arrays. */
/* ---- ends on the hull ---------------------------------------------------- */

/* Points of the sub-chain by position: n rows of three doubles, in a row. */
struct subchain_view {
  const double *x;
  int n;
  const double *operator[](int i) const { return x + 3 * (size_t)i; }
};

double dot3(const double *a, const double *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

/* Point nearest to the origin of the simplex with corners c[0..k-1] (at
 * most four, relative to the point tested): every face of it is tried, and
 * the nearest whose weights are all positive wins. The corners it does not
 * need are dropped (c, id and k updated). false if no face is usable
 * (degenerate or NaN). */
bool nearest_on_simplex(double c[4][3], int id[4], int *k, double *x) {
  double best = HUGE_VAL, bx[3] = {0.0, 0.0, 0.0};
  int best_mask = 0;
  for (int mask = 1; mask < (1 << *k); mask++) {
    int f[4], m = 0;
    for (int j = 0; j < *k; j++)
      if (mask >> j & 1) f[m++] = j;
    /* x = c0 + sum_j l_j (c_j - c0), with the Gram system of the sides */
    double e[3][3], G[3][3], b[3], l[3] = {0.0, 0.0, 0.0};
    const double *c0 = c[f[0]];
    for (int j = 1; j < m; j++)
      for (int d = 0; d < 3; d++) e[j - 1][d] = c[f[j]][d] - c0[d];
    for (int a = 0; a < m - 1; a++) {
      b[a] = -dot3(c0, e[a]);
      for (int bb = 0; bb < m - 1; bb++) G[a][bb] = dot3(e[a], e[bb]);
    }
    if (m == 2) {
      if (!(G[0][0] > 0.0)) continue;
      l[0] = b[0] / G[0][0];
    } else if (m == 3) {
      const double det = G[0][0] * G[1][1] - G[0][1] * G[1][0];
      if (!(det > 1e-12 * G[0][0] * G[1][1])) continue;
      l[0] = (b[0] * G[1][1] - G[0][1] * b[1]) / det;
      l[1] = (G[0][0] * b[1] - b[0] * G[1][0]) / det;
    } else if (m == 4) {
      const double det = G[0][0] * (G[1][1] * G[2][2] - G[1][2] * G[2][1]) -
                         G[0][1] * (G[1][0] * G[2][2] - G[1][2] * G[2][0]) +
                         G[0][2] * (G[1][0] * G[2][1] - G[1][1] * G[2][0]);
      if (!(det > 1e-12 * G[0][0] * G[1][1] * G[2][2])) continue;
      for (int col = 0; col < 3; col++) {
        double A[3][3];
        for (int r = 0; r < 3; r++)
          for (int cc = 0; cc < 3; cc++) A[r][cc] = cc == col ? b[r] : G[r][cc];
        l[col] = (A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) -
                  A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) +
                  A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0])) /
                 det;
      }
    }
    double w0 = 1.0, y[3] = {c0[0], c0[1], c0[2]};
    bool inside = true;
    for (int j = 0; j < m - 1; j++) {
      inside = inside && l[j] > 0.0;
      w0 -= l[j];
      for (int d = 0; d < 3; d++) y[d] += l[j] * e[j][d];
    }
    if (!inside || !(m == 1 || w0 > 0.0)) continue;
    const double yy = dot3(y, y);
    if (yy < best) {
      best = yy;
      best_mask = mask;
      for (int d = 0; d < 3; d++) bx[d] = y[d];
    }
  }
  if (!best_mask) return false;
  int kept = 0;
  for (int j = 0; j < *k; j++)
    if (best_mask >> j & 1) {
      for (int d = 0; d < 3; d++) c[kept][d] = c[j][d];
      id[kept++] = id[j];
    }
  *k = kept;
  for (int d = 0; d < 3; d++) x[d] = bx[d];
  return true;
}

/* 1 when point v of the sub-chain is a vertex of its hull by a clear
 * margin: a direction u is found along which it stands above every other
 * point by more than tol. u = v - x, with x the point nearest to v of a
 * simplex of the other points that grows by the point extreme along u and
 * shrinks to the face nearest to v (as in distance algorithms for convex
 * bodies), until u proves v clear, x comes within tol of v (v is not
 * clear) or x stops getting nearer. Only the final test decides; the
 * search just finds the direction. */
bool clear_vertex(const subchain_view &P, int v, double tol) {
  const double *p = P[v];
  double x[3] = {0.0, 0.0, 0.0}; /* relative to p */
  for (int i = 0; i < P.n; i++)
    if (i != v)
      for (int k = 0; k < 3; k++) x[k] += P[i][k];
  for (int k = 0; k < 3; k++) x[k] = x[k] / (P.n - 1) - p[k];
  double corner[4][3];
  int id[4], k = 0;
  double last = HUGE_VAL;
  for (int it = 0; it < 32; it++) {
    const double u[3] = {-x[0], -x[1], -x[2]};
    const double nu = std::sqrt(dot3(u, u));
    if (!(nu > tol) || !(nu < last)) return false; /* NaN too */
    /* progress is measured from the first corner on, not from the centroid */
    if (k) last = nu * (1.0 - 1e-9);
    int arg = -1;
    double top = -HUGE_VAL;
    for (int i = 0; i < P.n; i++) {
      const double h = dot3(u, P[i]);
      if (i != v && h > top) {
        top = h;
        arg = i;
      }
    }
    if (dot3(u, p) - top > tol * nu) return true;
    for (int j = 0; j < k; j++)
      if (id[j] == arg) return false; /* nothing nearer to add */
    if (k == 4 || arg < 0) return false;
    for (int d = 0; d < 3; d++) corner[k][d] = P[arg][d] - p[d];
    id[k++] = arg;
    if (!nearest_on_simplex(corner, id, &k, x)) return false;
  }
  return false;
}

/* 1 when the hull of the sub-chain would put both ends on its surface, so
 * that KNTQ_dist_facet would give 0 for each and the closure would leave
 * radially from both: the ends are clear vertices, the points are far from
 * flat (Qhull builds their hull) and the coordinates are small enough that
 * Qhull's rounding stays far below the 1e-7 of KNTQ_dist_facet. Then the
 * closure needs no hull. Any doubt answers 0. */
bool ends_on_hull(const subchain_view &P) {
  if (P.n < 5) return false;
  double maxabs = 0.0, R2 = 0.0;
  int b = 0;
  for (int i = 0; i < P.n; i++) {
    for (int k = 0; k < 3; k++) maxabs = std::max(maxabs, std::fabs(P[i][k]));
    double d[3] = {P[i][0] - P[0][0], P[i][1] - P[0][1], P[i][2] - P[0][2]};
    if (dot3(d, d) > R2) {
      R2 = dot3(d, d);
      b = i;
    }
  }
  if (!(maxabs <= 1e4)) return false;
  const double R = std::sqrt(R2); /* diameter-like size */
  if (R == 0.0) return false;
  /* The vertex proofs first: most ends that are not on the hull fail them
   * at once, and the answer is the same in any order. */
  const double tol = 1e-9 * R + 1e-12 * maxabs;
  if (!clear_vertex(P, 0, tol) || !clear_vertex(P, P.n - 1, tol)) return false;
  /* Far from flat: a tetrahedron of extreme points with height >= 1e-6 R. */
  double ab[3], nrm[3] = {0.0, 0.0, 0.0}, best = 0.0;
  for (int k = 0; k < 3; k++) ab[k] = (P[b][k] - P[0][k]) / R;
  for (int i = 0; i < P.n; i++) {
    double w[3] = {P[i][0] - P[0][0], P[i][1] - P[0][1], P[i][2] - P[0][2]}, x[3];
    vecprod_d(ab, w, x);
    if (dot3(x, x) > best) {
      best = dot3(x, x);
      for (int k = 0; k < 3; k++) nrm[k] = x[k];
    }
  }
  if (best == 0.0) return false;
  normalize_d(nrm, 3);
  double lo = 0.0, hi = 0.0;
  for (int i = 0; i < P.n; i++) {
    double w[3] = {P[i][0] - P[0][0], P[i][1] - P[0][1], P[i][2] - P[0][2]};
    const double h = dot3(w, nrm);
    lo = std::min(lo, h);
    hi = std::max(hi, h);
  }
  return !(std::max(hi, -lo) < 1e-6 * R);
}

KNTarc qhull_close(KNT_ws *w, KNTarc *ring_ptr, int start, int end, bool hybrid, bool use_hull) {
  KNTarc arc = KNTarc_DEFAULT;
  check_ring(ring_ptr,
             hybrid ? "KNTCqhull_hybrid_close_subchain. ring_ptr is not correctly initialized!\n"
                    : "KNTCqhull_close_subchain. ring_ptr is not correctly initialized!\n");
  const int N = ring_ptr->len;
  int cls_points;
  if (hybrid) {
    cls_points = N > 75 ? 15 : 5;
  } else {
    cls_points = N / 10;
    if (cls_points < 5) cls_points = 5;
    if (cls_points > 15) cls_points = 15;
  }
  const int closed_len = checked_count(N, start, end);
  if (closed_len < 4) failed("need at lest 4 points for a convex hull!");

  double S[3], E[3], v_1[3] = {0.0, 0.0, 0.0}, v_2[3] = {0.0, 0.0, 0.0}, cm[3];
  for (int k = 0; k < 3; k++) {
    S[k] = ring_ptr->coord[start][k];
    E[k] = ring_ptr->coord[end][k];
  }
  double dist_start_end = hybrid ? dist_d(S, E, 3) : 0.0;
  double dist_start = 0.0, dist_end = 0.0;
  /* Ends that are clear hull vertices lie on the hull (depth 0): the hull
   * would not change the closure, so it is not built. */
  /* The points in a row, where Qhull reads them (start == end has N + 1
   * points: grow the buffer rather than overrun it). */
  KNTQ_hull *qh = w->hull;
  KNTQ_reserve(qh, 3 * closed_len);
  double *buffer = KNTQ_buffer(qh);
  for (int i = 0; i < closed_len; i++)
    for (int k = 0; k < 3; k++) buffer[3 * i + k] = ring_ptr->coord[subchain_bead(N, start, i)][k];
  const subchain_view P = {buffer, closed_len};
  const bool hull = use_hull || !ends_on_hull(P);
  /* Points without a full-dimensional hull, in Qhull's verdict or all at
   * one place, are flat: both ends count as on the hull (depth 0) and leave
   * along the normal of the points' best plane, to the same side. */
  bool flat = false, one_place = false;
  if (hull) {
    one_place = all_coincide(P, closed_len);
    flat = one_place;
    if (!flat) {
      flat = KNTQ_build(qh, closed_len,
                        hybrid ? "KNTCqhull_hybrid_close_subchain: qhull failure!\n"
                               : "KNTCqhull_close_subchain: qhull failure!\n") == KNTQ_FLAT;
    }
    if (!flat) {
      dist_start = KNTQ_dist_facet(qh, S, v_1);
      dist_end = KNTQ_dist_facet(qh, E, v_2);
    }
  }
  /* Points at one place span no sphere to leave to: the loop closes on them. */
  bool leave_hull = (!hybrid || dist_start_end > dist_start + dist_end) && !one_place;

  const int total = closed_len + (leave_hull ? cls_points : 0);
  KNTadd_coord(total, nullptr, nullptr, &arc);
  copy_subchain(N, ring_ptr->coord, start, closed_len, arc.coord);
  center_of_mass(closed_len, arc.coord, cm);
  double radius = find_radius(closed_len, arc.coord, cm);
  if (flat) {
    best_plane_normal(P, closed_len, cm, v_1);
    for (int k = 0; k < 3; k++) v_2[k] = v_1[k];
  } else {
    /* An end on the hull leaves radially; so does one for which no face was
     * found (zero direction), which would otherwise never reach the sphere. */
    if (std::fabs(dist_start) < 1e-7 || norm_d(v_1, 3) == 0.0) {
      for (int k = 0; k < 3; k++) v_1[k] = S[k] - cm[k];
      normalize_d(v_1, 3);
    }
    if (std::fabs(dist_end) < 1e-7 || norm_d(v_2, 3) == 0.0) {
      for (int k = 0; k < 3; k++) v_2[k] = E[k] - cm[k];
      normalize_d(v_2, 3);
    }
  }
  if (leave_hull)
    out_of_hull_path(&w->rng, S, E, cm, radius, v_1, v_2, cls_points, arc.coord + closed_len);
  fill_arc(&arc, total, nullptr, start, end, cm, radius,
           KNTCclosure_label(KNTCqhull_hybrid_close_subchain));
  if (flat) {
    arc.ch_vol = 0.0; /* the mark KNTCclosed_flat reads */
    arc.flag_ch_vol = 1;
  }

  if (hull) KNTQ_release(qh);
  return arc;
}

} // namespace

int KNTCclosed_flat(const KNTarc *arc) {
  return arc && arc->flag_ch_vol == 1 && arc->ch_vol == 0.0 ? 1 : 0;
}

KNTarc KNTCqhull_hybrid_close_subchain(KNT_ws *w, KNTarc *ring_ptr, int start, int end) {
  return qhull_close(w, ring_ptr, start, end, true, false);
}

KNTarc KNTCqhull_close_with_hull(KNT_ws *w, KNTarc *ring_ptr, int start, int end, int hybrid) {
  return qhull_close(w, ring_ptr, start, end, hybrid != 0, true);
}

KNTarc KNTCqhull_close_subchain(KNT_ws *w, KNTarc *ring_ptr, int start, int end) {
  return qhull_close(w, ring_ptr, start, end, false, false);
}

/* ---- schemes without a hull --------------------------------------------- */

void uniform_spherical_distribution(prng *g, double *point) {
  double theta = std::acos(prng_double2(g));
  double phi = 2.0 * M_PI * prng_double1(g);
  point[0] = std::sin(theta) * std::cos(phi);
  point[1] = std::sin(theta) * std::sin(phi);
  point[2] = std::cos(theta);
}

KNTarc KNTCrandom_close_subchain(KNT_ws *w, KNTarc *ring_ptr, int start, int end) {
  KNTarc arc = KNTarc_DEFAULT;
  check_ring(ring_ptr, "KNTCrandom_close_subchain. ring_ptr is not correctly initialized!\n");
  const int N = ring_ptr->len;
  const int closed_len = checked_count(N, start, end);
  double **points = d2t(closed_len + 1, 3);
  copy_subchain(N, ring_ptr->coord, start, closed_len, points);

  /* Same draws, same order as uniform_spherical_distribution. */
  double dir[3];
  uniform_spherical_distribution(&w->rng, dir);
  double cm[3];
  center_of_mass(closed_len, points, cm);
  double radius = find_radius(closed_len, points, cm);
  double R_close = KNTC_RANDOM_CLOSE_FACT * radius;
  for (int k = 0; k < 3; k++) points[closed_len][k] = cm[k] + R_close * dir[k];

  fill_arc(&arc, closed_len + 1, points, start, end, cm, radius,
           KNTCclosure_label(KNTCrandom_close_subchain));
  free_d2t(points);
  return arc;
}

namespace {

/* Point t (0..1) of the great arc from unit u to unit v, at radius R about
 * cm; the plane of the arc is any one through u when v is -u. */
void sphere_arc_point(const double *u, const double *v, double t, const double *cm, double R,
                      double *out) {
  const double c = std::fmax(-1.0, std::fmin(1.0, u[0] * v[0] + u[1] * v[1] + u[2] * v[2]));
  double p[3] = {v[0] - c * u[0], v[1] - c * u[1], v[2] - c * u[2]};
  double pn = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  if (pn < 1e-12) {
    fixed_perpendicular(u, p);
    pn = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  }
  const double a = t * std::acos(c);
  for (int k = 0; k < 3; k++) out[k] = cm[k] + R * (std::cos(a) * u[k] + std::sin(a) * p[k] / pn);
}

} // namespace

KNTarc KNTCsphere_close_subchain(KNT_ws *w, KNTarc *ring_ptr, int start, int end) {
  KNTarc arc = KNTarc_DEFAULT;
  check_ring(ring_ptr, "KNTCsphere_close_subchain. ring_ptr is not correctly initialized!\n");
  const int N = ring_ptr->len;
  const int n = checked_count(N, start, end);
  const int total = n + KNTC_SPHERE_ARC_POINTS;
  double **points = d2t(total, 3);
  copy_subchain(N, ring_ptr->coord, start, n, points);
  double cm[3];
  center_of_mass(n, points, cm);
  const double radius = find_radius(n, points, cm);
  /* A chain of one point still gets a sphere to close over. */
  const double R = KNTC_SPHERE_CLOSE_FACT * (radius > 0.0 ? radius : 1.0);
  double at_end[3], at_start[3];
  uniform_spherical_distribution(&w->rng, at_end);
  uniform_spherical_distribution(&w->rng, at_start);
  /* Chords of at most a quarter of the arc stay far outside the chain. */
  for (int k = 0; k < KNTC_SPHERE_ARC_POINTS; k++)
    sphere_arc_point(at_end, at_start, k / (KNTC_SPHERE_ARC_POINTS - 1.0), cm, R, points[n + k]);
  fill_arc(&arc, total, points, start, end, cm, radius,
           KNTCclosure_label(KNTCsphere_close_subchain));
  free_d2t(points);
  return arc;
}

KNTarc KNTCbridge_close_subchain(KNT_ws *, KNTarc *ring_ptr, int start, int end) {
  KNTarc arc = KNTarc_DEFAULT;
  check_ring(ring_ptr, "KNTCbridge_close_subchain. ring_ptr is not correctly initialized!\n");
  const int N = ring_ptr->len;
  const int closed_len = checked_count(N, start, end);
  double **points = d2t(closed_len, 3);
  copy_subchain(N, ring_ptr->coord, start, closed_len, points);
  double cm[3];
  center_of_mass(closed_len, points, cm);
  double radius = find_radius(closed_len, points, cm);
  fill_arc(&arc, closed_len, points, start, end, cm, radius,
           KNTCclosure_label(KNTCbridge_close_subchain));
  free_d2t(points);
  return arc;
}

namespace {

struct scheme {
  KNTC_fnc close;
  const char *label;
  bool hull;
};
const scheme kSchemes[] = {{KNTCqhull_hybrid_close_subchain, "Hybrid", true},
                           {KNTCqhull_close_subchain, "Hybrid", true},
                           {KNTCrandom_close_subchain, "Stochastic", false},
                           {KNTCbridge_close_subchain, "Bridge", false},
                           {KNTCsphere_close_subchain, "Sphere", false}};

const scheme *find_scheme(KNTC_fnc close_subchain) {
  for (const scheme &s : kSchemes)
    if (s.close == close_subchain) return &s;
  return nullptr;
}

} // namespace

const char *KNTCclosure_label(KNTC_fnc close_subchain) {
  const scheme *s = find_scheme(close_subchain);
  return s ? s->label : "Undefined";
}

int KNTCclosure_uses_hull(KNTC_fnc close_subchain) {
  const scheme *s = find_scheme(close_subchain);
  return s && s->hull ? 1 : 0;
}
