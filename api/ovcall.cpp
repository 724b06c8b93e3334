// Calls into a loaded program: OvData records, user functions run with arguments and results,
// and the program's global variables by serial number.
#include "orvela/ovcall.h"

#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "exec/eval_internal.h"
#include "exec/frame.h"
#include "orvela/alloc.h"
#include "orvela/builder.h"
#include "orvela/execute.h"
#include "orvela/report.h"
#include "orvela/support.h"
#include "orvela/variable.h"

namespace {
constexpr int kSetTextType = 4; // orvela_SetVariable: a zero-terminated text

bool is_letter(char c) {
  switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'i': case 'r': case 's': case 'b': case 'u': return true;
    default: return false;
  }
}

long count_letters(const char *format) {
  long n = 0;
  if (format)
    for (const char *p = format; *p; ++p) n += is_letter(*p);
  return n;
}

OvData *new_record(OvProgram *p) {
  if (!p) return nullptr;
  auto *d = static_cast<OvData *>(alloc_Alloc(sizeof(OvData), p->Segment));
  if (d) orvela_InitOvData(p, d);
  return d;
}

// Copies [n] bytes into the undefined record [d], which becomes a string; [terminate] adds a
// zero after them. No bytes are allocated for n = 0. False when memory runs out (the record
// stays undefined).
bool set_bytes(OvProgram *p, OvData *d, const void *bytes, uint64_t n, bool terminate) {
  if (n) {
    const uint64_t total = n + (terminate ? 1 : 0);
    if (total < n || total > SIZE_MAX) return false;
    auto *copy = static_cast<unsigned char *>(alloc_Alloc(static_cast<size_t>(total), p->Segment));
    if (!copy) return false;
    std::memcpy(copy, bytes, static_cast<size_t>(n));
    if (terminate) copy[n] = 0;
    d->Value.pValue = copy;
  }
  d->Type = OV_STRING;
  d->Size = n;
  return true;
}

// Makes the undefined record [d] hold the value of [v]: an integer, a real, or a string (a copy
// of its bytes with a terminating zero); anything else leaves it undefined. False when the bytes
// cannot be allocated.
bool take_value(OvProgram *p, OvData *d, const Variable *v) {
  if (!v) return true;
  switch (v->Type) {
    case VTYPE_LONG:
      d->Type = OV_LONG;
      d->Value.lValue = v->Value.Long;
      return true;
    case VTYPE_DOUBLE:
      d->Type = OV_DOUBLE;
      d->Value.dValue = v->Value.Double;
      return true;
    case VTYPE_STRING:
      return set_bytes(p, d, v->Value.Bytes, v->Value.Bytes ? v->Size : 0, true);
    default:
      return true;
  }
}

Variable *new_long(MemoryObject *mo, int64_t value) {
  Variable *v = memory_NewLong(mo);
  if (v) v->Value.Long = value;
  return v;
}

Variable *new_double(MemoryObject *mo, double value) {
  Variable *v = memory_NewDouble(mo);
  if (v) v->Value.Double = value;
  return v;
}

// An immortal string variable holding a copy of [n] bytes; none when memory runs out.
Variable *new_string(MemoryObject *mo, const void *bytes, uint64_t n) {
  Variable *v = memory_NewString(mo, n);
  if (!v) return nullptr;
  if (n) std::memcpy(v->Value.Bytes, bytes, static_cast<size_t>(n));
  memory_Immortalize(v, nullptr);
  return v;
}

// Stores into [*slot] a variable for the record [d]; an undefined record (or one of an unknown
// type) leaves the slot empty. False when memory runs out.
bool make_variable(MemoryObject *mo, const OvData *d, Variable **slot) {
  *slot = nullptr;
  switch (d->Type) {
    case OV_LONG: *slot = new_long(mo, d->Value.lValue); break;
    case OV_DOUBLE: *slot = new_double(mo, d->Value.dValue); break;
    case OV_STRING: *slot = new_string(mo, d->Value.pValue, d->Value.pValue ? d->Size : 0); break;
    default: return true;
  }
  return *slot != nullptr;
}

// The execution state of a program that has been run or prepared, with its global variables
// (made again when a reset dropped them, as the next run would). Stores 0, 1 or 131 in [*error].
ExecuteObject *execution(OvProgram *p, int *error) {
  *error = OV_ERR_FAILED;
  if (!p || !p->Execution || !p->Execution->Memory) return nullptr;
  ExecuteObject *eo = p->Execution;
  if (!eo->GlobalVariables) {
    if (eo->GlobalVariableCount < 0 ||
        !(eo->GlobalVariables = memory_NewArray(eo->Memory, 1, eo->GlobalVariableCount))) {
      eo->GlobalVariables = nullptr;
      *error = OV_ERR_NO_MEMORY;
      return nullptr;
    }
  }
  *error = OV_ERR_SUCCESS;
  return eo;
}

