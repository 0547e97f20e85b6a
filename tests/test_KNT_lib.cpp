/* KNT_lib: candidate-arc arrays, scratch buffer, flat sub-chains and the
 * random rigid rotation (the searches are in test_KNT_lib_search.cpp). */
#include <gtest/gtest.h>

#include "as_program.h"
#include "test_ws.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

#include "KNT_closures.h"
#include "KNT_lib.h"
#include "curves.h"
#include "my_geom.h"
#include "my_memory.h"
#include "prng.h"
#include "run.h"
#include "search_fixtures.h"

namespace {

// Holds plain copies of the three fields the tests compare, so the results outlive the library
// records they came from.
struct arc3 {
  int start, end, len;
};

// Builds a temporary chain from the index list, has the library sort its arcs, and copies the
// records out before freeing both. Brackets of -2, -2 mean no bracket, and unsimp is the bead
// count of the full ring that the indices refer to.
std::vector<arc3> sorted_arcs(const std::vector<int> &index, int unsimp, int st_p, int end_p) {
  KNTarc *rect = search_rect_from_index(index);
  int n = -1;
  KNTarc *a = KNTLsorted_arc_array(&n, rect, unsimp, st_p, end_p, "test");
  std::vector<arc3> out;
  for (int i = 0; i < n; i++) out.push_back({a[i].start, a[i].end, a[i].len});
  // One record is expected for each ordered pair of beads, a bead paired with itself included: 3
  // beads give 9 records. Arcs outside a bracket stay in the array and only their length marks
  // them.
  EXPECT_EQ(n, rect->len * rect->len);
  // The array is one block and goes back with plain free, while the chain needs KNTfree_arc.
  free(a);
  KNTfree_arc(rect);
  return out;
}

// Returns -999 for a pair that is absent; no expected length is negative, so a missing arc fails
// the comparison.
int len_of(const std::vector<arc3> &arcs, int s, int e) {
  for (const arc3 &a : arcs)
    if (a.start == s && a.end == e) return a.len;
  return -999;
}

} // namespace

TEST(KNTLibArrays, ThreeBeadExampleSortedLengthsAndTieOrder) {
  // Lengths are counted forward on a ring of 10. Arc 0 to 1 is 4 - 0 = 4, arc 2 to 0 wraps and is
  // 10 - 7 + 0 = 3, and arc 2 to 1 is 10 - 7 + 4 = 7. A bead paired with itself gets the full 10.
  std::vector<arc3> arcs = sorted_arcs({0, 4, 7}, 10, -2, -2);
  std::vector<int> lens;
  for (const arc3 &a : arcs) lens.push_back(a.len);
  EXPECT_EQ(lens, (std::vector<int>{3, 3, 4, 6, 7, 7, 10, 10, 10}));
  /* Equal lengths come out by start, then end. */
  std::vector<std::pair<int, int>> ends;
  for (const arc3 &a : arcs) ends.emplace_back(a.start, a.end);
  EXPECT_EQ(ends, (std::vector<std::pair<int, int>>{
                      {1, 2}, {2, 0}, {0, 1}, {1, 0}, {0, 2}, {2, 1}, {0, 0}, {1, 1}, {2, 2}}));
}

TEST(KNTLibArrays, BracketInsideChainKeepsOnlyInnerArcs) {
  // With bracket 1 to 3, the arcs (1,2), (2,3) and (1,3) keep their lengths 2, 2 and 4. The rest
  // are given the ring length 10, which is how an excluded arc is recognised.
  std::vector<arc3> arcs = sorted_arcs({0, 2, 4, 6, 8}, 10, 1, 3);
  int own = 0;
  for (const arc3 &a : arcs)
    if (a.len != 10) {
      own++;
      EXPECT_TRUE(a.start >= 1 && a.start < a.end && a.end <= 3) << a.start << "," << a.end;
    }
  EXPECT_EQ(own, 3);
  EXPECT_EQ(len_of(arcs, 1, 2), 2);
  EXPECT_EQ(len_of(arcs, 1, 3), 4);
  EXPECT_EQ(len_of(arcs, 2, 3), 2);
  /* Candidates come before every arc marked as outside. */
  EXPECT_EQ(arcs[3].len, 10);
}

