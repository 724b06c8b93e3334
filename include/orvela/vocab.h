/* The language's vocabulary: keyword and operator texts with their codes, opcode names and
   command functions, the operator and built-in function tables, the predeclared constants and
   the statement syntax definitions.

   Every table is a constant array ending with a zero entry (a null text, or a code of 0). The
   tables themselves are generated at build time from the tables in syntax/vocabulary; the numeric codes
   are stored in built program files and never change. */
#ifndef ORVELA_VOCAB_H
#define ORVELA_VOCAB_H

#include <stddef.h>
#include <stdint.h>

#include "orvela/ovapi.h"
#include "orvela/opcodes.h"

OV_BEGIN_DECLS

/* The code space. */
#define VOCAB_NODE_FIRST 1       /* node kinds of the built code: 1 to 10 */
#define VOCAB_NODE_LAST 10
#define VOCAB_KEYWORD_FIRST 256  /* pure keywords: shape statements, no executable meaning */
#define VOCAB_KEYWORD_LAST 350
#define VOCAB_OPCODE_FIRST 351   /* commands, built-in functions and operators */
#define VOCAB_OPCODE_LAST 875
#define VOCAB_SYNTAX_FIRST 876   /* statements the analyser consumes; they produce no code */
#define VOCAB_SYNTAX_LAST 886

/* Number of entries of each table, not counting the terminating zero entry. */
#define VOCAB_ASYMBOLS_COUNT 259
#define VOCAB_NASYMBOLS_COUNT 271
#define VOCAB_CSYMBOLS_COUNT 536
#define VOCAB_OPCODE_COUNT 525 /* COMMANDSYMBOLS and CommandFunction */
#define VOCAB_UNARIES_COUNT 261
#define VOCAB_BINARIES_COUNT 275
#define VOCAB_INTERNALFUNCTIONS_COUNT 173
#define VOCAB_PREDLCONSTS_COUNT 24
#define VOCAB_COMMANDS_COUNT 131

#define VOCAB_PRECEDENCE_LEVELS 10 /* the expression parser parses precedence p at level p + 1 */
#define VOCAB_EXTOP_PRECEDENCE 1   /* every extension operator binds at precedence 1 */
#define VOCAB_SYNTAX_ITEMS 14      /* items of one syntax definition line */

/* A text with its code: ASYMBOLS (keywords), NASYMBOLS (operator symbols), CSYMBOLS (opcode
   names). The terminating entry has a null Name. */
typedef struct VocabSymbol {
  const char *Name;
  int64_t Code;
} VocabSymbol;

/* A binary operator and its precedence, 1 (binds most tightly) to 9. Ends with Code 0. */
typedef struct VocabBinary {
  int64_t Code;
  int64_t Precedence;
} VocabBinary;

/* A built-in function with the range of its argument count; one entry per keyword text, so a
   code may appear more than once (all its entries agree). Ends with Code 0. */
typedef struct VocabFunction {
  int64_t Code;
  int64_t MinArgs;
  int64_t MaxArgs;
} VocabFunction;

/* A predeclared global integer constant. Ends with a null Name. */
typedef struct VocabConstant {
  const char *Name;
  int64_t Value;
} VocabConstant;

/* Item types of a syntax definition line. */
enum {
  ITEM_END = 0, /* ends the line's item list */
  ITEM_EXPR = 1,
  ITEM_EXPRS = 2,
  ITEM_LVAL = 3,
  ITEM_LVALS = 4,
  ITEM_KEYWORD = 5, /* Value: the keyword or operator code */
  ITEM_NAME = 6,
  ITEM_SYMBOL = 7,
  ITEM_PRAGMA = 8,
  ITEM_MODNAME = 9,
  ITEM_MODEND = 10,
  ITEM_CHAR = 11, /* Value: the character code (10 for the newline) */
  ITEM_INT = 12,
  ITEM_REAL = 13,
  ITEM_STR = 14,
  ITEM_LOCAL = 15,
  ITEM_LOCALS = 16,
  ITEM_GLOBAL = 17,
  ITEM_GLOBALS = 18,
  ITEM_FUNC = 19,
  ITEM_THISFUNC = 20,
  ITEM_LABEL = 21,
  ITEM_LABELREF = 22,
  ITEM_COMMIT = 23,
  ITEM_NONODE = 24,
  ITEM_NARGS = 25,
  ITEM_JUMP_FORWARD = 26, /* Kind[0]: construct kind pushed */
  ITEM_JUMP_BACK = 27,    /* Kind[0..2]: construct kinds accepted when popping */
  ITEM_LAND_HERE = 28,    /* Kind[0..2]: construct kinds accepted when popping */
  ITEM_MARK_HERE = 29,    /* Kind[0]: construct kind pushed */
  ITEM_FSTART = 30,
  ITEM_FEND = 31,
  ITEM_CNAME = 32,
  ITEM_GCNAME = 33,
  ITEM_CVALUE = 34
};

/* One item: five 64-bit words. Kinds not needed are 0. */
typedef struct SyntaxItem {
  int64_t Type;
  int64_t Value;
  int64_t Kind[3];
} SyntaxItem;

