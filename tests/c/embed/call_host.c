/* An embedding application in plain C that calls into a loaded program: it runs the program once,
   then calls its functions and subroutines with arguments of every kind, reads and sets its
   global variables by name, and checks results and error codes. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "orvela/execute.h"
#include "orvela/orvela.h"
#include "orvela/ovcall.h"

#include "host_check.h"

static const char source[] =
    "total = 40\n"
    "greeting = \"hello\"\n"
    "ratio = 1.5\n"
    "seen = 0\n"
    "print \"ran\"\n"
    "function add(a, b)\n"
    "  add = a + b\n"
    "end function\n"
    "function join2(s, t)\n"
    "  join2 = s & \"|\" & t\n"
    "end function\n"
    "function setfirst(a)\n"
    "  a = 5\n"
    "  setfirst = \"done\"\n"
    "end function\n"
    "function remember(v)\n"
    "  seen = v\n"
    "end function\n"
    "function fails(n)\n"
    "  fails = 1\n"
    "  error n\n"
    "end function\n"
    "function onlyint(n)\n"
    "  if not isinteger(n) then\n"
    "    error 7\n"
    "  end if\n"
    "  onlyint = n * 2\n"
    "end function\n"
    "function exchange(a, b)\n"
    "  t = a\n"
    "  a = b\n"
    "  b = t\n"
    "end function\n"
    "sub bump\n"
    "  total = total + 1\n"
    "end sub\n"
    "function nothing\n"
    "end function\n";

static void discard(char c, void *embed_pointer) {
  (void)c;
  (void)embed_pointer;
}

static long function_node(OvProgram *p, const char *name) {
  long node = orvela_LookupFunctionByName(p, name);
  if (node == 0) {
    fprintf(stderr, "function %s not found\n", name);
    failures++;
  }
  return node;
}

static long variable_serial(OvProgram *p, const char *name) {
  long serial = orvela_LookupVariableByName(p, name);
  if (serial == 0) {
    fprintf(stderr, "variable %s not found\n", name);
    failures++;
  }
  return serial;
}

static int is_long(const OvData *d, int64_t value) { return d && d->Type == OV_LONG && d->Value.lValue == value; }
static int is_double(const OvData *d, double value) {
  return d && d->Type == OV_DOUBLE && d->Value.dValue == value;
}
/* A string record of [size] bytes equal to [bytes], followed by a terminating zero. */
static int is_string(const OvData *d, const char *bytes, size_t size) {
  if (!d || d->Type != OV_STRING || d->Size != size) return 0;
  if (size == 0) return d->Value.pValue == NULL;
  return memcmp(d->Value.pValue, bytes, size) == 0 && d->Value.pValue[size] == 0;
}

/* The value of global variable [serial] as a new record (the caller destroys it). */
static OvData *global(OvProgram *p, long serial) {
  OvData *d = NULL;
  int rc = orvela_GetVariable(p, serial, &d);
  if (rc != 0) {
    fprintf(stderr, "orvela_GetVariable(%ld) gave %d\n", serial, rc);
    failures++;
  }
  return d;
}

static void check_lookups(OvProgram *p) {
  CHECK(orvela_LookupFunctionByName(p, "main::nosuch") == 0);
  CHECK(orvela_LookupFunctionByName(p, "add") == 0);       /* the name-space prefix belongs to it */
  CHECK(orvela_LookupFunctionByName(p, "MAIN::ADD") == 0); /* stored in lower case, compared exactly */
  CHECK(orvela_LookupFunctionByName(p, NULL) == 0);
  CHECK(orvela_LookupVariableByName(p, "main::nosuch") == 0);
  CHECK(orvela_LookupVariableByName(p, "main::add") == 0);
  CHECK(orvela_LookupFunctionByName(p, "main::total") == 0);
}

