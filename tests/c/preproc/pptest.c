/* A test internal preprocessor, built once per tag (PPTEST_TAG "a", "b"). It logs every phase it
   is called with and behaves as the environment tells it at each call:

     PPTEST_<TAG>_RULES  "phase:answer:result,..."  at that phase write answer into the phase word
                         (0 leaves it) and return result
     PPTEST_<TAG>_UPPER  set: string lexemes are turned to capitals as they are stored
     PPTEST_<TAG>_COUNT  set: when the lexer is done, "pptest <tag>: N lexemes" goes to stderr

   pptest_log() gives the log: "phase," per call, with "!" after a phase whose context was not
   the one set up at loading (tag 1, a segment, the support table, and the private pointer set
   at loading to a block allocated from the segment through the support table). pptest_reset()
   empties it. */
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "orvela/alloc.h"
#include "orvela/lexer.h"
#include "orvela/preproc.h"
#include "orvela/support.h"

#define EXPORT __attribute__((visibility("default")))

static char log_text[8192];
static long lexeme_count;

EXPORT const char *pptest_log(void) { return log_text; }

EXPORT void pptest_reset(void) {
  log_text[0] = '\0';
  lexeme_count = 0;
}

static const char *setting(const char *what) {
  char name[64];
  snprintf(name, sizeof name, "PPTEST_%s_%s", PPTEST_TAG, what);
  return getenv(name);
}

/* The rule for [phase]: 1 when there is one, with its answer and result stored. */
static int rule(int64_t phase, int64_t *answer, int *result) {
  const char *p = setting("RULES");
  while (p && *p) {
    long ph = 0, an = 0, re = 0;
    if (sscanf(p, "%ld:%ld:%ld", &ph, &an, &re) == 3 && ph == phase) {
      *answer = an;
      *result = (int)re;
      return 1;
    }
    p = strchr(p, ',');
    if (p) p++;
  }
  return 0;
}

EXPORT int preproc(PreprocessorContext *context, int64_t *phase, void *data) {
  int64_t number = *phase;
  size_t used = strlen(log_text);
  SupportTable *support = (SupportTable *)context->PreprocessorSupport;
  int sound = context->ContextTag == 1 && context->PreprocessorSegment != NULL && support != NULL &&
              support->Slots[0].Object != NULL;
  if (sound && number == PREPROC_LOAD) {
    sound = context->PrivatePointer == NULL;
    context->PrivatePointer = SUPPORT_FUNCTION(support, alloc_Alloc)(16, context->PreprocessorSegment);
    if (context->PrivatePointer) memcpy(context->PrivatePointer, "pptest " PPTEST_TAG, sizeof "pptest " PPTEST_TAG);
  } else if (sound) {
    sound = context->PrivatePointer != NULL && strcmp((const char *)context->PrivatePointer, "pptest " PPTEST_TAG) == 0;
  }
  if (used + 24 < sizeof log_text) snprintf(log_text + used, sizeof log_text - used, "%ld%s,", (long)number, sound ? "" : "!");

  if (number >= PREPROC_LEX_OPERATOR && number <= PREPROC_LEX_CHARACTER) {
    Lexeme *lexeme = *(Lexeme **)data;
    lexeme_count++;
    if (number == PREPROC_LEX_STRING && lexeme->Type == LEX_STRING && setting("UPPER")) {
      for (int64_t i = 0; i < lexeme->StringLength; i++)
        lexeme->Value.sValue[i] = (char)toupper((unsigned char)lexeme->Value.sValue[i]);
    }
  }
  if (number == PREPROC_LEX_DONE && setting("COUNT")) fprintf(stderr, "pptest %s: %ld lexemes\n", PPTEST_TAG, lexeme_count);

  int64_t answer = 0;
  int result = 0;
  if (rule(number, &answer, &result) && answer) *phase = answer;
  return result;
}
