// Numeric built-in functions as a table of function, argument and result (type and value), with
// the "raisematherror" bits, the type tests and array bounds.
#include "execute_fixture.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using exectest::Code;
using exectest::Machine;

// The result of evaluating [expression] of [c]: "L<n>", "D<%.17g>", "S<text>", "undef", "array" or
// "error <n>".
std::string evaluate(Code &c, uint64_t expression, const std::function<void(Machine &)> &setup = nullptr) {
  // The expression must already be in the code, since the machine is built from the finished code.
  // The program itself has no commands to run.
  c.program({0});
  Machine m(c);
  if (m.initResult) return "init failed";
  // Options and globals can be set only once the machine is initialised, and must be in place
  // before the expression is evaluated.
  if (setup) setup(m);
  int err = 0;
  Variable *v = m.eval(expression, &err, 0);
  std::string out;
  char buffer[64];
  // The error is looked at first; otherwise a failed evaluation that gives no variable would be
  // taken for undef.
  if (err) {
    out = "error " + std::to_string(err);
  } else if (!v) {
    out = "undef";
  } else if (v->Type == VTYPE_LONG) {
    out = "L" + std::to_string(v->Value.Long);
  } else if (v->Type == VTYPE_DOUBLE) {
    // Seventeen significant digits tell any two doubles apart, so comparing text is exact; 3.14
    // therefore appears as 3.1400000000000001.
    std::snprintf(buffer, sizeof buffer, "D%.17g", v->Value.Double);
    out = buffer;
  } else if (v->Type == VTYPE_STRING) {
    out = "S" + exectest::text(v);
  } else {
    out = "array";
  }
  // The mortals go last, after the value has been copied into out, because the result may be one
  // of them.
  m.releaseMortals();
  return out;
}

using Arg = std::function<uint64_t(Code &)>;
// The argument is only described here; its node is made later, when run has a Code to put it into.
Arg L(int64_t v) {
  return [v](Code &c) { return c.lng(v); };
}
Arg D(double v) {
  return [v](Code &c) { return c.dbl(v); };
}
// Only the pointer is captured, so the text must outlive the case; string literals do.
Arg S(const char *s) {
  return [s](Code &c) { return c.str(s); };
}
Arg U() {
  return [](Code &c) { return c.op(CMD_UNDEF, {}); };
}

struct Case {
  int64_t op;
  std::vector<Arg> args;
  const char *expected;
  int64_t raise; // value of option "raisematherror" (-1: not set)
};

std::string run(const Case &k) {
  Code c;
  std::vector<uint64_t> args;
  for (const auto &a : k.args) args.push_back(a(c));
  const uint64_t expression = c.op(k.op, args);
  // -1 leaves the option unset, which is a different state from setting it to 0.
  return evaluate(c, expression, [&](Machine &m) {
    if (k.raise >= 0) options_Set(&m.eo, "raisematherror", k.raise);
  });
}

