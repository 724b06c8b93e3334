// Syntax analyser: source text through the reader and the lexer into the analyser, checked
// through a compact dump of the tree: precedence, serial numbering, the special matchers,
// constructs and labels, declarations and scoping, and every error code of the analysis.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "orvela/alloc.h"
#include "orvela/analyser.h"
#include "orvela/lexer.h"
#include "orvela/reader.h"
#include "orvela/vocab.h"
#include "heap_count.h"
#include "source_fixture.h"

static_assert(sizeof(eNODE) == 56);
static_assert(sizeof(eNODE_l) == 40);
static_assert(sizeof(SymbolUF) == 40);
static_assert(offsetof(eNODE, Param1) == 32);
static_assert(offsetof(eNODE_l, Element) == 24);


namespace {

using namespace sourcetest;

// capture, leaving the test's own records out of the heap count.
int captureUncounted(void *ptr, char *file, int64_t line, unsigned code, int severity, int *counter, char *extra,
                     uint64_t *flags) {
  return heapcount::uncounted([&] { return capture(ptr, file, line, code, severity, counter, extra, flags); });
}

// Reads, lexes and analyses one program the way the interpreter object does.
struct Analysis {
  MemoryFiles files;
  std::string name = "prog.bas";
  SourceReader reader;
  Lexer lexer{};
  AnalyserObject ex{};
  std::vector<Report> reports;
  eNODE_l *program = nullptr;
  int result = -1;
  int initResult = -1;
  long heap = 0;  // heap blocks ex_Command_l took
  void *lexSegment = nullptr;

  explicit Analysis(const std::string &text, void *(*alloc)(size_t) = malloc, bool reporting = true,
                    const SyntaxLine *table = nullptr) {
    files.files = {{name, text}};
    lexSegment = alloc_InitSegment(malloc, free);
    readAndLex(&reader, &lexer, &files, name, lexSegment, &reports);
    reports.clear();  // only the analyser's reports are looked at

    setUpAnalyser(&ex, &lexer, alloc, &reports);
    ex.ReportFunction = reporting ? captureUncounted : nullptr;
    if (table) ex.SyntaxTable = table;
    initResult = ex_init(&ex);
    if (alloc == malloc) {
      EXPECT_EQ(initResult, 0);
    }
    if (initResult == 0) heap = heapcount::during([&] { result = ex_Command_l(&ex, &program); });
  }
  ~Analysis() {
    ex_free(&ex);
    alloc_FinishSegment(lexSegment);
    alloc_FinishSegment(reader.Segment);
  }
  Analysis(const Analysis &) = delete;
  Analysis &operator=(const Analysis &) = delete;

  std::vector<const eNODE_l *> cells() const {
    std::vector<const eNODE_l *> out;
    for (const eNODE_l *c = program; c; c = c->NextCell) out.push_back(c);
    return out;
  }

  // A label as the index of the statement it is placed at: ->k, ->? when not placed.
  std::string label(const SymbolLABEL *l) const {
    if (!l) return "->none";
    auto cs = cells();
    for (size_t i = 0; i < cs.size(); ++i)
      if (cs[i]->NodeId == l->Node) return "->" + std::to_string(i);
    return "->?";
  }

  std::string list(const eNODE_l *c) const {
    std::string out;
    for (; c; c = c->NextCell) out += (out.empty() ? "" : ",") + expr(c->Element);
    return out;
  }

  // Expressions: literals as written, g<serial> and l<serial> for variables, name[..] and
  // name{..} for elements, f(..) for user functions, OPNAME(..) for operators and built-ins.
  std::string expr(const eNODE *n) const {
    if (!n) return "<none>";
    char buf[64];
    switch (n->OpCode) {
      case NODE_LONG:
        return std::to_string(n->Param1.lValue);
      case NODE_DOUBLE:
        std::snprintf(buf, sizeof buf, "%g", n->Param1.dValue);
        return buf;
      case NODE_STRING:
        return "\"" + std::string(n->Param1.szValue, static_cast<size_t>(n->Param2.lValue)) + "\"";
      case NODE_GLOBALVAR:
        return "g" + std::to_string(n->Param1.lValue);
      case NODE_LOCALVAR:
        return "l" + std::to_string(n->Param1.lValue);
      case NODE_ARRAY:
      case NODE_SARRAY: {
        const bool sq = n->OpCode == NODE_ARRAY;
        const eNODE_l *c = n->Param1.pList;
        return expr(c ? c->Element : nullptr) + (sq ? "[" : "{") + list(c ? c->NextCell : nullptr) + (sq ? "]" : "}");
      }
      case NODE_USERFUNC:
        return std::string(n->Param1.pFunction->Name) + "(" + list(n->Param2.pList) + ")";
      default: {
        const char *opname = vocab_CodeName(n->OpCode);
        return std::string(opname ? opname : "?") + "(" + list(n->Param1.pList) + ")";
      }
    }
  }

