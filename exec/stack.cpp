// The native stack of nested calls: the guard's floor on the thread's own stack, the segments
// calls move to below it and the switch onto a segment and back.
//
// A segment is a mapping of its own with a guard page at its low end. Segments are kept per
// thread once made and given back when the thread ends, so that a recursion hovering about the
// edge of one stack maps nothing new for each call.
#include "exec/stack.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

// Calls [body]([context]) with the stack pointer at [top], and returns on the caller's stack.
extern "C" void ovstack_switch(void *context, void (*body)(void *), void *top) noexcept;

#if defined(__x86_64__)
asm(R"(
  .text
  .p2align 4
  .globl ovstack_switch
  .hidden ovstack_switch
  .type ovstack_switch, @function
ovstack_switch:
  .cfi_startproc
  endbr64
  pushq %rbp
  .cfi_def_cfa_offset 16
  .cfi_offset %rbp, -16
  movq %rsp, %rbp
  .cfi_def_cfa_register %rbp
  movq %rdx, %rsp
  callq *%rsi
  movq %rbp, %rsp
  popq %rbp
  .cfi_def_cfa %rsp, 8
  ret
  .cfi_endproc
  .size ovstack_switch, .-ovstack_switch
)");
#define OVSTACK_SWITCH 1
#elif defined(__aarch64__)
asm(R"(
  .text
  .p2align 2
  .globl ovstack_switch
  .hidden ovstack_switch
  .type ovstack_switch, %function
ovstack_switch:
  .cfi_startproc
  stp x29, x30, [sp, #-16]!
  .cfi_def_cfa_offset 16
  .cfi_offset x29, -16
  .cfi_offset x30, -8
  mov x29, sp
  .cfi_def_cfa_register x29
  mov sp, x2
  blr x1
  mov sp, x29
  .cfi_def_cfa_register sp
  ldp x29, x30, [sp], #16
  .cfi_def_cfa_offset 0
  .cfi_restore x29
  .cfi_restore x30
  ret
  .cfi_endproc
  .size ovstack_switch, .-ovstack_switch
)");
#define OVSTACK_SWITCH 1
#endif

namespace {

// Segments where the switch exists; not under the thread sanitizer, whose view of a thread's
// stack the switch would leave behind.
#if defined(OVSTACK_SWITCH) && !defined(__SANITIZE_THREAD__)
constexpr bool kSegments = true;
#else
constexpr bool kSegments = false;
#endif

// The part of a stack kept below the guard's floor: a quarter of the stack, at most 512 KiB.
constexpr size_t reserveOf(size_t size) { return size / 4 < (size_t{512} << 10) ? size / 4 : size_t{512} << 10; }

// Room above the floor within which a call that nests moves to a new segment: more than one
// function level takes between two calls.
constexpr uintptr_t kMargin = uintptr_t{128} << 10;

// The stack of a segment, and the most segments one thread has in use at a time: enough for
// the native stack the calls may use in all.
constexpr size_t kSegmentSize = size_t{1} << 20;
constexpr unsigned kMostSegments = stack::kNativeStackCap / (kSegmentSize - reserveOf(kSegmentSize) - kMargin) + 2;

// Working out the floor of the thread's own stack reads the thread's memory map, so it waits
// until the stack has grown this far below the frame of the first check: shallow programs never
// pay for it.
constexpr uintptr_t kFloorWatch = uintptr_t{64} << 10;

struct Segment {
  Segment *next; // in the list of those not in use
  void *mapping;
  size_t mapped;
  uintptr_t low, top; // the stack: from top down to low
};

// The stack the thread runs on now: its floor (0 while it is not worked out, 1 when it cannot be
// and there is no guard) and the function level it was entered at (-1: the thread's own).
constinit thread_local uintptr_t floorNow = 0;
constinit thread_local int64_t enteredAt = -1;
constinit thread_local Segment *spare = nullptr;
constinit thread_local unsigned inUse = 0;

// Gives the thread's spare segments back when the thread ends. Made (and so set to run at the
// thread's end) by the first write to it, when the thread maps its first segment.
struct Keeper {
  bool armed = false;
  ~Keeper() {
    while (Segment *s = spare) {
      spare = s->next;
      munmap(s->mapping, s->mapped);
    }
  }
};
thread_local Keeper keeper;

// A segment not in use: a spare one or a new mapping; none when no memory can be had.
Segment *take() {
  if (Segment *s = spare) {
    spare = s->next;
    return s;
  }
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t mapped = kSegmentSize + page;
  void *m = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK | MAP_NORESERVE,
                 -1, 0);
  if (m == MAP_FAILED) return nullptr;
  if (mprotect(m, page, PROT_NONE) != 0) {
    munmap(m, mapped);
    return nullptr;
  }
  keeper.armed = true;
  const auto base = reinterpret_cast<uintptr_t>(m);
  // The record sits at the top of the mapping, the stack below it.
  auto *s = reinterpret_cast<Segment *>(base + mapped - sizeof(Segment));
  *s = Segment{nullptr, m, mapped, base + page, (base + mapped - sizeof(Segment)) & ~uintptr_t{63}};
  return s;
}

uintptr_t computeFloor() {
  pthread_attr_t attr;
  uintptr_t floor = 1;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void *base = nullptr;
    size_t size = 0;
    const uintptr_t here = stack::pointer();
    if (pthread_attr_getstack(&attr, &base, &size) == 0 && base && size) {
      const size_t reserve = reserveOf(size);
      const auto low = reinterpret_cast<uintptr_t>(base);
      // Only a stack that holds the running frame is trusted; otherwise there is no guard.
      if (here > low + reserve && here - low <= size) floor = low + reserve;
    }
    pthread_attr_destroy(&attr);
  }
  return floor;
}

