/* Torvex_link: linking numbers and link types of every pair of rings in each
 * frame of its input, the frames' linking networks, and Gaussian linking
 * numbers of open chains (protein structures); frames on threads, or on the
 * ranks of a message-passing run (Torvex_link_mpi). */
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <new>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "KNT_cli.h"
#include "KNT_link.h"
#include "KNT_main.h"
#include "KNT_report.h"
#include "KNT_traj.h"
#include "KNT_workers.h"
#include "build_date.h"
#include "messages.h"

namespace {

// Codes of the options that have only a long name. They start at 256, above every character code,
// so apply_option can switch on them and on letters such as 'o' without a clash.
enum {
  OPT_LINKS_ALL = 256,
  OPT_SUMMARY,
  OPT_FRAME_SIZE,
  OPT_NO_TYPES,
  OPT_OPEN,
  OPT_BOX,
  OPT_WITHIN,
};

// The one table behind parsing, the synopsis and the help text. A code added here also needs its
// case in apply_option, whose default branch ignores codes it doesn't know.
const KNTCLI_option kOptions[] = {
    {'h', nullptr, KNTCLI_FLAG, nullptr, "print this help and exit."},
    KNTCLI_version_option(),
    {'o', nullptr, KNTCLI_PATH, "file",
     "write the table of pairs (tab-separated; header: frame timestep ring_a ring_b lk link), "
     "one row per linked pair."},
    {OPT_LINKS_ALL, "links-all", KNTCLI_FLAG, nullptr,
     "a table row for every tested pair (bounding boxes overlapping), linked or not."},
    {OPT_SUMMARY, "summary", KNTCLI_PATH, "file",
     "write the per-frame summary into file instead of the standard output."},
    {'f', nullptr, KNTCLI_TEXT, "format",
     "input format: lammps (text dumps), xyz, coords, pdb or cif (protein structures: "
     "Gaussian linking numbers of their chains). Default: detected from the first input file."},
    {'n', nullptr, KNTCLI_INT, "N",
     "beads per ring, when the input does not say (dumps without a mol column, xyz frames "
     "holding several rings)."},
    {OPT_FRAME_SIZE, "frame-size", KNTCLI_INT, "K",
     "coordinate files: every K configurations make one frame (default: all of them)."},
    {OPT_BOX, "box", KNTCLI_TEXT, "LX,LY,LZ",
     "a periodic box from 0 to LX, LY, LZ for input without one (xyz, coords); dumps carry "
     "their own."},
    {OPT_NO_TYPES, "no-types", KNTCLI_FLAG, nullptr,
     "linking numbers only: no link types (faster; a Whitehead link then goes unseen)."},
    {OPT_OPEN, "open", KNTCLI_FLAG, nullptr,
     "the chains are open: Gaussian linking numbers of every chain pair (as for pdb and cif)."},
    {OPT_WITHIN, "within", KNTCLI_TEXT, "D",
     "open chains: only the pairs whose chains come within D of each other (closest beads); "
     "the others are neither computed nor listed (their |gln| is at most "
     "L_a L_b / (4 pi (D - l)^2), L the chain lengths, l the longest bond). Default: every "
     "pair."},
    {'j', nullptr, KNTCLI_RANGED, "threads",
     "threads over frames (0: one per available core; default 1); the output does not "
     "depend on it."},
    {'q', nullptr, KNTCLI_FLAG, nullptr, "no progress line on a terminal."},
};
const int kNopts = sizeof kOptions / sizeof kOptions[0];

void print_usage(FILE *out, const char *program) {
  char date[32];
  build_date_text(__DATE__, date, sizeof date);
  fprintf(out, "usage: %s", program);
  KNTCLI_print_synopsis(out, kOptions, kNopts);
  fprintf(out,
          " input_file [input_file ...]\n"
          "\n"
          "%s Torvex_link version %s\n"
          "\n"
          "Linking number of every pair of rings in each frame of the input files (LAMMPS\n"
          "text dumps with their molecules, xyz frames, coordinate files), exact from the\n"
          "signed crossings of a projection; the link type of crossing pairs (L2a_1 Hopf,\n"
          "L4a_1 Solomon, L5a_1 Whitehead; others linked but unnamed), and per frame the\n"
          "network of linked rings. In a dump's periodic box each pair is tested at its\n"
          "minimum image; rings wider than half the box are warned about. Pairs whose\n"
          "bounding boxes do not overlap are not tested. Protein structures (pdb, cif) and\n"
          "--open give the Gaussian linking number of every pair of chains instead (of\n"
          "the pairs in reach of each other with --within).\n"
          "\n"
          "OUTPUT\n"
          " summary (standard output or --summary), one line per frame:\n"
          "  frame timestep rings tested linked_pairs linked_rings clusters largest degrees\n"
          "  (clusters: connected groups of two or more linked rings; largest: the biggest\n"
          "  group, 1 when none is linked; degrees: d:count for every degree d present)\n"
          " -o table: frame timestep ring_a ring_b lk link (rings by molecule number; link\n"
          "  empty when the pair has no name in the table)\n"
          " open chains: frame timestep chain_a chain_b gln (standard output or -o)\n"
          "\n"
          "OPTIONS\n",
          date, TORVEX_VERSION);
  KNTCLI_print_options(out, kOptions, kNopts);
}

// The command line's values. A 0 in chain_len, frame_size or within means the option was not
// given, which is why apply_option refuses 0 for each of them.
struct Args {
  std::vector<char *> inputs;
  std::string table, summary;
  bool links_all = false, types = true, open = false, quiet = false;
  int threads = 1, chain_len = 0, frame_size = 0;
  int has_format = 0;
  KNTT_format format = KNTT_COORDS;
  bool has_box = false;
  double box[3] = {0, 0, 0};
  double within = 0; /* 0: every open chain pair */
  // Points at a local of run(), set before parsing starts because refuse() reads the program name
  // through it.
  const KNTCLI_program *prog = nullptr;
};

[[noreturn]] void refuse(const Args *a, const char *msg) {
  fprintf(stderr, "%s\n", msg);
  print_usage(stderr, a->prog->name);
  program_exit(1);
}

// Callback handed to KNTCLI_parse, with ctx the Args being filled. Each case assigns, so a
// repeated option keeps its last value; a bad value ends the run through refuse().
void apply_option(void *ctx, int code, const char *text, int num) {
  Args *a = static_cast<Args *>(ctx);
  char msg[256];
  switch (code) {
    case 'o':
      a->table = text;
      break;
    case OPT_SUMMARY:
      a->summary = text;
      break;
    case OPT_LINKS_ALL:
      a->links_all = true;
      break;
    case OPT_NO_TYPES:
      a->types = false;
      break;
    case OPT_OPEN:
      a->open = true;
      break;
    case 'q':
      a->quiet = true;
      break;
    case 'n':
      if (num < 3) refuse(a, "Option -n needs at least 3 beads per ring.");
      a->chain_len = num;
      break;
    case OPT_FRAME_SIZE:
      if (num < 1) refuse(a, "Option --frame-size needs a positive number of configurations.");
      a->frame_size = num;
      break;
    case 'j':
      if (num < 0 || num > 1024) refuse(a, "Option -j needs a number of threads from 0 to 1024.");
      // hardware_concurrency() may return 0 when the core count is unknown; the max keeps at least
      // one thread.
      a->threads = num == 0 ? (int)std::max(1u, std::thread::hardware_concurrency()) : num;
      break;
    case 'f':
      if (!KNTT_parse_format(text, &a->format)) {
        snprintf(msg, sizeof msg, "Unknown input format \"%s\" (lammps, xyz, coords, pdb, cif).",
                 text);
        refuse(a, msg);
      }
      a->has_format = 1;
      break;
    case OPT_BOX: {
      char *end = nullptr;
      const char *p = text;
      // Reads the three lengths in one pass: for "10,20,30" strtod stops at each comma, p steps
      // over it, and the third number must end the text. So "10,20" fails at k = 1, where a comma
      // is required. Writing the test as !(x > 0) also refuses NaN, and the 1e50 bound refuses
      // infinity.
      for (int k = 0; k < 3; k++) {
        a->box[k] = strtod(p, &end);
        if (end == p || !(a->box[k] > 0) || a->box[k] > 1e50 || (k < 2 && *end != ',') ||
            (k == 2 && *end != '\0')) {
          snprintf(msg, sizeof msg,
                   "Option --box needs three positive lengths LX,LY,LZ, not \"%s\".", text);
          refuse(a, msg);
        }
        p = end + 1;
      }
      a->has_box = true;
      break;
    }
    case OPT_WITHIN: {
      char *end = nullptr;
      a->within = strtod(text, &end);
      // The whole text must be one number, so "5x" is refused, as are NaN, infinity and anything
      // not above 0.
      if (end == text || *end != '\0' || !(a->within > 0) || !std::isfinite(a->within)) {
        snprintf(msg, sizeof msg, "Option --within needs a positive distance, not \"%s\".", text);
        refuse(a, msg);
      }
      break;
    }
    default:
      break;
  }
}

/* ---------- frames ---------- */

struct Frame {
  // The position in reading order, which Runner uses to put results back in sequence; the number
  // printed in the output is frame below.
  long index = 0; /* frames in reading order, from 0 */
  long frame = 0;
  long long timestep = 0;
  int has_timestep = 0;
  KNTLK_box box;
  // One flat x y z array per chain, without the repeated closing bead of a ring; ids runs parallel
  // to it, so rings[i] is named by ids[i].
  std::vector<std::vector<double>> rings;
  std::vector<std::string> ids; /* molecule numbers or chain names */
};

// A frame's output as text. Computing a frame touches no file, so frames can finish in any order
// and still be written in sequence.
struct Output {
  std::string table, summary, warnings;
};

// The first two columns of every row. Without a timestep the tab stays and the field is empty, so
// the later columns keep their places: frame 7 gives "7<tab>5000" or "7<tab>".
std::string head(const Frame &f) {
  char buf[64];
  if (f.has_timestep)
    snprintf(buf, sizeof buf, "%ld\t%lld", f.frame, f.timestep);
  else
    snprintf(buf, sizeof buf, "%ld\t", f.frame);
  return buf;
}

// Built on pointers into f.rings, so f must stay alive and unchanged while the polygons are in
// use. The bead count is the number of coordinates over three: 300 numbers make 100 beads.
std::vector<KNTLK_polygon> polygons(const Frame &f) {
  std::vector<KNTLK_polygon> out;
  for (const std::vector<double> &r : f.rings) out.push_back({r.data(), (int)(r.size() / 3)});
  return out;
}

// Turns one KNTLK_frame result into table rows, warnings and a summary line. The tested pairs are
// walked several times: for the rows, for the unnamed types, for the network and for the linked
// count.
Output ring_frame(const Frame &f, const Args &a) {
  Output o;
  KNTLK_options opt;
  opt.types = a.types;
  const KNTLK_frame_result res = KNTLK_frame(polygons(f), f.box, opt);
  const std::string h = head(f);
  char buf[256];
  for (const KNTLK_link &l : res.tested) {
    // A pair that meets gets a warning in place of a row, even with --links-all. It still counts
    // in the tested column, but not among the linked pairs below.
    if (l.r.touching) {
      snprintf(buf, sizeof buf,
               "Warning: frame %ld: rings %s and %s meet; they have no linking number\n", f.frame,
               f.ids[l.a].c_str(), f.ids[l.b].c_str());
      o.warnings += buf;
      continue;
    }
    if (!l.r.linked && !a.links_all) continue;
    o.table += h + "\t" + f.ids[l.a] + "\t" + f.ids[l.b] + "\t" + std::to_string(l.r.lk) + "\t" +
               l.r.name + "\n";
  }
  if (!res.spanning.empty()) {
    std::string which;
    // At most ten rings are named; with twelve, the list shows ten and ends in ", ...".
    for (size_t k = 0; k < res.spanning.size() && k < 10; k++)
      which += (k ? ", " : "") + f.ids[res.spanning[k]];
    if (res.spanning.size() > 10) which += ", ...";
    snprintf(buf, sizeof buf,
             "Warning: frame %ld: %zu ring(s) wider than half the box (%s): only the minimum "
             "image of each pair is tested\n",
             f.frame, res.spanning.size(), which.c_str());
    o.warnings += buf;
  }
  long unnamed = 0;
  for (const KNTLK_link &l : res.tested) unnamed += l.r.type_status == KNTLK_TYPE_OVER_BUDGET;
  if (unnamed > 0) {
    snprintf(buf, sizeof buf,
             "Warning: frame %ld: %ld pair(s) too entangled to name within the link-type "
             "budget: their link field is empty\n",
             f.frame, unnamed);
    o.warnings += buf;
  }
  // The network is told the number of all rings in the frame, since a ring that is in no tested
  // pair does not appear in res.tested.
  const KNTLK_network net = KNTLK_network_of((int)f.rings.size(), res.tested);
  long linked = 0;
  for (const KNTLK_link &l : res.tested) linked += l.r.linked && !l.r.touching;
  std::string degrees;
  // Degrees nobody has are left out: counts of 3, 0 and 2 for degrees 0, 1 and 2 give "0:3,2:2".
  for (size_t d = 0; d < net.degree_counts.size(); d++)
    if (net.degree_counts[d] > 0)
      degrees += (degrees.empty() ? "" : ",") + std::to_string(d) + ":" +
                 std::to_string(net.degree_counts[d]);
  snprintf(buf, sizeof buf, "%s\t%zu\t%zu\t%ld\t%d\t%d\t%d\t", h.c_str(), f.rings.size(),
           res.tested.size(), linked, net.linked_rings, net.clusters, net.largest);
  // The degrees are appended outside buf because their length grows with the network, while the
  // numbers before them are bounded.
  o.summary = buf + degrees + "\n";
  return o;
}

// Open chains give table rows only; summary and warnings stay empty. A within of 0 asks for every
// pair.
Output open_frame(const Frame &f, const Args &a) {
  Output o;
  const std::string h = head(f);
  char buf[64];
  for (const KNTLK_gauss_pair &g : KNTLK_gauss_pairs(polygons(f), a.within)) {
    snprintf(buf, sizeof buf, "%.6f", g.gln);
    o.table += h + "\t" + f.ids[g.a] + "\t" + f.ids[g.b] + "\t" + buf + "\n";
  }
  return o;
}

// Threads and ranks both compute through this function, so the two kinds of run format their
// output alike.
Output process_frame(const Frame &f, const Args &a) {
  return a.open ? open_frame(f, a) : ring_frame(f, a);
}

/* Frames one at a time from the reader: a frame is the chains of one frame
 * number, or --frame-size consecutive configurations of a coordinate file.
 * The end of a dump, xyz or structure frame is seen when the next frame's
 * first chain is read; the reader reads such a frame whole before it hands
 * out its first chain, so a refusal there concerns the next frame: the one
 * collected is handed out whole first and the refusal comes on the next
 * call. */
class FrameSource {
 public:
  FrameSource(KNTT_reader *r, const Args &a) : r_(r), a_(a) {}
  // Collects chains into f until the frame is complete, and returns false once nothing is left. It
  // has to read one chain too far to see a frame end; that chain waits in pending_, with have_
  // set, and opens the next frame.
  bool next(Frame *f) {
    // Raises the refusal held back by the previous call, whose complete frame has been handed out
    // by now.
    if (refusal_) std::rethrow_exception(refusal_);
    *f = Frame();
    f->index = count_;
    bool any = false;
    const bool coords = a_.format == KNTT_COORDS;
    while (true) {
      // Tested before reading, so a full frame does not wait for another configuration. Seven
      // configurations with --frame-size 3 make frames of 3, 3 and 1.
      if (any && coords && a_.frame_size > 0 && (long)f->rings.size() == a_.frame_size) break;
      if (!have_) {
        try {
          if (!KNTT_next(r_, &pending_)) break;
        } catch (const torvex::Error &) {
          // With nothing collected there is no frame to save, so the refusal goes out at once. In
          // a coordinate file the refused configuration could belong to the frame being collected,
          // so that frame is not handed out as if it were complete.
          if (!any || coords) throw;
          refusal_ = std::current_exception();
          break;
        }
        have_ = true;
      }
      // The chain belongs to the next frame; have_ stays true so that the next call takes it
      // without reading.
      if (any && !coords && pending_.frame != f->frame) break;
      if (!any) start(f);
      take(f, coords);
      any = true;
    }
    if (any) count_++;
    return any;
  }

