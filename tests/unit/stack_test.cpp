// Nested calls moving to stack segments: a native recursion far deeper than the thread's stack
// runs to its end through them, the guard stays quiet while it does, and values come back.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdio>
#include <cstring>

#include "exec/stack.h"

namespace {

struct Walk {
  int64_t deepest = 0;
  bool exhausted = false;
  uintptr_t lowest = UINTPTR_MAX, highest = 0;
};

// Recurses [n] levels, each with a kilobyte of its own stack, every nesting through the segment
// switch as a call of a user function makes it; the sum of the levels' values.
[[gnu::noinline]] int64_t descend(Walk *w, int64_t level, int64_t n) {
  volatile char frame[1024];
  std::memset(const_cast<char *>(frame), static_cast<int>(level & 0x7f), sizeof frame);
  const auto here = reinterpret_cast<uintptr_t>(&frame[0]);
  if (here < w->lowest) w->lowest = here;
  if (here > w->highest) w->highest = here;
  if (stack::exhausted()) w->exhausted = true;
  if (level > w->deepest) w->deepest = level;
  if (level == n) return level;
  const int64_t below = stack::nest(level, [&] { return descend(w, level + 1, n); });
  // The frame is intact after the calls below came back, from whatever stack they ran on.
  return frame[0] == static_cast<char>(level & 0x7f) ? below + level : -1;
}

struct Recursion {
  Walk walk;
  int64_t n = 0, sum = 0;
};

void *onThread(void *p) {
  auto *r = static_cast<Recursion *>(p);
  r->sum = r->n > 0 ? descend(&r->walk, 1, r->n) : 0;
  // Again, on the segments the first recursion left behind.
  if (r->n > 0 && descend(&r->walk, 1, r->n) != r->sum) r->sum = -1;
  return nullptr;
}

TEST(StackSegments, RecursionDeeperThanTheThreadsStackRunsOnSegments) {
  // 20,000 levels of more than a kilobyte each on a 256 KiB thread: some 20 MiB of frames.
  for (size_t stackSize : {size_t{256} << 10, size_t{8} << 20}) {
    SCOPED_TRACE(stackSize);
    Recursion r;
    r.n = 20000;
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, stackSize), 0);
    pthread_t t;
    ASSERT_EQ(pthread_create(&t, &attr, onThread, &r), 0);
    pthread_join(t, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(r.walk.deepest, r.n);
    EXPECT_EQ(r.sum, r.n * (r.n + 1) / 2);
    EXPECT_FALSE(r.walk.exhausted);
    EXPECT_GT(r.walk.highest - r.walk.lowest, stackSize) << "the frames lie on more than one stack";
  }
}

// The mappings of the process, one a line of /proc/self/maps.
size_t mappings() {
  FILE *f = std::fopen("/proc/self/maps", "r");
  if (!f) return 0;
  size_t lines = 0;
  for (int c; (c = std::fgetc(f)) != EOF;) lines += c == '\n';
  std::fclose(f);
  return lines;
}

TEST(StackSegments, SegmentsAreGivenBackWhenTheThreadEnds) {
  // Each thread maps dozens of segments for its recursion; none outlives it. The first round
  // lets the thread library (and a sanitizer) make what they keep for threads to come.
  size_t before = 0;
  for (int round = 0; round < 4; ++round) {
    Recursion r;
    r.n = 20000;
    pthread_t t;
    ASSERT_EQ(pthread_create(&t, nullptr, onThread, &r), 0);
    pthread_join(t, nullptr);
    ASSERT_EQ(r.sum, r.n * (r.n + 1) / 2);
    if (round == 0) before = mappings();
  }
  ASSERT_GT(before, 0u);
  EXPECT_LT(mappings(), before + 8);
}

TEST(StackSegments, CallsAtOneLevelStayOnOneSegment) {
  // Nesting that never reaches a deeper level (code whose calls lead back to themselves) moves
  // to a segment once, then runs into the guard there.
  struct Cycle {
    static bool spin(int *depth) {
      volatile char frame[512];
      frame[0] = 1;
      if (stack::exhausted()) return frame[0] == 1;
      ++*depth;
      return stack::nest(0, [&] { return spin(depth); });
    }
  };
  int depth = 0;
  EXPECT_TRUE(Cycle::spin(&depth));
  // The guard stopped it within what the thread's stack and one segment hold.
  EXPECT_LT(depth, (16 << 20) / 512);
}

} // namespace
