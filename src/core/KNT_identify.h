/* KNT_identify: names the knot type of a closed chain.
 *
 * KNTID_identify_knot simplifies the record's polygon (shuffled bead removal,
 * which draws from the workspace's generator), computes its two Alexander
 * determinants (t = -1, t = -2) and looks them up in the built-in table of
 * 893 known knots (KNTID_table, names in KNTID_names; first matching row wins).
 * The result is cached in the record: a second call returns it unchanged.
 *
 * k_id: 0..892 a table row (0 the unknot), -1 not in the table, -2 not
 * determined, -3 (KNTID_NOT_IDENTIFIABLE, determinants 0 0) not identifiable:
 * the projection of the simplified polygon has more crossings than the
 * budget (max_crossings), or too many for the memory available (last_status
 * and last_crossings of the workspace tell which and how many). Nothing else
 * is refused: segments of the simplified polygon that pass close to each
 * other are decided by the sign of their height difference. Whether the
 * input chain itself touches is the callers' check (KNT_contact). Other
 * negative values set by callers as a target pass through.
 *
 * Ownership: the workspace owns its coordinate buffer and its Alexander
 * workspace; one workspace serves a whole run. Refusals (bad record, a print
 * buffer of 63 bytes or less, exhausted memory) end in failed(). */
#ifndef TORVEX_KNT_IDENTIFY_H
#define TORVEX_KNT_IDENTIFY_H

#include "Alexander.h"
#include <atomic>

#include "KNT_arc.h"
#include "prng.h"

#define KNTID_TABLE_ROWS 893
#define KNTID_NOT_IDENTIFIABLE -3

extern const KNTid KNTid_DEFAULT;          /* {-2, {-2, -2}} */
extern const KNTid KNTid_UNKNOT;           /* {0, {1, 1}}, row 0 of the table */
extern const KNTid KNTid_NOT_IDENTIFIABLE; /* {-3, {0, 0}} */

/* The known-knot table: row i has k_id i; names in the same order. */
extern const KNTid KNTID_table[KNTID_TABLE_ROWS];
extern const char *const KNTID_names[KNTID_TABLE_ROWS];

/* Sizes for creating a workspace. */
struct knot_det_init_var {
  int alex_dim;      /* size argument of ALX_wspace_alloc (rows for 4x this many segments) */
  int buffer_dim;    /* initial rows of the coordinate buffer */
  int max_crossings; /* crossing budget; 0: ALX_DEFAULT_MAX_CROSSINGS */
};
typedef struct knot_det_init_var KNTID_ws_var;

struct knot_det_workspace {
  const KNTid *known_knots; /* the table, KNTID_TABLE_ROWS rows */
  KNTid target_knot;        /* k_id -2: no target */
  int buffer_dim;           /* rows of coord_buffer (only grows) */
  int alex_dim;
  double **coord_buffer; /* buffer_dim x 3, receives the simplified polygon */
  ALX_wspace *alx_wspace;
  int max_crossings;              /* crossing budget handed to the Alexander workspace */
  int last_status;                /* ALX_OK, ALX_OVER_BUDGET or ALX_NO_MEMORY */
  int last_crossings;             /* crossings counted by the last determinant call */
  int last_len;                   /* beads of the last simplified polygon, left in coord_buffer */
  prng *rng;                      /* the draws of the simplification; not owned (KNT_ws sets it) */
  const std::atomic<int> *cancel; /* polled by the simplification; null: never (KNT_ws sets it) */
};
typedef struct knot_det_workspace KNTID_wspace;

/* The workspace draws from rng (not owned), which must outlive it. */
KNTID_wspace *KNTID_wspace_init(KNTID_ws_var init, prng *rng);
void KNTID_free_wspace(KNTID_wspace *ws);

/* The crossing budget of the following identifications (0: the default). */
void KNTID_set_max_crossings(KNTID_wspace *ws, int max_crossings);

/* While a target is set, a polygon with the target's determinants gets the
 * target's k_id without a table search. */
void KNTID_set_target_knot(KNTID_wspace *ws, KNTid target);
void KNTID_unset_target_knot(KNTID_wspace *ws);

/* Identifies the closed polygon of knt_ptr (is_init, flag_len and coord
 * required) and stores the result in knot_type / flag_knot_type. */
KNTid KNTID_identify_knot(KNTarc *knt_ptr, KNTID_wspace *kid_ws);

/* Why the last identification found KNTID_NOT_IDENTIFIABLE, as one phrase
 * for a warning ("N crossings after simplification, more than the budget of
 * B", or "..., too many for the memory available"). */
void KNTID_not_identifiable_reason(char *text, int bfs, const KNTID_wspace *ws);

/* Name of table row k (0 .. 892), else "??". */
const char *KNTID_row_name(int k);

/* Table row k_type for 0 <= k_type <= 892, else KNTid_DEFAULT. */
KNTid KNTID_get_knot_from_id(int k_type);

/* Name of K's row ("??" outside the table) into rolf_id; writes nothing
 * when bfs < 64. */
void KNTID_get_rolfsen(char *rolf_id, int bfs, KNTid K);

/* "%d %d\t%s\t": K's determinants and its name ("??" outside the table).
 * bfs must exceed 63. */
void KNTID_print_knot(char *knot_ids, int bfs, KNTid K);

/* "1 1\tUN". bfs must exceed 63. */
void KNTID_print_unknot(char *knot_ids, int bfs);

/* Candidates: the two determinants cannot tell apart the rows that share
 * them (465 of the 893 rows share their pair with another row; the unknot's
 * (1, 1) is also that of 11n_34 and 11n_42). A row's crossing number is read
 * from its name: the number before '_' for a prime (11a_ and 11n_ are 11),
 * the sum of the factors' for a connected sum ("3_1#4_1", "7_6X7_6"); -1 for
 * k outside 0..892. "Outside the table" means K.k_id outside 0..892, as for
 * the names; each call scans the table once, nothing is kept. */

/* Crossing number of table row k (0 for the unknot), from its name. */
int KNTID_crossing_number(int k);
/* Rows whose determinants equal K's, fewest crossings first, ties by table order; writes at most cap rows, returns how many there are (0 outside the table). */
int KNTID_candidates(KNTid K, int *rows, int cap);
/* The candidates' names joined by '|' ("??" outside the table); writes nothing when bfs < 64; truncation-safe. */
void KNTID_candidates_text(char *text, int bfs, KNTid K);

/* Naming rules. KNTID_NAME_FIRST: the first matching row, the name that
 * identification stores and the programs print by default.
 * KNTID_NAME_SIMPLEST: the first candidate (fewest crossings, ties by table
 * order); it differs from the first match for seven pairs only (8_20 is then
 * 3_1#3_1, 8_21 3_1#4_1, 10_137 4_1#4_1, 10_159 3_1#6_3, 11n_86 3_1#6_2,
 * 11n_94 3_1#7_6, 11n_157 4_1#6_3). */
enum { KNTID_NAME_FIRST = 0, KNTID_NAME_SIMPLEST = 1 };
/* "first" or "simplest" into *rule; 0 for any other text. */
int KNTID_name_rule_from_text(const char *text, int *rule);
/* K as the rule names it: under KNTID_NAME_SIMPLEST a table identity gets
 * the k_id of its first candidate; the determinants never change, and
 * anything else (the first rule, k_id outside the table) is K itself. Only
 * for printing: searches and caches keep the first-match k_id. */
KNTid KNTID_named(KNTid K, int rule);

#endif
