/* HOMFLY-PT of signed Gauss codes (reduction, skein expansion with memo), of
 * polygon projections, and the names of the catalogue knots that share it. */
#include "KNT_homfly.h"

#include "KNT_identify.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <numeric>
#include <string>
#include <unordered_map>
#include <utility>

#include "exact_geom.h"
#include "messages.h"

/* The table rows name the knot table's rows. */
static_assert(KNTHF_TABLE_ROWS == KNTID_TABLE_ROWS, "one row per knot table row");

namespace {

/* ---------- polynomial arithmetic ---------- */

struct Overflow {};   /* a coefficient left 64 bits */
struct OverBudget {}; /* the skein expansion exceeded max_work */

// Terms are ordered by the u exponent, then the w exponent. uspan() depends on this: it takes the
// first and last term for the smallest and largest u exponent.
bool term_less(const KNTHF_term &a, const KNTHF_term &b) {
  return a.eu != b.eu ? a.eu < b.eu : a.ew < b.ew;
}

/* Sorts and combines the terms; a sum past 64 bits throws Overflow. */
KNTHF_poly normalised(std::vector<KNTHF_term> t) {
  std::sort(t.begin(), t.end(), term_less);
  KNTHF_poly out;
  size_t i = 0;
  while (i < t.size()) {
    // Equal monomials are summed in 128 bits, so a partial sum may leave 64 bits as long as the
    // final one fits. Zero sums are dropped, which gives each polynomial a single form: equality
    // can be tested term by term, and the zero polynomial is the empty vector.
    __int128 s = 0;
    size_t j = i;
    for (; j < t.size() && t[j].eu == t[i].eu && t[j].ew == t[i].ew; j++) s += t[j].c;
    if (s > INT64_MAX || s < INT64_MIN) throw Overflow();
    if (s != 0) out.push_back({t[i].eu, t[i].ew, (long long)s});
    i = j;
  }
  return out;
}

KNTHF_poly times(const KNTHF_poly &a, const KNTHF_poly &b) {
  std::vector<KNTHF_term> t;
  t.reserve(a.size() * b.size());
  for (const KNTHF_term &x : a)
    for (const KNTHF_term &y : b) {
      long long c;
      // A single product past 64 bits is refused even if other terms would cancel it later.
      // KNTHF_of_diagram catches the throw and reports KNTHF_OVER_BUDGET.
      if (__builtin_mul_overflow(x.c, y.c, &c)) throw Overflow();
      t.push_back({x.eu + y.eu, x.ew + y.ew, c});
    }
  return normalised(std::move(t));
}

/* A signed monomial s u^eu w^ew. */
struct Mono {
  int s, eu, ew;
};
Mono mono_times(Mono a, Mono b) { return {a.s * b.s, a.eu + b.eu, a.ew + b.ew}; }

/* Appends m * p to t. */
void append_scaled(std::vector<KNTHF_term> &t, const KNTHF_poly &p, Mono m) {
  // Only the sign of m.s is used, so it has to be +1 or -1. Like terms are left uncombined; the
  // caller runs normalised() once over the whole sum.
  for (const KNTHF_term &x : p) t.push_back({x.eu + m.eu, x.ew + m.ew, m.s > 0 ? x.c : -x.c});
}

const KNTHF_poly kOne = {{0, 0, 1}};
// Value of one extra unlinked loop. It follows from the skein relation on a single kink, where L+
// and L- are both the unknot and L0 is two loops: 1 = -u - w P(L0), so P(L0) = -(1 + u) / w.
const KNTHF_poly kDelta = {{0, -1, -1}, {1, -1, -1}}; /* -(1 + u) / w */

KNTHF_poly delta_power(int k) {
  KNTHF_poly r = kOne;
  for (int i = 0; i < k; i++) r = times(r, kDelta);
  return r;
}

/* ---------- diagrams ---------- */

int crossing_of(int passage) { return passage >> 1; }
// A passage is coded as 2 * crossing + over: 7 is crossing 3 passed over, 6 the same crossing
// passed under. Flipping the lowest bit exchanges the two strands, as expand() and the mirror do.
bool is_over(int passage) { return passage & 1; }

struct Place {
  int comp, idx;
};

/* Where each crossing's two passages are; -1 comp where a crossing has fewer. */
std::vector<std::array<Place, 2>> places(const KNTHF_diagram &d) {
  std::vector<std::array<Place, 2>> at(d.sign.size(), {{{-1, -1}, {-1, -1}}});
  for (int k = 0; k < (int)d.comps.size(); k++)
    for (int i = 0; i < (int)d.comps[k].size(); i++) {
      // The scan runs by component, then index, so slot 0 holds the earlier passage and slot 1 the
      // later one. A third passage would overwrite slot 1; check_diagram rules that out for
      // diagrams given by callers.
      auto &a = at[crossing_of(d.comps[k][i])];
      (a[0].comp < 0 ? a[0] : a[1]) = {k, i};
    }
  return at;
}

// (comp, idx) must be one of the crossing's two places; for another place the answer would be just
// slot 0.
Place other_place(const std::array<Place, 2> &a, int comp, int idx) {
  return a[0].comp == comp && a[0].idx == idx ? a[1] : a[0];
}

/* Every crossing passed exactly twice, once over and once under, sign +-1. */
void check_diagram(const KNTHF_diagram &d) {
  std::vector<int> seen(d.sign.size(), 0);
  for (const auto &c : d.comps)
    for (int p : c) {
      // The range test comes before the count, since the crossing number indexes seen.
      if (p < 0 || crossing_of(p) >= (int)d.sign.size())
        failed("HOMFLY-PT: a passage names a crossing the diagram does not have\n");
      // Over counts 1 and under counts 16, so one of each gives 17, while two overs give 2 and two
      // unders give 32.
      seen[crossing_of(p)] += is_over(p) ? 1 : 16;
    }
  for (size_t c = 0; c < d.sign.size(); c++) {
    if (seen[c] != 17) failed("HOMFLY-PT: a crossing is not passed once over and once under\n");
    if (d.sign[c] != 1 && d.sign[c] != -1) failed("HOMFLY-PT: a crossing sign is not +1 or -1\n");
  }
  if (d.loops < 0) failed("HOMFLY-PT: negative count of free loops\n");
  if (d.comps.empty() && d.loops == 0) failed("HOMFLY-PT: a diagram without components\n");
}

/* Drops the crossings marked dead; emptied components become free loops;
 * the live crossings are numbered anew in order of their old numbers. */
void drop_crossings(KNTHF_diagram *d, const std::vector<char> &dead) {
  std::vector<int> renum(d->sign.size(), -1);
  size_t live = 0;
  // The signs are packed in place. This works because live never passes c, so a sign is
  // overwritten only after it has been read.
  for (size_t c = 0; c < d->sign.size(); c++)
    if (!dead[c]) renum[c] = (int)live, d->sign[live++] = d->sign[c];
  d->sign.resize(live);
  size_t kept_comps = 0;
  for (size_t k = 0; k < d->comps.size(); k++) {
    std::vector<int> &comp = d->comps[k];
    size_t kept = 0;
    // Both passages of a dead crossing fall out, because the test is on the crossing and not on
    // the passage. The survivors keep their cyclic order and their over/under bit.
    for (int p : comp)
      if (!dead[crossing_of(p)]) comp[kept++] = 2 * renum[crossing_of(p)] + (p & 1);
    comp.resize(kept);
    if (kept == 0)
      d->loops++;
    else if (kept_comps++ != k)
      d->comps[kept_comps - 1].swap(comp);
  }
  d->comps.resize(kept_comps);
}

/* Every Reidemeister I and II move the diagram offers on crossings not
 * touched by another move found in the same sweep (those are independent
 * and are made together); true when there was one. */
bool local_moves(KNTHF_diagram *d) {
  // The places are taken once for the whole sweep. They stay valid because the moves only mark
  // crossings as dead; the actual removal waits for drop_crossings at the end.
  const auto at = places(*d);
  std::vector<char> dead(d->sign.size(), 0);
  bool any = false;
  for (int k = 0; k < (int)d->comps.size(); k++) {
    const auto &c = d->comps[k];
    const int L = (int)c.size();
    // A component with a single passage is left alone: its next passage is itself, and the kink
    // test would take that for a crossing met twice in a row.
    for (int i = 0; i < L && L >= 2; i++) {
      const int a = c[i], b = c[(i + 1) % L];
      const int ca = crossing_of(a), cb = crossing_of(b);
      if (dead[ca] || dead[cb]) continue;
      if (ca == cb) { /* a kink */
        dead[ca] = 1, any = true;
        continue;
      }
      // Two strands can be pulled apart only if one of them runs over at both crossings, and the
      // signs of such a pair are opposite. With the same strand on top but equal signs, the
      // strands do not cancel.
      if (is_over(a) != is_over(b) || d->sign[ca] == d->sign[cb]) continue;
      const Place pa = other_place(at[ca], k, i), pb = other_place(at[cb], k, (i + 1) % L);
      if (pa.comp != pb.comp) continue;
      const int M = (int)d->comps[pa.comp].size();
      // The partner passages have to be neighbours as well, in either direction, since the second
      // strand may run parallel or antiparallel to the first.
      if (pb.idx == (pa.idx + 1) % M || pa.idx == (pb.idx + 1) % M) /* a bigon */
        dead[ca] = dead[cb] = 1, any = true;
    }
  }
  if (any) drop_crossings(d, dead);
  return any;
}

/* Position of each passage's partner in the same component, -1 if elsewhere. */
std::vector<int> partners(const KNTHF_diagram &d, int k,
                          const std::vector<std::array<Place, 2>> &at) {
  const auto &c = d.comps[k];
  // For the trefoil, whose crossings are met in the order 0 1 2 0 1 2, this gives 3 4 5 0 1 2.
  std::vector<int> pr(c.size());
  for (int i = 0; i < (int)c.size(); i++) {
    const Place o = other_place(at[crossing_of(c[i])], k, i);
    pr[i] = o.comp == k ? o.idx : -1;
  }
  return pr;
}

/* The cyclic stretch of n passages of component k from s holds whole
 * crossings only. */
bool closed_stretch(const std::vector<int> &pr, int s, int n) {
  const int L = (int)pr.size();
  for (int t = 0; t < n; t++) {
    // (q - s + L) % L is the partner's offset from the start of the stretch, so wrapping past the
    // end of the component needs no special case. In the trefoil with s = 0 and n = 3, the partner
    // of passage 0 has offset 3, which is outside, so the stretch is not closed. An empty stretch
    // (n = 0) counts as closed.
    const int q = pr[(s + t) % L];
    if (q < 0 || (q - s + L) % L >= n) return false;
  }
  return true;
}

/* Removes one nugatory crossing (one whose removal disconnects the diagram);
 * untwisting it leaves the same link. Skipped on large diagrams (quadratic). */
bool nugatory_move(KNTHF_diagram *d) {
  if (d->sign.size() > 300) return false;
  const auto at = places(*d);
  for (int k = 0; k < (int)d->comps.size(); k++) {
    const std::vector<int> pr = partners(*d, k, at);
    const int L = (int)pr.size();
    for (int i = 0; i < L; i++) {
      const int j = pr[i];
      // Skips partners in other components (-1) and the second passage of a pair, so a pair is
      // tested once, from its earlier passage.
      if (j <= i) continue;
      // The two passages cut the component into an inner stretch of j - i - 1 and an outer one of
      // L - (j - i) - 1 passages, together L - 2. If either one holds only whole crossings, this
      // crossing is the sole link between the two sides.
      if (closed_stretch(pr, i + 1, j - i - 1) ||
          closed_stretch(pr, (j + 1) % L, L - (j - i) - 1)) {
        std::vector<char> dead(d->sign.size(), 0);
        dead[crossing_of(d->comps[k][i])] = 1;
        drop_crossings(d, dead);
        // Stops after one removal because at and pr describe the diagram before it. KNTHF_reduce
        // calls again, after giving the local moves another chance.
        return true;
      }
    }
  }
  return false;
}

/* ---------- canonical form ---------- */

/* Traversal from passage (s, p): component s from p, then repeatedly the
 * unvisited component that passes the crossing met earliest, from there.
 * Fills order (comp, start) and the crossings' labels in order of meeting;
 * with `code`, the code units, stopping early once they exceed `bound`. */
struct Traversal {
  std::vector<Place> comps;  /* visited components with their start */
  std::vector<int> label;    /* per crossing */
  std::vector<int> by_label; /* crossing of each label */
  std::vector<char> visited; /* per component */
};

/* Code units: component length marks, then per passage label, flag, sign. */
bool traverse(const KNTHF_diagram &d, const std::vector<std::array<Place, 2>> &at, Place start,
              Traversal *tr, std::vector<uint32_t> *code, const std::vector<uint32_t> *bound) {
  const int n = (int)d.sign.size(), nc = (int)d.comps.size();
  tr->comps.clear();
  tr->label.assign(n, -1);
  tr->by_label.clear();
  std::vector<char> &visited = tr->visited;
  visited.assign(nc, 0);
  if (code) code->clear();
  bool less = false; /* already below bound */
  // Returns false as soon as the code is known to be greater than bound: at the first differing
  // unit if that one is larger, or when bound runs out while all units so far were equal. Once a
  // smaller unit has been seen, the rest is recorded without comparing.
  auto emit = [&](uint32_t u) {
    const size_t i = code->size();
    code->push_back(u);
    if (!bound || less) return true;
    if (i >= bound->size() || u > (*bound)[i]) return false;
    if (u < (*bound)[i]) less = true;
    return true;
  };
  Place cur = start;
  // scan is kept from one component to the next. The crossings before it have both passages in
  // visited components, and a visited component stays visited, so they need no second look. When a
  // crossing yields the next component, scan stays on it.
  int scan = 0;
  while (true) {
    visited[cur.comp] = 1;
    tr->comps.push_back(cur);
    const auto &c = d.comps[cur.comp];
    const int L = (int)c.size();
    // The top bit sets a length mark apart from a passage unit, so codes of diagrams with
    // different component lengths cannot run into each other.
    if (code && !emit(0x80000000u | (uint32_t)L)) return false;
    for (int t = 0; t < L; t++) {
      const int p = c[(cur.idx + t) % L], x = crossing_of(p);
      // Labels are given in order of first meeting, which makes the code independent of the
      // crossing numbers in d. Label 3, passed over, with a positive sign is emitted as 3 * 4 + 2
      // + 1 = 15.
      if (tr->label[x] < 0) tr->label[x] = (int)tr->by_label.size(), tr->by_label.push_back(x);
      if (code && !emit(((uint32_t)tr->label[x] << 2) | ((uint32_t)(p & 1) << 1) |
                        (d.sign[x] > 0 ? 1u : 0u)))
        return false;
    }
    if ((int)tr->comps.size() == nc) break;
    Place next{-1, -1};
    for (; scan < (int)tr->by_label.size() && next.comp < 0; scan++) {
      const auto &a = at[tr->by_label[scan]];
      for (const Place &q : a)
        if (!visited[q.comp]) {
          next = q;
          break;
        }
      if (next.comp >= 0) break;
    }
    if (next.comp < 0) break; /* not connected: callers split first */
    cur = next;
  }
  return true;
}

/* The diagram relabelled along a traversal. */
KNTHF_diagram relabelled(const KNTHF_diagram &d, const Traversal &tr) {
  // Each component is also rotated to begin at its start in the traversal, and the components come
  // in the order of visiting, so two diagrams with the same code become identical data.
  KNTHF_diagram r;
  r.sign.resize(tr.by_label.size());
  for (size_t l = 0; l < tr.by_label.size(); l++) r.sign[l] = d.sign[tr.by_label[l]];
  for (const Place &s : tr.comps) {
    const auto &c = d.comps[s.comp];
    const int L = (int)c.size();
    std::vector<int> out(L);
    for (int t = 0; t < L; t++) {
      const int p = c[(s.idx + t) % L];
      out[t] = 2 * tr.label[crossing_of(p)] + (p & 1);
    }
    r.comps.push_back(std::move(out));
  }
  return r;
}

/* Canonical form of a connected diagram (the least code over all starts at
 * an over-passage) and its key. */
std::string canonical(KNTHF_diagram *d) {
  // The diagram needs at least one over-passage; without one best_start would stay at component -1
  // and the last traversal would have no start. eval_piece passes only pieces that have crossings.
  const auto at = places(*d);
  std::vector<uint32_t> best, code;
  Place best_start{-1, -1};
  Traversal tr;
  for (int k = 0; k < (int)d->comps.size(); k++)
    for (int i = 0; i < (int)d->comps[k].size(); i++) {
      if (!is_over(d->comps[k][i])) continue;
      // The first start is run without a bound, later ones against the best code so far. The
      // strict comparison keeps the earliest of equal starts, and traverse may return true on a
      // tie, so the comparison is needed here too.
      if (traverse(*d, at, {k, i}, &tr, &code, best_start.comp < 0 ? nullptr : &best) &&
          (best_start.comp < 0 || code < best)) {
        best.swap(code);
        best_start = {k, i};
      }
    }
  // tr holds whichever start was tried last, perhaps cut short, so the winning traversal is
  // repeated before relabelling.
  traverse(*d, at, best_start, &tr, nullptr, nullptr);
  *d = relabelled(*d, tr);
  // The key is the raw bytes of the code, four per unit in the machine's own byte order. It serves
  // as a key for the memo in memory, not as a format to store.
  std::string key(best.size() * 4, '\0');
  memcpy(&key[0], best.data(), key.size());
  return key;
}

/* ---------- splitting ---------- */

/* The split pieces of a diagram (components joined by crossings), each
 * renumbered; the free loops are not part of any. */
std::vector<KNTHF_diagram> split_pieces(const KNTHF_diagram &d) {
  const int nc = (int)d.comps.size();
  std::vector<int> root(nc);
  std::iota(root.begin(), root.end(), 0);
  auto find = [&](int a) {
    while (root[a] != a) a = root[a] = root[root[a]];
    return a;
  };
  const auto at = places(d);
  // Union-find over the components: each crossing joins the two components that pass it. A
  // crossing of a component with itself changes nothing.
  for (const auto &a : at) root[find(a[0].comp)] = find(a[1].comp);
  std::vector<int> piece_of(nc, -1);
  std::vector<KNTHF_diagram> pieces;
  for (int k = 0; k < nc; k++) {
    const int r = find(k);
    if (piece_of[r] < 0) piece_of[r] = (int)pieces.size(), pieces.emplace_back();
    pieces[piece_of[r]].comps.push_back(d.comps[k]);
  }
  if (pieces.size() == 1) { /* the usual case: nothing to renumber */
    pieces[0].sign = d.sign;
    return pieces;
  }
  // One renumbering table is enough for all pieces, because both passages of a crossing lie in the
  // same piece. The numbers start again at 0 in each piece, as its own sign list grows.
  std::vector<int> renum(d.sign.size(), -1);
  for (KNTHF_diagram &p : pieces) {
    for (auto &c : p.comps)
      for (int &q : c) {
        const int x = crossing_of(q);
        if (renum[x] < 0) renum[x] = (int)p.sign.size(), p.sign.push_back(d.sign[x]);
        q = 2 * renum[x] + (q & 1);
      }
  }
  return pieces;
}

/* A connected sum found in a connected diagram: a cyclic stretch of one
 * component holding whole crossings, with crossings left outside it. */
bool find_sum(const KNTHF_diagram &d, KNTHF_diagram *a, KNTHF_diagram *b) {
  const auto at = places(d);
  for (int k = 0; k < (int)d.comps.size(); k++) {
    const std::vector<int> pr = partners(d, k, at);
    const int L = (int)pr.size();
    for (int s = 0; s < L; s++) {
      int open = 0; /* crossings met once in the stretch so far */
      // n stays below L, so at least one passage of this component is left outside and neither
      // summand is empty.
      for (int n = 1; n < L; n++) {
        const int q = pr[(s + n - 1) % L];
        if (q < 0) break; /* another component crosses here */
        // A crossing is closed if its partner has a smaller offset than the current passage, which
        // is at offset n - 1; otherwise it opens. For crossings met as 0 1 2 0 1 2 3 4 5 3 4 5 and
        // s = 0, open runs 1 2 3 2 1 0, and the first six passages split off as one summand.
        open += (q - s + L) % L < n - 1 ? -1 : 1;
        if (open != 0) continue;
        // The other components stay with the outer part: the inner stretch has no crossing with
        // them, or the partner test would have ended the search from this start.
        KNTHF_diagram in, out = d;
        in.sign = d.sign;
        std::vector<int> inner, outer;
        for (int t = 0; t < L; t++) (t < n ? inner : outer).push_back(d.comps[k][(s + t) % L]);
        in.comps = {inner};
        out.comps[k] = outer;
        // The two masks are complements of each other. Both parts begin with the full sign list,
        // so the old crossing numbers stay valid until drop_crossings renumbers each part.
        std::vector<char> dead_in(d.sign.size(), 1), dead_out(d.sign.size(), 0);
        for (int p : inner) dead_in[crossing_of(p)] = 0, dead_out[crossing_of(p)] = 1;
        drop_crossings(&in, dead_in);
        drop_crossings(&out, dead_out);
        *a = std::move(in);
        *b = std::move(out);
        return true;
      }
    }
  }
  return false;
}

/* ---------- skein expansion ---------- */

/* The oriented smoothing of crossing x. */
KNTHF_diagram smoothed(const KNTHF_diagram &d, int x) {
  const auto at = places(d);
  const Place pa = at[x][0], pb = at[x][1];
  KNTHF_diagram r;
  r.sign = d.sign;
  r.loops = d.loops;
  auto stretch = [&](int k, int from, int n) {
    std::vector<int> s;
    const int L = (int)d.comps[k].size();
    for (int t = 0; t < n; t++) s.push_back(d.comps[k][(from + t) % L]);
    return s;
  };
  std::vector<std::vector<int>> made;
  // Smoothing inside one component cuts it in two. The two stretches between the passages have gap
  // - 1 and L - gap - 1 passages, L - 2 in all: a trefoil smoothed at the crossing with passages 0
  // and 3 gives two stretches of 2.
  if (pa.comp == pb.comp) {
    const int L = (int)d.comps[pa.comp].size();
    const int gap = (pb.idx - pa.idx + L) % L;
    made.push_back(stretch(pa.comp, pa.idx + 1, gap - 1));
    made.push_back(stretch(pa.comp, pb.idx + 1, L - gap - 1));
  } else {
    // Smoothing between two components joins them: all of the first after its passage of x, then
    // all of the second after its own. The directions of travel are kept in both cases.
    std::vector<int> m = stretch(pa.comp, pa.idx + 1, (int)d.comps[pa.comp].size() - 1);
    const std::vector<int> y = stretch(pb.comp, pb.idx + 1, (int)d.comps[pb.comp].size() - 1);
    m.insert(m.end(), y.begin(), y.end());
    made.push_back(std::move(m));
  }
  for (int k = 0; k < (int)d.comps.size(); k++)
    if (k != pa.comp && k != pb.comp) r.comps.push_back(d.comps[k]);
  // Empty stretches are counted as loops here. drop_crossings then finds no component to empty,
  // because both passages of x are already gone, so no loop is counted twice.
  for (auto &m : made) {
    if (m.empty())
      r.loops++;
    else
      r.comps.push_back(std::move(m));
  }
  std::vector<char> dead(d.sign.size(), 0);
  dead[x] = 1;
  drop_crossings(&r, dead);
  return r;
}

// One Engine serves one top-level polynomial. eval reduces and splits, eval_piece looks up or
// expands a connected piece, and both find_sum and expand hand smaller diagrams back to eval. The
// recursion ends because a smoothing and each part of a sum have fewer crossings than the piece
// they come from.
class Engine {
 public:
  explicit Engine(long long max_work) : max_work_(max_work) {}
  long long work() const { return work_; }

