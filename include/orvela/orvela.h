/* The embedding interface: the interpreter object OvProgram and the orvela_ functions through
   which the command-line driver and embedding applications create an interpreter, configure it,
   build or load a program and run it. */
#ifndef ORVELA_ORVELA_H
#define ORVELA_ORVELA_H

#include <stddef.h>
#include <stdint.h>

#include "orvela/ovapi.h"
#include "orvela/report.h"

OV_BEGIN_DECLS

struct CompiledConfig;
struct SourceReader;
struct Lexer;
struct AnalyserObject;
struct BuildObject;
struct ExecuteObject;
struct PreprocessorList;

/* The embedder's standard output (one byte at a time), standard input (one byte, -1 at the end)
   and environment reader (a variable by name, or the index-th variable), each called with the
   embed pointer. */
typedef void (*orvela_StdoutFn)(char c, void *embed_pointer);
typedef int (*orvela_StdinFn)(void *embed_pointer);
typedef char *(*orvela_EnvironmentFn)(void *embed_pointer, char *name, long index);

/* One interpreter object holds one program. It is allocated from its own segment by orvela_new;
   every field not set there starts as none or 0. */
typedef struct OvProgram {
  void *Segment;                  /* the object's memory segment (a MemorySegment) */
  void *(*AllocFunction)(size_t); /* given to orvela_new; every phase segment is made with them */
  void (*FreeFunction)(void *);
  uint64_t ReportFlags;           /* report flags word; bit 0 (CGI) set by orvela_SetCgiFlag */
  char *FileName;                 /* the program's file name, a copy owned by the object */
  char *CacheFileName;            /* name of the cache file, once computed */
  char *FirstLine;                /* the "#!" or "@goto" first line removed by the reader */
  orvela_StdoutFn StdoutFunction;
  orvela_StdinFn StdinFunction;
  orvela_EnvironmentFn EnvironmentFunction;
  void *EmbedPointer;
  /* report_report after creation; the type is spelled out because the field shares the name of
     the ReportFunction type */
  int (*ReportFunction)(void *report_pointer, char *file_name, int64_t line_number, unsigned int error_code,
                        int severity, int *error_counter, char *extra, uint64_t *flags);
  void *ReportPointer;            /* the standard error stream after creation */
  void *InheritedSupportTable;    /* support table taken from a process object */
  struct ExecuteObject *ModuleKeeper; /* execution object of a process object keeping modules */
  struct CompiledConfig *Configuration;
  struct SourceReader *Reader;
  struct Lexer *Lexer;
  struct AnalyserObject *Analyser;
  struct BuildObject *Builder;
  struct ExecuteObject *Execution;
  struct PreprocessorList *Preprocessors;
} OvProgram, *pOvProgram;

/* Type codes of OvData records. */
#define OV_UNDEF 0
#define OV_DOUBLE 1
#define OV_LONG 2
#define OV_STRING 3

/* A tagged value crossing the embedding interface: three 64-bit words. A string's bytes belong
   to the record and come from the object's segment. */
typedef struct OvData {
  unsigned char Type; /* OV_UNDEF, OV_DOUBLE, OV_LONG or OV_STRING */
  uint64_t Size;      /* strings: number of bytes */
  union {
    double dValue;
    int64_t lValue;
    unsigned char *pValue; /* none for an empty string */
  } Value;
} OvData, *pOvData;

/* ---- creation, settings and destruction ---- */

/* A new object whose segment is made with [alloc_fn] and [free_fn]; none when the segment or
   the object cannot be allocated. */
OV_API OvProgram *orvela_new(void *(*alloc_fn)(size_t), void (*free_fn)(void *)) OV_NOEXCEPT;

/* Purges every phase and finishes the object's segment; the object is gone afterwards. */
OV_API void orvela_destroy(OvProgram *pProgram) OV_NOEXCEPT;

/* Releases the old name and stores a copy of [pszFileName] (none clears it). 0, or 1 when the
   copy cannot be allocated. */
OV_API int orvela_SetFileName(OvProgram *pProgram, const char *pszFileName) OV_NOEXCEPT;

/* Sets bit 0 of ReportFlags: error reports then begin with the CGI page header. */
OV_API void orvela_SetCgiFlag(OvProgram *pProgram) OV_NOEXCEPT;

OV_API void orvela_SetReportFunction(OvProgram *pProgram, ReportFunction fpReport) OV_NOEXCEPT;
OV_API void orvela_SetReportPointer(OvProgram *pProgram, void *pReportPointer) OV_NOEXCEPT;
OV_API void orvela_SetStdin(OvProgram *pProgram, orvela_StdinFn fpStdin) OV_NOEXCEPT;
OV_API void orvela_SetStdout(OvProgram *pProgram, orvela_StdoutFn fpStdout) OV_NOEXCEPT;
OV_API void orvela_SetEnvironment(OvProgram *pProgram, orvela_EnvironmentFn fpEnvironment) OV_NOEXCEPT;
OV_API void orvela_SetEmbedPointer(OvProgram *pProgram, void *pEmbedPointer) OV_NOEXCEPT;

