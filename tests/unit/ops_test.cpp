// Operators, assignment statements and printing, run through hand-built code with the real
// command functions.
#include "execute_fixture.h"

#include <cmath>
#include <functional>
#include <string>

namespace {

using exectest::Code;
using exectest::Machine;
using exectest::text;

// What a value should be: undef, a long, a double or a string.
struct Want {
  // One of the VTYPE_ constants. It decides which of the fields below expectValue reads; the
  // others keep their zero or empty defaults.
  int type;
  int64_t l = 0;
  double d = 0.0;
  std::string s;
};
Want L(int64_t v) { return {VTYPE_LONG, v, 0.0, {}}; }
Want D(double v) { return {VTYPE_DOUBLE, 0, v, {}}; }
Want S(std::string v) { return {VTYPE_STRING, 0, 0.0, std::move(v)}; }
Want U() { return {VTYPE_UNDEF, 0, 0.0, {}}; }

// Undef is accepted in two forms, a null pointer or a record typed VTYPE_UNDEF; anything else
// needs an exact type match before the value is read, so a double 3.0 does not satisfy L(3). The
// ASSERT lines leave only this helper, so a caller goes on with its remaining checks after a
// mismatch.
void expectValue(const Variable *v, const Want &w) {
  if (w.type == VTYPE_UNDEF) {
    EXPECT_TRUE(!v || v->Type == VTYPE_UNDEF) << "type " << (v ? int(v->Type) : -1);
    return;
  }
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->Type, w.type);
  if (w.type == VTYPE_LONG) {
    EXPECT_EQ(v->Value.Long, w.l);
  } else if (w.type == VTYPE_DOUBLE) {
    EXPECT_DOUBLE_EQ(v->Value.Double, w.d);
  } else if (w.type == VTYPE_STRING) {
    EXPECT_EQ(text(v), w.s);
  }
}

using Build = std::function<uint64_t(Code &)>;

// One evaluation: expr adds its nodes to a fresh Code and returns the node to evaluate. When error
// is not 0 the result is not compared, so want is then only a filler, U() in these tables.
struct OpCase {
  const char *name;
  Build expr;
  Want want;
  // The cases use it as a bit mask. Bit 1 makes a division by zero fail with error 3, bit 2 makes
  // an undef operand of arithmetic or NOT fail with error 4, and bit 4 does the same for a
  // comparison. With 1 set, undef+1 still gives undef quietly; with 3 set it fails with 4. Zero
  // leaves the option unset.
  int64_t raise = 0; // option "raisematherror"
  int error = 0;
};

uint64_t bin(Code &c, int64_t op, uint64_t a, uint64_t b) { return c.op(op, {a, b}); }

