/*
 * Judges from a recorded trace how steadily a hover was held and rates it against a desired and an
 * adequate set of bands. hoverFigures needs the row where the hold began, as firstHeldRow finds
 * it; it measures the step in the controls there, cuts the run where the hover was lost, picks a
 * reference row T and measures the window that follows T before rating it. The text functions only
 * read the finished figures. pitchOscillation stands apart and fits the growth of a pitch swing
 * straight from the trace. Rows must be in time order, and nothing is kept between calls.
 */
#include "rig/analysis/quality.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>

#include "rig/analysis/step_responses.h"
#include "rig/flight/units.h"
#include "rig/format.h"

namespace rig::fly {

static_assert(std::is_trivially_copyable_v<HoverFigures>);

namespace {

using flight::kFeetPerMetre, flight::kKnotsPerMetreSecond;

// Both limits are inclusive. The value must be a magnitude, since any negative one would rate as
// desired; a NaN fails both comparisons and rates as beyond.
Rating rate(double value, double desired, double adequate) {
  if (value <= desired) return Rating::desired;
  if (value <= adequate) return Rating::adequate;
  return Rating::beyond;
}

double groundSpeedKt(const loop::TraceRow& r) { return std::hypot(r.forward, r.right) * kKnotsPerMetreSecond; }

// The heading from T's, within +-180 deg: std::remainder by 360, without its
// cost where one turn added or taken gives the same (both exact there).
double headingFrom(double deg, double tDeg) {
  const double d = deg - tDeg;
  if (std::abs(d) <= 180) return d;
  // A heading of 350 against 10 gives 340 and so -20; 10 against 350 gives -340 and so 20.
  if (d > 180 && d < 540) return d - 360;
  if (d < -180 && d > -540) return d + 360;
  return std::remainder(d, 360.0);
}

// T's row with its heading's axes, worked out once for all the rows after it.
struct Reference {
  // Held by reference, so the trace must outlive this object.
  const loop::TraceRow& t;
  double c, s;
  explicit Reference(const loop::TraceRow& row)
      : t(row), c(std::cos(row.headingDeg * flight::kDegree)), s(std::sin(row.headingDeg * flight::kDegree)) {}
};

// A row against the reference row T: each banded figure, signed.
struct Offsets {
  double height, heading, longitudinal, lateral;
};
Offsets offsets(const Reference& ref, const loop::TraceRow& r) {
  // The move north and east is turned into T's heading axes: with T heading 90 deg (c 0, s 1), 3
  // to the east is 3 longitudinal, and 3 to the north is -3 lateral, to the left. Height alone is
  // not taken from T but from the hover height the unit holds in the same row.
  const double dn = r.north - ref.t.north, de = r.east - ref.t.east;
  return {r.heightFt - r.unit.hoverHeightFt, headingFrom(r.headingDeg, ref.t.headingDeg), dn * ref.c + de * ref.s,
          -dn * ref.s + de * ref.c};
}

// The first figure of row r outside `b` against T, in the bands' order; each
// worked out only once those before it hold (the search asks this of every
// row of every candidate T).
Break outside(const Reference& ref, const loop::TraceRow& r, const Bands& b) {
  const double height = r.heightFt - r.unit.hoverHeightFt;
  // The 0 holds the place of the break's time, which firstBreak fills in because only it knows the
  // row's index.
  if (std::abs(height) > b.heightFt) return {Figure::height, 0, height};
  const double heading = headingFrom(r.headingDeg, ref.t.headingDeg);
  if (std::abs(heading) > b.headingDeg) return {Figure::heading, 0, heading};
  const double dn = r.north - ref.t.north, de = r.east - ref.t.east;
  const double longitudinal = dn * ref.c + de * ref.s;
  if (std::abs(longitudinal) > b.longitudinalFt) return {Figure::longitudinal, 0, longitudinal};
  const double lateral = -dn * ref.s + de * ref.c;
  if (std::abs(lateral) > b.lateralFt) return {Figure::lateral, 0, lateral};
  return {};
}

// The rows judged and their times: t0 is the engagement's moment.
struct Judged {
  const std::vector<loop::TraceRow>& trace;
  // The rows judged run from e up to, but not including, end.
  std::size_t e, end;
  double t0, frame;
  double after(std::size_t i) const { return trace[i].time - t0; }
  // The last row of the 30 s from row i; end when the rows judged end first.
  std::size_t windowEnd(std::size_t i) const {
    std::size_t k = i;
    while (k < end && trace[k].time <= trace[i].time + kHoldWindowS + 1e-9) ++k;
    return k;
  }
  bool complete(std::size_t i) const {
    // Half a frame of slack lets a run count whose last row falls just short of the mark: with
    // frames of 0.1 s, a last row 29.96 s after row i is enough, one at 29.9 s is not. Testing end
    // > i first also keeps end - 1 from wrapping at zero.
    return end > i && trace[end - 1].time >= trace[i].time + kHoldWindowS - frame / 2;
  }
};

// Where the 30 s from row i first leave `b`; figure none: they hold.
Break firstBreak(const Judged& s, std::size_t i, const Bands& b) {
  const Reference ref(s.trace[i]);
  // The window's end found on the way, as windowEnd finds it: most windows
  // break long before it.
  const double last = s.trace[i].time + kHoldWindowS + 1e-9;
  // Starts at row i itself: its heading and position offsets are zero there, but its height may
  // already be outside the band, which rules it out as T at once.
  for (std::size_t j = i; j < s.end && s.trace[j].time <= last; ++j) {
    Break br = outside(ref, s.trace[j], b);
    if (br.figure != Figure::none) {
      br.atS = s.after(j);
      return br;
    }
  }
  return {};
}

// The earliest row within `limitS` of engagement whose whole 30 s stay in
// `b`; end when none.
std::size_t earliest(const Judged& s, const Bands& b, double limitS) {
  // The first row without a complete window ends the search, as the rows after it have even less
  // time left.
  for (std::size_t i = s.e; i < s.end && s.after(i) <= limitS + 1e-9 && s.complete(i); ++i)
    if (firstBreak(s, i, b).figure == Figure::none) return i;
  return s.end;
}

Bump bumpAt(const std::vector<loop::TraceRow>& trace, std::size_t e) {
  Bump bump;
  // Without a row before engagement there is nothing to compare, so the bump keeps its defaults.
  if (e == 0) return bump;
  const flight::Controls& b = trace[e - 1].controls;
  const flight::Controls& a = trace[e].controls;
  bump.before = {b.elevator, b.aileron, b.rudder, b.throttle};
  bump.first = {a.elevator, a.aileron, a.rudder, a.throttle};
  // The first three controls travel to both sides of zero, the throttle to one side only. The same
  // step therefore counts double on the throttle: a tenth of kAxisFull is 5 percent of the
  // elevator's travel and 10 percent of the throttle's.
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
    LostReason why = LostReason::none;
    // The order decides which reason is reported when one row meets several: attitude goes before
    // speed, and speed before ground.
    if (std::abs(r.pitchDeg) > kLostAttitudeDeg || std::abs(r.rollDeg) > kLostAttitudeDeg)
      why = LostReason::attitude;
    else if (groundSpeedKt(r) > kLostSpeedKt)
      why = LostReason::speed;
    else if (r.heightFt < kLostHeightFt)
      why = LostReason::ground;
    if (why != LostReason::none) {
      f.lost = true;
      f.lostAtS = r.time - t0;
      f.lostReason = why;
      return i;
    }
  }
  return end;
}

// The window's row: T at the best band reached, else the moment in the
// first 8 s that held the adequate bands longest.
std::size_t windowStart(const Judged& s, HoverFigures& f) {
  // Each search runs only if the one before found nothing. The third can only find a row past the
  // adequate time limit, so its stabiliseS rates as beyond while the figures still describe a
  // window that held.
  std::size_t t = earliest(s, kDesired, kDesired.stabiliseS);
  if (t == s.end) t = earliest(s, kAdequate, kAdequate.stabiliseS);
  if (t == s.end) t = earliest(s, kAdequate, s.after(s.end - 1));  // later than adequate allows
  if (t < s.end) {
    f.stabiliseS = s.after(t);
    return t;
  }
  std::size_t best = s.e;
  for (std::size_t i = s.e; i < s.end && s.after(i) <= kAdequate.stabiliseS + 1e-9; ++i) {
    const Break b = firstBreak(s, i, kAdequate);
    // Break times count from engagement, so the latest break wins and a tie keeps the earlier row.
    // Rows whose shortened window ends unbroken are passed over; if no row breaks, best stays at e
    // and f.broke at none.
    if (b.figure != Figure::none && (f.broke.figure == Figure::none || b.atS > f.broke.atS)) f.broke = b, best = i;
  }
  return best;
}

void windowFigures(const Judged& s, std::size_t start, HoverFigures& f) {
  const loop::TraceRow& t = s.trace[start];
  const std::size_t k = s.windowEnd(start);
  f.windowFromS = s.after(start);
  double speedSquares = 0, pitchMean = 0, rollMean = 0;
  std::size_t atLimit[4] = {}, anyAtLimit = 0;
  // Starts from T's own offset, not from zero, so that a hover wholly above or below its height
  // keeps its true span, such as +1 to +3 ft.
  f.altitudeMinFt = f.altitudeMaxFt = t.heightFt - t.unit.hoverHeightFt;
  const Reference ref(t);
  for (std::size_t i = start; i < k; ++i) {
    const loop::TraceRow& r = s.trace[i];
    const Offsets o = offsets(ref, r);
    f.altitudeMinFt = std::min(f.altitudeMinFt, o.height);
    f.altitudeMaxFt = std::max(f.altitudeMaxFt, o.height);
    f.headingDeg = std::max(f.headingDeg, std::abs(o.heading));
    f.longitudinalFt = std::max(f.longitudinalFt, std::abs(o.longitudinal));
    f.lateralFt = std::max(f.lateralFt, std::abs(o.lateral));
    f.driftFt = std::max(f.driftFt, std::hypot(o.longitudinal, o.lateral));
    const double v = groundSpeedKt(r);
    speedSquares += v * v;
    pitchMean += r.pitchDeg, rollMean += r.rollDeg;
    const std::int32_t out[] = {r.controls.elevator, r.controls.aileron, r.controls.rudder, r.controls.throttle};
    bool any = false;
    for (std::size_t a = 0; a < 4; ++a)
      if (out[a] <= kUnitOutputLimits[a].first || out[a] >= kUnitOutputLimits[a].second) ++atLimit[a], any = true;
    // A row counts once however many controls are at a limit: two of them limited in the same 10
    // of 100 rows give 0.1 each, and 0.1 for the saturation share, not 0.2.
    anyAtLimit += any;
  }
  // Never zero, because start lies before the end of the rows judged and its own row belongs to
  // the window.
  const double n = static_cast<double>(k - start);
  // The larger excursion to either side: -2 and +1.5 ft give 2, +1 and +3 ft give 3.
  f.altitudeFt = std::max(-f.altitudeMinFt, f.altitudeMaxFt);
  f.speedRmsKt = std::sqrt(speedSquares / n);
  pitchMean /= n, rollMean /= n;
  // A second pass, since the swing is measured from the window's mean attitude, known only after
  // the first.
  for (std::size_t i = start; i < k; ++i)
    f.attitudeSwingDeg = std::max(
        {f.attitudeSwingDeg, std::abs(s.trace[i].pitchDeg - pitchMean), std::abs(s.trace[i].rollDeg - rollMean)});
  for (std::size_t a = 0; a < 4; ++a) f.atLimitShare[a] = static_cast<double>(atLimit[a]) / n;
  f.saturationShare = static_cast<double>(anyAtLimit) / n;
}

void rateFigures(HoverFigures& f) {
  f.altitudeRating = rate(f.altitudeFt, kDesired.heightFt, kAdequate.heightFt);
  f.headingRating = rate(f.headingDeg, kDesired.headingDeg, kAdequate.headingDeg);
  f.longitudinalRating = rate(f.longitudinalFt, kDesired.longitudinalFt, kAdequate.longitudinalFt);
  f.lateralRating = rate(f.lateralFt, kDesired.lateralFt, kAdequate.lateralFt);
  f.stabiliseRating = f.stabiliseS ? rate(*f.stabiliseS, kDesired.stabiliseS, kAdequate.stabiliseS) : Rating::beyond;
  // Takes the worst rating, which relies on the enumerators rising from desired to beyond.
  f.overall = std::max({f.altitudeRating, f.headingRating, f.longitudinalRating, f.lateralRating, f.stabiliseRating});
  if (!f.windowComplete) f.overall = Rating::beyond;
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
    case Rating::lost:
      return "lost";
  }
  return "?";
}

