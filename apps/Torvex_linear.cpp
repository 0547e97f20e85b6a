/* Torvex_linear: closes the bracketed part of every linear chain of a
 * coordinate file into a loop, identifies it and, when it is knotted,
 * locates the knotted arcs among the chain's own beads with each enabled
 * search; bead numbers in the result files are those of the whole chain. */
#include "KNT_io.h"
#include "KNT_manager.h"
#include "KNT_run.h"

int main(int argc, char **argv) {
  param_t param{};
  torvex_initialize(&param, argc, argv);

  KNTarc *knt_ptr;
  while ((knt_ptr = KNTIOread_linear(param.fin)) != nullptr) {
    set_search_brackets_linear(&param, param.counter, knt_ptr->len);
    KNTR_linear_configuration(&param, knt_ptr);
    param.counter++;
  }

  torvex_terminate(&param);
  return 0;
}
