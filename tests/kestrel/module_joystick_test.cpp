// The loaded module's joystick sequence against the scripted provider, which
// can fail any step: open at install, read each frame, close at kill.

#include <initializer_list>
#include <span>
#include <vector>

#include "loaded_kestrel.h"
#include "rig/platform_side/host_registry.h"
#include "tests/support/joystick_script.h"

namespace kestrel_module_test {
namespace {

using joystick_script::concat;
using joystick_script::FailCase;
using joystick_script::kClosing;
using joystick_script::kOpening;
using joystick_script::kRead;
using joystick_script::Ops;
using rig::platform_side::JoyCall;
using rig::platform_side::JoyOp;

// Keeps only the kind and order of the calls, so a sequence can be compared without its arguments
// and results.
Ops opsOf(std::span<const JoyCall> calls) {
  Ops ops;
  for (const JoyCall& c : calls) ops.push_back(c.op);
  return ops;
}

// Announces a host window before the test's first install, since install is where the unit looks
// it up.
class Joystick : public LoadedKestrel {
 protected:
  Joystick() {
    window = reinterpret_cast<void*>(0x2F00);
    rig::platform_side::announceHostWindow("FS98MAIN", window);
  }
  // The announcement is made outside the loaded module and is not undone by unloading it, so it is
  // withdrawn here for the next test.
  ~Joystick() override { rig::platform_side::announceHostWindow("FS98MAIN", nullptr); }
  // Empties the record as it reads it, so each check covers just the calls made since the last
  // one.
  Ops take() {
    Ops ops = opsOf(stick.calls());
    stick.clearCalls();
    return ops;
  }
  void* window;
};

TEST_F(Joystick, OpensAcquiresReadsAndClosesInOrder) {
  stick.attach();
  install();
  const auto calls = stick.calls();
  // Must stop the test on a mismatch, because the checks below pick calls by their place in this
  // sequence.
  ASSERT_EQ(opsOf(calls), kOpening);
  EXPECT_EQ(calls[0].arg, 0x0500u);
  EXPECT_EQ(calls[0].pointer, reinterpret_cast<void*>(instance()));
  EXPECT_EQ(calls[2].arg, 0u);  // the first device offered
  EXPECT_EQ(calls[5].pointer, window);
  EXPECT_EQ(calls[5].arg, 0x0Au);  // non-exclusive, background
  // The number passed to range() is the axis's byte offset in DirectInput's joystick state, four
  // bytes to an axis: X 0, Y 4, Z 8, Rz 20.
  EXPECT_EQ(stick.range(8).minimum, 0);
  EXPECT_EQ(stick.range(8).maximum, 100);
  EXPECT_EQ(stick.range(4).minimum, -8192);
  EXPECT_EQ(stick.range(4).maximum, 8192);
  EXPECT_EQ(stick.range(20).minimum, -8192);
  EXPECT_EQ(stick.range(20).maximum, 8192);
  EXPECT_EQ(stick.range(0).minimum, 0);  // X left at the default
  EXPECT_EQ(stick.range(0).maximum, 65535);
  // Z first, then Y, then Rz.
  EXPECT_EQ(calls[6].arg, 8u);
  EXPECT_EQ(calls[7].arg, 4u);
  EXPECT_EQ(calls[8].arg, 20u);
  for (const JoyCall& c : calls) EXPECT_GE(c.result, 0) << rig::platform_side::joyOpName(c.op);
  EXPECT_TRUE(stick.acquired());

  stick.clearCalls();
  // Connect neither opens nor reads the stick: the two frames account for all the calls that
  // follow.
  call(gauge::kServiceConnect);
  step();
  step();
  EXPECT_EQ(take(), concat({kRead, kRead}));
  EXPECT_EQ(stick.calls().size(), 0u);

  kill();
  EXPECT_EQ(take(), kClosing);
  EXPECT_FALSE(stick.inputOpen());
  EXPECT_EQ(stick.devicesOpen(), 0);
  EXPECT_FALSE(stick.secondOpen());
  // The first kill leaves nothing to release, so the second makes no call, and a frame after it
  // does not touch the stick.
  kill();
  EXPECT_EQ(take(), Ops{});
  step();
  EXPECT_EQ(take(), Ops{});
}

// Withdraws the window the fixture announced. A missing window does not stop the opening; all its
// steps still run.
TEST_F(Joystick, NoWindowIsHandedOnAsNull) {
  rig::platform_side::announceHostWindow("FS98MAIN", nullptr);
  stick.attach();
  install();
  ASSERT_EQ(opsOf(stick.calls()), kOpening);
  EXPECT_EQ(stick.calls()[5].pointer, nullptr);
}

class FailingStep : public Joystick, public ::testing::WithParamInterface<FailCase> {};

// One operation fails during the opening, and the row says which calls must still be made then, in
// the next frame and at kill. Whatever was created before the failure must be released.
TEST_P(FailingStep, OpeningStopsThereAndKillReleasesWhatWasMade) {
  const FailCase& c = GetParam();
  stick.attach();
  stick.answer(c.op, platform::kJoyFail, 1, c.after);
  install();
  EXPECT_EQ(take(), c.opening);
  call(gauge::kServiceConnect);
  platform::JoyState forward{};
  forward.y = -8192;
  stick.setState(forward);
  step();
  EXPECT_EQ(take(), c.frame);
  // Only a frame that reads the stick moves the set-point.
  EXPECT_EQ(joystick_script::readUnit(hover).forward, c.frame == kRead ? 2 : 0);
  kill();
  EXPECT_EQ(take(), c.closing);
  EXPECT_FALSE(stick.inputOpen());
  EXPECT_EQ(stick.devicesOpen(), 0);
  EXPECT_FALSE(stick.secondOpen());
  for (const JoyCall& call : stick.calls()) EXPECT_GE(call.result, 0);
}

INSTANTIATE_TEST_SUITE_P(EachStep, FailingStep, ::testing::ValuesIn(joystick_script::kFailCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Joystick, FirstJoystickThatCanBeCreatedIsTaken) {
  stick.attach(3);
  stick.answer(JoyOp::createDevice, platform::kJoyFail, 1);
  install();
  const auto calls = stick.calls();
  // kOpening starts with create and enumJoysticks. They are written out here so that the failed
  // createDevice fits in behind them, and the rest of kOpening then starts with the second
  // createDevice, for joystick 1.
  ASSERT_EQ(opsOf(calls), concat({{JoyOp::create, JoyOp::enumJoysticks, JoyOp::createDevice},
                                  {kOpening.begin() + 2, kOpening.end()}}));
  EXPECT_EQ(calls[2].arg, 0u);
  EXPECT_LT(calls[2].result, 0);
  EXPECT_EQ(calls[3].arg, 1u);
  // The search ends at the first success, so the third joystick is not opened.
  EXPECT_EQ(stick.devicesOpen(), 1);
}

TEST_F(Joystick, NoJoystickAttachedMeansNothingToRead) {
  install();
  EXPECT_EQ(take(), (Ops{JoyOp::create, JoyOp::enumJoysticks}));
  call(gauge::kServiceConnect);
  for (int i = 0; i < 10; ++i) step();
  EXPECT_EQ(take(), Ops{});
  kill();
  // The input object was created although no joystick was found, so kill still has that one thing
  // to release.
  EXPECT_EQ(take(), Ops{JoyOp::releaseInput});
}

// A failed poll ends the frame's calls before getState. After a failed getState nothing follows
// either, in contrast to a lost input, which leads to an acquire. The last frame shows that one
// failure does not stop later reading.
TEST_F(Joystick, FailedPollOrReadBringsNothingAndIsNotRetried) {
  stick.attach();
  start();
  take();
  stick.answer(JoyOp::poll, platform::kJoyFail, 1);
  step();
  EXPECT_EQ(take(), Ops{JoyOp::poll});
  stick.answer(JoyOp::getState, platform::kJoyFail, 1);
  step();
  EXPECT_EQ(take(), kRead);
  step();
  EXPECT_EQ(take(), kRead);
}

// The frame that loses the input only acquires the device again and goes without a state; reading
// resumes with the next frame.
TEST_F(Joystick, InputLostAcquiresAgainWithoutASecondRead) {
  stick.attach();
  start();
  take();
  stick.answer(JoyOp::getState, platform::kJoyInputLost, 1);
  step();
  EXPECT_EQ(take(), (Ops{JoyOp::poll, JoyOp::getState, JoyOp::acquire}));
  step();
  EXPECT_EQ(take(), kRead);
  EXPECT_EQ(stick.calls().size(), 0u);
}

// Unplugged: the read loses the device, acquiring again fails, and from then
// on the poll fails (not acquired); the unit does not try again.
TEST_F(Joystick, UnpluggedStaysUnreadAfterTheFailedAcquire) {
  stick.attach();
  start();
  take();
  stick.detach();
  step();
  const auto calls = stick.calls();
  ASSERT_EQ(opsOf(calls), (Ops{JoyOp::poll, JoyOp::getState, JoyOp::acquire}));
  EXPECT_EQ(calls[1].result, platform::kJoyInputLost);
  EXPECT_LT(calls[2].result, 0);
  stick.clearCalls();
  // Plugging in again is not enough: the device is still not acquired, so both frames end at their
  // failed poll.
  stick.attach();
  step();
  step();
  EXPECT_EQ(take(), (Ops{JoyOp::poll, JoyOp::poll}));
}

// The old opening is closed completely before the new one begins, so a repeated install does not
// pile up open devices.
TEST_F(Joystick, SecondInstallReleasesTheFirstOpening) {
  stick.attach();
  install();
  take();
  install();
  EXPECT_EQ(take(), concat({kClosing, kOpening}));
  EXPECT_EQ(stick.devicesOpen(), 1);
  kill();
  EXPECT_EQ(take(), kClosing);
  EXPECT_FALSE(stick.inputOpen());
}

TEST_F(Joystick, KillWithNothingOpenDoesNothing) {
  kill();
  EXPECT_EQ(take(), Ops{});
  // With create failing, install leaves no input object behind, so kill has nothing to release and
  // makes no call.
  stick.answer(JoyOp::create, platform::kJoyFail, 1);
  install();
  take();
  kill();
  EXPECT_EQ(take(), Ops{});
}

// The script both builds play (tests/support/joystick_script.h): the same
// states, clicks and faults give the set-points, height, Z and key events
// written there.
TEST_F(Joystick, ScriptMovesSetPointsAndHeightAndSendsTheRecordedEvents) {
  namespace js = joystick_script;
  stick.attach();
  start();
  host.set(js::kEngageVariable, js::kEngageValue);
  host.set(js::kHeightVariable, js::kHeightValue);
  for (int area : js::kEngageClicks) click(area);
  take();
  for (const js::Frame& f : js::kScript) {
    // Adds the script frame's own description to a failure inside the loop.
    SCOPED_TRACE(f.what);
    stick.attach(f.attached);
    stick.setState(js::stateOf(f));
    // Each fault is set for a single call, so it hits this frame and does not carry over into the
    // next.
    switch (f.fault) {
      case js::Fault::none:
        break;
      case js::Fault::pollFails:
        stick.answer(JoyOp::poll, platform::kJoyFail, 1);
        break;
      case js::Fault::readFails:
        stick.answer(JoyOp::getState, platform::kJoyFail, 1);
        break;
      case js::Fault::inputLost:
        stick.answer(JoyOp::getState, platform::kJoyInputLost, 1);
        break;
    }
    if (f.click != js::kNoClick) click(f.click);
    // Comes after the click and before the step, so the events compared below are those of the
    // frame alone.
    host.clear();
    step(js::kFrameTime);
    EXPECT_EQ(take(), js::opsOf(f.asks));
    const js::UnitView v = js::readUnit(hover);
    // Stops here if the display could not be read, since the values compared next would then mean
    // nothing.
    ASSERT_TRUE(v.ok);
    EXPECT_EQ(v.forward, f.forward);
    EXPECT_EQ(v.right, f.right);
    EXPECT_EQ(v.turn, f.turn);
    EXPECT_EQ(v.height, f.height);
    EXPECT_EQ(v.z, f.shownZ);
    Events expected;
    // kEventIds and f.events run in parallel, one value for each id in sending order. The whole
    // list is compared, so a missing, extra or reordered event fails as well as a wrong value.
    for (std::size_t i = 0; i < std::size(js::kEventIds); ++i) {
      expected.push_back({js::kEventIds[i], f.events[i]});
    }
    EXPECT_EQ(host.keyEvents(), expected);
  }
}

}  // namespace
}  // namespace kestrel_module_test
