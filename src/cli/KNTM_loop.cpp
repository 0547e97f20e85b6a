/* KNTM_loop: the loop over a run's configurations, in this process or on worker processes. */
#include "KNTM_loop.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "KNTM_interrupt.h"
#include "KNT_io.h"
#include "KNT_traj.h"
#include "KNT_workers.h"
#include "messages.h"

/* ------------------------------------------------------------------ */
/* Trajectory runs                                                     */

namespace {

// The residue, map and exact pointers start null; callers that have residues to report attach them
// afterwards. The bead count is read through c.chain, so the chain must still exist here.
KNTRP_key key_of(const KNTT_conf &c) {
  KNTRP_key k;
  k.frame = c.frame;
  k.timestep = c.timestep;
  k.has_timestep = c.has_timestep;
  k.molecule = c.molecule;
  k.beads = c.chain->len;
  k.residues = nullptr;
  k.map = nullptr;
  k.exact = nullptr;
  return k;
}

} // namespace

namespace {

/* -j: what the reader and the workers of KNT_workers share. */
struct worker_run {
  // The settings and callbacks apply to the whole run; residues is overwritten for each
  // configuration computed.
  param_t *param;
  int ring;
  KNTM_brackets_fnc brackets;
  KNTM_configuration_fnc one;
  KNTT_reader *traj;         /* trajectory mode, else null */
  std::vector<int> searches; /* enabled searches, in output order */
  bool table;                /* output after the searches' files */
  KNTRP_residues residues;   /* of the configuration a worker computes */
};

/* Reader process: the chain, its frame and the brackets in force for it,
 * which depend on the configurations before it (-P) and so are set here. */
bool read_for_workers(void *ctx, long index, std::string *rec) {
  worker_run *w = static_cast<worker_run *>(ctx);
  param_t *param = w->param;
  KNTarc *chain;
  KNTRP_key key = {0, 0, 0, 1, 0, nullptr, nullptr};
  KNTRP_residues residues;
  if (w->traj) {
    KNTT_conf c;
    if (!KNTT_next(w->traj, &c)) return false;
    chain = c.chain;
    key = key_of(c);
    // Taken while the chain is still there, since it is freed at the end of this function.
    residues = KNTSO_residues_of(c, param->structure.plddt);
  } else {
    chain = w->ring ? KNTIOread_ring(param->fin) : KNTIOread_linear(param->fin);
    if (!chain) return false;
  }
  // Set before the brackets are: with -P the number passed on must equal the index that opens the
  // line read, so configuration 3 needs a line starting with 3.
  param->counter = (int)index;
  // Called once for each chain, in reading order, because with -P every call consumes a line.
  w->brackets(param, param->counter, chain->len);
  // Seven integers, then the residues, then the chain: compute_for_workers reads them back by
  // position, so a change here needs the same change there.
  for (long long v :
       {(long long)param->arc_start, (long long)param->arc_end, (long long)key.frame, key.timestep,
        (long long)key.has_timestep, (long long)key.molecule, (long long)key.beads})
    KNTW_put_int(rec, v);
  KNTSO_put_residues(rec, residues);
  KNTW_put_arc(rec, chain);
  // The record now carries the chain, and the worker builds its own from it.
  KNTfree_arc(chain);
  return true;
}

// Unpacks one record into param, points the outputs at outs and runs the configuration. The slots
// follow the order of sinks in run_on_workers: standard output lines if enabled, each enabled
// search, the table if present, then summary events. With no lines, two searches and a table, the
// searches get outs[0] and outs[1], the table outs[2] and the events outs[3].
void compute_for_workers(void *ctx, long index, const std::string &rec, FILE **outs) {
  worker_run *w = static_cast<worker_run *>(ctx);
  param_t *param = w->param;
  size_t pos = 0;
  param->arc_start = (int)KNTW_get_int(rec, &pos);
  param->arc_end = (int)KNTW_get_int(rec, &pos);
  KNTRP_key key;
  key.frame = (long)KNTW_get_int(rec, &pos);
  key.timestep = KNTW_get_int(rec, &pos);
  key.has_timestep = (int)KNTW_get_int(rec, &pos);
  key.molecule = (long)KNTW_get_int(rec, &pos);
  key.beads = (int)KNTW_get_int(rec, &pos);
  // Kept in the worker_run rather than in a local because the key may point to it while the
  // configuration is computed.
  w->residues = KNTSO_get_residues(rec, &pos);
  key.residues = param->report && param->report->structure_columns ? &w->residues : nullptr;
  key.map = nullptr;
  key.exact = nullptr;
  KNTarc *chain = KNTW_get_arc(rec, &pos);
  param->counter = (int)index;
  size_t k = 0;
  if (param->lines) param->lines = outs[k++];
  for (int i : w->searches) param->search[i].fout = outs[k++];
  if (param->report) {
    param->report->key = key;
    param->report->table = w->table ? outs[k++] : nullptr;
    // The last slot, whose text reaches consume_for_workers and is replayed into the summary.
    param->report->events = outs[k];
  }
  w->one(param, chain);
}

/* The summary entries of a configuration, in this process. */
void consume_for_workers(void *ctx, int, const std::string &text) {
  worker_run *w = static_cast<worker_run *>(ctx);
  KNTRP_summary_replay(w->param->report->summary, text.c_str());
}

void run_on_workers(param_t *param, int ring, KNTM_brackets_fnc brackets,
                    KNTM_configuration_fnc one) {
  // Filled by position, so a new field in worker_run must be matched here. A null traj makes
  // read_for_workers read from param->fin.
  worker_run w{param, ring, brackets, one, nullptr, {}, false, {}};
  std::vector<FILE *> sinks;
  // Runs parallel to sinks: each push to one needs a push to the other.
  std::vector<const char *> names;
  if (param->lines) {
    sinks.push_back(param->lines);
    names.push_back("the standard output");
  }
  for (int i = 0; i < KNTM_NSEARCH; i++) {
    if (param->search_type[i] <= 0) continue;
    w.searches.push_back(i);
    sinks.push_back(param->search[i].fout);
    names.push_back(param->search[i].fout_name);
  }
  if (param->traj_mode) {
    w.traj = KNTT_alloc(param->inputs, param->ninputs, (KNTT_format)param->in_format, ring,
                        param->chain_len);
    KNTT_set_structure_options(w.traj, param->structure);
    if (!param->f_format) KNTT_detect_each_file(w.traj);
    w.table = param->report->table != nullptr;
    if (w.table) {
      sinks.push_back(param->report->table);
      names.push_back(param->table_name);
    }
    // No file stands behind this slot. It must stay last, where compute_for_workers looks for the
    // events.
    sinks.push_back(nullptr); /* summary entries */
    names.push_back(nullptr);
  }
  const char *name = param->workers_name ? param->workers_name : program_invocation_short_name;
  // Holds pointers into w, sinks and names, so neither vector may grow from here on and all three
  // must outlive KNTW_run.
  KNTW_task task{&w,
                 read_for_workers,
                 compute_for_workers,
                 (int)sinks.size(),
                 sinks.data(),
                 consume_for_workers,
                 name,
                 names.data()};
  KNTW_run(&task, param->workers);
  if (w.traj) KNTT_free(w.traj);
}

} // namespace

