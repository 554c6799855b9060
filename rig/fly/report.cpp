/*
 * Turns flown traces and their figures into verdict lines, a CSV file, gnuplot pictures and a
 * Markdown report. Small text helpers judge one set of figures or one moment of the trace, and
 * deal with an unengaged or lost flight before they quote a figure; the report joins their results
 * into tables. Plotting runs gnuplot as a child process: its constructor writes the scripts and
 * starts it, and finish() waits for it and turns a failure into an error, so the caller can work
 * in between. The CSV and the scripts go through writeTextFile, which replaces a file only once
 * the new text is written.
 */
#include "rig/fly/report.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "host/variables.h"

#if !defined(_WIN32)
// POSIX leaves this declaration to the program. It has to stand outside the namespace, or it would
// name a different variable that nothing defines.
extern char** environ;
#endif

namespace rig::fly {
namespace {

// f must hold exactly one floating-point conversion, which is why longer texts are joined from
// several calls. Results are cut at 63 characters.
std::string format(const char* f, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

// Starts a program found on PATH with its output sent to `log` (empty:
// kept); gives its process id, or -1 when it could not be started. The Win32
// rig makes no plots and starts nothing.
#if defined(_WIN32)
long startProgram(const std::vector<std::string>&, const std::filesystem::path&) { return -1; }
// With -1 from here, gnuplotAvailable() answers false and Plotting::finish() throws.
int waitProgram(long) { return -1; }
#else
// args must not be empty, as its first entry is the program to look up. The pointers in argv lead
// into args and need to last only for the spawn call. The caller has to pass the id to
// waitProgram, or the ended child stays in the process table.
long startProgram(const std::vector<std::string>& args, const std::filesystem::path& log) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!log.empty()) {
    // Output is opened on descriptor 1 first and then copied to 2, so both streams share one file
    // and one write position. In the other order, errors would go to the parent's old output
    // instead of the log.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  pid_t pid = 0;
  // The error comes back as the result, not in errno. Depending on the system, a program that is
  // not on PATH shows up here or as a child that exits with 127.
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? static_cast<long>(pid) : -1;
}

// Its exit status, or -1 when it could not be started or waited for.
int waitProgram(long pid) {
  // waitpid takes -1 to mean whichever child ends first, so the id of a failed start must not
  // reach it.
  if (pid < 0) return -1;
  int status = 0;
  while (waitpid(static_cast<pid_t>(pid), &status, 0) < 0) {
    // A signal handled during the wait breaks it off with EINTR while the child still runs, so the
    // wait starts again.
    if (errno != EINTR) return -1;
  }
  // A child ended by a signal gives 128 plus the signal's number, as shells do: signal 9 gives
  // 137. That keeps it apart from a plain success of 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
#endif

int runProgram(const std::vector<std::string>& args, const std::filesystem::path& log) {
  return waitProgram(startProgram(args, log));
}

// Makes a double-quoted gnuplot string. Gnuplot reads backslash escapes inside these, so a quote
// or backslash in a folder name gets one in front: a"b becomes "a\"b".
std::string quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The last row at or before `time`, found by a scan that relies on rows in rising time. With rows
// at 0.056, 0.111 and 0.167 s, a time of 0.15 gives the second. A time before the first row gives
// the first row, and only an empty trace gives null. The pointer leads into the trace and lasts as
// long as its rows do.
const TraceRow* rowAt(const std::vector<TraceRow>& trace, double time) {
  const TraceRow* at = nullptr;
  for (const TraceRow& r : trace) {
    // The slack lets a moment match the row of its own frame in spite of rounding; it is far
    // shorter than a frame.
    if (r.time > time + 1e-6) break;
    at = &r;
  }
  return at ? at : (trace.empty() ? nullptr : &trace.front());
}

std::string lostWhen(const HoverFigures& f) {
  return format("lost %.1f s after engagement", f.lostAtS) + " (" + f.lostReason + ")";
}

// An engaged flight without a stabilise time is one that did not settle, which differs from one in
// which the hold did not fly.
std::string stableText(const HoverFigures& f) {
  if (!f.engaged) return "not engaged";
  return f.stabiliseS ? format("%.1f s", *f.stabiliseS) : std::string("never");
}

}  // namespace

// The order of the tests matters: an unengaged or lost flight has no rating worth quoting, while a
// short run still shows its rating with a remark.
std::string verdictText(const HoverFigures& f) {
  if (!f.engaged) return "not engaged";
  if (f.lost) return lostWhen(f);
  if (!f.windowComplete) return std::string(ratingName(f.overall)) + " (run shorter than 30 s)";
  return ratingName(f.overall);
}

// Lists each figure not rated desired, with both limits beside it. The result is not empty for a
// good flight but the word "none", which verdictLine compares against.
std::string outsideBands(const HoverFigures& f) {
  if (!f.engaged) return "the hold never flew";
  if (f.lost) return lostWhen(f) + ": no figures for a lost flight";
  std::vector<std::string> out;
  // unit brings its own leading blank, and %g drops trailing zeros. With limits of 3 and 6, a
  // drift of 4.5 rated adequate reads "drift 4.5 ft (desired 3 ft, adequate 6 ft)".
  const auto add = [&](Rating r, const std::string& figure, double desired, double adequate, const char* unit) {
    if (r == Rating::desired) return;
    out.push_back(figure + " (desired " + format("%g", desired) + unit + ", adequate " + format("%g", adequate) +
                  unit + ")");
  };
  add(f.stabiliseRating, f.stabiliseS ? format("stable %.1f s after engagement", *f.stabiliseS) : "never stable",
      kDesired.stabiliseS,
      kAdequate.stabiliseS, " s");
  add(f.altitudeRating, "height " + format("%+.1f", f.altitudeMinFt) + "/" + format("%+.1f ft", f.altitudeMaxFt),
      kDesired.altitudeFt, kAdequate.altitudeFt, " ft");
  add(f.headingRating, "heading +-" + format("%.1f deg", f.headingDeg), kDesired.headingDeg, kAdequate.headingDeg,
      " deg");
  add(f.positionRating, "drift " + format("%.1f ft", f.driftFt), kDesired.positionFt, kAdequate.positionFt, " ft");
  if (!f.windowComplete) out.push_back("run shorter than 30 s");
  std::string joined;
  for (const std::string& o : out) joined += (joined.empty() ? "" : "; ") + o;
  return joined.empty() ? "none" : joined;
}

std::string verdictLine(const HoverFigures& task, const HoverFigures& hold) {
  const auto one = [](const HoverFigures& f) {
    const std::string out = outsideBands(f);
    // For these flights verdictText already gives the reason, and outsideBands would only repeat
    // it.
    if (f.lost || !f.engaged) return verdictText(f);
    return verdictText(f) + (out == "none" ? std::string() : ", outside: " + out);
  };
  return "ADS-33E hover task: " + one(task) + " | hold in wind after engagement: " + one(hold);
}

// Describes the row in force at `time`, in the words of the report's timeline. Below kLostHeightFt
// the height is replaced by "on the ground".
std::string stateAt(const std::vector<TraceRow>& trace, double time) {
  const TraceRow* r = rowAt(trace, time);
  if (!r) return "no trace";
  std::string s = r->heightFt < kLostHeightFt ? std::string("on the ground") : format("height %.1f ft", r->heightFt);
  s += r->unit.on ? format(", hover height %.0f ft", r->unit.hoverHeightFt) : std::string(", the unit off");
  s += format("; forward %+.2f", r->forward) + format(", right %+.2f m/s", r->right) +
       format(", turn %+.1f deg/s", r->turnRate);
  // Engaged and flying are separate things: the unit can show itself engaged in a frame in which
  // it sent no axis events, and then the pilot is named.
  s += r->holdFlying ? "; the unit flies" : (r->unit.engaged ? "; engaged, the pilot flies" : "; the pilot flies");
  return s;
}

// Checks a moment's aim against the trace and returns what was missed, joined by commas. An empty
// result means the aim was met, or that there was no aim or no trace to check.
std::string missedAim(const std::vector<TraceRow>& trace, double time, const Aim& aim) {
  const TraceRow* r = rowAt(trace, time);
  if (!aim.any || !r) return {};
  std::vector<std::string> miss;
  if (aim.unitFlies && !r->holdFlying) miss.push_back("the unit does not fly");
  if (aim.pilotFlies && r->holdFlying) miss.push_back("the unit still flies");
  // On the ground, the comparisons with a height and with the unit's set-points say nothing useful
  // and are left out; one "on the ground" stands for the missed height instead.
  const bool ground = r->heightFt < kLostHeightFt;
  if (aim.holdsHoverHeight && !ground && std::abs(r->heightFt - r->unit.hoverHeightFt) > kAimHeightFt)
    miss.push_back(format("height %.1f ft", r->heightFt) + format(" against a hover height of %.0f ft",
                                                                  r->unit.hoverHeightFt));
  if (aim.heightFt && !ground && std::abs(r->heightFt - *aim.heightFt) > kAimHeightFt)
    miss.push_back(format("height %.1f ft", r->heightFt));
  // An aim with its own forward speed is tested further down against that speed and kAimSpeedMs,
  // so the forward set-point is skipped here. The right speed is still held to its set-point.
  if (aim.followsSetPoints && !ground) {
    if (!aim.forwardMs && std::abs(r->forward - r->unit.setForward) > kAimDriftMs)
      miss.push_back(format("forward %+.2f m/s", r->forward) + format(" against %+.2f", r->unit.setForward));
    if (std::abs(r->right - r->unit.setRight) > kAimDriftMs)
      miss.push_back(format("right %+.2f m/s", r->right) + format(" against %+.2f", r->unit.setRight));
  }
  if (aim.forwardMs && std::abs(r->forward - *aim.forwardMs) > kAimSpeedMs)
    miss.push_back(format("forward %+.2f m/s", r->forward));
  if (aim.turnDegs && std::abs(r->turnRate - *aim.turnDegs) > kAimTurnDegS)
    miss.push_back(format("turn %+.1f deg/s", r->turnRate));
  // Put in front because it explains the misses after it. An aim that asks for no height does not
  // get it.
  if (ground && (aim.holdsHoverHeight || aim.heightFt)) miss.insert(miss.begin(), "on the ground");
  std::string joined;
  for (const std::string& m : miss) joined += (joined.empty() ? "" : ", ") + m;
  return joined;
}

// Writes beside the target and renames at the end, so a failed write throws and leaves an earlier
// file as it was. The side file is in the same folder, which keeps the rename within one file
// system. The folder must exist; it is not made here.
void writeTextFile(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::path part = file;
  part += ".part";
  {
    // Cleared so that the message below does not quote an error left by some earlier call.
    errno = 0;
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out) throw Error(file.string() + ": cannot be written (" + std::strerror(errno) + ")");
    out << text;
    // Small texts may sit in the stream's buffer until now. Without the flush, a full disk would
    // show up only in the destructor, which reports nothing.
    out.flush();
    if (!out) throw Error(file.string() + ": cannot be written (" + std::strerror(errno) + ")");
  }
  // The block above has closed the stream by this point; Windows does not rename a file that is
  // still open for writing.
  std::error_code ec;
  std::filesystem::rename(part, file, ec);
  if (ec) throw Error(file.string() + ": cannot be written (" + ec.message() + ")");
}

void writeTraceCsv(const std::vector<TraceRow>& trace, const std::filesystem::path& file) {
  std::ostringstream s;
  s << "time_s,frame,hold,on,guard,engaged,hover_height_ft,set_forward_ms,set_right_ms,set_turn_degs,set_up_ms,"
       "height_ft,north_ft,east_ft,heading_deg,pitch_deg,roll_deg,forward_ms,right_ms,up_ms,turn_degs,"
       "elevator,aileron,rudder,throttle,wind_north_ms,wind_east_ms,pilot_phase\n";
  char line[512];
  for (const TraceRow& r : trace) {
    const UnitView& u = r.unit;
    // The flags are bools passed as ints and come out as 0 or 1, which the scripts test with > 0.
    // The frame number is cast because its 64-bit type is not the same on all platforms, while
    // %llu expects one fixed type.
    std::snprintf(line, sizeof line,
                  "%.4f,%llu,%d,%d,%d,%d,%.0f,%.2f,%.2f,%.2f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.4f,%.4f,%.4f,%.4f,"
                  "%d,%d,%d,%d,%.3f,%.3f,%d\n",
                  r.time, static_cast<unsigned long long>(r.frame), r.holdFlying, u.on, u.guardOpen, u.engaged,
                  u.hoverHeightFt, u.setForward, u.setRight, u.setTurn, u.setUp, r.heightFt, r.north, r.east,
                  r.headingDeg, r.pitchDeg, r.rollDeg, r.forward, r.right, r.up, r.turnRate, r.controls.elevator,
                  r.controls.aileron, r.controls.rudder, r.controls.throttle, r.windNorth, r.windEast, r.pilotPhase);
    s << line;
  }
  writeTextFile(file, s.str());
}

// Runs gnuplot to its end, so the call blocks for as long as that takes. A program that is absent
// and a terminal that is refused both give a nonzero status and so false.
bool gnuplotAvailable() {
  // The terminal must be there too: gnuplot-x11 builds without cairo exist.
  return runProgram({"gnuplot", "-e", "set terminal pngcairo"}, "/dev/null") == 0;
}

namespace {

// The columns the plots read, and where a lean copy of the trace holds them.
// A named column of trace.csv costs gnuplot an expression per point (two
// signal-mask calls each): plots.gp, which a user runs again, reads the
// trace by name; the rig's own run reads the copy by number, with the
// masked points already NaN, and draws the same pictures in half the time.
struct Series {
  // The clause may call hold(), which plotScript defines at the head of the script.
  const char* named;  // the using clause on trace.csv
  int column;         // its column in the lean copy (time is 1)
};
// The column numbers here and below follow the order in which leanTrace prints its fields; a field
// added or moved there must be renumbered here. The hover height is masked while the unit is off,
// the set-points while the unit does not fly, and leanTrace applies the same two rules.
constexpr Series kHoverHeight{"'time_s':(column('on') > 0 ? column('hover_height_ft') : NaN)", 2};
constexpr Series kHeight{"'time_s':'height_ft'", 3};
constexpr Series kSetForward{"'time_s':(hold(column('set_forward_ms')))", 4};
constexpr Series kForward{"'time_s':'forward_ms'", 5};
constexpr Series kSetRight{"'time_s':(hold(column('set_right_ms')))", 6};
constexpr Series kRight{"'time_s':'right_ms'", 7};
constexpr Series kSetTurn{"'time_s':(hold(column('set_turn_degs')))", 8};
constexpr Series kTurn{"'time_s':'turn_degs'", 9};
constexpr Series kElevator{"'time_s':'elevator'", 10};
constexpr Series kAileron{"'time_s':'aileron'", 11};
constexpr Series kRudder{"'time_s':'rudder'", 12};
constexpr Series kThrottle{"'time_s':'throttle'", 13};

// The lean copy as a gnuplot data block: each value as trace.csv writes it,
// so gnuplot reads the same numbers, the fields parted by blanks.
std::string leanTrace(const std::vector<TraceRow>& trace) {
  // The block's name is the source that plotScript gives to the plot commands, and the EOD line at
  // the end closes it.
  std::string block = "$trace << EOD\n";
  char line[256];
  // Gnuplot leaves NaN points out, so a masked stretch appears as a gap instead of a line at 0.
  const auto held = [](bool shown, const char* f, double v) { return shown ? format(f, v) : std::string("NaN"); };
  for (const TraceRow& r : trace) {
    // A frame at 12 s with the unit off and the helicopter still at 100 ft begins "12.0000 NaN
    // 100.000 NaN 0.0000". The strings behind c_str() are temporaries that last until this call
    // ends, so they must not be pulled out as bare pointers.
    std::snprintf(line, sizeof line, "%.4f %s %.3f %s %.4f %s %.4f %s %.4f %d %d %d %d\n", r.time,
                  held(r.unit.on, "%.0f", r.unit.hoverHeightFt).c_str(), r.heightFt,
                  held(r.holdFlying, "%.2f", r.unit.setForward).c_str(), r.forward,
                  held(r.holdFlying, "%.2f", r.unit.setRight).c_str(), r.right,
                  held(r.holdFlying, "%.2f", r.unit.setTurn).c_str(), r.turnRate, r.controls.elevator,
                  r.controls.aileron, r.controls.rudder, r.controls.throttle);
    block += line;
  }
  return block + "EOD\n";
}

// Both forms share the drawing commands and differ only in their data source and using clauses, so
// a change to a plot reaches the user's script and the rig's own run alike.
std::string plotScript(const std::vector<TraceRow>& trace, const std::vector<Moment>& moments, bool lean) {
  // For the height this gives "1:3" on the lean copy and the named clause on trace.csv.
  const auto use = [&](const Series& s) { return lean ? "1:" + std::to_string(s.column) : std::string(s.named); };
  const std::string source = lean ? "$trace" : "'trace.csv'";
  std::ostringstream gp;
  if (lean)
    gp << "# rig fly's own run of plots.gp, on a copy of the columns it reads\n" << leanTrace(trace);
  else
    gp << "# Plots of trace.csv, made by rig fly; run again with: gnuplot plots.gp\n";
  // The copy's fields are parted by blanks, which gnuplot splits faster than
  // a separator it looks up character by character.
  if (!lean) gp << "set datafile separator ','\n";
  // shade is a string that @shade pastes into each plot command as a macro. It draws only a legend
  // entry, since the shaded rectangles have none of their own. The lean script defines hold() too
  // but does not call it.
  gp << "set terminal pngcairo size 1100,420 font 'Sans,10'\n"
        "set grid lc rgb '#dddddd'\n"
        "set key top left opaque box lc rgb '#bbbbbb'\n"
        "set xlabel 'time (s)'\n"
        "hold(y) = column('hold') > 0 ? y : NaN\n"
        "shade = 'keyentry with boxes fc rgb \"#e6f2e6\" fs solid 1.0 title \"hold engaged\"'\n";
  // The stretches the unit flew, shaded behind every plot.
  int object = 1;
  // Each pass handles one unbroken run of held rows, i to j, and goes on behind it. A row's time
  // is the end of its frame, so the shading starts at the time of the row before. With held rows
  // at 0.2 and 0.3 s after a pilot row at 0.1 s, it covers 0.1 to 0.3 s.
  for (std::size_t i = 0; i < trace.size();) {
    if (!trace[i].holdFlying) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j + 1 < trace.size() && trace[j + 1].holdFlying) ++j;
    const double from = i > 0 ? trace[i - 1].time : 0;
    // Each rectangle needs its own number, or it would replace the one before. Objects and arrows
    // stay set from plot to plot, so defining them once serves all three pictures.
    gp << "set object " << object++ << " rect from " << format("%.3f", from) << ", graph 0 to "
       << format("%.3f", trace[j].time) << ", graph 1 behind fc rgb '#e6f2e6' fs solid 1.0 noborder\n";
    i = j + 1;
  }
  // The key moments as dashed lines.
  for (const Moment& m : moments) {
    // Moments without a snapshot are picked by words in their text: "HVR clicked" and "the hold
    // lets go" come from flyMainFlight, and rewording them there would drop their lines from the
    // plots.
    if (m.snapshot.empty() && m.what.find("HVR") == std::string::npos && m.what.find("lets go") == std::string::npos)
      continue;
    gp << "set arrow from " << format("%.2f", m.time) << ", graph 0 to " << format("%.2f", m.time)
       << ", graph 1 nohead dt 3 lc rgb '#999999' front\n";
  }
  // An empty name '' in a plot command repeats the source before it, and a doubled quote inside a
  // title stands for one apostrophe. The height axis is pinned to 0 and then set free again, or
  // the speed plots would lose their negative half. The output names must match those
  // Plotting::finish() returns.
  gp << "\nset output 'height.png'\n"
        "set title 'Height above ground against the hover height'\n"
        "set ylabel 'ft'\n"
        "set yrange [0:*]\n"
        "plot @shade, \\\n"
        "     " << source << " using " << use(kHoverHeight) << " with lines lw 2 lc rgb '#d08000' "
        "title 'hover height (unit)', \\\n"
        "     '' using " << use(kHeight) << " with lines lw 1.5 lc rgb '#0050a0' title 'height above ground'\n"
        "set yrange [*:*]\n"
        "\nset output 'speeds.png'\n"
        "set terminal pngcairo size 1100,820 font 'Sans,10'\n"
        "set multiplot layout 3,1 title 'Speeds against the unit''s set-points'\n"
        "set title 'Forward ground speed'\nset ylabel 'm/s'\n"
        "plot @shade, " << source << " using " << use(kSetForward) << " with steps lw 2 lc rgb '#d08000' "
        "title 'set-point', '' using " << use(kForward) << " with lines lc rgb '#0050a0' title 'forward'\n"
        "set title 'Right ground speed'\n"
        "plot @shade, " << source << " using " << use(kSetRight) << " with steps lw 2 lc rgb '#d08000' "
        "title 'set-point', '' using " << use(kRight) << " with lines lc rgb '#0050a0' title 'right'\n"
        "set title 'Rate of turn'\nset ylabel 'deg/s'\n"
        "plot @shade, " << source << " using " << use(kSetTurn) << " with steps lw 2 lc rgb '#d08000' "
        "title 'set-point', '' using " << use(kTurn) << " with lines lc rgb '#0050a0' title 'turn rate'\n"
        "unset multiplot\n"
        "\nset output 'controls.png'\n"
        "set terminal pngcairo size 1100,900 font 'Sans,10'\n"
        "set multiplot layout 4,1 title 'Control positions (axis-event units): the pilot''s, then the unit''s'\n"
        "set ylabel 'units'\n"
        "set title 'Elevator (+ cyclic forward)'\n"
        "plot @shade, " << source << " using " << use(kElevator) << " with lines lc rgb '#0050a0' title 'elevator'\n"
        "set title 'Aileron (+ cyclic left)'\n"
        "plot @shade, " << source << " using " << use(kAileron) << " with lines lc rgb '#0050a0' title 'aileron'\n"
        "set title 'Rudder (+ left pedal)'\n"
        "plot @shade, " << source << " using " << use(kRudder) << " with lines lc rgb '#0050a0' title 'rudder'\n"
        "set title 'Throttle (collective, 0 bottom to 16384 top)'\n"
        "plot @shade, " << source << " using " << use(kThrottle) << " with lines lc rgb '#0050a0' title 'throttle'\n"
        "unset multiplot\n";
  return gp.str();
}

}  // namespace

