/* An embedding application in plain C: it loads a program from a string, captures what the
   program prints, runs it twice (globals survive between runs) and once more after resetting
   the variables. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "orvela/orvela.h"

typedef struct Captured {
  char text[256];
  size_t length;
} Captured;

static void capture(char c, void *embed_pointer) {
  Captured *out = (Captured *)embed_pointer;
  if (out->length + 1 < sizeof out->text) out->text[out->length++] = c;
  out->text[out->length] = 0;
}

static int expect_run(OvProgram *program, Captured *out, const char *want) {
  out->length = 0;
  out->text[0] = 0;
  int rc = orvela_Run(program, "");
  if (rc != 0 || strcmp(out->text, want) != 0) {
    fprintf(stderr, "run gave %d and \"%s\", wanted 0 and \"%s\"\n", rc, out->text, want);
    return 1;
  }
  return 0;
}

int main(void) {
  /* concatenation turns an undefined variable into the empty string */
  static const char source[] = "marks = marks & \"*\"\nprint \"run \", marks, \"\\n\"\n";
  Captured out = {{0}, 0};
  OvProgram *program = orvela_new(malloc, free);
  if (program == NULL) return 1;
  orvela_SetEmbedPointer(program, &out);
  orvela_SetStdout(program, capture);
  if (orvela_LoadProgramString(program, source, (long)strlen(source)) != 0) {
    fputs("the program did not build\n", stderr);
    return 1;
  }
  int failures = 0;
  failures += expect_run(program, &out, "run *\n");
  failures += expect_run(program, &out, "run **\n");
  orvela_ResetVariables(program);
  failures += expect_run(program, &out, "run *\n");
  orvela_destroy(program);
  if (failures == 0) puts("ok");
  return failures != 0;
}
