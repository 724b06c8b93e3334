// The C library's allocator in the form the configuration and the log take from their owner
// (with the owner's data word, unused here): what they use when the owner gives none.
#ifndef ORVELA_RUNTIME_SYSTEM_ALLOC_H
#define ORVELA_RUNTIME_SYSTEM_ALLOC_H

#include <cstddef>
#include <cstdlib>

namespace sysalloc {

inline void *allocate(size_t n, void *) { return std::malloc(n); }
inline void release(void *p, void *) { std::free(p); }

} // namespace sysalloc

#endif
