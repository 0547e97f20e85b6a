/* my_memory: table layouts and zeroing, powers, printers, refusals of impossible sizes. */
#include <gtest/gtest.h>

#include "as_program.h"

#include <climits>
#include <cstdio>
#include <string>

#include "run.h"
#include "messages.h"
#include "my_memory.h"

// Builds tables of one to five dimensions and checks that their pointers lead into one contiguous
// block, that numeric cells start at zero and that sizes of zero still give usable handles. The
// zeroing, power, printing and line-skipping helpers follow, mostly at their edge cases. Last, a
// parameterized death test passes one impossible size per case and expects the fatal frame to name
// the dimension refused.
TEST(MyMemory, D2tRowsOverOneZeroedBlock) {
  double **a = d2t(3, 2);
  EXPECT_EQ(a[1], a[0] + 2);
  EXPECT_EQ(a[2], a[0] + 4);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(a[0][k], 0.0);
  free_d2t(a);
}

TEST(MyMemory, EmptyTablesAreUsableHandles) {
  double **a = d2t(0, 3);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a[0], nullptr);
  free_d2t(a);
  int ***b = i3t(0, 4, 4);
  ASSERT_NE(b[0], nullptr);
  EXPECT_NE(b[0][0], nullptr);
  free_i3t(b);
  short **c = s2t(2, 0);
  // Rows of width zero are zero cells apart, so both pointers coincide.
  EXPECT_EQ(c[0], c[1]);
  free_s2t(c);
  int *d = i1t(0);
  EXPECT_NE(d, nullptr);
  free_i1t(d);
}

TEST(MyMemory, HigherDimensionsAreRowMajor) {
  double ***a = d3t(2, 3, 4);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 4; ++k) {
        // For i=1, j=2, k=3 the offset is (1*3+2)*4+3 = 23, the last of 24 cells.
        EXPECT_EQ(&a[i][j][k], a[0][0] + (i * 3 + j) * 4 + k);
        EXPECT_EQ(a[i][j][k], 0.0);
      }
  free_d3t(a);

  float *****f = f5t(2, 2, 2, 2, 3);
  // Indices 1,1,1,1 select row 8+4+2+1 = 15 of 16, each three floats wide.
  EXPECT_EQ(&f[1][1][1][1][2], f[0][0][0][0] + 15 * 3 + 2);
  EXPECT_EQ(f[1][0][1][0][1], 0.0f);
  free_f5t(f);

  int ****q = i4t(2, 3, 2, 2);
  EXPECT_EQ(&q[1][2][1][1], q[0][0][0] + ((1 * 3 + 2) * 2 + 1) * 2 + 1);
  free_i4t(q);

  char ****c = c4t(1, 1, 1, 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(c[0][0][0][k], 0);
  free_c4t(c);
}

TEST(MyMemory, PointerSlotTables) {
  void ***t = F3t(2, 3);
  EXPECT_EQ(t[1], t[0] + 3);
  // The slots are one block held by t[0], so it must go before t, through which it is reached.
  free(t[0]);
  free(t);
  void **s = F2t(4);
  ASSERT_NE(s, nullptr);
  free(s);
}

TEST(MyMemory, ZeroingTouchesOnlyTheRowsAsked) {
  double **a = d2t(2, 3);
  for (int k = 0; k < 6; ++k) a[0][k] = 7.0;
  // Clears the first two columns of row 0 only; the 7.0 in a[0][2] and in row 1 must survive.
  zdarray(1, 2, a);
  EXPECT_EQ(a[0][0], 0.0);
  EXPECT_EQ(a[0][1], 0.0);
  EXPECT_EQ(a[0][2], 7.0);
  EXPECT_EQ(a[1][0], 7.0);
  // A zero or negative count clears nothing.
  zdarray(0, 3, a);
  zdarray(2, -1, a);
  EXPECT_EQ(a[1][0], 7.0);
  zdvector(3, a[1]);
  EXPECT_EQ(a[1][2], 0.0);
  free_d2t(a);
}

