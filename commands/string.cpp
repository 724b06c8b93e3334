// String functions and the split statements.
// Opcodes: LEN UCASE LCASE LTRIM RTRIM TRIM INSTR INSTRREV REPLACE MID LEFT RIGHT SPACE STRING CHR
// ASC STRREVERSE STR HEX OCT CHOMP JOIN SPLITA SPLITAQ SPLIT. No per-run state, no finish
// function. The byte algorithms are in stringlib.cpp.
#include <cstring>

#include "commands/call.h"
#include "commands/stringlib.h"
#include "syntax/vocab_commands.h"
#include "orvela/alloc.h"
#include "orvela/report.h"

namespace {

// A function of one string argument: undef for undef, else [make] of the bytes.
template <class Make>
void string_function(ExecuteObject *pEo, Make make) {
  // Leaving without calling [make] sets no result, which is how undef comes about. The callbacks
  // therefore run only with a real value and no pending error, and need not test for either.
  Call c(pEo);
  std::optional<Bytes> s = c.string();
  if (!c.failed() && s) make(c, *s);
}

// A copy of [s] with [map] applied to each byte.
template <class Map>
void mapped(Call &c, Bytes s, Map map) {
  // The result has exactly the size of [s], so [map] can replace a byte but not add or drop one.
  // Without a record the loop is skipped.
  if (Variable *r = c.returnString(s.size()))
    for (uint64_t i = 0; i < s.size(); i++) r->Value.Bytes[i] = map(s[i]);
}

// A number argument: undef for undef, else [make] of the integer.
template <class Make>
void long_function(ExecuteObject *pEo, Make make) {
  // Follows string_function: no result is set for undef or after an error.
  Call c(pEo);
  std::optional<int64_t> v = c.integer();
  if (!c.failed() && v) make(c, *v);
}

void trim(ExecuteObject *pEo, bool left, bool right) {
  string_function(pEo, [&](Call &c, Bytes s) {
    // TrimRange only finds the part to keep; the bytes are copied once, by returnBytes.
    uint64_t off, count;
    stringlib_TrimRange(s.data(), s.size(), left, right, &off, &count);
    c.returnBytes(s.data() + off, count);
  });
}

// INSTR and INSTRREV share their arguments: base, search [, start].
void instr(ExecuteObject *pEo, bool reverse) {
  Call c(pEo);
  std::optional<Bytes> b = c.string();
  std::optional<Bytes> s = c.string();
  std::optional<int64_t> start = c.optionalInteger();
  // The tests wait until all arguments are fetched, because each fetch moves on to the next
  // argument. A missing start is no reason to stop, but an undef base or search gives undef.
  if (c.failed() || !b || !s) return;
  bool fold = c.foldCase();
  // The backward search is told whether a start was given, and the 0 merely fills the parameter.
  // The forward search simply starts at 1 by default.
  uint64_t pos = reverse ? stringlib_InstrRev(b->data(), b->size(), s->data(), s->size(), start.has_value(),
                                              start.value_or(0), fold)
                         : stringlib_Instr(b->data(), b->size(), s->data(), s->size(), start.value_or(1), fold);
  // Positions count from 1, so 0 means not found and leaves the result undef.
  if (pos) c.returnLong(static_cast<int64_t>(pos));
}

void left_right(ExecuteObject *pEo, bool right) {
  Call c(pEo);
  std::optional<Bytes> s = c.string();
  // An undef count acts as 0 and gives an empty string, whereas an undef string gives undef.
  int64_t count = c.integer().value_or(0);
  if (c.failed() || !s) return;
  uint64_t k = stringlib_Clamp(count, s->size());
  // The pointer arithmetic relies on k being at most the size. For "hello" and 2, RIGHT starts at
  // offset 3 and returns "lo".
  c.returnBytes(right ? s->data() + s->size() - k : s->data(), k);
}

// [count] copies of [byte] (none: [count] is 0).
void repeat(Call &c, int64_t count, unsigned char byte) {
  // Negative counts must become 0 before the conversion, or -1 would turn into an enormous
  // unsigned length.
  uint64_t n = count > 0 ? static_cast<uint64_t>(count) : 0;
  Variable *r = c.returnString(n);
  if (r && n) std::memset(r->Value.Bytes, byte, n);
}

// The joined text of [count] values with [sep] between each two.
void join_values(Call &c, Variable **values, uint64_t count, Bytes sep) {
  const uint64_t sl = sep.size();
  // The guard keeps count - 1 from wrapping for an empty list. Three values of 1, 2 and 3 bytes
  // with a 2-byte separator need 4 + 6 = 10 bytes.
  uint64_t total = count ? sl * (count - 1) : 0;
  for (uint64_t i = 0; i < count && !c.failed(); i++) {
    // Undef values give the empty string; a number that cannot become one is out of memory.
    Variable *value = values[i];
    // The converted value replaces the entry in the caller's block, so the copying loop below
    // reads the same records that were measured here. Callers must pass a block they can afford to
    // have overwritten.
    values[i] = value ? execute_Convert2String(c.eo(), value, c.mortals()) : nullptr;
    if (!values[i] && value && (value->Type == VTYPE_LONG || value->Type == VTYPE_DOUBLE)) c.fail(OV_ERR_NO_MEMORY);
    // Whatever is still not a string after conversion counts as empty, but keeps its place between
    // the separators.
    if (values[i] && values[i]->Type != VTYPE_STRING) values[i] = nullptr;
    if (values[i]) total += values[i]->Size;
  }
  Variable *r = c.returnString(total);
  if (!r) return;
  unsigned char *out = r->Value.Bytes;
  for (uint64_t i = 0; i < count; i++) {
    // The separator depends on the index alone, not on the value: "a", undef, "b" joined with ","
    // gives "a,,b".
    if (i && sl) {
      std::memcpy(out, sep.data(), sl);
      out += sl;
    }
    if (values[i] && values[i]->Size) {
      std::memcpy(out, values[i]->Value.Bytes, values[i]->Size);
      out += values[i]->Size;
    }
  }
}

// A fresh immortal string for an array element.
Variable *element_string(ExecuteObject *pEo, const unsigned char *p, uint64_t n) {
  Variable *v = memory_NewString(pEo->Memory, n);
  if (!v) return nullptr;
  if (n) std::memcpy(v->Value.Bytes, p, n);
  memory_Immortalize(v, nullptr);
  return v;
}

// An array 0..count-1 on the call's list, every slot empty; none with the error set.
Variable *new_array(Call &c, uint64_t count) {
  // The upper bound is inclusive, so three elements make the bounds 0 to 2.
  Variable *a = memory_NewMortalArray(c.memory(), c.mortals(), 0, static_cast<int64_t>(count) - 1);
  if (!a) c.fail(OV_ERR_NO_MEMORY);
  return a;
}

// One byte per element (an empty separator).
Variable *bytes_array(Call &c, Bytes t) {
  // If the array could not be made, the error is already set; the loop does not run and null is
  // returned.
  Variable *a = new_array(c, t.size());
  for (uint64_t i = 0; a && i < t.size(); i++)
    if (!(a->Value.Elements[i] = element_string(c.eo(), t.data() + i, 1))) {
      // The partly filled array can simply be dropped, since it is on the call's mortal list.
      c.fail(OV_ERR_NO_MEMORY);
      return nullptr;
    }
  return a;
}

// Collects the pieces of SPLITAQ into elements of an array made after a counting pass.
struct QuotedSink {
  ExecuteObject *eo;
  // Its presence selects the mode. Both passes must see the same text, separator and quotes,
  // because the first pass's piece count sizes the array that the second fills without a bounds
  // check.
  Variable *array;           // none while counting
  // Reused for each piece, and null during the counting pass, where nothing is copied.
  unsigned char *scratch;    // the current piece
  uint64_t used = 0;
  uint64_t pieces = 0;
  // The sink has no access to the Call, so it records a failed allocation here for COMMAND_SPLITAQ
  // to turn into an error.
  bool failed = false;
  void Byte(const unsigned char *p, uint64_t n) {
    // A piece may arrive in several runs; [used] is where the next run is appended.
    if (array) std::memcpy(scratch + used, p, n);
    used += n;
  }
  void EndPiece() {
    // After a failure the pieces are still counted, but no further elements are allocated.
    if (array && !failed) {
      Variable *v = element_string(eo, scratch, used);
      if (!v) failed = true;
      array->Value.Elements[pieces] = v;
    }
    // Incremented only after the store, so it serves as the index of the current element as well
    // as the count.
    pieces++;
    used = 0;
  }
};

}  // namespace

