// Time per ALX_alex_generict (t = -1, -2) on raw polygons, with the
// workspace the locators create (size 2000, D = 8000), and the floating LU
// of the same minor for comparison. peak_rss_MB: the process's peak
// resident memory after the run (getrusage).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <array>
#include <cmath>
#include <vector>

#include "Alexander.h"
#include "curves.h"
#include "my_memory.h"

namespace {

const int kT[2] = {-1, -2};

// Fixed generic rotation: about (1, 2, 3) by 1 rad.
void bench_rotate(curve_pts &p) {
  double u[3] = {1, 2, 3};
  const double l = std::sqrt(14.0), a = 1.0, c = std::cos(a), s = std::sin(a);
  for (double &x : u) x /= l;
  for (auto &q : p) {
    const double d = u[0] * q[0] + u[1] * q[1] + u[2] * q[2];
    const double x[3] = {u[1] * q[2] - u[2] * q[1], u[2] * q[0] - u[0] * q[2],
                         u[0] * q[1] - u[1] * q[0]};
    for (int k = 0; k < 3; k++) q[k] = q[k] * c + x[k] * s + u[k] * d * (1 - c);
  }
}

// (2, q) torus curve, turned; q = 3 is the trefoil.
curve_pts bench_torus(int q, int n) {
  curve_pts p = curve_torus(2, q, n);
  bench_rotate(p);
  return p;
}

// Closed Gaussian random walk (unit variance per axis and step).
curve_pts bench_walk(int n) { return curve_random_walk(n, 3); }

void bench_rss(benchmark::State &state) {
  rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_rss_MB"] = ru.ru_maxrss / 1024.0;
}

void bench_alex(benchmark::State &state, const curve_pts &p) {
  ALX_wspace *ws = ALX_wspace_alloc(2000);
  double **c = curve_table(p);
  int ad[2] = {0, 0};
  for (auto _ : state) {
    ALX_alex_generict((int)p.size(), c, 2, kT, ad, ws);
    benchmark::DoNotOptimize(ad);
  }
  int n = 0;
  for (size_t i = 0; i < p.size(); i++) n += ws->intersec[i];
  state.counters["crossings"] = n / 2;
  state.counters["Adet1"] = ad[0];
  state.counters["Adet2"] = ad[1];
  free_d2t(c);
  ALX_free_wspace(ws);
  bench_rss(state);
}

// The floating LU of the t = -2 minor that the exact evaluation replaces.
void bench_float_minor(benchmark::State &state, const curve_pts &p) {
  ALX_wspace *ws = ALX_wspace_alloc(2000);
  double **c = curve_table(p);
  int ad[2];
  ALX_alex_generict((int)p.size(), c, 2, kT, ad, ws);
  int n = 0;
  for (size_t i = 0; i < p.size(); i++) n += ws->intersec[i];
  n /= 2;
  const int m = n - 1;
  double **saved = d2t(m, m), **work = d2t(m, m);
  ALX_matrix_block(ws, m, m, saved);
  for (auto _ : state) {
    for (int i = 0; i < m; i++)
      for (int j = 0; j < m; j++) work[i][j] = saved[i][j];
    benchmark::DoNotOptimize(ALX_detalex(work, m));
  }
  state.counters["crossings"] = n;
  free_d2t(saved);
  free_d2t(work);
  free_d2t(c);
  ALX_free_wspace(ws);
}

void BM_Alex_Trefoil300(benchmark::State &s) { bench_alex(s, bench_torus(3, 300)); }
// A mid-sized minor, as identification meets after simplification.
void BM_Alex_Torus2_13(benchmark::State &s) { bench_alex(s, bench_torus(13, 80)); }
void BM_FloatLU_Torus2_13(benchmark::State &s) { bench_float_minor(s, bench_torus(13, 80)); }
void BM_Alex_Walk1000(benchmark::State &s) { bench_alex(s, bench_walk(1000)); }
void BM_FloatLU_Walk1000(benchmark::State &s) { bench_float_minor(s, bench_walk(1000)); }
// About 10,000 crossings, as a simplified 100,000-bead compact walk keeps:
// hundreds of primes per t on a minor of that side.
void BM_Alex_Walk7500(benchmark::State &s) { bench_alex(s, bench_walk(7500)); }

} // namespace

BENCHMARK(BM_Alex_Trefoil300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Alex_Torus2_13)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloatLU_Torus2_13)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Alex_Walk1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloatLU_Walk1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Alex_Walk7500)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
