// Code builder: writes the syntax tree of the analyser into the CommandArray, one code node per
// serial, with the string table and the name tables of global variables and functions. The tree
// is walked with an explicit stack, so long operator chains cannot exhaust the process stack;
// the order of the walk (each list cell, then its element, depth first) fixes the string table.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "build/builder_internal.h"
#include "build/progfile_internal.h"
#include "orvela/alloc.h"
#include "orvela/analyser.h"
#include "orvela/builder.h"
#include "orvela/lines.h"
#include "orvela/report.h"
#include "orvela/sym.h"
#include "orvela/vocab.h"
#include "runtime/alloc_arena.h"
#include "runtime/report_text.h"

static_assert(sizeof(CodeNode) == 24, "a code node is three 64-bit words");

namespace build {

enum class CodeClass : uint8_t { Function, Operator, Command };

// What the builder does with each code of a tree node above the node kinds, read once per build
// from the analyser's operator and syntax tables.
struct CodeClasses {
  static constexpr int64_t kLimit = VOCAB_SYNTAX_LAST + 1;
  const AnalyserObject *ex = nullptr;
  CodeClass kind[kLimit];
  const SyntaxLine *line[kLimit];

  explicit CodeClasses(const AnalyserObject *analyser) noexcept : ex(analyser) {
    for (int64_t c = 0; c < kLimit; ++c) {
      kind[c] = CodeClass::Function;
      line[c] = nullptr;
    }
    for (const SyntaxLine *l = ex ? ex->SyntaxTable : nullptr; l && l->OpCode; ++l)
      if (inRange(l->OpCode) && !line[l->OpCode]) {
        line[l->OpCode] = l;
        kind[l->OpCode] = CodeClass::Command;
      }
    for (const int64_t *u = ex ? ex->Unaries : nullptr; u && *u; ++u)
      if (inRange(*u)) kind[*u] = CodeClass::Operator;
    for (const VocabBinary *b = ex ? ex->Binaries : nullptr; b && b->Code; ++b)
      if (inRange(b->Code)) kind[b->Code] = CodeClass::Operator;
  }

  static bool inRange(int64_t code) noexcept { return code >= 0 && code < kLimit; }

  // The class of [code]; for a command also the first syntax line producing it.
  CodeClass classify(int64_t code, const SyntaxLine **first) const noexcept {
    if (inRange(code)) {
      *first = line[code];
      return kind[code];
    }
    *first = nullptr; // outside the code space: search the tables in the same order
    for (const VocabBinary *b = ex ? ex->Binaries : nullptr; b && b->Code; ++b)
      if (b->Code == code) return CodeClass::Operator;
    for (const int64_t *u = ex ? ex->Unaries : nullptr; u && *u; ++u)
      if (*u == code) return CodeClass::Operator;
    for (const SyntaxLine *l = ex ? ex->SyntaxTable : nullptr; l && l->OpCode; ++l)
      if (l->OpCode == code) {
        *first = l;
        return CodeClass::Command;
      }
    return CodeClass::Function;
  }
};

} // namespace build

namespace {

using build::CodeClass;
using build::CodeClasses;

[[noreturn]] void seriousError() noexcept {
  std::fputs("This is a serious internal error. STOP\n", stderr);
  std::exit(1000);
}

// Reports through the installed report function with an empty file name and line 0; without
// one the error is only counted.
void reportError(BuildObject *b, unsigned code, const char *extra = nullptr) noexcept {
  if (!b->ReportFunction) {
    ++b->ErrorCount;
    return;
  }
  report_Phase(b, "", 0, code, extra);
}

uint64_t idOf(const eNODE *n) noexcept { return n ? n->NodeId : 0; }
uint64_t idOf(const eNODE_l *c) noexcept { return c ? c->NodeId : 0; }

// Item types that make no argument node.
bool makesNoNode(int64_t type) noexcept {
  switch (type) {
    case ITEM_KEYWORD: case ITEM_MODNAME: case ITEM_CHAR: case ITEM_LOCAL: case ITEM_LOCALS:
    case ITEM_FUNC: case ITEM_THISFUNC: case ITEM_LABEL: case ITEM_COMMIT: case ITEM_NONODE:
    case ITEM_LAND_HERE: case ITEM_MARK_HERE: case ITEM_FEND:
      return true;
    default:
      return false;
  }
}

// Item types that make an argument node; every other type (a pragma, a module end, global
// declarations, constants) cannot stand in a line whose statement makes nodes.
bool makesArgument(int64_t type) noexcept {
  switch (type) {
    case ITEM_EXPR: case ITEM_EXPRS: case ITEM_LVAL: case ITEM_LVALS: case ITEM_NAME: case ITEM_SYMBOL:
    case ITEM_INT: case ITEM_REAL: case ITEM_STR: case ITEM_LABELREF: case ITEM_NARGS:
    case ITEM_JUMP_FORWARD: case ITEM_JUMP_BACK: case ITEM_FSTART:
      return true;
    default:
      return false;
  }
}

// One pending piece of the walk: a list cell (and the rest of its chain), a tree node, or a
// command whose items are read from [item] on with [node] as the current argument node.
struct Frame {
  enum Kind : uint8_t { kList, kNode, kCommand } kind;
  int item;
  const void *node;
  const SyntaxLine *line;
};

class Walker {
 public:
  Walker(BuildObject *b, const CodeClasses &classes) noexcept : b_(b), classes_(classes) {}
  ~Walker() {
    if (stack_ != inline_) alloc_Free(stack_, b_->Segment);
  }
  Walker(const Walker &) = delete;
  Walker &operator=(const Walker &) = delete;

