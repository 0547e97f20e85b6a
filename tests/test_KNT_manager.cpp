/* Run settings, command line, result lines and search brackets. */
#include <gtest/gtest.h>

#include "as_program.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "KNT_arc.h"
#include "KNT_identify.h"
#include "KNT_manager.h"
#include "KNT_traj.h"
#include "manager_fixtures.h"
#include "run.h"

namespace {

// A command line as main() receives it. The strings in words own the characters and argv points
// into them, so an Args must outlive the use of its pointers, and a copy would still point at the
// strings of the object it was made from.
struct Args {
  std::vector<std::string> words;
  std::vector<char *> argv;
  explicit Args(std::vector<std::string> w) : words(std::move(w)) {
    // An empty word is fine here: &s[0] then points at the string's terminating null, which is how
    // a value of "" reaches the parser.
    for (auto &s : words) argv.push_back(&s[0]);
    // The closing null pointer follows the convention for argv and is not counted by argc(), which
    // takes its number from words.
    argv.push_back(nullptr);
  }
  int argc() const { return (int)words.size(); }
  char **data() { return argv.data(); }
};

// Gives each test its own directory with an empty chain.dat in it. The command line tests need an
// input that can be opened, not one with beads in it. Result files and previous-search files are
// put in the same directory, so removing it in TearDown clears them as well.
class ManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = run_temp_dir("mgr");
    input = dir + "/chain.dat";
    run_write(input, "");
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

  /* Defaults, then the command line "prog <opts...> input". */
  param_t parse(std::vector<std::string> opts) {
    // The structure is zeroed before the defaults are set, and the input name goes last on the
    // line. An option given without its value therefore takes the input name as that value. The
    // Args is gone once this returns, so a test may use what p holds itself, such as filename and
    // the streams, but not pointers to the words.
    param_t p{};
    set_default_behaviour(&p);
    opts.insert(opts.begin(), "Torvex_ring");
    opts.push_back(input);
    Args a(opts);
    read_command_line(&p, a.argc(), a.data());
    return p;
  }
  // Both streams are set to null after closing, so a second call on the same settings does
  // nothing. The result streams in search[].fout are not touched here; tests that open them close
  // them on their own.
  static void close_streams(param_t *p) {
    if (p->fin) fclose(p->fin);
    if (p->fin_prev_search) fclose(p->fin_prev_search);
    p->fin = p->fin_prev_search = nullptr;
  }
  std::string dir, input;
};

// Pattern for the stderr of a refused run. The whole message is escaped, so the dots, brackets and
// parentheses in it match only themselves.
std::string failed_re(const std::string &msg) {
  return run_regex_escape("FAILED *** " + msg + " ***");
}

} // namespace

/* ---------------- command line ---------------- */

TEST_F(ManagerTest, FileAloneRunsBottomUpOnlyWithDefaults) {
  param_t p = parse({});
  EXPECT_EQ(p.search_type[0], 1);
  EXPECT_EQ(p.search_type[1], 0);
  EXPECT_EQ(p.search_type[2], 0);
  EXPECT_EQ(p.min_stride, 2);
  EXPECT_EQ(p.simp_sweeps, 4);
  EXPECT_EQ(p.memlen, 1000);
  EXPECT_EQ(p.max_stride, 0);
  // -2 stands for an end that was not given. The settings line prints it as it is, and the bracket
  // functions replace it or leave it depending on the kind of chain.
  EXPECT_EQ(p.arc_start, -2);
  EXPECT_EQ(p.arc_end, -2);
  EXPECT_EQ(p.closure_type, 'H');
  EXPECT_EQ(p.print_conf, 0);
  EXPECT_EQ(p.f_arc_start + p.f_arc_end + p.f_prev_search + p.f_max_stride, 0);
  EXPECT_STREQ(p.filename, input.c_str());
  EXPECT_NE(p.fin, nullptr);
  EXPECT_EQ(p.search[0].arc_id, 'S');
  EXPECT_EQ(p.search[1].arc_id, 'C');
  EXPECT_EQ(p.search[2].arc_id, 'U');
  EXPECT_STREQ(p.search[2].fout_prefix, "UNS_");
  close_streams(&p);
}

TEST_F(ManagerTest, SearchSelectionIsExactlyTheGivenSchemes) {
  struct Case {
    std::vector<std::string> opts;
    int b, t, u;
  };
  // Naming a scheme replaces the default choice instead of adding to it: "-t -u" leaves the
  // bottom-up search off, although it runs when no scheme is named.
  const Case cases[] = {
      {{"-t", "-u"}, 0, 1, 1}, {{"-b"}, 1, 0, 0}, {{"-t"}, 0, 1, 0}, {{"-b", "-t", "-u"}, 1, 1, 1}};
  for (const auto &c : cases) {
    param_t p = parse(c.opts);
    EXPECT_EQ(p.search_type[0], c.b);
    EXPECT_EQ(p.search_type[1], c.t);
    EXPECT_EQ(p.search_type[2], c.u);
    close_streams(&p);
  }
}

/* Options after an input file apply as those before it; the inputs keep
 * their order and the first names the result files. */
TEST_F(ManagerTest, OptionsAndInputFilesComeInAnyOrder) {
  const std::string first = dir + "/first.dat";
  run_write(first, "");
  // parse() appends the fixture's own input, so the words are "-t first.dat -u chain.dat": two
  // inputs with an option between them, and filename has to be the first of the two.
  param_t p = parse({"-t", first, "-u"});
  EXPECT_EQ(p.search_type[0], 0);
  EXPECT_EQ(p.search_type[1], 1);
  EXPECT_EQ(p.search_type[2], 1);
  EXPECT_STREQ(p.filename, first.c_str());
  EXPECT_EQ(p.ninputs, 2); /* the words themselves live in parse()'s argv */
  close_streams(&p);
}

TEST_F(ManagerTest, StrideOptionSetsMinimumStride) {
  struct Case {
    const char *s;
    int max_stride, min_stride;
  };
  // From 64 up the minimum stride is max_stride / 16 in whole numbers: 64 gives 4, 100 gives 6,
  // 2147483647 gives 134217727. Below 64 it stays at the default 2, so 63 gives 2 although 63 / 16
  // is 3. The -1 for an unlimited stride keeps 2 as well.
  const Case cases[] = {{"64", 64, 4},
                        {"63", 63, 2},
                        {"100", 100, 6},
                        {"50", 50, 2},
                        {"-1", -1, 2},
                        {"+8", 8, 2},
                        {"2147483647", 2147483647, 134217727}};
  for (const auto &c : cases) {
    param_t p = parse({"-s", c.s});
    EXPECT_EQ(p.max_stride, c.max_stride) << c.s;
    EXPECT_EQ(p.min_stride, c.min_stride) << c.s;
    EXPECT_EQ(p.f_max_stride, 1);
    close_streams(&p);
  }
}

