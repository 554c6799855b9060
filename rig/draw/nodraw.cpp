// Win32 builds of the rig carry no drawing back end.
#include "rig/panel.h"

#include "rig/draw/fonts.h"
#include "rig/draw/png.h"

namespace rig {

// The drawing calls throw at once, so a caller gets an Error and never a blank Image or a made-up
// text size.
Image Panel::render() const { throw Error("drawing is not built into this rig (Linux only)"); }
Image Panel::renderGauge(int) const { throw Error("drawing is not built into this rig (Linux only)"); }
Image Panel::renderPlain() const { throw Error("drawing is not built into this rig (Linux only)"); }
Image Panel::renderElement(int, int) const { throw Error("drawing is not built into this rig (Linux only)"); }
double Panel::textSize(int, int) const { throw Error("drawing is not built into this rig (Linux only)"); }
// Throws before any file is opened, so an existing picture at that path stays as it was.
void writePng(const Image&, const std::filesystem::path& file) {
  throw Error(file.string() + ": PNG output is not built into this rig (Linux only)");
}

// An Error here stays distinct from the empty string the fontconfig version returns when the
// matched font lacks the property.
std::string fontFamilyFor(const std::string&, int) { throw Error("fonts are not built into this rig (Linux only)"); }
std::string fontStyleFor(const std::string&, int) { throw Error("fonts are not built into this rig (Linux only)"); }

}  // namespace rig
