/* KNT_linktable: the two-component prime links to 11 crossings (914 links,
 * L2a_1 to L11n_459) and the names that a pair of HOMFLY-PT polynomials
 * gives among them.
 *
 * A two-component link has two relative orientations of its components
 * (reversing both changes nothing), each with its polynomial; the table
 * holds both, for the tables' diagram (the ++ row) and for that diagram
 * with the second component reversed (the +- row), in KNT_homfly's
 * normalisation. A link diagram names the table links whose two
 * polynomials are the diagram's two (one as oriented, one with either
 * component reversed, in either order) or the mirror images of both: the
 * link type up to mirror image and orientation, without orientation signs.
 * Links that the two polynomials cannot tell apart come as a set, in table
 * order (by crossings, alternating first), joined by '|'.
 *
 * Ownership: plain values; the lookup index is built once on first use and
 * never changes (safe from several threads). Failure: a row out of range
 * ends in failed(). */
#ifndef TORVEX_KNT_LINKTABLE_H
#define TORVEX_KNT_LINKTABLE_H

#include <string>

#include "KNT_homfly.h"

#define KNTLT_ROWS 914

struct KNTLT_names {
  std::string names; /* "L2a_1", "L8n_3|L10n_42", ...; "" none */
  int matches = 0;   /* table links in names */
};

/* The table links whose polynomials are p (as oriented) and p_reversed (one
 * component reversed), up to mirror image. */
KNTLT_names KNTLT_names_of(const KNTHF_poly &p, const KNTHF_poly &p_reversed);
/* Whether p is one of the table's polynomials or their mirror images: when
 * it is not, no p_reversed can give a name. */
bool KNTLT_has_poly(const KNTHF_poly &p);

/* Row r's name and polynomial (orientation 0: ++, 1: +-). */
const char *KNTLT_name(int r);
KNTHF_poly KNTLT_poly(int r, int orientation);

/* Built-in table (KNT_linktable_data.cpp, generated). */
extern const char *const KNTLT_row_name[KNTLT_ROWS];
extern const int KNTLT_term_start[2 * KNTLT_ROWS + 1];
extern const signed char KNTLT_terms[][3];

#endif
