#include "rig/flight/model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>

#include "rig/flight/units.h"

namespace rig::flight {
namespace {

namespace var = gauge::var;
namespace event = gauge::event;

constexpr double kGravity = 9.80665;
constexpr double kTurnUnitsPerDeg = 65536.0 / 360.0;
// The ball's tube: full scale 127 is 9 degrees of the apparent vertical.
constexpr double kBallFull = 127, kBallFullDeg = 9;
// A step longer than this is a stalled or broken caller, not a frame.
constexpr double kLongestStep = 60;
// Net upward acceleration that lifts the skids; a hair above 0 so that the
// exact trim collective stays sitting.
constexpr double kLiftOff = 1e-9;
// Model times this close count as one: a frame that ends a hair past a gust
// tick leaves the tick to the next frame, which crosses it at its start.
constexpr double kTickSlack = 1e-9;

// Engine, % Ng: flight idle with the rotor governed at 100 % and flat pitch,
// the hover at trim collective, topping. Light-off at 15 % on the starter.
constexpr double kNgIdle = 68, kNgHover = 98.6, kNgMax = 105, kNgStarter = 25, kNgLightOff = 15;
// The rotor's clutch takes up between these Ng figures.
constexpr double kNgClutchIn = 20;
constexpr double kEngineLeverIdle = 5461;  // a third of the lever: the start detent

using Vec3 = std::array<double, 3>;

// Two doubles in one register: lane by lane the same arithmetic as two
// scalars, in half the instructions.
typedef double Pair __attribute__((vector_size(16)));
inline Pair pairAt(const double* p) {
  Pair v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void putPair(double* p, Pair v) { std::memcpy(p, &v, sizeof v); }
using Dcm = std::array<Vec3, 3>;  // body to NED, rows NED

// Exact for a quaternion of any length, so the RK4 stages need no normalising.
inline Dcm dcm(double q0, double q1, double q2, double q3) {
  const double s = 2 / (q0 * q0 + q1 * q1 + q2 * q2 + q3 * q3);
  return {{{1 - s * (q2 * q2 + q3 * q3), s * (q1 * q2 - q0 * q3), s * (q1 * q3 + q0 * q2)},
           {s * (q1 * q2 + q0 * q3), 1 - s * (q1 * q1 + q3 * q3), s * (q2 * q3 - q0 * q1)},
           {s * (q1 * q3 - q0 * q2), s * (q2 * q3 + q0 * q1), 1 - s * (q1 * q1 + q2 * q2)}}};
}

inline Vec3 toNed(const Dcm& c, const Vec3& b) {
  return {c[0][0] * b[0] + c[0][1] * b[1] + c[0][2] * b[2],
          c[1][0] * b[0] + c[1][1] * b[1] + c[1][2] * b[2],
          c[2][0] * b[0] + c[2][1] * b[1] + c[2][2] * b[2]};
}

inline Vec3 toBody(const Dcm& c, const Vec3& n) {
  return {c[0][0] * n[0] + c[1][0] * n[1] + c[2][0] * n[2],
          c[0][1] * n[0] + c[1][1] * n[1] + c[2][1] * n[2],
          c[0][2] * n[0] + c[1][2] * n[1] + c[2][2] * n[2]};
}

std::array<double, 4> quaternion(double roll, double pitch, double heading) {
  const double cr = std::cos(roll / 2), sr = std::sin(roll / 2);
  const double cp = std::cos(pitch / 2), sp = std::sin(pitch / 2);
  const double ch = std::cos(heading / 2), sh = std::sin(heading / 2);
  return {cr * cp * ch + sr * sp * sh, sr * cp * ch - cr * sp * sh, cr * sp * ch + sr * cp * sh,
          cr * cp * sh - sr * sp * ch};
}

double wrapDegrees(double d) {
  d = std::fmod(d, 360.0);
  if (d < 0) d += 360.0;
  return d >= 360.0 ? 0.0 : d;
}

std::int32_t limitAxis(std::int32_t v, std::int32_t lo, std::int32_t hi) { return std::clamp(v, lo, hi); }

void require(bool ok, const char* what) {
  if (!ok) throw std::invalid_argument(std::string("flight model: ") + what);
}

}  // namespace

Model::Model(const Settings& settings) : settings_(settings) {
  const Airframe& a = settings_.airframe;
  const auto positive = [](double v) { return std::isfinite(v) && v > 0; };
  require(positive(a.collectiveTravel) && positive(a.longitudinalTravel) && positive(a.lateralTravel) &&
              positive(a.pedalTravel),
          "control travels must be positive");
  require(std::isfinite(a.trimPitch) && std::abs(a.trimPitch) < std::numbers::pi / 4,
          "trim pitch must lie within 45 degrees");
  for (const auto& row : a.derivatives)
    for (double d : row) require(std::isfinite(d), "derivatives must be finite");
  require(settings_.trimThrottle > 0 && settings_.trimThrottle < kAxisFull,
          "trim throttle must lie strictly between 0 and 16384");
  trimCollective_ = settings_.trimThrottle / double(kAxisFull);
  require(positive(settings_.maxSubstep) && settings_.maxSubstep <= 0.1, "the sub-step must lie in (0, 0.1] s");
  require(positive(settings_.gustTick) && settings_.gustTick <= 1, "the gust tick must lie in (0, 1] s");
  const RateDamper& s = settings_.sas;
  require(std::isfinite(s.pitchGain) && std::isfinite(s.rollGain) && std::isfinite(s.yawGain) &&
              std::isfinite(s.authority) && s.authority >= 0,
          "rate damper gains must be finite and its authority 0 or more");
  const auto bounds = [&](double travel) {
    return DamperBounds{-s.authority * travel, s.authority * travel, -travel / 2, travel / 2};
  };
  damperBounds_ = {bounds(a.longitudinalTravel), bounds(a.lateralTravel), bounds(a.pedalTravel)};
  for (std::size_t row = 0; row < rowCount; ++row)
    for (std::size_t col = 0; col < columnCount; ++col) byColumn_[col][row] = a.derivatives[row][col];
  groundPitch_ = settings_.groundPitch.value_or(a.trimPitch);
  require(std::isfinite(groundPitch_) && std::abs(groundPitch_) < std::numbers::pi / 4,
          "ground pitch must lie within 45 degrees");
  trimForceX_ = kGravity * std::sin(a.trimPitch);
  trimForceZ_ = -kGravity * std::cos(a.trimPitch);
  reset(hoverAt(0));
}

InitialState Model::hoverAt(double heightM, double headingDeg) const {
  InitialState s;
  s.height = heightM;
  s.headingDeg = headingDeg;
  s.pitchDeg = settings_.airframe.trimPitch / kDegree;
  return s;
}

InitialState Model::trimmedAt(double heightM, double headingDeg, double vNorth, double vEast) const {
  InitialState s = hoverAt(heightM, headingDeg);
  s.vNorth = vNorth, s.vEast = vEast;
  const Vec3 airNed{vNorth - steadyWind_[0], vEast - steadyWind_[1], 0};
  if (heightM <= 0 || (airNed[0] == 0 && airNed[1] == 0)) return s;
  const Airframe& a = settings_.airframe;
  const double psi = headingDeg * kDegree;
  // Unknowns: pitch, roll (rad), DC, DB, DA, DP (cm); rows: the body's
  // forces with gravity, then M, L', N', with the rates 0 (the rate damper
  // adds nothing then).
  using Six = std::array<double, 6>;
  const auto residual = [&](const Six& z) {
    const auto q = quaternion(z[1], z[0], psi);
    const Dcm c = dcm(q[0], q[1], q[2], q[3]);
    const Vec3 air = toBody(c, airNed);
    const double column[] = {air[0], air[2], 0, air[1], 0, 0, z[2], z[3], z[4], z[5]};
    static_assert(std::size(column) == columnCount);
    std::array<double, rowCount> acc{};
    acc[rowX] = trimForceX_, acc[rowZ] = trimForceZ_;
    for (std::size_t row = 0; row < rowCount; ++row)
      for (std::size_t col = 0; col < columnCount; ++col) acc[row] += a.derivatives[row][col] * column[col];
    const Vec3 g = toBody(c, {0, 0, kGravity});
    return Six{acc[rowX] + g[0], acc[rowY] + g[1], acc[rowZ] + g[2], acc[rowM], acc[rowL], acc[rowN]};
  };
  // Newton's method from the calm trim, the Jacobian by differences: the
  // rows are linear in the controls and nearly so in the attitude.
  Six z{a.trimPitch, 0, 0, 0, 0, 0};
  for (int iteration = 0; iteration < 30; ++iteration) {
    const Six r = residual(z);
    double worst = 0;
    for (double v : r) worst = std::max(worst, std::abs(v));
    if (worst < 1e-13) break;
    std::array<std::array<double, 7>, 6> m{};  // the Jacobian, -r beside it
    for (std::size_t j = 0; j < 6; ++j) {
      Six zj = z;
      const double h = 1e-7;
      zj[j] += h;
      const Six rj = residual(zj);
      for (std::size_t i = 0; i < 6; ++i) m[i][j] = (rj[i] - r[i]) / h;
    }
    for (std::size_t i = 0; i < 6; ++i) m[i][6] = -r[i];
    for (std::size_t k = 0; k < 6; ++k) {
      std::size_t pivot = k;
      for (std::size_t i = k + 1; i < 6; ++i)
        if (std::abs(m[i][k]) > std::abs(m[pivot][k])) pivot = i;
      std::swap(m[k], m[pivot]);
      require(std::abs(m[k][k]) > 1e-12, "no trim: the airframe's derivatives leave an axis uncontrolled");
      for (std::size_t i = k + 1; i < 6; ++i) {
        const double f = m[i][k] / m[k][k];
        for (std::size_t j = k; j < 7; ++j) m[i][j] -= f * m[k][j];
      }
    }
    for (std::size_t k = 6; k-- > 0;) {
      double v = m[k][6];
      for (std::size_t j = k + 1; j < 6; ++j) v -= m[k][j] * m[j][6];
      m[k][6] = v / m[k][k];
    }
    for (std::size_t i = 0; i < 6; ++i) z[i] += m[i][6];
  }
  require(std::abs(z[0]) < std::numbers::pi / 4 && std::abs(z[1]) < std::numbers::pi / 4,
          "no trim within 45 degrees of attitude for this wind and speed");
  const double full = kAxisFull;
  const double throttle = (z[2] / a.collectiveTravel + trimCollective_) * full;
  const double elevator = z[3] / (a.longitudinalTravel / 2) * full;
  const double aileron = -z[4] / (a.lateralTravel / 2) * full;
  const double rudder = z[5] / (a.pedalTravel / 2) * full;
  require(throttle >= 0 && throttle <= full && std::abs(elevator) <= full && std::abs(aileron) <= full &&
              std::abs(rudder) <= full,
          "no trim within the controls' travel for this wind and speed");
  s.pitchDeg = z[0] / kDegree;
  s.rollDeg = z[1] / kDegree;
  s.controls =
      Controls{static_cast<std::int32_t>(std::lround(elevator)), static_cast<std::int32_t>(std::lround(aileron)),
               static_cast<std::int32_t>(std::lround(rudder)), static_cast<std::int32_t>(std::lround(throttle))};
  return s;
}

std::array<double, 6> Model::acceleration() const {
  const Vector d = derivative(x_, time_);
  return {d[3], d[4], d[5], d[10], d[11], d[12]};
}

Controls Model::trimControls() const {
  return {0, 0, 0, settings_.trimThrottle};
}

void Model::reset(const InitialState& in) {
  const auto finite = [](std::initializer_list<double> vs) {
    return std::all_of(vs.begin(), vs.end(), [](double v) { return std::isfinite(v); });
  };
  require(finite({in.north, in.east, in.height, in.headingDeg, in.pitchDeg, in.rollDeg, in.vNorth, in.vEast,
                  in.vDown, in.p, in.q, in.r}),
          "initial state must be finite");
  time_ = 0;
  onGround_ = in.height <= 0;
  x_.fill(0);
  x_[0] = in.north;
  x_[1] = in.east;
  if (onGround_) {
    const auto q = quaternion(0, groundPitch_, in.headingDeg * kDegree);
    std::copy(q.begin(), q.end(), x_.begin() + 6);
  } else {
    x_[2] = -in.height;
    x_[3] = in.vNorth, x_[4] = in.vEast, x_[5] = in.vDown;
    const auto q = quaternion(in.rollDeg * kDegree, in.pitchDeg * kDegree, in.headingDeg * kDegree);
    std::copy(q.begin(), q.end(), x_.begin() + 6);
    x_[10] = in.p, x_[11] = in.q, x_[12] = in.r;
  }
  setControls(in.controls.value_or(onGround_ ? Controls{} : trimControls()));

  if (in.engineRunning) {
    battery_ = true;
    engine_ = EngineMode::running;
    rotor_ = 100;
    ng_ = 0;
    advanceEngine(std::numeric_limits<double>::infinity());  // settled at the demand of these controls
  } else {
    battery_ = false;
    engine_ = EngineMode::off;
    ng_ = rotor_ = 0;
    thrustScale_ = 0;
  }
  turbulence_.seed(seed_);
  gustRestart_ = true;
  gustPrev_ = gustNext_ = {};
  aimWind();
  updateState();
}

bool Model::applyAxisEvent(std::uint32_t id, std::int32_t value) {
  Controls c = controls_;
  switch (id) {
    case event::elevatorAxis: c.elevator = value; break;
    case event::aileronAxis: c.aileron = value; break;
    case event::rudderAxis: c.rudder = value; break;
    case event::throttleAxis: c.throttle = value; break;
    default: return false;
  }
  setControls(c);
  return true;
}

void Model::setControls(const Controls& c) {
  controls_ = {limitAxis(c.elevator, -kAxisFull, kAxisFull), limitAxis(c.aileron, -kAxisFull, kAxisFull),
               limitAxis(c.rudder, -kAxisFull, kAxisFull), limitAxis(c.throttle, 0, kAxisFull)};
  controlsMoved_ = true;
}

void Model::settleControls() {
  if (!controlsMoved_) return;
  controlsMoved_ = false;
  const Airframe& a = settings_.airframe;
  const double full = kAxisFull;
  deflection_ = {(controls_.throttle / full - trimCollective_) * a.collectiveTravel,
                 controls_.elevator / full * a.longitudinalTravel / 2,
                 -controls_.aileron / full * a.lateralTravel / 2,
                 controls_.rudder / full * a.pedalTravel / 2};
  // The rotor's trim force and the cockpit controls' share, fixed until the
  // controls move.
  controlPart_ = {};
  controlPart_[rowX] = trimForceX_;
  controlPart_[rowZ] = trimForceZ_;
#pragma GCC unroll 6
  for (std::size_t row = 0; row < rowCount; ++row)
#pragma GCC unroll 4
    for (std::size_t i = 0; i < deflection_.size(); ++i) controlPart_[row] += a.derivatives[row][colDC + i] * deflection_[i];
}

void Model::setWind(double speedKnots, double fromDeg) {
  require(std::isfinite(speedKnots) && speedKnots >= 0 && std::isfinite(fromDeg),
          "wind needs a speed of 0 knots or more and a finite direction");
  windSpeedKnots_ = speedKnots;
  windFromDeg_ = wrapDegrees(fromDeg);
  const double v = speedKnots * kKnot, from = windFromDeg_ * kDegree;
  steadyWind_ = {-v * std::cos(from), -v * std::sin(from), 0};
  const double to = (windFromDeg_ + 180) * kDegree;
  windTo_ = {std::cos(to), std::sin(to)};
  aimWind();
  updateState();
}

void Model::setTurbulence(double w20Knots) {
  require(std::isfinite(w20Knots), "turbulence intensity must be finite");
  w20Knots_ = w20Knots;
}

void Model::setSeed(std::uint64_t seed) {
  seed_ = seed;
  turbulence_.seed(seed);
  gustRestart_ = true;
}

void Model::startEngine() {
  if (engine_ == EngineMode::off) engine_ = EngineMode::starting;
}

void Model::stopEngine() { engine_ = EngineMode::off; }

void Model::advanceEngine(double h) {
  double target = 0, tau = 4;
  if (engine_ == EngineMode::starting) {
    if (battery_) target = kNgStarter, tau = 3;
    if (ng_ >= kNgLightOff) engine_ = EngineMode::running;
  }
  if (engine_ == EngineMode::running) {
    const double demand = controls_.throttle / double(kAxisFull) / trimCollective_;
    target = std::clamp(kNgIdle + (kNgHover - kNgIdle) * demand, kNgIdle, kNgMax);
    tau = target > ng_ ? 1.0 : 1.5;
    if (ng_ < kNgLightOff) tau = 4;  // the start: light-off to idle
  }
  ng_ += (target - ng_) * (1 - std::exp(-h / tau));
  const double rotorTarget = 100 * std::clamp((ng_ - kNgClutchIn) / (kNgIdle - kNgClutchIn), 0.0, 1.0);
  rotor_ += (rotorTarget - rotor_) * (1 - std::exp(-h / (rotorTarget > rotor_ ? 3.0 : 12.0)));
  thrustScale_ = (rotor_ / 100) * (rotor_ / 100);
}

double Model::variable(int id) const {
  const State& s = state_;
  switch (id) {
    case var::simTime: return time_;
    case var::rotorSpeed: return rotor_;
    case var::heightAboveGround: return s.height;
    case var::heading:
    case var::headingReadout: return s.heading / kDegree;
    case var::velocityNorth: return s.vNorth * kFeetPerMetre;
    case var::velocityEast: return s.vEast * kFeetPerMetre;
    case var::verticalSpeed: return -s.vDown * kFeetPerMetre;
    case var::turnRate: return s.headingRate / kDegree * kTurnUnitsPerDeg;
    case var::pitch: return -s.pitch / kDegree;
    case var::ballDeflection: {
      const double deg = std::atan2(-s.specificForce[1], -s.specificForce[2]) / kDegree;
      return std::clamp(deg * kBallFull / kBallFullDeg, -kBallFull, kBallFull);
    }
    case var::elevatorPosition: return controls_.elevator;
    case var::aileronPosition: return controls_.aileron;
    case var::rudderPosition: return controls_.rudder;
    case var::throttlePosition: return controls_.throttle;
    case var::engineLever:
      return engine_ == EngineMode::running ? kAxisFull : engine_ == EngineMode::starting ? kEngineLeverIdle : 0;
    case var::ngRaw: return ng_ * kAxisFull / 100;
    case var::ngPercent: return ng_;
    case var::battery: return battery_ ? 1 : 0;
    case var::windSpeed: return windSpeedKnots_;
    case var::windDirection: return windFromDeg_;
    default: return std::numeric_limits<double>::quiet_NaN();
  }
}

std::array<double, 3> Model::windAt(double t) const {
  const double f = t - windStart_;
  return {windBase_[0] + windSlope_[0] * f, windBase_[1] + windSlope_[1] * f, windBase_[2] + windSlope_[2] * f};
}

// The wind as a straight line from the last tick to the next.
void Model::aimWind() {
  const double tick = settings_.gustTick;
  windStart_ = static_cast<double>(gustTickIndex_) * tick;
  for (std::size_t i = 0; i < 3; ++i) {
    windBase_[i] = steadyWind_[i] + gustPrev_[i];
    windSlope_[i] = (gustNext_[i] - gustPrev_[i]) / tick;
  }
}

bool Model::advanceGusts(double t) {
  const double w20 = w20Knots_ < 0 ? windSpeedKnots_ : w20Knots_;
  if (w20 <= 0) {
    gustPrev_ = gustNext_ = {};
    gustRestart_ = true;
    aimWind();
    return false;
  }
  const double tick = settings_.gustTick;
  const auto draw = [&] {
    const double airspeed = std::hypot(x_[3] - steadyWind_[0], x_[4] - steadyWind_[1], x_[5]);
    const Gust g = turbulence_.next(x_[2] < 0 ? -x_[2] : 0.0, airspeed, w20, tick);
    // Wind axes: along the direction the wind blows to, or the nose in calm air.
    double c = windTo_[0], s = windTo_[1];
    if (windSpeedKnots_ <= 0) {
      const double nose =
          std::atan2(2 * (x_[6] * x_[9] + x_[7] * x_[8]), 1 - 2 * (x_[8] * x_[8] + x_[9] * x_[9]));
      c = std::cos(nose), s = std::sin(nose);
    }
    return std::array<double, 3>{g.along * c - g.across * s, g.along * s + g.across * c, g.down};
  };
  // Ticks fall on multiples of the tick in model time, not on frames, so the
  // gust history does not depend on the frame step.
  if (gustRestart_) {
    gustTickIndex_ = static_cast<std::int64_t>(std::floor(t / tick + kTickSlack));
    gustPrev_ = draw();
    gustNext_ = draw();
    gustRestart_ = false;
  }
  while (t >= (gustTickIndex_ + 1) * tick - kTickSlack) {
    gustPrev_ = gustNext_;
    gustNext_ = draw();
    ++gustTickIndex_;
  }
  aimWind();
  return true;
}

Model::Dynamics Model::dynamics(const Vector& x, const Dcm& c, double t) const {
  const Vec3 wind = windAt(t);
  const Vec3 air = toBody(c, {x[3] - wind[0], x[4] - wind[1], x[5] - wind[2]});
  const double p = x[10], q = x[11], r = x[12];

  // The six rows two at a time: each lane does what the scalar sums did,
  // in the same order, so the results are the same to the bit.
  Pair acc[3] = {pairAt(&controlPart_[0]), pairAt(&controlPart_[2]), pairAt(&controlPart_[4])};
  static_assert(rowCount == 6);
  const RateDamper& sas = settings_.sas;
  if (sas.enabled) {
    // The damper shares the swashplate's and pedals' travel with the cockpit.
    const auto added = [](double command, const DamperBounds& b, double cockpit) {
      const double own = std::clamp(command, b.ownLow, b.ownHigh);
      return std::clamp(cockpit + own, b.shareLow, b.shareHigh) - cockpit;
    };
    const double db = added(sas.pitchGain * q, damperBounds_[0], deflection_[1]);
    const double da = added(-sas.rollGain * p, damperBounds_[1], deflection_[2]);
    const double dp = added(sas.yawGain * r, damperBounds_[2], deflection_[3]);
    const double *cb = byColumn_[colDB].data(), *ca = byColumn_[colDA].data(), *cp = byColumn_[colDP].data();
#pragma GCC unroll 6
    for (std::size_t i = 0; i < 3; ++i)
      acc[i] += (pairAt(cb + 2 * i) * db + pairAt(ca + 2 * i) * da) + pairAt(cp + 2 * i) * dp;
  }
  const double s[] = {air[0], air[2], q, air[1], p, r};
  static_assert(std::size(s) == colDC);
#pragma GCC unroll 6
  for (std::size_t col = 0; col < colDC; ++col) {
    const double* c = byColumn_[col].data();
    const double v = s[col];
    acc[0] += pairAt(c) * v, acc[1] += pairAt(c + 2) * v, acc[2] += pairAt(c + 4) * v;
  }
  const double k = thrustScale_;
  static_assert(rowX == 0 && rowZ == 1 && rowM == 2 && rowY == 3 && rowL == 4 && rowN == 5);
  return {{k * acc[0][0], k * acc[1][1], k * acc[0][1]}, {k * acc[2][0], k * acc[1][0], k * acc[2][1]}};
}

Model::Vector Model::derivative(const Vector& x, double t) const {
  const Dcm c = dcm(x[6], x[7], x[8], x[9]);
  const Dynamics d = dynamics(x, c, t);
  const Vec3 a = toNed(c, d.force);
  const double q0 = x[6], q1 = x[7], q2 = x[8], q3 = x[9];
  const double p = x[10], q = x[11], r = x[12];
  return {x[3],
          x[4],
          x[5],
          a[0],
          a[1],
          a[2] + kGravity,
          0.5 * (-q1 * p - q2 * q - q3 * r),
          0.5 * (q0 * p + q2 * r - q3 * q),
          0.5 * (q0 * q - q1 * r + q3 * p),
          0.5 * (q0 * r + q1 * q - q2 * p),
          d.angular[0],
          d.angular[1],
          d.angular[2]};
}

Model::Vector Model::groundHold() const {
  Vector g{};
  g[0] = x_[0];
  g[1] = x_[1];
  const double heading = std::atan2(2 * (x_[6] * x_[9] + x_[7] * x_[8]), 1 - 2 * (x_[8] * x_[8] + x_[9] * x_[9]));
  const auto q = quaternion(0, groundPitch_, heading);
  std::copy(q.begin(), q.end(), g.begin() + 6);
  return g;
}

// Skids on flat ground: no sinking, and the friction of the skids and the
// ground's reaction hold the body still until the rotor lifts it.
void Model::touchDown() {
  x_ = groundHold();
  onGround_ = true;
}

void Model::step(double dt) {
  require(std::isfinite(dt) && dt >= 0, "time step must be a finite number of seconds, 0 or more");
  require(dt <= kLongestStep, "time step must not exceed 60 s");
  if (dt == 0) return;
  settleControls();
  // The engine and rotor are slow beside a frame: one exact first-order step.
  advanceEngine(dt);
  const double start = time_, end = start + dt;
  double t = start;
  // Sub-steps end on every gust tick, where the gust's slope changes, so each
  // one sees a smooth input whatever the frame step. A tick within the slack
  // of the frame's end is not worth a sub-step of its own (a whole RK4 step
  // for 1e-15 s): the line before it runs on to the end.
  while (t < end) {
    const bool gusty = advanceGusts(t);
    double to = end;
    if (gusty) {
      const double tick = static_cast<double>(gustTickIndex_ + 1) * settings_.gustTick;
      if (tick < end - kTickSlack) to = tick;
    }
    const auto n = std::max<std::int64_t>(
        1, static_cast<std::int64_t>(std::ceil((to - t) / settings_.maxSubstep - 1e-9)));
    const double h = (to - t) / static_cast<double>(n);
    for (std::int64_t i = 0; i < n; ++i) substep(t + static_cast<double>(i) * h, h);
    t = to;
  }
  time_ = end;
  updateState();
}

void Model::substep(double t, double h) {
  if (onGround_) {
    const Dcm c = dcm(x_[6], x_[7], x_[8], x_[9]);
    const Dynamics d = dynamics(x_, c, t);
    if (toNed(c, d.force)[2] + kGravity >= -kLiftOff) return;
    onGround_ = false;
  }
  // x + k f, two elements at a time (13: six pairs and the last alone).
  const auto add = [](const Vector& x, const Vector& k, double f) {
    Vector out;
#pragma GCC unroll 6
    for (std::size_t j = 0; j + 1 < out.size(); j += 2) putPair(&out[j], pairAt(&x[j]) + pairAt(&k[j]) * f);
    out[12] = x[12] + k[12] * f;
    return out;
  };
  static_assert(std::tuple_size_v<Vector> == 13);
  const Vector k1 = derivative(x_, t);
  const Vector k2 = derivative(add(x_, k1, h / 2), t + h / 2);
  const Vector k3 = derivative(add(x_, k2, h / 2), t + h / 2);
  const Vector k4 = derivative(add(x_, k3, h), t + h);
  const double sixth = h / 6;
#pragma GCC unroll 6
  for (std::size_t j = 0; j + 1 < x_.size(); j += 2) {
    const Pair sum = pairAt(&k1[j]) + 2.0 * pairAt(&k2[j]) + 2.0 * pairAt(&k3[j]) + pairAt(&k4[j]);
    putPair(&x_[j], pairAt(&x_[j]) + sixth * sum);
  }
  x_[12] += sixth * (k1[12] + 2 * k2[12] + 2 * k3[12] + k4[12]);
  const double norm = std::sqrt(x_[6] * x_[6] + x_[7] * x_[7] + x_[8] * x_[8] + x_[9] * x_[9]);
  for (std::size_t j = 6; j < 10; ++j) x_[j] /= norm;
  if (x_[2] > 0) touchDown();
}

void Model::updateState() {
  settleControls();
  State& s = state_;
  const Dcm c = dcm(x_[6], x_[7], x_[8], x_[9]);
  s.north = x_[0], s.east = x_[1], s.down = x_[2];
  s.vNorth = x_[3], s.vEast = x_[4], s.vDown = x_[5];
  const Vec3 body = toBody(c, {x_[3], x_[4], x_[5]});
  s.u = body[0], s.v = body[1], s.w = body[2];
  s.p = x_[10], s.q = x_[11], s.r = x_[12];
  s.roll = std::atan2(c[2][1], c[2][2]);
  s.pitch = std::asin(std::clamp(-c[2][0], -1.0, 1.0));
  const double heading = std::atan2(c[1][0], c[0][0]);
  s.heading = heading < 0 ? heading + 2 * std::numbers::pi : heading;
  if (s.heading >= 2 * std::numbers::pi) s.heading = 0;
  // Euler rate of heading; it has no meaning pointing straight up or down.
  const double cosPitch = std::max(std::cos(s.pitch), 1e-9);
  s.headingRate = (s.q * std::sin(s.roll) + s.r * std::cos(s.roll)) / cosPitch;
  s.height = x_[2] < 0 ? -x_[2] : 0.0;
  s.onGround = onGround_;
  s.wind = windAt(time_);
  s.specificForce = onGround_ ? toBody(c, {0, 0, -kGravity}) : dynamics(x_, c, time_).force;
}

HeadingAxes inHeadingAxes(double north, double east, double heading) {
  const double ch = std::cos(heading), sh = std::sin(heading);
  return {north * ch + east * sh, east * ch - north * sh};
}

}  // namespace rig::flight
