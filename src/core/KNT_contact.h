/* KNT_contact: does a chain touch or cross itself?
 *
 * A chain whose bonds meet in space has no knot type: KNTCT_touches_itself
 * tells whether two bonds that share no bead come closer than the rounding
 * of the coordinates (KNTCT_TOUCH_RELATIVE times the largest |coordinate|).
 * Consecutive beads closer than that count as one bead, so a repeated bead
 * is not a contact. closed: the last bead is bonded to the first (a ring).
 *
 * Cost: a sweep over the bonds sorted by their x-range, so about n log n for
 * chains that are not squeezed into a thin slab; memory O(n), released
 * before returning. Coordinates are not changed. No failure but exhausted
 * memory (failed()). */
#ifndef TORVEX_KNT_CONTACT_H
#define TORVEX_KNT_CONTACT_H

/* Bonds closer than this fraction of the largest |coordinate| touch. */
#define KNTCT_TOUCH_RELATIVE 1e-9

/* 1 if two bonds that share no bead come within the rounding distance, with
 * *first / *second (may be null) the first beads of the two bonds; else 0. */
int KNTCT_touches_itself(int n, double **coord, int closed, int *first, int *second);

#endif
