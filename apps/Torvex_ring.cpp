/* Torvex_ring: identifies the knot of every ring in a coordinate file and,
 * when it is knotted, locates the knotted arcs with each enabled search,
 * one result file per search next to the input file. */
#include <cstdio>

#include "KNT_arc.h"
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
  while ((knt_ptr = KNTIOread_ring(param.fin)) != nullptr) {
    const int len = knt_ptr->len;
    set_search_brackets_ring(&param, param.counter, len);
    if (screen_self_contact(&param, knt_ptr, 1)) {
      KNTfree_arc(knt_ptr);
      param.counter++;
      continue;
    }
    /* Room for a hull of the whole ring with its start bead repeated. */
    qhull_init(3 * len + 45);
    KNTLcentre_rotate_random(knt_ptr);

    const bool bracketed = param.f_arc_start || param.f_arc_end;
    if (!bracketed) {
      param.arc_start = 0;
      param.arc_end = len - 1;
    }
    if (!param.f_max_stride) param.max_stride = len / 50;

    KNTarc *knt_rect = KNTLrectify_coord_local(knt_ptr, param.arc_start, param.arc_end,
                                               param._min_stride, param.max_stride);
    const int first = get_idx_rect_chain(knt_rect, param.arc_start);
    const int last = get_idx_rect_chain(knt_rect, param.arc_end);
    fprintf(stderr, "knt_ptr->len %d -- knt_rect->len %d\n", len, knt_rect->len);

    KNTid id = KNTID_identify_knot(knt_rect, param.kntid_ws);
    knt_ptr->knot_type = knt_rect->knot_type;
    knt_ptr->flag_knot_type = knt_rect->flag_knot_type;

    run_enabled_searches(&param, knt_ptr, knt_rect, id, bracketed ? first : -2,
                         bracketed ? last : -2, print_search_results_ring);

    KNTfree_arc(knt_ptr);
    KNTfree_arc(knt_rect);
    qhull_terminate();
    param.counter++;
  }

  torvex_terminate(&param);
  return 0;
}
