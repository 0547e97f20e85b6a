/* KNT_structure and structure input of the programs: PDB and mmCIF files
 * written here (two chains, a gap, an alternate location, an insertion
 * code, water and a ligand) read into the right traces and residues. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "KNT_structure.h"
#include "torvex/error.h"
#include "protein_fixtures.h"
#include "run.h"

namespace {

struct atom_row {
  const char *rec, *name;
  char alt;
  const char *res;
  char chain;
  int num;
  char icode;
  double x, y, z;
};

/* Chain A: a shallow trefoil, residue 3 in two alternate locations (A
 * first), residue 5A inserted after 5. Chain B: 20 residues along a line
 * with a break (10 A) after residue 10, numbered on from 14. A ligand in
 * chain A, water in chain W. */
std::vector<atom_row> structure_rows(curve_pts *trefoil_out) {
  int f, l;
  curve_pts a = prot_open_knot(2, kProtTrefoil, 12, 3, 12, &f, &l);
  double longest = 0.0; /* bonds of the fixture vary about 3.8: none may look like a break */
  for (size_t i = 1; i < a.size(); ++i) {
    double d = 0.0;
    for (int c = 0; c < 3; ++c) d += (a[i][c] - a[i - 1][c]) * (a[i][c] - a[i - 1][c]);
    longest = std::max(longest, std::sqrt(d));
  }
  for (auto &p : a)
    for (double &v : p) v *= 4.0 / longest;
  *trefoil_out = a;
  std::vector<atom_row> rows;
  for (size_t i = 0; i < a.size(); ++i) {
    const int k = (int)i;
    int num = k < 5 ? k + 1 : k; /* beads 0..4: 1..5; bead 5: 5A; then 6, 7, ... */
    char icode = k == 5 ? 'A' : ' ';
    if (k == 5) num = 5;
    rows.push_back({"ATOM", "N", ' ', "ALA", 'A', num, icode, a[i][0] + 1, a[i][1], a[i][2]});
    if (k == 2) {
      rows.push_back({"ATOM", "CA", 'A', "ALA", 'A', num, icode, a[i][0], a[i][1], a[i][2]});
      rows.push_back({"ATOM", "CA", 'B', "ALA", 'A', num, icode, a[i][0] + 0.5, a[i][1], a[i][2]});
    } else
      rows.push_back({"ATOM", "CA", ' ', "ALA", 'A', num, icode, a[i][0], a[i][1], a[i][2]});
  }
  rows.push_back({"HETATM", "C1", ' ', "HEM", 'A', 900, ' ', 0, 0, 0});
  for (int i = 0; i < 20; ++i) {
    const double x = 200 + 3.8 * i + (i >= 10 ? 6.2 : 0.0);
    const int num = i < 10 ? i + 1 : i + 4;
    rows.push_back({"ATOM", "CA", ' ', "GLY", 'B', num, ' ', x, 0.3 * (i % 2), 0.2 * (i % 3)});
  }
  rows.push_back({"HETATM", "O", ' ', "HOH", 'W', 1, ' ', 50, 50, 50});
  return rows;
}

std::string pdb_text(const std::vector<atom_row> &rows) {
  std::string out = "HEADER    TEST STRUCTURE\n";
  char line[128];
  int serial = 1;
  for (const atom_row &r : rows) {
    snprintf(line, sizeof line,
             "%-6s%5d  %-3s%c%3s %c%4d%c   %8.3f%8.3f%8.3f  1.00 20.00           %c\n", r.rec,
             serial++, r.name, r.alt, r.res, r.chain, r.num, r.icode, r.x, r.y, r.z, r.name[0]);
    out += line;
  }
  return out + "END\n";
}

std::string cif_text(const std::vector<atom_row> &rows) {
  std::string out =
      "data_TEST\n#\nloop_\n_atom_site.group_PDB\n_atom_site.id\n_atom_site.type_symbol\n"
      "_atom_site.label_atom_id\n_atom_site.label_alt_id\n_atom_site.label_comp_id\n"
      "_atom_site.label_asym_id\n_atom_site.label_seq_id\n_atom_site.pdbx_PDB_ins_code\n"
      "_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n_atom_site.occupancy\n"
      "_atom_site.B_iso_or_equiv\n_atom_site.auth_seq_id\n_atom_site.auth_asym_id\n"
      "_atom_site.pdbx_PDB_model_num\n";
  char line[256];
  int serial = 1;
  for (const atom_row &r : rows) {
    const bool het = r.rec[0] == 'H';
    snprintf(line, sizeof line, "%s %d %c %s %c %s %c %s %c %.3f %.3f %.3f 1.00 20.00 %d %c 1\n",
             het ? "HETATM" : "ATOM", serial++, r.name[0], r.name, r.alt == ' ' ? '.' : r.alt,
             r.res, r.chain, het ? "." : std::to_string(r.num).c_str(),
             r.icode == ' ' ? '?' : r.icode, r.x, r.y, r.z, r.num, r.chain);
    out += line;
  }
  return out + "#\n";
}