const char* figureName(Figure f) {
  switch (f) {
    case Figure::none:
      return "none";
    case Figure::height:
      return "height";
    case Figure::heading:
      return "heading";
    case Figure::longitudinal:
      return "longitudinal";
    case Figure::lateral:
      return "lateral";
  }
  return "?";
}

const char* lostReasonText(LostReason r) {
  switch (r) {
    case LostReason::none:
      return "";
    case LostReason::attitude:
      return "attitude beyond 45 deg";
    case LostReason::speed:
      return "ground speed beyond 40 kt";
    case LostReason::ground:
      return "on the ground";
  }
  return "?";
}

// Gives trace.size() when no row is held, which hoverFigures takes as never engaged.
std::size_t firstHeldRow(const std::vector<loop::TraceRow>& trace, std::size_t from) {
  for (std::size_t i = from; i < trace.size(); ++i)
    if (trace[i].holdFlying) return i;
  return trace.size();
}

HoverFigures hoverFigures(const std::vector<loop::TraceRow>& trace, std::size_t e, std::size_t end) {
  HoverFigures f;
  // An end of zero or past the trace means the whole trace.
  if (end == 0 || end > trace.size()) end = trace.size();
  if (e >= end || !trace[e].holdFlying) return f;
  f.engaged = true;
  const double frame = e + 1 < trace.size() ? trace[e + 1].time - trace[e].time : 0;
  // Engagement is timed at the row before the first held one: with rows 0.02 s apart and the first
  // held at 10.00, t0 is 9.98 and that row lies 0.02 s after it. At the trace's start one frame is
  // taken off instead.
  const double t0 = e > 0 ? trace[e - 1].time : trace[e].time - frame;
  f.bump = bumpAt(trace, e);
  end = lostAt(trace, e, end, t0, f);
  // A lost run gets no window: beyond the bump and the loss, its figures stay at their defaults.
  if (f.lost) {
    f.overall = Rating::lost;
    return f;
  }
  const Judged s{trace, e, end, t0, frame};
  f.windowComplete = s.complete(e);
  const std::size_t start = windowStart(s, f);
  windowFigures(s, start, f);
  rateFigures(f);
  return f;
}

