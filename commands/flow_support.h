// Helpers of the control-flow and function command families (and the jumps of the error commands
// and the argument binding of declared external functions): the commands on the list nodes,
// command arguments read by index with the checks of the argument cursor (commands/args.h),
// jumps, evaluation with references followed, and the truth of a value.
// C++ only, never in a public header.
#ifndef ORVELA_COMMANDS_FLOW_SUPPORT_H
#define ORVELA_COMMANDS_FLOW_SUPPORT_H

#include <cstdint>

#include "commands/args.h"
#include "orvela/execute.h"
#include "orvela/opcodes.h"
#include "syntax/vocab_commands.h"

// The command node held by the list node [line], or none.
inline const CodeNode *flow_CommandAt(const ExecuteObject *pEo, uint64_t line) noexcept {
  return args_CommandAt(pEo, line);
}

// The opcode of the command on the list node [line], 0 when there is none.
inline int64_t flow_OpcodeAt(const ExecuteObject *pEo, uint64_t line) noexcept {
  const CodeNode *command = flow_CommandAt(pEo, line);
  return command ? command->OpCode : 0;
}

// The list node after [line] (0 at the end of the chain or for a node that is not a list node).
inline uint64_t flow_LineAfter(const ExecuteObject *pEo, uint64_t line) noexcept {
  const CodeNode *list = args_Node(pEo, line);
  return list && list->OpCode == NODE_LIST ? list->Word2.Node : 0;
}

// The value of argument [index] (from 0) of the command [command]; 0 when there is no command or
// its chain is corrupt or ends before the argument.
inline uint64_t flow_ArgumentOf(const ExecuteObject *pEo, const CodeNode *command, int index) noexcept {
  int err = 0;
  return ArgCursor::argumentOf(pEo, command, index, &err);
}

// The value of argument [index] of the running command (the car of ProgramCounter).
inline uint64_t flow_Argument(const ExecuteObject *pEo, int index) noexcept {
  return flow_ArgumentOf(pEo, flow_CommandAt(pEo, pEo->ProgramCounter), index);
}

// Jumps to the list node [target]; 0 ends the current execution level.
inline void flow_Jump(ExecuteObject *pEo, uint64_t target) noexcept {
  pEo->NextCounter = target;
  pEo->JumpFlag = 1;
}

// Truth of a value: undef is false, a number is true when not zero (a NaN is true), a string when
// it is not empty and its first byte is not zero.
inline bool flow_IsTrue(const Variable *p) noexcept {
  if (!p) return false;
  switch (p->Type) {
    case VTYPE_LONG: return p->Value.Long != 0;
    case VTYPE_DOUBLE: return !(p->Value.Double == 0.0);
    case VTYPE_STRING: return p->Size > 0 && p->Value.Bytes[0] != 0;
    default: return false;
  }
}

// Evaluates [expression] with arrays not allowed and follows references; none is undef. An error
// goes to [*piError].
inline Variable *flow_Value(ExecuteObject *pEo, uint64_t expression, MortalList *mortals, int *piError) noexcept {
  Variable *v = execute_Evaluate(pEo, expression, mortals, piError, 0);
  v = execute_Dereference(pEo, v, piError);
  return *piError ? nullptr : memory_SelfOrRealUndef(v);
}

// The same, as a mortal copy that may be converted in place.
inline Variable *flow_Copy(ExecuteObject *pEo, uint64_t expression, MortalList *mortals, int *piError) noexcept {
  Variable *v = flow_Value(pEo, expression, mortals, piError);
  if (!v || *piError) return nullptr;
  return memory_DupMortalize(pEo->Memory, v, mortals, piError);
}

// The slot of a caller's variable or array element named by [expression]; none, with
// *byReference false, for other expressions.
inline Variable **flow_ReferenceSlot(ExecuteObject *pEo, uint64_t expression, MortalList *mortals, int *err,
                                     bool *byReference) noexcept {
  const CodeNode *n = args_Node(pEo, expression);
  *byReference = true;
  switch (n ? n->OpCode : 0) {
    case NODE_LOCALVAR:
    case NODE_GLOBALVAR: return execute_LeftValue(pEo, expression, mortals, err, 1);
    case NODE_ARRAY: return execute_LeftValueArray(pEo, expression, mortals, err);
    case NODE_SARRAY: return execute_LeftValueSarray(pEo, expression, mortals, err);
    default: *byReference = false; return nullptr;
  }
}

// Binds one argument of a call, evaluated in the caller's context, into *[element] (none: the
// argument is evaluated and dropped): a variable or array element by reference, any other
// expression as an immortal copy (undef leaves *element as it is). Returns 0 or an error code.
inline int flow_BindArgument(ExecuteObject *pEo, uint64_t expression, MortalList *mortals, Variable **element) noexcept {
  int err = 0;
  bool byReference = false;
  Variable **target = flow_ReferenceSlot(pEo, expression, mortals, &err, &byReference);
  if (byReference) {
    if (err) return err;
    if (!target) return 1;
    if (!element) return 0;
    if (!(*element = memory_NewRef(pEo->Memory))) return 1;
    if ((err = memory_SetRef(pEo->Memory, element, target))) {
      memory_ReleaseVariable(pEo->Memory, *element);
      *element = nullptr;
      return err;
    }
    return 0;
  }
  Variable *value = flow_Copy(pEo, expression, mortals, &err);
  if (err) return err;
  if (element && value) {
    memory_Immortalize(value, mortals);
    *element = value;
  }
  return 0;
}

#endif
