// The panel's face: each call handed to its core (rig/engine), and what the
// core keeps told in the panel's own terms.
#include "rig/panel.h"

#include <algorithm>
#include <cstdint>

#include "rig/engine.h"

namespace rig {

Panel::Panel(const PanelConfig& config, const PanelOptions& options)
    : core_(std::make_unique<detail::PanelCore>(config, options)) {}
Panel::~Panel() = default;

void Panel::setVariable(int id, double value) { core_->variables.set(id, value); }
double& Panel::variableSlot(int id) { return core_->variables.slot(id); }
double Panel::variable(int id) const { return core_->variables.get(id); }
void Panel::frame() { core_->runFrame(); }
std::uint64_t Panel::frameNumber() const { return core_->frame; }
const std::vector<KeyEvent>& Panel::keyEvents() const { return core_->keys; }
void Panel::clearKeyEvents() { core_->keys.clear(); }
void Panel::mouseDown(int x, int y) { core_->mouseDown(x, y); }
void Panel::mouseUp() { core_->mouseUp(); }
void Panel::click(int x, int y) {
  core_->mouseDown(x, y);
  core_->mouseUp();
}
AreaView Panel::areaAt(int x, int y) const { return core_->areaAt(x, y); }

void Panel::setFailure(int failureId, bool active) {
  auto& f = core_->activeFailures;
  auto it = std::find(f.begin(), f.end(), failureId);
  if (active && it == f.end()) f.push_back(failureId);
  if (!active && it != f.end()) f.erase(it);
}
void Panel::setNight(bool night) { core_->night = night; }
bool Panel::night() const { return core_->night; }
void Panel::setJoystick(const Joystick& state) { core_->link->setJoystick(state); }
platform_side::ScriptedJoystick* Panel::joystickSource() { return core_->link->joystick(); }

const std::vector<std::string>& Panel::warnings() const { return core_->warnings; }

int Panel::gaugeCount() const { return static_cast<int>(core_->instances.size()); }
int Panel::gaugeIndex(std::string_view gauge) const {
  for (const auto& i : core_->instances)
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

const detail::Instance& Panel::instance(int gauge) const {
  const auto& list = core_->instances;
  if (gauge < 0 || gauge >= static_cast<int>(list.size()))
    throw Error("no gauge " + std::to_string(gauge) + " in the panel (it holds " + std::to_string(list.size()) + ")");
  return *list[static_cast<std::size_t>(gauge)];
}

std::vector<ElementView> Panel::elements(int gauge) const {
  const auto& inst = instance(gauge);
  std::vector<ElementView> out;
  out.reserve(inst.elements.size());
  for (int i = 1; i <= static_cast<int>(inst.elements.size()); ++i) out.push_back(core_->view(inst, i));
  return out;
}

ElementView Panel::element(int gauge, int order) const { return core_->view(instance(gauge), order); }

namespace {
// The first panel pixel past the box's left edge whose gauge pixel (rounded
// down, as areaAt takes it) is at least g: box + ceil(g * size / native).
int panelEdge(int box, int size, int native, int g) {
  const std::int64_t n = std::int64_t{g} * size;
  const std::int64_t up = n >= 0 ? (n + native - 1) / native : -(-n / native);
  return box + static_cast<int>(up);
}

MouseAreaInfo areaInfo(const detail::Instance& inst, const detail::MouseEntry& m) {
  const gauge::MouseArea& a = *m.area;
  const gauge::Box b = m.parent < 0 ? detail::parentBox(inst, a) : a.box;
  MouseAreaInfo info;
  info.area = m.index;
  if (m.parent >= 0) info.parent = inst.areas[static_cast<std::size_t>(m.parent)].index;
  info.x = panelEdge(inst.box.x, inst.box.width, inst.nativeWidth, b.x);
  info.y = panelEdge(inst.box.y, inst.box.height, inst.nativeHeight, b.y);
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

MouseAreaInfo Panel::mouseArea(int gauge, int area) const {
  const auto& inst = instance(gauge);
  for (const detail::MouseEntry& m : inst.areas)
    if (m.index == area) return areaInfo(inst, m);
  throw Error("gauge " + std::to_string(gauge) + " (" + inst.placement.gauge + ") has no mouse area " +
              std::to_string(area) + " in its table");
}

int Panel::windowWidth() const { return core_->windowWidth; }
int Panel::windowHeight() const { return core_->windowHeight; }
int Panel::framesPerSecond() const { return core_->options.framesPerSecond; }
int Panel::repeatFrames() const { return core_->repeatFrames; }

}  // namespace rig
