/*
 * Lists the files a panel reads: panelInputs puts the panel file ahead of what backgroundFiles
 * gathers, resolving each non-empty name through foundFromFolder; repeats stay in.
 */
#include "rig/file_identity.h"

#include <string>

#include "rig/module.h"

namespace rig {
namespace fs = std::filesystem;

fs::path foundFromFolder(const fs::path& folder, std::string_view name) {
  const fs::path base = folder.empty() ? fs::path(".") : folder;
  const std::vector<std::string> parts = detail::pathParts(name);
  if (auto found = detail::matchCaselessEntry(base, parts)) return *found;
  // Rejoined part by part, so an unmatched name still yields a path under base.
  fs::path written = base;
  for (const std::string& p : parts) written /= p;
  return written;
}

std::vector<fs::path> backgroundFiles(const PanelConfig& config) {
  std::vector<fs::path> out;
  for (const PanelWindow& w : config.windows)
    for (const PanelWindow::BackgroundFile& b : w.backgroundFiles)
      if (!b.file.empty()) out.push_back(foundFromFolder(config.folder, b.file));
  return out;
}

std::vector<fs::path> panelInputs(const fs::path& panelFile, const PanelConfig& config) {
  std::vector<fs::path> out{panelFile};
  // The returned temporary lives until the loop ends, so its paths can be moved out.
  for (fs::path& b : backgroundFiles(config)) out.push_back(std::move(b));
  return out;
}

}  // namespace rig
