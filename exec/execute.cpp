// The executor: set-up of a run, the dispatch loop over the list nodes of the built code, the
// call frame of user functions and the entry points that run a single function.
#include <cstring>

#include "orvela/alloc.h"
#include "orvela/config.h"
#include "orvela/execute.h"
#include "orvela/report.h"
#include "exec/decoded.h"
#include "exec/frame.h"
#include "exec/memory_inline.h"
#include "modules/exec_support.h"

namespace {

// Reads an integer key of the configuration; false when it is missing or not an integer.
bool configInteger(const ExecuteObject *pEo, const char *key, int64_t *value) {
  if (!pEo->Configuration) return false;
  int64_t v = 0;
  int kind = 0;
  if (cft_GetEx(pEo->Configuration, key, nullptr, nullptr, &v, nullptr, &kind) != 0 || kind != CFT_NODE_INTEGER)
    return false;
  *value = v;
  return true;
}

const CodeNode *node(const ExecuteObject *pEo, uint64_t n) { return &pEo->CommandArray[n - 1]; }

// The constant cache slot of a string node whose text lies outside the string table holds this
// marker (a value no record has), so that evaluation refuses the node (exec/eval.cpp).
Variable *badStringMarker() { return reinterpret_cast<Variable *>(uintptr_t{1}); }

// The constant cache, made with the build at hand so that string nodes can be checked once
// against the string table: each must name an entry whose length and text lie inside it.
bool makeConstantCache(ExecuteObject *pEo, const BuildObject *pBuild) {
  const uint64_t slots = pEo->NodeCount ? pEo->NodeCount : 1;
  if (slots > SIZE_MAX / sizeof(Variable *)) return false;
  pEo->ConstantCache = static_cast<Variable **>(alloc_Alloc(slots * sizeof(Variable *), pEo->Segment));
  if (!pEo->ConstantCache) return false;
  std::memset(static_cast<void *>(pEo->ConstantCache), 0, slots * sizeof(Variable *));
  const uint64_t size = pBuild->StringTable ? pBuild->StringTableSize : 0;
  for (uint64_t n = 1; n <= pEo->NodeCount; ++n) {
    const CodeNode *c = node(pEo, n);
    if (c->OpCode != NODE_STRING) continue;
    const uint64_t index = c->Word1.String;
    bool good = index >= CODE_STRING_HEADER && index < size;
    if (good) {
      const uint64_t length = code_StringLength(pEo->StringTable, index);
      good = length < size - index; // the text and its zero byte
    }
    if (!good) pEo->ConstantCache[n - 1] = badStringMarker();
  }
  return true;
}

bool isFunctionHead(int64_t op) {
  return op == CMD_FUNCTION || op == CMD_FUNCTIONARG || op == CMD_SUB || op == CMD_SUBARG;
}

// The store of local-variable arrays given back by call frames: one list per slot count up to
// kLocalsSizes, chained through the records' Next words, at most kLocalsKept arrays in each. It
// hangs under the CommandData slot of FUNCTION, with a finish function there that frees it.
constexpr int kFunctionSlot = CMD_FUNCTION - VOCAB_OPCODE_FIRST;
constexpr int64_t kLocalsSizes = 32;
constexpr uint32_t kLocalsKept = 256;

struct LocalsStore {
  Variable *Free[kLocalsSizes + 1];
  uint32_t Kept[kLocalsSizes + 1];
};

LocalsStore *&localsStore(ExecuteObject *pEo) {
  return reinterpret_cast<LocalsStore *&>(pEo->CommandData[kFunctionSlot]);
}

// Gives every kept array back to the segment and forgets the store.
void finishLocals(ExecuteObject *pEo) noexcept {
  LocalsStore *store = localsStore(pEo);
  if (!store) return;
  localsStore(pEo) = nullptr;
  for (int64_t count = 1; count <= kLocalsSizes; ++count) {
    while (Variable *a = store->Free[count]) {
      store->Free[count] = a->Next;
      a->Next = nullptr;
      memory_ReleaseVariable(pEo->Memory, a);
    }
  }
  alloc_Free(store, pEo->Segment);
}

} // namespace

