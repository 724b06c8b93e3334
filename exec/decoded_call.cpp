// Calls of user functions within a run on the decoded form: the call does the work of the
// function's head itself, as the head's command would, and runs the body from the line after it.
#include "commands/flow_support.h"
#include "exec/decoded.h"
#include "exec/frame.h"

namespace decoded {

namespace {

bool isHead(int64_t op) {
  return op == CMD_FUNCTIONARG || op == CMD_FUNCTION || op == CMD_SUBARG || op == CMD_SUB;
}

} // namespace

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
  run(pEo, piErrorCode);
  return true;
}

} // namespace decoded
