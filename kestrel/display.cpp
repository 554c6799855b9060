// Element tree of the gauge "hover". The host draws it depth first: an
// element, then its nested list in order, so the records below are written
// leaves first (a nested list has to follow the elements it names) and each
// carries its place in the drawing order as a comment.
//
// The host writes its working fields into these records, so they are
// writable, one set per loaded module, initialised at load.

#include <iterator>

#include "kestrel/display.h"

namespace kestrel {
namespace {

using gauge::ElementCallback800;
using gauge::ElementHeader;
using gauge::FailureRecord;
using gauge::ModuleVar;
using gauge::Point;

// The hardware (plate, guard, switch) stays drawn under the failure; the lit
// parts are self-lit and go blank with it.
constexpr std::uint32_t kHardware = gauge::kImageTransparent | gauge::kImageErase;
constexpr std::uint32_t kLit = kHardware | gauge::kImageSelfLit;
constexpr std::uint32_t kLegend = kLit | gauge::kImageHostOption80;

// Each element that names it blanks alone while failure 21 is active.
constinit FailureRecord litFailures[] = {
    {21, gauge::kFailureNotDrawn},
    gauge::kFailureEnd,
};

constexpr std::int32_t kNoBitmap = -1;

constexpr ModuleVar var(std::int32_t id) { return ModuleVar{id, 0, 0.0}; }

constexpr ElementHeader header(gauge::ElementKind kind, std::int32_t bitmap, Point position,
                               std::uint32_t flags, const FailureRecord* failures,
                               ElementHeader* const* nested) {
  return ElementHeader{kind, bitmap, position, Point{0, 0}, flags, 0, failures, nested, {}};
}

constexpr gauge::IconElement icon(std::int32_t firstBitmap, std::int32_t images, Point position,
                                  std::uint32_t flags, const FailureRecord* failures,
                                  ElementCallback800 callback, ElementHeader* const* nested) {
  return gauge::IconElement{header(gauge::kIcon, firstBitmap, position, flags, failures, nested),
                            var(0), images, 0, 0.0, 0.0, {callback}, 0.0};
}

// Scales in pixels per unit: a marker value of 3 reaches the end marks.
constexpr double kBottomScale = 34.0 / 3;
constexpr double kCrossScale = 41.0 / 3;

constexpr gauge::SliderChannel channel(std::int32_t id, double scale, ElementCallback800 callback) {
  return gauge::SliderChannel{var(id), scale, {callback}, 0.0};
}
constexpr gauge::SliderChannel kStill{var(0), 0.0, {nullptr}, 0.0};

constexpr gauge::SliderElement marker(std::int32_t bitmap, Point position, gauge::SliderChannel x,
                                      gauge::SliderChannel y, ElementHeader* const* nested) {
  return gauge::SliderElement{header(gauge::kSlider, bitmap, position, kLit, litFailures, nested),
                              x, y};
}

constexpr std::int32_t kActualBitmap = 20;
constexpr std::int32_t kTrendBitmap = 30;
constexpr std::int32_t kSetBitmap = 35;

constexpr gauge::Colour kTextColour = gauge::rgb(0, 128, 0);
constexpr gauge::Colour kBackColour = gauge::rgb(5, 5, 5);
constexpr gauge::Colour kHighlightColour = gauge::rgb(255, 255, 255);
constexpr std::uint32_t kTextFlags =
    gauge::kTextCentre | gauge::kTextVCentre | gauge::kTextSingleLine;
static_assert(kTextFlags == 37);

constexpr gauge::StringElement text(gauge::Box box, std::int32_t characters, std::int32_t var1,
                                    std::int32_t var2, std::int32_t var3,
                                    ElementCallback800 callback, ElementHeader* const* nested) {
  return gauge::StringElement{
      header(gauge::kString, kNoBitmap, Point{box.x, box.y}, kLit, litFailures, nested),
      {var(var1), var(var2), var(var3)},
      box.width,
      box.height,
      characters,
      kTextColour,
      kBackColour,
      kHighlightColour,
      "Arial",
      400,
      1,
      kTextFlags,
      -1,
      0,
      {callback},
      nullptr};
}

// Picture 100 seen through window 101; only the y channel moves it.
constexpr std::int32_t kBarPicture = 100;
constexpr std::int32_t kLeverVar = 128;

constexpr gauge::MovingImageElement bar(Point position, double minimum, double maximum,
                                        ElementCallback800 callback,
                                        ElementHeader* const* nested) {
  return gauge::MovingImageElement{
      header(gauge::kMovingImage, kBarPicture, position, kLit, litFailures, nested),
      gauge::MovingChannel{var(0), 0.0, 0.0, {nullptr}, 0.0},
      gauge::MovingChannel{var(kLeverVar), minimum, maximum, {callback}, 0.0}};
}

// ------------------------------------------------ the bars and their labels

constinit gauge::MovingImageElement mBar =  // 27
    bar({86, 140}, 100, 0, joystickBar, nullptr);
constinit ElementHeader* const aBarNested[] = {&mBar.header, nullptr};
constinit gauge::MovingImageElement aBar =  // 26
    bar({68, 140}, 0, 16384, pitchBar, aBarNested);
constinit ElementHeader* const amNested[] = {&aBar.header, nullptr};
constinit gauge::StringElement amString =  // 25
    text({67, 196, 33, 20}, 3, 614, 554, 555, barsLabel, amNested);
constinit ElementHeader* const pitchNested[] = {&amString.header, nullptr};
constinit gauge::StringElement pitchString =  // 24
    text({58, 122, 55, 20}, 5, 614, 554, 555, pitchLabel, pitchNested);

// ------------------------------------------ crosshair: Right x, Forward y

constexpr Point kCrossPosition{147, 101};
constinit gauge::SliderElement crossSet =  // 23
    marker(kSetBitmap, kCrossPosition, channel(555, kCrossScale, rightSet),
           channel(554, kCrossScale, forwardSet), nullptr);
constinit ElementHeader* const crossTrendNested[] = {&crossSet.header, nullptr};
constinit gauge::SliderElement crossTrend =  // 22
    marker(kTrendBitmap, kCrossPosition, channel(555, kCrossScale, rightTrend),
           channel(554, kCrossScale, forwardTrend), crossTrendNested);
constinit ElementHeader* const crossActualNested[] = {&crossTrend.header, nullptr};
constinit gauge::SliderElement crossActual =  // 21
    marker(kActualBitmap, kCrossPosition, channel(555, kCrossScale, rightActual),
           channel(554, kCrossScale, forwardActual), crossActualNested);

// ------------------------------------------------------------ the readouts

constinit gauge::StringElement windLabelString =  // 20
    text({120, 204, 44, 20}, 4, 344, 343, 0, windLabel, nullptr);
constinit ElementHeader* const windNested[] = {&windLabelString.header, nullptr};
constinit gauge::StringElement windString =  // 19
    text({160, 204, 66, 20}, 6, 344, 343, 0, windReadout, windNested);

constinit gauge::StringElement hoverHeightString =  // 18
    text({120, 169, 64, 34}, 3, 614, 554, 555, hoverHeightReadout, nullptr);

constinit gauge::StringElement raString =  // 17
    text({187, 153, 33, 20}, 3, 614, 0, 0, radioAltitudeLabel, nullptr);
constinit ElementHeader* const radioAltitudeNested[] = {&raString.header, nullptr};
constinit gauge::StringElement radioAltitudeString =  // 16
    text({217, 153, 33, 20}, 3, 614, 0, 0, radioAltitudeReadout, radioAltitudeNested);

constinit gauge::StringElement gsString =  // 15
    text({217, 36, 33, 20}, 3, 554, 555, 0, groundSpeedLabel, nullptr);
constinit ElementHeader* const groundSpeedNested[] = {&gsString.header, nullptr};
constinit gauge::StringElement groundSpeedString =  // 14
    text({217, 51, 33, 20}, 3, 554, 555, 0, groundSpeedReadout, groundSpeedNested);

constinit gauge::StringElement hdgString =  // 13
    text({61, 36, 33, 20}, 3, 81, 0, 0, headingLabel, nullptr);
constinit ElementHeader* const headingNested[] = {&hdgString.header, nullptr};
constinit gauge::StringElement headingString =  // 12
    text({61, 51, 33, 20}, 3, 81, 0, 0, headingReadout, headingNested);

// --------------------------------------------------------- side scale: Up y

constexpr Point kSidePosition{201, 101};
constinit gauge::SliderElement sideSet =  // 11
    marker(kSetBitmap, kSidePosition, kStill, channel(556, kCrossScale, upSet), nullptr);
constinit ElementHeader* const sideTrendNested[] = {&sideSet.header, nullptr};
constinit gauge::SliderElement sideTrend =  // 10
    marker(kTrendBitmap, kSidePosition, kStill, channel(556, kCrossScale, upTrend),
           sideTrendNested);
constinit ElementHeader* const sideActualNested[] = {&sideTrend.header, nullptr};
constinit gauge::SliderElement sideActual =  // 9
    marker(kActualBitmap, kSidePosition, kStill, channel(556, kCrossScale, upActual),
           sideActualNested);

// ----------------------------------------------------- bottom scale: Turn x

constexpr Point kBottomPosition{147, 155};
constinit gauge::SliderElement bottomSet =  // 8
    marker(kSetBitmap, kBottomPosition, channel(70, kBottomScale, turnSet), kStill, nullptr);
constinit ElementHeader* const bottomTrendNested[] = {&bottomSet.header, nullptr};
constinit gauge::SliderElement bottomTrend =  // 7
    marker(kTrendBitmap, kBottomPosition, channel(70, kBottomScale, turnTrend), kStill,
           bottomTrendNested);
constinit ElementHeader* const bottomActualNested[] = {&bottomTrend.header, nullptr};
constinit gauge::SliderElement bottomActual =  // 6
    marker(kActualBitmap, kBottomPosition, channel(70, kBottomScale, turnActual), kStill,
           bottomActualNested);

// ------------------------------------------------------ screen and hardware

constinit ElementHeader* const screenNested[] = {
    &bottomActual.header,        &sideActual.header,          &headingString.header,
    &groundSpeedString.header,   &radioAltitudeString.header, &hoverHeightString.header,
    &windString.header,          &crossActual.header,         &pitchString.header,
    nullptr,
};
constinit gauge::IconElement screenIcon =  // 5
    icon(60, 1, {55, 32}, kLit, litFailures, screenImage, screenNested);
constinit ElementHeader* const switchNested[] = {&screenIcon.header, nullptr};
constinit gauge::IconElement switchIcon =  // 4
    icon(50, 2, {278, 48}, kHardware, nullptr, switchImage, switchNested);
// The switch and the screen hang under the legend, which is -1 (not drawn,
// alone) whenever the hold is not engaged.
constinit ElementHeader* const legendNested[] = {&switchIcon.header, nullptr};
constinit gauge::IconElement hvrIcon =  // 3
    icon(80, 1, {308, 64}, kLegend, litFailures, hvrLegendImage, legendNested);
constinit ElementHeader* const guardNested[] = {&hvrIcon.header, nullptr};
constinit gauge::IconElement guardIcon =  // 2
    icon(70, 2, {308, 64}, kHardware, nullptr, guardImage, guardNested);
constinit ElementHeader* const backgroundNested[] = {&guardIcon.header, nullptr};
constinit gauge::StaticImageElement background{  // 1
    header(gauge::kStaticImage, 10, {0, 0}, kHardware, nullptr, backgroundNested)};

template <std::size_t N>
constexpr std::size_t entries(ElementHeader* const (&)[N]) {
  return N - 1;  // the null end
}

}  // namespace

constinit ElementHeader* const hoverElements[] = {&background.header, nullptr};

// Every element but the root stands in exactly one nested list.
static_assert(entries(hoverElements) == 1);
static_assert(entries(screenNested) == 9);
static_assert(entries(hoverElements) + entries(backgroundNested) + entries(guardNested) +
                  entries(legendNested) + entries(switchNested) + entries(screenNested) +
                  entries(bottomActualNested) + entries(bottomTrendNested) +
                  entries(sideActualNested) + entries(sideTrendNested) + entries(headingNested) +
                  entries(groundSpeedNested) + entries(radioAltitudeNested) +
                  entries(windNested) + entries(crossActualNested) + entries(crossTrendNested) +
                  entries(pitchNested) + entries(amNested) + entries(aBarNested) ==
              27);

}  // namespace kestrel
