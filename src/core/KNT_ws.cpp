/* KNT_ws: one computation's workspace, made and released. */
#include "KNT_ws.h"

#include "KNT_identify.h"
#include "messages.h"
#include "torvex/error.h"

// Builds the workspace in steps, with both owned pointers null before the first call that may
// throw, so the catch block can hand a half-built one to KNTWS_free.
KNT_ws *KNTWS_alloc(int memlen, int max_crossings) {
  KNT_ws *w = new KNT_ws;
  prng_seed(&w->rng, 1);
  w->cancel = nullptr;
  w->hull = nullptr;
  w->id = nullptr;
  w->streams.on = false;
  w->streams.base = 0;
  w->streams.threads = 1;
  w->memlen = memlen;
  w->max_crossings = max_crossings;
  try {
    w->hull = KNTQ_alloc();
    /* memlen is range-checked by the callers: 2 x memlen cannot overflow. */
    KNTID_ws_var sizes = {2 * memlen, 1000, max_crossings};
    // The identification workspace is given the address of w's own generator, so a KNT_ws must not
    // be copied by value.
    w->id = KNTID_wspace_init(sizes, &w->rng);
  } catch (...) {
    KNTWS_free(w);
    throw;
  }
  return w;
}

// The generator state is not copied: the new workspace starts from seed 1.
KNT_ws *KNTWS_alloc_like(const KNT_ws *w) {
  KNT_ws *c = KNTWS_alloc(w->memlen, w->max_crossings);
  KNTWS_set_cancel(c, w->cancel);
  c->streams = w->streams;
  return c;
}

void KNTWS_free(KNT_ws *w) {
  if (!w) return;
  KNTID_free_wspace(w->id);
  KNTQ_free(w->hull);
  delete w;
}

// Dereferences w->id, so w must be fully built.
void KNTWS_set_cancel(KNT_ws *w, const std::atomic<int> *flag) {
  w->cancel = flag;
  w->id->cancel = flag;
}

void KNTWS_seed(KNT_ws *w, int seed) { prng_seed(&w->rng, seed); }

void KNTWS_check(const KNT_ws *w) {
  // Relaxed order suffices because only the flag's own value is read.
  if (w->cancel && w->cancel->load(std::memory_order_relaxed)) throw torvex::Cancelled();
}

int KNTWS_arc_seed(int base, int start, int end) {
  return prng_stream_seed(prng_stream_seed(base, start), end);
}
