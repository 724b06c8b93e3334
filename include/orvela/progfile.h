/* The binary program file (also the format of cache files), the C source output and the
   standalone executable: writing them, recognising a binary program and loading it.

   Binary program file, all numbers little-endian 64-bit words without alignment: an optional
   first line (the "#!" or "@goto" line of the source), the format byte '8', the 72-byte version
   record, the global variable count, the node count N, the start node, the string table size S,
   the N code nodes of three words, the S string table bytes, then the size and bytes of the
   function name table and of the variable name table.

   A standalone executable is a copy of the interpreter, a binary program file without first
   line, and the 19-byte trailer: "ORVELLATRIX" and the 8-byte offset of the program. */
#ifndef ORVELA_PROGFILE_H
#define ORVELA_PROGFILE_H

#include <stdio.h>

#include "orvela/code.h"
#include "orvela/ovapi.h"
#include "orvela/version.h"

OV_BEGIN_DECLS

/* Flags of build_SaveCorePart: which name tables follow the string table. */
#define BUILD_SAVE_FUNCTION_NAMES 1
#define BUILD_SAVE_VARIABLE_NAMES 2

/* Saves the build to [pszFileName]: FirstLine (when set; a line feed is added when it has none,
   so that the file stays loadable), then the core with both name tables. A StringTableUsed of 0
   becomes 1. Returns 0, or 59 when the file cannot be opened or fully written. Reports nothing. */
OV_API int build_SaveCode(BuildObject *pBuild, const char *pszFileName) OV_NOEXCEPT;

/* build_SaveCorePart with both name tables. */
OV_API int build_SaveCore(BuildObject *pBuild, FILE *fp) OV_NOEXCEPT;

/* Writes the format byte, the version record, the counts, the nodes, StringTableUsed bytes of
   the string table, then the name tables chosen by [lFlags] (BUILD_SAVE_ flags), each as its
   size and bytes. 0, or 59 on a failed write. */
OV_API int build_SaveCorePart(BuildObject *pBuild, FILE *fp, unsigned long lFlags) OV_NOEXCEPT;

/* build_LoadCodeWithOffset with offset 0 and no end. */
OV_API void build_LoadCode(BuildObject *pBuild, const char *pszFileName) OV_NOEXCEPT;

/* Creates the code segment (from AllocFunction and FreeFunction) and loads the program that
   starts at byte [lOffset] of [pszFileName]; with [lEOFfset] non-zero nothing after that byte
   (the program's last one) is read. Errors are reported through ReportFunction (severity 2,
   line 0) and counted in ErrorCount: 1 memory, 68 the file cannot be read, 57 a file that is
   corrupt, cut short, of another version, or whose nodes, strings or name tables do not fit
   together. After a failed load the build holds no code (CommandArray none, NodeCount 0). */
OV_API void build_LoadCodeWithOffset(BuildObject *pBuild, const char *pszFileName, long lOffset,
                                     long lEOFfset) OV_NOEXCEPT;

/* The loading steps on the open file [fp], read from its current position; [pszFileName] only
   names the file in reports; [lEOFfset] as above. The code segment must exist. */
OV_API void build_LoadCore(BuildObject *pBuild, const char *pszFileName, FILE *fp, long lEOFfset) OV_NOEXCEPT;

/* 1 when [pszFileName] holds a binary program of this version (behind an optional "#!" line),
   else 0; also 0 for none and for a file that cannot be read. Reports nothing. */
OV_API int build_IsFileBinaryFormat(const char *pszFileName) OV_NOEXCEPT;

/* Writes the program as C source that embeds the counts, the code nodes and the string table
   as byte arrays and calls the standalone runner's stndlone. Returns 0, or 59 when the file
   cannot be opened, written or closed. */
OV_API int build_SaveCCode(BuildObject *pBuild, const char *pszFileName) OV_NOEXCEPT;

/* Writes the standalone executable [pszFileName]: a copy of [pszInterpreter], the core with
   both name tables, and the trailer. The output gets the interpreter's permission bits, so
   that it can be started. Reports 60 when the interpreter cannot be read and 59 when the output
   cannot be opened or written (counted in ErrorCount). */
OV_API void build_SaveECode(BuildObject *pBuild, const char *pszInterpreter, const char *pszFileName) OV_NOEXCEPT;

/* Debugging dump of the code nodes to [f]. */
OV_API void build_pprint(BuildObject *pBuild, FILE *f) OV_NOEXCEPT;

OV_END_DECLS

#endif
