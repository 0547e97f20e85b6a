/* KNT_run: the steps of one configuration, from a chain as read to its
 * results, for the programs and the library API alike. The computation
 * reports to a sink in the order things happen: the programs' sink writes
 * the result files, the table and the summary; the API's collects values.
 * So both share one path, and the same seed gives the same arcs however a
 * chain was handed in.
 *
 * A job names the configuration (its index and source, for messages), its
 * settings (torvex::Settings: the searches, refinement, budgets, the map)
 * and its search bracket. Every draw comes from the workspace's generator,
 * which the caller seeds (a run seeds it once, or per configuration with
 * prng_stream_seed); the map draws from streams of its own and leaves it as
 * it was.
 *
 * Every compute function takes the chain (released before it returns, also
 * when it throws). Failures throw torvex::Error (failed()), as the steps
 * they call; torvex::Cancelled when the workspace's flag is set. */
#ifndef TORVEX_KNT_RUN_H
#define TORVEX_KNT_RUN_H

#include <string>
#include <vector>

#include "KNT_arc.h"
#include "KNT_map.h"
#include "KNT_randclose.h"
#include "KNT_ws.h"
#include "torvex/torvex.h"

#define KNTR_NSEARCH 3 /* bottom-up, top-down, unsafe bottom-up: torvex::Search order */

/* The arc_type of the records search i reports ('S', 'C', 'U'). */
char KNTR_search_arc_id(int i);

/* Beads start..end of the chain are searched (given), else the whole chain. */
struct KNTR_bracket {
  bool given;
  int start, end;
};
/* The bracket of -F start / -T end (-1: not given) on a chain of n beads:
 * a ring's bracket runs forward from start to end (one end alone: the arc
 * from it round to the bead before it); an open chain's from start (0) to
 * end (its last bead). A bracket that does not fit ends in failed() with
 * its message and " (configuration C[ of SOURCE], N beads, bracket S..E)". */
KNTR_bracket KNTR_resolve_bracket(int ring, int n, int start, int end, long long index,
                                  const char *source);

struct KNTR_job {
  const torvex::Settings *settings;
  long long index;    /* configuration index, for messages */
  const char *source; /* input file, for messages; "" none */
  KNTR_bracket bracket;
};

/* The exact type of a polygon by its HOMFLY-PT (Settings::invariant). */
struct KNTR_exact {
  std::string exact, chirality; /* see torvex::Knot */
  std::string status;           /* "ok", "over budget", "degenerate" */
  int crossings = 0;            /* of the reduced diagram */
};

/* What one configuration's computation tells, in this order. */
class KNTR_sink {
 public:
  virtual ~KNTR_sink() = default;
  /* The chain has no knot type (touches itself, too few beads, too many
   * crossings); nothing follows. */
  virtual void not_identifiable(const char *reason) = 0;
  /* settings.map: the chain's knot map, before anything else is computed. */
  virtual void mapped(const KNTMAP_map &) {}
  /* settings.closures: the chain's knot types over its random closures
   * (a ring: its own type), before identified. */
  virtual void closures(const KNTSP_spectrum &) {}
  /* Beads of the identified loop before and after simplification. */
  virtual void simplified(int beads, int simplified_beads) = 0;
  /* The knot of the chain (within its brackets), before any search. */
  virtual void identified(KNTid id) = 0;
  /* Settings::invariant: the exact type of the chain, right before
   * identified(); and of every arc search i reports, in the order of its
   * records, right before searched(i, ...). */
  virtual void exact(const KNTR_exact &) {}
  virtual void exact_arcs(int /*i*/, const std::vector<KNTR_exact> &) {}
  /* Enabled search i is done. For a knotted identity its arcs are the
   * records of KNTR_search_arc_id(i) behind chain; for the unknot chain is
   * null. */
  virtual void searched(int i, KNTarc *chain, KNTid id) = 0;
  /* Enabled search i stopped at the closure budget (-B): no arc, the knot
   * id kept. */
  virtual void stopped(int i, KNTid id) = 0;
};

/* A ring: rotated, simplified within the bracket, identified and, when
 * knotted, searched. */
void KNTR_ring_compute(KNT_ws *w, const KNTR_job &job, KNTarc *chain, KNTR_sink *sink);
/* A linear chain: its bracketed part closed into a loop, which is rotated,
 * simplified along the chain's own beads, identified and searched there. */
void KNTR_linear_compute(KNT_ws *w, const KNTR_job &job, KNTarc *chain, KNTR_sink *sink);

/* Identification alone (Torvex_identify): a ring of fewer than 3 beads or
 * one touching itself is not identifiable, else it is rotated at random and
 * identified. reason (bfs bytes, at least 128) tells why for
 * KNTID_NOT_IDENTIFIABLE. The ring is not released. */
KNTid KNTR_identify_ring(KNT_ws *w, KNTarc *ring, char *reason, int bfs);

/* The exact type (HOMFLY-PT) of the polygon the last identification with
 * w simplified, which gave id: call right after KNTR_identify_ring. Draws
 * nothing. The polynomial never contradicts id's determinants: a polygon
 * whose views disagree gets status "inconsistent" and no name. */
KNTR_exact KNTR_exact_identified(KNT_ws *w, KNTid id);

/* Start, end and length of result arc a of chain as the result lines give
 * them: beads shifted by shift, a length that wraps adds chain->len. */
void KNTR_arc_span(const KNTarc *chain, const KNTarc *a, int shift, int *start, int *end,
                   int *length);

/* Sealvo's closure: the linear chain (its start..end) closed with the
 * minimally interfering hull closure. The caller owns both records. */
KNTarc KNTR_close_linear(KNT_ws *w, KNTarc *chain);

#endif
