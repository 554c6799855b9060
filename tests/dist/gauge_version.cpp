// Reads each file's version resource as Windows shows it in the file's
// properties and prints one line per file:
//   "<file name> <a.b.c.d> <FileVersion> <ProductVersion> <OriginalFilename> <ProductName>"
// (the binary file version, then four strings of the US English table), or
// "<file name>: no version resource".
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string windowsPath(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;  // Unix path under Wine
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// A string of the 0409/1200 table, "-" when it is missing or empty.
std::string text(std::vector<char>& block, const char* name) {
  const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
  char* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) || length == 0)
    return "-";
  std::string s(value, length);
  while (!s.empty() && s.back() == '\0') s.pop_back();
  return s.empty() ? "-" : s;
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string path = windowsPath(argv[i]);
    const std::string file = path.substr(path.find_last_of('\\') + 1);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    std::vector<char> block(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (size == 0 || !GetFileVersionInfoA(path.c_str(), 0, size, block.data()) ||
        !VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length) ||
        length < sizeof *fixed || fixed->dwSignature != 0xFEEF04BD) {
      std::printf("%s: no version resource\n", file.c_str());
      status = 1;
      continue;
    }
    std::printf("%s %u.%u.%u.%u %s %s %s %s\n", file.c_str(), unsigned{HIWORD(fixed->dwFileVersionMS)},
                unsigned{LOWORD(fixed->dwFileVersionMS)}, unsigned{HIWORD(fixed->dwFileVersionLS)},
                unsigned{LOWORD(fixed->dwFileVersionLS)},
                text(block, "FileVersion").c_str(), text(block, "ProductVersion").c_str(),
                text(block, "OriginalFilename").c_str(), text(block, "ProductName").c_str());
  }
  return status;
}
