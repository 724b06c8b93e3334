// The decoded form of a program: built per run from the command array, one entry per list node
// reached, each with its handler and what it needs read ahead; the command array stays the only
// stored form. Internal to the executor.
#pragma once

#include <cstdint>

#include "modules/exec_support.h"
#include "orvela/execute.h"

namespace xcode {
struct Code;
}

namespace loop {

// The dispatch loop over the command array, from ProgramCounter, without the set-up of a level.
void general(ExecuteObject *pEo, int *piErrorCode) noexcept;

// After a command that left ErrorCode set, running at list node [pc]: the ON ERROR mode decides.
// True when the run goes on (the jump to the handler, if any, is set); false with the error in
// [*piErrorCode] when it ends.
bool trapError(ExecuteObject *pEo, uint64_t pc, int *piErrorCode) noexcept;

// Whether a hook that the dispatch loop must call is installed.
inline bool commandHooks(const ExecuteObject *pEo) {
  return execute_Hook<EXECUTE_HOOK_BEFORE_COMMAND>(pEo) || execute_Hook<EXECUTE_HOOK_AFTER_COMMAND>(pEo);
}

} // namespace loop

namespace decoded {

// Runs this execution level from ProgramCounter as the general loop would (same commands, same
// steps counted, same errors at the same nodes), on the decoded form; on the general loop when
// the environment variable ORVELA_PLAIN_EXEC is set to anything but "0" or the configuration
// sets "decode" to 0.
void run(ExecuteObject *pEo, int *piErrorCode) noexcept;

// Whether a run on the decoded form is active on the object's code.
bool running(const ExecuteObject *pEo) noexcept;

// For execute_CallUserFunction, within a run on the decoded form, the frame set up and no
// command hook installed: runs the function whose head is on list node [start], its head done
// here as its command does it (one step), then its body; false, with nothing done, when the
// head must run as a command (a head replaced in the command table, a step limit reached by
// it, not a head at all).
bool callFunction(ExecuteObject *pEo, uint64_t start, int *piErrorCode) noexcept;

// What the loop keeps of its own with a call it makes without nesting itself, given back when
// the called function's level ends.
struct Resume {
  void *entry; // the calling command's entry
  int64_t room; // the steps left before a limit, the object's step counters up to date
  bool limited;
};

// What the loop does after starting a command that calls functions.
enum class Next : uint8_t {
  kGeneric, // nothing was done: the command function runs
  kDone,    // the command is done: on as after a command function
  kEnter,   // a function was entered: its body runs from ProgramCounter in the same loop, as a
            // level of its own, which ends with unwind()
  kEnterQuiet, // as kEnter, no code having run since the loop last ran a command as a command
               // or started its level
};

// FLET of x + y, x - y or x * y (the operator's opcode from VOCAB_OPCODE_FIRST [op]) as its
// command computes it, each operand a function call (code 0) or a number computed by the
// compiled [code]: the function's value set, or ErrorCode. With [left], LET of that plain
// variable, whose slot [slot] holds no array or reference. kGeneric when the operator is not the
// built-in one or the first operand is no number and no call has run yet. A call that the loop
// may make itself is entered, [resume] kept with it.
Next sumOfCalls(ExecuteObject *pEo, const xcode::Code &code, uint16_t op, uint64_t x, uint32_t xCode, uint64_t y,
                uint32_t yCode, uint64_t left, Variable **slot, const Resume &resume) noexcept;

// FLET of the function call [node] as its command stores the value: the function's value set, or
// ErrorCode; the call entered as above.
Next resultOfCall(ExecuteObject *pEo, uint64_t node, const Resume &resume) noexcept;

// CALL of the function call [node] as its command makes it: the value dropped, or ErrorCode; the
// call entered as above.
Next callAlone(ExecuteObject *pEo, uint64_t node, const Resume &resume) noexcept;

// The level of the function entered last by the loop ended, with the error [err] (0 when it
// ended normally): the caller's state back as the call left it, and its command carried on; the
// loop's own state of the caller in [*resume] (unless a next call is entered).
Next unwind(ExecuteObject *pEo, int err, Resume *resume) noexcept;

// For execute_CallUserFunction, within a run on the decoded form: the call of the function whose
// head is on list node [start] with the argument list [arguments] when no hook must see it and
// the head is the built-in command (the value as execute_CallUserFunction gives it, [*handled]
// true); otherwise nothing is done ([*handled] false).
Variable *call(ExecuteObject *pEo, uint64_t start, uint64_t arguments, MortalList *mortals, int *piErrorCode,
               int arrayAccept, bool *handled) noexcept;

// Forgets what was read ahead of the calls made within runs on the decoded form, as it is emptied.
void forgetCalls(ExecuteObject *pEo) noexcept;

constexpr uint32_t kNever = 1;

// For execute_FastNumber, within a run on the decoded form: the expression [node] compiled, as its
// offset plus two (the code in [*code]), or kNever when the walk refuses it whatever the values;
// 0 outside such a run or when it could not be compiled for want of room.
uint32_t expression(ExecuteObject *pEo, uint64_t node, const xcode::Code **code) noexcept;

} // namespace decoded
