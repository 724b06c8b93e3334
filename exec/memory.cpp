// Variable memory: records by size class recycled through free lists, mortal lists of
// temporaries, reference chains, and arrays that grow in both directions.
#include "orvela/report.h"
#include "orvela/variable.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "orvela/alloc.h"
#include "exec/memory_inline.h"
#include "runtime/alloc_resize.h"

namespace {

static_assert(sizeof(Variable) == 56, "a variable record is seven words");
static_assert(sizeof(VariableValue) == 8, "the value word is one word");

constexpr uint64_t kStringClassSizes[] = {32, 64, 128, 256, 512, 1024};
constexpr uint64_t kSlot = sizeof(Variable *);
constexpr uint64_t kMaxSlots = UINT64_MAX / kSlot / 2; // keeps byte counts and doubling in range

inline int listOf(int type_class) { return type_class < MEMORY_FIRST_REGISTERED_CLASS ? 0 : type_class; }

inline Variable **slotOf(void *p) { return static_cast<Variable **>(p); }

// A record that lives in a slot may carry a reference chain in its Prev; a mortal's Prev is a
// list link instead. A reference with a Next is a member of somebody's chain; one without Next
// but with Prev heads the references that point at its own slot (while REF rebinds it).
inline bool hasChain(const Variable *p) {
  return p->State != VSTATE_MORTAL && p->State != VSTATE_FREE && p->Prev != nullptr &&
         (p->Type != VTYPE_REF || p->Next == nullptr);
}

inline bool isChainedRef(const Variable *p) {
  return p->Type == VTYPE_REF && p->State != VSTATE_MORTAL && p->State != VSTATE_FREE && p->Next != nullptr;
}

using mem::initRecord;

// Number of slots of bounds low..high; 0 when the range is empty or too large to allocate.
uint64_t slotCount(int64_t low, int64_t high) {
  if (high < low) return 0;
  const uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low);
  return span < kMaxSlots ? span + 1 : 0;
}

// Whether an array may have the bounds low..high: at least one slot, or none at all when high
// is low - 1 (a program without global variables still has its array of them).
bool boundsOk(int64_t low, int64_t high) {
  return slotCount(low, high) || (low > INT64_MIN && high == low - 1);
}

// The block of an array: spare slots in front, the key-index word (mem::keyIndexWord), one
// header word holding the count of spare front slots, the elements from Value.Elements on, spare
// slots behind; Size is the byte size of the whole block. Room on both sides lets an array grow
// towards lower and higher indices alike in amortised constant time.
constexpr uint64_t kHeadWords = mem::kArrayHeadWords;

inline uint64_t frontRoom(Variable *const *elements) {
  uint64_t f = 0;
  std::memcpy(&f, elements - 1, sizeof f);
  return f;
}

inline void setFrontRoom(Variable **elements, uint64_t f) { std::memcpy(elements - 1, &f, sizeof f); }

inline Variable **blockOf(const Variable *array) {
  return array->Value.Elements - kHeadWords - frontRoom(array->Value.Elements);
}

// Takes a reference out of the chain it belongs to: its predecessor skips to its successor.
void unlinkRef(Variable *r) {
  Variable *pred = r->Next;
  Variable **succ_slot = slotOf(r->Prev);
  if (pred) pred->Prev = succ_slot;
  if (succ_slot && *succ_slot) (*succ_slot)->Next = pred;
  r->Next = nullptr;
  r->Prev = nullptr;
}

// Points every reference of the chain that starts at [first] (a slot or none) at [target].
void retarget(void *first, Variable **target) {
  for (Variable **q = slotOf(first); q && *q; q = slotOf((*q)->Prev)) (*q)->Value.Target = target;
}

// Slots [slots, slots + n) received elements from other addresses: keep the chains that go
// through them valid. Links from predecessors to moved references are fixed first, so that the
// chain walks of the second pass read only current slots.
void fixMovedSlots(Variable **slots, uint64_t n) {
  // Most arrays hold no record on a chain: one pass over the records finds that out, four
  // records at a time while the slots hold records.
  const auto links = [](const Variable *e) {
    return reinterpret_cast<uintptr_t>(e->Next) | reinterpret_cast<uintptr_t>(e->Prev);
  };
  uint64_t first = 0;
  for (; first + 4 <= n; first += 4) {
    Variable *const *q = slots + first;
    if (!q[0] || !q[1] || !q[2] || !q[3] || (links(q[0]) | links(q[1]) | links(q[2]) | links(q[3]))) break;
  }
  while (first < n && !(slots[first] && links(slots[first]))) ++first;
  slots += first;
  n -= first;
  for (uint64_t k = 0; k < n; ++k) {
    Variable *e = slots[k];
    if (e && isChainedRef(e)) e->Next->Prev = &slots[k];
  }
  for (uint64_t k = 0; k < n; ++k) {
    Variable *e = slots[k];
    if (e && hasChain(e)) retarget(e->Prev, &slots[k]);
  }
}

