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

// FLET of x + y, x - y or x * y (the operator's opcode from VOCAB_OPCODE_FIRST [op]) as its
// command computes it, each operand a function call (code 0) or a number computed by the
// compiled [code]: the function's value set, or ErrorCode. With [left], LET of that plain
// variable, whose slot [slot] holds no array or reference. False, with nothing done, when the
// operator is not the built-in one or the first operand is no number and no call has run yet.
bool sumOfCalls(ExecuteObject *pEo, const xcode::Code &code, uint16_t op, uint64_t x, uint32_t xCode, uint64_t y,
                uint32_t yCode, uint64_t left = 0, Variable **slot = nullptr) noexcept;

// FLET of the function call [node] as its command stores the value: the function's value set, or
// ErrorCode.
void resultOfCall(ExecuteObject *pEo, uint64_t node) noexcept;

// CALL of the function call [node] as its command makes it: the value dropped, or ErrorCode.
void callAlone(ExecuteObject *pEo, uint64_t node) noexcept;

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
