// Error reports of the source reader and the lexer, which carry the same report fields. Both
// units also call the preprocessors at their phases, whose interface comes with this header.
#ifndef ORVELA_FRONT_FRONT_REPORT_H
#define ORVELA_FRONT_FRONT_REPORT_H

#include <cstdint>

#include "orvela/preproc.h"
#include "runtime/report_text.h"

// Writes one error of [o] (a SourceReader or a Lexer) through its installed report function,
// counted in its ErrorCount.
template <class Object>
void front_ReportError(Object *o, char *file, int64_t line, int code, const char *extra) noexcept {
  report_Phase(o, file, line, static_cast<unsigned>(code), extra);
}

#endif
