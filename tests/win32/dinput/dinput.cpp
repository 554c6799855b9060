// The scripted dinput.dll (scripted_dinput.h): static objects behind the
// three interfaces, each call recorded first and then answered from the
// script or by the device's rules.

#include <cstring>
#include <iterator>

#include "tests/win32/dinput/scripted_dinput.h"

using scripted_dinput::Call;
using scripted_dinput::Interface;
using scripted_dinput::kDeadObject;
using scripted_dinput::Method;
using scripted_dinput::Record;

// Stands in for DirectInput with static objects whose state lives almost wholly in one exported
// record. A test program finds that record by name, writes the script into it (attached joysticks,
// joystick state, faults) and reads the calls back from it. A supported call is first appended by
// record(), then offered to scripted(), and only then judged by the device's own rules; done() or
// answered() stores the result in the same entry. DirectInputCreateA hands out the input object,
// its CreateDevice starts the first object of a joystick, and QueryInterface on that reaches the
// second. The reference counts sit in the record too, so a test can see what is still open.
extern "C" __declspec(dllexport) Record ScriptedDinput;
// Constant initialisation puts the size in place before any code of the DLL runs. A program that
// looks the record up compares this size with its own sizeof(Record), which catches two builds
// that disagree on the layout.
constinit Record ScriptedDinput = [] {
  Record r{};
  r.size = sizeof(Record);
  return r;
}();

namespace {

Record& rec = ScriptedDinput;

// The main type goes in the low byte and the subtype in the byte above it, as dwDevType is laid
// out.
constexpr DWORD kDeviceType = DIDEVTYPE_JOYSTICK | (DIDEVTYPEJOYSTICK_TRADITIONAL << 8);
// DirectInput's predefined properties are small integers dressed up as GUID references. They are
// told apart by address and must not be dereferenced.
constexpr std::uintptr_t kRangeProperty = 4;  // DIPROP_RANGE
// The 80 bytes are six axes, two sliders and four hats of 4 bytes each, then 32 one-byte buttons:
// 24 + 8 + 16 + 32.
static_assert(sizeof(DIJOYSTATE) == 80 && sizeof(DIPROPRANGE) == 24 && sizeof(DIPROPHEADER) == 16);

// EnumDevices picks the size of its offers by this, so the latest successful creation decides for
// everyone who holds the input object.
std::uint32_t version = 0;  // as DirectInputCreateA was given it

// Appends an entry and returns it for the caller to fill in. Once the array is full, the calls
// share one overflow entry that no reader sees. The total still goes up, so a total above stored
// tells that calls were lost. A device of -1 means the call belongs to no joystick yet.
Call& record(Method method, Interface via, int device) {
  static Call overflow;
  ++rec.total;
  Call& c = rec.stored < scripted_dinput::kMaxCalls ? rec.calls[rec.stored++] : overflow;
  c = Call{};
  c.method = method;
  c.via = via;
  c.device = static_cast<std::int8_t>(device);
  return c;
}

// The scripted answer for this call, if one is due.
bool scripted(Method method, Interface via, HRESULT* result) {
  // The slots are tried in order and the first one due answers. With times 1 and after 2, two
  // matching calls pass, the third gets the result, and the slot is then spent. A later slot does
  // not count down on a call that an earlier one has answered.
  for (scripted_dinput::Fault& f : rec.faults) {
    // A times of 0 marks an empty or spent slot, and a negative one never runs out. A fault whose
    // interface is none matches the method on whichever interface it is called.
    if (f.times == 0 || f.method != method || (f.via != Interface::none && f.via != via)) continue;
    if (f.after > 0) {
      --f.after;
      continue;
    }
    if (f.times > 0) --f.times;
    *result = f.result;
    return true;
  }
  return false;
}

// Joysticks are attached from index 0 upwards, so lowering the count unplugs the highest one
// first: with a count of 1, joystick 0 is there and joystick 1 is not.
bool attached(int device) { return device < rec.attached; }

// The two interfaces of a joystick share one Device, so its acquisition, window and ranges must
// outlast whichever is released first. They are wiped when both counts are zero, which is also
// what lets CreateDevice hand the joystick out again.
void forget(scripted_dinput::Device& d) {
  if (d.refs == 0 && d.refs2 == 0) d = scripted_dinput::Device{};
}

// Axis slot of an offset in the format set, or -1.
int axisSlot(DWORD offset) {
  // Axes are 4 bytes each from offset 0, so offset 8 is slot 2 and offset 20 is slot 5. An offset
  // such as 6 falls between two axes and is refused.
  if (offset % 4 != 0 || offset / 4 >= scripted_dinput::kAxisSlots) return -1;
  // The recorded count is the caller's own and may exceed the entries kept, so the search is
  // limited to what was stored.
  const std::uint32_t n = rec.format.objects < scripted_dinput::kMaxFormatObjects
                              ? rec.format.objects
                              : scripted_dinput::kMaxFormatObjects;
  for (std::uint32_t i = 0; i < n; ++i) {
    const scripted_dinput::FormatObject& o = rec.format.object[i];
    if (o.offset == offset && (o.type & DIDFT_AXIS) != 0) return static_cast<int>(offset / 4);
  }
  return -1;
}

// Gives the axes the range they have until SetProperty changes it.
void resetRanges(scripted_dinput::Device& d) {
  for (int i = 0; i < scripted_dinput::kAxisSlots; ++i) {
    d.minimum[i] = 0;
    d.maximum[i] = 65535;
  }
}

// One object of a joystick: its first interface, or its second. Both carry
// every method of IDirectInputDevice2A; the first is handed out as
// IDirectInputDeviceA.
class DeviceObject final : public IDirectInputDevice2A {
 public:
  // An object is no more than a pair of keys: the index picks the Device in the record, and the
  // interface picks which of its two counts this object lives by.
  constexpr DeviceObject(int index, Interface via) : index_(index), via_(via) {}

