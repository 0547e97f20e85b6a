/* Torvex_identify: the knot type of every ring configuration of a coordinate
 * file, one line per configuration, without localisation. */
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "KNT_identify.h"
#include "KNT_io.h"
#include "KNT_lib.h"
#include "KNT_workers.h"
#include "prng.h"

#include <string>

namespace {

const int kMaxFileName = 1023;
const int kMemlen = 1000; /* the locators' default expected chain length */

void print_usage(FILE *out) {
  fprintf(out,
          "usage: Torvex_identify [-r seed] [-j workers] [-h] input_file\n"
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
          "OPTIONS\n"
          "\t-r <seed>:\t set the pseudo random number generator's seed. Default: use "
          "time()+getpid().\n"
          "\t-j <workers>:\t run on this many worker processes (0: one per available core);\n"
          "\t\t\t each ring gets its own random stream from the seed and its index,\n"
          "\t\t\t so the output does not depend on the number of workers.\n"
          "\t-h:\t\t print this help and exit.\n"
          "\n"
          "The seed used is written to the standard error stream, so that a run\n"
          "can be repeated with -r.\n");
}

struct identify_args {
  const char *filename;
  int seed;
  int workers; /* -j: -1 not given */
};

/* Leading decimal integer (optional sign, then digits), 0 when the text does
 * not start with one, saturated to the int range: as the locators read -r. */
int leading_int(const char *s) {
  const char *digits = (*s == '+' || *s == '-') ? s + 1 : s;
  if (!isdigit(static_cast<unsigned char>(*digits))) return 0;
  long v = strtol(s, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

identify_args parse_command_line(int argc, char **argv) {
  identify_args args;
  args.filename = nullptr;
  args.workers = -1;
  /* Summed as unsigned 32-bit values: the wrap-around is intended. */
  args.seed =
      static_cast<int>(static_cast<unsigned>(time(nullptr)) + static_cast<unsigned>(getpid()));
  int c;
  while ((c = getopt(argc, argv, "hr:j:")) != -1) {
    switch (c) {
      case 'h':
        print_usage(stderr);
        exit(0);
      case 'r':
        args.seed = leading_int(optarg);
        break;
      case 'j':
        args.workers = KNTW_parse_workers(optarg);
        if (args.workers < 0) {
          fprintf(stderr, "%s\n", KNTW_BAD_WORKERS);
          exit(1);
        }
        break;
      default:
        print_usage(stderr);
        exit(1);
    }
  }
  if (argc - optind != 1) {
    print_usage(stderr);
    exit(1);
  }
  args.filename = argv[optind];
  return args;
}

FILE *open_input(const char *filename) {
  FILE *fin = nullptr;
  if (strlen(filename) <= static_cast<size_t>(kMaxFileName)) fin = fopen(filename, "r");
  if (fin == nullptr) {
    printf("Could not open file %s .\n", filename);
    exit(1);
  }
  return fin;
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
  FILE *fin = open_input(args.filename);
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
