// Frames of the loaded module: what it asks of the host and what it sends.

#include <vector>

#include "loaded_kestrel.h"
#include "tests/support/allocation_counter.h"

namespace kestrel_module_test {
namespace {

// The order counts: the tests compare position by position, so a lookup added or moved in the idle
// frame must be changed here too.
const std::vector<std::int32_t> kIdleLookups = {604, 755, 86, 554, 555, 556, 70, 311, 309, 314, 128};

// 300 frames make 3300 lookups, and i modulo 11 checks the order within each frame. Variable 77
// swings from -20 to 19, beyond the ten degrees at which an engaged unit reacts, and an idle one
// must still send nothing.
TEST_F(LoadedKestrel, IdleFramesLookUpElevenVariablesAndSendNothing) {
  start("KprUp 1.2 defAlt 150");
  host.clear();
  for (int i = 0; i < 300; ++i) {
    host.set(554, i * 0.5);
    host.set(70, -i);
    host.set(77, i % 40 - 20);
    step();
  }
  ASSERT_EQ(host.lookups().size(), 300 * kIdleLookups.size());
  for (std::size_t i = 0; i < host.lookups().size(); ++i) {
    ASSERT_EQ(host.lookups()[i], kIdleLookups[i % kIdleLookups.size()]) << i;
  }
  EXPECT_TRUE(host.keyEvents().empty());
}

TEST_F(LoadedKestrel, FrameWithoutTimeStepLooksUpOnlyTheTime) {
  start();
  step();
  host.clear();
  // Calls the service directly because step() would move the time on. With no time passed, the
  // frame ends after its first lookup.
  call(gauge::kServicePreUpdate);
  EXPECT_EQ(host.lookups(), std::vector<std::int32_t>{604});
}

TEST_F(LoadedKestrel, EngagedThroughTheSwitchesSendsTheAxes) {
  start();
  step();
  engageByClicks();
  host.clear();
  step();
  ASSERT_EQ(host.keyEvents().size(), 4u);
  const std::uint32_t order[] = {kRudder, kAileron, kElevator, kThrottle};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(host.keyEvents()[i].id, order[i]);
  EXPECT_EQ(host.lookups(), (std::vector<std::int32_t>{604, 755, 614, 86, 554, 555, 556, 70, 77}));

  // Nose up beyond ten degrees: the limiter pushes the elevator down.
  host.clear();
  host.set(77, 10.5);
  step();
  ASSERT_EQ(host.keyEvents().size(), 5u);
  // The limiter's event is an extra one behind the four axis events; the regular elevator event is
  // still sent at index 2.
  EXPECT_EQ(host.keyEvents()[4], (gauge_test::KeyEventRecord{kElevator, -6000}));

  // Switched off: the next frame drops the hold and sends nothing.
  click(kOnOffArea);
  host.clear();
  step();
  step();
  EXPECT_TRUE(host.keyEvents().empty());
}

TEST_F(LoadedKestrel, ConnectDropsTheHold) {
  start();
  step();
  engageByClicks();
  step();
  // Makes sure the unit was really holding, or the silence after connect would prove nothing.
  ASSERT_FALSE(host.keyEvents().empty());
  call(gauge::kServiceConnect);
  host.clear();
  step();
  EXPECT_TRUE(host.keyEvents().empty());
}

TEST_F(LoadedKestrel, FramesAllocateNothing) {
  stick.attach();
  start();
  step();
  platform::JoyState s{};
  s.x = 32768;
  // The counter is created inside the lambda, after the stick was opened and the first frame run,
  // so that setup work stays out of the count.
  auto frames = [&](int n) {
    gauge_test::AllocationCount count;
    for (int i = 0; i < n; ++i) {
      // Y changes by 40 from pass to pass and by 320 at the wrap, both above the limit of 25, so
      // the frames also go through the set-point update.
      s.y = (i % 9) * -40;
      stick.setState(s);
      step();
    }
    return count.count();
  };
  EXPECT_EQ(frames(500), 0u);
  engageByClicks();
  EXPECT_EQ(frames(500), 0u);
  // 500 frames with four axis events each make 2000, which proves that the second run measured
  // engaged frames.
  EXPECT_GE(host.keyEvents().size(), 2000u);
}

}  // namespace
}  // namespace kestrel_module_test
