// Many independent flights at once. Each flight runs in a worker process of
// its own making (the gauge modules keep their state in globals, so two
// flights must never share a process at the same time); a worker takes the
// next index when it is done with one, and the results come back in index
// order, so they do not depend on the number of workers. The Win32 rig
// flies them one after another.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace rig::fly {

// The number of processors online (at least 1).
int processorCount();

// How many processes runIndexed flies `count` flights in: 1 means the
// calling process, one after another.
int workersFor(std::size_t count, int jobs);

// A wall-clock end for the flights run while it is in scope (rig tune's
// --time-limit): past it, runIndexed stops its workers, drops what they flew
// and throws FlightsCut. Flights already begun in the calling process finish.
struct FlightsCut : std::runtime_error {
  FlightsCut() : std::runtime_error("the time limit ended the flights") {}
};
class FlightDeadline {
 public:
  explicit FlightDeadline(std::optional<std::chrono::steady_clock::time_point> end);
  ~FlightDeadline();
  FlightDeadline(const FlightDeadline&) = delete;
  FlightDeadline& operator=(const FlightDeadline&) = delete;
  static bool passed();

 private:
  std::optional<std::chrono::steady_clock::time_point> outer_;
};

using FlightProgress = std::function<void(std::size_t done, std::size_t count)>;

// fn(i, slot) fills the `size` bytes at `slot` for index i; they end up at
// results + i * size. Throws Error when a worker fails (its own message went
// to stderr).
void runIndexed(std::size_t count, int jobs, std::size_t size, const std::function<void(std::size_t, void*)>& fn,
                void* results, const FlightProgress& progress = {});

template <class R, class F>
std::vector<R> runFlights(std::size_t count, int jobs, F&& fn, const FlightProgress& progress = {}) {
  static_assert(std::is_trivially_copyable_v<R>, "results cross process boundaries as bytes");
  std::vector<R> out(count);
  runIndexed(
      count, jobs, sizeof(R), [&](std::size_t i, void* slot) { *static_cast<R*>(slot) = fn(i); }, out.data(),
      progress);
  return out;
}

}  // namespace rig::fly
