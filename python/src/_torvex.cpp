/* _torvex: the pybind11 binding of the library API (torvex/torvex.h) for the torvex package. */
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "KNT_structure.h"
#include "KNT_traj.h"
#include "prng.h"
#include "torvex/torvex.h"

namespace py = pybind11;

namespace {

using array_f64 = py::array_t<double, py::array::c_style | py::array::forcecast>;

// Equality covers the type, its determinants and why it could not be identified. The fields of the
// optional invariant (exact, chirality, exact_status) and of the random closures take no part, so
// a knot computed with homfly can equal one computed without it.
bool same_knot(const torvex::Knot &a, const torvex::Knot &b) {
  return a.name == b.name && a.row == b.row && a.adet1 == b.adet1 && a.adet2 == b.adet2 &&
         a.identifiable == b.identifiable && a.reason == b.reason && a.candidates == b.candidates;
}
bool same_arc(const torvex::Arc &a, const torvex::Arc &b) {
  return a.start == b.start && a.end == b.end && a.length == b.length && same_knot(a.knot, b.knot);
}
// The sizes are compared before the elements, which lets the loops below use one index for both
// sides. Searches and arcs are matched by position, so the same arcs in another order make a
// different result. dominant is not compared.
bool same_result(const torvex::Result &a, const torvex::Result &b) {
  if (!same_knot(a.knot, b.knot) || a.beads != b.beads ||
      a.simplified_beads != b.simplified_beads || a.searches.size() != b.searches.size())
    return false;
  for (size_t i = 0; i < a.searches.size(); i++) {
    const torvex::SearchResult &x = a.searches[i], &y = b.searches[i];
    if (x.search != y.search || x.stopped != y.stopped || x.arcs.size() != y.arcs.size())
      return false;
    for (size_t k = 0; k < x.arcs.size(); k++)
      if (!same_arc(x.arcs[k], y.arcs[k])) return false;
  }
  return true;
}

/* The calling Python thread's workspace, for calls given none. */
torvex::Workspace &thread_workspace() {
  // Made on a thread's first call and kept for its later ones. The reference must be taken on the
  // calling thread: asked for inside the worker of interruptible, it would name a new workspace
  // belonging to that short-lived thread.
  thread_local torvex::Workspace w;
  return w;
}

torvex::Workspace &workspace_or_own(torvex::Workspace *w) { return w ? *w : thread_workspace(); }

/* Chains shorter than this compute in a few milliseconds at most: they run
 * on the calling thread (without the GIL), where starting a watcher thread
 * would cost a good part of the call. */
const int kInterruptibleBeads = 1000;

/* Runs f() without the GIL on a thread of its own while this thread, every
 * 50 ms, takes the GIL and lets Python serve its signals: on Ctrl-C (any
 * pending exception of a signal handler) the workspace is cancelled, the
 * computation stops at its next check, and the exception (KeyboardInterrupt)
 * is raised here. f's own exception is raised as it is. With beads below
 * kInterruptibleBeads f runs here, without the GIL. */
template <class F>
auto interruptible(torvex::Workspace &w, F f, long long beads = kInterruptibleBeads)
    -> decltype(f()) {
  using R = decltype(f());
  // A caller that leaves out beads gets the default of 1000, which is not below the limit, and so
  // takes the watched path. A chain of 999 beads runs right here, and a Ctrl-C during it is served
  // by Python after the call returns.
  if (beads < kInterruptibleBeads) {
    py::gil_scoped_release free;
    return f();
  }
  // Declared outside the block below because the worker writes them and this thread reads them
  // after the join. The optional spares R a default constructor.
  std::optional<R> result;
  std::exception_ptr error;
  std::mutex m;
  std::condition_variable cv;
  // done is shared and guarded by m; interrupted is touched by this thread alone and needs no
  // lock.
  bool done = false, interrupted = false;
  {
    py::gil_scoped_release free;
    // The worker captures this frame by reference, so it has to be joined before the function
    // leaves. An exception that escaped a thread's function would end the process, hence the
    // catch-all that stores it for rethrowing on the calling thread.
    std::thread worker([&] {
      try {
        result.emplace(f());
      } catch (...) {
        error = std::current_exception();
      }
      // Setting done under the mutex closes the gap between the waiter's test and its sleep, in
      // which a notification would be lost. It comes after result or error has been written.
      std::lock_guard<std::mutex> hold(m);
      done = true;
      cv.notify_one();
    });
    std::unique_lock<std::mutex> lock(m);
    // wait_for with a predicate returns false when 50 ms pass with done still false, and true as
    // soon as done is set, even if the worker finished before the wait began.
    while (!cv.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; })) {
      // Once interrupted, the loop just waits for the computation to reach its next check. Signals
      // are no longer polled, so the exception already pending in this thread stays as it is.
      if (interrupted) continue;
      // The mutex is given up before the GIL is requested: that can take long while other Python
      // threads run, and the worker needs the mutex to report that it is done.
      lock.unlock();
      {
        py::gil_scoped_acquire hold;
        // A nonzero return means that a signal handler raised; the exception stays pending in this
        // thread's Python state until it is thrown below. Python runs signal handlers on its main
        // thread only, so calls from other threads are not interrupted this way.
        if (PyErr_CheckSignals() != 0) interrupted = true;
      }
      if (interrupted) w.cancel();
      lock.lock();
    }
    lock.unlock();
    // Joined while the GIL is still released, so other Python threads go on during the last
    // stretch of the computation.
    worker.join();
  }
  // The interrupt is looked at first, so it wins over the Cancelled stored by the worker and over
  // a result that was finished just in time. Without the reset the workspace would stay cancelled
  // and stop the next call that uses it. error_already_set takes over the pending exception and
  // needs the GIL, held again here.
  if (interrupted) {
    w.reset_cancel();
    throw py::error_already_set();
  }
  // Also the way out when another thread called cancel() on the workspace: Cancelled is rethrown
  // and becomes a ValueError as a kind of torvex::Error. In that case the flag stays set until
  // reset_cancel() is called.
  if (error) std::rethrow_exception(error);
  return std::move(*result);
}

