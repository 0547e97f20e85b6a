/* Torvex_ring: identifies the knot of every ring in a coordinate file and,
 * when it is knotted, locates the knotted arcs with each enabled search,
 * one result file per search next to the input file. */
#include "KNT_io.h"
#include "KNT_manager.h"
#include "KNT_run.h"

int main(int argc, char **argv) {
  param_t param{};
  torvex_initialize(&param, argc, argv);

  KNTarc *knt_ptr;
  while ((knt_ptr = KNTIOread_ring(param.fin)) != nullptr) {
    set_search_brackets_ring(&param, param.counter, knt_ptr->len);
    KNTR_ring_configuration(&param, knt_ptr);
    param.counter++;
  }

  torvex_terminate(&param);
  return 0;
}
