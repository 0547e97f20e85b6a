/* Reading and writing the coordinate file format, with line numbers in messages. */
#include "KNT_io.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cctype>
#include <charconv>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "messages.h"
#include "my_memory.h"

namespace {

const ssize_t kMaxLine = 2048;
const char *kLongLine = " Input strings are longer than 2048 bytes. Recompile me\n";

/* Line numbers for diagnostics only: for each stream, the number of lines the
 * readers consumed and the stream offset right after them. If the stream was
 * moved in between (or is a new stream at an address seen before), the count
 * is not trusted and messages go without a line number. */
struct line_mark {
  long lines;
  long offset;
  long configs; /* configurations read */
};
std::map<FILE *, line_mark> g_marks;
/* Index of the configuration being read from each stream (-1 unknown). */
std::map<FILE *, long> g_reading;

/* File names for messages, with the file's identity when it was named, so
 * that a later stream at the same address is not given a stale name. */
struct stream_name {
  std::string name;
  dev_t dev;
  ino_t ino;
};
std::map<FILE *, stream_name> g_names;

/* The name given to fp, or "" when none is known. */
std::string name_of(FILE *fp) {
  auto it = g_names.find(fp);
  if (it == g_names.end()) return "";
  struct stat st;
  if (fstat(fileno(fp), &st) != 0 || st.st_dev != it->second.dev || st.st_ino != it->second.ino)
    return "";
  return it->second.name;
}

/* Lines read before the next one, or -1 when unknown. */
long lines_before(FILE *fp) {
  long pos = ftell(fp);
  if (pos == 0) return 0;
  auto it = g_marks.find(fp);
  if (it != g_marks.end()) return it->second.offset == pos ? it->second.lines : -1;
  return pos < 0 ? 0 : -1; /* a pipe seen for the first time is at its start */
}

/* Configurations read before the next one, trusted as the line count is. */
long configs_before(FILE *fp) {
  long pos = ftell(fp);
  if (pos == 0) return 0;
  auto it = g_marks.find(fp);
  if (it != g_marks.end()) return it->second.offset == pos ? it->second.configs : -1;
  return pos < 0 ? 0 : -1;
}

void remember_lines(FILE *fp, long lines, long configs) {
  if (lines < 0 || configs < 0) {
    g_marks.erase(fp);
    return;
  }
  g_marks[fp] = line_mark{lines, ftell(fp), configs};
}

/* "file F, configuration C, line L", leaving out what is not known (lines
 * as given, e.g. "lines 3-9"). */
std::string place(FILE *fp, const std::string &lines) {
  std::string where;
  const std::string name = name_of(fp);
  if (!name.empty()) where = "file " + name;
  auto it = g_reading.find(fp);
  if (it != g_reading.end() && it->second >= 0)
    where +=
        (where.empty() ? "" : ", ") + std::string("configuration ") + std::to_string(it->second);
  if (!lines.empty()) where += (where.empty() ? "" : ", ") + lines;
  return where;
}

std::string line_text(long lineno) {
  return lineno >= 0 ? "line " + std::to_string(lineno) : std::string();
}

/* failed(msg) with " (where)" appended, before a final newline of msg. */
[[noreturn]] void fail_at(const char *msg, const std::string &where) {
  std::string text = msg;
  if (!where.empty()) {
    const bool newline = !text.empty() && text.back() == '\n';
    if (newline) text.pop_back();
    text += " (" + where + ")";
    if (newline) text += "\n";
  }
  failed(text.c_str());
}

/* A line buffer of read_line, released however the reading ends. */
struct line_buffer {
  char *p = nullptr;
  size_t cap = 0;
  line_buffer() = default;
  line_buffer(const line_buffer &) = delete;
  line_buffer &operator=(const line_buffer &) = delete;
  ~line_buffer() { free(p); }
};

/* One line into *buf (kMaxLine + 1 bytes, allocated on first use), read a
 * byte at a time so that at most kMaxLine bytes are taken before a line of
 * 2048 bytes or more (terminator included) is refused: input without line
 * ends (a device, a binary file) costs no more than that. A NUL byte would
 * cut the text short, so it becomes a character no number contains.
 * Returns the length, -1 at the end of the stream. */
ssize_t read_line(FILE *fp, char **buf, size_t *cap, long *lineno) {
  if (*buf == nullptr) {
    *buf = static_cast<char *>(malloc(kMaxLine + 1));
    if (*buf == nullptr) failed("unable to allocate memory for an input line");
    *cap = kMaxLine + 1;
  }
  char *b = *buf;
  ssize_t n = 0;
  int c;
  while ((c = getc_unlocked(fp)) != EOF) {
    b[n++] = c == '\0' ? '?' : static_cast<char>(c);
    if (n >= kMaxLine) {
      fail_at(kLongLine, place(fp, *lineno >= 0 ? line_text(*lineno + 1) : ""));
    }
    if (c == '\n') break;
  }
  b[n] = '\0';
  if (n == 0) return -1;
  if (*lineno >= 0) ++*lineno;
  return n;
}

bool is_blank(const char *s) {
  for (; *s; ++s)
    if (!isspace((unsigned char)*s)) return false;
  return true;
}

/* Header text for a message: terminator dropped, long lines shortened, bytes
 * that are not printable shown as \xNN (binary input must not reach the
 * terminal raw). */
void refuse_header(FILE *fp, const char *line, long lineno) {
  std::string shown;
  const size_t len = strcspn(line, "\r\n");
  for (size_t i = 0; i < len && i < 60; i++) {
    const unsigned char ch = (unsigned char)line[i];
    if (isprint(ch)) {
      shown += (char)ch;
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02x", ch);
      shown += hex;
    }
  }
  if (len > 60) shown += "...";
  /* A dump read as a coordinate file (through a pipe, where nothing is
   * detected): say what to do. */
  const char *hint =
      strncmp(line, "ITEM:", 5) == 0 ? "; a LAMMPS dump? read it with -f lammps" : "";
  char msg[512];
  if (lineno >= 0)
    snprintf(msg, sizeof msg, "invalid configuration header at line %ld: \"%s\"%s", lineno,
             shown.c_str(), hint);
  else
    snprintf(msg, sizeof msg, "invalid configuration header: \"%s\"%s", shown.c_str(), hint);
  fail_at(msg, place(fp, ""));
}

/* The count N of a header line: the first token, a positive decimal integer
 * (anything after it on the line is ignored). Returns 0 when the header is
 * blank and only blank lines follow until the end of the stream: the end of
 * input. Anything else is refused. */
int read_count(FILE *fp, char **buf, size_t *cap, long *lineno) {
  if (read_line(fp, buf, cap, lineno) < 0) return 0;
  const char *line = *buf;
  if (is_blank(line)) {
    long header_line = *lineno;
    line_buffer rest;
    ssize_t n;
    /* The line limit holds for these lines too. */
    while ((n = read_line(fp, &rest.p, &rest.cap, lineno)) >= 0 && is_blank(rest.p)) {}
    if (n < 0) return 0;
    refuse_header(fp, line, header_line);
  }
  const char *tok = line + strspn(line, " ");
  char *end = nullptr;
  errno = 0;
  long v = strtol(tok, &end, 10);
  bool ok = end != tok && errno == 0 && v > 0 && v <= INT_MAX &&
            (*end == '\0' || isspace((unsigned char)*end));
  if (!ok) refuse_header(fp, line, *lineno);
  return (int)v;
}

const double kMaxCoordinate = 1e50;

/* failed(msg) with " at line L" and the file and configuration appended. */
[[noreturn]] void refuse_line(FILE *fp, const char *msg, long lineno, double **pts) {
  char text[128];
  if (lineno >= 0)
    snprintf(text, sizeof text, "%s at line %ld", msg, lineno);
  else
    snprintf(text, sizeof text, "%s", msg);
  free_d2t(pts);
  fail_at(text, place(fp, ""));
}

void refuse_coordinate(FILE *fp, long lineno, double **pts) {
  char msg[112];
  if (lineno >= 0)
    snprintf(msg, sizeof msg,
             "coordinate not finite or beyond 1e50 in magnitude at line %ld of input file", lineno);
  else
    snprintf(msg, sizeof msg, "coordinate not finite or beyond 1e50 in magnitude in input file");
  free_d2t(pts);
  fail_at(msg, place(fp, ""));
}

enum token_kind { kNumber, kNotNumber, kMoreAfter };

/* strtod's reading of the number at the start of tok: its end, and the value
 * in *value. from_chars rounds correctly as strtod does and is several times
 * faster; where it stops before white space or the end, or reports a range
 * error, strtod decides (signs, leading blanks, exotic forms). */
const char *number_end(const char *tok, double *value) {
  const char *last = tok + strlen(tok);
  const std::from_chars_result r = std::from_chars(tok, last, *value);
  if (r.ec == std::errc() && r.ptr != tok && (r.ptr == last || isspace((unsigned char)*r.ptr)))
    return r.ptr;
  char *end = nullptr;
  *value = strtod(tok, &end);
  return end;
}

/* A coordinate token must be a decimal number and nothing else, up to
 * trailing white space (the line terminator). strtod alone would read
 * "2,25" as 2 and "3.0abc" as 3, and take hexadecimal too. */
token_kind parse_coordinate(const char *tok, double *value) {
  const char *p = tok + (*tok == '+' || *tok == '-');
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return kNotNumber;
  const char *end = number_end(tok, value);
  if (end == tok) return kNotNumber;
  const char *rest = end;
  while (*rest && isspace((unsigned char)*rest)) ++rest;
  if (*rest == '\0') return kNumber;
  return rest == end ? kNotNumber : kMoreAfter;
}

void report_jammed(char *const *tok, int ntok) {
  fprintf(stderr, "Jammed column:\n");
  for (int k = 0; k < ntok; ++k) fprintf(stderr, "%s\t", tok[k]);
  fprintf(stderr, "\n");
}

/* A tab before a token separates as a blank does (files written by other
 * tools use tabs). A tab before the line end is left as it is: it ends the
 * last number, as it always did, and is no extra column. */
void separate_with_tabs(char *line) {
  for (char *c = line; *c; ++c)
    if (*c == '\t' && c[1] != '\0' && !isspace((unsigned char)c[1])) *c = ' ';
}

/* A table of rows rows holding the first used rows of pts (which is freed). */
double **regrow(double **pts, int used, int rows) {
  double **grown = d2t(rows, 3);
  for (int i = 0; i < used; ++i)
    for (int k = 0; k < 3; ++k) grown[i][k] = pts[i][k];
  free_d2t(pts);
  return grown;
}

/* Lines left in fp, counted up to need (a last line without its terminator
 * counts too). */
long lines_left(FILE *fp, long need) {
  long n = 0;
  int c, last = '\n';
  while (n < need && (c = getc_unlocked(fp)) != EOF) {
    if (c == '\n') ++n;
    last = c;
  }
  if (n < need && last != '\n') ++n;
  return n;
}

/* A header whose count runs past the end of the file: that is the fault,
 * not what its count made of the lines after it (the next header read as a
 * coordinate line). */
[[noreturn]] void refuse_short_file(FILE *fp, long header_line, int N, long file_lines,
                                    double **pts) {
  char msg[160];
  snprintf(msg, sizeof msg, "the header at line %ld announces %d lines, the file ends after %ld",
           header_line, N, file_lines);
  free_d2t(pts);
  fail_at(msg, place(fp, ""));
}

/* Before a line of coordinate i (at line lineno) is refused: when the file
 * does not hold the N - i - 1 lines still to come, the header is refused. */
void check_announced(FILE *fp, long header_line, int N, int i, long lineno, double **pts) {
  if (lineno < 0 || header_line < 0) return;
  const long need = (long)N - i - 1;
  const long left = lines_left(fp, need);
  if (left < need) refuse_short_file(fp, header_line, N, lineno + left, pts);
}

/* Reads N coordinate lines "x y z" into a new N x 3 table. The table grows
 * with the lines actually read, so a corrupt header with a huge count ends
 * at the end of the file instead of in one giant allocation. */
double **read_points(FILE *fp, int N, char **buf, size_t *cap, long *lineno, long header_line) {
  const int kFirstRows = 4096;
  int rows = N < kFirstRows ? N : kFirstRows;
  double **pts = d2t(rows, 3);
  for (int i = 0; i < N; ++i) {
    if (i == rows) {
      rows = rows > N / 2 ? N : 2 * rows;
      pts = regrow(pts, i, rows);
    }
    ssize_t got;
    try {
      got = read_line(fp, buf, cap, lineno);
    } catch (...) { /* a line too long: the table goes with the refusal */
      free_d2t(pts);
      throw;
    }
    if (got < 0) {
      if (*lineno >= 0 && header_line >= 0 && !ferror(fp))
        refuse_short_file(fp, header_line, N, *lineno, pts);
      free_d2t(pts);
      fail_at("failed to read line in input file",
              place(fp, *lineno >= 0 ? line_text(*lineno + 1) : ""));
    }
    separate_with_tabs(*buf);
    char *tok[3];
    int ntok = 0;
    char *save = nullptr;
    for (char *t = strtok_r(*buf, " ", &save); t; t = strtok_r(nullptr, " ", &save)) {
      if (ntok == 3) refuse_line(fp, "Too many columns in input file", *lineno, pts);
      tok[ntok++] = t;
    }
    if (ntok < 3) {
      check_announced(fp, header_line, N, i, *lineno, pts);
      report_jammed(tok, ntok);
      refuse_line(fp, "Jammed columns in input file", *lineno, pts);
    }
    for (int k = 0; k < 3; ++k) {
      token_kind kind = parse_coordinate(tok[k], &pts[i][k]);
      if (kind == kMoreAfter) refuse_line(fp, "Too many columns in input file", *lineno, pts);
      if (kind == kNotNumber) {
        check_announced(fp, header_line, N, i, *lineno, pts);
        report_jammed(tok, 3);
        refuse_line(fp, "Jammed columns in input file", *lineno, pts);
      }
    }
    /* nan, inf or an overflowing exponent would pass silently through every
     * geometric test and end as a plausible-looking knot type; so would
     * magnitudes whose fourth powers (in the rectification's tests) overflow. */
    for (int k = 0; k < 3; ++k)
      if (!(std::fabs(pts[i][k]) <= kMaxCoordinate)) refuse_coordinate(fp, *lineno, pts);
  }
  return pts;
}

double ends_distance(double **pts, int N) {
  const double *a = pts[0], *b = pts[N - 1];
  double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return sqrt(dx * dx + dy * dy + dz * dz);
}

KNTarc *read_configuration(FILE *fp, bool ring) {
  line_buffer buf;
  long lineno = lines_before(fp);
  const long config = lineno >= 0 ? configs_before(fp) : -1;
  g_reading[fp] = config;
  int N = read_count(fp, &buf.p, &buf.cap, &lineno);
  if (N == 0) {
    /* An empty input is no error, but a run over nothing should say so. */
    const std::string name = name_of(fp);
    if (config == 0 && !name.empty())
      fprintf(stderr, "Warning: %s holds no configuration\n", name.c_str());
    remember_lines(fp, lineno, config);
    return nullptr;
  }
  const long header_line = lineno;
  double **pts = read_points(fp, N, &buf.p, &buf.cap, &lineno, lineno >= 0 ? header_line : -1);
  remember_lines(fp, lineno, config >= 0 ? config + 1 : -1);

  double d = ends_distance(pts, N);
  const std::string lines =
      lineno >= 0 ? "lines " + std::to_string(header_line) + "-" + std::to_string(lineno) : "";
  if (ring && d > 1.0e-6) {
    free_d2t(pts);
    fail_at("ERROR. first and last node do not coincide\n", place(fp, lines));
  }
  if (!ring && d < 1.0e-6) {
    free_d2t(pts);
    fail_at(
        "\nERROR. first and last node do coincide within 1.0e-6,\n we are reading a ring not "
        "a linear chain!\n",
        place(fp, lines));
  }

  KNTarc *k = KNTnew_chain(ring ? N - 1 : N, ring);
  for (int i = 0; i < k->len; ++i)
    for (int c = 0; c < 3; ++c) k->coord[i][c] = pts[i][c];
  free_d2t(pts);
  return k;
}

void print_bead(FILE *out, const double *b) { fprintf(out, "%lf %lf %lf\n", b[0], b[1], b[2]); }

} // namespace

