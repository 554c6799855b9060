#include "rig/commands/commands.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#if !defined(_WIN32)
#include "rig/draw/png.h"
#include "rig/outputs/gif.h"
#endif
#include "rig/flight/units.h"
#include "rig/mission/mission.h"
#include "rig/outputs/report.h"
#include "rig/command_exit.h"
#include "rig/hover_text.h"
#include "rig/limits.h"
#include "rig/backgrounds.h"
#include "rig/file_identity.h"
#include "rig/output.h"
#include "rig/option_checks.h"
#include "rig/defaulted.h"
#include "rig/format.h"

namespace rig::fly {
namespace {

// The closed loop's defaults, but with the rate damper on.
struct FlyArgs {
  std::string out = "out/fly";
  int fps = loop::FlightSettings{}.framesPerSecond;
  std::string sas = "on";
  std::uint64_t seed = loop::FlightSettings{}.seed;
  std::optional<std::string> params;
  std::string panel, modules;
  double wind = loop::FlightSettings{}.windKnots;
  double windFrom = loop::FlightSettings{}.windFromDeg;
  bool noPlots = false;
  Defaulted defaulted;
};

// The files a run of `rig fly` wrote, listed in its folder so that the next
// run there removes them, and nothing else.
constexpr const char* kWrittenList = "rig-fly-files.txt";

void removeEarlierRun(const std::filesystem::path& out) {
  std::ifstream list(out / kWrittenList);
  std::string name;
  while (std::getline(list, name)) {
    // Only plain names in the folder: the list is no licence to go elsewhere.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == "..") continue;
    std::error_code ec;
    std::filesystem::remove(out / name, ec);
  }
  list.close();
  std::error_code ec;
  std::filesystem::remove(out / kWrittenList, ec);
}

// A line that rewrites itself on a terminal; nothing into a file or pipe.
class Progress {
 public:
  Progress() : tty_(isatty(2) != 0) {}
  ~Progress() { done(); }
  void show(const std::string& line) {
    if (!tty_) return;
    std::fprintf(stderr, "\r%-78s", line.c_str());
    std::fflush(stderr);
    shown_ = true;
  }
  void done() {
    if (shown_) std::fprintf(stderr, "\r%-78s\r", "");
    shown_ = false;
  }

