// Expression evaluation: the value of an expression node, the slot a left value names, element
// access of indexed and associative arrays that creates and grows arrays on demand, and following
// references. Every node number read from the code is checked against NodeCount.
#include <cstring>

#include "orvela/alloc.h"
#include "orvela/execute.h"
#include "exec/memory_inline.h"
#include "orvela/options.h"
#include "orvela/report.h"
#include "exec/fastpath.h"
#include "exec/eval_internal.h"
#include "exec/keyindex.h"
#include "exec/stack.h"

namespace {

// Indices of one access held without allocating; longer index lists use the segment.
constexpr int kInlineIndices = 16;

// ---- the stack guard ----
// Code whose nodes lead back to themselves, or a very deep recursion of user functions, would
// otherwise run the thread out of stack. Evaluation stops with an error while a reserve is left.
inline bool stackExhausted() { return stack::exhausted(); }

int stackError(const ExecuteObject *pEo) { return pEo->FunctionLevel > 0 ? OV_ERR_TOO_DEEP : OV_ERR_CORRUPT; }

} // namespace

constinit thread_local uint64_t mem::slotGeneration = 0;
constinit thread_local uint64_t mem::slotMoves = 0;

namespace {

using mem::slotGeneration;

// Widens an array to [index]; a change of its bounds may move its slots.
bool reach(MemoryObject *pMo, Variable *array, int64_t index) {
  if (index >= array->LowBound && index <= array->HighBound) return true;
  mem::slotsMoved();
  return memory_CheckArrayIndex(pMo, array, index) != nullptr;
}

// ---- nodes ----

const CodeNode *nodeAt(const ExecuteObject *pEo, uint64_t n) { return &pEo->CommandArray[n - 1]; }

bool validNode(const ExecuteObject *pEo, uint64_t n) { return n && n <= pEo->NodeCount; }

// A list node: checked to be in range and of kind NODE_LIST.
const CodeNode *listAt(const ExecuteObject *pEo, uint64_t n, int *piErrorCode) {
  if (!validNode(pEo, n) || nodeAt(pEo, n)->OpCode != NODE_LIST) {
    *piErrorCode = OV_ERR_CORRUPT;
    return nullptr;
  }
  return nodeAt(pEo, n);
}

// The slot of a variable serial in an array of variables (globals or locals).
Variable **serialSlot(Variable *array, int64_t serial, int *piErrorCode) {
  if (!array || serial < array->LowBound || serial > array->HighBound) {
    *piErrorCode = OV_ERR_CORRUPT;
    return nullptr;
  }
  return &array->Value.Elements[serial - array->LowBound];
}

// Follows references stored in a slot to the slot they name.
Variable **followSlot(const ExecuteObject *pEo, Variable **slot, int *piErrorCode) {
  int64_t steps = 0;
  while (*slot && (*slot)->Type == VTYPE_REF) {
    if (++steps > pEo->Memory->MaxDereference) {
      *piErrorCode = OV_ERR_CIRCULAR;
      return nullptr;
    }
    slot = (*slot)->Value.Target;
  }
  return slot;
}

// The slot of the first element of an array held in [slot], repeatedly; an empty array gets
// the slot of its low bound.
Variable **firstElementSlot(ExecuteObject *pEo, Variable **slot, int *piErrorCode) {
  while (*slot && (*slot)->Type == VTYPE_ARRAY) {
    Variable *array = *slot;
    if (array->HighBound < array->LowBound && !reach(pEo->Memory, array, array->LowBound)) {
      *piErrorCode = OV_ERR_NO_MEMORY;
      return nullptr;
    }
    keyindex::markStale(array);
    slot = &array->Value.Elements[0];
  }
  return slot;
}

// Moves the reference chain of [from] (the references that name its slot) to [to].
void moveChain(Variable *from, Variable *to) {
  to->Prev = from->Prev;
  to->Next = from->Next;
  if (from->Prev) {
    Variable *first = *static_cast<Variable **>(from->Prev);
    if (first) first->Next = to;
  }
  from->Prev = nullptr;
  from->Next = nullptr;
}

bool hasChain(const Variable *p) { return p && p->Type != VTYPE_REF && p->Prev; }

// Puts [array] into [slot] in place of the single value there, which becomes the element at
// [index] of the array; references to the slot now see the array.
void wrapValue(MemoryObject *pMo, Variable **slot, Variable *array, int64_t index) {
  mem::slotsMoved();
  Variable *old = *slot;
  if (old && old->Type == VTYPE_UNDEF) {
    memory_ReplaceVariable(pMo, slot, array, nullptr, 0);
    return;
  }
  if (old) {
    if (hasChain(old)) moveChain(old, array);
    array->Value.Elements[index - array->LowBound] = old;
  }
  *slot = array;
}

// An immortal copy of a key; an undef key is stored as an empty slot.
bool copyKey(MemoryObject *pMo, Variable *key, Variable **slot, int *piErrorCode) {
  if (!key) {
    *slot = nullptr;
    return true;
  }
  if (key->Type == VTYPE_ARRAY) {
    *piErrorCode = OV_ERR_DUP_ARRAY;
    return false;
  }
  int err = 0;
  Variable *c = memory_DupVar(pMo, key, nullptr, &err);
  if (!c) {
    *piErrorCode = err ? err : OV_ERR_NO_MEMORY;
    return false;
  }
  memory_Immortalize(c, nullptr);
  *slot = c;
  return true;
}

// Memory for the values of one access: inline for the usual few, from the segment beyond that.
template <typename T>
class Scratch {
 public:
  Scratch(void *segment, uint64_t n) : segment_(segment) {
    if (n > kInlineIndices)
      data_ = n <= SIZE_MAX / sizeof(T) ? static_cast<T *>(alloc_Alloc(n * sizeof(T), segment)) : nullptr;
    else
      data_ = inline_;
  }
  ~Scratch() {
    if (data_ && data_ != inline_) alloc_Free(data_, segment_);
  }
  Scratch(const Scratch &) = delete;
  Scratch &operator=(const Scratch &) = delete;
  T *get() const { return data_; }

