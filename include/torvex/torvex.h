/* torvex/torvex.h: the library API, chains in memory in and results as plain values out.
 *
 * What it offers: identification of a chain's knot (identify), the
 * locators' searches for the knotted arc of a ring or an open chain
 * (locate), the knot fingerprint of its subchains (map), the closure of an
 * open chain into a ring (close, what Sealvo writes), the self-contact
 * check (contact) and look-ups in the table of known knots (table_size,
 * table_row, table_lookup). Every function runs
 * the same code as the programs: locate with seed S gives the arcs that
 * Torvex_ring (Torvex_linear for an open chain) writes for a file holding
 * only that chain, run with -r S and the same options; identify of a ring
 * gives what Torvex_identify -r S prints for it. In a run with -j the
 * programs seed configuration i with prng_stream_seed(S, i): the API
 * called with that seed gives its line, and identify_many does that itself.
 *
 * Ownership: arguments are read, never kept; results are values owned by
 * the caller. No file, no stream, no process exit.
 *
 * Failures: a request the programs would refuse throws torvex::Error with
 * the message they print (a bracket outside the chain, a chain too small
 * for the searches, exhausted memory); a chain that touches itself, or
 * has fewer than 3 beads as a ring, is no error: its knot is not
 * identifiable and says why. The host process never ends.
 *
 * Threads: everything a computation changes (the random generator, the
 * hull service's Qhull handle, the identification buffers) lives in a
 * Workspace, one per thread; the library holds no other mutable state and
 * no lock. Calls given a Workspace use it (one thread at a time per
 * Workspace); calls given none use their thread's own, made on first use.
 * So any number of threads may call at once, and each result is the one a
 * single thread gets. A Workspace's cancel() makes the computation using
 * it stop with torvex::Cancelled at its next check (per closure, ring or
 * map cell). */
#ifndef TORVEX_TORVEX_H
#define TORVEX_TORVEX_H

#include <memory>
#include <string>
#include <vector>

#include "torvex/error.h"

struct KNT_ws; /* the core's workspace */

