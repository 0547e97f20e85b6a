/* A folder of structure files in every format (.pdb .ent .cif .mmcif, gzipped
 * or not), with models, gaps, water, ligands and a nucleic acid, run in one
 * batch: formats per file, the file, model and chain of every row, residue
 * ranges of every piece, result names no input pattern takes in, and a
 * second run over the same folder. */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "protein_fixtures.h"
#include "run.h"

namespace {

// One atom record, written out by pdb_text or cif_text. Protein residues are given by their CA
// atom alone; water, the iron and the strand's P atoms use the same struct with another rec or
// atom. The const char members point at string literals, so copying a model is cheap and leaves
// nothing dangling.
struct residue {
  const char *rec, *atom, *res;
  std::string chain;
  int num;
  double x, y, z;
};
using model = std::vector<residue>;

/* The trefoil fixture scaled so that no bond passes for a chain break. */
curve_pts trefoil_chain() {
  int f, l;
  // f and l receive values this fixture has no use for; the call just needs somewhere to put them.
  curve_pts a = prot_open_knot(2, kProtTrefoil, 12, 3, 12, &f, &l);
  double longest = 0.0;
  for (size_t i = 1; i < a.size(); ++i) {
    double d = 0.0;
    for (int c = 0; c < 3; ++c) d += (a[i][c] - a[i - 1][c]) * (a[i][c] - a[i - 1][c]);
    longest = std::max(longest, std::sqrt(d));
  }
  // One factor for all coordinates keeps the shape, and so the knot, while the longest bond
  // becomes exactly 3.9 A. With a longest bond of 5.2 the factor is 0.75, and a bond of 4.0
  // shrinks to 3.0.
  for (auto &p : a)
    for (double &v : p) v *= 3.9 / longest;
  return a;
}

/* n residues along a gently waving line from x0; a jump of 10 A after
 * residue `gap` (0: none), numbered on past the missing ones. */
void add_line(model *m, const std::string &chain, int n, double x0, double y, int gap = 0) {
  int num = 1;
  double x = x0;
  for (int i = 0; i < n; ++i) {
    // The small y and z offsets keep the line from being perfectly straight and barely lengthen
    // the 3.6 step: the longest ordinary bond is sqrt(3.6^2 + 0.4^2 + 0.6^2), about 3.67 A, well
    // below the 10 A jump.
    m->push_back({"ATOM", "CA", "GLY", chain, num, x, y + 0.4 * (i % 2), 0.3 * (i % 3)});
    // The jump falls between residue number gap and the one after it. With n = 30 and gap = 12 the
    // numbers run 1..12 and then 16..33, so 13 to 15 are missing in both space and numbering.
    const bool jump = gap > 0 && i + 1 == gap;
    x += jump ? 10.0 : 3.6;
    num += jump ? 4 : 1;
  }
}

// Numbers the points from 1 without a break and shifts the whole curve by dx along x, which gives
// a second model different coordinates but the same knot.
void add_curve(model *m, const std::string &chain, const curve_pts &c, double dx) {
  for (size_t i = 0; i < c.size(); ++i)
    m->push_back({"ATOM", "CA", "ALA", chain, (int)i + 1, c[i][0] + dx, c[i][1], c[i][2]});
}

std::string pdb_text(const std::vector<model> &models) {
  std::string out = "HEADER    SYNTHETIC\n";
  char line[128];
  int serial = 1;
  for (size_t m = 0; m < models.size(); ++m) {
    // MODEL and ENDMDL appear just for entries with several models; a single model is written
    // bare. The atom serial runs on through the models.
    if (models.size() > 1) out += "MODEL     " + std::to_string(m + 1) + "\n";
    for (const residue &r : models[m]) {
      // PDB fields are found by column, so the widths matter: a residue number above 9999 would
      // push the coordinates out of place. The chain has one column, hence chain[0], which needs a
      // non-empty name.
      snprintf(line, sizeof line,
               "%-6s%5d  %-3s %3s %c%4d    %8.3f%8.3f%8.3f  1.00 20.00           %c\n", r.rec,
               serial++, r.atom, r.res, r.chain[0], r.num, r.x, r.y, r.z, r.atom[0]);
      out += line;
    }
    if (models.size() > 1) out += "ENDMDL\n";
  }
  return out + "END\n";
}

std::string cif_text(const std::vector<model> &models) {
  std::string out =
      "data_SYN\n#\nloop_\n_atom_site.group_PDB\n_atom_site.id\n_atom_site.type_symbol\n"
      "_atom_site.label_atom_id\n_atom_site.label_alt_id\n_atom_site.label_comp_id\n"
      "_atom_site.label_asym_id\n_atom_site.label_seq_id\n_atom_site.pdbx_PDB_ins_code\n"
      "_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n_atom_site.occupancy\n"
      "_atom_site.B_iso_or_equiv\n_atom_site.auth_seq_id\n_atom_site.auth_asym_id\n"
      "_atom_site.pdbx_PDB_model_num\n";
  char line[256];
  int serial = 1;
  // mmCIF has no records around a model; each atom row carries its model number, counted from 1,
  // in the last column.
  for (size_t m = 0; m < models.size(); ++m)
    for (const residue &r : models[m]) {
      const bool het = r.rec[0] == 'H';
      // The values must follow the order of the 17 _atom_site names above, since a loop_ row is
      // matched to them by position. The string made by to_string lives until the end of this
      // statement, so its c_str() is still valid while snprintf reads it.
      snprintf(line, sizeof line, "%s %d %c %s . %s %s %s ? %.3f %.3f %.3f 1.00 20.00 %d %s %zu\n",
               het ? "HETATM" : "ATOM", serial++, r.atom[0], r.atom, r.res, r.chain.c_str(),
               het ? "." : std::to_string(r.num).c_str(), r.x, r.y, r.z, r.num, r.chain.c_str(),
               m + 1);
      out += line;
    }
  return out + "#\n";
}

// True when the whole text was accepted and the file closed without error. gzclose stands first in
// the last condition so that the handle is released even after a short write, and because buffered
// data may fail to reach the disk until then.
bool write_gz(const std::string &path, const std::string &text) {
  gzFile f = gzopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = gzwrite(f, text.data(), (unsigned)text.size()) == (int)text.size();
  return gzclose(f) == Z_OK && ok;
}

// The name decides how SetUp writes the entry: its extension picks PDB or mmCIF text, and a final
// .gz picks compression.
struct entry {
  std::string name;
  std::vector<model> models;
};

/* Twelve files: every extension, gzipped ones, two NMR entries, gaps,
 * water, a ligand and a DNA strand. */
std::vector<entry> batch() {
  const curve_pts knot = trefoil_chain();
  std::vector<entry> files;
  // m, m1 and m2 are reused for many entries. Each entry holds a copy, so clearing them afterwards
  // leaves it intact; without the clear, the next file would also contain the previous chains.
  model m;
  add_curve(&m, "A", knot, 0);
  add_line(&m, "B", 30, 300, 0);
  // Water gets a chain name of its own, so a reader that took it for a polymer would show up in
  // the row count or in the skipped-chain message.
  m.push_back({"HETATM", "O", "HOH", "W", 1, 50, 50, 50});
  files.push_back({"a01_knot.pdb", {m}});
  m.clear();
  add_curve(&m, "A", knot, 0);
  files.push_back({"a02_knot.ent", {m}});
  m.clear();
  add_curve(&m, "A", knot, 0);
  add_line(&m, "B", 25, 300, 0);
  files.push_back({"a03_knot.cif", {m}});
  m.clear();
  add_line(&m, "A", 40, 0, 0);
  files.push_back({"a04_line.mmcif", {m}});
  model m1, m2;
  add_curve(&m1, "A", knot, 0);
  add_curve(&m2, "A", knot, 0.5);
  files.push_back({"a05_nmr.pdb", {m1, m2}});
  m1.clear();
  m2.clear();
  add_line(&m1, "A", 20, 0, 0);
  add_line(&m1, "B", 20, 0, 40);
  add_line(&m2, "A", 20, 0.3, 0);
  add_line(&m2, "B", 20, 0.3, 40);
  files.push_back({"a06_nmr.cif", {m1, m2}});
  m.clear();
  add_curve(&m, "A", knot, 0);
  add_line(&m, "B", 30, 300, 0, 12);
  files.push_back({"a07_gap.pdb", {m}});
  m.clear();
  add_line(&m, "A", 30, 0, 0, 10);
  files.push_back({"a08_gap.cif", {m}});
  m.clear();
  add_curve(&m, "A", knot, 0);
  files.push_back({"a09.pdb.gz", {m}});
  m.clear();
  add_line(&m, "A", 30, 0, 0);
  // Six P atoms 6 A apart with no CA among them: a polymer chain without a protein trace, which
  // the identify test expects to be reported as skipped.
  for (int i = 0; i < 6; ++i) m.push_back({"ATOM", "P", "DA", "D", i + 1, 100.0 + 6 * i, 0, 0});
  files.push_back({"a10.cif.gz", {m}});
  m.clear();
  add_curve(&m, "A", knot, 0);
  // The ligand shares chain A with the protein; the file must still yield a single configuration.
  m.push_back({"HETATM", "FE", "HEM", "A", 900, 0, 0, 0});
  files.push_back({"a11.ent.gz", {m}});
  m1.clear();
  m2.clear();
  add_line(&m1, "A", 30, 0, 0, 15);
  add_line(&m2, "A", 30, 0.2, 0, 15);
  files.push_back({"a12_gap_nmr.mmcif.gz", {m1, m2}});
  return files;
}

bool is_cif(const std::string &name) {
  // Searching the whole name lets a10.cif.gz count as mmCIF. The second search is needed because
  // ".mmcif" does not contain ".cif": an m follows the dot.
  return name.find(".cif") != std::string::npos || name.find(".mmcif") != std::string::npos;
}

/* The structure files of a folder, as a shell's *.pdb *.ent *.cif ... would
 * list them: by name, results and tables left out by their extensions. */
std::vector<std::string> structure_files(const std::string &dir) {
  std::vector<std::string> names;
  for (const auto &e : std::filesystem::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    for (const char *ext :
         {".pdb", ".ent", ".cif", ".mmcif", ".pdb.gz", ".ent.gz", ".cif.gz", ".mmcif.gz"}) {
      const std::string x = ext;
      // The size test keeps the subtraction from wrapping below zero and leaves out a name that is
      // nothing but an extension. Results such as BU__a01_knot.txt and k.tsv match no suffix.
      if (n.size() > x.size() && n.compare(n.size() - x.size(), x.size(), x) == 0) {
        names.push_back(n);
        break;
      }
    }
  }
  // directory_iterator gives no fixed order; sorting makes the argument order, and with it the
  // tables of two runs, comparable.
  std::sort(names.begin(), names.end());
  return names;
}

// Turns a tab-separated table into one map per data row, keyed by the header names, so the tests
// do not depend on column positions. Empty text gives no rows.
std::vector<std::map<std::string, std::string>> table_rows(const std::string &text) {
  std::vector<std::map<std::string, std::string>> rows;
  const std::vector<std::string> lines = run_lines(text);
  if (lines.empty()) return rows;
  auto fields = [](const std::string &l) {
    std::vector<std::string> f;
    size_t at = 0;
    for (;;) {
      const size_t tab = l.find('\t', at);
      // Empty fields are kept, because dropping one would shift later values under the wrong
      // heading: "a", tab, tab, "b" gives "a", "" and "b".
      f.push_back(l.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    return f;
  };
  const std::vector<std::string> head = fields(lines[0]);
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> f = fields(lines[i]);
    std::map<std::string, std::string> row;
    // A short row lacks the keys of its missing columns, and row.at() in the tests then throws and
    // fails the test instead of reading an empty value.
    for (size_t k = 0; k < head.size() && k < f.size(); ++k) row[head[k]] = f[k];
    rows.push_back(row);
  }
  return rows;
}

// Writes the batch into a fresh folder for each test and runs the programs there, so files are
// named without a path.
class StructureBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = run_temp_dir("batch");
    for (const entry &e : batch()) {
      const std::string text = is_cif(e.name) ? cif_text(e.models) : pdb_text(e.models);
      const std::string path = dir + "/" + e.name;
      if (e.name.size() > 3 && e.name.compare(e.name.size() - 3, 3, ".gz") == 0)
        ASSERT_TRUE(write_gz(path, text)) << path;
      else
        run_write(path, text);
    }
    // Listed before any program runs, so it holds the inputs alone; the second-run test compares a
    // later listing with it.
    files = structure_files(dir);
  }
  /* TORVEX_KEEP_BATCH=1 keeps the folder to look at its tables. */
  void TearDown() override {
    if (getenv("TORVEX_KEEP_BATCH"))
      printf("batch folder kept: %s\n", dir.c_str());
    else
      run_remove_dir(dir);
  }
  std::string dir;
  std::vector<std::string> files;
};

} // namespace