 private:
  void *segment_;
  T inline_[kInlineIndices];
  T *data_;
};

// The list of an array access: the base node and the count of index (or key) expressions. The
// chain is walked once first, so that a list that loops back or leaves the code is refused.
bool accessList(const ExecuteObject *pEo, uint64_t access, uint64_t *base, uint64_t *first, uint64_t *count,
                int *piErrorCode) {
  const CodeNode *head = listAt(pEo, nodeAt(pEo, access)->Word1.Node, piErrorCode);
  if (!head) return false;
  *base = head->Word1.Node;
  *first = head->Word2.Node;
  uint64_t n = 0;
  for (uint64_t cell = *first; cell;) {
    const CodeNode *c = listAt(pEo, cell, piErrorCode);
    if (!c) return false;
    if (++n > pEo->NodeCount) {
      *piErrorCode = OV_ERR_CORRUPT;
      return false;
    }
    cell = c->Word2.Node;
  }
  *count = n;
  return true;
}

// ---- walking an access ----
// An access is walked one index (or key) at a time: the base slot is taken first, then each
// index is evaluated and its level created or grown before the next index is evaluated. An
// access whose base is itself an element (q[3][i], n{"a"}[0]) continues the walk of that element,
// so the indices of the whole chain form one list of steps, innermost first.

using evalint::Step;

// The slot of the variable an access starts from.
Variable **rootSlot(ExecuteObject *pEo, uint64_t root, int *piErrorCode) {
  if (!validNode(pEo, root)) {
    *piErrorCode = root ? OV_ERR_CORRUPT : OV_ERR_INTERNAL;
    return nullptr;
  }
  const CodeNode *n = nodeAt(pEo, root);
  switch (n->OpCode) {
    case NODE_LOCALVAR:
      if (!pEo->LocalVariables) {
        *piErrorCode = OV_ERR_NO_LOCALS;
        return nullptr;
      }
      return serialSlot(pEo->LocalVariables, n->Word1.Long, piErrorCode);
    case NODE_GLOBALVAR: return serialSlot(pEo->GlobalVariables, n->Word1.Long, piErrorCode);
    default: *piErrorCode = OV_ERR_INTERNAL; return nullptr;
  }
}

bool isAccess(const ExecuteObject *pEo, uint64_t n) {
  return validNode(pEo, n) && (nodeAt(pEo, n)->OpCode == NODE_ARRAY || nodeAt(pEo, n)->OpCode == NODE_SARRAY);
}

// The shape of an access: the variable it starts from and the count of its steps, those of the
// accesses it is based on included. A chain of bases or of index cells longer than the code is
// refused.
struct AccessShape {
  uint64_t root = 0;
  uint64_t levels = 0;
  uint64_t total = 0;
  uint64_t outerCount = 0;
};

bool measureAccess(const ExecuteObject *pEo, uint64_t access, AccessShape *shape, int *piErrorCode) {
  for (uint64_t node = access;;) {
    uint64_t base = 0, first = 0, count = 0;
    if (!accessList(pEo, node, &base, &first, &count, piErrorCode)) return false;
    if (!shape->levels) shape->outerCount = count;
    shape->total += count;
    if (++shape->levels > pEo->NodeCount || shape->total > pEo->NodeCount) {
      *piErrorCode = OV_ERR_CORRUPT;
      return false;
    }
    if (!isAccess(pEo, base)) {
      shape->root = base;
      return true;
    }
    node = base;
  }
}

// Fills [steps] with the steps of the measured access [access] (its own indices are keys when
// [outerKeys]) and of the accesses it is based on, in walking order.
void fillSteps(const ExecuteObject *pEo, uint64_t access, bool outerKeys, const AccessShape &shape, Step *steps) {
  // The levels from the outermost inwards; each fills its share from the end of the list.
  uint64_t end = shape.total, node = access;
  for (uint64_t level = 0; level < shape.levels; ++level) {
    const CodeNode *head = nodeAt(pEo, nodeAt(pEo, node)->Word1.Node);
    const bool key = level ? nodeAt(pEo, node)->OpCode == NODE_SARRAY : outerKeys;
    uint64_t count = 0;
    for (uint64_t cell = head->Word2.Node; cell; cell = nodeAt(pEo, cell)->Word2.Node) ++count;
    uint64_t at = end - count;
    end = at;
    for (uint64_t cell = head->Word2.Node; cell; cell = nodeAt(pEo, cell)->Word2.Node)
      steps[at++] = Step{nodeAt(pEo, cell)->Word1.Node, key, 0, nullptr};
    node = head->Word1.Node;
  }
}

// Evaluates the index or key of [step]. A key that is not mortal is copied when [keep]: code run
// later (the steps that follow, or a statement's right side) could change or release it before
// a walk again needs it.
bool evaluateStep(ExecuteObject *pEo, Step &step, bool keep, MortalList *pMyMortal, int *piErrorCode) {
  if (!step.key) {
    Variable number{};
    if (execute_FastNumber(pEo, step.expression, &number)) {
      step.index = number.Type == VTYPE_LONG ? number.Value.Long : execute_GetLongValue(pEo, &number);
      return true;
    }
    Variable *v = execute_Evaluate(pEo, step.expression, pMyMortal, piErrorCode, 0);
    if (*piErrorCode) return false;
    step.index = execute_GetLongValue(pEo, v);
    return true;
  }
  Variable *v = execute_Evaluate(pEo, step.expression, pMyMortal, piErrorCode, 0);
  if (*piErrorCode) return false;
  if (v && v->Type == VTYPE_ARRAY) {
    *piErrorCode = OV_ERR_DUP_ARRAY;
    return false;
  }
  if (v && v->State != VSTATE_MORTAL && keep) {
    v = memory_DupVar(pEo->Memory, v, pMyMortal, piErrorCode);
    if (*piErrorCode) return false;
  }
  step.keyValue = v;
  return true;
}

// The element slot of index [index] in the array held in [slot], made or grown as needed. Unless
// the slot is only to be [read], its array's key index is marked stale.
Variable **indexInto(MemoryObject *pMo, Variable **slot, int64_t index, int *piErrorCode, bool read = false) {
  Variable *v = *slot;
  if (!v || v->Type != VTYPE_ARRAY) {
    Variable *array;
    if (!v || v->Type == VTYPE_UNDEF)
      array = memory_NewArray(pMo, index, index);
    else
      array = index > 0 ? memory_NewArray(pMo, 0, index) : memory_NewArray(pMo, index, 0);
    if (!array) {
      *piErrorCode = OV_ERR_NO_MEMORY;
      return nullptr;
    }
    wrapValue(pMo, slot, array, 0);
    v = array;
  }
  if (!reach(pMo, v, index)) {
    *piErrorCode = OV_ERR_NO_MEMORY;
    return nullptr;
  }
  if (!read) keyindex::markStale(v); // the slot may be written: a key could change
  return &v->Value.Elements[index - v->LowBound];
}

// The value slot of [key] in the associative array held in [slot], the key added when missing.
// [*fold] is -1 until option "compare" was read.
Variable **keyInto(ExecuteObject *pEo, Variable **slot, Variable *key, int *fold, int *piErrorCode) {
  MemoryObject *pMo = pEo->Memory;
  Variable *v = *slot;
  if (!v || v->Type == VTYPE_UNDEF) {
    Variable *array = memory_NewArray(pMo, 0, 1);
    if (!array) {
      *piErrorCode = OV_ERR_NO_MEMORY;
      return nullptr;
    }
    if (!copyKey(pMo, key, &array->Value.Elements[0], piErrorCode)) {
      memory_ReleaseVariable(pMo, array);
      return nullptr;
    }
    wrapValue(pMo, slot, array, 0);
    return &array->Value.Elements[1];
  }
  if (v->Type != VTYPE_ARRAY) {
    Variable *array = memory_NewArray(pMo, 0, 3);
    if (!array) {
      *piErrorCode = OV_ERR_NO_MEMORY;
      return nullptr;
    }
    if (!copyKey(pMo, key, &array->Value.Elements[2], piErrorCode)) {
      memory_ReleaseVariable(pMo, array);
      return nullptr;
    }
    wrapValue(pMo, slot, array, 0);
    return &array->Value.Elements[3];
  }
  if (*fold < 0) *fold = (options_Get(pEo, "compare") & OPTION_COMPARE_CASEINSENSITIVE) != 0;
  const bool folded = *fold != 0;
  Variable **found = nullptr;
  keyindex::Index *index = keyindex::completeIndex(pEo, v, key, folded);
  if (index) {
    found = keyindex::indexedFind(index, v, key, folded, pMo->MaxDereference);
  } else if (!keyindex::findKey(v, key, folded, pMo->MaxDereference, &found)) {
    *piErrorCode = OV_ERR_INTERNAL;
    return nullptr;
  }
  if (found) return found;
  const int64_t top = v->HighBound;
  mem::slotsMoved();
  if (index) keyindex::appending(index);
  if (!memory_ReDimArray(pMo, v, v->LowBound, top + 2)) {
    *piErrorCode = OV_ERR_NO_MEMORY;
    return nullptr;
  }
  if (!copyKey(pMo, key, &v->Value.Elements[top + 1 - v->LowBound], piErrorCode)) return nullptr;
  if (index) keyindex::appended(pMo, v, index, folded);
  return &v->Value.Elements[top + 2 - v->LowBound];
}

// One level of the walk from [slot], with the value the step already has; the slot it gives is
// only [read] when so said.
Variable **stepInto(ExecuteObject *pEo, Variable **slot, const Step &step, int *fold, int *piErrorCode,
                    bool read = false) {
  if (!(slot = followSlot(pEo, slot, piErrorCode))) return nullptr;
  return step.key ? keyInto(pEo, slot, step.keyValue, fold, piErrorCode)
                  : indexInto(pEo->Memory, slot, step.index, piErrorCode, read);
}

// Walks the steps of an access again from its base variable with the values they have.
Variable **rewalk(ExecuteObject *pEo, uint64_t root, const Step *steps, uint64_t count, int *piErrorCode) {
  Variable **slot = rootSlot(pEo, root, piErrorCode);
  int fold = -1;
  for (uint64_t j = 0; slot && j < count; ++j) slot = stepInto(pEo, slot, steps[j], &fold, piErrorCode);
  return slot;
}

// The element slot the measured access names, walking [steps]. The slot reached so far is held
// across the evaluation of the next index only while no slot can have moved; otherwise the
// levels already done are walked again from the base variable with the values computed for
// them (they exist, or are made again when the evaluation dropped them), and no index is
// evaluated twice. With [keepKeys] every key is kept safe from later code, the last included.
// With [read], the slot is only read: its array keeps its key index (the levels on the way may
// be made or wrapped in their slots, which marks theirs stale).
Variable **walkAccess(ExecuteObject *pEo, const AccessShape &shape, Step *steps, bool keepKeys, MortalList *pMyMortal,
                      int *piErrorCode, bool read = false) {
  Variable **slot = rootSlot(pEo, shape.root, piErrorCode);
  if (!slot) return nullptr;
  int fold = -1;
  const uint64_t total = shape.total;
  for (uint64_t i = 0; i < total; ++i) {
    const uint64_t generation = slotGeneration;
    if (!evaluateStep(pEo, steps[i], keepKeys || i + 1 < total, pMyMortal, piErrorCode)) return nullptr;
    if (slotGeneration != generation) {
      fold = -1; // the evaluation may have run code that set the option
      if (!(slot = rewalk(pEo, shape.root, steps, i, piErrorCode))) return nullptr;
    }
    if (!(slot = stepInto(pEo, slot, steps[i], &fold, piErrorCode, read && i + 1 == total))) return nullptr;
  }
  // An access without indices of its own names the slot of its base, references followed.
  return shape.outerCount ? slot : followSlot(pEo, slot, piErrorCode);
}

// The element slot an access names, its steps held for this access only; with [read], only to
// be read.
Variable **accessSlot(ExecuteObject *pEo, uint64_t access, bool outerKeys, MortalList *pMyMortal, int *piErrorCode,
                      bool read = false) {
  // The usual access, one index or key of a plain variable, is walked as walkAccess walks it
  // without measuring and holding its steps.
  const uint64_t list = nodeAt(pEo, access)->Word1.Node;
  if (validNode(pEo, list) && nodeAt(pEo, list)->OpCode == NODE_LIST) {
    const uint64_t root = nodeAt(pEo, list)->Word1.Node, cell = nodeAt(pEo, list)->Word2.Node;
    const bool variable = validNode(pEo, root) && (nodeAt(pEo, root)->OpCode == NODE_GLOBALVAR ||
                                                   nodeAt(pEo, root)->OpCode == NODE_LOCALVAR);
    if (variable && validNode(pEo, cell) && nodeAt(pEo, cell)->OpCode == NODE_LIST && !nodeAt(pEo, cell)->Word2.Node) {
      Variable **slot = rootSlot(pEo, root, piErrorCode);
      if (!slot) return nullptr;
      Step step{nodeAt(pEo, cell)->Word1.Node, outerKeys, 0, nullptr};
      const uint64_t generation = slotGeneration;
      if (!evaluateStep(pEo, step, false, pMyMortal, piErrorCode)) return nullptr;
      if (slotGeneration != generation && !(slot = rootSlot(pEo, root, piErrorCode))) return nullptr;
      int fold = -1;
      return stepInto(pEo, slot, step, &fold, piErrorCode, read);
    }
  }
  AccessShape shape;
  if (!measureAccess(pEo, access, &shape, piErrorCode)) return nullptr;
  const Scratch<Step> steps(pEo->Segment, shape.total);
  if (!steps.get()) {
    *piErrorCode = OV_ERR_NO_MEMORY;
    return nullptr;
  }
  fillSteps(pEo, access, outerKeys, shape, steps.get());
  return walkAccess(pEo, shape, steps.get(), false, pMyMortal, piErrorCode, read);
}

// The element slot of the access [node] (keys in { } when [keys]) as execute_LeftValueArray and
// execute_LeftValueSarray give it; with [read], only to be read.
Variable **elementSlot(ExecuteObject *pEo, uint64_t node, bool keys, MortalList *pMyMortal, int *piErrorCode,
                       bool read) {
  *piErrorCode = 0;
  if (!validNode(pEo, node) || !pMyMortal) {
    *piErrorCode = node && pMyMortal ? OV_ERR_CORRUPT : OV_ERR_INTERNAL;
    return nullptr;
  }
  if (stackExhausted()) {
    *piErrorCode = stackError(pEo);
    return nullptr;
  }
  return accessSlot(pEo, node, keys, pMyMortal, piErrorCode, read);
}

// ---- concatenations of values at hand ----
// A concatenation of two operands whose text needs no code run and no record made (the usual key
// "k" & i; see evalint::textAtHand) is put together here: only the result gets a record.
// Anything else, or anything that would fail, is left to the operator.

// The value of the concatenation [n] on [pMyMortal] when both its operands are at hand; none
// otherwise.
__attribute__((noinline)) Variable *concatenationAtHand(ExecuteObject *pEo, const CodeNode *n, MortalList *pMyMortal) {
  const uint64_t first = n->Word1.Node;
  if (!validNode(pEo, first) || nodeAt(pEo, first)->OpCode != NODE_LIST) return nullptr;
  const uint64_t second = nodeAt(pEo, first)->Word2.Node;
  if (!validNode(pEo, second) || nodeAt(pEo, second)->OpCode != NODE_LIST || nodeAt(pEo, second)->Word2.Node)
    return nullptr;
  char bx[evalint::kTextRoom], by[evalint::kTextRoom];
  evalint::Text x{}, y{};
  if (!evalint::textAtHand(pEo, nodeAt(pEo, first)->Word1.Node, bx, &x) ||
      !evalint::textAtHand(pEo, nodeAt(pEo, second)->Word1.Node, by, &y))
    return nullptr;
  Variable *r = mem::newMortalString(pEo->Memory, x.size + y.size, pMyMortal);
  if (!r) return nullptr;
  if (x.size) std::memcpy(r->Value.Bytes, x.bytes, x.size);
  if (y.size) std::memcpy(r->Value.Bytes + x.size, y.bytes, y.size);
  return r;
}

// ---- chains of operators ----
// A long flat expression (a + b + c ...) is a chain of operators in which each one's first
// operand is the next. Evaluating it by recursion would take stack in proportion to its length;
// instead the chain is walked down and its links are called from the innermost outwards, each
// handed the value of its first operand computed already: the evaluation the operator asks for
// first is answered from here, at once.

// The value waiting for the first evaluation of [node] by this thread, set just before the
// operator whose first operand the node is gets called.
struct PendingOperand {
  const ExecuteObject *eo;
  uint64_t node;
  Variable *value;
};
thread_local PendingOperand pendingOperand = {nullptr, 0, nullptr};

// The function of an operator node, or none for any other node.
CommandFunctionType operatorFunction(const ExecuteObject *pEo, const CodeNode *n) {
  const int64_t op = n->OpCode;
  if (op < VOCAB_OPCODE_FIRST || op > VOCAB_OPCODE_LAST) return nullptr;
  return pEo->CommandFunctions[op - VOCAB_OPCODE_FIRST];
}

// The first operand of the operator node [n] when that operand is a link of a chain: an operator
// that takes the value of its first operand from the chain; 0 otherwise.
uint64_t chainBelow(const ExecuteObject *pEo, const CodeNode *n) {
  const uint64_t list = n->Word1.Node;
  if (!validNode(pEo, list) || nodeAt(pEo, list)->OpCode != NODE_LIST) return 0;
  const uint64_t first = nodeAt(pEo, list)->Word1.Node;
  if (!validNode(pEo, first)) return 0;
  const CodeNode *f = nodeAt(pEo, first);
  return execute_IsChainOperator(f->OpCode, operatorFunction(pEo, f)) ? first : 0;
}

// Calls the function of the operator node [node] with its result on [pMyMortal].
Variable *callOperator(ExecuteObject *pEo, uint64_t node, CommandFunctionType function, MortalList *pMyMortal,
                       int *piErrorCode) {
  MortalList *const savedMortals = pEo->OpMortals;
  const uint64_t savedNode = pEo->OpNode;
  const int64_t savedError = pEo->ErrorCode;
  pEo->OpNode = node;
  pEo->OpResult = nullptr;
  pEo->OpMortals = pMyMortal;
  pEo->ErrorCode = 0;
  function(pEo);
  *piErrorCode = static_cast<int>(pEo->ErrorCode);
  Variable *v = *piErrorCode ? nullptr : pEo->OpResult;
  // A failing function's error stays visible to the command; a succeeding one leaves the
  // command's error word as it was.
  if (!*piErrorCode) pEo->ErrorCode = savedError;
  pEo->OpMortals = savedMortals;
  pEo->OpNode = savedNode;
  return mem::selfOrRealUndef(v);
}

// The value of the chain operator [top] whose first operand is a chain link itself. Each link's
// value lives on a list of its own until the link above has used it.
__attribute__((noinline)) Variable *evaluateChain(ExecuteObject *pEo, uint64_t top, MortalList *pMyMortal,
                                                  int *piErrorCode) {
  evalint::ChainLinks links(pEo->Segment);
  for (uint64_t node = top; node; node = chainBelow(pEo, nodeAt(pEo, node))) {
    // A chain longer than the code loops back on itself.
    if (links.size() >= pEo->NodeCount) {
      *piErrorCode = OV_ERR_CORRUPT;
      return nullptr;
    }
    if (!links.push(node)) {
      *piErrorCode = OV_ERR_NO_MEMORY;
      return nullptr;
    }
  }
  MortalList lists[2] = {nullptr, nullptr};
  int turn = 0;
  uint64_t below = links.pop();
  Variable *v = callOperator(pEo, below, operatorFunction(pEo, nodeAt(pEo, below)), &lists[turn], piErrorCode);
  while (!*piErrorCode && !links.empty()) {
    const uint64_t link = links.pop();
    MortalList *const target = links.empty() ? pMyMortal : &lists[turn ^ 1];
    pendingOperand = {pEo, below, v};
    v = callOperator(pEo, link, operatorFunction(pEo, nodeAt(pEo, link)), target, piErrorCode);
    pendingOperand.node = 0; // unused when the operator failed before evaluating anything
    mem::releaseMortals(pEo->Memory, &lists[turn]);
    turn ^= 1;
    below = link;
  }
  mem::releaseMortals(pEo->Memory, &lists[0]);
  mem::releaseMortals(pEo->Memory, &lists[1]);
  return *piErrorCode ? nullptr : v;
}

// The parts of evaluation with locals of their own, on frames of their own: an operand that calls
// a user function nests execute_Evaluate's frame in each level of the native stack.

// The record of the number constant [node], made once and kept in the constant cache.
[[gnu::noinline]] Variable *cacheConstant(ExecuteObject *pEo, uint64_t node, int *piErrorCode) {
  const CodeNode *n = nodeAt(pEo, node);
  Variable *c = n->OpCode == NODE_LONG ? memory_NewLong(pEo->Memory) : memory_NewDouble(pEo->Memory);
  if (!c) {
    *piErrorCode = OV_ERR_NO_MEMORY;
    return nullptr;
  }
  if (n->OpCode == NODE_LONG)
    c->Value.Long = n->Word1.Long;
  else
    std::memcpy(&c->Value.Double, &n->Word1.Bits, sizeof(double));
  return pEo->ConstantCache[node - 1] = c;
}

// The string constant [node] as a mortal record on [pMyMortal] reading its text in place.
[[gnu::noinline]] Variable *stringConstant(ExecuteObject *pEo, uint64_t node, MortalList *pMyMortal,
                                           int *piErrorCode) {
  evalint::Text text{};
  if (!evalint::constantText(pEo, node, &text, piErrorCode)) return nullptr;
  Variable *s = memory_NewMortalCString(pEo->Memory, text.size, pMyMortal);
  if (!s) {
    *piErrorCode = OV_ERR_NO_MEMORY;
    return nullptr;
  }
  s->Value.Bytes = const_cast<unsigned char *>(text.bytes);
  return s;
}

} // namespace

