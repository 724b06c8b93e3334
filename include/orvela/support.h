/* The module interface: the support table handed to extension modules, the hook table through
   which the built-in commands reach the operating system, the module loader, the argument
   unpacker of module functions and handle arrays.

   A module is a shared library. The loader looks up the entry points "versmodu", "bootmodu",
   "automodu", "finimodu", "keepmodu", "shutmodu" and "emsgmodu" (all optional, typed below);
   every other exported function is a module function that BASIC programs bind with
   DECLARE SUB name ALIAS "function" LIB "module" (modu_SubFunction) or DECLARE COMMAND
   (modu_CommandFunction). A module reaches the interpreter only through the support table:

       Variable *v = SUPPORT_FUNCTION(pSt, memory_NewMortalLong)(pEo->Memory, pEo->OpMortals);

   SUPPORT_FUNCTION needs only the declaration of the function (this header includes them), not
   its definition, so modules link against nothing of the interpreter. */
#ifndef ORVELA_SUPPORT_H
#define ORVELA_SUPPORT_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "orvela/ovapi.h"
#include "orvela/alloc.h"
#include "orvela/config.h"
#include "orvela/dynlolib.h"
#include "orvela/execute.h"
#include "orvela/filesys.h"
#include "orvela/match.h"
#include "orvela/md5.h"
#include "orvela/options.h"
#include "orvela/sym.h"
#include "orvela/thread.h"
#include "orvela/variable.h"

OV_BEGIN_DECLS

/* The module interface version: "versmodu" is called with it and accepts by returning it. */
#define MODULE_INTERFACE_VERSION 11

/* ---- the support table ---- */

#define SUPPORT_SLOT_COUNT 183 /* slot 0 holds the ExecuteObject, 1 to 182 functions */

typedef void (*SupportFunction)(void);

/* One pointer-sized slot. */
typedef union SupportSlot {
  void *Object;
  SupportFunction Function;
} SupportSlot;

typedef struct SupportTable {
  SupportSlot Slots[SUPPORT_SLOT_COUNT];
} SupportTable;

/* Slot numbers; the order is the binary interface with compiled modules and never changes.
   Slots 42 to 44 are reserved and hold none. */
