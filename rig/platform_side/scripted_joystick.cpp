// The scripted joystick the rig offers its modules in place of a real one.

#include "rig/platform_side/scripted_joystick.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rig/platform_side/host_registry.h"

namespace rig::platform_side {

using namespace platform;

const char* joyOpName(JoyOp op) {
  static constexpr const char* names[] = {
      "create",       "enumJoysticks", "createDevice",   "queryDevice2", "setDataFormat",
      "setCooperativeLevel", "setRange", "acquire",      "unacquire",    "releaseDevice",
      "releaseDevice2", "releaseInput", "poll",           "getState",
  };
  // A new operation without a name here stops the build; the order still has to match JoyOp by
  // hand, since the enum value is the index.
  static_assert(std::size(names) == kJoyOpCount);
  const auto index = static_cast<std::size_t>(op);
  return index < kJoyOpCount ? names[index] : "?";
}

namespace {

ScriptedJoystick* current = nullptr;
// Raised by each new source, which makes handles of an earlier one fail the serial comparison in
// device() and liveInput().
std::uint32_t lastSerial = 0;

// A handle names its source, its kind and its device, so that a handle of a
// source that is gone is told from a live one.
enum Kind : std::uintptr_t { kInput = 1, kDevice = 2, kSecond = 3 };

// The low four bits hold the device, the next four the kind, the rest the serial: serial 2,
// kDevice and device 1 give 0x221. Nothing is stored behind the value, so it must not be
// dereferenced.
void* handle(std::uint32_t serial, Kind kind, int device) {
  return reinterpret_cast<void*>((std::uintptr_t{serial} << 8) | (kind << 4) |
                                 static_cast<std::uintptr_t>(device));
}

struct Decoded {
  std::uint32_t serial;
  Kind kind;
  int device;
};
Decoded decode(const void* h) {
  const auto v = reinterpret_cast<std::uintptr_t>(h);
  return {static_cast<std::uint32_t>(v >> 8), static_cast<Kind>((v >> 4) & 0xF),
          static_cast<int>(v & 0xF)};
}

}  // namespace

// The operations; each answers for whichever source is registered.
struct ScriptedOps {
  using Self = ScriptedJoystick;

  // Resolves a handle to its slot, or to null when the serial, kind or index does not fit or that
  // reference has been released. The device and its second interface share one slot but are
  // checked by separate flags, so one handle stays valid after the other is released.
  static Self::Device* device(Self& s, const void* h, Kind kind) {
    const Decoded d = decode(h);
    if (h == nullptr || d.serial != s.serial_ || d.kind != kind || d.device < 0 ||
        d.device >= Self::kMaxDevices) {
      return nullptr;
    }
    Self::Device& dev = s.devices_[static_cast<std::size_t>(d.device)];
    return (kind == kSecond ? dev.second : dev.device) ? &dev : nullptr;
  }
  static bool liveInput(const Self& s, const void* h) {
    const Decoded d = decode(h);
    return s.input_ && h != nullptr && d.serial == s.serial_ && d.kind == kInput;
  }

  // Serves one call: records it with its answer.
  template <typename Work>
  static JoyResult serve(JoyOp op, JoyCall call, Work work) {
    if (current == nullptr) return kJoyInvalidParam;
    Self& s = *current;
    JoyResult result = 0;
    // A scripted answer replaces the work, so neither the slots nor the caller's buffer change.
    // The record is made afterwards, because only then is the result known.
    if (!s.scripted(op, &result)) result = work(s);
    call.op = op;
    call.result = result;
    s.record(call);
    return result;
  }

  static JoyResult create(void* instance, std::uint32_t version, void** input) {
    *input = nullptr;
    return serve(JoyOp::create, JoyCall{{}, 0, version, 0, 0, instance}, [&](Self& s) {
      // A flag, not a count: a second create gives out the same handle, and one releaseInput ends
      // both.
      s.input_ = true;
      *input = handle(s.serial_, kInput, 0);
      return kJoyOk;
    });
  }

