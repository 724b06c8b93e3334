// The decoded form of a program and the loop that runs it. Each list node reached gets one entry,
// made when it is first reached and kept for the run: its handler, the list node after it and
// the entries of its jump targets once resolved, the arguments read ahead and its numeric
// expressions compiled. Handlers exist for the shapes that dominate loops (jumps, FOR's test
// with a long counter and NEXTI run with it, LET of a plain variable or of an element from a
// number, a variable updated from itself in place, the conditional statements, a function's
// value from a number), and compute an expression that is a constant, a plain variable, an
// element of one such index, or one operator over two of them themselves (the slots of global
// variables and constants found once per epoch of the table, those of local ones in the frame
// running); each first checks that the command table still holds
// the built-in function and that the values are of the kind it handles, and otherwise the
// command runs as its command function, exactly as the general loop runs it. Before any command
// function runs, the object holds what the general loop would have left in it; the steps of
// handled commands are added in batches, and a limit is checked after the same command as there.
#include "exec/decoded.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "commands/flow_support.h"
#include "exec/compiled.h"
#include "exec/fastpath.h"
#include "exec/keyindex.h"
#include "exec/memory_inline.h"
#include "orvela/alloc.h"
#include "orvela/config.h"
#include "orvela/report.h"

namespace decoded {

namespace {

enum Kind : uint8_t {
  kGeneric, // the command function
  kFault,   // a bad node: the error is raised when it is reached
  kEmpty,   // a list node without a command
  kJump,    // NEXTI, NEXT, GOTO, ELSE, WEND, LOOP, ELSIF: to [target]
  kNop,     // ENDIF, DO, REPEAT, FORSTEP
  kForTo,   // FOR's test without STEP: a long counter against a long limit
  kLet,     // a plain variable holding a number or undef, from a number
  kIf,      // IF without ELSIF: true on to the next line, false to [target]
  kTest,    // the loop tests: to [target] when the condition is [jumpWhen]
  kStore,   // LET of an element with one index of an array in a plain variable, from a number
  kResult,  // the function's value from a number
  kUpdate,  // LET of a plain variable holding a number as itself [op] a number, in place
  kNextFor, // NEXTI with FORTO's entry at [targetEntry]: both commands, two steps
  kCallSum, // the function's value from x + y, x - y or x * y, each a call or a number
  kResultOf, // the function's value from a plain variable holding a number
  kEnd,     // the end of a function or subroutine, and EXIT FUNCTION or SUB
  kLetSum,  // LET of a plain variable from x + y, x - y or x * y, each a call or a number
  kStop,    // list node 0: the level's run ends
  kCallValue, // the function's value from a function call
  kCall,    // CALL of a function call
};

// Handlers of a kind's common case with fewer checks, chosen when the entry is decoded; each
// leaves anything out of that case to its kind's handler, having changed nothing.
enum Variant : uint8_t {
  kUpdateLongs = kCall + 1, // kUpdate while the command table is the built-in one, all longs
  kUpdatePair,              // the same, by an operator over constants and global variables
  kUpdateElement,           // the same, by an element of a global array
  kForToConstant,           // kForTo with a constant limit, the same
  kNextForConstant,         // kNextFor with such a kForTo, the same
  kForToLongs,              // kForTo with a limit computed as a long, the same
  kStoreLongs,              // kStore of a long at a long index, the same
  kStoreGlobals,            // the same, of a global array from constants and global variables
  kLetLongs,                // kLet of a long over a long, the same
  kBranchLongs,             // kIf of a condition computed as a long, the same
  kTestLongs,               // kTest the same
  kVariants,
};

// A constant or a plain variable read by a handler itself.
struct Leaf {
  uint8_t kind = 0;  // kConstantOperand, kGlobalOperand or kLocalOperand
  uint8_t type = 0;  // a constant's type
  uint64_t node = 0; // a constant's node
  int64_t value = 0; // a constant's bits or a variable's serial
  // A constant's slot of the constant cache or a global variable's slot, found once per epoch
  // of the table; none when there is no such slot. A local variable's slot is found in the
  // frame running.
  Variable *const *at = nullptr;
};
constexpr uint8_t kConstantOperand = 1, kGlobalOperand = 2, kLocalOperand = 3;

// A leaf, or an element of one index of the array a plain variable holds, its index a leaf.
struct Operand {
  Leaf leaf;  // the value, or the variable holding the array
  Leaf index; // kind 0 unless an element
};

// A compiled expression that a handler computes itself when it is a constant, a plain variable
// or an element as above (kLeaf, [x]), or an operator over two of them (kPair: [x] [kind] [y]).
// The lean handlers also compute an operator over such a pair and one more operand (kTriple:
// ([x] [kind] [y]) [outer] [z], or [z] [outer] (...) when [zFirst]).
struct Quick {
  uint8_t shape = 0; // 0: the compiled code computes it
  uint8_t kind = 0;  // kPair, kTriple: the operator's quick kind
  uint16_t code = 0; // kPair: its opcode from VOCAB_OPCODE_FIRST
  uint8_t form = 0;  // kLocals and kElements: what the leaves hold
  uint8_t outer = 0; // kTriple: the outer operator's quick kind
  bool zFirst = false;
  Operand x, y, z;
};
constexpr uint8_t kLeaf = 1, kPair = 2, kTriple = 3;
constexpr uint8_t kLocals = 1, kElements = 2; // a leaf is a local variable; an operand is an element

struct Entry {
  void *handler = nullptr; // the handler of [kind] in run()
  Kind kind = kGeneric;
  uint8_t local = 0;      // kLet, kForTo, kStore, kUpdate, kResultOf: the variable is a local one
  bool jumpWhen = false;  // kTest
  uint8_t op = 0;         // kUpdate: the operator's quick kind (xcode::binaryKind)
  uint16_t code = 0;      // the opcode from VOCAB_OPCODE_FIRST
  uint16_t opCode = 0;    // kUpdate, kCallSum, kLetSum: the operator's opcode from VOCAB_OPCODE_FIRST
  int32_t fault = 0;      // kFault
  uint32_t expr = 0;      // compiled: kLet, kStore, kResult and kResultOf the value, kIf and kTest the
                          // condition, kForTo the limit unless it is a constant ([quick] then), kUpdate
                          // the operator's second operand
  uint64_t exprNode = 0;  // kCallSum and kLetSum: x's node; kCallValue and kCall: the call
  uint32_t index = 0;     // kStore: the compiled index
  uint64_t pc = 0;        // its own list node
  uint64_t next = 0;      // the list node after this one
  uint64_t target = 0;    // kJump, kIf, kTest: where the jump goes; kForTo: the body
  uint64_t exit = 0;      // kForTo: the line after NEXT; kCallSum and kLetSum: y's node (exprNode
                          // x's; expr and index their compiled code, 0 for a call; kLetSum's
                          // variable in target, local and serial)
  int64_t serial = 0;     // kLet, kForTo, kStore, kUpdate, kResultOf: the variable
  uint64_t epoch = 0;     // the table's epoch for which [slot] and the leaves' slots were found
  Variable **slot = nullptr; // a global variable's slot then
  // The constants and global variables among the leaves of [quick] and [quickIndex].
  uint8_t leafCount = 0;
  Leaf *leaves[12] = {};
  Entry *nextEntry = nullptr, *targetEntry = nullptr, *exitEntry = nullptr;
  Quick quick;            // [expr] when a handler computes it itself
  Quick quickIndex;       // kStore: [index] when a handler computes it itself
};

constexpr uint32_t kChunk = 256;

struct Chunk {
  Chunk *older;
  uint32_t used;
  Entry entries[kChunk];
};

// The decoded form of one run, under the CommandData slot of NEXTI: made for the code at hand,
// made afresh when the object is given other code, and emptied whenever a run starts from the
// outside (no level of it active), as the code may have been changed in between.
struct Table {
  const CodeNode *array;
  uint64_t count;
  bool off;
  uint32_t depth; // levels of run() active on this table
  Entry **index; // [count + 1], by list node
  uint32_t *expressions; // [count + 1], by node: 0 not yet compiled, kNever, or the offset plus two
  Chunk *chunks;
  Entry outside; // any list node beyond the code
  Entry stop;    // list node 0
  void *const *handlers; // run()'s handler of each kind
  // Advanced when the global variables' slots or the constant cache may have moved, as seen
  // when a level starts and after each command function: an entry finds its slots again when
  // its epoch is not the table's.
  uint64_t epoch;
  const Variable *globals;
  Variable **globalElements, **constants;
  xcode::Code code;
};

constexpr int kSlot = CMD_NEXTI - VOCAB_OPCODE_FIRST;
constexpr int kGosubSlot = CMD_GOSUB - VOCAB_OPCODE_FIRST; // the GOSUB frames

Table *&slotOf(ExecuteObject *pEo) { return reinterpret_cast<Table *&>(pEo->CommandData[kSlot]); }

void freeTable(ExecuteObject *pEo, Table *t) {
  while (Chunk *c = t->chunks) {
    t->chunks = c->older;
    alloc_Free(c, pEo->Segment);
  }
  xcode::release(pEo, &t->code);
  alloc_Free(t->index, pEo->Segment);
  alloc_Free(t->expressions, pEo->Segment);
  alloc_Free(t, pEo->Segment);
}

void finishTable(ExecuteObject *pEo) noexcept {
  if (Table *t = slotOf(pEo)) freeTable(pEo, t);
  slotOf(pEo) = nullptr;
}

bool switchedOff(const ExecuteObject *pEo) {
  const char *env = std::getenv("ORVELA_PLAIN_EXEC");
  if (env && *env && std::strcmp(env, "0") != 0) return true;
  int64_t v = 1;
  int kind = 0;
  return pEo->Configuration && cft_GetEx(pEo->Configuration, "decode", nullptr, nullptr, &v, nullptr, &kind) == 0 &&
         kind == CFT_NODE_INTEGER && v == 0;
}

__attribute__((noinline)) Table *tableOf(ExecuteObject *pEo) {
  Table *t = slotOf(pEo);
  if (t && t->array == pEo->CommandArray && t->count == pEo->NodeCount) return t;
  if (t) finishTable(pEo);
  t = static_cast<Table *>(alloc_Alloc(sizeof(Table), pEo->Segment));
  if (!t) return nullptr;
  std::memset(static_cast<void *>(t), 0, sizeof *t);
  t->array = pEo->CommandArray;
  t->count = pEo->NodeCount;
  t->off = switchedOff(pEo) || !pEo->CommandArray;
  t->outside.kind = kFault;
  t->outside.fault = OV_ERR_PC_OUTSIDE;
  t->stop.kind = kStop;
  t->epoch = 1; // never that of an entry not yet resolved
  if (!t->off) {
    const size_t bytes = (t->count + 1) * sizeof(Entry *);
    if (t->count >= SIZE_MAX / sizeof(Entry *) || !(t->index = static_cast<Entry **>(alloc_Alloc(bytes, pEo->Segment)))) {
      alloc_Free(t, pEo->Segment);
      return nullptr;
    }
    std::memset(static_cast<void *>(t->index), 0, bytes);
    const size_t words = (t->count + 1) * sizeof(uint32_t);
    if (!(t->expressions = static_cast<uint32_t *>(alloc_Alloc(words, pEo->Segment)))) {
      alloc_Free(t->index, pEo->Segment);
      alloc_Free(t, pEo->Segment);
      return nullptr;
    }
    std::memset(static_cast<void *>(t->expressions), 0, words);
  }
  slotOf(pEo) = t;
  pEo->FinishFunctions[kSlot] = finishTable;
  return t;
}

// Forgets every entry and all compiled code.
void empty(ExecuteObject *pEo, Table *t) {
  while (Chunk *c = t->chunks) {
    for (uint32_t i = 0; i < c->used; ++i)
      if (c->entries[i].pc) t->index[c->entries[i].pc] = nullptr;
    t->chunks = c->older;
    alloc_Free(c, pEo->Segment);
  }
  t->code.used = 0;
  forgetCalls(pEo);
  if (t->expressions) std::memset(static_cast<void *>(t->expressions), 0, (t->count + 1) * sizeof(uint32_t));
}

// One level of run() on the table.
class Active {
 public:
  Active(ExecuteObject *pEo, Table *t) : t_(t) {
    if (!t->depth++) empty(pEo, t);
  }
  ~Active() { --t_->depth; }
  Active(const Active &) = delete;
  Active &operator=(const Active &) = delete;

