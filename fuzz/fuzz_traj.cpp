/* The trajectory reader (LAMMPS dumps, xyz, coordinate files): the first
 * byte chooses the format, rings or chains and the beads per chain; the
 * rest is the file. */
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "KNT_traj.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  const KNTT_format fmt = static_cast<KNTT_format>(data[0] % 3);
  const int ring = (data[0] >> 2) & 1;
  const int chain_len = (data[0] >> 3) & 7;
  const std::string name = fuzz_scratch_file("traj", data + 1, size - 1);
  const char *files[1] = {name.c_str()};
  KNTT_reader *r = nullptr;
  fuzz_guarded([&] {
    r = KNTT_alloc(files, 1, fmt, ring, chain_len);
    KNTT_conf c;
    while (KNTT_next(r, &c)) KNTfree_arc(c.chain);
  });
  if (r) KNTT_free(r); /* also after a refusal: it holds the open file */
  return 0;
}
