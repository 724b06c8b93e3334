// Assignment statements: LET and the compound assignments, SWAP, REF, UNDEF and BYVAL.
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "commands/args.h"
#include "orvela/alloc.h"
#include "orvela/execute.h"
#include "orvela/opcodes.h"
#include "exec/memory_inline.h"
#include "orvela/options.h"
#include "orvela/report.h"
#include "exec/fastpath.h"
#include "exec/eval_internal.h"
#include "exec/arith.h"
#include "syntax/vocab_commands.h"

namespace {

using arith::kTwo63;
using arith::mathErrorBits;

int64_t truncate(double d) {
  if (std::isnan(d) || d >= kTwo63 || d < -kTwo63) return INT64_MIN;
  return static_cast<int64_t>(d);
}

// One statement: its arguments, read through the command node and checked against the code,
// and a private mortal list released on every path.
class Statement {
 public:
  // The loop checked the command node; a statement reached otherwise (an opcode of corrupt
  // code standing in an expression) finds its node checked here.
  explicit Statement(ExecuteObject *pEo) : pEo_(pEo), command_(args_RunningCommand(pEo)) {
    if (!command_) fail(OV_ERR_CORRUPT);
  }
  ~Statement() { mem::releaseMortals(pEo_->Memory, &mine_); }
  Statement(const Statement &) = delete;
  Statement &operator=(const Statement &) = delete;

  ExecuteObject *eo() const { return pEo_; }
  MemoryObject *memory() const { return pEo_->Memory; }
  MortalList *mine() { return &mine_; }
  bool failed() const { return pEo_->ErrorCode != 0; }
  void fail(int code) { pEo_->ErrorCode = code; }

  // The value of argument [index] (from 0); 0 with error 79 when the argument chain is corrupt
  // or ends before it.
  uint64_t argument(int index) {
    if (failed()) return 0;
    int err = 0;
    const uint64_t value = ArgCursor::argumentOf(pEo_, command_, index, &err);
    if (err) fail(err);
    return value;
  }

  // The slot of a left value; with [follow], references stored in it are followed to the slot
  // they name. With [path], what is needed to find the slot again without evaluating its index
  // expressions is kept there (see again). None with ErrorCode set.
  Variable **slot(uint64_t node, int arrays, bool follow, evalint::LeftPath *path = nullptr) {
    Variable **s = simpleSlot(node, arrays);
    if (!s) {
      int err = 0;
      s = path ? evalint::leftValueOnce(pEo_, node, &mine_, &err, arrays, path)
               : execute_LeftValue(pEo_, node, &mine_, &err, arrays);
      if (err || !s) {
        fail(err ? err : OV_ERR_CORRUPT);
        return nullptr;
      }
    } else if (path) {
      path->node = node;
      path->arrays = arrays;
      path->mortals = &mine_;
      path->access = false;
    }
    return follow ? followed(s) : s;
  }

  // The slot of a left value formed by slot() with [path], found again after code that may have
  // moved slots ran; its index expressions are not evaluated again.
  Variable **again(const evalint::LeftPath &path, bool follow) {
    int err = 0;
    Variable **s = evalint::leftValueAgain(pEo_, path, &err);
    if (err || !s) {
      fail(err ? err : OV_ERR_CORRUPT);
      return nullptr;
    }
    return follow ? followed(s) : s;
  }

  Variable **followed(Variable **s) {
    int64_t steps = 0;
    while (*s && (*s)->Type == VTYPE_REF) {
      if (++steps > pEo_->Memory->MaxDereference) {
        fail(OV_ERR_CIRCULAR);
        return nullptr;
      }
      s = (*s)->Value.Target;
    }
    return s;
  }

