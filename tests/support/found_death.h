/* Regex helpers for death tests on the fatal-error frame. */
#ifndef FOUND_DEATH_H
#define FOUND_DEATH_H

#include <string>

/* Escapes every regex metacharacter of text. */
std::string found_regex_escape(const std::string &text);
/* Regex matching failed(msg)'s complete frame on stderr. */
std::string found_frame_regex(const std::string &msg);

#endif
