/* Alexander: normalised Alexander determinants of a closed polygon.
 *
 * The polygon's N rows (x, y, z) are projected onto the xy-plane; crossings,
 * their over/under relation and sign give the Alexander matrix at each
 * integer t, whose leading minor is evaluated and freed of the factors that
 * do not belong to the knot (powers of t, the sign). With t = {-1, -2} the
 * results are |Delta(-1)| and the odd part of |Delta(-2)|.
 *
 * Ownership: ALX_wspace_alloc returns a workspace owned by the caller and
 * released with ALX_free_wspace.
 *
 * Memory: the workspace holds what the crossings it stores need, not its
 * capacity or the budget. A call reserves O(N) for the polygon's segments,
 * O(n) for its n crossings (the crossing rows are slices of pools of 2n
 * entries, the Alexander matrix n sparse rows of at most three entries) and,
 * to evaluate them, one dense square of side about n (the residues of the
 * exact minor, 8 bytes per crossing squared, of which the elimination touches
 * only the pages its entries and fill-in lie on). Every array grows on demand
 * and is kept for the next call. A minor that needs
 * three primes or more also has, during its evaluation, the program of its
 * elimination, in proportion to its fill-in (under 2 MB for a simplified
 * 100,000-bead walk); past 4M + 64 updates per crossing (about 100 MB at
 * 10,000 crossings) it is dropped and each prime eliminates anew.
 *
 * Over and under: at a crossing the segment with the larger height passes
 * over. Where the computed height difference lies within its rounding bound
 * the exact sign of the difference decides; segments that meet in space
 * (difference exactly 0) count as equal heights: the later segment passes
 * over. No crossing is refused for lying close to another segment.
 *
 * Exactness: ALX_alex_generict evaluates the minor exactly in integers
 * (determinants modulo 62-bit primes, as many as the Hadamard bound needs,
 * joined by the Chinese remainder theorem), then removes the factors of t
 * exactly. The sparse elimination (pivot order and fill-in, from the
 * pattern of the minor) is found once and run for every prime. A zero
 * determinant is stored as 0. A normalised value above INT_MAX is stored as
 * INT_MAX (no table knot comes near it). After a call
 * mat_nnz / mat_col / mat_val hold the last t's matrix (ALX_matrix_block
 * copies it out), and the crossing rows the polygon's crossings.
 *
 * Not identifiable: a polygon whose projection has more crossings than the
 * budget (max_crossings, 0 for ALX_DEFAULT_MAX_CROSSINGS) or more than
 * ALX_MAX_DIM points gets no determinants: ALX_alex_generict stores 0 in
 * every Adets entry and returns ALX_OVER_BUDGET; last_crossings holds the
 * number of crossings counted (all of them). The budget bounds the memory
 * and the cubic time of a call. A polygon within the budget whose matrix
 * rows or dense square cannot be allocated gets ALX_NO_MEMORY the same way, and the
 * workspace serves the next call.
 *
 * Failure: any other allocation that fails ends in failed(). */
#ifndef TORVEX_ALEXANDER_H
#define TORVEX_ALEXANDER_H

#include <cstddef>
#include <cstdint>

/* Most points a polygon may have to be identified. */
#define ALX_MAX_DIM 46340

/* Crossings a polygon may have before it is not identified. Phantom
 * random-walk rings of 1e5 unit bonds, the most entangled physical chains,
 * keep 8,600 to 10,200 crossings after simplification (1e4 bonds: about
 * 430); points scattered in a box keep tens of thousands. At the budget a
 * call reserves about 1.5 GB of address space (the dense residues), of which
 * it touches only the pages its entries and fill-in lie on (70 MB in all for
 * a simplified 100,000-bead walk). */
#define ALX_DEFAULT_MAX_CROSSINGS 12000

/* Results of ALX_alex_generict. */
#define ALX_OK 0
#define ALX_OVER_BUDGET 2
#define ALX_NO_MEMORY 3