 private:
  Table *t_;
};

Entry *newEntry(ExecuteObject *pEo, Table *t) {
  if (!t->chunks || t->chunks->used == kChunk) {
    auto *c = static_cast<Chunk *>(alloc_Alloc(sizeof(Chunk), pEo->Segment));
    if (!c) return nullptr;
    c->older = t->chunks;
    c->used = 0;
    t->chunks = c;
  }
  Entry *e = &t->chunks->entries[t->chunks->used++];
  *e = Entry{};
  return e;
}

// ---- decoding ----

bool isVariable(const CodeNode *n) { return n && (n->OpCode == NODE_GLOBALVAR || n->OpCode == NODE_LOCALVAR); }

void jumpTo(Entry *e, uint64_t target) {
  e->kind = kJump;
  e->target = target;
}

// [*l] for the node [n] when that is a constant or a plain variable.
bool leafOf(const ExecuteObject *pEo, const CodeNode *n, Leaf *l) {
  if (!n) return false;
  if (n->OpCode == NODE_LONG || n->OpCode == NODE_DOUBLE) {
    *l = Leaf{kConstantOperand, static_cast<uint8_t>(n->OpCode == NODE_LONG ? VTYPE_LONG : VTYPE_DOUBLE),
              static_cast<uint64_t>(n - pEo->CommandArray) + 1, n->Word1.Long};
    return true;
  }
  if (!isVariable(n)) return false;
  *l = Leaf{n->OpCode == NODE_LOCALVAR ? kLocalOperand : kGlobalOperand, 0, 0, n->Word1.Long};
  return true;
}

// [*o] for the node [n] when that is a leaf or an element of one index that is a leaf.
bool operand(const ExecuteObject *pEo, const CodeNode *n, Operand *o) {
  *o = Operand{};
  if (leafOf(pEo, n, &o->leaf)) return true;
  if (!n || n->OpCode != NODE_ARRAY) return false;
  const CodeNode *head = args_Node(pEo, n->Word1.Node);
  const CodeNode *base = head && head->OpCode == NODE_LIST ? args_Node(pEo, head->Word1.Node) : nullptr;
  const CodeNode *cell = base ? args_Node(pEo, head->Word2.Node) : nullptr;
  if (!isVariable(base) || !cell || cell->OpCode != NODE_LIST || cell->Word2.Node ||
      !leafOf(pEo, args_Node(pEo, cell->Word1.Node), &o->index))
    return false;
  leafOf(pEo, base, &o->leaf);
  return true;
}

// The operands of [n] when it is an operator of two operands (its quick kind the result), or -1.
int operandsOf(const ExecuteObject *pEo, const CodeNode *n, const CodeNode **x, const CodeNode **y) {
  const int kind = n ? xcode::binaryKind(n->OpCode) : -1;
  const CodeNode *first = kind >= 0 ? args_Node(pEo, n->Word1.Node) : nullptr;
  const CodeNode *second = first ? args_Node(pEo, first->Word2.Node) : nullptr;
  if (!second) return -1;
  *x = args_Node(pEo, first->Word1.Node);
  *y = args_Node(pEo, second->Word1.Node);
  return kind;
}

// [*q] as kPair for [n] when that is an operator over two operands.
bool pairQuick(const ExecuteObject *pEo, const CodeNode *n, Quick *q) {
  const CodeNode *x = nullptr, *y = nullptr;
  const int kind = operandsOf(pEo, n, &x, &y);
  if (kind < 0 || !operand(pEo, x, &q->x) || !operand(pEo, y, &q->y)) return false;
  q->kind = static_cast<uint8_t>(kind);
  q->code = static_cast<uint16_t>(n->OpCode - VOCAB_OPCODE_FIRST);
  q->shape = kPair;
  return true;
}

// [*q] for the compiled expression [n] when a handler can compute it itself.
void quickOf(const ExecuteObject *pEo, const CodeNode *n, Quick *q) {
  if (operand(pEo, n, &q->x)) {
    q->shape = kLeaf;
    return;
  }
  if (pairQuick(pEo, n, q)) return;
  const CodeNode *x = nullptr, *y = nullptr;
  const int outer = operandsOf(pEo, n, &x, &y);
  *q = Quick{};
  if (outer < 0) return;
  if (pairQuick(pEo, x, q) && operand(pEo, y, &q->z)) {
    q->zFirst = false;
  } else if (*q = Quick{}; operand(pEo, x, &q->z) && pairQuick(pEo, y, q)) {
    q->zFirst = true;
  } else {
    *q = Quick{};
    return;
  }
  q->outer = static_cast<uint8_t>(outer);
  q->shape = kTriple;
}

// The form of [q]'s leaves.
uint8_t formOf(const Quick &q) {
  uint8_t form = q.x.index.kind || q.y.index.kind || q.z.index.kind ? kElements : 0;
  for (const Leaf *l : {&q.x.leaf, &q.x.index, &q.y.leaf, &q.y.index, &q.z.leaf, &q.z.index})
    if (l->kind == kLocalOperand) form |= kLocals;
  return form;
}

// The compiled code of [node], made once per run: its offset plus one, or 0.
__attribute__((noinline)) uint32_t compile(const ExecuteObject *pEo, Table *t, uint64_t node) {
  bool never = false;
  const uint32_t offset = xcode::compile(pEo, &t->code, node, &never);
  if (offset) t->expressions[node] = offset + 1;
  else if (never) t->expressions[node] = kNever; // else out of room: tried again next time
  return t->expressions[node];
}

uint32_t compiledAt(const ExecuteObject *pEo, Table *t, uint64_t node) {
  if (!node || node > t->count) return 0;
  const uint32_t known = t->expressions[node] ? t->expressions[node] : compile(pEo, t, node);
  return known > kNever ? known - 1 : 0;
}

bool compiled(const ExecuteObject *pEo, Table *t, Entry *e, uint64_t expression) {
  e->expr = compiledAt(pEo, t, expression);
  if (e->expr) quickOf(pEo, args_Node(pEo, expression), &e->quick);
  return e->expr != 0;
}

// Whether the arguments of [command] up to [last] are where they belong. A line whose chain is
// corrupt keeps the generic entry: its command raises the error when it runs.
bool sound(const ExecuteObject *pEo, const CodeNode *command, int last) {
  int err = 0;
  ArgCursor::argumentOf(pEo, command, last, &err);
  return !err;
}

void test(const ExecuteObject *pEo, Table *t, Entry *e, const CodeNode *command, bool jumpWhen) {
  if (!sound(pEo, command, 1) || !compiled(pEo, t, e, flow_ArgumentOf(pEo, command, 0))) return;
  e->kind = kTest;
  e->jumpWhen = jumpWhen;
  e->target = flow_LineAfter(pEo, flow_ArgumentOf(pEo, command, 1));
}

void callSum(const ExecuteObject *pEo, Table *t, Entry *e, const CodeNode *value);

// Whether [right] is the variable [left] itself, an operator of two operands, and an expression
// that compiles: the entry gets the operator and the second operand.
bool update(const ExecuteObject *pEo, Table *t, Entry *e, const CodeNode *left, const CodeNode *right) {
  const int kind = xcode::binaryKind(right->OpCode);
  const CodeNode *first = kind >= 0 ? args_Node(pEo, right->Word1.Node) : nullptr;
  if (!first || first->OpCode != NODE_LIST || !first->Word2.Node) return false;
  const CodeNode *self = args_Node(pEo, first->Word1.Node);
  const CodeNode *second = args_Node(pEo, first->Word2.Node);
  if (!self || self->OpCode != left->OpCode || self->Word1.Long != left->Word1.Long || !second ||
      second->OpCode != NODE_LIST || !compiled(pEo, t, e, second->Word1.Node))
    return false;
  e->op = static_cast<uint8_t>(kind);
  e->opCode = static_cast<uint16_t>(right->OpCode - VOCAB_OPCODE_FIRST);
  return true;
}

// LET: a plain variable on the left and an operator expression on the right, both arguments
// present (the command function reports a broken argument chain).
void let(const ExecuteObject *pEo, Table *t, Entry *e, const CodeNode *command) {
  const CodeNode *left = args_Node(pEo, command->Word2.Node);
  const CodeNode *arg = args_Node(pEo, command->Word1.Node);
  if (!left || !arg || arg->OpCode != NODE_ARG) return;
  const CodeNode *right = args_Node(pEo, arg->Word2.Node);
  if (!right || !execute_IsFastOperator(right->OpCode)) return;
  if (left->OpCode == NODE_ARRAY) {
    // One index: the list holds the variable, then the index expression alone.
    const CodeNode *head = args_Node(pEo, left->Word1.Node);
    const CodeNode *base = head && head->OpCode == NODE_LIST ? args_Node(pEo, head->Word1.Node) : nullptr;
    const CodeNode *cell = base ? args_Node(pEo, head->Word2.Node) : nullptr;
    if (!isVariable(base) || !cell || cell->OpCode != NODE_LIST || cell->Word2.Node) return;
    if (!(e->index = compiledAt(pEo, t, cell->Word1.Node)) || !compiled(pEo, t, e, arg->Word2.Node)) return;
    quickOf(pEo, args_Node(pEo, cell->Word1.Node), &e->quickIndex);
    e->kind = kStore;
    left = base;
  } else if (!isVariable(left)) {
    return;
  } else if (update(pEo, t, e, left, right)) {
    e->kind = kUpdate;
  } else if (!compiled(pEo, t, e, arg->Word2.Node)) {
    callSum(pEo, t, e, right);
    if (e->kind != kCallSum) return;
    e->kind = kLetSum;
    e->target = command->Word2.Node;
  }
  if (e->kind == kGeneric) e->kind = kLet;
  e->local = left->OpCode == NODE_LOCALVAR;
  e->serial = left->Word1.Long;
}

// FORTO of a line without STEP whose variable is a plain one; the layout is FORTO's own.
void forTo(const ExecuteObject *pEo, Table *t, Entry *e, uint64_t pc, const CodeNode *command) {
  const uint64_t after = flow_LineAfter(pEo, pc);
  if (flow_OpcodeAt(pEo, after) == CMD_FORSTEP || !sound(pEo, command, 2)) return;
  const CodeNode *head = flow_CommandAt(pEo, flow_ArgumentOf(pEo, command, 1));
  if (!head || !sound(pEo, head, 0)) return;
  const CodeNode *variable = args_Node(pEo, flow_ArgumentOf(pEo, head, 0));
  const uint64_t limit = flow_ArgumentOf(pEo, command, 0);
  const CodeNode *constant = args_Node(pEo, limit);
  if (!isVariable(variable)) return;
  if (constant && constant->OpCode == NODE_LONG) {
    leafOf(pEo, constant, &e->quick.x.leaf);
    e->quick.shape = kLeaf;
  } else if (!compiled(pEo, t, e, limit)) {
    return;
  }
  e->kind = kForTo;
  e->local = variable->OpCode == NODE_LOCALVAR;
  e->serial = variable->Word1.Long;
  e->target = after;
  e->exit = flow_LineAfter(pEo, flow_ArgumentOf(pEo, command, 2));
}

// FLET of x + y, x - y or x * y, both operands there and each a function call or a compiled
// number.
void callSum(const ExecuteObject *pEo, Table *t, Entry *e, const CodeNode *value) {
  if (!value || (value->OpCode != CMD_PLUS && value->OpCode != CMD_MINUS && value->OpCode != CMD_MULT)) return;
  const CodeNode *first = args_Node(pEo, value->Word1.Node);
  const CodeNode *second = first && first->OpCode == NODE_LIST ? args_Node(pEo, first->Word2.Node) : nullptr;
  if (!second || second->OpCode != NODE_LIST || second->Word2.Node) return;
  const uint64_t x = first->Word1.Node, y = second->Word1.Node;
  const CodeNode *xn = args_Node(pEo, x), *yn = args_Node(pEo, y);
  if (!xn || !yn) return;
  const uint32_t xc = xn->OpCode == NODE_USERFUNC ? 0 : compiledAt(pEo, t, x);
  const uint32_t yc = yn->OpCode == NODE_USERFUNC ? 0 : compiledAt(pEo, t, y);
  if ((xn->OpCode != NODE_USERFUNC && !xc) || (yn->OpCode != NODE_USERFUNC && !yc)) return;
  e->kind = kCallSum;
  e->opCode = static_cast<uint16_t>(value->OpCode - VOCAB_OPCODE_FIRST);
  e->exprNode = x;
  e->exit = y;
  e->expr = xc;
  e->index = yc;
}

void specialise(const ExecuteObject *pEo, Table *t, Entry *e, uint64_t pc, const CodeNode *command) {
  if (!CommandFunction[e->code]) return;
  switch (command->OpCode) {
    case CMD_NEXTI:
    case CMD_ELSIF: return sound(pEo, command, 1) ? jumpTo(e, flow_ArgumentOf(pEo, command, 1)) : void();
    case CMD_NEXT:
    case CMD_GOTO:
    case CMD_ELSE:
    case CMD_WEND:
    case CMD_LOOP: return sound(pEo, command, 0) ? jumpTo(e, flow_ArgumentOf(pEo, command, 0)) : void();
    case CMD_ENDIF:
    case CMD_DO:
    case CMD_REPEAT:
    case CMD_FORSTEP: e->kind = kNop; return;
    case CMD_IF: {
      if (!sound(pEo, command, 1)) return;
      const uint64_t target = flow_ArgumentOf(pEo, command, 1);
      const int64_t op = flow_OpcodeAt(pEo, target);
      if (op == CMD_ELSIF || !compiled(pEo, t, e, flow_ArgumentOf(pEo, command, 0))) return;
      e->kind = kIf;
      e->target = op == CMD_ELSE || op == CMD_ENDIF ? flow_LineAfter(pEo, target) : target;
      return;
    }
    case CMD_WHILE:
    case CMD_DOWHILE:
    case CMD_LOOPUNTIL:
    case CMD_UNTIL: return test(pEo, t, e, command, false);
    case CMD_DOUNTIL:
    case CMD_LOOPWHILE: return test(pEo, t, e, command, true);
    case CMD_LET:
    case CMD_LLET: return let(pEo, t, e, command);
    case CMD_FORTO: return forTo(pEo, t, e, pc, command);
    case CMD_ENDFUNC:
    case CMD_EXITFUNC:
    case CMD_ENDSUB:
    case CMD_EXITSUB: e->kind = kEnd; return;
    case CMD_CALL: {
      const uint64_t value = flow_ArgumentOf(pEo, command, 0);
      const CodeNode *n = args_Node(pEo, value);
      if (!n || n->OpCode != NODE_USERFUNC) return;
      e->kind = kCall;
      e->exprNode = value;
      return;
    }
    case CMD_FLET: {
      // A variable or element may hold a whole array, which the compiled code would read as its
      // first element: FLET itself refuses that.
      const uint64_t value = flow_ArgumentOf(pEo, command, 0);
      const CodeNode *n = value && value <= pEo->NodeCount ? &pEo->CommandArray[value - 1] : nullptr;
      const bool names = n && (n->OpCode == NODE_LOCALVAR || n->OpCode == NODE_GLOBALVAR ||
                               n->OpCode == NODE_ARRAY || n->OpCode == NODE_SARRAY);
      if (!names && compiled(pEo, t, e, value)) e->kind = kResult;
      else if (n && n->OpCode == NODE_USERFUNC) {
        e->kind = kCallValue;
        e->exprNode = value;
      } else if (!names) callSum(pEo, t, e, n);
      else if (isVariable(n) && compiled(pEo, t, e, value)) {
        e->kind = kResultOf;
        e->local = n->OpCode == NODE_LOCALVAR;
        e->serial = n->Word1.Long;
      }
      return;
    }
    default: return;
  }
}

Entry *entryAt(ExecuteObject *pEo, Table *t, uint64_t pc);

// The entry of list node [pc] (not 0), made now without its handler; none without memory. The
// checks are the general loop's, in its order; what they find is raised when the entry is run.
Entry *made(ExecuteObject *pEo, Table *t, uint64_t pc) {
  Entry *e = newEntry(pEo, t);
  if (!e) return nullptr;
  t->index[pc] = e;
  e->pc = pc;
  const CodeNode *list = &pEo->CommandArray[pc - 1];
  const uint64_t command = list->Word1.Node;
  e->next = list->Word2.Node;
  if (list->OpCode != NODE_LIST || command > pEo->NodeCount) {
    e->kind = kFault;
    e->fault = list->OpCode != NODE_LIST ? OV_ERR_NOT_LIST : OV_ERR_CORRUPT;
    return e;
  }
  if (!command) {
    e->kind = kEmpty;
    return e;
  }
  const CodeNode *c = &pEo->CommandArray[command - 1];
  if (c->OpCode < VOCAB_OPCODE_FIRST || c->OpCode > VOCAB_OPCODE_LAST) {
    e->kind = kFault;
    e->fault = OV_ERR_BAD_OPCODE;
    return e;
  }
  e->code = static_cast<uint16_t>(c->OpCode - VOCAB_OPCODE_FIRST);
  specialise(pEo, t, e, pc, c);
  for (Quick *q : {&e->quick, &e->quickIndex}) {
    for (Leaf *l : {&q->x.leaf, &q->x.index, &q->y.leaf, &q->y.index, &q->z.leaf, &q->z.index})
      if (q->shape && (l->kind == kConstantOperand || l->kind == kGlobalOperand)) e->leaves[e->leafCount++] = l;
    q->form = formOf(*q);
  }
  // NEXTI goes straight on to FORTO's entry (made now: a FORTO entry makes no other).
  if (e->kind == kJump && c->OpCode == CMD_NEXTI && e->target && e->target <= t->count &&
      flow_OpcodeAt(pEo, e->target) == CMD_FORTO) {
    Entry *f = entryAt(pEo, t, e->target);
    if (f && f->kind == kForTo) {
      e->targetEntry = f;
      e->kind = kNextFor;
    }
  }
  return e;
}

// The handler of [e]: its kind's, or a variant for its common case.
int handlerOf(const Entry &e) {
  if (e.kind == kUpdate && e.quick.shape == kPair && !e.quick.form) return kUpdatePair;
  if (e.kind == kUpdate && e.quick.shape == kLeaf && e.quick.form == kElements) return kUpdateElement;
  if (e.kind == kUpdate && e.quick.shape) return kUpdateLongs;
  if (e.kind == kForTo && !e.expr) return kForToConstant;
  if (e.kind == kForTo && e.quick.shape) return kForToLongs;
  if (e.kind == kStore && e.quick.shape && e.quickIndex.shape)
    return !e.local && !e.quick.form && !e.quickIndex.form && e.quick.shape != kTriple &&
                   e.quickIndex.shape != kTriple
               ? kStoreGlobals
               : kStoreLongs;
  if (e.kind == kNextFor && handlerOf(*e.targetEntry) == kForToConstant) return kNextForConstant;
  if (e.kind == kLet && e.quick.shape) return kLetLongs;
  if (e.kind == kIf && e.quick.shape) return kBranchLongs;
  if (e.kind == kTest && e.quick.shape) return kTestLongs;
  return e.kind;
}

// The entry of list node [pc] made now, with its handler.
__attribute__((noinline)) Entry *decode(ExecuteObject *pEo, Table *t, uint64_t pc) {
  Entry *e = made(pEo, t, pc);
  if (e) e->handler = t->handlers[handlerOf(*e)];
  return e;
}

inline Entry *entryAt(ExecuteObject *pEo, Table *t, uint64_t pc) {
  if (pc - 1 >= t->count) return pc ? &t->outside : &t->stop;
  Entry *e = t->index[pc];
  return e ? e : decode(pEo, t, pc);
}

// Steps that may still be taken before a limit is passed.
int64_t roomOf(const ExecuteObject *pEo) {
  int64_t room = INT64_MAX;
  if (pEo->MaxLocalSteps && pEo->MaxLocalSteps - pEo->LocalStepCounter < room)
    room = pEo->MaxLocalSteps - pEo->LocalStepCounter;
  if (pEo->MaxSteps && pEo->MaxSteps - pEo->GlobalStepCounter < room) room = pEo->MaxSteps - pEo->GlobalStepCounter;
  return room;
}

// The slot of the local or global variable [serial]; none when there is no such slot.
inline Variable **slotAt(const ExecuteObject *pEo, bool local, int64_t serial) {
  Variable *array = local ? pEo->LocalVariables : pEo->GlobalVariables;
  if (!array || serial < array->LowBound || serial > array->HighBound) return nullptr;
  return &array->Value.Elements[serial - array->LowBound];
}

inline Variable **variableSlot(const ExecuteObject *pEo, const Entry *e) { return slotAt(pEo, e->local, e->serial); }

// What a leaf without a slot reads: no number.
Variable noRecord = [] {
  Variable v{};
  v.Type = VTYPE_UNDEF;
  return v;
}();
Variable *const noSlot = &noRecord;

// The slots of the entry's global variable, constants and global variables, found for [epoch].
__attribute__((noinline)) void resolve(const ExecuteObject *pEo, Entry *e, uint64_t epoch) {
  if (!e->local) e->slot = variableSlot(pEo, e);
  for (uint8_t k = 0; k < e->leafCount; ++k) {
    Leaf *l = e->leaves[k];
    Variable *const *at = nullptr;
    if (l->kind == kGlobalOperand)
      at = slotAt(pEo, false, l->value);
    else if (pEo->ConstantCache)
      at = &pEo->ConstantCache[l->node - 1];
    l->at = at ? at : &noSlot;
  }
  e->epoch = epoch;
}

// A new epoch when the global variables' array, its block or the constant cache is not what the
// table saw last (nothing changes the bounds of that array in place).
inline void checkGlobals(const ExecuteObject *pEo, Table *t) {
  const Variable *g = pEo->GlobalVariables;
  if (g == t->globals && pEo->ConstantCache == t->constants && (!g || g->Value.Elements == t->globalElements)) return;
  ++t->epoch;
  t->globals = g;
  t->globalElements = g ? g->Value.Elements : nullptr;
  t->constants = pEo->ConstantCache;
}

// The slots of the local variables of the frame running.
struct Frame {
  Variable **elements = nullptr;
  int64_t low = 0;
  uint64_t count = 0;
  const ExecuteObject *eo;