TEST(Operators, Arithmetic) {
  // An integral result that fits comes back as a long even from doubles, so 2.5+0.5 is L(3), and a
  // long result that overflows becomes a double, so INT64_MAX+1 is 2^63. Integer division and
  // modulo of longs cut toward zero: -7\2 is -3 and -7%2 is -1. OR drops the fraction of 3.7 and
  // gives 12|3 = 15. The text "abc" counts as 0, so "abc"+1 is 1.
  const OpCase cases[] = {
      {"7/2", [](Code &c) { return bin(c, CMD_DIV, c.lng(7), c.lng(2)); }, D(3.5)},
      {"6/2", [](Code &c) { return bin(c, CMD_DIV, c.lng(6), c.lng(2)); }, L(3)},
      {"7\\2", [](Code &c) { return bin(c, CMD_IDIV, c.lng(7), c.lng(2)); }, L(3)},
      {"-7\\2", [](Code &c) { return bin(c, CMD_IDIV, c.lng(-7), c.lng(2)); }, L(-3)},
      {"-7.5\\2", [](Code &c) { return bin(c, CMD_IDIV, c.dbl(-7.5), c.lng(2)); }, L(-3)},
      {"-7%2", [](Code &c) { return bin(c, CMD_MOD, c.lng(-7), c.lng(2)); }, L(-1)},
      {"7.9%2", [](Code &c) { return bin(c, CMD_MOD, c.dbl(7.9), c.lng(2)); }, L(1)},
      {"min%-1", [](Code &c) { return bin(c, CMD_MOD, c.lng(INT64_MIN), c.lng(-1)); }, L(0)},
      {"2.5+0.5", [](Code &c) { return bin(c, CMD_PLUS, c.dbl(2.5), c.dbl(0.5)); }, L(3)},
      {"10/4", [](Code &c) { return bin(c, CMD_DIV, c.lng(10), c.lng(4)); }, D(2.5)},
      {"max+1", [](Code &c) { return bin(c, CMD_PLUS, c.lng(INT64_MAX), c.lng(1)); }, D(9223372036854775808.0)},
      {"min-1", [](Code &c) { return bin(c, CMD_MINUS, c.lng(INT64_MIN), c.lng(1)); }, D(-9223372036854775808.0)},
      {"big*big", [](Code &c) { return bin(c, CMD_MULT, c.lng(1LL << 40), c.lng(1LL << 40)); }, D(1208925819614629174706176.0)},
      {"min/-1", [](Code &c) { return bin(c, CMD_DIV, c.lng(INT64_MIN), c.lng(-1)); }, D(9223372036854775808.0)},
      {"\"12\"+3", [](Code &c) { return bin(c, CMD_PLUS, c.str("12"), c.lng(3)); }, L(15)},
      {"\"1.5\"*2", [](Code &c) { return bin(c, CMD_MULT, c.str("1.5"), c.lng(2)); }, L(3)},
      {"\"abc\"+1", [](Code &c) { return bin(c, CMD_PLUS, c.str("abc"), c.lng(1)); }, L(1)},
      {"-x", [](Code &c) { return c.op(CMD_MINUS, {c.lng(5)}); }, L(-5)},
      {"-min", [](Code &c) { return c.op(CMD_MINUS, {c.lng(INT64_MIN)}); }, D(9223372036854775808.0)},
      {"+\"2.0\"", [](Code &c) { return c.op(CMD_PLUS, {c.str("2.0")}); }, L(2)},
      {"-2.5", [](Code &c) { return c.op(CMD_MINUS, {c.dbl(2.5)}); }, D(-2.5)},
      {"and", [](Code &c) { return bin(c, CMD_AND, c.lng(12), c.lng(10)); }, L(8)},
      {"or", [](Code &c) { return bin(c, CMD_OR, c.lng(12), c.dbl(3.7)); }, L(15)},
      {"xor", [](Code &c) { return bin(c, CMD_XOR, c.lng(12), c.lng(10)); }, L(6)},
      {"not", [](Code &c) { return c.op(CMD_NOT, {c.lng(0)}); }, L(-1)},
      {"2^10", [](Code &c) { return bin(c, CMD_POWER, c.lng(2), c.lng(10)); }, L(1024)},
      {"2^-1", [](Code &c) { return bin(c, CMD_POWER, c.lng(2), c.lng(-1)); }, D(0.5)},
      {"0^0", [](Code &c) { return bin(c, CMD_POWER, c.lng(0), c.lng(0)); }, U()},
      {"0^-2", [](Code &c) { return bin(c, CMD_POWER, c.lng(0), c.lng(-2)); }, L(0)},
      {"1^-5", [](Code &c) { return bin(c, CMD_POWER, c.lng(1), c.lng(-5)); }, L(1)},
      {"2^64", [](Code &c) { return bin(c, CMD_POWER, c.lng(2), c.lng(64)); }, D(18446744073709551616.0)},
      {"1.5^2", [](Code &c) { return bin(c, CMD_POWER, c.dbl(1.5), c.lng(2)); }, D(2.25)},
      {"4^0.5", [](Code &c) { return bin(c, CMD_POWER, c.lng(4), c.dbl(0.5)); }, L(2)},
      {"-8^(1/3)", [](Code &c) { return bin(c, CMD_POWER, c.lng(-8), bin(c, CMD_DIV, c.lng(1), c.lng(3))); }, L(-2)},
      {"-8^0.5", [](Code &c) { return bin(c, CMD_POWER, c.lng(-8), c.dbl(0.5)); }, U()},
      {"undef^2", [](Code &c) { return bin(c, CMD_POWER, c.op(CMD_UNDEF, {}), c.lng(2)); }, U(), 7},
      // undefined operands and division by zero
      {"undef+1", [](Code &c) { return bin(c, CMD_PLUS, c.op(CMD_UNDEF, {}), c.lng(1)); }, U()},
      {"1/0", [](Code &c) { return bin(c, CMD_DIV, c.lng(1), c.lng(0)); }, U()},
      {"1/0 raise", [](Code &c) { return bin(c, CMD_DIV, c.lng(1), c.lng(0)); }, U(), 1, 3},
      {"1.0\\0.0 raise", [](Code &c) { return bin(c, CMD_IDIV, c.dbl(1), c.dbl(0)); }, U(), 1, 3},
      {"5%0 raise", [](Code &c) { return bin(c, CMD_MOD, c.lng(5), c.lng(0)); }, U(), 1, 3},
      {"undef+1 div", [](Code &c) { return bin(c, CMD_PLUS, c.op(CMD_UNDEF, {}), c.lng(1)); }, U(), 1},
      {"undef+1 raise", [](Code &c) { return bin(c, CMD_PLUS, c.op(CMD_UNDEF, {}), c.lng(1)); }, U(), 3, 4},
      {"1*undef raise", [](Code &c) { return bin(c, CMD_MULT, c.lng(1), c.op(CMD_UNDEF, {})); }, U(), 2, 4},
      {"not undef raise", [](Code &c) { return c.op(CMD_NOT, {c.op(CMD_UNDEF, {})}); }, U(), 2, 4},
      // concatenation and BYVAL
      {"&", [](Code &c) { return bin(c, CMD_CONCATENATE, c.str("a"), c.lng(1)); }, S("a1")},
      {"& undef", [](Code &c) { return bin(c, CMD_CONCATENATE, c.op(CMD_UNDEF, {}), c.dbl(1.5)); }, S("1.500000"), 2},
      {"byval", [](Code &c) { return c.op(CMD_BYVAL, {c.str("q")}); }, S("q")},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name);
    Code c;
    const uint64_t e = k.expr(c);
    // The expression is evaluated directly by eval below, so the program needs no statement.
    c.program({});
    Machine m(c);
    ASSERT_EQ(m.initResult, 0);
    if (k.raise) options_Set(&m.eo, "raisematherror", k.raise);
    // Starts at -1, a value no case expects, so an evaluation that stored no code would fail the
    // check instead of passing as 0.
    int err = -1;
    Variable *v = m.eval(e, &err);
    EXPECT_EQ(err, k.error);
    if (!k.error) expectValue(v, k.want);
    // Comes after the value check because the result may itself be a mortal record.
    m.releaseMortals();
  }
}

