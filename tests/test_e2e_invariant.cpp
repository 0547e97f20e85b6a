/* --invariant homfly end to end: exact types and handedness in Torvex_identify's
 * lines, the -o tables and the summary; result files and knot names unchanged. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "braid_polygon.h"
#include "manager_fixtures.h"
#include "run.h"

namespace {

/* The data lines of a result file or of the standard output. */
std::vector<std::string> data_of(const std::string &text) {
  // An empty line is tested first because l[0] has no meaningful character there. With headers
  // gone, entry i of the result belongs to configuration i.
  std::vector<std::string> out;
  for (const std::string &l : run_lines(text))
    if (!l.empty() && l[0] != '#') out.push_back(l);
  return out;
}

// The four configurations are written in a fixed order that the tests index by position: 0 the sum
// of two like trefoils, 1 the sum of a trefoil and its mirror image, 2 a single trefoil, 3 a plain
// circle.
class InvariantE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = run_temp_dir("invariant");
    std::string text;
    mgr_append_config(&text, braid_sum_polygon("AAA", 2, "AAA", 2, 8, 0.02, 1.0), true);
    mgr_append_config(&text, braid_sum_polygon("AAA", 2, "aaa", 2, 8, 0.02, 1.0), true);
    // Lower-case letters give the opposite crossings to upper-case ones, so this trefoil must come
    // out as "-" while the AAA sum comes out as "+".
    mgr_append_config(&text, braid_polygon(2, braid_letters("aaa"), 8), true);
    mgr_append_config(&text, mgr_circle_ring(60), true);
    run_write(dir + "/knots.dat", text);
  }
  void TearDown() override { run_remove_dir(dir); }
  std::string dir;
};

} // namespace

TEST_F(InvariantE2E, IdentifyNamesGrannySquareAndHandedness) {
  const run_result r = run_program("Torvex_identify", {"-r", "3", "--invariant", "homfly", "-o",
                                                       dir + "/t.tsv", dir + "/knots.dat"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = data_of(r.out);
  ASSERT_EQ(lines.size(), 4u);
  // Both sums carry the name 8_20, so only the exact column tells them apart. The square and the
  // unknot equal their mirror images, hence "a" for them.
  const char *want[] = {"\t8_20\t3_1#3_1\t+", "\t8_20\t3_1#-3_1\ta", "\t3_1\t3_1\t-",
                        "\tUN\tUN\ta"};
  for (size_t i = 0; i < 4; i++) EXPECT_NE(lines[i].find(want[i]), std::string::npos) << lines[i];
  EXPECT_NE(r.out.find("# index Adet_1 Adet_2 knot exact chirality"), std::string::npos);
  EXPECT_NE(r.err.find("settled_by_homfly\t4"), std::string::npos) << r.err;
  const std::string table = run_read(dir + "/t.tsv");
  EXPECT_NE(table.find("\texact\tchirality\n"), std::string::npos);
  // The five tabs after the candidates enclose four empty fields (search, start, end, length):
  // identifying a whole ring finds no arc.
  EXPECT_NE(table.find("8_20\t3_1#3_1|8_20|10_140|11n_73|11n_74\t\t\t\t\t3_1#-3_1\ta"),
            std::string::npos)
      << table;
  /* Without the option: the same names, no column, no summary line. */
  const run_result plain = run_program("Torvex_identify", {"-r", "3", dir + "/knots.dat"});
  EXPECT_EQ(plain.out.find("exact"), std::string::npos);
  ASSERT_EQ(data_of(plain.out).size(), 4u);
  // rfind at position 0 is a prefix test: the option may append columns to a line but must not
  // alter what stands before them.
  for (size_t i = 0; i < 4; i++) EXPECT_EQ(lines[i].rfind(data_of(plain.out)[i], 0), 0u);
}

TEST_F(InvariantE2E, LocatorsAddColumnsAndKeepTheirResultFiles) {
  // Each run gets its own output directory, so the second leaves the first one's files intact for
  // the comparison. The relative k.tsv lands there too.
  auto run = [&](const std::string &out, bool invariant) {
    std::vector<std::string> args = {
        "-b", "-t", "-r", "2", "--outdir", dir + "/" + out, "-o", "k.tsv", dir + "/knots.dat"};
    if (invariant) args.insert(args.begin(), {"--invariant", "homfly"});
    const run_result r = run_program("Torvex_ring", args);
    EXPECT_EQ(r.status, 0) << r.err;
    return r;
  };
  run("plain", false);
  run("exact", true);
  for (const char *f : {"BU__knots.dat", "TD__knots.dat"})
    EXPECT_EQ(data_of(run_read(dir + "/exact/" + f)), data_of(run_read(dir + "/plain/" + f))) << f;
  const std::vector<std::string> rows = run_lines(run_read(dir + "/exact/k.tsv"));
  ASSERT_GE(rows.size(), 5u);
  EXPECT_NE(rows[0].find("\tlength\texact\tchirality"), std::string::npos) << rows[0];
  int granny_arcs = 0;
  for (const std::string &row : rows)
    if (row.rfind("0\t", 0) == 0 && row.find("\tBU\t") != std::string::npos) {
      // The count keeps the loop from passing without having checked a row.
      granny_arcs++; /* the knotted arc of a granny is the granny */
      EXPECT_NE(row.find("\t3_1#3_1\t+"), std::string::npos) << row;
    }
  EXPECT_GT(granny_arcs, 0);
}

TEST_F(InvariantE2E, AnUnknownInvariantIsRefused) {
  const run_result r = run_program("Torvex_identify", {"--invariant", "jones", dir + "/knots.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Unknown invariant \"jones\" (--invariant homfly)."), std::string::npos);
}
