/* KNT_lib: candidate-arc arrays, knot searches and random rotation. */
#include "KNT_lib.h"

#include <atomic>
#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <queue>
#include <vector>

#include <unistd.h>

#include "KNT_closures.h"
#include "KNT_identify.h"
#include "KNT_parallel.h"
#include "KNT_ws.h"
#include "messages.h"
#include "my_geom.h"
#include "my_memory.h"
#include "prng.h"

/* ------------------------------------------------------------------ */
/* Candidate arrays                                                   */
/* ------------------------------------------------------------------ */

int KNTLarray_fits(long long n, long long elem_size) {
  if (n < 0 || elem_size <= 0) return 0;
  if ((unsigned long long)n > SIZE_MAX / (unsigned long long)elem_size) return 0;
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return 1; /* unknown: let the allocator decide */
  return (long double)n * elem_size <= (long double)pages * page;
}

namespace {

void fail_alloc(long long n, const char *message) {
  char text[1024];
  snprintf(text, sizeof text, "\nFailed to alloc arcs_array of size: %lld.\n%s\n", n,
           message ? message : "");
  failed(text);
}

/* The knot-type memo of a chain: empty at first, it grows with the arcs
 * the searches examine. */
void add_cache(KNTarc *knt_ptr) {
  if (knt_ptr->kntmatrix == nullptr) KNTadd_matrix(knt_ptr);
}

/* Zeroed records from calloc, so a large array only costs touched pages.
 * An array larger than the machine is refused before it is touched. */
KNTarc *calloc_arcs(long long n, const char *message) {
  if (!KNTLarray_fits(n, (long long)sizeof(KNTarc))) fail_alloc(n, message);
  KNTarc *a = (KNTarc *)calloc(n > 0 ? (size_t)n : 1, sizeof(KNTarc));
  if (!a) fail_alloc(n, message);
  return a;
}

} // namespace

KNTarc *KNTLalloc_arc_array(int array_len, int arc_len, const char *message) {
  KNTarc *a = calloc_arcs(array_len, message);
  for (int i = 0; i < array_len; i++) {
    a[i] = KNTarc_DEFAULT;
    a[i].len = arc_len;
  }
  return a;
}

int KNTLcompare_len(const void *a, const void *b) {
  return ((const KNTarc *)a)->len - ((const KNTarc *)b)->len;
}

int KNTLcheck_inclusion(int start, int end, int st_p, int end_p) {
  if (st_p < end_p) return start >= st_p && end <= end_p && start <= end;
  if (st_p == end_p) return 0;
  if (start <= end) return end <= end_p || start >= st_p;
  return start >= st_p && end <= end_p;
}

namespace {

/* Length in unrectified beads of the forward arc from bead a to bead b. */
inline int ring_len(int a, int b, int unsimp_len) {
  int d = b - a;
  return d > 0 ? d : d + unsimp_len;
}

struct arc_key {
  int len, start, end;
};
} // namespace

KNTarc *KNTLsorted_arc_array(int *out_array_len, KNTarc *knt_rect, int unsimp_len, int st_p,
                             int end_p, const char *message) {
  const int M = knt_rect->len;
  const long long n = (long long)M * M;
  char context[512];
  snprintf(context, sizeof context, "%s\nIn function KNTLsorted_arc_array.\n",
           message ? message : "");
  if (n > INT32_MAX || !KNTLarray_fits(n, (long long)(sizeof(KNTarc) + sizeof(arc_key))))
    fail_alloc(n, context);
  *out_array_len = (int)n;
  KNTarc *a = calloc_arcs(n, context);

  /* Sort compact keys, then write the records once: ties fall in (start,
   * end) order, whatever the platform's qsort would do. */
  std::vector<arc_key> keys((size_t)n);
  const int *idx = knt_rect->index;
  const bool brackets = st_p >= 0 && end_p >= 0;
  for (int i = 0; i < M; i++)
    for (int j = 0; j < M; j++) {
      int len = ring_len(idx[i], idx[j], unsimp_len);
      if (brackets) {
        bool inside;
        if (st_p < end_p)
          inside = st_p <= i && i < j && j <= end_p;
        else {
          bool i_out = (i > end_p && i < st_p);
          bool j_out = (j > end_p && j < st_p);
          inside = !i_out && !j_out && !(i == end_p && j == st_p);
        }
        if (!inside) len = unsimp_len;
      }
      keys[(size_t)i * M + j] = {len, i, j};
    }
  std::sort(keys.begin(), keys.end(), [](const arc_key &x, const arc_key &y) {
    if (x.len != y.len) return x.len < y.len;
    if (x.start != y.start) return x.start < y.start;
    return x.end < y.end;
  });
  for (long long k = 0; k < n; k++) {
    a[k] = KNTarc_DEFAULT;
    a[k].start = keys[k].start;
    a[k].end = keys[k].end;
    a[k].len = keys[k].len;
  }
  return a;
}

namespace {
struct key_after {
  bool operator()(const arc_key &x, const arc_key &y) const {
    if (x.len != y.len) return x.len > y.len;
    if (x.start != y.start) return x.start > y.start;
    return x.end > y.end;
  }
};
} // namespace

