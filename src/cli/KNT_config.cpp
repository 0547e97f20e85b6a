/* KNT_config: a configuration of the locators, from the run's settings to the result files. */
#include "KNT_config.h"

#include <cstdio>
#include <string>
#include <vector>

#include "KNT_identify.h"
#include "KNT_mapfile.h"
#include "KNT_run.h"
#include "messages.h"
#include "prng.h"

namespace {

// Overwrites every field that write_map prints, so nothing of the previous configuration remains.
// An empty slipknot name means that there is none, and write_map tests for that.
void fingerprint_of(const KNTMAP_summary &s, KNTRP_fingerprint *f) {
  f->core_start = s.core_start;
  f->core_end = s.core_end;
  f->core_length = s.core_length;
  f->n_tail = s.n_tail;
  f->c_tail = s.c_tail;
  f->depth = s.depth;
  f->slipknot[0] = '\0';
  if (s.slipknot) KNTID_get_rolfsen(f->slipknot, sizeof f->slipknot, s.slip_knot);
  f->loop_start = s.loop_start;
  f->loop_end = s.loop_end;
  f->slip_start = s.slip_start;
  f->slip_end = s.slip_end;
}

/* " (residues 52A..80)" on stderr for structure input. */
void residues_of(const KNTRP_residues *res, int a, int b) {
  // Prints nothing when there are no residues, an end is negative, or an end lies beyond the
  // labels, so callers need not check first.
  if (res && a >= 0 && b >= 0 && a < (int)res->labels.size() && b < (int)res->labels.size())
    fprintf(stderr, " (residues %s..%s)", res->labels[a].c_str(), res->labels[b].c_str());
}

/* --map: the chain's fingerprint into the map file, and what it says into
 * the configuration's table rows and onto stderr. */
void write_map(param_t *param, const KNTMAP_map &m, bool ring) {
  const KNTRP_residues *res = param->report ? param->report->key.residues : nullptr;
  const bool labelled = param->report && param->report->structure_columns;
  const std::vector<std::string> none;
  // Three cases: null when the map has no residue columns, the labels when the chain has them, and
  // an empty list when the columns exist but this chain has no residues. This has to match the
  // header written by open_map_file, which uses the same structure_columns flag.
  KNTMAP_write(param->map_out, param->counter, m,
               labelled ? (res ? &res->labels : &none) : nullptr);
  check_written(param->map_out, param->map_name);
  KNTMAP_tally_add(param->map_tally, m);
  KNTRP_fingerprint *f = &param->fingerprint;
  fingerprint_of(m.summary, f);
  // The key keeps a pointer, not a copy, so the fingerprint lives in param, where it outlasts this
  // call and is still there for the table rows.
  if (param->report) param->report->key.map = f;
  fprintf(stderr, "map: configuration %d, stride %d: ", param->counter, m.stride);
  // A negative core_start stands for a chain without a core; the residue and tail parts below are
  // left out in that case too.
  if (f->core_start < 0)
    fprintf(stderr, "no knot core");
  else
    fprintf(stderr, "core %d..%d (%d bonds)", f->core_start, f->core_end, f->core_length);
  if (res && f->core_start >= 0 && f->core_end < (int)res->labels.size())
    fprintf(stderr, ", residues %s..%s of chain %s", res->labels[f->core_start].c_str(),
            res->labels[f->core_end].c_str(), res->chain.c_str());
  // A ring has no ends, so tails and depth are given for open chains only.
  if (!ring && f->core_start >= 0)
    fprintf(stderr, ", tails %d and %d, depth %d", f->n_tail, f->c_tail, f->depth);
  if (f->slipknot[0]) {
    fprintf(stderr, "; slipknot %s, knotted loop %d..%d", f->slipknot, f->loop_start, f->loop_end);
    residues_of(res, f->loop_start, f->loop_end);
    if (f->slip_start >= 0) {
      fprintf(stderr, ", slip loop %d..%d", f->slip_start, f->slip_end);
      residues_of(res, f->slip_start, f->slip_end);
    }
  }
  fprintf(stderr, "\n");
}

/* The programs' sink: result lines, table rows, summary entries and the
 * progress lines on stderr, as the locators always wrote them. */
class file_sink : public KNTR_sink {
 public:
  file_sink(param_t *param, bool ring) : param_(param), ring_(ring) {}
  void not_identifiable(const char *reason) override {
    if (param_->invariant && param_->report) { /* the columns stay, empty */
      param_->conf_exact = KNTRP_exact();
      param_->report->key.exact = &param_->conf_exact;
    }
    print_not_identifiable(param_, reason);
  }
  void mapped(const KNTMAP_map &m) override { write_map(param_, m, ring_); }
  void closures(const KNTSP_spectrum &sp) override { KNTCF_closures_row(param_, sp); }
  void simplified(int beads, int simplified_beads) override {
    if (param_->quiet) return; /* -q: a long run can be watched without them */
    fprintf(
        stderr,
        ring_ ? "knt_ptr->len %d -- knt_rect->len %d\n" : "closed_arc.len %d -- knt_rect->len %d\n",
        beads, simplified_beads);
  }
  void identified(KNTid id) override {
    // The key is pointed at conf_exact before report_identity runs. configuration() has reset
    // conf_exact, so without an exact result it is empty rather than left over from the previous
    // chain.
    if (param_->invariant && param_->report) param_->report->key.exact = &param_->conf_exact;
    report_identity(param_, id);
  }
  void exact(const KNTR_exact &e) override {
    param_->conf_exact = {e.exact, e.chirality};
    KNTCF_count_exact(param_, e.exact);
  }
  void exact_arcs(int, const std::vector<KNTR_exact> &e) override {
    // Emptied first, so the list holds the arcs of the latest call only.
    param_->arc_exact.clear();
    for (const KNTR_exact &x : e) param_->arc_exact.push_back({x.exact, x.chirality});
  }
  void stopped(int i, KNTid id) override { print_not_localised(param_, &param_->search[i], id); }
  void searched(int i, KNTarc *chain, KNTid id) override {
    // i indexes param->search directly, so it is the search's own number, the one KNTCF_settings
    // casts to torvex::Search, and not its place among the requested searches.
    searchManager_t *sM = &param_->search[i];
    // A null chain means that there is no arc to print, so it is tested before the two printers
    // that are handed the chain.
    if (!chain)
      print_search_results_unknot(sM, param_->counter, id);
    else if (ring_)
      print_search_results_ring(chain, sM, param_->counter, param_);
    else
      print_search_results_linear(chain, sM, param_->counter, param_);
  }

