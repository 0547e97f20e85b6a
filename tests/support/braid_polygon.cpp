/* Polygons of braid closures wound around the z-axis. */
#include "braid_polygon.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

const double braid_pi = 3.14159265358979323846;

double braid_radius(int pos) { return 2.0 + pos; }

/* Uniform double in [0, 1) from the raw 64-bit output (portable, unlike the
 * standard distributions). */
double braid_unit(std::mt19937_64 &g) { return (double)(g() >> 11) * (1.0 / 9007199254740992.0); }

/* The strand of the closure that starts at position `start`, until it comes
 * back there; the positions it passes at the start of a turn are marked. */
void braid_strand(const braid_word &w, int start, int per_slot, double jitter, std::mt19937_64 &g,
                  std::vector<char> &used, curve_pts &c) {
  const int L = (int)w.size();
  const double h = 0.5;
  int pos = start;
  // Each pass is one turn. The word permutes the positions, so the walk must come back to start; a
  // letter outside 1..n-1 could take pos outside used.
  do {
    used[pos] = 1;
    for (int k = 0; k < L; k++) {
      const int i = w[k] < 0 ? -w[k] : w[k];
      int to = pos;
      double over = 0.0; /* +1 this strand passes over, -1 under */
      if (pos == i - 1 || pos == i) {
        to = pos == i - 1 ? i : i - 1;
        const bool outward = to > pos;
        // For letter +1 the strand going from 0 to 1 gets +1 and the one going from 1 to 0 gets
        // -1, so the two heights at a crossing are opposite.
        over = (outward == (w[k] > 0)) ? 1.0 : -1.0;
      }
      // s stops short of 1 because the slot's end is the next slot's first bead; including it
      // would double that bead.
      for (int q = 0; q < per_slot; q++) {
        const double s = (double)q / per_slot;
        const double f = 0.5 * (1.0 - std::cos(braid_pi * s));
        const double r = braid_radius(pos) + (braid_radius(to) - braid_radius(pos)) * f;
        const double th = 2.0 * braid_pi * (k + s) / L;
        std::array<double, 3> b = {r * std::cos(th), r * std::sin(th),
                                   over * h * std::sin(braid_pi * s)};
        for (double &v : b) v += jitter * (2.0 * braid_unit(g) - 1.0);
        c.push_back(b);
      }
      pos = to;
    }
  } while (pos != start);
}

} // namespace

curve_pts braid_polygon(int n, const braid_word &w, int per_slot, double jitter) {
  curve_pts c;
  std::mt19937_64 g(0x6A177E5ull);
  // One point per slot would sample only s = 0, where the height before jitter is 0, and lose
  // which strand passes over.
  if (!braid_is_knot(n, w) || w.empty() || per_slot < 2) return c;
  std::vector<char> used(n, 0);
  // A knot's strand visits all n positions, so starting at 0 yields the whole curve: 2 * 3 * 12 =
  // 72 points for {1, 1, 1} on 2 strands at 12 per slot.
  braid_strand(w, 0, per_slot, jitter, g, used, c);
  return c;
}

std::vector<curve_pts> braid_link_polygons(int n, const braid_word &w, int per_slot,
                                           double jitter) {
  std::vector<curve_pts> out;
  std::mt19937_64 g(0x6A177E5ull);
  if (w.empty() || per_slot < 2) return out;
  for (int x : w)
    if (x == 0 || x >= n || -x >= n) return out;
  // Shared by the calls below so that each component is emitted once: for {1} on 3 strands, start
  // 0 marks 0 and 1, leaving only 2.
  std::vector<char> used(n, 0);
  for (int start = 0; start < n; start++)
    if (!used[start]) {
      out.emplace_back();
      braid_strand(w, start, per_slot, jitter, g, used, out.back());
    }
  return out;
}

braid_word braid_letters(const char *letters, int shift) {
  braid_word w;
  for (const char *c = letters; *c; c++) {
    const bool up = *c >= 'A' && *c <= 'Z';
    const int g = (up ? *c - 'A' : *c - 'a') + 1 + shift;
    w.push_back(up ? g : -g);
  }
  return w;
}

curve_pts braid_sum_polygon(const char *a, int strands_a, const char *b, int strands_b,
                            int per_slot, double jitter, double scale) {
  braid_word w = braid_letters(a);
  // The shift makes both braids share one strand: "AAA" and "aaa" on 2 strands each give 1 1 1 -2
  // -2 -2 on 3.
  const braid_word v = braid_letters(b, strands_a - 1);
  w.insert(w.end(), v.begin(), v.end());
  curve_pts c = curve_scaled(braid_polygon(strands_a + strands_b - 1, w, per_slot, jitter), scale);
  for (auto &p : c)
    for (double &x : p) {
      char buf[64];
      snprintf(buf, sizeof buf, "%.6f", x);
      x = strtod(buf, nullptr);
    }
  return c;
}