  /* P of any diagram. */
  KNTHF_poly eval(KNTHF_diagram d) {
    KNTHF_reduce(&d);
    const std::vector<KNTHF_diagram> pieces = split_pieces(d);
    // Joining k unlinked parts multiplies their polynomials and adds k - 1 factors of delta. A
    // single free loop gives delta^0 = 1, the unknot; two pieces and one loop give delta^2 times
    // both pieces.
    KNTHF_poly r = delta_power((int)pieces.size() + d.loops - 1);
    for (const KNTHF_diagram &p : pieces) r = times(r, eval_piece(p));
    return r;
  }

 private:
  /* P of a connected, reduced diagram with crossings. */
  KNTHF_poly eval_piece(KNTHF_diagram d) {
    // canonical also rewrites d, so the expansion below depends only on the key and not on how the
    // diagram was reached.
    const std::string key = canonical(&d);
    auto hit = memo_.find(key);
    if (hit != memo_.end()) return hit->second;
    // Only pieces missing from the memo count as work; a lookup that hits is free. The limit
    // therefore bounds the number of distinct pieces expanded.
    if (++work_ > max_work_) throw OverBudget();
    KNTHF_diagram a, b;
    KNTHF_poly r = find_sum(d, &a, &b) ? times(eval(a), eval(b)) : expand(d);
    // Stored only after the recursion has finished. The nested calls insert into memo_ too and may
    // rehash it, so hit must not be used past this point.
    memo_.emplace(key, r);
    return r;
  }