TEST(KNTLibArrays, BracketAcrossChainEnd) {
  // A bracket whose start is larger than its end wraps: 4 to 1 covers beads 4, 5, 0 and 1, leaving
  // 2 and 3 outside.
  std::vector<arc3> arcs = sorted_arcs({0, 2, 4, 6, 8, 10}, 12, 4, 1);
  for (int k = 0; k < 6; k++)
    for (int out : {2, 3}) {
      EXPECT_EQ(len_of(arcs, out, k), 12);
      EXPECT_EQ(len_of(arcs, k, out), 12);
    }
  // Both ends lie in the bracket, but going forward from 1 to 4 passes beads 2 and 3, so the arc
  // is excluded.
  EXPECT_EQ(len_of(arcs, 1, 4), 12);
  EXPECT_EQ(len_of(arcs, 0, 5), 10);
  // The wrapped arc is measured across the ring's end: 12 - 8 + 2 = 6. The next one is 12 - 10 + 0
  // = 2.
  EXPECT_EQ(len_of(arcs, 4, 1), 6);
  EXPECT_EQ(len_of(arcs, 5, 0), 2);
  EXPECT_EQ(len_of(arcs, 4, 5), 2);
}

TEST(KNTLibArrays, CheckInclusionTable) {
  // Arcs and brackets are both walked forward, so direction matters as well as the ends. In
  // bracket 1 to 3 the arc 3 to 1 has both ends inside yet gives 0, because it runs the other way
  // round. A zero-length arc gives 0 even when the bracket is that same bead.
  struct {
    int start, end, st_p, end_p, want;
  } cases[] = {
      {4, 5, 4, 1, 1}, {0, 1, 4, 1, 1}, {5, 0, 4, 1, 1}, {3, 5, 4, 1, 0}, {2, 2, 2, 2, 0},
      {5, 2, 4, 1, 0}, {1, 3, 1, 3, 1}, {0, 3, 1, 3, 0}, {1, 4, 1, 3, 0}, {3, 1, 1, 3, 0},
  };
  for (auto &c : cases)
    EXPECT_EQ(KNTLcheck_inclusion(c.start, c.end, c.st_p, c.end_p), c.want)
        << c.start << " " << c.end << " " << c.st_p << " " << c.end_p;
}

TEST(KNTLibArrays, AllocGivesDefaultRecordsWithLength) {
  KNTarc *a = KNTLalloc_arc_array(4, 17, "test");
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(a[i].len, 17);
    EXPECT_EQ(a[i].start, -2);
    EXPECT_EQ(a[i].coord, nullptr);
    EXPECT_STREQ(a[i].closure, "----");
    EXPECT_EQ(a[i].is_init, 1);
  }
  free(a);
}

TEST(KNTLibArraysDeath, AllocFailureNamesSizeAndCaller) {
  EXPECT_DEATH(torvex_test::as_program([&] { KNTLalloc_arc_array(-1, 3, "In function caller"); }),
               run_frame_regex("\nFailed to alloc arcs_array of size: -1.\nIn function caller\n"));
}

TEST(KNTLibArraysDeath, ArrayLargerThanTheMachineIsRefusedBeforeUse) {
  // The count is signed and 64 bits wide. For 2^62 elements of 8 bytes the product is 2^65, which
  // a plain 64-bit multiplication would wrap to 0, so the check has to hold for products that
  // overflow.
  EXPECT_EQ(KNTLarray_fits(1000, 8), 1);
  EXPECT_EQ(KNTLarray_fits(-1, 8), 0);
  EXPECT_EQ(KNTLarray_fits(1LL << 62, 8), 0);
  /* 2^31 - 1 records of several hundred bytes: far beyond any machine. */
  EXPECT_DEATH(
      torvex_test::as_program([&] { KNTLalloc_arc_array(2147483647, 3, "In function caller"); }),
      run_frame_regex("\nFailed to alloc arcs_array of size: 2147483647.\nIn function "
                      "caller\n"));
}

