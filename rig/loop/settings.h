// A flight's settings, whichever command flies it. The defaults are the
// closed loop's (`rig fly`, the hover test and the searches); a scenario's
// flight lines and `rig live` start from scriptedFlight() (flight_source.h).
#pragma once

#include <cstdint>
#include <filesystem>

#include "rig/flight/model.h"
#include "rig/flight/pilot.h"
#include "rig/panel_options.h"

namespace rig::loop {

struct FlightSettings {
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

}  // namespace rig::loop
