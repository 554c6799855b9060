/*
 * Reduces a stretch of trace rows to figures in two passes. The first takes each followed quantity
 * whose set-point differs between the row before the stretch and its last row, derives a tolerance
 * band from the step and the earlier wander, and reports either a settling time or a swing. The
 * second collects the control positions of the held rows, finds where they turn back and makes
 * rates of those turns. Both rely on rows in ascending time, and nothing is kept between calls.
 */
#include "rig/analysis/step_responses.h"

#include <algorithm>
#include <cmath>

#include "rig/flight/model.h"

namespace rig::fly {
namespace {

struct Followed {
  const char* name;
  const char* unit;
  double (*setPoint)(const loop::TraceRow&);
  double (*value)(const loop::TraceRow&);
};
constexpr Followed kFollowed[] = {
    {"forward", "m/s", [](const loop::TraceRow& r) { return r.unit.setForward; },
     [](const loop::TraceRow& r) { return r.forward; }},
    {"right", "m/s", [](const loop::TraceRow& r) { return r.unit.setRight; }, [](const loop::TraceRow& r) { return r.right; }},
    {"turn", "deg/s", [](const loop::TraceRow& r) { return r.unit.setTurn; }, [](const loop::TraceRow& r) { return r.turnRate; }},
    {"height", "ft", [](const loop::TraceRow& r) { return r.unit.hoverHeightFt; },
     [](const loop::TraceRow& r) { return r.heightFt; }},
};

// The quantity's standard deviation over the held rows before `from` whose
// set-point was `before`, back at most kSpreadS.
double spreadBefore(const std::vector<loop::TraceRow>& trace, std::size_t from, const Followed& q, double before) {
  double sum = 0, squares = 0;
  std::size_t n = 0;
  const double since = from > 0 ? trace[from - 1].time - kSpreadS : 0;
  for (std::size_t i = from; i-- > 0;) {
    const loop::TraceRow& r = trace[i];
    // Stopping at the first misfit, not skipping it, keeps the sample to one unbroken hold; an
    // earlier hold at the same set-point is not mixed in.
    if (!r.holdFlying || q.setPoint(r) != before || r.time < since) break;
    const double v = q.value(r);
    sum += v, squares += v * v, ++n;
  }
  if (n < 2) return 0;
  const double mean = sum / static_cast<double>(n);
  // Rounding can bring the difference slightly below zero for a steady quantity; the clamp keeps
  // sqrt from returning NaN.
  return std::sqrt(std::max(0.0, squares / static_cast<double>(n) - mean * mean));
}

// The swing of rows [from, to): half its peak to peak about the mean, and
// its period from the passes through the mean by more than half of that.
void swing(const std::vector<loop::TraceRow>& trace, std::size_t from, std::size_t to, const Followed& q, Response& r) {
  if (to <= from + 1) return;
  double lo = q.value(trace[from]), hi = lo, sum = 0;
  for (std::size_t i = from; i < to; ++i) {
    const double v = q.value(trace[i]);
    lo = std::min(lo, v), hi = std::max(hi, v), sum += v;
  }
  r.swingMean = sum / static_cast<double>(to - from);
  r.swingAmplitude = (hi - lo) / 2;
  // For values from 0 to 8 about a mean of 4 the amplitude is 4 and h is 2: only values above 6 or
  // below 2 take a side, so ripple near the mean adds no pass.
  const double h = r.swingAmplitude / 2;
  std::vector<double> passes;
  int side = 0;
  for (std::size_t i = from; i < to; ++i) {
    const double d = q.value(trace[i]) - r.swingMean;
    const int now = d > h ? 1 : d < -h ? -1 : 0;
    if (now != 0 && now != side) {
      if (side != 0) passes.push_back(trace[i].time);
      side = now;
    }
  }
  // Neighbouring passes lie half a period apart: passes at 1, 3 and 5 s give 2 * 4 / 2 = 4 s.
  if (passes.size() >= 3)
    r.swingPeriodS = 2 * (passes.back() - passes.front()) / static_cast<double>(passes.size() - 1);
}

std::int32_t axisOf(const flight::Controls& c, std::size_t axis) {
  const std::int32_t v[] = {c.elevator, c.aileron, c.rudder, c.throttle};
  return v[axis];
}

// Rows [from, to) against the set-point of `q` that row from - 1 held.
std::optional<Response> response(const std::vector<loop::TraceRow>& trace, std::size_t from, std::size_t to,
                                 const Followed& q) {
  // Needs from < to, which stretchFigures checks first. A set-point that moves and comes back
  // within the stretch gives no response.
  const double before = q.setPoint(trace[from > 0 ? from - 1 : 0]);
  const double target = q.setPoint(trace[to - 1]);
  if (before == target) return std::nullopt;
  Response r;
  r.name = q.name, r.unit = q.unit, r.from = before, r.to = target;
  r.spreadBefore = spreadBefore(trace, from, q, before);
  r.band = std::max(kSettleShare * std::abs(target - before), kSettleSpreads * r.spreadBefore);
  std::size_t last = from;  // the row that shows the set-point's last change
  for (std::size_t i = from; i < to; ++i)
    if (q.setPoint(trace[i]) != q.setPoint(trace[i > 0 ? i - 1 : 0])) last = i;
  // Walking back from the end leaves settled at the first row of the final run inside the band, or
  // at `to` if the last row is outside. It stops at last, since earlier rows answered an older
  // set-point.
  std::size_t settled = to;
  while (settled > last && std::abs(q.value(trace[settled - 1]) - target) <= r.band) --settled;
  // A moment inside the band between swings is no settling.
  if (settled < to && trace[to - 1].time - trace[settled].time >= kSettledForS - 1e-9)
    r.settleS = trace[settled].time - trace[last].time;
  else
    swing(trace, last + (to - last) / 2, to, q, r);
  // One formula serves both directions: a step from 10 down to 4 that dips to 3 overshoots by -1 *
  // (3 - 4) = 1.
  const double sense = target > before ? 1 : -1;
  for (std::size_t i = last; i < to; ++i) r.overshoot = std::max(r.overshoot, sense * (q.value(trace[i]) - target));
  return r;
}

// The most of `at` (indices into `times`) within any stretch of `window`
// seconds, a second.
double burst(const std::vector<std::size_t>& at, const std::vector<double>& times, double window) {
  if (window <= 0) return 0;
  std::size_t most = 0;
  // Both indices only move forward. The window is half open: turns at 0, 1 and 2 s with a window
  // of 2 s count as two, so 1 a second.
  for (std::size_t first = 0, last = 0; first < at.size(); ++first) {
    while (last < at.size() && times[at[last]] < times[at[first]] + window - 1e-9) ++last;
    most = std::max(most, last - first);
  }
  return static_cast<double>(most) / window;
}

}  // namespace

// With hysteresis 2, the values 0, 5, 3, 1 set the direction upwards at 5, pass over 3 because 5 -
// 3 is not above 2, and record index 3.
std::vector<std::size_t> reversals(const std::vector<double>& values, double hysteresis) {
  std::vector<std::size_t> at;
  if (values.empty()) return at;
  int sense = 0;
  double low = values[0], high = values[0], extreme = values[0];
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double v = values[i];
    if (sense == 0) {
      low = std::min(low, v), high = std::max(high, v);
      if (v - low > hysteresis) sense = 1, extreme = v;
      else if (high - v > hysteresis) sense = -1, extreme = v;
    } else if ((v - extreme) * sense > 0) {
      extreme = v;
    } else if ((extreme - v) * sense > hysteresis) {
      at.push_back(i);
      sense = -sense;
      extreme = v;
    }
  }
  return at;
}

