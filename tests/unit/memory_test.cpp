// Variable memory: size classes, free lists, mortal lists, reference chains and array growth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "orvela/alloc.h"
#include "orvela/variable.h"

// The value record and the memory object are a binary interface for modules.
static_assert(sizeof(Variable) == 56);
static_assert(offsetof(Variable, Value) == 0);
static_assert(offsetof(Variable, Size) == 8);
static_assert(offsetof(Variable, SizeClass) == 16);
static_assert(offsetof(Variable, Type) == 17);
static_assert(offsetof(Variable, State) == 18);
static_assert(offsetof(Variable, Next) == 24);
static_assert(offsetof(Variable, Prev) == 32);
static_assert(offsetof(Variable, LowBound) == 40);
static_assert(offsetof(Variable, HighBound) == 48);
static_assert(VTYPE_LONG == 0 && VTYPE_DOUBLE == 1 && VTYPE_STRING == 2 && VTYPE_ARRAY == 3 && VTYPE_REF == 4 &&
              VTYPE_UNDEF == 5);
static_assert(offsetof(MemoryObject, TypeSize) == 0);
static_assert(offsetof(MemoryObject, TypeCount) == 254 * 8);
static_assert(offsetof(MemoryObject, FirstStringClass) == 254 * 8 + 1);
static_assert(offsetof(MemoryObject, LastStringClass) == 254 * 8 + 2);
static_assert(offsetof(MemoryObject, FreeLists) == 254 * 8 + 8);
static_assert(offsetof(MemoryObject, AllocFunction) == 2 * 254 * 8 + 8);
static_assert(offsetof(MemoryObject, FreeFunction) == 2 * 254 * 8 + 16);
static_assert(offsetof(MemoryObject, Segment) == 2 * 254 * 8 + 24);
static_assert(offsetof(MemoryObject, MaxDereference) == 2 * 254 * 8 + 32);

namespace {

// Host allocation functions that count calls and can be told to fail from the Nth one on.
long g_calls = 0;
long g_fail_at = -1; // -1: never fail

void *countingAlloc(size_t n) {
  if (g_fail_at >= 0 && g_calls >= g_fail_at) return nullptr;
  ++g_calls;
  return std::malloc(n);
}

class Memory : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls = 0;
    g_fail_at = -1;
    std::memset(&mo, 0, sizeof mo);
    mo.AllocFunction = countingAlloc;
    mo.FreeFunction = std::free;
    mo.MaxDereference = MEMORY_DEFAULT_MAXDEREF;
    ASSERT_EQ(memory_InitStructure(&mo), 0);
    ASSERT_EQ(memory_RegisterTypes(&mo), 0);
    globals = memory_NewArray(&mo, 1, 8);
    ASSERT_NE(globals, nullptr);
  }
  void TearDown() override {
    g_fail_at = -1;
    alloc_FinishSegment(mo.Segment);
  }

  Variable **G(int64_t i) { return &globals->Value.Elements[i - globals->LowBound]; }
  static Variable **at(Variable *array, int64_t i) { return &array->Value.Elements[i - array->LowBound]; }

  Variable *longOf(int64_t value) {
    Variable *p = memory_NewLong(&mo);
    p->Value.Long = value;
    return p;
  }
  Variable *stringOf(const std::string &text, MortalList *list = nullptr) {
    Variable *p = memory_NewMortalString(&mo, text.size(), list);
    if (!text.empty()) std::memcpy(p->Value.Bytes, text.data(), text.size());
    return p;
  }
  static std::string textOf(const Variable *p) {
    return std::string(reinterpret_cast<const char *>(p->Value.Bytes), p->Size);
  }
  // A new reference in [slot], bound to [target].
  int bind(Variable **slot, Variable **target) {
    *slot = memory_NewRef(&mo);
    return memory_SetRef(&mo, slot, target);
  }
  uint64_t segmentBytes() {
    uint64_t cur = 0;
    alloc_GetStat(mo.Segment, nullptr, nullptr, &cur);
    return cur;
  }

  MemoryObject mo;
  Variable *globals = nullptr;
};

TEST_F(Memory, RegistersStringClassesAndRunsOutOfClasses) {
  EXPECT_EQ(mo.TypeCount, 9);
  EXPECT_EQ(mo.FirstStringClass, 3);
  EXPECT_EQ(mo.LastStringClass, 8);
  const uint64_t sizes[] = {0, 0, 0, 32, 64, 128, 256, 512, 1024};
  for (int c = 0; c < 9; ++c) EXPECT_EQ(mo.TypeSize[c], sizes[c]) << "class " << c;

  int last = 0;
  for (int c = 9; c < MEMORY_CLASS_COUNT; ++c) EXPECT_EQ(last = memory_RegisterType(&mo, 8), c);
  EXPECT_EQ(last, 253);
  EXPECT_EQ(memory_RegisterType(&mo, 8), -1);
  EXPECT_EQ(memory_RegisterTypes(&mo), 1);
}

TEST_F(Memory, StringTakesTheSmallestClassThatHoldsIt) {
  struct Case {
    uint64_t length;
    int size_class;
  } cases[] = {{0, 3},   {1, 3},   {32, 3},   {33, 4},    {64, 4},   {65, 5},
               {512, 7}, {513, 8}, {1024, 8}, {1025, 255}, {5000, 255}};
  for (const Case &c : cases) {
    Variable *p = memory_NewString(&mo, c.length);
    ASSERT_NE(p, nullptr) << c.length;
    EXPECT_EQ(p->SizeClass, c.size_class) << c.length;
    EXPECT_EQ(p->Type, VTYPE_STRING);
    EXPECT_EQ(p->State, VSTATE_FRESH);
    EXPECT_EQ(p->Size, c.length);
    if (c.length) std::memset(p->Value.Bytes, 'x', c.length); // the room is really there
    memory_ReleaseVariable(&mo, p);
  }
  Variable *c = memory_NewCString(&mo, 7);
  EXPECT_EQ(c->SizeClass, 2);
  EXPECT_EQ(c->Size, 7u);
  EXPECT_EQ(c->Value.Bytes, nullptr);
}

