// Runtime options from programs: the OPTION statement sets or resets a named integer option of the
// option store, the OPTION function reads one back. No CommandData slot.
#include <cstring>

#include "commands/call.h"
#include "orvela/alloc.h"
#include "orvela/options.h"
#include "orvela/report.h"
#include "syntax/vocab_commands.h"

extern "C" {

// OPTION name expression: undef resets the option, any other value is stored as a long.
void COMMAND_OPTION(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  const uint64_t name = c.next();
  Variable *v = c.copy();
  if (c.failed()) return;
  if (!pEo->StringTable || name < CODE_STRING_HEADER) return;
  const char *text = code_String(pEo->StringTable, name);
  if (!v) {
    options_Reset(pEo, text);
    return;
  }
  if (!(v = execute_Convert2Long(pEo, v, c.mortals()))) {
    c.fail(OV_ERR_NO_MEMORY);
    return;
  }
  options_Set(pEo, text, v->Value.Long); // a store that runs out of memory is not reported
}

// OPTION(name): the option's value, undef for a name without a value.
void COMMAND_OPTIONF(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  Variable *v = c.copy();
  if (c.failed() || !v) return;
  if (!(v = execute_Convert2String(pEo, v, c.mortals()))) {
    c.fail(OV_ERR_NO_MEMORY);
    return;
  }
  // The name ends at its first zero byte.
  const void *zero = v->Size ? std::memchr(v->Value.Bytes, 0, v->Size) : nullptr;
  const size_t length = zero ? static_cast<size_t>(static_cast<const unsigned char *>(zero) - v->Value.Bytes) : v->Size;
  char *name = static_cast<char *>(alloc_Alloc(length + 1, pEo->Segment));
  if (!name) {
    c.fail(OV_ERR_NO_MEMORY);
    return;
  }
  if (length) std::memcpy(name, v->Value.Bytes, length);
  name[length] = 0;
  const int64_t *cell = options_GetR(pEo, name);
  alloc_Free(name, pEo->Segment);
  if (cell) c.returnLong(*cell);
}

} // extern "C"
