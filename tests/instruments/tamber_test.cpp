// The Ng gauge as the pilot sees it: the margin needle behind its gate, the
// percent readout and its hiding; and the sound module "chimebox", which the
// gauge holds while it lives and must give back, present or not.
#include <array>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <string>

#include <unistd.h>

#include "support.h"

namespace {

namespace fs = std::filesystem;
using instruments::bearing;
using instruments::openPanel;
using instruments::sameDirection;

constexpr int kGate = 759, kSpeed = 135, kEnable = 364;
constexpr int kNeedle = 2, kReadout = 3;  // element order under the face
const std::string kLine = "gauge00=tamber!tamber, 0, 0\n";

// Marks on the dial seen from the pivot (147, 151).
const double kRestMark = bearing(147, 151, 40, 221);
const double kScaleStart = bearing(147, 151, 19, 164);
const double kZeroMark = bearing(147, 151, 144, 21);

struct NeedleCase {
  double gate, speed;
  double value;    // what the needle is placed by
  double mark;     // where it then points
};

const NeedleCase kNeedleCases[] = {
    {13.99, 16384.0, 0.0, kRestMark},      // gate shut: rest mark
    {0.0, 16384.0, 0.0, kRestMark},
    {14.0, 16384.0, 16384.0, kZeroMark},   // gate open from 14 on
    {14.0, 0.0, 14980.0, kScaleStart},     // never below the start of the scale
    {14.0, 14979.0, 14980.0, kScaleStart},
    {100.0, 14980.0, 14980.0, kScaleStart},
    {14.0, 17000.0, 17000.0, kZeroMark},   // past the table: held at its end
    {14.0, -std::numeric_limits<double>::infinity(), 14980.0, kScaleStart},  // however far below
};

class TamberNeedle : public ::testing::TestWithParam<NeedleCase> {};

TEST_P(TamberNeedle, RestsUntilTheGateOpensThenKeepsToTheScale) {
  const NeedleCase& c = GetParam();
  auto panel = openPanel(kLine);
  panel->setVariable(kGate, c.gate);
  panel->setVariable(kSpeed, c.speed);
  panel->frame();
  const rig::ElementView needle = panel->element(0, kNeedle);
  EXPECT_EQ(needle.value, c.value);
  EXPECT_TRUE(sameDirection(needle.angle, c.mark, 1e-9));
}

INSTANTIATE_TEST_SUITE_P(GateAndSpeed, TamberNeedle, ::testing::ValuesIn(kNeedleCases),
                         [](const auto& info) {
                           return "gate" + instruments::nameOf(info.param.gate) + "_speed" +
                                  instruments::nameOf(info.param.speed);
                         });

struct ReadoutCase {
  double speed;
  const char* text;
};

const ReadoutCase kReadouts[] = {
    {16384.0, " 100.5"}, {16300.0, " 100.0"}, {8192.0, " 50.3"}, {0.0, " 0.0"}, {-163.0, "-1.0"},
    // beyond single precision: an infinity of the sign, not an undefined conversion
    {1e300, " inf"}, {-1e300, "-inf"},
};

class TamberReadout : public ::testing::TestWithParam<ReadoutCase> {};

TEST_P(TamberReadout, ShowsSpeedInPercentWithOneDecimal) {
  auto panel = openPanel(kLine);
  panel->setVariable(kEnable, 1.0);
  panel->setVariable(kSpeed, GetParam().speed);
  panel->frame();
  const rig::ElementView readout = panel->element(0, kReadout);
  EXPECT_EQ(readout.text, GetParam().text);
  EXPECT_TRUE(readout.drawn);
}

INSTANTIATE_TEST_SUITE_P(Speeds, TamberReadout, ::testing::ValuesIn(kReadouts),
                         [](const auto& info) { return instruments::nameOf(info.param.speed); });

// One panel through a row of enable values: the hide bit must come and go.
TEST(Tamber, ReadoutHiddenWhileEnableIsZeroTextWrittenAlways) {
  auto panel = openPanel(kLine);
  struct Row {
    double enable, speed;
    bool shown;
    const char* text;
  };
  const Row rows[] = {
      {0.0, 16384.0, false, " 100.5"},
      {-1.0, 8192.0, true, " 50.3"},
      {0.0, 0.0, false, " 0.0"},
      {-0.0, 0.0, false, " 0.0"},
      {1.0, -163.0, true, "-1.0"},
      {std::numeric_limits<double>::quiet_NaN(), 16300.0, true, " 100.0"},
  };
  for (const Row& r : rows) {
    panel->setVariable(kEnable, r.enable);
    panel->setVariable(kSpeed, r.speed);
    panel->frame();
    const rig::ElementView readout = panel->element(0, kReadout);
    EXPECT_EQ(readout.drawn, r.shown) << "enable " << r.enable;
    EXPECT_EQ((readout.imageFlags & 0x40000000u) == 0, r.shown) << "enable " << r.enable;
    EXPECT_EQ(readout.text, r.text) << "enable " << r.enable;
    EXPECT_TRUE(panel->element(0, kNeedle).drawn) << "enable " << r.enable;
  }
}

// The readout's text is fitted to its box, so the box must lie on the dark
// inside of the painted window, or the digits run over its frame.
TEST(Tamber, ReadoutBoxLiesOnThePaintedWindowsInside) {
  auto panel = openPanel(kLine);
  panel->setVariable(kEnable, 0.0);  // the face alone under the box
  panel->frame();
  const rig::ElementView readout = panel->element(0, kReadout);
  const rig::Image face = panel->renderGauge(0);
  ASSERT_GT(readout.boxWidth, 0);
  ASSERT_GT(readout.boxHeight, 0);
  ASSERT_LE(readout.drawX + readout.boxWidth, face.width);
  ASSERT_LE(readout.drawY + readout.boxHeight, face.height);
  auto at = [&](int x, int y) {
    const std::uint8_t* p = &face.rgba[(static_cast<std::size_t>(y) * face.width + x) * 4];
    return std::array<int, 4>{p[0], p[1], p[2], p[3]};
  };
  const int x0 = static_cast<int>(readout.drawX), y0 = static_cast<int>(readout.drawY);
  const auto inside = at(x0, y0);
  EXPECT_LT(inside[0] + inside[1] + inside[2], 30) << "dark";
  for (int y = y0; y < y0 + readout.boxHeight; ++y)
    for (int x = x0; x < x0 + readout.boxWidth; ++x) ASSERT_EQ(at(x, y), inside) << "at " << x << "," << y;
}

// ------------------------------------------------------------ sound module

// A module folder of the test's own with tamber in it, and the counting
// stand-in for "chimebox" beside it or not; the stand-in logs to a file here.
class TamberSound : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("tamber-sound-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::copy_file(fs::path(GAUGE_MODULE_DIR) / "tamber.so", folder_ / "tamber.so");
    log_ = folder_ / "chimebox.log";
    ::setenv("CHIMEBOX_LOG", log_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("CHIMEBOX_LOG");
    fs::remove_all(folder_);
  }

  void placeSoundModule() { fs::copy_file(CHIMEBOX_BUILT, folder_ / "chimebox.so"); }

  struct Log {
    int loads = 0, unloads = 0;
  };
  Log log() const {
    Log l;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) {
      l.loads += line == "load";
      l.unloads += line == "unload";
    }
    return l;
  }