 private:
  // Sets the frame's header from its first chain. Coordinate files are numbered by the frames made
  // here, since several configurations may share one. A box in the input wins over --box.
  void start(Frame *f) {
    f->frame = a_.format == KNTT_COORDS ? count_ : pending_.frame;
    f->timestep = pending_.timestep;
    f->has_timestep = pending_.has_timestep;
    if (pending_.has_box) {
      f->box.periodic = 1;
      memcpy(f->box.lo, pending_.box_lo, sizeof f->box.lo);
      memcpy(f->box.v, pending_.box, sizeof f->box.v);
      for (int k = 0; k < 3; k++) f->box.axes[k] = pending_.box_periodic[k];
    } else if (a_.has_box) {
      f->box.periodic = 1;
      // --box gives a box with its edges along the axes: only the diagonal of v is set, and the
      // other fields keep their defaults.
      for (int k = 0; k < 3; k++) f->box.v[k][k] = a_.box[k];
    }
  }
  // Moves the waiting chain into the frame: copies its beads, names it, releases it and clears
  // have_ so that the next round reads again. A ring record of 101 beads whose last equals its
  // first bit for bit becomes 100 beads.
  void take(Frame *f, bool coords) {
    KNTarc *c = pending_.chain;
    std::vector<double> xyz(3 * (size_t)c->len);
    for (int i = 0; i < c->len; i++)
      for (int k = 0; k < 3; k++) xyz[3 * (size_t)i + k] = c->coord[i][k];
    /* A ring record repeats its first bead as its last. */
    if (c->arc_type == 'R' && c->len > 1 && !memcmp(&xyz[0], &xyz[xyz.size() - 3], 24))
      xyz.resize(xyz.size() - 3);
    // Must come before the name is made: a configuration of a coordinate file is named by
    // rings.size(), which counts from 1 only once its ring is in.
    f->rings.push_back(std::move(xyz));
    if (pending_.trace)
      f->ids.push_back(pending_.trace->chain);
    else
      f->ids.push_back(std::to_string(coords ? (long)f->rings.size() : pending_.molecule));
    KNTfree_arc(pending_.chain);
    pending_.chain = nullptr;
    have_ = false;
  }
  KNTT_reader *r_;
  const Args &a_;
  // The chain read ahead. Its arc is owned here from KNTT_next until take() frees it, and is valid
  // only while have_ is true.
  KNTT_conf pending_{};
  bool have_ = false;
  // Frames handed out so far, hence the index of the next one.
  long count_ = 0;
  std::exception_ptr refusal_;
};

/* The first kMax warning lines of a run on stderr, then a note. */
class Warnings {
 public:
  void write(const std::string &lines) {
    size_t from = 0;
    while (from < lines.size()) {
      const size_t end = lines.find('\n', from);
      const std::string line = lines.substr(from, end == std::string::npos ? end : end + 1 - from);
      from = end == std::string::npos ? lines.size() : end + 1;
      if (count_ < kMax) fputs(line.c_str(), stderr);
      if (count_ == kMax) fputs("Warning: further warnings not shown\n", stderr);
      count_++;
    }
  }

