/*
 * Sets up the flight model from the settings, copies its variables into a panel and applies the
 * panel's axis events to it. bind() must come before setVariables(), which writes through the slot
 * pointers bind() stores. A start the model refuses surfaces as Error.
 */
#include "rig/loop/coupling.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "rig/flight/units.h"

namespace rig::loop {
namespace {

using flight::kDegree, flight::kFoot, flight::kKnot;

// Called while dt_ is being initialised, so a rate of 0 is refused before the division.
int checkedFrameRate(int framesPerSecond) {
  if (framesPerSecond <= 0 || framesPerSecond > 1000)
    throw Error("frame rate " + std::to_string(framesPerSecond) + " is not within 1 to 1000");
  return framesPerSecond;
}

flight::Settings modelSettings(const FlightSettings& s) {
  flight::Settings m = s.model;
  m.sas.enabled = s.sas;
  return m;
}

}  // namespace

Coupling::Coupling(const FlightSettings& settings)
    : settings_(settings), dt_(1.0 / checkedFrameRate(settings.framesPerSecond)), model_(modelSettings(settings)) {
  start(settings_.gustKnots);
}

void Coupling::start(double gustKnots) {
  holdFlying_ = false;
  try {
    // The wind is set first because the trimmed start depends on it.
    model_.setWind(settings_.windKnots, settings_.windFromDeg);
    model_.setTurbulence(gustKnots);
    model_.setSeed(settings_.seed);
    if (settings_.startHeightFt > 0) {
      // A pilot arrives trimmed for the wind and the speed.
      const double v = settings_.startForwardKnots * kKnot;
      model_.reset(model_.trimmedAt(settings_.startHeightFt * kFoot, settings_.startHeadingDeg,
                                    v * std::cos(settings_.startHeadingDeg * kDegree),
                                    v * std::sin(settings_.startHeadingDeg * kDegree)));
    } else {
      model_.reset(model_.hoverAt(0, settings_.startHeadingDeg));
    }
  } catch (const std::invalid_argument& e) {
    throw Error(e.what());
  }
}

void Coupling::bind(Panel& panel) {
  panel_ = &panel;
  for (std::size_t i = 0; i < kModelVariables.size(); ++i) slots_[i] = &panel.variableSlot(kModelVariables[i]);
}

void Coupling::setVariables() {
  for (std::size_t i = 0; i < kModelVariables.size(); ++i) *slots_[i] = model_.variable(kModelVariables[i]);
}

// Every event is applied, not just the first. If all are unknown the result is false, and
// advance() lets the fallback fly the frame.
bool Coupling::take(const std::vector<KeyEvent>& events) {
  bool flew = false;
  for (const KeyEvent& e : events) {
    if (model_.applyAxisEvent(e.id, e.value))
      flew = true;
    else
      ++stray_;
  }
  return flew;
}

}  // namespace rig::loop
