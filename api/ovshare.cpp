// Sharing with a process object: an interpreter object that lives as long as a multi-threaded
// host, whose execution state is the keeper of the extension modules that the host's programs
// ask to keep loaded, and whose configuration and support table the interpreter objects of the
// host's threads take over. Also the release of an object's preprocessor list.
#include <cstring>

#include "api/ovprogram.h"
#include "orvela/alloc.h"
#include "orvela/dynlolib.h"
#include "orvela/execute.h"
#include "orvela/preproc.h"
#include "orvela/version.h"
#include "orvela/support.h"
#include "orvela/thread.h"

namespace {

constexpr int kFailed = 1;

bool isKeeper(const ExecuteObject *eo) { return eo && eo->ModuleKeeper == eo; }

// The keeper state of a process object: no code, no variables, only a segment for the kept
// module records, the support table and the mutex that guards the kept list.
ExecuteObject *makeKeeper(OvProgram *process) {
  auto *eo = static_cast<ExecuteObject *>(alloc_Alloc(sizeof(ExecuteObject), process->Segment));
  if (!eo) return nullptr;
  std::memset(static_cast<void *>(eo), 0, sizeof *eo);
  if (!(eo->Segment = alloc_InitSegment(process->AllocFunction, process->FreeFunction))) {
    alloc_Free(eo, process->Segment);
    return nullptr;
  }
  orvela_GiveObjectSettings(process, eo);
  eo->SupportTable = nullptr;
  eo->ModuleKeeper = eo;
  thread_InitMutex(&eo->KeeperMutex);
  return eo;
}

} // namespace

extern "C" {

int orvela_InitModuleInterface(OvProgram *pProcess) noexcept {
  if (!pProcess) return kFailed;
  if (!pProcess->Execution) {
    ExecuteObject *eo = makeKeeper(pProcess);
    if (!eo) return kFailed;
    pProcess->Execution = eo;
  }
  return modu_Init(pProcess->Execution, 1) ? kFailed : 0;
}

// Without a process object that has a module interface there is nothing to take over: 1.
int orvela_InheritModuleInterface(OvProgram *pProgram, OvProgram *pProcess) noexcept {
  if (!pProgram || !pProcess || !pProcess->Execution) return kFailed;
  pProgram->InheritedSupportTable = pProcess->Execution->SupportTable;
  return 0;
}

int orvela_InheritExecuteObject(OvProgram *pProgram, OvProgram *pProcess) noexcept {
  if (!pProgram || !pProcess || !pProcess->Execution) return kFailed;
  pProgram->ModuleKeeper = pProcess->Execution;
  return 0;
}

int orvela_SetProcessOvObject(OvProgram *pProgram, OvProgram *pProcess) noexcept {
  if (int r = orvela_InheritConfiguration(pProgram, pProcess)) return r;
  if (int r = orvela_InheritModuleInterface(pProgram, pProcess)) return r;
  return orvela_InheritExecuteObject(pProgram, pProcess);
}

// Every kept module is shut down with "shutmodu"; a library whose module agrees (0) is released.
// The records leave the keeper, so that a module is never shut down twice and destroying the
// process object finds nothing left to finish.
int orvela_ShutdownMtModules(OvProgram *pProcess) noexcept {
  ExecuteObject *keeper = pProcess ? pProcess->Execution : nullptr;
  if (!isKeeper(keeper)) return 0;
  thread_LockMutex(&keeper->KeeperMutex);
  auto *rec = static_cast<ModuleRecord *>(keeper->ModuleList);
  keeper->ModuleList = nullptr;
  while (rec) {
    ModuleRecord *next = rec->NextModule;
    if (modu_ShutdownModule(keeper, rec) == 0 && !rec->ModuleStatic && rec->ModuleHandle)
      dynlolib_FreeLibrary(rec->ModuleHandle);
    alloc_Free(rec->ModuleName, keeper->Segment);
    alloc_Free(rec, keeper->Segment);
    rec = next;
  }
  thread_UnlockMutex(&keeper->KeeperMutex);
  return 0;
}

void orvela_PurgePreprocessorMemory(OvProgram *pProgram) noexcept {
  PreprocessorList *list = pProgram ? pProgram->Preprocessors : nullptr;
  if (!list) return;
  ipreproc_PurgePreprocessorMemory(list);
  alloc_Free(list, pProgram->Segment);
  pProgram->Preprocessors = nullptr;
}

} // extern "C"

void orvela_GiveObjectSettings(const OvProgram *pProgram, ExecuteObject *pEo) noexcept {
  pEo->AllocFunction = pProgram->AllocFunction;
  pEo->FreeFunction = pProgram->FreeFunction;
  pEo->ReportPointer = pProgram->ReportPointer;
  pEo->ReportFunction = pProgram->ReportFunction;
  pEo->ReportFlags = pProgram->ReportFlags;
  pEo->Configuration = pProgram->Configuration;
  build_MagicCode(&pEo->VersionInfo);
}

// The keeper's own end, before its segment goes: what is still kept is shut down, then the mutex
// is finished.
void orvela_FinishKeeper(OvProgram *pProcess) noexcept {
  if (!pProcess || !isKeeper(pProcess->Execution)) return;
  orvela_ShutdownMtModules(pProcess);
  thread_FinishMutex(&pProcess->Execution->KeeperMutex);
}
