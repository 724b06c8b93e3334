// User functions and subroutines: the FUNCTION and SUB heads that bind the arguments of a call,
// their ends, the function value (FLET), CALL, function addresses and the indirect calls ICALL and
// ICALLFUN, and the GOSUB/RETURN/POP subroutines. GOSUB frames hang under the CommandData slot of
// GOSUB, with a finish function there that frees them.
//
// A function level that ends with an error never runs its end command; the call frame restores
// FunctionLevel, and the GOSUB frames it left behind (their level above the current one) are
// dropped here before any frame is pushed, popped or a new level starts, so a stale frame can
// never be returned to.
#include "commands/call.h"
#include "commands/flow_support.h"
#include "orvela/alloc.h"
#include "orvela/report.h"
#include "exec/fastpath.h"
#include "exec/frame.h"
#include "exec/memory_inline.h"

namespace {

constexpr int kGosubSlot = CMD_GOSUB - VOCAB_OPCODE_FIRST;

// One GOSUB: the next older frame, the function level at the GOSUB and the line to return to.
struct GosubFrame {
  GosubFrame *Next;
  int64_t Level;
  uint64_t ReturnLine;
};

GosubFrame *&topFrame(ExecuteObject *pEo) { return reinterpret_cast<GosubFrame *&>(pEo->CommandData[kGosubSlot]); }

void popFrame(ExecuteObject *pEo) {
  GosubFrame *top = topFrame(pEo);
  topFrame(pEo) = top->Next;
  alloc_Free(top, pEo->Segment);
}

// Frees the frames of levels above [level].
void dropFramesAbove(ExecuteObject *pEo, int64_t level) {
  while (topFrame(pEo) && topFrame(pEo)->Level > level) popFrame(pEo);
}

void finishGosub(ExecuteObject *pEo) noexcept {
  while (topFrame(pEo)) popFrame(pEo);
}

bool isHead(int64_t op) {
  return op == CMD_FUNCTIONARG || op == CMD_FUNCTION || op == CMD_SUBARG || op == CMD_SUB;
}

// The start node of a called function when [address] names the list node of a FUNCTION or SUB
// head; 0 otherwise (also for numbers that are no node at all).
uint64_t headAt(const ExecuteObject *pEo, int64_t address) {
  if (address <= 0 || static_cast<uint64_t>(address) > pEo->NodeCount) return 0;
  return isHead(flow_OpcodeAt(pEo, static_cast<uint64_t>(address))) ? static_cast<uint64_t>(address) : 0;
}

// An immortal record holding the number [fast] (as execute_FastNumber gives it); none without
// memory.
Variable *numberRecord(ExecuteObject *pEo, const Variable &fast) {
  Variable *v = fast.Type == VTYPE_LONG ? mem::newNumber(pEo->Memory, MEMORY_CLASS_LONG, VTYPE_LONG)
                                        : mem::newNumber(pEo->Memory, MEMORY_CLASS_DOUBLE, VTYPE_DOUBLE);
  if (v) v->Value = fast.Value;
  return v;
}

bool namesVariable(const ExecuteObject *pEo, uint64_t expression) {
  const CodeNode *n = args_Node(pEo, expression);
  const int64_t op = n ? n->OpCode : 0;
  return op == NODE_LOCALVAR || op == NODE_GLOBALVAR || op == NODE_ARRAY || op == NODE_SARRAY;
}

// Binds one argument as flow_BindArgument does; a purely numeric expression passed by value gets
// its record straight from its computed value.
int bindArgument(ExecuteObject *pEo, uint64_t expression, MortalList *mortals, Variable **element) {
  Variable fast{};
  if (!namesVariable(pEo, expression) && execute_FastNumber(pEo, expression, &fast)) {
    if (!element) return 0;
    return (*element = numberRecord(pEo, fast)) ? 0 : OV_ERR_NO_MEMORY;
  }
  return flow_BindArgument(pEo, expression, mortals, element);
}

// Binds the actual arguments to the first [formals] slots of [locals] (none when the function
// has no locals): variables and array elements by reference, other expressions by value. The
// arguments are evaluated in the caller's context. A cell that is no list node is corrupt code.
int bindArguments(ExecuteObject *pEo, uint64_t arguments, Variable *locals, int64_t formals) {
  Mortals mortals(pEo);
  int64_t position = 1;
  for (uint64_t cell = arguments; cell; ++position) {
    const CodeNode *list = args_Node(pEo, cell);
    if (!list || list->OpCode != NODE_LIST) return OV_ERR_CORRUPT;
    cell = list->Word2.Node;
    const uint64_t expression = list->Word1.Node;
    const bool bound = locals && position <= formals && position <= locals->HighBound;
    if (const int err = bindArgument(pEo, expression, mortals.list(),
                                     bound ? &locals->Value.Elements[position - 1] : nullptr))
      return err;
  }
  return 0;
}

// FUNCTION, FUNCTION with arguments, SUB and SUB with arguments.
void functionHead(ExecuteObject *pEo) {
  int err = 0;
  ArgCursor args = ArgCursor::ofLine(pEo, pEo->ProgramCounter, &err);
  if (pEo->FunctionCallFlag) {
    if (!err) err = frame::enter(pEo, flow_CommandAt(pEo, pEo->ProgramCounter));
  } else {
    // Running into a definition from above skips its body, to the line after its end line.
    const int64_t count = static_cast<int64_t>(args.next());
    const uint64_t end = args.nth(1);
    if (!err) {
      pEo->LocalVariableCount = count;
      flow_Jump(pEo, flow_LineAfter(pEo, end));
    }
  }
  if (err) pEo->ErrorCode = err;
}

} // namespace

