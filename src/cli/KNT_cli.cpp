/* KNT_cli: option tables, strict integer values, the default seed and the
 * opening of input files, shared by the chain programs. */
#include "KNT_cli.h"

#include <getopt.h>
#include <libgen.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "build_date.h"
#include "KNT_io.h"
#include "KNT_traj.h"
#include "messages.h"

namespace {

// Linear search by code, which serves letters and long-only options alike; null means that the
// table has no such option.
const KNTCLI_option *find_option(const KNTCLI_program *prog, int code) {
  for (int i = 0; i < prog->nopts; i++)
    if (prog->opts[i].code == code) return &prog->opts[i];
  return nullptr;
}

/* Digits after an optional sign; returns the end of the number, or null
 * when the text does not start with one. The value saturates to the int
 * range; *in_range tells whether it had to. */
const char *scan_int(const char *text, int *value, bool *in_range = nullptr) {
  const char *p = text;
  // The first character is tested by hand because strtoll would skip leading blanks: " 5" and a
  // lone "-" both give null here, while "+5" passes.
  if (*p == '+' || *p == '-') p++;
  if (!isdigit((unsigned char)*p)) return nullptr;
  char *end = nullptr;
  errno = 0;
  long long v = strtoll(text, &end, 10);
  // Two limits are tested: ERANGE for text beyond long long, and the int bounds for the rest.
  // "3000000000" fits a long long but not an int, so it becomes INT_MAX with *in_range false;
  // "-3000000000" becomes INT_MIN.
  const bool fits = errno != ERANGE && v >= INT_MIN && v <= INT_MAX;
  if (in_range) *in_range = fits;
  if (!fits) v = (*text == '-') ? INT_MIN : INT_MAX;
  *value = (int)v;
  return end;
}

[[noreturn]] void refuse_value(const KNTCLI_program *prog, const KNTCLI_option *opt,
                               const char *text) {
  // The text is scanned again just to choose the message: "2147483648" is a whole number out of
  // range, while "12x" or "" is no integer. KNTCLI_RANGED values reach this function only in the
  // second case, since KNTCLI_parse lets saturated ones through.
  int v = 0;
  bool fits = true;
  const char *end = scan_int(text, &v, &fits);
  if (end != nullptr && *end == '\0' && !fits) {
    /* A number, but not one that an int holds: say so, not "not an integer". */
    if (opt->code < 256)
      fprintf(stderr, "Option -%c value %s is outside %d..%d.\n", opt->code, text, INT_MIN,
              INT_MAX);
    else
      fprintf(stderr, "Option --%s value %s is outside %d..%d.\n", opt->name, text, INT_MIN,
              INT_MAX);
    prog->help(stderr, prog->name);
    program_exit(1);
  }
  if (opt->code < 256)
    fprintf(stderr, "Option -%c needs an integer value, not \"%s\".\n", opt->code, text);
  else
    fprintf(stderr, "Option --%s needs an integer value, not \"%s\".\n", opt->name, text);
  prog->help(stderr, prog->name);
  program_exit(1);
}

[[noreturn]] void refuse_option(const KNTCLI_program *prog, int argc, char **argv) {
  // getopt_long returns '?' for several errors, and optopt tells them apart: the option's code
  // when its value is missing, the letter itself when it is unknown, and 0 for an unknown long
  // name. In that last case optind has already moved past the word, hence argv[optind - 1].
  const KNTCLI_option *known = optopt ? find_option(prog, optopt) : nullptr;
  if (known && optopt == 'c')
    fprintf(stderr, "Option -%c requires an argument.\n", optopt);
  else if (known && known->code >= 256)
    fprintf(stderr, "Option --%s requires an argument.\n", known->name);
  else if (optopt == 0 && optind - 1 < argc)
    fprintf(stderr, "Unknown option `%s'.\n", argv[optind - 1]);
  else if (optopt < 256 && isprint(optopt))
    fprintf(stderr, "Unknown option `-%c'.\n", optopt);
  else
    fprintf(stderr, "Unknown option character `\\x%x'.\n", optopt);
  if (prog->help_on_unknown) prog->help(stderr, prog->name);
  program_exit(1);
}

/* A file name option followed by another option: its value was forgotten. */
bool forgotten_value(const KNTCLI_option *opt, const char *value) {
  // The kind is tested first, because a flag comes here with a null value that must not be read.
  // Integer and text options may start with '-', so "-5" remains a valid number.
  return opt->kind == KNTCLI_PATH && value[0] == '-' && value[1] != '\0';
}

[[noreturn]] void refuse_path(const KNTCLI_option *opt, const char *text) {
  if (opt->code < 256)
    fprintf(stderr, "Option -%c needs a file name, not the option \"%s\".\n", opt->code, text);
  else
    fprintf(stderr, "Option --%s needs a file name, not the option \"%s\".\n", opt->name, text);
  program_exit(1);
}

/* The name with its directory resolved (links, "..", "."), for a file that
 * may not exist yet; the name as given when the directory cannot be. */
std::string resolved_path(const char *name) {
  const std::string s = name;
  const size_t slash = s.rfind('/');
  // The three cases are "t.tsv" (directory "."), "/t.tsv" (directory "/") and "out/t.tsv"
  // (directory "out"). Only the directory is resolved, since realpath fails on a file that does
  // not exist yet.
  const std::string dir =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : s.substr(0, slash));
  const std::string base = slash == std::string::npos ? s : s.substr(slash + 1);
  // With a null buffer realpath allocates the result, which is freed here once it has been copied.
  char *real = realpath(dir.c_str(), nullptr);
  if (real == nullptr) return s;
  std::string path = real;
  free(real);
  // The root already ends in a slash, so "/t.tsv" does not turn into "//t.tsv".
  if (path != "/") path += "/";
  return path + base;
}

} // namespace

