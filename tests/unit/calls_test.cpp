// Calls of user functions on the decoded form as the plain executor makes them: the same value,
// error, program counter and step counters wherever a step or level limit stops a recursion, and
// the same commands seen by a hook installed deep in one; an operator of a sum of calls replaced
// in the command table is the one called; recursions reach the level budget on a small native
// stack.
#include "execute_fixture.h"

#include <pthread.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "exec/frame.h"
#include "orvela/report.h"

namespace {

using exectest::Code;
using exectest::Config;
using exectest::Machine;

// The executor the next machine made runs on: the plain one for [plain] (until it has run).
void choose(bool plain) {
  if (plain)
    setenv("ORVELA_PLAIN_EXEC", "1", 1);
  else
    unsetenv("ORVELA_PLAIN_EXEC");
}

struct Outcome {
  int error;
  int64_t value, global, local, level;
  uint64_t pc;
  bool chained; // g2, passed by reference, is still on a reference chain afterwards
  int64_t hooks; // the calls of the command hook
  bool operator==(const Outcome &) const = default;
};

// ENDIF that installs a command hook counting the commands when it runs for the [hookAt]-th time.
int64_t hookAt = 0, endifs = 0, hookCalls = 0;
int countCommand(ExecuteObject *) {
  ++hookCalls;
  return 0;
}
void endifHooking(ExecuteObject *pEo) noexcept {
  if (++endifs == hookAt) reinterpret_cast<void **>(pEo->HookTable)[EXECUTE_HOOK_BEFORE_COMMAND] = reinterpret_cast<void *>(countCommand);
}

// FUNCTION fib(n) : IF n < 2 THEN : fib = n : ELSE : fib = fib(n - 1) + fib(n - 2) : END IF :
// END FUNCTION, then g2 = 4 : g1 = fib(7) * 1 + fib(g2) : END, run from the first LET under
// [config] with ORVELA_PLAIN_EXEC as [plain]; with [starved], the run's own memory (not that of
// the variables) refuses every request; with [hooking], ENDIF is endifHooking.
Outcome fibUnder(bool plain, const char *config, bool starved = false, bool hooking = false) {
  choose(plain);
  Config cfg(config);
  Code c;
  const uint64_t head = c.command(CMD_FUNCTIONARG, {1, 1, 0});
  const uint64_t branch = c.command(CMD_IF, {c.op(CMD_LT, {c.local(1), c.lng(2)}), 0});
  const uint64_t otherwise = c.command(CMD_ELSE, {0});
  std::vector<uint64_t> lines =
      c.program({head, branch, c.command(CMD_FLET, {c.local(1)}), otherwise, 0, c.command(CMD_ENDIF),
                 c.command(CMD_ENDFUNC), c.command(CMD_LET, {c.global(2), c.lng(4)}), 0, c.command(CMD_END)});
  const uint64_t fib = lines[0];
  auto callWith = [&](int64_t k) { return c.call(fib, {c.op(CMD_MINUS, {c.local(1), c.lng(k)})}); };
  c.at(lines[4]).Word1.Node = c.command(CMD_FLET, {c.op(CMD_PLUS, {callWith(1), callWith(2)})});
  c.at(lines[8]).Word1.Node = c.command(
      CMD_LET, {c.global(1), c.op(CMD_PLUS, {c.op(CMD_MULT, {c.call(fib, {c.lng(7)}), c.lng(1)}),
                                             c.call(fib, {c.global(2)})})});
  c.at(c.at(head).Word1.Node).Word1.Node = c.node(NODE_ARG, 0, lines[6]);
  c.at(c.at(branch).Word1.Node).Word2.Node = lines[3];
  c.at(otherwise).Word2.Node = lines[5];
  Machine m(c, &cfg.cfg);
  if (starved) static_cast<MemorySegment *>(m.eo.Segment)->AllocFunction = [](size_t) -> void * { return nullptr; };
  endifs = hookCalls = 0;
  if (hooking) m.install(CMD_ENDIF, endifHooking);
  const int error = m.run(lines[7]);
  unsetenv("ORVELA_PLAIN_EXEC");
  const Variable *v = m.global(1);
  const Variable *byReference = m.global(2);
  return {error, v && v->Type == VTYPE_LONG ? v->Value.Long : -1, m.eo.GlobalStepCounter, m.eo.LocalStepCounter,
          m.eo.FunctionLevel, m.eo.ProgramCounter, byReference && (byReference->Prev || byReference->Next), hookCalls};
}

TEST(Calls, LimitsStopARecursionAsOnThePlainExecutor) {
  const Outcome full = fibUnder(false, "maxstep 0");
  EXPECT_EQ(full.value, 16);
  EXPECT_FALSE(full.chained);
  std::vector<std::string> configs = {"maxstep 0", "maxlevel 0", "maxlevel 3", "maxlevel 6", "maxlevel 7"};
  for (int n = 1; n <= 220; n += 3) configs.push_back("maxstep " + std::to_string(n));
  for (int n = 1; n <= 40; n += 2) configs.push_back("maxlocalstep " + std::to_string(n));
  for (const std::string &config : configs) {
    SCOPED_TRACE(config);
    const Outcome decoded = fibUnder(false, config.c_str()), plain = fibUnder(true, config.c_str());
    EXPECT_EQ(decoded, plain) << "error " << decoded.error << "/" << plain.error << " value " << decoded.value << "/"
                              << plain.value << " steps " << decoded.global << "/" << plain.global << " local "
                              << decoded.local << "/" << plain.local << " pc " << decoded.pc << "/" << plain.pc;
  }
}

TEST(Calls, TheCallersStateGoesOnTheNativeStackWithoutRoomInTheRunsMemory) {
  const Outcome fed = fibUnder(true, "maxstep 0"), starved = fibUnder(true, "maxstep 0", true);
  EXPECT_EQ(starved.error, 0);
  EXPECT_EQ(starved.value, 16);
  EXPECT_EQ(starved, fed);
}

// A command hook installed by a command deep in the recursion sees the same commands from there
// on: the rest of that function's level and of each caller's run on the general loop.
TEST(Calls, AHookInstalledWithinACallSeesWhatThePlainExecutorShowsIt) {
  for (int64_t at : {1, 2, 5, 9, 17, 30}) {
    SCOPED_TRACE(at);
    hookAt = at;
    const Outcome decoded = fibUnder(false, "maxstep 0", false, true), plain = fibUnder(true, "maxstep 0", false, true);
    EXPECT_EQ(decoded.value, 16);
    EXPECT_GT(decoded.hooks, 0);
    EXPECT_EQ(decoded, plain) << "hooks " << decoded.hooks << "/" << plain.hooks << " steps " << decoded.global << "/"
                              << plain.global;
  }
}

// FUNCTION five : five = 5 : END FUNCTION, then g1 = five() [op] five() : g2 = 1 : FUNCTION
// twice : twice = five() [op] five() : END FUNCTION, g3 = twice() : END, run from the LET of g1
// with [op] replaced: g1 and g3 are what the replacement gives, as on the plain executor.
void sumsWithAReplacedOperator(bool plain, int64_t op) {
  SCOPED_TRACE(plain ? "plain" : "decoded");
  choose(plain);
  Code c;
  const uint64_t fiveHead = c.command(CMD_FUNCTION, {0, 0, 0});
  const uint64_t twiceHead = c.command(CMD_FUNCTION, {0, 0, 0});
  std::vector<uint64_t> lines = c.program({fiveHead, c.command(CMD_FLET, {c.lng(5)}), c.command(CMD_ENDFUNC),
                                           twiceHead, 0, c.command(CMD_ENDFUNC), 0, 0, c.command(CMD_END)});
  const uint64_t five = lines[0], twice = lines[3];
  c.at(lines[4]).Word1.Node = c.command(CMD_FLET, {c.op(op, {c.call(five, {}), c.call(five, {})})});
  c.at(lines[6]).Word1.Node = c.command(CMD_LET, {c.global(1), c.op(op, {c.call(five, {}), c.call(five, {})})});
  c.at(lines[8]).Word1.Node = c.command(CMD_LET, {c.global(3), c.call(twice, {})});
  c.at(fiveHead).Word1.Node = c.node(NODE_ARG, c.node(NODE_ARG, 0, lines[2]), 0);
  c.at(twiceHead).Word1.Node = c.node(NODE_ARG, c.node(NODE_ARG, 0, lines[5]), 0);
  Machine m(c);
  m.install(op, exectest::hundred);
  exectest::hundredCalls = 0;
  const int err = m.run(lines[6]);
  unsetenv("ORVELA_PLAIN_EXEC");
  ASSERT_EQ(err, 0);
  ASSERT_TRUE(m.global(1) && m.global(3));
  EXPECT_EQ(m.global(1)->Value.Long, 100);
  EXPECT_EQ(m.global(3)->Value.Long, 100);
  EXPECT_EQ(exectest::hundredCalls, 2);
}

TEST(Calls, AReplacedOperatorOfASumOfCallsIsCalled) {
  for (int64_t op : {CMD_PLUS, CMD_MINUS, CMD_MULT}) {
    sumsWithAReplacedOperator(true, op);
    sumsWithAReplacedOperator(false, op);
  }
}

// How the recursion below calls itself.
enum class Shape { kValue, kOperand, kStatement, kVariable };

// FUNCTION d(n) : LOCAL t : g1 = n : [shape] : END FUNCTION, then g2 = d(1) : END, the shape
// d = d(n + 1), d = 1 + d(n + 1), CALL d(n + 1) or t = d(n + 1) - 1 : the error and the level
// the recursion reached (g1).
struct Depth {
  int error;
  int64_t level;
};
Depth recursion(Shape shape) {
  Code c;
  const uint64_t head = c.command(CMD_FUNCTIONARG, {2, 1, 0});
  std::vector<uint64_t> lines = c.program({head, c.command(CMD_LET, {c.global(1), c.local(1)}), 0,
                                           c.command(CMD_ENDFUNC), 0, c.command(CMD_END)});
  const uint64_t d = lines[0];
  const uint64_t deeper = c.call(d, {c.op(CMD_PLUS, {c.local(1), c.lng(1)})});
  switch (shape) {
    case Shape::kValue: c.at(lines[2]).Word1.Node = c.command(CMD_FLET, {deeper}); break;
    case Shape::kOperand: c.at(lines[2]).Word1.Node = c.command(CMD_FLET, {c.op(CMD_PLUS, {c.lng(1), deeper})}); break;
    case Shape::kStatement: c.at(lines[2]).Word1.Node = c.command(CMD_CALL, {deeper}); break;
    case Shape::kVariable:
      c.at(lines[2]).Word1.Node = c.command(CMD_LET, {c.local(2), c.op(CMD_MINUS, {deeper, c.lng(1)})});
      break;
  }
  c.at(lines[4]).Word1.Node = c.command(CMD_LET, {c.global(2), c.call(d, {c.lng(1)})});
  c.at(c.at(head).Word1.Node).Word1.Node = c.node(NODE_ARG, 0, lines[3]);
  Machine m(c);
  const int error = m.run(lines[4]);
  const Variable *g = m.global(1);
  return {error, g && g->Type == VTYPE_LONG ? g->Value.Long : -1};
}

// The recursions on the decoded form in a thread with a small native stack: each reaches the
// level budget, which the plain executor's native frames could never hold there.
TEST(Calls, RecursionsOnTheDecodedFormTakeNoNativeStackPerLevel) {
  unsetenv("ORVELA_PLAIN_EXEC");
  struct Run {
    Shape shape;
    Depth depth;
  };
  std::vector<Run> runs = {{Shape::kValue, {}}, {Shape::kOperand, {}}, {Shape::kStatement, {}}, {Shape::kVariable, {}}};
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, size_t{256} << 10), 0);
  pthread_t thread;
  auto body = [](void *p) -> void * {
    for (Run &r : *static_cast<std::vector<Run> *>(p)) r.depth = recursion(r.shape);
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, body, &runs), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  for (const Run &r : runs) {
    SCOPED_TRACE(static_cast<int>(r.shape));
    EXPECT_EQ(r.depth.error, OV_ERR_TOO_DEEP);
    EXPECT_EQ(r.depth.level, frame::kLevelBudget);
  }
}

} // namespace