  // The slot of a plain variable that holds no array (or with [arrays]), as execute_LeftValue
  // gives it; none for everything else, which execute_LeftValue handles.
  Variable **simpleSlot(uint64_t node, int arrays) const {
    if (!node || node > pEo_->NodeCount) return nullptr;
    const CodeNode *n = &pEo_->CommandArray[node - 1];
    if (n->OpCode != NODE_GLOBALVAR && n->OpCode != NODE_LOCALVAR) return nullptr;
    Variable *array = n->OpCode == NODE_GLOBALVAR ? pEo_->GlobalVariables : pEo_->LocalVariables;
    const int64_t serial = n->Word1.Long;
    if (!array || serial < array->LowBound || serial > array->HighBound) return nullptr;
    Variable **s = &array->Value.Elements[serial - array->LowBound];
    return !arrays && *s && (*s)->Type == VTYPE_ARRAY ? nullptr : s;
  }

  Variable *evaluate(uint64_t node, int arrays) {
    int err = 0;
    Variable *v = execute_Evaluate(pEo_, node, &mine_, &err, arrays);
    v = mem::dereference(pEo_, v, &err);
    if (err) {
      fail(err);
      return nullptr;
    }
    return mem::selfOrRealUndef(v);
  }

  // Stores a new value made on the private list into [s] (none: undef).
  void replace(Variable **s, Variable *value) {
    if (int err = memory_ReplaceVariable(pEo_->Memory, s, value, &mine_, 0)) fail(err);
  }
  void replaceLong(Variable **s, int64_t v) {
    Variable *r = mem::newMortalLong(pEo_->Memory, &mine_);
    if (!r) return fail(OV_ERR_NO_MEMORY);
    r->Value.Long = v;
    replace(s, r);
  }
  void replaceDouble(Variable **s, double d) {
    Variable *r = mem::newMortalDouble(pEo_->Memory, &mine_);
    if (!r) return fail(OV_ERR_NO_MEMORY);
    r->Value.Double = d;
    replace(s, r);
  }
  // A new long when [d] equals its truncation to a long, else a new double. -2^63 stays a
  // double: it only arises as the rounded value of a result below the range of a long.
  void replaceNumber(Variable **s, double d) {
    const int64_t t = truncate(d);
    if (static_cast<double>(t) == d && t != INT64_MIN) return replaceLong(s, t);
    replaceDouble(s, d);
  }