TEST(Operators, Comparisons) {
  auto cmp = [](int64_t op, Build a, Build b) {
    return [op, a, b](Code &c) {
      const uint64_t x = a(c), y = b(c);
      return c.op(op, {x, y});
    };
  };
  auto lng = [](int64_t v) { return [v](Code &c) { return c.lng(v); }; };
  auto dbl = [](double v) { return [v](Code &c) { return c.dbl(v); }; };
  auto str = [](std::string v) { return [v](Code &c) { return c.str(v); }; };
  auto undef = [](Code &c) { return c.op(CMD_UNDEF, {}); };
  const Want T = L(-1), F = L(0);
  // If one side is text, the other is compared as text: 1.5 is rendered as "1.500000", so it
  // differs from "1.5", and "10"<9 holds because '1' sorts before '9'. Characters compare as
  // signed bytes, so \xe9 is -23 and sorts before 'a', which is 97. Undef equals undef but not 0,
  // and both orderings tried with it are false, undef>=undef included.
  const OpCase cases[] = {
      {"1=\"1\"", cmp(CMD_EQ, lng(1), str("1")), T},
      {"1.5=\"1.5\"", cmp(CMD_EQ, dbl(1.5), str("1.5")), F},
      {"1.5=\"1.500000\"", cmp(CMD_EQ, dbl(1.5), str("1.500000")), T},
      {"undef=undef", cmp(CMD_EQ, undef, undef), T},
      {"undef=0", cmp(CMD_EQ, undef, lng(0)), F},
      {"undef<>undef", cmp(CMD_NE, undef, undef), F},
      {"undef<>1", cmp(CMD_NE, undef, lng(1)), T},
      {"undef<1", cmp(CMD_LT, undef, lng(1)), F},
      {"undef>=undef", cmp(CMD_GE, undef, undef), F},
      {"undef=1 raise", cmp(CMD_EQ, undef, lng(1)), U(), 4, 4},
      {"undef=1 other bits", cmp(CMD_EQ, undef, lng(1)), F, 3},
      {"1<2.5", cmp(CMD_LT, lng(1), dbl(2.5)), T},
      {"3>=3", cmp(CMD_GE, lng(3), lng(3)), T},
      {"max>max-1 as longs", cmp(CMD_GT, lng(INT64_MAX), lng(INT64_MAX - 1)), T},
      {"abc<abd", cmp(CMD_LT, str("abc"), str("abd")), T},
      {"ab<abc", cmp(CMD_LT, str("ab"), str("abc")), T},
      {"ABC=abc", cmp(CMD_EQ, str("ABC"), str("abc")), F},
      {"signed bytes", cmp(CMD_LT, str("\xe9"), str("a")), T},
      {"10<9 as text", cmp(CMD_LT, str("10"), lng(9)), T},
      {"2<>2", cmp(CMD_NE, lng(2), dbl(2.0)), F},
      {"<=", cmp(CMD_LE, dbl(-1.5), lng(-1)), T},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name);
    Code c;
    const uint64_t e = k.expr(c);
    c.program({});
    Machine m(c);
    if (k.raise) options_Set(&m.eo, "raisematherror", k.raise);
    int err = -1;
    Variable *v = m.eval(e, &err);
    EXPECT_EQ(err, k.error);
    if (!k.error) expectValue(v, k.want);
    m.releaseMortals();
  }
  // OPTION compare 1 folds letters; resetting it restores case-sensitive comparison.
  Code c;
  // One node is evaluated twice on one machine, so the differing results can come only from the
  // option, which must be read at each evaluation.
  const uint64_t e = c.op(CMD_EQ, {c.str("ABC"), c.str("abc")});
  c.program({});
  Machine m(c);
  int err = 0;
  options_Set(&m.eo, "compare", 1);
  expectValue(m.eval(e, &err), L(-1));
  options_Reset(&m.eo, "compare");
  expectValue(m.eval(e, &err), L(0));
  m.releaseMortals();
}

