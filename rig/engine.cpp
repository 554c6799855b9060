// Element engine: installs, updates and describes the element trees, and
// serves the host services the modules call.
#include "rig/engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace rig::detail {
namespace {

// Answers the calls a gauge module makes back into the panel and keeps the state of its element
// tree. The service functions carry no instance, so they find it through tScope, the innermost
// CallScope on the thread, and do nothing without one. installTree flattens the tree into
// inst.elements and resolves bitmaps and buffers; updateTree then runs the callbacks and works out
// positions, and updateVisibility settles what is drawn. view reads that state back, and killTree
// takes the module's pointers into it away. Errors raised while installing wait in pendingError
// until the module has returned.
thread_local CallScope* tScope = nullptr;

constexpr double kPi = 3.14159265358979323846;
double degrees(double radians) { return radians * 180.0 / kPi; }

// Maps any angle difference into (-180, 180].
double wrap180(double d) {
  // fmod keeps the sign and leaves less than a full turn, so one correction is enough: 270 becomes
  // -90, and -180 becomes 180.
  d = std::fmod(d, 360.0);
  if (d <= -180.0) d += 360.0;
  if (d > 180.0) d -= 360.0;
  return d;
}

std::string elementLabel(const Instance& inst, std::size_t order) {
  return inst.module->file().string() + ": gauge '" + inst.placement.gauge + "', element " +
         std::to_string(order);
}

// ------------------------------------------------------------- services

void GAUGE_CALL serveQuery(gauge::ElementHeader*) {}
void GAUGE_CALL serveInitialize(gauge::ElementHeader*) {}
void GAUGE_CALL serveGenerate(gauge::ElementHeader*, std::uint32_t) {}

void GAUGE_CALL serveInstall(gauge::ElementHeader* root, void*) {
  CallScope* s = tScope;
  // Once an error is pending, later installs are skipped, so the first error is the one reported.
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

void GAUGE_CALL serveDraw(gauge::ElementHeader*) {
  CallScope* s = tScope;
  // treeInstalled is false after an install that failed part way, so elements without their
  // bitmaps are not drawn.
  if (s && s->instance && s->canvas && s->instance->treeInstalled) s->canvas->drawTree(*s->instance);
}

void GAUGE_CALL serveKill(gauge::ElementHeader*) {
  CallScope* s = tScope;
  if (s && s->instance) s->core->killTree(*s->instance);
}

void GAUGE_CALL serveMouseInstall(gauge::MouseArea* table, gauge::GaugeHeader*, gauge::PixelSize size) {
  CallScope* s = tScope;
  if (!s || !s->instance || !s->core->pendingError.empty()) return;
  try {
    s->core->installMouse(*s->instance, table, size);
  } catch (const std::exception& e) {
    s->core->pendingError = e.what();
  }
}

void GAUGE_CALL serveMouseRegister(gauge::MouseArea* table, gauge::GaugeHeader*) {
  CallScope* s = tScope;
  // Only the table installed for this instance counts; a call with another one leaves the flag
  // alone.
  if (s && s->instance && table && table == s->instance->mouseTable) s->instance->mouseRegistered = true;
}

void GAUGE_CALL serveMouseUnregister(gauge::MouseArea* table, gauge::GaugeHeader*) {
  CallScope* s = tScope;
  if (s && s->instance && table == s->instance->mouseTable) s->instance->mouseRegistered = false;
}

void GAUGE_CALL serveKeyEvent(std::uint32_t id, std::uint32_t value) {
  CallScope* s = tScope;
  if (!s) return;
  PanelCore& h = *s->core;
  // The value's bits are read as signed, so 0xFFFFFFFF is recorded as -1. The sink gets the same
  // event whether or not recording is on.
  if (h.options.recordKeyEvents) h.keys.push_back({h.frame, id, static_cast<std::int32_t>(value)});
  if (h.options.keyEventSink) h.options.keyEventSink(KeyEvent{h.frame, id, static_cast<std::int32_t>(value)});
}

void GAUGE_CALL serveVariableLookup(gauge::ModuleVar* var) {
  CallScope* s = tScope;
  if (s && var) var->value = s->core->variables.get(var->id);
}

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

inline void lookup(PanelCore& core, gauge::ModuleVar& var) {
  // Id 0 means no variable here: the value keeps what it held before.
  if (var.id != 0) var.value = core.variables.get(var.id);
}

inline double callElement(const Instance& inst, gauge::ElementCallback cb, gauge::ElementHeader* e,
                          gauge::ModuleVar* var, double fallback) {
  // With no callback the caller's fallback stands in, which for needles and icons is the
  // variable's own value. Otherwise is800 decides whether the callback is handed the element or
  // the variable.
  if (!cb.element) return fallback;
  return inst.is800 ? cb.element(e) : cb.variable(var);
}

// Rotation for a value through the needle's worked-out table, held at the ends.
double tableRotation(const gauge::NonlinearityEntry* t, int n, double v) {
  if (std::isnan(v)) return v;  // no place on the dial: the needle stays
  // n is at least 1: callers come here only with a table that has entries.
  if (n == 1) return t[0].angle;
  for (int i = 0; i + 1 < n; ++i) {
    double a = t[i].value, b = t[i + 1].value;
    // Accepts rising and falling pairs of values; where several segments hold v, the first one
    // wins.
    if ((v >= a && v <= b) || (v <= a && v >= b)) {
      // Two entries of equal value would otherwise divide by zero below.
      if (a == b) return t[i].angle;
      // Linear between the two entries: from 0 at -120 degrees to 100 at 120, a value of 25 gives
      // -120 + 240 * 0.25 = -60.
      return t[i].angle + (t[i + 1].angle - t[i].angle) * (v - a) / (b - a);
    }
  }
  // Beyond the table: the end nearer in value. Where the two distances come
  // out equal (an infinity, or a value so far out that the difference of the
  // ends rounds away), the end that lies toward it.
  const double toFirst = std::fabs(v - t[0].value), toLast = std::fabs(v - t[n - 1].value);
  if (toFirst != toLast) return toFirst < toLast ? t[0].angle : t[n - 1].angle;
  // The product is positive when v lies on the last entry's side of the first. For a table from 0
  // to 100, plus infinity takes the last angle and minus infinity the first; a falling table works
  // the same way.
  return (t[n - 1].value - t[0].value) * (v - t[0].value) > 0 ? t[n - 1].angle : t[0].angle;
}

bool failedByList(const PanelCore& core, const gauge::FailureRecord* list) {
  if (!list || core.activeFailures.empty()) return false;
  for (int i = 0; i < kMaxFailureRecords; ++i) {
    const gauge::FailureRecord& r = list[i];
    // Both fields must be zero to end the list; a record with only one of them zero is still
    // looked at. The loop's limit bounds a list that has no such end.
    if (r.failureId == 0 && r.action == 0) break;
    if (r.action == gauge::kFailureNotDrawn && core.failureActive(r.failureId)) return true;
  }
  return false;
}

}  // namespace

gauge::PanelServices* servicesTable() { return &gServices; }

// Makes this the thread's current scope and remembers the one before, so scopes can nest. The
// header's parameters point into the placement's own string, which must therefore stay unchanged
// while the module may read them; an empty string is handed over as null.
CallScope::CallScope(PanelCore& h, Instance* inst, Canvas* c) : core(&h), instance(inst), canvas(c), previous(tScope) {
  if (inst && inst->header)
    inst->header->parameters = inst->placement.parameters.empty() ? nullptr : inst->placement.parameters.c_str();
  tScope = this;
}
// Scopes on a thread must end in the reverse order of their start, or tScope would be left at one
// that is gone.
CallScope::~CallScope() { tScope = previous; }
CallScope* currentScope() { return tScope; }

bool PanelCore::failureActive(int id) const {
  return std::find(activeFailures.begin(), activeFailures.end(), id) != activeFailures.end();
}

// ---------------------------------------------------------------- install

namespace {

// The tree's elements in drawing order: each list in turn, an element's
// nested list right after it.
void collectElements(Instance& inst, gauge::ElementHeader* const* rootList) {
  // One list being walked, with `at` the next entry to take. For roots A and B with C nested in A,
  // the stack gives A, C, B at depths 0, 1, 0.
  struct Frame { gauge::ElementHeader* const* list; int depth; int at; };
  std::vector<Frame> stack{{rootList, 0, 0}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    // A null list counts as an empty one; otherwise a null entry ends it.
    gauge::ElementHeader* e = f.list ? f.list[f.at] : nullptr;
    if (!e) { stack.pop_back(); continue; }
    // Advanced before the nested list is pushed: the push may move the stack's storage, and f must
    // not be used after it.
    ++f.at;
    int depth = f.depth;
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
  // An axis point at zero or on the pivot itself gives no direction, and the axis then stays at 0
  // degrees.
  bool axisGiven = (n->axisPoint.x != 0 || n->axisPoint.y != 0) &&
                   (n->axisPoint.x != e->offset.x || n->axisPoint.y != e->offset.y);
  if (axisGiven) axis = degrees(std::atan2(n->axisPoint.y - e->offset.y, n->axisPoint.x - e->offset.x));
  double sense = 0;
  for (int k = 0; k < n->tableEntries; ++k) {
    gauge::NonlinearityEntry& t = n->table[k];
    if (t.angle != 0) continue;  // given by the gauge
    double raw = degrees(std::atan2(t.point.y - e->position.y, t.point.x - e->position.x)) - axis;
    // The first entry has no neighbour to follow, so it takes the plain angle in (-180, 180];
    // later ones build on it and may pass that range.
    if (k == 0) {
      t.angle = wrap180(raw);
      if (t.angle == 0) t.angle = 0;  // no negative zero
      continue;
    }
    double step = wrap180(raw - n->table[k - 1].angle);
    // The first step that is not zero settles the sense for the entries worked out after it.
    if (sense == 0 && step != 0) sense = step > 0 ? 1 : -1;
    // Allows steps of more than half a turn: from 100 to a raw -60 in a rising scale the short way
    // is -160, which becomes 200 and gives 300.
    if (sense > 0 && step < 0) step += 360;
    if (sense < 0 && step > 0) step -= 360;
    t.angle = n->table[k - 1].angle + step;
  }
}

// One element's bitmaps and the room its kind needs, within the limits; then
// where it draws before its first update.
void resolveElement(Instance& inst, std::size_t i, std::uint16_t lang) {
  ElementState& s = inst.elements[i];
  gauge::ElementHeader* e = s.element;
  auto where = [&] { return elementLabel(inst, i + 1); };
  // Only the address is kept, so the module's bitmaps must stay in place for as long as the
  // element states use them.
  auto bitmap = [&](int id) -> const Bitmap* { return &inst.module->bitmap(id, lang); };
  switch (s.kind) {
    case gauge::kStaticImage:
    case gauge::kSlider:
      // An id of 0 or below means no bitmap, which is allowed for this kind; s.bitmap is then left
      // unset.
      if (e->bitmapId > 0) s.bitmap = bitmap(e->bitmapId);
      break;
    case gauge::kNeedle: {
      auto* n = reinterpret_cast<gauge::NeedleElement*>(e);
      if (e->bitmapId > 0) s.bitmap = bitmap(e->bitmapId);
      // Checked before the table is walked. No entries at all is fine: the needle then takes its
      // value as the angle in degrees.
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
      // One more than the count leaves room for the terminating zero.
      s.text.assign(static_cast<std::size_t>(st->characters) + 1, '\0');
      // The module writes its text straight into the state's buffer.
      st->text = s.text.data();
      if (e->bitmapId > 0) s.bitmap = bitmap(e->bitmapId);
      break;
    }
    case gauge::kIcon: {
      auto* ic = reinterpret_cast<gauge::IconElement*>(e);
      if (ic->images < 0 || ic->images > kMaxIconImages)
        throw Error(where() + ": icon of " + std::to_string(ic->images) + " images is not usable");
      // An icon's images have consecutive ids: with a bitmap id of 40 and three images, 40, 41 and
      // 42 are loaded.
      if (e->bitmapId > 0)
        for (int k = 0; k < ic->images; ++k) s.images.push_back(bitmap(e->bitmapId + k));
      // Stands in until the first update picks an image, so that the element has an image size to
      // report below.
      if (!s.images.empty()) s.bitmap = s.images.front();
      break;
    }
    case gauge::kMovingImage:
      // Both bitmaps are needed, the image and, at the next id, its window: updateMovingImage
      // reads the sizes of both without a check.
      if (e->bitmapId <= 0) throw Error(where() + ": moving image without a bitmap");
      s.bitmap = bitmap(e->bitmapId);
      s.window = bitmap(e->bitmapId + 1);
      break;
    default:
      throw Error(where() + ": unknown element kind " + std::to_string(s.kind));
  }
  // Points into inst.elements, which holds only because collectElements has finished adding to it;
  // growing the vector would move the states.
  e->host.slot = &s;
  e->host.imageSize = s.bitmap ? gauge::PixelSize{s.bitmap->width, s.bitmap->height} : gauge::PixelSize{0, 0};
  // The offset is the point of the image that lands on the position: position 50 with offset 8
  // draws from 42. Needles get their bare position instead at their first update.
  s.drawX = e->position.x - e->offset.x;
  s.drawY = e->position.y - e->offset.y;
}

}  // namespace

void PanelCore::installTree(Instance& inst, gauge::ElementHeader* root) {
  inst.elements.clear();
  // Stays false until every element is resolved, so an exception on the way leaves the tree marked
  // as not installed.
  inst.treeInstalled = false;
  // The services hand over the first root element; the header names the list.
  gauge::ElementHeader* const* rootList = inst.header->elements;
  gauge::ElementHeader* const single[2] = {root, nullptr};
  // The header's list is used unless it is missing or starts with an element other than the root
  // handed over. Then the root alone makes the list, and a null root makes an empty tree.
  if (!rootList || (root && rootList[0] != root)) rootList = single;
  collectElements(inst, rootList);
  const std::uint16_t lang = static_cast<std::uint16_t>(options.languagePreference);
  for (std::size_t i = 0; i < inst.elements.size(); ++i) resolveElement(inst, i, lang);
  const ElementState* first = inst.elements.empty() ? nullptr : &inst.elements.front();
  // The first element's bitmap gives the gauge its own size; without one the size keeps what it
  // was.
  if (first && first->bitmap) {
    inst.nativeWidth = first->bitmap->width;
    inst.nativeHeight = first->bitmap->height;
  }
  inst.treeInstalled = true;
  updateVisibility(inst);  // what a drawing before the first update shows
}

void PanelCore::installMouse(Instance& inst, const gauge::MouseArea* table, gauge::PixelSize size) {
  // The table is not copied, and the entries below point into it, so it must outlive them.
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
    // The place in the module's table, which can differ from the place in inst.areas because
    // end-parent records are not stored.
    m.index = i;
    m.area = &a;
    switch (a.type) {
      case gauge::kMouseParent:
        // Parents are kept as indices into inst.areas, which stay right as the vector grows.
        // Parents do not nest: a second one before the end record simply takes over.
        parent = static_cast<int>(inst.areas.size());
        inst.areas.push_back(m);
        break;
      case gauge::kMouseChild:
        // For parent, child, end parent, child, the first child gets parent 0 and the second -1,
        // meaning none.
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
    // The slot and the text pointer lead into the states freed below, so both are cleared while
    // the states still exist.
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
  // An infinite or NaN target leaves the needle where it was and, before the first placement, does
  // not count as one.
  if (std::isfinite(target)) {
    if (!s.placed) {
      s.angle = target;  // the first update places the needle, unlimited
      s.placed = true;
    } else if (n->maxDegreesPerUpdate > 0) {
      // Moves at most the limit either way in one update: from 10 towards 50 with a limit of 6 the
      // angle goes to 16, then 22.
      double step = std::clamp(target - s.angle, -n->maxDegreesPerUpdate, n->maxDegreesPerUpdate);
      s.angle += step;
    } else {
      s.angle = target;
    }
  }
  // The module sees the limited angle, not the target.
  n->angle = s.angle;
  // The pivot's place: unlike for the other kinds, the offset is not taken off here.
  s.drawX = e->position.x;
  s.drawY = e->position.y;
}

void updateString(PanelCore& core, const Instance& inst, ElementState& s) {
  gauge::ElementHeader* e = s.element;
  auto* st = reinterpret_cast<gauge::StringElement*>(e);
  for (auto& var : st->vars) lookup(core, var);
  // Set again before the callback runs, so that it writes into this buffer whatever the module's
  // pointer held.
  st->text = s.text.data();
  // The callback may use all the variables looked up above, but its variable form is handed only
  // the first. Without a callback the value stays as it was.
  s.value = callElement(inst, st->callback, e, &st->vars[0], s.value);
  s.text.back() = '\0';  // a callback that filled its room still ends here
}

void updateSlider(PanelCore& core, const Instance& inst, ElementState& s) {
  gauge::ElementHeader* e = s.element;
  auto* sl = reinterpret_cast<gauge::SliderElement*>(e);
  lookup(core, sl->x.var);
  lookup(core, sl->y.var);
  // An axis without a callback rests at 0; its variable alone does not move it.
  sl->x.value = callElement(inst, sl->x.callback, e, &sl->x.var, 0.0);
  sl->y.value = callElement(inst, sl->y.callback, e, &sl->y.var, 0.0);
  s.valueX = sl->x.value;
  s.value = sl->y.value;
  // The scale is pixels per unit of value: position 100, offset 10, value 0.5 and scale 40 draw at
  // 110.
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
  // Switch type 0 takes the value itself as the image number; any other type scales and shifts it
  // first.
  double index = ic->switchType == 0 ? v : v * ic->scale + ic->offset;
  // The cast cuts towards zero, so 2.9 picks image 2 and -0.4 image 0, hence the bound at -1. The
  // range is checked before the cast because converting a double that does not fit an int is
  // undefined.
  s.image = (std::isfinite(index) && index > -1.0 && index < ic->images) ? static_cast<int>(index) : -1;
  // Tested against the loaded images too: an icon without a bitmap id has none, whatever its count
  // says.
  s.blank = !(s.image >= 0 && s.image < static_cast<int>(s.images.size()));
  // While blank, the last bitmap is kept, so s.bitmap alone does not tell whether there is
  // something to draw.
  if (!s.blank) s.bitmap = s.images[static_cast<std::size_t>(s.image)];
}

void updateMovingImage(PanelCore& core, const Instance& inst, ElementState& s) {
  gauge::ElementHeader* e = s.element;
  auto* mi = reinterpret_cast<gauge::MovingImageElement*>(e);
  auto channel = [&](gauge::MovingChannel& c, int travel, double& out) {
    lookup(core, c.var);
    // A channel without a callback stays at the start of its travel, even if it has a variable.
    if (!c.callback.element) {
      c.value = 0;
      out = 0;
      return 0.0;
    }
    double v = callElement(inst, c.callback, e, &c.var, 0.0);
    c.value = v;
    double span = c.maximum - c.minimum;
    // The share of the range covered, which also works when the maximum is below the minimum. For
    // a range of 0 to 200, a value of 50 gives 0.25 and, with 80 pixels of travel, a shift of 20.
    double t = span != 0 ? (v - c.minimum) / span : 0.0;
    // NaN would pass through clamp unchanged, so values that are not finite go to the start of the
    // travel.
    t = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
    out = travel * t;
    return v;
  };
  // The travel is what the image has beyond its window, so at full travel its far edge meets the
  // window's.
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
    // Renewed each time, so the module's slot follows the state even if it was changed since the
    // install.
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
    // The single & evaluates both sides and spares a branch for each element.
    s.drawn = ((flags & (gauge::kImageHidden | gauge::kImageHideNested)) == 0) & !s.blank;
    seen |= flags;
  }
  // Must follow the loop above, which sets drawn afresh and would undo what hideSubtrees clears.
  if (seen & gauge::kImageHideNested) hideSubtrees(inst);
  if (!activeFailures.empty())
    for (ElementState& s : inst.elements)
      if (s.drawn && failedByList(*this, s.element->failures)) s.drawn = false;
}

// What lies under an element with the hide-nested flag, up to the next
// element at its depth or above; one nested under a hidden one starts no
// subtree of its own.
void PanelCore::hideSubtrees(Instance& inst) {
  // The largest int stands for hiding nothing. With depths 0, 1, 2, 0 and the flag on the first,
  // the next two are hidden and the last ends the subtree.
  int hidingDepth = std::numeric_limits<int>::max();
  for (ElementState& s : inst.elements) {
    // Comes before the flag test, so an element that ends one subtree can start another.
    if (s.depth <= hidingDepth) hidingDepth = std::numeric_limits<int>::max();
    if (hidingDepth != std::numeric_limits<int>::max())
      s.drawn = false;
    else if (s.element->imageFlags & gauge::kImageHideNested)
      hidingDepth = s.depth;
  }
}

// ------------------------------------------------------------ observation

ElementView PanelCore::view(const Instance& inst, int order) const {
  // Orders count from 1 in drawing order, as in the labels of install errors.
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
  // Kinds other than icons report -1, the same as an icon whose value picks no image.
  v.image = s.kind == gauge::kIcon ? s.image : -1;
  v.fill = s.fill;
  v.imageFlags = s.element->imageFlags;
  if (s.kind == gauge::kString) {
    const auto* st = reinterpret_cast<const gauge::StringElement*>(s.element);
    // Copies up to the first zero, or the whole buffer if there is none, so the padding behind the
    // text is left out.
    if (!s.text.empty()) v.text.assign(s.text.data(), strnlen(s.text.data(), s.text.size()));
    v.boxWidth = st->width;
    v.boxHeight = st->height;
  }
  return v;
}

}  // namespace rig::detail
