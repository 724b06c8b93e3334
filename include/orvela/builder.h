/* Code builder: turns the syntax tree of an analysed program into the flat array of code nodes,
   the string table the nodes refer to, and the name tables of global variables and functions.
   Every tree node and list cell becomes the code node with the same serial number. */
#ifndef ORVELA_BUILDER_H
#define ORVELA_BUILDER_H

#include <stdint.h>

#include "orvela/ovapi.h"
#include "orvela/code.h"

OV_BEGIN_DECLS

struct eNODE;
struct eNODE_l;

/* Builds the program of pBuild->Analyser: creates the code segment from AllocFunction and
   FreeFunction, fills CommandArray, StartNode, NodeCount, GlobalVariableCount, the string table
   and the two name tables, and takes the report function and pointer from the analyser.
   Returns 0; 58 (reported) when the analyser made no node; 1 (reported) when memory runs out.
   Calls of functions never defined are reported as 104 and counted in ErrorCount, which is the
   result the interpreter object hands on. The node array and the string table are cleared when
   allocated, so words no node sets are 0. */
OV_API int build_Build(BuildObject *pBuild) OV_NOEXCEPT;

/* Writes the list nodes of the chain starting at [cell] and everything below them. Returns 0,
   or 1 (reported) when no memory is left for the walk. */
OV_API int build_Build_l(BuildObject *pBuild, struct eNODE_l *cell) OV_NOEXCEPT;

/* Writes the node [node] (nothing for none) and everything below it; 0, or 1 as above. */
OV_API int build_Build_r(BuildObject *pBuild, struct eNODE *node) OV_NOEXCEPT;

/* The index of the string of [length] bytes at [bytes] in the string table: the index of an
   equal string already stored, else of a new entry written at StringTableUsed. A string that
   does not fit in the allocated table ends the process with exit code 2000 (the analyser counts
   every string it makes, so correct input never causes it). 0 for no build object. */
OV_API uint64_t build_StringIndex(BuildObject *pBuild, const char *bytes, uint64_t length) OV_NOEXCEPT;

/* Allocates StringTable from the code segment with the analyser's StringTableSize bytes (1 when
   that is 0), cleared; StringTableUsed becomes 0. Stores 0, or 1 when out of memory, in
   [*error] (which may be none). */
OV_API void build_AllocateStringTable(BuildObject *pBuild, int *error) OV_NOEXCEPT;

/* Fill VariableNames and VariableNamesSize from the analyser's GlobalVariableTable (value: the
   global serial) and FunctionNames and FunctionNamesSize from its FunctionTable (value: the
   function's StartNode), in the traversal order of the symbol tables. 0, or 1 when out of
   memory. A table of no entries has size 0 and is none. */
OV_API int build_CreateVTable(BuildObject *pBuild) OV_NOEXCEPT;
OV_API int build_CreateFTable(BuildObject *pBuild) OV_NOEXCEPT;

/* The global serial of the variable stored as [name] (lower case, qualified, e.g. "main::x"),
   compared exactly; 0 when absent or nothing is built. */
OV_API uint64_t build_LookupVariableByName(BuildObject *pBuild, const char *name) OV_NOEXCEPT;

/* The start node of the function stored as [name]; 0 when absent or nothing is built. */
OV_API uint64_t build_LookupFunctionByName(BuildObject *pBuild, const char *name) OV_NOEXCEPT;

/* Bytes of a name-table entry for [name]: (length + 9) rounded up to a multiple of 8; 0 for none. */
OV_API uint64_t build_TableItemBytes(const char *name) OV_NOEXCEPT;

OV_END_DECLS

#endif
