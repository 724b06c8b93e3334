// The interpreter object: creation, settings, configuration and the entry points of the
// pipeline, the cache and the run.
// Built code is saved to and loaded from program files here, also for the cache.
#include "api/ovprogram.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "orvela/alloc.h"
#include "orvela/analyser.h"
#include "orvela/builder.h"
#include "orvela/code.h"
#include "orvela/config.h"
#include "orvela/execute.h"
#include "orvela/filesys.h"
#include "orvela/lexer.h"
#include "orvela/md5.h"
#include "orvela/preproc.h"
#include "orvela/progfile.h"
#include "orvela/reader.h"
#include "orvela/variable.h"
#include "orvela/vocab.h"
#include "orvela/report.h"
#include "runtime/alloc_arena.h"
#include "runtime/report_text.h"

namespace {

constexpr const char *kConfigEnvironment = "ZODIZIDURA";
constexpr const char *kConfigDefault = "/etc/orvela/basic.conf";
constexpr size_t kCacheNameSize = 256;

char *copy_string(const char *s, void *segment) noexcept {
  size_t n = std::strlen(s) + 1;
  char *p = static_cast<char *>(alloc_Alloc(n, segment));
  if (p) std::memcpy(p, s, n);
  return p;
}

// Makes the object's preprocessor list, with a segment of its own, when it has none yet.
int make_preprocessors(OvProgram *p) noexcept {
  if (p->Preprocessors) return 0;
  auto *list = static_cast<PreprocessorList *>(alloc_Alloc(sizeof(PreprocessorList), p->Segment));
  if (!list) return OV_ERR_NO_MEMORY;
  std::memset(list, 0, sizeof *list);
  list->ListSegment = alloc_InitSegment(p->AllocFunction, p->FreeFunction);
  if (!list->ListSegment) {
    alloc_Free(list, p->Segment);
    return OV_ERR_NO_MEMORY;
  }
  ipreproc_InitStructure(list);
  list->Program = p;
  p->Preprocessors = list;
  return 0;
}

bool active_preprocessors(const OvProgram *p) noexcept {
  return p->Preprocessors && p->Preprocessors->PreprocessorCount > 0;
}

} // namespace