enum SupportSlotNumber {
  SUPPORT_SLOT_alloc_Alloc = 1,
  SUPPORT_SLOT_alloc_Free = 2,
  SUPPORT_SLOT_memory_NewMortalString = 3,
  SUPPORT_SLOT_memory_NewMortalLong = 4,
  SUPPORT_SLOT_memory_NewMortalRef = 5,
  SUPPORT_SLOT_memory_NewMortalDouble = 6,
  SUPPORT_SLOT_memory_NewMortalArray = 7,
  SUPPORT_SLOT_memory_NewString = 8,
  SUPPORT_SLOT_memory_NewLong = 9,
  SUPPORT_SLOT_memory_NewRef = 10,
  SUPPORT_SLOT_memory_NewDouble = 11,
  SUPPORT_SLOT_memory_NewArray = 12,
  SUPPORT_SLOT_memory_ReleaseVariable = 13,
  SUPPORT_SLOT_memory_SetRef = 14,
  SUPPORT_SLOT_cft_GetString = 15,
  SUPPORT_SLOT_cft_FindNode = 16,
  SUPPORT_SLOT_cft_GetEx = 17,
  SUPPORT_SLOT_cft_EnumFirst = 18,
  SUPPORT_SLOT_cft_EnumNext = 19,
  SUPPORT_SLOT_cft_GetKey = 20,
  SUPPORT_SLOT_sym_NewSymbolTable = 21,
  SUPPORT_SLOT_sym_FreeSymbolTable = 22,
  SUPPORT_SLOT_sym_TraverseSymbolTable = 23,
  SUPPORT_SLOT_sym_LookupSymbol = 24,
  SUPPORT_SLOT_sym_DeleteSymbol = 25,
  SUPPORT_SLOT_dynlolib_LoadLibrary = 26,
  SUPPORT_SLOT_dynlolib_FreeLibrary = 27,
  SUPPORT_SLOT_dynlolib_GetFunctionByName = 28,
  SUPPORT_SLOT_file_fopen = 29,
  SUPPORT_SLOT_file_fclose = 30,
  SUPPORT_SLOT_file_size = 31,
  SUPPORT_SLOT_file_time_accessed = 32,
  SUPPORT_SLOT_file_time_modified = 33,
  SUPPORT_SLOT_file_time_created = 34,
  SUPPORT_SLOT_file_isdir = 35,
  SUPPORT_SLOT_file_isreg = 36,
  SUPPORT_SLOT_file_exists = 37,
  SUPPORT_SLOT_file_truncate = 38,
  SUPPORT_SLOT_file_fgetc = 39,
  SUPPORT_SLOT_file_fread = 40,
  SUPPORT_SLOT_file_fwrite = 41,
  SUPPORT_SLOT_reserved42 = 42,
  SUPPORT_SLOT_reserved43 = 43,
  SUPPORT_SLOT_reserved44 = 44,
  SUPPORT_SLOT_file_ferror = 45,
  SUPPORT_SLOT_file_fputc = 46,
  SUPPORT_SLOT_file_flock = 47,
  SUPPORT_SLOT_file_lock = 48,
  SUPPORT_SLOT_file_feof = 49,
  SUPPORT_SLOT_file_mkdir = 50,
  SUPPORT_SLOT_file_rmdir = 51,
  SUPPORT_SLOT_file_remove = 52,
  SUPPORT_SLOT_file_deltree = 53,
  SUPPORT_SLOT_file_MakeDirectory = 54,
  SUPPORT_SLOT_file_opendir = 55,
  SUPPORT_SLOT_file_readdir = 56,
  SUPPORT_SLOT_file_closedir = 57,
  SUPPORT_SLOT_options_Get = 58,
  SUPPORT_SLOT_options_Set = 59,
  SUPPORT_SLOT_options_Reset = 60,
  SUPPORT_SLOT_execute_Convert2String = 61,
  SUPPORT_SLOT_execute_Convert2LongS = 62,
  SUPPORT_SLOT_execute_Convert2DoubleS = 63,
  SUPPORT_SLOT_execute_IsStringInteger = 64,
  SUPPORT_SLOT_execute_GetDoubleValue = 65,
  SUPPORT_SLOT_execute_GetLongValue = 66,
  SUPPORT_SLOT_modu_Init = 67,
  SUPPORT_SLOT_modu_LoadModule = 68,
  SUPPORT_SLOT_modu_GetFunctionByName = 69,
  SUPPORT_SLOT_modu_UnloadAllModules = 70,
  SUPPORT_SLOT_modu_UnloadModule = 71,
  SUPPORT_SLOT_sys_sleep = 72,
  SUPPORT_SLOT_file_curdir = 73,
  SUPPORT_SLOT_file_chdir = 74,
  SUPPORT_SLOT_file_chown = 75,
  SUPPORT_SLOT_file_SetCreateTime = 76,
  SUPPORT_SLOT_file_SetModifyTime = 77,
  SUPPORT_SLOT_file_SetAccessTime = 78,
  SUPPORT_SLOT_file_gethostname = 79,
  SUPPORT_SLOT_file_gethost = 80,
  SUPPORT_SLOT_file_tcpconnect = 81,
  SUPPORT_SLOT_file_tcpsend = 82,
  SUPPORT_SLOT_file_tcprecv = 83,
  SUPPORT_SLOT_file_tcpclose = 84,
  SUPPORT_SLOT_file_killproc = 85,
  SUPPORT_SLOT_file_getowner = 86,
  SUPPORT_SLOT_file_fcrypt = 87,
  SUPPORT_SLOT_MD5Init = 88,
  SUPPORT_SLOT_MD5Update = 89,
  SUPPORT_SLOT_MD5Final = 90,
  SUPPORT_SLOT_file_CreateProcess = 91,
  SUPPORT_SLOT_execute_CopyCommandTable = 92,
  SUPPORT_SLOT_execute_GetCommandByName = 93,
  SUPPORT_SLOT_memory_DupMortalize = 94,
  SUPPORT_SLOT_execute_Evaluate = 95,
  SUPPORT_SLOT_execute_LeftValue = 96,
  SUPPORT_SLOT_memory_Immortalize = 97,
  SUPPORT_SLOT_memory_ReleaseMortals = 98,
  SUPPORT_SLOT_execute_DereferenceS = 99,
  SUPPORT_SLOT_match_index = 100,
  SUPPORT_SLOT_match_InitSets = 101,
  SUPPORT_SLOT_match_ModifySet = 102,
  SUPPORT_SLOT_match_match = 103,
  SUPPORT_SLOT_match_count = 104,
  SUPPORT_SLOT_match_parameter = 105,
  SUPPORT_SLOT_match_size = 106,
  SUPPORT_SLOT_thread_CreateThread = 107,
  SUPPORT_SLOT_thread_ExitThread = 108,
  SUPPORT_SLOT_thread_InitMutex = 109,
  SUPPORT_SLOT_thread_FinishMutex = 110,
  SUPPORT_SLOT_thread_LockMutex = 111,
  SUPPORT_SLOT_thread_UnlockMutex = 112,
  SUPPORT_SLOT_shared_InitLock = 113,
  SUPPORT_SLOT_shared_FinishLock = 114,
  SUPPORT_SLOT_shared_LockRead = 115,
  SUPPORT_SLOT_shared_LockWrite = 116,
  SUPPORT_SLOT_shared_UnlockRead = 117,
  SUPPORT_SLOT_shared_UnlockWrite = 118,
  SUPPORT_SLOT_orvela_new = 119,
  SUPPORT_SLOT_orvela_destroy = 120,
  SUPPORT_SLOT_orvela_NewOvData = 121,
  SUPPORT_SLOT_orvela_NewOvLong = 122,
  SUPPORT_SLOT_orvela_NewOvDouble = 123,
  SUPPORT_SLOT_orvela_NewOvUndef = 124,
  SUPPORT_SLOT_orvela_NewOvString = 125,
  SUPPORT_SLOT_orvela_NewOvBytes = 126,
  SUPPORT_SLOT_orvela_DestroyOvData = 127,
  SUPPORT_SLOT_orvela_PurgeReaderMemory = 128,
  SUPPORT_SLOT_orvela_PurgeLexerMemory = 129,
  SUPPORT_SLOT_orvela_PurgeSyntaxerMemory = 130,
  SUPPORT_SLOT_orvela_PurgeBuilderMemory = 131,
  SUPPORT_SLOT_orvela_PurgeExecuteMemory = 132,
  SUPPORT_SLOT_orvela_SetFileName = 133,
  SUPPORT_SLOT_orvela_LoadConfiguration = 134,
  SUPPORT_SLOT_orvela_InheritConfiguration = 135,
  SUPPORT_SLOT_orvela_SetCgiFlag = 136,
  SUPPORT_SLOT_orvela_SetReportFunction = 137,
  SUPPORT_SLOT_orvela_SetReportPointer = 138,
  SUPPORT_SLOT_orvela_SetStdin = 139,
  SUPPORT_SLOT_orvela_SetStdout = 140,
  SUPPORT_SLOT_orvela_SetEmbedPointer = 141,
  SUPPORT_SLOT_orvela_SetEnvironment = 142,
  SUPPORT_SLOT_orvela_LoadBinaryProgram = 143,
  SUPPORT_SLOT_orvela_InheritBinaryProgram = 144,
  SUPPORT_SLOT_orvela_ReadSource = 145,
  SUPPORT_SLOT_orvela_DoLexicalAnalysis = 146,
  SUPPORT_SLOT_orvela_DoSyntaxAnalysis = 147,
  SUPPORT_SLOT_orvela_BuildCode = 148,
  SUPPORT_SLOT_orvela_IsFileBinaryFormat = 149,
  SUPPORT_SLOT_orvela_GetCacheFileName = 150,
  SUPPORT_SLOT_orvela_UseCacheFile = 151,
  SUPPORT_SLOT_orvela_SaveCacheFile = 152,
  SUPPORT_SLOT_orvela_RunExternalPreprocessor = 153,
  SUPPORT_SLOT_orvela_SaveCode = 154,
  SUPPORT_SLOT_orvela_SaveCCode = 155,
  SUPPORT_SLOT_orvela_LoadSourceProgram = 156,
  SUPPORT_SLOT_orvela_Run = 157,
  SUPPORT_SLOT_orvela_NoRun = 158,
  SUPPORT_SLOT_orvela_ResetVariables = 159,
  SUPPORT_SLOT_orvela_Call = 160,
  SUPPORT_SLOT_orvela_CallArg = 161,
  SUPPORT_SLOT_orvela_DestroyOvArgs = 162,
  SUPPORT_SLOT_orvela_NewOvArgs = 163,
  SUPPORT_SLOT_orvela_CallArgEx = 164,
  SUPPORT_SLOT_orvela_LookupFunctionByName = 165,
  SUPPORT_SLOT_orvela_LookupVariableByName = 166,
  SUPPORT_SLOT_orvela_GetVariableType = 167,
  SUPPORT_SLOT_orvela_GetVariable = 168,
  SUPPORT_SLOT_orvela_SetVariable = 169,
  SUPPORT_SLOT_log_state = 170,
  SUPPORT_SLOT_log_init = 171,
  SUPPORT_SLOT_log_printf = 172,
  SUPPORT_SLOT_log_shutdown = 173,
  SUPPORT_SLOT_handle_GetHandle = 174,
  SUPPORT_SLOT_handle_GetPointer = 175,
  SUPPORT_SLOT_handle_FreeHandle = 176,
  SUPPORT_SLOT_handle_DestroyHandleArray = 177,
  SUPPORT_SLOT_basext_GetArgsF = 178,
  SUPPORT_SLOT_alloc_InitSegment = 179,
  SUPPORT_SLOT_alloc_SegmentLimit = 180,
  SUPPORT_SLOT_alloc_FreeSegment = 181,
  SUPPORT_SLOT_alloc_FinishSegment = 182,
  SUPPORT_SLOT_LAST = 182
};