/* The candidate queue gives the sorted array's arcs in the same order. */
TEST(KNTLibArrays, CandidateQueueFollowsTheSortedArray) {
  struct qcase {
    std::vector<int> index;
    int unsimp, st_p, end_p;
  };
  // Gives 0, 4, 7, 9, 13, 16, ... up to 67, inside the ring of 70. The gaps repeat as 4, 3, 2, so
  // many arcs share a length and the order among ties is tested on a larger chain.
  std::vector<int> wide;
  for (int i = 0; i < 23; i++) wide.push_back(3 * i + (i * i) % 3);
  // Covers no bracket, plain and wrapped brackets, a bracket that starts and ends on one bead, a
  // single-bead chain and indices that are not increasing.
  const qcase cases[] = {
      {{0, 4, 7}, 10, -2, -2},
      {{0, 2, 4, 6, 8}, 10, 1, 3},
      {{0, 2, 4, 6, 8, 10}, 12, 4, 1},
      {{0, 2, 4, 6, 8, 10}, 12, 2, 2},
      {{1, 2, 5, 9, 11, 12}, 14, 5, 0},
      {{1, 2, 5, 9, 11, 12}, 14, 0, 5},
      {{1, 2, 5, 9, 11, 12}, 14, 3, 2},
      {wide, 70, -2, -2},
      {wide, 70, 4, 17},
      {wide, 70, 19, 6},
      {{0}, 5, -2, -2},
      {{3, 1, 4, 1, 5}, 9, -2, -2}, /* not increasing */
  };
  for (const qcase &c : cases) {
    std::vector<arc3> want = sorted_arcs(c.index, c.unsimp, c.st_p, c.end_p);
    KNTarc *rect = search_rect_from_index(c.index);
    KNTLcand_queue *q = KNTLcand_alloc(rect, c.unsimp, c.st_p, c.end_p);
    std::vector<arc3> got;
    KNTLcand k;
    while (KNTLcand_next(q, &k)) got.push_back({k.start, k.end, k.len});
    // An exhausted queue must keep answering 0 when it is asked again.
    EXPECT_EQ(KNTLcand_next(q, &k), 0);
    KNTLcand_free(q);
    KNTfree_arc(rect);
    // Stops the test on a size mismatch, because the loop below uses the indices of got to read
    // want.
    ASSERT_EQ(got.size(), want.size()) << c.st_p << " " << c.end_p;
    for (size_t i = 0; i < got.size(); i++)
      ASSERT_TRUE(got[i].start == want[i].start && got[i].end == want[i].end &&
                  got[i].len == want[i].len)
          << "arc " << i << " of case " << c.st_p << " " << c.end_p << ": " << got[i].start << "-"
          << got[i].end << " " << got[i].len << " vs " << want[i].start << "-" << want[i].end << " "
          << want[i].len;
  }
}

TEST(KNTLibArrays, CompareLenOrdersByLength) {
  KNTarc a = KNTarc_DEFAULT, b = KNTarc_DEFAULT;
  a.len = 3;
  b.len = 7;
  EXPECT_LT(KNTLcompare_len(&a, &b), 0);
  EXPECT_GT(KNTLcompare_len(&b, &a), 0);
  EXPECT_EQ(KNTLcompare_len(&a, &a), 0);
}

TEST(KNTLibArrays, ScratchBufferAllocatesOnceAndFreesToNull) {
  double **buffer = nullptr;
  buffer_init(&buffer, 5);
  double **first = buffer;
  ASSERT_NE(first, nullptr);
  // The existing pointer must survive a request for a larger size; anyone still holding the first
  // pointer would otherwise be left with a stale one.
  buffer_init(&buffer, 50);
  EXPECT_EQ(buffer, first);
  free_buffer(&buffer);
  EXPECT_EQ(buffer, nullptr);
  // Freeing sets the caller's pointer to null, and a second free of that null pointer must do
  // nothing.
  free_buffer(&buffer);
  EXPECT_EQ(buffer, nullptr);
}

/* ---------------- rotation ---------------- */

