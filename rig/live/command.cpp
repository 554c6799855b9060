/*
 * Adds the `live` subcommand and carries it out. The option parser fills a shared LiveArgs, and
 * the callback hands it to live(), which first refuses bad output names and folders, then prints
 * the defaults in use and any warnings, registers inputs and outputs, and runs the window.
 * Recording and trace are written once the window has closed, and the outputs are committed last.
 * In a build without the window, live() makes the same name and folder checks and then throws.
 */
#include "rig/live/command.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "rig/command_exit.h"
#include "rig/defaulted.h"
#include "rig/backgrounds.h"
#include "rig/file_identity.h"
#include "rig/hover_text.h"
#include "rig/limits.h"
#include "rig/loop/flight_source.h"
#include "rig/output.h"
#include "rig/option_checks.h"
#include "rig/panel.h"
#include "rig/warning.h"
#if defined(RIG_LIVE_WINDOW)
#include "rig/live/session.h"
#include "rig/live/window.h"
#endif

namespace rig::live {
namespace {

// The scripted flight's defaults: a live run records into one.
struct LiveArgs {
  // An empty string means the option was not given.
  std::string panel, modules, record, screenshot, trace;
  std::string sas = loop::scriptedFlight().sas ? "on" : "off";
  std::string start = loop::scriptedFlight().startHeightFt > 0 ? "hover" : "ground";
  // Optional rather than empty by default, so that --params with an empty text still replaces the
  // panel's.
  std::optional<std::string> params;
  int fps = loop::scriptedFlight().framesPerSecond;
  double wind = loop::scriptedFlight().windKnots, windFrom = loop::scriptedFlight().windFromDeg, scale = 1, quitAfter = 0;
  std::uint64_t seed = loop::scriptedFlight().seed;
  // Notes for the options left out, which live() prints as its first line.
  Defaulted defaulted;
};

// The size test comes first, or the subtraction would wrap for a name shorter than the tail. Case
// counts: "a.SCN" does not end with ".scn".
bool endsWith(const std::string& s, const char* tail) {
  const std::string t = tail;
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

int live(const LiveArgs& a) {
  if (!a.record.empty() && !endsWith(a.record, ".scn"))
    throw Error("live: --record " + a.record + ": the recording is a scenario; name it .scn");
  if (!a.screenshot.empty() && !endsWith(a.screenshot, ".png"))
    throw Error("live: --screenshot " + a.screenshot + ": the rig writes PNG only; name it .png");
  if (!a.trace.empty() && !endsWith(a.trace, ".csv"))
    throw Error("live: --trace " + a.trace + ": the trace is CSV; name it .csv");
  // Found out now, not after a session that then could not be kept.
  for (const std::string* f : {&a.record, &a.screenshot, &a.trace}) {
    if (f->empty()) continue;
    // A bare file name has an empty parent path and means the current folder, so it is not tested.
    const std::filesystem::path folder = std::filesystem::path(*f).parent_path();
    // With an error code is_directory does not throw: a folder that cannot be examined ends in the
    // same message as one that is absent.
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
      throw Error("live: " + *f + ": the folder " + folder.string() + " does not exist");
  }
#if defined(RIG_LIVE_WINDOW)
  std::printf("rig live: %s\n", a.defaulted.line().c_str());
  // Flushed so that the line is seen before the session even when stdout is a pipe, which is
  // normally buffered until full or exit.
  std::fflush(stdout);
  LiveSettings s;
  s.panel = a.panel;
  s.modules = a.modules;
  s.params = a.params;
  s.flight.framesPerSecond = a.fps;
  s.flight.sas = a.sas == "on";
  s.flight.windKnots = a.wind;
  s.flight.windFromDeg = a.windFrom;
  s.flight.seed = a.seed;
  // Only "ground" sets a height; "hover" keeps the one LiveSettings starts with.
  if (a.start == "ground") s.flight.startHeightFt = 0;
  s.record = !a.record.empty();
  s.trace = !a.trace.empty();
  // What the unit will make of its text is said before the window opens,
  // and every output is checked against every input, to be written all or
  // nothing at exit.
  if (a.params)
    for (const std::string& w : hoverTextWarnings(*a.params)) std::fprintf(stderr, "%s\n", warningLine("--params", w).c_str());
  // The panel's inputs are added before the first output is named. With the built-in panel there
  // are none to add.
  OutputSet outputs;
  if (!a.panel.empty()) {
    const PanelConfig config = loadPanelConfig(a.panel);
    warnBackgrounds(config);
    // Skipped when --params replaces the panel's text, whose own warnings would then be about
    // words the unit never gets.
    if (!a.params) warnHoverText(config, a.panel);
    for (const std::filesystem::path& in : panelInputs(a.panel, config)) outputs.addInput(in);
  }
  LiveRun run(s);
  std::filesystem::path recording, panelCopy, trace;
  if (!a.record.empty()) {
    recording = outputs.file(a.record);
    // Without --panel there is no panel file for the recording to refer to, so one is written with
    // it; otherwise panelCopy stays empty.
    if (a.panel.empty()) panelCopy = outputs.file(LiveRun::panelFileFor(a.record));
    (void)run.recordingText(a.record);  // a name no line can hold is refused before the window opens
  }
  if (!a.trace.empty()) trace = outputs.file(a.trace);
  WindowSettings w;
  w.scale = a.scale;
  w.quitAfterS = a.quitAfter;
  // The screenshot's path goes to the window, while recording and trace are written from the run
  // after runWindow returns.
  if (!a.screenshot.empty()) w.screenshot = outputs.file(a.screenshot);
  outputs.writing([&] {
    runWindow(run, w);
    if (!a.record.empty()) run.writeRecording(recording, panelCopy, a.record);
    if (!a.trace.empty()) run.writeTrace(trace);
  });
  // Outside the writing block, so that an exception leaving the block skips the commit.
  outputs.commit();
  // Kept in a variable because printf is given its c_str(), and joined with "; " only when there
  // is something to say.
  const std::string landed = run.notices().summary();
  std::printf("rig live: %llu frames, %.1f s flown%s%s\n", static_cast<unsigned long long>(run.frameNumber()),
              run.secondsFlown(), landed.empty() ? "" : "; ", landed.c_str());
  return 0;
#else
  throw Error(kDraws ? "live: this rig was built without SDL2 (Debian: libsdl2-dev; bash tools/setup.sh live)"
                     : "live: this rig has no window (the Win32 build); the Linux rig has");
#endif
}

}  // namespace

// The options are bound to the fields of LiveArgs and parsed after this function has returned; the
// callback's copy of the shared pointer keeps them alive until then.
void addLiveCommand(CLI::App& app) {
  auto a = std::make_shared<LiveArgs>();
  auto* cmd = app.add_subcommand("live", "fly the helicopter and work the panel in a window, in real time");
  cmd->add_option("--panel", a->panel, "panel configuration (default: the built-in one, all four gauges)");
  cmd->add_option("--modules", a->modules, "module folder (default: the configuration's, else the build's)");
  // transform may rewrite the text before it is converted to a number, where check only accepts or
  // refuses it.
  CLI::Option* fps = cmd->add_option("--fps", a->fps, "gauge frames per second (default 18)")
                         ->transform(countIn(1, limits::kMaxFramesPerSecond));
  CLI::Option* sas = cmd->add_option("--sas", a->sas, "the model's rate damper, on or off (default on)")
                         ->check(CLI::IsMember({"on", "off"}));
  CLI::Option* wind = cmd->add_option("--wind", a->wind, "steady wind in knots, with gusts (default 0)")
                          ->check(realIn(0, limits::kMaxWindKnots));
  CLI::Option* windFrom =
      cmd->add_option("--wind-from", a->windFrom, "where the wind blows from in degrees: 0 on the nose at the start (heading 000), 90 from the right (default 270)")
          ->check(realIn(0, 360));
  CLI::Option* seed = cmd->add_option("--seed", a->seed, "gust seed (default 1)")->transform(seedCheck());
  cmd->add_option("--params", a->params, "parameter text for the hover gauge (replaces the panel's)");
  cmd->add_option("--scale", a->scale, "the window's first size, times the panel's (default 1)")->check(realIn(0.25, 8.0));
  CLI::Option* start = cmd->add_option("--start", a->start, "hover (at 100 ft, default) or ground (on the skids)")
                           ->check(CLI::IsMember({"hover", "ground"}));
  // The first output line says these when they are not given.
  a->defaulted.note(sas, "rate damper on (--sas)");
  a->defaulted.note(wind, "calm air (--wind)");
  // A plain pointer back: the note lives in the arguments.
  const LiveArgs* args = a.get();
  // A function, since the answer depends on --wind and is known only after parsing: "--wind 10"
  // alone brings the note, "--wind 0" or no wind an empty string. Capturing the shared pointer
  // instead would make LiveArgs own itself and never be freed.
  a->defaulted.note(windFrom, [args, wind] {
    return wind->count() && args->wind > 0 ? std::string("wind from 270 (--wind-from)") : "";
  });
  // Built now, before parsing, while the field still holds its default; the frame rate's note
  // relies on the same.
  a->defaulted.note(seed, "gust seed " + std::to_string(a->seed) + " (--seed)");
  a->defaulted.note(fps, std::to_string(a->fps) + " frames/s (--fps)");
  a->defaulted.note(start, "a hover at 100 ft (--start)");
  cmd->add_option("--record", a->record, "write what happened as a scenario FILE.scn at exit (rig run replays it)");
  cmd->add_option("--quit-after", a->quitAfter, "close after this many seconds")->check(realIn(0, 86400));
  cmd->add_option("--screenshot", a->screenshot, "write the last presented frame into FILE.png at exit");
  cmd->add_option("--trace", a->trace, "write each frame's key events as rig run --trace does (FILE.csv)");
  // Runs once the command line has been parsed, with the checks above already passed.
  cmd->callback([a] { runCommandAndExit([&] { return live(*a); }, "flying live"); });
}

}  // namespace rig::live
