// Panel set-up and tear-down, the frame, the mouse, and the public face.
#include <algorithm>
#include <cmath>

#include "rig/engine.h"

namespace rig {
namespace detail {

PanelCore::PanelCore(const PanelConfig& config, const PanelOptions& opts) : options(opts) {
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
  std::string e = std::move(pendingError);
  pendingError.clear();
  throw Error(e);
}

void PanelCore::setUp(const PanelConfig& config) {
  if (options.framesPerSecond <= 0)
    throw Error("frame rate " + std::to_string(options.framesPerSecond) + " is not positive");
  if (options.languagePreference < 0 || options.languagePreference > 0xFFFF)
    throw Error("language " + std::to_string(options.languagePreference) + " is not a resource language id");
  // Held mouse areas repeat six times a second, counted in frames.
  repeatFrames = std::max(1, static_cast<int>(std::lround(options.framesPerSecond / 6.0)));
  moduleDir = !options.moduleDir.empty() ? options.moduleDir : config.moduleDir;
  if (moduleDir.empty()) throw Error("no module folder given (modules= in [Rig], or --modules)");
  auto w = std::find_if(config.windows.begin(), config.windows.end(),
                        [&](const PanelWindow& pw) { return pw.number == options.window; });
  if (w == config.windows.end()) {
    char name[32];
    std::snprintf(name, sizeof name, "[Window%02d]", options.window);
    throw Error(std::string("the panel configuration has no ") + name + " section");
  }
  window = *w;
  keys.reserve(4096);

  link = PlatformLink::acquire();
  Panel::Joystick js;
  js.attached = options.joystickAttached;
  link->setJoystick(js);

  for (const GaugePlacement& p : window.gauges) {
    try {
      setUpPlacement(p);
    } catch (const Error& e) {
      throw Error(std::string(e.what()) + " (gauge on line " + std::to_string(p.line) + ")");
    }
  }
  placeGauges();
}

void PanelCore::setUpPlacement(const GaugePlacement& p) {
  {
    Module* module = nullptr;
    for (auto& m : modules)
      if (m->name() == p.module) module = m.get();
    if (!module) {
      modules.push_back(Module::load(moduleDir, p.module, servicesTable()));
      module = modules.back().get();
      CallScope scope(*this, nullptr);
      if (module->linkage()->init) module->linkage()->init();
      module->initialised = true;
    }
    gauge::GaugeHeader* header = module->gauge(p.gauge);
    auto inst = std::make_unique<Instance>();
    inst->index = static_cast<int>(instances.size());
    inst->module = module;
    inst->header = header;
    inst->placement = p;
    inst->is800 = header->version == gauge::kGaugeVersion800;
    ++module->users;
    instances.push_back(std::move(inst));
    setUpGauge(*instances.back());
  }
}

void PanelCore::placeGauges() {
  // Boxes: a missing width or height keeps the gauge's own proportions.
  int right = 0, bottom = 0;
  for (auto& ip : instances) {
    Instance& inst = *ip;
    const GaugePlacement& p = inst.placement;
    int w = p.width, h = p.height;
    if (w == 0 && h == 0) {
      w = inst.nativeWidth;
      h = inst.nativeHeight;
    } else if (h == 0) {
      h = std::max(1, static_cast<int>(std::lround(static_cast<double>(w) * inst.nativeHeight / inst.nativeWidth)));
    } else if (w == 0) {
      w = std::max(1, static_cast<int>(std::lround(static_cast<double>(h) * inst.nativeWidth / inst.nativeHeight)));
    }
    inst.box = {p.x, p.y, w, h};
    right = std::max(right, p.x + w);
    bottom = std::max(bottom, p.y + h);
  }
  windowWidth = window.width > 0 ? window.width : std::max(1, right);
  windowHeight = window.height > 0 ? window.height : std::max(1, bottom);
}

void PanelCore::setUpGauge(Instance& inst) {
  gauge::GaugeHeader* g = inst.header;
  auto handle = reinterpret_cast<std::uintptr_t>(inst.module->handle());
  if (inst.is800) {
    installTree(inst, g->elements ? g->elements[0] : nullptr);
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
  hold = {};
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
  modules.clear();
  link.reset();
}

void PanelCore::runFrame() {
  ++frame;
  if (hold.active && frame >= hold.nextFrame) {
    hold.nextFrame = frame + static_cast<std::uint64_t>(repeatFrames);
    callHandler(*hold.instance, hold.area, hold.click);
  }
  for (auto& ip : instances) {
    Instance& inst = *ip;
    gauge::GaugeHeader* g = inst.header;
    CallScope scope(*this, &inst);
    if (inst.is800) {
      if (g->callback) g->callback(g, gauge::kServicePreUpdate, 0);
      updateTree(inst);
    } else if (g->update) {
      g->update();
    }
  }
  pendingError.clear();
}

// ------------------------------------------------------------------ mouse

namespace {
bool inside(const gauge::Box& b, int x, int y) {
  return x >= b.x && y >= b.y && x < b.x + b.width && y < b.y + b.height;
}
}  // namespace

const MouseEntry* PanelCore::hitArea(const Instance& inst, int gx, int gy) const {
  if (!inst.mouseRegistered) return nullptr;
  const MouseEntry* parentHit = nullptr;
  for (const MouseEntry& m : inst.areas) {
    if (m.parent >= 0) continue;
    gauge::Box b = m.area->box;
    if (b.width == 0 && b.height == 0) b = {0, 0, inst.nativeWidth, inst.nativeHeight};  // the whole gauge
    if (!inside(b, gx, gy)) continue;
    const int parentIndex = static_cast<int>(&m - inst.areas.data());
    for (const MouseEntry& c : inst.areas)
      if (c.parent == parentIndex && inside(c.area->box, gx, gy)) return &c;
    if (!parentHit) parentHit = &m;
  }
  return parentHit;
}

void PanelCore::callHandler(Instance& inst, const gauge::MouseArea* area, gauge::MouseClick& click) {
  if (!area->handler) return;
  CallScope scope(*this, &inst);
  area->handler(&click, gauge::kMouseLeftClick);
  pendingError.clear();
}

AreaView PanelCore::areaAt(int x, int y) const {
  AreaView v;
  for (auto it = instances.rbegin(); it != instances.rend(); ++it) {
    const Instance& inst = **it;
    if (!inside(inst.box, x, y)) continue;
    v.gauge = inst.index;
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
  const gauge::MouseArea* area = &inst.mouseTable[v.area];
  if (!(area->flags & gauge::kMouseLeftClick)) return;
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

}  // namespace detail

// ------------------------------------------------------------ Panel

Panel::Panel(const PanelConfig& config, const PanelOptions& options)
    : impl_(std::make_unique<Impl>(config, options)) {}
Panel::~Panel() = default;

void Panel::setVariable(int id, double value) { impl_->core.variables.set(id, value); }
double Panel::variable(int id) const { return impl_->core.variables.get(id); }
void Panel::frame() { impl_->core.runFrame(); }
std::uint64_t Panel::frameNumber() const { return impl_->core.frame; }
const std::vector<KeyEvent>& Panel::keyEvents() const { return impl_->core.keys; }
void Panel::clearKeyEvents() { impl_->core.keys.clear(); }
void Panel::mouseDown(int x, int y) { impl_->core.mouseDown(x, y); }
void Panel::mouseUp() { impl_->core.mouseUp(); }
void Panel::click(int x, int y) {
  impl_->core.mouseDown(x, y);
  impl_->core.mouseUp();
}
AreaView Panel::areaAt(int x, int y) const { return impl_->core.areaAt(x, y); }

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

int Panel::gaugeCount() const { return static_cast<int>(impl_->core.instances.size()); }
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
  return g;
}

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
  for (int i = 1; i <= static_cast<int>(inst.elements.size()); ++i) out.push_back(impl_->core.view(inst, i));
  return out;
}

ElementView Panel::element(int gauge, int order) const { return impl_->core.view(instance(gauge), order); }

int Panel::windowWidth() const { return impl_->core.windowWidth; }
int Panel::windowHeight() const { return impl_->core.windowHeight; }
int Panel::framesPerSecond() const { return impl_->core.options.framesPerSecond; }
int Panel::repeatFrames() const { return impl_->core.repeatFrames; }

}  // namespace rig
