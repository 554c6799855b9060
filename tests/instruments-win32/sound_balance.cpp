// Drives the Ng gauge's callback the way the panel host does, against a
// services table that records the lookups, and watches the sound module
// "chimebox" come and go through the log the counting stand-in writes.
//
//   sound_balance <tamber module> <counting chimebox> <folder the loader searches>
//
// The gauge module is copied into that folder and loaded from there; the
// stand-in is copied in beside it for the cases that want it and removed for
// the ones that don't.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/gauge.h"
#include "module_access.h"

namespace {

using namespace direct;

// ------------------------------------------------------------ observations

std::string logPath;

struct SoundLog {
  int loads = 0;
  int unloads = 0;
  int loaded() const { return loads - unloads; }
};

SoundLog readLog() {
  SoundLog log;
  if (std::FILE* file = std::fopen(logPath.c_str(), "r")) {
    char line[64];
    while (std::fgets(line, sizeof line, file)) {
      if (std::strcmp(line, "load\n") == 0) ++log.loads;
      if (std::strcmp(line, "unload\n") == 0) ++log.unloads;
    }
    std::fclose(file);
  }
  return log;
}

std::vector<std::int32_t> lookups;

void GAUGE_CALL recordLookup(gauge::ModuleVar* var) {
  lookups.push_back(var->id);
  var->value = 1.0;
}

int failures = 0;

void check(bool ok, const char* what, const char* detail) {
  if (!ok) {
    ++failures;
    std::printf("FAIL %s: %s\n", what, detail);
  }
}

// ------------------------------------------------------------ cases

// Who makes a step: the gauge through its callback, handed the module's one
// header as the host hands it to every instance (or, once, no header); or
// another holder of the sound module, which loads it at 4 and frees it at 12,
// so that a release the gauge does not owe shows as the module going away.
enum Caller { Gauge, NoHeader, Other };

struct Step {
  Caller caller;
  std::int32_t service;
  int loadedAfter;  // chimebox mapped in after the step: 0 or 1
};

struct Case {
  const char* name;
  bool soundPresent;
  std::vector<Step> steps;
  int loads;  // times it was mapped in over the case
};

const std::vector<Case> cases = {
    {"initialize then kill", true, {{Gauge, 4, 1}, {Gauge, 12, 0}}, 1},
    {"kill without initialize", true, {{Gauge, 12, 0}}, 0},
    {"two instances: held until the second kill",
     true,
     {{Gauge, 4, 1}, {Gauge, 4, 1}, {Gauge, 12, 1}, {Gauge, 12, 0}},
     1},
    {"two instances, one frame each",
     true,
     {{Gauge, 4, 1}, {Gauge, 6, 1}, {Gauge, 4, 1}, {Gauge, 6, 1}, {Gauge, 6, 1}, {Gauge, 12, 1},
      {Gauge, 6, 1}, {Gauge, 12, 0}},
     1},
    {"kill without initialize frees nothing it does not hold",
     true,
     {{Other, 4, 1}, {Gauge, 12, 1}, {Other, 12, 0}},
     1},
    {"a kill beyond the initializes frees nothing",
     true,
     {{Other, 4, 1}, {Gauge, 4, 1}, {Gauge, 12, 1}, {Gauge, 12, 1}, {Other, 12, 0}},
     1},
    {"the kills so far do not count against a later initialize",
     true,
     {{Gauge, 12, 0}, {Gauge, 12, 0}, {Gauge, 4, 1}, {Other, 4, 1}, {Gauge, 12, 1}, {Other, 12, 0}},
     1},
    {"again after a kill", true, {{Gauge, 4, 1}, {Gauge, 12, 0}, {Gauge, 4, 1}, {Gauge, 12, 0}}, 2},
    {"called without a gauge header", true, {{NoHeader, 4, 1}, {NoHeader, 12, 0}}, 1},
    {"sound module absent", false, {{Gauge, 4, 0}, {Gauge, 6, 0}, {Gauge, 4, 0}, {Gauge, 12, 0}, {Gauge, 12, 0}}, 0},
    {"other codes load nothing",
     true,
     {{Gauge, 0, 0}, {Gauge, 1, 0}, {Gauge, 2, 0}, {Gauge, 3, 0}, {Gauge, 5, 0}, {Gauge, 7, 0},
      {Gauge, 8, 0}, {Gauge, 9, 0}, {Gauge, 10, 0}, {Gauge, 11, 0}, {Gauge, 13, 0}, {Gauge, 14, 0},
      {Gauge, 15, 0}, {Gauge, 100, 0}, {Gauge, 12, 0}},
     0},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: sound_balance <tamber module> <counting chimebox> <search folder>\n");
    return 2;
  }
  const std::string folder = argv[3];
  const std::string tamberPath = folder + "/tamber" + kModuleExtension;
  const std::string soundBuilt = argv[2];
  const std::string soundPlaced = folder + "/chimebox" + kLibraryExtension;
  logPath = "chimebox-balance.log";
  setVariable("CHIMEBOX_LOG", nativePath(logPath));
  removeFile(soundPlaced);
  if (!copyFile(argv[1], tamberPath)) {
    std::printf("FAIL cannot copy %s into %s\n", argv[1], folder.c_str());
    return 1;
  }

