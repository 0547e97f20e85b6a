/* The compiled known-knot table against data/knot_table.tsv: every row's two
 * values are recomputed from its Alexander polynomial. */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "KNT_identify.h"

namespace {

// Holds the compiled KNTID_table and KNTID_names to three sources: values recomputed from the
// polynomials in a data file, products over the factors of composite knots, and a hand-written
// list of rows. read_tsv parses the file once for the suite, and the fixture shares the records
// through a static pointer. poly_at and odd_part turn each row's coefficients into the pair to
// compare. The closing test uses first_match to count the rows a lookup by value pair can return.
struct TsvRow {
  int row;
  std::string name;
  long long adet1, adet2;
  std::vector<long long> coeffs;
};

std::vector<TsvRow> read_tsv() {
  std::ifstream in(std::string(TORVEX_SOURCE_DIR) + "/data/knot_table.tsv");
  std::vector<TsvRow> rows;
  std::string line;
  // A file that can't be opened ends up here too: the result is empty, and the row count check in
  // the first test reports it.
  if (!std::getline(in, line)) return rows; /* header */
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    TsvRow r;
    std::string coeffs;
    fields >> r.row >> r.name >> r.adet1 >> r.adet2 >> coeffs;
    std::istringstream cs(coeffs);
    std::string c;
    while (std::getline(cs, c, ',')) r.coeffs.push_back(std::stoll(c));
    rows.push_back(r);
  }
  return rows;
}

/* Exact: degrees stay below 16 and coefficients below 1000, far inside 64 bits. */
long long poly_at(const std::vector<long long> &coeffs, long long t) {
  long long v = 0;
  // Horner's scheme from the highest power down, so coeffs[0] is the constant term. For {1, -1, 1}
  // at t = -2, v runs 1, -3, 7.
  for (auto it = coeffs.rbegin(); it != coeffs.rend(); ++it) v = v * t + *it;
  return v;
}

long long odd_part(long long v) {
  // Zero has to skip the halving, as it would stay even for ever. Example: -28 becomes 28, 14, 7.
  v = v < 0 ? -v : v;
  while (v != 0 && v % 2 == 0) v /= 2;
  return v;
}

class KnotTableTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { rows = new std::vector<TsvRow>(read_tsv()); }
  static void TearDownTestSuite() { delete rows; }
  static std::vector<TsvRow> *rows;
};
std::vector<TsvRow> *KnotTableTest::rows = nullptr;

TEST_F(KnotTableTest, EveryRowFollowsFromItsPolynomial) {
  // Fatal, because the loop indexes rows by the table's count.
  ASSERT_EQ(rows->size(), static_cast<size_t>(KNTID_TABLE_ROWS));
  for (int i = 0; i < KNTID_TABLE_ROWS; i++) {
    const TsvRow &r = (*rows)[i];
    SCOPED_TRACE(r.name);
    ASSERT_EQ(r.row, i);
    EXPECT_EQ(poly_at(r.coeffs, 1), 1); /* normalised so that D(1) = +1 */
    long long a1 = poly_at(r.coeffs, -1);
    a1 = a1 < 0 ? -a1 : a1;
    // An Alexander polynomial is fixed only up to a factor +-t^k, which at t = -2 is a sign and a
    // power of two; dropping both leaves a value that belongs to the knot.
    long long a2 = odd_part(poly_at(r.coeffs, -2));
    EXPECT_EQ(a1, r.adet1);
    EXPECT_EQ(a2, r.adet2);
    EXPECT_EQ(KNTID_table[i].k_id, i);
    EXPECT_EQ(KNTID_table[i].Adets[0], a1);
    EXPECT_EQ(KNTID_table[i].Adets[1], a2);
    EXPECT_EQ(std::string(KNTID_names[i]), r.name);
  }
}

