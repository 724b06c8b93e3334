// The decoded form against the plain executor: the same values, errors, program counter and step
// counters at a limit reached inside a run of handled commands; a command or operator replaced
// while the program runs is called from then on; operator chains too long for a tree walk.
#include "execute_fixture.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" void COMMAND_FORTO(ExecuteObject *pEo) noexcept;

namespace {

using exectest::Code;
using exectest::Config;
using exectest::Machine;

// Runs [build]'s program on a machine made while ORVELA_PLAIN_EXEC is [plain].
struct Outcome {
  int error;
  int64_t value, global, local;
  uint64_t pc;
  bool operator==(const Outcome &) const = default;
};

template <typename Build>
Outcome runOnce(bool plain, const char *config, Build build) {
  if (plain)
    setenv("ORVELA_PLAIN_EXEC", "1", 1);
  else
    unsetenv("ORVELA_PLAIN_EXEC");
  Config cfg(config);
  Code c;
  build(c);
  Machine m(c, &cfg.cfg);
  const int error = m.run();
  unsetenv("ORVELA_PLAIN_EXEC");
  Variable *v = m.global(1);
  return {error, v && v->Type == VTYPE_LONG ? v->Value.Long : -1, m.eo.GlobalStepCounter, m.eo.LocalStepCounter,
          m.eo.ProgramCounter};
}

// The program [before] : FOR g2 = [from] TO [to] : [body] : NEXT : [after] : END; the list nodes.
std::vector<uint64_t> forProgram(Code &c, std::vector<uint64_t> before, int64_t from, int64_t to,
                                 std::vector<uint64_t> body, std::vector<uint64_t> after = {}) {
  const uint64_t forto = c.command(CMD_FORTO, {c.lng(to), 0, 0});
  const uint64_t next = c.command(CMD_NEXTI, {0, 0});
  std::vector<uint64_t> commands = before;
  const size_t forLine = commands.size();
  commands.push_back(c.command(CMD_FOR, {c.global(2), c.lng(from)}));
  commands.push_back(forto);
  commands.insert(commands.end(), body.begin(), body.end());
  const size_t nextLine = commands.size();
  commands.push_back(next);
  commands.insert(commands.end(), after.begin(), after.end());
  commands.push_back(c.command(CMD_END));
  std::vector<uint64_t> cells = c.program(commands);
  // FORTO: limit, the FOR line, the NEXT line; NEXTI: the variable, the FORTO line.
  c.at(c.at(forto).Word1.Node).Word2.Node = cells[forLine];
  c.at(c.at(c.at(forto).Word1.Node).Word1.Node).Word2.Node = cells[nextLine];
  c.at(c.at(next).Word1.Node).Word2.Node = cells[forLine + 1];
  return cells;
}

// g1 = 0 : FOR g2 = 1 TO 50 : g1 = g1 + g2 : IF g1 > 100 THEN g1 = g1 - 1 : END IF : NEXT
void loopProgram(Code &c) {
  const uint64_t cond = c.command(CMD_IF, {c.op(CMD_GT, {c.global(1), c.lng(100)}), 0});
  auto cells = forProgram(c, {c.command(CMD_LET, {c.global(1), c.lng(0)})}, 1, 50,
                          {c.command(CMD_LET, {c.global(1), c.op(CMD_PLUS, {c.global(1), c.global(2)})}), cond,
                           c.command(CMD_LET, {c.global(1), c.op(CMD_MINUS, {c.global(1), c.lng(1)})}),
                           c.command(CMD_ENDIF)});
  c.at(c.at(cond).Word1.Node).Word2.Node = cells[6]; // the ENDIF
}

// g3[2] = 0 + 0 : FOR g2 = 2 TO 60 : g3[g2 + 1] = g2 * 3 : g3[g2] = g3[g2] + 1 : g3[g2 \ 2] = 0.5 + 0 :
// NEXT : g1 = g3[40] + g3[61] * 1000: elements stored one past the end (the array grows), in
// place, and with a value of another kind (which the general statement stores).
void storeProgram(Code &c) {
  auto element = [&](uint64_t index) { return c.array(c.global(3), {index}); };
  forProgram(c, {c.command(CMD_LET, {element(c.lng(2)), c.op(CMD_PLUS, {c.lng(0), c.lng(0)})})}, 2, 60,
             {c.command(CMD_LET, {element(c.op(CMD_PLUS, {c.global(2), c.lng(1)})), c.op(CMD_MULT, {c.global(2), c.lng(3)})}),
              c.command(CMD_LET, {element(c.global(2)), c.op(CMD_PLUS, {element(c.global(2)), c.lng(1)})}),
              c.command(CMD_LET, {element(c.op(CMD_IDIV, {c.global(2), c.lng(2)})), c.op(CMD_PLUS, {c.dbl(0.5), c.lng(0)})})},
             {c.command(CMD_LET, {c.global(1), c.op(CMD_PLUS, {element(c.lng(40)),
                                                                c.op(CMD_MULT, {element(c.lng(61)), c.lng(1000)})})})});
}

TEST(DecodedForm, LimitsStopAfterTheSameCommandAsThePlainExecutor) {
  for (const char *config : {"maxstep 0", "maxstep 7", "maxstep 8", "maxstep 100", "maxstep 101", "maxlocalstep 33",
                             "maxlocalstep 34", "maxstep 250"}) {
    SCOPED_TRACE(config);
    const Outcome decoded = runOnce(false, config, loopProgram), plain = runOnce(true, config, loopProgram);
    EXPECT_EQ(decoded, plain) << "error " << decoded.error << "/" << plain.error << " value " << decoded.value << "/"
                              << plain.value << " steps " << decoded.global << "/" << plain.global << " pc "
                              << decoded.pc << "/" << plain.pc;
  }
  // From round 14 on the sum is above 100: each of the 37 rounds left takes one off.
  EXPECT_EQ(runOnce(false, "maxstep 0", loopProgram).value, 1275 - 37);
}

TEST(DecodedForm, ElementStoresAsThePlainExecutor) {
  for (const char *config : {"maxstep 0", "maxstep 77"}) {
    SCOPED_TRACE(config);
    const Outcome decoded = runOnce(false, config, storeProgram), plain = runOnce(true, config, storeProgram);
    EXPECT_EQ(decoded, plain) << "error " << decoded.error << "/" << plain.error << " value " << decoded.value << "/"
                              << plain.value << " steps " << decoded.global << "/" << plain.global;
  }
  EXPECT_EQ(runOnce(false, "maxstep 0", storeProgram).value, 39 * 3 + 1 + 60 * 3 * 1000);
}

using exectest::hundred;
// Replaces + the first time it runs and jumps back to the line in its first argument.
void replacePlus(ExecuteObject *pEo) noexcept {
  if (pEo->CommandFunctions[CMD_PLUS - VOCAB_OPCODE_FIRST] == hundred) return;
  pEo->CommandFunctions[CMD_PLUS - VOCAB_OPCODE_FIRST] = hundred;
  pEo->NextCounter = Machine::argument(pEo, 0);
  pEo->JumpFlag = 1;
}

TEST(DecodedForm, AnOperatorReplacedWhileRunningIsCalledFromThen) {
  Code c;
  const uint64_t back = c.command(CMD_JOIN, {0});
  // g1 = 0 : g1 = g1 + 1 : g3 = g1 + 2 : JOIN (replaces +, back to the second line)
  auto cells = c.program({c.command(CMD_LET, {c.global(1), c.lng(0)}),
                          c.command(CMD_LET, {c.global(1), c.op(CMD_PLUS, {c.global(1), c.lng(1)})}),
                          c.command(CMD_LET, {c.global(3), c.op(CMD_PLUS, {c.global(1), c.lng(2)})}), back});
  c.at(back).Word2.Node = cells[1];
  Machine m(c);
  m.install(CMD_JOIN, replacePlus);
  exectest::hundredCalls = 0;
  ASSERT_EQ(m.run(), 0);
  EXPECT_EQ(exectest::hundredCalls, 2);
  EXPECT_EQ(m.global(1)->Value.Long, 100);
  EXPECT_EQ(m.global(3)->Value.Long, 100);
}

int forToCalls = 0;
// FORTO counted, then the built-in one.
void countedForTo(ExecuteObject *pEo) noexcept {
  ++forToCalls;
  COMMAND_FORTO(pEo);
}
// Puts the counting FORTO in the table once g2 (the loop's counter) reaches 3.
void replaceForTo(ExecuteObject *pEo) noexcept {
  Variable *counter = pEo->GlobalVariables->Value.Elements[1];
  if (counter && counter->Value.Long == 3) pEo->CommandFunctions[CMD_FORTO - VOCAB_OPCODE_FIRST] = countedForTo;
}

TEST(DecodedForm, AForTestReplacedWhileTheLoopRunsIsCalledFromThen) {
  // g1 = 0 : FOR g2 = 1 TO 10 : JOIN (replaces FORTO in round 3) : g1 = g1 + g2 : NEXT
  for (const char *config : {"maxstep 0", "maxstep 60"}) {
    SCOPED_TRACE(config);
    Config cfg(config);
    Code c;
    forProgram(c, {c.command(CMD_LET, {c.global(1), c.lng(0)})}, 1, 10,
               {c.command(CMD_JOIN, {0}), c.command(CMD_LET, {c.global(1), c.op(CMD_PLUS, {c.global(1), c.global(2)})})});
    Machine m(c, &cfg.cfg);
    m.install(CMD_JOIN, replaceForTo);
    forToCalls = 0;
    ASSERT_EQ(m.run(), 0);
    EXPECT_EQ(forToCalls, 8); // the tests after rounds 3 to 10
    EXPECT_EQ(m.global(1)->Value.Long, 55);
  }
}

int entryPasses(ExecuteObject *) { return 0; }

// FUNCTION f(a) : f = a + 1 : END FUNCTION : FUNCTION g(b) : g1 = f(b * 10) : END FUNCTION :
// g2 = g(3) : END, with a function entry hook, so that f's head runs as a command of the level
// running f's body, while g's locals are the object's.
TEST(DecodedForm, ABodyAfterAHeadRunAsACommandReadsItsOwnLocals) {
  for (bool plain : {false, true}) {
    SCOPED_TRACE(plain);
    if (plain) setenv("ORVELA_PLAIN_EXEC", "1", 1);
    // The commands, naming lines by the list nodes made after them, the last line's first.
    auto body = [](Code &c, uint64_t last) {
      auto line = [last](uint64_t i) { return last - i; };
      return std::vector<uint64_t>{
          c.command(CMD_FUNCTIONARG, {1, 1, line(2)}),
          c.command(CMD_FLET, {c.op(CMD_PLUS, {c.local(1), c.lng(1)})}),
          c.command(CMD_ENDFUNC),
          c.command(CMD_FUNCTIONARG, {1, 1, line(5)}),
          c.command(CMD_LET, {c.global(1), c.call(line(0), {c.op(CMD_MULT, {c.local(1), c.lng(10)})})}),
          c.command(CMD_ENDFUNC),
          c.command(CMD_LET, {c.global(2), c.call(line(3), {c.lng(3)})}),
          c.command(CMD_END)};
    };
    Code probe;
    const size_t count = body(probe, 0).size();
    Code c;
    c.program(body(c, probe.node(NODE_LIST) - 1 + count));
    Machine m(c);
    reinterpret_cast<void **>(m.eo.HookTable)[EXECUTE_HOOK_FUNCTION_ENTRY] = reinterpret_cast<void *>(entryPasses);
    EXPECT_EQ(m.run(), 0);
    unsetenv("ORVELA_PLAIN_EXEC");
    ASSERT_NE(m.global(1), nullptr);
    EXPECT_EQ(m.global(1)->Value.Long, 31);
  }
}

TEST(DecodedForm, LongOperatorChainsAreComputedWithoutATreeWalk) {
  Code c;
  uint64_t chain = c.lng(1);
  for (int i = 0; i < 200000; ++i) chain = c.op(CMD_PLUS, {chain, c.lng(1)});
  c.program({c.command(CMD_LET, {c.global(1), c.lng(0)}), c.command(CMD_LET, {c.global(1), chain})});
  Machine m(c);
  ASSERT_EQ(m.run(), 0);
  EXPECT_EQ(m.global(1)->Value.Long, 200001);
}

} // namespace