class StructureFiles : public ::testing::TestWithParam<KNTS_kind> {
 protected:
  void SetUp() override {
    dir = run_temp_dir("structure");
    rows = structure_rows(&trefoil);
    path = dir + (GetParam() == KNTS_PDB ? "/two.pdb" : "/two.cif");
    run_write(path, GetParam() == KNTS_PDB ? pdb_text(rows) : cif_text(rows));
  }
  void TearDown() override { run_remove_dir(dir); }
  std::string dir, path;
  std::vector<atom_row> rows;
  curve_pts trefoil;
};

TEST_P(StructureFiles, ChainsResiduesFirstAltlocAndGaps) {
  KNTS_kind kind;
  ASSERT_TRUE(KNTS_detect(path.c_str(), &kind));
  EXPECT_EQ(kind, GetParam());
  const KNTS_structure st = KNTS_read(path.c_str(), kind, KNTS_options());
  ASSERT_EQ(st.traces.size(), 2u);
  EXPECT_EQ(st.skipped, 0); /* water and the ligand are no polymer chains */
  EXPECT_EQ(st.protein_chains, (std::vector<std::string>{"A", "B"}));
  const KNTS_trace &a = st.traces[0], &b = st.traces[1];
  EXPECT_EQ(a.chain, "A");
  ASSERT_EQ(a.ca.size(), trefoil.size());
  EXPECT_EQ(a.residues[4], "5");
  EXPECT_EQ(a.residues[5], "5A");
  EXPECT_EQ(a.residues[6], "6");
  EXPECT_DOUBLE_EQ(std::round(a.ca[2][0] * 1000), std::round(trefoil[2][0] * 1000)); /* altloc A */
  EXPECT_TRUE(a.gaps.empty());
  EXPECT_EQ(b.chain, "B");
  ASSERT_EQ(b.ca.size(), 20u);
  ASSERT_EQ(b.gaps.size(), 1u);
  EXPECT_EQ(b.gaps[0].before, "10");
  EXPECT_EQ(b.gaps[0].after, "14");
  EXPECT_NEAR(b.gaps[0].distance, 10.0, 0.01);

  KNTS_options split;
  split.split_gaps = true;
  const KNTS_structure pieces = KNTS_read(path.c_str(), kind, split);
  ASSERT_EQ(pieces.traces.size(), 3u);
  EXPECT_EQ(pieces.traces[1].residues.front(), "1");
  EXPECT_EQ(pieces.traces[1].residues.back(), "10");
  EXPECT_EQ(pieces.traces[2].residues.front(), "14");
  EXPECT_EQ(pieces.traces[1].chain_index, pieces.traces[2].chain_index); /* one molecule */
  EXPECT_NE(pieces.traces[0].chain_index, pieces.traces[1].chain_index);

  KNTS_options only_b;
  only_b.chains = {"B"};
  const KNTS_structure sel = KNTS_read(path.c_str(), kind, only_b);
  ASSERT_EQ(sel.traces.size(), 1u);
  EXPECT_EQ(sel.traces[0].chain, "B");

  /* A chain the file does not have: listed with those it has. */
  KNTS_options with_q;
  with_q.chains = {"B", "Q"};
  EXPECT_EQ(KNTS_read(path.c_str(), kind, with_q).missing_chains, std::vector<std::string>{"Q"});
  KNTS_options only_q;
  only_q.chains = {"Q"};
  try {
    KNTS_read(path.c_str(), kind, only_q);
    ADD_FAILURE() << "chain Q read";
  } catch (const torvex::Error &e) {
    EXPECT_NE(std::string(e.what()).find("no chain Q in the file, whose protein chains are A, B"),
              std::string::npos)
        << e.what();
  }
}