typedef struct ALX_wspace {
  int matrix_dim; /* segments (and crossings + 1) the rows are reserved for */
  int n_crossing; /* the same value */
  int *intersec;  /* [matrix_dim] crossings found on each segment */
  int **type;     /* per segment: sign of each crossing, +1 / -1 */
  int **sign;     /* per segment: +-(other segment + 1), + when passing over */
  int **cross;    /* per segment: number of each under-crossing */
  double **x_in;  /* per segment: position of each crossing along it */

  /* Storage behind the rows above, grown on demand (malloc). */
  size_t pool_cap; /* entries of each pool */
  int *pool_i;     /* [3 * pool_cap]: type, sign, cross rows */
  double *pool_x;  /* [pool_cap]: x_in rows */
  int found_cap;   /* crossings found_i / found_t hold */
  int *found_i;    /* [4 * found_cap] per crossing found: i, j, over, sign */
  double *found_t; /* [2 * found_cap] its positions along i and j */

  /* The Alexander matrix of the last t (malloc): n rows (one per crossing) of n + 1
   * columns, each with two or three entries. */
  int mat_n;    /* its rows, 0 when no matrix was built */
  int mat_dim;  /* rows mat_nnz / mat_col / mat_val hold */
  int *mat_nnz; /* [mat_dim] entries of each row */
  int *mat_col; /* [3 * mat_dim] their columns */
  int *mat_val; /* [3 * mat_dim] their values */

  /* Scratch of the exact determinant, grown on demand (malloc). */
  int ex_dim;        /* minor size the scratch below holds */
  int *ex_nnz;       /* [ex_dim] non-zeros per minor row (<= 3) */
  int *ex_col;       /* [3 * ex_dim] their columns */
  int *ex_val;       /* [3 * ex_dim] their values */
  size_t ex_mod_cap; /* entries of ex_mod */
  uint64_t *ex_mod;  /* [ex_mod_cap] minor modulo one prime; zero between uses */
  uint64_t **ex_row; /* [ex_dim] row pointers into ex_mod */
  int *ex_nzj;       /* [ex_dim] non-zero columns of the pivot row */
  int *ex_piv;       /* [10 * ex_dim + 1] pivoting: counts, order, row and column
                        list heads, marks, columns in buckets by their counts */
  int ex_lcap;       /* room in ex_lrow / ex_lnext / ex_lcol / ex_lrnext */
  int *ex_lrow;      /* [ex_lcap] entries that hold (or held) a non-zero: row, */
  int *ex_lnext;     /* [ex_lcap] next entry of the same column, -1 at the end, */
  int *ex_lcol;      /* [ex_lcap] column, */
  int *ex_lrnext;    /* [ex_lcap] next entry of the same row, -1 at the end */
  int n_primes;      /* primes generated so far */
  int prime_cap;     /* room in primes / ex_res */
  uint64_t *primes;  /* [prime_cap] distinct primes below 2^62 */
  uint64_t *ex_res;  /* [prime_cap] determinant residues */
  uint64_t *ex_big;  /* [prime_cap + 2] limbs of the joined value */
  uint64_t *ex_big2; /* [prime_cap + 2] limbs of the modulus */
  int seg_cap;       /* segments ex_seg holds */
  double *ex_seg;    /* [8 * seg_cap]: per segment 6 (x-range, length terms), then
                        the x-ranges of the blocks of segments */

  int max_crossings;  /* budget; 0: ALX_DEFAULT_MAX_CROSSINGS */
  int last_crossings; /* crossings counted by the last call */
} ALX_wspace;

/* Workspace with rows reserved for D = 4 * size segments (O(D) memory).
 * Never returns null. */
ALX_wspace *ALX_wspace_alloc(int size);
/* Releases every array and the record; nothing for null. */
void ALX_free_wspace(ALX_wspace *ws);
/* The leading rows x cols block of the last call's Alexander matrix into
 * the caller's a (dense, for checks on small polygons): entries outside the
 * matrix's mat_n x (mat_n + 1) are 0. */
void ALX_matrix_block(const ALX_wspace *ws, int rows, int cols, double **a);
/* Determinant of the leading n x n block of a (overwritten with its LU
 * decomposition, Crout, implicit pivoting). 1 for n <= 0, 0 for a zero row. */
double ALX_detalex(double **a, int n);
/* Adets[q] = normalised Alexander determinant at t[q], q < n_t, of the
 * closed polygon of the N rows of coord. t[q] is -1 or |t[q]| >= 2.
 * Fewer than three crossings: every Adets[q] = 1. Returns ALX_OK, or
 * ALX_OVER_BUDGET / ALX_NO_MEMORY with every Adets[q] = 0. */
int ALX_alex_generict(int N, double **coord, int n_t, const int *t, int *Adets, ALX_wspace *ws);

/* The exact normalised value of the leading m x m block of a (left intact):
 * |det| with the factors of T removed, 0 for a singular block, INT_MAX past
 * the int range. Entries must be integers, at most three non-zeros per row
 * (as in an Alexander matrix); otherwise failed(). */
int ALX_exact_det(double **a, int m, int T, ALX_wspace *ws);

/* The floating-point normalisation of a determinant: scale by 2^-10 while
 * |det| > 1048000, round with 0.49, remove factors of T, absolute value;
 * 0 stays 0; a non-finite det gives INT_MAX. Exact only while the scaling leaves an integer; kept for
 * comparison with the exact path. */
int ALX_round_det(double det, int T);

#endif
