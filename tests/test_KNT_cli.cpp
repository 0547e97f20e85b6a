/* Command-line helpers: integer values, option lines, input files. */
#include <gtest/gtest.h>

#include "as_program.h"

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "KNT_cli.h"
#include "run.h"

TEST(CliIntegers, WholeTextOrNothing) {
  struct Case {
    const char *text;
    bool ok;
    int value;   /* strict value when ok */
    int leading; /* lenient value, for file tokens */
  };
  // The two readers part on damaged text: "7x" is refused by the strict one and gives 7 leniently,
  // and 2147483648 is refused or held at INT_MAX. Neither skips a leading blank, so " 5" yields a
  // lenient 0.
  const Case cases[] = {
      {"0", true, 0, 0},
      {"42", true, 42, 42},
      {"+7", true, 7, 7},
      {"-5", true, -5, -5},
      {"007", true, 7, 7},
      {"2147483647", true, INT_MAX, INT_MAX},
      {"-2147483648", true, INT_MIN, INT_MIN},
      {"2147483648", false, 0, INT_MAX},
      {"4294967295", false, 0, INT_MAX},
      {"99999999999", false, 0, INT_MAX},
      {"-99999999999", false, 0, INT_MIN},
      {"99999999999999999999999", false, 0, INT_MAX},
      {"", false, 0, 0},
      {"abc", false, 0, 0},
      {"7x", false, 0, 7},
      {"1.5", false, 0, 1},
      {"1e3", false, 0, 1},
      {"0x10", false, 0, 0},
      {" 5", false, 0, 0},
      {"5 ", false, 0, 5},
      {"+", false, 0, 0},
      {"--3", false, 0, 0},
      {"- 3", false, 0, 0},
  };
  for (const Case &c : cases) {
    // The start value appears nowhere in the table, so finding it afterwards proves that a refused
    // text wrote nothing.
    int v = -123;
    EXPECT_EQ(KNTCLI_int(c.text, &v), c.ok) << "'" << c.text << "'";
    EXPECT_EQ(v, c.ok ? c.value : -123) << "'" << c.text << "'"; /* untouched on refusal */
    EXPECT_EQ(KNTCLI_leading_int(c.text), c.leading) << "'" << c.text << "'";
  }
}

TEST(CliHelp, OptionLinesAndSynopsisFollowTheTable) {
  // A code such as 300, beyond the range of a character, marks an option with a long name alone; a
  // null name marks one with a letter alone.
  const KNTCLI_option opts[] = {
      {'r', nullptr, KNTCLI_INT, "seed", "the seed."},
      {'q', nullptr, KNTCLI_FLAG, nullptr, "quiet."},
      {300, "summary", KNTCLI_TEXT, "file", "table."},
      {'o', "output", KNTCLI_TEXT, "file", "out."},
  };
  char *buf = nullptr;
  size_t len = 0;
  FILE *f = open_memstream(&buf, &len);
  KNTCLI_print_options(f, opts, 4);
  fputs("|", f);
  // The synopsis shows one form per option and prefers the letter: -o appears without --output,
  // while summary has no letter and keeps its long name.
  KNTCLI_print_synopsis(f, opts, 4);
  // The stream must be closed before buf and len are read, as open_memstream brings them up to
  // date on a flush or close.
  fclose(f);
  EXPECT_EQ(std::string(buf, len),
            "\t-r <seed>:\t the seed.\n"
            "\t-q:\t\t quiet.\n"
            "\t--summary <file>:\t table.\n"
            "\t-o, --output <file>:\t out.\n"
            "| [-r seed] [-q] [--summary file] [-o file]");
  free(buf);
}

/* The message itself is checked by the programs' tests (it goes to stdout). */
TEST(CliInput, DirectoriesMissingFilesAndLongNamesAreRefused) {
  const std::string dir = run_temp_dir("cli");
  const std::string file = dir + "/x.dat";
  // An empty file is enough to open successfully: the helper judges whether the path can be read,
  // not what it contains.
  run_write(file, "");
  FILE *fp = KNTCLI_open_input(file.c_str());
  ASSERT_NE(fp, nullptr);
  fclose(fp);
  std::string longname = dir + "/" + std::string(1100, 'a');
  for (const std::string &name : {dir, dir + "/missing.dat", longname}) {
    // EXPECT_EXIT matches its pattern against stderr, so the empty pattern leaves the message
    // unchecked and exit code 1 is what counts.
    EXPECT_EXIT(torvex_test::as_program([&] { KNTCLI_open_input(name.c_str()); }),
                testing::ExitedWithCode(1), "")
        << name.substr(0, 60);
  }
  // The refused calls end in child processes, so this process goes on and still removes the
  // directory.
  run_remove_dir(dir);
}

