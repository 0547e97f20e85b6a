// torus_knots: writes a (p, q) torus knot as a closed ring of N beads in the
// LAMMPS data file format (atom style angle, or bond / molecular: "id molecule
// type x y z ix iy iz"), with one bond per neighbouring pair and one angle per
// three consecutive beads. A starting configuration of known knot type.
//
// Usage: torus_knots [-e] [-l bond] <output file> <N> <p> <q>
// By default bead i sits at curve parameter 2*pi*i/N (bond lengths vary along
// the curve); -e spaces the beads equally along it, every bond (the closing
// one too) of length 0.97 or the -l value. The box is -50 .. 50 unless the
// beads would come within 5 of its faces; then it is widened to fit them.
// On success it says on stdout what it wrote; the file's first line says the
// same. Exit status 0 after writing the file; 1 for bad arguments (N an integer of
// at least 3, p and q positive coprime integers; with -e, enough beads to follow
// the curve), more beads than memory holds, or a file that cannot be written.
// Standard library only.
#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <new>
#include <numeric>
#include <string>
#include <vector>

#include "build_date.h"

namespace {

const double kTwoPi = 6.283185307179586;
const double kDefaultBond = 0.97; // the FENE potential's minimum
const double kBoxHalf = 50.0;     // the default box, -50 .. 50
const double kBoxMargin = 5.0;    // least room between a bead and a box face

struct Bead {
  double x, y, z;
};

struct Settings {
  std::string name;
  int N = 0, p = 0, q = 0;
  bool equal = false;
  double bond = kDefaultBond;
};

void print_help(std::ostream &out) {
  out << "usage: torus_knots [-e] [-l bond] <output file> <N> <p> <q>\n"
         "\n"
         "Writes a (p, q) torus knot of N beads as a LAMMPS data file (atom style\n"
         "angle; bond and molecular read it too): p turns around the torus's axis,\n"
         "q around its tube; p and q coprime, (2,3) is a trefoil, p or q = 1 an unknot.\n"
         "By default bead i is at curve parameter 2 pi i / N on a torus of radii 2N/40\n"
         "and N/40, so bond lengths vary along the curve (0.57 to 1.05 for (2,3)).\n"
         "The box is -50 .. 50, widened to fit when beads would come within 5 of it.\n"
         "\n"
         "OPTIONS\n"
         "\t-e:\t\t beads equally spaced along the curve: every bond of length 0.97\n"
         "\t\t\t (the FENE minimum), so a plain fix nve run can start from it.\n"
         "\t-l <bond>:\t bond length of -e (implies -e); a positive number.\n"
         "\t-h:\t\t print this help and exit.\n"
         "\t--version:\t print the version and the build date and exit.\n";
}

[[noreturn]] void refuse(const std::string &why) {
  std::cerr << "Error: " << why << "\n";
  print_help(std::cerr);
  std::exit(1);
}

// Whole-text decimal integer in [lo, INT_MAX].
int parse_int(const char *text, long lo, const char *what) {
  char *end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno == ERANGE || v < lo || v > INT_MAX)
    refuse(std::string(what) + " must be an integer of at least " + std::to_string(lo) +
           ", got \"" + text + "\"");
  return static_cast<int>(v);
}

void set_bond(Settings &s, const char *text) {
  char *end = nullptr;
  s.bond = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(s.bond > 0) || !std::isfinite(s.bond))
    refuse(std::string("the bond length of -l must be a positive number, got \"") + text + "\"");
  s.equal = true;
}

Settings parse_settings(int argc, char **argv) {
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      print_help(std::cerr);
      std::exit(0);
    }
  }
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--version") == 0) {
      build_version_line(stdout, "torus_knots");
      std::exit(0);
    }
  }
  /* getopt knows no long options: it would name "--foo" as "-". */
  for (int i = 1; i < argc; i++) {
    if (std::strncmp(argv[i], "--", 2) == 0 && argv[i][2] != '\0') {
      std::cerr << "Unknown option `" << argv[i] << "'.\n";
      print_help(std::cerr);
      std::exit(1);
    }
  }
  Settings s;
  int c;
  opterr = 0;
  while ((c = getopt(argc, argv, "+el:")) != -1) {
    if (c == 'e') {
      s.equal = true;
    } else if (c == 'l') {
      set_bond(s, optarg);
    } else if (optopt == 'l') {
      refuse("option -l needs a bond length");
    } else {
      std::cerr << "Unknown option `-" << static_cast<char>(optopt) << "'.\n";
      print_help(std::cerr);
      std::exit(1);
    }
  }
  /* -e and -l after the other arguments too, as in the chain programs; any
   * other word is an argument (a negative N is refused as a count). */
  std::vector<const char *> args;
  for (int i = optind; i < argc; i++) {
    if (std::strcmp(argv[i], "-e") == 0) {
      s.equal = true;
    } else if (std::strcmp(argv[i], "-l") == 0) {
      if (i + 1 >= argc) refuse("option -l needs a bond length");
      set_bond(s, argv[++i]);
    } else if (std::strncmp(argv[i], "-l", 2) == 0) {
      set_bond(s, argv[i] + 2);
    } else {
      args.push_back(argv[i]);
    }
  }
  if (args.size() != 4) {
    if (args.size() < 4) {
      print_help(std::cerr);
      std::exit(1);
    }
    refuse("too many arguments");
  }
  s.name = args[0];
  s.N = parse_int(args[1], 3, "N (number of beads)");
  s.p = parse_int(args[2], 1, "p (turns around the axis)");
  s.q = parse_int(args[3], 1, "q (turns around the tube)");
  if (std::gcd(s.p, s.q) != 1)
    refuse("p and q must be coprime: (" + std::to_string(s.p) + "," + std::to_string(s.q) +
           ") is a link of " + std::to_string(std::gcd(s.p, s.q)) + " components, not a knot");
  return s;
}

