// Modules that are wrong in one way each; RIGBROKEN_KIND picks the fault.
#include "common.h"

using namespace gauge;
using namespace rigtest;

namespace {
// The build without Linkage has no use for this function, and the attribute keeps that build free
// of a warning.
[[maybe_unused]] void GAUGE_CALL nothing() {}
void GAUGE_CALL quiet(GaugeHeader*, std::int32_t, std::uintptr_t) {}

StaticImageElement bg = {head(kStaticImage, 1, {0, 0})};
// This module has no bitmap 77, and loading is expected to fail with that number in the message.
StaticImageElement missing = {head(kStaticImage, 77, {0, 0})};
// Bitmap 90 exists but is cut short: its rows need 256 bytes and 32 are there.
StaticImageElement corrupt = {head(kStaticImage, 90, {0, 0})};
// The lists carry no count; the null at the end marks where they stop and must stay last.
ElementHeader* bgList[] = {&bg.header, nullptr};
ElementHeader* missingList[] = {&missing.header, nullptr};
ElementHeader* corruptList[] = {&corrupt.header, nullptr};

// The sound gauge of the set. The tests of module faults ask for it by name, so any error comes
// from the module and not from the gauge.
GaugeHeader plain = {.version = 800, .name = "plain", .elements = bgList, .callback = quiet};
GaugeHeader version700 = {.version = 700, .name = "v700", .elements = bgList, .callback = quiet};
GaugeHeader missingBitmap = {.version = 800, .name = "missing", .elements = missingList, .callback = quiet};
GaugeHeader corruptBitmap = {.version = 800, .name = "corrupt", .elements = corruptList, .callback = quiet};
GaugeHeader* const gauges[] = {&plain, &version700, &missingBitmap, &corruptBitmap, nullptr};
}  // namespace

#if RIGBROKEN_KIND == 1  // module id other than 0x13
GAUGE_MODULE_EXPORTS;
ModuleHeader Linkage = {0x12, nothing, nothing, 0, 0, 0x800, gauges};
ImportTableRecord ImportTable = {{kServicesImportId, nullptr}, {0, nullptr}};
#elif RIGBROKEN_KIND == 2  // no Linkage
// Only ImportTable is declared for export here, because the full export macro is for modules that
// define both tables.
GAUGE_EXPORT ImportTableRecord ImportTable;
ImportTableRecord ImportTable = {{kServicesImportId, nullptr}, {0, nullptr}};
// Without Linkage nothing else refers to gauges; this pointer gives it a use.
GaugeHeader* const* keep = gauges;
#elif RIGBROKEN_KIND == 3  // no ImportTable
GAUGE_EXPORT ModuleHeader Linkage;
ModuleHeader Linkage = {kModuleId, nothing, nothing, 0, 0, 0x800, gauges};
#else  // well formed, with a wrong gauge version and bad bitmaps inside
GAUGE_MODULE_EXPORTS;
ModuleHeader Linkage = {kModuleId, nothing, nothing, 0, 0, 0x800, gauges};
ImportTableRecord ImportTable = {{kServicesImportId, nullptr}, {0, nullptr}};
#endif
