// dump_to_rings: turns a numbered series of LAMMPS dump files of ring
// polymers into one ring coordinate file. Every bead is unwrapped with its
// image flags; every polymer is written as a closed ring (count Nbeads + 1,
// the bead lines, bead 0 repeated).
//
// Usage: dump_to_rings datain dataout Tmax N Nbeads DeltaT
// Input file k (k = 0 .. Tmax-1) is datain followed by the digits of k*DeltaT;
// Tmax counts files, not timesteps. Every snapshot of each file is read, in
// order. The output is dataout with "KN_" before its file name (dataout must
// not be an existing device or pipe). Exit status 0
// after converting every file or stopping at the first missing one; 1 for bad
// arguments, when no file at all was converted, for an output file or standard
// output that cannot be written, or a dump file that does not fit the arguments or the reader (an
// atom count other than N x Nbeads, ids that do not cover 1 .. N x Nbeads once
// each, image flags that are not integers, a short or malformed atom section,
// atom columns other than "id type x y z ix iy iz", a tilted box); the rings of
// the earlier snapshots stay in the output. Standard library only.
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "build_date.h"

namespace {

struct Settings {
  std::string datain;
  std::string dataout;
  int Kmax = 0;     // number of dump files to convert
  int N = 0;        // polymers per snapshot
  int Nbeads = 0;   // beads per polymer
  int DeltaT = 0;   // step between consecutive file numbers
  double dt = 0.01; // assumed MD timestep, for the "time" progress line only
};

struct Box {
  double Lx = 0.0, Ly = 0.0, Lz = 0.0;
};

struct FreeDeleter {
  void operator()(double *p) const { std::free(p); }
};

// Unwrapped coordinates, polymer-major: polymer w, bead b is row w*Nbeads + b;
// seen marks the rows the current snapshot has filled.
struct Store {
  long long rows = 0;
  std::unique_ptr<double, FreeDeleter> position;
  std::vector<bool> seen;
  double *row(long long r) const { return position.get() + 3 * r; }
};

const char *const USAGE =
    "Write argv[1]: datain; argv[2] = dataout; argv[3]=Tmax; argv[4]=N; argv[5]=Nbeads; "
    "argv[6]=DeltaT (Tmax: number of files, not timesteps)";

void print_help(std::ostream &out) {
  out << "usage: dump_to_rings datain dataout Tmax N Nbeads DeltaT\n"
         "\n"
         "Converts the LAMMPS dump files datain0, datain<DeltaT>, datain<2*DeltaT>, ...\n"
         "(Tmax files, or until the first missing one) of N ring polymers of Nbeads\n"
         "beads each into one ring coordinate file: dataout with KN_ before its file\n"
         "name (out/traj.dat gives out/KN_traj.dat). Every snapshot of each file is\n"
         "read, in order. The \"time\" line of each snapshot is its TIMESTEP times an\n"
         "assumed MD timestep of 0.01.\n"
         "\n"
         "\tdatain:\t prefix of the dump file names\n"
         "\tdataout:\t output file name (written with the prefix KN_)\n"
         "\tTmax:\t number of dump files to convert (files, not timesteps: a run dumped\n"
         "\t\t every 2000 steps up to step 100000 needs Tmax 51)\n"
         "\tN:\t polymers per snapshot\n"
         "\tNbeads:\t beads per polymer\n"
         "\tDeltaT:\t timesteps between consecutive file numbers\n"
         "\n"
         "OPTIONS\n"
         "\t-h:\t\t print this help and exit.\n"
         "\t--version:\t print the version and the build date and exit.\n";
}

bool help_asked(int argc, char **argv) {
  for (int i = 1; i < argc; i++)
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) return true;
  return false;
}

// std::getline with a bound: a line of more than a mebibyte (no dump line
// comes near it) fails the stream instead of growing without end on input
// that has no line ends.
std::istream &read_line(std::istream &in, std::string &line) {
  const size_t kMaxLine = 1 << 20;
  line.clear();
  int c;
  bool any = false;
  while ((c = in.get()) != EOF) {
    any = true;
    if (c == '\n') return in;
    if (line.size() >= kMaxLine) {
      in.setstate(std::ios::failbit);
      return in;
    }
    line += static_cast<char>(c);
  }
  if (any) in.clear(in.rdstate() & ~std::ios::failbit); /* a last line without '\n' */
  return in;
}