extern "C" {

OV_API uint64_t execute_SlotGeneration(void) noexcept { return slotGeneration; }
OV_API void execute_SlotsMoved(void) noexcept { mem::slotsMoved(); }

OV_API Variable *execute_Dereference(ExecuteObject *pEo, Variable *p, int *piErrorCode) noexcept {
  if (*piErrorCode) return p;
  int64_t steps = 0;
  const int64_t limit = pEo->Memory->MaxDereference;
  while (p && p->Type == VTYPE_REF) {
    if (++steps > limit) {
      *piErrorCode = OV_ERR_CIRCULAR;
      return nullptr;
    }
    p = *p->Value.Target;
  }
  return p;
}

OV_API int execute_DereferenceS(int64_t refcount, Variable **slot) noexcept {
  if (!slot) return 0;
  int64_t steps = 0;
  while (*slot && (*slot)->Type == VTYPE_REF) {
    if (++steps > refcount) return OV_ERR_CIRCULAR;
    *slot = *(*slot)->Value.Target;
  }
  if (*slot && (*slot)->Type == VTYPE_UNDEF) *slot = nullptr;
  return 0;
}

OV_API Variable **execute_LeftValueArray(ExecuteObject *pEo, uint64_t lExpressionRootNode, MortalList *pMyMortal,
                                         int *piErrorCode) noexcept {
  return elementSlot(pEo, lExpressionRootNode, false, pMyMortal, piErrorCode, false);
}

OV_API Variable **execute_LeftValueSarray(ExecuteObject *pEo, uint64_t lExpressionRootNode, MortalList *pMyMortal,
                                          int *piErrorCode) noexcept {
  return elementSlot(pEo, lExpressionRootNode, true, pMyMortal, piErrorCode, false);
}

OV_API Variable **execute_LeftValue(ExecuteObject *pEo, uint64_t lExpressionRootNode, MortalList *pMyMortal,
                                    int *piErrorCode, int iArrayAccept) noexcept {
  *piErrorCode = 0;
  if (!validNode(pEo, lExpressionRootNode) || !pMyMortal) {
    *piErrorCode = lExpressionRootNode && pMyMortal ? OV_ERR_CORRUPT : OV_ERR_INTERNAL;
    return nullptr;
  }
  const CodeNode *n = nodeAt(pEo, lExpressionRootNode);
  Variable **slot = nullptr;
  switch (n->OpCode) {
    case NODE_ARRAY: return execute_LeftValueArray(pEo, lExpressionRootNode, pMyMortal, piErrorCode);
    case NODE_SARRAY: return execute_LeftValueSarray(pEo, lExpressionRootNode, pMyMortal, piErrorCode);
    case NODE_LOCALVAR:
      if (!pEo->LocalVariables) {
        *piErrorCode = OV_ERR_NO_LOCALS;
        return nullptr;
      }
      slot = serialSlot(pEo->LocalVariables, n->Word1.Long, piErrorCode);
      break;
    case NODE_GLOBALVAR: slot = serialSlot(pEo->GlobalVariables, n->Word1.Long, piErrorCode); break;
    case NODE_USERFUNC: *piErrorCode = OV_ERR_LVALUE_USERFUNC; return nullptr;
    case NODE_DOUBLE: *piErrorCode = OV_ERR_LVALUE_DOUBLE; return nullptr;
    case NODE_LONG: *piErrorCode = OV_ERR_LVALUE_LONG; return nullptr;
    case NODE_STRING: *piErrorCode = OV_ERR_LVALUE_STRING; return nullptr;
    case NODE_LIST: *piErrorCode = OV_ERR_LVALUE_LIST; return nullptr;
    case NODE_ARG: *piErrorCode = OV_ERR_LVALUE_ARG; return nullptr;
    default: *piErrorCode = OV_ERR_LVALUE_OTHER; return nullptr;
  }
  if (!slot) return nullptr;
  if (!iArrayAccept) slot = firstElementSlot(pEo, slot, piErrorCode);
  return slot;
}

OV_API Variable *execute_EvaluateArray(ExecuteObject *pEo, uint64_t lExpressionRootNode, MortalList *pMyMortal,
                                       int *piErrorCode) noexcept {
  Variable **slot = execute_LeftValueArray(pEo, lExpressionRootNode, pMyMortal, piErrorCode);
  return slot && !*piErrorCode ? *slot : nullptr;
}

OV_API Variable *execute_EvaluateSarray(ExecuteObject *pEo, uint64_t lExpressionRootNode, MortalList *pMyMortal,
                                        int *piErrorCode) noexcept {
  Variable **slot = execute_LeftValueSarray(pEo, lExpressionRootNode, pMyMortal, piErrorCode);
  return slot && !*piErrorCode ? *slot : nullptr;
}

OV_API Variable *execute_Evaluate(ExecuteObject *pEo, uint64_t lExpressionRootNode, MortalList *pMyMortal,
                                  int *piErrorCode, int iArrayAccept) noexcept {
  if (!lExpressionRootNode || !pMyMortal) {
    *piErrorCode = OV_ERR_INTERNAL;
    return nullptr;
  }
  *piErrorCode = 0;
  if (lExpressionRootNode > pEo->NodeCount) {
    *piErrorCode = OV_ERR_CORRUPT;
    return nullptr;
  }
  if (stackExhausted()) {
    *piErrorCode = stackError(pEo);
    return nullptr;
  }
  const CodeNode *n = nodeAt(pEo, lExpressionRootNode);
  Variable *v = nullptr;
  switch (n->OpCode) {
    case NODE_ARRAY:
    case NODE_SARRAY: {
      // The element is only read here.
      Variable **slot = elementSlot(pEo, lExpressionRootNode, n->OpCode == NODE_SARRAY, pMyMortal, piErrorCode, true);
      if (!slot || *piErrorCode) return nullptr;
      v = *slot;
      break;
    }
    case NODE_USERFUNC:
      return execute_CallUserFunction(pEo, n->Word1.Node, n->Word2.Node, pMyMortal, piErrorCode, iArrayAccept);
    case NODE_LOCALVAR:
    case NODE_GLOBALVAR: {
      if (n->OpCode == NODE_LOCALVAR && !pEo->LocalVariables) {
        *piErrorCode = OV_ERR_NO_LOCALS;
        return nullptr;
      }
      Variable **slot = serialSlot(n->OpCode == NODE_LOCALVAR ? pEo->LocalVariables : pEo->GlobalVariables,
                                   n->Word1.Long, piErrorCode);
      if (!slot) return nullptr;
      v = *slot;
      break;
    }
    case NODE_DOUBLE:
    case NODE_LONG: {
      if (!pEo->ConstantCache) {
        *piErrorCode = OV_ERR_INTERNAL;
        return nullptr;
      }
      Variable *const *cached = &pEo->ConstantCache[lExpressionRootNode - 1];
      return *cached ? *cached : cacheConstant(pEo, lExpressionRootNode, piErrorCode);
    }
    case NODE_STRING: return stringConstant(pEo, lExpressionRootNode, pMyMortal, piErrorCode);
    case NODE_LIST: *piErrorCode = OV_ERR_LIST_NODE; return nullptr;
    case NODE_ARG: *piErrorCode = OV_ERR_ARG_NODE; return nullptr;
    default: {
      if (pendingOperand.node == lExpressionRootNode && pendingOperand.eo == pEo) {
        pendingOperand.node = 0;
        return pendingOperand.value;
      }
      const int64_t op = n->OpCode;
      if (op < VOCAB_OPCODE_FIRST || op > VOCAB_OPCODE_LAST) {
        *piErrorCode = OV_ERR_BAD_OPCODE;
        return nullptr;
      }
      CommandFunctionType function = pEo->CommandFunctions[op - VOCAB_OPCODE_FIRST];
      if (!function) {
        *piErrorCode = OV_ERR_NO_COMMAND;
        return nullptr;
      }
      // With no chain link waiting for its first operand (which the operator must take).
      if (op == CMD_CONCATENATE && !pendingOperand.node && execute_IsChainOperator(op, function)) {
        if (Variable *r = concatenationAtHand(pEo, n, pMyMortal)) {
          pEo->OpResult = r;
          return r;
        }
      }
      if (execute_IsFastOperator(op)) {
        // Numbers computed on the stack: only the result gets a record.
        Variable number;
        if (execute_FastNumber(pEo, lExpressionRootNode, &number)) {
          Variable *r = number.Type == VTYPE_LONG ? mem::newMortalLong(pEo->Memory, pMyMortal)
                                                  : mem::newMortalDouble(pEo->Memory, pMyMortal);
          if (!r) {
            *piErrorCode = OV_ERR_NO_MEMORY;
            return nullptr;
          }
          r->Value = number.Value;
          pEo->OpResult = r;
          return r;
        }
      }
      if (execute_IsChainOperator(op, function) && chainBelow(pEo, n))
        return evaluateChain(pEo, lExpressionRootNode, pMyMortal, piErrorCode);
      return callOperator(pEo, lExpressionRootNode, function, pMyMortal, piErrorCode);
    }
  }
  // Variables and elements: arrays stand for their first element unless accepted; references
  // are followed.
  int64_t steps = 0;
  const int64_t limit = pEo->Memory->MaxDereference;
  for (;;) {
    if (!iArrayAccept && v && v->Type == VTYPE_ARRAY) {
      v = v->HighBound >= v->LowBound ? v->Value.Elements[0] : nullptr;
    } else if (v && v->Type == VTYPE_REF) {
      if (++steps > limit) {
        *piErrorCode = OV_ERR_CIRCULAR;
        return nullptr;
      }
      v = *v->Value.Target;
    } else {
      break;
    }
  }
  return mem::selfOrRealUndef(v);
}

} // extern "C"

