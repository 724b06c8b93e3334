// Error trapping: the ON ERROR forms and RESUME set ErrorMode, ErrorHandler and ErrorResume, which
// the dispatch loop reads when a command fails; the ERROR statement raises an error, the ERROR
// and ERROR$ functions read the last one. These fields belong to one execution level: the call
// frame saves and clears them around every user-function call. No CommandData slot.
#include "commands/call.h"
#include "commands/flow_support.h"
#include "orvela/report.h"

namespace {

void resumeAt(ExecuteObject *pEo, bool next) {
  if (!pEo->ErrorResume) {
    pEo->ErrorCode = OV_ERR_NOT_TRAPPED;
    return;
  }
  pEo->LastError = 0;
  flow_Jump(pEo, next ? flow_LineAfter(pEo, pEo->ErrorResume) : pEo->ErrorResume);
}

} // namespace

extern "C" {

void COMMAND_ONERRORGOTO(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  pEo->ErrorMode = EXECUTE_ERRMODE_GOTO;
  pEo->ErrorHandler = c.next();
}

void COMMAND_ONERRORRESUMELABEL(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  pEo->ErrorMode = EXECUTE_ERRMODE_RESUME_LABEL;
  pEo->ErrorHandler = c.next();
}

void COMMAND_ONERRORRESUMENEXT(ExecuteObject *pEo) noexcept { pEo->ErrorMode = EXECUTE_ERRMODE_RESUME_NEXT; }

void COMMAND_ONERRORGOTONULL(ExecuteObject *pEo) noexcept {
  pEo->ErrorMode = EXECUTE_ERRMODE_NONE;
  pEo->ErrorHandler = 0;
}

// RESUME runs the failing command again, RESUME NEXT continues after it.
void COMMAND_RESUME(ExecuteObject *pEo) noexcept { resumeAt(pEo, false); }
void COMMAND_RESUMENEXT(ExecuteObject *pEo) noexcept { resumeAt(pEo, true); }

void COMMAND_RESUMELABEL(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  pEo->ErrorMode = EXECUTE_ERRMODE_NONE;
  pEo->ErrorHandler = 0;
  pEo->LastError = 0;
  flow_Jump(pEo, c.next());
}

// ERROR expression: raises the code (0, also for undef, raises nothing).
void COMMAND_CERROR(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  Variable *v = c.copy();
  if (c.failed()) return;
  if (!(v = execute_Convert2Long(pEo, v, c.mortals()))) {
    c.fail(OV_ERR_NO_MEMORY);
    return;
  }
  // The code is the statement's own error, wider than the call's error word.
  pEo->LastError = v->Value.Long;
  pEo->ErrorCode = v->Value.Long;
  pEo->ModuleErrorText = nullptr; // the program's own error: no module's text belongs to it
}

void COMMAND_ERROR(ExecuteObject *pEo) noexcept { Call(pEo).returnLong(pEo->LastError); }

// ERROR$ or ERROR$(code): the message of the code (the last error without one); for the last
// error, when a module raised it, the module's own text; undef for other codes outside the
// message table.
void COMMAND_ERRORDOLLAR(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  int64_t code = pEo->LastError;
  if (c.more()) {
    Variable *v = c.followed();
    if (c.failed()) return;
    if (v) code = execute_GetLongValue(pEo, v);
  }
  const char *text = nullptr;
  if (code > OV_MAX_ERROR_CODE && code == pEo->LastError)
    text = pEo->ModuleErrorText;
  else if (code >= 0 && code <= OV_MAX_ERROR_CODE)
    text = en_error_messages[code];
  if (text) c.returnText(text);
}

} // extern "C"
