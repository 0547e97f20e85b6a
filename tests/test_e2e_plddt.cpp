/* Confidence of predicted models end to end: pLDDT read from PDB B-factors
 * and from mmCIF's local metric table, the plddt columns and class of the
 * table, and --plddt-min cutting low-confidence ends and inner stretches. */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "protein_fixtures.h"
#include "run.h"

namespace {

/* A deep trefoil with tails of 20 residues, residues numbered from 1. */
curve_pts model_chain(int *knot_first, int *knot_last) {
  // The two outputs are 0-based bead indices, both inside the knot: bead i is written as residue i
  // + 1, so a knot starting at index 25 starts at residue 26.
  return prot_open_knot(2, kProtTrefoil, 12, 20, 20, knot_first, knot_last);
}

// Needs one value in b for each bead of c; b[i] goes into the B-factor field, where the confidence
// of a PDB model is read.
std::string pdb_of(const curve_pts &c, const std::vector<double> &b) {
  std::string out;
  char line[128];
  for (size_t i = 0; i < c.size(); ++i) {
    // PDB is read by column, so the widths matter: the coordinates fill columns 31 to 54 and the
    // B-factor 61 to 66. Residue numbers above 9999 would shift everything after them.
    snprintf(line, sizeof line,
             "ATOM  %5zu  CA  ALA A%4zu    %8.3f%8.3f%8.3f  1.00%6.2f           C\n", i + 1, i + 1,
             c[i][0], c[i][1], c[i][2], b[i]);
    out += line;
  }
  return out + "END\n";
}

/* The model as mmCIF: B-factors 0, the confidence in _ma_qa_metric_local. */
std::string cif_of(const curve_pts &c, const std::vector<double> &plddt) {
  // The 18 names stand in the order of the 18 values written for each atom below; adding or moving
  // one means changing both.
  std::string out =
      "data_MODEL\n#\nloop_\n_atom_site.group_PDB\n_atom_site.id\n_atom_site.type_symbol\n"
      "_atom_site.label_atom_id\n_atom_site.label_alt_id\n_atom_site.label_comp_id\n"
      "_atom_site.label_asym_id\n_atom_site.label_entity_id\n_atom_site.label_seq_id\n"
      "_atom_site.pdbx_PDB_ins_code\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n"
      "_atom_site.occupancy\n_atom_site.B_iso_or_equiv\n_atom_site.auth_seq_id\n"
      "_atom_site.auth_asym_id\n_atom_site.pdbx_PDB_model_num\n";
  char line[256];
  for (size_t i = 0; i < c.size(); ++i) {
    snprintf(line, sizeof line, "ATOM %zu C CA . ALA A 1 %zu ? %.3f %.3f %.3f 1.00 0.00 %zu A 1\n",
             i + 1, i + 1, c[i][0], c[i][1], c[i][2], i + 1);
    out += line;
  }
  out +=
      "#\nloop_\n_ma_qa_metric_local.ordinal_id\n_ma_qa_metric_local.model_id\n"
      "_ma_qa_metric_local.label_asym_id\n_ma_qa_metric_local.label_seq_id\n"
      "_ma_qa_metric_local.label_comp_id\n_ma_qa_metric_local.metric_id\n"
      "_ma_qa_metric_local.metric_value\n";
  for (size_t i = 0; i < c.size(); ++i) {
    // The chain and the sequence number repeat the atom's label_asym_id and label_seq_id, which
    // tie each value to its residue.
    snprintf(line, sizeof line, "%zu 1 A %zu ALA 2 %.2f\n", i + 1, i + 1, plddt[i]);
    out += line;
  }
  return out + "#\n";
}

// Splits at every tab and keeps empty fields, so "a\t\tb" gives three and an empty cell doesn't
// shift the columns after it.
std::vector<std::string> fields(const std::string &l) {
  std::vector<std::string> f;
  size_t a = 0;
  for (size_t b; (b = l.find('\t', a)) != std::string::npos; a = b + 1)
    f.push_back(l.substr(a, b - a));
  f.push_back(l.substr(a));
  return f;
}

/* Column `name` of the table's rows. */
std::vector<std::string> column(const std::string &table, const std::string &name) {
  const std::vector<std::string> lines = run_lines(table);
  std::vector<std::string> out;
  if (lines.empty()) return out;
  const std::vector<std::string> head = fields(lines[0]);
  size_t k = 0;
  while (k < head.size() && head[k] != name) k++;
  // An absent column gives an empty vector, while a present column with an empty cell gives {""};
  // the tests rely on the difference.
  if (k == head.size()) return out;
  // Each row must have at least k + 1 fields, as the index is not checked.
  for (size_t i = 1; i < lines.size(); i++) out.push_back(fields(lines[i])[k]);
  return out;
}

class PredictedModel : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = run_temp_dir("plddt");
    chain = model_chain(&first, &last);
    plddt.assign(chain.size(), 90.0);
    // Beads first to last keep 90, so a cut-off of 50 separates the tails from the knot exactly.
    for (int i = 0; i < first; i++) plddt[i] = 30.0; /* low-confidence tails */
    for (size_t i = last + 1; i < chain.size(); i++) plddt[i] = 30.0;
  }
  void TearDown() override { run_remove_dir(dir); }
  /* The -o table of Torvex_linear -b on file with args. */
  std::string table(const std::string &file, std::vector<std::string> args) {
    args.insert(args.begin(), {"-b", "-r", "2", "-o", "t.tsv"});
    args.push_back(file);
    const run_result r = run_program("Torvex_linear", args, dir);
    // EXPECT rather than ASSERT, since ASSERT can only be used in functions returning void; after
    // a failed run the caller still gets whatever is read.
    EXPECT_EQ(r.status, 0) << r.err;
    return run_read(dir + "/t.tsv");
  }
  std::string dir;
  curve_pts chain;
  std::vector<double> plddt;
  int first = 0, last = 0;
};

