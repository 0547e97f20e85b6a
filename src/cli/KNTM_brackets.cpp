/* KNTM_brackets: the search brackets of every configuration, from -F/-T or a -P file. */
#include "KNTM_brackets.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KNT_cli.h"
#include "KNT_io.h"
#include "messages.h"
#include "my_memory.h"

namespace {

/* Skips every leading line that begins with '#': the header of a result
 * file of this suite, of any length, or none. */
void skip_comment_lines(FILE *fp) {
  int c;
  while ((c = fgetc(fp)) == '#') readeol(fp);
  if (c != EOF) ungetc(c, fp);
}

} // namespace

void KNTM_open_prev_search(param_t *param, const char *name) {
  if (param->fin_prev_search) fclose(param->fin_prev_search);
  param->fin_prev_search = nullptr;
  if (strlen(name) >= KNTM_FNAME_LEN) failed("Can not open file passed with option -P.");
  strcpy(param->fname_prev_search, name);
  param->f_prev_search = 1;
  param->fin_prev_search = fopen(name, "r");
  if (!param->fin_prev_search) failed("Can not open file passed with option -P.");
  skip_comment_lines(param->fin_prev_search);
}

void KNTM_check_brackets(const param_t *param) {
  if (param->f_arc_start && param->arc_start < 0)
    failed("Search starting point (-F) can not be negative.");
  if (param->f_arc_end && param->arc_end < 0)
    failed("Search ending point (-T) can not be negative.");
}

int get_idx_rect_chain(KNTarc *knt_rect, int idx_orig) {
  for (int i = 0; i < knt_rect->len; i++)
    if (knt_rect->index[i] == idx_orig) return i;
  return -1;
}

/* ------------------------------------------------------------------ */
/* Search brackets                                                     */

namespace {

/* failed(msg) with where it happened appended in parentheses (before a
 * final newline of msg, which is kept). */
[[noreturn]] void fail_at(const char *msg, const std::string &where) {
  std::string text = msg;
  const bool newline = !text.empty() && text.back() == '\n';
  if (newline) text.pop_back();
  text += " (" + where + ")";
  if (newline) text += "\n";
  failed(text.c_str());
}

/* "configuration C of FILE, N beads, bracket S..E". */
std::string bracket_place(const param_t *param, int cnt, int arc_len) {
  std::string where = "configuration " + std::to_string(cnt);
  if (param->filename[0] != '\0') where += std::string(" of ") + param->filename;
  return where + ", " + std::to_string(arc_len) + " beads, bracket " +
         std::to_string(param->arc_start) + ".." + std::to_string(param->arc_end);
}

[[noreturn]] void bracket_failure(const param_t *param, int cnt, int arc_len, const char *msg) {
  fail_at(msg, bracket_place(param, cnt, arc_len));
}

/* "configuration C, file PREV": the previous-search line that is wrong. */
[[noreturn]] void prev_search_failure(const param_t *param, int cnt, char *line) {
  if (line) free(line);
  fail_at("Error reading knot position input file",
          "configuration " + std::to_string(cnt) + ", file " + param->fname_prev_search);
}

/* The first tokens of the next line of the previous-search file (blanks
 * and tabs separate them); the rest of a long line is skipped unread, so a
 * line without an end costs no memory, and a line longer than kLongest
 * (input without line ends, a device) is refused rather than read for ever.
 * False at the end of the file. */
bool prev_search_tokens(FILE *fp, std::vector<std::string> *tok, const param_t *param, int cnt) {
  const size_t kKeep = 4096, kLongest = 1 << 20;
  std::string line;
  size_t length = 0;
  int c;
  bool any = false;
  while ((c = getc(fp)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (++length > kLongest)
      fail_at("Error reading knot position input file: a line longer than 1048576 bytes",
              "configuration " + std::to_string(cnt) + ", file " + param->fname_prev_search);
    if (line.size() < kKeep) line += static_cast<char>(c);
  }
  if (!any) return false;
  tok->clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) i++;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') j++;
    if (j > i) tok->push_back(line.substr(i, j - i));
    i = j;
  }
  return true;
}

[[noreturn]] void prev_arc_failure(const param_t *param, int cnt, int arc_len, int s, int e) {
  fail_at("Arc of the previous search does not fit the chain",
          "configuration " + std::to_string(cnt) + ", " + std::to_string(arc_len) + " beads, arc " +
              std::to_string(s) + ".." + std::to_string(e) + ", file " + param->fname_prev_search);
}

/* Sign and digits only, saturated to the int range (so a far-off arc end
 * is named as not fitting the chain). */
bool whole_number(const std::string &t, int *value) {
  size_t i = t[0] == '+' || t[0] == '-' ? 1 : 0;
  if (i == t.size()) return false;
  for (; i < t.size(); i++)
    if (!isdigit((unsigned char)t[i])) return false;
  *value = KNTCLI_leading_int(t.c_str());
  return true;
}

