// The two lever needles as the pilot sees them: where each value lands on
// the 0 to 100 scale, how a full-scale step sweeps round, which needle lies
// on top, and the help text.
#include <array>
#include <cmath>
#include <limits>

#include "support.h"

namespace {

using instruments::bearing;
using instruments::openPanel;
using instruments::sameDirection;

constexpr int kLever8192 = 128, kLever12288 = 163;
constexpr int kNeedle12288 = 2, kNeedle8192 = 3;  // drawn after the dial, 8192 last
const std::string kLine = "gauge00=quadrant!quadrant2, 20, 10\n";
constexpr double kInf = std::numeric_limits<double>::infinity();

// The scale marks 0, 20, ... 100 on the dial, seen from the pivot (65, 71).
const std::array<double, 6> kMarks = {
    bearing(65, 71, 42, 112), bearing(65, 71, 18, 78), bearing(65, 71, 28, 38),
    bearing(65, 71, 66, 20),  bearing(65, 71, 105, 38), bearing(65, 71, 114, 79),
};

// Direction for a percentage on the scale, which runs clockwise.
double scaleDirection(double percent) {
  const int i = std::min(static_cast<int>(percent / 20.0), 4);
  const double t = (percent - 20.0 * i) / 20.0;
  return kMarks[i] + std::remainder(kMarks[i + 1] - kMarks[i], 360.0) * t;
}

struct Lever {
  double raw;       // host lever scale, 16384 full travel
  double percent;   // the callback's result
  double shownAt;   // percent on the scale where the needle stands
};

const Lever kLevers[] = {
    {0.0, 0.0, 0.0},
    {3276.8, 20.0, 20.0},
    {8192.0, 50.0, 50.0},
    {11468.8, 70.0, 70.0},             // the upper half of the scale, about the 80 mark
    {13107.2, 80.0, 80.0},
    {14745.6, 90.0, 90.0},
    {16384.0, 100.0, 100.0},
    {-8192.0, 50.0, 50.0},             // behind zero: like its magnitude
    {-0.0, -0.0, 0.0},
    {20000.0, 122.0703125, 100.0},     // not clamped; the needle stops at the end
    {-kInf, kInf, 100.0},              // the magnitude: past the full end, not the zero end
};

class QuadrantLever : public ::testing::TestWithParam<Lever> {};

TEST_P(QuadrantLever, BothNeedlesShowThePercentOfTravel) {
  const Lever& l = GetParam();
  auto panel = openPanel(kLine);
  panel->setVariable(kLever8192, l.raw);
  panel->setVariable(kLever12288, l.raw);
  panel->frame();
  for (int order : {kNeedle8192, kNeedle12288}) {
    const rig::ElementView needle = panel->element(0, order);
    EXPECT_EQ(needle.value, l.percent) << "needle " << order;
    EXPECT_EQ(std::signbit(needle.value), std::signbit(l.percent)) << "needle " << order;
    EXPECT_TRUE(sameDirection(needle.angle, scaleDirection(l.shownAt), 1e-9)) << "needle " << order;
  }
}

INSTANTIATE_TEST_SUITE_P(Positions, QuadrantLever, ::testing::ValuesIn(kLevers),
                         [](const auto& info) { return instruments::nameOf(info.param.raw); });

TEST(Quadrant, NeedlesReadTheirOwnLever) {
  auto panel = openPanel(kLine);
  panel->setVariable(kLever8192, 16384.0);
  panel->setVariable(kLever12288, 4096.0);
  panel->frame();
  EXPECT_EQ(panel->element(0, kNeedle8192).value, 100.0);
  EXPECT_EQ(panel->element(0, kNeedle12288).value, 25.0);
}

TEST(Quadrant, NotANumberPassesThroughUnfiltered) {
  auto panel = openPanel(kLine);
  panel->setVariable(kLever8192, std::numeric_limits<double>::quiet_NaN());
  panel->frame();
  EXPECT_TRUE(std::isnan(panel->element(0, kNeedle8192).value));
}

// 250 degrees at 15 a frame: clockwise over the top, 17 updates.
TEST(Quadrant, FullScaleStepSweepsClockwiseInSeventeenUpdates) {
  auto panel = openPanel(kLine);
  panel->frame();  // places both needles on 0
  const double start = panel->element(0, kNeedle8192).angle;
  ASSERT_TRUE(sameDirection(start, kMarks[0]));
  double sweep = 0;
  for (std::size_t i = 1; i < kMarks.size(); ++i) sweep += std::remainder(kMarks[i] - kMarks[i - 1], 360.0);
  panel->setVariable(kLever8192, 16384.0);
  panel->setVariable(kLever12288, 16384.0);
  for (int update = 1; update <= 17; ++update) {
    panel->frame();
    const double expected = start + std::min(15.0 * update, sweep);
    for (int order : {kNeedle8192, kNeedle12288})
      EXPECT_TRUE(sameDirection(panel->element(0, order).angle, expected, 1e-9))
          << "needle " << order << ", update " << update;
  }
  EXPECT_TRUE(sameDirection(panel->element(0, kNeedle8192).angle, kMarks[5], 1e-9));
}

// A pixel a little way along a needle at `percent`, gauge pixels.
std::array<int, 3> pixelAlong(const rig::Image& image, double percent) {
  const double a = scaleDirection(percent) * std::numbers::pi / 180.0;
  const int x = static_cast<int>(std::floor(65.5 + 26.0 * std::cos(a)));
  const int y = static_cast<int>(std::floor(71.5 + 26.0 * std::sin(a)));
  const std::size_t i = 4 * (static_cast<std::size_t>(y) * image.width + x);
  return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]};
}

bool near(std::array<int, 3> colour, std::array<int, 3> want) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(colour[c] - want[c]) > 16) return false;
  return true;
}

// In the 1033 art needle 8192 is bright yellow, needle 12288 a deeper one.
TEST(Quadrant, Needle8192LiesOverNeedle12288) {
  const std::array<int, 3> bright = {239, 231, 74}, deeper = {222, 206, 49};
  auto panel = openPanel(kLine, GAUGE_MODULE_DIR, 1033);
  panel->setVariable(kLever12288, 8192.0);
  panel->setVariable(kLever8192, 8192.0);
  panel->frame();
  const std::array<int, 3> both = pixelAlong(panel->renderGauge(0), 50.0);
  EXPECT_TRUE(near(both, bright)) << both[0] << "," << both[1] << "," << both[2];

  panel->setVariable(kLever8192, 0.0);
  for (int i = 0; i < 20; ++i) panel->frame();
  const std::array<int, 3> alone = pixelAlong(panel->renderGauge(0), 50.0);
  EXPECT_TRUE(near(alone, deeper)) << alone[0] << "," << alone[1] << "," << alone[2];
}

TEST(Quadrant, FaceCarriesItsHelpText) {
  auto panel = openPanel(kLine);
  const rig::AreaView area = panel->areaAt(20 + 64, 10 + 64);
  EXPECT_EQ(area.gauge, 0);
  EXPECT_EQ(area.helpId, 40985);
  EXPECT_EQ(area.cursor, -1);
}

}  // namespace
