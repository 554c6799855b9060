// What Win32 tests need of the simulator's process: its main window, which
// the hover unit finds by class, and a desktop of their own. FindWindowA sees
// the windows of every Wine process on the desktop, also of one that has just
// ended, and the Win32 tests run side by side; a desktop of this thread's own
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

// A window of the simulator's main window class "FS98MAIN", or null.
inline HWND makeHostWindow() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "FS98MAIN";
  if (RegisterClassA(&wc) == 0) return nullptr;
  return CreateWindowExA(0, "FS98MAIN", "hover test host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                         nullptr, nullptr, wc.hInstance, nullptr);
}

}  // namespace test
