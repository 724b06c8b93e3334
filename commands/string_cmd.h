// Argument and result helpers shared by the string, LIKE, FORMAT, packing and date command
// families: walking the argument nodes of a statement, evaluation with conversion, left values
// with their references followed, and results on the caller's mortal list. The mortal list, the
// function arguments and expression lists are those of commands/args.h.
#ifndef ORVELA_COMMANDS_STRING_CMD_H
#define ORVELA_COMMANDS_STRING_CMD_H

#include <cstdint>
#include <cstring>

#include "commands/args.h"
#include "commands/call.h"
#include "orvela/alloc.h"
#include "orvela/execute.h"
#include "orvela/options.h"
#include "orvela/report.h"
#include "orvela/variable.h"

namespace cmdlib {

// The argument values of the statement at ProgramCounter, in order.
class StatementArgs {
 public:
  explicit StatementArgs(const ExecuteObject *pEo) noexcept : eo_(pEo) {
    const CodeNode *line = args_Node(pEo, pEo->ProgramCounter);
    cmd_ = line ? line->Word1.Node : 0;
  }
  // The next argument's value, or 0 when the arguments are used up.
  uint64_t Next() noexcept {
    const CodeNode *c = args_Node(eo_, cmd_);
    if (!c) {
      cmd_ = 0;
      return 0;
    }
    cmd_ = c->Word1.Node;
    return c->Word2.Node;
  }

