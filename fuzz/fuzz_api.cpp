/* The library API on arbitrary coordinates: the first byte chooses ring or
 * open chain, the searches and the seed; every following 3 bytes are one
 * bead on a small integer grid (so beads coincide, bonds cross and points
 * lie in one plane often). identify and locate run with a small closure
 * budget, so each input stays quick. */
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "torvex/torvex.h"

namespace {
const size_t kMaxBeads = 96; /* longer inputs say nothing new, only slower */
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  torvex::Chain chain;
  chain.ring = flags & 1;
  for (size_t i = 1; i + 3 <= size && chain.xyz.size() < 3 * kMaxBeads; i += 3)
    for (int c = 0; c < 3; ++c) chain.xyz.push_back(static_cast<int8_t>(data[i + c]) / 4.0);
  torvex::Settings s;
  s.seed = 1 + ((flags >> 5) & 7);
  s.closure_budget = 40;
  s.searches.clear();
  if (flags & 2) s.searches.push_back(torvex::Search::BU);
  if (flags & 4) s.searches.push_back(torvex::Search::TD);
  if (flags & 8) s.searches.push_back(torvex::Search::UNS);
  s.refine = (flags >> 4) & 1;
  fuzz_guarded([&] { torvex::identify(chain, s); });
  fuzz_guarded([&] { torvex::locate(chain, s); });
  return 0;
}
