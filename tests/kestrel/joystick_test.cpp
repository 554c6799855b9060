// The joystick step: the stick's state, one per frame from the scripted
// provider, moves the set-points and the hover height.

#include <climits>
#include <initializer_list>

#include "hover_unit.h"

namespace hover_test {
namespace {

using namespace kestrel;
using platform::JoyState;
using rig::platform_side::JoyOp;

// Fields not given are zero, so no button is down. A centred stick is stickAt(32768, 0): X runs
// from 0 to 65535, while Y and Rz have their centre at 0.
JoyState stickAt(std::int32_t x, std::int32_t y, std::int32_t rz = 0, std::int32_t z = 0) {
  JoyState s{};
  s.x = x;
  s.y = y;
  s.z = z;
  s.rz = rz;
  return s;
}

// Must differ from the set-points expected of a moving stick, or a write could pass for "left
// alone".
constexpr double kUntouched = 1.5;  // a set-point the mouse left there

class Stick : public HoverUnit {
 protected:
  // The order matters: install opens the stick, so it must be attached before start(), and the
  // connect inside start() zeroes the set-points, so they are filled afterwards.
  Stick() {
    stick.attach();
    start();
    SetForward = SetRight = SetTurn = kUntouched;
  }
  void frameWith(const JoyState& s) {
    stick.setState(s);
    step();
  }
};

// forward, right and turn are the set-points after the frame; an axis that moved too little keeps
// kUntouched.
struct MoveCase {
  const char* name;
  JoyState previous;  // the frame before (lastJoy* start at 0)
  JoyState now;
  double forward, right, turn;
};

class StickMoves : public Stick, public ::testing::WithParamInterface<MoveCase> {};

// The previous position is written straight into lastJoy*, since a frame played to get there could
// itself move a set-point. The new position must be stored for axes that did not take over as
// well.
TEST_P(StickMoves, FastEnoughTakesOverTheSetPoint) {
  const MoveCase& c = GetParam();
  lastJoyX = c.previous.x;
  lastJoyY = c.previous.y;
  lastJoyRz = c.previous.rz;
  frameWith(c.now);
  EXPECT_EQ(SetForward, c.forward);
  EXPECT_EQ(SetRight, c.right);
  EXPECT_EQ(SetTurn, c.turn);
  EXPECT_EQ(lastJoyX, c.now.x);
  EXPECT_EQ(lastJoyY, c.now.y);
  EXPECT_EQ(lastJoyRz, c.now.rz);
}

constexpr double u = kUntouched;

// Y and Rz take over when they change by more than 25 in a frame, X by more than 100. Forward is
// -y / 4096, turn is rz / 4096 and right is (2 * x - 65536) / 32768: x = 32869 gives 202 / 32768.
// In Extremes the change itself, 4294967295, does not fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, StickMoves,
    ::testing::Values(
        // First frame centred: X is 32768 away from 0, Y and Rz did not move.
        MoveCase{"Centred", stickAt(0, 0), stickAt(32768, 0), u, 0, u},
        MoveCase{"FullForward", stickAt(32768, 0), stickAt(32768, -8192), 2, u, u},
        MoveCase{"FullBack", stickAt(32768, 0), stickAt(32768, 8192), -2, u, u},
        MoveCase{"TwistRight", stickAt(32768, 0, 0), stickAt(32768, 0, 100), u, u, 100.0 / 4096},
        MoveCase{"FullLeft", stickAt(32768, 0), stickAt(0, 0), u, -2, u},
        MoveCase{"FullRight", stickAt(0, 0), stickAt(65535, 0), u, 65534.0 / 32768, u},
        MoveCase{"YBy25", stickAt(32768, 100), stickAt(32768, 125), u, u, u},
        MoveCase{"YBy26", stickAt(32768, 100), stickAt(32768, 126), -126.0 / 4096, u, u},
        MoveCase{"RzBy25", stickAt(32768, 0, -100), stickAt(32768, 0, -125), u, u, u},
        MoveCase{"RzBy26", stickAt(32768, 0, -100), stickAt(32768, 0, -126), u, u, -126.0 / 4096},
        MoveCase{"XBy100", stickAt(32768, 0), stickAt(32868, 0), u, u, u},
        MoveCase{"XBy101", stickAt(32768, 0), stickAt(32869, 0), u, 202.0 / 32768, u},
        // Far outside the set ranges: scaled by the same rules, no overflow.
        MoveCase{"Extremes", stickAt(INT32_MIN, INT32_MAX, INT32_MIN),
                 stickAt(INT32_MAX, INT32_MIN, INT32_MAX),
                 4294967296.0 / 8192, (4294967294.0 - 65536) / 32768, 4294967294.0 / 8192}),
    [](const auto& info) { return std::string(info.param.name); });

// Each pass moves X by 100 and Y and Rz by 20, at or below the limits, though Y travels 400 in
// all. The change is measured from the frame before; if positions were stored only on a takeover,
// the second pass would already see 40 and pass the limit of 25.
TEST_F(Stick, SlowMovesNeverTakeOver) {
  frameWith(stickAt(32768, 0));
  for (int y = -20; y >= -400; y -= 20) frameWith(stickAt(32768 + 5 * y, y, y));
  EXPECT_EQ(SetForward, kUntouched);
  EXPECT_EQ(SetTurn, kUntouched);
  EXPECT_EQ(SetRight, 0);  // from the first, centred frame
  EXPECT_EQ(lastJoyY, -400);
}

// The 2 units to -8190 are too slow and leave the clicked 0.5. The jump to -4096 is fast, and the
// set-point then follows the position: 4096 / 4096 = 1.
TEST_F(Stick, MouseSetPointStaysUntilTheStickMovesFastAgain) {
  frameWith(stickAt(32768, -8192));
  ASSERT_EQ(SetForward, 2);
  SetForward = 0.5;  // a click moved it
  frameWith(stickAt(32768, -8190));
  EXPECT_EQ(SetForward, 0.5);
  frameWith(stickAt(32768, -4096));
  EXPECT_EQ(SetForward, 1);
}

// 250 lies above the 0 to 100 range the unit sets for Z, and is still passed on without a limit.
TEST_F(Stick, ZIsShownAsItComes) {
  frameWith(stickAt(32768, 0, 0, 37));
  EXPECT_EQ(joyZ, 37);
  frameWith(stickAt(32768, 0, 0, 250));
  EXPECT_EQ(joyZ, 250);
}

struct ButtonCase {
  double height;
  bool up, down;
  int frames;
  double after;
};

class HeightButtons : public Stick, public ::testing::WithParamInterface<ButtonCase> {};

// A held button counts again in each frame, and both together cancel out. The limit comes after
// the step: 997.5 goes to 998.5, then 999.5 is cut to 999, and the third frame ends at 999 again.
// It applies without a button too, so 5 becomes 10.
TEST_P(HeightButtons, StepOncePerFrameWithinTenTo999) {
  const ButtonCase& c = GetParam();
  hoverHeight = c.height;
  JoyState s = stickAt(32768, 0);
  // DirectInput marks a pressed button by the high bit of its byte, 0x80.
  s.buttons[2] = c.up ? 0x80 : 0;
  s.buttons[3] = c.down ? 0x80 : 0;
  for (int i = 0; i < c.frames; ++i) frameWith(s);
  EXPECT_EQ(hoverHeight, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeightButtons,
    ::testing::Values(ButtonCase{100, true, false, 5, 105}, ButtonCase{100, false, true, 5, 95},
                      ButtonCase{100, true, true, 5, 100}, ButtonCase{10, false, true, 3, 10},
                      ButtonCase{997.5, true, false, 3, 999}, ButtonCase{998, true, false, 1, 999},
                      ButtonCase{5, false, false, 1, 10}, ButtonCase{2000, false, false, 1, 999},
                      ButtonCase{10.5, false, true, 1, 10}, ButtonCase{999, false, true, 1, 998}));

TEST_F(Stick, OtherButtonsDoNothing) {
  hoverHeight = 200;
  JoyState s = stickAt(32768, 0);
  for (int b : {0, 1, 4, 31}) s.buttons[b] = 0x80;
  frameWith(s);
  EXPECT_EQ(hoverHeight, 200);
}

// A frame that brings no state changes no set-point, no stored value and not
// Z; the height limits still apply.
TEST_F(Stick, FrameWithoutStateOnlyLimitsTheHeight) {
  // This frame stores X = 32768 and Z = 40 as the last state read. It also sets SetRight to 0,
  // which is why the marker value is put back afterwards.
  frameWith(stickAt(32768, 0, 0, 40));
  SetRight = kUntouched;
  hoverHeight = 2000;
  // Fails one poll only; the second frameWith(moved) gets through.
  stick.answer(JoyOp::poll, platform::kJoyFail, 1);
  JoyState moved = stickAt(0, -8192, 4000, 90);
  moved.buttons[3] = 0x80;
  frameWith(moved);
  EXPECT_EQ(SetForward, kUntouched);
  EXPECT_EQ(SetRight, kUntouched);
  EXPECT_EQ(SetTurn, kUntouched);
  EXPECT_EQ(joyZ, 40);
  EXPECT_EQ(lastJoyX, 32768);
  EXPECT_EQ(hoverHeight, 999);
  // The next frame reads again and compares with the last state read.
  frameWith(moved);
  // Y is compared with the 0 of the first frame, not with the position the failed frame missed, so
  // the full move counts: 8192 / 4096 = 2. The held button now lowers the height from 999 to 998.
  EXPECT_EQ(SetForward, 2);
  EXPECT_EQ(joyZ, 90);
  EXPECT_EQ(hoverHeight, 998);
}

// The lower height limit works without a stick: 3 becomes 10.
TEST_F(HoverUnit, NoJoystickLeavesSetPointsAlone) {
  start();
  SetForward = 0.75;
  hoverHeight = 3;
  steps(3);
  EXPECT_EQ(SetForward, 0.75);
  EXPECT_EQ(hoverHeight, 10);
  EXPECT_EQ(stick.callCount(JoyOp::poll), 0u);
}

// countedCreate has no parameter that could carry a counter, so the count lives here and the test
// sets it to zero first.
int substituteCreates = 0;

// Passes the call on to the scripted provider, so the opening carries on as usual after being
// counted.
platform::JoyResult countedCreate(void* instance, std::uint32_t version, void** input) {
  ++substituteCreates;
  return rig::platform_side::ScriptedJoystick::ops().create(instance, version, input);
}

TEST_F(HoverUnit, SubstitutedOperationsServeTheJoystick) {
  platform::JoystickOps counted = rig::platform_side::ScriptedJoystick::ops();
  counted.create = countedCreate;
  substituteCreates = 0;
  // Must come before start(), whose install opens the stick through the table set at that time.
  useJoystickOps(&counted);
  stick.attach();
  start();
  EXPECT_EQ(substituteCreates, 1);
  EXPECT_EQ(joyOps, &counted);
  EXPECT_TRUE(stick.acquired());
  // Closes the stick while the table that opened it is still in place.
  call(gauge::kServiceKill);
  // joyOps points at the local table, so the substitution has to end before the test returns. The
  // count staying at 1 after the next start shows that countedCreate is no longer reached.
  useJoystickOps(nullptr);
  start();
  EXPECT_EQ(substituteCreates, 1);
  EXPECT_NE(joyOps, &counted);
}

}  // namespace
}  // namespace hover_test
