// Panel set-up and tear-down, the frame, the mouse, and the public face.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "rig/engine.h"
#include "rig/limits.h"

namespace rig {

// Gives names such as "window00" or "vc03", with at least two digits. They are lower case, which
// lets findWindow compare them directly with its lowered search text.
std::string windowFileName(const PanelWindow& w) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%02d", w.virtualCockpit ? "vc" : "window", w.number);
  return name;
}

// Tries each window in configuration order against the lowered text: its title, its windowFileName
// form, and, for plain digits, its number. "2", "02" and "window02" all find window 2, while a
// virtual cockpit window answers to its title or a form like "vc02", never to a bare number. The
// result points into config.windows, so it is good only while that list stays unchanged.
const PanelWindow* findWindow(const PanelConfig& config, std::string_view which) {
  auto lower = [](std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values, so a char goes through unsigned char first.
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  const std::string want = lower(which);
  const bool number = !want.empty() && std::all_of(want.begin(), want.end(), [](char c) { return c >= '0' && c <= '9'; });
  for (const PanelWindow& w : config.windows) {
    if (lower(w.name) == want || windowFileName(w) == want) return &w;
    // The limit of four digits keeps stoi from throwing on an overflowing number.
    if (number && !w.virtualCockpit && want.size() <= 4 && w.number == std::stoi(want)) return &w;
  }
  return nullptr;
}

namespace detail {

PanelCore::PanelCore(const PanelConfig& config, const PanelOptions& opts) : options(opts) {
  try {
    setUp(config);
  } catch (...) {
    // The destructor does not run for an object whose constructor threw, so whatever setUp had
    // already loaded must be torn down here. tearDown copes with a half-built core because it goes
    // by the setUp and initialised flags.
    tearDown();
    throw;
  }
}

PanelCore::~PanelCore() { tearDown(); }

// Turns an error noted during a gauge call into an exception after the call has returned. The
// member is emptied before the throw, so the same error is not reported again by the next check.
void PanelCore::checkPending() {
  if (pendingError.empty()) return;
  std::string e = std::move(pendingError);
  pendingError.clear();
  throw Error(e);
}

// The order matters: the window is chosen first, its background loaded next, then each gauge set
// up, and only then are boxes computed, since those need the gauges' native sizes and perhaps the
// background's size.
void PanelCore::setUp(const PanelConfig& config) {
  if (options.framesPerSecond <= 0)
    throw Error("frame rate " + std::to_string(options.framesPerSecond) + " is not positive");
  if (options.languagePreference < 0 || options.languagePreference > limits::kMaxLanguage)
    throw Error("language " + std::to_string(options.languagePreference) + " is not a resource language id");
  // Held mouse areas repeat six times a second, counted in frames.
  repeatFrames = std::max(1, static_cast<int>(std::lround(options.framesPerSecond / 6.0)));
  // A module folder in the options wins over the one in the configuration. Either it or the
  // panel's own folder is enough, as findModule is given both.
  moduleDir = !options.moduleDir.empty() ? options.moduleDir : config.moduleDir;
  panelFolder = config.folder;
  if (moduleDir.empty() && panelFolder.empty()) throw Error("no module folder given (modules= in [Rig], or --modules)");
  const PanelWindow* w = nullptr;
  const std::string& wn = options.windowName;
  // Up to four digits count as a window number and are looked up by number below, not through
  // findWindow; a longer run of digits is treated as a title.
  const bool byNumber = !wn.empty() && wn.size() <= 4 && std::all_of(wn.begin(), wn.end(), [](char c) { return c >= '0' && c <= '9'; });
  const int number = byNumber ? std::stoi(wn) : options.window;
  if (!wn.empty() && !byNumber) {
    w = findWindow(config, options.windowName);
    if (!w) throw Error("the panel configuration has no window '" + options.windowName + "'");
  } else {
    auto it = std::find_if(config.windows.begin(), config.windows.end(),
                           [&](const PanelWindow& pw) { return !pw.virtualCockpit && pw.number == number; });
    if (it == config.windows.end()) {
      char name[32];
      std::snprintf(name, sizeof name, "[Window%02d]", number);
      throw Error(std::string("the panel configuration has no ") + name + " section");
    }
    w = &*it;
  }
  // The core keeps its own copy, so the configuration need not outlive the constructor.
  window = *w;
  loadBackground();
  keys.reserve(4096);

  // The link and the joystick state must be in place before the loop below, because setUpPlacement
  // already runs module and gauge code.
  link = PlatformLink::acquire();
  Panel::Joystick js;
  js.attached = options.joystickAttached;
  link->setJoystick(js);

  for (const GaugePlacement& p : window.gauges) {
    try {
      setUpPlacement(p);
    } catch (const MissingGauge& e) {
      std::string line = std::string(e.what()) + " (gauge on line " + std::to_string(p.line) + ")";
      // With skipMissing the gauge becomes a warning and takes no index, so the gauges after it
      // move up by one. Errors caught by the other handler, such as a failing install routine, end
      // the set-up whatever skipMissing says.
      if (!options.skipMissing) throw Error(line);
      warnings.push_back(line + ", passed over");
    } catch (const Error& e) {
      throw Error(std::string(e.what()) + " (gauge on line " + std::to_string(p.line) + ")");
    }
  }
  placeGauges();
  warnOfLanguage();
}

// A language no module draws in is likely a typing error: say so, and draw
// what the lookup falls back to.
void PanelCore::warnOfLanguage() {
  const auto language = static_cast<std::uint16_t>(options.languagePreference);
  if (language == 0 || modules.empty()) return;
  // One module that offers the language is enough to keep quiet; the others may still fall back.
  if (std::any_of(modules.begin(), modules.end(), [&](const auto& m) { return m->offersLanguage(language); })) return;
  warnings.push_back("language " + std::to_string(language) +
                     ": no module of this panel has bitmaps in it; each draws in its own choice (neutral, then "
                     "English (United States), then its first)");
}

// Finds the module among those already loaded, on the shelf or on disk, then the gauge's header in
// it, then builds the instance and runs its set-up phases.
void PanelCore::setUpPlacement(const GaugePlacement& p) {
  {
    // Up to the gauge's header nothing of it has run: what fails there is a
    // gauge that is not on this machine, which skipMissing passes over.
    ModuleLookup found = findModule(panelFolder, moduleDir, p.module);
    if (found.file.empty()) throw MissingGauge(found.error);
    // The comparison uses the file found, not the name in the configuration, so two spellings that
    // lead to one file share a module and its init runs once.
    Module* module = nullptr;
    for (auto& m : modules)
      if (m->file() == found.file) module = m.get();
    if (!module) {
      std::unique_ptr<Module> loaded = takeFromShelf(found.file);
      try {
        if (!loaded) {
          loaded = Module::load(found.file, p.module, servicesTable());
          // The image is kept before init runs, so that what restoreImage later brings back does
          // not carry init's changes. Without a shelf there is nobody to hand the module on to,
          // and no copy is made.
          if (options.shelf) loaded->keepImage();
        }
      } catch (const Error& e) {
        throw MissingGauge(e.what());
      }
      // The module joins the list before any of its code is called, so tearDown owns it if
      // something fails from here on. The initialised flag follows only after init, and tearDown
      // skips deinit without it.
      modules.push_back(std::move(loaded));
      module = modules.back().get();
      // No instance is named, because init runs for the module as a whole and not for one gauge.
      CallScope scope(*this, nullptr);
      if (module->linkage()->init) module->linkage()->init();
      module->initialised = true;
    }
    gauge::GaugeHeader* header = nullptr;
    try {
      header = module->gauge(p.gauge);
    } catch (const Error& e) {
      throw MissingGauge(e.what());
    }
    auto inst = std::make_unique<Instance>();
    inst->index = static_cast<int>(instances.size());
    inst->module = module;
    inst->header = header;
    inst->placement = p;
    // The header's version decides which calling convention is used for set-up, update and kill:
    // one callback with service codes, or separate routines.
    inst->is800 = header->version == gauge::kGaugeVersion800;
    ++module->users;
    // The instance is listed before its set-up, so if a phase fails tearDown still finds it and
    // runs its kill phase. The list holds pointers, so the reference passed on stays valid when
    // the list grows.
    instances.push_back(std::move(inst));
    setUpGauge(*instances.back());
  }
}

}  // namespace detail

// Holds modules that no panel is using, each with its deinit already run. They outlive the panel
// that loaded them and unload with the shelf.
struct ModuleShelf::Impl {
  std::vector<std::unique_ptr<detail::Module>> kept;
};
ModuleShelf::ModuleShelf() : impl_(std::make_unique<Impl>()) {}
// Defaulted here and not in the class, since destroying the unique_ptr needs the complete Impl.
ModuleShelf::~ModuleShelf() = default;
std::size_t ModuleShelf::size() const { return impl_->kept.size(); }

namespace detail {

// Hands over ownership: the module leaves the shelf, so a second panel on the same shelf that
// wants this file meanwhile loads its own. The image is restored before the caller runs init
// again. Null means no shelf or no such file on it.
std::unique_ptr<Module> PanelCore::takeFromShelf(const std::filesystem::path& file) {
  if (!options.shelf) return nullptr;
  auto& kept = options.shelf->impl_->kept;
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    if ((*it)->file() != file) continue;
    std::unique_ptr<Module> m = std::move(*it);
    kept.erase(it);
    m->restoreImage();
    return m;
  }
  return nullptr;
}

// Takes the module over for good. options.shelf must not be null; tearDown checks that before
// calling.
void PanelCore::putOnShelf(std::unique_ptr<Module> m) {
  // Only a module whose image was kept can be had afresh; any other unloads.
  if (m && m->keepsImage()) options.shelf->impl_->kept.push_back(std::move(m));
}

// The simulator picks the file_NNNN of the screen width, else file=; the
// rig's screen is the window as drawn, so its width stands for it.
const PanelWindow::BackgroundFile* chooseBackground(const PanelWindow& w, bool night) {
  static constexpr int kSizes[] = {640, 800, 1024, 1280, 1600};
  // Ends as the largest listed size not above the window's width: 1100 gives 1024, 2000 gives
  // 1600, and 500 gives 640, the smallest. A window without a width leaves 0, which skips the
  // sized lookup.
  int wanted = 0;
  for (int size : kSizes)
    if (w.width >= size || size == kSizes[0]) wanted = w.width > 0 ? size : 0;
  auto find = [&](int size, bool atNight) -> const PanelWindow::BackgroundFile* {
    for (const auto& f : w.backgroundFiles)
      if (f.size == size && f.night == atNight) return &f;
    return nullptr;
  };
  const PanelWindow::BackgroundFile* day = wanted ? find(wanted, false) : nullptr;
  // Size 0 marks the plain file= entry.
  if (!day) day = find(0, false);
  if (!day) {
    // Only other sizes: the nearest to the window's width.
    for (const auto& f : w.backgroundFiles)
      if (!f.night && (!day || std::abs(f.size - w.width) < std::abs(day->size - w.width))) day = &f;
  }
  // The night bitmap must have the same size entry as the day one. If day came from file_1024 and
  // night exists only as file=, the answer is null, and likewise when there is no day bitmap at
  // all.
  if (!night || !day) return day;
  return find(day->size, true);
}

// Loads day and night separately, and a failure in either becomes a warning: the panel still comes
// up, without that backdrop.
void PanelCore::loadBackground() {
  for (bool atNight : {false, true}) {
    const PanelWindow::BackgroundFile* f = chooseBackground(window, atNight);
    if (!f) continue;
    const std::string shown = f->file + " (line " + std::to_string(f->line) + ")";
    try {
      // Only names relative to the panel's folder are taken, so an empty name, a leading slash or
      // backslash, and a colon as in a drive letter are refused.
      if (f->file.empty() || f->file.front() == '/' || f->file.front() == '\\' || f->file.find(':') != std::string::npos)
        throw Error("background bitmap " + shown + " is not named from the panel's folder");
      // Names in panel files may differ in case from the files on disk, hence the caseless match.
      // Without a panel folder the search starts in the current directory.
      auto found = matchCaseless(panelFolder.empty() ? std::filesystem::path(".") : panelFolder, pathParts(f->file));
      if (!found) throw Error("background bitmap " + shown + " not found beside the panel");
      // Cleared so that the reason in the message below comes from this read and not from an
      // earlier call.
      errno = 0;
      std::ifstream in(*found, std::ios::binary);
      std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!in.good() && !in.eof())
        throw Error(found->string() + ": cannot be read (" + (errno ? std::strerror(errno) : "no reason given") + ")");
      (atNight ? backdropNight : backdropDay) = decodeBmpFile(bytes, found->string());
    } catch (const Error& e) {
      warnings.push_back(std::string(e.what()) + "; the gauges are drawn without it");
    }
  }
}

