/* KNT_run: one configuration of the ring and linear locators. */
#include "KNT_run.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "KNT_closures.h"
#include "KNT_identify.h"
#include "KNT_lib.h"
#include "KNT_map.h"
#include "KNT_qhull.h"
#include "KNT_simplify.h"
#include "messages.h"
#include "prng.h"

namespace {

void seed_configuration(const param_t *param) {
  if (param->workers < 0) return;
  int s = prng_stream_seed(param->seed, param->counter);
  initran_(&s);
}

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

} // namespace

void KNTR_ring_configuration(param_t *param, KNTarc *knt_ptr) {
  seed_configuration(param);
  const int len = knt_ptr->len;
  refuse_tiny_chain(param, knt_ptr);
  if (screen_self_contact(param, knt_ptr, 1)) {
    KNTfree_arc(knt_ptr);
    return;
  }
  map_configuration(param, knt_ptr, 1);
  /* Room for a hull of the whole ring with its start bead repeated. */
  qhull_init(3 * len + 45);
  KNTLcentre_rotate_random(knt_ptr);

  const bool bracketed = bracket_given(param);
  if (!bracketed) {
    param->arc_start = 0;
    param->arc_end = len - 1;
  }
  if (!param->f_max_stride) param->max_stride = len / 50;

  KNTarc *knt_rect = KNTLrectify_coord_local(knt_ptr, param->arc_start, param->arc_end,
                                             param->_min_stride, param->max_stride);
  const int first = get_idx_rect_chain(knt_rect, param->arc_start);
  const int last = get_idx_rect_chain(knt_rect, param->arc_end);
  fprintf(stderr, "knt_ptr->len %d -- knt_rect->len %d\n", len, knt_rect->len);

  KNTid id = KNTID_identify_knot(knt_rect, param->kntid_ws);
  knt_ptr->knot_type = knt_rect->knot_type;
  knt_ptr->flag_knot_type = knt_rect->flag_knot_type;

  run_enabled_searches(param, knt_ptr, knt_rect, id, bracketed ? first : -2, bracketed ? last : -2,
                       print_search_results_ring);

  KNTfree_arc(knt_ptr);
  KNTfree_arc(knt_rect);
  qhull_terminate();
}

void KNTR_linear_configuration(param_t *param, KNTarc *knt_ptr) {
  seed_configuration(param);
  const int len = knt_ptr->len;
  refuse_tiny_chain(param, knt_ptr);
  if (screen_self_contact(param, knt_ptr, 0)) {
    KNTfree_arc(knt_ptr);
    return;
  }
  map_configuration(param, knt_ptr, 0);
  qhull_init(3 * len + 45);

  /* A flat stretch (a straight or planar part of a lattice chain) has no
   * convex hull to close it with, and cannot be knotted. */
  if (KNTLsubchain_is_flat(knt_ptr, param->arc_start, param->arc_end)) {
    const int n = param->arc_end - param->arc_start + 1;
    fprintf(stderr, "closed_arc.len %d -- knt_rect->len %d\n", n, n);
    run_enabled_searches(param, nullptr, nullptr, KNTid_UNKNOT, 0,
                         param->arc_end - param->arc_start, print_search_results_linear);
    KNTfree_arc(knt_ptr);
    qhull_terminate();
    return;
  }

  KNTarc closed_arc = KNTCqhull_hybrid_close_subchain(knt_ptr, param->arc_start, param->arc_end);
  const int e = param->arc_end - param->arc_start; /* last chain bead of the loop */
  KNTLcentre_rotate_random(&closed_arc);
  if (!param->f_max_stride) param->max_stride = len / 50;

  /* Only the chain's own beads are simplified, never the closing path. */
  KNTarc *knt_rect =
      KNTLrectify_coord_local(&closed_arc, 0, e, param->_min_stride, param->max_stride);
  fprintf(stderr, "closed_arc.len %d -- knt_rect->len %d\n", closed_arc.len, knt_rect->len);

  KNTid id = KNTID_identify_knot(knt_rect, param->kntid_ws);
  closed_arc.knot_type = knt_rect->knot_type;
  closed_arc.flag_knot_type = knt_rect->flag_knot_type;
  const int first = get_idx_rect_chain(knt_rect, 0);
  const int last = get_idx_rect_chain(knt_rect, e);

  run_enabled_searches(param, &closed_arc, knt_rect, id, first, last, print_search_results_linear);

  KNTfree_arc(&closed_arc);
  KNTfree_arc(knt_ptr);
  KNTfree_arc(knt_rect);
  qhull_terminate();
}
