/* KNT_run: one configuration of the ring and linear locators, computed for a sink. */
#include "KNT_run.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "KNT_closures.h"
#include "KNT_contact.h"
#include "KNT_identify.h"
#include "KNT_lib.h"
#include "KNT_map.h"
#include "KNT_qhull.h"
#include "KNT_refine.h"
#include "KNT_simplify.h"
#include "messages.h"
#include "prng.h"

namespace {

/* Owns a chain record from the heap (or, by_value, only its arrays). */
class arc_guard {
 public:
  explicit arc_guard(KNTarc *a) : a_(a) {}
  ~arc_guard() { KNTfree_arc(a_); }
  arc_guard(const arc_guard &) = delete;
  arc_guard &operator=(const arc_guard &) = delete;

 private:
  KNTarc *a_;
};

/* The hull service, up for one configuration. */
class hull_service {
 public:
  explicit hull_service(int dim) { qhull_init(dim); }
  ~hull_service() { qhull_terminate(); }
  hull_service(const hull_service &) = delete;
  hull_service &operator=(const hull_service &) = delete;
};

/* Below this extent the closures' squared distances and hull tolerances
 * underflow, so the searches would report a knot without an arc. */
const double kSmallestExtent = 1e-150;

/* Refuses a chain whose beads all lie within kSmallestExtent of bead 0
 * (but not all on it): identification alone works there, the searches not. */
void refuse_tiny_chain(const param_t *param, const KNTarc *chain) {
  double extent = 0.0;
  for (int i = 1; i < chain->len; i++)
    for (int d = 0; d < 3; d++)
      extent = std::fmax(extent, std::fabs(chain->coord[i][d] - chain->coord[0][d]));
  if (extent == 0.0 || extent >= kSmallestExtent) return;
  std::string msg =
      "Chain too small for the knot searches: its beads lie within 1e-150 of each "
      "other; scale its coordinates up (configuration " +
      std::to_string(param->counter);
  if (param->filename[0] != '\0') msg += std::string(" of ") + param->filename;
  msg += ")";
  failed(msg.c_str());
}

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

/* --map: the chain's fingerprint into the map file, and what it says into
 * the configuration's table rows and onto stderr. The map restores the
 * random sequence, so the searches draw as without it. */
void map_configuration(param_t *param, const KNTarc *chain, int ring) {
  if (!param->map) return;
  const KNTMAP_options opt = {ring, param->map_stride, param->seed,
                              param->workers > 1 ? param->workers : 1};
  const KNTMAP_map m = KNTMAP_compute(chain, opt, param->kntid_ws);
  KNTMAP_write(param->map_out, param->counter, m);
  check_written(param->map_out, param->map_name);
  KNTMAP_tally_add(param->map_tally, m);
  KNTRP_fingerprint *f = &param->fingerprint;
  fingerprint_of(m.summary, f);
  if (param->report) param->report->key.map = f;
  fprintf(stderr, "map: configuration %d, stride %d: ", param->counter, m.stride);
  if (f->core_start < 0)
    fprintf(stderr, "no knot core");
  else
    fprintf(stderr, "core %d..%d (%d bonds)", f->core_start, f->core_end, f->core_length);
  const KNTRP_residues *res = param->report ? param->report->key.residues : nullptr;
  if (res && f->core_start >= 0 && f->core_end < (int)res->labels.size())
    fprintf(stderr, ", residues %s..%s of chain %s", res->labels[f->core_start].c_str(),
            res->labels[f->core_end].c_str(), res->chain.c_str());
  if (!ring && f->core_start >= 0)
    fprintf(stderr, ", tails %d and %d, depth %d", f->n_tail, f->c_tail, f->depth);
  if (f->slipknot[0]) {
    fprintf(stderr, "; slipknot %s, knotted loop %d..%d", f->slipknot, f->loop_start, f->loop_end);
    if (f->slip_start >= 0) fprintf(stderr, ", slip loop %d..%d", f->slip_start, f->slip_end);
  }
  fprintf(stderr, "\n");
}

/* Why the chain has no knot type before anything is computed, or false. */
bool contact_reason(const KNTarc *chain, int closed, char *reason, int bfs) {
  int a = 0, b = 0;
  if (closed && chain->len < 3) {
    /* No polygon, so no knot type: not even the unknot. */
    snprintf(reason, bfs, "a ring of %d beads is no polygon", chain->len);
    return true;
  }
  if (!KNTCT_touches_itself(chain->len, chain->coord, closed, &a, &b)) return false;
  snprintf(reason, bfs, "the bonds from beads %d and %d meet in space: the chain intersects itself",
           a, b);
  return true;
}

/* The identity, then every enabled search (and refinement) on chain /
 * knt_rect within st_p, end_p (-2: whole chain). */
void search_all(param_t *param, KNTarc *chain, KNTarc *knt_rect, KNTid id, int st_p, int end_p,
                KNTR_sink *sink) {
  if (id.k_id == KNTID_NOT_IDENTIFIABLE) {
    char reason[128];
    KNTID_not_identifiable_reason(reason, sizeof reason, param->kntid_ws);
    sink->not_identifiable(reason);
    return;
  }
  sink->identified(id);
  for (int i = 0; i < KNTM_NSEARCH; i++) {
    if (param->search_type[i] <= 0) continue;
    searchManager_t *sM = &param->search[i];
    sM->st_p = st_p;
    sM->end_p = end_p;
    if (id.k_id != 0) {
      if (param->closure_budget > 0) KNTLset_closure_budget(chain, param->closure_budget);
      sM->LocFnc_ptr(chain, knt_rect, sM->st_p, sM->end_p, sM->ClsFnc_ptr, param->kntid_ws);
      if (param->closure_budget > 0 && KNTLsearch_stopped(chain)) {
        sink->stopped(i, id);
        continue;
      }
      if (param->refine)
        KNTRF_refine_arcs(chain, knt_rect, sM->arc_id, sM->arc_id != 'U', sM->st_p, sM->end_p,
                          sM->ClsFnc_ptr, param->kntid_ws);
      sink->searched(i, chain, id);
    } else {
      sink->searched(i, nullptr, id);
    }
  }
}

/* The programs' sink: result lines, table rows, summary entries and the
 * progress lines on stderr, as the locators always wrote them. */
class file_sink : public KNTR_sink {
 public:
  file_sink(param_t *param, bool ring) : param_(param), ring_(ring) {}
  void not_identifiable(const char *reason) override { print_not_identifiable(param_, reason); }
  void simplified(int beads, int simplified_beads) override {
    if (param_->quiet) return; /* -q: a long run can be watched without them */
    fprintf(
        stderr,
        ring_ ? "knt_ptr->len %d -- knt_rect->len %d\n" : "closed_arc.len %d -- knt_rect->len %d\n",
        beads, simplified_beads);
  }
  void identified(KNTid id) override { report_identity(param_, id); }
  void stopped(int i, KNTid id) override { print_not_localised(param_, &param_->search[i], id); }
  void searched(int i, KNTarc *chain, KNTid id) override {
    searchManager_t *sM = &param_->search[i];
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

} // namespace

void KNTR_seed_configuration(const param_t *param) {
  if (param->workers < 0) return;
  int s = prng_stream_seed(param->seed, param->counter);
  initran_(&s);
}

void KNTR_ring_compute(param_t *param, KNTarc *knt_ptr, KNTR_sink *sink) {
  arc_guard own_chain(knt_ptr);
  KNTR_seed_configuration(param);
  const int len = knt_ptr->len;
  refuse_tiny_chain(param, knt_ptr);
  char reason[128];
  if (contact_reason(knt_ptr, 1, reason, sizeof reason)) {
    sink->not_identifiable(reason);
    return;
  }
  map_configuration(param, knt_ptr, 1);
  /* Room for a hull of the whole ring with its start bead repeated. */
  hull_service hull(3 * len + 45);
  KNTLcentre_rotate_random(knt_ptr);

  const bool bracketed = bracket_given(param);
  if (!bracketed) {
    param->arc_start = 0;
    param->arc_end = len - 1;
  }
  if (!param->f_max_stride) param->max_stride = len / 50;

  KNTarc *knt_rect = KNTLrectify_coord_local(knt_ptr, param->arc_start, param->arc_end,
                                             param->min_stride, param->max_stride);
  arc_guard own_rect(knt_rect);
  const int first = get_idx_rect_chain(knt_rect, param->arc_start);
  const int last = get_idx_rect_chain(knt_rect, param->arc_end);
  sink->simplified(len, knt_rect->len);

  KNTid id = KNTID_identify_knot(knt_rect, param->kntid_ws);
  knt_ptr->knot_type = knt_rect->knot_type;
  knt_ptr->flag_knot_type = knt_rect->flag_knot_type;

  search_all(param, knt_ptr, knt_rect, id, bracketed ? first : -2, bracketed ? last : -2, sink);
}

void KNTR_linear_compute(param_t *param, KNTarc *knt_ptr, KNTR_sink *sink) {
  arc_guard own_chain(knt_ptr);
  KNTR_seed_configuration(param);
  const int len = knt_ptr->len;
  refuse_tiny_chain(param, knt_ptr);
  char reason[128];
  if (contact_reason(knt_ptr, 0, reason, sizeof reason)) {
    sink->not_identifiable(reason);
    return;
  }
  map_configuration(param, knt_ptr, 0);
  hull_service hull(3 * len + 45);

  /* A flat stretch (a straight or planar part of a lattice chain) has no
   * convex hull to close it with, and cannot be knotted. */
  if (KNTLsubchain_is_flat(knt_ptr, param->arc_start, param->arc_end)) {
    const int n = param->arc_end - param->arc_start + 1;
    sink->simplified(n, n);
    search_all(param, nullptr, nullptr, KNTid_UNKNOT, 0, param->arc_end - param->arc_start, sink);
    return;
  }

  KNTarc closed_arc = KNTCqhull_hybrid_close_subchain(knt_ptr, param->arc_start, param->arc_end);
  arc_guard own_loop(&closed_arc);
  const int e = param->arc_end - param->arc_start; /* last chain bead of the loop */
  KNTLcentre_rotate_random(&closed_arc);
  if (!param->f_max_stride) param->max_stride = len / 50;

  /* Only the chain's own beads are simplified, never the closing path. */
  KNTarc *knt_rect =
      KNTLrectify_coord_local(&closed_arc, 0, e, param->min_stride, param->max_stride);
  arc_guard own_rect(knt_rect);
  sink->simplified(closed_arc.len, knt_rect->len);

  KNTid id = KNTID_identify_knot(knt_rect, param->kntid_ws);
  closed_arc.knot_type = knt_rect->knot_type;
  closed_arc.flag_knot_type = knt_rect->flag_knot_type;
  const int first = get_idx_rect_chain(knt_rect, 0);
  const int last = get_idx_rect_chain(knt_rect, e);

  search_all(param, &closed_arc, knt_rect, id, first, last, sink);
}

void KNTR_ring_configuration(param_t *param, KNTarc *knt_ptr) {
  file_sink sink(param, true);
  KNTR_ring_compute(param, knt_ptr, &sink);
}

void KNTR_linear_configuration(param_t *param, KNTarc *knt_ptr) {
  file_sink sink(param, false);
  KNTR_linear_compute(param, knt_ptr, &sink);
}

KNTid KNTR_identify_ring(KNTarc *ring, KNTID_wspace *ws, char *reason, int bfs) {
  if (contact_reason(ring, 1, reason, bfs)) return KNTid_NOT_IDENTIFIABLE;
  KNTLcentre_rotate_random(ring);
  KNTid id = KNTID_identify_knot(ring, ws);
  KNTID_not_identifiable_reason(reason, bfs, ws);
  return id;
}

KNTarc KNTR_close_linear(KNTarc *chain) {
  hull_service hull(chain->len * 3);
  return KNTCqhull_hybrid_close_subchain(chain, chain->start, chain->end);
}
