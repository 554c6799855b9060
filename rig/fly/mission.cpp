/*
 * Flies the two scripted runs, a short hover test begun in a trimmed hover and a long flight from
 * the skids to the release of the hold, and gathers what the report needs. Both work the hover
 * unit through clicks and presses on its panel, with frames stepped between one click and the
 * next. Trace sizes taken between steps serve as row numbers, which later cut the trace into the
 * stretches the figures are made from. The long flight also notes its moments, each with the state
 * it should show, and their number must equal kMainFlightSteps.
 */
#include "rig/fly/mission.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace rig::fly {
namespace {

constexpr double kFeet = 0.3048;

// The hover unit on the left, the Ng gauge beside it, the lever position
// and the slip ball on the right.
constexpr std::string_view kDefaultPanel = R"(// rig fly: the hover unit and the three instruments in one window.
[Window Titles]
Window00=Hover hold

[Window00]
size_mm=830,265
background_color=30,32,34
visible=1
gauge00=kestrel!hover, 0, 0
gauge01=tamber!tamber, 372, 0, , 265
gauge02=quadrant!quadrant2, 670, 12
gauge03=plumbob!plumbob, 642, 190
)";

// Frames until the loop's time passes `t`.
void runUntil(FlightLoop& loop, double t, const std::function<void()>& each = {}) {
  // Half a frame of slack ends the run on the frame nearest t and keeps rounding in the summed
  // time from adding one. At 18 frames/s, t = 1.5 is frame 27: the loop still steps at 1.444 and
  // stops at 1.5, even if the sum reads a hair less. A t already passed steps nothing.
  while (loop.time() < t - loop.frameStep() / 2) {
    loop.step();
    if (each) each();
  }
}

// Largest pitch or roll, either way, from row `from` on. A `from` at the end of the trace, as for
// a hold that did not engage, gives 0.
double maxAttitude(const std::vector<TraceRow>& trace, std::size_t from) {
  double m = 0;
  for (std::size_t i = from; i < trace.size(); ++i)
    m = std::max({m, std::abs(trace[i].pitchDeg), std::abs(trace[i].rollDeg)});
  return m;
}

}  // namespace

std::string_view defaultPanelText() { return kDefaultPanel; }

// Absent parameters leave the gauge's own text alone, while a present but empty string replaces it
// with nothing.
PanelConfig flightPanel(const std::filesystem::path& panelFile, const std::optional<std::string>& parameters) {
  PanelConfig config =
      panelFile.empty() ? parsePanelConfig(kDefaultPanel, "default panel") : loadPanelConfig(panelFile);
  if (parameters) {
    bool found = false;
    // Each hover gauge in each window gets the text. The comma puts both assignments under the one
    // if, so found is set only by a match.
    for (PanelWindow& w : config.windows)
      for (GaugePlacement& g : w.gauges)
        if (g.gauge == "hover") g.parameters = *parameters, found = true;
    if (!found) throw Error("the panel has no gauge \"hover\" to give the parameter text to");
  }
  return config;
}

HoverTest defaultHoverTest() {
  HoverTest t;
  t.loop.startHeightFt = 100;
  t.loop.startForwardKnots = 6;
  t.loop.trace = true;
  return t;
}

