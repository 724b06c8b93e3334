// Expression operators: arithmetic with integral results as longs, power, comparisons, bitwise
// logic, concatenation and BYVAL as a value.
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "orvela/execute.h"
#include "exec/memory_inline.h"
#include "orvela/options.h"
#include "exec/eval_internal.h"
#include "exec/fastpath.h"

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

constexpr int kErrorNoMemory = 1;
constexpr int kErrorDivision = 3;
constexpr int kErrorUndefOperand = 4;
constexpr int kErrorCorrupt = 79;
constexpr double kTwo63 = 9223372036854775808.0;

// What an operator computed from its operands: the value, undef, an error or a division by zero
// (which is an error or undef as "raisematherror" says).
struct Outcome {
  enum Kind { Long, Double, Undef, Error, DivZero } kind = Undef;
  VariableValue value{};
  int error = 0;

  void setLong(int64_t v) {
    kind = Long;
    value.Long = v;
  }
  void setDouble(double d) {
    kind = Double;
    value.Double = d;
  }
  // A double result: a long when it is integral and its magnitude below 2^63.
  void setNumber(double d) {
    if (d == std::floor(d) && std::fabs(d) < kTwo63)
      setLong(static_cast<int64_t>(d));
    else
      setDouble(d);
  }
  void setBool(bool b) { setLong(b ? -1 : 0); }
  void undef() { kind = Undef; }
  void fail(int code) {
    kind = Error;
    error = code;
  }
  void divisionByZero() { kind = DivZero; }
};

// The bits of option "raisematherror"; the option is created with value 0 when it is missing.
int64_t mathErrorBits(ExecuteObject *pEo) {
  int64_t *cell = options_GetR(pEo, "raisematherror");
  if (!cell) {
    if (options_Set(pEo, "raisematherror", 0)) return 0;
    cell = options_GetR(pEo, "raisematherror");
  }
  return cell ? *cell : 0;
}

bool mayRunCode(const ExecuteObject *pEo, uint64_t n) {
  if (!n || n > pEo->NodeCount) return false;
  switch (pEo->CommandArray[n - 1].OpCode) {
    case NODE_LONG:
    case NODE_DOUBLE:
    case NODE_STRING:
    case NODE_LOCALVAR:
    case NODE_GLOBALVAR: return false;
    default: return true;
  }
}

// One operator call: its node, the caller's result list and a private mortal list released on
// every path. The result is written to OpResult when the call ends.
class Call {
 public:
  explicit Call(ExecuteObject *pEo) : pEo_(pEo), results_(pEo->OpMortals) {
    // An operator found standing as a statement of corrupt code has no node of its own.
    if (!pEo->OpNode || pEo->OpNode > pEo->NodeCount) {
      fail(kErrorCorrupt);
      return;
    }
    const uint64_t list = pEo->CommandArray[pEo->OpNode - 1].Word1.Node;
    // Up to two operands, with the list checked against the code.
    uint64_t cell = list;
    while (cell && count_ < 2) {
      if (cell > pEo->NodeCount || pEo->CommandArray[cell - 1].OpCode != NODE_LIST) {
        fail(kErrorCorrupt);
        return;
      }
      operand_[count_++] = pEo->CommandArray[cell - 1].Word1.Node;
      cell = pEo->CommandArray[cell - 1].Word2.Node;
    }
  }
  ~Call() {
    if (!pEo_->ErrorCode) pEo_->OpResult = value_;
    mem::releaseMortals(pEo_->Memory, &mine_);
  }
  Call(const Call &) = delete;
  Call &operator=(const Call &) = delete;

  bool failed() const { return pEo_->ErrorCode != 0; }
  int count() const { return count_; }
  MortalList *mine() { return &mine_; }
  MemoryObject *memory() const { return pEo_->Memory; }
  ExecuteObject *eo() const { return pEo_; }

  void fail(int code) { pEo_->ErrorCode = code; }

  // Operand [i] evaluated (arrays not allowed) and dereferenced; none for undef or an error.
  // An operand that belongs to a variable is copied when evaluating the next operand may run
  // code that changes that variable.
  Variable *operand(int i) {
    int err = 0;
    Variable *v = execute_Evaluate(pEo_, operand_[i], &mine_, &err, 0);
    v = mem::dereference(pEo_, v, &err);
    if (!err && v && v->State != VSTATE_MORTAL && i == 0 && count_ > 1 && mayRunCode(pEo_, operand_[1]))
      v = memory_DupVar(pEo_->Memory, v, &mine_, &err);
    if (err) {
      fail(err);
      return nullptr;
    }
    return mem::selfOrRealUndef(v);
  }