TEST(MyMemory, Powers) {
  // myipow takes the base first, mydpow and myfpow the exponent: 2^10 is 1024, 0.5^3 is 0.125. The
  // exponents 0 and -1 give back the base, here 5 and 4.
  EXPECT_EQ(myipow(5, 0), 5);
  EXPECT_EQ(myipow(2, 10), 1024);
  EXPECT_EQ(myipow(3, 1), 3);
  EXPECT_DOUBLE_EQ(mydpow(3, 0.5), 0.125);
  EXPECT_FLOAT_EQ(myfpow(2, 1.5f), 2.25f);
  EXPECT_FLOAT_EQ(myfpow(-1, 4.0f), 4.0f);
}

TEST(MyMemory, PrintFormats) {
  int **a = i2t(2, 2);
  a[0][0] = 1;
  a[1][1] = -3;
  testing::internal::CaptureStdout();
  piarray(2, 2, a);
  double v[2] = {1.5, -2.0};
  pdvector(2, v);
  pdarray(2, 0, nullptr); /* rows are not touched when n2 <= 0 */
  std::string out = testing::internal::GetCapturedStdout();
  // Each printer starts with a newline; pdarray then ends two empty rows, hence three newlines.
  EXPECT_EQ(out,
            "\n       1        0 \n       0       -3 \n"
            "\n  1.5000  -2.0000 \n"
            "\n\n\n");
  free_i2t(a);
}

TEST(MyMemory, ReadeolStopsAfterNewlineOrAtEnd) {
  char text[] = "skip me\nkeep";
  FILE *fp = fmemopen(text, sizeof text - 1, "r");
  readeol(fp);
  EXPECT_EQ(fgetc(fp), 'k');
  readeol(fp);
  EXPECT_EQ(fgetc(fp), EOF);
  fclose(fp);

  // The literal is split because the hex escape would otherwise take in the c and d as further
  // digits.
  char marked[] =
      "ab\xff"
      "cd\nef";
  fp = fmemopen(marked, sizeof marked - 1, "r");
  readeol(fp); /* a byte 0xFF ends the skip like a newline */
  EXPECT_EQ(fgetc(fp), 'c');
  fclose(fp);
}

// what becomes part of the test name, so it must be unique and hold only letters, digits and
// underscores.
struct BadDims {
  const char *what;
  void (*call)();
  const char *msg;
};

class MyMemoryDeathTest : public testing::TestWithParam<BadDims> {};

TEST_P(MyMemoryDeathTest, RefusesImpossibleSizes) {
  EXPECT_DEATH(torvex_test::as_program([&] { GetParam().call(); }),
               run_frame_regex(GetParam().msg));
}

// A negative size is refused even when an earlier dimension is 0. In overflow_n2 each size is a
// valid int, but n1*n2 is near 2^62, too many pointers to address.
INSTANTIATE_TEST_SUITE_P(
    Sizes, MyMemoryDeathTest,
    testing::Values(BadDims{"neg1d", [] { d1t(-1); }, "d1t: failed"},
                    BadDims{"neg_n1", [] { d2t(-1, 3); }, "d2t: failed n1"},
                    BadDims{"neg_n2", [] { s2t(3, -1); }, "s2t: failed n2"},
                    BadDims{"neg_n2_empty", [] { i2t(0, -5); }, "i2t: failed n2"},
                    BadDims{"neg_n3", [] { d3t(2, 2, -2); }, "d3t: failed n3"},
                    BadDims{"neg_n5", [] { f5t(1, 1, 1, 1, -1); }, "f5t: failed n5"},
                    BadDims{"overflow_n2", [] { i4t(INT_MAX, INT_MAX, INT_MAX, 2); },
                            "i4t: failed n2"},
                    BadDims{"overflow_data", [] { d3t(4, INT_MAX, INT_MAX); }, "d3t: failed n3"},
                    BadDims{"neg_F2t", [] { F2t(-1); }, "F2t: failed n1"},
                    BadDims{"neg_F3t", [] { F3t(1, -1); }, "F3t: failed n2"}),
    [](const testing::TestParamInfo<BadDims> &i) { return std::string(i.param.what); });
