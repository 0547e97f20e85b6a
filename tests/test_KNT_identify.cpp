/* KNT_identify: naming known curves (composite braids under many seeds, loops
 * whose segments pass close), caching, targets, knot texts and refusals. */
#include "KNT_identify.h"
#include "test_ws.h"

#include <gtest/gtest.h>

#include <algorithm>
#include "as_program.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "braid_polygon.h"
#include "curves.h"
#include "KNT_lib.h"
#include "my_memory.h"
#include "prng.h"

namespace {

std::string print_knot(KNTid k) {
  char buf[64];
  // The size passed is the smallest one the printers accept; 63 bytes make them abort, as the
  // death test below expects.
  KNTID_print_knot(buf, sizeof buf, k);
  return buf;
}

// The id is compared as well as both determinants, because a target knot can carry the
// determinants of a table entry: {-4, {3, 7}} and {1, {3, 7}} must count as different.
bool same_id(KNTid a, KNTid b) {
  return a.k_id == b.k_id && a.Adets[0] == b.Adets[0] && a.Adets[1] == b.Adets[1];
}

/* A small workspace: identification of test curves needs little room. */
class IdentifyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int seed = 20201;
    test_seed(seed);
    KNTID_ws_var sizes = {100, 50, 0};
    ws = KNTID_wspace_init(sizes, test_rng());
  }
  void TearDown() override { KNTID_free_wspace(ws); }

  // Each call builds a fresh record, so no cached knot type can answer for it. The id is returned
  // by value and outlives the freed ring.
  KNTid identify(const curve_pts &c) {
    KNTarc *ring = curve_ring(curve_turned_generic(c));
    KNTid id = KNTID_identify_knot(ring, ws);
    KNTfree_arc(ring);
    return id;
  }

  KNTID_wspace *ws = nullptr;
};

TEST(KNTIDPrint, KnotTextsCarryTheRecordsDeterminantsAndTheTableName) {
  EXPECT_EQ(print_knot({1, {3, 7}}), "3 7\t3_1\t");
  EXPECT_EQ(print_knot({892, {361, 9025}}), "361 9025\t7_6X7_6\t");
  /* Outside the table the name is ?? whatever the k_id. */
  EXPECT_EQ(print_knot({-1, {3, 1}}), "3 1\t??\t");
  EXPECT_EQ(print_knot({-4, {3, 7}}), "3 7\t??\t");
  EXPECT_EQ(print_knot({-2, {-2, -2}}), "-2 -2\t??\t");
  // 893 is the first id past the end of the table; 892 above still has a name.
  EXPECT_EQ(print_knot({893, {5, 5}}), "5 5\t??\t");

  char buf[64];
  KNTID_print_unknot(buf, sizeof buf);
  EXPECT_STREQ(buf, "1 1\tUN");
}

TEST(KNTIDPrint, RolfsenNameNeedsSixtyFourBytes) {
  char buf[64];
  KNTID_get_rolfsen(buf, sizeof buf, {33, {3, 91}});
  EXPECT_STREQ(buf, "8_19");
  KNTID_get_rolfsen(buf, sizeof buf, {-1, {3, 1}});
  EXPECT_STREQ(buf, "??");

  // With a size of 63 this function returns and leaves the buffer as it was, whereas the print
  // functions abort.
  strcpy(buf, "untouched");
  KNTID_get_rolfsen(buf, 63, {1, {3, 7}});
  EXPECT_STREQ(buf, "untouched");
}

TEST(KNTIDPrintDeathTest, SixtyThreeByteBufferIsRefusedEvenWhenTheTextFits) {
  char buf[63];
  EXPECT_DEATH(torvex_test::as_program([&] {
                 KNTID_print_knot(buf, sizeof buf, {1, {3, 7}});
               }),
               "KNTID_print_knot: print buffer too small");
  EXPECT_DEATH(torvex_test::as_program([&] { KNTID_print_unknot(buf, sizeof buf); }),
               "KNTID_print_unknot: print buffer too small");
}