  // An undef operand: error 4 when [bit] of "raisematherror" is set, else an undef result.
  void undefOperand(int64_t bit) {
    if (mathErrorBits(pEo_) & bit) fail(kErrorUndefOperand);
    value_ = nullptr;
  }
  void divisionByZero() {
    if (mathErrorBits(pEo_) & OPTION_MATHERR_DIV) fail(kErrorDivision);
    value_ = nullptr;
  }

  void setLong(int64_t v) {
    Variable *r = mem::newMortalLong(pEo_->Memory, results_);
    if (!r) return fail(kErrorNoMemory);
    r->Value.Long = v;
    value_ = r;
  }
  void setDouble(double d) {
    Variable *r = mem::newMortalDouble(pEo_->Memory, results_);
    if (!r) return fail(kErrorNoMemory);
    r->Value.Double = d;
    value_ = r;
  }
  void setBool(bool b) { setLong(b ? -1 : 0); }
  void apply(const Outcome &o) {
    switch (o.kind) {
      case Outcome::Long: return setLong(o.value.Long);
      case Outcome::Double: return setDouble(o.value.Double);
      case Outcome::Undef: value_ = nullptr; return;
      case Outcome::Error: return fail(o.error);
      case Outcome::DivZero: return divisionByZero();
    }
  }
  Variable *newString(uint64_t n) {
    Variable *r = memory_NewMortalString(pEo_->Memory, n, results_);
    if (!r) fail(kErrorNoMemory);
    value_ = r;
    return r;
  }
  void setCopy(Variable *v) {
    int err = 0;
    Variable *r = memory_DupVar(pEo_->Memory, v, results_, &err);
    if (err) return fail(err);
    value_ = r;
  }

 private:
  ExecuteObject *pEo_;
  MortalList *results_;
  MortalList mine_ = nullptr;
  Variable *value_ = nullptr;
  uint64_t operand_[2] = {0, 0};
  int count_ = 0;
};

enum class Arith { Add, Sub, Mul, Div, IDiv, Mod };

// The long result of a checked operation; false when it does not fit a long.
bool longResult(Arith op, int64_t a, int64_t b, int64_t *r) {
  switch (op) {
    case Arith::Add: return !__builtin_add_overflow(a, b, r);
    case Arith::Sub: return !__builtin_sub_overflow(a, b, r);
    case Arith::Mul: return !__builtin_mul_overflow(a, b, r);
    default: return false;
  }
}

double doubleResult(Arith op, double a, double b) {
  switch (op) {
    case Arith::Add: return a + b;
    case Arith::Sub: return a - b;
    case Arith::Mul: return a * b;
    default: return a / b;
  }
}

// The value of +x or -x; [x] is not undef.
void unaryCore(ExecuteObject *pEo, bool negate, Variable *x, Outcome &out) {
  if (execute_IsInteger(x)) {
    const int64_t v = execute_GetLongValue(pEo, x);
    if (!negate) return out.setLong(v);
    if (v == INT64_MIN) return out.setNumber(kTwo63);
    return out.setLong(-v);
  }
  const double d = execute_GetDoubleValue(pEo, x);
  out.setNumber(negate ? -d : d);
}

// The value of x op y; neither is undef.
void arithmeticCore(ExecuteObject *pEo, Arith op, Variable *x, Variable *y, Outcome &out) {
  if (x->Type == VTYPE_LONG && y->Type == VTYPE_LONG && (op == Arith::Add || op == Arith::Sub || op == Arith::Mul)) {
    // Two longs: what the general rule below gives, without its conversions.
    const int64_t a = x->Value.Long, b = y->Value.Long;
    int64_t r = 0;
    if (longResult(op, a, b, &r)) return out.setLong(r);
    return out.setNumber(doubleResult(op, static_cast<double>(a), static_cast<double>(b)));
  }
  if (op == Arith::Mod) {
    const int64_t a = execute_GetLongValue(pEo, x), b = execute_GetLongValue(pEo, y);
    if (b == 0) return out.divisionByZero();
    return out.setLong(b == -1 ? 0 : a % b);
  }
  if (execute_IsInteger(x) && execute_IsInteger(y)) {
    const int64_t a = execute_GetLongValue(pEo, x), b = execute_GetLongValue(pEo, y);
    int64_t r = 0;
    switch (op) {
      case Arith::Div:
        if (b == 0) return out.divisionByZero();
        if (!(a == INT64_MIN && b == -1) && a % b == 0) return out.setLong(a / b);
        return out.setNumber(static_cast<double>(a) / static_cast<double>(b));
      case Arith::IDiv:
        if (b == 0) return out.divisionByZero();
        if (a == INT64_MIN && b == -1) return out.setNumber(kTwo63);
        return out.setLong(a / b);
      default:
        if (longResult(op, a, b, &r)) return out.setLong(r);
        return out.setNumber(doubleResult(op, static_cast<double>(a), static_cast<double>(b)));
    }
  }
  const double a = execute_GetDoubleValue(pEo, x), b = execute_GetDoubleValue(pEo, y);
  if ((op == Arith::Div || op == Arith::IDiv) && b == 0.0) return out.divisionByZero();
  if (op == Arith::IDiv) return out.setNumber(std::trunc(a / b));
  out.setNumber(doubleResult(op, a, b));
}

