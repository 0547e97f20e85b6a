/* Help texts of every program: -h prints them and ends with status 0, the
 * usage line names the program itself, and every option a program accepts
 * has its line in the help (and every option line names an accepted one). */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "run.h"

namespace {

struct Program {
  const char *name;
  bool probe; /* has options to probe; false: it reads positional words only */
};

const Program kPrograms[] = {
    {"Torvex_ring", true}, {"Torvex_linear", true},  {"Torvex_identify", true},
    {"Sealvo", false},     {"dump_to_rings", false}, {"torus_knots", true},
    {"Torvex_view", true}, {"Torvex_link", true},
};

void PrintTo(const Program &p, std::ostream *os) { *os << p.name; }

/* Options named at the start of the help's option lines: "\t-x", "  -x, --long". */
std::set<std::string> documented_options(const std::string &help) {
  std::set<std::string> names;
  static const std::regex line("^[ \t]+(-[A-Za-z0-9](, --[a-z][a-z-]*)?|--[a-z][a-z-]*)[ :<,]");
  static const std::regex word("-[A-Za-z0-9]|--[a-z][a-z-]*");
  for (const std::string &l : run_lines(help)) {
    std::smatch m;
    if (!std::regex_search(l, m, line)) continue;
    const std::string head = m[1];
    for (std::sregex_iterator it(head.begin(), head.end(), word), end; it != end; ++it)
      names.insert(it->str());
  }
  return names;
}

/* An option is taken if the program does not call it unknown. */
bool accepted(const std::string &program, const std::string &option, const std::string &dir) {
  const run_result r = run_program(program, {option, "1", dir + "/empty.dat"}, dir);
  return r.err.find("Unknown option `" + option + "'") == std::string::npos &&
         r.err.find("invalid option") == std::string::npos &&
         r.err.find("unrecognized option") == std::string::npos;
}

class HelpText : public ::testing::TestWithParam<Program> {
 protected:
  void SetUp() override {
    dir = run_temp_dir("help");
    run_write(dir + "/empty.dat", "");
  }
  void TearDown() override { run_remove_dir(dir); }
  std::string dir;
};

} // namespace

TEST_P(HelpText, DashHAnywherePrintsTheHelpAndEndsWithZero) {
  const std::string name = GetParam().name;
  const std::vector<std::vector<std::string>> lines = {
      {"-h"}, {"--help"}, {dir + "/empty.dat", "-h"}, {"-h", dir + "/missing.dat"}};
  for (const auto &args : lines) {
    const run_result r = run_program(name, args, dir);
    EXPECT_EQ(r.status, 0) << name << " " << args[0];
    EXPECT_NE(r.err.find("usage: " + name + " "), std::string::npos) << name << "\n" << r.err;
    EXPECT_EQ(r.out.find("Could not open"), std::string::npos) << r.out;
  }
}

TEST_P(HelpText, EveryAcceptedOptionHasItsHelpLine) {
  if (!GetParam().probe) GTEST_SKIP() << "no options besides -h";
#ifdef __SANITIZE_ADDRESS__
  /* Some 50 program starts: a check of the option tables, which the
   * optimised build makes; sanitized starts cost half a second each. */
  GTEST_SKIP() << "option probe runs in the optimised build";
#endif
  const std::string name = GetParam().name;
  const run_result help = run_program(name, {"-h"}, dir);
  ASSERT_EQ(help.status, 0);
  const std::set<std::string> documented = documented_options(help.err);
  EXPECT_TRUE(documented.count("-h")) << help.err;
  std::set<std::string> taken = {"-h"};
  for (char c = 'A'; c <= 'z'; c++) {
    if (!isalpha((unsigned char)c) || c == 'h') continue;
    const std::string option = std::string("-") + c;
    if (accepted(name, option, dir)) taken.insert(option);
  }
  for (const std::string &o : documented)
    if (o.size() > 2 && accepted(name, o, dir)) taken.insert(o);
  EXPECT_EQ(taken, documented) << name << " help:\n" << help.err;
}