/* orvela_CallArgEx: results of each kind, arguments coming back, a failing call. */
static void check_call_arg_ex(OvProgram *p) {
  long add = function_node(p, "main::add"), join2 = function_node(p, "main::join2");
  long setfirst = function_node(p, "main::setfirst"), exchange = function_node(p, "main::exchange");
  long fails = function_node(p, "main::fails"), nothing = function_node(p, "main::nothing");
  OvData result;
  orvela_InitOvData(p, &result);

  OvData *args = orvela_NewOvArgs(p, "i i", (int64_t)2, (int64_t)3);
  CHECK(orvela_CallArgEx(p, add, &result, 2, args) == 0);
  CHECK(is_long(&result, 5));
  orvela_DestroyOvArgs(p, args, 2);

  args = orvela_NewOvArgs(p, "rR", 1.25, 2.5);
  CHECK(orvela_CallArgEx(p, add, &result, 2, args) == 0);
  CHECK(is_double(&result, 3.75));
  orvela_DestroyOvArgs(p, args, 2);

  /* a string with a zero byte inside, and an undefined argument that concatenation makes empty */
  args = orvela_NewOvArgs(p, "bu", 3L, "a\0b");
  CHECK(orvela_CallArgEx(p, join2, &result, 2, args) == 0);
  CHECK(is_string(&result, "a\0b|", 4));
  CHECK(is_string(&args[0], "a\0b", 3));
  CHECK(args[1].Type == OV_UNDEF);
  orvela_DestroyOvArgs(p, args, 2);

  /* an assignment to a parameter comes back; the old result's bytes are replaced */
  args = orvela_NewOvArgs(p, "i", (int64_t)1);
  CHECK(orvela_CallArgEx(p, setfirst, &result, 1, args) == 0);
  CHECK(is_long(&args[0], 5));
  CHECK(is_string(&result, "done", 4));
  orvela_DestroyOvArgs(p, args, 1);

  args = orvela_NewOvArgs(p, "s r", "left", 0.5);
  CHECK(orvela_CallArgEx(p, exchange, &result, 2, args) == 0);
  CHECK(is_double(&args[0], 0.5));
  CHECK(is_string(&args[1], "left", 4));
  CHECK(result.Type == OV_UNDEF); /* exchange assigns no value to itself */
  orvela_DestroyOvArgs(p, args, 2);

  /* a function that raises an error: its code, no result, the arguments as they were */
  args = orvela_NewOvArgs(p, "i s", (int64_t)6, "keep");
  CHECK(orvela_CallArgEx(p, fails, &result, 2, args) == 6);
  CHECK(result.Type == OV_UNDEF);
  CHECK(is_long(&args[0], 6));
  CHECK(args[1].Type == OV_STRING && args[1].Size == 4 && memcmp(args[1].Value.pValue, "keep", 4) == 0);
  orvela_DestroyOvArgs(p, args, 2);

  /* more records than parameters, and none at all; no result record */
  args = orvela_NewOvArgs(p, "iii", (int64_t)1, (int64_t)2, (int64_t)3);
  CHECK(orvela_CallArgEx(p, nothing, &result, 3, args) == 0);
  CHECK(orvela_CallArgEx(p, add, NULL, 3, args) == 0);
  CHECK(is_long(&args[2], 3));
  orvela_DestroyOvArgs(p, args, 3);
  CHECK(orvela_CallArgEx(p, add, &result, 0, NULL) == 0);
  CHECK(result.Type == OV_UNDEF); /* undef + undef */

  /* a record of no known type passes undefined; a negative count or a missing list is refused */
  OvData odd;
  orvela_InitOvData(p, &odd);
  odd.Type = 9;
  odd.Value.lValue = 12345;
  CHECK(orvela_CallArgEx(p, setfirst, &result, 1, &odd) == 0);
  CHECK(is_long(&odd, 5));
  CHECK(orvela_CallArgEx(p, add, &result, -1, &odd) == 131);
  CHECK(orvela_CallArgEx(p, add, &result, 2, NULL) == 131);
  orvela_UndefOvData(p, &result);
}

