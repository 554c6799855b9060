// How a panel is run: the options it is set up with, the key events it
// reports and the joystick it is handed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace rig {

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
};

// The joystick as the scripted provider reports it to the modules.
struct JoystickState {
  bool attached = false;
  std::int32_t x = 32768, y = 0, z = 0, rz = 0;
  std::uint8_t buttons[32] = {};
};

}  // namespace rig
