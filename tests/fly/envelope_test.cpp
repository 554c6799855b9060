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

#include "rig/fly/envelope.h"

namespace {

using namespace rig::fly;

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
  // alike) and 20 kt from ahead and from the right.
  EXPECT_EQ(rows[1],
            "0,0,1,1,0,0.00,,12.33,1,0.07,-0.07,+0.01,0.32,3.37,1.08,0.250,4.88,10.27,18.31,beyond adequate,desired,"
            "desired,adequate,beyond adequate,stable after 12.3 s,2.3830");
  EXPECT_EQ(rows[4], "0,90,2" + rows[1].substr(5)) << "calm air: direction and seed change nothing";
  EXPECT_EQ(rows[5],
            "20,0,1,1,0,0.00,,13.33,1,0.99,-0.96,+0.99,4.03,16.42,0.95,0.949,2.69,11.21,18.50,beyond adequate,desired,"
            "desired,beyond adequate,beyond adequate,drift 16.4 ft,3.4980");
  EXPECT_EQ(rows[8],
            "20,90,2,1,0,0.00,,34.44,0,0.59,-0.49,+0.59,2.09,12.86,12.86,0.984,1.81,10.17,27.47,beyond adequate,"
            "desired,desired,beyond adequate,beyond adequate,stable after 34.4 s,3.7731");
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
    const std::vector<double> got = parseSweep(c.text, 5, "--winds", 0, 400);
    ASSERT_EQ(got.size(), c.want.size()) << c.text;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 1e-9) << c.text;
  }
  for (const char* bad : {"", "a", "0:x", "5:0", "0:10:0", "0:10:-5", "1:2:3:4", "0:1e9:1", "0:10:5:", "-5:10", "0:65:5"})
    EXPECT_THROW(parseSweep(bad, 5, "--winds", 0, 60), rig::Error) << bad;
}

TEST(Envelope, WorstOfEachCellAndTheFigureThatSetIt) {
  FlightRecord good;
  good.engaged = good.stable = good.windowComplete = true;
  good.stabiliseS = 2;
  good.overall = good.stabiliseRating = good.altitudeRating = good.headingRating = good.positionRating =
      Rating::desired;
  FlightRecord drifting = good;
  drifting.condition.seed = 2;
  drifting.driftFt = 9.5;
  drifting.positionRating = drifting.overall = Rating::beyond;
  FlightRecord lost = good;
  lost.condition = {10, 90, 1};
  lost.lost = true;
  lost.lostAtS = 12.5;
  std::snprintf(lost.lostReason, sizeof lost.lostReason, "attitude beyond 45 deg");
  const std::vector<FlightRecord> flights = {good, drifting, lost};
  const std::vector<Cell> cells = envelopeCells(flights);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0].worst, &flights[1]);
  EXPECT_EQ(cells[0].seeds, 2);
  EXPECT_EQ(decidingFigure(*cells[0].worst), "drift 9.5 ft");
  EXPECT_EQ(outcomeOf(*cells[1].worst), Outcome::lost);
  EXPECT_EQ(decidingFigure(lost), "lost after 12.5 s (attitude beyond 45 deg)");
  EXPECT_EQ(decidingFigure(good), "desired");
}

}  // namespace
