// Value conversion: the numeric-string grammar, conversions to long, double, string and the
// natural numeric form, and the integral-value tests.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "orvela/execute.h"
#include "exec/memory_inline.h"
#include "exec/eval_internal.h"

namespace {

constexpr double kTwo63 = 9223372036854775808.0;

// A double truncated toward zero; outside the range of a long the nearest long (so that a huge
// count or index stays huge instead of turning negative), NaN the most negative long.
int64_t truncate(double d) {
  if (std::isnan(d)) return INT64_MIN;
  if (d >= kTwo63) return INT64_MAX;
  if (d < -kTwo63) return INT64_MIN;
  return static_cast<int64_t>(d);
}

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// 10^n by repeated squaring; the reciprocal for negative n.
double powerOfTen(int64_t n) {
  const bool negative = n < 0;
  uint64_t e = negative ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  double result = 1.0, base = 10.0;
  while (e) {
    if (e & 1) result *= base;
    e >>= 1;
    if (e) base *= base;
  }
  return negative ? 1.0 / result : result;
}

// One reading of a numeric string by the grammar.
struct Number {
  bool negative = false;
  bool digits = false;         // any digit in the integer part or the fraction
  uint64_t integer = 0;        // integer part, accumulated with wrap-around
  double integerDouble = 0.0;  // the same as a double
  uint64_t integerDigits = 0;  // digits of the integer part
  uint64_t trailingZeros = 0;  // zero digits at the end of the integer part
  bool fraction = false;       // a "." followed by at least one digit
  double fractionDigits = 0.0; // the fraction digits read as an integer
  uint64_t fractionCount = 0;
  uint64_t lastNonZeroFraction = 0; // position (from 1) of the last non-zero fraction digit, 0 none
  bool exponent = false;
  int64_t exponentValue = 0;
  bool onlyDigits = false; // digits after the optional sign, then the end of the string
  bool stoppedAtOther = false; // the integer digits were followed by a character other than . e E

  double value() const {
    double v = integerDouble;
    if (fraction) v += fractionDigits / powerOfTen(static_cast<int64_t>(fractionCount));
    if (exponent) v *= powerOfTen(exponentValue);
    return negative ? -v : v;
  }
  int64_t longValue() const {
    if (!fraction && !exponent) return static_cast<int64_t>(negative ? 0 - integer : integer);
    return truncate(value());
  }
};

Number parse(const unsigned char *s, uint64_t n) {
  Number r;
  uint64_t i = 0;
  while (i < n && isSpace(s[i])) ++i;
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    r.negative = s[i] == '-';
    ++i;
  }
  while (i < n && isDigit(s[i])) {
    const unsigned d = s[i] - '0';
    r.integer = r.integer * 10 + d;
    r.integerDouble = r.integerDouble * 10.0 + d;
    r.trailingZeros = d == 0 ? r.trailingZeros + 1 : 0;
    ++r.integerDigits;
    ++i;
  }
  r.digits = r.integerDigits > 0;
  if (i == n) {
    r.onlyDigits = true;
    return r;
  }
  if (s[i] != '.' && s[i] != 'e' && s[i] != 'E') {
    r.stoppedAtOther = r.integerDigits > 0;
    return r;
  }
  if (s[i] == '.') {
    ++i;
    if (i < n && isDigit(s[i])) {
      r.fraction = true;
      r.digits = true;
      while (i < n && isDigit(s[i])) {
        const unsigned d = s[i] - '0';
        ++r.fractionCount;
        if (r.fractionCount <= 400) r.fractionDigits = r.fractionDigits * 10.0 + d;
        else r.fractionCount = 400; // further digits no longer change the double
        if (d) r.lastNonZeroFraction = r.fractionCount;
        ++i;
      }
    }
  }
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    r.exponent = true;
    ++i;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
      negative = s[i] == '-';
      ++i;
    }
    int64_t e = 0;
    while (i < n && isDigit(s[i])) {
      if (e < 100000) e = e * 10 + (s[i] - '0'); // beyond this the power is 0 or infinite anyway
      ++i;
    }
    r.exponentValue = negative ? -e : e;
  }
  return r;
}

Number parseVariable(const Variable *p) { return parse(p->Value.Bytes, p->Size); }

// The value an argument stands for: the first element of an array, repeatedly, references
// followed. None for undef (and for a chain of references longer than [limit]).
Variable *valueOf(ExecuteObject *pEo, Variable *p) {
  const int64_t limit = pEo && pEo->Memory ? pEo->Memory->MaxDereference : MEMORY_DEFAULT_MAXDEREF;
  int64_t steps = 0;
  while (p) {
    if (p->Type == VTYPE_ARRAY) {
      p = p->HighBound >= p->LowBound ? p->Value.Elements[0] : nullptr;
    } else if (p->Type == VTYPE_REF) {
      if (++steps > limit) return nullptr;
      p = *p->Value.Target;
    } else {
      break;
    }
  }
  if (p && p->Type == VTYPE_UNDEF) return nullptr;
  return p;
}