Plotting::Plotting(const std::filesystem::path& dir, const std::vector<TraceRow>& trace,
                   const std::vector<Moment>& moments)
    : dir_(dir), lean_(dir / "plots-run.gp"), log_(dir / "gnuplot.log") {
  // Throws if the folder cannot be written to, before gnuplot is started. Once the constructor is
  // done, the trace and the moments are no longer needed, as both scripts are on disk; plots.gp
  // also needs a trace.csv beside it when it is run.
  writeTextFile(dir / "plots.gp", plotScript(trace, moments, false));
  writeTextFile(lean_, plotScript(trace, moments, true));
  // gnuplot reads and writes relative to its working folder: run it there.
  const std::string script = std::filesystem::absolute(lean_).string();
  // Both paths are made absolute because gnuplot changes folder before it opens the script. With
  // dir "out", a relative script path would be looked up as out/out/plots-run.gp.
  const std::string cd = std::filesystem::absolute(dir).string();
  pid_ = startProgram({"gnuplot", "-e", "cd " + quote(cd), script}, log_);
}

// Covers a caller that left early, for example through an exception. It waits first, so that the
// script is not deleted while gnuplot still reads it and the child is collected. Failures are
// dropped here, as a destructor must not throw.
Plotting::~Plotting() {
  if (!finished_) {
    waitProgram(pid_);
    std::error_code ec;
    std::filesystem::remove(lean_, ec);
  }
}