// test.parameters reaches the unit only through the default panel; a panel passed in must already
// carry its text. test.loop.trace must be on, since the rows are read back here.
HoverTestResult flyHoverTest(const HoverTest& test) {
  PanelConfig panel = test.panel.windows.empty() ? flightPanel({}, test.parameters) : test.panel;
  FlightLoop loop(panel, test.loop);
  // The controls stay at the trim of the hover until the hold takes them.
  loop.setPilotEnabled(false);
  loop.run(0.25);
  loop.click(HoverControl::onOff);
  loop.step();
  loop.click(HoverControl::guard);
  loop.step();
  loop.click(HoverControl::hvr);
  // The click adds no row, so this is the number of the first row after it, where the search for
  // the engagement starts.
  const std::size_t clicked = loop.trace().size();
  const double end = loop.time() + test.holdS;
  while (loop.time() < end - loop.frameStep() / 2) {
    loop.step();
    if (test.stopWhenLost) {
      // The row that crossed a limit is already in the trace when the run stops, so the figures
      // still see the loss.
      const TraceRow& r = loop.trace().back();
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

MainFlightResult flyMainFlight(const MainFlightOptions& options) {
  LoopSettings settings = options.loop;
  settings.trace = true;
  settings.startHeightFt = 0;
  FlightLoop loop(options.panel.windows.empty() ? flightPanel({}, std::nullopt) : options.panel, settings);
  MainFlightResult result;
  const char* state = "pilot";
  double nextFrame = 0;
  std::uint64_t eventsAfterRelease = 0;
  bool released = false;
  const auto each = [&] {
    if (released) eventsAfterRelease += loop.lastEvents().size();
    // nextFrame moves by whole steps rather than from the current time, so late frames do not add
    // up. With a step of 0.1 s at 18 frames/s the pictures fall at 0.056, 0.111, 0.222 and 0.333
    // s.
    if (options.animationFrame && loop.time() >= nextFrame - 1e-9) {
      options.animationFrame(loop);
      nextFrame += options.animationStepS;
    }
    if (options.progress) options.progress(loop, static_cast<int>(result.moments.size()), kMainFlightSteps, state);
  };
  const auto moment = [&](const std::string& what, const std::string& file = {}, Aim aim = {}) {
    result.moments.push_back({loop.time(), what, file, aim});
    if (!file.empty() && options.snapshot) options.snapshot(loop, file, what);
  };
  const auto after = [&](double s) { runUntil(loop, loop.time() + s, each); };
  const auto clickAndWait = [&](HoverControl c, double s) {
    loop.click(c);
    after(s);
  };

  // On the skids, then lift-off and the climb with the scripted pilot.
  loop.pilot().hoverAt(100);
  after(0.5);
  moment("on the skids, the unit off", "01-on-the-skids.png");
  // Start of the current unbroken stretch in the hover phase, -1 when there is none; leaving the
  // phase restarts the 5 s.
  double steadySince = -1;
  while (true) {
    after(loop.frameStep());
    if (loop.pilot().phase() == flight::Pilot::Phase::hover) {
      if (steadySince < 0) steadySince = loop.time();
      if (loop.time() - steadySince >= 5) break;
    } else {
      steadySince = -1;
    }
    if (loop.time() > 120) throw Error("the scripted pilot did not reach the 100 ft hover within 120 s");
  }
  Aim pilotHover;
  pilotHover.any = pilotHover.pilotFlies = true;
  pilotHover.heightFt = 100;
  moment("the pilot holds 100 ft", {}, pilotHover);
  Aim holding;
  holding.any = holding.unitFlies = holding.holdsHoverHeight = holding.followsSetPoints = true;

  // ON/OFF, the guard, HVR: three clicks.
  moment("ON/OFF clicked");
  clickAndWait(HoverControl::onOff, 1.5);
  moment("the unit on", "02-unit-on.png");
  after(0.5);
  moment("guard clicked open");
  clickAndWait(HoverControl::guard, 2);
  moment("HVR clicked");
  loop.click(HoverControl::hvr);
  const std::size_t hvrRow = loop.trace().size();
  state = "engaged";
  // One frame is all the unit gets to take the axes: no held row by then ends the flight with an
  // error.
  after(loop.frameStep());
  result.engagedRow = firstHeldRow(loop.trace(), hvrRow);
  if (result.engagedRow >= loop.trace().size()) throw Error("the hold did not engage at the HVR click");
  // The hold and nudge times below count from the engagement, so the length of the climb neither
  // shifts them nor shortens the 60 s of hold.
  const double engagedAt = loop.trace()[result.engagedRow].time;
  Aim flies;
  flies.any = flies.unitFlies = true;
  moment("the hold flies", {}, flies);
  runUntil(loop, engagedAt + 5, each);
  moment("engaged, holding the hover height", "03-engaged.png", holding);

  // 60 s of hold in the wind, then the set-point nudges.
  runUntil(loop, engagedAt + 60, each);
  result.nudgeRow = loop.trace().size();
  moment("Forward up clicked twice: +0.5 m/s");
  clickAndWait(HoverControl::forwardUp, 0.5);
  clickAndWait(HoverControl::forwardUp, 5.5);
  Aim forward = holding;
  forward.forwardMs = 0.5;
  moment("moving forward at 0.5 m/s", "04-forward-nudged.png", forward);
  runUntil(loop, engagedAt + 70, each);
  moment("Turn up clicked four times: +1 deg/s");
  for (int i = 0; i < 4; ++i) clickAndWait(HoverControl::turnUp, 0.3);
  runUntil(loop, engagedAt + 76, each);
  Aim turn = forward;
  turn.turnDegs = 1;
  moment("turning right at 1 deg/s", "05-turn-nudged.png", turn);
  runUntil(loop, engagedAt + 80, each);
  moment("crosshair and Turn centres clicked: set-points 0");
  clickAndWait(HoverControl::centreCrosshair, 0.3);
  clickAndWait(HoverControl::centreTurn, 4.7);

  // The + button held until the hover height reads the step's target.
  const double holdFrom = loop.time();
  moment("+ button pressed and held");
  loop.press(HoverControl::heightUp);
  while (loop.unit().hoverHeightFt < result.stepTargetFt) {
    after(loop.frameStep());
    if (loop.time() - holdFrom > 60) throw Error("the + button did not bring the hover height to 150 ft within 60 s");
  }
  loop.release();
  // First row after the button's release; rise time and overshoot are measured from it.
  const std::size_t stepRow = loop.trace().size();
  moment("+ button released at " + std::to_string(static_cast<int>(loop.unit().hoverHeightFt)) + " ft",
         "06-height-set.png");
  after(25);
  moment("holding the new hover height", "07-at-150-ft.png", holding);
  // The rise ends at the first row within the band on either side of the target, and overshoot
  // counts from that row on. With a 2 ft band around 150 ft, a climb that reaches 148.3 ft after 4
  // s and peaks at 151.2 ft gives 4 s and 1.2 ft.
  for (std::size_t i = stepRow; i < loop.trace().size(); ++i) {
    const double dh = loop.trace()[i].heightFt - result.stepTargetFt;
    if (result.stepRiseS < 0 && std::abs(dh) <= kDesired.altitudeFt)
      result.stepRiseS = loop.trace()[i].time - loop.trace()[stepRow].time;
    if (result.stepRiseS >= 0) result.stepOvershootFt = std::max(result.stepOvershootFt, dh);
  }

  // Closing the guard lets go; the pilot takes the controls where they are.
  result.controlsAtRelease = loop.model().controls();
  moment("guard clicked closed: the hold lets go");
  loop.click(HoverControl::guard);
  state = "released";
  // Set before the next frame is stepped, so the event count takes in the first frame after the
  // guard's click.
  released = true;
  result.releaseRow = loop.trace().size();
  after(loop.frameStep());
  result.controlsAfterRelease = loop.model().controls();
  after(1);
  Aim pilot;
  pilot.any = pilot.pilotFlies = true;
  moment("the pilot flies again", "08-released.png", pilot);
  after(9);
  result.eventsAfterRelease = eventsAfterRelease;
  moment("end");

  result.trace = loop.trace();
  result.hold = hoverFigures(result.trace, result.engagedRow, result.nudgeRow);
  // hold stops at the first nudge, held runs on to the release: a loss during the nudges or the
  // height step shows only in held.
  result.held = hoverFigures(result.trace, result.engagedRow, result.releaseRow);
  result.engagedAtS = engagedAt;
  // progress is given this count as the total, so adding or removing a moment means changing
  // kMainFlightSteps too.
  if (result.moments.size() != kMainFlightSteps) throw Error("rig fly: the script's steps are miscounted");
  result.totalS = loop.time();
  return result;
}

}  // namespace rig::fly
