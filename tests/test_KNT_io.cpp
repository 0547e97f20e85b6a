/* KNT_io: reading rings and chains, the limits of the format, printers, messages. */
#include <gtest/gtest.h>

#include "as_program.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KNT_io.h"
#include "run.h"
#include "my_memory.h"

namespace {

/* A seekable stream holding text, positioned at its start. */
FILE *found_stream(const std::string &text) {
  // tmpfile opens the stream for both writing and reading and deletes the file when it is closed,
  // so a test that calls fclose leaves nothing behind.
  FILE *fp = tmpfile();
  // Writing by size instead of up to a terminator lets the nul_byte case carry its zero byte
  // through to the reader.
  fwrite(text.data(), 1, text.size(), fp);
  // The rewind does two jobs: it puts the position back at the first header, and it is the
  // positioning call that C requires between writing to an update stream and reading from it.
  rewind(fp);
  return fp;
}

const char *kSquare = "5\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 0\n";
const char *kLinear = "3\n0 0 0\n1 0 0\n2 0 0\n";

// Runs a printer on a memory stream and returns its text, so that the output can be compared byte
// for byte. The record is only printed; the caller still owns it.
std::string found_printed(void (*print)(FILE *, KNTarc *), KNTarc *k) {
  char *buf = nullptr;
  size_t size = 0;
  FILE *out = open_memstream(&buf, &size);
  print(out, k);
  // buf and size are dependable only after a flush or close, so the stream must be closed before
  // the string is built. The buffer then belongs to the caller and is released with free.
  fclose(out);
  std::string s(buf, size);
  free(buf);
  return s;
}

/* Chain of n beads (i, 0, 0). */
KNTarc *found_line_chain(int n) {
  // The caller owns the returned record and must release it with KNTfree_arc.
  KNTarc *k = KNTinit_ptr();
  double **c = d2t(n, 3);
  // Only x is written. The tests expect y and z to print as 0.000000, so this relies on d2t
  // handing out zeroed rows.
  for (int i = 0; i < n; ++i) c[i][0] = i;
  KNTadd_coord(n, c, nullptr, k);
  // The array can go at once because the record does not depend on it: the tests print k's
  // coordinates after this point.
  free_d2t(c);
  return k;
}

} // namespace

// Two rings stand back to back in one stream. Each call must consume exactly its own header and
// bead lines, or the next call would take a bead for a header; a null result marks the end of the
// input.
TEST(KNTio, ReadsRingsUntilTheEnd) {
  FILE *fp = found_stream(std::string(kSquare) + "4\n0 0 1\n1 0 1\n0 1 1\n0 0 1\n");
  KNTarc *r = KNTIOread_ring(fp);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->arc_type, 'R');
  EXPECT_EQ(r->len, 4);
  EXPECT_EQ(r->start, 0);
  // For a ring, end equals len, one past the last stored bead, because the closing bead is checked
  // and dropped. A linear chain of 3 beads has end 2, the index of its last bead.
  EXPECT_EQ(r->end, 4);
  EXPECT_EQ(r->flag_arc_type + r->flag_len + r->flag_start + r->flag_end, 4);
  EXPECT_EQ(r->is_alloc, 1);
  EXPECT_STREQ(r->closure, "Ring");
  EXPECT_STREQ(r->simplification, "None");
  EXPECT_EQ(r->coord[2][0], 1.0);
  EXPECT_EQ(r->coord[2][1], 1.0);
  EXPECT_EQ(r->index[3], 3);
  EXPECT_EQ(r->kntmatrix, nullptr);
  // A record just read must not look identified: KNTID_identify_knot may return the stored
  // knot_type without any work when this flag is set.
  EXPECT_EQ(r->flag_knot_type, 0);
  KNTfree_arc(r);

  r = KNTIOread_ring(fp);
  ASSERT_NE(r, nullptr);
  // The header says 4 lines, the last of which repeats the first, so 3 beads remain. The z of 1
  // checked below tells this ring from the square, which lies at z 0.
  EXPECT_EQ(r->len, 3);
  EXPECT_EQ(r->end, 3);
  EXPECT_EQ(r->coord[0][2], 1.0);
  KNTfree_arc(r);
  EXPECT_EQ(KNTIOread_ring(fp), nullptr);
  fclose(fp);
}

