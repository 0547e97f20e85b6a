/* KNTM_results: the result lines of the searches, and their table rows and summary entries. */
#include "KNTM_results.h"

#include <cstdio>
#include <string>

#include "KNT_identify.h"
#include "KNT_io.h"
#include "messages.h"

#define KNTM_KNOT_TXT 128

namespace {

void print_separator(void) { fprintf(stderr, "--------------\n"); }

/* "BU", "TD", "UNS": the result file prefix without its underscore. */
std::string search_name(const searchManager_t *sM) {
  std::string s = sM->fout_prefix;
  if (!s.empty() && s.back() == '_') s.pop_back();
  return s;
}

/* One table row (start < 0: no arc) and the arc's length in the summary. */
void report_arc(KNTM_report *rep, const char *search, KNTid id, int start, int end, int length) {
  if (rep->table) KNTRP_table_row(rep->table, &rep->key, id, search, start, end, length);
  // A row without an arc (start -1) goes to the table but must not add an arc to the summary.
  if (start < 0) return;
  if (rep->events)
    KNTRP_summary_arc_line(rep->events, search, id, length);
  else
    KNTRP_summary_arc(rep->summary, search, id, length);
}

/* shift: bead offset of the searched sub-chain in the whole chain (0 for
 * rings). sub_len: beads of knt_ptr that belong to the searched chain, so
 * that -d never prints the closing path of a linear sub-chain. */
void print_results(KNTarc *knt_ptr, searchManager_t *sM, int cnt, param_t *param, int shift,
                   int sub_len) {
  std::string line = std::to_string(cnt) + " ";
  const std::string search = search_name(sM);
  int arcs = 0;
  char knot_txt[KNTM_KNOT_TXT];
  // Three ints of up to 11 characters plus the spaces and tab need 39 bytes with the terminator,
  // so the text is never cut.
  char field[96];
  size_t k = 0; /* the arc's place among the search's records */
  for (KNTarc *a = knt_ptr; a != nullptr; a = a->next) {
    // The walk starts at the chain itself and the list can mix arcs of several searches, so
    // records are picked by arc_type.
    if (a->arc_type != sM->arc_id) continue;
    // arc_exact is matched by position: its entry k belongs to the k-th arc of this search in list
    // order. Arcs beyond its end fall back to the configuration's own exact type.
    if (param->invariant && param->report)
      param->report->key.exact =
          k < param->arc_exact.size() ? &param->arc_exact[k] : &param->conf_exact;
    k++;
    int start, end, length;
    result_arc_span(knt_ptr, a, shift, &start, &end, &length);
    const KNTid shown = KNTID_named(a->knot_type, param->name_rule);
    KNTID_print_knot(knot_txt, KNTM_KNOT_TXT, shown);
    snprintf(field, sizeof field, " %d %d %d \t", start, end, length);
    line += "\t";
    line += knot_txt;
    line += field;
    if (param->report) {
      report_arc(param->report, search.c_str(), shown, start, end, length);
      arcs++;
    }
    if (param->print_conf) {
      print_separator();
      if (shift == 0 && sub_len == knt_ptr->len) {
        KNTIOprint_arc(stderr, knt_ptr, a->start, a->end);
      } else {
        /* Sub-chain numbering, clipped to its beads 0 .. sub_len - 1. */
        int s = a->start < 0 ? 0 : (a->start >= sub_len ? sub_len - 1 : a->start);
        int t = a->end < 0 ? 0 : (a->end > sub_len ? sub_len : a->end);
        // An end at or before the start means the arc wraps; it is printed up to the sub-chain's
        // end instead. With sub_len 50, an arc 45 to 3 is printed from 45 to 50.
        if (t <= s) t = sub_len;
        KNTIOprint_arc(stderr, knt_ptr, s, t);
      }
      print_separator();
    }
  }
  // Points the key back at the configuration, so that the no-arc row below and later rows don't
  // carry the last arc's exact type.
  if (param->invariant && param->report) param->report->key.exact = &param->conf_exact;
  line += "\n";
  fputs(line.c_str(), sM->fout);
  check_written(sM->fout, sM->fout_name);
  /* A search that found nothing still gets its row. */
  if (param->report && arcs == 0)
    report_arc(param->report, search.c_str(), KNTID_named(knt_ptr->knot_type, param->name_rule), -1,
               -1, -1);
}

} // namespace

