/*
 * Builds patterns that match an error message literally, by putting a backslash before each
 * character from a fixed list.
 */
#include "found_death.h"

std::string found_regex_escape(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

std::string found_frame_regex(const std::string &msg) {
  return found_regex_escape("Error. \n FAILED *** " + msg + " ***\n \n");
}
