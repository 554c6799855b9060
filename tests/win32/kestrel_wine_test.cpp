// kestrel.gau under Win32 (Wine here): loaded with LoadLibraryA, driven
// through its two exports against a recording services table, with a host
// window of class "FS98MAIN" and the real DirectInput. The same sources
// linked in (kestrel_core) show what the exports cannot: the window handle
// kept at install, the DirectInput objects, and the idle joystick.
//
// Usage: kestrel_wine_test <path of kestrel.gau>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kestrel/state.h"
#include "rig/platform_side/scripted_joystick.h"
#include "tests/support/win32_host.h"
#include "tests/support/recording_services.h"

namespace {

// Totals over all three runs: main prints them and turns failures into the exit code.
int checks = 0;
int failures = 0;

// A failed check is counted and printed but does not stop the run, so a caller that is about to
// use a pointer it has just checked must also test it and return by itself.
void check(bool ok, const char* what, int line) {
  ++checks;
  if (!ok) {
    ++failures;
    std::printf("kestrel_wine_test.cpp:%d: failed: %s\n", line, what);
  }
}
// A macro, so that the text of the condition and the line of the caller reach the report.
#define CHECK(cond) check((cond), #cond, __LINE__)

// The comparison is exact, doubles included. Both values are cast to double for printing, so this
// takes numeric types only; 17 significant digits are enough to tell any two different doubles
// apart.
template <typename A, typename B>
void checkEqual(const A& a, const B& b, const char* what, int line) {
  const bool ok = a == b;
  check(ok, what, line);
  if (!ok) std::printf("    got %.17g, expected %.17g\n", double(a), double(b));
}
#define CHECK_EQ(a, b) checkEqual((a), (b), #a " == " #b, __LINE__)

using gauge_test::KeyEventRecord;
using Events = std::vector<KeyEventRecord>;

constexpr std::uint32_t kElevator = 65762, kAileron = 65763, kRudder = 65764, kThrottle = 65820;
// The variable ids one idle frame looks up, in this order; runModule expects the sequence to
// repeat unbroken from frame to frame.
const std::vector<std::int32_t> kIdleLookups = {604, 755, 86, 554, 555, 556, 70, 311, 309, 314, 128};

// Compares number, order and values of the events together. The line is a parameter because
// __LINE__ in here would name this function instead of the caller.
void checkEvents(const Events& got, const Events& expected, int line) {
  const bool ok = got == expected;
  check(ok, "key events", line);
  if (!ok) {
    std::printf("    got:");
    for (const auto& e : got) std::printf(" {%u, %d}", e.id, e.value);
    std::printf("\n    expected:");
    for (const auto& e : expected) std::printf(" {%u, %d}", e.id, e.value);
    std::printf("\n");
  }
}

void click(gauge::GaugeHeader* gauge, int area) {
  gauge::MouseArea& a = gauge->mouseAreas[area];
  CHECK(a.type == gauge::kMouseChild && a.handler != nullptr);
  if (a.handler == nullptr) return;
  gauge::MouseClick record{{a.box.x + 1, a.box.y + 1}, gauge, &a};
  CHECK_EQ(a.handler(&record, a.flags), 0);
}

// The DLL, through its exports only.
void runModule(const std::string& path) {
  gauge_test::RecordingServices host;
  HMODULE dll = LoadLibraryA(path.c_str());
  CHECK(dll != nullptr);
  if (dll == nullptr) {
    std::printf("    LoadLibraryA(%s): error %lu\n", path.c_str(), GetLastError());
    return;
  }
  auto* linkage = reinterpret_cast<gauge::ModuleHeader*>(GetProcAddress(dll, "Linkage"));
  auto* imports = reinterpret_cast<gauge::ImportTableRecord*>(GetProcAddress(dll, "ImportTable"));
  CHECK(linkage != nullptr);
  CHECK(imports != nullptr);
  // These names must not be found among the exports: neither decorated forms nor internal
  // functions may leak out of the module.
  for (const char* other : {"_Linkage", "hoverCallback", "DllMain", "DllMain@12"}) {
    CHECK(GetProcAddress(dll, other) == nullptr);
  }
  if (linkage == nullptr || imports == nullptr) return;
  CHECK_EQ(linkage->moduleId, 0x13);
  CHECK_EQ(linkage->version, 0x800u);
  // The gauge list ends with a null pointer, so this asks for exactly one gauge.
  CHECK(linkage->gauges != nullptr && linkage->gauges[0] != nullptr &&
        linkage->gauges[1] == nullptr);
  gauge::GaugeHeader* hover = linkage->gauges[0];
  CHECK(std::strcmp(hover->name, "hover") == 0);
  CHECK_EQ(hover->version, 800);
  CHECK_EQ(hover->widthMm, 100u);
  CHECK_EQ(imports->services.id, 0x0F);
  // The module must leave the services pointer null; the test then plays the host and fills it in
  // before the first callback.
  CHECK(imports->services.services == nullptr);
  imports->services.services = host.table();

  hover->parameters = "KprUp 1.2 defAlt 150";
  hover->callback(hover, gauge::kServiceInstall, reinterpret_cast<std::uintptr_t>(dll));
  hover->callback(hover, gauge::kServiceConnect, 0);

  // Not engaged: eleven lookups a frame, nothing sent.
  double time = 0;
  for (int i = 0; i < 300; ++i) {
    // Frames come 18 to the second, and variable 604 carries the running time that the gauge
    // reads.
    time += 1.0 / 18;
    host.set(604, time);
    // Runs from -15 to 14 and starts again, so the input keeps changing while the gauge is off,
    // and still no key event may follow.
    host.set(77, i % 30 - 15);
    hover->callback(hover, gauge::kServicePreUpdate, 0);
  }
  host.set(77, 0);
  CHECK_EQ(host.lookups().size(), 300 * kIdleLookups.size());
  // Gathers 3300 comparisons into one check; entry i belongs to position i % 11 of the idle list.
  bool inOrder = true;
  for (std::size_t i = 0; i < host.lookups().size(); ++i) {
    inOrder = inOrder && host.lookups()[i] == kIdleLookups[i % kIdleLookups.size()];
  }
  CHECK(inOrder);
  CHECK(host.keyEvents().empty());

  // ON/OFF, guard, HVR; then a frame without time step sends the outputs of
  // the zero state, and a frame with one climbs to the 150 ft of defAlt.
  host.set(755, 100);
  click(hover, 13);
  click(hover, 11);
  click(hover, 12);
  host.clear();
  // Variable 604 still holds the time of the last idle frame, so this frame sees no time step.
  hover->callback(hover, gauge::kServicePreUpdate, 0);
  checkEvents(host.keyEvents(), {{kRudder, 0}, {kAileron, 0}, {kElevator, 0}, {kThrottle, 5000}},
              __LINE__);
  host.clear();
  for (int i = 0; i < 200; ++i) {
    time += 1.0 / 18;
    host.set(604, time);
    // Variable 77 stays 0 for 199 frames and jumps to 10.5 in the last one, so its effect can only
    // show at the end of the record.
    host.set(77, i == 199 ? 10.5 : 0);
    hover->callback(hover, gauge::kServicePreUpdate, 0);
  }
  // Four events a frame make 800; the one extra goes with the jump in the last frame, and the
  // record must end with elevator -6000.
  CHECK_EQ(host.keyEvents().size(), 200u * 4 + 1);
  const Events first(host.keyEvents().begin(), host.keyEvents().begin() + 4);
  checkEvents(first, {{kRudder, 0}, {kAileron, 0}, {kElevator, 0}, {kThrottle, 15000}}, __LINE__);
  CHECK(host.keyEvents().back() == (KeyEventRecord{kElevator, -6000}));

  // Sent twice on purpose: a second kill must do no harm once the gauge has shut down.
  hover->callback(hover, gauge::kServiceKill, 0);
  hover->callback(hover, gauge::kServiceKill, 0);
  // The table belongs to the local host object, so the module's pointer to it is cleared before
  // the module is unloaded.
  imports->services.services = nullptr;
  CHECK(FreeLibrary(dll) != 0);
}

// The same sources linked in: what install keeps, and the idle joystick.
void runLinkedIn(HWND window) {
  gauge_test::RecordingServices host;
  // The linked-in gauge keeps its state in globals shared with runScripted, so each of the two
  // clears it on entry and on exit.
  kestrel::clearModuleState();
  ImportTable.services.services = host.table();
  gauge::GaugeHeader* hover = Linkage.gauges[0];
  // With the gauge code linked into the program, its module handle is that of the program itself.
  HINSTANCE instance = GetModuleHandleA(nullptr);
  hover->callback(hover, gauge::kServiceInstall, reinterpret_cast<std::uintptr_t>(instance));
  hover->callback(hover, gauge::kServiceConnect, 0);
  CHECK(kestrel::hostWindow != nullptr);
  CHECK(kestrel::hostWindow == window);
  CHECK(kestrel::moduleInstance == instance);
  CHECK(kestrel::joyInput != nullptr);     // DirectInput 0x0500 was created
  CHECK(kestrel::joyDevice == nullptr);    // and found no joystick
  CHECK(kestrel::joyDevice2 == nullptr);

  // Values other than zero, so that an idle joystick path which wrote zeros or defaults over them
  // would be noticed below.
  kestrel::SetForward = 0.25;
  kestrel::hoverHeight = 123;
  double time = 0;
  for (int i = 0; i < 100; ++i) {
    time += 1.0 / 18;
    host.set(604, time);
    hover->callback(hover, gauge::kServicePreUpdate, 0);
  }
  CHECK_EQ(kestrel::SetForward, 0.25);
  CHECK_EQ(kestrel::SetRight, 0);
  CHECK_EQ(kestrel::SetTurn, 0);
  CHECK_EQ(kestrel::hoverHeight, 123);
  CHECK_EQ(kestrel::joyZ, 0);
  CHECK(host.keyEvents().empty());

  hover->callback(hover, gauge::kServiceKill, 0);
  CHECK(kestrel::joyInput == nullptr);
  kestrel::clearModuleState();
  ImportTable.services.services = nullptr;
}

// The mapping in this build, with the scripted provider handed over.
void runScripted() {
  gauge_test::RecordingServices host;
  rig::platform_side::ScriptedJoystick stick;
  kestrel::clearModuleState();
  // The provider and the attached stick must be in place before the callbacks run, since those
  // open the joystick.
  kestrel::useJoystickOps(&rig::platform_side::ScriptedJoystick::ops());
  ImportTable.services.services = host.table();
  gauge::GaugeHeader* hover = Linkage.gauges[0];
  stick.attach();
  hover->callback(hover, gauge::kServiceConnect, 0);
  hover->callback(hover, gauge::kServiceInstall, 0x4000);
  CHECK(stick.acquired());
  // Pins the number of provider calls made by connect and install together; a change to the setup
  // sequence changes it.
  CHECK_EQ(stick.calls().size(), 10u);
  platform::JoyState s{};
  s.x = 32768;
  s.y = -8192;
  s.rz = 100;
  s.buttons[2] = 0x80;
  stick.setState(s);
  host.set(604, 0.5);
  hover->callback(hover, gauge::kServicePreUpdate, 0);
  // The forward axis is divided by 4096 with its sign turned: -8192 gives 2. The turn axis keeps
  // its sign, 100 giving about 0.0244, and x at 32768 must give exactly 0.
  CHECK_EQ(kestrel::SetForward, 2);
  CHECK_EQ(kestrel::SetRight, 0);
  CHECK_EQ(kestrel::SetTurn, 100.0 / 4096);
  CHECK_EQ(kestrel::hoverHeight, 101);
  hover->callback(hover, gauge::kServiceKill, 0);
  // After the kill the input object and both device interfaces must have been given back.
  CHECK(!stick.inputOpen() && stick.devicesOpen() == 0 && !stick.secondOpen());
  kestrel::clearModuleState();
  ImportTable.services.services = nullptr;
}

}  // namespace

// Returns 0 when every check passed, 1 when some failed and 2 for wrong usage.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::printf("usage: kestrel_wine_test <kestrel.gau>\n");
    return 2;
  }
  // Comes before the window is made, because a window belongs to the desktop its creating thread
  // is on.
  CHECK(test::enterOwnDesktop("kestrel-wine-test") != nullptr);
  HWND window = test::makeHostWindow();
  CHECK(window != nullptr);
  // Looks the window up by class alone, whatever its title; runLinkedIn later expects the gauge to
  // have kept this same window.
  CHECK(FindWindowA("FS98MAIN", nullptr) == window);
  runModule(argv[1]);
  runLinkedIn(window);
  runScripted();
  if (window != nullptr) DestroyWindow(window);
  std::printf("kestrel_wine_test: %d checks, %d failed\n", checks, failures);
  return failures == 0 ? 0 : 1;
}
