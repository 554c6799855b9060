// The panel host interface: every record a gauge module and the panel host
// exchange. The layout is ours; keep every record here so that a change of
// layout touches this one header.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define GAUGE_CALL __stdcall
#else
#define GAUGE_CALL
#endif

#if defined(_WIN32)
#define GAUGE_EXPORT extern "C" __declspec(dllexport)
#else
#define GAUGE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace gauge {

struct ElementHeader;
struct GaugeHeader;
struct MouseArea;
struct MouseClick;

// ---------------------------------------------------------------- constants

inline constexpr std::int32_t kModuleId = 0x13;
inline constexpr std::int32_t kServicesImportId = 0x0F;

inline constexpr std::int32_t kGaugeVersion610 = 610;
inline constexpr std::int32_t kGaugeVersion800 = 800;

// Service codes of a version-800 gauge callback.
enum ServiceCode : std::int32_t {
  kServiceInstall = 2,
  kServiceInitialize = 4,
  kServicePreUpdate = 6,
  kServiceKill = 12,
  kServiceConnect = 14,
};

// ORDER ElementKind: the host dispatches on these values.
enum ElementKind : std::int32_t {
  kStaticImage = 0,
  kNeedle = 1,
  kString = 2,
  kSlider = 3,
  kIcon = 4,
  kMovingImage = 5,
};

// Image flags.
inline constexpr std::uint32_t kImageTransparent = 0x1;   // pure black not drawn
inline constexpr std::uint32_t kImageErase = 0x2;         // area erased before drawing
inline constexpr std::uint32_t kImageSelfLit = 0x4;       // not dimmed at night
inline constexpr std::uint32_t kImageHostOption80 = 0x80;
inline constexpr std::uint32_t kImageHostOption4000 = 0x4000;
inline constexpr std::uint32_t kImageHideNested = 0x02000000;  // element and everything under it
inline constexpr std::uint32_t kImageHidden = 0x40000000;      // element alone

// Failure actions.
inline constexpr std::int32_t kFailureNotDrawn = 3;

// Mouse-area types, cursors and flags.
enum MouseAreaType : std::int32_t {
  kMouseEnd = 0,
  kMouseParent = 1,
  kMouseChild = 2,
  kMouseEndParent = 3,
};
enum Cursor : std::int32_t {
  kCursorNone = -1,
  kCursorUpArrow = 1,
  kCursorDownArrow = 2,
  kCursorHand = 5,
};
inline constexpr std::uint32_t kMouseLeftClick = 0x20000000;
inline constexpr std::uint32_t kMouseRepeat = 0x00200000;
inline constexpr std::uint32_t kMouseLeftRepeat = kMouseLeftClick | kMouseRepeat;

// Win32 text flags used by string elements.
inline constexpr std::uint32_t kTextCentre = 0x01;
inline constexpr std::uint32_t kTextVCentre = 0x04;
inline constexpr std::uint32_t kTextSingleLine = 0x20;

// ------------------------------------------------------------ plain values

struct Point {
  std::int32_t x;
  std::int32_t y;
};

struct PixelSize {
  std::int32_t width;
  std::int32_t height;
};

struct Box {
  std::int32_t x;
  std::int32_t y;
  std::int32_t width;
  std::int32_t height;
};

// Win32 colour value, 0x00BBGGRR.
using Colour = std::uint32_t;
constexpr Colour rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return r | (g << 8) | (b << 16);
}

// One simulator value. The host fills `value` from `id`.
struct ModuleVar {
  std::int32_t id;
  std::int32_t reserved;  // host's own use
  double value;
};

struct FailureRecord {
  std::int32_t failureId;
  std::int32_t action;
};
inline constexpr FailureRecord kFailureEnd{0, 0};

// A needle's dial point: `angle` 0 is worked out by the host from `point`
// as seen from the pivot.
struct NonlinearityEntry {
  Point point;
  double value;
  double angle;
};

// --------------------------------------------------------------- callbacks

// Version 800 hands the element, version 610 the element's module variable.
using ElementCallback800 = double(GAUGE_CALL*)(ElementHeader* element);
using ElementCallback610 = double(GAUGE_CALL*)(ModuleVar* var);
union ElementCallback {
  ElementCallback800 element;
  ElementCallback610 variable;
};