TEST(KNTIDTable, GetKnotFromIdOnlyInsideTheTable) {
  EXPECT_TRUE(same_id(KNTID_get_knot_from_id(892), {892, {361, 9025}}));
  EXPECT_TRUE(same_id(KNTID_get_knot_from_id(0), {0, {1, 1}}));
  EXPECT_TRUE(same_id(KNTID_get_knot_from_id(893), {-2, {-2, -2}}));
  EXPECT_TRUE(same_id(KNTID_get_knot_from_id(-1), {-2, {-2, -2}}));
  EXPECT_TRUE(same_id(KNTid_DEFAULT, {-2, {-2, -2}}));
}

TEST_F(IdentifyTest, WorkspaceStartsWithTheTableAndNoTarget) {
  EXPECT_EQ(ws->known_knots, KNTID_table);
  EXPECT_TRUE(same_id(ws->target_knot, KNTid_DEFAULT));
  EXPECT_EQ(ws->buffer_dim, 50);
  EXPECT_EQ(ws->alex_dim, 100);
  ASSERT_NE(ws->coord_buffer, nullptr);
  ASSERT_NE(ws->alx_wspace, nullptr);
  KNTID_free_wspace(nullptr); /* harmless */
}

struct CurveCase {
  const char *name;
  curve_pts curve;
  KNTid expected;
};

TEST_F(IdentifyTest, KnownCurvesAreNamed) {
  // Both determinants are needed to tell these apart: 3_1 and 8_19 share the first value 3 and
  // differ in the second, 7 against 91; 5_1 and the figure-eight share 5 and differ by 31 against
  // 11.
  const CurveCase cases[] = {
      {"trefoil", curve_torus(2, 3, 120), {1, {3, 7}}},
      {"5_1", curve_torus(2, 5, 150), {3, {5, 31}}},
      {"8_19", curve_torus(3, 4, 160), {33, {3, 91}}},
      {"figure-eight", curve_figure_eight(150), {2, {5, 11}}},
      {"circle", curve_circle(40), {0, {1, 1}}},
  };
  for (const auto &c : cases) {
    KNTid id = identify(c.curve);
    EXPECT_TRUE(same_id(id, c.expected))
        << c.name << ": got " << id.k_id << " {" << id.Adets[0] << ", " << id.Adets[1] << "}";
  }
}

TEST_F(IdentifyTest, ResultIsStoredAndCoordinatesKept) {
  // The turned curve is kept here, instead of calling identify(), so that the record's coordinates
  // can be compared with it exactly afterwards.
  curve_pts c = curve_turned_generic(curve_torus(2, 3, 120));
  KNTarc *ring = curve_ring(c);
  KNTid id = KNTID_identify_knot(ring, ws);
  EXPECT_TRUE(same_id(id, {1, {3, 7}}));
  EXPECT_EQ(ring->flag_knot_type, 1);
  EXPECT_TRUE(same_id(ring->knot_type, id));
  for (int i = 0; i < ring->len; i++) {
    EXPECT_EQ(ring->coord[i][0], c[i][0]);
    EXPECT_EQ(ring->coord[i][2], c[i][2]);
  }
  /* The buffer grew to hold the 120 beads. */
  EXPECT_EQ(ws->buffer_dim, 120);
  KNTfree_arc(ring);
}

TEST_F(IdentifyTest, ThreeBeadsOrFewerAreTheUnknot) {
  curve_pts triangle = {{0, 0, 0}, {1, 0, 0.5}, {0, 1, -0.5}};
  EXPECT_TRUE(same_id(identify(triangle), {0, {1, 1}}));
}

TEST_F(IdentifyTest, TargetKnotOverridesTheTableUntilUnset) {
  // The id -4 lies outside the table, so the returned id shows whether the target or the table
  // entry with the same determinants matched.
  KNTID_set_target_knot(ws, {-4, {3, 7}});
  KNTid id = identify(curve_torus(2, 3, 120));
  EXPECT_TRUE(same_id(id, {-4, {3, 7}}));
  EXPECT_EQ(print_knot(id), "3 7\t??\t");
  /* Other determinants still go to the table. */
  EXPECT_TRUE(same_id(identify(curve_figure_eight(150)), {2, {5, 11}}));

  KNTID_unset_target_knot(ws);
  EXPECT_TRUE(same_id(ws->target_knot, KNTid_DEFAULT));
  EXPECT_TRUE(same_id(identify(curve_torus(2, 3, 120)), {1, {3, 7}}));
}