// Whole-string decimal integer in [lo, INT_MAX]; atoi would turn typing
// mistakes into 0 and a silent empty run.
bool parse_int(const char *text, long lo, const char *what, int &value) {
  char *end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno == ERANGE || v < lo || v > INT_MAX) {
    std::cerr << "Error: " << what << " must be an integer of at least " << lo << ", got \"" << text
              << "\"\n";
    return false;
  }
  value = static_cast<int>(v);
  return true;
}

bool parse_settings(char **argv, Settings &s) {
  s.datain = argv[1];
  s.dataout = argv[2];
  return parse_int(argv[3], 0, "Tmax (number of files)", s.Kmax) &&
         parse_int(argv[4], 1, "N (polymers per snapshot)", s.N) &&
         parse_int(argv[5], 1, "Nbeads (beads per polymer)", s.Nbeads) &&
         parse_int(argv[6], 1, "DeltaT (step between file numbers)", s.DeltaT);
}

// calloc: lazy zero pages, and a failure we can report instead of throwing.
bool make_store(const Settings &s, Store &store) {
  store.rows = static_cast<long long>(s.N) * s.Nbeads;
  const unsigned long long doubles = 3ULL * static_cast<unsigned long long>(store.rows);
  double *p = nullptr;
  if (doubles <= SIZE_MAX / sizeof(double))
    p = static_cast<double *>(std::calloc(static_cast<size_t>(doubles), sizeof(double)));
  if (p == nullptr) {
    std::cerr << "Error: cannot hold N x Nbeads = " << store.rows << " beads in memory\n";
    return false;
  }
  store.position.reset(p);
  store.seen.assign(static_cast<size_t>(store.rows), false);
  return true;
}

std::string input_name(const Settings &s, int k) {
  return s.datain + std::to_string(static_cast<long long>(k) * s.DeltaT);
}

// Two bounds, then the edge length, as the progress output shows them.
double read_bounds(std::istream &in, const char *label) {
  double lo = 0.0, hi = 0.0;
  in >> lo >> hi;
  std::cout << "L " << lo << " " << hi << "\n" << label << (hi - lo) << "\n";
  return hi - lo;
}

// A tilted box carries a third number (xy, xz or yz) on its bounds lines;
// unwrapping with edge lengths alone would misplace every shifted bead.
bool tilt_is_zero(const std::string &rest) {
  std::istringstream in(rest);
  double tilt = 0.0;
  return !(in >> tilt) || tilt == 0.0;
}

// The columns the atom reader takes, in this order. A header naming other
// columns (scaled or unwrapped coordinates, extra per-atom values) would be
// read as garbage, so it is refused; a bare "ITEM: ATOMS" is taken on trust.
bool atoms_columns_fit(const std::string &line) {
  static const char *const ITEM = "ITEM: ATOMS";
  if (line.compare(0, std::strlen(ITEM), ITEM) != 0) return false;
  std::istringstream in(line.substr(std::strlen(ITEM)));
  std::string names, word;
  while (in >> word) names += (names.empty() ? "" : " ") + word;
  return names.empty() || names == "id type x y z ix iy iz";
}

// The nine header lines, echoed as they are read. After the z bounds the
// previous rest-of-line is echoed once more, before the rest of that line.
// Returns an empty text, or what is wrong with the header.
std::string read_header(std::istream &in, const Settings &s, Box &box, long long &Ntot) {
  std::string line;
  long long timestep = 0;
  bool flat = true;

  read_line(in, line);
  std::cout << line << "\n";
  in >> timestep;
  read_line(in, line);
  std::cout << "time " << static_cast<long long>(static_cast<double>(timestep) * s.dt)
            << " (TIMESTEP " << timestep << " x dt " << s.dt << ")\n"
            << line << "\n";
  read_line(in, line);
  std::cout << line << "\n";
  in >> Ntot;
  read_line(in, line);
  std::cout << "Ntot " << Ntot << "\n" << line << "\n";
  read_line(in, line);
  std::cout << line << "\n";
  box.Lx = read_bounds(in, "Lx ");
  read_line(in, line);
  std::cout << line << "\n";
  flat = flat && tilt_is_zero(line);
  box.Ly = read_bounds(in, "Ly ");
  read_line(in, line);
  std::cout << line << "\n";
  flat = flat && tilt_is_zero(line);
  box.Lz = read_bounds(in, "Lz ");
  std::cout << line << "\n";
  read_line(in, line);
  std::cout << line << "\n";
  flat = flat && tilt_is_zero(line);
  read_line(in, line);
  std::cout << line << "\n";
  if (!in || Ntot < 0) return "has an incomplete or malformed header";
  if (!flat)
    return "has a tilted (triclinic) box, which cannot be unwrapped with box lengths alone";
  if (!atoms_columns_fit(line))
    return "lists atom columns other than \"id type x y z ix iy iz\": " + line;
  return "";
}

