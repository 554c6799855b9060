// kestrel.gau's joystick path for real: Wine loads the scripted dinput.dll
// beside this program in place of its own (WINEDLLOVERRIDES=dinput=n), the
// module imports it, and the DLL records every DirectInput call the unit
// makes while it plays the scripted joystick (scripted_dinput.h). The module
// is driven through its two exports only and read through its element
// callbacks; the expectations are the Linux module tests' own
// (tests/support/joystick_script.h).
//
// Usage: dinput_wine_test <path of kestrel.gau> [--print]
//   --print  also writes the calls of the opening, two frames and the closing,
//            and of the script's frames that bring no state, one line each.

#define DIRECTINPUT_VERSION 0x0500
#include <dinput.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "tests/support/joystick_script.h"
#include "tests/support/module_loader.h"
#include "tests/support/win32_host.h"
#include "tests/support/recording_services.h"
#include "tests/win32/dinput/scripted_dinput.h"

namespace {

namespace js = joystick_script;
using js::JoyOp;
using js::Ops;
using scripted_dinput::Call;
using scripted_dinput::Interface;
using scripted_dinput::Method;

// Plays the joystick cases one after another against a freshly loaded module and exits by the
// number of failed checks. loadScriptedDinput() must come first, since it points di at the DLL's
// record, through which the cases set the script and read the calls. A case resets the script,
// builds a Unit, sends it the host's services and takes the recorded calls as a list of operations
// to compare with the expected one. A failed check is counted and printed but does not throw, so a
// case goes on unless it returns by itself.
int checks = 0;
int failures = 0;
// Holds the pointer and not a copy, so a name set here must live as long as checks may print it.
const char* currentCase = "";

// Returns the condition so that a caller can leave a case whose later checks would read data that
// is not there.
bool check(bool ok, const char* what, int line) {
  ++checks;
  if (!ok) {
    ++failures;
    std::printf("dinput_wine_test.cpp:%d: [%s] failed: %s\n", line, currentCase, what);
  }
  return ok;
}
#define CHECK(cond) check((cond), #cond, __LINE__)

// Both values are printed as doubles, so this suits numbers only. Seventeen digits tell any two
// different doubles apart, which matters because the comparison is exact.
template <typename A, typename B>
bool checkEqual(const A& a, const B& b, const char* what, int line) {
  const bool ok = a == b;
  if (!check(ok, what, line)) std::printf("    got %.17g, expected %.17g\n", double(a), double(b));
  return ok;
}
#define CHECK_EQ(a, b) checkEqual((a), (b), #a " == " #b, __LINE__)

// Points into the DLL's static data and is null until loadScriptedDinput() succeeds. The DLL is
// not unloaded again, so it stays valid to the end.
scripted_dinput::Record* di = nullptr;
// Null while noWindow() runs, and set before the other cases.
HWND hostWindow = nullptr;

// ------------------------------------------------------------ the record

const char* methodName(Method m) {
  static constexpr const char* names[] = {
      "DirectInputCreateA",
      "QueryInterface",
      "AddRef",
      "Release",
      "CreateDevice",
      "EnumDevices",
      "GetDeviceStatus",
      "RunControlPanel",
      "Initialize",
      "GetCapabilities",
      "EnumObjects",
      "GetProperty",
      "SetProperty",
      "Acquire",
      "Unacquire",
      "GetDeviceState",
      "GetDeviceData",
      "SetDataFormat",
      "SetEventNotification",
      "SetCooperativeLevel",
      "GetObjectInfo",
      "GetDeviceInfo",
      "CreateEffect",
      "EnumEffects",
      "GetEffectInfo",
      "GetForceFeedbackState",
      "SendForceFeedbackCommand",
      "EnumCreatedEffectObjects",
      "Escape",
      "Poll",
      "SendDeviceData",
  };
  // Checks the number of names but not their order, which must follow the Method enumeration: two
  // swapped names would compile and mislabel calls.
  static_assert(std::size(names) == static_cast<std::size_t>(Method::sendDeviceData) + 1);
  return names[static_cast<std::size_t>(m)];
}

const char* interfaceName(Interface i) {
  switch (i) {
    case Interface::input:
      return "IDirectInputA::";
    case Interface::device:
      return "IDirectInputDeviceA::";
    case Interface::device2:
      return "IDirectInputDevice2A::";
    // DirectInputCreateA belongs to no interface, so its name is printed without a prefix.
    case Interface::none:
      break;
  }
  return "";
}

// The operation of the unit's provider table a call stands for.
bool opOf(const Call& c, JoyOp* op) {
  struct Entry {
    Method method;
    Interface via;
    JoyOp op;
  };
  // The interface is part of the key because one method can stand for several operations: Release
  // means three different ones. A call through the other interface, such as Poll on the first,
  // finds no entry and is reported.
  static constexpr Entry table[] = {
      {Method::directInputCreate, Interface::none, JoyOp::create},
      {Method::enumDevices, Interface::input, JoyOp::enumJoysticks},
      {Method::createDevice, Interface::input, JoyOp::createDevice},
      {Method::queryInterface, Interface::device, JoyOp::queryDevice2},
      {Method::setDataFormat, Interface::device, JoyOp::setDataFormat},
      {Method::setCooperativeLevel, Interface::device, JoyOp::setCooperativeLevel},
      {Method::setProperty, Interface::device, JoyOp::setRange},
      {Method::acquire, Interface::device, JoyOp::acquire},
      {Method::unacquire, Interface::device, JoyOp::unacquire},
      {Method::release, Interface::device, JoyOp::releaseDevice},
      {Method::release, Interface::device2, JoyOp::releaseDevice2},
      {Method::release, Interface::input, JoyOp::releaseInput},
      {Method::poll, Interface::device2, JoyOp::poll},
      {Method::getDeviceState, Interface::device, JoyOp::getState},
  };
  for (const Entry& e : table) {
    if (e.method == c.method && e.via == c.via) {
      *op = e.op;
      return true;
    }
  }
  return false;
}

// The DirectInput call that serves an operation, for failing it.
void failNext(JoyOp op, HRESULT result, int after = 0) {
  struct Entry {
    JoyOp op;
    Method method;
    Interface via;
  };
  // Operations that release or unacquire are left out, so asking to fail one of them ends in the
  // failed check below.
  static constexpr Entry table[] = {
      {JoyOp::create, Method::directInputCreate, Interface::none},
      {JoyOp::enumJoysticks, Method::enumDevices, Interface::input},
      {JoyOp::createDevice, Method::createDevice, Interface::input},
      {JoyOp::queryDevice2, Method::queryInterface, Interface::device},
      {JoyOp::setDataFormat, Method::setDataFormat, Interface::device},
      {JoyOp::setCooperativeLevel, Method::setCooperativeLevel, Interface::device},
      {JoyOp::setRange, Method::setProperty, Interface::device},
      {JoyOp::acquire, Method::acquire, Interface::device},
      {JoyOp::poll, Method::poll, Interface::device2},
      {JoyOp::getState, Method::getDeviceState, Interface::device},
  };
  for (const Entry& e : table) {
    if (e.op == op) {
      // The fault fires once, after letting the given number of matching calls pass. With after 1
      // on setRange, the first range is set and the second fails.
      CHECK(di->fail(e.method, e.via, result, 1, after));
      return;
    }
  }
  // A string literal negated is false, so this check fails and prints the text as its message.
  CHECK(!"an operation that cannot fail");
}

// The digits are a minimum width and never cut a value: 0x500 with 4 digits gives 0x0500, and 0xA
// with 2 gives 0x0A.
std::string hex(std::uint32_t v, int digits = 1) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%0*lX", digits, static_cast<unsigned long>(v));
  return b;
}

