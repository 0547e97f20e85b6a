/* The coordinate readers: the first byte chooses rings or linear chains,
 * the rest is the file. Every configuration is read until the end of input
 * or a refusal. */
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "KNT_io.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  const bool ring = data[0] & 1;
  FILE *fp = fmemopen(const_cast<uint8_t *>(data + 1), size - 1, "r");
  if (!fp) return 0;
  fuzz_guarded([&] {
    KNTarc *k;
    while ((k = ring ? KNTIOread_ring(fp) : KNTIOread_linear(fp)) != nullptr) KNTfree_arc(k);
  });
  fclose(fp);
  return 0;
}
