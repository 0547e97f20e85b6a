/* The commands of README.md and docs/*.md run as written: every block fenced
 * as ```sh is run, in the order of its file, in a scratch directory of that
 * file holding a copy of examples/ and build/bin pointing at the programs
 * under test; each block must end with status 0, and nothing may be written
 * outside the scratch folder work/ (not into the copy of examples/, nor
 * into the repository's folders the scratch directory links to). Commands
 * that need a tool that is optional here (an MPI launcher, the simulation
 * program, Python's matplotlib) are skipped when it is missing. */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "run.h"

namespace fs = std::filesystem;

namespace {

struct Block {
  int line; /* README line of the opening fence */
  std::vector<std::string> commands;
};

/* The ```sh blocks, backslash-continued lines joined into one command. */
std::vector<Block> sh_blocks(const std::string &readme) {
  std::vector<Block> blocks;
  const std::vector<std::string> lines = run_lines(readme);
  for (size_t i = 0; i < lines.size(); i++) {
    if (lines[i] != "```sh") continue;
    Block b{static_cast<int>(i + 1), {}};
    std::string pending;
    for (i++; i < lines.size() && lines[i].rfind("```", 0) != 0; i++) {
      std::string l = lines[i];
      if (!l.empty() && l.back() == '\\') {
        pending += l.substr(0, l.size() - 1);
        continue;
      }
      b.commands.push_back(pending + l);
      pending.clear();
    }
    blocks.push_back(b);
  }
  return blocks;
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
  if (plots && !shell_ok("python3 -c 'import matplotlib'")) return "matplotlib is not installed";
  return "";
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

} // namespace

TEST(Readme, EveryShBlockRunsAsWrittenAndWritesOnlyIntoWork) {
#ifdef __SANITIZE_ADDRESS__
  /* The commands' own behaviour is tested elsewhere under the sanitizers;
   * whether they run as written is the optimised build's check. */
  GTEST_SKIP() << "README commands run in the optimised build";
#endif
  size_t total = 0;
  for (const std::string &doc : documents()) {
    const std::string text = run_read(std::string(TORVEX_SOURCE_DIR) + "/" + doc);
    const std::vector<Block> blocks = sh_blocks(text);
    if (doc == "README.md") ASSERT_GE(blocks.size(), 1u) << "no ```sh blocks found in README.md";
    total += blocks.size();
    if (blocks.empty()) continue;
    const std::string scratch = make_scratch();
    ASSERT_NE(scratch, "");
    const auto before = guarded(scratch);
    for (const Block &b : blocks) {
      std::string script = "set -e -o pipefail\n";
      for (const std::string &c : b.commands) {
        const std::string why = missing_tool(c, scratch);
        script += why.empty() ? c + "\n" : "echo 'skipped (" + why + "): " + c + "' >&2\n";
      }
      run_write(scratch + "/block.sh", script);
      const int st =
          std::system(("cd '" + scratch + "' && bash block.sh >block.out 2>block.err").c_str());
      const int status = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
      EXPECT_EQ(status, 0) << doc << " line " << b.line << ":\n"
                           << script << "stderr (end):\n"
                           << run_read(scratch + "/block.err").substr(0, 4000);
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
}

TEST(ReadmeBlocks, ContinuedLinesAreOneCommandAndOtherFencesAreNotRun) {
  const std::string text = "```bash\nnot run\n```\n```sh\na \\\n  b\nc\n```\n```\nplain\n```\n";
  const std::vector<Block> blocks = sh_blocks(text);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].line, 4);
  EXPECT_EQ(blocks[0].commands, (std::vector<std::string>{"a   b", "c"}));
}
