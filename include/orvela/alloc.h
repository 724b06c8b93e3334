/* Segment memory allocator: every block the interpreter uses belongs to a segment, so that a
   whole phase of work is released with one call while single blocks can still go back early. */
#ifndef ORVELA_ALLOC_H
#define ORVELA_ALLOC_H

#include <stddef.h>
#include <stdint.h>

#include "orvela/ovapi.h"


OV_BEGIN_DECLS

typedef void *(*alloc_AllocFn)(size_t);
typedef void (*alloc_FreeFn)(void *);

/* A segment: seven 64-bit words, itself obtained from AllocFunction. */
typedef struct MemorySegment {
  alloc_AllocFn AllocFunction; /* takes a byte count, returns memory or none */
  alloc_FreeFn FreeFunction;   /* takes a pointer obtained from AllocFunction */
  uint64_t Limit;              /* most net bytes the segment hands out; 0: no limit */
  uint64_t CurrentSize;        /* sum of the asked sizes of the blocks now in the segment */
  uint64_t MaxSize;            /* highest CurrentSize since creation or the last alloc_GetStat */
  uint64_t MinSize;            /* lowest CurrentSize after a release since then */
  void *FirstBlock;            /* newest block (an AllocUnit), head of the block list */
} MemorySegment;

/* Header preceding every block (three words); the caller gets the address just after it. The
   block asked from AllocFunction is the header, the asked size and one spare byte (size + 25). */
typedef struct AllocUnit {
  uint64_t Size;          /* the size the caller asked for */
  struct AllocUnit *Next; /* allocated before this one (towards the tail), or none */
  struct AllocUnit *Prev; /* allocated after this one (towards the head), or none */
} AllocUnit;

/* Creates an empty segment with no limit using [alloc_fn] and [free_fn]. If [free_fn] is none,
   [alloc_fn] is taken to be an existing MemorySegment* whose two functions the new segment uses.
   Returns the segment or none when the record cannot be allocated. */
OV_API void *alloc_InitSegment(void *(*alloc_fn)(size_t), void (*free_fn)(void *)) OV_NOEXCEPT;
/* Sets the segment's limit (0 removes it) and returns the previous one (0 for no segment). */
OV_API uint64_t alloc_SegmentLimit(void *segment, uint64_t new_limit) OV_NOEXCEPT;
/* Allocates [n] bytes in [segment]. None for n = 0, for a request that would take CurrentSize
   above the limit (reaching it exactly is allowed), or when the allocation function fails. */
OV_API void *alloc_Alloc(size_t n, void *segment) OV_NOEXCEPT;
/* Releases one block of [segment]; nothing happens if either argument is none. */
OV_API void alloc_Free(void *p, void *segment) OV_NOEXCEPT;
/* Releases all blocks; the segment stays usable. */
OV_API void alloc_FreeSegment(void *segment) OV_NOEXCEPT;
/* Releases all blocks and the segment record; nothing happens for none. */
OV_API void alloc_FinishSegment(void *segment) OV_NOEXCEPT;
/* Moves all blocks (and their size) of [src] to [dest]; [src] is left empty and usable. */
OV_API void alloc_Merge(void *dest, void *src) OV_NOEXCEPT;
/* alloc_Merge, then alloc_FinishSegment on [src]. */
OV_API void alloc_MergeAndFinish(void *dest, void *src) OV_NOEXCEPT;
/* Hands out MaxSize, MinSize and CurrentSize to the places given (each may be none); afterwards
   MaxSize and MinSize equal CurrentSize, so the next query reports the range since this one. */
OV_API void alloc_GetStat(void *segment, uint64_t *max_size, uint64_t *min_size, uint64_t *cur_size) OV_NOEXCEPT;
/* Hands out the process-wide counters to the places given (each may be none); afterwards the
   net maximum and minimum equal the net size and the gross ones the gross size. Net bytes are
   the asked sizes; gross bytes add 31 per block and 56 per segment record. */
OV_API void alloc_GlobalGetStat(uint64_t *max_net, uint64_t *min_net, uint64_t *max_bru, uint64_t *min_bru,
                                uint64_t *act_net, uint64_t *act_bru) OV_NOEXCEPT;
/* Sets all six process-wide counters to 0. */
OV_API void alloc_InitStat(void) OV_NOEXCEPT;
/* There is no global allocator lock: this ends the process with exit status 63. */
OV_API void alloc_GlobalUseGlobalMutex(void) OV_NOEXCEPT;

OV_END_DECLS

#endif
