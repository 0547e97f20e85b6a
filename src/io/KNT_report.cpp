/* KNT_report: the results table, the run summary and the progress line. */
#include "KNT_report.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "KNT_identify.h"
#include "KNT_outlock.h"
#include "messages.h"

namespace {

// Turns per-configuration knot results into a tab-separated table, an aggregated summary and a
// terminal status line. The table's columns are chosen by flags when it is opened, while a row
// picks its own from the non-null pointers in its key, so callers must keep both in step and the
// blocks in the same order. The summary object collects counts and arc lengths, either directly or
// from text lines that are replayed into it, and sorts and computes statistics only when written.
// The progress object is independent of both and tracks whether its line is on screen.
const char *kHeader =
    "frame\ttimestep\tmolecule\tbeads\tadet1\tadet2\tknot\tcandidates\tsearch\tstart\tend\tlength"
    "\n";

/* The name a knot type is grouped and printed under. */
std::string knot_name(KNTid id) {
  char name[64];
  KNTID_get_rolfsen(name, sizeof name, id);
  return name;
}

/* Every table row with id's determinants, "??" outside the table. */
std::string candidates_text(KNTid id) {
  char text[64];
  KNTID_candidates_text(text, sizeof text, id);
  return text;
}

/* Group key: known knots by name, the others by their determinants. */
std::string knot_key(KNTid id) {
  // Unnamed types would otherwise fall into one group: a negative k_id with determinants 12 and 34
  // gets " (12 34)" appended, which keeps it apart from other unnamed ones.
  std::string name = knot_name(id);
  if (id.k_id >= 0) return name;
  return name + " (" + std::to_string(id.Adets[0]) + " " + std::to_string(id.Adets[1]) + ")";
}

double now_seconds() {
  using namespace std::chrono;
  // The steady clock does not jump when the system time is set; only differences between two
  // readings mean anything.
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void format_duration(char *out, size_t n, double s) {
  // The negated test also catches NaN, which fails every comparison. The upper bound keeps the
  // cast to long in range.
  if (!(s >= 0) || s > 1e8) {
    snprintf(out, n, "?");
    return;
  }
  // Rounding comes before the unit is chosen, so 59.6 prints as "1m00s" and not "60s". From an
  // hour up the seconds are dropped: 3725 gives "1h02m".
  long t = static_cast<long>(s + 0.5);
  if (t >= 3600)
    snprintf(out, n, "%ldh%02ldm", t / 3600, (t / 60) % 60);
  else if (t >= 60)
    snprintf(out, n, "%ldm%02lds", t / 60, t % 60);
  else
    snprintf(out, n, "%lds", t);
}

/* Mean of v[a..b] ("" when empty). */
std::string mean_text(const std::vector<double> &v, int a, int b) {
  // An empty vector arrives here as a = 0, b = -1 and yields "", as does a range that reaches past
  // the values.
  if (a < 0 || b >= (int)v.size() || b < a) return "";
  double sum = 0.0;
  for (int i = a; i <= b; i++) sum += v[i];
  char t[32];
  snprintf(t, sizeof t, "%.1f", sum / (b - a + 1));
  return t;
}

/* plddt, plddt_core, plddt_class of a row (arc start..end, start < 0: none). */
void write_plddt(FILE *out, const KNTRP_key *key, KNTid id, int start, int end) {
  const std::vector<double> &p = key->residues->plddt;
  const std::string chain = mean_text(p, 0, (int)p.size() - 1);
  std::string core;
  // A mapped core takes precedence over the row's arc. If its mean comes out empty, the arc is not
  // tried and the class falls back to the chain mean.
  if (key->map && key->map->core_start >= 0)
    core = mean_text(p, key->map->core_start, key->map->core_end);
  else if (start >= 0)
    core = mean_text(p, std::min(start, end), std::max(start, end));
  const bool knotted = id.k_id != 0 && id.k_id != KNTID_NOT_IDENTIFIABLE;
  const std::string &basis = core.empty() ? chain : core;
  // The class is taken from the printed, rounded mean so that the two columns agree: 69.96 prints
  // as 70.0 and counts as "knot".
  const char *cls = knotted && !basis.empty() ? KNTRP_plddt_class(std::stod(basis)) : "";
  fprintf(out, "\t%s\t%s\t%s", chain.c_str(), core.c_str(), cls);
}

/* The fingerprint's beads as residue labels: core, knotted loop, slip loop. */
void write_map_residues(FILE *out, const std::vector<std::string> &labels,
                        const KNTRP_fingerprint &f) {
  // The tab is written even for a bead of -1 or one without a label, so the row keeps its six
  // fields.
  for (int v : {f.core_start, f.core_end, f.loop_start, f.loop_end, f.slip_start, f.slip_end}) {
    fputc('\t', out);
    if (v >= 0 && v < (int)labels.size()) fputs(labels[v].c_str(), out);
  }
}

} // namespace

const char *KNTRP_plddt_class(double core_mean) {
  if (core_mean >= KNTRP_PLDDT_KNOT) return "knot";
  return core_mean >= KNTRP_PLDDT_ARTIFACT ? "unsure" : "artifact";
}

FILE *KNTRP_table_open(const char *filename) { return KNTRP_table_open_columns(filename, 0, 0); }

FILE *KNTRP_table_open_columns(const char *filename, int residues, int map, int closures,
                               int plddt) {
  return KNTRP_table_open_all(filename, residues, map, closures, plddt, 0);
}

FILE *KNTRP_table_open_all(const char *filename, int residues, int map, int closures, int plddt,
                           int exact) {
  FILE *out = KNTOL_open_output(filename); /* locked: another run must not write it too */
  std::string h(kHeader);
  // Drops the header's newline so that optional columns can follow on the same line; it is put
  // back when the line is written.
  h.pop_back();
  if (residues) h += "\tchain\tstart_res\tend_res\tfile\tmodel\tfirst_res\tlast_res";
  if (map)
    h += "\tcore_start\tcore_end\tcore_length\tn_tail\tc_tail\tdepth\tslipknot\tloop_start\t"
         "loop_end\tslip_start\tslip_end";
  // Rows test residues->plddt_columns instead of this flag, so that field must be set whenever
  // these columns are opened.
  if (residues && plddt) h += "\tplddt\tplddt_core\tplddt_class";
  if (closures) h += "\tdominant\tprobability\tclosures";
  if (exact) h += "\texact\tchirality";
  if (residues && map)
    h += "\tcore_start_res\tcore_end_res\tloop_start_res\tloop_end_res\tslip_start_res\t"
         "slip_end_res";
  fputs((h + "\n").c_str(), out);
  check_written(out, filename);
  return out;
}

void KNTRP_table_row(FILE *out, const KNTRP_key *key, KNTid id, const char *search, int start,
                     int end, int length) {
  fprintf(out, "%ld\t", key->frame);
  if (key->has_timestep) fprintf(out, "%lld", key->timestep);
  fprintf(out, "\t%ld\t%d\t%d\t%d\t%s\t%s\t", key->molecule, key->beads, id.Adets[0], id.Adets[1],
          knot_name(id).c_str(), candidates_text(id).c_str());
  if (search) fputs(search, out);
  // One flag governs the bead, residue label and pLDDT fields, so they treat a row without an arc
  // alike.
  const bool arc = search && start >= 0;
  if (arc)
    fprintf(out, "\t%d\t%d\t%d", start, end, length);
  else
    fputs("\t\t\t", out);
  if (const KNTRP_residues *r = key->residues) {
    const int n = (int)r->labels.size();
    fprintf(out, "\t%s\t", r->chain.c_str());
    // Labels are looked up only when both ends lie within the list. Otherwise the single tab, with
    // the one already written after the chain name, leaves both fields empty.
    if (arc && start < n && end >= 0 && end < n)
      fprintf(out, "%s\t%s", r->labels[start].c_str(), r->labels[end].c_str());
    else
      fputs("\t", out);
    fprintf(out, "\t%s\t%s\t%s\t%s", r->file.c_str(), r->model.c_str(),
            n ? r->labels.front().c_str() : "", n ? r->labels.back().c_str() : "");
  }
  if (const KNTRP_fingerprint *f = key->map) {
    // Zero is a real value, such as a tail of no beads, and is printed; only negatives become
    // empty fields.
    for (int v : {f->core_start, f->core_end, f->core_length, f->n_tail, f->c_tail, f->depth})
      v >= 0 ? fprintf(out, "\t%d", v) : fputs("\t", out);
    fprintf(out, "\t%s", f->slipknot);
    for (int v : {f->loop_start, f->loop_end, f->slip_start, f->slip_end})
      v >= 0 ? fprintf(out, "\t%d", v) : fputs("\t", out);
  }
  if (key->residues && key->residues->plddt_columns)
    write_plddt(out, key, id, arc ? start : -1, end);
  if (const KNTRP_closures *c = key->closures)
    fprintf(out, "\t%s\t%s\t%s", c->dominant.c_str(), c->probability.c_str(), c->spectrum.c_str());
  if (const KNTRP_exact *e = key->exact)
    fprintf(out, "\t%s\t%s", e->exact.c_str(), e->chirality.c_str());
  if (key->residues && key->map) write_map_residues(out, key->residues->labels, *key->map);
  fputs("\n", out);
  check_written(out, "the table file (-o)"); /* rows already written survive an abort */
}

void KNTRP_table_close(FILE *out) {
  if (out) close_written(out, "the table file (-o)");
}

/* ------------------------------------------------------------------ */

struct KNTRP_summary {
  long configurations = 0;
  long ambiguous = 0; /* configurations whose determinants several rows share */
  // The map's name order matters: the stable sort in KNTRP_summary_write relies on it to break
  // ties.
  std::map<std::string, long> types;
  // Keyed by search, then knot. All lengths are kept because quartiles cannot be updated from
  // running totals.
  std::map<std::pair<std::string, std::string>, std::vector<int>> lengths;
  long exact = 0, settled = 0; /* --invariant homfly: configurations, of them settled */
};

KNTRP_summary *KNTRP_summary_alloc(void) { return new KNTRP_summary; }

void KNTRP_summary_free(KNTRP_summary *s) { delete s; }

void KNTRP_summary_conf(KNTRP_summary *s, KNTid id) {
  s->configurations++;
  s->types[knot_key(id)]++;
  if (KNTID_candidates(id, nullptr, 0) > 1) s->ambiguous++;
}

void KNTRP_summary_arc(KNTRP_summary *s, const char *search, KNTid id, int length) {
  // A std::string is built from search, so it must not be null here, unlike in KNTRP_table_row.
  s->lengths[{search, knot_key(id)}].push_back(length);
}

void KNTRP_summary_exact(KNTRP_summary *s, int settled) {
  s->exact++;
  if (settled) s->settled++;
}

void KNTRP_summary_exact_line(FILE *out, int settled) { fprintf(out, "X %d\n", settled ? 1 : 0); }

void KNTRP_summary_conf_line(FILE *out, KNTid id) {
  fprintf(out, "C %d %d %d\n", id.k_id, id.Adets[0], id.Adets[1]);
}

void KNTRP_summary_arc_line(FILE *out, const char *search, KNTid id, int length) {
  // The replay reads search with %31s, so it must be one word of at most 31 characters, or the
  // line will not match and its arc is not counted.
  fprintf(out, "A %s %d %d %d %d\n", search, id.k_id, id.Adets[0], id.Adets[1], length);
}

void KNTRP_summary_replay(KNTRP_summary *s, const char *text) {
  while (*text) {
    const char *eol = strchr(text, '\n');
    // Parsing a copy of one line stops sscanf from skipping the newline and taking numbers from
    // the next line.
    std::string line(text, eol ? (size_t)(eol - text) : strlen(text));
    // Without a final newline this lands on the terminating NUL and ends the loop.
    text = eol ? eol + 1 : text + line.size();
    KNTid id;
    char search[32];
    int length, settled;
    if (sscanf(line.c_str(), "X %d", &settled) == 1)
      KNTRP_summary_exact(s, settled);
    else if (sscanf(line.c_str(), "C %d %d %d", &id.k_id, &id.Adets[0], &id.Adets[1]) == 3)
      KNTRP_summary_conf(s, id);
    else if (sscanf(line.c_str(), "A %31s %d %d %d %d", search, &id.k_id, &id.Adets[0],
                    &id.Adets[1], &length) == 5)
      KNTRP_summary_arc(s, search, id, length);
  }
}

void KNTRP_wilson95(long k, long n, double *lo, double *hi) {
  if (n <= 0) {
    *lo = 0.0;
    *hi = 1.0;
    return;
  }
  const double z = 1.959963984540054;
  const double p = static_cast<double>(k) / n, z2n = z * z / n;
  // The centre is pulled from p towards one half, more strongly for small n: 1 of 10 gives about
  // 0.211, and 5 of 10 stays at 0.5 with an interval of about 0.237 to 0.763.
  const double centre = (p + z2n / 2) / (1 + z2n);
  const double half = z * sqrt(p * (1 - p) / n + z2n / (4.0 * n)) / (1 + z2n);
  /* At k = 0 and k = n the ends are exactly 0 and 1; rounding would miss them. */
  *lo = k == 0 ? 0.0 : std::max(0.0, centre - half);
  *hi = k == n ? 1.0 : std::min(1.0, centre + half);
}

double KNTRP_quantile(const int *sorted, long n, double q) {
  if (n <= 0) return NAN;
  // For 10, 20, 30, 40 and q = 0.25 the position is 0.75, which gives 10 + 0.75 * 10 = 17.5.
  const double pos = q * (n - 1);
  const long i = static_cast<long>(floor(pos));
  // Keeps sorted[i + 1] inside the array for q = 1 and for a single value.
  if (i >= n - 1) return sorted[n - 1];
  return sorted[i] + (pos - i) * (sorted[i + 1] - sorted[i]);
}

void KNTRP_summary_write(FILE *out, const KNTRP_summary *s) {
  fprintf(out, "# summary\nconfigurations\t%ld\n", s->configurations);
  fprintf(out, "ambiguous\t%ld\n", s->ambiguous);
  /* Only with --invariant homfly: default summaries stay as they were. */
  if (s->exact > 0) fprintf(out, "settled_by_homfly\t%ld\n", s->settled);
  std::vector<std::pair<std::string, long>> types(s->types.begin(), s->types.end());
  std::stable_sort(types.begin(), types.end(),
                   [](const auto &a, const auto &b) { return a.second > b.second; });
  fprintf(out, "knot\tcount\tfraction\tci95_low\tci95_high\n");
  for (const auto &t : types) {
    double lo, hi;
    // The divisor cannot be zero here, since KNTRP_summary_conf raises configurations with each
    // type it counts.
    KNTRP_wilson95(t.second, s->configurations, &lo, &hi);
    fprintf(out, "%s\t%ld\t%.4f\t%.4f\t%.4f\n", t.first.c_str(), t.second,
            static_cast<double>(t.second) / s->configurations, lo, hi);
  }
  if (!s->lengths.empty()) {
    fprintf(out, "search\tknot\tarcs\tlength_q1\tlength_median\tlength_q3\n");
    for (const auto &e : s->lengths) {
      // Sorts a copy: the summary is const and its lengths are in order of arrival, while
      // KNTRP_quantile needs them ascending.
      std::vector<int> v = e.second;
      std::sort(v.begin(), v.end());
      const long n = static_cast<long>(v.size());
      fprintf(out, "%s\t%s\t%ld\t%g\t%g\t%g\n", e.first.first.c_str(), e.first.second.c_str(), n,
              KNTRP_quantile(v.data(), n, 0.25), KNTRP_quantile(v.data(), n, 0.5),
              KNTRP_quantile(v.data(), n, 0.75));
    }
  }
  fflush(out);
}

/* ------------------------------------------------------------------ */

struct KNTRP_progress {
  bool enabled = false;
  FILE *out = nullptr;
  bool shown = false;
  double started = 0;
  // Negative until the first update, which forces the text to be made at once.
  double last_draw = -1;
  std::string text;
};

// The stream stays the caller's and is not closed on free. When disabled it is never written to,
// because shown stays false.
KNTRP_progress *KNTRP_progress_alloc(int enabled, FILE *out) {
  KNTRP_progress *p = new KNTRP_progress;
  p->enabled = enabled != 0;
  p->out = out;
  p->started = now_seconds();
  return p;
}

void KNTRP_progress_clear(KNTRP_progress *p) {
  if (!p || !p->shown) return;
  fputs("\r\033[K", p->out);
  fflush(p->out);
  p->shown = false;
}

void KNTRP_progress_free(KNTRP_progress *p) {
  KNTRP_progress_clear(p);
  delete p;
}

void KNTRP_progress_update(KNTRP_progress *p, long done, double bytes_done, double bytes_total) {
  if (!p || !p->enabled) return;
  const double t = now_seconds();
  /* Recompute the text a few times a second; redraw it after every clear. */
  if (p->last_draw < 0 || t - p->last_draw >= 0.25) {
    p->last_draw = t;
    const double elapsed = t - p->started;
    const double rate = elapsed > 0 ? done / elapsed : 0.0;
    char left[32] = "?";
    // Assumes the remaining bytes take as long per byte as those read: 25 of 100 bytes in 10 s
    // leaves 30 s. With nothing read, or a total below the bytes done, "?" stays.
    if (bytes_done > 0 && bytes_total >= bytes_done)
      format_duration(left, sizeof left, elapsed * (bytes_total - bytes_done) / bytes_done);
    char line[160];
    snprintf(line, sizeof line, "%ld configurations, %.1f/s, %s left", done, rate, left);
    p->text = line;
  }
  // Runs on every call, even with text up to a quarter second old, so a cleared line returns at
  // the next update. The trailing erase removes the rest of a longer previous line.
  fprintf(p->out, "\r%s\033[K", p->text.c_str());
  fflush(p->out);
  p->shown = true;
}
