// What the rig takes from outside, each limit named once: numbers past them
// are refused where they are read, before any arithmetic on them.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rig::limits {

// A panel window, drawn or not: 8192 pixels a side (a 256 MB picture).
inline constexpr int kMaxWindowSide = 8192;
// Gauge positions from -8192 to 8192 and sizes up to 8192: any box edge
// stays far inside int.
inline constexpr int kMaxPosition = kMaxWindowSide;
inline constexpr int kMaxGaugeSide = kMaxWindowSide;
// A point asked of the panel (areas, a scenario's click or hold).
inline constexpr int kMaxPoint = 2 * kMaxWindowSide;
// Frames of a scenario run: 10^7, over 6 days at 18 frames a second.
inline constexpr std::uint64_t kMaxFrames = 10'000'000;
inline constexpr int kMaxFramesPerSecond = 1000;
// Frames rig render runs before it draws.
inline constexpr int kMaxRenderFrames = 1'000'000;
// rig tune's search: evaluations of its cost, and its optional time limit.
inline constexpr int kMaxBudget = 1'000'000;
inline constexpr double kMaxTimeLimitS = 86400;
// Gust seeds of a grid or a held-out set.
inline constexpr int kMaxSeeds = 1000;
// A resource language id.
inline constexpr int kMaxLanguage = 0xFFFF;
// Steady wind, knots.
inline constexpr double kMaxWindKnots = 60;

// Empty when v is within [lo, hi]; else why not.
inline std::string outside(long long v, long long lo, long long hi, std::string_view what) {
  if (v >= lo && v <= hi) return {};
  return std::string(what) + " " + std::to_string(v) + " is outside " + std::to_string(lo) + " to " +
         std::to_string(hi);
}

// Empty when v is a finite number within [lo, hi]; else why not.
inline std::string outsideReal(double v, double lo, double hi) {
  if (std::isfinite(v) && v >= lo && v <= hi) return {};
  char buf[96];
  std::snprintf(buf, sizeof buf, "%g is not a number from %g to %g", v, lo, hi);
  return buf;
}

}  // namespace rig::limits
