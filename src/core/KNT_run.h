/* KNT_run: the steps of one configuration of the locator programs and of
 * the library API, from the chain as read (brackets already set for it) to
 * its results. The computation reports to a sink, in the order things
 * happen; the programs' sink writes the result files, the table and the
 * summary as it always did, the API's sink collects values. So the
 * programs and the API share one path, and the same seed gives the same
 * arcs however a chain was handed in.
 *
 * Every function takes the chain (released before it returns, also when it
 * throws), uses param->counter as the configuration index (in messages),
 * and brings the hull service up and down around the configuration.
 * Failures throw torvex::Error (failed()), as the steps they call; the
 * chain, the simplified copies and the hull service are released then too. */
#ifndef TORVEX_KNT_RUN_H
#define TORVEX_KNT_RUN_H

#include "KNT_arc.h"
#include "KNT_manager.h"

/* What one configuration's computation tells, in this order. */
class KNTR_sink {
 public:
  virtual ~KNTR_sink() = default;
  /* The chain has no knot type (touches itself, too few beads, too many
   * crossings); nothing follows. */
  virtual void not_identifiable(const char *reason) = 0;
  /* Beads of the identified loop before and after simplification. */
  virtual void simplified(int beads, int simplified_beads) = 0;
  /* The knot of the chain (within its brackets), before any search. */
  virtual void identified(KNTid id) = 0;
  /* Enabled search i (param->search[i]) is done. For a knotted identity its
   * arcs are the records of arc_id behind chain; for the unknot chain is
   * null. */
  virtual void searched(int i, KNTarc *chain, KNTid id) = 0;
  /* Enabled search i stopped at the closure budget (-B): no arc, the knot
   * id kept. */
  virtual void stopped(int i, KNTid id) = 0;
};

/* A ring: rotated, simplified within the brackets (the whole ring unless -F
 * or -T), identified and, when knotted, searched. */
void KNTR_ring_compute(param_t *param, KNTarc *knt_ptr, KNTR_sink *sink);
/* A linear chain: its bracketed part closed into a loop, which is rotated,
 * simplified along the chain's own beads, identified and searched there. */
void KNTR_linear_compute(param_t *param, KNTarc *knt_ptr, KNTR_sink *sink);

/* The programs: compute with the sink that writes the result files. */
void KNTR_ring_configuration(param_t *param, KNTarc *knt_ptr);
void KNTR_linear_configuration(param_t *param, KNTarc *knt_ptr);

/* With -j (param->workers >= 0) both start from the configuration's own
 * stream: the generator is seeded with prng_stream_seed(seed, counter).
 * With --map both first write the chain's knot map (KNT_map, on the chain as
 * read, split over the -j workers), whose draws leave the configuration's
 * sequence as it was, and give its core, tails and slipknot to the table. */

/* The -j seeding above, for a driver's own configuration step (Torvex_identify);
 * nothing without -j. */
void KNTR_seed_configuration(const param_t *param);

/* Identification alone (Torvex_identify): a ring of fewer than 3 beads or
 * one touching itself is not identifiable, else it is rotated at random and
 * identified. reason (bfs bytes, at least 128) tells why for
 * KNTID_NOT_IDENTIFIABLE. The ring is not released. */
KNTid KNTR_identify_ring(KNTarc *ring, KNTID_wspace *ws, char *reason, int bfs);

/* Sealvo's closure: the linear chain (its start..end) closed with the
 * minimally interfering hull closure, with the hull service up for it
 * (3 x beads). The caller owns both records. */
KNTarc KNTR_close_linear(KNTarc *chain);

#endif