TEST_F(Memory, ExactClassNeedsALengthAndOnlyKnownClassesExist) {
  EXPECT_EQ(memory_NewVariable(&mo, MEMORY_CLASS_EXACT, 0), nullptr);
  EXPECT_EQ(memory_NewVariable(&mo, 254, 0), nullptr);
  EXPECT_EQ(memory_NewVariable(&mo, -1, 0), nullptr);
  Variable *p = memory_NewVariable(&mo, MEMORY_CLASS_EXACT, 3);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Size, 3u);
  EXPECT_EQ(p->LowBound, 1);
  EXPECT_EQ(p->HighBound, 0);
}

TEST_F(Memory, ClassesZeroToTwoShareFreeListZero) {
  Variable *l = memory_NewLong(&mo);
  memory_ReleaseVariable(&mo, l);
  EXPECT_EQ(l->State, VSTATE_FREE);
  Variable *d = memory_NewDouble(&mo);
  EXPECT_EQ(d, l);
  EXPECT_EQ(d->SizeClass, 1);
  EXPECT_EQ(d->Type, VTYPE_DOUBLE);
  EXPECT_EQ(d->State, VSTATE_IMMORTAL);
  memory_ReleaseVariable(&mo, d);
  Variable *r = memory_NewRef(&mo);
  EXPECT_EQ(r, l);
  EXPECT_EQ(r->Type, VTYPE_REF);
  EXPECT_EQ(r->Value.Target, nullptr);
  memory_ReleaseVariable(&mo, r);
  Variable *c = memory_NewCString(&mo, 4);
  EXPECT_EQ(c, l);
  EXPECT_EQ(c->Value.Bytes, nullptr);

  // A string record comes back with its buffer; a string of another class does not take it.
  Variable *s = memory_NewString(&mo, 20);
  unsigned char *buffer = s->Value.Bytes;
  memory_ReleaseVariable(&mo, s);
  Variable *t = memory_NewString(&mo, 40);
  EXPECT_NE(t, s);
  Variable *u = memory_NewString(&mo, 32);
  EXPECT_EQ(u, s);
  EXPECT_EQ(u->Value.Bytes, buffer);
  EXPECT_EQ(u->Size, 32u);
}

TEST_F(Memory, ReleasingTwiceKeepsTheFreeListSound) {
  Variable *l = memory_NewLong(&mo);
  memory_ReleaseVariable(&mo, l);
  memory_ReleaseVariable(&mo, l);
  Variable *a = memory_NewLong(&mo);
  Variable *b = memory_NewLong(&mo);
  EXPECT_EQ(a, l);
  EXPECT_NE(b, l);
}

TEST_F(Memory, ExactBlocksGoBackToTheSegment) {
  const uint64_t before = segmentBytes();
  Variable *s = memory_NewString(&mo, 4000);
  Variable *a = memory_NewArray(&mo, 1, 100);
  EXPECT_GT(segmentBytes(), before + 4000 + 800);
  memory_ReleaseVariable(&mo, s);
  memory_ReleaseVariable(&mo, a);
  EXPECT_EQ(segmentBytes(), before);
}

TEST_F(Memory, TemporariesCostNoAllocationOnceListsAreWarm) {
  auto round = [&] {
    MortalList list = nullptr;
    for (int i = 0; i < 10; ++i) {
      memory_NewMortalLong(&mo, &list);
      memory_NewMortalDouble(&mo, &list);
      memory_NewMortalString(&mo, 100, &list);
      memory_NewMortalCString(&mo, 3, &list);
      memory_NewMortal(&mo, 0, 0, &list)->Type = VTYPE_UNDEF;
    }
    int err = 0;
    Variable *copy = memory_DupVar(&mo, list, &list, &err);
    EXPECT_NE(copy, nullptr);
    memory_ReleaseMortals(&mo, &list);
    EXPECT_EQ(list, nullptr);
  };
  round();
  const long calls = g_calls;
  for (int i = 0; i < 100; ++i) round();
  EXPECT_EQ(g_calls, calls);
}

TEST_F(Memory, MortalListIsDoublyLinked) {
  MortalList list = nullptr;
  Variable *a = memory_NewMortalLong(&mo, &list);
  Variable *b = memory_NewMortalLong(&mo, &list);
  Variable *c = memory_NewMortalLong(&mo, &list);
  Variable *d = memory_NewMortalLong(&mo, &list);
  ASSERT_EQ(list, d);
  EXPECT_EQ(d->Next, c);
  EXPECT_EQ(c->Prev, d);
  EXPECT_EQ(d->Prev, nullptr);
  EXPECT_EQ(a->State, VSTATE_MORTAL);

  memory_Immortalize(c, &list); // middle
  EXPECT_EQ(d->Next, b);
  EXPECT_EQ(b->Prev, d);
  memory_Immortalize(d, &list); // head
  EXPECT_EQ(list, b);
  EXPECT_EQ(b->Prev, nullptr);
  memory_Immortalize(a, &list); // tail
  EXPECT_EQ(b->Next, nullptr);
  for (Variable *p : {a, c, d}) {
    EXPECT_EQ(p->State, VSTATE_IMMORTAL);
    EXPECT_EQ(p->Next, nullptr);
    EXPECT_EQ(p->Prev, nullptr);
  }
  memory_Mortalize(b, &list); // already on the list: nothing
  EXPECT_EQ(b->Next, nullptr);

  memory_Mortalize(c, &list);
  EXPECT_EQ(list, c);
  memory_ReleaseMortals(&mo, &list);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(b->State, VSTATE_FREE);
  EXPECT_EQ(c->State, VSTATE_FREE);
  EXPECT_EQ(a->State, VSTATE_IMMORTAL);

  Variable *fresh = memory_NewString(&mo, 3);
  memory_Immortalize(fresh, nullptr);
  EXPECT_EQ(fresh->State, VSTATE_IMMORTAL);
  memory_ReleaseMortals(&mo, nullptr);

  // Without a list the creating functions leave the record on no list.
  Variable *loose = memory_NewMortalLong(&mo, nullptr);
  EXPECT_EQ(loose->State, VSTATE_IMMORTAL);
  EXPECT_EQ(memory_NewMortalString(&mo, 2, nullptr)->State, VSTATE_FRESH);
}

