/* Syntax analyser: matches every statement of the lexeme list against the syntax definitions,
   parses expressions and left values, resolves names to constants, local and global variables
   and user functions, and builds the syntax tree of eNODE records and list cells that the code
   builder turns into code. */
#ifndef ORVELA_ANALYSER_H
#define ORVELA_ANALYSER_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "orvela/ovapi.h"
#include "orvela/lexer.h"
#include "orvela/sym.h"
#include "orvela/vocab.h"


OV_BEGIN_DECLS

struct PreprocessorList; /* orvela/preproc.h */

/* Expression node kinds (the kinds of the built code nodes, also in orvela/code.h). */
#ifndef NODE_ARRAY
#define NODE_ARRAY 1      /* element with [ ]: Param1 list of the array, then the indices */
#define NODE_SARRAY 2     /* element with { }: as NODE_ARRAY */
#define NODE_USERFUNC 3   /* Param1 the SymbolUF record, Param2 the argument list or none */
#define NODE_LOCALVAR 4   /* Param1 the local serial */
#define NODE_GLOBALVAR 5  /* Param1 the global serial */
#define NODE_DOUBLE 6     /* Param1 the real */
#define NODE_LONG 7       /* Param1 the integer */
#define NODE_STRING 8     /* Param1 a copy of the bytes (zero-terminated), Param2 the length */
#define NODE_LIST 9
#define NODE_ARG 10
#endif

/* At most this many labels wait to be placed at the next command. */
#define EX_MAX_SAME_LABEL 10
/* Nesting of primary expressions (parentheses, unary operators, calls, subscripts) deeper than
   this is a syntax error of the statement instead of a deeper recursion. */
#define EX_MAX_EXPRESSION_DEPTH 200

struct eNODE;
struct eNODE_l;
struct SymbolUF;
struct SymbolLABEL;

/* One parameter word of a tree node; which member is meant depends on the node kind. */
typedef union eNODE_PARAM {
  int64_t lValue;
  double dValue;
  char *szValue;
  void *pValue;
  struct eNODE *pNode;
  struct eNODE_l *pList;
  struct SymbolUF *pFunction;
  struct SymbolLABEL *pLabel;
} eNODE_PARAM;

/* Tree node, seven 64-bit words. */
typedef struct eNODE {
  int64_t OpCode;  /* node kind 1 to 8, or an operator, built-in function or command code */
  uint64_t NodeId; /* serial number */
  char *FileName;  /* file of the lexeme current when the node was made, or none */
  int64_t LineNumber;
  eNODE_PARAM Param1;
  eNODE_PARAM Param2;
  struct eNODE *NextArgument; /* next argument node of a command */
} eNODE;

/* List cell, five 64-bit words. */
typedef struct eNODE_l {
  uint64_t NodeId;
  char *FileName;
  int64_t LineNumber;
  eNODE *Element;
  struct eNODE_l *NextCell;
} eNODE_l;

/* User function record, five 64-bit words. */
typedef struct SymbolUF {
  uint64_t Serial;
  int64_t ArgumentCount; /* -1 while the defining statement is matched */
  uint64_t StartNode;    /* serial of the list cell of the defining statement; 0 until defined */
  char *Name;            /* the name as written */
  struct SymbolUF *NextFunction;
} SymbolUF;

/* Label record: named labels and the hidden jump targets of constructs. */
typedef struct SymbolLABEL {
  uint64_t Serial;
  uint64_t Node; /* serial of the list cell where the label is placed; 0 until placed */
} SymbolLABEL;

/* A cell of the construct stack. */
typedef struct LabelStackCell {
  SymbolLABEL *Label;
  struct LabelStackCell *Below;
  int64_t Kind; /* construct kind: an opcode such as CMD_WHILE */
} LabelStackCell;

/* A cell of the name-space stack: the name space of an enclosing module. */
typedef struct NameSpaceCell {
  struct NameSpaceCell *Below;
  char *NameSpace;
} NameSpaceCell;

typedef int (*ex_ReportFn)(void *report_pointer, char *file_name, int64_t line_number, unsigned int error_code,
                           int severity, int *error_counter, char *extra, uint64_t *flags);

/* The analyser state. The creator sets AllocFunction, FreeFunction, Lexer, the table pointers,
   LevelCount, the report fields, NameBufferSize, NameSpaceSize, SyntaxTable and Preprocessors;
   ex_init sets the rest. */