 private:
  bool tty_;
  bool shown_ = false;
};

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string otherFpsLabel(int fps) { return std::to_string(fps) + " frames/s"; }

#if !defined(_WIN32)
// The animation's colours: the panel with the unit off and on.
std::vector<Image> referenceFrames(const PanelConfig& panel, const loop::FlightSettings& settings) {
  std::vector<Image> reference;
  loop::FlightSettings quiet = settings;
  quiet.trace = false;
  loop::FlightLoop probe(panel, quiet);
  probe.run(0.2);
  reference.push_back(probe.panel().render());
  probe.click(loop::HoverControl::onOff);
  probe.click(loop::HoverControl::guard);
  probe.run(0.2);
  reference.push_back(probe.panel().render());
  return reference;
}
#endif

// The same flight at the other frame rate, and the hover test in four
// forms, all without drawing.
void flyComparisons(const PanelConfig& panel, const loop::FlightSettings& settings, ReportInputs& in) {
  {
    MainFlightOptions other;
    other.loop = settings;
    other.loop.framesPerSecond = settings.framesPerSecond == 30 ? 18 : 30;
    other.panel = panel;
    in.otherFps = other.loop.framesPerSecond;
    in.otherRate = flyMainFlight(other).hold;
  }
  // The task as this flight's settings fly it, with the rate damper and the
  // frame rate given.
  const auto taskTest = [&](bool sas, int fps) {
    HoverTest t = defaultHoverTest();
    t.panel = panel;
    t.loop.moduleDir = settings.moduleDir;
    t.loop.sas = sas;
    t.loop.framesPerSecond = fps;
    t.loop.seed = settings.seed;
    t.loop.windKnots = settings.windKnots;
    t.loop.windFromDeg = settings.windFromDeg;
    return t;
  };
  const auto taskLabel = [](bool sas, int fps) {
    return std::string(sas ? "rate damper" : "bare airframe") + ", " + otherFpsLabel(fps);
  };
  for (bool sas : {false, true})
    for (int fps : {18, 30}) {
      HoverTest t = taskTest(sas, fps);
      Comparison c;
      c.label = taskLabel(sas, fps);
      c.figures = flyHoverTest(t).figures;
      t.loop.windKnots = 0;
      t.loop.gustKnots = 0;
      t.loop.startForwardKnots = 0.5;
      t.holdS = 40;
      t.stopWhenLost = false;
      const HoverTestResult calm = flyHoverTest(t);
      c.calm = pitchOscillation(calm.trace, calm.engagedRow);
      if (sas == settings.sas && fps == settings.framesPerSecond) in.task = c;
      in.hoverTests.push_back(c);
    }
  if (in.task.label.empty()) {
    // A frame rate of its own: the task flown once more at it.
    in.task.label = taskLabel(settings.sas, settings.framesPerSecond);
    in.task.figures = flyHoverTest(taskTest(settings.sas, settings.framesPerSecond)).figures;
  }
}

// The report, and the list of what this run wrote for the next one.
void writeReport(const std::filesystem::path& out, const ReportInputs& in, bool plots,
                 const std::vector<std::string>& snapshots) {
  writeTextFile(out / "report.md", reportMarkdown(in));
  std::string list = "trace.csv\nreport.md\n";
  for (const std::string& p : in.plots) list += p + "\n";
  if (plots) list += "plots.gp\ngnuplot.log\n";
  for (const std::string& p : snapshots) list += p + "\n";
  if (kDraws) list += "panel.gif\n";
  writeTextFile(out / kWrittenList, list);
}

void printOutcome(const FlyArgs& a, const MainFlightResult& flight, const ReportInputs& in, std::size_t snapshots,
                  int gifFrames) {
  std::printf("rig fly: %.1f s flown at %d frames/s, SAS %s\n", flight.totalS, a.fps, a.sas.c_str());
  std::printf("verdicts: %s\n", verdictLine(in.task.figures, flight.hold).c_str());
  // A lost flight has no figures: the verdict says when it was lost.
  if (flight.hold.lost)
    std::printf("hold in wind: %s, %.1f s into the flight\n", verdictText(flight.hold).c_str(),
                flight.engagedAtS + flight.hold.lostAtS);
  else
    std::printf("hold in wind: %s\n", summary(flight.hold).c_str());
#if !defined(_WIN32)
  std::printf("wrote %s: trace.csv, %zu plots, %zu snapshots, panel.gif (%d frames), report.md\n", a.out.c_str(),
              in.plots.size(), snapshots, gifFrames);
#else
  (void)snapshots;
  (void)gifFrames;
  std::printf("wrote %s: trace.csv, report.md (this rig does not draw: no plots, snapshots or animation)\n",
              a.out.c_str());
#endif
}

loop::FlightSettings loopSettings(const FlyArgs& a) {
  loop::FlightSettings settings;
  settings.framesPerSecond = a.fps;
  settings.sas = a.sas == "on";
  settings.seed = a.seed;
  settings.windKnots = a.wind;
  settings.windFromDeg = a.windFrom;
  settings.moduleDir = a.modules;
  return settings;
}

// The hover unit's parameter text, as flown.
std::string hoverParameters(const PanelConfig& panel) {
  for (const PanelWindow& w : panel.windows)
    for (const GaugePlacement& g : w.gauges)
      if (g.gauge == "hover" && !g.parameters.empty()) return g.parameters;
  return {};
}

void flyInto(const FlyArgs& a, const PanelConfig& panel, bool plots, const std::filesystem::path& out,
             std::chrono::steady_clock::time_point began, OutputSet& outputs);

int fly(const FlyArgs& a) {
  const auto began = std::chrono::steady_clock::now();
  // The Win32 rig draws nothing: no plots, snapshots or animation there.
  const bool plots = kDraws && !a.noPlots;
  if (plots && !gnuplotAvailable())
    throw Error(
        "gnuplot with its pngcairo terminal is not installed (Debian: gnuplot-nox); install it, or pass --no-plots");
  // The inputs first: a bad panel makes no folder.
  const PanelConfig panel = loop::flightPanel(a.panel, a.params);
  const std::filesystem::path final = a.out;
  OutputSet outputs(panelInputs(a.panel, panel));
  // Everything goes to a folder of its own in the output folder, moved into
  // place only when the whole command has succeeded.
  const std::filesystem::path out = outputs.folder(final);
  for (const char* name : {"trace.csv", "report.md", "panel.gif", kWrittenList}) outputs.claim(final / name);
  outputs.writing([&] { flyInto(a, panel, plots, out, began, outputs); });
  return 0;
}

// The flights, the pictures and the report, written into `out` and moved
// into place, the earlier run's files cleared, when all is done.
void flyInto(const FlyArgs& a, const PanelConfig& panel, bool plots, const std::filesystem::path& out,
             std::chrono::steady_clock::time_point began, OutputSet& outputs) {
  std::printf("rig fly: %s\n",
              a.defaulted.line().c_str());
  std::fflush(stdout);
  warnBackgrounds(panel);
  warnHoverText(panel, a.panel.empty() ? std::string("default panel") : a.panel, a.params.has_value());
  const loop::FlightSettings settings = loopSettings(a);

#if !defined(_WIN32)
  GifWriter gif(out / "panel.gif", referenceFrames(panel, settings), 10, kCaptionPx);
#endif

  std::vector<std::string> snapshots;
  Progress progress;
  double shownAt = -1;
  MainFlightOptions options;
  options.loop = settings;
  options.panel = panel;
#if !defined(_WIN32)
  options.animationStepS = 1.0;  // shown for 0.1 s each: ten times real time
  options.snapshot = [&](const loop::FlightLoop& loop, const std::string& file, const std::string&) {
    writePng(loop.panel().render(), out / file, PngPacking::fast);
    snapshots.push_back(file);
  };
  options.animationFrame = [&](const loop::FlightLoop& loop) {
    gif.add(loop.panel().render(), flightTimeCaption(loop.time()));
  };
#endif
  options.progress = [&](const loop::FlightLoop& loop, int step, int steps, const char* state) {
    if (loop.time() - shownAt < 0.25) return;
    shownAt = loop.time();
    char line[128];
    std::snprintf(line, sizeof line, "fly: step %d of %d, %.1f s flown  %s  h=%.1f ft", step, steps, loop.time(),
                  state, loop.model().state().height / flight::kFoot);
    progress.show(line);
  };
  const MainFlightResult flight = flyMainFlight(options);
  progress.done();
#if !defined(_WIN32)
  gif.finish();
  const int gifFrames = gif.frames();
#else
  const int gifFrames = 0;
#endif
  writeTraceCsv(flight.trace, out / "trace.csv");

  ReportInputs in;
  in.flight = &flight;
  in.settings = settings;
  in.parameters = hoverParameters(panel);
  in.panelName = a.panel.empty() ? "the default panel (all four gauges)" : a.panel;
  in.snapshots = snapshots;
  if (kDraws) in.animation = "panel.gif";
  in.drawn = kDraws;
  // gnuplot draws while the other flights are flown.
  std::optional<Plotting> plotting;
  if (plots) plotting.emplace(out, flight.trace, flight.moments);
  flyComparisons(panel, settings, in);
  if (plotting)
    for (const auto& p : plotting->finish()) in.plots.push_back(p.filename().string());
  in.wallSeconds = seconds(began);
  in.smallEnvelope = flySmallEnvelope(in.parameters, in.settings);
  writeReport(out, in, plots, snapshots);
  outputs.commit([&] { removeEarlierRun(a.out); });
  printOutcome(a, flight, in, snapshots.size(), gifFrames);
}

}  // namespace

void addFlyCommand(CLI::App& app) {
  auto fa = std::make_shared<FlyArgs>();
  auto* flyCmd = app.add_subcommand("fly", "the main job: fly the hover hold in the closed loop and report");
  flyCmd->add_option("--out", fa->out, "output folder (default out/fly)");
  CLI::Option* fps = flyCmd->add_option("--fps", fa->fps, "frame rate (default 18)")
                         ->transform(countIn(1, limits::kMaxFramesPerSecond));
  CLI::Option* sas = flyCmd->add_option("--sas", fa->sas, "the model's rate damper, on or off (default on)")
                         ->check(CLI::IsMember({"on", "off"}));
  CLI::Option* seed = flyCmd->add_option("--seed", fa->seed, "gust seed (default 1)")->transform(seedCheck());
  flyCmd->add_option("--params", fa->params, "parameter text for the hover gauge (replaces the panel's)");
  flyCmd->add_option("--panel", fa->panel, "panel configuration to fly (default: the built-in one, all four gauges)");
  flyCmd->add_option("--modules", fa->modules, "module folder (default: the configuration's, else the build's)");
  CLI::Option* wind = flyCmd->add_option("--wind", fa->wind, "steady wind in knots (default 10)")
                          ->check(realIn(0, limits::kMaxWindKnots));
  CLI::Option* windFrom =
      flyCmd->add_option("--wind-from", fa->windFrom, "where the wind blows from in degrees: 0 on the nose at the start (heading 000), 90 from the right (default 270)")
          ->check(realIn(0, 360));
  // The first output line says these, in this order, when they are not given.
  fa->defaulted.note(sas, fa->sas == "on" ? "rate damper on (--sas)" : "rate damper off, the bare airframe (--sas)");
  // The notes live in the arguments: a plain pointer back, or they would
  // keep them alive for ever.
  const FlyArgs* args = fa.get();
  fa->defaulted.note(wind, [args, windFrom] {
    return "wind " + format("%.0f", args->wind) + " kt" + (windFrom->count() ? "" : " from 270") + " (--wind)";
  });
  fa->defaulted.note(windFrom, [args, wind] {
    return wind->count() && args->wind > 0 ? std::string("wind from 270 (--wind-from)") : "";
  });
  fa->defaulted.note(seed, "gust seed " + std::to_string(fa->seed) + " (--seed)");
  fa->defaulted.note(fps, std::to_string(fa->fps) + " frames/s (--fps)");
  flyCmd->add_flag("--no-plots", fa->noPlots, "make no plots (gnuplot not needed)");
  flyCmd->callback([fa] { runCommandAndExit([&] { return fly(*fa); }, "flying the hover test"); });
}

}  // namespace rig::fly
