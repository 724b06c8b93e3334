// Internal preprocessors: loading preprocessor libraries into the interpreter's list, calling them
// at the numbered phases, and deleting them again.
#include "orvela/preproc.h"

#include <cstdlib>
#include <cstring>

#include "exec/eval_internal.h"
#include "orvela/alloc.h"
#include "orvela/config.h"
#include "orvela/dynlolib.h"
#include "orvela/orvela.h"
#include "orvela/report.h"
#include "orvela/support.h"

namespace {
constexpr size_t kMaxNameLength = 1008;   // names of this many characters or more are refused
constexpr size_t kMaxLibraryName = 1024;  // longest "<module directory><name><dll>" tried
constexpr const char *kInternalKey = "preproc.internal.";
constexpr const char *kEntryName = "preproc";
constexpr const char *kDefaultExtension = ".so";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

const CompiledConfig *configuration(const PreprocessorList *list) {
  const auto *program = static_cast<const OvProgram *>(list->Program);
  return program ? program->Configuration : nullptr;
}

// The preprocessor's own segment, made with the interpreter's allocation functions.
void *new_segment(const PreprocessorList *list) {
  const auto *program = static_cast<const OvProgram *>(list->Program);
  if (program && program->AllocFunction && program->FreeFunction)
    return alloc_InitSegment(program->AllocFunction, program->FreeFunction);
  return alloc_InitSegment(std::malloc, std::free);
}

// Loads the library of the preprocessor [name]: the configured file, else the first module
// directory holding <name><dll>. Stores the handle (none when nothing loaded); 0, 65 or 66.
int load_library(const PreprocessorList *list, const char *name, void **library) {
  *library = nullptr;
  const CompiledConfig *config = configuration(list);
  const char *extension = cft_GetString(config, "dll");
  if (!extension) extension = kDefaultExtension;

  size_t word = 0;
  while (name[word] && !is_space(name[word])) word++;
  char key[sizeof "preproc.internal." + kMaxNameLength];
  const size_t prefix = std::strlen(kInternalKey);
  std::memcpy(key, kInternalKey, prefix);
  std::memcpy(key + prefix, name, word);
  key[prefix + word] = '\0';
  if (const char *file = cft_GetString(config, key)) {
    *library = dynlolib_LoadLibrary(file);
    return *library ? 0 : OV_ERR_PREPROC_NOT_AVAILABLE;
  }

  if (!config) return OV_ERR_PREPROC_NOT_AVAILABLE;
  // The repeated top-level key "module": every value from its first occurrence on that carries
  // the key; the walk ends at the first sibling that is not a string or a branch.
  CFT_NODE node = 0;
  const char *directory = nullptr;
  cft_GetEx(config, "module", &node, &directory, nullptr, nullptr, nullptr);
  const size_t name_length = std::strlen(name);
  const size_t extension_length = std::strlen(extension);
  char candidate[kMaxLibraryName + 1];
  while (node) {
    int kind = 0;
    directory = nullptr;
    if (cft_GetEx(config, nullptr, &node, &directory, nullptr, nullptr, &kind) != 0) break;
    const char *key_of_node = cft_GetKey(config, node);
    if (kind == CFT_NODE_STRING && directory && key_of_node && std::strcmp(key_of_node, "module") == 0) {
      const size_t directory_length = std::strlen(directory);
      if (directory_length + name_length + extension_length > kMaxLibraryName) return OV_ERR_PREPROC_NAME_LONG;
      std::memcpy(candidate, directory, directory_length);
      std::memcpy(candidate + directory_length, name, name_length);
      std::memcpy(candidate + directory_length + name_length, extension, extension_length + 1);
      if ((*library = dynlolib_LoadLibrary(candidate)) != nullptr) return 0;
    }
    node = cft_EnumNext(config, node);
  }
  return OV_ERR_PREPROC_NOT_AVAILABLE;
}

// The support table shared by every preprocessor of the list, made with the first one from the
// list's segment; none when it cannot be made.
void *support_table(PreprocessorList *list) {
  ExecuteObject &host = list->SupportHost;
  if (!host.SupportTable) {
    host.Segment = list->ListSegment;
    host.Configuration = const_cast<CompiledConfig *>(configuration(list));
    if (modu_Init(&host, 0) != 0) return nullptr;
  }
  return host.SupportTable;
}

void unload(PreprocessorList *list, PreprocessorRecord *record) {
  void *library = record->PreprocessorLibrary;
  ipreproc_DeletePreprocessor(list, record);
  dynlolib_FreeLibrary(library);
}

}  // namespace