  std::unique_ptr<rig::Panel> open(const std::string& lines) { return openPanel(lines, folder_); }

  fs::path folder_, log_;
};

TEST_F(TamberSound, HeldFromInitializeAndGivenBackAtKill) {
  placeSoundModule();
  {
    auto panel = open(kLine);
    panel->frame();
    EXPECT_EQ(log().loads, 1);
    EXPECT_EQ(log().unloads, 0);
  }
  EXPECT_EQ(log().loads, 1);
  EXPECT_EQ(log().unloads, 1);
}

// The host hands both instances the module's one header. The rig's own phase
// gauge, placed between them, reports its kill: whichever way round the host
// kills, one instance still lives then, and so must its sound module.
TEST_F(TamberSound, TwoInstancesHoldItUntilTheSecondKill) {
  placeSoundModule();
  fs::copy_file(fs::path(GAUGE_MODULE_DIR) / "rigtest.so", folder_ / "rigtest.so");
  std::optional<Log> betweenKills;
  rig::PanelOptions options;
  options.moduleDir = folder_;
  options.keyEventSink = [&](const rig::KeyEvent& k) {
    if (k.id == 3012) betweenKills = log();  // the phase gauge at its kill
  };
  const std::string text = "[Window00]\nsize_mm=640,480\n" + kLine +
                           "gauge01=rigtest!phases, 300, 0\ngauge02=tamber!tamber, 340, 0\n";
  {
    rig::Panel panel(rig::parsePanelConfig(text, "test panel"), options);
    panel.frame();
    EXPECT_EQ(log().loads, 1);
    EXPECT_EQ(log().unloads, 0);
  }
  ASSERT_TRUE(betweenKills.has_value());
  EXPECT_EQ(betweenKills->unloads, 0) << "freed while an instance still lives";
  EXPECT_EQ(log().loads, 1);
  EXPECT_EQ(log().unloads, 1);
}

TEST_F(TamberSound, AbsentSoundModuleChangesNothingTheGaugeShows) {
  auto panel = open(kLine);
  panel->setVariable(kGate, 14.0);
  panel->setVariable(kSpeed, 16384.0);
  panel->setVariable(kEnable, 1.0);
  panel->frame();
  EXPECT_EQ(panel->element(0, kNeedle).value, 16384.0);
  EXPECT_EQ(panel->element(0, kReadout).text, " 100.5");
  EXPECT_TRUE(panel->element(0, kReadout).drawn);
  panel.reset();
  EXPECT_EQ(log().loads, 0);
}

}  // namespace
