// What a panel shows of itself: its elements, mouse areas and gauges as the
// last frame left them, and the images it draws.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rig {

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

}  // namespace rig
