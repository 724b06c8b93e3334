/* An internal preprocessor that traces a program's commands: when the run starts it puts two
   functions into the executor's hook table, one called before and one after every command.
   Before a command it writes the command's name on the standard error, indented by the depth
   of function calls; after a command that raised an error it writes the error code; when the
   run is over it writes the number of commands run.

     cc -shared -fPIC trace.c $(pkg-config --cflags orvela) -ldl -o trace.so
     basic -i trace prog.bas      (with trace.so in a "module" directory of the configuration,
                                   or the configuration key preproc.internal.trace naming it)

   A program can also ask for it with a line "use trace". */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>

#include "orvela/execute.h"
#include "orvela/preproc.h"
#include "orvela/support.h"

#define EXPORT __attribute__((visibility("default")))

/* One run is traced at a time: the hooks get only the ExecuteObject. */
static long commands;
/* The opcode names of the interpreter, when it exports them (basic does); else numbers. */
static const char *const *opcode_names;

/* The opcode of the command about to run or just run: the car of the list node ProgramCounter. */
static int64_t current_opcode(ExecuteObject *pEo) {
  const CodeNode *list = CODE_NODE(pEo->CommandArray, pEo->ProgramCounter);
  return CODE_NODE(pEo->CommandArray, list->Word1.Node)->OpCode;
}

static void name_of(int64_t opcode, char *text, size_t size) {
  if (opcode_names && opcode >= VOCAB_OPCODE_FIRST && opcode <= VOCAB_OPCODE_LAST)
    snprintf(text, size, "%s", opcode_names[opcode - VOCAB_OPCODE_FIRST]);
  else
    snprintf(text, size, "opcode %ld", (long)opcode);
}

static int before_command(ExecuteObject *pEo) {
  char name[64];
  name_of(current_opcode(pEo), name, sizeof name);
  commands++;
  fprintf(stderr, "trace: %*s%s\n", (int)(2 * pEo->FunctionLevel), "", name);
  return 0; /* a non-zero code would stop the program with that error */
}

static int after_command(ExecuteObject *pEo) {
  if (pEo->ErrorCode) fprintf(stderr, "trace: %*s  error %d\n", (int)(2 * pEo->FunctionLevel), "", (int)pEo->ErrorCode);
  return 0;
}

EXPORT int preproc(PreprocessorContext *context, int64_t *phase, void *data) {
  (void)context;
  switch (*phase) {
  case PREPROC_LOAD:
    opcode_names = (const char *const *)dlsym(RTLD_DEFAULT, "COMMANDSYMBOLS");
    break;
  case PREPROC_RUN_START: {
    ExecuteObject *pEo = data;
    commands = 0;
    pEo->HookTable->BeforeCommandHook = before_command;
    pEo->HookTable->AfterCommandHook = after_command;
    break;
  }
  case PREPROC_RUN_DONE:
    fprintf(stderr, "trace: %ld commands\n", commands);
    break;
  default:
    break; /* the phases of reading and analysing are of no interest here */
  }
  return 0;
}
