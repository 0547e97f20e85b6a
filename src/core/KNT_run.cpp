/* KNT_run: one configuration of the ring and linear locators, computed for a sink. */
#include "KNT_run.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "KNT_closures.h"
#include "KNT_contact.h"
#include "KNT_homfly.h"
#include "KNT_identify.h"
#include "KNT_lib.h"
#include "KNT_parallel.h"
#include "KNT_refine.h"
#include "KNT_simplify.h"
#include "messages.h"
#include "prng.h"

namespace {

/* The searches in torvex::Search order: what runs, how it closes arcs and
 * the arc_type of what it reports. */
typedef void (*locate_fnc)(KNT_ws *, KNTarc *, KNTarc *, int, int, KNTC_fnc);
struct search_row {
  locate_fnc locate;
  KNTC_fnc close;
  char arc_id;
};
const search_row kSearches[KNTR_NSEARCH] = {
    {KNTL_BUloc_rect1, KNTCqhull_hybrid_close_subchain, 'S'},
    {KNTL_TDloc_rect1, KNTCqhull_hybrid_close_subchain, 'C'},
    {KNTL_UNSloc_rect1, KNTCqhull_hybrid_close_subchain, 'U'}};

std::string place(const KNTR_job &job) {
  std::string where = "configuration " + std::to_string(job.index);
  if (job.source && job.source[0] != '\0') where += std::string(" of ") + job.source;
  return where;
}

/* Below this extent the closures' squared distances and hull tolerances
 * underflow, so the searches would report a knot without an arc. */
const double kSmallestExtent = 1e-150;

/* Largest distance of a bead from bead 0 along an axis. */
double extent_of(const KNTarc *chain) {
  double extent = 0.0;
  for (int i = 1; i < chain->len; i++)
    for (int d = 0; d < 3; d++)
      extent = std::fmax(extent, std::fabs(chain->coord[i][d] - chain->coord[0][d]));
  return extent;
}

/* Refuses a chain whose beads all lie within kSmallestExtent of bead 0
 * (but not all on it): identification alone works there, the searches not. */
void refuse_tiny_chain(const KNTR_job &job, const KNTarc *chain) {
  const double extent = extent_of(chain);
  if (extent == 0.0 || extent >= kSmallestExtent) return;
  const std::string msg =
      "Chain too small for the knot searches: its beads lie within 1e-150 of each "
      "other; scale its coordinates up (" +
      place(job) + ")";
  failed(msg.c_str());
}

/* Why the chain has no knot type before anything is computed, or false. */
bool contact_reason(const KNTarc *chain, int closed, char *reason, int bfs) {
  int a = 0, b = 0;
  if (closed && chain->len < 3) {
    /* No polygon, so no knot type: not even the unknot. */
    snprintf(reason, bfs, "a ring of %d beads is no polygon", chain->len);
    return true;
  }
  if (chain->len >= 2 && extent_of(chain) == 0.0) {
    snprintf(reason, bfs, "all %d beads lie at one point: the %s is no polygon", chain->len,
             closed ? "ring" : "chain");
    return true;
  }
  if (!KNTCT_touches_itself(chain->len, chain->coord, closed, &a, &b)) return false;
  snprintf(reason, bfs, "the bonds from beads %d and %d meet in space: the chain intersects itself",
           a, b);
  return true;
}

/* The checks both computations open with: a chain too small for the
 * searches is refused; one without a knot type is told to the sink (true). */
bool no_knot_type(const KNTR_job &job, const KNTarc *chain, int closed, KNTR_sink *sink) {
  refuse_tiny_chain(job, chain);
  char reason[128];
  if (!contact_reason(chain, closed, reason, sizeof reason)) return false;
  sink->not_identifiable(reason);
  return true;
}

/* The strides of rectification: -s as given (and the smallest that follows
 * from it, a sixteenth), else 2% of the beads and 2. */
void strides_of(const torvex::Settings &s, int len, int *min_stride, int *max_stride) {
  if (!s.exact_stride && s.max_stride == 0) {
    *max_stride = len / 50;
    *min_stride = 2;
    return;
  }
  *max_stride = s.max_stride;
  int ms = s.max_stride / 16;
  if (s.max_stride < 0 || ms <= 3) ms = 2;
  *min_stride = ms;
}

/* The streams of the invariant's arc closures (a base of their own). */
int exact_base(const torvex::Settings &s, const KNTR_job &job) {
  return prng_stream_seed(prng_stream_seed(s.seed, job.index), -4);
}

bool enabled(const torvex::Settings &s, int i) {
  for (torvex::Search x : s.searches)
    if (static_cast<int>(x) == i) return true;
  return false;
}

/* The exact type of the n-bead polygon c, whose identification gave id
 * (the polynomial is checked against its determinants). */
KNTR_exact exact_of_polygon(int n, double **c, KNTid id) {
  const KNTHF_exact e = KNTHF_identify_checked(n, c, id.Adets[0], id.Adets[1]);
  KNTR_exact out;
  out.crossings = e.result.crossings;
  out.status = e.result.status == KNTHF_OK             ? "ok"
               : e.result.status == KNTHF_OVER_BUDGET  ? "over budget"
               : e.result.status == KNTHF_INCONSISTENT ? "inconsistent"
                                                       : "degenerate";
  out.exact = e.names.exact;
  out.chirality = e.names.chirality;
  return out;
}

/* The exact type of the polygon the last identification simplified. */
KNTR_exact exact_identified(KNT_ws *w, KNTid id) {
  return exact_of_polygon(w->id->last_len, w->id->coord_buffer, id);
}

/* The exact type of arc start -> end of chain, closed and simplified as the
 * searches close and identify arcs, from the arc's own stream (base, the
 * arc): the run's generator is left as it was, so the arcs and every later
 * draw are those of a run without the invariant. */
KNTR_exact exact_of_arc(KNT_ws *w, KNTarc *chain, int start, int end, KNTid id, int base) {
  const prng saved = w->rng;
  struct restore {
    KNT_ws *w;
    const prng &saved;
    ~restore() { w->rng = saved; }
  } keep{w, saved};
  prng_seed(&w->rng, KNTWS_arc_seed(base, start, end));
  KNTarc loop = KNTCqhull_hybrid_close_subchain(w, chain, start, end);
  struct release {
    KNTarc *a;
    ~release() { KNTfree_arc(a); }
  } own{&loop};
  std::vector<double> rows(3 * (size_t)loop.len);
  std::vector<double *> simp(loop.len);
  for (int i = 0; i < loop.len; i++) simp[i] = &rows[3 * (size_t)i];
  int n = 0;
  chain_remove_beads_w_shuffle_nostride(&w->rng, loop.len, loop.coord, &n, simp.data(), w->cancel);
  return exact_of_polygon(n, simp.data(), id);
}

/* The identity, then every enabled search (and refinement) on chain /
 * knt_rect within st_p, end_p (-2: whole chain). */
void search_all(KNT_ws *w, const torvex::Settings &s, KNTarc *chain, KNTarc *knt_rect, KNTid id,
                int st_p, int end_p, int exact_base, const KNTSP_spectrum *spectrum,
                KNTR_sink *sink) {
  if (id.k_id == KNTID_NOT_IDENTIFIABLE) {
    char reason[128];
    KNTID_not_identifiable_reason(reason, sizeof reason, w->id);
    sink->not_identifiable(reason);
    return;
  }
  if (s.closures > 0) sink->closures(spectrum ? *spectrum : KNTSP_single(id));
  if (s.invariant == torvex::Invariant::Homfly) sink->exact(exact_identified(w, id));
  sink->identified(id);
  for (int i = 0; i < KNTR_NSEARCH; i++) {
    if (!enabled(s, i)) continue;
    const search_row &sr = kSearches[i];
    if (id.k_id == 0) {
      sink->searched(i, nullptr, id);
      continue;
    }
    if (s.closure_budget > 0) KNTLset_closure_budget(chain, s.closure_budget);
    sr.locate(w, chain, knt_rect, st_p, end_p, sr.close);
    if (s.closure_budget > 0 && KNTLsearch_stopped(chain)) {
      sink->stopped(i, id);
      continue;
    }
    if (s.refine)
      KNTRF_refine_arcs(w, chain, knt_rect, sr.arc_id, sr.arc_id != 'U', st_p, end_p, sr.close);
    if (s.invariant == torvex::Invariant::Homfly) {
      std::vector<KNTR_exact> arcs;
      for (KNTarc *a = chain->next; a; a = a->next)
        if (a->arc_type == sr.arc_id)
          arcs.push_back(exact_of_arc(w, chain, a->start, a->end, a->knot_type, exact_base));
      sink->exact_arcs(i, arcs);
    }
    sink->searched(i, chain, id);
  }
}

/* The searches' arc streams for the configuration (off unless asked), and
 * off again afterwards. */
class arc_streams {
 public:
  arc_streams(KNT_ws *w, const torvex::Settings &s, long long index) : w_(w) {
    w->streams.on = s.arc_streams;
    w->streams.base = prng_stream_seed(prng_stream_seed(s.seed, index), -2);
    w->streams.threads = s.arc_streams ? KNTP_threads(s.threads) : 1;
  }
  ~arc_streams() {
    w_->streams.on = false;
    w_->streams.threads = 1;
  }
  arc_streams(const arc_streams &) = delete;
  arc_streams &operator=(const arc_streams &) = delete;

