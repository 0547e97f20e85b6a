/* Closure schemes: from an open arc of a chain to a closed loop. */
#include "KNT_closures.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include "libqhull/qhull_a.h"
}

#include "KNT_qhull.h"
#include "messages.h"
#include "my_geom.h"
#include "my_memory.h"
#include "prng.h"

double stch_close_fact = 10.0;
int stch_n_closures = 1000;
double stch_treshold = 0.5;
int stch_is_init = 0;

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

/* Qhull is given no output stream, so it formats nothing but still prepares
 * the facet areas ("Fa") that qhull_dist_facet reads. Its diagnostics go to
 * a private stream and reach stderr only when the hull fails, so that the
 * frequent precision warnings of nearly flat arcs do not flood the error
 * stream. That stream is opened on first use and reused for every hull. */
FILE *qh_err_stream = nullptr;
char *qh_err_text = nullptr;
size_t qh_err_size = 0;

void open_hull_streams(void) {
  if (!qh_err_stream) qh_err_stream = open_memstream(&qh_err_text, &qh_err_size);
}

/* Builds the hull of the n points in qhull_buffer; fails with msg (after
 * Qhull's own report) when Qhull does. */
void build_hull(int n, const char *msg) {
  open_hull_streams();
  FILE *err = qh_err_stream ? qh_err_stream : stderr;
  if (qh_err_stream) fseek(qh_err_stream, 0, SEEK_SET);
  int exitcode = qh_new_qhull(3, n, qhull_buffer, (boolT)qhull_ismalloc, qhull_flags, nullptr, err);
  if (exitcode != 0) {
    if (qh_err_stream) {
      fflush(qh_err_stream);
      long written = ftell(qh_err_stream);
      if (written > 0) fwrite(qh_err_text, 1, (size_t)written, stderr);
    }
    failed(msg);
  }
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

void great_circle_path(double *A, double *B, double *C, int n, double **coord_buffer) {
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
      double phi = ran1double_() * M_PI / 20.0 + 19.0 * M_PI / 40.0;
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
void out_of_hull_path(const double *S, const double *E, double *cm, double radius,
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
  great_circle_path(A, B, cm, n, rows);
}

/* ---- hull-based schemes ------------------------------------------------- */

/* Both hull-based closures; hybrid selects the minimally interfering one.
 * The sub-chain goes straight into the hull buffer and then into the
 * returned record, so a call allocates nothing but the record's arrays. */
KNTarc qhull_close(KNTarc *ring_ptr, int start, int end, bool hybrid) {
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
  int qhull_local_init = 0;
  if (!qhull_is_init) {
    qhull_init(3 * N);
    qhull_local_init = 1;
  }
  const int closed_len = checked_count(N, start, end);
  if (closed_len < 4) failed("need at lest 4 points for a convex hull!");

  /* start == end has N + 1 points: grow the buffer rather than overrun it. */
  qhull_buffer_reserve(3 * closed_len);
  for (int i = 0; i < closed_len; i++) {
    const double *p = ring_ptr->coord[subchain_bead(N, start, i)];
    for (int k = 0; k < 3; k++) qhull_buffer[3 * i + k] = p[k];
  }
  build_hull(closed_len, hybrid ? "KNTCqhull_hybrid_close_subchain: qhull failure!\n"
                                : "KNTCqhull_close_subchain: qhull failure!\n");

  double S[3], E[3], v_1[3], v_2[3], cm[3];
  for (int k = 0; k < 3; k++) {
    S[k] = ring_ptr->coord[start][k];
    E[k] = ring_ptr->coord[end][k];
  }
  double dist_start_end = hybrid ? dist_d(S, E, 3) : 0.0;
  double dist_start = qhull_dist_facet(S, v_1);
  double dist_end = qhull_dist_facet(E, v_2);
  bool leave_hull = !hybrid || dist_start_end > dist_start + dist_end;

  const int total = closed_len + (leave_hull ? cls_points : 0);
  KNTadd_coord(total, nullptr, nullptr, &arc);
  copy_subchain(N, ring_ptr->coord, start, closed_len, arc.coord);
  center_of_mass(closed_len, arc.coord, cm);
  double radius = find_radius(closed_len, arc.coord, cm);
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
  if (leave_hull) out_of_hull_path(S, E, cm, radius, v_1, v_2, cls_points, arc.coord + closed_len);
  fill_arc(&arc, total, nullptr, start, end, cm, radius,
           KNTCclosure_label(KNTCqhull_hybrid_close_subchain));

  qhull_free_mem();
  if (qhull_local_init) qhull_terminate();
  return arc;
}

} // namespace

KNTarc KNTCqhull_hybrid_close_subchain(KNTarc *ring_ptr, int start, int end) {
  return qhull_close(ring_ptr, start, end, true);
}

KNTarc KNTCqhull_close_subchain(KNTarc *ring_ptr, int start, int end) {
  return qhull_close(ring_ptr, start, end, false);
}

/* ---- schemes without a hull --------------------------------------------- */

void uniform_spherical_distribution(double *point) {
  double theta = std::acos(ran2double_());
  double phi = 2.0 * M_PI * ran1double_();
  point[0] = std::sin(theta) * std::cos(phi);
  point[1] = std::sin(theta) * std::sin(phi);
  point[2] = std::cos(theta);
}

KNTarc KNTCrandom_close_subchain(KNTarc *ring_ptr, int start, int end) {
  KNTarc arc = KNTarc_DEFAULT;
  check_ring(ring_ptr, "KNTCrandom_close_subchain. ring_ptr is not correctly initialized!\n");
  const int N = ring_ptr->len;
  const int closed_len = checked_count(N, start, end);
  double **points = d2t(closed_len + 1, 3);
  copy_subchain(N, ring_ptr->coord, start, closed_len, points);

  /* Same draws, same order as uniform_spherical_distribution. */
  double dir[3];
  uniform_spherical_distribution(dir);
  double cm[3];
  center_of_mass(closed_len, points, cm);
  double radius = find_radius(closed_len, points, cm);
  double R_close = stch_close_fact * radius;
  for (int k = 0; k < 3; k++) points[closed_len][k] = cm[k] + R_close * dir[k];

  fill_arc(&arc, closed_len + 1, points, start, end, cm, radius,
           KNTCclosure_label(KNTCrandom_close_subchain));
  free_d2t(points);
  return arc;
}

KNTarc KNTCbridge_close_subchain(KNTarc *ring_ptr, int start, int end) {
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
  KNTarc (*close)(KNTarc *, int, int);
  const char *label;
  bool hull;
};
const scheme kSchemes[] = {{KNTCqhull_hybrid_close_subchain, "Hybrid", true},
                           {KNTCqhull_close_subchain, "Hybrid", true},
                           {KNTCrandom_close_subchain, "Stochastic", false},
                           {KNTCbridge_close_subchain, "Bridge", false}};

const scheme *find_scheme(KNTarc (*close_subchain)(KNTarc *, int, int)) {
  for (const scheme &s : kSchemes)
    if (s.close == close_subchain) return &s;
  return nullptr;
}

} // namespace

const char *KNTCclosure_label(KNTarc (*close_subchain)(KNTarc *, int, int)) {
  const scheme *s = find_scheme(close_subchain);
  return s ? s->label : "Undefined";
}

int KNTCclosure_uses_hull(KNTarc (*close_subchain)(KNTarc *, int, int)) {
  const scheme *s = find_scheme(close_subchain);
  return s && s->hull ? 1 : 0;
}

void KNTLreset_random_closure(int N_cls, double R_fact, double tresh) {
  if (N_cls > 0) stch_n_closures = N_cls;
  if (R_fact > 0) stch_close_fact = R_fact;
  if (tresh > 0) stch_treshold = tresh;
}
