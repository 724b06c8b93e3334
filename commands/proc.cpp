// Processes: SLEEP, SYSTEM (start without waiting), EXECUTE (start and wait up to a time limit),
// WAITPID (one look without waiting), KILL, and the placeholders PAUSE and FORK.
#include <climits>

#include "commands/fileio_hooks.h"
#include "commands/fileio_support.h"
#include "orvela/report.h"

using namespace fileio;
namespace fh = fileio_hook;

namespace {

// The command-line argument of SYSTEM and EXECUTE as a name; false when the result is undef or
// an error was raised (then ErrorCode is set).
bool commandLine(ExecuteObject *pEo, uint64_t expression, MortalList *mortals, SegmentBlock &line) {
  Variable *s = nullptr;
  return stringArg(pEo, expression, mortals, &s) == Arg::Value && wholeNameOf(pEo, s, line);
}

} // namespace

extern "C" {

void COMMAND_SLEEP(ExecuteObject *pEo) noexcept {
  Mortals mortals(pEo);
  int64_t seconds = 0;
  if (integerArg(pEo, flow_Argument(pEo, 0), mortals.list(), &seconds) != Arg::Value) return;
  sys_sleep(seconds > LONG_MAX ? LONG_MAX : static_cast<long>(seconds));
}

void COMMAND_PAUSE(ExecuteObject *pEo) noexcept { pEo->ErrorCode = OV_ERR_NOT_IMPLEMENTED; }

void COMMAND_FORK(ExecuteObject *pEo) noexcept {
  pEo->OpResult = nullptr;
  pEo->ErrorCode = OV_ERR_NOT_IMPLEMENTED;
}

// system(command line): the id of the started process, or -1.
void COMMAND_CREATEPROCESS(ExecuteObject *pEo) noexcept {
  Result result(pEo);
  FunctionArgs args(pEo);
  Mortals mortals(pEo);
  SegmentBlock line(pEo);
  if (!commandLine(pEo, args.Next(), mortals.list(), line)) return;
  result.longValue(fh::via_CreateProcess(pEo, line.data()));
}

// execute(command line, time limit, process id variable): the exit code of a program that
// finished in time; otherwise the id goes to the variable and the error is 54.
void COMMAND_CREATEPROCESSEX(ExecuteObject *pEo) noexcept {
  Result result(pEo);
  FunctionArgs args(pEo);
  Mortals mortals(pEo);
  SegmentBlock line(pEo);
  if (!commandLine(pEo, args.Next(), mortals.list(), line)) return;
  int64_t limit = 0;
  if (integerArg(pEo, args.Next(), mortals.list(), &limit) == Arg::Error) return;
  Variable **slot = targetSlot(pEo, args.Next(), mortals.list());
  if (!slot) return;
  unsigned long pid = 0, code = 0;
  const long seconds = limit < 0 || limit > LONG_MAX ? LONG_MAX : static_cast<long>(limit);
  const int r = fh::via_CreateProcessEx(pEo, line.data(), seconds, &pid, &code);
  if (r == FILE_PROCESS_FINISHED) return result.longValue(static_cast<int64_t>(code));
  if (r == FILE_PROCESS_TIMEOUT) {
    if (const int err = storeLong(pEo, slot, static_cast<int64_t>(pid))) return result.error(err);
    return result.error(OV_ERR_TIME_LIMIT);
  }
  if (r < 0) return result.longValue(-1); // no process could be created, as with SYSTEM
  result.error(r);
}

// waitpid(process id, exit code variable): 1 when the process has finished (its exit code
// stored), else 0 (0 stored).
void COMMAND_WAITPID(ExecuteObject *pEo) noexcept {
  Result result(pEo);
  FunctionArgs args(pEo);
  Mortals mortals(pEo);
  int64_t pid = 0;
  const Arg got = integerArg(pEo, args.Next(), mortals.list(), &pid);
  if (got != Arg::Value) return;
  Variable **slot = targetSlot(pEo, args.Next(), mortals.list());
  if (!slot) return;
  unsigned long code = 0;
  const int finished = fh::via_waitpid(pEo, static_cast<long>(pid), &code);
  if (const int err = storeLong(pEo, slot, finished ? static_cast<int64_t>(code) : 0)) return result.error(err);
  result.longValue(finished ? 1 : 0);
}

void COMMAND_KILL(ExecuteObject *pEo) noexcept {
  Result result(pEo);
  FunctionArgs args(pEo);
  Mortals mortals(pEo);
  int64_t pid = 0;
  if (integerArg(pEo, args.Next(), mortals.list(), &pid) == Arg::Error) return;
  result.longValue(fh::via_killproc(pEo, static_cast<long>(pid)) == 0 ? -1 : 0);
}

} // extern "C"
