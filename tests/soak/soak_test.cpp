// The four gauges and the flight model in a closed loop for hours of
// simulated time at 18 frames a second, a seeded generator playing the
// pilot: clicks on the hover unit's controls and anywhere else, joystick
// moves (some far outside the stick's ranges), failures, and now and then
// the panel built again with a random parameter text. Every frame the
// invariants hold; the heap is as large at the end as after the warm-up.
//
// The ctest run is short (SOAK_MINUTES, default 30 simulated minutes). The
// full run on demand: SOAK_HOURS=24 <build>/tests/soak/soak_test
// (SOAK_SEED picks another generator seed).
#include <gtest/gtest.h>

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "rig/loop/flight_loop.h"
#include "tests/hardening/four_gauges.h"

#if defined(GAUGE_SANITIZE)
// The sanitizer runtime's count of the bytes the program holds (its header
// comes with clang only).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace hardening {
namespace {

// Heap bytes in use (the sanitizer's allocator counts its own).
std::size_t heapInUse() {
#if defined(GAUGE_SANITIZE)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

double envNumber(const char* name, double fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::strtod(v, nullptr) : fallback;
}

constexpr int kFps = 18;

// A parameter text of random gains (some zero, negative, huge or not
// numbers at all), defAlt anywhere from below 10 to past 999, and now and
// then a comment mark.
std::string randomParameters(std::mt19937_64& random) {
  static constexpr const char* kNames[] = {"KprTurn",    "TvTurn",    "TnTurn",  "KprRight",
                                           "TvRight",    "TnRight",   "KprForward", "TvForward",
                                           "TnForward",  "KprUp",     "TvUp",    "TnUp"};
  static constexpr const char* kOdd[] = {"0", "-1", "1e999", "-0", "=2", ":3", "x", "1e-300", ""};
  std::uniform_real_distribution<double> near(0.5, 1.5);
  std::string text;
  for (const char* name : kNames) {
    const unsigned roll = random() % 10;
    if (roll < 6) continue;
    text += name;
    text += roll == 9 ? kOdd[random() % std::size(kOdd)] : " " + std::to_string(near(random));
    text += ' ';
  }
  if (random() % 3 != 0) text += "defAlt " + std::to_string(static_cast<int>(random() % 1100) - 50) + " ";
  if (random() % 8 == 0) text.insert(random() % (text.size() + 1), random() % 2 ? "//" : "#");
  return text;
}

struct Tally {
  std::uint64_t frames = 0, clicks = 0, holds = 0, joystickMoves = 0, failures = 0, rebuilds = 0;
  std::uint64_t events = 0, engagedFrames = 0, engagements = 0;
};

class Soak {
 public:
  explicit Soak(std::uint64_t seed) : random_(seed) { build(""); }

  // One frame of pilot play, the loop's step, then the checks; an empty
  // string when they all hold.
  std::string frame() {
    play();
    loop_->step();
    ++tally_.frames;
    return check();
  }

  const Tally& tally() const { return tally_; }
  rig::loop::FlightLoop& loop() { return *loop_; }

  void rebuild() { build(randomParameters(random_)); }

 private:
  void build(const std::string& parameters) {
    loop_.reset();  // one panel at a time: the modules' state is shared
    rig::loop::FlightSettings s;
    s.trace = false;
    s.joystickAttached = true;
    s.seed = random_();
    s.windKnots = static_cast<double>(random_() % 25);
    s.windFromDeg = static_cast<double>(random_() % 360);
    s.startHeightFt = random_() % 4 == 0 ? 0 : 20 + static_cast<double>(random_() % 150);
    loop_ = std::make_unique<rig::loop::FlightLoop>(fourGauges(parameters), s);
    loop_->panel().setJoystick(joystick_);
    held_ = 0;
    ++tally_.rebuilds;
  }

  void play() {
    rig::Panel& panel = loop_->panel();
    if (held_ > 0 && --held_ == 0) panel.mouseUp();
    const unsigned roll = random_() % 1000;
    if (roll < 20) {
      // A click on one of the unit's boxes, most of them; else anywhere.
      if (random_() % 5 != 0) {
        const int control = area::centreCrosshair + static_cast<int>(random_() % kHoverControls);
        const rig::MouseAreaInfo b = panel.mouseArea(loop_->hoverGauge(), control);
        panel.click(b.x + static_cast<int>(random_() % b.width), b.y + static_cast<int>(random_() % b.height));
      } else {
        panel.click(static_cast<int>(random_() % 900), static_cast<int>(random_() % 320));
      }
      ++tally_.clicks;
    } else if (roll < 23 && held_ == 0) {
      // A press held on a repeating box for up to three seconds.
      const int control = area::centreCrosshair + static_cast<int>(random_() % 10 + 1 < 10 ? random_() % 10 + 1 : 9);
      const auto [x, y] = centreOf(panel, static_cast<area::Area>(control));
      panel.mouseDown(x, y);
      held_ = 1 + static_cast<int>(random_() % (3 * kFps));
      ++tally_.holds;
    } else if (roll < 60) {
      moveJoystick();
    } else if (roll < 62) {
      static constexpr int kFailures[] = {18, 21, 3, 99};
      panel.setFailure(kFailures[random_() % std::size(kFailures)], random_() % 2 == 0);
      ++tally_.failures;
    } else if (roll < 66) {
      engageSequence();
    }
  }

  void moveJoystick() {
    rig::Panel::Joystick& j = joystick_;
    const unsigned what = random_() % 8;
    if (what < 5) {
      j.x = static_cast<std::int32_t>(random_() % 65536);
      j.y = static_cast<std::int32_t>(random_() % 16385) - 8192;
      j.rz = static_cast<std::int32_t>(random_() % 16385) - 8192;
      j.z = static_cast<std::int32_t>(random_() % 101);
    } else if (what == 5) {
      // Outside the ranges the unit set: a device that ignores them.
      j.x = static_cast<std::int32_t>(random_());
      j.y = static_cast<std::int32_t>(random_());
      j.rz = static_cast<std::int32_t>(random_());
      j.z = static_cast<std::int32_t>(random_());
    } else if (what == 6) {
      j.buttons[2] = random_() % 2 ? 0x80 : 0;
      j.buttons[3] = random_() % 2 ? 0x80 : 0;
    } else {
      j.attached = random_() % 4 != 0;
    }
    loop_->panel().setJoystick(j);
    ++tally_.joystickMoves;
  }

  // Switch on, lift the guard and press HVR when they are not so yet: one
  // step a frame, as a pilot would.
  void engageSequence() {
    const rig::Panel& p = loop_->panel();
    const int hover = loop_->hoverGauge();
    if (p.element(hover, order::onOffSwitch).value == 0) loop_->click(rig::loop::HoverControl::onOff);
    else if (p.element(hover, order::guard).value == 0) loop_->click(rig::loop::HoverControl::guard);
    else loop_->click(rig::loop::HoverControl::hvr);
  }

  std::string check() {
    const rig::Panel& p = loop_->panel();
    const int hover = loop_->hoverGauge();
    const std::string at = "frame " + std::to_string(tally_.frames) + ": ";
    const bool engaged = p.element(hover, order::hvrLegend).drawn;
    if (engaged && p.element(hover, order::guard).image != 1) return at + "hold engaged with the guard closed";
    if (engaged) {
      ++tally_.engagedFrames;
      if (!wasEngaged_) ++tally_.engagements;
    }
    wasEngaged_ = engaged;
    const rig::ElementView height = p.element(hover, order::hoverHeightReadout);
    if (!(height.value >= 10 && height.value <= 999))
      return at + "hover height " + std::to_string(height.value) + " after the joystick step";
    if (height.text.size() != 3) return at + "hover height reads '" + height.text + "'";
    for (const rig::KeyEvent& e : loop_->lastEvents()) {
      ++tally_.events;
      if (std::string f = eventFault(e); !f.empty()) return at + f;
    }
    if (loop_->lastEvents().size() > 5) return at + std::to_string(loop_->lastEvents().size()) + " events";
    if (std::string f = textFault(p); !f.empty()) return at + f;
    return {};
  }

  std::mt19937_64 random_;
  std::unique_ptr<rig::loop::FlightLoop> loop_;
  rig::Panel::Joystick joystick_{.attached = true};
  int held_ = 0;
  bool wasEngaged_ = false;
  Tally tally_;
};

TEST(Soak, InvariantsHoldAndMemoryStaysFlat) {
  const double hours = envNumber("SOAK_HOURS", envNumber("SOAK_MINUTES", 30) / 60);
  const auto seed = static_cast<std::uint64_t>(envNumber("SOAK_SEED", 20020707));
  const auto frames = static_cast<std::uint64_t>(std::llround(hours * 3600 * kFps));
  // A new panel with a new parameter text every 20 simulated minutes, or
  // ten times in a shorter run.
  const std::uint64_t rebuildEvery = std::min<std::uint64_t>(20 * 60 * kFps, std::max<std::uint64_t>(frames / 10, 1));
  const std::uint64_t warmUp = std::max<std::uint64_t>(frames / 10, rebuildEvery);
  const auto start = std::chrono::steady_clock::now();

  Soak soak(seed);
  std::size_t heapAfterWarmUp = 0, heapPeak = 0, rssPeak = 0;
  for (std::uint64_t f = 1; f <= frames; ++f) {
    const std::string fault = soak.frame();
    ASSERT_TRUE(fault.empty()) << fault << " (seed " << seed << ")";
    if (f % rebuildEvery == 0 && f != frames) soak.rebuild();
    if (f % 1000 == 0 || f == frames) {
      const std::size_t heap = heapInUse();
      rssPeak = std::max(rssPeak, residentBytes());
      if (f >= warmUp) {
        if (heapAfterWarmUp == 0) heapAfterWarmUp = heap;
        heapPeak = std::max(heapPeak, heap);
      }
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const Tally& t = soak.tally();
  std::printf("soak: %llu frames (%.2f simulated hours) in %.1f s, %.0f frames/s; seed %llu\n",
              static_cast<unsigned long long>(t.frames), static_cast<double>(t.frames) / kFps / 3600, seconds,
              static_cast<double>(t.frames) / seconds, static_cast<unsigned long long>(seed));
  std::printf("soak: %llu clicks, %llu holds, %llu joystick moves, %llu failure switches, %llu panels, "
              "%llu engagements, %llu engaged frames, %llu key events\n",
              static_cast<unsigned long long>(t.clicks), static_cast<unsigned long long>(t.holds),
              static_cast<unsigned long long>(t.joystickMoves), static_cast<unsigned long long>(t.failures),
              static_cast<unsigned long long>(t.rebuilds), static_cast<unsigned long long>(t.engagements),
              static_cast<unsigned long long>(t.engagedFrames), static_cast<unsigned long long>(t.events));
  std::printf("soak: heap %zu bytes after warm-up, peak %zu after it; peak resident %.1f MB\n", heapAfterWarmUp,
              heapPeak, static_cast<double>(rssPeak) / (1 << 20));
  RecordProperty("frames", std::to_string(t.frames));
  RecordProperty("peak_rss_bytes", std::to_string(rssPeak));

  // The run did what it is for.
  EXPECT_GT(t.engagements, 0u);
  EXPECT_GT(t.events, 0u);
  EXPECT_GT(t.clicks, 0u);
  // Flat: a panel rebuilt with a longer text or a grown cache may take a
  // little more, nothing that grows with the frames.
  EXPECT_LE(heapPeak, heapAfterWarmUp + (1u << 20)) << "the heap grew by " << heapPeak - heapAfterWarmUp;
}

}  // namespace
}  // namespace hardening