struct AnalyserObject;
struct eNODE;
struct SyntaxLine;

/* A statement matcher: tries one syntax definition line at the analyser's current lexeme.
   Returns the command node or none, and always stores an error code in *error: 0 matched,
   118 not this line (later lines may be tried), 119 a wrong statement, or a specific code. */
typedef struct eNODE *(*SyntaxMatcher)(struct AnalyserObject *pEx, const struct SyntaxLine *line, int *error);

/* One syntax definition line, 576 bytes. The item list ends with an item of type ITEM_END
   unless all VOCAB_SYNTAX_ITEMS items are used. The table ends with a line whose OpCode is 0. */
typedef struct SyntaxLine {
  int64_t OpCode;
  SyntaxMatcher Matcher;
  SyntaxItem Items[VOCAB_SYNTAX_ITEMS];
} SyntaxLine;

struct ExecuteObject;

/* The command calling contract: commands, built-in functions and operators take the
   ExecuteObject and return nothing; results, errors and jumps go through its fields. */
typedef void (*CommandFunctionType)(struct ExecuteObject *pEo);

/* ---- the tables ---- */

OV_API extern const VocabSymbol ASYMBOLS[];   /* keywords, lower case, 259 + terminator */
OV_API extern const VocabSymbol NASYMBOLS[];  /* operator symbols, two-character ones first, 271 + terminator */
OV_API extern const VocabSymbol CSYMBOLS[];   /* name of every code 351 to 886, 536 + terminator */
OV_API extern const char *const COMMANDSYMBOLS[];         /* [opcode - 351], 525 + null */
OV_API extern const CommandFunctionType CommandFunction[]; /* [opcode - 351], 525 + null */
OV_API extern const int64_t UNARIES[];                    /* 261 codes + 0 */
OV_API extern const VocabBinary BINARIES[];               /* 275 + terminator */
OV_API extern const VocabFunction INTERNALFUNCTIONS[];    /* 173 + terminator */
OV_API extern const VocabConstant PREDLCONSTS[];          /* 24 + terminator */
OV_API extern const SyntaxLine COMMANDS[];                /* 131 lines, tried in order, + terminator */

/* ---- lookups (linear scans in table order, first match wins) ---- */

/* The code of a keyword (ASYMBOLS), compared without letter case; 0 when text is none or no
   keyword. */
OV_API int64_t vocab_KeywordCode(const char *text) OV_NOEXCEPT;

/* The code of an operator symbol (NASYMBOLS) equal to text; 0 when none. */
OV_API int64_t vocab_OperatorCode(const char *text) OV_NOEXCEPT;

/* The first NASYMBOLS entry whose text is a prefix of input (so "<=" wins over "<"), as the
   lexer matches operators. Returns its code and stores the symbol's length in *length (when
   length is not none); 0 and length 0 when no symbol starts input. */
OV_API int64_t vocab_MatchOperator(const char *input, size_t *length) OV_NOEXCEPT;

/* The symbolic name of a code: the first text with that code in NASYMBOLS, else ASYMBOLS,
   else CSYMBOLS; none for an unknown code. (ucase$ for 420, + for 646, PRINT for 845.) */
OV_API const char *vocab_SymbolicName(int64_t code) OV_NOEXCEPT;

/* The opcode name of a code 351 to 886 (CSYMBOLS), e.g. "UCASE" for 420; none otherwise. */
OV_API const char *vocab_CodeName(int64_t code) OV_NOEXCEPT;

/* The code 351 to 886 whose name (CSYMBOLS) equals name exactly; 0 when none. */
OV_API int64_t vocab_CodeByName(const char *name) OV_NOEXCEPT;

/* The command function of an opcode 351 to 875; none otherwise. */
OV_API CommandFunctionType vocab_CommandFunction(int64_t code) OV_NOEXCEPT;

/* 1 when code may stand as a unary (prefix) operator, else 0. */
OV_API int vocab_IsUnary(int64_t code) OV_NOEXCEPT;

/* The binary precedence of code (1 to 9), or 0 when code is not a binary operator. */
OV_API int vocab_BinaryPrecedence(int64_t code) OV_NOEXCEPT;

/* The first INTERNALFUNCTIONS entry of code, or none when code is not a built-in function. */
OV_API const VocabFunction *vocab_BuiltinFunction(int64_t code) OV_NOEXCEPT;

/* The value of a predeclared constant, compared without letter case. Returns 1 and stores the
   value in *value when found, else 0. */
OV_API int vocab_PredeclaredConstant(const char *name, int64_t *value) OV_NOEXCEPT;

/* The first COMMANDS line producing opcode (the one whose items lay out the command's
   arguments), or none. */
OV_API const SyntaxLine *vocab_FirstSyntaxLine(int64_t opcode) OV_NOEXCEPT;

/* The name of the matcher function of a COMMANDS line ("ex_IsCommandThis" or a special
   matcher such as "ex_IsCommandLET"); none when line is not in COMMANDS. */
OV_API const char *vocab_MatcherName(const SyntaxLine *line) OV_NOEXCEPT;

OV_END_DECLS

#endif
