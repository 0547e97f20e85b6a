/* KNT_traj: formats, frames, molecules, unwrapping and the readers' refusals. */
#include <gtest/gtest.h>

#include "as_program.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "KNT_traj.h"
#include "run.h"

namespace {

// Writes small trajectory files with known coordinates, reads them back through the KNTT reader
// and compares chains, frame numbers, timesteps, boxes and messages. found_snapshot wraps loops
// into a box and prints them in the requested columns, read_all drains a reader over one or more
// files, and expect_chain compares the result with the loops that went in. The collected chains
// belong to the test, which frees them with release after its last comparison. Refusal tests send
// broken text through the same read_all inside a death test and match the message.
struct pt {
  double x, y, z;
};

/* A closed wobbly loop of n beads about (cx, cy, cz), wide enough to cross
 * the walls of a box of edge 6. */
std::vector<pt> found_loop(int n, double cx, double cy, double cz) {
  std::vector<pt> p;
  for (int i = 0; i < n; ++i) {
    double t = 2 * M_PI * i / n;
    // Bead n would fall on bead 0, so no closing point is repeated. With n = 12 a bond spans about
    // 2.1 in the xy plane and 1 in z, under half the box.
    p.push_back({cx + 4 * cos(t), cy + 4 * sin(t), cz + cos(3 * t)});
  }
  return p;
}

/* Box: origin lo, edge vectors a = (lx,0,0), b = (xy,ly,0), c = (xz,yz,lz). */
struct found_box {
  double lo[3] = {-3, -3, -3};
  double len[3] = {6, 6, 6};
  double xy = 0, xz = 0, yz = 0;
  bool tilted() const { return xy != 0 || xz != 0 || yz != 0; }
  /* Fractional coordinates of p relative to the box. */
  void frac(const pt &p, double f[3]) const {
    double r[3] = {p.x - lo[0], p.y - lo[1], p.z - lo[2]};
    // The edge vectors form a triangular system, so z is solved first and fed into y, then both
    // into x. In the tilted box the point (0, 0, 0) gives r = (3, 3, 3), f[2] = 0.5, f[1] = (3 -
    // 0.375) / 6 = 0.4375 and f[0] = (3 - 0.65625 + 0.5) / 6, about 0.474.
    f[2] = r[2] / len[2];
    f[1] = (r[1] - yz * f[2]) / len[1];
    f[0] = (r[0] - xy * f[1] - xz * f[2]) / len[0];
  }
  void cart(const double f[3], double r[3]) const {
    r[0] = lo[0] + f[0] * len[0] + f[1] * xy + f[2] * xz;
    r[1] = lo[1] + f[1] * len[1] + f[2] * yz;
    r[2] = lo[2] + f[2] * len[2];
  }
  std::string bounds() const {
    char s[256];
    if (!tilted()) {
      snprintf(s, sizeof s, "ITEM: BOX BOUNDS pp pp pp\n%g %g\n%g %g\n%g %g\n", lo[0],
               lo[0] + len[0], lo[1], lo[1] + len[1], lo[2], lo[2] + len[2]);
      return s;
    }
    // For a tilted cell a LAMMPS dump gives the bounding box, and the reader has to take the tilts
    // out again. With xy = 1.5, xz = -1 and yz = 0.75, x runs from -3 - 1 = -4 to 3 + 1.5 = 4.5
    // and y from -3 to 3.75.
    double xlo = lo[0] + std::min(std::min(0.0, xy), std::min(xz, xy + xz));
    double xhi = lo[0] + len[0] + std::max(std::max(0.0, xy), std::max(xz, xy + xz));
    double ylo = lo[1] + std::min(0.0, yz), yhi = lo[1] + len[1] + std::max(0.0, yz);
    snprintf(s, sizeof s,
             "ITEM: BOX BOUNDS xy xz yz pp pp pp\n%.17g %.17g %g\n%.17g %.17g %g\n%g %g %g\n", xlo,
             xhi, xy, ylo, yhi, xz, lo[2], lo[2] + len[2], yz);
    return s;
  }
};

/* A dump snapshot of the given molecules, atoms written in a scrambled
 * order; columns is the ATOMS column list (id, mol, type, x y z, xs ys zs,
 * xu yu zu, xsu ysu zsu, ix iy iz). */
std::string found_snapshot(long long ts, const std::vector<std::vector<pt>> &mols,
                           const std::string &columns, const found_box &box) {
  std::vector<std::string> names = run_tokens(columns);
  struct row {
    int mol, bead, id;
  };
  std::vector<row> rows;
  int id = 1;
  // Ids run on across molecules in bead order: loops of 12 and 9 beads get ids 1 to 12 and 13 to
  // 21. Tests without a mol column rely on this to cut chains by id.
  for (size_t m = 0; m < mols.size(); ++m)
    for (size_t b = 0; b < mols[m].size(); ++b) rows.push_back({int(m), int(b), id++});
  std::string atoms;
  const size_t n = rows.size();
  for (size_t k = 0; k < n; ++k) {
    // For n = 21 the rows come out as 3, 16, 8 and so on, each once. A count divisible by 13 would
    // repeat some atoms and leave others out.
    const row &r = rows[(k * 13 + 3) % n]; /* 13 is prime to the counts used */
    const pt &p = mols[r.mol][r.bead];
    double f[3], w[3], fw[3];
    box.frac(p, f);
    long img[3];
    for (int c = 0; c < 3; ++c) {
      // floor and not a plain cast, because images can be negative: f = -0.25 gives image -1 and
      // wrapped part 0.75, where truncation would give image 0 and leave -0.25 outside the cell.
      img[c] = static_cast<long>(floor(f[c]));
      fw[c] = f[c] - img[c];
    }
    box.cart(fw, w);
    std::string line;
    char v[64];
    // A name not tested for falls into the last branch, which takes its second letter as an axis,
    // so columns may hold only the names listed above.
    for (const std::string &name : names) {
      if (name == "id")
        snprintf(v, sizeof v, "%d", r.id);
      else if (name == "mol")
        snprintf(v, sizeof v, "%d", r.mol + 1);
      else if (name == "type")
        snprintf(v, sizeof v, "1");
      else if (name == "x" || name == "y" || name == "z")
        snprintf(v, sizeof v, "%.17g", w[name[0] - 'x']);
      else if (name == "xu" || name == "yu" || name == "zu")
        snprintf(v, sizeof v, "%.17g", name[0] == 'x' ? p.x : name[0] == 'y' ? p.y : p.z);
      else if (name == "xs" || name == "ys" || name == "zs")
        snprintf(v, sizeof v, "%.17g", fw[name[0] - 'x']);
      else if (name == "xsu" || name == "ysu" || name == "zsu")
        snprintf(v, sizeof v, "%.17g", f[name[0] - 'x']);
      else
        snprintf(v, sizeof v, "%ld", img[name[1] - 'x']);
      line += (line.empty() ? "" : " ") + std::string(v);
    }
    atoms += line + "\n";
  }
  return "ITEM: TIMESTEP\n" + std::to_string(ts) + "\nITEM: NUMBER OF ATOMS\n" + std::to_string(n) +
         "\n" + box.bounds() + "ITEM: ATOMS " + columns + "\n" + atoms;
}

struct found_dir {
  std::string dir = run_temp_dir("traj");
  ~found_dir() { run_remove_dir(dir); }
  std::string file(const std::string &name, const std::string &text) {
    std::string path = dir + "/" + name;
    run_write(path, text);
    return path;
  }
};

// ring is 1 for closed chains and 0 for open ones; n is the number of beads per chain, with 0
// leaving the split to the mol column or taking the frame as one chain.
std::vector<KNTT_conf> read_all(const std::vector<std::string> &files, KNTT_format fmt, int ring,
                                int n) {
  std::vector<const char *> names;
  for (const auto &f : files) names.push_back(f.c_str());
  KNTT_reader *r = KNTT_alloc(names.data(), int(names.size()), fmt, ring, n);
  std::vector<KNTT_conf> out;
  // c is reused for each call, and the copies in out keep the chain pointers. The chains outlive
  // KNTT_free: the tests read them after read_all has returned.
  KNTT_conf c;
  while (KNTT_next(r, &c)) out.push_back(c);
  EXPECT_DOUBLE_EQ(KNTT_bytes_done(r), KNTT_bytes_total(r));
  KNTT_free(r);
  return out;
}

void expect_chain(const KNTT_conf &c, const std::vector<pt> &p) {
  // Fatal only inside this helper: it keeps the loop from reading past a shorter chain, and the
  // calling test goes on.
  ASSERT_EQ(c.chain->len, int(p.size()));
  for (size_t i = 0; i < p.size(); ++i) {
    EXPECT_NEAR(c.chain->coord[i][0], p[i].x, 1e-9) << "bead " << i;
    EXPECT_NEAR(c.chain->coord[i][1], p[i].y, 1e-9) << "bead " << i;
    EXPECT_NEAR(c.chain->coord[i][2], p[i].z, 1e-9) << "bead " << i;
  }
}

void release(std::vector<KNTT_conf> &v) {
  // The vector keeps its stale pointers, so it must not be read or released again before it is
  // reassigned.
  for (auto &c : v) KNTfree_arc(c.chain);
}

struct column_case {
  const char *columns;
  found_box box;
};

found_box tilted_box() {
  found_box b;
  b.xy = 1.5;
  b.xz = -1.0;
  b.yz = 0.75;
  return b;
}

class DumpColumns : public ::testing::TestWithParam<column_case> {};

} // namespace