std::string resultName(HRESULT r) {
  switch (r) {
    case DI_OK:
      return "DI_OK";
    case DI_NOEFFECT:
      return "DI_NOEFFECT";
    case E_FAIL:
      // The DLL's own rules do not return E_FAIL, so in a printed line it came from a fault set by
      // a case.
      return "E_FAIL (scripted)";
    case E_HANDLE:
      return "E_HANDLE";
    case DIERR_INPUTLOST:
      return "DIERR_INPUTLOST";
    case DIERR_NOTACQUIRED:
      return "DIERR_NOTACQUIRED";
    case DIERR_INVALIDPARAM:
      return "DIERR_INVALIDPARAM";
    case scripted_dinput::kUnplugged:
      return "DIERR_UNPLUGGED";
    case DIERR_UNSUPPORTED:
      return "DIERR_UNSUPPORTED";
    default:
      return hex(static_cast<std::uint32_t>(r));
  }
}

std::string guidName(const GUID& g) {
  if (IsEqualGUID(g, IID_IDirectInputDevice2A)) return "IID_IDirectInputDevice2A";
  char b[40];
  for (int i = 0; i < scripted_dinput::kMaxDevices; ++i) {
    if (IsEqualGUID(g, scripted_dinput::joystickInstance(i))) {
      std::snprintf(b, sizeof b, "joystick %d", i);
      return b;
    }
  }
  std::snprintf(b, sizeof b, "{%08lX-%04X-%04X-...}", static_cast<unsigned long>(g.Data1), g.Data2,
                g.Data3);
  return b;
}

