// Segment memory allocator: blocks linked newest first in their segment, process-wide counters,
// and arena segments that carve their small blocks from large chunks.
#include "orvela/alloc.h"
#include "runtime/alloc_fault.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "runtime/alloc_arena.h"
#include "runtime/alloc_resize.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ARENA_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ARENA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ARENA_POISON(p, n) ((void)(p), (void)(n))
#define ARENA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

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

// ---- arena segments ----
// An arena segment's FirstBlock is an anchor: a header whose Prev is the tag below, followed by
// the arena's state. Blocks up to kLargeBlock are carved from shared chunks; their header has
// Next the tag, and Prev the tag once released: the memory stays until the segment is emptied.
// A larger block gets a chunk of its own (Next the large tag), which goes when it is released,
// so that a buffer grown step by step takes no more than its size. Blocks merged in from a
// plain segment stay plain blocks, on the state's own list. Statistics count every request as
// for a plain segment.
AllocUnit arenaTag{};
AllocUnit largeTag{};
AllocUnit *const kTag = &arenaTag;
AllocUnit *const kLargeTag = &largeTag;

constexpr size_t kChunkSize = size_t{64} << 10;
constexpr size_t kLargeBlock = size_t{4} << 10;
constexpr size_t kAlign = 16;

struct Chunk {
  Chunk *next;  // older chunk
  char *used;   // end of the carved part, kept when the chunk stops being the current one
  alignas(kAlign) char data[1];
};

// A chunk of its own for one large block.
struct Large {
  Large *next;    // older
  Large *prev;    // newer
  uint64_t seq;   // its number in the arena, counting up
  alignas(kAlign) char data[1];
};
constexpr size_t kLargeData = offsetof(Large, data);

struct Arena {
  AllocUnit *plain = nullptr;  // plain blocks, newest first
  Chunk *chunks = nullptr;     // newest first; the current chunk is the first
  Large *large = nullptr;      // newest first
  uint64_t largeCount = 0;
  char *bump = nullptr;        // next free byte of the current chunk
  char *end = nullptr;
  uint64_t liveNet = 0;     // asked bytes of carved blocks not released
  uint64_t liveBlocks = 0;  // their number
};

struct Anchor {
  AllocUnit head;
  Arena arena;
};

Arena *arena_of(const MemorySegment *seg) noexcept {
  auto *a = static_cast<Anchor *>(seg->FirstBlock);
  return a && a->head.Prev == kTag ? &a->arena : nullptr;
}

// The head of the list that holds the segment's plain blocks.
AllocUnit **plain_list(MemorySegment *seg) noexcept {
  Arena *a = arena_of(seg);
  return a ? &a->plain : reinterpret_cast<AllocUnit **>(&seg->FirstBlock);
}

size_t carved_size(size_t n) noexcept { return (sizeof(AllocUnit) + n + kAlign - 1) & ~(kAlign - 1); }

AllocUnit *tagged(void *at, size_t n, Arena *a) noexcept {
  auto *unit = static_cast<AllocUnit *>(at);
  ARENA_UNPOISON(unit, sizeof(AllocUnit) + n);
  unit->Size = n;
  unit->Next = kTag;
  unit->Prev = nullptr;
  a->liveNet += n;
  a->liveBlocks++;
  return unit;
}

void *carve(MemorySegment *seg, Arena *a, size_t n) noexcept {
  if (n > kLargeBlock) {
    if (n > SIZE_MAX - kLargeData - sizeof(AllocUnit)) return nullptr;
    auto *l = static_cast<Large *>(seg->AllocFunction(kLargeData + sizeof(AllocUnit) + n));
    if (!l) return nullptr;
    l->next = a->large;
    l->prev = nullptr;
    if (l->next) l->next->prev = l;
    l->seq = ++a->largeCount;
    a->large = l;
    AllocUnit *unit = tagged(l->data, n, a);
    unit->Next = kLargeTag;
    return unit + 1;
  }
  const size_t need = carved_size(n);
  if (static_cast<size_t>(a->end - a->bump) < need) {
    auto *c = static_cast<Chunk *>(seg->AllocFunction(kChunkSize));
    if (!c) return nullptr;
    if (a->chunks) a->chunks->used = a->bump;
    c->next = a->chunks;
    c->used = c->data;
    a->chunks = c;
    a->bump = c->data;
    a->end = reinterpret_cast<char *>(c) + kChunkSize;
    ARENA_POISON(a->bump, static_cast<size_t>(a->end - a->bump));
  }
  AllocUnit *unit = tagged(a->bump, n, a);
  a->bump += need;
  return unit + 1;
}

