/* A host linked against the installed library: it runs a program that calls a module function,
   with the module's path as its only argument, and prints what the program printed. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "orvela/orvela.h"

int main(int argc, char *argv[]) {
  if (argc != 2) {
    fputs("usage: module_host MODULE.so\n", stderr);
    return 2;
  }
  char source[1024];
  snprintf(source, sizeof source,
           "declare sub emptyslots alias \"emptyslots\" lib \"%s\"\n"
           "print \"empty slots: \", emptyslots(1, 182), \"\\n\"\n",
           argv[1]);
  OvProgram *program = orvela_new(malloc, free);
  if (!program) return 1;
  if (orvela_LoadProgramString(program, source, (long)strlen(source)) != 0) return 1;
  int rc = orvela_Run(program, "");
  orvela_destroy(program);
  return rc;
}
