/* The locators' knot fingerprint (--map) end to end: its file, its
 * independence of -j and of where the chain stands in the file, the
 * fingerprint columns of the table; and the message for a LAMMPS data file. */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "manager_fixtures.h"
#include "protein_fixtures.h"
#include "run.h"

namespace {

class KnotMapRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = run_temp_dir("map");
    int f, l;
    knot = prot_open_knot(2, kProtTrefoil, 12, 20, 8, &f, &l);
    std::string one, two;
    mgr_append_config(&one, knot, false);
    mgr_append_config(&two, mgr_arc_linear(60), false);
    mgr_append_config(&two, knot, false);
    run_write(dir + "/one.dat", one);
    run_write(dir + "/two.dat", two);
  }
  void TearDown() override { run_remove_dir(dir); }
  std::string dir;
  curve_pts knot;
};

/* The rows of a table file as column name -> field; every row as wide as
 * the header. */
std::vector<std::map<std::string, std::string>> table_of(const std::string &text) {
  const std::vector<std::string> lines = run_lines(text);
  std::vector<std::map<std::string, std::string>> rows;
  if (lines.empty()) return rows;
  const std::vector<std::string> head = run_fields(lines[0]);
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> f = run_fields(lines[i]);
    EXPECT_EQ(f.size(), head.size()) << lines[i];
    std::map<std::string, std::string> row;
    for (size_t k = 0; k < head.size() && k < f.size(); ++k) row[head[k]] = f[k];
    rows.push_back(row);
  }
  return rows;
}

/* Residue labels from `first` on, beads at + 1 and at + 2 sharing the number
 * of bead `at` with insertion codes (52, 52A, 52B, 53 for first + at = 52). */
std::vector<std::string> labels_with_insertions(size_t n, int first, size_t at) {
  std::vector<std::string> out;
  int number = first;
  for (size_t i = 0; i < n; ++i) {
    if (i == at + 1 || i == at + 2)
      out.push_back(std::to_string(number - 1) + (i == at + 1 ? "A" : "B"));
    else
      out.push_back(std::to_string(number++));
  }
  return out;
}

/* CA atoms of chain `chain` with the given residue labels (a number and an
 * optional insertion code). */
std::string pdb_with_labels(const curve_pts &c, char chain,
                            const std::vector<std::string> &labels) {
  std::string out;
  char line[128];
  for (size_t i = 0; i < c.size(); ++i) {
    const std::string &l = labels[i];
    const char icode = isdigit((unsigned char)l.back()) ? ' ' : l.back();
    snprintf(line, sizeof line,
             "ATOM  %5d  CA  ALA %c%4d%c   %8.3f%8.3f%8.3f  1.00 20.00           C\n", (int)i + 1,
             chain, std::stoi(l), icode, c[i][0], c[i][1], c[i][2]);
    out += line;
  }
  return out + "END\n";
}

/* The rows of a map file without their configuration column. */
std::vector<std::string> rows_of(const std::string &text, const std::string &conf) {
  std::vector<std::string> out;
  for (const std::string &l : run_lines(text))
    if (l.compare(0, conf.size() + 1, conf + "\t") == 0) out.push_back(l.substr(conf.size()));
  return out;
}

TEST_F(KnotMapRun, SameBytesForAnyWorkersAndAnyPositionInTheFile) {
  const run_result a = run_program(
      "Torvex_linear", {"-b", "-e", "-r", "4", "--map", "--map-stride", "3", "one.dat"}, dir);
  ASSERT_EQ(a.status, 0) << a.err;
  const std::string map1 = run_read(dir + "/MAP__one.tsv");
  const std::string bu1 = run_strip_date(run_read(dir + "/BU__one.dat"));
  ASSERT_EQ(run_lines(map1)[0], "configuration\tstart\tend\tknot\tadet1\tadet2");
  const run_result b =
      run_program("Torvex_linear",
                  {"-b", "-e", "-r", "4", "--map", "--map-stride", "3", "-j", "3", "one.dat"}, dir);
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(run_read(dir + "/MAP__one.tsv"), map1);
  const run_result c =
      run_program("Torvex_linear", {"-b", "-r", "4", "--map", "--map-stride", "3", "two.dat"}, dir);
  ASSERT_EQ(c.status, 0) << c.err;
  const std::vector<std::string> first = rows_of(map1, "0");
  ASSERT_GT(first.size(), 100u);
  EXPECT_EQ(rows_of(run_read(dir + "/MAP__two.tsv"), "1"), first);
  /* A map draws from streams of its own: the searches' results are those
   * of a run without it. */
  const run_result d = run_program("Torvex_linear", {"-b", "-e", "-r", "4", "one.dat"}, dir);
  ASSERT_EQ(d.status, 0) << d.err;
  EXPECT_EQ(run_strip_date(run_read(dir + "/BU__one.dat")), bu1);
}

