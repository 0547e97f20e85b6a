/* Protein-like open chains of known knotting for the knot-map tests: knots
 * of braid closures cut open at their outermost bead, with straight tails
 * rising from both ends, scaled to Calpha spacing (mean bond 3.8), and a
 * slipknot made by threading the chain back along itself. */
#ifndef TORVEX_TEST_PROTEIN_FIXTURES_H
#define TORVEX_TEST_PROTEIN_FIXTURES_H

#include "braid_burau.h"
#include "curves.h"

/* The closure of w on n strands (per_slot beads per letter and turn) cut
 * open, with tail_n beads before it and tail_c after it; *knot_first and
 * *knot_last are the first and last bead of the knotted part. */
curve_pts prot_open_knot(int n, const braid_word &w, int per_slot, int tail_n, int tail_c,
                         int *knot_first, int *knot_last);

/* An unknotted chain with a trefoil slipknot: tail_n beads, the open trefoil
 * (beads *knot_first..*knot_last), then a hairpin that runs back alongside
 * the trefoil and the first tail: the whole chain is unknotted, the
 * subchain up to the hairpin a trefoil. */
curve_pts prot_slipknot(int tail_n, int *knot_first, int *knot_last);

/* A trefoil and, further along, a trefoil slipknot: the deep knot of
 * prot_open_knot (tails of 30), a straight linker, then prot_slipknot's
 * chain moved clear of the knot. The whole chain is a trefoil; the second
 * trefoil (beads *slip_first..*slip_last) is undone by the hairpin after it. */
curve_pts prot_knot_and_slipknot(int *slip_first, int *slip_last);

/* The braid words used: trefoil, 5_2 and 6_1. */
extern const braid_word kProtTrefoil; /* 2 strands */
extern const braid_word kProt52;      /* 3 strands */
extern const braid_word kProt61;      /* 4 strands */

/* The chain as PDB ATOM lines of CA atoms of chain `chain`, residues from
 * first_res (no END record). */
std::string prot_pdb_atoms(const curve_pts &c, char chain, int first_res, int *serial);

#endif
