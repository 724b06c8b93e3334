// Code builder: source text through the reader, lexer and analyser into the builder, checked
// through a compact dump of the CommandArray node by node; the string table with shared equal
// strings, the name tables in symbol-table order, calls of undefined functions (104), an empty
// program (58), long operator chains and running out of memory at every allocation.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "orvela/alloc.h"
#include "orvela/analyser.h"
#include "orvela/builder.h"
#include "orvela/lines.h"
#include "orvela/code.h"
#include "orvela/lexer.h"
#include "orvela/reader.h"
#include "orvela/vocab.h"
#include "source_fixture.h"

static_assert(sizeof(CodeNode) == 24);
static_assert(offsetof(BuildObject, ErrorCount) == 48);
static_assert(offsetof(BuildObject, CommandArray) == 64);

namespace {

using namespace sourcetest;

// An allocation function that refuses every request after the first [budget] ones.
int64_t budget = -1;
void *limitedAlloc(size_t n) {
  if (budget == 0) return nullptr;
  if (budget > 0) --budget;
  return malloc(n);
}

// Reads, lexes, analyses and builds one program the way the interpreter object does.
struct Program {
  MemoryFiles files;
  std::string name = "prog.bas";
  SourceReader reader;
  Lexer lexer{};
  AnalyserObject ex{};
  BuildObject build{};
  std::vector<Report> reports;
  eNODE_l *program = nullptr;
  int result = -1;
  void *lexSegment = nullptr;

  // [analysisErrors]: the number of errors the analysis is expected to report.
  explicit Program(const std::string &text, bool run = true, int analysisErrors = 0) {
    files.files = {{name, text}};
    lexSegment = alloc_InitSegment(malloc, free);
    readAndLex(&reader, &lexer, &files, name, lexSegment, &reports);

    setUpAnalyser(&ex, &lexer, malloc, &reports);
    EXPECT_EQ(ex_init(&ex), 0);
    EXPECT_EQ(ex_Command_l(&ex, &program), 0);
    ex.Program = program;
    EXPECT_EQ(ex.ErrorCount, analysisErrors) << errors();
    reports.clear();  // only the builder's reports are looked at

    build.AllocFunction = malloc;
    build.FreeFunction = free;
    build.Analyser = &ex;
    if (run) result = build_Build(&build);
  }
  ~Program() {
    alloc_FinishSegment(build.Segment);
    ex_free(&ex);
    alloc_FinishSegment(lexSegment);
    alloc_FinishSegment(reader.Segment);
  }
  Program(const Program &) = delete;
  Program &operator=(const Program &) = delete;

  const CodeNode &node(uint64_t n) const { return *CODE_NODE(build.CommandArray, n); }

  std::string text(uint64_t index) const {
    return std::string(code_String(build.StringTable, index), code_StringLength(build.StringTable, index));
  }

  // Node by node: "n:KIND(word1,word2)"; strings as their text, longs and doubles as values,
  // codes above the node kinds by their opcode name; "-" for a serial no surviving node holds.
  std::string dump() const {
    std::string out;
    for (uint64_t n = 1; n <= build.NodeCount; ++n) {
      const CodeNode &c = node(n);
      std::string s = std::to_string(n) + ":";
      auto two = [&](const char *kind) {
        return std::string(kind) + "(" + std::to_string(c.Word1.Node) + "," + std::to_string(c.Word2.Node) + ")";
      };
      switch (c.OpCode) {
        case 0: s += "-"; break;
        case NODE_ARRAY: s += "ARRAY(" + std::to_string(c.Word1.Node) + ")"; break;
        case NODE_SARRAY: s += "SARRAY(" + std::to_string(c.Word1.Node) + ")"; break;
        case NODE_USERFUNC: s += two("UF"); break;
        case NODE_LOCALVAR: s += "L" + std::to_string(c.Word1.Long); break;
        case NODE_GLOBALVAR: s += "G" + std::to_string(c.Word1.Long); break;
        case NODE_DOUBLE: {
          double d;
          std::memcpy(&d, &c.Word1.Bits, sizeof d);
          char buf[32];
          std::snprintf(buf, sizeof buf, "%g", d);
          s += std::string("D") + buf;
          break;
        }
        case NODE_LONG: s += "#" + std::to_string(c.Word1.Long); break;
        case NODE_STRING: s += "\"" + text(c.Word1.String) + "\""; break;
        case NODE_LIST: s += two("LIST"); break;
        case NODE_ARG: s += two("ARG"); break;
        default: {
          const char *opname = vocab_CodeName(c.OpCode);
          s += two(opname ? opname : "?");
        }
      }
      out += (out.empty() ? "" : " ") + s;
    }
    return out;
  }

