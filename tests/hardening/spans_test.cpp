// Scenario spans at their edges: of no length, and ramps between values
// whose difference is past double's range.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "rig/scenario.h"

namespace hardening {
namespace {

namespace fs = std::filesystem;

class Spans : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("hardening-spans-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
    std::ofstream(dir_ / "p.cfg") << "[Window00]\ngauge00=kestrel!hover, 0, 0\n[Rig]\nmodules=" GAUGE_MODULE_DIR "\n";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The trace of a scenario that runs `lines` on the hover unit, switched on.
  std::string trace(const std::string& lines) const {
    const std::string text = "panel p.cfg\nframes 30\ntrace hover 18\nwatch 614\nat 1 click 285 61\n" + lines;
    rig::RunOptions o;
    o.trace = dir_ / "t.csv";
    rig::runScenario(rig::parseScenario(text, "s.scn", dir_), o);
    std::ifstream in(o.trace, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Column 614 by frame (index 0: the header).
  std::vector<std::string> watched(const std::string& csv) const {
    std::vector<std::string> out;
    std::istringstream in(csv);
    for (std::string l; std::getline(in, l);) out.push_back(l.substr(l.rfind(',') + 1));
    return out;
  }

  fs::path dir_;
};

// The hover-height button held for no time acts as one click, not as a press
// held for the rest of the run.
TEST_F(Spans, HoldOfNoLengthIsAClick) {
  const std::string click = trace("at 5 click 278 132\n");
  EXPECT_NE(click, trace(""));  // the click does something
  EXPECT_EQ(trace("from 5 to 5 hold 278 132\n"), click);
  EXPECT_EQ(trace("from 0 to 0 hold 278 132\n"), trace("at 0 click 278 132\n"));
}

TEST_F(Spans, RampOfNoLengthActsOnceAtItsFrame) {
  struct Case {
    const char* line;
    int frame;  // the first frame showing 7
  } cases[] = {{"from 0 to 0 ramp 614 3 7\n", 1}, {"from 1 to 1 ramp 614 3 7\n", 1}, {"from 5 to 5 ramp 614 3 7\n", 5}};
  for (const Case& c : cases) {
    const std::vector<std::string> v = watched(trace(c.line));
    ASSERT_EQ(v.size(), 31u) << c.line;
    for (int f = 1; f <= 30; ++f) EXPECT_EQ(v[f], f < c.frame ? "0" : "7") << c.line << " frame " << f;
  }
}

TEST_F(Spans, RampAcrossTheWholeRangeStaysFinite) {
  const std::vector<std::string> v =
      watched(trace("from 2 to 4 ramp 614 -1.7976931348623157e308 1.7976931348623157e308\n"));
  ASSERT_EQ(v.size(), 31u);
  EXPECT_EQ(v[2], "-1.7976931348623157e+308");
  EXPECT_EQ(v[3], "0");
  EXPECT_EQ(v[4], "1.7976931348623157e+308");
  // A finite difference keeps the form it had, to the last bit: A + (B - A) t.
  const std::vector<std::string> w = watched(trace("from 2 to 5 ramp 614 0.1 0.7\n"));
  // (A (1 - t) + B t would give 0.49999999999999994 at t = 2/3.)
  EXPECT_EQ(w[4], "0.5");
}

}  // namespace
}  // namespace hardening
