// Win32 tests that look for the host window by its class: FindWindowA sees
// the windows of every Wine process on the desktop, also of one that has just
// ended, and the Win32 tests run side by side. A desktop of this thread's own
// keeps this program's windows, and its searches, apart.
#pragma once

#include <windows.h>

#include <cstdio>

namespace test {

// The desktop entered, or null when it cannot be made or entered.
inline HDESK enterOwnDesktop(const char* program) {
  char name[96];
  std::snprintf(name, sizeof name, "%s-%lu", program, GetCurrentProcessId());
  HDESK own = CreateDesktopA(name, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  if (own != nullptr && !SetThreadDesktop(own)) {
    CloseDesktop(own);
    return nullptr;
  }
  return own;
}

}  // namespace test