/* Allocates the configuration from the object's segment (failure: 1) and loads it with
   cft_start: [pszForcedConfigurationFileName], else the file named by the environment variable
   ZODIZIDURA, else /etc/orvela/basic.conf. Returns cft_start's result. */
OV_API int orvela_LoadConfiguration(OvProgram *pProgram,
                                    const char *pszForcedConfigurationFileName) OV_NOEXCEPT;

/* Uses the configuration of the process object [pProcess]; 1 when there is none, else 0. */
OV_API int orvela_InheritConfiguration(OvProgram *pProgram, OvProgram *pProcess) OV_NOEXCEPT;

/* Sharing with a process object: an object that lives as long as a multi-threaded host and keeps
   the extension modules that ask for it ("keepmodu") loaded for all the objects of the host's
   threads, each of which runs on one thread at a time. The process object is made before and
   destroyed after every object that shares it. */
/* Makes [pProcess] a process object: when it has no execution state, one that keeps modules (its
   own ModuleKeeper, with its KeeperMutex), with a segment of its own and the configuration; then
   fills its support table anew. 1 when memory runs out, else 0. */
OV_API int orvela_InitModuleInterface(OvProgram *pProcess) OV_NOEXCEPT;
/* Takes the support table of the process object; 1 when [pProcess] is no process object. */
OV_API int orvela_InheritModuleInterface(OvProgram *pProgram, OvProgram *pProcess) OV_NOEXCEPT;
/* Makes the process object the keeper of the modules the object's runs ask to keep; 1 when
   [pProcess] is no process object. */
OV_API int orvela_InheritExecuteObject(OvProgram *pProgram, OvProgram *pProcess) OV_NOEXCEPT;
/* The configuration, the support table and the module keeper of the process object, taken over
   in this order; the first non-zero result is returned. */
OV_API int orvela_SetProcessOvObject(OvProgram *pProgram, OvProgram *pProcess) OV_NOEXCEPT;
/* Calls "shutmodu" of every module the process object keeps, with the keeper's mutex held, and
   releases the libraries whose modules agree; the keeper is empty afterwards. 0. Destroying the
   process object does the same for what is still kept. */
OV_API int orvela_ShutdownMtModules(OvProgram *pProcess) OV_NOEXCEPT;

/* Stores into [*ppszConfigFile] the name of the configuration file (ZODIZIDURA, else
   /etc/orvela/basic.conf), a copy made with the configuration's allocator. Result of
   cft_GetConfigFileName; 1 when the object has no configuration object. */
OV_API int orvela_GetConfigFileName(OvProgram *pProgram, char **ppszConfigFile) OV_NOEXCEPT;

/* ---- preprocessors ---- */

/* Loads the internal preprocessors named in [ppszPreprocessorName] (ending with none), in
   order; the first non-zero result is returned. */
OV_API int orvela_LoadInternalPreprocessor(OvProgram *pProgram, char **ppszPreprocessorName) OV_NOEXCEPT;

/* Runs the external preprocessors named in [ppszPreprocessorName] (ending with none) and those
   configured for the file's extension; the processed file then replaces FileName. */
OV_API int orvela_RunExternalPreprocessor(OvProgram *pProgram, char **ppszPreprocessorName) OV_NOEXCEPT;

/* ---- the pipeline and the built program ---- */

/* The phases of a build from source, each making its phase object with a segment of its own:
   read FileName with its included files, split it into lexemes, analyse it into a syntax tree,
   build the code. Each returns 0, 1 when memory runs out, its phase's result or its error count
   (the errors were reported through ReportFunction). */
OV_API int orvela_ReadSource(OvProgram *pProgram) OV_NOEXCEPT;
OV_API int orvela_DoLexicalAnalysis(OvProgram *pProgram) OV_NOEXCEPT;
OV_API int orvela_DoSyntaxAnalysis(OvProgram *pProgram) OV_NOEXCEPT;
OV_API int orvela_BuildCode(OvProgram *pProgram) OV_NOEXCEPT;

/* The four phases above, stopping at the first non-zero result, which is returned; after a
   build the memory of the reader, the lexer and the analyser is released. */
OV_API int orvela_LoadSourceProgram(OvProgram *pProgram) OV_NOEXCEPT;

/* The same for a program given as [cbSourceCode] bytes of text at [pszSourceCode], which stand
   for the file FileName (the empty name when none is set); included files are read from files.
   A "#!" first line is removed and kept in FirstLine. */
OV_API int orvela_LoadProgramString(OvProgram *pProgram, const char *pszSourceCode,
                                    long cbSourceCode) OV_NOEXCEPT;

