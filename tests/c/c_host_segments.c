/* A host in plain C: creates a segment, allocates through it, looks names up, finishes it. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "orvela/alloc.h"
#include "orvela/sym.h"

static void *seg_alloc(size_t n, void *seg) { return alloc_Alloc(n, seg); }
static void seg_free(void *p, void *seg) { alloc_Free(p, seg); }

int main(void) {
  void *seg = alloc_InitSegment(malloc, free);
  if (seg == NULL) return 1;
  SymbolTable table = sym_NewSymbolTable(seg_alloc, seg);
  char name[] = "Alpha";
  void **value = sym_LookupSymbol(name, table, 1, seg_alloc, seg_free, seg);
  if (value == NULL || strcmp(name, "alpha") != 0) return 2;
  *value = seg;
  char again[] = "ALPHA";
  void **found = sym_LookupSymbol(again, table, 0, seg_alloc, seg_free, seg);
  if (found != value || *found != seg) return 3;
  alloc_FinishSegment(seg);
  puts("ok");
  return 0;
}