TEST_F(ManagerTest, ValueOptionsAndLaterValuesWin) {
  testing::internal::CaptureStderr();
  // -F comes twice, 3 and then 5, and the later value counts. Stderr is captured because -m prints
  // a warning, and it is compared as a whole, so a further message from another of these options
  // would fail the test.
  param_t p = parse({"-d", "-c", "Q", "-r", "42", "-F", "3", "-T", "7", "-F", "5", "-m", "250"});
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(p.print_conf, 1);
  EXPECT_EQ(p.closure_type, 'Q');
  EXPECT_EQ(p.seed, 42);
  EXPECT_EQ(p.arc_start, 5);
  EXPECT_EQ(p.arc_end, 7);
  EXPECT_EQ(p.f_arc_start, 1);
  EXPECT_EQ(p.f_arc_end, 1);
  EXPECT_EQ(p.memlen, 250);
  EXPECT_EQ(err,
            "Warning: Memory will be allocated to store 250 beads.\n"
            "Segmentation faults may result if the memory is not sufficient\n");
  close_streams(&p);
}

TEST_F(ManagerTest, ClosureOptionFollowedByFileTakesTheFileNameTwice) {
  // With parse() adding the input, the words are "-c <input>". The path is read as the value of
  // -c, whose first character becomes the closure letter, and it still counts as the input file.
  param_t p = parse({"-c"});
  EXPECT_EQ(p.closure_type, input[0]);
  EXPECT_STREQ(p.filename, input.c_str());
  close_streams(&p);
}

/* The help in-process: the same text as the programs print (their -h is
 * tested end to end), here with the test's own name in the usage line. */
std::string help_text() {
  testing::internal::CaptureStderr();
  print_help();
  return testing::internal::GetCapturedStderr();
}

TEST_F(ManagerTest, HelpTextNamesTheProgramAndEveryOption) {
  const std::string err = help_text();
  /* Build date with single blanks ("Jan 5 2027"), then the fixed text. */
  std::smatch m;
  ASSERT_TRUE(std::regex_search(err, m, std::regex("^ \n[A-Z][a-z]{2} [1-9][0-9]? [0-9]{4} ")))
      << err.substr(0, 40);
  // The match starts at the beginning of the text, so its length is the offset of what follows the
  // date. The version line is 24 characters long with its newline.
  EXPECT_EQ(err.substr(m.length(), 24), "KNT_manager version 1.5\n");
  EXPECT_NE(err.find("\nusage: test_KNT_manager [options] input_file\n"), std::string::npos);
  EXPECT_EQ(err.find("Quorlin"), std::string::npos);
  /* Only the bottom-up search is on by default. */
  EXPECT_NE(err.find("If no search scheme is specified, only: -b\n"), std::string::npos);
  EXPECT_NE(err.find("\t-b:\t\t Perform bottom-up search. ( DEFAULT )\n"), std::string::npos);
  for (const char *prefix :
       {"\nBU_  [ -b option ]: ", "\nTD_  [ -t option ]: ", "\nUNS_ [ -u option ]: "})
    EXPECT_NE(err.find(prefix), std::string::npos) << prefix;
  for (const char *line :
       {"\t-h:\t\t ", "\t-t:\t\t ", "\t-u:\t\t ", "\t-d:\t\t ", "\t-s <max_stride>:\t ",
        "\t-m <mem_size>:\t ", "\t-r <seed>:\t ", "\t-x <crossings>:\t ", "\t-F <start>:\t ",
        "\t-T <end>:\t ", "\t-P <file>:\t ", "\t-c <letter>:\t "})
    EXPECT_NE(err.find(std::string("\n") + line), std::string::npos) << line;
  /* Two references of three lines each, naming no package or site. */
  const size_t r1 = err.find("\n[1] "), r2 = err.find("\n[2] ");
  ASSERT_NE(r1, std::string::npos);
  ASSERT_NE(r2, std::string::npos);
  // r1 stands on the newline before "[1]" and r2 on the one before "[2]". The range holds the
  // first of these but not the second, so three newlines mean three lines: the one before the
  // entry and the ends of its first two lines.
  EXPECT_EQ(std::count(err.begin() + r1, err.begin() + r2, '\n'), 3);
  EXPECT_EQ(err.find("http"), std::string::npos);
  EXPECT_EQ(err.find("www"), std::string::npos);
}

TEST_F(ManagerTest, HelpAnywhereEndsWithStatusZero) {
  const std::vector<std::vector<std::string>> lines = {{"-h"}, {"-b", "-h"}, {"-r", "1", "-h"}};
  // EXPECT_EXIT runs the statement in a child process, so the exit() behind -h ends that child and
  // the loop goes on.
  for (const auto &opts : lines)
    EXPECT_EXIT(torvex_test::as_program([&] { parse(opts); }), testing::ExitedWithCode(0),
                "usage: Torvex_ring");
  /* After the file name too, and before a missing file. */
  auto run = [](std::vector<std::string> words) {
    // Takes the command line exactly as given, without the program name and the input that parse()
    // adds, so that -h can stand last or in front of a file that does not exist.
    param_t p{};
    set_default_behaviour(&p);
    Args a(words);
    read_command_line(&p, a.argc(), a.data());
  };
  EXPECT_EXIT(torvex_test::as_program([&] {
                run({"Torvex_ring", input, "-h"});
              }),
              testing::ExitedWithCode(0), "usage: Torvex_ring");
  // Status 0 shows that -h is acted on before the missing file is opened, which would end with
  // status 1. The usage line carries the program name without its directory: "usage:
  // bin/Torvex_linear" would not match.
  EXPECT_EXIT(torvex_test::as_program([&] {
                run({"bin/Torvex_linear", "-h", dir + "/missing"});
              }),
              testing::ExitedWithCode(0), "usage: Torvex_linear \\[options\\]");
}