  /* Skein relation at every crossing that keeps d from descending (or
   * ascending) from the best base point, in order of travel. */
  KNTHF_poly expand(const KNTHF_diagram &d) {
    const auto at = places(d);
    Traversal tr;
    int best = -1, best_mode = 0;
    Place best_start{0, 0};
    const int n = (int)d.sign.size();
    // overs is the number of crossings first met on the over strand. A descending diagram wants
    // all n of them, an ascending one none, so n = 5 with overs = 4 needs one switch to descend
    // and four to ascend. best_mode is the bit a first passage should have. Ties go to the earlier
    // candidate, and to descending.
    auto consider = [&](int overs, Place start) {
      const int bad_desc = n - overs, bad_asc = overs;
      if (best < 0 || bad_desc < best) best = bad_desc, best_mode = 1, best_start = start;
      if (bad_asc < best) best = bad_asc, best_mode = 0, best_start = start;
    };
    if (d.comps.size() == 1) {
      /* a knot: moving the start past a passage makes its partner the first */
      const auto &c = d.comps[0];
      std::vector<char> met(n, 0);
      int overs = 0;
      for (int p : c)
        if (!met[crossing_of(p)]) met[crossing_of(p)] = 1, overs += is_over(p);
      for (int i = 0; i < (int)c.size(); i++) {
        consider(overs, {0, i});
        // Moving the start past passage i makes its partner the first meeting of that crossing,
        // and the partner has the other level. An over-passage therefore lowers overs by one and
        // an under-passage raises it by one, which spares a recount for each start.
        overs += 1 - 2 * (int)is_over(c[i]);
      }
    } else {
      /* a link: per first component, its best start by the same sweep over
       * its own crossings, then the whole traversal from there */
      std::vector<char> met(n);
      for (int k = 0; k < (int)d.comps.size(); k++) {
        const auto &c = d.comps[k];
        const int L = (int)c.size();
        std::fill(met.begin(), met.end(), 0);
        int own = 0, overs = 0;
        for (int p : c)
          if (!met[crossing_of(p)]) met[crossing_of(p)] = 1, own++, overs += is_over(p);
        int best_i = 0, best_k = -1;
        for (int i = 0; i < L; i++) {
          const int b = std::min(own - overs, overs);
          if (best_k < 0 || b < best_k) best_k = b, best_i = i;
          // Only a crossing of the component with itself changes its first passage when the start
          // moves. One shared with another component is met once here wherever the walk begins.
          if (at[crossing_of(c[i])][0].comp == at[crossing_of(c[i])][1].comp)
            overs += 1 - 2 * (int)is_over(c[i]);
        }
        traverse(d, at, {k, best_i}, &tr, nullptr, nullptr);
        std::fill(met.begin(), met.end(), 0);
        // The sweep above covered only component k's own meetings. This count runs over the whole
        // traversal, so the candidates of different first components are compared on the full
        // number of crossings to switch.
        int all = 0;
        for (const Place &st : tr.comps) {
          const auto &cc = d.comps[st.comp];
          for (size_t t = 0; t < cc.size(); t++) {
            const int p = cc[(st.idx + t) % cc.size()];
            if (!met[crossing_of(p)]) met[crossing_of(p)] = 1, all += is_over(p);
          }
        }
        consider(all, {k, best_i});
      }
    }
    traverse(d, at, best_start, &tr, nullptr, nullptr);
    std::vector<int> bad;
    std::vector<char> met(d.sign.size(), 0);
    for (const Place &s : tr.comps) {
      const auto &c = d.comps[s.comp];
      for (size_t t = 0; t < c.size(); t++) {
        const int p = c[(s.idx + t) % c.size()];
        if (met[crossing_of(p)]) continue;
        met[crossing_of(p)] = 1;
        if ((int)is_over(p) != best_mode) bad.push_back(crossing_of(p));
      }
    }
    std::vector<KNTHF_term> acc;
    // Through the loop below, P(d) = acc + coef * P(cur). Each step replaces P(cur) by a smoothed
    // term, which goes into acc, and the diagram with x switched, which becomes the new cur. For a
    // first positive crossing, acc gets -w P(L0) and coef becomes -u.
    KNTHF_diagram cur = d;
    Mono coef{1, 0, 0};
    for (int x : bad) {
      const bool pos = cur.sign[x] > 0;
      /* P(L+) = -u P(L-) - w P(L0); P(L-) = -u^-1 P(L+) - u^-1 w P(L0) */
      const Mono alpha = pos ? Mono{-1, 1, 0} : Mono{-1, -1, 0};
      const Mono beta = pos ? Mono{-1, 0, 1} : Mono{-1, -1, 1};
      // smoothed works on a copy with new crossing numbers. cur itself keeps its numbering, so the
      // entries of bad stay valid to the end.
      append_scaled(acc, eval(smoothed(cur, x)), mono_times(coef, beta));
      coef = mono_times(coef, alpha);
      for (auto &c : cur.comps)
        for (int &p : c)
          if (crossing_of(p) == x) p ^= 1;
      // The sign has to turn together with the over and under passages; later steps choose alpha
      // and beta by it.
      cur.sign[x] = -cur.sign[x];
    }
    // With all of bad switched, cur is descending (or ascending) from best_start. Such a diagram
    // is an unlink with as many components as d, whose value is delta to the number of components
    // less one.
    append_scaled(acc, delta_power((int)d.comps.size() - 1), coef);
    return normalised(std::move(acc));
  }