typedef struct AnalyserObject {
  void *(*AllocFunction)(size_t); /* handed to alloc_InitSegment */
  void (*FreeFunction)(void *);
  void *CurrentSegment; /* receives the nodes of the statement being matched */
  void *LocalSegment;   /* the current function's local tables */
  void *GlobalSegment;  /* tables and records living through the whole analysis */
  struct Lexer *Lexer; /* its current lexeme is the parse position */
  SymbolTable GlobalVariableTable; /* qualified name -> uint64_t serial record */
  SymbolTable FunctionTable;       /* qualified name -> SymbolUF */
  SymbolTable LocalVariableTable;  /* current function's locals; none outside functions */
  SymbolTable DeclaredGlobalTable; /* names declared GLOBAL inside the current function */
  SymbolTable LabelTable;          /* label key -> SymbolLABEL */
  SymbolTable ConstantTable;       /* constant key -> Lexeme-shaped value record, or none (var) */
  int64_t *LocalCountSlot;         /* receives the local-variable count at the function's end */
  const VocabConstant *PredeclaredConstants;
  uint64_t GlobalVariableCount;
  uint64_t LabelCount;
  uint64_t LocalVariableCount;
  uint64_t FunctionCount;
  SymbolUF *FunctionList; /* newest first */
  int32_t InFunction;
  int32_t DeclareVars;
  int32_t DefaultLocal;
  char *NameSpace; /* text ending in "::", "main::" at the start */
  int64_t NameSpaceSize;
  NameSpaceCell *NameSpaceStack;
  const int64_t *Unaries;
  const VocabBinary *Binaries;
  int64_t LevelCount;
  const VocabFunction *BuiltinFunctions;
  ex_ReportFn ReportFunction;
  void *ReportPointer;
  int32_t ErrorCount;
  uint64_t ReportFlags;
  char *NameBuffer;
  int64_t NameBufferSize;
  const SyntaxLine *SyntaxTable;
  eNODE_l *Program;
  uint64_t NodeCount; /* last serial given to a node or list cell */
  SymbolUF *CurrentFunction;
  LabelStackCell *ConstructStack;
  LabelStackCell *FreeStackCells;
  SymbolLABEL *WaitingLabels[EX_MAX_SAME_LABEL];
  uint64_t WaitingLabelCount;
  SymbolUF *FunctionAwaitingStart;
  int64_t StringTableSize;
  struct PreprocessorList *Preprocessors;
  int64_t ExpressionDepth; /* current nesting of primary expressions */
} AnalyserObject;

/* ---- expressions, names and the tree ---- */

/* Parses an expression at the top level and stores it (none on failure) in *result. */
OV_API void ex_Expression_r(AnalyserObject *pEx, eNODE **result) OV_NOEXCEPT;
/* Expression at precedence level 1 to LevelCount; none on failure. */
OV_API eNODE *ex_Expression_i(AnalyserObject *pEx, int level) OV_NOEXCEPT;
/* Expressions separated by commas; none when one of them fails. */
OV_API eNODE_l *ex_ExpressionList(AnalyserObject *pEx) OV_NOEXCEPT;
/* A primary expression; none on failure. */
OV_API eNODE *ex_Tag(AnalyserObject *pEx) OV_NOEXCEPT;
/* The INTERNALFUNCTIONS entry of the current lexeme, or none. */
OV_API const VocabFunction *ex_IsBFun(AnalyserObject *pEx) OV_NOEXCEPT;
/* The current lexeme's code when it is a unary operator, else 0. */
OV_API int64_t ex_IsUnop(AnalyserObject *pEx) OV_NOEXCEPT;
/* The current lexeme's code when it is a binary operator of exactly that precedence, else 0. */
OV_API int64_t ex_IsBinop(AnalyserObject *pEx, int64_t precedence) OV_NOEXCEPT;
/* A variable or array element (never a function call); none when no name stands here. */
OV_API eNODE *ex_LeftValue(AnalyserObject *pEx) OV_NOEXCEPT;
OV_API eNODE_l *ex_LeftValueList(AnalyserObject *pEx) OV_NOEXCEPT;
/* 1 when the qualified name in NameBuffer denotes a constant in the current scope, else 0. */
OV_API int ex_IsSymbolValidLval(AnalyserObject *pEx) OV_NOEXCEPT;
/* Qualifies [name] in the current name space into [buffer]; 0, or 108 when it does not fit. */
OV_API int ex_ConvertName(AnalyserObject *pEx, const char *name, char *buffer, size_t buffer_size) OV_NOEXCEPT;
/* Removes parent steps ("x::_::") from a qualified name in place. */
OV_API void ex_CleanNamePath(AnalyserObject *pEx, char *buffer) OV_NOEXCEPT;
/* A new tree node (next serial, position of the current lexeme), or none. */
OV_API eNODE *_new_eNODE(AnalyserObject *pEx) OV_NOEXCEPT;
/* A new list cell; with no file name, the position of the current lexeme. */
OV_API eNODE_l *_new_eNODE_l(AnalyserObject *pEx, char *file_name, int64_t line_number) OV_NOEXCEPT;
/* A new variable record with the next local (local != 0) or global serial, or none. */
OV_API uint64_t *_new_SymbolVAR(AnalyserObject *pEx, int local) OV_NOEXCEPT;
OV_API SymbolUF *_new_SymbolUF(AnalyserObject *pEx) OV_NOEXCEPT;
/* Slot of the name in NameBuffer in the table (insert != 0 adds an absent name), or none. */
OV_API void **ex_LookupGlobalVariable(AnalyserObject *pEx, int insert) OV_NOEXCEPT;
OV_API void **ex_LookupLocalVariable(AnalyserObject *pEx, int insert) OV_NOEXCEPT;
OV_API void **ex_LookupUserFunction(AnalyserObject *pEx, int insert) OV_NOEXCEPT;
OV_API void **ex_LookupLocallyDeclaredGlobalVariable(AnalyserObject *pEx) OV_NOEXCEPT;
/* Finishes the current, local and global segments: the tree and every table. */
OV_API void ex_free(AnalyserObject *pEx) OV_NOEXCEPT;

