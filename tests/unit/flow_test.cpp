// Control flow, user functions, GOSUB, error trapping and options on hand-laid code: FOR's rules,
// the IF chain, argument passing, errors raised in a function and trapped by its caller, stale
// GOSUB frames, indirect calls of bad addresses and recursion without end.
#include "execute_fixture.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../cli/subprocess.h"
#include "orvela/report.h"

namespace {

using exectest::Code;
using exectest::Config;
using exectest::Machine;

std::vector<std::string> trace;

std::string show(const Variable *v) {
  if (!v) return "undef";
  char buffer[64];
  switch (v->Type) {
    case VTYPE_LONG: return std::to_string(v->Value.Long);
    case VTYPE_DOUBLE: std::snprintf(buffer, sizeof buffer, "%gd", v->Value.Double); return buffer;
    case VTYPE_STRING: return "'" + exectest::text(v) + "'";
    case VTYPE_ARRAY: return "array";
    default: return "?";
  }
}

// TRACE expr: records the value (arrays allowed, so a whole array shows as one).
void cmdTrace(ExecuteObject *pEo) noexcept {
  MortalList mortals = nullptr;
  int err = 0;
  Variable *v = execute_Evaluate(pEo, Machine::argument(pEo, 0), &mortals, &err, 0);
  v = execute_Dereference(pEo, v, &err);
  if (err)
    pEo->ErrorCode = err;
  else
    trace.push_back(show(memory_SelfOrRealUndef(v)));
  memory_ReleaseMortals(pEo->Memory, &mortals);
}

// SET lvalue, expr: stores a copy of the value.
void cmdSet(ExecuteObject *pEo) noexcept {
  MortalList mortals = nullptr;
  int err = 0;
  Variable **slot = execute_LeftValue(pEo, Machine::argument(pEo, 0), &mortals, &err, 0);
  if (!err) {
    while (*slot && (*slot)->Type == VTYPE_REF) slot = (*slot)->Value.Target;
    Variable *v = execute_Evaluate(pEo, Machine::argument(pEo, 1), &mortals, &err, 0);
    v = execute_Dereference(pEo, v, &err);
    if (!err) err = memory_ReplaceVariable(pEo->Memory, slot, v, &mortals, 1);
  }
  memory_ReleaseMortals(pEo->Memory, &mortals);
  pEo->ErrorCode = err;
}

constexpr int64_t TRACE = CMD_JOIN, SET = CMD_HEX;

// A program whose commands may name lines that are made after them: [body] is called twice, first
// to count nodes, then with the real list node numbers.
struct Program {
  using Line = std::function<uint64_t(size_t)>;
  using Body = std::function<std::vector<uint64_t>(Code &, const Line &)>;