std::string stableText(const HoverFigures& f) {
  if (f.stabiliseS) return format("stable after %.1f s", *f.stabiliseS);
  if (f.broke.figure == Figure::none) return "never stable";
  const bool deg = f.broke.figure == Figure::heading;
  // The band named must be the adequate one, as windowStart records breaks against kAdequate only.
  const double band = f.broke.figure == Figure::height    ? kAdequate.heightFt
                      : f.broke.figure == Figure::heading ? kAdequate.headingDeg
                      : f.broke.figure == Figure::lateral ? kAdequate.lateralFt
                                                          : kAdequate.longitudinalFt;
  return std::string("never stable: ") + figureName(f.broke.figure) +
         format(deg ? " beyond +-%g deg" : " beyond +-%g ft", band) + format(" %.1f s after engagement", f.broke.atS);
}

std::string saturationText(const HoverFigures& f) {
  if (f.saturationShare <= kSaturationShare) return {};
  std::size_t most = 0;
  // Names the control most often at its limit, the earlier one on a tie. kAxisNames must keep the
  // order elevator, aileron, rudder, throttle used when the shares were counted.
  for (std::size_t a = 1; a < 4; ++a)
    if (f.atLimitShare[a] > f.atLimitShare[most]) most = a;
  return format("controls at a limit %.0f %% of the window", 100 * f.saturationShare) + " (" + kAxisNames[most] +
         format(" %.0f %%)", 100 * f.atLimitShare[most]);
}

