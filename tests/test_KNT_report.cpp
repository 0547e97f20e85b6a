/* KNT_report: table rows, the summary and its replay, the progress line. */
#include <gtest/gtest.h>

#include "as_program.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "KNT_identify.h"
#include "KNT_report.h"
#include "run.h"

namespace {

// Checks the report module's output by comparing its text. Table rows go to a file in a temporary
// directory that is read back after closing, while the summary and progress line write to a FILE
// *, which this helper backs with memory. Callers pass a captureless lambda, which converts to the
// plain function pointer, and hand their object through arg. The buffer and its size are final
// only after fclose, so the string is built after it, and the buffer is then released with free.
// Two further tests check the interval and quantile arithmetic directly with worked numbers.
std::string captured(void (*write)(FILE *, void *), void *arg) {
  char *buf = nullptr;
  size_t size = 0;
  FILE *out = open_memstream(&buf, &size);
  write(out, arg);
  fclose(out);
  std::string s(buf, size);
  free(buf);
  return s;
}

const KNTid kTrefoil = KNTID_get_knot_from_id(1);
const KNTid kUnknot = KNTID_get_knot_from_id(0);

} // namespace

TEST(KNTreport, TableRowsHaveTwelveTabSeparatedFields) {
  std::string dir = run_temp_dir("report");
  std::string path = dir + "/t.tsv";
  FILE *t = KNTRP_table_open(path.c_str());
  KNTRP_key key = {3, 1500, 1, 2, 100, nullptr, nullptr};
  KNTRP_table_row(t, &key, kTrefoil, "BU", 90, 10, 20);
  // The key still holds 1500, but with the flag at 0 the column is left empty. Its tab stays, so
  // later fields keep their positions.
  key.has_timestep = 0;
  KNTRP_table_row(t, &key, kUnknot, nullptr, -1, -1, -1);
  KNTRP_table_row(t, &key, kTrefoil, "TD", -1, -1, -1); /* a search that found nothing */
  KNTid odd = {-1, {51, 999}};
  KNTRP_table_row(t, &key, odd, nullptr, 0, 0, 0);
  /* The granny knot's pair, named by the first match and by the simplest rule. */
  const KNTid granny = KNTID_get_knot_from_id(34);
  KNTRP_table_row(t, &key, granny, nullptr, -1, -1, -1);
  // Renaming changes only the knot column, from 8_20 to 3_1#3_1; determinants and candidate list
  // stay the same.
  KNTRP_table_row(t, &key, KNTID_named(granny, KNTID_NAME_SIMPLEST), nullptr, -1, -1, -1);
  KNTRP_table_close(t);
  EXPECT_EQ(run_read(path),
            "frame\ttimestep\tmolecule\tbeads\tadet1\tadet2\tknot\tcandidates\tsearch\tstart\tend\t"
            "length\n"
            "3\t1500\t2\t100\t3\t7\t3_1\t3_1\tBU\t90\t10\t20\n"
            "3\t\t2\t100\t1\t1\tUN\tUN|11n_34|11n_42\t\t\t\t\n"
            "3\t\t2\t100\t3\t7\t3_1\t3_1\tTD\t\t\t\n"
            "3\t\t2\t100\t51\t999\t??\t??\t\t\t\t\n"
            "3\t\t2\t100\t9\t49\t8_20\t3_1#3_1|8_20|10_140|11n_73|11n_74\t\t\t\t\n"
            "3\t\t2\t100\t9\t49\t3_1#3_1\t3_1#3_1|8_20|10_140|11n_73|11n_74\t\t\t\t\n");
  run_remove_dir(dir);
}

TEST(KNTreport, TableThatCannotBeCreatedEndsTheRun) {
  // The call ends the process, so it runs in the child that EXPECT_EXIT starts and the other tests
  // go on.
  EXPECT_EXIT(torvex_test::as_program([&] { KNTRP_table_open("/nonexistent-dir/t.tsv"); }),
              ::testing::ExitedWithCode(1), "");
}

// For 0 of 20 the upper bound is z²/(n + z²) = 3.8415/23.8415 = 0.161125, and 20 of 20 mirrors it.
// With no trials the interval is the whole range 0 to 1.
TEST(KNTreport, WilsonIntervals) {
  struct {
    long k, n;
    double lo, hi;
  } cases[] = {
      {5, 10, 0.236593, 0.763407},
      {0, 20, 0.0, 0.161125},
      {20, 20, 0.838875, 1.0},
      {0, 0, 0.0, 1.0},
  };
  for (const auto &c : cases) {
    double lo, hi;
    KNTRP_wilson95(c.k, c.n, &lo, &hi);
    EXPECT_NEAR(lo, c.lo, 1e-6) << c.k << "/" << c.n;
    EXPECT_NEAR(hi, c.hi, 1e-6) << c.k << "/" << c.n;
  }
}

// The position is q(n - 1) in the ascending values: 0.25 * 3 = 0.75 lies three quarters of the way
// from 10 to 20, giving 17.5.
TEST(KNTreport, QuantilesInterpolateBetweenOrderStatistics) {
  const int v[] = {10, 20, 30, 40};
  EXPECT_DOUBLE_EQ(KNTRP_quantile(v, 4, 0.25), 17.5);
  EXPECT_DOUBLE_EQ(KNTRP_quantile(v, 4, 0.5), 25.0);
  EXPECT_DOUBLE_EQ(KNTRP_quantile(v, 4, 1.0), 40.0);
  EXPECT_DOUBLE_EQ(KNTRP_quantile(v, 1, 0.75), 10.0);
}