  explicit Program(const Body &body) {
    Code probe;
    const size_t count = body(probe, [](size_t) { return uint64_t{0}; }).size();
    const uint64_t before = probe.node(NODE_LIST) - 1;
    auto line = [before, count](size_t i) { return before + (count - i); };
    cells = code.program(body(code, line));
  }
  Code code;
  std::vector<uint64_t> cells;
};

struct Runner {
  explicit Runner(Program &p, CompiledConfig *config = nullptr) : m(p.code, config) {
    m.install(TRACE, cmdTrace);
    m.install(SET, cmdSet);
  }
  int go() {
    trace.clear();
    return m.run();
  }
  Machine m;
};

uint64_t n(Code &c, int64_t v) { return c.lng(v); }

// The lines of FOR g1 = start TO limit [STEP step] : TRACE g1 : NEXT : TRACE g1 from line [at].
std::vector<uint64_t> forLoop(Code &c, const Program::Line &line, size_t at, uint64_t start, uint64_t limit,
                              uint64_t step) {
  std::vector<uint64_t> out;
  const size_t forAt = at, toAt = at + 1, nextAt = at + (step ? 4 : 3);
  out.push_back(c.command(CMD_FOR, {c.global(1), start}));
  out.push_back(c.command(CMD_FORTO, {limit, line(forAt), line(nextAt)}));
  if (step) out.push_back(c.command(CMD_FORSTEP, {step}));
  out.push_back(c.command(TRACE, {c.global(1)}));
  out.push_back(c.command(CMD_NEXT, {line(toAt)}));
  out.push_back(c.command(TRACE, {c.global(1)}));
  return out;
}

TEST(Flow, ForLoopRules) {
  struct Case {
    const char *name;
    std::function<uint64_t(Code &)> start, limit, step;
    std::vector<std::string> trace;
  } cases[] = {
      {"empty range leaves the variable", [](Code &c) { return n(c, 1); }, [](Code &c) { return n(c, 0); }, nullptr, {"7"}},
      {"counting down", [](Code &c) { return n(c, 3); }, [](Code &c) { return n(c, 1); },
       [](Code &c) { return n(c, -1); }, {"3", "2", "1", "0"}},
      {"step 0 counts down", [](Code &c) { return n(c, 1); }, [](Code &c) { return n(c, 3); },
       [](Code &c) { return n(c, 0); }, {"7"}},
      {"fractional step", [](Code &c) { return n(c, 1); }, [](Code &c) { return n(c, 2); },
       [](Code &c) { return c.dbl(0.5); }, {"1", "1.5d", "2d", "2.5d"}},
      {"undef start", [](Code &c) { return c.global(5); }, [](Code &c) { return n(c, 3); }, nullptr, {"7"}},
      {"string bounds", [](Code &c) { return c.str("2"); }, [](Code &c) { return c.str("3.5"); }, nullptr,
       {"2", "3", "4"}},
      {"near the largest long", [](Code &c) { return n(c, INT64_MAX - 1); }, [](Code &c) { return n(c, INT64_MAX); },
       nullptr, {"9223372036854775806", "9223372036854775807", "9.22337e+18d"}},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name);
    Program p([&](Code &c, const Program::Line &line) {
      return forLoop(c, line, 0, k.start(c), k.limit(c), k.step ? k.step(c) : 0);
    });
    Runner r(p);
    r.m.setGlobalLong(1, 7);
    EXPECT_EQ(r.go(), 0);
    EXPECT_EQ(trace, k.trace);
  }
}

TEST(Flow, ForLimitAndStepAreEvaluatedAtEveryNext) {
  // g2 = 3 : FOR g1 = 1 TO g2 STEP g3 : TRACE g1 : SET g2 = 5 : SET g3 = 2 : NEXT
  Program p([](Code &c, const Program::Line &line) {
    return std::vector<uint64_t>{c.command(CMD_FOR, {c.global(1), c.lng(1)}),
                                 c.command(CMD_FORTO, {c.global(2), line(0), line(6)}),
                                 c.command(CMD_FORSTEP, {c.global(3)}),
                                 c.command(TRACE, {c.global(1)}),
                                 c.command(SET, {c.global(2), c.lng(5)}),
                                 c.command(SET, {c.global(3), c.lng(2)}),
                                 c.command(CMD_NEXT, {line(1)})};
  });
  Runner r(p);
  r.m.setGlobalLong(2, 3);
  r.m.setGlobalLong(3, 1);
  EXPECT_EQ(r.go(), 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"1", "3", "5"}));
}

TEST(Flow, ForWithoutToStopsTheProgramWithoutError) {
  Program p([](Code &c, const Program::Line &) {
    return std::vector<uint64_t>{c.command(CMD_FOR, {c.global(1), c.lng(1)}), c.command(TRACE, {c.lng(1)})};
  });
  Runner r(p);
  EXPECT_EQ(r.go(), 0);
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(r.m.eo.StopFlag, 2);
}

TEST(Flow, IfWalksTheElsifChain) {
  // IF g1 = ... : TRACE 1 : ELSIF g2 : TRACE 2 : ELSE : TRACE 3 : ENDIF : TRACE 4
  struct Case {
    int64_t a, b;
    std::vector<std::string> trace;
  } cases[] = {{1, 1, {"1", "4"}}, {0, 1, {"2", "4"}}, {0, 0, {"3", "4"}}};
  for (const auto &k : cases) {
    Program p([](Code &c, const Program::Line &line) {
      return std::vector<uint64_t>{c.command(CMD_IF, {c.global(1), line(2)}), c.command(TRACE, {c.lng(1)}),
                                   c.command(CMD_ELSIF, {c.global(2), line(4)}), c.command(TRACE, {c.lng(2)}),
                                   c.command(CMD_ELSE, {line(6)}), c.command(TRACE, {c.lng(3)}),
                                   c.command(CMD_ENDIF), c.command(TRACE, {c.lng(4)})};
    });
    Runner r(p);
    r.m.setGlobalLong(1, k.a);
    r.m.setGlobalLong(2, k.b);
    EXPECT_EQ(r.go(), 0);
    EXPECT_EQ(trace, k.trace) << k.a << k.b;
  }
}

