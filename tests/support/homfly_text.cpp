/* HOMFLY-PT polynomials read from the tables' text. */
#include "homfly_text.h"

#include <sstream>

KNTHF_poly homfly_terms(const std::string &text) {
  KNTHF_poly p;
  std::stringstream ss(text);
  std::string t;
  while (std::getline(ss, t, ';')) {
    KNTHF_term x;
    char c1, c2;
    std::stringstream ts(t);
    ts >> x.eu >> c1 >> x.ew >> c2 >> x.c;
    p.push_back(x);
  }
  return p;
}