  // A statement: its opcode name, then each argument in the order of the items of the first
  // syntax line of the opcode, as the code builder reads them.
  std::string statement(const eNODE *n) const {
    const char *opname = vocab_CodeName(n->OpCode);
    std::string out = opname ? opname : "?";
    const SyntaxLine *line = vocab_FirstSyntaxLine(n->OpCode);
    const eNODE *arg = n;
    for (int i = 0; line && arg && i < VOCAB_SYNTAX_ITEMS && line->Items[i].Type != ITEM_END; ++i) {
      std::string a;
      switch (line->Items[i].Type) {
        case ITEM_EXPR:
        case ITEM_LVAL:
          a = expr(arg->Param1.pNode);
          break;
        case ITEM_EXPRS:
        case ITEM_LVALS:
          a = list(arg->Param1.pList);
          break;
        case ITEM_NAME:
        case ITEM_SYMBOL:
        case ITEM_STR:
          a = "\"" + std::string(arg->Param1.szValue, static_cast<size_t>(arg->Param2.lValue)) + "\"";
          break;
        case ITEM_INT:
          a = std::to_string(arg->Param1.lValue);
          break;
        case ITEM_NARGS:
          a = "n=" + std::to_string(arg->Param1.lValue);
          break;
        case ITEM_FSTART:
          a = "loc=" + std::to_string(arg->Param1.lValue);
          break;
        case ITEM_LABELREF:
        case ITEM_JUMP_FORWARD:
        case ITEM_JUMP_BACK:
          a = label(arg->Param1.pLabel);
          break;
        default:
          continue;
      }
      out += " " + a;
      arg = arg->NextArgument;
    }
    return out;
  }

  std::string dump() const {
    std::string out;
    for (const eNODE_l *c : cells()) out += (out.empty() ? "" : "; ") + (c->Element ? statement(c->Element) : "<end>");
    return out;
  }

  std::string errors() const {
    std::string out;
    for (auto &r : reports)
      out += (out.empty() ? "" : " ") + std::to_string(r.code) + "@" + std::to_string(r.line);
    return out;
  }

  // The global variables by qualified name.
  std::map<std::string, uint64_t> globals() const {
    std::map<std::string, uint64_t> out;
    sym_TraverseSymbolTable(
        ex.GlobalVariableTable,
        [](char *key, void *value, void *data) {
          (*static_cast<std::map<std::string, uint64_t> *>(data))[key] = value ? *static_cast<uint64_t *>(value) : 0;
        },
        &out);
    return out;
  }