bool serial_in_range(const ExecuteObject *eo, long serial) {
  return serial >= 1 && serial <= eo->GlobalVariableCount;
}

// The slot of global variable [serial]; none when the serial is out of range or the variables
// were dropped by a reset.
Variable **global_slot(ExecuteObject *eo, long serial) {
  Variable *globals = eo->GlobalVariables;
  if (!globals || !serial_in_range(eo, serial) || serial < globals->LowBound || serial > globals->HighBound)
    return nullptr;
  return &globals->Value.Elements[serial - globals->LowBound];
}

// Runs the function at [node] with the slots of [args] (an array variable, or none for no
// arguments). The result goes to [*result] when that is given, else it is released.
int run_function(ExecuteObject *eo, long node, Variable *args, Variable **result) {
  if (node <= 0) return OV_ERR_BAD_START;
  const long argc = args ? static_cast<long>(args->HighBound - args->LowBound + 1) : 0;
  int error = 0;
  {
    // A host may call in while the program runs (from one of its callbacks); the running program
    // then continues as if nothing had happened.
    frame::Call call(eo, frame::Call::kStopPropagates);
    execute_ExecuteFunction(eo, static_cast<uint64_t>(node), argc, args ? args->Value.Elements : nullptr, result,
                            &error);
  }
  return error;
}

// Calls every entry named exactly [name] of the function tables of the statically linked
// modules, in table order.
void call_static_entries(const char *name) {
  for (const StaticModuleEntry *m = StaticallyLinkedModules; m && m->ModuleName; ++m) {
    for (const StaticModuleFunction *f = m->FunctionTable; f && f->FunctionName; ++f) {
      if (f->Function && std::strcmp(f->FunctionName, name) == 0) reinterpret_cast<void (*)()>(f->Function)();
    }
  }
}

} // namespace