TEST_F(ManagerTest, IntegerValuesAreWholeNumbers) {
  // The whole word has to be a number. Values that a plain strtol or atoi would take in part are
  // refused: "7x", "1.5", "0x10" and " 5" with its leading blank. So are the empty word, a sign
  // alone and a doubled sign. The message repeats the word as typed, in quotes, so that blanks can
  // be seen.
  for (const char *opt : {"-s", "-m", "-r", "-F", "-T"})
    for (const char *bad : {"abc", "7x", "", " 5", "5 ", "1.5", "0x10", "+", "--3"})
      EXPECT_EXIT(torvex_test::as_program([&] {
                    parse({opt, bad});
                  }),
                  testing::ExitedWithCode(1),
                  run_regex_escape(std::string("Option ") + opt +
                                   " needs an integer value, not \"" + bad + "\".\n \n"))
          << opt << " '" << bad << "'";
}

TEST_F(ManagerTest, CommandLineRefusals) {
  // Two kinds of ending are checked in this test. Bad options and values end with status 1, which
  // EXPECT_EXIT asks for exactly. The "FAILED ***" messages are checked with EXPECT_DEATH, which
  // takes any ending other than a normal exit with status 0.
  EXPECT_EXIT(torvex_test::as_program([&] { parse({"-y"}); }), testing::ExitedWithCode(1),
              run_regex_escape("Unknown option `-y'."));
  /* -m and -x take whole numbers in their range; the usage text follows. */
  const struct {
    // The values lie just outside the range where a limit is tested: 0 below, 5793 and 46340
    // above. 99999999999 and 3000000000 do not fit a 32-bit int; they must be reported as typed,
    // not wrapped round to some value inside the range.
    std::vector<std::string> args;
    const char *msg;
  } ranged[] = {
      {{"-m", "0"}, "Option -m takes a whole number from 1 to 5792, got \"0\"."},
      {{"-m", "-5"}, "Option -m takes a whole number from 1 to 5792, got \"-5\"."},
      {{"-m", "99999999999"},
       "Option -m takes a whole number from 1 to 5792, got \"99999999999\"."},
      {{"-m", "5793"}, "Option -m takes a whole number from 1 to 5792, got \"5793\"."},
      {{"-m", "12k"}, "Option -m needs an integer value, not \"12k\"."},
      {{"-x", "0"}, "Option -x takes a whole number from 1 to 46339, got \"0\"."},
      {{"-x", "46340"}, "Option -x takes a whole number from 1 to 46339, got \"46340\"."},
      {{"-x", ""}, "Option -x needs an integer value, not \"\"."},
      {{"-B", "0"}, "Option -B takes a whole number from 1 to 2147483647, got \"0\"."},
      {{"-B", "3000000000"},
       "Option -B takes a whole number from 1 to 2147483647, got \"3000000000\"."},
      {{"-B", "1e3"}, "Option -B needs an integer value, not \"1e3\"."},
  };
  // The group in the pattern lets the match run over line ends, so the usage text may start on a
  // later line than the message.
  for (const auto &c : ranged)
    EXPECT_EXIT(torvex_test::as_program([&] { parse(c.args); }), testing::ExitedWithCode(1),
                run_regex_escape(c.msg) + "\n(.|\n)*usage: ");
  // The ends of the ranges are themselves accepted: parse() would end the test program if -m 5792
  // or -x 46339 were refused. Without -x the limit on crossings stays 0, the value for "not
  // given".
  for (const auto &c :
       {std::make_pair(std::vector<std::string>{"-m", "5792", "-x", "46339"}, 46339),
        std::make_pair(std::vector<std::string>{"-x", "7"}, 7),
        std::make_pair(std::vector<std::string>{}, 0)}) {
    param_t p = parse(c.first);
    EXPECT_EQ(p.max_crossings, c.second);
    close_streams(&p);
  }
  for (const auto &c : {std::make_pair(std::vector<std::string>{"-B", "2147483647"}, 2147483647),
                        std::make_pair(std::vector<std::string>{"-B", "1"}, 1),
                        std::make_pair(std::vector<std::string>{}, 0)}) {
    param_t p = parse(c.first);
    EXPECT_EQ(p.closure_budget, c.second);
    close_streams(&p);
  }
  EXPECT_EXIT(torvex_test::as_program([&] { parse({"-\x01"}); }), testing::ExitedWithCode(1),
              run_regex_escape("Unknown option character `\\x1'."));
  // Both ends are negative here, and the message is about -F: the start is checked before the end.
  EXPECT_DEATH(torvex_test::as_program([&] {
                 parse({"-F", "-3", "-T", "-4"});
               }),
               failed_re("Search starting point (-F) can not be negative."));
  EXPECT_DEATH(torvex_test::as_program([&] {
                 parse({"-T", "-1"});
               }),
               failed_re("Search ending point (-T) can not be negative."));
  EXPECT_DEATH(torvex_test::as_program([&] {
                 parse({"-P", dir + "/missing"});
               }),
               failed_re("Can not open file passed with option -P."));
  /* An overlong -P name is refused, never cut to another file's name. */
  std::string base = dir;
  while (1023 - base.size() - 1 > 250) base += "/" + std::string(200, 'd');
  // The path is spread over nested directories because common file systems allow no more than 255
  // bytes in one name. Levels of 200 characters are added until at most 250 are left for the
  // file's own name.
  std::system(("mkdir -p '" + base + "'").c_str());
  // Makes the path exactly 1023 characters long. If base has grown from 30 to 834 characters, the
  // file name gets 1023 - 834 - 1 = 188 letters, and 834 + 1 + 188 = 1023. longname is one
  // character longer, so cutting it to 1023 would open this file and the run would not be refused.
  const std::string cut = base + "/" + std::string(1023 - base.size() - 1, 'p');
  run_write(cut, "0 3 7 3_1 40 80 40\n");
  ASSERT_TRUE(run_exists(cut)); /* the 1023-character prefix is a file */
  const std::string longname = cut + "p";
  EXPECT_DEATH(torvex_test::as_program([&] {
                 parse({"-P", longname});
               }),
               failed_re("Can not open file passed with option -P."));
  /* The -P file is opened while parsing, before the sign checks. */
  EXPECT_DEATH(torvex_test::as_program([&] {
                 parse({"-F", "-3", "-P", dir + "/missing"});
               }),
               failed_re("Can not open file passed with option -P."));
}