void PanelCore::placeGauges() {
  // Boxes: a missing width or height keeps the gauge's own proportions.
  int right = 0, bottom = 0;
  for (auto& ip : instances) {
    Instance& inst = *ip;
    const GaugePlacement& p = inst.placement;
    int w = p.width, h = p.height;
    // With neither side given the gauge is drawn at its native size. With one given the other is
    // scaled: a 200 x 100 gauge at width 300 gets height 150. The lower bound of 1 keeps a very
    // flat gauge from ending with an empty side, by which areaAt would divide.
    if (w == 0 && h == 0) {
      w = inst.nativeWidth;
      h = inst.nativeHeight;
    } else if (h == 0) {
      h = std::max(1, static_cast<int>(std::lround(static_cast<double>(w) * inst.nativeHeight / inst.nativeWidth)));
    } else if (w == 0) {
      w = std::max(1, static_cast<int>(std::lround(static_cast<double>(h) * inst.nativeWidth / inst.nativeHeight)));
    }
    // Checked after the scaling, since the derived side may be the one that is too large.
    if (w > limits::kMaxGaugeSide || h > limits::kMaxGaugeSide)
      throw Error("gauge '" + p.gauge + "' would be " + std::to_string(w) + " x " + std::to_string(h) +
                  " pixels, past the largest, " + std::to_string(limits::kMaxGaugeSide) + " a side (gauge on line " +
                  std::to_string(p.line) + ")");
    inst.box = {p.x, p.y, w, h};
    right = std::max(right, p.x + w);
    bottom = std::max(bottom, p.y + h);
  }
  // Without size_mm the background bitmap sizes the window, as it does in
  // the simulator.
  const Bitmap* backdrop = backdropDay ? &*backdropDay : backdropNight ? &*backdropNight : nullptr;
  // Width and height are settled independently: the configured size, else the backdrop's, else the
  // far edge of the gauges. Two gauges ending at x 300 and 450 give a width of 450.
  windowWidth = window.width > 0 ? window.width : backdrop ? backdrop->width : std::max(1, right);
  windowHeight = window.height > 0 ? window.height : backdrop ? backdrop->height : std::max(1, bottom);
  if (windowWidth > limits::kMaxWindowSide || windowHeight > limits::kMaxWindowSide)
    throw Error("[" + window.name + "]: the window would be " + std::to_string(windowWidth) + " x " +
                std::to_string(windowHeight) + " pixels, past the rig's largest, " +
                std::to_string(limits::kMaxWindowSide) + " a side");
}