/* The function of a slot, typed as the function [name] is declared (GNU C and C++). */
#if defined(__cplusplus)
#define SUPPORT_FUNCTION(pSt, name) (reinterpret_cast<decltype(&name)>((pSt)->Slots[SUPPORT_SLOT_##name].Function))
#else
#define SUPPORT_FUNCTION(pSt, name) ((__typeof__(&name))((pSt)->Slots[SUPPORT_SLOT_##name].Function))
#endif
/* The run that owns the table. */
#define SUPPORT_EXECUTE_OBJECT(pSt) ((struct ExecuteObject *)(pSt)->Slots[0].Object)

/* ---- module records and entry points ---- */

/* One loaded (or statically linked) module of a run, in ExecuteObject.ModuleList. */
typedef struct ModuleRecord {
  char *ModuleName;     /* the name the module was requested under (a private copy) */
  void *ModuleHandle;   /* library handle, or the function table of a static module; none: detached */
  void *ModulePointer;  /* the module's own data; its address goes to every entry point */
  int32_t ModuleActive; /* 1 while the loader or a module function call is inside the module */
  int32_t ModuleStatic; /* 1 for a statically linked module */
  struct ModuleRecord *NextModule;
  int32_t ModuleLoadError; /* the error of a refused version check or boot: later requests get it */
} ModuleRecord;