/* ---- statements ---- */

/* Prepares an analysis: 0, 1 (no memory or missing tables), 107 (name-space buffer too small). */
OV_API int ex_init(AnalyserObject *pEx) OV_NOEXCEPT;
/* Analyses the whole program; 0, or 1 when a list cell cannot be allocated. Errors are reported
   and counted in ErrorCount. */
OV_API int ex_Command_l(AnalyserObject *pEx, eNODE_l **program) OV_NOEXCEPT;
/* Matches one statement against the syntax definitions in order. */
OV_API void ex_Command_r(AnalyserObject *pEx, eNODE **command, int *error) OV_NOEXCEPT;
/* The matchers: the command node (none also for a matched statement that makes no node) and
   the error code in *error: 0, 118 (try the next definition), 119 or a specific code. */
OV_API eNODE *ex_IsCommandThis(AnalyserObject *pEx, const SyntaxLine *line, int *error) OV_NOEXCEPT;
OV_API eNODE *ex_IsCommandCALL(AnalyserObject *pEx, const SyntaxLine *line, int *error) OV_NOEXCEPT;
OV_API eNODE *ex_IsCommandOPEN(AnalyserObject *pEx, const SyntaxLine *line, int *error) OV_NOEXCEPT;
OV_API eNODE *ex_IsCommandIF(AnalyserObject *pEx, const SyntaxLine *line, int *error) OV_NOEXCEPT;
OV_API eNODE *ex_IsCommandSLIF(AnalyserObject *pEx, const SyntaxLine *line, int *error) OV_NOEXCEPT;
OV_API eNODE *ex_IsCommandLET(AnalyserObject *pEx, const SyntaxLine *line, int *error) OV_NOEXCEPT;
/* Construct stack and waiting labels. */
OV_API int _ex_PushLabel(AnalyserObject *pEx, SymbolLABEL *label, int64_t kind, void *segment) OV_NOEXCEPT;
/* Pops the top label; with [kinds] (three words, unused ones 0) a kind outside them reports 116. */
OV_API SymbolLABEL *_ex_PopLabel(AnalyserObject *pEx, const int64_t *kinds) OV_NOEXCEPT;
OV_API void _ex_CleanLabelStack(AnalyserObject *pEx) OV_NOEXCEPT;
OV_API int ex_PushWaitingLabel(AnalyserObject *pEx, SymbolLABEL *label) OV_NOEXCEPT;
OV_API SymbolLABEL *ex_PopWaitingLabel(AnalyserObject *pEx) OV_NOEXCEPT;
OV_API SymbolLABEL *_new_SymbolLABEL(AnalyserObject *pEx) OV_NOEXCEPT;
/* Reports 102 for every label never placed. */
OV_API void ex_CheckUndefinedLabels(AnalyserObject *pEx) OV_NOEXCEPT;

/* ---- declarations ---- */

/* 0; 1 not a name; 2 outside a function body; 108 or 1 for a name that does not fit / no memory. */
OV_API int ex_Local(AnalyserObject *pEx) OV_NOEXCEPT;
OV_API int ex_LocalList(AnalyserObject *pEx) OV_NOEXCEPT;
/* 0; 1 not a name; 108 or 1 for a name that does not fit / no memory. */
OV_API int ex_Global(AnalyserObject *pEx) OV_NOEXCEPT;
OV_API int ex_GlobalList(AnalyserObject *pEx) OV_NOEXCEPT;
OV_API int ex_PredeclareGlobalLongConst(AnalyserObject *pEx, const char *name, int64_t value) OV_NOEXCEPT;
/* Applies a compiler option; 0 when known, else 1 after reporting 122. */
OV_API int ex_Pragma(AnalyserObject *pEx, const char *option) OV_NOEXCEPT;
OV_API int expression_PushNameSpace(AnalyserObject *pEx) OV_NOEXCEPT;
OV_API int expression_PopNameSpace(AnalyserObject *pEx) OV_NOEXCEPT;
OV_API void ex_CleanNameSpaceStack(AnalyserObject *pEx) OV_NOEXCEPT;
/* Debugging output: the tree of every statement, and the symbols of a variable table. */
OV_API void ex_pprint(FILE *fp, AnalyserObject *pEx) OV_NOEXCEPT;
OV_API void ex_DumpVariables(FILE *fp, SymbolTable table) OV_NOEXCEPT;

OV_END_DECLS

#endif