void release_large(MemorySegment *seg, Large *l) noexcept {
  ARENA_UNPOISON(l, kLargeData + sizeof(AllocUnit) + reinterpret_cast<AllocUnit *>(l->data)->Size);
  seg->FreeFunction(l);
}

void unlink_large(Arena *a, Large *l) noexcept {
  if (l->next) l->next->prev = l->prev;
  if (l->prev)
    l->prev->next = l->next;
  else
    a->large = l->next;
}

void release_chunk(MemorySegment *seg, Chunk *c) noexcept {
  ARENA_UNPOISON(c, kChunkSize);
  seg->FreeFunction(c);
}

// Releases the plain blocks from [*head] up to (not including) [stop], counting them out.
void release_plain(MemorySegment *seg, AllocUnit **head, AllocUnit *stop) noexcept {
  AllocUnit *unit = *head;
  while (unit && unit != stop) {
    AllocUnit *next = unit->Next;  // read before the block goes away
    net.sub(unit->Size);
    gross.sub(unit->Size + kGrossPerBlock);
    seg->FreeFunction(unit);
    unit = next;
  }
  *head = unit;
  if (unit) unit->Prev = nullptr;
}

// Counts out the carved blocks still live in [from, to) of one chunk.
void count_out(MemorySegment *seg, Arena *a, char *from, char *to) noexcept {
  while (from < to) {
    auto *unit = reinterpret_cast<AllocUnit *>(from);
    const uint64_t size = unit->Size;
    if (unit->Prev != kTag) {
      seg->CurrentSize -= size;
      a->liveNet -= size;
      a->liveBlocks--;
      net.sub(size);
      gross.sub(size + kGrossPerBlock);
    }
    from += carved_size(size);
  }
}

// Appends the list at [tail_list] after the list at [*head].
void join_lists(AllocUnit **head, AllocUnit *tail_list) noexcept {
  if (!tail_list) return;
  if (!*head) {
    *head = tail_list;
    return;
  }
  AllocUnit *tail = *head;
  while (tail->Next) tail = tail->Next;
  tail->Next = tail_list;
  tail_list->Prev = tail;
}

}  // namespace

void *alloc_InitArena(void *(*alloc_fn)(size_t), void (*free_fn)(void *)) noexcept {
  void *segment = alloc_InitSegment(alloc_fn, free_fn);
  if (!segment) return nullptr;
  MemorySegment *seg = as_segment(segment);
  auto *anchor = static_cast<Anchor *>(seg->AllocFunction(sizeof(Anchor)));
  if (!anchor) return segment;  // a plain segment does the same work
  anchor->head = {0, nullptr, kTag};
  anchor->arena = Arena{};
  seg->FirstBlock = anchor;
  return segment;
}

bool alloc_IsArena(void *segment) noexcept { return segment && arena_of(as_segment(segment)); }

AllocMark alloc_Mark(void *segment) noexcept {
  AllocMark m{};
  if (Arena *a = segment ? arena_of(as_segment(segment)) : nullptr) {
    m.chunk = a->chunks;
    m.bump = a->bump;
    m.large = a->largeCount;
  }
  return m;
}

