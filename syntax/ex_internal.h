// Helpers shared by the units of the syntax analyser: error reports, segment memory, symbol
// lookups by text, and the lexeme tests the matchers use.
#ifndef ORVELA_SYNTAX_EX_INTERNAL_H
#define ORVELA_SYNTAX_EX_INTERNAL_H

#include <cstdint>
#include <cstring>

#include "orvela/alloc.h"
#include "orvela/analyser.h"
#include "orvela/lexer.h"
#include "orvela/opcodes.h"
#include "orvela/preproc.h"
#include "orvela/report.h"
#include "orvela/sym.h"
#include "runtime/report_text.h"

namespace ex {

// The allocations of the running analysis that failed. Parts of the matching read a failure as
// "this syntax does not match" and report what would follow from that; once memory has run out,
// the only report is "not enough memory" (the analysis then stops, see ex_Command_l).
inline thread_local uint64_t failedAllocations = 0;
inline thread_local bool reportedNoMemory = false;

// Reports through the installed report function (severity 2); without one nothing happens.
inline void reportAt(AnalyserObject *pEx, const char *file, int64_t line, int code, const char *extra = nullptr) {
  if (failedAllocations || code == OV_ERR_NO_MEMORY) {
    if (reportedNoMemory) return;
    reportedNoMemory = true;
    code = OV_ERR_NO_MEMORY;
    extra = nullptr;
  }
  report_Write(pEx->ReportFunction, pEx->ReportPointer, file, line, static_cast<unsigned>(code), &pEx->ErrorCount,
               extra, &pEx->ReportFlags, pEx->GlobalSegment);
}

// Reports at the current lexeme.
inline void report(AnalyserObject *pEx, int code, const char *extra = nullptr) {
  reportAt(pEx, lex_FileName(pEx->Lexer), lex_LineNumber(pEx->Lexer), code, extra);
}

// Notes a failure met outside allocIn (in a symbol table) and gives its error code.
inline int outOfMemory() {
  ++failedAllocations;
  return OV_ERR_NO_MEMORY;
}

inline void *allocIn(void *segment, size_t n) {
  void *p = segment ? alloc_Alloc(n, segment) : nullptr;
  if (!p && segment && n) ++failedAllocations;  // none for 0 bytes is no failure
  return p;
}

template <class T>
T *newIn(void *segment) {
  void *p = allocIn(segment, sizeof(T));
  if (p) std::memset(p, 0, sizeof(T));
  return static_cast<T *>(p);
}

// A copy of [n] bytes with a terminating zero, from [segment].
inline char *copyIn(void *segment, const char *s, size_t n) {
  char *p = static_cast<char *>(allocIn(segment, n + 1));
  if (!p) return nullptr;
  if (n) std::memcpy(p, s, n);
  p[n] = 0;
  return p;
}

// A private copy of a table key, because the table lowers the name it is given in place: on the
// stack when short, else from [segment]; get() is none when the segment has no room.
class KeyCopy {
 public:
  KeyCopy(const char *key, void *segment) noexcept : segment_(segment) {
    const size_t n = std::strlen(key);
    if (n < sizeof small_) {
      std::memcpy(small_, key, n + 1);
      copy_ = small_;
    } else {
      copy_ = owned_ = copyIn(segment, key, n);
    }
  }
  ~KeyCopy() {
    if (owned_) alloc_Free(owned_, segment_);
  }
  KeyCopy(const KeyCopy &) = delete;
  KeyCopy &operator=(const KeyCopy &) = delete;

  char *get() const noexcept { return copy_; }

