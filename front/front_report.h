// Error reports of the source reader and the lexer, which carry the same report fields, and the
// allocation pair both start with. Both units also call the preprocessors at their phases, whose
// interface comes with this header.
#ifndef ORVELA_FRONT_FRONT_REPORT_H
#define ORVELA_FRONT_FRONT_REPORT_H

#include <cstdint>
#include <cstdlib>

#include "orvela/preproc.h"
#include "runtime/report_text.h"

// Writes one error of [o] (a SourceReader or a Lexer) through its installed report function,
// counted in its ErrorCount.
template <class Object>
void front_ReportError(Object *o, char *file, int64_t line, int code, const char *extra) noexcept {
  report_Phase(o, file, line, static_cast<unsigned>(code), extra);
}

// The allocation pair of a reader or lexer until its creator installs another: the C library's,
// with the segment argument unused.
inline void *front_SystemAlloc(size_t size, void *) noexcept { return std::malloc(size); }
inline void front_SystemFree(void *p, void *) noexcept { std::free(p); }

#endif
