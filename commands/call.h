// One call of a command function, as the command sees it: the argument expressions (of a
// built-in function or of a statement) walked in order, typed getters that share one sticky
// error, the result, and a private mortal list released on every path. It lives on the
// command's stack; the only memory it takes is the values and the result the command asks for.
// C++ only, never in a public header.
//
//   extern "C" void COMMAND_MID(ExecuteObject *pEo) noexcept {
//     Call c(pEo);
//     std::optional<Bytes> s = c.string();
//     std::optional<int64_t> start = c.integer();
//     std::optional<int64_t> length = c.optionalInteger();
//     if (c.failed() || !s) return;          // undef in, undef out
//     ...
//     c.returnBytes(...);
//   }
//
// Once an error is set, the getters evaluate nothing more and give nothing; the error reaches
// ErrorCode when the object goes, and a function's result (undef unless one was set) reaches
// OpResult only when there is no error.
#ifndef ORVELA_COMMANDS_CALL_H
#define ORVELA_COMMANDS_CALL_H

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "commands/args.h"
#include "exec/memory_inline.h"
#include "orvela/alloc.h"
#include "orvela/execute.h"
#include "orvela/opcodes.h"
#include "orvela/options.h"
#include "orvela/report.h"
#include "syntax/vocab_commands.h"

using Bytes = std::span<const unsigned char>;

class Call {
 public:
  struct StatementTag {};
  static constexpr StatementTag statement{};

  // A built-in function or operator: the arguments are those of OpNode, the result goes on the
  // OpMortals it was called with.
  explicit Call(ExecuteObject *pEo) noexcept
      : eo_(pEo), result_list_(pEo->OpMortals), args_(pEo, &err_, ArgCursor::Kind::List, functionArguments(pEo)),
        function_(true) {}
  // The statement on the list node at ProgramCounter. A command node that is not there (the
  // opcode of corrupt code standing in an expression) is error 79.
  Call(ExecuteObject *pEo, StatementTag) noexcept
      : eo_(pEo), result_list_(nullptr), args_(ArgCursor::ofLine(pEo, pEo->ProgramCounter, &err_)), function_(false) {}
  ~Call() {
    if (err_) eo_->ErrorCode = err_;
    else if (function_) eo_->OpResult = result_;
    mem::releaseMortals(eo_->Memory, &mortals_);
  }
  Call(const Call &) = delete;
  Call &operator=(const Call &) = delete;

  ExecuteObject *eo() const noexcept { return eo_; }
  // Bit 0 of the option "compare": compare strings case-insensitively.
  bool foldCase() const noexcept { return (options_Get(eo_, "compare") & OPTION_COMPARE_CASEINSENSITIVE) != 0; }
  MemoryObject *memory() const noexcept { return eo_->Memory; }
  // The call's private mortal list.
  MortalList *mortals() noexcept { return &mortals_; }
  // Releases what the private list holds so far (values read before are gone with it).
  void releaseMortals() noexcept { mem::releaseMortals(eo_->Memory, &mortals_); }

  // ---- the error ----
  bool failed() const noexcept { return err_ != 0; }
  int error() const noexcept { return err_; }
  // Sets the error unless one is set already (0 sets nothing). Returns false, for `return c.fail(n);`.
  bool fail(int code) noexcept {
    if (!err_) err_ = code;
    return false;
  }
  // The error word, for engine functions that report through an int pointer. Such a function
  // may clear the word on entry: call it only while failed() is false.
  int *errorWord() noexcept { return &err_; }

  // ---- the arguments ----
  ArgCursor &args() noexcept { return args_; }
  bool more() const noexcept { return args_.more(); }
  uint64_t next() noexcept { return args_.next(); }
  // The arguments of the expression list that starts at the list node [cell] (0: none).
  ArgCursor list(uint64_t cell) noexcept { return ArgCursor(eo_, &err_, ArgCursor::Kind::List, cell); }