Variable *frame::newLocals(ExecuteObject *pEo, int64_t count) {
  if (LocalsStore *store = localsStore(pEo); store && count > 0 && count <= kLocalsSizes) {
    if (Variable *a = store->Free[count]) {
      store->Free[count] = a->Next;
      --store->Kept[count];
      a->Next = nullptr;
      return a;
    }
  }
  Variable *a = memory_NewArray(pEo->Memory, 1, count);
  if (!a && localsStore(pEo)) {
    // Kept arrays may be what fills a limited segment: give them back and try once more.
    finishLocals(pEo);
    a = memory_NewArray(pEo->Memory, 1, count);
  }
  return a;
}

void frame::releaseLocals(ExecuteObject *pEo, Variable *locals) {
  if (!locals) return;
  const int64_t count = locals->HighBound;
  if (count < 1 || count > kLocalsSizes || !mem::isPlainArray(locals, count)) {
    memory_ReleaseVariable(pEo->Memory, locals);
    return;
  }
  LocalsStore *store = localsStore(pEo);
  if (!store) {
    store = static_cast<LocalsStore *>(alloc_Alloc(sizeof(LocalsStore), pEo->Segment));
    if (store) {
      std::memset(static_cast<void *>(store), 0, sizeof *store);
      localsStore(pEo) = store;
      pEo->FinishFunctions[kFunctionSlot] = finishLocals;
    }
  }
  mem::releaseElements(pEo->Memory, locals);
  if (!store || store->Kept[count] >= kLocalsKept) {
    memory_ReleaseVariable(pEo->Memory, locals);
    return;
  }
  locals->Next = store->Free[count];
  store->Free[count] = locals;
  ++store->Kept[count];
}

namespace {

[[gnu::always_inline]] inline Variable *settleValue(ExecuteObject *pEo, Variable *value, MortalList *mortals, int err,
                                                    int *piErrorCode, int arrayAccept) {
  if (value && !arrayAccept && value->Type == VTYPE_ARRAY) {
    // The first element leaves the array, which is released with the rest of its elements.
    Variable *array = value;
    Variable **slot = nullptr;
    while (value && value->Type == VTYPE_ARRAY) {
      slot = value->HighBound >= value->LowBound ? &value->Value.Elements[0] : nullptr;
      value = slot ? *slot : nullptr;
    }
    if (slot) *slot = nullptr;
    memory_ReleaseVariable(pEo->Memory, array);
  }
  if (value && value->State != VSTATE_MORTAL) mem::mortalize(value, mortals);
  if (err) {
    *piErrorCode = err;
    return nullptr;
  }
  return mem::selfOrRealUndef(value);
}

} // namespace

Variable *frame::settle(ExecuteObject *pEo, Variable *value, MortalList *mortals, int err, int *piErrorCode,
                       int arrayAccept) {
  return settleValue(pEo, value, mortals, err, piErrorCode, arrayAccept);
}

