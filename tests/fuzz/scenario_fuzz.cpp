// The scenario reader: any text either reads or ends in one error line.
// What reads is then run, cut short, on a panel of the hover unit and a test
// gauge: spans, ramps and clicks at whatever numbers the reader took.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <string_view>

#include "rig/limits.h"
#include "rig/scenario.h"
#include "tests/fuzz/check.h"

namespace {

namespace lim = rig::limits;

// Written once per process beside the system's temporary files.
const std::filesystem::path& panelFile() {
  static const std::filesystem::path file = [] {
    const std::filesystem::path p =
        std::filesystem::temp_directory_path() / ("fuzz-scenario-" + std::to_string(::getpid()) + ".cfg");
    std::ofstream(p) << "[Window00]\ngauge00=kestrel!hover, 0, 0\ngauge01=rigtest!mouse, 380, 0\n[Rig]\nmodules="
                     << GAUGE_MODULE_DIR << "\n";
    return p;
  }();
  return file;
}

void runShort(rig::Scenario sc) {
  sc.panel = panelFile();
  sc.moduleDir.clear();
  sc.frames = std::min<std::uint64_t>(sc.frames, 60);
  // No files written: snapshots go, and the trace stays in memory.
  std::erase_if(sc.actions, [](const rig::ScenarioAction& a) { return a.kind == rig::ScenarioAction::Kind::snapshot; });
  try {
    rig::runScenario(sc, rig::RunOptions{});
  } catch (const rig::Error&) {
    // A traced gauge or element the panel lacks: the rig's one error line.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  rig::Scenario sc;
  try {
    sc = rig::parseScenario(text, "fuzz.scn", "base");
  } catch (const rig::Error& e) {
    const std::string_view what = e.what();
    FUZZ_CHECK(what.starts_with("fuzz.scn"), "error without its place: %s", e.what());
    FUZZ_CHECK(what.find('\0') == std::string_view::npos, "a NUL in the message: %s", e.what());
    return 0;
  }
  FUZZ_CHECK(sc.framesPerSecond > 0 && sc.framesPerSecond <= lim::kMaxFramesPerSecond, "frame rate %d",
             sc.framesPerSecond);
  FUZZ_CHECK(sc.frames > 0 && sc.frames <= lim::kMaxFrames, "%llu frames", static_cast<unsigned long long>(sc.frames));
  for (const rig::ScenarioAction& a : sc.actions) {
    FUZZ_CHECK(a.from <= a.to && a.to <= lim::kMaxFrames, "line %d runs from %llu to %llu", a.line,
               static_cast<unsigned long long>(a.from), static_cast<unsigned long long>(a.to));
    FUZZ_CHECK(a.x >= -lim::kMaxPoint && a.x <= lim::kMaxPoint && a.y >= -lim::kMaxPoint && a.y <= lim::kMaxPoint,
               "line %d clicks at %d, %d", a.line, a.x, a.y);
  }
  runShort(std::move(sc));
  return 0;
}
