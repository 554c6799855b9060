#include "rig/loop/flight_loop.h"

#include <cmath>
#include <string>

#include "host/variables.h"
#include "rig/flight/units.h"
#include "rig/loop/flight_panel.h"

namespace rig::loop {
namespace {

using flight::kDegree, flight::kFoot;

}  // namespace

FlightLoop::FlightLoop(const PanelConfig& config, const FlightSettings& settings)
    : coupling_(settings), pilot_(settings.pilot) {
  PanelOptions options;
  options.moduleDir = settings.moduleDir;
  if (options.moduleDir.empty() && config.moduleDir.empty()) options.moduleDir = defaultModuleDir();
  options.framesPerSecond = settings.framesPerSecond;
  options.joystickAttached = settings.joystickAttached;
  // The panel keeps the events; each step clears them first, so they are the
  // last frame's (and a click's since) and never pile up.
  options.recordKeyEvents = true;
  options.shelf = settings.shelf;
  panel_ = std::make_unique<Panel>(config, options);
  coupling_.bind(*panel_);
  hover_ = panel_->gaugeIndex("hover");
  if (hover_ < 0) throw Error("the panel has no gauge \"hover\": the loop needs the hover unit");
  if (settings.trace) trace_.reserve(4096);
}

FlightLoop::FlightLoop(std::string_view panelText, const FlightSettings& settings)
    : FlightLoop(parsePanelConfig(panelText, "panel"), settings) {}

FlightLoop::~FlightLoop() = default;

void FlightLoop::step() {
  Panel& panel = *panel_;
  coupling_.setVariables();
  panel.clearKeyEvents();
  panel.frame();
  coupling_.advance(panel.keyEvents(), [this]() -> std::optional<flight::Controls> {
    if (!pilotEnabled_) return std::nullopt;
    // Taking the controls back from the unit is bumpless: the pilot starts
    // from where the unit left them, over the spot and height it is at.
    flight::Model& model = coupling_.model();
    if (!pilotHasControls_) pilot_.takeOver(model);
    pilotHasControls_ = true;
    return pilot_.fly(model, coupling_.frameStep());
  });
  if (coupling_.holdFlying()) pilotHasControls_ = false;
  if (coupling_.settings().trace) trace_.push_back(row());
}

void FlightLoop::run(double seconds) {
  const auto frames = static_cast<long>(std::lround(seconds / frameStep()));
  for (long i = 0; i < frames; ++i) step();
}

std::pair<int, int> FlightLoop::pointOf(HoverControl c) const {
  const MouseAreaInfo a = panel_->mouseArea(hover_, c);
  const int x = a.x + a.width / 2, y = a.y + a.height / 2;
  // The middle of the box must reach the control, not an area over it.
  const AreaView v = panel_->areaAt(x, y);
  if (v.gauge != hover_ || v.area != c)
    throw Error(std::string("a click at (") + std::to_string(x) + ", " + std::to_string(y) +
                ") misses the hover unit's " + controlName(c) + " area");
  return {x, y};
}

void FlightLoop::click(HoverControl c) {
  auto [x, y] = pointOf(c);
  panel_->click(x, y);
}

void FlightLoop::press(HoverControl c) {
  auto [x, y] = pointOf(c);
  panel_->mouseDown(x, y);
}

void FlightLoop::release() { panel_->mouseUp(); }

TraceRow FlightLoop::row() const {
  const flight::Model& model = coupling_.model();
  const flight::State& s = model.state();
  TraceRow r;
  r.time = model.time();
  r.frame = panel_->frameNumber();
  r.holdFlying = coupling_.holdFlying();
  r.unit = unit();
  r.north = s.north / kFoot;
  r.east = s.east / kFoot;
  r.heightFt = s.height / kFoot;
  r.headingDeg = s.heading / kDegree;
  r.pitchDeg = s.pitch / kDegree;
  r.rollDeg = s.roll / kDegree;
  const flight::HeadingAxes speed = flight::inHeadingAxes(s.vNorth, s.vEast, s.heading);
  r.forward = speed.forward;
  r.right = speed.right;
  r.up = -s.vDown;
  r.turnRate = s.headingRate / kDegree;
  r.controls = model.controls();
  r.windNorth = s.wind[0];
  r.windEast = s.wind[1];
  r.pilotPhase = static_cast<int>(pilot_.phase());
  return r;
}

}  // namespace rig::loop
