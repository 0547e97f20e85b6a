/* Time per identification (shuffled simplification, Alexander determinants,
 * table lookup) with the locators' workspace sizes. */
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "KNT_identify.h"
#include "test_ws.h"
#include "KNT_lib.h"
#include "my_memory.h"
#include "prng.h"

namespace {

// Wraps n beads in a heap record marked 'R'. Both callers free xyz straight afterwards, so the
// ring must not refer to it.
KNTarc *ring_from(int n, double **xyz) {
  KNTarc *ring = KNTinit_ptr();
  KNTadd_coord(n, xyz, nullptr, ring);
  ring->arc_type = 'R';
  return ring;
}

KNTarc *trefoil_ring(int n) {
  double **xyz = d2t(n, 3);
  for (int i = 0; i < n; i++) {
    // phi stops one step short of a full turn, so the last bead does not repeat the first and the
    // ring's closing bond joins the two.
    double phi = 6.283185307179586 * i / n;
    double r = 2.0 + cos(3 * phi);
    xyz[i][0] = r * cos(2 * phi);
    xyz[i][1] = r * sin(2 * phi);
    xyz[i][2] = -sin(3 * phi);
  }
  KNTarc *ring = ring_from(n, xyz);
  free_d2t(xyz);
  return ring;
}

/* Closed Gaussian random walk: n unit-variance steps with their mean removed,
 * so the walk returns to its start; its size grows only as sqrt(n). */
KNTarc *random_walk_ring(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> step(0.0, 1.0);
  double **d = d2t(n, 3);
  double mean[3] = {0, 0, 0};
  for (int i = 0; i < n; i++)
    for (int k = 0; k < 3; k++) {
      d[i][k] = step(gen);
      mean[k] += d[i][k] / n;
    }
  double **xyz = d2t(n, 3);
  double at[3] = {0, 0, 0};
  for (int i = 0; i < n; i++)
    for (int k = 0; k < 3; k++) {
      // The position is stored before its step is added, so bead 0 sits at the origin and the step
      // after bead n - 1 leads back there, up to rounding.
      xyz[i][k] = at[k];
      at[k] += d[i][k] - mean[k];
    }
  KNTarc *ring = ring_from(n, xyz);
  free_d2t(d);
  free_d2t(xyz);
  return ring;
}

// Takes over the ring and frees it at the end. Seeding comes before the rotation and the
// workspace, which are both given test_rng(), and all this setup stands outside the timed loop.
void run_identification(benchmark::State &state, KNTarc *ring) {
  int seed = 12345;
  test_seed(seed);
  KNTLcentre_rotate_random(test_rng(), ring);
  KNTID_ws_var sizes = {2 * 1000, 1000, 0};
  KNTID_wspace *ws = KNTID_wspace_init(sizes, test_rng());
  long knotted = 0;
  for (auto _ : state) {
    ring->knot_type = KNTid_DEFAULT; /* defeat the per-record cache */
    ring->flag_knot_type = 0;
    KNTid id = KNTID_identify_knot(ring, ws);
    knotted += id.k_id != 0;
    benchmark::DoNotOptimize(id);
  }
  state.counters["knotted_share"] =
      benchmark::Counter(static_cast<double>(knotted) / state.iterations());
  // Read from the ring's own record, so it must come before KNTfree_arc.
  state.counters["first_Adet1"] = ring->knot_type.Adets[0];
  KNTID_free_wspace(ws);
  KNTfree_arc(ring);
}

void BM_IdentifyTrefoil300(benchmark::State &state) {
  run_identification(state, trefoil_ring(300));
}
BENCHMARK(BM_IdentifyTrefoil300)->Unit(benchmark::kMillisecond);

// The argument is the seed, not a size: the three Args below time walks of 1000 beads from three
// different seeds.
void BM_IdentifyRandomWalk1000(benchmark::State &state) {
  run_identification(state, random_walk_ring(1000, static_cast<unsigned>(state.range(0))));
}
BENCHMARK(BM_IdentifyRandomWalk1000)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
