// Long flat expressions: chains of tens of thousands of binary operators, as generated code writes
// them, build and run with the value a short chain would give, on the quick number path and on
// the general one, in every place an expression may stand; nesting beyond the parser's limit is
// refused when the program is built.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "execute_fixture.h"
#include "orvela/orvela.h"

namespace {

std::string output;
void capture(char c, void *) { output += c; }
int silent(void *, char *, int64_t, unsigned int, int, int *counter, char *, uint64_t *) {
  if (counter) ++*counter;
  return 0;
}

// Builds [source]: the result of the build, then of the run, with the output in [output].
struct Outcome {
  int built = -1;
  int ran = -1;
};
Outcome run(const std::string &source) {
  Outcome o;
  output.clear();
  OvProgram *p = orvela_new(std::malloc, std::free);
  if (!p) return o;
  orvela_SetStdout(p, capture);
  orvela_SetReportFunction(p, silent);
  o.built = orvela_LoadProgramString(p, source.data(), static_cast<long>(source.size()));
  if (o.built == 0) o.ran = orvela_Run(p, "");
  orvela_destroy(p);
  return o;
}

// [count] terms joined by [op], the first one [first] and the others [term].
std::string chain(int count, const std::string &first, const std::string &op, const std::string &term) {
  std::string s = first;
  s.reserve(static_cast<size_t>(count) * (op.size() + term.size()) + first.size());
  for (int i = 1; i < count; ++i) s += op + term;
  return s;
}

constexpr int kTerms = 25000;

TEST(LongExpressions, ChainsOfEveryKindRunWithTheValueOfAShortChain) {
  struct Case {
    const char *what;
    std::string program;
    std::string expected;
  } cases[] = {
      {"constants", "print " + chain(kTerms, "1", " + ", "1") + "\n", "25000"},
      {"variables", "a = 2\nprint " + chain(kTerms, "a", " + ", "a") + "\n", "50000"},
      {"left to right", "print " + chain(kTerms, "100000", " - ", "1") + "\n", "75001"},
      {"doubles", "print " + chain(kTerms, "0.5", " * ", "1") + " = 0.5\n", "-1"},
      // a string among the numbers: no longer a chain of numbers alone
      {"a string term", "print " + chain(kTerms, "\"100000\"", " - ", "1") + "\n", "75001"},
      {"concatenation", "a = \"ab\"\nprint len(" + chain(kTerms, "a", " & ", "a") + ")\n", "50000"},
      {"bitwise", "print " + chain(kTerms, "255", " and ", "(254 or 1)") + "\n", "255"},
      {"user function terms", "function f(x)\nf = x\nend function\nprint " + chain(kTerms, "f(1)", " + ", "f(1)") + "\n",
       "25000"},
      {"inside a function", "function g\ng = " + chain(kTerms, "\"\"", " & ", "\"x\"") + "\nend function\nprint len(g())\n",
       "24999"},
      {"as an index", "q[25000] = 7\nprint q[" + chain(kTerms, "1", " + ", "1") + "]\n", "7"},
      {"as a condition", "if " + chain(kTerms, "0", " + ", "1") + " = 24999 then\nprint \"yes\"\nend if\n", "yes"},
      {"assigned", "x = " + chain(kTerms, "1", " + ", "1") + "\nprint x\n", "25000"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = run(c.program);
    ASSERT_EQ(o.built, 0);
    EXPECT_EQ(o.ran, 0);
    EXPECT_EQ(output, c.expected);
  }
}

TEST(LongExpressions, AnErrorInTheMiddleOfAChainEndsItAndCanBeTrapped) {
  const std::string sum = chain(kTerms / 2, "1", " + ", "1") + " + 1 / zero + " + chain(kTerms / 2, "1", " + ", "1");
  EXPECT_EQ(run("zero = 0\noption raisematherror 1\nx = " + sum + "\nprint \"not reached\"\n").ran, 3);
  EXPECT_EQ(output, "");
  const Outcome trapped = run("zero = 0\noption raisematherror 1\non error goto h\nx = " + sum + "\nprint \"not reached\"\nend\n" +
                              "h:\nprint error()\n");
  EXPECT_EQ(trapped.ran, 0);
  EXPECT_EQ(output, "3");
  // without the option the quotient is undef, and so is the sum
  EXPECT_EQ(run("zero = 0\nprint " + sum + "\n").ran, 0);
  EXPECT_EQ(output, "undef");
}

TEST(LongExpressions, NestingIsLimitedWhenTheProgramIsBuilt) {
  const auto nested = [](int depth) { return std::string(depth, '(') + "1" + std::string(depth, ')'); };
  const Outcome deep = run("print " + nested(150) + "\n");
  EXPECT_EQ(deep.built, 0);
  EXPECT_EQ(deep.ran, 0);
  EXPECT_EQ(output, "1");
  EXPECT_GT(run("print " + nested(kTerms) + "\n").built, 0);
}

TEST(LongExpressions, AChainThatLoopsBackInCorruptCodeIsRefused) {
  exectest::Code c;
  // the built-in operators, whose first operands lead round: 1 + (2 + (1 + ...)) as first operands
  const uint64_t one = c.node(CMD_PLUS, 0), two = c.node(CMD_MINUS, 0), cat = c.node(CMD_CONCATENATE, 0);
  c.program({});
  c.at(one).Word1.Node = c.list({two, c.lng(1)});
  c.at(two).Word1.Node = c.list({one, c.lng(2)});
  c.at(cat).Word1.Node = c.list({cat, c.lng(3)});
  exectest::Machine m(c);
  for (const uint64_t node : {one, cat}) {
    int err = 0;
    EXPECT_EQ(m.eval(node, &err), nullptr);
    EXPECT_EQ(err, 79);
    m.releaseMortals();
  }
}

} // namespace