  // Builds from [start]; 0, or 1 after reporting when the stack cannot grow.
  int run(Frame start) noexcept {
    if (!push(start)) return outOfMemory();
    while (size_) {
      const Frame::Kind kind = stack_[size_ - 1].kind;
      bool ok = kind == Frame::kList ? stepList() : kind == Frame::kNode ? stepNode() : stepCommand();
      if (!ok) return outOfMemory();
    }
    return 0;
  }

 private:
  static constexpr size_t kInline = 64;

  int outOfMemory() noexcept {
    reportError(b_, 1);
    return 1;
  }

  bool push(Frame f) noexcept {
    if (size_ == capacity_) {
      size_t capacity = capacity_ * 2;
      auto *grown = static_cast<Frame *>(b_->Segment ? alloc_Alloc(capacity * sizeof(Frame), b_->Segment) : nullptr);
      if (!grown) return false;
      std::memcpy(grown, stack_, size_ * sizeof(Frame));
      if (stack_ != inline_) alloc_Free(stack_, b_->Segment);
      stack_ = grown;
      capacity_ = capacity;
    }
    stack_[size_++] = f;
    return true;
  }

  CodeNode &at(uint64_t id) const noexcept {
    if (id == 0 || id > b_->NodeCount) seriousError(); // a serial the analyser never gave
    return *CODE_NODE(b_->CommandArray, id);
  }

  bool pushList(const eNODE_l *cell) noexcept { return !cell || push({Frame::kList, 0, cell, nullptr}); }
  bool pushNode(const eNODE *node) noexcept { return !node || push({Frame::kNode, 0, node, nullptr}); }

  // The list node of a cell; the cell's frame moves on to the next cell, below the element.
  bool stepList() noexcept {
    Frame &top = stack_[size_ - 1];
    const auto *cell = static_cast<const eNODE_l *>(top.node);
    CodeNode &n = at(cell->NodeId);
    n.OpCode = NODE_LIST;
    n.Word1.Node = idOf(cell->Element);
    n.Word2.Node = idOf(cell->NextCell);
    if (cell->NextCell)
      top.node = cell->NextCell;
    else
      --size_;
    return pushNode(cell->Element);
  }

  bool stepNode() noexcept {
    const auto *node = static_cast<const eNODE *>(stack_[--size_].node);
    CodeNode &n = at(node->NodeId);
    n.OpCode = node->OpCode;
    switch (node->OpCode) {
      case NODE_ARRAY:
      case NODE_SARRAY:
        n.Word1.Node = idOf(node->Param1.pList);
        return pushList(node->Param1.pList);
      case NODE_USERFUNC: {
        const SymbolUF *f = node->Param1.pFunction;
        n.Word1.Node = f ? f->StartNode : 0;
        if (!n.Word1.Node) reportError(b_, 104, f && f->Name ? f->Name : "");
        n.Word2.Node = idOf(node->Param2.pList);
        return pushList(node->Param2.pList);
      }
      case NODE_LOCALVAR:
      case NODE_GLOBALVAR:
      case NODE_DOUBLE:
      case NODE_LONG:
        std::memcpy(&n.Word1, &node->Param1, sizeof n.Word1); // the word unchanged, a double's bits too
        return true;
      case NODE_STRING:
        n.Word1.String = build_StringIndex(b_, node->Param1.szValue, static_cast<uint64_t>(node->Param2.lValue));
        return true;
      default:
        break;
    }
    const SyntaxLine *line = nullptr;
    if (classes_.classify(node->OpCode, &line) == CodeClass::Command)
      return push({Frame::kCommand, 0, node, line});
    n.Word1.Node = idOf(node->Param1.pList); // operands of an operator, arguments of a function
    return pushList(node->Param1.pList);
  }

