// Lever position indicator "quadrant2": two needles on one pivot over a 0 to
// 100 scale, each showing a lever position as percent of full travel.
#include <iterator>

#include "host/forwarding.h"
#include "host/module.h"
#include "host/variables.h"

namespace {

using namespace gauge;

constexpr double kMaxDegreesPerUpdate = 15.0;

// Full travel on the host's lever scale, 16384, is 100 percent; a lever
// behind its zero shows like its magnitude.
double GAUGE_CALL leverPercent(ModuleVar* var) {
  double v = var->value;
  if (v < 0.0) v = v * -1.0;
  return v / 163.84;
}

// Angles 0: the host works them out from the points seen from the pivot.
// The host writes into each table, so every needle has its own.
NonlinearityEntry tableA[] = {
    {{42, 112}, 0.0, 0.0},  {{18, 78}, 20.0, 0.0},  {{28, 38}, 40.0, 0.0},
    {{66, 20}, 60.0, 0.0},  {{105, 38}, 80.0, 0.0}, {{114, 79}, 100.0, 0.0},
};
NonlinearityEntry tableB[] = {
    {{42, 112}, 0.0, 0.0},  {{18, 78}, 20.0, 0.0},  {{28, 38}, 40.0, 0.0},
    {{66, 20}, 60.0, 0.0},  {{105, 38}, 80.0, 0.0}, {{114, 79}, 100.0, 0.0},
};
static_assert(std::size(tableA) == std::size(tableB));

const FailureRecord noFailures[] = {kFailureEnd};

constexpr std::uint32_t kNeedleFlags = kImageTransparent | kImageErase | kImageHostOption4000;

NeedleElement needle8192{
    .header = {.kind = kNeedle,
               .bitmapId = 8192,
               .position = {65, 71},
               .offset = {9, 4},
               .imageFlags = kNeedleFlags,
               .instrumentationFlags = 0,
               .failures = noFailures,
               .nested = nullptr,
               .host = {}},
    .var = {var::throttlePosition, 0, 0.0},
    .callback = {.variable = leverPercent},
    .axisPoint = {44, 4},
    .table = tableA,
    .tableEntries = static_cast<std::int32_t>(std::size(tableA)),
    .maxDegreesPerUpdate = kMaxDegreesPerUpdate,
    .angle = 0.0,
    .previous = {0, 0},
};

ElementHeader* const under12288[] = {&needle8192.header, nullptr};

// Drawn first, so needle 8192 lies over it where they cross.
NeedleElement needle12288{
    .header = {.kind = kNeedle,
               .bitmapId = 12288,
               .position = {65, 71},
               .offset = {9, 4},
               .imageFlags = kNeedleFlags,
               .instrumentationFlags = 0,
               .failures = noFailures,
               .nested = under12288,
               .host = {}},
    .var = {var::engineLever, 0, 0.0},
    .callback = {.variable = leverPercent},
    .axisPoint = {44, 4},
    .table = tableB,
    .tableEntries = static_cast<std::int32_t>(std::size(tableB)),
    .maxDegreesPerUpdate = kMaxDegreesPerUpdate,
    .angle = 0.0,
    .previous = {0, 0},
};

ElementHeader* const underDial[] = {&needle12288.header, nullptr};

StaticImageElement dial{
    .header = {.kind = kStaticImage,
               .bitmapId = 4096,
               .position = {0, 0},
               .offset = {0, 0},
               .imageFlags = kImageTransparent | kImageHostOption4000,
               .instrumentationFlags = 0,
               .failures = nullptr,
               .nested = underDial,
               .host = {}},
};

ElementHeader* const rootList[] = {&dial.header, nullptr};

// Answers no clicks; its only mouse data is the help text.
MouseArea mouseAreas[] = {
    {kMouseParent, {0, 0, 0, 0}, kCursorNone, 40985, 0, 0, nullptr},
    {kMouseEndParent, {0, 0, 0, 0}, kCursorNone, 0, 0, 0, nullptr},
    {kMouseEnd, {0, 0, 0, 0}, 0, 0, 0, 0, nullptr},
};

extern GaugeHeader quadrantGauge;

using Routines = ForwardingRoutines<dial, mouseAreas, quadrantGauge>;

GaugeHeader quadrantGauge{
    .version = kGaugeVersion610,
    .name = "quadrant2",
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
    .widthMm = 128,
    .heightMm = 0,
    .flags = 0,
    .parameters = nullptr,
    .hostData = nullptr,
};

GaugeHeader* const gaugeList[] = {&quadrantGauge, nullptr};

}  // namespace

gauge::ModuleHeader Linkage = gauge::moduleHeader(0, gaugeList);

gauge::ImportTableRecord ImportTable = gauge::importTable();