extern "C" {

OvProgram *orvela_new(void *(*alloc_fn)(size_t), void (*free_fn)(void *)) noexcept {
  void *segment = alloc_InitSegment(alloc_fn, free_fn);
  if (!segment) return nullptr;
  auto *p = static_cast<OvProgram *>(alloc_Alloc(sizeof(OvProgram), segment));
  if (!p) {
    alloc_FinishSegment(segment);
    return nullptr;
  }
  std::memset(p, 0, sizeof *p);
  p->Segment = segment;
  p->AllocFunction = alloc_fn;
  p->FreeFunction = free_fn;
  p->ReportFunction = report_report;
  p->ReportPointer = stderr;
  return p;
}

void orvela_destroy(OvProgram *pProgram) noexcept {
  if (!pProgram) return;
  orvela_PurgeReaderMemory(pProgram);
  orvela_PurgeLexerMemory(pProgram);
  orvela_PurgeSyntaxerMemory(pProgram);
  // The execution state goes before the code it runs, so that no finish function can meet
  // released code.
  orvela_PurgeExecuteMemory(pProgram);
  orvela_PurgeBuilderMemory(pProgram);
  orvela_PurgePreprocessorMemory(pProgram);
  // The configuration, the names and the object itself live in the object's segment.
  alloc_FinishSegment(pProgram->Segment);
}

int orvela_SetFileName(OvProgram *pProgram, const char *pszFileName) noexcept {
  if (pProgram->FileName) alloc_Free(pProgram->FileName, pProgram->Segment);
  pProgram->FileName = nullptr;
  if (!pszFileName) return 0;
  pProgram->FileName = copy_string(pszFileName, pProgram->Segment);
  return pProgram->FileName ? 0 : OV_ERR_NO_MEMORY;
}

void orvela_SetCgiFlag(OvProgram *pProgram) noexcept { pProgram->ReportFlags |= REPORT_F_CGI; }

// Each setting is stored in the object and, once a run has made it, in the execution state.
void orvela_SetReportFunction(OvProgram *pProgram, ReportFunction fpReport) noexcept {
  pProgram->ReportFunction = fpReport;
  if (pProgram->Execution) pProgram->Execution->ReportFunction = fpReport;
}
void orvela_SetReportPointer(OvProgram *pProgram, void *pReportPointer) noexcept {
  pProgram->ReportPointer = pReportPointer;
  if (pProgram->Execution) pProgram->Execution->ReportPointer = pReportPointer;
}
void orvela_SetStdin(OvProgram *pProgram, orvela_StdinFn fpStdin) noexcept {
  pProgram->StdinFunction = fpStdin;
  if (pProgram->Execution) pProgram->Execution->StdinFunction = fpStdin;
}
void orvela_SetStdout(OvProgram *pProgram, orvela_StdoutFn fpStdout) noexcept {
  pProgram->StdoutFunction = fpStdout;
  if (pProgram->Execution) pProgram->Execution->StdoutFunction = fpStdout;
}
void orvela_SetEnvironment(OvProgram *pProgram, orvela_EnvironmentFn fpEnvironment) noexcept {
  pProgram->EnvironmentFunction = fpEnvironment;
  if (pProgram->Execution) pProgram->Execution->EnvironmentFunction = fpEnvironment;
}
void orvela_SetEmbedPointer(OvProgram *pProgram, void *pEmbedPointer) noexcept {
  pProgram->EmbedPointer = pEmbedPointer;
  if (pProgram->Execution) pProgram->Execution->EmbedPointer = pEmbedPointer;
}

int orvela_InheritConfiguration(OvProgram *pProgram, OvProgram *pProcess) noexcept {
  if (!pProcess || !pProcess->Configuration) return 1;
  pProgram->Configuration = pProcess->Configuration;
  return 0;
}

int orvela_LoadConfiguration(OvProgram *pProgram, const char *pszForcedConfigurationFileName) noexcept {
  CompiledConfig *config = pProgram->Configuration;
  if (config) {
    cft_DropConfig(config); // a second load replaces the first one
  } else {
    config = static_cast<CompiledConfig *>(alloc_Alloc(sizeof(CompiledConfig), pProgram->Segment));
    if (!config) return OV_ERR_NO_MEMORY;
    std::memset(config, 0, sizeof *config);
    pProgram->Configuration = config;
  }
  return cft_start(config, alloc_Alloc, alloc_Free, pProgram->Segment, kConfigEnvironment, kConfigDefault,
                   pszForcedConfigurationFileName);
}

int orvela_GetConfigFileName(OvProgram *pProgram, char **ppszConfigFile) noexcept {
  if (!pProgram->Configuration) return 1;
  return cft_GetConfigFileName(pProgram->Configuration, ppszConfigFile, kConfigEnvironment, kConfigDefault);
}

int orvela_LoadInternalPreprocessor(OvProgram *pProgram, char **ppszPreprocessorName) noexcept {
  if (make_preprocessors(pProgram)) return OV_ERR_NO_MEMORY;
  for (char **name = ppszPreprocessorName; name && *name; name++) {
    int r = ipreproc_LoadInternalPreprocessor(pProgram->Preprocessors, *name);
    if (r) return r;
  }
  return 0;
}

int orvela_RunExternalPreprocessor(OvProgram *pProgram, char **ppszPreprocessorName) noexcept {
  char *processed = nullptr;
  int r = epreproc(pProgram->Configuration, pProgram->FileName, &processed, ppszPreprocessorName,
                   pProgram->AllocFunction, pProgram->FreeFunction);
  if (r || !processed) return r;
  r = orvela_SetFileName(pProgram, processed);
  // epreproc made the name with the object's allocation functions, or with the system's when
  // the object has none.
  if (pProgram->AllocFunction && pProgram->FreeFunction)
    pProgram->FreeFunction(processed);
  else
    std::free(processed);
  return r;
}

} // extern "C"

