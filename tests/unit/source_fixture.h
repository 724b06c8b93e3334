// Test support for the front end: reports collected into a vector, source files served from
// memory through the reader's input functions, an allocation function that fails after a number
// of requests, and the reader, lexer and analyser set up the way the interpreter object sets
// them up.
#ifndef ORVELA_TESTS_SOURCE_FIXTURE_H
#define ORVELA_TESTS_SOURCE_FIXTURE_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "orvela/alloc.h"
#include "orvela/analyser.h"
#include "orvela/lexer.h"
#include "orvela/reader.h"
#include "orvela/vocab.h"

namespace sourcetest {

struct Report {
  std::string file;
  int64_t line;
  unsigned code;
  std::string extra;
};

// A report function collecting into the std::vector<Report> at [ptr]; a missing file name or
// extra text is kept as "(none)". Reports above severity 1 are counted as errors.
inline int capture(void *ptr, char *file, int64_t line, unsigned code, int severity, int *counter, char *extra,
                   uint64_t *) {
  static_cast<std::vector<Report> *>(ptr)->push_back(
      {file ? file : "(none)", line, code, extra ? extra : "(none)"});
  if (counter && severity > 1) ++*counter;
  return 0;
}

// The codes of [reports] in order.
inline std::vector<unsigned> codesOf(const std::vector<Report> &reports) {
  std::vector<unsigned> out;
  for (const Report &r : reports) out.push_back(r.code);
  return out;
}

// Source files held in memory by name, read through the reader's replaceable input functions.
struct MemoryFiles {
  std::vector<std::pair<std::string, std::string>> files;
  struct Open {
    const std::string *text;
    size_t pos;
  };
  static void *open(char *name, void *handle) {
    for (auto &f : static_cast<MemoryFiles *>(handle)->files)
      if (f.first == name) return new Open{&f.second, 0};
    return nullptr;
  }
  static int getch(void *in, void *) {
    auto *o = static_cast<Open *>(in);
    return o->pos < o->text->size() ? static_cast<unsigned char>((*o->text)[o->pos++]) : -1;
  }
  static void close(void *in, void *) { delete static_cast<Open *>(in); }
};

// A segment whose allocations fail once [remaining] more have been served: the allocation and
// release functions take a FailingSegment as their segment.
struct FailingSegment {
  void *segment;
  long remaining;
};
inline void *failingAlloc(size_t n, void *p) {
  auto *f = static_cast<FailingSegment *>(p);
  if (f->remaining-- <= 0) return nullptr;
  return alloc_Alloc(n, f->segment);
}
inline void failingFree(void *block, void *p) { alloc_Free(block, static_cast<FailingSegment *>(p)->segment); }

// Initialises [reader] with a segment of its own (released by the caller with
// alloc_FinishSegment(reader->Segment)), reporting into [reports].
inline void initReader(SourceReader *reader, std::vector<Report> *reports) {
  reader_InitStructure(reader);
  reader->AllocFunction = alloc_Alloc;
  reader->FreeFunction = alloc_Free;
  reader->Segment = alloc_InitSegment(malloc, free);
  reader->ReportFunction = capture;
  reader->ReportPointer = reports;
}

// Makes [reader] read its files from [files].
inline void readFromMemory(SourceReader *reader, MemoryFiles *files) {
  reader->OpenFile = MemoryFiles::open;
  reader->GetCharacter = MemoryFiles::getch;
  reader->CloseFile = MemoryFiles::close;
  reader->FileHandle = files;
}

// Initialises [lexer] to read the characters of [reader], reporting into [reports]. The
// allocation functions, the segment and the preprocessors are set before.
inline void initLexer(Lexer *lexer, SourceReader *reader, std::vector<Report> *reports) {
  lex_InitStructure(lexer);
  lexer->NextCharacter = reader_NextCharacter;
  lexer->CurrentFileName = reader_FileName;
  lexer->CurrentLineNumber = reader_LineNumber;
  lexer->Input = reader;
  lexer->ReportFunction = capture;
  lexer->ReportPointer = reports;
}

// The passes after the lexing: comments, skip symbols and continuation lines.
inline void lexPasses(Lexer *lexer) {
  lex_RemoveComments(lexer);
  lex_RemoveSkipSymbols(lexer);
  lex_HandleContinuationLines(lexer);
}

// Reads the program [name] from [files] and lexes it with the passes after the lexing, as the
// interpreter object does; both must succeed. The lexer allocates from [segment].
inline void readAndLex(SourceReader *reader, Lexer *lexer, MemoryFiles *files, std::string &name, void *segment,
                       std::vector<Report> *reports) {
  initReader(reader, reports);
  readFromMemory(reader, files);
  EXPECT_EQ(reader_ReadLines(reader, name.data()), 0);
  reader_StartIteration(reader);

  lexer->AllocFunction = alloc_Alloc;
  lexer->FreeFunction = alloc_Free;
  lexer->Segment = segment;
  initLexer(lexer, reader, reports);
  EXPECT_EQ(lex_ReadInput(lexer), 0);
  lexPasses(lexer);
}

// Sets up [ex] over the lexemes of [lexer] with the interpreter's tables, allocating with
// [alloc] and free, reporting into [reports]; ex_init comes after.
inline void setUpAnalyser(AnalyserObject *ex, Lexer *lexer, void *(*alloc)(size_t), std::vector<Report> *reports) {
  ex->AllocFunction = alloc;
  ex->FreeFunction = free;
  ex->Lexer = lexer;
  ex->Unaries = UNARIES;
  ex->Binaries = BINARIES;
  ex->LevelCount = 10;
  ex->BuiltinFunctions = INTERNALFUNCTIONS;
  ex->PredeclaredConstants = PREDLCONSTS;
  ex->SyntaxTable = COMMANDS;
  ex->ReportFunction = capture;
  ex->ReportPointer = reports;
  ex->NameBufferSize = 1024;
  ex->NameSpaceSize = 1024;
}

}  // namespace sourcetest

#endif
