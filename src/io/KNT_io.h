/* KNT_io: the coordinate file format.
 *
 * A file is a sequence of configurations: a header line whose first token is
 * the count N, then N lines "x y z" separated by blanks (not tabs), each line
 * shorter than 2048 bytes. A ring repeats its first point as its last (within
 * 1.0e-6); a linear chain's ends are at least 1.0e-6 apart.
 *
 * The readers consume one configuration per call and return a new heap record
 * (release with KNTfree_arc), or null at the end of the stream. A blank
 * header line followed only by blank lines up to the end also counts as the
 * end of input; any other header whose first token is not a positive integer
 * ends in failed() with "invalid configuration header at line L: "<text>""
 * (without "at line L" when the stream was repositioned behind the readers'
 * back). Coordinates that are not finite or exceed 1e50 in magnitude end
 * in failed() with "coordinate not finite or beyond 1e50 in magnitude at
 * line L of input file". A coordinate token that is not entirely a decimal
 * number ends in "Jammed columns in input file at line L", text after the
 * third number in "Too many columns in input file at line L". A header whose
 * count runs past the end of the file ends in "the header at line L
 * announces N lines, the file ends after M". A named stream that holds no
 * configuration at all gets "Warning: NAME holds no configuration" on
 * stderr (an empty input is no error). Lines are read
 * at most 2048 bytes far. All other malformed input ends in failed() too.
 * Every such message ends with where it happened, in parentheses: the file
 * (when named with KNTIOname_stream), the configuration index (from 0) and,
 * where the text does not already hold it, the line or lines, e.g. "Too many
 * columns in input file at line 17 (file r.dat, configuration 3)"; parts
 * that are not known are left out, and a message ending in a newline keeps
 * it after the parentheses.
 * The printers write
 * "%d\n" counts and "%lf %lf %lf\n" beads and do not flush. */
#ifndef TORVEX_KNT_IO_H
#define TORVEX_KNT_IO_H

#include <cstdio>

#include "KNT_arc.h"

/* Names the file behind fp in the readers' messages (kept while fp stays
 * open on that same file). */
void KNTIOname_stream(FILE *fp, const char *name);

KNTarc *KNTIOread_ring(FILE *fp);
KNTarc *KNTIOread_linear(FILE *fp);
void KNTIOprint_ring(FILE *out, KNTarc *knt_ptr);
void KNTIOprint_linear(FILE *out, KNTarc *knt_ptr);
/* Beads start .. end-1, wrapping past the chain's end; start == end prints
 * the whole chain beginning at start. start and end must lie in 0 .. len,
 * otherwise failed(). A ring of no beads prints as the count 0 alone. */
void KNTIOprint_arc(FILE *out, KNTarc *knt_ptr, int start, int end);

#endif