struct KNTLcand_queue {
  int M = 0, N = 0;
  const int *idx = nullptr;
  bool brackets = false;
  int st_p = -2, end_p = -2;
  /* Per-start lists merged by length: their heads. */
  std::priority_queue<arc_key, std::vector<arc_key>, key_after> heads;
  /* Fallback for an index that is not increasing: every arc, sorted. */
  std::vector<arc_key> sorted;
  size_t sorted_pos = 0;
  /* Arcs of length N (outside the brackets, whole ring), by start and end. */
  long long tail = 0;
};

namespace {
bool cand_in_window(const KNTLcand_queue &q, int i) {
  if (!q.brackets || q.st_p == q.end_p) return true;
  if (q.st_p < q.end_p) return q.st_p <= i && i <= q.end_p;
  return i <= q.end_p || i >= q.st_p;
}

/* The arcs shorter than the chain: those KNTLsorted_arc_array gives
 * their own length. */
bool cand_inside(const KNTLcand_queue &q, int i, int j) {
  if (i == j) return false;
  if (!q.brackets) return true;
  if (q.st_p < q.end_p) return q.st_p <= i && i < j && j <= q.end_p;
  return cand_in_window(q, i) && cand_in_window(q, j) && !(i == q.end_p && j == q.st_p);
}

/* Next end after j of start i's list (lengths increase along it), or -1. */
int cand_next_end(const KNTLcand_queue &q, int i, int j) {
  if (q.brackets && q.st_p < q.end_p) return j + 1 <= q.end_p ? j + 1 : -1;
  const bool wrapped = q.brackets && q.st_p > q.end_p;
  for (;;) {
    j = (wrapped && j == q.end_p) ? q.st_p : (j + 1 == q.M ? 0 : j + 1);
    if (j == i) return -1;
    if (cand_inside(q, i, j)) return j;
  }
}

void cand_push(KNTLcand_queue &q, int i, int j) {
  if (j >= 0) q.heads.push({ring_len(q.idx[i], q.idx[j], q.N), i, j});
}
} // namespace

KNTLcand_queue *KNTLcand_alloc(KNTarc *knt_rect, int unsimp_len, int st_p, int end_p) {
  KNTLcand_queue *q = new KNTLcand_queue;
  q->M = knt_rect->len;
  q->N = unsimp_len;
  q->idx = knt_rect->index;
  q->brackets = st_p >= 0 && end_p >= 0;
  q->st_p = st_p;
  q->end_p = end_p;
  bool increasing = true;
  for (int i = 0; i < q->M; i++)
    if (q->idx[i] < 0 || q->idx[i] >= unsimp_len || (i > 0 && q->idx[i] <= q->idx[i - 1]))
      increasing = false;
  if (!increasing) { /* the lists would not be sorted: sort everything */
    int n = 0;
    KNTarc *a =
        KNTLsorted_arc_array(&n, knt_rect, unsimp_len, st_p, end_p, "In function KNTLcand_alloc");
    q->sorted.resize((size_t)n);
    for (int k = 0; k < n; k++) q->sorted[(size_t)k] = {a[k].len, a[k].start, a[k].end};
    free(a);
    return q;
  }
  for (int i = 0; i < q->M; i++)
    if (cand_in_window(*q, i)) cand_push(*q, i, cand_next_end(*q, i, i));
  return q;
}

int KNTLcand_next(KNTLcand_queue *q, KNTLcand *out) {
  if (!q->sorted.empty()) {
    if (q->sorted_pos >= q->sorted.size()) return 0;
    const arc_key &k = q->sorted[q->sorted_pos++];
    *out = {k.start, k.end, k.len};
    return 1;
  }
  if (!q->heads.empty()) {
    const arc_key k = q->heads.top();
    q->heads.pop();
    cand_push(*q, k.start, cand_next_end(*q, k.start, k.end));
    *out = {k.start, k.end, k.len};
    return 1;
  }
  const long long total = (long long)q->M * q->M;
  while (q->tail < total) {
    const int i = (int)(q->tail / q->M), j = (int)(q->tail % q->M);
    q->tail++;
    if (!cand_inside(*q, i, j)) {
      *out = {i, j, q->N};
      return 1;
    }
  }
  return 0;
}

void KNTLcand_free(KNTLcand_queue *q) { delete q; }

void buffer_init(double ***buff, int buffer_dim) {
  if (*buff == nullptr) *buff = d2t(buffer_dim, 3);
}

void free_buffer(double ***buff) {
  if (*buff != nullptr) {
    free_d2t(*buff);
    *buff = nullptr;
  }
}

/* ------------------------------------------------------------------ */
/* Flat sub-chains                                                    */
/* ------------------------------------------------------------------ */

