// The key index of associative arrays, beside the scan of their pairs that it stands in for.
//
// An associative array of a few pairs or more gets an index beside its alternating keys and
// values: an open-addressed table over the first occurrence of each key, its entries a pair
// number and bits of the key's hash in one word, hung off the array block (mem::keyIndexWord)
// and released with it. The array itself stays as modules see it.
//
// A hit is always checked against the real key in its slot. A miss is trusted only while the
// index is complete: built or last extended by keyInto for this very block and these bounds,
// under the option "compare" it was built for, in the current foreign-code epoch, and not marked
// stale since. Every other path that hands out element slots to be written marks the array's
// index stale (indexInto, firstElementSlot; an element only read keeps it); code outside the
// engine (modules, preprocessors, the embedding setters) advances the epoch, which makes every
// older index stale. While such code is on the stack, the command table is a copy, or executor
// hooks are installed, no index is used at all.
// A stale index is rebuilt whole at the next keyed access; an array whose keys the scan could not
// compare, or that holds keys bound to references, is scanned linearly until it changes.
#pragma once

#include <cstdint>

#include "exec/memory_inline.h"
#include "orvela/execute.h"

namespace keyindex {

constexpr uint8_t kStale = 0, kComplete = 1, kUnusable = 2;

// An entry of a table of 2^k entries: in its low k bits the pair number + 1 (0 for an empty
// entry), in the others the same bits of the high half of the key's hash. The low k bits of the
// hash place the entry.
struct Entry {
  uint32_t word;
};

// The head of an index; its entries follow it in the same block.
struct Index {
  Variable **elements; // the block and bounds the index describes
  int64_t low, high;
  uint64_t epoch;
  uint64_t pairs;     // pairs covered: every pair of the array while complete
  uint64_t used;      // entries filled
  uint64_t mask;      // entries - 1, a power of two less one
  int64_t undefPair;  // the first pair whose key is undef; -1 when there is none
  uint64_t hole;      // the empty entry where the key indexedFind last missed goes, + 1; 0 none
  uint32_t holeTag;   // that key's bits of its hash
  uint8_t state;
  uint8_t fold;
  Entry *entries() { return reinterpret_cast<Entry *>(this + 1); }
};
static_assert(sizeof(Index) % alignof(Entry) == 0, "the entries follow the head");

inline Index *indexOf(const Variable *array) { return static_cast<Index *>(mem::keyIndexWord(array)); }

// An element slot of [array] was handed out to be written: its keys may change.
inline void markStale(const Variable *array) {
  if (Index *x = indexOf(array)) x->state = kStale;
}

// Keys of associative arrays: equal when both undef, or of one type with equal values.
// Returns 1 equal, 0 different, -1 a type that cannot be compared.
int compareKeys(const Variable *a, const Variable *b, bool fold);

// The value slot of the first pair of the associative array [v] whose key equals [key], or none
// in [*found], by a scan of the pairs. False when a key cannot be compared.
bool findKey(Variable *v, Variable *key, bool fold, int64_t limit, Variable ***found);

// The complete index of the associative array [v] for looking up [key] with letters folded as
// [fold] says, built anew when stale; none when the array is to be scanned.
Index *completeIndex(ExecuteObject *pEo, Variable *v, const Variable *key, bool fold);

// How many indexes were built whole so far, by all threads.
uint64_t buildCount();

// The value slot of the first pair whose key equals [key], by the complete index [x] of [v];
// none when the key is missing. With ORVELA_CHECK_KEYS set, the scan must agree (or the process
// stops).
Variable **indexedFind(Index *x, Variable *v, Variable *key, bool fold, int64_t limit);

// keyInto is about to append a pair to [v]: the index is stale until appended() enters it.
inline void appending(Index *x) { x->state = kStale; }

// The pair just appended at the top of [v], whose key is the one indexedFind last missed, joins
// the index, which then describes the grown array; an index that cannot grow is dropped.
void appended(MemoryObject *pMo, Variable *v, Index *x, bool fold);

} // namespace keyindex