TEST(Flow, TruthOfConditions) {
  // WHILE g1 : TRACE 1 : SET g1 = 0 : WEND ; with g1 of each kind.
  struct Case {
    std::function<void(Machine &)> set;
    bool enters;
  } cases[] = {{[](Machine &) {}, false},
               {[](Machine &m) { m.setGlobalString(1, ""); }, false},
               {[](Machine &m) { m.setGlobalString(1, "0"); }, true},
               {[](Machine &m) { m.setGlobalString(1, std::string("\0a", 2)); }, false},
               {[](Machine &m) { m.setGlobalLong(1, -1); }, true}};
  for (const auto &k : cases) {
    Program p([](Code &c, const Program::Line &line) {
      return std::vector<uint64_t>{c.command(CMD_WHILE, {c.global(1), line(3)}), c.command(TRACE, {c.lng(1)}),
                                   c.command(SET, {c.global(1), c.lng(0)}), c.command(CMD_WEND, {line(0)})};
    });
    Runner r(p);
    k.set(r.m);
    EXPECT_EQ(r.go(), 0);
    EXPECT_EQ(trace.size(), k.enters ? 1u : 0u);
  }
}

// FUNCTION f(a, b) [2 locals]: SET a = 10 : SET b = 20 : f = a + ... ; END FUNCTION, called with
// a variable and an expression.
TEST(Functions, VariablesByReferenceExpressionsByValue) {
  Program p([](Code &c, const Program::Line &line) {
    const uint64_t call = c.call(line(0), {c.global(1), c.global(2), c.lng(99)});
    // g3 is given the value of f(g1, g2) (which the second argument does not change)
    return std::vector<uint64_t>{c.command(CMD_FUNCTIONARG, {2, 2, line(3)}),
                                 c.command(SET, {c.local(1), c.lng(10)}), c.command(CMD_FLET, {c.local(2)}),
                                 c.command(CMD_ENDFUNC),
                                 c.command(SET, {c.global(3), call}),
                                 c.command(TRACE, {c.global(1)}), c.command(TRACE, {c.global(3)})};
  });
  // The head is line 0: running into it skips the body. Line 4 is the call.
  Runner r(p);
  r.m.setGlobalLong(1, 1);
  r.m.setGlobalLong(2, 5);
  EXPECT_EQ(r.go(), 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"10", "5"}));
  EXPECT_EQ(r.m.eo.FunctionLevel, 0);
}

// A head that claims more formal arguments than it has locals binds only what fits.
TEST(Functions, FormalCountBeyondTheLocalsIsHarmless) {
  Program p([](Code &c, const Program::Line &line) {
    return std::vector<uint64_t>{c.command(CMD_FUNCTIONARG, {1, 3, line(2)}), c.command(CMD_FLET, {c.local(1)}),
                                 c.command(CMD_ENDFUNC),
                                 c.command(TRACE, {c.call(line(0), {c.lng(4), c.global(1), c.lng(6)})})};
  });
  Runner r(p);
  EXPECT_EQ(r.go(), 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"4"}));
}