  // Expects a Device that CreateDevice has just wiped, and gives it the caller's first reference.
  // The cast to the base interface comes before the conversion to void pointer because
  // CreateDevice casts back to exactly that type.
  void* created() {
    resetRanges(device());
    device().refs = 1;
    return static_cast<IDirectInputDeviceA*>(this);
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  // A call on an object without references is recorded as kDeadObject and leaves the count alone,
  // so use after the last release shows up in the record. The script is not asked here or in
  // Release.
  ULONG STDMETHODCALLTYPE AddRef() override {
    Call& c = begin(Method::addRef);
    if (!live()) {
      done(c, kDeadObject);
      return 0;
    }
    c.refs = ++refs();
    return c.refs;
  }
  ULONG STDMETHODCALLTYPE Release() override {
    Call& c = begin(Method::release);
    if (!live()) {
      done(c, kDeadObject);
      return 0;
    }
    // The entry takes the count before forget() may wipe the Device that holds it.
    c.refs = --refs();
    forget(device());  // the last reference of either object
    return c.refs;
  }

  // The methods answered by unsupported() record their name but none of their arguments, and they
  // never ask the script, so a fault set for one of them does not fire.
  HRESULT STDMETHODCALLTYPE GetCapabilities(LPDIDEVCAPS) override {
    return unsupported(Method::getCapabilities);
  }
  HRESULT STDMETHODCALLTYPE EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA, LPVOID, DWORD) override {
    return unsupported(Method::enumObjects);
  }
  HRESULT STDMETHODCALLTYPE GetProperty(REFGUID, LPDIPROPHEADER) override {
    return unsupported(Method::getProperty);
  }

