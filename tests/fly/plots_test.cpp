// rig fly runs gnuplot on a lean copy of the plotted columns, not on the
// plots.gp it leaves for a user to run again: both must draw the same
// pictures, byte for byte, masked stretches and all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "rig/outputs/report.h"

namespace rig::fly {
namespace {

using loop::TraceRow;

std::string bytesOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A minute at 18 frames/s: the unit off, on, flying, let go and flying again,
// every plotted column moving.
std::vector<TraceRow> madeUp() {
  std::vector<TraceRow> trace;
  for (int i = 0; i < 18 * 60; ++i) {
    TraceRow r;
    r.time = (i + 1) / 18.0;
    r.frame = static_cast<std::uint64_t>(i + 1);
    const double t = r.time;
    r.unit.on = t > 5;
    r.holdFlying = (t > 10 && t < 30) || t > 40;
    r.unit.engaged = r.holdFlying;
    r.unit.hoverHeightFt = t < 35 ? 100 : 150;
    r.unit.setForward = std::sin(t / 7);
    r.unit.setRight = -0.5 * std::cos(t / 5);
    r.unit.setTurn = t > 20 ? 3 : 0;
    r.heightFt = t < 8 ? 0 : 100 + 10 * std::sin(t / 3);
    r.forward = std::sin(t / 2.5);
    r.right = std::cos(t / 3.5) * 0.7;
    r.turnRate = 2 * std::sin(t);
    r.controls = {static_cast<std::int32_t>(3000 * std::sin(t)), static_cast<std::int32_t>(-2000 * std::cos(t / 2)),
                  static_cast<std::int32_t>(500 * t) % 6000, 9000 + static_cast<std::int32_t>(100 * t)};
    trace.push_back(r);
  }
  return trace;
}

TEST(Plots, TheRigsRunDrawsWhatPlotsGpDraws) {
  if (!gnuplotAvailable()) GTEST_SKIP() << "no gnuplot with pngcairo";
  const auto base = std::filesystem::temp_directory_path() / ("rig-plots-" + std::to_string(std::random_device{}()));
  const auto rigs = base / "rig", users = base / "user";
  std::filesystem::create_directories(rigs);
  std::filesystem::create_directories(users);
  const std::vector<TraceRow> trace = madeUp();
  const std::vector<Moment> moments = {{12, "HVR pressed", "", {}}, {31, "the hold lets go", "", {}}};
  writeTraceCsv(trace, rigs / "trace.csv");
  const std::vector<std::filesystem::path> made = writePlots(rigs, trace, moments);
  ASSERT_EQ(made.size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(rigs / "plots-run.gp"));

  std::filesystem::copy_file(rigs / "trace.csv", users / "trace.csv");
  std::filesystem::copy_file(rigs / "plots.gp", users / "plots.gp");
  const std::string command = "cd '" + users.string() + "' && gnuplot plots.gp";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const auto& png : made) {
    const std::string ours = bytesOf(png), theirs = bytesOf(users / png.filename());
    EXPECT_GT(ours.size(), 1000u) << png;
    EXPECT_TRUE(ours == theirs) << png.filename() << " differs from what plots.gp draws";
  }
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
}

}  // namespace
}  // namespace rig::fly
