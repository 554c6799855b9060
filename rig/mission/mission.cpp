/*
 * Flies two scripted flights of the closed loop and reduces their traces to results. The hover
 * test starts moving in trimmed flight, engages the hold with three clicks and steps the loop
 * until its time is up or the aircraft is lost. The main flight runs as five stages of one object
 * that share the loop, the result being filled and a few flags. Each stage starts at the time
 * where the one before it stopped, so their order is fixed. Row indexes taken from the growing
 * trace mark the boundaries, and the figures are computed between them at the end.
 */
#include "rig/mission/mission.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace rig::fly {
namespace {


// Frames until the loop's time passes `t`.
void runUntil(loop::FlightLoop& loop, double t, const std::function<void()>& each = {}) {
  // Half a frame of slack absorbs rounding in the summed time: with a step of 0.02 s and a target
  // of 0.5 s, a clock at 0.4999999 already counts as there and costs no extra frame.
  while (loop.time() < t - loop.frameStep() / 2) {
    loop.step();
    if (each) each();
  }
}

// A `from` at or past the end of the trace gives 0.
double maxAttitude(const std::vector<loop::TraceRow>& trace, std::size_t from) {
  double m = 0;
  for (std::size_t i = from; i < trace.size(); ++i)
    m = std::max({m, std::abs(trace[i].pitchDeg), std::abs(trace[i].rollDeg)});
  return m;
}

}  // namespace

HoverTest defaultHoverTest() {
  HoverTest t;
  t.loop.startHeightFt = 100;
  t.loop.startForwardKnots = 6;
  // flyHoverTest() takes its figures from the trace and, with stopWhenLost, reads the last row
  // after each step, so a test needs this on.
  t.loop.trace = true;
  return t;
}

HoverTestResult flyHoverTest(const HoverTest& test) {
  // The parameter text is used only to build the default panel; a panel that brings its own
  // windows ignores it.
  PanelConfig panel = test.panel.windows.empty() ? loop::flightPanel({}, test.parameters) : test.panel;
  loop::FlightLoop loop(panel, test.loop);
  // The controls stay at the trim of the hover until the hold takes them.
  loop.setPilotEnabled(false);
  loop.run(0.25);
  loop.click(loop::HoverControl::onOff);
  loop.step();
  loop.click(loop::HoverControl::guard);
  loop.step();
  loop.click(loop::HoverControl::hvr);
  // The index of the first row recorded after the HVR click, so the search for the first held row
  // skips the frames before it.
  const std::size_t clicked = loop.trace().size();
  const double end = loop.time() + test.holdS;
  while (loop.time() < end - loop.frameStep() / 2) {
    loop.step();
    // Leaving here keeps the row that crossed the limit as the last one, so the figures and the
    // largest attitude include it.
    if (test.stopWhenLost) {
      const loop::TraceRow& r = loop.trace().back();
      if (std::abs(r.pitchDeg) > kLostAttitudeDeg || std::abs(r.rollDeg) > kLostAttitudeDeg ||
          r.heightFt < kLostHeightFt)
        break;
    }
  }
  HoverTestResult result;
  result.trace = loop.trace();
  result.engagedRow = firstHeldRow(result.trace, clicked);
  result.figures = hoverFigures(result.trace, result.engagedRow);
  result.maxAttitudeDeg = maxAttitude(result.trace, result.engagedRow);
  return result;
}

namespace {

// The main flight's script as it runs: the loop, the result it fills, and
// the moments, frames and progress that each step reports.
class MainScript {
 public:
  explicit MainScript(const MainFlightOptions& options)
      : options_(options),
        loop_(options.panel.windows.empty() ? loop::flightPanel({}, std::nullopt) : options.panel, settingsOf(options)) {}

  MainFlightResult run() {
    liftOff();
    engage();
    nudge();
    stepHeight();
    letGo();
    result_.trace = loop_.trace();
    result_.hold = hoverFigures(result_.trace, result_.engagedRow, result_.nudgeRow);
    result_.held = hoverFigures(result_.trace, result_.engagedRow, result_.releaseRow);
    result_.engagedAtS = engagedAt_;
    // The stages record 2, 6, 5, 3 and 3 moments, 19 in all. A moment added or dropped must change
    // kMainFlightSteps too, or the flight ends in this error after flying to its end.
    if (result_.moments.size() != kMainFlightSteps) throw Error("rig fly: the script's steps are miscounted");
    result_.totalS = loop_.time();
    // A member is not moved from on return by itself. The move leaves the script spent, so run()
    // is good for one call.
    return std::move(result_);
  }

