// Calls of user functions within a run on the decoded form: the call does the work of the
// function's head itself, as the head's command would, and runs the body from the line after it;
// FLET and LET of a sum of calls.
//
// A call with no hook to see it is read once per run with its function's head (the locals, the
// formal arguments, how each argument binds) and made without the evaluator: the caller's state
// on a stack of the run's own, locals given back by earlier calls taken again with the number
// records they hold, a number value read straight from its record. A call made by FLET, CALL or
// a sum of calls that the loop runs itself does not nest the loop: the head done, the calling
// command's state (its operands so far, what becomes of the value) goes on that stack with the
// caller's, the loop runs the body as a level of its own, and when that level ends unwind()
// settles the value and carries the command on.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "commands/args.h"
#include "commands/flow_support.h"
#include "exec/arith.h"
#include "exec/compiled.h"
#include "exec/decoded.h"
#include "exec/eval_internal.h"
#include "exec/frame.h"
#include "exec/memory_inline.h"
#include "orvela/alloc.h"
#include "orvela/options.h"
#include "orvela/report.h"

namespace decoded {

namespace {

bool isHead(int64_t op) {
  return op == CMD_FUNCTIONARG || op == CMD_FUNCTION || op == CMD_SUBARG || op == CMD_SUB;
}

// ---- call sites ----

// How an argument is bound: as the head binds it, with what it would find read ahead.
enum Binding : uint8_t {
  kGeneral,   // flow_BindArgument
  kNumber,    // by value, computed by the compiled [code] while that gives a number
  kLocalRef,  // by reference to the plain local variable [serial]
  kGlobalRef, // by reference to the plain global variable [serial]
};

// A constant or a plain variable that a number argument reads.
struct Leaf {
  uint8_t from = 0;  // kNoLeaf, kConstantLeaf, kLocalLeaf or kGlobalLeaf
  uint8_t type = 0;  // a constant's type
  uint64_t node = 0; // a constant's node
  int64_t word = 0;  // a constant's bits or a variable's serial
};
constexpr uint8_t kNoLeaf = 0, kConstantLeaf = 1, kLocalLeaf = 2, kGlobalLeaf = 3;

struct Arg {
  uint64_t node;
  int64_t serial;
  uint32_t code;
  Binding binding;
  // kNumber: when [x] is a leaf, its value; when [y] is one too, [x] [op] [y] (opcode [opCode]).
  uint8_t op;
  uint16_t opCode;
  Leaf x, y;
};

constexpr uint32_t kSiteArgs = 8;

// A call (a NODE_USERFUNC node) and the head of the function it calls.
struct Site {
  Site *older;
  uint64_t node;      // the call
  uint64_t start;     // the head's list node
  uint64_t body;      // the list node after it
  uint64_t arguments; // the argument list
  int64_t count;      // the locals
  int64_t formals;
  int64_t bound;      // the formal arguments given, within the locals: the slots bound
  uint16_t headCode;  // the head's opcode from VOCAB_OPCODE_FIRST
  bool usable;        // false: the call is evaluated the general way
  bool general;       // an argument may be bound the general way
  uint32_t argCount;
  Arg args[kSiteArgs];
};

// Where a sum goes: the function's value ([left] 0), or the plain variable [left] whose slot,
// found before the operands were evaluated, was [slot] at the count of slot moves [moves].
struct Into {
  uint64_t left;
  Variable **slot;
  uint64_t moves;
};

// What the command that made a call the loop entered does when the function ends.
enum What : uint8_t {
  kSumX,  // the sum's first operand: then the second one
  kSumY,  // its second operand: then the sum
  kValue, // FLET of the call
  kAlone, // CALL: the value dropped
};

// The calling command's state while the function runs: its operands so far, the mortals they
// are on.
struct Rest {
  What what;
  arith::Arith kind;
  uint32_t yCode;
  uint64_t start; // the function's head
  uint64_t y;
  const xcode::Code *code;
  Into into;
  xcode::Number xn;
  Variable *a;
  MortalList mortals;
  Resume resume;
};

// A call running: the caller's state; for a call the loop entered, what its command does next.
struct Caller {
  frame::Saved saved;
  Rest rest;
};

constexpr int64_t kSpareSizes = 8;
constexpr uint32_t kSparesKept = 16;

// The call sites of one run, under the CommandData slot of FUNCTIONARG: made for the code at
// hand and emptied with the decoded form (their compiled code is the decoded form's).
struct Sites {
  const CodeNode *array;
  uint64_t count;
  Site **index; // [count + 1], by node
  Site *all;
  const xcode::Code *code;
  Caller *callers; // the calls running, [depth] of [capacity] in use
  uint32_t depth;
  uint32_t capacity;
  // Locals given back by these calls, by slot count, chained through Next: each slot empty or
  // holding a number record of its own, which a number argument takes over.
  Variable *spare[kSpareSizes + 1];
  uint32_t spares[kSpareSizes + 1];
};

constexpr int kSitesSlot = CMD_FUNCTIONARG - VOCAB_OPCODE_FIRST;

Sites *&sitesOf(ExecuteObject *pEo) { return reinterpret_cast<Sites *&>(pEo->CommandData[kSitesSlot]); }

void freeSites(ExecuteObject *pEo, Sites *s) {
  while (Site *site = s->all) {
    s->all = site->older;
    s->index[site->node] = nullptr;
    alloc_Free(site, pEo->Segment);
  }
}

// Gives the spare locals back to memory.
void dropSpares(ExecuteObject *pEo, Sites *s) {
  for (int64_t count = 1; count <= kSpareSizes; ++count) {
    while (Variable *a = s->spare[count]) {
      s->spare[count] = a->Next;
      a->Next = nullptr;
      memory_ReleaseVariable(pEo->Memory, a);
    }
    s->spares[count] = 0;
  }
}

void finishSites(ExecuteObject *pEo) noexcept {
  Sites *s = sitesOf(pEo);
  if (!s) return;
  sitesOf(pEo) = nullptr;
  freeSites(pEo, s);
  dropSpares(pEo, s);
  alloc_Free(s->callers, pEo->Segment);
  alloc_Free(s->index, pEo->Segment);
  alloc_Free(s, pEo->Segment);
}

__attribute__((noinline)) Sites *newSites(ExecuteObject *pEo) {
  finishSites(pEo);
  auto *s = static_cast<Sites *>(alloc_Alloc(sizeof(Sites), pEo->Segment));
  if (!s) return nullptr;
  std::memset(static_cast<void *>(s), 0, sizeof *s);
  s->array = pEo->CommandArray;
  s->count = pEo->NodeCount;
  const size_t bytes = (s->count + 1) * sizeof(Site *);
  if (s->count >= SIZE_MAX / sizeof(Site *) || !(s->index = static_cast<Site **>(alloc_Alloc(bytes, pEo->Segment)))) {
    alloc_Free(s, pEo->Segment);
    return nullptr;
  }
  std::memset(static_cast<void *>(s->index), 0, bytes);
  sitesOf(pEo) = s;
  pEo->FinishFunctions[kSitesSlot] = finishSites;
  return s;
}

// Room for one more caller's state; false without memory.
__attribute__((noinline)) bool growFrames(ExecuteObject *pEo, Sites *s) {
  const uint32_t capacity = s->capacity ? 2 * s->capacity : 64;
  auto *callers = static_cast<Caller *>(alloc_Alloc(capacity * sizeof(Caller), pEo->Segment));
  if (!callers) return false;
  if (s->depth) std::memcpy(static_cast<void *>(callers), s->callers, s->depth * sizeof(Caller));
  alloc_Free(s->callers, pEo->Segment);
  s->callers = callers;
  s->capacity = capacity;
  return true;
}

Leaf leafOf(const ExecuteObject *pEo, const CodeNode *n) {
  Leaf l;
  switch (n ? n->OpCode : 0) {
    case NODE_LONG:
    case NODE_DOUBLE:
      l.from = kConstantLeaf;
      l.type = n->OpCode == NODE_LONG ? VTYPE_LONG : VTYPE_DOUBLE;
      l.node = static_cast<uint64_t>(n - pEo->CommandArray) + 1;
      l.word = n->Word1.Long;
      break;
    case NODE_LOCALVAR:
    case NODE_GLOBALVAR:
      l.from = n->OpCode == NODE_LOCALVAR ? kLocalLeaf : kGlobalLeaf;
      l.word = n->Word1.Long;
      break;
    default: break;
  }
  return l;
}

// The number a leaf holds as the compiled code reads it (a constant through the constant cache,
// a variable's own number record); false for anything else, which the code itself reads.
__attribute__((always_inline)) inline bool numberIn(const ExecuteObject *pEo, const Leaf &l, xcode::Number *out) {
  if (l.from == kConstantLeaf) {
    if (!pEo->ConstantCache) return false;
    if (const Variable *c = pEo->ConstantCache[l.node - 1]) {
      if (c->Type != VTYPE_LONG && c->Type != VTYPE_DOUBLE) return false;
      *out = xcode::Number{static_cast<uint8_t>(c->Type), c->Value};
    } else {
      out->type = l.type;
      out->value.Long = l.word;
    }
    return true;
  }
  const Variable *vars = l.from == kLocalLeaf ? pEo->LocalVariables : pEo->GlobalVariables;
  if (l.from == kNoLeaf || !vars || l.word < vars->LowBound || l.word > vars->HighBound) return false;
  const Variable *v = vars->Value.Elements[l.word - vars->LowBound];
  if (!v || (v->Type != VTYPE_LONG && v->Type != VTYPE_DOUBLE)) return false;
  *out = xcode::Number{static_cast<uint8_t>(v->Type), v->Value};
  return true;
}

// A number argument's value as its compiled code gives it.
__attribute__((always_inline)) inline xcode::Number numberOf(ExecuteObject *pEo, const xcode::Code &code, const Arg &a) {
  xcode::Number x, y;
  if (numberIn(pEo, a.x, &x)) {
    if (!a.y.from) return x;
    if (numberIn(pEo, a.y, &y)) {
      xcode::Number r{VTYPE_LONG, {}};
      if (pEo->CommandFunctions == CommandFunction && x.type == VTYPE_LONG && y.type == VTYPE_LONG &&
          xcode::ops::longPair(a.op, x.value.Long, y.value.Long, &r))
        return r;
      return xcode::apply(pEo, a.op, a.opCode, x, y);
    }
  }
  return xcode::run(pEo, code, a.code);
}

// The number the compiled [code] at [offset] gives for the expression [node]: read directly when
// that is a constant or a plain variable holding a number.
inline xcode::Number computed(ExecuteObject *pEo, const xcode::Code &code, uint64_t node, uint32_t offset) {
  xcode::Number n;
  if (numberIn(pEo, leafOf(pEo, args_Node(pEo, node)), &n)) return n;
  return xcode::run(pEo, code, offset);
}

// [a.x], [a.y] and [a.op] for a number argument that is a leaf or an operator over two leaves.
void quickArgument(const ExecuteObject *pEo, const CodeNode *n, Arg *a) {
  const int kind = n ? xcode::binaryKind(n->OpCode) : -1;
  if (kind < 0) {
    a->x = leafOf(pEo, n);
    return;
  }
  const CodeNode *first = args_Node(pEo, n->Word1.Node);
  const CodeNode *second = first ? args_Node(pEo, first->Word2.Node) : nullptr;
  if (!second) return;
  const Leaf x = leafOf(pEo, args_Node(pEo, first->Word1.Node)), y = leafOf(pEo, args_Node(pEo, second->Word1.Node));
  if (!x.from || !y.from) return;
  a->x = x;
  a->y = y;
  a->op = static_cast<uint8_t>(kind);
  a->opCode = static_cast<uint16_t>(n->OpCode - VOCAB_OPCODE_FIRST);
}

// How the argument [node] binds.
Arg argumentOf(ExecuteObject *pEo, Sites *s, uint64_t node) {
  Arg a{node, 0, 0, kGeneral, 0, 0, {}, {}};
  const CodeNode *n = args_Node(pEo, node);
  const int64_t op = n ? n->OpCode : 0;
  if (op == NODE_LOCALVAR || op == NODE_GLOBALVAR) {
    a.binding = op == NODE_LOCALVAR ? kLocalRef : kGlobalRef;
    a.serial = n->Word1.Long;
  } else if (op != NODE_ARRAY && op != NODE_SARRAY) {
    const xcode::Code *code = nullptr;
    const uint32_t known = expression(pEo, node, &code);
    if (known > kNever) {
      a.binding = kNumber;
      a.code = known - 1;
      s->code = code;
      quickArgument(pEo, n, &a);
    }
  }
  return a;
}

// The site of a call of the function whose head is on list node [start] with the argument list
// [arguments], read now and remembered under node [key], in the place of the one read there
// before if any (an indirect call may name a new function each time); none without memory.
__attribute__((noinline)) Site *decodeSite(ExecuteObject *pEo, Sites *s, uint64_t key, uint64_t start,
                                           uint64_t arguments) {
  Site *site = s->index[key];
  if (site) {
    Site *const older = site->older;
    std::memset(static_cast<void *>(site), 0, sizeof *site);
    site->older = older;
  } else {
    if (!(site = static_cast<Site *>(alloc_Alloc(sizeof(Site), pEo->Segment)))) return nullptr;
    std::memset(static_cast<void *>(site), 0, sizeof *site);
    site->older = s->all;
    s->all = site;
    s->index[key] = site;
  }
  site->node = key;
  site->start = start;
  site->arguments = arguments;
  // The arguments first: a call running from this site reads them while the site is read anew
  // for another function, and they come out the same.
  for (uint64_t cell = arguments; cell;) {
    // A cell that is no list node is corrupt code: the general way raises its error.
    const CodeNode *c = args_Node(pEo, cell);
    if (!c || c->OpCode != NODE_LIST) return site;
    if (site->argCount == kSiteArgs) return site;
    const Arg &a = site->args[site->argCount++] = argumentOf(pEo, s, c->Word1.Node);
    site->general |= a.binding == kGeneral;
    cell = c->Word2.Node;
  }
  const CodeNode *list = args_Node(pEo, start);
  const CodeNode *head = list && list->OpCode == NODE_LIST ? args_Node(pEo, list->Word1.Node) : nullptr;
  if (!head || !isHead(head->OpCode)) return site;
  site->body = list->Word2.Node;
  site->headCode = static_cast<uint16_t>(head->OpCode - VOCAB_OPCODE_FIRST);
  int err = 0;
  site->count = static_cast<int64_t>(ArgCursor::argumentOf(pEo, head, 0, &err));
  site->formals = static_cast<int64_t>(ArgCursor::argumentOf(pEo, head, 1, &err));
  if (err) return site; // a head whose chain is corrupt: the general way raises the error
  site->bound = std::max<int64_t>(
      std::min<int64_t>(std::min<int64_t>(site->argCount, site->formals), site->count), 0);
  site->usable = CommandFunction[site->headCode] != nullptr;
  return site;
}

// The site of a call of [start] with [arguments], remembered under the argument list's node (the
// head's for a call without arguments): each call in the code has a list of its own, and an
// indirect call that names another function is read again.
__attribute__((always_inline)) inline Site *siteOf(ExecuteObject *pEo, uint64_t start, uint64_t arguments) {
  Sites *s = sitesOf(pEo);
  if (!s || s->array != pEo->CommandArray || s->count != pEo->NodeCount) s = newSites(pEo);
  const uint64_t key = arguments ? arguments : start;
  if (!s || !key || key > s->count) return nullptr;
  Site *site = s->index[key];
  return site && site->start == start && site->arguments == arguments ? site : decodeSite(pEo, s, key, start, arguments);
}

// Whether the head's step is within the limits.
inline bool stepFits(const ExecuteObject *pEo) {
  return !(pEo->MaxLocalSteps && pEo->LocalStepCounter + 1 > pEo->MaxLocalSteps) &&
         !(pEo->MaxSteps && pEo->GlobalStepCounter + 1 > pEo->MaxSteps);
}

// Whether the call may take the lean way now: no hook that must see it, the head's command the
// built-in one, the level within "maxlevel" and the head's step within the limits ([fits], as
// stepFits() tells it).
inline bool lean(const ExecuteObject *pEo, const Site *site, bool fits) {
  if (!site->usable || (pEo->CommandFunctions != CommandFunction &&
                         pEo->CommandFunctions[site->headCode] != CommandFunction[site->headCode]))
    return false;
  if (pEo->HookTable) {
    void *const *slots = reinterpret_cast<void *const *>(pEo->HookTable);
    auto bits = [slots](int slot) { return reinterpret_cast<uintptr_t>(slots[slot]); };
    // One test for the four.
    if (bits(EXECUTE_HOOK_BEFORE_COMMAND) | bits(EXECUTE_HOOK_AFTER_COMMAND) | bits(EXECUTE_HOOK_FUNCTION_ENTRY) |
        bits(EXECUTE_HOOK_FUNCTION_EXIT))
      return false;
  }
  return !(pEo->MaxLevel && pEo->FunctionLevel > pEo->MaxLevel) && fits;
}

// A value in its slot that no reference names yet, and a reference [r] in *[element] on no
// chain: the reference becomes its chain, as memory_SetRef makes it (the value's Prev names the
// reference's slot, the reference's Next the value). False, with nothing done, otherwise.
__attribute__((always_inline)) inline bool chainAlone(Variable **target, Variable **element) {
  Variable *r = *element, *v = *target;
  if (!r || !v || v->Type == VTYPE_REF || v->State != VSTATE_IMMORTAL || v->Prev || r->Prev || r->Next) return false;
  v->Prev = element;
  r->Next = v;
  r->Value.Target = target;
  return true;
}

// bindReference() for a new reference or a value that has a chain already.
__attribute__((noinline)) int bindReferenceAnew(ExecuteObject *pEo, Variable **target, Variable **element) {
  if (*element)
    (*element)->Value.Target = nullptr;
  else if (!(*element = memory_NewRef(pEo->Memory)))
    return OV_ERR_NO_MEMORY;
  if (chainAlone(target, element)) return 0;
  if (const int err = memory_SetRef(pEo->Memory, element, target)) {
    memory_ReleaseVariable(pEo->Memory, *element);
    *element = nullptr;
    return err;
  }
  return 0;
}

// Binds a reference to the slot [target] into *[element] as flow_BindArgument does: a new one,
// or the reference off its chain that the spare locals kept there (taken straight into the
// value's chain inline when it can be: by-reference arguments bind on every call).
__attribute__((always_inline)) inline int bindReference(ExecuteObject *pEo, Variable **target, Variable **element) {
  return chainAlone(target, element) ? 0 : bindReferenceAnew(pEo, target, element);
}

// Whether [v] is a number record of its own, as a slot of spare locals may keep.
inline bool ownNumber(const Variable *v) {
  static_assert(MEMORY_CLASS_LONG == 0 && MEMORY_CLASS_DOUBLE == 1, "the number classes come first");
  static_assert(VTYPE_LONG == 0 && VTYPE_DOUBLE == 1, "the number types come first");
  static_assert(offsetof(Variable, Type) == offsetof(Variable, SizeClass) + 1, "class and type side by side");
  // The class and the type read as one word: each 0 or 1.
  uint16_t classAndType;
  std::memcpy(&classAndType, &v->SizeClass, sizeof classAndType);
  return !(classAndType & 0xFEFE) && v->State == VSTATE_IMMORTAL && !v->Prev && !v->Next;
}

// A number record of its own (on no chain, of a number class) straight back to its free list.
inline void freeNumber(ExecuteObject *pEo, Variable *v) {
  Variable **head = &pEo->Memory->FreeLists[0];
  v->Next = *head;
  v->State = VSTATE_FREE;
  *head = v;
}

// A slot of spare locals made empty, as a slot of new locals is.
inline void emptySlot(ExecuteObject *pEo, Variable **slot) {
  if (Variable *v = *slot) {
    *slot = nullptr;
    if (ownNumber(v)) freeNumber(pEo, v);
    else memory_ReleaseVariable(pEo->Memory, v);
  }
}

// Locals for [count] slots: spare ones if there are, else new ones; none without memory.
Variable *localsFor(ExecuteObject *pEo, Sites *s, int64_t count) {
  if (count <= kSpareSizes) {
    if (Variable *a = s->spare[count]) {
      s->spare[count] = a->Next;
      --s->spares[count];
      a->Next = nullptr;
      return a;
    }
  }
  Variable *a = frame::newLocals(pEo, count);
  if (!a) {
    // What the spares hold may be what fills a limited segment.
    dropSpares(pEo, s);
    a = frame::newLocals(pEo, count);
  }
  return a;
}

// Whether [v] is a reference record as memory_NewRef makes it.
inline bool isReference(const Variable *v) {
  return v->Type == VTYPE_REF && v->State == VSTATE_IMMORTAL && v->SizeClass == MEMORY_CLASS_LONG;
}


// The reference [r] taken off its chain as mem::unlinkReference takes it; inline when it is the
// chain's last (none after it), as the one a by-reference argument made is.
__attribute__((always_inline)) inline void offChain(Variable *r) {
  if (r->Prev) return mem::unlinkReference(r);
  if (Variable *pred = r->Next) pred->Prev = nullptr;
  r->Next = nullptr;
}

// Keeps the locals [a] a call leaves behind as spare ones when each slot is empty, holds a
// number of its own or a reference (taken off its chain now, as releasing it would, and kept as
// a record of a number class); false, with nothing done, otherwise.
__attribute__((always_inline)) inline bool keepLocals(Sites *s, Variable *a) {
  const int64_t count = a->HighBound;
  if (count < 1 || count > kSpareSizes || s->spares[count] >= kSparesKept || !mem::isPlainArray(a, count)) return false;
  static_assert(kSpareSizes <= 32, "a bit for each slot");
  uint32_t references = 0; // the slots holding one
  for (int64_t k = 0; k < count; ++k) {
    const Variable *v = a->Value.Elements[k];
    if (!v) continue;
    if (isReference(v)) references |= uint32_t{1} << k;
    else if (!ownNumber(v)) return false;
  }
  for (; references; references &= references - 1) offChain(a->Value.Elements[__builtin_ctz(references)]);
  a->Next = s->spare[count];
  s->spare[count] = a;
  ++s->spares[count];
  return true;
}

// A number argument that gave no number, bound as the head binds any, with mortals of its own
// (the copy it keeps is no mortal).
__attribute__((noinline)) int bindAlone(ExecuteObject *pEo, uint64_t node, Variable **element) {
  Mortals mortals(pEo);
  return flow_BindArgument(pEo, node, mortals.list(), element);
}

// The arguments of [site] bound to the first [bound] slots of [locals] (the formal ones that
// arguments are given for), as the head binds them; [mortals] for a site with general arguments.
__attribute__((always_inline)) inline int bindArguments(ExecuteObject *pEo, const Site *site, int64_t bound,
                                                       Variable *locals, MortalList *mortals) {
  const Sites *s = sitesOf(pEo);
  for (uint32_t i = 0; i < site->argCount; ++i) {
    const Arg &a = site->args[i];
    Variable **element = static_cast<int64_t>(i) < bound ? &locals->Value.Elements[i] : nullptr;
    switch (a.binding) {
      case kNumber: {
        const xcode::Number n = numberOf(pEo, *s->code, a);
        if (n.type == VTYPE_UNDEF) break;
        if (!element) continue;
        // A record the spare locals kept in the slot (a number, or a reference off its chain)
        // takes the number, as a new one would.
        const int kind = n.type == VTYPE_LONG ? MEMORY_CLASS_LONG : MEMORY_CLASS_DOUBLE;
        Variable *v = *element;
        if (v) {
          v->Type = n.type;
          v->SizeClass = static_cast<uint8_t>(kind);
        } else if (!(v = mem::newNumber(pEo->Memory, kind, n.type))) {
          return OV_ERR_NO_MEMORY;
        }
        v->Value = n.value;
        *element = v;
        continue;
      }
      case kLocalRef:
      case kGlobalRef: {
        Variable *array = a.binding == kLocalRef ? pEo->LocalVariables : pEo->GlobalVariables;
        if (!array && a.binding == kLocalRef) return OV_ERR_NO_LOCALS;
        if (!array || a.serial < array->LowBound || a.serial > array->HighBound) return OV_ERR_CORRUPT;
        if (!element) continue;
        Variable **target = &array->Value.Elements[a.serial - array->LowBound];
        // A reference the spare locals kept in the slot is bound anew.
        if (*element && (*element)->Type != VTYPE_REF) emptySlot(pEo, element);
        if (const int err = bindReference(pEo, target, element)) return err;
        continue;
      }
      case kGeneral: break;
    }
    if (element) emptySlot(pEo, element);
    const int err = mortals ? flow_BindArgument(pEo, a.node, mortals, element) : bindAlone(pEo, a.node, element);
    if (err) return err;
  }
  return 0;
}

// The same for a site with arguments bound the general way, which need mortals.
__attribute__((noinline)) int bindWithMortals(ExecuteObject *pEo, const Site *site, int64_t bound, Variable *locals) {
  Mortals mortals(pEo);
  return bindArguments(pEo, site, bound, locals, mortals.list());
}

// What a call needs of its function's head, kept while it runs.
struct Head {
  uint64_t start, body;
  int64_t count, bound;
};

// The head's work for [site] with [count] locals, the first [bound] of them bound to arguments, as
// frame::enter does it. Out of line: the calls' own frames stay small.
__attribute__((noinline)) int enter(ExecuteObject *pEo, const Site *site, int64_t count, int64_t bound) {
  pEo->LocalVariableCount = count;
  if (frame::tooDeep(pEo)) return OV_ERR_TOO_DEEP;
  Variable *locals = nullptr;
  if (count > 0 && !(locals = localsFor(pEo, sitesOf(pEo), count))) return OV_ERR_NO_MEMORY;
  const int err = site->general ? bindWithMortals(pEo, site, bound, locals)
                                 : bindArguments(pEo, site, bound, locals, nullptr);
  if (err) {
    frame::releaseLocals(pEo, locals);
    return err;
  }
  // The slots no argument was bound to start empty.
  for (int64_t k = bound; k < count; ++k) emptySlot(pEo, &locals->Value.Elements[k]);
  pEo->LocalVariableCount = count;
  pEo->LocalVariables = locals;
  frame::startLevel(pEo);
  return 0;
}

// The call of [site] begun as execute_CallUserFunction begins it when no hook is installed: the
// caller's state kept at [depth] of the run's stack of them [s], which has room for it, and the
// head's work done (one step). 0 when the body is to run from ProgramCounter; the error that
// ended the function at its head otherwise.
__attribute__((always_inline)) inline int begin(ExecuteObject *pEo, Sites *s, const Site *site, uint32_t depth) {
  // The site may be read anew for another function while this one's arguments or body run (an
  // indirect call); the argument list stays the same.
  const Head h{site->start, site->body, site->count, site->bound};
  s->callers[depth].saved.save(pEo);
  frame::start(pEo, h.start);
  pEo->FunctionArguments = site->arguments;
  pEo->StopFlag = 0;
  pEo->JumpFlag = 0;
  pEo->ErrorCode = 0;
  const int headError = enter(pEo, site, h.count, h.bound);
  pEo->FunctionCallFlag = 0;
  ++pEo->LocalStepCounter;
  ++pEo->GlobalStepCounter;
  if (headError) {
    // The function has no ON ERROR of its own yet: the error ends it at its head.
    pEo->ErrorCode = headError;
    int err = 0;
    loop::trapError(pEo, h.start, &err);
    return err;
  }
  pEo->ProgramCounter = h.body;
  return 0;
}

// The call kept at [depth] of [s], of the function whose head is [start], ended with the error
// [err]: the caller's state back; the function's value, taken out of the frame.
__attribute__((always_inline)) inline Variable *end(ExecuteObject *pEo, Sites *s, uint32_t depth, uint64_t start,
                                                    int err) {
  // The stack of states may have moved while the body ran.
  const frame::Saved &saved = s->callers[depth].saved;
  if (err) execute_NoteErrorLeaving(pEo, start, saved.pc());
  Variable *value = frame::takeResult(pEo);
  if (Variable *locals = pEo->LocalVariables; locals && locals != saved.locals() && keepLocals(s, locals))
    pEo->LocalVariables = saved.locals();
  saved.restore(pEo, false);
  s->depth = depth;
  return value;
}

// The call of [site] as execute_CallUserFunction makes it when no hook is installed and the
// decoded form runs the body, nested: the function's value, taken out of the frame.
__attribute__((always_inline)) inline Variable *invoke(ExecuteObject *pEo, Sites *s, const Site *site, int *err) {
  const uint64_t start = site->start;
  const uint32_t depth = s->depth++;
  *err = begin(pEo, s, site, depth);
  if (!*err) {
    // Code the arguments ran (a module's) may have installed a hook, which sees every command.
    if (loop::commandHooks(pEo))
      loop::general(pEo, err);
    else
      run(pEo, err);
  }
  return end(pEo, s, depth, start, *err);
}

// Operand [node] of the sum as the operator evaluates it: arrays not allowed, dereferenced, none
// for undef. Out of line: the sum's own frame stays small, as calls nest through it.
__attribute__((noinline)) Variable *operand(ExecuteObject *pEo, uint64_t node, MortalList *mortals, int *err,
                                            int arrayAccept = 0) {
  Variable *v = execute_Evaluate(pEo, node, mortals, err, arrayAccept);
  v = mem::dereference(pEo, v, err);
  return *err ? nullptr : mem::selfOrRealUndef(v);
}

// The value [v] a call of a function gave, which ended with the error [callError], as operand()
// gives it, arrays allowed as [arrayAccept] says; a number record of its own is given as
// [*number] instead (its type VTYPE_UNDEF otherwise).
template <int arrayAccept>
__attribute__((always_inline)) inline Variable *valueOf(ExecuteObject *pEo, Variable *v, int callError,
                                                        MortalList *mortals, int *err, xcode::Number *number) {
  if (v && ownNumber(v)) {
    if (!callError) *number = xcode::Number{static_cast<uint8_t>(v->Type), v->Value};
    *err = callError;
    freeNumber(pEo, v);
    return nullptr;
  }
  v = frame::settle(pEo, v, mortals, callError, err, arrayAccept);
  if (*err) return nullptr;
  v = mem::dereference(pEo, v, err);
  return *err ? nullptr : mem::selfOrRealUndef(v);
}

// The value of the call [node] for the command whose state is [*rest], as valueOf() gives it,
// its mortals those of [*rest]; or, when the call takes the lean way, the function entered
// without running its body ([*entered] true, nothing given): its caller's state and [*rest] are
// kept on the run's stack, and the loop runs the body.
template <int arrayAccept = 0>
__attribute__((noinline)) Variable *callOperand(ExecuteObject *pEo, uint64_t node, Rest *rest, int *err,
                                                xcode::Number *number, bool *entered) {
  MortalList *mortals = &rest->mortals;
  const CodeNode *call = args_Node(pEo, node);
  const Site *site = call && call->OpCode == NODE_USERFUNC ? siteOf(pEo, call->Word1.Node, call->Word2.Node) : nullptr;
  Sites *s = sitesOf(pEo);
  if (!site || !lean(pEo, site, stepFits(pEo)) || (s->depth == s->capacity && !growFrames(pEo, s)))
    return operand(pEo, node, mortals, err, arrayAccept);
  if (stack::exhausted()) {
    *err = pEo->FunctionLevel > 0 ? OV_ERR_TOO_DEEP : OV_ERR_CORRUPT;
    return nullptr;
  }
  const uint64_t start = site->start;
  const uint32_t depth = s->depth++;
  const int callError = begin(pEo, s, site, depth);
  if (!callError) {
    Rest &kept = s->callers[depth].rest;
    kept = *rest;
    kept.start = start;
    *entered = true;
    return nullptr;
  }
  return valueOf<arrayAccept>(pEo, end(pEo, s, depth, start, callError), callError, mortals, err, number);
}

// The function's value set to the number [out] (none: undef) as FLET stores an operator's result.
__attribute__((always_inline)) inline void setResult(ExecuteObject *pEo, const arith::Outcome *out) {
  Variable *old = pEo->FunctionResult;
  if (!out) {
    memory_ReleaseVariable(pEo->Memory, old);
    pEo->FunctionResult = nullptr;
    return;
  }
  const uint8_t type = out->kind == arith::Outcome::Long ? VTYPE_LONG : VTYPE_DOUBLE;
  // A number record of the value's kind takes the value in place: nothing else holds it.
  if (old && old->Type == type && old->State == VSTATE_IMMORTAL && !old->Next && !old->Prev) {
    old->Value = out->value;
    return;
  }
  Variable *v = type == VTYPE_LONG ? mem::newNumber(pEo->Memory, MEMORY_CLASS_LONG, VTYPE_LONG)
                                   : mem::newNumber(pEo->Memory, MEMORY_CLASS_DOUBLE, VTYPE_DOUBLE);
  if (!v) {
    pEo->ErrorCode = OV_ERR_NO_MEMORY;
    return;
  }
  v->Value = out->value;
  memory_ReleaseVariable(pEo->Memory, old);
  pEo->FunctionResult = v;
}

// The slot of the plain variable [node] as the general walk finds it; none for anything else or
// when the walk would report an error.
Variable **plainSlot(ExecuteObject *pEo, uint64_t node) {
  const CodeNode *n = args_Node(pEo, node);
  if (!n || (n->OpCode != NODE_LOCALVAR && n->OpCode != NODE_GLOBALVAR)) return nullptr;
  Variable *vars = n->OpCode == NODE_LOCALVAR ? pEo->LocalVariables : pEo->GlobalVariables;
  const int64_t serial = n->Word1.Long;
  if (!vars || serial < vars->LowBound || serial > vars->HighBound) return nullptr;
  return &vars->Value.Elements[serial - vars->LowBound];
}

// The slot of the plain variable of [into] found again when slots moved while the operands ran
// or it holds an array or a reference now: one holding an array is left to the general walk,
// which finds its first element, and a reference is followed. None, with ErrorCode set, for an
// error of that.
__attribute__((noinline)) Variable **slotAgain(ExecuteObject *pEo, const Into &into, MortalList *mortals) {
  // A plain variable's slot is where it was unless slots moved (the caller's variables were not
  // there at all).
  Variable **s = plainSlot(pEo, into.left);
  int err = 0;
  if (!s || (*s && (*s)->Type == VTYPE_ARRAY)) s = execute_LeftValue(pEo, into.left, mortals, &err, 0);
  if (err || !s) {
    pEo->ErrorCode = err ? err : OV_ERR_CORRUPT;
    return nullptr;
  }
  for (int64_t steps = 0; *s && (*s)->Type == VTYPE_REF; s = (*s)->Value.Target) {
    if (++steps > pEo->Memory->MaxDereference) {
      pEo->ErrorCode = OV_ERR_CIRCULAR;
      return nullptr;
    }
  }
  return s;
}

// The variable set to the number [out] (none: undef) as LET stores an operator's result.
__attribute__((always_inline)) inline void setVariable(ExecuteObject *pEo, const Into &into,
                                                       const arith::Outcome *out, MortalList *mortals) {
  Variable **s = into.slot;
  if (mem::movesNow() != into.moves || (*s && ((*s)->Type == VTYPE_ARRAY || (*s)->Type == VTYPE_REF))) {
    if (!(s = slotAgain(pEo, into, mortals))) return;
  }
  Variable *v = nullptr;
  if (out) {
    const uint8_t type = out->kind == arith::Outcome::Long ? VTYPE_LONG : VTYPE_DOUBLE;
    if (*s && (*s)->Type == type) {
      // A number of the same kind: its record takes the value, as the replacement does.
      (*s)->Value = out->value;
      return;
    }
    v = type == VTYPE_LONG ? mem::newMortalLong(pEo->Memory, mortals) : mem::newMortalDouble(pEo->Memory, mortals);
    if (!v) {
      pEo->ErrorCode = OV_ERR_NO_MEMORY;
      return;
    }
    v->Value = out->value;
  }
  if (int err = memory_ReplaceVariable(pEo->Memory, s, v, mortals, 1)) pEo->ErrorCode = err;
}

// The operator's outcome [out] stored where [into] says; an error (or a division by zero that
// "raisematherror" makes one) leaves the target as it was.
void set(ExecuteObject *pEo, const Into &into, const arith::Outcome &out, MortalList *mortals) {
  if (out.kind == arith::Outcome::Error) {
    pEo->ErrorCode = out.error;
    return;
  }
  if (out.kind == arith::Outcome::DivZero && (arith::mathErrorBits(pEo) & OPTION_MATHERR_DIV)) {
    pEo->ErrorCode = OV_ERR_MATH;
    return;
  }
  const bool number = out.kind == arith::Outcome::Long || out.kind == arith::Outcome::Double;
  if (into.left)
    setVariable(pEo, into, number ? &out : nullptr, mortals);
  else
    setResult(pEo, number ? &out : nullptr);
}

// Whether x [op] y of two longs [xn] and [yn] fits a long: then [*r], what the core gives.
__attribute__((always_inline)) inline bool longs(arith::Arith op, const xcode::Number &xn, const xcode::Number &yn,
                                                 int64_t *r) {
  const int64_t i = xn.value.Long, j = yn.value.Long;
  return xn.type == VTYPE_LONG && yn.type == VTYPE_LONG &&
         !(op == arith::Arith::Sub   ? __builtin_sub_overflow(i, j, r)
           : op == arith::Arith::Mul ? __builtin_mul_overflow(i, j, r)
                                     : __builtin_add_overflow(i, j, r));
}

// x [op] y, x the number [xn] or the record [a] and y likewise, as the operator computes it after
// evaluating its operands ([err] an error of that).
__attribute__((noinline)) void finish(ExecuteObject *pEo, arith::Arith op, const xcode::Number &xn, Variable *a,
                                      const xcode::Number &yn, Variable *b, int err, const Into &into,
                                      MortalList *mortals) {
  if (err) {
    pEo->ErrorCode = err;
    return;
  }
  arith::Outcome out;
  int64_t r = 0;
  if (longs(op, xn, yn, &r)) {
    out.setLong(r);
    return set(pEo, into, out, mortals);
  }
  Variable x{}, y{};
  if (xn.type != VTYPE_UNDEF) {
    x.Type = xn.type;
    x.Value = xn.value;
    a = &x;
  }
  if (yn.type != VTYPE_UNDEF) {
    y.Type = yn.type;
    y.Value = yn.value;
    b = &y;
  }
  if (!a || !b) {
    // An undef operand: error 4 when "raisematherror" says so, else an undef value.
    if (arith::mathErrorBits(pEo) & OPTION_MATHERR_UNDEF) pEo->ErrorCode = OV_ERR_UNDEF_OPERAND;
    else set(pEo, into, arith::Outcome{}, mortals);
    return;
  }
  arith::arithmeticCore(pEo, op, a, b, out);
  set(pEo, into, out, mortals);
}

} // namespace

Variable *call(ExecuteObject *pEo, uint64_t start, uint64_t arguments, MortalList *mortals, int *piErrorCode,
               int arrayAccept, bool *handled) noexcept {
  *handled = false;
  if (!running(pEo)) return nullptr;
  const Site *site = siteOf(pEo, start, arguments);
  Sites *s = sitesOf(pEo);
  if (!site || !lean(pEo, site, stepFits(pEo)) || (s->depth == s->capacity && !growFrames(pEo, s))) return nullptr;
  *handled = true;
  int err = 0;
  Variable *value = invoke(pEo, s, site, &err);
  return frame::settle(pEo, value, mortals, err, piErrorCode, arrayAccept);
}

void forgetCalls(ExecuteObject *pEo) noexcept {
  if (Sites *s = sitesOf(pEo)) freeSites(pEo, s);
}

namespace {

// The mortals of [rest] released from a list head of this frame's own: [rest] may be where the
// run's stack of calls keeps it, which a call made while a value is released would take.
inline void releaseMortals(ExecuteObject *pEo, Rest &rest) {
  if (MortalList mortals = rest.mortals) {
    rest.mortals = nullptr;
    memory_ReleaseMortals(pEo->Memory, &mortals);
  }
}

// The sum of [rest] with its second operand [b] or [yn] (or an error [err] of either).
__attribute__((always_inline)) inline Next sumWith(ExecuteObject *pEo, Rest &rest, Variable *b, const xcode::Number &yn,
                                                   int err) {
  arith::Outcome out;
  int64_t r = 0;
  if (err || !longs(rest.kind, rest.xn, yn, &r)) {
    finish(pEo, rest.kind, rest.xn, rest.a, yn, b, err, rest.into, &rest.mortals);
  } else {
    // Two longs whose sum fits, the common case, set here.
    out.setLong(r);
    if (rest.into.left) setVariable(pEo, rest.into, &out, &rest.mortals);
    else setResult(pEo, &out);
  }
  releaseMortals(pEo, rest);
  return Next::kDone;
}

// The sum of [rest] from its second operand on (the first one given, or an error [err] of it).
Next sumFromY(ExecuteObject *pEo, Rest &rest, int err) {
  Variable *b = nullptr;
  xcode::Number yn{VTYPE_UNDEF, {}};
  // y is not evaluated after an error or an undef x.
  if (!err && (rest.xn.type != VTYPE_UNDEF || rest.a)) {
    if (rest.yCode) yn = computed(pEo, *rest.code, rest.y, rest.yCode);
    if (rest.yCode && yn.type == VTYPE_UNDEF) {
      b = operand(pEo, rest.y, &rest.mortals, &err);
    } else if (!rest.yCode) {
      bool entered = false;
      rest.what = kSumY;
      b = callOperand(pEo, rest.y, &rest, &err, &yn, &entered);
      if (entered) return Next::kEnter;
    }
  }
  return sumWith(pEo, rest, b, yn, err);
}

// FLET's value [v] or [number] from its call (or the error [err] of it) stored.
Next valueWith(ExecuteObject *pEo, Rest &rest, Variable *v, const xcode::Number &number, int err) {
  if (!err && number.type != VTYPE_UNDEF) {
    arith::Outcome out;
    if (number.type == VTYPE_LONG) out.setLong(number.value.Long);
    else out.setDouble(number.value.Double);
    setResult(pEo, &out);
  } else {
    // Any other value as FLET stores it: a copy of its own, never a whole array.
    if (!err && v && v->Type == VTYPE_ARRAY) err = OV_ERR_WHOLE_ARRAY;
    if (!err && v) v = memory_DupMortalize(pEo->Memory, v, &rest.mortals, &err);
    if (err) {
      pEo->ErrorCode = err;
    } else {
      memory_ReleaseVariable(pEo->Memory, pEo->FunctionResult);
      if (v) memory_Immortalize(v, &rest.mortals);
      pEo->FunctionResult = v;
    }
  }
  releaseMortals(pEo, rest);
  return Next::kDone;
}

// CALL's call done (with the error [err]).
Next aloneWith(ExecuteObject *pEo, Rest &rest, int err) {
  if (err) pEo->ErrorCode = err;
  releaseMortals(pEo, rest);
  return Next::kDone;
}

// [rest] a command's state with nothing evaluated yet (a sum's own part set by the sum), built
// in place.
__attribute__((always_inline)) inline void startRest(Rest &rest, What what, const Resume &resume) {
  rest.what = what;
  rest.start = 0;
  rest.xn = xcode::Number{VTYPE_UNDEF, {}};
  rest.a = nullptr;
  rest.mortals = nullptr;
  rest.resume = resume;
}

// The site of the call [node] when it may take the lean way now ([fits] as stepFits() tells it),
// with room on the stack of calls for it; none otherwise.
__attribute__((always_inline)) inline const Site *leanSite(ExecuteObject *pEo, uint64_t node, bool fits) {
  const CodeNode *call = args_Node(pEo, node);
  const Site *site = call && call->OpCode == NODE_USERFUNC ? siteOf(pEo, call->Word1.Node, call->Word2.Node) : nullptr;
  Sites *s = sitesOf(pEo);
  return site && lean(pEo, site, fits) && (s->depth < s->capacity || growFrames(pEo, s)) ? site : nullptr;
}

// The command of [rest] carried on after its call, which gave [value] and ended with the error
// [err]. For the first operand of a sum, whose second one may run code that makes calls, [rest]
// is not where the run's stack of calls keeps it.
__attribute__((always_inline)) inline Next carryOn(ExecuteObject *pEo, Rest &rest, Variable *value, int err) {
  int error = 0;
  xcode::Number number{VTYPE_UNDEF, {}};
  switch (rest.what) {
    case kSumX:
      rest.a = valueOf<0>(pEo, value, err, &rest.mortals, &error, &rest.xn);
      return sumFromY(pEo, rest, error);
    case kSumY: {
      Variable *b = valueOf<0>(pEo, value, err, &rest.mortals, &error, &number);
      return sumWith(pEo, rest, b, number, error);
    }
    case kValue: {
      Variable *v = valueOf<1>(pEo, value, err, &rest.mortals, &error, &number);
      return valueWith(pEo, rest, v, number, error);
    }
    case kAlone: valueOf<0>(pEo, value, err, &rest.mortals, &error, &number); return aloneWith(pEo, rest, error);
  }
  return Next::kDone;
}

// The same for a call that ended at the function's head, with a copy of the command's state.
__attribute__((noinline)) Next carryOnAfterHead(ExecuteObject *pEo, Rest rest, Variable *value, int err) {
  return carryOn(pEo, rest, value, err);
}

// The call of [site] the loop makes itself, entered from the place [depth] of [s] where the
// calling command's state is kept: built there for FLET, CALL or a sum's first operand, left
// there by the call of the first operand for the second (at the same depth of the native
// stack). Like callOperand's call, without copying the state. [quiet]: no code has run since the
// loop last ran a command as a command or started its level, so that binding numbers runs none
// either (kEnterQuiet).
__attribute__((always_inline)) inline Next enterKept(ExecuteObject *pEo, Sites *s, const Site *site, uint32_t depth,
                                                     bool quiet) {
  const uint64_t start = site->start;
  const Next entered = quiet && !site->general ? Next::kEnterQuiet : Next::kEnter;
  s->depth = depth + 1;
  const int callError = begin(pEo, s, site, depth);
  // The stack may have moved while the arguments ran.
  if (!callError) {
    s->callers[depth].rest.start = start;
    return entered;
  }
  const Rest rest = s->callers[depth].rest;
  return carryOnAfterHead(pEo, rest, end(pEo, s, depth, start, callError), callError);
}

// The call [node] entered by the loop when it may take the lean way now, the state of the
// command making it started in place as [what] with [resume]: kEnter, or what became of the
// command after an error at the function's head; kGeneric, with nothing done, otherwise.
__attribute__((always_inline)) inline Next enterNew(ExecuteObject *pEo, uint64_t node, What what,
                                                    const Resume &resume) {
  if (stack::exhausted()) return Next::kGeneric;
  const Site *site = leanSite(pEo, node, resume.room > 0);
  if (!site) return Next::kGeneric;
  Sites *s = sitesOf(pEo);
  startRest(s->callers[s->depth].rest, what, resume);
  return enterKept(pEo, s, site, s->depth, true);
}

} // namespace

Next sumOfCalls(ExecuteObject *pEo, const xcode::Code &code, uint16_t op, uint64_t x, uint32_t xCode, uint64_t y,
                uint32_t yCode, uint64_t left, Variable **slot, const Resume &resume) noexcept {
  // An operator replaced in the command table is the statement's to call.
  if (pEo->CommandFunctions[op] != CommandFunction[op]) return Next::kGeneric;
  const Into into{left, slot, left ? mem::movesNow() : 0};
  auto fill = [&](Rest &rest, What what) __attribute__((always_inline)) {
    startRest(rest, what, resume);
    rest.kind = op == CMD_MINUS - VOCAB_OPCODE_FIRST  ? arith::Arith::Sub
                : op == CMD_MULT - VOCAB_OPCODE_FIRST ? arith::Arith::Mul
                                                      : arith::Arith::Add;
    rest.into = into;
    rest.code = &code;
    rest.y = y;
    rest.yCode = yCode;
  };
  // An operand that is a call the loop makes itself: the sum's state is built where the run's
  // stack of calls keeps it.
  auto enterOperand = [&](const Site *site, What what, const xcode::Number &xn) __attribute__((always_inline)) {
    Sites *s = sitesOf(pEo);
    Rest &kept = s->callers[s->depth].rest;
    fill(kept, what);
    kept.xn = xn;
    return enterKept(pEo, s, site, s->depth, true);
  };
  if (xCode) {
    // Computed before y runs any code, as the operator copies a variable's value then.
    const xcode::Number xn = computed(pEo, code, x, xCode);
    if (xn.type == VTYPE_UNDEF) return Next::kGeneric;
    if (!yCode && !stack::exhausted()) {
      if (const Site *site = leanSite(pEo, y, resume.room > 0)) return enterOperand(site, kSumY, xn);
    }
    Rest rest;
    fill(rest, kSumX);
    rest.xn = xn;
    return sumFromY(pEo, rest, 0);
  }
  if (!stack::exhausted()) {
    if (const Site *site = leanSite(pEo, x, resume.room > 0)) return enterOperand(site, kSumX, xcode::Number{VTYPE_UNDEF, {}});
  }
  Rest rest;
  fill(rest, kSumX);
  // Mortals are made only when an operand is evaluated the general way.
  int err = 0;
  bool entered = false;
  rest.a = callOperand(pEo, x, &rest, &err, &rest.xn, &entered);
  return entered ? Next::kEnter : sumFromY(pEo, rest, err);
}

Next resultOfCall(ExecuteObject *pEo, uint64_t node, const Resume &resume) noexcept {
  if (const Next next = enterNew(pEo, node, kValue, resume); next != Next::kGeneric) return next;
  Rest rest;
  startRest(rest, kValue, resume);
  int err = 0;
  bool entered = false;
  xcode::Number number{VTYPE_UNDEF, {}};
  Variable *v = callOperand<1>(pEo, node, &rest, &err, &number, &entered);
  return entered ? Next::kEnter : valueWith(pEo, rest, v, number, err);
}

Next callAlone(ExecuteObject *pEo, uint64_t node, const Resume &resume) noexcept {
  if (const Next next = enterNew(pEo, node, kAlone, resume); next != Next::kGeneric) return next;
  Rest rest;
  startRest(rest, kAlone, resume);
  int err = 0;
  bool entered = false;
  xcode::Number number{VTYPE_UNDEF, {}};
  callOperand(pEo, node, &rest, &err, &number, &entered);
  return entered ? Next::kEnter : aloneWith(pEo, rest, err);
}

Next unwind(ExecuteObject *pEo, int err, Resume *resume) noexcept {
  Sites *s = sitesOf(pEo);
  const uint32_t depth = s->depth - 1;
  // The command's state is read where it was kept: nothing but the second operand of a sum
  // runs code that could make a call, which would take its place or move the stack.
  Rest &kept = s->callers[depth].rest;
  Variable *value = end(pEo, s, depth, kept.start, err);
  *resume = kept.resume;
  if (kept.what != kSumX) return carryOn(pEo, kept, value, err);
  int error = 0;
  kept.a = valueOf<0>(pEo, value, err, &kept.mortals, &error, &kept.xn);
  if (!error && (kept.xn.type != VTYPE_UNDEF || kept.a)) {
    if (kept.yCode) {
      // A number computed (the compiled code calls nothing) is the whole second operand.
      const xcode::Number yn = computed(pEo, *kept.code, kept.y, kept.yCode);
      if (yn.type != VTYPE_UNDEF) return sumWith(pEo, kept, nullptr, yn, 0);
    } else if (const Site *site = leanSite(pEo, kept.y, stepFits(pEo))) {
      kept.what = kSumY;
      // The value of the call before it was released: code may have run.
      return enterKept(pEo, s, site, depth, false);
    }
  }
  Rest rest = kept;
  return sumFromY(pEo, rest, error);
}

bool callFunction(ExecuteObject *pEo, uint64_t start, int *piErrorCode) noexcept {
  if (!running(pEo) || loop::commandHooks(pEo)) return false;
  const CodeNode *list = args_Node(pEo, start);
  if (!list || list->OpCode != NODE_LIST) return false;
  const CodeNode *head = args_Node(pEo, list->Word1.Node);
  if (!head || !isHead(head->OpCode)) return false;
  const int64_t code = head->OpCode - VOCAB_OPCODE_FIRST;
  if (pEo->CommandFunctions[code] != CommandFunction[code]) return false;
  // The head's step must stay within the limits (the general loop reports passing one).
  if ((pEo->MaxLocalSteps && pEo->LocalStepCounter + 1 > pEo->MaxLocalSteps) ||
      (pEo->MaxSteps && pEo->GlobalStepCounter + 1 > pEo->MaxSteps))
    return false;

  // What a level of the loop and the head's command start with and leave behind.
  pEo->StopFlag = 0;
  pEo->JumpFlag = 0;
  pEo->ErrorCode = 0;
  const int err = frame::enter(pEo, head);
  pEo->FunctionCallFlag = 0;
  ++pEo->LocalStepCounter;
  ++pEo->GlobalStepCounter;
  if (err) {
    // The function has no ON ERROR of its own yet: the error ends it at its head.
    pEo->ErrorCode = err;
    loop::trapError(pEo, start, piErrorCode);
    return true;
  }
  pEo->ProgramCounter = list->Word2.Node;
  // Code the arguments ran (a module's) may have installed a hook, which sees every command.
  if (loop::commandHooks(pEo))
    loop::general(pEo, piErrorCode);
  else
    run(pEo, piErrorCode);
  return true;
}

} // namespace decoded
