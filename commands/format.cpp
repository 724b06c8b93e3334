// The FORMAT function. Opcode: FORMAT. No per-run state, no finish function; the engine of
// specifications and number pictures is in formatlib.cpp.
#include "commands/call.h"
#include "commands/formatlib.h"
#include "orvela/report.h"
#include "syntax/vocab_commands.h"

namespace {

// The evaluated values, converted as each specification asks.
class VariableArgs final : public FormatArgs {
 public:
  VariableArgs(Call &c, Variable **values, uint64_t count) noexcept : c_(c), values_(values), count_(count) {}
  int NextLong(int64_t *v) noexcept override {
    if (next_ >= count_) return OV_ERR_MODULE_FEW_ARGS;
    *v = c_.integerFrom(values_[next_++]).value_or(0);
    return c_.error();
  }
  int NextDouble(double *v) noexcept override {
    if (next_ >= count_) return OV_ERR_MODULE_FEW_ARGS;
    *v = c_.realFrom(values_[next_++]).value_or(0);
    return c_.error();
  }
  int NextString(const char **p, uint64_t *n) noexcept override {
    if (next_ >= count_) return OV_ERR_MODULE_FEW_ARGS;
    Bytes s = c_.textFrom(values_[next_++]);
    *p = reinterpret_cast<const char *>(s.data());
    *n = s.size();
    return c_.error();
  }

 private:
  Call &c_;
  Variable **values_;
  uint64_t count_;
  uint64_t next_ = 0;
};

}  // namespace

extern "C" void COMMAND_FORMAT(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  Bytes f = c.text(Call::Keep::Always);  // undef is the empty text
  const uint64_t count = c.args().remaining();
  PointerBlock block(pEo, count);
  if (count && !block.get()) c.fail(OV_ERR_NO_MEMORY);
  c.restInto(block.get(), count);
  if (c.failed()) return;
  VariableArgs values(c, block.get(), count);
  FormatBuffer out(args_WorkSegment(pEo));
  c.fail(formatlib_Format(reinterpret_cast<const char *>(f.data()), f.size(), values, out));
  c.returnBytes(out.Data(), out.Size());  // nothing once failed
}