TEST(Operators, MathErrorOptionIsCreatedOnFirstUse) {
  Code c;
  const uint64_t sum = c.op(CMD_PLUS, {c.lng(1), c.lng(2)});
  const uint64_t undefSum = c.op(CMD_PLUS, {c.op(CMD_UNDEF, {}), c.lng(2)});
  c.program({});
  Machine m(c);
  int err = 0;
  m.eval(sum, &err);
  // Nothing in 1+2 needs the math error setting, so the option must still be absent. The undef
  // operand of the next evaluation is what makes the operator look it up and create it with 0, the
  // value that raises nothing.
  EXPECT_EQ(options_GetR(&m.eo, "raisematherror"), nullptr);
  m.eval(undefSum, &err);
  ASSERT_NE(options_GetR(&m.eo, "raisematherror"), nullptr);
  EXPECT_EQ(*options_GetR(&m.eo, "raisematherror"), 0);
  m.releaseMortals();
}

TEST(Operators, CorruptOperandListsAreRefused) {
  Code c;
  // Three broken trees: an operand list index far past the nodes, a list that is really a long
  // constant, and no list at all. The first two end with error 79 and the empty one with 88, so an
  // invalid node is told apart from an absent operand.
  const uint64_t outside = c.node(CMD_PLUS, 99999);
  const uint64_t notAList = c.node(CMD_MULT, 0);
  const uint64_t none = c.node(CMD_MULT, 0);
  c.at(notAList).Word1.Node = c.lng(1);
  c.program({});
  Machine m(c);
  int err = 0;
  m.eval(outside, &err);
  EXPECT_EQ(err, 79);
  m.eval(notAList, &err);
  EXPECT_EQ(err, 79);
  m.eval(none, &err);
  EXPECT_EQ(err, 88); // no operand to evaluate
  m.releaseMortals();

  // An operator standing as a statement, and a statement evaluated outside the loop.
  Code d;
  // These two are built but left out of the program, so they can be handed to eval as if they were
  // expressions. Statement nodes and operator nodes are not interchangeable: run refuses the PLUS
  // and eval refuses both statements, each time with error 79.
  const uint64_t let = d.command(CMD_LET, {d.global(1), d.lng(1)});
  const uint64_t print = d.command(CMD_PRINT, {d.list({d.lng(1)})});
  d.program({d.op(CMD_PLUS, {d.lng(1), d.lng(2)})});
  Machine n(d);
  EXPECT_EQ(n.run(), 79);
  n.eo.ProgramCounter = 0;
  for (uint64_t statement : {let, print}) {
    n.eval(statement, &err);
    EXPECT_EQ(err, 79);
  }
  n.releaseMortals();
}

