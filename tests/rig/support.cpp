/*
 * Builds panel configurations from short gauge lines, reads and compares rendered pixels, and
 * provides throwaway folders. A lone gauge becomes one configuration line, which goes through the
 * same parser as a longer panel text before the module folder is filled in. Image comparison uses
 * the same pixel reader as the tests.
 */
#include "support.h"

#include <atomic>
#include <ostream>
#include <random>
#include <sstream>

namespace rigtest {

rig::PanelConfig panelOf(const std::string& gaugeLines, const std::filesystem::path& moduleDir) {
  rig::PanelConfig c = rig::parsePanelConfig("[Window00]\n" + gaugeLines, "test.cfg");
  c.moduleDir = moduleDir.empty() ? std::filesystem::path(GAUGE_MODULE_DIR) : moduleDir;
  return c;
}

rig::PanelConfig single(const std::string& gauge, const std::string& parameters) {
  // The two empty fields keep the parameters in their place: "gauge00=rigtest!needles, 0, 0, , ,
  // text".
  return panelOf("gauge00=rigtest!" + gauge + ", 0, 0" + (parameters.empty() ? "" : ", , , " + parameters) + "\n");
}

Rgba pixel(const rig::Image& image, int x, int y) {
  // Rows follow each other at four bytes a pixel: at width 10, pixel (3, 4) starts at byte 172.
  // The point must lie inside the image.
  const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

std::ostream& operator<<(std::ostream& os, const Rgba& c) {
  return os << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

std::string firstDifference(const rig::Image& a, const rig::Image& b) {
  std::ostringstream out;
  // Sizes come first, because the loop reads both images at the same coordinates.
  if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) {
    out << "size " << a.width << "x" << a.height << " vs " << b.width << "x" << b.height;
    return out.str();
  }
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (pixel(a, x, y) != pixel(b, x, y)) {
        out << "pixel " << x << "," << y << ": " << pixel(a, x, y) << " vs " << pixel(b, x, y);
        return out.str();
      }
  return "";
}

TempDir::TempDir() {
  static std::atomic<int> serial{0};
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() /
          ("rig-test-" + std::to_string(rd()) + "-" + std::to_string(serial++));
  // The serial number separates folders within a process, the random one those of parallel
  // processes.
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // With an error code a failed removal does not throw out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

}  // namespace rigtest