void PanelCore::setUpGauge(Instance& inst) {
  gauge::GaugeHeader* g = inst.header;
  auto handle = reinterpret_cast<std::uintptr_t>(inst.module->handle());
  if (inst.is800) {
    // The tree goes in before the mouse table, because installMouse is passed the native size as
    // it stands after installTree.
    installTree(inst, g->elements ? g->elements[0] : nullptr);
    installMouse(inst, g->mouseAreas, {inst.nativeWidth, inst.nativeHeight});
    inst.mouseRegistered = g->mouseAreas != nullptr;
    inst.setUp = true;  // from its first phase on, its kill phase runs at tear-down
    // Connect resets the unit; install then reads what the parameter text
    // asks for, so the reset must come first.
    for (auto [code, extra] : {std::pair{gauge::kServiceConnect, std::uintptr_t{0}},
                               std::pair{gauge::kServiceInstall, handle},
                               std::pair{gauge::kServiceInitialize, std::uintptr_t{0}}}) {
      // The callback is optional. The scope closes before checkPending can throw, so the gauge is
      // no longer the current one when the error travels up.
      if (g->callback) {
        CallScope scope(*this, &inst);
        g->callback(g, code, extra);
      }
      checkPending();
    }
  } else {
    // Set before the first routine runs, so a gauge that fails halfway is still killed at
    // tear-down.
    inst.setUp = true;
    // Runs one routine of the older convention with the gauge as current; a null routine is
    // skipped.
    auto run = [&](auto routine, auto... args) {
      if (routine) {
        CallScope scope(*this, &inst);
        routine(args...);
      }
      checkPending();
    };
    run(g->query);
    run(g->install, reinterpret_cast<void*>(handle));
    run(g->initialize);
    // An older gauge hands over its element list from inside its own routines, so this can be
    // judged only after they have run.
    if (!inst.treeInstalled)
      throw Error(inst.module->file().string() + ": gauge '" + inst.placement.gauge +
                  "' installed no element list at its install routine");
  }
  // Both native sides must end up positive, as placeGauges and areaAt divide by them. A gauge
  // without a background bitmap may take its size from its mouse area.
  if (inst.nativeWidth <= 0 || inst.nativeHeight <= 0) {
    if (inst.mouseSize.width > 0 && inst.mouseSize.height > 0) {
      inst.nativeWidth = inst.mouseSize.width;
      inst.nativeHeight = inst.mouseSize.height;
    } else {
      throw Error(inst.module->file().string() + ": gauge '" + inst.placement.gauge +
                  "' has no background bitmap to size it by");
    }
  }
}