// Nested numeric expressions over variables and elements; the inner operators decide overflow,
// division by zero and strings just as when each is evaluated on its own.
TEST(Operators, NestedExpressionsOverVariablesAndElements) {
  // Same fields and meaning as OpCase, with expressions that also read the global variables filled
  // in below. g4+1 is 11 because an array used as a number stands for its first element, 10;
  // g4[1.9] reads index 1, the fraction being dropped; g4[5] lies beyond 0..2 and reads as undef.
  struct Nested {
    const char *name;
    Build expr;
    Want want;
    int64_t raise = 0;
    int error = 0;
  };
  // Globals: 1 = 7, 2 = 2.5, 3 = "4", 4 an array 0..2 of 10, 20, 30 (built below), 5 undef.
  const Nested cases[] = {
      {"g1*(g1+1)", [](Code &c) { return bin(c, CMD_MULT, c.global(1), bin(c, CMD_PLUS, c.global(1), c.lng(1))); }, L(56)},
      {"g1%3+g2", [](Code &c) { return bin(c, CMD_PLUS, bin(c, CMD_MOD, c.global(1), c.lng(3)), c.global(2)); }, D(3.5)},
      {"g2*2-g1", [](Code &c) { return bin(c, CMD_MINUS, bin(c, CMD_MULT, c.global(2), c.lng(2)), c.global(1)); }, L(-2)},
      {"(max+g1)-max", [](Code &c) {
         // The sum overflows to a double near 2^63. Doubles there are 2048 apart, so the added 7
         // is lost, and INT64_MAX also becomes 2^63 when it is subtracted. The difference is
         // exactly 0, reported as a long.
         return bin(c, CMD_MINUS, bin(c, CMD_PLUS, c.lng(INT64_MAX), c.global(1)), c.lng(INT64_MAX));
       }, L(0)},
      {"g4[1]+g4[g1-5]", [](Code &c) {
         return bin(c, CMD_PLUS, c.array(c.global(4), {c.lng(1)}), c.array(c.global(4), {bin(c, CMD_MINUS, c.global(1), c.lng(5))}));
       }, L(50)},
      {"g4[1.9]", [](Code &c) { return bin(c, CMD_PLUS, c.array(c.global(4), {c.dbl(1.9)}), c.lng(0)); }, L(20)},
      {"g4+1", [](Code &c) { return bin(c, CMD_PLUS, c.global(4), c.lng(1)); }, L(11)},
      {"g4[5]+1 grows", [](Code &c) { return bin(c, CMD_PLUS, c.array(c.global(4), {c.lng(5)}), c.lng(1)); }, U()},
      {"g3*g1", [](Code &c) { return bin(c, CMD_MULT, c.global(3), c.global(1)); }, L(28)},
      {"(g1<8)*(g2>=2.5)", [](Code &c) {
         // Each comparison holds and gives -1, so the product is 1 and not -1.
         return bin(c, CMD_MULT, bin(c, CMD_LT, c.global(1), c.lng(8)), bin(c, CMD_GE, c.global(2), c.dbl(2.5)));
       }, L(1)},
      {"1+(g1\\0)", [](Code &c) { return bin(c, CMD_PLUS, c.lng(1), bin(c, CMD_IDIV, c.global(1), c.lng(0))); }, U()},
      {"1+(g1%0) raise", [](Code &c) { return bin(c, CMD_PLUS, c.lng(1), bin(c, CMD_MOD, c.global(1), c.lng(0))); }, U(), 1, 3},
      {"g5+1 raise", [](Code &c) { return bin(c, CMD_PLUS, c.global(5), c.lng(1)); }, U(), 2, 4},
      {"-(g1*g1)", [](Code &c) { return c.op(CMD_MINUS, {bin(c, CMD_MULT, c.global(1), c.global(1))}); }, L(-49)},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name);
    Code c;
    const uint64_t e = k.expr(c);
    c.program({});
    Machine m(c);
    ASSERT_EQ(m.initResult, 0);
    m.setGlobalLong(1, 7);
    Variable *d = memory_NewDouble(m.eo.Memory);
    d->Value.Double = 2.5;
    m.global(2) = d;
    m.setGlobalString(3, "4");
    Variable *a = memory_NewArray(m.eo.Memory, 0, 2);
    for (int64_t i = 0; i < 3; ++i) {
      a->Value.Elements[i] = memory_NewLong(m.eo.Memory);
      a->Value.Elements[i]->Value.Long = 10 * (i + 1);
    }
    m.global(4) = a;
    // The error of an inner operator must come out of the whole expression: with bit 1 set, g1%0
    // inside 1+(g1%0) yields error 3, while without it 1+(g1\0) is 1 plus undef, again undef.
    if (k.raise) options_Set(&m.eo, "raisematherror", k.raise);
    int err = -1;
    Variable *v = m.eval(e, &err);
    EXPECT_EQ(err, k.error);
    if (!k.error) expectValue(v, k.want);
    m.releaseMortals();
  }
}

// An operator function put in the command table by a module is called, also inside an
// expression whose other operators are built in.
TEST(Operators, AReplacedOperatorIsCalled) {
  Code c;
  // The tree is (3*4)+1. The built-in result would be 13; 101 shows that the PLUS took its left
  // operand from the installed function rather than multiplying on its own.
  const uint64_t e = bin(c, CMD_PLUS, bin(c, CMD_MULT, c.lng(3), c.lng(4)), c.lng(1));
  c.program({});
  Machine m(c);
  ASSERT_EQ(m.initResult, 0);
  // A command function hands its result back through OpResult. The record is created as a mortal,
  // so it is released with the other temporaries. The operands are not evaluated here.
  m.install(CMD_MULT, [](ExecuteObject *pEo) noexcept {
    Variable *r = memory_NewMortalLong(pEo->Memory, pEo->OpMortals);
    r->Value.Long = 100;
    pEo->OpResult = r;
  });
  int err = -1;
  Variable *v = m.eval(e, &err);
  EXPECT_EQ(err, 0);
  expectValue(v, L(101));
  m.releaseMortals();
}

// ---- statements ----

// Runs the program of [c] and returns the error.
int run(Machine &m) { return m.run(); }

TEST(Assignment, LetCopiesValuesAndArrays) {
  Code c;
  // g1 = 5 ; g2 = g1 ; g2 = g2 + 1 ; g3[2] = "x" ; g4 = g3 ; g4[2] = "y"
  c.program({c.command(CMD_LET, {c.global(1), c.lng(5)}), c.command(CMD_LET, {c.global(2), c.global(1)}),
             c.command(CMD_LET, {c.global(2), c.op(CMD_PLUS, {c.global(2), c.lng(1)})}),
             c.command(CMD_LET, {c.array(c.global(3), {c.lng(2)}), c.str("x")}),
             c.command(CMD_LET, {c.global(4), c.global(3)}),
             c.command(CMD_LET, {c.array(c.global(4), {c.lng(2)}), c.str("y")})});
  Machine m(c);
  ASSERT_EQ(run(m), 0);
  expectValue(m.global(1), L(5));
  expectValue(m.global(2), L(6));
  ASSERT_EQ(m.global(3)->Type, VTYPE_ARRAY);
  ASSERT_EQ(m.global(4)->Type, VTYPE_ARRAY);
  EXPECT_NE(m.global(3), m.global(4));
  // Elements is counted from the array's low bound. Each array was created by an assignment to
  // subscript 2, so slot 0 holds subscript 2. Comparing the elements also shows that the two
  // arrays do not share one element block.
  expectValue(m.global(3)->Value.Elements[0], S("x"));
  expectValue(m.global(4)->Value.Elements[0], S("y"));
}

