// Engine-internal entry points of the evaluator: a left value formed once, with the values of
// its index and key expressions kept, so that a statement whose right side moved the slots can
// find its target again without evaluating those expressions a second time.
#pragma once

#include <cstdint>

#include "orvela/execute.h"

namespace evalint {

// The nodes of a chain of operators in which each operator's first operand is the next one, as a
// long flat expression (a + b + c ...) is built, from the outermost down: a buffer on the stack
// for short chains, grown from the segment beyond. Evaluators fold such a chain from its
// innermost link outwards, so its length costs them no stack.
class ChainLinks {
 public:
  static constexpr uint64_t kInline = 32;

  explicit ChainLinks(void *segment) : segment_(segment) {}
  ~ChainLinks();
  ChainLinks(const ChainLinks &) = delete;
  ChainLinks &operator=(const ChainLinks &) = delete;

  // False when out of memory.
  bool push(uint64_t node) { return size_ < capacity_ ? (nodes_[size_++] = node, true) : grow(node); }
  uint64_t pop() { return nodes_[--size_]; }
  bool empty() const { return size_ == 0; }
  uint64_t size() const { return size_; }

 private:
  bool grow(uint64_t node);

  uint64_t inline_[kInline]; // filled before use
  uint64_t *nodes_ = inline_;
  uint64_t size_ = 0;
  uint64_t capacity_ = kInline;
  void *segment_;
};

// Code outside the engine (a module function, a preprocessor) is running for the lifetime of
// this object: no associative array uses its key index meanwhile, and every index made before
// is stale afterwards, as that code may have written element slots directly.
class ForeignCall {
 public:
  ForeignCall() { enter(); }
  ~ForeignCall() { leave(); }
  ForeignCall(const ForeignCall &) = delete;
  ForeignCall &operator=(const ForeignCall &) = delete;

 private:
  static void enter();
  static void leave();
};

// Code outside the engine changed variables (an embedding setter): every key index made before
// is stale.
void foreignCodeRan();

// One step of an array access: an index of [ ] or a key of { }, with its value once evaluated.
struct Step {
  uint64_t expression;
  bool key;
  int64_t index;
  Variable *keyValue;
};

// A left value as it was formed: the node, and for an array access the variable it starts
// from and the values of all its steps. Keys are kept as values no later code can change
// (mortal copies on the list given when the path was formed), so the path stays valid as long
// as that list is not released.
class LeftPath {
 public:
  static constexpr uint64_t kInline = 16;

  LeftPath() = default;
  ~LeftPath();
  LeftPath(const LeftPath &) = delete;
  LeftPath &operator=(const LeftPath &) = delete;

  // Room for [n] steps (the inline buffer, else the segment); false when out of memory.
  bool reserve(void *segment, uint64_t n);
  Step *steps() const { return steps_; }

  uint64_t node = 0;       // the left value's node
  int arrays = 0;          // the array flag it was formed with
  MortalList *mortals = nullptr;
  bool access = false;     // an array access: the fields below are filled
  uint64_t root = 0;       // the variable node the access starts from
  uint64_t total = 0;      // the count of steps
  uint64_t outerCount = 0; // the count of the outermost access's own steps
  bool formed = false;     // the walk succeeded and every step has its value

 private:
  Step inline_[kInline]; // filled before use: not cleared, as most assignments need no steps
  Step *steps_ = nullptr;
  void *segment_ = nullptr;
};

// The slot of the left value [node], as execute_LeftValue forms it, each index expression
// evaluated once; [*path] records what is needed to find the slot again.
Variable **leftValueOnce(ExecuteObject *pEo, uint64_t node, MortalList *pMyMortal, int *piErrorCode, int iArrayAccept,
                         LeftPath *path);

// The slot of a left value formed by leftValueOnce, walked again with the saved values (levels
// dropped meanwhile are made again); no expression is evaluated.
Variable **leftValueAgain(ExecuteObject *pEo, const LeftPath &path, int *piErrorCode);

// Text of a value without a record of its own: bytes that live elsewhere, and their count.
struct Text {
  const unsigned char *bytes;
  uint64_t size;
};

// Room for the text of any number.
constexpr uint64_t kTextRoom = 400;

// The text execute_Convert2String gives [v]: the bytes of a string, or a number (or undef, as
// nothing) written into [buffer]. False for a value that has no text.
bool textOf(ExecuteObject *pEo, Variable *v, char (&buffer)[kTextRoom], Text *text);

// The text of [node] when it is a string constant, as evaluating it gives; false for any other
// node, with the error set for a constant outside the string table.
bool constantText(const ExecuteObject *pEo, uint64_t node, Text *text, int *piErrorCode);

// The text of [node] where it is had without running code or making a record: a string
// constant, a plain variable that holds a string, a number or nothing, numbers computed on the
// stack (written into [buffer]), or CHR of such a number with the built-in command table. False
// for any other node, and for one whose evaluation would fail: it is to be evaluated.
bool textAtHand(ExecuteObject *pEo, uint64_t node, char (&buffer)[kTextRoom], Text *text);

} // namespace evalint