extern "C" {

OV_API void ipreproc_InitStructure(PreprocessorList *list) noexcept {
  if (!list) return;
  list->PreprocessorCount = 0;
  list->FirstPreprocessor = nullptr;
  list->LastPreprocessor = nullptr;
  std::memset(&list->SupportHost, 0, sizeof list->SupportHost);
}

OV_API PreprocessorRecord *ipreproc_InsertPreprocessor(PreprocessorList *list) noexcept {
  if (!list) return nullptr;
  auto *record = static_cast<PreprocessorRecord *>(alloc_Alloc(sizeof(PreprocessorRecord), list->ListSegment));
  if (!record) return nullptr;
  std::memset(record, 0, sizeof *record);
  record->PrevPreprocessor = list->LastPreprocessor;
  if (list->LastPreprocessor) list->LastPreprocessor->NextPreprocessor = record;
  else list->FirstPreprocessor = record;
  list->LastPreprocessor = record;
  list->PreprocessorCount++;
  return record;
}

OV_API void ipreproc_DeletePreprocessor(PreprocessorList *list, PreprocessorRecord *record) noexcept {
  if (!list || !record) return;
  if (record->PrevPreprocessor) record->PrevPreprocessor->NextPreprocessor = record->NextPreprocessor;
  else list->FirstPreprocessor = record->NextPreprocessor;
  if (record->NextPreprocessor) record->NextPreprocessor->PrevPreprocessor = record->PrevPreprocessor;
  else list->LastPreprocessor = record->PrevPreprocessor;
  list->PreprocessorCount--;
  alloc_FinishSegment(record->Context.PreprocessorSegment);
  alloc_Free(record->PreprocessorName, list->ListSegment);
  alloc_Free(record, list->ListSegment);
}

OV_API void ipreproc_PurgePreprocessorMemory(PreprocessorList *list) noexcept {
  if (!list) return;
  for (PreprocessorRecord *r = list->FirstPreprocessor; r; r = r->NextPreprocessor)
    alloc_FinishSegment(r->Context.PreprocessorSegment);
  alloc_FinishSegment(list->ListSegment);
  list->ListSegment = nullptr;
  list->FirstPreprocessor = nullptr;
  list->LastPreprocessor = nullptr;
  list->PreprocessorCount = 0;
  list->SupportHost.Segment = nullptr;
  list->SupportHost.SupportTable = nullptr;
}

OV_API int ipreproc_LoadInternalPreprocessor(PreprocessorList *list, char *name) noexcept {
  if (!list || !name) return OV_ERR_PREPROC_NOT_AVAILABLE;
  for (PreprocessorRecord *r = list->FirstPreprocessor; r; r = r->NextPreprocessor)
    if (r->PreprocessorName && std::strcmp(r->PreprocessorName, name) == 0) return 0;
  const size_t length = std::strlen(name);
  if (length >= kMaxNameLength) return OV_ERR_PREPROC_NAME_LONG;

  void *library = nullptr;
  if (int r = load_library(list, name, &library)) return r;
  auto entry = reinterpret_cast<PreprocessorFunction>(dynlolib_GetFunctionByName(library, kEntryName));
  if (!entry) {
    // Nothing else holds the library: unloading it keeps a bad name from pinning it for good.
    dynlolib_FreeLibrary(library);
    return OV_ERR_PREPROC_INVALID;
  }

  PreprocessorRecord *record = ipreproc_InsertPreprocessor(list);
  if (!record) {
    dynlolib_FreeLibrary(library);
    return OV_ERR_NO_MEMORY;
  }
  record->PreprocessorLibrary = library;
  record->PreprocessorEntry = entry;
  record->PreprocessorName = static_cast<char *>(alloc_Alloc(length + 1, list->ListSegment));
  record->Context.ContextTag = 1;
  record->Context.PrivatePointer = nullptr;
  record->Context.PreprocessorSegment = new_segment(list);
  if (!record->PreprocessorName || !record->Context.PreprocessorSegment) {
    unload(list, record);
    return OV_ERR_NO_MEMORY;
  }
  std::memcpy(record->PreprocessorName, name, length + 1);
  record->Context.PreprocessorSupport = support_table(list);
  if (!record->Context.PreprocessorSupport) {
    unload(list, record);
    return OV_ERR_NO_MEMORY;
  }

  int64_t word = PREPROC_LOAD;
  const int result = entry(&record->Context, &word, nullptr);
  // A preprocessor that leaves at once, or refuses to load, is gone again.
  if (word == PREPROC_ANSWER_UNLOAD || result != 0) unload(list, record);
  return result;
}

OV_API int ipreproc_Process(PreprocessorList *list, int64_t phase, void *data) noexcept {
  if (!list) return 0;
  const evalint::ForeignCall foreign; // a preprocessor may change the run's variables
  PreprocessorRecord *record = list->FirstPreprocessor;
  while (record) {
    PreprocessorRecord *next = record->NextPreprocessor;
    int64_t word = phase;
    const int result = record->PreprocessorEntry ? record->PreprocessorEntry(&record->Context, &word, data) : 0;
    if (word == PREPROC_ANSWER_STOP) return 0;
    if (word == PREPROC_ANSWER_UNLOAD) {
      unload(list, record);
    } else if (result != 0) {
      return result;
    }
    record = next;
  }
  return 0;
}

}  // extern "C"