namespace {

/* Replays the draws of one random rotation: returns axis and angle. */
void replay_draws(int seed, double *axis, double *theta, int *pairs) {
  test_seed(seed);
  double V1, V2, s;
  *pairs = 0;
  // Pairs outside the unit circle are thrown away, since sqrt(1 - s) needs s below 1. With V1 =
  // 0.6 and V2 = 0, s is 0.36 and the direction is (0.96, 0, 0.28), which has length 1 before dR
  // scales it.
  do {
    V1 = test_double2();
    V2 = test_double2();
    s = V1 * V1 + V2 * V2;
    ++*pairs;
  } while (s >= 1.0);
  // The axis length has no effect on the rotation, as KNTLrotate normalises it, but the draw must
  // stay: without it the angle would take this value and all later draws would shift.
  double dR = 2.0 * test_double1();
  axis[0] = 2.0 * dR * V1 * sqrt(1.0 - s);
  axis[1] = 2.0 * dR * V2 * sqrt(1.0 - s);
  axis[2] = dR * (1.0 - 2.0 * s);
  *theta = 3.141592653589793 * test_double1();
}

// Compares field by field, so padding bytes in the struct cannot make equal states look different.
bool same_state(const prng &a, const prng &b) {
  return std::memcmp(a.iran, b.iran, sizeof a.iran) == 0 && a.kounter == b.kounter &&
         a.ic == b.ic && a.iran1 == b.iran1;
}

} // namespace

TEST(KNTLibRotation, QuarterTurnAboutZThroughBeadZero) {
  KNTarc *k = curve_chain({{1, 2, 3}, {2, 2, 3}, {1, 2, 5}});
  // The axis has length 2 on purpose: KNTLrotate normalises the caller's array in place, which the
  // checks on axis read back. Bead 1 sits at offset (1, 0, 0) from bead 0, turns to (0, 1, 0) and
  // lands on (1, 3, 3).
  double axis[3] = {0, 0, 2};
  KNTLrotate(k, axis, 3.141592653589793 / 2);
  EXPECT_DOUBLE_EQ(axis[2], 1.0);
  EXPECT_EQ(axis[0], 0.0);
  EXPECT_EQ(k->coord[0][0], 1.0); /* the pivot is never written */
  EXPECT_NEAR(k->coord[1][0], 1.0, 1e-12);
  EXPECT_NEAR(k->coord[1][1], 3.0, 1e-12);
  EXPECT_NEAR(k->coord[1][2], 3.0, 1e-12);
  EXPECT_NEAR(k->coord[2][0], 1.0, 1e-12); /* on the axis: unmoved */
  EXPECT_NEAR(k->coord[2][2], 5.0, 1e-12);
  KNTfree_arc(k);
}

TEST(KNTLibRotation, ZeroAngleLeavesBeadsUnchanged) {
  KNTarc *k = curve_chain({{1, 2, 3}, {-4, 0.5, 9}, {7, 7, -1}});
  double axis[3] = {0.3, -1, 2};
  KNTLrotate(k, axis, 0.0);
  EXPECT_EQ(k->coord[1][0], -4.0);
  EXPECT_EQ(k->coord[1][1], 0.5);
  EXPECT_EQ(k->coord[2][2], -1.0);
  KNTfree_arc(k);
}

TEST(KNTLibRotation, RandomRotationCentresAndPreservesDistances) {
  KNTarc *ring = search_knotted_ring(120, 30, 40);
  KNTarc *before = KNTcopy_el(ring);
  int seed = 12345;
  test_seed(seed);
  KNTLcentre_rotate_random(test_rng(), ring);
  EXPECT_EQ(ring->coord[0][0], 0.0);
  EXPECT_EQ(ring->coord[0][1], 0.0);
  EXPECT_EQ(ring->coord[0][2], 0.0);
  double worst = 0.0;
  // Compares every pair of beads, not just neighbours, so a change of shape that keeps the bond
  // lengths would still show.
  for (int i = 0; i < ring->len; i++)
    for (int j = i + 1; j < ring->len; j++)
      worst = std::fmax(worst, std::fabs(dist_d(ring->coord[i], ring->coord[j], 3) -
                                         dist_d(before->coord[i], before->coord[j], 3)));
  EXPECT_LT(worst, 1e-10);
  KNTfree_arc(ring);
  KNTfree_arc(before);
}

