/* A test extension module in plain C: it reaches the interpreter only through the support table
   and the hook table. Compiled several times: TESTMOD_NAME names the build, TESTMOD_VERSION is
   what "versmodu" answers, TESTMOD_KEEP makes "keepmodu" ask to keep the library. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "orvela/support.h"

#ifndef TESTMOD_NAME
#define TESTMOD_NAME "ovtestmod"
#endif
#ifndef TESTMOD_VERSION
#define TESTMOD_VERSION MODULE_INTERFACE_VERSION
#endif

#define EXPORT __attribute__((visibility("default")))

/* The module's own data, hung on ModulePointer by "bootmodu". */
typedef struct TestState {
  long Calls;
  HandleArray *Handles;
} TestState;

static ExecuteObject *run(SupportTable *pSt) { return SUPPORT_EXECUTE_OBJECT(pSt); }

/* Set at boot when the configuration has "testmodtrace": entry points then also say so on the
   standard output. */
static int trace;

/* The log of entry points, kept in the environment so that every build of the module and the
   program see one list. */
static void note(const char *what) {
  const char *old = getenv("OVTEST_EVENTS");
  char buffer[1024];
  snprintf(buffer, sizeof buffer, "%s%s:%s ", old ? old : "", TESTMOD_NAME, what);
  setenv("OVTEST_EVENTS", buffer, 1);
  if (trace) {
    fprintf(stdout, "[%s %s]\n", TESTMOD_NAME, what);
    fflush(stdout);
  }
}

EXPORT int versmodu(int iVersion, char *pszVariation, void **ppModuleInternal) {
  (void)ppModuleInternal;
  if (iVersion != MODULE_INTERFACE_VERSION || !pszVariation || strlen(pszVariation) != 8) return 0;
  return TESTMOD_VERSION;
}

EXPORT int bootmodu(SupportTable *pSt, void **ppModuleInternal, void *p1, void *p2) {
  (void)p1;
  (void)p2;
  ExecuteObject *pEo = run(pSt);
  TestState *s = SUPPORT_FUNCTION(pSt, alloc_Alloc)(sizeof(TestState), pEo->Segment);
  if (!s) return 1;
  memset(s, 0, sizeof *s);
  *ppModuleInternal = s;
  trace = SUPPORT_FUNCTION(pSt, cft_GetString)(pEo->Configuration, "testmodtrace") != NULL;
  note("boot");
  return 0;
}

EXPORT int finimodu(SupportTable *pSt, void **ppModuleInternal, void *p1, void *p2) {
  (void)p1;
  (void)p2;
  TestState *s = *ppModuleInternal;
  if (s) {
    SUPPORT_FUNCTION(pSt, handle_DestroyHandleArray)(&s->Handles, run(pSt)->Segment);
    SUPPORT_FUNCTION(pSt, alloc_Free)(s, run(pSt)->Segment);
    *ppModuleInternal = NULL;
  }
  note("fini");
  return 0;
}

#ifdef TESTMOD_KEEP
EXPORT int keepmodu(void) {
  note("keep");
  return 0;
}

EXPORT int shutmodu(SupportTable *pSt, void *p1, void *p2, void *p3) {
  (void)pSt;
  (void)p1;
  (void)p2;
  (void)p3;
  note("shut");
  return 0;
}
#endif

EXPORT char *emsgmodu(SupportTable *pSt, void **ppModuleInternal, int iError) {
  static char text[64];
  (void)pSt;
  (void)ppModuleInternal;
  snprintf(text, sizeof text, "test module failure %d", iError);
  return text;
}

/* Supplies "tm_alias" for names the library does not export; counts how often it is asked. */
static long autoAsked;
EXPORT int automodu(SupportTable *pSt, void **ppModuleInternal, const char *pszFunction, void **ppFunction);

