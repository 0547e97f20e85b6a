/* write_example_proteins DIR: the synthetic example proteins of
 * bench/example_proteins.sh as PDB files of CA atoms, pLDDT in the B-factor
 * column: knots deep and shallow, 5_2 and 6_1, slipknots in an unknotted
 * and in a knotted chain, and a predicted model at three confidences. */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "protein_fixtures.h"

namespace {

struct example {
  std::string name;
  curve_pts chain;
  std::vector<double> plddt;
  bool insertions; /* residues 50A, 50B... after residue 50 */
};

std::string pdb_of(const example &e) {
  std::string out;
  char line[128];
  int res = 1, ins = 0;
  for (size_t i = 0; i < e.chain.size(); ++i) {
    char icode = ' ';
    if (e.insertions && res == 50 && ins < 3) {
      icode = ins ? (char)('A' + ins - 1) : ' ';
      ++ins;
    }
    snprintf(line, sizeof line,
             "ATOM  %5zu  CA  ALA A%4d%c   %8.3f%8.3f%8.3f  1.00%6.2f           C\n", i + 1, res,
             icode, e.chain[i][0], e.chain[i][1], e.chain[i][2], e.plddt[i]);
    out += line;
    if (!(e.insertions && res == 50 && ins < 3)) ++res;
  }
  return out + "TER\nEND\n";
}

/* The fixtures' bonds vary around 3.8 A; shrink the chain so that none is
 * long enough to read as a chain break. */
curve_pts without_breaks(curve_pts c) {
  double longest = 0.0;
  for (size_t i = 1; i < c.size(); ++i)
    longest = std::max(
        longest, std::hypot(c[i][0] - c[i - 1][0], c[i][1] - c[i - 1][1], c[i][2] - c[i - 1][2]));
  const double f = longest > 4.1 ? 4.1 / longest : 1.0;
  for (auto &p : c)
    for (double &v : p) v *= f;
  return c;
}

example make(const std::string &name, const curve_pts &c, double plddt, bool insertions = false) {
  return {name, without_breaks(c), std::vector<double>(c.size(), plddt), insertions};
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: write_example_proteins DIR\n");
    return 2;
  }
  int f, l;
  std::vector<example> all;
  all.push_back(make("deep_3_1", prot_open_knot(2, kProtTrefoil, 12, 40, 40, &f, &l), 90));
  all.push_back(make("shallow_3_1", prot_open_knot(2, kProtTrefoil, 12, 3, 50, &f, &l), 90));
  all.push_back(make("knot_5_2", prot_open_knot(3, kProt52, 8, 30, 30, &f, &l), 90));
  all.push_back(make("knot_6_1", prot_open_knot(4, kProt61, 6, 30, 30, &f, &l), 90));
  all.push_back(make("slipknot_unknotted", prot_slipknot(20, &f, &l), 90));
  all.push_back(make("slipknot_in_3_1", prot_knot_and_slipknot(&f, &l), 90));
  all.push_back(
      make("insertion_codes_3_1", prot_open_knot(2, kProtTrefoil, 12, 40, 40, &f, &l), 90, true));
  /* A predicted model: the deep trefoil with low-confidence tails, and the
   * same chain predicted with little or no confidence. */
  example model = make("model_tails_30", prot_open_knot(2, kProtTrefoil, 12, 40, 40, &f, &l), 90);
  for (int i = 0; i < (int)model.chain.size(); ++i)
    if (i < f || i > l) model.plddt[i] = 30;
  all.push_back(model);
  all.push_back(make("model_unsure", model.chain, 60));
  all.push_back(make("model_artifact", model.chain, 35));
  for (const example &e : all) {
    const std::string path = std::string(argv[1]) + "/" + e.name + ".pdb";
    FILE *out = fopen(path.c_str(), "w");
    if (!out || fputs(pdb_of(e).c_str(), out) < 0 || fclose(out) != 0) {
      fprintf(stderr, "write_example_proteins: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
