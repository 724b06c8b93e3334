// Processes: SLEEP, SYSTEM (start without waiting), EXECUTE (start and wait up to a time limit),
// WAITPID (one look without waiting), KILL, and the placeholders PAUSE and FORK.
#include <climits>

#include "commands/fileio_hooks.h"
#include "commands/fileio_support.h"
#include "orvela/report.h"

using namespace fileio;
namespace fh = fileio_hook;

namespace {

// The next argument, the command line of SYSTEM and EXECUTE, as a name; false when it is undef
// or an error was raised.
bool commandLine(Call &c, SegmentBlock &line) {
  Variable *s = c.copiedString();
  return s && wholeNameOf(c, s, line);
}

} // namespace

extern "C" {

void COMMAND_SLEEP(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  std::optional<int64_t> seconds = c.copiedInteger();
  if (seconds) sys_sleep(*seconds > LONG_MAX ? LONG_MAX : static_cast<long>(*seconds));
}

void COMMAND_PAUSE(ExecuteObject *pEo) noexcept { Call(pEo).fail(OV_ERR_NOT_IMPLEMENTED); }
void COMMAND_FORK(ExecuteObject *pEo) noexcept { Call(pEo).fail(OV_ERR_NOT_IMPLEMENTED); }

// system(command line): the id of the started process, or -1.
void COMMAND_CREATEPROCESS(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  SegmentBlock line(pEo);
  if (commandLine(c, line)) c.returnLong(fh::via_CreateProcess(pEo, line.data()));
}

// execute(command line, time limit, process id variable): the exit code of a program that
// finished in time; otherwise the id goes to the variable and the error is 54.
void COMMAND_CREATEPROCESSEX(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  SegmentBlock line(pEo);
  if (!commandLine(c, line)) return;
  const int64_t limit = c.copiedInteger().value_or(0);
  Variable **slot = c.leftValue(0);
  if (!slot) return;
  unsigned long pid = 0, code = 0;
  const long seconds = limit < 0 || limit > LONG_MAX ? LONG_MAX : static_cast<long>(limit);
  const int r = fh::via_CreateProcessEx(pEo, line.data(), seconds, &pid, &code);
  if (r == FILE_PROCESS_FINISHED) return c.returnLong(static_cast<int64_t>(code));
  if (r == FILE_PROCESS_TIMEOUT) {
    storeLong(c, slot, static_cast<int64_t>(pid));
    c.fail(OV_ERR_TIME_LIMIT);
    return;
  }
  if (r < 0) return c.returnLong(-1); // no process could be created, as with SYSTEM
  c.fail(r);
}

// waitpid(process id, exit code variable): 1 when the process has finished (its exit code
// stored), else 0 (0 stored).
void COMMAND_WAITPID(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  std::optional<int64_t> pid = c.copiedInteger();
  if (!pid) return;
  Variable **slot = c.leftValue(0);
  if (!slot) return;
  unsigned long code = 0;
  const int finished = fh::via_waitpid(pEo, static_cast<long>(*pid), &code);
  if (storeLong(c, slot, finished ? static_cast<int64_t>(code) : 0)) c.returnLong(finished ? 1 : 0);
}

void COMMAND_KILL(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  const int64_t pid = c.copiedInteger().value_or(0);
  if (!c.failed()) c.returnLong(fh::via_killproc(pEo, static_cast<long>(pid)) == 0 ? -1 : 0);
}

} // extern "C"