TEST(KNTio, ReadsLinearChains) {
  // The second configuration gathers tolerated variations: words after the count, a leading plus
  // sign, a number ending in its point, a carriage return before the newline and a tab after the
  // third column. A blank after the third column is refused, as the trailing_blank case shows.
  FILE *fp = found_stream(std::string(kLinear) + "2 extra words\n-1.5 2e-1 +3.\r\n4 4 4\t\n");
  KNTarc *l = KNTIOread_linear(fp);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->arc_type, 'L');
  EXPECT_EQ(l->len, 3);
  EXPECT_EQ(l->end, 2);
  EXPECT_STREQ(l->closure, "None");
  EXPECT_EQ(l->coord[2][0], 2.0);
  KNTfree_arc(l);
  l = KNTIOread_linear(fp);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->coord[0][0], -1.5);
  EXPECT_EQ(l->coord[0][1], 0.2);
  EXPECT_EQ(l->coord[0][2], 3.0);
  EXPECT_EQ(l->coord[1][2], 4.0);
  KNTfree_arc(l);
  EXPECT_EQ(KNTIOread_linear(fp), nullptr);
  fclose(fp);
}

/* Tabs separate the numbers as blanks do, alone, repeated or mixed with
 * blanks; the values are those of the same lines written with blanks. */
TEST(KNTio, TabsSeparateColumnsAsBlanksDo) {
  // Leading tabs, doubled tabs and a tab at the end of a line must not create empty columns. A tab
  // followed by a fourth value is still an error, which the tab_then_column case covers.
  FILE *tabs = found_stream("3\n0.5\t1\t-2\n\t3\t\t4 5e-1\n6 \t7\t 8\t\n");
  FILE *blanks = found_stream("3\n0.5 1 -2\n 3  4 5e-1\n6  7  8\n");
  KNTarc *t = KNTIOread_linear(tabs), *b = KNTIOread_linear(blanks);
  ASSERT_NE(t, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(t->len, 3);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(t->coord[i][k], b->coord[i][k]) << i << " " << k;
  KNTfree_arc(t);
  KNTfree_arc(b);
  fclose(tabs);
  fclose(blanks);
}

/* Every notation a file may hold reads as the C library's strtod reads it,
 * to the last bit (subnormals, long mantissas, halfway cases, signs). */
TEST(KNTio, CoordinatesReadAsStrtodReadsThem) {
  // Two of the halfway cases: 9007199254740993 is 2^53 + 1 and rounds to the even neighbour
  // 9007199254740992; the long number starting with 1.000 is 1 + 2^-53 and rounds to 1. Every
  // value stays within 1e50 in magnitude, since the reader refuses anything larger, so a new token
  // must do so too.
  const char *tokens[] = {"0.1",
                          "-2.5e-3",
                          "+7.25",
                          ".5",
                          "5.",
                          "1E5",
                          "-0",
                          "0.30000000000000004",
                          "123456789012345678901234567890",
                          "9007199254740993",
                          "2.2250738585072011e-308",
                          "4.9406564584124654e-324",
                          "1e-320",
                          "-1.7976931348623157e49",
                          "3.14159265358979323846264338327950288",
                          "1.00000000000000011102230246251565404236316680908203125",
                          "6.0221e23",
                          "0.000000000000000000000000000000000000001"};
  const int n = sizeof tokens / sizeof *tokens;
  // One more than the number of tokens, because a closing line of 99s follows the token rows. The
  // header has to match the lines written or the reader stops with an error.
  std::string text = std::to_string(n + 1) + "\n";
  // Row i holds tokens i, i + 1 and i + 2, wrapping at n, so each token is read once in every
  // column. Even rows end in a carriage return and newline, odd rows in a tab and newline.
  for (int i = 0; i < n; ++i)
    text += std::string(tokens[i]) + " " + tokens[(i + 1) % n] + " " + tokens[(i + 2) % n] +
            (i % 2 ? "\t\n" : "\r\n");
  text += "99 99 99\n";
  FILE *fp = found_stream(text);
  KNTarc *l = KNTIOread_linear(fp);
  ASSERT_NE(l, nullptr);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) {
      const double want = strtod(tokens[(i + k) % n], nullptr);
      // The bytes are compared because == treats -0 and 0 as equal and would miss a lost sign on
      // the "-0" token.
      EXPECT_EQ(std::memcmp(&l->coord[i][k], &want, sizeof want), 0) << tokens[(i + k) % n];
    }
  KNTfree_arc(l);
  fclose(fp);
}