/* A function table of a statically linked module, ended by a pair whose name is none. */
typedef struct StaticModuleFunction {
  const char *FunctionName;
  void *Function;
} StaticModuleFunction;

/* The statically linked modules, ended by a pair whose name is none. */
typedef struct StaticModuleEntry {
  const char *ModuleName;
  const StaticModuleFunction *FunctionTable;
} StaticModuleEntry;

/* The table of statically linked modules that the loader searches. The engine's own table holds
   only the end marker; an executable with modules compiled in points this at its own table
   before the first run. */
OV_API extern const StaticModuleEntry *StaticallyLinkedModules;

/* "versmodu": (11, build variation text, &ModulePointer) -> 0 failed, 11 accepted, other: the
   interface version the module wants. */
typedef int (*modu_VersionFunction)(int iVersion, char *pszVariation, void **ppModuleInternal);
/* "bootmodu", "finimodu": (support table, &ModulePointer, none, none) -> 0 or an error code. */
typedef int (*modu_BootFunction)(SupportTable *pSt, void **ppModuleInternal, void *pReserved1, void *pReserved2);
typedef int (*modu_FinishFunction)(SupportTable *pSt, void **ppModuleInternal, void *pReserved1, void *pReserved2);
/* "automodu": may store the address of [pszFunction] into [*ppFunction]; its result is the
   lookup's result. */
