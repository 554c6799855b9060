/*
 * Keeps one link to the simulated host for all who ask at the same time, through which a scripted
 * joystick is set; without the platform host its methods do nothing or return null.
 */
#include "rig/host_link.h"

#include <cstring>

#if defined(RIG_HAVE_PLATFORM_HOST)
#include "platform/host_side.h"
#endif

namespace rig::detail {
namespace {
std::weak_ptr<HostLink> gLink;  // empty whenever no panel lives
// Only its address is used, as a non-null handle.
char gWindowToken;              // the handle announced for the host window
}  // namespace

struct HostLink::State {
#if defined(RIG_HAVE_PLATFORM_HOST)
  platform::host::ScriptedJoystick joystick;
#endif
};

std::shared_ptr<HostLink> HostLink::acquire() {
  // The weak pointer does not keep the link alive: when the last owner lets go, the window is
  // withdrawn, and the next call builds a new link.
  if (auto live = gLink.lock()) return live;
  std::shared_ptr<HostLink> link(new HostLink);
  gLink = link;
  return link;
}

HostLink::HostLink() : state_(std::make_unique<State>()) {
#if defined(RIG_HAVE_PLATFORM_HOST)
  platform::host::announceHostWindow("FS98MAIN", &gWindowToken);
#endif
}

HostLink::~HostLink() {
#if defined(RIG_HAVE_PLATFORM_HOST)
  platform::host::announceHostWindow("FS98MAIN", nullptr);
#endif
}

void HostLink::setJoystick(const Panel::Joystick& s) {
#if defined(RIG_HAVE_PLATFORM_HOST)
  platform::JoyState js{};
  js.x = s.x;
  js.y = s.y;
  js.z = s.z;
  js.rz = s.rz;
  // The count comes from the target, so s.buttons must be at least as large.
  std::memcpy(js.buttons, s.buttons, sizeof js.buttons);
  state_->joystick.setState(js);
  state_->joystick.attach(s.attached ? 1 : 0);
#else
  (void)s;
#endif
}

platform::host::ScriptedJoystick* HostLink::joystick() {
#if defined(RIG_HAVE_PLATFORM_HOST)
  return &state_->joystick;
#else
  return nullptr;
#endif
}

}  // namespace rig::detail
