/* Preprocessors. Internal ones are shared libraries exporting "preproc", kept in a
   per-interpreter list and called at numbered phases by the reader, the lexer, the analyser, the
   pipeline and the run through ipreproc_Process. External ones are separate programs that rewrite
   the source file before it is read (epreproc). */
#ifndef ORVELA_PREPROC_H
#define ORVELA_PREPROC_H

#include <stddef.h>
#include <stdint.h>

#include "orvela/execute.h"
#include "orvela/ovapi.h"

OV_BEGIN_DECLS

struct CompiledConfig;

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
  void *PreprocessorLibrary;              /* the library handle (dynlolib_LoadLibrary) */
  PreprocessorFunction PreprocessorEntry; /* its "preproc" function */
  char *PreprocessorName;                 /* copy of the requested name */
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
  /* Owns the support table handed to the preprocessors (its Segment is ListSegment once the
     first preprocessor is loaded); never runs a program. */
  ExecuteObject SupportHost;
  void *Program; /* the interpreter object (an OvProgram): its configuration and allocation functions */
} PreprocessorList;

/* Count 0, empty list, SupportHost zeroed; ListSegment and Program are kept. */
OV_API void ipreproc_InitStructure(PreprocessorList *list) OV_NOEXCEPT;

/* Loads the preprocessor [name] and calls it with PREPROC_LOAD. The library is the file named by
   the configuration key "preproc.internal.<name>" (the name up to its first white space), else
   the first of "<module directory><name><dll>" that loads ("dll" defaults to ".so"). Returns 0
   (also when a preprocessor of this exact name is already loaded), 1 memory, 65 name too long,
   66 not available, 67 no "preproc" entry, or the entry's non-zero result for PREPROC_LOAD. On
   every failure the list is as it was and the library is unloaded again. None as list: 66. */
OV_API int ipreproc_LoadInternalPreprocessor(PreprocessorList *list, char *name) OV_NOEXCEPT;

/* Calls every loaded preprocessor for the phase, first to last. Returns 0 or the first non-zero
   result; 0 when a preprocessor answers PREPROC_ANSWER_STOP. A preprocessor answering
   PREPROC_ANSWER_UNLOAD is deleted and unloaded and the walk goes on. None as list: nothing, 0. */
OV_API int ipreproc_Process(PreprocessorList *list, int64_t phase, void *data) OV_NOEXCEPT;

/* Appends a zeroed record allocated from ListSegment (count + 1); none when memory runs out. */
OV_API PreprocessorRecord *ipreproc_InsertPreprocessor(PreprocessorList *list) OV_NOEXCEPT;

/* Unlinks the record (count - 1), finishes its PreprocessorSegment and releases the record and
   its name. The caller unloads the library. */
OV_API void ipreproc_DeletePreprocessor(PreprocessorList *list, PreprocessorRecord *record) OV_NOEXCEPT;

/* Finishes every record's PreprocessorSegment, then ListSegment with all records in it; the list
   is empty afterwards and ListSegment none. The libraries stay loaded. */
OV_API void ipreproc_PurgePreprocessorMemory(PreprocessorList *list) OV_NOEXCEPT;

/* Runs the chain of external preprocessors over [pszInputFileName]: the names of
   [ppszPreprocessors] (ending with none), or, when there are none, the names that
   "preproc.extensions.<ext>" gives for the extensions of the file name. Each program is started
   with the white-space separated words of "preproc.external.<name>.executable", then the current
   file name and the output file name (the value of "preproc.external.<name>.directory" followed
   by the 32-letter unique name of the current file) as separate arguments, without a shell, and
   is waited for. [*ppszOutputFileName] is set to none first; on success it stays none (no input
   file name, or no extension in it) or receives the name of the file to compile, a string made
   with [alloc_fn] that the caller releases with [free_fn]. Working memory comes from a segment
   made with the two functions (none: the system allocator) and is released before returning.
   Returns 0, OV_ERR_NO_MEMORY, OV_ERR_EXTERNAL_PREPROC (a program did not exit normally with
   code 0), OV_ERR_PREPROC_NO_EXECUTABLE (".executable" unusable) or OV_ERR_PREPROC_NO_DIRECTORY
   (".directory" missing). */
OV_API int epreproc(struct CompiledConfig *pConfig, const char *pszInputFileName, char **ppszOutputFileName,
                    char **ppszPreprocessors, void *(*alloc_fn)(size_t), void (*free_fn)(void *)) OV_NOEXCEPT;

OV_END_DECLS

#endif
