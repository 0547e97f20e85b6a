/* KNT_mapfile: knot maps (KNT_map) and their tally written as text.
 * Nothing is checked here: the callers check the stream (check_written). */
#ifndef TORVEX_KNT_MAPFILE_H
#define TORVEX_KNT_MAPFILE_H

#include <cstdio>
#include <string>
#include <vector>

#include "KNT_map.h"

/* Header line "configuration\tstart\tend\tknot\tadet1\tadet2", with random
 * closures (--closures) followed by "\tprobability", with residues (a run
 * that reads structures) ending in "\tstart_res\tend_res": the cell ends'
 * residue labels, so that pictures can name residues without the
 * structure. Readers take the columns by name. */
void KNTMAP_write_header(FILE *out, int closures = 0, int residues = 0);
/* One row per cell, configuration the configuration's index; a map of
 * random closures adds the cell's probability; labels (one per bead, for a
 * header with residues; null otherwise) the residue labels of the cell's
 * ends, empty fields when a bead has none (input other than a structure). */
void KNTMAP_write(FILE *out, long configuration, const KNTMAP_map &m,
                  const std::vector<std::string> *labels = nullptr);
/* Tab-separated block "# knot map" of the tally: counts, then the quartiles
 * (as the run's summary computes them) of core length and depth. */
void KNTMAP_tally_write(FILE *out, const KNTMAP_tally &t);

#endif