  // The arguments are recorded before anything is judged, so a scripted or refused call still
  // shows what was passed. An accepted range is stored and nothing more: GetDeviceState does not
  // scale by it, so the script must supply axis values that already fit.
  HRESULT STDMETHODCALLTYPE SetProperty(REFGUID property, LPCDIPROPHEADER header) override {
    Call& c = begin(Method::setProperty);
    c.property = reinterpret_cast<std::uintptr_t>(&property);
    if (header != nullptr) {
      c.size = header->dwSize;
      c.headerSize = header->dwHeaderSize;
      c.object = header->dwObj;
      c.how = header->dwHow;
      // The limits are read only if the caller's size covers them; a bare header would be overrun.
      if (header->dwSize >= sizeof(DIPROPRANGE)) {
        const auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
        c.minimum = range->lMin;
        c.maximum = range->lMax;
      }
    }
    HRESULT result;
    // The script comes before the check for a live object and before all rules, so a fault decides
    // the result whatever state the device is in.
    if (answered(c, &result)) return result;
    if (!live()) return done(c, kDeadObject);
    if (c.property != kRangeProperty) return done(c, DIERR_UNSUPPORTED);
    // The size test must precede the comparison of the limits, which were read only from a large
    // enough structure. Limits of -8192 and 8192 pass, while 100 and 100 are refused as an empty
    // range.
    if (header == nullptr || header->dwSize != sizeof(DIPROPRANGE) ||
        header->dwHeaderSize != sizeof(DIPROPHEADER) || c.minimum >= c.maximum) {
      return done(c, DIERR_INVALIDPARAM);
    }
    if (device().acquired) return done(c, DIERR_ACQUIRED);
    // A range for the whole device goes to all slots and needs no data format.
    if (header->dwHow == DIPH_DEVICE && header->dwObj == 0) {
      for (int i = 0; i < scripted_dinput::kAxisSlots; ++i) {
        device().minimum[i] = c.minimum;
        device().maximum[i] = c.maximum;
      }
      return done(c, DI_OK);
    }
    if (header->dwHow != DIPH_BYOFFSET) return done(c, DIERR_INVALIDPARAM);
    // An offset has a meaning only within a data format, so before SetDataFormat no axis is found.
    const int slot = device().formatSet ? axisSlot(header->dwObj) : -1;
    if (slot < 0) return done(c, DIERR_OBJECTNOTFOUND);
    device().minimum[slot] = c.minimum;
    device().maximum[slot] = c.maximum;
    return done(c, DI_OK);
  }

  // A data format is required but a cooperative level is not. Being attached is checked before
  // being acquired, so a joystick unplugged while acquired answers kUnplugged and not DI_NOEFFECT.
  HRESULT STDMETHODCALLTYPE Acquire() override {
    Call& c = begin(Method::acquire);
    HRESULT result;
    if (answered(c, &result)) return result;
    if (!live()) return done(c, kDeadObject);
    if (!device().formatSet) return done(c, DIERR_INVALIDPARAM);
    if (!attached(index_)) return done(c, scripted_dinput::kUnplugged);
    if (device().acquired) return done(c, DI_NOEFFECT);
    device().acquired = true;
    return done(c, DI_OK);
  }

  HRESULT STDMETHODCALLTYPE Unacquire() override {
    Call& c = begin(Method::unacquire);
    HRESULT result;
    if (answered(c, &result)) return result;
    if (!live()) return done(c, kDeadObject);
    // DI_NOEFFECT is a success code, so an unneeded Unacquire does not count as a failure.
    if (!device().acquired) return done(c, DI_NOEFFECT);
    device().acquired = false;
    return done(c, DI_OK);
  }

  HRESULT STDMETHODCALLTYPE GetDeviceState(DWORD size, LPVOID buffer) override {
    Call& c = begin(Method::getDeviceState);
    c.size = size;
    c.pointer = buffer;
    HRESULT result;
    if (answered(c, &result)) {
      // A scripted loss must also drop the acquisition, as the unplugged case below does.
      // Otherwise the next read would succeed without a new Acquire.
      if (result == DIERR_INPUTLOST) device().acquired = false;
      return result;
    }
    if (!live()) return done(c, kDeadObject);
    // The size must be the one given with the data format, not merely large enough for it.
    if (buffer == nullptr || !device().formatSet || size != rec.format.dataSize) {
      return done(c, DIERR_INVALIDPARAM);
    }
    if (!device().acquired) return done(c, DIERR_NOTACQUIRED);
    // The loss is reported once. The next read finds the device not acquired and answers
    // DIERR_NOTACQUIRED, and Acquire answers kUnplugged until the joystick is back.
    if (!attached(index_)) {
      device().acquired = false;
      return done(c, DIERR_INPUTLOST);
    }
    // The format may ask for more than the 80 bytes of a DIJOYSTATE. With a data size of 84 the
    // last four bytes stay zero.
    std::memset(buffer, 0, size);
    std::memcpy(buffer, &rec.state, size < sizeof rec.state ? size : sizeof rec.state);
    return done(c, DI_OK);
  }

