/*
 * Reads a whole file into memory up to a caller's limit and turns failures into Error lines that
 * begin with the file's name. The byte and text readers share one template, and only the byte
 * reader can pass a check of the file's first bytes. The same code makes names and sizes fit for
 * those messages.
 */
#include "rig/read_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>

#include "rig/error.h"

namespace rig {
namespace fs = std::filesystem;

namespace {

std::string reason() { return errno != 0 ? std::strerror(errno) : "no reason given by the system"; }

// `head` runs once and rejects a file by throwing. It may get more than `headBytes`, since reading
// goes in whole pieces, or fewer when the file is shorter.
template <class Buffer>
Buffer readBounded(const fs::path& file, std::uint64_t limit, std::string_view what,
                   const std::function<void(std::span<const std::uint8_t>)>& head, std::size_t headBytes) {
  const std::string name = shownName(file);
  std::error_code ec;
  const fs::file_status st = fs::status(file, ec);
  if (fs::is_directory(st)) throw Error(name + ": is a folder, not a file");
  const bool regular = fs::is_regular_file(st);
  const auto tooLong = [&] {
    return Error(name + ": is longer than the rig reads of a " + std::string(what) + ", " + bytesText(limit) +
                 (regular ? "" : " (it is not a regular file)"));
  };
  // Stays 0 for a device or pipe, so only the bound inside the loop stops those.
  std::uintmax_t expected = 0;
  if (regular) expected = fs::file_size(file, ec);
  // A head to check says first what is wrong with it.
  if (!head && expected > limit) throw tooLong();
  // Cleared so that reason() does not report an error left by an earlier call.
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Error(name + ": cannot be read (" + reason() + ")");
  Buffer out;
  try {
    // The spare piece covers the last resize: 65536 bytes need a second, empty read, which grows
    // the buffer to 131072 before it is trimmed.
    if (expected > 0 && expected <= limit) out.reserve(static_cast<std::size_t>(expected) + (1 << 16));
    // In pieces, so that a device of endless bytes stops at the bound.
    constexpr std::size_t kPiece = 1 << 16;
    bool headSeen = !head;
    while (true) {
      const std::size_t had = out.size();
      out.resize(had + kPiece);
      in.read(reinterpret_cast<char*>(out.data() + had), static_cast<std::streamsize>(kPiece));
      out.resize(had + static_cast<std::size_t>(in.gcount()));
      if (!headSeen && (out.size() >= headBytes || !in)) {
        headSeen = true;
        head(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(out.data()), out.size()));
        if (expected > limit) throw tooLong();
      }
      // Tested before the end-of-input break, so the last piece counts too; exactly `limit` bytes
      // pass.
      if (out.size() > limit) throw tooLong();
      if (!in) break;
    }
  } catch (const std::bad_alloc&) {
    throw Error(name + ": cannot be read (out of memory after " + bytesText(out.size()) + ")");
  }
  // A plain end of file sets eofbit and failbit, not badbit.
  if (in.bad()) throw Error(name + ": cannot be read (" + reason() + ")");
  return out;
}

}  // namespace

std::vector<std::uint8_t> readFileBytes(const fs::path& file, std::uint64_t limit, std::string_view what,
                                        const std::function<void(std::span<const std::uint8_t>)>& head,
                                        std::size_t headBytes) {
  return readBounded<std::vector<std::uint8_t>>(file, limit, what, head, headBytes);
}

std::string readFileText(const fs::path& file, std::uint64_t limit, std::string_view what) {
  return readBounded<std::string>(file, limit, what, {}, 0);
}

std::string shownName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char ch : name) {
    // Where char is signed, UTF-8 bytes would be negative and pass as control characters below
    // 0x20.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else out += ch;
  }
  return out;
}

std::string bytesText(std::uint64_t bytes) {
  // Only exact multiples are shortened: 3145728 gives "3 MB", 1572864 gives "1572864 bytes".
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace rig
