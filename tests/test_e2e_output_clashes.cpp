/* No run may write over a file it reads or another file it writes: such a
 * run is refused before anything is opened for writing, so every file in
 * the directory stays as it was. A -P line that does not belong to its
 * configuration is refused too. */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "manager_fixtures.h"
#include "run.h"

namespace {

/* Name -> content of every file in dir. */
std::map<std::string, std::string> snapshot(const std::string &dir) {
  std::map<std::string, std::string> files;
  DIR *d = opendir(dir.c_str());
  if (d == nullptr) return files;
  while (dirent *e = readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") files[name] = run_read(dir + "/" + name);
  }
  closedir(d);
  return files;
}

const char *const kNoName = "Could not open file  . (No such file or directory)\n";
const char *const kPrev = "#h1\n#h2\n#h3\n0 \t1 1\tUN\t -1 -1 -1 \n1 \t1 1\tUN\t -1 -1 -1 \n";

struct Case {
  const char *program;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> extra; /* files made first ("copy": r.dat) */
  int status;
  std::string message;             /* on stderr */
  const char *hard_link = nullptr; /* made first: a second name of BU__r.dat */
};

TEST(OutputClashes, RefusedBeforeAnythingIsWritten) {
  std::string rings, chains;
  mgr_append_config(&rings, mgr_circle_ring(60), true);
  mgr_append_config(&rings, mgr_circle_ring(70), true);
  mgr_append_config(&chains, mgr_arc_linear(60), false);
  const std::string frame = "FAILED *** Error reading knot position input file (configuration ";
  const Case cases[] = {
      /* the -P file as table or summary */
      {"Torvex_ring",
       {"-r", "1", "-P", "pp.dat", "-o", "pp.dat", "r.dat"},
       {},
       1,
       "Output file pp.dat is the -P file.\n"},
      {"Torvex_ring",
       {"-r", "1", "-P", "pp.dat", "--summary", "./pp.dat", "r.dat"},
       {},
       1,
       "Output file ./pp.dat is the -P file.\n"},
      /* a result file of this run as table or summary, made or not yet */
      {"Torvex_ring",
       {"-r", "1", "-o", "BU__r.dat", "r.dat"},
       {{"BU__r.dat", "old\n"}},
       1,
       "Output file BU__r.dat is one of the result files.\n"},
      {"Torvex_ring",
       {"-t", "-r", "1", "--summary", "sub/../TD__r.dat", "r.dat"},
       {{"sub/x", ""}},
       1,
       "Output file sub/../TD__r.dat is one of the result files.\n"},
      {"Torvex_linear",
       {"-r", "1", "-o", "BU__c.dat", "c.dat"},
       {},
       1,
       "Output file BU__c.dat is one of the result files.\n"},
      {"Torvex_ring",
       {"-r", "1", "-o", "hard.dat", "r.dat"},
       {{"BU__r.dat", "old\n"}},
       1,
       "Output file hard.dat is one of the result files.\n",
       "hard.dat"},
      /* one name for table and summary */
      {"Torvex_ring",
       {"-r", "1", "-o", "t.tsv", "--summary", "t.tsv", "r.dat"},
       {},
       1,
       "Output file t.tsv is given both to -o and to --summary.\n"},
      {"Torvex_identify",
       {"-r", "1", "-o", "t.tsv", "--summary", "./t.tsv", "r.dat"},
       {},
       1,
       "Output file t.tsv is given both to -o and to --summary.\n"},
      {"Torvex_identify",
       {"-r", "1", "-o", "t.tsv", "--summary", "t.tsv", "r.dat"},
       {{"t.tsv", "old\n"}},
       1,
       "Output file t.tsv is given both to -o and to --summary.\n"},
      /* a later input named like a result file */
      {"Torvex_ring",
       {"-r", "1", "r.dat", "BU__r.dat"},
       {{"BU__r.dat", "copy"}},
       1,
       "Result file ./BU__r.dat is one of the input files.\n"},
      /* the same through --outdir */
      {"Torvex_ring",
       {"-r", "1", "--outdir", "sub", "-o", "BU__r.dat", "r.dat"},
       {{"sub/x", ""}},
       1,
       "Output file sub/BU__r.dat is one of the result files.\n"},
      {"Torvex_ring",
       {"-r", "1", "--outdir", "sub", "r.dat", "sub/BU__r.dat"},
       {{"sub/BU__r.dat", "copy"}},
       1,
       "Result file sub/BU__r.dat is one of the input files.\n"},
      {"Torvex_identify",
       {"-r", "1", "--outdir", ".", "-o", "r.dat", "r.dat"},
       {},
       1,
       "Output file ./r.dat is one of the input files.\n"},
      /* bad -P lines: index, arc numbers, binary bytes */
      {"Torvex_ring",
       {"-r", "1", "-P", "q.dat", "r.dat"},
       {{"q.dat", "1 3 7 3_1 10 40 30\n"}},
       1,
       frame + "0, file q.dat) ***"},
      {"Torvex_ring",
       {"-r", "1", "-P", "q.dat", "r.dat"},
       {{"q.dat", "0 3 7 3_1 abc 40 30\n"}},
       1,
       frame + "0, file q.dat) ***"},
      {"Torvex_ring",
       {"-r", "1", "-P", "q.dat", "r.dat"},
       {{"q.dat", "0 \n1 3 7 3_1 50xyz 60 10\n"}},
       1,
       frame + "1, file q.dat) ***"},
      {"Torvex_linear",
       {"-r", "1", "-P", "q.dat", "c.dat"},
       {{"q.dat", std::string("0 3 7 3_1 10\0\x01 40 30\n", 20)}},
       1,
       frame + "0, file q.dat) ***"},
      /* an empty output name: refused alike by the programs sharing the option */
      {"Torvex_identify", {"-r", "1", "-o", "", "r.dat"}, {}, 1, kNoName},
      {"Torvex_identify", {"-r", "1", "--summary", "", "r.dat"}, {}, 1, kNoName},
      {"Torvex_identify", {"-r", "1", "--outdir", "", "r.dat"}, {}, 1, kNoName},
      {"Torvex_ring", {"-r", "1", "--outdir", "", "r.dat"}, {}, 1, kNoName},
      {"Torvex_linear", {"-r", "1", "-o", "", "c.dat"}, {}, 1, kNoName},
      /* accepted: distinct outputs, a result file as -P */
      {"Torvex_ring",
       {"-r", "1", "-P", "pp.dat", "-o", "t.tsv", "--summary", "s.txt", "r.dat"},
       {},
       0,
       ""},
      {"Torvex_identify", {"-r", "1", "-o", "t.tsv", "--summary", "s.txt", "r.dat"}, {}, 0, ""},
  };
  for (const Case &c : cases) {
    const std::string dir = run_temp_dir("clash");
    ASSERT_NE(dir, "");
    run_write(dir + "/r.dat", rings);
    run_write(dir + "/c.dat", chains);
    run_write(dir + "/pp.dat", kPrev);
    for (const auto &f : c.extra) {
      if (f.first.find('/') != std::string::npos) {
        ASSERT_EQ(mkdir((dir + "/" + f.first.substr(0, f.first.find('/'))).c_str(), 0755), 0);
      }
      run_write(dir + "/" + f.first, f.second == "copy" ? rings : f.second);
    }
    if (c.hard_link) {
      ASSERT_EQ(link((dir + "/BU__r.dat").c_str(), (dir + "/" + c.hard_link).c_str()), 0);
    }
    const auto before = snapshot(dir);
    const run_result r = run_program(c.program, c.args, dir);
    std::string where = c.program;
    for (const std::string &a : c.args) where += " " + a;
    EXPECT_EQ(r.status, c.status) << where << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << where << "\n" << r.err;
    /* Outputs are refused before anything is written; a bad -P line is
     * found while reading, after the result files are opened. */
    if (c.status == 1 && c.message.find("FAILED ***") == std::string::npos) {
      EXPECT_EQ(snapshot(dir), before) << where;
    }
    run_remove_dir(dir);
  }
}

} // namespace