  std::string errors() const {
    std::string out;
    for (auto &r : reports)
      out += (out.empty() ? "" : " ") + std::to_string(r.code) + "@" + r.file + "(" + std::to_string(r.line) + ")";
    return out;
  }

  // The symbols of an analyser table in traversal order with their values.
  static std::vector<std::pair<std::string, uint64_t>> traverse(SymbolTable table, bool functions) {
    struct Acc {
      std::vector<std::pair<std::string, uint64_t>> out;
      bool functions;
    } acc{{}, functions};
    sym_TraverseSymbolTable(
        table,
        [](char *key, void *value, void *data) {
          auto *a = static_cast<Acc *>(data);
          uint64_t v = 0;
          if (value) v = a->functions ? static_cast<SymbolUF *>(value)->StartNode : *static_cast<uint64_t *>(value);
          a->out.emplace_back(key, v);
        },
        &acc);
    return acc.out;
  }

  // The entries of a built name table, checking the layout of each.
  static std::vector<std::pair<std::string, uint64_t>> entries(const unsigned char *table, uint64_t size) {
    std::vector<std::pair<std::string, uint64_t>> out;
    uint64_t offset = 0;
    while (offset < size) {
      uint64_t v = 0;
      for (int i = 7; i >= 0; --i) v = (v << 8) | table[offset + i];
      std::string key(reinterpret_cast<const char *>(table + offset + 8));
      EXPECT_EQ(build_TableItemBytes(key.c_str()), (key.size() + 9 + 7) / 8 * 8);
      out.emplace_back(key, v);
      offset += build_TableItemBytes(key.c_str());
    }
    EXPECT_EQ(offset, size);
    return out;
  }
};

TEST(Builder, WorkedExamplePrintOne) {
  Program p("print 1\n");
  ASSERT_EQ(p.result, 0) << p.errors();
  EXPECT_EQ(p.build.ErrorCount, 0);
  EXPECT_EQ(p.build.NodeCount, 4u);
  EXPECT_EQ(p.build.StartNode, 4u);
  EXPECT_EQ(p.dump(), "1:PRINT(0,3) 2:#1 3:LIST(2,0) 4:LIST(1,0)");
  EXPECT_EQ(p.node(1).OpCode, 845);
  EXPECT_EQ(p.build.GlobalVariableCount, 1u);  // the analyser makes it at least 1
  EXPECT_EQ(p.build.StringTableUsed, 0u);
  EXPECT_EQ(p.build.StringTableSize, 1u);  // no string at all: one byte
  EXPECT_EQ(p.build.VariableNames, nullptr);
  EXPECT_EQ(p.build.VariableNamesSize, 0u);
  EXPECT_EQ(p.build.FunctionNames, nullptr);
  EXPECT_EQ(p.build.FunctionNamesSize, 0u);
  EXPECT_EQ(p.build.ReportFunction, p.ex.ReportFunction);
  EXPECT_EQ(p.build.ReportPointer, p.ex.ReportPointer);
}

// Programs and their node arrays. Serials follow the analyser: every node and cell takes the
// next one when made, so arguments come before the command node's list cell.
TEST(Builder, CommandArrayLayout) {
  struct Case {
    const char *source;
    const char *dump;
  } cases[] = {
      // operators: a node per operator, made before its right operand, with the operand list
      {"print 1 + 2 * 3\n",
       "1:PRINT(0,11) 2:#1 3:PLUS(9,0) 4:#2 5:MULT(7,0) 6:#3 7:LIST(4,8) 8:LIST(6,0) 9:LIST(2,10) 10:LIST(5,0)"
       " 11:LIST(3,0) 12:LIST(1,0)"},
      // assignment: the left value on the command node, the value on an argument node; a
      // built-in function with its argument list; a double
      {"x = sqr(2.5)\n", "1:LET(3,2) 2:G1 3:ARG(0,4) 4:SQR(6,0) 5:D2.5 6:LIST(5,0) 7:LIST(1,0)"},
      // array elements: the array first in the list, then the indices; { } over [ ]
      {"a[1]{\"k\"} = 2\n",
       "1:LET(11,7) 2:ARRAY(4) 3:G1 4:LIST(3,6) 5:#1 6:LIST(5,0) 7:SARRAY(8) 8:LIST(2,10) 9:\"k\" 10:LIST(9,0)"
       " 11:ARG(0,12) 12:#2 13:LIST(1,0)"},
      // unary minus, concatenation, two strings in order of appearance
      {"print -x, \"a\" & \"b\"\n",
       "1:PRINT(0,5) 2:MINUS(4,0) 3:G1 4:LIST(3,0) 5:LIST(2,11) 6:\"a\" 7:CONCATENATE(9,0) 8:\"b\" 9:LIST(6,10)"
       " 10:LIST(8,0) 11:LIST(7,0) 12:LIST(1,0)"},
      // a function head: the local count on the command node, the argument count, the jump to
      // END FUNCTION's line; locals by serial; the call's start node is the head's list node
      {"function f(a, b)\nlocal c\nc = a\nf = b\nend function\nprint f(1, 2)\n",
       "1:FUNCTIONARG(2,3) 2:ARG(3,2) 3:ARG(0,14) 4:LIST(1,9) 5:LET(7,6) 6:L3 7:ARG(0,8) 8:L1 9:LIST(5,12)"
       " 10:FLET(0,11) 11:L2 12:LIST(10,14) 13:ENDFUNC(0,0) 14:LIST(13,22) 15:PRINT(0,21) 16:UF(4,18) 17:#1"
       " 18:LIST(17,20) 19:#2 20:LIST(19,0) 21:LIST(16,0) 22:LIST(15,0)"},
      // a sub called before its definition; CALL holds the call node
      {"call g 1\nsub g(v)\nend sub\n",
       "1:CALL(0,2) 2:UF(9,4) 3:#1 4:LIST(3,0) 5:LIST(1,9) 6:SUBARG(7,1) 7:ARG(8,1) 8:ARG(0,11) 9:LIST(6,11)"
       " 10:ENDSUB(0,0) 11:LIST(10,0)"},
      // jumps: WHILE forward to the WEND line, WEND back to the WHILE line
      {"while x\nx = 0\nwend\n",
       "1:WHILE(3,2) 2:G1 3:ARG(0,11) 4:LIST(1,9) 5:LET(7,6) 6:G1 7:ARG(0,8) 8:#0 9:LIST(5,11) 10:WEND(0,4)"
       " 11:LIST(10,0)"},
      {"if x then\nprint 1\nelse\nprint 2\nend if\n",
       "1:IF(3,2) 2:G1 3:ARG(0,10) 4:LIST(1,8) 5:PRINT(0,7) 6:#1 7:LIST(6,0) 8:LIST(5,10) 9:ELSE(0,16)"
       " 10:LIST(9,14) 11:PRINT(0,13) 12:#2 13:LIST(12,0) 14:LIST(11,16) 15:ENDIF(0,0) 16:LIST(15,0)"},
      // FOR and FORTO on one line; NEXT i carries the qualified name as a string
      {"for i = 1 to 2\nnext i\n",
       "1:FOR(3,2) 2:G1 3:ARG(0,4) 4:#1 5:LIST(1,10) 6:FORTO(8,7) 7:#2 8:ARG(9,5) 9:ARG(0,13) 10:LIST(6,13)"
       " 11:NEXTI(12,8) 12:ARG(0,10) 13:LIST(11,0)"},
      // a label reference to a numbered line
      {"goto 10\n10 print 2\n", "1:GOTO(0,6) 2:LIST(1,6) 3:PRINT(0,5) 4:#2 5:LIST(4,0) 6:LIST(3,0)"},
      // OPEN: the mode as a string (index 18 after "f" at 8), record length 1 made by the matcher
      {"open \"f\" for input as 1\n", "1:OPEN(3,2) 2:\"f\" 3:ARG(4,18) 4:ARG(6,5) 5:#1 6:ARG(0,7) 7:#1 8:LIST(1,0)"},
      // string items of a declaration: alias "fn" at 8, lib "mod" at 8 + 2 + 9
      {"declare sub ext alias \"fn\" lib \"mod\"\n", "1:EXTERNAL(2,8) 2:ARG(0,19) 3:LIST(1,0)"},
      // a program ending in a label: the last list node holds no command
      {"print 1\nfin:\n", "1:PRINT(0,3) 2:#1 3:LIST(2,0) 4:LIST(1,5) 5:LIST(0,0)"},
  };
  for (const Case &c : cases) {
    Program p(c.source);
    ASSERT_EQ(p.result, 0) << c.source << p.errors();
    EXPECT_EQ(p.dump(), c.dump) << c.source;
  }
}


// Every string node and string argument of the build, by node: (text, index).
std::vector<std::pair<std::string, uint64_t>> stringNodes(const Program &p) {
  std::vector<std::pair<std::string, uint64_t>> out;
  for (uint64_t n = 1; n <= p.build.NodeCount; ++n)
    if (p.node(n).OpCode == NODE_STRING) out.emplace_back(p.text(p.node(n).Word1.String), p.node(n).Word1.String);
  return out;
}

// Walks the used string table entry by entry: the texts in table order.
std::vector<std::string> tableTexts(const BuildObject &b) {
  std::vector<std::string> out;
  uint64_t offset = 0;
  while (offset < b.StringTableUsed) {
    uint64_t length = code_StringLength(b.StringTable, offset + 8);
    EXPECT_EQ(b.StringTable[offset + 8 + length], 0) << "entry at " << offset << " is zero-terminated";
    out.emplace_back(code_String(b.StringTable, offset + 8), length);
    offset += length + 9;
  }
  EXPECT_EQ(offset, b.StringTableUsed);
  return out;
}

// The nodes of a statement the matcher abandoned hold serials that no surviving node has: they
// stay 0, like every word that no node sets.
TEST(Builder, AbandonedSerialsStayClear) {
  Program p("print 1 2\nprint \"x\"\nstop\n", true, 1);
  ASSERT_EQ(p.result, 0) << p.errors();
  EXPECT_EQ(p.dump(), "1:- 2:- 3:- 4:PRINT(0,6) 5:\"x\" 6:LIST(5,0) 7:LIST(4,9) 8:STOP(0,0) 9:LIST(8,0)");
  EXPECT_EQ(p.build.StartNode, 7u);
}

TEST(Builder, EqualStringsAreStoredOnce) {
  Program p(
      "a = \"same\"\n"
      "b = \"same\"\n"
      "for i = 1 to 2\n"
      "print \"main::i\", \"input\", \"\", \"\", \"z\\0z\", \"z\"\n"
      "next i\n"
      "open \"z\\0z\" for input as 1\n");
  ASSERT_EQ(p.result, 0) << p.errors();
  std::map<std::string, std::set<uint64_t>> indices;
  for (auto &[text, index] : stringNodes(p)) indices[text].insert(index);
  // a literal used twice: two string nodes, one index
  ASSERT_EQ(indices.count("same"), 1u);
  EXPECT_EQ(indices["same"].size(), 1u);
  EXPECT_EQ(indices[""].size(), 1u);
  // a zero byte inside a string keeps the whole length and is not the shorter string
  ASSERT_EQ(indices.count(std::string("z\0z", 3)), 1u);
  EXPECT_EQ(code_StringLength(p.build.StringTable, *indices[std::string("z\0z", 3)].begin()), 3u);
  EXPECT_NE(*indices["z"].begin(), *indices[std::string("z\0z", 3)].begin());
  // names and symbols share entries with equal literals: NEXT i's qualified name, OPEN's mode
  const CodeNode *next = nullptr, *open = nullptr;
  for (uint64_t n = 1; n <= p.build.NodeCount; ++n) {
    if (p.node(n).OpCode == 761) next = &p.node(n);
    if (p.node(n).OpCode == 364) open = &p.node(n);
  }
  ASSERT_TRUE(next && open);
  EXPECT_EQ(next->Word2.String, *indices["main::i"].begin());
  const CodeNode &mode = p.node(open->Word1.Node);
  EXPECT_EQ(mode.OpCode, NODE_ARG);
  EXPECT_EQ(mode.Word2.String, *indices["input"].begin());
  const CodeNode &file = p.node(open->Word2.Node);
  EXPECT_EQ(file.OpCode, NODE_STRING);
  EXPECT_EQ(file.Word1.String, *indices[std::string("z\0z", 3)].begin());
  // each distinct text once in the table, in order of first appearance
  std::vector<std::string> expected = {"same", "main::i", "input", "", std::string("z\0z", 3), "z"};
  EXPECT_EQ(tableTexts(p.build), expected);
  // the table has the size the analyser counted, strings used twice included
  EXPECT_EQ(p.build.StringTableSize, static_cast<uint64_t>(p.ex.StringTableSize));
  EXPECT_GT(p.build.StringTableSize, p.build.StringTableUsed);
}

TEST(Builder, ManyDistinctStringsKeepTheirIndices) {
  // 3000 texts with shared prefixes and equal lengths, each used three times in scattered order
  const int kTexts = 3000;
  std::string source;
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < kTexts; ++i) {
      int k = (i * 7 + round * 1000) % kTexts;
      source += "print \"s" + std::to_string(k) + "\"\n";
    }
  Program p(source);
  ASSERT_EQ(p.result, 0) << p.errors();
  std::map<std::string, std::set<uint64_t>> indices;
  for (auto &[text, index] : stringNodes(p)) indices[text].insert(index);
  ASSERT_EQ(indices.size(), static_cast<size_t>(kTexts));
  std::set<uint64_t> distinct;
  uint64_t bytes = 0;
  for (auto &[text, set] : indices) {
    EXPECT_EQ(set.size(), 1u) << text;
    distinct.insert(*set.begin());
    bytes += text.size() + 9;
  }
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kTexts));
  EXPECT_EQ(p.build.StringTableUsed, bytes);
  EXPECT_EQ(tableTexts(p.build).size(), static_cast<size_t>(kTexts));
  // The hash finding equal strings lived in the code segment and is gone: what stays are the
  // node array, the string table, the name tables and the line table.
  uint64_t peak = 0, now = 0;
  alloc_GetStat(p.build.Segment, &peak, nullptr, &now);
  ASSERT_NE(p.build.Lines, nullptr);
  const uint64_t lines = sizeof(LineTable) + p.build.Lines->Count * sizeof(LineEntry) + p.build.Lines->NamesSize;
  EXPECT_EQ(now, p.build.NodeCount * sizeof(CodeNode) + p.build.StringTableSize + p.build.VariableNamesSize +
                     p.build.FunctionNamesSize + lines);
  EXPECT_GE(peak - now, kTexts * sizeof(uint64_t));

  // Outside a build the index is found by scanning the table: the same indices, nothing added.
  const uint64_t used = p.build.StringTableUsed;
  for (auto &[text, set] : indices) ASSERT_EQ(build_StringIndex(&p.build, text.data(), text.size()), *set.begin());
  EXPECT_EQ(p.build.StringTableUsed, used);
  // and building the program list again by itself writes the same nodes
  const std::string before = p.dump();
  std::memset(p.build.CommandArray, 0, p.build.NodeCount * sizeof(CodeNode));
  EXPECT_EQ(build_Build_l(&p.build, p.ex.Program), 0);
  EXPECT_EQ(p.dump(), before);
}

