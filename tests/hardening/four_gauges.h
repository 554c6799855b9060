// The four real gauges on one rig panel, as the hardening tests and the soak
// drive them: the hover unit at its own size in the top left corner, the
// three instruments beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kestrel/display.h"
#include "rig/panel.h"

namespace hardening {

// The hover unit's elements and mouse areas by the module's names for them;
// where its areas lie the panel tells (mouseArea). Its element orders and
// boxes are checked against literal numbers by the kestrel-display tests.
namespace order = kestrel::order;
namespace area = kestrel::area;
inline constexpr int kHoverControls = area::count - 1;  // the children of its parent area

// The middle of one of the hover unit's mouse areas, panel pixels.
std::pair<int, int> centreOf(const rig::Panel& panel, area::Area a);

// Every string element of the four gauges with the room its element gives.
struct TextRoom {
  const char* gauge;
  int order;
  std::size_t characters;
};
inline constexpr TextRoom kTexts[] = {
    {"hover", order::headingReadout, 3},       {"hover", order::headingLabel, 3},
    {"hover", order::groundSpeedReadout, 3},   {"hover", order::groundSpeedLabel, 3},
    {"hover", order::radioAltitudeReadout, 3}, {"hover", order::radioAltitudeLabel, 3},
    {"hover", order::hoverHeightReadout, 3},   {"hover", order::windReadout, 6},
    {"hover", order::windLabel, 4},            {"hover", order::pitchLabel, 5},
    {"hover", order::barsLabel, 3},            {"tamber", 3, 16960},
};

// The axis events the hover unit sends and their limits.
inline constexpr std::uint32_t kElevator = 65762;
inline constexpr std::uint32_t kAileron = 65763;
inline constexpr std::uint32_t kRudder = 65764;
inline constexpr std::uint32_t kThrottle = 65820;
// Empty when the event is one of the four and within its limits.
std::string eventFault(const rig::KeyEvent& e);
// Empty when every text fits its room.
std::string textFault(const rig::Panel& panel);

// Module variables any of the four gauges reads.
inline constexpr int kVariables[] = {604, 755, 614, 86,  554, 555, 556, 70,  309, 311, 314,
                                     128, 77,  81,  343, 344, 69,  163, 759, 135, 364};

// The panel; hoverParameters is the hover gauge's parameter text.
rig::PanelConfig fourGauges(const std::string& hoverParameters = {});

// Resident set of the process in bytes (Linux).
std::size_t residentBytes();

}  // namespace hardening
