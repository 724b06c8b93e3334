// The key index of associative arrays (see keyindex.h), and the scan of the pairs it stands in
// for.
#include "exec/keyindex.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "orvela/alloc.h"
#include "exec/eval_internal.h"
#include "modules/exec_support.h"

namespace keyindex {

namespace {

Variable *keyValue(Variable *p, int64_t limit) {
  int64_t steps = 0;
  while (p && p->Type == VTYPE_REF && ++steps <= limit) p = *p->Value.Target;
  if (p && p->Type == VTYPE_REF) return p; // too long a chain: compared as a reference (error)
  return mem::selfOrRealUndef(p);
}

std::atomic<uint64_t> foreignEpoch{1};
std::atomic<uint64_t> builds{0};
thread_local int foreignDepth = 0;

constexpr uint64_t kMinPairs = 8;
constexpr uint64_t kMaxPairs = uint64_t{1} << 30; // tables of at most 2^31 entries: hash bits stay

bool checkingKeys() {
  static const bool on = [] {
    const char *e = std::getenv("ORVELA_CHECK_KEYS");
    return e && *e && std::strcmp(e, "0") != 0;
  }();
  return on;
}

// Code outside the engine may run in between, or is running: command functions of a copied
// table, executor hooks, or a module or preprocessor below on the stack.
bool foreignCodePossible(const ExecuteObject *pEo) {
  if (foreignDepth || pEo->CommandTableCopied) return true;
  return execute_Hook<EXECUTE_HOOK_BEFORE_COMMAND>(pEo) || execute_Hook<EXECUTE_HOOK_AFTER_COMMAND>(pEo) ||
         execute_Hook<EXECUTE_HOOK_FUNCTION_ENTRY>(pEo) || execute_Hook<EXECUTE_HOOK_FUNCTION_EXIT>(pEo);
}

uint64_t pairCount(const Variable *v) {
  return v->HighBound > v->LowBound
             ? (static_cast<uint64_t>(v->HighBound) - static_cast<uint64_t>(v->LowBound) + 1) / 2
             : 0;
}

inline uint64_t mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  return h ^ (h >> 33);
}

// Letters A to Z of the eight bytes in [w] made small.
inline uint64_t foldWord(uint64_t w) {
  constexpr uint64_t high = 0x8080808080808080ULL;
  const uint64_t set = w | high; // no borrow crosses a byte below
  const uint64_t upper = (set - 0x4141414141414141ULL) & ~(set - 0x5b5b5b5b5b5b5b5bULL) & ~w & high;
  return w | (upper >> 2);
}

uint64_t bytesHash(const unsigned char *b, uint64_t size, bool fold) {
  uint64_t x = 0xcbf29ce484222325ULL ^ (size * 0x9e3779b97f4a7c15ULL);
  uint64_t w = 0;
  for (; size >= 8; b += 8, size -= 8) {
    std::memcpy(&w, b, 8);
    if (fold) w = foldWord(w);
    x = (x ^ w) * 0x100000001b3ULL;
    x ^= x >> 32;
  }
  if (size >= 4) { // the last one to seven bytes: two words of four that may overlap
    uint32_t low = 0, high = 0;
    std::memcpy(&low, b, 4);
    std::memcpy(&high, b + size - 4, 4);
    w = low | static_cast<uint64_t>(high) << 32;
  } else if (size) {
    w = b[0] | static_cast<uint64_t>(b[size / 2]) << 8 | static_cast<uint64_t>(b[size - 1]) << 16;
  }
  if (size) {
    if (fold) w = foldWord(w);
    x = (x ^ w) * 0x100000001b3ULL;
  }
  return x;
}

// Whether the [n] bytes at [a] and [b] are the same; short keys are compared in a few loads.
bool sameBytes(const unsigned char *a, const unsigned char *b, uint64_t n) {
  if (n >= 4 && n <= 8) {
    uint32_t a0 = 0, a1 = 0, b0 = 0, b1 = 0;
    std::memcpy(&a0, a, 4);
    std::memcpy(&b0, b, 4);
    std::memcpy(&a1, a + n - 4, 4);
    std::memcpy(&b1, b + n - 4, 4);
    return a0 == b0 && a1 == b1;
  }
  return n == 0 || std::memcmp(a, b, n) == 0;
}

// The hash of a key that compareKeys can match; false for a key that can never match anything
// (a double NaN). Keys of different types hash apart; equal keys (letters folded with [fold])
// hash alike.
bool keyHash(const Variable *key, bool fold, uint64_t *hash) {
  uint64_t h = 0;
  switch (key->Type) {
    case VTYPE_LONG: h = static_cast<uint64_t>(key->Value.Long) ^ 0x1000; break;
    case VTYPE_DOUBLE: {
      double d = key->Value.Double;
      if (d != d) return false;
      if (d == 0) d = 0; // -0.0 equals 0.0
      uint64_t bits = 0;
      std::memcpy(&bits, &d, sizeof bits);
      h = bits ^ 0x2000;
      break;
    }
    default: h = bytesHash(key->Value.Bytes, key->Size, fold); break; // a string
  }
  *hash = mix(h);
  return true;
}

// The bits of [hash] an entry of [x] holds.
inline uint32_t tagOf(const Index *x, uint64_t hash) {
  return static_cast<uint32_t>(hash >> 32) & ~static_cast<uint32_t>(x->mask);
}

// The entry position of [key] with [hash]: its pair's entry, or the empty entry that ends the
// probe.
Entry *probe(Index *x, Variable **elements, const Variable *key, uint64_t hash, bool fold) {
  Entry *entries = x->entries();
  const auto low = static_cast<uint32_t>(x->mask);
  const uint32_t tag = tagOf(x, hash);
  for (uint64_t i = hash & x->mask;; i = (i + 1) & x->mask) {
    Entry *e = &entries[i];
    const uint32_t word = e->word;
    if (!word) return e;
    if ((word & ~low) == tag && compareKeys(key, elements[2 * ((word & low) - 1)], fold) == 1) return e;
  }
}

// Enters pair [pair] (whose key is plain) unless an earlier pair has an equal key; the table has
// room for it.
void enterPair(Index *x, Variable **elements, uint64_t pair, bool fold) {
  Variable *key = elements[2 * pair];
  if (!key || key->Type == VTYPE_UNDEF) {
    if (x->undefPair < 0) x->undefPair = static_cast<int64_t>(pair);
    return;
  }
  uint64_t h = 0;
  if (!keyHash(key, fold, &h)) return;
  Entry *e = probe(x, elements, key, h, fold);
  if (e->word) return; // the first occurrence stays
  e->word = tagOf(x, h) | static_cast<uint32_t>(pair + 1);
  ++x->used;
}

// A key the index can stand for: none, undef, or a long, double or string on no reference chain.
bool plainKey(const Variable *k) {
  if (!k || k->Type == VTYPE_UNDEF) return true;
  if (k->Prev) return false;
  return k->Type == VTYPE_LONG || k->Type == VTYPE_DOUBLE || k->Type == VTYPE_STRING;
}

// A key the index can look up: undef, or a long, double or string.
bool indexableKey(const Variable *k) {
  return !k || k->Type == VTYPE_LONG || k->Type == VTYPE_DOUBLE || k->Type == VTYPE_STRING;
}

// A table of [n] entries holds [used] of them while at most four fifths full: probes stay short,
// and the table small enough to stay in the cache longer.
bool roomFor(uint64_t used, uint64_t n) { return 5 * used <= 4 * n; }

uint64_t entriesFor(uint64_t pairs) {
  uint64_t n = 16;
  while (!roomFor(pairs + 1, n)) n *= 2;
  return n;
}

// An empty index table of [n] entries for [v], replacing the one it has; none without memory.
Index *freshIndex(MemoryObject *pMo, Variable *v, uint64_t n) {
  Index *x = indexOf(v);
  if (!x || x->mask + 1 != n) {
    if (x) alloc_Free(x, pMo->Segment);
    mem::setKeyIndexWord(v, nullptr);
    x = static_cast<Index *>(alloc_Alloc(sizeof(Index) + n * sizeof(Entry), pMo->Segment));
    if (!x) return nullptr;
    mem::setKeyIndexWord(v, x);
    x->mask = n - 1;
  }
  std::memset(static_cast<void *>(x->entries()), 0, n * sizeof(Entry));
  x->used = 0;
  x->undefPair = -1;
  x->hole = 0;
  return x;
}

void describe(Index *x, const Variable *v, bool fold, uint8_t state) {
  x->elements = v->Value.Elements;
  x->low = v->LowBound;
  x->high = v->HighBound;
  x->epoch = foreignEpoch.load(std::memory_order_relaxed);
  x->pairs = pairCount(v);
  x->fold = fold;
  x->state = state;
}

bool describes(const Index *x, const Variable *v, bool fold) {
  return x->elements == v->Value.Elements && x->low == v->LowBound && x->high == v->HighBound &&
         x->fold == fold && x->epoch == foreignEpoch.load(std::memory_order_relaxed);
}

// The checking mode: the scan must give what the index gave.
void checkIndexed(Variable *v, Variable *key, bool fold, int64_t limit, Variable **indexed) {
  Variable **scanned = nullptr;
  if (findKey(v, key, fold, limit, &scanned) && scanned == indexed) return;
  std::fprintf(stderr, "key index disagrees with the scan: pair %lld by the index, %lld by the scan\n",
               indexed ? static_cast<long long>((indexed - v->Value.Elements) / 2) : -1LL,
               scanned ? static_cast<long long>((scanned - v->Value.Elements) / 2) : -1LL);
  std::abort();
}

} // namespace

