// The bitmap resources of each gauge module, drawn from the panel geometry.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"
#include "image.h"

namespace artgen {

struct Language {
  int primary, sub;  // as the resource compiler's LANGUAGE statement takes them
};

inline constexpr Language kNeutral{0x00, 0x00};
inline constexpr Language kGerman{0x07, 0x01};   // 1031
inline constexpr Language kEnglish{0x09, 0x01};  // 1033
inline constexpr Language kRussian{0x19, 0x01};  // 1049

struct Resource {
  int id;
  Language language;
  std::string file;  // inside the module's folder
  Image8 image;
};

struct ModuleArt {
  std::string name;  // folder and .rc name
  std::vector<Resource> resources;
};

ModuleArt kestrelArt(const Fonts& fonts);
ModuleArt plumbobArt();
ModuleArt quadrantArt(const Fonts& fonts);
ModuleArt tamberArt(const Fonts& fonts);

// "bmp<id>.bmp", or "bmp<id>_<language>.bmp" where a module ships an id in
// more than one language.
std::string bitmapName(int id);
std::string bitmapName(int id, Language language);

// The module's .rc: one LANGUAGE statement per run of resources in it.
std::string resourceScript(const ModuleArt& art);

}  // namespace artgen
