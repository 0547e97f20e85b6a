/* The commands of README.md and docs/*.md run as written: every block fenced
 * as ```sh or ```python is run, in the order of its file, in a scratch
 * directory of that file holding a copy of examples/, build/bin pointing at
 * the programs under test and build/python at the Python package built with
 * them; the Python blocks of one file run in one interpreter (Debian's
 * /usr/bin/python3), one after the other as the cells of a notebook. Each
 * block must end with status 0, and nothing may be written outside the
 * scratch folder work/ (not into the copy of examples/, nor into the
 * repository's folders the scratch directory links to). A Python block
 * followed by a comment `<!-- knots as: COMMAND -->` prints knot types
 * (lines `KNOT COUNT`, or a line per knot starting with its name): they
 * must be those of the table COMMAND prints, counted once per frame and
 * molecule. Commands that need a tool that is optional here (an MPI
 * launcher, the simulation program, Python's matplotlib, the Python
 * package) are skipped when it is missing. */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run.h"

namespace fs = std::filesystem;

namespace {

struct Block {
  int line;                          /* line of the opening fence */
  std::string lang;                  /* "sh" or "python" */
  std::vector<std::string> commands; /* sh: one per command; python: its lines */
  std::string knots_as;              /* python: the command its knot types must match */
};

const char kKnotsAs[] = "<!-- knots as: ";

/* The ```sh and ```python blocks in file order, backslash-continued sh lines
 * joined into one command; a Python block takes the `knots as` comment that
 * follows it, before the next fence. */
std::vector<Block> doc_blocks(const std::string &text) {
  std::vector<Block> blocks;
  const std::vector<std::string> lines = run_lines(text);
  for (size_t i = 0; i < lines.size(); i++) {
    if (lines[i] != "```sh" && lines[i] != "```python") continue;
    Block b{static_cast<int>(i + 1), lines[i].substr(3), {}, ""};
    std::string pending;
    for (i++; i < lines.size() && lines[i].rfind("```", 0) != 0; i++) {
      std::string l = lines[i];
      if (b.lang == "sh" && !l.empty() && l.back() == '\\') {
        pending += l.substr(0, l.size() - 1);
        continue;
      }
      b.commands.push_back(pending + l);
      pending.clear();
    }
    for (size_t j = i + 1; b.lang == "python" && j < lines.size(); j++) {
      const std::string &l = lines[j];
      if (l.rfind("```", 0) == 0) break;
      const size_t n = sizeof kKnotsAs - 1;
      if (l.rfind(kKnotsAs, 0) == 0 && l.size() > n + 4 && l.compare(l.size() - 4, 4, " -->") == 0)
        b.knots_as = l.substr(n, l.size() - n - 4);
    }
    blocks.push_back(b);
  }
  return blocks;
}

std::vector<Block> sh_blocks(const std::string &text) {
  std::vector<Block> sh;
  for (const Block &b : doc_blocks(text))
    if (b.lang == "sh") sh.push_back(b);
  return sh;
}

bool shell_ok(const std::string &command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

bool has_word(const std::string &text, const std::string &word) {
  for (size_t p = text.find(word); p != std::string::npos; p = text.find(word, p + 1)) {
    const bool left = p == 0 || !(isalnum((unsigned char)text[p - 1]) || text[p - 1] == '_');
    const size_t e = p + word.size();
    const bool right = e == text.size() || !(isalnum((unsigned char)text[e]) || text[e] == '_');
    if (left && right) return true;
  }
  return false;
}

const char kPython[] = "/usr/bin/python3"; /* Debian's, where numpy and the rest live */

/* The Python package built with the programs under test. */
fs::path python_dir() { return fs::path(TORVEX_BIN_DIR).parent_path() / "python"; }

/* Why a command cannot run here, or "" when it can. */
std::string missing_tool(const std::string &command, const std::string &scratch) {
  for (const char *tool : {"mpirun", "mpiexec", "lmp"})
    if (has_word(command, tool) && !shell_ok(std::string("command -v ") + tool))
      return std::string(tool) + " is not installed";
  bool plots = command.find("matplotlib") != std::string::npos;
  for (const std::string &word : run_tokens(command))
    if (word.size() > 3 && word.compare(word.size() - 3, 3, ".py") == 0 &&
        run_read(scratch + "/" + word).find("matplotlib") != std::string::npos)
      plots = true;
  if (plots && !shell_ok(std::string(kPython) + " -c 'import matplotlib'"))
    return "matplotlib is not installed";
  return "";
}

/* Why a Python block cannot run here, or "" when it can. */
std::string missing_python(const Block &b) {
  if (!fs::exists(python_dir() / "torvex" / "__init__.py"))
    return "the Python package is not built";
  std::string code;
  for (const std::string &l : b.commands) code += l + "\n";
  const std::pair<const char *, const char *> needs[] = {{"MDAnalysis", "MDAnalysis"},
                                                         {"plot", "matplotlib"},
                                                         {"analyze", "pandas"},
                                                         {"read_structure", "gemmi"}};
  for (const auto &n : needs)
    if (code.find(n.first) != std::string::npos &&
        !shell_ok(std::string(kPython) + " -c 'import " + n.second + "'"))
      return std::string(n.second) + " is not installed";
  return "";
}

bool is_knot_name(const std::string &word) {
  static const std::regex knot("UN|\\?\\?|[0-9]+[an]?_[0-9]+(#[0-9]+[an]?_[0-9]+)*");
  return std::regex_match(word, knot);
}

/* Knot -> count from what a block printed: `KNOT COUNT` lines (a counted
 * series), else one for each line that starts with a knot name. */
std::map<std::string, long> printed_knots(const std::string &out) {
  std::map<std::string, long> counts;
  for (const std::string &line : run_lines(out)) {
    const std::vector<std::string> w = run_tokens(line);
    if (w.empty() || !is_knot_name(w[0])) continue;
    const bool counted =
        w.size() == 2 && !w[1].empty() && std::all_of(w[1].begin(), w[1].end(), ::isdigit);
    counts[w[0]] += counted ? std::stol(w[1]) : 1;
  }
  return counts;
}

/* Knot -> configurations (frame and molecule) of a table with a header. */
std::map<std::string, long> table_knots(const std::string &table) {
  std::map<std::string, long> counts;
  const std::vector<std::string> lines = run_lines(table);
  if (lines.empty()) return counts;
  std::map<std::string, size_t> col;
  std::vector<std::string> head;
  std::stringstream hs(lines[0]);
  for (std::string c; std::getline(hs, c, '\t');) col[c] = head.size(), head.push_back(c);
  if (!col.count("frame") || !col.count("molecule") || !col.count("knot")) return counts;
  std::set<std::pair<std::string, std::string>> seen;
  for (size_t i = 1; i < lines.size(); i++) {
    std::vector<std::string> cells;
    std::stringstream ls(lines[i]);
    for (std::string c; std::getline(ls, c, '\t');) cells.push_back(c);
    cells.resize(head.size());
    if (seen.insert({cells[col["frame"]], cells[col["molecule"]]}).second)
      counts[cells[col["knot"]]]++;
  }
  return counts;
}

std::string counts_text(const std::map<std::string, long> &counts) {
  std::string text;
  for (const auto &c : counts) text += c.first + " " + std::to_string(c.second) + "; ";
  return text.empty() ? "(none)" : text;
}

const char *const kLinked[] = {"scripts", "bench", "data", "tools"};

/* A scratch directory laid out as the top of the repository. */
std::string make_scratch() {
  const std::string scratch = run_temp_dir("readme");
  if (scratch.empty()) return scratch;
  const fs::path src(TORVEX_SOURCE_DIR);
  fs::copy(src / "examples", fs::path(scratch) / "examples", fs::copy_options::recursive);
  for (const char *dir : kLinked)
    if (fs::exists(src / dir)) fs::create_directory_symlink(src / dir, fs::path(scratch) / dir);
  fs::create_directory(fs::path(scratch) / "build");
  fs::create_directory_symlink(fs::path(TORVEX_BIN_DIR), fs::path(scratch) / "build" / "bin");
  if (fs::exists(python_dir()))
    fs::create_directory_symlink(python_dir(), fs::path(scratch) / "build" / "python");
  return scratch;
}

/* Path -> size and modification time of every file under root (links not
 * followed), leaving out work/, the block's own files and byte-code caches. */
std::map<std::string, std::pair<uintmax_t, long long>> tree(const fs::path &root) {
  std::map<std::string, std::pair<uintmax_t, long long>> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const std::string rel = fs::relative(it->path(), root, ec).string();
    if (rel == "work" || rel.rfind("work/", 0) == 0 || rel.rfind("block.", 0) == 0 ||
        rel.find("__pycache__") != std::string::npos) {
      if (it->is_directory(ec) && !it->is_symlink(ec)) it.disable_recursion_pending();
      continue;
    }
    const bool regular = it->is_regular_file(ec) && !it->is_symlink(ec);
    const long long mtime = (long long)it->last_write_time(ec).time_since_epoch().count();
    files[rel] = {regular ? it->file_size(ec) : 0, regular ? mtime : 0};
  }
  return files;
}

/* What a set of commands may not change: the scratch directory outside
 * work/, and the repository folders it links to. */
std::map<std::string, std::pair<uintmax_t, long long>> guarded(const std::string &scratch) {
  auto files = tree(scratch);
  for (const char *dir : kLinked)
    for (const auto &f : tree(fs::path(TORVEX_SOURCE_DIR) / dir))
      files[std::string(dir) + "/" + f.first] = f.second;
  return files;
}

/* README.md, then docs/*.md in name order. */
std::vector<std::string> documents() {
  std::vector<std::string> docs = {"README.md"};
  std::vector<std::string> more;
  std::error_code ec;
  for (const auto &e : fs::directory_iterator(fs::path(TORVEX_SOURCE_DIR) / "docs", ec))
    if (e.path().extension() == ".md") more.push_back("docs/" + e.path().filename().string());
  std::sort(more.begin(), more.end());
  docs.insert(docs.end(), more.begin(), more.end());
  return docs;
}

/* Writes block.K.sh / block.K.py for the blocks of one file, commands that
 * cannot run here replaced by a note on stderr; the names, in file order. */
std::vector<std::string> write_blocks(const std::vector<Block> &blocks, const std::string &scratch,
                                      std::vector<bool> *skipped) {
  std::vector<std::string> names;
  std::string python_gone; /* a skipped Python block takes the session's later ones along */
  for (size_t k = 0; k < blocks.size(); k++) {
    const Block &b = blocks[k];
    std::string script;
    bool skip = false;
    if (b.lang == "sh") {
      script = "set -e -o pipefail\n";
      for (const std::string &c : b.commands) {
        const std::string why = missing_tool(c, scratch);
        script += why.empty() ? c + "\n" : "echo 'skipped (" + why + "): " + c + "' >&2\n";
      }
    } else {
      if (python_gone.empty()) python_gone = missing_python(b);
      skip = !python_gone.empty();
      if (skip)
        script = "import sys\nprint('skipped (" + python_gone + ")', file=sys.stderr)\n";
      else
        for (const std::string &l : b.commands) script += l + "\n";
    }
    skipped->push_back(skip);
    names.push_back("block." + std::to_string(k) + (b.lang == "sh" ? ".sh" : ".py"));
    run_write(scratch + "/" + names.back(), script);
  }
  return names;
}

} // namespace

