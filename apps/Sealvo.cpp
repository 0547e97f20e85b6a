/* Sealvo: closes every linear chain of a coordinate file with the minimally
 * interfering closure and writes the rings to stdout. */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "build_date.h"
#include "KNT_arc.h"
#include "KNT_closures.h"
#include "KNT_io.h"
#include "KNT_qhull.h"

namespace {

const char *SEALVO_VERSION = "1.5";
const size_t SEALVO_MAX_NAME = 1023;

void sealvo_usage(void) {
  char date[32];
  build_date_text(__DATE__, date, sizeof date);
  fprintf(stderr, " \n");
  fprintf(stderr,
          "%s %s version %s\n\nCloses a linear chain using the Minimal Interfering closure[1]\n",
          date, "Sealvo", SEALVO_VERSION);
  fprintf(stderr,
          "[1] Minimally interfering closure of an open arc: each end leaves the convex hull of "
          "the arc\n");
  fprintf(stderr,
          "    along the normal of its nearest hull face, out to a sphere of three arc radii, and "
          "the\n");
  fprintf(stderr,
          "    exit points are joined over that sphere; ends closer than their summed depths are "
          "bridged.\n");
  fprintf(stderr, "-------------------------------------------------------\n");
  fprintf(stderr, "usage: Sealvo.x [options] input_file\n");
  fprintf(stderr, "input file must be in the format:\n\tN\n\tx y z\n\tx y z\n\t...\n");
  fprintf(stderr, "where N is the length of the coordinate sets.\n");
  fprintf(stderr, "If the input files contain coordinate of rings, the edges\n");
  fprintf(stderr, "x_0 y_0 z_0 and x_(N-1) y_(N-1) z_(N-1) must coincide.\n");
  fprintf(stderr,
          "Several configurations can be given one after the other in the same input file\n");
  fprintf(stderr, "\n");
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    sealvo_usage();
    return 1;
  }
  const char *name = argv[argc - 1];
  /* A longer name is refused, not truncated to some other file. */
  FILE *fp = strlen(name) <= SEALVO_MAX_NAME ? fopen(name, "r") : nullptr;
  struct stat st;
  if (fp && fstat(fileno(fp), &st) == 0 && S_ISDIR(st.st_mode)) { /* opens, but reads nothing */
    fclose(fp);
    fp = nullptr;
  }
  if (!fp) {
    printf("Could not open file %s .\n", name);
    return 1;
  }
  KNTarc *chain;
  while ((chain = KNTIOread_linear(fp)) != nullptr) {
    qhull_init(chain->len * 3);
    KNTarc ring = KNTCqhull_hybrid_close_subchain(chain, chain->start, chain->end);
    KNTIOprint_ring(stdout, &ring);
    fflush(stdout); /* a later malformed configuration aborts: keep what is done */
    KNTfree_arc(&ring);
    KNTfree_arc(chain);
    qhull_terminate();
  }
  fclose(fp);
  return 0;
}