TEST_F(IdentifyTest, SecondCallReturnsTheCachedResultWithoutDrawing) {
  KNTarc *ring = curve_ring(curve_turned_generic(curve_torus(2, 3, 120)));
  EXPECT_TRUE(same_id(KNTID_identify_knot(ring, ws), {1, {3, 7}}));

  KNTID_set_target_knot(ws, {-4, {3, 7}});
  prng before, after;
  before = test_state();
  EXPECT_TRUE(same_id(KNTID_identify_knot(ring, ws), {1, {3, 7}}));
  after = test_state();
  EXPECT_EQ(memcmp(before.iran, after.iran, sizeof before.iran), 0);
  EXPECT_EQ(before.kounter, after.kounter);

  /* Clearing the cache forces a new identification, which sees the target. */
  ring->knot_type = KNTid_DEFAULT;
  EXPECT_TRUE(same_id(KNTID_identify_knot(ring, ws), {-4, {3, 7}}));
  /* So does a cleared flag, whatever knot_type still holds. */
  KNTID_unset_target_knot(ws);
  ring->knot_type = {5, {9, 5}};
  ring->flag_knot_type = 0;
  EXPECT_TRUE(same_id(KNTID_identify_knot(ring, ws), {1, {3, 7}}));
  KNTfree_arc(ring);
}

TEST_F(IdentifyTest, WorksWithoutBufferOrAlexanderWorkspace) {
  free_d2t(ws->coord_buffer);
  // The pointer must be nulled after the free, since TearDown passes the same workspace to
  // KNTID_free_wspace.
  ws->coord_buffer = nullptr;
  ALX_free_wspace(ws->alx_wspace);
  ws->alx_wspace = nullptr;
  EXPECT_TRUE(same_id(identify(curve_figure_eight(150)), {2, {5, 11}}));
  EXPECT_EQ(ws->coord_buffer, nullptr);
  EXPECT_EQ(ws->alx_wspace, nullptr);
}

TEST(KNTIDIdentifyDeathTest, RecordMustHoldCoordinates) {
  KNTID_ws_var sizes = {10, 10, 0};
  KNTID_wspace *ws = KNTID_wspace_init(sizes, test_rng());
  KNTarc empty = KNTinit();
  EXPECT_DEATH(torvex_test::as_program([&] { KNTID_identify_knot(&empty, ws); }),
               "KNTLknot_determination. knt_ptr is not correctly initialized!");
  KNTarc *ring = curve_ring(curve_circle(10));
  ring->is_init = 0;
  EXPECT_DEATH(torvex_test::as_program([&] { KNTID_identify_knot(ring, ws); }),
               "KNTLknot_determination. knt_ptr is not correctly initialized!");
  ring->is_init = 1;
  KNTfree_arc(ring);
  KNTID_free_wspace(ws);
}

} // namespace

/* Far below any physical unit the products in the tests underflow; such
 * loops are measured at order 1, exactly, and keep their names. */
TEST_F(IdentifyTest, TinyLoopsKeepTheirKnot) {
  const struct {
    curve_pts pts;
    const char *name;
  } cases[] = {{curve_torus(2, 3, 120), "3_1"}, {curve_figure_eight(150), "4_1"}};
  for (const auto &c : cases)
    for (double f : {1e-85, 1e-200, 1e-300}) {
      // For lengths near f, 1e-200 already loses products of two lengths (1e-400 becomes 0), while
      // at 1e-85 products of three survive (1e-255) and products of four (1e-340) vanish. At
      // 1e-300 the coordinates themselves are still normal doubles.
      const KNTid id = identify(curve_scaled(c.pts, f));
      char name[64];
      KNTID_get_rolfsen(name, sizeof name, id);
      EXPECT_STREQ(name, c.name) << "scale " << f;
    }
}