  long long max_work_, work_ = 0;
  // Polynomials of connected, reduced pieces by canonical key, shared by all branches of the
  // expansion.
  std::unordered_map<std::string, KNTHF_poly> memo_;
};

/* ---------- polygons ---------- */

/* View k of a fixed spiral over the upper half sphere (the lower half
 * repeats it mirrored): k < kViews on the hardest diagrams, kFewViews
 * otherwise. */
const int kViews = 32, kFewViews = 6;
void view_direction(int k, double v[3]) {
  // z runs from 1 - 0.5/32 = 0.984375 for k = 0 down to 1 - 31.5/32 = 0.015625 for k = 31. The
  // pole and the equator are both missed, and the result has unit length.
  const double z = 1.0 - (k + 0.5) / kViews, r = std::sqrt(1.0 - z * z);
  const double phi = 0.3 + 2.399963229728653 * k;
  v[0] = r * std::cos(phi), v[1] = r * std::sin(phi), v[2] = z;
}

/* A reduced diagram this small is not worth another view. */
const size_t kSmallDiagram = 10;
/* Past this many crossings every view is tried: the expansion costs more. */
const size_t kLargeDiagram = 20;

// An edge of the polygon in the rotated frame: the first two coordinates are the projection, the
// third is along the view. The box covers the projection only.
struct Seg {
  double a0[3], a1[3];
  double xlo, xhi, ylo, yhi;
};

// A crossing as seen by one segment: t is the fraction of the way along it, x the crossing number,
// and over is 1 if this segment is the upper one.
struct Hit {
  double t;
  int x, over;
};

/* exact_orient2d on the first two coordinates behind a floating-point filter
 * (the error bound of the 2x2 determinant of differences). */
int orient2d(const double *a, const double *b, const double *c) {
  // Positive when a, b, c turn counter-clockwise: a = (1,0), b = (0,1), c = (0,0) gives 1.
  // Collinear points fail both comparisons, as det is 0 and bound is not negative, so a zero is
  // decided by the exact test alone.
  const double l = (a[0] - c[0]) * (b[1] - c[1]), r = (a[1] - c[1]) * (b[0] - c[0]);
  const double det = l - r, bound = 3.3306690738754716e-16 * (std::fabs(l) + std::fabs(r));
  if (det > bound) return 1;
  if (-det > bound) return -1;
  return exact_orient2d(a, b, c, 0, 1);
}

} // namespace

/* ---------- public: diagrams ---------- */

KNTHF_diagram KNTHF_mirror_diagram(const KNTHF_diagram &d) {
  KNTHF_diagram m = d;
  for (auto &c : m.comps)
    for (int &p : c) p ^= 1;
  for (int &s : m.sign) s = -s;
  return m;
}

KNTHF_diagram KNTHF_diagram_from_braid(int n, const std::vector<int> &word) {
  if (n < 1) failed("HOMFLY-PT: a braid needs one strand or more\n");
  for (int g : word)
    if (g == 0 || std::abs(g) >= n) failed("HOMFLY-PT: a braid letter outside the strands\n");
  KNTHF_diagram d;
  d.sign.resize(word.size());
  for (size_t k = 0; k < word.size(); k++) d.sign[k] = word[k] > 0 ? 1 : -1;
  std::vector<char> used(n, 0);
  // Each closed component is followed through the whole word, again and again, until the strand is
  // back at its starting position. The word 1 1 1 on two strands gives one component, 1 2 5 0 3 4,
  // after two passes: the trefoil.
  for (int s = 0; s < n; s++) {
    if (used[s]) continue;
    std::vector<int> comp;
    int p = s;
    do {
      used[p] = 1;
      for (size_t k = 0; k < word.size(); k++) {
        // Letter i exchanges the strands at positions i - 1 and i, counted from 0. A strand
        // elsewhere is not touched and records no passage.
        const int i = std::abs(word[k]);
        /* the strand moving from position i-1 to i passes over a positive crossing */
        if (p == i - 1)
          comp.push_back(2 * (int)k + (word[k] > 0 ? 1 : 0)), p = i;
        else if (p == i)
          comp.push_back(2 * (int)k + (word[k] > 0 ? 0 : 1)), p = i - 1;
      }
    } while (p != s);
    // A strand that no letter moves closes up without crossings.
    if (comp.empty())
      d.loops++;
    else
      d.comps.push_back(std::move(comp));
  }
  return d;
}

