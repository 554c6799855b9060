// Hover quality by the ADS-33E hover task as an automatic hold can fly it:
// from some moment T soon after engagement, 30 s within a few feet of where
// the helicopter was at T (along and across its heading then), of the hover
// height and of T's heading. The earliest such T is the moment the hover
// counts as stable; docs/fly.md maps the task to the standard's.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rig/loop/flight_loop.h"

namespace rig::fly {

// The task's bands (good visual environment): T within stabiliseS of
// engagement, then for kHoldWindowS each figure within its band of T's.
struct Bands {
  double heightFt, headingDeg, longitudinalFt, lateralFt, stabiliseS;
};
inline constexpr Bands kDesired{2, 5, 3, 3, 5};
inline constexpr Bands kAdequate{4, 10, 6, 6, 8};
inline constexpr double kHoldWindowS = 30;

// Beyond these the run has left the hover for good.
inline constexpr double kLostAttitudeDeg = 45;
inline constexpr double kLostSpeedKt = 40;
inline constexpr double kLostHeightFt = 1;

// A verdict names the controls' saturation beyond this share of its window.
inline constexpr double kSaturationShare = 0.05;

// The bands a flight or a figure keeps, worst last; lost: the hold left the
// hover (or never flew). The one list of these names.
enum class Rating : std::uint8_t { desired, adequate, beyond, lost };
const char* ratingName(Rating r);

// The figures the bands hold.
enum class Figure : std::uint8_t { none, height, heading, longitudinal, lateral };
const char* figureName(Figure f);

enum class LostReason : std::uint8_t { none, attitude, speed, ground };
const char* lostReasonText(LostReason r);

// Where the bands broke: the figure, how long after engagement, its value
// then against T's (ft or deg, signed).
struct Break {
  Figure figure = Figure::none;
  double atS = 0;
  double value = 0;
};

struct Bump {
  // First outputs of the unit against the control positions just before,
  // event units: elevator, aileron, rudder, throttle.
  std::array<int, 4> before{}, first{}, step{};
  double worstPercent = 0;  // largest step in % of its axis's full travel
};

// Plain bytes: the envelope's worker processes hand them back so.
struct HoverFigures {
  bool engaged = false;  // the hold flew at all
  bool lost = false;     // attitude, speed or height left the hover
  double lostAtS = 0;    // after engagement
  LostReason lostReason = LostReason::none;
  // T after engagement: the earliest moment from which 30 s stay within the
  // desired bands when the flight is rated desired, else within the
  // adequate bands (later than 8 s: beyond adequate); none: no such moment.
  std::optional<double> stabiliseS;
  bool windowComplete = false;  // the run is long enough for a 30 s window
  // The judged window: from T, or where there is none from the moment in
  // the first 8 s whose window held longest; `broke` then says what ended it.
  double windowFromS = 0;  // after engagement
  Break broke;
  double altitudeFt = 0;                        // largest |height - hover height| in the window
  double altitudeMinFt = 0, altitudeMaxFt = 0;  // height - hover height, both ways
  double headingDeg = 0;                        // largest heading change from T's
  double longitudinalFt = 0, lateralFt = 0;     // largest distance along and across T's heading from T's point
  double driftFt = 0;                           // largest distance from T's point, any direction
  double speedRmsKt = 0;                        // ground speed, root mean square over the window
  double attitudeSwingDeg = 0;                  // largest |pitch| or |roll| away from its window mean
  // Share of the window's frames at one of the unit's output limits: each
  // axis (elevator, aileron, rudder, throttle) and any of them.
  std::array<double, 4> atLimitShare{};
  double saturationShare = 0;
  Bump bump;
  Rating stabiliseRating = Rating::beyond, altitudeRating = Rating::beyond, headingRating = Rating::beyond,
         longitudinalRating = Rating::beyond, lateralRating = Rating::beyond, overall = Rating::lost;
};

// Figures of the stretch of `trace` from the engagement at row `engagedAt`
// (the first row the unit flew) to row `end` (exclusive; 0: the trace's end).
// The bump compares it with the row before.
// The window's largest figure against its band in `b`, the worst of height,
// heading, along and across (1: at the band's edge); T's time is apart.
inline double worstBandRatio(const HoverFigures& f, const Bands& b) {
  return std::max({f.altitudeFt / b.heightFt, f.headingDeg / b.headingDeg, f.longitudinalFt / b.longitudinalFt,
                   f.lateralFt / b.lateralFt});
}

HoverFigures hoverFigures(const std::vector<loop::TraceRow>& trace, std::size_t engagedAt, std::size_t end = 0);

// The first row at or after `from` that the unit flew; none: trace.size().
std::size_t firstHeldRow(const std::vector<loop::TraceRow>& trace, std::size_t from = 0);

// The pitch attitude's swing while held: the period of the swing and its
// growth from one cycle to the next (above 1: diverging), fitted to the
// peaks between 0.2 and 8 degrees, and the swing over the last 10 s.
struct Oscillation {
  bool found = false;  // fewer than four such peaks: none to speak of
  double periodS = 0;
  double growthPerCycle = 0;
  double lateSwingDeg = 0;  // largest |pitch - mean| over the last 10 s
};
Oscillation pitchOscillation(const std::vector<loop::TraceRow>& trace, std::size_t from);

// "stable after 1.2 s", or "never stable: lateral beyond +-6 ft 12.3 s
// after engagement": the adequate band that broke first in the window that
// held longest.
std::string stableText(const HoverFigures& f);
// "controls at a limit 23 % of the window (aileron 21 %)" beyond
// kSaturationShare, else empty.
std::string saturationText(const HoverFigures& f);
// "lost 27.1 s after engagement (on the ground)".
std::string lostText(const HoverFigures& f);
// One line: "stable after 1.2 s, height -0.3/+0.8 ft, heading +-0.4 deg, ...: adequate".
std::string summary(const HoverFigures& f);

}  // namespace rig::fly
