/* KNT_run: the steps of one configuration of the locator programs, from the
 * chain as read (brackets already set for it) to its lines in the result
 * files. The drivers are their read loop plus one call of these per
 * configuration.
 *
 * Both functions take the chain (released before they return), use
 * param->counter as the configuration index, bring the hull service up and
 * down around the configuration, and write through the result printers of
 * KNT_manager. Failures end in failed(), as the steps they call. */
#ifndef TORVEX_KNT_RUN_H
#define TORVEX_KNT_RUN_H

#include "KNT_arc.h"
#include "KNT_manager.h"

/* A ring: rotated, simplified within the brackets (the whole ring unless -F
 * or -T), identified and, when knotted, searched. */
void KNTR_ring_configuration(param_t *param, KNTarc *knt_ptr);
/* A linear chain: its bracketed part closed into a loop, which is rotated,
 * simplified along the chain's own beads, identified and searched there. */
void KNTR_linear_configuration(param_t *param, KNTarc *knt_ptr);

/* With -j (param->workers >= 0) both start from the configuration's own
 * stream: the generator is seeded with prng_stream_seed(seed, counter).
 * With --map both first write the chain's knot map (KNT_map, on the chain as
 * read, split over the -j workers), whose draws leave the configuration's
 * sequence as it was, and give its core, tails and slipknot to the table. */

#endif
