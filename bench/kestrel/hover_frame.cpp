/*
 * Runs one hover gauge frame by frame against either host. The constructor sets up the host,
 * connects the module to its services table, sends the install and connect codes, seeds the
 * variables and, if asked, clicks the unit into its engaged state. After that, each frame()
 * changes the inputs and then calls the gauge. The lean host's callbacks are static functions that
 * get no host pointer, so they reach the live LeanHost through one file-level pointer.
 */
#include "hover_frame.h"

#include <cstring>
#include <stdexcept>

#include "rig/platform_side/host_registry.h"

namespace hover_bench {

namespace {
// Set from LeanHost's constructor until its destructor; the callbacks use it without a null check,
// so none may run outside that span.
LeanHost* current = nullptr;
int handle = 0;  // what the lean joystick's handles point at
}  // namespace

// The lean host's services and joystick operations.
struct LeanCalls {
  static void GAUGE_CALL lookup(gauge::ModuleVar* var) {
    const auto id = static_cast<std::uint32_t>(var->id);
    // The unsigned cast lets one comparison cover both ends: id -1 becomes 4294967295 and reads 0,
    // as id 1024 does.
    var->value = id < LeanHost::kIds ? current->values_[id] : 0.0;
  }
  static void GAUGE_CALL keyEvent(std::uint32_t, std::uint32_t value) {
    ++current->events_;
    current->lastValue_ = value;
  }

  static platform::JoyResult create(void*, std::uint32_t, void** input) {
    *input = &handle;
    return platform::kJoyOk;
  }
  static platform::JoyResult enumerate(void*, platform::DeviceOffer offer, void* context) {
    const platform::DeviceId device{};
    offer(&device, context);
    return platform::kJoyOk;
  }
  static platform::JoyResult createDevice(void*, const platform::DeviceId*, void** joystick) {
    *joystick = &handle;
    return platform::kJoyOk;
  }
  static platform::JoyResult second(void*, void** joystick2) {
    *joystick2 = &handle;
    return platform::kJoyOk;
  }
  static platform::JoyResult ok(void*) { return platform::kJoyOk; }
  static platform::JoyResult cooperate(void*, void*, std::uint32_t) { return platform::kJoyOk; }
  static platform::JoyResult range(void*, std::uint32_t, std::int32_t, std::int32_t) { return platform::kJoyOk; }
  static void release(void*) {}
  static platform::JoyResult state(void*, std::uint32_t size, void* buffer) {
    // The copy below writes a whole JoyState, so a buffer of another size is refused.
    if (size != sizeof(platform::JoyState)) return platform::kJoyFail;
    std::memcpy(buffer, &current->state_, sizeof(platform::JoyState));
    return platform::kJoyOk;
  }
  static constexpr platform::JoystickOps ops = {create, enumerate, createDevice, second,  ok,      cooperate, range,
                                                ok,     ok,        release,      release, release, ok,        state};
};

LeanHost::LeanHost() {
  // Throwing before anything is assigned leaves the other owner's registration intact, since this
  // destructor will not run.
  if (current != nullptr || gaugeHostRegistry.joystick != nullptr)
    throw std::logic_error("a lean host needs the joystick to itself");
  current = this;
  table_.variableLookup = LeanCalls::lookup;
  table_.keyEvent = LeanCalls::keyEvent;
  gaugeHostRegistry.joystick = &LeanCalls::ops;
}

LeanHost::~LeanHost() {
  gaugeHostRegistry.joystick = nullptr;
  current = nullptr;
}

HoverFrame::HoverFrame(bool engaged, Host host)
    : host_(host), module_(gauge_test::modulePath("kestrel")) {
  if (host_ == Host::recording) {
    recording_.emplace();
    stick_.emplace();
    stick_->attach();
    module_.connect(recording_->table());
  } else {
    // No attach call is needed here: LeanHost's constructor registers its own joystick operations.
    lean_.emplace();
    module_.connect(lean_->table());
  }
  hover_ = module_.gauge("hover");
  if (hover_ == nullptr) throw std::runtime_error("kestrel has no gauge \"hover\"");
  state_.x = 32768;
  if (stick_) stick_->setState(state_);
  if (lean_) lean_->setState(state_);
  hover_->parameters = "KprUp 1.2 defAlt 150";
  hover_->callback(hover_, gauge::kServiceInstall,
                   reinterpret_cast<std::uintptr_t>(module_.handle()));
  hover_->callback(hover_, gauge::kServiceConnect, 0);
  // Every variable the frame reads, set once (a first set allocates).
  for (std::int32_t id : {604, 755, 614, 86, 554, 555, 556, 70, 311, 309, 314, 128, 77}) set(id, 0);
  set(755, 100);
  set(614, 40);
  set(86, 30);
  set(128, 9000);
  if (engaged) {
    click(13);  // ON/OFF
    click(11);  // guard
    click(12);  // HVR
  }
}

// The kill code goes out before the members are destroyed, while module and host still exist.
HoverFrame::~HoverFrame() { hover_->callback(hover_, gauge::kServiceKill, 0); }

void HoverFrame::set(std::int32_t id, double value) {
  if (recording_) recording_->set(id, value);
  if (lean_) lean_->set(id, value);
}

// Calls the area's handler directly, with the box's corner as the clicked point; `area` is an
// index into the gauge's table.
void HoverFrame::click(int area) {
  gauge::MouseArea& a = hover_->mouseAreas[area];
  gauge::MouseClick record{{a.box.x, a.box.y}, hover_, &a};
  a.handler(&record, a.flags);
}

// Inputs cycle with the count: at frame 130, variable 554 is 2.02, variable 70 is 30 and the
// stick's y is -16.
void HoverFrame::frame() {
  ++count_;
  time_ += 1.0 / 18;
  set(604, time_);
  set(554, 2.0 + (count_ % 64) * 0.01);
  set(70, static_cast<double>(count_ % 200) - 100);
  state_.y = static_cast<std::int32_t>(count_ % 128) * -8;
  if (stick_) stick_->setState(state_);
  if (lean_) lean_->setState(state_);
  hover_->callback(hover_, gauge::kServicePreUpdate, 0);
  if (recording_ && (count_ & 1023) == 0) {
    // Bank the count before clearing, or keyEvents() would lose these 1024 frames' events.
    sent_ += recording_->keyEvents().size();
    recording_->clear();
    stick_->clearCalls();
  }
}

std::size_t HoverFrame::keyEvents() const {
  return lean_ ? lean_->keyEvents() : sent_ + recording_->keyEvents().size();
}

}  // namespace hover_bench
