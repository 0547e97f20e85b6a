/* Torvex_linear: closes the bracketed part of every linear chain of a
 * coordinate file into a loop, identifies it and, when it is knotted,
 * locates the knotted arcs among the chain's own beads with each enabled
 * search; bead numbers in the result files are those of the whole chain. */
#include <cstdio>

#include "KNT_arc.h"
#include "KNT_closures.h"
#include "KNT_identify.h"
#include "KNT_io.h"
#include "KNT_lib.h"
#include "KNT_manager.h"
#include "KNT_qhull.h"
#include "KNT_simplify.h"

int main(int argc, char **argv) {
  param_t param{};
  torvex_initialize(&param, argc, argv);

  KNTarc *knt_ptr;
  while ((knt_ptr = KNTIOread_linear(param.fin)) != nullptr) {
    const int len = knt_ptr->len;
    set_search_brackets_linear(&param, param.counter, len);
    if (screen_self_contact(&param, knt_ptr, 0)) {
      KNTfree_arc(knt_ptr);
      param.counter++;
      continue;
    }
    qhull_init(3 * len + 45);

    /* A flat stretch (a straight or planar part of a lattice chain) has no
     * convex hull to close it with, and cannot be knotted. */
    if (KNTLsubchain_is_flat(knt_ptr, param.arc_start, param.arc_end)) {
      const int n = param.arc_end - param.arc_start + 1;
      fprintf(stderr, "closed_arc.len %d -- knt_rect->len %d\n", n, n);
      const KNTid unknot = {0, {1, 1}};
      run_enabled_searches(&param, nullptr, nullptr, unknot, 0, param.arc_end - param.arc_start,
                           print_search_results_linear);
      KNTfree_arc(knt_ptr);
      qhull_terminate();
      param.counter++;
      continue;
    }

    KNTarc closed_arc = KNTCqhull_hybrid_close_subchain(knt_ptr, param.arc_start, param.arc_end);
    const int e = param.arc_end - param.arc_start; /* last chain bead of the loop */
    KNTLcentre_rotate_random(&closed_arc);
    if (!param.f_max_stride) param.max_stride = len / 50;

    /* Only the chain's own beads are simplified, never the closing path. */
    KNTarc *knt_rect =
        KNTLrectify_coord_local(&closed_arc, 0, e, param._min_stride, param.max_stride);
    fprintf(stderr, "closed_arc.len %d -- knt_rect->len %d\n", closed_arc.len, knt_rect->len);

    KNTid id = KNTID_identify_knot(knt_rect, param.kntid_ws);
    closed_arc.knot_type = knt_rect->knot_type;
    closed_arc.flag_knot_type = knt_rect->flag_knot_type;
    const int first = get_idx_rect_chain(knt_rect, 0);
    const int last = get_idx_rect_chain(knt_rect, e);

    run_enabled_searches(&param, &closed_arc, knt_rect, id, first, last,
                         print_search_results_linear);

    KNTfree_arc(&closed_arc);
    KNTfree_arc(knt_ptr);
    KNTfree_arc(knt_rect);
    qhull_terminate();
    param.counter++;
  }

  torvex_terminate(&param);
  return 0;
}
