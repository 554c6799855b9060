// A test gauge of the older form (610): seven routines that hand the tree to
// the host's element-list services, and callbacks that get the variable.
#include <cstdio>

#include "common.h"

// Builds a one-gauge module of version 610, in which the gauge does the host's bookkeeping itself.
// Its seven routines each send a key event first and then hand the tree under oldBg, a needle and
// a string, to the matching host service. Install also sets up and registers the mouse areas, and
// kill takes them off again. Every event and service call goes through the pointer in ImportTable,
// so none can be made before the host has filled it.
GAUGE_MODULE_EXPORTS;

using namespace gauge;
using namespace rigtest;

namespace {

PanelServices* svc() { return ImportTable.services.services; }
void key(std::uint32_t id, std::int32_t value) { svc()->keyEvent(id, static_cast<std::uint32_t>(value)); }

// Declared ahead because oldText reads the string, while the string's initialiser names oldText.
extern StringElement oldString;
double GAUGE_CALL oldText(ModuleVar* v) {
  // The record handed over is the string's first variable, already fetched.
  std::snprintf(oldString.text, static_cast<std::size_t>(oldString.characters) + 1, "%.0f", v->value);
  // The -1 shows up a record other than the string's own first variable, which an equal value
  // alone would not reveal.
  return v == &oldString.vars[0] ? v->value : -1;
}

std::int32_t GAUGE_CALL oldClick(MouseClick*, std::uint32_t) {
  key(4100, 0);
  return 0;
}

NeedleElement oldNeedle = {head(kNeedle, 20, {32, 24}, 0x1, nullptr, nullptr, {1, 1}), var(200), cb610(passVar),
                           {20, 1}, nullptr, 0, 0, 0, {}};
StringElement oldString = {head(kString, -1, {2, 2}, 0), {var(201), var(0), var(0)}, 30, 12, 4,
                           rgb(255, 255, 255), rgb(0, 0, 0), rgb(0, 0, 0), "Arial", 400, 1, 0, -1, 0,
                           cb610(oldText), nullptr};
ElementHeader* oldList[] = {&oldNeedle.header, &oldString.header, nullptr};
StaticImageElement oldBg = {head(kStaticImage, 1, {0, 0}, 0, oldList)};
ElementHeader* oldRoot[] = {&oldBg.header, nullptr};
// The parent's box of zeros stands for the whole gauge, so a point outside the 10 x 10 child still
// finds help id 55.
MouseArea oldAreas[] = {
    area(kMouseParent, {0, 0, 0, 0}, -1, 55),
    area(kMouseChild, {0, 0, 10, 10}, kCursorHand, 56, kMouseLeftClick, oldClick),
    area(kMouseEndParent),
    area(kMouseEnd),
};

extern GaugeHeader oldGauge;

// Each routine tells the test it ran: key event 4000 + its place in the form.
void GAUGE_CALL query() {
  key(4001, 0);
  svc()->elementListQuery(&oldBg.header);
}
// The elements go in first, so the image size passed on with the mouse areas is the one that call
// left in the background's header.
void GAUGE_CALL install(void* argument) {
  key(4002, argument != nullptr ? 1 : 0);
  svc()->elementListInstall(&oldBg.header, argument);
  svc()->mouseListInstall(oldAreas, &oldGauge, oldBg.header.host.imageSize);
  svc()->mouseListRegister(oldAreas, &oldGauge);
}
void GAUGE_CALL initialize() {
  key(4003, 0);
  svc()->elementListInitialize(&oldBg.header);
}
void GAUGE_CALL update() {
  key(4004, 0);
  svc()->elementListUpdate(&oldBg.header);
}
void GAUGE_CALL generate(std::uint32_t phase) {
  key(4005, static_cast<std::int32_t>(phase));
  svc()->elementListGenerate(&oldBg.header, phase);
}
void GAUGE_CALL draw() {
  key(4006, 0);
  svc()->elementListDraw(&oldBg.header);
}
void GAUGE_CALL kill() {
  key(4007, 0);
  svc()->mouseListUnregister(oldAreas, &oldGauge);
  svc()->elementListKill(&oldBg.header);
}

GaugeHeader oldGauge = {.version = 610, .name = "old", .elements = oldRoot, .query = query, .install = install,
                        .initialize = initialize, .update = update, .generate = generate, .draw = draw,
                        .kill = kill, .widthMm = 50};

void GAUGE_CALL nothing() {}
GaugeHeader* const gauges[] = {&oldGauge, nullptr};

}  // namespace

ModuleHeader Linkage = {kModuleId, nothing, nothing, 0, 0, 0, gauges};
// The services pointer starts null and svc() reads it afresh on each call.
ImportTableRecord ImportTable = {{kServicesImportId, nullptr}, {0, nullptr}};
