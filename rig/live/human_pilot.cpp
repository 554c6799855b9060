/*
 * Turns a person's stick, pedal and collective input into model controls. takeOver() should come
 * first, as fly() deflects from the centre it stores.
 */
#include "rig/live/human_pilot.h"

#include <algorithm>
#include <cmath>

namespace rig::live {
namespace {

std::int32_t limited(double v, double lo, double hi) { return static_cast<std::int32_t>(std::lround(std::clamp(v, lo, hi))); }

}  // namespace

void HumanPilot::takeOver(const flight::Controls& now) {
  centre_ = now;
  collective_ = now.throttle;
  flying_ = true;
}

flight::Controls HumanPilot::fly(const PilotInput& in, double dt) {
  constexpr double full = flight::kAxisFull;
  const auto unit = [](double v) { return std::clamp(v, -1.0, 1.0); };
  if (in.lever) collective_ = std::clamp(*in.lever, 0.0, 1.0) * full;
  // The rate adds to a lever position set just above. At 18 frames a second a held key moves 0.15
  // / 18, about 0.8% of travel, a frame; rounding only the output keeps small steps from being
  // lost.
  collective_ = std::clamp(collective_ + unit(in.collectiveRate) * kCollectivePerSecond * full * dt, 0.0, full);
  flight::Controls c;
  c.elevator = limited(centre_.elevator + unit(in.pitch) * kCyclicTravel * full, -full, full);
  // The aileron and rudder axes count to the left.
  c.aileron = limited(centre_.aileron - unit(in.roll) * kCyclicTravel * full, -full, full);
  c.rudder = limited(centre_.rudder - unit(in.yaw) * kPedalTravel * full, -full, full);
  c.throttle = limited(collective_, 0, full);
  return c;
}

}  // namespace rig::live
