// Panels of the rig's test gauges, built from configuration text.
#pragma once

#include <filesystem>
#include <string>

#include "rig/panel.h"

namespace rigtest {

// A panel of one window holding `gauges` (lines "gauge00=..."), modules from
// the build's module folder unless `moduleDir` says otherwise.
rig::PanelConfig panelOf(const std::string& gaugeLines, const std::filesystem::path& moduleDir = {});

// One gauge of module rigtest at (0, 0), native size.
rig::PanelConfig single(const std::string& gauge, const std::string& parameters = "");

// RGBA of one pixel.
struct Rgba {
  int r, g, b, a;
  bool operator==(const Rgba&) const = default;
};
Rgba pixel(const rig::Image& image, int x, int y);
std::ostream& operator<<(std::ostream& os, const Rgba& c);

// Where two images first differ ("size 10x10 vs 12x10", "pixel 3,4: ... vs
// ..."), or "" where they are the same.
std::string firstDifference(const rig::Image& a, const rig::Image& b);

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The error a callable throws, or "" when it throws none.
template <typename F>
std::string errorOf(F&& f) {
  try {
    f();
  } catch (const rig::Error& e) {
    return e.what();
  }
  return "";
}

}  // namespace rigtest
