// Error trapping: the ON ERROR forms and RESUME set ErrorMode, ErrorHandler and ErrorResume, which
// the dispatch loop reads when a command fails; the ERROR statement raises an error, the ERROR
// and ERROR$ functions read the last one. These fields belong to one execution level: the call
// frame saves and clears them around every user-function call. No CommandData slot.
#include <cstring>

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
  pEo->ErrorMode = EXECUTE_ERRMODE_GOTO;
  pEo->ErrorHandler = flow_Argument(pEo, 0);
}

void COMMAND_ONERRORRESUMELABEL(ExecuteObject *pEo) noexcept {
  pEo->ErrorMode = EXECUTE_ERRMODE_RESUME_LABEL;
  pEo->ErrorHandler = flow_Argument(pEo, 0);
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
  pEo->ErrorMode = EXECUTE_ERRMODE_NONE;
  pEo->ErrorHandler = 0;
  pEo->LastError = 0;
  flow_Jump(pEo, flow_Argument(pEo, 0));
}

// ERROR expression: raises the code (0, also for undef, raises nothing).
void COMMAND_CERROR(ExecuteObject *pEo) noexcept {
  Mortals mortals(pEo);
  int err = 0;
  Variable *v = flow_Copy(pEo, flow_Argument(pEo, 0), mortals.list(), &err);
  if (err) {
    pEo->ErrorCode = err;
    return;
  }
  if (!(v = execute_Convert2Long(pEo, v, mortals.list()))) {
    pEo->ErrorCode = OV_ERR_NO_MEMORY;
    return;
  }
  pEo->LastError = v->Value.Long;
  pEo->ErrorCode = v->Value.Long;
  pEo->ModuleErrorText = nullptr; // the program's own error: no module's text belongs to it
}

void COMMAND_ERROR(ExecuteObject *pEo) noexcept {
  Variable *v = memory_NewMortalLong(pEo->Memory, pEo->OpMortals);
  if (!v) {
    pEo->ErrorCode = OV_ERR_NO_MEMORY;
    return;
  }
  v->Value.Long = pEo->LastError;
  pEo->OpResult = v;
}

// ERROR$ or ERROR$(code): the message of the code (the last error without one); for the last
// error, when a module raised it, the module's own text; undef for other codes outside the
// message table.
void COMMAND_ERRORDOLLAR(ExecuteObject *pEo) noexcept {
  MortalList *const result = pEo->OpMortals;
  FunctionArgs args(pEo);
  int64_t code = pEo->LastError;
  if (const uint64_t expression = args.Next()) {
    Mortals mortals(pEo);
    int err = 0;
    Variable *v = flow_Value(pEo, expression, mortals.list(), &err);
    if (err) {
      pEo->ErrorCode = err;
      return;
    }
    if (v) code = execute_GetLongValue(pEo, v);
  }
  const char *text = nullptr;
  if (code > OV_MAX_ERROR_CODE && code == pEo->LastError)
    text = pEo->ModuleErrorText;
  else if (code >= 0 && code <= OV_MAX_ERROR_CODE)
    text = en_error_messages[code];
  if (!text) {
    pEo->OpResult = nullptr;
    return;
  }
  const size_t length = std::strlen(text);
  Variable *s = memory_NewMortalString(pEo->Memory, length, result);
  if (!s) {
    pEo->ErrorCode = OV_ERR_NO_MEMORY;
    return;
  }
  if (length) std::memcpy(s->Value.Bytes, text, length);
  pEo->OpResult = s;
}

} // extern "C"
