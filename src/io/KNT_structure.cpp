/* KNT_structure: Calpha traces of the protein chains of PDB and mmCIF files. */
#include "KNT_structure.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include <map>
#include <utility>

#include <gemmi/cif.hpp>
#include <gemmi/gz.hpp>
#include <gemmi/mmcif.hpp>
#include <gemmi/mmread.hpp>
#include <gemmi/resinfo.hpp>

#include "messages.h"

namespace {

bool ends_with(const std::string &s, const char *tail) {
  const size_t n = strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

[[noreturn]] void fail_file(const char *filename, const std::string &what) {
  const std::string msg = std::string(filename) + ": " + what;
  failed(msg.c_str());
}

std::string residue_label(const gemmi::Residue &r) {
  std::string s = std::to_string(r.seqid.num.value);
  if (r.seqid.icode != ' ') s += r.seqid.icode;
  return s;
}

/* The first CA of an amino-acid residue, or null. */
const gemmi::Atom *first_ca(const gemmi::Residue &r) {
  if (!gemmi::find_tabulated_residue(r.name).is_amino_acid()) return nullptr;
  for (const gemmi::Atom &a : r.atoms)
    if (a.name == "CA") return &a;
  return nullptr;
}

double distance(const std::array<double, 3> &a, const std::array<double, 3> &b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

/* A chain of amino acids or nucleotides, not only water and ligands. */
bool is_polymer(const gemmi::Chain &ch) {
  for (const gemmi::Residue &r : ch.residues) {
    const gemmi::ResidueInfo info = gemmi::find_tabulated_residue(r.name);
    if (info.is_amino_acid() || info.is_nucleic_acid()) return true;
  }
  return false;
}

void add_once(std::vector<std::string> *names, const std::string &name) {
  if (std::find(names->begin(), names->end(), name) == names->end()) names->push_back(name);
}

bool selected(const std::vector<std::string> &wanted, const std::string &name) {
  return wanted.empty() || std::find(wanted.begin(), wanted.end(), name) != wanted.end();
}

std::string joined(const std::vector<std::string> &names) {
  std::string s;
  for (const std::string &n : names) s += (s.empty() ? "" : ", ") + n;
  return s.empty() ? "none" : s;
}

/* _ma_qa_metric_local of an mmCIF block: metric by (label_asym_id,
 * label_seq_id); empty without the table. */
using local_metric = std::map<std::pair<std::string, int>, double>;
local_metric local_metric_of(const gemmi::cif::Document &doc) {
  local_metric out;
  if (doc.blocks.empty()) return out;
  gemmi::cif::Block &b = const_cast<gemmi::cif::Block &>(doc.blocks[0]);
  for (auto row :
       b.find("_ma_qa_metric_local.", {"label_asym_id", "label_seq_id", "metric_value"})) {
    try {
      out[{row.str(0), std::stoi(row.str(1))}] = std::stod(row.str(2));
    } catch (const std::exception &) { /* "?" or "." */
    }
  }
  return out;
}

/* The bead's confidence: the local metric when the file has one for it,
 * else the CA's B-factor. */
double plddt_of(const gemmi::Residue &r, const gemmi::Atom &ca, const local_metric &metric) {
  if (!metric.empty() && r.label_seq.has_value()) {
    auto it = metric.find({r.subchain, r.label_seq.value});
    if (it != metric.end()) return it->second;
  }
  return ca.b_iso;
}

/* The chain's trace, whole; gaps listed. */
KNTS_trace trace_of(const gemmi::Chain &ch, int model, const std::string &model_name,
                    const local_metric &metric) {
  KNTS_trace t;
  t.model = model;
  t.model_name = model_name;
  t.chain = ch.name;
  const gemmi::Residue *prev = nullptr;
  for (const gemmi::Residue &r : ch.residues) {
    const gemmi::Atom *ca = first_ca(r);
    if (!ca) continue;
    if (prev && prev->seqid == r.seqid) continue; /* alternate residue */
    const std::array<double, 3> p = {ca->pos.x, ca->pos.y, ca->pos.z};
    const std::string label = residue_label(r);
    if (!t.ca.empty()) {
      const double d = distance(t.ca.back(), p);
      if (d > KNTS_GAP_LIMIT) t.gaps.push_back({t.residues.back(), label, d});
    }
    t.ca.push_back(p);
    t.residues.push_back(label);
    t.names.push_back(r.name);
    t.plddt.push_back(plddt_of(r, *ca, metric));
    prev = &r;
  }
  return t;
}

/* Pieces of t between its gaps. */
std::vector<KNTS_trace> split_trace(const KNTS_trace &t) {
  std::vector<KNTS_trace> out;
  KNTS_trace cur;
  cur.file = t.file;
  cur.model = t.model;
  cur.model_name = t.model_name;
  cur.chain = t.chain;
  cur.chain_index = t.chain_index;
  for (size_t i = 0; i < t.ca.size(); ++i) {
    if (i > 0 && distance(t.ca[i - 1], t.ca[i]) > KNTS_GAP_LIMIT) {
      out.push_back(cur);
      cur.ca.clear();
      cur.residues.clear();
      cur.names.clear();
      cur.plddt.clear();
    }
    cur.ca.push_back(t.ca[i]);
    cur.residues.push_back(t.residues[i]);
    cur.names.push_back(t.names[i]);
    cur.plddt.push_back(t.plddt[i]);
  }
  out.push_back(cur);
  /* Every piece reports the breaks of its chain, so each can be warned. */
  for (KNTS_trace &p : out) p.gaps = t.gaps;
  return out;
}

/* The runs of beads of t at or above min, each a trace of its own: the low
 * ends dropped, the chain cut at every inner low stretch. */
std::vector<KNTS_trace> confident_pieces(const KNTS_trace &t, double min) {
  std::vector<KNTS_trace> out;
  KNTS_trace cur;
  auto flush = [&]() {
    if (!cur.ca.empty()) out.push_back(cur);
    cur.ca.clear();
    cur.residues.clear();
    cur.names.clear();
    cur.plddt.clear();
  };
  cur.file = t.file;
  cur.model = t.model;
  cur.model_name = t.model_name;
  cur.chain = t.chain;
  cur.chain_index = t.chain_index;
  cur.gaps = t.gaps;
  for (size_t i = 0; i < t.ca.size(); ++i) {
    if (t.plddt[i] < min) {
      flush();
      continue;
    }
    cur.ca.push_back(t.ca[i]);
    cur.residues.push_back(t.residues[i]);
    cur.names.push_back(t.names[i]);
    cur.plddt.push_back(t.plddt[i]);
  }
  flush();
  return out;
}

const int kShortest = 3; /* beads of the shortest trace kept */

} // namespace

int KNTS_detect(const char *filename, KNTS_kind *kind) {
  std::string name(filename);
  std::transform(name.begin(), name.end(), name.begin(), ::tolower);
  if (ends_with(name, ".gz")) name.resize(name.size() - 3);
  if (ends_with(name, ".pdb") || ends_with(name, ".ent")) {
    *kind = KNTS_PDB;
    return 1;
  }
  if (ends_with(name, ".cif") || ends_with(name, ".mmcif")) {
    *kind = KNTS_CIF;
    return 1;
  }
  FILE *fp = fopen(filename, "r");
  if (!fp) return 0;
  char line[128] = "";
  const bool got = fgets(line, sizeof line, fp) != nullptr;
  fclose(fp);
  if (!got) return 0;
  if (strncmp(line, "data_", 5) == 0) {
    *kind = KNTS_CIF;
    return 1;
  }
  for (const char *rec :
       {"HEADER", "ATOM  ", "HETATM", "MODEL ", "CRYST1", "REMARK", "TITLE ", "COMPND"})
    if (strncmp(line, rec, strlen(rec)) == 0) {
      *kind = KNTS_PDB;
      return 1;
    }
  return 0;
}

namespace {

/* The parser turns record and residue names into numbers by shifting their
 * chars, which is undefined for a byte above 0x7f; such bytes are refused
 * before it runs, wherever they could reach a name. Both formats are ASCII,
 * so a valid file passes unchanged. */
bool non_ascii(const char *p, size_t n, size_t *at) {
  for (size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) > 0x7f) {
      *at = i;
      return true;
    }
  return false;
}

std::string byte_text(unsigned char b) {
  char hex[8];
  snprintf(hex, sizeof hex, "0x%02X", b);
  return hex;
}

bool record_is(const char *line, size_t len, const char *rec) {
  const size_t n = strlen(rec);
  if (len < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (toupper(static_cast<unsigned char>(line[i])) != rec[i]) return false;
  return true;
}

/* PDB, in place: a line of any record but free text with a byte above 0x7f
 * is refused; in free text such a byte becomes '?' (the text is not used,
 * and the parser's in-memory reader would take 0xff for the end of input);
 * a NUL anywhere becomes a blank (valid files hold neither).
 * SSBOND and LINK lines shorter than 77 columns are padded with blanks: the
 * parser reads their distance (columns 74-78) past the end of a shorter
 * copy of the line. Blanks there change no trace. */
std::vector<char> screen_pdb(const char *filename, std::vector<char> in) {
  static const char *const kText[] = {"HEADER", "TITLE ", "COMPND", "SOURCE", "KEYWDS", "EXPDTA",
                                      "AUTHOR", "REVDAT", "JRNL  ", "REMARK", "CAVEAT", "HETNAM",
                                      "HETSYN", "FORMUL", "SPRSDE", "OBSLTE"};
  const size_t kDistanceEnd = 77; /* the copy must hold columns 1-77 and its end */
  std::vector<char> out;
  out.reserve(in.size());
  long line = 0;
  for (size_t pos = 0; pos < in.size();) {
    const char *nl = static_cast<const char *>(memchr(in.data() + pos, '\n', in.size() - pos));
    const size_t len = nl ? static_cast<size_t>(nl - (in.data() + pos)) : in.size() - pos;
    char *l = in.data() + pos;
    ++line;
    size_t at;
    if (non_ascii(l, len, &at)) {
      bool text = false;
      size_t head;
      if (len >= 6 && !non_ascii(l, 6, &head))
        for (const char *rec : kText) text = text || strncmp(l, rec, 6) == 0;
      if (!text)
        fail_file(filename, "line " + std::to_string(line) + ": byte " +
                                byte_text(static_cast<unsigned char>(l[at])) +
                                " in a PDB record (PDB files are ASCII)");
      for (size_t i = 0; i < len; ++i)
        if (static_cast<unsigned char>(l[i]) > 0x7f) l[i] = '?';
    }
    /* A NUL would end the parser's copy of a line early, and it would then
     * take the next line for the rest of this one: NULs become blanks, so
     * the parser's lines are these lines. */
    for (size_t i = 0; i < len; ++i)
      if (l[i] == '\0') l[i] = ' ';
    out.insert(out.end(), l, l + len);
    if (record_is(l, len, "SSBO") || record_is(l, len, "LINK")) {
      if (len < kDistanceEnd) out.insert(out.end(), kDistanceEnd - len, ' ');
      out.push_back('\n');
    } else if (nl) {
      out.push_back('\n');
    }
    pos += len + 1;
  }
  return out;
}

/* mmCIF: a residue (component) name with a byte above 0x7f. */
bool names_residue(const std::string &tag) {
  std::string low = tag;
  std::transform(low.begin(), low.end(), low.begin(), ::tolower);
  return low.find("comp_id") != std::string::npos || low.find("mon_id") != std::string::npos ||
         low == "_chem_comp.id" || low.compare(0, 11, "_atom_site.") == 0;
}

void screen_cif_value(const char *filename, const std::string &tag, const std::string &v) {
  size_t at;
  if (names_residue(tag) && non_ascii(v.data(), v.size(), &at))
    fail_file(filename, "byte " + byte_text(static_cast<unsigned char>(v[at])) + " in " + tag +
                            " (mmCIF names are ASCII)");
}

void screen_cif(const char *filename, const gemmi::cif::Document &doc) {
  if (doc.blocks.empty())
    fail_file(filename, "not readable as mmCIF: no data block (an mmCIF file starts with data_)");
  for (const gemmi::cif::Item &item : doc.blocks[0].items) {
    if (item.type == gemmi::cif::ItemType::Pair) {
      screen_cif_value(filename, item.pair[0], item.pair[1]);
    } else if (item.type == gemmi::cif::ItemType::Loop) {
      const gemmi::cif::Loop &loop = item.loop;
      const size_t w = loop.tags.size();
      for (size_t i = 0; w > 0 && i < loop.values.size(); ++i)
        screen_cif_value(filename, loop.tags[i % w], loop.values[i]);
    }
  }
}

/* The structure, from a screened copy of the file; *metric the mmCIF's
 * per-residue confidence table, if it has one. */
gemmi::Structure read_screened(const char *filename, KNTS_kind kind, local_metric *metric) {
  gemmi::MaybeGzipped input(filename);
  if (kind == KNTS_PDB) {
    gemmi::CharArray mem = gemmi::read_into_buffer(input);
    const std::vector<char> text =
        screen_pdb(filename, std::vector<char>(mem.data(), mem.data() + mem.size()));
    return gemmi::read_pdb_from_memory(text.data(), text.size(), filename);
  }
  gemmi::cif::Document doc = gemmi::cif::read(input);
  screen_cif(filename, doc);
  *metric = local_metric_of(doc);
  return gemmi::make_structure(doc);
}

} // namespace

KNTS_structure KNTS_read(const char *filename, KNTS_kind kind, const KNTS_options &opt) {
  gemmi::Structure st;
  local_metric metric;
  try {
    st = read_screened(filename, kind, &metric);
  } catch (const torvex::Error &) {
    throw;
  } catch (const std::exception &e) {
    fail_file(filename, std::string("not readable as ") + (kind == KNTS_PDB ? "PDB" : "mmCIF") +
                            ": " + e.what());
  }
  KNTS_structure out;
  std::vector<std::string> chains_seen; /* in the models selected */
  int frame = 0;
  for (size_t m = 0; m < st.models.size(); ++m) {
    const std::string &model_name = st.models[m].name;
    add_once(&out.models, model_name);
    if (!selected(opt.models, model_name)) continue;
    int chain_index = -1;
    std::string last_name;
    for (const gemmi::Chain &ch : st.models[m].chains) {
      if (!is_polymer(ch)) continue; /* water, ligands: nothing to count */
      if (ch.name != last_name || chain_index < 0) ++chain_index;
      last_name = ch.name;
      add_once(&chains_seen, ch.name);
      KNTS_trace t = trace_of(ch, frame, model_name, metric);
      if ((int)t.ca.size() >= kShortest) add_once(&out.protein_chains, ch.name);
      if (!selected(opt.chains, ch.name)) continue;
      t.file = filename;
      t.chain_index = chain_index;
      if ((int)t.ca.size() < kShortest) {
        out.skipped++;
        continue;
      }
      std::vector<KNTS_trace> pieces;
      if (opt.split_gaps && !t.gaps.empty())
        pieces = split_trace(t);
      else
        pieces.push_back(t);
      if (opt.plddt_min >= 0) {
        std::vector<KNTS_trace> kept;
        for (const KNTS_trace &p : pieces)
          for (KNTS_trace &q : confident_pieces(p, opt.plddt_min)) kept.push_back(std::move(q));
        pieces = std::move(kept);
      }
      for (KNTS_trace &p : pieces) {
        if ((int)p.ca.size() < kShortest)
          out.skipped_pieces++;
        else
          out.traces.push_back(std::move(p));
      }
    }
    ++frame;
  }
  for (const std::string &c : opt.chains)
    if (std::find(chains_seen.begin(), chains_seen.end(), c) == chains_seen.end())
      add_once(&out.missing_chains, c);
  for (const std::string &m : opt.models)
    if (std::find(out.models.begin(), out.models.end(), m) == out.models.end())
      add_once(&out.missing_models, m);
  if (out.traces.empty()) {
    std::string what = "no protein chain";
    if (!opt.chains.empty() || !opt.models.empty()) what += " in the chains and models selected";
    what += " (no amino-acid residues with a CA atom)";
    if (opt.plddt_min >= 0) {
      char t[64];
      snprintf(t, sizeof t, " at pLDDT %g or above (--plddt-min)", opt.plddt_min);
      what += t;
    }
    if (!out.missing_chains.empty())
      what += "; no chain " + joined(out.missing_chains) +
              " in the file, whose protein chains are " + joined(out.protein_chains);
    if (!out.missing_models.empty())
      what += "; no model " + joined(out.missing_models) + " in the file, whose models are " +
              joined(out.models);
    fail_file(filename, what);
  }
  return out;
}