TEST(Readme, EveryShAndPythonBlockRunsAsWrittenAndWritesOnlyIntoWork) {
#ifdef __SANITIZE_ADDRESS__
  /* The commands' own behaviour is tested elsewhere under the sanitizers;
   * whether they run as written is the optimised build's check. */
  GTEST_SKIP() << "README commands run in the optimised build";
#endif
  size_t total = 0, python = 0, checked = 0;
  for (const std::string &doc : documents()) {
    const std::string text = run_read(std::string(TORVEX_SOURCE_DIR) + "/" + doc);
    const std::vector<Block> blocks = doc_blocks(text);
    if (doc == "README.md") {
      ASSERT_GE(sh_blocks(text).size(), 1u) << "no ```sh blocks in README.md";
    }
    total += blocks.size();
    if (blocks.empty()) continue;
    const std::string scratch = make_scratch();
    ASSERT_NE(scratch, "");
    const auto before = guarded(scratch);
    std::vector<bool> skipped;
    const std::vector<std::string> names = write_blocks(blocks, scratch, &skipped);
    /* The runner the docs' sample writer uses: each block's .out, .err and
     * .status, the Python blocks in one namespace. */
    std::string command = "cd '" + scratch +
                          "' && PYTHONPATH=build/python PYTHONDONTWRITEBYTECODE=1 MPLBACKEND=Agg " +
                          kPython + " scripts/doc_samples.py --run-blocks";
    for (const std::string &n : names) command += " " + n;
    ASSERT_EQ(std::system((command + " >block.runner.out 2>&1").c_str()), 0)
        << doc << ": the block runner failed:\n"
        << run_read(scratch + "/block.runner.out");
    for (size_t k = 0; k < blocks.size(); k++) {
      const Block &b = blocks[k];
      const std::string base = scratch + "/block." + std::to_string(k);
      const std::string status = run_read(base + ".status");
      EXPECT_EQ(status, "0") << doc << " line " << b.line << " (" << b.lang << "):\n"
                             << run_read(scratch + "/" + names[k]) << "stderr (end):\n"
                             << run_read(base + ".err").substr(0, 4000);
      if (b.lang != "python" || skipped[k]) continue;
      python++;
      if (b.knots_as.empty() || status != "0") continue;
      /* What the block printed against what the programs give. */
      run_write(scratch + "/block.knots.sh", "set -e -o pipefail\n" + b.knots_as + "\n");
      const int st = std::system(
          ("cd '" + scratch + "' && bash block.knots.sh >block.knots.out 2>block.knots.err")
              .c_str());
      ASSERT_EQ(st, 0) << doc << " line " << b.line << ": " << b.knots_as << "\n"
                       << run_read(scratch + "/block.knots.err");
      const auto want = table_knots(run_read(scratch + "/block.knots.out"));
      const auto got = printed_knots(run_read(base + ".out"));
      EXPECT_FALSE(want.empty()) << doc << " line " << b.line << ": no table from " << b.knots_as;
      EXPECT_EQ(counts_text(got), counts_text(want))
          << doc << " line " << b.line << " prints other knots than " << b.knots_as
          << "; it printed:\n"
          << run_read(base + ".out");
      checked++;
    }
    const auto after = guarded(scratch);
    for (const auto &f : after)
      EXPECT_TRUE(before.count(f.first)) << doc << " writes " << f.first << " outside work/";
    for (const auto &f : before) {
      auto it = after.find(f.first);
      EXPECT_TRUE(it != after.end() && it->second == f.second)
          << doc << " changes or removes " << f.first;
    }
    run_remove_dir(scratch);
  }
  EXPECT_GE(total, 5u) << "no ```sh blocks found in README.md and docs/";
  if (fs::exists(python_dir() / "torvex" / "__init__.py")) {
    EXPECT_GE(python, 4u) << "no ```python blocks found in README.md and docs/";
    EXPECT_GE(checked, 2u) << "no Python block checked against the programs";
  }
}

