// The numeric fast path: an expression made only of the built-in arithmetic, comparison and
// bitwise operators over numbers, computed on the stack without records.
#include <array>
#include <cstring>
#include <utility>

#include "exec/arith.h"
#include "exec/compiled.h"
#include "exec/decoded.h"
#include "exec/eval_internal.h"
#include "exec/fastpath.h"
#include "orvela/alloc.h"

extern "C" {
void COMMAND_PLUS(ExecuteObject *pEo) noexcept;
void COMMAND_MINUS(ExecuteObject *pEo) noexcept;
void COMMAND_MULT(ExecuteObject *pEo) noexcept;
void COMMAND_DIV(ExecuteObject *pEo) noexcept;
void COMMAND_IDIV(ExecuteObject *pEo) noexcept;
void COMMAND_MOD(ExecuteObject *pEo) noexcept;
void COMMAND_POWER(ExecuteObject *pEo) noexcept;
void COMMAND_EQ(ExecuteObject *pEo) noexcept;
void COMMAND_NE(ExecuteObject *pEo) noexcept;
void COMMAND_LT(ExecuteObject *pEo) noexcept;
void COMMAND_LE(ExecuteObject *pEo) noexcept;
void COMMAND_GT(ExecuteObject *pEo) noexcept;
void COMMAND_GE(ExecuteObject *pEo) noexcept;
void COMMAND_AND(ExecuteObject *pEo) noexcept;
void COMMAND_OR(ExecuteObject *pEo) noexcept;
void COMMAND_XOR(ExecuteObject *pEo) noexcept;
void COMMAND_NOT(ExecuteObject *pEo) noexcept;
void COMMAND_CONCATENATE(ExecuteObject *pEo) noexcept;
}

