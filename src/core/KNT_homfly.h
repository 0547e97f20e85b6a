/* KNT_homfly: the HOMFLY-PT polynomial of knot and link diagrams and of closed
 * polygons, exactly, and the knot names and handedness it tells apart.
 *
 * Normalisation (that of the knot tables in data/knot_homfly.tsv):
 * x P(L+) + y P(L-) + z P(L0) = 0, P(unknot) = 1, written as a Laurent
 * polynomial with integer coefficients in u = y/x and w = z/x; the skein
 * relation reads P(L+) = -u P(L-) - w P(L0). The positive trefoil (three
 * positive crossings) is -2u - u^2 + w^2; the mirror image of a link
 * substitutes u^a w^b -> u^(-a-b) w^b; a split union multiplies by
 * delta = -(1 + u) / w, a connected sum multiplies the factors.
 *
 * Crossing signs: seen from the viewer, a crossing is positive when the
 * over strand turns counter-clockwise onto the under strand (the cross
 * product of the over and under directions points at the viewer).
 *
 * Diagrams are signed Gauss codes: each component lists its passages in
 * order of travel, passage = 2 * crossing + 1 when passing over, + 0 under;
 * every crossing has exactly two passages and a sign. Only codes of planar
 * diagrams give meaningful results (all constructors below make such codes).
 *
 * Algorithm: the diagram is reduced (Reidemeister I and II, nugatory
 * crossings), split into split-components and connected-sum factors, then
 * expanded by the skein relation towards a descending diagram (base point
 * and direction chosen to need the fewest switches), recursively, with
 * every reduced sub-diagram remembered under a canonical form of its code.
 * Table knots (11 crossings) take well under a millisecond. Work is bounded:
 * more than max_crossings crossings after reduction, or more than max_work
 * skein expansions, or coefficients past 64 bits give KNTHF_OVER_BUDGET
 * (no polynomial), never a hang; memory stays proportional to max_work.
 *
 * Polygons: a closed polygon is projected along fixed directions (proper
 * rotations: handedness is kept; six views, all 32 when the best reduced
 * diagram keeps more than 20 crossings); crossings are decided with exact
 * predicates on the rotated coordinates, over/under and crossing signs
 * exactly on the given ones. A view with a degenerate projection (a bead
 * over a segment, segments meeting in space) is skipped, and the reduced
 * diagram with the fewest crossings is used. Callers pass the simplified
 * polygon (fewer beads, fewer crossings).
 *
 * Names: the catalogue is the unknot, the 801 prime knots to 11 crossings
 * (the table's diagram is the '+' handedness, its mirror image '-') and the
 * connected sums of two or three of them with either handedness each.
 * `exact` lists the knots of the catalogue whose polynomial is the chain's
 * (mirror classes, fewest crossings first, joined by '|'); a chiral factor
 * of a sum carries '-' when mirrored ("3_1#-3_1" is the square knot), and a
 * sum is written with its first chiral factor '+'. `chirality` is '+' (the
 * knot as named), '-' (its mirror image), 'a' (amphicheiral), '?' (the
 * polynomial cannot tell); "" with exact "" when nothing matches.
 *
 * Ownership: plain values. The name catalogue is built once, on first use,
 * and never changes (safe from several threads). Failure: malformed input
 * (a bad notation, a braid letter out of range, a non-finite coordinate,
 * fewer than three beads) ends in failed() (an exception). */
#ifndef TORVEX_KNT_HOMFLY_H
#define TORVEX_KNT_HOMFLY_H

#include <array>
#include <string>
#include <vector>

/* Rows of the built-in polynomial table: the unknot and the 801 primes, in
 * the order (and with the names) of the known-knot table's first rows. */
#define KNTHF_PRIME_ROWS 802
/* Rows of the known-knot table: the primes, then 91 sums of two. */
#define KNTHF_TABLE_ROWS 893

/* Largest reduced diagram attempted by default. The table knots have at most
 * 11 crossings; the reduced diagrams of simplified 300-bead random rings have
 * 5 to 8 on average, 0.4% more than 45; sums of three primes to 10 crossings
 * braided on 12 strands up to 42. Cost grows steeply and varies: 30
 * crossings take about 5 ms, 40 up to 0.1 s, 55 several seconds. */
#define KNTHF_DEFAULT_MAX_CROSSINGS 45
/* Skein expansions (memo entries, some 400 bytes each) allowed by default:
 * at most about 1 s and 10 MB. */
#define KNTHF_DEFAULT_MAX_WORK 20000

/* KNTHF_INCONSISTENT: no view's polynomial agrees with the determinants the
 * caller knows (KNTHF_identify_checked): a polygon at the edge of touching
 * itself, whose diagram depends on the view. */
enum { KNTHF_OK = 0, KNTHF_OVER_BUDGET = 1, KNTHF_DEGENERATE = 2, KNTHF_INCONSISTENT = 3 };

struct KNTHF_term {
  int eu, ew; /* exponents of u and w */
  long long c;
};
inline bool operator==(const KNTHF_term &a, const KNTHF_term &b) {
  return a.eu == b.eu && a.ew == b.ew && a.c == b.c;
}
inline bool operator!=(const KNTHF_term &a, const KNTHF_term &b) { return !(a == b); }
/* Sorted by (eu, ew), no zero coefficient; the zero polynomial is empty. */
typedef std::vector<KNTHF_term> KNTHF_poly;

struct KNTHF_diagram {
  std::vector<std::vector<int>> comps; /* passages, see above */
  std::vector<int> sign;               /* +1 / -1 per crossing */
  int loops = 0;                       /* components without crossings */
};

struct KNTHF_limits {
  int max_crossings = KNTHF_DEFAULT_MAX_CROSSINGS;
  long long max_work = KNTHF_DEFAULT_MAX_WORK;
};

