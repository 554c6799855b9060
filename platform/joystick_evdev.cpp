// evdev joystick provider. Devices are opened at creation and read without
// blocking at each poll; the state is what libevdev has gathered so far.

#include <dirent.h>
#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/evdev.h"

namespace platform::evdev {

// Plays the DirectInput call sequence on a static table of four device slots, whose addresses
// serve as handles. enumJoysticks opens each node just long enough to test it and puts its event
// number into the identifier; createDevice opens that node again and keeps it. setDataFormat must
// come before acquire, and acquire before poll and getState. poll brings libevdev's stored values
// up to date and notes a lost device; getState converts those values and reports the loss, after
// which acquire tries to reopen the node.
std::int32_t scaleAxis(std::int32_t value, std::int32_t rawMin, std::int32_t rawMax,
                       std::int32_t minimum, std::int32_t maximum) {
  // An empty raw range would otherwise divide by zero below.
  if (rawMax <= rawMin) return minimum;
  const std::int64_t v = std::clamp(value, rawMin, rawMax);
  // Differences are taken in 64 bits because two 32-bit ends can lie further apart than 32 bits
  // hold. Raw 128 of 0 to 255 placed in 0 to 100 gives 50.196, rounded to 50.
  const double fraction = static_cast<double>(v - rawMin) /
                          static_cast<double>(std::int64_t{rawMax} - rawMin);
  const double span = static_cast<double>(std::int64_t{maximum} - minimum);
  const auto scaled = static_cast<std::int64_t>(std::llround(fraction * span)) + minimum;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(scaled, minimum, maximum));
}

std::uint32_t povFromHat(int x, int y) {
  // Indexed by (y + 1) * 3 + (x + 1).
  static constexpr std::uint32_t angles[] = {
      31500, 0,     4500,   // up-left, up, up-right
      27000, 0xFFFFFFFFu, 9000,  // left, centred, right
      22500, 18000, 13500,  // down-left, down, down-right
  };
  // Keeps the index within the nine entries: x 1, y -1 gives 0 * 3 + 2 = 2, which is 4500.
  x = std::clamp(x, -1, 1);
  y = std::clamp(y, -1, 1);
  return angles[(y + 1) * 3 + (x + 1)];
}

