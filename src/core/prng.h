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
/* Fisher-Yates shuffle of v[0 .. n-1] from the top: for j = n-1 down to 1,
 * v[j] is swapped with v[ranint_(j + 1)]. The same draws as that loop, one
 * call for the whole shuffle. */
void ranshuffle_(int *v, int n);

/* Seed of configuration `index`'s own stream in a run seeded with run_seed:
 * the splitmix64 finaliser of (run_seed as unsigned 32 bits) << 32 | (index
 * mod 2^32), whose upper 32 bits, read as an int, are the seed (initran_
 * takes every 32-bit value). A fixed function: stored results rely on it. */
int prng_stream_seed(int run_seed, long long index);

/* Read-only view of the generator state, for tests and diagnostics. */
struct prng_state {
  uint32_t iran[43];
  uint32_t kounter;
  unsigned char ic;
  uint32_t iran1;
};
void prng_get_state(prng_state *out);
/* Puts back a state taken with prng_get_state: the sequence goes on from
 * there, as if the draws in between had not happened. */
void prng_set_state(const prng_state *in);

#endif
