// Declared external functions: DECLARE SUB name ALIAS "function" LIB "module" (EXTERNAL), whose
// module function gets the evaluated arguments as an array, and DECLARE COMMAND (EXTERNAM), whose
// module function evaluates its arguments itself like a built-in function. The declaration line
// is the head of the user function [name]; each call loads the module when needed, resolves the
// function once per run (cached at the declaration's command node, a missing function too) and calls it.
#include <cstring>

#include "commands/call.h"
#include "commands/flow_support.h"
#include "exec/eval_internal.h"
#include "orvela/alloc.h"
#include "orvela/report.h"
#include "orvela/support.h"

namespace {

constexpr int kBindingSlot = CMD_EXTERNAL - VOCAB_OPCODE_FIRST;

// What a declaration resolved to, kept for the rest of the run. The bindings of a run are also
// chained under the CommandData slot of EXTERNAL: the run's end unloads the modules, so the
// finish function drops every binding and its cache entry, and a later run of the same program
// resolves afresh instead of calling into a released library.
struct ExternalBinding {
  void *Function;        // none: the module has no such function
  ModuleRecord **Module; // the address of Record, handed to DECLARE COMMAND functions
  ModuleRecord *Record;
  void *Library;         // the record's ModuleHandle when the binding was made
  uint64_t Node;         // the declaration's command node, whose cache entry holds the binding
  ExternalBinding *Next;
};

ExternalBinding *&bindings(ExecuteObject *pEo) {
  return reinterpret_cast<ExternalBinding *&>(pEo->CommandData[kBindingSlot]);
}

void finishExternals(ExecuteObject *pEo) noexcept {
  while (ExternalBinding *b = bindings(pEo)) {
    bindings(pEo) = b->Next;
    if (pEo->ConstantCache && b->Node && b->Node <= pEo->NodeCount) pEo->ConstantCache[b->Node - 1] = nullptr;
    alloc_Free(b, pEo->Segment);
  }
}

// A binding is good while its module record is still loaded in this run: a run set up again
// starts with a new module list, and a module may have been unloaded through the support table.
bool stillLoaded(ExecuteObject *pEo, const ExternalBinding *b) {
  for (auto *r = static_cast<ModuleRecord *>(pEo->ModuleList); r; r = r->NextModule)
    if (r == b->Record) return r->ModuleHandle == b->Library;
  return false;
}

// The binding of the running declaration, resolved on the first call. 0 or an error code.
int resolve(ExecuteObject *pEo, ExternalBinding **binding) {
  if (int err = modu_Init(pEo, 0)) return err;
  const CodeNode *list = args_Node(pEo, pEo->ProgramCounter);
  const uint64_t command = list ? list->Word1.Node : 0;
  if (!command || command > pEo->NodeCount || !pEo->ConstantCache) return OV_ERR_MODULE_NO_FUNCTION;
  auto *&cached = reinterpret_cast<ExternalBinding *&>(pEo->ConstantCache[command - 1]);
  if (cached && stillLoaded(pEo, cached)) {
    *binding = cached;
    return cached->Function ? 0 : OV_ERR_MODULE_NO_FUNCTION;
  }
  cached = nullptr;
  int err = 0;
  ArgCursor names = ArgCursor::ofCommand(pEo, command, &err);
  const char *function = args_Word(pEo, names.next());
  const char *module = args_Word(pEo, names.next());
  if (err) return err;
  if (!function || !module) return OV_ERR_MODULE_NO_FUNCTION;
  void *address = nullptr;
  ModuleRecord **link = nullptr;
  if ((err = modu_GetFunctionByName(pEo, module, function, &address, &link))) return err;
  // A function the module lacks is bound too, as missing: later calls fail at once, without
  // asking the module's "automodu" again.
  auto *b = static_cast<ExternalBinding *>(alloc_Alloc(sizeof(ExternalBinding), pEo->Segment));
  if (!b) return OV_ERR_NO_MEMORY;
  b->Function = address;
  b->Record = link ? *link : nullptr;
  b->Module = &b->Record;
  b->Library = b->Record ? b->Record->ModuleHandle : nullptr;
  b->Node = command;
  b->Next = bindings(pEo);
  bindings(pEo) = b;
  pEo->FinishFunctions[kBindingSlot] = finishExternals;
  cached = b;
  *binding = b;
  return address ? 0 : OV_ERR_MODULE_NO_FUNCTION;
}

void storeErrorText(ExecuteObject *pEo, ModuleRecord *rec, int error) {
  pEo->ModuleErrorText = nullptr;
  if (!error || !rec) return;
  auto emsg = reinterpret_cast<modu_ErrorMessageFunction>(modu_GetModuleFunctionByName(rec, "emsgmodu"));
  if (emsg) pEo->ModuleErrorText = emsg(static_cast<SupportTable *>(pEo->SupportTable), &rec->ModulePointer, error);
}

// The argument array of a DECLARE SUB call: variables by reference, other values as immortal
// copies. None without arguments.
int buildArguments(ExecuteObject *pEo, uint64_t arguments, Variable **array) {
  *array = nullptr;
  int err = 0;
  ArgCursor args(pEo, &err, ArgCursor::Kind::List, arguments);
  const int64_t count = static_cast<int64_t>(args.remaining());
  if (err || !count) return err;
  Variable *a = memory_NewArray(pEo->Memory, 1, count);
  if (!a) return OV_ERR_NO_MEMORY;
  *array = a;
  Mortals mortals(pEo);
  for (int64_t i = 0; i < count && !err; ++i) err = flow_BindArgument(pEo, args.next(), mortals.list(), &a->Value.Elements[i]);
  return err;
}

} // namespace

