/* prng: a pseudo-random sequence (lagged subtract-with-borrow, lags 22 and
 * 43, combined with a Weyl sequence) held in a plain value the caller owns,
 * one per computation (KNT_ws holds the one a computation draws from).
 * prng_seed restarts the sequence completely; a copy of a generator goes on
 * with the same draws. A run is reproducible from its seed as long as every
 * draw from one generator happens in the same order. */
#ifndef TORVEX_PRNG_H
#define TORVEX_PRNG_H

#include <cstdint>

struct prng {
  uint32_t iran[43];
  uint32_t kounter;
  unsigned char ic;
  uint32_t iran1;
};

void prng_seed(prng *g, int seed);
float prng_real1(prng *g);    /* [0, 1) */
float prng_real2(prng *g);    /* [-1, 1) */
double prng_double1(prng *g); /* [0, 1), two draws */
double prng_double2(prng *g); /* [-1, 1), two draws */
int prng_int(prng *g, int n); /* [0, n-1], 1 <= n <= 2^24 */
/* Fisher-Yates shuffle of v[0 .. n-1] from the top: for j = n-1 down to 1,
 * v[j] is swapped with v[prng_int(g, j + 1)]. The same draws as that loop,
 * one call for the whole shuffle. */
void prng_shuffle(prng *g, int *v, int n);
/* Two generators in the same state draw the same sequence from here on. */
bool prng_same(const prng &a, const prng &b);

/* Seed of configuration `index`'s own stream in a run seeded with run_seed:
 * the splitmix64 finaliser of (run_seed as unsigned 32 bits) << 32 | (index
 * mod 2^32), whose upper 32 bits, read as an int, are the seed (prng_seed
 * takes every 32-bit value). A fixed function: stored results rely on it. */
int prng_stream_seed(int run_seed, long long index);

#endif