  explicit Frame(const ExecuteObject *pEo) : eo(pEo) {
    if (const Variable *l = pEo->LocalVariables) {
      elements = l->Value.Elements;
      low = l->LowBound;
      const uint64_t span = static_cast<uint64_t>(l->HighBound) - static_cast<uint64_t>(l->LowBound);
      count = l->HighBound >= l->LowBound ? span + 1 : 0;
    }
  }
  Variable **slot(int64_t serial) const {
    const uint64_t k = static_cast<uint64_t>(serial) - static_cast<uint64_t>(low);
    return k < count ? &elements[k] : nullptr;
  }
  Variable *const *leaf(int64_t serial) const {
    const uint64_t k = static_cast<uint64_t>(serial) - static_cast<uint64_t>(low);
    return k < count ? &elements[k] : &noSlot;
  }
};

// The number [l] stands for, read as the compiled code reads it (a constant through the constant
// cache); false when that is not a number held directly. [Locals]: the leaf may be a local one.
template <bool Locals>
__attribute__((always_inline)) inline bool load(const Leaf &l, const Frame &frame, xcode::Number *out) {
  const Variable *v = *(Locals && l.kind == kLocalOperand ? frame.leaf(l.value) : l.at);
  if (!v) {
    // A constant without a record yet.
    out->type = l.type;
    out->value.Long = l.value;
    return l.kind == kConstantOperand;
  }
  if (v->Type != VTYPE_LONG && v->Type != VTYPE_DOUBLE) {
    // A reference (an argument bound to the caller's variable) to a number held directly, read
    // as the compiled code reads it; any other chain is left to that code.
    if (v->Type != VTYPE_REF || frame.eo->Memory->MaxDereference < 1 || !v->Value.Target || !(v = *v->Value.Target) ||
        (v->Type != VTYPE_LONG && v->Type != VTYPE_DOUBLE))
      return false;
  }
  out->type = static_cast<uint8_t>(v->Type);
  out->value = v->Value;
  return true;
}

// The number [o] stands for: a leaf's, or that of the element a long index names in an array held
// directly by the variable, the element a number itself; false for anything else.
template <bool Locals, bool Elements>
__attribute__((always_inline)) inline bool load(const Operand &o, const Frame &frame, xcode::Number *out) {
  if (!Elements || !o.index.kind) return load<Locals>(o.leaf, frame, out);
  xcode::Number i;
  if (!load<Locals>(o.index, frame, &i) || i.type != VTYPE_LONG) return false;
  const Variable *array = *(Locals && o.leaf.kind == kLocalOperand ? frame.leaf(o.leaf.value) : o.leaf.at);
  if (!array || array->Type != VTYPE_ARRAY || i.value.Long < array->LowBound || i.value.Long > array->HighBound)
    return false;
  Leaf element{kGlobalOperand, 0, 0, 0, &array->Value.Elements[i.value.Long - array->LowBound]};
  return load<false>(element, frame, out);
}

// [*out] for [q] computed here: false when an operand is no number held directly.
template <bool Locals, bool Elements>
__attribute__((always_inline)) inline bool quickly(bool stock, ExecuteObject *pEo, const Frame &frame, const Quick &q,
                                                   xcode::Number *out) {
  xcode::Number a, b;
  if (q.shape == kLeaf) return load<Locals, Elements>(q.x, frame, out);
  if (q.shape != kPair || !load<Locals, Elements>(q.x, frame, &a) || !load<Locals, Elements>(q.y, frame, &b))
    return false;
  out->type = VTYPE_LONG;
  const bool longs = a.type == VTYPE_LONG && b.type == VTYPE_LONG;
  if (stock && longs && xcode::ops::longPair(q.kind, a.value.Long, b.value.Long, out)) return true;
  *out = xcode::apply(pEo, q.kind, q.code, a, b);
  return true;
}

// xcode::ops::longPair of an operator's quick kind as an entry holds it, always one of them.
__attribute__((always_inline)) inline bool pairOf(uint8_t kind, int64_t a, int64_t b, xcode::Number *out) {
  if (kind > xcode::ops::kNot) __builtin_unreachable();
  return xcode::ops::longPair(kind, a, b, out);
}

// The long [l] stands for when it holds one directly, or with [Locals] a reference to one (an
// argument bound to the caller's variable) as load() reads it; a constant without a record is its
// own. False for anything else, which load() may still read.
template <bool Locals>
__attribute__((always_inline)) inline bool longOf(const Leaf &l, const Frame &frame, int64_t *out) {
  const Variable *v = *(Locals && l.kind == kLocalOperand ? frame.leaf(l.value) : l.at);
  if (v) {
    if (v->Type != VTYPE_LONG &&
        (!Locals || v->Type != VTYPE_REF || frame.eo->Memory->MaxDereference < 1 || !v->Value.Target || !(v = *v->Value.Target) ||
         v->Type != VTYPE_LONG))
      return false;
    *out = v->Value.Long;
    return true;
  }
  if (l.kind != kConstantOperand || l.type != VTYPE_LONG) return false;
  *out = l.value;
  return true;
}

template <bool Locals, bool Elements>
__attribute__((always_inline)) inline bool longOf(const Operand &o, const Frame &frame, int64_t *out) {
  if (!Elements || !o.index.kind) return longOf<Locals>(o.leaf, frame, out);
  int64_t i;
  if (!longOf<Locals>(o.index, frame, &i)) return false;
  const Variable *array = *(Locals && o.leaf.kind == kLocalOperand ? frame.leaf(o.leaf.value) : o.leaf.at);
  if (!array || array->Type != VTYPE_ARRAY || i < array->LowBound || i > array->HighBound) return false;
  const Variable *v = array->Value.Elements[i - array->LowBound];
  if (!v || v->Type != VTYPE_LONG) return false;
  *out = v->Value.Long;
  return true;
}

// The long [q] computes while the command table is the built-in one, when its operands and
// result are longs held directly: what quickly() gives then; false for anything else.
template <bool Locals, bool Elements, bool Triple = true>
__attribute__((always_inline)) inline bool longOf(const Quick &q, const Frame &frame, int64_t *out) {
  if (q.shape == kLeaf) return longOf<Locals, Elements>(q.x, frame, out);
  int64_t a, b;
  xcode::Number r;
  if (!longOf<Locals, Elements>(q.x, frame, &a) || !longOf<Locals, Elements>(q.y, frame, &b) ||
      !pairOf(q.kind, a, b, &r))
    return false;
  if (Triple && q.shape == kTriple) {
    if (!longOf<Locals, Elements>(q.z, frame, &a)) return false;
    if (!(q.zFirst ? pairOf(q.outer, a, r.value.Long, &r) : pairOf(q.outer, r.value.Long, a, &r))) return false;
  }
  *out = r.value.Long;
  return true;
}

// Inline in the handlers, except under the address sanitizer: its guard zones around the locals
// of every inlined copy would make the loop's frame several KiB, and functions recursing
// through it would run out of native stack before their level budget.
#if defined(__SANITIZE_ADDRESS__)
#define ORVELA_HANDLER_PART __attribute__((noinline))
#else
#define ORVELA_HANDLER_PART __attribute__((always_inline)) inline
#endif

// The value of the compiled expression [expr], computed here when [q] says how and the operands
// hold numbers themselves, else by the compiled code; type VTYPE_UNDEF as from the compiled code
// when it must be left to the general statement. [stock]: the table of command functions is the
// built-in one.
ORVELA_HANDLER_PART xcode::Number compute(ExecuteObject *pEo, bool stock, const Table *t, const Frame &frame,
                                          uint32_t expr, const Quick &q) {
  xcode::Number r;
  if (!q.form) {
    if (quickly<false, false>(stock, pEo, frame, q, &r)) return r;
  } else if (q.form == kLocals) {
    if (quickly<true, false>(stock, pEo, frame, q, &r)) return r;
  } else if (quickly<true, true>(stock, pEo, frame, q, &r)) {
    return r;
  }
  // Anything else, a variable holding a reference or an array among them, as the code reads it.
  if (!expr) return xcode::Number{VTYPE_UNDEF, {}};
  return xcode::run(pEo, t->code, expr);
}

// longOf() of [q] for the form of its leaves.
ORVELA_HANDLER_PART bool quickLong(const Frame &frame, const Quick &q, int64_t *out) {
  if (!q.form) return longOf<false, false>(q, frame, out);
  if (q.form == kLocals) return longOf<true, false>(q, frame, out);
  if (q.form == kElements) return longOf<false, true>(q, frame, out);
  return longOf<true, true>(q, frame, out);
}

// longOf() of [q] of constants and global variables, no kTriple.
ORVELA_HANDLER_PART bool globalLong(const Frame &frame, const Quick &q, int64_t *out) {
  return longOf<false, false, false>(q, frame, out);
}

// longOf() of an element of a global array, its index a constant or a global variable.
ORVELA_HANDLER_PART bool elementLong(const Frame &frame, const Operand &o, int64_t *out) {
  return longOf<false, true>(o, frame, out);
}

// An immortal record holding [number]; none without memory.
__attribute__((always_inline)) inline Variable *recordOf(ExecuteObject *pEo, const xcode::Number &number) {
  Variable *v = number.type == VTYPE_LONG ? mem::newNumber(pEo->Memory, MEMORY_CLASS_LONG, VTYPE_LONG)
                                          : mem::newNumber(pEo->Memory, MEMORY_CLASS_DOUBLE, VTYPE_DOUBLE);
  if (v) v->Value = number.value;
  return v;
}

// The long [number] put into [slot] as LET puts it when the slot holds a long (in place) or is
// empty (into a record of its own): false, with nothing done, otherwise or without memory.
__attribute__((always_inline)) inline bool putLong(ExecuteObject *pEo, Variable **slot, int64_t number) {
  if (Variable *old = *slot) {
    if (old->Type != VTYPE_LONG) return false;
    old->Value.Long = number;
    return true;
  }
  Variable *v = mem::newNumber(pEo->Memory, MEMORY_CLASS_LONG, VTYPE_LONG);
  if (!v) return false;
  v->Value.Long = number;
  *slot = v;
  return true;
}

// The truth of a compiled condition: 1 or 0, or -1 when it must be decided the ordinary way.
__attribute__((always_inline)) inline int truthOf(ExecuteObject *pEo, bool stock, const Table *t, const Frame &frame,
                                                   const Entry *e) {
  const xcode::Number v = compute(pEo, stock, t, frame, e->expr, e->quick);
  if (v.type == VTYPE_LONG) return v.value.Long != 0;
  if (v.type == VTYPE_DOUBLE) return !(v.value.Double == 0.0);
  return -1;
}

} // namespace

uint32_t expression(ExecuteObject *pEo, uint64_t node, const xcode::Code **code) noexcept {
  // A run on the table checked it against the object's code when it started.
  Table *t = slotOf(pEo);
  if (!t || !t->depth || t->off || !node || node > t->count) return 0;
  const uint32_t known = t->expressions[node] ? t->expressions[node] : compile(pEo, t, node);
  *code = &t->code;
  return known;
}

bool running(const ExecuteObject *pEo) noexcept {
  const Table *t = slotOf(const_cast<ExecuteObject *>(pEo));
  return t && t->depth && !t->off && t->array == pEo->CommandArray && t->count == pEo->NodeCount;
}

namespace {

// The decoded loop over table [t]. Kept out of line so that a run on the general loop, which
// recursion through the plain executor takes at every level, does not carry this frame.
[[gnu::noinline]] void runTable(ExecuteObject *pEo, int *piErrorCode, Table *t) noexcept {
  Active active(pEo, t);
  const CommandFunctionType *const builtins = CommandFunction;
  static void *const kHandlers[] = {&&generic, &&fault,  &&empty,   &&jump,    &&nop,      &&forTo,
                                    &&let,     &&branch, &&test,    &&store,   &&result,   &&update,
                                    &&nextFor, &&callSum, &&resultOf, &&end,   &&letSum,   &&stop,
                                    &&callValue, &&call,
                                    // the variants
                                    &&updateLongs, &&updatePair, &&updateElement, &&forToConstant,
                                    &&nextForConstant, &&forToLongs, &&storeLongs, &&storeGlobals,
                                    &&letLongs, &&branchLongs, &&testLongs};
  static_assert(sizeof kHandlers / sizeof *kHandlers == kVariants);
  if (!t->handlers) {
    t->handlers = kHandlers;
    t->outside.handler = kHandlers[kFault];
    t->stop.handler = kHandlers[kStop];
  }

  // The registers: the list node running, the steps left before a limit as the object counts
  // them and as the commands handled here since then leave them (counted down: the difference
  // is the steps not counted yet), and the jump word of the last handled command. While
  // the command table is the built-in one no handler needs to look at its entry. Each level
  // of a function the loop enters sets them afresh, and its caller's come back when it ends.
  uint64_t pc = 0;
  bool limited = false;
  int64_t room = 0;
  int64_t left = 0;
  int32_t jumpFlag = 0;
  uint64_t nextCounter = 0;
  bool stock = false;
  Entry *e = nullptr;
  Entry **link = nullptr; // where the entry of the next list node is remembered
  uint64_t epoch = 0;
  // The epoch the variants' entries must have: none while the command table is not the built-in one.
  constexpr uint64_t kNoEpoch = ~uint64_t{0};
  uint64_t stockEpoch = kNoEpoch;
  Frame frame(pEo);
  // The error the level running ends with; the levels of functions this loop entered that are
  // running (each one's caller kept on the run's stack of calls).
  int error = 0;
  uint32_t levels = 0;
  Resume resume{};

  // What the general loop would have left in the object after the handled commands.
  auto sync = [&] {
    const int64_t pending = room - left;
    if (!pending) return false;
    pEo->LocalStepCounter += pending;
    pEo->GlobalStepCounter += pending;
    room = left;
    pEo->ErrorCode = 0;
    pEo->FunctionCallFlag = 0;
    pEo->NextCounter = nextCounter;
    return true;
  };
  auto leave = [&](uint64_t at) {
    if (sync()) pEo->JumpFlag = jumpFlag;
    pEo->ProgramCounter = at;
  };
  // The object as a command function finds it, for a handled command that runs code.
  auto asCommand = [&] {
    sync();
    pEo->ProgramCounter = pc;
    pEo->JumpFlag = 0;
    pEo->ErrorCode = 0;
  };
  auto replaced = [&] { return !stock && pEo->CommandFunctions[e->code] != builtins[e->code]; };
  // FOR's test decided, the counter advanced: on to the body or past NEXT.
  auto forOn = [&](bool body) __attribute__((always_inline)) {
    jumpFlag = 1;
    if (body) {
      nextCounter = pc = e->target;
      link = &e->targetEntry;
    } else {
      nextCounter = pc = e->exit;
      link = &e->exitEntry;
    }
  };
  // The slot of the entry's variable, its slots found for the epoch.
  auto own = [&] {
    if (e->epoch != epoch) resolve(pEo, e, epoch);
    return e->local ? frame.slot(e->serial) : e->slot;
  };

level:
  // A level starts: the run's own, or that of a function entered.
  checkGlobals(pEo, t);
  stock = pEo->CommandFunctions == builtins;
  epoch = t->epoch;
  stockEpoch = stock ? epoch : kNoEpoch;
levelChecked:
  // Entered with no code run since the level's caller last ran a command as a command or
  // started its level: the command table and the epoch are what the caller saw (the limits are
  // looked at anew: the caller looked at them when its level started).
  pc = pEo->ProgramCounter;
  limited = pEo->MaxSteps || pEo->MaxLocalSteps;
  left = room = roomOf(pEo);
  jumpFlag = 0;
  nextCounter = pEo->NextCounter;
  frame = Frame(pEo);
  e = entryAt(pEo, t, pc);
  goto dispatch;

entered:
  // A function's body after its head: a level of the loop, unless code the arguments ran (a
  // module's) installed a hook, which sees every command.
  ++levels;
  if (!loop::commandHooks(pEo)) goto level;
  loop::general(pEo, &error);
  goto ended;

enteredQuiet:
  // As entered, no code having run since the globals were last checked.
  ++levels;
  if (!loop::commandHooks(pEo)) goto levelChecked;
  loop::general(pEo, &error);
  goto ended;

ended:
  // The level ends; a function's that this loop entered gives its caller's command back.
  if (!levels) {
    if (error) *piErrorCode = error;
    return;
  }
  --levels;
  {
    const Next next = unwind(pEo, error, &resume);
    error = 0;
    if (next == Next::kEnter || next == Next::kEnterQuiet) goto entered;
  }
  e = static_cast<Entry *>(resume.entry);
  pc = e->pc;
  // No steps are pending when a level ends, nor after any command run as a command.
  left = room = resume.room;
  limited = resume.limited;
  goto done;

advance:
  // A handled command: one step, checked exactly when the batch reaches a limit.
  if (--left < 0) {
    // The steps before this command are counted, then this one as the general loop counts it.
    ++left;
    sync();
    pEo->ErrorCode = 0;
    pEo->FunctionCallFlag = 0;
    pEo->NextCounter = nextCounter;
    pEo->JumpFlag = jumpFlag;
    const bool local = ++pEo->LocalStepCounter > pEo->MaxLocalSteps && pEo->MaxLocalSteps;
    if (local || (++pEo->GlobalStepCounter > pEo->MaxSteps && pEo->MaxSteps)) {
      pEo->ProgramCounter = e->pc;
      error = OV_ERR_TOO_MANY_STEPS;
      goto ended;
    }
    left = room = roomOf(pEo);
  }
  if (Entry *known = *link) {
    e = known;
    goto *e->handler;
  }
  e = *link = entryAt(pEo, t, pc);

dispatch:
  if (!e) {
    // Out of memory for the decoded form: the general loop goes on from here.
    leave(pc);
    loop::general(pEo, &error);
    goto ended;
  }
  goto *e->handler;

jump:
  if (replaced()) goto generic;
  jumpFlag = 1;
  nextCounter = pc = e->target;
  link = &e->targetEntry;
  goto advance;

nop:
  if (replaced()) goto generic;
empty:
onward:
  // On to the next line without a jump.
  jumpFlag = 0;
  pc = e->next;
  link = &e->nextEntry;
  goto advance;

forTo: {
  if (replaced()) goto generic;
  Variable **slot = own();
  xcode::Number limit{VTYPE_UNDEF, {}};
  if (e->expr)
    limit = compute(pEo, stock, t, frame, e->expr, e->quick);
  else if (!load<false>(e->quick.x.leaf, frame, &limit)) // a constant
    goto generic;
  if (limit.type != VTYPE_LONG) goto generic;
  Variable *v = slot ? *slot : nullptr;
  if (!v || v->Type != VTYPE_LONG || v->Value.Long == INT64_MAX) goto generic;
  ++v->Value.Long;
  forOn(v->Value.Long <= limit.value.Long);
  goto advance;
}

let: {
  if (replaced()) goto generic;
  Variable **slot = own();
  if (!slot) goto generic;
  Variable *old = *slot;
  if (old && old->Type != VTYPE_LONG && old->Type != VTYPE_DOUBLE) goto generic;
  const xcode::Number number = compute(pEo, stock, t, frame, e->expr, e->quick);
  if (old && number.type == old->Type) {
    old->Value = number.value;
  } else {
    // An empty slot (undef) gets a record of its own for the number, as the general statement
    // stores it.
    if (old || number.type == VTYPE_UNDEF) goto generic;
    Variable *v = recordOf(pEo, number);
    if (!v) goto generic;
    *slot = v;
  }
  goto onward;
}

store: {
  // The element is found as the general statement finds it: an array held directly by the
  // variable, the index within its bounds or one past its end (the array grows by that one).
  if (replaced()) goto generic;
  Variable **slot = own();
  const xcode::Number index = compute(pEo, stock, t, frame, e->index, e->quickIndex);
  if (index.type != VTYPE_LONG) goto generic;
  const xcode::Number number = compute(pEo, stock, t, frame, e->expr, e->quick);
  if (number.type == VTYPE_UNDEF) goto generic;
  Variable *array = slot ? *slot : nullptr;
  const int64_t i = index.value.Long;
  if (!array || array->Type != VTYPE_ARRAY || i < array->LowBound ||
      (i > array->HighBound && (array->HighBound == INT64_MAX || i != array->HighBound + 1)))
    goto generic;
  keyindex::markStale(array); // the element may be a key of the array used as an associative one
  Variable **element = nullptr;
  if (i <= array->HighBound) {
    element = &array->Value.Elements[i - array->LowBound];
    Variable *old = *element;
    if (old && old->Type == number.type) {
      old->Value = number.value;
      element = nullptr;
    } else if (old) {
      goto generic;
    }
  } else if (mem::growInPlace(array)) {
    element = &array->Value.Elements[i - array->LowBound];
  } else {
    execute_SlotsMoved();
    if (!memory_CheckArrayIndex(pEo->Memory, array, i)) goto generic;
    element = &array->Value.Elements[i - array->LowBound];
    if (*element) goto generic;
  }
  if (element) {
    Variable *v = recordOf(pEo, number);
    if (!v) goto generic;
    *element = v;
  }
  goto onward;
}

  int64_t storeIndex, storeNumber;
  Variable **storeSlot;
storeGlobals:
  if (e->epoch != stockEpoch || !globalLong(frame, e->quickIndex, &storeIndex) ||
      !globalLong(frame, e->quick, &storeNumber))
    goto store;
  storeSlot = e->slot;
  goto storeAt;
storeLongs:
  if (e->epoch != stockEpoch || !quickLong(frame, e->quickIndex, &storeIndex) ||
      !quickLong(frame, e->quick, &storeNumber))
    goto store;
  storeSlot = e->local ? frame.slot(e->serial) : e->slot;
storeAt: {
  // A long at a long index within the bounds or one past the end while the block has room: in
  // place over a long, a record of its own in an empty slot.
  const int64_t i = storeIndex, number = storeNumber;
  Variable *array = storeSlot ? *storeSlot : nullptr;
  if (!array || array->Type != VTYPE_ARRAY || i < array->LowBound) goto store;
  if (i > array->HighBound && (i - 1 != array->HighBound || !mem::growInPlace(array))) goto store;
  keyindex::markStale(array);
  if (!putLong(pEo, &array->Value.Elements[i - array->LowBound], number)) goto store;
  goto onward;
}

resultOf: {
  // A variable holding a number record of its own, as FLET copies it.
  Variable **slot = own();
  const Variable *v = slot ? *slot : nullptr;
  if (!v || (v->Type != VTYPE_LONG && v->Type != VTYPE_DOUBLE)) goto generic;
  goto result;
}
result: {
  // A number record of the value's kind takes the value in place: nothing else holds it.
  if (replaced()) goto generic;
  own();
  const xcode::Number number = compute(pEo, stock, t, frame, e->expr, e->quick);
  if (number.type == VTYPE_UNDEF) goto generic;
  Variable *old = pEo->FunctionResult;
  if (old && old->Type == number.type && old->State == VSTATE_IMMORTAL && !old->Next && !old->Prev) {
    old->Value = number.value;
  } else {
    Variable *v = recordOf(pEo, number);
    if (!v) goto generic;
    if (old) memory_ReleaseVariable(pEo->Memory, old);
    pEo->FunctionResult = v;
  }
  goto onward;
}

update: {
  // The variable's number and the second operand's, the operator applied as the expression would
  // apply it; the result stays in the record when it is of the same kind.
  if (replaced()) goto generic;
  Variable **slot = own();
  Variable *old = slot ? *slot : nullptr;
  if (!old || (old->Type != VTYPE_LONG && old->Type != VTYPE_DOUBLE)) goto generic;
  const xcode::Number y = compute(pEo, stock, t, frame, e->expr, e->quick);
  if (y.type == VTYPE_UNDEF) goto generic;
  if (old->Type == VTYPE_LONG && y.type == VTYPE_LONG && stock) {
    int64_t sum;
    if (e->op == xcode::ops::kAdd) {
      if (__builtin_add_overflow(old->Value.Long, y.value.Long, &sum)) goto generic;
      old->Value.Long = sum;
      goto onward;
    }
    xcode::Number l{VTYPE_LONG, {}};
    if (xcode::ops::longPair(e->op, old->Value.Long, y.value.Long, &l)) {
      old->Value.Long = l.value.Long;
      goto onward;
    }
  }
  const xcode::Number r = xcode::apply(pEo, e->op, e->opCode, xcode::Number{old->Type, old->Value}, y);
  if (r.type != old->Type) goto generic;
  old->Value = r.value;
  goto onward;
}

  int64_t operand;
updatePair:
  if (e->epoch != stockEpoch || !globalLong(frame, e->quick, &operand)) goto update;
  goto updateBy;
updateElement:
  if (e->epoch != stockEpoch || !elementLong(frame, e->quick.x, &operand)) goto update;
  goto updateBy;
updateLongs:
  if (e->epoch != stockEpoch || !quickLong(frame, e->quick, &operand)) goto update;
updateBy: {
  // The update of a long by the long [operand], the result a long: in place.
  Variable **slot = e->local ? frame.slot(e->serial) : e->slot;
  Variable *old = slot ? *slot : nullptr;
  const int64_t y = operand;
  xcode::Number r;
  if (!old || old->Type != VTYPE_LONG) goto update;
  if (e->op == xcode::ops::kAdd) {
    if (__builtin_add_overflow(old->Value.Long, y, &r.value.Long)) goto update;
  } else if (!pairOf(e->op, old->Value.Long, y, &r)) {
    goto update;
  }
  old->Value.Long = r.value.Long;
  goto onward;
}

letLongs: {
  // A long over a long, in place, or into an empty slot in a record of its own.
  if (e->epoch != stockEpoch || !quickLong(frame, e->quick, &operand)) goto let;
  Variable **slot = e->local ? frame.slot(e->serial) : e->slot;
  if (!slot || !putLong(pEo, slot, operand)) goto let;
  goto onward;
}

branchLongs:
  if (e->epoch != stockEpoch || !quickLong(frame, e->quick, &operand)) goto branch;
  if (operand) goto branchTrue;
  goto branchFalse;

testLongs:
  if (e->epoch != stockEpoch || !quickLong(frame, e->quick, &operand)) goto test;
  if ((operand != 0) != e->jumpWhen) goto onward;
  goto testJump;

nextFor:
  // Fused while both steps fit before a limit; otherwise NEXTI is run alone.
  if (replaced()) goto generic;
  if (left < 2) goto jump;
  --left;
  jumpFlag = 1;
  nextCounter = pc = e->target;
  e = e->targetEntry;
  goto *e->handler;

nextForConstant:
  // As nextFor, FORTO's entry of a constant limit.
  if (left < 2 || e->targetEntry->epoch != stockEpoch) goto nextFor;
  --left;
  jumpFlag = 1;
  nextCounter = pc = e->target;
  e = e->targetEntry;
  goto forToChecked;

forToConstant:
  // A long counter below a constant long limit (its cached record's value while that is a long).
  if (e->epoch != stockEpoch) goto forTo;
forToChecked: {
  Variable **slot = e->local ? frame.slot(e->serial) : e->slot;
  Variable *v = slot ? *slot : nullptr;
  const Variable *cached = *e->quick.x.leaf.at;
  int64_t counter;
  if (!v || v->Type != VTYPE_LONG || (cached && cached->Type != VTYPE_LONG) ||
      __builtin_add_overflow(v->Value.Long, 1, &counter))
    goto forTo;
  v->Value.Long = counter;
  forOn(counter <= (cached ? cached->Value.Long : e->quick.x.leaf.value));
  goto advance;
}

forToLongs: {
  // A long counter below a limit computed as a long.
  int64_t limit;
  if (e->epoch != stockEpoch || !quickLong(frame, e->quick, &limit)) goto forTo;
  Variable **slot = e->local ? frame.slot(e->serial) : e->slot;
  Variable *v = slot ? *slot : nullptr;
  if (!v || v->Type != VTYPE_LONG || v->Value.Long == INT64_MAX) goto forTo;
  forOn(++v->Value.Long <= limit);
  goto advance;
}

branch: {
  if (replaced()) goto generic;
  own();
  const int truth = truthOf(pEo, stock, t, frame, e);
  if (truth < 0) goto generic;
  if (!truth) goto branchFalse;
}
branchTrue:
  jumpFlag = 1;
  nextCounter = pc = e->next;
  link = &e->nextEntry;
  goto advance;
branchFalse:
  jumpFlag = 1;
  nextCounter = pc = e->target;
  link = &e->targetEntry;
  goto advance;

test: {
  if (replaced()) goto generic;
  own();
  const int truth = truthOf(pEo, stock, t, frame, e);
  if (truth < 0) goto generic;
  if ((truth != 0) != e->jumpWhen) goto onward;
}
testJump:
  jumpFlag = 1;
  nextCounter = pc = e->target;
  link = &e->targetEntry;
  goto advance;

callSum:
  // Run as a command (the sum may call functions), after which the loop goes on as after one;
  // a function it calls runs as a level of this loop.
  if (replaced()) goto generic;
  asCommand();
  resume = Resume{e, room, limited};
  switch (sumOfCalls(pEo, t->code, e->opCode, e->exprNode, e->expr, e->exit, e->index, 0, nullptr, resume)) {
    case Next::kGeneric: goto generic;
    case Next::kEnter: goto entered;
    case Next::kEnterQuiet: goto enteredQuiet;
    case Next::kDone: goto done;
  }
  goto done;

callValue:
call:
  // Run as a command, as the sum is.
  if (replaced()) goto generic;
  asCommand();
  resume = Resume{e, room, limited};
  switch (e->kind == kCall ? callAlone(pEo, e->exprNode, resume) : resultOfCall(pEo, e->exprNode, resume)) {
    case Next::kEnter: goto entered;
    case Next::kEnterQuiet: goto enteredQuiet;
    default: goto done;
  }

letSum: {
  // The slot is found before the operands run, as the statement finds it: one holding an array
  // or a reference is left to the statement.
  if (replaced()) goto generic;
  Variable **slot = variableSlot(pEo, e);
  const Variable *old = slot ? *slot : nullptr;
  if (!slot || (old && (old->Type == VTYPE_ARRAY || old->Type == VTYPE_REF))) goto generic;
  asCommand();
  resume = Resume{e, room, limited};
  switch (sumOfCalls(pEo, t->code, e->opCode, e->exprNode, e->expr, e->exit, e->index, e->target, slot, resume)) {
    case Next::kGeneric: goto generic;
    case Next::kEnter: goto entered;
    case Next::kEnterQuiet: goto enteredQuiet;
    case Next::kDone: goto done;
  }
  goto done;
}

end:
  // The level ends as after its end command: the function level one lower, the GOSUB frames
  // above it dropped (the command does that when there are any), this level of the loop ended.
  if (replaced() || pEo->CommandData[kGosubSlot] || left < 1) goto generic;
  --left;
  if (levels) {
    // A function this loop entered: unwind() puts back all but the program's step count.
    pEo->GlobalStepCounter += room - left;
    room = left;
    goto ended;
  }
  sync();
  pEo->JumpFlag = 0;
  pEo->ProgramCounter = pc;
  if (pEo->FunctionLevel > 0) --pEo->FunctionLevel;
  goto ended;

stop:
  leave(0);
  goto ended;

fault:
  leave(pc);
  pEo->JumpFlag = 0;
  error = e->fault;
  goto ended;

generic: {
  sync();
  pEo->ProgramCounter = pc;
  pEo->JumpFlag = 0;
  CommandFunctionType function = pEo->CommandFunctions[e->code];
  if (!function) {
    error = OV_ERR_NO_COMMAND;
    goto ended;
  }
  pEo->ErrorCode = 0;
  function(pEo);
}
done: {
  checkGlobals(pEo, t);
  epoch = t->epoch;
  frame = Frame(pEo);
  pEo->FunctionCallFlag = 0;
  if (++pEo->LocalStepCounter > pEo->MaxLocalSteps && pEo->MaxLocalSteps) {
    error = OV_ERR_TOO_MANY_STEPS;
    goto ended;
  }
  if (++pEo->GlobalStepCounter > pEo->MaxSteps && pEo->MaxSteps) {
    error = OV_ERR_TOO_MANY_STEPS;
    goto ended;
  }
  if (pEo->ErrorCode && !loop::trapError(pEo, pc, &error)) goto ended;
  if (pEo->StopFlag) {
    if (pEo->StopFlag == 1) pEo->StopFlag = 0;
    goto ended;
  }
  nextCounter = pEo->NextCounter;
  if (pEo->JumpFlag) {
    pc = nextCounter;
    link = nullptr;
  } else {
    pc = e->next;
    link = &e->nextEntry;
  }
  pEo->ProgramCounter = pc;
  if (limited) left = room = roomOf(pEo);
  stock = pEo->CommandFunctions == builtins;
  stockEpoch = stock ? epoch : kNoEpoch;
  if (loop::commandHooks(pEo)) {
    loop::general(pEo, &error);
    goto ended;
  }
  if (!pc) goto ended;
  if (!link) {
    e = entryAt(pEo, t, pc);
  } else if (!(e = *link)) {
    e = *link = entryAt(pEo, t, pc);
  }
  goto dispatch;
}
}

} // namespace

namespace {

// run() when the table is not the one for the object's code, is off or there is nothing to run.
[[gnu::noinline]] void runAnew(ExecuteObject *pEo, int *piErrorCode) noexcept {
  Table *t = tableOf(pEo);
  if (!t || t->off) return loop::general(pEo, piErrorCode);
  if (!pEo->ProgramCounter) return;
  runTable(pEo, piErrorCode, t);
}

} // namespace

void run(ExecuteObject *pEo, int *piErrorCode) noexcept {
  // Straight into the loop, no frame of its own, when the table is at hand: calls nest through here.
  Table *t = slotOf(pEo);
  if (t && t->array == pEo->CommandArray && t->count == pEo->NodeCount && !t->off && pEo->ProgramCounter)
    return runTable(pEo, piErrorCode, t);
  runAnew(pEo, piErrorCode);
}

} // namespace decoded
