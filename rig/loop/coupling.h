// The one tie between the flight model and a panel: before a frame the
// model's state goes into the module variables, through the panel's slots;
// after it the axis events the frame sent move the model's controls, a
// frame without them is flown by whatever flies in the unit's place, and
// the model steps over the frame.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "rig/flight/model.h"
#include "rig/loop/settings.h"
#include "rig/panel.h"

namespace rig::loop {

using flight::kModelVariables;
inline constexpr std::size_t kModelVariableCount = kModelVariables.size();

class Coupling {
 public:
  // Throws Error for a frame rate outside 1 to 1000 or a start the model refuses.
  explicit Coupling(const FlightSettings& settings);

  // The model back at the settings' start, with these gusts (see
  // FlightSettings::gustKnots); the last frame counts as not flown by the unit.
  void start(double gustKnots);

  // The panel whose variables the model sets; its slots hold for its life.
  void bind(Panel& panel);
  bool bound(const Panel& panel) const { return panel_ == &panel; }
  void setVariables();

  // One frame's axis events into the controls; in a frame without any, the
  // controls `fallback()` gives (none: they stay where the last sender left
  // them); then the model's step over the frame.
  template <typename Fallback>
  void advance(const std::vector<KeyEvent>& events, Fallback&& fallback) {
    holdFlying_ = take(events);
    if (!holdFlying_)
      if (const std::optional<flight::Controls> c = fallback()) model_.setControls(*c);
    model_.step(dt_);
  }

  flight::Model& model() { return model_; }
  const flight::Model& model() const { return model_; }
  const FlightSettings& settings() const { return settings_; }
  double frameStep() const { return dt_; }
  // Whether the unit sent the axes in the last frame the model stepped over.
  bool holdFlying() const { return holdFlying_; }
  // Events the model does not know, over the whole run.
  std::uint64_t strayEvents() const { return stray_; }

 private:
  bool take(const std::vector<KeyEvent>& events);

  FlightSettings settings_;
  double dt_ = 0;
  flight::Model model_;
  Panel* panel_ = nullptr;
  std::array<double*, kModelVariableCount> slots_{};  // the panel's places of kModelVariables
  bool holdFlying_ = false;
  std::uint64_t stray_ = 0;
};

}  // namespace rig::loop
