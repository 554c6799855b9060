// Every module variable the four gauges read, set to values no simulator
// should deliver, through every element callback and the hover controller
// as the rig drives them: nothing undefined (the sanitizer build halts on
// the first report), every text in its room, every key event within its
// limits and formed from finite outputs only, and the panel back to what it
// shows without the bad values once they are gone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/hardening/four_gauges.h"

namespace hardening {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Extreme {
  const char* name;
  double value;
};
constexpr Extreme kExtremes[] = {
    {"NaN", kNaN},          {"PlusInfinity", kInf},         {"MinusInfinity", -kInf},
    {"Huge", 1e300},        {"MinusHuge", -1e300},          {"MinusZero", -0.0},
    {"Int32Max", 2147483647.0}, {"Int32Min", -2147483648.0}, {"Uint32Max", 4294967295.0},
};

// A helicopter hovering still at the unit's default 100 ft, its controls
// near trim: every axis error is (nearly) zero, so what the integrals hold
// shows in the outputs.
const std::map<int, double> kNormal = {
    {755, 100},  {614, 30.48}, {86, 47},     {554, 0},    {555, 0},     {556, 0},  {70, 0},
    {309, -700}, {311, 300},   {314, 50},    {128, 9000}, {77, 2},      {81, 47},  {343, 15},
    {344, 270},  {69, 20},     {163, 12000}, {759, 60},   {135, 16000}, {364, 1},
};
// What the engaged unit sends each frame at kNormal: the preset integrals
// give back the control positions (the throttle truncated from 8999.99...).
const std::vector<std::pair<std::uint32_t, std::int32_t>> kTrimEvents = {
    {kRudder, 50}, {kAileron, 300}, {kElevator, -700}, {kThrottle, 8999}};

enum class Unit { off, on, engaged };

constexpr double kFrame = 1.0 / 18;
constexpr int kBadFrames = 3;
constexpr int kRecovery = 60;
// A finite sample of 1e300 goes through the filters as it comes: the trends
// (0.7 a frame) take about 2000 frames to forget it, the A bar's smoothing
// of the lever (0.85 a frame) about 4300.
constexpr int kLongRecovery = 4500;

using Views = std::vector<std::vector<rig::ElementView>>;
using Events = std::vector<std::pair<std::uint32_t, std::int32_t>>;
using Override = std::vector<std::pair<int, double>>;

// One panel run: the variables at kNormal but for the overrides, the clock
// moving on by a frame each frame, the invariants checked after each.
class PanelRun {
 public:
  explicit PanelRun(Unit unit) : panel_(fourGauges(), rig::PanelOptions{}) {
    frames(2);
    if (unit != Unit::off) click(area::onOff);
    if (unit == Unit::engaged) {
      click(area::guard);
      click(area::hvr);
    }
    frames(5);
  }

  // One frame; the events it sent.
  Events frame(const Override& bad = {}) {
    clock_ += kFrame;
    for (auto [id, v] : kNormal) panel_.setVariable(id, v);
    panel_.setVariable(604, clock_);
    for (auto [id, v] : bad) panel_.setVariable(id, v);
    const std::size_t seen = panel_.keyEvents().size();
    panel_.frame();
    check(seen);
    Events out;
    for (std::size_t k = seen; k < panel_.keyEvents().size(); ++k)
      out.emplace_back(panel_.keyEvents()[k].id, panel_.keyEvents()[k].value);
    return out;
  }
  Events frames(int n, const Override& bad = {}) {
    Events all;
    for (int i = 0; i < n; ++i) {
      Events e = frame(bad);
      all.insert(all.end(), e.begin(), e.end());
    }
    return all;
  }
  void click(area::Area a) {
    const auto [x, y] = centreOf(panel_, a);
    panel_.click(x, y);
    frame();
  }
  bool engaged() const { return panel_.element(0, order::hvrLegend).drawn; }

  rig::Panel& panel() { return panel_; }
  const std::vector<std::string>& faults() const { return faults_; }
  Views views() const {
    Views out;
    for (int g = 0; g < panel_.gaugeCount(); ++g) out.push_back(panel_.elements(g));
    return out;
  }

