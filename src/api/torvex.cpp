/* torvex: the library API over the configuration steps of KNT_run. */
#include "torvex/torvex.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "KNT_arc.h"
#include "KNT_closures.h"
#include "KNT_contact.h"
#include "KNT_identify.h"
#include "KNT_manager.h"
#include "KNT_qhull.h"
#include "KNT_run.h"
#include "messages.h"
#include "my_memory.h"
#include "prng.h"

namespace torvex {

namespace {

/* The hull service and the random sequence are process-wide. */
std::mutex &core_lock() {
  static std::mutex m;
  return m;
}

/* Coordinates the readers would accept (the same bound as KNT_io). */
const double kCoordinateBound = 1e50;

/* The n numbers at xyz, read as beads. */
void check_coordinates(const double *xyz, size_t n) {
  if (n % 3 != 0) failed("chain coordinates must come in threes (x y z per bead)");
  if (n / 3 > static_cast<size_t>(INT_MAX / 4)) failed("chain too long");
  for (size_t i = 0; i < n; i++)
    if (!std::isfinite(xyz[i]) || std::fabs(xyz[i]) > kCoordinateBound) {
      std::string msg =
          "coordinate not finite or beyond 1e50 in magnitude at bead " + std::to_string(i / 3);
      failed(msg.c_str());
    }
}

void check_chain(const Chain &chain) { check_coordinates(chain.xyz.data(), chain.xyz.size()); }

struct arc_deleter {
  void operator()(KNTarc *a) const { KNTfree_arc(a); }
};
using arc_ptr = std::unique_ptr<KNTarc, arc_deleter>;

/* A heap record of the chain, as KNT_io reads one. */
arc_ptr to_record(const double *xyz, int n, bool ring) {
  arc_ptr a(KNTnew_chain(n, ring));
  for (int i = 0; i < n; i++)
    for (int d = 0; d < 3; d++) a->coord[i][d] = xyz[3 * i + d];
  return a;
}

struct ws_deleter {
  void operator()(KNTID_wspace *ws) const { KNTID_free_wspace(ws); }
};
using ws_ptr = std::unique_ptr<KNTID_wspace, ws_deleter>;

/* The workspace the programs create (-m 1000), kept for the next call of
 * the process (creating one costs more than identifying a small ring). A
 * run of the programs reuses one for all its configurations, and their -j
 * output does not depend on which worker's workspace served which
 * configuration: it holds buffers, and the target knot, which is unset
 * here. Call with core_lock held. */
KNTID_wspace *workspace(int max_crossings) {
  static ws_ptr cached;
  static int cached_budget = 0;
  if (!cached || cached_budget != max_crossings) {
    cached.reset();
    cached.reset(KNTM_workspace_alloc(KNTM_DEFAULT_MEMLEN, max_crossings));
    cached_budget = max_crossings;
  }
  KNTID_unset_target_knot(cached.get());
  return cached.get();
}

/* Table rows with K's determinants, fewest crossings first, ties in table
 * order. */
std::vector<int> candidate_rows(KNTid K) {
  std::vector<int> rows(KNTID_TABLE_ROWS);
  rows.resize(KNTID_candidates(K, rows.data(), KNTID_TABLE_ROWS));
  return rows;
}

int name_rule(Naming n) { return n == Naming::Simplest ? KNTID_NAME_SIMPLEST : KNTID_NAME_FIRST; }

Knot to_knot(KNTid id, const char *reason = nullptr, int rule = KNTID_NAME_FIRST) {
  id = KNTID_named(id, rule);
  Knot k;
  char name[64];
  KNTID_get_rolfsen(name, sizeof name, id);
  k.name = name;
  k.row = id.k_id;
  k.adet1 = id.Adets[0];
  k.adet2 = id.Adets[1];
  k.identifiable = id.k_id != KNTID_NOT_IDENTIFIABLE;
  if (!k.identifiable && reason) k.reason = reason;
  for (int r : candidate_rows(id)) k.candidates.push_back(_rolfsentable[r]);
  return k;
}

/* The settings of a one-configuration run of the locators. */
struct run_settings {
  param_t param{};
  explicit run_settings(const Settings &s) {
    set_default_behaviour(&param);
    param.seed = s.seed;
    param.workers = -1;
    param.refine = s.refine ? 1 : 0;
    param.max_crossings = s.max_crossings;
    param.closure_budget = s.closure_budget;
    param.name_rule = name_rule(s.naming);
    for (int i = 0; i < KNTM_NSEARCH; i++) param.search_type[i] = 0;
    for (Search x : s.searches) param.search_type[static_cast<int>(x)] = 1;
    if (s.max_stride != 0) KNTM_set_max_stride(&param, s.max_stride);
    if (s.bracket_start != -1) {
      param.arc_start = s.bracket_start;
      param.f_arc_start = 1;
    }
    if (s.bracket_end != -1) {
      param.arc_end = s.bracket_end;
      param.f_arc_end = 1;
    }
    KNTM_check_brackets(&param);
    param.kntid_ws = workspace(s.max_crossings);
  }
};

/* The API's sink: the values the result files would hold. */
class value_sink : public KNTR_sink {
 public:
  value_sink(param_t *param, bool ring, Result *out) : param_(param), ring_(ring), out_(out) {}
  void not_identifiable(const char *reason) override {
    out_->knot = to_knot(KNTid_NOT_IDENTIFIABLE, reason, param_->name_rule);
  }
  void simplified(int, int simplified_beads) override { out_->simplified_beads = simplified_beads; }
  void identified(KNTid id) override { out_->knot = to_knot(id, nullptr, param_->name_rule); }
  void stopped(int i, KNTid) override {
    SearchResult r;
    r.search = static_cast<Search>(i);
    r.stopped = true;
    out_->searches.push_back(r);
  }
  void searched(int i, KNTarc *chain, KNTid) override {
    SearchResult r;
    r.search = static_cast<Search>(i);
    if (chain) {
      const int shift = ring_ ? 0 : param_->arc_start;
      for (KNTarc *a = chain; a != nullptr; a = a->next) {
        if (a->arc_type != param_->search[i].arc_id) continue;
        Arc arc;
        result_arc_span(chain, a, shift, &arc.start, &arc.end, &arc.length);
        arc.knot = to_knot(a->knot_type, nullptr, param_->name_rule);
        r.arcs.push_back(arc);
      }
    }
    out_->searches.push_back(r);
  }

