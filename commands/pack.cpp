// Binary packing: the PACK function, the UNPACK statement, and the classic conversion functions
// that only extension modules define. Opcodes: PACK UNPACK BIN CVD CVI CVL CVS MKD MKI MKL MKS.
// No per-run state, no finish function; the field layouts are in packlib.cpp.
#include <cstring>

#include "commands/packlib.h"
#include "commands/string_cmd.h"
#include "syntax/vocab_commands.h"
#include "orvela/report.h"

using namespace cmdlib;

namespace {

void not_implemented(ExecuteObject *pEo) { pEo->ErrorCode = OV_ERR_NOT_IMPLEMENTED; }

// A fresh mortal variable holding what unpack read; none for undef.
Variable *unpacked(ExecuteObject *pEo, const UnpackResult &r, Mortals &m, int *err) {
  Variable *v = nullptr;
  switch (r.kind) {
    case PackValue::String:
      if ((v = memory_NewMortalString(pEo->Memory, r.length, m.list()))) {
        if (r.available) std::memcpy(v->Value.Bytes, r.bytes, r.available);
        if (r.length > r.available) std::memset(v->Value.Bytes + r.available, 0, r.length - r.available);
      }
      break;
    case PackValue::Integer:
      if ((v = memory_NewMortalLong(pEo->Memory, m.list()))) v->Value.Long = r.integer;
      break;
    case PackValue::Real:
      if ((v = memory_NewMortalDouble(pEo->Memory, m.list()))) v->Value.Double = r.real;
      break;
    case PackValue::None:
      return nullptr;
  }
  if (!v) *err = OV_ERR_NO_MEMORY;
  return v;
}

}  // namespace

extern "C" {

void COMMAND_PACK(ExecuteObject *pEo) noexcept {
  MortalList *result = pEo->OpMortals;
  Mortals m(pEo);
  FunctionArgs args(pEo);
  int err = 0;
  const unsigned char *f;
  uint64_t fl;
  EvalString(pEo, args.Next(), m, &err, &f, &fl, true);
  uint64_t count = CountRest(args);
  PointerBlock block(pEo, count);
  if (!err && count && !block.get()) err = OV_ERR_NO_MEMORY;
  EvalRest(pEo, args, m, &err, block.get(), count);
  if (err) {
    pEo->ErrorCode = err;
    return;
  }
  const char *fmt = reinterpret_cast<const char *>(f);
  Variable **values = block.get();

  // First pass: each value converted to the kind its field needs, and the output length.
  uint64_t pos = 0, next = 0, total = 0;
  PackField field;
  while (!err && pack_NextField(fmt, fl, &pos, &field)) {
    PackValue kind = pack_ValueKind(field);
    Variable *v = nullptr;
    if (kind != PackValue::None && next < count) {
      v = values[next];
      if (kind == PackValue::String) v = v ? execute_Convert2String(pEo, v, m.list()) : nullptr;
      else if (kind == PackValue::Integer) v = v ? execute_Convert2LongS(pEo, v, m.list()) : nullptr;
      else v = v ? execute_Convert2DoubleS(pEo, v, m.list()) : nullptr;
      if (values[next] && !v) err = OV_ERR_NO_MEMORY;
      values[next++] = v;
    }
    bool str = kind == PackValue::String && v;
    uint64_t add = pack_FieldLength(field, str ? v->Value.Bytes : nullptr, str ? v->Size : 0);
    total = add > UINT64_MAX - total ? UINT64_MAX : total + add;
  }
  Variable *r = nullptr;
  if (!err) {
    r = total == UINT64_MAX ? nullptr : memory_NewMortalString(pEo->Memory, total, result);
    if (!r) err = OV_ERR_NO_MEMORY;
  }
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
  Finish(pEo, r, err);
}

void COMMAND_UNPACK(ExecuteObject *pEo) noexcept {
  Mortals m(pEo);
  StatementArgs args(pEo);
  int err = 0;
  const unsigned char *data, *f;
  uint64_t dl, fl;
  bool has_data = EvalString(pEo, args.Next(), m, &err, &data, &dl, true);
  bool has_format = EvalString(pEo, args.Next(), m, &err, &f, &fl, true);
  FunctionArgs targets(pEo, args.Next());  // the expression list of the targets
  if (!err && has_data && has_format) {
    const char *fmt = reinterpret_cast<const char *>(f);
    uint64_t pos = 0, dpos = 0;
    PackField field;
    while (!err && pack_NextField(fmt, fl, &pos, &field)) {
      UnpackResult got;
      unpack_ReadField(data, dl, &dpos, field, &got);
      if (!got.target || !targets.More()) continue;  // without targets the fields still move on
      Variable **slot = Target(pEo, targets.Next(), m, &err);
      Variable *v = err ? nullptr : unpacked(pEo, got, m, &err);
      Store(pEo, slot, v, m, &err);
    }
  }
  // Targets that received no field become undef.
  while (!err && targets.More()) {
    Variable **slot = Target(pEo, targets.Next(), m, &err);
    Store(pEo, slot, nullptr, m, &err);
  }
  if (err) pEo->ErrorCode = err;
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
