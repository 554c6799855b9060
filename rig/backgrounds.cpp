/*
 * Loads background bitmaps so that a bad one costs a warning and not the panel. readBackground
 * turns the faults it meets into one line of text and an empty result; backgroundWarnings runs it
 * for day and night of each window and keeps only the text, which warnBackgrounds prints.
 */
#include "rig/backgrounds.h"

#include <cstdio>
#include <new>
#include <system_error>

#include "rig/file_identity.h"
#include "rig/limits.h"
#include "rig/read_file.h"
#include "rig/warning.h"

namespace rig {
namespace fs = std::filesystem;

std::optional<Bitmap> readBackground(const PanelWindow::BackgroundFile& f, const fs::path& folder,
                                     std::string_view source, std::string& warning) {
  // "p.cfg:3: background bitmap bg.bmp: ...", the line that names it first.
  const std::string where = (source.empty() ? std::string("panel") : shownName(source)) + ":" +
                            std::to_string(f.line) + ": background bitmap " + shownName(f.file);
  // Messages from the bitmap checks already start with `where`, which is passed to them; the test
  // keeps it from appearing twice.
  const auto fail = [&](const std::string& why) {
    warning = (why.starts_with(where) ? why : where + ": " + why) + "; the gauges are drawn without it";
    return std::nullopt;
  };
  try {
    if (f.file.empty() || f.file.front() == '/' || f.file.front() == '\\' || f.file.find(':') != std::string::npos)
      return fail(where + " is not named from the panel's folder");
    const fs::path found = foundFromFolder(folder, f.file);
    // The error_code overload keeps a failed query from throwing filesystem_error, which neither
    // handler below catches.
    std::error_code ec;
    const fs::file_status st = fs::status(found, ec);
    if (fs::is_directory(st)) return fail(where + " is a folder, not a bitmap");
    if (!fs::exists(st)) return fail(where + " not found beside the panel");
    // The callback sees the first kBmpHeadBytes, so an oversized picture is refused by its stated
    // dimensions before it is decoded.
    const std::vector<std::uint8_t> bytes = readFileBytes(
        found, limits::kMaxBitmapFileBytes, "background bitmap",
        [&](std::span<const std::uint8_t> head) { checkBmpHead(head, where); }, kBmpHeadBytes);
    return decodeBmpFile(bytes, where);
  } catch (const Error& e) {
    return fail(e.what());
  } catch (const std::bad_alloc&) {
    return fail(where + ": out of memory while decoding it");
  }
}

std::vector<std::string> backgroundWarnings(const PanelConfig& config) {
  std::vector<std::string> out;
  for (const PanelWindow& w : config.windows)
    for (bool night : {false, true}) {
      const PanelWindow::BackgroundFile* f = detail::chooseBackground(w, night);
      // A window without a picture for this light is no fault.
      if (!f) continue;
      std::string warning;
      if (!readBackground(*f, config.folder, config.source, warning)) out.push_back(warning);
    }
  return out;
}

void warnBackgrounds(const PanelConfig& config) {
  const std::string file = config.source.empty() ? std::string("panel") : shownName(config.source);
  for (const std::string& w : backgroundWarnings(config)) std::fprintf(stderr, "%s\n", panelWarningLine(file, w).c_str());
}

}  // namespace rig