/* Every coordinate flavour, orthogonal and tilted, gives back the unwrapped
 * loops in bead order whatever the atom order in the file. */
TEST_P(DumpColumns, UnwrapsEveryMoleculeInIdOrder) {
  found_dir d;
  std::vector<std::vector<pt>> mols = {found_loop(12, 0, 0, 0), found_loop(9, 2, -1, 4)};
  const found_box &box = GetParam().box;
  std::string f = d.file("a.lammpstrj", found_snapshot(500, mols, GetParam().columns, box) +
                                            found_snapshot(600, mols, GetParam().columns, box));
  std::vector<KNTT_conf> c = read_all({f}, KNTT_LAMMPS, 1, 0);
  ASSERT_EQ(c.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    // Configurations come frame by frame and by molecule within a frame, so k = 0..3 stands for
    // (frame, molecule) = (0, 1), (0, 2), (1, 1), (1, 2).
    EXPECT_EQ(c[k].frame, k / 2);
    EXPECT_EQ(c[k].timestep, 500 + 100 * (k / 2));
    EXPECT_TRUE(c[k].has_timestep);
    EXPECT_EQ(c[k].molecule, k % 2 + 1);
    EXPECT_EQ(c[k].chain->arc_type, 'R');
    EXPECT_EQ(c[k].chain->end, c[k].chain->len);
    expect_chain(c[k], mols[k % 2]);
  }
  release(c);
}

