/* Variable memory: the value record of a running program, its size classes and free lists,
   mortal lists of temporaries and reference chains. */
#ifndef ORVELA_VARIABLE_H
#define ORVELA_VARIABLE_H

#include <stddef.h>
#include <stdint.h>

#include "orvela/ovapi.h"

OV_BEGIN_DECLS

/* Value types (the Type byte). */
#define VTYPE_LONG 0
#define VTYPE_DOUBLE 1
#define VTYPE_STRING 2
#define VTYPE_ARRAY 3
#define VTYPE_REF 4
#define VTYPE_UNDEF 5

/* Life states (the State byte). */
#define VSTATE_FRESH 0    /* just made, on no list */
#define VSTATE_FREE 1     /* on a free list of the memory */
#define VSTATE_MORTAL 2   /* on a mortal list */
#define VSTATE_IMMORTAL 3 /* stored in a variable slot, or made immortal at birth */

/* Size classes. 0 holds longs, references and undef records, 1 doubles, 2 constant strings
   (text owned elsewhere); these three carry no buffer and share free list 0. Classes 3 and up are
   registered with a buffer size; 255 is an exactly sized block that never goes on a free list. */
#define MEMORY_CLASS_LONG 0
#define MEMORY_CLASS_DOUBLE 1
#define MEMORY_CLASS_CSTRING 2
#define MEMORY_FIRST_REGISTERED_CLASS 3
#define MEMORY_CLASS_COUNT 254 /* classes 0 to 253 */
#define MEMORY_CLASS_EXACT 255
#define MEMORY_DEFAULT_MAXDEREF 1000

struct Variable;

/* The value word: which member is meant depends on Type (and, for strings, on SizeClass). */
typedef union VariableValue {
  int64_t Long;                /* VTYPE_LONG */
  double Double;               /* VTYPE_DOUBLE */
  unsigned char *Bytes;        /* VTYPE_STRING: Size bytes, no terminating zero of their own */
  struct Variable **Elements;  /* VTYPE_ARRAY: HighBound - LowBound + 1 slots */
  struct Variable **Target;    /* VTYPE_REF: the slot of the non-reference variable referred to */
  void *Pointer;               /* the block of any other class-255 record */
} VariableValue;

/* The value record; seven 64-bit words. A variable slot is a Variable* place: an element of an
   array's block (global and local variables are elements of arrays). An empty slot is undef. */
typedef struct Variable {
  VariableValue Value;
  uint64_t Size;         /* string length; byte size of the block of an array or class-255 record */
  uint8_t SizeClass;     /* 0 to 253, or MEMORY_CLASS_EXACT */
  uint8_t Type;          /* VTYPE_ */
  uint8_t State;         /* VSTATE_ */
  struct Variable *Next; /* free or mortal list: the following record; reference chain: the
                            preceding member (the referenced variable for the first reference) */
  void *Prev;            /* mortal list: the preceding record (a Variable*); reference chain: the
                            slot (a Variable**) that holds the next reference, or none */
  int64_t LowBound;      /* lowest index of an array */
  int64_t HighBound;     /* highest index of an array */
} Variable;

/* A mortal list is its head, owned by the caller; functions take the head's address. */
typedef Variable *MortalList;

/* The variable memory of one run. The owner fills AllocFunction, FreeFunction and MaxDereference
   before memory_InitStructure; memory_InitStructure creates Segment, from which every record and
   buffer comes, and the owner finishes Segment (alloc_FinishSegment) when the run's memory goes.
   A limit set on Segment (alloc_SegmentLimit) makes creating functions return none once reached. */
typedef struct MemoryObject {
  uint64_t TypeSize[MEMORY_CLASS_COUNT]; /* buffer size of each class; 0: no buffer */
  uint8_t TypeCount;                     /* classes in use; 3 after memory_InitStructure */
  uint8_t FirstStringClass;              /* range of the classes used for string buffers */
  uint8_t LastStringClass;
  Variable *FreeLists[MEMORY_CLASS_COUNT]; /* list 0 serves classes 0, 1 and 2 */
  void *(*AllocFunction)(size_t);
  void (*FreeFunction)(void *);
  void *Segment;
  int64_t MaxDereference; /* longest chain of references followed ("maxderef") */
} MemoryObject;

