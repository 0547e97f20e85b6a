/* Torvex_identify: the knot type of every ring configuration of a coordinate
 * file, one line per configuration, without localisation. */
#include <cstdio>
#include <cstdlib>

#include "KNT_cli.h"
#include "KNT_identify.h"
#include "KNT_io.h"
#include "KNT_lib.h"
#include "KNT_workers.h"
#include "prng.h"

#include <string>

namespace {

const int kMemlen = 1000; /* the locators' default expected chain length */

const KNTCLI_option kOptions[] = {
    {'r', nullptr, KNTCLI_INT, "seed",
     "set the pseudo random number generator's seed. Default: use time()+getpid()."},
    {'j', nullptr, KNTCLI_INT, "workers",
     "run on this many worker processes (0: one per available core); each ring gets its own "
     "random stream from the seed and its index, so the output does not depend on the number "
     "of workers."},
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
  int workers; /* -j: -1 not given */
};

void apply_option(void *ctx, int code, const char *, int num) {
  identify_args *args = static_cast<identify_args *>(ctx);
  if (code == 'r') args->seed = num;
  if (code == 'j') args->workers = KNTW_workers_or_exit(num);
}

identify_args parse_command_line(int argc, char **argv) {
  const KNTCLI_program prog = {
      KNTCLI_program_name(argv[0]), kOptions, kNumOptions, false, true, print_usage};
  KNTCLI_help_if_asked(&prog, argc, argv);
  identify_args args;
  args.filename = nullptr;
  args.workers = -1;
  args.seed = KNTCLI_default_seed();
  const int first = KNTCLI_parse(&prog, argc, argv, apply_option, &args);
  if (argc - first != 1) {
    print_usage(stderr, prog.name);
    exit(1);
  }
  args.filename = argv[first];
  return args;
}

void identify_ring(FILE *out, KNTarc *ring, long index, KNTID_wspace *ws) {
  KNTLcentre_rotate_random(ring);
  KNTid id = KNTID_identify_knot(ring, ws);
  char name[64];
  KNTID_get_rolfsen(name, sizeof name, id);
  fprintf(out, "%ld\t%d %d\t%s\n", index, id.Adets[0], id.Adets[1], name);
  fflush(out); /* each configuration is on record before the next */
  KNTfree_arc(ring);
}

void identify_rings(FILE *fin, KNTID_wspace *ws) {
  KNTarc *ring;
  for (int index = 0; (ring = KNTIOread_ring(fin)) != nullptr; index++)
    identify_ring(stdout, ring, index, ws);
}

/* -j: every ring from its own stream, on worker processes. */
struct identify_job {
  FILE *fin;
  KNTID_wspace *ws;
  int seed;
};

bool read_job(void *ctx, long, std::string *rec) {
  KNTarc *ring = KNTIOread_ring(static_cast<identify_job *>(ctx)->fin);
  if (ring == nullptr) return false;
  KNTW_put_arc(rec, ring);
  KNTfree_arc(ring);
  return true;
}

void compute_job(void *ctx, long index, const std::string &rec, FILE **outs) {
  identify_job *job = static_cast<identify_job *>(ctx);
  size_t pos = 0;
  KNTarc *ring = KNTW_get_arc(rec, &pos);
  int s = prng_stream_seed(job->seed, index);
  initran_(&s);
  identify_ring(outs[0], ring, index, job->ws);
}

} // namespace

int main(int argc, char **argv) {
  identify_args args = parse_command_line(argc, argv);
  FILE *fin = KNTCLI_open_input(args.filename);
  if (args.workers >= 0)
    fprintf(stderr, "Torvex_identify seed: %d (%s streams)\n", args.seed, KNTW_STREAMS_TEXT);
  else
    fprintf(stderr, "Torvex_identify seed: %d\n", args.seed);
  initran_(&args.seed);

  KNTID_ws_var sizes = {2 * kMemlen, 1000};
  KNTID_wspace *ws = KNTID_wspace_init(sizes);
  printf("# index Adet_1 Adet_2 knot\n");
  if (args.workers >= 0) {
    identify_job job{fin, ws, args.seed};
    FILE *sinks[1] = {stdout};
    KNTW_task task{&job, read_job, compute_job, 1, sinks, "Torvex_identify"};
    KNTW_run(&task, args.workers, nullptr);
  } else {
    identify_rings(fin, ws);
  }
  KNTID_free_wspace(ws);
  fclose(fin);
  return 0;
}