TEST(ReadmeBlocks, PrintedKnotsAreCountedAsTheTableCountsConfigurations) {
  /* (what a block printed, what is counted): a pandas count, one line per
   * knot, and lines that name no knot. */
  const std::pair<std::string, std::string> cases[] = {
      {"3_1    31\n4_1    31\nUN     31\nName: knot, dtype: int64\n", "3_1 31; 4_1 31; UN 31; "},
      {"knot\n3_1#3_1    2\n", "3_1#3_1 2; "},
      {"3_1 ('16', '58')\n3_1 ('20', '61')\n10n_12\n", "10n_12 1; 3_1 2; "},
      {"Knot(name='3_1')\n??  \n", "?? 1; "},
      {"nothing here\n", "(none)"},
  };
  for (const auto &c : cases) EXPECT_EQ(counts_text(printed_knots(c.first)), c.second) << c.first;
  /* A table: every frame and molecule once, whatever its rows of arcs. */
  const std::string table =
      "frame\tmolecule\tknot\tsearch\n0\t1\t3_1\tBU\n0\t1\t3_1\tTD\n"
      "0\t2\tUN\t\n1\t1\t3_1\tBU\n";
  EXPECT_EQ(counts_text(table_knots(table)), "3_1 2; UN 1; ");
  EXPECT_EQ(counts_text(table_knots("a\tb\n1\t2\n")), "(none)");
}

