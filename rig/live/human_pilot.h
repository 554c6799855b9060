// The person at the keyboard or the joystick, as control positions for the
// frames the hover unit leaves alone. Cyclic and pedals deflect from a centre
// and spring back to it; the collective moves at a rate (keys) or follows
// the lever (joystick) and stays where it is left. The centre and the
// collective are taken from the controls as they stand whenever the unit
// has been flying, so taking over from it is bumpless.
//
// Keys are not a stick: a key held builds its deflection up over a second
// and a half and, let go, it eases back, so a tap is a small input and a
// hold a large one. The trim moves the centre itself, so a pilot can let go
// of a held input without losing it. The collective keys start slow (a tap
// moves the vertical speed by a fraction of a foot a second) and speed up
// the longer they are held.
#pragma once

#include <array>
#include <optional>

#include "rig/flight/model.h"

namespace rig::live {

// The cyclic's pitch and roll and the pedals, in that order.
enum Axis { kPitch, kRoll, kYaw, kAxisCount };

// What the person asks for. A stick's deflection as it stands, each -1 to 1
// (+ cyclic forward, + cyclic right, + right pedal); keys held, each -1, 0
// or +1 for the same axes and the collective (+ up); trim keys held, same
// signs; `forceTrim`: the centre takes the keys' deflection this frame.
// `lever`: a collective lever's position 0 (bottom) to 1, when one is there
// and moved.
struct PilotInput {
  std::array<double, kAxisCount> stick{};
  std::array<int, kAxisCount> keys{};
  std::array<int, kAxisCount> trim{};
  int collectiveKeys = 0;
  bool forceTrim = false;
  std::optional<double> lever;
};

inline constexpr double kCyclicTravel = 0.3;  // of the axis's full travel, at full deflection
inline constexpr double kPedalTravel = 0.4;
inline constexpr double kKeyRiseS = 1.5;        // a key held: no deflection to full
inline constexpr double kKeyEaseS = 0.5;        // let go: full deflection back to none
inline constexpr double kTrimPerSecond = 0.03;  // of full travel, the centre moved by a trim key held
// The collective keys: from the slow rate to the fast one over the ramp.
inline constexpr double kCollectiveSlowPerSecond = 0.01;  // of full travel
inline constexpr double kCollectiveFastPerSecond = 0.1;
inline constexpr double kCollectiveRampS = 2;

class HumanPilot {
 public:
  // Takes the controls as they stand as the centre and the collective; the
  // keys' deflections start from none.
  void takeOver(const flight::Controls& now);
  // The positions for this input after dt seconds.
  flight::Controls fly(const PilotInput& in, double dt);
  bool flying() const { return flying_; }

 private:
  bool flying_ = false;
  std::array<double, kAxisCount> centre_{};  // event units, unrounded, in the person's signs
  std::array<double, kAxisCount> keys_{};
  double collective_ = 0;  // event units, unrounded
  int collectiveSign_ = 0;
  double collectiveHeldS_ = 0;
};

}  // namespace rig::live
