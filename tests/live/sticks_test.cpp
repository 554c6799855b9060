// The joysticks through SDL2's virtual joystick, no device needed: how they
// are shared out, and the unit's own moving its set-points in the ranges it
// set.
#include <SDL.h>
#include <gtest/gtest.h>

#include "kestrel/display.h"
#include "rig/live/session.h"
#include "rig/live/sticks.h"

namespace {

using namespace rig::live;
using namespace rig::loop;

class VirtualStick : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK), 0) << SDL_GetError(); }
  void TearDown() override { SDL_Quit(); }
  // Four axes (X, Y, Z, Rz) and four buttons.
  static int attach() {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 4, 4, 0);
    EXPECT_GE(index, 0) << SDL_GetError();
    return index;
  }
  static void set(SDL_Joystick* j, int axis, Sint16 v) {
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(j, axis, v), 0) << SDL_GetError();
  }
};

TEST(AxisInRange, SpansTheRangeWithTheMiddleInItsMiddle) {
  struct Case {
    int sdl;
    std::int32_t lo, hi, want;
  } cases[] = {{-32768, -8192, 8192, -8192}, {32767, -8192, 8192, 8192}, {0, -8192, 8192, 0},
               {0, 0, 65535, 32768},        {-32768, 0, 100, 0},        {32767, 0, 100, 100}};
  for (const Case& c : cases) EXPECT_EQ(axisInRange(c.sdl, c.lo, c.hi), c.want) << c.sdl << " in " << c.lo << ".." << c.hi;
}

TEST_F(VirtualStick, OneGoesWhereTheModeKeySaysTwoAreThePilotsAndTheUnits) {
  Sticks sticks;
  const int first = attach();
  sticks.refresh();
  ASSERT_NE(sticks.pilot(), nullptr);
  EXPECT_EQ(sticks.unit(), nullptr);
  sticks.toggleMode();
  EXPECT_EQ(sticks.pilot(), nullptr);
  ASSERT_NE(sticks.unit(), nullptr);
  attach();
  sticks.refresh();
  ASSERT_NE(sticks.pilot(), nullptr);
  ASSERT_NE(sticks.unit(), nullptr);
  EXPECT_NE(sticks.pilot(), sticks.unit());
  SDL_Joystick* second = sticks.unit();
  ASSERT_EQ(SDL_JoystickDetachVirtual(first), 0);
  sticks.refresh();
  // The one left is handed out by the mode again (still: the unit).
  EXPECT_EQ(sticks.unit(), second);
  EXPECT_EQ(sticks.pilot(), nullptr);
}

TEST_F(VirtualStick, FliesThePilotsControlsTheLeverOnceItMoves) {
  Sticks sticks;
  attach();
  sticks.refresh();
  SDL_Joystick* j = sticks.pilot();
  ASSERT_NE(j, nullptr);
  set(j, 1, -32768);  // pushed away
  set(j, 0, 32767);   // right
  set(j, 2, 0);
  SDL_JoystickUpdate();
  PilotInput in = pilotState(j, sticks.lastLever());
  EXPECT_NEAR(in.stick[kPitch], 1, 1e-3);
  EXPECT_NEAR(in.stick[kRoll], 1, 1e-3);
  EXPECT_FALSE(in.lever) << "a lever not yet moved moves nothing";
  set(j, 2, -32768);  // the lever pushed up
  SDL_JoystickUpdate();
  in = pilotState(j, sticks.lastLever());
  ASSERT_TRUE(in.lever);
  EXPECT_NEAR(*in.lever, 1, 1e-3);
}

TEST_F(VirtualStick, MovesTheUnitsSetPointsAndHoverHeight) {
  LiveRun run(LiveSettings{});
  run.frame();
  for (const auto& p : {std::pair{285, 61}, std::pair{335, 90}}) run.mouseDown(p.first, p.second), run.mouseUp();
  run.frame();
  run.mouseDown(335, 150);
  run.mouseUp();
  for (int i = 0; i < 3; ++i) run.frame();
  ASSERT_TRUE(run.flight().holdFlying());

  Sticks sticks;
  attach();
  sticks.refresh();
  sticks.toggleMode();
  SDL_Joystick* j = sticks.unit();
  ASSERT_NE(j, nullptr);
  set(j, 1, -32768);  // full forward
  set(j, 3, 16384);   // twisted right, a quarter of the way
  SDL_JoystickUpdate();
  const rig::Panel::Joystick state = unitState(j, run.panel());
  // In the ranges the unit set for Y and Rz; X in DirectInput's own.
  EXPECT_EQ(state.y, -8192);
  EXPECT_EQ(state.rz, axisInRange(16384, -8192, 8192));
  EXPECT_EQ(state.x, 32768);
  run.setUnitJoystick(state);
  for (int i = 0; i < 3; ++i) run.frame();
  namespace order = kestrel::order;
  const int hover = run.hoverGauge();
  EXPECT_DOUBLE_EQ(-run.panel().element(hover, order::crossSet).value, 2.0) << "full forward: 2 m/s";
  EXPECT_GT(run.panel().element(hover, order::turnSet).valueX, 0.0);

  const double height = run.status().hoverHeightFt;
  ASSERT_EQ(SDL_JoystickSetVirtualButton(j, 2, 1), 0);
  SDL_JoystickUpdate();
  run.setUnitJoystick(unitState(j, run.panel()));
  for (int i = 0; i < 5; ++i) run.frame();
  EXPECT_GT(run.status().hoverHeightFt, height) << "button 2 walks the hover height up";
}

}  // namespace