int frame::enter(ExecuteObject *pEo, const CodeNode *head) {
  int err = 0;
  const int64_t count = static_cast<int64_t>(ArgCursor::argumentOf(pEo, head, 0, &err));
  const int64_t formals = static_cast<int64_t>(ArgCursor::argumentOf(pEo, head, 1, &err));
  const uint64_t arguments = pEo->FunctionArguments; // a nested call made by an argument overwrites it
  pEo->LocalVariableCount = count;
  if (err) return err;
  if (frame::tooDeep(pEo)) return OV_ERR_TOO_DEEP;
  Variable *locals = nullptr;
  // Out of memory is an error the program can trap, never a silent stop.
  if (count > 0 && !(locals = frame::newLocals(pEo, count))) return OV_ERR_NO_MEMORY;
  if ((err = bindArguments(pEo, arguments, locals, formals))) {
    frame::releaseLocals(pEo, locals);
    return err;
  }
  pEo->LocalVariableCount = count;
  pEo->LocalVariables = locals;
  frame::startLevel(pEo);
  return 0;
}

void frame::dropGosubFrames(ExecuteObject *pEo) { dropFramesAbove(pEo, pEo->FunctionLevel); }

namespace {

void functionEnd(ExecuteObject *pEo) {
  if (pEo->FunctionLevel > 0) --pEo->FunctionLevel;
  dropFramesAbove(pEo, pEo->FunctionLevel);
  pEo->StopFlag = 1;
}

// The indirect call: the first expression of [list] is the address, the rest are the arguments.
// Gives the function's value on [mortals].
Variable *indirectCall(ExecuteObject *pEo, uint64_t list, bool convert, MortalList *mortals, int *err) {
  if (pEo->MaxLevel && pEo->FunctionLevel > pEo->MaxLevel) {
    *err = OV_ERR_TOO_DEEP;
    return nullptr;
  }
  if (!list) {
    *err = OV_ERR_NO_USER_FUNCTION;
    return nullptr;
  }
  const CodeNode *first = args_Node(pEo, list);
  if (!first || first->OpCode != NODE_LIST) {
    *err = OV_ERR_CORRUPT;
    return nullptr;
  }
  int64_t address = 0;
  {
    Mortals scratch(pEo);
    Variable *v = flow_Value(pEo, first->Word1.Node, scratch.list(), err);
    if (*err) return nullptr;
    if (convert) {
      if (v && !(v = memory_DupMortalize(pEo->Memory, v, scratch.list(), err))) return nullptr;
      if (!(v = execute_Convert2Long(pEo, v, scratch.list()))) {
        *err = OV_ERR_NO_MEMORY;
        return nullptr;
      }
    }
    address = execute_GetLongValue(pEo, v);
  }
  const uint64_t start = headAt(pEo, address);
  if (!start) {
    *err = OV_ERR_NO_USER_FUNCTION;
    return nullptr;
  }
  return execute_CallUserFunction(pEo, start, first->Word2.Node, mortals, err, 0);
}

// The function's value [expression] when it is purely numeric. A variable or element may hold a
// whole array, which the quick number path would read as its first element: those take the
// general path, which refuses arrays. False, with nothing done, for the general path.
[[gnu::noinline]] bool numericResult(ExecuteObject *pEo, uint64_t expression) noexcept {
  Variable fast{};
  if (namesVariable(pEo, expression) || !execute_FastNumber(pEo, expression, &fast)) return false;
  Variable *v = numberRecord(pEo, fast);
  if (!v) {
    pEo->ErrorCode = OV_ERR_NO_MEMORY;
    return true;
  }
  memory_ReleaseVariable(pEo->Memory, pEo->FunctionResult);
  pEo->FunctionResult = v;
  return true;
}

[[gnu::noinline]] void evaluatedResult(ExecuteObject *pEo, uint64_t expression) noexcept {
  Mortals mortals(pEo);
  int err = 0;
  Variable *v = execute_Evaluate(pEo, expression, mortals.list(), &err, 1);
  v = memory_SelfOrRealUndef(execute_Dereference(pEo, v, &err));
  if (!err && v && v->Type == VTYPE_ARRAY) err = OV_ERR_WHOLE_ARRAY;
  if (!err && v) v = memory_DupMortalize(pEo->Memory, v, mortals.list(), &err);
  if (err) {
    pEo->ErrorCode = err;
    return;
  }
  memory_ReleaseVariable(pEo->Memory, pEo->FunctionResult);
  if (v) memory_Immortalize(v, mortals.list());
  pEo->FunctionResult = v;
}

} // namespace