namespace {

using namespace arith;
using namespace xcode::ops;

// ---- numbers without records ----
// An expression made only of these operators over numeric constants and variables that hold
// numbers runs no code and touches no memory, so it can be computed on the stack. Whatever else
// turns up (a string, undef, an error, a replaced operator) gives up, and the caller evaluates
// the expression the ordinary way, which then meets the same values.

constexpr int kFastDepth = 48;

// A number on the stack: Type long or double and the value word.
using Number = xcode::Number;

inline bool holdNumber(const Variable *v, Number *out) {
  if (!v || (v->Type != VTYPE_LONG && v->Type != VTYPE_DOUBLE)) return false;
  out->type = v->Type;
  out->value = v->Value;
  return true;
}

inline bool fromOutcome(const Outcome &o, Number *out) {
  if (o.kind == Outcome::Long)
    out->type = VTYPE_LONG;
  else if (o.kind == Outcome::Double)
    out->type = VTYPE_DOUBLE;
  else
    return false;
  out->value = o.value;
  return true;
}

// A record standing for a number, for the operator cores.
inline Variable record(const Number &n) {
  Variable v;
  v.Type = n.type;
  v.Value = n.value;
  v.SizeClass = n.type == VTYPE_LONG ? MEMORY_CLASS_LONG : MEMORY_CLASS_DOUBLE;
  v.State = VSTATE_FRESH;
  v.Size = 0;
  v.Next = nullptr;
  v.Prev = nullptr;
  v.LowBound = 1;
  v.HighBound = 0;
  return v;
}


// The kind of each opcode (-1: none), and the built-in function of each kind.
constexpr auto kFastKinds = [] {
  std::array<int8_t, VOCAB_OPCODE_LAST - VOCAB_OPCODE_FIRST + 1> t{};
  t.fill(-1);
  const std::pair<int64_t, int> kinds[] = {
      {CMD_PLUS, kAdd}, {CMD_MINUS, kSub}, {CMD_MULT, kMul}, {CMD_DIV, kDiv}, {CMD_IDIV, kIDiv}, {CMD_MOD, kMod},
      {CMD_POWER, kPow}, {CMD_EQ, kEq}, {CMD_NE, kNe}, {CMD_LT, kLt}, {CMD_LE, kLe}, {CMD_GT, kGt},
      {CMD_GE, kGe}, {CMD_AND, kAnd}, {CMD_OR, kOr}, {CMD_XOR, kXor}, {CMD_NOT, kNot}};
  for (const auto &[op, kind] : kinds) t[op - VOCAB_OPCODE_FIRST] = static_cast<int8_t>(kind);
  return t;
}();

const CommandFunctionType kFastFunctions[] = {COMMAND_PLUS, COMMAND_MINUS, COMMAND_MULT, COMMAND_DIV, COMMAND_IDIV,
                                              COMMAND_MOD,  COMMAND_POWER, COMMAND_EQ,   COMMAND_NE,  COMMAND_LT,
                                              COMMAND_LE,   COMMAND_GT,    COMMAND_GE,   COMMAND_AND, COMMAND_OR,
                                              COMMAND_XOR,  COMMAND_NOT};

// The opcode [op] (in the opcode range) says which operator is meant; the function must still be
// the built-in one (a module may have put its own in the table).
inline int fastOp(CommandFunctionType f, int64_t op) {
  const int kind = kFastKinds[static_cast<size_t>(op - VOCAB_OPCODE_FIRST)];
  return kind >= 0 && f == kFastFunctions[kind] ? kind : -1;
}

bool fastOperator(ExecuteObject *pEo, const CodeNode *c, Number *out, int depth);
inline bool fastOperand(ExecuteObject *pEo, uint64_t n, Number *out, int depth);


// Two double operands of a comparison: IEEE comparisons give what the comparison core gives (NaN
// is ordered with nothing, so only <> holds for it); false for every other operator.
inline bool doubleComparison(int op, double a, double b, Number *out) {
  bool r;
  switch (op) {
    case kEq: r = a == b; break;
    case kNe: r = a != b; break;
    case kLt: r = a < b; break;
    case kLe: r = a <= b; break;
    case kGt: r = a > b; break;
    case kGe: r = a >= b; break;
    default: return false;
  }
  out->type = VTYPE_LONG;
  out->value.Long = r ? -1 : 0;
  return true;
}

// Follows references stored in [*slot]; false when the chain is too long.
inline bool followRefs(const ExecuteObject *pEo, Variable **&slot) {
  int64_t steps = 0;
  while (*slot && (*slot)->Type == VTYPE_REF) {
    if (++steps > pEo->Memory->MaxDereference) return false;
    slot = (*slot)->Value.Target;
  }
  return true;
}

// The number that the value [v] of a variable or element stands for: arrays for their first
// element, references followed.
inline bool valueNumber(const ExecuteObject *pEo, const Variable *v, Number *out) {
  if (v && v->Type == VTYPE_LONG) {
    out->type = VTYPE_LONG;
    out->value = v->Value;
    return true;
  }
  int64_t steps = 0;
  const int64_t limit = pEo->Memory->MaxDereference;
  while (v) {
    if (v->Type == VTYPE_ARRAY)
      v = v->HighBound >= v->LowBound ? v->Value.Elements[0] : nullptr;
    else if (v->Type == VTYPE_REF && ++steps <= limit)
      v = *v->Value.Target;
    else
      break;
  }
  return holdNumber(v, out);
}

// An element of an array that already exists and already holds the indices (reading it then
// creates and grows nothing), named by a variable and indices that are numbers themselves.
bool fastElement(ExecuteObject *pEo, const CodeNode *c, Number *out, int depth) {
  constexpr int kMaxIndices = 4;
  const uint64_t head = c->Word1.Node;
  if (!head || head > pEo->NodeCount || pEo->CommandArray[head - 1].OpCode != NODE_LIST) return false;
  const uint64_t base = pEo->CommandArray[head - 1].Word1.Node;
  if (!base || base > pEo->NodeCount) return false;
  const CodeNode *b = &pEo->CommandArray[base - 1];
  if (b->OpCode != NODE_GLOBALVAR && b->OpCode != NODE_LOCALVAR) return false;
  int64_t index[kMaxIndices];
  int count = 0;
  for (uint64_t cell = pEo->CommandArray[head - 1].Word2.Node; cell;) {
    if (count == kMaxIndices || cell > pEo->NodeCount || pEo->CommandArray[cell - 1].OpCode != NODE_LIST) return false;
    Number i;
    if (!fastOperand(pEo, pEo->CommandArray[cell - 1].Word1.Node, &i, depth + 1)) return false;
    if (i.type == VTYPE_LONG) {
      index[count++] = i.value.Long;
    } else {
      Variable r = record(i);
      index[count++] = execute_GetLongValue(pEo, &r);
    }
    cell = pEo->CommandArray[cell - 1].Word2.Node;
  }
  if (!count) return false;
  Variable *array = b->OpCode == NODE_LOCALVAR ? pEo->LocalVariables : pEo->GlobalVariables;
  const int64_t serial = b->Word1.Long;
  if (!array || serial < array->LowBound || serial > array->HighBound) return false;
  Variable **slot = &array->Value.Elements[serial - array->LowBound];
  for (int k = 0; k < count; ++k) {
    if (!followRefs(pEo, slot)) return false;
    const Variable *v = *slot;
    if (!v || v->Type != VTYPE_ARRAY || index[k] < v->LowBound || index[k] > v->HighBound) return false;
    slot = &v->Value.Elements[index[k] - v->LowBound];
  }
  return valueNumber(pEo, *slot, out);
}

// The cases the long pair leaves to the operator cores (doubles, overflow, division, power, a
// zero divisor), on records standing for the operands.
__attribute__((noinline)) bool fastCore(ExecuteObject *pEo, int op, const Number &x, const Number &y, Number *out) {
  Variable vx = record(x), vy = record(y);
  Outcome o;
  switch (op) {
    case kAdd: arithmeticCore(pEo, Arith::Add, &vx, &vy, o); break;
    case kSub: arithmeticCore(pEo, Arith::Sub, &vx, &vy, o); break;
    case kMul: arithmeticCore(pEo, Arith::Mul, &vx, &vy, o); break;
    case kDiv: arithmeticCore(pEo, Arith::Div, &vx, &vy, o); break;
    case kIDiv: arithmeticCore(pEo, Arith::IDiv, &vx, &vy, o); break;
    case kMod: arithmeticCore(pEo, Arith::Mod, &vx, &vy, o); break;
    case kPow: powerCore(pEo, &vx, &vy, o); break;
    case kEq: compareCore(pEo, Cmp::Eq, &vx, &vy, nullptr, o); break;
    case kNe: compareCore(pEo, Cmp::Ne, &vx, &vy, nullptr, o); break;
    case kLt: compareCore(pEo, Cmp::Lt, &vx, &vy, nullptr, o); break;
    case kLe: compareCore(pEo, Cmp::Le, &vx, &vy, nullptr, o); break;
    case kGt: compareCore(pEo, Cmp::Gt, &vx, &vy, nullptr, o); break;
    case kGe: compareCore(pEo, Cmp::Ge, &vx, &vy, nullptr, o); break;
    case kAnd: o.setLong(bitwiseCore(pEo, Bits::And, &vx, &vy)); break;
    case kOr: o.setLong(bitwiseCore(pEo, Bits::Or, &vx, &vy)); break;
    case kXor: o.setLong(bitwiseCore(pEo, Bits::Xor, &vx, &vy)); break;
    default: return false;
  }
  return fromOutcome(o, out);
}

// One operand: NOT, unary plus and minus.
__attribute__((noinline)) bool fastSingle(ExecuteObject *pEo, int op, const Number &x, Number *out) {
  Variable vx = record(x);
  if (op == kNot) {
    out->type = VTYPE_LONG;
    out->value.Long = ~execute_GetLongValue(pEo, &vx);
    return true;
  }
  Outcome o;
  unaryCore(pEo, op == kSub, &vx, o);
  return fromOutcome(o, out);
}

// Constants and variables: 1 with the number, 0 when the node gives no number, -1 when the node
// is none of them.
__attribute__((always_inline)) inline int fastLeaf(const ExecuteObject *pEo, uint64_t n, const CodeNode *c, Number *out) {
  switch (c->OpCode) {
    case NODE_LONG:
    case NODE_DOUBLE: {
      if (!pEo->ConstantCache) return 0;
      // The cached record is what evaluation gives (a conversion may have changed it in place).
      if (const Variable *cached = pEo->ConstantCache[n - 1]) return holdNumber(cached, out);
      out->type = c->OpCode == NODE_LONG ? VTYPE_LONG : VTYPE_DOUBLE;
      out->value.Long = c->Word1.Long; // the bits of a double alike
      return 1;
    }
    case NODE_LOCALVAR:
    case NODE_GLOBALVAR: {
      const Variable *array = c->OpCode == NODE_LOCALVAR ? pEo->LocalVariables : pEo->GlobalVariables;
      const int64_t serial = c->Word1.Long;
      if (!array || serial < array->LowBound || serial > array->HighBound) return 0;
      return valueNumber(pEo, array->Value.Elements[serial - array->LowBound], out);
    }
    default: return -1;
  }
}

// An operand: constants and variables here, anything else by the recursion.
__attribute__((always_inline)) inline bool fastOperand(ExecuteObject *pEo, uint64_t n, Number *out, int depth) {
  if (!n || n > pEo->NodeCount) return false;
  const CodeNode *c = &pEo->CommandArray[n - 1];
  const int leaf = fastLeaf(pEo, n, c, out);
  if (leaf >= 0) return leaf;
  return fastOperator(pEo, c, out, depth);
}

// The quick kind of the operator node [c], its first list cell checked against the code; -1 for
// any other node.
inline int linkOp(const ExecuteObject *pEo, const CodeNode *c) {
  if (c->OpCode < VOCAB_OPCODE_FIRST || c->OpCode > VOCAB_OPCODE_LAST) return -1;
  const int op = fastOp(pEo->CommandFunctions[c->OpCode - VOCAB_OPCODE_FIRST], c->OpCode);
  const uint64_t first = c->Word1.Node;
  if (op < 0 || !first || first > pEo->NodeCount || pEo->CommandArray[first - 1].OpCode != NODE_LIST) return -1;
  return op;
}

// The node of the first operand of an operator node whose list linkOp checked.
inline uint64_t firstOperand(const ExecuteObject *pEo, const CodeNode *c) {
  return pEo->CommandArray[c->Word1.Node - 1].Word1.Node;
}

// The operator node [c] of kind [op] applied to [x], the number of its first operand; its second
// operand, when it has one, is computed here.
__attribute__((always_inline)) inline bool applyLink(ExecuteObject *pEo, const CodeNode *c, int op, const Number x,
                                                 Number *out, int depth) {
  const uint64_t second = pEo->CommandArray[c->Word1.Node - 1].Word2.Node;
  if (!second) {
    if (op != kNot && op != kAdd && op != kSub) return false;
    return fastSingle(pEo, op, x, out);
  }
  if (second > pEo->NodeCount || pEo->CommandArray[second - 1].OpCode != NODE_LIST) return false;
  if (op == kNot) return fastSingle(pEo, op, x, out);
  Number y;
  if (!fastOperand(pEo, pEo->CommandArray[second - 1].Word1.Node, &y, depth + 1)) return false;
  if (x.type == VTYPE_LONG && y.type == VTYPE_LONG) {
    out->type = VTYPE_LONG;
    if (longPair(op, x.value.Long, y.value.Long, out)) return true;
  } else if (x.type == VTYPE_DOUBLE && y.type == VTYPE_DOUBLE &&
             doubleComparison(op, x.value.Double, y.value.Double, out)) {
    return true;
  }
  return fastCore(pEo, op, x, y, out);
}

// An operator whose first operand is an operator too: the chain of first operands is walked down
// and folded from its innermost link outwards. Only the second operands nest deeper.
__attribute__((noinline)) bool fastChain(ExecuteObject *pEo, const CodeNode *top, Number *out, int depth) {
  evalint::ChainLinks links(pEo->Segment);
  uint64_t inner = 0;
  for (const CodeNode *c = top;;) {
    // A chain longer than the code loops back on itself.
    if (links.size() >= pEo->NodeCount || !links.push(static_cast<uint64_t>(c - pEo->CommandArray) + 1)) return false;
    inner = firstOperand(pEo, c);
    if (!inner || inner > pEo->NodeCount || linkOp(pEo, &pEo->CommandArray[inner - 1]) < 0) break;
    c = &pEo->CommandArray[inner - 1];
  }
  Number x;
  if (!fastOperand(pEo, inner, &x, depth + 1)) return false;
  while (!links.empty()) {
    const CodeNode *c = &pEo->CommandArray[links.pop() - 1];
    if (!applyLink(pEo, c, linkOp(pEo, c), x, &x, depth)) return false;
  }
  *out = x;
  return true;
}

// A node that is neither a constant nor a variable: an element or an operator.
bool fastOperator(ExecuteObject *pEo, const CodeNode *c, Number *out, int depth) {
  if (depth > kFastDepth) return false;
  if (c->OpCode == NODE_ARRAY) return fastElement(pEo, c, out, depth);
  const int op = linkOp(pEo, c);
  if (op < 0) return false;
  const uint64_t inner = firstOperand(pEo, c);
  if (inner && inner <= pEo->NodeCount && linkOp(pEo, &pEo->CommandArray[inner - 1]) >= 0)
    return fastChain(pEo, c, out, depth);
  Number x;
  if (!fastOperand(pEo, inner, &x, depth + 1)) return false;
  return applyLink(pEo, c, op, x, out, depth);
}

} // namespace