TEST(CliNames, ProgramNameDropsTheDirectory) {
  EXPECT_STREQ(KNTCLI_program_name("/usr/bin/Torvex_ring"), "Torvex_ring");
  EXPECT_STREQ(KNTCLI_program_name("Sealvo"), "Sealvo");
  // A missing name gives an empty string, not null, so the result can be printed directly.
  EXPECT_STREQ(KNTCLI_program_name(nullptr), "");
}

/* The word a program opens as its input before it looks at its options. */
TEST(CliOperands, FirstWordThatIsNoOptionNorItsValue) {
  // The search needs this table to tell values from operands: after -r or -o the next word is a
  // value, after -b it is not.
  const KNTCLI_option opts[] = {{'b', nullptr, KNTCLI_FLAG, nullptr, "flag"},
                                {'r', nullptr, KNTCLI_INT, "seed", "seed"},
                                {'o', nullptr, KNTCLI_PATH, "file", "table"},
                                {1000, "summary", KNTCLI_PATH, "file", "summary"}};
  const KNTCLI_program prog = {"p", opts, 4, false, false, nullptr};
  struct Case {
    std::vector<std::string> words;
    const char *first; /* null: none */
  };
  // In "-br1" the flag b is followed by r with its value attached, so the next word is already the
  // operand. A lone "-" counts as an operand, and after "--" even a word with a leading dash does.
  const Case cases[] = {
      {{"in.dat"}, "in.dat"},
      {{"-r", "1", "in.dat", "-o", "t.tsv"}, "in.dat"},
      {{"-br1", "in.dat"}, "in.dat"},
      {{"-b", "-r", "1", "-"}, "-"},
      {{"--summary", "s.tsv", "in.dat"}, "in.dat"},
      {{"--summary=s.tsv", "in.dat"}, "in.dat"},
      {{"--sum", "s.tsv", "in.dat"}, "in.dat"}, /* a prefix of one name, as getopt_long takes it */
      {{"--summary", "-r", "1", "in.dat"}, "in.dat"}, /* a forgotten value takes no word */
      {{"-o", "t.tsv"}, nullptr},
      {{"--", "-x.dat"}, "-x.dat"},
      {{"-y", "1", "in.dat"}, nullptr}, /* unknown: its value cannot be told */
  };
  for (const Case &c : cases) {
    std::vector<char *> argv = {const_cast<char *>("p")};
    // The loop variable has to be a reference: argv keeps pointers into the strings of c.words,
    // and those of a copy would dangle after each pass.
    for (const std::string &w : c.words) argv.push_back(const_cast<char *>(w.c_str()));
    const char *got = KNTCLI_first_operand(&prog, (int)argv.size(), argv.data());
    if (c.first == nullptr)
      EXPECT_EQ(got, nullptr) << c.words[0];
    else
      EXPECT_STREQ(got, c.first) << c.words[0];
  }
}

TEST(CliOutputs, OutdirPlacesNamesWithoutAFolder) {
  // The folder is put before bare names; a name that already has a folder, such as a/k.tsv, stays
  // as it is, and an empty folder counts as none given.
  EXPECT_EQ(KNTCLI_output_path("k.tsv", "out"), "out/k.tsv");
  EXPECT_EQ(KNTCLI_output_path("k.tsv", "out/"), "out/k.tsv");
  EXPECT_EQ(KNTCLI_output_path("a/k.tsv", "out"), "a/k.tsv");
  EXPECT_EQ(KNTCLI_output_path("k.tsv", ""), "k.tsv");
  EXPECT_EQ(KNTCLI_output_path("k.tsv", nullptr), "k.tsv");
  // Without an output folder the results go beside the input, or to "." when its name has no
  // folder; a given folder wins over both.
  EXPECT_EQ(KNTCLI_result_dir("runs/x.dat", nullptr), "runs");
  EXPECT_EQ(KNTCLI_result_dir("x.dat", ""), ".");
  EXPECT_EQ(KNTCLI_result_dir("runs/x.dat", "out"), "out");
  EXPECT_EQ(KNTCLI_result_dir("-", nullptr), ".");
  // Standard input under a device path has no folder of its own to write to, so the answer is "."
  // and not /dev.
  EXPECT_EQ(KNTCLI_result_dir("/dev/stdin", nullptr), ".");
  EXPECT_EQ(KNTCLI_result_dir("/proc/self/fd/0", nullptr), ".");
}