static int returnLong(SupportTable *pSt, Variable **ppResult, int64_t value) {
  ExecuteObject *pEo = run(pSt);
  Variable *v = SUPPORT_FUNCTION(pSt, memory_NewMortalLong)(pEo->Memory, pEo->OpMortals);
  if (!v) return 1;
  v->Value.Long = value;
  *ppResult = v;
  return 0;
}

static int returnBytes(SupportTable *pSt, Variable **ppResult, const char *bytes, size_t length) {
  ExecuteObject *pEo = run(pSt);
  Variable *v = SUPPORT_FUNCTION(pSt, memory_NewMortalString)(pEo->Memory, length, pEo->OpMortals);
  if (!v) return 1;
  if (length) memcpy(v->Value.Bytes, bytes, length);
  *ppResult = v;
  return 0;
}

/* tm_add(a, b): a + b as integers. */
EXPORT int tm_add(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  int64_t a = 0, b = 0;
  int err = SUPPORT_FUNCTION(pSt, basext_GetArgsF)(pSt, pArgs, "ii", &a, &b);
  if (err) return err;
  if (*ppModuleInternal) ((TestState *)*ppModuleInternal)->Calls++;
  return returnLong(pSt, ppResult, a + b);
}

/* tm_calls(): how many tm_add calls this boot of the module has seen. */
EXPORT int tm_calls(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  (void)pArgs;
  return returnLong(pSt, ppResult, ((TestState *)*ppModuleInternal)->Calls);
}

/* tm_join(a, b): the bytes of a, "|", the bytes of b, with their lengths ("sl" twice). */
EXPORT int tm_join(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  char *a = NULL, *b = NULL;
  int64_t la = 0, lb = 0;
  char buffer[256];
  (void)ppModuleInternal;
  int err = SUPPORT_FUNCTION(pSt, basext_GetArgsF)(pSt, pArgs, "slsl", &a, &la, &b, &lb);
  if (err) return err;
  if (la + lb + 40 > (int64_t)sizeof buffer) return 8;
  int n = snprintf(buffer, sizeof buffer, "%d:", (int)la);
  memcpy(buffer + n, a, (size_t)la);
  n += (int)la;
  n += snprintf(buffer + n, sizeof buffer - (size_t)n, "|%d:", (int)lb);
  memcpy(buffer + n, b, (size_t)lb);
  n += (int)lb;
  return returnBytes(pSt, ppResult, buffer, (size_t)n);
}

/* tm_upper(s): s in capitals, from a "z" copy that the module releases. */
EXPORT int tm_upper(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  char *z = NULL;
  int64_t length = 0;
  (void)ppModuleInternal;
  int err = SUPPORT_FUNCTION(pSt, basext_GetArgsF)(pSt, pArgs, "zl", &z, &length);
  if (err) return err;
  for (int64_t i = 0; i < length; ++i)
    if (z[i] >= 'a' && z[i] <= 'z') z[i] = (char)(z[i] - 'a' + 'A');
  err = returnBytes(pSt, ppResult, z, (size_t)length);
  SUPPORT_FUNCTION(pSt, alloc_Free)(z, run(pSt)->Segment);
  return err;
}

/* tm_opt([i [, z]]): "i=<i> z=<z>" with optional arguments. */
EXPORT int tm_opt(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  int64_t i = -1;
  char *z = NULL;
  char buffer[200];
  (void)ppModuleInternal;
  int err = SUPPORT_FUNCTION(pSt, basext_GetArgsF)(pSt, pArgs, "[iz]", &i, &z);
  if (err) return err;
  snprintf(buffer, sizeof buffer, "i=%lld z=<%s>", (long long)i, z);
  SUPPORT_FUNCTION(pSt, alloc_Free)(z, run(pSt)->Segment);
  return returnBytes(pSt, ppResult, buffer, strlen(buffer));
}

