// Writing an error through a phase's installed report function. The report function may cut the
// extra text in place, so it always gets a private copy: on the stack when short, in the
// phase's segment when long, and cut to what the stack holds when the segment has no room.
// C++ only, never in a public header.
#ifndef ORVELA_RUNTIME_REPORT_TEXT_H
#define ORVELA_RUNTIME_REPORT_TEXT_H

#include <cstdint>
#include <cstring>

#include "orvela/alloc.h"

// A private, NUL-terminated copy of a report's extra text (none for none); a long one is taken
// from [segment] with [alloc] and given back with [release].
class ReportText {
 public:
  using AllocFn = void *(*)(size_t size, void *segment);
  using ReleaseFn = void (*)(void *block, void *segment);

  ReportText(const char *text, void *segment, AllocFn alloc = alloc_Alloc, ReleaseFn release = alloc_Free) noexcept
      : segment_(segment), release_(release) {
    if (!text) return;
    const size_t n = std::strlen(text);
    if (n >= sizeof small_ && segment_ && alloc) owned_ = static_cast<char *>(alloc(n + 1, segment_));
    copy_ = owned_ ? owned_ : small_;
    const size_t keep = owned_ || n < sizeof small_ ? n : sizeof small_ - 1;
    std::memcpy(copy_, text, keep);
    copy_[keep] = 0;
  }
  ~ReportText() {
    if (owned_) release_(owned_, segment_);
  }
  ReportText(const ReportText &) = delete;
  ReportText &operator=(const ReportText &) = delete;

  char *get() noexcept { return copy_; }

 private:
  void *segment_;
  ReleaseFn release_;
  char *owned_ = nullptr;
  char *copy_ = nullptr;
  char small_[128];
};

// Writes one error of severity 2 through the report function of [o], any phase object with the
// fields ReportFunction, ReportPointer, ErrorCount, ReportFlags and Segment; counted in its
// ErrorCount by the report function. Nothing without a report function. The front end's objects
// allocate from their Segment with their own AllocFunction and FreeFunction; for the others
// Segment is a segment of the segment allocator.
template <class Object>
void report_Phase(Object *o, char *file, int64_t line, unsigned code, const char *extra) noexcept {
  if (!o->ReportFunction) return;
  auto write = [&](ReportText &text) {
    o->ReportFunction(o->ReportPointer, file, line, code, 2, &o->ErrorCount, text.get(), &o->ReportFlags);
  };
  if constexpr (requires { o->AllocFunction(size_t{1}, o->Segment); }) {
    ReportText text(extra, o->Segment, o->AllocFunction, o->FreeFunction);
    write(text);
  } else {
    ReportText text(extra, o->Segment);
    write(text);
  }
}

#endif
