/* Fixtures for the locator tests: small generated chains and their text
 * as input files (running programs and scratch files: run.h). */
#ifndef TORVEX_TEST_MANAGER_FIXTURES_H
#define TORVEX_TEST_MANAGER_FIXTURES_H

#include <string>

#include "curves.h"

/* A smooth big loop with a tight trefoil tied in beads
 * [*knot_first, *knot_last]; n_knot beads in the trefoil, n_loop in the
 * loop, so n_knot + n_loop distinct beads. Deterministic. */
curve_pts mgr_trefoil_ring(int n_knot, int n_loop, int *knot_first, int *knot_last);
/* A planar circle of n beads (unknot), slightly wavy out of the plane. */
curve_pts mgr_circle_ring(int n);
/* An open chain: straight tails around a tight trefoil stretch
 * [*knot_first, *knot_last]. */
curve_pts mgr_trefoil_linear(int n_tail, int n_knot, int *knot_first, int *knot_last);
/* An open gently curved chain without a knot. */
curve_pts mgr_arc_linear(int n);

/* Appends one configuration: the count, then the beads; a ring repeats
 * its first bead (count = beads + 1). */
void mgr_append_config(std::string *text, const curve_pts &c, bool ring);
#endif