TEST_P(StructureFiles, LocatorTableCarriesChainAndResidues) {
  const std::string name = path.substr(dir.size() + 1);
  const run_result r =
      run_program("Torvex_linear", {"-b", "-e", "-r", "2", "-o", "k.tsv", name}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("model 1 chain B: chain break between residues 10 and 14 (CA-CA 10.01 A): "
                       "joined straight"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("without a protein trace"), std::string::npos) << r.err; /* water */
  EXPECT_EQ(r.err.find("holds no configuration"), std::string::npos) << r.err;
  const std::vector<std::string> lines = run_lines(run_read(dir + "/k.tsv"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "frame\ttimestep\tmolecule\tbeads\tadet1\tadet2\tknot\tcandidates\tsearch\tstart\tend\t"
            "length\tchain\tstart_res\tend_res\tfile\tmodel\tfirst_res\tlast_res");
  const std::vector<std::string> a = run_tokens(lines[1]);
  ASSERT_EQ(a.size(), 18u) << lines[1]; /* no timestep field among the tokens */
  EXPECT_EQ(a[14], name);
  EXPECT_EQ(a[15], "1");
  EXPECT_EQ(a[16], "1");
  EXPECT_EQ(a[17], std::to_string(trefoil.size() - 1)); /* residues 1..5, 5A, 6.. */
  EXPECT_EQ(a[5], "3_1");
  EXPECT_EQ(a[11], "A");
  /* bead numbers to residue labels: bead k is residue k+1 up to 5, 5A, then k */
  const int start = std::stoi(a[8]), end = std::stoi(a[9]);
  auto label = [](int k) {
    return k < 5 ? std::to_string(k + 1) : k == 5 ? std::string("5A") : std::to_string(k);
  };
  EXPECT_EQ(a[12], label(start));
  EXPECT_EQ(a[13], label(end));
  EXPECT_NE(lines[2].find("\tUN\tUN|11n_34|11n_42\t\t\t\t\tB\t\t"), std::string::npos) << lines[2];
  /* The worker processes get the residue labels with their chains. */
  const run_result one =
      run_program("Torvex_linear", {"-b", "-e", "-r", "2", "-j", "1", "-o", "j1.tsv", name}, dir);
  const run_result two =
      run_program("Torvex_linear", {"-b", "-e", "-r", "2", "-j", "2", "-o", "j2.tsv", name}, dir);
  ASSERT_EQ(one.status, 0) << one.err;
  ASSERT_EQ(two.status, 0) << two.err;
  EXPECT_EQ(run_read(dir + "/j2.tsv"), run_read(dir + "/j1.tsv"));
  EXPECT_NE(run_read(dir + "/j2.tsv").find("\tA\t"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Formats, StructureFiles, ::testing::Values(KNTS_PDB, KNTS_CIF));

/* An NMR entry: every model is a frame, its chains molecules 1, 2, ... */
TEST(StructureInput, ModelsAreFrames) {
  const std::string dir = run_temp_dir("structure");
  std::string text;
  char line[128];
  int serial = 1;
  for (int model = 1; model <= 2; ++model) {
    text += "MODEL        " + std::to_string(model) + "\n";
    for (char chain : {'A', 'B'})
      for (int i = 0; i < 6; ++i) {
        snprintf(line, sizeof line,
                 "ATOM  %5d  CA  GLY %c%4d    %8.3f%8.3f%8.3f  1.00 20.00           C\n", serial++,
                 chain, i + 1, 3.8 * i, chain == 'A' ? 0.4 * (i % 2) : 20.0, 0.1 * model * i);
        text += line;
      }
    text += "ENDMDL\n";
  }
  run_write(dir + "/nmr.pdb", text + "END\n");
  const run_result second =
      run_program("Torvex_identify", {"--model", "2", "-o", "m2.tsv", "nmr.pdb"}, dir);
  ASSERT_EQ(second.status, 0) << second.err;
  const std::vector<std::string> m2 = run_lines(run_read(dir + "/m2.tsv"));
  ASSERT_EQ(m2.size(), 3u); /* model 2 alone: frame 0, both chains */
  EXPECT_EQ(m2[1].rfind("0\t\t1\t6\t", 0), 0u) << m2[1];
  const run_result r = run_program("Torvex_identify", {"-r", "1", "-o", "t.tsv", "nmr.pdb"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = run_lines(run_read(dir + "/t.tsv"));
  ASSERT_EQ(lines.size(), 5u);
  const char *expected[] = {"0\t\t1\t6\t", "0\t\t2\t6\t", "1\t\t1\t6\t", "1\t\t2\t6\t"};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(lines[k + 1].rfind(expected[k], 0), 0u) << lines[k + 1];
  EXPECT_NE(lines[4].find("\tB\t\t"), std::string::npos) << lines[4];
  run_remove_dir(dir);
}

TEST(StructureInput, UnreadableAndEmptyFilesNameTheFile) {
  const std::string dir = run_temp_dir("structure");
  run_write(dir + "/bad.cif", "data_X\nloop_\n_atom_site.id\n'unterminated\n");
  run_write(
      dir + "/water.pdb",
      "HETATM    1  O   HOH W   1      50.000  50.000  50.000  1.00 20.00           O\nEND\n");
  const run_result bad = run_program("Torvex_linear", {"bad.cif"}, dir);
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("bad.cif: not readable as mmCIF"), std::string::npos) << bad.err;
  const run_result water = run_program("Torvex_identify", {"water.pdb"}, dir);
  EXPECT_EQ(water.status, 1);
  EXPECT_NE(water.err.find("water.pdb: no protein chain (no amino-acid residues with a CA atom)"),
            std::string::npos)
      << water.err;
  run_remove_dir(dir);
}

/* Bytes the structure parser cannot take safely (above 0x7f in a record or
 * a residue name) and a file without a data block are refused with a
 * framed message naming the file, never reach the parser. */
TEST(StructureInput, BytesTheParserCannotTakeAreRefused) {
  const std::string dir = run_temp_dir("structure");
  curve_pts trefoil;
  std::vector<atom_row> rows = structure_rows(&trefoil);
  std::string cif = cif_text(rows);
  const size_t ala = cif.find(" ALA ");
  ASSERT_NE(ala, std::string::npos);
  cif.replace(ala + 1, 3, "'\xc3\x84L'"); /* quoted: the tokenizer takes any byte there */
  struct Case {
    const char *name, *text, *says;
  };
  const Case cases[] = {
      {"u.pdb",
       "\xf3"
       "ABC\n",
       "u.pdb: line 1: byte 0xF3 in a PDB record (PDB files are ASCII)"},
      {"atom.pdb",
       "ATOM      1  CA  \xe4LA A   1       0.000   0.000   0.000  1.00 20.00           C\n",
       "atom.pdb: line 1: byte 0xE4 in a PDB record"},
      {"empty.cif", "",
       "empty.cif: not readable as mmCIF: no data block (an mmCIF file starts with "
       "data_)"},
      {"name.cif", cif.c_str(),
       "name.cif: byte 0xC3 in _atom_site.label_comp_id (mmCIF names are "
       "ASCII)"},
  };
  for (const Case &c : cases) {
    run_write(dir + "/" + c.name, c.text);
    const run_result r = run_program("Torvex_identify", {"-r", "1", c.name}, dir);
    EXPECT_EQ(r.status, 1) << c.name; /* a framed refusal ends with status 1 */
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << "\n" << r.err;
    EXPECT_EQ(r.err.find("_M_range_check"), std::string::npos) << c.name;
  }
  run_remove_dir(dir);
}

/* Text the parser copes with once screened (non-ASCII free text, a NUL
 * that would make it take the next line for the rest of this one, a short
 * SSBOND line whose distance field runs past the line, negative residue
 * numbers) leaves the traces as they are without it. */
TEST(StructureInput, ScreenedLinesLeaveTheTracesAlone) {
  const std::string dir = run_temp_dir("structure");
  curve_pts trefoil;
  std::vector<atom_row> rows = structure_rows(&trefoil);
  for (atom_row &r : rows) r.num -= 8; /* residues -7, -6, ... */
  const std::string plain = pdb_text(rows);
  std::string extra = plain;
  extra.insert(extra.find('\n') + 1,
               "REMARK   1 AUTH   M\xc3\xbcLLER\n"
               "SSBOND   1 CYS A    6    CYS A  127                          1555   1555 -\n"
               "LINK         C   ALA A   1                 N   ALA A   2                  -");
  extra.insert(extra.find("LINK") + 76, "\n");
  extra.insert(extra.find("ATOM"), std::string("REMARK   2 A NUL \0 IN TEXT\n", 27));
  run_write(dir + "/plain.pdb", plain);
  run_write(dir + "/extra.pdb", extra);
  const KNTS_structure a = KNTS_read((dir + "/plain.pdb").c_str(), KNTS_PDB, KNTS_options());
  const KNTS_structure b = KNTS_read((dir + "/extra.pdb").c_str(), KNTS_PDB, KNTS_options());
  ASSERT_EQ(a.traces.size(), b.traces.size());
  ASSERT_FALSE(a.traces.empty());
  EXPECT_EQ(a.traces[0].residues.front(), "-7");
  for (size_t t = 0; t < a.traces.size(); ++t) {
    EXPECT_EQ(a.traces[t].chain, b.traces[t].chain);
    EXPECT_EQ(a.traces[t].residues, b.traces[t].residues);
    EXPECT_EQ(a.traces[t].ca, b.traces[t].ca);
  }
  EXPECT_EQ(a.skipped, b.skipped);
  run_remove_dir(dir);
}

} // namespace
