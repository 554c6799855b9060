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

// Low-pass filtered error and the smoothed trend of it.
void filter(double act, double set, double& err, double& der, double dt) {
  const double old = err;
  store(err, (act - set) * kErrorNew + old * kErrorOld);
  store(der, quotient(err - old, dt) * kTrendNew + der * kTrendOld);
}

// The larger of the value and the first bound, then the smaller of that and
// the second; a bound that is not a number is left out.
void limit(double& value, double first, double second) {
  store(value, std::fmin(std::fmax(value, first), second));
}

bool lawFormed(double kpr, double tn, double tv) {
  return std::isfinite(kpr) && kpr != 0 && std::isfinite(tn) && tn != 0 && std::isfinite(tv);
}

// Not a number, and so not sent, where the gains form no law.
double law(double in, double tn, double tv, double der, double err, double kpr) {
  if (!lawFormed(kpr, tn, tv)) return std::numeric_limits<double>::quiet_NaN();
  return (in / tn + tv * der + err) * kpr;
}

void send(std::uint32_t event, double output, std::int32_t low, std::int32_t high) {
  if (!std::isfinite(output)) return;
  double value = std::trunc(output);
  if (value < low) value = low;
  if (value > high) value = high;
  sendKeyEvent(event, static_cast<std::int32_t>(value));
}

}  // namespace

void setUpFromHeight() {
  const double height = lookedUp(var::heightAboveGround);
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

void controlStep() {
  const double previous = timeVar.value;
  lookup(timeVar);
  const double dt = timeVar.value - previous;
  if (dt == 0) return;

  const double rotorSpeed = lookedUp(var::rotorSpeed);
  if (systemOn != 0 && hoverEngaged != 0 && rotorSpeed > kRotorSpeedEngaged) {
    setUpFromHeight();
  } else {
    hoverEngaged = 0;
  }

  lookup(headingVar);
  lookup(northVar);
  lookup(eastVar);
  const double north = northVar.value * kFeetToMetres;
  const double east = eastVar.value * kFeetToMetres;
  const double a = headingVar.value * kDegreesToRadians;
  const double cosA = trig::cosine(a), sinA = trig::sine(a);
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

  lookup(climbVar);
  store(ActUp, climbVar.value * kFeetToMetres);
  filter(ActUp, SetUp, ErrUp, DerUp, dt);
  store(IntUp, IntUp + ErrUp * dt);
  limit(IntUp, quotient(kThrottleHigh * TnUp, KprUp), quotient(kThrottleLow * TnUp, KprUp));

  lookup(turnVar);
  store(ActTurn, turnVar.value * kRawTurnToDegrees);
  filter(ActTurn, SetTurn, ErrTurn, DerTurn, dt);
  if (std::fabs(DerTurn) < kTrendLimit) store(IntTurn, IntTurn + ErrTurn * dt);
  limit(IntTurn, quotient(-kCyclicLimit * TnTurn, KprTurn),
        quotient(kCyclicLimit * TnTurn, KprTurn));

  if (hoverEngaged != 0) return;

  // Bumpless preset: each integral term, Kpr * Int / Tn, becomes the control
  // position the host has now.
  const double aileron = lookedUp(var::aileronPosition);
  const double elevator = lookedUp(var::elevatorPosition);
  const double rudder = lookedUp(var::rudderPosition);
  const double throttle = lookedUp(var::throttlePosition);
  store(IntTurn, quotient(TnTurn * rudder, KprTurn));
  store(IntRight, quotient(TnRight * aileron, KprRight));
  store(IntForward, quotient(TnForward * elevator, KprForward));
  store(IntUp, quotient(TnUp * throttle, KprUp));
}

void outputStep() {
  if (hoverEngaged == 0) return;
  send(event::rudderAxis, law(IntTurn, TnTurn, TvTurn, DerTurn, ErrTurn, KprTurn), -kCyclicLimit,
       kCyclicLimit);
  send(event::aileronAxis, law(IntRight, TnRight, TvRight, DerRight, ErrRight, KprRight), -kCyclicLimit,
       kCyclicLimit);
  send(event::elevatorAxis, law(IntForward, TnForward, TvForward, DerForward, ErrForward, KprForward),
       -kCyclicLimit, kCyclicLimit);
  send(event::throttleAxis, law(IntUp, TnUp, TvUp, DerUp, ErrUp, KprUp), kThrottleLow, kThrottleHigh);

  const double pitch = lookedUp(var::pitch);
  if (pitch > kPitchLimit) sendKeyEvent(event::elevatorAxis, -kCyclicLimit);
  if (pitch < -kPitchLimit) sendKeyEvent(event::elevatorAxis, kCyclicLimit);
}

}  // namespace kestrel
