/* Random closures (--closures random:N) end to end: the table's columns,
 * result files unchanged by the option, independence of -j; and Torvex_identify closing the chains of a
 * structure as open chains. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manager_fixtures.h"
#include "protein_fixtures.h"
#include "run.h"

namespace {

/* A trefoil whose C end stops 8 beads before the knotted part's end: a
 * shallow knot that a straight closing bond unties. */
curve_pts shallow_trefoil() {
  int f, l;
  curve_pts c = prot_open_knot(2, kProtTrefoil, 12, 40, 0, &f, &l);
  c.resize(l + 1 - 8);
  return c;
}

class ClosuresRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = run_temp_dir("closures");
    int f, l;
    std::string one, two;
    mgr_append_config(&one, shallow_trefoil(), false);
    mgr_append_config(&two, mgr_arc_linear(60), false);
    mgr_append_config(&two, shallow_trefoil(), false);
    mgr_append_config(&two, prot_open_knot(2, kProtTrefoil, 12, 30, 30, &f, &l), false);
    run_write(dir + "/one.dat", one);
    run_write(dir + "/two.dat", two);
    int serial = 1;
    run_write(dir + "/k.pdb", prot_pdb_atoms(shallow_trefoil(), 'A', 1, &serial) + "END\n");
  }
  void TearDown() override { run_remove_dir(dir); }
  std::string dir;
};

/* Column `name` of every data row of a table. */
std::vector<std::string> column(const std::string &table, const std::string &name) {
  const std::vector<std::string> lines = run_lines(table);
  std::vector<std::string> out;
  if (lines.empty()) return out;
  auto fields = [](const std::string &l) {
    std::vector<std::string> f;
    size_t a = 0;
    for (size_t b; (b = l.find('\t', a)) != std::string::npos; a = b + 1)
      f.push_back(l.substr(a, b - a));
    f.push_back(l.substr(a));
    return f;
  };
  const std::vector<std::string> head = fields(lines[0]);
  size_t k = 0;
  while (k < head.size() && head[k] != name) k++;
  if (k == head.size()) return out;
  for (size_t i = 1; i < lines.size(); i++) out.push_back(fields(lines[i])[k]);
  return out;
}

TEST_F(ClosuresRun, TableGetsDominantProbabilityAndSpectrum) {
  const run_result r = run_program(
      "Torvex_linear", {"-r", "2", "--closures", "random:100", "-o", "t.tsv", "two.dat"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string t = run_read(dir + "/t.tsv");
  const std::vector<std::string> dom = column(t, "dominant"), p = column(t, "probability"),
                                 sp = column(t, "closures");
  ASSERT_EQ(dom.size(), 3u) << t;
  EXPECT_EQ(dom[0], "UN");
  EXPECT_EQ(p[0], "1");
  EXPECT_EQ(sp[0], "UN:1");
  EXPECT_EQ(dom[1], "3_1");
  EXPECT_GT(std::stod(p[1]), 0.4);
  EXPECT_LT(std::stod(p[1]), 0.95);
  EXPECT_NE(sp[1].find("3_1:" + p[1] + "|UN:"), std::string::npos) << sp[1];
  EXPECT_EQ(dom[2], "3_1");
  EXPECT_GE(std::stod(p[2]), 0.9);
}

TEST_F(ClosuresRun, ResultFilesAndTableAreUnchangedWithoutTheOption) {
  ASSERT_EQ(
      run_program("Torvex_linear", {"-r", "2", "-b", "-t", "-o", "a.tsv", "two.dat"}, dir).status,
      0);
  const std::string bu = run_strip_date(run_read(dir + "/BU_two.dat")),
                    td = run_strip_date(run_read(dir + "/TD_two.dat"));
  const std::string plain = run_read(dir + "/a.tsv");
  EXPECT_EQ(column(plain, "closures").size(), 0u) << "no closure columns without the option";
  ASSERT_EQ(
      run_program("Torvex_linear",
                  {"-r", "2", "-b", "-t", "--closures", "random:20", "-o", "b.tsv", "two.dat"}, dir)
          .status,
      0);
  EXPECT_EQ(run_strip_date(run_read(dir + "/BU_two.dat")), bu);
  EXPECT_EQ(run_strip_date(run_read(dir + "/TD_two.dat")), td);
  /* The table is the plain one with three columns more. */
  const std::vector<std::string> a = run_lines(plain), b = run_lines(run_read(dir + "/b.tsv"));
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); i++) EXPECT_EQ(b[i].compare(0, a[i].size() + 1, a[i] + "\t"), 0);
}

