// Scripted runs of a panel: what to set, click and switch at which frame,
// what to snapshot and what to trace (docs/scenario.md).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rig/loop/flight_source.h"
#include "rig/panel.h"

namespace rig {

struct ScenarioAction {
  enum class Kind { set, ramp, click, hold, joystick, fail, night, snapshot };
  Kind kind = Kind::set;
  int line = 0;
  std::uint64_t from = 0, to = 0;   // frames; `to` only for ramp and hold
  int id = 0;                       // variable or failure id
  double value = 0, endValue = 0;   // set / ramp
  int x = 0, y = 0;                 // click / hold
  bool on = false;                  // fail / night
  Panel::Joystick joystick;         // joystick
  std::filesystem::path file;       // snapshot
};

struct TraceElement {
  std::string gauge;                // gauge name or index
  int order = 0;
  int line = 0;
};

struct Scenario {
  std::filesystem::path source;     // the scenario file; empty: read from a text
  std::filesystem::path panel;      // the panel configuration
  std::filesystem::path moduleDir;  // empty: the panel's
  std::filesystem::path baseDir;    // where relative paths start
  int framesPerSecond = 18;
  int language = 0;
  int window = 0;
  bool joystickAttached = false;
  std::uint64_t frames = 0;         // 0: up to the last frame an action names
  int clockVariable = 0;            // 0: none
  std::vector<ScenarioAction> actions;
  std::vector<TraceElement> trace;
  std::vector<int> watch;           // variables traced
  std::vector<loop::FlightLine> flight;  // `flight` lines: the flight model sets the variables
};

// Throws Error("<source>:<line>: <reason>").
Scenario parseScenario(std::string_view text, std::string_view source, const std::filesystem::path& baseDir);
Scenario loadScenario(const std::filesystem::path& file);

// Called before every frame with the frame about to run (1 for the first):
// where a flight model or any other loop sets the module variables.
using VariableSource = std::function<void(Panel& panel, std::uint64_t frame)>;

struct RunOptions {
  std::filesystem::path trace;      // CSV; empty: none
  std::filesystem::path outDir;     // snapshots; empty: the scenario's folder
  std::filesystem::path moduleDir;  // overrides the scenario's and the panel's
  VariableSource source;            // runs after the scenario's own actions of a frame
};

struct RunResult {
  std::uint64_t frames = 0;
  std::vector<std::filesystem::path> snapshots;
  // What a rig without drawing or scripted joystick (kDraws,
  // kScriptedJoystick) ran past: snapshot lines, and joystick lines
  // (`joystick attached` counts as one).
  std::size_t snapshotsPassedOver = 0;
  std::size_t joystickPassedOver = 0;
};

// Runs it; every output is written whole or not at all, and none is left
// when the run fails. An output that is one of its inputs is an error.
RunResult runScenario(const Scenario& scenario, const RunOptions& options);

// A file name as a scenario line takes it back: as it is, or in double
// quotes (a quote in it twice) when it holds a blank, #, // or a quote.
// Throws Error for a name with a line break, which no line can hold.
std::string scenarioWord(std::string_view name);

}  // namespace rig