extern "C" {

void COMMAND_LEN(ExecuteObject *pEo) noexcept {
  string_function(pEo, [](Call &c, Bytes s) { c.returnLong(static_cast<int64_t>(s.size())); });
}

void COMMAND_UCASE(ExecuteObject *pEo) noexcept {
  string_function(pEo, [](Call &c, Bytes s) {
    // Only the ASCII letters change, 'a' (97) becoming 'A' (65); bytes above 127 pass through, so
    // the length and any multibyte text are preserved.
    mapped(c, s, [](unsigned char ch) { return static_cast<unsigned char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch); });
  });
}

void COMMAND_LCASE(ExecuteObject *pEo) noexcept {
  string_function(pEo, [](Call &c, Bytes s) {
    mapped(c, s, [](unsigned char ch) { return static_cast<unsigned char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch); });
  });
}

void COMMAND_LTRIM(ExecuteObject *pEo) noexcept { trim(pEo, true, false); }
void COMMAND_RTRIM(ExecuteObject *pEo) noexcept { trim(pEo, false, true); }
void COMMAND_TRIM(ExecuteObject *pEo) noexcept { trim(pEo, true, true); }

void COMMAND_INSTR(ExecuteObject *pEo) noexcept { instr(pEo, false); }
void COMMAND_INSTRREV(ExecuteObject *pEo) noexcept { instr(pEo, true); }