TEST_F(PredictedModel, PdbAndMmcifGiveTheChainsMeanAndTheKnotsClass) {
  run_write(dir + "/m.pdb", pdb_of(chain, plddt));
  run_write(dir + "/m.cif", cif_of(chain, plddt));
  // The expected mean covers the whole chain, tails included, rounded to one decimal as in the
  // table.
  double sum = 0;
  for (double v : plddt) sum += v;
  char mean[32];
  snprintf(mean, sizeof mean, "%.1f", sum / plddt.size());
  for (const char *file : {"m.pdb", "m.cif"}) {
    SCOPED_TRACE(file);
    const std::string t = table(file, {"--plddt"});
    EXPECT_EQ(column(t, "plddt"), std::vector<std::string>{mean});
    EXPECT_EQ(column(t, "plddt_class"), std::vector<std::string>{"knot"}) << t;
    const std::vector<std::string> core = column(t, "plddt_core");
    ASSERT_EQ(core.size(), 1u);
    // A mean of 90s and 30s exceeds 70 only if more than two thirds of the values are 90, so the
    // core may take in a few tail beads but not the whole tails' weight.
    EXPECT_GT(std::stod(core[0]), 70.0);
    /* Without the option no such columns. */
    EXPECT_TRUE(column(table(file, {}), "plddt").empty());
  }
}

