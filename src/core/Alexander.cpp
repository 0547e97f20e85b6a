/* Alexander determinants of a closed polygon: crossing search, under-crossing
 * numbering, Alexander matrix, exact minor determinant, factor removal. */
#include "Alexander.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "exact_geom.h"
#include "messages.h"
#include "my_geom.h"
#include "my_memory.h"

typedef unsigned __int128 u128;

/* ---------- workspace ---------- */

namespace {

void *alx_xrealloc(void *p, size_t bytes) {
  void *q = realloc(p, bytes ? bytes : 1);
  if (!q) failed("unable to allocate memory for Alexander determinants computation \n");
  return q;
}

/* Room for D segments: the per-segment counts and row pointers. The crossing
 * rows themselves live in pools sized by the crossings (alx_store_crossings). */
void alx_reserve_segments(ALX_wspace *ws, int D) {
  if (D <= ws->matrix_dim) return;
  const size_t n = (size_t)D;
  ws->intersec = (int *)alx_xrealloc(ws->intersec, n * sizeof(int));
  for (int s = ws->matrix_dim; s < D; s++) ws->intersec[s] = 0;
  ws->type = (int **)alx_xrealloc(ws->type, n * sizeof(int *));
  ws->sign = (int **)alx_xrealloc(ws->sign, n * sizeof(int *));
  ws->cross = (int **)alx_xrealloc(ws->cross, n * sizeof(int *));
  ws->x_in = (double **)alx_xrealloc(ws->x_in, n * sizeof(double *));
  ws->matrix_dim = D;
  ws->n_crossing = D;
}

} // namespace

ALX_wspace *ALX_wspace_alloc(int size) {
  ALX_wspace *ws = (ALX_wspace *)calloc(1, sizeof(ALX_wspace));
  if (!ws) failed("unable to allocate memory for Alexander determinants computation \n");
  /* 4 * size must not overflow; only O(D) is reserved here. */
  alx_reserve_segments(ws, size > ALX_MAX_DIM / 4 ? ALX_MAX_DIM : (size > 0 ? 4 * size : 1));
  return ws;
}

void ALX_free_wspace(ALX_wspace *ws) {
  if (!ws) return;
  free(ws->intersec);
  free(ws->type);
  free(ws->sign);
  free(ws->cross);
  free(ws->x_in);
  free(ws->mat_nnz);
  free(ws->mat_col);
  free(ws->mat_val);
  free(ws->pool_i);
  free(ws->pool_x);
  free(ws->found_i);
  free(ws->found_t);
  free(ws->ex_nnz);
  free(ws->ex_col);
  free(ws->ex_val);
  free(ws->ex_mod);
  free(ws->ex_row);
  free(ws->ex_nzj);
  free(ws->ex_piv);
  free(ws->ex_lrow);
  free(ws->ex_lnext);
  free(ws->ex_lcol);
  free(ws->ex_lrnext);
  free(ws->primes);
  free(ws->ex_res);
  free(ws->ex_big);
  free(ws->ex_big2);
  free(ws->ex_seg);
  free(ws);
}

namespace {

/* Entries for a dense square of side m, with room to spare so that slowly
 * growing sizes do not reallocate each time; 0 when it does not fit size_t. */
size_t alx_square_room(int m) {
  const size_t side = (size_t)m + (size_t)m / 8;
  return side > ((size_t)-1 >> 4) / side ? 0 : side * side;
}

/* Scratch of the exact determinant of an m x m minor. The dense minor
 * (m * m residues) is the one large block; false, with nothing lost, when it
 * cannot be had. */
bool alx_scratch(ALX_wspace *ws, int m) {
  if ((size_t)m * (size_t)m > ws->ex_mod_cap) {
    const size_t room = alx_square_room(m);
    /* zero, as alx_det_mod leaves it: it clears only the entries it used */
    uint64_t *block = room ? (uint64_t *)calloc(room, sizeof(uint64_t)) : nullptr;
    if (!block) return false;
    free(ws->ex_mod);
    ws->ex_mod = block;
    ws->ex_mod_cap = room;
  }
  if (m <= ws->ex_dim) return true;
  int c = ws->ex_dim > 0 ? ws->ex_dim : 16;
  while (c < m) c *= 2;
  size_t n = (size_t)c;
  ws->ex_nnz = (int *)alx_xrealloc(ws->ex_nnz, n * sizeof(int));
  ws->ex_col = (int *)alx_xrealloc(ws->ex_col, 3 * n * sizeof(int));
  ws->ex_val = (int *)alx_xrealloc(ws->ex_val, 3 * n * sizeof(int));
  ws->ex_row = (uint64_t **)alx_xrealloc(ws->ex_row, n * sizeof(uint64_t *));
  ws->ex_nzj = (int *)alx_xrealloc(ws->ex_nzj, n * sizeof(int));
  ws->ex_piv = (int *)alx_xrealloc(ws->ex_piv, (10 * n + 1) * sizeof(int));
  ws->ex_dim = c;
  return true;
}

/* Room for the n sparse rows of the Alexander matrix (three entries each);
 * false, with nothing lost, when it cannot be had. */
bool alx_matrix(ALX_wspace *ws, int n) {
  if (n <= ws->mat_dim) return true;
  const size_t side = (size_t)n + (size_t)n / 8;
  int *nnz = (int *)malloc(side * sizeof(int));
  int *col = (int *)malloc(3 * side * sizeof(int));
  int *val = (int *)malloc(3 * side * sizeof(int));
  if (!nnz || !col || !val) {
    free(nnz);
    free(col);
    free(val);
    return false;
  }
  free(ws->mat_nnz);
  free(ws->mat_col);
  free(ws->mat_val);
  ws->mat_nnz = nnz;
  ws->mat_col = col;
  ws->mat_val = val;
  ws->mat_dim = (int)side;
  return true;
}

} // namespace

/* ---------- the matrix as a dense block ---------- */

void ALX_matrix_block(const ALX_wspace *ws, int rows, int cols, double **a) {
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < cols; c++) a[r][c] = 0.0;
  for (int r = 0; r < rows && r < ws->mat_n; r++)
    for (int e = 0; e < ws->mat_nnz[r]; e++) /* a later entry in a column overwrites */
      if (ws->mat_col[3 * r + e] < cols) a[r][ws->mat_col[3 * r + e]] = ws->mat_val[3 * r + e];
}

/* ---------- floating-point determinant ---------- */

