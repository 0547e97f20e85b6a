/* The dump converter's reader: the bytes are dump file 0 of a series of
 * one; the first two bytes choose the polymers and beads per polymer. */
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"

#define main dump_to_rings_main
#include "../tools/dump_to_rings.cpp"
#undef main

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 3) return 0;
  const std::string dump = fuzz_scratch_file("dump0", data + 2, size - 2);
  const std::string base = dump.substr(0, dump.size() - 1); /* ".../dump" */
  const std::string out = base.substr(0, base.rfind('/')) + "/out.dat";
  const std::string N = std::to_string(1 + data[0] % 4), beads = std::to_string(1 + data[1] % 16);
  std::string args[] = {"dump_to_rings", base, out, "1", N, beads, "1"};
  char *argv[7];
  for (int i = 0; i < 7; i++) argv[i] = &args[i][0];
  dump_to_rings_main(7, argv);
  return 0;
}
