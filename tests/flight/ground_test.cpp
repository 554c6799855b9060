// Skids on the ground: no sinking, no sliding, lift-off only when the rotor
// carries the weight, and a landing that stops on the surface.
#include <gtest/gtest.h>

#include "support.h"

namespace flighttest {
namespace {

TEST(Ground, SittingAtBottomCollectiveStaysPut) {
  Model m;
  m.setWind(15, 200);  // with gusts: the skids still hold
  m.reset(m.hoverAt(0, 30));
  ASSERT_EQ(m.controls().throttle, 0);
  m.setControls({4000, -3000, 2000, 0});  // stick and pedals do nothing on the skids
  for (int i = 0; i < 18 * 20; ++i) {
    m.step(1.0 / 18);
    ASSERT_EQ(m.variable(var::heightAboveGround), 0) << "frame " << i;
    ASSERT_EQ(m.variable(var::verticalSpeed), 0) << "frame " << i;
  }
  const State& s = m.state();
  EXPECT_TRUE(s.onGround);
  EXPECT_EQ(s.north, 0);
  EXPECT_EQ(s.east, 0);
  EXPECT_EQ(m.variable(var::turnRate), 0);
  EXPECT_NEAR(m.variable(var::heading), 30, 1e-9);
}

struct LiftCase {
  std::int32_t aboveTrim;
  bool lifts;
};

class LiftOff : public ::testing::TestWithParam<LiftCase> {};

TEST_P(LiftOff, OnlyAboveTrim) {
  Model m;
  m.reset(m.hoverAt(0));
  m.applyAxisEvent(event::throttle, m.trimControls().throttle + GetParam().aboveTrim);
  run(m, 3, 1.0 / 18);
  if (GetParam().lifts) {
    EXPECT_FALSE(m.state().onGround);
    EXPECT_GT(m.variable(var::heightAboveGround), 0.01);
    EXPECT_GT(m.variable(var::verticalSpeed), 0);
  } else {
    EXPECT_TRUE(m.state().onGround);
    EXPECT_EQ(m.variable(var::heightAboveGround), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Collective, LiftOff,
                         ::testing::Values(LiftCase{-2000, false}, LiftCase{-1, false}, LiftCase{0, false},
                                           LiftCase{20, true}, LiftCase{1500, true}),
                         [](const auto& info) {
                           return nameOf(info.param.aboveTrim) + (info.param.lifts ? "_lifts" : "_stays");
                         });

TEST(Ground, LandingStopsOnTheSurface) {
  Model m;
  InitialState in = m.hoverAt(3);
  in.vNorth = 2;
  in.controls = Controls{0, 0, 0, 7000};  // below trim: it comes down moving forward
  m.reset(in);
  bool landed = false;
  for (int i = 0; i < 18 * 10; ++i) {
    m.step(1.0 / 18);
    ASSERT_GE(m.variable(var::heightAboveGround), 0);
    landed = landed || m.state().onGround;
  }
  ASSERT_TRUE(landed);
  const State& s = m.state();
  EXPECT_TRUE(s.onGround);
  EXPECT_EQ(s.height, 0);
  EXPECT_EQ(s.vNorth, 0);
  EXPECT_EQ(s.vDown, 0);
  EXPECT_EQ(s.q, 0);
  EXPECT_NEAR(s.roll, 0, 1e-12);
  // And it lifts again when the collective comes up.
  m.applyAxisEvent(event::throttle, m.trimControls().throttle + 1000);
  run(m, 2, 1.0 / 18);
  EXPECT_GT(m.variable(var::heightAboveGround), 0.05);
}

TEST(Ground, StoppedRotorLiftsNothing) {
  Model m;
  InitialState in = m.hoverAt(0);
  in.engineRunning = false;
  m.reset(in);
  m.applyAxisEvent(event::throttle, kAxisFull);
  run(m, 5, 1.0 / 18);
  EXPECT_TRUE(m.state().onGround);
  EXPECT_EQ(m.variable(var::heightAboveGround), 0);
}

}  // namespace
}  // namespace flighttest
