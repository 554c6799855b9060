// The closed loop: the rig's panel with the hover unit and the instruments,
// the flight model, and the scripted pilot for what the unit does not fly.
// Each frame the model's state goes into every module variable, the panel
// runs one frame, and the axis events the gauges sent move the model's
// controls; a frame in which the unit sent none is flown by the pilot.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "rig/flight/model.h"
#include "rig/flight/pilot.h"
#include "rig/loop/coupling.h"
#include "rig/loop/hover_unit.h"
#include "rig/loop/settings.h"
#include "rig/panel.h"

namespace rig::loop {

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

class FlightLoop {
 public:
  FlightLoop(const PanelConfig& config, const FlightSettings& settings = {});
  FlightLoop(std::string_view panelText, const FlightSettings& settings = {});
  ~FlightLoop();
  FlightLoop(const FlightLoop&) = delete;
  FlightLoop& operator=(const FlightLoop&) = delete;

  // One frame of 1/fps seconds.
  void step();
  // Frames until the model time has reached `seconds` from now.
  void run(double seconds);

  double time() const { return coupling_.model().time(); }
  double frameStep() const { return coupling_.frameStep(); }

  Panel& panel() { return *panel_; }
  const Panel& panel() const { return *panel_; }
  flight::Model& model() { return coupling_.model(); }
  const flight::Model& model() const { return coupling_.model(); }
  flight::Pilot& pilot() { return pilot_; }
  const FlightSettings& settings() const { return coupling_.settings(); }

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

  UnitView unit() const { return readUnit(*panel_, hover_); }
  // The axis events of the last frame, in order, and whether the unit flew it.
  const std::vector<KeyEvent>& lastEvents() const { return panel_->keyEvents(); }
  bool holdFlying() const { return coupling_.holdFlying(); }
  // Events the model does not know, over the whole run.
  std::uint64_t strayEvents() const { return coupling_.strayEvents(); }

  const std::vector<TraceRow>& trace() const { return trace_; }
  TraceRow row() const;  // the state now, as the trace would record it

 private:
  Coupling coupling_;
  flight::Pilot pilot_;
  std::unique_ptr<Panel> panel_;
  int hover_ = -1;
  bool pilotEnabled_ = true;
  bool pilotHasControls_ = true;
  std::vector<TraceRow> trace_;
};

}  // namespace rig::loop
