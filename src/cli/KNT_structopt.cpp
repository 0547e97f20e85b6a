/* KNT_structopt: --chain, --model, --gaps and residue labels of structure input. */
#include "KNT_structopt.h"

#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>

#include "KNT_workers.h"
#include "messages.h"

// Turns the structure options into settings and carries residue labels and pLDDT values between
// processes. Each option row pairs a switch with a code, by which KNTSO_apply picks the
// KNTS_options field to change. For the table, KNTSO_residues_of copies names, labels and values
// from a configuration's trace. KNTSO_put_residues flattens that set into integers and
// KNTSO_get_residues rebuilds it, so the two must handle the fields in the same order.
std::vector<KNTCLI_option> KNTSO_options(void) {
  return {
      {KNTSO_OPT_CHAIN, "chain", KNTCLI_TEXT, "NAME",
       "pdb, cif: read only chain NAME (repeatable). Default: every protein chain."},
      {KNTSO_OPT_MODEL, "model", KNTCLI_TEXT, "N",
       "pdb, cif: read only model N, as numbered in the file (repeatable). Default: every model, "
       "each a frame."},
      {KNTSO_OPT_GAPS, "gaps", KNTCLI_TEXT, "joined|split",
       "pdb, cif: a chain break (CA-CA above 4.2 A) is joined straight (default) or the chain "
       "is analysed in pieces (split)."},
      {KNTSO_OPT_PLDDT, "plddt", KNTCLI_FLAG, nullptr,
       "pdb, cif (predicted models): -o table columns plddt (the chain's mean pLDDT, from the "
       "B-factors or _ma_qa_metric_local), plddt_core (over the knot core or arc) and "
       "plddt_class (knot at 70 or more, unsure from 50, else artifact)."},
      {KNTSO_OPT_PLDDT_MIN, "plddt-min", KNTCLI_TEXT, "X",
       "pdb, cif: drop the residues of pLDDT below X at the chain ends and cut the chain at "
       "inner stretches below X (as --gaps split); implies --plddt."},
  };
}

void KNTSO_apply(KNTS_options *opt, int code, const char *text) {
  if (code == KNTSO_OPT_CHAIN) {
    opt->chains.emplace_back(text);
    return;
  }
  if (code == KNTSO_OPT_MODEL) {
    opt->models.emplace_back(text);
    return;
  }
  if (code == KNTSO_OPT_PLDDT) {
    opt->plddt = true;
    return;
  }
  if (code == KNTSO_OPT_PLDDT_MIN) {
    char *end = nullptr;
    const double x = text ? strtod(text, &end) : -1.0;
    // The negated range test also refuses NaN, which strtod can parse but which compares false
    // with both bounds. Empty text is caught by end == text, trailing characters as in "70x" by
    // *end.
    if (!text || end == text || *end != '\0' || !(x >= 0.0 && x <= 100.0)) {
      fprintf(stderr, "Option --plddt-min takes a pLDDT from 0 to 100, not \"%s\".\n",
              text ? text : "");
      program_exit(1);
    }
    opt->plddt_min = x;
    opt->plddt = true;
    return;
  }
  // Any code not handled above lands here, so a new option needs its own branch before this point,
  // or its text is checked as a --gaps value. When --gaps is repeated, the last value stands.
  if (strcmp(text, "split") == 0)
    opt->split_gaps = true;
  else if (strcmp(text, "joined") == 0)
    opt->split_gaps = false;
  else {
    fprintf(stderr, "Option --gaps takes joined or split, not \"%s\".\n", text);
    program_exit(1);
  }
}

int KNTSO_is_structure(int fmt) { return fmt == KNTT_PDB || fmt == KNTT_CIF; }

int KNTSO_any_structure(const char *const *inputs, int ninputs, int fmt, int fmt_given) {
  // A format given with -f settles the answer alone; later inputs are then not detected.
  if (KNTSO_is_structure(fmt) || fmt_given) return KNTSO_is_structure(fmt);
  for (int i = 1; i < ninputs; i++)
    if (strcmp(inputs[i], "-") != 0 && KNTSO_is_structure(KNTT_detect(inputs[i]))) return 1;
  return 0;
}

KNTRP_residues KNTSO_residues_of(const KNTT_conf &c, bool plddt) {
  KNTRP_residues r;
  // Set even when there is no trace, so the columns can be requested while the values stay empty.
  r.plddt_columns = plddt ? 1 : 0;
  if (c.trace) {
    r.chain = c.trace->chain;
    r.labels = c.trace->residues;
    r.file = c.trace->file;
    r.model = c.trace->model_name;
    if (plddt) r.plddt = c.trace->plddt;
  }
  return r;
}

namespace {
// The length goes first, then one integer per byte, so no terminator is needed: "AB" becomes 2,
// 65, 66, which takes 24 bytes of the record. Reading through unsigned char keeps bytes above 127
// non-negative.
void put_text(std::string *rec, const std::string &s) {
  KNTW_put_int(rec, (long long)s.size());
  for (unsigned char ch : s) KNTW_put_int(rec, ch);
}
std::string get_text(const std::string &rec, size_t *pos) {
  const long long n = KNTW_get_int(rec, pos);
  std::string s;
  for (long long i = 0; i < n; ++i) s += (char)KNTW_get_int(rec, pos);
  return s;
}
} // namespace

void KNTSO_put_residues(std::string *rec, const KNTRP_residues &r) {
  put_text(rec, r.chain);
  put_text(rec, r.file);
  put_text(rec, r.model);
  KNTW_put_int(rec, (long long)r.labels.size());
  for (const std::string &l : r.labels) put_text(rec, l);
  KNTW_put_int(rec, r.plddt_columns);
  KNTW_put_int(rec, (long long)r.plddt.size());
  // Values travel in thousandths: 87.25 is packed as 87250, and KNTSO_get_residues divides by
  // 1000.0 to restore it.
  for (double v : r.plddt) KNTW_put_int(rec, std::llround(v * 1000.0)); /* files: 2 decimals */
}

// Each read moves *pos past one field, so it ends just after this set and the caller can go on
// with whatever was packed next.
KNTRP_residues KNTSO_get_residues(const std::string &rec, size_t *pos) {
  KNTRP_residues r;
  r.chain = get_text(rec, pos);
  r.file = get_text(rec, pos);
  r.model = get_text(rec, pos);
  const long long n = KNTW_get_int(rec, pos);
  for (long long i = 0; i < n; ++i) r.labels.push_back(get_text(rec, pos));
  r.plddt_columns = (int)KNTW_get_int(rec, pos);
  const long long np = KNTW_get_int(rec, pos);
  for (long long i = 0; i < np; ++i) r.plddt.push_back(KNTW_get_int(rec, pos) / 1000.0);
  return r;
}
