/* The README's commands run as written: every block fenced as ```sh is run,
 * in README order, in one scratch directory holding a copy of examples/ and
 * build/bin pointing at the programs under test; each block must end with
 * status 0. Commands that need a tool that is optional here (an MPI launcher,
 * the simulation program, Python's matplotlib) are skipped when it is missing. */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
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

class Readme : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch = run_temp_dir("readme");
    ASSERT_NE(scratch, "");
    const fs::path src(TORVEX_SOURCE_DIR);
    fs::copy(src / "examples", fs::path(scratch) / "examples", fs::copy_options::recursive);
    for (const char *dir : {"scripts", "bench", "data", "tools"})
      if (fs::exists(src / dir)) fs::create_directory_symlink(src / dir, fs::path(scratch) / dir);
    fs::create_directory(fs::path(scratch) / "build");
    fs::create_directory_symlink(fs::path(TORVEX_BIN_DIR), fs::path(scratch) / "build" / "bin");
  }
  void TearDown() override { run_remove_dir(scratch); }
  std::string scratch;
};

} // namespace

TEST_F(Readme, EveryShBlockRunsAsWritten) {
#ifdef __SANITIZE_ADDRESS__
  /* The commands' own behaviour is tested elsewhere under the sanitizers;
   * whether they run as written is the optimised build's check. */
  GTEST_SKIP() << "README commands run in the optimised build";
#endif
  const std::string readme = run_read(std::string(TORVEX_SOURCE_DIR) + "/README.md");
  const std::vector<Block> blocks = sh_blocks(readme);
  ASSERT_GE(blocks.size(), 5u) << "no ```sh blocks found in README.md";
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
    EXPECT_EQ(status, 0) << "README.md line " << b.line << ":\n"
                         << script << "stderr (end):\n"
                         << run_read(scratch + "/block.err").substr(0, 4000);
  }
}

TEST(ReadmeBlocks, ContinuedLinesAreOneCommandAndOtherFencesAreNotRun) {
  const std::string text = "```bash\nnot run\n```\n```sh\na \\\n  b\nc\n```\n```\nplain\n```\n";
  const std::vector<Block> blocks = sh_blocks(text);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].line, 4);
  EXPECT_EQ(blocks[0].commands, (std::vector<std::string>{"a   b", "c"}));
}
