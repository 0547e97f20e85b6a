/* KNT_link: how closed polygons hold each other: exact linking numbers of
 * ring pairs, two-component link types, the linking network of a frame of
 * rings (in a periodic box or not), and the Gaussian linking number of open
 * chains.
 *
 * Linking number. Rings are projected along a coordinate axis (z, then x,
 * then y, then a few fixed rotations when a projection is not generic: two
 * bonds whose shadows touch rather than cross). Every crossing of a bond of
 * A with a bond of B gets its sign from exact predicates (exact_geom), so
 * over/under and the crossing itself are decided without tolerance on the
 * given coordinates (on the rotated ones for a rotated projection), and
 * lk = (sum of the crossing signs) / 2, with the sign convention of the
 * Gauss integral (1/4pi) oint oint (r_a - r_b) . (dr_a x dr_b) / |r_a - r_b|^3.
 *
 * Link types. A pair whose projection has crossings between the rings, and
 * whose crossings are not all passed over by the same ring, is simplified
 * together (a bead goes when the triangle it spans meets no bond of either
 * ring), projected again, and handed to a namer with its diagram. The
 * default namer (KNTLK_name_by_homfly) computes the HOMFLY-PT polynomial of
 * the diagram as it is and with the second ring reversed (KNT_homfly, within
 * a budget) and looks the pair up among the 914 two-component prime links to
 * 11 crossings (KNT_linktable): names such as L2a_1 (Hopf), L4a_1 (Solomon),
 * L5a_1 (Whitehead), L6a_3 (T(2,6)), up to mirror image and orientation, or
 * the set "A|B" of the table links that share both polynomials. A pair with
 * lk = 0 is linked when its polynomial is not that of the split union of
 * its two rings. A diagram over the budget gets no name and the status
 * KNTLK_TYPE_OVER_BUDGET; whether it is linked then follows from the
 * Alexander values below. The older namer KNTLK_name_by_alexander (|lk| and
 * the Alexander polynomial at t = -1, -2) names L2a_1, L4a_1 and L5a_1 only.
 *
 * Gaussian linking number of open chains: the same double integral over two
 * polygonal chains, each bond pair's part computed in closed form as the
 * signed solid angle it subtends divided by 4pi; a real number, the integer
 * lk when both are closed rings. KNTLK_gauss_pairs takes the pairs of a
 * frame, optionally only those in reach of each other.
 *
 * Failures: failed() (torvex::Error) for polygons of fewer than 3 points
 * (rings) or 2 (chains), non-finite coordinates, and for two rings that
 * meet (lk undefined) in KNTLK_linking_number; KNTLK_frame reports touching
 * pairs in its result instead and goes on. No global state: every call may
 * run on its own thread. */
#ifndef TORVEX_KNT_LINK_H
#define TORVEX_KNT_LINK_H

#include <functional>
#include <string>
#include <vector>

/* A polygon by reference: n points, xyz[3 * i + k]; a ring bonds its last
 * point to its first. The caller keeps the array alive during the call. */
struct KNTLK_polygon {
  const double *xyz;
  int n;
};

/* Exact linking number of two rings; failed() when they meet. */
int KNTLK_linking_number(KNTLK_polygon a, KNTLK_polygon b);

/* Gaussian linking number of two chains (closed: the last point bonds to
 * the first). Sub-chains: pass xyz + 3 * first and the bead count. */
double KNTLK_gauss(KNTLK_polygon a, bool a_closed, KNTLK_polygon b, bool b_closed);

/* Gaussian linking numbers of the pairs of a frame of open chains, by
 * (a, b), a < b. within <= 0: every pair. within > 0: only the pairs whose
 * chains come within that distance (closest two beads); chains whose
 * bounding boxes are farther apart are passed over without looking at
 * their beads, so the cost follows the pairs in reach rather than n^2 bond
 * pairs. A pair left out has |gln| <= L_a L_b / (4 pi (within - l)^2), L the
 * chain lengths and l their longest bond. Each gln is KNTLK_gauss's, bit for
 * bit. */
struct KNTLK_gauss_pair {
  int a, b;
  double gln;
};
std::vector<KNTLK_gauss_pair> KNTLK_gauss_pairs(const std::vector<KNTLK_polygon> &chains,
                                                double within);

/* A crossing of a two-component diagram: the over and the under strand,
 * each as component (0 or 1) and position along it (bond index plus the
 * fraction along the bond), and its sign (+1 / -1). */
struct KNTLK_crossing {
  int over_comp, under_comp;
  double over_pos, under_pos;
  int sign;
};
struct KNTLK_diagram {
  std::vector<KNTLK_crossing> crossings; /* self-crossings included */
  int beads[2];                          /* bead counts after the simplification */
};

/* The diagram as signed Gauss code: each component lists its passages in
 * order of travel, passage = 2 * crossing + 1 over, 2 * crossing under;
 * sign[crossing] +1 when the over strand's direction crossed with the under
 * strand's points at the viewer (the code that KNT_homfly's diagrams take,
 * so a HOMFLY-PT namer can be plugged in). */
