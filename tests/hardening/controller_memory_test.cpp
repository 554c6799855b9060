// What an extreme sample leaves behind in the hover controller, measured on
// its state (the unit's sources linked in, driven through the gauge
// callback as the host drives it): the filters forget, the integrals keep
// what was added to them until a new engagement presets them again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/state.h"
#include "rig/platform_side/scripted_joystick.h"
#include "tests/support/recording_services.h"

namespace hardening {
namespace {

using namespace kestrel;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kFrame = 1.0 / 18;

// A hover a little off its marks on every axis.
const std::map<int, double> kNormal = {
    {755, 100}, {614, 29},   {86, 30},   {554, 0.6}, {555, -0.4},  {556, 0.3},
    {70, 150},  {309, -700}, {311, 300}, {314, 50},  {128, 9000},  {77, 2},
};

struct Integrals {
  double forward, right, turn, up;
};

// A fresh module (its state as at load), connected and installed, the hold
// engaged after a few frames; one at a time, since the state is the
// module's.
class ControllerRun {
 public:
  ControllerRun() {
    clearModuleState();
    ImportTable.services.services = host_.table();
    gauge().callback(&gauge(), gauge::kServiceConnect, 0);
    gauge().callback(&gauge(), gauge::kServiceInstall, 0);
    frames(3);  // not engaged: the integrals preset from the controls
    systemOn = 1;
    guardOpen = 1;
    hoverEngaged = 1;
    frames(20);
  }
  ~ControllerRun() {
    clearModuleState();
    ImportTable.services.services = nullptr;
  }
  ControllerRun(const ControllerRun&) = delete;
  ControllerRun& operator=(const ControllerRun&) = delete;

  void frame(std::optional<std::pair<int, double>> bad = {}) {
    time_ += kFrame;
    for (auto [v, x] : kNormal) host_.set(v, x);
    host_.set(604, time_);
    if (bad) host_.set(bad->first, bad->second);
    host_.clear();
    gauge().callback(&gauge(), gauge::kServicePreUpdate, 0);
    check();
  }
  void frames(int n, std::optional<std::pair<int, double>> bad = {}) {
    for (int i = 0; i < n; ++i) frame(bad);
  }
  Integrals integrals() const { return {IntForward, IntRight, IntTurn, IntUp}; }
  const std::vector<std::string>& faults() const { return faults_; }

 private:
  static gauge::GaugeHeader& gauge() { return *Linkage.gauges[0]; }
  void check() {
    if (!faults_.empty()) return;
    for (double v : {ActForward, ActRight, ActTurn, ActUp, ErrForward, ErrRight, ErrTurn, ErrUp,
                     DerForward, DerRight, DerTurn, DerUp, IntForward, IntRight, IntTurn, IntUp,
                     SetUp}) {
      if (!std::isfinite(v)) faults_.push_back("a controller value became " + std::to_string(v));
    }
    // The limited integrals keep within their bounds.
    if (IntUp < 15000 * TnUp / KprUp || IntUp > 5000 * TnUp / KprUp)
      faults_.push_back("IntUp " + std::to_string(IntUp) + " beyond its bounds");
    if (IntTurn < -6000 * TnTurn / KprTurn || IntTurn > 6000 * TnTurn / KprTurn)
      faults_.push_back("IntTurn " + std::to_string(IntTurn) + " beyond its bounds");
  }