 private:
  KNT_ws *w_;
};

/* settings.closures: the open chain's beads start..end as read, closed at
 * random from the configuration's own stream; the generator and target are
 * put back, so the rest of the results are those of a run without. */
KNTSP_spectrum random_closures(KNT_ws *w, const torvex::Settings &s, long long index, KNTarc *chain,
                               int start, int end) {
  const prng saved = w->rng;
  const KNTid saved_target = w->id->target_knot;
  KNTID_unset_target_knot(w->id);
  prng_seed(&w->rng, prng_stream_seed(prng_stream_seed(s.seed, index), -3));
  KNTSP_spectrum out = KNTSP_closures(w, chain, start, end, s.closures);
  if (saved_target.k_id != -2) KNTID_set_target_knot(w->id, saved_target);
  w->rng = saved;
  return out;
}

/* settings.map: the map of the chain as read, before it is rotated. */
void map_configuration(KNT_ws *w, const torvex::Settings &s, const KNTarc *chain, int ring,
                       KNTR_sink *sink) {
  if (!s.map) return;
  KNTMAP_options opt = {ring, s.map_stride, s.seed, KNTP_threads(s.threads), s.closures};
  opt.closure_stop = s.closure_stop == torvex::ClosureStop::Decided     ? KNTSP_DECIDED
                     : s.closure_stop == torvex::ClosureStop::Confident ? KNTSP_CONFIDENT
                                                                        : KNTSP_ALL;
  sink->mapped(KNTMAP_compute(chain, opt, w));
}

/* Points the hull service found above a facet (coordinates so large that
 * Qhull's absolute tolerance is below their rounding): one line per
 * configuration instead of one per point. */
class outside_report {
 public:
  outside_report(KNT_ws *w, const KNTR_job &job) : w_(w), job_(job) {
    KNTQ_take_outside_count(w->hull);
  }
  ~outside_report() {
    const long long n = KNTQ_take_outside_count(w_->hull);
    if (n > 0)
      fprintf(stderr, "Warning: %s: positive distance from hull for %lld points (beyond 1e-7)\n",
              place(job_).c_str(), n);
  }
  outside_report(const outside_report &) = delete;
  outside_report &operator=(const outside_report &) = delete;

