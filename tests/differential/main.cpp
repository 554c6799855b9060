// rig_differential: both halves of the differential test.
//
//   rig_differential generate DIR --modules MODULES [--seed N] [--count N]
//   rig_differential run DIR --modules MODULES --traces TRACES [--out-dir SNAPSHOTS] [--part K/N]
//                        [--dinput]
//
// generate writes the seeded random scenarios (tests/differential/scenarios.h;
// MODULES: Linux ones, to find the mouse areas). run replays every DIR/*.scn
// in name order, as `rig run` does, into TRACES/NAME.csv: many scenarios in
// one process, since under Wine the start costs more than a scenario. With
// --part K/N only every Nth from the Kth (from 0), for N processes at once.
//
// On Win32 with the scripted dinput.dll beside it (WINEDLLOVERRIDES=dinput=n)
// the scenario's joystick reaches kestrel.gau: before every frame the state
// and attachment the scenario gave the rig's scripted joystick are handed to
// the DLL's script, as the Linux rig's scripted provider hands them to
// kestrel.so; --dinput stops at once when it is not there. Without it the
// joystick lines are passed over, as in rig.exe.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "rig/scenario.h"
#include "tests/differential/scenarios.h"

#if defined(_WIN32)
#include <windows.h>

#include <cstring>

#include "rig/platform_side/scripted_joystick.h"
#include "tests/win32/dinput/scripted_dinput.h"
#endif

namespace {

struct Args {
  std::string command;
  std::filesystem::path dir, modules, traces, outDir;
  std::uint64_t seed = 1;
  int count = 240;
  int part = 0, parts = 1;
  bool dinput = false;
};

int usage() {
  std::fprintf(stderr,
               "usage: rig_differential generate DIR --modules DIR [--seed N] [--count N]\n"
               "       rig_differential run DIR --modules DIR --traces DIR [--out-dir DIR] [--part K/N] [--dinput]\n");
  return 2;
}

bool parse(int argc, char** argv, Args& a) {
  if (argc < 3) return false;
  a.command = argv[1];
  a.dir = argv[2];
  for (int i = 3; i < argc; ++i) {
    const std::string key = argv[i];
    if (key == "--dinput") {
      a.dinput = true;
      continue;
    }
    if (++i >= argc) return false;
    const std::string value = argv[i];
    if (key == "--modules") a.modules = value;
    else if (key == "--traces") a.traces = value;
    else if (key == "--out-dir") a.outDir = value;
    else if (key == "--seed") a.seed = std::strtoull(value.c_str(), nullptr, 10);
    else if (key == "--count") a.count = std::atoi(value.c_str());
    else if (key == "--part") {
      if (std::sscanf(value.c_str(), "%d/%d", &a.part, &a.parts) != 2 || a.parts < 1 || a.part < 0 ||
          a.part >= a.parts)
        return false;
    } else return false;
  }
  if (a.modules.empty()) return false;
  if (a.command == "generate") return a.count > 0;
  return a.command == "run" && !a.traces.empty();
}

#if defined(_WIN32)
scripted_dinput::Record* scriptedDinput() {
  HMODULE dll = GetModuleHandleA("dinput.dll");
  auto* record = dll ? reinterpret_cast<scripted_dinput::Record*>(GetProcAddress(dll, "ScriptedDinput")) : nullptr;
  return record && record->size == sizeof(scripted_dinput::Record) ? record : nullptr;
}

void playJoystick(scripted_dinput::Record& record, const rig::platform_side::ScriptedJoystick& from) {
  static_assert(sizeof record.state == sizeof(platform::JoyState));
  record.attached = from.attached();
  std::memcpy(&record.state, &from.state(), sizeof record.state);
}
#endif

int run(const Args& a) {
  std::vector<std::filesystem::path> scenarios;
  for (const auto& entry : std::filesystem::directory_iterator(a.dir))
    if (entry.path().extension() == ".scn") scenarios.push_back(entry.path());
  std::sort(scenarios.begin(), scenarios.end());
  std::vector<std::filesystem::path> mine;
  for (std::size_t i = static_cast<std::size_t>(a.part); i < scenarios.size(); i += static_cast<std::size_t>(a.parts))
    mine.push_back(scenarios[i]);
  scenarios = std::move(mine);
  std::filesystem::create_directories(a.traces);
  if (!a.outDir.empty()) std::filesystem::create_directories(a.outDir);
  std::uint64_t frames = 0;
  std::size_t snapshotsPassedOver = 0, joystickPassedOver = 0;
  int failed = 0;
#if defined(_WIN32)
  scripted_dinput::Record* dinput = scriptedDinput();
  const bool playing = dinput != nullptr;
#else
  const bool playing = false;
#endif
  if (a.dinput && !playing)
    throw rig::Error(
        "the scripted dinput.dll is not loaded: is it beside this program, and WINEDLLOVERRIDES=dinput=n?");
  std::size_t joystickPlayed = 0;
  for (const auto& file : scenarios) {
    rig::RunOptions o;
    o.trace = a.traces / file.filename().replace_extension(".csv");
    o.outDir = a.outDir;
    o.moduleDir = a.modules;
    try {
      const rig::Scenario sc = rig::loadScenario(file);
#if defined(_WIN32)
      if (dinput) {
        // Attached from install on, as the Linux panel attaches its own.
        dinput->attached = sc.joystickAttached ? 1 : 0;
        o.source = [dinput](rig::Panel& panel, std::uint64_t) { playJoystick(*dinput, *panel.joystickSource()); };
      }
#endif
      const rig::RunResult r = rig::runScenario(sc, o);
      frames += r.frames;
      snapshotsPassedOver += r.snapshotsPassedOver;
      (playing ? joystickPlayed : joystickPassedOver) += r.joystickPassedOver;
    } catch (const std::exception& e) {
      std::printf("%s: %s\n", file.filename().string().c_str(), e.what());
      ++failed;
    }
  }
  std::printf("%zu scenarios, %llu frames, %d failed", scenarios.size(), static_cast<unsigned long long>(frames),
              failed);
  if (snapshotsPassedOver + joystickPassedOver > 0)
    std::printf("; passed over: %zu snapshot and %zu joystick lines", snapshotsPassedOver, joystickPassedOver);
  if (joystickPlayed > 0) std::printf("; %zu joystick lines played through the scripted dinput.dll", joystickPlayed);
  std::printf("\n");
  return failed == 0 && !scenarios.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  if (!parse(argc, argv, a)) return usage();
#if defined(_WIN32)
  // Kept loaded, as in the simulator, which reads DirectInput itself: else
  // every panel's kestrel.gau loads it and its dependencies afresh under Wine.
  LoadLibraryA("dinput.dll");
#endif
  try {
    if (a.command == "run") return run(a);
    differential::GenerateOptions g;
    g.seed = a.seed;
    g.count = a.count;
    g.dir = a.dir;
    g.moduleDir = a.modules;
    const differential::Generated out = differential::generateScenarios(g);
    const differential::AreaCoverage& c = out.coverage;
    std::printf("%d scenarios, %llu frames, seed %llu; of %zu mouse areas %zu clicked, %zu held\n", a.count,
                static_cast<unsigned long long>(out.frames), static_cast<unsigned long long>(a.seed), c.areas.size(),
                c.clicked.size(), c.held.size());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rig_differential: %s\n", e.what());
    return 1;
  }
}
