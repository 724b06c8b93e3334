// Internal preprocessor list: phase calls over the loaded preprocessors.
//
// Loading preprocessor libraries is not available in this build: every request reports that the
// preprocessor is not available, so the list stays empty and every phase call returns 0.
#include "orvela/preproc.h"

#include <cstring>

namespace {

constexpr int kErrNameTooLong = 65;
constexpr int kErrNotAvailable = 66;
constexpr size_t kMaxNameLength = 1008;

// Takes a record out of the list; its library stays loaded (nothing loads one yet).
void unlink(PreprocessorList *list, PreprocessorRecord *rec) {
  if (rec->PrevPreprocessor) rec->PrevPreprocessor->NextPreprocessor = rec->NextPreprocessor;
  else list->FirstPreprocessor = rec->NextPreprocessor;
  if (rec->NextPreprocessor) rec->NextPreprocessor->PrevPreprocessor = rec->PrevPreprocessor;
  else list->LastPreprocessor = rec->PrevPreprocessor;
  list->PreprocessorCount--;
}

}  // namespace

extern "C" OV_API void ipreproc_InitStructure(PreprocessorList *list) {
  if (!list) return;
  list->PreprocessorCount = 0;
  list->FirstPreprocessor = nullptr;
  list->LastPreprocessor = nullptr;
  list->SupportHost = nullptr;
}

extern "C" OV_API int ipreproc_LoadInternalPreprocessor(PreprocessorList *list, char *name) {
  if (list && name) {
    for (PreprocessorRecord *r = list->FirstPreprocessor; r; r = r->NextPreprocessor)
      if (r->PreprocessorName && std::strcmp(r->PreprocessorName, name) == 0) return 0;
  }
  if (name && std::strlen(name) >= kMaxNameLength) return kErrNameTooLong;
  return kErrNotAvailable;
}

extern "C" OV_API int ipreproc_Process(PreprocessorList *list, int64_t phase, void *data) {
  if (!list) return 0;
  PreprocessorRecord *rec = list->FirstPreprocessor;
  while (rec) {
    PreprocessorRecord *next = rec->NextPreprocessor;
    int64_t word = phase;
    int result = rec->PreprocessorEntry ? rec->PreprocessorEntry(&rec->Context, &word, data) : 0;
    if (word == PREPROC_ANSWER_STOP) return 0;
    if (word == PREPROC_ANSWER_UNLOAD) {
      unlink(list, rec);
    } else if (result != 0) {
      return result;
    }
    rec = next;
  }
  return 0;
}