void COMMAND_REPLACE(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  std::optional<Bytes> b = c.string();
  std::optional<Bytes> s = c.string();
  std::optional<Bytes> rp = c.string();
  std::optional<int64_t> count = c.optionalInteger();
  std::optional<int64_t> start = c.optionalInteger();
  if (c.failed() || !b || !s || !rp) return;
  bool fold = c.foldCase();
  // A missing count means no limit, while a negative one means that nothing is replaced.
  uint64_t limit = !count ? UINT64_MAX : (*count < 0 ? 0 : static_cast<uint64_t>(*count));
  // A missing, zero or negative start means the first byte.
  uint64_t st = start && *start > 0 ? static_cast<uint64_t>(*start) : 1;
  // Counting comes first so that the result can be allocated once at its exact size. The write
  // gets n in place of the limit, and must use the same start and case folding as the count, or
  // its output would not match the allocation.
  uint64_t n = stringlib_ReplaceCount(b->data(), b->size(), s->data(), s->size(), st, limit, fold);
  uint64_t length = stringlib_ReplaceLength(b->size(), s->size(), rp->size(), n);
  // The largest value marks a length that cannot be represented.
  if (length == UINT64_MAX) {
    c.fail(OV_ERR_NO_MEMORY);
    return;
  }
  if (Variable *r = c.returnString(length))
    stringlib_ReplaceWrite(r->Value.Bytes, b->data(), b->size(), s->data(), s->size(), rp->data(), rp->size(), st, n,
                           fold);
}

void COMMAND_MID(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  std::optional<Bytes> s = c.string();
  std::optional<int64_t> start = c.integer();
  std::optional<int64_t> length = c.optionalInteger();
  if (c.failed() || !s) return;
  uint64_t off, count;
  // The flags keep a missing start or length apart from a given 0, for which value_or alone would
  // yield the same number.
  stringlib_MidRange(s->size(), start.has_value(), start.value_or(0), length.has_value(), length.value_or(0), &off,
                     &count);
  c.returnBytes(s->data() + off, count);
}

void COMMAND_LEFT(ExecuteObject *pEo) noexcept { left_right(pEo, false); }
void COMMAND_RIGHT(ExecuteObject *pEo) noexcept { left_right(pEo, true); }

void COMMAND_SPACE(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  repeat(c, c.integer().value_or(0), ' ');
}

void COMMAND_STRING(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  int64_t n = c.integer().value_or(0);
  // Fetched without conversion, because the type decides the meaning: a string supplies its first
  // byte, anything else a byte code.
  Variable *ch = c.value();
  unsigned char byte = 0;
  if (ch && ch->Type == VTYPE_STRING) {
    if (ch->Size == 0) n = 0;  // copies of an empty string are empty
    else byte = ch->Value.Bytes[0];
  } else if (ch) {
    // The cast keeps the low eight bits, so 65 and 321 both repeat "A".
    byte = static_cast<unsigned char>(c.integerFrom(ch).value_or(0));
  }
  repeat(c, n, byte);
}