namespace loop {

bool trapError(ExecuteObject *pEo, uint64_t pc, int *piErrorCode) noexcept {
  pEo->LastError = pEo->ErrorCode;
  switch (pEo->ErrorMode) {
    case EXECUTE_ERRMODE_RESUME_NEXT:
      pEo->ErrorMode = EXECUTE_ERRMODE_NONE;
      pEo->ErrorResume = 0;
      pEo->LastError = 0;
      pEo->ErrorHandler = 0;
      break;
    case EXECUTE_ERRMODE_RESUME_LABEL:
    case EXECUTE_ERRMODE_GOTO:
      if (!pEo->ErrorHandler) {
        *piErrorCode = static_cast<int>(pEo->ErrorCode);
        return false;
      }
      pEo->NextCounter = pEo->ErrorHandler;
      pEo->JumpFlag = 1;
      pEo->ErrorHandler = 0;
      if (pEo->ErrorMode == EXECUTE_ERRMODE_GOTO) {
        pEo->ErrorResume = pc;
      } else {
        pEo->ErrorResume = 0;
        pEo->LastError = 0;
        pEo->ErrorMode = EXECUTE_ERRMODE_NONE;
      }
      break;
    default:
      *piErrorCode = static_cast<int>(pEo->ErrorCode);
      return false;
  }
  return true;
}

void general(ExecuteObject *pEo, int *piErrorCode) noexcept {
  for (;;) {
    const uint64_t pc = pEo->ProgramCounter;
    if (pc == 0) return;
    pEo->JumpFlag = 0;
    if (pc > pEo->NodeCount) {
      *piErrorCode = OV_ERR_PC_OUTSIDE;
      return;
    }
    const CodeNode *listNode = node(pEo, pc);
    if (listNode->OpCode != NODE_LIST) {
      *piErrorCode = OV_ERR_NOT_LIST;
      return;
    }
    const uint64_t command = listNode->Word1.Node;
    if (command > pEo->NodeCount) {
      *piErrorCode = OV_ERR_CORRUPT;
      return;
    }
    CommandFunctionType function = nullptr;
    if (command) {
      const int64_t op = node(pEo, command)->OpCode;
      if (op < VOCAB_OPCODE_FIRST || op > VOCAB_OPCODE_LAST) {
        *piErrorCode = OV_ERR_BAD_OPCODE;
        return;
      }
      if (!(function = pEo->CommandFunctions[op - VOCAB_OPCODE_FIRST])) {
        *piErrorCode = OV_ERR_NO_COMMAND;
        return;
      }
    }
    const uint64_t next = listNode->Word2.Node;

    pEo->ErrorCode = 0;
    if (auto before = execute_Hook<EXECUTE_HOOK_BEFORE_COMMAND>(pEo)) {
      if (int err = before(pEo)) {
        *piErrorCode = err;
        return;
      }
    }
    if (function) function(pEo);
    if (auto after = execute_Hook<EXECUTE_HOOK_AFTER_COMMAND>(pEo)) {
      if (int err = after(pEo)) {
        *piErrorCode = err;
        return;
      }
    }

    pEo->FunctionCallFlag = 0;
    if (++pEo->LocalStepCounter > pEo->MaxLocalSteps && pEo->MaxLocalSteps) {
      *piErrorCode = OV_ERR_TOO_MANY_STEPS;
      return;
    }
    if (++pEo->GlobalStepCounter > pEo->MaxSteps && pEo->MaxSteps) {
      *piErrorCode = OV_ERR_TOO_MANY_STEPS;
      return;
    }

    if (pEo->ErrorCode && !trapError(pEo, pc, piErrorCode)) return;

    if (pEo->StopFlag) {
      if (pEo->StopFlag == 1) pEo->StopFlag = 0;
      return;
    }
    pEo->ProgramCounter = pEo->JumpFlag ? pEo->NextCounter : next;
  }
}

} // namespace loop

