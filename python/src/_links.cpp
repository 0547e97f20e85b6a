/* _links: the binding of KNT_link (linking numbers, link types, Gaussian linking numbers). */
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <tuple>
#include <vector>

#include "KNT_link.h"
#include "torvex/error.h"

namespace py = pybind11;

namespace {

using array_f64 = py::array_t<double, py::array::c_style | py::array::forcecast>;

/* An (N, 3) array as a polygon; the array stays owned by the caller. */
KNTLK_polygon polygon_of(const array_f64 &a) {
  // The order of the tests matters: shape(1) is asked for once the array is known to have two
  // dimensions, since pybind11 throws its own index error for an axis that is not there.
  if (a.ndim() != 2 || a.shape(1) != 3)
    throw torvex::Error("a chain must be an (N, 3) array of coordinates");
  // Tested ahead of the cast below, so that the row count fits an int: 10^8 is well under 2^31 -
  // 1.
  if (a.shape(0) > 100000000) throw torvex::Error("a chain of more than 10^8 beads");
  // The polygon borrows the array's buffer. If forcecast had to convert the input, that buffer
  // belongs to the converted array, so the array_f64 must outlive the polygon.
  return {a.data(), (int)a.shape(0)};
}

/* Every tested pair of one frame: (a, b, lk, linked, link, crossings,
 * touching) tuples by (a, b), and the rings wider than half the box. box:
 * None, or a 3 x 3 array of box vectors as rows, with lo its origin. */
py::tuple frame(const std::vector<array_f64> &rings, py::object box, const array_f64 &lo,
                bool types) {
  std::vector<KNTLK_polygon> polys;
  // The pointers stored here stay valid during the computation below, because rings holds its
  // arrays until the call returns.
  for (const array_f64 &r : rings) polys.push_back(polygon_of(r));
  KNTLK_box b;
  if (!box.is_none()) {
    const array_f64 v = box.cast<array_f64>();
    if (v.ndim() != 2 || v.shape(0) != 3 || v.shape(1) != 3 || lo.size() != 3)
      throw torvex::Error("box must be 3 x 3 (box vectors as rows) with a 3-vector origin");
    b.periodic = 1;
    // Row i of the array is box vector i: element (1, 2) is read from data()[5]. With box None
    // this block is skipped and lo is not looked at.
    for (int i = 0; i < 3; i++) {
      b.lo[i] = lo.data()[i];
      for (int j = 0; j < 3; j++) b.v[i][j] = v.data()[3 * i + j];
    }
  }
  KNTLK_options opt;
  opt.types = types;
  KNTLK_frame_result res;
  {
    // The block limits how long the GIL is released: KNTLK_frame gets plain C++ values, while the
    // list built after it needs the GIL again. That is why res is declared outside.
    py::gil_scoped_release nogil;
    res = KNTLK_frame(polys, b, opt);
  }
  py::list pairs;
  for (const KNTLK_link &l : res.tested)
    pairs.append(
        py::make_tuple(l.a, l.b, l.r.lk, l.r.linked, l.r.name, l.r.crossings, l.r.touching));
  return py::make_tuple(pairs, res.spanning);
}

} // namespace

// Called from the module's initialisation in _torvex.cpp. A torvex::Error thrown by these
// functions reaches Python as a ValueError through the translator registered there.
void torvex_bind_links(py::module_ &m) {
  m.def("_links_frame", &frame, py::arg("rings"), py::arg("box"), py::arg("lo"),
        py::arg("types") = true, "The tested ring pairs of one frame (see torvex.links).");
  m.def(
      "_linking_number",
      [](const array_f64 &a, const array_f64 &b) {
        return KNTLK_linking_number(polygon_of(a), polygon_of(b));
      },
      "Exact linking number of two rings.");
  m.def(
      "_gauss_linking",
      [](const array_f64 &a, const array_f64 &b, bool a_closed, bool b_closed) {
        return KNTLK_gauss(polygon_of(a), a_closed, polygon_of(b), b_closed);
      },
      "Gaussian linking number of two chains.");
  m.def(
      "_gauss_pairs",
      [](const std::vector<array_f64> &chains, double within) {
        std::vector<KNTLK_polygon> polys;
        for (const array_f64 &c : chains) polys.push_back(polygon_of(c));
        std::vector<KNTLK_gauss_pair> pairs;
        {
          py::gil_scoped_release nogil;
          pairs = KNTLK_gauss_pairs(polys, within);
        }
        // Plain tuples of numbers, which pybind11/stl.h turns into a Python list without a bound
        // class for the pair type.
        std::vector<std::tuple<int, int, double>> out;
        for (const KNTLK_gauss_pair &p : pairs) out.emplace_back(p.a, p.b, p.gln);
        return out;
      },
      py::arg("chains"), py::arg("within"),
      "Gaussian linking numbers of the pairs of open chains (within <= 0: every pair).");
  m.def(
      "_network",
      [](int n, const std::vector<std::pair<int, int>> &linked) {
        std::vector<KNTLK_link> links;
        // The caller's pairs carry no linking data, so just the two ring numbers and the linked
        // flag are filled in for the network.
        for (const auto &p : linked) {
          KNTLK_link l;
          l.a = p.first, l.b = p.second;
          l.r.linked = true;
          links.push_back(l);
        }
        const KNTLK_network net = KNTLK_network_of(n, links);
        return py::make_tuple(net.degree, net.clusters, net.largest, net.linked_rings,
                              net.degree_counts);
      },
      "Degrees, clusters, largest component, linked rings, degree counts.");
}