  static JoyResult enumJoysticks(void* input, DeviceOffer offer, void* context) {
    // Recorded before the offers, so that the calls made from the offer
    // callback follow it in the record.
    if (current == nullptr) return kJoyInvalidParam;
    Self& s = *current;
    JoyResult result = 0;
    const bool scripted = s.scripted(JoyOp::enumJoysticks, &result);
    if (!scripted) result = liveInput(s, input) ? kJoyOk : kJoyInvalidParam;
    s.record(JoyCall{JoyOp::enumJoysticks, result, 0, 0, 0, nullptr});
    // A scripted answer ends the call here even when it is a success code, so no device is
    // offered.
    if (scripted || result != kJoyOk) return result;
    // Byte 0 of the id carries the slot index and bytes 4 to 11 a tag; createDevice checks both
    // before it opens the slot. attached_ is read again on each round, so a change made from the
    // callback takes effect at once.
    for (int i = 0; i < s.attached_; ++i) {
      DeviceId id{};
      id.bytes[0] = static_cast<std::uint8_t>(i);
      std::memcpy(id.bytes + 4, "scripted", 8);
      if (!offer(&id, context)) break;
    }
    return kJoyOk;
  }

  static JoyResult createDevice(void* input, const DeviceId* id, void** joystick) {
    *joystick = nullptr;
    // A null id becomes index -1, recorded as 0xFFFFFFFF. The range test below then fails before
    // memcmp would read the id.
    const int index = id != nullptr ? id->bytes[0] : -1;
    return serve(JoyOp::createDevice,
                 JoyCall{{}, 0, static_cast<std::uint32_t>(index), 0, 0, nullptr}, [&](Self& s) {
                   if (!liveInput(s, input) || index < 0 || index >= s.attached_ ||
                       std::memcmp(id->bytes + 4, "scripted", 8) != 0) {
                     return kJoyInvalidParam;
                   }
                   Self::Device& dev = s.devices_[static_cast<std::size_t>(index)];
                   if (dev.device || dev.second) return kJoyInvalidParam;  // one at a time
                   dev = Self::Device{};
                   dev.device = true;
                   *joystick = handle(s.serial_, kDevice, index);
                   return kJoyOk;
                 });
  }

  static JoyResult queryDevice2(void* joystick, void** joystick2) {
    *joystick2 = nullptr;
    return serve(JoyOp::queryDevice2, JoyCall{}, [&](Self& s) {
      Self::Device* dev = device(s, joystick, kDevice);
      if (dev == nullptr || dev->second) return kJoyInvalidParam;
      dev->second = true;
      *joystick2 = handle(s.serial_, kSecond, decode(joystick).device);
      return kJoyOk;
    });
  }

  static JoyResult setDataFormat(void* joystick) {
    return serve(JoyOp::setDataFormat, JoyCall{}, [&](Self& s) {
      Self::Device* dev = device(s, joystick, kDevice);
      if (dev == nullptr) return kJoyInvalidParam;
      dev->formatSet = true;
      return kJoyOk;
    });
  }

  static JoyResult setCooperativeLevel(void* joystick, void* window, std::uint32_t flags) {
    return serve(JoyOp::setCooperativeLevel, JoyCall{{}, 0, flags, 0, 0, window}, [&](Self& s) {
      Self::Device* dev = device(s, joystick, kDevice);
      if (dev == nullptr) return kJoyInvalidParam;
      dev->window = window;
      dev->flags = flags;
      return kJoyOk;
    });
  }

  static JoyResult setRange(void* joystick, std::uint32_t offset, std::int32_t minimum,
                            std::int32_t maximum) {
    return serve(JoyOp::setRange, JoyCall{{}, 0, offset, minimum, maximum, nullptr},
                 [&](Self& s) {
                   Self::Device* dev = device(s, joystick, kDevice);
                   // Offsets count bytes over eight four-byte axes: 4 selects ranges[1] and 28 the
                   // last entry, while 30 and 32 are refused. An equal minimum and maximum is
                   // refused too.
                   if (dev == nullptr || offset % 4 != 0 || offset / 4 >= dev->ranges.size() ||
                       minimum >= maximum) {
                     return kJoyInvalidParam;
                   }
                   dev->ranges[offset / 4] = Self::Range{minimum, maximum};
                   return kJoyOk;
                 });
  }

