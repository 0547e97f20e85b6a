/* Alexander polynomials of braid closures from the reduced Burau matrices. */
#include "braid_burau.h"

#include <climits>

namespace {

typedef __int128 b128;
typedef std::vector<b128> bpoly; /* entry k: coefficient of t^k */

void braid_trim(bpoly &p) {
  while (!p.empty() && p.back() == 0) p.pop_back();
}

bpoly braid_add(const bpoly &a, const bpoly &b, int sign_b) {
  bpoly r(a.size() > b.size() ? a.size() : b.size(), 0);
  for (size_t k = 0; k < a.size(); k++) r[k] += a[k];
  for (size_t k = 0; k < b.size(); k++) r[k] += sign_b * b[k];
  braid_trim(r);
  return r;
}

bpoly braid_mul(const bpoly &a, const bpoly &b) {
  if (a.empty() || b.empty()) return {};
  bpoly r(a.size() + b.size() - 1, 0);
  for (size_t i = 0; i < a.size(); i++)
    for (size_t j = 0; j < b.size(); j++) r[i + j] += a[i] * b[j];
  braid_trim(r);
  return r;
}

/* c t^k */
bpoly braid_mono(b128 c, int k) {
  bpoly r(k + 1, 0);
  r[k] = c;
  braid_trim(r);
  return r;
}

typedef std::vector<bpoly> bmat; /* m x m, row-major */

bmat braid_identity(int m, int tpow) {
  bmat a(m * m);
  for (int i = 0; i < m; i++) a[i * m + i] = braid_mono(1, tpow);
  return a;
}

bmat braid_matmul(const bmat &a, const bmat &b, int m) {
  bmat r(m * m);
  for (int i = 0; i < m; i++)
    for (int j = 0; j < m; j++) {
      bpoly s;
      for (int k = 0; k < m; k++) s = braid_add(s, braid_mul(a[i * m + k], b[k * m + j]), 1);
      r[i * m + j] = s;
    }
  return r;
}

/* Reduced Burau matrix of sigma_i, or t times that of its inverse (so that
 * every entry stays a polynomial). Row c = i - 1 is the only non-trivial one:
 * sigma_i: (t, -t, 1) at columns c-1, c, c+1; t sigma_i^-1: (t, -1, 1) with
 * t on the other diagonal entries. Entries outside the matrix are dropped. */
bmat braid_generator(int letter, int m) {
  const bool inv = letter < 0;
  const int c = (inv ? -letter : letter) - 1;
  bmat g = braid_identity(m, inv ? 1 : 0);
  if (c > 0) g[c * m + c - 1] = braid_mono(1, 1);
  g[c * m + c] = inv ? braid_mono(-1, 0) : braid_mono(-1, 1);
  if (c < m - 1) g[c * m + c + 1] = braid_mono(1, 0);
  return g;
}

/* Determinant by expansion along the first row (m <= 5 here). */
bpoly braid_det(const bmat &a, int m) {
  if (m == 0) return braid_mono(1, 0);
  if (m == 1) return a[0];
  bpoly d;
  for (int j = 0; j < m; j++) {
    if (a[j].empty()) continue;
    bmat minor((m - 1) * (m - 1));
    for (int i = 1; i < m; i++) {
      int cc = 0;
      for (int k = 0; k < m; k++)
        if (k != j) minor[(i - 1) * (m - 1) + cc++] = a[i * m + k];
    }
    d = braid_add(d, braid_mul(a[j], braid_det(minor, m - 1)), (j % 2) ? -1 : 1);
  }
  return d;
}

b128 braid_eval(const bpoly &p, b128 t) {
  b128 v = 0;
  for (size_t k = p.size(); k-- > 0;) v = v * t + p[k];
  return v;
}

b128 braid_abs(b128 v) { return v < 0 ? -v : v; }

} // namespace

bool braid_is_knot(int n, const braid_word &w) {
  if (n < 2) return false;
  std::vector<int> perm(n); /* perm[p]: where the strand starting at p ends */
  std::vector<int> at(n);   /* at[q]: strand now at position q */
  for (int q = 0; q < n; q++) at[q] = q;
  for (int letter : w) {
    const int i = letter < 0 ? -letter : letter;
    if (i < 1 || i >= n) return false;
    std::swap(at[i - 1], at[i]);
  }
  for (int q = 0; q < n; q++) perm[at[q]] = q;
  int p = 0, len = 0;
  do {
    p = perm[p];
    len++;
  } while (p != 0);
  return len == n;
}

std::string braid_word_text(const braid_word &w) {
  std::string s;
  for (size_t k = 0; k < w.size(); k++) {
    if (k) s += ' ';
    s += w[k] < 0 ? 'S' : 's';
    s += std::to_string(w[k] < 0 ? -w[k] : w[k]);
  }
  return s;
}

braid_ref braid_reference(int n, const braid_word &w) {
  braid_ref r{false, 0, 0, {}, ""};
  if (!braid_is_knot(n, w)) {
    r.why = "not a single-component closure";
    return r;
  }
  const int m = n - 1;
  int k = 0;
  bmat p = braid_identity(m, 0);
  for (int letter : w) {
    p = braid_matmul(p, braid_generator(letter, m), m);
    if (letter < 0) k++;
  }
  /* B = t^-k P, so det(I - B) is det(t^k I - P) up to a unit. */
  bmat a(m * m);
  for (int i = 0; i < m; i++)
    for (int j = 0; j < m; j++)
      a[i * m + j] = braid_add(i == j ? braid_mono(1, k) : bpoly{}, p[i * m + j], -1);
  bpoly num = braid_mul(braid_det(a, m), bpoly{-1, 1}); /* times (t - 1) */

  /* Exact division by t^n - 1. */
  bpoly q(num.size() > (size_t)n ? num.size() - n : 0, 0);
  for (size_t d = num.size(); d-- > (size_t)n;) {
    const b128 c = num[d];
    if (c == 0) continue;
    q[d - n] = c;
    num[d] = 0;
    num[d - n] += c;
  }
  braid_trim(num);
  if (!num.empty()) {
    r.why = "Burau determinant not divisible by 1 + t + ... + t^(n-1)";
    return r;
  }
  braid_trim(q);
  size_t low = 0;
  while (low < q.size() && q[low] == 0) low++;
  q.erase(q.begin(), q.begin() + low);
  if (braid_abs(braid_eval(q, 1)) != 1) {
    r.why = "Delta(1) is not +-1";
    return r;
  }
  const b128 v1 = braid_abs(braid_eval(q, -1));
  b128 v2 = braid_abs(braid_eval(q, -2));
  while (v2 != 0 && v2 % 2 == 0) v2 /= 2;
  if (v1 > LLONG_MAX || v2 > LLONG_MAX) {
    r.why = "values beyond long long";
    return r;
  }
  for (b128 c : q) {
    if (braid_abs(c) > LLONG_MAX) {
      r.why = "coefficient beyond long long";
      return r;
    }
    r.delta.push_back((long long)c);
  }
  r.det_m1 = (long long)v1;
  r.det_m2_odd = (long long)v2;
  r.ok = true;
  return r;
}
