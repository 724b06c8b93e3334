/* An embedding application that runs the engine on a thread with a small stack: a recursion the
   program makes and one the host starts by calling a subroutine both stop at the level budget of
   30000 levels, on both executors, as on a stack of the usual size. */
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "orvela/orvela.h"
#include "orvela/ovcall.h"

#include "host_check.h"

static const char source[] =
    "function d(n)\n"
    "  g = n\n"
    "  d = 1 + d(n + 1)\n"
    "end function\n"
    "sub s(n)\n"
    "  g = n\n"
    "  call s(n + 1)\n"
    "end sub\n"
    "on error goto bad\n"
    "x = d(1)\n"
    "bad:\n"
    "print g, \" \", error()\n";

struct output {
  char text[64];
  size_t size;
};

static void collect(char c, void *embed_pointer) {
  struct output *out = embed_pointer;
  if (out->size + 1 < sizeof out->text) out->text[out->size++] = c;
  out->text[out->size] = 0;
}

static void run_both(void) {
  for (int plain = 0; plain <= 1; ++plain) {
    if (plain)
      setenv("ORVELA_PLAIN_EXEC", "1", 1);
    else
      unsetenv("ORVELA_PLAIN_EXEC");
    OvProgram *p = orvela_new(malloc, free);
    struct output out = {{0}, 0};
    if (p == NULL) {
      failures++;
      return;
    }
    orvela_SetEmbedPointer(p, &out);
    orvela_SetStdout(p, collect);
    CHECK(orvela_LoadProgramString(p, source, (long)strlen(source)) == 0);
    CHECK(orvela_Run(p, "") == 0);
    CHECK(strcmp(out.text, "30000 98") == 0);
    if (strcmp(out.text, "30000 98") != 0) fprintf(stderr, "plain %d printed: %s\n", plain, out.text);

    long g = orvela_LookupVariableByName(p, "main::g");
    CHECK(orvela_CallArg(p, orvela_LookupFunctionByName(p, "main::s"), "i", (int64_t)1) == 98);
    OvData *d = NULL;
    CHECK(orvela_GetVariable(p, g, &d) == 0 && d && d->Type == OV_LONG && d->Value.lValue == 30000);
    orvela_DestroyOvData(p, d);
    orvela_destroy(p);
  }
  unsetenv("ORVELA_PLAIN_EXEC");
}

static void *work(void *unused) {
  (void)unused;
  run_both();
  return NULL;
}

int main(void) {
  pthread_attr_t attr;
  pthread_t thread;
  if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, (size_t)256 << 10) != 0) return 1;
  if (pthread_create(&thread, &attr, work, NULL) != 0) return 1;
  pthread_join(thread, NULL);
  pthread_attr_destroy(&attr);
  if (failures == 0) puts("ok");
  return failures != 0;
}
