// The call frame of a user function, shared by every way into one: calls from expressions, the
// calls modules make through the hook table, and the embedding calls.
#pragma once

#include <cstdint>

#include "orvela/execute.h"
#include "exec/memory_inline.h"

namespace frame {

// The caller's state that running a function changes, kept while the function runs and put back
// when the frame ends, however the function ended. Locals the function leaves in the object (not
// the caller's) are given back. The stop word is put back only for callers outside the program
// (modules): an END in a function called by the program itself stops the program.
class Call {
 public:
  enum Stop { kStopPropagates, kStopRestored };

  Call(ExecuteObject *pEo, Stop stop)
      : pEo_(pEo), locals_(pEo->LocalVariables), result_(pEo->FunctionResult), pc_(pEo->ProgramCounter),
        next_(pEo->NextCounter), localCount_(pEo->LocalVariableCount), level_(pEo->FunctionLevel),
        steps_(pEo->LocalStepCounter), errorCode_(pEo->ErrorCode), handler_(pEo->ErrorHandler),
        resume_(pEo->ErrorResume), mode_(pEo->ErrorMode), jump_(pEo->JumpFlag), callFlag_(pEo->FunctionCallFlag),
        stopFlag_(pEo->StopFlag), restoreStop_(stop == kStopRestored) {
    execute_SlotsMoved();
  }
  ~Call() {
    ExecuteObject *const pEo = pEo_;
    if (pEo->LocalVariables && pEo->LocalVariables != locals_) releaseLocals(pEo, pEo->LocalVariables);
    pEo->LocalVariables = locals_;
    pEo->LocalVariableCount = localCount_;
    pEo->FunctionLevel = level_; // also when the function ended by an error before its end
    pEo->ProgramCounter = pc_;
    pEo->FunctionResult = result_;
    pEo->LocalStepCounter = steps_;
    pEo->ErrorHandler = handler_;
    pEo->ErrorMode = mode_;
    pEo->ErrorResume = resume_;
    pEo->ErrorCode = errorCode_;
    pEo->JumpFlag = jump_;
    pEo->NextCounter = next_;
    pEo->FunctionCallFlag = callFlag_;
    if (restoreStop_) pEo->StopFlag = stopFlag_;
  }
  Call(const Call &) = delete;
  Call &operator=(const Call &) = delete;

  // The caller's program counter, put back when the frame ends.
  uint64_t callerPc() const { return pc_; }

  // The function's value, taken out of the object (the caller's is put back at the end).
  Variable *takeResult() {
    Variable *v = pEo_->FunctionResult;
    pEo_->FunctionResult = nullptr;
    return v;
  }

 private:
  ExecuteObject *pEo_;
  Variable *locals_;
  Variable *result_;
  uint64_t pc_;
  uint64_t next_;
  int64_t localCount_;
  int64_t level_;
  int64_t steps_;
  int64_t errorCode_;
  uint64_t handler_;
  uint64_t resume_;
  int32_t mode_;
  int32_t jump_;
  int32_t callFlag_;
  int32_t stopFlag_;
  bool restoreStop_;
};

// The most function levels a program may nest: the head of a function that would go deeper
// raises error 98. The same for both executors, and within what an 8 MiB native stack holds
// for them (the sanitizer's frames are several times larger); the stack guard of evaluation
// stays for functions whose levels take more.
#if defined(__SANITIZE_ADDRESS__)
constexpr int64_t kLevelBudget = 2000;
#else
constexpr int64_t kLevelBudget = 8000;
#endif

// The function's value [value] (taken out of the frame) as the caller gets it: without
// [arrayAccept] an array gives its first element; the value goes on [mortals]. None, with [err]
// in [*piErrorCode], when the call ended by an error.
Variable *settle(ExecuteObject *pEo, Variable *value, MortalList *mortals, int err, int *piErrorCode, int arrayAccept);

// Whether a function head at the object's level would go too deep: past the level budget, or
// too far down the native stack.
bool tooDeep(const ExecuteObject *pEo);

// A new function level starts: the GOSUB frames of levels above the current one are dropped.
void startLevel(ExecuteObject *pEo);

// The work of a function head [head] called with FunctionArguments: the level checks, the
// locals, the arguments bound in the caller's context, the new level. 0 or the error to raise.
int enter(ExecuteObject *pEo, const CodeNode *head);

} // namespace frame