  const SymbolUF *function(const char *qualified) const {
    std::string k = qualified;
    void **slot = sym_LookupSymbol(k.data(), ex.FunctionTable, 0, nullptr, nullptr, nullptr);
    return slot ? static_cast<const SymbolUF *>(*slot) : nullptr;
  }
};

struct Case {
  const char *source;
  const char *tree;
  const char *errors;
};

void check(const Case &c) {
  Analysis a(c.source);
  EXPECT_EQ(a.result, 0) << c.source;
  EXPECT_EQ(a.dump(), c.tree) << c.source;
  EXPECT_EQ(a.errors(), c.errors) << c.source;
  EXPECT_EQ(a.ex.ErrorCount, static_cast<int>(a.reports.size())) << c.source;
}

TEST(Analyser, PrecedenceAndAssociativity) {
  const Case cases[] = {
      {"print 2 ^ 3 ^ 2\n", "PRINT POWER(POWER(2,3),2)", ""},
      {"print 1 - 2 - 3\n", "PRINT MINUS(MINUS(1,2),3)", ""},
      {"print 1 + 2 * 3\n", "PRINT PLUS(1,MULT(2,3))", ""},
      {"print 2 * 3 ^ 2\n", "PRINT MULT(2,POWER(3,2))", ""},
      {"print 8 / 4 \\ 2 % 3\n", "PRINT MOD(IDIV(DIV(8,4),2),3)", ""},
      {"print a & b = c\n", "PRINT EQ(CONCATENATE(g1,g2),g3)", ""},
      {"print a = b and c = d\n", "PRINT AND(EQ(g1,g2),EQ(g3,g4))", ""},
      {"print a or b and c\n", "PRINT OR(g1,AND(g2,g3))", ""},
      {"print a xor b or c\n", "PRINT OR(XOR(g1,g2),g3)", ""},
      {"print a like b & c\n", "PRINT LIKEOP(g1,CONCATENATE(g2,g3))", ""},
      {"print a <= b <> c\n", "PRINT NE(LE(g1,g2),g3)", ""},
      {"print -2 ^ 2\n", "PRINT POWER(MINUS(2),2)", ""},
      {"print not a = b\n", "PRINT EQ(NOT(g1),g2)", ""},
      {"print 1 - -2\n", "PRINT MINUS(1,MINUS(2))", ""},
      {"print (1 + 2) * 3\n", "PRINT MULT(PLUS(1,2),3)", ""},
      {"print 1 +> 2 * 3\n", "PRINT MULT(EXTOPAE(1,2),3)", ""},
      {"print 1.5, \"s\", 7\n", "PRINT 1.5,\"s\",7", ""},
  };
  for (const Case &c : cases) check(c);
}

TEST(Analyser, PrimaryExpressions) {
  const Case cases[] = {
      {"print pi, pi()\n", "PRINT PI(),PI()", ""},
      {"print sqr(4) + 1\n", "PRINT PLUS(SQR(4),1)", ""},
      {"print mid(a, 1, 2), max(1, 2, 3, 4)\n", "PRINT MID(g1,1,2),MAX(1,2,3,4)", ""},
      {"print ucase$(\"a\"), upper(\"b\")\n", "PRINT UCASE(\"a\"),UCASE(\"b\")", ""},
      // A name followed by "(" calls a user function, defined or not.
      {"print f(1, 2) + g()\n", "PRINT PLUS(f(1,2),g())", ""},
      {"print a[1]{\"x\"}\n", "PRINT g1[1]{\"x\"}", ""},
      {"print a[1, 2][3], a{}\n", "PRINT g1[1,2][3],g1{}", ""},
      {"print a[b[1]]\n", "PRINT g1[g2[1]]", ""},
      {"print ovtypestring, ovsortbynone\n", "PRINT 1,4294967295", ""},
      {"x = 1\nprint X, x\n", "LET g1 1; PRINT g1,g1", ""},
  };
  for (const Case &c : cases) check(c);
}

// The worked example: the statement's argument node, the constant, the list cell, then the
// program's cell; the definitions tried before PRINT made no node.
TEST(Analyser, SerialsOfPrintOne) {
  Analysis a("print 1\n");
  EXPECT_EQ(a.ex.NodeCount, 4u);
  ASSERT_NE(a.program, nullptr);
  EXPECT_EQ(a.program->NodeId, 4u);
  EXPECT_EQ(a.program->NextCell, nullptr);
  const eNODE *print = a.program->Element;
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(print->NodeId, 1u);
  EXPECT_EQ(print->OpCode, CMD_PRINT);
  EXPECT_EQ(print->NextArgument, nullptr);
  ASSERT_NE(print->Param1.pList, nullptr);
  EXPECT_EQ(print->Param1.pList->NodeId, 3u);
  ASSERT_NE(print->Param1.pList->Element, nullptr);
  EXPECT_EQ(print->Param1.pList->Element->NodeId, 2u);
  EXPECT_EQ(print->Param1.pList->Element->OpCode, NODE_LONG);
  EXPECT_EQ(print->Param1.pList->Element->Param1.lValue, 1);
  EXPECT_EQ(a.program->LineNumber, 1);
  EXPECT_STREQ(a.program->FileName, "prog.bas");
  EXPECT_EQ(a.ex.GlobalVariableCount, 1u);  // at least 1, even with no variable
}

// Serials of abandoned statements are consumed: x is resolved (and numbered) in the failed
// FPRINT attempt, and the serials keep counting up.
TEST(Analyser, SerialsOfAbandonedStatementsStayUsed) {
  Analysis a("print #1\nprint 2\n");
  EXPECT_EQ(a.errors(), "119@1");
  ASSERT_NE(a.program, nullptr);
  EXPECT_EQ(a.dump(), "PRINT 2");
  EXPECT_GT(a.program->Element->NodeId, 2u);
  EXPECT_EQ(a.program->NodeId, a.ex.NodeCount);
}

TEST(Analyser, SpecialMatchers) {
  const Case cases[] = {
      {"x = 1\n", "LET g1 1", ""},
      {"let x = 1\n", "LET g1 1", ""},
      {"x += 1\n", "LETP g1 1", ""},
      {"x -= 1\nx *= 2\nx /= 3\nx \\= 4\nx &= s\n", "LETM g1 1; LETS g1 2; LETD g1 3; LETI g1 4; LETC g1 g2", ""},
      {"a[1] = 2\n", "LET g1[1] 2", ""},
      {"x\n", "", "119@1"},
      // A known sub is called by its name alone; an unknown name is an assignment gone wrong.
      {"sub mysub(a, b)\nend sub\nmysub 1, 2\n", "SUBARG loc=2 n=2 ->1; ENDSUB; CALL mysub(1,2)", ""},
      {"mysub 1, 2\nsub mysub(a, b)\nend sub\n", "SUBARG loc=2 n=2 ->1; ENDSUB", "119@1"},
      {"call f(a, b)\n", "CALL f(g1,g2)", ""},
      {"call f (a + b) - 2\n", "CALL f(MINUS(PLUS(g1,g2),2))", ""},
      {"call f ((a), b)\n", "CALL f(g1,g2)", ""},
      {"call f (a), (b)\n", "", "119@1"},
      {"call f\ncall f()\ncall f 1\n", "CALL f(); CALL f(); CALL f(1)", ""},
      {"if a then print 1\n", "SLIF g1; PRINT 1", ""},
      {"if a then\nend if\n", "IF g1 ->1; ENDIF", ""},
      {"if a then end\n", "", "119@1"},
      {"if a then next\n", "", "119@1"},
      {"if a print 1\n", "", "119@1"},
      {"open f for input as 1\n", "OPEN g1 \"input\" 1 1", ""},
      {"open f for output as #2 len = 80\n", "OPEN g1 \"output\" 2 80", ""},
      {"open f for input 1\n", "", "119@1"},
      {"print\nprint #1, 2\nclose\nclose #1\nclose 2\n", "PRINTNL; FPRINT 1 2; CLOSEALL; CLOSE 1; CLOSE 2", ""},
      {"print #1\n", "", "119@1"},
  };
  for (const Case &c : cases) check(c);
}

TEST(Analyser, ConstructsAndLabels) {
  const Case cases[] = {
      {"while x\nwend\n", "WHILE g1 ->1; WEND ->0", ""},
      {"do\nloop\n", "DO ->1; LOOP ->0", ""},
      {"do while x\nloop\n", "DOWHILE g1 ->1; LOOP ->0", ""},
      {"do\nloop until x\n", "DO ->1; LOOPUNTIL g1 ->0", ""},
      {"repeat\nuntil x\n", "REPEAT ->1; UNTIL g1 ->0", ""},
      {"for i = 1 to 10 step 2\nnext\n", "FOR g1 1; FORTO 10 ->0 ->3; FORSTEP 2; NEXT ->1", ""},
      {"for i = 1 to 3\nnext i\n", "FOR g1 1; FORTO 3 ->0 ->2; NEXTI \"main::i\" ->1", ""},
      {"if a then\nprint 1\nelseif b then\nprint 2\nelse\nprint 3\nendif\n",
       "IF g1 ->2; PRINT 1; ELSIF g2 ->4; PRINT 2; ELSE ->6; PRINT 3; ENDIF", ""},
      {"if a then\nelse if b then\nend if\n", "IF g1 ->1; ELSIF g2 ->2; ENDIF", ""},
      // Labels are placed at the next command; a number at the start of a line is a label.
      {"start:\nprint 1\ngoto start\n", "PRINT 1; GOTO ->0", ""},
      {"10 print x\ngo to 10\ngosub 10\n", "PRINT g1; GOTO ->0; GOSUB ->0", ""},
      {"goto fin\nfin:\n", "GOTO ->1; <end>", ""},
      {"on error goto h\nh:\nresume next\n", "ONERRORGOTO ->1; RESUMENEXT", ""},
      // Mismatched and missing partners.
      {"wend\n", "", "116@1"},
      {"next\n", "", "116@1"},
      {"while x\n", "WHILE g1 ->?", "117@1"},
      {"while x\nuntil y\n", "WHILE g1 ->1; UNTIL g2 ->0", "116@2 116@2"},
      {"goto nowhere\n", "GOTO ->?", "102@0"},
      {"a:\na:\nprint 1\n", "PRINT 1", "101@2"},
      {"a:\nprint 1\na:\nprint 2\n", "PRINT 1; PRINT 2", "101@3"},
  };
  for (const Case &c : cases) check(c);
}

TEST(Analyser, ElevenLabelsOnOneLineReport120) {
  std::string src;
  for (int i = 0; i < 11; ++i) src += "l" + std::to_string(i) + ":\n";
  src += "print 1\n";
  Analysis a(src);
  EXPECT_EQ(a.errors(), "120@11 102@0");
  EXPECT_EQ(a.dump(), "PRINT 1");
}

TEST(Analyser, LabelsAreLocalToFunctions) {
  Analysis a("sub s\nl1:\ngoto l1\nend sub\ngoto l1\n");
  EXPECT_EQ(a.dump(), "SUB loc=0 n=0 ->2; GOTO ->1; ENDSUB; GOTO ->?");
  ASSERT_EQ(a.reports.size(), 1u);
  EXPECT_EQ(a.reports[0].code, 102u);
  EXPECT_EQ(a.reports[0].extra, "main::l1'");
  EXPECT_EQ(a.reports[0].file, "");
}

TEST(Analyser, ErrorCodesWithTheirLines) {
  const std::string longName(1020, 'n');
  const std::string veryLong(1022, 'm');
  const struct {
    std::string source;
    const char *errors;
  } cases[] = {
      {"print sqr()\n", "113@1"},
      {"print 1\nprint sqr\n", "113@2"},
      {"print mid(\"a\")\n", "114@1"},
      {"print left(\"a\", 1, 2)\n", "115@1"},
      {"print (1 + 2\n", "109@1"},
      {"print f(1\n", "109@1"},
      {"print a[1\n", "111@1"},
      {"print a{1\n", "112@1"},
      {"+ 1\n", "118@1"},
      {"print 1 2\nprint 3\nprint ,\n", "119@1 119@3"},
      {"local x\n", "119@1"},
      {"end module\n", "105@1"},
      {"module m\nprint 1\n", "106@0"},
      {"module " + veryLong + "\n", "107@1"},
      {"print " + longName + "\n", "108@1 119@1"},
      {longName + " = 1\n", "108@1 119@1"},
      {"goto " + longName + "\n", "108@1"},
      {"function " + longName + "\nend function\n", "108@1 116@2"},
      {"const " + longName + " = 1\n", "108@1"},
      {"declare option DeclareVars\nprint y\nprint y\nglobal z\n", "121@2"},
      {"declare option declarevars\n", "122@1"},
      {"global x\nglobal x\n", "123@2"},
      {"sub s\nglobal x\nlocal x\nend sub\n", "124@3"},
      {"sub s\nlocal x\nglobal x\nend sub\n", "124@3"},
      {"const c = 1\nc = 2\n", "125@2"},
      {"const c = - \"a\"\n", "118@1"},
      {"function f\nend function\nfunction f\nend function\n", "103@3 116@4"},
  };
  for (auto &c : cases) {
    Analysis a(c.source);
    EXPECT_EQ(a.errors(), c.errors) << c.source.substr(0, 60);
  }
}

// A statement that matches no line is reported where the last line of the table left the
// lexer: at the statement's start when that line fails on its first keyword, else where the
// line ran aground, here on the next source line. (The newline left after a bad statement is
// a statement of its own, so each is reported twice.)
TEST(Analyser, UnmatchedStatementIsReportedWhereTheLastLineLeftIt) {
  static SyntaxLine printThenIf[3] = {};
  printThenIf[0].OpCode = CMD_PRINT;
  printThenIf[0].Items[0] = {ITEM_KEYWORD, KW_PRINT, {}};
  printThenIf[0].Items[1] = {ITEM_CHAR, '\n', {}};
  printThenIf[0].Items[2] = {ITEM_KEYWORD, KW_IF, {}};
  printThenIf[1].OpCode = CMD_GOTO;
  printThenIf[1].Items[0] = {ITEM_KEYWORD, KW_GOTO, {}};
  Analysis a("print\nprint 2\n", malloc, true, printThenIf);
  EXPECT_EQ(a.errors(), "118@1 118@1 118@2 118@2");

  static SyntaxLine printLast[3] = {};
  printLast[0] = printThenIf[1];
  printLast[1] = printThenIf[0];
  Analysis b("print\nprint 2\n", malloc, true, printLast);
  EXPECT_EQ(b.errors(), "118@2 118@2");
}

// Every erroneous line is reported with its file and line, and the analysis goes on.
TEST(Analyser, AllErroneousLinesAreReported) {
  Analysis a("print 1\nx\nprint 2\n+\nprint sqr()\nprint 3\n");
  EXPECT_EQ(a.errors(), "119@2 118@4 113@5");
  EXPECT_EQ(a.dump(), "PRINT 1; PRINT 2; PRINT SQR(); PRINT 3");
  for (auto &r : a.reports) EXPECT_EQ(r.file, "prog.bas");
  EXPECT_EQ(a.ex.ErrorCount, 3);
}

TEST(Analyser, DeeplyNestedInputIsBounded) {
  {
    Analysis a("print " + std::string(5000, '(') + "1" + std::string(5000, ')') + "\nprint 2\n");
    EXPECT_EQ(a.errors(), "119@1");
    EXPECT_EQ(a.dump(), "PRINT 2");
  }
  {
    Analysis a("print " + std::string(5000, '-') + "1\n");
    EXPECT_EQ(a.errors(), "119@1");
  }
  {
    Analysis a("x = a" + std::string(3000, '[') + "\n");
    EXPECT_NE(a.errors(), "");
  }
  {  // nested within the bound works
    Analysis a("print " + std::string(150, '(') + "1" + std::string(150, ')') + "\n");
    EXPECT_EQ(a.errors(), "");
    EXPECT_EQ(a.dump(), "PRINT 1");
  }
  {  // IFs nest on the construct stack, not the call stack
    std::string src;
    for (int i = 0; i < 5000; ++i) src += "if a then\n";
    for (int i = 0; i < 5000; ++i) src += "end if\n";
    Analysis a(src);
    EXPECT_EQ(a.errors(), "");
    EXPECT_EQ(a.cells().size(), 10000u);
  }
  {  // long lists are not recursive
    std::string src = "print 1";
    for (int i = 0; i < 20000; ++i) src += ",1";
    Analysis a(src + "\n");
    EXPECT_EQ(a.errors(), "");
  }
}

TEST(Analyser, FunctionsAndLocals) {
  const Case cases[] = {
      {"function f(a, b)\nlocal c\nc = a + b\nf = c\nend function\n",
       "FUNCTIONARG loc=3 n=2 ->3; LET l3 PLUS(l1,l2); FLET l3; ENDFUNC", ""},
      {"function f\nf = 1\nexit function\nend function\n", "FUNCTION loc=0 n=0 ->3; FLET 1; EXITFUNC; ENDFUNC", ""},
      // Undeclared names in a body are global unless DefaultLocal is set.
      {"sub s\ny = x\nend sub\n", "SUB loc=0 n=0 ->2; LET g1 g2; ENDSUB", ""},
      {"declare option DefaultLocal\nx = 1\nsub s\nglobal x\ny = x\nend sub\n",
       "LET g1 1; SUB loc=1 n=0 ->3; LET l1 g1; ENDSUB", ""},
      {"declare option DefaultLocal\nx = 1\nsub a\nglobal x\nx = 2\nend sub\nsub b\nglobal x\nx = 3\nend sub\n",
       "LET g1 1; SUB loc=0 n=0 ->3; LET g1 2; ENDSUB; SUB loc=0 n=0 ->6; LET g1 3; ENDSUB", ""},
      {"declare option DefaultLocal\ndeclare option DefaultGlobal\nsub s\ny = 1\nend sub\n",
       "SUB loc=0 n=0 ->2; LET g1 1; ENDSUB", ""},
      // A function used before its definition is completed by it.
      {"print h(1)\nfunction h(x)\nh = x\nend function\n", "PRINT h(1); FUNCTIONARG loc=1 n=1 ->3; FLET l1; ENDFUNC",
       ""},
      {"declare sub ext alias \"e\" lib \"m\"\n", "EXTERNAL \"e\" \"m\"", ""},
      // No definition inside a body: the nested head matches no line.
      {"sub a\nsub b\nend sub\n", "SUB loc=0 n=0 ->1; ENDSUB", "118@2"},
  };
  for (const Case &c : cases) check(c);
}

TEST(Analyser, FunctionRecordsAndStartNodes) {
  Analysis a("print h(1)\nfunction h(x, y)\nend function\n");
  const SymbolUF *h = a.function("main::h");
  ASSERT_NE(h, nullptr);
  auto cs = a.cells();
  ASSERT_EQ(cs.size(), 3u);
  EXPECT_EQ(h->StartNode, cs[1]->NodeId);
  EXPECT_EQ(h->ArgumentCount, 2);
  EXPECT_STREQ(h->Name, "h");
  EXPECT_EQ(cs[0]->Element->Param1.pList->Element->Param1.pFunction, h);
}

// A second definition reports 103 and leaves the first one as it was.
TEST(Analyser, SecondDefinitionKeepsTheFirst) {
  Analysis a("function f(a)\nend function\nfunction F(a, b)\nprint 1\nend function\n");
  EXPECT_EQ(a.errors(), "103@3 116@5");
  const SymbolUF *f = a.function("main::f");
  ASSERT_NE(f, nullptr);
  auto cs = a.cells();
  ASSERT_GE(cs.size(), 1u);
  EXPECT_EQ(f->StartNode, cs[0]->NodeId);
  EXPECT_EQ(f->ArgumentCount, 1);
  EXPECT_STREQ(f->Name, "f");
  EXPECT_EQ(a.dump(), "FUNCTIONARG loc=1 n=1 ->1; ENDFUNC; PRINT 1");
}

// A head that opened a body and then failed takes its locals and count slot with it, so the
// END FUNCTION that follows has nothing to write into; the name can be defined afterwards.
TEST(Analyser, FailedFunctionHeadIsUndone) {
  Analysis a("function f()\nend function\nfunction f\nend function\nprint f()\n");
  EXPECT_EQ(a.errors(), "119@1 116@2");
  EXPECT_EQ(a.dump(), "FUNCTION loc=0 n=0 ->1; ENDFUNC; PRINT f()");
  const SymbolUF *f = a.function("main::f");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->StartNode, a.cells()[0]->NodeId);
  EXPECT_EQ(a.ex.LocalCountSlot, nullptr);
  EXPECT_EQ(a.ex.InFunction, 0);
  EXPECT_EQ(a.ex.LocalVariableTable, nullptr);
  ASSERT_NE(a.ex.FunctionList, nullptr);
  EXPECT_EQ(a.ex.FunctionList->NextFunction, nullptr);  // the record of the failed head is gone