 private:
  ExecuteObject *pEo_;
  const CodeNode *command_;  // none for corrupt code
  MortalList mine_ = nullptr;
};

// Each left value of the expression list that is the statement's first argument, handed in
// order to [each] (which may fail) with what forming it left on the private list released after.
template <class Each>
void eachLeftValue(ExecuteObject *pEo, Each each) {
  Statement st(pEo);
  int err = 0;
  ArgCursor list(pEo, &err, ArgCursor::Kind::List, st.argument(0));
  while (list.more() && !st.failed()) {
    const uint64_t expression = list.next();
    if (err) return st.fail(err);
    Variable **s = st.slot(expression, 1, false);
    if (!s) return;
    each(st, s);
    mem::releaseMortals(st.memory(), st.mine());
  }
}

// The left value of the statement's first argument and the value of its second: the slot is
// formed first, and found again with the index values it was formed with when evaluating the
// expression may have moved it.
bool target(Statement &st, int arrays, Variable ***slot, Variable **value) {
  const uint64_t left = st.argument(0), right = st.argument(1);
  if (st.failed()) return false;
  evalint::LeftPath path;
  *slot = st.slot(left, 0, true, &path);
  if (!*slot) return false;
  const uint64_t generation = execute_SlotGeneration();
  *value = st.evaluate(right, arrays);
  if (st.failed()) return false;
  if (execute_SlotGeneration() != generation && !(*slot = st.again(path, true))) return false;
  return true;
}

// Two left values formed one after the other, the slot generation read between them: while
// slots moved, each is found again with the index values it was formed with. Finding one again
// can only make levels that were dropped, so the two settle within a few rounds.
bool settle(Statement &st, uint64_t generation, const evalint::LeftPath &firstPath, Variable ***a,
            const evalint::LeftPath &secondPath, Variable ***b) {
  for (int round = 0; execute_SlotGeneration() != generation; ++round) {
    if (round == 8) {
      st.fail(OV_ERR_INTERNAL);
      return false;
    }
    generation = execute_SlotGeneration();
    if (!(*a = st.again(firstPath, true))) return false;
    if (execute_SlotGeneration() != generation && !(*b = st.again(secondPath, true))) return false;
  }
  return true;
}

// The two left values of SWAP and REF, the second accepting arrays as [second_arrays] says,
// settled so that neither slot was moved by forming the other.
bool twoLeftValues(Statement &st, int second_arrays, Variable ***a, Variable ***b) {
  const uint64_t first = st.argument(0), second = st.argument(1);
  if (st.failed()) return false;
  evalint::LeftPath firstPath, secondPath;
  if (!(*a = st.slot(first, 0, true, &firstPath))) return false;
  const uint64_t generation = execute_SlotGeneration();
  if (!(*b = st.slot(second, second_arrays, true, &secondPath))) return false;
  return settle(st, generation, firstPath, a, secondPath, b);
}

bool isIntegralString(Variable *p) { return p && p->Type == VTYPE_STRING && execute_IsStringInteger(p); }
bool isDouble(Variable *p) { return p && p->Type == VTYPE_DOUBLE; }
// Neither a double, and a string only when it is integral (undef counts as 0).
bool longish(Variable *p) { return !isDouble(p) && (!p || p->Type != VTYPE_STRING || execute_IsStringInteger(p)); }

enum class Op { Add, Sub, Mul };

bool checked(Op op, int64_t a, int64_t b, int64_t *r) {
  switch (op) {
    case Op::Add: return !__builtin_add_overflow(a, b, r);
    case Op::Sub: return !__builtin_sub_overflow(a, b, r);
    default: return !__builtin_mul_overflow(a, b, r);
  }
}

double inDoubles(Op op, double a, double b) { return op == Op::Add ? a + b : op == Op::Sub ? a - b : a * b; }

void compound(ExecuteObject *pEo, Op op) {
  Statement st(pEo);
  Variable **s = nullptr, *r = nullptr;
  if (!target(st, 0, &s, &r)) return;
  Variable *c = mem::selfOrRealUndef(*s);
  if (isDouble(c)) {
    const double x = inDoubles(op, c->Value.Double, execute_GetDoubleValue(pEo, r));
    const int64_t t = truncate(x);
    if (static_cast<double>(t) == x) return st.replaceLong(s, t);
    c->Value.Double = x;
    return;
  }
  int64_t result = 0;
  if (c && c->Type == VTYPE_LONG && r && (r->Type == VTYPE_LONG || isIntegralString(r))) {
    if (checked(op, c->Value.Long, execute_GetLongValue(pEo, r), &result)) {
      c->Value.Long = result;
      return;
    }
  } else if (longish(c) && longish(r)) {
    if (checked(op, execute_GetLongValue(pEo, c), execute_GetLongValue(pEo, r), &result))
      return st.replaceLong(s, result);
  }
  st.replaceNumber(s, inDoubles(op, execute_GetDoubleValue(pEo, c), execute_GetDoubleValue(pEo, r)));
}

// Division by zero in a division assignment: error 3 with bit 1 of "raisematherror"; the
// variable becomes undef unless [keepOnError] and the error is raised.
void zeroDivisor(Statement &st, Variable **s, bool keepOnError) {
  const bool raise = (mathErrorBits(st.eo()) & OPTION_MATHERR_DIV) != 0;
  if (raise && keepOnError) return st.fail(OV_ERR_MATH);
  st.replace(s, nullptr);
  if (raise) st.fail(OV_ERR_MATH);
}

// True when [slot] is an element slot of the array [p] or of an array nested in it.
bool contains(const Variable *p, Variable *const *slot) {
  if (!p || p->Type != VTYPE_ARRAY || p->HighBound < p->LowBound) return false;
  const uint64_t n = static_cast<uint64_t>(p->HighBound) - static_cast<uint64_t>(p->LowBound) + 1;
  if (slot >= p->Value.Elements && slot < p->Value.Elements + n) return true;
  for (uint64_t i = 0; i < n; ++i)
    if (contains(p->Value.Elements[i], slot)) return true;
  return false;
}

// LET of a plain variable (no index, so nothing to evaluate on the left) that already holds a
// long or a double, from a right side computed on the stack to a number of the same kind: the
// value word is written in place. False when any of that does not hold; nothing was changed and
// the statement runs the ordinary way, told by [*refused] that the right side gives no number on
// the stack (so that it is not tried again).
bool letInPlace(ExecuteObject *pEo, bool *refused) {
  const uint64_t count = pEo->NodeCount, pc = pEo->ProgramCounter;
  if (pEo->ErrorCode || !pc || pc > count) return false;
  const uint64_t command = pEo->CommandArray[pc - 1].Word1.Node;
  if (!command || command > count) return false;
  const CodeNode *c = &pEo->CommandArray[command - 1];
  const uint64_t left = c->Word2.Node, arg = c->Word1.Node;
  if (!left || left > count || !arg || arg > count || pEo->CommandArray[arg - 1].OpCode != NODE_ARG) return false;
  const uint64_t right = pEo->CommandArray[arg - 1].Word2.Node;
  if (!right || right > count || !execute_IsFastOperator(pEo->CommandArray[right - 1].OpCode)) return false;
  const CodeNode *l = &pEo->CommandArray[left - 1];
  if (l->OpCode != NODE_GLOBALVAR && l->OpCode != NODE_LOCALVAR) return false;
  const Variable *array = l->OpCode == NODE_GLOBALVAR ? pEo->GlobalVariables : pEo->LocalVariables;
  const int64_t serial = l->Word1.Long;
  if (!array || serial < array->LowBound || serial > array->HighBound) return false;
  Variable *old = array->Value.Elements[serial - array->LowBound];
  if (!old || (old->Type != VTYPE_LONG && old->Type != VTYPE_DOUBLE)) return false;
  Variable number;
  if (!execute_FastNumber(pEo, right, &number)) {
    *refused = true;
    return false;
  }
  if (number.Type != old->Type) return false;
  old->Value = number.Value;
  return true;
}

// ---- appending in place ----
// A string the program owns (in a variable slot, with a buffer of its own) grows where it is
// when text is appended to it: within the room its buffer has, else into a block twice the
// needed size. Size stays the length. Constant strings (class 2) are never written.

bool ownedString(const MemoryObject *pMo, const Variable *c) {
  if (!c || c->Type != VTYPE_STRING || c->State != VSTATE_IMMORTAL || !c->Value.Pointer) return false;
  if (c->SizeClass == MEMORY_CLASS_EXACT) return true;
  return pMo->FirstStringClass >= MEMORY_FIRST_REGISTERED_CLASS && c->SizeClass >= pMo->FirstStringClass &&
         c->SizeClass <= pMo->LastStringClass;
}

// The bytes the buffer of the owned string [c] holds: its class's buffer size, or for class 255
// the size of its block as the segment allocator records it in the block's header.
uint64_t stringRoom(const MemoryObject *pMo, const Variable *c) {
  if (c->SizeClass != MEMORY_CLASS_EXACT) return pMo->TypeSize[c->SizeClass];
  return (static_cast<const AllocUnit *>(c->Value.Pointer) - 1)->Size;
}

// Appends [n] bytes (which may be the string's own) to the owned string in [*s]. A string that
// must leave its class becomes a new class-255 record in its place, which takes over the
// references to the slot.
void appendOwned(Statement &st, Variable **s, const unsigned char *bytes, uint64_t n) {
  MemoryObject *pMo = st.memory();
  Variable *c = *s;
  const uint64_t size = c->Size;
  if (n > UINT64_MAX / 4 - size) return st.fail(OV_ERR_NO_MEMORY);
  const uint64_t need = size + n;
  if (need <= stringRoom(pMo, c)) {
    if (n == 1) // one character, the usual step of building a string
      c->Value.Bytes[size] = *bytes;
    else
      std::memmove(c->Value.Bytes + size, bytes, n);
    c->Size = need;
    return;
  }
  if (c->SizeClass == MEMORY_CLASS_EXACT) {
    auto *block = static_cast<unsigned char *>(alloc_Alloc(2 * need, pMo->Segment));
    if (!block && !(block = static_cast<unsigned char *>(alloc_Alloc(need, pMo->Segment))))
      return st.fail(OV_ERR_NO_MEMORY);
    std::memcpy(block, c->Value.Bytes, size);
    std::memcpy(block + size, bytes, n);
    alloc_Free(c->Value.Pointer, pMo->Segment);
    c->Value.Bytes = block;
    c->Size = need;
    return;
  }
  Variable *g = memory_NewMortalString(pMo, 2 * need, st.mine());
  if (!g && !(g = memory_NewMortalString(pMo, need, st.mine()))) return st.fail(OV_ERR_NO_MEMORY);
  std::memcpy(g->Value.Bytes, c->Value.Bytes, size);
  std::memcpy(g->Value.Bytes + size, bytes, n);
  g->Size = need;
  st.replace(s, g);
}

// The text of [node] as execute_Convert2String gives its value, evaluated on the statement's list
// unless it is at hand.
bool textOfNode(Statement &st, uint64_t node, char (&buffer)[evalint::kTextRoom], evalint::Text *t) {
  if (evalint::textAtHand(st.eo(), node, buffer, t)) return true;
  Variable *v = st.evaluate(node, 0);
  if (st.failed()) return false;
  if (!evalint::textOf(st.eo(), v, buffer, t)) {
    st.fail(OV_ERR_NO_MEMORY);
    return false;
  }
  return true;
}

// Whether evaluating [n] can run no program code and change no variable: constants, plain
// variables, and a few built-in operators and functions of such operands, with the built-in
// command table.
bool inert(const ExecuteObject *pEo, uint64_t n, int depth) {
  if (!n || n > pEo->NodeCount || depth > 16) return false;
  const CodeNode *c = &pEo->CommandArray[n - 1];
  switch (c->OpCode) {
    case NODE_LONG:
    case NODE_DOUBLE:
    case NODE_STRING:
    case NODE_LOCALVAR:
    case NODE_GLOBALVAR: return true;
    case CMD_CONCATENATE:
    case CMD_PLUS:
    case CMD_MINUS:
    case CMD_MULT:
    case CMD_MOD:
    case CMD_CHR:
    case CMD_STR:
    case CMD_LEFT:
    case CMD_RIGHT:
    case CMD_MID:
    case CMD_LEN: break;
    default: return false;
  }
  if (pEo->CommandTableCopied) return false;
  uint64_t cell = c->Word1.Node;
  for (int k = 0; cell; ++k) {
    if (k > 3 || cell > pEo->NodeCount || pEo->CommandArray[cell - 1].OpCode != NODE_LIST) return false;
    if (!inert(pEo, pEo->CommandArray[cell - 1].Word1.Node, depth + 1)) return false;
    cell = pEo->CommandArray[cell - 1].Word2.Node;
  }
  return true;
}

// The second operand of the right side [right] of LET [left] = [left] & x, when [left] is a plain
// variable and x can run no program code; 0 for any other statement.
__attribute__((noinline)) uint64_t appendedOperand(const ExecuteObject *pEo, uint64_t left, uint64_t right) {
  const uint64_t count = pEo->NodeCount;
  if (!left || left > count || !right || right > count) return 0;
  const CodeNode *l = &pEo->CommandArray[left - 1], *r = &pEo->CommandArray[right - 1];
  if ((l->OpCode != NODE_GLOBALVAR && l->OpCode != NODE_LOCALVAR) || r->OpCode != CMD_CONCATENATE) return 0;
  const uint64_t first = r->Word1.Node;
  if (!first || first > count || pEo->CommandArray[first - 1].OpCode != NODE_LIST) return 0;
  const uint64_t second = pEo->CommandArray[first - 1].Word2.Node;
  if (!second || second > count || pEo->CommandArray[second - 1].OpCode != NODE_LIST ||
      pEo->CommandArray[second - 1].Word2.Node)
    return 0;
  const uint64_t head = pEo->CommandArray[first - 1].Word1.Node;
  if (!head || head > count) return 0;
  const CodeNode *h = &pEo->CommandArray[head - 1];
  if (h->OpCode != l->OpCode || h->Word1.Long != l->Word1.Long) return 0;
  const uint64_t x = pEo->CommandArray[second - 1].Word1.Node;
  return inert(pEo, x, 0) ? x : 0;
}

// LET s = s & x, with x as appendedOperand found it: when s holds an owned string, x's text is
// appended to it in place. False, with nothing evaluated or changed, when s holds anything else.
__attribute__((noinline)) bool letAppend(Statement &st, uint64_t left, uint64_t x) {
  Variable **s = st.slot(left, 0, true);
  if (!s) return true;
  if (!ownedString(st.memory(), *s)) return false;
  // x runs no code, so the string stays in its slot while x is evaluated, as it would as the
  // concatenation's first operand.
  char buffer[evalint::kTextRoom];
  evalint::Text text{};
  if (textOfNode(st, x, buffer, &text) && text.size) appendOwned(st, s, text.bytes, text.size);
  return true;
}

// LET in general: any target, any value; [noNumber] when the right side was found to give no
// number on the stack.
__attribute__((noinline)) void let(ExecuteObject *pEo, bool noNumber) {
  Statement st(pEo);
  Variable **s = nullptr, *v = nullptr;
  evalint::LeftPath path;
  const uint64_t right = st.argument(1);
  if (st.failed()) return;
  if (right && right <= pEo->NodeCount && pEo->CommandArray[right - 1].OpCode == CMD_CONCATENATE)
    if (const uint64_t x = appendedOperand(pEo, st.argument(0), right); x && letAppend(st, st.argument(0), x)) return;
  if (right && right <= pEo->NodeCount && execute_IsFastOperator(pEo->CommandArray[right - 1].OpCode)) {
    // A number computed on the stack goes straight into a number of its type; otherwise it gets
    // a record and is stored as any value.
    if (!(s = st.slot(st.argument(0), 0, true, &path))) return;
    Variable number;
    if (!noNumber && execute_FastNumber(pEo, right, &number)) {
      Variable *old = *s;
      if (old && old->Type == number.Type) {
        old->Value = number.Value;
        return;
      }
      Variable *r = number.Type == VTYPE_LONG ? mem::newMortalLong(pEo->Memory, st.mine())
                                              : mem::newMortalDouble(pEo->Memory, st.mine());
      if (!r) return st.fail(OV_ERR_NO_MEMORY);
      r->Value = number.Value;
      if (int err = memory_ReplaceVariable(pEo->Memory, s, r, st.mine(), 1)) st.fail(err);
      return;
    }
    const uint64_t generation = execute_SlotGeneration();
    v = st.evaluate(right, 1);
    if (st.failed()) return;
    if (execute_SlotGeneration() != generation && !(s = st.again(path, true))) return;
  } else if (!target(st, 1, &s, &v)) {
    return;
  }
  if (v && v->Type == VTYPE_ARRAY) {
    Variable *copy = memory_CopyArray(pEo->Memory, v);
    if (!copy) return st.fail(OV_ERR_NO_MEMORY);
    if (int err = memory_ReplaceVariable(pEo->Memory, s, copy, st.mine(), 0)) st.fail(err);
    return;
  }
  if (int err = memory_ReplaceVariable(pEo->Memory, s, v, st.mine(), 1)) st.fail(err);
}

} // namespace