TEST_F(ClosuresRun, SameSpectraForAnyNumberOfWorkers) {
  std::vector<std::string> runs;
  for (const char *j : {"", "1", "3"}) {
    std::vector<std::string> args = {"-r", "5", "--closures", "random:40", "-o", "t.tsv"};
    if (j[0]) args.insert(args.end(), {"-j", j});
    args.push_back("two.dat");
    const run_result r = run_program("Torvex_linear", args, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    runs.push_back(run_read(dir + "/t.tsv"));
  }
  /* The searches draw from one stream without -j and per configuration
   * with it; the closures from the configuration's own stream always. */
  EXPECT_EQ(runs[2], runs[1]);
  for (const char *col : {"dominant", "probability", "closures"}) {
    EXPECT_EQ(column(runs[1], col), column(runs[0], col)) << col;
    EXPECT_EQ(column(runs[2], col), column(runs[0], col)) << col;
  }
}

TEST_F(ClosuresRun, IdentifyClosesStructureChainsAsOpenChains) {
  /* A straight bond from the last residue to the first unties this knot;
   * the linear locator's closure keeps it. */
  const run_result lin = run_program("Torvex_linear", {"-r", "3", "k.pdb"}, dir);
  ASSERT_EQ(lin.status, 0) << lin.err;
  const run_result id = run_program("Torvex_identify", {"-r", "3", "k.pdb"}, dir);
  ASSERT_EQ(id.status, 0) << id.err;
  const std::vector<std::string> lines = run_lines(id.out);
  ASSERT_EQ(lines.size(), 2u) << id.out;
  EXPECT_EQ(lines[0], "# index Adet_1 Adet_2 knot");
  EXPECT_EQ(lines[1], "0\t3 7\t3_1");
  const run_result c = run_program(
      "Torvex_identify", {"-r", "3", "--closures", "random:100", "-o", "i.tsv", "k.pdb"}, dir);
  ASSERT_EQ(c.status, 0) << c.err;
  const std::vector<std::string> cl = run_lines(c.out);
  ASSERT_EQ(cl.size(), 2u);
  EXPECT_EQ(cl[0], "# index Adet_1 Adet_2 knot dominant probability closures");
  EXPECT_EQ(cl[1].compare(0, 14, "0\t3 7\t3_1\t3_1\t"), 0) << cl[1];
  const std::string t = run_read(dir + "/i.tsv");
  EXPECT_EQ(column(t, "dominant"), std::vector<std::string>{"3_1"});
  EXPECT_EQ(column(t, "closures")[0], cl[1].substr(cl[1].rfind('\t') + 1));
}

TEST_F(ClosuresRun, RingsAreTheirOwnClosure) {
  std::string rings;
  int f, l;
  mgr_append_config(&rings, prot_open_knot(2, kProtTrefoil, 12, 0, 0, &f, &l), true);
  run_write(dir + "/r.dat", rings);
  const run_result r =
      run_program("Torvex_identify", {"-r", "1", "--closures", "random:10", "r.dat"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(run_lines(r.out)[1], "0\t3 7\t3_1\t3_1\t1\t3_1:1");
}

TEST_F(ClosuresRun, RefusesAnythingButRandomN) {
  for (const char *bad : {"random", "random:0", "random:x", "hull:3", "random:2000000",
                          "random:10:soon", "random:10:", "random::decided"}) {
    const run_result r = run_program("Torvex_linear", {"--closures", bad, "--map", "one.dat"}, dir);
    EXPECT_EQ(r.status, 1) << bad;
    EXPECT_NE(r.err.find("Option --closures takes random:N"), std::string::npos) << r.err;
  }
  /* The early stop is for map cells: refused where there are none. */
  const run_result lin =
      run_program("Torvex_linear", {"--closures", "random:10:decided", "one.dat"}, dir);
  EXPECT_EQ(lin.status, 1);
  EXPECT_NE(lin.err.find("without --map use random:N"), std::string::npos) << lin.err;
  const run_result id =
      run_program("Torvex_identify", {"--closures", "random:10:confident", "one.dat"}, dir);
  EXPECT_EQ(id.status, 1);
  EXPECT_NE(id.err.find("the early stop is for the cells of --map"), std::string::npos) << id.err;
}

/* Columns 1 to 6 of a map file (configuration, ends, knot, determinants). */
std::string map_types(const std::string &map) {
  std::string out;
  for (const std::string &l : run_lines(map)) {
    size_t at = 0;
    for (int tab = 0; tab < 6 && at != std::string::npos; tab++) at = l.find('\t', at + 1);
    out += l.substr(0, at) + "\n";
  }
  return out;
}

/* Map cells that stop early: only the map's probabilities change (the
 * exact rule keeps every type, the core and tails), the table and result
 * files are those of all closures, and -j changes nothing. */
TEST_F(ClosuresRun, MapCellsStopEarlyOnlyWhenAsked) {
  auto run = [&](const std::string &closures, const char *j) {
    std::vector<std::string> args = {"-r", "4",          "-b",     "--map", "--map-stride",
                                     "3",  "--closures", closures, "-o",    "t.tsv"};
    if (j[0]) args.insert(args.end(), {"-j", j});
    args.push_back("two.dat");
    const run_result r = run_program("Torvex_linear", args, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    return std::vector<std::string>{run_read(dir + "/t_map.tsv"), run_read(dir + "/t.tsv"),
                                    run_strip_date(run_read(dir + "/BU_two.dat"))};
  };
  const std::vector<std::string> all = run("random:30", "");
  const std::vector<std::string> decided = run("random:30:decided", "");
  EXPECT_NE(decided[0], all[0]) << "no cell stopped early";
  EXPECT_EQ(map_types(decided[0]), map_types(all[0]));
  EXPECT_EQ(decided[1], all[1]);
  EXPECT_EQ(decided[2], all[2]);
  EXPECT_EQ(run("random:30:decided", "3")[0], decided[0]);
  const std::vector<std::string> confident = run("random:30:confident", "");
  EXPECT_EQ(confident[1], all[1]);
  EXPECT_EQ(run("random:30:confident", "3")[0], confident[0]);
}

} // namespace
