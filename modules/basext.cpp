// The argument unpacker of module functions: reads the argument array of a DECLARE SUB function
// by a format of letters into the caller's destinations.
#include <cstdarg>
#include <cstring>

#include "orvela/report.h"
#include "orvela/support.h"

namespace {

char emptyText[1] = "";

// The "z" copies made so far, released when the unpacking fails.
class Copies {
 public:
  Copies(void *segment, char **slots) noexcept : segment_(segment), slots_(slots) {}
  void add(char *p) noexcept { slots_[count_++] = p; }
  void releaseAll() noexcept {
    for (size_t i = 0; i < count_; ++i) alloc_Free(slots_[i], segment_);
    count_ = 0;
  }

 private:
  void *segment_;
  char **slots_;
  size_t count_ = 0;
};

// The string form of [v] (none: undef) as bytes and length; numbers are converted on a copy so
// that the caller's variable stays as it is. False when memory runs out.
bool stringForm(ExecuteObject *pEo, Variable *v, MortalList *list, char **bytes, uint64_t *length) {
  if (!v) {
    *bytes = emptyText;
    *length = 0;
    return true;
  }
  if (v->Type != VTYPE_STRING) {
    int err = 0;
    Variable *copy = memory_DupVar(pEo->Memory, v, list, &err);
    if (err || !copy) return false;
    if (!(v = execute_Convert2String(pEo, copy, list))) return false;
  }
  *bytes = v->Size ? reinterpret_cast<char *>(v->Value.Bytes) : emptyText;
  *length = v->Size;
  return true;
}

} // namespace

extern "C" {

OV_API int basext_GetArgsF(SupportTable *pSt, Variable *pParameters, const char *pszFormat, ...) noexcept {
  if (!pSt || !pszFormat) return OV_ERR_NO_MEMORY;
  auto *pEo = SUPPORT_EXECUTE_OBJECT(pSt);
  if (!pEo) return OV_ERR_NO_MEMORY;

  size_t copyLetters = 0;
  for (const char *f = pszFormat; *f; ++f) copyLetters += *f == 'z';
  char **copySlots = nullptr;
  if (copyLetters && !(copySlots = static_cast<char **>(alloc_Alloc(copyLetters * sizeof(char *), pEo->Segment))))
    return OV_ERR_NO_MEMORY;
  Copies copies(pEo->Segment, copySlots);

  // Converted values live on the call's mortal list, so that "s" pointers stay valid while the
  // module function runs; without one they stay with the run's memory.
  MortalList scratch = nullptr;
  MortalList *list = pEo->OpMortals ? pEo->OpMortals : &scratch;
  const bool isArray = pParameters && pParameters->Type == VTYPE_ARRAY;

  va_list ap;
  va_start(ap, pszFormat);
  int result = 0;
  int64_t counter = 1;
  bool mandatory = true;
  uint64_t lastLength = 0;
  for (const char *f = pszFormat; *f && !result; ++f) {
    const char letter = *f;
    if (letter == '[') {
      mandatory = false;
      continue;
    }
    if (letter == ']') {
      mandatory = true;
      continue;
    }
    if (letter == 'l') {
      *va_arg(ap, int64_t *) = static_cast<int64_t>(lastLength);
      continue;
    }
    if (!std::strchr("irszp*", letter)) continue;

    Variable *v = nullptr;
    if (isArray && counter >= pParameters->LowBound && counter <= pParameters->HighBound)
      v = pParameters->Value.Elements[counter - pParameters->LowBound];
    ++counter;
    if (execute_DereferenceS(pEo->Memory ? pEo->Memory->MaxDereference : MEMORY_DEFAULT_MAXDEREF, &v)) {
      result = OV_ERR_CIRCULAR;
      break;
    }
    if (!v && mandatory) {
      result = OV_ERR_MANDATORY;
      break;
    }
    switch (letter) {
      case 'i': {
        int64_t value = 0;
        if (v) {
          Variable *n = execute_Convert2LongS(pEo, v, list);
          if (!n) {
            result = OV_ERR_NO_MEMORY;
            break;
          }
          value = n->Value.Long;
        }
        *va_arg(ap, int64_t *) = value;
        break;
      }
      case 'r':
        *va_arg(ap, double *) = v ? execute_GetDoubleValue(pEo, v) : 0.0;
        break;
      case 's': {
        char *bytes = nullptr;
        if (!stringForm(pEo, v, list, &bytes, &lastLength)) {
          result = OV_ERR_NO_MEMORY;
          break;
        }
        *va_arg(ap, char **) = bytes;
        break;
      }
      case 'z': {
        char *bytes = nullptr;
        char *copy = nullptr;
        if (!stringForm(pEo, v, list, &bytes, &lastLength) ||
            !(copy = static_cast<char *>(alloc_Alloc(lastLength + 1, pEo->Segment)))) {
          result = OV_ERR_NO_MEMORY;
          break;
        }
        std::memcpy(copy, bytes, lastLength);
        copy[lastLength] = 0;
        copies.add(copy);
        *va_arg(ap, char **) = copy;
        break;
      }
      case 'p': {
        void *pointer = nullptr;
        if (v) {
          if (v->Type != VTYPE_STRING || v->Size != sizeof(void *)) {
            result = OV_ERR_OUT_OF_RANGE;
            break;
          }
          std::memcpy(&pointer, v->Value.Bytes, sizeof pointer);
        }
        *va_arg(ap, void **) = pointer;
        break;
      }
      default: // '*': the argument is skipped
        break;
    }
  }
  va_end(ap);
  if (result) copies.releaseAll();
  if (copySlots) alloc_Free(copySlots, pEo->Segment);
  if (list == &scratch && result) memory_ReleaseMortals(pEo->Memory, &scratch);
  return result;
}

} // extern "C"