TEST_F(Memory, MortalRefOnlyWithoutAList) {
  MortalList list = nullptr;
  EXPECT_EQ(memory_NewMortalRef(&mo, &list), nullptr);
  EXPECT_EQ(list, nullptr);
  Variable *r = memory_NewMortalRef(&mo, nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Type, VTYPE_REF);
  EXPECT_EQ(r->State, VSTATE_IMMORTAL);
  EXPECT_EQ(r->Value.Target, nullptr);
}

TEST_F(Memory, UndefTests) {
  Variable *u = memory_NewUndef(&mo);
  Variable *l = longOf(1);
  EXPECT_TRUE(memory_IsUndef(nullptr));
  EXPECT_TRUE(memory_IsUndef(u));
  EXPECT_FALSE(memory_IsUndef(l));
  EXPECT_EQ(memory_Type(nullptr), VTYPE_UNDEF);
  EXPECT_EQ(memory_Type(u), VTYPE_UNDEF);
  EXPECT_EQ(memory_Type(l), VTYPE_LONG);
  EXPECT_EQ(memory_SelfOrRealUndef(nullptr), nullptr);
  EXPECT_EQ(memory_SelfOrRealUndef(u), nullptr);
  EXPECT_EQ(memory_SelfOrRealUndef(l), l);
}

// Checks that the chain of the variable in [slot] is exactly [refs], in order, and that every
// member refers to [slot].
void expectChain(Variable **slot, const std::vector<Variable **> &refs) {
  Variable *member = *slot;
  for (Variable **r : refs) {
    ASSERT_EQ(member->Prev, r);
    ASSERT_EQ((*r)->Type, VTYPE_REF);
    EXPECT_EQ((*r)->Next, member);
    EXPECT_EQ((*r)->Value.Target, slot);
    member = *r;
  }
  EXPECT_EQ(member->Prev, nullptr);
}

TEST_F(Memory, BindingFollowsStoredReferencesToTheFinalSlot) {
  *G(1) = longOf(5);
  ASSERT_EQ(bind(G(2), G(1)), 0);
  ASSERT_EQ(bind(G(3), G(2)), 0); // binding to a reference slot binds to its target
  expectChain(G(1), {G(2), G(3)});

  ASSERT_EQ(bind(G(4), G(5)), 0); // an empty slot first gets an undef record
  ASSERT_NE(*G(5), nullptr);
  EXPECT_EQ((*G(5))->Type, VTYPE_UNDEF);
  EXPECT_EQ((*G(5))->State, VSTATE_IMMORTAL);
  expectChain(G(5), {G(4)});

  EXPECT_EQ(memory_SetRef(&mo, G(4), G(4)), 12); // onto itself
  *G(6) = memory_NewRef(&mo);                     // a chain that leads back to the reference
  (*G(6))->Value.Target = G(4);
  EXPECT_EQ(memory_SetRef(&mo, G(4), G(6)), 12);
  EXPECT_EQ(memory_SetRef(&mo, G(1), G(5)), 12); // the slot to bind holds no reference

  // Rebinding a bound reference moves it from one chain to the other.
  ASSERT_EQ(memory_SetRef(&mo, G(2), G(5)), 0);
  expectChain(G(1), {G(3)});
  expectChain(G(5), {G(4), G(2)});
}

TEST_F(Memory, DereferenceLimit) {
  // hops: references stored on the way to the target; refs: references already bound to it.
  struct Case {
    int64_t maxderef;
    int hops, refs, result;
  } cases[] = {{0, 0, 0, 0},  {0, 1, 0, 12}, {0, 0, 1, 12}, {1, 1, 0, 0},        {1, 2, 0, 12},
               {1, 0, 1, 0},  {1, 0, 2, 12}, {1, 1, 1, 0},  {1000, 3, 5, 0}, {2, 3, 0, 12}};
  for (const Case &c : cases) {
    Variable *slots = memory_NewArray(&mo, 0, 20);
    mo.MaxDereference = 1000;
    *at(slots, 0) = longOf(1);
    for (int i = 0; i < c.refs; ++i) ASSERT_EQ(bind(at(slots, 10 + i), at(slots, 0)), 0);
    Variable **target = at(slots, 0);
    for (int i = 1; i <= c.hops; ++i) { // unflattened references, as a module could leave them
      *at(slots, i) = memory_NewRef(&mo);
      (*at(slots, i))->Value.Target = target;
      target = at(slots, i);
    }
    mo.MaxDereference = c.maxderef;
    EXPECT_EQ(bind(at(slots, 20), target), c.result)
        << "maxderef " << c.maxderef << " hops " << c.hops << " refs " << c.refs;
    mo.MaxDereference = 1000;
    memory_ReleaseVariable(&mo, slots);
  }
}

