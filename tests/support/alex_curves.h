/* Closed test polygons for the Alexander module: torus and figure-eight
 * curves, closed random walks, random rigid rotations. */
#ifndef ALEX_CURVES_H
#define ALEX_CURVES_H

#include <array>
#include <cstdint>
#include <vector>

using AlexPts = std::vector<std::array<double, 3>>;

/* ((2 + cos q f) cos p f, (2 + cos q f) sin p f, -sin q f), n equal steps of f. */
AlexPts alex_torus(int p, int q, int n);
/* ((2 + cos 2u) cos 3u, (2 + cos 2u) sin 3u, sin 4u), n equal steps of u. */
AlexPts alex_figure8(int n);
/* Lissajous curve (cos(a f + pa), cos(b f + pb), cos(c f)), n equal steps. */
AlexPts alex_lissajous(int a, int b, int c, double pa, double pb, int n);
/* Closed Gaussian random walk of n points, steps of unit variance per axis. */
AlexPts alex_random_walk(int n, uint64_t seed);
/* Uniformly random rotation (unit quaternion) about the origin. */
AlexPts alex_rotate(const AlexPts &pts, uint64_t seed);

/* The points as a d2t(n, 3) table, released on destruction. */
struct AlexTable {
  explicit AlexTable(const AlexPts &pts);
  ~AlexTable();
  AlexTable(const AlexTable &) = delete;
  AlexTable &operator=(const AlexTable &) = delete;
  int n;
  double **c;
};

#endif
