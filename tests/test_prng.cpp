/* prng: the seeded table, known draws, reseeding and output ranges. */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "prng.h"

namespace {
prng g;
void seed(int s) { prng_seed(&g, s); }
prng state() { return g; }
} // namespace

TEST(Prng, SeedingFillsTheKnownTable) {
  seed(12345);
  prng st = state();
  EXPECT_EQ(st.iran[0], 1066684307u);
  EXPECT_EQ(st.iran[1], 3179257118u);
  EXPECT_EQ(st.iran[42], 3673479540u);
  EXPECT_EQ(st.iran1, 1188916758u);
  EXPECT_EQ(st.kounter, 0u);
  EXPECT_EQ(st.ic, 0);
}

TEST(Prng, KnownDrawsAfterSeed12345) {
  seed(12345);
  EXPECT_EQ(prng_double1(&g), 0.44686716678289795);
  prng st = state();
  EXPECT_EQ(st.kounter, 2u);
  EXPECT_EQ(st.ic, 1);
  EXPECT_EQ(st.iran1, 464044620u);
  EXPECT_EQ(prng_double1(&g), 0.7356153047786269);
  EXPECT_EQ(prng_double1(&g), 0.6443578203968123);

  seed(12345);
  EXPECT_EQ(prng_double2(&g), -0.1062656664342041);
  seed(12345);
  EXPECT_EQ(prng_real1(&g), 0.4468671679496765f);
}

TEST(Prng, SeedZeroIsOrdinary) {
  seed(0);
  EXPECT_EQ(prng_double1(&g), 0.4352489657274737);
}

TEST(Prng, ReseedingRepeatsTheSequence) {
  seed(-7);
  double a[50];
  for (double &x : a) x = prng_double2(&g);
  int r = prng_int(&g, 1000);
  seed(-7);
  for (double x : a) EXPECT_EQ(prng_double2(&g), x);
  EXPECT_EQ(prng_int(&g, 1000), r);
}

TEST(Prng, OutputsStayInTheirRanges) {
  seed(99);
  for (int i = 0; i < 20000; ++i) {
    EXPECT_EQ(prng_int(&g, 1), 0);
    int k = prng_int(&g, 7);
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 7);
    float u = prng_real1(&g);
    ASSERT_GE(u, 0.0f);
    ASSERT_LT(u, 1.0f);
    float v = prng_real2(&g);
    ASSERT_GE(v, -1.0f);
    ASSERT_LT(v, 1.0f);
    double d = prng_double1(&g);
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
    double e = prng_double2(&g);
    ASSERT_GE(e, -1.0);
    ASSERT_LT(e, 1.0);
  }
  prng st = state();
  EXPECT_LT(st.kounter, 43u);
}

// prng_int is the single-precision product of (float) n and the prng_real1 value
// of the same draw, truncated: near large bounds it differs from the product
// in double precision, and the run's sequence depends on that.
TEST(Prng, RanintIsASinglePrecisionProduct) {
  const int bounds[] = {2, 3, 1000, 99991, 4194301, 12345679, 16777215, 16777216};
  for (int n : bounds) {
    float u[2000];
    seed(2024);
    for (float &x : u) x = prng_real1(&g);
    seed(2024); /* prng_int takes one draw too: the same words again */
    int differs_from_double = 0;
    for (float x : u) {
      const int r = prng_int(&g, n);
      const float fp = (float)n * x;
      EXPECT_EQ(r, (int)fp) << n;
      ASSERT_LT(r, n);
      if (r != (int)((double)n * (double)x)) differs_from_double++;
    }
    if (n == 12345679) {
      EXPECT_GT(differs_from_double, 0) << n;
    }
  }
}

/* One call shuffles as the loop of prng_int swaps does, leaving the same
 * state behind; lengths 0 and 1 draw nothing. */
TEST(Prng, ShuffleIsTheLoopOfRanintSwaps) {
  for (int n : {0, 1, 2, 7, 300}) {
    int seed = 99 + n;
    std::vector<int> a(n), b(n);
    for (int i = 0; i < n; i++) a[i] = b[i] = i;
    prng_seed(&g, seed);
    prng_shuffle(&g, a.data(), n);
    const float next_a = prng_real1(&g);
    seed = 99 + n;
    prng_seed(&g, seed);
    for (int j = n - 1; j >= 1; j--) std::swap(b[prng_int(&g, j + 1)], b[j]);
    EXPECT_EQ(a, b) << n;
    EXPECT_EQ(next_a, prng_real1(&g)) << n;
  }
}

/* The per-configuration seeds are part of stored results: fixed values. */
TEST(Prng, StreamSeedsAreFixed) {
  EXPECT_EQ(prng_stream_seed(7, 0), -1126545792);
  EXPECT_EQ(prng_stream_seed(7, 1), 440314428);
  EXPECT_EQ(prng_stream_seed(-1, 5), 1628834995);
  EXPECT_NE(prng_stream_seed(7, 1), prng_stream_seed(8, 1));
}

/* Generators are values: two of them draw independently, and a copy goes on
 * with the same draws as the original. */
TEST(Prng, GeneratorsAreIndependentValues) {
  prng a, b;
  prng_seed(&a, 5);
  prng_seed(&b, 5);
  const double first = prng_double1(&a);
  prng c = a;
  EXPECT_EQ(prng_double1(&b), first); /* a's draw left b alone */
  EXPECT_TRUE(prng_same(a, c));
  EXPECT_EQ(prng_double1(&a), prng_double1(&c));
}
