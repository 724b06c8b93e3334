// The lowest layer of the command helpers: code nodes read with their number checked, the
// private mortal list of one call released on every path, the plain walk of a built-in
// function's argument expressions, and the slot a chain of references leads to. Command units
// read their arguments through the call object of commands/call.h, which is built on these.
// C++ only, never in a public header.
#ifndef ORVELA_COMMANDS_ARGS_H
#define ORVELA_COMMANDS_ARGS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "orvela/code.h"
#include "orvela/execute.h"
#include "orvela/opcodes.h"
#include "orvela/report.h"

// The segment for a command's working buffers: the one of the run's variables, which carries
// the run's memory limit ("maxmem"), so that no buffer sized by a program grows past it.
inline void *args_WorkSegment(const ExecuteObject *pEo) noexcept {
  return pEo->Memory && pEo->Memory->Segment ? pEo->Memory->Segment : pEo->Segment;
}

// Node [n] when it exists, else none.
inline const CodeNode *args_Node(const ExecuteObject *pEo, uint64_t n) noexcept {
  return n && n <= pEo->NodeCount ? &pEo->CommandArray[n - 1] : nullptr;
}

// The text the string-table index [at] names (the keywords and names the builder stores as
// statement arguments); none for a value that cannot be one.
inline const char *args_Word(const ExecuteObject *pEo, uint64_t at) noexcept {
  if (!pEo->StringTable || at < CODE_STRING_HEADER) return nullptr;
  return code_String(pEo->StringTable, at);
}

// False for constants and plain variables, whose evaluation runs no program code that could
// change or release a value read before them.
inline bool args_MayRunCode(const ExecuteObject *pEo, uint64_t expression) noexcept {
  const CodeNode *n = args_Node(pEo, expression);
  if (!n) return false;
  switch (n->OpCode) {
    case NODE_LONG: case NODE_DOUBLE: case NODE_STRING: case NODE_GLOBALVAR: case NODE_LOCALVAR: return false;
    default: return true;
  }
}

// The private mortal list of one call, released when the holder goes.
class Mortals {
 public:
  explicit Mortals(ExecuteObject *pEo) noexcept : mem_(pEo->Memory) {}
  ~Mortals() { memory_ReleaseMortals(mem_, &head_); }
  Mortals(const Mortals &) = delete;
  Mortals &operator=(const Mortals &) = delete;
  MortalList *list() noexcept { return &head_; }

 private:
  MemoryObject *mem_;
  MortalList head_ = nullptr;
};

// The argument expressions of the built-in function or operator in OpNode, in order: the car of
// each list cell. Made from a list node, the cars of that expression list.
class FunctionArgs {
 public:
  explicit FunctionArgs(const ExecuteObject *pEo) noexcept : eo_(pEo) {
    const CodeNode *op = args_Node(pEo, pEo->OpNode);
    cell_ = op ? op->Word1.Node : 0;
  }
  FunctionArgs(const ExecuteObject *pEo, uint64_t cell) noexcept : eo_(pEo), cell_(cell) {}
  // The next argument's expression node, or 0 when the arguments are used up.
  uint64_t Next() noexcept {
    const CodeNode *cell = args_Node(eo_, cell_);
    if (!cell || cell->OpCode != NODE_LIST) {
      cell_ = 0;
      return 0;
    }
    cell_ = cell->Word2.Node;
    return cell->Word1.Node;
  }

 private:
  const ExecuteObject *eo_;
  uint64_t cell_;
};

// The slot a reference chain stored in [slot] leads to; none with 12 when it is longer than the
// memory's MaxDereference.
inline Variable **args_FollowSlot(const ExecuteObject *pEo, Variable **slot, int *piError) noexcept {
  int64_t steps = 0;
  while (slot && *slot && (*slot)->Type == VTYPE_REF) {
    if (++steps > pEo->Memory->MaxDereference) {
      *piError = OV_ERR_CIRCULAR;
      return nullptr;
    }
    slot = (*slot)->Value.Target;
  }
  return slot;
}

// The slot the left value [expression] names (with [arrays], also a whole array), its references
// followed; none with the error in *piError (1 when no slot was given). *piError is 0 on entry.
inline Variable **args_LeftSlot(ExecuteObject *pEo, uint64_t expression, MortalList *mortals, int arrays,
                                int *piError) noexcept {
  Variable **slot = execute_LeftValue(pEo, expression, mortals, piError, arrays);
  if (*piError) return nullptr;
  if (!slot) {
    *piError = OV_ERR_NO_MEMORY;
    return nullptr;
  }
  return args_FollowSlot(pEo, slot, piError);
}

#endif
