// The hook table: the default hooks that stand between the built-in file, directory, network and
// process commands and the operating-system layer, with the access check an embedder may replace,
// and the call of a BASIC function on behalf of native code.
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "orvela/report.h"
#include "orvela/support.h"
#include "exec/frame.h"
#include "modules/exec_support.h"

// The executor reads its hooks by slot (execute_Hook): each is the field of its slot.
#define OV_EXEC_HOOK(slot, type, field, constant)                                     \
  static_assert(offsetof(HookTable, field) == (slot) * sizeof(void *) &&              \
                    std::is_same_v<decltype(HookTable::field), ExecuteHookType<slot>::Type>, \
                #field);
#include "orvela/hooks.def"

namespace {

// The access mask the run's check grants for [name]; the default check when there is no table.
int access(ExecuteObject *pEo, const char *name) {
  // A missing execute object, a missing table and an empty field all end in the same answer, both
  // bits set.
  HookTable *t = pEo ? pEo->HookTable : nullptr;
  if (t && t->hook_file_access) return t->hook_file_access(pEo, name);
  return HOOK_ACCESS_READ | HOOK_ACCESS_WRITE;
}

// The mask is cut down to the read bit, and what is left converts to true when it is not zero.
bool mayRead(ExecuteObject *pEo, const char *name) { return access(pEo, name) & HOOK_ACCESS_READ; }

} // namespace

extern "C" {

// This is the default that hook_Init puts in the table. It grants both bits for whatever name it
// gets, so a restriction takes effect only once an embedder puts another function in the field.
OV_API int hook_file_access(ExecuteObject *, const char *) noexcept { return HOOK_ACCESS_READ | HOOK_ACCESS_WRITE; }

OV_API FILE *hook_fopen(ExecuteObject *pEo, const char *pszFileName, const char *pszOpenMode) noexcept {
  if (!pszFileName || !pszOpenMode) return nullptr;
  int needed = 0;
  // The first letter of the mode picks the bit that the check must grant: "rb" asks for read, "ab"
  // and "w" ask for write. A mode starting with another letter is refused before the check is
  // called.
  if (pszOpenMode[0] == 'r') needed = HOOK_ACCESS_READ;
  else if (pszOpenMode[0] == 'a' || pszOpenMode[0] == 'w') needed = HOOK_ACCESS_WRITE;
  else return nullptr;
  // A refusal looks to the caller like a failed open: both give a null stream.
  if (!(access(pEo, pszFileName) & needed)) return nullptr;
  return file_fopen(pszFileName, pszOpenMode);
}

OV_API int hook_fclose(ExecuteObject *, FILE *fp) noexcept { return file_fclose(fp); }

// A refused file gives -1 rather than 0, so that it cannot be taken for an empty file.
OV_API long hook_size(ExecuteObject *pEo, char *pszFileName) noexcept {
  return mayRead(pEo, pszFileName) ? file_size(pszFileName) : -1;
}
// For the three time hooks a refusal is reported as time 0.
OV_API long hook_time_accessed(ExecuteObject *pEo, char *pszFileName) noexcept {
  return mayRead(pEo, pszFileName) ? file_time_accessed(pszFileName) : 0;
}
OV_API long hook_time_modified(ExecuteObject *pEo, char *pszFileName) noexcept {
  return mayRead(pEo, pszFileName) ? file_time_modified(pszFileName) : 0;
}
OV_API long hook_time_created(ExecuteObject *pEo, char *pszFileName) noexcept {
  return mayRead(pEo, pszFileName) ? file_time_created(pszFileName) : 0;
}
// A refused name answers 0 here and in the next two hooks, so the program sees it as not a
// directory, not a regular file and not existing.
OV_API int hook_isdir(ExecuteObject *pEo, char *pszFileName) noexcept {
  return mayRead(pEo, pszFileName) ? file_isdir(pszFileName) : 0;
}
OV_API int hook_isreg(ExecuteObject *pEo, char *pszFileName) noexcept {
  return mayRead(pEo, pszFileName) ? file_isreg(pszFileName) : 0;
}
OV_API int hook_exists(ExecuteObject *pEo, char *pszFileName) noexcept {
  return mayRead(pEo, pszFileName) ? file_exists(pszFileName) : 0;
}

// The stream hooks work on a file that is already open, so they ask for no access mask; hook_fopen
// does that by name. The execute object stays in the signature, though unused here, because a
// replacement in the same table field may need it.
OV_API int hook_truncate(ExecuteObject *, FILE *fp, long lNewFileSize) noexcept { return file_truncate(fp, lNewFileSize); }
OV_API int hook_fgetc(ExecuteObject *, FILE *fp) noexcept { return file_fgetc(fp); }
OV_API int hook_ferror(ExecuteObject *, FILE *fp) noexcept { return file_ferror(fp); }
OV_API long hook_fread(ExecuteObject *, void *pBuffer, long lSize, long lCount, FILE *fp) noexcept {
  return file_fread(pBuffer, lSize, lCount, fp);
}
OV_API void hook_setmode(ExecuteObject *, FILE *fp, int mode) noexcept { file_setmode(fp, mode); }
OV_API void hook_binmode(ExecuteObject *, FILE *fp) noexcept { file_binmode(fp); }
OV_API void hook_textmode(ExecuteObject *, FILE *fp) noexcept { file_textmode(fp); }
OV_API long hook_fwrite(ExecuteObject *, const void *pBuffer, long lSize, long lCount, FILE *fp) noexcept {
  return file_fwrite(pBuffer, lSize, lCount, fp);
}
OV_API int hook_fputc(ExecuteObject *, int c, FILE *fp) noexcept { return file_fputc(c, fp); }
OV_API int hook_flock(ExecuteObject *, FILE *fp, int iLockType) noexcept { return file_flock(fp, iLockType); }
OV_API int hook_lock(ExecuteObject *, FILE *fp, int iLockType, long lStart, long lLength) noexcept {
  return file_lock(fp, iLockType, lStart, lLength);
}
OV_API int hook_feof(ExecuteObject *, FILE *fp) noexcept { return file_feof(fp); }
OV_API int hook_mkdir(ExecuteObject *, char *pszDirectoryName) noexcept { return file_mkdir(pszDirectoryName); }
OV_API int hook_rmdir(ExecuteObject *, char *pszDirectoryName) noexcept { return file_rmdir(pszDirectoryName); }
OV_API int hook_remove(ExecuteObject *pEo, char *pszFileName) noexcept {
  return mayRead(pEo, pszFileName) ? file_remove(pszFileName) : -1;
}
OV_API int hook_deltree(ExecuteObject *pEo, char *pszDirectoryName) noexcept {
  return mayRead(pEo, pszDirectoryName) ? file_deltree(pszDirectoryName) : -1;
}
OV_API int hook_MakeDirectory(ExecuteObject *pEo, char *pszDirectoryName) noexcept {
  return mayRead(pEo, pszDirectoryName) ? file_MakeDirectory(pszDirectoryName) : -1;
}
OV_API DIR *hook_opendir(ExecuteObject *, const char *pszDirectoryName, void *pIgnored) noexcept {
  return file_opendir(pszDirectoryName, pIgnored);
}
OV_API struct dirent *hook_readdir(ExecuteObject *, DIR *pDirectory) noexcept { return file_readdir(pDirectory); }
OV_API int hook_closedir(ExecuteObject *, DIR *pDirectory) noexcept { return file_closedir(pDirectory); }
OV_API long hook_sleep(ExecuteObject *, long lSeconds) noexcept { return sys_sleep(lSeconds); }
OV_API int hook_curdir(ExecuteObject *, char *pszBuffer, long cbBuffer) noexcept { return file_curdir(pszBuffer, cbBuffer); }
OV_API int hook_chdir(ExecuteObject *, const char *pszDirectoryName) noexcept { return file_chdir(pszDirectoryName); }
// This hook and the three time setters report a refusal with an error code of their own, so the
// caller can tell which attribute was not set.
OV_API int hook_chown(ExecuteObject *pEo, const char *pszFileName, const char *pszOwner) noexcept {
  return mayRead(pEo, pszFileName) ? file_chown(pszFileName, pszOwner) : OV_ERR_CHOWN;
}
OV_API int hook_SetCreateTime(ExecuteObject *pEo, const char *pszFileName, long lTime) noexcept {
  return mayRead(pEo, pszFileName) ? file_SetCreateTime(pszFileName, lTime) : OV_ERR_CREATE_TIME;
}
OV_API int hook_SetModifyTime(ExecuteObject *pEo, const char *pszFileName, long lTime) noexcept {
  return mayRead(pEo, pszFileName) ? file_SetModifyTime(pszFileName, lTime) : OV_ERR_MODIFY_TIME;
}
OV_API int hook_SetAccessTime(ExecuteObject *pEo, const char *pszFileName, long lTime) noexcept {
  return mayRead(pEo, pszFileName) ? file_SetAccessTime(pszFileName, lTime) : OV_ERR_ACCESS_TIME;
}
OV_API int hook_gethostname(ExecuteObject *, char *pszBuffer, long cbBuffer) noexcept {
  return file_gethostname(pszBuffer, cbBuffer);
}
OV_API int hook_gethost(ExecuteObject *, const char *pszHost, struct hostent *pHost) noexcept {
  return file_gethost(pszHost, pHost);
}
// The socket hooks have no file name to check and hand their arguments and results through
// unchanged. An embedder that wants other behaviour replaces the table fields.
OV_API int hook_tcpconnect(ExecuteObject *, int *pSocket, const char *pszRemoteSocket) noexcept {
  return file_tcpconnect(pSocket, pszRemoteSocket);
}
OV_API long hook_tcpsend(ExecuteObject *, int sClient, const void *pBuffer, long cbBuffer, int iFlags) noexcept {
  return file_tcpsend(sClient, pBuffer, cbBuffer, iFlags);
}
OV_API long hook_tcprecv(ExecuteObject *, int sClient, void *pBuffer, long cbBuffer, int iFlags) noexcept {
  return file_tcprecv(sClient, pBuffer, cbBuffer, iFlags);
}
OV_API int hook_tcpclose(ExecuteObject *, int sClient) noexcept { return file_tcpclose(sClient); }
OV_API int hook_killproc(ExecuteObject *, long lPid) noexcept { return file_killproc(lPid); }
OV_API int hook_getowner(ExecuteObject *, const char *pszFileName, char *pszOwnerBuffer, long cbOwnerBuffer) noexcept {
  return file_getowner(pszFileName, pszOwnerBuffer, cbOwnerBuffer);
}
OV_API char *hook_fcrypt(ExecuteObject *, const char *pszKey, const char *pszSalt, char *pszResult) noexcept {
  return file_fcrypt(pszKey, pszSalt, pszResult);
}
OV_API long hook_CreateProcess(ExecuteObject *, const char *pszCommandLine) noexcept {
  return file_CreateProcess(pszCommandLine);
}
OV_API int hook_CreateProcessEx(ExecuteObject *, const char *pszCommandLine, long lTimeOut, unsigned long *plPid,
                                unsigned long *plExitCode) noexcept {
  return file_CreateProcessEx(pszCommandLine, lTimeOut, plPid, plExitCode);
}
OV_API int hook_waitpid(ExecuteObject *, long lPid, unsigned long *plExitCode) noexcept {
  return file_waitpid(lPid, plExitCode);
}

// Runs a BASIC function from native code by doing the work of its head here: it reads the local
// and parameter counts from the head's nodes, makes the locals, copies the arguments into the
// first of them and then executes the body. On success or failure of the run the result goes to
// the caller through ppResult, or is released when ppResult is null.
OV_API int hook_CallOrvelaFunction(ExecuteObject *pEo, uint64_t lStartNode, Variable **pArgv, long iArgc,
                                   Variable **ppResult) noexcept {
  // Cleared before the first check, so that each early return leaves the caller with a null result
  // instead of an old pointer.
  if (ppResult) *ppResult = nullptr;
  if (!pEo) return OV_ERR_NO_USER_FUNCTION;
  // Node numbers count from 1 and 0 means no node, so node n is CommandArray[n - 1] and NodeCount
  // itself is still valid.
  if (lStartNode == 0 || lStartNode > pEo->NodeCount) return OV_ERR_NO_USER_FUNCTION;
  // The caller's frame, restored on every return.
  frame::Call call(pEo, frame::Call::kStopRestored);
  // The depth is tested after the frame object exists, so this return restores the caller's frame
  // too.
  if (frame::tooDeep(pEo)) return OV_ERR_TOO_DEEP;
  frame::start(pEo, lStartNode);
  // The head is not run here: the body starts with the call word clear, as after a head.
  pEo->FunctionCallFlag = 0;
  // The function must not see the caller's locals; with a local count of 0 this stays null for the
  // whole run.
  pEo->LocalVariables = nullptr;

  // The head command's first argument is the local count, its second the parameter count.
  const CodeNode *list = &pEo->CommandArray[lStartNode - 1];
  // Word1 of the list node leads to the head command and Word2 to what follows it. A start node of
  // another kind gives 0 and is refused on the next line.
  const uint64_t head = list->OpCode == NODE_LIST ? list->Word1.Node : 0;
  if (!head || head > pEo->NodeCount) return OV_ERR_NO_USER_FUNCTION;
  const CodeNode *command = &pEo->CommandArray[head - 1];
  const int64_t locals = static_cast<int64_t>(command->Word2.Node);
  int64_t formals = 0;
  const uint64_t second = command->Word1.Node;
  // Without an argument node in second place the parameter count stays 0, and the arguments passed
  // in are ignored.
  if (second && second <= pEo->NodeCount && pEo->CommandArray[second - 1].OpCode == NODE_ARG)
    formals = static_cast<int64_t>(pEo->CommandArray[second - 1].Word2.Node);
  pEo->LocalVariableCount = locals;
  if (locals > 0) {
    // The array has the bounds 1 to locals, while Elements is indexed from 0: local 1 is
    // Elements[0].
    if (!(pEo->LocalVariables = memory_NewArray(pEo->Memory, 1, locals))) return OV_ERR_NO_MEMORY;
    // The smallest of the three counts wins. With 3 arguments, 2 parameters and 5 locals, only
    // Elements[0] and Elements[1] are filled; the surplus argument is dropped, and a missing one
    // leaves its local as the new array had it.
    for (long i = 0; i < iArgc && i < formals && i < locals; ++i) {
      int err = 0;
      // Arguments go in as copies, so an assignment to a parameter inside the function does not
      // change the variable in pArgv. A null argument stays null, which is the undefined value.
      Variable *copy = pArgv[i] ? memory_DupVar(pEo->Memory, pArgv[i], nullptr, &err) : nullptr;
      if (err) return err;
      if (copy) memory_Immortalize(copy, nullptr);
      pEo->LocalVariables->Value.Elements[i] = copy;
    }
  }
  ++pEo->FunctionLevel;
  // Starting here rather than at the list node keeps the head from running a second time over the
  // locals just filled.
  pEo->ProgramCounter = list->Word2.Node; // the function's first command after its head
  int err = 0;
  execute_Execute_r(pEo, &err);
  // The result has to be taken while the call object still lives, because its destructor puts the
  // caller's frame back when this function returns.
  Variable *result = call.takeResult();
  if (ppResult)
    *ppResult = result;
  else if (result)
    memory_ReleaseVariable(pEo->Memory, result);
  // The error of the run is returned after the result was dealt with, so a nonzero code does not
  // by itself mean that ppResult is null.
  return err;
}

// The new table is handed out through ppHookTable alone, which is written last: when the
// allocation fails, the caller's pointer keeps its old value.
OV_API int hook_Init(ExecuteObject *pEo, HookTable **ppHookTable) noexcept {
  if (!pEo || !ppHookTable) return OV_ERR_NO_MEMORY;
  auto *t = static_cast<HookTable *>(alloc_Alloc(sizeof(HookTable), pEo->Segment));
  if (!t) return OV_ERR_NO_MEMORY;
  // Fields that get no default below must read as null, since access and execute_Hook take null to
  // mean that nothing is installed.
  std::memset(static_cast<void *>(t), 0, sizeof *t);
// Each entry of the list becomes one assignment by pasting its name: file_access turns into
// t->hook_file_access = hook_file_access. A new entry therefore needs both a field and a function
// of that name, or the build fails.
#define OV_HOOK(slot, result, name, parameters, arguments) t->hook_##name = hook_##name;
#include "orvela/hooks.def"
  *ppHookTable = t;
  return 0;
}

} // extern "C"