extern "C" {

// ---- values ----

OV_API void orvela_InitOvData(OvProgram *, OvData *pData) noexcept {
  if (!pData) return;
  pData->Type = OV_UNDEF;
  pData->Size = 0;
  pData->Value.pValue = nullptr;
}

OV_API OvData *orvela_NewOvData(OvProgram *pProgram) noexcept { return new_record(pProgram); }

OV_API void orvela_UndefOvData(OvProgram *pProgram, OvData *pData) noexcept {
  if (!pData) return;
  if (pData->Type == OV_STRING && pData->Value.pValue && pProgram) alloc_Free(pData->Value.pValue, pProgram->Segment);
  orvela_InitOvData(pProgram, pData);
}

OV_API OvData *orvela_NewOvLong(OvProgram *pProgram, int64_t lValue) noexcept {
  OvData *d = new_record(pProgram);
  if (d) {
    d->Type = OV_LONG;
    d->Value.lValue = lValue;
  }
  return d;
}

OV_API OvData *orvela_NewOvDouble(OvProgram *pProgram, double dValue) noexcept {
  OvData *d = new_record(pProgram);
  if (d) {
    d->Type = OV_DOUBLE;
    d->Value.dValue = dValue;
  }
  return d;
}

OV_API OvData *orvela_NewOvUndef(OvProgram *pProgram) noexcept { return new_record(pProgram); }

OV_API OvData *orvela_NewOvString(OvProgram *pProgram, const char *pszText) noexcept {
  return orvela_NewOvBytes(pProgram, pszText ? static_cast<long>(std::strlen(pszText)) : 0, pszText);
}

OV_API OvData *orvela_NewOvBytes(OvProgram *pProgram, long cbBytes, const void *pBytes) noexcept {
  if (pBytes && cbBytes < 0) return nullptr;
  OvData *d = new_record(pProgram);
  if (!d || !pBytes) return d;
  if (!set_bytes(pProgram, d, pBytes, static_cast<uint64_t>(cbBytes), true)) {
    alloc_Free(d, pProgram->Segment);
    return nullptr;
  }
  return d;
}

OV_API void orvela_DestroyOvData(OvProgram *pProgram, OvData *pData) noexcept {
  if (!pProgram || !pData) return;
  orvela_UndefOvData(pProgram, pData);
  alloc_Free(pData, pProgram->Segment);
}

OV_API OvData *orvela_NewOvArgs(OvProgram *pProgram, const char *pszFormat, ...) noexcept {
  const long count = count_letters(pszFormat);
  if (!pProgram || count == 0) return nullptr;
  auto *args = static_cast<OvData *>(alloc_Alloc(static_cast<size_t>(count) * sizeof(OvData), pProgram->Segment));
  if (!args) return nullptr;
  for (long i = 0; i < count; ++i) orvela_InitOvData(pProgram, &args[i]);
  va_list ap;
  va_start(ap, pszFormat);
  bool ok = true;
  long i = 0;
  for (const char *f = pszFormat; *f && ok; ++f) {
    if (!is_letter(*f)) continue;
    OvData *d = &args[i++];
    switch (std::tolower(static_cast<unsigned char>(*f))) {
      case 'i':
        d->Type = OV_LONG;
        d->Value.lValue = va_arg(ap, int64_t);
        break;
      case 'r':
        d->Type = OV_DOUBLE;
        d->Value.dValue = va_arg(ap, double);
        break;
      case 's': {
        const char *text = va_arg(ap, const char *);
        ok = set_bytes(pProgram, d, text, text ? std::strlen(text) : 0, false);
        break;
      }
      case 'b': {
        const long length = va_arg(ap, long);
        const void *data = va_arg(ap, const void *);
        if (data) ok = length >= 0 && set_bytes(pProgram, d, data, static_cast<uint64_t>(length), false);
        break;
      }
      default: // 'u'
        break;
    }
  }
  va_end(ap);
  if (!ok) {
    orvela_DestroyOvArgs(pProgram, args, count);
    return nullptr;
  }
  return args;
}

OV_API void orvela_DestroyOvArgs(OvProgram *pProgram, OvData *pArgs, long cArgs) noexcept {
  if (!pProgram || !pArgs) return;
  for (long i = 0; i < cArgs; ++i) orvela_UndefOvData(pProgram, &pArgs[i]);
  alloc_Free(pArgs, pProgram->Segment);
}

// ---- calling ----

OV_API long orvela_LookupFunctionByName(OvProgram *pProgram, const char *pszName) noexcept {
  if (!pProgram || !pszName) return 0;
  return static_cast<long>(build_LookupFunctionByName(pProgram->Builder, pszName));
}

OV_API long orvela_LookupVariableByName(OvProgram *pProgram, const char *pszName) noexcept {
  if (!pProgram || !pszName) return 0;
  return static_cast<long>(build_LookupVariableByName(pProgram->Builder, pszName));
}

OV_API int orvela_Call(OvProgram *pProgram, long lEntryNode) noexcept {
  int error = 0;
  ExecuteObject *eo = execution(pProgram, &error);
  if (!eo) return error;
  return run_function(eo, lEntryNode, nullptr, nullptr);
}

OV_API int orvela_CallArg(OvProgram *pProgram, long lEntryNode, const char *pszFormat, ...) noexcept {
  int error = 0;
  ExecuteObject *eo = execution(pProgram, &error);
  if (!eo) return error;
  MemoryObject *mo = eo->Memory;
  const long count = count_letters(pszFormat);
  Variable *args = nullptr;
  if (count > 0 && !(args = memory_NewArray(mo, 0, count - 1))) return OV_ERR_NO_MEMORY;
  va_list ap;
  va_start(ap, pszFormat);
  long i = 0;
  for (const char *f = count > 0 ? pszFormat : ""; *f && !error; ++f) {
    if (!is_letter(*f)) continue;
    Variable **slot = &args->Value.Elements[i++];
    switch (std::tolower(static_cast<unsigned char>(*f))) {
      case 'i':
        if (!(*slot = new_long(mo, va_arg(ap, int64_t)))) error = OV_ERR_NO_MEMORY;
        break;
      case 'r':
        if (!(*slot = new_double(mo, va_arg(ap, double)))) error = OV_ERR_NO_MEMORY;
        break;
      case 's': {
        const char *text = va_arg(ap, const char *);
        if (!(*slot = new_string(mo, text, text ? std::strlen(text) : 0))) error = OV_ERR_NO_MEMORY;
        break;
      }
      case 'b': {
        const long length = va_arg(ap, long);
        const void *data = va_arg(ap, const void *);
        if (data && length < 0)
          error = OV_ERR_FAILED;
        else if (!(*slot = new_string(mo, data, data ? static_cast<uint64_t>(length) : 0)))
          error = OV_ERR_NO_MEMORY;
        break;
      }
      default: // 'u': an empty slot
        break;
    }
  }
  va_end(ap);
  if (!error) error = run_function(eo, lEntryNode, args, nullptr);
  memory_ReleaseVariable(mo, args);
  return error;
}

OV_API int orvela_CallArgEx(OvProgram *pProgram, long lEntryNode, OvData *pReturnValue, long cArgs,
                            OvData *pArgs) noexcept {
  int error = 0;
  ExecuteObject *eo = execution(pProgram, &error);
  if (!eo) return error;
  if (cArgs < 0 || (cArgs > 0 && !pArgs)) return OV_ERR_FAILED;
  MemoryObject *mo = eo->Memory;
  Variable *args = nullptr;
  if (cArgs > 0 && !(args = memory_NewArray(mo, 0, cArgs - 1))) return OV_ERR_NO_MEMORY;
  // The records keep their own values until the call has succeeded: a failed call leaves the
  // caller's arguments as they were.
  for (long i = 0; i < cArgs; ++i) {
    if (!make_variable(mo, &pArgs[i], &args->Value.Elements[i])) {
      memory_ReleaseVariable(mo, args);
      return OV_ERR_NO_MEMORY;
    }
  }
  Variable *result = nullptr;
  error = run_function(eo, lEntryNode, args, &result);
  orvela_UndefOvData(pProgram, pReturnValue);
  if (!error) {
    bool ok = !pReturnValue || take_value(pProgram, pReturnValue, result);
    for (long i = 0; i < cArgs; ++i) {
      orvela_UndefOvData(pProgram, &pArgs[i]);
      ok = take_value(pProgram, &pArgs[i], args->Value.Elements[i]) && ok;
    }
    if (!ok) error = OV_ERR_NO_MEMORY;
  }
  memory_ReleaseVariable(mo, args);
  memory_ReleaseVariable(mo, result);
  return error;
}

// ---- global variables ----

OV_API int orvela_GetVariableType(OvProgram *pProgram, long lSerial) noexcept {
  if (!pProgram || !pProgram->Execution) return OV_UNDEF;
  Variable **slot = global_slot(pProgram->Execution, lSerial);
  if (!slot || !*slot) return OV_UNDEF;
  switch ((*slot)->Type) {
    case VTYPE_LONG: return OV_LONG;
    case VTYPE_DOUBLE: return OV_DOUBLE;
    case VTYPE_STRING: return OV_STRING;
    default: return OV_UNDEF;
  }
}

OV_API int orvela_GetVariable(OvProgram *pProgram, long lSerial, OvData **ppData) noexcept {
  if (!pProgram || !pProgram->Execution || !ppData || !serial_in_range(pProgram->Execution, lSerial)) return OV_ERR_FAILED;
  Variable **slot = global_slot(pProgram->Execution, lSerial); // none after a reset: undefined
  OvData *d = new_record(pProgram);
  if (!d) return OV_ERR_NO_MEMORY;
  if (!take_value(pProgram, d, slot ? *slot : nullptr)) {
    alloc_Free(d, pProgram->Segment);
    return OV_ERR_NO_MEMORY;
  }
  *ppData = d;
  return OV_ERR_SUCCESS;
}

OV_API int orvela_SetVariable(OvProgram *pProgram, long lSerial, int iType, int64_t lSetValue, double dSetValue,
                              const char *pszSetValue, long lSetLength) noexcept {
  if (!pProgram || !pProgram->Execution) return OV_ERR_FAILED;
  if (iType < OV_UNDEF || iType > kSetTextType) return OV_ERR_FAILED;
  if (iType == OV_STRING && (lSetLength < 0 || (!pszSetValue && lSetLength > 0))) return OV_ERR_FAILED;
  if (!serial_in_range(pProgram->Execution, lSerial)) return OV_ERR_FAILED;
  int error = 0;
  ExecuteObject *eo = execution(pProgram, &error);
  if (!eo) return error;
  Variable **slot = global_slot(eo, lSerial);
  if (!slot) return OV_ERR_FAILED;
  MemoryObject *mo = eo->Memory;
  Variable *value = nullptr;
  switch (iType) {
    case OV_DOUBLE: value = new_double(mo, dSetValue); break;
    case OV_LONG: value = new_long(mo, lSetValue); break;
    case OV_STRING: value = new_string(mo, pszSetValue, static_cast<uint64_t>(lSetLength)); break;
    case kSetTextType: value = new_string(mo, pszSetValue, pszSetValue ? std::strlen(pszSetValue) : 0); break;
    default: break; // OV_UNDEF: the slot becomes empty
  }
  if (iType != OV_UNDEF && !value) return OV_ERR_NO_MEMORY;
  Variable *old = *slot;
  *slot = value;
  memory_ReleaseVariable(mo, old);
  evalint::foreignCodeRan();
  return OV_ERR_SUCCESS;
}

// ---- statically linked modules ----

OV_API void orvela_InitStaticModules(void) noexcept { call_static_entries("_init"); }

OV_API void orvela_FinishStaticModules(void) noexcept { call_static_entries("_fini"); }

} // extern "C"