/* Error words are ints passed by address; a function that takes one writes 0 or an error code:
   1 "Not enough memory", 12 a reference chain longer than MaxDereference, 126 an array given to
   memory_DupVar. "None" below is the empty pointer. */

/* Zeroes the class sizes, free lists and string range, sets TypeCount to 3 and creates Segment
   from AllocFunction and FreeFunction. Returns 0, or 1 when the segment cannot be made. */
OV_API int memory_InitStructure(MemoryObject *pMo) OV_NOEXCEPT;
/* Registers a class whose records carry a buffer of [size] bytes. Returns the class, or -1 when
   all 254 classes are in use. */
OV_API int memory_RegisterType(MemoryObject *pMo, uint64_t size) OV_NOEXCEPT;
/* Registers the string classes 3 to 8 (buffers of 32, 64, 128, 256, 512, 1024 bytes) and makes
   them the string range. Returns 0, or 1 when the classes cannot be registered. */
OV_API int memory_RegisterTypes(MemoryObject *pMo) OV_NOEXCEPT;

/* A fresh record (State 0, links empty, bounds 1..0, Size [length]) of [type_class], reused from
   its free list when one is there. Class 255 gets a block of exactly [length] bytes (0: none).
   None when memory runs out or the class is above 253 (and not 255). */
OV_API Variable *memory_NewVariable(MemoryObject *pMo, int type_class, uint64_t length) OV_NOEXCEPT;
/* Immortal records: a long (class 0), a double (class 1), a reference with empty Value, an undef
   record. The caller sets Value. */
OV_API Variable *memory_NewLong(MemoryObject *pMo) OV_NOEXCEPT;
OV_API Variable *memory_NewDouble(MemoryObject *pMo) OV_NOEXCEPT;
OV_API Variable *memory_NewRef(MemoryObject *pMo) OV_NOEXCEPT;
OV_API Variable *memory_NewUndef(MemoryObject *pMo) OV_NOEXCEPT;
/* A fresh string with room for [length] bytes in the smallest string class that holds them
   (class 255 beyond 1024 bytes); Size is [length], the bytes are not set. */
OV_API Variable *memory_NewString(MemoryObject *pMo, uint64_t length) OV_NOEXCEPT;
/* A fresh constant string (class 2), Size [length]; the caller points Value.Bytes at the text. */
OV_API Variable *memory_NewCString(MemoryObject *pMo, uint64_t length) OV_NOEXCEPT;
/* An immortal array with bounds [low]..[high], every slot empty. [high] = [low] - 1 gives an
   empty array; none when [high] is lower still or memory runs out. */
OV_API Variable *memory_NewArray(MemoryObject *pMo, int64_t low, int64_t high) OV_NOEXCEPT;

/* The same, chained on the mortal list when [list] is given (State 2). */
OV_API Variable *memory_NewMortal(MemoryObject *pMo, int type_class, uint64_t length, MortalList *list) OV_NOEXCEPT;
OV_API Variable *memory_NewMortalString(MemoryObject *pMo, uint64_t length, MortalList *list) OV_NOEXCEPT;
OV_API Variable *memory_NewMortalCString(MemoryObject *pMo, uint64_t length, MortalList *list) OV_NOEXCEPT;
OV_API Variable *memory_NewMortalLong(MemoryObject *pMo, MortalList *list) OV_NOEXCEPT;
OV_API Variable *memory_NewMortalDouble(MemoryObject *pMo, MortalList *list) OV_NOEXCEPT;
OV_API Variable *memory_NewMortalArray(MemoryObject *pMo, MortalList *list, int64_t low, int64_t high) OV_NOEXCEPT;
/* References are never mortal: with a list this gives none, without one memory_NewRef. */
OV_API Variable *memory_NewMortalRef(MemoryObject *pMo, MortalList *list) OV_NOEXCEPT;