void alloc_Release(void *segment, const AllocMark &mark) noexcept {
  MemorySegment *seg = as_segment(segment);
  Arena *a = seg ? arena_of(seg) : nullptr;
  if (!a) return;
  while (a->large && a->large->seq > mark.large) {
    Large *l = a->large;
    count_out(seg, a, l->data, l->data + 1);
    unlink_large(a, l);
    release_large(seg, l);
  }
  while (a->chunks && a->chunks != mark.chunk) {
    Chunk *c = a->chunks;
    count_out(seg, a, c->data, a->bump);
    a->chunks = c->next;
    release_chunk(seg, c);
    a->bump = a->chunks ? a->chunks->used : nullptr;
  }
  if (a->chunks) {
    count_out(seg, a, mark.bump, a->bump);
    ARENA_POISON(mark.bump, static_cast<size_t>(a->bump - mark.bump));
    a->bump = mark.bump;
    a->end = reinterpret_cast<char *>(a->chunks) + kChunkSize;
  } else {
    a->bump = a->end = nullptr;
  }
  if (seg->CurrentSize < seg->MinSize) seg->MinSize = seg->CurrentSize;
}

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
  if (injectedFault()) return nullptr;
  Arena *arena = arena_of(seg);
  void *p = nullptr;
  if (arena) {
    if (!(p = carve(seg, arena, n))) return nullptr;
  } else {
    AllocUnit *unit = static_cast<AllocUnit *>(seg->AllocFunction(n + kBlockExtra));
    if (!unit) return nullptr;
    AllocUnit **list = reinterpret_cast<AllocUnit **>(&seg->FirstBlock);
    AllocUnit *head = *list;
    unit->Size = n;
    unit->Next = head;
    unit->Prev = nullptr;
    if (head) head->Prev = unit;
    *list = unit;
    p = unit + 1;
  }
  seg->CurrentSize += n;
  if (seg->CurrentSize > seg->MaxSize) seg->MaxSize = seg->CurrentSize;
  net.add(n);
  gross.add(n + kGrossPerBlock);
  return p;
}

extern "C" void alloc_Free(void *p, void *segment) noexcept {
  MemorySegment *seg = as_segment(segment);
  if (!p || !seg) return;
  AllocUnit *unit = header_of(p);
  const uint64_t size = unit->Size;
  const bool carved = unit->Next == kTag, large = unit->Next == kLargeTag;
  if (carved || large) {
    Arena *a = arena_of(seg);
    if (!a || unit->Prev == kTag) return;
    unit->Prev = kTag;
    a->liveNet -= size;
    a->liveBlocks--;
    ARENA_POISON(p, size);
    if (large) {
      auto *l = reinterpret_cast<Large *>(reinterpret_cast<char *>(unit) - kLargeData);
      unlink_large(a, l);
      release_large(seg, l);
    }
  }
  seg->CurrentSize -= size;
  if (seg->CurrentSize < seg->MinSize) seg->MinSize = seg->CurrentSize;
  net.sub(size);
  gross.sub(size + kGrossPerBlock);
  if (carved || large) return;
  if (unit->Next) unit->Next->Prev = unit->Prev;
  if (unit->Prev)
    unit->Prev->Next = unit->Next;
  else
    *plain_list(seg) = unit->Next;
  seg->FreeFunction(unit);
}

void *alloc_Resize(void *p, size_t n, void *segment) noexcept {
  MemorySegment *seg = as_segment(segment);
  if (!p || !seg || n == 0 || n > SIZE_MAX - kBlockExtra || arena_of(seg) || seg->AllocFunction != std::malloc ||
      seg->FreeFunction != std::free)
    return nullptr;
  AllocUnit *unit = header_of(p);
  const uint64_t old = unit->Size;
  if (n > old && seg->Limit != 0 && (seg->CurrentSize > seg->Limit || n - old > seg->Limit - seg->CurrentSize))
    return nullptr;
  if (injectedFault()) return nullptr;
  auto *moved = static_cast<AllocUnit *>(std::realloc(unit, n + kBlockExtra));
  if (!moved) return nullptr;
  moved->Size = n;
  if (moved->Next) moved->Next->Prev = moved;
  if (moved->Prev)
    moved->Prev->Next = moved;
  else
    seg->FirstBlock = moved;
  seg->CurrentSize = seg->CurrentSize - old + n;
  if (seg->CurrentSize > seg->MaxSize) seg->MaxSize = seg->CurrentSize;
  if (seg->CurrentSize < seg->MinSize) seg->MinSize = seg->CurrentSize;
  if (n > old) {
    net.add(n - old);
    gross.add(n - old);
  } else {
    net.sub(old - n);
    gross.sub(old - n);
  }
  return moved + 1;
}

