// Segment memory allocator: blocks linked newest first in their segment, process-wide counters.
#include "orvela/alloc.h"
#include "runtime/alloc_fault.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

static_assert(sizeof(MemorySegment) == 56, "a segment record is seven words");
static_assert(sizeof(AllocUnit) == 24, "a block header is three words");

constexpr size_t kBlockExtra = sizeof(AllocUnit) + 1;  // header plus one spare byte
constexpr uint64_t kGrossPerBlock = 31;                 // gross overhead counted for a block
constexpr uint64_t kGrossPerSegment = sizeof(MemorySegment);

// One process-wide measure: the current value with the highest and lowest it reached since the
// last query. Threads may allocate in their own segments at once, so every word is atomic and
// the extremes move by compare-and-swap, never backwards.
struct Measure {
  std::atomic<uint64_t> act{0};
  std::atomic<uint64_t> max{0};
  std::atomic<uint64_t> min{0};

  void track(uint64_t now) noexcept {
    uint64_t seen = max.load(std::memory_order_relaxed);
    while (now > seen && !max.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
    seen = min.load(std::memory_order_relaxed);
    while (now < seen && !min.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
  }
  void add(uint64_t n) noexcept { track(act.fetch_add(n, std::memory_order_relaxed) + n); }
  void sub(uint64_t n) noexcept { track(act.fetch_sub(n, std::memory_order_relaxed) - n); }
  // Hands out the extremes and restarts them from the current value.
  void query(uint64_t *out_max, uint64_t *out_min, uint64_t *out_act) noexcept {
    const uint64_t now = act.load(std::memory_order_relaxed);
    const uint64_t hi = max.exchange(now, std::memory_order_relaxed);
    const uint64_t lo = min.exchange(now, std::memory_order_relaxed);
    if (out_max) *out_max = hi;
    if (out_min) *out_min = lo;
    if (out_act) *out_act = now;
  }
  void reset() noexcept {
    act.store(0, std::memory_order_relaxed);
    max.store(0, std::memory_order_relaxed);
    min.store(0, std::memory_order_relaxed);
  }
};

Measure net;    // asked sizes over all segments
Measure gross;  // asked sizes plus the counted overhead of blocks and segment records

// The test seam of alloc_fault.h: while armed, every allocation is counted and the one numbered
// fault_at fails. Unarmed it costs one load.
std::atomic<bool> fault_armed{false};
std::atomic<uint64_t> fault_count{0};
std::atomic<uint64_t> fault_at{0};

bool injectedFault() noexcept {
  if (!fault_armed.load(std::memory_order_relaxed)) return false;
  const uint64_t n = fault_count.fetch_add(1, std::memory_order_relaxed) + 1;
  return n == fault_at.load(std::memory_order_relaxed);
}

MemorySegment *as_segment(void *p) noexcept { return static_cast<MemorySegment *>(p); }

AllocUnit *header_of(void *p) noexcept { return static_cast<AllocUnit *>(p) - 1; }

}  // namespace

extern "C" void *alloc_InitSegment(void *(*alloc_fn)(size_t), void (*free_fn)(void *)) noexcept {
  if (!free_fn) {  // the first argument is a segment whose functions the new one inherits
    const MemorySegment *parent = reinterpret_cast<const MemorySegment *>(alloc_fn);
    if (!parent) return nullptr;
    alloc_fn = parent->AllocFunction;
    free_fn = parent->FreeFunction;
  }
  if (!alloc_fn || !free_fn) return nullptr;
  MemorySegment *seg = injectedFault() ? nullptr : static_cast<MemorySegment *>(alloc_fn(sizeof(MemorySegment)));
  if (!seg) return nullptr;  // nothing was taken, so nothing is counted
  gross.add(kGrossPerSegment);
  seg->AllocFunction = alloc_fn;
  seg->FreeFunction = free_fn;
  seg->Limit = 0;
  seg->CurrentSize = 0;
  seg->MaxSize = 0;
  seg->MinSize = 0;
  seg->FirstBlock = nullptr;
  return seg;
}

extern "C" uint64_t alloc_SegmentLimit(void *segment, uint64_t new_limit) noexcept {
  MemorySegment *seg = as_segment(segment);
  if (!seg) return 0;
  const uint64_t old = seg->Limit;
  seg->Limit = new_limit;
  return old;
}

extern "C" void *alloc_Alloc(size_t n, void *segment) noexcept {
  MemorySegment *seg = as_segment(segment);
  if (!seg || n == 0) return nullptr;
  if (n > SIZE_MAX - kBlockExtra) return nullptr;  // n + 25 would wrap around
  // Reaching the limit exactly is allowed; written as a difference so that the sum cannot wrap.
  if (seg->Limit != 0 && (seg->CurrentSize > seg->Limit || n > seg->Limit - seg->CurrentSize)) return nullptr;
  AllocUnit *unit = injectedFault() ? nullptr : static_cast<AllocUnit *>(seg->AllocFunction(n + kBlockExtra));
  if (!unit) return nullptr;
  AllocUnit *head = static_cast<AllocUnit *>(seg->FirstBlock);
  unit->Size = n;
  unit->Next = head;
  unit->Prev = nullptr;
  if (head) head->Prev = unit;
  seg->FirstBlock = unit;
  seg->CurrentSize += n;
  if (seg->CurrentSize > seg->MaxSize) seg->MaxSize = seg->CurrentSize;
  net.add(n);
  gross.add(n + kGrossPerBlock);
  return unit + 1;
}

extern "C" void alloc_Free(void *p, void *segment) noexcept {
  MemorySegment *seg = as_segment(segment);
  if (!p || !seg) return;
  AllocUnit *unit = header_of(p);
  const uint64_t size = unit->Size;
  seg->CurrentSize -= size;
  if (seg->CurrentSize < seg->MinSize) seg->MinSize = seg->CurrentSize;
  if (unit->Next) unit->Next->Prev = unit->Prev;
  if (unit->Prev)
    unit->Prev->Next = unit->Next;
  else
    seg->FirstBlock = unit->Next;
  net.sub(size);
  gross.sub(size + kGrossPerBlock);
  seg->FreeFunction(unit);
}

extern "C" void alloc_FreeSegment(void *segment) noexcept {
  MemorySegment *seg = as_segment(segment);
  if (!seg) return;
  AllocUnit *unit = static_cast<AllocUnit *>(seg->FirstBlock);
  while (unit) {
    AllocUnit *next = unit->Next;  // read before the block goes away
    net.sub(unit->Size);
    gross.sub(unit->Size + kGrossPerBlock);
    seg->FreeFunction(unit);
    unit = next;
  }
  seg->FirstBlock = nullptr;
  seg->CurrentSize = 0;
  seg->MinSize = 0;
}

extern "C" void alloc_FinishSegment(void *segment) noexcept {
  MemorySegment *seg = as_segment(segment);
  if (!seg) return;
  alloc_FreeSegment(seg);
  seg->FreeFunction(seg);
  gross.sub(kGrossPerSegment);
}

extern "C" void alloc_Merge(void *dest, void *src) noexcept {
  MemorySegment *to = as_segment(dest);
  MemorySegment *from = as_segment(src);
  if (!to || !from || to == from) return;  // merging a segment into itself would make a cycle
  AllocUnit *moved = static_cast<AllocUnit *>(from->FirstBlock);
  if (moved) {
    AllocUnit *tail = static_cast<AllocUnit *>(to->FirstBlock);
    if (!tail) {
      to->FirstBlock = moved;
    } else {
      while (tail->Next) tail = tail->Next;
      tail->Next = moved;
      moved->Prev = tail;
    }
  }
  to->CurrentSize += from->CurrentSize;
  // The source keeps no blocks, so it keeps no size either: a later limit check or statistics
  // query on it must not count bytes that now belong to the destination.
  from->FirstBlock = nullptr;
  from->CurrentSize = 0;
}

extern "C" void alloc_MergeAndFinish(void *dest, void *src) noexcept {
  alloc_Merge(dest, src);
  alloc_FinishSegment(src);
}

extern "C" void alloc_GetStat(void *segment, uint64_t *max_size, uint64_t *min_size, uint64_t *cur_size) noexcept {
  MemorySegment *seg = as_segment(segment);
  if (!seg) return;
  if (max_size) *max_size = seg->MaxSize;
  if (min_size) *min_size = seg->MinSize;
  if (cur_size) *cur_size = seg->CurrentSize;
  seg->MaxSize = seg->CurrentSize;
  seg->MinSize = seg->CurrentSize;
}

extern "C" void alloc_GlobalGetStat(uint64_t *max_net, uint64_t *min_net, uint64_t *max_bru, uint64_t *min_bru,
                                    uint64_t *act_net, uint64_t *act_bru) noexcept {
  net.query(max_net, min_net, act_net);
  gross.query(max_bru, min_bru, act_bru);
}

extern "C" void alloc_InitStat(void) noexcept {
  net.reset();
  gross.reset();
}

extern "C" void alloc_GlobalUseGlobalMutex(void) noexcept { std::exit(63); }

uint64_t alloc_FaultCount() noexcept { return fault_count.load(std::memory_order_relaxed); }

void alloc_FaultAt(uint64_t n) noexcept {
  fault_at.store(n, std::memory_order_relaxed);
  fault_armed.store(n != 0, std::memory_order_relaxed);
}