/* orvela_CallArg: arguments of each kind reach the function; changes to them are lost. */
static void check_call_arg(OvProgram *p) {
  long remember = function_node(p, "main::remember"), setfirst = function_node(p, "main::setfirst");
  long seen = variable_serial(p, "main::seen");
  OvData *d;

  CHECK(orvela_CallArg(p, remember, "i", (int64_t)-7) == 0);
  CHECK(is_long(d = global(p, seen), -7));
  orvela_DestroyOvData(p, d);
  CHECK(orvela_CallArg(p, remember, "R", 2.5) == 0);
  CHECK(is_double(d = global(p, seen), 2.5));
  orvela_DestroyOvData(p, d);
  CHECK(orvela_CallArg(p, remember, "s", "text") == 0);
  CHECK(is_string(d = global(p, seen), "text", 4));
  orvela_DestroyOvData(p, d);
  CHECK(orvela_CallArg(p, remember, "s", (const char *)NULL) == 0);
  CHECK(is_string(d = global(p, seen), "", 0));
  orvela_DestroyOvData(p, d);
  CHECK(orvela_CallArg(p, remember, "b", 4L, "x\0yz") == 0);
  CHECK(is_string(d = global(p, seen), "x\0yz", 4));
  orvela_DestroyOvData(p, d);
  CHECK(orvela_CallArg(p, remember, "b", 4L, (const void *)NULL) == 0);
  CHECK(is_string(d = global(p, seen), "", 0));
  orvela_DestroyOvData(p, d);
  CHECK(orvela_CallArg(p, remember, "u") == 0);
  CHECK(orvela_GetVariableType(p, seen) == OV_UNDEF);
  CHECK(orvela_CallArg(p, remember, "", (int64_t)3) == 0); /* no letters: no arguments */
  CHECK(orvela_GetVariableType(p, seen) == OV_UNDEF);
  CHECK(orvela_CallArg(p, remember, "b", -1L, "x") == 131);

  /* the function changes its argument, which is not reported back anywhere */
  CHECK(orvela_CallArg(p, setfirst, "i", (int64_t)1) == 0);
  CHECK(orvela_CallArg(p, function_node(p, "main::fails"), "i", (int64_t)9) == 9);
}

/* Missing functions, nodes that are no function heads, and arguments of the wrong kind. */
static void check_errors(OvProgram *p) {
  CHECK(orvela_Call(p, orvela_LookupFunctionByName(p, "main::nosuch")) == 52);
  CHECK(orvela_CallArg(p, 0, "i", (int64_t)1) == 52);
  CHECK(orvela_CallArgEx(p, 0, NULL, 0, NULL) == 52);
  CHECK(orvela_Call(p, (long)p->Execution->StartNode) == 52); /* the main program's first line */
  CHECK(orvela_Call(p, -5) == 52);

  long onlyint = function_node(p, "main::onlyint");
  OvData result;
  orvela_InitOvData(p, &result);
  OvData *args = orvela_NewOvArgs(p, "i", (int64_t)21);
  CHECK(orvela_CallArgEx(p, onlyint, &result, 1, args) == 0);
  CHECK(is_long(&result, 42));
  orvela_DestroyOvArgs(p, args, 1);
  args = orvela_NewOvArgs(p, "s", "21");
  CHECK(orvela_CallArgEx(p, onlyint, &result, 1, args) == 7);
  orvela_DestroyOvArgs(p, args, 1);
  CHECK(orvela_CallArg(p, onlyint, "r", 0.5) == 7);
  CHECK(orvela_CallArg(p, onlyint, "u") == 7);
}

