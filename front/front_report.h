// Error reports of the source reader and the lexer, which carry the same report fields. Both
// units also call the preprocessors at their phases, whose interface comes with this header.
#ifndef ORVELA_FRONT_FRONT_REPORT_H
#define ORVELA_FRONT_FRONT_REPORT_H

#include <cstdint>
#include <cstring>

#include "orvela/preproc.h"

// Writes one error of [o] (a SourceReader or a Lexer) through its installed report function,
// counted in its ErrorCount. The extra text goes as a private copy of at most 83 bytes, because
// the report function may cut it in place.
template <class Object>
void front_ReportError(Object *o, char *file, int64_t line, int code, const char *extra) {
  if (!o->ReportFunction) return;
  char buf[84];
  char *ex = nullptr;
  if (extra) {
    std::strncpy(buf, extra, sizeof buf - 1);
    buf[sizeof buf - 1] = 0;
    ex = buf;
  }
  o->ReportFunction(o->ReportPointer, file, line, static_cast<unsigned>(code), 2, &o->ErrorCount, ex,
                    &o->ReportFlags);
}

#endif
