/* KNT_refine: moves the ends of reported knotted arcs to bead resolution. */
#include "KNT_refine.h"

#include <algorithm>
#include <vector>

#include "KNT_arc.h"
#include "KNT_lib.h"
#include "KNT_ws.h"
#include "prng.h"

namespace {

typedef KNTC_fnc close_fn;

/* One configuration's refinement: the chain, the rule an arc must keep, and
 * the stretch of the chain the arc must stay in. */
struct refiner {
  KNTarc *chain;
  int N;
  close_fn close;
  KNT_ws *w;
  short target;    /* the search's k_id */
  bool complement; /* complement must stay unknotted */
  bool windowed;   /* arc must stay in the forward stretch lo .. lo + span */
  int lo, span;

  int wrap(int b) const { return ((b % N) + N) % N; }
  /* Bonds of the forward arc s -> e (N when the ends coincide). */
  int bonds(int s, int e) const {
    const int d = wrap(e - s);
    return d == 0 ? N : d;
  }
  bool inside(int s, int e) const {
    if (!windowed) return true;
    const int a = wrap(s - lo), b = wrap(e - lo);
    return a < b && b <= span;
  }
  bool good(int s, int e) {
    s = wrap(s);
    e = wrap(e);
    if (s == e || !inside(s, e)) return false;
    if (KNTLarc_knot_type(w, chain, s, e, close) != target) return false;
    return !complement || KNTLarc_knot_type(w, chain, e, s, close) == 0;
  }
  /* Moves one end inward while the arc stays good. */
  bool pull_start(int &s, int e) {
    bool moved = false;
    while (bonds(s, e) > 1 && good(s + 1, e)) s = wrap(s + 1), moved = true;
    return moved;
  }
  bool pull_end(int s, int &e) {
    bool moved = false;
    while (bonds(s, e) > 1 && good(s, e - 1)) e = wrap(e - 1), moved = true;
    return moved;
  }
  /* Both ends inward until neither moves; start_first picks the order. */
  void shrink(int &s, int &e, bool start_first) {
    for (bool moved = true; moved;) {
      /* Both ends are tried every round, so no short-circuit here. */
      const bool first = start_first ? pull_start(s, e) : pull_end(s, e);
      const bool second = start_first ? pull_end(s, e) : pull_start(s, e);
      moved = first || second;
    }
  }
  /* Shrinks, then lets each end step out by up to gap beads so that the
   * other end can pass where it was stuck; keeps any shorter arc found.
   * After the other end has moved in by k beads, the stepped-out end jumps
   * back to where the arc is one bead shorter than before and shrinks from
   * there, instead of walking back bead by bead. */
  void refine(int &s, int &e, int gap) {
    if (!good(s, e)) return;
    shrink(s, e, true);
    for (bool improved = true; improved;) {
      improved = false;
      for (int side = 0; side < 2 && !improved; side++)
        for (int d = 1; d <= gap && !improved; d++) {
          const int len = bonds(s, e);
          if (len + d >= N) break;
          int s2 = side == 0 ? wrap(s - d) : s;
          int e2 = side == 0 ? e : wrap(e + d);
          if (side == 0 ? !pull_end(s2, e2) : !pull_start(s2, e2)) continue;
          const int k = len + d - bonds(s2, e2); /* how far the other end moved */
          if (k <= d) {
            const int back = d - k + 1;
            const int s3 = side == 0 ? wrap(s2 + back) : s2;
            const int e3 = side == 0 ? e2 : wrap(e2 - back);
            if (!good(s3, e3)) continue;
            s2 = s3;
            e2 = e3;
          }
          shrink(s2, e2, side == 1);
          s = s2;
          e = e2;
          improved = true;
        }
    }
  }
  /* The shortest good arc with both ends within KNTRF_WINDOW beads of
   * s, e (ties: the lowest start bead), moved to until it stays: a
   * function of the chain, not of where the local minimum was reached.
   * Arcs not yet typed are closed from their own stream. */
  void settle(int &s, int &e) {
    const prng saved = w->rng;
    for (;;) {
      const int len = bonds(s, e);
      std::vector<cand> c;
      for (int ds = -KNTRF_WINDOW; ds <= KNTRF_WINDOW; ds++)
        for (int de = -KNTRF_WINDOW; de <= KNTRF_WINDOW; de++) {
          const int l = len + de - ds;
          if (l < 1 || l > len || l >= N) continue;
          c.push_back({l, wrap(s + ds), wrap(e + de)});
        }
      std::sort(c.begin(), c.end(), [](const cand &x, const cand &y) {
        return x.len != y.len ? x.len < y.len : x.s != y.s ? x.s < y.s : x.e < y.e;
      });
      const cand *best = nullptr;
      for (const cand &x : c)
        if (streamed_good(x.s, x.e)) {
          best = &x;
          break;
        }
      if (best == nullptr || (best->s == s && best->e == e)) break;
      s = best->s;
      e = best->e;
    }
    w->rng = saved;
  }
  struct cand {
    int len, s, e;
  };
  /* good(), with every arc it closes drawn from the arc's own stream. */
  bool streamed_good(int s, int e) {
    if (s == e || !inside(s, e)) return false;
    if (typed(s, e) != target) return false;
    return !complement || typed(e, s) == 0;
  }
  short typed(int s, int e) {
    if (KNTtype_get(chain, s, e) == -2)
      prng_seed(&w->rng, prng_stream_seed(prng_stream_seed(KNTRF_STREAMS, s), e));
    return KNTLarc_knot_type(w, chain, s, e, close);
  }
};

/* Largest number of unrectified bonds one rectified bond stands for. */
int largest_gap(const KNTarc *knt_rect, int N) {
  const int M = knt_rect->len;
  int gap = 1;
  for (int i = 0; i < M; i++) {
    int d = (knt_rect->index[(i + 1) % M] - knt_rect->index[i]) % N;
    if (d < 0) d += N;
    if (d > gap) gap = d;
  }
  return gap;
}

} // namespace

