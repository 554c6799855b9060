/*
 * Compares each frame's state with flags kept from the frame before, so a notice marks a change
 * and not a condition that lasts. The first update() after construction or restart() sets those
 * flags and says nothing. summary() words the running counts, which restart() leaves alone.
 */
#include "rig/live/notices.h"

#include <cmath>

#include "rig/flight/units.h"
#include "rig/format.h"

namespace rig::live {
namespace {

using flight::kDegree, flight::kFoot;

std::string oneDecimal(double v) { return format("%.1f", v); }

std::string counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::optional<std::string> FlightNotices::update(const flight::State& s) {
  const double attitude = std::max(std::abs(s.pitch), std::abs(s.roll)) / kDegree;
  std::optional<std::string> notice;
  if (!known_) {
    known_ = true;
    airborne_ = !s.onGround;
    beyond_ = attitude > kLostAttitudeDeg;
  } else if (airborne_ && s.onGround) {
    ++touchdowns_;
    // The unrounded rate decides: 7.96 ft/s prints as 8.0 but is an ordinary touchdown.
    if (sinkFtS_ >= kHardLandingFtS) {
      ++hardLandings_;
      hardest_ = std::max(hardest_, sinkFtS_);
      notice = "HARD LANDING at " + oneDecimal(sinkFtS_) + " ft/s";
    } else {
      notice = "touchdown at " + oneDecimal(sinkFtS_) + " ft/s";
    }
  } else if (!airborne_ && !s.onGround) {
    notice = "lift-off";
  }
  airborne_ = !s.onGround;
  // Left alone on the ground, so at touchdown it still holds the rate of the last frame in the
  // air.
  if (airborne_) sinkFtS_ = s.vDown / kFoot;
  // Said once each time it goes past, not every frame it stays there.
  if (attitude > kLostAttitudeDeg && !beyond_) {
    ++lost_;
    // Replaces a landing notice from the same frame; the landing is still counted.
    notice = "LOST: attitude " + oneDecimal(attitude) + " deg (R starts the flight again)";
  }
  beyond_ = attitude > kLostAttitudeDeg;
  return notice;
}

std::string FlightNotices::summary() const {
  std::string out;
  const auto add = [&](const std::string& part) { out += (out.empty() ? "" : ", ") + part; };
  if (touchdowns_ > 0) add(counted(touchdowns_, "touchdown", "touchdowns"));
  if (hardLandings_ > 0)
    add(counted(hardLandings_, "hard landing", "hard landings") + " (the hardest " + oneDecimal(hardest_) + " ft/s)");
  if (lost_ > 0) add(lost_ == 1 ? std::string("lost once") : "lost " + std::to_string(lost_) + " times");
  return out;
}

}  // namespace rig::live
