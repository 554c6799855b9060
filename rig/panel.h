// The rig's panel host: loads gauge modules by name through their two
// exports, drives their phases, updates and draws their element trees, routes
// mouse clicks and serves module variables and key events.
//
// This header is the rig's public face for its command line, the flight loop
// and the tests. Anything may be added; nothing here is to change meaning.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rig::platform_side {
class ScriptedJoystick;
}

namespace rig {

namespace detail {
struct Instance;
struct PanelCore;
}

// Every bad input ends in one of these; what() is the one line shown to the user.
struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// ------------------------------------------------------- panel configuration

struct GaugePlacement {
  std::string module;      // "kestrel"
  std::string gauge;       // "hover"
  int x = 0, y = 0;        // panel pixels
  int width = 0, height = 0;  // 0: from the gauge's own background size
  std::string parameters;  // parameter text handed to the gauge header
  int line = 0;            // where it stood in the configuration
};

struct PanelWindow {
  std::string name;        // "Window00"
  int width = 0, height = 0;  // background size; 0: the gauges' bounding box
  std::vector<GaugePlacement> gauges;
  int number = 0;          // NN of [WindowNN]
  std::uint32_t background = 0;  // background_color, 0x00BBGGRR
  bool hasBackgroundColor = false;  // background_color given
  bool virtualCockpit = false;   // [VCockpitNN]
  // Background bitmaps named by file= and file_640 ... file_1600, with their
  // _night variants; paths as written, relative to the panel's folder.
  struct BackgroundFile {
    int size = 0;                // 0: file=; else the screen width of file_NNNN
    bool night = false;
    std::string file;
    int line = 0;
  };
  std::vector<BackgroundFile> backgroundFiles;
};

struct PanelConfig {
  std::vector<PanelWindow> windows;
  std::filesystem::path moduleDir;  // where modules are looked for
  std::filesystem::path folder;     // the panel's own folder, searched first; empty: none
  std::vector<std::string> warnings;  // keys passed over, one line each
};

// "window03", "vc01": a section's name for files and --window.
std::string windowFileName(const PanelWindow& window);
// A window by its section's name in any letter case ("Window03",
// "VCockpit01"), by windowFileName, or by the NN of [WindowNN]; null: none.
const PanelWindow* findWindow(const PanelConfig& config, std::string_view which);

// Reads the simulator's own panel form. Throws Error("<source>:<line>: <reason>").
PanelConfig parsePanelConfig(std::string_view text, std::string_view source);
PanelConfig loadPanelConfig(const std::filesystem::path& file);

// Where a gauge line's module is, looked up as the simulator does: the
// panel's folder, then the modules folder, the file name matched without
// regard to letter case. A name with folder parts ('/' or '\') is relative
// to the panel's folder only; an absolute path or a drive letter is refused.
struct ModuleLookup {
  std::filesystem::path file;               // empty: not found
  std::vector<std::filesystem::path> tried;  // where it was looked for, in order
  std::string error;                        // why not, when `file` is empty
};
ModuleLookup findModule(const std::filesystem::path& panelFolder, const std::filesystem::path& moduleDir,
                        std::string_view name);

// ------------------------------------------------------------------ options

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

// ------------------------------------------------------------- observations

// One element as the host last updated it. `order` counts the gauge's
// elements depth first from 1 (the root).
struct ElementView {
  int order = 0;
  int depth = 0;
  int kind = 0;               // gauge::ElementKind
  int bitmapId = -1;
  bool drawn = false;         // visible in the last update, all hiding rules applied
  double value = 0;           // callback result (y channel for sliders and moving images)
  double valueX = 0;          // slider x channel
  double drawX = 0, drawY = 0;  // top-left of the drawn bitmap, gauge pixels (sliders: marker)
  double angle = 0;           // needle: degrees as drawn, positive clockwise on screen
  int image = -1;             // icon: image index shown, -1 none
  double fill = 0;            // moving image: pixels of picture shown in the window
  std::string text;           // string: text as drawn
  int boxWidth = 0, boxHeight = 0;  // string: its text box, from (drawX, drawY)
  std::uint32_t imageFlags = 0;
};

struct AreaView {
  int gauge = -1;             // index in the window's gauge list; -1: none
  int area = -1;              // index in the gauge's mouse-area table
  int cursor = -1;
  int helpId = 0;
  std::uint32_t flags = 0;
  int gaugeX = 0, gaugeY = 0; // the point in gauge pixels
};

// One area of a gauge's mouse-area table, as the rig installed it.
struct MouseAreaInfo {
  int area = -1;              // index in the gauge's mouse-area table
  int parent = -1;            // table index of its parent area; -1: it is a parent
  // The panel pixels its box maps onto, as areaAt maps them back (a parent
  // box of 0, 0, 0, 0 is the whole gauge).
  int x = 0, y = 0, width = 0, height = 0;
  int cursor = -1;
  int helpId = 0;
  std::uint32_t flags = 0;    // what its handler is called for
};

// One gauge as set up in the window.
struct GaugeInfo {
  std::string module, gauge;
  int version = 0;                  // 610 or 800
  int nativeWidth = 0, nativeHeight = 0;  // its own pixels (its background bitmap)
  int x = 0, y = 0, width = 0, height = 0;  // its box in the window, panel pixels
  int elements = 0;                 // elements in its tree
  int line = 0;                     // its line in the configuration
  std::filesystem::path file;       // the module file it came from
};

// An RGBA image, 8 bits a channel, rows top to bottom.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};
// Written under a temporary name and renamed: no partial file on failure.
void writePng(const Image& image, const std::filesystem::path& file);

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

// What fontconfig makes of a string element's font and Win32 weight (Linux).
std::string fontFamilyFor(const std::string& font, int weight);
std::string fontStyleFor(const std::string& font, int weight);

// ------------------------------------------------------------------- panel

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
  struct Joystick {
    bool attached = false;
    std::int32_t x = 32768, y = 0, z = 0, rz = 0;
    std::uint8_t buttons[32] = {};
  };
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
  struct Impl;
  std::unique_ptr<Impl> impl_;
  const detail::Instance& instance(int gauge) const;
};

}  // namespace rig
