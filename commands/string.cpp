// String functions and the split statements.
// Opcodes: LEN UCASE LCASE LTRIM RTRIM TRIM INSTR INSTRREV REPLACE MID LEFT RIGHT SPACE STRING CHR
// ASC STRREVERSE STR HEX OCT CHOMP JOIN SPLITA SPLITAQ SPLIT. No per-run state, no finish
// function. The byte algorithms are in stringlib.cpp.
#include <cstring>

#include "commands/string_cmd.h"
#include "commands/stringlib.h"
#include "syntax/vocab_commands.h"
#include "orvela/alloc.h"
#include "orvela/report.h"

using namespace cmdlib;

namespace {

// A function of one string argument: undef for undef, else [make] of the bytes.
template <class Make>
void string_function(ExecuteObject *pEo, Make make) {
  MortalList *result = pEo->OpMortals;
  Mortals m(pEo);
  FunctionArgs args(pEo);
  int err = 0;
  const unsigned char *s;
  uint64_t n;
  bool defined = EvalString(pEo, args.Next(), m, &err, &s, &n);
  Variable *r = nullptr;
  if (!err && defined) r = make(result, s, n, &err);
  Finish(pEo, r, err);
}

// A copy of [n] bytes with [map] applied to each.
template <class Map>
Variable *mapped(ExecuteObject *pEo, MortalList *result, const unsigned char *s, uint64_t n, int *err, Map map) {
  Variable *r = memory_NewMortalString(pEo->Memory, n, result);
  if (!r) {
    *err = OV_ERR_NO_MEMORY;
    return nullptr;
  }
  for (uint64_t i = 0; i < n; i++) r->Value.Bytes[i] = map(s[i]);
  return r;
}

// A number argument: undef for undef, else [make] of the integer.
template <class Make>
void long_function(ExecuteObject *pEo, Make make) {
  MortalList *result = pEo->OpMortals;
  Mortals m(pEo);
  FunctionArgs args(pEo);
  int err = 0;
  int64_t v;
  bool defined = EvalLong(pEo, args.Next(), m, &err, &v);
  Variable *r = nullptr;
  if (!err && defined) r = make(result, v, &err);
  Finish(pEo, r, err);
}

void trim(ExecuteObject *pEo, bool left, bool right) {
  string_function(pEo, [&](MortalList *result, const unsigned char *s, uint64_t n, int *err) {
    uint64_t off, count;
    stringlib_TrimRange(s, n, left, right, &off, &count);
    return NewString(pEo, result, s + off, count, err);
  });
}

// INSTR and INSTRREV share their arguments: base, search [, start].
void instr(ExecuteObject *pEo, bool reverse) {
  MortalList *result = pEo->OpMortals;
  Mortals m(pEo);
  FunctionArgs args(pEo);
  int err = 0;
  const unsigned char *b, *s;
  uint64_t bl, sl;
  bool has_base = EvalNextString(pEo, args, m, &err, &b, &bl);
  bool has_search = EvalNextString(pEo, args, m, &err, &s, &sl);
  int64_t start = 0;
  bool has_start = args.More() && EvalLong(pEo, args.Next(), m, &err, &start);
  Variable *r = nullptr;
  if (!err && has_base && has_search) {
    bool fold = FoldCase(pEo);
    uint64_t pos = reverse ? stringlib_InstrRev(b, bl, s, sl, has_start, start, fold)
                           : stringlib_Instr(b, bl, s, sl, has_start ? start : 1, fold);
    if (pos) r = NewLong(pEo, result, static_cast<int64_t>(pos), &err);
  }
  Finish(pEo, r, err);
}

void left_right(ExecuteObject *pEo, bool right) {
  MortalList *result = pEo->OpMortals;
  Mortals m(pEo);
  FunctionArgs args(pEo);
  int err = 0;
  const unsigned char *s;
  uint64_t n;
  int64_t count;
  bool defined = EvalNextString(pEo, args, m, &err, &s, &n);
  EvalLong(pEo, args.Next(), m, &err, &count);
  Variable *r = nullptr;
  if (!err && defined) {
    uint64_t k = stringlib_Clamp(count, n);
    r = NewString(pEo, result, right ? s + n - k : s, k, &err);
  }
  Finish(pEo, r, err);
}

// [count] copies of [byte] (none: [count] is 0).
Variable *repeat(ExecuteObject *pEo, MortalList *result, int64_t count, unsigned char byte, int *err) {
  uint64_t n = count > 0 ? static_cast<uint64_t>(count) : 0;
  Variable *r = memory_NewMortalString(pEo->Memory, n, result);
  if (!r) {
    *err = OV_ERR_NO_MEMORY;
    return nullptr;
  }
  if (n) std::memset(r->Value.Bytes, byte, n);
  return r;
}

// The joined text of [count] values with [sep] between each two.
Variable *join_values(ExecuteObject *pEo, MortalList *result, Variable **values, uint64_t count,
                      const unsigned char *sep, uint64_t sl, Mortals &m, int *err) {
  uint64_t total = count ? sl * (count - 1) : 0;
  for (uint64_t i = 0; i < count && !*err; i++) {
    // Undef values give the empty string; a number that cannot become one is out of memory.
    Variable *value = values[i];
    values[i] = value ? execute_Convert2String(pEo, value, m.list()) : nullptr;
    if (!values[i] && value && (value->Type == VTYPE_LONG || value->Type == VTYPE_DOUBLE)) *err = OV_ERR_NO_MEMORY;
    if (values[i] && values[i]->Type != VTYPE_STRING) values[i] = nullptr;
    if (values[i]) total += values[i]->Size;
  }
  if (*err) return nullptr;
  Variable *r = memory_NewMortalString(pEo->Memory, total, result);
  if (!r) {
    *err = OV_ERR_NO_MEMORY;
    return nullptr;
  }
  unsigned char *out = r->Value.Bytes;
  for (uint64_t i = 0; i < count; i++) {
    if (i && sl) {
      std::memcpy(out, sep, sl);
      out += sl;
    }
    if (values[i] && values[i]->Size) {
      std::memcpy(out, values[i]->Value.Bytes, values[i]->Size);
      out += values[i]->Size;
    }
  }
  return r;
}

// A fresh immortal string for an array element.
Variable *element_string(ExecuteObject *pEo, const unsigned char *p, uint64_t n) {
  Variable *v = memory_NewString(pEo->Memory, n);
  if (!v) return nullptr;
  if (n) std::memcpy(v->Value.Bytes, p, n);
  memory_Immortalize(v, nullptr);
  return v;
}

// An array 0..count-1 on [m]'s list, every slot empty; none with *err set.
Variable *new_array(ExecuteObject *pEo, uint64_t count, Mortals &m, int *err) {
  Variable *a = memory_NewMortalArray(pEo->Memory, m.list(), 0, static_cast<int64_t>(count) - 1);
  if (!a) *err = OV_ERR_NO_MEMORY;
  return a;
}

// One byte per element (an empty separator).
Variable *bytes_array(ExecuteObject *pEo, const unsigned char *t, uint64_t tl, Mortals &m, int *err) {
  Variable *a = new_array(pEo, tl, m, err);
  for (uint64_t i = 0; a && i < tl; i++)
    if (!(a->Value.Elements[i] = element_string(pEo, t + i, 1))) {
      *err = OV_ERR_NO_MEMORY;
      return nullptr;
    }
  return a;
}

// Collects the pieces of SPLITAQ into elements of an array made after a counting pass.
struct QuotedSink {
  ExecuteObject *eo;
  Variable *array;           // none while counting
  unsigned char *scratch;    // the current piece
  uint64_t used = 0;
  uint64_t pieces = 0;
  bool failed = false;
  void Byte(const unsigned char *p, uint64_t n) {
    if (array) std::memcpy(scratch + used, p, n);
    used += n;
  }
  void EndPiece() {
    if (array && !failed) {
      Variable *v = element_string(eo, scratch, used);
      if (!v) failed = true;
      array->Value.Elements[pieces] = v;
    }
    pieces++;
    used = 0;
  }
};

}  // namespace

