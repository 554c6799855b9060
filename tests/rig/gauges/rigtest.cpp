// The rig's own test gauges, form 800: one gauge per behaviour of the host.
#include <cstdio>
#include <cstring>
#include <iterator>

#include "common.h"

// Offers the host ten gauges of version 800, each a small tree or mouse table whose numbers make
// one host behaviour visible. The host goes from Linkage to the gauges array, then from a gauge's
// root list to its background and on to the nested lists, each closed by a null pointer. Element
// callbacks get the header of their element and work on its variables, text or flags. Mouse
// handlers and the phases gauge answer through key events, which need the services pointer in
// ImportTable. The module's init leaves its findings in two variables that are reported later.
GAUGE_MODULE_EXPORTS;

using namespace gauge;
using namespace rigtest;

namespace {

// Sent as the value of event 3999 when the module is released, so a module initialised once
// reports 1 however many gauges used it.
int initCount = 0;
// Taken down in moduleInit and reported by phaseCallback with the connect event.
bool slotSetAtInit = false;

PanelServices* svc() { return ImportTable.services.services; }
void key(std::uint32_t id, std::int32_t value) { svc()->keyEvent(id, static_cast<std::uint32_t>(value)); }

// Only records, and sends no event: if the services pointer were still null here, key() would call
// through it.
void GAUGE_CALL moduleInit() {
  ++initCount;
  slotSetAtInit = ImportTable.services.services != nullptr;
}
// Needs the services pointer to be still in place when the module is released.
void GAUGE_CALL moduleDeinit() { key(3999, initCount); }

void GAUGE_CALL quietCallback(GaugeHeader*, std::int32_t, std::uintptr_t) {}

// ------------------------------------------------------------- needles

NonlinearityEntry needleTable[] = {{{32, 44}, 0, 0}, {{12, 24}, 50, 0}, {{32, 4}, 100, 0}};
// Seen from the pivot these two points lie either side of the 180 degree
// line: the scale must not turn the long way round.
NonlinearityEntry wrapTable[] = {{{12, 30}, 0, 0}, {{12, 18}, 10, 0}};

// Has no table and a count of 0, in contrast to the two needles below that share its callback and
// pivot.
NeedleElement degreesNeedle = {head(kNeedle, 20, {32, 24}, 0x1, nullptr, nullptr, {1, 1}), var(100),
                               cb(needleVar), {20, 1}, nullptr, 0, 0, 0, {}};
// The table's points lie 20 pixels from the pivot (32, 24): (32, 44) straight below for 0, (12,
// 24) to the left for 50 and (32, 4) above for 100. The scale thus covers a half turn, and 25
// falls between below and left.
NeedleElement tableNeedle = {head(kNeedle, 20, {32, 24}, 0x1, nullptr, nullptr, {1, 1}), var(101),
                             cb(needleVar), {20, 1}, needleTable, static_cast<std::int32_t>(std::size(needleTable)),
                             15, 0, {}};
// From the pivot the two points are 20 pixels to the left and 6 down or up, about 17 degrees
// either side of the line. The short way from 0 to 10 is some 33 degrees, the long way some 327.
NeedleElement wrapNeedle = {head(kNeedle, 20, {32, 24}, 0x1, nullptr, nullptr, {1, 1}), var(102),
                            cb(needleVar), {20, 1}, wrapTable, static_cast<std::int32_t>(std::size(wrapTable)), 0, 0, {}};
ElementHeader* needleList[] = {&degreesNeedle.header, &tableNeedle.header, &wrapNeedle.header, nullptr};
StaticImageElement needleBg = {head(kStaticImage, 1, {0, 0}, 0, needleList)};
ElementHeader* needleRoot[] = {&needleBg.header, nullptr};
GaugeHeader needlesGauge = {.version = 800, .name = "needles", .elements = needleRoot,
                            .callback = quietCallback, .widthMm = 50};

// ------------------------------------------------------------- sliders

SliderElement sliderA = {head(kSlider, 10, {20, 20}, 0x1), {var(110), 2.0, cb(sliderX), 0},
                         {var(111), -3.0, cb(sliderY), 0}};
// The first axis has a variable and a number but an empty callback, while the second has all
// three. In sliderA both axes have a callback.
SliderElement sliderB = {head(kSlider, 10, {40, 10}, 0x1), {var(113), 5.0, {}, 0},
                         {var(112), 1.5, cb(sliderY), 0}};
ElementHeader* sliderList[] = {&sliderA.header, &sliderB.header, nullptr};
StaticImageElement sliderBg = {head(kStaticImage, 1, {0, 0}, 0, sliderList)};
ElementHeader* sliderRoot[] = {&sliderBg.header, nullptr};
GaugeHeader slidersGauge = {.version = 800, .name = "sliders", .elements = sliderRoot,
                            .callback = quietCallback, .widthMm = 50};

// --------------------------------------------------------------- icons

StaticImageElement iconChild = {head(kStaticImage, 10, {30, 10})};
ElementHeader* iconChildren[] = {&iconChild.header, nullptr};
// The child image hangs under the icon and not under the background, so the host reaches it only
// by going down through the icon.
IconElement icon = {head(kIcon, 30, {10, 10}, 0, iconChildren), var(120), 3, 0, 0, 0, cb(iconVar), 0};
ElementHeader* iconList[] = {&icon.header, nullptr};
StaticImageElement iconBg = {head(kStaticImage, 1, {0, 0}, 0, iconList)};
ElementHeader* iconRoot[] = {&iconBg.header, nullptr};
GaugeHeader iconsGauge = {.version = 800, .name = "icons", .elements = iconRoot,
                          .callback = quietCallback, .widthMm = 50};

// --------------------------------------------------------------- holes
// The first image has see-through corners, and what comes after it changes:
// the window shows through wherever the icon does not cover.
IconElement holeIcon = {head(kIcon, 30, {1, 1}), var(125), 3, 0, 0, 0, cb(iconVar), 0};
ElementHeader* holeList[] = {&holeIcon.header, nullptr};
StaticImageElement holeBg = {head(kStaticImage, 10, {0, 0}, kImageTransparent, holeList)};
ElementHeader* holeRoot[] = {&holeBg.header, nullptr};
GaugeHeader holesGauge = {.version = 800, .name = "holes", .elements = holeRoot,
                          .callback = quietCallback, .widthMm = 5};

// ------------------------------------------------------------- strings

double GAUGE_CALL sumText(ElementHeader* e) {
  // The cast holds only while the header is the first member of StringElement and this callback is
  // attached to strings alone.
  auto* s = reinterpret_cast<StringElement*>(e);
  // The limit is the character count plus the terminator, here 5 + 1: variables 120 and 3 give
  // "123", and a sum of 1234567 is cut to "12345".
  std::snprintf(s->text, static_cast<std::size_t>(s->characters) + 1, "%.0f", s->vars[0].value + s->vars[1].value);
  // Differs from the text on purpose of telling them apart: variables 3 and 4 write "7" but return
  // 6.
  return s->vars[0].value * 2;
}
// Fills its whole buffer, terminator place included.
double GAUGE_CALL fullText(ElementHeader* e) {
  auto* s = reinterpret_cast<StringElement*>(e);
  std::memcpy(s->text, "WXYZ", 4);
  return 0;
}

StringElement sumString = {head(kString, -1, {2, 2}, 0x1), {var(130), var(131), var(0)}, 60, 20, 5,
                           rgb(255, 255, 255), rgb(32, 48, 64), rgb(255, 255, 0), "Arial", 400, 1,
                           kTextCentre | kTextVCentre | kTextSingleLine, -1, 0, cb(sumText), nullptr};
// The count of 3 belongs to the four bytes fullText copies: W, X and Y take the text places and Z
// the terminator's. No zero ends this text, so a reader has to stop by the count. A lower count
// needs a shorter copy.
StringElement fullString = {head(kString, -1, {2, 26}, 0x1), {var(0), var(0), var(0)}, 60, 20, 3,
                            rgb(255, 255, 255), rgb(0, 0, 0), rgb(255, 255, 0), "Arial", 700, 1, 0, -1, 0,
                            cb(fullText), nullptr};
ElementHeader* stringList[] = {&sumString.header, &fullString.header, nullptr};
StaticImageElement stringBg = {head(kStaticImage, 1, {0, 0}, 0, stringList)};
ElementHeader* stringRoot[] = {&stringBg.header, nullptr};
GaugeHeader stringsGauge = {.version = 800, .name = "strings", .elements = stringRoot,
                            .callback = quietCallback, .widthMm = 50};

// ---------------------------------------------------------------- bars

MovingImageElement barUp = {head(kMovingImage, 40, {10, 10}, 0x1), {var(0), 0, 0, {}, 0},
                            {var(140), 0, 100, cb(movingY), 0}};
// Its limits run from 100 to 0 where barUp's run from 0 to 100, with the same callback. A value of
// 25 is a quarter of the way along barUp's range and three quarters along this one.
MovingImageElement barDown = {head(kMovingImage, 40, {20, 10}, 0x1), {var(0), 0, 0, {}, 0},
                              {var(141), 100, 0, cb(movingY), 0}};
ElementHeader* barList[] = {&barUp.header, &barDown.header, nullptr};
StaticImageElement barBg = {head(kStaticImage, 1, {0, 0}, 0, barList)};
ElementHeader* barRoot[] = {&barBg.header, nullptr};
GaugeHeader barsGauge = {.version = 800, .name = "bars", .elements = barRoot,
                         .callback = quietCallback, .widthMm = 50};

// --------------------------------------------------------------- flags

const FailureRecord notDrawnOn21[] = {{21, kFailureNotDrawn}, kFailureEnd};
// Has the same shape as the list above but pairs failure 18 with action 0, so an element carrying
// it can be set against one that is not drawn on 21.
const FailureRecord action0On18[] = {{18, 0}, kFailureEnd};

// Sets its own hiding bits from its variable: 1 hide, 2 hide with nested.
double GAUGE_CALL flagIcon(ElementHeader* e) {
  auto* ic = reinterpret_cast<IconElement*>(e);
  // Both bits are cleared first, so going from 1 to 2 leaves only the nested bit, and any value
  // other than 1 or 2 shows the icon again.
  e->imageFlags &= ~(kImageHidden | kImageHideNested);
  if (ic->var.value == 1) e->imageFlags |= kImageHidden;
  if (ic->var.value == 2) e->imageFlags |= kImageHideNested;
  return 0;
}
// Counts its calls, hidden or not.
double GAUGE_CALL countText(ElementHeader* e) {
  // Kept in the function and not in the element, so the count runs on for as long as the module
  // stays loaded.
  static int calls = 0;
  auto* s = reinterpret_cast<StringElement*>(e);
  std::snprintf(s->text, static_cast<std::size_t>(s->characters) + 1, "%d", ++calls);
  return calls;
}

StringElement counter = {head(kString, -1, {40, 30}, 0), {var(0), var(0), var(0)}, 20, 10, 8,
                         rgb(255, 255, 255), rgb(0, 0, 0), rgb(0, 0, 0), "Arial", 400, 1, 0, -1, 0,
                         cb(countText), nullptr};
// The tree is three deep: flagSwitch holds flagChild, which holds this counter. Hiding the switch
// can so be checked on the switch, on its child and on the calls made two levels down.
ElementHeader* grandChildren[] = {&counter.header, nullptr};
StaticImageElement flagChild = {head(kStaticImage, 10, {50, 5}, 0, grandChildren)};
ElementHeader* flagChildren[] = {&flagChild.header, nullptr};
IconElement flagSwitch = {head(kIcon, 50, {40, 5}, 0, flagChildren), var(151), 1, 0, 0, 0, cb(flagIcon), 0};
// Uses the same image as opaqueMarker and differs only in place and in the transparent flag, so a
// difference in the picture comes from the flag.
StaticImageElement clearMarker = {head(kStaticImage, 10, {5, 5}, kImageTransparent)};
StaticImageElement opaqueMarker = {head(kStaticImage, 10, {15, 5}, 0)};
// Paired in the same way with unlitPatch, which has the same image without the self-lit flag.
StaticImageElement litPatch = {head(kStaticImage, 50, {25, 5}, kImageSelfLit)};
StaticImageElement unlitPatch = {head(kStaticImage, 50, {31, 5}, 0)};
StaticImageElement failing = {head(kStaticImage, 50, {5, 20}, 0, nullptr, notDrawnOn21)};
StaticImageElement otherAction = {head(kStaticImage, 50, {15, 20}, 0, nullptr, action0On18)};
StaticImageElement failingChild = {head(kStaticImage, 10, {35, 20})};
ElementHeader* failingChildren[] = {&failingChild.header, nullptr};
// Only the parent carries the failure record, so failingChild shows what becomes of nested
// elements when their parent is not drawn.
StaticImageElement failingParent = {head(kStaticImage, 50, {25, 20}, 0, failingChildren, notDrawnOn21)};
ElementHeader* flagList[] = {&clearMarker.header, &opaqueMarker.header, &litPatch.header, &unlitPatch.header,
                             &flagSwitch.header, &failing.header, &otherAction.header, &failingParent.header,
                             nullptr};
StaticImageElement flagBg = {head(kStaticImage, 1, {0, 0}, 0, flagList)};
ElementHeader* flagRoot[] = {&flagBg.header, nullptr};
GaugeHeader flagsGauge = {.version = 800, .name = "flags", .elements = flagRoot,
                          .callback = quietCallback, .widthMm = 50};

// --------------------------------------------------------------- mouse

extern GaugeHeader mouseGauge;

// Packs the point into one number: (12, 13) is sent as 12013. The two parts can be told apart as
// long as y is from 0 to 999.
std::int32_t GAUGE_CALL pointHandler(MouseClick* c, std::uint32_t) {
  key(1001, c->gaugePoint.x * 1000 + c->gaugePoint.y);
  return 0;
}
// The units digit reports the header and the tens digit the flags, so 11 means both are right, and
// 1 or 10 tells which one was. The flags are compared whole, so an extra bit loses the 10.
std::int32_t GAUGE_CALL headerHandler(MouseClick* c, std::uint32_t flags) {
  key(1002, (c->gauge == &mouseGauge ? 1 : 0) + (flags == kMouseLeftClick ? 10 : 0));
  return 0;
}
// The value carries nothing, and the tests count the events.
std::int32_t GAUGE_CALL repeatHandler(MouseClick*, std::uint32_t) {
  key(1003, 0);
  return 0;
}
// Sends the length of the text, 3 for "abc", and -1 if there is no header or no text, which keeps
// a missing text apart from an empty one of length 0.
std::int32_t GAUGE_CALL paramsHandler(MouseClick* c, std::uint32_t) {
  key(1004, c->gauge && c->gauge->parameters ? static_cast<std::int32_t>(std::strlen(c->gauge->parameters)) : -1);
  return 0;
}

// An entry's place here is the area index the tests use, with the parent as 0. Children 1 and 2
// start at the same corner, so their order decides which one gets (12, 13). Child 4 has a handler
// but no flags, and must stay silent when clicked.
MouseArea mouseAreas[] = {
    area(kMouseParent, {0, 0, 0, 0}, -1, 99),
    area(kMouseChild, {10, 10, 10, 10}, kCursorHand, 7, kMouseLeftClick, pointHandler),
    area(kMouseChild, {10, 10, 30, 30}, kCursorUpArrow, 8, kMouseLeftClick, headerHandler),
    area(kMouseChild, {40, 30, 10, 10}, kCursorDownArrow, 9, kMouseLeftRepeat, repeatHandler),
    area(kMouseChild, {0, 40, 10, 8}, kCursorHand, 10, 0, pointHandler),
    area(kMouseChild, {50, 0, 14, 10}, kCursorHand, 11, kMouseLeftClick, paramsHandler),
    area(kMouseEndParent),
    area(kMouseEnd),
};
StaticImageElement mouseBg = {head(kStaticImage, 1, {0, 0})};
ElementHeader* mouseRoot[] = {&mouseBg.header, nullptr};
GaugeHeader mouseGauge = {.version = 800, .name = "mouse", .elements = mouseRoot,
                          .mouseAreas = mouseAreas, .callback = quietCallback, .widthMm = 50};

// -------------------------------------------------------------- phases

// Tells the test what it got through key events 3000 + service code.
void GAUGE_CALL phaseCallback(GaugeHeader* g, std::int32_t service, std::uintptr_t extra) {
  // Stays 0 for services other than install and connect, for which the event id alone is the
  // message.
  std::int32_t value = 0;
  if (service == kServiceInstall) value = extra != 0 ? 1 : 0;
  if (service == kServiceConnect) value = slotSetAtInit ? 1 : 0;
  // Sent before the two extra install events, so 3100 and 3101 always follow the install event
  // itself. A service code of 100 or 101 would be mistaken for them.
  key(3000 + static_cast<std::uint32_t>(service), value);
  if (service == kServiceInstall) {
    key(3100, g->parameters ? static_cast<std::int32_t>(std::strlen(g->parameters)) : -1);
    // The mask keeps the low 31 bits, so the value cannot turn negative in the signed 32-bit
    // argument.
    key(3101, static_cast<std::int32_t>(extra & 0x7fffffff));
  }
}
StaticImageElement phaseBg = {head(kStaticImage, 1, {0, 0})};
ElementHeader* phaseRoot[] = {&phaseBg.header, nullptr};
GaugeHeader phasesGauge = {.version = 800, .name = "phases", .elements = phaseRoot,
                           .callback = phaseCallback, .widthMm = 50};

// ------------------------------------------------------------ language

StaticImageElement langPatch = {head(kStaticImage, 2, {0, 0})};
StaticImageElement onlyRuPatch = {head(kStaticImage, 60, {4, 0})};
ElementHeader* langList[] = {&langPatch.header, &onlyRuPatch.header, nullptr};
StaticImageElement langBg = {head(kStaticImage, 1, {0, 0}, 0, langList)};
ElementHeader* langRoot[] = {&langBg.header, nullptr};
GaugeHeader languageGauge = {.version = 800, .name = "language", .elements = langRoot,
                             .callback = quietCallback, .widthMm = 50};

// A gauge has to be listed here to be found by name, and before the null pointer that ends the
// list.
GaugeHeader* const gauges[] = {&needlesGauge, &slidersGauge, &iconsGauge, &stringsGauge, &barsGauge,
                               &flagsGauge,   &mouseGauge,   &phasesGauge, &languageGauge, &holesGauge,
                               nullptr};

}  // namespace

ModuleHeader Linkage = {kModuleId, moduleInit, moduleDeinit, 0, 0, 0x800, gauges};
// The pointer is null as the module is loaded, which is what lets moduleInit tell whether the host
// filled it beforehand.
ImportTableRecord ImportTable = {{kServicesImportId, nullptr}, {0, nullptr}};