namespace {

std::vector<int> candidates(KNTid k) {
  int rows[KNTID_TABLE_ROWS];
  const int n = KNTID_candidates(k, rows, KNTID_TABLE_ROWS);
  return std::vector<int>(rows, rows + n);
}

std::string candidates_text(KNTid k) {
  char buf[64] = "untouched";
  KNTID_candidates_text(buf, sizeof buf, k);
  return buf;
}

/* 7_6 # 7_6 on 7 strands (588 beads) and 6_2 # 7_1 on 4 strands (312 beads)
 * at about 1300 units; the resting strands lie in one plane up to 1e-6 of
 * the strand spacing, so bead removal leaves bonds that pass other bonds
 * within rounding. */
curve_pts composite_braid(const char *a, int strands_a, const char *b, int strands_b) {
  return braid_sum_polygon(a, strands_a, b, strands_b, 6, 1e-6, 160.0);
}

} // namespace

TEST(KNTIDCandidates, CrossingNumbersFromTheNames) {
  const struct {
    int row, crossings;
  } cases[] = {{0, 0},   {1, 3},    {249, 10}, {250, 11}, {617, 11}, {801, 11},
               {802, 6}, {891, 14}, {892, 14}, {-1, -1},  {893, -1}};
  for (const auto &c : cases) EXPECT_EQ(KNTID_crossing_number(c.row), c.crossings) << c.row;
}

/* Every row with the identity's two determinants, fewest crossings first,
 * ties in table order; nothing outside the table. */
TEST(KNTIDCandidates, RowsSharingTheDeterminants) {
  const struct {
    KNTid id;
    std::vector<int> rows;
    const char *text;
  } cases[] = {
      {{1, {3, 7}}, {1}, "3_1"},
      {{34, {9, 49}}, {802, 34, 224, 689, 690}, "3_1#3_1|8_20|10_140|11n_73|11n_74"},
      {{802, {9, 49}}, {802, 34, 224, 689, 690}, "3_1#3_1|8_20|10_140|11n_73|11n_74"},
      {{5, {9, 5}}, {5, 81, 683, 713, 755}, "6_1|9_46|11n_67|11n_97|11n_139"},
      {{22, {25, 65}}, {22, 213, 655, 661, 666, 748}, "8_8|10_129|11n_39|11n_45|11n_50|11n_132"},
      {{0, {1, 1}}, {0, 650, 658}, "UN|11n_34|11n_42"},
      {{-1, {3, 1}}, {}, "??"},
      {{-1, {3, 7}}, {}, "??"}, /* outside the table is the k_id's verdict, as for names */
      {{-4, {9, 49}}, {}, "??"},
      {KNTid_NOT_IDENTIFIABLE, {}, "??"},
      {KNTid_DEFAULT, {}, "??"},
      {{893, {3, 7}}, {}, "??"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(candidates(c.id), c.rows) << c.text;
    EXPECT_EQ(candidates_text(c.id), c.text);
  }
}

TEST(KNTIDCandidates, CapLimitsTheRowsWrittenNotTheCount) {
  int rows[3] = {-7, -7, -7};
  EXPECT_EQ(KNTID_candidates({34, {9, 49}}, rows, 2), 5);
  EXPECT_EQ(rows[0], 802);
  EXPECT_EQ(rows[1], 34);
  EXPECT_EQ(rows[2], -7);
  EXPECT_EQ(KNTID_candidates({34, {9, 49}}, nullptr, 0), 5);
  char buf[63];
  strcpy(buf, "untouched");
  KNTID_candidates_text(buf, sizeof buf, {34, {9, 49}});
  EXPECT_STREQ(buf, "untouched");
}

TEST(KNTIDCandidates, FourHundredSixtyFiveRowsShareTheirPair) {
  int shared = 0;
  for (int row = 0; row < KNTID_TABLE_ROWS; row++)
    shared += KNTID_candidates(KNTID_get_knot_from_id(row), nullptr, 0) > 1;
  EXPECT_EQ(shared, 465);
}

/* Only printing changes: the determinants stay, and the simplest name
 * differs from the first match's for seven pairs, all connected sums. */
TEST(KNTIDNames, SimplestRuleRenamesSevenPairs) {
  std::vector<std::pair<std::string, std::string>> renamed;
  for (int row = 0; row < KNTID_TABLE_ROWS; row++) {
    const KNTid first = KNTID_get_knot_from_id(row);
    const std::vector<int> rows = candidates(first);
    if (*std::min_element(rows.begin(), rows.end()) != row)
      continue; /* not the first match of its pair */
    const KNTid simplest = KNTID_named(first, KNTID_NAME_SIMPLEST);
    EXPECT_EQ(simplest.Adets[0], first.Adets[0]);
    EXPECT_EQ(simplest.Adets[1], first.Adets[1]);
    EXPECT_TRUE(same_id(KNTID_named(first, KNTID_NAME_FIRST), first));
    if (simplest.k_id != row) renamed.push_back({KNTID_names[row], KNTID_names[simplest.k_id]});
  }
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"8_20", "3_1#3_1"},   {"8_21", "3_1#4_1"},   {"10_137", "4_1#4_1"},  {"10_159", "3_1#6_3"},
      {"11n_86", "3_1#6_2"}, {"11n_94", "3_1#7_6"}, {"11n_157", "4_1#6_3"},
  };
  EXPECT_EQ(renamed, expected);
  /* Identities outside the table keep their k_id. */
  for (KNTid k : {KNTid{-4, {9, 49}}, KNTid{-1, {3, 1}}, KNTid_NOT_IDENTIFIABLE})
    EXPECT_TRUE(same_id(KNTID_named(k, KNTID_NAME_SIMPLEST), k));
}

