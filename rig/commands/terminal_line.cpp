/*
 * Draws a progress line on standard error that rewrites itself, and words runs of seeds. bar
 * composes its text and passes it to show, which prints nothing unless descriptor 2 was a terminal
 * at construction; done wipes what show drew.
 */
#include "rig/commands/terminal_line.h"

#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#define isatty _isatty
#else
#include <unistd.h>
#endif

namespace rig::fly {

TerminalLine::TerminalLine() : tty_(isatty(2) != 0) {}

void TerminalLine::show(const std::string& line) {
  if (!tty_) return;
  std::fprintf(stderr, "\r%-78s", line.c_str());
  std::fflush(stderr);
  shown_ = true;
}

void TerminalLine::bar(const char* what, std::size_t done, std::size_t count, const char* unit) {
  constexpr std::size_t kWidth = 30;
  // A count of zero shows a full bar and avoids the division; 336 of 960 gives 336 * 30 / 960 = 10
  // marks.
  const std::size_t filled = count ? done * kWidth / count : kWidth;
  show(std::string(what) + ": [" + std::string(filled, '#') + std::string(kWidth - filled, '.') + "] " +
       std::to_string(done) + "/" + std::to_string(count) + " " + unit);
}

void TerminalLine::done() {
  if (shown_) std::fprintf(stderr, "\r%-78s\r", "");
  shown_ = false;
}

std::string seedsText(std::uint64_t first, std::size_t count) {
  if (count <= 1) return std::to_string(first);
  return std::to_string(first) + " to " + std::to_string(first + count - 1);
}

}  // namespace rig::fly
