// Numeric built-in functions: the one-argument mathematical family, ABS, SGN, SQR, rounding
// (FIX, INT, FRAC, ROUND), ODD and EVEN, VAL, random numbers (RND, RANDOMIZE), the numeric
// constants, array bounds and the type tests. GCD, LCM, MAX, MIN, IMAX, IMIN, ATN, TAN2 and COTAN2
// stay the not-implemented command, for modules to replace. No CommandData slot.
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "commands/call.h"
#include "orvela/options.h"
#include "orvela/report.h"
#include "exec/arith.h"
#include "syntax/vocab_commands.h"

namespace {

using arith::kTwo63;
using arith::mathErrorBits;

// The range is half-open because -2^63 is a valid int64_t while 2^63 is one past the largest. A
// NaN fails both comparisons, so callers can cast whatever passes.
bool fitsLong(double d) { return d >= -kTwo63 && d < kTwo63; }

// The family's rules for numbers, undef arguments and domain errors.

// A double that equals its floor and lies below 2^63 in magnitude becomes a long.
void normalised(Call &c, double value) {
  // The range test has to come before the cast, since casting a double outside int64_t is
  // undefined behaviour. An infinity equals its own floor but fails the magnitude test, and a NaN
  // fails the equality, so both stay doubles. EXP(0) computes 1.0 and comes back as the long 1.
  if (value == std::floor(value) && std::fabs(value) < kTwo63)
    c.returnLong(static_cast<int64_t>(value));
  else
    c.returnDouble(value);
}
// An integral double that fits a long becomes one.
void integral(Call &c, double value) {
  // Only the range is checked here, so the caller must pass a value already truncated or floored;
  // a fraction would be lost silently in the cast.
  if (fitsLong(value))
    c.returnLong(static_cast<int64_t>(value));
  else
    c.returnDouble(value);
}
// The undef argument rule: error 4 under bit 2 of "raisematherror", else undef.
void undefArgument(Call &c) {
  if (mathErrorBits(c.eo()) & OPTION_MATHERR_UNDEF) c.fail(OV_ERR_UNDEF_OPERAND);
}
// The domain rule: error 3 under bit 1 of "raisematherror", else undef.
void domainError(Call &c) {
  if (mathErrorBits(c.eo()) & OPTION_MATHERR_DIV) c.fail(OV_ERR_MATH);
}

using Formula = double (*)(double);
using Domain = bool (*)(double);

// Formulas paired with this rule never reach domainError; whatever the C library returns,
// infinities and NaN included, becomes the result.
bool everywhere(double) { return true; }
bool unitRange(double x) { return x >= -1.0 && x <= 1.0; }
bool positive(double x) { return x > 0.0; }

// The functions that read one number: undef follows the family's rule.
template <typename Body>
void numberFunction(ExecuteObject *pEo, Body body) {
  Call c(pEo);
  Variable *v = c.copy();
  // A null variable can mean an error or undef, so the error is tested first. After these two
  // checks the body can rely on a non-null argument.
  if (c.failed()) return;
  if (!v) return undefArgument(c);
  body(c, v);
}

// The one-argument mathematical family.
void mathFunction(ExecuteObject *pEo, Formula formula, Domain domain) {
  numberFunction(pEo, [pEo, formula, domain](Call &c, Variable *v) {
    const double x = execute_GetDoubleValue(pEo, v);
    // The domain is tested on the converted double before the formula runs, so LOG(0) ends in
    // domainError without calling std::log.
    if (!domain(x)) return domainError(c);
    normalised(c, formula(x));
  });
}

// The type tests: undef is no error. The argument with arrays allowed, its references followed
// and no copy.
template <typename Test>
void typeTest(ExecuteObject *pEo, Test test) {
  Call c(pEo);
  Variable *v = c.followed(1);
  // A null variable is handed to the test on purpose: it stands for undef, and ISDEF, ISUNDEF and
  // ISEMPTY decide on it. Each test must therefore accept null.
  if (!c.failed()) c.returnLong(test(v));
}

// True is -1, all bits set, so the bitwise NOT operator turns it into 0 and back. With 1 as true,
// NOT would give -2, which is still nonzero.
int64_t truth(bool b) { return b ? -1 : 0; }
int typeOf(const Variable *v) { return v ? v->Type : VTYPE_UNDEF; }

// LBOUND and UBOUND.
void bound(ExecuteObject *pEo, bool high) {
  Call c(pEo);
  Variable *v = c.followed(1);
  if (c.failed()) return;
  if (!v) return undefArgument(c);
  // A defined value that is not an array ends without a result and without an error, whatever
  // "raisematherror" says; only an undef argument follows that option.
  if (v->Type != VTYPE_ARRAY) return;
  c.returnLong(high ? v->HighBound : v->LowBound);
}

// At x = 0 the division gives an infinity rather than error 3, because the command is registered
// with no domain limit.
double cotan(double x) { return 1.0 / std::tan(x); }
double secant(double x) { return 1.0 / std::cos(x); }
double cosecant(double x) { return 1.0 / std::sin(x); }
// The result takes the sign of x: ACTAN(-1) is -pi/4, not 3pi/4. At 0 the quotient is infinite and
// std::atan brings it back to pi/2.
double actan(double x) { return std::atan(1.0 / x); }
double asecant(double x) { return std::acos(1.0 / x); }
double acosecant(double x) { return std::asin(1.0 / x); }
// This is cosh over sinh with the common factor of one half cancelled.
double hctan(double x) { return (std::exp(x) + std::exp(-x)) / (std::exp(x) - std::exp(-x)); }
double hsecant(double x) { return 2.0 / (std::exp(x) + std::exp(-x)); }
double hcosecant(double x) { return 2.0 / (std::exp(x) - std::exp(-x)); }
double power10(double x) { return std::pow(10.0, x); }
double radians(double x) { return x * 0.017453292519943295; }
// The plain wrappers from here on each fix the double overload of a <cmath> name, giving
// mathFunction an ordinary function pointer.
double sine(double x) { return std::sin(x); }
double cosine(double x) { return std::cos(x); }
double tangent(double x) { return std::tan(x); }
double arcsine(double x) { return std::asin(x); }
double arccosine(double x) { return std::acos(x); }
double arctangent(double x) { return std::atan(x); }
double hsine(double x) { return std::sinh(x); }
double hcosine(double x) { return std::cosh(x); }
double htangent(double x) { return std::tanh(x); }
double exponent(double x) { return std::exp(x); }
double logarithm(double x) { return std::log(x); }
double logarithm10(double x) { return std::log10(x); }

// A null variable selects the clock. The seed goes to the C library's single generator, which RND
// reads, so everything in the process that uses std::rand shares it. The cast to unsigned drops
// high bits: with 32-bit unsigned, 1 and 4294967297 start the same sequence.
void seed(Variable *v, ExecuteObject *pEo) {
  if (v)
    std::srand(static_cast<unsigned>(execute_GetLongValue(pEo, v)));
  else
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

} // namespace

extern "C" {

void COMMAND_SIN(ExecuteObject *pEo) noexcept { mathFunction(pEo, sine, everywhere); }
void COMMAND_COS(ExecuteObject *pEo) noexcept { mathFunction(pEo, cosine, everywhere); }
void COMMAND_TAN(ExecuteObject *pEo) noexcept { mathFunction(pEo, tangent, everywhere); }
void COMMAND_ASIN(ExecuteObject *pEo) noexcept { mathFunction(pEo, arcsine, unitRange); }
void COMMAND_ACOS(ExecuteObject *pEo) noexcept { mathFunction(pEo, arccosine, unitRange); }
void COMMAND_ATAN(ExecuteObject *pEo) noexcept { mathFunction(pEo, arctangent, everywhere); }
void COMMAND_COTAN(ExecuteObject *pEo) noexcept { mathFunction(pEo, cotan, everywhere); }
void COMMAND_SECANT(ExecuteObject *pEo) noexcept { mathFunction(pEo, secant, everywhere); }
void COMMAND_COSECANT(ExecuteObject *pEo) noexcept { mathFunction(pEo, cosecant, everywhere); }
void COMMAND_ACTAN(ExecuteObject *pEo) noexcept { mathFunction(pEo, actan, everywhere); }
void COMMAND_ASECANT(ExecuteObject *pEo) noexcept { mathFunction(pEo, asecant, everywhere); }
void COMMAND_ACOSECANT(ExecuteObject *pEo) noexcept { mathFunction(pEo, acosecant, everywhere); }
void COMMAND_HSIN(ExecuteObject *pEo) noexcept { mathFunction(pEo, hsine, everywhere); }
void COMMAND_HCOS(ExecuteObject *pEo) noexcept { mathFunction(pEo, hcosine, everywhere); }
void COMMAND_HTAN(ExecuteObject *pEo) noexcept { mathFunction(pEo, htangent, everywhere); }
void COMMAND_HCTAN(ExecuteObject *pEo) noexcept { mathFunction(pEo, hctan, everywhere); }
void COMMAND_HSECANT(ExecuteObject *pEo) noexcept { mathFunction(pEo, hsecant, everywhere); }
void COMMAND_HCOSECANT(ExecuteObject *pEo) noexcept { mathFunction(pEo, hcosecant, everywhere); }
void COMMAND_EXP(ExecuteObject *pEo) noexcept { mathFunction(pEo, exponent, everywhere); }
// Takes one argument and raises 10 to it, so POW(2) is 100; the two-operand power is the separate
// operator COMMAND_POWER.
void COMMAND_POW(ExecuteObject *pEo) noexcept { mathFunction(pEo, power10, everywhere); }
void COMMAND_LOG(ExecuteObject *pEo) noexcept { mathFunction(pEo, logarithm, positive); }
void COMMAND_LOG10(ExecuteObject *pEo) noexcept { mathFunction(pEo, logarithm10, positive); }
void COMMAND_RAD(ExecuteObject *pEo) noexcept { mathFunction(pEo, radians, everywhere); }

void COMMAND_ABS(ExecuteObject *pEo) noexcept {
  numberFunction(pEo, [pEo](Call &r, Variable *v) {
    // This path skips normalised, so a double stays a double even when its value is whole.
    if (!execute_IsInteger(v)) return r.returnDouble(std::fabs(execute_GetDoubleValue(pEo, v)));
    const int64_t n = execute_GetLongValue(pEo, v);
    // The smallest long has no positive counterpart and negating it would overflow, so its
    // magnitude 2^63 is returned as a double.
    if (n == INT64_MIN) return r.returnDouble(kTwo63);
    r.returnLong(n < 0 ? -n : n);
  });
}

void COMMAND_SGN(ExecuteObject *pEo) noexcept {
  numberFunction(pEo, [pEo](Call &r, Variable *v) {
    if (v->Type == VTYPE_LONG) return r.returnLong(v->Value.Long > 0 ? 1 : v->Value.Long < 0 ? -1 : 0);
    const double d = execute_GetDoubleValue(pEo, v);
    // Negative zero compares equal to 0 and gives 0.
    r.returnLong(d > 0 ? 1 : d == 0 ? 0 : -1); // a NaN is -1
  });
}

void COMMAND_SQR(ExecuteObject *pEo) noexcept {
  numberFunction(pEo, [pEo](Call &r, Variable *v) {
    if (execute_IsInteger(v)) {
      const int64_t n = execute_GetLongValue(pEo, v);
      if (n < 0) return domainError(r);
      const double root = std::sqrt(static_cast<double>(n));
      // For the largest long the root rounds to 3037000500, whose square is below 2^64, so the
      // unsigned product in the next test cannot wrap.
      const uint64_t nearest = static_cast<uint64_t>(std::llround(root));
      // The square is checked in integers because the double root can look whole when n is no
      // square. For n = 2^62 + 1 the conversion rounds to 2^62 and the root to 2^31, but 2^31
      // squared differs from n, so the double is returned. SQR(9) gives the long 3.
      if (nearest * nearest == static_cast<uint64_t>(n)) return r.returnLong(static_cast<int64_t>(nearest));
      return r.returnDouble(root);
    }
    const double x = execute_GetDoubleValue(pEo, v);
    if (x < 0) return domainError(r);
    r.returnDouble(std::sqrt(x));
  });
}

void COMMAND_FIX(ExecuteObject *pEo) noexcept {
  numberFunction(pEo, [pEo](Call &r, Variable *v) {
    // Returning the long directly avoids a trip through double, which would change values beyond
    // 2^53.
    if (execute_IsInteger(v)) return r.returnLong(execute_GetLongValue(pEo, v));
    // Truncation goes toward zero, so FIX(-2.5) is -2 where INT(-2.5) is -3.
    integral(r, std::trunc(execute_GetDoubleValue(pEo, v)));
  });
}

void COMMAND_INT(ExecuteObject *pEo) noexcept {
  numberFunction(pEo, [pEo](Call &r, Variable *v) {
    if (execute_IsInteger(v)) return r.returnLong(execute_GetLongValue(pEo, v));
    integral(r, std::floor(execute_GetDoubleValue(pEo, v)));
  });
}

void COMMAND_FRAC(ExecuteObject *pEo) noexcept {
  numberFunction(pEo, [pEo](Call &r, Variable *v) {
    // The result is the real 0.0, not a long, so FRAC returns a double for integers too.
    if (execute_IsInteger(v)) return r.returnDouble(0.0);
    const double x = execute_GetDoubleValue(pEo, v);
    r.returnDouble(x >= 0 ? x - std::floor(x) : x - std::floor(x) - 1);
  });
}

// ROUND(x [, decimals]): halves go toward plus infinity.
void COMMAND_ROUND(ExecuteObject *pEo) noexcept {
  numberFunction(pEo, [pEo](Call &r, Variable *v) {
    int64_t decimals = 0;
    // The second argument is evaluated before the integer shortcut below, so its errors are
    // reported even when x needs no rounding.
    if (r.more()) {
      Variable *d = r.followed();
      if (r.failed()) return;
      decimals = execute_GetLongValue(pEo, d);
      // A negative count acts as 0 instead of rounding to tens or hundreds. The upper limit bounds
      // the loop and keeps scale finite.
      if (decimals < 0) decimals = 0;
      if (decimals > 100) decimals = 100;
    }
    if (execute_IsInteger(v)) return r.returnLong(execute_GetLongValue(pEo, v));
    double scale = 1.0;
    for (int64_t i = 0; i < decimals; ++i) scale *= 10.0;
    // Adding a half and flooring sends 2.5 to 3 and -2.5 to -2. With one decimal, 1.25 becomes
    // 12.5, then 13, then 1.3.
    const double rounded = std::floor(execute_GetDoubleValue(pEo, v) * scale + 0.5) / scale;
    // A whole result becomes a long even when decimals were asked for: 2.96 to one decimal gives
    // 30 / 10, the long 3.
    if (fitsLong(rounded) && rounded == std::trunc(rounded)) return r.returnLong(static_cast<int64_t>(rounded));
    r.returnDouble(rounded);
  });
}

void COMMAND_ODD(ExecuteObject *pEo) noexcept {
  numberFunction(pEo, [pEo](Call &r, Variable *v) {
    // Testing the low bit also works for negatives: -3 & 1 is 1, whereas -3 % 2 would be -1.
    r.returnLong(truth(execute_GetLongValue(pEo, v) & 1));
  });
}

void COMMAND_EVEN(ExecuteObject *pEo) noexcept {
  numberFunction(pEo, [pEo](Call &r, Variable *v) {
    r.returnLong(truth(!(execute_GetLongValue(pEo, v) & 1)));
  });
}

void COMMAND_VAL(ExecuteObject *pEo) noexcept {
  numberFunction(pEo, [pEo](Call &r, Variable *v) {
    if (v->Type != VTYPE_STRING) {
      // A value that is not a string is returned with its type unchanged, duplicated into the
      // result list because the argument belongs to this call.
      Variable *copy = memory_DupVar(pEo->Memory, v, r.resultList(), r.errorWord());
      if (!r.failed()) r.result(copy);
      return;
    }
    // Integer text is read as a long first, so digits beyond the 53-bit precision of a double
    // survive.
    if (execute_IsStringInteger(v)) return r.returnLong(execute_GetLongValue(pEo, v));
    r.returnDouble(execute_GetDoubleValue(pEo, v));
  });
}

// The result is a whole number from 0 to RAND_MAX held in a double, not a fraction between 0 and
// 1.
void COMMAND_RND(ExecuteObject *pEo) noexcept { Call(pEo).returnDouble(static_cast<double>(std::rand())); }
void COMMAND_PI(ExecuteObject *pEo) noexcept { Call(pEo).returnDouble(3.1415926); }
void COMMAND_MAXINT(ExecuteObject *pEo) noexcept { Call(pEo).returnLong(INT64_MAX); }
void COMMAND_MININT(ExecuteObject *pEo) noexcept { Call(pEo).returnLong(INT64_MIN); }
void COMMAND_TRUE(ExecuteObject *pEo) noexcept { Call(pEo).returnLong(-1); }
void COMMAND_FALSE(ExecuteObject *pEo) noexcept { Call(pEo).returnLong(0); }
void COMMAND_UNDEF(ExecuteObject *pEo) noexcept { Call(pEo).returnUndef(); }

void COMMAND_LBOUND(ExecuteObject *pEo) noexcept { bound(pEo, false); }
void COMMAND_UBOUND(ExecuteObject *pEo) noexcept { bound(pEo, true); }

void COMMAND_ISARRAY(ExecuteObject *pEo) noexcept {
  typeTest(pEo, [](Variable *v) { return truth(typeOf(v) == VTYPE_ARRAY); });
}
void COMMAND_ISSTRING(ExecuteObject *pEo) noexcept {
  typeTest(pEo, [](Variable *v) { return truth(typeOf(v) == VTYPE_STRING); });
}
void COMMAND_ISLONG(ExecuteObject *pEo) noexcept {
  typeTest(pEo, [](Variable *v) { return truth(typeOf(v) == VTYPE_LONG); });
}
void COMMAND_ISDOUBLE(ExecuteObject *pEo) noexcept {
  typeTest(pEo, [](Variable *v) { return truth(typeOf(v) == VTYPE_DOUBLE); });
}
// Only the stored type counts, so a string of digits such as "12" is not numeric.
void COMMAND_ISNUMERIC(ExecuteObject *pEo) noexcept {
  typeTest(pEo, [](Variable *v) { return truth(typeOf(v) == VTYPE_LONG || typeOf(v) == VTYPE_DOUBLE); });
}
void COMMAND_ISDEF(ExecuteObject *pEo) noexcept {
  typeTest(pEo, [](Variable *v) { return truth(v != nullptr); });
}
void COMMAND_ISUNDEF(ExecuteObject *pEo) noexcept {
  typeTest(pEo, [](Variable *v) { return truth(v == nullptr); });
}
void COMMAND_ISEMPTY(ExecuteObject *pEo) noexcept {
  // The number 0 and arrays are not empty; only undef and a string of length zero are.
  typeTest(pEo, [](Variable *v) { return truth(!v || (v->Type == VTYPE_STRING && v->Size == 0)); });
}
// TYPE: 0 undef, 1 string, 2 double, 3 long, 4 array.
void COMMAND_TYPE(ExecuteObject *pEo) noexcept {
  typeTest(pEo, [](Variable *v) -> int64_t {
    // The codes seen by programs are mapped case by case, so they do not depend on the numeric
    // values of the VTYPE constants.
    switch (typeOf(v)) {
      case VTYPE_STRING: return 1;
      case VTYPE_DOUBLE: return 2;
      case VTYPE_LONG: return 3;
      case VTYPE_ARRAY: return 4;
      default: return 0;
    }
  });
}

// RANDOMIZE without an argument seeds from the time.
void COMMAND_RANDOMIZA(ExecuteObject *pEo) noexcept { seed(nullptr, pEo); }

void COMMAND_RANDOMIZE(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  Variable *v = c.followed(1);
  // An argument that evaluates to undef seeds from the clock like a missing one, while a failed
  // evaluation leaves the generator as it was.
  if (!c.failed()) seed(v, pEo);
}

} // extern "C"
