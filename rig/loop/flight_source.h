// The flight model as a panel's variable source, for `rig live` and for a
// scenario's `flight` lines (`rig run`): before each frame the model steps
// over the frame before it, flown by the axis events that frame sent or, in
// a frame without them, by the pilot's controls; then the model's state goes
// into the module variables. Both runs go through this one piece, so a
// recorded live run replays to the same key events; it couples the model
// to the panel as the closed loop of `rig fly` does (coupling.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rig/flight/model.h"
#include "rig/loop/coupling.h"
#include "rig/loop/settings.h"
#include "rig/panel.h"

namespace rig::loop {

// Where a scenario's flight lines and `rig live` start: the rate damper on,
// calm air with the gusts that follow the wind, a trimmed hover at 100 ft.
FlightSettings scriptedFlight();

// Something the flight does before a frame, beyond what the panel is told.
struct FlightEvent {
  enum class Kind { controls, release, reset, gusts };
  Kind kind = Kind::controls;
  std::uint64_t frame = 0;   // before this frame (0 counts as 1)
  flight::Controls controls;  // controls: the pilot's, for the frames the unit leaves alone
                              // (release: none; the controls stay where the last sender left them)
  bool on = false;            // gusts
};

struct FlightScript {
  FlightSettings settings = scriptedFlight();
  std::vector<FlightEvent> events;
};

// A scenario's flight lines (the words after `flight`), the scenario's frame
// rate applying. Throws Error("<source>:<line>: <reason>").
struct FlightLine {
  int line = 0;
  std::vector<std::string> words;
};
FlightScript parseFlightLines(const std::vector<FlightLine>& lines, std::string_view source, int framesPerSecond);

// The lines that parseFlightLines reads back (without the leading `flight`).
std::string flightSettingsText(const FlightSettings& s);
std::string flightEventText(const FlightEvent& e);

class FlightSource {
 public:
  explicit FlightSource(const FlightSettings& settings);
  explicit FlightSource(const FlightScript& script);

  // The panel's key event sink must reach this.
  void keyEvent(const KeyEvent& e) { events_.push_back(e); }
  // Before frame f (1 for the first): the model steps over frame f - 1,
  // then the events due at f apply, then the variables are set.
  void beforeFrame(Panel& panel, std::uint64_t frame);
  // Due before the next frame, after the scripted ones of that frame.
  void schedule(const FlightEvent& e) { pending_.push_back(e); }

  const flight::Model& model() const { return coupling_.model(); }
  const FlightSettings& settings() const { return coupling_.settings(); }
  // Whether the unit sent the axes in the last frame the model stepped over.
  bool holdFlying() const { return coupling_.holdFlying(); }
  std::optional<flight::Controls> pilotControls() const { return pilot_; }
  double frameStep() const { return coupling_.frameStep(); }
  // The controls a reset starts from: trim in the air, all 0 on the skids.
  flight::Controls startControls() const;
  bool gusts() const { return gustKnots_ != 0; }

 private:
  void apply(const FlightEvent& e);

  Coupling coupling_;
  double gustKnots_;  // as the gusts are switched now
  std::vector<FlightEvent> script_;
  std::size_t next_ = 0;
  std::vector<FlightEvent> pending_;
  std::vector<KeyEvent> events_;
  std::optional<flight::Controls> pilot_;  // none: the controls stay as the last sender left them
};

}  // namespace rig::loop
