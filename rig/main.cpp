// rig: renders panels, replays scenarios and tells what lies under a point.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>

#include "rig/backgrounds.h"
#include "rig/check.h"
#include "rig/completion.h"
#include "rig/draw/png.h"

#include "rig/commands/commands.h"
#include "rig/live/command.h"
#include "rig/hover_text.h"
#include "rig/limits.h"
#include "rig/file_identity.h"
#include "rig/option_checks.h"
#include "rig/number.h"
#include "rig/output.h"
#include "rig/panel.h"
#include "rig/read_file.h"
#include "rig/scenario.h"
#include "rig/warning.h"

namespace {

#if !defined(RIG_VERSION)
#error "RIG_VERSION comes from the project's version"
#endif

// The copy is lowered, so "A.PNG" matches ".png"; the extension itself must be passed in lower
// case. Taking each byte as unsigned char keeps tolower defined for bytes above 127.
bool endsWith(std::string name, std::string_view extension) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name.ends_with(extension);
}

// These initial values are what render() sees for options left off the line.
struct RenderArgs {
  std::string panel, out, modules;
  std::vector<std::string> sets;
  std::vector<int> failures;
  std::string window = "0";
  bool night = false, skipMissing = false;
  int lang = 0, frames = 1, fps = 18;
};

// Goes to stderr, which keeps the file names that render() prints on stdout apart from the
// warnings.
void printWarnings(const std::string& panelFile, const std::vector<std::string>& warnings) {
  for (const std::string& w : warnings)
    std::fprintf(stderr, "%s\n", rig::panelWarningLine(panelFile, rig::shownName(w)).c_str());
}

// Checks the arguments, loads the panel, draws, and only then writes and commits. Keep that order:
// a throw on the way to the drawing must come before any output exists.
int render(const RenderArgs& a) {
  if (!rig::kDraws) throw rig::Error("render: this rig does not draw (the Win32 build); the Linux rig does");
  // Only PNG is written: another extension would be a lie about the file.
  if (a.window != "all" && !endsWith(a.out, ".png")) throw rig::Error("render: --out " + a.out + ": the rig writes PNG only; name it .png");
  rig::PanelConfig config = rig::loadPanelConfig(a.panel);
  printWarnings(a.panel, config.warnings);
  rig::warnHoverText(config, a.panel);
  rig::PanelOptions options;
  options.moduleDir = a.modules;
  options.languagePreference = a.lang;
  options.windowName = a.window;
  options.framesPerSecond = a.fps;
  options.skipMissing = a.skipMissing;
  // Every --set is read before anything is loaded, so a bad one runs nothing.
  std::vector<std::pair<int, double>> values;
  for (const std::string& s : a.sets) {
    // Splits at the first equals sign: "12=0.5" gives id 12 and value 0.5. A missing sign or an
    // unreadable id leaves the value empty too, so "12" and "x=1" end in the same error.
    const std::size_t eq = s.find('=');
    const auto id = eq == std::string::npos ? std::nullopt : rig::readNumber<int>(std::string_view(s).substr(0, eq));
    const auto value = id ? rig::readNumber<double>(std::string_view(s).substr(eq + 1)) : std::nullopt;
    if (!value) throw rig::Error("--set '" + s + "': expected ID=VALUE");
    values.emplace_back(*id, *value);
  }
  // Every picture is drawn before any output is made: a bad gauge or module
  // leaves nothing behind.
  auto draw = [&](const rig::PanelOptions& o) {
    // Each call builds a fresh panel, so with several windows none inherits state from the one
    // drawn before. Variables, failures and night lighting are set ahead of the frames, so the
    // gauges run with them from the first frame on.
    rig::Panel panel(config, o);
    printWarnings(a.panel, panel.warnings());
    for (auto [id, value] : values) panel.setVariable(id, value);
    for (int f : a.failures) panel.setFailure(f, true);
    panel.setNight(a.night);
    // The option allows 0 frames; the panel is then rendered as it was set up.
    for (int i = 0; i < a.frames; ++i) panel.frame();
    return panel.render();
  };
  rig::OutputSet outputs(rig::panelInputs(a.panel, config));
  if (a.window != "all") {
    // Drawn before the output file is asked for, so a failing gauge throws while nothing has been
    // written.
    const rig::Image image = draw(options);
    const std::filesystem::path temp = outputs.file(a.out);
    outputs.writing([&] { rig::writePng(image, temp); });
    outputs.commit();
    return 0;
  }
  // Every window and virtual cockpit, each into DIR/<its name>.png.
  if (config.windows.empty()) throw rig::Error(a.panel + ": no window to draw");
  // All pictures are held in memory until the last one is drawn. If the third window fails, the
  // first two are not written either.
  std::vector<std::pair<std::string, rig::Image>> pictures;
  for (const rig::PanelWindow& w : config.windows) {
    // A copy, so that only the window name differs from one picture to the next.
    rig::PanelOptions o = options;
    o.windowName = w.name;
    pictures.emplace_back(rig::windowFileName(w) + ".png", draw(o));
  }
  const std::filesystem::path staging = outputs.folder(a.out);
  outputs.writing([&] {
    for (const auto& [name, image] : pictures) rig::writePng(image, staging / name);
  });
  outputs.commit();
  // Listed after the commit, with the folder the user named and not the staging one.
  for (const auto& [name, image] : pictures)
    std::printf("%s\n", (std::filesystem::path(a.out) / name).string().c_str());
  return 0;
}

