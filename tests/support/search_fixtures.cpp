/* Knotted rings, rectified stand-ins and logging closures for the search tests. */
#include "search_fixtures.h"
#include "test_ws.h"

#include <cmath>

#include "KNT_closures.h"
#include "curves.h"
#include "my_memory.h"

std::vector<std::pair<int, int>> search_close_log;

KNTarc search_counting_close(KNT_ws *w, KNTarc *ring_ptr, int start, int end) {
  search_close_log.emplace_back(start, end);
  return KNTCqhull_hybrid_close_subchain(w, ring_ptr, start, end);
}

bool (*search_script_knotted)(int, int) = nullptr;

KNTarc search_scripted_close(KNT_ws *, KNTarc *, int start, int end) {
  search_close_log.emplace_back(start, end);
  const bool knotted = search_script_knotted && search_script_knotted(start, end);
  /* a (2, 3) torus curve or a circle, turned so that no crossing meets a
   * vertex in projection */
  const curve_pts shape = knotted ? curve_torus(2, 3, 60) : curve_circle(40);
  double **c = curve_table(curve_turned_generic(shape));
  KNTarc loop = KNTarc_DEFAULT;
  KNTadd_coord((int)shape.size(), c, nullptr, &loop);
  free_d2t(c);
  loop.start = start;
  loop.end = end;
  loop.flag_start = loop.flag_end = 1;
  return loop;
}

namespace {

void search_trefoil(double t, double *p) {
  const std::array<double, 3> q = curve_trefoil_point(t);
  for (int k = 0; k < 3; k++) p[k] = q[k];
}

KNTarc *search_record(int n, double **c, const int *index, char type) {
  KNTarc *r = KNTinit_ptr();
  KNTadd_coord(n, c, const_cast<int *>(index), r);
  r->arc_type = type;
  r->flag_arc_type = 1;
  r->start = 0;
  r->end = n;
  r->flag_start = r->flag_end = 1;
  return r;
}

} // namespace

KNTarc *search_knotted_ring(int n, int knot_start, int knot_beads) {
  const double PI = 3.141592653589793;
  const int K = knot_beads, Nc = n - K;
  double **pts = d2t(n, 3);
  int m = 0;
  const double R = Nc / (2.0 * PI);
  double phi = 0.0;
  if (K > 0) {
    /* Cut the trefoil open at its point of least x and put that point just
     * outside the circle, so the circle meets the knot without passing it. */
    double t0 = 0.0, xmin = 1e9, q[3];
    for (int i = 0; i < 100000; i++) {
      double t = 2.0 * PI * i / 100000;
      search_trefoil(t, q);
      if (q[0] < xmin) xmin = q[0], t0 = t;
    }
    double q0[3], q1[3];
    search_trefoil(t0, q0);
    search_trefoil(t0 + 1e-4, q1);
    const double dir = q1[1] > q0[1] ? -1.0 : 1.0; /* enter on the y < 0 side */
    const double scale = K / 30.0;                 /* about one unit per bond */
    const double dt = 2.0 * PI / K;
    for (int i = 0; i < K; i++) {
      search_trefoil(t0 + dir * (0.5 + i) * dt, q);
      pts[m][0] = R + 1.0 + scale * (q[0] - q0[0]);
      pts[m][1] = scale * (q[1] - q0[1]);
      pts[m][2] = scale * (q[2] - q0[2]);
      m++;
    }
    phi = 2.0 / R;
  }
  for (int i = 0; i < Nc; i++) {
    double a = phi + (2.0 * PI - 2.0 * phi) * (K > 0 ? i / (Nc - 1.0) : i / (double)Nc);
    pts[m][0] = R * cos(a);
    pts[m][1] = R * sin(a);
    pts[m][2] = 3.0 * sin(2.0 * a); /* not planar: hulls need volume */
    m++;
  }
  double **c = d2t(n, 3);
  for (int i = 0; i < n; i++)
    for (int r = 0; r < 3; r++) c[((knot_start + i) % n + n) % n][r] = pts[i][r];
  free_d2t(pts);
  KNTarc *ring = search_record(n, c, nullptr, 'R');
  free_d2t(c);
  return ring;
}

KNTarc *search_subsample(const KNTarc *ring, int stride) {
  const int M = (ring->len + stride - 1) / stride;
  double **c = d2t(M, 3);
  std::vector<int> index(M);
  for (int i = 0; i < M; i++) {
    index[i] = i * stride;
    for (int r = 0; r < 3; r++) c[i][r] = ring->coord[i * stride][r];
  }
  KNTarc *rect = search_record(M, c, index.data(), 'R');
  free_d2t(c);
  return rect;
}

KNTarc *search_rect_from_index(const std::vector<int> &index) {
  const int M = (int)index.size();
  double **c = d2t(M, 3);
  for (int i = 0; i < M; i++) c[i][0] = c[i][1] = c[i][2] = 0.0;
  KNTarc *rect = search_record(M, c, index.data(), 'R');
  free_d2t(c);
  return rect;
}
