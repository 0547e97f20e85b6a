// Tests of KNT_contact: chains that touch or cross themselves, and chains
// that come close without touching (lattice chains, spikes, repeats).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "KNT_contact.h"
#include "curves.h"

namespace {

curve_pts planar_trefoil(int n) {
  curve_pts p(n);
  for (int i = 0; i < n; i++) {
    const double f = 2.0 * M_PI * i / n;
    p[i] = {std::sin(f) + 2 * std::sin(2 * f), std::cos(f) - 2 * std::cos(2 * f), 0.0};
  }
  return p;
}

// Open zig-zag whose bead 6 is put on the bond 1-2 (at 1/3 of it).
curve_pts touching_open_chain() {
  curve_pts p = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 1, 1}, {0, 0, 0}};
  p[6] = {4.0 / 3.0, 0, 0};
  return p;
}

struct Case {
  const char *what;
  curve_pts pts;
  bool closed;
  bool touches;
};

} // namespace

TEST(KNTcontact, TellsTouchingFromClose) {
  curve_pts spike = curve_rotated_std(curve_torus(2, 3, 60), 2);
  spike.insert(spike.begin() + 11, spike[9]); /* 9 10 9: a bond walked back */
  curve_pts repeat = curve_rotated_std(curve_torus(2, 3, 60), 2);
  repeat.insert(repeat.begin() + 5, repeat[5]);
  curve_pts revisit = curve_rotated_std(curve_torus(2, 3, 60), 2);
  revisit[30] = revisit[10]; /* a bead on another bead */
  curve_pts near = touching_open_chain();
  near[6][1] = 1e-6; /* a millionth of a bond away */
  const Case cases[] = {
      {"planar trefoil", planar_trefoil(60), true, true},
      {"planar trefoil turned, 1e5 units",
       curve_scaled(curve_rotated_std(planar_trefoil(60), 3), 1e5), true, true},
      {"planar trefoil turned, 1e-5 units",
       curve_scaled(curve_rotated_std(planar_trefoil(60), 3), 1e-5), true, true},
      {"open chain touching itself", touching_open_chain(), false, true},
      {"bead on another bead", revisit, true, true},
      {"open chain just apart", near, false, false},
      {"trefoil", curve_rotated_std(curve_torus(2, 3, 120), 1), true, false},
      {"lattice trefoil", curve_lattice_trefoil(1), true, false},
      {"lattice trefoil turned", curve_rotated_std(curve_lattice_trefoil(2), 5), true, false},
      {"rounded lattice trefoil", curve_rounded_lattice_trefoil(), true, false},
      {"bond walked back", spike, true, false},
      {"repeated bead", repeat, true, false},
      {"circle", curve_circle(50), true, false},
  };
  for (const Case &c : cases) {
    curve_owned_table tab(c.pts);
    int a = -1, b = -1;
    EXPECT_EQ(KNTCT_touches_itself(tab.n, tab.c, c.closed, &a, &b), c.touches ? 1 : 0) << c.what;
    if (c.touches) {
      EXPECT_LT(a, b) << c.what;
      EXPECT_GE(a, 0) << c.what;
    }
  }
  // The touching bonds are named: bond 1 (beads 1-2) and bond 5 (beads 5-6).
  curve_owned_table open(touching_open_chain());
  int a = -1, b = -1;
  ASSERT_EQ(KNTCT_touches_itself(open.n, open.c, 0, &a, &b), 1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 5);
}
