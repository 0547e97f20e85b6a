/* KNT_map: knot types of every subchain, the knot core, tails and slipknots. */
#include "KNT_map.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "KNT_closures.h"
#include "KNT_lib.h"
#include "KNT_parallel.h"
#include "KNT_randclose.h"
#include "KNT_ws.h"
#include "messages.h"
#include "prng.h"

namespace {

bool same_type(KNTid a, KNTid b) {
  return a.k_id == b.k_id &&
         (a.k_id >= 0 || (a.Adets[0] == b.Adets[0] && a.Adets[1] == b.Adets[1]));
}

bool knotted(KNTid a) { return a.k_id != 0 && a.k_id != KNTID_NOT_IDENTIFIABLE && a.k_id != -2; }

int bonds_of(int N, int i, int j) { return j > i ? j - i : j + N - i; }

/* A cell's type and, over random closures, its probability. */
struct typed {
  KNTid id;
  float probability;
};

/* Subchain i..j closed and identified as the searches do it; with
 * closures > 0 closed that many times at random (or fewer, as stop
 * allows), the dominant type. */
typed subchain_typed(KNTarc *chain, int i, int j, KNT_ws *w, int closures, int stop = KNTSP_ALL) {
  if (bonds_of(chain->len, i, j) <= 3 || KNTLsubchain_is_flat(chain, i, j))
    return {KNTid_UNKNOT, 1.0f};
  if (closures > 0) {
    const KNTSP_spectrum sp = KNTSP_closures(w, chain, i, j, closures, stop);
    return {KNTSP_dominant(sp), static_cast<float>(KNTSP_probability(sp))};
  }
  KNTarc loop = KNTCqhull_hybrid_close_subchain(w, chain, i, j);
  const KNTid id = KNTCclosed_flat(&loop) ? KNTid_UNKNOT : KNTID_identify_knot(&loop, w->id);
  KNTfree_arc(&loop);
  return {id, 1.0f};
}

KNTid subchain_type(KNTarc *chain, int i, int j, KNT_ws *w, int closures) {
  return subchain_typed(chain, i, j, w, closures).id;
}

/* Seeds the workspace's generator with subchain (i, j)'s own stream. */
void seed_stream(KNT_ws *w, int map_seed, int N, long long i, long long j) {
  prng_seed(&w->rng, prng_stream_seed(map_seed, i * N + j));
}

std::vector<int> map_ends(int N, int ring, int stride) {
  std::vector<int> e;
  for (int i = 0; i < N; i += stride) e.push_back(i);
  if (!ring && e.back() != N - 1) e.push_back(N - 1);
  return e;
}

/* Ends of the cells of start index a, in order. */
void ends_of(const std::vector<int> &E, int ring, size_t a, std::vector<int> *out) {
  out->clear();
  for (size_t b = ring ? 0 : a + 1; b < E.size(); ++b)
    if (b != a) out->push_back(E[b]);
}

/* The cells of start index a, from w. */
void fill_start(KNTarc *chain, const std::vector<int> &E, int map_seed, const KNTMAP_options &opt,
                size_t a, const std::vector<size_t> &offset, typed *out, KNT_ws *w) {
  std::vector<int> ends;
  ends_of(E, opt.ring, a, &ends);
  for (size_t k = 0; k < ends.size(); ++k) {
    KNTWS_check(w);
    seed_stream(w, map_seed, chain->len, E[a], ends[k]);
    out[offset[a] + k] = subchain_typed(chain, E[a], ends[k], w, opt.closures, opt.closure_stop);
  }
}

/* Every cell, on nthreads threads that take the starts in turn, each with
 * a workspace of its own (the caller's for the first) with the target of
 * w; every cell draws from its own stream, so the cells do not depend on
 * which thread filled them. */
void fill_cells(KNTarc *chain, const std::vector<int> &E, int map_seed, const KNTMAP_options &opt,
                const std::vector<size_t> &offset, typed *cells, KNT_ws *w) {
  const int nthreads = E.size() < 2 ? 1 : opt.threads;
  std::atomic<size_t> next{0};
  KNTP_run(nthreads, [&](int t) {
    KNTWS_ptr own(t == 0 ? nullptr : KNTWS_alloc_like(w));
    KNT_ws *tw = t == 0 ? w : own.get();
    if (t != 0) KNTID_set_target_knot(tw->id, w->id->target_knot);
    for (size_t a; (a = next.fetch_add(1)) < E.size();)
      fill_start(chain, E, map_seed, opt, a, offset, cells, tw);
  });
}

bool is_whole_knot(const KNTMAP_map &m, KNTid id) {
  return knotted(m.summary.whole) && same_type(id, m.summary.whole);
}
/* Cell (a, b) of an open chain's map by grid indices a < b. */
long grid_index(long n, long a, long b) { return a * (n - 1) - a * (a - 1) / 2 + (b - a - 1); }

/* A cell's type counts over random closures only when it holds at least
 * half of them. */
bool held(const KNTMAP_cell &c) { return c.probability >= KNTMAP_CORE_PROBABILITY; }

/* Does type u undo knot k: the unknot, or a table knot of fewer crossings? */
bool undoes(KNTid u, KNTid k) {
  if (u.k_id == 0) return true;
  return u.k_id > 0 && k.k_id > 0 && KNTID_crossing_number(u.k_id) < KNTID_crossing_number(k.k_id);
}

/* Cell (a, b) has a grid neighbour whose type ok accepts: a region of the
 * map, not one closure's accident. */
template <class Pred>
bool supported(const KNTMAP_map &m, long a, long b, Pred ok) {
  const long n = (long)m.ends.size();
  const long next[4][2] = {{a - 1, b}, {a + 1, b}, {a, b - 1}, {a, b + 1}};
  for (const auto &q : next) {
    if (q[0] < 0 || q[1] >= n || q[0] >= q[1]) continue;
    const KNTMAP_cell &d = m.cells[grid_index(n, q[0], q[1])];
    if (held(d) && ok(d.id)) return true;
  }
  return false;
}

/* The shortest one-sided extension of cell (a, b) (grid indices) whose
 * type undoes the cell's: the slip loop, as the added segment; false when
 * none does. Ties: the C-terminal side. */
bool slip_loop_of(const KNTMAP_map &m, long a, long b, int *slip_start, int *slip_end) {
  const long n = (long)m.ends.size();
  const KNTid k = m.cells[grid_index(n, a, b)].id;
  auto undone = [k](KNTid u) { return undoes(u, k); };
  long c_end = -1, n_end = -1;
  for (long e = b + 1; e < n && c_end < 0; ++e) {
    const KNTMAP_cell &c = m.cells[grid_index(n, a, e)];
    if (held(c) && undone(c.id) && supported(m, a, e, undone)) c_end = e;
  }
  for (long e = a - 1; e >= 0 && n_end < 0; --e) {
    const KNTMAP_cell &c = m.cells[grid_index(n, e, b)];
    if (held(c) && undone(c.id) && supported(m, e, b, undone)) n_end = e;
  }
  if (c_end < 0 && n_end < 0) return false;
  if (c_end >= 0 && (n_end < 0 || m.ends[c_end] - m.ends[b] <= m.ends[a] - m.ends[n_end])) {
    *slip_start = m.ends[b];
    *slip_end = m.ends[c_end];
  } else {
    *slip_start = m.ends[n_end];
    *slip_end = m.ends[a];
  }
  return true;
}

/* Open chains: the slipknot, as the protein literature means it: a knotted
 * subchain (the knotted loop: the shortest such cell, held by a neighbour
 * of its type, outside the whole chain's knotted block, which is the knot
 * itself) whose knot a one-sided extension undoes (the slip loop: the
 * unknot or a knot of fewer crossings, held by a neighbour too), whatever
 * the whole chain's type. */
void find_slipknot(const KNTMAP_map &m, const std::vector<char> &block, KNTMAP_summary *s) {
  /* A loop of the chain's own knot that overlaps the core is that knot. */
  auto clear_of_core = [&](const KNTMAP_cell &c) {
    return !same_type(c.id, s->whole) || s->core_start < 0 || c.end <= s->core_start ||
           c.start >= s->core_end;
  };
  std::vector<long> order;
  for (size_t i = 0; i < m.cells.size(); ++i)
    if (knotted(m.cells[i].id) && held(m.cells[i]) && block[i] != 1 && clear_of_core(m.cells[i]))
      order.push_back((long)i);
  std::stable_sort(order.begin(), order.end(), [&](long x, long y) {
    return bonds_of(m.beads, m.cells[x].start, m.cells[x].end) <
           bonds_of(m.beads, m.cells[y].start, m.cells[y].end);
  });
  for (long i : order) {
    const KNTMAP_cell &c = m.cells[i];
    const long a = std::lower_bound(m.ends.begin(), m.ends.end(), c.start) - m.ends.begin();
    const long b = std::lower_bound(m.ends.begin(), m.ends.end(), c.end) - m.ends.begin();
    int ss, se;
    auto same = [&c](KNTid u) { return same_type(u, c.id); };
    if (!supported(m, a, b, same) || !slip_loop_of(m, a, b, &ss, &se)) continue;
    s->slipknot = 1;
    s->slip_knot = c.id;
    s->loop_start = c.start;
    s->loop_end = c.end;
    s->slip_start = ss;
    s->slip_end = se;
    return;
  }
}

/* A cell of the whole chain's knot; over random closures only when that
 * type holds at least half of them. */
bool knotted_cell(const KNTMAP_map &m, const KNTMAP_cell &c) {
  return is_whole_knot(m, c.id) && held(c);
}

/* The map's cells as a grid of start and end indices into m.ends, and each
 * cell's four neighbours one grid step away (on a ring the indices wrap;
 * a start equal to its end is no cell). */
struct cell_grid {
  const KNTMAP_map &m;
  long n;
  explicit cell_grid(const KNTMAP_map &map) : m(map), n((long)map.ends.size()) {}
  long index(long a, long b) const {
    return m.ring ? a * (n - 1) + (b < a ? b : b - 1) : grid_index(n, a, b);
  }
  std::pair<long, long> of(const KNTMAP_cell &c) const {
    const long a = std::lower_bound(m.ends.begin(), m.ends.end(), c.start) - m.ends.begin();
    const long b = std::lower_bound(m.ends.begin(), m.ends.end(), c.end) - m.ends.begin();
    return {a, b};
  }
  /* Neighbour k (0..3) of (a, b) into *q; false when there is none. */
  bool neighbour(long a, long b, int k, std::pair<long, long> *q) const {
    long x = a + (k == 0 ? -1 : k == 1 ? 1 : 0), y = b + (k == 2 ? -1 : k == 3 ? 1 : 0);
    if (m.ring) {
      x = (x + n) % n;
      y = (y + n) % n;
      if (x == y) return false;
    } else if (x < 0 || y >= n || x >= y) {
      return false;
    }
    *q = {x, y};
    return true;
  }
};

/* The component of knotted cells connected to cell `from` (through cells
 * whose ends differ by one grid step), marked `mark` in *seen: its
 * shortest cell (first by start, then end) into *best when shorter, and
 * whether it reaches an end of the open chain (a cell starting at its
 * first bead or ending at its last). */
bool flood(const KNTMAP_map &m, const cell_grid &g, long from, char mark, std::vector<char> *seen,
           const KNTMAP_cell **best, std::vector<long> *cells = nullptr) {
  std::vector<std::pair<long, long>> todo{g.of(m.cells[from])};
  (*seen)[from] = mark;
  if (cells) cells->push_back(from);
  bool reaches_end = false;
  while (!todo.empty()) {
    const auto [a, b] = todo.back();
    todo.pop_back();
    const KNTMAP_cell &c = m.cells[g.index(a, b)];
    reaches_end = reaches_end || a == 0 || b == g.n - 1;
    const int len = bonds_of(m.beads, c.start, c.end);
    const int best_len = *best ? bonds_of(m.beads, (*best)->start, (*best)->end) : 0;
    if (!*best || len < best_len || (len == best_len && &c < *best)) *best = &c;
    for (int k = 0; k < 4; ++k) {
      std::pair<long, long> q;
      if (!g.neighbour(a, b, k, &q)) continue;
      const long i = g.index(q.first, q.second);
      if ((*seen)[i] || !knotted_cell(m, m.cells[i])) continue;
      (*seen)[i] = mark;
      if (cells) cells->push_back(i);
      todo.push_back(q);
    }
  }
  return reaches_end;
}

/* The knotted block, the cells of the whole chain's knot connected
 * (through cells whose ends differ by one grid step) to the longest such
 * cell, normally the whole chain (on a ring the longest arcs); on an open
 * chain also every other such component that reaches an end of the chain.
 * Its shortest cell (first by start, then end) is the core, so that a
 * knotted cell cut off from the rest by unknotted neighbours never is. The
 * other components lie inside the chain: a slipknot of the chain's own
 * type, or an accident. A knot followed by such a slipknot is cut off from
 * the whole chain by the cells holding both knots, but reaches the chain's
 * start. *block marks the block's cells 1 and those of the other
 * components 2. Null when no cell is knotted. */
const KNTMAP_cell *core_of_block(const KNTMAP_map &m, std::vector<char> *block) {
  const cell_grid g(m);
  long seed = -1;
  for (size_t i = 0; i < m.cells.size(); ++i)
    if (knotted_cell(m, m.cells[i]) &&
        (seed < 0 || bonds_of(m.beads, m.cells[i].start, m.cells[i].end) >
                         bonds_of(m.beads, m.cells[seed].start, m.cells[seed].end)))
      seed = (long)i;
  std::vector<char> &seen = *block;
  seen.assign(m.cells.size(), 0);
  if (seed < 0) return nullptr;
  const KNTMAP_cell *best = nullptr;
  flood(m, g, seed, 1, &seen, &best);
  if (m.ring) return best;
  std::vector<long> part;
  for (size_t i = 0; i < m.cells.size(); ++i) {
    if (seen[i] || !knotted_cell(m, m.cells[i])) continue;
    const KNTMAP_cell *part_best = nullptr;
    part.clear();
    if (!flood(m, g, (long)i, 2, &seen, &part_best, &part)) continue;
    for (long k : part) seen[k] = 1;
    const int len = bonds_of(m.beads, part_best->start, part_best->end);
    const int best_len = bonds_of(m.beads, best->start, best->end);
    if (len < best_len || (len == best_len && part_best < best)) best = part_best;
  }
  return best;
}

} // namespace