 private:
  param_t *param_;
  bool ring_;
  Result *out_;
};

Knot identify_record(KNTarc *ring, KNTID_wspace *ws, int seed, Naming naming) {
  initran_(&seed);
  char reason[128];
  const KNTid id = KNTR_identify_ring(ring, ws, reason, sizeof reason);
  return to_knot(id, reason, name_rule(naming));
}

Result locate_locked(const Chain &chain, const Settings &settings) {
  run_settings run(settings);
  arc_ptr rec = to_record(chain.xyz.data(), chain.beads(), chain.ring);
  const int n = rec->len;
  if (chain.ring)
    set_search_brackets_ring(&run.param, 0, n);
  else
    set_search_brackets_linear(&run.param, 0, n);
  initran_(&run.param.seed);
  Result out;
  out.beads = n;
  value_sink sink(&run.param, chain.ring, &out);
  if (chain.ring)
    KNTR_ring_compute(&run.param, rec.release(), &sink);
  else
    KNTR_linear_compute(&run.param, rec.release(), &sink);
  return out;
}

} // namespace

const char *search_name(Search s) {
  switch (s) {
    case Search::BU:
      return "BU";
    case Search::TD:
      return "TD";
    case Search::UNS:
      return "UNS";
  }
  return "?";
}

Knot identify(const Chain &chain, const Settings &settings) {
  check_chain(chain);
  std::lock_guard<std::mutex> hold(core_lock());
  if (!chain.ring) {
    Settings only_identity = settings;
    only_identity.searches.clear();
    return locate_locked(chain, only_identity).knot;
  }
  arc_ptr rec = to_record(chain.xyz.data(), chain.beads(), true);
  return identify_record(rec.get(), workspace(settings.max_crossings), settings.seed,
                         settings.naming);
}

std::vector<Knot> identify_many(const double *xyz, int rings, int beads, const Settings &settings) {
  if (rings < 0 || beads < 0) failed("identify_many: negative count");
  check_coordinates(xyz, 3 * static_cast<size_t>(rings) * beads);
  std::lock_guard<std::mutex> hold(core_lock());
  std::vector<Knot> out;
  out.reserve(rings);
  for (int i = 0; i < rings; i++) {
    arc_ptr rec = to_record(xyz + 3 * static_cast<size_t>(i) * beads, beads, true);
    KNTID_wspace *ws = workspace(settings.max_crossings);
    out.push_back(
        identify_record(rec.get(), ws, prng_stream_seed(settings.seed, i), settings.naming));
  }
  return out;
}

Result locate(const Chain &chain, const Settings &settings) {
  check_chain(chain);
  std::lock_guard<std::mutex> hold(core_lock());
  return locate_locked(chain, settings);
}

Chain close(const Chain &chain, int seed) {
  check_chain(chain);
  if (chain.beads() < 1) failed("close: a chain needs at least one bead");
  std::lock_guard<std::mutex> hold(core_lock());
  initran_(&seed);
  arc_ptr rec = to_record(chain.xyz.data(), chain.beads(), false);
  KNTarc ring = KNTR_close_linear(rec.get());
  Chain out;
  out.ring = true;
  out.xyz.reserve(3 * static_cast<size_t>(ring.len));
  for (int i = 0; i < ring.len; i++)
    for (int d = 0; d < 3; d++) out.xyz.push_back(ring.coord[i][d]);
  KNTfree_arc(&ring);
  return out;
}

Contact contact(const Chain &chain) {
  check_chain(chain);
  const int n = chain.beads();
  double **coord = d2t(n, 3);
  struct release {
    double **c;
    ~release() { free_d2t(c); }
  } own{coord};
  for (int i = 0; i < n; i++)
    for (int d = 0; d < 3; d++) coord[i][d] = chain.xyz[3 * i + d];
  Contact c;
  int a = -1, b = -1;
  c.touches = KNTCT_touches_itself(n, coord, chain.ring ? 1 : 0, &a, &b) != 0;
  if (c.touches) {
    c.first = a;
    c.second = b;
  }
  return c;
}

int table_size() { return KNTID_TABLE_ROWS; }

Knot table_row(int row) {
  if (row < 0 || row >= KNTID_TABLE_ROWS) {
    std::string msg = "no table row " + std::to_string(row) + " (rows 0.." +
                      std::to_string(KNTID_TABLE_ROWS - 1) + ")";
    failed(msg.c_str());
  }
  return to_knot(KNTID_get_knot_from_id(row));
}

std::vector<Knot> table_lookup(int adet1, int adet2) {
  std::vector<Knot> out;
  for (int r = 0; r < KNTID_TABLE_ROWS; r++) {
    if (_ktable[r].Adets[0] != adet1 || _ktable[r].Adets[1] != adet2) continue;
    for (int c : candidate_rows(_ktable[r])) out.push_back(table_row(c));
    break;
  }
  return out;
}

} // namespace torvex