TEST(KNTLibRotation, DrawOrderMatchesReplayIncludingRejectedPairs) {
  /* Find seeds whose first pair is accepted and seeds whose first pair is
   * rejected, so both paths of the direction draw are compared. */
  bool saw_rejection = false, saw_direct = false;
  // Stops as soon as one seed of each kind has been seen; the checks after the loop fail if 199
  // seeds did not supply both.
  for (int seed = 1; seed < 200 && !(saw_rejection && saw_direct); seed++) {
    double axis[3], theta;
    int pairs;
    replay_draws(seed, axis, &theta, &pairs);
    prng expect_state;
    // Must be taken before the generator is used again, because the reseeding below overwrites
    // this state.
    expect_state = test_state();
    (pairs > 1 ? saw_rejection : saw_direct) = true;

    KNTarc *expect = curve_chain({{1, 1, 1}, {2, 0, 1}, {0.5, 3, -2}, {4, 4, 4}});
    // Runs from the last bead down to bead 0, which is the value being subtracted. Going upwards
    // would turn bead 0 into zero first and leave the other beads where they were.
    for (int i = expect->len - 1; i >= 0; i--)
      for (int r = 0; r < 3; r++) expect->coord[i][r] -= expect->coord[0][r];
    KNTLrotate(expect, axis, theta);

    KNTarc *got = curve_chain({{1, 1, 1}, {2, 0, 1}, {0.5, 3, -2}, {4, 4, 4}});
    test_seed(seed);
    KNTLcentre_rotate_random(test_rng(), got);
    prng got_state;
    got_state = test_state();
    // Equal states show that the library made the same number of draws, which matching coordinates
    // alone would not prove.
    EXPECT_TRUE(same_state(got_state, expect_state)) << "seed " << seed;
    for (int i = 0; i < 4; i++)
      for (int r = 0; r < 3; r++) EXPECT_EQ(got->coord[i][r], expect->coord[i][r]);
    KNTfree_arc(expect);
    KNTfree_arc(got);
  }
  EXPECT_TRUE(saw_rejection);
  EXPECT_TRUE(saw_direct);
}

TEST(KNTLibRotation, SameSeedSameResult) {
  KNTarc *a = search_knotted_ring(90, 0, 30), *b = search_knotted_ring(90, 0, 30);
  int seed = 777;
  test_seed(seed);
  KNTLcentre_rotate_random(test_rng(), a);
  test_seed(seed);
  KNTLcentre_rotate_random(test_rng(), b);
  for (int i = 0; i < a->len; i++)
    EXPECT_EQ(std::memcmp(a->coord[i], b->coord[i], 3 * sizeof(double)), 0);
  KNTfree_arc(a);
  KNTfree_arc(b);
}

TEST(KNTLibRotation, OneBeadMovesToOriginEmptyChainUntouched) {
  KNTarc *one = curve_chain({{3, -4, 5}});
  int seed = 5;
  test_seed(seed);
  KNTLcentre_rotate_random(test_rng(), one);
  EXPECT_EQ(one->coord[0][0], 0.0);
  EXPECT_EQ(one->coord[0][1], 0.0);
  EXPECT_EQ(one->coord[0][2], 0.0);
  KNTfree_arc(one);

  KNTarc *none = KNTinit_ptr();
  // Adding zero beads gives a chain of length 0 whose coord is not null. That is a legal empty
  // chain, unlike the default record with a null coord, which the rotation refuses in the death
  // test below.
  KNTadd_coord(0, nullptr, nullptr, none);
  ASSERT_NE(none->coord, nullptr);
  KNTLcentre_rotate_random(test_rng(), none);
  EXPECT_EQ(none->len, 0);
  KNTfree_arc(none);
}