std::string windowName(const void* w) {
  if (w == nullptr) return "null";
  if (w == hostWindow) return "the FS98MAIN window";
  return hex(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(w)));
}

// One line per call, as recorded.
std::string lineOf(const Call& c, const void* instance) {
  std::string s = std::string(interfaceName(c.via)) + methodName(c.method) + "(";
  switch (c.method) {
    case Method::directInputCreate:
      s += std::string("instance ") +
           (c.pointer == instance ? "kestrel.gau" : windowName(c.pointer)) + ", version " +
           hex(c.version, 4) + ", outer " + (c.outer ? "given" : "null");
      break;
    case Method::enumDevices:
      s += "type " + std::to_string(c.type) +
           (c.type == DIDEVTYPE_JOYSTICK ? " DIDEVTYPE_JOYSTICK" : "") + ", callback " +
           (c.callback ? "given" : "null") + ", context " +
           (c.pointer == nullptr ? "null" : "given") + ", flags " + hex(c.flags) +
           (c.flags == DIEDFL_ATTACHEDONLY ? " DIEDFL_ATTACHEDONLY" : "");
      break;
    case Method::createDevice:
      s += guidName(c.guid) + ", outer " + (c.outer ? "given" : "null");
      break;
    case Method::queryInterface:
      s += guidName(c.guid);
      break;
    case Method::setDataFormat: {
      // The call's entry does not hold the format, so this reads the latest one in the record. The
      // line must be made before another format is set or the script is reset.
      const scripted_dinput::Format& f = di->format;
      s += "size " + std::to_string(f.size) + ", object size " + std::to_string(f.objectSize) +
           ", flags " + hex(f.flags) + ", data size " + std::to_string(f.dataSize) + ", " +
           std::to_string(f.objects) + " objects";
      break;
    }
    case Method::setCooperativeLevel:
      s += windowName(c.pointer) + ", flags " + hex(c.flags, 2);
      if (c.flags == (DISCL_NONEXCLUSIVE | DISCL_BACKGROUND)) s += " NONEXCLUSIVE|BACKGROUND";
      break;
    case Method::setProperty:
      // The property was recorded as an address, and 4 is the one that stands for the range.
      s += std::string(c.property == 4 ? "DIPROP_RANGE"
                                       : hex(static_cast<std::uint32_t>(c.property))) +
           ", size " + std::to_string(c.size) + ", header " + std::to_string(c.headerSize) +
           ", object " + std::to_string(c.object) +
           (c.how == DIPH_BYOFFSET ? " by offset" : " how " + std::to_string(c.how)) + ", " +
           std::to_string(c.minimum) + " to " + std::to_string(c.maximum);
      break;
    case Method::getDeviceState:
      s += std::to_string(c.size) + ", " + (c.pointer != nullptr ? "buffer" : "null");
      break;
    default:
      break;
  }
  s += ") = ";
  // These two return a count and no HRESULT. Only a call on a dead object writes a result, so an
  // untouched one means that refs holds the references left.
  if (c.method == Method::release || c.method == Method::addRef) {
    s += c.result == S_OK ? std::to_string(c.refs) + " left" : resultName(c.result);
  } else {
    s += resultName(c.result);
  }
  return s;
}

const Call* callsBegin() { return di->calls; }
const Call* callsEnd() { return di->calls + di->stored; }

// Turns a stretch of the record into operations. A call that stands for none is printed as a
// failure and left out, so the comparison of sequences that follows may fail as well.
Ops opsOf(const Call* begin, const Call* end, const void* instance) {
  Ops ops;
  for (const Call* c = begin; c != end; ++c) {
    JoyOp op;
    if (!check(opOf(*c, &op), "a call the unit's operations make", __LINE__)) {
      std::printf("    %s\n", lineOf(*c, instance).c_str());
      continue;
    }
    ops.push_back(op);
  }
  return ops;
}