TEST_F(Memory, ReleasedValueMovesIntoItsFirstReference) {
  Variable *locals = memory_NewArray(&mo, 1, 2);
  *at(locals, 1) = longOf(7);
  Variable *v = *at(locals, 1);
  ASSERT_EQ(bind(G(1), at(locals, 1)), 0);
  ASSERT_EQ(bind(G(2), at(locals, 1)), 0);
  ASSERT_EQ(bind(G(3), at(locals, 1)), 0);
  Variable *first = *G(1);

  memory_ReleaseVariable(&mo, locals); // the function returns
  EXPECT_EQ(*G(1), v);
  EXPECT_EQ(v->Value.Long, 7);
  EXPECT_EQ(v->Next, nullptr);
  EXPECT_EQ(first->State, VSTATE_FREE);
  expectChain(G(1), {G(2), G(3)});

  // A released reference leaves the chain: the middle one first, then the last.
  memory_ReleaseVariable(&mo, *G(2));
  *G(2) = nullptr;
  expectChain(G(1), {G(3)});
  memory_ReleaseVariable(&mo, *G(3));
  *G(3) = nullptr;
  expectChain(G(1), {});

  // References inside the released array itself: the value moves along until none is left.
  Variable *a = memory_NewArray(&mo, 1, 3);
  *at(a, 1) = longOf(9);
  ASSERT_EQ(bind(at(a, 3), at(a, 1)), 0);
  ASSERT_EQ(bind(at(a, 2), at(a, 1)), 0);
  ASSERT_EQ(bind(G(4), at(a, 1)), 0);
  Variable *nine = *at(a, 1);
  memory_ReleaseVariable(&mo, a);
  EXPECT_EQ(*G(4), nine);
  EXPECT_EQ(nine->Value.Long, 9);
  expectChain(G(4), {});
}

TEST_F(Memory, ReplaceVariable) {
  MortalList list = nullptr;
  // Undef into undef changes nothing, whether the slot is empty or holds an undef record.
  EXPECT_EQ(memory_ReplaceVariable(&mo, G(1), nullptr, &list, 1), 0);
  EXPECT_EQ(*G(1), nullptr);
  Variable *u = memory_NewUndef(&mo);
  *G(1) = u;
  EXPECT_EQ(memory_ReplaceVariable(&mo, G(1), memory_NewMortal(&mo, 0, 0, &list), &list, 0), 0);
  EXPECT_EQ(*G(1), u);

  // A long into a long, a double into a double: in place, the value record is not taken.
  *G(2) = longOf(1);
  Variable *target = *G(2);
  ASSERT_EQ(bind(G(3), G(2)), 0);
  Variable *three = memory_NewMortalLong(&mo, &list);
  three->Value.Long = 3;
  EXPECT_EQ(memory_ReplaceVariable(&mo, G(2), three, &list, 0), 0);
  EXPECT_EQ(*G(2), target);
  EXPECT_EQ(target->Value.Long, 3);
  EXPECT_EQ(three->State, VSTATE_MORTAL);
  expectChain(G(2), {G(3)});

  // Another type: the new record leaves the list, takes over the chain, the old one is freed.
  Variable *s = stringOf("abc", &list);
  EXPECT_EQ(memory_ReplaceVariable(&mo, G(2), s, &list, 0), 0);
  EXPECT_EQ(*G(2), s);
  EXPECT_EQ(s->State, VSTATE_IMMORTAL);
  EXPECT_EQ(target->State, VSTATE_FREE);
  EXPECT_EQ(list, three);
  expectChain(G(2), {G(3)});

  // Undef into a referenced slot: a new undef record keeps the chain.
  EXPECT_EQ(memory_ReplaceVariable(&mo, G(2), nullptr, &list, 1), 0);
  ASSERT_NE(*G(2), nullptr);
  EXPECT_EQ((*G(2))->Type, VTYPE_UNDEF);
  EXPECT_EQ(s->State, VSTATE_FREE);
  expectChain(G(2), {G(3)});

  // Undef into an unreferenced slot empties it.
  *G(4) = longOf(4);
  EXPECT_EQ(memory_ReplaceVariable(&mo, G(4), nullptr, &list, 0), 0);
  EXPECT_EQ(*G(4), nullptr);

  // With duplication an immortal value is copied; the original stays where it is.
  *G(5) = longOf(5);
  EXPECT_EQ(memory_ReplaceVariable(&mo, G(6), *G(5), &list, 1), 0);
  ASSERT_NE(*G(6), nullptr);
  EXPECT_NE(*G(6), *G(5));
  EXPECT_EQ((*G(6))->Value.Long, 5);
  EXPECT_EQ((*G(6))->State, VSTATE_IMMORTAL);
  EXPECT_EQ((*G(5))->State, VSTATE_IMMORTAL);

  // A variable stored into its own slot stays.
  Variable *five = *G(5);
  *G(7) = stringOf("x");
  Variable *x = *G(7);
  EXPECT_EQ(memory_ReplaceVariable(&mo, G(7), x, &list, 0), 0);
  EXPECT_EQ(*G(7), x);
  EXPECT_EQ(x->State, VSTATE_IMMORTAL);
  EXPECT_EQ(five->State, VSTATE_IMMORTAL);

  // Duplicating an array is refused and the slot is untouched.
  Variable *arr = memory_NewMortalArray(&mo, &list, 1, 2);
  arr->State = VSTATE_IMMORTAL; // not mortal, so it would have to be copied
  EXPECT_EQ(memory_ReplaceVariable(&mo, G(5), arr, &list, 1), 126);
  EXPECT_EQ(*G(5), five);
  arr->State = VSTATE_MORTAL;
  memory_ReleaseMortals(&mo, &list);
}

