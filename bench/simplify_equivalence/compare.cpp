/* Runs the removal loops of two builds of KNT_simplify (ref_* and new_*) on
 * the same generated chains and seeds and compares every displacement-test
 * answer, the rectified chains, index maps, window lengths and the next
 * random draw. Built and run by run.sh.
 * usage: compare [CASES]   exit status 1 on any difference */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <random>
#include <vector>

#include "exact_geom.h"
#include "my_memory.h"
#include "prng.h"

namespace {
std::vector<int> *answers_log = nullptr;
}

int trace_answer(int a) {
  if (answers_log) answers_log->push_back(a);
  return a;
}

/* The loops' signatures since the generator became a value: REF must be a
 * commit of this form too. */
#define DECLARE(P)                                                                                \
  void P##chain_remove_beads_new(prng *, int, double **, int *, double **, int *, int);           \
  int P##chain_remove_beads_local(prng *, int, double **, int, int, int *, double **, int *, int, \
                                  int);                                                           \
  void P##chain_remove_beads_w_shuffle_nostride(prng *, int, double **, int *, double **,         \
                                                const std::atomic<int> *);                        \
  int P##check_viable_displacement_prd(double **, int, int, double *);
DECLARE(ref_)
DECLARE(new_)

namespace {

enum Kind { kGauss, kLattice, kStraight, kKnot, kFlat, kScaled, kFar, kLoop, kNeedle, kKinds };

/* kind: Gaussian walk, lattice walk, unit steps with straight stretches,
 * jittered trefoil, walk with z ~ 1e-13, Gaussian walk scaled by 2^-60 .. 2^60,
 * Gaussian walk moved 1e2 .. 1e9 away from the origin (triangles small against
 * the coordinates), a big smooth loop with a jittered trefoil in it, a
 * compact walk of nearly straight stretches (beads 1e-7 .. 1e-2 off the
 * line of their neighbours: thin triangles). */
double **make_chain(int kind, int n, std::mt19937 &g) {
  std::normal_distribution<double> N(0, 1);
  std::uniform_real_distribution<double> U(-1, 1);
  double **c = d2t(n, 3);
  double x[3] = {0, 0, 0}, keep[3] = {1, 0, 0};
  const double scale = kind == kScaled ? std::ldexp(1.0, (int)(g() % 120) - 60) : 1.0;
  const double far = kind == kFar ? std::pow(10.0, 2 + 7 * (U(g) + 1) / 2) : 0.0;
  const double radius = 0.15 * n;
  const double bend = std::pow(10.0, -7 + 5 * (U(g) + 1) / 2);
  for (int i = 0; i < n; i++) {
    for (int d = 0; d < 3; d++) c[i][d] = x[d] * scale + far * (d + 1);
    double s[3] = {0, 0, 0};
    if (kind == kGauss || kind == kScaled || kind == kFar) {
      for (int d = 0; d < 3; d++) s[d] = N(g);
    } else if (kind == kLattice) {
      const int a = (int)(g() % 6);
      s[a / 2] = a % 2 ? 1 : -1;
    } else if (kind == kStraight) {
      if (i % 13 >= 6) {
        double l = 0;
        for (int d = 0; d < 3; d++) l += (keep[d] = N(g)) * keep[d];
        for (int d = 0; d < 3; d++) keep[d] /= std::sqrt(l);
      }
      for (int d = 0; d < 3; d++) s[d] = keep[d];
    } else if (kind == kKnot) {
      const double t = 2 * M_PI * (i + 1) / n, r = 2 + std::cos(3 * t);
      const double y[3] = {r * std::cos(2 * t), r * std::sin(2 * t), -std::sin(3 * t)};
      for (int d = 0; d < 3; d++) s[d] = y[d] + 0.01 * U(g) - x[d];
    } else if (kind == kNeedle) {
      if (i % 8 == 0) { /* a new stretch, turned back towards the start */
        double l = 0;
        for (int d = 0; d < 3; d++) l += (keep[d] = N(g) - 0.05 * x[d]) * keep[d];
        for (int d = 0; d < 3; d++) keep[d] /= std::sqrt(l);
      }
      for (int d = 0; d < 3; d++) s[d] = 0.3 * keep[d] + bend * N(g);
    } else if (kind == kLoop) {
      const double t = 2 * M_PI * (i + 1) / n;
      double y[3] = {radius * std::cos(t), radius * std::sin(t), 0.02 * radius * std::sin(2 * t)};
      if (i > n / 2 && i < n / 2 + n / 5) { /* trefoil of n/5 beads on the loop */
        const double u = 2 * M_PI * (i - n / 2) / (n / 5), r = 2 + std::cos(3 * u);
        y[0] += 0.02 * n * r * std::cos(2 * u) / 3;
        y[1] += 0.02 * n * r * std::sin(2 * u) / 3;
        y[2] -= 0.02 * n * std::sin(3 * u) / 3;
      }
      for (int d = 0; d < 3; d++) s[d] = y[d] + 0.01 * U(g) - x[d];
    } else {
      s[0] = N(g), s[1] = N(g), s[2] = 1e-13 * N(g);
    }
    for (int d = 0; d < 3; d++) x[d] += s[d];
  }
  if (g() % 3 == 0) { /* turned: coplanar only up to rounding */
    const double a = U(g) * M_PI, b = U(g) * M_PI;
    for (int i = 0; i < n; i++) {
      const double X = c[i][0], Y = c[i][1], Z = c[i][2];
      const double X1 = std::cos(a) * X - std::sin(a) * Y, Y1 = std::sin(a) * X + std::cos(a) * Y;
      c[i][0] = X1;
      c[i][1] = std::cos(b) * Y1 - std::sin(b) * Z;
      c[i][2] = std::sin(b) * Y1 + std::cos(b) * Z;
    }
  }
  return c;
}

struct Run {
  std::vector<int> answers, index;
  std::vector<double> rows;
  int len = 0, window = 0, next_draw = 0;
  bool operator==(const Run &o) const {
    return answers == o.answers && index == o.index && rows == o.rows && len == o.len &&
           window == o.window && next_draw == o.next_draw;
  }
};

/* mode 0 shuffled, 1 whole-chain rectification, 2 window rectification. */
Run run_once(bool fresh, int mode, double **in, int n, int st, int en, int stride, int seed) {
  Run r;
  r.index.resize(n);
  for (int i = 0; i < n; i++) r.index[i] = i;
  double **out = d2t(n, 3);
  answers_log = &r.answers;
  prng g;
  prng_seed(&g, seed);
  if (mode == 0)
    (fresh ? new_chain_remove_beads_w_shuffle_nostride : ref_chain_remove_beads_w_shuffle_nostride)(
        &g, n, in, &r.len, out, nullptr);
  else if (mode == 1)
    (fresh ? new_chain_remove_beads_new : ref_chain_remove_beads_new)(&g, n, in, &r.len, out,
                                                                      r.index.data(), stride);
  else
    r.window = (fresh ? new_chain_remove_beads_local : ref_chain_remove_beads_local)(
        &g, n, in, st, en, &r.len, out, r.index.data(), -2, stride);
  r.next_draw = prng_int(&g, 1 << 20);
  answers_log = nullptr;
  for (int i = 0; i < r.len; i++) r.rows.insert(r.rows.end(), out[i], out[i] + 3);
  free_d2t(out);
  return r;
}

/* Does another bond of the closed chain t (n beads) meet the move of bead
 * 1 between beads 0 and 2 in exact arithmetic: a sweep triangle (P, B, mid)
 * or (B, mid, Q), skipping its own bonds (those at B and at P, or at B and
 * at Q), or the closed triangle (P, B, Q) through a bond that does not end
 * at P, B or Q? */
bool exact_meeting(double **t, int n, const double *mid) {
  const double *P = t[0], *B = t[1], *Q = t[2];
  auto corner = [&](const double *x) {
    for (const double *c : {P, B, Q})
      if (x[0] == c[0] && x[1] == c[1] && x[2] == c[2]) return true;
    return false;
  };
  for (int k = 2; k < n; k++) {
    const double *x = t[k], *y = t[(k + 1) % n];
    if (k != n - 1 && exact_segment_meets_triangle(x, y, P, B, mid)) return true;
    if (k != 2 && exact_segment_meets_triangle(x, y, B, mid, Q)) return true;
    if (!corner(x) && !corner(y) && exact_segment_meets_triangle(x, y, P, B, Q)) return true;
  }
  return false;
}

/* Single moves of a bead 1e-6 .. 1e-1 of a bond off the line of its
 * neighbours (fat to needle-thin swept triangles), near the origin or up to
 * 1e8 from it, with two bonds through or near the triangles, often ending
 * just at them. Returns the number of moves whose answers differ; *exact
 * counts those the new build refuses where another bond meets the move in
 * exact arithmetic. */
long thin_moves(long moves, std::mt19937 &g, long *exact) {
  std::normal_distribution<double> N(0, 1);
  std::uniform_real_distribution<double> U(0, 1);
  const int bonds = 2, n = 3 + 2 * bonds;
  double **t = d2t(n, 3);
  long differ = 0;
  for (long mv = 0; mv < moves; mv++) {
    const double far = mv % 2 ? 0.0 : std::pow(10.0, 8 * U(g));
    const double len = std::pow(10.0, 4 * U(g) - 2), bend = std::pow(10.0, -6 + 5 * U(g));
    double dir[3], off[3], l = 0, along = 0;
    for (int d = 0; d < 3; d++) l += (dir[d] = N(g)) * dir[d];
    for (int d = 0; d < 3; d++) dir[d] /= std::sqrt(l), along += (off[d] = N(g)) * dir[d];
    l = 0;
    for (int d = 0; d < 3; d++) l += (off[d] -= along * dir[d]) * off[d];
    const double at = 0.1 + 0.8 * U(g), stretch = 1 + U(g);
    for (int d = 0; d < 3; d++) {
      t[0][d] = far * (d + 1) + N(g);
      t[2][d] = t[0][d] + len * stretch * dir[d];
      t[1][d] = t[0][d] + at * (t[2][d] - t[0][d]) + bend * len * off[d] / std::sqrt(l);
    }
    double mid[3];
    for (int d = 0; d < 3; d++) mid[d] = (t[0][d] + t[2][d]) / 2.0;
    for (int k = 0; k < bonds; k++) {
      const double *corner = U(g) < 0.5 ? t[0] : t[2];
      const double u = U(g), v = U(g) * (1 - u);
      const double spread = std::pow(10.0, 3 - 9 * U(g)) * bend * len;
      const double s = U(g) < 0.5 ? std::floor(2 * U(g)) : U(g);
      double x[3], w[3], wl = 0;
      for (int d = 0; d < 3; d++) wl += (w[d] = N(g)) * w[d];
      wl = len * (0.1 + U(g)) / std::sqrt(wl);
      for (int d = 0; d < 3; d++) {
        x[d] = corner[d] + u * (t[1][d] - corner[d]) + v * (mid[d] - corner[d]) + spread * N(g);
        t[3 + 2 * k][d] = x[d] - s * wl * w[d];
        t[4 + 2 * k][d] = x[d] + (1 - s) * wl * w[d];
      }
    }
    const int a = ref_check_viable_displacement_prd(t, n, 1, mid);
    const int b = new_check_viable_displacement_prd(t, n, 1, mid);
    differ += a != b;
    *exact += a != b && b == 0 && exact_meeting(t, n, mid);
  }
  free_d2t(t);
  return differ;
}

} // namespace