// Takes the line of the caller, so that a failure points at the case and not at this function.
bool checkOps(const Ops& got, const Ops& expected, int line) {
  const bool ok = got == expected;
  if (!check(ok, "call sequence", line)) {
    std::printf("    got:");
    for (JoyOp op : got) std::printf(" %s", rig::platform_side::joyOpName(op));
    std::printf("\n    expected:");
    for (JoyOp op : expected) std::printf(" %s", rig::platform_side::joyOpName(op));
    std::printf("\n");
  }
  return ok;
}

// Both counts of a joystick are looked at, since either interface may be the one left unreleased.
bool nothingOpen() {
  bool open = di->inputRefs != 0;
  for (const scripted_dinput::Device& d : di->devices) open = open || d.refs != 0 || d.refs2 != 0;
  return !open;
}

// A fresh script for each case: nothing open, no faults, no calls.
void resetScript() {
  // A reference left by the case before is reported here. The counts themselves are not reset, so
  // such a leak would show in the following cases too.
  CHECK(nothingOpen());
  di->attached = 0;
  di->state = DIJOYSTATE{};
  // A fault that never fired would otherwise hit the next case.
  for (scripted_dinput::Fault& f : di->faults) f = scripted_dinput::Fault{};
  di->format = scripted_dinput::Format{};
  di->clearCalls();
}

// --------------------------------------------------------------- the unit

// kestrel.gau freshly loaded, as the panel host loads it.
struct Unit {
  explicit Unit(const std::string& path) : module(path) {
    // The module needs the host's table before it is called, so connecting comes ahead of
    // everything else.
    module.connect(host.table());
    hover = module.gauge("hover");
    // Nothing can be tested without this gauge; the exception ends the whole run in main().
    if (hover == nullptr) throw std::runtime_error("kestrel.gau has no gauge \"hover\"");
  }
  // The members are destroyed after this body, so the module is disconnected while both it and the
  // host still exist.
  ~Unit() { module.connect(nullptr); }
  void call(std::int32_t service, std::uintptr_t extra = 0) {
    hover->callback(hover, service, extra);
  }
  // The module handle goes along with the service, and the opening case expects to find it again
  // as the instance given to DirectInputCreateA.
  void install() { call(gauge::kServiceInstall, instance()); }
  void start() {
    install();
    call(gauge::kServiceConnect);
  }
  void kill() { call(gauge::kServiceKill); }
  // One frame. The clock moves on before the update, so the unit sees a new time on each step.
  void step() {
    time += js::kFrameTime;
    host.set(604, time);
    call(gauge::kServicePreUpdate);
  }
  void click(int area) {
    // Clicks the middle of the area by whole-number halves: a box at 10 with width 5 is hit at 12.
    // The handler is called directly, so it must exist.
    gauge::MouseArea& a = hover->mouseAreas[area];
    if (!CHECK(a.type == gauge::kMouseChild && a.handler != nullptr)) return;
    gauge::MouseClick record{{a.box.x + a.box.width / 2, a.box.y + a.box.height / 2}, hover, &a};
    CHECK_EQ(a.handler(&record, a.flags), 0);
  }
  std::uintptr_t instance() const { return reinterpret_cast<std::uintptr_t>(module.handle()); }
  // The operations made since the last take.
  Ops take() {
    // The operations must be built before the clear, which empties the list they are read from.
    Ops ops = opsOf(callsBegin(), callsEnd(), module.handle());
    di->clearCalls();
    return ops;
  }

  // Declared before the module so that it is built first and destroyed last: the module holds the
  // host's table for as long as it is connected.
  gauge_test::RecordingServices host;
  gauge_test::LoadedModule module;
  gauge::GaugeHeader* hover = nullptr;
  double time = 0;
};

void setState(const platform::JoyState& s) {
  // The two structures are copied byte for byte, which needs equal sizes; the assertion stops the
  // build if one of them changes.
  static_assert(sizeof(DIJOYSTATE) == sizeof(platform::JoyState));
  std::memcpy(&di->state, &s, sizeof s);
}

// A format entry without a GUID accepts any kind of object, so a missing GUID must match a missing
// one and not just be skipped.
bool sameGuid(const GUID* a, const scripted_dinput::FormatObject& o) {
  return a == nullptr ? !o.hasGuid : o.hasGuid && IsEqualGUID(*a, o.guid);
}

// ------------------------------------------------------------------ cases

