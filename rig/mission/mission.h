// Flights of the closed loop: the short hover test that
// measures the hold (and that `rig tune` repeats), and the main job's flight.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rig/analysis/quality.h"
#include "rig/analysis/step_responses.h"
#include "rig/loop/flight_loop.h"
#include "rig/loop/flight_panel.h"

namespace rig::fly {

// The hover test: at 100 ft moving 6 kt along the heading (the task begins
// at 6 to 10 kt), trimmed for the wind, the unit switched on, the guard
// opened and HVR engaged by clicks within the first second (the start of
// the deceleration), then the hold alone.
struct HoverTest {
  loop::FlightSettings loop;
  PanelConfig panel;       // empty: the default panel
  std::string parameters;  // the hover unit's parameter text (with an empty panel)
  double holdS = 45;
  bool stopWhenLost = true;
};
HoverTest defaultHoverTest();

struct HoverTestResult {
  HoverFigures figures;
  std::vector<loop::TraceRow> trace;
  std::size_t engagedRow = 0;
  double maxAttitudeDeg = 0;  // largest |pitch| or |roll| while held
};
HoverTestResult flyHoverTest(const HoverTest& test);

// The main job: lift-off and climb to 100 ft with the pilot, the unit
// engaged by clicks, 60 s of hold in the wind, the Forward and Turn
// set-points nudged, the hover height stepped to 150 ft with the + button,
// and the hold let go by closing the guard.
struct MainFlightOptions {
  loop::FlightSettings loop;
  PanelConfig panel;
  // Called at the moments worth a picture, and every `animationStepS` of
  // flight for the animation (label empty).
  std::function<void(const loop::FlightLoop&, const std::string& file, const std::string& label)> snapshot;
  std::function<void(const loop::FlightLoop&)> animationFrame;
  double animationStepS = 0.5;
  std::function<void(const loop::FlightLoop&, int step, int steps, const char* state)> progress;
};

// A state a step of the script aims at; the report checks it against the
// trace at that moment. Unset fields are not aimed at.
struct Aim {
  bool any = false;                 // false: the step is a click or a mark, no claim
  bool unitFlies = false;           // the hold sends the controls
  bool pilotFlies = false;          // the pilot has them
  bool holdsHoverHeight = false;    // height within kAimHeightFt of the unit's hover height
  bool followsSetPoints = false;    // forward and right ground speed within kAimDriftMs of the set-points
  std::optional<double> heightFt;   // height within kAimHeightFt of this
  std::optional<double> forwardMs;  // forward ground speed within kAimSpeedMs
  std::optional<double> turnDegs;   // rate of turn within kAimTurnDegS
};
inline constexpr double kAimHeightFt = kAdequate.heightFt;
inline constexpr double kAimSpeedMs = 0.25;
inline constexpr double kAimDriftMs = 0.5;  // about 1 kt
inline constexpr double kAimTurnDegS = 0.3;

struct Moment {
  double time = 0;
  std::string what;      // the step: a click done, or the state aimed at
  std::string snapshot;  // file name, empty if none
  Aim aim;
};

// The script's steps, one Moment each: the progress line counts them.
inline constexpr int kMainFlightSteps = 19;

struct MainFlightResult {
  std::vector<loop::TraceRow> trace;
  std::vector<Moment> moments;
  std::size_t engagedRow = 0, nudgeRow = 0, releaseRow = 0;
  // The hold in wind, each nudge, the centring and the height step, up to
  // the release.
  std::vector<Stretch> stretches;
  HoverFigures hold;  // from engagement to the first nudge
  HoverFigures held;  // from engagement to the release: lost, and when
  double engagedAtS = 0;
  double stepTargetFt = 150;
  double stepRiseS = -1;       // from the button's release to within 2 ft of the target; -1 never
  double stepOvershootFt = 0;  // highest above the target after the release
  flight::Controls controlsAtRelease, controlsAfterRelease;
  std::uint64_t eventsAfterRelease = 0;
  double totalS = 0;
};

MainFlightResult flyMainFlight(const MainFlightOptions& options);

}  // namespace rig::fly