TEST_F(Memory, DupVarCopiesBytesOrTheValueWord) {
  MortalList list = nullptr;
  int err = -1;
  const std::string bytes("a\0b", 3);
  const std::string big(3000, 'q');
  static const char text[] = "constant";
  Variable *cstr = memory_NewCString(&mo, 8);
  cstr->Value.Bytes = (unsigned char *)text;
  Variable *ref = memory_NewRef(&mo);
  ref->Value.Target = G(1);
  Variable *d = memory_NewDouble(&mo);
  d->Value.Double = 2.5;
  Variable *cases[] = {longOf(-4), d, stringOf(bytes), stringOf(big), stringOf(""), cstr, ref, memory_NewUndef(&mo)};
  for (Variable *p : cases) {
    Variable *c = memory_DupVar(&mo, p, &list, &err);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_NE(c, p);
    EXPECT_EQ(list, c);
    EXPECT_EQ(c->State, VSTATE_MORTAL);
    EXPECT_EQ(c->SizeClass, p->SizeClass);
    EXPECT_EQ(c->Type, p->Type);
    EXPECT_EQ(c->Size, p->Size);
    if (p->Type == VTYPE_STRING && p != cstr) {
      EXPECT_EQ(textOf(c), textOf(p));
      if (p->Size) {
        EXPECT_NE(c->Value.Bytes, p->Value.Bytes);
      }
    } else if (p->Type != VTYPE_UNDEF) {
      EXPECT_EQ(c->Value.Long, p->Value.Long); // the same word: a number, text address or slot
    }
  }
  EXPECT_EQ(memory_DupVar(&mo, nullptr, &list, &err), nullptr);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(memory_DupVar(&mo, globals, &list, &err), nullptr);
  EXPECT_EQ(err, 126);

  // DupMortalize: a mortal is itself, anything else a copy, nothing once the error is set.
  Variable *m = memory_NewMortalLong(&mo, &list);
  err = 0;
  EXPECT_EQ(memory_DupMortalize(&mo, m, &list, &err), m);
  Variable *copy = memory_DupMortalize(&mo, cases[0], &list, &err);
  EXPECT_NE(copy, cases[0]);
  EXPECT_EQ(copy->Value.Long, -4);
  err = 3;
  EXPECT_EQ(memory_DupMortalize(&mo, m, &list, &err), nullptr);
  EXPECT_EQ(err, 3);
  memory_ReleaseMortals(&mo, &list);
}

TEST_F(Memory, DupImmortalCopiesArraysDeep) {
  *G(1) = longOf(11);
  Variable *src = memory_NewArray(&mo, -1, 2);
  *at(src, -1) = stringOf("deep");
  memory_Immortalize(*at(src, -1), nullptr);
  *at(src, 0) = memory_NewArray(&mo, 1, 1);
  *at(*at(src, 0), 1) = longOf(3);
  ASSERT_EQ(bind(at(src, 1), G(1)), 0);
  // at(src, 2) stays empty

  int err = -1;
  Variable *c = memory_DupImmortal(&mo, src, &err);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(c->State, VSTATE_FRESH);
  EXPECT_EQ(c->LowBound, -1);
  EXPECT_EQ(c->HighBound, 2);
  EXPECT_NE(*at(c, -1), *at(src, -1));
  EXPECT_EQ(textOf(*at(c, -1)), "deep");
  EXPECT_EQ((*at(c, -1))->State, VSTATE_IMMORTAL);
  EXPECT_NE(*at(c, 0), *at(src, 0));
  EXPECT_EQ((*at(*at(c, 0), 1))->Value.Long, 3);
  EXPECT_EQ(*at(c, 2), nullptr);
  expectChain(G(1), {at(src, 1), at(c, 1)}); // the copied reference is a member of the chain

  Variable *s = memory_DupImmortal(&mo, *G(1), &err);
  EXPECT_EQ(s->Value.Long, 11);
  EXPECT_EQ(s->State, VSTATE_FRESH);
  EXPECT_EQ(memory_DupImmortal(&mo, nullptr, &err), nullptr);

  memory_ReleaseVariable(&mo, src);
  memory_ReleaseVariable(&mo, c);
  expectChain(G(1), {});
}

TEST_F(Memory, CopyArrayMakesOwnedImmortalElements) {
  static const char text[] = "table";
  *G(1) = longOf(21);
  Variable *src = memory_NewArray(&mo, 1, 7);
  *at(src, 1) = longOf(8);
  *at(src, 2) = memory_NewDouble(&mo);
  (*at(src, 2))->Value.Double = 0.25;
  *at(src, 3) = memory_NewCString(&mo, 5);
  (*at(src, 3))->Value.Bytes = (unsigned char *)text;
  memory_Immortalize(*at(src, 3), nullptr);
  *at(src, 4) = memory_NewUndef(&mo);
  ASSERT_EQ(bind(at(src, 5), G(1)), 0);
  *at(src, 6) = memory_NewArray(&mo, 0, 0);
  *at(*at(src, 6), 0) = stringOf("in");
  // at(src, 7) stays empty

  Variable *c = memory_CopyArray(&mo, src);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->State, VSTATE_IMMORTAL);
  EXPECT_EQ((*at(c, 1))->Value.Long, 8);
  EXPECT_EQ((*at(c, 2))->Value.Double, 0.25);
  Variable *owned = *at(c, 3);
  EXPECT_EQ(owned->SizeClass, 3);
  EXPECT_NE(owned->Value.Bytes, (unsigned char *)text);
  EXPECT_EQ(textOf(owned), "table");
  EXPECT_EQ(*at(c, 4), nullptr);
  expectChain(G(1), {at(src, 5), at(c, 5)});
  EXPECT_EQ(textOf(*at(*at(c, 6), 0)), "in");
  EXPECT_EQ(*at(c, 7), nullptr);
  for (int64_t i : {1, 2, 3, 5, 6}) {
    EXPECT_NE(*at(c, i), *at(src, i));
    EXPECT_EQ((*at(c, i))->State, VSTATE_IMMORTAL) << i;
  }
  EXPECT_EQ(memory_CopyArray(&mo, *G(1)), nullptr);
  EXPECT_EQ(memory_CopyArray(&mo, nullptr), nullptr);
}

