// Binary packing: the PACK function, the UNPACK statement, and the classic conversion functions
// that only extension modules define. Opcodes: PACK UNPACK BIN CVD CVI CVL CVS MKD MKI MKL MKS.
// No per-run state, no finish function; the field layouts are in packlib.cpp.
#include <cstring>

#include "commands/call.h"
#include "commands/packlib.h"
#include "syntax/vocab_commands.h"
#include "orvela/report.h"

namespace {

void not_implemented(ExecuteObject *pEo) { Call(pEo).fail(OV_ERR_NOT_IMPLEMENTED); }

// A fresh mortal variable holding what unpack read; none for undef.
Variable *unpacked(Call &c, const UnpackResult &r) {
  MemoryObject *memory = c.memory();
  Variable *v = nullptr;
  switch (r.kind) {
    case PackValue::String:
      if ((v = memory_NewMortalString(memory, r.length, c.mortals()))) {
        if (r.available) std::memcpy(v->Value.Bytes, r.bytes, r.available);
        if (r.length > r.available) std::memset(v->Value.Bytes + r.available, 0, r.length - r.available);
      }
      break;
    case PackValue::Integer:
      if ((v = memory_NewMortalLong(memory, c.mortals()))) v->Value.Long = r.integer;
      break;
    case PackValue::Real:
      if ((v = memory_NewMortalDouble(memory, c.mortals()))) v->Value.Double = r.real;
      break;
    case PackValue::None:
      return nullptr;
  }
  if (!v) c.fail(OV_ERR_NO_MEMORY);
  return v;
}

}  // namespace

extern "C" {

void COMMAND_PACK(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  Bytes format = c.text(Call::Keep::Always);
  const uint64_t count = c.args().remaining();
  PointerBlock block(pEo, count);
  if (count && !block.get()) c.fail(OV_ERR_NO_MEMORY);
  c.restInto(block.get(), count);
  if (c.failed()) return;
  const char *fmt = reinterpret_cast<const char *>(format.data());
  const uint64_t fl = format.size();
  Variable **values = block.get();

  // First pass: each value converted to the kind its field needs, and the output length.
  uint64_t pos = 0, next = 0, total = 0;
  PackField field;
  while (!c.failed() && pack_NextField(fmt, fl, &pos, &field)) {
    PackValue kind = pack_ValueKind(field);
    Variable *v = nullptr;
    if (kind != PackValue::None && next < count) {
      v = values[next];
      if (kind == PackValue::String) v = v ? execute_Convert2String(pEo, v, c.mortals()) : nullptr;
      else if (kind == PackValue::Integer) v = v ? execute_Convert2LongS(pEo, v, c.mortals()) : nullptr;
      else v = v ? execute_Convert2DoubleS(pEo, v, c.mortals()) : nullptr;
      if (values[next] && !v) c.fail(OV_ERR_NO_MEMORY);
      values[next++] = v;
    }
    bool str = kind == PackValue::String && v;
    uint64_t add = pack_FieldLength(field, str ? v->Value.Bytes : nullptr, str ? v->Size : 0);
    total = add > UINT64_MAX - total ? UINT64_MAX : total + add;
  }
  if (total == UINT64_MAX) c.fail(OV_ERR_NO_MEMORY);
  Variable *r = c.returnString(total);
  // Second pass: the fields; missing values are the empty string, 0 or the real 0.
  if (r) {
    unsigned char *out = r->Value.Bytes;
    pos = next = 0;
    while (pack_NextField(fmt, fl, &pos, &field)) {
      PackValue kind = pack_ValueKind(field);
      Variable *v = kind != PackValue::None && next < count ? values[next++] : nullptr;
      const unsigned char *s = nullptr;
      uint64_t sl = 0;
      int64_t i = 0;
      double d = 0;
      if (v && kind == PackValue::String) {
        s = v->Value.Bytes;
        sl = v->Size;
      } else if (v && kind == PackValue::Integer) {
        i = v->Value.Long;
      } else if (v && kind == PackValue::Real) {
        d = v->Value.Double;
      }
      out = pack_WriteField(out, field, s, sl, i, d);
    }
  }
}

void COMMAND_UNPACK(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  std::optional<Bytes> data = c.string(Call::Keep::Always);
  std::optional<Bytes> format = c.string(Call::Keep::Always);
  ArgCursor targets = c.list(c.next());  // the expression list of the targets
  if (!c.failed() && data && format) {
    const char *fmt = reinterpret_cast<const char *>(format->data());
    uint64_t pos = 0, dpos = 0;
    PackField field;
    while (!c.failed() && pack_NextField(fmt, format->size(), &pos, &field)) {
      UnpackResult got;
      unpack_ReadField(data->data(), data->size(), &dpos, field, &got);
      if (!got.target || !targets.more()) continue;  // without targets the fields still move on
      Variable **slot = c.leftValueOf(targets.next());
      Variable *v = c.failed() ? nullptr : unpacked(c, got);
      c.store(slot, v);
    }
  }
  // Targets that received no field become undef.
  while (!c.failed() && targets.more()) c.store(c.leftValueOf(targets.next()), nullptr);
}

void COMMAND_BIN(ExecuteObject *pEo) noexcept { not_implemented(pEo); }
void COMMAND_CVD(ExecuteObject *pEo) noexcept { not_implemented(pEo); }
void COMMAND_CVI(ExecuteObject *pEo) noexcept { not_implemented(pEo); }
void COMMAND_CVL(ExecuteObject *pEo) noexcept { not_implemented(pEo); }
void COMMAND_CVS(ExecuteObject *pEo) noexcept { not_implemented(pEo); }
void COMMAND_MKD(ExecuteObject *pEo) noexcept { not_implemented(pEo); }
void COMMAND_MKI(ExecuteObject *pEo) noexcept { not_implemented(pEo); }
void COMMAND_MKL(ExecuteObject *pEo) noexcept { not_implemented(pEo); }
void COMMAND_MKS(ExecuteObject *pEo) noexcept { not_implemented(pEo); }

}  // extern "C"