  static JoyResult acquire(void* joystick) {
    return serve(JoyOp::acquire, JoyCall{}, [&](Self& s) {
      Self::Device* dev = device(s, joystick, kDevice);
      // Asking for the format first tells a wrong order of calls (kJoyInvalidParam) from an
      // unplugged device (kJoyFail).
      if (dev == nullptr || !dev->formatSet) return kJoyInvalidParam;
      if (decode(joystick).device >= s.attached_) return kJoyFail;  // unplugged
      dev->acquired = true;
      return kJoyOk;
    });
  }

  static JoyResult unacquire(void* joystick) {
    return serve(JoyOp::unacquire, JoyCall{}, [&](Self& s) {
      Self::Device* dev = device(s, joystick, kDevice);
      if (dev == nullptr) return kJoyInvalidParam;
      dev->acquired = false;
      return kJoyOk;
    });
  }

  // Releases cannot fail; a release of a handle that is not live is recorded
  // with kJoyInvalidParam, which shows up in the record.
  static void releaseDevice(void* joystick) {
    serve(JoyOp::releaseDevice, JoyCall{}, [&](Self& s) {
      Self::Device* dev = device(s, joystick, kDevice);
      if (dev == nullptr) return kJoyInvalidParam;
      dev->device = false;
      // While the second interface is out the slot keeps its format, window and acquisition, so
      // poll still answers from them. Clearing it any earlier would also wipe the second flag and
      // kill that handle.
      if (!dev->second) *dev = Self::Device{};  // the last reference
      return kJoyOk;
    });
  }

  static void releaseDevice2(void* joystick2) {
    serve(JoyOp::releaseDevice2, JoyCall{}, [&](Self& s) {
      Self::Device* dev = device(s, joystick2, kSecond);
      if (dev == nullptr) return kJoyInvalidParam;
      dev->second = false;
      if (!dev->device) *dev = Self::Device{};
      return kJoyOk;
    });
  }

  static void releaseInput(void* input) {
    serve(JoyOp::releaseInput, JoyCall{}, [&](Self& s) {
      if (!liveInput(s, input)) return kJoyInvalidParam;
      s.input_ = false;
      return kJoyOk;
    });
  }

  static JoyResult poll(void* joystick2) {
    return serve(JoyOp::poll, JoyCall{}, [&](Self& s) {
      Self::Device* dev = device(s, joystick2, kSecond);
      if (dev == nullptr) return kJoyInvalidParam;
      // Attachment is not looked at here: after detach(), poll goes on succeeding until getState
      // or unacquire drops the acquisition.
      return dev->acquired ? kJoyOk : kJoyNotAcquired;
    });
  }

  static JoyResult getState(void* joystick, std::uint32_t size, void* buffer) {
    return serve(JoyOp::getState, JoyCall{{}, 0, size, 0, 0, nullptr}, [&](Self& s) {
      Self::Device* dev = device(s, joystick, kDevice);
      if (dev == nullptr || size != sizeof(JoyState) || buffer == nullptr) {
        return kJoyInvalidParam;
      }
      if (!dev->acquired) return kJoyNotAcquired;
      // Loss is reported once: with the acquisition dropped, the next getState answers
      // kJoyNotAcquired, and acquire answers kJoyFail until the device is attached again.
      if (decode(joystick).device >= s.attached_) {
        dev->acquired = false;
        return kJoyInputLost;
      }
      std::memcpy(buffer, &s.state_, sizeof(JoyState));
      return kJoyOk;
    });
  }

