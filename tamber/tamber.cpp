// Gas-generator speed margin indicator "tamber": a needle on the margin scale
// and a digital percent readout, with an optional sound module held loaded
// while the gauge lives.
#include <cstdio>
#include <limits>
#include <iterator>

#include "host/module.h"
#include "host/variables.h"
#include "platform/platform.h"
#include "tamber/readout.h"

namespace {

using namespace gauge;

constexpr std::uint32_t kFlags = kImageTransparent | kImageErase | kImageHostOption80;

constexpr double kGateOpen = 14.0;       // below: the needle rests
constexpr double kScaleStart = 14980.0;  // lower end of the green band
constexpr double kRawPerPercent = 163.0;

// Looked up once a frame, in this order; shared by every instance. The
// needle's gate is Ng in percent, the readout's enable the battery.
ModuleVar needleGate{var::ngPercent, 0, 0.0};
ModuleVar ngSpeed{var::ngRaw, 0, 0.0};
ModuleVar readoutEnable{var::battery, 0, 0.0};

// ------------------------------------------------------------ sound module

// The instances share one gauge header and cannot be told apart: each
// initialize takes a load and each kill gives one back, and the system's own
// reference count keeps the module mapped until the last. Loads by one name
// give one handle. A kill with no load left to match gives back nothing.
constexpr const char* kSoundModuleName = "chimebox";
void* soundModule = nullptr;
unsigned soundLoads = 0;  // loads taken and not yet given back

void soundAcquire() {
  void* loaded = platform::loadLibrary(kSoundModuleName);
  if (!loaded) return;  // absent: nothing to give back later
  soundModule = loaded;
  ++soundLoads;
}

void soundRelease() {
  if (soundLoads == 0) return;
  platform::freeLibrary(soundModule);
  if (--soundLoads == 0) soundModule = nullptr;
}

// ------------------------------------------------------------ callbacks

void GAUGE_CALL marginGaugeCallback(GaugeHeader*, std::int32_t service, std::uintptr_t) {
  switch (service) {
    case kServiceInitialize:
      soundAcquire();
      break;
    case kServicePreUpdate:
      services()->variableLookup(&needleGate);
      services()->variableLookup(&ngSpeed);
      services()->variableLookup(&readoutEnable);
      break;
    case kServiceKill:
      soundRelease();
      break;
    default:
      break;
  }
}

// The needle rests until the gate opens, then never drops below the start
// of the scale. It reads its own copy of the speed.
double GAUGE_CALL ngNeedleCallback(ElementHeader* element) {
  const double v = reinterpret_cast<NeedleElement*>(element)->var.value;
  if (needleGate.value < kGateOpen) return 0.0;
  if (v < kScaleStart) return kScaleStart;
  return v;
}

// The quotient in single precision, rounded as IEEE does; beyond float's range
// the conversion itself would be undefined, so the rounded result is given.
float toSingle(double q) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  constexpr double kOverflow = 0x1.ffffffp127;  // halfway past the largest float
  if (q >= kOverflow) return std::numeric_limits<float>::infinity();
  if (q <= -kOverflow) return -std::numeric_limits<float>::infinity();
  if (q > kLargest) return std::numeric_limits<float>::max();
  if (q < -kLargest) return -std::numeric_limits<float>::max();
  return static_cast<float>(q);
}

// Works through the text and the hide bit; the value is never used.
double GAUGE_CALL ngReadoutCallback(ElementHeader* element) {
  auto* readout = reinterpret_cast<StringElement*>(element);
  const float percent = toSingle(ngSpeed.value / kRawPerPercent);
  if (readoutEnable.value == 0.0)
    readout->header.imageFlags |= kImageHidden;
  else
    readout->header.imageFlags &= ~kImageHidden;
  if (readout->text) {
    char text[tamber::kReadoutRoom];
    const int length = tamber::percentText(text, percent);
    if (length >= 0)
      tamber::putReadout(readout->text, readout->characters, text, length);
    else
      std::snprintf(readout->text, static_cast<std::size_t>(readout->characters) + 1, "% .1f",
                    static_cast<double>(percent));
  }
  return 0.0;
}

