/* A pseudo-random sequence: subtract-with-borrow combined with a Weyl sequence. */
#include "prng.h"

#include <cstring>

namespace {

const uint32_t kWeyl = 362436069u;

/* One subtract-with-borrow step combined with the Weyl sequence. The borrow
 * comes from the sign bit of the 32-bit difference and the correction is 6.
 * Written without branches: the sign is a coin toss, and the shuffles draw
 * once per bead. */
inline uint32_t draw(prng *g) {
  const uint32_t k = g->kounter;
  const uint32_t lag = k < 22 ? k + 21 : k - 22; /* (k + 21) % 43 */
  uint32_t x = g->iran[lag] - g->iran[k] - g->ic;
  const uint32_t borrow = x >> 31;
  x -= 6u * borrow;
  g->ic = (unsigned char)borrow;
  g->iran[k] = x;
  g->iran1 -= kWeyl;
  g->kounter = k == 42 ? 0 : k + 1;
  return x - g->iran1;
}

/* Seeding generator: three-term multiplicative mod 179 plus LCG mod 169. */
struct seeder {
  uint32_t y[3];
  uint32_t l;

  unsigned bit(int p) {
    unsigned b = ((y[p] * l) & 32u) ? 1u : 0u;
    uint32_t prod = y[0] * y[1] * y[2];
    y[p] = prod % 179u;
    l = (53u * l + 1u) % 169u;
    return b;
  }

  /* first_pos: position of the word's bit 0 in the cycle 0, 1, 2. */
  uint32_t word(unsigned first_pos) {
    uint32_t w = 0;
    for (unsigned j = 0; j < 32; ++j) w |= (uint32_t)bit((int)((first_pos + j) % 3)) << j;
    return w;
  }
};

} // namespace

void prng_seed(prng *g, int seed) {
  g->kounter = 0;
  g->ic = 0;
  uint32_t s = (uint32_t)seed;
  seeder sd{{s - kWeyl, s - 2u * kWeyl, s - 3u * kWeyl}, s};
  for (unsigned i = 0; i < 43; ++i) g->iran[i] = sd.word((32u * i + 1u) % 3);
  g->iran1 = sd.word(1);
}

float prng_real1(prng *g) { return (float)((double)draw(g) * 2.328306e-10); }

float prng_real2(prng *g) { return (float)((double)draw(g) * 4.656612e-10 - 1.0); }

double prng_double1(prng *g) {
  double w1 = draw(g);
  double w2 = draw(g);
  return w1 * 2.328306e-10 + w2 * 5.42101086495187e-20;
}

double prng_double2(prng *g) {
  double w1 = draw(g);
  double w2 = draw(g);
  return w1 * 4.656612e-10 + w2 * 1.084202172990374e-19 - 1.0;
}

int prng_int(prng *g, int n) {
  float u = (float)((double)draw(g) * 2.328306e-10);
  return (int)((float)n * u);
}

void prng_shuffle(prng *g, int *v, int n) {
  for (int j = n - 1; j >= 1; j--) {
    const int r = prng_int(g, j + 1);
    const int t = v[r];
    v[r] = v[j];
    v[j] = t;
  }
}

bool prng_same(const prng &a, const prng &b) {
  return memcmp(a.iran, b.iran, sizeof a.iran) == 0 && a.kounter == b.kounter && a.ic == b.ic &&
         a.iran1 == b.iran1;
}

int prng_stream_seed(int run_seed, long long index) {
  uint64_t z = ((uint64_t)(uint32_t)run_seed << 32) | (uint64_t)(uint32_t)index;
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return (int)(uint32_t)(z >> 32);
}
