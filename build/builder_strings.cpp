// The string table of the built code: entries of an 8-byte length, the bytes and a zero byte,
// each string stored once. Equal strings are found through a hash kept beside the table while a
// build runs, so building stays linear however many strings the program has.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "build/builder_internal.h"
#include "orvela/alloc.h"
#include "orvela/analyser.h"
#include "orvela/builder.h"
#include "orvela/report.h"

namespace build {

namespace {

thread_local BuildContext *current = nullptr;

constexpr uint64_t kFirstCapacity = 64;

[[noreturn]] void tableOverflow() noexcept {
  std::fputs("String table build up. Internal error!\n", stderr);
  std::exit(2000);
}

uint64_t hashBytes(const unsigned char *bytes, uint64_t length) noexcept {
  uint64_t h = 14695981039346656037ull ^ length; // FNV-1a, seeded with the length
  for (uint64_t i = 0; i < length; ++i) {
    h ^= bytes[i];
    h *= 1099511628211ull;
  }
  return h ^ (h >> 29);
}

bool sameString(const unsigned char *table, uint64_t index, const char *bytes, uint64_t length) noexcept {
  return code_StringLength(table, index) == length && (length == 0 || std::memcmp(table + index, bytes, length) == 0);
}

void releaseSlots(StringHash &h) noexcept {
  if (h.slots) alloc_Free(h.slots, h.segment);
  h.slots = nullptr;
  h.capacity = 0;
  h.count = 0;
}

// Puts an index into free room of the slots (the caller keeps the load below one half).
void place(StringHash &h, uint64_t index, uint64_t hash) noexcept {
  uint64_t mask = h.capacity - 1;
  for (uint64_t i = hash & mask;; i = (i + 1) & mask) {
    if (!h.slots[i].index) {
      h.slots[i] = {index, hash};
      ++h.count;
      return;
    }
  }
}

// Makes room for one more entry; false (hashing off) when memory runs out.
bool reserve(StringHash &h, void *segment) noexcept {
  if (h.off) return false;
  if ((h.count + 1) * 2 <= h.capacity) return true;
  uint64_t capacity = h.capacity ? h.capacity * 2 : kFirstCapacity;
  // The slots stay in one segment: a build whose segment changed scans instead.
  auto *slots = static_cast<StringHash::Slot *>(
      (h.slots && h.segment != segment) || capacity > SIZE_MAX / sizeof(StringHash::Slot)
          ? nullptr
          : alloc_Alloc(capacity * sizeof(StringHash::Slot), segment));
  if (!slots) {
    releaseSlots(h);
    h.off = true;
    return false;
  }
  std::memset(slots, 0, capacity * sizeof(StringHash::Slot));
  h.segment = segment;
  StringHash::Slot *old = h.slots;
  uint64_t oldCapacity = h.capacity;
  h.slots = slots;
  h.capacity = capacity;
  h.count = 0;
  for (uint64_t i = 0; i < oldCapacity; ++i)
    if (old[i].index) place(h, old[i].index, old[i].hash);
  if (old) alloc_Free(old, segment);
  return true;
}

// Brings the hash up to date with the used part of the table; false when hashing is off.
bool catchUp(StringHash &h, BuildObject *b) noexcept {
  if (h.off) return false;
  if (h.table != b->StringTable || h.indexedUpTo > b->StringTableUsed) {
    releaseSlots(h); // another table than the one hashed: start again
    h.table = b->StringTable;
    h.indexedUpTo = 0;
  }
  const unsigned char *t = b->StringTable;
  while (h.indexedUpTo < b->StringTableUsed) {
    uint64_t index = h.indexedUpTo + CODE_STRING_HEADER;
    uint64_t length = code_StringLength(t, index);
    if (!reserve(h, b->Segment)) return false;
    place(h, index, hashBytes(t + index, length));
    h.indexedUpTo += CODE_STRING_ENTRY_BYTES(length);
  }
  return true;
}

// The index of an equal stored string by walking the used table, or 0.
uint64_t scan(const BuildObject *b, const char *bytes, uint64_t length) noexcept {
  const unsigned char *t = b->StringTable;
  for (uint64_t offset = 0; offset < b->StringTableUsed;) {
    uint64_t index = offset + CODE_STRING_HEADER;
    uint64_t stored = code_StringLength(t, index);
    if (sameString(t, index, bytes, length)) return index;
    offset += CODE_STRING_ENTRY_BYTES(stored);
  }
  return 0;
}

} // namespace

BuildContext *currentContext(const BuildObject *pBuild) noexcept {
  for (BuildContext *c = current; c; c = c->previous)
    if (c->build == pBuild) return c;
  return nullptr;
}

ContextScope::ContextScope(BuildObject *pBuild) noexcept {
  context_.build = pBuild;
  context_.previous = current;
  current = &context_;
}

ContextScope::~ContextScope() {
  releaseSlots(context_.strings);
  current = context_.previous;
}

} // namespace build

extern "C" OV_API uint64_t build_StringIndex(BuildObject *pBuild, const char *bytes, uint64_t length) noexcept {
  if (!pBuild) return 0;
  if (!bytes && length) build::tableOverflow();
  build::BuildContext *context = build::currentContext(pBuild);
  build::StringHash *hash = context && build::catchUp(context->strings, pBuild) ? &context->strings : nullptr;
  uint64_t h = 0;
  if (hash) {
    h = build::hashBytes(reinterpret_cast<const unsigned char *>(bytes), length);
    uint64_t mask = hash->capacity - 1;
    for (uint64_t i = h & mask; hash->capacity && hash->slots[i].index; i = (i + 1) & mask)
      if (hash->slots[i].hash == h && build::sameString(pBuild->StringTable, hash->slots[i].index, bytes, length))
        return hash->slots[i].index;
  } else if (uint64_t found = build::scan(pBuild, bytes, length)) {
    return found;
  }
  // A new entry; the room test is written so that a huge length cannot wrap around.
  const uint64_t size = pBuild->StringTableSize, used = pBuild->StringTableUsed;
  const uint64_t room = size >= used ? size - used : 0;
  if (!pBuild->StringTable || room < 9 || length > room - 9) build::tableOverflow();
  uint64_t index = code_PutString(pBuild->StringTable, pBuild->StringTableUsed, bytes, length);
  pBuild->StringTableUsed += CODE_STRING_ENTRY_BYTES(length);
  if (hash && build::reserve(*hash, pBuild->Segment)) {
    build::place(*hash, index, h);
    hash->indexedUpTo = pBuild->StringTableUsed;
  }
  return index;
}

extern "C" OV_API void build_AllocateStringTable(BuildObject *pBuild, int *error) noexcept {
  if (error) *error = 0;
  if (!pBuild) return;
  int64_t wanted = pBuild->Analyser ? pBuild->Analyser->StringTableSize : 0;
  uint64_t size = wanted > 0 ? static_cast<uint64_t>(wanted) : 1;
  pBuild->StringTableUsed = 0;
  pBuild->StringTable = nullptr;
  if (size <= SIZE_MAX)
    pBuild->StringTable = static_cast<unsigned char *>(alloc_Alloc(static_cast<size_t>(size), pBuild->Segment));
  if (!pBuild->StringTable) {
    pBuild->StringTableSize = 0;
    if (error) *error = OV_ERR_NO_MEMORY;
    return;
  }
  std::memset(pBuild->StringTable, 0, static_cast<size_t>(size));
  pBuild->StringTableSize = size;
}
