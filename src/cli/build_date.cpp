/* build_date: build date with single blanks, and the --version line. */
#include "build_date.h"

void build_version_line(FILE *out, const char *program) {
  char date[32];
  build_date_text(__DATE__, date, sizeof date);
  fprintf(out, "%s version %s (built %s)\n", program, TORVEX_VERSION, date);
}

void build_date_text(const char *raw, char *out, size_t size) {
  if (size == 0) return;
  size_t n = 0;
  bool blank = true; /* drops leading blanks */
  for (const char *p = raw; *p != '\0' && n + 1 < size; p++) {
    if (*p == ' ') {
      if (blank) continue;
      blank = true;
    } else {
      blank = false;
    }
    out[n++] = *p;
  }
  if (n > 0 && out[n - 1] == ' ') n--;
  out[n] = '\0';
}