TEST(Builder, NameTablesFollowTheSymbolTables) {
  std::string source = "x = 1\nmodule tools\ny = 2\nfunction Twice(v)\nTwice = v\nend function\nend module\n";
  for (int i = 0; i < 300; ++i) source += "v" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  source += "sub Show\nend sub\nprint tools::twice(x)\n";
  Program p(source);
  ASSERT_EQ(p.result, 0) << p.errors();

  auto vars = Program::entries(p.build.VariableNames, p.build.VariableNamesSize);
  auto funcs = Program::entries(p.build.FunctionNames, p.build.FunctionNamesSize);
  EXPECT_EQ(vars, Program::traverse(p.ex.GlobalVariableTable, false));
  EXPECT_EQ(funcs, Program::traverse(p.ex.FunctionTable, true));
  EXPECT_EQ(vars.size(), 302u);
  ASSERT_EQ(funcs.size(), 2u);

  EXPECT_EQ(build_LookupVariableByName(&p.build, "main::x"), 1u);
  EXPECT_EQ(build_LookupVariableByName(&p.build, "tools::y"), 2u);
  EXPECT_EQ(build_LookupVariableByName(&p.build, "main::v299"), 302u);
  for (const char *absent : {"MAIN::X", "x", "main::", "main::x ", "main::v3000", ""})
    EXPECT_EQ(build_LookupVariableByName(&p.build, absent), 0u) << absent;
  // functions by their lower-case qualified names, valued with the head's list node
  const uint64_t twice = build_LookupFunctionByName(&p.build, "tools::twice");
  ASSERT_NE(twice, 0u);
  EXPECT_EQ(p.node(twice).OpCode, NODE_LIST);
  EXPECT_EQ(p.node(p.node(twice).Word1.Node).OpCode, 685);  // FUNCTIONARG
  const uint64_t show = build_LookupFunctionByName(&p.build, "main::show");
  ASSERT_NE(show, 0u);
  EXPECT_EQ(p.node(p.node(show).Word1.Node).OpCode, 759);  // SUB
  EXPECT_EQ(build_LookupFunctionByName(&p.build, "tools::Twice"), 0u);
  EXPECT_EQ(build_LookupFunctionByName(&p.build, "main::x"), 0u);
  EXPECT_EQ(build_LookupVariableByName(nullptr, "main::x"), 0u);
  EXPECT_EQ(build_LookupVariableByName(&p.build, nullptr), 0u);
  EXPECT_EQ(build_TableItemBytes("main::x"), 16u);   // 7 + 9 = 16
  EXPECT_EQ(build_TableItemBytes("main::xy"), 24u);  // 8 + 9 = 17, up to 24
  EXPECT_EQ(build_TableItemBytes(""), 16u);
}

