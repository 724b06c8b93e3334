/* Internal preprocessors: the per-interpreter list of loaded preprocessor libraries and the
   numbered phases at which the reader, the lexer, the analyser, the pipeline and the run call
   them through ipreproc_Process. */
#ifndef ORVELA_PREPROC_H
#define ORVELA_PREPROC_H

#include <stdint.h>

#include "orvela/ovapi.h"

OV_BEGIN_DECLS

/* Phase numbers: the value in the phase word when a preprocessor's "preproc" entry is called. */
#define PREPROC_LOAD 0
#define PREPROC_READ_START 1     /* data: the SourceReader */
#define PREPROC_READ_LINES 2     /* data: the SourceReader */
#define PREPROC_READ_FIRSTLINE 3 /* data: the SourceReader */
#define PREPROC_READ_INCLUDES 4  /* data: the SourceReader */
#define PREPROC_READ_DONE 5      /* data: the SourceReader */
#define PREPROC_LEX_INIT 6       /* data: the Lexer */
#define PREPROC_LEX_DONE 7       /* data: the Lexer */
#define PREPROC_LEX_OPERATOR 8   /* phases 8..15, data: address of the list link holding the new lexeme */
#define PREPROC_LEX_KEYWORD 9
#define PREPROC_LEX_NAME 10
#define PREPROC_LEX_MLSTRING 11
#define PREPROC_LEX_STRING 12
#define PREPROC_LEX_INTEGER 13
#define PREPROC_LEX_REAL 14
#define PREPROC_LEX_CHARACTER 15
#define PREPROC_SYNTAX_START 16 /* phases 16..22, data: the syntax analyser object */
#define PREPROC_SYNTAX_LINE 17
#define PREPROC_SYNTAX_END 18
#define PREPROC_SYNTAX_DONE 19
#define PREPROC_SYNTAX_FUNCTION 20
#define PREPROC_SYNTAX_FUNCTION_END 21
#define PREPROC_SYNTAX_NODE 22
#define PREPROC_RUN_START 23 /* phases 23..25, data: the ExecuteObject */
#define PREPROC_RUN_DONE 24
#define PREPROC_NORUN 25

/* Answers a preprocessor may write into the phase word. */
#define PREPROC_ANSWER_STOP 27   /* later preprocessors are not called; the phase result is 0 */
#define PREPROC_ANSWER_UNLOAD 28 /* this preprocessor is deleted and its library unloaded */

/* The preprocessor's own view, handed to its entry on every call. */
typedef struct PreprocessorContext {
  int64_t ContextTag;        /* 1 */
  void *PrivatePointer;      /* the preprocessor's own data */
  void *PreprocessorSegment; /* a memory segment of its own */
  void *PreprocessorSupport; /* the support table shared by all preprocessors of the list */
} PreprocessorContext;

/* The "preproc" entry of a preprocessor library: (context, phase word, data pointer). */
typedef int (*PreprocessorFunction)(PreprocessorContext *context, int64_t *phase, void *data);

typedef struct PreprocessorRecord {
  void *PreprocessorLibrary;
  PreprocessorFunction PreprocessorEntry;
  char *PreprocessorName;
  struct PreprocessorRecord *NextPreprocessor;
  struct PreprocessorRecord *PrevPreprocessor;
  PreprocessorContext Context;
} PreprocessorRecord;

/* One per interpreter object. */
typedef struct PreprocessorList {
  void *ListSegment;         /* records and names come from here */
  int64_t PreprocessorCount; /* callers skip every phase call while it is 0 */
  PreprocessorRecord *FirstPreprocessor;
  PreprocessorRecord *LastPreprocessor;
  void *SupportHost; /* the execution object that owns the support table; none until one is loaded */
  void *Program;     /* the interpreter object */
} PreprocessorList;

/* Count 0, empty list, no support host. */
OV_API void ipreproc_InitStructure(PreprocessorList *list);

/* Loads the preprocessor of that name; 0 or an error code (65 name too long, 66 not available). */
OV_API int ipreproc_LoadInternalPreprocessor(PreprocessorList *list, char *name);

/* Calls every loaded preprocessor for the phase, first to last. Returns 0 or the first non-zero
   result; 0 when a preprocessor answers PREPROC_ANSWER_STOP. None as list: nothing, 0. */
OV_API int ipreproc_Process(PreprocessorList *list, int64_t phase, void *data);

OV_END_DECLS

#endif