 private:
  void check(std::size_t seen) {
    if (faults_.size() > 10) return;
    const auto& keys = panel_.keyEvents();
    if (keys.size() - seen > 5) faults_.push_back(std::to_string(keys.size() - seen) + " events in one frame");
    for (std::size_t k = seen; k < keys.size(); ++k)
      if (std::string f = eventFault(keys[k]); !f.empty()) faults_.push_back(f);
    if (std::string f = textFault(panel_); !f.empty()) faults_.push_back(f);
    if (engaged() && panel_.element(0, order::guard).image != 1)
      faults_.push_back("hold engaged with the guard closed");
  }

  rig::Panel panel_;
  double clock_ = 1000;
  std::vector<std::string> faults_;
};

bool same(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b || std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
}

// Elements that differ between two panels, as "gauge.order what".
std::vector<std::string> differences(const Views& a, const Views& b) {
  std::vector<std::string> out;
  for (std::size_t g = 0; g < a.size(); ++g) {
    for (std::size_t i = 0; i < a[g].size(); ++i) {
      const rig::ElementView& x = a[g][i];
      const rig::ElementView& y = b[g][i];
      std::string what;
      if (x.drawn != y.drawn) what += " drawn";
      if (!same(x.value, y.value)) what += " value " + std::to_string(x.value) + " not " + std::to_string(y.value);
      if (!same(x.valueX, y.valueX)) what += " x " + std::to_string(x.valueX) + " not " + std::to_string(y.valueX);
      if (!same(x.angle, y.angle)) what += " angle " + std::to_string(x.angle) + " not " + std::to_string(y.angle);
      if (x.image != y.image) what += " image";
      if (!same(x.fill, y.fill)) what += " fill";
      if (x.text != y.text) what += " text '" + x.text + "' not '" + y.text + "'";
      if (!what.empty()) out.push_back(std::to_string(g) + "." + std::to_string(x.order) + what);
    }
  }
  return out;
}

// The run without bad values, at the points the cases compare: after the
// recovery, then every kCheckpoint frames up to the long recovery.
constexpr int kCheckpoint = 500;
struct Reference {
  std::vector<Views> checkpoints;
};
const Reference& reference(Unit unit) {
  static std::map<Unit, Reference> cache;
  if (auto it = cache.find(unit); it != cache.end()) return it->second;
  PanelRun run(unit);
  Reference r;
  run.frames(kBadFrames + kRecovery);
  r.checkpoints.push_back(run.views());
  for (int done = kRecovery; done < kLongRecovery; done += kCheckpoint) {
    run.frames(kCheckpoint);
    r.checkpoints.push_back(run.views());
  }
  return cache.emplace(unit, std::move(r)).first->second;
}

// Runs on until the panel shows what the reference shows at the same frame,
// or the long recovery is over; what still differs then.
template <typename Filter>
std::vector<std::string> recover(PanelRun& run, const Reference& ref, Filter keep) {
  run.frames(kRecovery);
  std::vector<std::string> diff;
  for (std::size_t i = 0; i < ref.checkpoints.size(); ++i) {
    if (i > 0) run.frames(kCheckpoint);
    diff = differences(run.views(), ref.checkpoints[i]);
    std::erase_if(diff, [&](const std::string& d) { return !keep(d); });
    if (diff.empty()) break;
  }
  return diff;
}

Events repeated(const Events& frame, int times) {
  Events out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), frame.begin(), frame.end());
  return out;
}

// The controller's variables a finite extreme moves an output through; the
// heading (86) only turns the ground velocity, which is zero here.
bool drivesOutput(int id) {
  for (int v : {604, 614, 554, 555, 556, 70})
    if (v == id) return true;
  return false;
}

// What the engaged unit sends in the bad frames, where that is fixed; none
// where a finite extreme only has to keep to the limits.
std::optional<Events> badFrameEvents(int id, double x) {
  const Events trim = repeated(kTrimEvents, kBadFrames);
  if (id == 755) return x > 20 ? trim : Events{};  // 20 or less (or no number) drops the hold
  if (id == 77) {
    if (!(std::fabs(x) > 10)) return trim;          // the limiter's tests fail for NaN
    Events e;
    for (int i = 0; i < kBadFrames; ++i) {
      e.insert(e.end(), kTrimEvents.begin(), kTrimEvents.end());
      e.emplace_back(kElevator, x > 10 ? -6000 : 6000);
    }
    return e;
  }
  // An infinite height is a height error beyond any: the climb set-point
  // at its limit, the collective at its end for all three frames.
  if (id == 614 && std::isinf(x)) {
    Events e = trim;
    for (auto& [event, value] : e)
      if (event == kThrottle) value = x > 0 ? 5000 : 15000;
    return e;
  }
  // A sample that is not finite is passed over: as if the host had not
  // changed the value. -0.0 is the still helicopter's own value, but as a
  // time (a jump back to 0) and a height (on the ground).
  if (!std::isfinite(x) || !drivesOutput(id) || (x == 0 && id != 604 && id != 614)) return trim;
  return std::nullopt;
}

