// The FORMAT function. Opcode: FORMAT. No per-run state, no finish function; the engine of
// specifications and number pictures is in formatlib.cpp.
#include "commands/formatlib.h"
#include "commands/string_cmd.h"
#include "orvela/report.h"
#include "syntax/vocab_commands.h"

using namespace cmdlib;

namespace {

// The evaluated values, converted as each specification asks.
class VariableArgs final : public FormatArgs {
 public:
  VariableArgs(ExecuteObject *pEo, Mortals &m, Variable **values, uint64_t count) noexcept
      : eo_(pEo), m_(m), values_(values), count_(count) {}
  int NextLong(int64_t *v) noexcept override {
    if (next_ >= count_) return OV_ERR_MODULE_FEW_ARGS;
    int err = 0;
    LongOf(eo_, values_[next_++], m_, &err, v);
    return err;
  }
  int NextDouble(double *v) noexcept override {
    if (next_ >= count_) return OV_ERR_MODULE_FEW_ARGS;
    int err = 0;
    DoubleOf(eo_, values_[next_++], m_, &err, v);
    return err;
  }
  int NextString(const char **p, uint64_t *n) noexcept override {
    if (next_ >= count_) return OV_ERR_MODULE_FEW_ARGS;
    int err = 0;
    const unsigned char *s;
    StringOf(eo_, values_[next_++], m_, &err, &s, n);
    *p = reinterpret_cast<const char *>(s);
    return err;
  }

 private:
  ExecuteObject *eo_;
  Mortals &m_;
  Variable **values_;
  uint64_t count_;
  uint64_t next_ = 0;
};

}  // namespace

extern "C" void COMMAND_FORMAT(ExecuteObject *pEo) noexcept {
  MortalList *result = pEo->OpMortals;
  Mortals m(pEo);
  FunctionArgs args(pEo);
  int err = 0;
  const unsigned char *f;
  uint64_t fl;
  EvalString(pEo, args.Next(), m, &err, &f, &fl, true);  // undef is the empty text
  uint64_t count = CountRest(args);
  PointerBlock block(pEo, count);
  if (!err && count && !block.get()) err = OV_ERR_NO_MEMORY;
  EvalRest(pEo, args, m, &err, block.get(), count);
  Variable *r = nullptr;
  if (!err) {
    VariableArgs values(pEo, m, block.get(), count);
    FormatBuffer out(args_WorkSegment(pEo));
    err = formatlib_Format(reinterpret_cast<const char *>(f), fl, values, out);
    if (!err) r = NewString(pEo, result, out.Data(), out.Size(), &err);
  }
  Finish(pEo, r, err);
}
