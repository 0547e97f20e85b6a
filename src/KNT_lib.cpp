/* KNT_lib: candidate-arc arrays, knot searches and random rotation. */
#include "KNT_lib.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "KNT_closures.h"
#include "KNT_identify.h"
#include "KNT_qhull.h"
#include "messages.h"
#include "my_geom.h"
#include "my_memory.h"
#include "prng.h"

double **COORD_BUFFER = nullptr;

/* ------------------------------------------------------------------ */
/* Candidate arrays                                                   */
/* ------------------------------------------------------------------ */

namespace {

void fail_alloc(long long n, const char *message) {
  char text[1024];
  snprintf(text, sizeof text, "\nFailed to alloc arcs_array of size: %lld.\n%s\n", n,
           message ? message : "");
  failed(text);
}

/* Zeroed records from calloc, so a large array only costs touched pages. */
KNTarc *calloc_arcs(long long n, const char *message) {
  if (n < 0 || (unsigned long long)n > SIZE_MAX / sizeof(KNTarc)) fail_alloc(n, message);
  KNTarc *a = (KNTarc *)calloc(n > 0 ? (size_t)n : 1, sizeof(KNTarc));
  if (!a) fail_alloc(n, message);
  return a;
}

} // namespace

KNTarc *_alloc_KNTarc_array(int array_len, int arc_len, const char *message) {
  KNTarc *a = calloc_arcs(array_len, message);
  for (int i = 0; i < array_len; i++) {
    a[i] = KNTarc_DEFAULT;
    a[i].len = arc_len;
  }
  return a;
}

int _compare_len(const void *a, const void *b) {
  return ((const KNTarc *)a)->len - ((const KNTarc *)b)->len;
}

int _check_inclusion(int start, int end, int st_p, int end_p) {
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

KNTarc *_create_sorted_KNTarc_array(int *out_array_len, KNTarc *knt_rect, int unsimp_len, int st_p,
                                    int end_p, const char *message) {
  const int M = knt_rect->len;
  const long long n = (long long)M * M;
  char context[512];
  snprintf(context, sizeof context, "%s\nIn function _create_sorted_KNTarc_array.\n",
           message ? message : "");
  if (n > INT32_MAX) fail_alloc(n, context);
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
  for (int i = 0; i < n; i++) f(c[subchain_bead(N, start, i)]);
}

/* Unit eigenvector of the smallest eigenvalue of the symmetric 3x3 matrix a
 * (destroyed), by cyclic Jacobi rotations. */
void smallest_eigenvector(double a[3][3], double out[3]) {
  double v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int sweep = 0; sweep < 32; sweep++) {
    const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
    const double diag = a[0][0] * a[0][0] + a[1][1] * a[1][1] + a[2][2] * a[2][2];
    if (off <= 1e-36 * diag || off == 0.0) break;
    for (int p = 0; p < 2; p++)
      for (int q = p + 1; q < 3; q++) {
        if (a[p][q] == 0.0) continue;
        const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
        /* tan of the rotation angle, the smaller root (no overflow for huge theta) */
        const double at = std::fabs(theta);
        double t = at > 1e150 ? 0.5 / at : 1.0 / (at + std::sqrt(theta * theta + 1.0));
        if (theta < 0) t = -t;
        const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
        for (int k = 0; k < 3; k++) {
          const double kp = a[k][p], kq = a[k][q];
          a[k][p] = c * kp - s * kq;
          a[k][q] = s * kp + c * kq;
        }
        for (int k = 0; k < 3; k++) {
          const double pk = a[p][k], qk = a[q][k];
          a[p][k] = c * pk - s * qk;
          a[q][k] = s * pk + c * qk;
        }
        for (int k = 0; k < 3; k++) {
          const double kp = v[k][p], kq = v[k][q];
          v[k][p] = c * kp - s * kq;
          v[k][q] = s * kp + c * kq;
        }
      }
  }
  int m = 0;
  for (int k = 1; k < 3; k++)
    if (a[k][k] < a[m][m]) m = k;
  for (int k = 0; k < 3; k++) out[k] = v[k][m];
}

