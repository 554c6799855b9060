// The panel's engine: sets the gauges up and tears them down, runs the
// frame and the mouse, installs, updates and describes the element trees,
// and serves the host services the modules call.
#include "rig/engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "rig/backgrounds.h"
#include "rig/read_file.h"
#include "rig/limits.h"

namespace rig {

// Modules parked between panels. tearDown moves them in through putOnShelf and takeFromShelf moves
// them out again, so a module belongs either to the shelf or to one panel, not to both.
struct ModuleShelf::Impl {
  std::vector<std::unique_ptr<detail::Module>> kept;
};
ModuleShelf::ModuleShelf() : impl_(std::make_unique<Impl>()) {}
ModuleShelf::~ModuleShelf() = default;
std::size_t ModuleShelf::size() const { return impl_->kept.size(); }

}  // namespace rig

namespace rig::detail {
namespace {

// The innermost call into a module on this thread. The services get no panel argument, so this is
// how they find the core, instance and canvas they work for; a service called outside a CallScope,
// or from another thread, finds null and does nothing.
thread_local CallScope* tScope = nullptr;

constexpr double kPi = 3.14159265358979323846;
double degrees(double radians) { return radians * 180.0 / kPi; }

// Maps any angle difference into (-180, 180].
double wrap180(double d) {
  // fmod keeps the sign of d and leaves less than a full turn, so one correction is enough: 270
  // gives -90, 540 gives 180, and -180 gives 180 because the lower end is excluded.
  d = std::fmod(d, 360.0);
  if (d <= -180.0) d += 360.0;
  if (d > 180.0) d -= 360.0;
  return d;
}

// Names an element in error texts. The order counts from 1, as PanelCore::view does, so
// resolveElement passes its index plus one.
std::string elementLabel(const Instance& inst, std::size_t order) {
  return inst.module->file().string() + ": gauge '" + inst.placement.gauge + "', element " +
         std::to_string(order);
}

// ------------------------------------------------------------- services

void GAUGE_CALL serveQuery(gauge::ElementHeader*) {}
// Does nothing, because installTree already resolves bitmaps, tables and text room. The entry
// still needs a function, since a module may call it through the table.
void GAUGE_CALL serveInitialize(gauge::ElementHeader*) {}
void GAUGE_CALL serveGenerate(gauge::ElementHeader*, std::uint32_t) {}

// Installs the tree for a gauge that asks for it from its own install routine. The call arrives
// through the module's frames, so an exception is not let through them: its text is parked in
// pendingError, and checkPending throws it after the routine has returned. The first error stands,
// as later installs return at once while one is pending.
void GAUGE_CALL serveInstall(gauge::ElementHeader* root, void*) {
  CallScope* s = tScope;
  if (!s || !s->instance || !s->core->pendingError.empty()) return;
  try {
    s->core->installTree(*s->instance, root);
  } catch (const std::exception& e) {
    s->core->pendingError = e.what();  // thrown once the module has returned
  }
}

void GAUGE_CALL serveUpdate(gauge::ElementHeader*) {
  CallScope* s = tScope;
  if (s && s->instance) s->core->updateTree(*s->instance);
}

// Draws only when the scope carries a canvas. The scopes opened in this file pass none, so a draw
// call made during set-up, update or a mouse handler has no effect.
void GAUGE_CALL serveDraw(gauge::ElementHeader*) {
  CallScope* s = tScope;
  if (s && s->instance && s->canvas && s->instance->treeInstalled) s->canvas->drawTree(*s->instance);
}

void GAUGE_CALL serveKill(gauge::ElementHeader*) {
  CallScope* s = tScope;
  if (s && s->instance) s->core->killTree(*s->instance);
}

// Uses the same parking of errors as serveInstall. Installing alone makes no area clickable:
// hitArea ignores the table until mouseRegistered is set.
void GAUGE_CALL serveMouseInstall(gauge::MouseArea* table, gauge::GaugeHeader*, gauge::PixelSize size) {
  CallScope* s = tScope;
  if (!s || !s->instance || !s->core->pendingError.empty()) return;
  try {
    s->core->installMouse(*s->instance, table, size);
  } catch (const std::exception& e) {
    s->core->pendingError = e.what();
  }
}

// Only the table that was installed for this instance can be registered; null or a different table
// leaves the flag as it was.
void GAUGE_CALL serveMouseRegister(gauge::MouseArea* table, gauge::GaugeHeader*) {
  CallScope* s = tScope;
  if (s && s->instance && table && table == s->instance->mouseTable) s->instance->mouseRegistered = true;
}

void GAUGE_CALL serveMouseUnregister(gauge::MouseArea* table, gauge::GaugeHeader*) {
  CallScope* s = tScope;
  if (s && s->instance && table == s->instance->mouseTable) s->instance->mouseRegistered = false;
}

// Needs a scope but no instance, so key events sent from a module's init or deinit are taken too.
// The value is read as signed: 0xFFFFFFFF is recorded as -1.
void GAUGE_CALL serveKeyEvent(std::uint32_t id, std::uint32_t value) {
  CallScope* s = tScope;
  if (!s) return;
  PanelCore& h = *s->core;
  if (h.options.recordKeyEvents) h.keys.push_back({h.frame, id, static_cast<std::int32_t>(value)});
  if (h.options.keyEventSink) h.options.keyEventSink(KeyEvent{h.frame, id, static_cast<std::int32_t>(value)});
}

void GAUGE_CALL serveVariableLookup(gauge::ModuleVar* var) {
  CallScope* s = tScope;
  if (s && var) var->value = s->core->variables.get(var->id);
}

// Value initialisation first sets each entry to null or zero, so one that is not assigned below
// stays that way.
constexpr gauge::PanelServices makeServices() {
  gauge::PanelServices t{};
  t.elementListQuery = serveQuery;
  t.elementListInstall = serveInstall;
  t.elementListInitialize = serveInitialize;
  t.elementListUpdate = serveUpdate;
  t.elementListGenerate = serveGenerate;
  t.elementListDraw = serveDraw;
  t.elementListKill = serveKill;
  t.mouseListInstall = serveMouseInstall;
  t.mouseListRegister = serveMouseRegister;
  t.mouseListUnregister = serveMouseUnregister;
  t.keyEvent = serveKeyEvent;
  t.variableLookup = serveVariableLookup;
  return t;
}

// Modules hold a pointer to it between calls; it never changes.
gauge::PanelServices gServices = makeServices();

// Id 0 marks an unused variable: its value is left as it stands, and callers that use it as a
// fallback get that old value.
inline void lookup(PanelCore& core, gauge::ModuleVar& var) {
  if (var.id != 0) var.value = core.variables.get(var.id);
}

// Calls a gauge's callback in the form its version expects: gauges of version 800 are handed the
// element, the others the variable. Without a callback the fallback is the result, which each kind
// of element chooses for itself.
inline double callElement(const Instance& inst, gauge::ElementCallback cb, gauge::ElementHeader* e,
                          gauge::ModuleVar* var, double fallback) {
  if (!cb.element) return fallback;
  return inst.is800 ? cb.element(e) : cb.variable(var);
}

// Rotation for a value through the needle's worked-out table, held at the ends.
double tableRotation(const gauge::NonlinearityEntry* t, int n, double v) {
  // Finds the first pair of neighbouring entries whose values enclose v, rising or falling, and
  // interpolates between their angles. With values 0 and 100 at angles -30 and 60, v = 25 gives
  // -30 + 90 * 0.25 = -7.5. The table must have at least one entry; updateNeedle calls this only
  // then.
  if (std::isnan(v)) return v;  // no place on the dial: the needle stays
  if (n == 1) return t[0].angle;
  for (int i = 0; i + 1 < n; ++i) {
    double a = t[i].value, b = t[i + 1].value;
    if ((v >= a && v <= b) || (v <= a && v >= b)) {
      // Two entries with the same value would divide by zero below; the first one's angle is
      // taken.
      if (a == b) return t[i].angle;
      return t[i].angle + (t[i + 1].angle - t[i].angle) * (v - a) / (b - a);
    }
  }
  // Beyond the table: the end nearer in value. Where the two distances come
  // out equal (an infinity, or a value so far out that the difference of the
  // ends rounds away), the end that lies toward it.
  const double toFirst = std::fabs(v - t[0].value), toLast = std::fabs(v - t[n - 1].value);
  if (toFirst != toLast) return toFirst < toLast ? t[0].angle : t[n - 1].angle;
  // The product is positive when v lies beyond the first entry in the direction the table runs.
  // For values 0 to 100, plus infinity gives the last angle and minus infinity the first; for a
  // falling table it is the other way round.
  return (t[n - 1].value - t[0].value) * (v - t[0].value) > 0 ? t[n - 1].angle : t[0].angle;
}

// Tells whether an active failure asks for the element not to be drawn. The list ends at a record
// with both id and action zero, or after kMaxFailureRecords entries if no such record comes;
// records with other actions are passed over.
bool failedByList(const PanelCore& core, const gauge::FailureRecord* list) {
  if (!list || core.activeFailures.empty()) return false;
  for (int i = 0; i < kMaxFailureRecords; ++i) {
    const gauge::FailureRecord& r = list[i];
    if (r.failureId == 0 && r.action == 0) break;
    if (r.action == gauge::kFailureNotDrawn && core.failureActive(r.failureId)) return true;
  }
  return false;
}

}  // namespace

gauge::PanelServices* servicesTable() { return &gServices; }

// Opened around each call into a module. It also points the header's parameters at this
// placement's text, so that placements sharing one header each see their own. The header borrows
// the string, so the placement must not change while the module may read it. Scopes nest: the
// destructor brings back the previous one.
CallScope::CallScope(PanelCore& h, Instance* inst, Canvas* c) : core(&h), instance(inst), canvas(c), previous(tScope) {
  if (inst && inst->header)
    inst->header->parameters = inst->placement.parameters.empty() ? nullptr : inst->placement.parameters.c_str();
  tScope = this;
}
CallScope::~CallScope() { tScope = previous; }
CallScope* currentScope() { return tScope; }

bool PanelCore::failureActive(int id) const {
  return std::find(activeFailures.begin(), activeFailures.end(), id) != activeFailures.end();
}

// ------------------------------------------------------- set-up and tear-down

PanelCore::PanelCore(const PanelConfig& config, const PanelOptions& opts) : options(opts) {
  // A constructor that throws gets no destructor call, so the gauges and modules set up so far are
  // torn down here. tearDown must therefore cope with a panel that is only partly built.
  try {
    setUp(config);
  } catch (...) {
    tearDown();
    throw;
  }
}

PanelCore::~PanelCore() { tearDown(); }

void PanelCore::checkPending() {
  if (pendingError.empty()) return;
  // The text is moved out and the member cleared before the throw, so the same error is not
  // reported again and later installs are not blocked by it.
  std::string e = std::move(pendingError);
  pendingError.clear();
  throw Error(e);
}

void PanelCore::setUp(const PanelConfig& config) {
  if (options.framesPerSecond <= 0)
    throw Error("frame rate " + std::to_string(options.framesPerSecond) + " is not positive");
  if (options.languagePreference < 0 || options.languagePreference > limits::kMaxLanguage)
    throw Error("language " + std::to_string(options.languagePreference) + " is not a resource language id");
  // Held mouse areas repeat six times a second, counted in frames.
  repeatFrames = std::max(1, static_cast<int>(std::lround(options.framesPerSecond / 6.0)));
  moduleDir = !options.moduleDir.empty() ? options.moduleDir : config.moduleDir;
  panelFolder = config.folder;
  panelSource = config.source;
  if (moduleDir.empty() && panelFolder.empty()) throw Error("no module folder given (modules= in [Rig], or --modules)");
  const PanelWindow* w = nullptr;
  const std::string& wn = options.windowName;
  // A window name of one to four digits is taken as a window number, and anything else is looked
  // up by name. The length limit also keeps stoi from overflowing.
  const bool byNumber = !wn.empty() && wn.size() <= 4 && std::all_of(wn.begin(), wn.end(), [](char c) { return c >= '0' && c <= '9'; });
  const int number = byNumber ? std::stoi(wn) : options.window;
  if (!wn.empty() && !byNumber) {
    w = findWindow(config, options.windowName);
    if (!w) throw Error("the panel configuration has no window '" + options.windowName + "'");
  } else {
    // Windows are matched by number only outside the virtual cockpit, so a virtual cockpit section
    // with the same number is not picked by mistake.
    auto it = std::find_if(config.windows.begin(), config.windows.end(),
                           [&](const PanelWindow& pw) { return !pw.virtualCockpit && pw.number == number; });
    if (it == config.windows.end()) {
      char name[32];
      std::snprintf(name, sizeof name, "[Window%02d]", number);
      throw Error(std::string("the panel configuration has no ") + name + " section");
    }
    w = &*it;
  }
  // Copied, because w points into the caller's configuration, which need not outlive the
  // constructor.
  window = *w;
  // Must come before placeGauges, which takes the window's size from the bitmap when the
  // configuration gives none.
  loadBackground();
  keys.reserve(4096);

  // The link and the joystick state are in place before the loop below loads the first module, so
  // module code that runs at set-up already meets them.
  link = PlatformLink::acquire();
  JoystickState js;
  js.attached = options.joystickAttached;
  link->setJoystick(js);

  // Sets up the gauges in the order of the configuration, which becomes their stacking order:
  // areaAt searches from the last one back. Only a missing gauge can be passed over, with a
  // warning and an entry in missing; other errors end the set-up. Either way the text gains the
  // gauge's line.
  for (const GaugePlacement& p : window.gauges) {
    try {
      setUpPlacement(p);
    } catch (const MissingGauge& e) {
      std::string line = std::string(e.what()) + " (gauge on line " + std::to_string(p.line) + ")";
      if (!options.skipMissing) throw Error(line);
      warnings.push_back(line + ", passed over");
      missing.push_back(p);
    } catch (const Error& e) {
      throw Error(std::string(e.what()) + " (gauge on line " + std::to_string(p.line) + ")");
    }
  }
  // Waits until all gauges are set up, because a box with a missing side is worked out from the
  // native size that setUpGauge finds.
  placeGauges();
  warnOfLanguage();
}

// A language no module draws in is likely a typing error: say so, and draw
// what the lookup falls back to.
void PanelCore::warnOfLanguage() {
  const auto language = static_cast<std::uint16_t>(options.languagePreference);
  // Language 0 and a panel without modules give no warning. One module that offers the language is
  // enough to keep quiet.
  if (language == 0 || modules.empty()) return;
  if (std::any_of(modules.begin(), modules.end(), [&](const auto& m) { return m->offersLanguage(language); })) return;
  warnings.push_back("language " + std::to_string(language) +
                     ": no module of this panel has bitmaps in it; each draws in its own choice (neutral, then "
                     "English (United States), then its first)");
}

void PanelCore::setUpPlacement(const GaugePlacement& p) {
  {
    // Up to the gauge's header nothing of it has run: what fails there is a
    // gauge that is not on this machine, which skipMissing passes over.
    ModuleLookup found = findModule(panelFolder, moduleDir, p.module);
    if (found.file.empty()) throw MissingGauge(found.error);
    Module* module = nullptr;
    // Placements from the same file share one loaded module, so its init runs once for the panel
    // however many of its gauges are shown.
    for (auto& m : modules)
      if (m->file() == found.file) module = m.get();
    if (!module) {
      std::unique_ptr<Module> loaded = takeFromShelf(found.file);
      try {
        if (!loaded) {
          loaded = Module::load(found.file, p.module, servicesTable());
          // The image is kept before init runs, so that what restoreImage later brings back is the
          // module's state as loaded, without traces of an earlier panel.
          if (options.shelf) loaded->keepImage();
        }
      } catch (const Error& e) {
        throw MissingGauge(e.what());
      }
      // The module joins the list before its init is called, so tearDown owns it from here on. The
      // initialised flag is set only after init has returned, and deinit is called only for
      // modules that carry it.
      modules.push_back(std::move(loaded));
      module = modules.back().get();
      // There is no instance yet, so services that need one do nothing during init. That is why no
      // checkPending follows: nothing can have parked an error.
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
    // The index is the position in instances; areaAt hands it out and mouseDown uses it to get
    // back to the instance. Entries must therefore not be removed or reordered while the panel
    // lives.
    inst->index = static_cast<int>(instances.size());
    inst->module = module;
    inst->header = header;
    inst->placement = p;
    inst->is800 = header->version == gauge::kGaugeVersion800;
    ++module->users;
    // Added before setUpGauge runs, so if one of its phases fails, tearDown still finds the
    // instance and can call its kill.
    instances.push_back(std::move(inst));
    setUpGauge(*instances.back());
  }
}

std::unique_ptr<Module> PanelCore::takeFromShelf(const std::filesystem::path& file) {
  if (!options.shelf) return nullptr;
  auto& kept = options.shelf->impl_->kept;
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    if ((*it)->file() != file) continue;
    std::unique_ptr<Module> m = std::move(*it);
    // The entry is null once its module is moved out, and the search above dereferences each
    // entry, so it has to go before anything else uses the shelf.
    kept.erase(it);
    m->restoreImage();
    return m;
  }
  return nullptr;
}

// Takes ownership in any case: a module that is not kept is destroyed when the parameter goes out
// of scope. The caller must have checked that options.shelf is set.
void PanelCore::putOnShelf(std::unique_ptr<Module> m) {
  // Only a module whose image was kept can be had afresh; any other unloads.
  if (m && m->keepsImage()) options.shelf->impl_->kept.push_back(std::move(m));
}

// The simulator picks the file_NNNN of the screen width, else file=; the
// rig's screen is the window as drawn, so its width stands for it.
const PanelWindow::BackgroundFile* chooseBackground(const PanelWindow& w, bool night) {
  // Takes the largest listed size that fits the window's width: 1100 gives 1024. A window narrower
  // than 640 still asks for 640, and one without a width asks for none and goes straight to the
  // entry of size 0.
  static constexpr int kSizes[] = {640, 800, 1024, 1280, 1600};
  int wanted = 0;
  for (int size : kSizes)
    if (w.width >= size || size == kSizes[0]) wanted = w.width > 0 ? size : 0;
  auto find = [&](int size, bool atNight) -> const PanelWindow::BackgroundFile* {
    for (const auto& f : w.backgroundFiles)
      if (f.size == size && f.night == atNight) return &f;
    return nullptr;
  };
  const PanelWindow::BackgroundFile* day = wanted ? find(wanted, false) : nullptr;
  if (!day) day = find(0, false);
  if (!day) {
    // Only other sizes: the nearest to the window's width.
    for (const auto& f : w.backgroundFiles)
      if (!f.night && (!day || std::abs(f.size - w.width) < std::abs(day->size - w.width))) day = &f;
  }
  if (!night || !day) return day;
  // The night bitmap must have the same size as the day one chosen; if there is none the result is
  // null, not a night bitmap of another size.
  return find(day->size, true);
}

void PanelCore::loadBackground() {
  // Day and night are read independently, and a bitmap that cannot be read costs a warning, not
  // the panel. Either backdrop may thus be empty afterwards, which placeGauges allows for.
  for (bool atNight : {false, true}) {
    const PanelWindow::BackgroundFile* f = chooseBackground(window, atNight);
    if (!f) continue;
    std::string warning;
    if (auto b = readBackground(*f, panelFolder, panelSource, warning)) (atNight ? backdropNight : backdropDay) = std::move(*b);
    else warnings.push_back(warning);
  }
}

void PanelCore::placeGauges() {
  // Boxes: a missing width or height keeps the gauge's own proportions.
  int right = 0, bottom = 0;
  for (auto& ip : instances) {
    Instance& inst = *ip;
    const GaugePlacement& p = inst.placement;
    int w = p.width, h = p.height;
    // With a native size of 200 x 100 and only a width of 300 given, the height becomes 300 * 100
    // / 200 = 150. The divisions rely on setUpGauge having refused gauges without a positive
    // native size; the lower bound of 1 keeps a very flat gauge from vanishing.
    if (w == 0 && h == 0) {
      w = inst.nativeWidth;
      h = inst.nativeHeight;
    } else if (h == 0) {
      h = std::max(1, static_cast<int>(std::lround(static_cast<double>(w) * inst.nativeHeight / inst.nativeWidth)));
    } else if (w == 0) {
      w = std::max(1, static_cast<int>(std::lround(static_cast<double>(h) * inst.nativeWidth / inst.nativeHeight)));
    }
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
  // Each side is settled separately: the configured size, then the bitmap's, then the farthest
  // gauge edge, with at least 1 pixel for a window without gauges.
  windowWidth = window.width > 0 ? window.width : backdrop ? backdrop->width : std::max(1, right);
  windowHeight = window.height > 0 ? window.height : backdrop ? backdrop->height : std::max(1, bottom);
  if (windowWidth > limits::kMaxWindowSide || windowHeight > limits::kMaxWindowSide) {
    // Said of the line that made it so: the bitmap's, where it sized the window.
    const PanelWindow::BackgroundFile* sizing = chooseBackground(window, !backdropDay);
    const bool byBitmap = backdrop && sizing && (window.width <= 0 || window.height <= 0);
    const std::string source = panelSource.empty() ? std::string() : shownName(panelSource) + ":";
    throw Error((byBitmap ? source + std::to_string(sizing->line) + ": background bitmap " + shownName(sizing->file) +
                                " sizes [" + window.name + "]: "
                          : source + (source.empty() ? "" : " ") + "[" + window.name + "]: ") +
                "the window would be " + std::to_string(windowWidth) + " x " + std::to_string(windowHeight) +
                " pixels, past the rig's largest, " + std::to_string(limits::kMaxWindowSide) + " a side" +
                (byBitmap ? " (give the window a size_mm)" : ""));
  }
}

// Brings one gauge to the point where it has a tree, mouse areas and a native size. For version
// 800 the rig installs from the header's lists and then runs the callback's phases; for the others
// the gauge's own routines are run, and these must call the install services themselves.
void PanelCore::setUpGauge(Instance& inst) {
  gauge::GaugeHeader* g = inst.header;
  auto handle = reinterpret_cast<std::uintptr_t>(inst.module->handle());
  if (inst.is800) {
    installTree(inst, g->elements ? g->elements[0] : nullptr);
    // Comes after installTree, which sets the native size from the first element's bitmap. These
    // gauges need no register call either: having a table is enough.
    installMouse(inst, g->mouseAreas, {inst.nativeWidth, inst.nativeHeight});
    inst.mouseRegistered = g->mouseAreas != nullptr;
    inst.setUp = true;  // from its first phase on, its kill phase runs at tear-down
    // Connect resets the unit; install then reads what the parameter text
    // asks for, so the reset must come first.
    for (auto [code, extra] : {std::pair{gauge::kServiceConnect, std::uintptr_t{0}},
                               std::pair{gauge::kServiceInstall, handle},
                               std::pair{gauge::kServiceInitialize, std::uintptr_t{0}}}) {
      if (g->callback) {
        CallScope scope(*this, &inst);
        g->callback(g, code, extra);
      }
      checkPending();
    }
  } else {
    inst.setUp = true;
    // Skips routines the gauge leaves null. The scope closes before checkPending, so a parked
    // error is thrown only when no module code is on the stack and the previous scope is back.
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
    if (!inst.treeInstalled)
      throw Error(inst.module->file().string() + ": gauge '" + inst.placement.gauge +
                  "' installed no element list at its install routine");
  }
  // A gauge whose first element has no bitmap takes the size it gave with its mouse table. With
  // neither it is refused, because placeGauges and areaAt divide by the native size.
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

void PanelCore::killGauge(Instance& inst) {
  gauge::GaugeHeader* g = inst.header;
  // The gauge's kill runs while its tree still stands, so it can reach its elements and may itself
  // call the kill service. The tree is then removed here only if that has not happened.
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
  // The held click points at an instance and its mouse table, so it is dropped before either goes.
  hold = {};
  for (auto it = instances.rbegin(); it != instances.rend(); ++it)
    if ((*it)->setUp) killGauge(**it);
  instances.clear();
  // Errors parked during the kill calls are dropped; there is no one left to throw them to, and
  // this also runs from the destructor.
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
  // Modules reach the shelf only after all of them have had their deinit. Without a shelf,
  // clearing the list destroys them.
  if (options.shelf)
    for (auto& m : modules) putOnShelf(std::move(m));
  modules.clear();
  link.reset();
}

void PanelCore::runFrame() {
  // Counted up first, so key events sent during this frame carry its number.
  ++frame;
  // Runs before the updates, so what a held click changes shows in the same frame. With
  // repeatFrames at 3, a press at frame 10 repeats at frames 13, 16 and 19.
  if (hold.active && frame >= hold.nextFrame) {
    hold.nextFrame = frame + static_cast<std::uint64_t>(repeatFrames);
    callHandler(*hold.instance, hold.area, hold.click);
  }
  for (auto& ip : instances) {
    Instance& inst = *ip;
    gauge::GaugeHeader* g = inst.header;
    CallScope scope(*this, &inst);
    if (inst.is800) {
      // For version 800 the rig updates the tree itself after the pre-update phase. The other
      // gauges have only their update routine called, and their tree changes when that routine
      // calls the update service.
      if (g->callback) g->callback(g, gauge::kServicePreUpdate, 0);
      updateTree(inst);
    } else if (g->update) {
      g->update();
    }
  }
  // An error parked while the frame ran is dropped, not thrown. If it stayed, serveInstall and
  // serveMouseInstall would refuse later calls.
  pendingError.clear();
}

// ------------------------------------------------------------------ mouse

namespace {
bool inside(const gauge::Box& b, int x, int y) {
  // The right and bottom edges lie outside: a box at x 10 with width 5 holds 10 to 14.
  // Neighbouring boxes thus share no pixel, and an empty box holds none.
  return x >= b.x && y >= b.y && x < b.x + b.width && y < b.y + b.height;
}
}  // namespace

gauge::Box parentBox(const Instance& inst, const gauge::MouseArea& a) {
  // An area with neither width nor height stands for the whole gauge. hitArea asks this only for
  // top-level areas; a child is tested against its own box as given.
  if (a.box.width == 0 && a.box.height == 0) return {0, 0, inst.nativeWidth, inst.nativeHeight};
  return a.box;
}

// Works in the gauge's native pixels. A child that holds the point wins over any parent, even a
// parent found earlier; otherwise the first parent hit is the result. Children outside a parent
// group have parent -1 and count as top-level areas. The pointer returned goes into inst.areas and
// is good until the mouse table is installed again.
const MouseEntry* PanelCore::hitArea(const Instance& inst, int gx, int gy) const {
  if (!inst.mouseRegistered) return nullptr;
  const MouseEntry* parentHit = nullptr;
  for (const MouseEntry& m : inst.areas) {
    if (m.parent >= 0) continue;
    if (!inside(parentBox(inst, *m.area), gx, gy)) continue;
    // The position in inst.areas, which is what installMouse stores as a child's parent; the index
    // in the module's table can differ.
    const int parentIndex = static_cast<int>(&m - inst.areas.data());
    for (const MouseEntry& c : inst.areas)
      if (c.parent == parentIndex && inside(c.area->box, gx, gy)) return &c;
    if (!parentHit) parentHit = &m;
  }
  return parentHit;
}

// Serves both the press and the repeats, so both get their own scope and the same click record. An
// error parked by the handler is dropped.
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
  // Goes from the last gauge placed to the first, so the topmost one answers. The search ends at
  // the first box that holds the point, even if no area is hit there: a gauge covers those beneath
  // it.
  for (auto it = instances.rbegin(); it != instances.rend(); ++it) {
    const Instance& inst = **it;
    if (!inside(inst.box, x, y)) continue;
    v.gauge = inst.index;
    // Scales panel pixels to the gauge's own: with a native width of 200 drawn 100 wide, 25 pixels
    // from the left edge become 50. The box cannot have zero width here, since the point lies
    // inside it.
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
  // v.area is an index into the module's table, end-of-parent records included, so it is used on
  // mouseTable and not on inst.areas.
  const gauge::MouseArea* area = &inst.mouseTable[v.area];
  if (!(area->flags & gauge::kMouseLeftClick)) return;
  // Filled in before the handler runs, because the handler gets a pointer to hold.click and the
  // repeats reuse that record. Only active makes runFrame repeat it, and that is set just for
  // areas with the repeat flag.
  hold.instance = &inst;
  hold.area = area;
  hold.click = gauge::MouseClick{{v.gaugeX, v.gaugeY}, inst.header, area};
  callHandler(inst, area, hold.click);
  if (area->flags & gauge::kMouseRepeat) {
    hold.active = true;
    hold.nextFrame = frame + static_cast<std::uint64_t>(repeatFrames);
  }
}

void PanelCore::mouseUp() { hold = {}; }

// ---------------------------------------------------------------- install

namespace {

// The tree's elements in drawing order: each list in turn, an element's
// nested list right after it.
void collectElements(Instance& inst, gauge::ElementHeader* const* rootList) {
  // Walks the tree with its own stack instead of recursion. Each frame remembers a list and the
  // next position in it; a null list or a null entry ends the frame.
  struct Frame { gauge::ElementHeader* const* list; int depth; int at; };
  std::vector<Frame> stack{{rootList, 0, 0}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    gauge::ElementHeader* e = f.list ? f.list[f.at] : nullptr;
    if (!e) { stack.pop_back(); continue; }
    // The position is advanced and the depth copied now, because the push below may reallocate the
    // stack and leave f dangling.
    ++f.at;
    int depth = f.depth;
    // A nested list that leads back to itself would never end; this limit and the one on depth
    // turn such a loop into an error.
    if (static_cast<int>(inst.elements.size()) >= kMaxElements)
      throw Error(inst.module->file().string() + ": gauge '" + inst.placement.gauge + "' has more than " +
                  std::to_string(kMaxElements) + " elements (a loop in its nested lists?)");
    if (depth >= kMaxTreeDepth)
      throw Error(inst.module->file().string() + ": gauge '" + inst.placement.gauge + "' nests elements deeper than " +
                  std::to_string(kMaxTreeDepth) + " levels (a loop in its nested lists?)");
    ElementState s;
    s.element = e;
    s.depth = depth;
    s.kind = e->kind;
    s.blank = s.kind == gauge::kIcon;  // no image until its first update
    inst.elements.push_back(std::move(s));
    if (e->nested) stack.push_back({e->nested, depth + 1, 0});
  }
}

// Each entry's rotation: the point seen from the pivot, less the direction
// the needle has in its bitmap; unwrapped so that the scale keeps the sense
// of its first step.
void workOutNeedleTable(gauge::NeedleElement* n) {
  const gauge::ElementHeader* e = &n->header;
  double axis = 0;
  bool axisGiven = (n->axisPoint.x != 0 || n->axisPoint.y != 0) &&
                   (n->axisPoint.x != e->offset.x || n->axisPoint.y != e->offset.y);
  // Only the bearing from the offset to the axis point counts. Where the axis point is zero or
  // equals the offset there is no direction to take, and the needle counts as lying along 0
  // degrees.
  if (axisGiven) axis = degrees(std::atan2(n->axisPoint.y - e->offset.y, n->axisPoint.x - e->offset.x));
  double sense = 0;
  for (int k = 0; k < n->tableEntries; ++k) {
    gauge::NonlinearityEntry& t = n->table[k];
    if (t.angle != 0) continue;  // given by the gauge
    double raw = degrees(std::atan2(t.point.y - e->position.y, t.point.x - e->position.x)) - axis;
    if (k == 0) {
      t.angle = wrap180(raw);
      // Minus zero compares equal to 0, so this assignment replaces it with plain zero.
      if (t.angle == 0) t.angle = 0;  // no negative zero
      continue;
    }
    // The step is first taken the short way round, then forced into the sense of the first
    // non-zero step. From 170 to a raw -170 the step is 20, giving 190. In a rising scale a raw
    // jump of 200 wraps to -160, and adding 360 restores it.
    double step = wrap180(raw - n->table[k - 1].angle);
    if (sense == 0 && step != 0) sense = step > 0 ? 1 : -1;
    if (sense > 0 && step < 0) step += 360;
    if (sense < 0 && step > 0) step -= 360;
    t.angle = n->table[k - 1].angle + step;
  }
}

// One element's bitmaps and the room its kind needs, within the limits; then
// where it draws before its first update.
void resolveElement(Instance& inst, std::size_t i, std::uint16_t lang) {
  // Stores the address of this element and of its text in the module's records, so inst.elements
  // must already be complete: growing the vector afterwards would move the states and leave those
  // pointers dangling.
  ElementState& s = inst.elements[i];
  gauge::ElementHeader* e = s.element;
  auto where = [&] { return elementLabel(inst, i + 1); };
  // The bitmaps belong to the module and the states only point at them. tearDown clears the
  // instances before the modules, so the pointers do not outlive their bitmaps.
  auto bitmap = [&](int id) -> const Bitmap* { return &inst.module->bitmap(id, lang); };
  switch (s.kind) {
    case gauge::kStaticImage:
    case gauge::kSlider:
      if (e->bitmapId > 0) s.bitmap = bitmap(e->bitmapId);
      break;
    case gauge::kNeedle: {
      auto* n = reinterpret_cast<gauge::NeedleElement*>(e);
      if (e->bitmapId > 0) s.bitmap = bitmap(e->bitmapId);
      // Checked before workOutNeedleTable walks the entries; a count of 0 is fine and means the
      // value itself is the angle.
      if (n->tableEntries < 0 || n->tableEntries > kMaxNeedleTableEntries || (n->tableEntries > 0 && !n->table))
        throw Error(where() + ": needle table of " + std::to_string(n->tableEntries) + " entries is not usable");
      if (n->tableEntries > 0) workOutNeedleTable(n);
      n->angle = 0;
      break;
    }
    case gauge::kString: {
      auto* st = reinterpret_cast<gauge::StringElement*>(e);
      if (st->characters < 0 || st->characters > kMaxStringCharacters)
        throw Error(where() + ": string of " + std::to_string(st->characters) + " characters is not usable");
      // One more than the gauge asked for, so there is room for the end mark. The module writes
      // straight into this buffer, so it must not be resized while the tree stands.
      s.text.assign(static_cast<std::size_t>(st->characters) + 1, '\0');
      st->text = s.text.data();
      if (e->bitmapId > 0) s.bitmap = bitmap(e->bitmapId);
      break;
    }
    case gauge::kIcon: {
      auto* ic = reinterpret_cast<gauge::IconElement*>(e);
      if (ic->images < 0 || ic->images > kMaxIconImages)
        throw Error(where() + ": icon of " + std::to_string(ic->images) + " images is not usable");
      if (e->bitmapId > 0)
        for (int k = 0; k < ic->images; ++k) s.images.push_back(bitmap(e->bitmapId + k));
      if (!s.images.empty()) s.bitmap = s.images.front();
      break;
    }
    case gauge::kMovingImage:
      if (e->bitmapId <= 0) throw Error(where() + ": moving image without a bitmap");
      s.bitmap = bitmap(e->bitmapId);
      // The window, the part that stays in place, has the id right after the moving bitmap's;
      // updateMovingImage takes its travel from the difference of the two sizes.
      s.window = bitmap(e->bitmapId + 1);
      break;
    default:
      throw Error(where() + ": unknown element kind " + std::to_string(s.kind));
  }
  e->host.slot = &s;
  e->host.imageSize = s.bitmap ? gauge::PixelSize{s.bitmap->width, s.bitmap->height} : gauge::PixelSize{0, 0};
  s.drawX = e->position.x - e->offset.x;
  s.drawY = e->position.y - e->offset.y;
}

}  // namespace

void PanelCore::installTree(Instance& inst, gauge::ElementHeader* root) {
  // Clearing both first means that an error further down leaves the instance marked as having no
  // tree, so serveDraw will not draw half of one.
  inst.elements.clear();
  inst.treeInstalled = false;
  // The services hand over the first root element; the header names the list.
  gauge::ElementHeader* const* rootList = inst.header->elements;
  // Used when the header has no list or its first entry is not the root handed over; the tree then
  // holds that root and what is nested under it. If both are missing, the tree is empty but still
  // counts as installed.
  gauge::ElementHeader* const single[2] = {root, nullptr};
  if (!rootList || (root && rootList[0] != root)) rootList = single;
  collectElements(inst, rootList);
  const std::uint16_t lang = static_cast<std::uint16_t>(options.languagePreference);
  for (std::size_t i = 0; i < inst.elements.size(); ++i) resolveElement(inst, i, lang);
  const ElementState* first = inst.elements.empty() ? nullptr : &inst.elements.front();
  // The first element's bitmap sets the gauge's native size, the space that mouse areas and
  // placing are reckoned in. Without one the size stays as it was, for setUpGauge to settle.
  if (first && first->bitmap) {
    inst.nativeWidth = first->bitmap->width;
    inst.nativeHeight = first->bitmap->height;
  }
  inst.treeInstalled = true;
  updateVisibility(inst);  // what a drawing before the first update shows
}

// Turns the module's flat table into entries with links to their parents. The table itself is kept
// by pointer and must stay in place as long as the instance uses it.
void PanelCore::installMouse(Instance& inst, const gauge::MouseArea* table, gauge::PixelSize size) {
  inst.mouseTable = table;
  inst.mouseSize = size;
  inst.areas.clear();
  if (!table) return;
  int parent = -1;
  for (int i = 0;; ++i) {
    if (i >= kMaxMouseAreas)
      throw Error(inst.module->file().string() + ": gauge '" + inst.placement.gauge +
                  "': mouse-area table has no end record within " + std::to_string(kMaxMouseAreas) + " entries");
    const gauge::MouseArea& a = table[i];
    if (a.type == gauge::kMouseEnd) break;
    MouseEntry m;
    // The index counts all records, but end-of-parent marks get no entry. For parent, child, end,
    // parent the entries are 0, 1 and 2 while their indexes are 0, 1 and 3.
    m.index = i;
    m.area = &a;
    switch (a.type) {
      case gauge::kMouseParent:
        // Only one level of grouping exists: a new parent takes the place of the one before, and
        // children belong to the latest parent until its end mark.
        parent = static_cast<int>(inst.areas.size());
        inst.areas.push_back(m);
        break;
      case gauge::kMouseChild:
        m.parent = parent;
        inst.areas.push_back(m);
        break;
      case gauge::kMouseEndParent:
        parent = -1;
        break;
      default:
        throw Error(inst.module->file().string() + ": gauge '" + inst.placement.gauge + "': mouse area " +
                    std::to_string(i) + " has unknown type " + std::to_string(a.type));
    }
  }
}

void PanelCore::killTree(Instance& inst) {
  for (auto& s : inst.elements) {
    // The module's records outlive the tree, so their pointers into the element states and text
    // buffers are taken back before the states are destroyed.
    s.element->host.slot = nullptr;
    if (s.kind == gauge::kString) reinterpret_cast<gauge::StringElement*>(s.element)->text = nullptr;
  }
  inst.elements.clear();
  inst.treeInstalled = false;
}

// ----------------------------------------------------------------- update

namespace {

void updateNeedle(PanelCore& core, const Instance& inst, ElementState& s) {
  gauge::ElementHeader* e = s.element;
  auto* n = reinterpret_cast<gauge::NeedleElement*>(e);
  lookup(core, n->var);
  double v = callElement(inst, n->callback, e, &n->var, n->var.value);
  s.value = v;
  double target = n->tableEntries > 0 ? tableRotation(n->table, n->tableEntries, v) : v;
  // A value without a usable angle, such as NaN, leaves the needle where it is and does not count
  // as its first placing.
  if (std::isfinite(target)) {
    if (!s.placed) {
      s.angle = target;  // the first update places the needle, unlimited
      s.placed = true;
    } else if (n->maxDegreesPerUpdate > 0) {
      // Moves at most the allowed number of degrees towards the target: from 10 to 50 with a limit
      // of 15 the needle stands at 25, 40 and then 50.
      double step = std::clamp(target - s.angle, -n->maxDegreesPerUpdate, n->maxDegreesPerUpdate);
      s.angle += step;
    } else {
      s.angle = target;
    }
  }
  n->angle = s.angle;
  s.drawX = e->position.x;
  s.drawY = e->position.y;
}

void updateString(PanelCore& core, const Instance& inst, ElementState& s) {
  gauge::ElementHeader* e = s.element;
  auto* st = reinterpret_cast<gauge::StringElement*>(e);
  for (auto& var : st->vars) lookup(core, var);
  // Set again before each callback, so the module writes into this instance's buffer whatever the
  // record pointed to before.
  st->text = s.text.data();
  // Without a callback the value stays what it was. In the variable form the callback gets the
  // first variable; the others were looked up just above for it to read.
  s.value = callElement(inst, st->callback, e, &st->vars[0], s.value);
  s.text.back() = '\0';  // a callback that filled its room still ends here
}

void updateSlider(PanelCore& core, const Instance& inst, ElementState& s) {
  gauge::ElementHeader* e = s.element;
  auto* sl = reinterpret_cast<gauge::SliderElement*>(e);
  lookup(core, sl->x.var);
  lookup(core, sl->y.var);
  // An axis without a callback has the value 0 and so does not move, even if it names a variable.
  // With position 50, offset 10, value 4 and scale 2.5 the slider is drawn at 50 - 10 + 10 = 50.
  sl->x.value = callElement(inst, sl->x.callback, e, &sl->x.var, 0.0);
  sl->y.value = callElement(inst, sl->y.callback, e, &sl->y.var, 0.0);
  s.valueX = sl->x.value;
  s.value = sl->y.value;
  s.drawX = e->position.x - e->offset.x + s.valueX * sl->x.scale;
  s.drawY = e->position.y - e->offset.y + s.value * sl->y.scale;
}

void updateIcon(PanelCore& core, const Instance& inst, ElementState& s) {
  gauge::ElementHeader* e = s.element;
  auto* ic = reinterpret_cast<gauge::IconElement*>(e);
  lookup(core, ic->var);
  double v = callElement(inst, ic->callback, e, &ic->var, ic->var.value);
  ic->value = v;
  s.value = v;
  // Switch type 0 takes the value itself as the image number; the others scale it first: value 4
  // with scale 0.5 and offset 1 gives image 3.
  double index = ic->switchType == 0 ? v : v * ic->scale + ic->offset;
  // The range is tested before the cast, as converting a double that does not fit an int is
  // undefined. The cast cuts towards zero, so -0.4 still means image 0 and 2.9 means image 2; with
  // 3 images, 3.0 gives -1.
  s.image = (std::isfinite(index) && index > -1.0 && index < ic->images) ? static_cast<int>(index) : -1;
  s.blank = !(s.image >= 0 && s.image < static_cast<int>(s.images.size()));
  // A blank icon keeps its last bitmap; it is the blank flag that keeps updateVisibility from
  // having it drawn.
  if (!s.blank) s.bitmap = s.images[static_cast<std::size_t>(s.image)];
}

void updateMovingImage(PanelCore& core, const Instance& inst, ElementState& s) {
  gauge::ElementHeader* e = s.element;
  auto* mi = reinterpret_cast<gauge::MovingImageElement*>(e);
  // Turns one axis into pixels of travel, held between the ends. With a range of 0 to 50, a value
  // of 20 and 100 pixels of travel the result is 40. A maximum below the minimum runs the other
  // way, and an empty range or a value that is not finite gives 0.
  auto channel = [&](gauge::MovingChannel& c, int travel, double& out) {
    lookup(core, c.var);
    if (!c.callback.element) {
      c.value = 0;
      out = 0;
      return 0.0;
    }
    double v = callElement(inst, c.callback, e, &c.var, 0.0);
    c.value = v;
    double span = c.maximum - c.minimum;
    double t = span != 0 ? (v - c.minimum) / span : 0.0;
    t = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
    out = travel * t;
    return v;
  };
  int travelY = s.bitmap->height - s.window->height;
  int travelX = s.bitmap->width - s.window->width;
  s.value = channel(mi->y, travelY, s.fill);
  s.valueX = channel(mi->x, travelX, s.shift);
  s.drawX = e->position.x - e->offset.x;
  s.drawY = e->position.y - e->offset.y;
}

}  // namespace

void PanelCore::updateTree(Instance& inst) {
  for (ElementState& s : inst.elements) {
    // Set anew at each update, before the element's callback can read it, so that the module's
    // record leads to this instance's state.
    s.element->host.slot = &s;
    switch (s.kind) {
      case gauge::kNeedle: updateNeedle(*this, inst, s); break;
      case gauge::kString: updateString(*this, inst, s); break;
      case gauge::kSlider: updateSlider(*this, inst, s); break;
      case gauge::kIcon: updateIcon(*this, inst, s); break;
      case gauge::kMovingImage: updateMovingImage(*this, inst, s); break;
      default: break;
    }
  }

  // After every callback ran, so a flag a callback changed counts in the
  // same update.
  updateVisibility(inst);
}

// Hiding: an element with the hide-nested flag hides its subtree, the hide
// flag, an icon without image and an active failure of action 3 hide the
// element alone. Most frames no element hides its subtree and no failure is
// active: one pass over the flags then says it all.
void PanelCore::updateVisibility(Instance& inst) {
  std::uint32_t seen = 0;
  for (ElementState& s : inst.elements) {
    const std::uint32_t flags = s.element->imageFlags;
    // An element with the hide-nested flag is hidden here along with those that carry the plain
    // hide flag; what lies under it is left to hideSubtrees.
    s.drawn = ((flags & (gauge::kImageHidden | gauge::kImageHideNested)) == 0) & !s.blank;
    seen |= flags;
  }
  if (seen & gauge::kImageHideNested) hideSubtrees(inst);
  // Comes last and only ever hides, so a failure cannot bring back an element that a flag has
  // hidden.
  if (!activeFailures.empty())
    for (ElementState& s : inst.elements)
      if (s.drawn && failedByList(*this, s.element->failures)) s.drawn = false;
}

// What lies under an element with the hide-nested flag, up to the next
// element at its depth or above; one nested under a hidden one starts no
// subtree of its own.
void PanelCore::hideSubtrees(Instance& inst) {
  // The largest int stands for no hidden subtree. With depths 0, 1, 2, 2, 1 and the flag on the
  // second element, the two at depth 2 are hidden and the last one ends the subtree. The end is
  // tested first, so that a sibling with the flag can start a subtree of its own.
  int hidingDepth = std::numeric_limits<int>::max();
  for (ElementState& s : inst.elements) {
    if (s.depth <= hidingDepth) hidingDepth = std::numeric_limits<int>::max();
    if (hidingDepth != std::numeric_limits<int>::max())
      s.drawn = false;
    else if (s.element->imageFlags & gauge::kImageHideNested)
      hidingDepth = s.depth;
  }
}

// ------------------------------------------------------------ observation

ElementView PanelCore::view(const Instance& inst, int order) const {
  // Orders count from 1 in drawing order, the same numbers the error texts use. The view is a copy
  // and shows the state as of the last update, except the flags, bitmap id and text box, which are
  // read from the module's record now.
  if (order < 1 || order > static_cast<int>(inst.elements.size()))
    throw Error("gauge '" + inst.placement.gauge + "' has no element " + std::to_string(order) + " (it has " +
                std::to_string(inst.elements.size()) + ")");
  const ElementState& s = inst.elements[static_cast<std::size_t>(order - 1)];
  ElementView v;
  v.order = order;
  v.depth = s.depth;
  v.kind = s.kind;
  v.bitmapId = s.element->bitmapId;
  v.drawn = s.drawn;
  v.value = s.value;
  v.valueX = s.valueX;
  v.drawX = s.drawX;
  v.drawY = s.drawY;
  v.angle = s.angle;
  v.image = s.kind == gauge::kIcon ? s.image : -1;
  v.fill = s.fill;
  v.imageFlags = s.element->imageFlags;
  if (s.kind == gauge::kString) {
    const auto* st = reinterpret_cast<const gauge::StringElement*>(s.element);
    // The text ends at its first zero character; the bound keeps the search inside the buffer even
    // if the module has written over the end mark.
    if (!s.text.empty()) v.text.assign(s.text.data(), strnlen(s.text.data(), s.text.size()));
    v.boxWidth = st->width;
    v.boxHeight = st->height;
  }
  return v;
}

}  // namespace rig::detail