TEST_F(ManagerTest, SecondPreviousSearchFileReplacesTheFirst) {
  run_write(dir + "/p1.dat", "0 3 7 3_1 10 20 10\n");
  run_write(dir + "/p2.dat", "0 3 7 3_1 40 80 40\n");
  // The bracket tells which file is in use. On 200 beads the arc 40..80 of p2.dat is widened by 10
  // on both sides to 30..90, while 10..20 from p1.dat would give another bracket.
  param_t p = parse({"-P", dir + "/p1.dat", "-P", dir + "/p2.dat"});
  EXPECT_STREQ(p.fname_prev_search, (dir + "/p2.dat").c_str());
  testing::internal::CaptureStderr();
  set_search_brackets_linear(&p, 0, 200);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "CONF 0. search brackets: 30 90\n");
  close_streams(&p); /* the first stream was closed by the parser (no leak) */
}

TEST_F(ManagerTest, MissingOrOverlongInputNameIsAnOpenFailure) {
  auto run = [](std::vector<std::string> words) {
    param_t p{};
    set_default_behaviour(&p);
    Args a(words);
    read_command_line(&p, a.argc(), a.data());
  };
  EXPECT_EXIT(torvex_test::as_program([&] {
                run({"Torvex_ring", "-h"});
              }),
              testing::ExitedWithCode(0), "usage: Torvex_ring");
  EXPECT_EXIT(torvex_test::as_program([&] { run({"Torvex_ring"}); }), testing::ExitedWithCode(1),
              "usage: Torvex_ring");
  testing::internal::CaptureStdout();
  // The empty pattern matches whatever is written to stderr, so this checks the exit status alone.
  EXPECT_EXIT(torvex_test::as_program([&] {
                run({"Torvex_ring", "/nonexistent/x.dat"});
              }),
              testing::ExitedWithCode(1), "");
  testing::internal::GetCapturedStdout();
  /* A name of 1024 characters (an existing file) is refused, not cut. */
  std::string longname = dir + "/";
  while (longname.size() < 1024) longname += "a";
  std::string shortname = longname.substr(0, 1023);
  run_write(shortname, ""); /* the truncated name exists */
  EXPECT_EXIT(torvex_test::as_program([&] {
                run({"Torvex_ring", longname});
              }),
              testing::ExitedWithCode(1), "");
}

TEST_F(ManagerTest, PreviousSearchFileSkipsEveryLeadingHashLine) {
  // No header, two lines, and the three-line form that searchManagers_init writes. With the last
  // of these, the result file of one run can be given to the next with -P. The data line must be
  // found behind all three.
  const char *headers[] = {"", "#a\n#b\n",
                           "#Bottom-up search\n#2021-2-19 9:5:3 --  seed: 1\n"
                           "# index Adet_1 Adet_2\t start end length\n"};
  for (const char *h : headers) {
    std::string prev = dir + "/prev.dat";
    run_write(prev, std::string(h) + "0 \t3 7\t3_1\t 40 80 40 \t\n");
    param_t p = parse({"-P", prev});
    EXPECT_EQ(p.f_prev_search, 1);
    EXPECT_STREQ(p.fname_prev_search, prev.c_str());
    testing::internal::CaptureStderr();
    set_search_brackets_linear(&p, 0, 200);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CONF 0. search brackets: 30 90\n");
    close_streams(&p);
  }
}

/* ---------------- settings line ---------------- */

TEST_F(ManagerTest, SettingsLineForms) {
  struct Case {
    std::vector<std::string> opts;
    std::string tail;
  };
  // The tails are spelled out in full because the forms differ in more than the value: the line
  // for an unlimited stride has blanks after its tabs and a second colon after "unlimited". All
  // the cases give -r, as the seed is part of the line.
  const Case cases[] = {
      {{"-r", "5"},
       " seed: 5 \tmax_stride: auto (2%) \tarc_start: -2 \tarc_end: -2 \tclosure: H\n"},
      {{"-r", "5", "-s", "12", "-F", "3", "-c", "Q"},
       " seed: 5 \tmax_stride: 12 \tarc_start: 3 \tarc_end: -2 \tclosure: Q\n"},
      {{"-r", "5", "-s", "-1", "-T", "9"},
       " seed: 5 \t max_stride: unlimited: \t arc_start: -2 \t arc_end: 9 \tclosure: H\n"},
      /* an empty -c keeps the letter, so the line keeps its newline */
      {{"-r", "5", "-c", ""},
       " seed: 5 \tmax_stride: auto (2%) \tarc_start: -2 \tarc_end: -2 \tclosure: H\n"},
  };
  // The date and time change from run to run, so they are matched by shape only and cut off before
  // the comparison. Month and day have no leading zero. str has to stay alive while m is used,
  // because a match holds iterators into the string it was made from.
  const std::regex date("^#[0-9]{4}-[1-9][0-9]?-[1-9][0-9]? [0-9]{1,2}:[0-9]{1,2}:[0-9]{1,2} -- ");
  for (const auto &c : cases) {
    param_t p = parse(c.opts);
    char s[KNTM_SETTINGS_LEN];
    settings2string(s, &p);
    std::string str(s);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(str, m, date)) << str;
    EXPECT_EQ(str.substr(m.length()), c.tail);
    close_streams(&p);
  }
}

TEST_F(ManagerTest, SettingsToStderrListsEnabledSearches) {
  param_t p = parse({"-t", "-u"});
  char s[] = "#settings\n";
  testing::internal::CaptureStderr();
  settings2stderr(s, &p);
  // The bottom-up search is missing from the list because -t and -u switched it off. The names
  // show two underscores: the prefix ends in one, as in "UNS_", and another is put between the
  // prefix and the file name.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "#settings\nPerforming the following knot_searches:\n"
            "Top-down search\nfile prefix: TD__ \n\n"
            "Bottom-up search - no check on complementary arc\nfile prefix: UNS__ \n\n");
  close_streams(&p);
}

/* ---------------- result files ---------------- */