// Reads entries such as name=X(...) with four neighbours for a crossing, or name=V(...) with two,
// up to the end or a '['. A neighbour is a name of letters, a position of one or two digits and an
// optional i or o for the direction. The half-arcs are then checked and walked to give the
// components.
KNTHF_diagram KNTHF_diagram_from_notation(const std::string &text) {
  struct Node {
    std::string name;
    bool crossing;
    std::vector<std::pair<std::string, int>> to; /* neighbour, its position */
    std::vector<int> dir;                        /* +1 in, -1 out, 0 unknown */
  };
  std::vector<Node> nodes;
  size_t i = 0;
  // The code after each check counts on bad() not returning; the lookup of a neighbour, for one,
  // uses its iterator right after the test.
  auto bad = [&]() { failed("HOMFLY-PT: unreadable diagram notation\n"); };
  auto skip = [&]() {
    while (i < text.size() && isspace((unsigned char)text[i])) i++;
  };
  auto word = [&]() {
    const size_t s = i;
    while (i < text.size() && isalpha((unsigned char)text[i])) i++;
    return text.substr(s, i - s);
  };
  while (true) {
    skip();
    if (i >= text.size() || text[i] == '[') break;
    Node nd;
    nd.name = word();
    if (nd.name.empty() || i >= text.size() || text[i++] != '=') bad();
    if (i >= text.size() || (text[i] != 'X' && text[i] != 'V')) bad();
    nd.crossing = text[i++] == 'X';
    if (i >= text.size() || text[i++] != '(') bad();
    while (true) {
      skip();
      if (i < text.size() && text[i] == ')') {
        i++;
        break;
      }
      const std::string to = word();
      size_t s = i;
      while (i < text.size() && isdigit((unsigned char)text[i])) i++;
      // The limit of two digits also keeps std::stoi within range.
      if (to.empty() || s == i || i - s > 2) bad();
      const int pos = std::stoi(text.substr(s, i - s));
      int dir = 0;
      if (i < text.size() && (text[i] == 'i' || text[i] == 'o')) dir = text[i++] == 'i' ? 1 : -1;
      nd.to.push_back({to, pos});
      nd.dir.push_back(dir);
    }
    if ((int)nd.to.size() != (nd.crossing ? 4 : 2)) bad();
    nodes.push_back(std::move(nd));
  }
  std::map<std::string, int> index;
  for (size_t k = 0; k < nodes.size(); k++)
    if (!index.emplace(nodes[k].name, (int)k).second) bad();
  /* neighbour of every half-arc, checked to be mutual */
  std::vector<std::vector<std::pair<int, int>>> nb(nodes.size());
  for (size_t k = 0; k < nodes.size(); k++)
    for (size_t p = 0; p < nodes[k].to.size(); p++) {
      auto it = index.find(nodes[k].to[p].first);
      if (it == index.end() || nodes[k].to[p].second >= (int)nodes[it->second].to.size()) bad();
      nb[k].push_back({it->second, nodes[k].to[p].second});
    }
  // A separate pass, because the test for mutual neighbours reads entries of nodes that come later
  // in the list. Without it the walk below could enter a strand it cannot leave the same way.
  for (size_t k = 0; k < nodes.size(); k++)
    for (size_t p = 0; p < nb[k].size(); p++) {
      const auto q = nb[k][p];
      if (nb[q.first][q.second] != std::make_pair((int)k, (int)p)) bad();
    }
  /* crossing numbers, and the entry position of each strand once known */
  std::vector<int> xnum(nodes.size(), -1);
  KNTHF_diagram d;
  for (size_t k = 0; k < nodes.size(); k++)
    if (nodes[k].crossing) xnum[k] = (int)d.sign.size(), d.sign.push_back(0);
  std::vector<std::vector<char>> done(nodes.size());
  for (size_t k = 0; k < nodes.size(); k++) done[k].assign(nodes[k].to.size(), 0);
  std::vector<std::array<int, 2>> entry(nodes.size(), {{-1, -1}}); /* under, over */
  for (size_t k0 = 0; k0 < nodes.size(); k0++)
    for (int p0 = 0; p0 < (int)nodes[k0].to.size(); p0++) {
      // A strand is started at a half-arc not yet walked and not marked as outgoing. One without a
      // mark is taken as incoming, and this fixes the direction of the whole component.
      if (done[k0][p0] || nodes[k0].dir[p0] < 0) continue;
      std::vector<int> comp;
      int k = (int)k0, p = p0;
      while (!done[k][p]) {
        // The strand leaves opposite to where it came in: two positions on at a crossing, the
        // other end at a V. Coming in at 3 of a crossing means going out at 1.
        const int n = (int)nodes[k].to.size(), q = (p + (nodes[k].crossing ? 2 : 1)) % n;
        if (done[k][q] || nodes[k].dir[p] < 0 || nodes[k].dir[q] > 0) bad();
        done[k][p] = done[k][q] = 1;
        if (nodes[k].crossing) {
          // Odd positions belong to the over strand, even ones to the under strand.
          const bool over = p % 2 == 1;
          comp.push_back(2 * xnum[k] + (over ? 1 : 0));
          entry[k][over ? 1 : 0] = p;
        }
        const auto nx = nb[k][q];
        k = nx.first;
        p = nx.second;
      }
      if (k != (int)k0 || p != p0) bad();
      if (comp.empty())
        d.loops++;
      else
        d.comps.push_back(std::move(comp));
    }
  for (size_t k = 0; k < nodes.size(); k++) {
    if (!nodes[k].crossing) continue;
    // With the under strand entering at 0, the over strand entering at 3 leaves at 1, next after
    // the under entry, so the sign is +1. Entering at 1 it leaves at 3, and the sign is -1.
    const int ui = entry[k][0], oi = entry[k][1];
    if (ui < 0 || oi < 0) bad();
    /* counter-clockwise: under in, over out, under out, over in when positive */
    d.sign[xnum[k]] = (oi + 2) % 4 == (ui + 1) % 4 ? 1 : -1;
  }
  if (d.comps.empty() && d.loops == 0) bad();
  return d;
}