bool execute_IsChainOperator(int64_t op, CommandFunctionType function) noexcept {
  if (op == CMD_CONCATENATE) return function == COMMAND_CONCATENATE;
  return op >= VOCAB_OPCODE_FIRST && op <= VOCAB_OPCODE_LAST && fastOp(function, op) >= 0;
}

bool execute_FastNumber(ExecuteObject *pEo, uint64_t node, Variable *out) noexcept {
  Number number;
  // Within a run on the decoded form the expression's compiled code answers (or the knowledge
  // that the walk refuses it); otherwise the walk.
  const xcode::Code *code = nullptr;
  if (const uint32_t offset = decoded::expression(pEo, node, &code)) {
    if (offset == decoded::kNever) return false;
    number = xcode::run(pEo, *code, offset - 1);
    if (number.type == VTYPE_UNDEF) return false;
  } else if (!fastOperand(pEo, node, &number, 0)) {
    return false;
  }
  out->Type = number.type;
  out->Value = number.value;
  return true;
}

// ---- compiled expressions ----
// The walk above, done once per expression: the structure it checks on every evaluation is
// checked when compiling, and what it reads on every evaluation (constants through the cache,
// variables, elements, the values' types, the operator table) is read by the code.

namespace xcode {

namespace {

// An instruction pushes a leaf, reads an element, applies an operator, or ends the code. A binary
// operator takes each operand that is a constant or a variable straight from the instruction.
enum Op : uint8_t { kPush, kElem, kUnary, kBinary, kEnd };
enum LeafKind : uint8_t { kStacked, kConstant, kVariable };
// The codes run without the general stack: one leaf; one operator over two leaves; an element of
// one index that is a leaf; an operator over a leaf and the value of one over two leaves.
enum Shape : uint8_t { kGeneral, kLeaf, kSingle, kElement, kPair };

constexpr int kStack = 64;               // values on the evaluation stack at most
constexpr uint32_t kMaxLength = 1 << 20; // instructions of one expression at most
constexpr uint32_t kMaxShift = 8;        // instructions moved to take in a left operand
constexpr int kMaxIndices = 4;

// A constant (read through the constant cache) or a variable, or none: the value on the stack.
struct Leaf {
  uint8_t kind;
  uint8_t type;  // a constant's type; 1 for a local variable
  uint64_t node; // a constant's node
  int64_t value; // a constant's bits or a variable's serial
};

} // namespace

struct Ins {
  uint8_t op;
  uint8_t kind;  // the operator's FastOp; the index count of an element
  uint16_t code; // the operator's opcode from VOCAB_OPCODE_FIRST
  Leaf a, b;     // the leaf pushed; the operands of a binary operator; an element's variable in a
  uint8_t shape = 0; // in an expression's first instruction: the Shape of its code
};

namespace {

bool grow(const ExecuteObject *pEo, Code *code) {
  const uint32_t size = code->size ? code->size * 2 : 256;
  auto *bigger = static_cast<Ins *>(alloc_Alloc(size * sizeof(Ins), pEo->Segment));
  if (!bigger) return false;
  if (code->used) std::memcpy(static_cast<void *>(bigger), code->ins, code->used * sizeof(Ins));
  alloc_Free(code->ins, pEo->Segment);
  code->ins = bigger;
  code->size = size;
  return true;
}

// One node on the way: the node, how far its operands are done, and for an element the index
// list still to come.
struct Pending {
  uint64_t node;
  uint64_t cell;  // an element's next index cell; an operator's second operand cell
  uint32_t stage;
  uint32_t count; // indices emitted
};

Leaf constantLeaf(uint64_t n, const CodeNode *c) {
  return Leaf{kConstant, static_cast<uint8_t>(c->OpCode == NODE_LONG ? VTYPE_LONG : VTYPE_DOUBLE), n, c->Word1.Long};
}
Leaf variableLeaf(const CodeNode *c) {
  return Leaf{kVariable, static_cast<uint8_t>(c->OpCode == NODE_LOCALVAR), 0, c->Word1.Long};
}

class Compiler {
 public:
  Compiler(const ExecuteObject *pEo, Code *code) : pEo_(pEo), code_(code), start_(code->used) {}
  ~Compiler() {
    if (pending_ != inline_) alloc_Free(pending_, pEo_->Segment);
  }
  Compiler(const Compiler &) = delete;
  Compiler &operator=(const Compiler &) = delete;