// The whole road with every argument: open at install, read per frame,
// close at kill; a second kill and a frame after it make no call.
void opensReadsAndCloses(const std::string& path, bool print) {
  currentCase = "opens, reads, closes";
  resetScript();
  di->attached = 1;
  Unit unit(path);
  unit.install();
  const void* instance = unit.module.handle();
  // Read again after take() has cleared the list. This relies on the clear leaving the entries as
  // they are until new calls overwrite them, so the checks on them come before the unit is driven
  // further.
  const Call* c = callsBegin();
  std::vector<std::string> lines;
  // The lines are made as strings now, while the entries and the format still belong to the
  // opening.
  for (const Call* k = callsBegin(); k != callsEnd(); ++k) lines.push_back(lineOf(*k, instance));
  // The checks below index ten calls by their place, so they make sense only if the sequence is
  // exactly the expected one.
  if (!checkOps(unit.take(), js::kOpening, __LINE__)) return;

  CHECK_EQ(c[0].version, 0x0500u);
  CHECK(c[0].pointer == instance);
  CHECK(!c[0].outer);
  CHECK_EQ(c[1].type, static_cast<std::uint32_t>(DIDEVTYPE_JOYSTICK));
  CHECK_EQ(c[1].flags, static_cast<std::uint32_t>(DIEDFL_ATTACHEDONLY));
  CHECK(c[1].callback);  // the context is the provider's own, for its adapter callback
  CHECK(IsEqualGUID(c[2].guid, scripted_dinput::joystickInstance(0)));
  CHECK(!c[2].outer);
  CHECK(IsEqualGUID(c[3].guid, IID_IDirectInputDevice2A));
  // The standard joystick format, object by object.
  const scripted_dinput::Format& f = di->format;
  CHECK_EQ(f.size, c_dfDIJoystick.dwSize);
  CHECK_EQ(f.objectSize, c_dfDIJoystick.dwObjSize);
  CHECK_EQ(f.flags, static_cast<std::uint32_t>(DIDF_ABSAXIS));
  CHECK_EQ(f.dataSize, 80u);
  CHECK_EQ(f.objects, c_dfDIJoystick.dwNumObjs);
  // The loop runs only if the counts agree, so it cannot read past the end of the standard
  // format's objects.
  bool sameObjects = f.objects == c_dfDIJoystick.dwNumObjs;
  for (std::uint32_t i = 0; sameObjects && i < f.objects; ++i) {
    const DIOBJECTDATAFORMAT& o = c_dfDIJoystick.rgodf[i];
    sameObjects = sameGuid(o.pguid, f.object[i]) && o.dwOfs == f.object[i].offset &&
                  o.dwType == f.object[i].type && o.dwFlags == f.object[i].flags;
  }
  CHECK(sameObjects);
  CHECK(c[5].pointer == hostWindow);
  // 0x0A is DISCL_NONEXCLUSIVE, 2, together with DISCL_BACKGROUND, 8.
  CHECK_EQ(c[5].flags, 0x0Au);
  // Z, Y, Rz, each a range property by offset with a full header.
  struct Range {
    std::uint32_t offset;
    std::int32_t minimum, maximum;
  };
  // Dividing an offset by 4 gives the slot checked further down: 8 is slot 2, 4 is slot 1 and 20
  // is slot 5.
  constexpr Range ranges[] = {{8, 0, 100}, {4, -8192, 8192}, {20, -8192, 8192}};
  for (int i = 0; i < 3; ++i) {
    const Call& r = c[6 + i];
    CHECK_EQ(r.property, 4u);
    CHECK_EQ(r.size, 24u);
    CHECK_EQ(r.headerSize, 16u);
    CHECK_EQ(r.how, static_cast<std::uint32_t>(DIPH_BYOFFSET));
    CHECK_EQ(r.object, ranges[i].offset);
    CHECK_EQ(r.minimum, ranges[i].minimum);
    CHECK_EQ(r.maximum, ranges[i].maximum);
  }
  // Exactly DI_OK, so a call that succeeds without effect, such as acquiring twice, would fail
  // here.
  for (int i = 0; i < 10; ++i) CHECK_EQ(c[i].result, DI_OK);
  // As the device holds it now: X stays at the default 0 to 65535.
  const scripted_dinput::Device& d = di->devices[0];
  CHECK(d.acquired);
  CHECK(d.window == hostWindow);
  CHECK_EQ(d.cooperation, 0x0Au);
  CHECK_EQ(d.minimum[0], 0);
  CHECK_EQ(d.maximum[0], 65535);
  CHECK_EQ(d.minimum[1], -8192);
  CHECK_EQ(d.maximum[1], 8192);
  CHECK_EQ(d.minimum[2], 0);
  CHECK_EQ(d.maximum[2], 100);
  CHECK_EQ(d.minimum[5], -8192);
  CHECK_EQ(d.maximum[5], 8192);
  // The unit keeps one reference on each interface, because it polls through the second and reads
  // through the first.
  CHECK_EQ(d.refs, 1u);
  CHECK_EQ(d.refs2, 1u);
  CHECK_EQ(di->inputRefs, 1u);

  unit.call(gauge::kServiceConnect);
  unit.step();
  unit.step();
  for (const Call* k = callsBegin(); k != callsEnd(); ++k) lines.push_back(lineOf(*k, instance));
  const Call* read = callsBegin();
  // Two frames give two plain reads, which also shows that the connect service before them makes
  // no DirectInput call. In each read the poll comes first, so entry 1 is the first
  // GetDeviceState.
  if (checkOps(unit.take(), js::concat({js::kRead, js::kRead}), __LINE__)) {
    CHECK_EQ(read[1].size, 80u);
    CHECK(read[1].pointer != nullptr);
  }

  unit.kill();
  for (const Call* k = callsBegin(); k != callsEnd(); ++k) lines.push_back(lineOf(*k, instance));
  checkOps(unit.take(), js::kClosing, __LINE__);
  CHECK(nothingOpen());
  unit.kill();
  unit.step();
  // The empty list covers both the second kill and the frame after it.
  checkOps(unit.take(), {}, __LINE__);
  if (print) {
    for (const std::string& l : lines) std::printf("%s\n", l.c_str());
  }
}

