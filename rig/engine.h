// The rig's inner working: gauge instances, their element state, the host
// services the modules call, and the phases. Internal to the rig.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/gauge.h"
#include "rig/bitmap.h"
#include "rig/config.h"
#include "rig/error.h"
#include "rig/module.h"
#include "rig/panel_options.h"
#include "rig/panel_views.h"
#include "rig/platform_link.h"

namespace rig::detail {

inline constexpr int kMaxTreeDepth = 32;
inline constexpr int kMaxElements = 4096;
inline constexpr int kMaxMouseAreas = 1024;
inline constexpr int kMaxFailureRecords = 64;
inline constexpr int kMaxStringCharacters = 1 << 20;
inline constexpr int kMaxNeedleTableEntries = 256;
inline constexpr int kMaxIconImages = 1024;
inline constexpr int kDenseVariables = 1024;

// A gauge line whose module or gauge is not on this machine.
struct MissingGauge : Error {
  using Error::Error;
};

// What the host keeps for one element of one gauge instance.
struct ElementState {
  gauge::ElementHeader* element = nullptr;
  int depth = 0;
  int kind = 0;
  const Bitmap* bitmap = nullptr;        // own bitmap (moving image: the picture)
  const Bitmap* window = nullptr;        // moving image: the window
  std::vector<const Bitmap*> images;     // icon images
  std::vector<char> text;                // string: characters + 1
  double value = 0;                      // last callback result (y channel)
  double valueX = 0;                     // slider / moving image x channel
  double angle = 0;                      // needle rotation as drawn, degrees clockwise
  bool placed = false;                   // needle has been placed once
  int image = -1;                        // icon image shown
  double fill = 0;                       // moving image: picture rise, pixels
  double shift = 0;                      // moving image: picture shift left, pixels
  double drawX = 0, drawY = 0;           // top-left of what is drawn, gauge pixels
  bool drawn = false;
  bool blank = false;                    // icon whose image is none of its own: not drawn
  double textSize = 0;                   // string: the size its text was last drawn at (drawing side)
};

struct MouseEntry {
  int index = 0;                         // in the gauge's table
  const gauge::MouseArea* area = nullptr;
  int parent = -1;                       // entry index of the enclosing parent; -1 for parents
};

struct Instance {
  int index = 0;
  Module* module = nullptr;
  gauge::GaugeHeader* header = nullptr;
  GaugePlacement placement;
  bool is800 = false;
  std::vector<ElementState> elements;
  bool treeInstalled = false;
  const gauge::MouseArea* mouseTable = nullptr;
  gauge::PixelSize mouseSize{};
  bool mouseRegistered = false;
  std::vector<MouseEntry> areas;
  int nativeWidth = 0, nativeHeight = 0;
  gauge::Box box{};                      // where it sits in the window, panel pixels
  bool setUp = false;                    // its set-up phases ran
};

// The gauge pixels a parent area takes: a box of 0, 0, 0, 0 is the whole gauge.
gauge::Box parentBox(const Instance& inst, const gauge::MouseArea& a);

// Drawing back end; the draw service hands it the tree being drawn.
class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void drawTree(Instance& instance) = 0;
};

// Whatever the drawing side caches across renders (bitmap surfaces, fonts).
struct DrawCache {
  virtual ~DrawCache() = default;
};

// The low ids in the store itself: every element lookup reads one, and the
// store sits in the panel, so a read is one load.
class VariableStore {
 public:
  double get(int id) const {
    if (static_cast<unsigned>(id) < kDenseVariables) return dense_[static_cast<unsigned>(id)];
    auto it = sparse_.find(id);
    return it == sparse_.end() ? 0.0 : it->second;
  }
  void set(int id, double v) {
    if (static_cast<unsigned>(id) < kDenseVariables) dense_[static_cast<unsigned>(id)] = v;
    else sparse_[id] = v;
  }
  // Stays where it is for the store's life: the table never moves, and a
  // map's elements keep their place when it grows.
  double& slot(int id) {
    if (static_cast<unsigned>(id) < kDenseVariables) return dense_[static_cast<unsigned>(id)];
    return sparse_[id];
  }

 private:
  std::array<double, kDenseVariables> dense_{};
  std::unordered_map<int, double> sparse_;
};

struct Hold {
  bool active = false;
  Instance* instance = nullptr;
  const gauge::MouseArea* area = nullptr;
  gauge::MouseClick click{};
  std::uint64_t nextFrame = 0;
};

struct PanelCore {
  PanelCore(const PanelConfig& config, const PanelOptions& options);
  ~PanelCore();

  PanelOptions options;
  PanelWindow window;
  std::filesystem::path moduleDir;
  std::filesystem::path panelFolder;     // searched for modules before moduleDir
  std::string panelSource;               // the panel file, as messages name it
  std::vector<std::string> warnings;     // gauges passed over (skipMissing), backgrounds not drawn
  std::vector<GaugePlacement> missing;   // the gauges passed over, drawn as labelled boxes
  std::optional<Bitmap> backdropDay, backdropNight;  // the window's background bitmaps
  std::vector<std::unique_ptr<Module>> modules;
  std::vector<std::unique_ptr<Instance>> instances;
  VariableStore variables;
  std::vector<KeyEvent> keys;
  std::uint64_t frame = 0;
  std::vector<int> activeFailures;
  bool night = false;
  int repeatFrames = 3;
  Hold hold;
  int windowWidth = 0, windowHeight = 0;
  std::unique_ptr<DrawCache> drawCache;
  std::shared_ptr<PlatformLink> link;
  std::string pendingError;              // set by a service, thrown after the module returns

  void runFrame();
  void mouseDown(int x, int y);
  void mouseUp();
  AreaView areaAt(int x, int y) const;
  bool failureActive(int id) const;

  // The rig's side of the services.
  void installTree(Instance& inst, gauge::ElementHeader* root);
  void updateTree(Instance& inst);
  void updateVisibility(Instance& inst);
  void hideSubtrees(Instance& inst);
  void killTree(Instance& inst);
  void installMouse(Instance& inst, const gauge::MouseArea* table, gauge::PixelSize size);

  ElementView view(const Instance& inst, int order) const;

 private:
  void setUp(const PanelConfig& config);
  void tearDown();
  void setUpPlacement(const GaugePlacement& p);
  void placeGauges();
  void warnOfLanguage();
  void loadBackground();
  void setUpGauge(Instance& inst);
  void killGauge(Instance& inst);
  std::unique_ptr<Module> takeFromShelf(const std::filesystem::path& file);
  void putOnShelf(std::unique_ptr<Module> m);
  void checkPending();
  const MouseEntry* hitArea(const Instance& inst, int gx, int gy) const;
  void callHandler(Instance& inst, const gauge::MouseArea* area, gauge::MouseClick& click);
};

// The instance being served while a module runs on the host's behalf.
struct CallScope {
  CallScope(PanelCore& core, Instance* instance, Canvas* canvas = nullptr);
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;
  PanelCore* core;
  Instance* instance;
  Canvas* canvas;
  CallScope* previous;
};
CallScope* currentScope();

// The one services table; every entry finds its panel through the current scope.
gauge::PanelServices* servicesTable();

}  // namespace rig::detail