/* Release one phase object and its memory; nothing for a phase that does not exist. */
OV_API void orvela_PurgeReaderMemory(OvProgram *pProgram) OV_NOEXCEPT;
OV_API void orvela_PurgeLexerMemory(OvProgram *pProgram) OV_NOEXCEPT;
OV_API void orvela_PurgeSyntaxerMemory(OvProgram *pProgram) OV_NOEXCEPT;
OV_API void orvela_PurgeBuilderMemory(OvProgram *pProgram) OV_NOEXCEPT;

/* 1 when FileName holds a binary program file, else 0. */
OV_API int orvela_IsFileBinaryFormat(OvProgram *pProgram) OV_NOEXCEPT;

/* Loads the binary program in FileName from [lOffset] up to [lEOFfset] (0: the file's end);
   returns the loader's error count (errors were reported). */
OV_API int orvela_LoadBinaryProgramWithOffset(OvProgram *pProgram, long lOffset, long lEOFfset) OV_NOEXCEPT;
OV_API int orvela_LoadBinaryProgram(OvProgram *pProgram) OV_NOEXCEPT;

/* Shares the built code of [pOther], which must outlive this object and release the code
   itself. 0, or 1 when [pOther] has no built program or memory runs out. */
OV_API int orvela_InheritBinaryProgram(OvProgram *pProgram, OvProgram *pOther) OV_NOEXCEPT;

/* Save the built program as a binary program file, as C source, or appended to a copy of the
   interpreter executable [pszInterpreter]. */
OV_API int orvela_SaveCode(OvProgram *pProgram, const char *pszCodeFileName) OV_NOEXCEPT;
OV_API int orvela_SaveCCode(OvProgram *pProgram, const char *pszCodeFileName) OV_NOEXCEPT;
OV_API int orvela_SaveECode(OvProgram *pProgram, const char *pszInterpreter,
                            const char *pszCodeFileName) OV_NOEXCEPT;

/* ---- the cache ---- */

/* Computes CacheFileName: the "cache" directory text of the configuration followed by 32
   letters made from the MD5 digest of FileName. 0; 131 without FileName or "cache"; 132 when the
   cache text and FileName together exceed 255 characters; 1 when memory runs out. */
OV_API int orvela_GetCacheFileName(OvProgram *pProgram) OV_NOEXCEPT;
/* 0 when the cache file exists, is a binary program and is newer than the source file; FileName
   then names the cache file. Otherwise 131 (or the error of computing the name). */
OV_API int orvela_UseCacheFile(OvProgram *pProgram) OV_NOEXCEPT;
/* Saves the built program to the cache file with orvela_SaveCode; 0 when no cache is configured. */
OV_API int orvela_SaveCacheFile(OvProgram *pProgram) OV_NOEXCEPT;

/* ---- running ---- */

/* Makes the execution state for the built or loaded program (or reinitialises the one of an
   earlier run); 0 or an error code. */
OV_API int orvela_PreRun(OvProgram *pProgram) OV_NOEXCEPT;

/* Prepares and initialises a run without executing it, so that functions of the program can be
   called. 0 or an error code. */
OV_API int orvela_NoRun(OvProgram *pProgram) OV_NOEXCEPT;

/* Releases the global variables of the execution state, so that the next run starts with fresh
   ones; without it they keep their values from one run to the next. */
OV_API void orvela_ResetVariables(OvProgram *pProgram) OV_NOEXCEPT;

/* Finishes the execution state: the command families' finish functions close the run's files,
   modules are unloaded, and its memory is released. */
OV_API void orvela_PurgeExecuteMemory(OvProgram *pProgram) OV_NOEXCEPT;
/* Releases the internal preprocessor list with the memory of its preprocessors; their libraries
   stay loaded. */
OV_API void orvela_PurgePreprocessorMemory(OvProgram *pProgram) OV_NOEXCEPT;

/* Runs the built or loaded program with [pszCommandLineArgument] as its command line. 0, an
   error code above 0 (to be reported by the caller), or below 0 (already handled; its absolute
   value is the exit status). */
OV_API int orvela_Run(OvProgram *pProgram, const char *pszCommandLineArgument) OV_NOEXCEPT;

/* ---- the standalone runner ---- */

/* The main program of a C file written by `basic -C`: that file defines the built code as the
   arrays szCommandArray and szStringTable with their counts, and its main calls stndlone. The
   runner loads the code from those arrays and runs it as `basic` runs a program: the default
   configuration (ZODIZIDURA, else /etc/orvela/basic.conf), argv[1] and later joined with single
   spaces as the command line, errors reported on the standard error. It does not return: the
   process exits with the status basic would give. [env] is not used. */
OV_API int stndlone(int argc, char **argv, char **env) OV_NOEXCEPT;

OV_END_DECLS

#endif
