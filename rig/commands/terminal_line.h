// What `rig envelope` and `rig tune` share on the terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rig::fly {

// A line that rewrites itself on a terminal; nothing into a file or pipe.
class TerminalLine {
 public:
  TerminalLine();
  ~TerminalLine() { done(); }
  TerminalLine(const TerminalLine&) = delete;
  TerminalLine& operator=(const TerminalLine&) = delete;
  void show(const std::string& line);
  // "envelope: [#######.............] 336/960 flights"
  void bar(const char* what, std::size_t done, std::size_t count, const char* unit);
  void done();

 private:
  bool tty_;
  bool shown_ = false;
};

// "1:5" for a run of seeds; the sweep "0, 5 ... 20".
std::string seedsText(std::uint64_t first, std::size_t count);

}  // namespace rig::fly