TEST(Builder, CallsOfUndefinedFunctionsAreReportedAndStillBuilt) {
  Program p("x = Missing(1) + missing(2)\ncall Other\nsub Known\nend sub\nKnown\n");
  ASSERT_EQ(p.result, 0);
  ASSERT_EQ(p.reports.size(), 3u) << p.errors();
  // the name as first written, once per calling node, without a place in the source
  const char *names[] = {"Missing", "Missing", "Other"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(p.reports[i].code, 104u);
    EXPECT_EQ(p.reports[i].extra, names[i]);
    EXPECT_EQ(p.reports[i].file, "");
    EXPECT_EQ(p.reports[i].line, 0);
  }
  EXPECT_EQ(p.build.ErrorCount, 3);
  int undefined = 0, defined = 0;
  for (uint64_t n = 1; n <= p.build.NodeCount; ++n)
    if (p.node(n).OpCode == NODE_USERFUNC) ++(p.node(n).Word1.Node ? defined : undefined);
  EXPECT_EQ(undefined, 3);
  EXPECT_EQ(defined, 1);
  EXPECT_EQ(build_LookupFunctionByName(&p.build, "main::missing"), 0u);
  EXPECT_NE(build_LookupFunctionByName(&p.build, "main::known"), 0u);
}

TEST(Builder, NoReportFunctionStillCountsErrors) {
  Program p("x = nowhere()\n", false);
  p.ex.ReportFunction = nullptr;
  EXPECT_EQ(build_Build(&p.build), 0);
  EXPECT_EQ(p.build.ErrorCount, 1);
  EXPECT_TRUE(p.reports.empty());
}