  Analysis b("sub g(a,)\nend sub\n");
  EXPECT_EQ(b.errors(), "119@1 116@2");
  EXPECT_EQ(b.function("main::g"), nullptr);
  EXPECT_EQ(b.ex.FunctionList, nullptr);
}

TEST(Analyser, ConstantsAndScoping) {
  const Case cases[] = {
      {"const n = -5\nconst r = -2.5\nconst s = \"t\"\nconst p = +3\nprint n, r, s, p\n", "PRINT -5,-2.5,\"t\",3", ""},
      {"module m\nglobal const pi2 = 6.28\nconst k = 1\nprint pi2, k\nend module\nprint pi2, k\n",
       "PRINT 6.28,1; PRINT 6.28,g1", ""},
      {"sub s\nconst x = 1\nprint x\nend sub\nprint x\nsub t\nprint x\nend sub\n",
       "SUB loc=0 n=0 ->2; PRINT 1; ENDSUB; PRINT g1; SUB loc=0 n=0 ->6; PRINT g1; ENDSUB", ""},
      {"print ovtypestring\nvar ovtypestring\nprint ovtypestring\novtypestring = 2\n", "PRINT 1; PRINT g1; LET g1 2", ""},
      // A local of the same name reads as the constant but is assigned without 125.
      {"const c = 7\nsub s\nlocal c\nprint c\nc = 2\nend sub\n", "SUB loc=1 n=0 ->3; PRINT 7; LET l1 2; ENDSUB", ""},
      {"const c = 1\nconst c = 2\nprint c\n", "PRINT 2", ""},
      {"global const g = 1\nsub s\nvar g\ng = 2\nend sub\nprint g\n", "SUB loc=0 n=0 ->2; LET g1 2; ENDSUB; PRINT 1", ""},
  };
  for (const Case &c : cases) check(c);
}