// The target g1[1] is in the block that the right side's access to g1[100000] replaces. If the
// slot address were taken before that evaluation and used after it, the write would go to the old
// block and the new one would still hold 0.
TEST(Assignment, LetThroughAGrowingArrayDoesNotWriteAStaleSlot) {
  Code c;
  // g1[1] = 0 ; g1[1] = g1[100000]  (reading the right side grows g1 and moves its block)
  c.program({c.command(CMD_LET, {c.array(c.global(1), {c.lng(1)}), c.lng(0)}),
             c.command(CMD_LET, {c.array(c.global(1), {c.lng(1)}),
                                 c.op(CMD_PLUS, {c.array(c.global(1), {c.lng(100000)}), c.lng(7)})})});
  Machine m(c);
  ASSERT_EQ(run(m), 0);
  ASSERT_EQ(m.global(1)->Type, VTYPE_ARRAY);
  EXPECT_EQ(m.global(1)->HighBound, 100000);
  expectValue(m.global(1)->Value.Elements[0], U());
  // undef + 7 is undef: the slot was written, the old 0 replaced
  EXPECT_EQ(m.global(1)->Value.Elements[0], nullptr);
}

struct CompoundCase {
  const char *name;
  int64_t op;
  Build initial; // value of g1 before (0: undef)
  Build operand;
  // Checked even when an error is expected, unlike in OpCase, because a failed assignment must
  // leave g1 in a known state: 6 /= 0 under raise leaves undef, while the text "6" keeps its
  // value.
  Want want;
  int64_t raise = 0;
  int error = 0;
  bool inPlace = false; // the record of g1 is kept
};

TEST(Assignment, CompoundAssignments) {
  auto lng = [](int64_t v) -> Build { return [v](Code &c) { return c.lng(v); }; };
  auto dbl = [](double v) -> Build { return [v](Code &c) { return c.dbl(v); }; };
  auto str = [](std::string v) -> Build { return [v](Code &c) { return c.str(v); }; };
  Build undef = [](Code &c) { return c.op(CMD_UNDEF, {}); };
  // The cases marked in place all keep their type: 1.5 += 1 stays a double, whereas 1.5 += 1.5
  // turns into the long 3 and is not marked. Integer division depends on the type of the left
  // side: the long -7 is cut to -3, but -7.0 floors -3.5 to -4. For 2.5 &= 1 the texts "2.500000"
  // and "1" are joined.
  const CompoundCase cases[] = {
      {"undef += 1", CMD_LETP, nullptr, lng(1), L(1)},
      {"1 += 2 in place", CMD_LETP, lng(1), lng(2), L(3), 0, 0, true},
      {"max += 1", CMD_LETP, lng(INT64_MAX), lng(1), D(9223372036854775808.0)},
      {"min -= 1", CMD_LETM, lng(INT64_MIN), lng(1), D(-9223372036854775808.0)},
      {"big *= big", CMD_LETS, lng(1LL << 32), lng(1LL << 31), D(9223372036854775808.0)},
      {"3 *= \"4\"", CMD_LETS, lng(3), str("4"), L(12), 0, 0, true},
      {"1.5 += 1.5", CMD_LETP, dbl(1.5), dbl(1.5), L(3)},
      {"1.5 += 1 in place", CMD_LETP, dbl(1.5), lng(1), D(2.5), 0, 0, true},
      {"2 += 0.5", CMD_LETP, lng(2), dbl(0.5), D(2.5)},
      {"\"7\" -= 2", CMD_LETM, str("7"), lng(2), L(5)},
      {"\"abc\" += 1", CMD_LETP, str("abc"), lng(1), L(1)},
      {"6 /= 4", CMD_LETD, lng(6), lng(4), D(1.5)},
      {"6.0 /= 1.5", CMD_LETD, dbl(6.0), dbl(1.5), L(4)},
      {"8 /= 2 in place", CMD_LETD, lng(8), lng(2), L(4), 0, 0, true},
      {"1.0 /= 4 in place", CMD_LETD, dbl(1.0), lng(4), D(0.25), 0, 0, true},
      {"6 /= 0", CMD_LETD, lng(6), lng(0), U()},
      {"6 /= 0 raise", CMD_LETD, lng(6), lng(0), U(), 1, 3},
      {"\"6\" /= 0 raise keeps", CMD_LETD, str("6"), lng(0), S("6"), 1, 3},
      {"6.5 /= 0.0 raise", CMD_LETD, dbl(6.5), dbl(0), U(), 1, 3},
      {"7 \\= 2", CMD_LETI, lng(7), lng(2), L(3)},
      {"-7 \\= 2", CMD_LETI, lng(-7), lng(2), L(-3)},
      {"-7.0 \\= 2 floors", CMD_LETI, dbl(-7.0), lng(2), L(-4)},
      {"7 \\= 0 raise keeps", CMD_LETI, lng(7), lng(0), L(7), 1, 3},
      {"7 \\= 0", CMD_LETI, lng(7), lng(0), U()},
      {"long &= \"\"", CMD_LETC, lng(5), str(""), L(5), 0, 0, true},
      {"undef &= undef", CMD_LETC, nullptr, undef, U()},
      {"long &= \"x\"", CMD_LETC, lng(5), str("x"), S("5x")},
      {"2.5 &= 1", CMD_LETC, dbl(2.5), lng(1), S("2.5000001")},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name);
    Code c;
    std::vector<uint64_t> commands;
    // A null builder tests false, so no LET is emitted and g1 starts undef.
    if (k.initial) commands.push_back(c.command(CMD_LET, {c.global(1), k.initial(c)}));
    const uint64_t compound = c.command(k.op, {c.global(1), k.operand(c)});
    // An empty last statement reserves a cell. The first run passes over it; afterwards the
    // compound assignment is put into it.
    commands.push_back(0);
    auto cells = c.program(commands);
    Machine m(c);
    if (k.raise) options_Set(&m.eo, "raisematherror", k.raise);
    ASSERT_EQ(m.run(), 0);
    // Taken after the LET has run and before the compound assignment, so comparing pointers later
    // tells whether the record was reused.
    Variable *before = m.global(1);
    // run the compound assignment alone
    c.at(cells.back()).Word1.Node = compound;
    // Starting at the last cell skips the LET, so it neither resets g1 nor replaces its record.
    EXPECT_EQ(m.run(cells.back()), k.error);
    expectValue(m.global(1), k.want);
    if (k.inPlace) {
      EXPECT_EQ(m.global(1), before);
    }
  }
}