// A point that hits nothing is an answer, not an error: it prints a line and returns 0. The panel
// is asked as it was set up, without running a frame.
int areas(const std::string& file, const std::string& modules, const std::string& window, int x, int y) {
  rig::PanelConfig config = rig::loadPanelConfig(file);
  rig::PanelOptions options;
  options.moduleDir = modules;
  options.windowName = window;
  rig::Panel panel(config, options);
  rig::AreaView v = panel.areaAt(x, y);
  if (v.gauge < 0) {
    std::printf("no gauge at (%d, %d)\n", x, y);
    return 0;
  }
  // Must follow the check above, since a negative gauge number names no gauge to look up.
  rig::GaugeInfo g = panel.gaugeInfo(v.gauge);
  std::printf("gauge %d %s!%s at gauge pixel (%d, %d): ", v.gauge, g.module.c_str(), g.gauge.c_str(), v.gaugeX,
              v.gaugeY);
  if (v.area < 0) std::printf("no mouse area\n");
  else std::printf("area %d cursor %d help %d flags 0x%08X\n", v.area, v.cursor, v.helpId, v.flags);
  return 0;
}

struct RunArgs {
  std::string scenario, trace, outDir, modules;
};

struct AreaArgs {
  std::string panel, modules, window = "0";
  int x = 0, y = 0;
};

struct CheckArgs {
  std::string panel, modules;
};

int run(const RunArgs& a) {
  rig::RunOptions o;
  o.trace = a.trace;
  o.outDir = a.outDir;
  o.moduleDir = a.modules;
  // Checked before the scenario is loaded, so a wrong trace name costs no run.
  if (!endsWith(a.trace, ".csv")) throw rig::Error("run: --trace " + a.trace + ": the trace is CSV; name it .csv");
  const rig::Scenario loaded = rig::loadScenario(a.scenario);
  // The scenario must be loaded first because it names the panel. This configuration serves the
  // two warnings only; runScenario gets the scenario itself. A panel that fails to load still ends
  // the command here, before the run.
  const rig::PanelConfig panelConfig = rig::loadPanelConfig(loaded.panel);
  rig::warnBackgrounds(panelConfig);
  rig::warnHoverText(panelConfig, loaded.panel.string());
  rig::RunResult result = rig::runScenario(loaded, o);
  // Lines passed over are told on stderr and leave the exit code at 0.
  if (result.snapshotsPassedOver > 0)
    std::fprintf(stderr, "rig: %zu snapshot line(s) passed over: this rig does not draw; the trace is written\n",
                 result.snapshotsPassedOver);
  if (result.joystickPassedOver > 0)
    std::fprintf(stderr, "rig: %zu joystick line(s) passed over: this rig's modules read DirectInput themselves\n",
                 result.joystickPassedOver);
  std::printf("%llu frames, trace %s", static_cast<unsigned long long>(result.frames), a.trace.c_str());
  for (const auto& s : result.snapshots) std::printf(", snapshot %s", s.string().c_str());
  std::printf("\n");
  return 0;
}