TEST(Analyser, NameSpaces) {
  Analysis a(
      "x = 1\nmodule tools\nx = 2\n::y = 3\nmain::x = 4\nmodule ::inner\nz = 5\n_::w = 6\nend module\n"
      "end module\nq = 7\n");
  EXPECT_EQ(a.errors(), "");
  const std::map<std::string, uint64_t> want = {{"main::x", 1},        {"tools::x", 2},        {"tools::y", 3},
                                                {"tools::inner::z", 4}, {"tools::w", 5}, {"main::q", 6}};
  EXPECT_EQ(a.globals(), want);
  EXPECT_EQ(a.ex.GlobalVariableCount, 6u);
  EXPECT_STREQ(a.ex.NameSpace, "main::");
}

TEST(Analyser, NameQualification) {
  Analysis a("\n");
  const struct {
    const char *ns, *name, *result;
  } cases[] = {
      {"main::", "x", "main::x"},           {"main::", "::x", "main::x"},
      {"main::a::", "_::x", "main::x"},     {"main::", "a::_::b", "b"},
      {"main::", "main::a::_::x", "main::x"}, {"tools::", "other::x", "other::x"},
      {"a::b::", "::c::_::d", "a::b::d"},
  };
  for (auto &c : cases) {
    std::strcpy(a.ex.NameSpace, c.ns);
    char buf[64];
    EXPECT_EQ(ex_ConvertName(&a.ex, c.name, buf, sizeof buf), 0) << c.name;
    EXPECT_STREQ(buf, c.result) << c.name;
  }
  char small[8];
  std::strcpy(a.ex.NameSpace, "main::");
  EXPECT_EQ(ex_ConvertName(&a.ex, "x", small, sizeof small), 0);
  EXPECT_EQ(ex_ConvertName(&a.ex, "xy", small, sizeof small), 108);
  // The size counts after the parent steps are gone: too long as written, it may still fit.
  EXPECT_EQ(ex_ConvertName(&a.ex, "main::abcdef::_::x", small, sizeof small), 0);
  EXPECT_STREQ(small, "main::x");
  EXPECT_EQ(ex_ConvertName(&a.ex, "main::abcdef::_::xy", small, sizeof small), 108);
}