void KNTMAP_summarise(KNTMAP_map *m) {
  KNTMAP_summary &s = m->summary;
  s.core_start = s.core_end = s.core_length = -1;
  s.n_tail = s.c_tail = s.depth = -1;
  s.slipknot = 0;
  s.slip_knot = KNTid_DEFAULT;
  s.loop_start = s.loop_end = s.slip_start = s.slip_end = -1;
  std::vector<char> block;
  if (const KNTMAP_cell *c = core_of_block(*m, &block)) {
    s.core_start = c->start;
    s.core_end = c->end;
    s.core_length = bonds_of(m->beads, c->start, c->end);
    if (!m->ring) {
      s.n_tail = c->start;
      s.c_tail = m->beads - 1 - c->end;
      s.depth = s.n_tail < s.c_tail ? s.n_tail : s.c_tail;
    }
  }
  if (m->ring) return;
  find_slipknot(*m, block, &s);
}

namespace {

/* Open chains mapped at a stride: the core moved to bead resolution. Every
 * subchain whose ends lie within a stride of the grid core's is closed and
 * identified (each from its own stream, so as a map of stride 1 would give
 * it), and the shortest of the whole chain's knot becomes the core. */
void refine_core(KNTarc *chain, int map_seed, int closures, KNT_ws *w, KNTMAP_map *m) {
  KNTMAP_summary &s = m->summary;
  if (m->ring || m->stride <= 1 || s.core_start < 0) return;
  const int K = m->stride, N = m->beads;
  const int a0 = std::max(0, s.core_start - K + 1), a1 = s.core_start + K - 1;
  const int b0 = s.core_end - K + 1, b1 = std::min(N - 1, s.core_end + K - 1);
  int best_a = s.core_start, best_b = s.core_end;
  for (int a = a0; a <= a1; ++a)
    for (int b = std::max(b0, a + 1); b <= b1; ++b) {
      const int len = b - a, best = best_b - best_a;
      if (len > best || (len == best && a >= best_a)) continue; /* ties: first by start */
      KNTWS_check(w);
      seed_stream(w, map_seed, N, a, b);
      if (same_type(subchain_type(chain, a, b, w, closures), s.whole)) {
        best_a = a;
        best_b = b;
      }
    }
  s.core_start = best_a;
  s.core_end = best_b;
  s.core_length = best_b - best_a;
  s.n_tail = best_a;
  s.c_tail = N - 1 - best_b;
  s.depth = std::min(s.n_tail, s.c_tail);
}

} // namespace

