// Counts the heap allocations of a stretch of code, on every thread:
//
//   gauge_test::AllocationCount count;      // starts counting
//   for (...) hover->callback(hover, gauge::kServicePreUpdate, 0);
//   EXPECT_EQ(count.count(), 0u);
//
// Linking gauge_alloc_counter replaces the allocator's entry points of the
// whole test executable (only link it where that is wanted): malloc, calloc,
// realloc and the aligned ones in a plain build, which catches C and C++
// allocations of every library; under the sanitizers, which own malloc,
// operator new and delete only.
#pragma once

#include <cstddef>

namespace gauge_test {

class AllocationCount {
 public:
  AllocationCount();   // counting from now
  ~AllocationCount();  // counting stops
  AllocationCount(const AllocationCount&) = delete;
  AllocationCount& operator=(const AllocationCount&) = delete;

  std::size_t count() const;  // allocations since construction

 private:
  std::size_t start_;
};

// Whether C allocations are counted too (false under the sanitizers).
bool countsMalloc();

}  // namespace gauge_test