// FUNCTION f : ERROR 7 : END FUNCTION ; ON ERROR GOTO h : CALL f : TRACE 1 : STOP ; h: TRACE ERROR : RESUME NEXT
TEST(Functions, ErrorInAFunctionIsTrappedByTheCaller) {
  Program p([](Code &c, const Program::Line &line) {
    return std::vector<uint64_t>{
        c.command(CMD_FUNCTION, {0, 0, line(2)}),
        c.command(CMD_CERROR, {c.lng(7)}),
        c.command(CMD_ENDFUNC),
        c.command(CMD_ONERRORGOTO, {line(7)}),
        c.command(CMD_CALL, {c.call(line(0), {})}),
        c.command(TRACE, {c.op(CMD_ERROR, {})}),
        c.command(CMD_STOP),
        c.command(TRACE, {c.op(CMD_ERROR, {})}),
        c.command(TRACE, {c.op(CMD_ERRORDOLLAR, {})}),
        c.command(CMD_RESUMENEXT),
    };
  });
  Runner r(p);
  EXPECT_EQ(r.go(), 0);
  const std::string message = std::string("'") + en_error_messages[7] + "'";
  EXPECT_EQ(trace, (std::vector<std::string>{"7", message, "0"}));
  EXPECT_EQ(r.m.eo.FunctionLevel, 0);
}

// A GOSUB made inside a function that then fails leaves a frame behind; a RETURN at the same level
// in a later call must not use it.
TEST(Functions, StaleGosubFramesAreNeverReturnedTo) {
  Program p([](Code &c, const Program::Line &line) {
    return std::vector<uint64_t>{
        // 0: FUNCTION f(x) : IF x THEN GOSUB s : TRACE 100 : RETURN : EXIT FUNCTION : s: ERROR 9 : END FUNCTION
        c.command(CMD_FUNCTIONARG, {1, 1, line(7)}),
        c.command(CMD_SLIF, {c.local(1)}),
        c.command(CMD_GOSUB, {line(6)}),
        c.command(TRACE, {c.lng(100)}),
        c.command(CMD_RETURNC),
        c.command(CMD_EXITFUNC),
        c.command(CMD_CERROR, {c.lng(9)}),
        c.command(CMD_ENDFUNC),
        // 8: ON ERROR GOTO h : CALL f(1) : TRACE ERROR : ON ERROR GOTO h : CALL f(0) : STOP
        c.command(CMD_ONERRORGOTO, {line(14)}),
        c.command(CMD_CALL, {c.call(line(0), {c.lng(1)})}),
        c.command(TRACE, {c.op(CMD_ERROR, {})}),
        c.command(CMD_ONERRORGOTO, {line(14)}),
        c.command(CMD_CALL, {c.call(line(0), {c.lng(0)})}),
        c.command(CMD_STOP),
        // 14: h: TRACE ERROR : RESUME NEXT
        c.command(TRACE, {c.op(CMD_ERROR, {})}),
        c.command(CMD_RESUMENEXT),
    };
  });
  Runner r(p);
  EXPECT_EQ(r.go(), 0);
  // The first call fails with 9 inside the subroutine; the second one's RETURN finds no frame of
  // its level (the stale one would lead to a second TRACE 100): 38.
  EXPECT_EQ(trace, (std::vector<std::string>{"9", "0", "100", "38"}));
  EXPECT_EQ(r.m.eo.FunctionLevel, 0);
}

TEST(Functions, ReturnWithoutGosubAndIndirectCallsOfBadAddresses) {
  // ON ERROR GOTO h : <case> : STOP ; h : TRACE ERROR : STOP
  struct Case {
    const char *name;
    std::function<uint64_t(Code &, const Program::Line &)> command;
    std::string error;
  } cases[] = {
      {"return", [](Code &c, const Program::Line &) { return c.command(CMD_RETURNC); }, "38"},
      {"pop", [](Code &c, const Program::Line &) { return c.command(CMD_POP); }, "38"},
      {"icall of a command line",
       [](Code &c, const Program::Line &line) { return c.command(CMD_ICALL, {c.list({c.lng(static_cast<int64_t>(line(0)))})}); },
       "97"},
      {"icall of a node that is no line",
       [](Code &c, const Program::Line &) { return c.command(CMD_ICALL, {c.list({c.lng(1)})}); }, "97"},
      {"icall of the largest long",
       [](Code &c, const Program::Line &) { return c.command(CMD_ICALL, {c.list({c.lng(INT64_MAX)})}); }, "97"},
      {"icall beyond the code",
       [](Code &c, const Program::Line &) { return c.command(CMD_ICALL, {c.list({c.lng(1000000)})}); }, "97"},
      {"icall of a negative number",
       [](Code &c, const Program::Line &) { return c.command(CMD_ICALL, {c.list({c.lng(-5)})}); }, "97"},
      {"address of no function",
       [](Code &c, const Program::Line &) { return c.command(TRACE, {c.op(CMD_ADDRESSF, {c.lng(3)})}); }, "39"},
      {"resume before any error", [](Code &c, const Program::Line &) { return c.command(CMD_RESUME); }, "30"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name);
    Program p([&](Code &c, const Program::Line &line) {
      return std::vector<uint64_t>{c.command(CMD_ONERRORGOTO, {line(3)}), k.command(c, line), c.command(CMD_STOP),
                                   c.command(TRACE, {c.op(CMD_ERROR, {})})};
    });
    Runner r(p);
    EXPECT_EQ(r.go(), 0);
    EXPECT_EQ(trace, (std::vector<std::string>{k.error}));
  }
}