/* Releases a record: an array its elements first; class 255 goes back to Segment, any other
   record to its free list with its buffer. A referenced immortal variable is not destroyed but
   moves into the slot of its first reference, which is released instead; an immortal reference
   leaves its chain first. Releasing none or a record already free does nothing. Returns 0. */
OV_API int memory_ReleaseVariable(MemoryObject *pMo, Variable *p) OV_NOEXCEPT;
/* Binds the reference in [ref_slot] to the variable in [target_slot], following references stored
   there to the final slot (an empty final slot gets a new undef record). References that pointed
   at [ref_slot] are redirected too. Returns 0, 1 (no memory) or 12 (a chain longer than
   MaxDereference, or a chain that leads back to [ref_slot]). */
OV_API int memory_SetRef(MemoryObject *pMo, Variable **ref_slot, Variable **target_slot) OV_NOEXCEPT;
/* Stores [value] (none: undef) into [slot]. Long into long and double into double write the value
   word in place; otherwise [value] (with [duplicate], its memory_DupMortalize copy) leaves [list],
   takes over the reference chain of the old record, which is released. Returns 0 or an error. */
OV_API int memory_ReplaceVariable(MemoryObject *pMo, Variable **slot, Variable *value, MortalList *list,
                                  int duplicate) OV_NOEXCEPT;

/* A mortal copy on [list] (or fresh on none without a list): strings own a copy of their bytes,
   constant strings and references copy the value word. None gives none; an array gives none with
   126; no memory none with 1. */
OV_API Variable *memory_DupVar(MemoryObject *pMo, Variable *p, MortalList *list, int *piError) OV_NOEXCEPT;
/* [p] itself when it is mortal, else memory_DupVar; none at once when *piError is not 0. */
OV_API Variable *memory_DupMortalize(MemoryObject *pMo, Variable *p, MortalList *list, int *piError) OV_NOEXCEPT;
/* A deep copy on no list (State 0); arrays are copied element by element, references inside them
   are bound to the same variables. None with the error on failure. */
OV_API Variable *memory_DupImmortal(MemoryObject *pMo, Variable *p, int *piError) OV_NOEXCEPT;
/* A deep immortal copy of an array: undef elements stay empty, numbers and strings get new
   records (a constant string becomes an owned string), references new references to the same
   variables. None when [p] is no array or memory runs out. */
OV_API Variable *memory_CopyArray(MemoryObject *pMo, Variable *p) OV_NOEXCEPT;

/* Gives an array the bounds [low]..[high], keeping the elements in both ranges at their indices
   and leaving new slots empty; elements outside the new bounds are dropped without release.
   References stay valid when elements move; a growing block gets room to spare. The bounds
   follow the rule of memory_NewArray. Returns the array, or none (array unchanged). */
OV_API Variable *memory_ReDimArray(MemoryObject *pMo, Variable *array, int64_t low, int64_t high) OV_NOEXCEPT;
/* Widens the bounds of an array to include [index]. Returns the array, or none. */
OV_API Variable *memory_CheckArrayIndex(MemoryObject *pMo, Variable *array, int64_t index) OV_NOEXCEPT;

/* Mortal lists. memory_Mortalize pushes a variable that is not yet mortal at the head of [list];
   memory_Immortalize takes a mortal variable off [list] (State 3) and marks a fresh one immortal;
   memory_ReleaseMortals releases every member and leaves the head empty. */
OV_API void memory_Mortalize(Variable *p, MortalList *list) OV_NOEXCEPT;
OV_API void memory_Immortalize(Variable *p, MortalList *list) OV_NOEXCEPT;
OV_API void memory_ReleaseMortals(MemoryObject *pMo, MortalList *list) OV_NOEXCEPT;

/* Undef tests: none and undef records are undef. memory_Type gives VTYPE_UNDEF for none;
   memory_SelfOrRealUndef gives none for none and for an undef record, else [p]. */
OV_API int memory_IsUndef(Variable *p) OV_NOEXCEPT;
OV_API int memory_Type(Variable *p) OV_NOEXCEPT;
OV_API Variable *memory_SelfOrRealUndef(Variable *p) OV_NOEXCEPT;

OV_END_DECLS

#endif