// The options write straight into the struct passed in, which must therefore outlive the parsing.
// The returned pointer lets main ask whether this subcommand was the one given.
CLI::App* addRender(CLI::App& app, RenderArgs& r) {
  auto* renderCmd = app.add_subcommand("render", "draw a panel into a PNG file");
  renderCmd->add_option("panel", r.panel, "panel configuration")->required();
  renderCmd->add_option("--out", r.out, "PNG file to write (with --window all: a folder)")->required();
  // One value each time: a list would take the panel that follows it.
  renderCmd->add_option("--set", r.sets, "module variable ID=VALUE (repeatable)")->allow_extra_args(false);
  renderCmd->add_flag("--night", r.night, "night lighting");
  renderCmd->add_option("--fail", r.failures, "active failure id (repeatable)")->allow_extra_args(false);
  renderCmd->add_option("--lang", r.lang, "resource language preference, e.g. 1049")
      ->transform(rig::countIn(0, rig::limits::kMaxLanguage));
  renderCmd->add_option("--modules", r.modules, "module folder (overrides the configuration's)");
  renderCmd->add_option("--frames", r.frames, "frames to run before drawing (default 1)")
      ->transform(rig::countIn(0, rig::limits::kMaxRenderFrames));
  renderCmd->add_option("--window", r.window,
                        "which window: NN of [WindowNN], a section name (Window03, vc01), or all (default 0)");
  renderCmd->add_flag("--skip-missing", r.skipMissing,
                      "draw the gauges that load, an outlined box with its name for each that does not (one "
                      "warning each)");
  renderCmd->add_option("--fps", r.fps, "frame rate (default 18)")
      ->transform(rig::countIn(1, rig::limits::kMaxFramesPerSecond));
  return renderCmd;
}

CLI::App* addRun(CLI::App& app, RunArgs& a) {
  auto* runCmd = app.add_subcommand("run", "replay a scenario into a CSV trace");
  runCmd->add_option("scenario", a.scenario, "scenario file")->required();
  runCmd->add_option("--trace", a.trace, "CSV trace to write")->required();
  runCmd->add_option("--out-dir", a.outDir, "folder for snapshots (default: the scenario's)");
  runCmd->add_option("--modules", a.modules, "module folder (overrides the scenario's and the panel's)");
  return runCmd;
}

CLI::App* addAreas(CLI::App& app, AreaArgs& a) {
  auto* areasCmd = app.add_subcommand("areas", "tell the gauge, mouse area, cursor and help id under a point");
  areasCmd->add_option("panel", a.panel, "panel configuration")->required();
  // Both coordinates share one range that includes negative numbers, so a point left of or above
  // the panel can be asked about.
  const CLI::Validator point = rig::countIn(-rig::limits::kMaxPoint, rig::limits::kMaxPoint);
  areasCmd->add_option("x", a.x, "panel pixel x")->required()->transform(point);
  areasCmd->add_option("y", a.y, "panel pixel y")->required()->transform(point);
  areasCmd->add_option("--modules", a.modules, "module folder");
  areasCmd->add_option("--window", a.window, "which window: NN of [WindowNN] or a section name (default 0)");
  return areasCmd;
}

CLI::App* addCheck(CLI::App& app, CheckArgs& a) {
  auto* checkCmd = app.add_subcommand("check", "list every window and gauge line: module, gauge, sizes, overlaps");
  checkCmd->add_option("panel", a.panel, "panel configuration")->required();
  checkCmd->add_option("--modules", a.modules, "module folder (overrides the configuration's)");
  return checkCmd;
}

// The usage hint for an error on this line: the subcommand's own help. An
// unknown subcommand is named with the list (empty result: end with 2).
std::optional<std::string> usageHint(const CLI::App& app, int argc, char** argv) {
  std::string subName;
  if (argc < 2) {
    std::string names;
    // With an empty filter CLI11 returns all the subcommands; called without an argument it
    // returns the parsed ones, and nothing has been parsed yet.
    for (const CLI::App* sub : app.get_subcommands({})) names += (names.empty() ? "" : ", ") + sub->get_name();
    std::fprintf(stderr, "rig: name a subcommand: %s (rig --help tells more)\n", names.c_str());
    return std::nullopt;
  }
  // The first word that is not an option decides, and the loop ends there; what follows is left to
  // the subcommand's own parsing.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Before the subcommand only the help and the version are options.
    if (arg.starts_with("-") && arg != "-h" && arg != "--help" && arg != "--version") {
      std::fprintf(stderr, "rig: unknown option '%s'; rig takes a subcommand first, its options after it (rig --help tells more)\n",
                   argv[i]);
      return std::nullopt;
    }
    if (arg.starts_with("-")) continue;
    std::string names;
    for (const CLI::App* sub : app.get_subcommands({})) {
      // The list of names is built in the same pass as the search, but is used only when no name
      // matched.
      if (sub->get_name() == arg) subName = sub->get_name();
      names += (names.empty() ? "" : ", ") + sub->get_name();
    }
    if (subName.empty()) {
      std::fprintf(stderr, "rig: unknown subcommand '%s'; the subcommands are %s (rig --help tells more)\n", argv[i],
                   names.c_str());
      return std::nullopt;
    }
    break;
  }
  // No subcommand is found without an error when the line holds just help or version options, as
  // in "rig --version".
  return subName.empty() ? "rig --help" : "rig " + subName + " --help";
}