/* The beads of an (N, 3) array (the Python side checked the shape). */
torvex::Chain chain_of(const array_f64 &xyz, bool ring) {
  torvex::Chain c;
  c.ring = ring;
  // size() counts numbers, not beads: 5 beads give 15. The copy makes the chain independent of the
  // numpy buffer, which Python code may change while the GIL is released.
  c.xyz.assign(xyz.data(), xyz.data() + xyz.size());
  return c;
}

torvex::Invariant invariant_of(const std::string &name) {
  // The empty string is the default of the bound functions' invariant argument and means none.
  if (name.empty()) return torvex::Invariant::None;
  if (name == "homfly") return torvex::Invariant::Homfly;
  throw torvex::Error("unknown invariant \"" + name + "\" (homfly)");
}

// Unlike the invariant, a naming has no empty form: anything but the two names is refused.
torvex::Naming naming_of(const std::string &name) {
  if (name == "first") return torvex::Naming::First;
  if (name == "simplest") return torvex::Naming::Simplest;
  throw torvex::Error("unknown naming \"" + name + "\" (first or simplest)");
}

torvex::Settings settings_of(int seed, const std::vector<std::string> &searches, bool refine,
                             int bracket_start, int bracket_end, int max_crossings,
                             const std::string &naming, int closure_budget) {
  torvex::Settings s;
  s.seed = seed;
  s.naming = naming_of(naming);
  s.closure_budget = closure_budget;
  s.refine = refine;
  s.bracket_start = bracket_start;
  s.bracket_end = bracket_end;
  s.max_crossings = max_crossings;
  // Settings starts with BU enabled. Clearing it lets an empty list mean no search, which is what
  // identify, identify_many and map pass.
  s.searches.clear();
  for (const std::string &name : searches) {
    if (name == "BU")
      s.searches.push_back(torvex::Search::BU);
    else if (name == "TD")
      s.searches.push_back(torvex::Search::TD);
    else if (name == "UNS")
      s.searches.push_back(torvex::Search::UNS);
    else
      throw torvex::Error("unknown search \"" + name + "\" (BU, TD or UNS)");
  }
  return s;
}

// Lets a unique_ptr own the reader, so that it is freed also when building a Python object in the
// reading loop throws.
struct reader_deleter {
  void operator()(KNTT_reader *r) const { KNTT_free(r); }
};

/* Every configuration of the files through the programs' readers (KNT_traj):
 * (frame, timestep or None, molecule, (N, 3) array) tuples. */