 private:
  param_t *param_;
  bool ring_;
};

void configuration(param_t *param, KNTarc *chain, bool ring) {
  // Seeding and the two resets come before any computing, so neither random numbers nor exact
  // results carry over from the previous configuration.
  KNTR_seed_configuration(param);
  param->conf_exact = KNTRP_exact();
  param->arc_exact.clear();
  const torvex::Settings settings = KNTCF_settings(param);
  /* A ring without a bracket is searched whole; an open chain between the
   * ends its bracket step set (the whole chain without one). */
  const bool given = !ring || bracket_given(param);
  if (!given) {
    // Both ends are 0-based and inclusive: a ring of 100 beads gives 0..99. They are set anew for
    // each such ring, since its length may differ from the last one's.
    param->arc_start = 0; /* as the printers and the settings line read it */
    param->arc_end = chain->len - 1;
  }
  // The job borrows settings by address, so both must stay alive until the compute call below
  // returns.
  const KNTR_job job = {
      &settings, param->counter, param->filename, {given, param->arc_start, param->arc_end}};
  file_sink sink(param, ring);
  // Has to run before the compute call, whose closures callback fills the row that is emptied
  // here.
  KNTCF_closures_begin(param);
  if (param->map && param->report) { /* the columns stay, empty, if the map is not made */
    param->fingerprint = KNTRP_fingerprint();
    param->report->key.map = &param->fingerprint;
  }
  if (ring)
    KNTR_ring_compute(param->ws, job, chain, &sink);
  else
    KNTR_linear_compute(param->ws, job, chain, &sink);
}

} // namespace