// Without a host window the unit hands on null; DirectInput refuses it and
// the opening stops there, as at a failing cooperative level.
void noWindow(const std::string& path) {
  currentCase = "no window";
  resetScript();
  di->attached = 1;
  Unit unit(path);
  unit.install();
  const Call* c = callsBegin();
  const Ops opening = unit.take();
  // The refused window skips the three ranges but not the acquisition, so the device still
  // delivers states.
  const Ops expected = js::concat(
      {js::kUpToDevice, {JoyOp::setDataFormat, JoyOp::setCooperativeLevel, JoyOp::acquire}});
  if (checkOps(opening, expected, __LINE__)) {
    CHECK(c[5].pointer == nullptr);
    CHECK_EQ(c[5].result, E_HANDLE);
  }
  unit.call(gauge::kServiceConnect);
  platform::JoyState s{};
  // The forward end of the Y range. The DLL hands states over unscaled, so the value arrives as
  // written although no range was set.
  s.y = -8192;
  setState(s);
  unit.step();
  checkOps(unit.take(), js::kRead, __LINE__);
  // Full deflection gives the set-point 2, which proves that the frame's state was really used.
  CHECK_EQ(js::readUnit(unit.hover).forward, 2);
  unit.kill();
  checkOps(unit.take(), js::kClosing, __LINE__);
}

// Each step of the opening failing once leaves what the Linux module tests
// say; only a frame that reads moves the set-point.
void failingSteps(const std::string& path) {
  for (const js::FailCase& fc : js::kFailCases) {
    currentCase = fc.name;
    resetScript();
    di->attached = 1;
    // Set before the module is loaded, so that it is already waiting when install opens the
    // joystick.
    failNext(fc.op, E_FAIL, fc.after);
    Unit unit(path);
    unit.install();
    checkOps(unit.take(), fc.opening, __LINE__);
    unit.call(gauge::kServiceConnect);
    platform::JoyState s{};
    s.y = -8192;
    setState(s);
    unit.step();
    checkOps(unit.take(), fc.frame, __LINE__);
    // The stick is held fully forward in all these cases. A frame that reads moves the set-point
    // to 2; a frame stopped earlier leaves it at 0.
    CHECK_EQ(js::readUnit(unit.hover).forward, fc.frame == js::kRead ? 2 : 0);
    unit.kill();
    const Call* c = callsBegin();
    // Taken before take() empties the list, as the results of the closing are checked after it.
    const std::size_t n = di->stored;
    checkOps(unit.take(), fc.closing, __LINE__);
    // An HRESULT of zero or more is a success, so DI_NOEFFECT, which is 1, passes and a failed
    // release or unacquire does not.
    for (std::size_t i = 0; i < n; ++i) CHECK(c[i].result >= 0);
    CHECK(nothingOpen());
  }
}