TEST(ReadmeBlocks, ContinuedLinesAreOneCommandAndOtherFencesAreNotRun) {
  const std::string text = "```bash\nnot run\n```\n```sh\na \\\n  b\nc\n```\n```\nplain\n```\n";
  const std::vector<Block> blocks = sh_blocks(text);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].line, 4);
  EXPECT_EQ(blocks[0].commands, (std::vector<std::string>{"a   b", "c"}));
}

TEST(ReadmeBlocks, PythonBlocksKeepTheirLinesAndTakeTheKnotsComment) {
  const std::string text =
      "```py\nnot run\n```\n```python\nx = 1 + \\\n    2\nprint(x)\n```\n"
      "<!-- knots as: cat t.tsv -->\n```python\ny = 3\n```\n```\nout\n```\n"
      "<!-- knots as: late -->\n";
  const std::vector<Block> blocks = doc_blocks(text);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].lang, "python");
  EXPECT_EQ(blocks[0].line, 4);
  EXPECT_EQ(blocks[0].commands, (std::vector<std::string>{"x = 1 + \\", "    2", "print(x)"}));
  EXPECT_EQ(blocks[0].knots_as, "cat t.tsv");
  EXPECT_EQ(blocks[1].knots_as, ""); /* the comment after the next fence is not its own */
}
