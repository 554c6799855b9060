// artgen OUTDIR: draws the bitmaps of the four gauge modules and writes
// OUTDIR/<module>/*.bmp with each module's resource script <module>.rc.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "art.h"

namespace artgen {
namespace {

// Missing parent directories are created too, and a directory that already exists is no error, so
// a second run into the same OUTDIR gets past this step.
void writeModule(const std::filesystem::path& out, const ModuleArt& art) {
  std::filesystem::path dir = out / art.name;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw std::runtime_error("cannot create " + dir.string() + ": " + ec.message());
  for (const Resource& r : art.resources) writeFile(dir / r.file, encodeBmp(r.image));
  std::string rc = resourceScript(art);
  writeFile(dir / (art.name + ".rc"), std::vector<std::uint8_t>(rc.begin(), rc.end()));
}

}  // namespace
}  // namespace artgen

int main(int argc, char** argv) {
  // The count is tested first, so argv[1] is read only when it exists. A leading '-' counts as a
  // mistyped option: "--help" prints the usage instead of naming a directory.
  if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: artgen OUTDIR   (writes OUTDIR/kestrel, plumbob, quadrant, tamber)\n");
    return 2;
  }
  try {
    const std::filesystem::path out = argv[1];
    artgen::Fonts fonts;
    // Modules are drawn and written one at a time, so an exception in a later one leaves the
    // earlier directories on disk and the exit status is 1.
    artgen::writeModule(out, artgen::kestrelArt(fonts));
    artgen::writeModule(out, artgen::plumbobArt());
    artgen::writeModule(out, artgen::quadrantArt(fonts));
    artgen::writeModule(out, artgen::tamberArt(fonts));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "artgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
