// The four real gauges on one rig panel, as the hardening tests and the soak
// drive them: the hover unit at its own size in the top left corner (panel
// pixels are its gauge pixels), the three instruments beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rig/panel.h"

namespace hardening {

// Element orders of the hover unit, depth first from 1.
enum HoverOrder : int {
  kBackground = 1,
  kGuard = 2,
  kLegend = 3,
  kSwitch = 4,
  kScreen = 5,
  kHeading = 12,
  kHoverHeight = 18,
  kABar = 26,
  kMBar = 27,
};

// The hover unit's mouse boxes, panel pixels.
struct Box {
  int x, y, width, height;
  int centreX() const { return x + width / 2; }
  int centreY() const { return y + height / 2; }
};
inline constexpr Box kCentreCrosshair{142, 96, 17, 17};
inline constexpr Box kRightUp{185, 97, 11, 15};
inline constexpr Box kRightDown{105, 97, 11, 15};
inline constexpr Box kForwardUp{143, 58, 15, 11};
inline constexpr Box kForwardDown{143, 139, 15, 11};
inline constexpr Box kCentreTurn{142, 160, 9, 9};
inline constexpr Box kTurnUp{177, 160, 9, 9};
inline constexpr Box kTurnDown{115, 160, 9, 9};
inline constexpr Box kHeightUp{265, 118, 27, 29};
inline constexpr Box kHeightDown{265, 150, 27, 29};
inline constexpr Box kGuardBox{308, 64, 55, 56};
inline constexpr Box kHvrBox{308, 120, 55, 56};
inline constexpr Box kSwitchBox{278, 48, 15, 27};
inline constexpr Box kHoverBoxes[] = {kCentreCrosshair, kRightUp,    kRightDown, kForwardUp,
                                      kForwardDown,     kCentreTurn, kTurnUp,    kTurnDown,
                                      kHeightUp,        kHeightDown, kGuardBox,  kHvrBox,
                                      kSwitchBox};

// Every string element of the four gauges with the room its element gives.
struct TextRoom {
  const char* gauge;
  int order;
  std::size_t characters;
};
inline constexpr TextRoom kTexts[] = {
    {"hover", 12, 3}, {"hover", 13, 3}, {"hover", 14, 3}, {"hover", 15, 3},
    {"hover", 16, 3}, {"hover", 17, 3}, {"hover", 18, 3}, {"hover", 19, 6},
    {"hover", 20, 4}, {"hover", 24, 5}, {"hover", 25, 3}, {"tamber", 3, 16960},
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