int KNTMAP_default_stride(int n) {
  return n <= KNTMAP_FULL_BEADS ? 1 : (n + KNTMAP_FULL_BEADS - 1) / KNTMAP_FULL_BEADS;
}

KNTMAP_map KNTMAP_compute(const KNTarc *chain_in, const KNTMAP_options &opt, KNT_ws *w) {
  KNTMAP_map m;
  m.beads = chain_in->len;
  m.ring = opt.ring;
  m.stride = opt.stride > 0 ? opt.stride : KNTMAP_default_stride(m.beads);
  m.closures = opt.closures > 0 ? opt.closures : 0;
  const int N = m.beads;
  if (N < 2) failed("KNT_map: a chain of fewer than 2 beads has no subchains");
  /* Random closures: the cells' probabilities near 0.5 change with the
   * seed, so what is read off the map comes from the one closure. */
  KNTMAP_summary one_closure{};
  if (m.closures > 0) {
    KNTMAP_options one = opt;
    one.closures = 0;
    one_closure = KNTMAP_compute(chain_in, one, w).summary;
  }

  const prng saved = w->rng;
  KNTID_wspace *ws = w->id;
  const KNTid saved_target = ws->target_knot;

  KNTarc_ptr chain(KNTcopy_el(const_cast<KNTarc *>(chain_in)));
  chain->flag_knot_type = 0; /* identified afresh */
  const int map_seed = prng_stream_seed(opt.seed, -1);
  prng_seed(&w->rng, map_seed);
  KNTLcentre_rotate_random(&w->rng, chain.get());

  /* The whole chain first, without a target: the target of the rest. */
  KNTID_unset_target_knot(ws);
  seed_stream(w, map_seed, N, N, 0); /* index N * N: no subchain's */
  m.summary.whole = opt.ring ? KNTID_identify_knot(chain.get(), ws)
                             : subchain_type(chain.get(), 0, N - 1, w, opt.closures);
  if (m.summary.whole.k_id == -1) m.summary.whole.k_id = -4; /* as the searches mark it */
  KNTID_set_target_knot(ws, m.summary.whole);

  m.ends = map_ends(N, opt.ring, m.stride);
  std::vector<size_t> offset(m.ends.size());
  size_t ncells = 0;
  std::vector<int> ends;
  for (size_t a = 0; a < m.ends.size(); ++a) {
    offset[a] = ncells;
    ends_of(m.ends, opt.ring, a, &ends);
    ncells += ends.size();
  }
  std::vector<typed> cells(ncells);
  fill_cells(chain.get(), m.ends, map_seed, opt, offset, cells.data(), w);

  m.cells.reserve(ncells);
  for (size_t a = 0; a < m.ends.size(); ++a) {
    ends_of(m.ends, opt.ring, a, &ends);
    for (size_t k = 0; k < ends.size(); ++k) {
      const typed &t = cells[offset[a] + k];
      m.cells.push_back({m.ends[a], ends[k], t.id, t.probability});
    }
  }
  if (m.closures > 0) {
    m.summary = one_closure;
  } else {
    KNTMAP_summarise(&m);
    refine_core(chain.get(), map_seed, opt.closures, w, &m);
  }

  if (saved_target.k_id == -2)
    KNTID_unset_target_knot(ws);
  else
    KNTID_set_target_knot(ws, saved_target);
  w->rng = saved;
  return m;
}

const KNTMAP_cell *KNTMAP_find(const KNTMAP_map &m, int start, int end) {
  /* Cells are sorted by start, then end: binary search. */
  size_t lo = 0, hi = m.cells.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    const KNTMAP_cell &c = m.cells[mid];
    if (c.start < start || (c.start == start && c.end < end))
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < m.cells.size() && m.cells[lo].start == start && m.cells[lo].end == end)
    return &m.cells[lo];
  return nullptr;
}

void KNTMAP_tally_add(KNTMAP_tally *t, const KNTMAP_map &m) {
  t->configurations++;
  if (m.summary.core_start >= 0) {
    t->cores++;
    t->core_length.push_back(m.summary.core_length);
    if (m.summary.depth >= 0) t->depth.push_back(m.summary.depth);
  }
  if (m.summary.slipknot) t->slipknots++;
}
