/* torvex: the library API over the configuration steps of KNT_run, one workspace per call. */
#include "torvex/torvex.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <atomic>
#include <string>

#include "KNT_arc.h"
#include "KNT_contact.h"
#include "KNT_identify.h"
#include "KNT_parallel.h"
#include "KNT_run.h"
#include "KNT_ws.h"
#include "messages.h"
#include "my_memory.h"
#include "prng.h"

namespace torvex {

// Turns chains held as flat coordinate lists into the core's records, runs the ring or linear
// computation on them and hands the outcome back as plain values. The locating and mapping calls
// check the coordinates, ready a workspace, seed its generator and then compute, with a sink
// object gathering what the core reports as it goes. Overloads without a workspace borrow the
// calling thread's own. Settings and the cancel flag live in the workspace and outlast a call, so
// settings are applied again each time, while the flag stays as it was left.
struct Workspace::Impl {
  KNTWS_ptr ws;
  std::atomic<int> cancel{0};
};

Workspace::Workspace() : impl_(new Impl) {
  impl_->ws.reset(KNTWS_alloc(KNTWS_DEFAULT_MEMLEN, 0));
  // The core keeps the address of the flag, not its value. Impl sits on the heap, so moving a
  // Workspace leaves that address valid.
  KNTWS_set_cancel(impl_->ws.get(), &impl_->cancel);
}
// Defaulted here rather than at the declaration because destroying what impl_ owns needs the full
// type of Impl.
Workspace::~Workspace() = default;
Workspace::Workspace(Workspace &&) noexcept = default;
Workspace &Workspace::operator=(Workspace &&) noexcept = default;

// Only raises an atomic flag, so another thread may call it while a computation runs; the
// computation ends when it next looks at the flag.
void Workspace::cancel() { impl_->cancel.store(1); }
// ready() does not clear the flag, so a cancelled workspace stays cancelled for later calls until
// this is called.
void Workspace::reset_cancel() { impl_->cancel.store(0); }
bool Workspace::cancelled() const { return impl_->cancel.load() != 0; }
KNT_ws *Workspace::core() { return impl_->ws.get(); }

namespace {

/* Coordinates the readers would accept (the same bound as KNT_io). */
const double kCoordinateBound = 1e50;

/* The n numbers at xyz, read as beads. */
void check_coordinates(const double *xyz, size_t n) {
  if (n % 3 != 0) failed("chain coordinates must come in threes (x y z per bead)");
  // Compared as size_t, before any narrowing to int. The limit of 536870911 beads keeps int
  // arithmetic such as 3 * i + d in range: its largest value is 1610612732, below INT_MAX.
  if (n / 3 > static_cast<size_t>(INT_MAX / 4)) failed("chain too long");
  // isfinite is needed beside the bound, since a NaN compares false with everything and would pass
  // it. Number 7 is reported as bead 7 / 3 = 2. An empty list passes.
  for (size_t i = 0; i < n; i++)
    if (!std::isfinite(xyz[i]) || std::fabs(xyz[i]) > kCoordinateBound) {
      std::string msg =
          "coordinate not finite or beyond 1e50 in magnitude at bead " + std::to_string(i / 3);
      failed(msg.c_str());
    }
}

void check_chain(const Chain &chain) { check_coordinates(chain.xyz.data(), chain.xyz.size()); }

/* A heap record of the chain, as KNT_io reads one. */
KNTarc_ptr to_record(const double *xyz, int n, bool ring) {
  // The smart pointer owns the record: callers either keep it for the length of the call or give
  // it up with release() to a compute function.
  KNTarc_ptr a(KNTnew_chain(n, ring));
  for (int i = 0; i < n; i++)
    for (int d = 0; d < 3; d++) a->coord[i][d] = xyz[3 * i + d];
  return a;
}

/* The calling thread's own workspace, for the calls that are given none:
 * made on first use (making one costs more than identifying a small ring)
 * and kept for the thread's later calls. Its buffers and target never
 * change a result; each call seeds its generator. */
Workspace &thread_workspace() {
  thread_local Workspace w;
  return w;
}

/* The core's workspace of w, ready for a call with these settings. */
KNT_ws *ready(Workspace &w, const Settings &s) {
  KNT_ws *ws = w.core();
  // Both values persist in the identification workspace, so they are set on each call; otherwise a
  // limit or target from an earlier call would carry over. Seeding is left to the caller.
  KNTID_set_max_crossings(ws->id, s.max_crossings);
  KNTID_unset_target_knot(ws->id);
  return ws;
}

/* Table rows with K's determinants, fewest crossings first, ties in table
 * order. */
std::vector<int> candidate_rows(KNTid K) {
  // The buffer has room for the whole table, so no candidate is cut off, and is then shrunk to the
  // number found.
  std::vector<int> rows(KNTID_TABLE_ROWS);
  rows.resize(KNTID_candidates(K, rows.data(), KNTID_TABLE_ROWS));
  return rows;
}

int name_rule(Naming n) { return n == Naming::Simplest ? KNTID_NAME_SIMPLEST : KNTID_NAME_FIRST; }

// The naming rule is applied first, so that name, row, determinants and candidates all describe
// the same table entry. The reason is read only for an unidentifiable knot; callers may pass their
// buffer regardless.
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
  for (int r : candidate_rows(id)) k.candidates.push_back(KNTID_row_name(r));
  return k;
}

void set_exact(Knot *k, const KNTR_exact &e) {
  k->exact = e.exact;
  k->chirality = e.chirality;
  k->exact_status = e.status;
}

/* The dominant type of a spectrum, with its probability and every share. */
Knot to_dominant(const KNTSP_spectrum &sp, int rule) {
  Knot k = to_knot(KNTSP_dominant(sp), nullptr, rule);
  k.probability = KNTSP_probability(sp);
  for (const KNTSP_share &x : sp.shares) {
    const Knot t = to_knot(x.id, nullptr, rule);
    Knot::Share share;
    share.name = t.name;
    share.row = t.row;
    share.adet1 = t.adet1;
    share.adet2 = t.adet2;
    // The cast forces a floating-point division: 37 of 100 closures give 0.37.
    share.probability = static_cast<double>(x.count) / sp.closures;
    k.closures.push_back(share);
  }
  return k;
}

/* The API's sink: the values the result files would hold. */
class value_sink : public KNTR_sink {
 public:
  // shift is the chain bead at which the closed loop of a linear chain starts: with a bracket from
  // bead 10, loop bead 5 is chain bead 15.
  value_sink(const Settings &s, bool ring, int shift, Result *out)
      : rule_(name_rule(s.naming)), ring_(ring), shift_(shift), out_(out) {}
  void not_identifiable(const char *reason) override {
    out_->knot = to_knot(KNTid_NOT_IDENTIFIABLE, reason, rule_);
  }
  void simplified(int, int simplified_beads) override { out_->simplified_beads = simplified_beads; }
  // The whole knot is replaced here, which would wipe an exact result stored in it earlier; that
  // is why exact() parks its value in exact_ and it is copied in afterwards.
  void identified(KNTid id) override {
    out_->knot = to_knot(id, nullptr, rule_);
    if (has_exact_) set_exact(&out_->knot, exact_);
  }
  void exact(const KNTR_exact &e) override { /* comes right before identified() */
    exact_ = e;
    has_exact_ = true;
  }
  // Held until the next searched() call, which pairs the entries with its arcs and then drops
  // them.
  void exact_arcs(int, const std::vector<KNTR_exact> &e) override { arc_exact_ = e; }
  void closures(const KNTSP_spectrum &sp) override { out_->dominant = to_dominant(sp, rule_); }
  void stopped(int i, KNTid) override {
    SearchResult r;
    r.search = static_cast<Search>(i);
    r.stopped = true;
    out_->searches.push_back(r);
  }
  // A null chain still records the search, with no arcs, so the result shows that it ran.
  void searched(int i, KNTarc *chain, KNTid) override {
    SearchResult r;
    r.search = static_cast<Search>(i);
    if (chain) {
      const char arc_id = KNTR_search_arc_id(i);
      for (KNTarc *a = chain; a != nullptr; a = a->next) {
        // The list can hold arcs of other types; only those carrying this search's letter belong
        // to its result.
        if (a->arc_type != arc_id) continue;
        Arc arc;
        // Rings pass 0 even when a bracket is given, because their beads keep the chain's own
        // numbering.
        KNTR_arc_span(chain, a, ring_ ? 0 : shift_, &arc.start, &arc.end, &arc.length);
        arc.knot = to_knot(a->knot_type, nullptr, rule_);
        // The index counts accepted arcs, not list nodes: if the first node is skipped, the second
        // node takes entry 0. Arcs beyond the end of the vector get no exact result.
        if (r.arcs.size() < arc_exact_.size()) set_exact(&arc.knot, arc_exact_[r.arcs.size()]);
        r.arcs.push_back(arc);
      }
    }
    out_->searches.push_back(r);
    // Without this, the next search could attach these results to its own arcs.
    arc_exact_.clear();
  }