// On success *out receives the diagram. KNTHF_DEGENERATE leaves it unchanged and means that this
// view shows no clear order or crossing, so the caller should try another one.
int KNTHF_project(int n, const double *const *coord, const double view[3], KNTHF_diagram *out) {
  if (n < 3) failed("HOMFLY-PT: a closed polygon needs three beads or more\n");
  if (!coord) failed("HOMFLY-PT: no coordinates\n");
  /* a proper rotation taking view to the third axis */
  double v[3] = {view[0], view[1], view[2]};
  const double vn = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // Written as a negated comparison so that a NaN length is refused too.
  if (!(vn > 0)) failed("HOMFLY-PT: a view direction of zero length\n");
  for (double &a : v) a /= vn;
  // The helper axis is x unless the view is close to it, then y. This keeps the cross product, and
  // with it the length that e1 is divided by, well away from zero.
  const double ax[3] = {std::fabs(v[0]) < 0.9 ? 1.0 : 0.0, std::fabs(v[0]) < 0.9 ? 0.0 : 1.0, 0.0};
  double e1[3] = {v[1] * ax[2] - v[2] * ax[1], v[2] * ax[0] - v[0] * ax[2],
                  v[0] * ax[1] - v[1] * ax[0]};
  const double e1n = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
  for (double &a : e1) a /= e1n;
  const double e2[3] = {v[1] * e1[2] - v[2] * e1[1], v[2] * e1[0] - v[0] * e1[2],
                        v[0] * e1[1] - v[1] * e1[0]};
  std::vector<std::array<double, 3>> P(n);
  for (int k = 0; k < n; k++) {
    const double *c = coord[k];
    if (!c) failed("HOMFLY-PT: a bead without coordinates\n");
    if (!std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2]))
      failed("HOMFLY-PT: a coordinate is not a finite number\n");
    P[k] = {e1[0] * c[0] + e1[1] * c[1] + e1[2] * c[2], e2[0] * c[0] + e2[1] * c[1] + e2[2] * c[2],
            v[0] * c[0] + v[1] * c[1] + v[2] * c[2]};
  }
  std::vector<Seg> sg(n);
  for (int k = 0; k < n; k++) {
    const auto &a = P[k], &b = P[(k + 1) % n];
    Seg &s = sg[k];
    for (int d = 0; d < 3; d++) s.a0[d] = a[d], s.a1[d] = b[d];
    s.xlo = std::min(a[0], b[0]), s.xhi = std::max(a[0], b[0]);
    s.ylo = std::min(a[1], b[1]), s.yhi = std::max(a[1], b[1]);
  }
  std::vector<int> byx(n);
  std::iota(byx.begin(), byx.end(), 0);
  std::sort(byx.begin(), byx.end(), [&](int a, int b) { return sg[a].xlo < sg[b].xlo; });
  std::vector<std::vector<Hit>> on(n);
  KNTHF_diagram d;
  const size_t cap = 200000; /* a projection past this is hopeless anyway */
  for (int ii = 0; ii < n; ii++) {
    const int i = byx[ii];
    const Seg &A = sg[i];
    // Segments are sorted by xlo, so the first one that begins beyond A's right end closes the
    // search for A. Each pair comes up once, from the member earlier in the order.
    for (int jj = ii + 1; jj < n && sg[byx[jj]].xlo <= A.xhi; jj++) {
      const int j = byx[jj];
      // Neighbouring edges share a bead and would give a zero orientation, which would wrongly
      // make the view degenerate. In a triangle all pairs are neighbours, so it projects to a free
      // loop.
      if (j == (i + 1) % n || i == (j + 1) % n) continue;
      const Seg &B = sg[j];
      if (B.ylo > A.yhi || A.ylo > B.yhi) continue;
      // Both ends of B strictly on one side of A's line means no crossing; the next test asks the
      // same with the roles exchanged. A zero that survives both tests is an end lying on the
      // other's line, where the crossing is not well defined.
      const int s0 = orient2d(A.a1, B.a0, A.a0), s1 = orient2d(A.a1, B.a1, A.a0);
      if (s0 * s1 > 0) continue;
      const int r0 = orient2d(B.a1, A.a0, B.a0), r1 = orient2d(B.a1, A.a1, B.a0);
      if (r0 * r1 > 0) continue;
      if (s0 == 0 || s1 == 0 || r0 == 0 || r1 == 0) return KNTHF_DEGENERATE;
      /* On the given coordinates, exactly: the sign of the crossing (the same
       * in every view), zero for coplanar segments, which then meet. With s1,
       * the sign of the projected cross product of A's and B's directions,
       * it tells which passes over. */
      const int o = exact_orient3d(coord[(i + 1) % n], coord[j], coord[(j + 1) % n], coord[i]);
      if (o == 0) return KNTHF_DEGENERATE;
      const int a_over = o * s1 > 0 ? 1 : 0;
      const int x = (int)d.sign.size();
      if ((size_t)x >= cap) {
        out->comps.clear();
        // The diagram carries no crossings to use here, only a sign list of cap + 1 entries, from
        // which KNTHF_of_polygon reads how large the projection was at least.
        out->sign.assign(cap + 1, 1);
        return KNTHF_OVER_BUDGET;
      }
      d.sign.push_back(o);
      // Fraction along S at which it meets the line of T, from the signed offsets of S's two ends
      // from that line. Offsets 1 and -3 give 1 / (1 + 3) = 0.25.
      auto param = [](const Seg &S, const Seg &T) {
        const double tx = T.a1[0] - T.a0[0], ty = T.a1[1] - T.a0[1];
        const double d0 = tx * (S.a0[1] - T.a0[1]) - ty * (S.a0[0] - T.a0[0]);
        const double d1 = tx * (S.a1[1] - T.a0[1]) - ty * (S.a1[0] - T.a0[0]);
        return d0 / (d0 - d1);
      };
      on[i].push_back({param(A, B), x, a_over});
      on[j].push_back({param(B, A), x, 1 - a_over});
    }
  }
  std::vector<int> comp;
  for (int k = 0; k < n; k++) {
    auto &h = on[k];
    std::sort(h.begin(), h.end(), [](const Hit &a, const Hit &b) { return a.t < b.t; });
    // Two hits too close together could be in the wrong order, which would change the knot. The
    // negated comparison also catches a NaN parameter.
    for (size_t q = 1; q < h.size(); q++)
      if (!(h[q].t - h[q - 1].t > 1e-12)) return KNTHF_DEGENERATE; /* order not sure */
    for (const Hit &e : h) comp.push_back(2 * e.x + e.over);
  }
  if (comp.empty())
    d.loops = 1;
  else
    d.comps.push_back(std::move(comp));
  *out = std::move(d);
  return KNTHF_OK;
}

void KNTHF_reduce(KNTHF_diagram *d) {
  // Local moves are repeated until none is left, and only then is the costlier nugatory search
  // tried; a success there starts the local moves again. It ends because each successful move
  // removes at least one crossing.
  while (local_moves(d) || nugatory_move(d)) {}
}

/* ---------- public: polynomials ---------- */

KNTHF_result KNTHF_of_diagram(const KNTHF_diagram &d, const KNTHF_limits &lim) {
  check_diagram(d);
  KNTHF_result r;
  r.projected = (int)d.sign.size();
  KNTHF_diagram red = d;
  KNTHF_reduce(&red);
  r.crossings = (int)red.sign.size();
  if (r.crossings > lim.max_crossings) {
    r.status = KNTHF_OVER_BUDGET;
    return r;
  }
  Engine eng(lim.max_work);
  // If eval throws, r.poly is not assigned, so a partial polynomial cannot get out. The work done
  // so far is still recorded after the handlers.
  try {
    r.poly = eng.eval(red);
  } catch (const Overflow &) {
    r.status = KNTHF_OVER_BUDGET;
  } catch (const OverBudget &) {
    r.status = KNTHF_OVER_BUDGET;
  }
  r.work = eng.work();
  return r;
}

KNTHF_result KNTHF_of_polygon(int n, const double *const *coord, const KNTHF_limits &lim) {
  KNTHF_diagram best;
  int best_projected = -1, over = 0;
  const size_t projected_cap = (size_t)std::max(lim.max_crossings, 1) * 50;
  for (int k = 0; k < kViews; k++) {
    // Up to kFewViews views are tried as a rule. The rest are used only if no view has worked yet
    // or the best reduced diagram still has more than kLargeDiagram crossings.
    if (k >= kFewViews && best_projected >= 0 && best.sign.size() <= kLargeDiagram) break;
    double view[3];
    view_direction(k, view);
    KNTHF_diagram d;
    const int st = KNTHF_project(n, coord, view, &d);
    if (st == KNTHF_OVER_BUDGET || (st == KNTHF_OK && d.sign.size() > projected_cap)) {
      // Keeps the largest count seen. If no view works, a nonzero value tells a chain that is too
      // complex from one that was degenerate in all views.
      over = std::max(over, (int)d.sign.size());
      continue;
    }
    if (st != KNTHF_OK) continue;
    const int projected = (int)d.sign.size();
    /* reduction rarely removes two thirds: not worth reducing */
    if (best_projected >= 0 && (size_t)projected > 3 * best.sign.size() + 16) continue;
    KNTHF_reduce(&d);
    if (best_projected < 0 || d.sign.size() < best.sign.size())
      best = std::move(d), best_projected = projected;
    if (best.sign.size() <= kSmallDiagram) break; /* cheap as it is */
  }
  KNTHF_result r;
  if (best_projected < 0) {
    r.status = over ? KNTHF_OVER_BUDGET : KNTHF_DEGENERATE;
    r.projected = r.crossings = over;
    return r;
  }
  r = KNTHF_of_diagram(best, lim);
  // best is already reduced, so KNTHF_of_diagram recorded the reduced count here; it is replaced
  // by the count before reduction.
  r.projected = best_projected;
  return r;
}

KNTHF_result KNTHF_of_polygon(const std::vector<std::array<double, 3>> &pts,
                              const KNTHF_limits &lim) {
  // The rows point into pts and copy no coordinates, so pts has to stay unchanged during the call.
  std::vector<const double *> rows(pts.size());
  for (size_t k = 0; k < pts.size(); k++) rows[k] = pts[k].data();
  return KNTHF_of_polygon((int)pts.size(), rows.data(), lim);
}

KNTHF_poly KNTHF_mirror(const KNTHF_poly &p) {
  std::vector<KNTHF_term> t;
  // A mirror image exchanges L+ and L-. Putting 1/u for u and w/u for w turns the skein relation
  // for L+ into the one for L-, so u^a w^b becomes u^(-a-b) w^b with the same coefficient.
  for (const KNTHF_term &x : p) t.push_back({-x.eu - x.ew, x.ew, x.c});
  return normalised(std::move(t));
}