 private:
  static const long kMax = 20;
  long count_ = 0;
};

/* Frames processed on threads; results written in frame order. */
class Runner {
 public:
  Runner(const Args &a, FILE *table, FILE *summary, KNTRP_progress *progress)
      : a_(a), table_(table), summary_(summary), progress_(progress) {
    // With one thread no worker is started and submit() computes each frame itself. The threads
    // start in the constructor's body because they use the mutex, conditions and queue, which are
    // all built by then.
    for (int t = 0; t < (a.threads > 1 ? a.threads : 0); t++)
      workers_.emplace_back([this] { work(); });
  }
  // Joins the workers on every way out; destroying a thread that is still joinable would terminate
  // the program.
  ~Runner() { stop(); }
  // Hands in one frame and writes whatever has become due. Only the calling thread writes output,
  // so the files and the progress line need no lock.
  void submit(Frame &&f, double bytes_done, double bytes_total) {
    bytes_done_ = bytes_done, bytes_total_ = bytes_total;
    if (workers_.empty()) {
      const long i = f.index;
      results_[i] = process(f);
      flush();
      return;
    }
    std::unique_lock<std::mutex> lock(m_);
    // Holds the reader back while two frames per thread are queued or being computed: with 4
    // threads it waits at 8. An error also ends the wait.
    room_.wait(lock, [&] { return (long)queue_.size() + busy_ < 2L * a_.threads || error_; });
    if (error_) {
      // finish() locks m_ itself, and a std::mutex must not be locked twice by one thread.
      lock.unlock();
      finish();
    }
    queue_.push_back(std::move(f));
    ready_.notify_one();
    lock.unlock();
    flush();
  }
  /* Every frame handed in is done and written, up to a failed one, whose
   * error then ends the run (as the frame by frame run would end there). */
  void finish() {
    std::unique_lock<std::mutex> lock(m_);
    // An empty queue is not enough, since a worker may still hold a frame; busy_ counts those.
    room_.wait(lock, [&] { return queue_.empty() && busy_ == 0; });
    lock.unlock();
    flush();
    check_error();
  }
  // May be called more than once: after the first call workers_ is empty, so the destructor finds
  // nothing to join.
  void stop() {
    {
      std::lock_guard<std::mutex> lock(m_);
      // Set under the lock, or a worker that has just found nothing to do could miss the
      // notification and sleep for good.
      done_ = true;
    }
    ready_.notify_all();
    for (std::thread &t : workers_) t.join();
    workers_.clear();
  }