  void* tamber = openModule(tamberPath);
  if (!tamber) {
    std::printf("FAIL cannot load %s\n", tamberPath.c_str());
    return 1;
  }
  auto* linkage = static_cast<gauge::ModuleHeader*>(symbol(tamber, gauge::kLinkageSymbol));
  auto* imports = static_cast<gauge::ImportTableRecord*>(symbol(tamber, gauge::kImportTableSymbol));
  if (!linkage || !imports || !linkage->gauges || !linkage->gauges[0]) {
    std::printf("FAIL %s lacks its exports\n", tamberPath.c_str());
    return 1;
  }
  gauge::PanelServices services{};
  services.variableLookup = recordLookup;
  imports->services.services = &services;

  gauge::GaugeHeader* const header = linkage->gauges[0];
  const gauge::GaugeCallback callback = header->callback;
  check(callback != nullptr, "gauge header", "no gauge callback");
  if (!callback) return 1;

  for (const Case& c : cases) {
    const int failuresBefore = failures;
    removeFile(logPath);
    if (c.soundPresent)
      check(copyFile(soundBuilt, soundPlaced), c.name, "cannot place the stand-in");
    else
      removeFile(soundPlaced);
    lookups.clear();
    void* other = nullptr;
    int stepNumber = 0;
    for (const Step& step : c.steps) {
      ++stepNumber;
      if (step.caller == Other) {
        if (step.service == 4) {
          other = openModule(soundPlaced);
          check(other != nullptr, c.name, "the other holder cannot load the stand-in");
        }
        if (step.service == 12 && other) closeModule(other);
        if (step.service == 12) other = nullptr;
      } else {
        callback(step.caller == NoHeader ? nullptr : header, step.service, 0);
      }
      const SoundLog log = readLog();
      char detail[160];
      std::snprintf(detail, sizeof detail, "after step %d (code %d): loaded %d, want %d",
                    stepNumber, static_cast<int>(step.service), log.loaded(), step.loadedAfter);
      check(log.loaded() == step.loadedAfter, c.name, detail);
    }
    const SoundLog log = readLog();
    char detail[160];
    std::snprintf(detail, sizeof detail, "mapped in %d times, want %d", log.loads, c.loads);
    check(log.loads == c.loads, c.name, detail);
    std::size_t frames = 0;
    for (const Step& step : c.steps) frames += step.caller != Other && step.service == 6;
    std::snprintf(detail, sizeof detail, "%d lookups, want %d", static_cast<int>(lookups.size()), static_cast<int>(3 * frames));
    check(lookups.size() == 3 * frames, c.name, detail);
    removeFile(soundPlaced);
    std::printf("%s %s\n", failures == failuresBefore ? "ok  " : "FAIL", c.name);
  }

  // One frame looks the three records up in their order.
  lookups.clear();
  callback(header, 6, 0);
  const std::vector<std::int32_t> order = {759, 135, 364};
  check(lookups == order, "pre-update", "lookups are not 759, 135, 364 in that order");

  closeModule(tamber);
  removeFile(tamberPath);
  removeFile(logPath);

  std::printf("%s: %d failure(s)\n", failures ? "FAILED" : "passed", failures);
  return failures ? 1 : 0;
}
