/* KNT_view: the knot view page: a table's rows, the chains they came from
 * and knot maps, encoded as the page's data and filled into its template.
 *
 * The encoding is the one python/torvex/view.py writes, byte for byte:
 * coordinates quantised to a power-of-two step (at most 1/128 of the first
 * chain's median bond, coarse enough that no coordinate exceeds 2^40 steps),
 * stored as zigzag varints of differences along the chain or, when smaller,
 * to the same molecule's previous configuration of equal length; deflated
 * (zlib, level 9) and base64'd. Table rows go in as their text fields; each
 * knot map as its sorted ends and one byte per (start, end) cell (0: no
 * such subchain, k: the k-th knot name of that map, at most 255).
 *
 * The page holds every configuration in memory (24 bytes a bead while it is
 * built). Bad input (a non-finite coordinate, a map row naming a
 * configuration that was not read, a template without its two places) ends
 * in failed(). */
#ifndef TORVEX_KNT_VIEW_H
#define TORVEX_KNT_VIEW_H

#include <string>
#include <vector>

struct KNTV_conf {
  long frame;
  bool has_timestep;
  long long timestep;
  long molecule;
  std::vector<double> xyz; /* 3 per bead */
  int labels;              /* index into KNTV_page::labels, or -1 */
};

struct KNTV_labels {
  std::string chain;
  std::vector<std::string> res, names; /* per bead */
};

/* One configuration's knot map: its subchain ends (sorted) and one byte a
 * (start, end) cell, row-major by start (0: no such subchain, k: knots[k-1]). */
struct KNTV_map {
  long conf;
  std::vector<long> ends;
  std::vector<std::string> knots; /* in order of first appearance */
  std::string cells;
};

struct KNTV_page {
  std::string title;
  bool ring = true;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
  std::vector<KNTV_conf> confs; /* in reading order: the map's configuration numbers */
  std::vector<KNTV_labels> labels;
  std::vector<KNTV_map> maps; /* by configuration */
};

/* A tab-separated file as rows of fields (line ends and blank lines
 * dropped); failed() when it cannot be read. */
std::vector<std::vector<std::string>> KNTV_read_tsv(const char *path);

/* The knot maps of a map file (columns configuration, start, end, knot
 * found by name), read row by row: memory is one byte a cell and the rows of
 * one configuration. failed() when a column is missing, a number is not one,
 * or the rows of a configuration are not together. */
std::vector<KNTV_map> KNTV_read_map(const char *path);

/* A map's grid holds ends x ends bytes: a knot map fills it (every pair of
 * ends is a subchain), so a grid much larger than its cells (at most
 * 4 cells + 1024) is refused rather than allocated. */
bool KNTV_grid_fits(size_t ends, size_t cells);

/* The page's JSON data. */
std::string KNTV_data_json(const KNTV_page &page);

/* The template with the library's source and the data in their places. */
std::string KNTV_fill(const std::string &tmpl, const std::string &three_js,
                      const std::string &json);

#endif
