// Where a run's error happened: the command the error left first, followed out through the
// user-function calls it ended, and its file and line in the build's line table.
//
// The dispatch loop leaves ProgramCounter on the command that failed and has counted that
// command in GlobalStepCounter when it returns with an error. A call frame that returns the
// error (execute_CallUserFunction) notes that command before it restores the caller's counter;
// the caller's level knows the note as its own error's when it comes from the command the note
// names as caller and no other command ran in between. An error of the called head itself is
// the caller's.
#include "orvela/execute.h"
#include "orvela/lines.h"
#include "orvela/report.h"
#include "runtime/report_text.h"

namespace {

bool passedOn(const ExecuteObject *pEo) noexcept {
  return pEo->ErrorNode && pEo->ErrorCaller == pEo->ProgramCounter && pEo->ErrorStep + 1 == pEo->GlobalStepCounter;
}

} // namespace

extern "C" {

OV_API void execute_NoteErrorLeaving(ExecuteObject *pEo, uint64_t lStart, uint64_t lCaller) noexcept {
  if (!pEo) return;
  // An error of the head itself (the arguments bound, or the module function a declaration
  // calls) belongs to the call: the caller's command is where it happened.
  if (!passedOn(pEo)) pEo->ErrorNode = pEo->ProgramCounter == lStart ? 0 : pEo->ProgramCounter;
  pEo->ErrorCaller = lCaller;
  pEo->ErrorStep = pEo->GlobalStepCounter;
}

OV_API uint64_t execute_ErrorNode(const ExecuteObject *pEo) noexcept {
  if (!pEo) return 0;
  return passedOn(pEo) ? pEo->ErrorNode : pEo->ProgramCounter;
}

OV_API int execute_ErrorLocation(const ExecuteObject *pEo, const char **ppszFile, int64_t *plLine) noexcept {
  return build_LineOf(pEo ? pEo->Lines : nullptr, execute_ErrorNode(pEo), ppszFile, plLine);
}

OV_API void execute_ReportError(ExecuteObject *pEo, int iErrorCode) noexcept {
  if (!pEo || !iErrorCode || !pEo->ReportFunction) return;
  const char *file = nullptr;
  int64_t line = 0;
  execute_ErrorLocation(pEo, &file, &line);
  const char *module_text = iErrorCode > OV_MAX_ERROR_CODE ? pEo->ModuleErrorText : nullptr;
  report_Write(pEo->ReportFunction, pEo->ReportPointer, file, line, static_cast<unsigned>(iErrorCode), nullptr,
               module_text, &pEo->ReportFlags, pEo->Segment);
}

} // extern "C"
