/* The built program: one flat array of code nodes of three 64-bit words, the string table the
   nodes refer to, and the name tables of global variables and functions. The builder fills a
   BuildObject from the syntax tree (or the program file loader from a saved program); the
   executor runs the nodes. */
#ifndef ORVELA_CODE_H
#define ORVELA_CODE_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "orvela/ovapi.h"

OV_BEGIN_DECLS

/* Node kinds (word 0 of a code node); codes 351 to 875 are opcodes. Node number 0 means none. */
#define NODE_ARRAY 1     /* word 1: list node of the array expression, then the index expressions */
#define NODE_SARRAY 2    /* word 1: list node of the associative array, then the key expressions */
#define NODE_USERFUNC 3  /* word 1: list node of the called function's head line (0: never defined);
                            word 2: list node of the actual arguments, or 0 */
#define NODE_LOCALVAR 4  /* word 1: serial of the local variable, from 1 */
#define NODE_GLOBALVAR 5 /* word 1: serial of the global variable, from 1 */
#define NODE_DOUBLE 6    /* word 1: the bits of an IEEE 754 double */
#define NODE_LONG 7      /* word 1: a signed 64-bit integer */
#define NODE_STRING 8    /* word 1: string index in the string table */
#define NODE_LIST 9      /* word 1 (car): the element node, 0 when none; word 2 (cdr): next list node */
#define NODE_ARG 10      /* word 1: node of the next command argument, 0 after the last; word 2: value */

/* One parameter word; which member is meant depends on word 0. */
typedef union CodeWord {
  uint64_t Node;   /* a node number */
  int64_t Long;    /* an integer */
  uint64_t Bits;   /* the bits of a double */
  uint64_t String; /* a string index */
} CodeWord;

/* A code node: three 64-bit words. Node n of a CommandArray is element n - 1. */
typedef struct CodeNode {
  int64_t OpCode; /* word 0: node kind or opcode */
  CodeWord Word1;
  CodeWord Word2;
} CodeNode;

/* The address of node [n] (1 to NodeCount) of the array [array]. */
#define CODE_NODE(array, n) (&(array)[(n) - 1])

/* String table entries: an 8-byte little-endian length, the bytes, one zero byte; a string's index
   is the offset of its first byte. */
#define CODE_STRING_HEADER 8
#define CODE_STRING_ENTRY_BYTES(length) ((uint64_t)(length) + 9u)

/* The length stored before the string at [index] of [table]. */
static inline uint64_t code_StringLength(const unsigned char *table, uint64_t index) {
  uint64_t length = 0;
  for (int i = 7; i >= 0; i--) length = (length << 8) | table[index - 8 + (uint64_t)i];
  return length;
}

/* The text of the string at [index] (zero-terminated as well). */
static inline const char *code_String(const unsigned char *table, uint64_t index) {
  return (const char *)table + index;
}

/* Writes one entry at [offset]: the length, the bytes and a zero byte; returns its index. */
static inline uint64_t code_PutString(unsigned char *table, uint64_t offset, const void *bytes, uint64_t length) {
  for (int i = 0; i < 8; i++) table[offset + (uint64_t)i] = (unsigned char)(length >> (8 * i));
  if (length) memcpy(table + offset + 8, bytes, (size_t)length);
  table[offset + 8 + length] = 0;
  return offset + 8;
}

struct AnalyserObject;
struct PreprocessorList;
struct LineTable;

/* The build: everything below Segment is allocated from it. */
typedef struct BuildObject {
  void *(*AllocFunction)(size_t); /* allocation function for the code segment */
  void (*FreeFunction)(void *);   /* release function */
  void *Segment;                  /* the code segment */
  unsigned char *StringTable;
  uint64_t StringTableSize;     /* bytes allocated for the string table (after loading: bytes read) */
  uint64_t StringTableUsed;     /* bytes filled so far while building */
  int32_t ErrorCount;           /* errors reported; the result of building and loading */
  uint64_t GlobalVariableCount; /* number of global variables */
  CodeNode *CommandArray;       /* NodeCount nodes */
  uint64_t NodeCount;
  uint64_t StartNode; /* list node of the program's first command */
  uint64_t FunctionNamesSize;
  uint64_t VariableNamesSize;
  unsigned char *FunctionNames; /* entries: 8-byte value, zero-terminated name, padded to 8; or none */
  unsigned char *VariableNames;
  struct AnalyserObject *Analyser; /* the analysed program being built */
  int (*ReportFunction)(void *report_pointer, char *file_name, int64_t line_number, unsigned int error_code,
                        int severity, int *error_counter, char *extra, uint64_t *flags);
  void *ReportPointer;
  uint64_t ReportFlags;
  char *FirstLine;                       /* text written before a saved program, or none */
  struct PreprocessorList *Preprocessors; /* internal preprocessors, or none */
  struct LineTable *Lines; /* file and line of each command (orvela/lines.h), or none */
} BuildObject;

OV_END_DECLS

#endif