/* --version anywhere: one line on stdout with the version and the build's
 * date, status 0; a mistyped long option is named, not opened as a file. */
TEST_P(HelpText, VersionAndUnknownLongOption) {
  const std::string name = GetParam().name;
  const std::regex version("^" + name +
                           R"( version 1\.5 \(built [A-Z][a-z]{2} [1-9][0-9]? [0-9]{4}\)\n$)");
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"--version"}, {dir + "/empty.dat", "--version"}}) {
    const run_result r = run_program(name, args, dir);
    EXPECT_EQ(r.status, 0) << name;
    EXPECT_TRUE(std::regex_match(r.out, version)) << name << ": " << r.out;
  }
  const run_result r = run_program(name, {"--foo"}, dir);
  EXPECT_EQ(r.status, 1) << name;
  EXPECT_NE(r.err.find("Unknown option `--foo'."), std::string::npos) << name << ": " << r.err;
  EXPECT_EQ((r.out + r.err).find("Could not open"), std::string::npos) << name;
}

INSTANTIATE_TEST_SUITE_P(Programs, HelpText, ::testing::ValuesIn(kPrograms),
                         [](const testing::TestParamInfo<Program> &p) {
                           return std::string(p.param.name);
                         });

/* Arguments every chain program refuses, with the usage text where the value
 * is not a whole number, and no result file written. */
TEST(ArgumentRefusals, ValuesThatAreNotWholeNumbersAndUnopenableInputs) {
  const std::string dir = run_temp_dir("args");
  const std::string input = dir + "/in.dat";
  run_write(input, "");
  struct Case {
    const char *program;
    std::vector<std::string> args;
    std::string err; /* start of stderr, or "" */
    std::string out; /* whole stdout */
  };
  const std::string open_dir = "Could not open file " + dir + " . (Is a directory)\n";
  const std::vector<Case> cases = {
      {"Torvex_ring",
       {"-r", "abc", input},
       "Option -r needs an integer value, not \"abc\".\n \n",
       ""},
      {"Torvex_ring", {"-s", "abc", input}, "Option -s needs an integer value, not \"abc\".\n", ""},
      {"Torvex_ring", {"-F", "abc", input}, "Option -F needs an integer value, not \"abc\".\n", ""},
      {"Torvex_ring", {"-T", "12x", input}, "Option -T needs an integer value, not \"12x\".\n", ""},
      {"Torvex_ring", {"-m", "1e3", input}, "Option -m needs an integer value, not \"1e3\".\n", ""},
      {"Torvex_linear", {"-r", "", input}, "Option -r needs an integer value, not \"\".\n", ""},
      {"Torvex_linear",
       {"-F", "5.5", input},
       "Option -F needs an integer value, not \"5.5\".\n",
       ""},
      {"Torvex_identify",
       {"-r", "abc", input},
       "Option -r needs an integer value, not \"abc\".\nusage: Torvex_identify",
       ""},
      {"Torvex_ring", {dir}, open_dir, ""},
      {"Torvex_linear", {dir}, open_dir, ""},
      {"Torvex_identify", {dir}, open_dir, ""},
      {"Sealvo", {dir}, open_dir, ""},
  };
  for (const Case &c : cases) {
    const run_result r = run_program(c.program, c.args, dir);
    EXPECT_EQ(r.status, 1) << c.program << " " << c.args[0];
    EXPECT_EQ(r.out, c.out) << c.program << " " << c.args[0];
    if (!c.err.empty()) {
      EXPECT_EQ(r.err.compare(0, c.err.size(), c.err), 0) << c.program << "\n" << r.err;
      if (c.err.rfind("Could not open", 0) != 0) {
        EXPECT_NE(r.err.find(std::string("usage: ") + c.program + " "), std::string::npos);
      }
    }
    EXPECT_FALSE(run_exists(dir + "/BU__in.dat")) << c.program;
  }
  run_remove_dir(dir);
}