typedef int (*modu_AutoFunction)(SupportTable *pSt, void **ppModuleInternal, const char *pszFunction,
                                 void **ppFunction);
/* "keepmodu": 0 keeps the library loaded after "finimodu". */
typedef int (*modu_KeepFunction)(void);
/* "shutmodu": (support table, none, none, none) -> 0 when the library may be released. */
typedef int (*modu_ShutdownFunction)(SupportTable *pSt, void *pReserved1, void *pReserved2, void *pReserved3);
/* "emsgmodu": the text of an error code a module function returned (none: no text). */
typedef char *(*modu_ErrorMessageFunction)(SupportTable *pSt, void **ppModuleInternal, int iError);
/* A DECLARE SUB function: the arguments (an array 1..n, or none without arguments; variables are
   passed as references) and the slot of the function's value. Returns 0 or an error code; codes
   above 132 are the module's own. */
typedef int (*modu_SubFunction)(SupportTable *pSt, void **ppModuleInternal, Variable *pParameters,
                                Variable **pReturnValue);
/* A DECLARE COMMAND function: evaluates the actual-argument list [lArguments] (also in OpNode)
   itself and answers through ErrorCode and OpResult like a built-in function. Evaluation
   changes OpResult, so the function stores its value (none for undef) after its last
   evaluation; with an error set, OpResult is not looked at. */
typedef void (*modu_CommandFunction)(struct ExecuteObject *pEo, void **ppModuleInternal,
                                     ModuleRecord **ppModuleRecord, uint64_t lArguments);

/* ---- the module loader (all return 0 or an error code) ---- */

/* Makes sure the run's support table exists; [iForce] 1 fills an existing one again. 0 or 1. */
OV_API int modu_Init(struct ExecuteObject *pEo, int iForce) OV_NOEXCEPT;
/* Loads [pszModule] or finds it loaded; [pppModule] (may be none) receives the list link that
   holds the record (or the empty link at the end of the list). 1, 16, 18, 19 or the boot's code. */
OV_API int modu_LoadModule(struct ExecuteObject *pEo, const char *pszModule, ModuleRecord ***pppModule) OV_NOEXCEPT;
/* Loads the module if needed and stores the address of [pszFunction] (or none) into
   [*ppFunction]; the module's "automodu" is asked for names it does not export. */
OV_API int modu_GetFunctionByName(struct ExecuteObject *pEo, const char *pszModule, const char *pszFunction,
                                  void **ppFunction, ModuleRecord ***pppModule) OV_NOEXCEPT;