TEST_F(Memory, CheckArrayIndexGrowsBothWays) {
  Variable *a = memory_NewArray(&mo, 1, 5);
  Variable *e[6];
  for (int64_t i = 1; i <= 5; ++i) *at(a, i) = e[i] = longOf(i * 10);

  EXPECT_EQ(memory_CheckArrayIndex(&mo, a, 3), a);
  EXPECT_EQ(a->LowBound, 1);
  EXPECT_EQ(a->HighBound, 5);

  ASSERT_EQ(memory_CheckArrayIndex(&mo, a, -3), a);
  EXPECT_EQ(a->LowBound, -3);
  EXPECT_EQ(a->HighBound, 5);
  for (int64_t i = -3; i <= 0; ++i) EXPECT_EQ(*at(a, i), nullptr) << i;
  for (int64_t i = 1; i <= 5; ++i) EXPECT_EQ(*at(a, i), e[i]) << i;

  ASSERT_EQ(memory_CheckArrayIndex(&mo, a, 9), a);
  EXPECT_EQ(a->HighBound, 9);
  for (int64_t i = 1; i <= 5; ++i) EXPECT_EQ(*at(a, i), e[i]) << i;
  for (int64_t i = 6; i <= 9; ++i) EXPECT_EQ(*at(a, i), nullptr) << i;

  EXPECT_EQ(memory_CheckArrayIndex(&mo, *G(1), 3), nullptr);
}

TEST_F(Memory, ReDimKeepsElementsAtTheirIndices) {
  // Successive bounds of one array; with room left in the block some steps move in place.
  struct Case {
    int64_t low, high;
  } steps[] = {{1, 20}, {1, 6}, {-2, 6}, {3, 9}, {0, 4}, {4, 4}, {-100, 100}, {50, 60}, {-5, 200}};
  Variable *a = memory_NewArray(&mo, 1, 10);
  for (int64_t i = 1; i <= 10; ++i) *at(a, i) = longOf(i);
  int64_t live_low = 1, live_high = 10; // indices whose element is still there
  for (const Case &s : steps) {
    ASSERT_EQ(memory_ReDimArray(&mo, a, s.low, s.high), a) << s.low << ".." << s.high;
    EXPECT_EQ(a->LowBound, s.low);
    EXPECT_EQ(a->HighBound, s.high);
    EXPECT_GE(a->Size, uint64_t(s.high - s.low + 1) * 8);
    live_low = std::max(live_low, s.low);
    live_high = std::min(live_high, s.high);
    for (int64_t i = s.low; i <= s.high; ++i) {
      Variable *v = *at(a, i);
      if (i >= live_low && i <= live_high) {
        ASSERT_NE(v, nullptr) << i;
        EXPECT_EQ(v->Value.Long, i);
      } else {
        EXPECT_EQ(v, nullptr) << "index " << i << " after " << s.low << ".." << s.high;
      }
    }
  }
  EXPECT_EQ(memory_ReDimArray(&mo, a, 5, 3), nullptr);
  EXPECT_EQ(memory_ReDimArray(&mo, a, INT64_MIN, INT64_MAX), nullptr);
  EXPECT_EQ(a->LowBound, -5);
  EXPECT_EQ(a->HighBound, 200);
  ASSERT_EQ(memory_ReDimArray(&mo, a, 5, 4), a); // empty
  EXPECT_EQ(a->HighBound, 4);
}

TEST_F(Memory, EmptyArraysExistAndGrow) {
  EXPECT_EQ(memory_NewArray(&mo, 1, -1), nullptr);
  EXPECT_EQ(memory_NewArray(&mo, INT64_MIN, INT64_MAX), nullptr);
  Variable *a = memory_NewArray(&mo, 1, 0); // a program without global variables
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->LowBound, 1);
  EXPECT_EQ(a->HighBound, 0);
  int err = 0;
  Variable *c = memory_DupImmortal(&mo, a, &err);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->HighBound, 0);
  ASSERT_EQ(memory_CheckArrayIndex(&mo, a, 3), a);
  EXPECT_EQ(a->LowBound, 1);
  EXPECT_EQ(a->HighBound, 3);
  for (int64_t i = 1; i <= 3; ++i) EXPECT_EQ(*at(a, i), nullptr);
  memory_ReleaseVariable(&mo, a);
  memory_ReleaseVariable(&mo, c);
}

TEST_F(Memory, FillingAnArrayIndexByIndexReallocatesRarely) {
  Variable *a = memory_NewArray(&mo, 1, 1);
  const long calls = g_calls;
  for (int64_t i = 2; i <= 100000; ++i) ASSERT_EQ(memory_CheckArrayIndex(&mo, a, i), a);
  EXPECT_LT(g_calls - calls, 40);
  for (int64_t i = 0; i >= -1000; --i) ASSERT_EQ(memory_CheckArrayIndex(&mo, a, i), a);
  EXPECT_EQ(a->LowBound, -1000);
  EXPECT_EQ(a->HighBound, 100000);
}

TEST_F(Memory, FillingAnArrayDownwardsReallocatesRarely) {
  // Growing towards lower indices gets room in front of the elements, as growing upwards gets
  // room behind them: few new blocks, and every element stays at its index.
  Variable *a = memory_NewArray(&mo, 0, 0);
  *at(a, 0) = longOf(0);
  const long calls = g_calls;
  for (int64_t i = -1; i >= -100000; --i) {
    ASSERT_EQ(memory_CheckArrayIndex(&mo, a, i), a);
    ASSERT_EQ(*at(a, i), nullptr) << i;
    *at(a, i) = longOf(i);
  }
  EXPECT_LT(g_calls - calls, 40 + 100000); // the records themselves take one call each
  EXPECT_EQ(a->LowBound, -100000);
  EXPECT_EQ(a->HighBound, 0);
  for (int64_t i = -100000; i <= 0; ++i) ASSERT_EQ((*at(a, i))->Value.Long, i) << i;
  // Alternating directions and shrinking keep the elements and leave new slots empty.
  ASSERT_EQ(memory_ReDimArray(&mo, a, -10, 10), a);
  for (int64_t i = -10; i <= 0; ++i) ASSERT_EQ((*at(a, i))->Value.Long, i) << i;
  for (int64_t i = 1; i <= 10; ++i) ASSERT_EQ(*at(a, i), nullptr) << i;
  ASSERT_EQ(memory_ReDimArray(&mo, a, -3, 3), a);
  ASSERT_EQ(memory_ReDimArray(&mo, a, -20, 20), a);
  for (int64_t i = -20; i <= 20; ++i) {
    if (i >= -3 && i <= 0)
      ASSERT_EQ((*at(a, i))->Value.Long, i) << i;
    else
      ASSERT_EQ(*at(a, i), nullptr) << i;
  }
  memory_ReleaseVariable(&mo, a);
}

