// The rig's panel host: loads gauge modules by name through their two
// exports, drives their phases, updates and draws their element trees, routes
// mouse clicks and serves module variables and key events.
//
// This header is `Panel`, the rig's face for its command line, the flight
// loop and the tests; what a panel takes and gives is declared in the headers
// it includes. Module lookup, PNG writing and fonts have headers of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rig/config.h"
#include "rig/error.h"
#include "rig/panel_options.h"
#include "rig/panel_views.h"

namespace rig::platform_side {
class ScriptedJoystick;
}

namespace rig {

namespace detail {
struct Instance;
struct PanelCore;
}

// What this build of the rig can do. The Win32 one has no drawing (render(),
// renderGauge(), renderPlain() and writePng() throw Error), and the joystick
// of setJoystick() reaches no module there: a Win32 module opens DirectInput
// itself.
#if defined(_WIN32)
inline constexpr bool kDraws = false;
inline constexpr bool kScriptedJoystick = false;
#else
inline constexpr bool kDraws = true;
inline constexpr bool kScriptedJoystick = true;
#endif

class Panel {
 public:
  // Loads every gauge of the chosen window and runs its set-up phases.
  Panel(const PanelConfig& config, const PanelOptions& options);
  ~Panel();  // kill phases, then the modules are unloaded
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;

  // Module variables: what the gauges read.
  void setVariable(int id, double value);
  // Where the variable is kept, for a caller that sets it every frame: a
  // write there is setVariable's. Valid as long as the panel.
  double& variableSlot(int id);
  double variable(int id) const;

  // One frame: pre-update phases, element updates, held-mouse repeats. The
  // frame counter advances; nothing is drawn.
  void frame();
  std::uint64_t frameNumber() const;

  // Key events sent by the gauges, in order, with their frame numbers.
  const std::vector<KeyEvent>& keyEvents() const;
  void clearKeyEvents();

  // Mouse at panel pixels. A click is a press and a release within one frame;
  // a press held over repeating areas calls the handler again at the repeat rate.
  void mouseDown(int x, int y);
  void mouseUp();
  void click(int x, int y);
  AreaView areaAt(int x, int y) const;

  // Failures, night lighting, joystick (through the scripted provider).
  void setFailure(int failureId, bool active);
  void setNight(bool night);
  bool night() const;
  using Joystick = JoystickState;
  void setJoystick(const Joystick& state);
  // The scripted source behind setJoystick, for tests that look at the calls
  // a module made (null where the platform layer is not built in).
  platform_side::ScriptedJoystick* joystickSource();

  // What set-up passed over (--skip-missing), one line each.
  const std::vector<std::string>& warnings() const;

  // Introspection for tests and traces.
  int gaugeCount() const;
  int gaugeIndex(std::string_view gauge) const;   // -1: none
  std::vector<ElementView> elements(int gauge) const;
  ElementView element(int gauge, int order) const;
  GaugeInfo gaugeInfo(int gauge) const;
  // The mouse areas a gauge installed, in its table's order (its end marks
  // left out); one by its index in the table, Error if that names none.
  std::vector<MouseAreaInfo> mouseAreas(int gauge) const;
  MouseAreaInfo mouseArea(int gauge, int area) const;
  int windowWidth() const;
  int windowHeight() const;
  int framesPerSecond() const;
  int repeatFrames() const;   // frames between calls of a held repeating area

  // Drawing (Linux only): the whole window, or one gauge at native size.
  Image render() const;
  Image renderGauge(int gauge) const;
  // The window render() would give for the elements as the last frame and
  // draw left them, worked out the plain way: every gauge afresh on the bare
  // background, each turned needle sampled over its whole box, no module
  // called. For checking render().
  Image renderPlain() const;
  // One element of a gauge by itself, placed and scaled in the window as
  // render() places it, on a transparent window, a string's text not clipped
  // to its box; nothing if the last update hid it. For checking that the
  // full drawing shows it whole.
  Image renderElement(int gauge, int order) const;
  // The size in pixels a string element's text was last drawn at (0: not
  // drawn, or not a string).
  double textSize(int gauge, int order) const;

 private:
  std::unique_ptr<detail::PanelCore> core_;
  const detail::Instance& instance(int gauge) const;
};

}  // namespace rig