extern "C" {

void COMMAND_FUNCTIONARG(ExecuteObject *pEo) noexcept { functionHead(pEo); }
void COMMAND_FUNCTION(ExecuteObject *pEo) noexcept { functionHead(pEo); }
void COMMAND_SUBARG(ExecuteObject *pEo) noexcept { functionHead(pEo); }
void COMMAND_SUB(ExecuteObject *pEo) noexcept { functionHead(pEo); }

void COMMAND_EXITFUNC(ExecuteObject *pEo) noexcept { functionEnd(pEo); }
void COMMAND_ENDFUNC(ExecuteObject *pEo) noexcept { functionEnd(pEo); }
void COMMAND_EXITSUB(ExecuteObject *pEo) noexcept { functionEnd(pEo); }
void COMMAND_ENDSUB(ExecuteObject *pEo) noexcept { functionEnd(pEo); }

// name = expression inside the function called name: the function's value; the last one counts.
void COMMAND_FLET(ExecuteObject *pEo) noexcept {
  const uint64_t expression = flow_Argument(pEo, 0);
  // Each half on a frame of its own, left before the other runs: a call in the expression nests
  // only the general half's frame.
  if (!numericResult(pEo, expression)) evaluatedResult(pEo, expression);
}

void COMMAND_CALL(ExecuteObject *pEo) noexcept {
  Mortals mortals(pEo);
  int err = 0;
  flow_Value(pEo, flow_Argument(pEo, 0), mortals.list(), &err);
  if (err) pEo->ErrorCode = err;
}

void COMMAND_ICALL(ExecuteObject *pEo) noexcept {
  Mortals mortals(pEo);
  int err = 0;
  indirectCall(pEo, flow_Argument(pEo, 0), false, mortals.list(), &err);
  if (err) pEo->ErrorCode = err;
}

void COMMAND_ICALLFUN(ExecuteObject *pEo) noexcept {
  MortalList *const result = pEo->OpMortals;
  const CodeNode *op = args_Node(pEo, pEo->OpNode);
  int err = 0;
  Variable *v = indirectCall(pEo, op ? op->Word1.Node : 0, true, result, &err);
  if (err)
    pEo->ErrorCode = err;
  else
    pEo->OpResult = v;
}

// ADDRESS(f()): the list node of f's head line, without calling f.
void COMMAND_ADDRESSF(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  const CodeNode *call = args_Node(pEo, c.next());
  if (c.failed()) return;
  if (!call || call->OpCode != NODE_USERFUNC) c.fail(OV_ERR_BAD_ADDRESS);
  else c.returnLong(static_cast<int64_t>(call->Word1.Node));
}

void COMMAND_GOSUB(ExecuteObject *pEo) noexcept {
  dropFramesAbove(pEo, pEo->FunctionLevel);
  auto *frame = static_cast<GosubFrame *>(alloc_Alloc(sizeof(GosubFrame), pEo->Segment));
  if (!frame) {
    pEo->ErrorCode = OV_ERR_NO_MEMORY;
    return;
  }
  frame->Next = topFrame(pEo);
  frame->Level = pEo->FunctionLevel;
  frame->ReturnLine = flow_LineAfter(pEo, pEo->ProgramCounter);
  topFrame(pEo) = frame;
  pEo->FinishFunctions[kGosubSlot] = finishGosub;
  flow_Jump(pEo, flow_Argument(pEo, 0));
}

void COMMAND_RETURNC(ExecuteObject *pEo) noexcept {
  dropFramesAbove(pEo, pEo->FunctionLevel);
  GosubFrame *top = topFrame(pEo);
  if (!top || top->Level < pEo->FunctionLevel) {
    pEo->ErrorCode = OV_ERR_NO_RETURN;
    return;
  }
  const uint64_t target = top->ReturnLine;
  popFrame(pEo);
  flow_Jump(pEo, target);
}

void COMMAND_POP(ExecuteObject *pEo) noexcept {
  dropFramesAbove(pEo, pEo->FunctionLevel);
  GosubFrame *top = topFrame(pEo);
  if (!top || top->Level < pEo->FunctionLevel) {
    pEo->ErrorCode = OV_ERR_NO_RETURN;
    return;
  }
  popFrame(pEo);
}

} // extern "C"
