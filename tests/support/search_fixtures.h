/* Rings for the knot-search tests and benchmarks: a large circle with one
 * tight trefoil tied into a known stretch of beads, a subsampled stand-in
 * for the rectified chain, and a closure wrapper that counts its calls. */
#ifndef SEARCH_FIXTURES_H
#define SEARCH_FIXTURES_H

#include <utility>
#include <vector>

#include "KNT_arc.h"
#include "KNT_ws.h"

/* Heap ring ('R', identity index) of n beads: a circle (bent out of the xy-plane)
 * holding a trefoil in beads knot_start .. knot_start + knot_beads - 1
 * (mod n); knot_beads 0 gives a plain circle. Release with KNTfree_arc. */
KNTarc *search_knotted_ring(int n, int knot_start, int knot_beads);

/* Stand-in for a rectified ring: beads 0, stride, 2*stride, ... of ring,
 * with their bead numbers as index map. Release with KNTfree_arc. */
KNTarc *search_subsample(const KNTarc *ring, int stride);

/* A rectified record with the given index map and dummy coordinates. */
KNTarc *search_rect_from_index(const std::vector<int> &index);

/* Hybrid closure that logs every (start, end) it is asked for. */
extern std::vector<std::pair<int, int>> search_close_log;
KNTarc search_counting_close(KNT_ws *w, KNTarc *ring_ptr, int start, int end);

/* Closure with a scripted outcome, logged like search_counting_close: a
 * trefoil loop when search_script_knotted(start, end) is true, else a
 * circle, so the stop rules can be driven arc by arc. */
extern bool (*search_script_knotted)(int start, int end);
KNTarc search_scripted_close(KNT_ws *, KNTarc *, int start, int end);

#endif
