// A scripted pilot for what the hover hold does not fly: the lift-off, the
// climb to the hover, and the hover itself while the hold is off. Its laws
// are its own (attitude and rate feedback inside speed, heading and climb
// loops, docs/flight-model.md); they hold the bare airframe at 18 frames per
// second. Once per frame it looks at the model and returns the four control
// positions in axis-event units.
#pragma once

#include "rig/flight/model.h"

namespace rig::flight {

struct PilotSettings {
  // Pitch and roll: cyclic in event units per rad of attitude error and per
  // rad/s of rate, and the integral that finds the trim stick.
  double pitchGain = 22000, pitchRateGain = 6000, pitchIntegral = 8000;
  double rollGain = 16000, rollRateGain = 1000, rollIntegral = 8000;
  // Ground speed to attitude: rad per m/s and per m of speed error integral;
  // the attitude asked for stays within `attitudeLimit` rad of trim.
  double speedGain = 0.05, speedIntegral = 0.01, attitudeLimit = 0.17;
  // Staying over the spot: m/s of ground speed asked per m off, at most maxSpeed.
  double positionGain = 0.3, maxSpeed = 2.0;
  // Yaw: rate of turn asked per rad of heading error (at most maxTurnRate);
  // pedal per rad/s of rate error and its integral; pedal per unit of
  // collective above trim against the rotor's torque.
  double headingGain = 1.0, maxTurnRate = 0.35;
  double yawRateGain = 6000, yawIntegral = 6000, torqueFeedForward = 1.8;
  // Height: climb rate asked per m of height error, at most climbRate up and
  // descentRate down; collective per m/s of climb-rate error and its integral.
  double heightGain = 0.3, climbRate = 1.5, descentRate = 1.0;
  double climbGain = 1000, climbIntegral = 500;
  // Raising the collective on the skids until they leave the ground, units/s.
  double liftOffRate = 1500;
};

class Pilot {
 public:
  enum class Phase { sitting, liftOff, climb, hover };

  explicit Pilot(const PilotSettings& settings = {}) : settings_(settings) {}

  // Height to fly to and hold. The spot and heading to hold are the
  // helicopter's own when the pilot takes over.
  void hoverAt(double heightFt);

  // Takes the controls as they are now, without a bump: the next fly()
  // returns the model's present control positions (on the skids the pedals
  // go to their torque schedule). Spot, heading and, in the air, the height
  // to hold are taken here.
  void takeOver(const Model& model);

  // One frame: the control positions to send. Takes over on the first call.
  Controls fly(const Model& model, double dt);

  Phase phase() const { return phase_; }
  double targetHeightFt() const { return targetFt_; }

 private:
  double heightTarget(const Model& model) const;
  // The collective and the phase from the climb-rate error.
  void collective(const Model& model, double climbErr, double dt);
  void matchIntegrators(const Model& model, double pitchTerms, double rollTerms, double climbErr, double yawErr);

  PilotSettings settings_;
  bool flying_ = false;
  bool takingOver_ = false;  // the next frame matches the integrators to the controls
  double targetFt_ = -1;  // none yet
  Phase phase_ = Phase::sitting;
  double spotNorth_ = 0, spotEast_ = 0, heading_ = 0;
  // Integrators: pitch and roll attitude to cyclic, speed to attitude, yaw
  // rate to pedal, climb rate to collective.
  double pitchInt_ = 0, rollInt_ = 0, forwardInt_ = 0, rightInt_ = 0, yawInt_ = 0, climbInt_ = 0;
  double throttle_ = 0;  // the collective as last sent, unrounded
};

}  // namespace rig::flight
