/*
 * Runs a program through the shell inside a given directory, with its streams redirected to two
 * files there that are read back and then deleted. A caller makes the directory first, may write
 * inputs into it and look at results after the run, and removes it last.
 */
#include "tools_run.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A single quote cannot appear inside single quotes, so each one closes the string, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'.
std::string tools_quote(const std::string &s)
{
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

} // namespace

std::string tools_make_dir()
{
    std::string templ = (fs::temp_directory_path() / "torvex_tools_XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    return templ;
}

void tools_remove_dir(const std::string &dir)
{
    std::error_code ec;
    fs::remove_all(dir, ec);
}

std::string tools_bin(const std::string &program)
{
    return std::string(TORVEX_BIN_DIR) + "/" + program;
}

tools_result tools_run(const std::string &dir, const std::string &program,
                       const std::vector<std::string> &args)
{
    std::string cmd = "cd " + tools_quote(dir) + " && " + tools_quote(tools_bin(program));
    for (const std::string &a : args)
        cmd += " " + tools_quote(a);
    // The shell opens these paths after its cd, so dir has to be absolute.
    const std::string out_file = dir + "/.tools_stdout";
    const std::string err_file = dir + "/.tools_stderr";
    cmd += " >" + tools_quote(out_file) + " 2>" + tools_quote(err_file);

    tools_result r;
    const int raw = std::system(cmd.c_str());
    // This is the shell's status: a failed cd also gives a nonzero value, without the program
    // having run.
    if (raw != -1 && WIFEXITED(raw))
        r.status = WEXITSTATUS(raw);
    r.out = tools_read(out_file);
    r.err = tools_read(err_file);
    // Removed so that the directory keeps only what the test and the program put there.
    fs::remove(out_file);
    fs::remove(err_file);
    return r;
}

std::string tools_read(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void tools_write(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

bool tools_exists(const std::string &path)
{
    return fs::exists(path);
}
