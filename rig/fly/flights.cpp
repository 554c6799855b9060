/*
 * Runs a batch of numbered jobs and gathers their fixed-size results in index order. With one
 * worker the jobs run in this process; otherwise forked workers draw indices from a counter in
 * shared memory and write into shared slots, one per index. The parent reaps every worker before
 * it reads an error or copies the slots out. Only the slot bytes and the board come back from a
 * worker, so anything else a job changes is lost with its process.
 */
#include "rig/fly/flights.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "rig/panel.h"

#if !defined(_WIN32)
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#endif

namespace rig::fly {

// hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
int processorCount() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

int workersFor(std::size_t count, int jobs) {
#if defined(_WIN32)
  (void)count, (void)jobs;
  return 1;
#else
  // No more workers than jobs to do, and at least one: jobs 8 with count 3 gives 3, jobs 0 gives
  // 1, count 0 gives 1.
  return static_cast<int>(std::max<std::size_t>(1, std::min<std::size_t>(static_cast<std::size_t>(std::max(1, jobs)), count)));
#endif
}

namespace {

void runHere(std::size_t count, std::size_t size, const std::function<void(std::size_t, void*)>& fn, void* results,
             const FlightProgress& progress) {
  for (std::size_t i = 0; i < count; ++i) {
    fn(i, static_cast<char*>(results) + i * size);
    if (progress) progress(i + 1, count);
  }
}

}  // namespace

#if defined(_WIN32)
void runIndexed(std::size_t count, int, std::size_t size, const std::function<void(std::size_t, void*)>& fn,
                void* results, const FlightProgress& progress) {
  runHere(count, size, fn, results, progress);
}
#else
namespace {

// Shared between the workers and the parent: the next index to take, the
// number done, then the result slots.
struct Board {
  std::atomic<std::size_t> next{0}, done{0};
  // The first worker's error, said once by the parent rather than once a
  // worker.
  std::atomic<bool> failed{false};
  // Fixed storage, since a std::string would keep longer text on the heap of the worker, out of
  // the parent's reach.
  char message[512] = {};
};
// An atomic that fell back on a lock would use one private to each process and exclude nobody.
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

[[noreturn]] void work(Board* board, char* slots, std::size_t count, std::size_t size,
                       const std::function<void(std::size_t, void*)>& fn) {
  int rc = 0;
  try {
    // fetch_add hands each index to one worker only, and a slow flight holds up no other. The loop
    // ends on the first index at or past count.
    for (std::size_t i; (i = board->next.fetch_add(1)) < count;) {
      fn(i, slots + i * size);
      board->done.fetch_add(1);
    }
  } catch (const std::exception& e) {
    if (!board->failed.exchange(true)) std::snprintf(board->message, sizeof board->message, "%s", e.what());
    board->next.store(count);  // the others stop after their flight
    rc = 1;
  }
  // _exit does not flush stdio buffers, so stderr is flushed by hand.
  std::fflush(stderr);
  // No destructors, no atexit: they belong to the parent.
  _exit(rc);
}

}  // namespace

void runIndexed(std::size_t count, int jobs, std::size_t size, const std::function<void(std::size_t, void*)>& fn,
                void* results, const FlightProgress& progress) {
  const auto workers = static_cast<std::size_t>(workersFor(count, jobs));
  // An empty batch also goes this way, so the mapping below is made for at least two results.
  if (workers <= 1) return runHere(count, size, fn, results, progress);
  // Rounded up to a multiple of 64 so that the slots start aligned: 536 bytes would become 576.
  const std::size_t head = (sizeof(Board) + 63) / 64 * 64;
  SharedMap map(head + count * size);
  Board* board = new (map.data()) Board;
  char* slots = map.data() + head;
  // Text still buffered at the fork would be copied into each child and could be printed again
  // from there.
  std::fflush(stdout);
  std::fflush(stderr);
  std::vector<pid_t> pids;
  std::string failure;
  for (std::size_t w = 0; w < workers; ++w) {
    const pid_t pid = fork();
    // work never returns, so a child does not reach the rest of this loop.
    if (pid == 0) work(board, slots, count, size, fn);
    if (pid < 0) {
      failure = std::string("cannot start a worker process (") + std::strerror(errno) + ")";
      board->next.store(count);  // the others stop after their flight
      break;
    }
    pids.push_back(pid);
  }
  std::size_t running = pids.size();
  std::vector<bool> ended(pids.size(), false);
  while (running > 0) {
    for (std::size_t w = 0; w < pids.size(); ++w) {
      if (ended[w]) continue;
      int status = 0;
      // Without a progress line to keep, wait for each worker in turn: a
      // short batch then ends when its last flight does.
      const pid_t r = waitpid(pids[w], &status, progress ? WNOHANG : 0);
      // 0 means still running under WNOHANG; an interrupted wait is tried again on the next round.
      if (r == 0 || (r < 0 && errno == EINTR)) continue;
      ended[w] = true;
      --running;
      if (r < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (failure.empty())
          failure = WIFSIGNALED(status) ? "a worker process died of signal " + std::to_string(WTERMSIG(status))
                                        : std::string("a worker process failed");
        board->next.store(count);
      }
    }
    if (progress) progress(std::min(board->done.load(), count), count);
    if (running > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A worker's own message comes before the general failure text, which says only that a process
  // ended badly.
  if (board->failed.load() && board->message[0] != 0) throw Error(board->message);
  if (!failure.empty()) throw Error(failure);
  if (board->done.load() != count) throw Error("the workers left flights unflown");
  // A plain byte copy: the result type must be trivially copyable and hold no pointers into a
  // worker's memory.
  std::memcpy(results, slots, count * size);
}
#endif

}  // namespace rig::fly