void result_arc_span(const KNTarc *chain, const KNTarc *a, int shift, int *start, int *end,
                     int *length) {
  *start = a->start + shift;
  *end = a->end + shift;
  *length = *end - *start;
  // Start 90 and end 10 on a chain of 100 give -80 + 100 = 20; equal ends give the full chain
  // length. The shift cancels out of the difference.
  if (*length <= 0) *length += chain->len;
}

void print_search_results_ring(KNTarc *knt_ptr, searchManager_t *sM, int cnt, param_t *param) {
  print_results(knt_ptr, sM, cnt, param, 0, knt_ptr->len);
}

void print_search_results_linear(KNTarc *knt_ptr, searchManager_t *sM, int cnt, param_t *param) {
  // Both bracket ends count, so 10 to 59 is 50 beads. A result that is not positive or exceeds the
  // chain falls back to the whole chain.
  int sub_len = param->arc_end - param->arc_start + 1;
  if (sub_len > knt_ptr->len || sub_len <= 0) sub_len = knt_ptr->len;
  print_results(knt_ptr, sM, cnt, param, param->arc_start, sub_len);
}

void print_search_results_unknot(searchManager_t *sM, int cnt, KNTid id) {
  char knot_txt[KNTM_KNOT_TXT];
  // id is a by-value copy, so the caller's identity keeps its k_id.
  id.k_id = 0;
  KNTID_print_knot(knot_txt, KNTM_KNOT_TXT, id);
  fprintf(sM->fout, "%d \t%s %d %d %d \n", cnt, knot_txt, -1, -1, -1);
  check_written(sM->fout, sM->fout_name);
}

void print_not_identifiable(param_t *param, const char *reason) {
  fprintf(stderr, "Warning: configuration %d is not identifiable (%s); reported as ??\n",
          param->counter, reason);
  if (param->report) {
    if (param->report->events)
      KNTRP_summary_conf_line(param->report->events, KNTid_NOT_IDENTIFIABLE);
    else
      KNTRP_summary_conf(param->report->summary, KNTid_NOT_IDENTIFIABLE);
    // One row per configuration, with no search name, however many searches are enabled.
    if (param->report->table)
      KNTRP_table_row(param->report->table, &param->report->key, KNTid_NOT_IDENTIFIABLE, nullptr,
                      -1, -1, -1);
  }
  char knot_txt[KNTM_KNOT_TXT];
  KNTID_print_knot(knot_txt, KNTM_KNOT_TXT, KNTid_NOT_IDENTIFIABLE);
  for (int i = 0; i < KNTM_NSEARCH; i++) {
    if (param->search_type[i] <= 0) continue;
    fprintf(param->search[i].fout, "%d \t%s\n", param->counter, knot_txt);
    check_written(param->search[i].fout, param->search[i].fout_name);
  }
}

void print_not_localised(param_t *param, searchManager_t *sM, KNTid id) {
  fprintf(stderr,
          "Warning: configuration %d: %s stopped at the closure budget of %d (-B); its knot "
          "is reported, not localised\n",
          param->counter, sM->fout_expl, param->closure_budget);
  // Only the table row and the result line come from here: start -1 keeps report_arc from adding a
  // summary arc.
  const KNTid shown = KNTID_named(id, param->name_rule); /* as the searches' rows */
  char knot_txt[KNTM_KNOT_TXT];
  KNTID_print_knot(knot_txt, KNTM_KNOT_TXT, shown);
  fprintf(sM->fout, "%d \t%s %d %d %d \n", param->counter, knot_txt, -1, -1, -1);
  check_written(sM->fout, sM->fout_name);
  if (param->report) report_arc(param->report, search_name(sM).c_str(), shown, -1, -1, -1);
}

void report_identity(param_t *param, KNTid id) {
  if (!param->report) return;
  const KNTid shown = KNTID_named(id, param->name_rule);
  if (param->report->events)
    KNTRP_summary_conf_line(param->report->events, shown);
  else
    KNTRP_summary_conf(param->report->summary, shown);
  // Only the unknot gets its row here; a knotted configuration gets its rows from the search
  // printers, one per arc or one without an arc.
  if (id.k_id == 0 && param->report->table)
    KNTRP_table_row(param->report->table, &param->report->key, shown, nullptr, -1, -1, -1);
}