/* Long chains outgrow the first block of rows the reader allocates. */
TEST(KNTio, LongChainsAreReadWhole) {
  // Bead i is (i, i % 7, 0), so a row that is lost, repeated or moved while the storage grows
  // shows in its own values.
  const int n = 10001;
  std::string text = std::to_string(n) + "\n";
  for (int i = 0; i < n; ++i) text += std::to_string(i) + " " + std::to_string(i % 7) + " 0\n";
  FILE *fp = found_stream(text);
  KNTarc *k = KNTIOread_linear(fp);
  ASSERT_NE(k, nullptr);
  ASSERT_EQ(k->len, n);
  // The indices lie on both sides of 4096, at 8192 and at the last bead. For example, bead 4095
  // must have y 0, bead 4096 y 1 and bead 8192 y 2.
  for (int i : {0, 4095, 4096, 8192, n - 1}) {
    EXPECT_EQ(k->coord[i][0], i);
    EXPECT_EQ(k->coord[i][1], i % 7);
  }
  KNTfree_arc(k);
  EXPECT_EQ(KNTIOread_linear(fp), nullptr);
  fclose(fp);
}

// The bound is inclusive: exactly 1e50 of either sign is read, while the coordinate_too_large case
// has -1.5e50 refused.
TEST(KNTio, CoordinatesUpToTheBoundAreRead) {
  FILE *fp = found_stream("3\n0 0 0\n-1e50 1e50 0\n1 2 3\n");
  KNTarc *k = KNTIOread_linear(fp);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->coord[1][0], -1e50);
  EXPECT_EQ(k->coord[1][1], 1e50);
  KNTfree_arc(k);
  fclose(fp);
}

// Ends 2e-6 apart exceed the 1e-6 tolerance, so this is a linear chain. The linear_ends_meet case
// has 5e-7 refused, and ring_ends_apart has this same 2e-6 refused for a ring.
TEST(KNTio, LinearEndsMayBeJustApart) {
  FILE *fp = found_stream("2\n0 0 0\n0 0 2e-6\n");
  KNTarc *l = KNTIOread_linear(fp);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->len, 2);
  KNTfree_arc(l);
  fclose(fp);
}

TEST(KNTio, EmptyAndBlankTailsEndTheInput) {
  // The first three inputs hold no configuration and the last holds one ring followed by blank
  // lines. Blank lines are accepted only as a tail: the blank_between case shows one before
  // another configuration being refused as a header.
  const std::string inputs[] = {"", "\n", "  \n\n \t \n", std::string(kSquare) + "\n   \n\n"};
  for (const std::string &in : inputs) {
    FILE *fp = found_stream(in);
    KNTarc *r;
    int count = 0;
    while ((r = KNTIOread_ring(fp)) != nullptr) {
      ++count;
      KNTfree_arc(r);
    }
    EXPECT_LE(count, 1) << in;
    // Asking again after the end must give null once more, not an error or a stale record.
    EXPECT_EQ(KNTIOread_ring(fp), nullptr);
    fclose(fp);
  }
}