Variable *newLong(ExecuteObject *pEo, MortalList *list, int64_t v) {
  Variable *r = mem::newMortalLong(pEo->Memory, list);
  if (r) r->Value.Long = v;
  return r;
}

Variable *newDouble(ExecuteObject *pEo, MortalList *list, double v) {
  Variable *r = mem::newMortalDouble(pEo->Memory, list);
  if (r) r->Value.Double = v;
  return r;
}

Variable *newText(ExecuteObject *pEo, MortalList *list, const char *text, size_t n) {
  Variable *r = memory_NewMortalString(pEo->Memory, n, list);
  if (r && n) std::memcpy(r->Value.Bytes, text, n);
  return r;
}

// The digits of 0 to 99, two by two.
constexpr struct DigitPairs {
  char text[200];
  constexpr DigitPairs() : text() {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
} kDigitPairs;

// The "%ld" text of [v] into [buffer] (at least 21 bytes); returns its length.
int formatLong(int64_t v, char *buffer) {
  char digits[24];
  int n = sizeof digits;
  uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  for (; m >= 100; m /= 100) {
    n -= 2;
    std::memcpy(digits + n, kDigitPairs.text + 2 * (m % 100), 2);
  }
  if (m >= 10) {
    n -= 2;
    std::memcpy(digits + n, kDigitPairs.text + 2 * m, 2);
  } else {
    digits[--n] = static_cast<char>('0' + m);
  }
  int k = 0;
  if (v < 0) buffer[k++] = '-';
  std::memcpy(buffer + k, digits + n, sizeof digits - n);
  return k + static_cast<int>(sizeof digits) - n;
}

bool fitsLong(bool negative, double magnitude) { return negative ? magnitude <= kTwo63 : magnitude < kTwo63; }

} // namespace

