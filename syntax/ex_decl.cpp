// Declarations: local and global variables, predeclared constants, compiler options, module name
// spaces, and the debugging listings of the tree and the variable tables.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "syntax/ex_internal.h"

namespace {

using namespace ex;

// Declared ahead because printList and printNode call each other: a node prints its argument list,
// and each cell of that list prints its element.
void printNode(FILE *fp, const eNODE *n, int depth);

// Walks the cells in order and prints each element one level below its cell. An empty list prints
// nothing.
void printList(FILE *fp, const eNODE_l *c, int depth) {
  for (; c; c = c->NextCell) {
    // The width argument pads an empty string to the indent, so depth 3 gives six spaces before
    // the serial number.
    std::fprintf(fp, "%*s%" PRIu64 " List\n", depth * 2, "", c->NodeId);
    printNode(fp, c->Element, depth + 1);
  }
}

void printNode(FILE *fp, const eNODE *n, int depth) {
  // A cell may carry no element; it then shows only its own List line.
  if (!n) return;
  std::fprintf(fp, "%*s%" PRIu64 " ", depth * 2, "", n->NodeId);
  // The opcode decides which member of Param1 is valid, so a new leaf kind needs its own case
  // here. Without one it would reach the default branch, which reads Param1 as a list.
  switch (n->OpCode) {
    case NODE_ARRAY:
    case NODE_SARRAY:
      std::fprintf(fp, "Array access\n");
      printList(fp, n->Param1.pList, depth + 1);
      return;
    case NODE_USERFUNC:
      std::fprintf(fp, "User function call starting at node %" PRIu64 "\n",
                   n->Param1.pFunction ? n->Param1.pFunction->StartNode : 0);
      // A user function call keeps its function record in Param1, so its arguments hang on Param2,
      // unlike operators and built-in functions.
      printList(fp, n->Param2.pList, depth + 1);
      return;
    case NODE_LOCALVAR:
      std::fprintf(fp, "Local variable %" PRId64 "\n", n->Param1.lValue);
      return;
    case NODE_GLOBALVAR:
      std::fprintf(fp, "Global variable %" PRId64 "\n", n->Param1.lValue);
      return;
    case NODE_DOUBLE:
      std::fprintf(fp, "Double: %f\n", n->Param1.dValue);
      return;
    case NODE_LONG:
      std::fprintf(fp, "Long: %" PRId64 "\n", n->Param1.lValue);
      return;
    case NODE_STRING:
      std::fprintf(fp, "String %s\n", n->Param1.szValue ? n->Param1.szValue : "");
      return;
    default:
      break;
  }
  const char *name = vocab_CodeName(n->OpCode);
  std::fprintf(fp, "Operator or function %" PRId64 " %s\n", n->OpCode, name ? name : "?");
  printList(fp, n->Param1.pList, depth + 1);
}

// A command and its argument nodes, read by the items of the first line of its opcode.
void printCommand(FILE *fp, const eNODE *n, int depth) {
  const char *name = vocab_CodeName(n->OpCode);
  std::fprintf(fp, "%*s%" PRIu64 " Command %" PRId64 " %s\n", depth * 2, "", n->NodeId, n->OpCode, name ? name : "?");
  const SyntaxLine *line = vocab_FirstSyntaxLine(n->OpCode);
  // The command node itself holds the first argument in its Param1; further arguments follow
  // through NextArgument. That is why the walk starts at the command and not at its successor.
  const eNODE *arg = n;
  // Items and argument nodes advance separately. The loop ends at ITEM_END, at the full width of
  // the item table, or when the argument chain runs out, whichever comes first.
  for (int i = 0; line && arg && i < VOCAB_SYNTAX_ITEMS && line->Items[i].Type != ITEM_END; ++i) {
    switch (line->Items[i].Type) {
      case ITEM_EXPR:
      case ITEM_LVAL:
        printNode(fp, arg->Param1.pNode, depth + 1);
        break;
      case ITEM_EXPRS:
      case ITEM_LVALS:
        printList(fp, arg->Param1.pList, depth + 1);
        break;
      case ITEM_NAME:
      case ITEM_SYMBOL:
      case ITEM_STR:
        std::fprintf(fp, "%*sString %s\n", (depth + 1) * 2, "", arg->Param1.szValue ? arg->Param1.szValue : "");
        break;
      case ITEM_INT:
      case ITEM_NARGS:
      case ITEM_FSTART:
        std::fprintf(fp, "%*sLong: %" PRId64 "\n", (depth + 1) * 2, "", arg->Param1.lValue);
        break;
      case ITEM_REAL:
        std::fprintf(fp, "%*sDouble: %f\n", (depth + 1) * 2, "", arg->Param1.dValue);
        break;
      case ITEM_LABELREF:
      case ITEM_JUMP_FORWARD:
      case ITEM_JUMP_BACK:
        std::fprintf(fp, "%*sLabel at node %" PRIu64 "\n", (depth + 1) * 2, "",
                     arg->Param1.pLabel ? arg->Param1.pLabel->Node : 0);
        break;
      default:
        // This continues the for loop and so skips the step to the next argument. For the items
        // lvalue, literal, expression, the literal consumes no node and the expression is read
        // from the second one.
        continue;  // items without a node
    }
    arg = arg->NextArgument;
  }
}

}  // namespace

