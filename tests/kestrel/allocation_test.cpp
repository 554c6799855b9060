// A frame allocates nothing: engaged or not, with the joystick read.

#include "hover_unit.h"
#include "tests/support/allocation_counter.h"

namespace hover_test {
namespace {

class Allocations : public HoverUnit {
 protected:
  Allocations() {
    stick.attach();
    start("KprUp 1.2 defAlt 150");
    host.set(554, 4);
    host.set(555, -3);
    host.set(556, 1);
    host.set(70, 200);
    host.set(614, 25);
    host.set(128, 9000);
    host.set(77, 0);   // every variable set once: the first set of an id allocates
    host.set(604, 0);
  }
  std::size_t countFrames(int n) {
    platform::JoyState s{};
    gauge_test::AllocationCount count;
    for (int i = 0; i < n; ++i) {
      s.x = 32768 + 300 * (i % 7);
      s.y = -50 * (i % 11);
      s.buttons[2] = (i % 5 == 0) ? 0x80 : 0;
      stick.setState(s);
      host.set(77, i % 13 == 0 ? 12 : 0);  // the limiter now and then
      step();
    }
    return count.count();
  }
};

TEST_F(Allocations, NoneWhileEngaged) {
  engage();
  EXPECT_EQ(countFrames(1000), 0u);
  EXPECT_GE(host.keyEvents().size(), 4000u);  // the frames did run engaged
}

TEST_F(Allocations, NoneWhileNotEngaged) {
  EXPECT_EQ(countFrames(1000), 0u);
  EXPECT_EQ(stick.callCount(rig::platform_side::JoyOp::getState), 1000u);
}

// The counter itself counts: a frame-sized allocation is seen.
TEST(AllocationCount, SeesAnAllocation) {
  static int* volatile sink = nullptr;
  gauge_test::AllocationCount count;
  sink = new int[16];
  delete[] sink;
  EXPECT_GE(count.count(), 1u);
}

}  // namespace
}  // namespace hover_test
