// Inline forms of the small, hot functions of the variable memory, for the executor and the
// commands it owns. They behave exactly as the exported functions of the same name without the
// "memory_" prefix (which call them), and fall back to those for every case out of the ordinary.
#ifndef ORVELA_EXEC_MEMORY_INLINE_H
#define ORVELA_EXEC_MEMORY_INLINE_H

#include <cstring>

#include "orvela/execute.h"
#include "orvela/variable.h"

namespace mem {

inline bool isUndef(const Variable *p) { return !p || p->Type == VTYPE_UNDEF; }

inline Variable *selfOrRealUndef(Variable *p) { return isUndef(p) ? nullptr : p; }

// A fresh record of [type_class] and [length], of no type yet; its value word is left as it is.
inline void initRecord(Variable *p, int type_class, uint64_t length) {
  p->Size = length;
  p->SizeClass = static_cast<uint8_t>(type_class);
  p->Type = VTYPE_UNDEF;
  p->State = VSTATE_FRESH;
  p->Next = nullptr;
  p->Prev = nullptr;
  p->LowBound = 1;
  p->HighBound = 0;
}

inline void mortalize(Variable *p, MortalList *list) {
  if (!p || !list || p->State == VSTATE_MORTAL) return; // pushing twice would loop the list
  p->Next = *list;
  if (*list) (*list)->Prev = p;
  p->Prev = nullptr;
  p->State = VSTATE_MORTAL;
  *list = p;
}

// A bufferless immortal record of class 0 or 1 with [type], its value word zero.
inline Variable *newNumber(MemoryObject *pMo, int type_class, int type) {
  Variable *p = pMo->FreeLists[0];
  if (p) {
    pMo->FreeLists[0] = p->Next;
    p->Size = 0;
    p->SizeClass = static_cast<uint8_t>(type_class);
    p->Next = nullptr;
    p->Prev = nullptr;
    p->LowBound = 1;
    p->HighBound = 0;
  } else if (!(p = memory_NewVariable(pMo, type_class, 0))) {
    return nullptr;
  }
  p->Type = static_cast<uint8_t>(type);
  p->State = VSTATE_IMMORTAL;
  p->Value.Long = 0;
  return p;
}

inline Variable *newMortalLong(MemoryObject *pMo, MortalList *list) {
  Variable *p = newNumber(pMo, MEMORY_CLASS_LONG, VTYPE_LONG);
  if (p && list) mortalize(p, list);
  return p;
}

inline Variable *newMortalDouble(MemoryObject *pMo, MortalList *list) {
  Variable *p = newNumber(pMo, MEMORY_CLASS_DOUBLE, VTYPE_DOUBLE);
  if (p) p->Value.Double = 0.0;
  if (p && list) mortalize(p, list);
  return p;
}

// A string of [length] bytes as memory_NewMortalString makes it; a short one straight from the
// free list of the first string class.
inline Variable *newMortalString(MemoryObject *pMo, uint64_t length, MortalList *list) {
  const int first = pMo->FirstStringClass;
  Variable *p = first >= MEMORY_FIRST_REGISTERED_CLASS && length <= pMo->TypeSize[first] ? pMo->FreeLists[first]
                                                                                         : nullptr;
  if (!p) return memory_NewMortalString(pMo, length, list);
  pMo->FreeLists[first] = p->Next; // the buffer of a registered class stays with its record
  initRecord(p, first, length);
  p->Type = VTYPE_STRING;
  if (list) mortalize(p, list);
  return p;
}

inline void releaseMortals(MemoryObject *pMo, MortalList *list) {
  if (!list) return;
  while (Variable *p = *list) {
    *list = p->Next;
    if (*list) (*list)->Prev = nullptr;
    if (p->State == VSTATE_MORTAL && p->Type != VTYPE_ARRAY && p->SizeClass < MEMORY_CLASS_COUNT) {
      // A plain mortal carries no chain and owns no elements: back to its free list.
      Variable **head = &pMo->FreeLists[p->SizeClass < MEMORY_FIRST_REGISTERED_CLASS ? 0 : p->SizeClass];
      p->Next = *head;
      p->Prev = nullptr;
      p->State = VSTATE_FREE;
      *head = p;
    } else {
      memory_ReleaseVariable(pMo, p);
    }
  }
}

// Follows references; [p] unchanged when the error word is already set.
inline Variable *dereference(ExecuteObject *pEo, Variable *p, int *piErrorCode) {
  if (*piErrorCode || !p || p->Type != VTYPE_REF) return p;
  return execute_Dereference(pEo, p, piErrorCode);
}

// Releases every element of [array] as releasing the array would, and empties its slots; the
// array record and its block stay.
void releaseElements(MemoryObject *pMo, Variable *array);

// Takes the reference [r] out of the chain it is on, as releasing it does; the record stays.
void unlinkReference(Variable *r);

// An array block holds two words in front of the first element: the word of the array's key
// index (Elements[-2], none until an associative lookup makes one; released with the block) and
// the header word (Elements[-1]) with the count of spare slots in front of the two.
constexpr uint64_t kArrayHeadWords = 2;

inline void *keyIndexWord(const Variable *array) { return array->Value.Elements[-2]; }

inline void setKeyIndexWord(Variable *array, void *index) {
  array->Value.Elements[-2] = static_cast<Variable *>(index);
}

// Takes in the slot after the last element of [array] (an array with elements) when its block
// has that slot to spare, which is empty as every slot outside the elements is; false when it
// has not (or the bounds would pass INT64_MAX).
inline bool growInPlace(Variable *array) {
  const int64_t low = array->LowBound, high = array->HighBound;
  if (!array->Value.Elements || high < low || high == INT64_MAX) return false;
  uint64_t front = 0;
  std::memcpy(&front, array->Value.Elements - 1, sizeof front);
  // The block's slot after the last element, which the block holds: front room, head words and
  // elements together are never more than its slots.
  const uint64_t after = front + kArrayHeadWords + (static_cast<uint64_t>(high) - static_cast<uint64_t>(low) + 1);
  if (after >= array->Size / sizeof(Variable *)) return false;
  array->HighBound = high + 1;
  return true;
}

// True when [array] is an immortal array 1..[count] (count >= 1) just as memory_NewArray makes
// it: its block exactly sized (the head words and the slots), no room in front (the header word,
// before the first slot, is zero), no reference chain; whatever its elements.
inline bool isPlainArray(const Variable *array, int64_t count) {
  if (!array || array->Type != VTYPE_ARRAY || array->SizeClass != MEMORY_CLASS_EXACT ||
      array->State != VSTATE_IMMORTAL || array->Prev || !array->Value.Elements || array->LowBound != 1 ||
      array->HighBound != count || count < 1 ||
      array->Size != (static_cast<uint64_t>(count) + kArrayHeadWords) * sizeof(Variable *))
    return false;
  uint64_t front = 0;
  std::memcpy(&front, array->Value.Elements - 1, sizeof front);
  return front == 0;
}

// The thread's slot generation: a new one whenever variable slots may have moved (an array
// made, grown or wrapped, or a user function ran). Inline here for the call paths, which start
// one per call; execute_SlotGeneration() reads the same.
extern constinit thread_local uint64_t slotGeneration;
// The moves alone, without the calls: the slot of a plain variable, an element of the globals or
// of a level's locals (arrays that no call makes anew or resizes), stays where it is while this
// count does not change, whatever functions ran.
extern constinit thread_local uint64_t slotMoves;
inline uint64_t movesNow() { return slotMoves; }
inline void slotsMoved() {
  ++slotGeneration;
  ++slotMoves;
}
// A user function starts: a statement holding a slot within an array of values may not write
// through it any more.
inline void callStarts() { ++slotGeneration; }

} // namespace mem

// The local-variable arrays of call frames. A frame's array of [count] slots (all empty) comes
// from a small per-run store of arrays that earlier frames gave back, or is made anew; an array
// given back has its elements released and waits in the store until the run ends. Arrays of
// other shapes are released at once.
namespace frame {

Variable *newLocals(ExecuteObject *pEo, int64_t count);
void releaseLocals(ExecuteObject *pEo, Variable *locals);

} // namespace frame

#endif
