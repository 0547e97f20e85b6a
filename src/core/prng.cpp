/* The run's pseudo-random sequence: subtract-with-borrow combined with a Weyl sequence. */
#include "prng.h"

#include <cstring>

namespace {

uint32_t iran[43];
uint32_t kounter;
unsigned char ic;
uint32_t iran1;

const uint32_t kWeyl = 362436069u;

/* One subtract-with-borrow step combined with the Weyl sequence. The borrow
 * comes from the sign bit of the 32-bit difference and the correction is 6.
 * Written without branches: the sign is a coin toss, and the shuffles draw
 * once per bead. */
uint32_t draw() {
  const uint32_t k = kounter;
  const uint32_t lag = k < 22 ? k + 21 : k - 22; /* (k + 21) % 43 */
  uint32_t x = iran[lag] - iran[k] - ic;
  const uint32_t borrow = x >> 31;
  x -= 6u * borrow;
  ic = (unsigned char)borrow;
  iran[k] = x;
  iran1 -= kWeyl;
  kounter = k == 42 ? 0 : k + 1;
  return x - iran1;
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

void initran_(const int *seed) {
  kounter = 0;
  ic = 0;
  uint32_t s = (uint32_t)*seed;
  seeder g{{s - kWeyl, s - 2u * kWeyl, s - 3u * kWeyl}, s};
  for (unsigned i = 0; i < 43; ++i) iran[i] = g.word((32u * i + 1u) % 3);
  iran1 = g.word(1);
}

float ran1real_(void) { return (float)((double)draw() * 2.328306e-10); }

float ran2real_(void) { return (float)((double)draw() * 4.656612e-10 - 1.0); }

double ran1double_(void) {
  double w1 = draw();
  double w2 = draw();
  return w1 * 2.328306e-10 + w2 * 5.42101086495187e-20;
}

double ran2double_(void) {
  double w1 = draw();
  double w2 = draw();
  return w1 * 4.656612e-10 + w2 * 1.084202172990374e-19 - 1.0;
}

int ranint_(int n) {
  float u = (float)((double)draw() * 2.328306e-10);
  return (int)((float)n * u);
}

void ranshuffle_(int *v, int n) {
  for (int j = n - 1; j >= 1; j--) {
    const int r = ranint_(j + 1);
    const int t = v[r];
    v[r] = v[j];
    v[j] = t;
  }
}

int prng_stream_seed(int run_seed, long long index) {
  uint64_t z = ((uint64_t)(uint32_t)run_seed << 32) | (uint64_t)(uint32_t)index;
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return (int)(uint32_t)(z >> 32);
}

void prng_set_state(const prng_state *in) {
  memcpy(iran, in->iran, sizeof iran);
  kounter = in->kounter;
  ic = in->ic;
  iran1 = in->iran1;
}

void prng_get_state(prng_state *out) {
  memcpy(out->iran, iran, sizeof iran);
  out->kounter = kounter;
  out->ic = ic;
  out->iran1 = iran1;
}
