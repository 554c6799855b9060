/*
 * Fills a services table with static functions that turn each call into a ServiceCall and append
 * it to the recorder held in `current`. Key events and variable lookups also go to lists of their
 * own, and a lookup is answered from the recorder's variables. Constructing a recorder makes it
 * current and remembers the one before, which its destructor puts back.
 */
#include "tests/support/recording_services.h"

#include <iterator>

namespace gauge_test {
namespace {
RecordingServices* current = nullptr;
}  // namespace

const char* serviceName(Service service) {
  static constexpr const char* names[] = {
      "elementListQuery",  "elementListInstall", "elementListInitialize", "elementListUpdate",
      "elementListGenerate", "elementListDraw",  "elementListKill",       "mouseListInstall",
      "mouseListRegister", "mouseListUnregister", "keyEvent",             "variableLookup",
  };
  // Catches a service added at the end of the enum without a name. It checks the number only; the
  // order of the names must follow the enum by hand, since the value is the index (keyEvent is
  // 10).
  static_assert(std::size(names) == static_cast<std::size_t>(Service::variableLookup) + 1);
  return names[static_cast<std::size_t>(service)];
}

// The table's entries carry no pointer to a recorder, so these are static and go through
// `current`. A struct, because the recorder can then befriend all of them at once to open record()
// and its lists.
struct Trampolines {
  // The subject is kept as a bare address: what it points to may have changed by the time a test
  // reads the call.
  static void put(Service s, const void* subject, std::uintptr_t argument = 0,
                  std::uint32_t value = 0) {
    if (current != nullptr) current->record(ServiceCall{s, subject, argument, value});
  }
  static void GAUGE_CALL query(gauge::ElementHeader* root) { put(Service::elementListQuery, root); }
  static void GAUGE_CALL install(gauge::ElementHeader* root, void* argument) {
    put(Service::elementListInstall, root, reinterpret_cast<std::uintptr_t>(argument));
  }
  static void GAUGE_CALL initialize(gauge::ElementHeader* root) {
    put(Service::elementListInitialize, root);
  }
  static void GAUGE_CALL update(gauge::ElementHeader* root) { put(Service::elementListUpdate, root); }
  static void GAUGE_CALL generate(gauge::ElementHeader* root, std::uint32_t phase) {
    put(Service::elementListGenerate, root, phase);
  }
  static void GAUGE_CALL draw(gauge::ElementHeader* root) { put(Service::elementListDraw, root); }
  static void GAUGE_CALL kill(gauge::ElementHeader* root) { put(Service::elementListKill, root); }
  static void GAUGE_CALL mouseInstall(gauge::MouseArea* table, gauge::GaugeHeader* gauge,
                                      gauge::PixelSize) {
    put(Service::mouseListInstall, table, reinterpret_cast<std::uintptr_t>(gauge));
  }
  static void GAUGE_CALL mouseRegister(gauge::MouseArea* table, gauge::GaugeHeader* gauge) {
    put(Service::mouseListRegister, table, reinterpret_cast<std::uintptr_t>(gauge));
  }
  static void GAUGE_CALL mouseUnregister(gauge::MouseArea* table, gauge::GaugeHeader* gauge) {
    put(Service::mouseListUnregister, table, reinterpret_cast<std::uintptr_t>(gauge));
  }
  static void GAUGE_CALL keyEvent(std::uint32_t id, std::uint32_t value) {
    if (current == nullptr) return;
    // Signed here, raw in the call list: 0xFFFFFFBF is kept as -65 in keyEvents_ and unchanged in
    // calls_.
    current->keyEvents_.push_back(KeyEventRecord{id, static_cast<std::int32_t>(value)});
    put(Service::keyEvent, nullptr, id, value);
  }
  static void GAUGE_CALL variableLookup(gauge::ModuleVar* var) {
    if (current == nullptr || var == nullptr) return;
    // The answer travels back in the module's own record, so it is written before returning; an id
    // never set overwrites the old value with 0.
    var->value = current->get(var->id);
    current->lookups_.push_back(var->id);
    put(Service::variableLookup, var, 0, static_cast<std::uint32_t>(var->id));
  }
};

// previous_ has to take the old `current` before the body's last line replaces it.
RecordingServices::RecordingServices(std::size_t capacity) : previous_(current) {
  keyEvents_.reserve(capacity);
  lookups_.reserve(capacity);
  calls_.reserve(capacity);
  // Room for 256 ids without a rehash; a new id still allocates its node.
  variables_.reserve(256);
  table_.elementListQuery = Trampolines::query;
  table_.elementListInstall = Trampolines::install;
  table_.elementListInitialize = Trampolines::initialize;
  table_.elementListUpdate = Trampolines::update;
  table_.elementListGenerate = Trampolines::generate;
  table_.elementListDraw = Trampolines::draw;
  table_.elementListKill = Trampolines::kill;
  table_.mouseListInstall = Trampolines::mouseInstall;
  table_.mouseListRegister = Trampolines::mouseRegister;
  table_.mouseListUnregister = Trampolines::mouseUnregister;
  table_.keyEvent = Trampolines::keyEvent;
  table_.variableLookup = Trampolines::variableLookup;
  current = this;
}

RecordingServices::~RecordingServices() {
  // For the outermost recorder this restores null, and later calls are dropped.
  if (current == this) current = previous_;
}

double RecordingServices::get(std::int32_t id) const {
  // find rather than operator[], which would insert unknown ids and so allocate during a lookup.
  const auto found = variables_.find(id);
  return found != variables_.end() ? found->second : 0.0;
}

void RecordingServices::record(const ServiceCall& call) { calls_.push_back(call); }

// Clearing a vector keeps its capacity, so the room reserved at construction serves the next
// recording too.
void RecordingServices::clear() {
  keyEvents_.clear();
  lookups_.clear();
  calls_.clear();
}

}  // namespace gauge_test
