#include "rig/live/human_pilot.h"

#include <algorithm>
#include <cmath>

namespace rig::live {
namespace {

constexpr double kFull = flight::kAxisFull;
constexpr std::array<double, kAxisCount> kTravel = {kCyclicTravel, kCyclicTravel, kPedalTravel};

std::int32_t limited(double v) { return static_cast<std::int32_t>(std::lround(std::clamp(v, -kFull, kFull))); }
double unit(double v) { return std::clamp(v, -1.0, 1.0); }

// Towards the key held, or back to the middle once it is let go.
double keyStep(double now, int held, double dt) {
  if (held != 0) return std::clamp(now + held * dt / kKeyRiseS, -1.0, 1.0);
  const double back = dt / kKeyEaseS;
  return std::abs(now) <= back ? 0 : now - std::copysign(back, now);
}

}  // namespace

void HumanPilot::takeOver(const flight::Controls& now) {
  // The aileron and rudder axes count to the left; the person's signs are + right.
  centre_ = {static_cast<double>(now.elevator), -static_cast<double>(now.aileron), -static_cast<double>(now.rudder)};
  keys_ = {};
  collective_ = now.throttle;
  collectiveSign_ = 0;
  collectiveHeldS_ = 0;
  flying_ = true;
}

flight::Controls HumanPilot::fly(const PilotInput& in, double dt) {
  std::array<double, kAxisCount> position{};
  for (int a = 0; a < kAxisCount; ++a) {
    // The deflection as it stands when the trim is pressed, before it eases.
    if (in.forceTrim) {
      centre_[a] += keys_[a] * kTravel[a] * kFull;
      keys_[a] = 0;
    }
    keys_[a] = keyStep(keys_[a], std::clamp(in.keys[a], -1, 1), dt);
    centre_[a] = std::clamp(centre_[a] + std::clamp(in.trim[a], -1, 1) * kTrimPerSecond * kFull * dt, -kFull, kFull);
    position[a] = centre_[a] + unit(in.stick[a] + keys_[a]) * kTravel[a] * kFull;
  }

  if (in.lever) collective_ = std::clamp(*in.lever, 0.0, 1.0) * kFull;
  const int sign = std::clamp(in.collectiveKeys, -1, 1);
  collectiveHeldS_ = sign != 0 && sign == collectiveSign_ ? collectiveHeldS_ + dt : 0;
  collectiveSign_ = sign;
  const double ramp = std::min(collectiveHeldS_ / kCollectiveRampS, 1.0);
  const double rate = kCollectiveSlowPerSecond + (kCollectiveFastPerSecond - kCollectiveSlowPerSecond) * ramp;
  collective_ = std::clamp(collective_ + sign * rate * kFull * dt, 0.0, kFull);

  flight::Controls c;
  c.elevator = limited(position[kPitch]);
  c.aileron = limited(-position[kRoll]);
  c.rudder = limited(-position[kYaw]);
  c.throttle = static_cast<std::int32_t>(std::lround(collective_));
  return c;
}

}  // namespace rig::live