py::list read_files(const std::vector<std::string> &paths, const std::string &format, bool ring,
                    int chain_len) {
  std::vector<const char *> names;
  // The pointers refer to the strings in paths, which is const here and outlives the reader.
  for (const std::string &p : paths) names.push_back(p.c_str());
  if (names.empty()) throw torvex::Error("no input file");
  KNTT_format fmt;
  // With no format given, the first file decides for the whole list; the others are read in the
  // same format.
  if (format.empty())
    fmt = KNTT_detect(names[0]);
  else if (!KNTT_parse_format(format.c_str(), &fmt))
    throw torvex::Error("Unknown input format \"" + format + "\" (lammps, xyz or coords)");
  // One reader runs through the files in the order given. The GIL is held throughout, since the
  // loop creates Python objects for each configuration.
  std::unique_ptr<KNTT_reader, reader_deleter> r(
      KNTT_alloc(names.data(), (int)names.size(), fmt, ring ? 1 : 0, chain_len));
  py::list out;
  KNTT_conf c;
  while (KNTT_next(r.get(), &c)) {
    // The configuration's arc is the caller's to free, so it gets its owner before the array
    // allocation below, which can throw.
    KNTarc_ptr chain(c.chain);
    py::array_t<double> xyz({static_cast<py::ssize_t>(chain->len), py::ssize_t(3)});
    double *d = xyz.mutable_data();
    // The beads are copied into a row-major array, coordinate k of bead i at 3 * i + k, so the
    // array does not depend on the arc, which goes at the end of the turn.
    for (int i = 0; i < chain->len; i++)
      for (int k = 0; k < 3; k++) d[3 * i + k] = chain->coord[i][k];
    // Both branches are made py::object because the conditional operator needs one common type. A
    // file without timesteps gives None, which cannot be mistaken for timestep 0.
    py::object ts = c.has_timestep ? py::object(py::int_(c.timestep)) : py::object(py::none());
    out.append(py::make_tuple(c.frame, ts, c.molecule, xyz));
  }
  return out;
}

/* The protein chains of a structure file through the programs' reader
 * (KNT_structure: every model, the chain, alternate-location and repeated-
 * residue rules, breaks): (model, model_name, chain, (N, 3) array, residue
 * labels, [(before, after, distance)], residue names) tuples, by model then
 * chain. */
py::list read_structure_file(const std::string &path, const std::vector<std::string> &chains,
                             const std::vector<std::string> &models, bool split_gaps) {
  // Left unset here: its value is used only after KNTS_detect has succeeded.
  KNTS_kind kind;
  if (!KNTS_detect(path.c_str(), &kind))
    throw torvex::Error("Cannot tell the structure format of " + path +
                        " (pdb or cif, from its name or its first line)");
  KNTS_options opt;
  opt.chains = chains;
  opt.models = models;
  opt.split_gaps = split_gaps;
  KNTS_structure st;
  {
    // Reading and parsing touch no Python object, so other threads may run meanwhile. st is
    // declared outside the block because the tuples are built from it once the GIL is back.
    py::gil_scoped_release free;
    st = KNTS_read(path.c_str(), kind, opt);
  }
  py::list out;
  for (const KNTS_trace &t : st.traces) {
    py::array_t<double> xyz({static_cast<py::ssize_t>(t.ca.size()), py::ssize_t(3)});
    double *d = xyz.mutable_data();
    for (size_t i = 0; i < t.ca.size(); i++)
      for (int k = 0; k < 3; k++) d[3 * i + k] = t.ca[i][k];
    // The breaks go out as plain tuples, so KNTS_gap needs no bound class. The residue labels and
    // names are converted by pybind11/stl.h when the outer tuple is made.
    py::list gaps;
    for (const KNTS_gap &g : t.gaps) gaps.append(py::make_tuple(g.before, g.after, g.distance));
    out.append(py::make_tuple(t.model, t.model_name, t.chain, xyz, t.residues, gaps, t.names));
  }
  return out;
}

} // namespace

/* Linking numbers and link types (python/src/_links.cpp). */
void torvex_bind_links(pybind11::module_ &m);

