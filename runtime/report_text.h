// Writing an error through a phase's installed report function. The report function may cut the
// texts it is given in place, so it always gets private copies: on the stack when short, in the
// phase's segment when long, and cut to what the stack holds when the segment has no room.
// C++ only, never in a public header.
#ifndef ORVELA_RUNTIME_REPORT_TEXT_H
#define ORVELA_RUNTIME_REPORT_TEXT_H

#include <cstdint>
#include <cstring>

#include "orvela/alloc.h"
#include "orvela/report.h"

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

// Writes one error of severity 2 through [fn] (nothing for none), handing it private copies of
// [file] and [extra] taken with [alloc] from [segment]; [counter] is the error counter the report
// function counts in (none: not counted).
inline void report_Write(ReportFunction fn, void *pointer, const char *file, int64_t line, unsigned code, int *counter,
                         const char *extra, uint64_t *flags, void *segment, ReportText::AllocFn alloc = alloc_Alloc,
                         ReportText::ReleaseFn release = alloc_Free) noexcept {
  if (!fn) return;
  ReportText fileText(file, segment, alloc, release);
  ReportText extraText(extra, segment, alloc, release);
  fn(pointer, fileText.get(), line, code, 2, counter, extraText.get(), flags);
}

// The same for [o], any phase object with the fields ReportFunction, ReportPointer, ErrorCount,
// ReportFlags and Segment, counted in its ErrorCount. The front end's objects allocate from their
// Segment with their own AllocFunction and FreeFunction; for the others Segment is a segment of
// the segment allocator.
template <class Object>
void report_Phase(Object *o, const char *file, int64_t line, unsigned code, const char *extra) noexcept {
  if constexpr (requires { o->AllocFunction(size_t{1}, o->Segment); })
    report_Write(o->ReportFunction, o->ReportPointer, file, line, code, &o->ErrorCount, extra, &o->ReportFlags,
                 o->Segment, o->AllocFunction, o->FreeFunction);
  else
    report_Write(o->ReportFunction, o->ReportPointer, file, line, code, &o->ErrorCount, extra, &o->ReportFlags,
                 o->Segment);
}

#endif
