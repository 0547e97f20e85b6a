/* Convex-hull service over Qhull's reentrant interface: one handle per caller. */
#include "KNT_qhull.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <mutex>
#include <new>

extern "C" {
#include "libqhull_r/qhull_ra.h"
}

#include "messages.h"
#include "my_geom.h"
#include "my_memory.h"

struct KNTQ_hull {
  qhT qh;
  bool built = false; /* a hull (or its remains after a refusal) is held */
  double *buffer = nullptr;
  int capacity = 0; /* doubles in buffer */
  /* Qhull's diagnostics go to this private stream and reach stderr only when
   * a hull fails, so that the frequent precision warnings of nearly flat
   * arcs do not flood the error stream. */
  FILE *err = nullptr;
  char *err_text = nullptr;
  size_t err_size = 0;
  long long outside = 0; /* facets above a point, see KNTQ_dist_facet */
};

namespace {

char kFlags[] = "qhull Qt Fa";

/* Qhull allocates its buffers for every hull and frees them after it. By
 * default the C library gives such blocks back to the system each time and
 * takes them again at the next hull, one page fault per page; keep them in
 * the process instead. Large arrays are still mapped and unmapped as before.
 * A setting of the process's allocator, made once. */
void keep_freed_blocks(void) {
#if defined(__GLIBC__)
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 8 << 20);
  });
#endif
}

/* Qhull's verdicts that the points have no full-dimensional hull: flat or
 * collinear input (singular), or a hull too thin for its precision checks. */
bool flat_verdict(int exitcode) {
  return exitcode == qh_ERRsingular || exitcode == qh_ERRprec || exitcode == qh_ERRtopology ||
         exitcode == qh_ERRwide;
}

/* Above this distance a point lies outside a facet's plane. */
const double kOnHull = 1e-7;

} // namespace

KNTQ_hull *KNTQ_alloc(void) {
  keep_freed_blocks();
  KNTQ_hull *h = new (std::nothrow) KNTQ_hull;
  if (!h) failed("Out of memory: no room for a hull workspace");
  h->err = open_memstream(&h->err_text, &h->err_size);
  qh_zero(&h->qh, h->err ? h->err : stderr);
  return h;
}

void KNTQ_free(KNTQ_hull *h) {
  if (!h) return;
  KNTQ_release(h);
  free_d1t(h->buffer);
  if (h->err) fclose(h->err);
  free(h->err_text);
  delete h;
}

double *KNTQ_buffer(KNTQ_hull *h) { return h->buffer; }

int KNTQ_capacity(const KNTQ_hull *h) { return h->capacity; }

void KNTQ_reserve(KNTQ_hull *h, int n_doubles) {
  if (n_doubles <= h->capacity) return;
  free_d1t(h->buffer);
  h->buffer = d1t(n_doubles);
  h->capacity = n_doubles;
}

int KNTQ_build(KNTQ_hull *h, int n, const char *msg) {
  KNTQ_release(h);
  FILE *err = h->err ? h->err : stderr;
  if (h->err) fseek(h->err, 0, SEEK_SET);
  h->built = true;
  const int exitcode = qh_new_qhull(&h->qh, 3, n, h->buffer, (boolT)False, kFlags, nullptr, err);
  if (exitcode == 0) return KNTQ_OK;
  if (flat_verdict(exitcode)) return KNTQ_FLAT;
  if (h->err) {
    fflush(h->err);
    const long written = ftell(h->err);
    if (written > 0) fwrite(h->err_text, 1, (size_t)written, stderr);
  }
  KNTQ_release(h);
  failed(msg);
  return KNTQ_FLAT;
}

void KNTQ_release(KNTQ_hull *h) {
  if (!h->built) return;
  h->built = false;
  qhT *qh = &h->qh;
  qh_freeqhull(qh, !qh_ALL); /* long memory; short memory goes in bulk below */
  int curlong = 0, totlong = 0;
  qh_memfreeshort(qh, &curlong, &totlong);
  if (curlong || totlong)
    fprintf(
        stderr,
        "qhull internal warning (user_eg, #1): did not free %d bytes of long memory (%d pieces)\n",
        totlong, curlong);
}

double KNTQ_dist_facet(KNTQ_hull *h, double *p, double *normalized_out_dir) {
  qhT *qh = &h->qh;
  double min_dist = 1000000.0;
  pointT *proj = nullptr;
  facetT *facet;
  realT dist;

  /* Stop before the list's closing sentinel (the facet whose next is null). */
  for (facet = qh->facet_list; facet && facet->next; facet = facet->next) {
    if (!(facet->f.area > 0)) continue; /* triangulation leaves empty facets */
    qh_distplane(qh, p, facet, &dist);
    if (dist < kOnHull && std::fabs(dist) < min_dist) {
      if (std::fabs(dist) < kOnHull) {
        normalized_out_dir[0] = normalized_out_dir[1] = normalized_out_dir[2] = 0.0;
        return 0.0;
      }
      proj = qh_projectpoint(qh, p, facet, dist); /* Qhull memory, freed with the hull */
      min_dist = std::fabs(dist);
    } else if (dist > kOnHull) {
      h->outside++;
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

long long KNTQ_take_outside_count(KNTQ_hull *h) {
  const long long n = h->outside;
  h->outside = 0;
  return n;
}
