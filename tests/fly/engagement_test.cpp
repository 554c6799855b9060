// Engaging and letting go through the panel's clicks: the unit takes the
// controls where the pilot has them and leaves them where it had them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "rig/mission/mission.h"

namespace {

using namespace rig::fly;
using namespace rig::loop;
using rig::flight::Controls;

constexpr std::uint32_t kElevator = 65762, kAileron = 65763, kRudder = 65764, kThrottle = 65820;

FlightSettings hoverAt100(int fps, double windKnots) {
  FlightSettings s;
  s.framesPerSecond = fps;
  s.windKnots = windKnots;
  s.sas = true;
  s.startHeightFt = 100;
  s.trace = false;
  return s;
}

// The pilot settles the hover, then ON/OFF, guard and HVR.
void engage(FlightLoop& loop, double settleS = 4) {
  loop.run(settleS);
  loop.click(HoverControl::onOff);
  loop.step();
  loop.click(HoverControl::guard);
  loop.step();
  loop.click(HoverControl::hvr);
}

int sent(const FlightLoop& loop, std::uint32_t id) {
  std::optional<int> value;
  for (const auto& e : loop.lastEvents())
    if (e.id == id) value = e.value;
  EXPECT_TRUE(value.has_value()) << "no event " << id;
  return value.value_or(0);
}

struct BumpCase {
  const char* name;
  int fps;
  double windKnots, startFt, settleS;
  int cyclicMargin, pedalMargin, collectiveMargin;  // event units
};
void PrintTo(const BumpCase& c, std::ostream* os) { *os << c.name; }

class Bumpless : public ::testing::TestWithParam<BumpCase> {};

// The integrals are preset from the controls every frame before engagement,
// so the first outputs are the pilot's positions plus what the errors of
// that moment ask for. The one error that always jumps is the Up axis's: its
// set-point, 0.25 m/s a foot of height error, starts only with the hold, and
// the trend of its filtered error kicks the collective for a frame or two.
TEST_P(Bumpless, FirstOutputsStartFromThePilotsControls) {
  const BumpCase& c = GetParam();
  FlightSettings s = hoverAt100(c.fps, c.windKnots);
  s.startHeightFt = c.startFt;
  FlightLoop loop(flightPanel({}, std::nullopt), s);
  engage(loop, c.settleS);
  const Controls before = loop.model().controls();
  const double belowFt = 100 - loop.model().state().height / 0.3048;
  loop.step();
  ASSERT_TRUE(loop.holdFlying());
  // KprUp x (error share 0.45 of the set-point jump) x (1 + TvUp x trend share 0.3 / dt).
  const double kick = 2000 * 0.45 * 0.25 * belowFt * (1 + 2 * 0.3 * c.fps);
  EXPECT_LE(std::abs(sent(loop, kElevator) - before.elevator), c.cyclicMargin);
  EXPECT_LE(std::abs(sent(loop, kAileron) - before.aileron), c.cyclicMargin);
  EXPECT_LE(std::abs(sent(loop, kRudder) - before.rudder), c.pedalMargin);
  EXPECT_NEAR(sent(loop, kThrottle) - before.throttle, kick, c.collectiveMargin) << belowFt << " ft below";
}

// The gusty case's margins are its measured bump plus a margin: a regression guard.
INSTANTIATE_TEST_SUITE_P(Cases, Bumpless,
                         ::testing::Values(BumpCase{"calm18", 18, 0, 100, 4, 5, 5, 5},
                                           BumpCase{"calm30", 30, 0, 100, 4, 5, 5, 5},
                                           BumpCase{"calmTwoFeetLow18", 18, 0, 98, 4, 5, 5, 150},
                                           BumpCase{"gusty18", 18, 10, 100, 30, 1200, 1200, 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReleaseCase {
  const char* name;
  HoverControl control;
  bool stillOn, guardOpen;
  double hoverHeightFt;  // the + button had made it 105
};
void PrintTo(const ReleaseCase& c, std::ostream* os) { *os << c.name; }

class Release : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(Release, LeavesTheControlsWhereTheUnitHadThem) {
  const ReleaseCase& c = GetParam();
  FlightLoop loop(flightPanel({}, std::nullopt), hoverAt100(18, 10));
  engage(loop);
  loop.run(2);
  for (int i = 0; i < 5; ++i) loop.click(HoverControl::heightUp);
  loop.run(1);
  ASSERT_TRUE(loop.holdFlying());
  // Nobody else flies: what the controls do now is the unit's doing.
  loop.setPilotEnabled(false);
  const Controls held = loop.model().controls();
  loop.click(c.control);
  for (int frame = 0; frame < 36; ++frame) {
    loop.step();
    ASSERT_TRUE(loop.lastEvents().empty()) << "frame " << frame;
    ASSERT_EQ(loop.model().controls(), held) << "frame " << frame;
  }
  const UnitView u = loop.unit();
  EXPECT_FALSE(u.engaged);
  EXPECT_EQ(u.on, c.stillOn);
  EXPECT_EQ(u.guardOpen, c.guardOpen);
  EXPECT_EQ(u.hoverHeightFt, c.hoverHeightFt);
}

INSTANTIATE_TEST_SUITE_P(Cases, Release,
                         ::testing::Values(ReleaseCase{"guardClosed", HoverControl::guard, true, false, 100},
                                           ReleaseCase{"hvrAgain", HoverControl::hvr, true, true, 105},
                                           ReleaseCase{"switchedOff", HoverControl::onOff, false, true, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

// Engagement needs the ground speed under 40 kt; the click at 45 kt is refused
// and the pilot keeps flying.
TEST(Engage, RefusedAboveFortyKnots) {
  FlightSettings s = hoverAt100(18, 0);
  s.startForwardKnots = 45;
  FlightLoop loop(flightPanel({}, std::nullopt), s);
  loop.setPilotEnabled(false);
  loop.step();
  loop.click(HoverControl::onOff);
  loop.click(HoverControl::guard);
  loop.click(HoverControl::hvr);
  loop.step();
  EXPECT_FALSE(loop.holdFlying());
  EXPECT_FALSE(loop.unit().engaged);
}

// The loop clicks the middle of a control's box as the panel installed it,
// wherever and at whatever size the unit sits; a gauge over the control
// stops the click with an error.
TEST(Clicks, AtTheMiddleOfTheInstalledBoxes) {
  const std::string twice = "[Window00]\ngauge00=kestrel!hover, 40, 20, 734, 530\n";
  FlightLoop loop(twice, hoverAt100(18, 0));
  EXPECT_EQ(loop.pointOf(HoverControl::onOff), std::make_pair(611, 143));  // box 278, 48, 15, 27
  EXPECT_EQ(loop.pointOf(HoverControl::guard), std::make_pair(711, 204));  // box 308, 64, 55, 56
  engage(loop, 1);
  loop.step();
  EXPECT_TRUE(loop.unit().engaged);

  FlightLoop covered(twice + "gauge01=plumbob!plumbob, 600, 130\n", hoverAt100(18, 0));
  try {
    covered.click(HoverControl::onOff);
    ADD_FAILURE() << "the click went through the gauge over the switch";
  } catch (const rig::Error& e) {
    EXPECT_STREQ(e.what(), "a click at (611, 143) misses the hover unit's ON/OFF area");
  }
}

}  // namespace