TEST_F(ManagerTest, ResultFilesAreNamedAfterTheInputAndHaveTheHeader) {
  param_t p = parse({"-b", "-u"});
  char s[] = "#2021-2-19 9:5:3 -- settings\n";
  // Opens one result file for each selected search, beside the input and with the prefix before
  // the input's base name: chain.dat gives BU__chain.dat. The header is read back below while the
  // streams are still open, so it has to be flushed as soon as it is written.
  searchManagers_init(&p, s);
  EXPECT_TRUE(run_exists(dir + "/BU__chain.dat"));
  EXPECT_FALSE(run_exists(dir + "/TD__chain.dat"));
  EXPECT_TRUE(run_exists(dir + "/UNS__chain.dat"));
  EXPECT_EQ(run_read(dir + "/UNS__chain.dat"),
            "#Bottom-up search - no check on complementary arc\n"
            "#2021-2-19 9:5:3 -- settings\n"
            "# index Adet_1 Adet_2\t start end length\n");
  // Only the streams of the selected searches are closed. search[1] was not selected and no file
  // was opened for it.
  fclose(p.search[0].fout);
  fclose(p.search[2].fout);
  close_streams(&p);
}

TEST_F(ManagerTest, UnwritableResultDirectoryIsAnOpenFailure) {
  param_t p = parse({});
  // The input was opened normally by parse(); only the name is changed afterwards. The result
  // names are built from filename, so they now lead to a directory that does not exist, and the
  // failure comes from opening the result file.
  std::strcpy(p.filename, "/nonexistent_dir/chain.dat");
  char s[] = "#x\n";
  EXPECT_EXIT(torvex_test::as_program([&] { searchManagers_init(&p, s); }),
              testing::ExitedWithCode(1), "");
  close_streams(&p);
}

namespace {
/* A ring head with found arcs linked behind it (no heap records). */
struct ArcList {
  // The arcs live in the vector, and head.next and the next pointers lead into it. The vector gets
  // its final size before the linking, as growing it later would move the arcs away from under the
  // pointers. For the same reason a list is used where it was built and not copied.
  KNTarc head;
  std::vector<KNTarc> arcs;
  ArcList(int len, const std::vector<std::array<int, 3>> &entries) : head(KNTarc_DEFAULT) {
    head.arc_type = 'R';
    head.len = len;
    arcs.resize(entries.size(), KNTarc_DEFAULT);
    // An entry is the arc's type letter, its start and its end. The length is left out, since the
    // printing functions work it out from the two ends and the length of the chain.
    for (size_t i = 0; i < entries.size(); i++) {
      arcs[i].arc_type = (char)entries[i][0];
      arcs[i].start = entries[i][1];
      arcs[i].end = entries[i][2];
      arcs[i].knot_type = KNTid{1, {3, 7}};
    }
    KNTarc *prev = &head;
    for (auto &a : arcs) {
      prev->next = &a;
      prev = &a;
    }
  }
};
} // namespace

TEST_F(ManagerTest, ResultLinesListOnlyTheirOwnArcs) {
  std::string out = dir + "/line.txt";
  param_t p = parse({});
  searchManager_t sM = BUsearch_DEFAULT;
  sM.fout = fopen(out.c_str(), "w");
  // The bottom-up search owns the arcs marked 'S', so the 'C' arc between them is passed over
  // without leaving a gap in the line. The arc 90..10 runs across bead 0, and its length on 100
  // beads is 10 - 90 + 100 = 20.
  ArcList list(100, {{'S', 90, 10}, {'C', 1, 5}, {'S', 20, 70}});
  print_search_results_ring(&list.head, &sM, 4, &p);
  // A ring without an arc of this search still gets a line with its number. This keeps one line
  // per configuration, which the -P reader relies on.
  ArcList none(100, {{'C', 1, 5}});
  print_search_results_ring(&none.head, &sM, 5, &p);
  print_search_results_unknot(&sM, 6, KNTid{-1, {1, 1}});
  /* Written and flushed: readable before the stream is closed. */
  EXPECT_EQ(run_read(out),
            "4 \t3 7\t3_1\t 90 10 20 \t\t3 7\t3_1\t 20 70 50 \t\n"
            "5 \n"
            "6 \t1 1\tUN\t -1 -1 -1 \n");
  fclose(sM.fout);
  close_streams(&p);
}

TEST_F(ManagerTest, LinearLinesAreInWholeChainNumbers) {
  std::string out = dir + "/line.txt";
  param_t p = parse({"-F", "200"});
  // The searched part is beads 200 to 300, 101 beads, and its arcs are numbered from its own first
  // bead. Adding arc_start turns 5..45 into 205..245 in the file; the length of 40 does not
  // change.
  p.arc_start = 200;
  p.arc_end = 300;
  searchManager_t sM = TDsearch_DEFAULT;
  sM.fout = fopen(out.c_str(), "w");
  ArcList list(101, {{'C', 5, 45}});
  print_search_results_linear(&list.head, &sM, 0, &p);
  EXPECT_EQ(run_read(out), "0 \t3 7\t3_1\t 205 245 40 \t\n");
  fclose(sM.fout);
  close_streams(&p);
}

TEST_F(ManagerTest, ResultLineWithManyArcsIsWrittenWhole) {
  std::string out = dir + "/line.txt";
  param_t p = parse({});
  searchManager_t sM = BUsearch_DEFAULT;
  sM.fout = fopen(out.c_str(), "w");
  std::vector<std::array<int, 3>> entries;
  for (int i = 0; i < 300; i++) entries.push_back({'S', i, i + 1000});
  ArcList list(5000, entries);
  print_search_results_ring(&list.head, &sM, 0, &p);
  fclose(sM.fout);
  std::string text = run_read(out);
  // 300 arcs in one line must give more than 4096 characters, or the test would not show that long
  // lines are written whole.
  ASSERT_GT(text.size(), 1024u * 4);
  auto tok = run_tokens(text);
  // One number for the configuration and then six words for each arc: two determinants, name,
  // start, end and length. Arc i takes words 6i + 1 to 6i + 6, so the end of arc 299 is word 6 *
  // 299 + 5, with the value 299 + 1000.
  ASSERT_EQ(tok.size(), 1u + 6u * 300u);
  EXPECT_EQ(tok[6 * 299 + 5], "1299");
  EXPECT_EQ(tok.back(), "1000");
  close_streams(&p);
}