TEST(Builder, EmptyProgramHasNoCode) {
  Program p("\n' only a comment\n\n");
  EXPECT_EQ(p.result, 58);
  ASSERT_EQ(p.reports.size(), 1u);
  EXPECT_EQ(p.reports[0].code, 58u);
  EXPECT_EQ(p.reports[0].file, "");
  EXPECT_EQ(p.reports[0].line, 0);
  EXPECT_EQ(p.build.ErrorCount, 1);
  EXPECT_EQ(p.build.CommandArray, nullptr);
  BuildObject none{};  // no analyser at all
  EXPECT_EQ(build_Build(&none), 58);
  EXPECT_EQ(none.ErrorCount, 1);
}

TEST(Builder, LongOperatorChainsDoNotExhaustTheStack) {
  // left-deep trees of 200000 operators: the walk keeps its own stack
  const int kTerms = 200000;
  std::string source = "print 1";
  for (int i = 0; i < kTerms; ++i) source += " + 1";
  source += "\nprint \"a\"";
  for (int i = 0; i < kTerms; ++i) source += i % 2 ? " & \"a\"" : " & \"b\"";
  source += "\n";
  Program p(source);
  ASSERT_EQ(p.result, 0) << p.errors();
  int plus = 0, longs = 0, strings = 0;
  for (uint64_t n = 1; n <= p.build.NodeCount; ++n) {
    const CodeNode &c = p.node(n);
    if (c.OpCode == 646) {
      ++plus;
      const CodeNode &left = p.node(c.Word1.Node);
      ASSERT_EQ(left.OpCode, NODE_LIST);
      ASSERT_NE(left.Word2.Node, 0u);
      ASSERT_EQ(p.node(left.Word2.Node).Word2.Node, 0u);
    }
    longs += c.OpCode == NODE_LONG;
    strings += c.OpCode == NODE_STRING;
  }
  EXPECT_EQ(plus, kTerms);
  EXPECT_EQ(longs, kTerms + 1);
  EXPECT_EQ(strings, kTerms + 1);
  EXPECT_EQ(tableTexts(p.build), (std::vector<std::string>{"a", "b"}));
}