  uint32_t compile(uint64_t root) {
    if (!push(root)) return fail();
    while (top_) {
      Pending &f = pending_[top_ - 1];
      const CodeNode *c = &pEo_->CommandArray[f.node - 1];
      if (c->OpCode == NODE_ARRAY) {
        if (!element(f, c)) return fail();
      } else if (!operation(f, c)) {
        return fail();
      }
    }
    if (!emit(Ins{kEnd, 0, 0, {}, {}})) return fail();
    Ins *p = code_->ins + start_;
    p->shape = shapeOf(p);
    return start_ + 1;
  }

  static Shape shapeOf(const Ins *p) {
    if (p[1].op == kEnd) {
      if (p->op == kPush) return kLeaf;
      return p->op == kBinary && p->a.kind && p->b.kind ? kSingle : kGeneral;
    }
    if (p[2].op != kEnd) return kGeneral;
    if (p->op == kPush && p[1].op == kElem && p[1].kind == 1) return kElement;
    if (p->op == kBinary && p->a.kind && p->b.kind && p[1].op == kBinary && (p[1].a.kind != 0) != (p[1].b.kind != 0))
      return kPair;
    return kGeneral;
  }

  const CodeNode *at(uint64_t n) const { return n && n <= pEo_->NodeCount ? &pEo_->CommandArray[n - 1] : nullptr; }
  bool isList(uint64_t n) const {
    const CodeNode *c = at(n);
    return c && c->OpCode == NODE_LIST;
  }

