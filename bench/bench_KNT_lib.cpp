/* Search times on rings with one tight trefoil (60 beads), prepared as the
 * ring locator prepares a configuration: hull service up, centred random
 * rotation, rectification with max stride len/50, identification. Each
 * iteration searches a fresh copy of the ring (empty knot-type cache).
 * Counters: closures per search (through a counting closure), results,
 * rectified length M, and the process's peak resident memory. */
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "KNT_closures.h"
#include "test_ws.h"
#include "KNT_identify.h"
#include "KNT_lib.h"
#include "KNT_qhull.h"
#include "KNT_simplify.h"
#include "prng.h"

/* The test rings. */
#include "search_fixtures.h"

namespace {

typedef void (*search_fn)(KNT_ws *, KNTarc *, KNTarc *, int, int, KNTC_fnc);

double peak_rss_mb() {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss / 1024.0;
}

void run_search(benchmark::State &state, search_fn fn) {
  const int n = (int)state.range(0);
  int seed = 2026;
  test_seed(seed);
  KNTID_ws_var v = {2000, 1000, 0}; /* as the locators create it */
  KNT_ws *ws = test_fresh_ws(v);
  KNTarc *ring = search_knotted_ring(n, n / 3, 60);
  KNTLcentre_rotate_random(test_rng(), ring);
  KNTarc *rect = KNTLrectify_coord_local(test_rng(), ring, 0, n - 1, 2, n / 50);
  KNTID_identify_knot(rect, ws->id);
  ring->knot_type = rect->knot_type;
  ring->flag_knot_type = 1;

  size_t closures = 0, found = 0;
  for (auto _ : state) {
    state.PauseTiming();
    KNTarc *work = KNTcopy_el(ring);
    search_close_log.clear();
    state.ResumeTiming();
    fn(ws, work, rect, -2, -2, search_counting_close);
    state.PauseTiming();
    closures = search_close_log.size();
    found = 0;
    for (KNTarc *r = work->next; r; r = r->next) found++;
    KNTfree_arc(work);
    state.ResumeTiming();
  }
  state.counters["closures"] = (double)closures;
  state.counters["results"] = (double)found;
  state.counters["M"] = rect->len;
  state.counters["peak_MB"] = peak_rss_mb();
  KNTfree_arc(ring);
  KNTfree_arc(rect);
}

void BM_bottom_up(benchmark::State &s) { run_search(s, KNTL_BUloc_rect1); }
void BM_top_down(benchmark::State &s) { run_search(s, KNTL_TDloc_rect1); }
void BM_unsafe(benchmark::State &s) { run_search(s, KNTL_UNSloc_rect1); }
/* The ring locator's order on one chain: the later schemes reuse the cache. */
void all_three(KNT_ws *ws, KNTarc *k, KNTarc *r, int st, int e, KNTC_fnc c) {
  KNTL_BUloc_rect1(ws, k, r, st, e, c);
  KNTL_TDloc_rect1(ws, k, r, st, e, c);
  KNTL_UNSloc_rect1(ws, k, r, st, e, c);
}
void BM_bu_td_uns(benchmark::State &s) { run_search(s, all_three); }

} // namespace

BENCHMARK(BM_bottom_up)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_top_down)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_unsafe)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bu_td_uns)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