KNTCLI_option KNTCLI_version_option(void) {
  return {KNTCLI_OPT_VERSION, "version", KNTCLI_FLAG, nullptr,
          "print the version and the build date and exit."};
}

// The result points into argv0 itself, or to a literal "" for null, so it must not be freed.
const char *KNTCLI_program_name(const char *argv0) {
  if (argv0 == nullptr) return "";
  const char *slash = strrchr(argv0, '/');
  return slash ? slash + 1 : argv0;
}

void KNTCLI_help_if_asked(const KNTCLI_program *prog, int argc, char **argv) {
  // Words are compared as they stand, without the option table, so this works before anything has
  // been parsed. Help has a pass of its own and therefore wins over "--version" even when it comes
  // later.
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "-h") == 0 || strcmp(argv[i], "--help") == 0) {
      prog->help(stderr, prog->name);
      program_exit(0);
    }
  }
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--version") == 0) {
      build_version_line(stdout, prog->name);
      program_exit(0);
    }
  }
}

namespace {
void apply_nothing(void *, int, const char *, int) {}
} // namespace

void KNTCLI_check_options(const KNTCLI_program *prog, int argc, char **argv) {
  // Runs the real parser with a callback that ignores its arguments, so the refusals are the same
  // as in the later parse. A help or version option still ends the program here.
  KNTCLI_parse(prog, argc, argv, apply_nothing, nullptr);
}

int KNTCLI_parse(const KNTCLI_program *prog, int argc, char **argv, KNTCLI_apply_fnc apply,
                 void *ctx) {
  // A leading "+" makes getopt_long stop at the first operand. Without it glibc moves operands
  // behind the options in argv, so the array may be reordered after this call and the returned
  // index is that of the first operand.
  std::string letters = prog->stop_at_word ? "+" : "";
  std::vector<struct option> longs;
  for (int i = 0; i < prog->nopts; i++) {
    const KNTCLI_option &o = prog->opts[i];
    const int has_arg = o.kind == KNTCLI_FLAG ? no_argument : required_argument;
    if (o.code < 256) {
      // A flag b and an integer option r, for example, give the letters "br:", where the colon
      // marks a value.
      letters += (char)o.code;
      if (has_arg == required_argument) letters += ':';
    }
    // With a null flag pointer getopt_long returns the code itself, so a long name and its letter
    // reach the same table row.
    if (o.name) longs.push_back({o.name, has_arg, nullptr, o.code});
  }
  // getopt_long finds the end of the array by this all-zero entry.
  longs.push_back({nullptr, 0, nullptr, 0});

  /* optind 0: full re-initialisation of the parser (glibc). */
  optind = 0;
  int c;
  while ((c = getopt_long(argc, argv, letters.c_str(), longs.data(), nullptr)) != -1) {
    const KNTCLI_option *opt = c == '?' ? nullptr : find_option(prog, c);
    if (opt == nullptr) refuse_option(prog, argc, argv);
    // KNTCLI_help_if_asked sees only the exact words; a letter inside a cluster such as -bh, or a
    // shortened long name, is caught here.
    if (opt->code == 'h') {
      prog->help(stderr, prog->name);
      program_exit(0);
    }
    if (opt->code == KNTCLI_OPT_VERSION) { /* an abbreviation: --vers */
      build_version_line(stdout, prog->name);
      program_exit(0);
    }
    int num = 0;
    if (opt->kind == KNTCLI_INT && !KNTCLI_int(optarg, &num)) refuse_value(prog, opt, optarg);
    if (forgotten_value(opt, optarg)) refuse_path(opt, optarg);
    if (opt->kind == KNTCLI_RANGED) {
      // Only the form is checked here. "99999999999" arrives at apply as 2147483647, and the
      // program's own range check decides about it.
      const char *end = scan_int(optarg, &num);
      if (end == nullptr || *end != '\0') refuse_value(prog, opt, optarg);
    }
    // Called as soon as an option is read, so the options before a refused one have already been
    // applied. num stays 0 for kinds other than KNTCLI_INT and KNTCLI_RANGED.
    apply(ctx, opt->code, opt->kind == KNTCLI_FLAG ? nullptr : optarg, num);
  }
  return optind;
}