// Wrapped columns (x, xs) need image flags beside them, unwrapped ones (xu, xsu) do not. The order
// of id, mol and type varies, so columns have to be found by name. The tilted cases use wrapped
// columns, where one image step along b also shifts x by xy.
INSTANTIATE_TEST_SUITE_P(KNTtraj, DumpColumns,
                         ::testing::Values(column_case{"id mol type x y z ix iy iz", found_box()},
                                           column_case{"id type mol xu yu zu", found_box()},
                                           column_case{"id mol xs ys zs ix iy iz", found_box()},
                                           column_case{"mol id xsu ysu zsu", found_box()},
                                           column_case{"id mol type x y z ix iy iz", tilted_box()},
                                           column_case{"id mol xs ys zs ix iy iz", tilted_box()}));

TEST(KNTtraj, HandsOutTheCellAndItsPeriodicAxes) {
  found_dir d;
  const std::string atoms = "ITEM: ATOMS id mol xu yu zu\n1 1 0 0 0\n2 1 1 0 0\n3 1 0 1 0\n";
  const std::string head = "ITEM: TIMESTEP\n0\nITEM: NUMBER OF ATOMS\n3\n";
  // Of these flags only pp makes an axis periodic; a bounds header without flags counts as
  // periodic on all three.
  struct flags_case {
    const char *bounds;
    int periodic[3];
  } cases[] = {{"ITEM: BOX BOUNDS pp pp pp\n", {1, 1, 1}},
               {"ITEM: BOX BOUNDS ff pp fm\n", {0, 1, 0}},
               {"ITEM: BOX BOUNDS\n", {1, 1, 1}}};
  for (const flags_case &c : cases) {
    SCOPED_TRACE(c.bounds);
    const std::string f = d.file("a.dump", head + c.bounds + "-1 4\n0 5\n2 8\n" + atoms);
    std::vector<KNTT_conf> confs = read_all({f}, KNTT_LAMMPS, 1, 0);
    ASSERT_EQ(confs.size(), 1u);
    EXPECT_EQ(confs[0].has_box, 1);
    for (int k = 0; k < 3; k++) EXPECT_EQ(confs[0].box_periodic[k], c.periodic[k]);
    EXPECT_EQ(confs[0].box_lo[0], -1);
    EXPECT_EQ(confs[0].box[0][0], 5);
    EXPECT_EQ(confs[0].box[2][2], 6);
    release(confs);
  }
  const std::string x = d.file("a.xyz", "3\nc\nC 0 0 0\nC 1 0 0\nC 0 1 0\n");
  std::vector<KNTT_conf> plain = read_all({x}, KNTT_XYZ, 1, 0);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].has_box, 0);
  release(plain);
}

