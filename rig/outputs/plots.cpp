// The plots of the main flight: gnuplot run over the trace, in the
// background while the other flights are flown.
#include "rig/outputs/plots.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <system_error>

#include "rig/outputs/report.h"
#include "rig/format.h"

#if !defined(_WIN32)
extern char** environ;
#endif

namespace rig::fly {
namespace {

// Starts a program found on PATH with its output sent to `log` (empty:
// kept); gives its process id, or -1 when it could not be started. The Win32
// rig makes no plots and starts nothing.
#if defined(_WIN32)
long startProgram(const std::vector<std::string>&, const std::filesystem::path&) { return -1; }
int waitProgram(long) { return -1; }
#else
long startProgram(const std::vector<std::string>& args, const std::filesystem::path& log) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!log.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? static_cast<long>(pid) : -1;
}

// Its exit status, or -1 when it could not be started or waited for.
int waitProgram(long pid) {
  if (pid < 0) return -1;
  int status = 0;
  while (waitpid(static_cast<pid_t>(pid), &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
#endif


std::string quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

int runProgram(const std::vector<std::string>& args, const std::filesystem::path& log) {
  return waitProgram(startProgram(args, log));
}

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
  const char* named;  // the using clause on trace.csv
  int column;         // its column in the lean copy (time is 1)
};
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
std::string leanTrace(const std::vector<loop::TraceRow>& trace) {
  std::string block = "$trace << EOD\n";
  char line[256];
  const auto held = [](bool shown, const char* f, double v) { return shown ? format(f, v) : std::string("NaN"); };
  for (const loop::TraceRow& r : trace) {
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

std::string plotScript(const std::vector<loop::TraceRow>& trace, const std::vector<Moment>& moments, bool lean) {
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
  gp << "set terminal pngcairo size 1100,420 font 'Sans,10'\n"
        "set grid lc rgb '#dddddd'\n"
        "set key top left opaque box lc rgb '#bbbbbb'\n"
        "set xlabel 'time (s)'\n"
        // One time axis: the same range and the same margins on every
        // plot, so that a moment lies at the same x in each.
        "set xrange [0:" << format("%.1f", trace.empty() ? 1.0 : std::ceil(trace.back().time)) << "]\n"
        "set lmargin 10\nset rmargin 3\n"
        "hold(y) = column('hold') > 0 ? y : NaN\n"
        "shade = 'keyentry with boxes fc rgb \"#e6f2e6\" fs solid 1.0 title \"hold engaged\"'\n";
  // The stretches the unit flew, shaded behind every plot.
  int object = 1;
  for (std::size_t i = 0; i < trace.size();) {
    if (!trace[i].holdFlying) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j + 1 < trace.size() && trace[j + 1].holdFlying) ++j;
    const double from = i > 0 ? trace[i - 1].time : 0;
    gp << "set object " << object++ << " rect from " << format("%.3f", from) << ", graph 0 to "
       << format("%.3f", trace[j].time) << ", graph 1 behind fc rgb '#e6f2e6' fs solid 1.0 noborder\n";
    i = j + 1;
  }
  // The key moments as dashed lines.
  for (const Moment& m : moments) {
    if (m.snapshot.empty() && m.what.find("HVR") == std::string::npos && m.what.find("lets go") == std::string::npos)
      continue;
    gp << "set arrow from " << format("%.2f", m.time) << ", graph 0 to " << format("%.2f", m.time)
       << ", graph 1 nohead dt 3 lc rgb '#999999' front\n";
  }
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

Plotting::Plotting(const std::filesystem::path& dir, const std::vector<loop::TraceRow>& trace,
                   const std::vector<Moment>& moments)
    : dir_(dir), lean_(dir / "plots-run.gp"), log_(dir / "gnuplot.log") {
  writeTextFile(dir / "plots.gp", plotScript(trace, moments, false));
  writeTextFile(lean_, plotScript(trace, moments, true));
  // gnuplot reads and writes relative to its working folder: run it there.
  const std::string script = std::filesystem::absolute(lean_).string();
  const std::string cd = std::filesystem::absolute(dir).string();
  pid_ = startProgram({"gnuplot", "-e", "cd " + quote(cd), script}, log_);
}

Plotting::~Plotting() {
  if (!finished_) {
    waitProgram(pid_);
    std::error_code ec;
    std::filesystem::remove(lean_, ec);
  }
}

std::vector<std::filesystem::path> Plotting::finish() {
  if (finished_) throw Error("the plots are already finished");
  finished_ = true;
  const int rc = waitProgram(pid_);
  std::error_code ec;
  std::filesystem::remove(lean_, ec);
  if (rc != 0)
    throw Error("gnuplot failed on " + (dir_ / "plots.gp").string() +
                (pid_ < 0 ? std::string(" (it could not be started)")
                          : " (exit " + std::to_string(rc) + ", see " + log_.string() + ")"));
  if (std::filesystem::file_size(log_, ec) == 0) std::filesystem::remove(log_, ec);
  return {dir_ / "height.png", dir_ / "speeds.png", dir_ / "controls.png"};
}

std::vector<std::filesystem::path> writePlots(const std::filesystem::path& dir, const std::vector<loop::TraceRow>& trace,
                                              const std::vector<Moment>& moments) {
  return Plotting(dir, trace, moments).finish();
}

}  // namespace rig::fly