TEST_F(Memory, ReferencesFollowElementsThatMove) {
  // A global refers to an element, and an element is a reference to a global. Moving to a new
  // block and moving within the block both keep the chains pointing at the current slots, also
  // behind plain elements.
  Variable *a = memory_NewArray(&mo, 0, 3);
  *at(a, 0) = longOf(0);
  *at(a, 2) = longOf(2);
  ASSERT_EQ(bind(G(1), at(a, 2)), 0);
  *G(2) = longOf(20);
  ASSERT_EQ(bind(at(a, 3), G(2)), 0);
  ASSERT_EQ(bind(at(a, 1), at(a, 2)), 0); // a reference inside the array to an element of it

  ASSERT_EQ(memory_CheckArrayIndex(&mo, a, 100), a); // new block
  expectChain(at(a, 2), {G(1), at(a, 1)});
  expectChain(G(2), {at(a, 3)});

  ASSERT_EQ(memory_ReDimArray(&mo, a, 1, 5), a); // shrink, block kept
  ASSERT_EQ(memory_CheckArrayIndex(&mo, a, -2), a); // move up within the block
  expectChain(at(a, 2), {G(1), at(a, 1)});
  expectChain(G(2), {at(a, 3)});
  ASSERT_EQ(memory_ReDimArray(&mo, a, 1, 3), a); // move down within the block
  expectChain(at(a, 2), {G(1), at(a, 1)});
  expectChain(G(2), {at(a, 3)});

  Variable *two = *at(a, 2);
  memory_ReleaseVariable(&mo, a);
  EXPECT_EQ(*G(1), two);
  expectChain(G(1), {});
  expectChain(G(2), {});
}

// The same memory on the C library's allocator, whose blocks an array grows upwards into without
// a copy, mostly at a new address.
class MemoryOnMalloc : public Memory {
 protected:
  void SetUp() override {
    Memory::SetUp();
    alloc_FinishSegment(mo.Segment);
    mo.AllocFunction = std::malloc;
    ASSERT_EQ(memory_InitStructure(&mo), 0);
    ASSERT_EQ(memory_RegisterTypes(&mo), 0);
    globals = memory_NewArray(&mo, 1, 8);
    ASSERT_NE(globals, nullptr);
  }
};

TEST_F(MemoryOnMalloc, ArraysGrowingUpwardsKeepElementsChainsAndTheLimit) {
  Variable *a = memory_NewArray(&mo, 0, 3);
  *at(a, 0) = longOf(0);
  *at(a, 2) = longOf(2);
  ASSERT_EQ(bind(G(1), at(a, 2)), 0);
  *G(2) = longOf(20);
  ASSERT_EQ(bind(at(a, 3), G(2)), 0);
  ASSERT_EQ(bind(at(a, 1), at(a, 2)), 0);
  for (int64_t i = 4; i <= 100000; ++i) {
    ASSERT_EQ(memory_CheckArrayIndex(&mo, a, i), a);
    ASSERT_EQ(*at(a, i), nullptr) << i;
    if (i % 1000 == 0 || i < 60) *at(a, i) = longOf(i);
    if (i == 57) {
      ASSERT_EQ(bind(G(3), at(a, 57)), 0); // a chain behind many plain records
    }
  }
  EXPECT_EQ(a->LowBound, 0);
  EXPECT_EQ(a->HighBound, 100000);
  expectChain(at(a, 2), {G(1), at(a, 1)});
  expectChain(G(2), {at(a, 3)});
  expectChain(at(a, 57), {G(3)});
  for (int64_t i = 1000; i <= 100000; i += 1000) ASSERT_EQ((*at(a, i))->Value.Long, i) << i;
  // A block the limit cannot take leaves the array as it was.
  alloc_SegmentLimit(mo.Segment, segmentBytes() + 100);
  EXPECT_EQ(memory_ReDimArray(&mo, a, 0, 1000000), nullptr);
  EXPECT_EQ(a->HighBound, 100000);
  EXPECT_EQ((*at(a, 100000))->Value.Long, 100000);
  alloc_SegmentLimit(mo.Segment, 0);
  Variable *two = *at(a, 2);
  memory_ReleaseVariable(&mo, a);
  EXPECT_EQ(*G(1), two);
}

TEST_F(Memory, RecordsComeFromSlabsCountedWhenCarved) {
  while (mo.FreeLists[0]) memory_NewLong(&mo);
  const uint64_t before = segmentBytes();
  ASSERT_NE(memory_NewLong(&mo), nullptr);
  const uint64_t slab = segmentBytes() - before;
  EXPECT_GE(slab, 32 * sizeof(Variable));
  // The rest of the slab waits on the free list: taking it costs the segment nothing more.
  uint64_t taken = 1;
  while (mo.FreeLists[0]) {
    memory_NewDouble(&mo);
    ++taken;
  }
  EXPECT_EQ(segmentBytes() - before, slab);
  EXPECT_EQ(taken * sizeof(Variable), slab);
  // String records carry their buffers in the slab.
  Variable *s = memory_NewString(&mo, 20);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->SizeClass, 3);
  EXPECT_EQ(reinterpret_cast<unsigned char *>(s->Value.Bytes), reinterpret_cast<unsigned char *>(s + 1));
}

