// Cross-check of the invariant pipeline on braid closures: the exact Burau
// reference against the knot table, the Alexander determinants of the
// closure polygons under random rotations, and full identification.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "Alexander.h"
#include "test_ws.h"
#include "KNT_identify.h"
#include "KNT_simplify.h"
#include "braid_burau.h"
#include "braid_polygon.h"
#include "my_memory.h"
#include "prng.h"

namespace {

const int kT[2] = {-1, -2};
const int kPerSlot = 8;
const int kRotations = 3;

struct KnownBraid {
  const char *name;     /* the knot; nullptr: beyond the table's crossing numbers */
  const char *reported; /* first table row with its values (what identification names) */
  int n;
  braid_word w;
};

braid_word braid_power(const braid_word &w, int k) {
  braid_word r;
  for (int i = 0; i < k; i++) r.insert(r.end(), w.begin(), w.end());
  return r;
}

const std::vector<KnownBraid> &known_braids() {
  static const std::vector<KnownBraid> k = {
      {"3_1", "3_1", 2, {1, 1, 1}},
      {"4_1", "4_1", 3, {1, -2, 1, -2}},
      {"5_1", "5_1", 2, braid_power({1}, 5)},
      {"5_2", "5_2", 3, {1, 1, 1, 2, -1, 2}},
      {"6_1", "6_1", 4, {1, 1, 2, -1, -3, 2, -3}},
      {"6_2", "6_2", 3, {1, 1, 1, -2, 1, -2}},
      {"6_3", "6_3", 3, {1, 1, -2, 1, -2, -2}},
      {"7_1", "7_1", 2, braid_power({1}, 7)},
      {"7_2", "7_2", 4, {1, 1, 1, 2, -1, 2, 3, -2, 3}},
      {"7_3", "7_3", 3, {1, 1, 1, 1, 1, 2, -1, 2}},
      {"7_4", "7_4", 4, {1, 1, 2, -1, 2, 2, 3, -2, 3}},
      {"7_5", "7_5", 3, {1, 1, 1, 1, 2, -1, 2, 2}},
      {"7_6", "7_6", 4, {1, 1, -2, 1, 3, -2, 3}},
      {"7_7", "7_7", 4, {1, -2, 1, -2, 3, -2, 3}},
      {"8_2", "8_2", 3, {1, 1, 1, 1, 1, -2, 1, -2}},
      {"8_5", "8_5", 3, {1, 1, 1, -2, 1, 1, 1, -2}},
      {"8_7", "8_7", 3, {1, 1, 1, 1, -2, 1, -2, -2}},
      {"8_9", "8_9", 3, {1, 1, 1, -2, 1, -2, -2, -2}},
      {"8_10", "8_10", 3, {1, 1, 1, -2, 1, 1, -2, -2}},
      {"8_16", "8_16", 3, {1, 1, -2, 1, 1, -2, 1, -2}},
      {"8_17", "8_17", 3, {1, 1, -2, 1, -2, 1, -2, -2}},
      {"8_18", "8_18", 3, braid_power({1, -2}, 4)},
      {"8_19", "8_19", 3, braid_power({1, 2}, 4)},
      {"8_20", "8_20", 3, {1, 1, 1, -2, -1, -1, -1, -2}},
      {"8_21", "8_21", 3, {1, 1, 1, 2, -1, -1, 2, 2}},
      {"9_1", "9_1", 2, braid_power({1}, 9)},
      {"10_124", "10_124", 3, braid_power({1, 2}, 5)},
      {"10_139", "10_139", 3, {1, 1, 1, 1, 2, 1, 1, 1, 2, 2}},
      {"11a_367", "11a_367", 2, braid_power({1}, 11)},
      /* Connected sums: granny and square knot share 8_20's values. */
      {"3_1#3_1", "8_20", 3, {1, 1, 1, 2, 2, 2}},
      {"3_1#3_1", "8_20", 3, {1, 1, 1, -2, -2, -2}},
      {"3_1#4_1", "8_21", 4, {1, 1, 1, 2, -3, 2, -3}},
      /* Beyond the table, with large values: T(2,13), T(3,7), T(3,8), T(4,5),
       * T(3,11) (odd part 1397419) and T(2,29) (2^29 - 1, past any
       * floating-point rounding of the minor). */
      {nullptr, nullptr, 2, braid_power({1}, 13)},
      {nullptr, nullptr, 3, braid_power({1, 2}, 7)},
      {nullptr, nullptr, 3, braid_power({1, 2}, 8)},
      {nullptr, nullptr, 4, braid_power({1, 2, 3}, 5)},
      {nullptr, nullptr, 3, braid_power({1, 2}, 11)},
      {nullptr, nullptr, 2, braid_power({1}, 29)},
  };
  return k;
}

struct RandomBraid {
  int n;
  braid_word w;
};

/* Fixed-seed random single-component words on 3 or 4 strands, length 6-14;
 * every second word is positive and 10-14 long, which makes the
 * determinants large. */
const std::vector<RandomBraid> &random_braids() {
  static const std::vector<RandomBraid> words = [] {
    std::vector<RandomBraid> out;
    std::mt19937_64 g(0xB2A1D5EEDull);
    while (out.size() < 48) {
      const int n = 3 + (int)(g() % 2);
      const bool positive = out.size() % 2 == 1;
      const int len = positive ? 10 + (int)(g() % 5) : 6 + (int)(g() % 9);
      braid_word w;
      for (int k = 0; k < len; k++) {
        const int i = 1 + (int)(g() % (n - 1));
        w.push_back(positive || g() % 2 ? i : -i);
      }
      if (braid_is_knot(n, w)) out.push_back({n, w});
    }
    return out;
  }();
  return words;
}

int row_by_name(const char *name) {
  for (int r = 0; r < KNTID_TABLE_ROWS; r++)
    if (strcmp(KNTID_names[r], name) == 0) return r;
  return -1;
}

int first_row_with(long long a, long long b) {
  for (int r = 0; r < KNTID_TABLE_ROWS; r++)
    if (KNTID_table[r].Adets[0] == a && KNTID_table[r].Adets[1] == b) return r;
  return -1;
}

std::string describe(int n, const braid_word &w) {
  return "n=" + std::to_string(n) + " word [" + braid_word_text(w) + "]";
}

std::string pair_text(long long a, long long b) {
  return "{" + std::to_string(a) + ", " + std::to_string(b) + "}";
}

uint64_t rotation_seed(size_t word, int rot) { return 1000003ull * (word + 1) + 7919ull * rot; }

/* Shuffled simplification from generator seeds 1 .. seeds keeps the
 * determinants of ref on the closed polygon c; what names the case. */
void expect_shuffles_keep_knot(const curve_pts &c, int seeds, const braid_ref &ref,
                               const std::string &what, ALX_wspace *ws) {
  double **tab = curve_table(c);
  double **out = d2t((int)c.size(), 3);
  for (int seed = 1; seed <= seeds; seed++) {
    test_seed(seed);
    int len = 0;
    chain_remove_beads_w_shuffle_nostride(test_rng(), (int)c.size(), tab, &len, out);
    int ad[2] = {-7, -7};
    ALX_alex_generict(len, out, 2, kT, ad, ws);
    EXPECT_TRUE(ad[0] == ref.det_m1 && ad[1] == ref.det_m2_odd)
        << what << ", generator seed " << seed << ": expected "
        << pair_text(ref.det_m1, ref.det_m2_odd) << ", got " << pair_text(ad[0], ad[1]) << " on "
        << len << " beads";
  }
  free_d2t(out);
  free_d2t(tab);
}

/* One Alexander workspace for a whole test; it grows by itself if needed. */
class BraidAlexander : public ::testing::Test {
 protected:
  void SetUp() override { ws = ALX_wspace_alloc(150); }
  void TearDown() override { ALX_free_wspace(ws); }