TEST_F(PredictedModel, ClassFollowsTheCoresConfidence) {
  // One value for the whole chain makes the result independent of which arc is found as the core.
  // The entries 70 and 50 pin the limits: each belongs to the higher class.
  const struct {
    double core;
    const char *cls;
  } cases[] = {{90, "knot"}, {70, "knot"}, {60, "unsure"}, {50, "unsure"}, {35, "artifact"}};
  for (const auto &c : cases) {
    std::vector<double> p(chain.size(), c.core);
    run_write(dir + "/c.pdb", pdb_of(chain, p));
    EXPECT_EQ(column(table("c.pdb", {"--plddt"}), "plddt_class"), std::vector<std::string>{c.cls})
        << c.core;
  }
  /* An unknotted row has no class. */
  curve_pts straight;
  // A nearly straight zigzag, with a confidence of 20 that would be low enough for "artifact" if
  // there were a knot.
  for (int i = 0; i < 30; i++) straight.push_back({3.8 * i, 0.1 * (i % 2), 0.0});
  run_write(dir + "/u.pdb", pdb_of(straight, std::vector<double>(30, 20.0)));
  EXPECT_EQ(column(table("u.pdb", {"--plddt"}), "plddt_class"), std::vector<std::string>{""});
}

TEST_F(PredictedModel, PlddtMinDropsLowEndsAndCutsAtInnerStretches) {
  run_write(dir + "/m.pdb", pdb_of(chain, plddt));
  const std::string t = table("m.pdb", {"--plddt-min", "50"});
  // Both ends are inclusive, hence the + 1; the residue numbers below stay those of the input and
  // don't restart at 1 after the cut.
  EXPECT_EQ(column(t, "beads"), std::vector<std::string>{std::to_string(last - first + 1)});
  EXPECT_EQ(column(t, "first_res"), std::vector<std::string>{std::to_string(first + 1)});
  EXPECT_EQ(column(t, "last_res"), std::vector<std::string>{std::to_string(last + 1)});
  // The mean is taken after the cut, and the column appears without --plddt being given.
  EXPECT_EQ(column(t, "plddt"), std::vector<std::string>{"90.0"});
  /* A low stretch inside: two pieces, each of its own. */
  std::vector<double> inner(chain.size(), 90.0);
  // Indices 10 to 14 are residues 11 to 15, so the pieces are residues 1 to 10 and 16 to the end,
  // one row each.
  for (int i = 10; i < 15; i++) inner[i] = 20.0;
  run_write(dir + "/i.pdb", pdb_of(chain, inner));
  const std::string ti = table("i.pdb", {"--plddt-min", "50"});
  EXPECT_EQ(column(ti, "first_res"), (std::vector<std::string>{"1", "16"})) << ti;
  EXPECT_EQ(column(ti, "last_res"), (std::vector<std::string>{"10", std::to_string(chain.size())}));
  /* The mmCIF table's metric is read, not its B-factors of 0. */
  run_write(dir + "/m.cif", cif_of(chain, plddt));
  // Taken from the B-factors, every bead would fall below 50; an equal bead count shows that the
  // metric was used.
  EXPECT_EQ(column(table("m.cif", {"--plddt-min", "50"}), "beads"), column(t, "beads"));
}

TEST_F(PredictedModel, IdentifyTakesTheSameOptions) {
  run_write(dir + "/m.pdb", pdb_of(chain, plddt));
  // Called directly because table() is tied to the other program and its arguments.
  const run_result r =
      run_program("Torvex_identify", {"-r", "1", "--plddt-min", "50", "-o", "i.tsv", "m.pdb"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string t = run_read(dir + "/i.tsv");
  EXPECT_EQ(column(t, "knot"), std::vector<std::string>{"3_1"});
  EXPECT_EQ(column(t, "plddt_class"), std::vector<std::string>{"knot"});
  // Not a number, just below the range, just above it, and empty; the input file is valid, so the
  // failure comes from the option.
  for (const char *bad : {"x", "-1", "101", ""}) {
    const run_result b = run_program("Torvex_linear", {"--plddt-min", bad, "m.pdb"}, dir);
    EXPECT_EQ(b.status, 1) << bad;
    EXPECT_NE(b.err.find("Option --plddt-min takes a pLDDT from 0 to 100"), std::string::npos)
        << b.err;
  }
}

} // namespace