TEST(KNTIDNames, RuleFromText) {
  int rule = -1;
  EXPECT_TRUE(KNTID_name_rule_from_text("first", &rule));
  EXPECT_EQ(rule, KNTID_NAME_FIRST);
  EXPECT_TRUE(KNTID_name_rule_from_text("simplest", &rule));
  EXPECT_EQ(rule, KNTID_NAME_SIMPLEST);
  for (const char *bad : {"", "Simplest", "simple", "first "}) {
    rule = -1;
    EXPECT_FALSE(KNTID_name_rule_from_text(bad, &rule)) << bad;
    EXPECT_EQ(rule, -1);
  }
}

/* Bead removal pulls a composite braid taut, so that bonds of the simplified
 * polygon pass within a rounding-sized distance of each other: every seed
 * still names the sum (no crossing is refused for it). */
TEST_F(IdentifyTest, CompositeBraidsAreNamedUnderEverySeed) {
  struct Case {
    const char *what;
    curve_pts chain;
    size_t beads;
    KNTid expected;
  };
  const Case cases[] = {
      {"7_6 # 7_6", composite_braid("AAbACbC", 4, "AAbACbC", 4), 588, {892, {361, 9025}}},
      {"6_2 # 7_1", composite_braid("AAAbAb", 3, "AAAAAAA", 2), 312, {859, {77, 7493}}},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(c.chain.size(), c.beads) << c.what;
    int wrong = 0;
    for (int seed = 1; seed <= 300; seed++) {
      test_seed(seed);
      KNTarc *ring = curve_ring(c.chain);
      KNTLcentre_rotate_random(test_rng(), ring);
      const KNTid id = KNTID_identify_knot(ring, ws);
      KNTfree_arc(ring);
      if (!same_id(id, c.expected)) {
        if (wrong++ < 3)
          ADD_FAILURE() << c.what << ", seed " << seed << ": " << print_knot(id) << " (" << id.k_id
                        << ")";
      }
    }
    EXPECT_EQ(wrong, 0) << c.what;
  }
}

/* A closed 4-bead loop whose two diagonals pass 1e-7 apart at a thousand
 * units (far below 1e-9 of the scale): one crossing, the unknot, at every
 * seed; segments that meet exactly are the unknot as well. */
TEST_F(IdentifyTest, NeedleLoopIsTheUnknot) {
  for (const double gap : {1e-7, 1e-12, 0.0}) {
    const double o = 1000.0;
    const curve_pts loop = {{o, o, o}, {o + 1, o + 1, o}, {o + 1, o, o + gap}, {o, o + 1, o + gap}};
    for (int seed = 1; seed <= 20; seed++) {
      test_seed(seed);
      KNTarc *ring = curve_ring(loop);
      const KNTid id = KNTID_identify_knot(ring, ws);
      KNTfree_arc(ring);
      EXPECT_TRUE(same_id(id, KNTid_UNKNOT))
          << "gap " << gap << ", seed " << seed << ": " << print_knot(id);
    }
  }
}
