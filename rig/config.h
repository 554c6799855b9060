// The panel configuration in the simulator's own form: its windows, the
// gauges placed in them, and where their modules are looked for.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "rig/error.h"

namespace rig {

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
  std::string source;               // the file it was read from, as messages name it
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

}  // namespace rig
