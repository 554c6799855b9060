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
#include <iterator>
#include <limits>

#include "host/variables.h"
#include "kestrel/face.h"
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

// ------------------------------------------------------------ the laws

// What a steep trend does to an axis's integral.
enum class Steep {
  integrates,  // nothing: the integral runs on
  drops,       // integrated, then 0 while |Der| > 0.5
  holds,       // integrated only while |Der| < 0.5
};

// Whether an axis's integral is kept to what its output can use, Kpr * Int /
// Tn within the output's limits: Int is raised to the bound of one limit
// (that limit times Tn / Kpr), then cut to the bound of the other. The first
// is the lower bound for the base gains' sign of Kpr; with Kpr of the other
// sign the integral is the second bound, whatever it held.
enum class Limit { none, lowFirst, highFirst };

// An axis's law: how its integral runs, the outputs it can send and where.
struct AxisLaw {
  Axis axis;
  Steep steep;
  Limit limit;
  std::int32_t low, high;  // the output's limits
  std::uint32_t event;
};

// In the order of Axis.
constexpr AxisLaw kLaws[] = {
    {kForward, Steep::drops, Limit::none, -kCyclicLimit, kCyclicLimit, event::elevatorAxis},
    {kRight, Steep::drops, Limit::none, -kCyclicLimit, kCyclicLimit, event::aileronAxis},
    {kUp, Steep::integrates, Limit::highFirst, kThrottleLow, kThrottleHigh, event::throttleAxis},
    {kTurn, Steep::holds, Limit::lowFirst, -kCyclicLimit, kCyclicLimit, event::rudderAxis},
};
static_assert(std::size(kLaws) == kAxes);
constexpr bool inAxisOrder() {
  for (int a = 0; a < kAxes; ++a)
    if (kLaws[a].axis != a) return false;
  return true;
}
static_assert(inAxisOrder());

// ------------------------------------------------------------ the guards

double quotient(double n, double d) {
  if (d != 0) return n / d;
  if (std::isnan(n) || n == 0) return std::numeric_limits<double>::quiet_NaN();
  return std::signbit(n) != std::signbit(d) ? -HUGE_VAL : HUGE_VAL;
}

void store(double& value, double result) {
  if (std::isfinite(result)) value = result;
}

// The larger (smaller) of two numbers as std::fmax (std::fmin) answers, without
// the call: the second where they are equal, and one that is not a number
// left out. (With a not a number and b one, a > b is false: b.)
double larger(double a, double b) { return std::isnan(b) ? a : a > b ? a : b; }
double smaller(double a, double b) { return std::isnan(b) ? a : a < b ? a : b; }

// Whether the gains form a law: Kpr and Tn finite and not zero, Tv finite.
bool formsLaw(const AxisGains& g) {
  return std::isfinite(g.kpr) && g.kpr != 0 && std::isfinite(g.tn) && g.tn != 0 && std::isfinite(g.tv);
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

// ------------------------------------------------------------ one axis

// One frame of an axis's law: the low-pass filtered error, its smoothed
// trend, the integral. The step is never 0 here: a plain quotient. Inlined
// with its row of kLaws, so that the tests of the row fold away.
[[gnu::always_inline]] inline void stepAxis(const AxisLaw& law, double dt) {
  AxisState& a = axes[law.axis];
  const AxisGains& g = axisGains[law.axis];
  const double old = a.err;
  store(a.err, (a.act - a.set) * kErrorNew + old * kErrorOld);
  store(a.der, (a.err - old) / dt * kTrendNew + a.der * kTrendOld);
  if (law.steep != Steep::holds || std::fabs(a.der) < kTrendLimit) store(a.integral, a.integral + a.err * dt);
  if (law.steep == Steep::drops && std::fabs(a.der) > kTrendLimit) a.integral = 0;
  if (law.limit != Limit::none) {
    const bool lowFirst = law.limit == Limit::lowFirst;
    const double first = quotient((lowFirst ? law.low : law.high) * g.tn, g.kpr);
    const double second = quotient((lowFirst ? law.high : law.low) * g.tn, g.kpr);
    store(a.integral, smaller(larger(a.integral, first), second));
  }
}

// Bumpless preset: each integral term, Kpr * Int / Tn, becomes the control
// position the host has now (by axis), not limited.
void presetIntegrals(const double (&positions)[kAxes]) {
  for (int i = 0; i < kAxes; ++i) store(axes[i].integral, quotient(axisGains[i].tn * positions[i], axisGains[i].kpr));
}

// What an axis's output sends: its law (Int / Tn + Tv * Der + Err) * Kpr,
// limited, then truncated toward zero (the limits are whole numbers, so this
// is the truncation limited). kSilent where the gains form no law or the
// output is not finite: nothing is sent.
constexpr std::int64_t kSilent = INT64_MIN;
[[gnu::always_inline]] inline std::int64_t sent(const AxisLaw& law) {
  const AxisState& a = axes[law.axis];
  const AxisGains& g = axisGains[law.axis];
  if (!formsLaw(g)) return kSilent;
  const double output = (a.integral / g.tn + g.tv * a.der + a.err) * g.kpr;
  if (!std::isfinite(output)) return kSilent;
  if (output < law.low) return law.low;
  if (output > law.high) return law.high;
  return static_cast<std::int32_t>(output);
}

void send(const Host& host, const AxisLaw& law, std::int64_t value) {
  if (value != kSilent) host.send(law.event, static_cast<std::int32_t>(value));
}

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
  double positions[kAxes] = {};
  if (!holding) {
    positions[kRight] = host.lookedUp(var::aileronPosition);
    positions[kForward] = host.lookedUp(var::elevatorPosition);
    positions[kTurn] = host.lookedUp(var::rudderPosition);
    positions[kUp] = host.lookedUp(var::throttlePosition);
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

  store(ActUp, climbVar.value * kFeetToMetres);
  store(ActTurn, turnVar.value * kRawTurnToDegrees);

  stepAxis(kLaws[kForward], dt);
  stepAxis(kLaws[kRight], dt);
  stepAxis(kLaws[kUp], dt);
  stepAxis(kLaws[kTurn], dt);

  if (!holding) presetIntegrals(positions);
}

void outputStep() {
  if (hoverEngaged == 0) return;
  // All four laws first, then the events: no double is held across a call.
  const std::int64_t rudder = sent(kLaws[kTurn]);
  const std::int64_t aileron = sent(kLaws[kRight]);
  const std::int64_t elevator = sent(kLaws[kForward]);
  const std::int64_t throttle = sent(kLaws[kUp]);
  const Host host;
  send(host, kLaws[kTurn], rudder);
  send(host, kLaws[kRight], aileron);
  send(host, kLaws[kForward], elevator);
  send(host, kLaws[kUp], throttle);

  const double pitch = host.lookedUp(var::pitch);
  if (pitch > kPitchLimit) host.send(event::elevatorAxis, -kCyclicLimit);
  if (pitch < -kPitchLimit) host.send(event::elevatorAxis, kCyclicLimit);
}

}  // namespace kestrel