/* The address of an exported function of the module; none when absent. */
OV_API void *modu_GetModuleFunctionByName(ModuleRecord *pModule, const char *pszFunction) OV_NOEXCEPT;
/* Linear search of a static function table; none when absent. */
OV_API void *modu_GetStaticFunctionByName(const StaticModuleFunction *pTable, const char *pszFunction) OV_NOEXCEPT;
/* Calls the module's "shutmodu"; 0 without one. */
OV_API int modu_ShutdownModule(struct ExecuteObject *pEo, ModuleRecord *pModule) OV_NOEXCEPT;
/* Finalises and unloads one module: 13 not loaded, 15 active. */
OV_API int modu_UnloadModule(struct ExecuteObject *pEo, const char *pszModule) OV_NOEXCEPT;
/* Finalises and unloads every module that is not active; 14 when some were active. */
OV_API int modu_UnloadAllModules(struct ExecuteObject *pEo) OV_NOEXCEPT;
/* Loads the modules the configuration lists under "preload"; the first error ends it. */
OV_API int modu_Preload(struct ExecuteObject *pEo) OV_NOEXCEPT;

/* ---- module function arguments ---- */

/* Unpacks the arguments of a module function by the letters of [pszFormat], one destination per
   letter that takes one: "i" int64_t*, "r" double*, "s" char** (the bytes of the string
   form, not terminated), "z" char** (a terminated copy from alloc_Alloc of the run's segment,
   ExecuteObject.Segment, owned by the caller), "p" void** (the pointer held in an 8-byte string), "l"
   int64_t* (length of the last "s" or "z"), "*" skips an argument, "[" makes the following
   arguments optional and "]" mandatory again. 0, 1 memory, 8 a bad "p" argument, 12 a circular
   reference, 53 a missing mandatory argument; on failure the copies made are released. */
OV_API int basext_GetArgsF(SupportTable *pSt, Variable *pParameters, const char *pszFormat, ...) OV_NOEXCEPT;

/* ---- handle arrays: small integers for pointers a BASIC program holds ---- */

typedef struct HandleArray {
  uint64_t HandleCapacity; /* slots; handles are 1 to HandleCapacity - 1 */
  MUTEX HandleMutex;
  void **HandleSlots;      /* none = free */
} HandleArray;

/* The handle of [pointer] (0 for none or when memory runs out); the array is made on first use. */
OV_API uint64_t handle_GetHandle(HandleArray **ppHandles, void *pSegment, void *pointer) OV_NOEXCEPT;
/* The pointer of [handle]; none for 0, out of range or freed. */
OV_API void *handle_GetPointer(HandleArray **ppHandles, uint64_t handle) OV_NOEXCEPT;
/* Frees the slot of [handle]; out-of-range handles are ignored. */
OV_API void handle_FreeHandle(HandleArray **ppHandles, uint64_t handle) OV_NOEXCEPT;
/* Releases the array and sets the pointer to none. */
OV_API void handle_DestroyHandleArray(HandleArray **ppHandles, void *pSegment) OV_NOEXCEPT;

/* ---- the hook table ---- */

#define HOOK_SLOT_COUNT 55
/* Access-check mask bits. */
#define HOOK_ACCESS_READ 1  /* read, inspect, delete, make directories, change owner and times */
#define HOOK_ACCESS_WRITE 2 /* open for writing or appending */

struct hostent;

/* The hooks of one run, one pointer-sized slot each in the order of orvela/hooks.def; each hook
   field is the default function of the same name until an embedder replaces it. */
typedef struct HookTable {
#define OV_HOOK_RESERVED(slot) void *Reserved;
#define OV_HOOK(slot, result, name, parameters, arguments) result(*hook_##name) parameters;
#define OV_EXEC_HOOK(slot, type, field, constant) type field;
#include "orvela/hooks.def"
} HookTable;

/* Allocates the run's hook table from its segment and fills the defaults. 0 or 1. */
OV_API int hook_Init(struct ExecuteObject *pEo, HookTable **ppHookTable) OV_NOEXCEPT;

/* The default hooks: each calls the file_ operation of the same name (sys_sleep for hook_sleep),
   after the access check for the names that need it. */
#define OV_HOOK(slot, result, name, parameters, arguments) OV_API result hook_##name parameters OV_NOEXCEPT;
#include "orvela/hooks.def"

OV_END_DECLS

#endif