// An option the subcommand does not have, named where CLI11 would first
// say something else of the line ("panel is required"); empty: none.
std::string unknownOption(const CLI::App& app, int argc, char** argv) {
  // Stays null until the subcommand's name is met; words before it are skipped, and the options
  // after it are looked up in that subcommand.
  const CLI::App* sub = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (!sub) {
      if (!arg.starts_with("-"))
        for (const CLI::App* s : app.get_subcommands({}))
          if (s->get_name() == arg) sub = s;
      continue;
    }
    // A single dash counts as an option only before a letter, so the -5 in "rig areas p.cfg -5 10"
    // remains a coordinate.
    const bool option = arg.starts_with("--") || (arg.size() > 1 && arg[0] == '-' && std::isalpha(static_cast<unsigned char>(arg[1])));
    if (!option || arg == "--") continue;
    // Cut at the equals sign, so "--foo=3" is looked up and reported as "--foo". A short option is
    // looked up by its first two characters, since its value may be attached: "-x5" is sought as
    // "-x".
    const std::string name = arg.substr(0, arg.find('='));
    if (!sub->get_option_no_throw(arg.starts_with("--") ? name : name.substr(0, 2))) return name;
  }
  return {};
}

// The exit code when parsing ends the program (help, version, a bad line).
std::optional<int> parseLine(CLI::App& app, int argc, char** argv) {
  // Runs before CLI11 does, and has already printed its message when it returns nothing.
  const std::optional<std::string> hint = usageHint(app, argc, argv);
  if (!hint) return 2;
  try {
    // Help requests derive from ParseError, so their handlers have to stand before the general
    // one. In each of them app.exit prints the text and gives the exit code.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --version
    // Asked only after the parse has failed, so a line that CLI11 accepts is not judged a second
    // time.
    if (const std::string name = unknownOption(app, argc, argv); !name.empty()) {
      std::fprintf(stderr, "rig: unknown option '%s' (%s tells the usage)\n", name.c_str(), hint->c_str());
      return 2;
    }
    std::fprintf(stderr, "rig: %s (%s tells the usage)\n", e.what(), hint->c_str());
    return 2;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"rig: a panel host for the gauge modules"};
  // Exactly one subcommand is required.
  app.require_subcommand(1);
  // CLI11 reads /name as an option on Win32: a path from the root (as Wine
  // passes them) would be taken for one. The subcommands inherit this.
  app.allow_windows_style_options(false);
  app.set_version_flag("--version", "rig " RIG_VERSION);

  // CLI11 keeps references to these fields, so they live here in main, through the parsing and the
  // command that reads them.
  RenderArgs r;
  RunArgs ru;
  AreaArgs ar;
  CheckArgs ch;
  CLI::App* renderCmd = addRender(app, r);
  CLI::App* runCmd = addRun(app, ru);
  CLI::App* areasCmd = addAreas(app, ar);
  CLI::App* checkCmd = addCheck(app, ch);
  rig::fly::addFlightCommands(app);
  rig::live::addLiveCommand(app);
  rig::addCompletionCommand(app);
  // Has to come after the last command is added, since it reaches only those present. It makes
  // "rig render --version" work as "rig --version" does.
  for (CLI::App* sub : app.get_subcommands({})) sub->set_version_flag("--version", "rig " RIG_VERSION);

  if (const std::optional<int> rc = parseLine(app, argc, argv)) return *rc;
  try {
    // A CLI::App converts to true when it was parsed on this line, which picks the command to run.
    if (*renderCmd) return render(r);
    if (*runCmd) return run(ru);
    if (*areasCmd) return areas(ar.panel, ar.modules, ar.window, ar.x, ar.y);
    if (*checkCmd) return rig::checkPanel(ch.panel, ch.modules, std::cout);
  } catch (const std::bad_alloc&) {
    // Names the input being worked on, because the exception itself does not tell. This handler
    // stands before the general one, which would otherwise catch bad_alloc as well.
    const std::string doing = *renderCmd ? "drawing " + r.panel
                              : *runCmd  ? "running " + ru.scenario
                              : *areasCmd ? "setting up " + ar.panel
                                          : "checking " + ch.panel;
    std::fprintf(stderr, "rig: out of memory %s: the input asks for more than this machine holds\n",
                 rig::shownName(doing).c_str());
    return 1;
  } catch (const std::exception& e) {
    // A name with a CR or an escape in it shown escaped: the message stays one line.
    std::fprintf(stderr, "rig: %s\n", rig::shownName(e.what()).c_str());
    return 1;
  }
  return 1;
}