std::string lostText(const HoverFigures& f) {
  return format("lost %.1f s after engagement", f.lostAtS) + " (" + lostReasonText(f.lostReason) + ")";
}

std::string summary(const HoverFigures& f) {
  // These two cases return first because the window figures below are filled only for a run that
  // engaged and was not lost.
  if (!f.engaged) return "the hold never flew";
  if (f.lost) return lostText(f) + ": lost";
  std::string s = stableText(f) + format(", height %+.1f/", f.altitudeMinFt) + format("%+.1f ft", f.altitudeMaxFt) +
                  format(", heading +-%.1f deg", f.headingDeg) + format(", longitudinal +-%.1f ft", f.longitudinalFt) +
                  format(", lateral +-%.1f ft", f.lateralFt) + format(", attitude +-%.1f deg", f.attitudeSwingDeg) +
                  format(", bump %.1f %%", f.bump.worstPercent);
  const std::string saturation = saturationText(f);
  if (!saturation.empty()) s += "; " + saturation;
  if (!f.windowComplete) s += "; run too short for 30 s";
  return s + ": " + ratingName(f.overall);
}

}  // namespace rig::fly

namespace rig::fly {

Oscillation pitchOscillation(const std::vector<loop::TraceRow>& trace, std::size_t from) {
  Oscillation o;
  // At least four rows are needed from `from` on; with fewer, the defaults go back with found
  // unset.
  if (from + 3 >= trace.size()) return o;
  double mean = 0;
  for (std::size_t i = from; i < trace.size(); ++i) mean += trace[i].pitchDeg;
  mean /= static_cast<double>(trace.size() - from);
  const double last = trace.back().time;
  // The swing of the last 10 s is set whether or not an oscillation is found below.
  for (std::size_t i = from; i < trace.size(); ++i)
    if (trace[i].time >= last - 10) o.lateSwingDeg = std::max(o.lateSwingDeg, std::abs(trace[i].pitchDeg - mean));

  struct Peak {
    double t, v;
  };
  std::vector<Peak> peaks;
  for (std::size_t i = from + 1; i + 1 < trace.size(); ++i) {
    const double a = trace[i - 1].pitchDeg - mean, b = trace[i].pitchDeg - mean, c = trace[i + 1].pitchDeg - mean;
    // Strict on the side before and not on the side after, so a flat top counts once, at its first
    // row: 1, 2, 2, 1 peaks at the first 2.
    const bool peak = (b > a && b >= c && b > 0) || (b < a && b <= c && b < 0);
    if (!peak) continue;
    // Only the swing's turning points: one a side, alternating.
    if (!peaks.empty() && (peaks.back().v > 0) == (b > 0)) {
      // Two peaks in a row on one side belong to the same half swing, and the larger stands for
      // it.
      if (std::abs(b) > std::abs(peaks.back().v)) peaks.back() = {trace[i].time, b};
      continue;
    }
    peaks.push_back({trace[i].time, b});
  }
  std::vector<Peak> used;
  for (const Peak& p : peaks) {
    // Peaks of 0.1, -0.5, 1, -2, 4, -9 and 3 leave 0.5, 1, 2 and 4 in size: the small one is
    // skipped, and the -9 ends the list, so the 3 after it is not used either.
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
  // An exponential swing is a straight line in the logarithm, and its slope is the growth rate per
  // second.
  const double rate = (n * sty - st * sy) / (n * stt - st * st);
  // Neighbouring peaks lie half a period apart. Sizes 0.5, 1, 2 and 4 at 0, 2, 4 and 6 s give 2 *
  // 6 / 3 = 4 s, a slope of ln 2 / 2, and a growth of 4 per cycle; below 1 the swing dies out.
  o.periodS = 2 * (used.back().t - used.front().t) / (n - 1);
  o.growthPerCycle = std::exp(rate * o.periodS);
  return o;
}

}  // namespace rig::fly
