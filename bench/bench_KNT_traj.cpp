/* Reading speed of the trajectory readers: a dump of 20 snapshots of 50
 * rings of 200 beads (x y z with image flags, atoms shuffled) and the same
 * configurations as xyz frames, read to the end; bytes per second and
 * configurations per second as counters. */
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "KNT_traj.h"

namespace {

// write_inputs makes a temporary file holding 20 frames of 10000 beads, read_all reads it to the
// end once per iteration, and the file is deleted afterwards. Both formats share the same
// geometry, so their speeds can be compared. Writing the file is not timed.
const int kFrames = 20, kRings = 50, kBeads = 200;

std::string write_inputs(bool dump) {
  char name[] = "/tmp/bench_traj_XXXXXX";
  int fd = mkstemp(name);
  FILE *f = fdopen(fd, "w");
  const int n = kRings * kBeads;
  for (int t = 0; t < kFrames; ++t) {
    if (dump)
      fprintf(f,
              "ITEM: TIMESTEP\n%d\nITEM: NUMBER OF ATOMS\n%d\nITEM: BOX BOUNDS pp pp pp\n0 40\n0 "
              "40\n0 40\nITEM: ATOMS id mol type x y z ix iy iz\n",
              1000 * t, n);
    else
      fprintf(f, "%d\nTimestep: %d\n", n, 1000 * t);
    for (int k = 0; k < n; ++k) {
      // 7919 shares no factor with n = 10000, so every atom appears exactly once per frame: k = 1
      // gives atom 7919 and k = 2 gives 15838 - 10000 = 5838.
      const int a = dump ? (int)((k * 7919LL) % n) : k; /* shuffled atom order */
      const int m = a / kBeads, b = a % kBeads;
      const double phi = 2 * M_PI * b / kBeads + 0.01 * t;
      double r[3] = {7 * m % 40 + 15 * cos(phi), 3 * m % 40 + 15 * sin(phi),
                     0.5 * m + sin(3 * phi)};
      int img[3];
      for (int c = 0; c < 3; ++c) {
        // floor keeps wrapped values within the box for negative positions too: -15 gives image -1
        // and 25.
        img[c] = (int)floor(r[c] / 40);
        r[c] -= 40 * img[c];
      }
      if (dump)
        fprintf(f, "%d %d 1 %.3f %.3f %.3f %d %d %d\n", a + 1, m + 1, r[0], r[1], r[2], img[0],
                img[1], img[2]);
      else
        fprintf(f, "C %.3f %.3f %.3f\n", r[0] + 40 * img[0], r[1] + 40 * img[1],
                r[2] + 40 * img[2]);
    }
  }
  fclose(f);
  return name;
}

void read_all(benchmark::State &state, bool dump) {
  const std::string file = write_inputs(dump);
  const char *names[] = {file.c_str()};
  struct stat st;
  stat(file.c_str(), &st);
  long confs = 0;
  for (auto _ : state) {
    // The dump names the ring in its mol column; an xyz frame does not, so the reader is told 200
    // beads per ring.
    KNTT_reader *r = KNTT_alloc(names, 1, dump ? KNTT_LAMMPS : KNTT_XYZ, 1, dump ? 0 : kBeads);
    KNTT_conf c;
    while (KNTT_next(r, &c)) {
      // The caller owns the chain of each configuration.
      KNTfree_arc(c.chain);
      ++confs;
    }
    KNTT_free(r);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * st.st_size);
  state.counters["confs/s"] = benchmark::Counter((double)confs, benchmark::Counter::kIsRate);
  unlink(file.c_str());
}

void BM_read_dump(benchmark::State &state) { read_all(state, true); }
void BM_read_xyz(benchmark::State &state) { read_all(state, false); }

} // namespace

BENCHMARK(BM_read_dump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_xyz)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
