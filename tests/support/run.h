/* Running the built programs and handling scratch files, for the tests that
 * drive programs end to end, plus regex helpers for death tests on the
 * fatal-error frame. No shell is involved: arguments pass through as given. */
#ifndef TORVEX_TEST_RUN_H
#define TORVEX_TEST_RUN_H

#include <string>
#include <vector>

struct run_result {
  int status;      /* exit status, or 128 + signal */
  std::string out; /* standard output */
  std::string err; /* standard error */
};

/* Runs TORVEX_BIN_DIR/program with the given arguments in directory cwd
 * (empty: the current directory). */
run_result run_program(const std::string &program, const std::vector<std::string> &args,
                       const std::string &cwd = "");
/* The same with the file stdin_path as its standard input. */
run_result run_program_stdin(const std::string &program, const std::vector<std::string> &args,
                             const std::string &stdin_path, const std::string &cwd = "");
/* TORVEX_BIN_DIR/program. */
std::string run_bin(const std::string &program);

/* A fresh empty directory under the system temporary directory ("" on
 * failure); run_remove_dir deletes it with everything inside. */
std::string run_temp_dir(const std::string &tag = "tmp");
void run_remove_dir(const std::string &dir);

void run_write(const std::string &path, const std::string &text);
std::string run_read(const std::string &path); /* "" if missing */
bool run_exists(const std::string &path);
/* Lines without their '\n' (a final unterminated line counts too). */
std::vector<std::string> run_lines(const std::string &text);
/* Whitespace-separated words of a line. */
std::vector<std::string> run_tokens(const std::string &line);
/* Tab-separated fields of a table line, empty ones kept. */
std::vector<std::string> run_fields(const std::string &line);
/* File text with the date of the settings line (second line, up to " -- ")
 * removed, for comparing two runs. */
std::string run_strip_date(const std::string &text);

/* The text with every regular-expression character escaped. */
std::string run_regex_escape(const std::string &text);
/* Regex matching failed(msg)'s complete frame on stderr. */
std::string run_frame_regex(const std::string &msg);

#endif