// Whole results usually come back as longs, so the square root of 16 is "L4" and that of 15 a
// double, but the fraction of 3 stays "D0". Values too large for a long stay doubles, as for the
// absolute value of INT64_MIN. Halves are rounded upwards: 2.5 gives 3 and -2.5 gives -2.
TEST(Numeric, Functions) {
  // The bits of the last column are independent: 1 turns a domain error into error 3, 2 turns an
  // undefined argument into error 4. The logarithm of 0 is thus still undef with 2, and the sine
  // of undef still undef with 1.
  const Case cases[] = {
      {CMD_SIN, {L(0)}, "L0", -1},
      {CMD_COS, {L(0)}, "L1", -1},
      {CMD_SIN, {L(1)}, "D0.8414709848078965", -1},
      {CMD_EXP, {L(0)}, "L1", -1},
      {CMD_SIN, {S("0")}, "L0", -1},
      {CMD_SIN, {U()}, "undef", -1},
      {CMD_SIN, {U()}, "error 4", 2},
      {CMD_SIN, {U()}, "undef", 1},
      {CMD_LOG, {L(0)}, "undef", -1},
      {CMD_LOG, {L(-1)}, "undef", 0},
      {CMD_LOG, {L(0)}, "error 3", 1},
      {CMD_LOG, {L(0)}, "undef", 2},
      {CMD_LOG10, {L(1000)}, "L3", -1},
      {CMD_ASIN, {L(2)}, "undef", -1},
      {CMD_ASIN, {L(2)}, "error 3", 3},
      {CMD_ACOS, {L(1)}, "L0", -1},
      {CMD_COTAN, {L(0)}, "Dinf", 1},  // a division by zero in a formula is no domain error
      {CMD_POW, {L(2)}, "L100", -1},
      {CMD_RAD, {L(180)}, "D3.1415926535897931", -1},
      {CMD_ABS, {L(INT64_MIN)}, "D9.2233720368547758e+18", -1},
      {CMD_ABS, {L(INT64_MAX)}, "L9223372036854775807", -1},
      {CMD_ABS, {D(-2.5)}, "D2.5", -1},
      {CMD_ABS, {D(-3.0)}, "L3", -1},
      {CMD_ABS, {S("-7")}, "L7", -1},
      {CMD_SGN, {D(-0.5)}, "L-1", -1},
      {CMD_SGN, {D(0.0)}, "L0", -1},
      {CMD_SGN, {D(NAN)}, "L-1", -1},
      {CMD_SGN, {L(5)}, "L1", -1},
      {CMD_SQR, {L(16)}, "L4", -1},
      {CMD_SQR, {L(15)}, "D3.872983346207417", -1},
      {CMD_SQR, {D(2.25)}, "D1.5", -1},
      {CMD_SQR, {L(-4)}, "undef", -1},
      {CMD_SQR, {L(-4)}, "error 3", 1},
      {CMD_SQR, {L(INT64_MAX)}, "D3037000499.9760499", -1},
      {CMD_FIX, {D(-2.7)}, "L-2", -1},
      {CMD_INT, {D(-2.7)}, "L-3", -1},
      {CMD_INT, {D(1e300)}, "D1.0000000000000001e+300", -1},
      {CMD_FRAC, {D(2.75)}, "D0.75", -1},
      {CMD_FRAC, {D(-2.5)}, "D-0.5", -1},
      {CMD_FRAC, {L(3)}, "D0", -1},
      {CMD_ROUND, {D(2.5)}, "L3", -1},
      {CMD_ROUND, {D(-2.5)}, "L-2", -1},
      {CMD_ROUND, {D(3.14159), L(2)}, "D3.1400000000000001", -1},
      {CMD_ROUND, {D(3.14159), L(-3)}, "L3", -1},
      {CMD_ROUND, {L(7), L(2)}, "L7", -1},
      {CMD_ROUND, {U(), L(2)}, "undef", -1},
      {CMD_ODD, {L(3)}, "L-1", -1},
      {CMD_EVEN, {L(3)}, "L0", -1},
      {CMD_ODD, {S("4")}, "L0", -1},
      {CMD_ODD, {L(-3)}, "L-1", -1},
      {CMD_VAL, {S("12")}, "L12", -1},
      {CMD_VAL, {S("12.5")}, "D12.5", -1},
      {CMD_VAL, {S("1e3")}, "L1000", -1},
      {CMD_VAL, {L(7)}, "L7", -1},
      {CMD_VAL, {D(2.5)}, "D2.5", -1},
      {CMD_PI, {}, "D3.1415926000000001", -1},
      {CMD_MAXINT, {}, "L9223372036854775807", -1},
      {CMD_MININT, {}, "L-9223372036854775808", -1},
      {CMD_TRUE, {}, "L-1", -1},
      {CMD_FALSE, {}, "L0", -1},
      {CMD_UNDEF, {}, "undef", -1},
      {CMD_LBOUND, {L(5)}, "undef", -1},
      {CMD_TYPE, {U()}, "L0", -1},
      {CMD_TYPE, {S("a")}, "L1", -1},
      {CMD_TYPE, {D(1.5)}, "L2", -1},
      {CMD_TYPE, {L(1)}, "L3", -1},
      {CMD_ISNUMERIC, {S("12")}, "L0", -1},
      {CMD_ISNUMERIC, {D(1.5)}, "L-1", -1},
      {CMD_ISEMPTY, {S("")}, "L-1", -1},
      {CMD_ISEMPTY, {U()}, "L-1", 7}, // no error for the type tests
      {CMD_ISUNDEF, {U()}, "L-1", -1},
      {CMD_ISDEF, {L(0)}, "L-1", -1},
      {CMD_ISLONG, {D(1.0)}, "L0", -1},
      {CMD_ISDOUBLE, {D(1.0)}, "L-1", -1},
      {CMD_ISSTRING, {L(1)}, "L0", -1},
      {CMD_MAX, {L(1), L(2)}, "error 28", -1},
      {CMD_GCD, {L(4), L(6)}, "error 28", -1},
      {CMD_ATN, {L(1)}, "error 28", -1},
      {CMD_TAN2, {L(1), L(1)}, "error 28", -1},
  };
  for (const auto &k : cases) {
    EXPECT_EQ(run(k), k.expected) << vocab_CodeName(k.op) << " raise " << k.raise;
  }
}

