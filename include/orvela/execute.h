/* The executor: the state of one run (ExecuteObject), the dispatch loop over the built code, user
   function calls, expression evaluation, left values and value conversion.

   Commands, built-in functions and operators are functions taking the ExecuteObject and returning
   nothing. A command finds its command node as the car of the list node ProgramCounter: its first
   argument's value is word 2 of the command node, word 1 is the NODE_ARG node of the second
   argument, whose word 2 is that argument's value and whose word 1 leads to the third, and so on.
   A built-in function or operator finds its node in OpNode; word 1 of that node is a list whose
   cars are the argument expressions. It reads OpNode and OpMortals before evaluating anything,
   keeps a private mortal list that it releases on every path, stores its result in OpResult
   (chained on OpMortals; none is undef) or an error in ErrorCode, and jumps by storing the target
   list node in NextCounter and setting JumpFlag. */
#ifndef ORVELA_EXECUTE_H
#define ORVELA_EXECUTE_H

#include <stddef.h>
#include <stdint.h>

#include "orvela/ovapi.h"
#include "orvela/code.h"
#include "orvela/sym.h"
#include "orvela/thread.h"
#include "orvela/variable.h"
#include "orvela/version.h"
#include "orvela/vocab.h"

OV_BEGIN_DECLS

struct CompiledConfig;
struct HookTable;
struct LineTable;

/* Slots of CommandData and FinishFunctions: one per code 351 to 886. */
#define EXECUTE_SLOT_COUNT 536

/* Executor slots of the hook table (pointer-sized slots counted from 0). */
enum {
#define OV_EXEC_HOOK(slot, type, field, constant) constant = slot,
#include "orvela/hooks.def"
  EXECUTE_HOOK_SLOTS = 55
};

typedef int (*execute_CommandHook)(struct ExecuteObject *pEo);
typedef int (*execute_FunctionExitHook)(struct ExecuteObject *pEo, int error);

/* ON ERROR modes. */
#define EXECUTE_ERRMODE_NONE 0
#define EXECUTE_ERRMODE_GOTO 1
#define EXECUTE_ERRMODE_RESUME_LABEL 2
#define EXECUTE_ERRMODE_RESUME_NEXT 3

/* The state of one run. Node numbers are 1-based, 0 meaning none. */
typedef struct ExecuteObject {
  void *(*AllocFunction)(size_t);
  void (*FreeFunction)(void *);
  void *Segment; /* the executor's segment */
  int (*ReportFunction)(void *report_pointer, char *file_name, int64_t line_number, unsigned int error_code,
                        int severity, int *error_counter, char *extra, uint64_t *flags);
  void *ReportPointer;
  uint64_t ReportFlags;
  struct CompiledConfig *Configuration;
  unsigned char *StringTable;
  CodeNode *CommandArray;
  uint64_t StartNode;
  uint64_t NodeCount;
  int64_t GlobalVariableCount;
  Variable *GlobalVariables; /* array 1..GlobalVariableCount */
  int64_t LocalVariableCount;
  Variable *LocalVariables;  /* array 1..LocalVariableCount of the running function; none at main level */
  uint64_t ProgramCounter;   /* list node of the running command */
  uint64_t NextCounter;      /* where to continue when JumpFlag is set */
  int32_t JumpFlag;
  int32_t StopFlag;          /* 0 run on, 1 leave this level, 2 stop the program */
  int64_t LocalStepCounter;
  int64_t GlobalStepCounter;
  int64_t FunctionLevel;
  int64_t MaxSteps;          /* 0: no limit */
  int64_t MaxLocalSteps;
  int64_t MaxLevel;
  int32_t FunctionCallFlag;  /* 1 while the head of a called FUNCTION or SUB runs */
  int64_t ErrorCode;         /* error raised by the current command */
  int32_t ErrorMode;         /* EXECUTE_ERRMODE_ */
  uint64_t ErrorHandler;
  uint64_t ErrorResume;
  int64_t LastError;
  uint64_t OpNode;           /* node of the function or operator being evaluated */
  Variable *OpResult;        /* its result; none is undef */
  Variable *FunctionResult;  /* value of the running user function */
  MortalList *OpMortals;     /* list on which a function or operator chains its result */
  uint64_t FunctionArguments; /* argument list of the user function being entered */
  MemoryObject *Memory;
  CommandFunctionType *CommandFunctions; /* [opcode - 351]; the static CommandFunction until copied */
  void *CommandData[EXECUTE_SLOT_COUNT];  /* [opcode - 351], per-run private state of command families */
  CommandFunctionType FinishFunctions[EXECUTE_SLOT_COUNT]; /* called in index order at the end */
  Variable **ConstantCache;  /* NodeCount slots, one per node */
  VersionRecord VersionInfo;
  int (*StdinFunction)(void *embed_pointer);
  void (*StdoutFunction)(char c, void *embed_pointer);
  char *(*EnvironmentFunction)(void *embed_pointer, char *name, long index);
  char *CommandLine;
  SymbolTable OptionTable;
  void *EmbedPointer;
  void *SupportTable;
  void *InheritedSupportTable;
  MUTEX KeeperMutex;
  void *ModuleList;
  struct ExecuteObject *ModuleKeeper;
  char *ModuleErrorText;
  struct HookTable *HookTable; /* EXECUTE_HOOK_SLOTS pointer-sized slots */
  int32_t CommandTableCopied;
  const char *const *CommandSymbols; /* [opcode - 351] */
  /* Where an error that ended the run happened (execute_ErrorLocation): the build's line table,
     and the command an error left last, with the command that called its level and the step
     count then, by which the caller's level knows the error as the one it passes on. */
  const struct LineTable *Lines;
  uint64_t ErrorNode;
  uint64_t ErrorCaller;
  int64_t ErrorStep;
} ExecuteObject;