TEST(ManagerLookup, RectifiedPositionOfABead) {
  // Bead 7 is listed twice and the first position, 2, is the answer. Bead 5 is not listed and
  // gives -1. With len 0 nothing is looked at, so even bead 0 gives -1 although the array still
  // holds it.
  int idx[] = {0, 3, 7, 7, 12};
  KNTarc r = KNTarc_DEFAULT;
  r.len = 5;
  r.index = idx;
  EXPECT_EQ(get_idx_rect_chain(&r, 0), 0);
  EXPECT_EQ(get_idx_rect_chain(&r, 7), 2);
  EXPECT_EQ(get_idx_rect_chain(&r, 12), 4);
  EXPECT_EQ(get_idx_rect_chain(&r, 5), -1);
  r.len = 0;
  EXPECT_EQ(get_idx_rect_chain(&r, 0), -1);
}

/* ---------------- brackets ---------------- */

namespace {
// Settings as the parser leaves them for -F and -T, with -2 for an option not given. The value and
// its flag are set together, because the bracket functions tell a given end from a leftover one by
// the flag.
param_t bracket_param(int F, int T) {
  param_t p{};
  set_default_behaviour(&p);
  if (F != -2) {
    p.arc_start = F;
    p.f_arc_start = 1;
  }
  if (T != -2) {
    p.arc_end = T;
    p.f_arc_end = 1;
  }
  return p;
}
// Writes by size and not up to a null, so a text with a null byte in it arrives whole. The stream
// is rewound for reading, and the temporary file goes away when the caller closes it.
FILE *prev_stream(const std::string &text) {
  FILE *f = tmpfile();
  fwrite(text.data(), 1, text.size(), f);
  rewind(f);
  return f;
}
} // namespace

TEST(ManagerBrackets, RingBracketsFromStartOrEnd) {
  struct Case {
    int F, T, start, end;
  };
  // With -T alone the search starts at the bead after the end, going round the ring: 10 gives 11,
  // and 199 on 200 beads gives 0. Two given ends are kept as they are. With neither, both stay -2,
  // which means the whole ring.
  const Case cases[] = {{50, -2, 50, 50}, {1, -2, 1, 0},    {0, -2, 0, 0},   {-2, 199, 0, 199},
                        {-2, 10, 11, 10}, {10, 60, 10, 60}, {-2, -2, -2, -2}};
  for (const auto &c : cases) {
    param_t p = bracket_param(c.F, c.T);
    set_search_brackets_ring(&p, 0, 200);
    EXPECT_EQ(p.arc_start, c.start) << c.F << " " << c.T;
    EXPECT_EQ(p.arc_end, c.end) << c.F << " " << c.T;
  }
}

TEST(ManagerBrackets, RingRefusals) {
  struct Case {
    int F, T;
    const char *msg;
  };
  // Beads are numbered from 0, so 200 is the first number outside a ring of 200. The checks come
  // before a missing end is filled in, which is why the message shows -2 for it.
  const Case cases[] = {
      {200, -2,
       "Out of boundaries search starting point. (configuration 4, 200 beads, bracket "
       "200..-2)\n"},
      {-2, 200,
       "Out of boundaries search ending point. (configuration 4, 200 beads, bracket "
       "-2..200)\n"},
      {0, 250,
       "Out of boundaries search ending point. (configuration 4, 200 beads, bracket "
       "0..250)\n"}};
  for (const auto &c : cases) {
    param_t p = bracket_param(c.F, c.T);
    EXPECT_DEATH(torvex_test::as_program([&] { set_search_brackets_ring(&p, 4, 200); }),
                 failed_re(c.msg));
  }
  /* With the input file's name. */
  param_t p = bracket_param(200, -2);
  strcpy(p.filename, "runs/traj.dat");
  EXPECT_DEATH(torvex_test::as_program([&] { set_search_brackets_ring(&p, 7, 150); }),
               failed_re("Out of boundaries search starting point. (configuration 7 of "
                         "runs/traj.dat, 150 beads, bracket 200..-2)\n"));
}

TEST(ManagerBrackets, RingWithoutBracketsIgnoresAStaleEnd) {
  /* Left by a 1000-bead ring; the next ring has 500 beads. */
  param_t p = bracket_param(-2, -2);
  p.arc_start = 0;
  p.arc_end = 999;
  // With both flags clear, the values 0 and 999 are not the user's and must not be checked against
  // 500 beads. A refusal would end the test program, so returning at all is the result that
  // counts.
  set_search_brackets_ring(&p, 1, 500);
  SUCCEED();
}

TEST(ManagerBrackets, RingPreviousSearchWidensAndClipsTheEnd) {
  struct Case {
    const char *line;
    int start, end;
  };
  // Both ends move outwards by a twentieth of the ring's length, 10 beads here, whatever the
  // length of the arc. An end that would leave 0..199 stops there instead of going round: 5 - 10
  // gives 0 and 190 + 10 gives 199. An arc already across bead 0 keeps its direction, 190..10
  // becoming 180..20. The last line shows that the word after the two ends need not be a number.
  const Case cases[] = {{"3 \t3 7\t3_1\t 40 80 40 \t\n", 30, 90},
                        {"3 \t3 7\t3_1\t 5 80 75 \t\n", 0, 90},
                        {"3 \t3 7\t3_1\t 150 190 40 \t\n", 140, 199}, /* 200 -> 199 */
                        {"3 \t3 7\t3_1\t 150 195 45 \t\n", 140, 199},
                        {"3 \t3 7\t3_1\t 190 10 20 \t\n", 180, 20}, /* across bead 0 */
                        {"3 3 7 3_1 40 80 x\n", 30, 90}};
  for (const auto &c : cases) {
    // -F and -T are given as well, for the whole ring, and the arc of the previous search takes
    // their place.
    param_t p = bracket_param(0, 199);
    p.f_prev_search = 1;
    p.fin_prev_search = prev_stream(c.line);
    testing::internal::CaptureStderr();
    set_search_brackets_ring(&p, 3, 200);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(p.arc_start, c.start) << c.line;
    EXPECT_EQ(p.arc_end, c.end) << c.line;
    EXPECT_NE(err.find("CONF 3. search brackets: "), std::string::npos);
    fclose(p.fin_prev_search);
  }
}