  gauge_test::RecordingServices host_;
  rig::platform_side::ScriptedJoystick stick_;
  double time_ = 1000;
  std::vector<std::string> faults_;
};

constexpr int kBad = 3;
constexpr int kAfter = 2400;  // long enough for the trends to forget 1e300

Integrals referenceAfter(int frames) {
  ControllerRun run;
  run.frames(frames);
  return run.integrals();
}

std::string label(int id, double x) { return std::to_string(id) + " = " + std::to_string(x); }

// A sample that is not a finite number is passed over (as if the host had
// left the value as it was); only the time's leaves a mark: the step that is
// not a number, and the next one from it, integrate nothing.
TEST(ControllerMemory, SamplesThatAreNotFiniteLeaveNoTrace) {
  const Integrals ref = referenceAfter(kBad + kAfter);
  for (int id : {604, 614, 86, 554, 555, 556, 70, 309, 311, 314, 128, 77, 755}) {
    for (double x : {kNaN, kInf, -kInf}) {
      SCOPED_TRACE(label(id, x));
      ControllerRun run;
      run.frames(kBad, std::pair{id, x});
      const bool dropped = id == 755 && !(x > 20);
      EXPECT_EQ(hoverEngaged, dropped ? 0 : 1);
      if (dropped) continue;  // not engaged: the preset rules the integrals
      run.frames(kAfter);
      EXPECT_TRUE(run.faults().empty()) << run.faults().front();
      const Integrals got = run.integrals();
      if (id == 604) {
        EXPECT_NEAR(got.forward, ref.forward, (kBad + 1) * std::fabs(ErrForward) * kFrame);
        EXPECT_NEAR(got.right, ref.right, (kBad + 1) * std::fabs(ErrRight) * kFrame);
      } else {
        EXPECT_EQ(got.forward, ref.forward);
        EXPECT_EQ(got.right, ref.right);
      }
      EXPECT_EQ(got.turn, ref.turn);
      EXPECT_EQ(got.up, ref.up);
    }
  }
}

// Finite extremes are used as they come. Every value stays finite and the
// limited integrals (Up, Turn) within their bounds; what the unlimited ones
// (Forward, Right) keep:
//   - a ground-velocity spike: its trend passes 0.5, which zeroes both, and
//     they integrate afresh from there;
//   - a jump of the host's time while engaged: the step multiplies the
//     errors into them, and the jump back does not take it all out again,
//     so they keep an amount of the order of error times jump (for 1e300 s
//     about 1e292: the cyclic outputs stay at their limits until the hold
//     is disengaged, whose preset is the only way back).
TEST(ControllerMemory, WhatFiniteExtremesLeaveInTheIntegrals) {
  const Integrals ref = referenceAfter(kBad + kAfter);
  struct Case {
    int id;
    double value;
    double atLeast;  // the Forward and Right integrals keep at least this much
  } timeJumps[] = {{604, 1e300, 1e290}, {604, -1e300, 1e290}, {604, 2147483647.0, 10},
                   {604, -2147483648.0, 10}};
  for (const Case& c : timeJumps) {
    SCOPED_TRACE(label(c.id, c.value));
    ControllerRun run;
    run.frames(kBad, std::pair{c.id, c.value});
    run.frames(kAfter);
    EXPECT_TRUE(run.faults().empty()) << run.faults().front();
    EXPECT_GT(std::fabs(run.integrals().forward - ref.forward), c.atLeast);
    EXPECT_GT(std::fabs(run.integrals().right - ref.right), c.atLeast);
  }
  for (int id : {554, 555}) {
    for (double x : {1e300, -1e300, 2147483647.0, -2147483648.0, 4294967295.0}) {
      SCOPED_TRACE(label(id, x));
      ControllerRun run;
      run.frames(kBad, std::pair{id, x});
      EXPECT_EQ(IntForward, 0);
      EXPECT_EQ(IntRight, 0);
      run.frames(kAfter);
      EXPECT_TRUE(run.faults().empty()) << run.faults().front();
    }
  }
  for (int id : {614, 86, 556, 70, 309, 311, 314, 128, 77, 755}) {
    for (double x : {1e300, -1e300, -0.0, 2147483647.0, -2147483648.0, 4294967295.0}) {
      SCOPED_TRACE(label(id, x));
      ControllerRun run;
      run.frames(kBad, std::pair{id, x});
      run.frames(kAfter);
      EXPECT_TRUE(run.faults().empty()) << run.faults().front();
    }
  }
}

}  // namespace
}  // namespace hardening
