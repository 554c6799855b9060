// A panel host's services table for tests: serves module variables from a
// table and records every service call a module makes, in order.
//
//   gauge_test::RecordingServices host;
//   host.set(604, 1.5);                      // variable 604 reads 1.5
//   module.connect(host.table());            // the import slot (module_loader.h)
//   ... drive the gauge ...
//   host.keyEvents()                         // {id, value} in the order sent
//   host.lookups()                           // variable ids in the order looked up
//   host.calls()                             // every service call, element lists too
//   host.clear();                            // forget the record, keep the variables
//
// The table's entries are plain functions, so they reach the recorder through
// one process-wide pointer: the newest live RecordingServices receives the
// calls (an older one gets them back when the newer is destroyed). Calls with
// no recorder alive are ignored.
//
// Recording does not allocate until `capacity` calls are recorded (the
// vectors are reserved at construction), so it can stand in an allocation
// count. Reading variables does not allocate, and neither does setting one
// that was set before; the first set of an id does.
// Builds for Linux and Win32; no test framework needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "host/gauge.h"

namespace gauge_test {

struct KeyEventRecord {
  std::uint32_t id;
  std::int32_t value;  // the 32-bit value as a signed integer
  friend bool operator==(const KeyEventRecord&, const KeyEventRecord&) = default;
};

enum class Service : std::uint8_t {
  elementListQuery,
  elementListInstall,
  elementListInitialize,
  elementListUpdate,
  elementListGenerate,
  elementListDraw,
  elementListKill,
  mouseListInstall,
  mouseListRegister,
  mouseListUnregister,
  keyEvent,
  variableLookup,
};
const char* serviceName(Service service);

struct ServiceCall {
  Service service;
  const void* subject;     // element root, mouse table, or the variable record
  std::uintptr_t argument; // install argument, phase, the gauge header; key event: id
  std::uint32_t value;     // key event value; variable lookup: the id
};

class RecordingServices {
 public:
  explicit RecordingServices(std::size_t capacity = 1 << 16);
  ~RecordingServices();
  RecordingServices(const RecordingServices&) = delete;
  RecordingServices& operator=(const RecordingServices&) = delete;

  // The table to put in a module's import slot.
  gauge::PanelServices* table() { return &table_; }

  // Variables: unknown ids read 0. A lookup writes the value into the record.
  void set(std::int32_t id, double value) { variables_[id] = value; }
  double get(std::int32_t id) const;

  const std::vector<KeyEventRecord>& keyEvents() const { return keyEvents_; }
  const std::vector<std::int32_t>& lookups() const { return lookups_; }
  const std::vector<ServiceCall>& calls() const { return calls_; }
  void clear();

 private:
  friend struct Trampolines;
  void record(const ServiceCall& call);

  gauge::PanelServices table_{};
  std::unordered_map<std::int32_t, double> variables_;
  std::vector<KeyEventRecord> keyEvents_;
  std::vector<std::int32_t> lookups_;
  std::vector<ServiceCall> calls_;
  RecordingServices* previous_ = nullptr;
};

}  // namespace gauge_test
