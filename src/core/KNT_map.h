/* KNT_map: the knot fingerprint of a chain, the knot type of every
 * subchain, and what is read off it: the knot core, its tails, and
 * slipknots.
 *
 * Subchains: ends at the beads 0, K, 2K, ... (K the stride) and, on an open
 * chain, its last bead. Open chains: every pair start < end; rings: every
 * ordered pair start != end, the arc running forward from start (through
 * the last bead when end < start). Each subchain is closed and identified as
 * the knot searches close and identify an arc (KNT_lib): flat or of at most
 * 3 bonds, unknotted without a closure; else the minimally interfering
 * closure, a loop the closure found flat unknotted, otherwise identified
 * with the whole chain's knot as target (so a subchain with the chain's
 * determinants gets the chain's name).
 *
 * Reproducibility: the chain is first centred on bead 0 and turned by a
 * random rotation drawn from the stream prng_stream_seed(seed, -1), and
 * subchain (i, j) is identified from the stream prng_stream_seed(s, i * N +
 * j), s that seed: the map depends on the chain and the seed alone, not on
 * anything drawn before, nor on the number of processes. The generator's
 * state is put back afterwards, so a run's other results are the same with
 * and without a map. With threads > 1 the starts are dealt out to that many
 * threads (KNT_parallel), each with a workspace of its own; the result is
 * the same bytes.
 *
 * Random closures (options.closures = N > 0): a subchain of more than 3
 * bonds that is not flat is closed N times with the sphere closure, each
 * loop identified with the whole chain's knot as target, and the cell gets
 * the dominant type and its probability; the whole open chain is typed
 * the same way without a target. Closure k of subchain (i, j) draws from
 * the cell's own stream after closure k - 1. With options.closure_stop a
 * cell stops once the rule says (KNT_randclose): its probability is that of
 * the closures it made, and stopping draws nothing any other cell uses.
 *
 * Core: on a ring the shortest cell of the knotted block, the cells of the
 * whole ring's knot connected to its longest arcs through cells one grid
 * step apart (the grid wraps), so never a knotted cell that unknotted
 * neighbours cut off. On an open chain the shortest cell of the whole
 * chain's knot that keeps it when extended to either end of the chain:
 * never a cell that cuts into the knot (an isolated or ragged one), nor a
 * slipknot of the chain's own type further along, whose slip loop unties
 * it (the block would miss the knot before such a slipknot: the cells
 * holding both knots cut it off from the whole chain). On an open chain mapped at a stride K > 1 it is then moved to bead
 * resolution: every subchain with ends within K - 1 beads of the grid
 * core's ends is identified (from its own stream, as a map of stride 1
 * would) and the shortest of the chain's knot is taken. The slipknot loops
 * stay on the grid. With random closures the cells hold the dominant type
 * and its probability, but the summary (whole knot, core, tails, depth,
 * slipknot) is that of the map with the one closure, computed first: the
 * probability of a cell near 0.5 changes with the seed, the one closure's
 * type does not, so the summary is the same for every seed and the same as
 * without random closures.
 *
 * Memory: one cell per subchain (about 12 bytes); no other table of the
 * chain's size squared. Failures end in failed(). */
#ifndef TORVEX_KNT_MAP_H
#define TORVEX_KNT_MAP_H

#include <vector>

#include "KNT_arc.h"
#include "KNT_identify.h"

/* Longest chain mapped at stride 1 by default; longer chains get the
 * smallest stride that keeps the ends at most this many. */
#define KNTMAP_FULL_BEADS 600

struct KNTMAP_options {
  int ring;    /* 1: a ring (arcs wrap), 0: an open chain */
  int stride;  /* 0: the default above */
  int seed;    /* the run's seed */
  int threads; /* 1 or less: the calling thread alone */
  /* > 0: every subchain (and the whole chain) closed this many times at
   * random (KNT_randclose), its type the dominant one; 0: the one closure. */
  int closures = 0;
  /* KNTSP_stop of the cells' closures (the whole chain and the strided
   * core's refinement make all of them). */
  int closure_stop = 0;
};

struct KNTMAP_cell {
  int start, end;
  KNTid id;
  float probability = 1.0f; /* of id over the random closures; 1 with one closure */
};

/* What the map says about the chain. Bead numbers from 0; -1 when absent. */
struct KNTMAP_summary {
  KNTid whole;               /* the whole chain's knot */
  int core_start, core_end;  /* shortest subchain of the whole chain's knot */
  int core_length;           /* bonds */
  int n_tail, c_tail, depth; /* open chains: beads before and after the core */
  int slipknot;              /* 1 when some subchain has another, non-trivial, knot */
  KNTid slip_knot;           /* its knot */
  int loop_start, loop_end;  /* knotted loop: shortest subchain of that knot */
  int slip_start, slip_end;  /* slip loop: shortest extension where it reverts */
};

struct KNTMAP_map {
  int beads;
  int ring;
  int stride;
  int closures = 0;               /* random closures per cell (options.closures) */
  std::vector<int> ends;          /* the subchain ends, ascending */
  std::vector<KNTMAP_cell> cells; /* by start, then end */
  KNTMAP_summary summary;
};

/* The stride used for a chain of n beads when none is given. */
int KNTMAP_default_stride(int n);

struct KNT_ws;
/* The map of chain (coordinates as read; not changed). w: the computation's
 * workspace (its generator and target are restored afterwards). Polls w's
 * cancellation flag per cell. */
KNTMAP_map KNTMAP_compute(const KNTarc *chain, const KNTMAP_options &opt, KNT_ws *w);

/* Fills m->summary from m's cells (and m->summary.whole), as KNTMAP_compute
 * does for a map of one closure before moving the core to bead resolution.
 * A cell with a probability counts only when it holds at least
 * KNTMAP_CORE_PROBABILITY of its closures. */
#define KNTMAP_CORE_PROBABILITY 0.5
void KNTMAP_summarise(KNTMAP_map *m);

/* The knot type of subchain start..end from the map, or a pointer to null
 * when it is not one of the map's cells. */
const KNTMAP_cell *KNTMAP_find(const KNTMAP_map &m, int start, int end);

/* What the maps of a run say together: configurations mapped, those with a
 * knot core and with a slipknot, and the core lengths and depths. */
struct KNTMAP_tally {
  long configurations = 0, cores = 0, slipknots = 0;
  std::vector<int> core_length, depth; /* depth: open chains only */
};
void KNTMAP_tally_add(KNTMAP_tally *t, const KNTMAP_map &m);
/* Writing maps and tallies: src/io/KNT_mapfile.h. */

#endif
