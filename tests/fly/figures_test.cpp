// The hover figures from traces made up for the purpose: the moment T from
// which the 30 s stay in the bands, the band that broke where there is none,
// position along and across the heading, saturation, the ratings.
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
    r.controls.throttle = 9000;  // clear of the unit's output limits
    if (i > 0) shape(r.time, r);
    rows.push_back(r);
  }
  return rows;
}

// The helicopter heads east: along the heading is east, across it (+ right)
// is south.
struct FigureCase {
  const char* name;
  std::function<void(double, TraceRow&)> shape;
  double stableS;  // T after engagement; -1: none
  Rating overall;
  Figure broke;  // none but for a flight with no T
  double brokeAtS;
  double longitudinalFt, lateralFt, headingDeg;  // of the judged window
};
void PrintTo(const FigureCase& c, std::ostream* os) { *os << c.name; }

class Figures : public ::testing::TestWithParam<FigureCase> {};

TEST_P(Figures, TIsTheEarliestMomentWhoseThirtySecondsStayInTheBands) {
  const FigureCase& c = GetParam();
  const HoverFigures f = hoverFigures(trace(c.shape), 1);
  SCOPED_TRACE(summary(f));
  ASSERT_TRUE(f.engaged);
  EXPECT_TRUE(f.windowComplete);
  if (c.stableS < 0) {
    EXPECT_FALSE(f.stabiliseS.has_value());
  } else {
    ASSERT_TRUE(f.stabiliseS.has_value());
    EXPECT_NEAR(*f.stabiliseS, c.stableS, kDt / 2);
  }
  EXPECT_EQ(f.overall, c.overall);
  EXPECT_EQ(f.broke.figure, c.broke);
  // The first frame past the band's edge.
  if (c.broke != Figure::none) {
    EXPECT_NEAR(f.broke.atS, c.brokeAtS, 1.5 * kDt);
  }
  EXPECT_NEAR(f.longitudinalFt, c.longitudinalFt, 0.01);
  EXPECT_NEAR(f.lateralFt, c.lateralFt, 0.01);
  EXPECT_NEAR(f.headingDeg, c.headingDeg, 0.01);
}

constexpr Figure kNone = Figure::none;

INSTANTIATE_TEST_SUITE_P(
    Cases, Figures,
    ::testing::Values(
        FigureCase{"stillFromTheStart", [](double, TraceRow&) {}, kDt, Rating::desired, kNone, 0, 0, 0, 0},
        // 2 ft/s east until 5 s, then still 10 ft on: within 3 ft of the end
        // from 3.5 s, desired.
        FigureCase{"slowsToAStop",
                   [](double t, TraceRow& r) { r.east = 2 * std::min(t, 5.0), r.forward = t < 5 ? 0.61 : 0; }, 3.5,
                   Rating::desired, kNone, 0, 3, 0, 0},
        // On until 7 s: 14 ft; 3 ft from the end only after 5.5 s, too late
        // for desired; 6 ft from 4 s, adequate.
        FigureCase{"slowsToAStopLate", [](double t, TraceRow& r) { r.east = 2 * std::min(t, 7.0); }, 4,
                   Rating::adequate, kNone, 0, 6, 0, 0},
        // 2.5 ft along and 2.5 ft across from 1 s on: 3.5 ft away, yet
        // within 3 ft on each axis, so desired from the start.
        FigureCase{"eachAxisItsOwnBand",
                   [](double t, TraceRow& r) {
                     if (t >= 1) r.east = 2.5, r.north = -2.5;
                   },
                   kDt, Rating::desired, kNone, 0, 2.5, 2.5, 0},
        // Heading across north, 1 to 357 deg: 4 deg, desired.
        FigureCase{"headingAcrossNorth", [](double t, TraceRow& r) { r.headingDeg = t < 10 ? 1 : 357; }, kDt,
                   Rating::desired, kNone, 0, 0, 0, 4},
        // 7 ft north at 25 s and still there: every moment in the first 8 s
        // breaks the lateral band then; from 25 s the 30 s hold, too late.
        FigureCase{"lateralStepLate",
                   [](double t, TraceRow& r) {
                     if (t >= 25) r.north = 7;
                   },
                   25, Rating::beyond, kNone, 0, 0, 0, 0},
        // 5 ft high from 20 s on against the hover height: no moment from
        // which height holds, and the band broke at 20 s whatever T.
        FigureCase{"heightBreaks",
                   [](double t, TraceRow& r) {
                     if (t >= 20) r.heightFt = 105;
                   },
                   -1, Rating::beyond, Figure::height, 20, 0, 0, 0},
        // Steady wanderings, none of which a 30 s window holds: the best
        // moment is the last within 8 s, and each breaks its band when it has
        // gone its adequate width from there.
        FigureCase{"headingWanders", [](double t, TraceRow& r) { r.headingDeg = 90 + 0.5 * t; }, -1, Rating::beyond,
                   Figure::heading, 8 + 10 / 0.5, 0, 0, 15},
        FigureCase{"longitudinalWanders", [](double t, TraceRow& r) { r.east = 0.25 * t; }, -1, Rating::beyond,
                   Figure::longitudinal, 8 + 6 / 0.25, 7.5, 0, 0},
        FigureCase{"lateralWanders", [](double t, TraceRow& r) { r.north = -0.3 * t; }, -1, Rating::beyond,
                   Figure::lateral, 8 + 6 / 0.3, 0, 9, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Figures, ARunShorterThanTheWindowIsNotRated) {
  auto rows = trace([](double, TraceRow&) {});
  rows.resize(20 * 18);
  const HoverFigures f = hoverFigures(rows, 1);
  EXPECT_FALSE(f.windowComplete);
  EXPECT_FALSE(f.stabiliseS.has_value());
  EXPECT_EQ(f.overall, Rating::beyond);
}

// Aileron at its limit for 3 of the 30 s, the rudder for 1 s of the same:
// 10 % of the window, named; 1 s alone is not.
TEST(Figures, SaturationIsTheShareOfTheWindowAtAnOutputLimit) {
  const auto saturated = [](double upToS) {
    return hoverFigures(trace([upToS](double t, TraceRow& r) {
                          if (t >= 10 && t < upToS) r.controls.aileron = 6000;
                          if (t >= 10 && t < 11) r.controls.rudder = -6000;
                        }),
                        1);
  };
  const HoverFigures f = saturated(13);
  EXPECT_NEAR(f.saturationShare, 0.1, 2.0 / (30 * 18));
  EXPECT_NEAR(f.atLimitShare[1], 0.1, 2.0 / (30 * 18));
  EXPECT_NEAR(f.atLimitShare[2], 1.0 / 30, 2.0 / (30 * 18));
  EXPECT_EQ(saturationText(f), "controls at a limit 10 % of the window (aileron 10 %)");
  EXPECT_EQ(saturationText(saturated(10)), "");
}

TEST(Figures, EndWhereTheAttitudeIsLost) {
  const auto rows = trace([](double t, TraceRow& r) { r.pitchDeg = t > 20 ? 50 : 0; });
  const HoverFigures f = hoverFigures(rows, 1);
  EXPECT_TRUE(f.lost);
  EXPECT_NEAR(f.lostAtS, 20, 2 * kDt);
  EXPECT_EQ(f.lostReason, LostReason::attitude);
  EXPECT_FALSE(f.stabiliseS.has_value()) << "stable before it was lost is no hover";
  EXPECT_EQ(f.overall, Rating::lost);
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