/* ---- set-up and the run (errors are ints passed by address) ---- */

/* Prepares a new object whose AllocFunction, FreeFunction, ReportFunction, ReportPointer,
   ReportFlags and Configuration are filled, taking over the build's code. Returns 0, 1 (memory,
   hook table or preloaded modules) or the error of memory_InitStructure. */
OV_API int execute_InitStructure(ExecuteObject *pEo, BuildObject *pBuild) OV_NOEXCEPT;
/* Prepares an existing object for another run of the same program. Returns 0 or 1. */
OV_API int execute_ReInitStructure(ExecuteObject *pEo, BuildObject *pBuild) OV_NOEXCEPT;
/* Prepares one run: program counter at StartNode, the global variables and the constant cache
   made when missing, the per-opcode slots zeroed. */
OV_API void execute_InitExecute(ExecuteObject *pEo, int *piErrorCode) OV_NOEXCEPT;
/* The dispatch loop: runs from ProgramCounter until this execution level ends. */
OV_API void execute_Execute_r(ExecuteObject *pEo, int *piErrorCode) OV_NOEXCEPT;
/* execute_InitExecute, execute_Execute_r, a report of a non-zero error, execute_FinishExecute. */
OV_API void execute_Execute(ExecuteObject *pEo, int *piErrorCode) OV_NOEXCEPT;
/* Calls the finish functions in index order, then unloads all modules; the error is the result of
   the unloading. */
OV_API void execute_FinishExecute(ExecuteObject *pEo, int *piErrorCode) OV_NOEXCEPT;

/* ---- where an error happened ---- */

/* Notes, for a call frame started at [lStart] that returns an error, the failing command of its
   level (the ProgramCounter the dispatch loop left), unless the error came from a deeper level
   through that command or is the head's own; [lCaller] is the calling command that the error
   goes on to. */
OV_API void execute_NoteErrorLeaving(ExecuteObject *pEo, uint64_t lStart, uint64_t lCaller) OV_NOEXCEPT;
/* The list node of the command where the error that ended the run happened: the deepest one
   noted for it, else ProgramCounter. */
OV_API uint64_t execute_ErrorNode(const ExecuteObject *pEo) OV_NOEXCEPT;
/* Its file and line from the line table: 1 when known, else 0 with the empty name and line 0. */
OV_API int execute_ErrorLocation(const ExecuteObject *pEo, const char **ppszFile, int64_t *plLine) OV_NOEXCEPT;
/* Reports [iErrorCode], the error that ended the run, through ReportFunction with that file and
   line (severity 2); a module's code carries the module's text. Nothing for 0. */
OV_API void execute_ReportError(ExecuteObject *pEo, int iErrorCode) OV_NOEXCEPT;
/* Runs the user function whose head line is the list node [lStartNode] with [iArgc] arguments
   passed by reference ([pArgv] is an array of the caller's variable slots). The function's value
   goes to [*pFunctionResult] (released when that is none). */
OV_API void execute_ExecuteFunction(ExecuteObject *pEo, uint64_t lStartNode, long iArgc, Variable **pArgv,
                                    Variable **pFunctionResult, int *piErrorCode) OV_NOEXCEPT;
/* Gives the object a private writable copy of the command table. Returns 0, or 1 without memory. */
OV_API int execute_CopyCommandTable(ExecuteObject *pEo) OV_NOEXCEPT;
/* The opcode named exactly [pszCommandName], searched outward from [lCodeHint]; 0 when none. */
OV_API int64_t execute_GetCommandByName(ExecuteObject *pEo, const char *pszCommandName, int64_t lCodeHint) OV_NOEXCEPT;
/* The call frame of a user function, for evaluation and the indirect calls: runs the function
   whose head line is the list node [lStartNode] with the actual-argument list [lArguments] and
   gives its value (on [pMyMortal]), or none with the error set. */