extern "C" {

void COMMAND_LEN(ExecuteObject *pEo) noexcept {
  string_function(pEo, [&](MortalList *result, const unsigned char *, uint64_t n, int *err) {
    return NewLong(pEo, result, static_cast<int64_t>(n), err);
  });
}

void COMMAND_UCASE(ExecuteObject *pEo) noexcept {
  string_function(pEo, [&](MortalList *result, const unsigned char *s, uint64_t n, int *err) {
    return mapped(pEo, result, s, n, err, [](unsigned char c) {
      return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    });
  });
}

void COMMAND_LCASE(ExecuteObject *pEo) noexcept {
  string_function(pEo, [&](MortalList *result, const unsigned char *s, uint64_t n, int *err) {
    return mapped(pEo, result, s, n, err, [](unsigned char c) {
      return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
  });
}

void COMMAND_LTRIM(ExecuteObject *pEo) noexcept { trim(pEo, true, false); }
void COMMAND_RTRIM(ExecuteObject *pEo) noexcept { trim(pEo, false, true); }
void COMMAND_TRIM(ExecuteObject *pEo) noexcept { trim(pEo, true, true); }

void COMMAND_INSTR(ExecuteObject *pEo) noexcept { instr(pEo, false); }
void COMMAND_INSTRREV(ExecuteObject *pEo) noexcept { instr(pEo, true); }

void COMMAND_REPLACE(ExecuteObject *pEo) noexcept {
  MortalList *result = pEo->OpMortals;
  Mortals m(pEo);
  FunctionArgs args(pEo);
  int err = 0;
  const unsigned char *b, *s, *rp;
  uint64_t bl, sl, rl;
  bool has_base = EvalNextString(pEo, args, m, &err, &b, &bl);
  bool has_search = EvalNextString(pEo, args, m, &err, &s, &sl);
  bool has_repl = EvalNextString(pEo, args, m, &err, &rp, &rl);
  int64_t count = 0, start = 0;
  bool has_count = args.More() && EvalLong(pEo, args.Next(), m, &err, &count);
  bool has_start = args.More() && EvalLong(pEo, args.Next(), m, &err, &start);
  Variable *r = nullptr;
  if (!err && has_base && has_search && has_repl) {
    bool fold = FoldCase(pEo);
    uint64_t limit = !has_count ? UINT64_MAX : (count < 0 ? 0 : static_cast<uint64_t>(count));
    uint64_t st = has_start && start > 0 ? static_cast<uint64_t>(start) : 1;
    uint64_t n = stringlib_ReplaceCount(b, bl, s, sl, st, limit, fold);
    uint64_t length = stringlib_ReplaceLength(bl, sl, rl, n);
    r = length == UINT64_MAX ? nullptr : memory_NewMortalString(pEo->Memory, length, result);
    if (!r) err = OV_ERR_NO_MEMORY;
    else stringlib_ReplaceWrite(r->Value.Bytes, b, bl, s, sl, rp, rl, st, n, fold);
  }
  Finish(pEo, r, err);
}

void COMMAND_MID(ExecuteObject *pEo) noexcept {
  MortalList *result = pEo->OpMortals;
  Mortals m(pEo);
  FunctionArgs args(pEo);
  int err = 0;
  const unsigned char *s;
  uint64_t n;
  int64_t start = 0, length = 0;
  bool defined = EvalNextString(pEo, args, m, &err, &s, &n);
  bool has_start = EvalLong(pEo, args.Next(), m, &err, &start);
  bool has_length = args.More() && EvalLong(pEo, args.Next(), m, &err, &length);
  Variable *r = nullptr;
  if (!err && defined) {
    uint64_t off, count;
    stringlib_MidRange(n, has_start, start, has_length, length, &off, &count);
    r = NewString(pEo, result, s + off, count, &err);
  }
  Finish(pEo, r, err);
}

void COMMAND_LEFT(ExecuteObject *pEo) noexcept { left_right(pEo, false); }
void COMMAND_RIGHT(ExecuteObject *pEo) noexcept { left_right(pEo, true); }

void COMMAND_SPACE(ExecuteObject *pEo) noexcept {
  MortalList *result = pEo->OpMortals;
  Mortals m(pEo);
  FunctionArgs args(pEo);
  int err = 0;
  int64_t n;
  EvalLong(pEo, args.Next(), m, &err, &n);
  Variable *r = err ? nullptr : repeat(pEo, result, n, ' ', &err);
  Finish(pEo, r, err);
}

void COMMAND_STRING(ExecuteObject *pEo) noexcept {
  MortalList *result = pEo->OpMortals;
  Mortals m(pEo);
  FunctionArgs args(pEo);
  int err = 0;
  int64_t n;
  EvalLong(pEo, args.Next(), m, &err, &n);
  Variable *c = Eval(pEo, args.Next(), m, &err);
  unsigned char byte = 0;
  if (!err && c) {
    if (c->Type == VTYPE_STRING) {
      if (c->Size == 0) n = 0;  // copies of an empty string are empty
      else byte = c->Value.Bytes[0];
    } else {
      int64_t v;
      LongOf(pEo, c, m, &err, &v);
      byte = static_cast<unsigned char>(v);
    }
  }
  Variable *r = err ? nullptr : repeat(pEo, result, n, byte, &err);
  Finish(pEo, r, err);
}

void COMMAND_CHR(ExecuteObject *pEo) noexcept {
  MortalList *result = pEo->OpMortals;
  Mortals m(pEo);
  FunctionArgs args(pEo);
  int err = 0;
  int64_t v;
  EvalLong(pEo, args.Next(), m, &err, &v);
  unsigned char byte = static_cast<unsigned char>(v);
  Variable *r = err ? nullptr : NewString(pEo, result, &byte, 1, &err);
  Finish(pEo, r, err);
}

void COMMAND_ASC(ExecuteObject *pEo) noexcept {
  string_function(pEo, [&](MortalList *result, const unsigned char *s, uint64_t n, int *err) -> Variable * {
    return n ? NewLong(pEo, result, s[0], err) : nullptr;
  });
}

void COMMAND_STRREVERSE(ExecuteObject *pEo) noexcept {
  string_function(pEo, [&](MortalList *result, const unsigned char *s, uint64_t n, int *err) -> Variable * {
    Variable *r = memory_NewMortalString(pEo->Memory, n, result);
    if (!r) {
      *err = OV_ERR_NO_MEMORY;
      return nullptr;
    }
    for (uint64_t i = 0; i < n; i++) r->Value.Bytes[i] = s[n - 1 - i];
    return r;
  });
}

void COMMAND_STR(ExecuteObject *pEo) noexcept {
  string_function(pEo, [&](MortalList *result, const unsigned char *s, uint64_t n, int *err) {
    return NewString(pEo, result, s, n, err);
  });
}

void COMMAND_HEX(ExecuteObject *pEo) noexcept {
  long_function(pEo, [&](MortalList *result, int64_t v, int *err) {
    char buf[24];
    return NewString(pEo, result, buf, stringlib_Hex(v, buf), err);
  });
}

void COMMAND_OCT(ExecuteObject *pEo) noexcept {
  long_function(pEo, [&](MortalList *result, int64_t v, int *err) {
    char buf[24];
    return NewString(pEo, result, buf, stringlib_Oct(v, buf), err);
  });
}

void COMMAND_CHOMP(ExecuteObject *pEo) noexcept {
  MortalList *result = pEo->OpMortals;
  Mortals m(pEo);
  FunctionArgs args(pEo);
  int err = 0;
  const unsigned char *s;
  uint64_t n;
  EvalString(pEo, args.Next(), m, &err, &s, &n);  // undef gives the empty string
  if (n && s[n - 1] == '\n') n--;
  Variable *r = err ? nullptr : NewString(pEo, result, s, n, &err);
  Finish(pEo, r, err);
}

void COMMAND_JOIN(ExecuteObject *pEo) noexcept {
  MortalList *result = pEo->OpMortals;
  Mortals m(pEo);
  FunctionArgs args(pEo);
  int err = 0;
  const unsigned char *sep;
  uint64_t sl;
  EvalNextString(pEo, args, m, &err, &sep, &sl);
  // The value arguments: count them first, so that a single one may be an array.
  FunctionArgs scan = args;
  uint64_t count = 0;
  while (scan.Next()) count++;
  Variable *r = nullptr;
  if (!err && count == 0) {
    r = NewString(pEo, result, "", 0, &err);
  } else if (!err && count == 1) {
    Variable *v = Eval(pEo, args.Next(), m, &err, 1);
    v = memory_SelfOrRealUndef(execute_Dereference(pEo, v, &err));
    if (!err && v && v->Type == VTYPE_ARRAY) {
      uint64_t n = static_cast<uint64_t>(v->HighBound - v->LowBound + 1);
      PointerBlock block(pEo, n);
      if (n && !block.get()) err = OV_ERR_NO_MEMORY;
      for (uint64_t i = 0; !err && i < n; i++) block.get()[i] = memory_SelfOrRealUndef(v->Value.Elements[i]);
      if (!err) r = join_values(pEo, result, block.get(), n, sep, sl, m, &err);
    } else if (!err) {
      r = join_values(pEo, result, &v, 1, sep, sl, m, &err);
    }
  } else if (!err) {
    PointerBlock block(pEo, count);
    if (!block.get()) err = OV_ERR_NO_MEMORY;
    // One scan decides whether the values must be copied, so many arguments stay linear.
    bool code = false;
    for (FunctionArgs scan2 = args; scan2.More() && !code;) code = args_MayRunCode(pEo, scan2.Next());
    for (uint64_t i = 0; !err && i < count; i++) block.get()[i] = Kept(pEo, Eval(pEo, args.Next(), m, &err), m, &err, code);
    if (!err) r = join_values(pEo, result, block.get(), count, sep, sl, m, &err);
  }
  Finish(pEo, r, err);
}

void COMMAND_SPLITA(ExecuteObject *pEo) noexcept {
  Mortals m(pEo);
  StatementArgs args(pEo);
  int err = 0;
  const unsigned char *t, *s;
  uint64_t tl, sl;
  EvalString(pEo, args.Next(), m, &err, &t, &tl, true);
  EvalString(pEo, args.Next(), m, &err, &s, &sl, true);
  Variable **slot = Target(pEo, args.Next(), m, &err);
  Variable *a = nullptr;
  if (!err && tl && !sl) {
    a = bytes_array(pEo, t, tl, m, &err);
  } else if (!err && tl) {
    a = new_array(pEo, StringSplitter::ArraySize(t, tl, s, sl), m, &err);
    StringSplitter split(t, tl, s, sl);
    uint64_t off, count, i = 0;
    while (a && !err && split.Next(&off, &count))
      if (!(a->Value.Elements[i++] = element_string(pEo, t + off, count))) err = OV_ERR_NO_MEMORY;
  }
  Store(pEo, slot, a, m, &err);
  if (err) pEo->ErrorCode = err;
}

void COMMAND_SPLITAQ(ExecuteObject *pEo) noexcept {
  Mortals m(pEo);
  StatementArgs args(pEo);
  int err = 0;
  const unsigned char *t, *s, *q;
  uint64_t tl, sl, ql;
  EvalString(pEo, args.Next(), m, &err, &t, &tl, true);
  EvalString(pEo, args.Next(), m, &err, &s, &sl, true);
  EvalString(pEo, args.Next(), m, &err, &q, &ql, true);
  Variable **slot = Target(pEo, args.Next(), m, &err);
  Variable *a = nullptr;
  if (!err && tl && !sl) {
    a = bytes_array(pEo, t, tl, m, &err);
  } else if (!err && tl) {
    QuotedSink count{pEo, nullptr, nullptr};
    stringlib_SplitQuoted(t, tl, s, sl, q, ql, count);
    a = new_array(pEo, count.pieces, m, &err);
    auto *scratch = static_cast<unsigned char *>(alloc_Alloc(tl, args_WorkSegment(pEo)));
    if (!scratch) err = OV_ERR_NO_MEMORY;
    if (a && !err) {
      QuotedSink fill{pEo, a, scratch};
      stringlib_SplitQuoted(t, tl, s, sl, q, ql, fill);
      if (fill.failed) err = OV_ERR_NO_MEMORY;
    }
    if (scratch) alloc_Free(scratch, args_WorkSegment(pEo));
  }
  Store(pEo, slot, a, m, &err);
  if (err) pEo->ErrorCode = err;
}

void COMMAND_SPLIT(ExecuteObject *pEo) noexcept {
  Mortals m(pEo);
  StatementArgs args(pEo);
  int err = 0;
  const unsigned char *t, *s;
  uint64_t tl, sl;
  EvalString(pEo, args.Next(), m, &err, &t, &tl, true);
  EvalString(pEo, args.Next(), m, &err, &s, &sl, true);
  FunctionArgs targets(pEo, args.Next());  // the expression list of the targets
  if (err) {
    pEo->ErrorCode = err;
    return;
  }
  StringSplitter split(t, tl, s, sl ? sl : 1);
  uint64_t pos = 0;  // with an empty separator: the next byte
  while (!err && targets.More()) {
    uint64_t expr = targets.Next();
    bool last = !targets.More();
    Variable *v = nullptr;
    if (!tl) {
      // every target becomes undef
    } else if (!sl) {
      if (pos < tl) v = memory_NewMortalString(pEo->Memory, last ? tl - pos : 1, m.list());
      if (pos < tl && !v) err = OV_ERR_NO_MEMORY;
      if (v) {
        std::memcpy(v->Value.Bytes, t + pos, v->Size);
        pos += v->Size;
      }
    } else if (!split.AtEnd()) {
      uint64_t off = split.Position(), count = 0;
      if (last) count = split.RestEnd() - off;
      else split.Next(&off, &count);
      if (!(v = memory_NewMortalString(pEo->Memory, count, m.list()))) err = OV_ERR_NO_MEMORY;
      else if (count) std::memcpy(v->Value.Bytes, t + off, count);
    }
    Variable **slot = Target(pEo, expr, m, &err);
    Store(pEo, slot, v, m, &err);
  }
  if (err) pEo->ErrorCode = err;
}

}  // extern "C"
