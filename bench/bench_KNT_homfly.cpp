/* Time of the HOMFLY-PT polynomial and names: every table diagram and its
 * mirror, 300-bead rings after simplification, and sums of two or three
 * braid closures (the composite chains of the soak). */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "KNT_homfly.h"
#include "test_ws.h"
#include "KNT_identify.h"
#include "KNT_simplify.h"
#include "braid_polygon.h"
#include "curves.h"
#include "my_memory.h"
#include "prng.h"

namespace {

std::vector<std::string> table_diagrams() {
  std::vector<std::string> out;
  std::ifstream in(std::string(TORVEX_SOURCE_DIR) + "/data/knot_homfly.tsv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) out.push_back(line.substr(line.rfind('\t') + 1));
  return out;
}

/* The polygon after the shuffled simplification every identification runs. */
curve_pts simplified(const curve_pts &pts, int seed) {
  test_seed(seed);
  curve_owned_table t(pts);
  double **out = d2t(t.n, 3);
  int len = 0;
  chain_remove_beads_w_shuffle_nostride(test_rng(), t.n, t.c, &len, out);
  curve_pts s(len);
  for (int k = 0; k < len; k++) s[k] = {out[k][0], out[k][1], out[k][2]};
  free_d2t(out);
  return s;
}

void BM_HomflyWholeTable(benchmark::State &state) {
  std::vector<KNTHF_diagram> d;
  for (const std::string &t : table_diagrams()) {
    d.push_back(KNTHF_diagram_from_notation(t));
    d.push_back(KNTHF_mirror_diagram(d.back()));
  }
  for (auto _ : state)
    for (const KNTHF_diagram &x : d) benchmark::DoNotOptimize(KNTHF_of_diagram(x));
  state.counters["diagrams"] = (double)d.size();
}
BENCHMARK(BM_HomflyWholeTable)->Unit(benchmark::kMillisecond);

void BM_HomflyNamesWholeTable(benchmark::State &state) {
  std::vector<KNTHF_poly> p;
  for (int r = 0; r < KNTHF_PRIME_ROWS; r++) p.push_back(KNTHF_table_poly(r));
  for (auto _ : state)
    for (const KNTHF_poly &x : p) benchmark::DoNotOptimize(KNTHF_names_of(x));
}
BENCHMARK(BM_HomflyNamesWholeTable)->Unit(benchmark::kMillisecond);

const int kRings = 1000;

/* Closed 300-bead random walks, simplified once (the shuffled simplification
 * of an identification, fixed seed). */
const std::vector<curve_pts> &rings300() {
  static const std::vector<curve_pts> r = [] {
    std::vector<curve_pts> v;
    for (int s = 0; s < kRings; s++) v.push_back(simplified(curve_random_walk(300, 5000 + s), 7));
    return v;
  }();
  return r;
}

double per_ring_us(std::chrono::steady_clock::time_point t0, int64_t iterations) {
  const double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
  return us / ((double)kRings * (double)iterations);
}

/* One iteration: the polynomial and names of every ring (per_ring_us is the
 * mean per ring). */
void BM_HomflyRing300(benchmark::State &state) {
  const auto &rings = rings300();
  size_t knotted = 0, over = 0, crossings = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    knotted = over = crossings = 0;
    for (const curve_pts &p : rings) {
      curve_owned_table t(p);
      const KNTHF_exact e = KNTHF_identify(t.n, t.c);
      knotted += e.names.exact != "UN";
      over += e.result.status != KNTHF_OK;
      crossings += e.result.crossings;
    }
  }
  state.counters["per_ring_us"] = per_ring_us(t0, state.iterations());
  state.counters["knotted"] = (double)knotted / kRings;
  state.counters["over_budget"] = (double)over / kRings;
  state.counters["crossings"] = (double)crossings / kRings;
}
BENCHMARK(BM_HomflyRing300)->Unit(benchmark::kMillisecond);

/* Plain identification of the same rings before simplification
 * (simplification, determinants, table): the reference. */
void BM_IdentifyRing300(benchmark::State &state) {
  std::vector<KNTarc *> rings;
  for (int s = 0; s < kRings; s++) rings.push_back(curve_ring(curve_random_walk(300, 5000 + s)));
  KNTID_wspace *ws = KNTID_wspace_init({2 * 1000, 1000, 0}, test_rng());
  int seed = 7;
  test_seed(seed);
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state)
    for (KNTarc *r : rings) {
      r->knot_type = KNTid_DEFAULT; /* defeat the per-record cache */
      r->flag_knot_type = 0;
      benchmark::DoNotOptimize(KNTID_identify_knot(r, ws));
    }
  state.counters["per_ring_us"] = per_ring_us(t0, state.iterations());
  KNTID_free_wspace(ws);
  for (KNTarc *r : rings) KNTfree_arc(r);
}
BENCHMARK(BM_IdentifyRing300)->Unit(benchmark::kMillisecond);

/* Sums of two or three primes to 10 crossings as one braid (each word shifted
 * past the strands before it, at most 12 strands), simplified; arg: the
 * number of factors. Reports the median and slowest polynomial times. */
void BM_HomflyBraidSums(benchmark::State &state) {
  const std::vector<std::pair<int, std::string>> words = {
      {2, "AAA"},      {3, "AbAb"},      {2, "AAAAA"},    {3, "AAABaB"},   {4, "AABacBc"},
      {3, "AAAbAb"},   {3, "AAbAbb"},    {4, "AAbACbC"},  {3, "AAAABaBB"}, {3, "aaaBAAAB"},
      {3, "AAbAAbAb"}, {4, "aabAbbcBc"}, {3, "AbAbAbAb"}, {3, "aaabaaab"}, {5, "AABaBCbdCd"}};
  const int factors = (int)state.range(0);
  std::mt19937_64 g(99);
  std::vector<curve_pts> chains;
  while (chains.size() < 24) {
    braid_word w;
    int strands = 1;
    for (int f = 0; f < factors; f++) {
      const auto &b = words[g() % words.size()];
      const bool mirror = g() & 1;
      for (const braid_word::value_type x : braid_letters(b.second.c_str(), strands - 1))
        w.push_back(mirror ? -x : x);
      strands += b.first - 1;
    }
    if (strands > 12) continue;
    chains.push_back(simplified(braid_polygon(strands, w, 6), 11));
  }
  std::vector<double> times;
  size_t k = 0, over = 0;
  for (auto _ : state) {
    curve_owned_table t(chains[k++ % chains.size()]);
    const auto t0 = std::chrono::steady_clock::now();
    const KNTHF_exact e = KNTHF_identify(t.n, t.c);
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    over += e.result.status != KNTHF_OK;
  }
  std::sort(times.begin(), times.end());
  state.counters["median_ms"] = times[times.size() / 2];
  state.counters["slowest_ms"] = times.back();
  state.counters["over_budget"] = (double)over;
}
BENCHMARK(BM_HomflyBraidSums)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
