/* Torvex_ring: identifies the knot of every ring of its input (coordinate
 * files, dumps or xyz trajectories) and, when it is knotted, locates the
 * knotted arcs with each enabled search, one result file per search (in
 * --outdir, else next to the first input file), and with -o one table of
 * them all. */
#include "KNT_main.h"
#include "messages.h"
#include "KNT_manager.h"
#include "KNT_config.h"

namespace {

int run(int argc, char **argv) {
  param_t param{};
  torvex_initialize(&param, argc, argv);
  run_all_configurations(&param, 1, set_search_brackets_ring, KNTR_ring_configuration);
  torvex_terminate(&param);
  return 0;
}

} // namespace

int main(int argc, char **argv) { return torvex_main(argc, argv, run); }