  // ---- values, each of the next argument or of a given expression node; none for undef ----
  // The value as evaluated ([arrays]: an array stands for itself, not its first element).
  Variable *valueOf(uint64_t expression, int arrays = 0) noexcept {
    if (err_ || !expression) return nullptr;
    Variable *v = execute_Evaluate(eo_, expression, &mortals_, &err_, arrays);
    return err_ ? nullptr : mem::selfOrRealUndef(v);
  }
  Variable *value(int arrays = 0) noexcept { return valueOf(next(), arrays); }
  // The value with references followed. Node 0 is error 88 here.
  Variable *followedOf(uint64_t expression, int arrays = 0) noexcept {
    if (err_) return nullptr;
    Variable *v = execute_Evaluate(eo_, expression, &mortals_, &err_, arrays);
    v = mem::dereference(eo_, v, &err_);
    return err_ ? nullptr : mem::selfOrRealUndef(v);
  }
  Variable *followed(int arrays = 0) noexcept { return followedOf(next(), arrays); }
  // The same, as a private mortal copy that may be converted in place.
  Variable *copyOf(uint64_t expression) noexcept {
    Variable *v = followedOf(expression);
    if (!v) return nullptr;
    v = memory_DupMortalize(eo_->Memory, v, &mortals_, &err_);
    return err_ ? nullptr : v;
  }
  Variable *copy() noexcept { return copyOf(next()); }
  // The forms of the file, directory and process commands: the private copy converted in place,
  // where node 0 (an argument left out) is undef too.
  std::optional<int64_t> copiedIntegerOf(uint64_t expression) noexcept {
    Variable *v = copiedOf(expression, execute_Convert2Long);
    return v ? std::optional<int64_t>(v->Value.Long) : std::nullopt;
  }
  std::optional<int64_t> copiedInteger() noexcept { return copiedIntegerOf(next()); }
  // A string record, none for undef.
  Variable *copiedStringOf(uint64_t expression) noexcept { return copiedOf(expression, execute_Convert2String); }
  Variable *copiedString() noexcept { return copiedStringOf(next()); }
  // [v] copied onto the private list when [keep] and it belongs to a variable.
  Variable *kept(Variable *v, bool keep) noexcept {
    if (!keep || err_ || !v || v->State == VSTATE_MORTAL || v->Type == VTYPE_ARRAY) return v;
    v = memory_DupMortalize(eo_->Memory, v, &mortals_, &err_);
    return err_ ? nullptr : v;
  }

  // ---- conversions of a value already read (none: undef); a value of the type asked for is
  // taken as it is ----
  std::optional<int64_t> integerFrom(Variable *v) noexcept {
    if (v && v->Type == VTYPE_LONG && !err_) return v->Value.Long;
    Variable *l = converted(v, execute_Convert2LongS, VTYPE_LONG);
    return l ? std::optional<int64_t>(l->Value.Long) : std::nullopt;
  }
  std::optional<double> realFrom(Variable *v) noexcept {
    if (v && v->Type == VTYPE_DOUBLE && !err_) return v->Value.Double;
    Variable *d = converted(v, execute_Convert2DoubleS, VTYPE_DOUBLE);
    return d ? std::optional<double>(d->Value.Double) : std::nullopt;
  }
  std::optional<Bytes> stringFrom(Variable *v) noexcept {
    Variable *s = v && v->Type == VTYPE_STRING && !err_ ? v : converted(v, execute_Convert2String, VTYPE_STRING);
    if (!s) return std::nullopt;
    return Bytes(s->Value.Bytes ? s->Value.Bytes : kEmpty, s->Size);
  }
  // The same with undef as the empty string.
  Bytes textFrom(Variable *v) noexcept { return stringFrom(v).value_or(Bytes(kEmpty, 0)); }

  // ---- typed getters of the next argument ----
  std::optional<int64_t> integer() noexcept { return integerFrom(value()); }
  std::optional<double> real() noexcept { return realFrom(value()); }
  // A string. Its bytes may belong to a variable; they are copied first when [keep] says so,
  // or, by default, when an argument after this one may run program code.
  enum class Keep : unsigned char { IfLaterCode, Always };
  std::optional<Bytes> string(Keep keep = Keep::IfLaterCode) noexcept {
    const uint64_t e = next();
    const bool copy = keep == Keep::Always || args_.laterMayRunCode();
    return stringFrom(kept(valueOf(e), copy));
  }
  // The same with undef as the empty string.
  Bytes text(Keep keep = Keep::IfLaterCode) noexcept { return string(keep).value_or(Bytes(kEmpty, 0)); }
  // The remaining [n] arguments, each evaluated in order into a private mortal copy (none for
  // undef) in out[0..n-1].
  void restInto(Variable **out, uint64_t n) noexcept {
    for (uint64_t i = 0; i < n && !err_; i++) {
      Variable *v = value();
      out[i] = v && !err_ ? memory_DupMortalize(eo_->Memory, v, &mortals_, &err_) : nullptr;
    }
  }
  // Arguments that may be left out: none, reading nothing, when the arguments have ended.
  std::optional<int64_t> optionalInteger() noexcept { return more() ? integer() : std::nullopt; }

