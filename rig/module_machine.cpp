/*
 * Finds the processor field of an ELF or PE header and gives a phrase only when it differs from
 * the processor this code was compiled for. The path overload passes the file's start to the span
 * overload, which looks the number up in kMachines and leaves the verdict to against(). Names are
 * compared as text, so kHost must be spelled as in the table.
 */
#include "rig/module_machine.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace rig {
namespace {

struct Machine {
  std::uint16_t elf, pe;
  const char* name;
};
// ELF e_machine and PE Machine of the processors a module may be built for.
constexpr Machine kMachines[] = {
    {3, 0x014c, "i386"},     {62, 0x8664, "x86-64"}, {40, 0x01c4, "ARM"}, {183, 0xaa64, "AArch64"},
    {243, 0x5064, "RISC-V"}, {8, 0x0166, "MIPS"},    {20, 0x01f0, "PowerPC"},
};

#if defined(__x86_64__) || defined(_M_X64)
constexpr const char* kHost = "x86-64";
#elif defined(__i386__) || defined(_M_IX86)
constexpr const char* kHost = "i386";
#elif defined(__aarch64__) || defined(_M_ARM64)
constexpr const char* kHost = "AArch64";
#elif defined(__arm__) || defined(_M_ARM)
constexpr const char* kHost = "ARM";
#elif defined(__riscv)
constexpr const char* kHost = "RISC-V";
#else
constexpr const char* kHost = nullptr;
#endif

// Little-endian on every host: bytes 64 86 give 0x8664.
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// With kHost null there is nothing to compare with, so no module is reported.
std::optional<std::string> against(std::string name) {
  if (!kHost || name == kHost) return std::nullopt;
  return "a module built for another processor (" + name + "; this rig runs on " + kHost + ")";
}

}  // namespace

std::optional<std::string> foreignProcessor(std::span<const std::uint8_t> head) {
  // Byte 5 is 1 for little-endian data, the order u16 reads; e_machine ends at byte 19.
  if (head.size() >= 20 && std::memcmp(head.data(), "\x7f" "ELF", 4) == 0 && head[5] == 1) {
    const std::uint16_t m = u16(head.data() + 18);
    for (const Machine& k : kMachines)
      if (k.elf == m) return against(k.name);
    return against("ELF machine " + std::to_string(m));
  }
  if (head.size() >= 0x40 && head[0] == 'M' && head[1] == 'Z') {
    const std::uint32_t pe = u32(head.data() + 0x3c);
    // The offset comes from the file, so it is checked first: otherwise the unsigned subtraction
    // could wrap.
    if (pe > head.size() || head.size() - pe < 6 || std::memcmp(head.data() + pe, "PE\0\0", 4) != 0)
      return std::nullopt;
    const std::uint16_t m = u16(head.data() + pe + 4);
    for (const Machine& k : kMachines)
      if (k.pe == m) return against(k.name);
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04x", m);
    return against(std::string("PE machine ") + hex);
  }
  return std::nullopt;
}

// A file that cannot be opened leaves an empty head, hence no answer.
std::optional<std::string> foreignProcessor(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> head(4096);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  return foreignProcessor(head);
}

}  // namespace rig
