/*
 * Keeps one running total of heap allocations and a gate that says whether to add to it. Each
 * replaced allocation function passes through counted() before it asks for memory, and an
 * AllocationCount opens the gate while it lives and reports the total's growth since its
 * construction. The preprocessor picks one of two sets of replacements: the C++ operators on top
 * of malloc under GAUGE_SANITIZE, otherwise the C functions on top of glibc's internal ones.
 */
#include "tests/support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// A number rather than a flag, so counters can nest: with two alive it is 2, and when the inner
// one ends it is 1 and counting goes on.
std::atomic<int> counting{0};
std::atomic<std::size_t> allocations{0};

// Runs inside malloc itself, so it must not allocate: that would re-enter it without end.
void counted() {
  if (counting.load(std::memory_order_relaxed) > 0) {
    allocations.fetch_add(1, std::memory_order_relaxed);
  }
}
}  // namespace

namespace gauge_test {

// The total is never reset; each counter subtracts its own start. Started at 40 and read at 43, it
// reports 3, whatever other counters do.
AllocationCount::AllocationCount() : start_(allocations.load()) { ++counting; }
AllocationCount::~AllocationCount() { --counting; }
std::size_t AllocationCount::count() const { return allocations.load() - start_; }

}  // namespace gauge_test

#if defined(GAUGE_SANITIZE)

namespace gauge_test {
bool countsMalloc() { return false; }
}  // namespace gauge_test

namespace {
void* allocate(std::size_t size) {
  counted();
  // malloc(0) may return null, which would look like exhaustion here, so a request for 0 bytes
  // asks for 1.
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
void* allocateAligned(std::size_t size, std::align_val_t align) {
  counted();
  const auto a = static_cast<std::size_t>(align);
  // aligned_alloc wants a multiple of the alignment: 20 bytes at 16 become (20 + 15) / 16 * 16 =
  // 32. Size 0 stays 0 and takes one whole alignment unit below.
  const std::size_t rounded = (size + a - 1) / a * a;
  if (void* p = std::aligned_alloc(a, rounded != 0 ? rounded : a)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  counted();
  return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  counted();
  return std::malloc(size != 0 ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) {
  return allocateAligned(size, align);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#else

namespace gauge_test {
bool countsMalloc() { return true; }
}  // namespace gauge_test

// glibc's own entry points; everything else (operator new included) comes
// through the ones below.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) noexcept {
  counted();
  return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) noexcept {
  counted();
  return __libc_calloc(n, size);
}
// Each call counts as one, even when the block shrinks or stays in place.
void* realloc(void* p, std::size_t size) noexcept {
  counted();
  return __libc_realloc(p, size);
}
void free(void* p) noexcept { __libc_free(p); }
void* memalign(std::size_t align, std::size_t size) noexcept {
  counted();
  return __libc_memalign(align, size);
}
void* aligned_alloc(std::size_t align, std::size_t size) noexcept {
  counted();
  return __libc_memalign(align, size);
}
// Reports failure through its return value and leaves *out untouched then.
int posix_memalign(void** out, std::size_t align, std::size_t size) noexcept {
  counted();
  void* p = __libc_memalign(align, size);
  if (p == nullptr) return 12;  // ENOMEM
  *out = p;
  return 0;
}
}

#endif
