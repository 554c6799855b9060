// The real DirectInput, interface version 0x0500, behind the JoystickOps
// table. Each operation is the one COM call of the same name.

#define DIRECTINPUT_VERSION 0x0500
#include <windows.h>
#include <dinput.h>

#include <cstring>

#include "platform/joystick.h"

namespace platform {
namespace {

// Passes each table operation on to the COM object behind an opaque handle and returns the HRESULT
// unchanged as a JoyResult. No state is kept here: the caller owns what create, createDevice and
// queryDevice2 hand out and ends each with its own release. These assertions let state buffers,
// device identifiers and the input-lost code cross over without conversion.
static_assert(sizeof(DIJOYSTATE) == sizeof(JoyState));
static_assert(sizeof(DeviceId) == sizeof(GUID));
static_assert(DIDEVTYPE_JOYSTICK == 4 && DIEDFL_ATTACHEDONLY == 1);
static_assert(static_cast<JoyResult>(DIERR_INPUTLOST) == kJoyInputLost);

// A cast from void* checks and adjusts nothing, so a handle must come back as the interface type
// it was handed out as.
IDirectInputA* asInput(void* p) { return static_cast<IDirectInputA*>(p); }
IDirectInputDeviceA* asDevice(void* p) { return static_cast<IDirectInputDeviceA*>(p); }
IDirectInputDevice2A* asDevice2(void* p) { return static_cast<IDirectInputDevice2A*>(p); }

JoyResult create(void* instance, std::uint32_t version, void** out) {
  IDirectInputA* input = nullptr;
  // input starts null, so *out is null when the call fails without filling it.
  const HRESULT hr = DirectInputCreateA(static_cast<HINSTANCE>(instance), version, &input, nullptr);
  *out = input;
  return hr;
}

// Carries the caller's function and context through the single pointer that EnumDevices passes on.
// It can live on the stack because the callbacks run before EnumDevices returns.
struct Offer {
  DeviceOffer offer;
  void* context;
};

BOOL CALLBACK offerDevice(const DIDEVICEINSTANCEA* device, void* context) {
  const auto* o = static_cast<const Offer*>(context);
  // This copy ends with the callback, so an offer that needs the identifier later must copy it.
  DeviceId id;
  std::memcpy(id.bytes, &device->guidInstance, sizeof id.bytes);
  return o->offer(&id, o->context) ? DIENUM_CONTINUE : DIENUM_STOP;
}

JoyResult enumJoysticks(void* input, DeviceOffer offer, void* context) {
  Offer o{offer, context};
  return asInput(input)->EnumDevices(DIDEVTYPE_JOYSTICK, offerDevice, &o, DIEDFL_ATTACHEDONLY);
}

JoyResult createDevice(void* input, const DeviceId* id, void** out) {
  GUID guid;
  std::memcpy(&guid, id->bytes, sizeof guid);
  IDirectInputDeviceA* device = nullptr;
  const HRESULT hr = asInput(input)->CreateDevice(guid, &device, nullptr);
  *out = device;
  return hr;
}

JoyResult queryDevice2(void* joystick, void** out) {
  *out = nullptr;
  // Success adds a COM reference, so releaseDevice2 is due as well as releaseDevice.
  return asDevice(joystick)->QueryInterface(IID_IDirectInputDevice2A, out);
}

// This format fixes the DIJOYSTATE layout that getState fills and that setRange's offsets refer
// to.
JoyResult setDataFormat(void* joystick) { return asDevice(joystick)->SetDataFormat(&c_dfDIJoystick); }

JoyResult setCooperativeLevel(void* joystick, void* window, std::uint32_t flags) {
  return asDevice(joystick)->SetCooperativeLevel(static_cast<HWND>(window), flags);
}

JoyResult setRange(void* joystick, std::uint32_t offset, std::int32_t minimum,
                   std::int32_t maximum) {
  DIPROPRANGE range{};
  range.diph.dwSize = sizeof(DIPROPRANGE);
  range.diph.dwHeaderSize = sizeof(DIPROPHEADER);
  // With DIPH_BYOFFSET this is a byte offset into the data format: 8 is z, 20 is rz.
  range.diph.dwObj = offset;
  range.diph.dwHow = DIPH_BYOFFSET;
  range.lMin = minimum;
  range.lMax = maximum;
  static_assert(sizeof(DIPROPRANGE) == 24 && sizeof(DIPROPHEADER) == 16);
  return asDevice(joystick)->SetProperty(DIPROP_RANGE, &range.diph);
}

JoyResult acquire(void* joystick) { return asDevice(joystick)->Acquire(); }
JoyResult unacquire(void* joystick) { return asDevice(joystick)->Unacquire(); }
void releaseDevice(void* joystick) { asDevice(joystick)->Release(); }
void releaseDevice2(void* joystick2) { asDevice2(joystick2)->Release(); }
void releaseInput(void* input) { asInput(input)->Release(); }
JoyResult poll(void* joystick2) { return asDevice2(joystick2)->Poll(); }

JoyResult getState(void* joystick, std::uint32_t size, void* buffer) {
  return asDevice(joystick)->GetDeviceState(size, buffer);
}

// The order must follow JoystickOps: several neighbours share a signature, so a swap would still
// compile.
constexpr JoystickOps table = {
    create,   enumJoysticks, createDevice, queryDevice2,   setDataFormat, setCooperativeLevel,
    setRange, acquire,       unacquire,    releaseDevice,  releaseDevice2, releaseInput,
    poll,     getState,
};

}  // namespace

const JoystickOps& joystickOps() { return table; }

}  // namespace platform
