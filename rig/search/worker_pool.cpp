/*
 * Spreads indexed flights over forked processes that share one anonymous memory mapping, in two
 * ways: runIndexed forks workers for a single batch and reaps them, while FlightPool forks them
 * once and wakes them for each batch. In both, workers claim indices from an atomic counter and
 * write into the slot of that index, and the parent copies the slots out only once every flight is
 * counted done. A worker's error travels back as text in the shared block and is thrown by the
 * parent. Under Win32, or with one worker, the calling process runs the flights in turn.
 */
#include "rig/search/worker_pool.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "rig/error.h"

#if !defined(_WIN32)
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#endif

namespace rig::fly {

// hardware_concurrency() may return 0 when the number is unknown, hence the floor of 1.
int processorCount() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

int workersFor(std::size_t count, int jobs) {
#if defined(_WIN32)
  (void)count, (void)jobs;
  return 1;
#else
  // 8 jobs for 3 flights give 3 workers; jobs of 0 or below count as 1, and a count of 0 still
  // gives 1.
  return static_cast<int>(std::max<std::size_t>(1, std::min<std::size_t>(static_cast<std::size_t>(std::max(1, jobs)), count)));
#endif
}

namespace {

// The innermost deadline in scope, on this thread.
thread_local std::optional<std::chrono::steady_clock::time_point> deadline;

}  // namespace

// Nesting can only tighten the limit: an end later than the outer one, or none, leaves the outer
// one in force. The outer value is saved before the change, so these objects must end in reverse
// order of their making, on the same thread.
FlightDeadline::FlightDeadline(std::optional<std::chrono::steady_clock::time_point> end) : outer_(deadline) {
  if (end && (!deadline || *end < *deadline)) deadline = end;
}
FlightDeadline::~FlightDeadline() { deadline = outer_; }
bool FlightDeadline::passed() { return deadline && std::chrono::steady_clock::now() >= *deadline; }

namespace {

// An exception from fn passes straight to the caller, with the slots of the earlier indices
// already filled.
void runHere(std::size_t count, std::size_t size, const std::function<void(std::size_t, void*)>& fn, void* results,
             const FlightProgress& progress) {
  for (std::size_t i = 0; i < count; ++i) {
    fn(i, static_cast<char*>(results) + i * size);
    if (progress) progress(i + 1, count);
  }
}

}  // namespace

#if defined(_WIN32)
struct FlightPool::Shared {};

FlightPool::FlightPool(int, std::size_t inputSize, std::size_t resultSize, std::size_t mostFlights, Fly fly)
    : inputSize_(inputSize), resultSize_(resultSize), most_(mostFlights), fly_(std::move(fly)) {}
FlightPool::~FlightPool() = default;
void FlightPool::stop() {}

void FlightPool::run(std::size_t count, const void* inputs, void* results) {
  if (count > most_) throw Error("flight pool: more flights than it was made for");
  for (std::size_t i = 0; i < count; ++i)
    fly_(static_cast<const char*>(inputs) + i * inputSize_, static_cast<char*>(results) + i * resultSize_);
}

void runIndexed(std::size_t count, int, std::size_t size, const std::function<void(std::size_t, void*)>& fn,
                void* results, const FlightProgress& progress) {
  runHere(count, size, fn, results, progress);
}
#else
namespace {

// Shared between the workers and the parent: the next index to take, the
// number done, then the result slots.
struct Board {
  // next runs past count, since each worker's last claim falls beyond the end; done counts
  // finished flights only, so it is the one to compare with count.
  std::atomic<std::size_t> next{0}, done{0};
  // The first worker's error, said once by the parent rather than once a
  // worker.
  std::atomic<bool> failed{false};
  // A fixed array, because a std::string would keep its text in the worker's private heap. Longer
  // messages are cut to 511 characters.
  char message[512] = {};
};
// An atomic that needs a lock could keep it in memory private to each process, where it would
// exclude nobody else.
static_assert(std::atomic<std::size_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the board is shared between processes");

class SharedMap {
 public:
  explicit SharedMap(std::size_t bytes) : bytes_(bytes) {
    at_ = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (at_ == MAP_FAILED) throw Error(std::string("cannot map memory for the workers (") + std::strerror(errno) + ")");
  }
  ~SharedMap() { munmap(at_, bytes_); }
  SharedMap(const SharedMap&) = delete;
  SharedMap& operator=(const SharedMap&) = delete;
  char* data() const { return static_cast<char*>(at_); }

 private:
  std::size_t bytes_;
  void* at_;
};

// Runs in the child and never returns, so a child cannot fall back into the parent's fork loop.
[[noreturn]] void work(Board* board, char* slots, std::size_t count, std::size_t size,
                       const std::function<void(std::size_t, void*)>& fn) {
  int rc = 0;
  try {
    // fetch_add gives each index to one worker only. With 3 flights and 2 workers, next ends at 5:
    // three claims flown and one past the end for each worker.
    for (std::size_t i; (i = board->next.fetch_add(1)) < count;) {
      fn(i, slots + i * size);
      // Counted after fn returns, so a flight that throws leaves done short of count.
      board->done.fetch_add(1);
    }
  } catch (const std::exception& e) {
    // The exchange lets only the first failing worker write the message, so two texts cannot mix.
    if (!board->failed.exchange(true)) std::snprintf(board->message, sizeof board->message, "%s", e.what());
    board->next.store(count);  // the others stop after their flight
    rc = 1;
  }
  // _exit does not flush stdio buffers, so this is done by hand.
  std::fflush(stderr);
  // No destructors, no atexit: they belong to the parent.
  _exit(rc);
}

}  // namespace

void runIndexed(std::size_t count, int jobs, std::size_t size, const std::function<void(std::size_t, void*)>& fn,
                void* results, const FlightProgress& progress) {
  const auto workers = static_cast<std::size_t>(workersFor(count, jobs));
  if (workers <= 1) return runHere(count, size, fn, results, progress);
  // Rounds the header up to a multiple of 64, so that the slots start on such a boundary: 530
  // bytes would become 576.
  const std::size_t head = (sizeof(Board) + 63) / 64 * 64;
  SharedMap map(head + count * size);
  Board* board = new (map.data()) Board;
  char* slots = map.data() + head;
  // A forked child inherits a copy of unwritten buffers; flushed first, their text cannot come out
  // twice.
  std::fflush(stdout);
  std::fflush(stderr);
  std::vector<pid_t> pids;
  std::string failure;
  for (std::size_t w = 0; w < workers; ++w) {
    const pid_t pid = fork();
    if (pid == 0) work(board, slots, count, size, fn);
    if (pid < 0) {
      failure = std::string("cannot start a worker process (") + std::strerror(errno) + ")";
      // The workers already started are still reaped below before the error is thrown.
      board->next.store(count);  // the others stop after their flight
      break;
    }
    pids.push_back(pid);
  }
  std::size_t running = pids.size();
  std::vector<bool> ended(pids.size(), false);
  while (running > 0) {
    for (std::size_t w = 0; w < pids.size(); ++w) {
      // A second waitpid on a reaped worker would fail and be taken for a failed worker.
      if (ended[w]) continue;
      int status = 0;
      // Without a progress line to keep, wait for each worker in turn: a
      // short batch then ends when its last flight does.
      const pid_t r = waitpid(pids[w], &status, progress ? WNOHANG : 0);
      if (r == 0 || (r < 0 && errno == EINTR)) continue;
      ended[w] = true;
      --running;
      // A worker that caught an exception exits with 1 and lands here too. Only the first failure
      // is kept.
      if (r < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (failure.empty())
          failure = WIFSIGNALED(status) ? "a worker process died of signal " + std::to_string(WTERMSIG(status))
                                        : std::string("a worker process failed");
        // A worker killed by a signal could not stop the others itself, so the parent does it.
        board->next.store(count);
      }
    }
    if (progress) progress(std::min(board->done.load(), count), count);
    // Paces the polling when there is progress to report; without it, the blocking waits leave
    // nothing running unless a signal interrupts one.
    if (running > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Checked first: the worker's own message says more than the general failure its exit status
  // left.
  if (board->failed.load() && board->message[0] != 0) throw Error(board->message);
  if (!failure.empty()) throw Error(failure);
  if (board->done.load() != count) throw Error("the workers left flights unflown");
  std::memcpy(results, slots, count * size);
}

// ------------------------------------------------------------------ pool

struct FlightPool::Shared {
  // count needs no atomic: run() writes it while the workers are idle, before the byte that wakes
  // them.
  std::atomic<std::size_t> next{0}, done{0};
  std::size_t count = 0;
  std::atomic<bool> failed{false};
  char message[512] = {};
};

namespace {

// To a socket: a worker gone makes it fail, not the parent die of SIGPIPE.
bool sendByte(int fd) {
  const char c = 1;
  for (;;) {
    const ssize_t n = send(fd, &c, 1, MSG_NOSIGNAL);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

// The same retry loop with write(), as send() takes sockets only and the workers report on a pipe.
bool writeByte(int fd) {
  const char c = 1;
  for (;;) {
    const ssize_t n = write(fd, &c, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

// 1: a byte; 0: the other end closed; -1: an error.
int readByte(int fd) {
  char c = 0;
  for (;;) {
    const ssize_t n = read(fd, &c, 1);
    if (n == 1) return 1;
    if (n == 0) return 0;
    if (errno == EINTR) continue;
    return -1;
  }
}

}  // namespace

FlightPool::FlightPool(int jobs, std::size_t inputSize, std::size_t resultSize, std::size_t mostFlights, Fly fly)
    : inputSize_(inputSize), resultSize_(resultSize), most_(mostFlights), fly_(std::move(fly)) {
  const int count = workersFor(mostFlights, jobs);
  // An empty workers_ is what tells run() to fly in the calling process.
  if (count <= 1) return;
  const std::size_t head = (sizeof(Shared) + 63) / 64 * 64;
  // Header, then room for most_ inputs, then for most_ results. With 10 flights of 16 bytes in and
  // 32 out, results start at head + 160 and the map ends at head + 480. The places do not depend
  // on a batch's count, so workers inherit fixed addresses.
  mapped_ = head + most_ * (inputSize_ + resultSize_);
  void* at = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (at == MAP_FAILED) throw Error(std::string("cannot map memory for the workers (") + std::strerror(errno) + ")");
  shared_ = new (at) Shared;
  int done[2];
  if (pipe(done) != 0) {
    munmap(at, mapped_);
    throw Error(std::string("cannot make a pipe for the workers (") + std::strerror(errno) + ")");
  }
  done_ = done[0];
  std::fflush(stdout);
  std::fflush(stderr);
  char* inputs = static_cast<char*>(at) + head;
  char* results = inputs + most_ * inputSize_;
  for (int w = 0; w < count; ++w) {
    int go[2];
    // A failure here or in fork() is not an error: the pool goes on with the workers it has.
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, go) != 0) break;
    const pid_t pid = fork();
    if (pid == 0) {
      close(go[1]);
      close(done[0]);
      // The child inherited the parent's ends of the earlier workers' sockets. Left open here,
      // they would keep those workers from seeing the end when stop() closes its own, and stop()
      // would wait on them.
      for (const Worker& other : workers_) close(other.go);
      int rc = 0;
      // Each byte on its socket is a batch; its end is the pool's.
      while (rc == 0 && readByte(go[0]) == 1) {
        try {
          for (std::size_t i; (i = shared_->next.fetch_add(1)) < shared_->count;) {
            fly_(inputs + i * inputSize_, results + i * resultSize_);
            shared_->done.fetch_add(1);
          }
        } catch (const std::exception& e) {
          if (!shared_->failed.exchange(true)) std::snprintf(shared_->message, sizeof shared_->message, "%s", e.what());
          shared_->next.store(shared_->count);
          rc = 1;
        }
        // Told after a failed batch too, since run() waits for one byte from each worker it
        // started; the loop then ends on rc.
        if (!writeByte(done[1])) rc = 1;
      }
      std::fflush(stderr);
      _exit(rc);  // no destructors, no atexit: they belong to the parent
    }
    // With the worker's end open in the worker alone, a send to a dead worker fails.
    close(go[0]);
    if (pid < 0) {
      close(go[1]);
      break;
    }
    workers_.push_back({pid, go[1]});
  }
  // Once the parent's write end is closed, reading done_ gives end of file when the last worker is
  // gone.
  close(done[1]);
  if (workers_.empty()) {
    // No worker could start: the calling process flies.
    stop();
    return;
  }
}

// Closes every socket before waiting, so the workers wind up together. It leaves the members as in
// a pool without workers, so it may be called again, and later batches are flown by the calling
// process.
void FlightPool::stop() {
  for (Worker& w : workers_) {
    if (w.go >= 0) close(w.go);
    w.go = -1;
  }
  for (Worker& w : workers_) {
    int status = 0;
    // A worker that run() has already reaped gives an error other than EINTR, which ends the loop.
    while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  workers_.clear();
  if (done_ >= 0) close(done_);
  done_ = -1;
  if (shared_) {
    shared_->~Shared();
    munmap(shared_, mapped_);
  }
  shared_ = nullptr;
}

FlightPool::~FlightPool() { stop(); }

void FlightPool::run(std::size_t count, const void* in, void* out) {
  if (count > most_) throw Error("flight pool: more flights than it was made for");
  if (workers_.empty()) {
    for (std::size_t i = 0; i < count; ++i) {
      if (FlightDeadline::passed()) throw FlightsCut();
      fly_(static_cast<const char*>(in) + i * inputSize_, static_cast<char*>(out) + i * resultSize_);
    }
    return;
  }
  const std::size_t head = (sizeof(Shared) + 63) / 64 * 64;
  char* inputs = reinterpret_cast<char*>(shared_) + head;
  char* results = inputs + most_ * inputSize_;
  // Inputs, count and counters must all be in place before the first byte goes out, as a worker
  // starts claiming at once.
  std::memcpy(inputs, in, count * inputSize_);
  shared_->count = count;
  shared_->done.store(0);
  shared_->next.store(0);
  std::string failure;
  std::size_t started = 0;
  for (Worker& w : workers_) {
    if (!sendByte(w.go)) {
      failure = "a worker process is gone";
      break;
    }
    ++started;
  }
  // Every worker started says when it has no flight left; a worker that
  // dies says nothing, so the pipe is watched with the workers.
  for (std::size_t told = 0; told < started;) {
    if (FlightDeadline::passed()) {
      // The batch is dropped and its workers with it; what follows is flown here.
      for (const Worker& w : workers_) kill(w.pid, SIGKILL);
      stop();
      throw FlightsCut();
    }
    pollfd p{done_, POLLIN, 0};
    // The timeout bounds how long a passed deadline or a dead worker can go unnoticed: about 200
    // ms.
    const int ready = poll(&p, 1, 200);
    if (ready < 0 && errno != EINTR) {
      failure = std::string("cannot wait for the workers (") + std::strerror(errno) + ")";
      break;
    }
    if (ready > 0) {
      const int r = readByte(done_);
      if (r == 1) {
        ++told;
        continue;
      }
      failure = "the worker processes are gone";
      break;
    }
    for (const Worker& w : workers_) {
      int status = 0;
      if (waitpid(w.pid, &status, WNOHANG) == w.pid) {
        failure = WIFSIGNALED(status) ? "a worker process died of signal " + std::to_string(WTERMSIG(status))
                                      : std::string("a worker process failed");
        break;
      }
    }
    if (!failure.empty()) break;
  }
  // failed is not reset between batches: a flight that threw is missing from done, so the batch
  // ends in stop(), which drops the whole block.
  if (shared_->failed.load() && shared_->message[0] != 0) failure = shared_->message;
  if (failure.empty() && shared_->done.load() != count) failure = "the workers left flights unflown";
  if (!failure.empty()) {
    stop();
    throw Error(failure);
  }
  std::memcpy(out, results, count * resultSize_);
}
#endif

}  // namespace rig::fly