extern "C" {

// Declares the name at the current lexeme as local to the function being parsed. Returns 0 with
// the name passed, 1 when there is no name, 2 outside a function, or the error of the conversion
// or allocation.
OV_API int ex_Local(AnalyserObject *pEx) noexcept {
  if (!pEx || !atName(pEx)) return 1;
  if (int rc = ex_ConvertName(pEx, lex_String(pEx->Lexer), pEx->NameBuffer, static_cast<size_t>(pEx->NameBufferSize)))
    return rc;
  if (!pEx->InFunction) return 2;
  // The clash is reported but parsing goes on, and the name still enters the local table, where
  // resolveVariable looks first.
  if (ex_LookupLocallyDeclaredGlobalVariable(pEx)) report(pEx, OV_ERR_GLOBAL_LOCAL, pEx->NameBuffer);
  void **slot = ex_LookupLocalVariable(pEx, 1);
  if (!slot) return outOfMemory();
  // Declaring the same local again is accepted silently: the slot already has its record, so the
  // serial number stays the same.
  if (!*slot) {
    uint64_t *record = _new_SymbolVAR(pEx, 1);
    if (!record) {
      // The lookup has already inserted the name, so it is taken out again; otherwise the table
      // would keep a key without a record.
      deleteText(pEx->LocalVariableTable, pEx->NameBuffer, pEx->LocalSegment);
      return outOfMemory();
    }
    *slot = record;
  }
  advance(pEx);
  return 0;
}

// Takes one name or several separated by commas and stops at the first failure, whose code it
// returns. After a comma another name is required, so a trailing comma gives 1.
OV_API int ex_LocalList(AnalyserObject *pEx) noexcept {
  int rc = ex_Local(pEx);
  while (rc == 0 && atChar(pEx, ',')) {
    advance(pEx);
    rc = ex_Local(pEx);
  }
  return rc;
}

// Works differently by place: inside a function it makes a global visible there, outside it
// creates the global. Both paths leave the lexer behind the name on success.
OV_API int ex_Global(AnalyserObject *pEx) noexcept {
  if (!pEx || !atName(pEx)) return 1;
  if (int rc = ex_ConvertName(pEx, lex_String(pEx->Lexer), pEx->NameBuffer, static_cast<size_t>(pEx->NameBufferSize)))
    return rc;
  if (pEx->InFunction) {
    // Looked up without inserting first, so that an unknown name can be told from a known one and
    // reported when declarations are required.
    void **slot = ex_LookupGlobalVariable(pEx, 0);
    if (!slot) {
      if (pEx->DeclareVars) report(pEx, OV_ERR_UNDECLARED);
      if (!(slot = ex_LookupGlobalVariable(pEx, 1))) return outOfMemory();
    }
    if (ex_LookupLocalVariable(pEx, 0)) {
      report(pEx, OV_ERR_GLOBAL_LOCAL, pEx->NameBuffer);
      // The global table never keeps a name without a record.
      if (!*slot) deleteText(pEx->GlobalVariableTable, pEx->NameBuffer, pEx->GlobalSegment);
      advance(pEx);
      return 0;
    }
    if (!*slot) {
      uint64_t *record = _new_SymbolVAR(pEx, 0);
      if (!record) {
        deleteText(pEx->GlobalVariableTable, pEx->NameBuffer, pEx->GlobalSegment);
        return outOfMemory();
      }
      *slot = record;
    }
    // The function's table of declared globals shares the record of the global table, so both give
    // one serial number. With DefaultLocal set, this entry is what makes resolveVariable choose
    // the global instead of creating a local.
    void **declared = lookupText(pEx->DeclaredGlobalTable, pEx->NameBuffer, 1, pEx->LocalSegment);
    if (!declared) return outOfMemory();
    *declared = *slot;
  } else {
    void **slot = ex_LookupGlobalVariable(pEx, 1);
    if (!slot) return outOfMemory();
    // A record also exists when module level code merely used the variable before, so a
    // declaration after the first use is reported as well.
    if (*slot) {
      report(pEx, OV_ERR_GLOBAL_TWICE, pEx->NameBuffer);
    } else {
      uint64_t *record = _new_SymbolVAR(pEx, 0);
      if (!record) {
        deleteText(pEx->GlobalVariableTable, pEx->NameBuffer, pEx->GlobalSegment);
        return outOfMemory();
      }
      *slot = record;
    }
  }
  advance(pEx);
  return 0;
}

OV_API int ex_GlobalList(AnalyserObject *pEx) noexcept {
  int rc = ex_Global(pEx);
  while (rc == 0 && atChar(pEx, ',')) {
    advance(pEx);
    rc = ex_Global(pEx);
  }
  return rc;
}

// Stores the constant as a Lexeme, the record layout ex_Tag reads when it turns a constant into a
// node. Declaring a name again replaces its record.
OV_API int ex_PredeclareGlobalLongConst(AnalyserObject *pEx, const char *name, int64_t value) noexcept {
  if (!pEx || !name) return 1;
  Lexeme *record = newIn<Lexeme>(pEx->GlobalSegment);
  if (!record) return 1;
  record->Type = LEX_LONG;
  record->Value.lValue = value;
  // The key is the bare name, without name space or quote mark. findConstant tries the name as
  // written last, so such a constant is found from any name space unless a scoped key hides it.
  void **slot = lookupText(pEx->ConstantTable, name, 1, pEx->GlobalSegment);
  if (!slot) return 1;
  *slot = record;
  return 0;
}

// Sets the two switches that resolveVariable reads: whether first use of an undeclared variable is
// reported, and whether an unknown name in a function becomes local. They act on names resolved
// from then on.
OV_API int ex_Pragma(AnalyserObject *pEx, const char *option) noexcept {
  if (!pEx || !option) return 1;
  if (std::strcmp(option, "DeclareVars") == 0)
    pEx->DeclareVars = 1;
  else if (std::strcmp(option, "AutoVars") == 0)
    pEx->DeclareVars = 0;
  else if (std::strcmp(option, "DefaultLocal") == 0)
    pEx->DefaultLocal = 1;
  else if (std::strcmp(option, "DefaultGlobal") == 0)
    pEx->DefaultLocal = 0;
  else {
    report(pEx, OV_ERR_COMPILER_OPTION, option);
    return 1;
  }
  return 0;
}

// Saves a copy of the current name space on the stack; the current one is not changed here. The
// copy is needed because popping writes into the NameSpace buffer itself.
OV_API int expression_PushNameSpace(AnalyserObject *pEx) noexcept {
  if (!pEx || !pEx->NameSpace) return 1;
  NameSpaceCell *cell = newIn<NameSpaceCell>(pEx->GlobalSegment);
  if (!cell) return 1;
  if (!(cell->NameSpace = copyIn(pEx->GlobalSegment, pEx->NameSpace, std::strlen(pEx->NameSpace)))) {
    alloc_Free(cell, pEx->GlobalSegment);
    return 1;
  }
  cell->Below = pEx->NameSpaceStack;
  pEx->NameSpaceStack = cell;
  return 0;
}

OV_API int expression_PopNameSpace(AnalyserObject *pEx) noexcept {
  if (!pEx || !pEx->NameSpaceStack) return OV_ERR_NO_MODULE;
  NameSpaceCell *cell = pEx->NameSpaceStack;
  const size_t len = std::strlen(cell->NameSpace);
  // The length is compared with the terminating zero included. If the saved name does not fit, the
  // current name space stays, but the cell is still removed, so loops that pop until empty come to
  // an end.
  if (pEx->NameSpace && len + 1 <= static_cast<size_t>(pEx->NameSpaceSize))
    std::memcpy(pEx->NameSpace, cell->NameSpace, len + 1);
  pEx->NameSpaceStack = cell->Below;
  alloc_Free(cell->NameSpace, pEx->GlobalSegment);
  alloc_Free(cell, pEx->GlobalSegment);
  return 0;
}

OV_API void ex_CleanNameSpaceStack(AnalyserObject *pEx) noexcept {
  if (!pEx || !pEx->NameSpaceStack) return;
  // Reported once however many modules are open; the loop then unwinds them all, restoring the
  // outermost saved name space last.
  report(pEx, OV_ERR_MODULE_OPEN);
  while (pEx->NameSpaceStack) expression_PopNameSpace(pEx);
}

// Each cell of the program list holds one command, printed through printCommand because its
// arguments are laid out by its syntax line and not as a plain list.
OV_API void ex_pprint(FILE *fp, AnalyserObject *pEx) noexcept {
  if (!fp || !pEx) return;
  for (const eNODE_l *c = pEx->Program; c; c = c->NextCell) {
    std::fprintf(fp, "%" PRIu64 " List\n", c->NodeId);
    if (c->Element) printCommand(fp, c->Element, 1);
  }
}

// Prints one name=serial line per variable. Each value is a record made by _new_SymbolVAR, and 0
// stands for a name without one. The callback captures nothing and gets the stream through the
// data pointer.
OV_API void ex_DumpVariables(FILE *fp, SymbolTable table) noexcept {
  if (!fp || !table) return;
  sym_TraverseSymbolTable(
      table,
      [](char *key, void *value, void *data) {
        std::fprintf(static_cast<FILE *>(data), "%s=%d\n", key,
                     value ? static_cast<int>(*static_cast<uint64_t *>(value)) : 0);
      },
      fp);
}

}  // extern "C"
