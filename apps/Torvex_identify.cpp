/* Torvex_identify: the knot type of every ring configuration of a coordinate
 * file, one line per configuration, without localisation. */
#include <cstdio>
#include <cstdlib>

#include "KNT_cli.h"
#include "KNT_identify.h"
#include "KNT_io.h"
#include "KNT_lib.h"
#include "prng.h"

namespace {

const int kMemlen = 1000; /* the locators' default expected chain length */

const KNTCLI_option kOptions[] = {
    {'r', nullptr, KNTCLI_INT, "seed",
     "set the pseudo random number generator's seed. Default: use time()+getpid()."},
    {'h', nullptr, KNTCLI_FLAG, nullptr, "print this help and exit."},
};
const int kNumOptions = sizeof kOptions / sizeof kOptions[0];

void print_usage(FILE *out, const char *program) {
  fprintf(out, "usage: %s", program);
  KNTCLI_print_synopsis(out, kOptions, kNumOptions);
  fprintf(out,
          " input_file\n"
          "\n"
          "Identifies the knot type of every ring configuration in input_file.\n"
          "Each ring is centred on its first bead, turned by a random rotation,\n"
          "simplified and named from its two Alexander determinants (t = -1 and\n"
          "t = -2) looked up in the table of 893 known knots.\n"
          "\n"
          "input file must be in the format:\n\tN\n\tx y z\n\tx y z\n\t...\n"
          "where N is the number of coordinate lines of the configuration; the\n"
          "last line repeats the first (rings). Several configurations can be\n"
          "given one after the other.\n"
          "\n"
          "OUTPUT (standard output)\n"
          " # index Adet_1 Adet_2 knot\n"
          " i<TAB>Adet_1 Adet_2<TAB>name\n"
          " one line per configuration, i counted from 0; name is ?? when the\n"
          " determinants are not in the table.\n"
          "\n"
          "OPTIONS\n");
  KNTCLI_print_options(out, kOptions, kNumOptions);
  fprintf(out,
          "\n"
          "The seed used is written to the standard error stream, so that a run\n"
          "can be repeated with -r.\n");
}

struct identify_args {
  const char *filename;
  int seed;
};

void apply_option(void *ctx, int code, const char *, int num) {
  identify_args *args = static_cast<identify_args *>(ctx);
  if (code == 'r') args->seed = num;
}

identify_args parse_command_line(int argc, char **argv) {
  const KNTCLI_program prog = {
      KNTCLI_program_name(argv[0]), kOptions, kNumOptions, false, true, print_usage};
  KNTCLI_help_if_asked(&prog, argc, argv);
  identify_args args;
  args.filename = nullptr;
  args.seed = KNTCLI_default_seed();
  const int first = KNTCLI_parse(&prog, argc, argv, apply_option, &args);
  if (argc - first != 1) {
    print_usage(stderr, prog.name);
    exit(1);
  }
  args.filename = argv[first];
  return args;
}

void identify_rings(FILE *fin, KNTID_wspace *ws) {
  printf("# index Adet_1 Adet_2 knot\n");
  KNTarc *ring;
  for (int index = 0; (ring = KNTIOread_ring(fin)) != nullptr; index++) {
    KNTLcentre_rotate_random(ring);
    KNTid id = KNTID_identify_knot(ring, ws);
    char name[64];
    KNTID_get_rolfsen(name, sizeof name, id);
    printf("%d\t%d %d\t%s\n", index, id.Adets[0], id.Adets[1], name);
    fflush(stdout); /* each configuration is on record before the next */
    KNTfree_arc(ring);
  }
}

} // namespace

int main(int argc, char **argv) {
  identify_args args = parse_command_line(argc, argv);
  FILE *fin = KNTCLI_open_input(args.filename);
  fprintf(stderr, "Torvex_identify seed: %d\n", args.seed);
  initran_(&args.seed);

  KNTID_ws_var sizes = {2 * kMemlen, 1000};
  KNTID_wspace *ws = KNTID_wspace_init(sizes);
  identify_rings(fin, ws);
  KNTID_free_wspace(ws);
  fclose(fin);
  return 0;
}