  HRESULT STDMETHODCALLTYPE GetDeviceData(DWORD, LPDIDEVICEOBJECTDATA, LPDWORD, DWORD) override {
    return unsupported(Method::getDeviceData);
  }

  HRESULT STDMETHODCALLTYPE SetDataFormat(LPCDIDATAFORMAT format) override {
    Call& c = begin(Method::setDataFormat);
    HRESULT result;
    if (answered(c, &result)) return result;
    if (!live()) return done(c, kDeadObject);
    if (format == nullptr || format->dwSize != sizeof(DIDATAFORMAT) ||
        format->dwObjSize != sizeof(DIOBJECTDATAFORMAT) || format->dwDataSize % 4 != 0 ||
        (format->dwNumObjs != 0 && format->rgodf == nullptr)) {
      return done(c, DIERR_INVALIDPARAM);
    }
    if (device().acquired) return done(c, DIERR_ACQUIRED);
    // The format is kept once for the whole record, not per joystick, so the latest call replaces
    // it for both. The devices keep only the flag that they have one.
    scripted_dinput::Format& f = rec.format;
    f = scripted_dinput::Format{};
    f.size = format->dwSize;
    f.objectSize = format->dwObjSize;
    f.flags = format->dwFlags;
    f.dataSize = format->dwDataSize;
    // The full count is kept even if the loop below stores fewer objects.
    f.objects = format->dwNumObjs;
    for (DWORD i = 0; i < format->dwNumObjs && i < scripted_dinput::kMaxFormatObjects; ++i) {
      const DIOBJECTDATAFORMAT& o = format->rgodf[i];
      f.object[i].hasGuid = o.pguid != nullptr;
      // The GUID is copied by value, so the record does not depend on the caller's memory
      // afterwards.
      if (o.pguid != nullptr) f.object[i].guid = *o.pguid;
      f.object[i].offset = o.dwOfs;
      f.object[i].type = o.dwType;
      f.object[i].flags = o.dwFlags;
    }
    device().formatSet = true;
    return done(c, DI_OK);
  }

  HRESULT STDMETHODCALLTYPE SetEventNotification(HANDLE) override {
    return unsupported(Method::setEventNotification);
  }

  HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) override {
    Call& c = begin(Method::setCooperativeLevel);
    c.pointer = window;
    c.flags = flags;
    HRESULT result;
    if (answered(c, &result)) return result;
    if (!live()) return done(c, kDeadObject);
    // One flag of each pair is required. 0x0A splits into access 2 and focus 8 and passes; 0x03
    // has both access flags and no focus, and is refused.
    const DWORD access = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
    const DWORD focus = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
    if ((flags & ~DWORD{0x0F}) != 0 || access == 0 ||
        access == (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE) || focus == 0 ||
        focus == (DISCL_FOREGROUND | DISCL_BACKGROUND)) {
      return done(c, DIERR_INVALIDPARAM);
    }
    // A null or destroyed window is refused after the flags are judged, so bad flags win over a
    // bad window.
    if (window == nullptr || !IsWindow(window)) return done(c, E_HANDLE);
    if (device().acquired) return done(c, DIERR_ACQUIRED);
    device().window = window;
    device().cooperation = flags;
    return done(c, DI_OK);
  }