TEST(Numeric, MathErrorTestCreatesTheOption) {
  Code c;
  const uint64_t expression = c.op(CMD_LOG, {c.lng(0)});
  c.program({0});
  Machine m(c);
  ASSERT_EQ(m.initResult, 0);
  EXPECT_EQ(options_GetR(&m.eo, "raisematherror"), nullptr);
  int err = 0;
  // With the option unset the domain error gives undef, yet looking the option up has created it
  // with the value 0.
  EXPECT_EQ(m.eval(expression, &err), nullptr);
  ASSERT_NE(options_GetR(&m.eo, "raisematherror"), nullptr);
  EXPECT_EQ(*options_GetR(&m.eo, "raisematherror"), 0);
}

TEST(Numeric, ArraysBoundsAndTypes) {
  // g1 an array -2..3
  auto withArray = [](Machine &m) {
    // The array goes into global 1, the variable that the expressions below read.
    Variable *a = memory_NewArray(m.eo.Memory, -2, 3);
    m.global(1) = a;
  };
  struct ArrayCase {
    int64_t op;
    const char *expected;
  } cases[] = {{CMD_LBOUND, "L-2"}, {CMD_UBOUND, "L3"}, {CMD_TYPE, "L4"}, {CMD_ISARRAY, "L-1"}, {CMD_ISDEF, "L-1"}};
  for (const auto &k : cases) {
    Code c;
    const uint64_t expression = c.op(k.op, {c.global(1)});
    EXPECT_EQ(evaluate(c, expression, withArray), k.expected) << vocab_CodeName(k.op);
  }
  Code c;
  const uint64_t expression = c.op(CMD_LBOUND, {c.global(1)});
  // Without the set-up the global is undefined, and asking for its bound gives undef and no error.
  EXPECT_EQ(evaluate(c, expression), "undef");
}

TEST(Numeric, RandomSeedsRepeat) {
  // Each call builds its own code and machine, so equal sequences can come only from the seed and
  // not from a shared generator state.
  auto sequence = [](int64_t seed) {
    Code c;
    const uint64_t rnd = c.op(CMD_RND, {});
    c.program({c.command(CMD_RANDOMIZE, {c.lng(seed)})});
    Machine m(c);
    std::vector<double> out;
    // The program has to run before the evaluations, as it holds the command that sets the seed.
    m.run();
    for (int i = 0; i < 3; ++i) {
      int err = 0;
      Variable *v = m.eval(rnd, &err);
      // -1 stands for a missing result or one of another type.
      out.push_back(v && v->Type == VTYPE_DOUBLE ? v->Value.Double : -1);
    }
    m.releaseMortals();
    return out;
  };
  const auto a = sequence(42), b = sequence(42);
  EXPECT_EQ(a, b);
  // Two sequences of -1 would also be equal, so the values are checked as well: each must be a
  // whole number, not negative, held in a double.
  for (double d : a) EXPECT_TRUE(d >= 0 && d == std::floor(d));
}

} // namespace