TEST(KNTio, LinesJustBelowTheLimitAreRead) {
  // Four bytes of "1 2 ", 2042 zeros and the newline make 2047. One zero more gives 2048 bytes,
  // which the long_coordinate_line case expects to be refused.
  std::string line = "1 2 " + std::string(2042, '0') + "\n"; /* 2047 bytes */
  // The last line has no newline, so this also checks that an unterminated final line is read as a
  // full bead.
  FILE *fp = found_stream("2\n" + line + "5 5 5");
  KNTarc *l = KNTIOread_linear(fp);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->coord[0][1], 2.0);
  EXPECT_EQ(l->coord[1][2], 5.0);
  KNTfree_arc(l);
  fclose(fp);
}

TEST(KNTio, PrintersWriteTheFormat) {
  FILE *fp = found_stream("4\n0.5 -1 2\n1 0 0\n0 1 0\n0.5 -1 2\n");
  KNTarc *r = KNTIOread_ring(fp);
  fclose(fp);
  const std::string ring =
      "4\n0.500000 -1.000000 2.000000\n1.000000 0.000000 0.000000\n"
      "0.000000 1.000000 0.000000\n0.500000 -1.000000 2.000000\n";
  // The ring printer writes len + 1 lines: the count is 4 for 3 beads, and the first bead is
  // repeated at the end, as the reader demands.
  EXPECT_EQ(found_printed(KNTIOprint_ring, r), ring);
  // The same ring record goes through the linear printer, which writes the 3 stored beads and no
  // closing one. The chosen printer sets the format, not the record's arc_type.
  EXPECT_EQ(found_printed(KNTIOprint_linear, r),
            "3\n0.500000 -1.000000 2.000000\n1.000000 0.000000 0.000000\n"
            "0.000000 1.000000 0.000000\n");

  /* Round trip: the printed ring reads back to the same record. */
  fp = found_stream(ring);
  KNTarc *again = KNTIOread_ring(fp);
  fclose(fp);
  ASSERT_EQ(again->len, r->len);
  // Exact equality holds because these coordinates, such as 0.5, are unchanged by printing with
  // six decimals. Coordinates with more digits would come back rounded.
  for (int i = 0; i < r->len; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(again->coord[i][k], r->coord[i][k]);
  KNTfree_arc(again);
  KNTfree_arc(r);
}

TEST(KNTio, RingOfNoBeadsPrintsOnlyItsCount) {
  // The single line is both the first and the closing bead, so it passes the closure check and
  // leaves no beads. The result is still a record, not the null that means end of input.
  FILE *fp = found_stream("1\n0 0 0\n");
  KNTarc *r = KNTIOread_ring(fp);
  fclose(fp);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->len, 0);
  // With no beads there is no first bead to repeat, so the ring printer must write 0 here and not
  // len + 1.
  EXPECT_EQ(found_printed(KNTIOprint_ring, r), "0\n");
  EXPECT_EQ(found_printed(KNTIOprint_linear, r), "0\n");
  KNTfree_arc(r);
}