// The curve on a torus of centre-line radius 2s and tube radius s.
Bead torus_point(double phi, double s, int p, int q) {
  const double r = std::cos(q * phi) + 2.0;
  return {s * (r * std::cos(p * phi)), s * (r * std::sin(p * phi)), s * (-std::sin(q * phi))};
}

// Bead i of N at parameter 2 pi i / N, s = N/40, so that the bond length
// stays about the same for any N.
Bead torus_bead(int i, int N, int p, int q) {
  const double phi = i * kTwoPi / N;
  return torus_point(phi, N / 40.0, p, q);
}

double distance(const Bead &a, const Bead &b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

// The first parameter after t at chord distance d from the point at t:
// forward in steps of h, then bisection within the step that crosses d.
// HUGE_VAL when no point of the whole curve is that far (a chord longer than
// the curve is wide, as tried for a few beads).
double next_at_chord(double t, double d, double h, int p, int q) {
  const Bead a = torus_point(t, 1.0, p, q);
  double lo = t, hi = t + h;
  while (distance(a, torus_point(hi, 1.0, p, q)) < d) {
    if (hi > t + kTwoPi) return HUGE_VAL;
    lo = hi;
    hi += h;
  }
  for (int k = 0; k < 60 && hi - lo > 1e-15 * (1.0 + std::fabs(hi)); k++) {
    const double mid = 0.5 * (lo + hi);
    (distance(a, torus_point(mid, 1.0, p, q)) < d ? lo : hi) = mid;
  }
  return hi;
}

// Parameters of N chords of length d from 0; the last entry is where the
// N-th chord ends (2 pi when d closes the ring exactly).
std::vector<double> walk(int N, double d, int p, int q) {
  std::vector<double> t(N + 1, 0.0);
  const double h = kTwoPi / (16.0 * N);
  for (int i = 1; i <= N; i++) {
    t[i] = next_at_chord(t[i - 1], d, h, p, q);
    if (t[i] == HUGE_VAL) { /* the rest cannot be placed either */
      std::fill(t.begin() + i, t.end(), HUGE_VAL);
      break;
    }
  }
  return t;
}

// N beads equally spaced along the curve at chord length bond: the chord d
// of the unit-size curve whose N chords close the ring, found by bisection,
// then the curve scaled by bond / d.
std::vector<Bead> equal_beads(const Settings &s) {
  double length = 0.0;
  const long long fine = 64LL * s.N;
  for (long long i = 0; i < fine; i++)
    length += distance(torus_point(i * kTwoPi / fine, 1.0, s.p, s.q),
                       torus_point((i + 1) * kTwoPi / fine, 1.0, s.p, s.q));
  double lo = 0.5 * length / s.N, hi = 1.01 * length / s.N;
  for (int k = 0; k < 60 && hi - lo > 1e-14 * hi; k++) {
    const double mid = 0.5 * (lo + hi);
    (walk(s.N, mid, s.p, s.q).back() < kTwoPi ? lo : hi) = mid;
  }
  const double d = 0.5 * (lo + hi);
  const std::vector<double> t = walk(s.N, d, s.p, s.q);
  std::vector<Bead> beads;
  for (int i = 0; i < s.N && t[i] != HUGE_VAL; i++)
    beads.push_back(torus_point(t[i], s.bond / d, s.p, s.q));
  /* Too few beads for the curve: the chords that would close it do not
   * follow it once round, and the closing bond comes out another length. */
  const double closing =
      beads.size() == static_cast<size_t>(s.N) ? distance(beads.back(), beads.front()) : HUGE_VAL;
  if (!(std::fabs(closing - s.bond) <= 1e-6 * s.bond) || !(t[s.N] < 1.5 * kTwoPi))
    refuse("-e cannot space " + std::to_string(s.N) + " beads equally along the (" +
           std::to_string(s.p) + "," + std::to_string(s.q) + ") curve; give more beads");
  return beads;
}

std::vector<Bead> make_beads(const Settings &s) {
  if (s.equal) return equal_beads(s);
  std::vector<Bead> beads;
  beads.reserve(static_cast<size_t>(s.N)); /* no doubling on the way: N beads at most */
  for (int i = 0; i < s.N; i++) beads.push_back(torus_bead(i, s.N, s.p, s.q));
  return beads;
}

// Half the edge of the cubic box: 50, or wide enough to keep every bead
// kBoxMargin inside it.
double box_half(const std::vector<Bead> &beads) {
  double extent = 0.0;
  for (const Bead &b : beads)
    extent = std::max({extent, std::fabs(b.x), std::fabs(b.y), std::fabs(b.z)});
  return extent + kBoxMargin <= kBoxHalf ? kBoxHalf : std::ceil(extent + kBoxMargin);
}

/* The first line is a comment for LAMMPS: it says what the file holds. */
std::string title(const Settings &s) {
  return "(" + std::to_string(s.p) + "," + std::to_string(s.q) + ") torus knot of " +
         std::to_string(s.N) + " beads";
}

void write_header(std::ostream &out, const Settings &s, double half) {
  const int N = s.N;
  out << "LAMMPS data file: " << title(s) << ", written by torus_knots, atom_style angle\n\n";
  out << N << " atoms\n" << N << " bonds\n" << N << " angles\n\n";
  out << 4 << " atom types\n" << 1 << " bond types\n" << 1 << " angle types\n\n";
  const std::string bounds = "-" + std::to_string(static_cast<long long>(half)) + " " +
                             std::to_string(static_cast<long long>(half));
  out << bounds << " xlo xhi \n" << bounds << " ylo yhi \n" << bounds << " zlo zhi \n\n";
  out << "Masses \n\n";
  out << " 1 1 \n 2 1 \n 3 1 \n 4 1 \n\n";
  out << "Atoms \n\n";
}

// Coordinates use the stream's default notation (six significant digits).
void write_atoms(std::ostream &out, const std::vector<Bead> &beads) {
  for (size_t i = 0; i < beads.size(); i++) {
    const Bead &b = beads[i];
    out << i + 1 << " 1 1 " << b.x << " " << b.y << " " << b.z << " 0 0 0 \n";
  }
}

// The last bond, N to 1, closes the ring.
void write_bonds(std::ostream &out, int N) {
  out << "Bonds\n\n";
  for (int j = 1; j <= N; j++) out << j << " " << 1 << " " << j << " " << (j % N) + 1 << "\n";
}

// The last two angles wrap around the closing bond.
void write_angles(std::ostream &out, int N) {
  out << "\nAngles\n\n";
  for (int k = 0; k < N; k++) {
    out << k + 1 << " " << 1 << " ";
    if (k < N - 2)
      out << k + 1 << " " << k + 2 << " " << k + 3;
    else if (k == N - 2)
      out << N - 1 << " " << N << " " << 1;
    else
      out << N << " " << 1 << " " << 2;
    out << "\n";
  }
}

} // namespace

int main(int argc, char **argv) {
  const Settings s = parse_settings(argc, argv);
  std::vector<Bead> beads;
  try {
    beads = make_beads(s);
  } catch (const std::bad_alloc &) {
    std::fprintf(stderr, "Error: cannot hold N = %d beads in memory\n", s.N);
    return 1;
  }

  errno = 0;
  std::ofstream out(s.name);
  if (!out) {
    std::fprintf(stderr, "Could not open file %s . (%s)\n", s.name.c_str(),
                 errno ? std::strerror(errno) : "unknown error");
    return 1;
  }
  const double half = box_half(beads);
  write_header(out, s, half);
  write_atoms(out, beads);
  write_bonds(out, s.N);
  write_angles(out, s.N);
  out.close();
  if (out.fail()) {
    std::fprintf(stderr, "Could not write file %s .\n", s.name.c_str());
    return 1;
  }
  std::cout << "wrote " << s.name << ": a " << title(s) << " as a LAMMPS data file (" << s.N
            << " bonds, " << s.N << " angles, box -" << half << " " << half << ")\n";
  std::cout.flush();
  if (!std::cout) {
    std::fprintf(stderr, "Could not write file the standard output .\n");
    return 1;
  }
  return 0;
}
