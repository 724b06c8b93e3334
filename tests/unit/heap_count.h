// Counts the blocks C++ code takes from the heap on this thread while heapcount::counting is
// set, by replacing the global operator new and delete. Include it in one file of a test
// program only: a program has one operator new.
#ifndef ORVELA_TESTS_HEAP_COUNT_H
#define ORVELA_TESTS_HEAP_COUNT_H

#include <cstddef>
#include <cstdlib>
#include <new>

namespace heapcount {
inline thread_local bool counting = false;
inline thread_local long blocks = 0;

// Blocks taken while [fn] runs.
template <class Fn>
long during(Fn &&fn) {
  const bool was = counting;
  const long before = blocks;
  counting = true;
  fn();
  counting = was;
  return blocks - before;
}

inline void *take(std::size_t n) noexcept {
  if (counting) ++blocks;
  return std::malloc(n ? n : 1);
}

// Runs [fn] without counting what it takes (a test's own records).
template <class Fn>
auto uncounted(Fn &&fn) {
  struct Restore {
    bool was;
    ~Restore() { counting = was; }
  } restore{counting};
  counting = false;
  return fn();
}
}  // namespace heapcount

// Every form but the aligned ones, so that no block passes between this pair and another
// (a sanitizer's, say).
void *operator new(std::size_t n) {
  if (void *p = heapcount::take(n)) return p;
  throw std::bad_alloc();
}
void *operator new[](std::size_t n) {
  if (void *p = heapcount::take(n)) return p;
  throw std::bad_alloc();
}
void *operator new(std::size_t n, const std::nothrow_t &) noexcept { return heapcount::take(n); }
void *operator new[](std::size_t n, const std::nothrow_t &) noexcept { return heapcount::take(n); }
// The compiler cannot see that the releases below belong to the allocations above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }
#pragma GCC diagnostic pop

#endif
