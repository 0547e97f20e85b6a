/* Shared by the fuzz targets: run a piece of library code so that a refusal
 * (torvex::Error from failed(), torvex::Exit from the command line's own
 * ends) returns here instead of ending the process; the unwinding releases
 * what the refused call held. */
#ifndef TORVEX_FUZZ_SUPPORT_H
#define TORVEX_FUZZ_SUPPORT_H

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "messages.h"

/* Calls f(); returns false when it was refused. */
template <class F>
bool fuzz_guarded(F f) {
  try {
    f();
  } catch (const torvex::Error &) {
    return false;
  } catch (const torvex::Exit &) {
    return false;
  }
  return true;
}

/* A scratch file of this process holding the bytes, in a folder of its own
 * under $TMPDIR (default /tmp); its name. */
inline std::string fuzz_scratch_file(const char *tag, const unsigned char *data, size_t size) {
  static char dir[1024] = "";
  if (!dir[0]) {
    const char *base = getenv("TMPDIR");
    snprintf(dir, sizeof dir, "%s/torvex_fuzz_%d", base && *base ? base : "/tmp",
             static_cast<int>(getpid()));
  }
  static bool made = false;
  if (!made) made = mkdir(dir, 0700) == 0 || errno == EEXIST;
  std::string name = std::string(dir) + "/" + tag;
  FILE *f = fopen(name.c_str(), "wb");
  if (f) {
    fwrite(data, 1, size, f);
    fclose(f);
  }
  return name;
}

#endif
