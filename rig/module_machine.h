// The processor a module file is built for, read from its ELF header
// (e_machine) or its PE header (Machine), so that a module for another one
// is said as such rather than as a file the system cannot open.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace rig {

// "a module built for another processor (AArch64; this rig runs on x86-64)"
// when the header names another processor than this rig's; nothing when it
// names this one or is no ELF or PE header (other checks say what it is).
std::optional<std::string> foreignProcessor(std::span<const std::uint8_t> head);
// The same from the file's first bytes.
std::optional<std::string> foreignProcessor(const std::filesystem::path& file);

}  // namespace rig