// Follows the parser's rules without running it: each option steps over its own value, so "-r 5
// file" gives "file" when r takes a value. A change to how KNTCLI_parse takes values has to be
// made here too.
const char *KNTCLI_first_operand(const KNTCLI_program *prog, int argc, char **argv) {
  for (int i = 1; i < argc; i++) {
    const char *w = argv[i];
    if (strcmp(w, "--") == 0) return i + 1 < argc ? argv[i + 1] : nullptr;
    // A lone "-" is the standard input and so counts as an operand, as does an empty word.
    if (w[0] != '-' || w[1] == '\0') return w;
    if (w[1] == '-') { /* --name or --name=value */
      const char *eq = strchr(w, '=');
      // The length leaves out the two dashes and anything from '=' on: for "--seed=7" the '=' is
      // at offset 6, which gives 4.
      const size_t len = eq ? (size_t)(eq - w - 2) : strlen(w + 2);
      /* As getopt_long: the exact name, else a prefix of just one name. */
      const KNTCLI_option *o = nullptr;
      int prefixed = 0;
      for (int k = 0; k < prog->nopts; k++) {
        const char *name = prog->opts[k].name;
        if (!name || strncmp(name, w + 2, len) != 0) continue;
        // An exact match ends the search at once, so a name that is also the start of a longer one
        // is not ambiguous.
        if (strlen(name) == len) {
          o = &prog->opts[k];
          prefixed = 1;
          break;
        }
        o = &prog->opts[k];
        prefixed++;
      }
      if (o == nullptr || prefixed != 1) return nullptr;
      // The next word is skipped only when it really is the value: not after "=value", and not
      // when a file name option is followed by another option. At the end of argv "" stands in for
      // the missing word; i then passes argc and the result is null.
      if (o->kind != KNTCLI_FLAG && !eq && !forgotten_value(o, i + 1 < argc ? argv[i + 1] : ""))
        i++;
      continue;
    }
    for (const char *c = w + 1; *c; c++) { /* a cluster of letters: -bt, -r1 */
      const KNTCLI_option *o = find_option(prog, (unsigned char)*c);
      if (o == nullptr) return nullptr;
      // Flags let the scan go on to the next letter. The first letter that takes a value ends the
      // cluster: in -r1 the value is the rest of the word, so the next word is not consumed.
      if (o->kind == KNTCLI_FLAG) continue;
      /* the value is the next word */
      if (c[1] == '\0' && !forgotten_value(o, i + 1 < argc ? argv[i + 1] : "")) i++;
      break;
    }
  }
  return nullptr;
}

void KNTCLI_print_options(FILE *out, const KNTCLI_option *opts, int nopts) {
  for (int i = 0; i < nopts; i++) {
    const KNTCLI_option &o = opts[i];
    std::string words;
    if (o.code < 256) words = std::string("-") + (char)o.code;
    if (o.name) words += (words.empty() ? "--" : ", --") + std::string(o.name);
    if (o.arg) words += std::string(" <") + o.arg + ">";
    // An option without a value gets one more tab, which makes up for its shorter left part when
    // the help texts are lined up.
    fprintf(out, "\t%s:\t%s %s\n", words.c_str(), o.arg ? "" : "\t", o.help);
  }
}

void KNTCLI_print_synopsis(FILE *out, const KNTCLI_option *opts, int nopts) {
  for (int i = 0; i < nopts; i++) {
    const KNTCLI_option &o = opts[i];
    if (o.code < 256)
      fprintf(out, " [-%c", o.code);
    else
      fprintf(out, " [--%s", o.name);
    if (o.arg) fprintf(out, " %s", o.arg);
    fputc(']', out);
  }
}

bool KNTCLI_int(const char *text, int *value) {
  int v = 0;
  bool fits = true;
  const char *end = scan_int(text, &v, &fits);
  // *value is written only on success, so a caller's default survives a refused text such as "12x"
  // or "2147483648".
  if (end == nullptr || *end != '\0' || !fits) return false;
  *value = v;
  return true;
}

int KNTCLI_leading_int(const char *text) {
  int v = 0;
  // Trailing text is ignored: "12abc" gives 12. A result of 0 does not tell a real zero from text
  // without a number.
  return scan_int(text, &v) ? v : 0;
}

