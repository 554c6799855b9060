// The hover-hold controller: four filtered PID laws on the helicopter's
// body-frame velocities, the bumpless preset and the axis outputs.
//
// Values from the host and gains from the parameter text are used as they
// come, with these guards so that nothing undefined or lasting comes of a
// zero or non-finite one:
//   - no division by zero is made; a quotient by zero is taken as its IEEE
//     value (an infinity, or not a number for 0/0);
//   - a controller value is only ever replaced by a finite one: a step whose
//     result is not finite leaves that value as it was (else one bad sample
//     would stay in the recursive filters for good); an infinite height
//     error still sets the climb set-point to its limit;
//   - an axis whose Kpr or Tn is zero or not finite, or whose Tv is not
//     finite, has no law and sends nothing, whatever its integral holds: a
//     Kpr of 0 would send 0 every frame, for Up the collective's floor. The
//     other axes fly on;
//   - an output that is not finite is not sent, and a finite one is limited
//     before it becomes an integer.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "host/variables.h"
#include "kestrel/lanes.h"
#include "kestrel/limits.h"
#include "kestrel/state.h"
#include "kestrel/trig.h"
#include "kestrel/units.h"

namespace kestrel {
namespace {

namespace event = gauge::event;
namespace var = gauge::var;

constexpr double kErrorOld = 0.55;
constexpr double kErrorNew = 1 - kErrorOld;
constexpr double kTrendOld = 0.7;
constexpr double kTrendNew = 1 - kTrendOld;
static_assert(kErrorNew == 0.44999999999999996 && kTrendNew == 0.30000000000000004);
constexpr double kTrendLimit = 0.5;

// The hold flies only on a turning rotor: at 20 % of its rated speed or less
// it lets go.
constexpr double kRotorSpeedEngaged = 20;
constexpr double kClimbPerFoot = 0.25;   // m/s of climb per foot of height error
constexpr double kClimbLimit = 2;
constexpr double kPitchLimit = 10;

double quotient(double n, double d) {
  if (d != 0) return n / d;
  if (std::isnan(n) || n == 0) return std::numeric_limits<double>::quiet_NaN();
  return std::signbit(n) != std::signbit(d) ? -HUGE_VAL : HUGE_VAL;
}

void store(double& value, double result) {
  if (std::isfinite(result)) value = result;
}

double lookedUp(std::int32_t id) {
  gauge::ModuleVar var{id, 0, 0.0};
  lookup(var);
  return var.value;
}

// The host's lookup and key event as the import slot holds them when a step
// begins (absent: the lookup leaves the record, the event goes nowhere),
// read once for the dozen calls of the step.
class Host {
 public:
  Host() {
    if (const gauge::PanelServices* s = gauge::services()) {
      lookup_ = s->variableLookup;
      key_ = s->keyEvent;
    }
  }
  void lookup(gauge::ModuleVar& var) const {
    if (lookup_ != nullptr) lookup_(&var);
  }
  double lookedUp(std::int32_t id) const {
    gauge::ModuleVar var{id, 0, 0.0};
    lookup(var);
    return var.value;
  }
  void send(std::uint32_t id, std::int32_t value) const {
    if (key_ != nullptr) key_(id, static_cast<std::uint32_t>(value));
  }

