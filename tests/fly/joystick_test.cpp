// A recorded stick input replayed through the scripted joystick: the unit's
// set-points follow the stick and the held helicopter follows them.
#include <gtest/gtest.h>

#include "rig/mission/mission.h"

namespace {

using namespace rig::fly;
using namespace rig::loop;

// Seconds after engagement, and the stick: X 0..65535 centred at 32768, Y
// and Rz -8192..8192, button 2 walks the hover height up.
struct Sample {
  double t;
  int x, y, rz;
  bool heightUp;
};
constexpr Sample kRecording[] = {
    {0.0, 32768, 0, 0, false},          // centred
    {1.0, 32768, -4096, 0, false},      // half forward: 1 m/s
    {8.0, 49152, -4096, 0, false},      // and half right: 1 m/s
    {15.0, 49152, -4096, 2048, false},  // twisted right: 0.5 deg/s
    {22.0, 32768, 0, 0, false},         // let go
    {24.0, 32768, 0, 0, true},          // button held
    {25.0, 32768, 0, 0, false},
};

struct Expect {
  double t;  // just before the next sample
  double setForward, setRight, setTurn;
  bool flown;  // the set-points held long enough for the helicopter to fly them
};
constexpr Expect kExpected[] = {
    {7.9, 1.0, 0.0, 0.0, true}, {14.9, 1.0, 1.0, 0.0, true}, {21.9, 1.0, 1.0, 0.5, true}, {23.9, 0.0, 0.0, 0.0, false}};

TEST(RecordedStick, MovesTheSetPointsAndTheHelicopterFollows) {
  FlightSettings s;
  s.sas = true;
  s.windKnots = 0;
  s.startHeightFt = 100;
  s.joystickAttached = true;
  FlightLoop loop(flightPanel({}, std::nullopt), s);
  loop.panel().setJoystick({.attached = true});
  loop.run(3);
  loop.click(HoverControl::onOff);
  loop.click(HoverControl::guard);
  loop.step();
  loop.click(HoverControl::hvr);
  loop.step();
  ASSERT_TRUE(loop.holdFlying());

  const double t0 = loop.time();
  int heldFrames = 0;
  for (const Expect& e : kExpected) {
    while (loop.time() - t0 < e.t) {
      const double t = loop.time() - t0;
      const Sample* now = &kRecording[0];
      for (const Sample& r : kRecording)
        if (r.t <= t) now = &r;
      rig::Panel::Joystick j;
      j.attached = true;
      j.x = now->x, j.y = now->y, j.rz = now->rz;
      j.buttons[2] = now->heightUp ? 0x80 : 0;
      loop.panel().setJoystick(j);
      loop.step();
      heldFrames += now->heightUp;
    }
    const UnitView u = loop.unit();
    SCOPED_TRACE(e.t);
    EXPECT_DOUBLE_EQ(u.setForward, e.setForward);
    EXPECT_DOUBLE_EQ(u.setRight, e.setRight);
    EXPECT_DOUBLE_EQ(u.setTurn, e.setTurn);
    if (!e.flown) continue;
    // Each set-point held for 7 s: the helicopter flies it, within the measured
    // error plus a margin (a regression guard).
    const TraceRow r = loop.row();
    EXPECT_NEAR(r.forward, e.setForward, 0.35);
    EXPECT_NEAR(r.right, e.setRight, 0.35);
    EXPECT_NEAR(r.turnRate, e.setTurn, 0.3);
  }
  // The button: one foot a frame while held.
  for (int i = 0; i < 18 * 2; ++i) {
    const double t = loop.time() - t0;
    rig::Panel::Joystick j;
    j.attached = true;
    j.buttons[2] = t >= 24.0 && t < 25.0 ? 0x80 : 0;
    heldFrames += j.buttons[2] != 0;
    loop.panel().setJoystick(j);
    loop.step();
  }
  EXPECT_GT(heldFrames, 10);
  EXPECT_EQ(loop.unit().hoverHeightFt, 100 + heldFrames);
}

}  // namespace
