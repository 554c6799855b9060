// The loaded module's joystick sequence against the scripted provider, which
// can fail any step: open at install, read each frame, close at kill.

#include <initializer_list>
#include <span>
#include <vector>

#include "loaded_kestrel.h"

namespace kestrel_module_test {
namespace {

using platform::host::JoyCall;
using platform::host::JoyOp;
using Ops = std::vector<JoyOp>;

Ops opsOf(std::span<const JoyCall> calls) {
  Ops ops;
  for (const JoyCall& c : calls) ops.push_back(c.op);
  return ops;
}

const Ops kOpening = {JoyOp::create,       JoyOp::enumJoysticks, JoyOp::createDevice,
                      JoyOp::queryDevice2, JoyOp::setDataFormat, JoyOp::setCooperativeLevel,
                      JoyOp::setRange,     JoyOp::setRange,      JoyOp::setRange,
                      JoyOp::acquire};
const Ops kClosing = {JoyOp::unacquire, JoyOp::releaseDevice, JoyOp::releaseDevice2,
                      JoyOp::releaseInput};
const Ops kRead = {JoyOp::poll, JoyOp::getState};

Ops concat(std::initializer_list<Ops> parts) {
  Ops all;
  for (const Ops& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class Joystick : public LoadedKestrel {
 protected:
  Joystick() {
    window = reinterpret_cast<void*>(0x2F00);
    platform::host::announceHostWindow("FS98MAIN", window);
  }
  ~Joystick() override { platform::host::announceHostWindow("FS98MAIN", nullptr); }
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
  ASSERT_EQ(opsOf(calls), kOpening);
  EXPECT_EQ(calls[0].arg, 0x0500u);
  EXPECT_EQ(calls[0].pointer, reinterpret_cast<void*>(instance()));
  EXPECT_EQ(calls[2].arg, 0u);  // the first device offered
  EXPECT_EQ(calls[5].pointer, window);
  EXPECT_EQ(calls[5].arg, 0x0Au);  // non-exclusive, background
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
  for (const JoyCall& c : calls) EXPECT_GE(c.result, 0) << platform::host::joyOpName(c.op);
  EXPECT_TRUE(stick.acquired());

  stick.clearCalls();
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
  kill();
  EXPECT_EQ(take(), Ops{});
  step();
  EXPECT_EQ(take(), Ops{});
}

TEST_F(Joystick, NoWindowIsHandedOnAsNull) {
  platform::host::announceHostWindow("FS98MAIN", nullptr);
  stick.attach();
  install();
  ASSERT_EQ(opsOf(stick.calls()), kOpening);
  EXPECT_EQ(stick.calls()[5].pointer, nullptr);
}

struct FailCase {
  const char* name;
  JoyOp op;
  int after;       // calls of op served before the failing one
  Ops opening;     // what install does
  Ops frame;       // what a frame does afterwards
  Ops closing;     // what kill releases
};

class FailingStep : public Joystick, public ::testing::WithParamInterface<FailCase> {};

TEST_P(FailingStep, OpeningStopsThereAndKillReleasesWhatWasMade) {
  const FailCase& c = GetParam();
  stick.attach();
  stick.answer(c.op, platform::kJoyFail, 1, c.after);
  install();
  EXPECT_EQ(take(), c.opening);
  call(gauge::kServiceConnect);
  step();
  EXPECT_EQ(take(), c.frame);
  kill();
  EXPECT_EQ(take(), c.closing);
  EXPECT_FALSE(stick.inputOpen());
  EXPECT_EQ(stick.devicesOpen(), 0);
  EXPECT_FALSE(stick.secondOpen());
  for (const JoyCall& call : stick.calls()) EXPECT_GE(call.result, 0);
}

const Ops kUpToDevice = {JoyOp::create, JoyOp::enumJoysticks, JoyOp::createDevice,
                         JoyOp::queryDevice2};

INSTANTIATE_TEST_SUITE_P(
    EachStep, FailingStep,
    ::testing::Values(
        FailCase{"Create", JoyOp::create, 0, {JoyOp::create}, {}, {}},
        FailCase{"Enumerate", JoyOp::enumJoysticks, 0, {JoyOp::create, JoyOp::enumJoysticks}, {},
                 {JoyOp::releaseInput}},
        FailCase{"CreateDevice", JoyOp::createDevice, 0,
                 {JoyOp::create, JoyOp::enumJoysticks, JoyOp::createDevice}, {},
                 {JoyOp::releaseInput}},
        // The second interface's answer is not looked at; without it no poll.
        FailCase{"SecondInterface", JoyOp::queryDevice2, 0, kOpening, {},
                 {JoyOp::unacquire, JoyOp::releaseDevice, JoyOp::releaseInput}},
        FailCase{"DataFormat", JoyOp::setDataFormat, 0,
                 concat({kUpToDevice, {JoyOp::setDataFormat, JoyOp::acquire}}),
                 {JoyOp::poll}, kClosing},
        FailCase{"CooperativeLevel", JoyOp::setCooperativeLevel, 0,
                 concat({kUpToDevice,
                         {JoyOp::setDataFormat, JoyOp::setCooperativeLevel, JoyOp::acquire}}),
                 kRead, kClosing},
        FailCase{"RangeZ", JoyOp::setRange, 0,
                 concat({kUpToDevice, {JoyOp::setDataFormat, JoyOp::setCooperativeLevel,
                                       JoyOp::setRange, JoyOp::acquire}}),
                 kRead, kClosing},
        FailCase{"RangeY", JoyOp::setRange, 1,
                 concat({kUpToDevice, {JoyOp::setDataFormat, JoyOp::setCooperativeLevel,
                                       JoyOp::setRange, JoyOp::setRange, JoyOp::acquire}}),
                 kRead, kClosing},
        FailCase{"RangeRz", JoyOp::setRange, 2, kOpening, kRead, kClosing},
        // Not acquired: the poll fails, nothing is read.
        FailCase{"Acquire", JoyOp::acquire, 0, kOpening, {JoyOp::poll}, kClosing}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Joystick, FirstJoystickThatCanBeCreatedIsTaken) {
  stick.attach(3);
  stick.answer(JoyOp::createDevice, platform::kJoyFail, 1);
  install();
  const auto calls = stick.calls();
  ASSERT_EQ(opsOf(calls), concat({{JoyOp::create, JoyOp::enumJoysticks, JoyOp::createDevice},
                                  {kOpening.begin() + 2, kOpening.end()}}));
  EXPECT_EQ(calls[2].arg, 0u);
  EXPECT_LT(calls[2].result, 0);
  EXPECT_EQ(calls[3].arg, 1u);
  EXPECT_EQ(stick.devicesOpen(), 1);
}

TEST_F(Joystick, NoJoystickAttachedMeansNothingToRead) {
  install();
  EXPECT_EQ(take(), (Ops{JoyOp::create, JoyOp::enumJoysticks}));
  call(gauge::kServiceConnect);
  for (int i = 0; i < 10; ++i) step();
  EXPECT_EQ(take(), Ops{});
  kill();
  EXPECT_EQ(take(), Ops{JoyOp::releaseInput});
}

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
  stick.attach();
  step();
  step();
  EXPECT_EQ(take(), (Ops{JoyOp::poll, JoyOp::poll}));
}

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
  stick.answer(JoyOp::create, platform::kJoyFail, 1);
  install();
  take();
  kill();
  EXPECT_EQ(take(), Ops{});
}

}  // namespace
}  // namespace kestrel_module_test