TEST(KNTtraj, FixedLengthChainsAcrossANumberedSeries) {
  found_dir d;
  std::vector<std::vector<pt>> mols = {found_loop(10, 0, 0, 0), found_loop(10, 1, 1, 1)};
  std::string a = d.file("d.0", found_snapshot(0, mols, "id type x y z ix iy iz", found_box()));
  // The second file opens with UNITS and TIME sections that the reader must step over.
  std::string b =
      d.file("d.100", "ITEM: UNITS\nlj\nITEM: TIME\n0.5\n" +
                          found_snapshot(100, mols, "id type x y z ix iy iz", found_box()));
  std::vector<KNTT_conf> c = read_all({a, b}, KNTT_LAMMPS, 0, 10);
  ASSERT_EQ(c.size(), 4u);
  // Frames count on across files, so the first snapshot of d.100 is frame 1. With no mol column,
  // ids 11 to 20 become molecule 2.
  EXPECT_EQ(c[3].frame, 1);
  EXPECT_EQ(c[3].timestep, 100);
  EXPECT_EQ(c[3].molecule, 2);
  EXPECT_EQ(c[3].chain->arc_type, 'L');
  EXPECT_EQ(c[3].chain->end, 9);
  expect_chain(c[2], mols[0]);
  expect_chain(c[3], mols[1]);
  release(c);
}

