// Element tree of the gauge "hover". The host draws it depth first: an
// element, then its nested list in order. The records below are written
// leaves first (a nested list has to follow the elements it names); the
// drawing order they make is kestrel::order in kestrel/display.h, checked
// against the tree's count at the end.
//
// The host writes its working fields into these records, so they are
// writable, one set per loaded module, initialised at load.

#include <iterator>

#include "host/variables.h"
#include "kestrel/display.h"

namespace kestrel {
namespace {

using gauge::ElementCallback800;
using gauge::ElementHeader;
using gauge::FailureRecord;
using gauge::ModuleVar;
using gauge::Point;
namespace var = gauge::var;

// The hardware (plate, guard, switch) stays drawn under the failure; the lit
// parts are self-lit and go blank with it.
constexpr std::uint32_t kHardware = gauge::kImageTransparent | gauge::kImageErase;
constexpr std::uint32_t kLit = kHardware | gauge::kImageSelfLit;
constexpr std::uint32_t kLegend = kLit | gauge::kImageHostOption80;

// Each element that names it blanks alone while failure 21 is active.
constinit FailureRecord litFailures[] = {
    {gauge::failure::hoverUnit, gauge::kFailureNotDrawn},
    gauge::kFailureEnd,
};

// Strings draw no picture of their own, so text() puts this in the header where the other kinds
// give a bitmap number.
constexpr std::int32_t kNoBitmap = -1;

// Builds a variable record with its value at 0; the host overwrites the value when it fetches the
// id. With var::none nothing is fetched, which is how an element or channel without a variable is
// made.
constexpr ModuleVar variable(std::int32_t id) { return ModuleVar{id, 0, 0.0}; }

// Fills the part that all kinds of element share. Failures may be null, for a part that stays
// drawn under a failure, and nested may be null, for an element with nothing below it. The
// remaining members start at zero.
constexpr ElementHeader header(gauge::ElementKind kind, std::int32_t bitmap, Point position,
                               std::uint32_t flags, const FailureRecord* failures,
                               ElementHeader* const* nested) {
  return ElementHeader{kind, bitmap, position, Point{0, 0}, flags, 0, failures, nested, {}};
}

// An icon here names no variable, so which image shows rests on the callback alone. The images
// count goes with firstBitmap: the guard and the switch have two, the screen and the legend one.
constexpr gauge::IconElement icon(std::int32_t firstBitmap, std::int32_t images, Point position,
                                  std::uint32_t flags, const FailureRecord* failures,
                                  ElementCallback800 callback, ElementHeader* const* nested) {
  return gauge::IconElement{header(gauge::kIcon, firstBitmap, position, flags, failures, nested),
                            variable(var::none), images, 0, 0.0, 0.0, {callback}, 0.0};
}

// Scales in pixels per unit: a marker value of 3 reaches the end marks.
constexpr double kBottomScale = 34.0 / 3;
// About 13.7 pixels per unit, so a value of 1.5 moves a marker 20.5 pixels. The crosshair and the
// side scale share it, which keeps equal values equally far from centre on both.
constexpr double kCrossScale = 41.0 / 3;

// The markers of one axis name the same variable and scale and differ only in callback, so it is
// the callback that tells actual, trend and set-point apart.
constexpr gauge::SliderChannel channel(std::int32_t id, double scale, ElementCallback800 callback) {
  return gauge::SliderChannel{variable(id), scale, {callback}, 0.0};
}
// For the axis on which a marker must not move: with no variable, no callback and a scale of 0,
// the marker keeps the coordinate of its position.
constexpr gauge::SliderChannel kStill{variable(var::none), 0.0, {nullptr}, 0.0};

// The failure list is given to each marker because blanking does not pass down to nested elements:
// a list on the screen icon alone would leave the markers lit.
constexpr gauge::SliderElement marker(std::int32_t bitmap, Point position, gauge::SliderChannel x,
                                      gauge::SliderChannel y, ElementHeader* const* nested) {
  return gauge::SliderElement{header(gauge::kSlider, bitmap, position, kLit, litFailures, nested),
                              x, y};
}

// The three scales share these pictures. Within a scale the actual marker is the outermost element
// and the set marker the innermost, so the set marker is drawn last and lies on top where they
// meet.
constexpr std::int32_t kActualBitmap = 20;
constexpr std::int32_t kTrendBitmap = 30;
constexpr std::int32_t kSetBitmap = 35;

constexpr gauge::Colour kTextColour = gauge::rgb(0, 128, 0);
constexpr gauge::Colour kBackColour = gauge::rgb(5, 5, 5);
constexpr gauge::Colour kHighlightColour = gauge::rgb(255, 255, 255);
constexpr std::uint32_t kTextFlags =
    gauge::kTextCentre | gauge::kTextVCentre | gauge::kTextSingleLine;
// 37 is 1 + 4 + 32, the values of DT_CENTER, DT_VCENTER and DT_SINGLELINE in the Windows text
// calls. Vertical centring there takes effect only together with the single line.
static_assert(kTextFlags == 37);

// The variables the host fetches into a string element.
struct Fetched {
  // The three keep their places in the element's record; an unused place holds var::none.
  // Reordering them changes which value stands in which place for the callback.
  std::int32_t first, second, third;
};
// The readout's heading, not var::heading, which the controller uses to turn the north and east
// velocities into forward and right.
constexpr Fetched kHeading{var::headingReadout, var::none, var::none};
// A speed over the ground takes both components: 30 ft/s north and 40 ft/s east make 50 ft/s.
constexpr Fetched kGroundVelocity{var::velocityNorth, var::velocityEast, var::none};
constexpr Fetched kHeight{var::heightAboveGround, var::none, var::none};
constexpr Fetched kHeightAndVelocity{var::heightAboveGround, var::velocityNorth, var::velocityEast};
constexpr Fetched kWind{var::windDirection, var::windSpeed, var::none};

// Splits the box: its corner becomes the header's position, its width and height go into the
// string's own fields. {67, 196, 33, 20} thus covers x 67 to 100 and y 196 to 216.
constexpr gauge::StringElement text(gauge::Box box, std::int32_t characters, Fetched vars,
                                    ElementCallback800 callback, ElementHeader* const* nested) {
  return gauge::StringElement{
      header(gauge::kString, kNoBitmap, Point{box.x, box.y}, kLit, litFailures, nested),
      {variable(vars.first), variable(vars.second), variable(vars.third)},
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

// Minimum and maximum may come in either order: mBar runs from 100 to 0, aBar from 0 to 16384.
// Both bars name the throttle position as their variable, so what sets them apart is the callback
// and its range, which have to be changed together.
constexpr gauge::MovingImageElement bar(Point position, double minimum, double maximum,
                                        ElementCallback800 callback,
                                        ElementHeader* const* nested) {
  return gauge::MovingImageElement{
      header(gauge::kMovingImage, kBarPicture, position, kLit, litFailures, nested),
      gauge::MovingChannel{variable(var::none), 0.0, 0.0, {nullptr}, 0.0},
      gauge::MovingChannel{variable(var::throttlePosition), minimum, maximum, {callback}, 0.0}};
}

// ------------------------------------------------ the bars and their labels

constinit gauge::MovingImageElement mBar = bar({86, 140}, 100, 0, joystickBar, nullptr);
// Lists hold header addresses, so elements of different kinds can stand in one list, and a null
// ends it. The pointers are constant; the records they point to stay writable for the host.
constinit ElementHeader* const aBarNested[] = {&mBar.header, nullptr};
constinit gauge::MovingImageElement aBar = bar({68, 140}, 0, 16384, pitchBar, aBarNested);
constinit ElementHeader* const amNested[] = {&aBar.header, nullptr};
constinit gauge::StringElement amString =
    text({67, 196, 33, 20}, 3, kHeightAndVelocity, barsLabel, amNested);
// The chain runs from the pitch label through the second label to the two bars, so mBar is drawn
// last of the four.
constinit ElementHeader* const pitchNested[] = {&amString.header, nullptr};
constinit gauge::StringElement pitchString =
    text({58, 122, 55, 20}, 5, kHeightAndVelocity, pitchLabel, pitchNested);

// ------------------------------------------ crosshair: Right x, Forward y

constexpr Point kCrossPosition{147, 101};
// East is Right only at heading 0: at heading 90 the controller's right velocity is minus north.
// The raw variable therefore can't stand in for the callback's value, and the same holds for north
// and Forward in crossY.
constexpr gauge::SliderChannel crossX(ElementCallback800 callback) {
  return channel(var::velocityEast, kCrossScale, callback);
}
constexpr gauge::SliderChannel crossY(ElementCallback800 callback) {
  return channel(var::velocityNorth, kCrossScale, callback);
}
constinit gauge::SliderElement crossSet =
    marker(kSetBitmap, kCrossPosition, crossX(rightSet), crossY(forwardSet), nullptr);
constinit ElementHeader* const crossTrendNested[] = {&crossSet.header, nullptr};
constinit gauge::SliderElement crossTrend = marker(
    kTrendBitmap, kCrossPosition, crossX(rightTrend), crossY(forwardTrend), crossTrendNested);
constinit ElementHeader* const crossActualNested[] = {&crossTrend.header, nullptr};
constinit gauge::SliderElement crossActual = marker(
    kActualBitmap, kCrossPosition, crossX(rightActual), crossY(forwardActual), crossActualNested);

// ------------------------------------------------------------ the readouts

constinit gauge::StringElement windLabelString =
    text({120, 204, 44, 20}, 4, kWind, windLabel, nullptr);
// A readout nests its label, so the label is drawn after it. The boxes overlap here, the label
// ending at x 164 and the readout starting at x 160, and the label comes out on top in those
// columns.
constinit ElementHeader* const windNested[] = {&windLabelString.header, nullptr};
constinit gauge::StringElement windString =
    text({160, 204, 66, 20}, 6, kWind, windReadout, windNested);

// Ends at y 203, just above the wind line at 204, and at x 184, just left of the radio altitude
// label at 187. A larger box would run into them.
constinit gauge::StringElement hoverHeightString =
    text({120, 169, 64, 34}, 3, kHeightAndVelocity, hoverHeightReadout, nullptr);

constinit gauge::StringElement raString =
    text({187, 153, 33, 20}, 3, kHeight, radioAltitudeLabel, nullptr);
constinit ElementHeader* const radioAltitudeNested[] = {&raString.header, nullptr};
constinit gauge::StringElement radioAltitudeString =
    text({217, 153, 33, 20}, 3, kHeight, radioAltitudeReadout, radioAltitudeNested);

// Label above readout, with the boxes sharing rows 51 to 56; the heading pair on the left uses the
// same rows.
constinit gauge::StringElement gsString =
    text({217, 36, 33, 20}, 3, kGroundVelocity, groundSpeedLabel, nullptr);
constinit ElementHeader* const groundSpeedNested[] = {&gsString.header, nullptr};
constinit gauge::StringElement groundSpeedString =
    text({217, 51, 33, 20}, 3, kGroundVelocity, groundSpeedReadout, groundSpeedNested);

constinit gauge::StringElement hdgString =
    text({61, 36, 33, 20}, 3, kHeading, headingLabel, nullptr);
constinit ElementHeader* const headingNested[] = {&hdgString.header, nullptr};
constinit gauge::StringElement headingString =
    text({61, 51, 33, 20}, 3, kHeading, headingReadout, headingNested);

// --------------------------------------------------------- side scale: Up y

constexpr Point kSidePosition{201, 101};
constexpr gauge::SliderChannel sideY(ElementCallback800 callback) {
  return channel(var::verticalSpeed, kCrossScale, callback);
}
// Only y has a live channel, so the side markers slide up and down at x 201. The bottom scale is
// the reverse: x moves and y stays at 155.
constinit gauge::SliderElement sideSet =
    marker(kSetBitmap, kSidePosition, kStill, sideY(upSet), nullptr);
constinit ElementHeader* const sideTrendNested[] = {&sideSet.header, nullptr};
constinit gauge::SliderElement sideTrend =
    marker(kTrendBitmap, kSidePosition, kStill, sideY(upTrend), sideTrendNested);
constinit ElementHeader* const sideActualNested[] = {&sideTrend.header, nullptr};
constinit gauge::SliderElement sideActual =
    marker(kActualBitmap, kSidePosition, kStill, sideY(upActual), sideActualNested);

// ----------------------------------------------------- bottom scale: Turn x

constexpr Point kBottomPosition{147, 155};
// The raw turn rate is far off this scale: one degree per second is about 182 raw units, which at
// 11.3 pixels each would be over 2000 pixels. The callback has to supply a value sized for the
// 3-unit scale.
constexpr gauge::SliderChannel bottomX(ElementCallback800 callback) {
  return channel(var::turnRate, kBottomScale, callback);
}
constinit gauge::SliderElement bottomSet =
    marker(kSetBitmap, kBottomPosition, bottomX(turnSet), kStill, nullptr);
constinit ElementHeader* const bottomTrendNested[] = {&bottomSet.header, nullptr};
constinit gauge::SliderElement bottomTrend =
    marker(kTrendBitmap, kBottomPosition, bottomX(turnTrend), kStill, bottomTrendNested);
constinit ElementHeader* const bottomActualNested[] = {&bottomTrend.header, nullptr};
constinit gauge::SliderElement bottomActual =
    marker(kActualBitmap, kBottomPosition, bottomX(turnActual), kStill, bottomActualNested);

// ------------------------------------------------------ screen and hardware

constinit ElementHeader* const screenNested[] = {
    &bottomActual.header,        &sideActual.header,          &headingString.header,
    &groundSpeedString.header,   &radioAltitudeString.header, &hoverHeightString.header,
    &windString.header,          &crossActual.header,         &pitchString.header,
    nullptr,
};
constinit gauge::IconElement screenIcon =
    icon(60, 1, {55, 32}, kLit, litFailures, screenImage, screenNested);
constinit ElementHeader* const switchNested[] = {&screenIcon.header, nullptr};
// No failure list, as for the guard and the background: hardware remains visible while the hover
// unit has failed.
constinit gauge::IconElement switchIcon =
    icon(50, 2, {278, 48}, kHardware, nullptr, switchImage, switchNested);
// The switch and the screen hang under the legend, which is -1 (not drawn,
// alone) whenever the hold is not engaged.
constinit ElementHeader* const legendNested[] = {&switchIcon.header, nullptr};
// Shares its position with the guard and is nested under it, so the legend is drawn over the
// guard's picture.
constinit gauge::IconElement hvrIcon =
    icon(80, 1, {308, 64}, kLegend, litFailures, hvrLegendImage, legendNested);
constinit ElementHeader* const guardNested[] = {&hvrIcon.header, nullptr};
constinit gauge::IconElement guardIcon =
    icon(70, 2, {308, 64}, kHardware, nullptr, guardImage, guardNested);
constinit ElementHeader* const backgroundNested[] = {&guardIcon.header, nullptr};
// The root, at the panel's origin. It is drawn first, so that all other elements land on top of
// it.
constinit gauge::StaticImageElement background{
    header(gauge::kStaticImage, 10, {0, 0}, kHardware, nullptr, backgroundNested)};

// Takes the array by reference so that its length is known at compile time; a list of one element
// and its null has N = 2 and gives 1.
template <std::size_t N>
constexpr std::size_t entries(ElementHeader* const (&)[N]) {
  return N - 1;  // the null end
}

}  // namespace

constinit ElementHeader* const hoverElements[] = {&background.header, nullptr};

// Every element but the root stands in exactly one nested list.
static_assert(entries(hoverElements) == 1);
// Eight lists of the tree below the root could grow unnoticed by eye; this one holds the screen's
// nine groups, and adding a group means changing this number too.
static_assert(entries(screenNested) == 9);
// Eighteen lists of one entry and the screen's nine make 27. A new nested list has to be added to
// this sum by hand. Only the number is compared: two elements swapped in the tree pass here,
// though the drawing order has changed.
static_assert(entries(hoverElements) + entries(backgroundNested) + entries(guardNested) +
                  entries(legendNested) + entries(switchNested) + entries(screenNested) +
                  entries(bottomActualNested) + entries(bottomTrendNested) +
                  entries(sideActualNested) + entries(sideTrendNested) + entries(headingNested) +
                  entries(groundSpeedNested) + entries(radioAltitudeNested) +
                  entries(windNested) + entries(crossActualNested) + entries(crossTrendNested) +
                  entries(pitchNested) + entries(amNested) + entries(aBarNested) ==
              order::count);

}  // namespace kestrel
