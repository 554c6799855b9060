// The hover figures from traces made up for the purpose: where the stable
// hover begins, the 30 s window, the bands and their ratings.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "rig/analysis/quality.h"
#include "rig/search/tune.h"

namespace {

using namespace rig::fly;
using namespace rig::loop;

constexpr double kDt = 1.0 / 18;

// 60 s of hold after one frame of pilot, at 100 ft unless `shape` says otherwise.
std::vector<TraceRow> trace(const std::function<void(double t, TraceRow&)>& shape) {
  std::vector<TraceRow> rows;
  for (int i = 0; i <= 60 * 18; ++i) {
    TraceRow r;
    r.time = i * kDt;
    r.holdFlying = i > 0;
    r.unit.hoverHeightFt = 100;
    r.heightFt = 100;
    r.headingDeg = 90;
    if (i > 0) shape(r.time, r);
    rows.push_back(r);
  }
  return rows;
}

struct FigureCase {
  const char* name;
  std::function<void(double, TraceRow&)> shape;
  double stableS;  // -1: never
  double altitudeFt, headingDeg, driftFt;
  Rating overall;
};
void PrintTo(const FigureCase& c, std::ostream* os) { *os << c.name; }

class Figures : public ::testing::TestWithParam<FigureCase> {};

TEST_P(Figures, AreTakenFromTheWindowAfterTheStableMoment) {
  const FigureCase& c = GetParam();
  const HoverFigures f = hoverFigures(trace(c.shape), 1);
  ASSERT_TRUE(f.engaged);
  if (c.stableS < 0) {
    EXPECT_FALSE(f.stabiliseS.has_value());
  } else {
    ASSERT_TRUE(f.stabiliseS.has_value());
    EXPECT_NEAR(*f.stabiliseS, c.stableS, kDt);
  }
  EXPECT_NEAR(f.altitudeFt, c.altitudeFt, 0.01);
  EXPECT_NEAR(f.headingDeg, c.headingDeg, 0.01);
  EXPECT_NEAR(f.driftFt, c.driftFt, 0.05);
  EXPECT_EQ(f.overall, c.overall);
  EXPECT_TRUE(f.windowComplete);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Figures,
    ::testing::Values(FigureCase{"stillFromTheStart", [](double, TraceRow&) {}, kDt, 0, 0, 0, Rating::desired},
                      // Sinking at 2 ft/s for 3 s, then still 6 ft low: stable never, and
                      // the window after 8 s holds the 6 ft.
                      FigureCase{"settledLow",
                                 [](double t, TraceRow& r) {
                                   r.heightFt = 100 - 2 * std::min(t, 3.0);
                                   r.up = t < 3 ? -2 * 0.3048 : 0;
                                 },
                                 -1, 6, 0, 0, Rating::beyond},
                      // Drifting north at 0.3 kt: 15.2 ft in 30 s, position beyond adequate.
                      FigureCase{"slowDrift",
                                 [](double t, TraceRow& r) { r.north = 0.3 * 1.6878 * t, r.forward = 0.3 * 0.5144; },
                                 kDt, 0, 0, 0.3 * 1.6878 * 30, Rating::beyond},
                      // 3 ft high for 4 s, then a heading swing of 7 degrees across north.
                      FigureCase{"headingAcrossNorth",
                                 [](double t, TraceRow& r) {
                                   if (t < 4) r.heightFt = 103;
                                   r.headingDeg =
                                       t < 4 ? 1 : std::fmod(360 + 1 - 7 * std::sin(std::min(t - 4, 1.5)), 360.0);
                                 },
                                 4, 0, 7.0 * std::sin(1.5), 0, Rating::adequate}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Figures, EndWhereTheAttitudeIsLost) {
  const auto rows = trace([](double t, TraceRow& r) { r.pitchDeg = t > 20 ? 50 : 0; });
  const HoverFigures f = hoverFigures(rows, 1);
  EXPECT_TRUE(f.lost);
  EXPECT_NEAR(f.lostAtS, 20, 2 * kDt);
  EXPECT_FALSE(f.windowComplete);
  EXPECT_EQ(f.overall, Rating::beyond);
}

TEST(Figures, BumpIsTheFirstHeldRowAgainstTheOneBefore) {
  auto rows = trace([](double, TraceRow&) {});
  rows[0].controls = {100, -200, 300, 9000};
  for (std::size_t i = 1; i < rows.size(); ++i) rows[i].controls = {100, -200, 300, 9000};
  rows[1].controls = {1738, -200, 300, 8000};  // +1638 elevator: 5 % of 32768
  const HoverFigures f = hoverFigures(rows, 1);
  EXPECT_EQ(f.bump.step[0], 1638);
  EXPECT_EQ(f.bump.step[3], -1000);
  EXPECT_NEAR(f.bump.worstPercent, 100.0 * 1000 / 16384, 1e-9);  // the collective's 6.1 % is larger
}

TEST(ParameterText, NamesEveryGainAndReadsBackAsTheUnitWould) {
  Multipliers m;
  for (std::size_t i = 0; i < m.size(); ++i) m[i] = 0.5 + 0.125 * static_cast<double>(i);
  const std::string text = parameterText(m);
  EXPECT_EQ(parseMultipliers(text), m);
  EXPECT_EQ(parseMultipliers("KprUp 2")[9], 2);
  EXPECT_EQ(parseMultipliers("")[0], 1);
  EXPECT_THROW(parseMultipliers("KprUp=2"), rig::Error);
}

}  // namespace