int KNTCLI_default_seed(void) {
  // Programs started within the same second still get different seeds through their process ids.
  // The sum may come out negative as an int.
  uint32_t t = (uint32_t)time(nullptr);
  uint32_t p = (uint32_t)getpid();
  return (int)(t + p);
}

int KNTCLI_is_stdin(const char *name) { return strcmp(name, "-") == 0; }

FILE *KNTCLI_open_input(const char *name) {
  if (KNTCLI_is_stdin(name)) {
    KNTIOname_stream(stdin, KNTCLI_STDIN_NAME);
    return stdin;
  }
  /* A longer name is refused, not truncated to some other file's. */
  if (strlen(name) > KNTCLI_FNAME_MAX) output_open_failed(name, ENAMETOOLONG);
  errno = 0;
  FILE *fp = fopen(name, "r");
  if (!fp) output_open_failed(name, errno); /* the wording is the outputs' */
  struct stat st;
  if (fstat(fileno(fp), &st) == 0 && S_ISDIR(st.st_mode)) { /* opens, but reads nothing */
    fclose(fp);
    output_open_failed(name, EISDIR);
  }
  // Named only after the directory check, so just a stream that is really returned is registered.
  KNTIOname_stream(fp, name);
  return fp;
}

void KNTCLI_check_input(const char *name) {
  // The standard input is skipped because KNTCLI_open_input would return stdin itself, and the
  // fclose would close it for the reading that follows.
  if (!KNTCLI_is_stdin(name)) fclose(KNTCLI_open_input(name));
}

int KNTCLI_is_stream_input(const char *name) {
  // The prefixes are tested before stat because files under /proc report themselves as regular,
  // and /dev/stdin can lead to a regular file. A name that does not exist gives 0.
  if (KNTCLI_is_stdin(name) || strncmp(name, "/dev/", 5) == 0 || strncmp(name, "/proc/", 6) == 0)
    return 1;
  struct stat st;
  return stat(name, &st) == 0 && !S_ISREG(st.st_mode);
}

std::string KNTCLI_result_dir(const char *input, const char *outdir) {
  if (outdir && outdir[0]) return outdir;
  if (KNTCLI_is_stream_input(input)) return ".";
  /* dirname may modify its argument. */
  std::vector<char> copy(input, input + strlen(input) + 1);
  // The result may point into copy, so it is turned into a string before copy is destroyed.
  // "in/a.txt" gives "in" and "a.txt" gives ".".
  return dirname(copy.data());
}

void KNTCLI_make_folder(const char *folder) {
  if (!folder || !folder[0]) return;
  const std::string path = folder;
  struct stat st;
  // Starting at 1 keeps the leading '/' of an absolute path from giving an empty prefix: "/a/b" is
  // handled as "/a", then "/a/b".
  for (size_t at = 1; at <= path.size(); at++) { /* each prefix ending at a '/', then the whole */
    if (at < path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    // EEXIST is no failure yet, since another process may have made the folder since the stat
    // above; the stat below then tells a folder from a file standing in the way.
    if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
      // Saved first, because building and printing the message may change errno.
      const int err = errno;
      fprintf(stderr, "Could not create folder %s . (%s)\n", part.c_str(), strerror(err));
      program_exit(1);
    }
    if (stat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      fprintf(stderr, "Could not create folder %s . (%s)\n", part.c_str(), strerror(ENOTDIR));
      program_exit(1);
    }
  }
}

std::string KNTCLI_output_path(const char *name, const char *outdir) {
  if (!outdir || !outdir[0] || strchr(name, '/') != nullptr) return name;
  std::string path = outdir;
  if (path.back() != '/') path += '/';
  return path + name;
}

bool KNTCLI_same_file(const char *a, const char *b) {
  struct stat sa, sb;
  const bool has_a = stat(a, &sa) == 0, has_b = stat(b, &sb) == 0;
  if (has_a && has_b)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino && S_ISREG(sa.st_mode);
  // If just one of the two exists they cannot be the same file; paths are compared only when
  // neither exists.
  if (has_a || has_b) return false;
  return resolved_path(a) == resolved_path(b);
}

void KNTCLI_refuse_input_as_output(const char *const *inputs, int ninputs, const char *out) {
  if (!out || !out[0] || !KNTT_names_input(inputs, ninputs, out)) return;
  fprintf(stderr, "Output file %s is one of the input files.\n", out);
  program_exit(1);
}

void KNTCLI_refuse_table_as_summary(const char *table, const char *summary) {
  if (!table || !table[0] || !summary || !summary[0] || !KNTCLI_same_file(table, summary)) return;
  fprintf(stderr, "Output file %s is given both to -o and to --summary.\n", table);
  program_exit(1);
}
