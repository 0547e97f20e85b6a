/* prng: the one pseudo-random sequence of a run (lagged subtract-with-borrow,
 * lags 22 and 43, combined with a Weyl sequence). Process-wide state, one
 * thread at a time; initran_ restarts the sequence completely. Every module
 * draws from here, so a run is reproducible from its seed only while every
 * draw happens in the same order. */
#ifndef TORVEX_PRNG_H
#define TORVEX_PRNG_H

#include <cstdint>

void initran_(const int *seed);
float ran1real_(void);    /* [0, 1) */
float ran2real_(void);    /* [-1, 1) */
double ran1double_(void); /* [0, 1), two draws */
double ran2double_(void); /* [-1, 1), two draws */
int ranint_(int n);       /* [0, n-1], 1 <= n <= 2^24 */

/* Read-only view of the generator state, for tests and diagnostics. */
struct prng_state {
  uint32_t iran[43];
  uint32_t kounter;
  unsigned char ic;
  uint32_t iran1;
};
void prng_get_state(prng_state *out);

#endif