// A new run of the same object starts with no trapped error: RESUME there is 30, not a jump to
// the command trapped in the run before. Enabled once execute_InitExecute clears ErrorResume and
// ErrorMode.
TEST(Errors, ResumeInALaterRunIsNotInAHandler) {
  Program p([](Code &c, const Program::Line &line) {
    return std::vector<uint64_t>{c.command(CMD_ONERRORGOTO, {line(3)}), c.command(CMD_CERROR, {c.lng(5)}),
                                 c.command(CMD_STOP), c.command(CMD_STOP), c.command(CMD_RESUMENEXT)};
  });
  Runner r(p);
  EXPECT_EQ(r.go(), 0);
  EXPECT_EQ(r.m.eo.ErrorResume, p.cells[1]);
  int err = -1;
  execute_InitExecute(&r.m.eo, &err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(r.m.run(p.cells[4]), 30);
}

TEST(Functions, AddressAndIndirectCall) {
  // FUNCTION f(a) : f = a : SET a = 3 : END FUNCTION ; TRACE ICALL(ADDRESS(f()), g1) : TRACE g1 ; ICALL ADDRESS(f()), g1
  Program p([](Code &c, const Program::Line &line) {
    const uint64_t address = c.op(CMD_ADDRESSF, {c.call(line(0), {})});
    const uint64_t address2 = c.op(CMD_ADDRESSF, {c.call(line(0), {})});
    return std::vector<uint64_t>{c.command(CMD_FUNCTIONARG, {1, 1, line(3)}),
                                 c.command(CMD_FLET, {c.local(1)}),
                                 c.command(SET, {c.local(1), c.lng(3)}),
                                 c.command(CMD_ENDFUNC),
                                 c.command(TRACE, {c.op(CMD_ICALLFUN, {address, c.global(1)})}),
                                 c.command(TRACE, {c.global(1)}),
                                 c.command(CMD_ICALL, {c.list({address2, c.global(2)})}),
                                 c.command(TRACE, {c.global(2)})};
  });
  Runner r(p);
  r.m.setGlobalLong(1, 8);
  EXPECT_EQ(r.go(), 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"8", "3", "3"}));
}

// FUNCTION f : CALL f : END FUNCTION ; CALL f — without "maxlevel" the native stack decides.
TEST(Functions, RecursionWithoutEndEndsWithAnError) {
  for (const char *config : {"", "maxlevel 50"}) {
    SCOPED_TRACE(config);
    Config cfg(config);
    Program p([](Code &c, const Program::Line &line) {
      return std::vector<uint64_t>{c.command(CMD_FUNCTION, {0, 0, line(2)}), c.command(CMD_CALL, {c.call(line(0), {})}),
                                   c.command(CMD_ENDFUNC), c.command(CMD_CALL, {c.call(line(0), {})})};
    });
    Runner r(p, *config ? &cfg.cfg : nullptr);
    EXPECT_EQ(r.go(), 98);
    EXPECT_EQ(r.m.eo.FunctionLevel, 0);
  }
}