namespace {

// One execution level from ProgramCounter. A function called while no run on the decoded form is
// active ([general]), by a caller that is a function itself, is inside a run of the general loop:
// its body stays there, without the decoded form's frame in each level of the native stack.
void runLevel(ExecuteObject *pEo, int *piErrorCode, bool general) noexcept {
  pEo->StopFlag = 0;
  pEo->LocalStepCounter = 0;
  pEo->ErrorMode = EXECUTE_ERRMODE_NONE;
  // A hook installed sees every command of the general loop.
  if (loop::commandHooks(pEo) || (general && pEo->FunctionLevel > 0))
    loop::general(pEo, piErrorCode);
  else
    decoded::run(pEo, piErrorCode);
}

// The callers' states of the framed calls running, one per function level and each taken by its
// depth (a deeper call may move them all when it grows the block): kept in the run's memory, so
// that no level of the native stack holds one. It hangs under the CommandData slot of SUB, with a
// finish function there that frees it.
constexpr int kCallersSlot = CMD_SUB - VOCAB_OPCODE_FIRST;
constexpr int64_t kCallersFirst = 64;

struct Callers {
  frame::Saved *states;
  int64_t depth;
  int64_t capacity;
};

Callers *&callersOf(ExecuteObject *pEo) { return reinterpret_cast<Callers *&>(pEo->CommandData[kCallersSlot]); }

void finishCallers(ExecuteObject *pEo) noexcept {
  Callers *c = callersOf(pEo);
  if (!c) return;
  callersOf(pEo) = nullptr;
  alloc_Free(c->states, pEo->Segment);
  alloc_Free(c, pEo->Segment);
}

// The block with room for one more state; none without memory for it.
[[gnu::noinline]] Callers *growCallers(ExecuteObject *pEo) noexcept {
  Callers *c = callersOf(pEo);
  if (!c) {
    if (!(c = static_cast<Callers *>(alloc_Alloc(sizeof(Callers), pEo->Segment)))) return nullptr;
    *c = Callers{nullptr, 0, 0};
    callersOf(pEo) = c;
    pEo->FinishFunctions[kCallersSlot] = finishCallers;
  }
  if (c->depth < c->capacity) return c;
  const int64_t capacity = c->capacity ? c->capacity * 2 : kCallersFirst;
  const size_t state = sizeof(frame::Saved);
  auto *states = static_cast<frame::Saved *>(alloc_Alloc(static_cast<size_t>(capacity) * state, pEo->Segment));
  if (!states) return nullptr;
  if (c->depth) std::memcpy(static_cast<void *>(states), c->states, static_cast<size_t>(c->depth) * state);
  alloc_Free(c->states, pEo->Segment);
  c->states = states;
  c->capacity = capacity;
  return c;
}

// The function's body run as called, its hooks around it; the error it ended with. [kGeneral]:
// no run on the decoded form is active.
template <bool kGeneral>
[[gnu::always_inline]] inline int runCalled(ExecuteObject *pEo, uint64_t start, uint64_t arguments,
                                            uint64_t callerPc) noexcept {
  int err = 0;
  frame::start(pEo, start);
  pEo->FunctionArguments = arguments;
  auto entry = execute_Hook<EXECUTE_HOOK_FUNCTION_ENTRY>(pEo);
  if (entry) err = entry(pEo);
  if (!err && (entry || kGeneral || !decoded::callFunction(pEo, start, &err))) runLevel(pEo, &err, kGeneral);
  if (err) execute_NoteErrorLeaving(pEo, start, callerPc); // before the caller's counter comes back
  if (!(entry && err)) {
    if (auto exitHook = execute_Hook<EXECUTE_HOOK_FUNCTION_EXIT>(pEo)) {
      const int result = exitHook(pEo, err);
      if (!err) err = result;
    }
  }
  return err;
}

// The call with the caller's state on the native stack, where the run's memory has no room for it.
template <bool kGeneral>
[[gnu::noinline]] [[gnu::cold]] Variable *callOnStack(ExecuteObject *pEo, uint64_t start, uint64_t arguments,
                                                      MortalList *mortals, int *piErrorCode, int arrayAccept) noexcept {
  Variable *value = nullptr;
  int err = 0;
  {
    frame::Call call(pEo, frame::Call::kStopPropagates);
    err = runCalled<kGeneral>(pEo, start, arguments, call.callerPc());
    value = call.takeResult();
  }
  return frame::settle(pEo, value, mortals, err, piErrorCode, arrayAccept);
}

// The call of a user function on a frame of its own, the caller's state kept with the callers'.
template <bool kGeneral>
[[gnu::noinline]] Variable *callFramed(ExecuteObject *pEo, uint64_t start, uint64_t arguments, MortalList *mortals,
                                       int *piErrorCode, int arrayAccept) noexcept {
  Callers *c = callersOf(pEo);
  if ((!c || c->depth == c->capacity) && !(c = growCallers(pEo)))
    return callOnStack<kGeneral>(pEo, start, arguments, mortals, piErrorCode, arrayAccept);
  const int64_t depth = c->depth++;
  c->states[depth].save(pEo);
  const int err = runCalled<kGeneral>(pEo, start, arguments, c->states[depth].pc());
  Variable *value = frame::takeResult(pEo);
  c->states[depth].restore(pEo, false);
  c->depth = depth;
  return settleValue(pEo, value, mortals, err, piErrorCode, arrayAccept);
}

// Within a run on the decoded form: its own call where it takes the call, else the framed one.
[[gnu::noinline]] Variable *callWhileDecoding(ExecuteObject *pEo, uint64_t start, uint64_t arguments,
                                              MortalList *mortals, int *piErrorCode, int arrayAccept) noexcept {
  bool handled = false;
  Variable *quick = decoded::call(pEo, start, arguments, mortals, piErrorCode, arrayAccept, &handled);
  if (handled) return quick;
  return callFramed<false>(pEo, start, arguments, mortals, piErrorCode, arrayAccept);
}

} // namespace

