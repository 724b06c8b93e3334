// Numeric expressions compiled once per run into flat code for the decoded executor: the same
// expressions execute_FastNumber computes (the built-in arithmetic, comparison and bitwise
// operators over numeric constants, variables and elements), in postfix order on a small stack,
// so that neither a deep tree nor a long operator chain recurses natively.
#pragma once

#include <cstdint>

#include "orvela/execute.h"

namespace xcode {

struct Ins;

// A number: Type long or double and its value word.
struct Number {
  uint8_t type;
  VariableValue value;
};

// The code of one run, grown in the executor's segment; expressions are named by their offset.
struct Code {
  Ins *ins = nullptr;
  uint32_t used = 0;
  uint32_t size = 0;
};

// Compiles the expression [node]; its offset plus one, or 0 when it is not such an expression
// (or is too large, or memory ran out). [*never], when given, tells whether it is not such an
// expression, so that execute_FastNumber's walk refuses it too, whatever the values.
uint32_t compile(const ExecuteObject *pEo, Code *code, uint64_t node, bool *never = nullptr) noexcept;

// The value of the compiled expression at [offset] (as compile gave it), with
// execute_FastNumber's contract: type VTYPE_UNDEF when a value met is no number, a replaced
// operator is in the table or an operator's result is not a number; nothing was changed then.
Number run(ExecuteObject *pEo, const Code &code, uint32_t offset) noexcept;

namespace ops {

// The quick kinds of the operators the compiled code computes.
enum FastOp { kAdd, kSub, kMul, kDiv, kIDiv, kMod, kPow, kEq, kNe, kLt, kLe, kGt, kGe, kAnd, kOr, kXor, kNot };

// Two long operands: the common cases directly; false sends the rest to the cores.
__attribute__((always_inline)) inline bool longPair(int op, int64_t a, int64_t b, Number *out) {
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
    case kDiv: // an exact quotient; the cores make a real of any other
      if (b == 0 || (a == INT64_MIN && b == -1) || a % b != 0) break;
      out->value.Long = a / b;
      return true;
    case kIDiv:
      if (b == 0 || (a == INT64_MIN && b == -1)) break;
      out->value.Long = a / b;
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

} // namespace ops

// The quick kind of the operator with opcode [op] when it takes two operands (its function
// still to be checked by apply), or -1.
int binaryKind(int64_t op) noexcept;

// The operator of quick kind [kind] (opcode [code] from VOCAB_OPCODE_FIRST) over two numbers, as
// the compiled code applies it: type VTYPE_UNDEF when the table holds another function for it or
// the result is not a number.
Number apply(ExecuteObject *pEo, int kind, uint16_t code, const Number &x, const Number &y) noexcept;

// Gives the code's memory back to the segment.
void release(const ExecuteObject *pEo, Code *code) noexcept;

} // namespace xcode
