/* The fatal-error exit and the progress marker. */
#include "messages.h"

#include <cstdio>
#include <cstdlib>

void failed(const char *msg) {
  fprintf(stderr, "Error. \n FAILED *** %s ***\n \n", msg ? msg : "");
  fflush(stderr);
  abort();
}

void checkpoint(const char *msg) { printf("\n CHECKPOINT *** %s ***\n \n", msg ? msg : ""); }
