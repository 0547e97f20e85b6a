/*
 * Turns a string of lattice moves into bead coordinates, then packs these through a temporary
 * table into a heap ring record that the caller owns.
 */
#include "flat_lattice.h"

#include <cstring>

#include "my_memory.h"

/* Unit steps from bead (6, 0, 0): x y z forward, X Y Z backward. */
static const char *flat_moves =
    "XyyZXyZXXXXYzXzXYzXzXYXYYxYYZxYZxxYZxxyZxyyyyzyzyzyzyXyyXXyZXXYZXYZXYYZxYYxYxzxYzxzxYzxxxxyZxyyZ";

std::vector<std::array<double, 3>> flat_lattice_trefoil(int scale)
{
  std::vector<std::array<double, 3>> beads;
  std::array<double, 3> p = {6.0 * scale, 0.0, 0.0};
  for (const char *m = flat_moves; *m; m++) {
    const int axis = (int)(std::strchr("xyz", *m | 0x20) - "xyz");
    // ASCII capitals sort before 'a', so case gives the direction: 'y' adds 1, 'Y' subtracts 1.
    const double step = (*m >= 'a') ? 1.0 : -1.0;
    for (int k = 0; k < scale; k++) {
      // Storing before moving keeps the closing position out, so no bead is doubled.
      beads.push_back(p);
      p[axis] += step;
    }
  }
  return beads; /* the last step returns to the first bead */
}

KNTarc *flat_lattice_ring(int scale)
{
  const std::vector<std::array<double, 3>> b = flat_lattice_trefoil(scale);
  const int n = (int)b.size();
  double **c = d2t(n, 3);
  for (int i = 0; i < n; i++)
    for (int k = 0; k < 3; k++) c[i][k] = b[i][k];
  KNTarc *r = KNTinit_ptr();
  KNTadd_coord(n, c, nullptr, r);
  free_d2t(c);
  r->arc_type = 'R';
  r->flag_arc_type = 1;
  return r;
}