 private:
  KNT_ws *w_;
  const KNTR_job &job_;
};

} // namespace

char KNTR_search_arc_id(int i) { return i >= 0 && i < KNTR_NSEARCH ? kSearches[i].arc_id : '?'; }

KNTR_bracket KNTR_resolve_bracket(int ring, int n, int start, int end, long long index,
                                  const char *source) {
  KNTR_bracket b = {start >= 0 || end >= 0, start >= 0 ? start : -2, end >= 0 ? end : -2};
  /* The message, then where: a message ending in a newline keeps it last. */
  auto refuse = [&](const char *msg) {
    const KNTR_job job = {nullptr, index, source, b};
    std::string text = msg;
    const bool newline = !text.empty() && text.back() == '\n';
    if (newline) text.pop_back();
    text += " (" + place(job) + ", " + std::to_string(n) + " beads, bracket " +
            std::to_string(b.start) + ".." + std::to_string(b.end) + ")";
    if (newline) text += "\n";
    failed(text.c_str());
  };
  if (ring) {
    if (start >= 0) {
      if (start >= n) refuse("Out of boundaries search starting point.\n");
      if (end < 0) b.end = start > 1 ? start : 0;
    }
    if (end >= 0) {
      if (end >= n) refuse("Out of boundaries search ending point.\n");
      if (start < 0) b.start = end + 1 < n ? end + 1 : 0;
    }
    return b;
  }
  if (start < 0) b.start = 0;
  if (end >= 0) {
    if (end >= n) refuse("End of specified search region out of boundaries.");
  } else {
    b.end = n - 1;
  }
  if (b.end <= b.start) refuse("Invalid values for polymer portion to search: end <= start!");
  return b;
}