TEST(Options, StatementAndFunction) {
  // OPTION Compare 12abc : TRACE OPTION("compare") : OPTION compare undef : TRACE OPTION("COMPARE")
  Program p([](Code &c, const Program::Line &) {
    const uint64_t name = c.stringIndex("Compare");
    const uint64_t name2 = c.stringIndex("compare");
    return std::vector<uint64_t>{c.command(CMD_OPTION, {name, c.str("12abc")}),
                                 c.command(TRACE, {c.op(CMD_OPTIONF, {c.str("compare")})}),
                                 c.command(CMD_OPTION, {name2, c.global(9)}),
                                 c.command(TRACE, {c.op(CMD_OPTIONF, {c.str("COMPARE")})}),
                                 c.command(TRACE, {c.op(CMD_OPTIONF, {c.str("nosuchoption")})})};
  });
  Runner r(p);
  EXPECT_EQ(r.go(), 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"12", "undef", "undef"}));
}

// The step and level limits read from a compiled configuration, with programs run by basic.
TEST(Limits, ThroughACompiledConfiguration) {
  struct Case {
    const char *config;
    const char *program;
    const char *out;
    int status;
  } cases[] = {
      // three commands complete, and the fourth before error 99 ends the run
      {"maxstep 3", "print 1\nprint 2\nprint 3\nprint 4\nprint 5\n", "1234", 99},
      {"maxstep 5", "print 1\nprint 2\nprint 3\nprint 4\nprint 5\n", "12345", 0},
      // the function level counts its own steps: its head, then two commands, then the one over
      {"maxlocalstep 2", "function f\nprint \"a\"\nprint \"b\"\nprint \"c\"\nend function\nf\nprint \"m\"\n",
       "ab", 99},
      // a call made at level 2 succeeds, one made at level 3 fails
      {"maxlevel 2", "function r(n)\nprint n\nr = r(n + 1)\nend function\nprint r(1)\n", "123", 98},
      {"maxlevel 0", "function r(n)\nif n < 300 then r = r(n + 1)\nend function\nprint r(1), \"done\"\n", "undefdone", 0},
  };
  char tmpl[] = "/tmp/flowlimitsXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  for (const auto &k : cases) {
    SCOPED_TRACE(k.config);
    std::ofstream(dir + "/limits.txt") << k.config << "\n";
    std::ofstream(dir + "/prog.bas") << k.program;
    // The driver's own leaks are not what this test is about.
    const auto env = subprocess_Environment({{"ZODIZIDURA", dir + "/basic.conf"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
    SubprocessResult compiled = subprocess_Run(ORVELA_BASIC_EXE, {ORVELA_BASIC_EXE, "-f", dir + "/basic.conf", "-k",
                                                                  dir + "/limits.txt"}, dir, "", env);
    ASSERT_EQ(compiled.status, 0) << compiled.err;
    SubprocessResult r = subprocess_Run(ORVELA_BASIC_EXE, {ORVELA_BASIC_EXE, "-n", "prog.bas"}, dir, "", env);
    EXPECT_EQ(r.out, k.out);
    EXPECT_EQ(r.status, k.status) << r.err;
  }
  for (const char *f : {"/limits.txt", "/prog.bas", "/basic.conf"}) std::remove((dir + f).c_str());
  rmdir(dir.c_str());
}

// Recursion without end where the stack may grow without limit still ends with error 98. The
// address space is limited, so that a failing guard ends in a crash, not in exhausting the
// machine's memory; an address-sanitizer build, which reserves far more, does not run it.
TEST(Limits, EndlessRecursionOnAnUnlimitedStack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address space cannot be limited under the address sanitizer";
#endif
  char tmpl[] = "/tmp/flowstackXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  std::ofstream(dir + "/prog.bas") << "function f(n)\nf = f(n + 1)\nend function\nprint f(1)\n";
  const auto env = subprocess_Environment({{"ZODIZIDURA", dir + "/none.conf"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
  const std::string script = std::string("(ulimit -s unlimited && ulimit -v 4194304) 2>/dev/null || exit 77; ulimit -s unlimited; ulimit -v 4194304; exec '") + ORVELA_BASIC_EXE + "' -n prog.bas";
  SubprocessResult r = subprocess_Run("/bin/sh", {"/bin/sh", "-c", script}, dir, "", env, 60);
  std::remove((dir + "/prog.bas").c_str());
  rmdir(dir.c_str());
  if (r.status == 77) GTEST_SKIP() << "the stack limit cannot be raised here";
  EXPECT_EQ(r.status, 98) << r.err;
}

} // namespace
