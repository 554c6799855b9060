// The hover unit engaged through a scenario run, its gain text mistyped:
// the axis whose law the text spoils sends nothing, the others send what
// they send with the base gains, and the pitch limiter still acts.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rig/scenario.h"
#include "support.h"

using namespace rigtest;
namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kElevator = 65762, kAileron = 65763, kRudder = 65764, kThrottle = 65820;

struct Event {
  std::uint32_t id;
  std::int32_t value;
  bool operator==(const Event&) const = default;
};
using Frame = std::vector<Event>;

void PrintTo(const Event& e, std::ostream* os) { *os << e.id << "=" << e.value; }

// Switched on, guard lifted and engaged by clicks, then drifting, turning,
// sinking and pitching past the limiter's 10 degrees both ways.
constexpr const char* kScenario =
    "panel hover.cfg\n"
    "frames 60\n"
    "clock 604\n"
    "at 0 set 755 30\n"
    "at 0 set 614 25               # about 82 ft, below the hover height\n"
    "at 0 set 86 30\n"
    "at 0 set 128 9000\n"
    "at 0 set 309 -800\n"
    "at 0 set 311 400\n"
    "at 0 set 314 300\n"
    "at 2 click 285 61             # ON/OFF\n"
    "at 4 click 335 90             # guard\n"
    "at 6 click 335 150            # HVR\n"
    "from 10 to 40 ramp 554 0 12\n"
    "from 10 to 40 ramp 555 0 -6\n"
    "from 10 to 50 ramp 70 0 600\n"
    "from 20 to 50 ramp 556 -3 2\n"
    "at 30 set 77 15\n"
    "at 33 set 77 -12\n"
    "at 36 set 77 0\n";

// Each frame's key events of the scenario with `parameters` as the hover
// gauge's text.
std::vector<Frame> run(const std::string& parameters) {
  TempDir dir;
  std::ofstream(dir.path() / "hover.cfg") << "[Window00]\ngauge00=kestrel!hover, 0, 0, , , " << parameters
                                          << "\n[Rig]\nmodules=" GAUGE_MODULE_DIR "\n";
  std::ofstream(dir.path() / "s.scn") << kScenario;
  rig::RunOptions o;
  o.trace = dir.path() / "t.csv";
  rig::runScenario(rig::loadScenario(dir.path() / "s.scn"), o);

  std::ifstream in(o.trace);
  std::vector<Frame> frames;
  std::string row;
  std::getline(in, row);  // the column names
  while (std::getline(in, row)) {
    std::istringstream fields(row);
    std::string frame, time, keys;
    std::getline(fields, frame, ',');
    std::getline(fields, time, ',');
    std::getline(fields, keys, ',');
    Frame events;
    std::istringstream words(keys);
    for (std::string w; words >> w;) {
      const std::size_t eq = w.find('=');
      events.push_back({static_cast<std::uint32_t>(std::stoul(w.substr(0, eq))), std::stoi(w.substr(eq + 1))});
    }
    frames.push_back(events);
  }
  return frames;
}

struct TypoCase {
  const char* name;
  const char* parameters;
  std::uint32_t silent;  // the axis event that must not come
};

class MistypedGain : public ::testing::TestWithParam<TypoCase> {};

TEST_P(MistypedGain, SpoiledAxisSendsNothingTheOthersAsWithBaseGains) {
  if (!fs::exists(fs::path(GAUGE_MODULE_DIR) / "kestrel.so")) GTEST_SKIP() << "kestrel is not built";
  const TypoCase& c = GetParam();
  const std::vector<Frame> base = run("");
  const std::vector<Frame> typo = run(c.parameters);
  ASSERT_EQ(base.size(), 60u);
  ASSERT_EQ(typo.size(), base.size());

  int engaged = 0, limiter = 0;
  for (std::size_t f = 0; f < base.size(); ++f) {
    Frame expected = base[f];
    if (!expected.empty()) {
      ++engaged;
      ASSERT_GE(expected.size(), 4u) << "frame " << f + 1;
      limiter += expected.size() == 5;
      // The axis's own event is its first of the frame; a second elevator
      // event is the limiter's.
      for (auto e = expected.begin(); e != expected.end(); ++e) {
        if (e->id == c.silent) {
          expected.erase(e);
          break;
        }
      }
    }
    EXPECT_EQ(typo[f], expected) << "frame " << f + 1;
  }
  EXPECT_EQ(engaged, 55) << "engaged from the frame of the HVR click, 6, on";
  EXPECT_EQ(limiter, 6) << "three frames nose up, three nose down";
}

INSTANTIATE_TEST_SUITE_P(Texts, MistypedGain,
                         ::testing::Values(TypoCase{"KprUpEquals", "KprUp=2", kThrottle},
                                           TypoCase{"KprTurnEquals", "KprTurn=2", kRudder},
                                           TypoCase{"TnUpEquals", "TnUp=2", kThrottle},
                                           TypoCase{"KprRightColon", "KprRight:1.5", kAileron},
                                           TypoCase{"KprForwardEquals", "KprForward=1", kElevator},
                                           TypoCase{"TnForwardOverflow", "TnForward 1e999", kElevator}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
