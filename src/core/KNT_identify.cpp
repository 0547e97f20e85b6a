/* Knot identification: simplify, two Alexander determinants, table lookup, names. */
#include "KNT_identify.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KNT_simplify.h"
#include "messages.h"
#include "my_memory.h"

// A k_id of -2 means "not set": KNTID_identify_knot recomputes a stored type that carries it, and
// ignores a target that carries it. It differs from the -1 of a knot whose determinants match no
// table row.
const KNTid KNTid_DEFAULT = {-2, {-2, -2}};
const KNTid KNTid_NOT_IDENTIFIABLE = {KNTID_NOT_IDENTIFIABLE, {0, 0}};
const KNTid KNTid_UNKNOT = {0, {1, 1}};

// The struct comes from malloc, so no default values exist and a newly added field has to be set
// here. The rng pointer is borrowed: KNTID_free_wspace does not release it.
KNTID_wspace *KNTID_wspace_init(KNTID_ws_var init, prng *rng) {
  KNTID_wspace *ws = static_cast<KNTID_wspace *>(malloc(sizeof(KNTID_wspace)));
  if (ws == nullptr)
    failed("In KNTID_wspace_init.\nUnable to allocate memory for knot determination\n");
  ws->known_knots = KNTID_table;
  ws->target_knot = KNTid_DEFAULT;
  ws->buffer_dim = init.buffer_dim;
  ws->alex_dim = init.alex_dim;
  ws->coord_buffer = d2t(init.buffer_dim, 3);
  ws->alx_wspace = ALX_wspace_alloc(init.alex_dim);
  ws->max_crossings = init.max_crossings;
  ws->alx_wspace->max_crossings = init.max_crossings;
  ws->last_status = ALX_OK;
  ws->last_crossings = 0;
  ws->rng = rng;
  ws->last_len = 0;
  ws->cancel = nullptr;
  return ws;
}

const char *KNTID_row_name(int k) { return k >= 0 && k < KNTID_TABLE_ROWS ? KNTID_names[k] : "??"; }

// The budget lives in two places. KNTID_identify_knot copies the outer value into the determinant
// workspace before each calculation, and the reason text reads the outer one. Requires alx_wspace
// to be non-null.
void KNTID_set_max_crossings(KNTID_wspace *ws, int max_crossings) {
  ws->max_crossings = max_crossings;
  ws->alx_wspace->max_crossings = max_crossings;
}

void KNTID_free_wspace(KNTID_wspace *ws) {
  if (ws == nullptr) return;
  if (ws->alx_wspace != nullptr) ALX_free_wspace(ws->alx_wspace);
  if (ws->coord_buffer != nullptr) free_d2t(ws->coord_buffer);
  free(ws);
}

// Affects later calculations only; a type already stored in an arc is returned as it is.
void KNTID_set_target_knot(KNTID_wspace *ws, KNTid target) { ws->target_knot = target; }

void KNTID_unset_target_knot(KNTID_wspace *ws) { ws->target_knot = KNTid_DEFAULT; }

namespace {

bool same_adets(const KNTid &a, const KNTid &b) {
  return a.Adets[0] == b.Adets[0] && a.Adets[1] == b.Adets[1];
}

/* First table row with both determinants equal, or -1. */
int lookup_knot(const KNTid *table, const KNTid &k) {
  // Several rows can share both determinants, so table order decides which one is reported.
  // KNTID_candidates lists them all.
  for (int row = 0; row < KNTID_TABLE_ROWS; row++)
    if (same_adets(table[row], k)) return table[row].k_id;
  return -1;
}

} // namespace

namespace {

/* The crossing tests of the determinants take products of coordinates,
 * which underflow for loops far below 1e-100: a loop whose coordinates all
 * lie below 2^-200 in magnitude is measured scaled by a power of two to
 * order 1, which is exact and leaves its knot as it is. */
void scale_up_tiny(double **c, int n) {
  double m = 0.0;
  for (int i = 0; i < n; i++)
    for (int d = 0; d < 3; d++) m = std::fmax(m, std::fabs(c[i][d]));
  // All-zero coordinates have no usable exponent and stay as they are. Otherwise, a largest
  // magnitude of 2^-300 gives e = 300 and becomes 1. One factor for every coordinate keeps the
  // shape.
  if (!(m > 0.0 && m < 0x1p-200)) return;
  const int e = -std::ilogb(m);
  for (int i = 0; i < n; i++)
    for (int d = 0; d < 3; d++) c[i][d] = std::ldexp(c[i][d], e);
}

} // namespace

