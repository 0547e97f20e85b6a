/* build_date: the build date of the usage texts. The compiler's __DATE__
 * reads "Mmm dd yyyy" with a single-digit day padded by a blank
 * ("Jan  5 2027"); the usage texts print month, day and year separated by
 * one blank each ("Jan 5 2027").
 *
 * build_date_text copies raw into out (size bytes, always terminated),
 * dropping leading blanks and collapsing every run of blanks into one.
 * Standard library only: the tools link this file too. */
#ifndef TORVEX_BUILD_DATE_H
#define TORVEX_BUILD_DATE_H

#include <cstddef>
#include <cstdio>

/* The suite's version, shown by --version and in the usage texts. */
#define TORVEX_VERSION "1.5"

void build_date_text(const char *raw, char *out, size_t size);

/* The --version line: "PROGRAM version 1.5 (built Jan 4 2027)\n" on out,
 * with the date this file was compiled. */
void build_version_line(FILE *out, const char *program);

#endif
