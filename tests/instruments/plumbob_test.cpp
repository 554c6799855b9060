// The slip ball as the pilot sees it: its swing along the tube for the
// deflections of interest, and the help text under the pointer.
#include <cmath>
#include <limits>

#include "support.h"

namespace {

using instruments::openPanel;

constexpr int kDeflection = 69;
constexpr int kBall = 2;  // element order: the tube, then the ball

// Where the gauge stands in the panel.
constexpr int kLeft = 30, kTop = 40;
const std::string kLine = "gauge00=plumbob!plumbob, 30, 40\n";

struct Swing {
  double deflection;
  double angle;            // as drawn, degrees clockwise
  double centreX, centreY; // ball centre, gauge pixels
};

// The ball's centre hangs 436 pixels below the pivot (92, -401).
const Swing kSwings[] = {
    {0.0, 0.0, 92.0, 35.0},
    {127.0, -9.0, 160.21, 29.63},
    {-127.0, 9.0, 23.79, 29.63},
    {63.5, -4.5, 126.21, 33.66},
    {-63.5, 4.5, 57.79, 33.66},
    {200.0, -14.1732283464567, 198.76, 21.73},  // not clamped: past the tube's end
    {-200.0, 14.1732283464567, -14.76, 21.73},
};

class PlumbobSwing : public ::testing::TestWithParam<Swing> {};

TEST_P(PlumbobSwing, BallTurnsAboutThePivotAboveTheGauge) {
  const Swing& s = GetParam();
  auto panel = openPanel(kLine);
  panel->setVariable(kDeflection, s.deflection);
  panel->frame();
  const rig::ElementView ball = panel->element(0, kBall);
  EXPECT_NEAR(ball.value, s.angle, 1e-12);
  EXPECT_NEAR(ball.angle, s.angle, 1e-12);
  EXPECT_TRUE(ball.drawn);
  // Turning clockwise by a carries the centre to pivot + 436 (-sin a, cos a).
  const double a = ball.angle * std::numbers::pi / 180.0;
  EXPECT_NEAR(ball.drawX - 436.0 * std::sin(a), s.centreX, 0.01);
  EXPECT_NEAR(ball.drawY + 436.0 * std::cos(a), s.centreY, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Deflections, PlumbobSwing, ::testing::ValuesIn(kSwings),
                         [](const auto& info) { return instruments::nameOf(info.param.deflection); });

// The ball where it lands on the screen: the pixels that change between the
// ball in view and the ball turned half a turn, out of the gauge.
struct Spot {
  double x = 0, y = 0;
  int pixels = 0;
};

Spot ballOnScreen(rig::Panel& panel, double deflection) {
  panel.setVariable(kDeflection, -127.0 * 20);  // 180 degrees: far above the gauge
  panel.frame();
  const rig::Image away = panel.renderGauge(0);
  panel.setVariable(kDeflection, deflection);
  panel.frame();
  const rig::Image there = panel.renderGauge(0);
  Spot spot;
  for (int y = 0; y < there.height; ++y)
    for (int x = 0; x < there.width; ++x) {
      const std::size_t i = 4 * (static_cast<std::size_t>(y) * there.width + x);
      bool differs = false;
      for (int c = 0; c < 3; ++c) differs |= there.rgba[i + c] != away.rgba[i + c];
      if (!differs) continue;
      spot.x += x + 0.5;
      spot.y += y + 0.5;
      ++spot.pixels;
    }
  if (spot.pixels) {
    spot.x /= spot.pixels;
    spot.y /= spot.pixels;
  }
  return spot;
}

TEST(Plumbob, BallIsDrawnWhereItsCentreLies) {
  auto panel = openPanel(kLine);
  for (const Swing& s : {kSwings[0], kSwings[1], kSwings[2]}) {
    const Spot spot = ballOnScreen(*panel, s.deflection);
    ASSERT_GT(spot.pixels, 300) << "deflection " << s.deflection << ": no ball drawn";
    EXPECT_NEAR(spot.x, s.centreX, 1.0) << "deflection " << s.deflection;
    EXPECT_NEAR(spot.y, s.centreY, 1.0) << "deflection " << s.deflection;
  }
}

TEST(Plumbob, NotANumberPassesThroughUnfiltered) {
  auto panel = openPanel(kLine);
  panel->setVariable(kDeflection, std::numeric_limits<double>::quiet_NaN());
  panel->frame();
  EXPECT_TRUE(std::isnan(panel->element(0, kBall).value));
}

TEST(Plumbob, WholeFaceCarriesItsHelpTextAndNothingElse) {
  auto panel = openPanel(kLine);
  for (auto [x, y] : {std::pair{0, 0}, {91, 25}, {182, 50}}) {
    const rig::AreaView area = panel->areaAt(kLeft + x, kTop + y);
    EXPECT_EQ(area.gauge, 0) << x << "," << y;
    EXPECT_EQ(area.helpId, 40986) << x << "," << y;
    EXPECT_EQ(area.cursor, -1) << x << "," << y;
  }
  for (auto [x, y] : {std::pair{183, 25}, {91, 51}, {-1, 25}})
    EXPECT_EQ(panel->areaAt(kLeft + x, kTop + y).helpId, 0) << x << "," << y;
}

}  // namespace
