// The arithmetic rules of the operators: long results while they are integral and fit, double
// otherwise, division and power special cases, comparisons and the bitwise operators.
#include "exec/arith.h"

#include <cmath>

#include "orvela/options.h"
#include "orvela/report.h"

namespace arith {

namespace {

// The long result of a checked operation; false when it does not fit a long.
bool longResult(Arith op, int64_t a, int64_t b, int64_t *r) {
  switch (op) {
    case Arith::Add: return !__builtin_add_overflow(a, b, r);
    case Arith::Sub: return !__builtin_sub_overflow(a, b, r);
    case Arith::Mul: return !__builtin_mul_overflow(a, b, r);
    default: return false;
  }
}

double doubleResult(Arith op, double a, double b) {
  switch (op) {
    case Arith::Add: return a + b;
    case Arith::Sub: return a - b;
    case Arith::Mul: return a * b;
    default: return a / b;
  }
}

// b^n by repeated squaring on longs; false when a step overflows.
bool longPower(int64_t b, uint64_t n, int64_t *r) {
  int64_t result = 1, base = b;
  while (n) {
    if ((n & 1) && __builtin_mul_overflow(result, base, &result)) return false;
    n >>= 1;
    if (n && __builtin_mul_overflow(base, base, &base)) return false;
  }
  *r = result;
  return true;
}

double doublePower(double b, uint64_t n) {
  double result = 1.0;
  while (n) {
    if (n & 1) result *= b;
    n >>= 1;
    if (n) b *= b;
  }
  return result;
}

uint64_t magnitude(int64_t n) { return n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n); }

bool decide(Cmp op, int order) {
  switch (op) {
    case Cmp::Eq: return order == 0;
    case Cmp::Ne: return order != 0;
    case Cmp::Lt: return order < 0;
    case Cmp::Le: return order <= 0;
    case Cmp::Gt: return order > 0;
    default: return order >= 0;
  }
}

int compareBytes(const Variable *a, const Variable *b, bool fold) {
  const uint64_t n = a->Size < b->Size ? a->Size : b->Size;
  for (uint64_t i = 0; i < n; ++i) {
    int x = static_cast<signed char>(a->Value.Bytes[i]), y = static_cast<signed char>(b->Value.Bytes[i]);
    if (fold) {
      if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
      if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
    }
    if (x != y) return x - y;
  }
  return a->Size < b->Size ? -1 : a->Size > b->Size ? 1 : 0;
}

} // namespace

// The bits of option "raisematherror"; the option is created with value 0 when it is missing.
int64_t mathErrorBits(ExecuteObject *pEo) {
  int64_t *cell = options_GetR(pEo, "raisematherror");
  if (!cell) {
    if (options_Set(pEo, "raisematherror", 0)) return 0;
    cell = options_GetR(pEo, "raisematherror");
  }
  return cell ? *cell : 0;
}

// The value of +x or -x; [x] is not undef.
void unaryCore(ExecuteObject *pEo, bool negate, Variable *x, Outcome &out) {
  if (execute_IsInteger(x)) {
    const int64_t v = execute_GetLongValue(pEo, x);
    if (!negate) return out.setLong(v);
    if (v == INT64_MIN) return out.setNumber(kTwo63);
    return out.setLong(-v);
  }
  const double d = execute_GetDoubleValue(pEo, x);
  out.setNumber(negate ? -d : d);
}