// The gauge's own kill code runs while its element tree still exists; the tree goes afterwards.
// Clearing setUp keeps tearDown from killing it twice.
void PanelCore::killGauge(Instance& inst) {
  gauge::GaugeHeader* g = inst.header;
  CallScope scope(*this, &inst);
  if (inst.is800) {
    if (g->callback) g->callback(g, gauge::kServiceKill, 0);
  } else if (g->kill) {
    g->kill();
  }
  if (inst.treeInstalled) killTree(inst);
  inst.mouseRegistered = false;
  inst.setUp = false;
}

void PanelCore::tearDown() {
  // The hold points at an instance and its mouse area, so it must go before they do.
  hold = {};
  // Gauges are killed in reverse order of set-up. Instances refer to modules and to headers inside
  // them, so all of them are gone before a module is shut down.
  for (auto it = instances.rbegin(); it != instances.rend(); ++it)
    if ((*it)->setUp) killGauge(**it);
  instances.clear();
  pendingError.clear();
  // Every instance is gone: each module's deinit, then unloading, last loaded first.
  for (auto it = modules.rbegin(); it != modules.rend(); ++it) {
    Module& m = **it;
    if (m.initialised && m.linkage()->deinit) {
      CallScope scope(*this, nullptr);
      m.linkage()->deinit();
    }
    m.initialised = false;
  }
  // Runs only after each deinit. Modules moved to the shelf leave null pointers behind, which the
  // clear below drops.
  if (options.shelf)
    for (auto& m : modules) putOnShelf(std::move(m));
  modules.clear();
  // Released last, since gauge kill phases and module deinits above may still need the platform.
  link.reset();
}