// The range starts at s and stops before e, wrapping at the chain's length. From 8 to 2 in 10
// beads it covers 8, 9, 0 and 1, hence the count 4; from 3 to 5 it covers 3 and 4.
TEST(KNTio, PrintArcWrapsPastTheEnd) {
  KNTarc *k = found_line_chain(10);
  auto arc = [k](int s, int e) {
    char *buf = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&buf, &size);
    KNTIOprint_arc(out, k, s, e);
    fclose(out);
    std::string text(buf, size);
    free(buf);
    return text;
  };
  const std::string b = " 0.000000 0.000000\n";
  EXPECT_EQ(arc(8, 2), "4\n8.000000" + b + "9.000000" + b + "0.000000" + b + "1.000000" + b);
  EXPECT_EQ(arc(3, 5), "2\n3.000000" + b + "4.000000" + b);
  // Equal start and end mean the whole chain, beginning at that bead, not an empty range. The 11
  // newlines counted below are the header's and one for each of the 10 beads.
  std::string whole = arc(7, 7);
  EXPECT_EQ(whole.substr(0, 14), "10\n7.000000 0.");
  EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), 11);
  // The failing call runs in a child process, so k is still intact here and has to be freed below.
  EXPECT_DEATH(torvex_test::as_program([&] { arc(0, 11); }),
               run_frame_regex("KNTIOprint_arc: bead range outside the chain"));
  EXPECT_DEATH(torvex_test::as_program([&] { arc(-1, 3); }),
               run_frame_regex("KNTIOprint_arc: bead range outside the chain"));
  KNTfree_arc(k);
}

struct BadInput {
  // Also becomes the test's name suffix, so it must be unique in the table and hold only ASCII
  // letters, digits and underscores.
  const char *what;
  // Chooses the reader: true for KNTIOread_ring, false for KNTIOread_linear. The two disagree on
  // whether the end beads must coincide.
  bool ring;
  std::string text;
  std::string err; /* regex on stderr */
};

// GoogleTest runs suites whose names end in DeathTest before the others, so keep that ending.
class KNTioDeathTest : public testing::TestWithParam<BadInput> {};

TEST_P(KNTioDeathTest, RefusesWithItsMessage) {
  const BadInput &c = GetParam();
  // Reads until the end of the input because several cases put the fault in the second
  // configuration; the first must be read without complaint before the message can appear.
  auto read = [&c] {
    FILE *fp = found_stream(c.text);
    KNTarc *k;
    while ((k = c.ring ? KNTIOread_ring(fp) : KNTIOread_linear(fp)) != nullptr) KNTfree_arc(k);
    fclose(fp);
  };
  EXPECT_DEATH(torvex_test::as_program([&] { read(); }), c.err);
}

