// A low-speed helicopter flight model for closing the hover hold's loop: a
// rigid body driven by the four control positions through the hover
// derivatives of rig/flight/airframe.h, with gravity through the full
// attitude, ground contact on skids, steady wind and Dryden gusts, an
// optional rate damper and a simple turbine engine. One call of step(dt) is
// one simulator frame; inside it the body is integrated with RK4 at a fixed
// sub-step. docs/flight-model.md has the equations and the senses.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "host/variables.h"
#include "rig/flight/airframe.h"
#include "rig/flight/turbulence.h"

namespace rig::flight {

// The module variables the four gauges read, all answered by the model
// (Model::variable); the closed loop and the live run feed them each frame.
inline constexpr std::array<int, 21> kModelVariables = {
    gauge::var::simTime,          gauge::var::rotorSpeed,      gauge::var::heightAboveGround,
    gauge::var::heading,          gauge::var::headingReadout,  gauge::var::velocityNorth,
    gauge::var::velocityEast,     gauge::var::verticalSpeed,   gauge::var::turnRate,
    gauge::var::pitch,            gauge::var::ballDeflection,  gauge::var::elevatorPosition,
    gauge::var::aileronPosition,  gauge::var::rudderPosition,  gauge::var::throttlePosition,
    gauge::var::engineLever,      gauge::var::ngRaw,           gauge::var::ngPercent,
    gauge::var::battery,          gauge::var::windSpeed,       gauge::var::windDirection};

// The module variables the model answers (Model::variable) and the axis
// events that set its controls (Model::applyAxisEvent) are the host's, named
// in host/variables.h.

inline constexpr std::int32_t kAxisFull = 16384;

// Control positions in axis-event units.
struct Controls {
  std::int32_t elevator = 0;  // + cyclic forward (+DB)
  std::int32_t aileron = 0;   // + cyclic left (-DA)
  std::int32_t rudder = 0;    // + left pedal (+DP)
  std::int32_t throttle = 0;  // collective, 0 bottom .. 16384 top
  friend bool operator==(const Controls&, const Controls&) = default;
};

// Rate-damping stability augmentation: a series actuator adding to the
// cockpit controls (it moves no lever, so the elevator, aileron and rudder
// positions show the pilot's or the hold's). Gains in cm of control per
// rad/s, each output limited to `authority` times its control's full travel
// either way.
struct RateDamper {
  bool enabled = false;
  double pitchGain = 5.0;  // longitudinal cyclic per q
  double rollGain = 2.0;   // lateral cyclic per p
  double yawGain = 1.5;    // pedal per r
  double authority = 0.1;
};

struct Settings {
  Airframe airframe = oh6aHover();
  std::int32_t trimThrottle = 9500;    // collective that holds the hover, event units (58 % travel)
  std::optional<double> groundPitch;   // rad, sitting attitude on the skids; default: trim pitch
  RateDamper sas;
  double maxSubstep = 0.025;           // s, the integrator's largest step
  double gustTick = 0.05;              // s, the gust filters' clock, fixed whatever the frame step
};

// Where a run starts. height <= 0 is on the skids: attitude, velocities and
// rates are then the ground's, only the heading is taken.
struct InitialState {
  double north = 0, east = 0, height = 0;         // m
  double headingDeg = 0;                           // true
  double pitchDeg = 0, rollDeg = 0;                // Euler, + nose up, + right wing down
  double vNorth = 0, vEast = 0, vDown = 0;         // m/s ground velocity
  double p = 0, q = 0, r = 0;                      // rad/s body rates
  std::optional<Controls> controls;                // default: trim in the air, all 0 on the skids
  bool engineRunning = true;                       // false: cold, battery off, rotor stopped
};

// Everything about the body after the last step.
struct State {
  double north = 0, east = 0, down = 0;   // m, skids; the ground is down = 0
  double vNorth = 0, vEast = 0, vDown = 0;  // m/s ground velocity
  double u = 0, v = 0, w = 0;             // m/s ground velocity in body axes
  double p = 0, q = 0, r = 0;             // rad/s
  double roll = 0, pitch = 0, heading = 0;  // rad; heading in [0, 2 pi)
  double headingRate = 0;                 // rad/s, + turning right
  double height = 0;                      // m above ground, never below 0
  std::array<double, 3> specificForce{};  // m/s^2 body axes, what an accelerometer reads
  std::array<double, 3> wind{};           // m/s NED, steady plus gust, where the body is
  bool onGround = false;
};

// A north/east vector in the heading's axes: forward along the nose, right
// across it; of the ground velocity, the speeds along and across the heading.
struct HeadingAxes {
  double forward = 0, right = 0;
};
HeadingAxes inHeadingAxes(double north, double east, double heading);

enum class EngineMode { off, starting, running };

class Model {
 public:
  explicit Model(const Settings& settings = {});  // throws std::invalid_argument on bad settings

