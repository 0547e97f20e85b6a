/* Fixtures for the tests of runs on several processes (-j and the *_mpi
 * programs): small multi-configuration inputs and output comparison. */
#ifndef TORVEX_TEST_WORKERS_FIXTURES_H
#define TORVEX_TEST_WORKERS_FIXTURES_H

#include <string>
#include <vector>

/* n rings, knotted and unknotted, of a few sizes, in a fixed order;
 * variant shifts the pattern and the sizes. */
std::string wk_rings_text(int n, int variant = 0);
/* n open chains, knotted and not, alternating. */
std::string wk_chains_text(int n);
/* A configuration the readers refuse ("Jammed columns"). */
extern const char *const kWkBadConfig;
/* The text with every settings-line date replaced by "#-- ". */
std::string wk_strip_dates(const std::string &text);
/* Lines that do not start with '#'. */
std::vector<std::string> wk_data_lines(const std::string &text);
/* The last failed() frame of a stderr text, "" if none. */
std::string wk_last_frame(const std::string &err);

#endif
