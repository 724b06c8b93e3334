// Resizing a block of a segment in place of a new block and a copy.
#ifndef ORVELA_RUNTIME_ALLOC_RESIZE_H
#define ORVELA_RUNTIME_ALLOC_RESIZE_H

#include <cstddef>

// Gives the block [p] of [segment] the size [n] (not 0) with its first bytes kept, as many as
// both sizes have, the segment's and the process's counts changed by the difference: its
// address, which may differ from [p]. None, with the block as it was, when the
// segment's limit or its allocator refuse, and when the segment is an arena or allocates other
// than with the C library's malloc and free (only realloc can keep the pages: large blocks move
// without being copied).
void *alloc_Resize(void *p, size_t n, void *segment) noexcept;

#endif