  uint32_t fail() {
    code_->used = start_;
    return 0;
  }

  // Whether the compiler ran out of room rather than meeting what the walk refuses.
  bool exhausted() const { return exhausted_; }

 private:
  bool emit(const Ins &ins) {
    if (code_->used - start_ >= kMaxLength || (code_->used == code_->size && !grow(pEo_, code_))) {
      exhausted_ = true;
      return false;
    }
    code_->ins[code_->used++] = ins;
    return true;
  }

  // A value more on the stack, its code starting at [from].
  bool value(uint32_t from) {
    if (depth_ == kStack) return false;
    starts_[depth_++] = from;
    return true;
  }

  // A leaf is emitted at once; anything else waits on the pending stack for its operands.
  bool push(uint64_t n) {
    const CodeNode *c = at(n);
    if (!c) return false;
    switch (c->OpCode) {
      case NODE_LONG:
      case NODE_DOUBLE: return value(code_->used) && emit(Ins{kPush, 0, 0, constantLeaf(n, c), {}});
      case NODE_LOCALVAR:
      case NODE_GLOBALVAR: return value(code_->used) && emit(Ins{kPush, 0, 0, variableLeaf(c), {}});
      default: break;
    }
    if (top_ == capacity_ && !more()) return false;
    pending_[top_++] = Pending{n, 0, 0, 0};
    return true;
  }

