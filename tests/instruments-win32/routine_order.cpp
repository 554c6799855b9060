// Drives the seven routines of a version-610 gauge against a services table
// that records every call, and checks what each routine hands on, in order:
// the install routine must install the element list before the mouse list,
// whose size is the one the host recorded with the background meanwhile, and
// the kill routine must unregister the mouse list before it kills the
// element list. Every call must go through the table the import slot holds
// at the time.
//
//   routine_order <module> ...
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/gauge.h"
#include "module_access.h"

namespace {

using namespace direct;

// What the recording install writes as the background's size.
constexpr gauge::PixelSize kRecordedSize{321, 123};
// Handed to the install routine as a pointer and never dereferenced here; the recorded element
// list install must carry the same value back.
constexpr std::uintptr_t kInstallArgument = 0x5a5a;
constexpr std::uint32_t kPhase = 7;

// One recorded service call. Fields a service has no use for keep their defaults, so a stray
// argument shows up as a difference when two calls are compared.
struct Call {
  char table;  // which services table took it
  std::string service;
  const void* first = nullptr;  // root, or mouse table
  const void* header = nullptr;
  std::uintptr_t argument = 0;  // install argument, phase
  gauge::PixelSize size{};
};

// Shared by both recorders, so calls through either table land in one sequence and their relative
// order can be checked.
std::vector<Call> calls;

// The services are plain function pointers with no context argument, so the table's letter is
// baked into the type: each T yields its own set of static functions.
template <char T>
struct Recorder {
  static void GAUGE_CALL query(gauge::ElementHeader* root) { calls.push_back({T, "query", root}); }
  static void GAUGE_CALL install(gauge::ElementHeader* root, void* argument) {
    // Written before the routine gets control back. A mouse install that then passes 321x123
    // proves the size was read after the element list install; one read earlier would not match.
    if (root) root->host.imageSize = kRecordedSize;
    calls.push_back({T, "install", root, nullptr, reinterpret_cast<std::uintptr_t>(argument)});
  }
  static void GAUGE_CALL initialize(gauge::ElementHeader* root) { calls.push_back({T, "initialize", root}); }
  static void GAUGE_CALL update(gauge::ElementHeader* root) { calls.push_back({T, "update", root}); }
  static void GAUGE_CALL generate(gauge::ElementHeader* root, std::uint32_t phase) {
    calls.push_back({T, "generate", root, nullptr, phase});
  }
  static void GAUGE_CALL draw(gauge::ElementHeader* root) { calls.push_back({T, "draw", root}); }
  static void GAUGE_CALL kill(gauge::ElementHeader* root) { calls.push_back({T, "kill", root}); }
  static void GAUGE_CALL mouseInstall(gauge::MouseArea* table, gauge::GaugeHeader* g, gauge::PixelSize size) {
    calls.push_back({T, "mouse install", table, g, 0, size});
  }
  static void GAUGE_CALL mouseRegister(gauge::MouseArea* table, gauge::GaugeHeader* g) {
    calls.push_back({T, "mouse register", table, g});
  }
  static void GAUGE_CALL mouseUnregister(gauge::MouseArea* table, gauge::GaugeHeader* g) {
    calls.push_back({T, "mouse unregister", table, g});
  }
  static gauge::PanelServices table() {
    gauge::PanelServices s{};
    s.elementListQuery = query;
    s.elementListInstall = install;
    s.elementListInitialize = initialize;
    s.elementListUpdate = update;
    s.elementListGenerate = generate;
    s.elementListDraw = draw;
    s.elementListKill = kill;
    s.mouseListInstall = mouseInstall;
    s.mouseListRegister = mouseRegister;
    s.mouseListUnregister = mouseUnregister;
    return s;
  }
};

// The text is both the comparison key and the failure message: two calls count as equal when all
// six fields print alike.
std::string describe(const Call& c) {
  char text[200];
  std::snprintf(text, sizeof text, "%c %s(%p, %p, %lu, %dx%d)", c.table, c.service.c_str(), c.first,
                c.header, static_cast<unsigned long>(c.argument), static_cast<int>(c.size.width),
                static_cast<int>(c.size.height));
  return text;
}

// Returns the number of failures for one module. A module that cannot be loaded or lacks a routine
// counts as one, and none of its routines is called.
int checkModule(const std::string& path) {
  void* module = openModule(path);
  if (!module) {
    std::printf("FAIL %s: cannot load\n", path.c_str());
    return 1;
  }
  auto* linkage = static_cast<gauge::ModuleHeader*>(symbol(module, gauge::kLinkageSymbol));
  auto* imports = static_cast<gauge::ImportTableRecord*>(symbol(module, gauge::kImportTableSymbol));
  gauge::GaugeHeader* g = linkage && linkage->gauges ? linkage->gauges[0] : nullptr;
  // Tests everything the sequence below dereferences or calls, in an order that checks each
  // pointer before it is read through.
  if (!imports || !g || g->version != gauge::kGaugeVersion610 || !g->elements || !g->query ||
      !g->install || !g->initialize || !g->update || !g->generate || !g->draw || !g->kill) {
    std::printf("FAIL %s: not a version-610 gauge with its seven routines\n", path.c_str());
    closeModule(module);
    return 1;
  }
  gauge::ElementHeader* root = g->elements[0];

  // Both tables are locals, so the import slot may point at them only until this function returns.
  gauge::PanelServices first = Recorder<'A'>::table(), second = Recorder<'B'>::table();
  calls.clear();
  imports->services.services = &first;
  g->query();
  g->install(reinterpret_cast<void*>(kInstallArgument));
  // A routine that kept the first table's address would still record under 'A' from here on and
  // fail the comparison.
  imports->services.services = &second;  // the host may move its table between calls
  g->initialize();
  g->update();
  g->generate(kPhase);
  g->draw();
  g->kill();

  // The mouse table's address is learned from the first mouse install recorded. Register and
  // unregister are then held to that same address.
  const void* mouse = nullptr;
  for (const Call& c : calls)
    if (!mouse && c.service == "mouse install") mouse = c.first;
  // Install accounts for three entries, the element list and then the mouse list's install and
  // register; kill accounts for the last two.
  const std::vector<Call> expected = {
      {'A', "query", root},
      {'A', "install", root, nullptr, kInstallArgument},
      {'A', "mouse install", mouse, g, 0, kRecordedSize},
      {'A', "mouse register", mouse, g},
      {'B', "initialize", root},
      {'B', "update", root},
      {'B', "generate", root, nullptr, kPhase},
      {'B', "draw", root},
      {'B', "mouse unregister", mouse, g},
      {'B', "kill", root},
  };
  int failures = 0;
  if (!mouse) {
    std::printf("FAIL %s: the install routine hands on no mouse table\n", path.c_str());
    ++failures;
  }
  // Runs to the longer of the two lists, so missing and surplus calls both fail: with 9 calls
  // recorded against 10 expected, the tenth compares "nothing" with the kill.
  const std::size_t n = calls.size() > expected.size() ? calls.size() : expected.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::string got = i < calls.size() ? describe(calls[i]) : "nothing";
    const std::string want = i < expected.size() ? describe(expected[i]) : "nothing";
    if (got != want) {
      std::printf("FAIL %s: call %d is %s, want %s\n", path.c_str(), static_cast<int>(i + 1), got.c_str(),
                  want.c_str());
      ++failures;
    }
  }
  std::printf("%s %s (gauge \"%s\")\n", failures ? "FAIL" : "ok  ", path.c_str(), g->name ? g->name : "");
  // The slot lies in the module, so it is cleared before the module is closed, and before the
  // tables it pointed at go out of scope.
  imports->services.services = nullptr;
  closeModule(module);
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: routine_order <module> ...\n");
    return 2;
  }
  int failures = 0;
  // A failing module does not stop the run; the counts add up and decide the exit code, while 2 is
  // kept for wrong usage.
  for (int i = 1; i < argc; ++i) failures += checkModule(argv[i]);
  std::printf("%s: %d failure(s)\n", failures ? "FAILED" : "passed", failures);
  return failures ? 1 : 0;
}
