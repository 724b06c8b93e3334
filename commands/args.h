// The lowest layer of the command helpers: code nodes read with their number checked, the
// private mortal list of one call released on every path, the plain walk of a built-in
// function's argument expressions, the checked walk of a call's or a statement's arguments,
// and the slot a chain of references leads to. Command units read their arguments through the
// call object of commands/call.h, which is built on these, or through the checked walk itself.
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

// The command node held by the list node [line]; none when [line] is no list node or holds no
// command node.
inline const CodeNode *args_CommandAt(const ExecuteObject *pEo, uint64_t line) noexcept {
  const CodeNode *list = args_Node(pEo, line);
  return list && list->OpCode == NODE_LIST ? args_Node(pEo, list->Word1.Node) : nullptr;
}

// The command node of the running statement (whose list node the dispatch loop checked); none
// when it is not there.
inline const CodeNode *args_RunningCommand(const ExecuteObject *pEo) noexcept {
  const uint64_t pc = pEo->ProgramCounter;
  if (!pc || pc > pEo->NodeCount) return nullptr;
  return args_Node(pEo, pEo->CommandArray[pc - 1].Word1.Node);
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

// The argument expressions of one call, in order. A function's (or any expression list's) are
// the cars of a chain of list nodes; a statement's are word 2 of its command node and then of
// each NODE_ARG node the chain of word 1 leads to. A link that names no node of the right kind
// is corrupt code: error 79 in the error word, and no argument after it. Copies walk on their
// own, which is how the remaining arguments are scanned without being taken.
class ArgCursor {
 public:
  enum class Kind : unsigned char { List, Statement };
  ArgCursor(const ExecuteObject *pEo, int *err, Kind kind, uint64_t link) noexcept
      : eo_(pEo), err_(err), link_(link), kind_(kind) {}

  // The next argument's expression node; 0 once the arguments are used up, after an error, and
  // (with error 79) for a corrupt link. A statement whose chain ends before the argument it is
  // asked for is corrupt too.
  uint64_t next() noexcept {
    if (*err_) return 0;
    if (!link_) {
      if (kind_ == Kind::Statement) *err_ = OV_ERR_CORRUPT;
      return 0;
    }
    // The link is not 0 here: the node exists when the number is within the code.
    if (link_ > eo_->NodeCount) return corrupt();
    const CodeNode *n = &eo_->CommandArray[link_ - 1];
    if (!first_ && n->OpCode != (kind_ == Kind::List ? NODE_LIST : NODE_ARG)) return corrupt();
    first_ = false;
    if (kind_ == Kind::List) {
      link_ = n->Word2.Node;
      return n->Word1.Node;
    }
    link_ = n->Word1.Node;
    return n->Word2.Node;
  }
  // The arguments of the statement whose command node is [command] (which must exist).
  static ArgCursor ofCommand(const ExecuteObject *pEo, uint64_t command, int *err) noexcept {
    return ArgCursor(pEo, err, command);
  }
  // The arguments of the statement on the list node [line]. A line that is not a list node or
  // holds no command node is corrupt code: error 79, and no arguments.
  static ArgCursor ofLine(const ExecuteObject *pEo, uint64_t line, int *err) noexcept {
    const CodeNode *list = args_Node(pEo, line);
    const uint64_t command = list && list->OpCode == NODE_LIST ? list->Word1.Node : 0;
    if (!args_Node(pEo, command)) {
      *err = OV_ERR_CORRUPT;
      return ArgCursor(pEo, err, Kind::Statement, 0);
    }
    return ArgCursor(pEo, err, command);
  }
  // The argument [skip] places after the next one (0: the next one), the ones before it passed.
  uint64_t nth(int skip) noexcept {
    while (skip-- > 0) next();
    return next();
  }
  // Argument [index] (from 0) of the command node [command], on the rules of next(); no
  // command is corrupt code too: error 79, and 0.
  static uint64_t argumentOf(const ExecuteObject *pEo, const CodeNode *command, int index, int *err) noexcept {
    if (!command) {
      *err = OV_ERR_CORRUPT;
      return 0;
    }
    if (index == 0) return command->Word2.Node;
    return ArgCursor(pEo, err, Kind::Statement, command->Word1.Node).nth(index - 1);
  }
  // Another argument follows (a corrupt link counts: next() reports it).
  bool more() const noexcept { return link_ != 0 && !*err_; }
  // The count of the arguments still to come; a corrupt link sets the error.
  uint64_t remaining() const noexcept {
    uint64_t n = 0;
    for (ArgCursor rest = *this; rest.more(); rest.next()) n++;
    return *err_ ? 0 : n;
  }
  // An argument still to come may run program code (anything but a constant or a plain
  // variable), which could change or release a value read before it.
  bool laterMayRunCode() const noexcept {
    const bool list = kind_ == Kind::List;
    for (uint64_t link = link_; link;) {
      const CodeNode *n = args_Node(eo_, link);
      if (!n || n->OpCode != (list ? NODE_LIST : NODE_ARG)) return false;  // next() reports it
      if (args_MayRunCode(eo_, list ? n->Word1.Node : n->Word2.Node)) return true;
      link = list ? n->Word2.Node : n->Word1.Node;
    }
    return false;
  }

 private:
  // The list-kind cursor's first link is checked like the others; a statement's first link is
  // its command node, whose kind is the command's opcode.
  ArgCursor(const ExecuteObject *pEo, int *err, uint64_t command) noexcept
      : eo_(pEo), err_(err), link_(command), kind_(Kind::Statement), first_(true) {}
  uint64_t corrupt() noexcept {
    link_ = 0;
    *err_ = OV_ERR_CORRUPT;
    return 0;
  }

  const ExecuteObject *eo_;
  int *err_;
  uint64_t link_;
  Kind kind_;
  bool first_ = false;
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
