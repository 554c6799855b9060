/*
 * Flies a helicopter model against a simulated panel that holds the hover unit. Each step feeds
 * the model's variables to the panel, runs a panel frame, applies the axis events the gauges sent,
 * lets the pilot fly if there were none, and then advances the model by one frame time. Clicks go
 * through the panel's mouse areas, and the unit's state is read back from its drawn elements. Both
 * feed on the panel and gauge index found in the constructor, which fails without a hover gauge.
 */
#include "rig/fly/loop.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "host/variables.h"

namespace rig::fly {
namespace {

constexpr double kFeet = 0.3048;
constexpr double kKnots = 1852.0 / 3600.0;
constexpr double kDeg = std::numbers::pi / 180;

flight::Settings modelSettings(const LoopSettings& s) {
  flight::Settings m = s.model;
  // The loop's own switch overrides whatever the model settings say about the SAS.
  m.sas.enabled = s.sas;
  return m;
}

}  // namespace

std::filesystem::path defaultModuleDir() {
#ifdef GAUGE_MODULE_DIR
  return GAUGE_MODULE_DIR;
#else
  return {};
#endif
}

// The names serve error messages such as pointOf's; a value outside the list falls through to
// "unnamed".
const char* controlName(HoverControl c) {
  namespace area = kestrel::area;
  switch (c) {
    case area::parent: return "parent";
    case area::centreCrosshair: return "crosshair centre";
    case area::rightUp: return "Right up";
    case area::rightDown: return "Right down";
    case area::forwardUp: return "Forward up";
    case area::forwardDown: return "Forward down";
    case area::centreTurn: return "Turn centre";
    case area::turnUp: return "Turn up";
    case area::turnDown: return "Turn down";
    case area::heightUp: return "+";
    case area::heightDown: return "-";
    case area::guard: return "guard";
    case area::hvr: return "HVR";
    case area::onOff: return "ON/OFF";
  }
  return "unnamed";
}

FlightLoop::FlightLoop(const PanelConfig& config, const LoopSettings& settings)
    : settings_(settings), model_(modelSettings(settings)), pilot_(settings.pilot) {
  if (settings_.framesPerSecond <= 0 || settings_.framesPerSecond > 1000)
    throw Error("frame rate " + std::to_string(settings_.framesPerSecond) + " is not within 1 to 1000");
  dt_ = 1.0 / settings_.framesPerSecond;
  PanelOptions options;
  options.moduleDir = settings_.moduleDir;
  // The loop's directory comes first. The built-in default is used only when the panel's
  // configuration names none either.
  if (options.moduleDir.empty() && config.moduleDir.empty()) options.moduleDir = defaultModuleDir();
  options.framesPerSecond = settings_.framesPerSecond;
  options.joystickAttached = settings_.joystickAttached;
  // The panel keeps the events; each step clears them first, so they are the
  // last frame's (and a click's since) and never pile up.
  options.recordKeyEvents = true;
  options.shelf = settings_.shelf;
  panel_ = std::make_unique<Panel>(config, options);
  // Looked up once here so that step can write each variable through its pointer, in the order of
  // kModelVariables.
  for (std::size_t i = 0; i < kModelVariables.size(); ++i) slots_[i] = &panel_->variableSlot(kModelVariables[i]);
  hover_ = panel_->gaugeIndex("hover");
  if (hover_ < 0) throw Error("the panel has no gauge \"hover\": the loop needs the hover unit");
  setUp();
}

FlightLoop::FlightLoop(std::string_view panelText, const LoopSettings& settings)
    : FlightLoop(parsePanelConfig(panelText, "panel"), settings) {}

FlightLoop::~FlightLoop() = default;

// Puts the model in its starting state. Settings the model rejects with std::invalid_argument come
// out as the rig's Error.
void FlightLoop::setUp() {
  try {
    model_.setWind(settings_.windKnots, settings_.windFromDeg);
    model_.setTurbulence(settings_.gustKnots);
    model_.setSeed(settings_.seed);
    if (settings_.startHeightFt > 0) {
      flight::InitialState s = model_.hoverAt(settings_.startHeightFt * kFeet, settings_.startHeadingDeg);
      const double v = settings_.startForwardKnots * kKnots;
      // The forward speed is laid along the heading: 10 knots at heading 90 is about 5.14 m/s east
      // and nearly nothing north. A start on the ground, below, ignores this setting.
      s.vNorth = v * std::cos(settings_.startHeadingDeg * kDeg);
      s.vEast = v * std::sin(settings_.startHeadingDeg * kDeg);
      model_.reset(s);
    } else {
      flight::InitialState s = model_.hoverAt(0, settings_.startHeadingDeg);
      model_.reset(s);
    }
  } catch (const std::invalid_argument& e) {
    throw Error(e.what());
  }
  if (settings_.trace) trace_.reserve(4096);
}

void FlightLoop::step() {
  Panel& panel = *panel_;
  // The panel sees the state the previous step left; the model moves only after the gauges have
  // run.
  for (std::size_t i = 0; i < kModelVariables.size(); ++i) *slots_[i] = model_.variable(kModelVariables[i]);
  panel.clearKeyEvents();
  panel.frame();
  holdFlying_ = false;
  for (const KeyEvent& e : panel.keyEvents()) {
    // One accepted axis event is enough to count the unit as flying for this frame. Events the
    // model does not take are only counted.
    if (model_.applyAxisEvent(e.id, e.value))
      holdFlying_ = true;
    else
      ++stray_;
  }
  // With no axis event and the pilot disabled, neither branch runs and no new controls are set in
  // this step.
  if (holdFlying_) {
    pilotHasControls_ = false;
  } else if (pilotEnabled_) {
    // Taking the controls back from the unit is bumpless: the pilot starts
    // from where the unit left them, over the spot and height it is at.
    if (!pilotHasControls_) pilot_.takeOver(model_);
    pilotHasControls_ = true;
    model_.setControls(pilot_.fly(model_, dt_));
  }
  model_.step(dt_);
  // Recorded after the model's step, so a row pairs the new state with the controls that led to
  // it.
  if (settings_.trace) trace_.push_back(row());
}

void FlightLoop::run(double seconds) {
  // Rounded to the nearest whole frame: at 18 frames a second, 2.5 s is 45 frames and 0.1 s (1.8
  // frames) is 2.
  const auto frames = static_cast<long>(std::lround(seconds / dt_));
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

// Leaves the button down until release(), so frames can be stepped while it is held.
void FlightLoop::press(HoverControl c) {
  auto [x, y] = pointOf(c);
  panel_->mouseDown(x, y);
}

void FlightLoop::release() { panel_->mouseUp(); }

UnitView FlightLoop::unit() const {
  namespace order = kestrel::order;
  const Panel& p = *panel_;
  UnitView u;
  u.guardOpen = p.element(hover_, order::guard).value != 0;
  // Reads the other way round from the guard and the switch: a legend value of 0 means engaged.
  u.engaged = p.element(hover_, order::hvrLegend).value == 0;
  u.on = p.element(hover_, order::onOffSwitch).value != 0;
  u.hoverHeightFt = p.element(hover_, order::hoverHeightReadout).value;
  const ElementView cross = p.element(hover_, order::crossSet);
  // The vertical values are negated so that forward and up come out positive; the sideways ones
  // are taken as they are.
  u.setForward = -cross.value;
  u.setRight = cross.valueX;
  u.setTurn = p.element(hover_, order::turnSet).valueX;
  u.setUp = -p.element(hover_, order::upSet).value;
  return u;
}

TraceRow FlightLoop::row() const {
  const flight::State& s = model_.state();
  TraceRow r;
  r.time = model_.time();
  r.frame = panel_->frameNumber();
  r.holdFlying = holdFlying_;
  // These readings come from the panel's last frame, which ran on the state before the model's
  // latest step; the flight figures below are from after it.
  r.unit = unit();
  r.north = s.north / kFeet;
  r.east = s.east / kFeet;
  r.heightFt = s.height / kFeet;
  r.headingDeg = s.heading / kDeg;
  r.pitchDeg = s.pitch / kDeg;
  r.rollDeg = s.roll / kDeg;
  const double ch = std::cos(s.heading), sh = std::sin(s.heading);
  // Turns the ground velocity into the nose's axes: at heading 90, 5 m/s east gives forward 5 and
  // right 0.
  r.forward = s.vNorth * ch + s.vEast * sh;
  r.right = s.vEast * ch - s.vNorth * sh;
  r.up = -s.vDown;
  r.turnRate = s.headingRate / kDeg;
  r.controls = model_.controls();
  r.windNorth = s.wind[0];
  r.windEast = s.wind[1];
  r.pilotPhase = static_cast<int>(pilot_.phase());
  return r;
}

}  // namespace rig::fly