TEST(Assignment, CompoundAssignmentInPlaceIsSeenThroughReferences) {
  Code c;
  // g1 = 1 ; REF g2 = g1 ; g1 += 1 ; g2 += 10
  c.program({c.command(CMD_LET, {c.global(1), c.lng(1)}), c.command(CMD_REF, {c.global(2), c.global(1)}),
             c.command(CMD_LETP, {c.global(1), c.lng(1)}), c.command(CMD_LETP, {c.global(2), c.lng(10)})});
  Machine m(c);
  ASSERT_EQ(run(m), 0);
  expectValue(m.global(1), L(12));
  int err = 0;
  expectValue(execute_Dereference(&m.eo, m.global(2), &err), L(12));
}

TEST(Assignment, SwapRefUndefByval) {
  Code c;
  // g1 = 1 ; g2 = "two" ; SWAP g1, g2 ; REF g3 = g4 ; g3 = 9 ; g5 = g4 ; UNDEF g3 ;
  // REF g6 = g5 ; BYVAL g6 ; g6 = 0
  c.program({c.command(CMD_LET, {c.global(1), c.lng(1)}), c.command(CMD_LET, {c.global(2), c.str("two")}),
             c.command(CMD_SWAP, {c.global(1), c.global(2)}), c.command(CMD_REF, {c.global(3), c.global(4)}),
             c.command(CMD_LET, {c.global(3), c.lng(9)}), c.command(CMD_LET, {c.global(5), c.global(4)}),
             c.command(CMD_CUNDEF, {c.list({c.global(3)})}), c.command(CMD_REF, {c.global(6), c.global(5)}),
             c.command(CMD_CBYVAL, {c.list({c.global(6)})}), c.command(CMD_LET, {c.global(6), c.lng(0)})});
  Machine m(c);
  ASSERT_EQ(run(m), 0);
  expectValue(m.global(1), S("two"));
  expectValue(m.global(2), L(1));
  expectValue(m.global(4), L(9)); // assigned through the reference
  EXPECT_EQ(m.global(3), nullptr); // UNDEF detached the reference, g4 is untouched
  expectValue(m.global(5), L(9));  // BYVAL made g6 a private copy
  expectValue(m.global(6), L(0));
}