 private:
  std::vector<KNTR_exact> arc_exact_;
  KNTR_exact exact_;
  bool has_exact_ = false;
  int rule_;
  bool ring_;
  int shift_;
  Result *out_;
};

/* value_sink that keeps the chain's map as well. */
class map_sink : public value_sink {
 public:
  map_sink(const Settings &s, bool ring, Result *out, Map *map)
      : value_sink(s, ring, 0, out), rule_(name_rule(s.naming)), map_(map) {}
  void mapped(const KNTMAP_map &m) override { fill_map(m); }

 private:
  // Gives each distinct knot one place in map_->knots and returns its index: cells with knots A,
  // B, A get 0, 1, 0. seen and map_->knots must grow together, since an index into one is used for
  // the other.
  int knot_index(KNTid id, std::vector<KNTid> *seen) {
    for (size_t k = 0; k < seen->size(); k++) {
      const KNTid &x = (*seen)[k];
      if (x.k_id == id.k_id && x.Adets[0] == id.Adets[0] && x.Adets[1] == id.Adets[1])
        return static_cast<int>(k);
    }
    seen->push_back(id);
    map_->knots.push_back(to_knot(id, nullptr, rule_));
    return static_cast<int>(seen->size() - 1);
  }
  void fill_map(const KNTMAP_map &m) {
    Map &o = *map_;
    o.beads = m.beads;
    o.ring = m.ring != 0;
    o.stride = m.stride;
    o.closures = m.closures;
    o.ends = m.ends;
    // Starts empty on each call, so the indices are right only if map_->knots is empty too: one
    // map per sink.
    std::vector<KNTid> seen;
    o.cells.reserve(m.cells.size());
    for (const KNTMAP_cell &c : m.cells) {
      MapCell cell;
      cell.start = c.start;
      cell.end = c.end;
      cell.knot = knot_index(c.id, &seen);
      cell.probability = c.probability;
      o.cells.push_back(cell);
    }
    const KNTMAP_summary &s = m.summary;
    o.whole = to_knot(s.whole, nullptr, rule_);
    o.core_start = s.core_start;
    o.core_end = s.core_end;
    o.core_length = s.core_length;
    o.n_tail = s.n_tail;
    o.c_tail = s.c_tail;
    o.depth = s.depth;
    o.slipknot = s.slipknot != 0;
    if (o.slipknot) o.slip_knot = to_knot(s.slip_knot, nullptr, rule_);
    o.loop_start = s.loop_start;
    o.loop_end = s.loop_end;
    o.slip_start = s.slip_start;
    o.slip_end = s.slip_end;
  }
  int rule_;
  Map *map_;
};

// Seeds the generator itself, so the result does not depend on what the workspace did before. The
// ring stays the caller's.
Knot identify_record(KNT_ws *ws, KNTarc *ring, const Settings &s, int seed) {
  KNTWS_seed(ws, seed);
  char reason[128];
  const KNTid id = KNTR_identify_ring(ws, ring, reason, sizeof reason);
  Knot k = to_knot(id, reason, name_rule(s.naming));
  // The exact step receives the workspace and the id but no ring, so it has to follow the
  // identification directly.
  if (s.invariant == Invariant::Homfly && k.identifiable)
    set_exact(&k, KNTR_exact_identified(ws, id));
  return k;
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
  // Reached only by a value outside the enumeration, which a cast from int can produce.
  return "?";
}

Result locate(const Chain &chain, const Settings &settings, Workspace &workspace) {
  check_chain(chain);
  KNT_ws *ws = ready(workspace, settings);
  KNTarc_ptr rec = to_record(chain.xyz.data(), chain.beads(), chain.ring);
  const int n = rec->len;
  // -1 passes as "no bracket given"; anything lower is refused, the start being reported first if
  // both are wrong.
  if (settings.bracket_start < -1 || settings.bracket_end < -1) {
    if (settings.bracket_start < -1) failed("Search starting point (-F) can not be negative.");
    failed("Search ending point (-T) can not be negative.");
  }
  const KNTR_job job = {
      &settings, 0, "",
      KNTR_resolve_bracket(chain.ring, n, settings.bracket_start, settings.bracket_end, 0, "")};
  KNTWS_seed(ws, settings.seed);
  Result out;
  out.beads = n;
  value_sink sink(settings, chain.ring, job.bracket.given ? job.bracket.start : 0, &out);
  // release() hands the record to the compute function, so rec must not be used after this; the
  // length was copied into n beforehand.
  if (chain.ring)
    KNTR_ring_compute(ws, job, rec.release(), &sink);
  else
    KNTR_linear_compute(ws, job, rec.release(), &sink);
  return out;
}

Result locate(const Chain &chain, const Settings &settings) {
  return locate(chain, settings, thread_workspace());
}

Map map(const Chain &chain, const Settings &settings, Workspace &workspace) {
  check_chain(chain);
  // job stores the address of this copy, so it has to live until the computation returns.
  Settings s = settings; /* the map and the chain's knot, nothing else */
  s.searches.clear();
  s.map = true;
  s.refine = false;
  s.bracket_start = s.bracket_end = -1;
  s.invariant = Invariant::None;
  KNT_ws *ws = ready(workspace, s);
  KNTarc_ptr rec = to_record(chain.xyz.data(), chain.beads(), chain.ring);
  const KNTR_job job = {&s, 0, "", {false, 0, rec->len - 1}};
  KNTWS_seed(ws, s.seed);
  Result r;
  Map out;
  // The sink writes to two places: the knot and dominant type go to r, the map itself to out, and
  // they are joined below.
  map_sink sink(s, chain.ring, &r, &out);
  if (chain.ring)
    KNTR_ring_compute(ws, job, rec.release(), &sink);
  else
    KNTR_linear_compute(ws, job, rec.release(), &sink);
  // Set here as well as in the sink, so they hold even if no map was reported.
  out.beads = chain.beads();
  out.ring = chain.ring;
  out.knot = r.knot;
  out.dominant = r.dominant;
  return out;
}

Map map(const Chain &chain, const Settings &settings) {
  return map(chain, settings, thread_workspace());
}

Knot identify(const Chain &chain, const Settings &settings, Workspace &workspace) {
  check_chain(chain);
  if (!chain.ring) {
    Settings only_identity = settings;
    only_identity.searches.clear();
    only_identity.map = false;
    const Result r = locate(chain, only_identity, workspace);
    // With closures requested, the answer is the dominant type of the spectrum, but an
    // unidentifiable chain returns its own knot so that the reason is kept.
    return settings.closures > 0 && r.knot.identifiable ? r.dominant : r.knot;
  }
  // A ring is identified whole; bracket settings take effect only on the linear path above.
  KNT_ws *ws = ready(workspace, settings);
  KNTarc_ptr rec = to_record(chain.xyz.data(), chain.beads(), true);
  Knot k = identify_record(ws, rec.get(), settings, settings.seed);
  if (settings.closures > 0 && k.identifiable) { /* a ring is its own closure */
    k.probability = 1.0;
    k.closures.push_back({k.name, k.row, k.adet1, k.adet2, 1.0});
  }
  return k;
}

Knot identify(const Chain &chain, const Settings &settings) {
  return identify(chain, settings, thread_workspace());
}

std::vector<Knot> identify_many(const double *xyz, int rings, int beads, const Settings &settings,
                                Workspace *workspace) {
  // Must come before the conversion to size_t, which would turn -1 into a huge count.
  if (rings < 0 || beads < 0) failed("identify_many: negative count");
  // Multiplied as size_t, since 30000 rings of 30000 beads make 2.7e9 numbers, more than an int
  // holds. The bead limit therefore applies to the batch as a whole.
  check_coordinates(xyz, 3 * static_cast<size_t>(rings) * beads);
  std::vector<Knot> out(rings);
  // No more threads than rings and never fewer than one: 8 threads for 3 rings become 3, and 0
  // rings still run one thread, whose loop ends at once.
  const int threads = std::max(1, std::min(KNTP_threads(settings.threads), rings));
  std::atomic<int> next{0};
  // Resolved before the threads start, so that it is the caller's workspace; inside the lambda,
  // thread_workspace() would give each thread its own.
  Workspace &first = workspace ? *workspace : thread_workspace();
  KNTP_run(threads, [&](int t) {
    Workspace own_ws;
    Workspace &w = t == 0 ? first : own_ws;
    if (t != 0) KNTWS_set_cancel(own_ws.core(), first.core()->cancel); /* one flag stops all */
    KNT_ws *ws = ready(w, settings);
    // The atomic counter gives each ring to exactly one thread, and out already has its full size,
    // so threads write separate elements without a lock.
    for (int i; (i = next.fetch_add(1)) < rings;) {
      KNTWS_check(ws);
      KNTarc_ptr rec = to_record(xyz + 3 * static_cast<size_t>(i) * beads, beads, true);
      // The seed depends on the ring's index, not on the thread, so results are the same for any
      // thread count. It is a derived seed, unlike identify(), which uses settings.seed directly.
      out[i] = identify_record(ws, rec.get(), settings, prng_stream_seed(settings.seed, i));
    }
  });
  return out;
}

// An unknotted chain gives a single row. A knotted one gives a row per arc, and a search without
// arcs still gets one with the whole chain's knot and -1 positions: two BU arcs and no TD arc make
// three rows.
std::vector<TableRow> table_rows(const Result &r) {
  std::vector<TableRow> rows;
  if (!r.knot.knotted()) {
    rows.push_back({r.knot, "", -1, -1, -1});
    return rows;
  }
  for (const SearchResult &s : r.searches) {
    const std::string name = search_name(s.search);
    for (const Arc &a : s.arcs) rows.push_back({a.knot, name, a.start, a.end, a.length});
    if (s.arcs.empty()) rows.push_back({r.knot, name, -1, -1, -1});
  }
  return rows;
}

Chain close(const Chain &chain, int seed) {
  check_chain(chain);
  if (chain.beads() < 1) failed("close: a chain needs at least one bead");
  KNT_ws *ws = thread_workspace().core();
  KNTWS_seed(ws, seed);
  KNTarc_ptr rec = to_record(chain.xyz.data(), chain.beads(), false);
  KNTarc ring = KNTR_close_linear(ws, rec.get());
  Chain out;
  out.ring = true;
  out.xyz.reserve(3 * static_cast<size_t>(ring.len));
  for (int i = 0; i < ring.len; i++)
    for (int d = 0; d < 3; d++) out.xyz.push_back(ring.coord[i][d]);
  // The struct is a local, but the coordinates it points to are not, so they are released once
  // copied.
  KNTfree_arc(&ring);
  return out;
}

Contact contact(const Chain &chain) {
  check_chain(chain);
  const int n = chain.beads();
  double **coord = d2t(n, 3);
  // A local guard, so the coordinate table is freed on every way out of the function.
  struct release {
    double **c;
    ~release() { free_d2t(c); }
  } own{coord};
  for (int i = 0; i < n; i++)
    for (int d = 0; d < 3; d++) coord[i][d] = chain.xyz[3 * i + d];
  Contact c;
  int a = -1, b = -1;
  c.touches = KNTCT_touches_itself(n, coord, chain.ring ? 1 : 0, &a, &b) != 0;
  // The bead indices are copied only on contact; otherwise first and second keep the defaults of
  // Contact.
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
    const KNTid K = KNTID_get_knot_from_id(r);
    if (K.Adets[0] != adet1 || K.Adets[1] != adet2) continue;
    // The first matching row already yields every row with these determinants, fewest crossings
    // first, so the scan stops here; going on would add the same set again. A pair not in the
    // table gives an empty list.
    for (int c : candidate_rows(K)) out.push_back(table_row(c));
    break;
  }
  return out;
}

} // namespace torvex
