/* Sealvo: closes every linear chain of a coordinate file with the minimally
 * interfering closure and writes the rings to stdout. */
#include <cstdio>
#include <unistd.h>

#include "build_date.h"
#include "KNT_arc.h"
#include "KNT_cli.h"
#include "KNT_io.h"
#include "KNT_manager.h"
#include "KNT_run.h"
#include "KNT_main.h"
#include "messages.h"

namespace {

// Chains are taken one at a time from the last argument: main reads one, closes it over its whole
// length, prints the ring and frees both before reading the next, so memory holds a single
// configuration. The hull service is started and stopped inside the loop because its size follows
// the chain's length, and the closure has to run between those two calls. The loop ends when the
// reader returns null.
const char *SEALVO_VERSION = "1.5";

const KNTCLI_option SEALVO_OPTIONS[] = {
    {'h', nullptr, KNTCLI_FLAG, nullptr, "print this help and exit."},
    KNTCLI_version_option(),
};
const int kSealvoOptions = sizeof SEALVO_OPTIONS / sizeof SEALVO_OPTIONS[0];

void sealvo_usage(FILE *out, const char *program) {
  char date[32];
  build_date_text(__DATE__, date, sizeof date);
  fprintf(out, " \n");
  fprintf(out,
          "%s %s version %s\n\nCloses a linear chain using the Minimal Interfering closure[1]\n",
          date, "Sealvo", SEALVO_VERSION);
  fprintf(out,
          "[1] Minimally interfering closure of an open arc: each end leaves the convex hull of "
          "the arc\n");
  fprintf(out,
          "    along the normal of its nearest hull face, out to a sphere of three arc radii, and "
          "the\n");
  fprintf(out,
          "    exit points are joined over that sphere; ends closer than their summed depths are "
          "bridged.\n");
  fprintf(out, "-------------------------------------------------------\n");
  fprintf(out, "usage: %s [-h] [--version] input_file\n", program);
  fprintf(out, "Only the last argument is read; the rings go to the standard output.\n");
  fprintf(out, "input file must be in the format:\n\tN\n\tx y z\n\tx y z\n\t...\n");
  fprintf(out, "where N is the length of the coordinate sets.\n");
  fprintf(out, "If the input files contain coordinate of rings, the edges\n");
  fprintf(out, "x_0 y_0 z_0 and x_(N-1) y_(N-1) z_(N-1) must coincide.\n");
  fprintf(out, "Several configurations can be given one after the other in the same input file\n");
  fprintf(out, "\n");
  fprintf(out, "OPTIONS\n");
  KNTCLI_print_options(out, SEALVO_OPTIONS, kSealvoOptions);
}

/* One chain closed and its ring written at once: a later malformed
 * configuration aborts, and what is done is kept. */
void seal_configuration(param_t *param, KNTarc *chain) {
  KNTarc ring = KNTR_close_linear(param->ws, chain);
  KNTIOprint_ring(stdout, &ring);
  check_written(stdout, "the standard output");
  KNTfree_arc(&ring);
  KNTfree_arc(chain);
}

int run(int argc, char **argv) {
  const KNTCLI_program prog = {
      KNTCLI_program_name(argv[0]), SEALVO_OPTIONS, kSealvoOptions, true, false, sealvo_usage};
  KNTCLI_help_if_asked(&prog, argc, argv);
  if (argc < 2) {
    sealvo_usage(stderr, prog.name);
    return 1;
  }
  /* Only the last word is read, the others are passed over; a last word
   * that looks like an option and names no file is a mistyped option. */
  const char *last = argv[argc - 1];
  if (last[0] == '-' && last[1] != '\0' && access(last, F_OK) != 0) {
    fprintf(stderr, "Unknown option `%s'.\n", last);
    program_exit(1);
  }
  /* The locators' reading loop over one plain coordinate file. */
  param_t param{};
  set_default_behaviour(&param);
  param.workers = -1;
  param.fin = KNTCLI_open_input(argv[argc - 1]);
  KNTWS_ptr ws(KNTWS_alloc(KNTWS_DEFAULT_MEMLEN, 0));
  /* Sealvo takes no seed: its closures have always drawn from the
   * generator's unseeded, all-zero state, and its rings rely on it. */
  ws->rng = prng{};
  param.ws = ws.get();
  run_all_configurations(&param, 0, KNTM_no_brackets, seal_configuration);
  param.ws = nullptr;
  fclose(param.fin);
  check_written(stdout, "the standard output");
  return 0;
}

} // namespace

int main(int argc, char **argv) { return torvex_main(argc, argv, run); }