// An image flag: a whole integer (LAMMPS writes them so); 0.5 would shift a
// bead by half a box.
bool image_flag(const std::string &text, double &value) {
  const char *p = text.c_str();
  char *end = nullptr;
  errno = 0;
  const long long v = std::strtoll(p, &end, 10);
  if (end == p || *end != '\0' || errno == ERANGE) return false;
  value = static_cast<double>(v);
  return true;
}

// One atom per line, exactly eight fields; atoms may come in any order, the
// id alone gives the place, and every id of 1 .. N x Nbeads comes once.
bool read_atoms(std::istream &in, const std::string &name, long long Ntot, const Box &box,
                Store &store) {
  std::string line;
  store.seen.assign(store.seen.size(), false);
  for (long long a = 0; a < Ntot; a++) {
    if (!read_line(in, line)) {
      std::cerr << "Error: file " << name << " ends after " << a << " of " << Ntot
                << " atoms (atom section truncated)\n";
      return false;
    }
    std::istringstream fields(line);
    long long id = 0, type = 0;
    double x, y, z, ix, iy, iz;
    std::string image[3], extra;
    if (!(fields >> id >> type >> x >> y >> z >> image[0] >> image[1] >> image[2]) ||
        (fields >> extra)) {
      std::cerr << "Error: file " << name << ", atom " << a + 1 << " of " << Ntot
                << ": line is not \"id type x y z ix iy iz\": " << line << "\n";
      return false;
    }
    if (!image_flag(image[0], ix) || !image_flag(image[1], iy) || !image_flag(image[2], iz)) {
      std::cerr << "Error: file " << name << ", atom " << a + 1 << " of " << Ntot
                << ": image flags are not integers: " << line << "\n";
      return false;
    }
    if (id < 1 || id > store.rows) {
      std::cerr << "Error: file " << name << " holds atom id " << id << ", outside 1.."
                << store.rows << " (N x Nbeads)\n";
      return false;
    }
    if (store.seen[static_cast<size_t>(id - 1)]) {
      std::cerr << "Error: file " << name << " holds atom id " << id << " twice in one snapshot\n";
      return false;
    }
    store.seen[static_cast<size_t>(id - 1)] = true;
    double *r = store.row(id - 1);
    r[0] = x + box.Lx * ix;
    r[1] = y + box.Ly * iy;
    r[2] = z + box.Lz * iz;
    // Huge coordinates, image flags or box bounds overflow when unwrapped.
    if (!std::isfinite(r[0]) || !std::isfinite(r[1]) || !std::isfinite(r[2])) {
      std::cerr << "Error: file " << name << ", atom " << a + 1 << " of " << Ntot
                << ": unwrapped coordinates are not finite: " << line << "\n";
      return false;
    }
  }
  return true;
}

void write_rings(std::ostream &out, const Settings &s, const Store &store) {
  for (int w = 0; w < s.N; w++) {
    const long long first = static_cast<long long>(w) * s.Nbeads;
    out << s.Nbeads + 1 << "\n";
    for (int b = 0; b < s.Nbeads; b++) {
      const double *r = store.row(first + b);
      out << r[0] << " " << r[1] << " " << r[2] << "\n";
    }
    const double *r0 = store.row(first);
    out << r0[0] << " " << r0[1] << " " << r0[2] << "\n";
  }
}

// Blank lines up to the next snapshot; false at the end of the file.
bool another_snapshot(std::istream &in) {
  int c;
  while ((c = in.peek()) != EOF && std::isspace(c)) in.get();
  return c != EOF;
}