TEST(Builder, RunningOutOfMemoryAtEveryAllocation) {
  // enough strings and depth that the string hash and the walk's stack both grow
  std::string source = "print 0";
  for (int i = 0; i < 150; ++i) source += " + 1";
  source += "\n";
  for (int i = 0; i < 100; ++i) source += "v" + std::to_string(i) + " = \"t" + std::to_string(i % 70) + "\"\n";
  source += "function f(a)\nend function\nprint f(1)\n";
  Program reference(source);
  ASSERT_EQ(reference.result, 0);
  const std::string dump = reference.dump();
  const std::vector<std::string> texts = tableTexts(reference.build);
  bool succeeded = false;
  for (int64_t allowed = 0; allowed < 100 && !succeeded; ++allowed) {
    Program p(source, false);
    p.build.AllocFunction = limitedAlloc;
    budget = allowed;
    int r = build_Build(&p.build);
    budget = -1;
    if (r == 0) {
      succeeded = true;
      EXPECT_EQ(p.dump(), dump) << allowed;
      EXPECT_EQ(tableTexts(p.build), texts) << allowed;
      EXPECT_EQ(p.build.VariableNamesSize, reference.build.VariableNamesSize);
      EXPECT_EQ(p.build.ErrorCount, 0);
    } else {
      EXPECT_EQ(r, 1) << allowed;
      ASSERT_FALSE(p.reports.empty()) << allowed;
      EXPECT_EQ(p.reports.back().code, 1u) << allowed;
      EXPECT_GE(p.build.ErrorCount, 1) << allowed;
    }
  }
  EXPECT_TRUE(succeeded);
}

// A program whose strings outgrow the table the analyser announced, or a syntax line that
// cannot make the nodes it is given, is an inconsistency that ends the process.
TEST(BuilderDeathTest, InconsistenciesEndTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Program p("print \"abc\"\n", false);
        p.ex.StringTableSize = 11;  // one byte short of the 12 that "abc" needs
        build_Build(&p.build);
      },
      testing::ExitedWithCode(2000 & 0xff), "String table build up. Internal error!");
  EXPECT_EXIT(
      {
        Program p("print 1\n", false);
        static SyntaxLine table[2] = {};
        table[0].OpCode = 845;
        table[0].Matcher = ex_IsCommandThis;
        table[0].Items[0].Type = ITEM_GLOBALS;
        table[0].Items[1].Type = ITEM_EXPRS;
        // the PRINT node read through a line whose first item declares globals
        p.ex.SyntaxTable = table;
        build_Build(&p.build);
      },
      testing::ExitedWithCode(1000 & 0xff), "This is a serious internal error. STOP");
}

}  // namespace