namespace torvex {

/* Beads in order, x y z each; a ring's last bead is bonded to its first. */
struct Chain {
  std::vector<double> xyz; /* 3 per bead */
  bool ring = true;
  int beads() const { return static_cast<int>(xyz.size() / 3); }
};

/* The searches of the locators (options -b, -t, -u). */
enum class Search { BU, TD, UNS };
const char *search_name(Search s); /* "BU", "TD", "UNS" */

/* Which of the table rows sharing two determinants names a knot: the first
 * (the programs' default), or the one with the fewest crossings (--name
 * simplest: 3_1#3_1 instead of 8_20). The determinants are the same. */
enum class Naming { First, Simplest };

/* A stronger invariant than the two determinants (--invariant): none (the
 * default), or the HOMFLY-PT polynomial of the simplified diagram, which
 * narrows the candidates to an exact type with its handedness. */
enum class Invariant { None, Homfly };

/* When a map cell may stop closing before Settings::closures (docs/closures.md):
 * All never; Decided once its dominant type and whether that holds half of
 * the closures are those all of them would give (exact); Confident sooner,
 * once a test at about 95 % puts the leading share above or below one half.
 * The cell's probability is then that of the closures made. */
enum class ClosureStop { All, Decided, Confident };

struct Settings {
  int seed = 1;                                /* -r */
  std::vector<Search> searches = {Search::BU}; /* run in the order BU, TD, UNS */
  bool refine = false;                         /* -e: bead-exact arc ends */
  int bracket_start = -1;                      /* -F: first bead searched; -1 none */
  int bracket_end = -1;                        /* -T: last bead searched; -1 none */
  int max_crossings = 0;                       /* -x: crossing budget; 0 the default */
  int max_stride = 0;                          /* -s: 0 automatic (2% of the beads) */
  int closure_budget = 0;                      /* -B: closures a search may make; 0 no limit */
  Naming naming = Naming::First;               /* --name */
  /* max_stride taken as given, 0 (no bead removal) included: the programs'
   * -s. Otherwise 0 is automatic. */
  bool exact_stride = false;
  bool map = false;   /* --map: the knot type of every subchain (programs) */
  int map_stride = 0; /* --map-stride; 0 the default */
  /* Threads one computation may use (--threads): the cells of a map, the
   * arcs of a search level with arc_streams. Results do not depend on it. */
  int threads = 1;
  /* --arc-streams: every arc's closure and identification draws from its
   * own random stream (from the seed, the configuration and the arc), so an
   * arc's knot type depends on the arc alone and the searches may use
   * several threads. Results differ from the default sequential stream. */
  bool arc_streams = false;
  /* --invariant homfly: Knot::exact and Knot::chirality of the chain and of
   * every reported arc (the searches and their arcs are unchanged). */
  Invariant invariant = Invariant::None;
  /* --closures random:N (N > 0): the chain (and with map every subchain)
   * is also closed N times at random (two uniform points on a large sphere
   * joined to its ends and to each other, docs/closures.md), each loop
   * identified: the knot type as the distribution the protein literature
   * publishes. From a stream of the seed and the configuration (and cell):
   * independent of threads and order. A ring needs no closure: its type,
   * probability 1. 0: off (one closure, the results as without). */
  int closures = 0;
  ClosureStop closure_stop = ClosureStop::All; /* of the map's cells */
};

/* A knot type. row: the table row (0 the unknot), -1 not in the table,
 * -3 not identifiable (then reason says why and the determinants are 0 0). */
struct Knot {
  std::string name; /* "UN", "3_1", ..., "??" outside the table */
  int row = -2;
  int adet1 = 0; /* Alexander determinants at t = -1 and t = -2 */
  int adet2 = 0;
  bool identifiable = true;
  std::string reason;
  /* Names of every table row with the same two determinants, fewest
   * crossings first, ties in table order (empty outside the table). */
  std::vector<std::string> candidates;
  /* With Invariant::Homfly: the table knots (mirror images apart) whose
   * HOMFLY-PT is the chain's: one name ("3_1", "3_1#3_1", "3_1#-3_1" for a
   * square knot, "8_20"), several joined by '|' where the polynomial cannot
   * tell them apart, "" when none matches or the diagram is over the
   * polynomial's budget (exact_status says which); chirality "+" (the
   * table's diagram), "-" (its mirror image), "a" (amphicheiral) or "?"
   * (undecided). Empty without the invariant. */
  std::string exact;
  std::string chirality;
  std::string exact_status; /* "", "ok", "over budget", "degenerate" */
  /* Settings::closures > 0 (identify's result, Result::dominant): this type
   * is the most frequent over the random closures, with this probability;
   * closures is every type met, most frequent first. Else 0 and empty. */
  struct Share {
    std::string name;
    int row = -2, adet1 = 0, adet2 = 0;
    double probability = 0.0;
  };
  double probability = 0.0;
  std::vector<Share> closures;
  bool knotted() const { return identifiable && row != 0; }
};

/* A knotted arc as the result files give it: start, end and length in
 * beads of the chain (a ring's arc may wrap past its end). */
struct Arc {
  int start = -1;
  int end = -1;
  int length = -1;
  Knot knot;
};

struct SearchResult {
  Search search;
  std::vector<Arc> arcs; /* empty for an unknotted chain */
  bool stopped = false;  /* stopped at Settings::closure_budget: no arc */
};

struct Result {
  Knot knot;                          /* of the whole chain (within the bracket) */
  int beads = 0;                      /* of the chain handed in */
  int simplified_beads = 0;           /* of the identified loop after simplification */
  std::vector<SearchResult> searches; /* one per enabled search, none if not identifiable */
  /* Settings::closures > 0: the dominant type over the random closures
   * (its probability and spectrum in it); knot stays the one closure's. */
  Knot dominant;
};

/* One thread's workspace: buffers kept from one call to the next, as a
 * program keeps them from one configuration to the next. Movable, not
 * copyable. */
class Workspace {
 public:
  Workspace();
  ~Workspace();
  Workspace(Workspace &&) noexcept;
  Workspace &operator=(Workspace &&) noexcept;
  Workspace(const Workspace &) = delete;
  Workspace &operator=(const Workspace &) = delete;
  /* Asks the computation using this workspace to stop (any thread, or a
   * signal handler); it stays asked until reset_cancel(). */
  void cancel();
  void reset_cancel();
  bool cancelled() const;
  ::KNT_ws *core(); /* the core's workspace (library internals) */

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/* Identification alone. A ring: as Torvex_identify (rotated, simplified,
 * identified). An open chain: closed as the linear locator closes it and
 * identified, without searches. Uses settings.seed and max_crossings. */
Knot identify(const Chain &chain, const Settings &settings = Settings());
Knot identify(const Chain &chain, const Settings &settings, Workspace &workspace);
/* Rings of `beads` beads each, back to back in xyz (3 * beads per ring);
 * ring i seeded with prng_stream_seed(settings.seed, i), as Torvex_identify
 * -j N -r seed numbers them; on settings.threads threads (0: one per core),
 * with the same results for any number. workspace (or the thread's own)
 * serves the calling thread; its cancel() stops the call's own thread. */
std::vector<Knot> identify_many(const double *xyz, int rings, int beads,
                                const Settings &settings = Settings(),
                                Workspace *workspace = nullptr);

/* Identification and the enabled searches (a ring or an open chain). */
Result locate(const Chain &chain, const Settings &settings = Settings());
Result locate(const Chain &chain, const Settings &settings, Workspace &workspace);

/* The knot fingerprint of a chain (--map): the knot type of every subchain
 * and what is read off it, as Torvex_linear (Torvex_ring for a ring) --map
 * -r seed writes it for a file holding that chain. Uses settings.seed,
 * map_stride, threads, closures, naming and max_crossings; the map's draws
 * come from streams of the seed and the cell, so the result does not depend
 * on threads. Bead numbers from 0; -1 where there is none. A chain whose
 * knot is not identifiable (it touches itself) has no cells and its knot
 * says why. Polls the workspace's cancellation per cell. */
struct MapCell {
  int start = -1, end = -1;
  int knot = -1;            /* index into Map::knots */
  double probability = 1.0; /* of the knot over the random closures; 1 with one closure */
};
struct Map {
  int beads = 0;
  bool ring = false;
  int stride = 0;
  int closures = 0;           /* random closures per cell; 0 one closure */
  std::vector<int> ends;      /* the subchain ends, ascending */
  std::vector<Knot> knots;    /* the cells' types, each once, in the order first met */
  std::vector<MapCell> cells; /* by start, then end */
  Knot whole;                 /* the whole chain's knot, as the map reads it */
  int core_start = -1, core_end = -1, core_length = -1; /* the knot core; length in bonds */
  int n_tail = -1, c_tail = -1, depth = -1;             /* open chains: beads around the core */
  bool slipknot = false;              /* a subchain has another non-trivial knot */
  Knot slip_knot;                     /* its knot */
  int loop_start = -1, loop_end = -1; /* the knotted loop */
  int slip_start = -1, slip_end = -1; /* the slip loop that undoes it */
  Knot knot;                          /* the chain's identification, as locate's Result::knot */
  Knot dominant;                      /* settings.closures > 0: as locate's Result::dominant */
};
Map map(const Chain &chain, const Settings &settings = Settings());
Map map(const Chain &chain, const Settings &settings, Workspace &workspace);

/* The rows the programs' -o table gives a result: an unknotted or not
 * identifiable chain one row without search; a knot one row per search and
 * arc (the arc's knot), or one row with the search and no arc (start, end
 * and length -1) when the search found none or stopped at the budget. */
struct TableRow {
  Knot knot;
  std::string search; /* "BU", "TD", "UNS"; "" none */
  int start = -1, end = -1, length = -1;
};
std::vector<TableRow> table_rows(const Result &result);

/* The open chain closed with the minimally interfering hull closure: its
 * beads followed by the closing points, as a ring. Draws come from seed. */
Chain close(const Chain &chain, int seed = 1);

/* Do two bonds that share no bead meet in space? first/second: the first
 * beads of the two bonds (-1 when they do not). */
struct Contact {
  bool touches = false;
  int first = -1;
  int second = -1;
};
Contact contact(const Chain &chain);

/* The table of known knots: rows 0 .. table_size() - 1. */
int table_size();
Knot table_row(int row); /* throws Error outside the table */
/* The rows with these determinants, fewest crossings first (see Knot). */
std::vector<Knot> table_lookup(int adet1, int adet2);

} // namespace torvex

#endif