// Handles a held mouse area first, so the gauges' updates in this same frame already see what its
// handler changed.
void PanelCore::runFrame() {
  ++frame;
  if (hold.active && frame >= hold.nextFrame) {
    // At 18 frames a second repeatFrames is 3: a press at frame 10 calls the handler at once, then
    // again in frames 13 and 16.
    hold.nextFrame = frame + static_cast<std::uint64_t>(repeatFrames);
    callHandler(*hold.instance, hold.area, hold.click);
  }
  for (auto& ip : instances) {
    Instance& inst = *ip;
    gauge::GaugeHeader* g = inst.header;
    CallScope scope(*this, &inst);
    // A gauge with a callback gets its pre-update call before its elements are updated. The older
    // kind has its own update routine called instead.
    if (inst.is800) {
      if (g->callback) g->callback(g, gauge::kServicePreUpdate, 0);
      updateTree(inst);
    } else if (g->update) {
      g->update();
    }
  }
  // Errors noted during a frame are dropped and do not stop the panel; only set-up turns them into
  // exceptions.
  pendingError.clear();
}

// ------------------------------------------------------------------ mouse

namespace {
// The right and bottom edges are outside: x 10 with width 5 takes 10 to 14, so boxes side by side
// share no pixel.
bool inside(const gauge::Box& b, int x, int y) {
  return x >= b.x && y >= b.y && x < b.x + b.width && y < b.y + b.height;
}

// The gauge pixels a parent area takes: a box of 0, 0, 0, 0 is the whole gauge.
gauge::Box parentBox(const Instance& inst, const gauge::MouseArea& a) {
  if (a.box.width == 0 && a.box.height == 0) return {0, 0, inst.nativeWidth, inst.nativeHeight};
  return a.box;
}
}  // namespace