void COMMAND_CHR(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  // Only the low eight bits count: 321 gives "A" and -1 gives byte 255. An undef argument gives a
  // zero byte, not undef.
  unsigned char byte = static_cast<unsigned char>(c.integer().value_or(0));
  c.returnBytes(&byte, 1);
}

void COMMAND_ASC(ExecuteObject *pEo) noexcept {
  string_function(pEo, [](Call &c, Bytes s) {
    // An empty string has no first byte, so the result stays undef and cannot be confused with the
    // 0 of a zero byte.
    if (!s.empty()) c.returnLong(s[0]);
  });
}

void COMMAND_STRREVERSE(ExecuteObject *pEo) noexcept {
  string_function(pEo, [](Call &c, Bytes s) {
    // Works byte by byte, so the bytes of a multibyte character are reversed too.
    const uint64_t n = s.size();
    if (Variable *r = c.returnString(n))
      for (uint64_t i = 0; i < n; i++) r->Value.Bytes[i] = s[n - 1 - i];
  });
}

void COMMAND_STR(ExecuteObject *pEo) noexcept {
  string_function(pEo, [](Call &c, Bytes s) { c.returnBytes(s); });
}

void COMMAND_HEX(ExecuteObject *pEo) noexcept {
  long_function(pEo, [](Call &c, int64_t v) {
    char buf[24];
    c.returnBytes(buf, stringlib_Hex(v, buf));
  });
}

void COMMAND_OCT(ExecuteObject *pEo) noexcept {
  long_function(pEo, [](Call &c, int64_t v) {
    // A 64-bit value has at most 22 octal digits, which fit here; the text is passed on by length
    // and needs no terminator.
    char buf[24];
    c.returnBytes(buf, stringlib_Oct(v, buf));
  });
}

void COMMAND_CHOMP(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  Bytes s = c.text();  // undef gives the empty string
  // Removes a single newline: two at the end leave one, and a carriage return before it stays.
  if (!s.empty() && s.back() == '\n') s = s.first(s.size() - 1);
  c.returnBytes(s);
}

void COMMAND_JOIN(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  Bytes sep = c.text();
  // The value arguments: count them first, so that a single one may be an array.
  const uint64_t count = c.args().remaining();
  if (c.failed()) return;
  if (count == 0) {
    // With no values the result is an empty string rather than undef.
    c.returnBytes(sep.data(), 0);
  } else if (count == 1) {
    Variable *v = c.followed(1);
    if (v && v->Type == VTYPE_ARRAY) {
      // Both bounds are inclusive, so an array from 2 to 4 has 3 elements.
      uint64_t n = static_cast<uint64_t>(v->HighBound - v->LowBound + 1);
      PointerBlock block(pEo, n);
      // An array without elements needs no block, so a null pointer is an error only when n is not
      // 0.
      if (n && !block.get()) c.fail(OV_ERR_NO_MEMORY);
      // The element pointers are copied out because join_values overwrites its entries; working on
      // the array directly would replace the program's own elements.
      for (uint64_t i = 0; !c.failed() && i < n; i++) block.get()[i] = memory_SelfOrRealUndef(v->Value.Elements[i]);
      join_values(c, block.get(), n, sep);
    } else {
      join_values(c, &v, 1, sep);
    }
  } else {
    PointerBlock block(pEo, count);
    if (!block.get()) c.fail(OV_ERR_NO_MEMORY);
    // One scan decides whether the values must be copied, so many arguments stay linear.
    const bool code = c.args().laterMayRunCode();
    for (uint64_t i = 0; !c.failed() && i < count; i++) block.get()[i] = c.kept(c.value(), code);
    join_values(c, block.get(), count, sep);
  }
}