PYBIND11_MODULE(_torvex, m) {
  m.doc() = "Binding of the Torvex library API; use the torvex package instead.";
  // The link functions join the same module. They may be bound ahead of the translator, because
  // pybind11 consults translators when an exception is thrown, not when a function is defined.
  torvex_bind_links(m);
  /* A refusal is a ValueError with the programs' message (without the
   * blank lines some messages carry for the frame). */
  py::register_exception_translator([](std::exception_ptr p) {
    // Rethrowing is how the exception's type is found. What is not a torvex::Error leaves this
    // function again, and pybind11 hands it to the next translator; Cancelled is caught here as a
    // derived class.
    try {
      if (p) std::rethrow_exception(p);
    } catch (const torvex::Error &e) {
      std::string msg = e.what();
      // Trims blanks and newlines at both ends and keeps those inside. For " \n bad chain \n", a
      // is 3 and b is 11, so substr(3, 9) gives "bad chain". A message of nothing but blanks has a
      // == npos and becomes empty, since substr(npos) would throw.
      const size_t a = msg.find_first_not_of(" \n");
      const size_t b = msg.find_last_not_of(" \n");
      msg = a == std::string::npos ? "" : msg.substr(a, b - a + 1);
      PyErr_SetString(PyExc_ValueError, msg.c_str());
    }
  });

  // cancel() can be called from a second Python thread while a computation runs, because the
  // computing functions release the GIL. Functions that take a workspace receive it as a pointer,
  // with None arriving as nullptr and selecting the calling thread's own.
  py::class_<torvex::Workspace>(m, "Workspace",
                                "One thread's buffers and random generator; "
                                "cancel() stops the computation using it.")
      .def(py::init<>())
      .def("cancel", &torvex::Workspace::cancel)
      .def("reset_cancel", &torvex::Workspace::reset_cancel)
      .def_property_readonly("cancelled", &torvex::Workspace::cancelled);

  /* The results as classes: the library's own values, read-only. */
  py::class_<torvex::Knot>(m, "Knot",
                           "A knot type: name (\"UN\", \"3_1\", ..., \"??\"), table row (0 the "
                           "unknot, -1 not in the table, -3 not identifiable), the Alexander "
                           "determinants at t = -1 and t = -2, why it is not identifiable, and "
                           "the table rows with the same determinants (fewest crossings first).")
      .def_readonly("name", &torvex::Knot::name)
      .def_readonly("row", &torvex::Knot::row)
      .def_readonly("adet1", &torvex::Knot::adet1)
      .def_readonly("adet2", &torvex::Knot::adet2)
      .def_readonly("identifiable", &torvex::Knot::identifiable)
      .def_readonly("reason", &torvex::Knot::reason)
      .def_property_readonly(
          "candidates", [](const torvex::Knot &k) { return py::tuple(py::cast(k.candidates)); })
      .def_readonly("exact", &torvex::Knot::exact)
      .def_readonly("chirality", &torvex::Knot::chirality)
      .def_readonly("exact_status", &torvex::Knot::exact_status)
      .def_property_readonly("knotted", &torvex::Knot::knotted)
      .def_readonly("probability", &torvex::Knot::probability)
      .def_property_readonly("closures",
                             [](const torvex::Knot &k) {
                               // A new tuple of (name, probability) pairs is built at each access;
                               // the row and determinants of a Share are not passed on. It is
                               // empty when no random closures were asked for.
                               py::list l;
                               for (const torvex::Knot::Share &x : k.closures)
                                 l.append(py::make_tuple(x.name, x.probability));
                               return py::tuple(l);
                             })
      .def("__eq__", [](const torvex::Knot &a, const torvex::Knot &b) { return same_knot(a, b); })
      .def("__hash__",
           [](const torvex::Knot &k) {
             // The hash uses a subset of the fields that same_knot compares, so equal knots have
             // equal hashes. A field added here must be compared there too, or sets and
             // dictionaries would keep equal knots apart.
             return py::hash(py::make_tuple(k.name, k.row, k.adet1, k.adet2));
           })
      .def("__repr__", [](const torvex::Knot &k) {
        // The reason is shown for a knot that could not be identified; otherwise the text ends
        // after the determinants.
        return "Knot(name='" + k.name + "', row=" + std::to_string(k.row) +
               ", adet1=" + std::to_string(k.adet1) + ", adet2=" + std::to_string(k.adet2) +
               (k.identifiable ? "" : ", identifiable=False, reason='" + k.reason + "'") + ")";
      });
  py::class_<torvex::Arc>(m, "Arc",
                          "A knotted arc as the result files give it: start, end, "
                          "length (beads) and its knot.")
      .def_readonly("start", &torvex::Arc::start)
      .def_readonly("end", &torvex::Arc::end)
      .def_readonly("length", &torvex::Arc::length)
      .def_readonly("knot", &torvex::Arc::knot)
      .def("__eq__", [](const torvex::Arc &a, const torvex::Arc &b) { return same_arc(a, b); })
      .def("__repr__", [](const torvex::Arc &a) {
        return "Arc(start=" + std::to_string(a.start) + ", end=" + std::to_string(a.end) +
               ", length=" + std::to_string(a.length) + ", knot=" + a.knot.name + ")";
      });
  py::class_<torvex::Result>(
      m, "Located",
      "locate's result: the chain's knot, bead counts, per search its arcs (searches: "
      "{\"BU\": [Arc, ...], ...}), and the searches that stopped at the closure budget (no "
      "arcs, the knot kept), in the order BU, TD, UNS.")
      .def_readonly("knot", &torvex::Result::knot)
      .def_readonly("dominant", &torvex::Result::dominant)
      .def_readonly("beads", &torvex::Result::beads)
      .def_readonly("simplified_beads", &torvex::Result::simplified_beads)
      .def_property_readonly("searches",
                             [](const torvex::Result &r) {
                               // Python dictionaries keep insertion order, so the keys follow the
                               // order of the searches vector. A stopped search is present with an
                               // empty list, just like one that found nothing; stopped_searches
                               // tells the two apart.
                               py::dict d;
                               for (const torvex::SearchResult &sr : r.searches)
                                 d[torvex::search_name(sr.search)] = py::cast(sr.arcs);
                               return d;
                             })
      .def_property_readonly("stopped_searches",
                             [](const torvex::Result &r) {
                               py::list l;
                               for (const torvex::SearchResult &sr : r.searches)
                                 if (sr.stopped) l.append(torvex::search_name(sr.search));
                               return py::tuple(l);
                             })
      .def_property_readonly("stopped",
                             [](const torvex::Result &r) {
                               for (const torvex::SearchResult &sr : r.searches)
                                 if (sr.stopped) return true;
                               return false;
                             })
      .def("__eq__",
           [](const torvex::Result &a, const torvex::Result &b) { return same_result(a, b); })
      .def("__repr__", [](const torvex::Result &r) {
        // For a trefoil ring of 300 beads with one BU arc and a stopped TD search this gives
        // "Located(knot=3_1, beads=300, BU: 1 arcs, TD: 0 arcs (stopped))".
        std::string t = "Located(knot=" + r.knot.name + ", beads=" + std::to_string(r.beads);
        for (const torvex::SearchResult &sr : r.searches)
          t += std::string(", ") + torvex::search_name(sr.search) + ": " +
               std::to_string(sr.arcs.size()) + " arcs" + (sr.stopped ? " (stopped)" : "");
        return t + ")";
      });

  m.def(
      "identify",
      [](const array_f64 &xyz, bool ring, int seed, int max_crossings, const std::string &naming,
         torvex::Workspace *ws, const std::string &invariant, int closures) {
        // The chain and settings are prepared with the GIL held, so an unknown naming or invariant
        // is refused before any thread starts. The lambda below may capture them by reference,
        // since interruptible returns after its worker has ended.
        const torvex::Chain c = chain_of(xyz, ring);
        // No searches, no refinement, no bracket (-1, -1) and no closure budget (0):
        // identification alone does not use them.
        torvex::Settings s = settings_of(seed, {}, false, -1, -1, max_crossings, naming, 0);
        s.invariant = invariant_of(invariant);
        s.closures = closures;
        torvex::Workspace &w = workspace_or_own(ws);
        return interruptible(
            w, [&] { return torvex::identify(c, s, w); }, c.beads());
      },
      py::arg("xyz"), py::arg("ring"), py::arg("seed"), py::arg("max_crossings"), py::arg("naming"),
      py::arg("workspace") = nullptr, py::arg("invariant") = "", py::arg("closures") = 0);

  m.def(
      "identify_many",
      [](const array_f64 &xyz, int seed, int max_crossings, const std::string &naming, int threads,
         const std::string &invariant) {
        // The array is (rings, beads, 3) in row-major order, which is the back-to-back layout
        // identify_many reads. Its buffer is passed on without a copy, unlike the single chains
        // that go through chain_of.
        const int rings = static_cast<int>(xyz.shape(0));
        const int beads = static_cast<int>(xyz.shape(1));
        torvex::Settings s = settings_of(seed, {}, false, -1, -1, max_crossings, naming, 0);
        s.threads = threads;
        s.invariant = invariant_of(invariant);
        torvex::Workspace &w = thread_workspace();
        // The total number of beads decides whether the call is watched: 20 rings of 100 beads
        // make 2000 and can be interrupted. The product is taken in long long because 100000 rings
        // of 100000 beads give 10^10, beyond an int.
        std::vector<torvex::Knot> ks = interruptible(
            w, [&] { return torvex::identify_many(xyz.data(), rings, beads, s, &w); },
            (long long)rings * beads);
        return ks;
      },
      py::arg("xyz"), py::arg("seed"), py::arg("max_crossings"), py::arg("naming"),
      py::arg("threads") = 1, py::arg("invariant") = "");

  m.def(
      "locate",
      [](const array_f64 &xyz, bool ring, const std::vector<std::string> &searches, bool refine,
         int seed, int bracket_start, int bracket_end, int max_crossings, const std::string &naming,
         int closure_budget, bool arc_streams, int threads, torvex::Workspace *ws,
         const std::string &invariant, int closures) {
        const torvex::Chain c = chain_of(xyz, ring);
        // The settings that settings_of does not take are added one by one below. threads has an
        // effect on the searches only together with arc_streams, as the default sequential stream
        // ties the arcs to one order.
        torvex::Settings s = settings_of(seed, searches, refine, bracket_start, bracket_end,
                                         max_crossings, naming, closure_budget);
        s.arc_streams = arc_streams;
        s.closures = closures;
        s.threads = threads;
        s.invariant = invariant_of(invariant);
        // Chosen here, on the calling thread, and captured by the lambda: the workspace whose
        // cancel() interruptible calls has to be the one locate computes with.
        torvex::Workspace &w = workspace_or_own(ws);
        return interruptible(
            w, [&] { return torvex::locate(c, s, w); }, c.beads());
      },
      py::arg("xyz"), py::arg("ring"), py::arg("searches"), py::arg("refine"), py::arg("seed"),
      py::arg("bracket_start"), py::arg("bracket_end"), py::arg("max_crossings"), py::arg("naming"),
      py::arg("closure_budget"), py::arg("arc_streams") = false, py::arg("threads") = 1,
      py::arg("workspace") = nullptr, py::arg("invariant") = "", py::arg("closures") = 0);

  py::class_<torvex::Map>(m, "Map",
                          "map's result: the cells (cell_arrays()), their knots, the whole "
                          "chain's knot and what the map reads off it (bead numbers, -1 none).")
      .def_readonly("beads", &torvex::Map::beads)
      .def_readonly("ring", &torvex::Map::ring)
      .def_readonly("stride", &torvex::Map::stride)
      .def_readonly("closures", &torvex::Map::closures)
      .def_readonly("ends", &torvex::Map::ends)
      .def_readonly("knots", &torvex::Map::knots)
      .def_readonly("whole", &torvex::Map::whole)
      .def_readonly("core_start", &torvex::Map::core_start)
      .def_readonly("core_end", &torvex::Map::core_end)
      .def_readonly("core_length", &torvex::Map::core_length)
      .def_readonly("n_tail", &torvex::Map::n_tail)
      .def_readonly("c_tail", &torvex::Map::c_tail)
      .def_readonly("depth", &torvex::Map::depth)
      .def_readonly("slipknot", &torvex::Map::slipknot)
      .def_readonly("slip_knot", &torvex::Map::slip_knot)
      .def_readonly("loop_start", &torvex::Map::loop_start)
      .def_readonly("loop_end", &torvex::Map::loop_end)
      .def_readonly("slip_start", &torvex::Map::slip_start)
      .def_readonly("slip_end", &torvex::Map::slip_end)
      .def_readonly("knot", &torvex::Map::knot)
      .def_readonly("dominant", &torvex::Map::dominant)
      .def(
          "cell_arrays",
          [](const torvex::Map &m) {
            // Four parallel arrays, so a map with many cells reaches numpy without one Python
            // object per cell. Entry i of each describes cell i, and knot[i] is a position in the
            // knots list. A map without cells gives four empty arrays.
            const py::ssize_t n = static_cast<py::ssize_t>(m.cells.size());
            py::array_t<int> start(n), end(n), knot(n);
            py::array_t<double> p(n);
            for (py::ssize_t i = 0; i < n; i++) {
              const torvex::MapCell &c = m.cells[i];
              start.mutable_data()[i] = c.start;
              end.mutable_data()[i] = c.end;
              knot.mutable_data()[i] = c.knot;
              p.mutable_data()[i] = c.probability;
            }
            return py::make_tuple(start, end, knot, p);
          },
          "(start, end, knot index into knots, probability) arrays, one entry per cell.");

  m.def(
      "map",
      [](const array_f64 &xyz, bool ring, int seed, int stride, int threads, int closures,
         int max_crossings, const std::string &naming, torvex::Workspace *ws, int closure_stop) {
        const torvex::Chain c = chain_of(xyz, ring);
        torvex::Settings s = settings_of(seed, {}, false, -1, -1, max_crossings, naming, 0);
        s.map_stride = stride;
        s.threads = threads;
        s.closures = closures;
        // The number is the enumerator's position: 0 All, 1 Decided, 2 Confident. It is checked
        // before the cast because static_cast would accept 3 as well. pybind11 itself turns
        // invalid_argument into a ValueError.
        if (closure_stop < 0 || closure_stop > 2) throw std::invalid_argument("bad closure stop");
        s.closure_stop = static_cast<torvex::ClosureStop>(closure_stop);
        torvex::Workspace &w = workspace_or_own(ws);
        /* A map identifies every cell: long for any chain worth mapping. */
        return interruptible(
            w, [&] { return torvex::map(c, s, w); }, kInterruptibleBeads);
      },
      py::arg("xyz"), py::arg("ring"), py::arg("seed"), py::arg("stride"), py::arg("threads"),
      py::arg("closures"), py::arg("max_crossings"), py::arg("naming"),
      py::arg("workspace") = nullptr, py::arg("closure_stop") = 0);

  m.def(
      "close",
      [](const array_f64 &xyz, int seed) {
        // Taken as an open chain, the kind that has ends to be joined.
        const torvex::Chain c = chain_of(xyz, false);
        torvex::Chain ring;
        {
          // No workspace is passed, so the calling thread's own in the library serves the call. It
          // is not watched for signals: Ctrl-C takes effect after it returns.
          py::gil_scoped_release free;
          ring = torvex::close(c, seed);
        }
        // The rows are counted from the result, not from the input, because the closing points
        // follow the chain's own beads.
        py::array_t<double> out({static_cast<py::ssize_t>(ring.beads()), py::ssize_t(3)});
        std::copy(ring.xyz.begin(), ring.xyz.end(), out.mutable_data());
        return out;
      },
      py::arg("xyz"), py::arg("seed"));

  m.def(
      "contact",
      [](const array_f64 &xyz, bool ring) {
        const torvex::Chain c = chain_of(xyz, ring);
        torvex::Contact t;
        {
          // t lives outside the block so that the tuple can be made from it with the GIL held
          // again.
          py::gil_scoped_release free;
          t = torvex::contact(c);
        }
        return py::make_tuple(t.touches, t.first, t.second);
      },
      py::arg("xyz"), py::arg("ring"));

  m.def(
      "table_rows",
      [](const torvex::Result &r) {
        py::list out;
        // The rows are temporary, so make_tuple stores a copy of each knot. The empty search name
        // of an unknotted or unidentifiable chain becomes None.
        for (const torvex::TableRow &row : torvex::table_rows(r))
          out.append(py::make_tuple(
              row.knot,
              row.search.empty() ? py::object(py::none()) : py::object(py::str(row.search)),
              row.start, row.end, row.length));
        return out;
      },
      "The -o table's rows of a result: (knot, search or None, start, end, length), -1 "
      "for no arc.");
  // The three table functions are bound directly and run with the GIL held. A row number outside
  // the table throws torvex::Error and so arrives as a ValueError.
  m.def("table_size", &torvex::table_size);
  m.def("table_row", &torvex::table_row);
  m.def("table_lookup", &torvex::table_lookup);
  m.def("read", &read_files, py::arg("paths"), py::arg("format"), py::arg("ring"),
        py::arg("chain_len"));
  m.def("read_structure", &read_structure_file, py::arg("path"), py::arg("chains"),
        py::arg("models"), py::arg("split_gaps"));
  // Lets Python repeat one ring of a batch: identify called with the stream seed of (S, i) gives
  // the knot that identify_many with seed S gives for ring i.
  m.def(
      "stream_seed", [](int seed, long long index) { return prng_stream_seed(seed, index); },
      "Seed of configuration index in a run seeded with seed (the programs' -j streams).");
}
