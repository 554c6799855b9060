// How a panel is run: the options it is set up with, the key events it
// reports and the joystick it is handed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace rig {

namespace detail {
struct PanelCore;
}

// Modules kept loaded from one panel to the next in the same process, each
// put back as it was right after loading when the next panel takes it: a
// panel set up with a shelf is the one a fresh load gives, without reading,
// loading and decoding the modules again. Many short flights, one after
// another, keep one. The Win32 rig keeps nothing on it (every panel loads
// afresh). Outlive every panel that uses it.
class ModuleShelf {
 public:
  ModuleShelf();
  ~ModuleShelf();
  ModuleShelf(const ModuleShelf&) = delete;
  ModuleShelf& operator=(const ModuleShelf&) = delete;
  std::size_t size() const;  // modules kept

 private:
  friend struct detail::PanelCore;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

struct KeyEvent {
  std::uint64_t frame;
  std::uint32_t id;
  std::int32_t value;
};

struct PanelOptions {
  std::filesystem::path moduleDir;  // overrides the configuration's
  int framesPerSecond = 18;
  int languagePreference = 0;       // resource language id; 0: platform default
  int window = 0;                   // which [WindowNN] section
  std::string windowName;           // over `window`: a section as findWindow takes it
  bool joystickAttached = false;    // a scripted joystick is there from install on
  bool recordKeyEvents = true;      // keep them for keyEvents(); off for long closed-loop runs
  bool skipMissing = false;         // a gauge whose module or gauge is missing is passed over with a warning
  std::function<void(const KeyEvent&)> keyEventSink;  // also told of every key event
  ModuleShelf* shelf = nullptr;     // where modules are taken from and put back; none: load and unload
};

// The joystick as the scripted provider reports it to the modules.
struct JoystickState {
  bool attached = false;
  std::int32_t x = 32768, y = 0, z = 0, rz = 0;
  std::uint8_t buttons[32] = {};
};

}  // namespace rig