// The result is stored in the arc, failures included, and a later call returns it without
// computing. After changing coordinates, target or budget, clear flag_knot_type to get a new
// answer.
KNTid KNTID_identify_knot(KNTarc *knt_ptr, KNTID_wspace *kid_ws) {
  if (knt_ptr == nullptr || knt_ptr->is_init != 1 || knt_ptr->flag_len != 1 ||
      knt_ptr->coord == nullptr)
    failed("KNTLknot_determination. knt_ptr is not correctly initialized!\n");
  if (knt_ptr->flag_knot_type && knt_ptr->knot_type.k_id != -2) return knt_ptr->knot_type;

  const int len = knt_ptr->len;
  double **simp_coord;
  double **tmp_buffer = nullptr;
  if (kid_ws->coord_buffer != nullptr) {
    // The buffer grows to the longest chain seen and never shrinks here. Its old contents are
    // dropped, since simplification fills it afresh.
    if (kid_ws->buffer_dim < len) {
      free_d2t(kid_ws->coord_buffer);
      kid_ws->coord_buffer = d2t(len, 3);
      kid_ws->buffer_dim = len;
    }
    simp_coord = kid_ws->coord_buffer;
  } else {
    tmp_buffer = d2t(len, 3);
    simp_coord = tmp_buffer;
  }

  int N_simp_coord = 0;
  chain_remove_beads_w_shuffle_nostride(kid_ws->rng, len, knt_ptr->coord, &N_simp_coord, simp_coord,
                                        kid_ws->cancel);

  // Number of rows of coord_buffer that hold the simplified polygon. It is 0 with the temporary
  // buffer, which is freed before returning.
  kid_ws->last_len = tmp_buffer ? 0 : N_simp_coord;
  KNTid result = KNTid_UNKNOT;
  // Three beads form a flat triangle, so the preset unknot stands and no determinants are needed.
  // last_status and last_crossings are updated only inside this branch.
  if (N_simp_coord > 3) {
    // The order of the evaluation points must match the order of Adets in the table. The trefoil,
    // for example, gives 3 at -1 and 7 at -2.
    int t[2] = {-1, -2};
    ALX_wspace *alx = kid_ws->alx_wspace;
    ALX_wspace *tmp_alx = nullptr;
    if (alx == nullptr) alx = tmp_alx = ALX_wspace_alloc(len);
    alx->max_crossings = kid_ws->max_crossings;
    scale_up_tiny(simp_coord, N_simp_coord);
    const int status = ALX_alex_generict(N_simp_coord, simp_coord, 2, t, result.Adets, alx);
    kid_ws->last_status = status;
    kid_ws->last_crossings = alx->last_crossings;
    if (tmp_alx != nullptr) ALX_free_wspace(tmp_alx);

    // Status comes first, because determinants count only after success. The target then goes
    // before the table, so a knot sharing its determinants with an earlier row can still be
    // reported as the target. With no match k_id is -1 but the determinants are kept.
    if (status != ALX_OK)
      result = KNTid_NOT_IDENTIFIABLE;
    else if (kid_ws->target_knot.k_id != -2 && same_adets(result, kid_ws->target_knot))
      result.k_id = kid_ws->target_knot.k_id;
    else
      result.k_id = lookup_knot(kid_ws->known_knots, result);
  }

  knt_ptr->knot_type = result;
  knt_ptr->flag_knot_type = 1;
  if (tmp_buffer != nullptr) free_d2t(tmp_buffer);
  return result;
}

// Describes the workspace's last determinant calculation, so call it right after an identification
// that failed, before the workspace is used again.
void KNTID_not_identifiable_reason(char *text, int bfs, const KNTID_wspace *ws) {
  if (ws->last_status == ALX_NO_MEMORY) {
    snprintf(text, bfs, "%d crossings after simplification, too many for the memory available",
             ws->last_crossings);
    return;
  }
  // A budget of zero or less selects the default.
  const int budget = ws->max_crossings > 0 ? ws->max_crossings : ALX_DEFAULT_MAX_CROSSINGS;
  snprintf(text, bfs, "%d crossings after simplification, more than the budget of %d",
           ws->last_crossings, budget);
}

// An id out of range yields the "not set" value, which as a target means no target.
KNTid KNTID_get_knot_from_id(int k_type) {
  if (k_type < 0 || k_type >= KNTID_TABLE_ROWS) return KNTid_DEFAULT;
  return KNTID_table[k_type];
}

