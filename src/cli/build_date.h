/* build_date: the build date of the usage texts. The compiler's __DATE__
 * reads "Mmm dd yyyy" with a single-digit day padded by a blank
 * ("Jan  5 2027"); the usage texts print month, day and year separated by
 * one blank each ("Jan 5 2027").
 *
 * build_date_text copies raw into out (size bytes, always terminated),
 * dropping leading blanks and collapsing every run of blanks into one. */
#ifndef TORVEX_BUILD_DATE_H
#define TORVEX_BUILD_DATE_H

#include <cstddef>

void build_date_text(const char *raw, char *out, size_t size);

#endif