void COMMAND_SPLITA(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  // Both texts are still read after leftValue has evaluated the target, so they are kept as copies
  // that this evaluation cannot change.
  Bytes t = c.text(Call::Keep::Always);
  Bytes s = c.text(Call::Keep::Always);
  Variable **slot = c.leftValue();
  Variable *a = nullptr;
  if (!c.failed() && !t.empty() && s.empty()) {
    a = bytes_array(c, t);
  } else if (!c.failed() && !t.empty()) {
    // ArraySize has to agree with the number of pieces Next delivers, since the loop below stores
    // by a running index without checking the bounds.
    a = new_array(c, StringSplitter::ArraySize(t.data(), t.size(), s.data(), s.size()));
    StringSplitter split(t.data(), t.size(), s.data(), s.size());
    uint64_t off, count, i = 0;
    while (a && !c.failed() && split.Next(&off, &count))
      if (!(a->Value.Elements[i++] = element_string(pEo, t.data() + off, count))) c.fail(OV_ERR_NO_MEMORY);
  }
  // The target is assigned only after the splitting, and an empty text leaves [a] null, which
  // makes the target undef.
  c.store(slot, a);
}

void COMMAND_SPLITAQ(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  Bytes t = c.text(Call::Keep::Always);
  Bytes s = c.text(Call::Keep::Always);
  Bytes q = c.text(Call::Keep::Always);
  Variable **slot = c.leftValue();
  Variable *a = nullptr;
  if (!c.failed() && !t.empty() && s.empty()) {
    a = bytes_array(c, t);
  } else if (!c.failed() && !t.empty()) {
    // The first pass has no array and no scratch buffer and only counts the pieces.
    QuotedSink count{pEo, nullptr, nullptr};
    stringlib_SplitQuoted(t.data(), t.size(), s.data(), s.size(), q.data(), q.size(), count);
    a = new_array(c, count.pieces);
    // One buffer of the text's size serves all pieces, as EndPiece copies each one out before the
    // next begins.
    auto *scratch = static_cast<unsigned char *>(alloc_Alloc(t.size(), args_WorkSegment(pEo)));
    if (!scratch) c.fail(OV_ERR_NO_MEMORY);
    if (a && !c.failed()) {
      QuotedSink fill{pEo, a, scratch};
      stringlib_SplitQuoted(t.data(), t.size(), s.data(), s.size(), q.data(), q.size(), fill);
      if (fill.failed) c.fail(OV_ERR_NO_MEMORY);
    }
    // Reached on failure as well, and given the same segment as the allocation.
    if (scratch) alloc_Free(scratch, args_WorkSegment(pEo));
  }
  c.store(slot, a);
}

void COMMAND_SPLIT(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  Bytes t = c.text(Call::Keep::Always);
  Bytes s = c.text(Call::Keep::Always);
  ArgCursor targets = c.list(c.next());  // the expression list of the targets
  if (c.failed()) return;
  const uint64_t tl = t.size(), sl = s.size();
  // With an empty separator the splitter is not advanced at all; the loop then walks the text
  // through [pos].
  StringSplitter split(t.data(), tl, s.data(), sl ? sl : 1);
  uint64_t pos = 0;  // with an empty separator: the next byte
  while (!c.failed() && targets.more()) {
    uint64_t expr = targets.next();
    // Must be asked after next(), when the current target no longer counts as one still to come.
    bool last = !targets.more();
    Variable *v = nullptr;
    if (!tl) {
      // every target becomes undef
    } else if (!sl) {
      // Each target takes one byte and the last takes the rest: "abcd" into three targets gives
      // "a", "b" and "cd". With "ab" the third finds nothing left and becomes undef.
      if (pos < tl) v = memory_NewMortalString(pEo->Memory, last ? tl - pos : 1, c.mortals());
      if (pos < tl && !v) c.fail(OV_ERR_NO_MEMORY);
      if (v) {
        std::memcpy(v->Value.Bytes, t.data() + pos, v->Size);
        pos += v->Size;
      }
    } else if (!split.AtEnd()) {
      uint64_t off = split.Position(), count = 0;
      // The last target takes everything up to RestEnd instead of a single piece.
      if (last) count = split.RestEnd() - off;
      else split.Next(&off, &count);
      // A piece of length 0 still gets a string record, so an empty piece differs from a target
      // for which no text was left.
      if (!(v = memory_NewMortalString(pEo->Memory, count, c.mortals()))) c.fail(OV_ERR_NO_MEMORY);
      else if (count) std::memcpy(v->Value.Bytes, t.data() + off, count);
    }
    // Targets are assigned one by one, so those before an error keep their new values.
    c.store(c.leftValueOf(expr), v);
  }
}

}  // extern "C"