namespace {

const char *knot_name(const KNTid &K) {
  if (K.k_id < 0 || K.k_id >= KNTID_TABLE_ROWS) return "??";
  return KNTID_names[K.k_id];
}

} // namespace

// A buffer under 64 bytes is left untouched, whereas KNTID_print_knot treats it as a fatal error.
void KNTID_get_rolfsen(char *rolf_id, int bfs, KNTid K) {
  if (bfs < 64) return;
  snprintf(rolf_id, bfs, "%s", knot_name(K));
}

void KNTID_print_knot(char *knot_ids, int bfs, KNTid K) {
  if (bfs <= 63) failed("KNTID_print_knot: print buffer too small");
  // The name is followed by a tab here, but not in KNTID_print_unknot.
  snprintf(knot_ids, bfs, "%d %d\t%s\t", K.Adets[0], K.Adets[1], knot_name(K));
}

void KNTID_print_unknot(char *knot_ids, int bfs) {
  if (bfs <= 63) failed("KNTID_print_unknot: print buffer too small");
  snprintf(knot_ids, bfs, "%d %d\t%s", 1, 1, "UN");
}

int KNTID_crossing_number(int k) {
  if (k < 0 || k >= KNTID_TABLE_ROWS) return -1;
  /* Each factor starts with its crossing number; '#' and 'X' join factors. */
  int total = 0;
  bool factor_start = true;
  for (const char *c = KNTID_names[k]; *c != '\0'; c++) {
    if (*c == '#' || *c == 'X') {
      factor_start = true;
      continue;
    }
    if (factor_start) {
      // atoi stops at the first non-digit, so "3_1#3_1" adds 3 and 3 to give 6, and "UN" adds 0.
      total += atoi(c);
      factor_start = false;
    }
  }
  return total;
}

int KNTID_candidates(KNTid K, int *rows, int cap) {
  if (K.k_id < 0 || K.k_id >= KNTID_TABLE_ROWS) return 0;
  int found[KNTID_TABLE_ROWS];
  int n = 0;
  for (int row = 0; row < KNTID_TABLE_ROWS; row++)
    if (same_adets(KNTID_table[row], K)) found[n++] = row;
  /* Stable: rows of equal crossing number stay in table order. */
  std::stable_sort(found, found + n, [](int a, int b) {
    return KNTID_crossing_number(a) < KNTID_crossing_number(b);
  });
  // At most cap rows are written, but the full count is returned, so a result above cap tells the
  // caller that the list was cut.
  for (int i = 0; i < n && i < cap; i++) rows[i] = found[i];
  return n;
}

void KNTID_candidates_text(char *text, int bfs, KNTid K) {
  if (bfs < 64) return;
  int rows[KNTID_TABLE_ROWS];
  const int n = KNTID_candidates(K, rows, KNTID_TABLE_ROWS);
  if (n == 0) {
    snprintf(text, bfs, "??");
    return;
  }
  /* Whole names only: one that would not fit ends the text (the longest
   * set, 39 characters, fits any buffer allowed here). */
  size_t used = 0;
  text[0] = '\0';
  for (int i = 0; i < n; i++) {
    const char *name = KNTID_names[rows[i]];
    const size_t need = strlen(name) + (i > 0 ? 1 : 0);
    // The >= keeps room for the terminator: with bfs 64 and 60 characters used, "|3_1" needs 4 and
    // is left out.
    if (used + need >= (size_t)bfs) break;
    snprintf(text + used, bfs - used, "%s%s", i > 0 ? "|" : "", name);
    used += need;
  }
}

// Returns 0 for an unknown word and leaves *rule unchanged.
int KNTID_name_rule_from_text(const char *text, int *rule) {
  if (strcmp(text, "first") == 0)
    *rule = KNTID_NAME_FIRST;
  else if (strcmp(text, "simplest") == 0)
    *rule = KNTID_NAME_SIMPLEST;
  else
    return 0;
  return 1;
}

KNTid KNTID_named(KNTid K, int rule) {
  if (rule != KNTID_NAME_SIMPLEST) return K;
  int first = -1;
  // A cap of 1 fetches just the candidate with the fewest crossings. Only k_id changes, as
  // candidates share the determinants; without candidates K is returned unchanged.
  if (KNTID_candidates(K, &first, 1) > 0) K.k_id = first;
  return K;
}
