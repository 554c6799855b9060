// The report's words against a trace made for the case: a step the flight
// did not reach, and a flight the hold lost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rig/outputs/report.h"

namespace rig::fly {
namespace {

using loop::TraceRow;

// One row a second; the unit flies from 2 s, at 100 ft until 5 s, then on
// the ground.
MainFlightResult sittingDown() {
  MainFlightResult r;
  for (int i = 0; i <= 10; ++i) {
    TraceRow row;
    row.time = i;
    row.holdFlying = i >= 2;
    // The unit stays on and engaged through the last row, even after the drop at 5 s, so within
    // the trace only heightFt shows that the helicopter is down.
    row.unit.on = row.unit.engaged = i >= 2;
    row.unit.hoverHeightFt = 100;
    row.heightFt = i < 5 ? 100 : 0;
    r.trace.push_back(row);
  }
  // One aim serves two moments with opposite outcomes: at 3 s the height of 100 ft matches the
  // hover height, while at 8 s it is 0 ft against 100 ft, which the report must tell as not
  // reached.
  Aim holding;
  holding.any = holding.unitFlies = holding.holdsHoverHeight = holding.followsSetPoints = true;
  r.moments = {{3, "engaged, holding the hover height", "", holding},
               {6, "+ button pressed", "", {}},
               {8, "holding the new hover height", "", holding}};
  r.engagedRow = 2;
  r.engagedAtS = 2;
  r.hold.engaged = r.held.engaged = true;
  r.hold.lost = r.held.lost = true;
  // Counted from engagement, not from the start of the trace: engaged at 2 s and lost 3 s later
  // gives the 5 s at which heightFt falls to 0.
  r.hold.lostAtS = r.held.lostAtS = 3;
  r.hold.lostReason = r.held.lostReason = LostReason::ground;
  r.hold.overall = r.held.overall = Rating::lost;
  // Row ranges, the end row excluded. The report prints them from the time of the row before the
  // first to that of the last, so rows 2 and 3 read "1.0 to 3.0" and count as 2 s of throttle at
  // its limit.
  r.stretches = {{"hold in wind", 2, 4}, {"height step", 4, 8}, {"release", 8, 11}};
  return r;
}

TEST(Report, TellsAStepNotReachedAndALostFlightWithoutFigures) {
  const MainFlightResult flight = sittingDown();
  ReportInputs in;
  // The inputs keep a pointer, so the flight has to outlive them.
  in.flight = &flight;
  in.task.label = "rate damper, 18 frames/s";
  in.task.figures.engaged = true;
  in.task.figures.windowComplete = true;
  // These ratings are set by hand and have to agree with the figures: 6.5 s lies between the
  // desired 5 s and the adequate 8 s, and that alone pulls the overall rating down to adequate.
  in.task.figures.overall = in.task.figures.stabiliseRating = Rating::adequate;
  in.task.figures.stabiliseS = 6.5;
  in.task.figures.altitudeRating = in.task.figures.headingRating = in.task.figures.longitudinalRating =
      in.task.figures.lateralRating = Rating::desired;
  in.otherRate = flight.hold;
  const std::string md = reportMarkdown(in);

  EXPECT_NE(md.find("| 3.0 | engaged, holding the hover height | height 100.0 ft"), std::string::npos) << md;
  EXPECT_NE(md.find("| 8.0 | not reached: holding the new hover height; instead on the ground | on the ground"),
            std::string::npos)
      << md;
  EXPECT_NE(md.find("| hold in wind after engagement | **lost 3.0 s after engagement (on the ground)** |"),
            std::string::npos)
      << md;
  EXPECT_NE(md.find("| ADS-33E hover task (from 6 kt) | **adequate** | stable after 6.5 s (desired 5 s, "
                    "adequate 8 s) |"),
            std::string::npos)
      << md;
  EXPECT_NE(md.find("5.0 s into the flight. No figures"), std::string::npos) << md;
  // The stretches: figures while the hold held (the made-up throttle of 0 sits at the
  // unit's lower limit), none from the stretch in which it was lost.
  EXPECT_NE(md.find("| hold in wind | 1.0 to 3.0 | none |  |  | 0.0 deg | 0.0, 0.0, 0.0, 0.0 | elevator 0.0 | "
                    "throttle 2.0 s |"),
            std::string::npos)
      << md;
  EXPECT_NE(md.find("| height step | 3.0 to 7.0 | **lost 3.0 s after engagement (on the ground), 5.0 s into the "
                    "flight**: no figures | | | | | | |"),
            std::string::npos)
      << md;
  EXPECT_NE(md.find("| release | 7.0 to 10.0 | lost before it: no figures |"), std::string::npos) << md;
  // Both the main flight and otherRate are lost here, so none of these figure rows may appear
  // anywhere in the report.
  for (const char* figure : {"horizontal drift", "within 2 ft of it after", "| overall |", "| held"})
    EXPECT_EQ(md.find(figure), std::string::npos) << figure << "\n" << md;
}

// The text as the unit read it, and the terminal's warning line word for word.
TEST(Report, ShowsTheParameterTextAsTheUnitReadItAndItsWarnings) {
  const MainFlightResult flight = sittingDown();
  ReportInputs in;
  in.flight = &flight;
  // The "=" makes KprUp read as 0, yet reading goes on to TvTurn. parseMultipliers throws on such
  // text, whereas the report has to show it with a warning.
  in.parameters = "KprUp=1.2 TvTurn 0.5";
  const std::string md = reportMarkdown(in);
  EXPECT_NE(md.find("| KprUp | 0 |"), std::string::npos) << md;
  EXPECT_NE(md.find("| TvTurn | 0.5 |"), std::string::npos) << md;
  EXPECT_NE(md.find("| KprTurn | 1 |"), std::string::npos) << md;
  EXPECT_NE(md.find("| defAlt | not given"), std::string::npos) << md;
  EXPECT_NE(md.find("\nwarning: the unit reads a name followed by a blank and a number; KprUp is set to 0 "
                    "here, which leaves the Up axis without control\n"),
            std::string::npos)
      << md;
  in.parameters.clear();
  EXPECT_NE(reportMarkdown(in).find("No warnings about the text."), std::string::npos);
}

// Beyond 5 % of the window at a limit the verdict says so; below, nothing.
TEST(Report, VerdictNamesSaturation) {
  HoverFigures f;
  f.engaged = f.windowComplete = true;
  f.overall = Rating::beyond;
  f.saturationShare = 0.28;
  // In the order elevator, aileron, rudder, throttle. The rudder's 1 % is too small to be named
  // beside the aileron's 28 %.
  f.atLimitShare = {0, 0.28, 0.01, 0};
  EXPECT_EQ(verdictText(f), "beyond adequate, controls at a limit 28 % of the window (aileron 28 %)");
  // Exactly 5 % still says nothing. The aileron's own share stays at 0.28, so it is the overall
  // share that decides whether the clause appears.
  f.saturationShare = 0.05;
  EXPECT_EQ(verdictText(f), "beyond adequate");
}

TEST(Report, VerdictLineNamesBothTasksAndTheFiguresOutsideTheirBands) {
  HoverFigures task;
  task.engaged = task.windowComplete = true;
  task.stabiliseS = 14.2;
  task.lateralFt = 7.8;
  task.stabiliseRating = task.lateralRating = task.overall = Rating::beyond;
  task.altitudeRating = task.headingRating = task.longitudinalRating = Rating::desired;
  // The copy carries over the 14.2 s and the 7.8 ft, but once the hold is lost its half of the
  // line gives only the loss.
  HoverFigures hold = task;
  hold.lost = true;
  hold.lostAtS = 27.1;
  hold.lostReason = LostReason::ground;
  hold.overall = Rating::lost;
  EXPECT_EQ(verdictLine(task, hold),
            "ADS-33E hover task: beyond adequate, outside: stable after 14.2 s (desired 5 s, adequate 8 s); "
            "lateral +-7.8 ft (desired 3 ft, adequate 6 ft) | hold in wind after engagement: lost 27.1 s after "
            "engagement (on the ground)");
}

}  // namespace
}  // namespace rig::fly