// Gives back a record whose chain, if any, has been dealt with and whose elements are gone.
void freeRecord(MemoryObject *pMo, Variable *p) {
  if (p->SizeClass == MEMORY_CLASS_EXACT) {
    if (p->Type == VTYPE_ARRAY && p->Value.Elements) alloc_Free(mem::keyIndexWord(p), pMo->Segment);
    alloc_Free(p->Type == VTYPE_ARRAY && p->Value.Elements ? static_cast<void *>(blockOf(p)) : p->Value.Pointer,
               pMo->Segment);
    alloc_Free(p, pMo->Segment);
    return;
  }
  if (p->SizeClass >= MEMORY_CLASS_COUNT) return; // not one of ours; leave it to the segment
  Variable **head = &pMo->FreeLists[listOf(p->SizeClass)];
  p->Next = *head;
  p->Prev = nullptr;
  p->State = VSTATE_FREE;
  *head = p;
}

// Records of the classes below 255 never go back to the segment one by one: a released record
// waits on its class's free list, its buffer with it. So an empty free list is refilled with a
// slab, one block carved into records (each followed by its buffer, for a class that has one).
// Slabs grow with the segment, from kSlabMinRecords records to about kSlabMaxBytes, so their
// count stays logarithmic in the memory in use. The slab is counted in the segment when it is
// carved; a slab the segment limit ("maxmem") cannot take leaves the list empty, and the record
// is made on its own.
constexpr uint64_t kSlabMinRecords = 32;
constexpr uint64_t kSlabMaxBytes = uint64_t{256} << 10;

void carveSlab(MemoryObject *pMo, int type_class) {
  const uint64_t buffer = pMo->TypeSize[type_class];
  if (buffer > kSlabMaxBytes / kSlabMinRecords) return;
  const uint64_t unit = sizeof(Variable) + (buffer + kSlot - 1) / kSlot * kSlot;
  const auto *segment = static_cast<const MemorySegment *>(pMo->Segment);
  uint64_t n = segment ? segment->CurrentSize / 4 / unit : 0; // about a quarter more memory
  if (n > kSlabMaxBytes / unit) n = kSlabMaxBytes / unit;
  if (n < kSlabMinRecords) n = kSlabMinRecords;
  auto *block = static_cast<unsigned char *>(alloc_Alloc(n * unit, pMo->Segment));
  if (!block) return;
  // Whatever takes a record from a free list sets every field but a buffer's pointer.
  Variable **head = &pMo->FreeLists[listOf(type_class)];
  for (uint64_t k = n; k-- > 0;) {
    auto *p = reinterpret_cast<Variable *>(block + k * unit);
    p->State = VSTATE_FREE;
    p->Value.Pointer = buffer ? block + k * unit + sizeof(Variable) : nullptr;
    p->Next = *head;
    *head = p;
  }
}

// Releases a record whose chain, if any, has been dealt with, with all its elements. Arrays
// nested in arrays are walked without recursion, however deep: an array whose elements are being
// released is on a stack linked through its Next, with the index of its next element in
// LowBound and its slot count in HighBound (the record is going away, so its bounds are free).
void destroy(MemoryObject *pMo, Variable *p) {
  if (p->Type != VTYPE_ARRAY || !p->Value.Elements) return freeRecord(pMo, p);
  auto enter = [](Variable *a, Variable *parent) {
    a->HighBound = static_cast<int64_t>(slotCount(a->LowBound, a->HighBound));
    a->LowBound = 0;
    a->Next = parent;
  };
  enter(p, nullptr);
  for (Variable *top = p; top;) {
    if (top->LowBound == top->HighBound) {
      Variable *parent = top->Next;
      freeRecord(pMo, top);
      top = parent;
      continue;
    }
    // Re-read each slot: releasing one element may move a referenced value into a later slot.
    Variable *e = top->Value.Elements[top->LowBound++];
    if (!e || e->State == VSTATE_FREE) continue;
    if (e->Type == VTYPE_ARRAY && e->Value.Elements && !hasChain(e)) {
      enter(e, top);
      top = e;
    } else {
      memory_ReleaseVariable(pMo, e);
    }
  }
}

