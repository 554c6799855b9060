#include "rig/analysis/quality.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "rig/flight/units.h"

namespace rig::fly {
namespace {

double wrap180(double d) {
  d = std::remainder(d, 360.0);
  return d;
}

Rating rate(double value, double desired, double adequate) {
  if (value <= desired) return Rating::desired;
  if (value <= adequate) return Rating::adequate;
  return Rating::beyond;
}

double groundSpeedKt(const loop::TraceRow& r) { return std::hypot(r.forward, r.right) * flight::kKnotsPerMetreSecond; }

bool steady(const loop::TraceRow& r) {
  return std::abs(r.heightFt - r.unit.hoverHeightFt) <= kDesired.altitudeFt &&
         std::abs(r.up) * flight::kFeetPerMetre <= kStableClimbFtS && groundSpeedKt(r) <= kStableSpeedKt &&
         std::abs(r.turnRate) <= kStableTurnDegS;
}

}  // namespace

const char* ratingName(Rating r) {
  switch (r) {
    case Rating::desired:
      return "desired";
    case Rating::adequate:
      return "adequate";
    case Rating::beyond:
      return "beyond adequate";
  }
  return "?";
}

std::size_t firstHeldRow(const std::vector<loop::TraceRow>& trace, std::size_t from) {
  for (std::size_t i = from; i < trace.size(); ++i)
    if (trace[i].holdFlying) return i;
  return trace.size();
}

namespace {

Bump bumpAt(const std::vector<loop::TraceRow>& trace, std::size_t e) {
  Bump bump;
  if (e == 0) return bump;
  const flight::Controls& b = trace[e - 1].controls;
  const flight::Controls& a = trace[e].controls;
  bump.before = {b.elevator, b.aileron, b.rudder, b.throttle};
  bump.first = {a.elevator, a.aileron, a.rudder, a.throttle};
  constexpr double travel[] = {2.0 * flight::kAxisFull, 2.0 * flight::kAxisFull, 2.0 * flight::kAxisFull,
                               flight::kAxisFull};
  for (std::size_t i = 0; i < 4; ++i) {
    bump.step[i] = bump.first[i] - bump.before[i];
    bump.worstPercent = std::max(bump.worstPercent, 100.0 * std::abs(bump.step[i]) / travel[i]);
  }
  return bump;
}

// Where the run left the hover, the figures end: gives the new end.
std::size_t lostAt(const std::vector<loop::TraceRow>& trace, std::size_t e, std::size_t end, double t0, HoverFigures& f) {
  for (std::size_t i = e; i < end; ++i) {
    const loop::TraceRow& r = trace[i];
    const char* why = nullptr;
    if (std::abs(r.pitchDeg) > kLostAttitudeDeg || std::abs(r.rollDeg) > kLostAttitudeDeg)
      why = "attitude beyond 45 deg";
    else if (groundSpeedKt(r) > kLostSpeedKt)
      why = "ground speed beyond 40 kt";
    else if (r.heightFt < kLostHeightFt)
      why = "on the ground";
    if (why) {
      f.lost = true;
      f.lostAtS = r.time - t0;
      f.lostReason = why;
      return i;
    }
  }
  return end;
}

// The first row of the window: the stable hover's, else the first after the
// adequate limit; `end` when there is none.
std::size_t windowStart(const std::vector<loop::TraceRow>& trace, std::size_t e, std::size_t end, double frame, double t0,
                        HoverFigures& f) {
  const auto steadyFrames =
      std::max<std::size_t>(1, frame > 0 ? static_cast<std::size_t>(std::lround(kSteadyS / frame)) : 1);
  for (std::size_t i = e, run = 0; i < end; ++i) {
    run = steady(trace[i]) ? run + 1 : 0;
    if (run == steadyFrames) {
      const std::size_t start = i + 1 - steadyFrames;
      f.stabiliseS = trace[start].time - t0;
      return start;
    }
  }
  // Never stable: judge the 30 s that follow the adequate limit.
  std::size_t start = e;
  while (start < end && trace[start].time - t0 < kAdequate.stabiliseS) ++start;
  return start;
}

void windowFigures(const std::vector<loop::TraceRow>& trace, std::size_t start, std::size_t end, double frame,
                   HoverFigures& f) {
  const loop::TraceRow& s = trace[start];
  const double windowEnd = s.time + kHoldWindowS;
  double speedSquares = 0;
  std::size_t n = 0;
  f.altitudeMinFt = f.altitudeMaxFt = s.heightFt - s.unit.hoverHeightFt;
  for (std::size_t i = start; i < end && trace[i].time <= windowEnd + 1e-9; ++i) {
    const loop::TraceRow& r = trace[i];
    const double dh = r.heightFt - r.unit.hoverHeightFt;
    f.altitudeMinFt = std::min(f.altitudeMinFt, dh);
    f.altitudeMaxFt = std::max(f.altitudeMaxFt, dh);
    f.headingDeg = std::max(f.headingDeg, std::abs(wrap180(r.headingDeg - s.headingDeg)));
    const double d = std::hypot(r.north - s.north, r.east - s.east);
    f.driftFt = std::max(f.driftFt, d);
    f.driftEndFt = d;
    const double v = groundSpeedKt(r);
    speedSquares += v * v;
    ++n;
    if (r.time >= windowEnd - frame / 2) f.windowComplete = true;
  }
  f.altitudeFt = std::max(-f.altitudeMinFt, f.altitudeMaxFt);
  double pitchMean = 0, rollMean = 0;
  std::size_t m = 0;
  for (std::size_t i = start; i < end && trace[i].time <= windowEnd + 1e-9; ++i, ++m)
    pitchMean += trace[i].pitchDeg, rollMean += trace[i].rollDeg;
  if (m) pitchMean /= static_cast<double>(m), rollMean /= static_cast<double>(m);
  for (std::size_t i = start; i < end && trace[i].time <= windowEnd + 1e-9; ++i)
    f.attitudeSwingDeg =
        std::max({f.attitudeSwingDeg, std::abs(trace[i].pitchDeg - pitchMean), std::abs(trace[i].rollDeg - rollMean)});
  f.speedRmsKt = n ? std::sqrt(speedSquares / n) : 0;
}

void rateFigures(HoverFigures& f) {
  f.altitudeRating = rate(f.altitudeFt, kDesired.altitudeFt, kAdequate.altitudeFt);
  f.headingRating = rate(f.headingDeg, kDesired.headingDeg, kAdequate.headingDeg);
  f.positionRating = rate(f.driftFt, kDesired.positionFt, kAdequate.positionFt);
  f.stabiliseRating = f.stabiliseS ? rate(*f.stabiliseS, kDesired.stabiliseS, kAdequate.stabiliseS) : Rating::beyond;
  f.overall = std::max({f.altitudeRating, f.headingRating, f.positionRating, f.stabiliseRating});
  if (f.lost || !f.windowComplete) f.overall = Rating::beyond;
}

}  // namespace

HoverFigures hoverFigures(const std::vector<loop::TraceRow>& trace, std::size_t e, std::size_t end) {
  HoverFigures f;
  if (end == 0 || end > trace.size()) end = trace.size();
  if (e >= end || !trace[e].holdFlying) return f;
  f.engaged = true;
  const double frame = e + 1 < trace.size() ? trace[e + 1].time - trace[e].time : 0;
  const double t0 = e > 0 ? trace[e - 1].time : trace[e].time - frame;
  f.bump = bumpAt(trace, e);
  end = lostAt(trace, e, end, t0, f);
  const std::size_t start = windowStart(trace, e, end, frame, t0, f);
  if (start >= end) {
    f.overall = Rating::beyond;
    return f;
  }
  windowFigures(trace, start, end, frame, f);
  rateFigures(f);
  return f;
}

std::string summary(const HoverFigures& f) {
  if (!f.engaged) return "the hold never flew";
  char buf[256];
  std::string stable = f.stabiliseS ? (std::snprintf(buf, sizeof buf, "%.1f s", *f.stabiliseS), buf) : "never";
  std::snprintf(
      buf, sizeof buf,
      "stable %s, height %+.1f/%+.1f ft, heading +-%.1f deg, drift %.1f ft, attitude +-%.1f deg, bump %.1f %%",
      stable.c_str(), f.altitudeMinFt, f.altitudeMaxFt, f.headingDeg, f.driftFt, f.attitudeSwingDeg,
      f.bump.worstPercent);
  std::string s = buf;
  if (f.lost) {
    std::snprintf(buf, sizeof buf, "; lost %.1f s after engagement (%s)", f.lostAtS, f.lostReason.c_str());
    s += buf;
  } else if (!f.windowComplete) {
    s += "; run too short for 30 s";
  }
  return s + ": " + ratingName(f.overall);
}

}  // namespace rig::fly

