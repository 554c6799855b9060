// Reading an input whole, within a bound: a file past it, or something that
// is not a regular file and never ends (a device, a pipe), is refused once
// the bound is passed instead of filling the memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rig {

// The bytes of `file`, at most `limit` of them; `what` names the kind of
// file in the refusal ("panel configuration"). `head`, when given, sees the
// first `headBytes` (or all, if fewer) before the rest is read, and may throw.
std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& file, std::uint64_t limit, std::string_view what,
                                        const std::function<void(std::span<const std::uint8_t>)>& head = {},
                                        std::size_t headBytes = 0);
std::string readFileText(const std::filesystem::path& file, std::uint64_t limit, std::string_view what);

// A name as it may be shown in a message: control characters (a CR, an
// escape) written as \r, \x1b, so that a name cannot spoil the line.
std::string shownName(std::string_view name);
inline std::string shownName(const std::string& name) { return shownName(std::string_view(name)); }
inline std::string shownName(const char* name) { return shownName(std::string_view(name)); }
inline std::string shownName(const std::filesystem::path& p) { return shownName(std::string_view(p.string())); }

// "16 MB" or "1000 bytes": a limit as a message says it.
std::string bytesText(std::uint64_t bytes);

}  // namespace rig
