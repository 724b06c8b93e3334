/* Segment memory allocator: every block the interpreter uses belongs to a segment. */
#ifndef ORVELA_ALLOC_H
#define ORVELA_ALLOC_H

#include <stddef.h>
#include <stdint.h>

#include "orvela/ovapi.h"

OV_BEGIN_DECLS

typedef void *(*alloc_AllocFn)(size_t);
typedef void (*alloc_FreeFn)(void *);

/* Seven 64-bit words; itself obtained from AllocFunction. */
typedef struct MemorySegment {
  alloc_AllocFn AllocFunction;
  alloc_FreeFn FreeFunction;
  uint64_t Limit;       /* 0: no limit */
  uint64_t CurrentSize; /* net bytes now in the segment */
  uint64_t MaxSize;
  uint64_t MinSize;
  void *FirstBlock; /* newest block, head of the list */
} MemorySegment;

/* Header preceding every block (three words); the caller gets the address after it. */
typedef struct AllocUnit {
  uint64_t Size;
  struct AllocUnit *Next; /* allocated before this one */
  struct AllocUnit *Prev; /* allocated after this one */
} AllocUnit;

/* If free_fn is absent, alloc_fn is taken to be an existing MemorySegment* whose functions are used. */
OV_API void *alloc_InitSegment(void *(*alloc_fn)(size_t), void (*free_fn)(void *));
OV_API uint64_t alloc_SegmentLimit(void *segment, uint64_t new_limit);
OV_API void *alloc_Alloc(size_t n, void *segment);
OV_API void alloc_Free(void *p, void *segment);
OV_API void alloc_FreeSegment(void *segment);
OV_API void alloc_FinishSegment(void *segment);
OV_API void alloc_Merge(void *dest, void *src);
OV_API void alloc_MergeAndFinish(void *dest, void *src);
OV_API void alloc_GetStat(void *segment, uint64_t *max_size, uint64_t *min_size, uint64_t *cur_size);
OV_API void alloc_GlobalGetStat(uint64_t *max_net, uint64_t *min_net, uint64_t *max_bru, uint64_t *min_bru,
                                uint64_t *act_net, uint64_t *act_bru);
OV_API void alloc_InitStat(void);
/* There is no global allocator lock: this ends the process with status 63. */
OV_API void alloc_GlobalUseGlobalMutex(void);

OV_END_DECLS

#endif