std::string label(int id, const Extreme& x) { return "variable " + std::to_string(id) + " = " + x.name; }

class ExtremeValues : public ::testing::TestWithParam<Unit> {};

TEST_P(ExtremeValues, EachVariableOverTheTable) {
  const Unit unit = GetParam();
  // Panels alive together share the modules' state: the reference runs first.
  const Reference& ref = reference(unit);
  for (int id : kVariables) {
    for (const Extreme& x : kExtremes) {
      SCOPED_TRACE(label(id, x));
      PanelRun run(unit);
      const Events bad = run.frames(kBadFrames, {{id, x.value}});
      if (unit != Unit::engaged) {
        EXPECT_TRUE(bad.empty());
      } else if (auto expected = badFrameEvents(id, x.value)) {
        EXPECT_EQ(bad, *expected);
      }
      // Back to what the panel shows without the bad values; a hold that
      // the engage condition dropped stays dropped. A finite extreme goes
      // through the filters and the A bar's smoothing as it comes, and a
      // sample passed over leaves the A bar a few steps behind: both take a
      // while to forget.
      const bool dropped = unit == Unit::engaged && id == 755 && !(x.value > 20);
      const std::vector<std::string> diff = recover(run, ref, [&](const std::string& d) {
        return !(dropped && d.starts_with("0.3 "));
      });
      EXPECT_TRUE(diff.empty()) << diff.front();
      EXPECT_TRUE(run.faults().empty()) << run.faults().front();
      EXPECT_EQ(run.engaged(), unit == Unit::engaged && !dropped);

      if (unit == Unit::engaged) {
        // The integrals may keep what a finite extreme put in them (see
        // ControllerMemory); a new engagement presets them from the
        // controls again, and the outputs are those of a run without it.
        if (!dropped) run.click(area::hvr);
        run.click(area::hvr);
        ASSERT_TRUE(run.engaged());
        EXPECT_EQ(run.frame(), kTrimEvents);
      }
    }
  }
}

TEST_P(ExtremeValues, AllVariablesAtOnce) {
  const Unit unit = GetParam();
  const Reference& ref = reference(unit);
  for (const Extreme& x : kExtremes) {
    SCOPED_TRACE(x.name);
    PanelRun run(unit);
    Override all;
    for (int id : kVariables) all.emplace_back(id, x.value);
    const Events bad = run.frames(kBadFrames, all);
    if (unit != Unit::off) {
      // Drawing what the callbacks returned is the host's; it must not
      // trip over it either.
      const rig::Image image = run.panel().render();
      EXPECT_EQ(image.rgba.size(), static_cast<std::size_t>(image.width) * image.height * 4);
    }
    if (unit == Unit::engaged && !std::isfinite(x.value)) {
      // The limiter reads infinities and the height an infinite error, which
      // sets the climb set-point to -2; the rest is passed over, and NaN or
      // minus infinity on the engage condition drops the hold.
      Events expected;
      if (x.value > 0) {
        for (int i = 0; i < kBadFrames; ++i) {
          expected.insert(expected.end(), kTrimEvents.begin(), kTrimEvents.end());
          expected.emplace_back(kElevator, -6000);
        }
      }
      ASSERT_EQ(bad.size(), expected.size());
      for (std::size_t k = 0; k < bad.size(); ++k) {
        if (bad[k].first == kThrottle && expected[k].first == kThrottle) {
          EXPECT_LT(bad[k].second, expected[k].second) << "the collective lowered for the descent";
          expected[k].second = bad[k].second;
        }
      }
      EXPECT_EQ(bad, expected);
    }
    const bool dropped = unit == Unit::engaged && !(x.value > 20);
    const std::vector<std::string> diff = recover(run, ref, [&](const std::string& d) {
      return !(dropped && d.starts_with("0.3 "));
    });
    EXPECT_TRUE(run.faults().empty()) << run.faults().front();
    EXPECT_TRUE(diff.empty()) << diff.front();
  }
}

