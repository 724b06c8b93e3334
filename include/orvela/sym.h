/* Case-insensitive symbol tables: 211 buckets of unbalanced binary trees. */
#ifndef ORVELA_SYM_H
#define ORVELA_SYM_H

#include <stddef.h>

#include "orvela/ovapi.h"

OV_BEGIN_DECLS

#define SYM_BUCKETS 211

typedef struct SymbolNode {
  char *Key; /* lower-cased, owned by the node */
  void *Value;
  struct SymbolNode *Left;
  struct SymbolNode *Right;
} SymbolNode;

typedef SymbolNode **SymbolTable; /* array of SYM_BUCKETS roots */

typedef void *(*sym_AllocFn)(size_t, void *);
typedef void (*sym_FreeFn)(void *, void *);
typedef void (*sym_VisitFn)(char *key, void *value, void *data);

OV_API SymbolTable sym_NewSymbolTable(sym_AllocFn alloc_fn, void *handle);
/* Lowers name in place. Returns the address of the symbol's Value, or none. */
OV_API void **sym_LookupSymbol(char *name, SymbolTable table, int insert, sym_AllocFn alloc_fn, sym_FreeFn free_fn,
                               void *handle);
/* 0 removed, 1 not present. Lowers name in place. */
OV_API int sym_DeleteSymbol(char *name, SymbolTable table, sym_FreeFn free_fn, void *handle);
OV_API void sym_TraverseSymbolTable(SymbolTable table, sym_VisitFn visit, void *data);
OV_API void sym_FreeSymbolTable(SymbolTable table, sym_FreeFn free_fn, void *handle);

OV_END_DECLS

#endif