KNTHF_poly KNTHF_product(const KNTHF_poly &a, const KNTHF_poly &b) { return times(a, b); }

std::string KNTHF_text(const KNTHF_poly &p) {
  if (p.empty()) return "0";
  std::string s;
  for (const KNTHF_term &t : p) {
    const long long a = t.c < 0 ? -t.c : t.c;
    s += s.empty() ? (t.c < 0 ? "-" : "") : (t.c < 0 ? " - " : " + ");
    const bool bare = t.eu == 0 && t.ew == 0;
    // A coefficient of 1 is written only for the constant term. The terms (0,0,2), (1,0,-1),
    // (1,2,1) print as 2 - u + uw^2.
    if (a != 1 || bare) s += std::to_string(a);
    auto var = [&](const char *v, int e) {
      if (e == 0) return;
      s += v;
      if (e != 1) s += "^" + std::to_string(e);
    };
    var("u", t.eu);
    var("w", t.ew);
  }
  return s;
}

KNTHF_poly KNTHF_table_poly(int r) {
  if (r < 0 || r >= KNTHF_PRIME_ROWS) failed("HOMFLY-PT: table row out of range\n");
  std::vector<KNTHF_term> t;
  for (int k = KNTHF_term_start[r]; k < KNTHF_term_start[r + 1]; k++)
    t.push_back({KNTHF_terms[k][0], KNTHF_terms[k][1], KNTHF_terms[k][2]});
  // The table rows pass through normalised() so that they can be compared directly with computed
  // polynomials, whatever the order of their terms.
  return normalised(std::move(t));
}

long long KNTHF_determinant(const KNTHF_poly &p) {
  /* Conway: u = -1, w = -z; Delta(-1) is the value at z^2 = -4 */
  __int128 v = 0;
  for (const KNTHF_term &t : p) {
    if (t.ew % 2 != 0) return -1; /* not a knot */
    // Trefoil, -2u - u^2 + w^2: the terms give 2, -1 and -4, the sum is -3 and the determinant 3.
    // A negative w exponent, like an odd one, returns -1, and so does a value past 64 bits.
    __int128 m = t.c * ((t.eu % 2 == 0) ? 1 : -1);
    for (int k = 0; k < std::abs(t.ew) / 2; k++) m *= -4;
    if (t.ew < 0) return -1;
    v += m;
  }
  if (v < 0) v = -v;
  return v > INT64_MAX ? -1 : (long long)v;
}

/* ---------- names ---------- */

namespace {

const uint64_t kMod = (1ull << 61) - 1;

uint64_t mod_mul(uint64_t a, uint64_t b) {
  // Since 2^61 is 1 modulo kMod, the bits above the 61st are simply added to the lower ones. With
  // both factors below kMod the sum stays under 2 * kMod, so one subtraction finishes the
  // reduction.
  const unsigned __int128 t = (unsigned __int128)a * b;
  const uint64_t r = (uint64_t)(t & kMod) + (uint64_t)(t >> 61);
  return r >= kMod ? r - kMod : r;
}
uint64_t mod_pow(uint64_t a, long long e) {
  uint64_t r = 1;
  for (; e > 0; e >>= 1, a = mod_mul(a, a))
    if (e & 1) r = mod_mul(r, a);
  return r;
}
// Inverse by Fermat's little theorem, as kMod is prime. Zero has none and gives 0, which is why
// callers test for a zero fingerprint.
uint64_t mod_inv(uint64_t a) { return mod_pow(a, (long long)(kMod - 2)); }

/* The polynomial's value at a fixed point modulo a prime: a fingerprint
 * multiplicative over products (matches are then checked exactly). */
uint64_t fingerprint(const KNTHF_poly &p) {
  static const uint64_t u0 = 0x1234567890abcdefull % kMod, w0 = 0x0fedcba987654321ull % kMod;
  const uint64_t iu = mod_inv(u0), iw = mod_inv(w0);
  uint64_t v = 0;
  for (const KNTHF_term &t : p) {
    // The remainder of a negative coefficient is negative in C++, so kMod is added before the
    // second reduction.
    const __int128 r = ((__int128)t.c % (__int128)kMod + kMod) % kMod;
    uint64_t m = (uint64_t)r;
    m = mod_mul(m, t.eu >= 0 ? mod_pow(u0, t.eu) : mod_pow(iu, -(long long)t.eu));
    m = mod_mul(m, t.ew >= 0 ? mod_pow(w0, t.ew) : mod_pow(iw, -(long long)t.ew));
    v = (v + m) % kMod;
  }
  return v;
}

bool amphicheiral_row(int row) {
  const char s = KNTHF_symmetry[row];
  return s == 'f' || s == 'n' || s == 'p';
}

/* A prime knot of the catalogue in one handedness. */
struct Entry {
  // uspan, wmax and det are kept as cheap filters for the factor search: spans and top w exponents
  // add up over a sum of knots, and determinants multiply. fp_inv is 0 when fp is 0.
  int row, hand; /* hand +1 the table's diagram, -1 its mirror, 0 amphicheiral */
  KNTHF_poly poly;
  uint64_t fp, fp_inv;
  int uspan, wmax;
  long long det;
};

int uspan(const KNTHF_poly &p) {
  if (p.empty()) return 0;
  return p.back().eu - p.front().eu;
}
int wmax(const KNTHF_poly &p) {
  int m = 0;
  for (const KNTHF_term &t : p) m = std::max(m, t.ew);
  return m;
}

class Catalogue {
 public:
  Catalogue() {
    for (int r = 0; r < KNTHF_PRIME_ROWS; r++) {
      const KNTHF_poly p = KNTHF_table_poly(r);
      if (amphicheiral_row(r)) {
        add(r, 0, p);
      } else {
        add(r, 1, p);
        add(r, -1, KNTHF_mirror(p));
      }
    }
    /* by span in u, so that the searches for factors stop early */
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry &a, const Entry &b) { return a.uspan < b.uspan; });
    // The index is built after the sort because it stores positions in entries_. It is a multimap,
    // as different knots may share a polynomial.
    for (size_t k = 0; k < entries_.size(); k++) by_fp_.emplace(entries_[k].fp, (int)k);
  }
  const std::vector<Entry> &entries() const { return entries_; }
  /* Entries whose fingerprint is fp. */
  template <class F>
  void each_with(uint64_t fp, F f) const {
    auto range = by_fp_.equal_range(fp);
    for (auto it = range.first; it != range.second; ++it) f(it->second);
  }

 private:
  void add(int row, int hand, const KNTHF_poly &p) {
    const uint64_t fp = fingerprint(p);
    entries_.push_back(
        {row, hand, p, fp, fp ? mod_inv(fp) : 0, uspan(p), wmax(p), KNTHF_determinant(p)});
  }
  std::vector<Entry> entries_;
  std::unordered_multimap<uint64_t, int> by_fp_;
};

const Catalogue &catalogue() {
  // Built on the first call and kept for the life of the program; C++11 makes the initialisation
  // of a local static thread-safe.
  static const Catalogue c;
  return c;
}

typedef std::vector<std::pair<int, int>> Factors; /* (row, hand), sorted */

/* Sort key of a factor: row, then '+' before amphicheiral before '-'. */
std::pair<int, int> factor_key(const std::pair<int, int> &f) { return {f.first, -f.second}; }

Factors sorted_factors(Factors f) {
  std::sort(f.begin(), f.end(), [](const std::pair<int, int> &a, const std::pair<int, int> &b) {
    return factor_key(a) < factor_key(b);
  });
  return f;
}

std::string factors_name(const Factors &f) {
  std::string s;
  for (const auto &x : f) {
    if (!s.empty()) s += "#";
    if (x.second < 0) s += "-";
    s += KNTID_names[x.first];
  }
  return s;
}

/* Allowed by the candidate rows (a prime row, or a sum row of the factors). */
bool allowed(const Factors &f, const int *rows, int n_rows) {
  if (n_rows <= 0) return true;
  if (f.size() > 2) return false;
  // With a single factor, a and b are the same row. Handedness is not looked at, since the
  // candidate rows carry none.
  const int a = f.front().first, b = f.back().first;
  for (int k = 0; k < n_rows; k++) {
    const int r = rows[k];
    if (f.size() == 1 && r == a) return true;
    if (f.size() == 2 && r >= KNTHF_PRIME_ROWS && r < KNTHF_TABLE_ROWS) {
      const int *ab = KNTHF_sum_factors[r - KNTHF_PRIME_ROWS];
      if ((ab[0] == a && ab[1] == b) || (ab[0] == b && ab[1] == a)) return true;
    }
  }
  return false;
}

} // namespace