  // Gives argument values to the command's nodes until an item names a subtree, which is then
  // built before the following items.
  bool stepCommand() noexcept {
    const size_t self = size_ - 1;
    for (;;) {
      Frame &f = stack_[self];
      const auto *cur = static_cast<const eNODE *>(f.node);
      int64_t type = f.item < VOCAB_SYNTAX_ITEMS ? f.line->Items[f.item].Type : int64_t{ITEM_END};
      if (type == ITEM_END) {
        --size_;
        return true;
      }
      ++f.item;
      if (makesNoNode(type)) continue;
      if (!makesArgument(type)) seriousError();
      CodeNode &n = at(cur->NodeId);
      const eNODE *subtree = nullptr;
      const eNODE_l *sublist = nullptr;
      switch (type) {
        case ITEM_EXPR:
        case ITEM_LVAL:
          subtree = cur->Param1.pNode;
          n.Word2.Node = idOf(subtree);
          break;
        case ITEM_EXPRS:
        case ITEM_LVALS:
          sublist = cur->Param1.pList;
          n.Word2.Node = idOf(sublist);
          break;
        case ITEM_NAME:
        case ITEM_SYMBOL:
        case ITEM_STR:
          n.Word2.String = build_StringIndex(b_, cur->Param1.szValue, static_cast<uint64_t>(cur->Param2.lValue));
          break;
        case ITEM_REAL:
        case ITEM_INT:
        case ITEM_NARGS:
        case ITEM_FSTART:
          std::memcpy(&n.Word2, &cur->Param1, sizeof n.Word2); // a real as its bits
          break;
        default: // label references and jumps: where the label was placed
          n.Word2.Node = cur->Param1.pLabel ? cur->Param1.pLabel->Node : 0;
          break;
      }
      const eNODE *next = cur->NextArgument;
      n.Word1.Node = idOf(next);
      if (next) {
        at(next->NodeId).OpCode = NODE_ARG;
        f.node = next;
      } else {
        --size_; // the command is done
      }
      if (subtree) return pushNode(subtree);
      if (sublist) return pushList(sublist);
      if (!next) return true;
    }
  }

  BuildObject *b_;
  const CodeClasses &classes_;
  Frame inline_[kInline];
  Frame *stack_ = inline_;
  size_t size_ = 0;
  size_t capacity_ = kInline;
};

int walk(BuildObject *b, Frame start) noexcept {
  build::BuildContext *context = build::currentContext(b);
  if (context && context->classes) {
    Walker w(b, *context->classes);
    return w.run(start);
  }
  CodeClasses classes(b->Analyser);
  Walker w(b, classes);
  return w.run(start);
}

// ---- name tables ----

uint64_t itemBytes(size_t length) noexcept { return (static_cast<uint64_t>(length) + 9 + 7) & ~uint64_t{7}; }

struct TableFill {
  unsigned char *table;
  uint64_t size;
  uint64_t used;
  bool functions; // values are SymbolUF records, else variable records
};

// Makes a name table from [symbols]: sizes first, then the entries in traversal order.
int createTable(BuildObject *b, SymbolTable symbols, bool functions, unsigned char **table, uint64_t *size) noexcept {
  *table = nullptr;
  *size = 0;
  if (!symbols) return 0;
  uint64_t total = 0;
  sym_TraverseSymbolTable(
      symbols, [](char *key, void *, void *data) { *static_cast<uint64_t *>(data) += build_TableItemBytes(key); },
      &total);
  if (!total) return 0;
  if (total > SIZE_MAX || !b->Segment) return 1;
  auto *bytes = static_cast<unsigned char *>(alloc_Alloc(static_cast<size_t>(total), b->Segment));
  if (!bytes) return 1;
  std::memset(bytes, 0, static_cast<size_t>(total)); // the padding too
  TableFill fill{bytes, total, 0, functions};
  sym_TraverseSymbolTable(
      symbols,
      [](char *key, void *value, void *data) {
        auto *t = static_cast<TableFill *>(data);
        size_t length = std::strlen(key);
        uint64_t entry = itemBytes(length);
        if (entry > t->size - t->used) return;
        uint64_t v = 0;
        if (value && t->functions)
          v = static_cast<const SymbolUF *>(value)->StartNode;
        else if (value)
          v = *static_cast<const uint64_t *>(value);
        progfile::putLE(t->table + t->used, v);
        std::memcpy(t->table + t->used + 8, key, length + 1);
        t->used += entry;
      },
      &fill);
  *table = bytes;
  *size = total;
  return 0;
}

uint64_t lookupName(const unsigned char *table, uint64_t size, const char *name) noexcept {
  if (!table || !name) return 0;
  for (uint64_t offset = 0; size - offset >= 9;) {
    const char *entry = reinterpret_cast<const char *>(table + offset + 8);
    size_t room = static_cast<size_t>(size - offset - 8);
    size_t length = strnlen(entry, room);
    if (length == room) return 0; // no terminating zero: not a table entry
    if (std::strcmp(entry, name) == 0) return progfile::getLE(table + offset);
    uint64_t step = itemBytes(length);
    if (step > size - offset) return 0;
    offset += step;
  }
  return 0;
}

} // namespace