TEST(KNTtraj, XyzFramesSplitIntoChains) {
  found_dir d;
  // The second frame has no timestep in its comment line, an extra column on its last atom and a
  // blank line after it; none of these may count as an error or a new frame.
  std::string text =
      "4\nAtoms. Timestep: 40\nC 0 0 0\nC 1 0 0\nC 5 5 5\nC 6 5 5\n"
      "4\nframe two\nC 0 1 0\nC 1 1 0\nC 5 6 5\nC 6 6 5 extra\n\n";
  std::string f = d.file("t.xyz", text);
  std::vector<KNTT_conf> c = read_all({f}, KNTT_XYZ, 0, 2);
  ASSERT_EQ(c.size(), 4u);
  EXPECT_TRUE(c[0].has_timestep);
  EXPECT_EQ(c[0].timestep, 40);
  EXPECT_FALSE(c[2].has_timestep);
  EXPECT_EQ(c[2].frame, 1);
  EXPECT_EQ(c[3].molecule, 2);
  expect_chain(c[3], {{5, 6, 5}, {6, 6, 5}});
  release(c);
}

TEST(KNTtraj, XyzRingDropsARepeatedClosingPoint) {
  found_dir d;
  std::string f = d.file("r.xyz", "5\n\nC 0 0 0\nC 1 0 0\nC 1 1 0\nC 0 1 0\nC 0 0 0\n");
  std::vector<KNTT_conf> c = read_all({f}, KNTT_XYZ, 1, 0);
  ASSERT_EQ(c.size(), 1u);
  // Five points with the last equal to the first make four beads; keeping the fifth would add a
  // bond of length zero.
  EXPECT_EQ(c[0].chain->len, 4);
  release(c);
}

TEST(KNTtraj, CoordinateFilesGoThroughTheirOwnReader) {
  found_dir d;
  std::string a = d.file("a.dat", "4\n0 0 0\n1 0 0\n0 1 0\n0 0 0\n");
  std::string b = d.file("b.dat", "4\n0 0 1\n1 0 1\n0 1 1\n0 0 1\n4\n0 0 2\n1 0 2\n0 1 2\n0 0 2\n");
  std::vector<KNTT_conf> c = read_all({a, b}, KNTT_COORDS, 1, 0);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[2].frame, 2);
  EXPECT_EQ(c[2].molecule, 1);
  EXPECT_FALSE(c[2].has_timestep);
  EXPECT_EQ(c[2].chain->coord[1][2], 2.0);
  release(c);
}

TEST(KNTtraj, DetectsTheFormatFromTheFirstLines) {
  found_dir d;
  // A count on the first line does not settle the format. In "3", "0 0 0", "1 1 0 0" the third
  // line could be a numbered xyz atom, yet the second is already a point, so coords is expected.
  // An empty file falls back to coords too.
  struct {
    const char *text;
    KNTT_format fmt;
  } cases[] = {
      {"ITEM: TIMESTEP\n0\n", KNTT_LAMMPS},
      {"3\ncomment\nC 0 0 0\nC 1 0 0\nC 2 0 0\n", KNTT_XYZ},
      {"3\n\nAr 0 0 0 1 2\n", KNTT_XYZ},
      {"3\n Atoms. Timestep: 0\n1 0 0 0\n1 1 0 0\n1 2 0 0\n", KNTT_XYZ}, /* LAMMPS dump xyz */
      {"3\n0 0 0\n1 1 0 0\n", KNTT_COORDS},
      {"4\n0 0 0\n1 0 0\n0 1 0\n0 0 0\n", KNTT_COORDS},
      {"3 beads\n0 0 0\n1 0 0\n2 0 0\n", KNTT_COORDS},
      {"2\n0\t0\t0\n1 0 0 7\n", KNTT_COORDS}, /* broken coordinates stay with their reader */
      {"", KNTT_COORDS},
      {"data_1ABC\n#\nloop_\n", KNTT_CIF},
      {"HEADER    TRANSFERASE\n", KNTT_PDB},
      {"ATOM      1  CA  ALA A   1       0.000   0.000   0.000\n", KNTT_PDB},
  };
  for (const auto &k : cases) EXPECT_EQ(KNTT_detect(d.file("f", k.text).c_str()), k.fmt) << k.text;
  KNTT_format f;
  EXPECT_TRUE(KNTT_parse_format("xyz", &f));
  EXPECT_EQ(f, KNTT_XYZ);
  EXPECT_TRUE(KNTT_parse_format("pdb", &f));
  EXPECT_EQ(f, KNTT_PDB);
  EXPECT_TRUE(KNTT_parse_format("cif", &f));
  EXPECT_EQ(f, KNTT_CIF);
  EXPECT_FALSE(KNTT_parse_format("gro", &f));
}

