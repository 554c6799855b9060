// Renders the README pictures of the three instruments, each gauge alone at
// its own size, after enough frames for the needles to settle:
//
//   instrument_pictures <output folder>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "rig/draw/png.h"
#include "rig/panel.h"

namespace {

// One picture: `file` serves both as the PNG's stem and as the name handed to the config parser,
// so two shots with the same one would share an output path.
struct Shot {
  const char* file;
  const char* line;  // the gauge line of the panel
  int language;      // 0: the platform's default
  std::vector<std::pair<int, double>> variables;
};

// Quadrant values are raw lever travel with 16384 as full: 8192 reads 50 percent, and the split
// shots set 163 to 12288, which reads 75. For tamber, 759 at 14 just opens the needle's gate, and
// 14980 is the start of its scale.
const Shot kShots[] = {
    {"plumbob-0", "plumbob!plumbob, 0, 0", 0, {{69, 0.0}}},
    {"plumbob-plus127", "plumbob!plumbob, 0, 0", 0, {{69, 127.0}}},
    {"plumbob-minus127", "plumbob!plumbob, 0, 0", 0, {{69, -127.0}}},
    {"quadrant-1049-0", "quadrant!quadrant2, 0, 0", 1049, {{128, 0.0}, {163, 0.0}}},
    {"quadrant-1049-50", "quadrant!quadrant2, 0, 0", 1049, {{128, 8192.0}, {163, 8192.0}}},
    {"quadrant-1049-100", "quadrant!quadrant2, 0, 0", 1049, {{128, 16384.0}, {163, 16384.0}}},
    {"quadrant-1049-split", "quadrant!quadrant2, 0, 0", 1049, {{128, 8192.0}, {163, 12288.0}}},
    {"quadrant-1033-0", "quadrant!quadrant2, 0, 0", 1033, {{128, 0.0}, {163, 0.0}}},
    {"quadrant-1033-50", "quadrant!quadrant2, 0, 0", 1033, {{128, 8192.0}, {163, 8192.0}}},
    {"quadrant-1033-100", "quadrant!quadrant2, 0, 0", 1033, {{128, 16384.0}, {163, 16384.0}}},
    {"quadrant-1033-split", "quadrant!quadrant2, 0, 0", 1033, {{128, 8192.0}, {163, 12288.0}}},
    {"tamber-rest", "tamber!tamber, 0, 0", 0, {{759, 0.0}, {135, 0.0}, {364, 1.0}}},
    {"tamber-start", "tamber!tamber, 0, 0", 0, {{759, 14.0}, {135, 14980.0}, {364, 1.0}}},
    {"tamber-100_5", "tamber!tamber, 0, 0", 0, {{759, 14.0}, {135, 16384.0}, {364, 1.0}}},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: instrument_pictures <output folder>\n");
    return 2;
  }
  // The first exception ends the whole run with status 1; pictures written before it stay in the
  // folder.
  try {
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    for (const Shot& shot : kShots) {
      rig::PanelOptions options;
      options.moduleDir = GAUGE_MODULE_DIR;
      options.languagePreference = shot.language;
      // The table leaves out the key, so it is added here; as the panel's one gauge it has index
      // 0, which renderGauge takes below.
      const std::string text = std::string("[Window00]\ngauge00=") + shot.line + "\n";
      // Each shot gets its own panel, so no needle position or variable carries over from the one
      // before.
      rig::Panel panel(rig::parsePanelConfig(text, shot.file), options);
      for (auto [id, value] : shot.variables) panel.setVariable(id, value);
      // Twenty frames allow 300 degrees, enough for the quadrant's full 250-degree sweep, which
      // takes 17.
      for (int frame = 0; frame < 20; ++frame) panel.frame();  // 15 degrees a frame at most
      const std::filesystem::path file = out / (std::string(shot.file) + ".png");
      rig::writePng(panel.renderGauge(0), file);
      std::printf("%s\n", file.string().c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "instrument_pictures: %s\n", e.what());
    return 1;
  }
  return 0;
}