Variable *newImmortal(MemoryObject *pMo, int type_class, int type) {
  Variable *p = memory_NewVariable(pMo, type_class, 0);
  if (!p) return nullptr;
  p->Type = static_cast<uint8_t>(type);
  p->State = VSTATE_IMMORTAL;
  p->Value.Long = 0;
  return p;
}

// Copy of one array element other than an array for a deep copy; stores it in [slot]. Returns 0
// or an error.
int copyElement(MemoryObject *pMo, Variable *e, Variable **slot, bool owned_strings) {
  *slot = nullptr;
  if (!e) return 0;
  Variable *c = nullptr;
  int err = 0;
  switch (e->Type) {
    case VTYPE_REF:
      // A copied reference joins the chain of what the original refers to.
      if (!(c = memory_NewRef(pMo))) return OV_ERR_NO_MEMORY;
      *slot = c;
      return e->Value.Target ? memory_SetRef(pMo, slot, e->Value.Target) : 0;
    case VTYPE_UNDEF:
      if (owned_strings) return 0; // whole-array assignment leaves undef elements empty
      [[fallthrough]];
    default:
      if (owned_strings && e->Type == VTYPE_STRING) {
        if (!(c = memory_NewString(pMo, e->Size))) return OV_ERR_NO_MEMORY;
        if (e->Size) std::memcpy(c->Value.Bytes, e->Value.Bytes, e->Size);
      } else if (!(c = memory_DupVar(pMo, e, nullptr, &err))) {
        return err ? err : OV_ERR_NO_MEMORY;
      }
      break;
  }
  c->State = VSTATE_IMMORTAL;
  *slot = c;
  return 0;
}

// An array being copied: the original, its copy and the index of the next element.
struct CopyFrame {
  Variable *from;
  Variable *to;
  uint64_t next;
};

// Deep copy of an array. [owned_strings] selects whole-array assignment (memory_CopyArray):
// constant strings become owned strings and undef records are not copied. Nested arrays are
// copied without recursion, on a stack of their own as deep as the nesting.
Variable *copyArrayDeep(MemoryObject *pMo, Variable *p, bool owned_strings, int *piError) {
  Variable *root = memory_NewArray(pMo, p->LowBound, p->HighBound);
  if (!root) {
    *piError = OV_ERR_NO_MEMORY;
    return nullptr;
  }
  CopyFrame inline_frames[16];
  CopyFrame *frames = inline_frames;
  uint64_t depth = 1, room = 16;
  frames[0] = {p, root, 0};
  int err = 0;
  while (depth && !err) {
    CopyFrame &f = frames[depth - 1];
    if (f.next == slotCount(f.from->LowBound, f.from->HighBound)) {
      depth--;
      continue;
    }
    const uint64_t k = f.next++;
    Variable *e = f.from->Value.Elements[k];
    Variable **slot = &f.to->Value.Elements[k];
    if (!e || e->Type != VTYPE_ARRAY) {
      err = copyElement(pMo, e, slot, owned_strings);
      continue;
    }
    if (depth == room) {
      void *grown = frames == inline_frames ? std::malloc(2 * room * sizeof(CopyFrame))
                                            : std::realloc(frames, 2 * room * sizeof(CopyFrame));
      if (!grown) {
        err = OV_ERR_NO_MEMORY;
        break;
      }
      if (frames == inline_frames) std::memcpy(grown, inline_frames, sizeof inline_frames);
      frames = static_cast<CopyFrame *>(grown);
      room *= 2;
    }
    Variable *a = memory_NewArray(pMo, e->LowBound, e->HighBound);
    if (!a) {
      err = OV_ERR_NO_MEMORY;
      break;
    }
    a->State = VSTATE_IMMORTAL;
    *slot = a;
    frames[depth++] = {e, a, 0};
  }
  if (frames != inline_frames) std::free(frames);
  if (err) {
    memory_ReleaseVariable(pMo, root);
    *piError = err;
    return nullptr;
  }
  return root;
}

} // namespace