TEST(KNTtraj, WarnsOfBondsLongerThanHalfTheBox) {
  found_dir d;
  std::string good =
      found_snapshot(7, {found_loop(12, 0, 0, 0)}, "id mol x y z ix iy iz", found_box());
  std::string f = d.file("w.dump", good);
  testing::internal::CaptureStderr();
  std::vector<KNTT_conf> c = read_all({f}, KNTT_LAMMPS, 1, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  release(c);
  /* The same wrapped coordinates taken as unwrapped: bonds jump across the box. */
  std::string torn = good;
  // 14 is the length of the old column names. The wrapped values now pass as unwrapped, so a bond
  // of about 2 that crosses a wall turns into a jump of about 4 or more, past half the box edge,
  // 3.
  torn.replace(torn.find("x y z ix iy iz"), 14, "xu yu zu jx jy jz");
  f = d.file("w2.dump", torn);
  testing::internal::CaptureStderr();
  c = read_all({f}, KNTT_LAMMPS, 1, 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("w2.dump: frame 0 (timestep 7): molecule 1: beads of ids"), std::string::npos)
      << err;
  EXPECT_NE(err.find("more than half the box"), std::string::npos);
  release(c);
}

namespace {

struct bad_case {
  const char *what;
  std::string text;
  int chain_len;
  const char *message; /* after "FILE: " */
};

const char *kHead =
    "ITEM: TIMESTEP\n300\nITEM: NUMBER OF ATOMS\n3\nITEM: BOX BOUNDS pp pp pp\n0 10\n0 10\n0 10\n";

std::vector<bad_case> bad_cases() {
  const std::string h = kHead;
  const std::string ok = h + "ITEM: ATOMS id xu yu zu\n1 0 0 0\n2 1 0 0\n3 0 1 0\n";
  return {
      {"no id", h + "ITEM: ATOMS mol xu yu zu\n", 0,
       "frame 0 (timestep 300), line 9: ITEM: ATOMS has no id column"},
      {"no coordinates", h + "ITEM: ATOMS id q\n", 0, "line 9: ITEM: ATOMS has no coordinates"},
      {"wrapped without images", h + "ITEM: ATOMS id x y z\n", 0,
       "line 9: columns x y z need image flags"},
      {"fewer atoms", h + "ITEM: ATOMS id xu yu zu\n1 0 0 0\n2 1 0 0\n" + h, 0,
       "line 12: snapshot holds 2 atoms, NUMBER OF ATOMS says 3"},
      {"truncated", h + "ITEM: ATOMS id xu yu zu\n1 0 0 0\n", 0,
       "truncated snapshot: end of file after 1 of 3 atoms"},
      {"more atoms", ok + "4 0 0 1\n", 0, "line 13: more atom lines than NUMBER OF ATOMS (3)"},
      {"repeated id", h + "ITEM: ATOMS id xu yu zu\n1 0 0 0\n2 1 0 0\n1 0 1 0\n", 0,
       "line 12: id 1 repeated"},
      {"missing id", h + "ITEM: ATOMS id xu yu zu\n1 0 0 0\n2 1 0 0\n4 0 1 0\n", 0,
       "line 12: molecule 1: id 3 missing"},
      {"not finite", h + "ITEM: ATOMS id xu yu zu\n1 0 0 0\n2 nan 0 0\n3 0 1 0\n", 0,
       "line 11: coordinate not a finite number within 1e50: \"nan\""},
      {"short line", h + "ITEM: ATOMS id xu yu zu\n1 0 0 0\n2 1 0\n3 0 1 0\n", 0,
       "line 11: atom line has 3 values, ITEM: ATOMS names 4 columns"},
      {"chain length", ok, 2, "3 atoms do not make chains of 2 beads (-n)"},
      {"second frame",
       ok + "ITEM: TIMESTEP\n400\nITEM: NUMBER OF ATOMS\n3\nITEM: ATOMS id x y z ix iy iz\n", 0,
       "frame 1 (timestep 400), line 17: no ITEM: BOX BOUNDS"},
      {"no timestep", "ITEM: NUMBER OF ATOMS\n1\nITEM: ATOMS id xu yu zu\n", 0,
       "frame 0, line 3: snapshot without ITEM: TIMESTEP"},
      {"garbage", "ITEM: TIMESTEP\n1x\n", 0, "line 2: timestep is not an integer"},
  };
}

class DumpRefusals : public ::testing::TestWithParam<bad_case> {};

} // namespace

TEST_P(DumpRefusals, NameFileFrameAndLine) {
  found_dir d;
  const bad_case &k = GetParam();
  std::string f = d.file("bad.lammpstrj", k.text);
  // The statement runs in a child process, so the reader may end the program. Path and message are
  // escaped because they can hold dots and parentheses; the gap between them lets a message leave
  // out the frame prefix.
  EXPECT_DEATH(torvex_test::as_program([&] { read_all({f}, KNTT_LAMMPS, 1, k.chain_len); }),
               run_regex_escape(f + ": ") + ".*" + run_regex_escape(k.message))
      << k.what;
}

INSTANTIATE_TEST_SUITE_P(KNTtraj, DumpRefusals, ::testing::ValuesIn(bad_cases()));

TEST(KNTtraj, XyzRefusals) {
  found_dir d;
  // These messages are matched straight after the file name, so each starts with its frame. In the
  // last case bonds are 1 long but atoms 4 and 5 lie about 50 apart, which points to chains of
  // four.
  struct {
    std::string text;
    const char *message;
  } cases[] = {
      {"3\nc\nC 0 0 0\nC 1 0 0\n", "frame 0, line 4: truncated frame: end of file after 2 of 3"},
      {"2\nc\nC 0 0 0\nC 1 0 0\nC 2 0 0\n", "frame 1, line 5: expected the atom count of a frame"},
      {"2\nc\nC 0 0 0\nC 1 inf 0\n", "frame 0, line 4: coordinate not a finite number"},
      {"2\nTimestep: 9\nC 0 0\n", "frame 0 (timestep 9), line 3: expected \"element x y z\""},
      /* cut inside its last line */
      {"3\nc\nC 0 0 0\nC 1 0 0\nC 0 1",
       "frame 0, line 5: truncated snapshot: the file ends inside "
       "frame 0, in the middle of the line of atom 3 of 3"},
      /* two squares far apart, read as one chain */
      {"8\nc\nC 0 0 0\nC 1 0 0\nC 1 1 0\nC 0 1 0\nC 50 0 0\nC 51 0 0\nC 51 1 0\nC 50 1 0\n",
       "frame 0, line 10: frame 0 holds 8 atoms with jumps between ids 4 and 5: several "
       "molecules? give -n 4 ***"},
  };
  for (const auto &k : cases) {
    std::string f = d.file("bad.xyz", k.text);
    // Read with ring 0, because some texts hold frames of two atoms, which the ring check below
    // refuses.
    EXPECT_DEATH(torvex_test::as_program([&] { read_all({f}, KNTT_XYZ, 0, 0); }),
                 run_regex_escape(f + ": " + k.message))
        << k.text;
  }
  std::string f = d.file("two.xyz", "2\nc\nC 0 0 0\nC 1 0 0\n");
  EXPECT_DEATH(torvex_test::as_program([&] { read_all({f}, KNTT_XYZ, 1, 0); }),
               "molecule 1 has 2 beads; a ring needs at least 3");
}