TEST(KNTLibRotationDeath, RefusesNullUninitialisedAndEmptyChains) {
  double axis[3] = {0, 0, 1};
  KNTarc k = KNTarc_DEFAULT;
  EXPECT_DEATH(torvex_test::as_program([&] { KNTLrotate(nullptr, axis, 1.0); }),
               run_frame_regex("tryng to rotate a NULL knt_struct!\n"));
  EXPECT_DEATH(torvex_test::as_program([&] { KNTLcentre_rotate_random(test_rng(), nullptr); }),
               run_frame_regex("tryng to rotate a NULL knt_struct!\n"));
  EXPECT_DEATH(torvex_test::as_program([&] { KNTLrotate(&k, axis, 1.0); }),
               run_frame_regex("tryng to rotate an empty knt_struct!\n"));
  EXPECT_DEATH(torvex_test::as_program([&] { KNTLcentre_rotate_random(test_rng(), &k); }),
               run_frame_regex("tryng to rotate an empty knt_struct!\n"));
  // A default record counts as initialised, so the cases above reach the "empty" message. Clearing
  // the flag here makes the same record reach the other one, so the order of these blocks matters.
  k.is_init = 0;
  EXPECT_DEATH(torvex_test::as_program([&] { KNTLrotate(&k, axis, 1.0); }),
               run_frame_regex("tryng to rotate a non initialized knt_struct!\n"));
  EXPECT_DEATH(torvex_test::as_program([&] { KNTLcentre_rotate_random(test_rng(), &k); }),
               run_frame_regex("tryng to rotate a non initialized knt_struct!\n"));
}

/* ---------------- flat sub-chains ---------------- */

namespace {

typedef curve_pts pts_t;

/* A generic rigid motion, so that no plane is a coordinate plane. */
pts_t turned(const pts_t &pts) {
  pts_t out = curve_turned_generic(pts);
  for (auto &p : out) p = {p[0] + 17.0, p[1] - 5.0, p[2] + 3.0};
  return out;
}

/* An 8-bead lattice path in the plane z = 1. */
pts_t lattice_square() {
  return {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {2, 1, 1}, {1, 1, 1}, {1, 2, 1}, {0, 2, 1}, {0, 1, 1}};
}

// Moves the bead along z, which is the normal of the plane only before turning; the cases
// therefore lift first and turn afterwards.
pts_t lifted(pts_t p, int bead, double dz) {
  p[bead][2] += dz;
  return p;
}

// Here pitch is the rise per bead, not per turn. Twelve beads at 0.3 radians span 3.3 radians, and
// a pitch of 0 leaves them all in the plane z = 2.
pts_t spiral(double pitch) {
  pts_t p;
  for (int i = 0; i < 12; i++) p.push_back({5 * cos(0.3 * i), 5 * sin(0.3 * i), 2.0 + pitch * i});
  return p;
}

/* Ten beads: 7, 8, 9, 0, 1, 2 in the plane z = 0, beads 3 .. 6 above it. */
pts_t half_flat_ring() {
  return {{0, 0, 0},  {1, 0, 0},  {1, 1, 0},  {1, 2, 1},   {0, 2, 2},
          {-1, 2, 2}, {-1, 1, 1}, {-1, 0, 0}, {-1, -1, 0}, {0, -1, 0}};
}

// The ends are inclusive bead indices. A start beyond the end wraps, so 9 to 0 on ten beads is two
// beads, and equal ends mean the whole ring rather than one bead.
struct flat_case {
  const char *name;
  pts_t pts;
  int start, end;
  bool flat;
};

} // namespace