extern "C" OV_API uint64_t build_TableItemBytes(const char *name) noexcept {
  return name ? itemBytes(std::strlen(name)) : 0;
}

extern "C" OV_API int build_CreateVTable(BuildObject *pBuild) noexcept {
  if (!pBuild) return 0;
  SymbolTable symbols = pBuild->Analyser ? pBuild->Analyser->GlobalVariableTable : nullptr;
  return createTable(pBuild, symbols, false, &pBuild->VariableNames, &pBuild->VariableNamesSize);
}

extern "C" OV_API int build_CreateFTable(BuildObject *pBuild) noexcept {
  if (!pBuild) return 0;
  SymbolTable symbols = pBuild->Analyser ? pBuild->Analyser->FunctionTable : nullptr;
  return createTable(pBuild, symbols, true, &pBuild->FunctionNames, &pBuild->FunctionNamesSize);
}

extern "C" OV_API uint64_t build_LookupVariableByName(BuildObject *pBuild, const char *name) noexcept {
  return pBuild ? lookupName(pBuild->VariableNames, pBuild->VariableNamesSize, name) : 0;
}

extern "C" OV_API uint64_t build_LookupFunctionByName(BuildObject *pBuild, const char *name) noexcept {
  return pBuild ? lookupName(pBuild->FunctionNames, pBuild->FunctionNamesSize, name) : 0;
}

extern "C" OV_API int build_Build_l(BuildObject *pBuild, eNODE_l *cell) noexcept {
  if (!pBuild || !cell) return 0;
  return walk(pBuild, {Frame::kList, 0, cell, nullptr});
}

extern "C" OV_API int build_Build_r(BuildObject *pBuild, eNODE *node) noexcept {
  if (!pBuild || !node) return 0;
  return walk(pBuild, {Frame::kNode, 0, node, nullptr});
}

extern "C" OV_API int build_Build(BuildObject *pBuild) noexcept {
  if (!pBuild) return 1;
  AnalyserObject *ex = pBuild->Analyser;
  pBuild->FunctionNames = nullptr;
  pBuild->VariableNames = nullptr;
  pBuild->FunctionNamesSize = 0;
  pBuild->VariableNamesSize = 0;
  pBuild->GlobalVariableCount = ex ? ex->GlobalVariableCount : 0;
  pBuild->NodeCount = ex ? ex->NodeCount : 0;
  pBuild->ReportFunction = ex ? ex->ReportFunction : nullptr;
  pBuild->ReportPointer = ex ? ex->ReportPointer : nullptr;
  pBuild->StartNode = 0;
  pBuild->CommandArray = nullptr;
  pBuild->StringTable = nullptr;
  pBuild->StringTableSize = 0;
  pBuild->StringTableUsed = 0;
  if (pBuild->NodeCount == 0) {
    reportError(pBuild, OV_ERR_NO_CODE);
    return OV_ERR_NO_CODE;
  }

  pBuild->Segment = pBuild->AllocFunction ? alloc_InitArena(pBuild->AllocFunction, pBuild->FreeFunction) : nullptr;
  const size_t arrayBytes = static_cast<size_t>(pBuild->NodeCount) * sizeof(CodeNode);
  if (pBuild->Segment && pBuild->NodeCount <= SIZE_MAX / sizeof(CodeNode))
    pBuild->CommandArray = static_cast<CodeNode *>(alloc_Alloc(arrayBytes, pBuild->Segment));
  if (!pBuild->CommandArray) {
    reportError(pBuild, 1);
    return 1;
  }
  // Cleared, so that the words no node sets and the serials of abandoned statements are 0 in
  // saved programs instead of whatever the memory held.
  std::memset(pBuild->CommandArray, 0, arrayBytes);

  int error = 0;
  build_AllocateStringTable(pBuild, &error);
  if (error) {
    reportError(pBuild, 1);
    return 1;
  }
  // A name table that cannot be made is reported too, so that the build does not pass as sound.
  if (build_CreateVTable(pBuild) || build_CreateFTable(pBuild)) {
    reportError(pBuild, 1);
    return 1;
  }

  build::ContextScope scope(pBuild);
  CodeClasses classes(ex);
  scope.context().classes = &classes;
  pBuild->StartNode = idOf(ex->Program);
  if (int r = build_Build_l(pBuild, ex->Program)) return r;
  if (build_MakeLineTable(pBuild)) { // the table that lets run-time errors say where
    reportError(pBuild, 1);
    return 1;
  }
  return 0;
}
