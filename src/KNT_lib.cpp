/* KNT_lib: candidate-arc arrays, knot searches and random rotation. */
#include "KNT_lib.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "messages.h"
#include "my_geom.h"
#include "my_memory.h"
#include "prng.h"

double **COORD_BUFFER = nullptr;

/* ------------------------------------------------------------------ */
/* Candidate arrays                                                   */
/* ------------------------------------------------------------------ */

static void _fail_alloc(long long n, const char *message)
{
  char text[1024];
  snprintf(text, sizeof text, "\nFailed to alloc arcs_array of size: %lld.\n%s\n", n,
           message ? message : "");
  failed(text);
}

/* Zeroed records from calloc, so a large array only costs touched pages. */
static KNTarc *_calloc_arcs(long long n, const char *message)
{
  if (n < 0 || (unsigned long long)n > SIZE_MAX / sizeof(KNTarc)) _fail_alloc(n, message);
  KNTarc *a = (KNTarc *)calloc(n > 0 ? (size_t)n : 1, sizeof(KNTarc));
  if (!a) _fail_alloc(n, message);
  return a;
}

KNTarc *_alloc_KNTarc_array(int array_len, int arc_len, const char *message)
{
  KNTarc *a = _calloc_arcs(array_len, message);
  for (int i = 0; i < array_len; i++) {
    a[i] = KNTarc_DEFAULT;
    a[i].len = arc_len;
  }
  return a;
}

int _compare_len(const void *a, const void *b)
{
  return ((const KNTarc *)a)->len - ((const KNTarc *)b)->len;
}

int _check_inclusion(int start, int end, int st_p, int end_p)
{
  if (st_p < end_p) return start >= st_p && end <= end_p && start <= end;
  if (st_p == end_p) return 0;
  if (start <= end) return end <= end_p || start >= st_p;
  return start >= st_p && end <= end_p;
}

/* Length in unrectified beads of the forward arc from bead a to bead b. */
static inline int _ring_len(int a, int b, int unsimp_len)
{
  int d = b - a;
  return d > 0 ? d : d + unsimp_len;
}

namespace {
struct arc_key {
  int len, start, end;
};
}

KNTarc *_create_sorted_KNTarc_array(int *out_array_len, KNTarc *knt_rect, int unsimp_len,
                                    int st_p, int end_p, const char *message)
{
  const int M = knt_rect->len;
  const long long n = (long long)M * M;
  char context[512];
  snprintf(context, sizeof context, "%s\nIn function _create_sorted_KNTarc_array.\n",
           message ? message : "");
  if (n > INT32_MAX) _fail_alloc(n, context);
  *out_array_len = (int)n;
  KNTarc *a = _calloc_arcs(n, context);

  /* Sort compact keys, then write the records once: ties fall in (start,
   * end) order, whatever the platform's qsort would do. */
  std::vector<arc_key> keys((size_t)n);
  const int *idx = knt_rect->index;
  const bool brackets = st_p >= 0 && end_p >= 0;
  for (int i = 0; i < M; i++)
    for (int j = 0; j < M; j++) {
      int len = _ring_len(idx[i], idx[j], unsimp_len);
      if (brackets) {
        bool inside;
        if (st_p < end_p)
          inside = st_p <= i && i < j && j <= end_p;
        else {
          bool i_out = i > end_p && i < st_p, j_out = j > end_p && j < st_p;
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

void buffer_init(double ***buff, int buffer_dim)
{
  if (*buff == nullptr) *buff = d2t(buffer_dim, 3);
}

void free_buffer(double ***buff)
{
  if (*buff != nullptr) {
    free_d2t(*buff);
    *buff = nullptr;
  }
}

/* ------------------------------------------------------------------ */
/* Searches                                                           */
/* ------------------------------------------------------------------ */

void KNTL_BUloc_rect1(KNTarc *, KNTarc *, int, int, KNTarc (*)(KNTarc *, int, int),
                      KNTID_wspace *)
{
}

void KNTL_UNSloc_rect1(KNTarc *, KNTarc *, int, int, KNTarc (*)(KNTarc *, int, int),
                       KNTID_wspace *)
{
}

void KNTL_TDloc_rect1(KNTarc *, KNTarc *, int, int, KNTarc (*)(KNTarc *, int, int),
                      KNTID_wspace *)
{
}

/* ------------------------------------------------------------------ */
/* Random rigid rotation                                              */
/* ------------------------------------------------------------------ */

static void _check_rotatable(const KNTarc *knt_ptr)
{
  if (knt_ptr == nullptr) failed("tryng to rotate a NULL knt_struct!\n");
  if (knt_ptr->is_init == 0) failed("tryng to rotate a non initialized knt_struct!\n");
  if (knt_ptr->coord == nullptr) failed("tryng to rotate an empty knt_struct!\n");
}

void KNTLrotate(KNTarc *knt_ptr, double *axis, double theta)
{
  _check_rotatable(knt_ptr);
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
    for (int r = 0; r < 3; r++) c[i][r] = R[r][0] * v[0] + R[r][1] * v[1] + R[r][2] * v[2] + orig[r];
  }
}

void KNTLcentre_rotate_random(KNTarc *knt_ptr)
{
  _check_rotatable(knt_ptr);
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