torvex::Settings KNTCF_settings(const param_t *param) {
  torvex::Settings s;
  s.seed = param->seed;
  // Drops whatever list Settings starts with, so that just the searches asked for remain, in the
  // order of their numbers.
  s.searches.clear();
  for (int i = 0; i < KNTM_NSEARCH; i++)
    if (param->search_type[i] > 0) s.searches.push_back(static_cast<torvex::Search>(i));
  s.refine = param->refine != 0;
  s.max_crossings = param->max_crossings;
  s.max_stride = param->max_stride;
  s.exact_stride = param->f_max_stride != 0;
  s.closure_budget = param->closure_budget;
  s.naming =
      param->name_rule == KNTID_NAME_SIMPLEST ? torvex::Naming::Simplest : torvex::Naming::First;
  s.map = param->map != 0;
  s.map_stride = param->map_stride;
  s.arc_streams = param->arc_streams != 0;
  s.invariant = param->invariant ? torvex::Invariant::Homfly : torvex::Invariant::None;
  s.threads = param->threads;
  s.closures = param->closures;
  // Any value other than the two named ones means that all closures are run.
  s.closure_stop = param->closure_stop == KNTSP_DECIDED     ? torvex::ClosureStop::Decided
                   : param->closure_stop == KNTSP_CONFIDENT ? torvex::ClosureStop::Confident
                                                            : torvex::ClosureStop::All;
  /* With -j and --map the workers split each configuration's map. */
  if (param->map && param->workers > 1 && param->threads == 1) s.threads = param->workers;
  return s;
}

void KNTCF_count_exact(param_t *param, const std::string &exact) {
  KNTM_report *rep = param->report;
  if (!rep) return;
  // Settled means exactly one name: "" and a list of alternatives such as "a|b" both count as 0.
  const int settled = !exact.empty() && exact.find('|') == std::string::npos;
  // With an event stream the result is written there as a line and the summary is left alone, so
  // it is counted in one place only.
  if (rep->events)
    KNTRP_summary_exact_line(rep->events, settled);
  else
    KNTRP_summary_exact(rep->summary, settled);
}

void KNTCF_closures_begin(param_t *param) {
  if (param->closures <= 0) return;
  param->closures_row = KNTRP_closures(); /* empty columns unless the closures say */
  // The key points at the row in param, so what KNTCF_closures_row stores later shows up without
  // setting the key again.
  if (param->report) param->report->key.closures = &param->closures_row;
}

void KNTCF_closures_row(param_t *param, const KNTSP_spectrum &sp) {
  char name[64];
  // The dominant name and the spectrum text are made with the same name_rule, so one knot is not
  // named in two ways within a row.
  KNTID_get_rolfsen(name, sizeof name, KNTID_named(KNTSP_dominant(sp), param->name_rule));
  param->closures_row.dominant = name;
  param->closures_row.probability = KNTSP_fraction_text(KNTSP_probability(sp));
  param->closures_row.spectrum = KNTSP_text(sp, param->name_rule);
}

void KNTR_seed_configuration(const param_t *param) {
  // A negative worker count keeps the single stream that torvex_initialize seeded, running on from
  // one configuration to the next.
  if (param->workers < 0) return;
  // The seed depends on the run's seed and the configuration's number alone, so a configuration
  // draws the same numbers whichever ones were computed before it or beside it.
  KNTWS_seed(param->ws, prng_stream_seed(param->seed, param->counter));
}

// This and the linear entry point differ only in the ring flag, which selects the compute call,
// the printers and whether a missing bracket means the whole chain.
void KNTR_ring_configuration(param_t *param, KNTarc *knt_ptr) {
  configuration(param, knt_ptr, true);
}

void KNTR_linear_configuration(param_t *param, KNTarc *knt_ptr) {
  configuration(param, knt_ptr, false);
}