  /* Checks the polygon of w under kRotations rotations against ref. */
  void expect_rotations_match(int n, const braid_word &w, const braid_ref &ref, size_t word_no,
                              double jitter = 0.02) {
    const curve_pts c = braid_polygon(n, w, kPerSlot, jitter);
    ASSERT_FALSE(c.empty()) << describe(n, w);
    for (int rot = 0; rot < kRotations; rot++) {
      const uint64_t seed = rotation_seed(word_no, rot);
      double **tab = curve_table(curve_rotated(c, seed));
      int ad[2] = {-7, -7};
      ALX_alex_generict((int)c.size(), tab, 2, kT, ad, ws);
      free_d2t(tab);
      EXPECT_TRUE(ad[0] == ref.det_m1 && ad[1] == ref.det_m2_odd)
          << describe(n, w) << ", jitter " << jitter << ", rotation seed " << seed << ": expected "
          << pair_text(ref.det_m1, ref.det_m2_odd) << ", got " << pair_text(ad[0], ad[1]);
    }
  }

  ALX_wspace *ws = nullptr;
};

/* Identification from a seeded run sequence, as the locators do it. */
class BraidIdentify : public ::testing::Test {
 protected:
  void SetUp() override {
    int seed = 4242;
    test_seed(seed);
    KNTID_ws_var sizes = {150, 600, 0};
    ws = KNTID_wspace_init(sizes, test_rng());
  }
  void TearDown() override { KNTID_free_wspace(ws); }

