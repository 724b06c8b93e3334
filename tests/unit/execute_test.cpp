// The executor: the dispatch loop with hooks, step limits, error hand-off and stops; corrupt code;
// user function calls; running a single function; the command table and its name lookup.
#include "execute_fixture.h"
#include "orvela/support.h"
#include "syntax/vocab_commands.h"

#include <string>
#include <vector>

namespace {

using exectest::Code;
using exectest::Config;
using exectest::Machine;

std::vector<int64_t> trace;
int hookCalls = 0;

// Test commands, installed into the copied command table.
void cmdTag(ExecuteObject *pEo) noexcept { trace.push_back(static_cast<int64_t>(Machine::argument(pEo, 0))); }
void cmdRaise(ExecuteObject *pEo) noexcept {
  trace.push_back(-1);
  pEo->ErrorCode = static_cast<int64_t>(Machine::argument(pEo, 0));
}
void cmdJump(ExecuteObject *pEo) noexcept {
  pEo->NextCounter = Machine::argument(pEo, 0);
  pEo->JumpFlag = 1;
}
void cmdStop(ExecuteObject *pEo) noexcept { pEo->StopFlag = static_cast<int32_t>(Machine::argument(pEo, 0)); }
void cmdOnError(ExecuteObject *pEo) noexcept {
  pEo->ErrorMode = static_cast<int32_t>(Machine::argument(pEo, 0));
  pEo->ErrorHandler = Machine::argument(pEo, 1);
}
// Evaluates its expression and records the long value (or -999 for undef, -error for errors).
void cmdShow(ExecuteObject *pEo) noexcept {
  MortalList mortals = nullptr;
  int err = 0;
  Variable *v = execute_Evaluate(pEo, Machine::argument(pEo, 0), &mortals, &err, 0);
  trace.push_back(err ? -err : v ? execute_GetLongValue(pEo, v) : -999);
  memory_ReleaseMortals(pEo->Memory, &mortals);
  if (err) pEo->ErrorCode = err;
}
// A function head: on a call it makes the locals (count in its first argument), binds the
// actual arguments by value and enters the level.
void cmdHead(ExecuteObject *pEo) noexcept {
  if (!pEo->FunctionCallFlag) return;
  pEo->LocalVariableCount = static_cast<int64_t>(Machine::argument(pEo, 0));
  pEo->LocalVariables = memory_NewArray(pEo->Memory, 1, pEo->LocalVariableCount);
  int64_t i = 1;
  for (uint64_t cell = pEo->FunctionArguments; cell && i <= pEo->LocalVariableCount; ++i) {
    MortalList mortals = nullptr;
    int err = 0;
    Variable *v = execute_Evaluate(pEo, pEo->CommandArray[cell - 1].Word1.Node, &mortals, &err, 0);
    if (err) {
      pEo->ErrorCode = err;
      memory_ReleaseMortals(pEo->Memory, &mortals);
      return;
    }
    memory_ReplaceVariable(pEo->Memory, &pEo->LocalVariables->Value.Elements[i - 1], v, &mortals, 1);
    memory_ReleaseMortals(pEo->Memory, &mortals);
    cell = pEo->CommandArray[cell - 1].Word2.Node;
  }
  ++pEo->FunctionLevel;
}
void cmdEndFunction(ExecuteObject *pEo) noexcept {
  --pEo->FunctionLevel;
  pEo->StopFlag = 1;
}
// Sets the function's result to the value of its expression.
void cmdResult(ExecuteObject *pEo) noexcept {
  MortalList mortals = nullptr;
  int err = 0;
  Variable *v = execute_Evaluate(pEo, Machine::argument(pEo, 0), &mortals, &err, 0);
  if (!err) err = memory_ReplaceVariable(pEo->Memory, &pEo->FunctionResult, v, &mortals, 1);
  memory_ReleaseMortals(pEo->Memory, &mortals);
  pEo->ErrorCode = err;
}

int hookCount(ExecuteObject *) { return ++hookCalls, 0; }
int hookFailAt3(ExecuteObject *) { return ++hookCalls == 3 ? 77 : 0; }

constexpr int64_t TAG = CMD_JOIN, RAISE = CMD_HEX, JUMP = CMD_GOTO, STOPCMD = CMD_STOP, ONERR = CMD_ONERRORGOTO,
                  SHOW = CMD_PRINT, HEAD = CMD_FUNCTION, ENDF = CMD_ENDFUNC, RESULT = CMD_FLET;

void installAll(Machine &m) {
  m.install(TAG, cmdTag);
  m.install(RAISE, cmdRaise);
  m.install(JUMP, cmdJump);
  m.install(STOPCMD, cmdStop);
  m.install(ONERR, cmdOnError);
  m.install(SHOW, cmdShow);
  m.install(HEAD, cmdHead);
  m.install(ENDF, cmdEndFunction);
  m.install(RESULT, cmdResult);
}

class Executor : public ::testing::Test {
 protected:
  void SetUp() override {
    trace.clear();
    hookCalls = 0;
  }
};

TEST_F(Executor, RunsTheChainAndCountsEmptyLinesWithHooks) {
  Code c;
  c.program({c.command(TAG, {1}), 0, c.command(TAG, {2})});
  Machine m(c);
  ASSERT_EQ(m.initResult, 0);
  installAll(m);
  ASSERT_NE(m.eo.HookTable, nullptr);
  auto **slots = reinterpret_cast<void **>(m.eo.HookTable);
  slots[EXECUTE_HOOK_BEFORE_COMMAND] = reinterpret_cast<void *>(hookCount);
  slots[EXECUTE_HOOK_AFTER_COMMAND] = reinterpret_cast<void *>(hookCount);
  EXPECT_EQ(m.run(), 0);
  EXPECT_EQ(trace, (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(hookCalls, 6); // both hooks around every list node, the empty one included
  EXPECT_EQ(m.eo.GlobalStepCounter, 3);
  EXPECT_EQ(m.eo.LocalStepCounter, 3);

  // A hook's error ends the level at once.
  hookCalls = 0;
  trace.clear();
  slots[EXECUTE_HOOK_BEFORE_COMMAND] = reinterpret_cast<void *>(hookFailAt3);
  slots[EXECUTE_HOOK_AFTER_COMMAND] = nullptr;
  EXPECT_EQ(m.run(), 77);
  EXPECT_EQ(trace, (std::vector<int64_t>{1}));
}

TEST_F(Executor, StepLimits) {
  struct Case {
    const char *config;
    size_t done;
  } cases[] = {{"maxstep 3", 4}, {"maxlocalstep 2", 3}, {"maxstep 0", 5}};
  for (const auto &k : cases) {
    SCOPED_TRACE(k.config);
    trace.clear();
    Config cfg(k.config);
    ASSERT_EQ(cfg.result, 0);
    Code c;
    c.program({c.command(TAG, {1}), c.command(TAG, {2}), c.command(TAG, {3}), c.command(TAG, {4}), c.command(TAG, {5})});
    Machine m(c, &cfg.cfg);
    ASSERT_EQ(m.initResult, 0);
    installAll(m);
    EXPECT_EQ(m.run(), k.done == 5 ? 0 : 99);
    EXPECT_EQ(trace.size(), k.done);
  }
}

TEST_F(Executor, ConfigurationLimitsAreRead) {
  Config cfg("maxstep 7\nmaxlocalstep 8\nmaxlevel 9\nmaxderef 4\nmaxmem 1000000");
  ASSERT_EQ(cfg.result, 0);
  Code c;
  c.program({c.command(TAG, {1})});
  Machine m(c, &cfg.cfg);
  ASSERT_EQ(m.initResult, 0);
  EXPECT_EQ(m.eo.MaxSteps, 7);
  EXPECT_EQ(m.eo.MaxLocalSteps, 8);
  EXPECT_EQ(m.eo.MaxLevel, 9);
  EXPECT_EQ(m.eo.Memory->MaxDereference, 4);
  Code d;
  d.program({d.command(TAG, {1})});
  Machine n(d);
  EXPECT_EQ(n.eo.MaxSteps, 0);
  EXPECT_EQ(n.eo.Memory->MaxDereference, MEMORY_DEFAULT_MAXDEREF);
}

TEST_F(Executor, ErrorModes) {
  // program: ON ERROR mode,handler ; TAG 1 ; RAISE 5 ; TAG 2 ; STOP 2 ; handler: TAG 9 ; RAISE 6 ; TAG 10
  struct Case {
    int32_t mode;
    bool handler;
    int result;
    std::vector<int64_t> trace;
  } cases[] = {
      {EXECUTE_ERRMODE_NONE, true, 5, {1, -1}},
      {EXECUTE_ERRMODE_GOTO, false, 5, {1, -1}},
      // the handler runs; its own error ends the run, ON ERROR not being executed again
      {EXECUTE_ERRMODE_GOTO, true, 6, {1, -1, 9, -1}},
      {EXECUTE_ERRMODE_RESUME_NEXT, true, 0, {1, -1, 2}},
      {EXECUTE_ERRMODE_RESUME_LABEL, true, 6, {1, -1, 9, -1}},
      {EXECUTE_ERRMODE_RESUME_LABEL, false, 5, {1, -1}},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << k.mode << " handler " << k.handler);
    trace.clear();
    Code c;
    const uint64_t onerr = c.command(ONERR, {static_cast<uint64_t>(k.mode), 0});
    auto cells = c.program({onerr, c.command(TAG, {1}), c.command(RAISE, {5}), c.command(TAG, {2}),
                            c.command(STOPCMD, {2}), c.command(TAG, {9}), c.command(RAISE, {6}), c.command(TAG, {10})});
    if (k.handler) c.at(c.at(onerr).Word1.Node).Word2.Node = cells[5];
    Machine m(c);
    ASSERT_EQ(m.initResult, 0);
    installAll(m);
    EXPECT_EQ(m.run(), k.result);
    EXPECT_EQ(trace, k.trace);
    if (k.mode == EXECUTE_ERRMODE_GOTO && k.handler) {
      EXPECT_EQ(m.eo.ErrorResume, cells[2]); // the command whose error was trapped
      EXPECT_EQ(m.eo.LastError, 6);
    }
    if (k.mode == EXECUTE_ERRMODE_RESUME_NEXT) {
      EXPECT_EQ(m.eo.LastError, 0);
      EXPECT_EQ(m.eo.ErrorMode, EXECUTE_ERRMODE_NONE);
    }
  }
}

TEST_F(Executor, StopsAndJumps) {
  {
    // A jump to node 0 ends the level as the end of the chain does.
    Code c;
    c.program({c.command(TAG, {1}), c.command(JUMP, {0}), c.command(TAG, {2})});
    Machine m(c);
    installAll(m);
    EXPECT_EQ(m.run(), 0);
    EXPECT_EQ(trace, (std::vector<int64_t>{1}));
  }
  for (uint64_t flag : {1u, 2u}) {
    trace.clear();
    Code c;
    c.program({c.command(TAG, {1}), c.command(STOPCMD, {flag}), c.command(TAG, {2})});
    Machine m(c);
    installAll(m);
    EXPECT_EQ(m.run(), 0);
    EXPECT_EQ(trace, (std::vector<int64_t>{1}));
    EXPECT_EQ(m.eo.StopFlag, flag == 1 ? 0 : 2); // a stop of the whole program stays set
  }
  {
    // A backward jump loops until the step limit.
    trace.clear();
    Config cfg("maxstep 100");
    Code c;
    auto cells = c.program({c.command(TAG, {1}), c.command(JUMP, {0})});
    c.at(c.at(cells[1]).Word1.Node).Word2.Node = cells[0];
    Machine m(c, &cfg.cfg);
    installAll(m);
    EXPECT_EQ(m.run(), 99);
    EXPECT_EQ(trace.size(), 51u);
  }
}

TEST_F(Executor, CorruptCodeEndsTheRunWithAnError) {
  Code c;
  const uint64_t tag = c.command(TAG, {1});
  const uint64_t notList = c.lng(5);
  const uint64_t badOp = c.node(300);
  const uint64_t unset = c.node(CMD_SQR);
  const uint64_t farCar = c.node(NODE_LIST, 9999, 0);
  const uint64_t l1 = c.node(NODE_LIST, badOp, 0);
  const uint64_t l2 = c.node(NODE_LIST, unset, 0);
  const uint64_t l3 = c.node(NODE_LIST, tag, 12345); // the next list node is outside
  c.program({tag});
  Machine m(c);
  ASSERT_EQ(m.initResult, 0);
  installAll(m);
  m.install(CMD_SQR, nullptr);
  EXPECT_EQ(m.run(5000), 78);
  EXPECT_EQ(m.run(notList), 80);
  EXPECT_EQ(m.run(farCar), 79);
  EXPECT_EQ(m.run(l1), 81);
  EXPECT_EQ(m.run(l2), 82);
  EXPECT_EQ(m.run(l3), 78);
  EXPECT_EQ(trace, (std::vector<int64_t>{1}));
}

TEST_F(Executor, NotImplementedCommandsRaise28) {
  int64_t missing = 0;
  for (int64_t op = VOCAB_OPCODE_FIRST; op <= VOCAB_OPCODE_LAST && !missing; ++op)
    if (!vocab_CommandDefined(op)) missing = op;
  if (!missing) GTEST_SKIP() << "every command is implemented";
  Code c;
  c.program({c.command(missing, {})});
  Machine m(c);
  EXPECT_EQ(m.run(), 28);
}

TEST_F(Executor, UserFunctionCallsRestoreTheCallersFrame) {
  Code c;
  // function: HEAD 2 ; RESULT local1 * 1 (via SHOW of local) ; ENDF
  auto fn = c.program({c.command(HEAD, {2}), c.command(SHOW, {0}), c.command(RESULT, {0}), c.command(ENDF, {})});
  // SHOW prints local 1; RESULT sets the value to local 1.
  c.at(c.at(fn[1]).Word1.Node).Word2.Node = c.local(1);
  c.at(c.at(fn[2]).Word1.Node).Word2.Node = c.local(1);
  const uint64_t call = c.call(fn[0], {c.lng(42)});
  c.program({c.command(TAG, {1}), c.command(SHOW, {call}), c.command(TAG, {2})});
  Machine m(c);
  ASSERT_EQ(m.initResult, 0);
  installAll(m);
  EXPECT_EQ(m.run(), 0);
  EXPECT_EQ(trace, (std::vector<int64_t>{1, 42, 42, 2}));
  EXPECT_EQ(m.eo.LocalVariables, nullptr);
  EXPECT_EQ(m.eo.FunctionLevel, 0);
  EXPECT_EQ(m.eo.FunctionResult, nullptr);
  EXPECT_EQ(m.eo.LocalStepCounter, 3); // the function's steps count at its own level
  EXPECT_EQ(m.eo.GlobalStepCounter, 7);
}

TEST_F(Executor, ModuleCallsRestoreTheCallersJump) {
  // A module calls a function whose body jumps, then fails: the caller's jump word and target are
  // as they were, like every other field of its frame.
  Code c;
  auto fn = c.program({c.command(HEAD, {1}), c.command(JUMP, {0}), c.command(TAG, {9}), c.command(RAISE, {5})});
  c.at(c.at(fn[1]).Word1.Node).Word2.Node = fn[3];
  Machine m(c);
  ASSERT_EQ(m.initResult, 0);
  installAll(m);
  for (int32_t jump : {0, 1}) {
    m.eo.JumpFlag = jump;
    m.eo.NextCounter = 777;
    m.eo.ProgramCounter = 555;
    Variable *result = nullptr;
    EXPECT_EQ(hook_CallOrvelaFunction(&m.eo, fn[0], nullptr, 0, &result), 5);
    EXPECT_EQ(m.eo.JumpFlag, jump);
    EXPECT_EQ(m.eo.NextCounter, 777u);
    EXPECT_EQ(m.eo.ProgramCounter, 555u);
    EXPECT_EQ(m.eo.FunctionLevel, 0);
    EXPECT_EQ(trace, std::vector<int64_t>{-1}) << "the jump skipped the tag";
    trace.clear();
  }
}

TEST_F(Executor, UserFunctionErrorsAndLimits) {
  {
    // A call with no start node fails with 97; a function's error becomes the caller's.
    Code c;
    auto fn = c.program({c.command(HEAD, {1}), c.command(RAISE, {7}), c.command(ENDF, {})});
    c.program({c.command(SHOW, {c.call(0, {})}), c.command(SHOW, {c.call(fn[0], {})}), c.command(TAG, {3})});
    Machine m(c);
    installAll(m);
    EXPECT_EQ(m.run(), 97);
    EXPECT_EQ(trace, (std::vector<int64_t>{-97}));
  }
  {
    // The function's error is handed to the calling command, which the main level may trap;
    // the function level is the caller's again although the function never reached its end.
    trace.clear();
    Code c;
    auto fn = c.program({c.command(HEAD, {1}), c.command(RAISE, {7}), c.command(ENDF, {})});
    c.program({c.command(ONERR, {EXECUTE_ERRMODE_RESUME_NEXT, 0}), c.command(SHOW, {c.call(fn[0], {})}),
               c.command(TAG, {3})});
    Machine m(c);
    installAll(m);
    EXPECT_EQ(m.run(), 0);
    EXPECT_EQ(trace, (std::vector<int64_t>{-1, -7, 3}));
    EXPECT_EQ(m.eo.FunctionLevel, 0);
    EXPECT_EQ(m.eo.LocalVariables, nullptr);
  }
  // Recursion: f calls f; maxlevel n lets a call at level n through and refuses one at n + 1.
  for (int64_t limit : {0, 3}) {
    trace.clear();
    Config cfg("maxlevel " + std::to_string(limit) + "\nmaxstep 10000");
    Code c;
    auto fn = c.program({c.command(HEAD, {1}), c.command(SHOW, {0}), c.command(ENDF, {})});
    const uint64_t self = c.call(fn[0], {});
    c.at(c.at(fn[1]).Word1.Node).Word2.Node = self;
    c.program({c.command(SHOW, {c.call(fn[0], {})})});
    Machine m(c, &cfg.cfg);
    installAll(m);
    const int err = m.run();
    if (limit) {
      EXPECT_EQ(err, 98);
      // levels 0..3 call successfully: the call made at level 4 fails
      ASSERT_FALSE(trace.empty());
      EXPECT_EQ(trace.front(), -98);
      EXPECT_EQ(trace.size(), 5u);
    } else {
      // without a limit the recursion ends at the step limit or the stack guard, never a crash
      EXPECT_TRUE(err == 99 || err == 98) << err;
    }
    EXPECT_EQ(m.eo.LocalVariables, nullptr);
  }
}

TEST_F(Executor, ACallWhoseArgumentIsTheCallItselfIsCorruptCode) {
  // Its head evaluates the argument, which calls again before any level starts: at the main
  // level the stack guard stops it as corrupt code, after at most one stack segment.
  Code c;
  auto fn = c.program({c.command(HEAD, {1}), c.command(ENDF, {})});
  const uint64_t self = c.call(fn[0], {c.lng(0)});
  c.at(c.at(self).Word2.Node).Word1.Node = self;
  c.program({c.command(SHOW, {self}), c.command(TAG, {3})});
  Machine m(c);
  installAll(m);
  EXPECT_EQ(m.run(), 79);
  EXPECT_EQ(m.eo.FunctionLevel, 0);
}

int exitSeen = -1;
int entryFails(ExecuteObject *) { return 61; }
int exitReturns62(ExecuteObject *, int error) {
  exitSeen = error;
  return 62;
}

TEST_F(Executor, FunctionEntryAndExitHooks) {
  Code c;
  auto ok = c.program({c.command(HEAD, {0}), c.command(ENDF, {})});
  auto failing = c.program({c.command(HEAD, {0}), c.command(RAISE, {7}), c.command(ENDF, {})});
  const uint64_t callOk = c.call(ok[0], {}), callFailing = c.call(failing[0], {});
  c.program({c.command(TAG, {1})});
  Machine m(c);
  installAll(m);
  auto **slots = reinterpret_cast<void **>(m.eo.HookTable);
  int err = 0;
  const uint64_t pc = m.eo.ProgramCounter;
  slots[EXECUTE_HOOK_FUNCTION_ENTRY] = reinterpret_cast<void *>(entryFails);
  EXPECT_EQ(m.eval(callOk, &err), nullptr);
  EXPECT_EQ(err, 61);
  EXPECT_EQ(m.eo.ProgramCounter, pc); // the caller's frame is back
  slots[EXECUTE_HOOK_FUNCTION_ENTRY] = nullptr;
  slots[EXECUTE_HOOK_FUNCTION_EXIT] = reinterpret_cast<void *>(exitReturns62);
  m.eval(callOk, &err);
  EXPECT_EQ(exitSeen, 0);
  EXPECT_EQ(err, 62); // a body without error takes the hook's result
  m.eval(callFailing, &err);
  EXPECT_EQ(exitSeen, 7);
  EXPECT_EQ(err, 7); // the body's error stands
  EXPECT_EQ(m.eo.FunctionLevel, 0);
  m.releaseMortals();
}

TEST_F(Executor, EndInsideAFunctionEndsTheProgramAfterTheCallingCommand) {
  Code c;
  auto fn = c.program({c.command(HEAD, {0}), c.command(STOPCMD, {2}), c.command(ENDF, {})});
  c.program({c.command(SHOW, {c.call(fn[0], {})}), c.command(TAG, {5})});
  Machine m(c);
  installAll(m);
  EXPECT_EQ(m.run(), 0);
  EXPECT_EQ(trace, (std::vector<int64_t>{-999})); // the SHOW completed with undef
  EXPECT_EQ(m.eo.StopFlag, 2);
}

TEST_F(Executor, ExecuteFunctionPassesArgumentsByReference) {
  Code c;
  // function: HEAD 3 ; RESULT local 1 ; STORE: local 2 gets 99 via RESULT? keep simple: ENDF
  auto fn = c.program({c.command(HEAD, {3}), c.command(RESULT, {0}), c.command(ENDF, {})});
  c.at(c.at(fn[1]).Word1.Node).Word2.Node = c.local(1);
  const uint64_t notHead = c.program({c.command(TAG, {1})})[0];
  c.program({c.command(TAG, {0})});
  Machine m(c);
  ASSERT_EQ(m.initResult, 0);
  installAll(m);
  Variable *args[2];
  args[0] = memory_NewLong(m.eo.Memory);
  args[0]->Value.Long = 17;
  args[1] = nullptr;
  Variable *result = nullptr;
  int err = -1;
  execute_ExecuteFunction(&m.eo, fn[0], 2, args, &result, &err);
  EXPECT_EQ(err, 0);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->Type, VTYPE_LONG);
  EXPECT_EQ(result->Value.Long, 17);
  EXPECT_EQ(m.eo.LocalVariables, nullptr);
  EXPECT_EQ(m.eo.FunctionLevel, 0); // the body ran a level deeper; its end does not drift the level
  // binding the second argument by reference gave the caller's empty slot an undef record
  ASSERT_NE(args[1], nullptr);
  EXPECT_EQ(args[1]->Type, VTYPE_UNDEF);
  memory_ReleaseVariable(m.eo.Memory, result);

  execute_ExecuteFunction(&m.eo, notHead, 0, nullptr, nullptr, &err);
  EXPECT_EQ(err, 52);
  execute_ExecuteFunction(&m.eo, c.at(fn[0]).Word1.Node, 0, nullptr, nullptr, &err);
  EXPECT_EQ(err, 80);
  execute_ExecuteFunction(&m.eo, 100000, 0, nullptr, nullptr, &err);
  EXPECT_EQ(err, 80);
}

TEST_F(Executor, CommandTableAndNames) {
  Code c;
  c.program({c.command(TAG, {1})});
  Machine m(c);
  CommandFunctionType *copy = m.eo.CommandFunctions;
  EXPECT_EQ(m.eo.CommandTableCopied, 1);
  EXPECT_NE(copy, CommandFunction);
  EXPECT_EQ(execute_CopyCommandTable(&m.eo), 0);
  EXPECT_EQ(m.eo.CommandFunctions, copy); // a second copy is not made
  EXPECT_EQ(copy[CMD_PRINT - VOCAB_OPCODE_FIRST], CommandFunction[CMD_PRINT - VOCAB_OPCODE_FIRST]);

  struct Case {
    const char *name;
    int64_t hint;
    int64_t code;
  } cases[] = {{"PRINT", 0, CMD_PRINT},   {"PRINT", 845, CMD_PRINT}, {"PRINT", 100000, CMD_PRINT},
               {"EXTOPJP", 875, CMD_EXTOPJP}, {"print", 845, 0},     {"NOSUCH", 600, 0}};
  for (const auto &k : cases) EXPECT_EQ(execute_GetCommandByName(&m.eo, k.name, k.hint), k.code) << k.name;

  // The search moves outward from the hint, the lower candidate first.
  std::vector<const char *> names(VOCAB_OPCODE_COUNT, "other");
  names[600 - VOCAB_OPCODE_FIRST] = names[602 - VOCAB_OPCODE_FIRST] = names[351 - VOCAB_OPCODE_FIRST] = "twin";
  names[875 - VOCAB_OPCODE_FIRST] = "last";
  m.eo.CommandSymbols = names.data();
  EXPECT_EQ(execute_GetCommandByName(&m.eo, "twin", 601), 600);
  EXPECT_EQ(execute_GetCommandByName(&m.eo, "twin", 400), 351);
  EXPECT_EQ(execute_GetCommandByName(&m.eo, "last", 351), 875);
  m.eo.CommandSymbols = COMMANDSYMBOLS;
}

int reported = 0;
unsigned reportedCode = 0;
int recordReport(void *, char *file, int64_t line, unsigned int code, int severity, int *, char *, uint64_t *) {
  ++reported;
  reportedCode = code;
  EXPECT_STREQ(file, "");
  EXPECT_EQ(line, 0);
  EXPECT_EQ(severity, 2);
  return 0;
}

int finished = 0;
void finishOne(ExecuteObject *) noexcept { ++finished; }
void cmdInstallFinish(ExecuteObject *pEo) noexcept { pEo->FinishFunctions[5] = finishOne; }

TEST_F(Executor, ExecuteReportsTheErrorAndRunsFinishFunctions) {
  Code c;
  c.program({c.command(TAG, {1}), c.command(RAISE, {42})});
  Machine m(c);
  installAll(m);
  m.install(TAG, cmdInstallFinish);
  m.eo.ReportFunction = recordReport;
  int err = 0;
  execute_Execute(&m.eo, &err);
  EXPECT_EQ(err, 42);
  EXPECT_EQ(reported, 1);
  EXPECT_EQ(reportedCode, 42u);
  EXPECT_EQ(finished, 1);
  // the next run starts with the per-opcode slots cleared
  execute_InitExecute(&m.eo, &err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(m.eo.FinishFunctions[5], nullptr);
}

} // namespace

namespace {

// Modules and hosts see these records: their field order and widths are fixed.
static_assert(sizeof(CodeNode) == 24);
static_assert(offsetof(CodeNode, Word1) == 8 && offsetof(CodeNode, Word2) == 16);
static_assert(offsetof(BuildObject, StringTable) == 24 && offsetof(BuildObject, ErrorCount) == 48 &&
              offsetof(BuildObject, GlobalVariableCount) == 56 && offsetof(BuildObject, CommandArray) == 64 &&
              offsetof(BuildObject, Preprocessors) == 160);
static_assert(offsetof(ExecuteObject, ReportFunction) == 24 && offsetof(ExecuteObject, Configuration) == 48 &&
              offsetof(ExecuteObject, CommandArray) == 64 && offsetof(ExecuteObject, ProgramCounter) == 120 &&
              offsetof(ExecuteObject, JumpFlag) == 136 && offsetof(ExecuteObject, StopFlag) == 140 &&
              offsetof(ExecuteObject, FunctionCallFlag) == 192 && offsetof(ExecuteObject, ErrorCode) == 200);
static_assert(offsetof(ExecuteObject, CommandData) + EXECUTE_SLOT_COUNT * sizeof(void *) ==
              offsetof(ExecuteObject, FinishFunctions));
static_assert(sizeof(VersionRecord) == 72);
// The fields that locate a run's error follow every field modules know.
static_assert(offsetof(ExecuteObject, CommandSymbols) + sizeof(void *) == offsetof(ExecuteObject, Lines));

} // namespace

TEST_F(Executor, AModuleCallRunsTheBodyAsAProgramCallDoes) {
  // A module calls in from the head of a declared function, whose call word is set: the body it
  // starts past the head sees the word clear, as after a head a program call ran, and the word is
  // the caller's again after.
  Code c;
  auto fn = c.program({c.command(HEAD, {1}), c.command(TAG, {1}), c.command(RAISE, {5})});
  Machine m(c);
  ASSERT_EQ(m.initResult, 0);
  installAll(m);
  m.install(TAG, [](ExecuteObject *pEo) noexcept { trace.push_back(pEo->FunctionCallFlag); });
  m.eo.FunctionCallFlag = 1;
  m.eo.LocalStepCounter = 33;
  Variable *result = nullptr;
  EXPECT_EQ(hook_CallOrvelaFunction(&m.eo, fn[0], nullptr, 0, &result), 5);
  EXPECT_EQ(trace, (std::vector<int64_t>{0, -1}));
  EXPECT_EQ(m.eo.FunctionCallFlag, 1);
  EXPECT_EQ(m.eo.LocalStepCounter, 33);
  EXPECT_EQ(m.eo.FunctionLevel, 0);
}