// Blocks until gnuplot has ended and may be called once; a second call throws.
std::vector<std::filesystem::path> Plotting::finish() {
  if (finished_) throw Error("the plots are already finished");
  // Set before the wait, so that when the error below is thrown the destructor does not wait again
  // for a process already collected.
  finished_ = true;
  const int rc = waitProgram(pid_);
  std::error_code ec;
  // The lean script goes even after a failure. plots.gp stays, and the error names it as the one
  // to run again.
  std::filesystem::remove(lean_, ec);
  if (rc != 0)
    throw Error("gnuplot failed on " + (dir_ / "plots.gp").string() +
                (pid_ < 0 ? std::string(" (it could not be started)")
                          : " (exit " + std::to_string(rc) + ", see " + log_.string() + ")"));
  // A successful run can still have printed warnings, and then the log is kept. If the size cannot
  // be read, file_size gives its largest value rather than 0, so nothing is removed.
  if (std::filesystem::file_size(log_, ec) == 0) std::filesystem::remove(log_, ec);
  return {dir_ / "height.png", dir_ / "speeds.png", dir_ / "controls.png"};
}

std::vector<std::filesystem::path> writePlots(const std::filesystem::path& dir, const std::vector<TraceRow>& trace,
                                              const std::vector<Moment>& moments) {
  return Plotting(dir, trace, moments).finish();
}