/* Lines without an arc leave the configuration to -F/-T or the whole ring. */
TEST(ManagerBrackets, PreviousLinesWithoutAnArc) {
  for (const char *line : {"3 \t1 1\tUN\t -1 -1 -1 \n", "3 \n", "3 \t0 0\t??\t\n"}) {
    // Without -F and -T both ends stay -2 and bracket_given() is 0; with 10 and 60 these apply
    // unchanged. Either way the line has been read, and stderr says that it held no arc.
    for (int F : {-2, 10}) {
      param_t p = bracket_param(F, F == -2 ? -2 : 60);
      p.f_prev_search = 1;
      p.fin_prev_search = prev_stream(line);
      testing::internal::CaptureStderr();
      set_search_brackets_ring(&p, 3, 200);
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(p.arc_start, F) << line;
      EXPECT_EQ(p.arc_end, F == -2 ? -2 : 60) << line;
      EXPECT_EQ(bracket_given(&p), F == -2 ? 0 : 1) << line;
      EXPECT_NE(err.find("CONF 3. no arc in the previous search\n"), std::string::npos);
      fclose(p.fin_prev_search);
    }
  }
}

/* -F is checked against each ring as given, not against the bracket -P
 * gave the ring before: 100 beads with an arc near its end, then 40. */
TEST(ManagerBrackets, PreviousBracketIsPerConfiguration) {
  param_t p = bracket_param(0, -2);
  p.f_prev_search = 1;
  // Each call takes the next line, and the number at its start has to be that of the configuration
  // asked for. The margin follows the ring: 100 / 20 = 5 turns 60..90 into 55..95, and 40 / 20 = 2
  // turns 10..30 into 8..32. Checking the 55 left by the first ring against the 40 beads of the
  // second would refuse a valid -F 0.
  p.fin_prev_search = prev_stream("0 \t3 7\t3_1\t 60 90 30 \t\n1 \n2 \t3 7\t3_1\t 10 30 20 \t\n");
  testing::internal::CaptureStderr();
  set_search_brackets_ring(&p, 0, 100);
  EXPECT_EQ(p.arc_start, 55);
  EXPECT_EQ(p.arc_end, 95);
  set_search_brackets_ring(&p, 1, 40);
  EXPECT_EQ(p.arc_start, 0); /* -F 0 alone: the whole ring from bead 0 */
  EXPECT_EQ(p.arc_end, 0);
  set_search_brackets_ring(&p, 2, 40);
  EXPECT_EQ(p.arc_start, 8);
  EXPECT_EQ(p.arc_end, 32);
  testing::internal::GetCapturedStderr();
  fclose(p.fin_prev_search);
}

TEST(ManagerBrackets, PreviousSearchRefusals) {
  struct Case {
    std::string text;
    std::string msg;
  };
  const std::string place = " (configuration 0, 200 beads, bracket ";
  const std::string prev =
      "Error reading knot position input file (configuration 0, file prev.dat)";
  const std::string arc =
      "Arc of the previous search does not fit the chain (configuration 0, "
      "200 beads, arc ";
  // Two refusals are told apart: a line that can be read but whose arc is outside the chain, and a
  // line that cannot be used at all. Numbers too large for an int are held at its limits, so they
  // are reported as outside the chain. The text with a null byte is given its length, 20, because
  // a string made from the bare literal would end at that byte.
  const Case cases[] = {{"0 \t3 7\t3_1\t 150 205 55 \t\n", arc + "150..205, file prev.dat)"},
                        {"0 3 7 3_1 40 99999999999 x\n", arc + "40..2147483647, file prev.dat)"},
                        {"0 3 7 3_1 -99999999999 80 x\n", arc + "-2147483648..80, file prev.dat)"},
                        {"0 \t3 7\t3_1\t 8990 9020 30 \t\n", arc + "8990..9020, file prev.dat)"},
                        {"7 3 7 3_1 40 80\n", prev},
                        {"7 3 7\n", prev},
                        {"", prev},
                        /* the line of another configuration, or no index */
                        {"7 \t3 7\t3_1\t 40 80 40 \t\n", prev},
                        {"1 \n", prev},
                        {"x 3 7 3_1 40 80 40\n", prev},
                        /* arc ends that are not whole numbers */
                        {"0 3 7 3_1 abc 80 40\n", prev},
                        {"0 3 7 3_1 50xyz 80 30\n", prev},
                        {"0 3 7 3_1 40 80.5 40\n", prev},
                        /* binary bytes */
                        {std::string("0 3 7 3_1 40\0 80 40\n", 20), prev},
                        {"0 3 7 3_1 40 80 \x01\n", prev},
                        {"0 3 7 \xff\xfe 40 80 40\n", prev}};
  for (const auto &c : cases) {
    param_t p = bracket_param(0, 199);
    // The name is set by hand, as the stream does not come from the parser and the messages quote
    // the file.
    strcpy(p.fname_prev_search, "prev.dat");
    p.f_prev_search = 1;
    p.fin_prev_search = prev_stream(c.text);
    EXPECT_DEATH(torvex_test::as_program([&] { set_search_brackets_ring(&p, 0, 200); }),
                 failed_re(c.msg))
        << c.text;
    fclose(p.fin_prev_search);
  }
}

TEST(ManagerBrackets, LinearBrackets) {
  struct Case {
    int F, T, start, end;
  };
  // Unlike a ring, a linear chain has both missing ends filled in, with bead 0 and the last bead,
  // here 99.
  const Case cases[] = {{-2, -2, 0, 99}, {30, -2, 30, 99}, {-2, 20, 0, 20}, {10, 99, 10, 99}};
  for (const auto &c : cases) {
    param_t p = bracket_param(c.F, c.T);
    set_search_brackets_linear(&p, 0, 100);
    EXPECT_EQ(p.arc_start, c.start);
    EXPECT_EQ(p.arc_end, c.end);
  }
  /* A -P arc is the bracket, widened and kept within the chain, with or
   * without -F/-T; without an arc -F/-T or the whole chain apply. */
  for (int T : {-2, 150}) {
    param_t p = bracket_param(-2, T);
    p.f_prev_search = 1;
    p.fin_prev_search = prev_stream("0 \t3 7\t3_1\t 40 80 40 \t\n1 \t3 7\t3_1\t 150 195 45 \n2 \n");
    testing::internal::CaptureStderr();
    set_search_brackets_linear(&p, 0, 200);
    EXPECT_EQ(p.arc_start, 30);
    EXPECT_EQ(p.arc_end, 90);
    set_search_brackets_linear(&p, 1, 200);
    EXPECT_EQ(p.arc_start, 140);
    EXPECT_EQ(p.arc_end, 199);
    set_search_brackets_linear(&p, 2, 200);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(p.arc_start, 0);
    EXPECT_EQ(p.arc_end, T == -2 ? 199 : 150);
    fclose(p.fin_prev_search);
  }
  /* A linear arc must run forwards inside the chain. */
  param_t q = bracket_param(-2, -2);
  strcpy(q.fname_prev_search, "prev.dat");
  q.f_prev_search = 1;
  // On a ring 80..40 would be an arc across bead 0; a linear chain has no such way round.
  q.fin_prev_search = prev_stream("0 \t3 7\t3_1\t 80 40 40 \t\n");
  EXPECT_DEATH(torvex_test::as_program([&] { set_search_brackets_linear(&q, 0, 200); }),
               failed_re("Arc of the previous search does not fit the chain (configuration 0, "
                         "200 beads, arc 80..40, file prev.dat)"));
  fclose(q.fin_prev_search);
}