// A child area beats its parent, and a child is tried only if the point also lies in its parent.
// Where parents overlap, a hit child of a later parent beats an earlier parent with no child hit;
// failing that, the first parent in the table wins.
const MouseEntry* PanelCore::hitArea(const Instance& inst, int gx, int gy) const {
  if (!inst.mouseRegistered) return nullptr;
  const MouseEntry* parentHit = nullptr;
  for (const MouseEntry& m : inst.areas) {
    if (m.parent >= 0) continue;
    if (!inside(parentBox(inst, *m.area), gx, gy)) continue;
    // Parents are recorded by position in areas, not by their index in the gauge's mouse table, so
    // the position is worked out from the address.
    const int parentIndex = static_cast<int>(&m - inst.areas.data());
    for (const MouseEntry& c : inst.areas)
      if (c.parent == parentIndex && inside(c.area->box, gx, gy)) return &c;
    if (!parentHit) parentHit = &m;
  }
  return parentHit;
}

// An area without a handler is passed over. As in a frame, an error noted during the call is
// discarded.
void PanelCore::callHandler(Instance& inst, const gauge::MouseArea* area, gauge::MouseClick& click) {
  if (!area->handler) return;
  CallScope scope(*this, &inst);
  area->handler(&click, gauge::kMouseLeftClick);
  pendingError.clear();
}

AreaView PanelCore::areaAt(int x, int y) const {
  AreaView v;
  // Farther out than any box reaches; and no sum below can overflow.
  if (x < -limits::kMaxPoint || x > limits::kMaxPoint || y < -limits::kMaxPoint || y > limits::kMaxPoint) return v;
  // Searched from the last gauge back, so where boxes overlap the later one gets the mouse. The
  // first box hit ends the search even if no mouse area lies there; nothing shows through to the
  // gauge beneath.
  for (auto it = instances.rbegin(); it != instances.rend(); ++it) {
    const Instance& inst = **it;
    if (!inside(inst.box, x, y)) continue;
    v.gauge = inst.index;
    // Scales panel pixels back to gauge pixels: in a box at x 100, 50 wide, with a native width of
    // 200, panel x 110 gives gauge x 40.
    v.gaugeX = static_cast<int>(std::floor((x - inst.box.x) * static_cast<double>(inst.nativeWidth) / inst.box.width));
    v.gaugeY = static_cast<int>(std::floor((y - inst.box.y) * static_cast<double>(inst.nativeHeight) / inst.box.height));
    if (const MouseEntry* m = hitArea(inst, v.gaugeX, v.gaugeY)) {
      v.area = m->index;
      v.cursor = m->area->cursor;
      v.helpId = m->area->helpId;
      v.flags = m->area->flags;
    }
    return v;
  }
  return v;
}