// The snapshots of one file, in order; false after a message on a fault.
bool convert_file(std::istream &in, const std::string &name, const Settings &s, Store &store,
                  std::ofstream &out, const std::string &outname) {
  do {
    Box box;
    long long Ntot = 0;
    const std::string fault = read_header(in, s, box, Ntot);
    if (!fault.empty()) {
      std::cerr << "Error: file " << name << " " << fault << "\n";
      return false;
    }
    if (Ntot != store.rows) {
      std::cerr << "Error: file " << name << " holds " << Ntot
                << " atoms (NUMBER OF ATOMS), but N x Nbeads = " << s.N << " x " << s.Nbeads
                << " = " << store.rows << "\n";
      return false;
    }
    if (!read_atoms(in, name, Ntot, box, store)) return false;
    write_rings(out, s, store);
    if (!out) {
      std::cerr << "Could not write file " << outname << " .\n";
      return false;
    }
  } while (another_snapshot(in));
  return true;
}

const int kNothingConverted = 2;

// Converts every file in turn; a missing file ends the series (status 0),
// unless it is the first one: then nothing was converted.
int convert(const Settings &s, Store &store, std::ofstream &out, const std::string &outname) {
  for (int k = 0; k < s.Kmax; k++) {
    const std::string name = input_name(s, k);
    std::cout << name << "\n";
    std::ifstream in(name);
    if (!in) {
      std::cout << "file " << name << " is not there" << std::endl;
      if (k > 0) return 0;
      std::cerr << "Error: nothing converted: the first file of the series, " << name
                << ", is not there\n";
      return kNothingConverted;
    }
    if (!convert_file(in, name, s, store, out, outname)) return 1;
  }
  return 0;
}

// "KN_" before the file name, after any directory.
std::string output_name(const std::string &dataout) {
  const size_t slash = dataout.rfind('/');
  if (slash == std::string::npos) return "KN_" + dataout;
  return dataout.substr(0, slash + 1) + "KN_" + dataout.substr(slash + 1);
}

// The output goes beside dataout under its own name; a dataout that is a
// device or a pipe (/dev/full, /dev/stdout) would make a new file among the
// devices instead of writing where it points: refused.
bool plain_file_name(const std::string &dataout, const std::string &outname) {
  struct stat st;
  if (stat(dataout.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return true;
  std::cerr << "Error: dataout " << dataout
            << " is a device or a pipe, not a file name: the rings would go to a new file "
            << outname << "; give the name of a file\n";
  return false;
}

} // namespace

int main(int argc, char **argv) {
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--version") == 0) {
      build_version_line(stdout, "dump_to_rings");
      return 0;
    }
  }
  std::cout << USAGE << "\n";
  if (help_asked(argc, argv)) {
    print_help(std::cerr);
    return 0;
  }
  /* Its arguments are words in a fixed order; "--foo" is a mistyped option. */
  for (int i = 1; i < argc; i++) {
    if (std::strncmp(argv[i], "--", 2) == 0) {
      std::cerr << "Unknown option `" << argv[i] << "'.\n";
      print_help(std::cerr);
      return 1;
    }
  }
  if (argc < 7) return 1;

  Settings s;
  if (!parse_settings(argv, s)) return 1;
  std::cout << "Num of files to convert:" << s.Kmax << "\n"
            << "Number of Polymers:" << s.N << "\n"
            << "Number of Beads in each polymer:" << s.Nbeads << "\n"
            << "DeltaT:" << s.DeltaT << "\n";

  Store store;
  if (!make_store(s, store)) return 1;

  const std::string outname = output_name(s.dataout);
  if (!plain_file_name(s.dataout, outname)) return 1;
  errno = 0;
  std::ofstream out(outname);
  if (!out) {
    std::cerr << "Could not open file " << outname << " . ("
              << (errno ? std::strerror(errno) : "unknown error") << ")\n";
    return 1;
  }
  int status = convert(s, store, out, outname);
  out.close(); // keeps the rings of every file converted before a stop
  if (status == kNothingConverted) {
    std::remove(outname.c_str()); // an empty output would pass for a result
    return 1;
  }
  if (out.fail() && status == 0) {
    std::cerr << "Could not write file " << outname << " .\n";
    status = 1;
  }
  std::cout.flush();
  if (!std::cout) { /* the progress lines went nowhere (a full disk, /dev/full) */
    std::cerr << "Could not write the standard output .\n";
    status = 1;
  }
  return status;
}