struct KNTLK_code {
  std::vector<std::vector<int>> comps;
  std::vector<int> sign;
};
KNTLK_code KNTLK_gauss_code(const KNTLK_diagram &d);

/* The invariants of the Alexander namer: |lk|, |D(-1)| and the odd part of
 * |D(-2)| of the diagram's one-variable Alexander polynomial; ok is false
 * when the diagram has more than 80 crossings or the determinant did not
 * fit 128-bit integers. */
struct KNTLK_alexander {
  long long det1, det2;
  bool ok;
};
KNTLK_alexander KNTLK_alexander_of(const KNTLK_diagram &d);

/* A link namer: the name of the pair's link type ("" when it has none),
 * whether the pair is linked as far as the namer tells (lk != 0 is always
 * linked), and KNTLK_TYPE_OVER_BUDGET when the diagram was too large to
 * name. The default is KNTLK_name_by_homfly. */
enum { KNTLK_TYPE_OK = 0, KNTLK_TYPE_OVER_BUDGET = 1 };
struct KNTLK_naming {
  std::string name;
  bool linked;
  int status = KNTLK_TYPE_OK;
};
using KNTLK_namer = std::function<KNTLK_naming(const KNTLK_diagram &, int lk)>;

/* The HOMFLY-PT namer's budget, per polynomial (two per pair at most, and
 * the rings' own when lk = 0): crossings left after KNT_homfly's reduction
 * and skein expansions. Simplified pairs of a melt of random 100-bead
 * rings reduce to a few crossings; the default keeps the slowest pair near
 * ten milliseconds. */
#define KNTLK_DEFAULT_MAX_CROSSINGS 30
#define KNTLK_DEFAULT_MAX_WORK 2000
struct KNTLK_budget {
  int max_crossings = KNTLK_DEFAULT_MAX_CROSSINGS;
  long long max_work = KNTLK_DEFAULT_MAX_WORK;
};
KNTLK_naming KNTLK_name_by_homfly(const KNTLK_diagram &d, int lk,
                                  const KNTLK_budget &budget = KNTLK_budget());
KNTLK_naming KNTLK_name_by_alexander(const KNTLK_diagram &d, int lk);
/* The Alexander namer's table: name, |lk| and the two Alexander values, one
 * row per orientation class (data/links/links_named.csv holds the rows of
 * the link tables they come from). */
struct KNTLK_known_link {
  const char *name;
  int lk;
  long long det1, det2;
};
const std::vector<KNTLK_known_link> &KNTLK_known_links();

/* One pair of rings as analysed: lk, the crossings between the two rings in
 * the projection used, whether a link type was looked for (typed), the
 * namer's answer (name, linked, type_status), and touching when the rings
 * meet (then nothing else is set). */
struct KNTLK_pair_result {
  int lk = 0;
  int crossings = 0;
  bool typed = false;
  bool linked = false;
  bool touching = false;
  int type_status = KNTLK_TYPE_OK;
  std::string name;
};
/* types: look for the link type (null namer: KNTLK_name_by_homfly with
 * budget). */
KNTLK_pair_result KNTLK_pair(KNTLK_polygon a, KNTLK_polygon b, bool types, const KNTLK_namer *namer,
                             const KNTLK_budget &budget = KNTLK_budget());

/* The periodic cell: origin lo and box vectors a, b, c as rows of v (a
 * LAMMPS box: a = (lx,0,0), b = (xy,ly,0), c = (xz,yz,lz)); axes[k] = 0
 * for a box vector along which the cell does not repeat (a wall). periodic
 * = 0: open space. */
struct KNTLK_box {
  int periodic = 0;
  int axes[3] = {1, 1, 1};
  double lo[3] = {0, 0, 0};
  double v[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
};

/* A pair of a frame: ring indices a < b (into the frame's ring list). */
struct KNTLK_link {
  int a, b;
  KNTLK_pair_result r;
};
struct KNTLK_options {
  bool types = true; /* look for link types */
  const KNTLK_namer *namer = nullptr;
  KNTLK_budget budget; /* of the default namer */
};
/* Every pair of rings whose bounding boxes overlap (ring b taken at its
 * minimum image: the lattice shift that brings its centre of mass nearest
 * ring a's) is tested; the others cost nothing. tested: those pairs, by
 * (a, b). spanning: rings wider than half the box along a box vector, for
 * which the minimum image is not the only image that may link. */
struct KNTLK_frame_result {
  std::vector<KNTLK_link> tested;
  std::vector<int> spanning;
};
KNTLK_frame_result KNTLK_frame(const std::vector<KNTLK_polygon> &rings, const KNTLK_box &box,
                               const KNTLK_options &opt);

/* The network of linked pairs among n rings: degree of every ring, the
 * clusters (connected components of two or more rings), the size of the
 * largest component (1 when no pair is linked and n > 0), and
 * degree_counts[d] = number of rings of degree d. */
struct KNTLK_network {
  std::vector<int> degree;
  int clusters = 0;
  int largest = 0;
  int linked_rings = 0;
  std::vector<long> degree_counts;
};
KNTLK_network KNTLK_network_of(int n, const std::vector<KNTLK_link> &links);

#endif
