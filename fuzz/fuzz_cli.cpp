/* The locators' command line: the bytes, split at newlines and NULs, are
 * the words before the input file name (an existing small ring file). A
 * refused command line returns here through its exception. */
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "KNT_manager.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const unsigned char ring[] = "4\n0 0 0\n1 0 0\n0 1 0\n0 0 0\n";
  static const std::string input = fuzz_scratch_file("ring.dat", ring, sizeof ring - 1);
  std::vector<std::string> words(1, "Torvex_ring");
  std::string cur;
  for (size_t i = 0; i < size && words.size() < 24; i++) {
    if (data[i] == '\n' || data[i] == '\0') {
      words.push_back(cur);
      cur.clear();
    } else if (cur.size() < 200) {
      cur += static_cast<char>(data[i]);
    }
  }
  if (!cur.empty()) words.push_back(cur);
  words.push_back(input);
  std::vector<char *> argv;
  for (std::string &w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  static param_t param;
  param = param_t{};
  fuzz_guarded([&] {
    set_default_behaviour(&param);
    read_command_line(&param, static_cast<int>(words.size()), argv.data());
  });
  if (param.fin) fclose(param.fin);
  if (param.fin_prev_search) fclose(param.fin_prev_search);
  return 0;
}