// The value of x op y; neither is undef.
void arithmeticCore(ExecuteObject *pEo, Arith op, Variable *x, Variable *y, Outcome &out) {
  if (x->Type == VTYPE_LONG && y->Type == VTYPE_LONG && (op == Arith::Add || op == Arith::Sub || op == Arith::Mul)) {
    // Two longs: what the general rule below gives, without its conversions.
    const int64_t a = x->Value.Long, b = y->Value.Long;
    int64_t r = 0;
    if (longResult(op, a, b, &r)) return out.setLong(r);
    return out.setNumber(doubleResult(op, static_cast<double>(a), static_cast<double>(b)));
  }
  if (op == Arith::Mod) {
    const int64_t a = execute_GetLongValue(pEo, x), b = execute_GetLongValue(pEo, y);
    if (b == 0) return out.divisionByZero();
    return out.setLong(b == -1 ? 0 : a % b);
  }
  if (execute_IsInteger(x) && execute_IsInteger(y)) {
    const int64_t a = execute_GetLongValue(pEo, x), b = execute_GetLongValue(pEo, y);
    int64_t r = 0;
    switch (op) {
      case Arith::Div:
        if (b == 0) return out.divisionByZero();
        if (!(a == INT64_MIN && b == -1) && a % b == 0) return out.setLong(a / b);
        return out.setNumber(static_cast<double>(a) / static_cast<double>(b));
      case Arith::IDiv:
        if (b == 0) return out.divisionByZero();
        if (a == INT64_MIN && b == -1) return out.setNumber(kTwo63);
        return out.setLong(a / b);
      default:
        if (longResult(op, a, b, &r)) return out.setLong(r);
        return out.setNumber(doubleResult(op, static_cast<double>(a), static_cast<double>(b)));
    }
  }
  const double a = execute_GetDoubleValue(pEo, x), b = execute_GetDoubleValue(pEo, y);
  if ((op == Arith::Div || op == Arith::IDiv) && b == 0.0) return out.divisionByZero();
  if (op == Arith::IDiv) return out.setNumber(std::trunc(a / b));
  out.setNumber(doubleResult(op, a, b));
}

// x^y; neither is undef. Some powers are undef.
void powerCore(ExecuteObject *pEo, Variable *x, Variable *y, Outcome &out) {
  out.undef();
  if (execute_IsInteger(y)) {
    const int64_t n = execute_GetLongValue(pEo, y);
    if (execute_IsInteger(x)) {
      const int64_t b = execute_GetLongValue(pEo, x);
      if (b == 0 && n == 0) return;
      int64_t p = 0;
      if (n >= 0) {
        // An overflowing power continues in double precision instead of wrapping.
        if (longPower(b, magnitude(n), &p)) return out.setLong(p);
        return out.setNumber(doublePower(static_cast<double>(b), magnitude(n)));
      }
      if (b == 0) return out.setLong(0);
      if (b == 1) return out.setLong(1);
      if (longPower(b, magnitude(n), &p)) return out.setNumber(1.0 / static_cast<double>(p));
      return out.setNumber(1.0 / doublePower(static_cast<double>(b), magnitude(n)));
    }
    const double r = doublePower(execute_GetDoubleValue(pEo, x), magnitude(n));
    return out.setNumber(n < 0 ? 1.0 / r : r);
  }
  const double b = execute_GetDoubleValue(pEo, x), e = execute_GetDoubleValue(pEo, y);
  if (b >= 0.0) return out.setNumber(std::pow(b, e));
  // A negative base has a real power only for an odd root.
  const double root = 1.0 / e;
  if (root == std::floor(root) && std::fabs(root) < 9007199254740992.0 && std::fabs(std::fmod(root, 2.0)) == 1.0)
    return out.setNumber(-std::pow(-b, e));
}

// x op y for two values that are not undef; strings are compared on [mine].
void compareCore(ExecuteObject *pEo, Cmp op, Variable *x, Variable *y, MortalList *mine, Outcome &out) {
  int order;
  if (x->Type == VTYPE_STRING || y->Type == VTYPE_STRING) {
    Variable *sx = mine ? execute_Convert2String(pEo, x, mine) : nullptr;
    Variable *sy = mine ? execute_Convert2String(pEo, y, mine) : nullptr;
    if (!sx || !sy) return out.fail(OV_ERR_NO_MEMORY);
    order = compareBytes(sx, sy, (options_Get(pEo, "compare") & OPTION_COMPARE_CASEINSENSITIVE) != 0);
  } else if (x->Type == VTYPE_DOUBLE || y->Type == VTYPE_DOUBLE) {
    const double a = execute_GetDoubleValue(pEo, x), b = execute_GetDoubleValue(pEo, y);
    if (a != a || b != b) return out.setBool(op == Cmp::Ne); // NaN is ordered with nothing
    order = a < b ? -1 : a > b ? 1 : 0;
  } else {
    const int64_t a = execute_GetLongValue(pEo, x), b = execute_GetLongValue(pEo, y);
    order = a < b ? -1 : a > b ? 1 : 0;
  }
  out.setBool(decide(op, order));
}

int64_t bitwiseCore(ExecuteObject *pEo, Bits op, Variable *x, Variable *y) {
  const int64_t a = execute_GetLongValue(pEo, x), b = execute_GetLongValue(pEo, y);
  return op == Bits::And ? (a & b) : op == Bits::Or ? (a | b) : (a ^ b);
}

} // namespace arith