  bool more() {
    const uint32_t size = capacity_ * 2;
    auto *bigger = capacity_ < kMaxLength ? static_cast<Pending *>(alloc_Alloc(size * sizeof(Pending), pEo_->Segment)) : nullptr;
    if (!bigger) {
      exhausted_ = true;
      return false;
    }
    std::memcpy(static_cast<void *>(bigger), pending_, top_ * sizeof(Pending));
    if (pending_ != inline_) alloc_Free(pending_, pEo_->Segment);
    pending_ = bigger;
    capacity_ = size;
    return true;
  }

  // An element: the indices one after the other, then the access.
  bool element(Pending &f, const CodeNode *c) {
    const CodeNode *head = at(c->Word1.Node);
    if (!head || head->OpCode != NODE_LIST) return false;
    const CodeNode *base = at(head->Word1.Node);
    if (!base || (base->OpCode != NODE_GLOBALVAR && base->OpCode != NODE_LOCALVAR)) return false;
    if (f.stage == 0) {
      f.stage = 1;
      f.cell = head->Word2.Node;
    }
    if (f.cell) {
      if (f.count == kMaxIndices || !isList(f.cell)) return false;
      const CodeNode *cell = at(f.cell);
      f.cell = cell->Word2.Node;
      ++f.count;
      return push(cell->Word1.Node); // [f] may move
    }
    if (!f.count) return false;
    const Ins ins{kElem, static_cast<uint8_t>(f.count), 0, variableLeaf(base), {}};
    --top_;
    depth_ -= f.count;
    return value(starts_[depth_]) && emit(ins);
  }

  // An operator: its first operand, then its second, then the operation.
  bool operation(Pending &f, const CodeNode *c) {
    if (c->OpCode < VOCAB_OPCODE_FIRST || c->OpCode > VOCAB_OPCODE_LAST) return false;
    const int op = kFastKinds[static_cast<size_t>(c->OpCode - VOCAB_OPCODE_FIRST)];
    if (op < 0) return false;
    const uint64_t first = c->Word1.Node;
    if (!isList(first)) return false;
    const uint64_t second = at(first)->Word2.Node;
    const auto code = static_cast<uint16_t>(c->OpCode - VOCAB_OPCODE_FIRST);
    switch (f.stage) {
      case 0:
        if (!second ? op != kNot && op != kAdd && op != kSub : !isList(second)) return false;
        f.stage = 1;
        f.cell = second;
        return push(at(first)->Word1.Node);
      case 1:
        if (!f.cell || op == kNot) {
          --top_;
          return emit(Ins{kUnary, static_cast<uint8_t>(op), code, {}, {}});
        }
        f.stage = 2;
        return push(at(f.cell)->Word1.Node);
      default:
        --top_;
        return binary(op, code);
    }
  }