/* tm_half(r): r / 2 as a real. */
EXPORT int tm_half(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  double r = 0;
  (void)ppModuleInternal;
  int err = SUPPORT_FUNCTION(pSt, basext_GetArgsF)(pSt, pArgs, "*r", &r);
  if (err) return err;
  ExecuteObject *pEo = run(pSt);
  Variable *v = SUPPORT_FUNCTION(pSt, memory_NewMortalDouble)(pEo->Memory, pEo->OpMortals);
  if (!v) return 1;
  v->Value.Double = r / 2;
  *ppResult = v;
  return 0;
}

/* tm_setvar(v, n): stores the long n into the caller's variable v (a long), through the
   reference the interpreter passed. */
EXPORT int tm_setvar(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  int64_t n = 0;
  (void)ppModuleInternal;
  (void)ppResult;
  int err = SUPPORT_FUNCTION(pSt, basext_GetArgsF)(pSt, pArgs, "*i", &n);
  if (err) return err;
  Variable *first = pArgs->Value.Elements[0];
  if (!first || first->Type != VTYPE_REF) return 0; /* a value: nothing to change */
  Variable **target = first->Value.Target;
  if (!*target || (*target)->Type != VTYPE_LONG) return 8;
  (*target)->Value.Long = n;
  return 0;
}

/* tm_swapkeys(a): exchanges elements 0 and 2 of the caller's array a directly in its block, as a
   module may; with a as an associative array, its first two keys change places. */
EXPORT int tm_swapkeys(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  (void)pSt;
  (void)ppModuleInternal;
  (void)ppResult;
  Variable *first = pArgs && pArgs->HighBound >= pArgs->LowBound ? pArgs->Value.Elements[0] : NULL;
  if (!first || first->Type != VTYPE_REF) return 8;
  Variable *a = *first->Value.Target;
  if (!a || a->Type != VTYPE_ARRAY || a->HighBound - a->LowBound < 2) return 8;
  Variable *t = a->Value.Elements[0];
  a->Value.Elements[0] = a->Value.Elements[2];
  a->Value.Elements[2] = t;
  return 0;
}

/* tm_fail(code): fails with the code. */
EXPORT int tm_fail(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  int64_t code = 0;
  (void)ppModuleInternal;
  (void)ppResult;
  int err = SUPPORT_FUNCTION(pSt, basext_GetArgsF)(pSt, pArgs, "i", &code);
  return err ? err : (int)code;
}

/* tm_conf(key): the configuration's string at key, or undef. */
EXPORT int tm_conf(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  char *key = NULL;
  (void)ppModuleInternal;
  int err = SUPPORT_FUNCTION(pSt, basext_GetArgsF)(pSt, pArgs, "z", &key);
  if (err) return err;
  const char *value = SUPPORT_FUNCTION(pSt, cft_GetString)(run(pSt)->Configuration, key);
  SUPPORT_FUNCTION(pSt, alloc_Free)(key, run(pSt)->Segment);
  return value ? returnBytes(pSt, ppResult, value, strlen(value)) : 0;
}

/* tm_pointer(): an 8-byte string holding a pointer to the module state; tm_state(p): 1 when p
   holds that pointer (a "p" argument). */
EXPORT int tm_pointer(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  (void)pArgs;
  void *p = *ppModuleInternal;
  return returnBytes(pSt, ppResult, (const char *)&p, sizeof p);
}

EXPORT int tm_state(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  void *p = NULL;
  int err = SUPPORT_FUNCTION(pSt, basext_GetArgsF)(pSt, pArgs, "p", &p);
  if (err) return err;
  return returnLong(pSt, ppResult, p == *ppModuleInternal);
}

/* tm_handle(n): makes n handles of the state pointer, frees the first and makes one more: its
   handle (the freed one reused). */
