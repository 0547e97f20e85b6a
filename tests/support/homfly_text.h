/* HOMFLY-PT polynomials as the tables write them, for the tests that read
 * the tables: terms joined by ';', each the exponents of u and w and the
 * coefficient, one separator character between them (c u^eu w^ew). */
#ifndef TORVEX_TEST_HOMFLY_TEXT_H
#define TORVEX_TEST_HOMFLY_TEXT_H

#include <string>

#include "KNT_homfly.h"

KNTHF_poly homfly_terms(const std::string &text);

#endif