  KNTid identify(int n, const braid_word &w, uint64_t rot_seed) {
    KNTarc *ring = curve_ring(curve_rotated(braid_polygon(n, w, kPerSlot), rot_seed));
    const KNTid id = KNTID_identify_knot(ring, ws);
    KNTfree_arc(ring);
    return id;
  }

  /* Determinants equal the reference and the row is the first one holding them. */
  void expect_identified(int n, const braid_word &w, const braid_ref &ref, uint64_t rot_seed) {
    const KNTid id = identify(n, w, rot_seed);
    const int row = first_row_with(ref.det_m1, ref.det_m2_odd);
    EXPECT_TRUE(id.Adets[0] == ref.det_m1 && id.Adets[1] == ref.det_m2_odd && id.k_id == row)
        << describe(n, w) << ", rotation seed " << rot_seed << ": expected k_id " << row << " "
        << pair_text(ref.det_m1, ref.det_m2_odd) << ", got k_id " << id.k_id << " "
        << pair_text(id.Adets[0], id.Adets[1]);
  }

  KNTID_wspace *ws = nullptr;
};

TEST(BraidReference, PolynomialsOfSmallClosures) {
  const braid_ref tre = braid_reference(2, {1, 1, 1});
  ASSERT_TRUE(tre.ok) << tre.why;
  EXPECT_EQ(tre.delta, (std::vector<long long>{1, -1, 1}));
  const braid_ref fig = braid_reference(3, {1, -2, 1, -2});
  ASSERT_TRUE(fig.ok) << fig.why;
  EXPECT_EQ(fig.delta, (std::vector<long long>{-1, 3, -1}));
  /* Even strand count: 1 + t + t^2 + t^3 vanishes at -1, the division is exact. */
  const braid_ref t45 = braid_reference(4, braid_power({1, 2, 3}, 5));
  ASSERT_TRUE(t45.ok) << t45.why;
  EXPECT_EQ(t45.det_m1, 5);
  EXPECT_EQ(t45.det_m2_odd, 6355);
  /* A stabilised trefoil and the unknot as a one-letter closure. */
  const braid_ref stab = braid_reference(3, {1, 1, 1, 2});
  ASSERT_TRUE(stab.ok) << stab.why;
  EXPECT_EQ(stab.delta, tre.delta);
  const braid_ref un = braid_reference(2, {1});
  ASSERT_TRUE(un.ok) << un.why;
  EXPECT_EQ(un.delta, (std::vector<long long>{1}));
}

TEST(BraidReference, LinksAndInvalidLettersAreRejected) {
  EXPECT_FALSE(braid_is_knot(2, {1, 1}));             /* Hopf link */
  EXPECT_FALSE(braid_is_knot(3, {1, 2, 1, 2, 1, 2})); /* T(3,3): three components */
  EXPECT_FALSE(braid_is_knot(3, {1, 1, 2}));          /* two components */
  EXPECT_FALSE(braid_is_knot(3, {1, 3}));             /* no generator 3 on 3 strands */
  EXPECT_FALSE(braid_is_knot(3, {0, 1, 2}));
  EXPECT_TRUE(braid_is_knot(4, {1, 2, 3}));
  EXPECT_FALSE(braid_reference(2, {1, 1}).ok);
  EXPECT_TRUE(braid_polygon(2, {1, 1}, kPerSlot).empty());
}

TEST(BraidReference, KnownWordsGiveTheirTableRows) {
  for (const KnownBraid &k : known_braids()) {
    const braid_ref ref = braid_reference(k.n, k.w);
    ASSERT_TRUE(ref.ok) << describe(k.n, k.w) << ": " << ref.why;
    if (!k.name) {
      EXPECT_GT(ref.det_m2_odd, 2045) << describe(k.n, k.w);
      continue;
    }
    const int row = row_by_name(k.name);
    ASSERT_GE(row, 0) << k.name;
    EXPECT_EQ(ref.det_m1, KNTID_table[row].Adets[0]) << k.name << " " << describe(k.n, k.w);
    EXPECT_EQ(ref.det_m2_odd, KNTID_table[row].Adets[1]) << k.name << " " << describe(k.n, k.w);
    const int first = first_row_with(ref.det_m1, ref.det_m2_odd);
    ASSERT_GE(first, 0);
    EXPECT_STREQ(KNTID_names[first], k.reported) << k.name;
  }
}

/* Delta(t) = +-t^d Delta(1/t) for every knot: a check of the reference on
 * words whose answer is not known in advance. */
TEST(BraidReference, RandomWordsGiveSymmetricPolynomials) {
  for (const RandomBraid &b : random_braids()) {
    const braid_ref ref = braid_reference(b.n, b.w);
    ASSERT_TRUE(ref.ok) << describe(b.n, b.w) << ": " << ref.why;
    const std::vector<long long> rev(ref.delta.rbegin(), ref.delta.rend());
    std::vector<long long> neg = rev;
    for (long long &c : neg) c = -c;
    EXPECT_TRUE(rev == ref.delta || neg == ref.delta) << describe(b.n, b.w);
  }
}

TEST(BraidPolygon, ClosedEmbeddedAndWellSeparated) {
  const braid_word w = {1, 1, 2, -1, -3, 2, -3};
  ASSERT_TRUE(braid_is_knot(4, w));
  const curve_pts c = braid_polygon(4, w, kPerSlot);
  ASSERT_EQ(c.size(), 4u * w.size() * kPerSlot);
  const size_t N = c.size();
  double step_max = 0.0, sep_min = 1e9;
  for (size_t i = 0; i < N; i++) {
    const std::array<double, 3> &a = c[i], &b = c[(i + 1) % N];
    step_max = std::fmax(step_max, std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]));
    for (size_t j = i + 4; j < N; j++) {
      if (i + N - j < 4) continue; /* neighbours along the closing segment */
      sep_min = std::fmin(sep_min, std::hypot(a[0] - c[j][0], a[1] - c[j][1], a[2] - c[j][2]));
    }
  }
  /* The closing step is as short as the others, and beads more than three
   * apart along the curve keep a distance of the order of the strand spacing. */
  EXPECT_LT(step_max, 1.0);
  EXPECT_GT(sep_min, 0.6);
}

