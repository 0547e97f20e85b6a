/* KNT_ws: the workspace of one computation. Everything the core changes
 * while it computes lives here: the random generator the draws take, the
 * hull service's Qhull handle, the identification workspace with its
 * buffers, and a cancellation flag the long loops poll. The core keeps no
 * other mutable state, so any number of threads may compute at once, one
 * workspace each.
 *
 * Ownership: KNTWS_alloc makes one, KNTWS_free releases it and everything it
 * holds (KNTWS_ptr does that on scope exit). A workspace may serve any number
 * of computations in turn; what one leaves behind (buffer sizes, a target
 * knot, Qhull's freed memory) never changes the next one's results, only
 * its random draws, which KNTWS_seed restarts.
 * Failures: exhausted memory ends in failed(). */
#ifndef TORVEX_KNT_WS_H
#define TORVEX_KNT_WS_H

#include <atomic>
#include <memory>

#include "KNT_qhull.h"
#include "prng.h"

struct knot_det_workspace;
typedef struct knot_det_workspace KNTID_wspace;

struct KNT_ws {
  prng rng;         /* every draw of the computation */
  KNTQ_hull *hull;  /* owned */
  KNTID_wspace *id; /* owned; its generator is rng */
  /* Set (by another thread or a signal handler) to ask the computation to
   * stop; KNTWS_check then throws torvex::Cancelled. Null: never. */
  const std::atomic<int> *cancel;
  int memlen, max_crossings; /* as allocated, for KNTWS_alloc_like */
  /* Arc streams (torvex::Settings::arc_streams): when on, every arc a search
   * closes draws from its own stream, KNTWS_arc_seed(base, start, end), so
   * its knot type depends on the arc alone, and a search may evaluate arcs
   * on `threads` threads. Off: every draw from rng, in order. */
  struct {
    bool on;
    int base;
    int threads;
  } streams;
};

/* The seed of arc start -> end (beads of the searched chain) in a run of
 * arc streams from base: a fixed function, stored results rely on it. */
int KNTWS_arc_seed(int base, int start, int end);

/* The identification buffers sized for about memlen simplified beads, the
 * crossing budget max_crossings (0: the default), the generator seeded 1. */
#define KNTWS_DEFAULT_MEMLEN 1000
KNT_ws *KNTWS_alloc(int memlen, int max_crossings);
/* A new workspace of w's sizes and cancellation flag, for another thread. */
KNT_ws *KNTWS_alloc_like(const KNT_ws *w);
void KNTWS_free(KNT_ws *w);
void KNTWS_seed(KNT_ws *w, int seed);
/* The flag the computations using w poll (null: none), for w and its
 * identification workspace. */
void KNTWS_set_cancel(KNT_ws *w, const std::atomic<int> *flag);
/* Throws torvex::Cancelled when the workspace's flag is set. */
void KNTWS_check(const KNT_ws *w);

struct KNTWS_deleter {
  void operator()(KNT_ws *w) const { KNTWS_free(w); }
};
using KNTWS_ptr = std::unique_ptr<KNT_ws, KNTWS_deleter>;

#endif