int compareKeys(const Variable *a, const Variable *b, bool fold) {
  if (!a || !b) return !a && !b;
  if (a->Type != b->Type) return 0;
  switch (a->Type) {
    case VTYPE_LONG: return a->Value.Long == b->Value.Long;
    case VTYPE_DOUBLE: return a->Value.Double == b->Value.Double;
    case VTYPE_STRING: {
      if (a->Size != b->Size) return 0;
      if (!fold) return sameBytes(a->Value.Bytes, b->Value.Bytes, a->Size);
      for (uint64_t i = 0; i < a->Size; ++i) {
        unsigned char x = a->Value.Bytes[i], y = b->Value.Bytes[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return 0;
      }
      return 1;
    }
    case VTYPE_ARRAY: return 0;
    default: return -1;
  }
}

// The usual keys (strings compared with their letter case, and longs) are matched by a tight
// loop that agrees with compareKeys.
bool findKey(Variable *v, Variable *key, bool fold, int64_t limit, Variable ***found) {
  *found = nullptr;
  Variable **elements = v->Value.Elements;
  const uint64_t pairs = pairCount(v);
  const auto general = [&](uint64_t i) {
    const int same = compareKeys(key, keyValue(elements[2 * i], limit), fold);
    if (same > 0) *found = &elements[2 * i + 1];
    return same;
  };
  if (key && key->Type == VTYPE_STRING && !fold && key->Size) {
    const uint64_t size = key->Size;
    const unsigned char *bytes = key->Value.Bytes;
    const unsigned char last = bytes[size - 1];
    for (uint64_t i = 0; i < pairs; ++i) {
      const Variable *e = elements[2 * i];
      if (!e) continue; // undef never equals a string
      if (e->Type == VTYPE_STRING) {
        if (e->Size == size && e->Value.Bytes[size - 1] == last && std::memcmp(e->Value.Bytes, bytes, size) == 0) {
          *found = &elements[2 * i + 1];
          return true;
        }
        continue;
      }
      if (e->Type != VTYPE_REF) continue; // other types never equal a string
      const int same = general(i);
      if (same < 0) return false;
      if (same) return true;
    }
    return true;
  }
  if (key && key->Type == VTYPE_LONG) {
    const int64_t value = key->Value.Long;
    for (uint64_t i = 0; i < pairs; ++i) {
      const Variable *e = elements[2 * i];
      if (!e) continue;
      if (e->Type == VTYPE_LONG) {
        if (e->Value.Long == value) {
          *found = &elements[2 * i + 1];
          return true;
        }
        continue;
      }
      if (e->Type != VTYPE_REF) continue;
      const int same = general(i);
      if (same < 0) return false;
      if (same) return true;
    }
    return true;
  }
  for (uint64_t i = 0; i < pairs; ++i) {
    const int same = general(i);
    if (same < 0) return false;
    if (same) return true;
  }
  return true;
}

Index *completeIndex(ExecuteObject *pEo, Variable *v, const Variable *key, bool fold) {
  if (!indexableKey(key) || foreignCodePossible(pEo)) return nullptr;
  Index *x = indexOf(v);
  if (x && x->state != kStale && describes(x, v, fold)) return x->state == kComplete ? x : nullptr;
  if (x && x->state == kUnusable && x->elements == v->Value.Elements && x->low == v->LowBound &&
      v->HighBound >= x->high && x->fold == fold && x->epoch == foreignEpoch.load(std::memory_order_relaxed)) {
    // Grown at the top by keyInto alone (anything else marks the index stale): the key that made
    // it unusable is still there.
    x->high = v->HighBound;
    return nullptr;
  }
  const uint64_t pairs = pairCount(v);
  if (!x && pairs < kMinPairs) return nullptr;
  if (pairs > kMaxPairs) return nullptr;
  if (!(x = freshIndex(pEo->Memory, v, entriesFor(pairs)))) return nullptr;
  builds.fetch_add(1, std::memory_order_relaxed);
  // A statement may hold an element slot of [v] handed out before (LET h[0] = h{k}) and write it
  // once this evaluation is done: advancing the slot generation makes it form the slot again,
  // which marks this index stale before the write.
  execute_SlotsMoved();
  Variable **elements = v->Value.Elements;
  uint8_t state = kComplete;
  for (uint64_t i = 0; i < pairs; ++i) {
    if (!plainKey(elements[2 * i])) {
      state = kUnusable;
      break;
    }
    enterPair(x, elements, i, fold);
  }
  describe(x, v, fold, state);
  return state == kComplete ? x : nullptr;
}

uint64_t buildCount() { return builds.load(std::memory_order_relaxed); }

void appended(MemoryObject *pMo, Variable *v, Index *x, bool fold) {
  const uint64_t pairs = pairCount(v);
  const uint64_t hole = x->hole;
  x->hole = 0;
  if (!roomFor(pairs, x->mask + 1)) {
    // A table twice the size (its entries hold a bit less of the hashes) filled anew from the
    // pairs in order, the new one included: the keys are read one after the other.
    const uint64_t n = entriesFor(pairs);
    auto *bigger = pairs <= kMaxPairs
                       ? static_cast<Index *>(alloc_Alloc(sizeof(Index) + n * sizeof(Entry), pMo->Segment))
                       : nullptr;
    alloc_Free(x, pMo->Segment);
    mem::setKeyIndexWord(v, bigger);
    if (!bigger) return;
    *bigger = Index{};
    bigger->mask = n - 1;
    std::memset(static_cast<void *>(bigger->entries()), 0, n * sizeof(Entry));
    bigger->undefPair = -1;
    for (uint64_t i = 0; i < pairs; ++i) enterPair(bigger, v->Value.Elements, i, fold);
    describe(bigger, v, fold, kComplete);
    return;
  }
  if (hole) {
    x->entries()[hole - 1].word = x->holeTag | static_cast<uint32_t>(pairs);
    ++x->used;
  } else {
    enterPair(x, v->Value.Elements, pairs - 1, fold);
  }
  describe(x, v, fold, kComplete);
}

Variable **indexedFind(Index *x, Variable *v, Variable *key, bool fold, int64_t limit) {
  Variable **elements = v->Value.Elements;
  Variable **found = nullptr;
  x->hole = 0;
  if (!key) {
    if (x->undefPair >= 0) found = &elements[2 * x->undefPair + 1];
  } else if (uint64_t h = 0; keyHash(key, fold, &h)) {
    Entry *e = probe(x, elements, key, h, fold);
    if (e->word) {
      found = &elements[2 * ((e->word & static_cast<uint32_t>(x->mask)) - 1) + 1];
    } else {
      x->hole = static_cast<uint64_t>(e - x->entries()) + 1;
      x->holeTag = tagOf(x, h);
    }
  }
  if (checkingKeys()) checkIndexed(v, key, fold, limit, found);
  return found;
}

} // namespace keyindex

namespace evalint {

void ForeignCall::enter() { ++keyindex::foreignDepth; }

void ForeignCall::leave() {
  --keyindex::foreignDepth;
  keyindex::foreignEpoch.fetch_add(1, std::memory_order_relaxed);
}

void foreignCodeRan() { keyindex::foreignEpoch.fetch_add(1, std::memory_order_relaxed); }

} // namespace evalint