using MouseHandler = std::int32_t(GAUGE_CALL*)(MouseClick* click, std::uint32_t flags);

// Extra value is pointer-sized so that it can carry the instance handle.
using GaugeCallback = void(GAUGE_CALL*)(GaugeHeader* gauge, std::int32_t service,
                                        std::uintptr_t extra);

using GaugeRoutine = void(GAUGE_CALL*)();
using GaugeInstallRoutine = void(GAUGE_CALL*)(void* installArgument);
using GaugeGenerateRoutine = void(GAUGE_CALL*)(std::uint32_t phase);
using ModuleRoutine = void(GAUGE_CALL*)();

// ----------------------------------------------------------------- elements

// Working fields the host writes into every element.
struct ElementHostData {
  void* slot;            // host's per-element object
  PixelSize imageSize;   // size of the element's bitmap once installed
};

// First member of every element record; the host casts on `kind`.
struct ElementHeader {
  std::int32_t kind;  // ElementKind
  std::int32_t bitmapId;  // -1: none
  Point position;     // gauge pixels; for a needle, where its pivot lies
  Point offset;       // pivot inside the bitmap
  std::uint32_t imageFlags;
  std::uint32_t instrumentationFlags;
  const FailureRecord* failures;       // null or ended by kFailureEnd
  ElementHeader* const* nested;        // null or null-ended
  ElementHostData host;
};

struct StaticImageElement {
  ElementHeader header;
};

struct NeedleElement {
  ElementHeader header;
  ModuleVar var;
  ElementCallback callback;
  Point axisPoint;                 // a point on the needle's axis in its bitmap
  NonlinearityEntry* table;        // null: the value is degrees
  std::int32_t tableEntries;
  double maxDegreesPerUpdate;      // 0: no limit
  // host working fields
  double angle;
  Point previous;
};

struct StringElement {
  ElementHeader header;
  ModuleVar vars[3];               // id 0: unused
  std::int32_t width;
  std::int32_t height;
  std::int32_t characters;         // text room, terminator not counted
  Colour textColour;
  Colour backColour;
  Colour highlightColour;
  const char* font;
  std::int32_t weight;
  std::int32_t charset;
  std::uint32_t textFlags;
  std::int32_t highlightFirst;     // -1: none highlighted
  std::int32_t highlightCount;
  ElementCallback callback;
  // host working field: buffer of characters + 1 bytes
  char* text;
};

struct SliderChannel {
  ModuleVar var;
  double scale;                    // pixels per unit
  ElementCallback callback;        // null: channel stays at 0
  double value;                    // host working field
};

struct SliderElement {
  ElementHeader header;
  SliderChannel x;
  SliderChannel y;
};

struct IconElement {
  ElementHeader header;
  ModuleVar var;
  std::int32_t images;             // bitmaps bitmapId .. bitmapId + images - 1
  std::int32_t switchType;         // 0: value is the image index
  double scale;
  double offset;
  ElementCallback callback;
  double value;                    // host working field
};

struct MovingChannel {
  ModuleVar var;
  double minimum;
  double maximum;
  ElementCallback callback;        // null: channel unused
  double value;                    // host working field
};

// Picture `bitmapId` seen through the window bitmap `bitmapId + 1`.
struct MovingImageElement {
  ElementHeader header;
  MovingChannel x;
  MovingChannel y;
};

// --------------------------------------------------------------------- mouse

struct MouseArea {
  std::int32_t type;               // MouseAreaType
  Box box;
  std::int32_t cursor;
  std::int32_t helpId;
  std::uint32_t flags;
  std::int32_t eventId;
  MouseHandler handler;
};

struct MouseClick {
  Point gaugePoint;                // where, in gauge pixels
  GaugeHeader* gauge;              // third field: the gauge that was clicked
  const MouseArea* area;
};

// --------------------------------------------------------------- the gauge

struct GaugeHeader {
  std::int32_t version;            // 610 or 800
  const char* name;
  ElementHeader* const* elements;  // null-ended root list
  // version 610 routines
  GaugeRoutine query;
  GaugeInstallRoutine install;
  GaugeRoutine initialize;
  GaugeRoutine update;
  GaugeGenerateRoutine generate;
  GaugeRoutine draw;
  GaugeRoutine kill;
  // version 800
  MouseArea* mouseAreas;
  GaugeCallback callback;
  std::uint32_t widthMm;
  std::uint32_t heightMm;          // 0: not given
  std::uint32_t flags;
  // host working fields
  const char* parameters;          // the panel configuration's parameter text
  void* hostData;
};

