/* A complete embedding host: it builds a BASIC program from a string, collects what the program
   prints in a buffer, reports errors through a function of its own, runs the program, reads and
   sets a global variable and calls a BASIC function with arguments.

   Build: cc host.c $(pkg-config --cflags --libs orvela) -o host */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "orvela/orvela.h"
#include "orvela/ovcall.h"
#include "orvela/report.h"

static const char program_text[] =
    "greeting = \"hello\"\n"
    "count = 0\n"
    "print greeting, \" from BASIC\\n\"\n"
    "function area(w, h)\n"
    "  count = count + 1\n"
    "  area = w * h\n"
    "end function\n"
    "function shout(text)\n"
    "  shout = ucase(text) & \"!\"\n"
    "end function\n";

/* What the program prints, collected byte by byte. */
typedef struct Output {
  char text[1024];
  size_t length;
} Output;

static void collect(char c, void *embed_pointer) {
  Output *out = embed_pointer;
  if (out->length + 1 < sizeof out->text) out->text[out->length++] = c;
  out->text[out->length] = 0;
}

/* Every error of building and running arrives here instead of on the standard error. */
static int report(void *report_pointer, char *file_name, int64_t line_number, unsigned int error_code, int severity,
                  int *error_counter, char *extra, uint64_t *flags) {
  (void)flags;
  const char *message = error_code <= OV_MAX_ERROR_CODE ? en_error_messages[error_code] : "module error";
  fprintf(report_pointer, "[host] %s line %ld: error %u: %s%s%s\n", *file_name ? file_name : "(program)",
          (long)line_number, error_code, message, extra ? " " : "", extra ? extra : "");
  if (error_counter && severity > 1) ++*error_counter;
  return 0;
}

int main(void) {
  Output out = {{0}, 0};
  OvProgram *program = orvela_new(malloc, free);
  if (!program) return 1;
  orvela_SetReportFunction(program, report);
  orvela_SetReportPointer(program, stderr);
  orvela_SetEmbedPointer(program, &out);
  orvela_SetStdout(program, collect);
  orvela_LoadConfiguration(program, NULL); /* ZODIZIDURA or /etc/orvela/basic.conf, if present */

  if (orvela_LoadProgramString(program, program_text, (long)strlen(program_text)) != 0) return 1;
  int rc = orvela_Run(program, "");
  if (rc != 0) return rc;
  printf("the program printed: %s", out.text);

  /* Names are stored in lower case with the name space: the global "count" is "main::count". */
  long count = orvela_LookupVariableByName(program, "main::count");
  long area = orvela_LookupFunctionByName(program, "main::area");
  long shout = orvela_LookupFunctionByName(program, "main::shout");
  if (!count || !area || !shout) return 1;
  orvela_SetVariable(program, count, OV_LONG, 10, 0, NULL, 0);

  OvData result;
  orvela_InitOvData(program, &result);
  OvData *args = orvela_NewOvArgs(program, "ii", (int64_t)6, (int64_t)7);
  rc = orvela_CallArgEx(program, area, &result, 2, args);
  orvela_DestroyOvArgs(program, args, 2);
  if (rc != 0 || result.Type != OV_LONG) return 1;
  printf("area(6, 7) = %ld\n", (long)result.Value.lValue);

  args = orvela_NewOvArgs(program, "s", "embedded");
  rc = orvela_CallArgEx(program, shout, &result, 1, args);
  orvela_DestroyOvArgs(program, args, 1);
  if (rc != 0 || result.Type != OV_STRING) return 1;
  printf("shout(\"embedded\") = %.*s\n", (int)result.Size, (const char *)result.Value.pValue);
  orvela_UndefOvData(program, &result);

  OvData *value = NULL;
  if (orvela_GetVariable(program, count, &value) != 0) return 1;
  printf("count = %ld\n", (long)value->Value.lValue);
  orvela_DestroyOvData(program, value);

  /* An error: the host's report function gets it. */
  static const char broken[] = "print (\n";
  orvela_SetFileName(program, "broken.bas");
  rc = orvela_LoadProgramString(program, broken, (long)strlen(broken));
  printf("building broken.bas gave %d\n", rc);

  orvela_destroy(program);
  return 0;
}
