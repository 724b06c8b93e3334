/* The line table of a built program: the source file and line of every command of the program
   chain, found by the command's list node, so that an error of a run can say where it happened.
   The builder makes it with the code, in the code segment; it is not part of the program file,
   so a program loaded from a file has none unless a table kept beside that file is loaded. */
#ifndef ORVELA_LINES_H
#define ORVELA_LINES_H

#include <stdint.h>

#include "orvela/ovapi.h"
#include "orvela/code.h"

OV_BEGIN_DECLS

/* One command: its list node, its line, and the offset of its file name in Names. */
typedef struct LineEntry {
  uint64_t Node;
  int64_t Line;
  uint64_t File;
} LineEntry;

typedef struct LineTable {
  uint64_t Count;
  LineEntry *Entries; /* Count entries in ascending Node order */
  uint64_t NamesSize;
  char *Names;        /* the file names, each zero-terminated, as the reader knew them */
} LineTable;

/* Makes pBuild->Lines from the program chain of pBuild->Analyser, in the code segment. 0, or 1
   when memory runs out (Lines stays none). Nothing is made without an analysed program. */
OV_API int build_MakeLineTable(BuildObject *pBuild) OV_NOEXCEPT;

/* The file and line of the command of list node [lNode]: 1 when [pTable] knows the node, else 0
   with the empty name and line 0. */
OV_API int build_LineOf(const LineTable *pTable, uint64_t lNode, const char **ppszFile, int64_t *plLine) OV_NOEXCEPT;

/* Checks a table read from outside (a file): entries in ascending node order within
   [lNodeCount], names inside Names and terminated. 1 when sound. */
OV_API int build_CheckLineTable(const LineTable *pTable, uint64_t lNodeCount) OV_NOEXCEPT;

OV_END_DECLS

#endif