void PanelCore::mouseDown(int x, int y) {
  hold = {};
  AreaView v = areaAt(x, y);
  if (v.gauge < 0 || v.area < 0) return;
  Instance& inst = *instances[static_cast<std::size_t>(v.gauge)];
  // v.area is an index into the gauge's own mouse table, not into the areas list.
  const gauge::MouseArea* area = &inst.mouseTable[v.area];
  if (!(area->flags & gauge::kMouseLeftClick)) return;
  // The click is stored in hold because the repeats in runFrame pass the same one again, with the
  // position of the original press.
  hold.instance = &inst;
  hold.area = area;
  hold.click = gauge::MouseClick{{v.gaugeX, v.gaugeY}, inst.header, area};
  callHandler(inst, area, hold.click);
  // Without this flag the hold stays inactive and the handler runs once per press.
  if (area->flags & gauge::kMouseRepeat) {
    hold.active = true;
    hold.nextFrame = frame + static_cast<std::uint64_t>(repeatFrames);
  }
}

// Only ends the repeats; no handler is told of the release.
void PanelCore::mouseUp() { hold = {}; }

}  // namespace detail

// ------------------------------------------------------------ Panel

Panel::Panel(const PanelConfig& config, const PanelOptions& options)
    : impl_(std::make_unique<Impl>(config, options)) {}
Panel::~Panel() = default;

void Panel::setVariable(int id, double value) { impl_->core.variables.set(id, value); }
double& Panel::variableSlot(int id) { return impl_->core.variables.slot(id); }
double Panel::variable(int id) const { return impl_->core.variables.get(id); }
void Panel::frame() { impl_->core.runFrame(); }
std::uint64_t Panel::frameNumber() const { return impl_->core.frame; }
const std::vector<KeyEvent>& Panel::keyEvents() const { return impl_->core.keys; }
// Empties the very list that keyEvents returns by reference, so copy what is still needed first.
void Panel::clearKeyEvents() { impl_->core.keys.clear(); }
void Panel::mouseDown(int x, int y) { impl_->core.mouseDown(x, y); }
void Panel::mouseUp() { impl_->core.mouseUp(); }
// No frame runs between press and release, so even a repeating area is called once.
void Panel::click(int x, int y) {
  impl_->core.mouseDown(x, y);
  impl_->core.mouseUp();
}
AreaView Panel::areaAt(int x, int y) const { return impl_->core.areaAt(x, y); }

// Keeps each id in the list at most once: setting a failure twice and clearing it once leaves it
// off.
void Panel::setFailure(int failureId, bool active) {
  auto& f = impl_->core.activeFailures;
  auto it = std::find(f.begin(), f.end(), failureId);
  if (active && it == f.end()) f.push_back(failureId);
  if (!active && it != f.end()) f.erase(it);
}
void Panel::setNight(bool night) { impl_->core.night = night; }
bool Panel::night() const { return impl_->core.night; }
void Panel::setJoystick(const Joystick& state) { impl_->core.link->setJoystick(state); }
platform_side::ScriptedJoystick* Panel::joystickSource() { return impl_->core.link->joystick(); }

const std::vector<std::string>& Panel::warnings() const { return impl_->core.warnings; }

int Panel::gaugeCount() const { return static_cast<int>(impl_->core.instances.size()); }
// The name must match exactly, case included. If the same gauge is placed twice the first one is
// returned; -1 means none.
int Panel::gaugeIndex(std::string_view gauge) const {
  for (const auto& i : impl_->core.instances)
    if (i->placement.gauge == gauge) return i->index;
  return -1;
}

GaugeInfo Panel::gaugeInfo(int gauge) const {
  const auto& inst = instance(gauge);
  GaugeInfo g;
  g.module = inst.placement.module;
  g.gauge = inst.placement.gauge;
  g.version = inst.header->version;
  g.nativeWidth = inst.nativeWidth;
  g.nativeHeight = inst.nativeHeight;
  g.x = inst.box.x;
  g.y = inst.box.y;
  g.width = inst.box.width;
  g.height = inst.box.height;
  g.elements = static_cast<int>(inst.elements.size());
  g.line = inst.placement.line;
  g.file = inst.module->file();
  return g;
}