namespace {

// Makes the object's source reader with a segment of its own and the object's report fields;
// none when memory runs out.
SourceReader *make_reader(OvProgram *p) noexcept {
  auto *reader = static_cast<SourceReader *>(alloc_Alloc(sizeof(SourceReader), p->Segment));
  if (!reader) return nullptr;
  reader_InitStructure(reader);
  p->Reader = reader;
  reader->AllocFunction = alloc_Alloc;
  reader->FreeFunction = alloc_Free;
  reader->Segment = alloc_InitArena(p->AllocFunction, p->FreeFunction);
  if (!reader->Segment) return nullptr;
  reader->ReportFunction = p->ReportFunction;
  reader->ReportPointer = p->ReportPointer;
  reader->ErrorCount = 0;
  reader->ReportFlags = p->ReportFlags;
  reader->Configuration = p->Configuration;
  if (make_preprocessors(p)) return nullptr;
  reader->Preprocessors = p->Preprocessors;
  return reader;
}

// Reads FileName with the reader made, and keeps its first line.
// A phase that stops with a code nobody reported (an internal preprocessor asking to abort, a
// failed set-up) would otherwise end the build silently, as if the source were merely empty:
// the code is reported here. An empty source (69) stays silent.
int report_unreported(OvProgram *p, int code, int phase_errors) noexcept {
  if (code && !phase_errors && code != OV_ERR_EMPTY_FILE)
    report_Write(p->ReportFunction, p->ReportPointer, "", 0, static_cast<unsigned>(code), nullptr, nullptr,
                 &p->ReportFlags, p->Segment);
  return code;
}

int read_lines(OvProgram *p) noexcept {
  SourceReader *reader = p->Reader;
  int r = reader_ReadLines(reader, p->FileName);
  if (r) return report_unreported(p, r, reader->ErrorCount);
  if (reader->FirstLine) {
    p->FirstLine = copy_string(reader->FirstLine, p->Segment);
    if (!p->FirstLine) return OV_ERR_NO_MEMORY;
  }
  return reader->ErrorCount;
}

// A program given as text: the reader's input while it reads the main file, which is named by
// the very FileName pointer of the object. Included files are read through the saved defaults.
struct StringSource {
  char *Name;
  const char *Text;
  long Length;
  long Position;
  reader_OpenFn DefaultOpen;
  reader_GetCharFn DefaultGetCharacter;
  reader_CloseFn DefaultClose;
};

void *string_open(char *name, void *handle) {
  auto *source = static_cast<StringSource *>(handle);
  if (name == source->Name) {
    source->Position = 0;
    return source;
  }
  return source->DefaultOpen(name, nullptr);
}

// Input other than the string itself belongs to the defaults (an include read on the way).
int string_get_character(void *input, void *handle) {
  auto *source = static_cast<StringSource *>(handle);
  if (input != source) return source->DefaultGetCharacter(input, nullptr);
  if (source->Position >= source->Length) return -1;
  return static_cast<signed char>(source->Text[source->Position++]);
}

void string_close(void *input, void *handle) {
  auto *source = static_cast<StringSource *>(handle);
  if (input != source) source->DefaultClose(input, nullptr);
}

// Lexing, analysing and building after the source was read; then only the builder stays.
int build_from_reader(OvProgram *p) noexcept {
  int r = orvela_DoLexicalAnalysis(p);
  if (!r) r = orvela_DoSyntaxAnalysis(p);
  if (!r) r = orvela_BuildCode(p);
  if (r) return r;
  orvela_PurgeReaderMemory(p);
  orvela_PurgeLexerMemory(p);
  orvela_PurgeSyntaxerMemory(p);
  return 0;
}

} // namespace

