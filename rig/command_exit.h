// How a subcommand of the rig ends: it runs from its parse callback and ends
// the program with its exit status, its error as the one line `rig: ...`.
// The rig's main knows only its own subcommands.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include "rig/read_file.h"

namespace rig {

// `doing` says what ran out of memory, if it does ("flying the grid").
template <class F>
[[noreturn]] void runCommandAndExit(F&& f, const char* doing) {
  int rc = 1;
  try {
    rc = f();
  } catch (const std::bad_alloc&) {
    std::fflush(stdout);
    std::fprintf(stderr, "rig: out of memory %s: the input asks for more than this machine holds\n", doing);
    rc = 1;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    // A name with a CR or an escape in it shown escaped: the message stays one line.
    std::fprintf(stderr, "rig: %s\n", shownName(e.what()).c_str());
    rc = 1;
  }
  std::fflush(stdout);
  std::exit(rc);
}

}  // namespace rig
