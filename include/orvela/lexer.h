/* Lexical analyser: splits the source reader's character stream into a list of lexemes
   (numbers, strings, names, keyword and operator codes, single characters), removes comments,
   preprocessor skip lexemes and line continuations, and lets the syntax analyser walk the list. */
#ifndef ORVELA_LEXER_H
#define ORVELA_LEXER_H

#include <stddef.h>
#include <stdint.h>

#include "orvela/ovapi.h"
#include "orvela/vocab.h"

OV_BEGIN_DECLS

struct PreprocessorList; /* orvela/preproc.h */

/* Lexeme types. */
#define LEX_DOUBLE 1      /* Value.dValue: a real number */
#define LEX_LONG 2        /* Value.lValue: an integer (decimal, hexadecimal or BASE#NNN) */
#define LEX_STRING 3      /* Value.sValue: the bytes, zero-terminated, StringLength of them */
#define LEX_SYMBOL 4      /* Value.sValue: a name that is not a keyword, as written */
#define LEX_CODE 5        /* Value.lValue: the code of a keyword or operator symbol */
#define LEX_CHARACTER 6   /* Value.lValue: the character as a signed 8-bit value widened (newline 10) */
#define LEX_SKIP 7        /* made by preprocessors only; removed before syntax analysis */
#define LEX_SKIP_STRING 8 /* Value.sValue: text owned by the lexeme; made by preprocessors only */

/* Option bits of Lexer.Options. */
#define LEX_OPTION_NUMERIC_ESCAPE 1 /* numeric escapes in strings */
#define LEX_OPTION_OCTAL_ESCAPE 2   /* a numeric escape starting with 0 is octal */
#define LEX_OPTION_CASE_KEYWORDS 4  /* keywords are matched with letter case */
#define LEX_OPTION_HEX_ESCAPE 8     /* a numeric escape may be written x and hexadecimal digits */

/* One lexeme, six 64-bit words. */
typedef struct Lexeme {
  int32_t Type;
  union {
    double dValue;
    int64_t lValue;
    char *sValue;
  } Value;
  int64_t StringLength; /* strings: bytes before the terminating zero (zero bytes may occur) */
  char *FileName;       /* file of the lexeme's first character (the reader's shared text) */
  int64_t LineNumber;   /* line of the lexeme's first character */
  struct Lexeme *Next;
} Lexeme;

typedef int (*lex_NextCharFn)(void *input);     /* next character, -1 at the end */
typedef char *(*lex_FileNameFn)(void *input);
typedef int64_t (*lex_LineNumberFn)(void *input);

typedef struct Lexer {
  lex_NextCharFn NextCharacter;       /* none at initialisation */
  lex_FileNameFn CurrentFileName;     /* gives "No-File" at initialisation */
  lex_LineNumberFn CurrentLineNumber; /* gives 0 at initialisation */
  void *Input;                        /* argument of the three input functions */

  void *(*AllocFunction)(size_t size, void *segment); /* the system allocator when none at initialisation */
  void (*FreeFunction)(void *p, void *segment);
  void *Segment;

  const char *SymbolStartCharacters;
  const char *SymbolCharacters;
  const char *SymbolEndCharacters; /* a name may not end with a character outside this set */
  const char *StringStartCharacters;
  const char *WhiteSpaceCharacters;
  const char *EscapeTable; /* escape character, then pairs of escape letter and the byte it stands for */
  int64_t Options;         /* LEX_OPTION_ bits; 11 at initialisation */

  /* The installed report function (signature of report_report), or none: errors then go
     unwritten and uncounted. */
  int (*ReportFunction)(void *report_pointer, char *file_name, int64_t line_number, unsigned int error_code,
                        int severity, int *error_counter, char *extra, uint64_t *flags);
  void *ReportPointer;
  int ErrorCount;
  uint64_t ReportFlags;

  char *Buffer; /* where names and strings are assembled; grows in steps of 1024 */
  int64_t BufferSize;

  const VocabSymbol *OperatorTable; /* NASYMBOLS at initialisation; tables end with a null Name */
  const VocabSymbol *KeywordTable;  /* ASYMBOLS */
  const VocabSymbol *CodeNameTable; /* CSYMBOLS */
  int64_t LongestOperator;          /* 0 until first use: longest OperatorTable text + 1 */

  Lexeme *Lexemes;
  Lexeme *CurrentLexeme;

  struct PreprocessorList *Preprocessors;
} Lexer;

/* Sets the initial values (keeping the memory fields, the input and the preprocessors that the
   caller set before), allocates Buffer (BufferSize 0 when that fails), and calls the
   preprocessors with PREPROC_LEX_INIT. */
OV_API void lex_InitStructure(Lexer *pLex) OV_NOEXCEPT;

/* Builds the lexeme list from the input. Returns 0; 1 out of memory; 76 or 77 for a bad
   BASE#NNN number; or a preprocessor's result. Errors 73, 74, 75 are reported and counted in
   ErrorCount without ending the reading. */
OV_API int lex_ReadInput(Lexer *pLex) OV_NOEXCEPT;

/* The three passes, in this order after a reading without errors. */
OV_API void lex_RemoveComments(Lexer *pLex) OV_NOEXCEPT;
OV_API void lex_RemoveSkipSymbols(Lexer *pLex) OV_NOEXCEPT;
OV_API void lex_HandleContinuationLines(Lexer *pLex) OV_NOEXCEPT;

/* Iteration for the syntax analyser. */
OV_API void lex_StartIteration(Lexer *pLex) OV_NOEXCEPT;
OV_API void lex_NextLexeme(Lexer *pLex) OV_NOEXCEPT; /* moves on unless at the end */
OV_API int lex_EOF(Lexer *pLex) OV_NOEXCEPT;         /* 1 when there is no current lexeme */
OV_API void lex_SavePosition(Lexer *pLex, Lexeme **position) OV_NOEXCEPT;
OV_API void lex_RestorePosition(Lexer *pLex, Lexeme **position) OV_NOEXCEPT;

/* Accessors of the current lexeme (0, or none, when there is none). */
OV_API int lex_Type(Lexer *pLex) OV_NOEXCEPT;
OV_API double lex_Double(Lexer *pLex) OV_NOEXCEPT;
OV_API int64_t lex_Long(Lexer *pLex) OV_NOEXCEPT;
OV_API char *lex_String(Lexer *pLex) OV_NOEXCEPT;
OV_API int64_t lex_StrLen(Lexer *pLex) OV_NOEXCEPT;
OV_API int64_t lex_LineNumber(Lexer *pLex) OV_NOEXCEPT; /* 0 with no current lexeme */
OV_API char *lex_FileName(Lexer *pLex) OV_NOEXCEPT;     /* "" with no current lexeme */

/* The text of a code for messages: first in OperatorTable, else KeywordTable, else
   CodeNameTable, else "INTERNAL ERROR". */
OV_API const char *lex_SymbolicName(Lexer *pLex, int64_t code) OV_NOEXCEPT;

OV_END_DECLS

#endif
