/* Case-insensitive symbol tables: 211 buckets, each the root of an unbalanced binary tree. */
#ifndef ORVELA_SYM_H
#define ORVELA_SYM_H

#include <stddef.h>

#include "orvela/ovapi.h"


OV_BEGIN_DECLS

#define SYM_BUCKETS 211

/* One name of a table; four words. */
typedef struct SymbolNode {
  char *Key;                /* the lower-cased name, a copy owned by the node */
  void *Value;              /* the caller's pointer; none when the node is created */
  struct SymbolNode *Left;  /* names that compare lower (byte-wise) */
  struct SymbolNode *Right; /* names that compare higher */
} SymbolNode;

/* An array of SYM_BUCKETS tree roots. */
typedef SymbolNode **SymbolTable;

/* Memory of a table comes from these; both get the caller's handle as their second argument
   (the interpreter passes alloc_Alloc and alloc_Free with a segment). */
typedef void *(*sym_AllocFn)(size_t, void *);
typedef void (*sym_FreeFn)(void *, void *);
/* The visitor receives the key, the value (not its address) and the visitor data. */
typedef void (*sym_VisitFn)(char *key, void *value, void *data);

/* Returns a new empty table, or none when allocation fails. */
OV_API SymbolTable sym_NewSymbolTable(sym_AllocFn alloc_fn, void *handle) OV_NOEXCEPT;
/* Lowers [name] in the caller's buffer, then finds it. Returns the address of the symbol's Value
   field; when the name is missing, inserts it if [insert] is not 0 (Value none) and otherwise
   returns none. None also when memory runs out (callers report "Not enough memory"). */
OV_API void **sym_LookupSymbol(char *name, SymbolTable table, int insert, sym_AllocFn alloc_fn, sym_FreeFn free_fn,
                               void *handle) OV_NOEXCEPT;
/* Lowers [name] in the caller's buffer and removes it. Returns 0 when removed, 1 when absent. */
OV_API int sym_DeleteSymbol(char *name, SymbolTable table, sym_FreeFn free_fn, void *handle) OV_NOEXCEPT;
/* Calls [visit] for every symbol: buckets 0 to 210, each tree in post-order (left, right, node).
   The order is part of the built program's layout. Nothing happens for an absent table. */
OV_API void sym_TraverseSymbolTable(SymbolTable table, sym_VisitFn visit, void *data) OV_NOEXCEPT;
/* Releases every key and node, then the bucket array. */
OV_API void sym_FreeSymbolTable(SymbolTable table, sym_FreeFn free_fn, void *handle) OV_NOEXCEPT;

OV_END_DECLS

#endif