TEST(KNTLibFlat, SubchainFlatnessTable) {
  /* Five consecutive beads of a smooth off-lattice loop, 3e-10 of their
   * radius off their plane: they must not count as flat. */
  const pts_t smooth = {{3.498742, 4.269327, 1.791139},
                        {4.383895, 5.160487, 1.792839},
                        {5.267280, 6.051205, 1.794539},
                        {6.147131, 6.941038, 1.796239},
                        {7.021689, 7.829545, 1.797939}};
  const flat_case cases[] = {
      {"lattice path in a plane", lattice_square(), 0, 7, true},
      {"the same turned and moved", turned(lattice_square()), 0, 7, true},
      {"turned, one bead lifted by 1e-8", turned(lifted(lattice_square(), 4, 1e-8)), 0, 7, false},
      {"turned, lifted bead left out", turned(lifted(lattice_square(), 7, 1e-3)), 0, 6, true},
      {"collinear", turned({{0, 0, 0}, {1, 2, 3}, {2, 4, 6}, {5, 10, 15}, {-3, -6, -9}}), 0, 4,
       true},
      {"three beads", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, 0, 2, true},
      {"coincident beads", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, 0, 4, true},
      {"flat spiral", turned(spiral(0.0)), 0, 11, true},
      {"helix of pitch 1e-6", turned(spiral(1e-6)), 0, 11, false},
      {"smooth off-lattice window", smooth, 0, 4, false},
      {"wrapping flat part 7 .. 2", half_flat_ring(), 7, 2, true},
      {"its complement 2 .. 7", half_flat_ring(), 2, 7, false},
      {"two beads across the end", half_flat_ring(), 9, 0, true},
      {"whole ring from 7", half_flat_ring(), 7, 7, false},
  };
  for (const flat_case &c : cases) {
    KNTarc *k = curve_chain(c.pts);
    EXPECT_EQ(KNTLsubchain_is_flat(k, c.start, c.end), c.flat ? 1 : 0) << c.name;
    // Checks the measured value as well as the verdict: flat cases must fall below 1e-14 and the
    // others above 1e-10, so no case in the table depends on rounding near the tolerance.
    const double t = KNTLsubchain_thickness(k, c.start, c.end);
    if (c.flat)
      EXPECT_LT(t, 1e-14) << c.name; /* rounding level, far below the tolerance */
    else
      EXPECT_GT(t, 1e-10) << c.name;
    KNTfree_arc(k);
  }
}

TEST(KNTLibFlat, ThicknessSeesTheBeadsTheClosuresCut) {
  /* The thickness of a wrapped sub-chain is that of the points the closures
   * would take from it, as a chain of its own. */
  KNTarc *ring = curve_chain(turned(spiral(0.3)));
  const int N = ring->len;
  // These steps over 12 beads reach plain sub-chains, wrapped ones such as 9 to 2, and equal ends
  // at 0 and 6.
  for (int s = 0; s < N; s += 3)
    for (int e = 0; e < N; e += 2) {
      double **sub = d2t(N + 1, 3);
      const int n = extract_subchain(N, ring->coord, s, e, sub);
      ASSERT_EQ(n, subchain_count(N, s, e));
      pts_t p(n);
      for (int i = 0; i < n; i++) p[i] = {sub[i][0], sub[i][1], sub[i][2]};
      free_d2t(sub);
      KNTarc *own = curve_chain(p);
      // Exact equality of doubles: wrapping must not change the result even in the last bit
      // compared with the same points stored as a separate chain.
      EXPECT_EQ(KNTLsubchain_thickness(ring, s, e), KNTLsubchain_thickness(own, 0, n - 1))
          << s << ".." << e;
      KNTfree_arc(own);
    }
  KNTfree_arc(ring);
}

TEST(KNTLibFlat, FlatIsThicknessAtMostTheToleranceOnEverySubchain) {
  /* KNTLsubchain_is_flat settles most sub-chains with a quicker proof: it
   * must agree with the thickness everywhere, on solid walks, squashed ones
   * on both sides of the tolerance, extreme scales and a NaN bead. */
  pts_t walk;
  // The seed is fixed, but the standard leaves the output of normal_distribution to the library,
  // so the walk can differ between platforms. The test compares two functions on the same walk and
  // relies on no particular coordinates.
  std::mt19937 rng(5);
  std::normal_distribution<double> g;
  double x[3] = {0, 0, 0};
  for (int i = 0; i < 40; i++) {
    walk.push_back({x[0], x[1], x[2]});
    for (double &v : x) v += g(rng);
  }
  // Scales every coordinate by sx and then z once more by sz. Factors of 1e-200 and 1e200 make
  // squared lengths underflow or overflow, while at 1e-60 squares still fit but products of six
  // coordinates do not.
  auto scaled = [&](double sx, double sz) {
    pts_t p = walk;
    for (auto &q : p) {
      for (double &v : q) v *= sx;
      q[2] *= sz;
    }
    return p;
  };
  pts_t with_nan = walk;
  with_nan[17][1] = std::nan("");
  const pts_t chains[] = {walk,
                          scaled(1, 1e-9),
                          scaled(1, 1e-11),
                          scaled(1, 1e-14),
                          scaled(1e-200, 1),
                          scaled(1e200, 1),
                          scaled(1e-60, 1),
                          with_nan,
                          turned(spiral(1e-6)),
                          half_flat_ring()};
  int solid = 0;
  for (const pts_t &c : chains) {
    KNTarc *k = curve_chain(c);
    const int N = k->len;
    for (int s = 0; s < N; s++)
      for (int e = 0; e < N; e++) {
        // A comparison with NaN is false, so wherever the thickness comes out as NaN the expected
        // verdict is 0, not flat.
        const int flat = KNTLsubchain_thickness(k, s, e) <= KNTL_FLAT_TOL;
        ASSERT_EQ(KNTLsubchain_is_flat(k, s, e), flat) << s << ".." << e;
        solid += !flat;
      }
    KNTfree_arc(k);
  }
  // Guards against an empty success: if every sub-chain counted as flat, the agreement above would
  // say nothing about the non-flat verdict.
  EXPECT_GT(solid, 0);
}