void KNTR_ring_compute(KNT_ws *w, const KNTR_job &job, KNTarc *knt_ptr, KNTR_sink *sink) {
  KNTarc_ptr own_chain(knt_ptr);
  const torvex::Settings &s = *job.settings;
  const int len = knt_ptr->len;
  if (no_knot_type(job, knt_ptr, 1, sink)) return;
  outside_report outside(w, job);
  map_configuration(w, s, knt_ptr, 1, sink);
  KNTLcentre_rotate_random(&w->rng, knt_ptr);

  const bool bracketed = job.bracket.given;
  const int arc_start = bracketed ? job.bracket.start : 0;
  const int arc_end = bracketed ? job.bracket.end : len - 1;
  int min_stride, max_stride;
  strides_of(s, len, &min_stride, &max_stride);

  KNTarc_ptr knt_rect(
      KNTLrectify_coord_local(&w->rng, knt_ptr, arc_start, arc_end, min_stride, max_stride));
  const int first = KNTLrect_position(knt_rect.get(), arc_start);
  const int last = KNTLrect_position(knt_rect.get(), arc_end);
  sink->simplified(len, knt_rect->len);

  KNTid id = KNTID_identify_knot(knt_rect.get(), w->id);
  knt_ptr->knot_type = knt_rect->knot_type;
  knt_ptr->flag_knot_type = knt_rect->flag_knot_type;

  arc_streams streams(w, s, job.index);
  search_all(w, s, knt_ptr, knt_rect.get(), id, bracketed ? first : -2, bracketed ? last : -2,
             exact_base(s, job), nullptr, sink);
}

void KNTR_linear_compute(KNT_ws *w, const KNTR_job &job, KNTarc *knt_ptr, KNTR_sink *sink) {
  KNTarc_ptr own_chain(knt_ptr);
  const torvex::Settings &s = *job.settings;
  const int len = knt_ptr->len;
  if (no_knot_type(job, knt_ptr, 0, sink)) return;
  outside_report outside(w, job);
  map_configuration(w, s, knt_ptr, 0, sink);
  const int arc_start = job.bracket.given ? job.bracket.start : 0;
  const int arc_end = job.bracket.given ? job.bracket.end : len - 1;
  KNTSP_spectrum spectrum;
  if (s.closures > 0) spectrum = random_closures(w, s, job.index, knt_ptr, arc_start, arc_end);

  /* A flat stretch (a straight or planar part of a lattice chain) has no
   * convex hull to close it with, and cannot be knotted. */
  if (KNTLsubchain_is_flat(knt_ptr, arc_start, arc_end)) {
    const int n = arc_end - arc_start + 1;
    sink->simplified(n, n);
    search_all(w, s, nullptr, nullptr, KNTid_UNKNOT, 0, arc_end - arc_start, 0, &spectrum, sink);
    return;
  }

  KNTarc closed_arc = KNTCqhull_hybrid_close_subchain(w, knt_ptr, arc_start, arc_end);
  struct release {
    KNTarc *a;
    ~release() { KNTfree_arc(a); }
  } own_loop{&closed_arc};
  const int e = arc_end - arc_start; /* last chain bead of the loop */
  KNTLcentre_rotate_random(&w->rng, &closed_arc);
  int min_stride, max_stride;
  strides_of(s, len, &min_stride, &max_stride);

  /* Only the chain's own beads are simplified, never the closing path. */
  KNTarc_ptr knt_rect(KNTLrectify_coord_local(&w->rng, &closed_arc, 0, e, min_stride, max_stride));
  sink->simplified(closed_arc.len, knt_rect->len);

  KNTid id = KNTID_identify_knot(knt_rect.get(), w->id);
  closed_arc.knot_type = knt_rect->knot_type;
  closed_arc.flag_knot_type = knt_rect->flag_knot_type;
  const int first = KNTLrect_position(knt_rect.get(), 0);
  const int last = KNTLrect_position(knt_rect.get(), e);

  arc_streams streams(w, s, job.index);
  search_all(w, s, &closed_arc, knt_rect.get(), id, first, last, exact_base(s, job), &spectrum,
             sink);
}

KNTR_exact KNTR_exact_identified(KNT_ws *w, KNTid id) { return exact_identified(w, id); }

KNTid KNTR_identify_ring(KNT_ws *w, KNTarc *ring, char *reason, int bfs) {
  if (contact_reason(ring, 1, reason, bfs)) return KNTid_NOT_IDENTIFIABLE;
  KNTLcentre_rotate_random(&w->rng, ring);
  KNTid id = KNTID_identify_knot(ring, w->id);
  KNTID_not_identifiable_reason(reason, bfs, w->id);
  return id;
}

void KNTR_arc_span(const KNTarc *chain, const KNTarc *a, int shift, int *start, int *end,
                   int *length) {
  *start = a->start + shift;
  *end = a->end + shift;
  *length = *end - *start;
  if (*length <= 0) *length += chain->len;
}

KNTarc KNTR_close_linear(KNT_ws *w, KNTarc *chain) {
  return KNTCqhull_hybrid_close_subchain(w, chain, chain->start, chain->end);
}