  // The trimmed hover at this height (trim attitude and controls), or on the
  // skids for 0.
  InitialState hoverAt(double heightM, double headingDeg = 0) const;
  // The hover at this height moving at this ground velocity (m/s, NED),
  // trimmed for the steady wind: the attitude and controls at which the body
  // neither accelerates nor turns, rates 0. Calm air and no speed: hoverAt.
  // Throws std::invalid_argument when the trim lies beyond the controls' travel.
  InitialState trimmedAt(double heightM, double headingDeg, double vNorth, double vEast) const;
  // The body's acceleration now, without a step: NED m/s^2 (gravity in) and
  // the rates of change of p, q, r; what a trim makes 0.
  std::array<double, 6> acceleration() const;
  void reset(const InitialState& initial);

  // Advances by dt seconds (0 does nothing; negative or not finite throws).
  void step(double dt);
  double time() const { return time_; }

  // Module variable by id, in the gauges' units; NaN for an id the model lacks.
  double variable(int id) const;

  // Sets a control from the host's axis event; values beyond the axis are
  // limited to it. Returns false for an event that is not one of the four.
  bool applyAxisEvent(std::uint32_t id, std::int32_t value);
  void setControls(const Controls& controls);  // limited like the events
  const Controls& controls() const { return controls_; }
  Controls trimControls() const;

  // Steady wind; gusts at W20 = the steady speed unless setTurbulence says otherwise.
  void setWind(double speedKnots, double fromDeg);
  // Wind at 20 ft for the gust intensity, knots: 0 switches gusts off,
  // negative follows the steady wind speed.
  void setTurbulence(double w20Knots);
  void setSeed(std::uint64_t seed);
  void setRateDamper(bool enabled) { settings_.sas.enabled = enabled; }

  void setBattery(bool on) { battery_ = on; }
  void startEngine();  // needs the battery; runs up to flight idle by itself
  void stopEngine();
  EngineMode engineMode() const { return engine_; }
  double ngPercent() const { return ng_; }
  double rotorPercent() const { return rotor_; }

  const State& state() const { return state_; }
  const Settings& settings() const { return settings_; }

 private:
  using Vector = std::array<double, 13>;  // NED position, NED velocity, quaternion, body rates

  struct Dynamics {
    std::array<double, 3> force;    // specific force, body axes
    std::array<double, 3> angular;  // p, q, r rates of change
  };

  using Dcm = std::array<std::array<double, 3>, 3>;  // body to NED
  Dynamics dynamics(const Vector& x, const Dcm& c, double t) const;
  Vector derivative(const Vector& x, double t) const;
  Vector groundHold() const;
  void touchDown();
  bool advanceGusts(double t);  // false while there are no gusts
  void substep(double t, double h);
  void advanceEngine(double h);
  void updateState();
  void settleControls();
  // Inline: every evaluation of the derivative asks for it.
  [[gnu::always_inline]] inline std::array<double, 3> windAt(double t) const;
  void aimWind();

  Settings settings_;
  double groundPitch_ = 0;
  double trimCollective_ = 0;  // fraction of travel
  double trimForceX_ = 0, trimForceZ_ = 0;  // rotor force of the trimmed hover, body axes
  std::array<std::array<double, rowCount>, columnCount> byColumn_{};  // the derivatives, transposed
  Vector x_{};
  double time_ = 0;
  bool onGround_ = true;
  Controls controls_{};
  // Control positions in cm from trim (DC, DB, DA, DP), from controls_;
  // worked out once before they are used, not at each of a frame's events.
  std::array<double, 4> deflection_{};
  std::array<double, rowCount> controlPart_{};  // trim force and B * deflection
  bool controlsMoved_ = true;
  double thrustScale_ = 1;  // (rotor speed / rated)^2
  // The rate damper's bounds on the swashplate (DB, DA) and the pedals (DP),
  // fixed with the settings: its own authority, and the travel it shares
  // with the cockpit.
  struct DamperBounds {
    double ownLow, ownHigh, shareLow, shareHigh;
  };
  std::array<DamperBounds, 3> damperBounds_{};

  double windSpeedKnots_ = 0, windFromDeg_ = 0;
  std::array<double, 3> steadyWind_{};
  std::array<double, 2> windTo_{1, 0};  // cosine and sine of where the wind blows to
  double w20Knots_ = -1;
  std::uint64_t seed_ = 1;
  Turbulence turbulence_;
  bool gustRestart_ = true;
  std::int64_t gustTickIndex_ = 0;  // the tick of gustPrev_
  std::array<double, 3> gustPrev_{}, gustNext_{};
  // Wind where the body is, NED: base + slope * (t - start) until the next tick.
  std::array<double, 3> windBase_{}, windSlope_{};
  double windStart_ = 0;

  bool battery_ = true;
  EngineMode engine_ = EngineMode::running;
  double ng_ = 0, rotor_ = 0;

  State state_;
};

}  // namespace rig::flight