TEST_F(KnotTableTest, SumsAreProductsOfTheirFactors) {
  /* Rows 802..892: unordered pairs of these thirteen knots, in list order. */
  const int factors[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  // 13 * 14 / 2 = 91 pairs with b >= a fill rows 802 to 892.
  int row = 802;
  for (int a = 0; a < 13; a++)
    for (int b = a; b < 13; b++, row++) {
      const int fa = factors[a], fb = factors[b];
      std::string name = std::string(KNTID_names[fa]) + (row == 892 ? "X" : "#") + KNTID_names[fb];
      EXPECT_EQ(name, KNTID_names[row]);
      // Alexander polynomials multiply under connected sum, and a product of odd parts is odd
      // again: row 802 holds 3 * 3 = 9 and 7 * 7 = 49.
      EXPECT_EQ(KNTID_table[row].Adets[0], KNTID_table[fa].Adets[0] * KNTID_table[fb].Adets[0])
          << name;
      EXPECT_EQ(KNTID_table[row].Adets[1], KNTID_table[fa].Adets[1] * KNTID_table[fb].Adets[1])
          << name;
    }
  EXPECT_EQ(row, KNTID_TABLE_ROWS);
}

TEST(KnotTable, TellingRowsMatch) {
  struct Telling {
    int row;
    const char *name;
    int a1, a2;
  };
  const Telling telling[] = {
      {0, "UN", 1, 1},
      {1, "3_1", 3, 7},
      {2, "4_1", 5, 11},
      {3, "5_1", 5, 31},
      {4, "5_2", 7, 1},
      {5, "6_1", 9, 5},
      {6, "6_2", 11, 59},
      {7, "6_3", 13, 67},
      {8, "7_1", 7, 127},
      {9, "7_2", 11, 25},
      {10, "7_3", 13, 19},
      {11, "7_4", 15, 17},
      {12, "7_5", 17, 47},
      {13, "7_6", 19, 95},
      {14, "7_7", 21, 103},
      {15, "8_1", 13, 29},
      {33, "8_19", 3, 91},
      {34, "8_20", 9, 49},
      {81, "9_46", 9, 5},
      {208, "10_124", 1, 331},
      {223, "10_139", 3, 259},
      {249, "10_165", 39, 97},
      {250, "11a_1", 127, 725},
      {616, "11a_367", 11, 2047},
      {617, "11n_1", 27, 131},
      {650, "11n_34", 1, 1},
      {801, "11n_185", 105, 77},
      {802, "3_1#3_1", 9, 49},
      {891, "7_5#7_6", 323, 4465},
      {892, "7_6X7_6", 361, 9025},
  };
  for (const auto &t : telling) {
    EXPECT_STREQ(KNTID_names[t.row], t.name);
    EXPECT_EQ(KNTID_table[t.row].k_id, t.row);
    EXPECT_EQ(KNTID_table[t.row].Adets[0], t.a1) << t.name;
    EXPECT_EQ(KNTID_table[t.row].Adets[1], t.a2) << t.name;
  }
}

/* The row a first-match lookup gives for a pair of values. */
int first_match(int a1, int a2) {
  for (int i = 0; i < KNTID_TABLE_ROWS; i++)
    if (KNTID_table[i].Adets[0] == a1 && KNTID_table[i].Adets[1] == a2) return i;
  return -1;
}

TEST(KnotTable, FirstMatchReachesSixHundredTwelvePairs) {
  std::set<int> reached;
  std::set<std::pair<int, int>> pairs;
  for (int i = 0; i < KNTID_TABLE_ROWS; i++) {
    reached.insert(first_match(KNTID_table[i].Adets[0], KNTID_table[i].Adets[1]));
    pairs.insert({KNTID_table[i].Adets[0], KNTID_table[i].Adets[1]});
  }
  // Each row's pair is found at that row or earlier, so both sets have the same size; of 893 rows,
  // 281 are never returned.
  EXPECT_EQ(reached.size(), 612u);
  EXPECT_EQ(pairs.size(), 612u);
  EXPECT_EQ(first_match(1, 1), 0);
  EXPECT_EQ(first_match(9, 5), 5);
  // Row 802 holds 9, 49 as well, but the scan stops at the lower row.
  EXPECT_EQ(first_match(9, 49), 34);
  EXPECT_EQ(first_match(7, 1), 4);
}

} // namespace
