#include "rig/flight/pilot.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "rig/flight/units.h"

namespace rig::flight {
namespace {

double wrapAngle(double a) { return std::remainder(a, 2 * std::numbers::pi); }

std::int32_t toAxis(double v, double lo, double hi) {
  return static_cast<std::int32_t>(std::lround(std::clamp(v, lo, hi)));
}

}  // namespace

void Pilot::hoverAt(double heightFt) { targetFt_ = std::max(heightFt, 0.0); }

double Pilot::heightTarget(const Model& model) const {
  return targetFt_ < 0 ? model.state().height : targetFt_ * kFoot;
}

void Pilot::collective(const Model& model, double climbErr, double dt) {
  const PilotSettings& k = settings_;
  const State& s = model.state();
  const bool airborne = s.height > 0;
  const double full = kAxisFull;
  const bool wantUp = targetFt_ > 0;
  if (!airborne && wantUp) {
    phase_ = Phase::liftOff;
    throttle_ = std::min(throttle_ + k.liftOffRate * dt, full);
    climbInt_ = throttle_ - k.climbGain * climbErr;  // the air law takes over from here
  } else if (airborne) {
    phase_ = std::abs(heightTarget(model) - s.height) > 2 * kFoot ? Phase::climb : Phase::hover;
    climbInt_ = std::clamp(climbInt_ + k.climbIntegral * climbErr * dt, 0.0, full);
    throttle_ = std::clamp(climbInt_ + k.climbGain * climbErr, 0.0, full);
  } else {
    phase_ = Phase::sitting;
  }
}

// Each integrator takes what the other terms leave of the present position.
void Pilot::matchIntegrators(const Model& model, double pitchTerms, double rollTerms, double climbErr,
                             double yawErr) {
  const PilotSettings& k = settings_;
  takingOver_ = false;
  const Controls now = model.controls();
  pitchInt_ = now.elevator - pitchTerms;
  rollInt_ = now.aileron - rollTerms;
  if (model.state().height > 0) {
    throttle_ = now.throttle;
    climbInt_ = throttle_ - k.climbGain * climbErr;
    yawInt_ = now.rudder - (k.yawRateGain * yawErr + k.torqueFeedForward * (throttle_ - model.settings().trimThrottle));
  }
}

// The loops, outside in: spot -> ground speed -> attitude -> cyclic; heading
// -> rate of turn -> pedals; height -> climb rate -> collective. Integrators
// run only in the air; on the skids the ground holds the body.
Controls Pilot::fly(const Model& model, double dt) {
  if (!flying_) takeOver(model);
  const PilotSettings& k = settings_;
  const State& s = model.state();
  const bool airborne = s.height > 0;
  const double trimPitch = model.settings().airframe.trimPitch;
  const double trimThrottle = model.settings().trimThrottle;
  const double full = kAxisFull;

  // Ground speed and distance to the spot in the heading's axes.
  const HeadingAxes speed = inHeadingAxes(s.vNorth, s.vEast, s.heading);
  const HeadingAxes toSpot = inHeadingAxes(spotNorth_ - s.north, spotEast_ - s.east, s.heading);
  const double forwardErr = speed.forward - std::clamp(k.positionGain * toSpot.forward, -k.maxSpeed, k.maxSpeed);
  const double rightErr = speed.right - std::clamp(k.positionGain * toSpot.right, -k.maxSpeed, k.maxSpeed);

  // Too fast forward: nose up; drifting right: roll left. The integrals stop
  // while the attitude asked for is at its limit.
  const auto attitude = [&](double err, double& integral) {
    if (airborne) {
      const double next = integral + err * dt;
      if (std::abs(k.speedGain * err + k.speedIntegral * next) < k.attitudeLimit ||
          std::abs(next) < std::abs(integral))
        integral = next;
    }
    return std::clamp(k.speedGain * err + k.speedIntegral * integral, -k.attitudeLimit, k.attitudeLimit);
  };
  const double pitchCmd = trimPitch + attitude(forwardErr, forwardInt_);
  const double rollCmd = -attitude(rightErr, rightInt_);

  // Nose too high: stick forward (+elevator); rolled right: stick left (+aileron).
  const double pitchErr = s.pitch - pitchCmd;
  const double rollErr = s.roll - rollCmd;
  if (airborne) {
    pitchInt_ += k.pitchIntegral * pitchErr * dt;
    rollInt_ += k.rollIntegral * rollErr * dt;
  }
  pitchInt_ = std::clamp(pitchInt_, -full, full);
  rollInt_ = std::clamp(rollInt_, -full, full);

  // Collective: on the skids, raise it steadily; in the air, fly the climb rate.
  const double climbErr =
      std::clamp(k.heightGain * (heightTarget(model) - s.height), -k.descentRate, k.climbRate) - (-s.vDown);
  collective(model, climbErr, dt);

  // Turning right too fast: left pedal (+rudder); more collective, more
  // torque, more left pedal before the nose moves.
  const double turnCmd = std::clamp(-k.headingGain * wrapAngle(s.heading - heading_), -k.maxTurnRate, k.maxTurnRate);
  const double yawErr = s.headingRate - turnCmd;
  // On the skids the pedals follow the torque schedule alone, so that they
  // are where the hover wants them as the skids come free.
  yawInt_ = airborne ? std::clamp(yawInt_ + k.yawIntegral * yawErr * dt, -full, full) : 0.0;
  const double pitchTerms = k.pitchGain * pitchErr + k.pitchRateGain * s.q;
  const double rollTerms = k.rollGain * rollErr + k.rollRateGain * s.p;
  if (takingOver_) matchIntegrators(model, pitchTerms, rollTerms, climbErr, yawErr);
  const double elevator = pitchInt_ + pitchTerms;
  const double aileron = rollInt_ + rollTerms;
  const double rudder = yawInt_ + k.yawRateGain * yawErr + k.torqueFeedForward * (throttle_ - trimThrottle);
  return {toAxis(elevator, -full, full), toAxis(aileron, -full, full), toAxis(rudder, -full, full),
          toAxis(throttle_, 0, full)};
}

void Pilot::takeOver(const Model& model) {
  const State& s = model.state();
  flying_ = true;
  takingOver_ = true;
  spotNorth_ = s.north;
  spotEast_ = s.east;
  heading_ = s.heading;
  if (s.height > 0) targetFt_ = s.height / kFoot;
  forwardInt_ = rightInt_ = 0;
  throttle_ = model.controls().throttle;
  phase_ = s.height > 0 ? Phase::hover : Phase::sitting;
}

}  // namespace rig::flight