int main(int argc, char **argv) {
  const int cases = argc > 1 ? std::atoi(argv[1]) : 2000;
  std::mt19937 g(424242);
  long answers = 0, differ = 0;
  for (int cs = 0; cs < cases; cs++) {
    const int kind = (int)(g() % kKinds);
    const int n = 5 + (int)(g() % (cs % 10 == 0 ? 1500 : 300));
    double **in = make_chain(kind, n, g);
    const int mode = (int)(g() % 3), stride = (int)(g() % 6) - 1;
    const int st = (int)(g() % n);
    int en = (int)(g() % n);
    if (en == st) en = (st + 1) % n;
    const int seed = (int)(g() % 100000) + 1;
    const Run a = run_once(false, mode, in, n, st, en, stride, seed);
    const Run b = run_once(true, mode, in, n, st, en, stride, seed);
    bool same = a == b;
    for (int t = 0; t < 20; t++) { /* the single tests on the input chain */
      const int k = (int)(g() % n), p = (k + n - 1) % n, q = (k + 1) % n;
      double m[3];
      for (int d = 0; d < 3; d++) m[d] = (in[p][d] + in[q][d]) / 2;
      same = same && ref_check_viable_displacement_prd(in, n, k, m) ==
                         new_check_viable_displacement_prd(in, n, k, m);
      answers++;
    }
    answers += (long)a.answers.size();
    if (!same) {
      differ++;
      size_t k = 0; /* the first answer that differs: where the runs part */
      while (k < a.answers.size() && k < b.answers.size() && a.answers[k] == b.answers[k]) k++;
      std::printf("differs: case %d kind %d beads %d mode %d", cs, kind, n, mode);
      if (k < a.answers.size() && k < b.answers.size())
        std::printf(", first at test %zu: ref %d new %d", k, a.answers[k], b.answers[k]);
      std::printf("\n");
    }
    free_d2t(in);
  }
  std::printf("chains %d, displacement tests compared %ld, chains that differ %ld\n", cases,
              answers, differ);
  long exact = 0;
  const long moves = 100L * cases, thin = thin_moves(moves, g, &exact);
  std::printf("thin-triangle moves %ld, answers that differ %ld", moves, thin);
  std::printf(" (refused now, met by a bond in exact arithmetic: %ld)\n", exact);
  return differ != 0 || thin != 0;
}
