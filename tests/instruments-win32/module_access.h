// What the direct-drive test programs need of the platform: loading a module
// by path as the panel host does, its exports, and placing files.
#pragma once

#include <cstdio>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <cstdlib>
#endif

namespace direct {

#if defined(_WIN32)
inline constexpr const char* kModuleExtension = ".gau";
inline constexpr const char* kLibraryExtension = ".dll";

// Under Wine the build hands us Unix paths; the drive Z: maps the root.
inline std::string nativePath(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}
inline void* openModule(const std::string& path) { return LoadLibraryA(nativePath(path).c_str()); }
inline void* symbol(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}
inline void closeModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }
inline bool copyFile(const std::string& from, const std::string& to) {
  return CopyFileA(nativePath(from).c_str(), nativePath(to).c_str(), FALSE) != 0;
}
inline void removeFile(const std::string& path) { DeleteFileA(nativePath(path).c_str()); }
// The process environment, as a module reads it after start.
inline void setVariable(const char* name, const std::string& value) {
  SetEnvironmentVariableA(name, value.c_str());
}
#else
inline constexpr const char* kModuleExtension = ".so";
inline constexpr const char* kLibraryExtension = ".so";

inline std::string nativePath(std::string path) { return path; }
inline void* openModule(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }
inline void* symbol(void* module, const char* name) { return dlsym(module, name); }
inline void closeModule(void* module) { dlclose(module); }
inline bool copyFile(const std::string& from, const std::string& to) {
  std::FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) return false;
  std::FILE* out = std::fopen(to.c_str(), "wb");
  bool ok = out != nullptr;
  char buffer[65536];
  for (std::size_t n; ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
    ok = std::fwrite(buffer, 1, n, out) == n;
  std::fclose(in);
  if (out) ok = std::fclose(out) == 0 && ok;
  return ok;
}
inline void removeFile(const std::string& path) { std::remove(path.c_str()); }
inline void setVariable(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }
#endif

}  // namespace direct