INSTANTIATE_TEST_SUITE_P(Unit, ExtremeValues, ::testing::Values(Unit::off, Unit::on, Unit::engaged),
                         [](const auto& info) {
                           return info.param == Unit::off ? "Off" : info.param == Unit::on ? "On" : "Engaged";
                         });

// What the readouts and instruments show while the values stand, where the
// text is not simply the formatted value: the limits catch what they can,
// the rest is cut to the room; a needle with no place for its value stays.
TEST(ExtremeValueTexts, AsShownWhileTheValuesStand) {
  struct Case {
    int id;
    double value;
    int gauge, order;
    const char* text;
  } cases[] = {
      {81, kNaN, 0, 12, "nan"},         {81, -kInf, 0, 12, "-in"},      {81, 1e300, 0, 12, "100"},
      {81, -0.0, 0, 12, "-00"},         {554, kNaN, 0, 14, "nan"},      {555, -kInf, 0, 14, " 99"},
      {614, kNaN, 0, 16, "999"},        {614, kInf, 0, 16, "999"},      {614, -kInf, 0, 16, "-in"},
      {614, -0.0, 0, 16, "-00"},        {343, kNaN, 0, 19, "270/99"},   {343, -kInf, 0, 19, "270/-i"},
      {344, kNaN, 0, 19, "nan/15"},     {344, -kInf, 0, 19, "-inf/1"},  {344, 1e300, 0, 19, "100000"},
      {135, kNaN, 3, 3, " nan"},        {135, 1e300, 3, 3, " inf"},     {135, -0.0, 3, 3, "-0.0"},
      {135, 2147483647.0, 3, 3, " 13174746.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(label(c.id, Extreme{"", c.value}) + std::to_string(c.value));
    PanelRun run(Unit::on);
    run.frame({{c.id, c.value}});
    EXPECT_EQ(run.panel().element(c.gauge, c.order).text, c.text);
  }
}

TEST(ExtremeValueNeedles, NoNumberLeavesATableNeedleWhereItWas) {
  // Lever needles of quadrant2 (2 and 3) and the Ng needle of tamber (2).
  struct Case {
    int id, gauge, order;
  } cases[] = {{163, 2, 2}, {128, 2, 3}, {135, 3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    PanelRun run(Unit::on);
    const double before = run.panel().element(c.gauge, c.order).angle;
    run.frame({{c.id, kNaN}});
    EXPECT_EQ(run.panel().element(c.gauge, c.order).angle, before);
  }
}

// A value beyond a needle's table puts it on the table's end on that side,
// however far beyond: an infinite or 1e300 overspeed reads full scale like
// 2147483647 does, not the rest mark.
TEST(ExtremeValueNeedles, BeyondTheTableIsItsEndOnThatSide) {
  struct Case {
    int id, gauge, order;
  } cases[] = {{163, 2, 2}, {128, 2, 3}, {135, 3, 2}};
  for (const Case& c : cases) {
    double fullScale = 0;
    {
      PanelRun run(Unit::on);
      run.frames(30, {{c.id, 2147483647.0}});
      fullScale = run.panel().element(c.gauge, c.order).angle;
    }
    for (double x : {kInf, 1e300, 1e20}) {
      SCOPED_TRACE(label(c.id, Extreme{"", x}) + std::to_string(x));
      PanelRun run(Unit::on);
      run.frames(30, {{c.id, x}});
      EXPECT_EQ(run.panel().element(c.gauge, c.order).angle, fullScale);
    }
  }
}

TEST(ExtremeValueBars, NoNumberOnTheLeverLeavesTheABarAsItWas) {
  for (double x : {kNaN, kInf, -kInf}) {
    SCOPED_TRACE(x);
    PanelRun run(Unit::on);
    const rig::ElementView before = run.panel().element(0, order::aBar);
    run.frame({{128, x}});
    EXPECT_EQ(run.panel().element(0, order::aBar).value, before.value);
    EXPECT_EQ(run.panel().element(0, order::aBar).fill, before.fill);
  }
}

}  // namespace
}  // namespace hardening