extern "C" {

OV_API int64_t execute_GetLongValue(ExecuteObject *pEo, Variable *pVar) noexcept {
  Variable *p = valueOf(pEo, pVar);
  if (!p) return 0;
  switch (p->Type) {
    case VTYPE_LONG: return p->Value.Long;
    case VTYPE_DOUBLE: return truncate(p->Value.Double);
    case VTYPE_STRING: return parseVariable(p).longValue();
    default: return 0;
  }
}

OV_API double execute_GetDoubleValue(ExecuteObject *pEo, Variable *pVar) noexcept {
  Variable *p = valueOf(pEo, pVar);
  if (!p) return 0.0;
  switch (p->Type) {
    case VTYPE_LONG: return static_cast<double>(p->Value.Long);
    case VTYPE_DOUBLE: return p->Value.Double;
    case VTYPE_STRING: return parseVariable(p).value();
    default: return 0.0;
  }
}

OV_API int execute_IsStringInteger(Variable *pVar) noexcept {
  if (!pVar || pVar->Type != VTYPE_STRING) return 0;
  const Number r = parseVariable(pVar);
  if (!r.digits && !r.exponent) return 1; // white space, a lone sign, or no number at all
  if (r.onlyDigits || r.stoppedAtOther || (!r.fraction && !r.exponent)) {
    // An integer: it must fit a long (2^63 only with a minus sign).
    if (r.integerDigits > 19) {
      // leading zeros do not count
      uint64_t significant = r.integerDigits;
      const unsigned char *s = pVar->Value.Bytes;
      uint64_t i = 0;
      while (i < pVar->Size && (isSpace(s[i]) || s[i] == '+' || s[i] == '-')) ++i;
      while (significant > 1 && s[i] == '0') {
        ++i;
        --significant;
      }
      if (significant > 19) return 0;
    }
    if (r.integer > static_cast<uint64_t>(INT64_MAX)) return r.negative && r.integer == (uint64_t{1} << 63) ? 1 : 0;
    return 1;
  }
  const int64_t e = r.exponent ? r.exponentValue : 0;
  if (r.lastNonZeroFraction && static_cast<int64_t>(r.lastNonZeroFraction) > e) return 0;
  if (e < 0 && r.integer != 0 && static_cast<int64_t>(r.trailingZeros) < -e) return 0;
  const double v = r.value();
  return fitsLong(r.negative, std::fabs(v)) ? 1 : 0;
}

OV_API int execute_IsInteger(Variable *pVar) noexcept {
  Variable *p = valueOf(nullptr, pVar);
  if (!p) return 0;
  switch (p->Type) {
    case VTYPE_LONG: return 1;
    case VTYPE_DOUBLE: {
      const double d = p->Value.Double;
      return d >= -kTwo63 && d < kTwo63 && d == static_cast<double>(truncate(d)) ? 1 : 0;
    }
    case VTYPE_STRING: return execute_IsStringInteger(p);
    default: return 0;
  }
}

OV_API Variable *execute_Convert2Long(ExecuteObject *pEo, Variable *pVar, MortalList *pMortal) noexcept {
  Variable *p = valueOf(pEo, pVar);
  if (!p) return newLong(pEo, pMortal, 0);
  switch (p->Type) {
    case VTYPE_LONG: return p;
    case VTYPE_DOUBLE:
      p->Value.Long = truncate(p->Value.Double);
      p->Type = VTYPE_LONG;
      return p;
    case VTYPE_STRING: return newLong(pEo, pMortal, parseVariable(p).longValue());
    default: return nullptr;
  }
}

OV_API Variable *execute_Convert2Double(ExecuteObject *pEo, Variable *pVar, MortalList *pMortal) noexcept {
  Variable *p = valueOf(pEo, pVar);
  if (!p) return newDouble(pEo, pMortal, 0.0);
  switch (p->Type) {
    case VTYPE_LONG:
      p->Value.Double = static_cast<double>(p->Value.Long);
      p->Type = VTYPE_DOUBLE;
      return p;
    case VTYPE_DOUBLE: return p;
    case VTYPE_STRING: return newDouble(pEo, pMortal, parseVariable(p).value());
    default: return nullptr;
  }
}

OV_API Variable *execute_Convert2String(ExecuteObject *pEo, Variable *pVar, MortalList *pMortal) noexcept {
  Variable *p = valueOf(pEo, pVar);
  if (p && p->Type == VTYPE_STRING) return p;
  char buffer[evalint::kTextRoom];
  evalint::Text text{};
  if (!evalint::textOf(pEo, p, buffer, &text)) return nullptr;
  return newText(pEo, pMortal, buffer, text.size);
}

OV_API Variable *execute_Convert2Numeric(ExecuteObject *pEo, Variable *pVar, MortalList *pMortal) noexcept {
  Variable *p = valueOf(pEo, pVar);
  if (!p) return newLong(pEo, pMortal, 0);
  switch (p->Type) {
    case VTYPE_LONG:
    case VTYPE_DOUBLE: return p;
    case VTYPE_STRING:
      return execute_IsStringInteger(p) ? execute_Convert2Long(pEo, p, pMortal) : execute_Convert2Double(pEo, p, pMortal);
    default: return nullptr;
  }
}

OV_API Variable *execute_Convert2LongS(ExecuteObject *pEo, Variable *pVar, MortalList *pMortal) noexcept {
  Variable *p = valueOf(pEo, pVar);
  if (!p) return newLong(pEo, pMortal, 0);
  switch (p->Type) {
    case VTYPE_LONG: return p;
    case VTYPE_DOUBLE: return newLong(pEo, pMortal, truncate(p->Value.Double));
    case VTYPE_STRING: return newLong(pEo, pMortal, parseVariable(p).longValue());
    default: return nullptr;
  }
}

OV_API Variable *execute_Convert2DoubleS(ExecuteObject *pEo, Variable *pVar, MortalList *pMortal) noexcept {
  Variable *p = valueOf(pEo, pVar);
  if (!p) return newDouble(pEo, pMortal, 0.0);
  switch (p->Type) {
    case VTYPE_LONG: return newDouble(pEo, pMortal, static_cast<double>(p->Value.Long));
    case VTYPE_DOUBLE: return p;
    case VTYPE_STRING: return newDouble(pEo, pMortal, parseVariable(p).value());
    default: return nullptr;
  }
}

} // extern "C"

bool evalint::textOf(ExecuteObject *pEo, Variable *v, char (&buffer)[kTextRoom], Text *text) {
  Variable *p = valueOf(pEo, v);
  int n = 0;
  if (p) {
    switch (p->Type) {
      case VTYPE_STRING: *text = Text{p->Value.Bytes, p->Size}; return true;
      case VTYPE_LONG: n = formatLong(p->Value.Long, buffer); break;
      case VTYPE_DOUBLE: n = std::snprintf(buffer, sizeof buffer, "%lf", p->Value.Double); break;
      default: return false;
    }
  }
  if (n < 0) n = 0;
  if (static_cast<size_t>(n) >= sizeof buffer) n = sizeof buffer - 1;
  *text = Text{reinterpret_cast<const unsigned char *>(buffer), static_cast<uint64_t>(n)};
  return true;
}