OV_API Variable *execute_CallUserFunction(ExecuteObject *pEo, uint64_t lStartNode, uint64_t lArguments,
                                          MortalList *pMyMortal, int *piErrorCode, int iArrayAccept) OV_NOEXCEPT;

/* ---- evaluation (none stands for undef; the error word is the caller's) ---- */

/* The value of expression node [lExpressionRootNode]; [iArrayAccept] 0 makes an array stand for
   its first element. */
OV_API Variable *execute_Evaluate(ExecuteObject *pEo, uint64_t lExpressionRootNode, MortalList *pMyMortal,
                                  int *piErrorCode, int iArrayAccept) OV_NOEXCEPT;
OV_API Variable *execute_EvaluateArray(ExecuteObject *pEo, uint64_t lExpressionRootNode, MortalList *pMyMortal,
                                       int *piErrorCode) OV_NOEXCEPT;
OV_API Variable *execute_EvaluateSarray(ExecuteObject *pEo, uint64_t lExpressionRootNode, MortalList *pMyMortal,
                                        int *piErrorCode) OV_NOEXCEPT;
/* The slot a left value names, or none with the error set. */
OV_API Variable **execute_LeftValue(ExecuteObject *pEo, uint64_t lExpressionRootNode, MortalList *pMyMortal,
                                    int *piErrorCode, int iArrayAccept) OV_NOEXCEPT;
OV_API Variable **execute_LeftValueArray(ExecuteObject *pEo, uint64_t lExpressionRootNode, MortalList *pMyMortal,
                                         int *piErrorCode) OV_NOEXCEPT;
OV_API Variable **execute_LeftValueSarray(ExecuteObject *pEo, uint64_t lExpressionRootNode, MortalList *pMyMortal,
                                          int *piErrorCode) OV_NOEXCEPT;
/* Follows references; the input unchanged when the error word is already set. */
OV_API Variable *execute_Dereference(ExecuteObject *pEo, Variable *p, int *piErrorCode) OV_NOEXCEPT;
/* Follows references in a slot in place, leaving none there for a final undef record. 0 or 12. */
OV_API int execute_DereferenceS(int64_t refcount, Variable **slot) OV_NOEXCEPT;

/* A count that changes (per thread) whenever evaluation may have moved or dropped variable slots:
   an array access created, grew or wrapped an array, or a user function ran. A command that
   holds a slot from execute_LeftValue across a further evaluation forms the left value again
   when the count changed, instead of writing through a stale slot. */
OV_API uint64_t execute_SlotGeneration(void) OV_NOEXCEPT;
/* Advances the count: called by code that may have moved variable slots. */
OV_API void execute_SlotsMoved(void) OV_NOEXCEPT;

/* ---- conversions (none when memory fails) ---- */

OV_API Variable *execute_Convert2Long(ExecuteObject *pEo, Variable *pVar, MortalList *pMortal) OV_NOEXCEPT;
OV_API Variable *execute_Convert2Double(ExecuteObject *pEo, Variable *pVar, MortalList *pMortal) OV_NOEXCEPT;
OV_API Variable *execute_Convert2String(ExecuteObject *pEo, Variable *pVar, MortalList *pMortal) OV_NOEXCEPT;
OV_API Variable *execute_Convert2Numeric(ExecuteObject *pEo, Variable *pVar, MortalList *pMortal) OV_NOEXCEPT;
/* As the plain forms, but never change [pVar]. */
OV_API Variable *execute_Convert2LongS(ExecuteObject *pEo, Variable *pVar, MortalList *pMortal) OV_NOEXCEPT;
OV_API Variable *execute_Convert2DoubleS(ExecuteObject *pEo, Variable *pVar, MortalList *pMortal) OV_NOEXCEPT;
/* The number itself: 0 for undef and for types other than long, double and string. */
OV_API int64_t execute_GetLongValue(ExecuteObject *pEo, Variable *pVar) OV_NOEXCEPT;
OV_API double execute_GetDoubleValue(ExecuteObject *pEo, Variable *pVar) OV_NOEXCEPT;
/* 1 when the value is integral. */
OV_API int execute_IsInteger(Variable *pVar) OV_NOEXCEPT;
/* 1 when [pVar] is a string whose numeric value is integral and fits a long. */
OV_API int execute_IsStringInteger(Variable *pVar) OV_NOEXCEPT;

OV_END_DECLS

#endif