 private:
  Output process(const Frame &f) { return process_frame(f, a_); }
  void work() {
    while (true) {
      std::unique_lock<std::mutex> lock(m_);
      ready_.wait(lock, [&] { return done_ || !queue_.empty(); });
      // Leaves only when the queue is empty, so frames queued before stop() are still computed.
      if (queue_.empty()) return;
      Frame f = std::move(queue_.front());
      queue_.pop_front();
      // In the same locked section as the pop; otherwise finish() could see an empty queue and no
      // busy worker while a frame is in hand.
      busy_++;
      lock.unlock();
      Output o;
      std::string err;
      // An exception must not leave a thread's function, so these are kept as text and raised
      // later on the calling thread by check_error().
      try {
        o = process(f);
      } catch (const torvex::Error &e) {
        err = e.what();
      } catch (const std::bad_alloc &) {
        err = "out of memory";
      }
      lock.lock();
      busy_--;
      // The earliest failing frame wins: if frame 7 fails first and then frame 5, frame 5 is
      // reported, as in a run with one thread.
      if (!err.empty() && (!error_ || f.index < error_index_))
        error_msg_ = err, error_index_ = f.index, error_ = true;
      // Stored under the same lock that lowers busy_, so finish() cannot find the work done and a
      // result missing. A failed frame leaves an empty output here, which flush() stops short of.
      results_[f.index] = std::move(o);
      room_.notify_all();
    }
  }
  void check_error() {
    std::unique_lock<std::mutex> lock(m_);
    if (!error_) return;
    const std::string msg = error_msg_;
    failed(msg.c_str());
  }
  /* Writes the finished frames that come next in order. */
  void flush() {
    while (true) {
      Output o;
      {
        std::lock_guard<std::mutex> lock(m_);
        // Nothing from the failing frame on is written: with an error at frame 5, the output ends
        // with frame 4.
        if (error_ && next_ >= error_index_) return;
        auto it = results_.find(next_);
        if (it == results_.end()) return;
        // Taken out under the lock but written after it is released, so slow output does not hold
        // up the workers.
        o = std::move(it->second);
        results_.erase(it);
      }
      if (!o.warnings.empty()) {
        // Warnings share stderr with the progress line, which is cleared first so that they do not
        // run into it.
        KNTRP_progress_clear(progress_);
        warnings_.write(o.warnings);
      }
      if (table_) fputs(o.table.c_str(), table_);
      if (summary_) fputs(o.summary.c_str(), summary_);
      next_++;
      KNTRP_progress_update(progress_, next_, bytes_done_, bytes_total_);
    }
  }
  Warnings warnings_;
  const Args &a_;
  FILE *table_, *summary_;
  KNTRP_progress *progress_;
  std::vector<std::thread> workers_;
  // Guards the queue, the results, busy_, done_ and the error fields. next_, the warnings and the
  // byte counts change only on the calling thread.
  std::mutex m_;
  // ready_ wakes workers for a new frame or the end; room_ wakes submit() and finish() when a
  // frame is done.
  std::condition_variable ready_, room_;
  std::deque<Frame> queue_;
  // Finished frames by index, waiting for those before them.
  std::map<long, Output> results_;
  long busy_ = 0, next_ = 0, error_index_ = 0;
  bool done_ = false, error_ = false;
  std::string error_msg_;
  double bytes_done_ = 0, bytes_total_ = 0;
};

/* ---------- frames on the ranks of a message-passing run ---------- */

/* A frame as a record for a worker process: its fields bit for bit. */
void put_text(std::string *rec, const void *p, size_t n) {
  // The length goes first because the bytes may hold any value, zeros included, so no end mark
  // would do.
  KNTW_put_int(rec, (long long)n);
  rec->append(static_cast<const char *>(p), n);
}

// Returns a pointer into rec, not a copy, so it is valid only while rec is alive and unchanged;
// pos moves past the field.
const char *get_text(const std::string &rec, size_t *pos, size_t *n) {
  const long long len = KNTW_get_int(rec, pos);
  // The negative case is tested first, since the cast would turn it into a huge number. A length
  // of 12 with 10 bytes left is refused.
  if (len < 0 || (unsigned long long)len > rec.size() - *pos) failed("workers: damaged record");
  const char *p = rec.data() + *pos;
  *pos += (size_t)len;
  *n = (size_t)len;
  return p;
}

static_assert(std::is_trivially_copyable<KNTLK_box>::value, "a box goes as its bytes");

// The order of fields is a contract with unpack(): five integers, the box, then coordinates and
// name for each ring. A change here needs the same change there.
std::string pack(const Frame &f) {
  std::string rec;
  for (long long v : {(long long)f.index, (long long)f.frame, f.timestep, (long long)f.has_timestep,
                      (long long)f.rings.size()})
    KNTW_put_int(&rec, v);
  put_text(&rec, &f.box, sizeof f.box);
  for (size_t r = 0; r < f.rings.size(); r++) {
    // Raw doubles rather than text, so a worker computes on exactly the coordinates that were
    // read. A ring of 100 beads takes 2400 bytes.
    put_text(&rec, f.rings[r].data(), f.rings[r].size() * sizeof(double));
    put_text(&rec, f.ids[r].data(), f.ids[r].size());
  }
  return rec;
}

Frame unpack(const std::string &rec) {
  Frame f;
  size_t pos = 0, n = 0;
  f.index = (long)KNTW_get_int(rec, &pos);
  f.frame = (long)KNTW_get_int(rec, &pos);
  f.timestep = KNTW_get_int(rec, &pos);
  f.has_timestep = (int)KNTW_get_int(rec, &pos);
  const long long rings = KNTW_get_int(rec, &pos);
  const char *p = get_text(rec, &pos, &n);
  // Each ring takes up some of the record, so a count above its size cannot be right. The box's
  // length is checked before it is copied into a field of fixed size.
  if (rings < 0 || (unsigned long long)rings > rec.size() || n != sizeof f.box)
    failed("workers: damaged record");
  memcpy(&f.box, p, n);
  for (long long r = 0; r < rings; r++) {
    p = get_text(rec, &pos, &n);
    // Coordinates come as whole beads of 24 bytes: 2400 bytes make 100 beads, and 2408 are
    // refused.
    if (n % (3 * sizeof(double)) != 0) failed("workers: damaged record");
    f.rings.emplace_back(n / sizeof(double));
    memcpy(f.rings.back().data(), p, n);
    p = get_text(rec, &pos, &n);
    f.ids.emplace_back(p, n);
  }
  return f;
}

/* Outputs of a frame on the ranks: table, summary, warnings (the warnings
 * come back to this process, which caps them as a threaded run does). */
struct RankRun {
  const Args &a;
  FrameSource source;
  Warnings warnings;
};

// Packs the next frame, or returns false at the end of the input. The frame number argument is not
// needed, as the index travels in the record.
bool read_for_ranks(void *ctx, long, std::string *rec) {
  RankRun *r = static_cast<RankRun *>(ctx);
  Frame f;
  if (!r->source.next(&f)) return false;
  *rec = pack(f);
  return true;
}

// The order of outs (table, summary, warnings) must match sinks and names in run_on_ranks() and
// the index tested in consume_for_ranks().
void compute_for_ranks(void *ctx, long, const std::string &rec, FILE **outs) {
  const Output o = process_frame(unpack(rec), static_cast<RankRun *>(ctx)->a);
  fputs(o.table.c_str(), outs[0]);
  fputs(o.summary.c_str(), outs[1]);
  fputs(o.warnings.c_str(), outs[2]);
}

void consume_for_ranks(void *ctx, int k, const std::string &text) {
  if (k == 2) static_cast<RankRun *>(ctx)->warnings.write(text);
}

/* Frames over the ranks (and a.threads worker processes on rank 0), written
 * by rank 0 in frame order; the other ranks compute and return. */
void run_on_ranks(const Args &a, KNTT_reader *reader, FILE *table, FILE *summary) {
  RankRun r{a, FrameSource(reader, a), {}};
  // Warnings have no file of their own: they come back as text, index 2, to consume_for_ranks().
  // The table is null for rings without -o, and the summary is null for open chains.
  FILE *sinks[3] = {table, summary, nullptr};
  const char *names[3] = {table == stdout ? "the standard output" : a.table.c_str(),
                          summary == stdout ? "the standard output" : a.summary.c_str(), nullptr};
  const KNTW_task task{&r,    read_for_ranks,    compute_for_ranks, 3,
                       sinks, consume_for_ranks, a.prog->name,      names};
  KNTW_run(&task, a.threads);
}

FILE *open_output(const std::string &name) {
  // Opening for writing empties an existing file, so run() makes its checks on inputs and options
  // first. A failure is reported under the name given on the command line.
  FILE *fp = fopen(KNTW_output_name(name.c_str()), "w");
  if (!fp) output_open_failed(name.c_str(), errno);
  return fp;
}

/* Frames on this process's threads, with the progress line. */
void run_on_threads(const Args &a, KNTT_reader *reader, FILE *table, FILE *summary) {
  KNTRP_progress *progress = KNTRP_progress_alloc(!a.quiet && isatty(fileno(stderr)), stderr);
  {
    // Lives in an inner block so that its threads are joined before the progress line it uses is
    // freed.
    Runner runner(a, table, summary, progress);
    FrameSource source(reader, a);
    Frame f;
    try {
      // f can be reused after the move because next() begins by assigning it a fresh Frame.
      while (source.next(&f))
        runner.submit(std::move(f), KNTT_bytes_done(reader), KNTT_bytes_total(reader));
      runner.finish();
    } catch (...) {
      /* A failure in reading: the frames before it are written first. */
      try {
        // If finish() throws too, a frame read earlier has failed in its computation; that error
        // comes first in frame order and replaces the one in hand.
        runner.finish();
      } catch (...) {
        runner.stop();
        KNTRP_progress_free(progress);
        throw;
      }
      runner.stop();
      KNTRP_progress_free(progress);
      throw;
    }
  }
  KNTRP_progress_free(progress);
}

int run(int argc, char **argv) {
  Args a;
  const KNTCLI_program prog = {
      KNTCLI_program_name(argv[0]), kOptions, kNopts, false, true, print_usage};
  KNTCLI_help_if_asked(&prog, argc, argv);
  a.prog = &prog;
  const int first = KNTCLI_parse(&prog, argc, argv, apply_option, &a);
  if (argc - first < 1) {
    print_usage(stderr, prog.name);
    program_exit(1);
  }
  for (int i = first; i < argc; i++) a.inputs.push_back(argv[i]);
  for (char *in : a.inputs) KNTCLI_check_input(in);
  // Done before any output is opened, as opening an input for writing would destroy it.
  for (const std::string *out : {&a.table, &a.summary})
    KNTCLI_refuse_input_as_output(a.inputs.data(), (int)a.inputs.size(), out->c_str());
  KNTCLI_refuse_table_as_summary(a.table.c_str(), a.summary.c_str());
  if (!a.has_format) a.format = KNTT_detect(a.inputs[0]);
  // Must precede the --within test below, so that --within works on structures without --open.
  if (a.format == KNTT_PDB || a.format == KNTT_CIF) a.open = true;
  if (a.within > 0 && !a.open)
    refuse(&a, "Option --within is for open chains (--open, pdb and cif input).");
  if (a.frame_size > 0 && a.format != KNTT_COORDS)
    refuse(&a, "Option --frame-size is for coordinate files; dumps and xyz files have frames.");

  KNTT_reader *reader =
      KNTT_alloc(a.inputs.data(), (int)a.inputs.size(), a.format, !a.open, a.chain_len);
  // Without file names, standard output carries the pair table for open chains and the summary for
  // rings. Rings get a table only with -o, and open chains get no summary.
  FILE *table = a.table.empty() ? (a.open ? stdout : nullptr) : open_output(a.table);
  FILE *summary = a.open ? nullptr : a.summary.empty() ? stdout : open_output(a.summary);
  if (table)
    fputs(a.open ? "frame\ttimestep\tchain_a\tchain_b\tgln\n"
                 : "frame\ttimestep\tring_a\tring_b\tlk\tlink\n",
          table);
  if (summary)
    fputs(
        "# frame\ttimestep\trings\ttested\tlinked_pairs\tlinked_rings\tclusters\tlargest\t"
        "degrees\n",
        summary);
  if (KNTW_get_cluster()) {
    run_on_ranks(a, reader, table, summary);
  } else {
    run_on_threads(a, reader, table, summary);
  }
  KNTT_free(reader);
  // Named files are closed and checked for write errors here; standard output stays open and is
  // only checked, so a full disk does not pass as success.
  if (table && table != stdout) close_written(table, a.table.c_str());
  if (summary && summary != stdout) close_written(summary, a.summary.c_str());
  check_written(stdout, "the standard output");
  return 0;
}

} // namespace

int main(int argc, char **argv) { return torvex_main(argc, argv, run); }