EXPORT int tm_handle(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  int64_t n = 0;
  TestState *s = *ppModuleInternal;
  int err = SUPPORT_FUNCTION(pSt, basext_GetArgsF)(pSt, pArgs, "i", &n);
  if (err) return err;
  uint64_t first = 0, last = 0;
  for (int64_t i = 0; i < n; ++i) {
    last = SUPPORT_FUNCTION(pSt, handle_GetHandle)(&s->Handles, run(pSt)->Segment, s);
    if (!first) first = last;
  }
  if (SUPPORT_FUNCTION(pSt, handle_GetPointer)(&s->Handles, last) != s) return 8;
  SUPPORT_FUNCTION(pSt, handle_FreeHandle)(&s->Handles, first);
  return returnLong(pSt, ppResult, (int64_t)SUPPORT_FUNCTION(pSt, handle_GetHandle)(&s->Handles, run(pSt)->Segment, s));
}

/* tm_slots(): the number of slots that differ from the interpreter's exported function of the
   slot's name (reserved slots must be none). */
EXPORT int tm_slots(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  int64_t wrong = 0;
  (void)ppModuleInternal;
  (void)pArgs;
  if (pSt->Slots[0].Object != run(pSt)) ++wrong;
#define SUPPORT_SLOT_ENTRY(slot, name)                                                \
  {                                                                                   \
    void *expected = dlsym(RTLD_DEFAULT, #name);                                      \
    void *actual = NULL;                                                              \
    memcpy(&actual, &pSt->Slots[slot].Function, sizeof actual);                       \
    if (expected && actual != expected) {                                             \
      fprintf(stderr, "support slot %d is not %s\n", slot, #name);                    \
      ++wrong;                                                                        \
    }                                                                                 \
  }
#define SUPPORT_SLOT_RESERVED(slot) \
  if (pSt->Slots[slot].Function) ++wrong;
#include "modules/support_slots.inc"
#undef SUPPORT_SLOT_ENTRY
#undef SUPPORT_SLOT_RESERVED
  return returnLong(pSt, ppResult, wrong);
}

/* tm_asked(): how often "automodu" was asked for a name in this process. */
EXPORT int tm_asked(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  (void)ppModuleInternal;
  (void)pArgs;
  return returnLong(pSt, ppResult, autoAsked);
}

/* tm_events(): the entry points called so far in this process. */
EXPORT int tm_events(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  const char *events = getenv("OVTEST_EVENTS");
  (void)ppModuleInternal;
  (void)pArgs;
  return returnBytes(pSt, ppResult, events ? events : "", events ? strlen(events) : 0);
}

/* tm_callback(address, x): calls the BASIC function at address with x through the hook table;
   its value. */
EXPORT int tm_callback(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  int64_t address = 0;
  (void)ppModuleInternal;
  int err = SUPPORT_FUNCTION(pSt, basext_GetArgsF)(pSt, pArgs, "i*", &address);
  if (err) return err;
  ExecuteObject *pEo = run(pSt);
  Variable *argument = pArgs->Value.Elements[1];
  SUPPORT_FUNCTION(pSt, execute_DereferenceS)(pEo->Memory->MaxDereference, &argument);
  Variable *result = NULL;
  err = pEo->HookTable->hook_CallOrvelaFunction(pEo, (uint64_t)address, &argument, 1, &result);
  if (err) return err;
  if (result) {
    Variable *copy = SUPPORT_FUNCTION(pSt, memory_DupMortalize)(pEo->Memory, result, pEo->OpMortals, &err);
    SUPPORT_FUNCTION(pSt, memory_ReleaseVariable)(pEo->Memory, result);
    result = copy;
  }
  *ppResult = result;
  return err;
}

/* The access check tm_restrict installs: reading only, and nothing for names with "secret". */
static int readOnly(ExecuteObject *pEo, const char *pszFileName) {
  (void)pEo;
  return strstr(pszFileName, "secret") ? 0 : HOOK_ACCESS_READ;
}

/* tm_restrict(): from now on the run may only read files. */
EXPORT int tm_restrict(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  (void)ppModuleInternal;
  (void)pArgs;
  (void)ppResult;
  run(pSt)->HookTable->hook_file_access = readOnly;
  return 0;
}

/* tm_write(name, text): writes text to the file through the hook table; 1 written, 0 refused. */
EXPORT int tm_write(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  char *name = NULL;
  char *text = NULL;
  int64_t length = 0;
  (void)ppModuleInternal;
  int err = SUPPORT_FUNCTION(pSt, basext_GetArgsF)(pSt, pArgs, "zsl", &name, &text, &length);
  if (err) return err;
  ExecuteObject *pEo = run(pSt);
  HookTable *h = pEo->HookTable;
  FILE *fp = h->hook_fopen(pEo, name, "w");
  SUPPORT_FUNCTION(pSt, alloc_Free)(name, pEo->Segment);
  if (fp) {
    h->hook_fwrite(pEo, text, 1, (long)length, fp);
    h->hook_fclose(pEo, fp);
  }
  return returnLong(pSt, ppResult, fp != NULL);
}

/* tm_read(name): the first line of the file through the hook table, or undef when refused. */
EXPORT int tm_read(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  char *name = NULL;
  char line[256];
  size_t n = 0;
  (void)ppModuleInternal;
  int err = SUPPORT_FUNCTION(pSt, basext_GetArgsF)(pSt, pArgs, "z", &name);
  if (err) return err;
  ExecuteObject *pEo = run(pSt);
  HookTable *h = pEo->HookTable;
  FILE *fp = h->hook_fopen(pEo, name, "r");
  SUPPORT_FUNCTION(pSt, alloc_Free)(name, pEo->Segment);
  if (!fp) return 0;
  int c;
  while (n < sizeof line && (c = h->hook_fgetc(pEo, fp)) != EOF && c != '\n') line[n++] = (char)c;
  h->hook_fclose(pEo, fp);
  return returnBytes(pSt, ppResult, line, n);
}

/* tm_chown(name): the result of the owner hook for the file (with the owner "root"). */
EXPORT int tm_chown(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  char *name = NULL;
  (void)ppModuleInternal;
  int err = SUPPORT_FUNCTION(pSt, basext_GetArgsF)(pSt, pArgs, "z", &name);
  if (err) return err;
  ExecuteObject *pEo = run(pSt);
  int result = pEo->HookTable->hook_chown(pEo, name, "root");
  long size = pEo->HookTable->hook_size(pEo, name);
  SUPPORT_FUNCTION(pSt, alloc_Free)(name, pEo->Segment);
  return returnLong(pSt, ppResult, result * 1000 + size);
}

/* tm_remove(name): the result of the remove hook (0 removed, -1 failed or refused). */
EXPORT int tm_remove(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  char *name = NULL;
  (void)ppModuleInternal;
  int err = SUPPORT_FUNCTION(pSt, basext_GetArgsF)(pSt, pArgs, "z", &name);
  if (err) return err;
  ExecuteObject *pEo = run(pSt);
  int result = pEo->HookTable->hook_remove(pEo, name);
  SUPPORT_FUNCTION(pSt, alloc_Free)(name, pEo->Segment);
  return returnLong(pSt, ppResult, result);
}

/* tm_unload(): what unloading this module, then every module, answers while this module's
   function runs: 1000 * the first result + the second. */
EXPORT int tm_unload(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  (void)ppModuleInternal;
  (void)pArgs;
  ExecuteObject *pEo = run(pSt);
  int one = SUPPORT_FUNCTION(pSt, modu_UnloadModule)(pEo, TESTMOD_NAME);
  int all = SUPPORT_FUNCTION(pSt, modu_UnloadAllModules)(pEo);
  return returnLong(pSt, ppResult, 1000 * one + all);
}

/* The operator "+^" once tm_operator installed it: 1000 * left + right, or 1000 + operand. */
static void caretPlus(ExecuteObject *pEo) {
  SupportTable *pSt = pEo->SupportTable;
  const CodeNode *op = &pEo->CommandArray[pEo->OpNode - 1];
  MortalList *result = pEo->OpMortals;
  MortalList mine = NULL;
  int64_t values[2] = {0, 0};
  int count = 0;
  for (uint64_t cell = op->Word1.Node; cell && count < 2; ++count) {
    const CodeNode *list = &pEo->CommandArray[cell - 1];
    int err = 0;
    Variable *v = SUPPORT_FUNCTION(pSt, execute_Evaluate)(pEo, list->Word1.Node, &mine, &err, 0);
    if (err) {
      pEo->ErrorCode = err;
      SUPPORT_FUNCTION(pSt, memory_ReleaseMortals)(pEo->Memory, &mine);
      return;
    }
    values[count] = SUPPORT_FUNCTION(pSt, execute_GetLongValue)(pEo, v);
    cell = list->Word2.Node;
  }
  SUPPORT_FUNCTION(pSt, memory_ReleaseMortals)(pEo->Memory, &mine);
  Variable *r = SUPPORT_FUNCTION(pSt, memory_NewMortalLong)(pEo->Memory, result);
  if (!r) {
    pEo->ErrorCode = 1;
    return;
  }
  r->Value.Long = count == 2 ? 1000 * values[0] + values[1] : 1000 + values[0];
  pEo->OpResult = r;
}

/* tm_operator(): gives "+^" its meaning for the rest of the run; the opcode found. */
EXPORT int tm_operator(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  (void)ppModuleInternal;
  (void)pArgs;
  ExecuteObject *pEo = run(pSt);
  if (SUPPORT_FUNCTION(pSt, execute_CopyCommandTable)(pEo)) return 1;
  int64_t code = SUPPORT_FUNCTION(pSt, execute_GetCommandByName)(pEo, "EXTOPAC", 0);
  if (code <= 0) return 28;
  pEo->CommandFunctions[code - VOCAB_OPCODE_FIRST] = caretPlus;
  return returnLong(pSt, ppResult, code);
}

/* A DECLARE COMMAND function: the number of arguments times 100 plus their sum, evaluated here. */
EXPORT void tm_command(ExecuteObject *pEo, void **ppModuleInternal, ModuleRecord **ppModule, uint64_t lArguments) {
  SupportTable *pSt = pEo->SupportTable;
  MortalList mine = NULL;
  int64_t count = 0, sum = 0;
  (void)ppModuleInternal;
  if (!ppModule || !*ppModule || strcmp((*ppModule)->ModuleName, TESTMOD_NAME) != 0) {
    pEo->ErrorCode = 8;
    return;
  }
  for (uint64_t cell = lArguments; cell; ++count) {
    const CodeNode *list = &pEo->CommandArray[cell - 1];
    int err = 0;
    Variable *v = SUPPORT_FUNCTION(pSt, execute_Evaluate)(pEo, list->Word1.Node, &mine, &err, 0);
    if (err) {
      pEo->ErrorCode = err;
      SUPPORT_FUNCTION(pSt, memory_ReleaseMortals)(pEo->Memory, &mine);
      return;
    }
    sum += SUPPORT_FUNCTION(pSt, execute_GetLongValue)(pEo, v);
    cell = list->Word2.Node;
  }
  SUPPORT_FUNCTION(pSt, memory_ReleaseMortals)(pEo->Memory, &mine);
  if (sum < 0) {
    pEo->ErrorCode = 140;
    return;
  }
  Variable *r = SUPPORT_FUNCTION(pSt, memory_NewMortalLong)(pEo->Memory, pEo->OpMortals);
  if (!r) {
    pEo->ErrorCode = 1;
    return;
  }
  r->Value.Long = count * 100 + sum;
  pEo->OpResult = r;
}

EXPORT int automodu(SupportTable *pSt, void **ppModuleInternal, const char *pszFunction, void **ppFunction) {
  (void)pSt;
  (void)ppModuleInternal;
  ++autoAsked;
  if (strcmp(pszFunction, "tm_alias") == 0) {
    modu_SubFunction f = tm_add;
    memcpy(ppFunction, &f, sizeof f);
  }
  return 0;
}