// ------------------------------------------------------------ element tree

// Values in raw speed units; angles 0 are worked out by the host.
NonlinearityEntry needleTable[] = {
    {{40, 221}, 0.0, 0.0},           // rest mark
    {{19, 164}, kScaleStart, 0.0},   // start of the scale
    {{144, 21}, 16384.0, 0.0},       // the 0 mark at the top
};

const FailureRecord backgroundFailures[] = {kFailureEnd};
const FailureRecord needleFailures[] = {kFailureEnd};
const FailureRecord readoutFailures[] = {kFailureEnd};

StringElement readout{
    .header = {.kind = kString,
               .bitmapId = -1,
               .position = {115, 220},
               .offset = {0, 0},
               .imageFlags = kFlags,
               .instrumentationFlags = 0,
               .failures = readoutFailures,
               .nested = nullptr,
               .host = {}},
    .vars = {{var::none, 0, 0.0}, {var::none, 0, 0.0}, {var::none, 0, 0.0}},
    // The painted readout window's inside from the box's corner (to x 208,
    // y 255): text fitted to the box then stays off the window's frame.
    .width = 93,
    .height = 35,
    .characters = 16960,
    .textColour = rgb(0, 255, 0),
    .backColour = rgb(0, 0, 0),
    .highlightColour = rgb(0, 0, 0),
    .font = "Arial",
    .weight = 600,
    .charset = 1,
    .textFlags = 0,
    .highlightFirst = -1,
    .highlightCount = 0,
    .callback = {.element = ngReadoutCallback},
    .text = nullptr,
};

ElementHeader* const underNeedle[] = {&readout.header, nullptr};

NeedleElement needle{
    .header = {.kind = kNeedle,
               .bitmapId = 4352,
               .position = {147, 151},
               .offset = {29, 29},
               .imageFlags = kFlags,
               .instrumentationFlags = 0,
               .failures = needleFailures,
               .nested = underNeedle,
               .host = {}},
    .var = {var::ngRaw, 0, 0.0},
    .callback = {.element = ngNeedleCallback},
    .axisPoint = {143, 29},  // the tip, on the hub's row: the bitmap points right
    .table = needleTable,
    .tableEntries = static_cast<std::int32_t>(std::size(needleTable)),
    .maxDegreesPerUpdate = 0.0,
    .angle = 0.0,
    .previous = {0, 0},
};

ElementHeader* const underBackground[] = {&needle.header, nullptr};

StaticImageElement background{
    .header = {.kind = kStaticImage,
               .bitmapId = 256,
               .position = {0, 0},
               .offset = {0, 0},
               .imageFlags = kFlags,
               .instrumentationFlags = 0,
               .failures = backgroundFailures,
               .nested = underBackground,
               .host = {}},
};

ElementHeader* const rootList[] = {&background.header, nullptr};

// Nothing reacts to the mouse.
MouseArea mouseAreas[] = {
    {kMouseParent, {0, 0, 0, 0}, kCursorNone, 0, 0, 0, nullptr},
    {kMouseEndParent, {0, 0, 0, 0}, kCursorNone, 0, 0, 0, nullptr},
    {kMouseEnd, {0, 0, 0, 0}, 0, 0, 0, 0, nullptr},
};

GaugeHeader tamberGauge{
    .version = kGaugeVersion800,
    .name = "tamber",
    .elements = rootList,
    .query = nullptr,
    .install = nullptr,
    .initialize = nullptr,
    .update = nullptr,
    .generate = nullptr,
    .draw = nullptr,
    .kill = nullptr,
    .mouseAreas = mouseAreas,
    .callback = marginGaugeCallback,
    .widthMm = 100,
    .heightMm = 0,
    .flags = 0,
    .parameters = nullptr,
    .hostData = nullptr,
};

GaugeHeader* const gaugeList[] = {&tamberGauge, nullptr};

}  // namespace

gauge::ModuleHeader Linkage = gauge::moduleHeader(0x800, gaugeList);

gauge::ImportTableRecord ImportTable = gauge::importTable();
