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

// Limits on the whole: what one input may make the rig hold or write.
// A panel configuration or scenario read: 16 MB (the largest in use is some
// kilobytes); anything that is not a regular file is read only so far.
inline constexpr std::uint64_t kMaxTextFileBytes = 16u << 20;
// A background bitmap: 32 M pixels (8192 x 4096, 128 MB decoded), checked
// from its header before it is read, so that it and the largest window
// (some 800 MB to draw) stay under 1 GB; its file at most 128 MB (the 24-bit
// bitmap of that many pixels is 96 MB).
inline constexpr std::uint64_t kMaxBitmapPixels = std::uint64_t{8192} * 4096;
inline constexpr std::uint64_t kMaxBitmapFileBytes = 128u << 20;
// A module file read for its checks and resources: 256 MB (ours are some
// hundred kilobytes, with their debugging information a few megabytes).
inline constexpr std::uint64_t kMaxModuleFileBytes = 256u << 20;
// Flights of one envelope grid (winds x directions x seeds): 100 000, some
// hours on a few cores. A tune run: its budget times the training grid, the
// validation grid for each candidate kept, and the held-out grid flown three
// times; 10 000 000, some twenty minutes on 15 workers.
inline constexpr std::uint64_t kMaxGridFlights = 100'000;
inline constexpr std::uint64_t kMaxTuneFlights = 10'000'000;
// Variables watched and elements traced by one scenario: each is a column of
// the trace (3000 frames of 1000 columns is some 6 MB of text).
inline constexpr std::size_t kMaxTraceColumns = 1000;
// Values of a whole trace (frames x columns): 10^7, some 100 MB of text.
inline constexpr std::uint64_t kMaxTraceValues = 10'000'000;

// Empty when v is within [lo, hi]; else why not.
inline std::string outside(long long v, long long lo, long long hi, std::string_view what) {
  if (v >= lo && v <= hi) return {};
  return std::string(what) + " " + std::to_string(v) + " is outside " + std::to_string(lo) + " to " +
         std::to_string(hi);
}

// Empty when a whole of `n` (flights, values) is within `limit`; else one
// line: what, how much, the limit.
inline std::string pastWhole(std::uint64_t n, std::uint64_t limit, std::string_view what) {
  if (n <= limit) return {};
  return std::string(what) + " make " + std::to_string(n) + ", past the rig's largest, " + std::to_string(limit);
}

// Empty when v is a finite number within [lo, hi]; else why not.
inline std::string outsideReal(double v, double lo, double hi) {
  if (std::isfinite(v) && v >= lo && v <= hi) return {};
  char buf[96];
  std::snprintf(buf, sizeof buf, "%g is not a number from %g to %g", v, lo, hi);
  return buf;
}

}  // namespace rig::limits