TEST_F(BraidAlexander, KnownWordsUnderRandomRotations) {
  const auto &known = known_braids();
  for (size_t k = 0; k < known.size(); k++) {
    const braid_ref ref = braid_reference(known[k].n, known[k].w);
    ASSERT_TRUE(ref.ok);
    expect_rotations_match(known[k].n, known[k].w, ref, k);
    /* Exactly coplanar resting beads are no problem for the projection. */
    expect_rotations_match(known[k].n, known[k].w, ref, k, 0.0);
  }
}

/* T(2,33): the odd part of |Delta(-2)|, 2^33 - 1, exceeds INT_MAX and
 * is stored as INT_MAX; |Delta(-1)| = 33 stays exact. */
TEST_F(BraidAlexander, ValuesBeyondIntAreClampedToIntMax) {
  const braid_word w = braid_power({1}, 33);
  const braid_ref ref = braid_reference(2, w);
  ASSERT_TRUE(ref.ok) << ref.why;
  ASSERT_EQ(ref.det_m1, 33);
  ASSERT_EQ(ref.det_m2_odd, 8589934591LL);
  const curve_pts c = braid_polygon(2, w, 6);
  for (int rot = 0; rot < 2; rot++) {
    double **tab = curve_table(curve_rotated(c, rotation_seed(900, rot)));
    int ad[2] = {-7, -7};
    ALX_alex_generict((int)c.size(), tab, 2, kT, ad, ws);
    free_d2t(tab);
    EXPECT_EQ(ad[0], 33);
    EXPECT_EQ(ad[1], INT_MAX);
  }
}

