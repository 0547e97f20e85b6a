/* Result files of every search pinned for fixed seeds: a faster path that
 * changes a random draw or an arc fails here. Inputs and expected files are
 * in tests/pins (update.sh re-pins them from a chosen build). */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "run.h"

namespace {

struct pin_case {
  const char *name; /* directory under tests/pins/expected */
  const char *program;
  const char *input; /* rings.dat or chains.dat */
  std::vector<std::string> opts;
};

const pin_case kCases[] = {
    {"ring_s5", "Torvex_ring", "rings.dat", {"-b", "-t", "-u", "-r", "5"}},
    {"ring_bracket_s9",
     "Torvex_ring",
     "rings.dat",
     {"-b", "-t", "-u", "-r", "9", "-F", "45", "-T", "35"}},
    {"linear_s5", "Torvex_linear", "chains.dat", {"-b", "-t", "-u", "-r", "5"}},
    {"linear_bracket_s9",
     "Torvex_linear",
     "chains.dat",
     {"-b", "-t", "-u", "-r", "9", "-F", "5", "-T", "55"}},
};

void PrintTo(const pin_case &c, std::ostream *os) { *os << c.name; }

const char *kPrefixes[] = {"BU__", "TD__", "UNS__"};

class ResultPins : public ::testing::TestWithParam<pin_case> {};

TEST_P(ResultPins, ResultFilesAndOutputMatchThePins) {
  const pin_case &c = GetParam();
  const std::string pins = std::string(TORVEX_SOURCE_DIR) + "/tests/pins";
  const std::string expected = pins + "/expected/" + c.name;
  const std::string dir = run_temp_dir("pins");
  ASSERT_FALSE(dir.empty());
  run_write(dir + "/" + c.input, run_read(pins + "/" + c.input));

  std::vector<std::string> args = c.opts;
  args.push_back(c.input);
  run_result r = run_program(c.program, args, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, run_read(expected + "/stdout"));
  for (const char *p : kPrefixes) {
    const std::string file = std::string(p) + c.input;
    ASSERT_TRUE(run_exists(expected + "/" + file)) << expected << "/" << file;
    ASSERT_TRUE(run_exists(dir + "/" + file)) << file;
    EXPECT_EQ(run_strip_date(run_read(dir + "/" + file)),
              run_strip_date(run_read(expected + "/" + file)))
        << c.name << ": " << file;
  }
  run_remove_dir(dir);
}

INSTANTIATE_TEST_SUITE_P(Searches, ResultPins, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<pin_case> &i) {
                           return std::string(i.param.name);
                         });

} // namespace