// Below the mark: the floor worked out when it is time. False while it is not known yet.
bool floorKnown(uintptr_t here) {
  if (floorNow) return true;
  if (stack::mark == UINTPTR_MAX) {
    stack::mark = here > kFloorWatch ? here - kFloorWatch : 1;
    return false;
  }
  floorNow = computeFloor();
  stack::mark = floorNow > 1 ? floorNow + kMargin : 1;
  return true;
}

// What the switch takes onto the segment: the work, and the sanitizer's record of the stack left.
struct Switch {
  void (*body)(void *);
  void *context;
  const void *bottom;
  size_t size;
};

void onStack(void *p) {
  auto *sw = static_cast<Switch *>(p);
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_finish_switch_fiber(nullptr, &sw->bottom, &sw->size);
#endif
  sw->body(sw->context);
#if defined(__SANITIZE_ADDRESS__)
  // The segment's frames are all gone when it is left.
  __sanitizer_start_switch_fiber(nullptr, sw->bottom, sw->size);
#endif
}

} // namespace

constinit thread_local uintptr_t stack::mark = UINTPTR_MAX;
constinit thread_local uintptr_t stack::outermostFrame = 0;

bool stack::belowFloor(uintptr_t here) noexcept { return floorKnown(here) && here < floorNow; }

bool stack::segmentDue(uintptr_t here, int64_t level) noexcept {
  if (!kSegments || !floorKnown(here) || floorNow <= 1 || here >= floorNow + kMargin) return false;
  return level > enteredAt && inUse < kMostSegments;
}

void stack::onSegment(void (*body)(void *), void *context, int64_t level) noexcept {
  Segment *s = nullptr;
  if constexpr (kSegments) s = take();
  if (!s) {
    body(context);
    return;
  }
#if defined(OVSTACK_SWITCH)
  const uintptr_t floorBefore = floorNow, markBefore = mark, outermostBefore = outermostFrame;
  const int64_t enteredBefore = enteredAt;
  const uintptr_t here = pointer();
  floorNow = s->low + reserveOf(s->top - s->low);
  mark = floorNow + kMargin;
  enteredAt = level;
  // The native stack the calls used so far counts on, from the segment's top.
  outermostFrame = s->top + (outermostBefore > here ? outermostBefore - here : 0);
  ++inUse;
  Switch sw{body, context, nullptr, 0};
#if defined(__SANITIZE_ADDRESS__)
  void *fake = nullptr;
  __sanitizer_start_switch_fiber(&fake, reinterpret_cast<const void *>(s->low), s->top - s->low);
#endif
  ovstack_switch(&sw, onStack, reinterpret_cast<void *>(s->top));
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
#endif
  --inUse;
  floorNow = floorBefore;
  mark = markBefore;
  enteredAt = enteredBefore;
  outermostFrame = outermostBefore;
#endif
  s->next = spare;
  spare = s;
}