  // The text a string-table index names (the keywords and names the builder stores as statement
  // arguments); none for a value that cannot be one.
  const char *word(uint64_t at) const noexcept { return args_Word(eo_, at); }

  // ---- left values ----
  // The slot the left value [expression] names (with [arrays], also a whole array), its
  // references followed; none with the error set.
  Variable **leftValueOf(uint64_t expression, int arrays = 1) noexcept {
    if (err_) return nullptr;
    return args_LeftSlot(eo_, expression, &mortals_, arrays, &err_);
  }
  Variable **leftValue(int arrays = 1) noexcept { return leftValueOf(next(), arrays); }
  // Stores [value] (none: undef; a record of the private list or a fresh one) into [slot],
  // releasing the old value.
  void store(Variable **slot, Variable *value) noexcept {
    if (err_ || !slot) return;
    fail(memory_ReplaceVariable(eo_->Memory, slot, value, &mortals_, 0));
  }

  // ---- the result of a function ----
  // The list results are made on (the caller's, read before any argument was evaluated).
  MortalList *resultList() const noexcept { return result_list_; }
  // [v]: a record on resultList(), or none for undef.
  void result(Variable *v) noexcept { result_ = v; }
  void returnUndef() noexcept { result_ = nullptr; }
  void returnLong(int64_t n) noexcept {
    if (Variable *v = err_ ? nullptr : newResult(memory_NewMortalLong(eo_->Memory, result_list_))) v->Value.Long = n;
  }
  void returnDouble(double d) noexcept {
    if (Variable *v = err_ ? nullptr : newResult(memory_NewMortalDouble(eo_->Memory, result_list_))) v->Value.Double = d;
  }
  // A string result of [n] bytes for the caller to fill; none (error 1) without memory.
  Variable *returnString(uint64_t n) noexcept {
    return err_ ? nullptr : newResult(memory_NewMortalString(eo_->Memory, n, result_list_));
  }
  void returnBytes(const void *data, uint64_t n) noexcept {
    Variable *v = returnString(n);
    if (v && n) std::memcpy(v->Value.Bytes, data, n);
  }
  void returnBytes(Bytes b) noexcept { returnBytes(b.data(), b.size()); }
  void returnText(const char *s) noexcept { returnBytes(s, std::strlen(s)); }

 private:
  static constexpr unsigned char kEmpty[1] = {0};

  static uint64_t functionArguments(const ExecuteObject *pEo) noexcept {
    const CodeNode *op = args_Node(pEo, pEo->OpNode);
    return op ? op->Word1.Node : 0;
  }

  Variable *converted(Variable *v, Variable *(*convert)(ExecuteObject *, Variable *, MortalList *), int type) noexcept {
    if (err_ || !v) return nullptr;
    Variable *c = convert(eo_, v, &mortals_);
    if (!c || c->Type != type) {
      fail(OV_ERR_NO_MEMORY);
      return nullptr;
    }
    return c;
  }
  Variable *copiedOf(uint64_t expression, Variable *(*convert)(ExecuteObject *, Variable *, MortalList *)) noexcept {
    Variable *v = expression ? copyOf(expression) : nullptr;
    if (!v) return nullptr;
    if (!(v = convert(eo_, v, &mortals_))) fail(OV_ERR_NO_MEMORY);
    return v;
  }
  Variable *newResult(Variable *v) noexcept {
    if (!v) {
      fail(OV_ERR_NO_MEMORY);
      return nullptr;
    }
    result_ = v;
    return v;
  }

  ExecuteObject *eo_;
  MortalList *result_list_;
  MortalList mortals_ = nullptr;
  int err_ = 0;
  ArgCursor args_;
  Variable *result_ = nullptr;
  bool function_;
};

// A block of [n] pointers from the run's limited memory, released with the object.
class PointerBlock {
 public:
  PointerBlock(ExecuteObject *pEo, uint64_t n) noexcept : seg_(args_WorkSegment(pEo)) {
    if (n && n < UINT64_MAX / sizeof(Variable *)) p_ = static_cast<Variable **>(alloc_Alloc(n * sizeof(Variable *), seg_));
  }
  ~PointerBlock() {
    if (p_) alloc_Free(p_, seg_);
  }
  PointerBlock(const PointerBlock &) = delete;
  PointerBlock &operator=(const PointerBlock &) = delete;
  Variable **get() const noexcept { return p_; }

 private:
  void *seg_;
  Variable **p_ = nullptr;
};

#endif