double ALX_detalex(double **a, int n) {
  if (n <= 0) return 1.0;
  double *vv = d1t(n);
  for (int i = 0; i < n; i++) {
    double big = 0.0;
    for (int j = 0; j < n; j++) {
      double v = fabs(a[i][j]);
      if (v > big) big = v;
    }
    if (big == 0.0) {
      free_d1t(vv);
      return 0.0;
    }
    vv[i] = 1.0 / big;
  }
  double d = 1.0;
  for (int j = 0; j < n; j++) {
    for (int i = 0; i < j; i++) {
      double sum = a[i][j];
      for (int k = 0; k < i; k++) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    double big = 0.0;
    int imax = j;
    for (int i = j; i < n; i++) {
      double sum = a[i][j];
      for (int k = 0; k < j; k++) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
      double dum = vv[i] * fabs(sum);
      if (dum >= big) {
        big = dum;
        imax = i;
      }
    }
    if (imax != j) {
      for (int k = 0; k < n; k++) {
        double dum = a[imax][k];
        a[imax][k] = a[j][k];
        a[j][k] = dum;
      }
      d = -d;
      vv[imax] = vv[j];
    }
    if (a[j][j] == 0.0) a[j][j] = 1e-20;
    if (j < n - 1) {
      double dum = 1.0 / a[j][j];
      for (int i = j + 1; i < n; i++) a[i][j] *= dum;
    }
  }
  for (int i = 0; i < n; i++) d *= a[i][i];
  free_d1t(vv);
  return d;
}

int ALX_round_det(double det, int T) {
  if (!std::isfinite(det))
    return INT_MAX; // scaling would never end (inf) or the cast be undefined (NaN)
  while (fabs(det) > 1048000.0) det *= 0.0009765625;
  int v = (int)(det >= 0 ? det + 0.49 : det - 0.49);
  if ((T < -1 || T > 1) && v != 0) // dividing by 0 or +-1 would never end
    while (v % T == 0) v /= T;
  return v < 0 ? -v : v;
}

/* ---------- arithmetic modulo a prime below 2^62 (Montgomery form) ---------- */

namespace {

struct Mont {
  uint64_t p, ninv, r2, one;
  explicit Mont(uint64_t p_) : p(p_) {
    uint64_t inv = p; // Newton iteration for p^-1 mod 2^64
    for (int i = 0; i < 5; i++) inv *= 2 - p * inv;
    ninv = 0 - inv;
    uint64_t r = (uint64_t)(((u128)1 << 64) % p);
    one = r;
    r2 = (uint64_t)((u128)r * r % p);
  }
  uint64_t mul(uint64_t a, uint64_t b) const {
    const uint64_t u = mul_lazy(a, b);
    return u >= p ? u - p : u;
  }
  /* The product in [0, 2p) for a, b in [0, 2p): (ab + mp) / 2^64 < 2p as
   * p < 2^62. Chains of products reduce once, at their end. */
  uint64_t mul_lazy(uint64_t a, uint64_t b) const {
    u128 t = (u128)a * b;
    uint64_t m = (uint64_t)t * ninv;
    return (uint64_t)((t + (u128)m * p) >> 64);
  }
  uint64_t sub(uint64_t a, uint64_t b) const { return a >= b ? a - b : a + p - b; }
  uint64_t to(int64_t x) const {
    int64_t r = x % (int64_t)p;
    if (r < 0) r += (int64_t)p;
    return mul((uint64_t)r, r2);
  }
  uint64_t from(uint64_t a) const { return mul(a, 1); }
  uint64_t pow(uint64_t a, uint64_t e) const {
    uint64_t r = one;
    while (e) {
      if (e & 1) r = mul_lazy(r, a);
      a = mul_lazy(a, a);
      e >>= 1;
    }
    return r >= p ? r - p : r;
  }
  uint64_t inv(uint64_t a) const { return pow(a, p - 2); }
};

uint64_t mulmod(uint64_t a, uint64_t b, uint64_t m) { return (uint64_t)((u128)a * b % m); }

bool is_prime64(uint64_t n) {
  static const uint64_t small[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
  for (uint64_t q : small)
    if (n % q == 0) return n == q;
  uint64_t d = n - 1;
  int s = 0;
  while (!(d & 1)) d >>= 1, s++;
  for (uint64_t a : small) {
    uint64_t x = 1, b = a, e = d;
    while (e) {
      if (e & 1) x = mulmod(x, b, n);
      b = mulmod(b, b, n);
      e >>= 1;
    }
    if (x == 1 || x == n - 1) continue;
    bool comp = true;
    for (int r = 1; r < s && comp; r++) {
      x = mulmod(x, x, n);
      if (x == n - 1) comp = false;
    }
    if (comp) return false;
  }
  return true;
}

/* Primes are taken downwards from 2^62; each exceeds 2^61. */
void alx_need_primes(ALX_wspace *ws, int k) {
  if (k > ws->prime_cap) {
    int c = ws->prime_cap > 0 ? ws->prime_cap : 4;
    while (c < k) c *= 2;
    ws->primes = (uint64_t *)alx_xrealloc(ws->primes, c * sizeof(uint64_t));
    ws->ex_res = (uint64_t *)alx_xrealloc(ws->ex_res, (c + 2) * sizeof(uint64_t));
    ws->ex_big = (uint64_t *)alx_xrealloc(ws->ex_big, (c + 2) * sizeof(uint64_t));
    ws->ex_big2 = (uint64_t *)alx_xrealloc(ws->ex_big2, (c + 2) * sizeof(uint64_t));
    ws->prime_cap = c;
  }
  uint64_t cand = ws->n_primes ? ws->primes[ws->n_primes - 1] - 2 : ((uint64_t)1 << 62) - 1;
  while (ws->n_primes < k) {
    while (!is_prime64(cand)) cand -= 2;
    ws->primes[ws->n_primes++] = cand;
    cand -= 2;
  }
}

/* Parity of the permutation k -> perm[k] of 0 .. m-1 (perm is consumed). */
bool odd_permutation(int *perm, int m) {
  bool odd = false;
  for (int k = 0; k < m; k++) {
    while (perm[k] != k) {
      const int j = perm[k];
      perm[k] = perm[j];
      perm[j] = j;
      odd = !odd;
    }
  }
  return odd;
}

/* Doubles the entry-list pool (1024 entries to begin with). */
void alx_list_grow(ALX_wspace *ws) {
  if (ws->ex_lcap > INT_MAX / 2)
    failed("unable to allocate memory for Alexander determinants computation \n");
  const int cap = ws->ex_lcap > 0 ? 2 * ws->ex_lcap : 1024;
  ws->ex_lrow = (int *)alx_xrealloc(ws->ex_lrow, (size_t)cap * sizeof(int));
  ws->ex_lnext = (int *)alx_xrealloc(ws->ex_lnext, (size_t)cap * sizeof(int));
  ws->ex_lcol = (int *)alx_xrealloc(ws->ex_lcol, (size_t)cap * sizeof(int));
  ws->ex_lrnext = (int *)alx_xrealloc(ws->ex_lrnext, (size_t)cap * sizeof(int));
  ws->ex_lcap = cap;
}

/* Inverse of a pivot modulo p. Pivots that are entries of the matrix are
 * +-1, +-T or +-(1 - T): those are inverted once per prime. */
struct AlxPivotInverse {
  const Mont &M;
  uint64_t p, minus_one, mT, m1T, inv_mT = 0, inv_m1T = 0;
  AlxPivotInverse(const Mont &mont, uint64_t prime, int T)
      : M(mont),
        p(prime),
        minus_one(prime - mont.one),
        mT(mont.to(-(int64_t)T)),
        m1T(mont.to(1 - (int64_t)T)) {}
  uint64_t operator()(uint64_t pk) {
    if (pk == M.one || pk == minus_one) return pk;
    if (pk == mT || pk == p - mT) {
      if (!inv_mT) inv_mT = M.inv(mT);
      return pk == mT ? inv_mT : p - inv_mT;
    }
    if (pk == m1T || pk == p - m1T) {
      if (!inv_m1T) inv_m1T = M.inv(m1T);
      return pk == m1T ? inv_m1T : p - inv_m1T;
    }
    return M.inv(pk);
  }
};

/* Columns of the minor in buckets by their count of non-zeros (doubly
 * linked), so that the sparsest column is found without a scan. */
struct AlxBuckets {
  int *head, *next, *prev, lo; /* lo: no bucket below it holds a column */
  void insert(int c, int n) {
    next[c] = head[n];
    prev[c] = -1;
    if (head[n] >= 0) prev[head[n]] = c;
    head[n] = c;
    if (n < lo) lo = n;
  }
  void remove(int c, int n) {
    if (prev[c] >= 0)
      next[prev[c]] = next[c];
    else
      head[n] = next[c];
    if (next[c] >= 0) prev[next[c]] = prev[c];
  }
  int sparsest() {
    while (head[lo] < 0) lo++;
    return head[lo];
  }
};

/* Entry (r, c) has become non-zero: onto the lists of column c and row r
 * (the pool grows as needed). */
inline void alx_list_push(ALX_wspace *ws, int *n, int *chead, int *rhead, int r, int c) {
  if (*n == ws->ex_lcap) alx_list_grow(ws);
  ws->ex_lrow[*n] = r;
  ws->ex_lnext[*n] = chead[c];
  chead[c] = *n;
  ws->ex_lcol[*n] = c;
  ws->ex_lrnext[*n] = rhead[r];
  rhead[r] = (*n)++;
}

/* Determinant of the m x m sparse minor (ex_nnz/ex_col/ex_val) modulo p, by
 * Gaussian elimination. Each step pivots on the remaining column with the
 * fewest non-zeros, in its row with the fewest: on these matrices (three
 * entries a row) that keeps the fill-in, and so the work, small. Any pivot
 * order gives the same residue; the sign follows from the two orders.
 * The values live in the dense ex_mod, the pattern in lists of the entries
 * each row and each column has held, so that a step costs what its pivot's
 * row and column hold, not the size of the minor. Returns the residue in
 * [0, p). */
uint64_t alx_det_mod(ALX_wspace *ws, int m, uint64_t p, int T) {
  const Mont M(p);
  uint64_t **row = ws->ex_row;           /* ex_mod is zero: only the entries set below are not */
  int *rnz = ws->ex_piv, *cnz = rnz + m; /* non-zeros of the active rows; rnz -1: done */
  int *row_of = cnz + m, *col_of = row_of + m; /* pivot order: step -> row, column */
  /* The lists hold every entry that has been non-zero (it may have cancelled
   * since, or its row or column been eliminated: the value tells; an entry
   * may be listed twice), so a step visits only its pivot's row and column. */
  int *chead = col_of + m, *rhead = chead + m, *seen = rhead + m, listed = 0;
  AlxBuckets bk{seen + m, seen + 2 * m + 1, seen + 3 * m + 1, 0};
  for (int r = 0; r < m; r++) cnz[r] = 0, chead[r] = rhead[r] = -1, seen[r] = -1;
  for (int r = 0; r < m; r++) {
    row[r] = ws->ex_mod + (size_t)r * m;
    rnz[r] = 0;
    for (int e = 0; e < ws->ex_nnz[r]; e++)
      row[r][ws->ex_col[3 * r + e]] = M.to(ws->ex_val[3 * r + e]);
    for (int e = 0; e < ws->ex_nnz[r]; e++) {
      const int c = ws->ex_col[3 * r + e];
      if (!row[r][c] || seen[c] == r) continue;
      seen[c] = r;
      rnz[r]++, cnz[c]++;
      alx_list_push(ws, &listed, chead, rhead, r, c);
    }
  }
  for (int c = 0; c <= m; c++) bk.head[c] = -1;
  for (int c = 0; c < m; c++) bk.insert(c, cnz[c]), seen[c] = -1;
  AlxPivotInverse inverse(M, p, T);
  uint64_t det = M.one;
  int *nzj = ws->ex_nzj;
  for (int k = 0; k < m; k++) {
    const int j = bk.sparsest();
    if (cnz[j] == 0) { /* singular; the active rows' listed entries hold the only non-zeros */
      for (int r = 0; r < m; r++)
        if (rnz[r] >= 0)
          for (int e = rhead[r]; e >= 0; e = ws->ex_lrnext[e]) row[r][ws->ex_lcol[e]] = 0;
      return 0;
    }
    bk.remove(j, cnz[j]);
    int i = -1;
    for (int e = chead[j]; e >= 0; e = ws->ex_lnext[e]) {
      const int r = ws->ex_lrow[e];
      if (row[r][j] && (i < 0 || rnz[r] < rnz[i])) i = r;
    }
    row_of[k] = i;
    col_of[k] = j;
    const uint64_t *ri = row[i];
    const uint64_t pk = ri[j];
    det = M.mul(det, pk);
    int nj = 0;
    seen[j] = k;
    for (int e = rhead[i]; e >= 0; e = ws->ex_lrnext[e]) {
      const int c = ws->ex_lcol[e];
      if (!ri[c] || seen[c] == k) continue;
      seen[c] = k;
      nzj[nj++] = c;
      bk.remove(c, cnz[c]);
      bk.insert(c, --cnz[c]);
    }
    rnz[i] = -1;
    const uint64_t ipk = inverse(pk);
    for (int l = chead[j]; l >= 0; l = ws->ex_lnext[l]) {
      const int a = ws->ex_lrow[l];
      uint64_t *rr = row[a];
      if (a == i || rr[j] == 0) continue; /* done pivots are cleared */
      const uint64_t f = M.mul(rr[j], ipk);
      rr[j] = 0;
      int &nz = rnz[a];
      nz--;
      for (int e = 0; e < nj; e++) {
        const int c = nzj[e];
        const uint64_t old = rr[c], now = M.sub(old, M.mul(f, ri[c]));
        rr[c] = now;
        if (!old != !now) {
          const int d = now ? 1 : -1;
          nz += d;
          bk.remove(c, cnz[c]);
          cnz[c] += d;
          bk.insert(c, cnz[c]);
          if (now) alx_list_push(ws, &listed, chead, rhead, a, c);
        }
      }
    }
    /* Row i is done with; its only non-zeros are at j and nzj (its entries in
     * the columns eliminated before were cleared then). */
    row[i][j] = 0;
    for (int e = 0; e < nj; e++) row[i][nzj[e]] = 0;
  }
  const bool neg = odd_permutation(row_of, m) != odd_permutation(col_of, m);
  det = M.from(det);
  return neg && det ? p - det : det;
}

/* The elimination of a minor as a program over the slots of its entries
 * (the non-zeros it starts with, then those the fill-in makes): the pivot
 * order and the fill-in are found once, from the pattern, and the program
 * then runs for every prime with no search and in a compact block. Entries
 * are kept where they cancel, so the program holds for every prime whose
 * pivots are not zero; a run that meets a zero pivot says so. */
struct AlxProgram {
  std::vector<int> init_slot, init_val; /* the minor's entries, in its order */
  int n_slots = 0;
  std::vector<int> pivot;   /* per step: slot of the pivot */
  std::vector<int> src_end; /* per step: end of its slots in src */
  std::vector<int> src;     /* the pivot row's other slots */
  std::vector<int> tgt_end; /* per step: end of its slots in tgt */
  std::vector<int> tgt;     /* per row below the pivot: the slot in the pivot's
                               column, then one slot per entry of src */
  bool odd = false;         /* sign of the row and column orders */
};

/* Entries of a program's tgt past which it is not worth its memory (heavy
 * fill-in): the minor is then eliminated anew for each prime. */
size_t alx_program_room(int m) { return (size_t)64 * (size_t)m + ((size_t)1 << 22); }

/* Finds the program of the m x m sparse minor: pivots as alx_det_mod
 * chooses them, counting every entry that has been filled (cancelled or
 * not); each pivot is not zero modulo primes[0]. False when one must be
 * zero there, the pattern is singular, the program outgrows its room or
 * its memory cannot be had; ex_mod, which holds slot + 1 meanwhile, is left
 * zero in every case. */
bool alx_program_build(ALX_wspace *ws, int m, AlxProgram *pg) {
  const Mont M(ws->primes[0]);
  const size_t room = alx_program_room(m);
  uint64_t **row = ws->ex_row;
  int *rnz = ws->ex_piv, *cnz = rnz + m;
  int *row_of = cnz + m, *col_of = row_of + m;
  int *chead = col_of + m, *rhead = chead + m, *seen = rhead + m, listed = 0;
  AlxBuckets bk{seen + m, seen + 2 * m + 1, seen + 3 * m + 1, 0};
  std::vector<uint64_t> val; /* values modulo primes[0], by slot */
  for (int r = 0; r < m; r++) cnz[r] = 0, rnz[r] = 0, chead[r] = rhead[r] = -1;
  bool ok = true;
  try {
    for (int r = 0; r < m; r++) {
      row[r] = ws->ex_mod + (size_t)r * m;
      for (int e = 0; e < ws->ex_nnz[r]; e++) {
        const int c = ws->ex_col[3 * r + e], v = ws->ex_val[3 * r + e];
        if (!row[r][c]) { /* a repeated column overwrites, as in alx_det_mod */
          row[r][c] = (uint64_t)++pg->n_slots;
          val.push_back(0);
          rnz[r]++, cnz[c]++;
          alx_list_push(ws, &listed, chead, rhead, r, c);
        }
        pg->init_slot.push_back((int)row[r][c] - 1);
        pg->init_val.push_back(v);
        val[row[r][c] - 1] = M.to(v);
      }
    }
    for (int c = 0; c <= m; c++) bk.head[c] = -1;
    for (int c = 0; c < m; c++) bk.insert(c, cnz[c]);
    int *nzj = ws->ex_nzj, *nzs = seen; /* slots of the pivot row, as nzj */
    for (int k = 0; k < m && ok; k++) {
      const int j = bk.sparsest();
      int i = -1;
      for (int e = chead[j]; e >= 0; e = ws->ex_lnext[e]) {
        const int r = ws->ex_lrow[e];
        if (row[r][j] && val[row[r][j] - 1] && (i < 0 || rnz[r] < rnz[i])) i = r;
      }
      if (i < 0) { /* zero modulo primes[0] */
        ok = false;
        break;
      }
      bk.remove(j, cnz[j]);
      row_of[k] = i;
      col_of[k] = j;
      uint64_t *ri = row[i];
      const int ps = (int)ri[j] - 1;
      pg->pivot.push_back(ps);
      int nj = 0;
      for (int e = rhead[i]; e >= 0; e = ws->ex_lrnext[e]) {
        const int c = ws->ex_lcol[e];
        if (!ri[c] || c == j) continue; /* eliminated before */
        nzj[nj] = c;
        nzs[nj++] = (int)ri[c] - 1;
        pg->src.push_back((int)ri[c] - 1);
        bk.remove(c, cnz[c]);
        bk.insert(c, --cnz[c]);
      }
      pg->src_end.push_back((int)pg->src.size());
      const uint64_t ipk = M.inv(val[ps]);
      for (int l = chead[j]; l >= 0; l = ws->ex_lnext[l]) {
        const int a = ws->ex_lrow[l];
        uint64_t *rr = row[a];
        if (a == i || !rr[j]) continue;
        if (pg->tgt.size() > room) {
          ok = false;
          break;
        }
        const uint64_t f = M.mul(val[rr[j] - 1], ipk);
        pg->tgt.push_back((int)rr[j] - 1);
        rr[j] = 0;
        rnz[a]--;
        for (int e = 0; e < nj; e++) {
          const int c = nzj[e];
          if (!rr[c]) { /* fill-in */
            rr[c] = (uint64_t)++pg->n_slots;
            val.push_back(0);
            rnz[a]++;
            bk.remove(c, cnz[c]);
            bk.insert(c, ++cnz[c]);
            alx_list_push(ws, &listed, chead, rhead, a, c);
          }
          uint64_t &v = val[rr[c] - 1];
          v = M.sub(v, M.mul(f, val[nzs[e]]));
          pg->tgt.push_back((int)rr[c] - 1);
        }
      }
      if (!ok) break;
      pg->tgt_end.push_back((int)pg->tgt.size());
      ri[j] = 0;
      for (int e = 0; e < nj; e++) ri[nzj[e]] = 0;
      rnz[i] = -1;
    }
  } catch (const std::bad_alloc &) {
    ok = false;
  }
  for (int r = 0; r < m; r++) /* what is left when the build stopped early */
    if (rnz[r] >= 0)
      for (int e = rhead[r]; e >= 0; e = ws->ex_lrnext[e]) row[r][ws->ex_lcol[e]] = 0;
  if (ok) pg->odd = odd_permutation(row_of, m) != odd_permutation(col_of, m);
  return ok;
}

/* Runs the program modulo p into *det (in [0, p)); false, with *det
 * unset, when a pivot is zero modulo p. */
bool alx_program_run(const AlxProgram &pg, uint64_t p, int T, std::vector<uint64_t> &v,
                     uint64_t *det) {
  const Mont M(p);
  v.assign((size_t)pg.n_slots, 0);
  for (size_t e = 0; e < pg.init_slot.size(); e++) v[pg.init_slot[e]] = M.to(pg.init_val[e]);
  AlxPivotInverse inverse(M, p, T);
  uint64_t d = M.one;
  const int *src = pg.src.data(), *tgt = pg.tgt.data();
  int s0 = 0, t0 = 0;
  for (size_t k = 0; k < pg.pivot.size(); k++) {
    const uint64_t pk = v[pg.pivot[k]];
    if (!pk) return false;
    d = M.mul(d, pk);
    const uint64_t ipk = inverse(pk);
    const int s1 = pg.src_end[k], t1 = pg.tgt_end[k], nj = s1 - s0;
    for (int t = t0; t < t1; t += nj + 1) {
      const uint64_t f = M.mul(v[tgt[t]], ipk);
      for (int e = 0; e < nj; e++) {
        uint64_t &x = v[tgt[t + 1 + e]];
        x = M.sub(x, M.mul(f, v[src[s0 + e]]));
      }
    }
    s0 = s1;
    t0 = t1;
  }
  d = M.from(d);
  *det = pg.odd && d ? p - d : d;
  return true;
}

/* The k residues of the minor: through one program when it can be had,
 * else (and for any prime where one of its pivots is zero) by eliminating
 * anew. */
void alx_residues(ALX_wspace *ws, int m, int k, int T) {
  AlxProgram pg;
  const bool have = alx_program_build(ws, m, &pg);
  std::vector<uint64_t> v;
  for (int i = 0; i < k; i++) {
    const uint64_t p = ws->primes[i];
    bool done = false;
    try {
      done = have && alx_program_run(pg, p, T, v, &ws->ex_res[i]);
    } catch (const std::bad_alloc &) {
      done = false;
    }
    if (!done) ws->ex_res[i] = alx_det_mod(ws, m, p, T);
  }
}

/* ---------- small non-negative big integers (little-endian 64-bit limbs) ---------- */

int alx_big_mul_add(uint64_t *x, int len, uint64_t mul, uint64_t add) {
  u128 carry = add;
  for (int i = 0; i < len; i++) {
    u128 t = (u128)x[i] * mul + carry;
    x[i] = (uint64_t)t;
    carry = t >> 64;
  }
  if (carry) x[len++] = (uint64_t)carry;
  return len;
}

int alx_big_cmp(const uint64_t *a, int la, const uint64_t *b, int lb) {
  if (la != lb) return la < lb ? -1 : 1;
  for (int i = la - 1; i >= 0; i--)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

/* a = b - a for b >= a; returns the new length. */
int alx_big_rsub(uint64_t *a, int la, const uint64_t *b, int lb) {
  uint64_t borrow = 0;
  for (int i = 0; i < lb; i++) {
    uint64_t ai = i < la ? a[i] : 0;
    u128 t = (u128)b[i] - ai - borrow;
    a[i] = (uint64_t)t;
    borrow = (uint64_t)(t >> 64) ? 1 : 0;
  }
  while (lb > 0 && a[lb - 1] == 0) lb--;
  return lb;
}

/* x / d in place if d divides x exactly; returns false (x unchanged) else. */
bool alx_big_div_exact(uint64_t *x, int *len, uint64_t d, uint64_t *tmp) {
  u128 rem = 0;
  for (int i = *len - 1; i >= 0; i--) {
    u128 cur = (rem << 64) | x[i];
    tmp[i] = (uint64_t)(cur / d);
    rem = cur % d;
  }
  if (rem) return false;
  int l = *len;
  while (l > 0 && tmp[l - 1] == 0) l--;
  memcpy(x, tmp, l * sizeof(uint64_t));
  *len = l;
  return true;
}

/* |d| with the factors of T removed, saturated to INT_MAX; 0 for d = 0. */
int alx_reduce_i64(int64_t d, int T) {
  if (d == 0) return 0;
  if (T < -1 || T > 1)
    while (d % T == 0) d /= T;
  uint64_t a = d < 0 ? 0 - (uint64_t)d : (uint64_t)d;
  return a > (uint64_t)INT_MAX ? INT_MAX : (int)a;
}

/* Joins the k residues (Garner), takes the symmetric representative and
 * removes the factors of T. */
int alx_reduce_crt(ALX_wspace *ws, int k, int T) {
  const uint64_t *p = ws->primes;
  uint64_t *c = ws->ex_res; // becomes the mixed-radix digits
  for (int i = 1; i < k; i++) {
    const Mont M(p[i]);
    uint64_t x = M.to((int64_t)(c[i] % p[i]));
    // x = (c_i - (c_0 + c_1 p_0 + ...)) / (p_0 ... p_{i-1}) mod p_i
    uint64_t acc = 0, prod = M.one;
    for (int j = 0; j < i; j++) {
      acc = (acc + M.mul(M.to((int64_t)(c[j] % p[i])), prod)) % p[i];
      prod = M.mul(prod, M.to((int64_t)(p[j] % p[i])));
    }
    x = M.mul(M.sub(x, acc), M.inv(prod));
    c[i] = M.from(x);
  }
  uint64_t *big = ws->ex_big, *mod = ws->ex_big2;
  int lb = 1, lm = 1;
  big[0] = c[k - 1];
  for (int i = k - 2; i >= 0; i--) lb = alx_big_mul_add(big, lb, p[i], c[i]);
  while (lb > 0 && big[lb - 1] == 0) lb--;
  if (lb == 0) return 0;
  mod[0] = 1;
  for (int i = 0; i < k; i++) lm = alx_big_mul_add(mod, lm, p[i], 0);
  // big > mod / 2  <=>  2 big > mod: then the value is negative, |v| = mod - big
  uint64_t *twice = ws->ex_res; // digits are no longer needed (k + 2 limbs)
  memcpy(twice, big, lb * sizeof(uint64_t));
  int lt = alx_big_mul_add(twice, lb, 2, 0);
  if (alx_big_cmp(twice, lt, mod, lm) > 0) lb = alx_big_rsub(big, lb, mod, lm);
  if (T < -1 || T > 1) {
    const uint64_t aT = (uint64_t)(T < 0 ? -(int64_t)T : T);
    while (alx_big_div_exact(big, &lb, aT, twice)) {}
  }
  if (lb > 1 || big[0] > (uint64_t)INT_MAX) return INT_MAX;
  return (int)big[0];
}

/* Exact normalised determinant of the (m x m) sparse minor at T. */
int alx_exact_value(ALX_wspace *ws, int m, int T) {
  if (m <= 0) return alx_reduce_i64(1, T);
  double bits = 1.0; // log2 of twice the Hadamard bound
  for (int r = 0; r < m; r++) {
    long s = 0;
    for (int e = 0; e < ws->ex_nnz[r]; e++)
      s += (long)ws->ex_val[3 * r + e] * ws->ex_val[3 * r + e];
    if (s == 0) return 0;
    bits += 0.5 * log2((double)s);
  }
  const int k = (int)(bits / 61.0) + 1; // each prime exceeds 2^61
  alx_need_primes(ws, k);
  if (k == 1) {
    uint64_t p = ws->primes[0];
    uint64_t r = alx_det_mod(ws, m, p, T);
    int64_t d = r > p / 2 ? -(int64_t)(p - r) : (int64_t)r;
    return alx_reduce_i64(d, T);
  }
  if (k == 2)
    for (int i = 0; i < k; i++) ws->ex_res[i] = alx_det_mod(ws, m, ws->primes[i], T);
  else
    alx_residues(ws, m, k, T);
  return alx_reduce_crt(ws, k, T);
}

} // namespace

int ALX_exact_det(double **a, int m, int T, ALX_wspace *ws) {
  if (m <= 0) return alx_exact_value(ws, 0, T);
  if (!alx_scratch(ws, m))
    failed("unable to allocate memory for Alexander determinants computation \n");
  for (int r = 0; r < m; r++) {
    int k = 0;
    for (int c = 0; c < m; c++) {
      if (a[r][c] == 0.0) continue;
      if (k == 3 || !(fabs(a[r][c]) <= 1e9) || a[r][c] != trunc(a[r][c]))
        failed("ALX_exact_det: a row holds more than three non-zeros or a non-integer\n");
      ws->ex_col[3 * r + k] = c;
      ws->ex_val[3 * r + k] = (int)a[r][c];
      k++;
    }
    ws->ex_nnz[r] = k;
  }
  return alx_exact_value(ws, m, T);
}

/* ---------- crossings, numbering, matrix ---------- */

/* Consecutive segments lie close together: their x-ranges are tested in
 * blocks first. */
#define ALX_BLOCK 16

namespace {

inline double alx_min(double a, double b) { return a < b ? a : b; }
inline double alx_max(double a, double b) { return a > b ? a : b; }

/* Room for k found crossings: per crossing i, j, s, tau and ti, tj. */
void alx_reserve_found(ALX_wspace *ws, int k) {
  if (k <= ws->found_cap) return;
  int c = ws->found_cap > 0 ? ws->found_cap : 256;
  while (c < k) c = c > INT_MAX / 2 ? INT_MAX : 2 * c;
  ws->found_i = (int *)alx_xrealloc(ws->found_i, 4 * (size_t)c * sizeof(int));
  ws->found_t = (double *)alx_xrealloc(ws->found_t, 2 * (size_t)c * sizeof(double));
  ws->found_cap = c;
}

/* Rounding bound of the crossing's x: X comes from products of coordinates
 * (c = (y0 x1 - y1 x0) / L, error about eps scale^2 / L), divided by w. */
inline double alx_x_bound(const double *ei, const double *ej, double w, double scale) {
  return 16.0 * DBL_EPSILON * scale * (2.0 + scale / ei[6] + scale / ej[6]) / fabs(w);
}

/* 1 when X lies strictly inside both x-ranges, 0 when not; -1 when it lies
 * within its rounding bound of a range's end, where only the exact test
 * tells (a crossing at a segment's end, as a taut polygon has where one
 * segment passes by another's bead). */
int alx_x_inside(double X, const double *ei, const double *ej, double w, double scale) {
  const bool in = ei[0] < X && X < ei[1] && ej[0] < X && X < ej[1];
  const double m = alx_min(alx_min(X - ei[0], ei[1] - X), alx_min(X - ej[0], ej[1] - X));
  if (fabs(m) > alx_x_bound(ei, ej, w, scale)) return in ? 1 : 0;
  return -1;
}

/* Exact test: the projections of a0 a1 and b0 b1 cross at a point inside
 * both (each segment's ends strictly on both sides of the other's line).
 * A segment with no extent in x never crosses, as in the test on X. */
bool alx_cross_exact(const double *a0, const double *a1, const double *b0, const double *b1) {
  if (a0[0] == a1[0] || b0[0] == b1[0]) return false;
  const int s0 = exact_orient2d(a1, b0, a0, 0, 1), s1 = exact_orient2d(a1, b1, a0, 0, 1);
  const int r0 = exact_orient2d(b1, a0, b0, 0, 1), r1 = exact_orient2d(b1, a1, b0, 0, 1);
  return s0 * s1 < 0 && r0 * r1 < 0;
}

/* Over or under: +1 when segment i (a0 a1) passes above segment j (b0 b1)
 * where they cross in projection, from the computed heights; where their
 * difference lies within its rounding bound (the bound of X carried into
 * both heights by their slopes) the exact sign decides, and segments that
 * meet in space (difference exactly 0) give -1, as equal heights do. */
int alx_over(const double *a0, const double *a1, const double *b0, const double *b1,
             const double *ei, const double *ej, double w, double cross2, double zi, double zj,
             double scale) {
  const double h = zi - zj;
  const double dxi = a1[0] - a0[0], dxj = b1[0] - b0[0];
  const double slope = 1.0 + fabs((a1[2] - a0[2]) / dxi) + fabs((b1[2] - b0[2]) / dxj);
  const double bound = alx_x_bound(ei, ej, w, scale) * slope + 64.0 * DBL_EPSILON * scale;
  if (fabs(h) > bound) return h > 0 ? 1 : -1;
  /* h has the sign of det[a1 - a0; b0 - a0; b1 - a0] times that of the
   * projected cross product, whose size (|w| > 1e-7) makes its sign sure. */
  const int o = exact_orient3d(a1, b0, b1, a0) * (cross2 > 0 ? 1 : -1);
  return o > 0 ? 1 : -1;
}

/* All crossings of the projection, in the order of the pairs (i, j), into
 * found_i / found_t. Returns their number; past `budget` crossings nothing
 * more is stored and the count goes on (*status ALX_OVER_BUDGET). */
int alx_find_crossings(int N, double **P, ALX_wspace *ws, int budget, int *status) {
  int n = 0;
  if (N > ws->seg_cap) {
    ws->ex_seg = (double *)alx_xrealloc(ws->ex_seg, 8 * (size_t)N * sizeof(double));
    ws->seg_cap = N;
  }
  // Per segment, once: x-range, dy/L (negated), dx/L, dy/L, c = (y0 x1 - y1 x0)/L, L.
  double *sg = ws->ex_seg;
  // Per block of ALX_BLOCK consecutive segments: the union of their x-ranges.
  double *blo = sg + 7 * (size_t)N, *bhi = blo + (N + ALX_BLOCK - 1) / ALX_BLOCK;
  double scale = 0.0;
  for (int s = 0; s < N; s++) {
    const double *p0 = P[s], *p1 = P[(s + 1) % N];
    const double d[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const double L = norm_d(d, 3);
    double *e = sg + 7 * s;
    e[0] = alx_min(p0[0], p1[0]);
    e[1] = alx_max(p0[0], p1[0]);
    e[2] = (p0[1] - p1[1]) / L;
    e[3] = d[0] / L;
    e[4] = d[1] / L;
    e[5] = (p0[1] * p1[0] - p1[1] * p0[0]) / L;
    e[6] = L;
    for (int d = 0; d < 3; d++) scale = alx_max(scale, fabs(p0[d]));
    // A NaN end leaves the block's range as it is: such a segment never crosses.
    const int b = s / ALX_BLOCK;
    if (s % ALX_BLOCK == 0) blo[b] = INFINITY, bhi[b] = -INFINITY;
    if (e[0] < blo[b]) blo[b] = e[0];
    if (e[1] > bhi[b]) bhi[b] = e[1];
  }
  for (int i = 0; i <= N - 3; i++) {
    const double *a0 = P[i], *a1 = P[i + 1];
    const double *ei = sg + 7 * i;
    const double dxi = a1[0] - a0[0], dyi = a1[1] - a0[1];
    const double xmin_i = ei[0], xmax_i = ei[1];
    for (int j = i + 2; j <= N - 1; j++) {
      // A block whose x-range misses segment i's holds no segment that
      // overlaps it: skip to the next block (same pairs, same order).
      if (j % ALX_BLOCK == 0) {
        const int b = j / ALX_BLOCK;
        if (!(xmin_i < bhi[b] && blo[b] < xmax_i)) {
          j += ALX_BLOCK - 1;
          continue;
        }
      }
      const double *ej = sg + 7 * j;
      // No X lies strictly inside both x-ranges: the tests below would fail.
      if (!(xmin_i < ej[1] && ej[0] < xmax_i)) continue;
      const double *b0 = P[j], *b1 = P[(j + 1) % N];
      const double dxj = b1[0] - b0[0], dyj = b1[1] - b0[1];
      // w = ((y_i - y_i+1)/L_i)(dx_j/L_j) + (dx_i/L_i)(dy_j/L_j)
      const double w = ei[2] * ej[3] + ei[3] * ej[4];
      if (!(fabs(w) > 1e-7)) continue; // parallel in projection, or NaN
      const double X = (1.0 / w) * (ej[3] * ei[5] - ej[5] * ei[3]);
      const int in = alx_x_inside(X, ei, ej, w, scale);
      if (in < 0 && !alx_cross_exact(a0, a1, b0, b1)) continue;
      if (in == 0) continue;
      if (n >= budget) {
        *status = ALX_OVER_BUDGET;
        n++;
        continue;
      }
      const double ti = (X - a0[0]) / dxi, tj = (X - b0[0]) / dxj;
      const double zi = a0[2] + ti * (a1[2] - a0[2]);
      const double zj = b0[2] + tj * (b1[2] - b0[2]);
      const double cross2 = dxi * dyj - dyi * dxj;
      const int s = alx_over(a0, a1, b0, b1, ei, ej, w, cross2, zi, zj, scale);
      alx_reserve_found(ws, n + 1);
      int *f = ws->found_i + 4 * (size_t)n;
      f[0] = i;
      f[1] = j;
      f[2] = s;
      f[3] = s * cross2 > 0 ? 1 : -1;
      ws->found_t[2 * (size_t)n] = ti;
      ws->found_t[2 * (size_t)n + 1] = tj;
      n++;
    }
  }
  return n;
}

/* The n found crossings into the rows of their two segments, each row in
 * the order the crossings were found. The rows are slices of two pools of
 * 2n entries (type, sign, cross; x_in). */
void alx_store_crossings(int N, int n, ALX_wspace *ws) {
  if (2 * (size_t)n > ws->pool_cap) {
    size_t c = ws->pool_cap > 0 ? ws->pool_cap : 512;
    while (c < 2 * (size_t)n) c *= 2;
    ws->pool_i = (int *)alx_xrealloc(ws->pool_i, 3 * c * sizeof(int));
    ws->pool_x = (double *)alx_xrealloc(ws->pool_x, c * sizeof(double));
    ws->pool_cap = c;
  }
  int *cnt = ws->intersec;
  for (int k = 0; k < n; k++) cnt[ws->found_i[4 * k]]++, cnt[ws->found_i[4 * k + 1]]++;
  const size_t cap = ws->pool_cap;
  size_t off = 0;
  for (int s = 0; s < N; s++) {
    ws->type[s] = ws->pool_i + off;
    ws->sign[s] = ws->pool_i + cap + off;
    ws->cross[s] = ws->pool_i + 2 * cap + off;
    ws->x_in[s] = ws->pool_x + off;
    off += (size_t)cnt[s];
    cnt[s] = 0;
  }
  for (int k = 0; k < n; k++) {
    const int *f = ws->found_i + 4 * (size_t)k;
    const int i = f[0], j = f[1], s = f[2], tau = f[3];
    int c = cnt[i]++;
    ws->x_in[i][c] = ws->found_t[2 * (size_t)k];
    ws->sign[i][c] = s * (j + 1);
    ws->type[i][c] = tau;
    c = cnt[j]++;
    ws->x_in[j][c] = ws->found_t[2 * (size_t)k + 1];
    ws->sign[j][c] = -s * (i + 1);
    ws->type[j][c] = tau;
  }
}

/* Stable insertion sort of each segment's crossings, then the
 * numbering of the under-passes. */
void alx_sort_and_number(int N, ALX_wspace *ws) {
  for (int s = 0; s < N; s++) {
    const int m = ws->intersec[s];
    double *x = ws->x_in[s];
    int *sg = ws->sign[s], *ty = ws->type[s];
    for (int a = 1; a < m; a++) {
      const double xv = x[a];
      const int sv = sg[a], tv = ty[a];
      int b = a - 1;
      while (b >= 0 && x[b] > xv) {
        x[b + 1] = x[b];
        sg[b + 1] = sg[b];
        ty[b + 1] = ty[b];
        b--;
      }
      x[b + 1] = xv;
      sg[b + 1] = sv;
      ty[b + 1] = tv;
    }
  }
  int counter = 0;
  for (int s = 0; s < N; s++)
    for (int c = 0; c < ws->intersec[s]; c++)
      if (ws->sign[s][c] < 0) ws->cross[s][c] = counter++;
}

/* The Alexander matrix at T as n sparse rows (mat_nnz / mat_col / mat_val),
 * and the same rows of its leading (n-1) x (n-1) minor (ex_nnz / ex_col /
 * ex_val). */
void alx_build_matrix(int N, int n, int T, ALX_wspace *ws) {
  for (int r = 0; r < n - 1; r++) ws->ex_nnz[r] = 0;
  for (int r = 0; r < n; r++) ws->mat_nnz[r] = 0;
  int g = 0;
  for (int m = 0; m < N; m++) {
    for (int c = 0; c < ws->intersec[m]; c++) {
      const int sg = ws->sign[m][c];
      if (sg < 0) {
        g++;
        continue;
      }
      const int a = g == n ? 0 : g;
      const int partner = sg - 1;
      int r = -1;
      for (int e = 0; e < ws->intersec[partner]; e++)
        if (ws->sign[partner][e] == -(m + 1)) {
          r = ws->cross[partner][e];
          break;
        }
      if (r < 0) continue; // cannot happen: every crossing is on both rows
      int col[3], val[3], ne;
      if (a == r || a == r + 1) {
        col[0] = r, val[0] = -1;
        col[1] = r + 1, val[1] = 1;
        ne = 2;
      } else if (ws->type[m][c] == 1) {
        col[0] = r, val[0] = -T;
        col[1] = a, val[1] = T - 1;
        col[2] = r + 1, val[2] = 1;
        ne = 3;
      } else {
        col[0] = r, val[0] = 1;
        col[1] = a, val[1] = T - 1;
        col[2] = r + 1, val[2] = -T;
        ne = 3;
      }
      for (int e = 0; e < ne; e++) {
        ws->mat_col[3 * r + e] = col[e];
        ws->mat_val[3 * r + e] = val[e];
      }
      ws->mat_nnz[r] = ne;
      if (r < n - 1) {
        int k = 0;
        for (int e = 0; e < ne; e++)
          if (col[e] < n - 1) {
            ws->ex_col[3 * r + k] = col[e];
            ws->ex_val[3 * r + k] = val[e];
            k++;
          }
        ws->ex_nnz[r] = k;
      }
    }
  }
}

} // namespace

int ALX_alex_generict(int N, double **coord, int n_t, const int *t, int *Adets, ALX_wspace *ws) {
  for (int q = 0; q < n_t; q++) Adets[q] = 1;
  ws->last_crossings = 0;
  ws->mat_n = 0;
  const int budget = ws->max_crossings > 0 ? ws->max_crossings : ALX_DEFAULT_MAX_CROSSINGS;
  if (N > ALX_MAX_DIM) {
    for (int q = 0; q < n_t; q++) Adets[q] = 0;
    return ALX_OVER_BUDGET;
  }
  alx_reserve_segments(ws, N);
  for (int s = 0; s < N; s++) ws->intersec[s] = 0;
  if (N <= 1) return ALX_OK;
  int status = ALX_OK;
  const int n = alx_find_crossings(N, coord, ws, budget, &status);
  ws->last_crossings = n;
  if (status != ALX_OK) {
    for (int q = 0; q < n_t; q++) Adets[q] = 0;
    return status;
  }
  alx_reserve_segments(ws, n + 1);
  alx_store_crossings(N, n, ws);
  if (n <= 2) return ALX_OK;
  alx_sort_and_number(N, ws);
  if (!alx_matrix(ws, n) || !alx_scratch(ws, n)) {
    for (int q = 0; q < n_t; q++) Adets[q] = 0;
    return ALX_NO_MEMORY;
  }
  for (int q = 0; q < n_t; q++) {
    alx_build_matrix(N, n, t[q], ws);
    ws->mat_n = n;
    Adets[q] = alx_exact_value(ws, n - 1, t[q]);
  }
  return ALX_OK;
}