extern "C" {

void COMMAND_EXTERNAL(ExecuteObject *pEo) noexcept {
  if (!pEo->FunctionCallFlag) return;
  const uint64_t arguments = pEo->FunctionArguments;
  Variable *const callerLocals = pEo->LocalVariables;
  pEo->LocalVariables = nullptr;
  ExternalBinding *binding = nullptr;
  int err = 0;
  {
    const evalint::ForeignCall foreign; // loading a module runs its code
    err = resolve(pEo, &binding);
  }
  pEo->LocalVariables = callerLocals;
  if (err) {
    pEo->ErrorCode = err;
    return;
  }
  Variable *args = nullptr;
  if ((err = buildArguments(pEo, arguments, &args))) {
    memory_ReleaseVariable(pEo->Memory, args);
    pEo->ErrorCode = err;
    return;
  }

  MortalList mortals = nullptr;
  MortalList *const savedMortals = pEo->OpMortals;
  pEo->FunctionResult = nullptr;
  pEo->OpMortals = &mortals;
  pEo->LocalVariables = nullptr;
  ModuleRecord *rec = binding->Record;
  if (rec) rec->ModuleActive = 1;
  {
    const evalint::ForeignCall foreign;
    err = reinterpret_cast<modu_SubFunction>(binding->Function)(static_cast<SupportTable *>(pEo->SupportTable),
                                                                 rec ? &rec->ModulePointer : nullptr, args,
                                                                 &pEo->FunctionResult);
  }
  if (rec) rec->ModuleActive = 0;
  storeErrorText(pEo, rec, err);
  if (pEo->FunctionResult && pEo->FunctionResult->State == VSTATE_MORTAL)
    memory_Immortalize(pEo->FunctionResult, &mortals);
  memory_ReleaseVariable(pEo->Memory, args);
  memory_ReleaseMortals(pEo->Memory, &mortals);
  pEo->OpMortals = savedMortals;
  if (err) pEo->ErrorCode = err;
  else pEo->StopFlag = 1;
}

void COMMAND_EXTERNAM(ExecuteObject *pEo) noexcept {
  if (!pEo->FunctionCallFlag) return;
  const uint64_t arguments = pEo->FunctionArguments;
  MortalList mortals = nullptr;
  MortalList *const savedMortals = pEo->OpMortals;
  // The caller's locals stay in place: the module function evaluates the actual arguments, which
  // may name them.
  pEo->OpMortals = &mortals;
  // The module function evaluates its arguments itself and may write element slots directly.
  const evalint::ForeignCall foreign;
  ExternalBinding *binding = nullptr;
  if (int err = resolve(pEo, &binding)) {
    pEo->OpMortals = savedMortals;
    pEo->ErrorCode = err;
    return;
  }
  pEo->OpResult = nullptr;
  pEo->ErrorCode = 0;
  pEo->OpNode = arguments;
  ModuleRecord *rec = binding->Record;
  if (rec) rec->ModuleActive = 1;
  reinterpret_cast<modu_CommandFunction>(binding->Function)(pEo, rec ? &rec->ModulePointer : nullptr, binding->Module,
                                                            arguments);
  if (rec) rec->ModuleActive = 0;
  storeErrorText(pEo, rec, static_cast<int>(pEo->ErrorCode));
  // Evaluations inside the module leave their own results in OpResult: only a call that
  // succeeded stored its value there last.
  pEo->FunctionResult = pEo->ErrorCode ? nullptr : pEo->OpResult;
  if (pEo->FunctionResult && pEo->FunctionResult->State == VSTATE_MORTAL)
    memory_Immortalize(pEo->FunctionResult, &mortals);
  if (!pEo->ErrorCode) pEo->StopFlag = 1;
  memory_ReleaseMortals(pEo->Memory, &mortals);
  pEo->OpMortals = savedMortals;
}

} // extern "C"