extern "C" {

int orvela_ReadSource(OvProgram *pProgram) noexcept {
  if (!make_reader(pProgram)) return OV_ERR_NO_MEMORY;
  return read_lines(pProgram);
}

int orvela_LoadProgramString(OvProgram *pProgram, const char *pszSourceCode, long cbSourceCode) noexcept {
  if (!pProgram->FileName && orvela_SetFileName(pProgram, "")) return OV_ERR_NO_MEMORY;
  SourceReader *reader = make_reader(pProgram);
  if (!reader) return OV_ERR_NO_MEMORY;
  auto *source = static_cast<StringSource *>(alloc_Alloc(sizeof(StringSource), pProgram->Segment));
  if (!source) return OV_ERR_NO_MEMORY;
  *source = {pProgram->FileName, pszSourceCode ? pszSourceCode : "", pszSourceCode ? cbSourceCode : 0, 0,
             reader->OpenFile, reader->GetCharacter, reader->CloseFile};
  reader->OpenFile = string_open;
  reader->GetCharacter = string_get_character;
  reader->CloseFile = string_close;
  reader->FileHandle = source;
  if (int r = read_lines(pProgram)) return r;
  return build_from_reader(pProgram);
}

int orvela_DoLexicalAnalysis(OvProgram *pProgram) noexcept {
  auto *lexer = static_cast<Lexer *>(alloc_Alloc(sizeof(Lexer), pProgram->Segment));
  if (!lexer) return OV_ERR_NO_MEMORY;
  std::memset(lexer, 0, sizeof *lexer);
  pProgram->Lexer = lexer;
  reader_StartIteration(pProgram->Reader);
  lexer->AllocFunction = alloc_Alloc;
  lexer->FreeFunction = alloc_Free;
  lexer->Segment = alloc_InitArena(pProgram->AllocFunction, pProgram->FreeFunction);
  if (!lexer->Segment) return OV_ERR_NO_MEMORY;
  lexer->Preprocessors = pProgram->Preprocessors;
  lex_InitStructure(lexer); // preprocessors may adjust the lexer here

  lexer->NextCharacter = reader_NextCharacter;
  lexer->CurrentFileName = reader_FileName;
  lexer->CurrentLineNumber = reader_LineNumber;
  lexer->Input = pProgram->Reader;
  if (!lexer->OperatorTable) lexer->OperatorTable = NASYMBOLS;
  if (!lexer->KeywordTable) lexer->KeywordTable = ASYMBOLS;
  if (!lexer->CodeNameTable) lexer->CodeNameTable = CSYMBOLS;
  lexer->ReportFunction = pProgram->ReportFunction;
  lexer->ReportPointer = pProgram->ReportPointer;
  lexer->ErrorCount = 0;
  lexer->ReportFlags = pProgram->ReportFlags;

  int r = lex_ReadInput(lexer);
  if (r) return report_unreported(pProgram, r, lexer->ErrorCount);
  if (lexer->ErrorCount) return lexer->ErrorCount;
  lex_RemoveComments(lexer);
  lex_RemoveSkipSymbols(lexer);
  lex_HandleContinuationLines(lexer);
  return lexer->ErrorCount;
}

int orvela_DoSyntaxAnalysis(OvProgram *pProgram) noexcept {
  auto *analyser = static_cast<AnalyserObject *>(alloc_Alloc(sizeof(AnalyserObject), pProgram->Segment));
  if (!analyser) return OV_ERR_NO_MEMORY;
  std::memset(analyser, 0, sizeof *analyser);
  pProgram->Analyser = analyser;
  analyser->Preprocessors = pProgram->Preprocessors;
  analyser->AllocFunction = pProgram->AllocFunction;
  analyser->FreeFunction = pProgram->FreeFunction;
  analyser->NameBufferSize = 1024;
  analyser->NameSpaceSize = 1024;
  analyser->LevelCount = 10;
  analyser->Lexer = pProgram->Lexer;
  analyser->Unaries = UNARIES;
  analyser->Binaries = BINARIES;
  analyser->BuiltinFunctions = INTERNALFUNCTIONS;
  analyser->PredeclaredConstants = PREDLCONSTS;
  analyser->SyntaxTable = COMMANDS;
  analyser->ReportFunction = pProgram->ReportFunction;
  analyser->ReportPointer = pProgram->ReportPointer;
  analyser->ErrorCount = 0;
  analyser->ReportFlags = pProgram->ReportFlags;

  int r = ex_init(analyser);
  if (r) return report_unreported(pProgram, r, analyser->ErrorCount);
  r = ex_Command_l(analyser, &analyser->Program);
  if (r) return r;
  if (active_preprocessors(pProgram)) {
    // A preprocessor refusing the analysed program counts as one more error, and says so.
    if (int refused = ipreproc_Process(pProgram->Preprocessors, PREPROC_SYNTAX_DONE, analyser)) {
      report_unreported(pProgram, refused, 0);
      analyser->ErrorCount++;
    }
  }
  return analyser->ErrorCount;
}

int orvela_BuildCode(OvProgram *pProgram) noexcept {
  auto *builder = static_cast<BuildObject *>(alloc_Alloc(sizeof(BuildObject), pProgram->Segment));
  if (!builder) return OV_ERR_NO_MEMORY;
  std::memset(builder, 0, sizeof *builder);
  pProgram->Builder = builder;
  builder->Preprocessors = pProgram->Preprocessors;
  builder->AllocFunction = pProgram->AllocFunction;
  builder->FreeFunction = pProgram->FreeFunction;
  builder->ErrorCount = 0;
  builder->Analyser = pProgram->Analyser;
  builder->ReportFlags = pProgram->Analyser->ReportFlags;
  builder->FirstLine = pProgram->FirstLine;
  int r = build_Build(builder);
  return builder->ErrorCount ? builder->ErrorCount : r;
}

int orvela_LoadSourceProgram(OvProgram *pProgram) noexcept {
  if (int r = orvela_ReadSource(pProgram)) return r;
  return build_from_reader(pProgram);
}

void orvela_PurgeReaderMemory(OvProgram *pProgram) noexcept {
  SourceReader *reader = pProgram->Reader;
  if (!reader) return;
  if (reader->Segment) alloc_FinishSegment(reader->Segment);
  alloc_Free(reader, pProgram->Segment);
  pProgram->Reader = nullptr;
}

void orvela_PurgeLexerMemory(OvProgram *pProgram) noexcept {
  Lexer *lexer = pProgram->Lexer;
  if (!lexer) return;
  if (lexer->Segment) alloc_FinishSegment(lexer->Segment);
  alloc_Free(lexer, pProgram->Segment);
  pProgram->Lexer = nullptr;
}

// The copy shares the other object's code; its Segment is left none, so that purging this
// object does not release the code, which belongs to the object that built or loaded it.
int orvela_InheritBinaryProgram(OvProgram *pProgram, OvProgram *pOther) noexcept {
  if (!pOther || !pOther->Builder) return 1;
  auto *builder = static_cast<BuildObject *>(alloc_Alloc(sizeof(BuildObject), pProgram->Segment));
  if (!builder) return OV_ERR_NO_MEMORY;
  *builder = *pOther->Builder;
  builder->Segment = nullptr;
  builder->AllocFunction = pProgram->AllocFunction;
  builder->FreeFunction = pProgram->FreeFunction;
  builder->ReportFunction = pProgram->ReportFunction;
  builder->ReportPointer = pProgram->ReportPointer;
  builder->ReportFlags = pProgram->ReportFlags;
  builder->ErrorCount = 0;
  builder->Analyser = nullptr;
  orvela_PurgeBuilderMemory(pProgram);
  pProgram->Builder = builder;
  return 0;
}

void orvela_PurgeBuilderMemory(OvProgram *pProgram) noexcept {
  BuildObject *builder = pProgram->Builder;
  if (!builder) return;
  if (builder->Segment) alloc_FinishSegment(builder->Segment);
  alloc_Free(builder, pProgram->Segment);
  pProgram->Builder = nullptr;
}

void orvela_PurgeSyntaxerMemory(OvProgram *pProgram) noexcept {
  AnalyserObject *analyser = pProgram->Analyser;
  if (!analyser) return;
  ex_free(analyser);
  alloc_Free(analyser, pProgram->Segment);
  pProgram->Analyser = nullptr;
}

} // extern "C"