/* The long-line frame with its location before the message's final newline. */
std::string long_line(const std::string &where) {
  return run_frame_regex(" Input strings are longer than 2048 bytes. Recompile me (" + where +
                         ")\n");
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, KNTioDeathTest,
    testing::Values(
        BadInput{"semicolons", true, "2\n0;0;0\n0 0 0\n",
                 "^" + run_regex_escape("Jammed column:\n0;0;0\n\t\n") +
                     run_frame_regex("Jammed columns in input file at line 2 (configuration 0)") +
                     "$"},
        BadInput{"two_columns", false, "2\n0 0\n1 1 1\n",
                 "^" + run_regex_escape("Jammed column:\n0\t0\n\t\n") +
                     run_frame_regex("Jammed columns in input file at line 2 (configuration 0)") +
                     "$"},
        BadInput{"blank_coordinate_line", false, "2\n\n1 1 1\n",
                 "^" + run_regex_escape("Jammed column:\n\n\t\n") +
                     run_frame_regex("Jammed columns in input file at line 2 (configuration 0)") +
                     "$"},
        BadInput{"no_tokens", false, "2\n1 1 1\n   ",
                 "^" + run_regex_escape("Jammed column:\n\n") +
                     run_frame_regex("Jammed columns in input file at line 3 (configuration 0)") +
                     "$"},
        BadInput{"trailing_blank", true, "2\n0 0 0 \n0 0 0\n",
                 run_frame_regex("Too many columns in input file at line 2 (configuration 0)")},
        BadInput{"four_columns", false, "2\n0 0 0 1\n1 1 1\n",
                 run_frame_regex("Too many columns in input file at line 2 (configuration 0)")},
        BadInput{"tab_then_column", false, "2\n0 0 0\n1 1 1\t99\n",
                 run_frame_regex("Too many columns in input file at line 3 (configuration 0)")},
        BadInput{"four_tab_columns", false, "2\n0 0 0\n1\t1\t1\t1\n",
                 run_frame_regex("Too many columns in input file at line 3 (configuration 0)")},
        BadInput{"two_tab_columns", false, "2\n0 0 0\n1\t1\n",
                 "^" + run_regex_escape("Jammed column:\n1\t1\n\t\n") +
                     run_frame_regex("Jammed columns in input file at line 3 (configuration 0)") +
                     "$"},
        BadInput{"decimal_commas", false, "2\n0 0 0\n2,25 0,0 0,0\n",
                 "^" + run_regex_escape("Jammed column:\n2,25\t0,0\t0,0\n\t\n") +
                     run_frame_regex("Jammed columns in input file at line 3 (configuration 0)") +
                     "$"},
        BadInput{"number_then_text", true, std::string(kSquare) + "2\n3.0abc 0 0\n3 0 0\n",
                 run_frame_regex("Jammed columns in input file at line 8 (configuration 1)")},
        BadInput{"word", false, "2\n0 0 0\n1 abc 1\n",
                 run_frame_regex("Jammed columns in input file at line 3 (configuration 0)")},
        BadInput{"hexadecimal", false, "2\n0 0 0\n0x10 0 0\n",
                 run_frame_regex("Jammed columns in input file at line 3 (configuration 0)")},
        BadInput{"lone_exponent", false, "2\n0 0 0\n1e 0 0\n",
                 run_frame_regex("Jammed columns in input file at line 3 (configuration 0)")},
        BadInput{"nul_byte", false, std::string("2\n0 0 0\n1 1\0 1\n", 14),
                 run_frame_regex("Jammed columns in input file at line 3 (configuration 0)")},
        BadInput{
            "truncated", true, std::string(kSquare) + "3\n0 0 0\n1 0 0\n",
            run_frame_regex(
                "the header at line 7 announces 3 lines, the file ends after 9 (configuration 1)")},
        BadInput{"count_far_beyond_the_file", true, "2147483647\n0 0 0\n1 0 0\n",
                 run_frame_regex("the header at line 1 announces 2147483647 lines, the file "
                                 "ends after 3 (configuration 0)")},
        BadInput{"count_runs_into_the_next_header", false,
                 "50\n0 0 0\n1 0 0\n3\n0 0 0\n1 0 0\n2 0 0\n",
                 run_frame_regex("the header at line 1 announces 50 lines, the file ends after 7 "
                                 "(configuration 0)")},
        BadInput{"nan_coordinate", false, "3\n0 0 0\n1 nan 0\n2 0 0\n",
                 run_frame_regex("coordinate not finite or beyond 1e50 in magnitude at line 3 of "
                                 "input file (configuration 0)")},
        BadInput{"infinite_coordinate", true,
                 std::string(kSquare) + "3\n0 0 -inf\n1 0 0\n0 0 -inf\n",
                 run_frame_regex("coordinate not finite or beyond 1e50 in magnitude at line 8 of "
                                 "input file (configuration 1)")},
        BadInput{"overflowing_coordinate", false, "2\n0 0 0\n1e309 1 1\n",
                 run_frame_regex("coordinate not finite or beyond 1e50 in magnitude at line 3 of "
                                 "input file (configuration 0)")},
        BadInput{"coordinate_too_large", false, "2\n0 0 0\n1 -1.5e50 1\n",
                 run_frame_regex("coordinate not finite or beyond 1e50 in magnitude at line 3 of "
                                 "input file (configuration 0)")},
        BadInput{"ring_ends_apart", true, "3\n0 0 0\n1 0 0\n0 0 2e-6\n",
                 run_frame_regex(
                     "ERROR. first and last node do not coincide (configuration 0, lines 1-4)\n")},
        BadInput{"linear_ends_meet", false, "3\n0 0 0\n1 0 0\n0 5e-7 0\n",
                 run_frame_regex(
                     "\nERROR. first and last node do coincide within 1.0e-6,\n "
                     "we are reading a ring not a linear chain! (configuration 0, lines 1-4)\n")},
        BadInput{"long_coordinate_line", false, "2\n1 2 " + std::string(2043, '0') + "\n3 3 3\n",
                 long_line("configuration 0, line 2")},
        BadInput{"long_four_columns", false, "2\n1 2 3 " + std::string(2041, '0') + "\n3 3 3\n",
                 long_line("configuration 0, line 2")},
        BadInput{"long_blank_header", true, std::string(2047, ' ') + "\n",
                 long_line("configuration 0, line 1")},
        BadInput{"long_blank_tail", true,
                 std::string(kSquare) + "\n" + std::string(2047, ' ') + "\n",
                 long_line("configuration 1, line 8")},
        BadInput{"long_header", true, "4" + std::string(2046, ' ') + "\n",
                 long_line("configuration 0, line 1")},
        BadInput{"long_unterminated_line", false, "2\n1 1 1\n1 2 " + std::string(2044, '0'),
                 long_line("configuration 0, line 3")},
        BadInput{
            "word_header", true, "abc\n",
            run_frame_regex("invalid configuration header at line 1: \"abc\" (configuration 0)")},
        BadInput{
            "zero_count", true, "0\n",
            run_frame_regex("invalid configuration header at line 1: \"0\" (configuration 0)")},
        BadInput{"negative_count", false, "-3 beads\n",
                 run_frame_regex(
                     "invalid configuration header at line 1: \"-3 beads\" (configuration 0)")},
        BadInput{
            "fractional_count", true, "2.5\n0 0 0\n",
            run_frame_regex("invalid configuration header at line 1: \"2.5\" (configuration 0)")},
        BadInput{"huge_count", true, "99999999999\n",
                 run_frame_regex(
                     "invalid configuration header at line 1: \"99999999999\" (configuration 0)")},
        BadInput{"blank_between", true, std::string(kSquare) + "\n" + kSquare,
                 run_frame_regex("invalid configuration header at line 7: \"\" (configuration 1)")},
        BadInput{"dump_header", true, "ITEM: TIMESTEP\n0\n",
                 run_frame_regex("invalid configuration header at line 1: \"ITEM: TIMESTEP\"; a "
                                 "LAMMPS dump? read it with -f lammps (configuration 0)")},
        BadInput{
            "binary_header", true, "\x01\x1b[31m\n",
            run_frame_regex(
                "invalid configuration header at line 1: \"\\x01\\x1b[31m\" (configuration 0)")},
        BadInput{
            "bad_second_header", true, std::string(kSquare) + "x5\n",
            run_frame_regex("invalid configuration header at line 7: \"x5\" (configuration 1)")}),
    [](const testing::TestParamInfo<BadInput> &i) { return std::string(i.param.what); });

// The table's cases are registered under the Inputs/ prefix, so this plain test forms a suite of
// its own despite the shared name.
TEST(KNTioDeathTest, HeaderWithoutLineNumberAfterASeek) {
  auto read = [] {
    FILE *fp = found_stream(std::string(kSquare) + "oops\n");
    fseek(fp, 2, SEEK_SET);         /* the reader did not see how many lines were skipped */
    KNTarc *k = KNTIOread_ring(fp); /* "0 0 0" is a bad header */
    KNTfree_arc(k);
    fclose(fp);
  };
  // The message goes straight from "header" to the quoted text, with no "at line" part, since a
  // number counted from the seek would be wrong. The line is refused because its count is 0, as in
  // the zero_count case.
  EXPECT_DEATH(torvex_test::as_program([&] { read(); }),
               run_frame_regex("invalid configuration header: \"0 0 0\""));
}