// Lets the loops call brackets unconditionally; arc_start and arc_end stay as they were.
void KNTM_no_brackets(param_t *, int, int) {}

// A negative worker count, or a map, keeps the loop in this process; zero or more without a map
// goes to run_on_workers.
void run_all_configurations(param_t *param, int ring, KNTM_brackets_fnc brackets,
                            KNTM_configuration_fnc one) {
  /* With --map the workers split each configuration's map instead. */
  if (param->workers >= 0 && !param->map) {
    run_on_workers(param, ring, brackets, one);
    return;
  }
  // Lives until this function returns, so it covers both loops below, and its destructor puts the
  // earlier signal handlers back.
  KNTM_interrupt_guard interrupt(param);
  if (!param->traj_mode) {
    KNTarc *knt_ptr;
    while ((knt_ptr = ring ? KNTIOread_ring(param->fin) : KNTIOread_linear(param->fin))) {
      brackets(param, param->counter, knt_ptr->len);
      // A signal during the computation cuts the files back to this point, dropping the partial
      // output.
      interrupt.begin();
      one(param, knt_ptr);
      param->counter++;
      // Must follow the increment, as the handler reports done - 1 as the last complete
      // configuration: after the third one the counter is 3 and the message says 0 to 2.
      interrupt.complete(param->counter);
    }
    return;
  }
  KNTT_reader *r = KNTT_alloc(param->inputs, param->ninputs, (KNTT_format)param->in_format, ring,
                              param->chain_len);
  KNTT_set_structure_options(r, param->structure);
  if (!param->f_format) KNTT_detect_each_file(r);
  // Shown only when stderr is a terminal and quiet is off.
  KNTRP_progress *progress = KNTRP_progress_alloc(!param->quiet && isatty(fileno(stderr)), stderr);
  KNTT_conf c;
  while (KNTT_next(r, &c)) {
    // Cleared first because setting the brackets can itself write to stderr.
    KNTRP_progress_clear(progress);
    param->report->key = key_of(c);
    const KNTRP_residues residues = KNTSO_residues_of(c, param->structure.plddt);
    // The key borrows a local of this iteration, so the pointer must not be used after it; the
    // next key_of resets it to null.
    if (param->report->structure_columns) param->report->key.residues = &residues;
    brackets(param, param->counter, c.chain->len);
    interrupt.begin();
    one(param, c.chain);
    param->counter++;
    interrupt.complete(param->counter);
    KNTRP_progress_update(progress, param->counter, KNTT_bytes_done(r), KNTT_bytes_total(r));
  }
  KNTRP_progress_free(progress);
  KNTT_free(r);
}