// A loaded program replaces the code the object had; the builder gets the object's allocation
// functions and report fields, and counts the loader's errors. None when memory runs out.
BuildObject *new_loading_builder(OvProgram *pProgram) noexcept {
  auto *builder = static_cast<BuildObject *>(alloc_Alloc(sizeof(BuildObject), pProgram->Segment));
  if (!builder) return nullptr;
  std::memset(builder, 0, sizeof *builder);
  orvela_PurgeExecuteMemory(pProgram); // a run state made for the old code must not outlive it
  orvela_PurgeBuilderMemory(pProgram);
  pProgram->Builder = builder;
  builder->AllocFunction = pProgram->AllocFunction;
  builder->FreeFunction = pProgram->FreeFunction;
  builder->ErrorCount = 0;
  builder->ReportFunction = pProgram->ReportFunction;
  builder->ReportPointer = pProgram->ReportPointer;
  builder->ReportFlags = pProgram->ReportFlags;
  builder->Preprocessors = pProgram->Preprocessors;
  return builder;
}

extern "C" {

int orvela_IsFileBinaryFormat(OvProgram *pProgram) noexcept { return build_IsFileBinaryFormat(pProgram->FileName); }

int orvela_LoadBinaryProgramWithOffset(OvProgram *pProgram, long lOffset, long lEOFfset) noexcept {
  BuildObject *builder = new_loading_builder(pProgram);
  if (!builder) return OV_ERR_NO_MEMORY;
  build_LoadCodeWithOffset(builder, pProgram->FileName, lOffset, lEOFfset);
  if (!builder->ErrorCount && lOffset == 0) orvela_LoadCacheLines(pProgram); // only for the cache file
  return builder->ErrorCount;
}

int orvela_LoadBinaryProgram(OvProgram *pProgram) noexcept { return orvela_LoadBinaryProgramWithOffset(pProgram, 0, 0); }

// Saving needs built or loaded code; without it nothing can be written (59).
int orvela_SaveCode(OvProgram *pProgram, const char *pszCodeFileName) noexcept {
  if (!pProgram->Builder) return OV_ERR_CANNOT_SAVE;
  return build_SaveCode(pProgram->Builder, pszCodeFileName);
}

int orvela_SaveCCode(OvProgram *pProgram, const char *pszCodeFileName) noexcept {
  if (!pProgram->Builder) return OV_ERR_CANNOT_SAVE;
  return build_SaveCCode(pProgram->Builder, pszCodeFileName);
}

// The errors of the executable writer are reported; the result is their number.
int orvela_SaveECode(OvProgram *pProgram, const char *pszInterpreter, const char *pszCodeFileName) noexcept {
  BuildObject *builder = pProgram->Builder;
  if (!builder) return OV_ERR_CANNOT_SAVE;
  const int before = builder->ErrorCount;
  build_SaveECode(builder, pszInterpreter, pszCodeFileName);
  return builder->ErrorCount - before;
}

// The cache file of a program is the configured cache directory text followed by the 32
// letters that the MD5 digest of the program's file name (its bytes exactly as given) makes.
int orvela_GetCacheFileName(OvProgram *pProgram) noexcept {
  const char *cache = pProgram->Configuration ? cft_GetString(pProgram->Configuration, "cache") : nullptr;
  if (!pProgram->FileName || !cache) return OV_ERR_FAILED;
  size_t cache_length = std::strlen(cache);
  if (cache_length >= kCacheNameSize) return OV_ERR_NAME_BUFFER_SHORT;
  if (cache_length + std::strlen(pProgram->FileName) > kCacheNameSize - 1) return OV_ERR_NAME_BUFFER_SHORT;
  char name[kCacheNameSize + 33];
  std::memcpy(name, cache, cache_length);
  uniqfnam(pProgram->FileName, name + cache_length);
  char *copy = copy_string(name, pProgram->Segment);
  if (!copy) return OV_ERR_NO_MEMORY;
  if (pProgram->CacheFileName) alloc_Free(pProgram->CacheFileName, pProgram->Segment);
  pProgram->CacheFileName = copy;
  return 0;
}

int orvela_UseCacheFile(OvProgram *pProgram) noexcept {
  int r = orvela_GetCacheFileName(pProgram);
  if (r) return r;
  long source_time = file_time_modified(pProgram->FileName);
  long cache_time = file_time_modified(pProgram->CacheFileName);
  if (!source_time || !cache_time || source_time >= cache_time ||
      !build_IsFileBinaryFormat(pProgram->CacheFileName))
    return OV_ERR_FAILED;
  return orvela_SetFileName(pProgram, pProgram->CacheFileName);
}

int orvela_SaveCacheFile(OvProgram *pProgram) noexcept {
  if (!pProgram->CacheFileName) orvela_GetCacheFileName(pProgram);
  if (!pProgram->CacheFileName) return 0;
  int r = orvela_SaveCode(pProgram, pProgram->CacheFileName);
  if (!r) orvela_SaveCacheLines(pProgram); // without it a cached run only says less about its errors
  return r;
}

// Makes the execution state on the first run and reinitialises it for later ones.
int orvela_PreRun(OvProgram *pProgram) noexcept {
  if (!pProgram->Builder) return 1; // nothing was built or loaded: the executor refuses that too
  ExecuteObject *eo = pProgram->Execution;
  if (eo && eo->ModuleKeeper == eo) return 1; // a process object keeps modules; it runs nothing
  if (eo) {
    if (int r = execute_ReInitStructure(eo, pProgram->Builder)) return r;
  } else {
    eo = static_cast<ExecuteObject *>(alloc_Alloc(sizeof(ExecuteObject), pProgram->Segment));
    if (!eo) return OV_ERR_NO_MEMORY;
    std::memset(static_cast<void *>(eo), 0, sizeof *eo);
    orvela_GiveObjectSettings(pProgram, eo);
    pProgram->Execution = eo; // purged with the object also when the set-up fails half way
    if (int r = execute_InitStructure(eo, pProgram->Builder)) return r;
    eo->StdoutFunction = pProgram->StdoutFunction;
    eo->StdinFunction = pProgram->StdinFunction;
    eo->EnvironmentFunction = pProgram->EnvironmentFunction;
    eo->EmbedPointer = pProgram->EmbedPointer;
  }
  // Also after a set-up for another run, which forgets them with the previous run's modules
  // (those went to the keeper).
  eo->InheritedSupportTable = pProgram->InheritedSupportTable;
  eo->ModuleKeeper = pProgram->ModuleKeeper;
  eo->CommandLine = nullptr;
  return 0;
}

int orvela_Run(OvProgram *pProgram, const char *pszCommandLineArgument) noexcept {
  if (int r = orvela_PreRun(pProgram)) return r;
  ExecuteObject *eo = pProgram->Execution;
  eo->CommandLine = const_cast<char *>(pszCommandLineArgument); // only read by the run
  int error = 0;
  execute_InitExecute(eo, &error);
  if (!error && active_preprocessors(pProgram)) error = ipreproc_Process(pProgram->Preprocessors, PREPROC_RUN_START, eo);
  if (!error) {
    execute_Execute_r(eo, &error);
    // For comparing two ways of running a program: the step counters as the run left them.
    if (const char *steps = std::getenv("ORVELA_PRINT_STEPS"); steps && *steps)
      std::fprintf(stderr, "steps: %lld %lld\n", static_cast<long long>(eo->GlobalStepCounter),
                   static_cast<long long>(eo->LocalStepCounter));
    if (error) return error; // the program counter tells where (execute_ErrorLocation)
    if (active_preprocessors(pProgram)) error = ipreproc_Process(pProgram->Preprocessors, PREPROC_RUN_DONE, eo);
  }
  eo->ProgramCounter = 0; // an error before or after the commands ran has no line of its own
  return error;
}

int orvela_NoRun(OvProgram *pProgram) noexcept {
  if (int r = orvela_PreRun(pProgram)) return r;
  int error = 0;
  execute_InitExecute(pProgram->Execution, &error);
  if (error) return error;
  return active_preprocessors(pProgram) ? ipreproc_Process(pProgram->Preprocessors, PREPROC_NORUN, pProgram->Execution)
                                        : 0;
}

// Drops the global variables: the next run starts with fresh ones.
void orvela_ResetVariables(OvProgram *pProgram) noexcept {
  ExecuteObject *eo = pProgram->Execution;
  if (!eo) return;
  if (eo->GlobalVariables) memory_ReleaseVariable(eo->Memory, eo->GlobalVariables);
  eo->GlobalVariables = nullptr;
}

void orvela_PurgeExecuteMemory(OvProgram *pProgram) noexcept {
  ExecuteObject *eo = pProgram->Execution;
  if (!eo) return;
  orvela_FinishKeeper(pProgram);
  int error = 0;
  execute_FinishExecute(eo, &error); // the command families close the run's files here
  if (eo->Memory && eo->Memory->Segment) alloc_FinishSegment(eo->Memory->Segment);
  if (eo->Segment) alloc_FinishSegment(eo->Segment);
  alloc_Free(eo, pProgram->Segment);
  pProgram->Execution = nullptr;
}

} // extern "C"