/* Printable text only: a binary file must not pass for a result file. */
bool printable_tokens(const std::vector<std::string> &tok) {
  for (const std::string &t : tok)
    for (char ch : t)
      if ((unsigned char)ch < 0x21 || (unsigned char)ch > 0x7e) return false;
  return true;
}

/* One line of the previous-search file, which starts with the index of the
 * configuration it belongs to, as result files do. Its first arc (fifth and
 * sixth tokens, whole numbers; a seventh must follow) widened by arc_len / 20
 * and kept within the chain becomes the bracket (prev_bracket 1); the index
 * alone, the index with a knot and no arc, and an unknot line (-1 -1) leave
 * it alone. */
void read_prev_search_line(param_t *param, int cnt, int arc_len, bool ring) {
  std::vector<std::string> tok;
  if (!prev_search_tokens(param->fin_prev_search, &tok, param, cnt))
    prev_search_failure(param, cnt, nullptr);
  param->prev_bracket = 0;
  const size_t n = tok.size();
  int index = 0;
  if (n == 0 || !printable_tokens(tok) || !whole_number(tok[0], &index) || index != cnt)
    prev_search_failure(param, cnt, nullptr);
  if (n == 1 || n == 4) {
    fprintf(stderr, "CONF %d. no arc in the previous search\n", cnt);
    return;
  }
  int s = 0, e = 0;
  if (n < 7 || !whole_number(tok[4], &s) || !whole_number(tok[5], &e))
    prev_search_failure(param, cnt, nullptr);
  if (s == -1 && e == -1) {
    fprintf(stderr, "CONF %d. no arc in the previous search\n", cnt);
    return;
  }
  /* A ring's arc may end on bead arc_len, which is bead 0 again. */
  const int last = ring ? arc_len : arc_len - 1;
  if (s < 0 || s > last || e < 0 || e > last || (!ring && e <= s))
    prev_arc_failure(param, cnt, arc_len, s, e);
  const int w = arc_len / 20;
  param->arc_start = s - w < 0 ? 0 : s - w;
  param->arc_end = e + w > arc_len - 1 ? arc_len - 1 : e + w;
  if (ring && param->arc_start >= arc_len) param->arc_start = arc_len - 1;
  param->prev_bracket = 1;
  fprintf(stderr, "CONF %d. search brackets: %d %d\n", cnt, param->arc_start, param->arc_end);
}

/* The bracket of -F/-T (as they stand at the first configuration), for every
 * configuration: -P must not leave one configuration's bracket to the next. */
void restore_option_bracket(param_t *param) {
  if (param->arg_arc_start == KNTM_NOT_CAPTURED) {
    param->arg_arc_start = param->arc_start;
    param->arg_arc_end = param->arc_end;
  }
  param->arc_start = param->arg_arc_start;
  param->arc_end = param->arg_arc_end;
  param->prev_bracket = 0;
}

} // namespace

int bracket_given(const param_t *param) {
  return param->f_arc_start || param->f_arc_end || param->prev_bracket;
}

/* -F and -T are checked against every configuration as given; a bracket
 * from -P replaces them for the configurations whose line has an arc. */
void set_search_brackets_ring(param_t *param, int cnt, int arc_len) {
  restore_option_bracket(param);
  if (param->f_arc_start) {
    if (param->arc_start >= arc_len || param->arc_start < 0)
      bracket_failure(param, cnt, arc_len, "Out of boundaries search starting point.\n");
    if (!param->f_arc_end) param->arc_end = param->arc_start > 1 ? param->arc_start : 0;
  }
  if (param->f_arc_end) {
    if (param->arc_end >= arc_len || param->arc_end < 0)
      bracket_failure(param, cnt, arc_len, "Out of boundaries search ending point.\n");
    if (!param->f_arc_start)
      param->arc_start = param->arc_end + 1 < arc_len ? param->arc_end + 1 : 0;
  }
  if (param->f_prev_search) read_prev_search_line(param, cnt, arc_len, true);
}

void set_search_brackets_linear(param_t *param, int cnt, int arc_len) {
  restore_option_bracket(param);
  if (param->f_prev_search) read_prev_search_line(param, cnt, arc_len, false);
  if (param->prev_bracket) return; /* checked against the chain when read */
  if (!param->f_arc_start) param->arc_start = 0;
  if (param->f_arc_end) {
    if (param->arc_end >= arc_len)
      bracket_failure(param, cnt, arc_len, "End of specified search region out of boundaries.");
  } else {
    param->arc_end = arc_len - 1;
  }
  if (param->arc_start < 0)
    bracket_failure(param, cnt, arc_len, "start of specified search region out of boundaries.");
  if (param->arc_end <= param->arc_start)
    bracket_failure(param, cnt, arc_len,
                    "Invalid values for polymer portion to search: end <= start!");
}