extern "C" {

void COMMAND_LET(ExecuteObject *pEo) noexcept {
  bool refused = false;
  if (!letInPlace(pEo, &refused)) let(pEo, refused);
}

// LET written with the keyword: the same statement.
void COMMAND_LLET(ExecuteObject *pEo) noexcept { COMMAND_LET(pEo); }

void COMMAND_LETP(ExecuteObject *pEo) noexcept { compound(pEo, Op::Add); }
void COMMAND_LETM(ExecuteObject *pEo) noexcept { compound(pEo, Op::Sub); }
void COMMAND_LETS(ExecuteObject *pEo) noexcept { compound(pEo, Op::Mul); }

void COMMAND_LETD(ExecuteObject *pEo) noexcept {
  Statement st(pEo);
  Variable **s = nullptr, *r = nullptr;
  if (!target(st, 0, &s, &r)) return;
  Variable *c = mem::selfOrRealUndef(*s);
  if (isDouble(c)) {
    const double d = execute_GetDoubleValue(pEo, r);
    if (d == 0.0) return zeroDivisor(st, s, false);
    const double x = c->Value.Double / d;
    const int64_t t = truncate(x);
    if (static_cast<double>(t) == x) return st.replaceLong(s, t);
    c->Value.Double = x;
    return;
  }
  if (c && c->Type == VTYPE_LONG && r && (r->Type == VTYPE_LONG || isIntegralString(r))) {
    const int64_t d = execute_GetLongValue(pEo, r);
    if (d == 0) return zeroDivisor(st, s, false);
    if (!(c->Value.Long == INT64_MIN && d == -1) && c->Value.Long % d == 0) {
      c->Value.Long /= d;
      return;
    }
  }
  if (longish(c) && longish(r)) {
    const int64_t a = execute_GetLongValue(pEo, c), d = execute_GetLongValue(pEo, r);
    if (d == 0) return zeroDivisor(st, s, true);
    if (!(a == INT64_MIN && d == -1) && a % d == 0) return st.replaceLong(s, a / d);
    return st.replaceDouble(s, static_cast<double>(a) / static_cast<double>(d));
  }
  const double a = execute_GetDoubleValue(pEo, c), d = execute_GetDoubleValue(pEo, r);
  if (d == 0.0) return zeroDivisor(st, s, true);
  st.replaceDouble(s, a / d);
}

void COMMAND_LETI(ExecuteObject *pEo) noexcept {
  Statement st(pEo);
  Variable **s = nullptr, *r = nullptr;
  if (!target(st, 0, &s, &r)) return;
  Variable *c = mem::selfOrRealUndef(*s);
  if (longish(c) && longish(r)) {
    const int64_t a = execute_GetLongValue(pEo, c), d = execute_GetLongValue(pEo, r);
    if (d == 0) return zeroDivisor(st, s, true);
    if (a == INT64_MIN && d == -1) return st.replaceDouble(s, kTwo63);
    return st.replaceLong(s, a / d);
  }
  const double a = execute_GetDoubleValue(pEo, c), d = execute_GetDoubleValue(pEo, r);
  if (d == 0.0) return zeroDivisor(st, s, true);
  const double q = std::floor(a / d);
  if (q >= -kTwo63 && q < kTwo63) return st.replaceLong(s, static_cast<int64_t>(q));
  st.replaceDouble(s, q);
}

void COMMAND_LETC(ExecuteObject *pEo) noexcept {
  Statement st(pEo);
  const uint64_t left = st.argument(0), right = st.argument(1);
  if (st.failed()) return;
  evalint::LeftPath path;
  Variable **s = st.slot(left, 0, true, &path);
  if (!s) return;
  const uint64_t generation = execute_SlotGeneration();
  char rb[evalint::kTextRoom];
  evalint::Text r{};
  if (!textOfNode(st, right, rb, &r)) return;
  if (execute_SlotGeneration() != generation && !(s = st.again(path, true))) return;
  if (r.size == 0) return;
  if (ownedString(pEo->Memory, *s)) return appendOwned(st, s, r.bytes, r.size);
  char cb[evalint::kTextRoom];
  evalint::Text c{};
  if (!evalint::textOf(pEo, mem::selfOrRealUndef(*s), cb, &c)) return st.fail(OV_ERR_NO_MEMORY);
  Variable *n = memory_NewMortalString(pEo->Memory, c.size + r.size, st.mine());
  if (!n) return st.fail(OV_ERR_NO_MEMORY);
  if (c.size) std::memcpy(n->Value.Bytes, c.bytes, c.size);
  std::memcpy(n->Value.Bytes + c.size, r.bytes, r.size);
  st.replace(s, n);
}

void COMMAND_SWAP(ExecuteObject *pEo) noexcept {
  Statement st(pEo);
  Variable **a = nullptr, **b = nullptr;
  if (!twoLeftValues(st, 0, &a, &b)) return;
  if (a == b || (!*a && !*b)) return;
  // The references to each slot stay with the slot: an empty side of a referenced slot gets an
  // undef record, then the records change places and each takes the other's chain. (Records
  // keep their size class: one carved from a slab never becomes a record of its own block.)
  const bool chained = (*a && (*a)->Prev) || (*b && (*b)->Prev);
  if (chained) {
    for (Variable **s : {a, b})
      if (!*s && !(*s = memory_NewUndef(pEo->Memory))) return st.fail(OV_ERR_NO_MEMORY);
    Variable *x = *a, *y = *b;
    std::swap(x->Prev, y->Prev);
    for (Variable *v : {x, y})
      if (v->Prev)
        if (Variable *first = *static_cast<Variable **>(v->Prev)) first->Next = v;
  }
  Variable *t = *a;
  *a = *b;
  *b = t;
}

void COMMAND_REF(ExecuteObject *pEo) noexcept {
  Statement st(pEo);
  Variable **a = nullptr, **b = nullptr;
  if (!twoLeftValues(st, 1, &a, &b)) return;
  if (a == b) return;
  // The value now in the first slot is released, so the second slot must not lie inside it.
  if (contains(*a, b)) return st.fail(OV_ERR_CIRCULAR);
  MemoryObject *pMo = pEo->Memory;
  Variable *ref = memory_NewRef(pMo);
  if (!ref) return st.fail(OV_ERR_NO_MEMORY);
  Variable *old = *a;
  if (old && old->Prev) {
    // The references that named the first slot now hang behind the new reference.
    ref->Prev = old->Prev;
    ref->Next = nullptr;
    Variable *firstRef = *static_cast<Variable **>(old->Prev);
    if (firstRef) firstRef->Next = ref;
    old->Prev = nullptr;
    old->Next = nullptr;
  }
  *a = ref;
  memory_ReleaseVariable(pMo, old);
  if (int err = memory_SetRef(pMo, a, b)) st.fail(err);
}

void COMMAND_CUNDEF(ExecuteObject *pEo) noexcept {
  eachLeftValue(pEo, [](Statement &st, Variable **s) {
    // A variable that others refer to moves into its first reference's slot on release; this
    // slot is left empty either way.
    memory_ReleaseVariable(st.memory(), *s);
    *s = nullptr;
  });
}

void COMMAND_CBYVAL(ExecuteObject *pEo) noexcept {
  eachLeftValue(pEo, [](Statement &st, Variable **s) {
    if (!*s || (*s)->Type != VTYPE_REF) return;
    int err = 0;
    Variable *target = mem::dereference(st.eo(), *s, &err);
    if (err) return st.fail(err);
    Variable *copy = nullptr;
    if (target && !(copy = memory_DupImmortal(st.memory(), target, &err))) return st.fail(err ? err : OV_ERR_NO_MEMORY);
    if (copy) memory_Immortalize(copy, nullptr);
    memory_ReleaseVariable(st.memory(), *s);
    *s = copy;
  });
}

} // extern "C"
