// The call frame of a user function, shared by every way into one: calls from expressions, the
// calls modules make through the hook table, and the embedding calls.
#pragma once

#include <cstdint>

#include "orvela/execute.h"
#include "exec/memory_inline.h"
#include "exec/stack.h"

namespace frame {

// The caller's state that running a function changes, kept while the function runs and put back
// when it ends, however it ended. Locals the function leaves in the object (not the caller's)
// are given back. The stop word is put back only when asked (callers outside the program), and
// kept only by saveWithStop().
struct Saved {
  Variable *locals;
  Variable *result;
  uint64_t pc;
  uint64_t next;
  int64_t localCount;
  int64_t level;
  int64_t steps;
  int64_t errorCode;
  uint64_t handler;
  uint64_t resume;
  int32_t mode;
  int32_t jump;
  int32_t callFlag;
  int32_t stopFlag;

  void save(const ExecuteObject *pEo) {
    locals = pEo->LocalVariables;
    result = pEo->FunctionResult;
    pc = pEo->ProgramCounter;
    next = pEo->NextCounter;
    localCount = pEo->LocalVariableCount;
    level = pEo->FunctionLevel;
    steps = pEo->LocalStepCounter;
    errorCode = pEo->ErrorCode;
    handler = pEo->ErrorHandler;
    resume = pEo->ErrorResume;
    mode = pEo->ErrorMode;
    jump = pEo->JumpFlag;
    callFlag = pEo->FunctionCallFlag;
    mem::callStarts();
  }
  // The stop word as well, for a restore that puts it back.
  void saveWithStop(const ExecuteObject *pEo) {
    save(pEo);
    stopFlag = pEo->StopFlag;
  }
  void restore(ExecuteObject *pEo, bool stop) const {
    if (pEo->LocalVariables && pEo->LocalVariables != locals) releaseLocals(pEo, pEo->LocalVariables);
    pEo->LocalVariables = locals;
    pEo->LocalVariableCount = localCount;
    pEo->FunctionLevel = level; // also when the function ended by an error before its end
    pEo->ProgramCounter = pc;
    pEo->FunctionResult = result;
    pEo->LocalStepCounter = steps;
    pEo->ErrorHandler = handler;
    pEo->ErrorMode = mode;
    pEo->ErrorResume = resume;
    pEo->ErrorCode = errorCode;
    pEo->JumpFlag = jump;
    pEo->NextCounter = next;
    pEo->FunctionCallFlag = callFlag;
    if (stop) pEo->StopFlag = stopFlag;
  }
};

// A function starts at [start] with no value, no steps of its own and no error trap, as called.
inline void start(ExecuteObject *pEo, uint64_t start) {
  pEo->ProgramCounter = start;
  pEo->FunctionResult = nullptr;
  pEo->LocalStepCounter = 0;
  pEo->ErrorHandler = 0;
  pEo->ErrorResume = 0;
  pEo->ErrorMode = EXECUTE_ERRMODE_NONE;
  pEo->FunctionCallFlag = 1;
}

// The function's value, taken out of the object (the caller's is put back at the end).
inline Variable *takeResult(ExecuteObject *pEo) {
  Variable *v = pEo->FunctionResult;
  pEo->FunctionResult = nullptr;
  return v;
}

// The call frame for the lifetime of the object. An END in a function called by the program
// itself stops the program: the stop word propagates unless kStopRestored (modules).
class Call {
 public:
  enum Stop { kStopPropagates, kStopRestored };

  Call(ExecuteObject *pEo, Stop stop) : pEo_(pEo), restoreStop_(stop == kStopRestored) {
    if (restoreStop_) saved_.saveWithStop(pEo);
    else saved_.save(pEo);
  }
  ~Call() { saved_.restore(pEo_, restoreStop_); }
  Call(const Call &) = delete;
  Call &operator=(const Call &) = delete;

  // The caller's program counter, put back when the frame ends.
  uint64_t callerPc() const { return saved_.pc; }

  Variable *takeResult() { return frame::takeResult(pEo_); }

 private:
  ExecuteObject *pEo_;
  Saved saved_;
  bool restoreStop_;
};

// The most function levels a program may nest: the head of a function that would go deeper
// raises error 98. The same for both executors and every way into a function; calls that nest
// move to stack segments of their own when the thread's stack is nearly used up, so the stack
// the thread was given does not limit it.
constexpr int64_t kLevelBudget = 30000;

// The function's value [value] (taken out of the frame) as the caller gets it: without
// [arrayAccept] an array gives its first element; the value goes on [mortals]. None, with [err]
// in [*piErrorCode], when the call ended by an error.
Variable *settle(ExecuteObject *pEo, Variable *value, MortalList *mortals, int err, int *piErrorCode, int arrayAccept);

// Whether a function head at the object's level would go too deep: past the level budget, or
// too far down the native stack. Inline: every call's head asks.
inline bool tooDeep(const ExecuteObject *pEo) {
  return pEo->FunctionLevel >= kLevelBudget || stack::tooFar(pEo->FunctionLevel);
}

// Drops the GOSUB frames of levels above the current one.
void dropGosubFrames(ExecuteObject *pEo);

// A new function level starts: the GOSUB frames of levels above the current one are dropped.
inline void startLevel(ExecuteObject *pEo) {
  if (pEo->CommandData[CMD_GOSUB - VOCAB_OPCODE_FIRST]) dropGosubFrames(pEo);
  ++pEo->FunctionLevel;
}

// The work of a function head [head] called with FunctionArguments: the level checks, the
// locals, the arguments bound in the caller's context, the new level. 0 or the error to raise.
int enter(ExecuteObject *pEo, const CodeNode *head);

} // namespace frame
