// Slip indicator "plumbob": a ball lying in a curved glass tube. The ball is a
// needle whose pivot lies 401 pixels above the gauge, so that a turn of a few
// degrees carries it along an arc with the tube's own curve.
#include "host/forwarding.h"
#include "host/module.h"
#include "host/variables.h"

namespace {

using namespace gauge;

// Full scale of the ball deflection is +-127.
constexpr long double kOneOver127 = 1.0L / 127.0L;

// Full scale swings the ball by 9 degrees, against the sense of the value.
double GAUGE_CALL ballAngle(ModuleVar* var) {
  const long double v = var->value;
  return static_cast<double>(-(v * 9) * kOneOver127);
}

const FailureRecord failuresF[] = {{gauge::failure::slipBall, 0}, kFailureEnd};

NeedleElement ball{
    .header = {.kind = kNeedle,
               .bitmapId = 4099,
               .position = {92, -401},
               .offset = {15, -421},
               .imageFlags = kImageTransparent | kImageErase,
               .instrumentationFlags = 0,
               .failures = failuresF,
               .nested = nullptr,
               .host = {}},
    .var = {var::ballDeflection, 0, 0.0},
    .callback = {.variable = ballAngle},
    .axisPoint = {15, 14},
    .table = nullptr,
    .tableEntries = 0,
    .maxDegreesPerUpdate = 0.0,
    .angle = 0.0,
    .previous = {0, 0},
};

ElementHeader* const underTube[] = {&ball.header, nullptr};

StaticImageElement tube{
    .header = {.kind = kStaticImage,
               .bitmapId = 4096,
               .position = {0, 0},
               .offset = {0, 0},
               .imageFlags = kImageTransparent,
               .instrumentationFlags = 0,
               .failures = failuresF,
               .nested = underTube,
               .host = {}},
};

ElementHeader* const rootList[] = {&tube.header, nullptr};

// Answers no clicks: the whole face carries the help text.
MouseArea mouseAreas[] = {
    {kMouseParent, {0, 0, 183, 51}, kCursorNone, 40986, 0, 0, nullptr},
    {kMouseEndParent, {0, 0, 0, 0}, kCursorNone, 0, 0, 0, nullptr},
    {kMouseEnd, {0, 0, 0, 0}, 0, 0, 0, 0, nullptr},
};

extern GaugeHeader plumbobGauge;

using Routines = ForwardingRoutines<tube, mouseAreas, plumbobGauge>;

GaugeHeader plumbobGauge{
    .version = kGaugeVersion610,
    .name = "plumbob",
    .elements = rootList,
    .query = Routines::query,
    .install = Routines::install,
    .initialize = Routines::initialize,
    .update = Routines::update,
    .generate = Routines::generate,
    .draw = Routines::draw,
    .kill = Routines::kill,
    .mouseAreas = nullptr,  // installed by the install routine
    .callback = nullptr,
    .widthMm = 50,
    .heightMm = 0,
    .flags = 0,
    .parameters = nullptr,
    .hostData = nullptr,
};

GaugeHeader* const gaugeList[] = {&plumbobGauge, nullptr};

}  // namespace

gauge::ModuleHeader Linkage = gauge::moduleHeader(0, gaugeList);

gauge::ImportTableRecord ImportTable = gauge::importTable();