  HRESULT STDMETHODCALLTYPE GetObjectInfo(LPDIDEVICEOBJECTINSTANCEA, DWORD, DWORD) override {
    return unsupported(Method::getObjectInfo);
  }
  HRESULT STDMETHODCALLTYPE GetDeviceInfo(LPDIDEVICEINSTANCEA) override {
    return unsupported(Method::getDeviceInfo);
  }
  HRESULT STDMETHODCALLTYPE RunControlPanel(HWND, DWORD) override {
    return unsupported(Method::runControlPanel);
  }
  HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE, DWORD, REFGUID) override {
    return unsupported(Method::initialize);
  }
  HRESULT STDMETHODCALLTYPE CreateEffect(REFGUID, LPCDIEFFECT, LPDIRECTINPUTEFFECT* out,
                                         LPUNKNOWN) override {
    // The caller's pointer is cleared even though no effect is ever made.
    if (out != nullptr) *out = nullptr;
    return unsupported(Method::createEffect);
  }
  HRESULT STDMETHODCALLTYPE EnumEffects(LPDIENUMEFFECTSCALLBACKA, LPVOID, DWORD) override {
    return unsupported(Method::enumEffects);
  }
  HRESULT STDMETHODCALLTYPE GetEffectInfo(LPDIEFFECTINFOA, REFGUID) override {
    return unsupported(Method::getEffectInfo);
  }
  HRESULT STDMETHODCALLTYPE GetForceFeedbackState(LPDWORD) override {
    return unsupported(Method::getForceFeedbackState);
  }
  HRESULT STDMETHODCALLTYPE SendForceFeedbackCommand(DWORD) override {
    return unsupported(Method::sendForceFeedbackCommand);
  }
  HRESULT STDMETHODCALLTYPE EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID,
                                                     DWORD) override {
    return unsupported(Method::enumCreatedEffectObjects);
  }
  HRESULT STDMETHODCALLTYPE Escape(LPDIEFFESCAPE) override { return unsupported(Method::escape); }

  // Polling does not look at whether the joystick is attached, so an unplugged one is first
  // noticed by GetDeviceState.
  HRESULT STDMETHODCALLTYPE Poll() override {
    Call& c = begin(Method::poll);
    HRESULT result;
    if (answered(c, &result)) {
      if (result == DIERR_INPUTLOST) device().acquired = false;
      return result;
    }
    if (!live()) return done(c, kDeadObject);
    return done(c, device().acquired ? DI_OK : DIERR_NOTACQUIRED);
  }

  HRESULT STDMETHODCALLTYPE SendDeviceData(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD, DWORD) override {
    return unsupported(Method::sendDeviceData);
  }

 private:
  scripted_dinput::Device& device() const { return rec.devices[index_]; }
  // Each interface counts its own references, so one can be dead while the other still works.
  std::uint32_t& refs() const { return via_ == Interface::device ? device().refs : device().refs2; }
  bool live() const { return refs() > 0; }
  Call& begin(Method method) const { return record(method, via_, index_); }
  static HRESULT done(Call& c, HRESULT result) {
    c.result = result;
    return result;
  }
  // Passes this object's interface on, so that a fault can hit one interface of a joystick and
  // spare the other.
  bool answered(Call& c, HRESULT* result) const {
    if (!scripted(c.method, via_, result)) return false;
    c.result = *result;
    return true;
  }
  HRESULT unsupported(Method method) const { return done(begin(method), DIERR_UNSUPPORTED); }

  int index_;
  Interface via_;
};

// Each entry's place must equal its index, because CreateDevice and QueryInterface find the
// objects by joystick number.
DeviceObject firstObjects[] = {{0, Interface::device}, {1, Interface::device}};
DeviceObject secondObjects[] = {{0, Interface::device2}, {1, Interface::device2}};
static_assert(std::size(firstObjects) == scripted_dinput::kMaxDevices);

