/* Convex-hull service over Qhull's non-reentrant interface. */
#include "KNT_qhull.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

extern "C" {
#include "libqhull/qhull_a.h"
}

#include "messages.h"
#include "my_geom.h"
#include "my_memory.h"

int qhull_is_init = 0;
double *qhull_buffer = nullptr;
char qhull_flags[256] = {0};
unsigned int qhull_ismalloc = 0;
int qhull_curlong = 0;
int qhull_totlong = 0;

namespace {

/* Capacity in doubles of qhull_buffer, so that no caller writes past it. */
int qhull_buffer_dim = 0;

/* Qhull allocates its buffers for every hull and frees them after it. By
 * default the C library gives such blocks back to the system each time
 * and takes them again at the next hull, one page fault per page; keep
 * them in the process instead. Large arrays are still mapped and unmapped
 * as before. */
void keep_freed_blocks(void) {
#if defined(__GLIBC__)
  static bool done = false;
  if (done) return;
  done = true;
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TRIM_THRESHOLD, 8 << 20);
#endif
}

} // namespace

void qhull_init(int qhull_buffer_dim_req) {
  if (qhull_is_init) return;
  keep_freed_blocks();
  qhull_ismalloc = 0;
  snprintf(qhull_flags, sizeof qhull_flags, "%s", "qhull Qt Fa");
  qhull_buffer = d1t(qhull_buffer_dim_req);
  qhull_buffer_dim = qhull_buffer_dim_req;
  qhull_is_init = 1;
}

void qhull_buffer_resize(int qhull_new_buffer_dim) {
  if (!qhull_is_init)
    failed(" Trying to reallocate qhull buffer vector when qhull is not initialized!");
  free_d1t(qhull_buffer);
  qhull_buffer = d1t(qhull_new_buffer_dim);
  qhull_buffer_dim = qhull_new_buffer_dim;
}

int qhull_buffer_capacity(void) { return qhull_is_init ? qhull_buffer_dim : 0; }

void qhull_buffer_reserve(int n_doubles) {
  if (n_doubles > qhull_buffer_capacity()) qhull_buffer_resize(n_doubles);
}

void qhull_free_mem(void) {
  qh_freeqhull(0); /* long memory; short memory goes in bulk below */
  qh_memfreeshort(&qhull_curlong, &qhull_totlong);
  if (qhull_curlong || qhull_totlong)
    fprintf(
        stderr,
        "qhull internal warning (user_eg, #1): did not free %d bytes of long memory (%d pieces)\n",
        qhull_totlong, qhull_curlong);
}

void qhull_terminate(void) {
  if (!qhull_is_init) return;
  qhull_free_mem();
  free_d1t(qhull_buffer);
  qhull_buffer = nullptr;
  qhull_buffer_dim = 0;
  qhull_is_init = 0;
}

double qhull_dist_facet(double *p, double *normalized_out_dir) {
  double min_dist = 1000000.0;
  pointT *proj = nullptr;
  facetT *facet;
  realT dist;

  /* Stop before the list's closing sentinel (the facet whose next is null). */
  for (facet = qh facet_list; facet && facet->next; facet = facet->next) {
    if (!(facet->f.area > 0)) continue; /* triangulation leaves empty facets */
    qh_distplane(p, facet, &dist);
    if (dist < 1e-7 && std::fabs(dist) < min_dist) {
      if (std::fabs(dist) < 1e-7) {
        normalized_out_dir[0] = normalized_out_dir[1] = normalized_out_dir[2] = 0.0;
        return 0.0;
      }
      proj = qh_projectpoint(p, facet, dist); /* Qhull memory, freed with the hull */
      min_dist = std::fabs(dist);
    } else if (dist > 1e-7) {
      fprintf(stderr, "positive distance from hull! %12.8lf\n", dist);
    }
  }
  if (!proj) { /* no facet below p: no direction to report */
    normalized_out_dir[0] = normalized_out_dir[1] = normalized_out_dir[2] = 0.0;
    return min_dist;
  }
  for (int k = 0; k < 3; k++) normalized_out_dir[k] = proj[k] - p[k];
  normalize_d(normalized_out_dir, 3);
  return min_dist;
}
