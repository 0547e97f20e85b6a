/* The locators' knot fingerprint (--map) end to end: its file, its
 * independence of -j and of where the chain stands in the file, the
 * fingerprint columns of the table; and the message for a LAMMPS data file. */
#include <gtest/gtest.h>

#include <cstdio>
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