StretchFigures stretchFigures(const std::vector<loop::TraceRow>& trace, const Stretch& span) {
  StretchFigures f;
  f.name = span.name;
  const std::size_t to = std::min(span.to, trace.size());
  if (span.from >= to) return f;
  f.fromS = trace[span.from > 0 ? span.from - 1 : span.from].time;
  f.toS = trace[to - 1].time;
  for (const Followed& q : kFollowed)
    if (auto r = response(trace, span.from, to, q)) f.responses.push_back(*r);

  // held and heldTimes grow together, so an index from reversals() also finds its time in burst().
  std::array<std::vector<double>, 4> held;
  std::vector<double> heldTimes;
  for (std::size_t i = span.from; i < to; ++i) {
    const loop::TraceRow& r = trace[i];
    f.largestAttitudeDeg = std::max({f.largestAttitudeDeg, std::abs(r.pitchDeg), std::abs(r.rollDeg)});
    if (!r.holdFlying) continue;
    const double frame = r.time - trace[i > 0 ? i - 1 : i].time;
    heldTimes.push_back(r.time);
    for (std::size_t a = 0; a < 4; ++a) {
      const std::int32_t v = axisOf(r.controls, a);
      held[a].push_back(v);
      if (v <= kUnitOutputLimits[a].first || v >= kUnitOutputLimits[a].second) f.atLimitS[a] += frame;
    }
  }
  const double seconds = f.toS - f.fromS;
  for (std::size_t a = 0; a < 4; ++a) {
    const double travel = (a == 3 ? 1.0 : 2.0) * flight::kAxisFull;
    const std::vector<std::size_t> at = reversals(held[a], kReversalShare * travel);
    if (seconds > 0) f.reversalsPerS[a] = static_cast<double>(at.size()) / seconds;
    // A stretch shorter than kBurstS is divided by its own length: three turns in 1 s read 3 a
    // second, not 1.5.
    f.burstPerS[a] = burst(at, heldTimes, std::min(kBurstS, seconds));
  }
  return f;
}

}  // namespace rig::fly