namespace rig::fly {

Oscillation pitchOscillation(const std::vector<loop::TraceRow>& trace, std::size_t from) {
  Oscillation o;
  if (from + 3 >= trace.size()) return o;
  double mean = 0;
  for (std::size_t i = from; i < trace.size(); ++i) mean += trace[i].pitchDeg;
  mean /= static_cast<double>(trace.size() - from);
  const double last = trace.back().time;
  for (std::size_t i = from; i < trace.size(); ++i)
    if (trace[i].time >= last - 10) o.lateSwingDeg = std::max(o.lateSwingDeg, std::abs(trace[i].pitchDeg - mean));

  struct Peak {
    double t, v;
  };
  std::vector<Peak> peaks;
  for (std::size_t i = from + 1; i + 1 < trace.size(); ++i) {
    const double a = trace[i - 1].pitchDeg - mean, b = trace[i].pitchDeg - mean, c = trace[i + 1].pitchDeg - mean;
    const bool peak = (b > a && b >= c && b > 0) || (b < a && b <= c && b < 0);
    if (!peak) continue;
    // Only the swing's turning points: one a side, alternating.
    if (!peaks.empty() && (peaks.back().v > 0) == (b > 0)) {
      if (std::abs(b) > std::abs(peaks.back().v)) peaks.back() = {trace[i].time, b};
      continue;
    }
    peaks.push_back({trace[i].time, b});
  }
  std::vector<Peak> used;
  for (const Peak& p : peaks) {
    if (std::abs(p.v) > 8) break;  // the limits bound it from here on
    if (std::abs(p.v) >= 0.2) used.push_back(p);
  }
  if (used.size() < 4) return o;
  o.found = true;
  // Least squares of log |peak| on time.
  double st = 0, sy = 0, stt = 0, sty = 0;
  const double n = static_cast<double>(used.size());
  for (const Peak& p : used) {
    const double y = std::log(std::abs(p.v));
    st += p.t, sy += y, stt += p.t * p.t, sty += p.t * y;
  }
  const double rate = (n * sty - st * sy) / (n * stt - st * st);
  o.periodS = 2 * (used.back().t - used.front().t) / (n - 1);
  o.growthPerCycle = std::exp(rate * o.periodS);
  return o;
}

}  // namespace rig::fly