 private:
  const ExecuteObject *eo_;
  uint64_t cmd_;
};

// Evaluation. Each returns false for an undef value (or once *err is set) and gives the converted
// value otherwise; the bytes of a string stay valid while [m] lives.
inline Variable *Eval(ExecuteObject *pEo, uint64_t expr, Mortals &m, int *err, int arrays = 0) {
  if (*err || !expr) return nullptr;
  Variable *v = execute_Evaluate(pEo, expr, m.list(), err, arrays);
  if (*err) return nullptr;
  return memory_SelfOrRealUndef(v);
}

// [v] converted by [convert] on [m]'s list; none for undef or once *err is set, and none with
// error 1 when the conversion gives no value of [type].
inline Variable *Converted(ExecuteObject *pEo, Variable *v, Mortals &m, int *err,
                           Variable *(*convert)(ExecuteObject *, Variable *, MortalList *), int type) {
  if (*err || !v) return nullptr;
  Variable *c = convert(pEo, v, m.list());
  if (!c || c->Type != type) {
    *err = OV_ERR_NO_MEMORY;
    return nullptr;
  }
  return c;
}

inline bool StringOf(ExecuteObject *pEo, Variable *v, Mortals &m, int *err, const unsigned char **p, uint64_t *n) {
  *p = reinterpret_cast<const unsigned char *>("");
  *n = 0;
  Variable *s = Converted(pEo, v, m, err, execute_Convert2String, VTYPE_STRING);
  if (!s) return false;
  *p = s->Value.Bytes ? s->Value.Bytes : reinterpret_cast<const unsigned char *>("");
  *n = s->Size;
  return true;
}

inline bool LongOf(ExecuteObject *pEo, Variable *v, Mortals &m, int *err, int64_t *out) {
  *out = 0;
  Variable *l = Converted(pEo, v, m, err, execute_Convert2LongS, VTYPE_LONG);
  if (!l) return false;
  *out = l->Value.Long;
  return true;
}

inline bool DoubleOf(ExecuteObject *pEo, Variable *v, Mortals &m, int *err, double *out) {
  *out = 0;
  Variable *d = Converted(pEo, v, m, err, execute_Convert2DoubleS, VTYPE_DOUBLE);
  if (!d) return false;
  *out = d->Value.Double;
  return true;
}

// With [keep], a value that belongs to a variable is copied first.
inline Variable *Kept(ExecuteObject *pEo, Variable *v, Mortals &m, int *err, bool keep) {
  if (!keep || *err || !v || v->State == VSTATE_MORTAL || v->Type == VTYPE_ARRAY) return v;
  return memory_DupMortalize(pEo->Memory, v, m.list(), err);
}

inline bool EvalString(ExecuteObject *pEo, uint64_t expr, Mortals &m, int *err, const unsigned char **p,
                       uint64_t *n, bool keep = false) {
  return StringOf(pEo, Kept(pEo, Eval(pEo, expr, m, err), m, err, keep), m, err, p, n);
}
// The next argument of [args] as a string; copied first when an argument after it may run
// program code.
inline bool EvalNextString(ExecuteObject *pEo, FunctionArgs &args, Mortals &m, int *err, const unsigned char **p,
                           uint64_t *n) {
  bool keep;
  const uint64_t e = args.Next(&keep);
  return EvalString(pEo, e, m, err, p, n, keep);
}
inline bool EvalLong(ExecuteObject *pEo, uint64_t expr, Mortals &m, int *err, int64_t *out) {
  return LongOf(pEo, Eval(pEo, expr, m, err), m, err, out);
}
inline bool EvalDouble(ExecuteObject *pEo, uint64_t expr, Mortals &m, int *err, double *out) {
  return DoubleOf(pEo, Eval(pEo, expr, m, err), m, err, out);
}

// The slot a left value names, its references followed at most MaxDereference times (12 beyond).
inline Variable **Target(ExecuteObject *pEo, uint64_t expr, Mortals &m, int *err) {
  return *err ? nullptr : args_LeftSlot(pEo, expr, m.list(), 1, err);  // the whole variable, also an array
}

// Stores [value] (none: undef), a record on [m]'s list or a fresh one, into [slot], releasing the
// old value.
inline void Store(ExecuteObject *pEo, Variable **slot, Variable *value, Mortals &m, int *err) {
  if (*err || !slot) return;
  int r = memory_ReplaceVariable(pEo->Memory, slot, value, m.list(), 0);
  if (r) *err = r;
}

// Results chained on the caller's list.
inline Variable *NewString(ExecuteObject *pEo, MortalList *result, const void *p, uint64_t n, int *err) {
  Variable *v = memory_NewMortalString(pEo->Memory, n, result);
  if (!v) {
    *err = OV_ERR_NO_MEMORY;
    return nullptr;
  }
  if (n) std::memcpy(v->Value.Bytes, p, n);
  return v;
}
inline Variable *NewLong(ExecuteObject *pEo, MortalList *result, int64_t value, int *err) {
  Variable *v = memory_NewMortalLong(pEo->Memory, result);
  if (!v) *err = OV_ERR_NO_MEMORY;
  else v->Value.Long = value;
  return v;
}
inline Variable *NewDouble(ExecuteObject *pEo, MortalList *result, double value, int *err) {
  Variable *v = memory_NewMortalDouble(pEo->Memory, result);
  if (!v) *err = OV_ERR_NO_MEMORY;
  else v->Value.Double = value;
  return v;
}

// Ends a function: the result, or the error.
inline void Finish(ExecuteObject *pEo, Variable *result, int err) {
  if (err) pEo->ErrorCode = err;
  else pEo->OpResult = result;
}

// The remaining arguments of a function, each evaluated in order into a private mortal copy
// (none for undef). The block must have room for Count() values.
inline uint64_t CountRest(FunctionArgs args) {
  uint64_t n = 0;
  while (args.Next()) n++;
  return n;
}
inline void EvalRest(ExecuteObject *pEo, FunctionArgs &args, Mortals &m, int *err, Variable **out, uint64_t n) {
  for (uint64_t i = 0; i < n && !*err; i++) {
    Variable *v = Eval(pEo, args.Next(), m, err);
    out[i] = v && !*err ? memory_DupMortalize(pEo->Memory, v, m.list(), err) : nullptr;
  }
}

// Bit 0 of the option "compare": case-insensitive comparison.
inline bool FoldCase(ExecuteObject *pEo) {
  return (options_Get(pEo, "compare") & OPTION_COMPARE_CASEINSENSITIVE) != 0;
}

}  // namespace cmdlib

#endif
