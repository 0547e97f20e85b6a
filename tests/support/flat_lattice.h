/* A trefoil ring on the cubic lattice (integer coordinates, unit steps),
 * for the tests of flat candidate arcs: most of its short arcs lie in one
 * lattice plane. */
#ifndef TORVEX_TEST_FLAT_LATTICE_H
#define TORVEX_TEST_FLAT_LATTICE_H

#include <array>
#include <vector>

#include "KNT_arc.h"

/* Beads of the ring, 96 * scale of them (each lattice step taken scale
 * times); the last bead is followed by the first. */
std::vector<std::array<double, 3>> flat_lattice_trefoil(int scale);
/* The same as a heap ring record ('R', identity index); release with
 * KNTfree_arc. */
KNTarc *flat_lattice_ring(int scale);

#endif
