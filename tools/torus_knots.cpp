// torus_knots: writes a (p, q) torus knot as a closed ring of N beads in the
// LAMMPS data file format, with one bond per neighbouring pair and one angle
// per three consecutive beads. A starting configuration of known knot type.
//
// Usage: torus_knots <output file> <N> <p> <q>
// Exit status 0 after writing the file; 1 when arguments are missing or the
// file cannot be written. Standard library only.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

struct Bead {
  double x, y, z;
};

// Bead i of N on a torus of centre-line radius 2s and tube radius s,
// s = N/40, so that the bond length stays about the same for any N.
Bead torus_bead(int i, int N, int p, int q) {
  const double phi = i * 6.283185307179586 / N;
  const double s = N / 40.0;
  const double r = std::cos(q * phi) + 2.0;
  return {s * (r * std::cos(p * phi)), s * (r * std::sin(p * phi)), s * (-std::sin(q * phi))};
}

void write_header(std::ostream &out, int N) {
  out << "LAMMPS data file from restart file: timestep = 0, procs = 1\n\n";
  out << N << " atoms\n" << N << " bonds\n" << N << " angles\n\n";
  out << 4 << " atom types\n" << 1 << " bond types\n" << 1 << " angle types\n\n";
  out << "-50 50"
      << " xlo xhi \n"
      << "-50 50"
      << " ylo yhi \n"
      << "-50 50"
      << " zlo zhi \n\n";
  out << "Masses \n\n";
  out << " 1 1 \n 2 1 \n 3 1 \n 4 1 \n\n";
  out << "Atoms \n\n";
}

// Coordinates use the stream's default notation (six significant digits).
void write_atoms(std::ostream &out, int N, int p, int q) {
  for (int i = 0; i < N; i++) {
    const Bead b = torus_bead(i, N, p, q);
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

void print_help(std::ostream &out) {
  out << "usage: torus_knots <output file> <N> <p> <q>\n"
         "\n"
         "OPTIONS\n"
         "\t-h:\t\t print this help and exit.\n";
}

} // namespace

int main(int argc, char **argv) {
  std::cout << "This program generates (q,p) Torus knots\n";
  std::cout << "Type 1. output name; 2. N; 3. p; 4. q;\n";
  for (int i = 1; i < argc; i++) {
    if (std::string(argv[i]) == "-h" || std::string(argv[i]) == "--help") {
      print_help(std::cerr);
      return 0;
    }
  }
  if (argc < 5) return 1;

  const char *name = argv[1];
  const int N = std::atoi(argv[2]);
  const int p = std::atoi(argv[3]);
  const int q = std::atoi(argv[4]);

  std::ofstream out(name);
  if (!out) {
    std::fprintf(stderr, "Could not open file %s .\n", name);
    return 1;
  }
  write_header(out, N);
  write_atoms(out, N, p, q);
  write_bonds(out, N);
  write_angles(out, N);
  out.close();
  if (out.fail()) {
    std::fprintf(stderr, "Could not write file %s .\n", name);
    return 1;
  }
  return 0;
}
