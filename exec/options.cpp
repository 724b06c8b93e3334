// Runtime options of a run: a symbol table of named integer cells in the executor's segment.
#include <cstring>

#include "orvela/alloc.h"
#include "orvela/execute.h"
#include "orvela/options.h"
#include "orvela/sym.h"

namespace {

// The symbol table lowers the name it is given in place, so lookups work on a copy: on the stack
// for ordinary names, from the segment for long ones.
class NameCopy {
 public:
  NameCopy(const char *name, void *segment) : segment_(segment) {
    const size_t n = std::strlen(name);
    text_ = n < sizeof small_ ? small_ : static_cast<char *>(alloc_Alloc(n + 1, segment));
    if (text_) std::memcpy(text_, name, n + 1);
  }
  ~NameCopy() {
    if (text_ && text_ != small_) alloc_Free(text_, segment_);
  }
  NameCopy(const NameCopy &) = delete;
  NameCopy &operator=(const NameCopy &) = delete;
  char *get() const { return text_; }

 private:
  void *segment_;
  char small_[64];
  char *text_;
};

void *segmentAlloc(size_t n, void *segment) { return alloc_Alloc(n, segment); }
void segmentFree(void *p, void *segment) { alloc_Free(p, segment); }

int64_t **lookup(ExecuteObject *pEo, const char *name, bool insert) {
  if (!pEo || !name || !pEo->OptionTable) return nullptr;
  NameCopy copy(name, pEo->Segment);
  if (!copy.get()) return nullptr;
  return reinterpret_cast<int64_t **>(
      sym_LookupSymbol(copy.get(), pEo->OptionTable, insert ? 1 : 0, segmentAlloc, segmentFree, pEo->Segment));
}

} // namespace

extern "C" {

OV_API int options_Set(ExecuteObject *pEo, const char *name, int64_t value) noexcept {
  if (!pEo || !name) return 0;
  if (!pEo->OptionTable && !(pEo->OptionTable = sym_NewSymbolTable(segmentAlloc, pEo->Segment))) return 1;
  int64_t **cell = lookup(pEo, name, true);
  if (!cell) return 1;
  if (!*cell && !(*cell = static_cast<int64_t *>(alloc_Alloc(sizeof(int64_t), pEo->Segment)))) return 1;
  **cell = value;
  return 0;
}

OV_API int options_Reset(ExecuteObject *pEo, const char *name) noexcept {
  int64_t **cell = lookup(pEo, name, false);
  if (cell && *cell) {
    alloc_Free(*cell, pEo->Segment);
    *cell = nullptr;
  }
  return 0;
}

OV_API int64_t options_Get(ExecuteObject *pEo, const char *name) noexcept {
  int64_t **cell = lookup(pEo, name, false);
  return cell && *cell ? **cell : 0;
}

OV_API int64_t *options_GetR(ExecuteObject *pEo, const char *name) noexcept {
  int64_t **cell = lookup(pEo, name, false);
  return cell ? *cell : nullptr;
}

} // extern "C"
