// The person at the keyboard or the joystick, as control positions for the
// frames the hover unit leaves alone. Cyclic and pedals deflect from a centre
// and spring back to it; the collective moves at a rate (keys) or follows
// the lever (joystick) and stays where it is left. The centre and the
// collective are taken from the controls as they stand whenever the unit
// has been flying, so taking over from it is bumpless.
#pragma once

#include <optional>

#include "rig/flight/model.h"

namespace rig::live {

// What the person asks for, each -1 to 1: + cyclic forward, + cyclic right,
// + right pedal, + collective up (a rate). `lever`: a collective lever's
// position 0 (bottom) to 1, when one is there and moved.
struct PilotInput {
  double pitch = 0, roll = 0, yaw = 0;
  double collectiveRate = 0;
  std::optional<double> lever;
};

inline constexpr double kCyclicTravel = 0.3;      // of the axis's full travel, at full deflection
inline constexpr double kPedalTravel = 0.4;
inline constexpr double kCollectivePerSecond = 0.15;  // of full travel, keys held

class HumanPilot {
 public:
  // Takes the controls as they stand as the centre and the collective.
  void takeOver(const flight::Controls& now);
  // The positions for this input after dt seconds.
  flight::Controls fly(const PilotInput& in, double dt);
  bool flying() const { return flying_; }

 private:
  bool flying_ = false;
  flight::Controls centre_{};
  double collective_ = 0;  // event units, unrounded
};

}  // namespace rig::live