TEST(KNTreport, SummaryCountsTypesAndLengths) {
  KNTRP_summary *s = KNTRP_summary_alloc();
  for (int i = 0; i < 3; ++i) KNTRP_summary_conf(s, kTrefoil);
  KNTRP_summary_conf(s, kUnknot);
  // Lengths arrive unsorted. In order they are 20, 30, 40, so the quartiles fall at positions 0.5
  // and 1.5, giving 25 and 35.
  KNTRP_summary_arc(s, "BU", kTrefoil, 40);
  KNTRP_summary_arc(s, "BU", kTrefoil, 20);
  KNTRP_summary_arc(s, "BU", kTrefoil, 30);
  std::string out = captured(
      [](FILE *f, void *a) { KNTRP_summary_write(f, static_cast<KNTRP_summary *>(a)); }, s);
  KNTRP_summary_free(s);
  EXPECT_EQ(out,
            "# summary\n"
            "configurations\t4\n"
            "ambiguous\t1\n"
            "knot\tcount\tfraction\tci95_low\tci95_high\n"
            "3_1\t3\t0.7500\t0.3006\t0.9544\n"
            "UN\t1\t0.2500\t0.0456\t0.6994\n"
            "search\tknot\tarcs\tlength_q1\tlength_median\tlength_q3\n"
            "BU\t3_1\t3\t25\t30\t35\n");
}

/* A name is ambiguous when other rows share its determinants: the unknot's
 * (1, 1) is also 11n_34's and 11n_42's. Pairs outside the table and
 * configurations without a knot type have no candidates. Entries replayed
 * from another process count the same. */
TEST(KNTreport, SummaryCountsConfigurationsWithAmbiguousNames) {
  const struct {
    KNTid id;
    bool ambiguous;
  } cases[] = {
      {kTrefoil, false},
      {kUnknot, true},
      {KNTID_get_knot_from_id(34), true},                                   /* 8_20 */
      {KNTID_named(KNTID_get_knot_from_id(34), KNTID_NAME_SIMPLEST), true}, /* 3_1#3_1 */
      {KNTID_get_knot_from_id(5), true},                                    /* 6_1 */
      {{-1, {51, 999}}, false},
      {{-4, {3, 7}}, false}, /* a search's target outside the table */
      {KNTid_NOT_IDENTIFIABLE, false},
  };
  for (const auto &c : cases) {
    KNTRP_summary *direct = KNTRP_summary_alloc();
    KNTRP_summary_conf(direct, c.id);
    // The same configuration is turned into a text entry and replayed into a fresh summary, which
    // must then report the same counts as the direct one.
    std::string line =
        captured([](FILE *f, void *a) { KNTRP_summary_conf_line(f, *static_cast<KNTid *>(a)); },
                 const_cast<KNTid *>(&c.id));
    KNTRP_summary *replayed = KNTRP_summary_alloc();
    KNTRP_summary_replay(replayed, line.c_str());
    for (KNTRP_summary *s : {direct, replayed}) {
      std::string out = captured(
          [](FILE *f, void *a) { KNTRP_summary_write(f, static_cast<KNTRP_summary *>(a)); }, s);
      // rfind with position 0 can match only at the start, so this is a prefix test. The trailing
      // newline and "knot" keep a count of 1 from matching 10.
      EXPECT_EQ(out.rfind(std::string("# summary\nconfigurations\t1\nambiguous\t") +
                              (c.ambiguous ? "1" : "0") + "\nknot\t",
                          0),
                0u)
          << c.id.k_id << ": " << out;
      KNTRP_summary_free(s);
    }
  }
}

TEST(KNTreport, ProgressLineOnlyWhenEnabled) {
  std::string off = captured(
      [](FILE *f, void *) {
        KNTRP_progress *p = KNTRP_progress_alloc(0, f);
        KNTRP_progress_update(p, 5, 50, 100);
        KNTRP_progress_free(p);
      },
      nullptr);
  EXPECT_EQ(off, "");
  std::string on = captured(
      [](FILE *f, void *) {
        KNTRP_progress *p = KNTRP_progress_alloc(1, f);
        KNTRP_progress_update(p, 5, 50, 100);
        // Clearing before foreign output returns to column 0 and erases the line, so "other" does
        // not land behind leftover progress text.
        KNTRP_progress_clear(p);
        fputs("other\n", f);
        KNTRP_progress_update(p, 6, 60, 100);
        KNTRP_progress_free(p);
      },
      nullptr);
  EXPECT_EQ(on.rfind("\r5 configurations, ", 0), 0u) << on;
  EXPECT_NE(on.find(" left\033[K\r\033[Kother\n\r"), std::string::npos) << on;
  // No clear follows the second update, so these four characters, carriage return and the
  // three-character erase sequence, come from freeing the progress object.
  EXPECT_EQ(on.substr(on.size() - 4), "\r\033[K");
}
