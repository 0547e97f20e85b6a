/* KNT_arc: the chain record passed through every stage (a chain read from
 * file, an arc closed into a loop, a rectified copy, a knotted arc found by a
 * search) and its list operations.
 *
 * Ownership: a record owns coord, index and kntmatrix and, through next, the
 * rest of its list. is_alloc == 1 marks a record that this module took from
 * the heap; it is released with its arrays. Lists hold deep copies only
 * (KNTpush), so they never share arrays with the record that was pushed.
 * The value -2 (byte 0xFE in arc_type) means "not set" throughout.
 * KNTfree_arc and KNTremove_arc clear the array pointers of a record they do
 * not free, so releasing it twice is harmless; reuse it after KNTreset.
 * Every refusal ends in failed(). */
#ifndef TORVEX_KNT_ARC_H
#define TORVEX_KNT_ARC_H

struct knot_id {
  int k_id;     /* row of the known-knot table; 0 unknot, -1 not in table, -2 unset */
  int Adets[2]; /* Alexander determinants at t = -1 and t = -2 */
};
typedef struct knot_id KNTid;

/* Knot types of arcs of one chain by (start, end) bead: only the arcs set
 * are held (see KNTtype_get). */
typedef struct KNTtype_cache KNTtype_cache;

struct knot_arc {
  char arc_type; /* 'R' ring, 'L' linear, 'A' closed arc, 'S'/'C'/'U' found arcs */
  int start;
  int end;
  int len;
  double **coord;           /* len x 3, d2t layout */
  int *index;               /* bead i's number in the chain this record derives from */
  KNTtype_cache *kntmatrix; /* memo of arc knot types (KNTtype_get), null until added */
  char closure[64];
  char type[64];
  char simplification[64];
  KNTid knot_type;
  double ch_vol; /* 0 marks a loop closed from flat points (KNTCclosed_flat) */
  double Rc;     /* radius of the closed sub-chain about cm */
  double cm[3];  /* its centre of mass */
  short is_alloc;
  short is_init;
  short flag_arc_type;
  short flag_len;
  short flag_start;
  short flag_end;
  short flag_knot_type;
  short flag_ch_vol;
  short flag_Rc;
  short flag_cm;
  struct knot_arc *next;
};
typedef struct knot_arc KNTarc;

extern const KNTarc KNTarc_DEFAULT;

KNTarc KNTinit(void);
KNTarc *KNTinit_ptr(void);
/* A new chain record of n beads as the readers make it: a ring ('R',
 * closure "Ring", end n: the first bead repeated) or an open chain ('L',
 * "None", end n - 1); coord n x 3 for the caller to fill, index 0..n-1. */
KNTarc *KNTnew_chain(int n, int ring);
void KNTreset(KNTarc *knt_ptr);
KNTarc KNTinit_matrix(int len);
KNTarc *KNTinit_matrix_ptr(int len);
void KNTadd_coord(int len, double **coord, int *index, KNTarc *knt_ptr);
void KNTadd_matrix(KNTarc *knt_ptr);

/* The knot-type memo. It holds the arcs that were set, in a hash table,
 * until that table would need more than a quarter of the room of a full
 * len x len table of shorts; from then on it is such a table (zero-filled
 * memory, so only the pages written cost). Memory thus grows with the arcs
 * a search examines, and never exceeds the full table by more than a
 * quarter (both forms are held only while the one is copied into the
 * other).
 * Ends outside [0, len) of the memo end in failed(). */
/* Knot type cached for the arc start -> end, or -2 when none is (or the
 * record has no memo). */
short KNTtype_get(const KNTarc *knt_ptr, int start, int end);
/* Caches type (not -2) for the arc start -> end; the record needs a memo. */
void KNTtype_set(KNTarc *knt_ptr, int start, int end, short type);
/* The closure budget of the searches run on the chain (KNT_lib): limit
 * (0: none), closures a search has made so far, and whether it stopped at
 * the limit. Kept with the memo; null when the record has none. */
struct KNTclosure_budget {
  long long limit, spent;
  int stopped;
};
KNTclosure_budget *KNTtype_budget(KNTarc *knt_ptr);
/* Number of arcs held (in the full form a count over the table), and bytes
 * the memo holds (0 without a memo). */
long long KNTtype_count(const KNTarc *knt_ptr);
long long KNTtype_bytes(const KNTarc *knt_ptr);
KNTarc *KNTcopy_el(KNTarc *knt_ptr);
KNTarc *KNTpush(KNTarc *knt_ptr, KNTarc *el);
KNTarc *KNTlast(KNTarc *knt_ptr);
void KNTfree_arc(KNTarc *knt_ptr);
KNTarc *KNTremove_arc(KNTarc *knt_ptr);

#ifdef __cplusplus
#include <memory>
/* Owner of a heap record (KNTfree_arc on scope exit). */
struct KNTarc_deleter {
  void operator()(KNTarc *a) const { KNTfree_arc(a); }
};
using KNTarc_ptr = std::unique_ptr<KNTarc, KNTarc_deleter>;
#endif

#endif
