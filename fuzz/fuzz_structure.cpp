/* The PDB and mmCIF reader: the first byte chooses the format, gap
 * splitting and a chain selection; the rest is the file. */
#include <cstddef>
#include <cstdint>

#include "KNT_structure.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  const KNTS_kind kind = data[0] & 1 ? KNTS_CIF : KNTS_PDB;
  KNTS_options opt;
  opt.split_gaps = (data[0] >> 1) & 1;
  if ((data[0] >> 2) & 1) opt.chains.push_back("A");
  if ((data[0] >> 3) & 1) opt.models.push_back("1");
  const std::string name = fuzz_scratch_file("structure", data + 1, size - 1);
  fuzz_guarded([&] { KNTS_read(name.c_str(), kind, opt); });
  return 0;
}