// Defined down here because it needs both arrays. Either object can hand out either interface, and
// the reference is counted on the one handed out, not on the one asked.
HRESULT STDMETHODCALLTYPE DeviceObject::QueryInterface(REFIID iid, void** out) {
  Call& c = begin(Method::queryInterface);
  c.guid = iid;
  if (out != nullptr) *out = nullptr;
  HRESULT result;
  if (answered(c, &result)) return result;
  if (!live()) return done(c, kDeadObject);
  if (out == nullptr) return done(c, E_POINTER);
  if (IsEqualGUID(iid, IID_IDirectInputDevice2A)) {
    DeviceObject& second = secondObjects[index_];
    ++device().refs2;
    *out = static_cast<IDirectInputDevice2A*>(&second);
    return done(c, S_OK);
  }
  // IUnknown yields the first object whichever interface was asked, since COM compares that
  // pointer to tell whether two interfaces belong to one object.
  if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IDirectInputDeviceA)) {
    DeviceObject& first = firstObjects[index_];
    ++device().refs;
    *out = static_cast<IDirectInputDeviceA*>(&first);
    return done(c, S_OK);
  }
  return done(c, E_NOINTERFACE);
}

// Has no members of its own, as its count is in the record; that is why its helpers can be static.
class InputObject final : public IDirectInputA {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    Call& c = begin(Method::queryInterface);
    c.guid = iid;
    if (out != nullptr) *out = nullptr;
    HRESULT result;
    if (answered(c, &result)) return result;
    if (!live()) return done(c, kDeadObject);
    if (out == nullptr) return done(c, E_POINTER);
    if (!IsEqualGUID(iid, IID_IUnknown) && !IsEqualGUID(iid, IID_IDirectInputA)) {
      return done(c, E_NOINTERFACE);
    }
    ++rec.inputRefs;
    *out = this;
    return done(c, S_OK);
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    Call& c = begin(Method::addRef);
    if (!live()) {
      done(c, kDeadObject);
      return 0;
    }
    c.refs = ++rec.inputRefs;
    return c.refs;
  }
  ULONG STDMETHODCALLTYPE Release() override {
    Call& c = begin(Method::release);
    if (!live()) {
      done(c, kDeadObject);
      return 0;
    }
    c.refs = --rec.inputRefs;
    return c.refs;
  }

  HRESULT STDMETHODCALLTYPE CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICEA* out,
                                         LPUNKNOWN outer) override {
    Call& c = begin(Method::createDevice);
    c.guid = instance;
    c.outer = outer != nullptr;
    if (out != nullptr) *out = nullptr;
    HRESULT result;
    if (answered(c, &result)) return result;
    if (!live()) return done(c, kDeadObject);
    if (out == nullptr) return done(c, E_POINTER);
    if (outer != nullptr) return done(c, DIERR_NOAGGREGATION);
    int index = -1;
    // Only attached joysticks are known by their GUID. The second bound holds even if the script
    // sets a count above the number of devices.
    for (int i = 0; i < rec.attached && i < scripted_dinput::kMaxDevices; ++i) {
      if (IsEqualGUID(instance, scripted_dinput::joystickInstance(i))) index = i;
    }
    if (index < 0) return done(c, DIERR_DEVICENOTREG);
    // Until here the entry says -1, so a creation that the script fails names its joystick by GUID
    // alone.
    c.device = static_cast<std::int8_t>(index);
    scripted_dinput::Device& d = rec.devices[index];
    // One object per joystick at a time: enough for a caller that keeps one.
    if (d.refs != 0 || d.refs2 != 0) return done(c, DIERR_OUTOFMEMORY);
    d = scripted_dinput::Device{};
    *out = static_cast<LPDIRECTINPUTDEVICEA>(firstObjects[index].created());
    return done(c, DI_OK);
  }

  HRESULT STDMETHODCALLTYPE EnumDevices(DWORD type, LPDIENUMDEVICESCALLBACKA callback,
                                        LPVOID context, DWORD flags) override {
    // Recorded before the offers, so that the calls made from the callback
    // follow it.
    Call& c = begin(Method::enumDevices);
    c.type = type;
    c.flags = flags;
    c.pointer = context;
    c.callback = callback != nullptr;
    HRESULT result;
    if (answered(c, &result)) return result;
    if (!live()) return done(c, kDeadObject);
    if (callback == nullptr || (flags & ~DWORD{DIEDFL_ATTACHEDONLY | DIEDFL_FORCEFEEDBACK}) != 0 ||
        type > DIDEVTYPE_JOYSTICK) {
      return done(c, DIERR_INVALIDPARAM);
    }
    // The result is stored before the callbacks run. Calls made inside them go through record()
    // again and, once the array is full, would reuse this very entry.
    done(c, DI_OK);
    // Only joysticks, none with force feedback.
    if ((type != 0 && type != DIDEVTYPE_JOYSTICK) || (flags & DIEDFL_FORCEFEEDBACK) != 0)
      return DI_OK;
    for (int i = 0; i < rec.attached && i < scripted_dinput::kMaxDevices; ++i) {
      DIDEVICEINSTANCEA offer{};
      // A caller of an older version gets the shorter structure size: 0x0300 is offered the
      // DirectX 3 size, 0x0500 the full one.
      offer.dwSize = version >= 0x0500 ? sizeof(DIDEVICEINSTANCEA) : sizeof(DIDEVICEINSTANCE_DX3A);
      offer.guidInstance = scripted_dinput::joystickInstance(i);
      offer.guidProduct = scripted_dinput::joystickInstance(0x100);
      offer.dwDevType = kDeviceType;
      std::strcpy(offer.tszInstanceName, "Scripted joystick");
      std::strcpy(offer.tszProductName, "Scripted joystick");
      // A callback that stops early ends the offers, and the enumeration still counts as a
      // success.
      if (callback(&offer, context) != DIENUM_CONTINUE) break;
    }
    return DI_OK;
  }

  HRESULT STDMETHODCALLTYPE GetDeviceStatus(REFGUID) override {
    return unsupported(Method::getDeviceStatus);
  }
  HRESULT STDMETHODCALLTYPE RunControlPanel(HWND, DWORD) override {
    return unsupported(Method::runControlPanel);
  }
  HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE, DWORD) override {
    return unsupported(Method::initialize);
  }

 private:
  static bool live() { return rec.inputRefs > 0; }
  static Call& begin(Method method) { return record(method, Interface::input, -1); }
  static HRESULT done(Call& c, HRESULT result) {
    c.result = result;
    return result;
  }
  static bool answered(Call& c, HRESULT* result) {
    if (!scripted(c.method, Interface::input, result)) return false;
    c.result = *result;
    return true;
  }
  static HRESULT unsupported(Method method) { return done(begin(method), DIERR_UNSUPPORTED); }
};

