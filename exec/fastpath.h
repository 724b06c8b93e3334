// Internal short cuts of the executor and the commands that own the hot paths; not part of the
// public interface (modules never see these).
#ifndef ORVELA_EXEC_FASTPATH_H
#define ORVELA_EXEC_FASTPATH_H

#include "orvela/execute.h"

// Whether the node is one of the operators execute_FastNumber may compute.
inline bool execute_IsFastOperator(int64_t op) {
  switch (op) {
    case CMD_PLUS:
    case CMD_MINUS:
    case CMD_MULT:
    case CMD_DIV:
    case CMD_IDIV:
    case CMD_MOD:
    case CMD_POWER:
    case CMD_EQ:
    case CMD_NE:
    case CMD_LT:
    case CMD_LE:
    case CMD_GT:
    case CMD_GE:
    case CMD_AND:
    case CMD_OR:
    case CMD_XOR:
    case CMD_NOT: return true;
    default: return false;
  }
}

// The value of expression [node] computed on the stack into [out] (Type long or double, Value
// set; no other field is touched) when it consists only of the built-in arithmetic, comparison
// and bitwise operators over numeric constants and variables holding numbers, and yields a
// number without error. False otherwise: nothing was changed and the expression must be
// evaluated the ordinary way (it runs no code, so evaluating it again is harmless).
bool execute_FastNumber(ExecuteObject *pEo, uint64_t node, Variable *out) noexcept;

// Whether [function] is the built-in operator of opcode [op] that starts by evaluating its first
// operand, once, with arrays not allowed, and then its second one: the arithmetic, comparison,
// bitwise and concatenation operators. The evaluator hands such an operator the value of a first
// operand it computed already (a link of a long chain) in place of that evaluation.
bool execute_IsChainOperator(int64_t op, CommandFunctionType function) noexcept;

#endif