// Traced: the first SWAP makes g1 2 and g2 1; g3 still names the slot of g1, so += 100 makes g1
// 102; the second SWAP moves 102 to the empty g9 and leaves g1, and so g3, undef.
TEST(Assignment, SwapKeepsReferencesWithTheirVariables) {
  Code c;
  // g1 = 1 ; g2 = 2 ; REF g3 = g1 ; SWAP g1, g2 ; g3 += 100 ; SWAP g1, g9 (empty)
  c.program({c.command(CMD_LET, {c.global(1), c.lng(1)}), c.command(CMD_LET, {c.global(2), c.lng(2)}),
             c.command(CMD_REF, {c.global(3), c.global(1)}), c.command(CMD_SWAP, {c.global(1), c.global(2)}),
             c.command(CMD_LETP, {c.global(3), c.lng(100)}), c.command(CMD_SWAP, {c.global(1), c.global(9)})});
  Machine m(c);
  ASSERT_EQ(run(m), 0);
  expectValue(m.global(2), L(1));
  expectValue(m.global(9), L(102)); // g3 names g1's slot, whose value moved to g9
  int err = 0;
  expectValue(execute_Dereference(&m.eo, m.global(3), &err), U());
}

// The assignment g3 = 5 passes two references, g3 to g1 and g1 to g2, and lands in g2. REF g2 = g3
// would then close the loop g2, g3, g1, g2, on which following references could never end; the
// statement is skipped without an error, so run returns 0.
TEST(Assignment, RefRedirectsReferencesAndRefusesCycles) {
  Code c;
  // g1 = 1 ; g2 = 2 ; REF g3 = g1 ; REF g1 = g2 ; g3 = 5   -> g2 is 5
  // REF g2 = g3 : g3 leads to g2 itself, nothing happens
  c.program({c.command(CMD_LET, {c.global(1), c.lng(1)}), c.command(CMD_LET, {c.global(2), c.lng(2)}),
             c.command(CMD_REF, {c.global(3), c.global(1)}), c.command(CMD_REF, {c.global(1), c.global(2)}),
             c.command(CMD_LET, {c.global(3), c.lng(5)}), c.command(CMD_REF, {c.global(2), c.global(3)})});
  Machine m(c);
  ASSERT_EQ(run(m), 0);
  expectValue(m.global(2), L(5));
  int err = 0;
  expectValue(execute_Dereference(&m.eo, m.global(1), &err), L(5));

  // REF of an element to the array that holds it: the array is what the first slot held.
  Code d;
  d.program({d.command(CMD_LET, {d.array(d.global(1), {d.lng(1), d.lng(1)}), d.lng(3)}),
             d.command(CMD_REF, {d.array(d.global(1), {d.lng(1)}), d.array(d.global(1), {d.lng(1), d.lng(1)})})});
  Machine n(d);
  // Making g1[1] a reference would discard the inner array stored there, and with it the element
  // the reference should name. The statement fails with error 12 instead.
  EXPECT_EQ(n.run(), 12);
}

struct Output {
  std::string text;
  // Matches the output callback: it receives one character at a time and the pointer stored in
  // EmbedPointer, here the Output object. Appending single characters keeps zero bytes, which a C
  // string would cut off.
  static void put(char ch, void *p) { static_cast<Output *>(p)->text += ch; }
};

TEST(Print, ValuesAndLineEnds) {
  Code c;
  // PRINT puts nothing between the values. It writes doubles in exponent form, 2.5 as
  // 2.500000e+00, where concatenation gives 2.500000; undef prints as the word. The last string
  // holds a zero byte, so its length 3 has to be given.
  const uint64_t printList =
      c.command(CMD_PRINT, {c.list({c.lng(1), c.dbl(2.5), c.str("a"), c.op(CMD_UNDEF, {}), c.dbl(3.14),
                                    c.str(std::string("z\0y", 3))})});
  c.program({printList, c.command(CMD_PRINTNL, {}), c.command(CMD_PRINT, {c.list({c.global(1)})})});
  Machine m(c);
  Output out;
  m.eo.StdoutFunction = Output::put;
  m.eo.EmbedPointer = &out;
  m.global(1) = memory_NewArray(m.eo.Memory, 0, 1);
  ASSERT_EQ(m.run(), 0);
  char array[32];
  // An array prints as a tag with the low 32 bits of its element block's address in eight hex
  // digits. The address can differ from run to run, so the expected text is made from the actual
  // pointer.
  std::snprintf(array, sizeof array, "ARRAY@#%08X",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(m.global(1)->Value.Elements) & 0xffffffffu));
  // The length 34 is needed because a plain C string would end at the zero byte: 1 + 12 + 1 + 5 +
  // 12 + 3 characters.
  EXPECT_EQ(out.text, std::string("12.500000e+00aundef3.140000e+00z\0y", 34) + "\n" + array);
}

TEST(Print, AnErrorEndsTheStatementKeepingWhatWasPrinted) {
  Code c;
  c.program({c.command(CMD_PRINT, {c.list({c.str("before"), c.local(1), c.str("after")})})});
  Machine m(c);
  Output out;
  m.eo.StdoutFunction = Output::put;
  m.eo.EmbedPointer = &out;
  // Reading a local variable in the main program ends with error 89. Output goes out item by item,
  // so "before" has reached the callback by then and "after" is never printed.
  EXPECT_EQ(m.run(), 89);
  EXPECT_EQ(out.text, "before");
}

} // namespace