TEST_F(BraidAlexander, RandomWordsMatchTheBurauReference) {
  const auto &words = random_braids();
  int large = 0;
  for (size_t k = 0; k < words.size(); k++) {
    const braid_ref ref = braid_reference(words[k].n, words[k].w);
    ASSERT_TRUE(ref.ok) << describe(words[k].n, words[k].w) << ": " << ref.why;
    if (ref.det_m2_odd > 2045) large++;
    expect_rotations_match(words[k].n, words[k].w, ref, 100 + k);
  }
  /* The sample must reach past the values of small knots. */
  EXPECT_GE(large, 5);
}

/* Rectification, unlimited and with a stride limit of 6, must not
 * change the closure's knot either. */
TEST_F(BraidAlexander, RectifiedClosuresKeepTheirValues) {
  int seed = 515;
  test_seed(seed);
  const auto &words = random_braids();
  for (size_t k = 0; k < words.size(); k += 2) {
    const braid_ref ref = braid_reference(words[k].n, words[k].w);
    ASSERT_TRUE(ref.ok);
    for (int max_stride : {-1, 6}) {
      const uint64_t rot = rotation_seed(700 + k, max_stride < 0 ? 0 : 1);
      KNTarc *ring =
          curve_ring(curve_rotated(braid_polygon(words[k].n, words[k].w, kPerSlot), rot));
      KNTarc *rect = KNTLrectify_coord(test_rng(), ring, max_stride);
      int ad[2] = {-7, -7};
      ALX_alex_generict(rect->len, rect->coord, 2, kT, ad, ws);
      EXPECT_TRUE(ad[0] == ref.det_m1 && ad[1] == ref.det_m2_odd)
          << describe(words[k].n, words[k].w) << ", max stride " << max_stride << ", rotation seed "
          << rot << ": expected " << pair_text(ref.det_m1, ref.det_m2_odd) << ", got "
          << pair_text(ad[0], ad[1]) << " on " << rect->len << " of " << ring->len << " beads";
      KNTfree_arc(rect);
      KNTfree_arc(ring);
    }
  }
}

/* Mirror images (every letter inverted) keep both values. */
TEST_F(BraidAlexander, MirroredWordsKeepTheirValues) {
  const auto &words = random_braids();
  for (size_t k = 0; k < words.size(); k += 4) {
    braid_word m = words[k].w;
    for (int &l : m) l = -l;
    const braid_ref ref = braid_reference(words[k].n, words[k].w);
    const braid_ref mref = braid_reference(words[k].n, m);
    ASSERT_TRUE(ref.ok && mref.ok);
    EXPECT_EQ(ref.det_m1, mref.det_m1);
    EXPECT_EQ(ref.det_m2_odd, mref.det_m2_odd);
    expect_rotations_match(words[k].n, m, ref, 500 + k);
  }
}

/* Without jitter every resting bead lies in one plane, so bonds lie in the
 * plane of swept triangles. LineFacet alone takes such a bond as parallel and
 * lets the move pass the chain through itself (60 of 300 seeds on this word
 * did); the displacement test must block it. */
TEST(BraidSimplify, CoplanarRestingBeadsKeepTheKnot) {
  const int n = 4;
  const braid_word w = {1, 2, -1, -1, 1, 1, -2, 3, -2, 1, 1, 3, 2};
  const braid_ref ref = braid_reference(n, w);
  ASSERT_TRUE(ref.ok);
  const curve_pts c = curve_rotated(braid_polygon(n, w, kPerSlot, 0.0), 243000729ull);
  ALX_wspace *ws = ALX_wspace_alloc(150);
  expect_shuffles_keep_knot(c, 40, ref, describe(n, w), ws);
  ALX_free_wspace(ws);
}

