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

constexpr std::int32_t kCyclicLimit = 6000;  // elevator, aileron, rudder
constexpr std::int32_t kThrottleLow = 5000;
constexpr std::int32_t kThrottleHigh = 15000;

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

// Low-pass filtered error and the smoothed trend of it. The step is never 0
// here: a plain quotient.
[[gnu::always_inline]] inline void filter(double act, double set, double& err, double& der, double dt) {
  const double old = err;
  store(err, (act - set) * kErrorNew + old * kErrorOld);
  store(der, (err - old) / dt * kTrendNew + der * kTrendOld);
}

// std::fmax and std::fmin as they answer, without the call: the larger
// (smaller) of two numbers, the second where they are equal, and one that is
// not a number left out.
// (With a not a number and b one, a > b is false: b.)
inline double larger(double a, double b) { return std::isnan(b) ? a : a > b ? a : b; }
inline double smaller(double a, double b) { return std::isnan(b) ? a : a < b ? a : b; }

// The larger of the value and the first bound, then the smaller of that and
// the second; a bound that is not a number is left out.
void limit(double& value, double first, double second) { store(value, smaller(larger(value, first), second)); }

// Finite, and finite and not zero, from the bits: the sign shifted out, a
// finite value lies below the infinities' exponent, and zero below 1.
inline bool finite(double x) { return std::bit_cast<std::uint64_t>(x) << 1 < std::uint64_t{0x7FF} << 53; }
inline bool usable(double x) { return (std::bit_cast<std::uint64_t>(x) << 1) - 1 < (std::uint64_t{0x7FF} << 53) - 1; }

// Not a number, and so not sent, where the gains form no law.
[[gnu::always_inline]] inline double law(double in, double tn, double tv, double der, double err, double kpr) {
  if (!(usable(kpr) & usable(tn) & finite(tv))) return std::numeric_limits<double>::quiet_NaN();
  return (in / tn + tv * der + err) * kpr;
}

// Limited, then truncated toward zero: the limits are whole numbers, so this
// is the truncation limited.
[[gnu::always_inline]] inline void send(const Host& host, std::uint32_t event, double output, std::int32_t low,
                                       std::int32_t high) {
  if (!std::isfinite(output)) return;
  std::int32_t value;
  if (output < low) {
    value = low;
  } else if (output > high) {
    value = high;
  } else {
    value = static_cast<std::int32_t>(output);
  }
  host.send(event, value);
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

  filter(ActForward, SetForward, ErrForward, DerForward, dt);
  store(IntForward, IntForward + ErrForward * dt);
  if (std::fabs(DerForward) > kTrendLimit) IntForward = 0;

  filter(ActRight, SetRight, ErrRight, DerRight, dt);
  store(IntRight, IntRight + ErrRight * dt);
  if (std::fabs(DerRight) > kTrendLimit) IntRight = 0;

  store(ActUp, climbVar.value * kFeetToMetres);
  filter(ActUp, SetUp, ErrUp, DerUp, dt);
  store(IntUp, IntUp + ErrUp * dt);
  limit(IntUp, quotient(kThrottleHigh * TnUp, KprUp), quotient(kThrottleLow * TnUp, KprUp));

  store(ActTurn, turnVar.value * kRawTurnToDegrees);
  filter(ActTurn, SetTurn, ErrTurn, DerTurn, dt);
  if (std::fabs(DerTurn) < kTrendLimit) store(IntTurn, IntTurn + ErrTurn * dt);
  limit(IntTurn, quotient(-kCyclicLimit * TnTurn, KprTurn),
        quotient(kCyclicLimit * TnTurn, KprTurn));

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
  const double turn = law(IntTurn, TnTurn, TvTurn, DerTurn, ErrTurn, KprTurn);
  const double right = law(IntRight, TnRight, TvRight, DerRight, ErrRight, KprRight);
  const double forward = law(IntForward, TnForward, TvForward, DerForward, ErrForward, KprForward);
  const double up = law(IntUp, TnUp, TvUp, DerUp, ErrUp, KprUp);
  const Host host;
  send(host, event::rudderAxis, turn, -kCyclicLimit, kCyclicLimit);
  send(host, event::aileronAxis, right, -kCyclicLimit, kCyclicLimit);
  send(host, event::elevatorAxis, forward, -kCyclicLimit, kCyclicLimit);
  send(host, event::throttleAxis, up, kThrottleLow, kThrottleHigh);

  const double pitch = host.lookedUp(var::pitch);
  if (pitch > kPitchLimit) host.send(event::elevatorAxis, -kCyclicLimit);
  if (pitch < -kPitchLimit) host.send(event::elevatorAxis, kCyclicLimit);
}

}  // namespace kestrel
