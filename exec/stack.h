// The native stack that nested calls of user functions run on: the guard that stops evaluation
// while a reserve of the stack is left, and the stack segments that a call about to nest moves
// to when the thread's stack (or the segment it runs on) is nearly used up, so that the depth of
// a recursion is bounded by the level budget, not by the stack the thread was given.
//
// Every check on the way of a call is one compare of the stack pointer against a thread-local
// mark; only below the mark is there more to do.
#pragma once

#include <cstdint>

namespace stack {

// Above the mark the stack needs no check. It starts at the top of the address space, so the
// first check of a thread takes the slow way, which sets it.
extern constinit thread_local uintptr_t mark;

// The stack pointer, without making the function keep a frame of its own.
[[gnu::always_inline]] inline uintptr_t pointer() {
#if defined(__x86_64__)
  uintptr_t sp;
  asm("movq %%rsp, %0" : "=r"(sp));
  return sp;
#else
  return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
#endif
}

// The checks below the mark.
bool belowFloor(uintptr_t here) noexcept;
bool segmentDue(uintptr_t here, int64_t level) noexcept;

// Whether evaluation must stop here: the stack left is within the reserve kept for what runs
// below the last check (library calls, modules).
[[gnu::always_inline]] inline bool exhausted() {
  const uintptr_t here = pointer();
  return here < mark && belowFloor(here);
}

// Runs [body]([context]) on a fresh segment; on the stack at hand when no segment can be had.
void onSegment(void (*body)(void *), void *context, int64_t level) noexcept;

// [f]() on a segment of its own. [f] is a copy: the caller's fast way keeps no object of it.
template <class F>
[[gnu::noinline]] [[gnu::cold]] auto callOnSegment(F f, int64_t level) {
  using R = decltype(f());
  if constexpr (__is_same(R, void)) {
    onSegment([](void *p) { (*static_cast<F *>(p))(); }, &f, level);
  } else {
    struct Job {
      F *f;
      R result;
    } job{&f, R{}};
    onSegment([](void *p) {
      auto *j = static_cast<Job *>(p);
      j->result = (*j->f)();
    }, &job, level);
    return job.result;
  }
}

// [f](), which nests a function call at function level [level]: on a segment of its own when
// the stack at hand is nearly used up. A thread moves to a new segment only from a level deeper
// than the one it entered its current segment at: code whose calls lead back to themselves
// without a level completing (corrupt code) stays on one segment, where the guard stops it.
template <class F>
[[gnu::always_inline]] inline auto nest(int64_t level, F &&f) {
  const uintptr_t here = pointer();
  if (here < mark && segmentDue(here, level)) [[unlikely]]
    return callOnSegment(f, level);
  return f();
}

// Native stack used by nested calls, measured from the frame at which the thread entered its
// outermost function level and summed over the segments: beyond this cap a call is refused
// (error 98), which also bounds the segments a thread maps.
constexpr uintptr_t kNativeStackCap = uintptr_t{256} << 20;
extern constinit thread_local uintptr_t outermostFrame;

// Whether a function head at [level] would nest too far down the native stack.
[[gnu::always_inline]] inline bool tooFar(int64_t level) {
  const uintptr_t here = pointer();
  if (level == 0 || here > outermostFrame) outermostFrame = here;
  return outermostFrame - here > kNativeStackCap;
}

} // namespace stack
