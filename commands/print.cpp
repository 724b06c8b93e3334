// PRINT and PRINTNL: values written to the embedder's standard output function, or to the
// process's standard output.
#include <cstdio>
#include <cstring>

#include "commands/call.h"
#include "orvela/execute.h"
#include "syntax/vocab_commands.h"

namespace {

// Prints a list of values as text, one after another with nothing between them. COMMAND_PRINT
// evaluates an expression, has printValue format it, and releases its temporaries before going on
// to the next. All output, the newline of COMMAND_PRINTNL included, passes through write, which
// calls the embedder's function once per byte or else uses stdout. An error ends the list, but
// what was printed before it remains.
void write(ExecuteObject *pEo, const char *bytes, size_t n) {
  if (pEo->StdoutFunction) {
    for (size_t i = 0; i < n; ++i) pEo->StdoutFunction(bytes[i], pEo->EmbedPointer);
    return;
  }
  if (n) std::fwrite(bytes, 1, n, stdout);
}

void printValue(ExecuteObject *pEo, const Variable *v) {
  char buffer[400];
  int n = 0;
  switch (v ? v->Type : VTYPE_UNDEF) {
    case VTYPE_LONG: n = std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(v->Value.Long)); break;
    case VTYPE_DOUBLE: n = std::snprintf(buffer, sizeof buffer, "%le", v->Value.Double); break;
    // Strings bypass the buffer and go out by size, so they may be longer than 400 bytes and
    // contain zero bytes.
    case VTYPE_STRING: return write(pEo, reinterpret_cast<const char *>(v->Value.Bytes), v->Size);
    case VTYPE_ARRAY:
      n = std::snprintf(buffer, sizeof buffer, "ARRAY@#%08X",
                        static_cast<unsigned>(reinterpret_cast<uintptr_t>(v->Value.Elements) & 0xffffffffu));
      break;
    default: n = std::snprintf(buffer, sizeof buffer, "undef"); break;
  }
  // snprintf returns the length the full text would need, or a negative number on failure, so the
  // count is limited to what the buffer holds without its terminator.
  if (n > 0) write(pEo, buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
}

} // namespace

extern "C" {

void COMMAND_PRINT(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  ArgCursor values = c.list(c.next());
  while (values.more()) {
    Variable *v = c.followedOf(values.next(), 1);
    if (c.failed()) break;
    printValue(pEo, v);
    c.releaseMortals();
  }
}

void COMMAND_PRINTNL(ExecuteObject *pEo) noexcept { write(pEo, "\n", 1); }

} // extern "C"