void arithmetic(ExecuteObject *pEo, Arith op) {
  Call call(pEo);
  if (call.failed()) return;
  Outcome out;
  if ((op == Arith::Add || op == Arith::Sub) && call.count() == 1) {
    Variable *x = call.operand(0);
    if (call.failed()) return;
    if (!x) return call.undefOperand(OPTION_MATHERR_UNDEF);
    unaryCore(pEo, op == Arith::Sub, x, out);
    return call.apply(out);
  }
  Variable *x = call.operand(0);
  if (call.failed()) return;
  if (!x) return call.undefOperand(OPTION_MATHERR_UNDEF);
  Variable *y = call.operand(1);
  if (call.failed()) return;
  if (!y) return call.undefOperand(OPTION_MATHERR_UNDEF);
  arithmeticCore(pEo, op, x, y, out);
  call.apply(out);
}

// b^n by repeated squaring on longs; false when a step overflows.
bool longPower(int64_t b, uint64_t n, int64_t *r) {
  int64_t result = 1, base = b;
  while (n) {
    if ((n & 1) && __builtin_mul_overflow(result, base, &result)) return false;
    n >>= 1;
    if (n && __builtin_mul_overflow(base, base, &base)) return false;
  }
  *r = result;
  return true;
}

double doublePower(double b, uint64_t n) {
  double result = 1.0;
  while (n) {
    if (n & 1) result *= b;
    n >>= 1;
    if (n) b *= b;
  }
  return result;
}

uint64_t magnitude(int64_t n) { return n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n); }

// x^y; neither is undef. Some powers are undef.
void powerCore(ExecuteObject *pEo, Variable *x, Variable *y, Outcome &out) {
  out.undef();
  if (execute_IsInteger(y)) {
    const int64_t n = execute_GetLongValue(pEo, y);
    if (execute_IsInteger(x)) {
      const int64_t b = execute_GetLongValue(pEo, x);
      if (b == 0 && n == 0) return;
      int64_t p = 0;
      if (n >= 0) {
        // An overflowing power continues in double precision instead of wrapping.
        if (longPower(b, magnitude(n), &p)) return out.setLong(p);
        return out.setNumber(doublePower(static_cast<double>(b), magnitude(n)));
      }
      if (b == 0) return out.setLong(0);
      if (b == 1) return out.setLong(1);
      if (longPower(b, magnitude(n), &p)) return out.setNumber(1.0 / static_cast<double>(p));
      return out.setNumber(1.0 / doublePower(static_cast<double>(b), magnitude(n)));
    }
    const double r = doublePower(execute_GetDoubleValue(pEo, x), magnitude(n));
    return out.setNumber(n < 0 ? 1.0 / r : r);
  }
  const double b = execute_GetDoubleValue(pEo, x), e = execute_GetDoubleValue(pEo, y);
  if (b >= 0.0) return out.setNumber(std::pow(b, e));
  // A negative base has a real power only for an odd root.
  const double root = 1.0 / e;
  if (root == std::floor(root) && std::fabs(root) < 9007199254740992.0 && std::fabs(std::fmod(root, 2.0)) == 1.0)
    return out.setNumber(-std::pow(-b, e));
}

void power(ExecuteObject *pEo) {
  Call call(pEo);
  if (call.failed()) return;
  Variable *x = call.operand(0);
  if (call.failed() || !x) return; // an undef operand gives undef whatever the option
  Variable *y = call.operand(1);
  if (call.failed() || !y) return;
  Outcome out;
  powerCore(pEo, x, y, out);
  call.apply(out);
}

enum class Cmp { Eq, Ne, Lt, Le, Gt, Ge };

