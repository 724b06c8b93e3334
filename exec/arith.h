// The arithmetic rules shared by the operators, the assignment statements and the numeric fast
// path: what a long or double result is, the bounds of a long, and the "raisematherror" bits.
#pragma once

#include <cmath>
#include <cstdint>

#include "orvela/execute.h"

namespace arith {

constexpr double kTwo63 = 9223372036854775808.0;

// What an operator computed from its operands: the value, undef, an error or a division by zero
// (which is an error or undef as "raisematherror" says).
struct Outcome {
  enum Kind { Long, Double, Undef, Error, DivZero } kind = Undef;
  VariableValue value{};
  int error = 0;

  void setLong(int64_t v) {
    kind = Long;
    value.Long = v;
  }
  void setDouble(double d) {
    kind = Double;
    value.Double = d;
  }
  // A double result: a long when it is integral and its magnitude below 2^63.
  void setNumber(double d) {
    if (d == std::floor(d) && std::fabs(d) < kTwo63)
      setLong(static_cast<int64_t>(d));
    else
      setDouble(d);
  }
  void setBool(bool b) { setLong(b ? -1 : 0); }
  void undef() { kind = Undef; }
  void fail(int code) {
    kind = Error;
    error = code;
  }
  void divisionByZero() { kind = DivZero; }
};

// The bits of option "raisematherror"; the option is created with value 0 when it is missing.
int64_t mathErrorBits(ExecuteObject *pEo);

enum class Arith { Add, Sub, Mul, Div, IDiv, Mod };
enum class Cmp { Eq, Ne, Lt, Le, Gt, Ge };
enum class Bits { And, Or, Xor };

// The value of +x or -x; [x] is not undef.
void unaryCore(ExecuteObject *pEo, bool negate, Variable *x, Outcome &out);
// The value of x op y; neither is undef.
void arithmeticCore(ExecuteObject *pEo, Arith op, Variable *x, Variable *y, Outcome &out);
// x^y; neither is undef. Some powers are undef.
void powerCore(ExecuteObject *pEo, Variable *x, Variable *y, Outcome &out);
// x op y for two values that are not undef; strings are compared on [mine].
void compareCore(ExecuteObject *pEo, Cmp op, Variable *x, Variable *y, MortalList *mine, Outcome &out);
int64_t bitwiseCore(ExecuteObject *pEo, Bits op, Variable *x, Variable *y);

} // namespace arith