extern "C" void alloc_FreeSegment(void *segment) noexcept {
  MemorySegment *seg = as_segment(segment);
  if (!seg) return;
  release_plain(seg, plain_list(seg), nullptr);
  if (Arena *a = arena_of(seg)) {
    // The newest chunk stays for the segment's next blocks.
    net.sub(a->liveNet);
    gross.sub(a->liveNet + a->liveBlocks * kGrossPerBlock);
    a->liveNet = a->liveBlocks = 0;
    for (Large *l = a->large; l;) {
      Large *next = l->next;
      release_large(seg, l);
      l = next;
    }
    a->large = nullptr;
    if (Chunk *keep = a->chunks) {
      for (Chunk *c = keep->next; c;) {
        Chunk *next = c->next;
        release_chunk(seg, c);
        c = next;
      }
      keep->next = nullptr;
      a->bump = keep->used = keep->data;
      ARENA_POISON(a->bump, static_cast<size_t>(a->end - a->bump));
    }
  }
  seg->CurrentSize = 0;
  seg->MinSize = 0;
}

extern "C" void alloc_FinishSegment(void *segment) noexcept {
  MemorySegment *seg = as_segment(segment);
  if (!seg) return;
  alloc_FreeSegment(seg);
  if (Arena *a = arena_of(seg)) {
    if (a->chunks) release_chunk(seg, a->chunks);
    seg->FreeFunction(seg->FirstBlock);
  }
  seg->FreeFunction(seg);
  gross.sub(kGrossPerSegment);
}

extern "C" void alloc_Merge(void *dest, void *src) noexcept {
  MemorySegment *to = as_segment(dest);
  MemorySegment *from = as_segment(src);
  if (!to || !from || to == from) return;  // merging a segment into itself would make a cycle
  Arena *fromArena = arena_of(from);
  Arena *toArena = arena_of(to);
  if (fromArena && !toArena) {
    // The destination takes over the source's arena, its own blocks first in the plain list.
    AllocUnit *own = static_cast<AllocUnit *>(to->FirstBlock);
    AllocUnit *moved = fromArena->plain;
    fromArena->plain = own;
    join_lists(&fromArena->plain, moved);
    to->FirstBlock = from->FirstBlock;
  } else if (fromArena) {
    join_lists(&toArena->plain, fromArena->plain);
    // The chunk with more room stays the current one; the other's carved part is kept as used.
    if (fromArena->chunks) {
      Chunk *last = fromArena->chunks;
      while (last->next) last = last->next;
      const bool srcRoomier = !toArena->chunks || fromArena->end - fromArena->bump > toArena->end - toArena->bump;
      if (toArena->chunks) toArena->chunks->used = toArena->bump;
      fromArena->chunks->used = fromArena->bump;
      if (srcRoomier) {
        last->next = toArena->chunks;
        toArena->chunks = fromArena->chunks;
        toArena->bump = fromArena->bump;
        toArena->end = fromArena->end;
      } else {
        last->next = toArena->chunks->next;
        toArena->chunks->next = fromArena->chunks;
      }
    }
    if (fromArena->large) {
      Large *last = fromArena->large;
      while (last->next) last = last->next;
      last->next = toArena->large;
      if (toArena->large) toArena->large->prev = last;
      toArena->large = fromArena->large;
    }
    toArena->largeCount += fromArena->largeCount;
    toArena->liveNet += fromArena->liveNet;
    toArena->liveBlocks += fromArena->liveBlocks;
    from->FreeFunction(from->FirstBlock);
  } else {
    join_lists(plain_list(to), static_cast<AllocUnit *>(from->FirstBlock));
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