namespace evalint {

bool constantText(const ExecuteObject *pEo, uint64_t node, Text *text, int *piErrorCode) {
  if (!validNode(pEo, node) || nodeAt(pEo, node)->OpCode != NODE_STRING) return false;
  const uint64_t index = nodeAt(pEo, node)->Word1.String;
  // The set-up marks string nodes whose text lies outside the string table.
  if (!pEo->StringTable || index < CODE_STRING_HEADER ||
      (pEo->ConstantCache && pEo->ConstantCache[node - 1] == reinterpret_cast<Variable *>(uintptr_t{1}))) {
    *piErrorCode = OV_ERR_CORRUPT;
    return false;
  }
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint64_t length = 0; // the length in front of the text, least significant byte first
  std::memcpy(&length, pEo->StringTable + index - CODE_STRING_HEADER, sizeof length);
#else
  const uint64_t length = code_StringLength(pEo->StringTable, index);
#endif
  *text = Text{pEo->StringTable + index, length};
  return true;
}

bool textAtHand(ExecuteObject *pEo, uint64_t node, char (&buffer)[kTextRoom], Text *text) {
  int err = 0;
  if (constantText(pEo, node, text, &err)) return true;
  if (err || !validNode(pEo, node)) return false;
  const CodeNode *n = nodeAt(pEo, node);
  if (n->OpCode == NODE_GLOBALVAR || n->OpCode == NODE_LOCALVAR) {
    const Variable *array = n->OpCode == NODE_GLOBALVAR ? pEo->GlobalVariables : pEo->LocalVariables;
    const int64_t serial = n->Word1.Long;
    if (!array || serial < array->LowBound || serial > array->HighBound) return false;
    Variable *v = array->Value.Elements[serial - array->LowBound];
    if (v && v->Type != VTYPE_UNDEF && v->Type != VTYPE_LONG && v->Type != VTYPE_DOUBLE && v->Type != VTYPE_STRING)
      return false;
    return textOf(pEo, v, buffer, text);
  }
  Variable number{};
  if (execute_IsFastOperator(n->OpCode))
    return execute_FastNumber(pEo, node, &number) && textOf(pEo, &number, buffer, text);
  // CHR of a number: the byte the number's long value ends in.
  if (n->OpCode != CMD_CHR || pEo->CommandTableCopied) return false;
  const uint64_t cell = n->Word1.Node;
  if (!validNode(pEo, cell) || nodeAt(pEo, cell)->OpCode != NODE_LIST ||
      !execute_FastNumber(pEo, nodeAt(pEo, cell)->Word1.Node, &number))
    return false;
  const int64_t code = number.Type == VTYPE_LONG ? number.Value.Long : execute_GetLongValue(pEo, &number);
  buffer[0] = static_cast<char>(static_cast<unsigned char>(code));
  *text = Text{reinterpret_cast<const unsigned char *>(buffer), 1};
  return true;
}

ChainLinks::~ChainLinks() {
  if (nodes_ != inline_) alloc_Free(nodes_, segment_);
}

bool ChainLinks::grow(uint64_t node) {
  if (capacity_ > SIZE_MAX / 2 / sizeof(uint64_t)) return false;
  auto *more = static_cast<uint64_t *>(alloc_Alloc(2 * capacity_ * sizeof(uint64_t), segment_));
  if (!more) return false;
  std::memcpy(more, nodes_, size_ * sizeof(uint64_t));
  if (nodes_ != inline_) alloc_Free(nodes_, segment_);
  nodes_ = more;
  capacity_ *= 2;
  nodes_[size_++] = node;
  return true;
}

LeftPath::~LeftPath() {
  if (steps_ && steps_ != inline_) alloc_Free(steps_, segment_);
}

bool LeftPath::reserve(void *segment, uint64_t n) {
  if (steps_ && steps_ != inline_) alloc_Free(steps_, segment_);
  steps_ = nullptr;
  segment_ = segment;
  if (n <= kInline) {
    steps_ = inline_;
    return true;
  }
  if (n > SIZE_MAX / sizeof(Step)) return false;
  steps_ = static_cast<Step *>(alloc_Alloc(n * sizeof(Step), segment));
  return steps_ != nullptr;
}

Variable **leftValueOnce(ExecuteObject *pEo, uint64_t node, MortalList *pMyMortal, int *piErrorCode, int iArrayAccept,
                         LeftPath *path) {
  path->formed = false;
  path->node = node;
  path->arrays = iArrayAccept;
  path->mortals = pMyMortal;
  path->access = isAccess(pEo, node);
  if (!path->access) return execute_LeftValue(pEo, node, pMyMortal, piErrorCode, iArrayAccept);
  *piErrorCode = 0;
  if (!pMyMortal) {
    *piErrorCode = OV_ERR_INTERNAL;
    return nullptr;
  }
  if (stackExhausted()) {
    *piErrorCode = stackError(pEo);
    return nullptr;
  }
  AccessShape shape;
  if (!measureAccess(pEo, node, &shape, piErrorCode)) return nullptr;
  if (!path->reserve(pEo->Segment, shape.total)) {
    *piErrorCode = OV_ERR_NO_MEMORY;
    return nullptr;
  }
  path->root = shape.root;
  path->total = shape.total;
  path->formed = false;
  path->outerCount = shape.outerCount;
  fillSteps(pEo, node, nodeAt(pEo, node)->OpCode == NODE_SARRAY, shape, path->steps());
  Variable **slot = walkAccess(pEo, shape, path->steps(), true, pMyMortal, piErrorCode);
  path->formed = slot != nullptr;
  return slot;
}

Variable **leftValueAgain(ExecuteObject *pEo, const LeftPath &path, int *piErrorCode) {
  if (!path.access) return execute_LeftValue(pEo, path.node, path.mortals, piErrorCode, path.arrays);
  *piErrorCode = 0;
  if (!path.formed) {
    *piErrorCode = OV_ERR_INTERNAL;
    return nullptr;
  }
  Variable **slot = rewalk(pEo, path.root, path.steps(), path.total, piErrorCode);
  if (!slot) return nullptr;
  return path.outerCount ? slot : followSlot(pEo, slot, piErrorCode);
}

} // namespace evalint