InputObject input;

}  // namespace

// The one function the module imports. There is no object yet, so the script is asked for
// Interface::none and the results are stored in the entry directly.
extern "C" __declspec(dllexport) HRESULT WINAPI
    DirectInputCreateA(HINSTANCE instance, DWORD requested, LPDIRECTINPUTA* out, LPUNKNOWN outer) {
  Call& c = record(Method::directInputCreate, Interface::none, -1);
  c.version = requested;
  c.pointer = instance;
  c.outer = outer != nullptr;
  if (out != nullptr) *out = nullptr;
  HRESULT result;
  if (scripted(Method::directInputCreate, Interface::none, &result)) return c.result = result;
  if (out == nullptr) return c.result = E_POINTER;
  if (outer != nullptr) return c.result = DIERR_NOAGGREGATION;
  if (instance == nullptr) return c.result = DIERR_INVALIDPARAM;
  // Versions from 0x0300 to 0x0700 are accepted. 0x0500 passes, while 0x0800 is refused as newer
  // than this DLL.
  if (requested < 0x0300) return c.result = DIERR_OLDDIRECTINPUTVERSION;
  if (requested > 0x0700) return c.result = DIERR_BETADIRECTINPUTVERSION;
  // One input object: a second creation hands out the same one.
  version = requested;
  // A repeated creation adds a reference to the shared object, so it needs a Release of its own.
  ++rec.inputRefs;
  *out = &input;
  return c.result = DI_OK;
}
