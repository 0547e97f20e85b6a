/* KNT_traj: configurations from coordinate files, LAMMPS dumps and xyz trajectories. */
#include "KNT_traj.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "KNT_io.h"
#include "messages.h"
#include "my_memory.h"

namespace {

/* Longest line of a dump or xyz file (a dump line of a few hundred columns
 * fits many times over). */
const size_t kMaxTrajLine = 1 << 20;

const double kMaxCoordinate = 1e50; /* as KNT_io: beyond it the geometry overflows */
const double kRepeatTol = 1.0e-6;
const int kMaxWarnings = 20;

struct atom {
  long long id;
  long long mol;
  double r[3];
  long line;
};

struct box_t {
  bool present = false;
  bool triclinic = false;
  double lo[3] = {0, 0, 0};
  double len[3] = {0, 0, 0};
  double xy = 0, xz = 0, yz = 0;
  bool periodic[3] = {true, true, true}; /* "pp" (or no flags) per axis */
  /* Box vectors a, b, c as rows. */
  void vectors(double v[3][3]) const {
    const double m[3][3] = {{len[0], 0, 0}, {xy, len[1], 0}, {xz, yz, len[2]}};
    memcpy(v, m, sizeof m);
  }
  double shortest() const { return std::min(len[0], std::min(len[1], len[2])); }
};

/* Which columns of an ATOMS line hold what; -1 when absent. */
struct columns {
  int n = 0;
  int id = -1, mol = -1;
  int pos[3] = {-1, -1, -1};
  int img[3] = {-1, -1, -1};
  enum { UNWRAPPED, SCALED_UNWRAPPED, WRAPPED, SCALED } kind = UNWRAPPED;
};

std::vector<std::string> split(const std::string &s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

bool is_blank(const std::string &s) { return s.find_first_not_of(" \t\r") == std::string::npos; }

bool starts_with(const std::string &s, const char *p) { return s.compare(0, strlen(p), p) == 0; }

std::string trim(const std::string &s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

/* Whole-token integer. */
bool parse_ll(const std::string &t, long long *v) {
  if (t.empty()) return false;
  char *end = nullptr;
  errno = 0;
  *v = strtoll(t.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

/* Whole-token finite number within the coordinate bound. */
bool parse_num(const std::string &t, double *v) {
  if (t.empty()) return false;
  char *end = nullptr;
  *v = strtod(t.c_str(), &end);
  return *end == '\0' && std::fabs(*v) <= kMaxCoordinate;
}

std::string shown(const std::string &line) {
  return line.size() > 60 ? line.substr(0, 60) + "..." : line;
}

double file_size(const char *name) {
  struct stat st;
  return stat(name, &st) == 0 ? static_cast<double>(st.st_size) : 0.0;
}

} // namespace

struct KNTT_reader {
  std::vector<std::string> files;
  double total = 0;
  double done_before = 0;
  KNTT_format fmt = KNTT_COORDS;
  bool ring = true;
  int chain_len = 0;
  KNTS_options structure;

  size_t cur = 0;
  FILE *fp = nullptr;
  long lineno = 0;
  char *buf = nullptr;
  size_t cap = 0;
  bool have_pending = false;
  std::string pending;

  bool last_cut = false;       /* the line just read ended at the end of file, not at '\n' */
  bool file_has_conf = false;  /* the current file gave a configuration */
  bool warned_n = false;       /* -n with a mol column said once */
  bool warned_wrong_n = false; /* chains of -n beads that look cut or joined, said once */
  bool detect_each = false;    /* the format of every file after the first from the file */

  long frame = 0;
  long long timestep = 0;
  bool has_timestep = false;
  int warnings = 0;
  std::deque<KNTT_conf> queue;

  [[noreturn]] void fail(long line, const char *fmtstr, ...) {
    char what[512];
    va_list ap;
    va_start(ap, fmtstr);
    vsnprintf(what, sizeof what, fmtstr, ap);
    va_end(ap);
    char where[160] = "";
    if (has_timestep) snprintf(where, sizeof where, " (timestep %lld)", timestep);
    std::string msg = name() + ": frame " + std::to_string(frame) + where + ", line " +
                      std::to_string(line) + ": " + what;
    release();
    failed(msg.c_str());
  }

  /* The current input as messages name it; "-" is the standard input. */
  std::string name() const { return files[cur] == "-" ? "standard input" : files[cur]; }
  void close_current() {
    if (fp && fp != stdin) fclose(fp);
    fp = nullptr;
  }

  void release() {
    for (KNTT_conf &c : queue) KNTfree_arc(c.chain);
    queue.clear();
    close_current();
    free(buf);
    buf = nullptr;
  }

  bool open_next() {
    if (fp) {
      /* (coordinate files: the coordinate reader says so itself) */
      if (!file_has_conf && fmt != KNTT_COORDS)
        fprintf(stderr, "Warning: %s holds no configuration\n", name().c_str());
      close_current();
      done_before += file_size(files[cur].c_str());
      ++cur;
    }
    if (cur >= files.size()) return false;
    if (detect_each && cur > 0 && files[cur] != "-") fmt = KNTT_detect(files[cur].c_str());
    fp = files[cur] == "-" ? stdin : fopen(files[cur].c_str(), "r");
    if (!fp) {
      std::string msg = "Could not open file " + files[cur];
      release();
      failed(msg.c_str());
    }
    lineno = 0;
    have_pending = false;
    last_cut = false;
    file_has_conf = false;
    if (fmt == KNTT_COORDS) KNTIOname_stream(fp, name().c_str());
    return true;
  }

  /* Next line of the current file without its terminator; false at its end. */
  bool line(std::string &out) {
    if (have_pending) {
      have_pending = false;
      out.swap(pending);
      return true;
    }
    /* At most kMaxTrajLine bytes are taken before a line is refused, so
     * input without line ends (a device, a binary file) costs no memory. */
    out.clear();
    int c;
    bool any = false;
    while ((c = getc_unlocked(fp)) != EOF) {
      any = true;
      if (c == '\n') break;
      if (out.size() >= kMaxTrajLine) fail(lineno + 1, "line longer than %zu bytes", kMaxTrajLine);
      out += static_cast<char>(c);
    }
    if (!any) return false;
    last_cut = c == EOF;
    ++lineno;
    while (!out.empty() && out.back() == '\r') out.pop_back();
    return true;
  }
  void unread(const std::string &s) {
    pending = s;
    have_pending = true;
  }

  /* An atom line that cannot be read and is the file's unfinished last
   * line: the file was cut there, which is the fault to name. */
  void refuse_if_cut(long long done, long long total) {
    if (last_cut)
      fail(lineno,
           "truncated snapshot: the file ends inside frame %ld, in the middle of the line of "
           "atom %lld of %lld",
           frame, done + 1, total);
  }
  void refuse_several_molecules(const std::vector<atom> &atoms);
  void warn_if_wrong_n(const std::vector<atom> &atoms);

  bool read_frame();
  void read_structure();
  bool read_lammps();
  bool read_xyz();
  void read_box(const std::string &item, box_t &box);
  columns read_columns(const std::string &item, const box_t &box);
  void make_chains(std::vector<atom> &atoms, bool has_mol, const box_t &box);
  void emit(std::vector<atom> &atoms, size_t first, size_t count, long long molecule,
            const box_t &box);
};

namespace {

/* The timestep written into an xyz comment line, if any. */
bool comment_timestep(const std::string &c, long long *ts) {
  std::string low = c;
  for (char &ch : low) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
  size_t at = low.find("timestep");
  if (at == std::string::npos) return false;
  const char *p = c.c_str() + at + 8;
  while (*p == ' ' || *p == ':' || *p == '=') ++p;
  char *end = nullptr;
  errno = 0;
  long long v = strtoll(p, &end, 10);
  if (end == p || errno != 0) return false;
  *ts = v;
  return true;
}

} // namespace

void KNTT_reader::read_box(const std::string &item, box_t &box) {
  box.present = true;
  box.triclinic = item.find("xy") != std::string::npos;
  /* Boundary flags after the names: "pp", or "ff", "ss", "fm", ... */
  const std::vector<std::string> words = split(item);
  if (words.size() >= 5)
    for (int k = 0; k < 3; ++k) {
      const std::string &f = words[words.size() - 3 + k];
      if (f.size() == 2 && f.find_first_not_of("pfsm") == std::string::npos)
        box.periodic[k] = f == "pp";
    }
  const size_t want = box.triclinic ? 3 : 2;
  double v[3][3];
  for (int k = 0; k < 3; ++k) {
    std::string l;
    if (!line(l)) fail(lineno, "truncated snapshot: end of file inside BOX BOUNDS");
    std::vector<std::string> t = split(l);
    if (t.size() != want)
      fail(lineno, "BOX BOUNDS line needs %zu numbers: \"%s\"", want, shown(l).c_str());
    for (size_t j = 0; j < want; ++j)
      if (!parse_num(t[j], &v[k][j])) fail(lineno, "not a finite number: \"%s\"", t[j].c_str());
  }
  double lo[3] = {v[0][0], v[1][0], v[2][0]}, hi[3] = {v[0][1], v[1][1], v[2][1]};
  if (box.triclinic) {
    /* The dump gives the bounding box of the tilted cell; recover the cell. */
    box.xy = v[0][2];
    box.xz = v[1][2];
    box.yz = v[2][2];
    lo[0] -= std::min(std::min(0.0, box.xy), std::min(box.xz, box.xy + box.xz));
    hi[0] -= std::max(std::max(0.0, box.xy), std::max(box.xz, box.xy + box.xz));
    lo[1] -= std::min(0.0, box.yz);
    hi[1] -= std::max(0.0, box.yz);
  }
  for (int k = 0; k < 3; ++k) {
    box.lo[k] = lo[k];
    box.len[k] = hi[k] - lo[k];
    if (!(box.len[k] > 0)) fail(lineno, "BOX BOUNDS: empty or inverted box along %c", "xyz"[k]);
  }
}

columns KNTT_reader::read_columns(const std::string &item, const box_t &box) {
  std::vector<std::string> names = split(item.substr(5)); /* after "ATOMS" */
  columns c;
  c.n = static_cast<int>(names.size());
  auto find = [&](const char *name) {
    for (int i = 0; i < c.n; ++i)
      if (names[i] == name) return i;
    return -1;
  };
  auto find3 = [&](const char *a, const char *b, const char *d, int out[3]) {
    out[0] = find(a);
    out[1] = find(b);
    out[2] = find(d);
    return out[0] >= 0 && out[1] >= 0 && out[2] >= 0;
  };
  c.id = find("id");
  c.mol = find("mol");
  if (c.id < 0) fail(lineno, "ITEM: ATOMS has no id column");
  bool images = find3("ix", "iy", "iz", c.img);
  if (!images) c.img[0] = c.img[1] = c.img[2] = -1;
  if (find3("xu", "yu", "zu", c.pos)) {
    c.kind = columns::UNWRAPPED;
  } else if (find3("xsu", "ysu", "zsu", c.pos)) {
    c.kind = columns::SCALED_UNWRAPPED;
  } else if (find3("x", "y", "z", c.pos)) {
    if (!images)
      fail(lineno, "columns x y z need image flags ix iy iz to be unwrapped (or dump xu yu zu)");
    c.kind = columns::WRAPPED;
  } else if (find3("xs", "ys", "zs", c.pos)) {
    c.kind = columns::SCALED;
  } else {
    fail(lineno, "ITEM: ATOMS has no coordinates (xu yu zu, xsu ysu zsu, x y z or xs ys zs)");
  }
  if (c.kind != columns::UNWRAPPED && !box.present)
    fail(lineno, "no ITEM: BOX BOUNDS to unwrap the coordinates with");
  return c;
}

bool KNTT_reader::read_lammps() {
  std::string l;
  do {
    if (!line(l)) return false;
  } while (is_blank(l));
  has_timestep = false;
  long long natoms = -1;
  box_t box;
  while (true) {
    if (!starts_with(l, "ITEM:"))
      fail(lineno, "expected an ITEM: line, found \"%s\"", shown(l).c_str());
    const std::string item = trim(l.substr(5));
    const long item_line = lineno;
    if (item == "TIMESTEP") {
      if (has_timestep) fail(lineno, "snapshot without ITEM: ATOMS");
      if (!line(l)) fail(lineno, "truncated snapshot: end of file after ITEM: TIMESTEP");
      long long ts;
      if (!parse_ll(trim(l), &ts))
        fail(lineno, "timestep is not an integer: \"%s\"", shown(l).c_str());
      timestep = ts;
      has_timestep = true;
    } else if (item == "NUMBER OF ATOMS") {
      if (!line(l)) fail(lineno, "truncated snapshot: end of file after ITEM: NUMBER OF ATOMS");
      if (!parse_ll(trim(l), &natoms) || natoms < 0 || natoms > 1000000000LL)
        fail(lineno, "number of atoms is not a count: \"%s\"", shown(l).c_str());
    } else if (starts_with(item, "BOX BOUNDS")) {
      read_box(item, box);
    } else if (starts_with(item, "ATOMS")) {
      break;
    } else { /* UNITS, TIME and the like: skip their values */
      bool more;
      while ((more = line(l)) && !starts_with(l, "ITEM:")) {}
      if (!more) fail(item_line, "truncated snapshot: end of file before ITEM: ATOMS");
      continue;
    }
    if (!line(l)) fail(lineno, "truncated snapshot: end of file before ITEM: ATOMS");
  }
  if (!has_timestep) fail(lineno, "snapshot without ITEM: TIMESTEP");
  if (natoms < 0) fail(lineno, "no ITEM: NUMBER OF ATOMS before ITEM: ATOMS");
  const columns c = read_columns(trim(l.substr(5)), box);
  if (c.mol >= 0 && chain_len > 0 && !warned_n) {
    fprintf(stderr,
            "Warning: %s: the dump has a mol column, which gives the molecules; -n %d is ignored\n",
            name().c_str(), chain_len);
    warned_n = true;
  }

  double v[3][3];
  box.vectors(v);
  std::vector<atom> atoms;
  atoms.reserve(static_cast<size_t>(std::min(natoms, 1LL << 20)));
  for (long long i = 0; i < natoms; ++i) {
    if (!line(l))
      fail(lineno, "truncated snapshot: end of file after %lld of %lld atoms", i, natoms);
    if (starts_with(l, "ITEM:"))
      fail(lineno, "snapshot holds %lld atoms, NUMBER OF ATOMS says %lld", i, natoms);
    std::vector<std::string> t = split(l);
    if (static_cast<int>(t.size()) != c.n) {
      refuse_if_cut(i, natoms);
      fail(lineno, "atom line has %zu values, ITEM: ATOMS names %d columns", t.size(), c.n);
    }
    atom a;
    a.line = lineno;
    a.mol = 0;
    double p[3];
    long long img[3] = {0, 0, 0};
    bool readable = parse_ll(t[c.id], &a.id) && (c.mol < 0 || parse_ll(t[c.mol], &a.mol));
    for (int k = 0; k < 3; ++k)
      readable = readable && parse_num(t[c.pos[k]], &p[k]) &&
                 (c.img[k] < 0 || parse_ll(t[c.img[k]], &img[k]));
    if (!readable) refuse_if_cut(i, natoms);
    if (!parse_ll(t[c.id], &a.id)) fail(lineno, "id is not an integer: \"%s\"", t[c.id].c_str());
    if (c.mol >= 0 && !parse_ll(t[c.mol], &a.mol))
      fail(lineno, "mol is not an integer: \"%s\"", t[c.mol].c_str());
    for (int k = 0; k < 3; ++k) {
      if (!parse_num(t[c.pos[k]], &p[k]))
        fail(lineno, "coordinate not a finite number within 1e50: \"%s\"", t[c.pos[k]].c_str());
      if (c.img[k] >= 0 && !parse_ll(t[c.img[k]], &img[k]))
        fail(lineno, "image flag is not an integer: \"%s\"", t[c.img[k]].c_str());
    }
    if (c.kind == columns::UNWRAPPED) {
      for (int k = 0; k < 3; ++k) a.r[k] = p[k];
    } else {
      /* Fractional (scaled) or Cartesian position plus whole box vectors. */
      const bool scaled = c.kind == columns::SCALED || c.kind == columns::SCALED_UNWRAPPED;
      double f[3];
      for (int k = 0; k < 3; ++k) f[k] = (scaled ? p[k] : 0.0) + static_cast<double>(img[k]);
      for (int k = 0; k < 3; ++k) {
        a.r[k] = (scaled ? box.lo[k] : p[k]) + f[0] * v[0][k] + f[1] * v[1][k] + f[2] * v[2][k];
        if (!(std::fabs(a.r[k]) <= kMaxCoordinate))
          fail(lineno, "unwrapped coordinate not finite or beyond 1e50 in magnitude");
      }
    }
    atoms.push_back(a);
  }
  /* Extra atom lines would otherwise read as a broken next snapshot. */
  while (line(l)) {
    if (is_blank(l)) continue;
    if (!starts_with(l, "ITEM:"))
      fail(lineno, "more atom lines than NUMBER OF ATOMS (%lld): \"%s\"", natoms, shown(l).c_str());
    unread(l);
    break;
  }
  make_chains(atoms, c.mol >= 0, box);
  return true;
}

bool KNTT_reader::read_xyz() {
  std::string l;
  do {
    if (!line(l)) return false;
  } while (is_blank(l));
  has_timestep = false;
  long long n;
  if (!parse_ll(trim(l), &n) || n <= 0 || n > 1000000000LL)
    fail(lineno, "expected the atom count of a frame, found \"%s\"", shown(l).c_str());
  if (!line(l)) fail(lineno, "truncated frame: end of file before the comment line");
  long long ts;
  if (comment_timestep(l, &ts)) {
    timestep = ts;
    has_timestep = true;
  }
  std::vector<atom> atoms;
  atoms.reserve(static_cast<size_t>(std::min(n, 1LL << 20)));
  for (long long i = 0; i < n; ++i) {
    if (!line(l)) fail(lineno, "truncated frame: end of file after %lld of %lld atoms", i, n);
    std::vector<std::string> t = split(l);
    atom a;
    bool readable = t.size() >= 4;
    for (int k = 0; readable && k < 3; ++k) readable = parse_num(t[k + 1], &a.r[k]);
    if (!readable) refuse_if_cut(i, n);
    if (t.size() < 4) fail(lineno, "expected \"element x y z\", found \"%s\"", shown(l).c_str());
    a.id = i + 1;
    a.mol = 0;
    a.line = lineno;
    for (int k = 0; k < 3; ++k)
      if (!parse_num(t[k + 1], &a.r[k]))
        fail(lineno, "coordinate not a finite number within 1e50: \"%s\"", t[k + 1].c_str());
    atoms.push_back(a);
  }
  make_chains(atoms, false, box_t());
  return true;
}

void KNTT_reader::make_chains(std::vector<atom> &atoms, bool has_mol, const box_t &box) {
  std::stable_sort(atoms.begin(), atoms.end(),
                   [](const atom &a, const atom &b) { return a.id < b.id; });
  for (size_t i = 1; i < atoms.size(); ++i)
    if (atoms[i].id == atoms[i - 1].id)
      fail(std::max(atoms[i].line, atoms[i - 1].line), "id %lld repeated", atoms[i].id);
  if (has_mol)
    std::stable_sort(atoms.begin(), atoms.end(),
                     [](const atom &a, const atom &b) { return a.mol < b.mol; });
  else if (chain_len > 0 && atoms.size() % static_cast<size_t>(chain_len) != 0)
    fail(lineno, "%zu atoms do not make chains of %d beads (-n)", atoms.size(), chain_len);
  else if (chain_len == 0)
    refuse_several_molecules(atoms);
  else
    warn_if_wrong_n(atoms);

  size_t first = 0;
  long long molecule = 1;
  while (first < atoms.size()) {
    size_t count;
    if (has_mol) {
      count = 1;
      while (first + count < atoms.size() && atoms[first + count].mol == atoms[first].mol) ++count;
      molecule = atoms[first].mol;
    } else {
      count = chain_len > 0 ? static_cast<size_t>(chain_len) : atoms.size();
    }
    for (size_t i = first + 1; i < first + count; ++i)
      if (atoms[i].id != atoms[i - 1].id + 1)
        fail(atoms[i].line, "molecule %lld: id %lld missing (bonds follow consecutive ids)",
             molecule, atoms[i - 1].id + 1);
    emit(atoms, first, count, molecule, box);
    first += count;
    ++molecule;
  }
}

namespace {

double bond_length(const atom &p, const atom &q) {
  const double dx = p.r[0] - q.r[0], dy = p.r[1] - q.r[1], dz = p.r[2] - q.r[2];
  return sqrt(dx * dx + dy * dy + dz * dz);
}

/* Beads per molecule when the atoms, in id order, are several molecules of
 * equal length written one after the other: every bond far longer than the
 * typical one (kJumpFactor times the median) lies between beads M and
 * M + 1 of a period M that divides the atoms; 0 when they read as one chain. */
const double kJumpFactor = 5.0;
size_t molecule_period(const std::vector<atom> &atoms, size_t least) {
  const size_t n = atoms.size();
  if (n < 2 * least) return 0;
  std::vector<double> bonds(n - 1);
  for (size_t i = 0; i + 1 < n; ++i) bonds[i] = bond_length(atoms[i], atoms[i + 1]);
  std::vector<double> sorted = bonds;
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  const double jump = kJumpFactor * sorted[sorted.size() / 2];
  if (!(jump > 0)) return 0;
  size_t period = 0;
  for (size_t i = 0; i + 1 < n; ++i) {
    if (!(bonds[i] > jump)) continue;
    if (period == 0) period = i + 1;
    if ((i + 1) % period != 0) return 0;
  }
  return period >= least && n % period == 0 ? period : 0;
}

} // namespace

/* A frame read as one chain (no mol column, no -n) that holds several
 * molecules of equal length would be named as one long knotted chain.
 * Molecules of fewer than 3 beads are not looked for: a chain with a few
 * wrong image flags could pass for those. */
void KNTT_reader::refuse_several_molecules(const std::vector<atom> &atoms) {
  const size_t period = molecule_period(atoms, 3);
  if (period == 0) return;
  fail(lineno,
       "frame %ld holds %zu atoms with jumps between ids %lld and %lld: several molecules? give "
       "-n %zu%s",
       frame, atoms.size(), atoms[period - 1].id, atoms[period].id, period,
       fmt == KNTT_LAMMPS ? " or dump the mol column" : "");
}

/* Chains cut by a -n smaller than the molecules close over a long bond;
 * chains joined by a larger one hold a long bond between two molecules.
 * When most chains of a frame have a bond (the closing one of a ring
 * included) kJumpFactor times the frame's median bond, -n is the likely
 * cause, not the image flags: said once per run. */
void KNTT_reader::warn_if_wrong_n(const std::vector<atom> &atoms) {
  if (warned_wrong_n || chain_len < 2) return;
  const size_t n = static_cast<size_t>(chain_len), chains = atoms.size() / n;
  if (chains == 0) return;
  std::vector<double> inner;
  inner.reserve(atoms.size());
  for (size_t c = 0; c < chains; ++c)
    for (size_t i = c * n; i + 1 < (c + 1) * n; ++i)
      inner.push_back(bond_length(atoms[i], atoms[i + 1]));
  std::vector<double> sorted = inner;
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  const double jump = kJumpFactor * sorted[sorted.size() / 2];
  if (!(jump > 0)) return;
  size_t odd = 0;
  for (size_t c = 0; c < chains; ++c) {
    const atom *a = &atoms[c * n];
    bool long_bond =
        ring && bond_length(a[0], a[n - 1]) > jump && bond_length(a[0], a[n - 1]) > kRepeatTol;
    for (size_t i = 0; i + 1 < n && !long_bond; ++i) long_bond = inner[c * (n - 1) + i] > jump;
    if (long_bond) ++odd;
  }
  if (2 * odd <= chains) return;
  char ts[64] = "";
  if (has_timestep) snprintf(ts, sizeof ts, " (timestep %lld)", timestep);
  fprintf(stderr,
          "Warning: %s: frame %ld%s: %zu of %zu chains of %d beads have %s bond more than %g "
          "times the median bond: is -n %d the number of beads per chain?\n",
          name().c_str(), frame, ts, odd, chains, chain_len,
          ring ? "a closing or an inner" : "an inner", kJumpFactor, chain_len);
  warned_wrong_n = true;
}

void KNTT_reader::emit(std::vector<atom> &atoms, size_t first, size_t count, long long molecule,
                       const box_t &box) {
  const atom *a = &atoms[first];
  auto dist = [](const atom &p, const atom &q) {
    double dx = p.r[0] - q.r[0], dy = p.r[1] - q.r[1], dz = p.r[2] - q.r[2];
    return sqrt(dx * dx + dy * dy + dz * dz);
  };
  if (ring && count > 1 && dist(a[0], a[count - 1]) <= kRepeatTol) --count;
  const size_t least = ring ? 3 : 2;
  if (count < least)
    fail(a[0].line, "molecule %lld has %zu beads; a %s needs at least %zu", molecule, count,
         ring ? "ring" : "chain", least);
  if (count > 100000000) fail(a[0].line, "molecule %lld is too long", molecule);
  if (box.present) {
    const double half = 0.5 * box.shortest();
    const size_t bonds = ring ? count : count - 1;
    for (size_t i = 0; i < bonds; ++i) {
      const atom &p = a[i], &q = a[(i + 1) % count];
      const double d = dist(p, q);
      if (d <= half) continue;
      if (warnings < kMaxWarnings) {
        char ts[64] = "";
        if (has_timestep) snprintf(ts, sizeof ts, " (timestep %lld)", timestep);
        fprintf(stderr,
                "Warning: %s: frame %ld%s: molecule %lld: beads of ids %lld and %lld are %g "
                "apart, more than half the box (wrong image flags?)\n",
                name().c_str(), frame, ts, molecule, p.id, q.id, d);
      } else if (warnings == kMaxWarnings) {
        fprintf(stderr, "Warning: further bond-length warnings not shown\n");
      }
      ++warnings;
      break; /* one warning per molecule and frame */
    }
  }
  const int n = static_cast<int>(count);
  KNTarc *k = KNTnew_chain(n, ring);
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) k->coord[i][c] = a[i].r[c];
  KNTT_conf conf;
  conf.chain = k;
  conf.frame = frame;
  conf.timestep = timestep;
  conf.has_timestep = has_timestep;
  conf.molecule = static_cast<long>(molecule);
  if (box.present) {
    conf.has_box = 1;
    for (int c = 0; c < 3; ++c) conf.box_lo[c] = box.lo[c], conf.box_periodic[c] = box.periodic[c];
    box.vectors(conf.box);
  }
  queue.push_back(conf);
  file_has_conf = true;
}

/* The whole file at once: its traces, each model a frame. */
void KNTT_reader::read_structure() {
  const char *name = files[cur].c_str();
  KNTS_structure st = KNTS_read(name, fmt == KNTT_PDB ? KNTS_PDB : KNTS_CIF, structure);
  if (st.skipped > 0)
    fprintf(stderr,
            "%s: %d polymer chain%s without a protein trace of 3 or more residues skipped "
            "(nucleic acids, peptides)\n",
            name, st.skipped, st.skipped == 1 ? "" : "s");
  if (st.skipped_pieces > 0)
    fprintf(stderr, "%s: %d piece%s of fewer than 3 residues between chain breaks skipped\n", name,
            st.skipped_pieces, st.skipped_pieces == 1 ? "" : "s");
  auto listed = [](const std::vector<std::string> &names) {
    std::string s;
    for (const std::string &n : names) s += (s.empty() ? "" : ", ") + n;
    return s.empty() ? std::string("none") : s;
  };
  if (!st.missing_chains.empty())
    fprintf(stderr, "Warning: %s: no chain %s; its protein chains are %s\n", name,
            listed(st.missing_chains).c_str(), listed(st.protein_chains).c_str());
  if (!st.missing_models.empty())
    fprintf(stderr, "Warning: %s: no model %s; its models are %s\n", name,
            listed(st.missing_models).c_str(), listed(st.models).c_str());
  long first_frame = frame, molecule = 0;
  int last_model = -1, last_chain = -1;
  std::string warned_chain;
  for (KNTS_trace &t : st.traces) {
    if (t.model != last_model) {
      molecule = 0;
      last_chain = -1;
    }
    /* The pieces of one chain keep its molecule number. */
    if (t.chain_index != last_chain) ++molecule;
    last_chain = t.chain_index;
    const std::string id = std::to_string(t.model) + "/" + t.chain;
    if (id != warned_chain)
      for (const KNTS_gap &g : t.gaps)
        fprintf(stderr,
                "Warning: %s: model %s chain %s: chain break between residues %s and %s "
                "(CA-CA %.2f A): %s\n",
                name, t.model_name.c_str(), t.chain.c_str(), g.before.c_str(), g.after.c_str(),
                g.distance, structure.split_gaps ? "analysed in pieces" : "joined straight");
    warned_chain = id;
    last_model = t.model;
    const int n = (int)t.ca.size();
    KNTarc *k = KNTnew_chain(n, ring);
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < 3; ++c) k->coord[i][c] = t.ca[i][c];
    KNTT_conf conf;
    conf.chain = k;
    conf.frame = first_frame + t.model;
    conf.timestep = 0;
    conf.has_timestep = 0;
    conf.molecule = molecule;
    conf.trace = std::make_shared<const KNTS_trace>(std::move(t));
    queue.push_back(conf);
  }
  frame = first_frame + st.traces.back().model + 1;
  file_has_conf = true;
}

bool KNTT_reader::read_frame() {
  while (fp || open_next()) {
    if (fmt == KNTT_PDB || fmt == KNTT_CIF) {
      read_structure();
      if (!open_next()) return !queue.empty();
      if (!queue.empty()) return true;
      continue;
    }
    if (fmt == KNTT_COORDS) {
      KNTarc *k = ring ? KNTIOread_ring(fp) : KNTIOread_linear(fp);
      if (k) {
        KNTT_conf conf;
        conf.chain = k;
        conf.frame = frame++;
        conf.timestep = 0;
        conf.has_timestep = 0;
        conf.molecule = 1;
        queue.push_back(conf);
        file_has_conf = true;
        return true;
      }
    } else if (fmt == KNTT_LAMMPS ? read_lammps() : read_xyz()) {
      ++frame;
      return true;
    }
    if (!open_next()) return false;
  }
  return false;
}

int KNTT_parse_format(const char *name, KNTT_format *fmt) {
  if (strcmp(name, "lammps") == 0)
    *fmt = KNTT_LAMMPS;
  else if (strcmp(name, "xyz") == 0)
    *fmt = KNTT_XYZ;
  else if (strcmp(name, "coords") == 0)
    *fmt = KNTT_COORDS;
  else if (strcmp(name, "pdb") == 0)
    *fmt = KNTT_PDB;
  else if (strcmp(name, "cif") == 0)
    *fmt = KNTT_CIF;
  else
    return 0;
  return 1;
}

namespace {
/* A LAMMPS data file (a count line "N atoms" among its first lines, a
 * comment before it): a starting configuration, not a trajectory. Refused
 * with a message that says what it is, rather than as a bad header. */
void refuse_lammps_data(const char *filename) {
  FILE *fp = fopen(filename, "r");
  if (!fp) return;
  char line[2048];
  long long atoms = -1;
  for (int k = 0; k < 40 && atoms < 0 && fgets(line, sizeof line, fp); ++k) {
    char word[16] = "", extra[2] = "";
    long long n;
    if (k > 0 && sscanf(line, "%lld %15s %1s", &n, word, extra) == 2 && strcmp(word, "atoms") == 0)
      atoms = n;
  }
  fclose(fp);
  if (atoms < 0) return;
  char msg[2600];
  snprintf(msg, sizeof msg,
           "%s: a LAMMPS data file (%lld atoms: a starting configuration), not a trajectory; "
           "give the dump of a run (dump custom with id mol xu yu zu, or x y z ix iy iz) or a "
           "coordinate file",
           filename, atoms);
  failed(msg);
}
} // namespace

namespace {
/* The next line into *out without its end: 1, 0 at the end of the file, -1
 * when it runs past kMaxTrajLine bytes (then nothing more is read). */
int peek_line(FILE *fp, std::string *out) {
  out->clear();
  int c;
  bool any = false;
  while ((c = getc(fp)) != EOF && c != '\n') {
    any = true;
    if (out->size() >= kMaxTrajLine) return -1;
    out->push_back(static_cast<char>(c));
  }
  if (!any && c == EOF) return 0;
  while (!out->empty() && out->back() == '\r') out->pop_back();
  return 1;
}
} // namespace

KNTT_format KNTT_detect(const char *filename) {
  if (strcmp(filename, "-") == 0) return KNTT_COORDS; /* the standard input: no peeking */
  struct stat st;
  if (stat(filename, &st) == 0 && !S_ISREG(st.st_mode)) return KNTT_COORDS; /* a pipe: no peeking */
  FILE *fp = fopen(filename, "r");
  if (!fp) {
    std::string msg = std::string("Could not open file ") + filename;
    failed(msg.c_str());
  }
  KNTS_kind kind;
  if (KNTS_detect(filename, &kind)) {
    fclose(fp);
    return kind == KNTS_PDB ? KNTT_PDB : KNTT_CIF;
  }
  std::string lines[3];
  int got = 0;
  while (got < 3) {
    const int read = peek_line(fp, &lines[got]);
    if (read == 0) break;
    if (read < 0) {
      fclose(fp);
      const std::string msg = std::string(filename) + ": line " + std::to_string(got + 1) +
                              ": line longer than " + std::to_string(kMaxTrajLine) +
                              " bytes: not a coordinate file, dump or xyz trajectory";
      failed(msg.c_str());
    }
    ++got;
  }
  fclose(fp);
  if (got > 0 && starts_with(trim(lines[0]), "ITEM:")) return KNTT_LAMMPS;
  long long n;
  if (got == 3 && parse_ll(trim(lines[0]), &n) && n > 0) {
    std::vector<std::string> t = split(lines[2]), c = split(lines[1]);
    double x;
    /* The second line of a coordinate file is a bead; of xyz, a comment. So a
     * numeric element (LAMMPS writes atom types there) is xyz too, unless the
     * second line reads as a bead. */
    bool bead = c.size() == 3;
    for (size_t k = 0; bead && k < 3; ++k) bead = parse_num(c[k], &x);
    bool xyz = t.size() >= 4 && (!parse_num(t[0], &x) || !bead);
    for (size_t k = 1; xyz && k < 4; ++k) xyz = parse_num(t[k], &x);
    if (xyz) return KNTT_XYZ;
  }
  if (got > 0 && !parse_ll(trim(lines[0]), &n)) refuse_lammps_data(filename);
  return KNTT_COORDS;
}

int KNTT_names_input(const char *const *files, int nfiles, const char *name) {
  struct stat out;
  if (stat(name, &out) != 0) return 0; /* not there yet: cannot be an input */
  for (int i = 0; i < nfiles; ++i) {
    struct stat in;
    if (strcmp(files[i], "-") == 0) continue; /* the standard input has no name to clash with */
    if (stat(files[i], &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) return 1;
  }
  return 0;
}

KNTT_reader *KNTT_alloc(const char *const *files, int nfiles, KNTT_format fmt, int ring,
                        int chain_len) {
  KNTT_reader *r = new KNTT_reader;
  for (int i = 0; i < nfiles; ++i) {
    r->files.emplace_back(files[i]);
    r->total += file_size(files[i]);
  }
  r->fmt = fmt;
  r->ring = ring != 0;
  r->chain_len = chain_len;
  return r;
}

void KNTT_detect_each_file(KNTT_reader *r) { r->detect_each = true; }

void KNTT_set_structure_options(KNTT_reader *r, const KNTS_options &opt) { r->structure = opt; }

void KNTT_free(KNTT_reader *r) {
  if (!r) return;
  r->release();
  delete r;
}

int KNTT_next(KNTT_reader *r, KNTT_conf *conf) {
  while (r->queue.empty()) /* a snapshot of no atoms holds no chain */
    if (!r->read_frame()) return 0;
  *conf = r->queue.front();
  r->queue.pop_front();
  return 1;
}

double KNTT_bytes_done(const KNTT_reader *r) {
  double here = r->fp ? static_cast<double>(ftell(r->fp)) : 0.0;
  return r->done_before + (here > 0 ? here : 0.0);
}

double KNTT_bytes_total(const KNTT_reader *r) { return r->total; }