static void check_variables(OvProgram *p) {
  long total = variable_serial(p, "main::total"), greeting = variable_serial(p, "main::greeting");
  long ratio = variable_serial(p, "main::ratio"), seen = variable_serial(p, "main::seen");
  OvData *d;

  CHECK(orvela_GetVariableType(p, total) == OV_LONG);
  CHECK(orvela_GetVariableType(p, greeting) == OV_STRING);
  CHECK(orvela_GetVariableType(p, ratio) == OV_DOUBLE);
  CHECK(orvela_GetVariableType(p, 0) == OV_UNDEF);
  CHECK(orvela_GetVariableType(p, 100000) == OV_UNDEF);
  CHECK(is_string(d = global(p, greeting), "hello", 5));
  orvela_DestroyOvData(p, d);
  CHECK(is_double(d = global(p, ratio), 1.5));
  orvela_DestroyOvData(p, d);

  d = NULL;
  CHECK(orvela_GetVariable(p, 0, &d) == 131 && d == NULL);
  CHECK(orvela_GetVariable(p, 100000, &d) == 131 && d == NULL);
  CHECK(orvela_GetVariable(p, total, NULL) == 131);

  /* the program's functions see values the host set, and the host sees what they changed */
  CHECK(orvela_SetVariable(p, total, OV_LONG, 41, 0.0, NULL, 0) == 0);
  CHECK(orvela_Call(p, function_node(p, "main::bump")) == 0);
  CHECK(is_long(d = global(p, total), 42));
  orvela_DestroyOvData(p, d);

  CHECK(orvela_SetVariable(p, seen, 4, 0, 0.0, "hello", 99) == 0); /* the text's own length */
  CHECK(is_string(d = global(p, seen), "hello", 5));
  orvela_DestroyOvData(p, d);
  CHECK(orvela_SetVariable(p, seen, OV_STRING, 0, 0.0, "a\0bc", 3) == 0);
  CHECK(is_string(d = global(p, seen), "a\0b", 3));
  orvela_DestroyOvData(p, d);
  CHECK(orvela_SetVariable(p, seen, OV_DOUBLE, 7, -0.25, "x", 1) == 0);
  CHECK(is_double(d = global(p, seen), -0.25));
  orvela_DestroyOvData(p, d);
  CHECK(orvela_SetVariable(p, seen, OV_UNDEF, 7, 1.0, "x", 1) == 0);
  CHECK(orvela_GetVariableType(p, seen) == OV_UNDEF);
  CHECK((d = global(p, seen)) != NULL && d->Type == OV_UNDEF);
  orvela_DestroyOvData(p, d);

  /* refused: serials out of range, other types, bad lengths; the variable keeps its value */
  CHECK(orvela_SetVariable(p, 0, OV_LONG, 1, 0.0, NULL, 0) == 131);
  CHECK(orvela_SetVariable(p, 100000, OV_LONG, 1, 0.0, NULL, 0) == 131);
  CHECK(orvela_SetVariable(p, total, 5, 1, 0.0, NULL, 0) == 131);
  CHECK(orvela_SetVariable(p, total, -1, 1, 0.0, NULL, 0) == 131);
  CHECK(orvela_SetVariable(p, total, OV_STRING, 0, 0.0, "abc", -1) == 131);
  CHECK(orvela_SetVariable(p, total, OV_STRING, 0, 0.0, NULL, 2) == 131);
  CHECK(is_long(d = global(p, total), 42));
  orvela_DestroyOvData(p, d);
}

int main(void) {
  OvProgram *p = orvela_new(malloc, free);
  if (p == NULL) return 1;
  orvela_SetStdout(p, discard);
  if (orvela_LoadProgramString(p, source, (long)strlen(source)) != 0) {
    fputs("the program did not build\n", stderr);
    return 1;
  }
  /* before the program has run there is no execution state to call into */
  CHECK(orvela_Call(p, function_node(p, "main::bump")) == 131);
  CHECK(orvela_GetVariableType(p, variable_serial(p, "main::total")) == OV_UNDEF);
  CHECK(orvela_Run(p, "") == 0);

  check_lookups(p);
  check_call_arg_ex(p);
  check_call_arg(p);
  check_errors(p);
  check_variables(p);

  /* after a reset the variables are fresh: undefined, and settable again */
  long total = orvela_LookupVariableByName(p, "main::total");
  orvela_ResetVariables(p);
  CHECK(orvela_GetVariableType(p, total) == OV_UNDEF);
  OvData *d = NULL;
  CHECK(orvela_GetVariable(p, total, &d) == 0 && d && d->Type == OV_UNDEF);
  orvela_DestroyOvData(p, d);
  CHECK(orvela_Call(p, orvela_LookupFunctionByName(p, "main::bump")) == 0);
  CHECK(orvela_GetVariableType(p, total) == OV_UNDEF); /* undef + 1 is undef */
  CHECK(orvela_SetVariable(p, total, OV_LONG, 10, 0.0, NULL, 0) == 0);
  CHECK(orvela_Call(p, orvela_LookupFunctionByName(p, "main::bump")) == 0);
  CHECK(orvela_GetVariable(p, total, &d) == 0 && is_long(d, 11));
  orvela_DestroyOvData(p, d);

  orvela_destroy(p);
  if (failures == 0) puts("ok");
  return failures != 0;
}