  // Filled by position, so the entries must stay in the member order of JoystickOps; two
  // operations of the same signature could be swapped without a compile error.
  static constexpr JoystickOps table = {
      create,  enumJoysticks, createDevice,   queryDevice2, setDataFormat,
      setCooperativeLevel, setRange, acquire, unacquire, releaseDevice,
      releaseDevice2, releaseInput, poll, getState,
  };
};

ScriptedJoystick::ScriptedJoystick() : serial_(++lastSerial) {
  if (current != nullptr) {
    std::fputs("ScriptedJoystick: a second one while the first lives\n", stderr);
    std::abort();
  }
  current = this;
#if !defined(_WIN32)
  // The table finds its source through current at each call, so the same pointer serves every
  // source.
  gaugeHostRegistry.joystick = &ScriptedOps::table;
#endif
}

ScriptedJoystick::~ScriptedJoystick() {
  current = nullptr;
#if !defined(_WIN32)
  gaugeHostRegistry.joystick = nullptr;
#endif
}

const JoystickOps& ScriptedJoystick::ops() { return ScriptedOps::table; }

void ScriptedJoystick::attach(int devices) {
  // Out-of-range counts are clamped: -1 becomes 0 and 9 becomes 4. Slots already open keep their
  // state; those at or above the new count are the ones treated as unplugged.
  attached_ = devices < 0 ? 0 : devices > kMaxDevices ? kMaxDevices : devices;
}

void ScriptedJoystick::answer(JoyOp op, JoyResult result, int times, int after) {
  answers_[static_cast<std::size_t>(op)] = Answer{result, after < 0 ? 0 : after, times};
}

void ScriptedJoystick::clearAnswers() { answers_ = {}; }

// Decides whether this call gets a scripted answer, and uses up one step of the script. With after
// 1 and times 2 the first call is served normally, the next two are answered from the script and
// the fourth is normal again.
bool ScriptedJoystick::scripted(JoyOp op, JoyResult* result) {
  Answer& a = answers_[static_cast<std::size_t>(op)];
  if (a.times == 0) return false;
  if (a.after > 0) {
    --a.after;
    return false;
  }
  if (a.times > 0) --a.times;
  *result = a.result;
  return true;
}

void ScriptedJoystick::record(const JoyCall& call) {
  if (stored_ < calls_.size()) calls_[stored_++] = call;
  ++total_;
  ++perOp_[static_cast<std::size_t>(call.op)];
}

void ScriptedJoystick::clearCalls() {
  stored_ = 0;
  total_ = 0;
  perOp_ = {};
}

int ScriptedJoystick::devicesOpen() const {
  int n = 0;
  for (const Device& d : devices_) n += d.device ? 1 : 0;
  return n;
}

// Finds the lowest slot with either reference out, which need not be the one opened first.
// devicesOpen() counts device handles alone, so it can be 0 while this still finds a slot.
const ScriptedJoystick::Device* ScriptedJoystick::firstOpen() const {
  for (const Device& d : devices_) {
    if (d.device || d.second) return &d;
  }
  return nullptr;
}

bool ScriptedJoystick::secondOpen() const {
  for (const Device& d : devices_) {
    if (d.second) return true;
  }
  return false;
}

bool ScriptedJoystick::acquired() const {
  const Device* d = firstOpen();
  return d != nullptr && d->acquired;
}

void* ScriptedJoystick::window() const {
  const Device* d = firstOpen();
  return d != nullptr ? d->window : nullptr;
}

std::uint32_t ScriptedJoystick::cooperativeFlags() const {
  const Device* d = firstOpen();
  return d != nullptr ? d->flags : 0;
}

ScriptedJoystick::Range ScriptedJoystick::range(std::uint32_t axisOffset) const {
  const Device* d = firstOpen();
  // The fallback is a default Range, so 0 to 65535 also comes back for a bad offset or when
  // nothing is open.
  if (d == nullptr || axisOffset % 4 != 0 || axisOffset / 4 >= d->ranges.size()) return {};
  return d->ranges[axisOffset / 4];
}

}  // namespace rig::platform_side
