// Calls of user functions on the decoded form as the plain executor makes them: an operator of a
// sum of calls replaced in the command table is the one called.
#include "execute_fixture.h"

#include <cstdlib>

namespace {

using exectest::Code;
using exectest::Machine;

int replacedCalls = 0;
// A replacement of + and -: always 100.
void hundred(ExecuteObject *pEo) noexcept {
  ++replacedCalls;
  Variable *r = memory_NewMortalLong(pEo->Memory, pEo->OpMortals);
  r->Value.Long = 100;
  pEo->OpResult = r;
}

// FUNCTION five : five = 5 : END FUNCTION, then g1 = five() [op] five() : g2 = 1 : FUNCTION
// twice : twice = five() [op] five() : END FUNCTION, g3 = twice() : END, run from the LET of g1
// with [op] replaced: g1 and g3 are what the replacement gives, as on the plain executor.
void sumsWithAReplacedOperator(bool plain, int64_t op) {
  SCOPED_TRACE(plain ? "plain" : "decoded");
  if (plain)
    setenv("ORVELA_PLAIN_EXEC", "1", 1);
  else
    unsetenv("ORVELA_PLAIN_EXEC");
  Code c;
  const uint64_t fiveHead = c.command(CMD_FUNCTION, {0, 0, 0});
  const uint64_t twiceHead = c.command(CMD_FUNCTION, {0, 0, 0});
  std::vector<uint64_t> lines = c.program({fiveHead, c.command(CMD_FLET, {c.lng(5)}), c.command(CMD_ENDFUNC),
                                           twiceHead, 0, c.command(CMD_ENDFUNC), 0, 0, c.command(CMD_END)});
  const uint64_t five = lines[0], twice = lines[3];
  c.at(lines[4]).Word1.Node = c.command(CMD_FLET, {c.op(op, {c.call(five, {}), c.call(five, {})})});
  c.at(lines[6]).Word1.Node = c.command(CMD_LET, {c.global(1), c.op(op, {c.call(five, {}), c.call(five, {})})});
  c.at(lines[7]).Word1.Node = c.command(CMD_LET, {c.global(3), c.call(twice, {})});
  c.at(fiveHead).Word1.Node = c.node(NODE_ARG, c.node(NODE_ARG, 0, lines[2]), 0);
  c.at(twiceHead).Word1.Node = c.node(NODE_ARG, c.node(NODE_ARG, 0, lines[5]), 0);
  Machine m(c);
  m.install(op, hundred);
  replacedCalls = 0;
  const int err = m.run(lines[6]);
  unsetenv("ORVELA_PLAIN_EXEC");
  ASSERT_EQ(err, 0);
  ASSERT_TRUE(m.global(1) && m.global(3));
  EXPECT_EQ(m.global(1)->Value.Long, 100);
  EXPECT_EQ(m.global(3)->Value.Long, 100);
  EXPECT_EQ(replacedCalls, 2);
}

TEST(Calls, AReplacedOperatorOfASumOfCallsIsCalled) {
  for (int64_t op : {CMD_PLUS, CMD_MINUS}) {
    sumsWithAReplacedOperator(true, op);
    sumsWithAReplacedOperator(false, op);
  }
}

} // namespace
