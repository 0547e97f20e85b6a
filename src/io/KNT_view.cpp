/* KNT_view: the knot view page's data encoding and template filling. */
#include "KNT_view.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "messages.h"

namespace {

void put_string(std::string &out, const std::string &s) {
  static const char hex[] = "0123456789abcdef";
  out += '"';
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = (unsigned char)s[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += (char)c;
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else if (c == 0xe2 && i + 2 < s.size() && (unsigned char)s[i + 1] == 0x80 &&
               ((unsigned char)s[i + 2] == 0xa8 || (unsigned char)s[i + 2] == 0xa9)) {
      /* U+2028, U+2029 end a line in older script parsers */
      out += (unsigned char)s[i + 2] == 0xa8 ? "\\u2028" : "\\u2029";
      // Passes the two continuation bytes; the loop's own step passes the lead byte.
      i += 2;
    } else {
      out += (char)c;
    }
  }
  out += '"';
}

void put_strings(std::string &out, const std::vector<std::string> &v) {
  out += '[';
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) out += ',';
    put_string(out, v[i]);
  }
  out += ']';
}

std::string base64(const std::string &in) {
  static const char tab[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Exact size, padding included: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((in.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    const uint32_t v = (uint32_t)(unsigned char)in[i] << 16 |
                       (uint32_t)(unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
    out += tab[v >> 18];
    out += tab[(v >> 12) & 63];
    out += tab[(v >> 6) & 63];
    out += tab[v & 63];
  }
  // One or two bytes are left over. The missing low bits stay zero; one byte gives two characters
  // and "==", two bytes give three and "=".
  if (i < in.size()) {
    uint32_t v = (uint32_t)(unsigned char)in[i] << 16;
    if (i + 1 < in.size()) v |= (uint32_t)(unsigned char)in[i + 1] << 8;
    out += tab[v >> 18];
    out += tab[(v >> 12) & 63];
    out += i + 1 < in.size() ? tab[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

/* zlib level 9, base64; "" for no data (as the Python writer). */
std::string b64_deflate(const std::string &data) {
  // zlib turns even empty input into a few bytes of header and checksum, so the empty case has to
  // be caught before compressing.
  if (data.empty()) return "";
  // n goes in as the worst-case room and comes back from compress2 as the length written, to which
  // z is then cut.
  uLongf n = compressBound((uLong)data.size());
  std::string z(n, '\0');
  if (compress2((Bytef *)&z[0], &n, (const Bytef *)data.data(), (uLong)data.size(), 9) != Z_OK)
    failed("could not compress the page's data");
  z.resize(n);
  return base64(z);
}

// Zigzag maps 0, -1, 1, -2 to 0, 1, 2, 3, so small values of either sign stay short. Seven bits go
// out at a time, lowest first, with the high bit set on all but the last byte: 300 becomes 600,
// written as 0xd8 0x04. Negating v cannot overflow here, because step_log2 keeps quantised
// coordinates within 2^40 and so their differences within 2^41.
void put_varint(std::string &out, int64_t v) {
  uint64_t z = v >= 0 ? (uint64_t)v << 1 : (((uint64_t)(-v)) << 1) - 1;
  while (z >= 128) {
    out += (char)(0x80 | (z & 127));
    z >>= 7;
  }
  out += (char)z;
}

// Returns e for a quantisation step of 2^e shared by all configurations. It scans every coordinate
// for the largest magnitude, but takes the bond length from the first configuration alone.
int step_log2(const std::vector<KNTV_conf> &confs) {
  double maxabs = 0;
  for (const KNTV_conf &c : confs)
    for (double x : c.xyz) {
      // Checked here because std::max would silently drop a NaN, and encode_coords later converts
      // to integers without a check of its own.
      if (!std::isfinite(x)) failed("coordinates must be finite");
      maxabs = std::max(maxabs, std::fabs(x));
    }
  int e_max = 0;
  if (maxabs > 0) std::frexp(maxabs, &e_max);
  double med = 0;
  // At least two beads are needed for a bond. The closing bond of a ring is not measured.
  if (!confs.empty() && confs[0].xyz.size() >= 6) {
    const std::vector<double> &x = confs[0].xyz;
    std::vector<double> b;
    for (size_t i = 3; i + 2 < x.size(); i += 3) {
      const double dx = x[i] - x[i - 3], dy = x[i + 1] - x[i - 2], dz = x[i + 2] - x[i - 1];
      b.push_back(std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    std::sort(b.begin(), b.end());
    med = b[b.size() / 2];
  }
  if (med > 0) {
    int e_med;
    std::frexp(med, &e_med);
    // frexp puts med in [2^(e_med-1), 2^e_med), so 2^(e_med-8) is at most med/128; the second term
    // keeps the largest coordinate within 2^40 steps. With a median bond of 3.8 (e_med 2) and a
    // largest coordinate of 100 (e_max 7) this is max(-6, -33) = -6, a step of 1/64.
    return std::max(e_med - 8, e_max - 40);
  }
  // No usable bond length (a lone bead, or a median bond of zero): the step comes from the extent
  // alone, at most 2^15 steps to the largest coordinate, or is 1 when everything is at the origin.
  return maxabs > 0 ? e_max - 15 : 0;
}

// Returns the packed differences of all configurations in one stream and sets records to a JSON
// array with one entry each: frame, timestep or null, molecule, beads, mode, reference
// configuration, labels. count is the number of varints, three per bead. A reader needs the bead
// counts in records to split the stream.
std::string encode_coords(const std::vector<KNTV_conf> &confs, int e, std::string &records,
                          long long &count) {
  std::string bytes;
  std::map<long, std::pair<size_t, std::vector<int64_t>>> last; /* molecule: conf, quantised */
  records = "[";
  count = 0;
  for (size_t i = 0; i < confs.size(); ++i) {
    const KNTV_conf &c = confs[i];
    std::vector<int64_t> q(c.xyz.size()), along(c.xyz.size());
    // Rounding comes before differencing, so the differences are exact integers and summing them
    // back builds up no error; each coordinate is off by at most half a step.
    for (size_t k = 0; k < q.size(); ++k) q[k] = (int64_t)std::nearbyint(std::ldexp(c.xyz[k], -e));
    int64_t sum_along = 0;
    for (size_t k = 0; k < q.size(); ++k) {
      // The first bead is stored as it is, later ones relative to the bead before on the same
      // axis: x values 10, 12, 11 become 10, 2, -1.
      along[k] = k < 3 ? q[k] : q[k] - q[k - 3];
      sum_along += along[k] < 0 ? -along[k] : along[k];
    }
    int mode = 0;
    long prev = -1;
    std::vector<int64_t> *vals = &along;
    std::vector<int64_t> back;
    auto p = last.find(c.molecule);
    // Bead-by-bead differences need equal lengths; a molecule whose length changed is stored along
    // the chain again.
    if (p != last.end() && p->second.second.size() == q.size()) {
      back.resize(q.size());
      int64_t sum_back = 0;
      for (size_t k = 0; k < q.size(); ++k) {
        back[k] = q[k] - p->second.second[k];
        sum_back += back[k] < 0 ? -back[k] : back[k];
      }
      // The sum of magnitudes stands in for the encoded size. A tie keeps mode 0, which needs no
      // earlier configuration to decode.
      if (sum_back < sum_along) {
        mode = 1;
        // An index into confs, not a frame number.
        prev = (long)p->second.first;
        vals = &back;
      }
    }
    for (int64_t v : *vals) put_varint(bytes, v);
    count += (long long)q.size();
    char rec[160];
    char ts[32] = "null";
    if (c.has_timestep) snprintf(ts, sizeof ts, "%lld", c.timestep);
    snprintf(rec, sizeof rec, "%s[%ld,%s,%ld,%zu,%d,%ld,%d]", i ? "," : "", c.frame, ts, c.molecule,
             c.xyz.size() / 3, mode, prev, c.labels);
    records += rec;
    // Done last, since q is moved away. Whatever mode was chosen, the next configuration of this
    // molecule is compared with this one.
    last[c.molecule] = {i, std::move(q)};
  }
  records += "]";
  return b64_deflate(bytes);
}

// Adds two members to a JSON object the caller has open. The cells of all maps are joined and
// compressed together, and each map's offset counts bytes before compression: maps with 3 and 4
// ends start at 0 and 9.
void put_maps(std::string &out, const std::vector<KNTV_map> &maps, size_t nconf) {
  std::string blob;
  out += "\"maps\":[";
  for (size_t i = 0; i < maps.size(); ++i) {
    const KNTV_map &m = maps[i];
    if (m.conf < 0 || (size_t)m.conf >= nconf) {
      char msg[160];
      snprintf(msg, sizeof msg, "map configuration %ld is not among the %zu configurations read",
               m.conf, nconf);
      failed(msg);
    }
    char head[96];
    snprintf(head, sizeof head, "%s{\"conf\":%ld,\"ends\":[", i ? "," : "", m.conf);
    out += head;
    for (size_t k = 0; k < m.ends.size(); ++k) out += (k ? "," : "") + std::to_string(m.ends[k]);
    out += "],\"knots\":";
    put_strings(out, m.knots);
    out += ",\"offset\":" + std::to_string(blob.size()) + "}";
    blob += m.cells;
  }
  out += "],\"map_cells\":";
  put_string(out, b64_deflate(blob));
}

// knot is a 0-based index into the map's names; the grid stores it plus one.
struct MapCell {
  long start, end;
  size_t knot;
};

/* The grid of one configuration's cells. */
KNTV_map grid_of(long conf, const std::vector<MapCell> &cells, std::vector<std::string> knots) {
  KNTV_map m;
  m.conf = conf;
  for (const MapCell &c : cells) {
    m.ends.push_back(c.start);
    m.ends.push_back(c.end);
  }
  std::sort(m.ends.begin(), m.ends.end());
  m.ends.erase(std::unique(m.ends.begin(), m.ends.end()), m.ends.end());
  const size_t k = m.ends.size();
  // Must come before the k * k allocation below, which a few scattered rows could otherwise make
  // huge.
  if (!KNTV_grid_fits(k, cells.size())) {
    char msg[200];
    snprintf(
        msg, sizeof msg,
        "map configuration %ld: %zu cells over %zu subchain ends do not make a knot map's grid",
        conf, cells.size(), k);
    failed(msg);
  }
  m.cells.assign(k * k, '\0');
  auto at = [&](long v) {
    return (size_t)(std::lower_bound(m.ends.begin(), m.ends.end(), v) - m.ends.begin());
  };
  // Every start and end is in m.ends, so the lookup finds it exactly. With ends 0, 5, 9 the cell
  // (5, 0) lands at 1 * 3 + 0 = 3. Indices from 254 up share the byte 255, and a repeated cell
  // keeps its last knot.
  for (const MapCell &c : cells)
    m.cells[at(c.start) * k + at(c.end)] = (char)std::min<size_t>(255, c.knot + 1);
  m.knots = std::move(knots);
  return m;
}

long parse_long(const std::string &s, const char *path, const char *what) {
  char *end = nullptr;
  errno = 0;
  const long v = strtol(s.c_str(), &end, 10);
  // strtol reports an empty string as 0 with nothing left over, hence the separate test; errno
  // catches values out of range and is cleared first because strtol never resets it.
  if (s.empty() || *end || errno) {
    const std::string msg = std::string(path) + ": " + what + " '" + s + "' is not a whole number";
    failed(msg.c_str());
  }
  return v;
}

} // namespace

bool KNTV_grid_fits(size_t ends, size_t cells) {
  // Computed in doubles so that the products cannot wrap. 100 ends with 4950 cells pass (10000
  // against 20824), and up to 32 ends pass with any number of cells.
  return (double)ends * (double)ends <= 4.0 * (double)cells + 1024.0;
}

std::vector<std::vector<std::string>> KNTV_read_tsv(const char *path) {
  FILE *fp = fopen(path, "rb");
  if (!fp) {
    const std::string msg = std::string("could not read ") + path + ": " + strerror(errno);
    failed(msg.c_str());
  }
  std::vector<std::vector<std::string>> rows;
  std::string line;
  int ch;
  // Empty fields are kept, so columns stay aligned: two tabs in a row give an empty field between
  // them.
  auto flush = [&]() {
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) return;
    std::vector<std::string> f;
    size_t a = 0;
    for (;;) {
      const size_t t = line.find('\t', a);
      f.push_back(line.substr(a, t == std::string::npos ? std::string::npos : t - a));
      if (t == std::string::npos) break;
      a = t + 1;
    }
    rows.push_back(std::move(f));
    line.clear();
  };
  while ((ch = getc(fp)) != EOF) {
    if (ch == '\n')
      flush();
    else
      line += (char)ch;
  }
  // The last line may lack a newline.
  flush();
  // getc returns EOF for an error too, and the flag has to be read before the file is closed.
  const bool bad = ferror(fp);
  fclose(fp);
  if (bad) {
    const std::string msg = std::string("could not read ") + path;
    failed(msg.c_str());
  }
  return rows;
}

std::vector<KNTV_map> KNTV_read_map(const char *path) {
  const std::unique_ptr<FILE, int (*)(FILE *)> file(fopen(path, "rb"), fclose);
  FILE *fp = file.get();
  if (!fp) {
    const std::string msg = std::string("could not read ") + path + ": " + strerror(errno);
    failed(msg.c_str());
  }
  std::vector<KNTV_map> out;
  std::vector<MapCell> cells;
  std::vector<std::string> knots;
  std::map<std::string, size_t> code;
  std::set<long> done;
  long conf = -1;
  size_t col[4] = {0, 0, 0, 0}, ncol = 0;
  bool header = true;
  std::string line;
  // Turns the gathered rows into a grid and resets the per-map state, so knot numbering starts
  // afresh. Without rows it does nothing, which covers the first change of configuration.
  auto finish = [&]() {
    if (cells.empty()) return;
    out.push_back(grid_of(conf, cells, std::move(knots)));
    done.insert(conf);
    cells.clear();
    knots.clear();
    code.clear();
  };
  auto row = [&](const std::vector<std::string> &f) {
    if (header) {
      const char *need[] = {"configuration", "start", "end", "knot"};
      for (int k = 0; k < 4; ++k) {
        const auto it = std::find(f.begin(), f.end(), need[k]);
        if (it == f.end()) {
          const std::string msg =
              std::string(path) + ": not a knot map (no column " + need[k] + ")";
          failed(msg.c_str());
        }
        col[k] = (size_t)(it - f.begin());
        ncol = std::max(ncol, col[k] + 1);
      }
      header = false;
      return;
    }
    // A row too short for a column yields an empty string, which parse_long refuses for the three
    // numbers.
    auto at = [&](int k) { return col[k] < f.size() ? f[col[k]] : std::string(); };
    const long c = parse_long(at(0), path, "configuration");
    if (c != conf) {
      // The finished map is recorded before the test, so configurations 0, 1, 0 fail at the third
      // run of rows.
      finish();
      if (done.count(c)) {
        const std::string msg = std::string(path) + ": the rows of configuration " +
                                std::to_string(c) + " are not together";
        failed(msg.c_str());
      }
      conf = c;
    }
    const std::string knot = at(3);
    auto k = code.find(knot);
    if (k == code.end()) {
      k = code.emplace(knot, knots.size()).first;
      knots.push_back(knot);
    }
    cells.push_back({parse_long(at(1), path, "start"), parse_long(at(2), path, "end"), k->second});
  };
  int ch;
  std::vector<std::string> fields;
  // Text still pending at the end of the file gets one more pass, as a last line without newline.
  while ((ch = getc(fp)) != EOF || !line.empty()) {
    if (ch != '\n' && ch != EOF) {
      line += (char)ch;
      continue;
    }
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) {
      fields.clear();
      size_t a = 0;
      for (;;) {
        const size_t t = line.find('\t', a);
        fields.push_back(line.substr(a, t == std::string::npos ? std::string::npos : t - a));
        if (t == std::string::npos) break;
        a = t + 1;
      }
      row(fields);
    }
    line.clear();
    if (ch == EOF) break;
  }
  if (ferror(fp)) failed((std::string("could not read ") + path).c_str());
  if (header) failed((std::string(path) + ": not a knot map (no column configuration)").c_str());
  // No later row follows to close the last configuration.
  finish();
  std::sort(out.begin(), out.end(),
            [](const KNTV_map &a, const KNTV_map &b) { return a.conf < b.conf; });
  return out;
}

std::string KNTV_data_json(const KNTV_page &page) {
  const int e = step_log2(page.confs);
  std::string records;
  long long count = 0;
  // Encoded ahead of the output because count and records are written before the coordinates.
  const std::string coords = encode_coords(page.confs, e, records, count);
  std::string out = "{\"version\":1,\"title\":";
  put_string(out, page.title);
  out += ",\"ring\":";
  out += page.ring ? "true" : "false";
  out += ",\"step_log2\":" + std::to_string(e) + ",\"count\":" + std::to_string(count);
  out += ",\"confs\":" + records + ",\"labels\":[";
  for (size_t i = 0; i < page.labels.size(); ++i) {
    out += i ? ",{\"chain\":" : "{\"chain\":";
    put_string(out, page.labels[i].chain);
    out += ",\"res\":";
    put_strings(out, page.labels[i].res);
    out += ",\"names\":";
    put_strings(out, page.labels[i].names);
    out += "}";
  }
  out += "],\"coords\":";
  put_string(out, coords);
  out += ",\"columns\":";
  put_strings(out, page.columns);
  out += ",\"rows\":[";
  for (size_t i = 0; i < page.rows.size(); ++i) {
    if (i) out += ',';
    put_strings(out, page.rows[i]);
  }
  out += "],";
  put_maps(out, page.maps, page.confs.size());
  out += "}";
  return out;
}

std::string KNTV_fill(const std::string &tmpl, const std::string &three_js,
                      const std::string &json) {
  static const char kThree[] = "/*TORVEX_THREE*/", kData[] = "/*TORVEX_DATA*/";
  const size_t a = tmpl.find(kThree);
  // The data place is looked for only after the library place. Both are found in the template
  // before anything is inserted, so marker text inside the library or the data is not mistaken for
  // a place.
  const size_t b = a == std::string::npos ? a : tmpl.find(kData, a + strlen(kThree));
  if (b == std::string::npos) failed("the page template lacks its library or data place");
  return tmpl.substr(0, a) + three_js + tmpl.substr(a + strlen(kThree), b - a - strlen(kThree)) +
         json + tmpl.substr(b + strlen(kData));
}