 private:
  // Whatever the caller asked for, the stages need the trace for their row indexes and a start on
  // the ground for the lift-off.
  static loop::FlightSettings settingsOf(const MainFlightOptions& options) {
    loop::FlightSettings settings = options.loop;
    settings.trace = true;
    settings.startHeightFt = 0;
    return settings;
  }

  void each() {
    if (released_) eventsAfterRelease_ += loop_.lastEvents().size();
    // The due time advances by the fixed step and not from the current time, so late frames do not
    // add up: with 0.5 s, pictures fall due at 0, 0.5, 1.0 and so on. At most one is given per
    // loop frame.
    if (options_.animationFrame && loop_.time() >= nextFrame_ - 1e-9) {
      options_.animationFrame(loop_);
      nextFrame_ += options_.animationStepS;
    }
    if (options_.progress)
      options_.progress(loop_, static_cast<int>(result_.moments.size()), kMainFlightSteps, state_);
  }
  void moment(const std::string& what, const std::string& file = {}, Aim aim = {}) {
    result_.moments.push_back({loop_.time(), what, file, aim});
    // The picture shows the loop as it stands now, so where a step announces a click, the moment
    // is recorded before the click is made.
    if (!file.empty() && options_.snapshot) options_.snapshot(loop_, file, what);
  }
  void until(double t) { runUntil(loop_, t, [this] { each(); }); }
  // A wait of one frameStep() runs exactly one frame: from 10 s with a 0.02 s step, the limit is
  // 10.01 s, and the first step passes it.
  void after(double s) { until(loop_.time() + s); }
  void clickAndWait(loop::HoverControl c, double s) {
    loop_.click(c);
    after(s);
  }
  // The stretch that ends now, from `from` (default: where the last one ended).
  void stretch(const char* name, std::size_t from = 0) {
    // A `from` of 0 means not given. The end is one past the last row, so the next stretch can
    // start there without sharing a row.
    if (from == 0 && !result_.stretches.empty()) from = result_.stretches.back().to;
    result_.stretches.push_back({name, from, loop_.trace().size()});
  }
  static Aim holding() {
    Aim a;
    a.any = a.unitFlies = a.holdsHoverHeight = a.followsSetPoints = true;
    return a;
  }

  void liftOff();
  void engage();
  void nudge();
  void stepHeight();
  void letGo();

