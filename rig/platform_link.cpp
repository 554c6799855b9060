#include "rig/platform_link.h"

#include <cstring>

#if defined(RIG_HAVE_PLATFORM_SIDE)
#include "rig/platform_side/host_registry.h"
#include "rig/platform_side/scripted_joystick.h"
#endif
#if defined(_WIN32)
#include <windows.h>
#endif

namespace rig::detail {
namespace {
std::weak_ptr<PlatformLink> gLink;  // empty whenever no panel lives
[[maybe_unused]] char gWindowToken;  // the handle announced for the host window (Linux)
}  // namespace

struct PlatformLink::State {
#if defined(RIG_HAVE_PLATFORM_SIDE)
  platform_side::ScriptedJoystick joystick;
#endif
#if defined(_WIN32)
  HWND window = nullptr;
#endif
};

#if defined(_WIN32)
namespace {
constexpr const char* kHostWindowClass = "FS98MAIN";
}
#endif

std::shared_ptr<PlatformLink> PlatformLink::acquire() {
  if (auto live = gLink.lock()) return live;
  std::shared_ptr<PlatformLink> link(new PlatformLink);
  gLink = link;
  return link;
}

PlatformLink::PlatformLink() : state_(std::make_unique<State>()) {
#if defined(_WIN32)
  // A Win32 module looks for the host window with FindWindowA: a real one,
  // never shown. Without a display there is none, and the module goes on
  // without, as it would in a simulator that had no main window.
  WNDCLASSA c{};
  c.lpfnWndProc = DefWindowProcA;
  c.hInstance = GetModuleHandleA(nullptr);
  c.lpszClassName = kHostWindowClass;
  RegisterClassA(&c);  // already registered by an earlier panel: fine
  state_->window = CreateWindowExA(0, kHostWindowClass, "rig", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr,
                                   c.hInstance, nullptr);
#elif defined(RIG_HAVE_PLATFORM_SIDE)
  platform_side::announceHostWindow("FS98MAIN", &gWindowToken);
#endif
}

PlatformLink::~PlatformLink() {
#if defined(_WIN32)
  if (state_->window) DestroyWindow(state_->window);
#elif defined(RIG_HAVE_PLATFORM_SIDE)
  platform_side::announceHostWindow("FS98MAIN", nullptr);
#endif
}

void PlatformLink::setJoystick(const JoystickState& s) {
#if defined(RIG_HAVE_PLATFORM_SIDE)
  platform::JoyState js{};
  js.x = s.x;
  js.y = s.y;
  js.z = s.z;
  js.rz = s.rz;
  std::memcpy(js.buttons, s.buttons, sizeof js.buttons);
  state_->joystick.setState(js);
  state_->joystick.attach(s.attached ? 1 : 0);
#else
  (void)s;
#endif
}

platform_side::ScriptedJoystick* PlatformLink::joystick() {
#if defined(RIG_HAVE_PLATFORM_SIDE)
  return &state_->joystick;
#else
  return nullptr;
#endif
}

}  // namespace rig::detail
