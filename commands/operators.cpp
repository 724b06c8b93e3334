// Expression operators: arithmetic with integral results as longs, power, comparisons, bitwise
// logic, concatenation and BYVAL as a value.
#include <cstring>

#include "commands/args.h"
#include "orvela/execute.h"
#include "exec/memory_inline.h"
#include "orvela/options.h"
#include "orvela/report.h"
#include "exec/arith.h"
#include "exec/eval_internal.h"
#include "syntax/vocab_commands.h"

namespace {

using namespace arith;

// One operator call: at most two operands, their list cells checked against the code before
// either is evaluated, the caller's result list and a private mortal list released on every
// path; errors go straight to ErrorCode and the result to OpResult when the call ends. The
// operators' own form of the call object of commands/call.h, on the same node and code checks:
// the general cursor costs the hottest expressions a few percent.
class OperatorCall {
 public:
  explicit OperatorCall(ExecuteObject *pEo) : pEo_(pEo), results_(pEo->OpMortals) {
    // An operator found standing as a statement of corrupt code has no node of its own.
    const CodeNode *op = args_Node(pEo, pEo->OpNode);
    if (!op) {
      fail(OV_ERR_CORRUPT);
      return;
    }
    for (uint64_t cell = op->Word1.Node; cell && count_ < 2;) {
      const CodeNode *list = args_Node(pEo, cell);
      if (!list || list->OpCode != NODE_LIST) {
        fail(OV_ERR_CORRUPT);
        return;
      }
      operand_[count_++] = list->Word1.Node;
      cell = list->Word2.Node;
    }
  }
  ~OperatorCall() {
    if (!pEo_->ErrorCode) pEo_->OpResult = value_;
    mem::releaseMortals(pEo_->Memory, &mine_);
  }
  OperatorCall(const OperatorCall &) = delete;
  OperatorCall &operator=(const OperatorCall &) = delete;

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
    if (!err && v && v->State != VSTATE_MORTAL && i == 0 && count_ > 1 && args_MayRunCode(pEo_, operand_[1]))
      v = memory_DupVar(pEo_->Memory, v, &mine_, &err);
    if (err) {
      fail(err);
      return nullptr;
    }
    return mem::selfOrRealUndef(v);
  }

  // The text of operand [i] as execute_Convert2String gives it, read in place where it is a
  // constant or a string and written into [buffer] where it is a number; false when it failed.
  bool text(int i, char (&buffer)[evalint::kTextRoom], evalint::Text *t) {
    int err = 0;
    if (evalint::constantText(pEo_, operand_[i], t, &err)) return true;
    if (err) {
      fail(err);
      return false;
    }
    Variable *v = operand(i);
    if (failed()) return false;
    if (!evalint::textOf(pEo_, v, buffer, t)) {
      fail(OV_ERR_NO_MEMORY);
      return false;
    }
    return true;
  }

  // An undef operand: error 4 when [bit] of "raisematherror" is set, else an undef result.
  void undefOperand(int64_t bit) {
    if (mathErrorBits(pEo_) & bit) fail(OV_ERR_UNDEF_OPERAND);
    value_ = nullptr;
  }
  void divisionByZero() {
    if (mathErrorBits(pEo_) & OPTION_MATHERR_DIV) fail(OV_ERR_MATH);
    value_ = nullptr;
  }

