// Stand-in for the optional sound module that the Ng gauge holds loaded. It
// plays nothing; it notes every time the system maps it in or out, one line
// "load" or "unload" appended to the file named by CHIMEBOX_LOG (nothing when
// that is not set), so that a test can see the loads and frees balance.
#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

void note(const char* what) {
  char path[1024] = {};
#if defined(_WIN32)
  // The process environment, which a test may have changed after start.
  const DWORD n = GetEnvironmentVariableA("CHIMEBOX_LOG", path, sizeof path);
  if (n == 0 || n >= sizeof path) return;
#else
  const char* env = std::getenv("CHIMEBOX_LOG");
  if (!env || std::snprintf(path, sizeof path, "%s", env) >= static_cast<int>(sizeof path)) return;
#endif
  if (std::FILE* log = std::fopen(path, "a")) {
    std::fprintf(log, "%s\n", what);
    std::fclose(log);
  }
}

}  // namespace

#if defined(_WIN32)
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) note("load");
  if (reason == DLL_PROCESS_DETACH) note("unload");
  return TRUE;
}
#else
__attribute__((constructor)) static void chimeboxLoaded() { note("load"); }
__attribute__((destructor)) static void chimeboxUnloaded() { note("unload"); }
#endif