  // Held by reference: the caller's options must outlive the script.
  const MainFlightOptions& options_;
  loop::FlightLoop loop_;
  MainFlightResult result_;
  const char* state_ = "pilot";
  double nextFrame_ = 0;
  std::uint64_t eventsAfterRelease_ = 0;
  bool released_ = false;
  double engagedAt_ = 0;
};

// On the skids, then lift-off and the climb with the scripted pilot.
void MainScript::liftOff() {
  loop_.pilot().hoverAt(100);
  after(0.5);
  moment("on the skids, the unit off", "01-on-the-skids.png");
  // Negative while the pilot is not in the hover phase. The 5 s must be unbroken: in at 40 s, out
  // at 43 s and in again at 44 s ends the wait at 49 s.
  double steadySince = -1;
  while (true) {
    after(loop_.frameStep());
    if (loop_.pilot().phase() == flight::Pilot::Phase::hover) {
      if (steadySince < 0) steadySince = loop_.time();
      if (loop_.time() - steadySince >= 5) break;
    } else {
      steadySince = -1;
    }
    if (loop_.time() > 120) throw Error("the scripted pilot did not reach the 100 ft hover within 120 s");
  }
  Aim pilotHover;
  pilotHover.any = pilotHover.pilotFlies = true;
  pilotHover.heightFt = 100;
  moment("the pilot holds 100 ft", {}, pilotHover);
}

// ON/OFF, the guard, HVR: three clicks.
void MainScript::engage() {
  moment("ON/OFF clicked");
  clickAndWait(loop::HoverControl::onOff, 1.5);
  moment("the unit on", "02-unit-on.png");
  after(0.5);
  moment("guard clicked open");
  clickAndWait(loop::HoverControl::guard, 2);
  moment("HVR clicked");
  loop_.click(loop::HoverControl::hvr);
  const std::size_t hvrRow = loop_.trace().size();
  state_ = "engaged";
  after(loop_.frameStep());
  result_.engagedRow = firstHeldRow(loop_.trace(), hvrRow);
  // One frame has run since the click, so the hold must take the controls in that very frame or
  // the flight is given up.
  if (result_.engagedRow >= loop_.trace().size()) throw Error("the hold did not engage at the HVR click");
  // The timetable up to the Turn nudge counts from this time, so it does not depend on how long
  // the climb took.
  engagedAt_ = loop_.trace()[result_.engagedRow].time;
  Aim flies;
  flies.any = flies.unitFlies = true;
  moment("the hold flies", {}, flies);
  until(engagedAt_ + 5);
  moment("engaged, holding the hover height", "03-engaged.png", holding());
}

// 60 s of hold in the wind, then the set-point nudges.
void MainScript::nudge() {
  until(engagedAt_ + 60);
  // Taken before the first click, so this row is the first one flown with a nudge.
  result_.nudgeRow = loop_.trace().size();
  stretch("hold in wind", result_.engagedRow);
  moment("Forward up clicked twice: +0.5 m/s");
  clickAndWait(loop::HoverControl::forwardUp, 0.5);
  clickAndWait(loop::HoverControl::forwardUp, 5.5);
  Aim forward = holding();
  forward.forwardMs = 0.5;
  moment("moving forward at 0.5 m/s", "04-forward-nudged.png", forward);
  until(engagedAt_ + 70);
  stretch("Forward nudge", result_.nudgeRow);
  moment("Turn up clicked four times: +1 deg/s");
  for (int i = 0; i < 4; ++i) clickAndWait(loop::HoverControl::turnUp, 0.3);
  until(engagedAt_ + 76);
  // Copied from the forward aim because the 0.5 m/s set-point still stands while the aircraft
  // turns.
  Aim turn = forward;
  turn.turnDegs = 1;
  moment("turning right at 1 deg/s", "05-turn-nudged.png", turn);
  until(engagedAt_ + 80);
  stretch("Turn nudge");
  moment("crosshair and Turn centres clicked: set-points 0");
  clickAndWait(loop::HoverControl::centreCrosshair, 0.3);
  clickAndWait(loop::HoverControl::centreTurn, 4.7);
}

// The + button held until the hover height reads the step's target.
void MainScript::stepHeight() {
  const double holdFrom = loop_.time();
  stretch("set-points centred");
  moment("+ button pressed and held");
  loop_.press(loop::HoverControl::heightUp);
  // Watches the unit's set height and not the aircraft's, one frame at a time, so the button is
  // let go on the first frame that reads the target or more.
  while (loop_.unit().hoverHeightFt < result_.stepTargetFt) {
    after(loop_.frameStep());
    if (loop_.time() - holdFrom > 60) throw Error("the + button did not bring the hover height to 150 ft within 60 s");
  }
  loop_.release();
  const std::size_t stepRow = loop_.trace().size();
  moment("+ button released at " + std::to_string(static_cast<int>(loop_.unit().hoverHeightFt)) + " ft",
         "06-height-set.png");
  after(25);
  moment("holding the new hover height", "07-at-150-ft.png", holding());
  const std::vector<loop::TraceRow>& trace = loop_.trace();
  for (std::size_t i = stepRow; i < trace.size(); ++i) {
    const double dh = trace[i].heightFt - result_.stepTargetFt;
    // The first row inside the band fixes the rise time, and only rows from there on count as
    // overshoot. With a target of 150 ft and a 2 ft band, rows of 146 ft at 100 s, 148.5 ft at 104
    // s and 151.2 ft at 107 s give a rise of 4 s and an overshoot of 1.2 ft.
    if (result_.stepRiseS < 0 && std::abs(dh) <= kDesired.heightFt)
      result_.stepRiseS = trace[i].time - trace[stepRow].time;
    if (result_.stepRiseS >= 0) result_.stepOvershootFt = std::max(result_.stepOvershootFt, dh);
  }
}

// Closing the guard lets go; the pilot takes the controls where they are.
void MainScript::letGo() {
  // Read before the click and again one frame after it, so that the two show any jump in the
  // controls at the handover.
  result_.controlsAtRelease = loop_.model().controls();
  moment("guard clicked closed: the hold lets go");
  loop_.click(loop::HoverControl::guard);
  state_ = "released";
  // Set before the next frame runs, so the events of the frame that follows the click are counted
  // too.
  released_ = true;
  result_.releaseRow = loop_.trace().size();
  stretch("height step");
  after(loop_.frameStep());
  result_.controlsAfterRelease = loop_.model().controls();
  after(1);
  Aim pilot;
  pilot.any = pilot.pilotFlies = true;
  moment("the pilot flies again", "08-released.png", pilot);
  after(9);
  result_.eventsAfterRelease = eventsAfterRelease_;
  moment("end");
}

}  // namespace

MainFlightResult flyMainFlight(const MainFlightOptions& options) { return MainScript(options).run(); }

}  // namespace rig::fly
