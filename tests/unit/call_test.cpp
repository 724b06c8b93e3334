// Command functions met with corrupt code: an argument chain whose link names a node of the
// wrong kind, a node beyond the code, or ends before the arguments the command reads. Every
// family answers with the same error, 79.
#include <gtest/gtest.h>

#include <cstdlib>

#include "execute_fixture.h"
#include "syntax/vocab_commands.h"

namespace {

using exectest::Code;
using exectest::Machine;

constexpr uint64_t kBeyond = 999999;

// Each case lays out one statement or function and spoils one link of its arguments. A
// statement runs from the start node; a function is evaluated on its own; a declaration runs as
// the head of a function being called. A program is laid out whole by the case (build gives its
// first line) and runs on both executors.
enum class Run { Statement, Function, Declaration, Program };
struct Corrupt {
  const char *name;
  Run run;
  uint64_t (*build)(Code &c);  // the command node or the function's node
};

// A statement's second argument link redirected to a number node.
uint64_t wrongKindLink(Code &c, int64_t opcode, std::vector<uint64_t> values) {
  const uint64_t command = c.command(opcode, values);
  c.at(command).Word1.Node = c.lng(7);
  return command;
}
// A statement's chain ending after the first argument.
uint64_t shortChain(Code &c, int64_t opcode, uint64_t first) { return c.command(opcode, {first}); }
// A statement's second link beyond the code.
uint64_t linkBeyond(Code &c, int64_t opcode, std::vector<uint64_t> values) {
  const uint64_t command = c.command(opcode, values);
  c.at(command).Word1.Node = kBeyond;
  return command;
}
// The lines of a program holding [commands]; the first line.
uint64_t lines(Code &c, std::vector<uint64_t> commands) { return c.program(commands)[0]; }
// A program that calls the function [call] as a statement and ends; [head] is the head of the
// called function, on the line after the end. The first line.
uint64_t callOf(Code &c, uint64_t call, uint64_t head) {
  const std::vector<uint64_t> l =
      c.program({c.command(CMD_CALL, {call}), c.command(CMD_END), head, c.command(CMD_ENDFUNC)});
  c.at(call).Word1.Node = l[2];
  return l[0];
}
// A function whose argument list holds a number node where a list cell belongs, after the
// cells of [good] arguments.
uint64_t brokenList(Code &c, int64_t opcode, std::vector<uint64_t> good) {
  const uint64_t bad = c.lng(3);
  if (good.empty()) return c.node(opcode, bad);
  const uint64_t f = c.op(opcode, good);
  uint64_t cell = c.at(f).Word1.Node;
  while (c.at(cell).Word2.Node) cell = c.at(cell).Word2.Node;
  c.at(cell).Word2.Node = bad;
  return f;
}

const Corrupt kCases[] = {
    {"string: SPLITA, link to a number", Run::Statement,
     [](Code &c) { return wrongKindLink(c, CMD_SPLITA, {c.str("a,b"), c.str(","), c.global(1)}); }},
    {"string: SPLIT, chain too short", Run::Statement, [](Code &c) { return shortChain(c, CMD_SPLIT, c.str("a,b")); }},
    {"string: SPLITAQ, link beyond the code", Run::Statement,
     [](Code &c) { return linkBeyond(c, CMD_SPLITAQ, {c.str("a"), c.str(","), c.str("'"), c.global(1)}); }},
    {"string: LEN, a number for a list cell", Run::Function, [](Code &c) { return brokenList(c, CMD_LEN, {}); }},
    {"string: MID, list broken after two", Run::Function,
     [](Code &c) { return brokenList(c, CMD_MID, {c.str("abc"), c.lng(1)}); }},
    {"date: ADDDAY, list broken after one", Run::Function, [](Code &c) { return brokenList(c, CMD_ADDDAY, {c.lng(0)}); }},
    {"date: FORMATDATE, a number for a list cell", Run::Function, [](Code &c) { return brokenList(c, CMD_FORMATDATE, {}); }},
    {"format: FORMAT, list broken after the format", Run::Function,
     [](Code &c) { return brokenList(c, CMD_FORMAT, {c.str("%d")}); }},
    {"pack: UNPACK, link to a number", Run::Statement,
     [](Code &c) { return wrongKindLink(c, CMD_UNPACK, {c.str("ab"), c.str("s1"), c.list({c.global(1)})}); }},
    {"pack: PACK, a number for a list cell", Run::Function, [](Code &c) { return brokenList(c, CMD_PACK, {}); }},
    {"like: SET JOKER, chain too short", Run::Statement, [](Code &c) { return shortChain(c, CMD_SETJOKER, c.str("*")); }},
    {"like: LIKE, list broken after the text", Run::Function,
     [](Code &c) { return brokenList(c, CMD_LIKEOP, {c.str("abc")}); }},
    {"numeric: ABS, a number for a list cell", Run::Function, [](Code &c) { return brokenList(c, CMD_ABS, {}); }},
    {"numeric: ROUND, list broken after one", Run::Function, [](Code &c) { return brokenList(c, CMD_ROUND, {c.dbl(1.25)}); }},
    {"error: ERROR$, a number for a list cell", Run::Function, [](Code &c) { return brokenList(c, CMD_ERRORDOLLAR, {}); }},
    {"option: OPTION, chain too short", Run::Statement,
     [](Code &c) { return shortChain(c, CMD_OPTION, c.stringIndex("compare")); }},
    {"option: OPTION(), a number for a list cell", Run::Function, [](Code &c) { return brokenList(c, CMD_OPTIONF, {}); }},
    {"conf: CONF, a number for a list cell", Run::Function, [](Code &c) { return brokenList(c, CMD_CONF, {}); }},
    {"print: PRINT, a number for a list cell", Run::Statement, [](Code &c) {
       const uint64_t print = c.command(CMD_PRINT, {c.list({c.lng(1)})});
       c.at(c.at(print).Word2.Node).Word2.Node = c.lng(2);
       return print;
     }},
    {"file: OPEN, chain too short", Run::Statement, [](Code &c) { return shortChain(c, CMD_OPEN, c.str("x")); }},
    {"file: EOF, a number for a list cell", Run::Function, [](Code &c) { return brokenList(c, CMD_EOFFUN, {}); }},
    {"dir: NAME, link beyond the code", Run::Statement, [](Code &c) { return linkBeyond(c, CMD_NAME, {c.str("."), c.str("y")}); }},
    {"dir: FILEEXISTS, a number for a list cell", Run::Function, [](Code &c) { return brokenList(c, CMD_FILEXISTS, {}); }},
    {"env: ENVIRON, a number for a list cell", Run::Function, [](Code &c) { return brokenList(c, CMD_ENVIRON, {}); }},
    {"proc: WAITPID, list broken after the id", Run::Function, [](Code &c) { return brokenList(c, CMD_WAITPID, {c.lng(0)}); }},
    {"extern: DECLARE SUB, chain too short", Run::Declaration,
     [](Code &c) { return shortChain(c, CMD_EXTERNAL, c.stringIndex("f")); }},
    {"assign: LET, chain too short", Run::Statement, [](Code &c) { return shortChain(c, CMD_LET, c.global(1)); }},
    {"assign: SWAP, link to a number", Run::Statement,
     [](Code &c) { return wrongKindLink(c, CMD_SWAP, {c.global(1), c.global(2)}); }},
    {"assign: UNDEF, a number for a list cell", Run::Statement,
     [](Code &c) { return c.command(CMD_CUNDEF, {c.lng(3)}); }},
    {"assign: BYVAL statement, list broken after one", Run::Statement, [](Code &c) {
       const uint64_t list = c.list({c.global(1)});
       c.at(list).Word2.Node = c.lng(2);
       return c.command(CMD_CBYVAL, {list});
     }},
    {"operator: +, list broken after one", Run::Function, [](Code &c) { return brokenList(c, CMD_PLUS, {c.lng(1)}); }},
    {"operator: unary -, a number for a list cell", Run::Function, [](Code &c) { return brokenList(c, CMD_MINUS, {}); }},
    {"operator: ^, list broken after one", Run::Function, [](Code &c) { return brokenList(c, CMD_POWER, {c.dbl(2)}); }},
    {"operator: =, undef first, list broken after one", Run::Function,
     [](Code &c) { return brokenList(c, CMD_EQ, {c.global(1)}); }},
    {"operator: AND, list broken after one", Run::Function, [](Code &c) { return brokenList(c, CMD_AND, {c.lng(1)}); }},
    {"operator: NOT, a number for a list cell", Run::Function, [](Code &c) { return brokenList(c, CMD_NOT, {}); }},
    {"operator: &, list broken after the text", Run::Function,
     [](Code &c) { return brokenList(c, CMD_CONCATENATE, {c.str("k")}); }},
    {"operator: BYVAL, a number for a list cell", Run::Function, [](Code &c) { return brokenList(c, CMD_BYVAL, {}); }},
    // Conditions are false, so that a target read as 0 would end the run without an error.
    {"flow: WHILE, chain too short", Run::Program, [](Code &c) { return lines(c, {shortChain(c, CMD_WHILE, c.lng(0))}); }},
    {"flow: LOOP UNTIL, link to a number", Run::Program,
     [](Code &c) { return lines(c, {wrongKindLink(c, CMD_LOOPUNTIL, {c.lng(0), c.lng(0)})}); }},
    {"flow: IF, link to a number", Run::Program,
     [](Code &c) { return lines(c, {wrongKindLink(c, CMD_IF, {c.lng(0), c.lng(0)})}); }},
    {"flow: IF reaching an ELSIF whose chain is too short", Run::Program, [](Code &c) {
       const uint64_t elsif = c.node(NODE_LIST, shortChain(c, CMD_ELSIF, c.lng(0)));
       return lines(c, {c.command(CMD_IF, {c.lng(0), elsif})});
     }},
    {"flow: ELSIF, link beyond the code", Run::Program,
     [](Code &c) { return lines(c, {linkBeyond(c, CMD_ELSIF, {c.lng(0), c.lng(0)})}); }},
    {"flow: NEXT with its variable, chain too short", Run::Program,
     [](Code &c) { return lines(c, {shortChain(c, CMD_NEXTI, c.global(1))}); }},
    {"flow: FOR whose FORTO chain is too short", Run::Program, [](Code &c) {
       return lines(c, {c.command(CMD_FOR, {c.global(1), c.lng(1)}), shortChain(c, CMD_FORTO, c.lng(3))});
     }},
    {"flow: FORTO, link beyond the code", Run::Program,
     [](Code &c) { return lines(c, {linkBeyond(c, CMD_FORTO, {c.lng(3), c.lng(0), c.lng(0)})}); }},
    // A head is read when the program runs into it from above (its end line) and when it is
    // called (its local and argument counts).
    {"func: FUNCTION run into, chain too short", Run::Program,
     [](Code &c) { return lines(c, {shortChain(c, CMD_FUNCTION, 0), c.command(CMD_END)}); }},
    {"func: FUNCTION(...) called, chain too short", Run::Program,
     [](Code &c) { return callOf(c, c.call(0, {}), shortChain(c, CMD_FUNCTIONARG, 1)); }},
    {"func: CALL, argument list broken after one", Run::Program, [](Code &c) {
       const uint64_t f = c.call(0, {c.lng(1)});
       c.at(c.at(f).Word2.Node).Word2.Node = c.lng(2);
       return callOf(c, f, c.command(CMD_FUNCTIONARG, {1, 1, 0}));
     }},
    {"func: ICALL, a number for the list cell", Run::Statement,
     [](Code &c) { return c.command(CMD_ICALL, {c.lng(3)}); }},
    {"func: ICALLFUN, a number for a list cell", Run::Function, [](Code &c) { return brokenList(c, CMD_ICALLFUN, {}); }},
    {"func: ADDRESS(), a number for a list cell", Run::Function, [](Code &c) { return brokenList(c, CMD_ADDRESSF, {}); }},
    {"func: ICALL, list broken after the address", Run::Program, [](Code &c) {
       const uint64_t address = c.lng(0), icall = c.command(CMD_ICALL, {c.list({address, c.lng(1)})});
       c.at(c.at(c.at(icall).Word2.Node).Word2.Node).Word2.Node = c.lng(2);
       const std::vector<uint64_t> l = c.program({icall, c.command(CMD_END), c.command(CMD_FUNCTIONARG, {1, 1, 0}),
                                                  c.command(CMD_ENDFUNC)});
       c.at(address).Word1.Long = static_cast<int64_t>(l[2]);
       return l[0];
     }},
};

TEST(CorruptArguments, EveryFamilyRaises79) {
  for (const Corrupt &k : kCases) {
    SCOPED_TRACE(k.name);
    Code c;
    const uint64_t node = k.build(c);
    if (k.run == Run::Statement) {
      c.program({node});
      Machine m(c);
      ASSERT_EQ(m.initResult, 0);
      EXPECT_EQ(m.run(), 79);
    } else if (k.run == Run::Program) {
      // Both executors: the decoded form leaves a line whose chain is corrupt to its command.
      for (const bool plain : {true, false}) {
        SCOPED_TRACE(plain ? "plain" : "decoded");
        Machine m(c);
        ASSERT_EQ(m.initResult, 0);
        if (plain) setenv("ORVELA_PLAIN_EXEC", "1", 1);
        const int err = m.run();
        unsetenv("ORVELA_PLAIN_EXEC");
        EXPECT_EQ(err, 79);
      }
    } else if (k.run == Run::Declaration) {
      c.program({node});
      Machine m(c);
      ASSERT_EQ(m.initResult, 0);
      m.eo.ProgramCounter = m.eo.StartNode;
      m.eo.FunctionCallFlag = 1;
      m.eo.FunctionArguments = 0;
      COMMAND_EXTERNAL(&m.eo);
      EXPECT_EQ(m.eo.ErrorCode, 79);
    } else {
      c.program({c.command(CMD_PRINTNL)});
      Machine m(c);
      ASSERT_EQ(m.initResult, 0);
      int err = 0;
      EXPECT_EQ(m.eval(node, &err), nullptr);
      EXPECT_EQ(err, 79);
      m.releaseMortals();
    }
  }
}

}  // namespace
