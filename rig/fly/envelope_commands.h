// `rig envelope` and `rig tune`, and what the two share on the terminal.
#pragma once

#include <cstdio>
#include <exception>
#include <string>

namespace CLI {
class App;
}

namespace rig::fly {

void addEnvelopeCommand(CLI::App& app);
void addTuneCommand(CLI::App& app);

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

// Runs the subcommand and ends the program with its status: the rig's main
// knows only its own subcommands.
template <class F>
[[noreturn]] void runCommandAndExit(F&& f) {
  int rc = 1;
  try {
    rc = f();
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "rig: %s\n", e.what());
    rc = 1;
  }
  std::fflush(stdout);
  std::exit(rc);
}

}  // namespace rig::fly
