/* Fuzz target of KNT_link: two small rings on a coarse grid (coordinates in
 * quarters), where shadows touch, bonds run along the axes and rings meet;
 * the pair analysis must not crash, and its exact answers must agree with
 * themselves: the same with the rings swapped, the opposite for the mirror
 * image, never more than half the crossings. */
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "KNT_link.h"
#include "fuzz_support.h"

namespace {

std::vector<double> ring_of(const uint8_t *&p, const uint8_t *end) {
  std::vector<double> r;
  if (p == end) return r;
  const int n = 3 + *p++ % 10;
  for (int k = 0; k < 3 * n && p != end; k++) r.push_back((int8_t)*p++ / 4.0);
  r.resize(r.size() / 3 * 3);
  return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const uint8_t *p = data, *end = data + size;
  std::vector<double> a = ring_of(p, end), b = ring_of(p, end);
  if (a.size() < 9 || b.size() < 9) return 0;
  const KNTLK_polygon pa = {a.data(), (int)a.size() / 3}, pb = {b.data(), (int)b.size() / 3};
  KNTLK_pair_result ab, ba, mirror;
  std::vector<double> ma = a, mb = b;
  for (size_t k = 2; k < ma.size(); k += 3) ma[k] = -ma[k];
  for (size_t k = 2; k < mb.size(); k += 3) mb[k] = -mb[k];
  const bool ok = fuzz_guarded([&] {
    ab = KNTLK_pair(pa, pb, true, nullptr);
    ba = KNTLK_pair(pb, pa, true, nullptr);
    mirror = KNTLK_pair({ma.data(), pa.n}, {mb.data(), pb.n}, true, nullptr);
  });
  if (!ok) return 0; /* no generic view: a refusal, not a fault */
  if (ab.touching != ba.touching || ab.touching != mirror.touching) abort();
  if (ab.touching) return 0;
  if (ab.lk != ba.lk || mirror.lk != -ab.lk || 2 * std::abs(ab.lk) > ab.crossings) abort();
  if (ab.lk != 0 && !ab.linked) abort();
  return 0;
}