TEST(KNTLibFlat, ThicknessIsDistanceOverRadius) {
  /* Square of side 2 with one corner lifted by h: the best plane leaves
   * h/4 at every corner, about sqrt(2) from the centre. */
  const double h = 1e-3;
  KNTarc *k = curve_chain(turned({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, h}}));
  // The plane absorbs the mean height and the tilt, leaving plus or minus h/4 at alternate
  // corners. For h = 0.001 the expected value is 0.00025 / 1.41421, about 1.77e-4, with a margin
  // of 1e-6.
  EXPECT_NEAR(KNTLsubchain_thickness(k, 0, 3), h / 4 / std::sqrt(2.0), 1e-3 * h);
  KNTfree_arc(k);
}

TEST(KNTLibFlatDeath, RefusesEndsOutsideTheChainAndBrokenChains) {
  KNTarc *k = curve_chain(lattice_square());
  // The chain has 8 beads, so 7 is the last valid end and 8 is the first one past it.
  EXPECT_DEATH(torvex_test::as_program([&] { KNTLsubchain_is_flat(k, 0, 8); }),
               run_frame_regex("KNTLsubchain_is_flat. Sub-chain ends out of boundaries.\n"));
  EXPECT_DEATH(torvex_test::as_program([&] { KNTLsubchain_is_flat(k, -1, 3); }),
               run_frame_regex("KNTLsubchain_is_flat. Sub-chain ends out of boundaries.\n"));
  KNTarc empty = KNTarc_DEFAULT;
  EXPECT_DEATH(torvex_test::as_program([&] { KNTLsubchain_is_flat(&empty, 0, 3); }),
               run_frame_regex("KNTLsubchain_is_flat. chain is not correctly initialized!\n"));
  KNTfree_arc(k);
}

TEST(KNTLibArrays, KnotTypeCacheOfALongChainHoldsOnlyItsArcs) {
  /* 3e6 beads: a table of all their arcs would take 18 TB (and was refused);
   * the memo holds the one arc asked for, of 3 bonds across the ring's end,
   * unknotted without a closure. */
  KNTarc chain = KNTarc_DEFAULT;
  // Only the length is set and no coordinates exist. The arc runs 2999998, 2999999, 0, 1, and its
  // type has to follow from those 3 bonds alone: the workspace passed is null, so no closure can
  // be attempted.
  chain.len = 3000000;
  chain.flag_len = 1;
  EXPECT_EQ(KNTLarc_knot_type(nullptr, &chain, 2999998, 1, KNTCbridge_close_subchain), 0);
  EXPECT_EQ(KNTtype_get(&chain, 2999998, 1), 0);
  EXPECT_EQ(KNTtype_count(&chain), 1);
  // Bounds the memo at 1 MiB; a full table at 2 bytes for each of the 9e12 arcs gives the 18 TB
  // mentioned above.
  EXPECT_LT(KNTtype_bytes(&chain), 1 << 20);
  KNTfree_arc(&chain);
}