/* Identification of the known words with the polygon scaled by f. */
void expect_identified_at_scale(double f, int first_seed) {
  int seed = first_seed;
  test_seed(seed);
  KNTID_wspace *ws = KNTID_wspace_init({150, 600, 0}, test_rng());
  const auto &known = known_braids();
  for (size_t k = 0; k < known.size(); k++) {
    const braid_ref ref = braid_reference(known[k].n, known[k].w);
    EXPECT_TRUE(ref.ok) << ref.why; /* no ASSERT: the workspace must be released */
    if (!ref.ok) continue;
    const uint64_t rot = rotation_seed(k, 31);
    KNTarc *ring = curve_ring(
        curve_scaled(curve_rotated(braid_polygon(known[k].n, known[k].w, kPerSlot), rot), f));
    const KNTid id = KNTID_identify_knot(ring, ws);
    KNTfree_arc(ring);
    EXPECT_TRUE(id.Adets[0] == ref.det_m1 && id.Adets[1] == ref.det_m2_odd)
        << describe(known[k].n, known[k].w) << ", scale " << f << ", rotation seed " << rot
        << ": expected " << pair_text(ref.det_m1, ref.det_m2_odd) << ", got "
        << pair_text(id.Adets[0], id.Adets[1]);
  }
  KNTID_free_wspace(ws);
}

TEST(BraidUnits, IdentificationDoesNotDependOnTheLengthUnit) {
  expect_identified_at_scale(100.0, 77);
  expect_identified_at_scale(0.01, 78);
}

/* Below about 1e-3 in diameter LineFacet's parallel threshold (absolute, on
 * an unnormalised product of three lengths) would let bonds pass through each
 * other (204 of 300 closures at 1e-4 changed their determinants); the
 * displacement test decides such pairs at the chain's own scale. */
TEST(BraidUnits, IdentificationAtMicroscopicScale) { expect_identified_at_scale(1e-4, 79); }

/* The same coplanar closure, turned and then scaled: its resting beads are
 * coplanar only up to rounding, and at large lengths that rounding alone
 * lifts n.bond above LineFacet's absolute threshold. */
TEST(BraidSimplify, RotatedCoplanarBeadsKeepTheKnotAtAnyScale) {
  const int n = 4;
  const braid_word w = {1, 2, -1, -1, 1, 1, -2, 3, -2, 1, 1, 3, 2};
  const braid_ref ref = braid_reference(n, w);
  ASSERT_TRUE(ref.ok);
  const curve_pts turned = curve_rotated(braid_polygon(n, w, kPerSlot, 0.0), 243000729ull);
  ALX_wspace *ws = ALX_wspace_alloc(150);
  for (double f : {1e-4, 100.0, 1e4}) {
    std::ostringstream what;
    what << describe(n, w) << ", scale " << f;
    expect_shuffles_keep_knot(curve_scaled(turned, f), 20, ref, what.str(), ws);
  }
  ALX_free_wspace(ws);
}

TEST_F(BraidIdentify, KnownWordsAreNamedByTheirFirstTableRow) {
  const auto &known = known_braids();
  for (size_t k = 0; k < known.size(); k++) {
    const braid_ref ref = braid_reference(known[k].n, known[k].w);
    ASSERT_TRUE(ref.ok);
    const uint64_t seed = rotation_seed(k, 9);
    expect_identified(known[k].n, known[k].w, ref, seed);
    if (!known[k].reported) continue;
    const KNTid id = identify(known[k].n, known[k].w, seed + 1);
    char name[64];
    KNTID_get_rolfsen(name, sizeof name, id);
    EXPECT_STREQ(name, known[k].reported) << describe(known[k].n, known[k].w);
  }
}

TEST_F(BraidIdentify, RandomWordsAfterShuffledSimplification) {
  const auto &words = random_braids();
  for (size_t k = 0; k < words.size(); k++) {
    const braid_ref ref = braid_reference(words[k].n, words[k].w);
    ASSERT_TRUE(ref.ok);
    expect_identified(words[k].n, words[k].w, ref, rotation_seed(200 + k, 0));
  }
}

} // namespace