TEST_F(StructureBatch, EveryFormatInOneRunWithFileModelAndChainColumns) {
  // A count of twelve shows that every extension in the batch was recognised by structure_files.
  ASSERT_EQ(files.size(), 12u);
  std::vector<std::string> args = {"-r", "1", "-o", "id.tsv"};
  args.insert(args.end(), files.begin(), files.end());
  const run_result r = run_program("Torvex_identify", args, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("holds no configuration"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("a10.cif.gz: 1 polymer chain without a protein trace of 3 or more "
                       "residues skipped (nucleic acids, peptides)\n"),
            std::string::npos)
      << r.err;
  // The skip message starts with the file name and a count, as for a10.cif.gz above; a01_knot.pdb
  // has a water chain but must not produce one.
  EXPECT_EQ(r.err.find("a01_knot.pdb: 1 "), std::string::npos) << "water is not counted";
  const auto rows = table_rows(run_read(dir + "/id.tsv"));
  /* configurations: 2+1+2+1+2+4+2+1+1+1+1+2 */
  ASSERT_EQ(rows.size(), 20u);
  std::set<std::string> seen;
  for (const auto &row : rows) {
    seen.insert(row.at("file"));
    EXPECT_FALSE(row.at("chain").empty());
    EXPECT_FALSE(row.at("first_res").empty());
  }
  // Equal sets mean that each file gave at least one row and that the file column repeats the
  // names as they were passed.
  EXPECT_EQ(seen, std::set<std::string>(files.begin(), files.end()));
  std::set<std::string> nmr_models;
  // Model and chain are joined, so "2B" is chain B of model 2; the set has four members when both
  // chains of both models are told apart.
  for (const auto &row : rows)
    if (row.at("file") == "a06_nmr.cif") nmr_models.insert(row.at("model") + row.at("chain"));
  EXPECT_EQ(nmr_models, (std::set<std::string>{"1A", "1B", "2A", "2B"}));
}

TEST_F(StructureBatch, SplitPiecesKeepTheirMoleculeAndASecondRunWorks) {
  std::vector<std::string> args = {"-b", "-r", "1", "--gaps", "split", "-o", "k.tsv"};
  args.insert(args.end(), files.begin(), files.end());
  const run_result r = run_program("Torvex_linear", args, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(run_exists(dir + "/BU__a01_knot.txt"));
  const auto rows = table_rows(run_read(dir + "/k.tsv"));
  /* a07_gap.pdb: chain A (molecule 1) whole, chain B in two pieces, both molecule 2 */
  std::vector<std::string> pieces;
  for (const auto &row : rows) {
    EXPECT_FALSE(row.at("first_res").empty());
    EXPECT_FALSE(row.at("last_res").empty());
    if (row.at("file") == "a07_gap.pdb" && row.at("chain") == "B") {
      EXPECT_EQ(row.at("molecule"), "2");
      pieces.push_back(row.at("first_res") + "-" + row.at("last_res"));
    }
  }
  // Chain B has 30 residues with a jump after the 12th: 12 in the first piece, then 18 numbered
  // from 16 to 33. The vector also fixes the order of the pieces.
  EXPECT_EQ(pieces, (std::vector<std::string>{"1-12", "16-33"}));
  // These are the files built with the trefoil curve. One row naming 3_1 with a start residue is
  // enough, since other chains or pieces of the same file are unknotted.
  for (const char *knotted : {"a01_knot.pdb", "a02_knot.ent", "a03_knot.cif", "a05_nmr.pdb",
                              "a07_gap.pdb", "a09.pdb.gz", "a11.ent.gz"}) {
    bool trefoil = false;
    for (const auto &row : rows)
      trefoil = trefoil || (row.at("file") == knotted && row.at("knot") == "3_1" &&
                            !row.at("start_res").empty());
    EXPECT_TRUE(trefoil) << knotted;
  }
  /* The same folder again: the results are no input of the second run. */
  const std::vector<std::string> again = structure_files(dir);
  EXPECT_EQ(again, files);
  args = {"-b", "-r", "1", "--gaps", "split", "-o", "k2.tsv"};
  args.insert(args.end(), again.begin(), again.end());
  const run_result second = run_program("Torvex_linear", args, dir);
  ASSERT_EQ(second.status, 0) << second.err;
  // Same seed, options and inputs, so the two tables must agree byte for byte although the folder
  // now holds the first run's results.
  EXPECT_EQ(run_read(dir + "/k2.tsv"), run_read(dir + "/k.tsv"));
}

/* Chains and models a file does not have are named with those it has. */
TEST_F(StructureBatch, UnknownChainOrModelListsWhatThereIs) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // A selection that leaves nothing ends with status 1, while an unknown chain beside a valid one
  // is just a warning with status 0. The messages list protein chains, so the water chain W of
  // a01_knot.pdb is absent from "A, B".
  const Case cases[] = {
      {{"--chain", "Q", "a01_knot.pdb"},
       1,
       "a01_knot.pdb: no protein chain in the chains and models selected (no amino-acid residues "
       "with a CA atom); no chain Q in the file, whose protein chains are A, B ***"},
      {{"--chain", "A", "--chain", "Q", "a01_knot.pdb"},
       0,
       "Warning: a01_knot.pdb: no chain Q; its protein chains are A, B\n"},
      {{"--model", "3", "a05_nmr.pdb"}, 1, "no model 3 in the file, whose models are 1, 2 ***"},
  };
  for (const Case &c : cases) {
    const run_result r = run_program("Torvex_identify", c.args, dir);
    EXPECT_EQ(r.status, c.status) << c.args[1] << "\n" << r.err;
    // err is matched as a part of stderr, so other text around it is allowed; args[1], the chain
    // or model asked for, labels a failure.
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args[1] << "\n" << r.err;
  }
}