KNTHF_names KNTHF_names_of(const KNTHF_poly &p, const int *rows, int n_rows) {
  const Catalogue &cat = catalogue();
  const auto &E = cat.entries();
  std::vector<Factors> found;
  const uint64_t fp = fingerprint(p);
  const int us = uspan(p), wm = wmax(p);
  const long long det = KNTHF_determinant(p);
  // A determinant of zero or less says nothing, so the filter then lets everything through.
  auto divides = [&](long long part) { return det <= 0 || (part > 0 && det % part == 0); };
  auto keep = [&](Factors f, const KNTHF_poly &check) {
    // The exact comparison with p decides. A chance match of fingerprints costs one multiplication
    // but cannot produce a name.
    if (check == p && allowed(f, rows, n_rows)) found.push_back(sorted_factors(std::move(f)));
  };
  /* primes */
  cat.each_with(fp, [&](int k) { keep({{E[k].row, E[k].hand}}, E[k].poly); });
  /* sums of two or three nontrivial primes, factors in entry order */
  if (fp != 0) {
    for (size_t a = 0; a < E.size(); a++) {
      const Entry &A = E[a];
      // The entries are sorted by span and spans add up, so no later entry can be a factor either.
      if (A.uspan > us) break;
      if (A.row == 0 || A.wmax > wm || !divides(A.det) || !A.fp) continue;
      // The fingerprint the remaining factor or factors must have, by division modulo kMod. This
      // replaces a loop over the last factor by one lookup.
      const uint64_t need2 = mod_mul(fp, A.fp_inv);
      cat.each_with(need2, [&](int b) {
        // Requiring b not before a lists a sum once instead of once per order of its factors; b
        // equal to a is allowed, for a knot summed with itself.
        if ((size_t)b < a || E[b].row == 0) return;
        keep({{A.row, A.hand}, {E[b].row, E[b].hand}}, times(A.poly, E[b].poly));
      });
      if (n_rows > 0) continue; /* no table row is a sum of three */
      for (size_t b = a; b < E.size(); b++) {
        const Entry &B = E[b];
        if (A.uspan + B.uspan > us) break;
        if (B.row == 0 || A.wmax + B.wmax > wm || !B.fp) continue;
        if (det > 0 && (B.det <= 0 || (det / std::max(A.det, 1LL)) % B.det != 0)) continue;
        const uint64_t need3 = mod_mul(need2, B.fp_inv);
        cat.each_with(need3, [&](int c) {
          if ((size_t)c < b || E[c].row == 0) return;
          keep({{A.row, A.hand}, {B.row, B.hand}, {E[c].row, E[c].hand}},
               times(times(A.poly, B.poly), E[c].poly));
        });
      }
    }
  }
  /* mirror classes: the representative has the lesser factor list */
  struct Named {
    int crossings;
    Factors rep;
    char hand;
  };
  std::vector<Named> named;
  for (const Factors &f : found) {
    // Mirroring turns the hand of every factor; amphicheiral ones have hand 0 and stay. After
    // sorting, a sum of a knot and its own mirror image equals its mirror and is reported as 'a'.
    Factors m = f;
    for (auto &x : m) x.second = -x.second;
    m = sorted_factors(m);
    auto less = [](const Factors &a, const Factors &b) {
      return std::lexicographical_compare(
          a.begin(), a.end(), b.begin(), b.end(),
          [](const std::pair<int, int> &x, const std::pair<int, int> &y) {
            return factor_key(x) < factor_key(y);
          });
    };
    int cn = 0;
    for (const auto &x : f) cn += KNTID_crossing_number(x.first);
    const bool amph = m == f;
    // '+' sorts before '-', so a single chiral knot is represented by the table's diagram: a match
    // with hand -1 gets the +1 entry as rep and '-' as its hand.
    named.push_back({cn, less(m, f) ? m : f, amph ? 'a' : (less(m, f) ? '-' : '+')});
  }
  std::sort(named.begin(), named.end(), [](const Named &a, const Named &b) {
    if (a.crossings != b.crossings) return a.crossings < b.crossings;
    return std::lexicographical_compare(
        a.rep.begin(), a.rep.end(), b.rep.begin(), b.rep.end(),
        [](const std::pair<int, int> &x, const std::pair<int, int> &y) {
          return factor_key(x) < factor_key(y);
        });
  });
  KNTHF_names out;
  // Counted before merging, so a knot and its mirror image that both match count as two matches
  // but give one name.
  out.matches = (int)named.size();
  for (size_t k = 0; k < named.size(); k++) {
    // Equal representatives have equal crossing numbers and are next to each other after the sort,
    // so comparing with the previous one removes all repeats.
    if (k > 0 && named[k].rep == named[k - 1].rep) continue;
    if (!out.exact.empty()) out.exact += "|";
    out.exact += factors_name(named[k].rep);
  }
  if (!named.empty()) {
    // One letter is given only if all matches agree on it; otherwise '?'. Without matches the
    // chirality is left as it was initialised.
    char h = named[0].hand;
    for (const Named &x : named)
      if (x.hand != h) h = '?';
    out.chirality = std::string(1, h);
  }
  return out;
}

KNTHF_exact KNTHF_identify(int n, const double *const *coord, const int *rows, int n_rows,
                           const KNTHF_limits &lim) {
  KNTHF_exact e;
  e.result = KNTHF_of_polygon(n, coord, lim);
  if (e.result.status == KNTHF_OK) e.names = KNTHF_names_of(e.result.poly, rows, n_rows);
  return e;
}

bool KNTHF_determinants(const KNTHF_poly &p, long long *adet1, long long *adet2) {
  int K = 0;
  for (const KNTHF_term &t : p) {
    if (t.ew % 2 != 0) return false;
    K = std::max(K, t.ew / 2);
  }
  if (K > 30) return false; /* 9^K times the coefficients stays within 128 bits */
  __int128 d1 = 0, d2 = 0;
  for (const KNTHF_term &t : p) {
    const int k = t.ew / 2;
    // a collects the value at w^2 = -4 and b the value at w^2 = -9/2, scaled by 2^K to stay whole.
    // For the trefoil -2u - u^2 + w^2, K is 1: a sums to -3, b to 4 - 2 - 9 = -7, so the results
    // are 3 and 7.
    __int128 a = t.c * ((t.eu % 2 == 0) ? 1 : -1), b = a;
    for (int i = 0; i < k; i++) a *= -4, b *= -9;
    for (int i = k; i < K; i++) b *= 2;
    d1 += a;
    d2 += b;
  }
  if (d1 < 0) d1 = -d1;
  if (d2 < 0) d2 = -d2;
  while (d2 != 0 && d2 % 2 == 0) d2 /= 2; /* the table keeps the odd part */
  *adet1 = (long long)d1;
  *adet2 = (long long)d2;
  return true;
}

namespace {

bool agrees(const KNTHF_poly &p, int adet1, int adet2) {
  long long a = 0, b = 0;
  // If the determinants cannot be formed, there is nothing to contradict the polynomial, and it
  // counts as agreeing.
  return !KNTHF_determinants(p, &a, &b) || (a == adet1 && b == adet2);
}

} // namespace

KNTHF_exact KNTHF_identify_checked(int n, const double *const *coord, int adet1, int adet2,
                                   const KNTHF_limits &lim) {
  KNTHF_exact e;
  e.result = KNTHF_of_polygon(n, coord, lim);
  if (e.result.status != KNTHF_OK || agrees(e.result.poly, adet1, adet2)) {
    if (e.result.status == KNTHF_OK) e.names = KNTHF_names_of(e.result.poly);
    return e;
  }
  // The first polynomial contradicts the given determinants, so the views are gone through again
  // one by one, without picking the smallest diagram, until one gives a polynomial that agrees.
  for (int k = 0; k < kViews; k++) {
    double view[3];
    view_direction(k, view);
    KNTHF_diagram d;
    if (KNTHF_project(n, coord, view, &d) != KNTHF_OK) continue;
    const int projected = (int)d.sign.size();
    KNTHF_reduce(&d);
    if ((int)d.sign.size() > lim.max_crossings) continue;
    KNTHF_result r = KNTHF_of_diagram(d, lim);
    if (r.status != KNTHF_OK || !agrees(r.poly, adet1, adet2)) continue;
    r.projected = projected;
    e.result = r;
    e.names = KNTHF_names_of(r.poly);
    return e;
  }
  e.result.status = KNTHF_INCONSISTENT;
  // No view agreed. The polynomial is cleared and the names were not filled in, so the caller gets
  // the status and no doubtful answer.
  e.result.poly.clear();
  return e;
}
