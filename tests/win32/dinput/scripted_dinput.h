// The scripted dinput.dll: a DirectInput 5 of our own that Wine loads in
// place of its own (WINEDLLOVERRIDES=dinput=n, the DLL beside the test
// program). It serves DirectInputCreateA and the IDirectInputA,
// IDirectInputDeviceA and IDirectInputDevice2A objects, records every call
// made on them with its arguments, and plays a scripted joystick.
//
// A test reaches the script and the record through the DLL's one other
// export, the data record ScriptedDinput:
//
//   HMODULE dll = LoadLibraryA("dinput.dll");   // before the module that imports it
//   auto* di = reinterpret_cast<scripted_dinput::Record*>(GetProcAddress(dll, "ScriptedDinput"));
//   di->attached = 1;
//   di->state.lY = -8192;                        // what GetDeviceState hands out
//   di->fail(Method::poll, Interface::device2);  // the next Poll fails
//
// Behaviour, as DirectInput's: EnumDevices offers the `attached` joysticks;
// each can be created once at a time; QueryInterface gives the second
// interface of a live device; SetProperty takes only the range property of
// an axis of the data format set; Acquire needs a data format and an
// attached device; Poll and GetDeviceState need an acquired device; a
// detached device loses its input at GetDeviceState and cannot be acquired
// until attached again. GetDeviceState copies `state` as it stands: give the
// values in the ranges the caller set. Calls on an object already released
// answer kDeadObject. Nothing is allocated; one caller at a time.
#pragma once

#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0500
#endif
#include <dinput.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace scripted_dinput {

// DirectInputCreateA and every method of the three interfaces, in vtable
// order after the three of IUnknown.
enum class Method : std::uint8_t {
  directInputCreate,
  queryInterface,
  addRef,
  release,
  // IDirectInputA
  createDevice,
  enumDevices,
  getDeviceStatus,
  runControlPanel,
  initialize,
  // IDirectInputDeviceA
  getCapabilities,
  enumObjects,
  getProperty,
  setProperty,
  acquire,
  unacquire,
  getDeviceState,
  getDeviceData,
  setDataFormat,
  setEventNotification,
  setCooperativeLevel,
  getObjectInfo,
  getDeviceInfo,
  // IDirectInputDevice2A
  createEffect,
  enumEffects,
  getEffectInfo,
  getForceFeedbackState,
  sendForceFeedbackCommand,
  enumCreatedEffectObjects,
  escape,
  poll,
  sendDeviceData,
};

// The object a call came through.
enum class Interface : std::uint8_t { none, input, device, device2 };

inline constexpr HRESULT kDeadObject = E_UNEXPECTED;
// Acquire of a joystick that is not plugged in.
inline constexpr HRESULT kUnplugged = static_cast<HRESULT>(DIERR_UNPLUGGED);
inline constexpr int kMaxDevices = 2;
inline constexpr std::size_t kMaxCalls = 512;
inline constexpr std::size_t kMaxFormatObjects = 64;
inline constexpr int kAxisSlots = 8;  // offsets 0 to 28 of the standard state

// One call as it was made, with its answer. Only the fields of its method
// are filled; the rest stay zero.
struct Call {
  Method method;
  Interface via;
  std::int8_t device;     // the device the object belongs to; -1 for the input object
  HRESULT result;         // Release and AddRef: S_OK, or kDeadObject
  std::uint32_t refs;     // AddRef, Release: references left
  std::uint32_t version;  // DirectInputCreateA
  std::uint32_t type;     // EnumDevices: device type
  std::uint32_t flags;    // EnumDevices, SetCooperativeLevel
  std::uint32_t size;     // GetDeviceState: buffer size; SetProperty: header dwSize
  std::uint32_t headerSize, object, how;  // SetProperty's header
  std::int32_t minimum, maximum;          // SetProperty: the range
  std::uintptr_t property;  // SetProperty: the property's identifier (DIPROP_RANGE is 4)
  const void* pointer;      // DirectInputCreateA: instance; SetCooperativeLevel: window;
                            // EnumDevices: context; GetDeviceState: buffer
  bool callback;            // EnumDevices: a callback was given
  bool outer;               // DirectInputCreateA, CreateDevice: an outer object was given
  GUID guid;                // CreateDevice: instance; QueryInterface: interface
};

// A data format as SetDataFormat was given it, the objects' GUIDs copied.
struct FormatObject {
  GUID guid;
  bool hasGuid;
  std::uint32_t offset, type, flags;
};
struct Format {
  std::uint32_t size, objectSize, flags, dataSize, objects;
  FormatObject object[kMaxFormatObjects];  // the first kMaxFormatObjects
};

// One joystick as its objects hold it.
struct Device {
  std::uint32_t refs;   // the IDirectInputDeviceA object
  std::uint32_t refs2;  // the IDirectInputDevice2A object
  bool formatSet;
  bool acquired;
  HWND window;                // as SetCooperativeLevel last took it
  std::uint32_t cooperation;  // 0: never set
  LONG minimum[kAxisSlots];   // axis ranges by offset / 4
  LONG maximum[kAxisSlots];
};

// The next `after` calls of `method` through `via` (none: through any
// object) are served as usual, then `times` calls (every later one when
// negative) answer `result` and do nothing else; a lost input answered by
// GetDeviceState drops the acquisition, as a real loss does.
struct Fault {
  Method method;
  Interface via;
  int after;
  int times;  // 0: the slot is free
  HRESULT result;
};
inline constexpr int kMaxFaults = 8;

struct Record {
  std::uint32_t size;  // sizeof(Record) as the DLL was built
  // The script.
  int attached;  // joysticks plugged in, 0 to kMaxDevices
  DIJOYSTATE state;
  Fault faults[kMaxFaults];
  // What was done.
  Call calls[kMaxCalls];
  std::size_t stored;  // calls in `calls`
  std::size_t total;   // calls made, also beyond kMaxCalls
  Format format;       // the last format SetDataFormat was given
  std::uint32_t inputRefs;
  Device devices[kMaxDevices];

  // Fails the next call (or `times` calls, after `after` served ones).
  bool fail(Method method, Interface via, HRESULT result = E_FAIL, int times = 1, int after = 0) {
    for (Fault& f : faults) {
      if (f.times == 0) {
        f = Fault{method, via, after, times, result};
        return true;
      }
    }
    return false;
  }
  void clearCalls() {
    stored = 0;
    total = 0;
  }
};

// The instance identifier EnumDevices gives joystick `index`.
inline GUID joystickInstance(int index) {
  GUID g = {0x5C71D000u + static_cast<unsigned long>(index),
            0x4A11,
            0x11D0,
            {0x8F, 0x1E, 0x00, 0x53, 0x43, 0x52, 0x50, 0x54}};
  return g;
}

}  // namespace scripted_dinput