 private:
  void *segment_;
  char *owned_ = nullptr;
  char *copy_ = nullptr;
  char small_[128];
};

inline void **lookupText(SymbolTable table, const char *key, int insert, void *segment) {
  if (!table || !key) return nullptr;
  KeyCopy k(key, segment);
  return k.get() ? sym_LookupSymbol(k.get(), table, insert, alloc_Alloc, alloc_Free, segment) : nullptr;
}

inline void deleteText(SymbolTable table, const char *key, void *segment) {
  if (!table || !key) return;
  KeyCopy k(key, segment);
  if (k.get()) sym_DeleteSymbol(k.get(), table, alloc_Free, segment);
}

inline void preprocess(AnalyserObject *pEx, int64_t phase) {
  if (pEx->Preprocessors && pEx->Preprocessors->PreprocessorCount) ipreproc_Process(pEx->Preprocessors, phase, pEx);
}

// Lexeme tests at the current position.
inline bool atType(AnalyserObject *pEx, int type) { return !lex_EOF(pEx->Lexer) && lex_Type(pEx->Lexer) == type; }
inline bool atName(AnalyserObject *pEx) { return atType(pEx, LEX_SYMBOL); }
inline bool atCode(AnalyserObject *pEx, int64_t code) { return atType(pEx, LEX_CODE) && lex_Long(pEx->Lexer) == code; }
inline bool atChar(AnalyserObject *pEx, int64_t c) { return atType(pEx, LEX_CHARACTER) && lex_Long(pEx->Lexer) == c; }
inline void advance(AnalyserObject *pEx) { lex_NextLexeme(pEx->Lexer); }

// The key of a name under which constants and labels of the current scope are found: the
// qualified name, an apostrophe and, inside a function definition, the function's name.
// 0, or the qualification code / 108 when it does not fit NameBuffer; the key is in NameBuffer.
int scopedKey(AnalyserObject *pEx, const char *name, bool withFunction);

// Resolves the qualified name in NameBuffer as a variable; fills the serial and whether it is
// local. Returns false when memory runs out.
bool resolveVariable(AnalyserObject *pEx, uint64_t *serial, bool *local);

// What one program analysis (ex_Command_l) indexes of its analyser's tables, used while it runs:
// for the first lexeme of a statement, the syntax lines that can match it, in table order, and
// the precedence of each binary operator. The index holds the tables it was made from and
// serves only its own analyser while those are in place; elsewhere the tables are scanned.
class RunIndex {
 public:
  // Syntax lines to try, in table order.
  struct Lines {
    const SyntaxLine **first = nullptr;
    size_t count = 0;
    const SyntaxLine *const *begin() const { return first; }
    const SyntaxLine *const *end() const { return first + count; }
    bool empty() const { return count == 0; }
    const SyntaxLine *back() const { return first[count - 1]; }
  };

  explicit RunIndex(AnalyserObject *pEx) noexcept;
  ~RunIndex();
  RunIndex(const RunIndex &) = delete;
  RunIndex &operator=(const RunIndex &) = delete;

  // The index of the analysis of [pEx] running on this thread, if it indexes SyntaxTable.
  static const RunIndex *forLines(const AnalyserObject *pEx);
  // The same for Binaries.
  static const RunIndex *forBinaries(const AnalyserObject *pEx);

  // The lines to try at the current lexeme. Every line left out has a first item of the general
  // matcher (a keyword, a character or a name) that the lexeme fails before anything is made.
  Lines lines(AnalyserObject *pEx) const;
  // Whether [code] is in Binaries, with the precedence of its first entry.
  bool precedence(int64_t code, int64_t *level) const {
    if (code < 0 || code >= precedenceSize_ || precedence_[code] == kNone) return false;
    *level = precedence_[code];
    return true;
  }

  // Codes at or above this are not indexed: a table that uses one is scanned.
  static constexpr int64_t kCodeLimit = 4096;

 private:
  static constexpr int64_t kNone = INT64_MIN;
  // The lines of keyword or character codes: lists[slot[code]], where a slot of -1 means the code
  // starts no line of its own.
  struct ByCode {
    int32_t *slot = nullptr;
    int64_t size = 0;  // codes 0 to size - 1 have a slot
    Lines *lists = nullptr;
    int32_t listCount = 0;
    const Lines *find(int64_t code) const {
      if (code < 0 || code >= size || slot[code] < 0) return nullptr;
      return &lists[slot[code]];
    }
  };

  template <class T>
  T *take(size_t n) noexcept;
  bool indexLines(const SyntaxLine *table) noexcept;
  bool indexBinaries(const VocabBinary *binaries) noexcept;

  const AnalyserObject *owner_;
  void *segment_;  // the index's memory, finished with it
  const SyntaxLine *syntax_ = nullptr;
  const VocabBinary *binaries_ = nullptr;
  const RunIndex *outer_;  // the index of an analysis this one runs inside, restored at the end
  Lines always_, names_;
  ByCode codes_, chars_;
  int64_t *precedence_ = nullptr;  // by code; kNone for a code not in Binaries
  int64_t precedenceSize_ = 0;
};

}  // namespace ex

#endif
