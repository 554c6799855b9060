// The closed loop: the rig's panel with the hover unit and the instruments,
// the flight model, and the scripted pilot for what the unit does not fly.
// Each frame the model's state goes into every module variable, the panel
// runs one frame, and the axis events the gauges sent move the model's
// controls; a frame in which the unit sent none is flown by the pilot.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "kestrel/display.h"
#include "rig/flight/model.h"
#include "rig/flight/pilot.h"
#include "rig/panel.h"

namespace rig::fly {

// The hover unit's mouse areas, by their place in its table.
using HoverControl = kestrel::area::Area;
const char* controlName(HoverControl c);

struct LoopSettings {
  int framesPerSecond = 18;
  double windKnots = 10;
  double windFromDeg = 270;
  double gustKnots = -1;  // wind at 20 ft for the gusts; negative: the steady wind, 0: none
  std::uint64_t seed = 1;
  bool sas = false;  // the model's rate damper
  bool joystickAttached = false;
  bool trace = true;  // keep one TraceRow a frame
  // Where the run starts: 0 on the skids, else a trimmed hover at this height.
  double startHeightFt = 0;
  double startHeadingDeg = 0;
  double startForwardKnots = 0;     // ground speed along the heading at the start (in the air)
  std::filesystem::path moduleDir;  // empty: the configuration's, else the build's modules
  ModuleShelf* shelf = nullptr;     // modules kept from an earlier flight in this process; none: load afresh
  flight::Settings model;
  flight::PilotSettings pilot;
};

// What the hover unit shows of itself, read from its elements after a frame.
struct UnitView {
  bool on = false, guardOpen = false, engaged = false;
  double hoverHeightFt = 0;
  double setForward = 0, setRight = 0, setTurn = 0, setUp = 0;  // m/s, deg/s
};

// One frame, after the model's step.
struct TraceRow {
  double time = 0;  // s, model time at the end of the frame
  std::uint64_t frame = 0;
  bool holdFlying = false;  // the unit sent the axes this frame
  UnitView unit;
  double north = 0, east = 0, heightFt = 0;          // ft
  double headingDeg = 0, pitchDeg = 0, rollDeg = 0;  // pitch + nose up, roll + right down
  double forward = 0, right = 0, up = 0;             // ground speed in the heading's axes, m/s
  double turnRate = 0;                               // deg/s, + right
  flight::Controls controls;                         // after this frame's events or pilot
  double windNorth = 0, windEast = 0;                // m/s, steady and gust, where the body is
  int pilotPhase = 0;                                // flight::Pilot::Phase
};

using flight::kModelVariables;
inline constexpr std::size_t kModelVariableCount = kModelVariables.size();

// The build's own module folder, where a panel names none.
std::filesystem::path defaultModuleDir();

class FlightLoop {
 public:
  FlightLoop(const PanelConfig& config, const LoopSettings& settings = {});
  FlightLoop(std::string_view panelText, const LoopSettings& settings = {});
  ~FlightLoop();
  FlightLoop(const FlightLoop&) = delete;
  FlightLoop& operator=(const FlightLoop&) = delete;

  // One frame of 1/fps seconds.
  void step();
  // Frames until the model time has reached `seconds` from now.
  void run(double seconds);

  double time() const { return model_.time(); }
  double frameStep() const { return dt_; }

  Panel& panel() { return *panel_; }
  const Panel& panel() const { return *panel_; }
  flight::Model& model() { return model_; }
  const flight::Model& model() const { return model_; }
  flight::Pilot& pilot() { return pilot_; }
  const LoopSettings& settings() const { return settings_; }

  // The pilot flies the frames the unit leaves alone; switched off, the
  // controls stay where the last sender left them.
  void setPilotEnabled(bool enabled) { pilotEnabled_ = enabled; }
  bool pilotEnabled() const { return pilotEnabled_; }

  // Clicks on the hover unit, at the middle of the control's mouse area in
  // panel pixels. press() holds the button (repeating areas repeat at the
  // rig's rate) until release().
  void click(HoverControl c);
  void press(HoverControl c);
  void release();
  std::pair<int, int> pointOf(HoverControl c) const;
  int hoverGauge() const { return hover_; }

  UnitView unit() const;
  // The axis events of the last frame, in order, and whether the unit flew it.
  const std::vector<KeyEvent>& lastEvents() const { return panel_->keyEvents(); }
  bool holdFlying() const { return holdFlying_; }
  // Events the model does not know, over the whole run.
  std::uint64_t strayEvents() const { return stray_; }

  const std::vector<TraceRow>& trace() const { return trace_; }
  TraceRow row() const;  // the state now, as the trace would record it

 private:
  void setUp();

  LoopSettings settings_;
  double dt_ = 0;
  flight::Model model_;
  flight::Pilot pilot_;
  std::unique_ptr<Panel> panel_;
  std::array<double*, kModelVariableCount> slots_{};  // the panel's places of kModelVariables
  int hover_ = -1;
  bool holdFlying_ = false;
  bool pilotEnabled_ = true;
  bool pilotHasControls_ = true;
  std::uint64_t stray_ = 0;
  std::vector<TraceRow> trace_;
};

}  // namespace rig::fly
