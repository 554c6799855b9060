// The scenario reader: any text either reads or ends in one error line.
#include <cstdint>
#include <string>
#include <string_view>

#include "rig/scenario.h"
#include "tests/fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const rig::Scenario sc = rig::parseScenario(text, "fuzz.scn", "base");
    FUZZ_CHECK(sc.framesPerSecond > 0, "frame rate %d", sc.framesPerSecond);
    FUZZ_CHECK(sc.frames > 0, "no frames to run");
    for (const rig::ScenarioAction& a : sc.actions) {
      FUZZ_CHECK(a.from <= a.to, "line %d runs from %llu to %llu", a.line,
                 static_cast<unsigned long long>(a.from), static_cast<unsigned long long>(a.to));
    }
  } catch (const rig::Error& e) {
    const std::string_view what = e.what();
    FUZZ_CHECK(what.starts_with("fuzz.scn"), "error without its place: %s", e.what());
  }
  return 0;
}
