// The entry point of every gauge module on Win32 (cmake/GaugeModule.cmake
// links it into each): nothing to do at attach or detach.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