struct ModuleHeader {
  std::int32_t moduleId;           // kModuleId
  ModuleRoutine init;
  ModuleRoutine deinit;
  std::uint32_t flags;
  std::uint32_t priority;
  std::uint32_t version;           // 0x800 or 0
  GaugeHeader* const* gauges;      // null-ended
};

// ------------------------------------------------------------ host services

using ElementListService = void(GAUGE_CALL*)(ElementHeader* root);

struct PanelServices {
  void* reserved00[24];
  ElementListService elementListQuery;                                        // 0x60
  void(GAUGE_CALL* elementListInstall)(ElementHeader* root, void* argument);  // 0x64
  ElementListService elementListInitialize;                                   // 0x68
  ElementListService elementListUpdate;                                       // 0x6c
  void(GAUGE_CALL* elementListGenerate)(ElementHeader* root, std::uint32_t phase);  // 0x70
  ElementListService elementListDraw;                                         // 0x74
  void* reserved78;
  ElementListService elementListKill;                                         // 0x7c
  void(GAUGE_CALL* mouseListInstall)(MouseArea* table, GaugeHeader* gauge, PixelSize size);  // 0x80
  void(GAUGE_CALL* mouseListRegister)(MouseArea* table, GaugeHeader* gauge);    // 0x84
  void(GAUGE_CALL* mouseListUnregister)(MouseArea* table, GaugeHeader* gauge);  // 0x88
  void* reserved8c;
  void(GAUGE_CALL* keyEvent)(std::uint32_t id, std::uint32_t value);         // 0x90
  void* reserved94[3];
  void(GAUGE_CALL* variableLookup)(ModuleVar* var);                           // 0xa0
};

#if !defined(_WIN64) && (UINTPTR_MAX == 0xFFFFFFFFu)
static_assert(offsetof(PanelServices, elementListQuery) == 0x60);
static_assert(offsetof(PanelServices, elementListInstall) == 0x64);
static_assert(offsetof(PanelServices, elementListInitialize) == 0x68);
static_assert(offsetof(PanelServices, elementListUpdate) == 0x6c);
static_assert(offsetof(PanelServices, elementListGenerate) == 0x70);
static_assert(offsetof(PanelServices, elementListDraw) == 0x74);
static_assert(offsetof(PanelServices, elementListKill) == 0x7c);
static_assert(offsetof(PanelServices, mouseListInstall) == 0x80);
static_assert(offsetof(PanelServices, mouseListRegister) == 0x84);
static_assert(offsetof(PanelServices, mouseListUnregister) == 0x88);
static_assert(offsetof(PanelServices, keyEvent) == 0x90);
static_assert(offsetof(PanelServices, variableLookup) == 0xa0);
#endif
static_assert(sizeof(std::uintptr_t) == sizeof(void*));

struct ImportEntry {
  std::int32_t id;
  PanelServices* services;         // filled by the host
};

struct ImportTableRecord {
  ImportEntry services;            // id kServicesImportId
  ImportEntry end;                 // id 0, null
};

// Module init and deinit of a module that has nothing to set up.
inline void GAUGE_CALL moduleNothing() {}

// The module header every module exports: version 0x800 or 0.
constexpr ModuleHeader moduleHeader(std::uint32_t version, GaugeHeader* const* gauges) {
  return {kModuleId, moduleNothing, moduleNothing, 0, 0, version, gauges};
}

// The import table before the host fills its services slot.
constexpr ImportTableRecord importTable() { return {{kServicesImportId, nullptr}, {0, nullptr}}; }

// Names the host looks up, undecorated.
inline constexpr const char* kLinkageSymbol = "Linkage";
inline constexpr const char* kImportTableSymbol = "ImportTable";

}  // namespace gauge

// Every module defines these two, and exports nothing else.
#define GAUGE_MODULE_EXPORTS                                    \
  GAUGE_EXPORT gauge::ModuleHeader Linkage;                     \
  GAUGE_EXPORT gauge::ImportTableRecord ImportTable
