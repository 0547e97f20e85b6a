/* Torvex_linear: closes the bracketed part of every linear chain of its
 * input (coordinate files, dumps, xyz trajectories or protein structures) into a loop,
 * identifies it and, when it is knotted, locates the knotted arcs among the
 * chain's own beads with each enabled search; bead numbers in the result
 * files and the -o table are those of the whole chain. */
#include "KNT_main.h"
#include "messages.h"
#include "KNT_manager.h"
#include "KNT_config.h"

namespace {

int run(int argc, char **argv) {
  param_t param{};
  torvex_initialize(&param, argc, argv);
  run_all_configurations(&param, 0, set_search_brackets_linear, KNTR_linear_configuration);
  torvex_terminate(&param);
  return 0;
}

} // namespace

int main(int argc, char **argv) { return torvex_main(argc, argv, run); }