void KNTRF_refine_arcs(KNT_ws *w, KNTarc *knt_ptr, const KNTarc *knt_rect, char arc_id,
                       bool complement, int st_p, int end_p, close_fn close_subchain) {
  if (knt_ptr == nullptr || knt_rect == nullptr || knt_ptr->len < 5) return;
  refiner R{knt_ptr, knt_ptr->len, close_subchain, w, 0, complement, false, 0, 0};
  const int gap = largest_gap(knt_rect, R.N);
  const bool brackets = st_p >= 0 && end_p >= 0;

  KNTarc *prev = knt_ptr;
  for (KNTarc *a = knt_ptr->next; a != nullptr;) {
    if (a->arc_type != arc_id) {
      prev = a;
      a = a->next;
      continue;
    }
    int s = R.wrap(a->start), e = R.wrap(a->end);
    R.target = KNTLarc_knot_type(w, knt_ptr, s, e, close_subchain);
    R.windowed = false;
    if (brackets) {
      R.lo = knt_rect->index[st_p];
      R.span = R.wrap(knt_rect->index[end_p] - R.lo);
      R.windowed = R.inside(s, e);
    }
    if (R.target != 0 && R.good(s, e)) {
      R.refine(s, e, gap);
      R.settle(s, e);
    }

    /* Ties of one scheme may meet at the same bead-exact arc: keep one. */
    bool duplicate = false;
    for (KNTarc *b = knt_ptr->next; b != a && !duplicate; b = b->next)
      duplicate = b->arc_type == arc_id && b->start == s && b->end == e;
    if (duplicate) {
      a = prev->next = KNTremove_arc(a);
      continue;
    }
    a->start = s;
    a->end = e;
    prev = a;
    a = a->next;
  }
}