TEST(Analyser, DebugListings) {
  Analysis a("x = 1\nprint x, \"s\"\n");
  char *text = nullptr;
  size_t size = 0;
  FILE *fp = open_memstream(&text, &size);
  ASSERT_NE(fp, nullptr);
  ex_pprint(fp, &a.ex);
  ex_DumpVariables(fp, a.ex.GlobalVariableTable);
  std::fclose(fp);
  const std::string out(text, size);
  std::free(text);
  EXPECT_NE(out.find("Command 845 PRINT"), std::string::npos) << out;
  EXPECT_NE(out.find("Global variable 1"), std::string::npos) << out;
  EXPECT_NE(out.find("String s"), std::string::npos) << out;
  EXPECT_NE(out.find("Long: 1"), std::string::npos) << out;
  EXPECT_NE(out.find("main::x=1\n"), std::string::npos) << out;
}

// Allocation fails after a budget of blocks: every failure point ends the analysis or the
// statement cleanly.
long allocBudget = 0;
void *budgetAlloc(size_t n) { return allocBudget-- > 0 ? malloc(n) : nullptr; }

TEST(Analyser, RunningOutOfMemoryAnywhereIsSafe) {
  const std::string src =
      "module m\nconst k = 1\nfunction f(a, b)\nlocal c\nc = a + b * k\nf = c\nend function\nend module\n"
      "x = m::f(1, 2)\nwhile x\nif x then print \"s\", a[1]{2}\nwend\ngoto 10\n10 call m::f (1, 2)\n"
      "open x for input as 1\n";
  allocBudget = 1000000;
  long used = 0;
  {
    Analysis full(src, budgetAlloc);
    used = 1000000 - allocBudget;
  }
  Analysis full(src);
  ASSERT_EQ(full.errors(), "");
  for (long budget = 0; budget <= used; ++budget) {
    allocBudget = budget;
    Analysis a(src, budgetAlloc);
    if (a.initResult != 0) {
      EXPECT_EQ(a.initResult, 1);
      continue;
    }
    EXPECT_TRUE(a.result == 0 || a.result == 1) << budget;
    if (a.result == 0 && a.reports.empty()) {
      EXPECT_EQ(a.dump(), full.dump()) << budget;
    }
  }
}