TEST_F(Memory, SegmentLimitMakesCreationFail) {
  // Empty list 0 (records come in slabs), keeping one record aside, then leave almost no room in
  // the segment.
  Variable *a = memory_NewArray(&mo, 1, 4);
  Variable *one = longOf(1);
  Variable *spare = memory_NewLong(&mo);
  while (mo.FreeLists[0]) memory_NewLong(&mo);
  alloc_SegmentLimit(mo.Segment, segmentBytes() + 100);
  memory_ReleaseVariable(&mo, spare);
  EXPECT_EQ(memory_NewString(&mo, 2000), nullptr);
  EXPECT_EQ(memory_NewArray(&mo, 1, 1000), nullptr);
  EXPECT_EQ(memory_ReDimArray(&mo, a, 1, 1000), nullptr);
  EXPECT_EQ(a->HighBound, 4);
  EXPECT_NE(memory_NewLong(&mo), nullptr); // from the free list
  int made = 0;
  while (memory_NewLong(&mo) != nullptr) ++made;
  EXPECT_EQ(made, 1); // no slab fits, but 100 bytes hold one more record of its own
  int err = 0;
  EXPECT_EQ(memory_DupVar(&mo, one, nullptr, &err), nullptr);
  EXPECT_EQ(err, 1);
  alloc_SegmentLimit(mo.Segment, 0);
  EXPECT_NE(memory_NewString(&mo, 2000), nullptr);
}

TEST_F(Memory, DeepCopiesFailCleanlyWhenMemoryRunsOut) {
  *G(1) = longOf(1);
  Variable *src = memory_NewArray(&mo, 1, 4);
  *at(src, 1) = stringOf(std::string(40, 's'));
  *at(src, 2) = memory_NewArray(&mo, 1, 2);
  *at(*at(src, 2), 2) = stringOf(std::string(2000, 'b'));
  ASSERT_EQ(bind(at(src, 3), G(1)), 0);
  *at(src, 4) = longOf(4);
  for (int copy_array = 0; copy_array < 2; ++copy_array) {
    bool done = false;
    for (long n = 0; !done && n < 100; ++n) {
      g_fail_at = g_calls + n;
      int err = 0;
      Variable *c = copy_array ? memory_CopyArray(&mo, src) : memory_DupImmortal(&mo, src, &err);
      g_fail_at = -1;
      if (!c) {
        if (!copy_array) {
          EXPECT_EQ(err, 1);
        }
        expectChain(G(1), {at(src, 3)}); // a failed copy leaves no reference behind
        continue;
      }
      done = true;
      EXPECT_EQ(textOf(*at(*at(c, 2), 2)), std::string(2000, 'b'));
      expectChain(G(1), {at(src, 3), at(c, 3)});
      memory_ReleaseVariable(&mo, c);
    }
    EXPECT_TRUE(done);
  }
}

TEST_F(Memory, DeeplyNestedArraysCopyAndReleaseWithoutRecursion) {
  // Each level is an array of two: the next level and the level's number. The innermost level
  // holds a reference.
  constexpr int64_t kDepth = 200000;
  *G(1) = longOf(1);
  Variable *src = memory_NewArray(&mo, 0, 1);
  Variable *level = src;
  for (int64_t d = 1; d < kDepth; ++d) {
    *at(level, 1) = longOf(d);
    level = *at(level, 0) = memory_NewArray(&mo, 0, 1);
    ASSERT_NE(level, nullptr);
  }
  ASSERT_EQ(bind(at(level, 1), G(1)), 0);
  auto check = [&](Variable *copy) {
    ASSERT_NE(copy, nullptr);
    Variable *a = copy;
    for (int64_t d = 1; d < kDepth; ++d) {
      ASSERT_EQ((*at(a, 1))->Value.Long, d);
      a = *at(a, 0);
    }
    EXPECT_EQ((*at(a, 1))->Type, VTYPE_REF);
  };
  int err = 0;
  Variable *dup = memory_DupImmortal(&mo, src, &err);
  check(dup);
  Variable *copy = memory_CopyArray(&mo, src);
  check(copy);
  memory_ReleaseVariable(&mo, dup);
  memory_ReleaseVariable(&mo, copy);

  // A copy that runs out of memory half way releases what it made.
  g_fail_at = g_calls + kDepth / 2;
  EXPECT_EQ(memory_DupImmortal(&mo, src, &err), nullptr);
  EXPECT_EQ(err, 1);
  g_fail_at = -1;
  expectChain(G(1), {at(level, 1)});
  memory_ReleaseVariable(&mo, src);
  expectChain(G(1), {});
}

TEST(MemoryInit, NeedsAnAllocationFunction) {
  MemoryObject mo;
  std::memset(&mo, 0xff, sizeof mo);
  mo.AllocFunction = nullptr;
  mo.FreeFunction = std::free;
  EXPECT_EQ(memory_InitStructure(&mo), 1);
  EXPECT_EQ(mo.TypeCount, 3);
  EXPECT_EQ(mo.FreeLists[0], nullptr);
  EXPECT_EQ(mo.TypeSize[100], 0u);

  mo.AllocFunction = std::malloc;
  mo.MaxDereference = 7;
  ASSERT_EQ(memory_InitStructure(&mo), 0);
  EXPECT_EQ(mo.MaxDereference, 7); // set by the owner, kept
  // Before the string classes exist every string is exactly sized.
  Variable *s = memory_NewString(&mo, 5);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->SizeClass, MEMORY_CLASS_EXACT);
  alloc_FinishSegment(mo.Segment);
}

} // namespace