void mem::releaseElements(MemoryObject *pMo, Variable *array) {
  if (array->Type != VTYPE_ARRAY || !array->Value.Elements) return;
  const uint64_t n = slotCount(array->LowBound, array->HighBound);
  // Re-read each slot: releasing one element may move a referenced value into a later slot.
  for (uint64_t k = 0; k < n; ++k) {
    Variable *e = array->Value.Elements[k];
    if (!e) continue;
    if (e->Prev == nullptr && e->Type != VTYPE_REF && e->Type != VTYPE_ARRAY && e->State != VSTATE_FREE &&
        e->SizeClass < MEMORY_CLASS_COUNT) {
      // A number or string of a class, on no chain: straight back to its free list.
      Variable **head = &pMo->FreeLists[listOf(e->SizeClass)];
      e->Next = *head;
      e->State = VSTATE_FREE;
      *head = e;
    } else {
      memory_ReleaseVariable(pMo, e);
    }
  }
  std::memset(static_cast<void *>(array->Value.Elements), 0, n * kSlot);
}

void mem::unlinkReference(Variable *r) { unlinkRef(r); }

extern "C" {

OV_API int memory_InitStructure(MemoryObject *pMo) noexcept {
  std::memset(pMo->TypeSize, 0, sizeof pMo->TypeSize);
  std::memset(pMo->FreeLists, 0, sizeof pMo->FreeLists);
  pMo->TypeCount = MEMORY_FIRST_REGISTERED_CLASS;
  pMo->FirstStringClass = 0;
  pMo->LastStringClass = 0;
  pMo->Segment = pMo->AllocFunction ? alloc_InitSegment(pMo->AllocFunction, pMo->FreeFunction) : nullptr;
  return pMo->Segment ? 0 : OV_ERR_NO_MEMORY;
}

OV_API int memory_RegisterType(MemoryObject *pMo, uint64_t size) noexcept {
  if (pMo->TypeCount >= MEMORY_CLASS_COUNT) return -1;
  pMo->TypeSize[pMo->TypeCount] = size;
  return pMo->TypeCount++;
}

OV_API int memory_RegisterTypes(MemoryObject *pMo) noexcept {
  if (pMo->TypeCount + std::size(kStringClassSizes) > MEMORY_CLASS_COUNT) return OV_ERR_NO_MEMORY;
  int first = -1, last = -1;
  for (uint64_t size : kStringClassSizes) {
    last = memory_RegisterType(pMo, size);
    if (first < 0) first = last;
  }
  pMo->FirstStringClass = static_cast<uint8_t>(first);
  pMo->LastStringClass = static_cast<uint8_t>(last);
  return 0;
}

OV_API Variable *memory_NewVariable(MemoryObject *pMo, int type_class, uint64_t length) noexcept {
  if (type_class == MEMORY_CLASS_EXACT) {
    if (length == 0) return nullptr;
    auto *p = static_cast<Variable *>(alloc_Alloc(sizeof(Variable), pMo->Segment));
    if (!p) return nullptr;
    void *block = alloc_Alloc(length, pMo->Segment);
    if (!block) {
      alloc_Free(p, pMo->Segment);
      return nullptr;
    }
    initRecord(p, type_class, length);
    p->Value.Pointer = block;
    return p;
  }
  if (type_class < 0 || type_class >= MEMORY_CLASS_COUNT) return nullptr;
  const uint64_t buffer = pMo->TypeSize[type_class];
  Variable **head = &pMo->FreeLists[listOf(type_class)];
  if (!*head) carveSlab(pMo, type_class);
  Variable *p = *head;
  if (p) {
    *head = p->Next; // the buffer of a registered class stays with its record
    if (!buffer) p->Value.Pointer = nullptr;
  } else {
    p = static_cast<Variable *>(alloc_Alloc(sizeof(Variable), pMo->Segment));
    if (!p) return nullptr;
    p->Value.Pointer = nullptr;
    if (buffer && !(p->Value.Pointer = alloc_Alloc(buffer, pMo->Segment))) {
      alloc_Free(p, pMo->Segment);
      return nullptr;
    }
  }
  initRecord(p, type_class, length);
  return p;
}

OV_API Variable *memory_NewLong(MemoryObject *pMo) noexcept {
  return newImmortal(pMo, MEMORY_CLASS_LONG, VTYPE_LONG);
}

OV_API Variable *memory_NewDouble(MemoryObject *pMo) noexcept {
  Variable *p = newImmortal(pMo, MEMORY_CLASS_DOUBLE, VTYPE_DOUBLE);
  if (p) p->Value.Double = 0.0;
  return p;
}

OV_API Variable *memory_NewRef(MemoryObject *pMo) noexcept {
  Variable *p = newImmortal(pMo, MEMORY_CLASS_LONG, VTYPE_REF);
  if (p) p->Value.Target = nullptr;
  return p;
}

OV_API Variable *memory_NewUndef(MemoryObject *pMo) noexcept {
  return newImmortal(pMo, MEMORY_CLASS_LONG, VTYPE_UNDEF);
}

OV_API Variable *memory_NewString(MemoryObject *pMo, uint64_t length) noexcept {
  int type_class = MEMORY_CLASS_EXACT;
  if (pMo->FirstStringClass >= MEMORY_FIRST_REGISTERED_CLASS) {
    for (int c = pMo->FirstStringClass; c <= pMo->LastStringClass; ++c) {
      if (pMo->TypeSize[c] >= length) {
        type_class = c;
        break;
      }
    }
  }
  Variable *p = memory_NewVariable(pMo, type_class, length);
  if (p) p->Type = VTYPE_STRING;
  return p;
}

OV_API Variable *memory_NewCString(MemoryObject *pMo, uint64_t length) noexcept {
  Variable *p = memory_NewVariable(pMo, MEMORY_CLASS_CSTRING, length);
  if (p) p->Type = VTYPE_STRING;
  return p;
}

OV_API Variable *memory_NewArray(MemoryObject *pMo, int64_t low, int64_t high) noexcept {
  if (!boundsOk(low, high)) return nullptr;
  const uint64_t n = slotCount(low, high);
  const uint64_t bytes = (n ? n : 1) * kSlot + kHeadWords * kSlot; // an empty array keeps one spare slot
  Variable *p = memory_NewVariable(pMo, MEMORY_CLASS_EXACT, bytes);
  if (!p) return nullptr;
  std::memset(p->Value.Pointer, 0, bytes);
  p->Value.Elements = static_cast<Variable **>(p->Value.Pointer) + kHeadWords; // no room in front
  p->Type = VTYPE_ARRAY;
  p->LowBound = low;
  p->HighBound = high;
  p->State = VSTATE_IMMORTAL;
  return p;
}

OV_API Variable *memory_NewMortal(MemoryObject *pMo, int type_class, uint64_t length, MortalList *list) noexcept {
  Variable *p = memory_NewVariable(pMo, type_class, length);
  if (p && list) memory_Mortalize(p, list);
  return p;
}

OV_API Variable *memory_NewMortalString(MemoryObject *pMo, uint64_t length, MortalList *list) noexcept {
  Variable *p = memory_NewString(pMo, length);
  if (p && list) memory_Mortalize(p, list);
  return p;
}

OV_API Variable *memory_NewMortalCString(MemoryObject *pMo, uint64_t length, MortalList *list) noexcept {
  Variable *p = memory_NewCString(pMo, length);
  if (p && list) memory_Mortalize(p, list);
  return p;
}

OV_API Variable *memory_NewMortalLong(MemoryObject *pMo, MortalList *list) noexcept {
  Variable *p = memory_NewLong(pMo);
  if (p && list) memory_Mortalize(p, list);
  return p;
}

OV_API Variable *memory_NewMortalDouble(MemoryObject *pMo, MortalList *list) noexcept {
  Variable *p = memory_NewDouble(pMo);
  if (p && list) memory_Mortalize(p, list);
  return p;
}

OV_API Variable *memory_NewMortalArray(MemoryObject *pMo, MortalList *list, int64_t low, int64_t high) noexcept {
  Variable *p = memory_NewArray(pMo, low, high);
  if (p && list) memory_Mortalize(p, list);
  return p;
}

OV_API Variable *memory_NewMortalRef(MemoryObject *pMo, MortalList *list) noexcept {
  return list ? nullptr : memory_NewRef(pMo);
}

OV_API int memory_ReleaseVariable(MemoryObject *pMo, Variable *p) noexcept {
  if (!p || p->State == VSTATE_FREE) return 0; // a second release would loop the free list
  if (p->Type != VTYPE_REF && hasChain(p)) {
    // The value outlives its slot: it takes the place of its first reference.
    Variable **s = slotOf(p->Prev);
    Variable *r = *s;
    if (!r || r->Type != VTYPE_REF) { // not a chain after all; drop the stale link
      p->Prev = nullptr;
      destroy(pMo, p);
      return 0;
    }
    *s = p;
    p->Prev = r->Prev;
    p->Next = nullptr;
    if (r->Prev && *slotOf(r->Prev)) (*slotOf(r->Prev))->Next = p;
    retarget(p->Prev, s);
    r->Next = nullptr;
    r->Prev = nullptr;
    destroy(pMo, r);
    return 0;
  }
  if (p->Type == VTYPE_REF && p->State != VSTATE_MORTAL) unlinkRef(p);
  destroy(pMo, p);
  return 0;
}

OV_API int memory_SetRef(MemoryObject *pMo, Variable **ref_slot, Variable **target_slot) noexcept {
  if (!ref_slot || !target_slot || !*ref_slot || (*ref_slot)->Type != VTYPE_REF) return OV_ERR_CIRCULAR;
  Variable *r = *ref_slot;
  const int64_t limit = pMo->MaxDereference;

  // The final slot: references stored on the way are followed, never chained to.
  Variable **s = target_slot;
  int64_t steps = 0;
  while (*s && (*s)->Type == VTYPE_REF) {
    if (s == ref_slot || ++steps > limit || !(*s)->Value.Target) return OV_ERR_CIRCULAR;
    s = (*s)->Value.Target;
  }
  if (!*s && !(*s = memory_NewUndef(pMo))) return OV_ERR_NO_MEMORY;
  Variable *v = *s;
  if (v->State == VSTATE_FRESH) v->State = VSTATE_IMMORTAL; // it lives in a slot now

  if (isChainedRef(r)) unlinkRef(r); // rebinding: leave the old chain first

  Variable *last = v;
  steps = 0;
  while (last->Prev && *slotOf(last->Prev)) {
    if (++steps > limit) return OV_ERR_CIRCULAR;
    last = *slotOf(last->Prev);
  }
  last->Prev = ref_slot;
  r->Next = last;
  r->Value.Target = s;
  // References that pointed at the reference's own slot now point at the final slot as well.
  steps = 0;
  for (Variable **q = slotOf(r->Prev); q && *q; q = slotOf((*q)->Prev)) {
    if (++steps > limit) return OV_ERR_CIRCULAR;
    (*q)->Value.Target = s;
  }
  return 0;
}

OV_API int memory_ReplaceVariable(MemoryObject *pMo, Variable **slot, Variable *value, MortalList *list,
                                  int duplicate) noexcept {
  Variable *old = *slot;
  if (memory_IsUndef(old) && memory_IsUndef(value)) return 0;
  if (old && value && old->Type == value->Type && (old->Type == VTYPE_LONG || old->Type == VTYPE_DOUBLE)) {
    old->Value = value->Value; // same record, same chain: references see the new value
    return 0;
  }
  if (duplicate) {
    int err = 0;
    value = memory_DupMortalize(pMo, value, list, &err);
    if (err) return err;
  }
  memory_Immortalize(value, list);
  if (value && value == old) return 0; // storing a variable into its own slot
  if (old) {
    const bool chained = hasChain(old);
    if (!value && chained && !(value = memory_NewUndef(pMo))) return OV_ERR_NO_MEMORY;
    if (chained) {
      value->Prev = old->Prev;
      value->Next = old->Next;
      if (*slotOf(old->Prev)) (*slotOf(old->Prev))->Next = value;
      old->Prev = nullptr;
      old->Next = nullptr;
    }
    memory_ReleaseVariable(pMo, old);
  }
  *slot = value;
  return 0;
}

OV_API Variable *memory_DupVar(MemoryObject *pMo, Variable *p, MortalList *list, int *piError) noexcept {
  int scratch = 0;
  if (!piError) piError = &scratch;
  *piError = 0;
  if (!p) return nullptr;
  if (p->Type == VTYPE_ARRAY) {
    *piError = OV_ERR_DUP_ARRAY;
    return nullptr;
  }
  if (p->SizeClass < MEMORY_FIRST_REGISTERED_CLASS && !pMo->TypeSize[p->SizeClass] && pMo->FreeLists[0]) {
    // A bufferless record from the warm free list: the usual copy of a number.
    Variable *c = pMo->FreeLists[0];
    pMo->FreeLists[0] = c->Next;
    initRecord(c, p->SizeClass, p->Size);
    c->Type = p->Type;
    c->Value = p->Value;
    if (list) mem::mortalize(c, list);
    return c;
  }
  Variable *c = memory_NewMortal(pMo, p->SizeClass, p->Size, list);
  if (!c) {
    *piError = OV_ERR_NO_MEMORY;
    return nullptr;
  }
  c->Type = p->Type;
  c->Size = p->Size;
  // Records with a buffer of their own get a copy of its bytes, within the new buffer's room;
  // bufferless records (numbers, references, constant strings) share the value word.
  uint64_t room = 0;
  if (p->SizeClass == MEMORY_CLASS_EXACT)
    room = p->Size;
  else if (p->SizeClass < MEMORY_CLASS_COUNT)
    room = pMo->TypeSize[p->SizeClass];
  if (room) {
    const uint64_t n = p->Size < room ? p->Size : room;
    if (n) std::memcpy(c->Value.Pointer, p->Value.Pointer, n);
  } else {
    c->Value = p->Value;
  }
  return c;
}

OV_API Variable *memory_DupMortalize(MemoryObject *pMo, Variable *p, MortalList *list, int *piError) noexcept {
  if (piError && *piError) return nullptr;
  if (p && p->State == VSTATE_MORTAL) return p;
  return memory_DupVar(pMo, p, list, piError);
}

OV_API Variable *memory_DupImmortal(MemoryObject *pMo, Variable *p, int *piError) noexcept {
  int scratch = 0;
  if (!piError) piError = &scratch;
  *piError = 0;
  if (!p) return nullptr;
  Variable *c = p->Type == VTYPE_ARRAY ? copyArrayDeep(pMo, p, false, piError)
                                      : memory_DupVar(pMo, p, nullptr, piError);
  if (c) c->State = VSTATE_FRESH;
  return c;
}

OV_API Variable *memory_CopyArray(MemoryObject *pMo, Variable *p) noexcept {
  if (!p || p->Type != VTYPE_ARRAY) return nullptr;
  int err = 0;
  return copyArrayDeep(pMo, p, true, &err);
}

OV_API Variable *memory_ReDimArray(MemoryObject *pMo, Variable *array, int64_t low, int64_t high) noexcept {
  if (!array || array->Type != VTYPE_ARRAY || !array->Value.Elements) return nullptr;
  if (!boundsOk(low, high)) return nullptr;
  const uint64_t n = slotCount(low, high);
  const int64_t old_low = array->LowBound, old_high = array->HighBound;
  const uint64_t old_n = slotCount(old_low, old_high);
  Variable **const old_elements = array->Value.Elements;
  Variable **const block = blockOf(array);
  const uint64_t total = array->Size / kSlot; // slots of the block, the head words included
  const uint64_t front = frontRoom(old_elements);
  Variable *const index = old_elements[-2];

  // In place when the block holds the new range with the kept elements where they are: the new
  // first element sits (low - old_low) slots from the old one, the head words just before it.
  // An array that had no elements may put its range anywhere in the block.
  const __int128 room = old_n ? static_cast<__int128>(front) + low - old_low : 0;
  if (room >= 0 && room + kHeadWords + static_cast<__int128>(n) <= static_cast<__int128>(total)) {
    const uint64_t h = static_cast<uint64_t>(room);
    // Every slot of the block outside the head words and the elements is kept empty: clear
    // the old elements that fall outside the new range, and the old head words.
    if (old_n) {
      const uint64_t old_begin = front + kHeadWords, old_end = front + kHeadWords + old_n;
      const uint64_t new_begin = h + kHeadWords, new_end = h + kHeadWords + n;
      const uint64_t below = old_end < new_begin ? old_end : new_begin;
      if (below > old_begin) std::memset(block + old_begin, 0, (below - old_begin) * kSlot);
      const uint64_t above = old_begin > new_end ? old_begin : new_end;
      if (old_end > above) std::memset(block + above, 0, (old_end - above) * kSlot);
    }
    block[front] = nullptr;
    block[front + 1] = nullptr;
    array->Value.Elements = block + h + kHeadWords;
    array->Value.Elements[-2] = index;
    setFrontRoom(array->Value.Elements, h);
    array->LowBound = low;
    array->HighBound = high;
    return array;
  }

  // A new block with room to spare on the side (or sides) the array grows towards, as much as the
  // new size, so that filling an array one index at a time stays linear in either direction and
  // its elements are moved about once each on the way; when the segment cannot give that much,
  // the exact size is tried.
  const bool down = low < old_low, up = high > old_high;
  uint64_t spare = n < kMaxSlots - n ? n : 0;
  if (spare < 4) spare = 4;
  uint64_t spare_front = down ? (up ? spare / 2 : spare) : 0;
  uint64_t spare_back = up ? spare - spare_front : (down ? 0 : spare);
  const uint64_t need = (n ? n : 1) + kHeadWords;
  if (up && !down && old_n && low == old_low && need < kMaxSlots && front < kMaxSlots - need &&
      spare_back <= kMaxSlots - front - need) {
    // Growing upwards only, the block is made longer, where the C library can without copying.
    const uint64_t slots = front + need + spare_back;
    if (auto *longer = static_cast<Variable **>(alloc_Resize(block, slots * kSlot, pMo->Segment))) {
      std::memset(longer + total, 0, (slots - total) * kSlot);
      Variable **elements = longer + front + kHeadWords;
      if (longer != block) fixMovedSlots(elements, old_n);
      array->Value.Elements = elements;
      array->Size = slots * kSlot;
      array->HighBound = high;
      return array;
    }
  }
  Variable **fresh = nullptr;
  uint64_t slots = need + spare_front + spare_back;
  if (slots > need && slots <= kMaxSlots) fresh = static_cast<Variable **>(alloc_Alloc(slots * kSlot, pMo->Segment));
  if (!fresh) {
    spare_front = spare_back = 0;
    slots = need;
    if (!(fresh = static_cast<Variable **>(alloc_Alloc(slots * kSlot, pMo->Segment)))) return nullptr;
  }
  Variable **elements = fresh + spare_front + kHeadWords;
  const int64_t keep_low = low > old_low ? low : old_low;
  const int64_t keep_high = high < old_high ? high : old_high;
  const uint64_t kept = old_n ? slotCount(keep_low, keep_high) : 0;
  // Every slot but the kept elements is cleared, those are written once.
  const uint64_t to = kept ? static_cast<uint64_t>(keep_low) - static_cast<uint64_t>(low) : 0;
  const uint64_t after = spare_front + kHeadWords + to + kept;
  std::memset(fresh, 0, (spare_front + kHeadWords + to) * kSlot);
  std::memset(fresh + after, 0, (slots - after) * kSlot);
  elements[-2] = index;
  setFrontRoom(elements, spare_front);
  if (kept) {
    const uint64_t from = static_cast<uint64_t>(keep_low) - static_cast<uint64_t>(old_low);
    std::memcpy(elements + to, old_elements + from, kept * kSlot);
    fixMovedSlots(elements + to, kept);
  }
  alloc_Free(block, pMo->Segment);
  array->Value.Elements = elements;
  array->Size = slots * kSlot;
  array->LowBound = low;
  array->HighBound = high;
  return array;
}

OV_API Variable *memory_CheckArrayIndex(MemoryObject *pMo, Variable *array, int64_t index) noexcept {
  if (!array || array->Type != VTYPE_ARRAY) return nullptr;
  if (index > array->HighBound) {
    if (index - 1 == array->HighBound && mem::growInPlace(array)) return array;
    return memory_ReDimArray(pMo, array, array->LowBound, index);
  }
  if (index < array->LowBound) return memory_ReDimArray(pMo, array, index, array->HighBound);
  return array;
}

OV_API void memory_Mortalize(Variable *p, MortalList *list) noexcept { mem::mortalize(p, list); }

OV_API void memory_Immortalize(Variable *p, MortalList *list) noexcept {
  if (!p) return;
  if (p->State == VSTATE_FRESH) {
    p->State = VSTATE_IMMORTAL;
    return;
  }
  if (p->State != VSTATE_MORTAL) return;
  auto *prev = static_cast<Variable *>(p->Prev);
  if (prev)
    prev->Next = p->Next;
  else if (list && *list == p)
    *list = p->Next;
  if (p->Next) p->Next->Prev = prev;
  p->Next = nullptr;
  p->Prev = nullptr;
  p->State = VSTATE_IMMORTAL;
}

OV_API void memory_ReleaseMortals(MemoryObject *pMo, MortalList *list) noexcept { mem::releaseMortals(pMo, list); }

OV_API int memory_IsUndef(Variable *p) noexcept { return mem::isUndef(p); }

OV_API int memory_Type(Variable *p) noexcept { return p ? p->Type : VTYPE_UNDEF; }

OV_API Variable *memory_SelfOrRealUndef(Variable *p) noexcept { return mem::selfOrRealUndef(p); }

} // extern "C"