bool decide(Cmp op, int order) {
  switch (op) {
    case Cmp::Eq: return order == 0;
    case Cmp::Ne: return order != 0;
    case Cmp::Lt: return order < 0;
    case Cmp::Le: return order <= 0;
    case Cmp::Gt: return order > 0;
    default: return order >= 0;
  }
}

int compareBytes(const Variable *a, const Variable *b, bool fold) {
  const uint64_t n = a->Size < b->Size ? a->Size : b->Size;
  for (uint64_t i = 0; i < n; ++i) {
    int x = static_cast<signed char>(a->Value.Bytes[i]), y = static_cast<signed char>(b->Value.Bytes[i]);
    if (fold) {
      if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
      if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
    }
    if (x != y) return x - y;
  }
  return a->Size < b->Size ? -1 : a->Size > b->Size ? 1 : 0;
}

// x op y for two values that are not undef; strings are compared on [mine].
void compareCore(ExecuteObject *pEo, Cmp op, Variable *x, Variable *y, MortalList *mine, Outcome &out) {
  int order;
  if (x->Type == VTYPE_STRING || y->Type == VTYPE_STRING) {
    Variable *sx = mine ? execute_Convert2String(pEo, x, mine) : nullptr;
    Variable *sy = mine ? execute_Convert2String(pEo, y, mine) : nullptr;
    if (!sx || !sy) return out.fail(kErrorNoMemory);
    order = compareBytes(sx, sy, (options_Get(pEo, "compare") & OPTION_COMPARE_CASEINSENSITIVE) != 0);
  } else if (x->Type == VTYPE_DOUBLE || y->Type == VTYPE_DOUBLE) {
    const double a = execute_GetDoubleValue(pEo, x), b = execute_GetDoubleValue(pEo, y);
    if (a != a || b != b) return out.setBool(op == Cmp::Ne); // NaN is ordered with nothing
    order = a < b ? -1 : a > b ? 1 : 0;
  } else {
    const int64_t a = execute_GetLongValue(pEo, x), b = execute_GetLongValue(pEo, y);
    order = a < b ? -1 : a > b ? 1 : 0;
  }
  out.setBool(decide(op, order));
}

void compare(ExecuteObject *pEo, Cmp op) {
  Call call(pEo);
  if (call.failed()) return;
  Variable *x = call.operand(0);
  if (call.failed()) return;
  Variable *y = call.operand(1);
  if (call.failed()) return;
  if (!x || !y) {
    if (mathErrorBits(pEo) & OPTION_MATHERR_UNDEFCOMPARE) return call.fail(kErrorUndefOperand);
    if (op == Cmp::Eq) return call.setBool(!x && !y);
    if (op == Cmp::Ne) return call.setBool(x || y);
    return call.setBool(false);
  }
  Outcome out;
  compareCore(pEo, op, x, y, call.mine(), out);
  call.apply(out);
}

enum class Bits { And, Or, Xor };

int64_t bitwiseCore(ExecuteObject *pEo, Bits op, Variable *x, Variable *y) {
  const int64_t a = execute_GetLongValue(pEo, x), b = execute_GetLongValue(pEo, y);
  return op == Bits::And ? (a & b) : op == Bits::Or ? (a | b) : (a ^ b);
}

void bitwise(ExecuteObject *pEo, Bits op) {
  Call call(pEo);
  if (call.failed()) return;
  Variable *x = call.operand(0);
  if (call.failed()) return;
  if (!x) return call.undefOperand(OPTION_MATHERR_UNDEF);
  Variable *y = call.operand(1);
  if (call.failed()) return;
  if (!y) return call.undefOperand(OPTION_MATHERR_UNDEF);
  call.setLong(bitwiseCore(pEo, op, x, y));
}

// ---- numbers without records ----
// An expression made only of these operators over numeric constants and variables that hold
// numbers runs no code and touches no memory, so it can be computed on the stack. Whatever else
// turns up (a string, undef, an error, a replaced operator) gives up, and the caller evaluates
// the expression the ordinary way, which then meets the same values.

constexpr int kFastDepth = 48;

// A number on the stack: Type long or double and the value word.
struct Number {
  uint8_t type;
  VariableValue value;
};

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

// The operator computed for the node: its arithmetic kind as a small code, or -1.
enum FastOp { kAdd, kSub, kMul, kDiv, kIDiv, kMod, kPow, kEq, kNe, kLt, kLe, kGt, kGe, kAnd, kOr, kXor, kNot };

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