extern "C" {

OV_API int execute_InitStructure(ExecuteObject *pEo, BuildObject *pBuild) noexcept {
  if (!pEo || !pBuild) return OV_ERR_NO_MEMORY;
  // Only the fields the caller filled survive; everything else starts cleared.
  auto *const alloc = pEo->AllocFunction;
  auto *const release = pEo->FreeFunction;
  auto *const report = pEo->ReportFunction;
  void *const reportPointer = pEo->ReportPointer;
  const uint64_t reportFlags = pEo->ReportFlags;
  CompiledConfig *const config = pEo->Configuration;
  std::memset(static_cast<void *>(pEo), 0, sizeof *pEo);
  pEo->AllocFunction = alloc;
  pEo->FreeFunction = release;
  pEo->ReportFunction = report;
  pEo->ReportPointer = reportPointer;
  pEo->ReportFlags = reportFlags;
  pEo->Configuration = config;

  build_MagicCode(&pEo->VersionInfo);
  configInteger(pEo, "maxstep", &pEo->MaxSteps);
  configInteger(pEo, "maxlocalstep", &pEo->MaxLocalSteps);
  configInteger(pEo, "maxlevel", &pEo->MaxLevel);

  pEo->CommandArray = pBuild->CommandArray;
  pEo->Lines = pBuild->Lines;
  pEo->StartNode = pBuild->StartNode;
  pEo->NodeCount = pBuild->CommandArray ? pBuild->NodeCount : 0;
  pEo->StringTable = pBuild->StringTable;
  pEo->GlobalVariableCount = static_cast<int64_t>(pBuild->GlobalVariableCount);
  pEo->CommandFunctions = const_cast<CommandFunctionType *>(CommandFunction);
  pEo->CommandSymbols = COMMANDSYMBOLS;

  if (!(pEo->Segment = alloc_InitSegment(pEo->AllocFunction, pEo->FreeFunction))) return OV_ERR_NO_MEMORY;
  pEo->Memory = static_cast<MemoryObject *>(alloc_Alloc(sizeof(MemoryObject), pEo->Segment));
  if (!pEo->Memory) return OV_ERR_NO_MEMORY;
  std::memset(static_cast<void *>(pEo->Memory), 0, sizeof(MemoryObject));
  int64_t maxderef = MEMORY_DEFAULT_MAXDEREF;
  configInteger(pEo, "maxderef", &maxderef);
  pEo->Memory->MaxDereference = maxderef;
  pEo->Memory->AllocFunction = pEo->AllocFunction;
  pEo->Memory->FreeFunction = pEo->FreeFunction;
  pEo->OptionTable = nullptr;
  if (int err = memory_InitStructure(pEo->Memory)) return err;
  int64_t maxmem = 0;
  if (configInteger(pEo, "maxmem", &maxmem) && maxmem > 0)
    alloc_SegmentLimit(pEo->Memory->Segment, static_cast<uint64_t>(maxmem));

  if (memory_RegisterTypes(pEo->Memory)) return OV_ERR_NO_MEMORY;
  if (hook_Init(pEo, &pEo->HookTable)) return OV_ERR_NO_MEMORY;
  if (modu_Preload(pEo)) return OV_ERR_NO_MEMORY;
  pEo->GlobalVariables = nullptr;
  pEo->ConstantCache = nullptr;
  if (!makeConstantCache(pEo, pBuild)) return OV_ERR_NO_MEMORY;
  return 0;
}

OV_API int execute_ReInitStructure(ExecuteObject *pEo, BuildObject *) noexcept {
  if (!pEo) return OV_ERR_NO_MEMORY;
  pEo->GlobalStepCounter = 0;
  pEo->FunctionResult = nullptr;
  // The previous run's modules are finished and unloaded before their table is forgotten.
  modu_UnloadAllModules(pEo);
  pEo->SupportTable = nullptr;
  pEo->InheritedSupportTable = nullptr;
  pEo->ModuleList = nullptr;
  pEo->ModuleKeeper = nullptr;
  if (modu_Preload(pEo)) return OV_ERR_NO_MEMORY;
  return 0;
}

OV_API void execute_InitExecute(ExecuteObject *pEo, int *piErrorCode) noexcept {
  int scratch = 0;
  if (!piErrorCode) piErrorCode = &scratch;
  *piErrorCode = 0;
  if (!pEo) return;
  pEo->LocalVariables = nullptr;
  pEo->LocalVariableCount = 0;
  pEo->ErrorHandler = 0;
  // A new run starts outside any error handler, so RESUME before a trapped error gives 30.
  pEo->ErrorResume = 0;
  pEo->ErrorMode = EXECUTE_ERRMODE_NONE;
  pEo->ModuleErrorText = nullptr;
  pEo->ErrorNode = 0;
  pEo->ProgramCounter = pEo->StartNode;
  if (!pEo->GlobalVariables) {
    if (pEo->GlobalVariableCount < 0 ||
        !(pEo->GlobalVariables = memory_NewArray(pEo->Memory, 1, pEo->GlobalVariableCount))) {
      *piErrorCode = OV_ERR_NO_MEMORY;
      return;
    }
  }
  pEo->FunctionCallFlag = 0;
  pEo->FunctionLevel = 0;
  if (!pEo->ConstantCache) {
    const uint64_t slots = pEo->NodeCount ? pEo->NodeCount : 1;
    if (slots > SIZE_MAX / sizeof(Variable *) ||
        !(pEo->ConstantCache = static_cast<Variable **>(alloc_Alloc(slots * sizeof(Variable *), pEo->Segment)))) {
      *piErrorCode = OV_ERR_NO_MEMORY;
      return;
    }
    std::memset(static_cast<void *>(pEo->ConstantCache), 0, slots * sizeof(Variable *));
  }
  std::memset(static_cast<void *>(pEo->CommandData), 0, sizeof pEo->CommandData);
  std::memset(static_cast<void *>(pEo->FinishFunctions), 0, sizeof pEo->FinishFunctions);
}

OV_API void execute_Execute_r(ExecuteObject *pEo, int *piErrorCode) noexcept {
  int scratch = 0;
  if (!piErrorCode) piErrorCode = &scratch;
  *piErrorCode = 0;
  if (!pEo) return;
  // Modules and hosts call in here from a running program: another way calls nest.
  stack::nest(pEo->FunctionLevel, [=]() __attribute__((always_inline)) { runLevel(pEo, piErrorCode, false); });
}

OV_API Variable *execute_CallUserFunction(ExecuteObject *pEo, uint64_t lStartNode, uint64_t lArguments,
                                          MortalList *pMyMortal, int *piErrorCode, int iArrayAccept) noexcept {
  if (pEo->MaxLevel && pEo->FunctionLevel > pEo->MaxLevel) {
    *piErrorCode = OV_ERR_TOO_DEEP;
    return nullptr;
  }
  if (!lStartNode) {
    *piErrorCode = OV_ERR_NO_USER_FUNCTION;
    return nullptr;
  }
  // Both ends are tail calls, so that this frame is not part of each level. A call about to nest
  // where the stack is nearly used up runs on a stack segment.
  return stack::nest(pEo->FunctionLevel, [=]() __attribute__((always_inline)) {
    if (decoded::running(pEo)) return callWhileDecoding(pEo, lStartNode, lArguments, pMyMortal, piErrorCode, iArrayAccept);
    return callFramed<true>(pEo, lStartNode, lArguments, pMyMortal, piErrorCode, iArrayAccept);
  });
}

OV_API void execute_Execute(ExecuteObject *pEo, int *piErrorCode) noexcept {
  int scratch = 0;
  if (!piErrorCode) piErrorCode = &scratch;
  execute_InitExecute(pEo, piErrorCode);
  if (!pEo) return;
  if (!*piErrorCode) execute_Execute_r(pEo, piErrorCode);
  execute_ReportError(pEo, *piErrorCode);
  int finish = 0;
  execute_FinishExecute(pEo, &finish);
}

OV_API void execute_FinishExecute(ExecuteObject *pEo, int *piErrorCode) noexcept {
  int scratch = 0;
  if (!piErrorCode) piErrorCode = &scratch;
  *piErrorCode = 0;
  if (!pEo) return;
  for (int i = 0; i < EXECUTE_SLOT_COUNT; ++i)
    if (pEo->FinishFunctions[i]) pEo->FinishFunctions[i](pEo);
  *piErrorCode = modu_UnloadAllModules(pEo);
}

OV_API void execute_ExecuteFunction(ExecuteObject *pEo, uint64_t lStartNode, long iArgc, Variable **pArgv,
                                    Variable **pFunctionResult, int *piErrorCode) noexcept {
  int scratch = 0;
  if (!piErrorCode) piErrorCode = &scratch;
  *piErrorCode = 0;
  if (!pEo) return;
  frame::start(pEo, lStartNode);
  pEo->LocalVariables = nullptr;
  if (pFunctionResult) *pFunctionResult = nullptr;

  if (!lStartNode || lStartNode > pEo->NodeCount || node(pEo, lStartNode)->OpCode != NODE_LIST) {
    *piErrorCode = OV_ERR_NOT_LIST;
    return;
  }
  const uint64_t head = node(pEo, lStartNode)->Word1.Node;
  if (head > pEo->NodeCount) {
    *piErrorCode = OV_ERR_CORRUPT;
    return;
  }
  const int64_t op = head ? node(pEo, head)->OpCode : 0;
  if (op < VOCAB_OPCODE_FIRST || op > VOCAB_OPCODE_LAST) {
    *piErrorCode = OV_ERR_BAD_OPCODE;
    return;
  }
  if (!isFunctionHead(op)) {
    *piErrorCode = OV_ERR_BAD_START;
    return;
  }
  pEo->LocalVariableCount = node(pEo, head)->Word2.Long;
  if (pEo->LocalVariableCount) {
    if (pEo->LocalVariableCount < 0 || !(pEo->LocalVariables = memory_NewArray(pEo->Memory, 1, pEo->LocalVariableCount))) {
      pEo->LocalVariables = nullptr;
      pEo->StopFlag = 2;
      *piErrorCode = OV_ERR_NO_MEMORY;
      return;
    }
  }
  const int64_t bound = iArgc < pEo->LocalVariableCount ? iArgc : pEo->LocalVariableCount;
  for (int64_t i = 0; i < bound && pArgv; ++i) {
    Variable **local = &pEo->LocalVariables->Value.Elements[i];
    if (!(*local = memory_NewRef(pEo->Memory))) {
      *piErrorCode = OV_ERR_NO_MEMORY;
      break;
    }
    if (int err = memory_SetRef(pEo->Memory, local, &pArgv[i])) {
      memory_ReleaseVariable(pEo->Memory, *local);
      *local = nullptr;
      *piErrorCode = err;
      break;
    }
  }
  if (!*piErrorCode && frame::tooDeep(pEo)) *piErrorCode = OV_ERR_TOO_DEEP;
  if (!*piErrorCode) {
    // The body runs one function level deeper, as after its head; the level is the caller's
    // again afterwards, however the body ended.
    const int64_t level = pEo->FunctionLevel;
    ++pEo->FunctionLevel;
    pEo->ProgramCounter = node(pEo, lStartNode)->Word2.Node;
    execute_Execute_r(pEo, piErrorCode);
    pEo->FunctionLevel = level;
  }
  memory_ReleaseVariable(pEo->Memory, pEo->LocalVariables);
  pEo->LocalVariables = nullptr;
  if (pFunctionResult)
    *pFunctionResult = pEo->FunctionResult;
  else
    memory_ReleaseVariable(pEo->Memory, pEo->FunctionResult);
  pEo->FunctionResult = nullptr;
}

OV_API int execute_CopyCommandTable(ExecuteObject *pEo) noexcept {
  if (!pEo) return OV_ERR_NO_MEMORY;
  if (pEo->CommandTableCopied) return 0;
  const size_t bytes = (VOCAB_OPCODE_COUNT + 1) * sizeof(CommandFunctionType);
  auto *copy = static_cast<CommandFunctionType *>(alloc_Alloc(bytes, pEo->Segment));
  if (!copy) return OV_ERR_NO_MEMORY;
  std::memcpy(static_cast<void *>(copy), static_cast<const void *>(pEo->CommandFunctions), bytes);
  pEo->CommandFunctions = copy;
  pEo->CommandTableCopied = 1;
  return 0;
}

OV_API int64_t execute_GetCommandByName(ExecuteObject *pEo, const char *pszCommandName, int64_t lCodeHint) noexcept {
  if (!pEo || !pszCommandName || !pEo->CommandSymbols) return 0;
  if (lCodeHint < VOCAB_OPCODE_FIRST) lCodeHint = VOCAB_OPCODE_FIRST;
  if (lCodeHint > VOCAB_OPCODE_LAST) lCodeHint = VOCAB_OPCODE_LAST;
  auto matches = [&](int64_t code) {
    const char *name = pEo->CommandSymbols[code - VOCAB_OPCODE_FIRST];
    return name && std::strcmp(name, pszCommandName) == 0;
  };
  if (matches(lCodeHint)) return lCodeHint;
  for (int64_t d = 1;; ++d) {
    const int64_t low = lCodeHint - d, high = lCodeHint + d;
    if (low < VOCAB_OPCODE_FIRST && high > VOCAB_OPCODE_LAST) return 0;
    if (low >= VOCAB_OPCODE_FIRST && matches(low)) return low;
    if (high <= VOCAB_OPCODE_LAST && matches(high)) return high;
  }
}

} // extern "C"