// The first joystick that can be created is taken; no joystick, nothing read.
void whichJoystick(const std::string& path) {
  currentCase = "first that can be created";
  resetScript();
  di->attached = 2;
  // Fires once, so the first joystick is refused and the second can be created.
  failNext(JoyOp::createDevice, E_FAIL);
  {
    Unit unit(path);
    unit.install();
    const Call* c = callsBegin();
    // The usual opening with one more createDevice: the first three operations, then the usual
    // ones from their createDevice onwards.
    if (checkOps(unit.take(),
                 js::concat({{JoyOp::create, JoyOp::enumJoysticks, JoyOp::createDevice},
                             {js::kOpening.begin() + 2, js::kOpening.end()}}),
                 __LINE__)) {
      CHECK(IsEqualGUID(c[2].guid, scripted_dinput::joystickInstance(0)));
      CHECK(c[2].result < 0);
      CHECK(IsEqualGUID(c[3].guid, scripted_dinput::joystickInstance(1)));
      // The DLL fills in the joystick's number only when it gets past the script, so this shows
      // which one was really created.
      CHECK_EQ(c[3].device, 1);
    }
    CHECK_EQ(di->devices[0].refs, 0u);
    CHECK_EQ(di->devices[1].refs, 1u);
    unit.kill();
    // Drops the calls of the closing unchecked; the reset of the next case finds out whether
    // anything stayed open.
    unit.take();
  }

  currentCase = "no joystick attached";
  resetScript();
  Unit unit(path);
  unit.install();
  checkOps(unit.take(), {JoyOp::create, JoyOp::enumJoysticks}, __LINE__);
  unit.call(gauge::kServiceConnect);
  platform::JoyState s{};
  // The centre of the default range 0 to 65535, while Y is fully forward. With no joystick
  // attached none of this may reach the unit.
  s.x = 32768;
  s.y = -8192;
  s.buttons[2] = 0x80;
  setState(s);
  // One click raises the set-point to 0.25, and ten frames later it must still be there: the
  // controls work without a joystick, and the scripted stick changes nothing.
  unit.click(js::kForwardUpArea);
  for (int i = 0; i < 10; ++i) unit.step();
  checkOps(unit.take(), {}, __LINE__);
  const js::UnitView v = js::readUnit(unit.hover);
  CHECK_EQ(v.forward, 0.25);
  CHECK_EQ(v.right, 0);
  CHECK_EQ(v.height, 100);
  unit.kill();
  // The input object was created before the enumeration found nothing, so it is held until the
  // kill and must be released then.
  checkOps(unit.take(), {JoyOp::releaseInput}, __LINE__);
}

// The script both builds play: states, clicks and faults frame by frame.
void script(const std::string& path, bool print) {
  resetScript();
  di->attached = 1;
  Unit unit(path);
  unit.start();
  // The variables are set before the clicks, and both before the first frame, so that the frames
  // start from an engaged unit.
  unit.host.set(js::kEngageVariable, js::kEngageValue);
  unit.host.set(js::kHeightVariable, js::kHeightValue);
  for (int area : js::kEngageClicks) unit.click(area);
  // Drops the calls of the opening, which have a case of their own.
  unit.take();
  for (const js::Frame& f : js::kScript) {
    currentCase = f.what;
    // Changing the count between frames is how the script unplugs the joystick and plugs it in
    // again.
    di->attached = f.attached;
    setState(js::stateOf(f));
    // A fault lasts for one call. If the unit does not make that call in this frame, the fault
    // stays set and hits a later one.
    switch (f.fault) {
      case js::Fault::none:
        break;
      case js::Fault::pollFails:
        failNext(JoyOp::poll, E_FAIL);
        break;
      case js::Fault::readFails:
        failNext(JoyOp::getState, E_FAIL);
        break;
      case js::Fault::inputLost:
        failNext(JoyOp::getState, DIERR_INPUTLOST);
        break;
    }
    if (f.click != js::kNoClick) unit.click(f.click);
    // Comes after the click and before the frame, so that the key events compared below are those
    // of this frame.
    unit.host.clear();
    unit.step();
    // Frames that just read are not printed, as they would repeat the same lines.
    if (print && f.asks != js::Asks::read) {
      std::printf("-- %s\n", f.what);
      for (const Call* k = callsBegin(); k != callsEnd(); ++k) {
        std::printf("%s\n", lineOf(*k, unit.module.handle()).c_str());
      }
    }
    checkOps(unit.take(), js::opsOf(f.asks), __LINE__);
    const js::UnitView v = js::readUnit(unit.hover);
    // Without a readable view the values below mean nothing, so the script ends here.
    if (!CHECK(v.ok)) return;
    CHECK_EQ(v.forward, f.forward);
    CHECK_EQ(v.right, f.right);
    CHECK_EQ(v.turn, f.turn);
    CHECK_EQ(v.height, f.height);
    CHECK_EQ(v.z, f.shownZ);
    const auto& events = unit.host.keyEvents();
    // The number of events is compared first, which keeps the loop within both tables. The order
    // counts as well as the values.
    bool same = events.size() == std::size(js::kEventIds);
    for (std::size_t i = 0; same && i < events.size(); ++i) {
      same = events[i].id == js::kEventIds[i] && events[i].value == f.events[i];
    }
    if (!check(same, "key events", __LINE__)) {
      std::printf("    got:");
      for (const auto& e : events) std::printf(" {%u, %d}", e.id, e.value);
      std::printf("\n");
    }
  }
  currentCase = "script: kill";
  unit.kill();
  checkOps(unit.take(), js::kClosing, __LINE__);
  CHECK(nothingOpen());
}

