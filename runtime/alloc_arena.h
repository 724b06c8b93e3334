// Arena segments: segments that carve their blocks from large chunks. Every alloc_ operation
// works on them as on any segment (blocks released one by one are only marked; emptying the
// segment releases the chunks), and their statistics count each request as a plain segment
// does. A mark taken on an arena gives back, in one step, every block carved after it.
#ifndef ORVELA_RUNTIME_ALLOC_ARENA_H
#define ORVELA_RUNTIME_ALLOC_ARENA_H

#include <cstdint>

#include "orvela/alloc.h"

// An arena segment with the two functions; a plain segment when there is no room for the
// arena's state, none when there is none for the segment record.
void *alloc_InitArena(void *(*alloc_fn)(size_t), void (*free_fn)(void *)) noexcept;
bool alloc_IsArena(void *segment) noexcept;

// A point in an arena's carving: alloc_Release gives back every block carved after it.
// Marks are taken and released last first, with no merge into the arena in between; blocks
// merged in from plain segments stay.
struct AllocMark {
  void *chunk;
  char *bump;
  uint64_t large;
};
AllocMark alloc_Mark(void *segment) noexcept;
void alloc_Release(void *segment, const AllocMark &mark) noexcept;

#endif