namespace {

/* Calls f on the n beads of the sub-chain from start, cut as the closures cut it. */
template <class F>
void each_bead(double **c, int N, int start, int n, F f) {
  /* subchain_bead's order, as the run up to the ring's end and the rest */
  const int first = n < N - start ? n : N - start;
  for (int i = 0; i < first; i++) f(c[start + i]);
  for (int i = 0; i < n - first; i++) f(c[i]);
}

double dist2(const double *x, const double *y) {
  const double d[3] = {x[0] - y[0], x[1] - y[1], x[2] - y[2]};
  return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

/* Number of beads of the sub-chain; bad chains and ends end in failed(). */
int checked_beads(const KNTarc *chain, int start, int end) {
  if (chain == nullptr || chain->is_init != 1 || chain->flag_len != 1 || chain->coord == nullptr)
    failed("KNTLsubchain_is_flat. chain is not correctly initialized!\n");
  const int N = chain->len;
  if (start < 0 || start >= N || end < 0 || end >= N)
    failed("KNTLsubchain_is_flat. Sub-chain ends out of boundaries.\n");
  return subchain_count(N, start, end);
}

double cross_norm2(const double *u, const double *v) {
  double x[3];
  vecprod_d(u, v, x);
  return scal_d(x, x, 3);
}

/* A one-pass proof that the n > 3 beads from start are far from flat, or
 * false. Beads a, b, c, e at 0, n/3, 2n/3 and n - 1 span a tetrahedron
 * whose least width is w = 6V / M, M the largest of its four face and three
 * opposite-edge cross products (its least width is across a face or
 * between two opposite edges). No direction gives the sub-chain less
 * width, so both plane distances of KNTLsubchain_thickness are at least
 * w / 2 (less rounding), and with R at most the diameter bound D,
 * the thickness is at least w / (2D). Demanding w >= 2e-6 D, a tetrahedron
 * that is no needle (M >= 1e-3 D^2, so that 6V is far above its rounding)
 * and sizes far inside the range of doubles, leaves a thickness above
 * 1e-6, which no rounding brings near KNTL_FLAT_TOL. NaN or infinite
 * coordinates give no proof. */
bool clearly_solid(double **c, int N, int start, int n) {
  const double *a = c[subchain_bead(N, start, 0)];
  double far2 = 0.0;
  bool finite = true;
  each_bead(c, N, start, n, [&](const double *p) {
    const double d2 = dist2(p, a);
    finite = finite && d2 < 1e300;
    if (d2 > far2) far2 = d2;
  });
  const double D = 2.0 * std::sqrt(far2) * (1.0 + 1e-12); /* at least the diameter */
  if (!finite || !(D > 1e-50 && D < 1e50)) return false;
  const double *b = c[subchain_bead(N, start, n / 3)], *cc = c[subchain_bead(N, start, 2 * n / 3)];
  const double *e = c[subchain_bead(N, start, n - 1)];
  double ab[3], ac[3], ae[3], bc[3], be[3], ce[3];
  for (int k = 0; k < 3; k++) {
    ab[k] = b[k] - a[k];
    ac[k] = cc[k] - a[k];
    ae[k] = e[k] - a[k];
    bc[k] = cc[k] - b[k];
    be[k] = e[k] - b[k];
    ce[k] = e[k] - cc[k];
  }
  double n_ace[3];
  vecprod_d(ac, ae, n_ace);
  const double six_v = std::fabs(scal_d(ab, n_ace, 3));
  const double crosses[7] = {cross_norm2(ab, ac), cross_norm2(ab, ae), cross_norm2(ac, ae),
                             cross_norm2(bc, be), cross_norm2(ab, ce), cross_norm2(ac, be),
                             cross_norm2(ae, bc)};
  double M2 = 0.0;
  for (double x : crosses) M2 = std::max(M2, x);
  const double M = std::sqrt(M2);
  return M >= 1e-3 * D * D && six_v >= 2e-6 * D * M;
}

/* KNTLsubchain_thickness of the n beads from start of the N in c. */
double thickness(double **c, int N, int start, int n) {
  if (n <= 3) return 0.0;

  double cm[3] = {0.0, 0.0, 0.0};
  each_bead(c, N, start, n, [&](const double *p) {
    for (int k = 0; k < 3; k++) cm[k] += p[k];
  });
  for (int k = 0; k < 3; k++) cm[k] /= n;

  /* Covariance about cm, the radius, and the bead A farthest from cm. */
  double cov[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, R2 = 0.0;
  const double *A = c[start];
  each_bead(c, N, start, n, [&](const double *p) {
    const double d[3] = {p[0] - cm[0], p[1] - cm[1], p[2] - cm[2]};
    for (int i = 0; i < 3; i++)
      for (int j = i; j < 3; j++) cov[i][j] += d[i] * d[j];
    const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (r2 > R2) {
      R2 = r2;
      A = p;
    }
  });
  if (R2 == 0.0) return 0.0;
  const double R = std::sqrt(R2);
  for (int i = 0; i < 3; i++)
    for (int j = i; j < 3; j++) cov[j][i] = cov[i][j] /= R2 * n;
  double n_cov[3];
  sym3_smallest_eigenvector(cov, n_cov);

  /* Plane of three extreme beads: A, B farthest from A, C farthest from AB.
   * It stays accurate where the covariance is too thin to resolve. */
  const double *B = A;
  double best = 0.0;
  each_bead(c, N, start, n, [&](const double *p) {
    const double d2 = dist2(p, A);
    if (d2 > best) {
      best = d2;
      B = p;
    }
  });
  double u[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
  normalize_d(u, 3);
  double n_ext[3] = {0.0, 0.0, 0.0};
  best = 0.0;
  each_bead(c, N, start, n, [&](const double *p) {
    const double w[3] = {p[0] - A[0], p[1] - A[1], p[2] - A[2]};
    double x[3];
    vecprod_d(u, w, x);
    const double h2 = x[0] * x[0] + x[1] * x[1] + x[2] * x[2];
    if (h2 > best) {
      best = h2;
      for (int k = 0; k < 3; k++) n_ext[k] = x[k];
    }
  });
  /* No bead off the line AB: collinear. */
  if (best == 0.0) return 0.0;
  normalize_d(n_ext, 3);

  double d_cov = 0.0, d_ext = 0.0;
  each_bead(c, N, start, n, [&](const double *p) {
    double a = 0.0, b = 0.0;
    for (int k = 0; k < 3; k++) {
      a += (p[k] - cm[k]) * n_cov[k];
      b += (p[k] - A[k]) * n_ext[k];
    }
    d_cov = std::max(d_cov, std::fabs(a));
    d_ext = std::max(d_ext, std::fabs(b));
  });
  return std::min(d_cov, d_ext) / R;
}

} // namespace

int KNTLrect_position(const KNTarc *knt_rect, int idx_orig) {
  for (int i = 0; i < knt_rect->len; i++)
    if (knt_rect->index[i] == idx_orig) return i;
  return -1;
}

double KNTLsubchain_thickness(KNTarc *chain, int start, int end) {
  const int n = checked_beads(chain, start, end);
  return thickness(chain->coord, chain->len, start, n);
}

int KNTLsubchain_is_flat(KNTarc *chain, int start, int end) {
  const int n = checked_beads(chain, start, end);
  if (n > 3 && clearly_solid(chain->coord, chain->len, start, n)) return 0;
  return thickness(chain->coord, chain->len, start, n) <= KNTL_FLAT_TOL;
}

/* ------------------------------------------------------------------ */
/* Searches                                                           */
/* ------------------------------------------------------------------ */

typedef KNTC_fnc close_fn;

namespace {

/* Everything the three searches set up in common before scanning. */
struct search_setup {
  int M;         /* rectified length */
  int N;         /* unrectified length */
  bool brackets; /* st_p and end_p both given */
  int k_id;      /* target k_id (-1 mapped to -4) */
  KNTid target;  /* k_id with the determinants of the chain / bracket */
  char str_cls[64];
};

void check_chain(const KNTarc *k, const char *msg) {
  if (k == nullptr || k->is_init != 1 || k->flag_len != 1 || k->coord == nullptr) failed(msg);
}

/* Knot type of a loop that close_subchain returned. Points that Qhull
 * finds flat, though thicker than KNTL_FLAT_TOL, are an arc as flat as
 * those the searches leave unclosed: unknotted, and not identified. */
KNTid closed_knot_type(KNTarc *loop, KNT_ws *w) {
  return KNTCclosed_flat(loop) ? KNTid_UNKNOT : KNTID_identify_knot(loop, w->id);
}

/* Arc streams: the generator restarted on the arc's own stream before the
 * arc is closed; nothing otherwise. */
void seed_arc(KNT_ws *w, int r_start, int r_end) {
  if (w->streams.on) prng_seed(&w->rng, KNTWS_arc_seed(w->streams.base, r_start, r_end));
}

/* Knot types of arcs computed ahead of a scan on several threads (arc
 * streams only), by (start, end) bead of the searched chain; the scan takes
 * them in its own order, so the cache, the budget and the results are what
 * the same scan on one thread gives. */
struct prefetch {
  std::unordered_map<long long, KNTid> types;
  std::vector<KNTWS_ptr> spare; /* the other threads' workspaces */
  static long long key(int a, int b) { return ((long long)a << 32) | (unsigned)b; }
};

/* Arc a -> b of knt_ptr closed (from its own stream with arc streams) and
 * identified on workspace w; the loop is released at once. */
KNTid closed_type(KNT_ws *w, KNTarc *knt_ptr, int a, int b, close_fn close_subchain) {
  KNTWS_check(w);
  seed_arc(w, a, b);
  KNTarc loop = close_subchain(w, knt_ptr, a, b);
  const KNTid id = closed_knot_type(&loop, w);
  KNTfree_arc(&loop);
  return id;
}

/* The type of arc a -> b as identify_arc would find it, on thread
 * workspace tw (flat arcs are the unknot without a closure). */
KNTid arc_type_on(KNT_ws *tw, KNTarc *knt_ptr, int a, int b, close_fn close_subchain) {
  if (KNTLsubchain_is_flat(knt_ptr, a, b)) return KNTid_UNKNOT;
  return closed_type(tw, knt_ptr, a, b, close_subchain);
}

/* Computes the arcs of `arcs` not yet known on w's thread count, each with
 * a workspace of its own that holds w's target. */
void prefetch_types(prefetch *pre, KNT_ws *w, KNTarc *knt_ptr,
                    const std::vector<std::pair<int, int>> &arcs, close_fn close_subchain) {
  const int threads = w->streams.threads;
  if (!w->streams.on || threads <= 1 || arcs.empty()) return;
  while ((int)pre->spare.size() < threads - 1) pre->spare.emplace_back(KNTWS_alloc_like(w));
  for (KNTWS_ptr &tw : pre->spare) KNTID_set_target_knot(tw->id, w->id->target_knot);
  std::vector<KNTid> out(arcs.size());
  std::atomic<size_t> next{0};
  KNTP_run(threads, [&](int t) {
    KNT_ws *tw = t == 0 ? w : pre->spare[t - 1].get();
    for (size_t i; (i = next.fetch_add(1)) < arcs.size();)
      out[i] = arc_type_on(tw, knt_ptr, arcs[i].first, arcs[i].second, close_subchain);
  });
  for (size_t i = 0; i < arcs.size(); i++)
    pre->types[prefetch::key(arcs[i].first, arcs[i].second)] = out[i];
}

/* The prefetched type of arc a -> b into *id (and forgotten), or false. */
bool take_prefetched(prefetch *pre, int a, int b, KNTid *id) {
  if (!pre) return false;
  auto it = pre->types.find(prefetch::key(a, b));
  if (it == pre->types.end()) return false;
  *id = it->second;
  pre->types.erase(it);
  return true;
}

/* What identify_arc and complement_type return when the budget is spent:
 * never a k_id, never cached. */
const short kStopped = SHRT_MIN;

/* A search starts with its whole budget. */
void budget_start(KNTarc *knt_ptr) {
  KNTclosure_budget *b = KNTtype_budget(knt_ptr);
  b->spent = 0;
  b->stopped = 0;
}

/* One more closure for the search, or false (and the search stops) when
 * its budget is spent. */
bool take_closure(KNTarc *knt_ptr) {
  KNTclosure_budget *b = KNTtype_budget(knt_ptr);
  if (b->limit > 0 && b->spent >= b->limit) {
    b->stopped = 1;
    return false;
  }
  b->spent++;
  return true;
}

/* Validation, cache, target knot. Returns false (after the
 * warning) when the chain or bracket is unknotted. */
bool setup_search(search_setup *S, KNTarc *knt_ptr, KNTarc *knt_rect, int st_p, int end_p,
                  close_fn close_subchain, KNT_ws *w, const char *msg_ptr, const char *msg_rect,
                  const char *warn_name) {
  check_chain(knt_ptr, msg_ptr);
  check_chain(knt_rect, msg_rect);
  if (knt_rect->index == nullptr) failed(msg_rect);
  S->M = knt_rect->len;
  S->N = knt_ptr->len;
  S->brackets = st_p >= 0 && end_p >= 0;
  if (S->brackets && (st_p >= S->M || end_p >= S->M))
    failed("KNT_lib search: bracket ends outside the rectified chain\n");

  snprintf(S->str_cls, sizeof S->str_cls, "%s", KNTCclosure_label(close_subchain));

  add_cache(knt_ptr);
  budget_start(knt_ptr);

  const int *idx = knt_rect->index;
  KNTid KID;
  if (!S->brackets)
    KID = KNTID_identify_knot(knt_ptr, w->id);
  else if (KNTLsubchain_is_flat(knt_ptr, idx[st_p], idx[end_p]))
    KID = KNTid_UNKNOT; /* a flat bracket holds no knot */
  else {
    seed_arc(w, idx[st_p], idx[end_p]);
    KNTarc tmp = close_subchain(w, knt_ptr, idx[st_p], idx[end_p]);
    KID = closed_knot_type(&tmp, w);
    KNTfree_arc(&tmp);
  }
  S->k_id = KID.k_id == -1 ? -4 : KID.k_id;
  S->target = KID;
  S->target.k_id = S->k_id;
  KNTID_set_target_knot(w->id, S->target);

  if (S->k_id == 0) {
    /* Without brackets name the whole chain's first and last beads. */
    int b0 = S->brackets ? idx[st_p] : 0;
    int b1 = S->brackets ? idx[end_p] : S->N - 1;
    fprintf(stderr, "WARNING!\n In %s \n No knot is present between beads %d and %d on knt_rect\n",
            warn_name, b0, b1);
    return false;
  }
  return true;
}

/* Releases the results appended after `last` (a stopped search's). */
void drop_results_after(KNTarc *last) {
  if (last->next) KNTfree_arc(last->next);
  last->next = nullptr;
}

/* Closes the arc r_start -> r_end, identifies it and caches the result. A
 * flat arc is unknotted (and has no hull): it is cached as such, unclosed.
 * kStopped, with nothing closed, when budgeted and the budget is spent. */
short identify_arc(KNTarc *knt_ptr, int r_start, int r_end, close_fn close_subchain, KNT_ws *w,
                   KNTid *arc_KID, bool budgeted = true, prefetch *pre = nullptr) {
  if (KNTLsubchain_is_flat(knt_ptr, r_start, r_end))
    *arc_KID = KNTid_UNKNOT;
  else {
    if (budgeted && !take_closure(knt_ptr)) return kStopped;
    if (!take_prefetched(pre, r_start, r_end, arc_KID))
      *arc_KID = closed_type(w, knt_ptr, r_start, r_end, close_subchain);
  }
  short E = (short)arc_KID->k_id;
  KNTtype_set(knt_ptr, r_start, r_end, E);
  return E;
}

/* Knot type of the complementary arc r_end -> r_start, cached: unknotted
 * without a closure when it spans at most 3 rectified segments or is flat.
 * kStopped as identify_arc. */
short complement_type(KNTarc *knt_ptr, int r_start, int r_end, int cmp_segments,
                      close_fn close_subchain, KNT_ws *w, prefetch *pre = nullptr) {
  short C = KNTtype_get(knt_ptr, r_end, r_start);
  if (C != -2) return C;
  if (cmp_segments > 3 && !KNTLsubchain_is_flat(knt_ptr, r_end, r_start)) {
    if (!take_closure(knt_ptr)) return kStopped;
    KNTid id;
    if (!take_prefetched(pre, r_end, r_start, &id))
      id = closed_type(w, knt_ptr, r_end, r_start, close_subchain);
    C = (short)id.k_id;
  } else
    C = 0;
  KNTtype_set(knt_ptr, r_end, r_start, C);
  return C;
}

/* Bottom-up scan shared by the safe (complement tested) and unsafe schemes. */
void bottom_up(KNTarc *knt_ptr, KNTarc *knt_rect, int st_p, int end_p, close_fn close_subchain,
               KNT_ws *w, bool safe) {
  search_setup S;
  if (!setup_search(&S, knt_ptr, knt_rect, st_p, end_p, close_subchain, w,
                    "KNTLloc_shrt_knot_rect. knt_ptr is not correctly initialized!\n",
                    "KNTLloc_shrt_knot_rect. knt_rect is not correctly initialized!\n",
                    safe ? "KNTLloc_shrt_knot_rect1" : "KNTL_UNSloc_rect1"))
    return;

  const int M = S.M, N = S.N;
  const int *idx = knt_rect->index;
  KNTarc *before = KNTlast(knt_ptr);
  KNTLcand_queue *cands =
      KNTLcand_alloc(knt_rect, N, S.brackets ? st_p : -2, S.brackets ? end_p : -2);

  int knot_len = N, one_knot_found = 0;
  /* Arc streams on several threads: the candidates are read ahead, and the
   * arcs among them that would be closed are typed at once (prefetch); the
   * scan below then runs exactly as on one thread. */
  const bool parallel = w->streams.on && w->streams.threads > 1;
  prefetch pre;
  std::deque<KNTLcand> ahead;
  auto needs_closure = [&](const KNTLcand &x) {
    const int al = x.end > x.start ? x.end - x.start : x.end + M - x.start;
    return al >= 4 && x.len > 3 && al != M && KNTtype_get(knt_ptr, idx[x.start], idx[x.end]) == -2;
  };
  auto next_candidate = [&](KNTLcand *out) {
    if (ahead.empty()) {
      KNTLcand x;
      if (!KNTLcand_next(cands, &x)) return false;
      ahead.push_back(x);
    }
    *out = ahead.front();
    ahead.pop_front();
    if (parallel && needs_closure(*out) &&
        !pre.types.count(prefetch::key(idx[out->start], idx[out->end]))) {
      const size_t window = 32 * (size_t)w->streams.threads;
      KNTLcand x;
      while (ahead.size() < window && KNTLcand_next(cands, &x)) ahead.push_back(x);
      std::vector<std::pair<int, int>> todo;
      todo.emplace_back(idx[out->start], idx[out->end]);
      for (const KNTLcand &y : ahead)
        if (needs_closure(y) && !pre.types.count(prefetch::key(idx[y.start], idx[y.end])))
          todo.emplace_back(idx[y.start], idx[y.end]);
      prefetch_types(&pre, w, knt_ptr, todo, close_subchain);
    }
    return true;
  };
  KNTLcand c;
  while (next_candidate(&c)) {
    const int start = c.start, end = c.end, len = c.len;
    const int arclen = end > start ? end - start : end + M - start;
    const int r_start = idx[start], r_end = idx[end];

    if (one_knot_found && (len > knot_len || (safe && knot_len == N))) break;
    if (arclen < 4) continue;

    KNTid arc_KID = KNTid_DEFAULT;
    short E = KNTtype_get(knt_ptr, r_start, r_end);
    if (E == -2) {
      if (len <= 3)
        KNTtype_set(knt_ptr, r_start, r_end, E = 0);
      else if (arclen == M) {
        KNTtype_set(knt_ptr, r_start, r_end, E = (short)S.k_id);
        arc_KID = S.target;
      } else
        E = identify_arc(knt_ptr, r_start, r_end, close_subchain, w, &arc_KID, true, &pre);
    } else if (E == S.k_id)
      arc_KID = S.target;
    if (E == kStopped) break;

    bool qualifies = E == S.k_id;
    if (safe && qualifies) {
      const short C = complement_type(knt_ptr, r_start, r_end, M - arclen, close_subchain, w, &pre);
      if (C == kStopped) break;
      qualifies = C == 0;
    }

    if (qualifies) {
      seed_arc(w, r_start, r_end);
      KNTarc tmp = close_subchain(w, knt_ptr, r_start, r_end);
      KNTarc *knt_end = KNTpush(knt_ptr, &tmp);
      KNTfree_arc(&tmp);
      if (knt_end->coord) free_d2t(knt_end->coord);
      knt_end->coord = nullptr;
      knt_end->arc_type = safe ? 'S' : 'U';
      knt_end->flag_arc_type = 1;
      knt_end->knot_type = safe ? arc_KID : knt_ptr->knot_type;
      knt_end->flag_knot_type = 1;
      snprintf(knt_end->simplification, sizeof knt_end->simplification, "Rectification");
      one_knot_found = 1;
      knot_len = len;
    }
  }
  KNTLcand_free(cands);
  if (KNTLsearch_stopped(knt_ptr)) drop_results_after(before);
}

} // namespace

short KNTLarc_knot_type(KNT_ws *w, KNTarc *knt_ptr, int r_start, int r_end,
                        close_fn close_subchain) {
  add_cache(knt_ptr);
  const short E = KNTtype_get(knt_ptr, r_start, r_end);
  if (E != -2) return E;
  const int N = knt_ptr->len;
  const int bonds = r_end > r_start ? r_end - r_start : r_end + N - r_start;
  if (bonds <= 3) {
    KNTtype_set(knt_ptr, r_start, r_end, 0);
    return 0;
  }
  KNTid arc_KID = KNTid_DEFAULT;
  const short k = identify_arc(knt_ptr, r_start, r_end, close_subchain, w, &arc_KID, false);
  return k;
}

void KNTLset_closure_budget(KNTarc *knt_ptr, long long closures) {
  add_cache(knt_ptr);
  KNTclosure_budget *b = KNTtype_budget(knt_ptr);
  b->limit = closures > 0 ? closures : 0;
  b->spent = 0;
  b->stopped = 0;
}

int KNTLsearch_stopped(KNTarc *knt_ptr) {
  const KNTclosure_budget *b = KNTtype_budget(knt_ptr);
  return b && b->stopped;
}

void KNTL_BUloc_rect1(KNT_ws *w, KNTarc *knt_ptr, KNTarc *knt_rect, int st_p, int end_p,
                      close_fn close_subchain) {
  bottom_up(knt_ptr, knt_rect, st_p, end_p, close_subchain, w, true);
}

void KNTL_UNSloc_rect1(KNT_ws *w, KNTarc *knt_ptr, KNTarc *knt_rect, int st_p, int end_p,
                       close_fn close_subchain) {
  bottom_up(knt_ptr, knt_rect, st_p, end_p, close_subchain, w, false);
}

namespace {
/* A good arc of the top-down search: rectified ends, unrectified length. */
struct td_arc {
  int start, end, len;
  KNTid knot_type;
};

/* One shrinking level of width j: examines the arcs whose parent (one
 * segment longer, first or last bead dropped) was good, as read from
 * good_j (by start, width j), and marks the good ones in good_next (width
 * j - 1). Returns whether a good arc was found. */
bool td_level(KNTarc *knt_ptr, const int *idx, const search_setup &S, int lst_p, int wlen, int j,
              const std::vector<signed char> &good_j, std::vector<signed char> &good_next,
              std::vector<td_arc> &found, close_fn close_subchain, KNT_ws *w) {
  const int M = S.M, N = S.N;
  bool cont = false;
  /* Arc streams on several threads: the level's arcs, and the complements
   * of those that may need one, typed at once before the scan. */
  prefetch pre;
  if (w->streams.on && w->streams.threads > 1) {
    std::vector<std::pair<int, int>> todo;
    for (int I = lst_p; I <= lst_p + wlen; I++) {
      const int s = I % M;
      if (good_j[s] != 1 && good_j[(s - 1 + M) % M] != 1) continue;
      const int a = idx[s], b = idx[(s + j) % M];
      if (KNTtype_get(knt_ptr, a, b) == -2) todo.emplace_back(a, b);
      if (M - j > 3 && KNTtype_get(knt_ptr, b, a) == -2) todo.emplace_back(b, a);
    }
    prefetch_types(&pre, w, knt_ptr, todo, close_subchain);
  }
  for (int I = lst_p; I <= lst_p + wlen; I++) {
    const int s = I % M;
    if (good_j[s] != 1 && good_j[(s - 1 + M) % M] != 1) continue;
    const int e = (s + j) % M;
    const int r_start = idx[s], r_end = idx[e];

    KNTid arc_KID = KNTid_DEFAULT;
    short E = KNTtype_get(knt_ptr, r_start, r_end);
    if (E == -2)
      E = identify_arc(knt_ptr, r_start, r_end, close_subchain, w, &arc_KID, true, &pre);
    else if (E == S.k_id)
      arc_KID = S.target;
    const short C = E == kStopped
                        ? kStopped
                        : complement_type(knt_ptr, r_start, r_end, M - j, close_subchain, w, &pre);
    if (C == kStopped) return false; /* the budget is spent: the search stops */

    if (E == S.k_id && C == 0) {
      found.push_back({s, e, r_end > r_start ? r_end - r_start : r_end + N - r_start, arc_KID});
      cont = true;
      good_next[s] = 1;
    } else
      good_next[s] = 0;
  }
  return cont;
}

} // namespace

void KNTL_TDloc_rect1(KNT_ws *w, KNTarc *knt_ptr, KNTarc *knt_rect, int st_p, int end_p,
                      close_fn close_subchain) {
  search_setup S;
  if (!setup_search(&S, knt_ptr, knt_rect, st_p, end_p, close_subchain, w,
                    "KNTLloc_shrtcnt_knot. knt_ptr is not correctly initialized!\n",
                    "KNTLloc_shrtcnt_knot. knt_rect is not correctly initialized!\n",
                    "KNTLloc_shrt_knot_rect1"))
    return;
  /* Coinciding bracket ends admit no arc (KNTLcheck_inclusion rejects all). */
  if (S.brackets && st_p == end_p) {
    return;
  }

  const int M = S.M, N = S.N;
  const int *idx = knt_rect->index;
  const int lst_p = S.brackets ? st_p : 0;
  const int wlen = S.brackets ? end_p - st_p + (end_p <= st_p ? M : 0) : M - 1;

  /* Goodness by start of the arcs of the current width and of the next one
   * (1 good, 0 not, -1 not examined): each level reads one, writes the other. */
  std::vector<signed char> good_j((size_t)M, -1), good_next((size_t)M, -1);
  if (S.brackets)
    good_j[lst_p] = 1;
  else
    std::fill(good_j.begin(), good_j.end(), 1);

  std::vector<td_arc> found;
  for (int j = wlen; j >= 4; j--) {
    std::fill(good_next.begin(), good_next.end(), -1);
    if (!td_level(knt_ptr, idx, S, lst_p, wlen, j, good_j, good_next, found, close_subchain, w))
      break;
    good_j.swap(good_next);
  }
  if (KNTLsearch_stopped(knt_ptr)) { /* no result from a search cut short */
    return;
  }

  /* Shortest first; equal lengths keep the order in which they were found. */
  std::stable_sort(found.begin(), found.end(),
                   [](const td_arc &x, const td_arc &y) { return x.len < y.len; });

  int knot_len = N;
  for (const td_arc &f : found) {
    if (S.brackets && !KNTLcheck_inclusion(f.start, f.end, st_p, end_p)) continue;
    if (f.len > knot_len) break;
    KNTarc rec = KNTarc_DEFAULT;
    rec.start = idx[f.start];
    rec.end = idx[f.end];
    rec.len = f.len;
    KNTarc *res = KNTpush(knt_ptr, &rec);
    res->arc_type = 'C';
    res->flag_arc_type = 1;
    res->knot_type = f.knot_type;
    res->flag_knot_type = 1;
    snprintf(res->closure, sizeof res->closure, "%s", S.str_cls);
    snprintf(res->simplification, sizeof res->simplification, "Rectification");
    knot_len = f.len;
  }
}

/* ------------------------------------------------------------------ */
/* Random rigid rotation                                              */
/* ------------------------------------------------------------------ */

namespace {

void check_rotatable(const KNTarc *knt_ptr) {
  if (knt_ptr == nullptr) failed("tryng to rotate a NULL knt_struct!\n");
  if (knt_ptr->is_init == 0) failed("tryng to rotate a non initialized knt_struct!\n");
  if (knt_ptr->coord == nullptr) failed("tryng to rotate an empty knt_struct!\n");
}

} // namespace

void KNTLrotate(KNTarc *knt_ptr, double *axis, double theta) {
  check_rotatable(knt_ptr);
  normalize_d(axis, 3);
  const double nx = axis[0], ny = axis[1], nz = axis[2];
  const double SnTh = sin(theta), CsTh = cos(theta), OnemCsTh = 1.0 - CsTh;
  const double R[3][3] = {
      {CsTh + nx * nx * OnemCsTh, nx * ny * OnemCsTh - nz * SnTh, nx * nz * OnemCsTh + ny * SnTh},
      {ny * nx * OnemCsTh + nz * SnTh, CsTh + ny * ny * OnemCsTh, ny * nz * OnemCsTh - nx * SnTh},
      {nz * nx * OnemCsTh - ny * SnTh, nz * ny * OnemCsTh + nx * SnTh, CsTh + nz * nz * OnemCsTh}};
  if (knt_ptr->len - 1 <= 0) return;

  double **c = knt_ptr->coord;
  const double orig[3] = {c[0][0], c[0][1], c[0][2]};
  for (int i = knt_ptr->len - 1; i >= 1; i--) {
    const double v[3] = {c[i][0] - orig[0], c[i][1] - orig[1], c[i][2] - orig[2]};
    for (int r = 0; r < 3; r++)
      c[i][r] = R[r][0] * v[0] + R[r][1] * v[1] + R[r][2] * v[2] + orig[r];
  }
}

void KNTLcentre_rotate_random(prng *g, KNTarc *knt_ptr) {
  check_rotatable(knt_ptr);
  double V1, V2, s;
  do {
    V1 = prng_double2(g);
    V2 = prng_double2(g);
    s = V1 * V1 + V2 * V2;
  } while (s >= 1.0);
  /* A zero radius would leave no axis to normalise: draw it again (this only
   * changes the sequence in that case). */
  double dR;
  do dR = 2.0 * prng_double1(g);
  while (dR == 0.0);
  const double root = sqrt(1.0 - s);
  double axis[3] = {2.0 * dR * V1 * root, 2.0 * dR * V2 * root, dR * (1.0 - 2.0 * s)};
  const double theta = 3.141592653589793 * prng_double1(g);

  double **c = knt_ptr->coord;
  if (knt_ptr->len > 0) {
    const double b0[3] = {c[0][0], c[0][1], c[0][2]};
    for (int i = 0; i < knt_ptr->len; i++)
      for (int r = 0; r < 3; r++) c[i][r] -= b0[r];
  }
  KNTLrotate(knt_ptr, axis, theta);
}
