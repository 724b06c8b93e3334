// Calls of user functions within a run on the decoded form: the call does the work of the
// function's head itself, as the head's command would, and runs the body from the line after it.
#include "commands/args.h"
#include "commands/flow_support.h"
#include "exec/arith.h"
#include "exec/compiled.h"
#include "exec/decoded.h"
#include "exec/frame.h"
#include "exec/memory_inline.h"
#include "orvela/options.h"
#include "orvela/report.h"

namespace decoded {

namespace {

bool isHead(int64_t op) {
  return op == CMD_FUNCTIONARG || op == CMD_FUNCTION || op == CMD_SUBARG || op == CMD_SUB;
}

// Where the sum goes: the function's value ([left] 0), or the plain variable [left] whose slot,
// found before the operands were evaluated, was [slot] in slot generation [generation].
struct Into {
  uint64_t left;
  Variable **slot;
  uint64_t generation;
};

// Operand [node] of the sum as the operator evaluates it: arrays not allowed, dereferenced, none
// for undef. Out of line: the sum's own frame stays small, as calls nest through it.
__attribute__((noinline)) Variable *operand(ExecuteObject *pEo, uint64_t node, MortalList *mortals, int *err) {
  Variable *v = execute_Evaluate(pEo, node, mortals, err, 0);
  v = mem::dereference(pEo, v, err);
  return *err ? nullptr : mem::selfOrRealUndef(v);
}

// The function's value set to the number [out] (none: undef) as FLET stores an operator's result.
void setResult(ExecuteObject *pEo, const arith::Outcome *out) {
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

// The variable set to the number [out] (none: undef) as LET stores an operator's result: its
// slot found again (and followed) when slots moved while the operands ran.
void setVariable(ExecuteObject *pEo, const Into &into, const arith::Outcome *out, MortalList *mortals) {
  Variable *v = nullptr;
  if (out) {
    v = out->kind == arith::Outcome::Long ? mem::newMortalLong(pEo->Memory, mortals)
                                          : mem::newMortalDouble(pEo->Memory, mortals);
    if (!v) {
      pEo->ErrorCode = OV_ERR_NO_MEMORY;
      return;
    }
    v->Value = out->value;
  }
  Variable **s = into.slot;
  if (execute_SlotGeneration() != into.generation) {
    int err = 0;
    s = execute_LeftValue(pEo, into.left, mortals, &err, 0);
    if (err || !s) {
      pEo->ErrorCode = err ? err : OV_ERR_CORRUPT;
      return;
    }
    for (int64_t steps = 0; *s && (*s)->Type == VTYPE_REF; s = (*s)->Value.Target) {
      if (++steps > pEo->Memory->MaxDereference) {
        pEo->ErrorCode = OV_ERR_CIRCULAR;
        return;
      }
    }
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

// The sum of x (the number [xn] or the record [a]) and y (likewise), as the operator computes it
// after evaluating its operands ([err] an error of that).
__attribute__((noinline)) void finish(ExecuteObject *pEo, bool subtract, const xcode::Number &xn, Variable *a,
                                      const xcode::Number &yn, Variable *b, int err, const Into &into,
                                      MortalList *mortals) {
  if (err) {
    pEo->ErrorCode = err;
    return;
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
  arith::Outcome out;
  arith::arithmeticCore(pEo, subtract ? arith::Arith::Sub : arith::Arith::Add, a, b, out);
  set(pEo, into, out, mortals);
}

} // namespace

bool sumOfCalls(ExecuteObject *pEo, const xcode::Code &code, bool subtract, uint64_t x, uint32_t xCode, uint64_t y,
                uint32_t yCode, uint64_t left, Variable **slot) noexcept {
  const Into into{left, slot, execute_SlotGeneration()};
  xcode::Number xn{VTYPE_UNDEF, {}}, yn{VTYPE_UNDEF, {}};
  if (xCode) {
    // Computed before y runs any code, as the operator copies a variable's value then.
    xn = xcode::run(pEo, code, xCode);
    if (xn.type == VTYPE_UNDEF) return false;
  }
  Mortals mortals(pEo);
  int err = 0;
  Variable *a = xCode ? nullptr : operand(pEo, x, mortals.list(), &err);
  Variable *b = nullptr;
  // y is not evaluated after an error or an undef x.
  if (!err && (xCode || a)) {
    if (yCode) yn = xcode::run(pEo, code, yCode);
    if (yn.type == VTYPE_UNDEF) b = operand(pEo, y, mortals.list(), &err);
  }
  finish(pEo, subtract, xn, a, yn, b, err, into, mortals.list());
  return true;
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