// The analysis takes all its memory from its segments, none from the heap, however long the
// names it keeps and reports are.
TEST(Analyser, TakesNothingFromTheHeap) {
  auto analyse = [](int copies, long *heap, size_t *reports) {
    std::string src;
    for (int i = 0; i < copies; ++i) {
      const std::string n = "_of_more_than_sixteen_letters_" + std::to_string(i);
      src += "module a_module" + n + "\n"
             "const a_constant" + n + " = 1\n"
             "global const a_global" + n + " = 2\n"
             "function a_function" + n + "(a)\n"
             "a_label" + n + ":\n"
             "goto a_label" + n + "\n"
             "goto " + std::to_string(1000000000000 + i) + "\n"
             "a_function" + n + " = a_constant" + n + "\n"
             "end function\n"
             "function a_function" + n + "(b)\n"
             "end function\n"
             "end module\n"
             "goto a_missing_label" + n + "\n";
    }
    Analysis a(src);
    *heap = a.heap;
    *reports = a.reports.size();
  };
  long once = 0, thrice = 0;
  size_t onceReports = 0, thriceReports = 0;
  analyse(1, &once, &onceReports);
  analyse(3, &thrice, &thriceReports);
  EXPECT_EQ(thriceReports, 3 * onceReports);
  EXPECT_GT(onceReports, 0u);
  EXPECT_EQ(once, 0);
  EXPECT_EQ(thrice, 0);
}

// Without a report function the errors go unwritten; undefined labels are still counted.
TEST(Analyser, WithoutReportFunction) {
  Analysis a("goto x\nprint sqr()\n", malloc, false);
  EXPECT_EQ(a.result, 0);
  EXPECT_TRUE(a.reports.empty());
  EXPECT_EQ(a.ex.ErrorCount, 1);
}

TEST(Analyser, InitialisationChecks) {
  Analysis a("\n");
  EXPECT_EQ(a.program, nullptr);
  EXPECT_EQ(a.ex.GlobalVariableCount, 1u);
  AnalyserObject ex = a.ex;
  ex.NameSpaceSize = 6;
  EXPECT_EQ(ex_init(&ex), 107);
  EXPECT_EQ(ex.CurrentSegment, nullptr);
  ex = a.ex;
  ex.Binaries = nullptr;
  EXPECT_EQ(ex_init(&ex), 1);
  lex_StartIteration(&a.lexer);
}

}  // namespace
