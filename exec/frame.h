// The call frame of a user function, shared by every way into one: calls from expressions, the
// calls modules make through the hook table, and the embedding calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "orvela/execute.h"
#include "exec/memory_inline.h"
#include "exec/stack.h"

namespace frame {

// Whether member [b] of the object comes right after member [a] (with the padding its alignment
// asks for between).
constexpr bool follows(size_t a, size_t aSize, size_t b, size_t bAlign) {
  return b == (a + aSize + bAlign - 1) / bAlign * bAlign;
}
#define ORVELA_FOLLOWS(a, b) \
  follows(offsetof(ExecuteObject, a), sizeof(ExecuteObject::a), offsetof(ExecuteObject, b), \
          alignof(decltype(ExecuteObject::b)))
static_assert(ORVELA_FOLLOWS(LocalVariableCount, LocalVariables) && ORVELA_FOLLOWS(LocalVariables, ProgramCounter) &&
                  ORVELA_FOLLOWS(ProgramCounter, NextCounter) && ORVELA_FOLLOWS(NextCounter, JumpFlag) &&
                  ORVELA_FOLLOWS(JumpFlag, StopFlag) && ORVELA_FOLLOWS(StopFlag, LocalStepCounter),
              "the caller's frame words side by side");
static_assert(ORVELA_FOLLOWS(FunctionCallFlag, ErrorCode) && ORVELA_FOLLOWS(ErrorCode, ErrorMode) &&
                  ORVELA_FOLLOWS(ErrorMode, ErrorHandler) && ORVELA_FOLLOWS(ErrorHandler, ErrorResume),
              "the call word and the error trap side by side");
#undef ORVELA_FOLLOWS

// The caller's state that running a function changes, kept while the function runs and put back
// when it ends, however it ended. Locals the function leaves in the object (not the caller's)
// are given back. The stop word is put back only when asked (callers outside the program).
//
// The fields kept lie in two runs side by side in the object, each kept as one block: from
// LocalVariableCount to LocalStepCounter (the locals, where the caller is, its jump and stop
// words and its steps) and from FunctionCallFlag to ErrorResume (the call word and the error
// trap); the function's value and level besides.
class Saved {
  static constexpr size_t kFrameFirst = offsetof(ExecuteObject, LocalVariableCount);
  static constexpr size_t kFrameSize =
      offsetof(ExecuteObject, LocalStepCounter) + sizeof(ExecuteObject::LocalStepCounter) - kFrameFirst;
  static constexpr size_t kTrapFirst = offsetof(ExecuteObject, FunctionCallFlag);
  static constexpr size_t kTrapSize =
      offsetof(ExecuteObject, ErrorResume) + sizeof(ExecuteObject::ErrorResume) - kTrapFirst;

  template <class T>
  T word(size_t offset) const {
    T v;
    std::memcpy(&v, frame_ + (offset - kFrameFirst), sizeof v);
    return v;
  }
  static unsigned char *at(ExecuteObject *pEo, size_t offset) {
    return reinterpret_cast<unsigned char *>(pEo) + offset;
  }
  static const unsigned char *at(const ExecuteObject *pEo, size_t offset) {
    return reinterpret_cast<const unsigned char *>(pEo) + offset;
  }

  unsigned char frame_[kFrameSize];
  unsigned char trap_[kTrapSize];
  Variable *result_;
  int64_t level_;

 public:
  void save(const ExecuteObject *pEo) {
    std::memcpy(frame_, at(pEo, kFrameFirst), kFrameSize);
    std::memcpy(trap_, at(pEo, kTrapFirst), kTrapSize);
    result_ = pEo->FunctionResult;
    level_ = pEo->FunctionLevel;
    mem::callStarts();
  }
  void restore(ExecuteObject *pEo, bool stop) const {
    Variable *const callerLocals = locals();
    if (pEo->LocalVariables && pEo->LocalVariables != callerLocals) releaseLocals(pEo, pEo->LocalVariables);
    const int32_t stopFlag = pEo->StopFlag;
    std::memcpy(at(pEo, kFrameFirst), frame_, kFrameSize);
    std::memcpy(at(pEo, kTrapFirst), trap_, kTrapSize);
    if (!stop) pEo->StopFlag = stopFlag;
    pEo->FunctionLevel = level_; // also when the function ended by an error before its end
    pEo->FunctionResult = result_;
  }

  // The caller's program counter and locals.
  uint64_t pc() const { return word<uint64_t>(offsetof(ExecuteObject, ProgramCounter)); }
  Variable *locals() const { return word<Variable *>(offsetof(ExecuteObject, LocalVariables)); }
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
    saved_.save(pEo);
  }
  ~Call() { saved_.restore(pEo_, restoreStop_); }
  Call(const Call &) = delete;
  Call &operator=(const Call &) = delete;

  // The caller's program counter, put back when the frame ends.
  uint64_t callerPc() const { return saved_.pc(); }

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