  void setLong(int64_t v) {
    Variable *r = mem::newMortalLong(pEo_->Memory, results_);
    if (!r) return fail(OV_ERR_NO_MEMORY);
    r->Value.Long = v;
    value_ = r;
  }
  void setDouble(double d) {
    Variable *r = mem::newMortalDouble(pEo_->Memory, results_);
    if (!r) return fail(OV_ERR_NO_MEMORY);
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
    Variable *r = mem::newMortalString(pEo_->Memory, n, results_);
    if (!r) fail(OV_ERR_NO_MEMORY);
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

// The result of x op y, or of op x alone without [y], once the operands are at hand: on a frame of
// its own, not on the one that stays below a user function called by an operand.
[[gnu::noinline]] void combine(OperatorCall &call, Arith op, Variable *x, Variable *y) noexcept {
  Outcome out;
  if (y)
    arithmeticCore(call.eo(), op, x, y, out);
  else
    unaryCore(call.eo(), op == Arith::Sub, x, out);
  call.apply(out);
}

void arithmetic(ExecuteObject *pEo, Arith op) noexcept {
  OperatorCall call(pEo);
  if (call.failed()) return;
  const bool unary = (op == Arith::Add || op == Arith::Sub) && call.count() == 1;
  Variable *x = call.operand(0);
  if (call.failed()) return;
  if (!x) return call.undefOperand(OPTION_MATHERR_UNDEF);
  Variable *y = nullptr;
  if (!unary) {
    y = call.operand(1);
    if (call.failed()) return;
    if (!y) return call.undefOperand(OPTION_MATHERR_UNDEF);
  }
  combine(call, op, x, y);
}

void power(ExecuteObject *pEo) noexcept {
  OperatorCall call(pEo);
  if (call.failed()) return;
  Variable *x = call.operand(0);
  if (call.failed() || !x) return; // an undef operand gives undef whatever the option
  Variable *y = call.operand(1);
  if (call.failed() || !y) return;
  Outcome out;
  powerCore(pEo, x, y, out);
  call.apply(out);
}

void compare(ExecuteObject *pEo, Cmp op) noexcept {
  OperatorCall call(pEo);
  if (call.failed()) return;
  Variable *x = call.operand(0);
  if (call.failed()) return;
  Variable *y = call.operand(1);
  if (call.failed()) return;
  if (!x || !y) {
    if (mathErrorBits(pEo) & OPTION_MATHERR_UNDEFCOMPARE) return call.fail(OV_ERR_UNDEF_OPERAND);
    if (op == Cmp::Eq) return call.setBool(!x && !y);
    if (op == Cmp::Ne) return call.setBool(x || y);
    return call.setBool(false);
  }
  Outcome out;
  compareCore(pEo, op, x, y, call.mine(), out);
  call.apply(out);
}

void bitwise(ExecuteObject *pEo, Bits op) noexcept {
  OperatorCall call(pEo);
  if (call.failed()) return;
  Variable *x = call.operand(0);
  if (call.failed()) return;
  if (!x) return call.undefOperand(OPTION_MATHERR_UNDEF);
  Variable *y = call.operand(1);
  if (call.failed()) return;
  if (!y) return call.undefOperand(OPTION_MATHERR_UNDEF);
  call.setLong(bitwiseCore(pEo, op, x, y));
}

} // namespace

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
  OperatorCall call(pEo);
  if (call.failed()) return;
  Variable *x = call.operand(0);
  if (call.failed()) return;
  if (!x) return call.undefOperand(OPTION_MATHERR_UNDEF);
  call.setLong(~execute_GetLongValue(pEo, x));
}

void COMMAND_CONCATENATE(ExecuteObject *pEo) noexcept {
  OperatorCall call(pEo);
  if (call.failed()) return;
  char bx[evalint::kTextRoom], by[evalint::kTextRoom];
  evalint::Text x{}, y{};
  if (!call.text(0, bx, &x) || !call.text(1, by, &y)) return;
  Variable *r = call.newString(x.size + y.size);
  if (!r) return;
  if (x.size) std::memcpy(r->Value.Bytes, x.bytes, x.size);
  if (y.size) std::memcpy(r->Value.Bytes + x.size, y.bytes, y.size);
}

void COMMAND_BYVAL(ExecuteObject *pEo) noexcept {
  OperatorCall call(pEo);
  if (call.failed()) return;
  Variable *x = call.operand(0);
  if (call.failed() || !x) return;
  call.setCopy(x);
}

} // extern "C"
