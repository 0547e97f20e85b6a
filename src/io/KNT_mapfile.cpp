/* KNT_mapfile: knot maps and their tally as text. */
#include "KNT_mapfile.h"

#include <algorithm>
#include <vector>

#include "KNT_report.h"
#include "KNT_randclose.h"

// Writes knot maps as tab-separated rows under one header line, and a tally as a separate block of
// counts and quartiles. The optional columns are chosen twice: by flags for the header, and by
// m.closures and a non-null labels for the rows. The caller must keep the two in step, or fields
// no longer sit under their names.
void KNTMAP_write_header(FILE *out, int closures, int residues) {
  fputs("configuration\tstart\tend\tknot\tadet1\tadet2", out);
  if (closures) fputs("\tprobability", out);
  if (residues) fputs("\tstart_res\tend_res", out);
  fputc('\n', out);
}

void KNTMAP_write(FILE *out, long configuration, const KNTMAP_map &m,
                  const std::vector<std::string> *labels) {
  char name[64];
  const int n = labels ? (int)labels->size() : 0;
  // A bead at or past the end of labels gives an empty field, so the row keeps its column count.
  auto label = [&](int bead) { return bead < n ? (*labels)[bead].c_str() : ""; };
  for (const KNTMAP_cell &c : m.cells) {
    KNTID_get_rolfsen(name, sizeof name, c.id);
    fprintf(out, "%ld\t%d\t%d\t%s\t%d\t%d", configuration, c.start, c.end, name, c.id.Adets[0],
            c.id.Adets[1]);
    if (m.closures) fprintf(out, "\t%s", KNTSP_fraction_text(c.probability).c_str());
    if (labels) fprintf(out, "\t%s\t%s", label(c.start), label(c.end));
    fputc('\n', out);
  }
}

void KNTMAP_tally_write(FILE *out, const KNTMAP_tally &t) {
  fprintf(out, "# knot map\nmapped\t%ld\nwith_core\t%ld\nslipknots\t%ld\n", t.configurations,
          t.cores, t.slipknots);
  fprintf(out, "quantity\tcount\tq1\tmedian\tq3\n");
  for (const auto &row :
       {std::make_pair("core_length", &t.core_length), std::make_pair("depth", &t.depth)}) {
    // Sorting works on a copy because t is const; an empty vector gets no row at all.
    std::vector<int> v = *row.second;
    if (v.empty()) continue;
    std::sort(v.begin(), v.end());
    const long n = (long)v.size();
    fprintf(out, "%s\t%ld\t%g\t%g\t%g\n", row.first, n, KNTRP_quantile(v.data(), n, 0.25),
            KNTRP_quantile(v.data(), n, 0.5), KNTRP_quantile(v.data(), n, 0.75));
  }
}
