/*
 * Names the bitmap files and writes the resource script that lists them with their languages.
 */
#include "art.h"

#include <cstdio>

namespace artgen {

std::string bitmapName(int id) { return "bmp" + std::to_string(id) + ".bmp"; }

// The suffix is the Windows language identifier: kGerman has sub 1 and primary 7, so 1 << 10 | 7 =
// 1031 and id 5 becomes bmp5_1031.bmp.
std::string bitmapName(int id, Language language) {
  return "bmp" + std::to_string(id) + "_" + std::to_string(language.sub << 10 | language.primary) + ".bmp";
}

namespace {

std::string hex(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", v);
  return buf;
}

}  // namespace

std::string resourceScript(const ModuleArt& art) {
  std::string rc = "// Bitmaps of the " + art.name +
                   " module, drawn by tools/artgen: change the generator and run it\n"
                   "// again rather than editing the bitmaps or this file.\n";
  // Needed because current starts out equal to kNeutral: without it, leading neutral resources
  // would get no LANGUAGE statement.
  bool first = true;
  Language current{};
  for (const Resource& r : art.resources) {
    if (first || r.language.primary != current.primary || r.language.sub != current.sub) {
      rc += "\nLANGUAGE " + hex(r.language.primary) + ", " + hex(r.language.sub) + "\n";
      current = r.language;
      first = false;
    }
    rc += std::to_string(r.id) + " BITMAP \"" + r.file + "\"\n";
  }
  return rc;
}

}  // namespace artgen