TEST(ManagerBrackets, LinearRefusals) {
  struct Case {
    int F, T;
    const char *msg;
  };
  // The missing end is filled in before the checks, so the messages show 0..100 and 99..99 where
  // the ring's show -2. -F 99 alone is refused on 100 beads because the last bead would be both
  // start and end.
  const Case cases[] = {{30, 20,
                         "Invalid values for polymer portion to search: end <= start! "
                         "(configuration 0, 100 beads, bracket 30..20)"},
                        {-2, 100,
                         "End of specified search region out of boundaries. (configuration 0, "
                         "100 beads, bracket 0..100)"},
                        {-5, 50,
                         "start of specified search region out of boundaries. (configuration 0, "
                         "100 beads, bracket -5..50)"},
                        {99, -2,
                         "Invalid values for polymer portion to search: end <= start! "
                         "(configuration 0, 100 beads, bracket 99..99)"}};
  for (const auto &c : cases) {
    param_t p = bracket_param(c.F, c.T);
    EXPECT_DEATH(torvex_test::as_program([&] { set_search_brackets_linear(&p, 0, 100); }),
                 failed_re(c.msg));
  }
}

/* An option both kinds of program take means the same in both: the same row
 * but for its help line, the same setting from the same value. */
TEST(ManagerSharedOptions, LocatorsAndIdentifyTakeThemAlike) {
  // One option as the command line reader hands it on: its code, its text and, for the options
  // that take a whole number, the value already converted. num is 0 for the others, and text is
  // null for 'q', which takes no value.
  struct Given {
    int code;
    const char *text;
    int num;
  };
  const Given given[] = {{'r', "17", 17},
                         {'x', "40", 40},
                         {'j', "2", 2},
                         {'f', "xyz", 0},
                         {'n', "7", 7},
                         {'o', "t.tsv", 0},
                         {'q', nullptr, 0},
                         {KNTM_OPT_SUMMARY, "s.txt", 0},
                         {KNTM_OPT_OUTDIR, "out", 0},
                         {KNTM_OPT_NAME, "simplest", 0},
                         {KNTM_OPT_CHAIN, "B", 0},
                         {KNTSO_OPT_MODEL, "2", 0},
                         {KNTM_OPT_GAPS, "split", 0}};
  const KNTCLI_program prog = {"Torvex_test", nullptr, 0, false, false, nullptr};
  param_t set[2];
  const KNTM_program kinds[2] = {KNTM_LOCATOR, KNTM_IDENTIFY};
  for (int k = 0; k < 2; k++) {
    set_default_behaviour(&set[k]);
    for (const Given &g : given) {
      const KNTCLI_option row = KNTM_shared_option(kinds[k], g.code);
      const KNTCLI_option locator_row = KNTM_shared_option(KNTM_LOCATOR, g.code);
      EXPECT_EQ(row.code, g.code);
      EXPECT_EQ(row.kind, locator_row.kind) << g.code;
      // EXPECT_STREQ holds a null pointer and "" to be different, so a missing name or argument is
      // turned into "" on both sides.
      EXPECT_STREQ(row.name ? row.name : "", locator_row.name ? locator_row.name : "");
      EXPECT_STREQ(row.arg ? row.arg : "", locator_row.arg ? locator_row.arg : "");
      // The return value says whether the code belongs to the shared options. False, as for the
      // locators' own options below, leaves the option to the calling program.
      EXPECT_TRUE(KNTM_apply_shared_option(&set[k], &prog, kinds[k], g.code, g.text, g.num));
    }
    /* the locators' own options are not shared */
    for (int own : std::vector<int>{'s', 'm', 'B', 'P', 'e', 'c', KNTM_OPT_MAP})
      EXPECT_FALSE(KNTM_apply_shared_option(&set[k], &prog, kinds[k], own, "1", 1)) << own;
  }
  // The locator's settings are compared with fixed values and the other program's with the
  // locator's. Comparing only the two with each other would miss an option that has no effect in
  // either.
  EXPECT_EQ(set[0].seed, 17);
  EXPECT_EQ(set[0].max_crossings, 40);
  EXPECT_EQ(set[0].workers, 2);
  EXPECT_EQ(set[0].chain_len, 7);
  EXPECT_EQ(set[0].quiet, 1);
  EXPECT_STREQ(set[0].table_name, "t.tsv");
  EXPECT_EQ(set[0].structure.chains, std::vector<std::string>{"B"});
  EXPECT_TRUE(set[0].structure.split_gaps);
  for (const param_t *p : {&set[0], &set[1]}) {
    EXPECT_EQ(p->in_format, KNTT_XYZ);
    EXPECT_EQ(p->f_format, 1);
    EXPECT_EQ(p->name_rule, KNTID_NAME_SIMPLEST);
    EXPECT_STREQ(p->summary_name, "s.txt");
    EXPECT_STREQ(p->outdir, "out");
    EXPECT_EQ(p->structure.models, std::vector<std::string>{"2"});
  }
  EXPECT_EQ(set[1].seed, set[0].seed);
  EXPECT_EQ(set[1].max_crossings, set[0].max_crossings);
  EXPECT_EQ(set[1].workers, set[0].workers);
  EXPECT_EQ(set[1].chain_len, set[0].chain_len);
  EXPECT_EQ(set[1].quiet, set[0].quiet);
  EXPECT_STREQ(set[1].table_name, set[0].table_name);
  EXPECT_EQ(set[1].structure.chains, set[0].structure.chains);
  EXPECT_EQ(set[1].structure.split_gaps, set[0].structure.split_gaps);
}
