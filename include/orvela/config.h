/* Compiled configuration: a read-only tree of named values loaded from one binary file, looked up
   with dotted keys; also the compiler of the text configuration and the dumps back to text. */
#ifndef ORVELA_CONFIG_H
#define ORVELA_CONFIG_H

#include <stddef.h>
#include <stdint.h>

#include "orvela/ovapi.h"

OV_BEGIN_DECLS

/* Result codes of the cft_ functions (not the interpreter's error codes). */
#define CFT_ERROR_SUCCESS 0
#define CFT_ERROR_FILE 1   /* file cannot be opened/read/written, bad format, or key/node not found */
#define CFT_ERROR_SYNTAX 2 /* syntax error in a text configuration */
#define CFT_ERROR_MEMORY 3 /* memory exhausted */
#define CFT_ERROR_EMPTY 4  /* the configuration holds no node */
#define CFT_ERROR_NOTYPE 5 /* the value exists but no destination was given for its kind */

/* Kinds of node, as stored in NodeFlags and as reported by cft_GetEx. */
#define CFT_NODE_BRANCH 1
#define CFT_NODE_STRING 2
#define CFT_NODE_INTEGER 4
#define CFT_NODE_REAL 6

/* The compiled file starts with these four bytes, then the record size 32. */
#define CFT_MAGIC "CFG\x1a"
#define CFT_RECORD_SIZE 32

/* 1-based index of a node; 0 means none. */
typedef uint64_t CFT_NODE;

/* One node of the tree, identical in memory and in the compiled file (32 bytes). */
typedef struct ConfigNode {
  uint64_t KeyOffset; /* offset of the NUL-terminated key in the string area */
  uint64_t NextNode;  /* next node of the same list, 0 ends the list */
  union {
    uint64_t Child;  /* branch: index of the first child */
    uint64_t String; /* string: offset of the NUL-terminated value in the string area */
    int64_t Integer; /* integer value */
    double Real;     /* real value */
  } NodeValue;
  uint8_t NodeFlags;   /* bit 0: branch; else 2 string, 4 integer, 6 real */
  uint8_t Reserved[7]; /* written as zeros */
} ConfigNode;

typedef void *(*cft_AllocFn)(size_t size, void *allocator_data);
typedef void (*cft_FreeFn)(void *p, void *allocator_data);

/* The configuration object. The owner allocates the object itself; the arrays come from
   ConfigAlloc and go back through ConfigFree. */
typedef struct CompiledConfig {
  ConfigNode *Nodes; /* none while nothing is loaded */
  uint64_t NodeCount;
  char *Strings;
  uint64_t StringsSize;
  cft_AllocFn ConfigAlloc; /* system allocation when none is given to cft_init */
  cft_FreeFn ConfigFree;
  void *AllocatorData;  /* handed unchanged to ConfigAlloc/ConfigFree (the interpreter's segment) */
  char *ConfigFileName; /* copy of the loaded file's name, none for an empty name */
  char Separator;       /* separator of key segments, always '.' */
} CompiledConfig;

/* Set when -d is given: the configuration compiler then prints diagnostics to standard error.
   Defined by the engine, set by the command-line driver. */
OV_API extern int GlobalDebugDisplayFlag;

/* Empties [pCT] and stores the allocator; none for [alloc_fn]/[free_fn] means malloc/free.
   Returns 0. */
OV_API int cft_init(CompiledConfig *pCT, cft_AllocFn alloc_fn, cft_FreeFn free_fn, void *allocator_data) OV_NOEXCEPT;

/* Stores into [*ppszConfigFile] a copy (made with ConfigAlloc, released with ConfigFree) of the
   value of the environment variable [env], or of [default_name] when it is unset. Returns 0, or
   3 when the copy cannot be made. */
OV_API int cft_GetConfigFileName(CompiledConfig *pCT, char **ppszConfigFile, const char *env,
                                 const char *default_name) OV_NOEXCEPT;

/* cft_init, then locate (when [file_name] is none) and load the configuration. Returns the result
   of cft_ReadConfig (or 3 when the name cannot be copied). */
OV_API int cft_start(CompiledConfig *pCT, cft_AllocFn alloc_fn, cft_FreeFn free_fn, void *allocator_data,
                     const char *env, const char *default_name, const char *file_name) OV_NOEXCEPT;

/* Loads a compiled file, replacing any tree [pCT] held. 0; 1 cannot open, not a compiled
   configuration, short, or with a link or offset outside its own arrays (every link must point
   forward and no node may be linked twice); 3 memory; 4 no node. On failure the object holds
   nothing. */
OV_API int cft_ReadConfig(CompiledConfig *pCT, const char *file_name) OV_NOEXCEPT;

/* Writes the tree as a compiled file. 0; 1 cannot create or short write; 4 empty (no file). */
OV_API int cft_WriteConfig(const CompiledConfig *pCT, const char *file_name) OV_NOEXCEPT;

/* Releases the arrays; ConfigFileName is kept. */
OV_API void cft_DropConfig(CompiledConfig *pCT) OV_NOEXCEPT;

/* Compiles a text configuration into [pCT], replacing any tree it held; after a failure it holds
   none. 0; 1 cannot open or read; 2 syntax; 3 memory; 4 no node. With GlobalDebugDisplayFlag
   set, a syntax error is also described on standard error. */
OV_API int cft_ReadTextConfig(CompiledConfig *pCT, const char *file_name) OV_NOEXCEPT;

/* Writes the tree in the text syntax to [file_name]; "STDOUT" and "STDERR" (exactly) name the
   standard streams, any other name is created or overwritten. The text compiles back to the same
   tree (reals rounded to six decimals). 0; 1 when the file cannot be created or written; 3 when
   memory for the walk runs out. */
OV_API int cft_DumpConfig(const CompiledConfig *pCT, const char *file_name) OV_NOEXCEPT;

/* Writes one debugging line per node; same outputs and results as cft_DumpConfig. */
OV_API int cft_DumbConfig(const CompiledConfig *pCT, const char *file_name) OV_NOEXCEPT;

/* Index of the node the dotted [key] names, searching from the list headed by [start]; 0 none. */
OV_API CFT_NODE cft_FindNode(const CompiledConfig *pCT, CFT_NODE start, const char *key) OV_NOEXCEPT;

/* Typed retrieval by [key] (from the top level) or, with no key, by [*plNode]. Each of the last
   five may be none. Stores the node found into [*plNode], the kind into [*piKind], and the value
   into the destination of its kind (string values point into the string area). Returns 0; 1 not
   found; 5 no destination for the value's kind. A branch gives kind 1 and result 0. */
OV_API int cft_GetEx(const CompiledConfig *pCT, const char *key, CFT_NODE *plNode, const char **ppszValue,
                     int64_t *plValue, double *pdValue, int *piKind) OV_NOEXCEPT;

/* String value of [key], or none when missing or not a string. */
OV_API const char *cft_GetString(const CompiledConfig *pCT, const char *key) OV_NOEXCEPT;

/* Node 0: 1 (head of the top level); a branch: its first child; a leaf: 0. */
OV_API CFT_NODE cft_EnumFirst(const CompiledConfig *pCT, CFT_NODE node) OV_NOEXCEPT;

/* The next sibling of [node], 0 after the last. */
OV_API CFT_NODE cft_EnumNext(const CompiledConfig *pCT, CFT_NODE node) OV_NOEXCEPT;

/* Key of [node] inside the string area; none for node 0. */
OV_API const char *cft_GetKey(const CompiledConfig *pCT, CFT_NODE node) OV_NOEXCEPT;

OV_END_DECLS

#endif
