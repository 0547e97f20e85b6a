// Shuffled simplification as run before every identification: a 300-bead
// trefoil ring and a compact 1000-bead closed random walk.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "KNT_simplify.h"
#include "test_ws.h"
#include "my_memory.h"
#include "prng.h"

namespace {

double **bench_trefoil(int n) {
  double **c = d2t(n, 3);
  for (int i = 0; i < n; i++) {
    const double f = 2.0 * M_PI * i / n;
    const double r = 2.0 + std::cos(3 * f);
    c[i][0] = r * std::cos(2 * f);
    c[i][1] = r * std::sin(2 * f);
    c[i][2] = -std::sin(3 * f);
  }
  return c;
}

// Unit steps kept inside a sphere of radius 4, then closed by removing the
// mean step (the correction is at most the sphere's diameter spread evenly).
double **bench_compact_walk(int n) {
  std::mt19937 gen(2026);
  std::normal_distribution<double> g(0.0, 1.0);
  std::vector<double> step(3 * n);
  double pos[3] = {0, 0, 0};
  for (int i = 0; i < n; i++) {
    for (;;) {
      double s[3] = {g(gen), g(gen), g(gen)};
      const double l = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
      double r2 = 0;
      for (int d = 0; d < 3; d++) r2 += (pos[d] + s[d] / l) * (pos[d] + s[d] / l);
      if (r2 > 16.0) continue;
      for (int d = 0; d < 3; d++) {
        step[3 * i + d] = s[d] / l;
        pos[d] += s[d] / l;
      }
      break;
    }
  }
  double **c = d2t(n, 3);
  double x[3] = {0, 0, 0};
  for (int i = 0; i < n; i++) {
    for (int d = 0; d < 3; d++) {
      c[i][d] = x[d];
      x[d] += step[3 * i + d] - pos[d] / n;
    }
  }
  return c;
}

// Closed random walk of unit steps: n/2 random steps and their opposites,
// shuffled, as the locator benchmarks generate them.
double **bench_walk(int n) {
  std::mt19937 gen(2024);
  std::normal_distribution<double> g(0.0, 1.0);
  std::vector<double> step(3 * n);
  for (int i = 0; i < n / 2; i++) {
    double s[3] = {g(gen), g(gen), g(gen)};
    const double l = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    for (int d = 0; d < 3; d++) {
      step[3 * i + d] = s[d] / l;
      step[3 * (n / 2 + i) + d] = -s[d] / l;
    }
  }
  for (int i = n - 1; i > 0; i--) {
    const int j = std::uniform_int_distribution<int>(0, i)(gen);
    for (int d = 0; d < 3; d++) std::swap(step[3 * i + d], step[3 * j + d]);
  }
  double **c = d2t(n, 3);
  double x[3] = {0, 0, 0};
  for (int i = 0; i < n; i++)
    for (int d = 0; d < 3; d++) {
      c[i][d] = x[d];
      x[d] += step[3 * i + d];
    }
  return c;
}

void run(benchmark::State &state, double **in, int n) {
  double **out = d2t(n, 3);
  int newlen = 0;
  for (auto _ : state) {
    int seed = 12345;
    test_seed(seed);
    chain_remove_beads_w_shuffle_nostride(test_rng(), n, in, &newlen, out);
    benchmark::DoNotOptimize(newlen);
  }
  state.counters["beads_left"] = newlen;
  free_d2t(out);
  free_d2t(in);
}

void BM_ShuffleTrefoil300(benchmark::State &state) { run(state, bench_trefoil(300), 300); }
void BM_ShuffleCompactWalk1000(benchmark::State &state) {
  run(state, bench_compact_walk(1000), 1000);
}

void BM_ShuffleWalk350(benchmark::State &state) { run(state, bench_walk(350), 350); }
void BM_ShuffleWalk1000(benchmark::State &state) { run(state, bench_walk(1000), 1000); }

} // namespace

BENCHMARK(BM_ShuffleTrefoil300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShuffleCompactWalk1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShuffleWalk350)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShuffleWalk1000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
