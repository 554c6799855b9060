// Win32 check of the rig's host core: the .gau test gauges loaded by name,
// a few element values, the real resource lookup with language fallback,
// and the loading errors.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "rig/bitmap.h"
#include "rig/panel.h"
#include "rig/resources.h"
#include "tests/support/win32_host.h"

namespace {

int failures = 0;

void check(bool ok, const char* what, int line) {
  if (!ok) {
    std::printf("FAILED line %d: %s\n", line, what);
    ++failures;
  }
}
#define CHECK(x) check((x), #x, __LINE__)

rig::PanelConfig panelOf(const std::string& lines) {
  rig::PanelConfig c = rig::parsePanelConfig("[Window00]\n" + lines, "win32.cfg");
  c.moduleDir = GAUGE_MODULE_DIR;
  return c;
}

std::string errorOf(const std::string& line) {
  try {
    rig::Panel p(panelOf("gauge00=" + line + ", 0, 0\n"), {});
  } catch (const rig::Error& e) {
    return e.what();
  }
  return "";
}

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

void elements() {
  rig::Panel panel(panelOf("gauge00=rigtest!needles, 0, 0\n"
                           "gauge01=rigtest!sliders, 64, 0\n"
                           "gauge02=rigtest!icons, 0, 48\n"
                           "gauge03=rigtest!strings, 64, 48\n"
                           "gauge04=rigold!old, 128, 0\n"),
                   {});
  CHECK(panel.gaugeCount() == 5);
  panel.setVariable(100, 30);
  panel.setVariable(101, 50);
  panel.setVariable(110, 3);
  panel.setVariable(111, -2);
  panel.setVariable(120, -1);
  panel.setVariable(130, 12);
  panel.setVariable(131, 30);
  panel.setVariable(200, 33);
  panel.frame();
  CHECK(panel.element(0, 2).angle == 30);
  CHECK(std::fabs(panel.element(0, 3).angle - 180) < 1e-9);
  CHECK(panel.element(1, 2).drawX == 26 && panel.element(1, 2).drawY == 26);
  CHECK(!panel.element(2, 2).drawn && panel.element(2, 3).drawn);
  CHECK(panel.element(3, 2).text == "42");
  CHECK(panel.element(3, 3).text == "WXY");
  CHECK(panel.element(4, 2).angle == 33);  // the 610 callback got its variable
  CHECK(panel.areaAt(128 + 5, 5).helpId == 56);
  panel.click(128 + 5, 5);
  bool clicked = false;
  for (const auto& k : panel.keyEvents()) clicked = clicked || k.id == 4100;
  CHECK(clicked);
}

void resources() {
  std::string file = std::string(GAUGE_MODULE_DIR) + "/rigtest.gau";
  HMODULE module = LoadLibraryA(file.c_str());
  CHECK(module != nullptr);
  if (!module) return;
  {
    auto table = rig::makeModuleResourceTable(module);
    auto langs = table->languages(rig::kResourceBitmap, 2);
    CHECK(langs.size() == 3);
    struct Case { std::uint16_t preference; std::uint16_t chosen; std::uint32_t colour; } cases[] = {
        {1049, 1049, 0x00C800}, {1031, 2055, 0x0000C8}, {1036, 1033, 0xC80000}, {0, 1033, 0xC80000}};
    for (auto c : cases) {
      auto lang = rig::chooseLanguage(langs, c.preference);
      CHECK(lang && *lang == c.chosen);
      if (!lang) continue;
      rig::Bitmap b = rig::decodeDib(table->data(rig::kResourceBitmap, 2, *lang), "bitmap 2");
      CHECK(b.width == 4 && b.height == 4 && b.at(1, 1) == c.colour);
    }
    auto only = table->languages(rig::kResourceBitmap, 60);
    CHECK(only.size() == 1 && rig::chooseLanguage(only, 1033) == std::uint16_t{1049});
    CHECK(table->languages(rig::kResourceBitmap, 77).empty());
  }
  FreeLibrary(module);
  rig::PanelOptions o;
  o.languagePreference = 1049;
  rig::Panel panel(panelOf("gauge00=rigtest!language, 0, 0\n"), o);
  panel.frame();
  CHECK(panel.element(0, 2).drawn);
}

// A Win32 module finds the host window by its class, as in the simulator:
// this process's, there while a panel lives (tests run with a display), gone
// with it. FindWindowA sees the windows of every Wine process on the
// desktop: this check looks in a desktop of its own (test::enterOwnDesktop).
void hostWindow() {
  CHECK(test::enterOwnDesktop("rig-win32-test") != nullptr);
  {
    rig::Panel panel(panelOf("gauge00=rigtest!needles, 0, 0\n"), {});
    HWND window = FindWindowA("FS98MAIN", nullptr);
    DWORD process = 0;
    CHECK(window != nullptr && GetWindowThreadProcessId(window, &process) != 0 && process == GetCurrentProcessId());
  }
  CHECK(FindWindowA("FS98MAIN", nullptr) == nullptr);
}

// The Win32 rig's own folder comes first, whichever line comes first;
// without it modules= is taken.
void moduleFolder() {
  for (const char* text : {"[Rig]\nmodules=so\nmodules_win32=gau\n", "[Rig]\nmodules_win32=gau\nmodules=so\n"})
    CHECK(rig::parsePanelConfig(text, "test.cfg").moduleDir == "gau");
  CHECK(rig::parsePanelConfig("[Rig]\nmodules=so\n", "test.cfg").moduleDir == "so");
}

void loadingErrors() {
  CHECK(contains(errorOf("nosuch!g"), "nosuch.gau: no such module file"));
  CHECK(contains(errorOf("rigbadid!plain"), "module id 0x12, not 0x13"));
  CHECK(contains(errorOf("rignolinkage!plain"), "no Linkage export"));
  CHECK(contains(errorOf("rignoimports!plain"), "no ImportTable export"));
  CHECK(contains(errorOf("rigbad!v700"), "header version 700, not 610 or 800"));
  CHECK(contains(errorOf("rigbad!missing"), "bitmap 77 not found"));
  CHECK(contains(errorOf("rigbad!corrupt"), "bitmap rows need 256 bytes, only 32 present"));
}

}  // namespace

int main() {
  try {
    hostWindow();  // first: a thread with windows cannot change its desktop
    elements();
    resources();
    loadingErrors();
    moduleFolder();
  } catch (const std::exception& e) {
    std::printf("FAILED: %s\n", e.what());
    ++failures;
  }
  std::printf("%s: %d failure(s)\n", failures ? "FAILED" : "passed", failures);
  return failures ? 1 : 0;
}