// The dinput.dll in this process is ours, from beside this program, and the
// module's import resolves to it.
bool loadScriptedDinput() {
  currentCase = "scripted dinput.dll";
  // Loaded by its bare name, so that the search finds the same DLL the module's import will get;
  // once loaded, the import resolves to it.
  HMODULE dll = LoadLibraryA("dinput.dll");
  if (!CHECK(dll != nullptr)) return false;
  // Wine's own DLL exports no such symbol, so a null here tells the two apart.
  di = reinterpret_cast<scripted_dinput::Record*>(GetProcAddress(dll, "ScriptedDinput"));
  if (!CHECK(di != nullptr)) {
    std::printf("    Wine's own dinput.dll was loaded: is WINEDLLOVERRIDES=dinput=n set?\n");
    return false;
  }
  CHECK(GetProcAddress(dll, "DirectInputCreateA") != nullptr);
  // A different size means that this program and the DLL were built from different layouts, and
  // then no field of the record could be read correctly.
  if (!CHECK_EQ(di->size, sizeof(scripted_dinput::Record))) return false;
  char dllPath[MAX_PATH] = {};
  char exePath[MAX_PATH] = {};
  GetModuleFileNameA(dll, dllPath, MAX_PATH);
  GetModuleFileNameA(nullptr, exePath, MAX_PATH);
  const char* dllSlash = std::strrchr(dllPath, '\\');
  const char* exeSlash = std::strrchr(exePath, '\\');
  // Compares the folders alone, without regard to case. For C:\t\dinput.dll and C:\T\test.exe both
  // last backslashes are at index 4 and the first four characters match. A mismatch is counted as
  // a failure but does not stop the run.
  CHECK(dllSlash != nullptr && exeSlash != nullptr && dllSlash - dllPath == exeSlash - exePath &&
        _strnicmp(dllPath, exePath, static_cast<std::size_t>(dllSlash - dllPath)) == 0);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Any second argument other than --print is refused. Wrong usage exits with 2, failed checks or
  // an exception with 1.
  if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--print") != 0)) {
    std::printf("usage: dinput_wine_test <kestrel.gau> [--print]\n");
    return 2;
  }
  const std::string path = argv[1];
  const bool print = argc == 3;
  currentCase = "desktop";
  // Entered before any window is made, so that the host window is created on this desktop.
  HDESK own = test::enterOwnDesktop("dinput-wine-test");
  if (!CHECK(own != nullptr)) return 1;
  if (!loadScriptedDinput()) {
    std::printf("dinput_wine_test: %d checks, %d failed\n", checks, failures);
    return 1;
  }
  try {
    // Must run before the host window exists, as it tests what the unit does without one.
    noWindow(path);
    currentCase = "host window";
    hostWindow = test::makeHostWindow();
    if (CHECK(hostWindow != nullptr)) {
      opensReadsAndCloses(path, print);
      failingSteps(path);
      whichJoystick(path);
      script(path, print);
      // The window goes before the desktop that it lives on is closed.
      DestroyWindow(hostWindow);
    }
    CloseDesktop(own);
  } catch (const std::exception& e) {
    std::printf("dinput_wine_test: %s\n", e.what());
    return 1;
  }
  std::printf("dinput_wine_test: %d checks, %d failed\n", checks, failures);
  return failures == 0 ? 0 : 1;
}
