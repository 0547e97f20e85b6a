/* KNTM_names: result file names, --outdir placement and the refusal of outputs that clash. */
#include "KNTM_names.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <libgen.h>
#include <string>
#include <vector>

#include "KNT_outlock.h"
#include "KNT_workers.h"
#include "KNT_structopt.h"
#include "KNT_traj.h"
#include "messages.h"

namespace {

/* An -o or --summary name placed inside --outdir; refused like any name
 * that cannot be opened when it grows too long. */
void place_in_outdir(char *name, const char *outdir) {
  if (!name[0]) return;
  const std::string path = KNTCLI_output_path(name, outdir);
  if (path.size() >= KNTM_FNAME_LEN) output_open_failed(path.c_str(), ENAMETOOLONG);
  strcpy(name, path.c_str());
}

/* Opening the result file would empty the previous search being read. */
void refuse_overwriting_prev(const param_t *param, const std::string &name) {
  if (!param->fin_prev_search || !KNTCLI_same_file(name.c_str(), param->fname_prev_search)) return;
  printf(
      "Could not open file %s : it is the -P file, which it would overwrite; give a copy "
      "with -P.\n",
      name.c_str());
  fflush(stdout);
  program_exit(1);
}

[[noreturn]] void refuse_output(const char *fmt, const char *name) {
  fprintf(stderr, fmt, name);
  program_exit(1);
}

/* A structure file's name without its extensions (".gz", then ".pdb",
 * ".ent", ".cif" or ".mmcif", any case); other names as they are. */
std::string structure_stem(const std::string &name) {
  auto strip = [](std::string *s, const char *ext) {
    const size_t n = strlen(ext);
    if (s->size() <= n) return false;
    for (size_t i = 0; i < n; i++)
      if (tolower((unsigned char)(*s)[s->size() - n + i]) != ext[i]) return false;
    s->resize(s->size() - n);
    return true;
  };
  std::string s = name;
  strip(&s, ".gz");
  for (const char *ext : {".pdb", ".ent", ".cif", ".mmcif"})
    if (strip(&s, ext)) break;
  return s;
}

} // namespace

void KNTM_place_outputs(param_t *param) {
  place_in_outdir(param->table_name, param->outdir);
  place_in_outdir(param->summary_name, param->outdir);
}

/* "<folder>/<prefix>_<basename>" of the first input: the folder from
 * KNTCLI_result_dir; "-" is named "stdin". basename may modify its
 * argument, so it gets its own copy. A structure's results are text: its
 * extensions give way to ".txt", so that no input pattern (*.pdb, *.cif.gz)
 * takes them in. */
std::string KNTM_result_file_name(const param_t *param, const char *prefix) {
  const char *filename = param->filename;
  char bcopy[KNTM_FNAME_LEN];
  snprintf(bcopy, sizeof bcopy, "%s", KNTCLI_is_stdin(filename) ? "stdin" : filename);
  std::string name = KNTCLI_result_dir(filename, param->outdir);
  if (name.empty() || name.back() != '/') name += "/";
  name += prefix;
  name += "_";
  name += basename(bcopy);
  if (KNTSO_is_structure(param->in_format)) {
    const size_t folder = name.rfind('/') + 1;
    name = name.substr(0, folder) + structure_stem(name.substr(folder)) + ".txt";
  }
  return name;
}

void KNTM_refuse_outputs_in_use(const param_t *param) {
  if (!KNTW_writes_output()) return;
  std::vector<std::string> names;
  for (int i = 0; i < KNTM_NSEARCH; i++)
    if (param->search_type[i] > 0)
      names.push_back(KNTM_result_file_name(param, param->search[i].fout_prefix));
  for (const char *out : {param->table_name, param->summary_name})
    if (out[0]) names.push_back(out);
  if (param->map) {
    char map[KNTM_FNAME_LEN];
    KNTM_map_name(map, param);
    names.push_back(map);
  }
  KNTOL_refuse_in_use(names);
}

/* Before anything is opened for writing: no result file, table or summary
 * may be an input or the -P file, nor two of them one file. */
void KNTM_refuse_clashing_outputs(const param_t *param) {
  std::vector<std::string> results;
  for (int i = 0; i < KNTM_NSEARCH; i++)
    if (param->search_type[i] > 0)
      results.push_back(KNTM_result_file_name(param, param->search[i].fout_prefix));
  const char *prev = param->fin_prev_search ? param->fname_prev_search : nullptr;
  for (const std::string &name : results) {
    refuse_overwriting_prev(param, name);
    if (KNTT_names_input(param->inputs, param->ninputs, name.c_str()))
      refuse_output("Result file %s is one of the input files.\n", name.c_str());
  }
  for (const char *out : {param->table_name, param->summary_name}) {
    if (!out[0]) continue;
    if (prev && KNTCLI_same_file(out, prev)) refuse_output("Output file %s is the -P file.\n", out);
    for (const std::string &name : results)
      if (KNTCLI_same_file(out, name.c_str()))
        refuse_output("Output file %s is one of the result files.\n", out);
  }
  KNTCLI_refuse_table_as_summary(param->table_name, param->summary_name);
}

void KNTM_map_name(char *out, const param_t *param) {
  std::string base = param->table_name[0] ? param->table_name : param->filename;
  if (!param->table_name[0] && KNTSO_is_structure(param->in_format))
    base = structure_stem(base) + ".x"; /* 1abc.pdb.gz -> MAP__1abc.tsv */
  const size_t slash = base.rfind('/');
  const size_t dot = base.rfind('.');
  const bool ext = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  const std::string stem = ext ? base.substr(0, dot) : base;
  std::string name;
  if (param->table_name[0])
    name = stem + "_map.tsv";
  else {
    const size_t cut = slash == std::string::npos ? 0 : slash + 1;
    name = stem.substr(0, cut) + "MAP__" + stem.substr(cut) + ".tsv";
  }
  snprintf(out, KNTM_FNAME_LEN, "%s", name.c_str());
}
