/* Source reader: reads a program and its include and import files into a list of lines, each
   with the name of its file and its line number, and serves them to the lexer one character at
   a time. */
#ifndef ORVELA_READER_H
#define ORVELA_READER_H

#include <stddef.h>
#include <stdint.h>

#include "orvela/ovapi.h"
#include "orvela/config.h"
#include "orvela/report.h"

OV_BEGIN_DECLS

struct PreprocessorList; /* orvela/preproc.h */

/* One source line (five 64-bit words). */
typedef struct SourceLine {
  char *Text;                /* the line's bytes with their final newline, zero-terminated */
  int64_t LineNumber;        /* 1-based within its file */
  int64_t Length;            /* bytes of Text including the terminating zero */
  char *FileName;            /* shared by all lines of one file */
  struct SourceLine *Next;
} SourceLine;

/* One entry of the list of files included or imported so far. */
typedef struct IncludedFile {
  char *Name; /* the resolved name */
  struct IncludedFile *Next;
} IncludedFile;

/* Input functions: open gives an input or none; getc gives 0..255 or -1 at the end. The second
   argument is always the reader's FileHandle. */
typedef void *(*reader_OpenFn)(char *file_name, void *handle);
typedef int (*reader_GetCharFn)(void *input, void *handle);
typedef void (*reader_CloseFn)(void *input, void *handle);
typedef void *(*reader_AllocFn)(size_t size, void *segment);
typedef void (*reader_FreeFn)(void *p, void *segment);

typedef struct SourceReader {
  reader_OpenFn OpenFile;       /* default: the file layer, text reading */
  reader_GetCharFn GetCharacter; /* default: the file layer's character read */
  reader_CloseFn CloseFile;      /* default: the file layer's close */
  void *FileHandle;              /* second argument of the three; none by default */

  reader_AllocFn AllocFunction; /* default: the system allocator (segment ignored) */
  reader_FreeFn FreeFunction;
  void *Segment;

  CompiledConfig *Configuration; /* read for "maxinclude" and "include"; may be none */

  char *LineBuffer;       /* where one line is assembled; 1024 bytes at first need, grows by 1024 */
  int64_t LineBufferSize; /* capacity of LineBuffer */
  int64_t LineLength;     /* bytes of the last line read, its terminating zero included */

  SourceLine *Lines; /* first line of the list */

  SourceLine *CurrentLine;  /* character iterator of the lexer */
  int64_t CurrentPosition;  /* byte index in CurrentLine->Text */

  unsigned char AddFinalNewline; /* 1: a last line without newline gets one */

  /* The installed report function (signature of report_report), or none: errors then go
     unwritten and uncounted. */
  int (*ReportFunction)(void *report_pointer, char *file_name, int64_t line_number, unsigned int error_code,
                        int severity, int *error_counter, char *extra, uint64_t *flags);
  void *ReportPointer;
  int ErrorCount;
  uint64_t ReportFlags;

  IncludedFile *IncludedFiles; /* resolved names of all files included or imported */
  char *FirstLine;             /* the removed "#!" or "@goto" first line, or none */
  struct PreprocessorList *Preprocessors;
} SourceReader;

/* Default input functions, system allocation, no handle, no segment, no lines, no preprocessors,
   an empty line buffer, AddFinalNewline 1, error count 0. */
OV_API void reader_InitStructure(SourceReader *pRo) OV_NOEXCEPT;

/* Reads the program [file_name] with its include and import files, removes the "#!"/"@goto"
   first line (kept in FirstLine) and the use lines (whose preprocessors are loaded). Returns 0
   or an error code (68 the main file cannot be opened, 69 it gave no lines, 1 memory, or a
   preprocessor's result); errors reported on the way are counted in ErrorCount. */
OV_API int reader_ReadLines(SourceReader *pRo, char *file_name) OV_NOEXCEPT;

/* Puts the iterator on the first character of the first line. */
OV_API void reader_StartIteration(SourceReader *pRo) OV_NOEXCEPT;

/* The next character as a signed 8-bit value widened to int (so a byte 0xFF reads as -1), moving
   on to the next line at the end of a line; -1 after the last line. */
OV_API int reader_NextCharacter(void *pRo) OV_NOEXCEPT;

/* File name of the current line, or "No-File" with no reader or no current line. */
OV_API char *reader_FileName(void *pRo) OV_NOEXCEPT;

/* Line number of the current line, or 0. */
OV_API int64_t reader_LineNumber(void *pRo) OV_NOEXCEPT;

/* The name under which [included] named in the file [including] is opened: absolute names as
   they are, others relative to the directory of [including], with "dir/../" steps removed in
   one left-to-right pass and every "\" turned into "/". Allocated from the reader's memory;
   none after reporting error 1 when memory runs out. */
OV_API char *reader_RelateFile(SourceReader *pRo, char *including, char *included) OV_NOEXCEPT;

/* Case-insensitive comparison (bytes lowered where isupper holds); 0 means equal. strnicmp
   compares at most [n] bytes. */
OV_API int stricmp(const char *a, const char *b) OV_NOEXCEPT;
OV_API int strnicmp(const char *a, const char *b, size_t n) OV_NOEXCEPT;

OV_END_DECLS

#endif
