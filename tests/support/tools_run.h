// Running a built program in a scratch directory, for the end-to-end tests
// of the stand-alone tools.
//
// tools_make_dir() creates a fresh directory under the system's temporary
// directory; tools_remove_dir() deletes it with everything inside. tools_run()
// runs TORVEX_BIN_DIR/<program> with the given arguments (each shell-quoted)
// inside that directory and returns its exit status and captured streams.
#ifndef TORVEX_TESTS_TOOLS_RUN_H
#define TORVEX_TESTS_TOOLS_RUN_H

#include <string>
#include <vector>

struct tools_result {
    int status = -1;        // exit status; -1 if the program did not exit normally
    std::string out;        // standard output
    std::string err;        // standard error
};

std::string tools_make_dir();
void tools_remove_dir(const std::string &dir);

std::string tools_bin(const std::string &program);
tools_result tools_run(const std::string &dir, const std::string &program,
                       const std::vector<std::string> &args);

std::string tools_read(const std::string &path);
void tools_write(const std::string &path, const std::string &text);
bool tools_exists(const std::string &path);

#endif