// Builds the whole report as one string and writes no file. in.flight must not be null. `hold`
// covers the flight up to the first nudge and gives the rated figures; `held` runs on to the
// release and tells whether the later steps can be reported.
std::string reportMarkdown(const ReportInputs& in) {
  const MainFlightResult& r = *in.flight;
  const HoverFigures& h = r.hold;
  std::ostringstream s;
  const LoopSettings& st = in.settings;
  s << "# Closed-loop flight of the hover hold\n\n"
    << "The hover unit (`kestrel`, gauge \"hover\") flies the rig's helicopter model (OH-6A hover derivatives, NASA "
       "CR-3144) through the rig, with the slip, lever and Ng instruments on the same panel. Everything the unit did "
       "came from clicks on its panel and from its own gains.\n\n"
    << "| setting | value |\n|---|---|\n"
    << "| panel | " << in.panelName << " |\n"
    << "| frame rate | " << st.framesPerSecond << " frames/s |\n"
    << "| rate damper (SAS) | " << (st.sas ? "on" : "off (bare airframe)") << " |\n"
    << "| wind | " << format("%03.0f", st.windFromDeg) << " deg at " << format("%.0f", st.windKnots)
    << " kt, gusts (Dryden) seed " << st.seed << " |\n"
    << "| hover unit parameter text | "
    << (in.parameters.empty() ? std::string("none: base gains") : "`" + in.parameters + "`") << " |\n"
    << "| flight | " << format("%.1f", r.totalS) << " s, " << r.trace.size() << " frames, made in "
    << format("%.1f", in.wallSeconds) << " s |\n\n";

  const HoverFigures& task = in.task.figures;
  s << "## Verdicts\n\n"
    << "Two tasks, each with its own verdict. The ADS-33E hover task is the hover test below: a hover at 100 ft "
       "entered from 6 kt forward, the unit engaged at once (" << in.task.label << ", this flight's wind and gusts). "
       "The hold in wind is this flight's 60 s from the HVR click, the pilot having brought the helicopter to a "
       "steady hover first.\n\n"
    << "| task | verdict | figures outside their desired band |\n|---|---|---|\n"
    << "| ADS-33E hover task (from 6 kt) | **" << verdictText(task) << "** | " << outsideBands(task) << " |\n"
    << "| hold in wind after engagement | **" << verdictText(h) << "** | " << outsideBands(h) << " |\n";
  // For a loss after the rated stretch only. With the nudges starting at 60 s, a loss at 75 s is
  // in held but not in hold, and the verdict table above does not show it.
  if (r.held.lost && !h.lost)
    s << "\nAfter the 60 s the hold lost the helicopter: " << format("%.1f s", r.held.lostAtS)
      << " after engagement (" << r.held.lostReason << ").\n";
  s << "\n";

  s << "## Timeline\n\nEach step of the script, and what the trace shows at that moment. A step that aims at a "
       "state the flight did not reach says so.\n\n"
    << "| time (s) | step | the trace then | snapshot |\n|---|---|---|---|\n";
  // A missed aim changes the step's text, for example to "not reached: holding the new hover
  // height; instead height 143.2 ft against a hover height of 150 ft". Snapshot links appear only
  // when the rig draws, although the moments carry the file names either way.
  for (const Moment& m : r.moments) {
    const std::string missed = missedAim(r.trace, m.time, m.aim);
    s << "| " << format("%.1f", m.time) << " | "
      << (missed.empty() ? m.what : "not reached: " + m.what + "; instead " + missed) << " | "
      << stateAt(r.trace, m.time) << " | "
      << (m.snapshot.empty() || !in.drawn ? std::string() : "[" + m.snapshot + "](" + m.snapshot + ")") << " |\n";
  }

  s << "\n## The hold in wind after engagement\n\n"
    << "From the HVR click to the first set-point nudge, 60 s of hold in the wind, rated by the bands of the "
       "ADS-33E hover task. Stable: height within 2 ft of the "
       "hover height, climb under 1 ft/s, ground speed under 1 kt and turn under 1 deg/s, all for 2 s. The 30 s that "
       "follow give the bands. The unit holds ground speed, not a spot, so the position figure is a drift.\n\n";
  // lostAtS counts from the engagement, so engagedAtS is added to give the time in the flight:
  // engaged at 40 s and lost 12.5 s later reads 52.5 s.
  if (!h.engaged || h.lost) {
    s << "**" << verdictText(h) << "**, " << format("%.1f s", r.engagedAtS + h.lostAtS)
      << " into the flight. No figures are given for a lost flight: see the timeline and the plots.\n\n";
  } else {
    // The limits in this table are typed in as text, while outsideBands prints them from kDesired
    // and kAdequate. A change to those constants has to be made here too.
    s << "| figure | this flight | desired | adequate | rating |\n|---|---|---|---|---|\n"
      << "| engagement to stable hover | " << stableText(h) << " | 5 s | 8 s | " << ratingName(h.stabiliseRating)
      << " |\n"
      << "| height against hover height | " << format("%+.1f", h.altitudeMinFt) << " / "
      << format("%+.1f", h.altitudeMaxFt) << " ft | +-2 ft | +-4 ft | " << ratingName(h.altitudeRating) << " |\n"
      << "| heading | +-" << format("%.1f", h.headingDeg) << " deg | +-5 deg | +-10 deg | "
      << ratingName(h.headingRating) << " |\n"
      << "| horizontal drift (largest) | " << format("%.1f", h.driftFt) << " ft | 3 ft | 6 ft | "
      << ratingName(h.positionRating) << " |\n"
      << "| drift at the end of the 30 s | " << format("%.1f", h.driftEndFt) << " ft | | | |\n"
      << "| ground speed, rms | " << format("%.2f", h.speedRmsKt) << " kt | | | |\n"
      << "| pitch or roll swing | +-" << format("%.1f", h.attitudeSwingDeg) << " deg | | | |\n"
      << "| overall | " << (h.windowComplete ? "" : "run shorter than 30 s") << " | | | **" << ratingName(h.overall)
      << "** |\n\n";
  }

  // The order must be that of the bump arrays, which the loop below reads with the same index.
  static const std::pair<const char*, std::uint32_t> axes[] = {{"elevator", gauge::event::elevatorAxis},
                                                                {"aileron", gauge::event::aileronAxis},
                                                                {"rudder", gauge::event::rudderAxis},
                                                                {"throttle", gauge::event::throttleAxis}};
  s << "### Bump at engagement\n\nThe unit's first outputs against the control positions of the frame before "
       "(axis-event units; full travel 32768 for the cyclic and pedals, 16384 for the collective).\n\n"
    << "| axis | before | first output | step |\n|---|---|---|---|\n";
  for (std::size_t i = 0; i < 4; ++i)
    s << "| " << axes[i].first << " (" << axes[i].second << ") | " << h.bump.before[i] << " | "
      << h.bump.first[i] << " | " << h.bump.step[i] << " |\n";
  s << "\nLargest step: " << format("%.2f", h.bump.worstPercent) << " % of its axis's full travel.\n\n";

  s << "### Height step and release\n\n";
  // Rise and overshoot are taken from the trace whatever happened in it, so a loss before the
  // release replaces them with the reason. Otherwise a negative stepRiseS means that the height
  // did not come within the band.
  if (r.held.lost)
    s << "- The + button held until the unit read " << format("%.0f", r.stepTargetFt)
      << " ft; no figures: the hold had lost the helicopter " << format("%.1f s", r.held.lostAtS)
      << " after engagement (" << r.held.lostReason << ").\n";
  else
    s << "- The + button held until the unit read " << format("%.0f", r.stepTargetFt)
      << " ft; from its release the height was within 2 ft of it after "
      << (r.stepRiseS >= 0 ? format("%.1f s", r.stepRiseS) : std::string("never (not reached)")) << ", overshoot "
      << format("%.1f", r.stepOvershootFt) << " ft.\n";
  // The two sets of positions are one frame apart, on either side of the guard's click, so a jump
  // at the handover shows as a difference between them.
  s << "- Closing the guard let go: the controls were " << r.controlsAtRelease.elevator << ", "
    << r.controlsAtRelease.aileron << ", " << r.controlsAtRelease.rudder << ", " << r.controlsAtRelease.throttle
    << " (elevator, aileron, rudder, throttle) and " << r.controlsAfterRelease.elevator << ", "
    << r.controlsAfterRelease.aileron << ", " << r.controlsAfterRelease.rudder << ", "
    << r.controlsAfterRelease.throttle << " one frame later; the unit sent " << r.eventsAfterRelease
    << " events after the release.\n\n";

  s << "### The same flight at " << in.otherFps << " frames/s\n\n"
    << "| frame rate | stable | height | heading | drift | attitude swing | bump | rating "
       "|\n|---|---|---|---|---|---|---|---|\n";
  // The table has eight columns. A lost or unengaged flight fills the label and the rating and
  // leaves six empty cells between, so a new column needs a cell in both branches.
  const auto row = [&](const std::string& label, const HoverFigures& f) {
    if (f.lost || !f.engaged) {
      s << "| " << label << " | | | | | | | **" << verdictText(f) << "** |\n";
      return;
    }
    s << "| " << label << " | " << stableText(f) << " | " << format("%+.1f", f.altitudeMinFt) << " / "
      << format("%+.1f", f.altitudeMaxFt) << " ft | +-" << format("%.1f", f.headingDeg) << " deg | "
      << format("%.1f", f.driftFt) << " ft | +-" << format("%.1f", f.attitudeSwingDeg) << " deg | "
      << format("%.1f", f.bump.worstPercent) << " % | " << verdictText(f) << " |\n";
  };
  row(std::to_string(st.framesPerSecond) + " frames/s (this flight)", h);
  row(std::to_string(in.otherFps) + " frames/s", in.otherRate);

  if (!in.hoverTests.empty()) {
    s << "\n## The hover test (ADS-33E hover task): bare airframe and rate damper, 18 and 30 frames/s\n\n"
      << "A trimmed hover at 100 ft moving 6 kt forward (the task begins at 6 to 10 kt), the unit engaged by clicks "
         "at once, the same wind and gusts, this parameter text. The last column is the pitch swing in calm air after "
         "a 0.5 kt start: its growth from one cycle to the next (above 1 it diverges, until the unit's output limits "
         "bound it).\n\n"
      << "| case | stable | height | heading | drift | attitude swing | rating | calm-air pitch swing |\n"
         "|---|---|---|---|---|---|---|---|\n";
    for (const Comparison& c : in.hoverTests) {
      const HoverFigures& f = c.figures;
      // A growth of x1.10 turns a 1 deg swing into about 1.6 deg after five cycles. Where no cycle
      // was found there is no growth or period to print, and only the late swing is given.
      std::string swing = c.calm.found ? format("x%.2f a cycle", c.calm.growthPerCycle) +
                                             format(", period %.1f s", c.calm.periodS) +
                                             format(", +-%.1f deg late", c.calm.lateSwingDeg)
                                       : format("none (+-%.1f deg late)", c.calm.lateSwingDeg);
      // A lost case keeps its last column, because the swing comes from the calm-air data and not
      // from the figures of this flight. Its five empty cells stand for the five figures.
      if (f.lost || !f.engaged)
        s << "| " << c.label << " | | | | | | **" << verdictText(f) << "** | " << swing << " |\n";
      else
        s << "| " << c.label << " | " << stableText(f) << " | " << format("%+.1f", f.altitudeMinFt) << " / "
          << format("%+.1f", f.altitudeMaxFt) << " ft | +-" << format("%.1f", f.headingDeg) << " deg | "
          << format("%.1f", f.driftFt) << " ft | +-" << format("%.1f", f.attitudeSwingDeg) << " deg | "
          << verdictText(f) << " | " << swing << " |\n";
    }
  }

  s << "\n## Plots\n\nThe green background marks the frames the unit flew; dashed lines mark the snapshots, the "
       "engagement and the release.\n\n";
  for (const std::string& p : in.plots) s << "![" << p << "](" << p << ")\n\n";
  // An empty list has two causes, and `drawn` tells them apart: a rig that can draw was told not
  // to plot, the other has nothing to draw with.
  if (in.plots.empty())
    s << (in.drawn ? "Plots were not made (--no-plots).\n\n" : "Plots were not made: this rig does not draw.\n\n");
  s << "## Snapshots\n\n";
  if (!in.drawn) s << "Snapshots were not made: this rig does not draw.\n\n";
  // The names go in as they are given, as links relative to the place where the report is saved.
  for (const std::string& p : in.snapshots) s << "![" << p << "](" << p << ")\n\n";
  if (!in.animation.empty()) s << "## Animation\n\n![the panel through the flight](" << in.animation << ")\n";
  return s.str();
}

}  // namespace rig::fly