double dist2(const double *x, const double *y) {
  const double d[3] = {x[0] - y[0], x[1] - y[1], x[2] - y[2]};
  return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

} // namespace

double KNTLsubchain_thickness(KNTarc *chain, int start, int end) {
  if (chain == nullptr || chain->is_init != 1 || chain->flag_len != 1 || chain->coord == nullptr)
    failed("KNTLsubchain_is_flat. chain is not correctly initialized!\n");
  const int N = chain->len;
  if (start < 0 || start >= N || end < 0 || end >= N)
    failed("KNTLsubchain_is_flat. Sub-chain ends out of boundaries.\n");
  const int n = subchain_count(N, start, end);
  if (n <= 3) return 0.0;
  double **c = chain->coord;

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
  smallest_eigenvector(cov, n_cov);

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

int KNTLsubchain_is_flat(KNTarc *chain, int start, int end) {
  return KNTLsubchain_thickness(chain, start, end) <= KNTL_FLAT_TOL;
}

/* ------------------------------------------------------------------ */
/* Searches                                                           */
/* ------------------------------------------------------------------ */

typedef KNTarc (*close_fn)(KNTarc *, int, int);

namespace {

/* Everything the three searches set up in common before scanning. */
struct search_setup {
  int M;         /* rectified length */
  int N;         /* unrectified length */
  bool brackets; /* st_p and end_p both given */
  int k_id;      /* target k_id (-1 mapped to -4) */
  KNTid target;  /* k_id with the determinants of the chain / bracket */
  int qhull_local_init;
  char str_cls[64];
};

void check_chain(const KNTarc *k, const char *msg) {
  if (k == nullptr || k->is_init != 1 || k->flag_len != 1 || k->coord == nullptr) failed(msg);
}

/* Validation, hull service, cache, target knot. Returns false (after the
 * warning) when the chain or bracket is unknotted. */
bool setup_search(search_setup *S, KNTarc *knt_ptr, KNTarc *knt_rect, int st_p, int end_p,
                  close_fn close_subchain, KNTID_wspace *ws, const char *msg_ptr,
                  const char *msg_rect, const char *warn_name) {
  check_chain(knt_ptr, msg_ptr);
  check_chain(knt_rect, msg_rect);
  if (knt_rect->index == nullptr) failed(msg_rect);
  S->M = knt_rect->len;
  S->N = knt_ptr->len;
  S->brackets = st_p >= 0 && end_p >= 0;
  if (S->brackets && (st_p >= S->M || end_p >= S->M))
    failed("KNT_lib search: bracket ends outside the rectified chain\n");

  snprintf(S->str_cls, sizeof S->str_cls, "%s", KNTCclosure_label(close_subchain));
  S->qhull_local_init = 0;
  /* One hull service for every closure of the search, instead of one each. */
  if (KNTCclosure_uses_hull(close_subchain) && !qhull_is_init) {
    /* Room for the longest sub-chain of knt_ptr (the whole ring plus its
     * start bead): the closures fill the buffer with beads of knt_ptr. */
    qhull_init(3 * (S->N + 1));
    S->qhull_local_init = 1;
  }

  if (knt_ptr->kntmatrix == nullptr) KNTadd_matrix(knt_ptr);

  const int *idx = knt_rect->index;
  KNTid KID;
  if (!S->brackets)
    KID = KNTID_identify_knot(knt_ptr, ws);
  else if (KNTLsubchain_is_flat(knt_ptr, idx[st_p], idx[end_p]))
    KID = KNTid_UNKNOT; /* a flat bracket holds no knot */
  else {
    KNTarc tmp = close_subchain(knt_ptr, idx[st_p], idx[end_p]);
    KID = KNTID_identify_knot(&tmp, ws);
    KNTfree_arc(&tmp);
  }
  S->k_id = KID.k_id == -1 ? -4 : KID.k_id;
  S->target = KID;
  S->target.k_id = S->k_id;
  KNTID_set_target_knot(ws, S->target);

  if (S->k_id == 0) {
    /* Without brackets name the whole chain's first and last beads. */
    int b0 = S->brackets ? idx[st_p] : 0;
    int b1 = S->brackets ? idx[end_p] : S->N - 1;
    fprintf(stderr, "WARNING!\n In %s \n No knot is present between beads %d and %d on knt_rect\n",
            warn_name, b0, b1);
    /* Leave the hull service as we found it. */
    if (S->qhull_local_init) qhull_terminate();
    return false;
  }
  return true;
}

void search_end(const search_setup *S) {
  if (S->qhull_local_init)
    qhull_terminate();
  else
    qhull_free_mem();
}

void release_arc(KNTarc *a) {
  KNTfree_arc(a);
  KNTreset(a);
}

/* Closes the arc r_start -> r_end, identifies it and caches the result. A
 * flat arc is unknotted (and has no hull): it is cached as such, unclosed. */
short identify_arc(KNTarc *knt_ptr, int r_start, int r_end, close_fn close_subchain,
                   KNTID_wspace *ws, KNTarc *arc, KNTid *arc_KID) {
  if (KNTLsubchain_is_flat(knt_ptr, r_start, r_end))
    *arc_KID = KNTid_UNKNOT;
  else {
    *arc = close_subchain(knt_ptr, r_start, r_end);
    *arc_KID = KNTID_identify_knot(arc, ws);
  }
  short E = (short)arc_KID->k_id;
  knt_ptr->kntmatrix[r_start][r_end] = E;
  return E;
}

/* Knot type of the complementary arc r_end -> r_start, cached: unknotted
 * without a closure when it spans at most 3 rectified segments or is flat. */
short complement_type(KNTarc *knt_ptr, int r_start, int r_end, int cmp_segments,
                      close_fn close_subchain, KNTID_wspace *ws, KNTarc *cmp_arc) {
  short C = knt_ptr->kntmatrix[r_end][r_start];
  if (C != -2) return C;
  if (cmp_segments > 3 && !KNTLsubchain_is_flat(knt_ptr, r_end, r_start)) {
    *cmp_arc = close_subchain(knt_ptr, r_end, r_start);
    C = (short)KNTID_identify_knot(cmp_arc, ws).k_id;
  } else
    C = 0;
  knt_ptr->kntmatrix[r_end][r_start] = C;
  return C;
}

/* Bottom-up scan shared by the safe (complement tested) and unsafe schemes. */
void bottom_up(KNTarc *knt_ptr, KNTarc *knt_rect, int st_p, int end_p, close_fn close_subchain,
               KNTID_wspace *ws, bool safe) {
  search_setup S;
  if (!setup_search(&S, knt_ptr, knt_rect, st_p, end_p, close_subchain, ws,
                    "KNTLloc_shrt_knot_rect. knt_ptr is not correctly initialized!\n",
                    "KNTLloc_shrt_knot_rect. knt_rect is not correctly initialized!\n",
                    safe ? "KNTLloc_shrt_knot_rect1" : "KNTL_UNSloc_rect1"))
    return;

  const int M = S.M, N = S.N;
  const int *idx = knt_rect->index;
  short **cache = knt_ptr->kntmatrix;
  int n_arcs = 0;
  KNTarc *arcs = _create_sorted_KNTarc_array(
      &n_arcs, knt_rect, N, S.brackets ? st_p : -2, S.brackets ? end_p : -2,
      safe ? "In function KNTL_BUloc_rect1" : "In function KNTL_UNSloc_rect1");

  int knot_len = N, one_knot_found = 0;
  KNTarc arc = KNTarc_DEFAULT, cmp_arc = KNTarc_DEFAULT;
  for (int a = 0; a < n_arcs; a++) {
    const int start = arcs[a].start, end = arcs[a].end, len = arcs[a].len;
    const int arclen = end > start ? end - start : end + M - start;
    const int r_start = idx[start], r_end = idx[end];

    if (one_knot_found && (len > knot_len || (safe && knot_len == N))) break;
    if (arclen < 4) continue;

    KNTid arc_KID = KNTid_DEFAULT;
    short E = cache[r_start][r_end];
    if (E == -2) {
      if (len <= 3)
        E = cache[r_start][r_end] = 0;
      else if (arclen == M) {
        E = cache[r_start][r_end] = (short)S.k_id;
        arc_KID = S.target;
      } else
        E = identify_arc(knt_ptr, r_start, r_end, close_subchain, ws, &arc, &arc_KID);
    } else if (E == S.k_id)
      arc_KID = S.target;

    bool qualifies = E == S.k_id;
    if (safe && qualifies)
      qualifies =
          complement_type(knt_ptr, r_start, r_end, M - arclen, close_subchain, ws, &cmp_arc) == 0;

    if (qualifies) {
      KNTarc tmp = close_subchain(knt_ptr, r_start, r_end);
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
    release_arc(&arc);
    release_arc(&cmp_arc);
  }
  free(arcs);
  search_end(&S);
}

} // namespace

void KNTL_BUloc_rect1(KNTarc *knt_ptr, KNTarc *knt_rect, int st_p, int end_p,
                      close_fn close_subchain, KNTID_wspace *ws) {
  bottom_up(knt_ptr, knt_rect, st_p, end_p, close_subchain, ws, true);
}

void KNTL_UNSloc_rect1(KNTarc *knt_ptr, KNTarc *knt_rect, int st_p, int end_p,
                       close_fn close_subchain, KNTID_wspace *ws) {
  bottom_up(knt_ptr, knt_rect, st_p, end_p, close_subchain, ws, false);
}

namespace {

/* One shrinking level of width j: examines the arcs whose parent (one
 * segment longer, first or last bead dropped) was good. Returns whether a
 * good arc was found. */
bool td_level(KNTarc *knt_ptr, const int *idx, const search_setup &S, int lst_p, int wlen, int j,
              short **f_matrix, KNTarc *arcs_array, int *k, close_fn close_subchain,
              KNTID_wspace *ws) {
  const int M = S.M, N = S.N;
  short **cache = knt_ptr->kntmatrix;
  bool cont = false;
  KNTarc arc = KNTarc_DEFAULT, cmp_arc = KNTarc_DEFAULT;
  for (int I = lst_p; I <= lst_p + wlen; I++) {
    const int s = I % M;
    if (f_matrix[s][j] != 1 && f_matrix[(s - 1 + M) % M][j] != 1) continue;
    const int e = (s + j) % M;
    const int r_start = idx[s], r_end = idx[e];

    KNTid arc_KID = KNTid_DEFAULT;
    short E = cache[r_start][r_end];
    if (E == -2)
      E = identify_arc(knt_ptr, r_start, r_end, close_subchain, ws, &arc, &arc_KID);
    else if (E == S.k_id)
      arc_KID = S.target;

    const short C = complement_type(knt_ptr, r_start, r_end, M - j, close_subchain, ws, &cmp_arc);

    if (E == S.k_id && C == 0) {
      KNTarc *rec = &arcs_array[(*k)++];
      rec->start = s;
      rec->end = e;
      rec->len = r_end > r_start ? r_end - r_start : r_end + N - r_start;
      rec->knot_type = arc_KID;
      rec->flag_knot_type = 1;
      cont = true;
      f_matrix[s][j - 1] = 1;
    } else
      f_matrix[s][j - 1] = 0;
    release_arc(&arc);
    release_arc(&cmp_arc);
  }
  return cont;
}

} // namespace

void KNTL_TDloc_rect1(KNTarc *knt_ptr, KNTarc *knt_rect, int st_p, int end_p,
                      close_fn close_subchain, KNTID_wspace *ws) {
  search_setup S;
  if (!setup_search(&S, knt_ptr, knt_rect, st_p, end_p, close_subchain, ws,
                    "KNTLloc_shrtcnt_knot. knt_ptr is not correctly initialized!\n",
                    "KNTLloc_shrtcnt_knot. knt_rect is not correctly initialized!\n",
                    "KNTLloc_shrt_knot_rect1"))
    return;
  /* Coinciding bracket ends admit no arc (_check_inclusion rejects all),
   * and their window would be one column wider than the flag table. */
  if (S.brackets && st_p == end_p) {
    search_end(&S);
    return;
  }

  const int M = S.M, N = S.N;
  const int *idx = knt_rect->index;
  const int lst_p = S.brackets ? st_p : 0;
  const int wlen = S.brackets ? end_p - st_p + (end_p <= st_p ? M : 0) : M - 1;

  if ((long long)M * M > INT32_MAX) fail_alloc((long long)M * M, "In function KNTL_TDloc_rect1");
  KNTarc *arcs_array = _alloc_KNTarc_array(M * M, N, "In function KNTL_TDloc_rect1");
  short **f_matrix = s2t(M, M);
  for (int s = 0; s < M; s++)
    for (int j = 0; j < M; j++) f_matrix[s][j] = -1;
  if (S.brackets)
    f_matrix[lst_p][wlen] = 1;
  else
    for (int s = 0; s < M; s++) f_matrix[s][M - 1] = 1;

  int k = 0;
  for (int j = wlen; j >= 4; j--)
    if (!td_level(knt_ptr, idx, S, lst_p, wlen, j, f_matrix, arcs_array, &k, close_subchain, ws))
      break;

  /* Shortest first; equal lengths keep the order in which they were found. */
  std::vector<int> order(k);
  for (int i = 0; i < k; i++) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](int x, int y) { return arcs_array[x].len < arcs_array[y].len; });

  int knot_len = N;
  for (int i : order) {
    KNTarc *rec = &arcs_array[i];
    if (S.brackets && !_check_inclusion(rec->start, rec->end, st_p, end_p)) continue;
    const int klen = rec->len;
    if (klen > knot_len) break;
    rec->start = idx[rec->start];
    rec->end = idx[rec->end];
    KNTarc *res = KNTpush(knt_ptr, rec);
    res->arc_type = 'C';
    res->flag_arc_type = 1;
    res->knot_type = rec->knot_type;
    res->flag_knot_type = 1;
    snprintf(res->closure, sizeof res->closure, "%s", S.str_cls);
    snprintf(res->simplification, sizeof res->simplification, "Rectification");
    knot_len = klen;
  }

  free_s2t(f_matrix);
  free(arcs_array);
  search_end(&S);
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

void KNTLcentre_rotate_random(KNTarc *knt_ptr) {
  check_rotatable(knt_ptr);
  double V1, V2, s;
  do {
    V1 = ran2double_();
    V2 = ran2double_();
    s = V1 * V1 + V2 * V2;
  } while (s >= 1.0);
  /* A zero radius would leave no axis to normalise: draw it again (this only
   * changes the sequence in that case). */
  double dR;
  do dR = 2.0 * ran1double_();
  while (dR == 0.0);
  const double root = sqrt(1.0 - s);
  double axis[3] = {2.0 * dR * V1 * root, 2.0 * dR * V2 * root, dR * (1.0 - 2.0 * s)};
  const double theta = 3.141592653589793 * ran1double_();

  double **c = knt_ptr->coord;
  if (knt_ptr->len > 0) {
    const double b0[3] = {c[0][0], c[0][1], c[0][2]};
    for (int i = 0; i < knt_ptr->len; i++)
      for (int r = 0; r < 3; r++) c[i][r] -= b0[r];
  }
  KNTLrotate(knt_ptr, axis, theta);
}
