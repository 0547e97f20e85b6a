/* Torvex_identify: the knot type of every ring configuration of a coordinate
 * file, one line per configuration, without localisation. */
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "KNT_contact.h"
#include "KNT_identify.h"
#include "KNT_io.h"
#include "KNT_lib.h"
#include "prng.h"

namespace {

const int kMaxFileName = 1023;
const int kMemlen = 1000; /* the locators' default expected chain length */

void print_usage(FILE *out) {
  fprintf(out,
          "usage: Torvex_identify [-r seed] [-x crossings] [-h] input_file\n"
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
          "\t-x <crossings>:\t identification budget: a ring whose simplified projection\n"
          "\t\t\t has more crossings is reported as ?? with a warning (default %d,\n"
          "\t\t\t at most %d).\n"
          "\t-h:\t\t print this help and exit.\n"
          "\n"
          "The seed used is written to the standard error stream, so that a run\n"
          "can be repeated with -r.\n",
          ALX_DEFAULT_MAX_CROSSINGS, ALX_MAX_DIM - 1);
}

struct identify_args {
  const char *filename;
  int seed;
  int max_crossings;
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
  args.max_crossings = ALX_DEFAULT_MAX_CROSSINGS;
  /* Summed as unsigned 32-bit values: the wrap-around is intended. */
  args.seed =
      static_cast<int>(static_cast<unsigned>(time(nullptr)) + static_cast<unsigned>(getpid()));
  int c;
  while ((c = getopt(argc, argv, "hr:x:")) != -1) {
    switch (c) {
      case 'h':
        print_usage(stderr);
        exit(0);
      case 'r':
        args.seed = leading_int(optarg);
        break;
      case 'x': {
        char *end = nullptr;
        long v = strtol(optarg, &end, 10);
        if (end == optarg || *end != '\0' || v < 1 || v > ALX_MAX_DIM - 1) {
          fprintf(stderr, "-x takes a crossing count from 1 to %d, got \"%s\"\n", ALX_MAX_DIM - 1,
                  optarg);
          print_usage(stderr);
          exit(1);
        }
        args.max_crossings = static_cast<int>(v);
        break;
      }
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

void identify_rings(FILE *fin, KNTID_wspace *ws) {
  printf("# index Adet_1 Adet_2 knot\n");
  KNTarc *ring;
  for (int index = 0; (ring = KNTIOread_ring(fin)) != nullptr; index++) {
    int a = 0, b = 0;
    KNTid id = KNTid_NOT_IDENTIFIABLE;
    char reason[128];
    if (KNTCT_touches_itself(ring->len, ring->coord, 1, &a, &b)) {
      snprintf(reason, sizeof reason,
               "the bonds from beads %d and %d meet in space: the chain intersects itself", a, b);
    } else {
      KNTLcentre_rotate_random(ring);
      id = KNTID_identify_knot(ring, ws);
      KNTID_not_identifiable_reason(reason, sizeof reason, ws);
    }
    if (id.k_id == KNTID_NOT_IDENTIFIABLE)
      fprintf(stderr, "Warning: configuration %d is not identifiable (%s); reported as ??\n", index,
              reason);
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
  FILE *fin = open_input(args.filename);
  fprintf(stderr, "Torvex_identify seed: %d\n", args.seed);
  initran_(&args.seed);

  KNTID_ws_var sizes = {2 * kMemlen, 1000, args.max_crossings};
  KNTID_wspace *ws = KNTID_wspace_init(sizes);
  identify_rings(fin, ws);
  KNTID_free_wspace(ws);
  fclose(fin);
  return 0;
}
