// The decoded form of a program: built per run from the command array, one entry per list node
// reached, each with its handler and what it needs read ahead; the command array stays the only
// stored form. Internal to the executor.
#pragma once

#include <cstdint>

#include "orvela/execute.h"

namespace loop {

// The dispatch loop over the command array, from ProgramCounter, without the set-up of a level.
void general(ExecuteObject *pEo, int *piErrorCode) noexcept;

// After a command that left ErrorCode set, running at list node [pc]: the ON ERROR mode decides.
// True when the run goes on (the jump to the handler, if any, is set); false with the error in
// [*piErrorCode] when it ends.
bool trapError(ExecuteObject *pEo, uint64_t pc, int *piErrorCode) noexcept;

// Whether a hook that the dispatch loop must call is installed.
inline bool commandHooks(const ExecuteObject *pEo) {
  if (!pEo->HookTable) return false;
  void *const *slots = reinterpret_cast<void *const *>(pEo->HookTable);
  return slots[EXECUTE_HOOK_BEFORE_COMMAND] || slots[EXECUTE_HOOK_AFTER_COMMAND];
}

} // namespace loop

namespace decoded {

// Whether this run uses the decoded form: not when the environment variable ORVELA_PLAIN_EXEC
// is set to anything but "0", nor when the configuration sets "decode" to 0.
bool enabled(ExecuteObject *pEo) noexcept;

// Runs this execution level from ProgramCounter as the general loop would (same commands, same
// steps counted, same errors at the same nodes), on the decoded form.
void run(ExecuteObject *pEo, int *piErrorCode) noexcept;

} // namespace decoded