// The per-gauge queries come through here, so a bad index ends in an Error and not in a read past
// the list.
const detail::Instance& Panel::instance(int gauge) const {
  const auto& list = impl_->core.instances;
  if (gauge < 0 || gauge >= static_cast<int>(list.size()))
    throw Error("no gauge " + std::to_string(gauge) + " in the panel (it holds " + std::to_string(list.size()) + ")");
  return *list[static_cast<std::size_t>(gauge)];
}

std::vector<ElementView> Panel::elements(int gauge) const {
  const auto& inst = instance(gauge);
  std::vector<ElementView> out;
  out.reserve(inst.elements.size());
  // Element orders count from 1, not 0.
  for (int i = 1; i <= static_cast<int>(inst.elements.size()); ++i) out.push_back(impl_->core.view(inst, i));
  return out;
}

ElementView Panel::element(int gauge, int order) const { return impl_->core.view(instance(gauge), order); }

namespace {
// The first panel pixel past the box's left edge whose gauge pixel (rounded
// down, as areaAt takes it) is at least g: box + ceil(g * size / native).
int panelEdge(int box, int size, int native, int g) {
  // The product of two ints may not fit an int, so it is taken in 64 bits.
  const std::int64_t n = std::int64_t{g} * size;
  // Division truncates toward zero, so rounding up needs two forms. With size 50 and native 200, g
  // 30 gives 1500 / 200 = 7.5 and so 8, and g -30 gives -7. areaAt agrees: offset 8 maps to gauge
  // pixel 32, offset 7 only to 28.
  const std::int64_t up = n >= 0 ? (n + native - 1) / native : -(-n / native);
  return box + static_cast<int>(up);
}

MouseAreaInfo areaInfo(const detail::Instance& inst, const detail::MouseEntry& m) {
  const gauge::MouseArea& a = *m.area;
  // Uses the same boxes as hitArea: an all-zero box means the whole gauge for a parent, but not
  // for a child.
  const gauge::Box b = m.parent < 0 ? detail::parentBox(inst, a) : a.box;
  MouseAreaInfo info;
  info.area = m.index;
  // m.parent is a position in areas; callers get the parent's index in the mouse table, the
  // numbering that mouseArea takes.
  if (m.parent >= 0) info.parent = inst.areas[static_cast<std::size_t>(m.parent)].index;
  info.x = panelEdge(inst.box.x, inst.box.width, inst.nativeWidth, b.x);
  info.y = panelEdge(inst.box.y, inst.box.height, inst.nativeHeight, b.y);
  // The width is the distance between two rounded edges, not a scaled width, so areas that touch
  // in the gauge also touch on the panel, without gap or overlap.
  info.width = panelEdge(inst.box.x, inst.box.width, inst.nativeWidth, b.x + b.width) - info.x;
  info.height = panelEdge(inst.box.y, inst.box.height, inst.nativeHeight, b.y + b.height) - info.y;
  info.cursor = a.cursor;
  info.helpId = a.helpId;
  info.flags = a.flags;
  return info;
}
}  // namespace

std::vector<MouseAreaInfo> Panel::mouseAreas(int gauge) const {
  const auto& inst = instance(gauge);
  std::vector<MouseAreaInfo> out;
  out.reserve(inst.areas.size());
  for (const detail::MouseEntry& m : inst.areas) out.push_back(areaInfo(inst, m));
  return out;
}

// Here area is the index in the gauge's mouse table, as areaAt reports it, so it is searched for
// and not used as a position in the list.
MouseAreaInfo Panel::mouseArea(int gauge, int area) const {
  const auto& inst = instance(gauge);
  for (const detail::MouseEntry& m : inst.areas)
    if (m.index == area) return areaInfo(inst, m);
  throw Error("gauge " + std::to_string(gauge) + " (" + inst.placement.gauge + ") has no mouse area " +
              std::to_string(area) + " in its table");
}

int Panel::windowWidth() const { return impl_->core.windowWidth; }
int Panel::windowHeight() const { return impl_->core.windowHeight; }
int Panel::framesPerSecond() const { return impl_->core.options.framesPerSecond; }
int Panel::repeatFrames() const { return impl_->core.repeatFrames; }

}  // namespace rig
