// The envelope: the grid's flights repeat from their seeds whatever the
// number of worker processes, and each cell is the worst of its seeds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "rig/search/envelope.h"

namespace {

using namespace rig::fly;
using namespace rig::loop;

std::vector<FlightRecord> smallGrid(int jobs) {
  HoverTest base = defaultHoverTest();
  base.loop.sas = true;
  return flyEnvelope(base, gridConditions({{0, 20}, {0, 90}, {1, 2}}), jobs);
}

TEST(Envelope, SmallGridRowsAreStableAndIndependentOfJobs) {
  const std::string one = envelopeCsv(smallGrid(1));
  EXPECT_EQ(envelopeCsv(smallGrid(3)), one);
  std::istringstream lines(one);
  std::vector<std::string> rows;
  for (std::string l; std::getline(lines, l);) rows.push_back(l);
  ASSERT_EQ(rows.size(), 9u);
  // Golden rows: calm air (no gusts, so both seeds and both directions fly
  // alike) and 20 kt from ahead and from the right. Calm: the 30 s stay
  // within 6 ft along the heading only from 10.4 s, too late for adequate.
  // From ahead no moment holds: the best, at 3.7 s, drifts 6 ft across at
  // 21.4 s. From the right the aileron is at its limit 9.6 % of the window
  // and the helicopter drifts downwind, 137 ft in 30 s.
  EXPECT_EQ(rows[1],
            "0,0,1,1,0,0.00,,10.44,1,10.44,,,,0.09,-0.09,+0.01,0.50,5.89,0.21,5.89,0.328,5.48,10.19,19.73,0.0,beyond "
            "adequate,desired,desired,adequate,desired,beyond adequate,stable after 10.4 s,2.0852");
  EXPECT_EQ(rows[4], "0,90,2" + rows[1].substr(5)) << "calm air: direction and seed change nothing";
  EXPECT_EQ(
      rows[5],
      "20,0,1,1,0,0.00,,,1,3.72,lateral,21.39,+6.01,0.73,-0.73,+0.60,8.03,5.88,7.30,8.24,0.739,6.69,11.48,24.48,"
      "0.0,beyond adequate,desired,adequate,adequate,beyond adequate,beyond adequate,never stable: lateral beyond "
      "+-6 ft 21.4 s after engagement, lateral +-7.3 ft in 30 s,4.5897");
  EXPECT_EQ(rows[8],
            "20,90,2,1,0,0.00,,,1,8.00,lateral,8.89,-6.11,0.65,-0.65,+0.60,3.56,13.93,137.38,138.05,3.106,6.98,10.23,"
            "19.44,9.6,beyond adequate,desired,desired,beyond adequate,beyond adequate,beyond adequate,never stable: "
            "lateral beyond +-6 ft 8.9 s after engagement, lateral +-137.4 ft in 30 s,4.9990");
}

TEST(Envelope, SweepsParseAndRefuseNonsense) {
  struct Case {
    const char* text;
    std::vector<double> want;
  } const cases[] = {{"0:35:5", {0, 5, 10, 15, 20, 25, 30, 35}},
                     {"0:20", {0, 5, 10, 15, 20}},
                     {"10", {10}},
                     {"0:330:30", {0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330}},
                     {"0:1:0.4", {0, 0.4, 0.8}}};
  for (const Case& c : cases) {
    // The 5 is the step used when the text gives none: "0:20" yields 0, 5, 10, 15, 20. An end the
    // step does not hit is left out, so "0:1:0.4" stops at 0.8.
    const std::vector<double> got = parseSweep(c.text, 5, "--winds", 0, 400);
    ASSERT_EQ(got.size(), c.want.size()) << c.text;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 1e-9) << c.text;
  }
  // The upper bound is 60 here, not 400, so "0:65:5" is well formed and refused for its range
  // alone.
  for (const char* bad : {"", "a", "0:x", "5:0", "0:10:0", "0:10:-5", "1:2:3:4", "0:1e9:1", "0:10:5:", "-5:10", "0:65:5"})
    EXPECT_THROW(parseSweep(bad, 5, "--winds", 0, 60), rig::Error) << bad;
}

TEST(Envelope, WorstOfEachCellAndTheFigureThatSetIt) {
  FlightRecord good;
  HoverFigures& g = good.figures;
  g.engaged = g.windowComplete = true;
  g.stabiliseS = 2;
  g.overall = g.stabiliseRating = g.altitudeRating = g.headingRating = g.longitudinalRating = g.lateralRating =
      Rating::desired;
  FlightRecord drifting = good;
  drifting.condition.seed = 2;
  drifting.figures.lateralFt = 9.5;
  drifting.figures.lateralRating = drifting.figures.overall = Rating::beyond;
  FlightRecord lost = good;
  lost.condition = {10, 90, 1};
  lost.figures.lost = true;
  lost.figures.overall = Rating::lost;
  lost.figures.lostAtS = 12.5;
  lost.figures.lostReason = LostReason::attitude;
  FlightRecord neverStable = good;
  neverStable.condition = {10, 0, 1};
  neverStable.figures.stabiliseS.reset();
  neverStable.figures.broke = {Figure::heading, 23.4, -10.6};
  neverStable.figures.headingDeg = 14;
  neverStable.figures.stabiliseRating = neverStable.figures.headingRating = neverStable.figures.overall =
      Rating::beyond;
  EXPECT_EQ(decidingFigure(neverStable),
            "never stable: heading beyond +-10 deg 23.4 s after engagement, heading +-14.0 deg in 30 s");
  const std::vector<FlightRecord> flights = {good, drifting, lost};
  const std::vector<Cell> cells = envelopeCells(flights);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0].worst, &flights[1]);
  EXPECT_EQ(cells[0].seeds, 2);
  EXPECT_EQ(decidingFigure(*cells[0].worst), "lateral +-9.5 ft");
  EXPECT_EQ(outcomeOf(*cells[1].worst), Rating::lost);
  EXPECT_EQ(decidingFigure(lost), "lost after 12.5 s (attitude beyond 45 deg)");
  EXPECT_EQ(decidingFigure(good), "desired");
}

}  // namespace