struct KNTHF_result {
  int status = KNTHF_OK; /* KNTHF_OK, KNTHF_OVER_BUDGET, KNTHF_DEGENERATE */
  KNTHF_poly poly;       /* when KNTHF_OK */
  int projected = 0;     /* crossings of the diagram before reduction */
  int crossings = 0;     /* after reduction (what the budget is checked on) */
  long long work = 0;    /* skein expansions made */
};

struct KNTHF_names {
  std::string exact;     /* e.g. "3_1", "3_1#3_1", "3_1#-3_1", "8_20", "a|b"; "" none */
  std::string chirality; /* "+", "-", "a", "?"; "" when exact is "" */
  int matches = 0;       /* catalogue knots (mirror images counted apart) */
};

/* ---- diagrams ---- */

/* The tables' notation: "a=X(b3 c0 c3 b0) b=X(...) ...", half-arcs 0..3
 * counter-clockwise, under on 0 and 2; link endpoints may carry i / o
 * (into / out of the crossing), which orient the components (without them
 * each component is oriented from its first crossing's half-arc 0).
 * V(..) two-valent vertices pass through. */
KNTHF_diagram KNTHF_diagram_from_notation(const std::string &text);
/* The closure of a braid on n strands: letter +-i (1 <= i < n) is the
 * positive / negative crossing of strands i and i+1. */
KNTHF_diagram KNTHF_diagram_from_braid(int n, const std::vector<int> &word);
/* The mirror image: every passage flips, every sign too. */
KNTHF_diagram KNTHF_mirror_diagram(const KNTHF_diagram &d);
/* The diagram of the projection of a closed polygon of n rows (x, y, z)
 * onto the plane normal to view (towards the viewer), or status
 * KNTHF_DEGENERATE when the projection is not generic. */
int KNTHF_project(int n, const double *const *coord, const double view[3], KNTHF_diagram *out);
/* Reidemeister I and II moves and nugatory crossings until none is left;
 * crossings are renumbered. */
void KNTHF_reduce(KNTHF_diagram *d);

/* ---- polynomials ---- */

KNTHF_result KNTHF_of_diagram(const KNTHF_diagram &d, const KNTHF_limits &lim = KNTHF_limits());
KNTHF_result KNTHF_of_polygon(int n, const double *const *coord,
                              const KNTHF_limits &lim = KNTHF_limits());
KNTHF_result KNTHF_of_polygon(const std::vector<std::array<double, 3>> &pts,
                              const KNTHF_limits &lim = KNTHF_limits());

KNTHF_poly KNTHF_mirror(const KNTHF_poly &p);
KNTHF_poly KNTHF_product(const KNTHF_poly &a, const KNTHF_poly &b);
/* "-2u - u^2 + w^2" style text; "0" for the zero polynomial. */
std::string KNTHF_text(const KNTHF_poly &p);
/* Row r (0 <= r < KNTHF_PRIME_ROWS) of the table, as its diagram is drawn. */
KNTHF_poly KNTHF_table_poly(int r);
/* |Delta(-1)| (the determinant) of a knot from its polynomial. */
long long KNTHF_determinant(const KNTHF_poly &p);

/* ---- names ---- */

/* The catalogue knots with polynomial p. With rows (table rows 0..892, as
 * KNTID_candidates gives them), only those rows count: a prime row in
 * either handedness, a sum row (A#B) with either handedness of each factor;
 * n_rows 0: the whole catalogue. Every knot with p has the determinants of
 * p, so the whole catalogue never leaves the candidates; restricted to the
 * rows it only loses the knots outside the table (a sum of three trefoils
 * has 8_10's determinants and no row). */
KNTHF_names KNTHF_names_of(const KNTHF_poly &p, const int *rows = nullptr, int n_rows = 0);

struct KNTHF_exact {
  KNTHF_result result; /* status, crossings, polynomial */
  KNTHF_names names;   /* empty unless result.status is KNTHF_OK */
};
/* A polygon in, names out: KNTHF_of_polygon, then KNTHF_names_of. */
KNTHF_exact KNTHF_identify(int n, const double *const *coord, const int *rows = nullptr,
                           int n_rows = 0, const KNTHF_limits &lim = KNTHF_limits());

/* The Alexander determinants a knot's polynomial implies, as the knot table
 * gives them: |D(-1)| and the odd part of |2^K D(-2)|, D the Alexander
 * polynomial (the Conway polynomial at u = -1, w = -z, z^2 = t - 2 + 1/t)
 * and K its degree in z^2. False when p is no knot's (odd powers of w) or too large. */
bool KNTHF_determinants(const KNTHF_poly &p, long long *adet1, long long *adet2);
/* KNTHF_identify checked against the determinants of the same polygon
 * (from its identification): when the chosen view's polynomial implies
 * others, every view is tried in turn and the first that agrees is taken;
 * none: status KNTHF_INCONSISTENT and no names. So an exact type never
 * contradicts the specified identification. */
KNTHF_exact KNTHF_identify_checked(int n, const double *const *coord, int adet1, int adet2,
                                   const KNTHF_limits &lim = KNTHF_limits());

/* Built-in table (KNT_homfly_table.cpp, generated), row for row the knot
 * table's (KNTID_names: "UN", "3_1", ...). */
extern const int KNTHF_sum_factors[KNTHF_TABLE_ROWS - KNTHF_PRIME_ROWS][2];
extern const char KNTHF_symmetry[KNTHF_PRIME_ROWS + 1]; /* r c f n p per row */
extern const int KNTHF_term_start[KNTHF_PRIME_ROWS + 1];
extern const int KNTHF_terms[][3];

#endif
