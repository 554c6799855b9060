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
// --time-limit): past it, a FlightPool kills its workers, drops the batch
// they flew and throws FlightsCut (what follows is flown in the calling
// process). Flights already begun in the calling process finish.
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

// Workers that stay for many batches of flights: forked once, each batch's
// inputs handed to them in shared memory, so that a search flying a small
// batch for every evaluation pays for no new processes. `fly(input, slot)`
// flies one flight from `inputSize` bytes of input into the `resultSize`
// bytes at `slot`; it is fixed when the workers start, so whatever it reads
// besides its input must not change after. Results come back in the inputs'
// order whatever the number of workers. With one job, and in the Win32 rig,
// the calling process flies them.
class FlightPool {
 public:
  using Fly = std::function<void(const void* input, void* slot)>;
  FlightPool(int jobs, std::size_t inputSize, std::size_t resultSize, std::size_t mostFlights, Fly fly);
  ~FlightPool();  // stops the workers
  FlightPool(const FlightPool&) = delete;
  FlightPool& operator=(const FlightPool&) = delete;

  // `count` (at most mostFlights) inputs in a row at `inputs`; results the
  // same. Throws Error when a worker fails.
  void run(std::size_t count, const void* inputs, void* results);
  int workers() const { return static_cast<int>(workers_.size()); }

 private:
  struct Shared;
  void stop();
  std::size_t inputSize_, resultSize_, most_;
  Fly fly_;
  Shared* shared_ = nullptr;
  std::size_t mapped_ = 0;
  struct Worker {
    int pid = -1, go = -1;  // the socket that starts it on a batch
  };
  std::vector<Worker> workers_;
  int done_ = -1;  // the pipe each worker tells of the batch's end
};

template <class In, class Out>
class TypedPool {
  static_assert(std::is_trivially_copyable_v<In> && std::is_trivially_copyable_v<Out>,
                "inputs and results cross process boundaries as bytes");

 public:
  template <class F>
  TypedPool(int jobs, std::size_t mostFlights, F&& fly)
      : pool_(jobs, sizeof(In), sizeof(Out), mostFlights, [fly = std::forward<F>(fly)](const void* in, void* out) {
          *static_cast<Out*>(out) = fly(*static_cast<const In*>(in));
        }) {}
  std::vector<Out> run(const std::vector<In>& inputs) {
    std::vector<Out> out(inputs.size());
    pool_.run(inputs.size(), inputs.data(), out.data());
    return out;
  }
  int workers() const { return pool_.workers(); }

 private:
  FlightPool pool_;
};

}  // namespace rig::fly