void KNTIOname_stream(FILE *fp, const char *name) {
  struct stat st;
  if (fstat(fileno(fp), &st) != 0) return;
  g_names[fp] = stream_name{name, st.st_dev, st.st_ino};
}

KNTarc *KNTIOread_ring(FILE *fp) { return read_configuration(fp, true); }

KNTarc *KNTIOread_linear(FILE *fp) { return read_configuration(fp, false); }

void KNTIOprint_ring(FILE *out, KNTarc *knt_ptr) {
  if (knt_ptr->len <= 0) { /* no bead to repeat */
    fprintf(out, "%d\n", 0);
    return;
  }
  fprintf(out, "%d\n", knt_ptr->len + 1);
  for (int i = 0; i < knt_ptr->len; ++i) print_bead(out, knt_ptr->coord[i]);
  print_bead(out, knt_ptr->coord[0]);
}

void KNTIOprint_linear(FILE *out, KNTarc *knt_ptr) {
  fprintf(out, "%d\n", knt_ptr->len);
  for (int i = 0; i < knt_ptr->len; ++i) print_bead(out, knt_ptr->coord[i]);
}

void KNTIOprint_arc(FILE *out, KNTarc *knt_ptr, int start, int end) {
  int len = knt_ptr->len;
  if (start < 0 || end < 0 || start > len || end > len)
    failed("KNTIOprint_arc: bead range outside the chain");
  if (end > start) {
    fprintf(out, "%d\n", end - start);
    for (int i = start; i < end; ++i) print_bead(out, knt_ptr->coord[i]);
    return;
  }
  fprintf(out, "%d\n", end - start + len);
  for (int i = start; i < len; ++i) print_bead(out, knt_ptr->coord[i]);
  for (int i = 0; i < end; ++i) print_bead(out, knt_ptr->coord[i]);
}