TEST_F(KnotMapRun, TableGetsTheFingerprintColumns) {
  const run_result r =
      run_program("Torvex_linear", {"-b", "-e", "-r", "4", "--map", "-o", "k.tsv", "two.dat"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(run_exists(dir + "/k_map.tsv"));
  const std::vector<std::string> lines = run_lines(run_read(dir + "/k.tsv"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "frame\ttimestep\tmolecule\tbeads\tadet1\tadet2\tknot\tcandidates\tsearch\tstart\tend\t"
            "length\t"
            "core_start\tcore_end\tcore_length\tn_tail\tc_tail\tdepth\tslipknot\tloop_start\t"
            "loop_end\tslip_start\tslip_end");
  /* the unknotted arc: no core */
  EXPECT_NE(lines[1].find("\tUN\tUN|11n_34|11n_42\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"),
            std::string::npos)
      << lines[1];
  const std::vector<std::string> t = run_tokens(lines[2]);
  ASSERT_GE(t.size(), 17u) << lines[2];
  EXPECT_EQ(t[5], "3_1");
  /* the map's core is the bead-exact bottom-up arc */
  EXPECT_EQ(t[11], t[8]);
  EXPECT_EQ(t[12], t[9]);
  EXPECT_EQ(std::stoi(t[14]), std::stoi(t[11]));
  EXPECT_EQ(std::stoi(t[15]), (int)knot.size() - 1 - std::stoi(t[12]));
  EXPECT_NE(r.err.find("map: configuration 1, stride 1: core " + t[11] + ".." + t[12]),
            std::string::npos)
      << r.err;
  /* the summary counts the maps and gives the quartiles of core and depth */
  EXPECT_NE(r.err.find("# knot map\nmapped\t2\nwith_core\t1\nslipknots\t0\n"
                       "quantity\tcount\tq1\tmedian\tq3\ncore_length\t1\t" +
                       t[13] + "\t"),
            std::string::npos)
      << r.err;
}

TEST_F(KnotMapRun, StructureInputNamesTheCoreByResidues) {
  int serial = 1;
  run_write(dir + "/k.pdb", prot_pdb_atoms(knot, 'C', 101, &serial) + "END\n");
  const run_result r =
      run_program("Torvex_linear", {"-b", "-r", "4", "--map", "--map-stride", "2", "k.pdb"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const size_t at = r.err.find("map: configuration 0, stride 2: core ");
  ASSERT_NE(at, std::string::npos) << r.err;
  int a = -1, b = -1, len = -1;
  ASSERT_EQ(sscanf(r.err.c_str() + at, "map: configuration 0, stride 2: core %d..%d (%d bonds)", &a,
                   &b, &len),
            3);
  EXPECT_NE(r.err.find("residues " + std::to_string(a + 101) + ".." + std::to_string(b + 101) +
                       " of chain C"),
            std::string::npos)
      << r.err;
  // a structure that gave its chains is not reported as empty
  EXPECT_EQ(r.err.find("holds no configuration"), std::string::npos) << r.err;
}

/* The arc, the core and a slipknot's loops by residue, insertion codes
 * kept, in the table and in the map file; rows of other input leave them
 * empty. */
TEST_F(KnotMapRun, ResiduesWithInsertionCodesInTableAndMap) {
  int f, l;
  const curve_pts slip = prot_slipknot(6, &f, &l);
  /* insertions where the trefoil and the slipknot's loop begin */
  const std::vector<std::string> knot_res = labels_with_insertions(knot.size(), 23, 29);
  const std::vector<std::string> slip_res = labels_with_insertions(slip.size(), 1, f - 2);
  EXPECT_EQ(knot_res[29] + knot_res[30] + knot_res[31] + knot_res[32], "5252A52B53");
  run_write(dir + "/k.pdb", pdb_with_labels(knot, 'A', knot_res));
  run_write(dir + "/s.pdb", pdb_with_labels(slip, 'B', slip_res));
  const run_result r = run_program(
      "Torvex_linear", {"-b", "-e", "-r", "4", "--map", "-o", "k.tsv", "k.pdb", "s.pdb", "one.dat"},
      dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string table = run_read(dir + "/k.tsv");
  const std::string tail =
      "\tcore_start_res\tcore_end_res\tloop_start_res\tloop_end_res\tslip_start_res\tslip_end_res";
  const std::string head = run_lines(table)[0];
  ASSERT_GT(head.size(), tail.size());
  EXPECT_EQ(head.substr(head.size() - tail.size()), tail); /* the old columns keep their places */
  auto rows = table_of(table);
  ASSERT_EQ(rows.size(), 3u);
  const std::vector<std::string> *labels[] = {&knot_res, &slip_res, nullptr};
  const char *bead_cols[] = {"core_start", "core_end",   "loop_start",
                             "loop_end",   "slip_start", "slip_end"};
  for (size_t i = 0; i < rows.size(); ++i) {
    auto &row = rows[i];
    auto label = [&](const std::string &col) {
      return row[col].empty() || !labels[i] ? std::string() : labels[i]->at(std::stoi(row[col]));
    };
    for (const char *col : bead_cols) EXPECT_EQ(row[std::string(col) + "_res"], label(col)) << col;
    EXPECT_EQ(row["start_res"], label("start"));
    EXPECT_EQ(row["end_res"], label("end"));
  }
  EXPECT_EQ(rows[0]["knot"], "3_1");
  EXPECT_EQ(rows[0]["start_res"], "52B"); /* the trefoil's first bead */
  EXPECT_FALSE(rows[0]["core_start_res"].empty());
  EXPECT_EQ(rows[1]["slipknot"], "3_1");
  EXPECT_FALSE(rows[1]["loop_start_res"].empty());
  EXPECT_FALSE(rows[1]["slip_end_res"].empty());
  EXPECT_TRUE(rows[2]["core_start_res"].empty());
  EXPECT_FALSE(rows[2]["core_start"].empty());
  EXPECT_NE(
      r.err.find("knotted loop " + rows[1]["loop_start"] + ".." + rows[1]["loop_end"] +
                 " (residues " + rows[1]["loop_start_res"] + ".." + rows[1]["loop_end_res"] + ")"),
      std::string::npos)
      << r.err;
  /* the map file: every cell's ends by residue, none for the .dat chain */
  const auto cells = table_of(run_read(dir + "/k_map.tsv"));
  ASSERT_FALSE(cells.empty());
  std::map<std::string, size_t> seen;
  for (const auto &c : cells) {
    const std::vector<std::string> *lab = labels[std::stoi(c.at("configuration"))];
    const std::string want_s = lab ? lab->at(std::stoi(c.at("start"))) : "";
    const std::string want_e = lab ? lab->at(std::stoi(c.at("end"))) : "";
    if (c.at("start_res") != want_s || c.at("end_res") != want_e) {
      ADD_FAILURE() << c.at("configuration") << " " << c.at("start") << " " << c.at("end");
      break;
    }
    seen[c.at("start_res")]++;
  }
  EXPECT_GT(seen["52A"], 0u);
  EXPECT_GT(seen["52B"], 0u);
}

/* A configuration that is not mapped (it touches itself) keeps the table's
 * fingerprint columns, empty. */
TEST_F(KnotMapRun, UnmappedConfigurationKeepsTheColumns) {
  std::string text;
  curve_pts touching;
  for (int i = 0; i < 10; ++i) touching.push_back({(double)i, 0.0, 0.0});
  touching.push_back({5.0, 0.0, 0.0});
  mgr_append_config(&text, touching, false);
  mgr_append_config(&text, knot, false);
  run_write(dir + "/t.dat", text);
  const run_result r = run_program(
      "Torvex_linear", {"-b", "--map", "--map-stride", "4", "-o", "t.tsv", "t.dat"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = table_of(run_read(dir + "/t.tsv"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].at("knot"), "??");
  EXPECT_EQ(rows[0].at("core_start"), "");
  EXPECT_EQ(rows[1].at("knot"), "3_1");
  EXPECT_NE(rows[1].at("core_start"), "");
}

TEST_F(KnotMapRun, MessagePassingProgramsRefuseTheMap) {
  if (!run_exists(run_bin("Torvex_linear_mpi"))) GTEST_SKIP() << "no MPI build";
  const run_result r = run_program("Torvex_linear_mpi", {"--map", "one.dat"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Option --map is not available in the message-passing programs"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(run_exists(dir + "/MAP__one.tsv"));
}

TEST(ReaderMessages, LammpsDataFileSaysWhatItIs) {
  const std::string dir = run_temp_dir("data");
  run_write(dir + "/start.data",
            "LAMMPS data file\n\n3 atoms\n2 bonds\n\n1 atom types\n\n"
            "Atoms\n\n1 1 1 0 0 0\n2 1 1 1 0 0\n3 1 1 2 0 0\n");
  const run_result r = run_program("Torvex_ring", {"-r", "1", "start.data"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("start.data: a LAMMPS data file (3 atoms: a starting configuration), not a "
                       "trajectory"),
            std::string::npos)
      << r.err;
  run_remove_dir(dir);
}

} // namespace