namespace {

constexpr const char* kFolder = "/dev/input";
constexpr int kMaxDevices = 4;
constexpr int kMaxScan = 64;

constexpr JoyResult kNotAcquired = static_cast<JoyResult>(0x8007000Cu);
constexpr JoyResult kInvalidParam = static_cast<JoyResult>(0x80070057u);

// Axes in the order of the joystick state's first eight words.
constexpr unsigned kAxisCodes[] = {ABS_X,  ABS_Y,  ABS_Z,        ABS_RX,
                                   ABS_RY, ABS_RZ, ABS_THROTTLE, ABS_RUDDER};
constexpr int kAxes = static_cast<int>(std::size(kAxisCodes));

struct Range {
  std::int32_t minimum = 0;
  std::int32_t maximum = 65535;
};

// A slot is free while references is 0. It owns fd and dev until closeDevice, and only the first
// `buttons` entries of buttonCodes are meaningful.
struct Device {
  int references = 0;  // the device and its second interface
  int event = -1;      // N of /dev/input/eventN
  int fd = -1;
  libevdev* dev = nullptr;
  bool formatSet = false;
  bool acquired = false;
  bool lost = false;
  Range ranges[kAxes];
  unsigned buttonCodes[32];
  int buttons = 0;
};

// There is nothing to open at this level, so the input object is only a count, and its address is
// the handle.
struct Input {
  int references = 0;
};

Input input;
Device devices[kMaxDevices];

void eventPath(int event, char* path, std::size_t room) {
  std::snprintf(path, room, "%s/event%d", kFolder, event);
}

bool isJoystick(const libevdev* dev) {
  if (!libevdev_has_event_code(dev, EV_ABS, ABS_X) || !libevdev_has_event_code(dev, EV_ABS, ABS_Y)) {
    return false;
  }
  // Pointers and pads that also report absolute X and Y.
  for (unsigned code : {BTN_TOOL_FINGER, BTN_TOOL_PEN, BTN_TOUCH, BTN_MOUSE}) {
    if (libevdev_has_event_code(dev, EV_KEY, code)) return false;
  }
  for (unsigned code : {BTN_TRIGGER, BTN_SOUTH, BTN_1}) {
    if (libevdev_has_event_code(dev, EV_KEY, code)) return true;
  }
  // Without one of those buttons, a throttle or rudder axis still marks the device as a joystick.
  return libevdev_has_event_code(dev, EV_ABS, ABS_THROTTLE) ||
         libevdev_has_event_code(dev, EV_ABS, ABS_RUDDER);
}

// Opens eventN; the caller frees both on success.
bool openEvent(int event, int* fd, libevdev** dev) {
  char path[64];
  eventPath(event, path, sizeof path);
  *fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (*fd < 0) return false;
  if (libevdev_new_from_fd(*fd, dev) < 0) {
    // libevdev does not take over the descriptor, so it is closed here and separately in
    // closeDevice.
    close(*fd);
    *fd = -1;
    *dev = nullptr;
    return false;
  }
  return true;
}

void closeDevice(Device& d) {
  if (d.dev != nullptr) libevdev_free(d.dev);
  if (d.fd >= 0) close(d.fd);
  // Resets ranges and flags too, and the zero reference count frees the slot.
  d = Device{};
}

// Buttons numbered as DirectInput numbers them: joystick and pad buttons in
// code order, then the extra ones, then the numbered ones.
void mapButtons(Device& d) {
  d.buttons = 0;
  auto take = [&d](unsigned first, unsigned last) {
    // Codes the device lacks use up no number: with only BTN_TRIGGER and BTN_TOP2 present, they
    // become buttons 0 and 1. The limit of 32 matches the state's button array.
    for (unsigned code = first; code <= last && d.buttons < 32; ++code) {
      if (libevdev_has_event_code(d.dev, EV_KEY, code)) d.buttonCodes[d.buttons++] = code;
    }
  };
  take(BTN_JOYSTICK, BTN_THUMBR);
  take(BTN_TRIGGER_HAPPY1, BTN_TRIGGER_HAPPY40);
  take(BTN_MISC, BTN_9);
}

// Compares addresses without dereferencing the handle, so a foreign pointer or a freed slot gives
// null.
Device* deviceOf(void* handle) {
  for (Device& d : devices) {
    if (&d == handle && d.references > 0) return &d;
  }
  return nullptr;
}

JoyResult create(void*, std::uint32_t, void** out) {
  ++input.references;
  *out = &input;
  return kJoyOk;
}

JoyResult enumJoysticks(void* in, DeviceOffer offer, void* context) {
  if (in != &input || input.references == 0) return kInvalidParam;
  DIR* folder = opendir(kFolder);
  if (folder == nullptr) return kJoyOk;  // nothing attached
  int events[kMaxScan];
  int found = 0;
  while (const dirent* entry = readdir(folder)) {
    int n = -1;
    char rest = 0;
    // The trailing %c rejects longer names: "event12" converts one item, "event12x" two and
    // "mouse0" none.
    if (std::sscanf(entry->d_name, "event%d%c", &n, &rest) == 1 && n >= 0 && found < kMaxScan) {
      events[found++] = n;
    }
  }
  closedir(folder);
  // readdir promises no order; sorting by number offers event2 before event10.
  std::sort(events, events + found);
  for (int i = 0; i < found; ++i) {
    int fd = -1;
    libevdev* dev = nullptr;
    // A node that cannot be opened, for lack of permission for instance, is passed over.
    if (!openEvent(events[i], &fd, &dev)) continue;
    const bool joystick = isJoystick(dev);
    libevdev_free(dev);
    close(fd);
    if (!joystick) continue;
    DeviceId id{};
    // Bytes 0 to 3 hold the event number and bytes 8 to 12 the marker that createDevice checks
    // before trusting the number.
    std::memcpy(id.bytes, &events[i], sizeof(int));
    std::memcpy(id.bytes + 8, "evdev", 5);
    if (!offer(&id, context)) break;
  }
  return kJoyOk;
}

JoyResult createDevice(void* in, const DeviceId* id, void** out) {
  *out = nullptr;
  if (in != &input || input.references == 0 || id == nullptr ||
      std::memcmp(id->bytes + 8, "evdev", 5) != 0) {
    return kInvalidParam;
  }
  int event = -1;
  std::memcpy(&event, id->bytes, sizeof(int));
  Device* slot = nullptr;
  for (Device& d : devices) {
    if (d.references == 0) {
      slot = &d;
      break;
    }
  }
  if (slot == nullptr) return kJoyFail;
  // Built in a local so that the slot stays free if opening fails; the copy below hands fd and dev
  // over to the slot.
  Device d{};
  if (!openEvent(event, &d.fd, &d.dev)) return kJoyFail;
  d.event = event;
  d.references = 1;
  mapButtons(d);
  *slot = d;
  *out = slot;
  return kJoyOk;
}

// The second interface is the same object, one reference more.
JoyResult queryDevice2(void* joystick, void** out) {
  *out = nullptr;
  Device* d = deviceOf(joystick);
  if (d == nullptr) return kInvalidParam;
  ++d->references;
  *out = d;
  return kJoyOk;
}

JoyResult setDataFormat(void* joystick) {
  Device* d = deviceOf(joystick);
  if (d == nullptr) return kInvalidParam;
  d->formatSet = true;
  return kJoyOk;
}

JoyResult setCooperativeLevel(void* joystick, void*, std::uint32_t flags) {
  Device* d = deviceOf(joystick);
  if (d == nullptr) return kInvalidParam;
  // Exclusive access would mean grabbing the device away from everyone.
  constexpr std::uint32_t kExclusive = 0x01;
  if (flags & kExclusive) return kJoyFail;
  return kJoyOk;
}

JoyResult setRange(void* joystick, std::uint32_t offset, std::int32_t minimum,
                   std::int32_t maximum) {
  Device* d = deviceOf(joystick);
  // The offset is a byte position in JoyState: 20 / 4 = 5 selects ABS_RZ in kAxisCodes. Only
  // multiples of 4 below 32 pass.
  if (d == nullptr || offset % 4 != 0 || offset / 4 >= static_cast<std::uint32_t>(kAxes) ||
      minimum >= maximum) {
    return kInvalidParam;
  }
  d->ranges[offset / 4] = Range{minimum, maximum};
  return kJoyOk;
}

JoyResult acquire(void* joystick) {
  Device* d = deviceOf(joystick);
  if (d == nullptr || !d->formatSet) return kInvalidParam;
  if (d->lost) {
    // Unplugged: acquired again only once it is back under the same node.
    libevdev_free(d->dev);
    close(d->fd);
    d->dev = nullptr;
    d->fd = -1;
    // The node number may meanwhile belong to another kind of device, hence the second test. On
    // failure lost stays set, so the next acquire tries again.
    if (!openEvent(d->event, &d->fd, &d->dev) || !isJoystick(d->dev)) {
      if (d->dev != nullptr) libevdev_free(d->dev);
      if (d->fd >= 0) close(d->fd);
      d->dev = nullptr;
      d->fd = -1;
      return kJoyFail;
    }
    // The buttons are mapped afresh for the reopened device, while the data format flag and the
    // ranges carry over.
    mapButtons(*d);
    d->lost = false;
  }
  d->acquired = true;
  return kJoyOk;
}

JoyResult unacquire(void* joystick) {
  Device* d = deviceOf(joystick);
  if (d == nullptr) return kInvalidParam;
  d->acquired = false;
  return kJoyOk;
}

void release(void* joystick) {
  Device* d = deviceOf(joystick);
  if (d == nullptr) return;
  // Serves both interfaces: the device closes when the last reference goes, in whichever order
  // they are released.
  if (--d->references == 0) closeDevice(*d);
}

void releaseInput(void* in) {
  // The count gates only enumeration and creation; devices already open go on working.
  if (in == &input && input.references > 0) --input.references;
}

JoyResult poll(void* joystick2) {
  Device* d = deviceOf(joystick2);
  if (d == nullptr) return kInvalidParam;
  if (!d->acquired) return kNotAcquired;
  if (d->lost) return kJoyOk;  // told at the next read
  // Drains what arrived since the last poll. After a dropped report libevdev
  // hands out the differences first, in its sync mode.
  input_event ev;
  unsigned flag = LIBEVDEV_READ_FLAG_NORMAL;
  for (;;) {
    // The event itself is dropped, since libevdev records its value for getState. -EAGAIN in sync
    // mode means the differences are used up and normal reading resumes; in normal mode it means
    // the queue is empty. Any other error marks the device lost.
    const int rc = libevdev_next_event(d->dev, flag, &ev);
    if (rc == LIBEVDEV_READ_STATUS_SYNC) {
      flag = LIBEVDEV_READ_FLAG_SYNC;
    } else if (rc == LIBEVDEV_READ_STATUS_SUCCESS) {
      continue;
    } else if (rc == -EAGAIN && flag == LIBEVDEV_READ_FLAG_SYNC) {
      flag = LIBEVDEV_READ_FLAG_NORMAL;
    } else {
      if (rc != -EAGAIN) d->lost = true;
      break;
    }
  }
  return kJoyOk;
}

JoyResult getState(void* joystick, std::uint32_t size, void* buffer) {
  Device* d = deviceOf(joystick);
  if (d == nullptr || size != sizeof(JoyState) || buffer == nullptr) return kInvalidParam;
  if (!d->acquired) return kNotAcquired;
  if (d->lost) {
    // The loss is reported once; later reads give kNotAcquired until acquire succeeds.
    d->acquired = false;
    return kJoyInputLost;
  }
  // An axis the device lacks stays 0, whatever range was set for it.
  JoyState state{};
  std::int32_t* axes[kAxes] = {&state.x,  &state.y,  &state.z,          &state.rx,
                               &state.ry, &state.rz, &state.sliders[0], &state.sliders[1]};
  for (int i = 0; i < kAxes; ++i) {
    const unsigned code = kAxisCodes[i];
    if (!libevdev_has_event_code(d->dev, EV_ABS, code)) continue;
    *axes[i] = scaleAxis(libevdev_get_event_value(d->dev, EV_ABS, code),
                         libevdev_get_abs_minimum(d->dev, code),
                         libevdev_get_abs_maximum(d->dev, code), d->ranges[i].minimum,
                         d->ranges[i].maximum);
  }
  for (int hat = 0; hat < 4; ++hat) {
    // Each hat has two consecutive codes, X then Y, so hat 1 starts at ABS_HAT0X + 2.
    const unsigned cx = ABS_HAT0X + 2 * static_cast<unsigned>(hat);
    const bool present = libevdev_has_event_code(d->dev, EV_ABS, cx);
    state.pov[hat] = present ? povFromHat(libevdev_get_event_value(d->dev, EV_ABS, cx),
                                          libevdev_get_event_value(d->dev, EV_ABS, cx + 1))
                             : 0xFFFFFFFFu;
  }
  for (int b = 0; b < d->buttons; ++b) {
    state.buttons[b] = libevdev_get_event_value(d->dev, EV_KEY, d->buttonCodes[b]) ? 0x80 : 0;
  }
  std::memcpy(buffer, &state, sizeof state);
  return kJoyOk;
}

// release fills both device slots because the second interface is the same counted object.
constexpr JoystickOps table = {
    create,  enumJoysticks, createDevice, queryDevice2, setDataFormat, setCooperativeLevel,
    setRange, acquire,      unacquire,    release,      release,       releaseInput,
    poll,    getState,
};

}  // namespace

const JoystickOps& ops() { return table; }

}  // namespace platform::evdev
