/*
 * Checks the platform layer against the rig's substitutes: windows announced by name, libraries
 * loaded through a probe module, and joysticks from evdev or from a script. The window registry
 * outlives a single test, so tests that fill it also withdraw their names. A scripted joystick
 * takes over as provider for as long as its object lives. Reading it goes from an input to a
 * device, then to the device's second handle, and needs a data format and an acquire before state
 * comes back.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/evdev.h"
#include "platform/platform.h"
#include "rig/platform_side/host_registry.h"
#include "rig/platform_side/scripted_joystick.h"

namespace {

using rig::platform_side::JoyOp;
using rig::platform_side::ScriptedJoystick;

// ------------------------------------------------------------ host window

TEST(HostWindow, FoundByTheAnnouncedClass) {
  // Made-up addresses, only compared here and not read through.
  void* const main = reinterpret_cast<void*>(0x100);
  void* const other = reinterpret_cast<void*>(0x200);
  EXPECT_EQ(platform::findHostWindow("FS98MAIN"), nullptr);
  ASSERT_TRUE(rig::platform_side::announceHostWindow("FS98MAIN", main));
  ASSERT_TRUE(rig::platform_side::announceHostWindow("Other", other));
  EXPECT_EQ(platform::findHostWindow("FS98MAIN"), main);
  EXPECT_EQ(platform::findHostWindow("Other"), other);
  // Names match in full and with their case: neither other capitals nor a leading part will do.
  EXPECT_EQ(platform::findHostWindow("fs98main"), nullptr);
  EXPECT_EQ(platform::findHostWindow("FS98"), nullptr);
  EXPECT_EQ(platform::findHostWindow(nullptr), nullptr);
  // Announced again: the new handle.
  ASSERT_TRUE(rig::platform_side::announceHostWindow("FS98MAIN", other));
  EXPECT_EQ(platform::findHostWindow("FS98MAIN"), other);
  // Announcing null withdraws the name. Without this the entries would still take up slots in the
  // test that fills the registry.
  ASSERT_TRUE(rig::platform_side::announceHostWindow("FS98MAIN", nullptr));
  ASSERT_TRUE(rig::platform_side::announceHostWindow("Other", nullptr));
  EXPECT_EQ(platform::findHostWindow("FS98MAIN"), nullptr);
  EXPECT_EQ(platform::findHostWindow("Other"), nullptr);
}

// Relies on an empty registry at the start: eight names fit, the ninth is refused, and once the
// eight are withdrawn it is accepted.
TEST(HostWindow, RegistryHasEightSlotsAndShortNames) {
  // A name of 64 characters is too long, and an empty one is refused as well.
  EXPECT_FALSE(rig::platform_side::announceHostWindow(std::string(64, 'x').c_str(),
                                                  reinterpret_cast<void*>(1)));
  EXPECT_FALSE(rig::platform_side::announceHostWindow("", reinterpret_cast<void*>(1)));
  // The handles start at 1, since null would withdraw a name instead of adding it; class7
  // therefore has handle 8.
  for (int i = 0; i < 8; ++i) {
    EXPECT_TRUE(rig::platform_side::announceHostWindow(("class" + std::to_string(i)).c_str(),
                                                   reinterpret_cast<void*>(i + 1)));
  }
  EXPECT_FALSE(rig::platform_side::announceHostWindow("ninth", reinterpret_cast<void*>(9)));
  EXPECT_EQ(platform::findHostWindow("class7"), reinterpret_cast<void*>(8));
  for (int i = 0; i < 8; ++i) {
    rig::platform_side::announceHostWindow(("class" + std::to_string(i)).c_str(), nullptr);
  }
  EXPECT_TRUE(rig::platform_side::announceHostWindow("ninth", reinterpret_cast<void*>(9)));
  rig::platform_side::announceHostWindow("ninth", nullptr);
}

// -------------------------------------------------------------- libraries

class Libraries : public ::testing::Test {
 protected:
  // The loading functions are called inside the probe, so the module whose folder is searched is
  // the probe and not the test program. If the probe cannot be opened the constructor throws, and
  // GoogleTest fails the test without running its body.
  Libraries() {
    probe = dlopen(PROBE_DIR "/platform_probe.so", RTLD_NOW | RTLD_LOCAL);
    if (probe == nullptr) throw std::runtime_error(dlerror());
    load = reinterpret_cast<void* (*)(const char*)>(dlsym(probe, "probeLoad"));
    release = reinterpret_cast<void (*)(void*)>(dlsym(probe, "probeFree"));
  }
  // The two function pointers lead into the probe and must not be used after this.
  ~Libraries() override { dlclose(probe); }
  // Gives -1 for a library without the function, which differs from the companion's 7.
  static int idOf(void* library) {
    auto id = reinterpret_cast<int (*)()>(dlsym(library, "companionId"));
    return id != nullptr ? id() : -1;
  }
  void* probe;
  void* (*load)(const char*);
  void (*release)(void*);
};

TEST_F(Libraries, BareNameIsFoundBesideTheCallingModule) {
  // With RTLD_NOLOAD a handle comes back only for a library already in memory. Null here means the
  // loads below have to find the file themselves.
  ASSERT_EQ(dlopen("companion.so", RTLD_NOW | RTLD_NOLOAD), nullptr);
  for (const char* name : {"companion", "companion.so"}) {
    void* library = load(name);
    ASSERT_NE(library, nullptr) << name;
    EXPECT_EQ(idOf(library), 7) << name;
    release(library);
  }
}

// The path is given without its suffix, so that is completed for names with a folder too.
TEST_F(Libraries, NameWithAFolderIsTakenAsItIs) {
  void* library = load(PROBE_DIR "/companion");
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(idOf(library), 7);
  release(library);
}

TEST_F(Libraries, MissingOrEmptyNamesGiveNull) {
  EXPECT_EQ(load("nothere"), nullptr);
  // Another suffix is not exchanged for the one in use here.
  EXPECT_EQ(load("companion.dll"), nullptr);
  EXPECT_EQ(load(""), nullptr);
  EXPECT_EQ(load(nullptr), nullptr);
  // Longer than a path may be, so it has to be refused and not cut to fit.
  EXPECT_EQ(load(std::string(PATH_MAX + 10, 'a').c_str()), nullptr);
  release(nullptr);
}

// The C library's maths library, asked for by its full versioned name and found without a folder
// being given.
TEST_F(Libraries, SystemLibrariesComeThroughTheUsualSearch) {
  void* library = load("libm.so.6");
  ASSERT_NE(library, nullptr);
  EXPECT_NE(dlsym(library, "cos"), nullptr);
  release(library);
}

// --------------------------------------------------------------- joystick

TEST(JoystickProvider, EvdevUnlessAScriptedJoystickIsThere) {
  // The addresses are compared, so each provider must hand out the same table on every call.
  EXPECT_EQ(&platform::joystickOps(), &platform::evdev::ops());
  {
    ScriptedJoystick stick;
    EXPECT_EQ(&platform::joystickOps(), &ScriptedJoystick::ops());
  }
  EXPECT_EQ(&platform::joystickOps(), &platform::evdev::ops());
}

// Counts through the context without checking it, so a null context will do only where no device
// is offered.
bool offerCounts(const platform::DeviceId*, void* context) {
  ++*static_cast<int*>(context);
  return true;
}

TEST(Evdev, FindsNoJoystickWithoutInputDevices) {
  struct stat info {};
  if (stat("/dev/input", &info) == 0) GTEST_SKIP() << "this machine has input devices";
  const platform::JoystickOps& ops = platform::evdev::ops();
  void* input = nullptr;
  ASSERT_EQ(ops.create(nullptr, platform::kInputVersion, &input), platform::kJoyOk);
  ASSERT_NE(input, nullptr);
  int offers = 0;
  EXPECT_EQ(ops.enumJoysticks(input, offerCounts, &offers), platform::kJoyOk);
  EXPECT_EQ(offers, 0);
  platform::DeviceId made{};
  // An identifier put together by hand, not one that was offered; creating a device from it has to
  // fail.
  std::memcpy(made.bytes + 8, "evdev", 5);
  // Starts as something other than null, so that the check below proves the failed call cleared
  // it.
  void* device = reinterpret_cast<void*>(1);
  EXPECT_LT(ops.createDevice(input, &made, &device), 0);
  EXPECT_EQ(device, nullptr);
  ops.releaseInput(input);
}

TEST(Evdev, AxesScaledIntoTheSetRange) {
  struct Case {
    std::int32_t value, rawMin, rawMax, minimum, maximum, scaled;
  };
  const Case cases[] = {
      {0, 0, 255, 0, 65535, 0},           {255, 0, 255, 0, 65535, 65535},
      {128, 0, 255, 0, 65535, 32896},     {-32768, -32768, 32767, -8192, 8192, -8192},
      {32767, -32768, 32767, -8192, 8192, 8192}, {0, -32768, 32767, -8192, 8192, 0},
      {512, 0, 1023, 0, 100, 50},         {2000, 0, 1023, 0, 100, 100},
      {-5, 0, 1023, 0, 100, 0},           {7, 5, 5, 0, 100, 0},
      {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::evdev::scaleAxis(c.value, c.rawMin, c.rawMax, c.minimum, c.maximum),
              c.scaled)
        << c.value << " of " << c.rawMin << ".." << c.rawMax;
  }
}

// Hundredths of a degree clockwise from up, with negative y as up; a centred hat gives all bits
// set. Only the signs count, so (5, -7) is the same as (1, -1), 4500.
TEST(Evdev, HatsAsPointOfViewAngles) {
  EXPECT_EQ(platform::evdev::povFromHat(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(platform::evdev::povFromHat(0, -1), 0u);
  EXPECT_EQ(platform::evdev::povFromHat(1, -1), 4500u);
  EXPECT_EQ(platform::evdev::povFromHat(1, 0), 9000u);
  EXPECT_EQ(platform::evdev::povFromHat(1, 1), 13500u);
  EXPECT_EQ(platform::evdev::povFromHat(0, 1), 18000u);
  EXPECT_EQ(platform::evdev::povFromHat(-1, 1), 22500u);
  EXPECT_EQ(platform::evdev::povFromHat(-1, 0), 27000u);
  EXPECT_EQ(platform::evdev::povFromHat(-1, -1), 31500u);
  EXPECT_EQ(platform::evdev::povFromHat(5, -7), 4500u);
}

// The scripted provider's own rules, which the module tests rely on.
TEST(ScriptedJoystick, AnswersAfterTheGivenCallsForTheGivenTimes) {
  ScriptedJoystick stick;
  const platform::JoystickOps& ops = ScriptedJoystick::ops();
  void* input = nullptr;
  // Fail twice, after one call has gone through: of the four calls below the second and third
  // fail. The failed call also leaves null in the handle.
  stick.answer(JoyOp::create, platform::kJoyFail, 2, 1);
  EXPECT_EQ(ops.create(nullptr, 0x500, &input), platform::kJoyOk);
  EXPECT_EQ(ops.create(nullptr, 0x500, &input), platform::kJoyFail);
  EXPECT_EQ(input, nullptr);
  EXPECT_EQ(ops.create(nullptr, 0x500, &input), platform::kJoyFail);
  EXPECT_EQ(ops.create(nullptr, 0x500, &input), platform::kJoyOk);
  EXPECT_EQ(stick.callCount(JoyOp::create), 4u);
  ASSERT_EQ(stick.calls().size(), 4u);
  EXPECT_EQ(stick.calls()[1].result, platform::kJoyFail);
}

TEST(ScriptedJoystick, HandlesDieWithTheirSource) {
  void* input = nullptr;
  {
    ScriptedJoystick first;
    ASSERT_EQ(ScriptedJoystick::ops().create(nullptr, 0x500, &input), platform::kJoyOk);
  }
  ScriptedJoystick second;
  second.attach();
  // The context is null, so the stale handle must be refused before any device is offered, or the
  // counting function would write through null.
  EXPECT_LT(ScriptedJoystick::ops().enumJoysticks(input, offerCounts, nullptr), 0);
  ScriptedJoystick::ops().releaseInput(input);
  // Both calls with the old handle are logged by the new source, the release too, and that one
  // also as a failure.
  ASSERT_EQ(second.calls().size(), 2u);
  EXPECT_LT(second.calls()[1].result, 0);
}

// Follows one device through its whole life: reads are refused until it has a data format and is
// acquired, and the two handles are released separately.
TEST(ScriptedJoystick, ReadsNeedAnAcquiredDevice) {
  ScriptedJoystick stick;
  stick.attach();
  const platform::JoystickOps& ops = ScriptedJoystick::ops();
  void* input = nullptr;
  ASSERT_EQ(ops.create(nullptr, 0x500, &input), platform::kJoyOk);
  platform::DeviceId id{};
  id.bytes[0] = 0;
  std::memcpy(id.bytes + 4, "scripted", 8);
  void* device = nullptr;
  ASSERT_EQ(ops.createDevice(input, &id, &device), platform::kJoyOk);
  void* second = nullptr;
  ASSERT_EQ(ops.queryDevice2(device, &second), platform::kJoyOk);
  platform::JoyState state{};
  EXPECT_EQ(ops.poll(second), rig::platform_side::kJoyNotAcquired);
  EXPECT_EQ(ops.getState(device, sizeof state, &state), rig::platform_side::kJoyNotAcquired);
  EXPECT_LT(ops.acquire(device), 0);  // no data format yet
  ASSERT_EQ(ops.setDataFormat(device), platform::kJoyOk);
  ASSERT_EQ(ops.acquire(device), platform::kJoyOk);
  platform::JoyState given{};
  given.z = 42;
  stick.setState(given);
  // Acquired through the first handle, polled through the second: both stand for the same device.
  EXPECT_EQ(ops.poll(second), platform::kJoyOk);
  EXPECT_EQ(ops.getState(device, sizeof state, &state), platform::kJoyOk);
  EXPECT_EQ(state.z, 42);
  // The size has to be that of the state structure; another one is refused.
  EXPECT_LT(ops.getState(device, 40, &state), 0);
  // The second handle stays open when the first is released, and the source counts no device as
  // open only after both are gone.
  ops.releaseDevice(device);
  EXPECT_TRUE(stick.secondOpen());
  EXPECT_LT(ops.getState(device, sizeof state, &state), 0);  // that handle is gone
  ops.releaseDevice2(second);
  ops.releaseInput(input);
  EXPECT_FALSE(stick.secondOpen());
  EXPECT_EQ(stick.devicesOpen(), 0);
  EXPECT_FALSE(stick.inputOpen());
}

// The second object is built in the child process of the death test, so the first one here is left
// as it was; the text has to appear in what the child writes to stderr.
TEST(ScriptedJoystickDeathTest, OneAtATime) {
  ScriptedJoystick first;
  EXPECT_DEATH(ScriptedJoystick second, "a second one");
}

}  // namespace