  // The operator over the two values on top; an operand whose whole code is one leaf is taken
  // into the instruction (the expression runs no code, so the order of reading them is free).
  bool binary(int op, uint16_t code) {
    Ins ins{kBinary, static_cast<uint8_t>(op), code, {}, {}};
    const uint32_t right = starts_[--depth_], left = starts_[depth_ - 1];
    Ins *c = code_->ins;
    if (code_->used - right == 1 && c[right].op == kPush) {
      ins.b = c[right].a;
      --code_->used;
    }
    if (right - left == 1 && c[left].op == kPush && code_->used - right <= kMaxShift) {
      ins.a = c[left].a;
      std::memmove(static_cast<void *>(c + left), c + right, (code_->used - right) * sizeof(Ins));
      --code_->used;
    }
    return emit(ins);
  }

  const ExecuteObject *pEo_;
  Code *code_;
  uint32_t start_;
  int depth_ = 0;
  uint32_t starts_[kStack];
  Pending inline_[32];
  Pending *pending_ = inline_;
  uint32_t top_ = 0;
  uint32_t capacity_ = 32;
  bool exhausted_ = false;
};

inline bool builtin(const ExecuteObject *pEo, const Ins &ins) {
  return pEo->CommandFunctions[ins.code] == kFastFunctions[ins.kind];
}

inline bool load(const ExecuteObject *pEo, const Leaf &l, Number *out) {
  if (l.kind == kConstant) {
    if (!pEo->ConstantCache) return false;
    // The cached record is what evaluation gives (a conversion may have changed it in place).
    if (const Variable *cached = pEo->ConstantCache[l.node - 1]) return holdNumber(cached, out);
    out->type = l.type;
    out->value.Long = l.value;
    return true;
  }
  const Variable *array = l.type ? pEo->LocalVariables : pEo->GlobalVariables;
  const int64_t serial = l.value;
  if (!array || serial < array->LowBound || serial > array->HighBound) return false;
  return valueNumber(pEo, array->Value.Elements[serial - array->LowBound], out);
}

constexpr Number kFailed{VTYPE_UNDEF, {}};

// The operator of quick kind [kind] over two numbers: two longs and two doubles compared here,
// the rest by the cores.
__attribute__((always_inline)) inline Number combine(ExecuteObject *pEo, int kind, const Number &x, const Number &y) {
  Number r;
  if (x.type == VTYPE_LONG && y.type == VTYPE_LONG) {
    r.type = VTYPE_LONG;
    if (longPair(kind, x.value.Long, y.value.Long, &r)) return r;
  } else if (x.type == VTYPE_DOUBLE && y.type == VTYPE_DOUBLE && doubleComparison(kind, x.value.Double, y.value.Double, &r)) {
    return r;
  }
  return fastCore(pEo, kind, x, y, &r) ? r : kFailed;
}

// One operator over two leaves, the most frequent expression.
inline Number single(ExecuteObject *pEo, const Ins &ins) {
  if (pEo->CommandFunctions != CommandFunction && !builtin(pEo, ins)) return kFailed;
  Number x, y;
  if (!load(pEo, ins.a, &x) || !load(pEo, ins.b, &y)) return kFailed;
  return combine(pEo, ins.kind, x, y);
}

// An operator over a leaf and the value of [inner], an operator over two leaves, on either side
// (65 + i % 26): what general computes for that code, without its stack.
inline Number pair(ExecuteObject *pEo, const Ins &inner, const Ins &outer) {
  const Number v = single(pEo, inner);
  if (v.type == VTYPE_UNDEF) return kFailed;
  if (pEo->CommandFunctions != CommandFunction && !builtin(pEo, outer)) return kFailed;
  Number leaf;
  if (!load(pEo, outer.a.kind ? outer.a : outer.b, &leaf)) return kFailed;
  return outer.a.kind ? combine(pEo, outer.kind, leaf, v) : combine(pEo, outer.kind, v, leaf);
}

// The element [ins] of one index, the index a leaf: the walk of general for that one case.
inline Number element(ExecuteObject *pEo, const Ins &ins, const Leaf &leaf) {
  Number i;
  if (!load(pEo, leaf, &i)) return kFailed;
  int64_t index = i.value.Long;
  if (i.type != VTYPE_LONG) {
    Variable r = record(i);
    index = execute_GetLongValue(pEo, &r);
  }
  const Variable *variables = ins.a.type ? pEo->LocalVariables : pEo->GlobalVariables;
  const int64_t serial = ins.a.value;
  if (!variables || serial < variables->LowBound || serial > variables->HighBound) return kFailed;
  Variable **slot = &variables->Value.Elements[serial - variables->LowBound];
  if (!followRefs(pEo, slot)) return kFailed;
  const Variable *v = *slot;
  if (!v || v->Type != VTYPE_ARRAY || index < v->LowBound || index > v->HighBound) return kFailed;
  Number n;
  return valueNumber(pEo, v->Value.Elements[index - v->LowBound], &n) ? n : kFailed;
}

__attribute__((noinline)) Number general(ExecuteObject *pEo, const Ins *p) {
  // stack[0] is never used: [top] points at the value on top, at stack[0] while none is there.
  Number stack[kStack + 1];
  Number *top = stack;
  const bool replaced = pEo->CommandFunctions != CommandFunction;
  for (;; ++p) {
    switch (p->op) {
      case kPush:
        if (!load(pEo, p->a, ++top)) return kFailed;
        break;
      case kElem: {
        const int count = p->kind;
        top -= count;
        Variable *array = p->a.type ? pEo->LocalVariables : pEo->GlobalVariables;
        const int64_t serial = p->a.value;
        if (!array || serial < array->LowBound || serial > array->HighBound) return kFailed;
        Variable **slot = &array->Value.Elements[serial - array->LowBound];
        for (int k = 1; k <= count; ++k) {
          int64_t index = top[k].value.Long;
          if (top[k].type != VTYPE_LONG) {
            Variable r = record(top[k]);
            index = execute_GetLongValue(pEo, &r);
          }
          if (!followRefs(pEo, slot)) return kFailed;
          const Variable *v = *slot;
          if (!v || v->Type != VTYPE_ARRAY || index < v->LowBound || index > v->HighBound) return kFailed;
          slot = &v->Value.Elements[index - v->LowBound];
        }
        if (!valueNumber(pEo, *slot, ++top)) return kFailed;
        break;
      }
      case kUnary:
        if (replaced && !builtin(pEo, *p)) return kFailed;
        if (!fastSingle(pEo, p->kind, *top, top)) return kFailed;
        break;
      case kBinary: {
        if (replaced && !builtin(pEo, *p)) return kFailed;
        Number x, y;
        if (p->b.kind) {
          if (!load(pEo, p->b, &y)) return kFailed;
        } else {
          y = *top--;
        }
        if (p->a.kind) {
          if (!load(pEo, p->a, &x)) return kFailed;
        } else {
          x = *top--;
        }
        if ((*++top = combine(pEo, p->kind, x, y)).type == VTYPE_UNDEF) return kFailed;
        break;
      }
      default: return *top;
    }
  }
}

} // namespace

uint32_t compile(const ExecuteObject *pEo, Code *code, uint64_t node, bool *never) noexcept {
  Compiler compiler(pEo, code);
  const uint32_t offset = compiler.compile(node);
  if (never) *never = !offset && !compiler.exhausted();
  return offset;
}

Number run(ExecuteObject *pEo, const Code &code, uint32_t offset) noexcept {
  const Ins *p = code.ins + offset - 1;
  switch (p->shape) {
    case kLeaf: {
      Number n;
      return load(pEo, p->a, &n) ? n : kFailed;
    }
    case kSingle: return single(pEo, *p);
    case kElement: return element(pEo, p[1], p->a);
    case kPair: return pair(pEo, p[0], p[1]);
    default: return general(pEo, p);
  }
}

int binaryKind(int64_t op) noexcept {
  if (op < VOCAB_OPCODE_FIRST || op > VOCAB_OPCODE_LAST) return -1;
  const int kind = kFastKinds[static_cast<size_t>(op - VOCAB_OPCODE_FIRST)];
  return kind == kNot ? -1 : kind;
}

Number apply(ExecuteObject *pEo, int kind, uint16_t code, const Number &x, const Number &y) noexcept {
  if (pEo->CommandFunctions != CommandFunction && pEo->CommandFunctions[code] != kFastFunctions[kind]) return kFailed;
  return combine(pEo, kind, x, y);
}

void release(const ExecuteObject *pEo, Code *code) noexcept {
  alloc_Free(code->ins, pEo->Segment);
  *code = Code{};
}

} // namespace xcode