 private:
  decltype(gauge::PanelServices::variableLookup) lookup_ = nullptr;
  decltype(gauge::PanelServices::keyEvent) key_ = nullptr;
};

// Finite, and finite and not zero, from the bits: the sign shifted out, a
// finite value lies below the infinities' exponent, and zero below 1.
inline bool finite(double x) { return std::bit_cast<std::uint64_t>(x) << 1 < std::uint64_t{0x7FF} << 53; }
inline bool usable(double x) { return (std::bit_cast<std::uint64_t>(x) << 1) - 1 < (std::uint64_t{0x7FF} << 53) - 1; }

// Not a number, and so not sent, where the gains form no law.
[[gnu::always_inline]] inline double law(double in, double tn, double tv, double der, double err, double kpr) {
  if (!(usable(kpr) & usable(tn) & finite(tv))) return std::numeric_limits<double>::quiet_NaN();
  return (in / tn + tv * der + err) * kpr;
}

// law() for the two axes from `at` on: both lanes at once where both form
// a law.
[[gnu::always_inline]] inline lanes::Pair laws(int at) {
  using namespace lanes;
  const Pair kpr = _mm_load_pd(&kprGains.of[at]), tn = _mm_load_pd(&tnGains.of[at]);
  const Pair tv = _mm_load_pd(&tvGains.of[at]);
  const Pair zero = _mm_setzero_pd();
  const Pair formed = _mm_and_pd(_mm_and_pd(_mm_and_pd(finiteMask(kpr), _mm_cmpneq_pd(kpr, zero)),
                                            _mm_and_pd(finiteMask(tn), _mm_cmpneq_pd(tn, zero))),
                                 finiteMask(tv));
  const Pair in = _mm_load_pd(&integrals.of[at]), der = _mm_load_pd(&trends.of[at]);
  const Pair err = _mm_load_pd(&errors.of[at]);
  if (all(formed)) return _mm_mul_pd(_mm_add_pd(_mm_add_pd(_mm_div_pd(in, tn), _mm_mul_pd(tv, der)), err), kpr);
  return pair(law(first(in), first(tn), first(tv), first(der), first(err), first(kpr)),
              law(second(in), second(tn), second(tv), second(der), second(err), second(kpr)));
}

// What an output sends: limited, then truncated toward zero (the limits are
// whole numbers, so this is the truncation limited); kSilent for one that is
// not finite and so not sent. All four are made before the first call, so
// that no double is held across one.
constexpr std::int64_t kSilent = INT64_MIN;
[[gnu::always_inline]] inline std::int64_t sent(double output, std::int32_t low, std::int32_t high) {
  if (!std::isfinite(output)) return kSilent;
  if (output < low) return low;
  if (output > high) return high;
  return static_cast<std::int32_t>(output);
}

inline void send(const Host& host, std::uint32_t event, std::int64_t value) {
  if (value != kSilent) host.send(event, static_cast<std::int32_t>(value));
}

}  // namespace

namespace {

// SetUp from the height above ground in metres.
void climbFromHeight(double height) {
  const double x = (hoverHeight - height * kMetresToFeet) * kClimbPerFoot;
  if (std::isnan(x)) return;  // SetUp keeps its value
  if (x < -kClimbLimit) {
    SetUp = -kClimbLimit;
  } else if (x >= kClimbLimit) {
    SetUp = kClimbLimit;
  } else {
    SetUp = x;
  }
}

using lanes::Pair;

// The low-pass filtered errors and their smoothed trends of the two axes
// from `at` on, stored and returned. The step is never 0 here: a plain
// quotient.
struct Filtered {
  Pair err, der;
};
[[gnu::always_inline]] inline Filtered filter(int at, Pair dt) {
  using namespace lanes;
  const Pair old = _mm_load_pd(&errors.of[at]);
  const Pair act = _mm_load_pd(&actuals.of[at]);
  // The set-points are stored one at a time (the joystick, the clicks, the
  // climb law): read one at a time, so that each read is served from the
  // store before it rather than waiting for it to reach the cache.
  const Pair set = _mm_loadh_pd(_mm_load_sd(&setPoints.of[at]), &setPoints.of[at + 1]);
  const Pair err = stored(old, _mm_add_pd(_mm_mul_pd(_mm_sub_pd(act, set), both(kErrorNew)),
                                          _mm_mul_pd(old, both(kErrorOld))));
  _mm_store_pd(&errors.of[at], err);
  const Pair trend = _mm_load_pd(&trends.of[at]);
  const Pair der = stored(trend, _mm_add_pd(_mm_mul_pd(_mm_div_pd(_mm_sub_pd(err, old), dt), both(kTrendNew)),
                                            _mm_mul_pd(trend, both(kTrendOld))));
  _mm_store_pd(&trends.of[at], der);
  return {err, der};
}

// Forward and Right: integrated, the integral dropped while the trend is
// beyond its limit.
void forwardAndRight(double dt) {
  static_assert(kRight == kForward + 1);
  const Pair step = lanes::both(dt);
  const Filtered f = filter(kForward, step);
  const Pair integral = _mm_load_pd(&integrals.of[kForward]);
  const Pair summed = lanes::stored(integral, _mm_add_pd(integral, _mm_mul_pd(f.err, step)));
  const Pair steep = _mm_cmpgt_pd(lanes::magnitude(f.der), lanes::both(kTrendLimit));
  _mm_store_pd(&integrals.of[kForward], _mm_andnot_pd(steep, summed));
}

// quotient() of two lanes.
inline Pair quotients(Pair n, Pair d) {
  if (lanes::all(_mm_cmpneq_pd(d, _mm_setzero_pd()))) return _mm_div_pd(n, d);
  return lanes::pair(quotient(lanes::first(n), lanes::first(d)), quotient(lanes::second(n), lanes::second(d)));
}

// The larger of the value and the first bound, then the smaller of that and
// the second, as std::fmax and std::fmin answer (the bound where they are
// equal, a bound that is not a number left out); stored.
inline Pair limited(Pair value, Pair firstBound, Pair secondBound) {
  using namespace lanes;
  const Pair larger = pick(_mm_or_pd(notANumber(firstBound), _mm_cmpgt_pd(value, firstBound)), value, firstBound);
  const Pair smaller =
      pick(_mm_or_pd(notANumber(secondBound), _mm_cmplt_pd(larger, secondBound)), larger, secondBound);
  return stored(value, smaller);
}

// Up and Turn: Turn integrates only while its trend is within the limit;
// both integrals are limited to what the output can use.
void upAndTurn(double dt) {
  using namespace lanes;
  static_assert(kTurn == kUp + 1);
  const Pair act = _mm_load_pd(&actuals.of[kUp]);
  _mm_store_pd(&actuals.of[kUp], stored(act, _mm_mul_pd(pair(climbVar.value, turnVar.value),
                                                        pair(kFeetToMetres, kRawTurnToDegrees))));
  const Pair step = both(dt);
  const Filtered f = filter(kUp, step);
  const Pair integral = _mm_load_pd(&integrals.of[kUp]);
  const Pair summed = _mm_add_pd(integral, _mm_mul_pd(f.err, step));
  const Pair always = _mm_castsi128_pd(_mm_set_epi64x(0, -1));  // Up's lane
  const Pair level = _mm_cmplt_pd(magnitude(f.der), both(kTrendLimit));
  const Pair integrates = _mm_and_pd(_mm_or_pd(level, always), finiteMask(summed));
  const Pair next = all(integrates) ? summed : pick(integrates, summed, integral);
  const Pair kpr = _mm_load_pd(&kprGains.of[kUp]), tn = _mm_load_pd(&tnGains.of[kUp]);
  const Pair firstBound = quotients(_mm_mul_pd(pair(kThrottleHigh, -kCyclicLimit), tn), kpr);
  const Pair secondBound = quotients(_mm_mul_pd(pair(kThrottleLow, kCyclicLimit), tn), kpr);
  _mm_store_pd(&integrals.of[kUp], limited(next, firstBound, secondBound));
}

}  // namespace

void setUpFromHeight() { climbFromHeight(lookedUp(var::heightAboveGround)); }

void controlStep() {
  const Host host;
  const double previous = timeVar.value;
  host.lookup(timeVar);
  const double dt = timeVar.value - previous;
  if (dt == 0) return;

  // What the step reads from the host, in the order it is looked up, before
  // any of the arithmetic: no value of that is then held across a call.
  const double rotorSpeed = host.lookedUp(var::rotorSpeed);
  const bool holding = systemOn != 0 && hoverEngaged != 0 && rotorSpeed > kRotorSpeedEngaged;
  const double height = holding ? host.lookedUp(var::heightAboveGround) : 0;
  host.lookup(headingVar);
  host.lookup(northVar);
  host.lookup(eastVar);
  host.lookup(climbVar);
  host.lookup(turnVar);
  // The controls' positions for the preset, while the hold is not engaged.
  double aileron = 0, elevator = 0, rudder = 0, throttle = 0;
  if (!holding) {
    aileron = host.lookedUp(var::aileronPosition);
    elevator = host.lookedUp(var::elevatorPosition);
    rudder = host.lookedUp(var::rudderPosition);
    throttle = host.lookedUp(var::throttlePosition);
  }

  if (holding) {
    climbFromHeight(height);
  } else {
    hoverEngaged = 0;
  }

  const double north = northVar.value * kFeetToMetres;
  const double east = eastVar.value * kFeetToMetres;
  const double a = headingVar.value * kDegreesToRadians;
  double sinA, cosA;
  trig::sineCosine(a, sinA, cosA);
  const double forward = north * cosA + east * sinA;
  const double right = east * cosA - north * sinA;
  if (std::isfinite(forward) && std::isfinite(right)) {
    ActForward = forward;
    ActRight = right;
  }

  forwardAndRight(dt);
  upAndTurn(dt);

  if (holding) return;

  // Bumpless preset: each integral term, Kpr * Int / Tn, becomes the control
  // position the host has now.
  store(IntTurn, quotient(TnTurn * rudder, KprTurn));
  store(IntRight, quotient(TnRight * aileron, KprRight));
  store(IntForward, quotient(TnForward * elevator, KprForward));
  store(IntUp, quotient(TnUp * throttle, KprUp));
}

void outputStep() {
  if (hoverEngaged == 0) return;
  // All four laws first, then the events.
  static_assert(kRight == kForward + 1 && kTurn == kUp + 1);
  const lanes::Pair forwardRight = laws(kForward);
  const lanes::Pair upTurn = laws(kUp);
  const std::int64_t rudder = sent(lanes::second(upTurn), -kCyclicLimit, kCyclicLimit);
  const std::int64_t aileron = sent(lanes::second(forwardRight), -kCyclicLimit, kCyclicLimit);
  const std::int64_t elevator = sent(lanes::first(forwardRight), -kCyclicLimit, kCyclicLimit);
  const std::int64_t throttle = sent(lanes::first(upTurn), kThrottleLow, kThrottleHigh);
  const Host host;
  send(host, event::rudderAxis, rudder);
  send(host, event::aileronAxis, aileron);
  send(host, event::elevatorAxis, elevator);
  send(host, event::throttleAxis, throttle);

  const double pitch = host.lookedUp(var::pitch);
  if (pitch > kPitchLimit) host.send(event::elevatorAxis, -kCyclicLimit);
  if (pitch < -kPitchLimit) host.send(event::elevatorAxis, kCyclicLimit);
}

}  // namespace kestrel
