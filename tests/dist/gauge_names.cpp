// Loads each gauge module given on the command line as the simulator does and
// prints one line per gauge it carries: "<file name> <gauge name>".
#include <windows.h>

#include <cstdio>
#include <string>

#include "host/gauge.h"

int main(int argc, char** argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    std::string path = argv[i];
    if (!path.empty() && path[0] == '/') path = "Z:" + path;  // Unix path under Wine
    for (char& c : path)
      if (c == '/') c = '\\';
    const std::string file = path.substr(path.find_last_of('\\') + 1);
    HMODULE module = LoadLibraryA(path.c_str());
    auto* linkage = module ? reinterpret_cast<gauge::ModuleHeader*>(
                                 GetProcAddress(module, gauge::kLinkageSymbol))
                           : nullptr;
    if (!linkage || !GetProcAddress(module, gauge::kImportTableSymbol) || !linkage->gauges) {
      std::printf("%s: not a gauge module\n", file.c_str());
      status = 1;
    } else {
      for (gauge::GaugeHeader* const* g = linkage->gauges; *g; ++g)
        std::printf("%s %s\n", file.c_str(), (*g)->name ? (*g)->name : "");
    }
    if (module) FreeLibrary(module);
  }
  return status;
}
