// Reading a text line by line, for the rig's own line-based files.
#pragma once

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "rig/error.h"
#include "rig/limits.h"
#include "rig/read_file.h"

namespace rig {

inline std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The lines of a text in turn, numbered from 1: what follows the last
// newline is a line too, if empty.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}

  bool next(std::string_view& line) {
    if (done_) return false;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) {
      end = text_.size();
      done_ = true;
    }
    line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    ++number_;
    return true;
  }
  int number() const { return number_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  int number_ = 0;
  bool done_ = false;
};

// The system's reason for the last failed call, for "cannot be read (...)".
inline std::string systemReason() { return errno != 0 ? std::strerror(errno) : "no reason given by the system"; }

// Bytes a text file cannot hold, said as such: a UTF-16 byte-order mark, a
// NUL (which would also cut every message quoting the line).
inline void checkText(std::string_view text, std::string_view source) {
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
    throw Error(std::string(source) + ": is UTF-16 text (it starts with a UTF-16 byte-order mark); save it as UTF-8");
  const std::size_t nul = text.find('\0');
  if (nul == std::string_view::npos) return;
  const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n');
  throw Error(std::string(source) + ":" + std::to_string(line) + ": holds a NUL byte; the file is not text");
}

// A whole input file, within the rig's bound on text files; a folder or an
// unreadable file said as such.
inline std::string readTextFile(const std::filesystem::path& file, std::string_view what = "text file") {
  return readFileText(file, limits::kMaxTextFileBytes, what);
}

}  // namespace rig
