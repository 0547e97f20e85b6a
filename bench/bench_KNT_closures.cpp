/* Time per minimally interfering closure of one whole arc: a random walk
 * (Gaussian-like, ends deep in the hull) and a knotted, curved chain (ends
 * on the hull, so the out-of-hull path is built). */
#include <benchmark/benchmark.h>

#include <cmath>

#include "KNT_arc.h"
#include "test_ws.h"
#include "KNT_closures.h"
#include "KNT_qhull.h"
#include "my_memory.h"
#include "prng.h"

namespace {

KNTarc bench_chain(int n, bool walk) {
  double **c = d2t(n, 3);
  unsigned s = 12345u;
  double x[3] = {0, 0, 0};
  for (int i = 0; i < n; i++) {
    if (walk) {
      for (int k = 0; k < 3; k++) {
        s = s * 1103515245u + 12345u;
        x[k] += ((s >> 8) & 0xFFFF) / 32768.0 - 1.0;
      }
    } else { // a (2,3) torus knot wound along a gently bent open path
      double t = 2.0 * M_PI * i / n;
      x[0] = (2 + std::cos(3 * t)) * std::cos(2 * t) + 0.02 * i;
      x[1] = (2 + std::cos(3 * t)) * std::sin(2 * t);
      x[2] = std::sin(3 * t) + 0.01 * i;
    }
    for (int k = 0; k < 3; k++) c[i][k] = x[k];
  }
  KNTarc a = KNTinit();
  KNTadd_coord(n, c, nullptr, &a);
  free_d2t(c);
  return a;
}

void BM_hybrid_closure(benchmark::State &state) {
  const int n = (int)state.range(0);
  KNTarc chain = bench_chain(n, state.range(1) != 0);
  int seed = 1;
  test_seed(seed);
  long added = 0;
  for (auto _ : state) {
    KNTarc arc = KNTCqhull_hybrid_close_subchain(test_ws(), &chain, 0, n - 1);
    added += arc.len - n;
    benchmark::DoNotOptimize(arc.coord);
    KNTfree_arc(&arc);
  }
  state.counters["added_points"] = (double)added / (double)state.iterations();
  KNTfree_arc(&chain);
}

} // namespace
BENCHMARK(BM_hybrid_closure)
    ->ArgNames({"beads", "walk"})
    ->Args({300, 1})
    ->Args({1000, 1})
    ->Args({300, 0})
    ->Args({1000, 0})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