// Two long operands: the common cases directly; false sends the rest to the cores.
inline bool longPair(int op, int64_t a, int64_t b, Number *out) {
  int64_t r = 0;
  switch (op) {
    case kAdd:
      if (__builtin_add_overflow(a, b, &r)) break;
      out->value.Long = r;
      return true;
    case kSub:
      if (__builtin_sub_overflow(a, b, &r)) break;
      out->value.Long = r;
      return true;
    case kMul:
      if (__builtin_mul_overflow(a, b, &r)) break;
      out->value.Long = r;
      return true;
    case kMod:
      if (b == 0) break;
      out->value.Long = b == -1 ? 0 : a % b;
      return true;
    case kEq: out->value.Long = a == b ? -1 : 0; return true;
    case kNe: out->value.Long = a != b ? -1 : 0; return true;
    case kLt: out->value.Long = a < b ? -1 : 0; return true;
    case kLe: out->value.Long = a <= b ? -1 : 0; return true;
    case kGt: out->value.Long = a > b ? -1 : 0; return true;
    case kGe: out->value.Long = a >= b ? -1 : 0; return true;
    case kAnd: out->value.Long = a & b; return true;
    case kOr: out->value.Long = a | b; return true;
    case kXor: out->value.Long = a ^ b; return true;
    default: break;
  }
  return false;
}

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
  if (!fastOperand(pEo, node, &number, 0)) return false;
  out->Type = number.type;
  out->Value = number.value;
  return true;
}

extern "C" {

void COMMAND_PLUS(ExecuteObject *pEo) noexcept { arithmetic(pEo, Arith::Add); }
void COMMAND_MINUS(ExecuteObject *pEo) noexcept { arithmetic(pEo, Arith::Sub); }
void COMMAND_MULT(ExecuteObject *pEo) noexcept { arithmetic(pEo, Arith::Mul); }
void COMMAND_DIV(ExecuteObject *pEo) noexcept { arithmetic(pEo, Arith::Div); }
void COMMAND_IDIV(ExecuteObject *pEo) noexcept { arithmetic(pEo, Arith::IDiv); }
void COMMAND_MOD(ExecuteObject *pEo) noexcept { arithmetic(pEo, Arith::Mod); }
void COMMAND_POWER(ExecuteObject *pEo) noexcept { power(pEo); }

void COMMAND_EQ(ExecuteObject *pEo) noexcept { compare(pEo, Cmp::Eq); }
void COMMAND_NE(ExecuteObject *pEo) noexcept { compare(pEo, Cmp::Ne); }
void COMMAND_LT(ExecuteObject *pEo) noexcept { compare(pEo, Cmp::Lt); }
void COMMAND_LE(ExecuteObject *pEo) noexcept { compare(pEo, Cmp::Le); }
void COMMAND_GT(ExecuteObject *pEo) noexcept { compare(pEo, Cmp::Gt); }
void COMMAND_GE(ExecuteObject *pEo) noexcept { compare(pEo, Cmp::Ge); }

void COMMAND_AND(ExecuteObject *pEo) noexcept { bitwise(pEo, Bits::And); }
void COMMAND_OR(ExecuteObject *pEo) noexcept { bitwise(pEo, Bits::Or); }
void COMMAND_XOR(ExecuteObject *pEo) noexcept { bitwise(pEo, Bits::Xor); }

void COMMAND_NOT(ExecuteObject *pEo) noexcept {
  Call call(pEo);
  if (call.failed()) return;
  Variable *x = call.operand(0);
  if (call.failed()) return;
  if (!x) return call.undefOperand(OPTION_MATHERR_UNDEF);
  call.setLong(~execute_GetLongValue(pEo, x));
}

void COMMAND_CONCATENATE(ExecuteObject *pEo) noexcept {
  Call call(pEo);
  if (call.failed()) return;
  Variable *x = call.operand(0);
  if (call.failed()) return;
  Variable *y = call.operand(1);
  if (call.failed()) return;
  Variable *sx = execute_Convert2String(pEo, x, call.mine());
  Variable *sy = execute_Convert2String(pEo, y, call.mine());
  if (!sx || !sy) return call.fail(kErrorNoMemory);
  Variable *r = call.newString(sx->Size + sy->Size);
  if (!r) return;
  if (sx->Size) std::memcpy(r->Value.Bytes, sx->Value.Bytes, sx->Size);
  if (sy->Size) std::memcpy(r->Value.Bytes + sx->Size, sy->Value.Bytes, sy->Size);
}

void COMMAND_BYVAL(ExecuteObject *pEo) noexcept {
  Call call(pEo);
  if (call.failed()) return;
  Variable *x = call.operand(0);
  if (call.failed() || !x) return;
  call.setCopy(x);
}

} // extern "C"
