// Lexical analyser: every lexeme kind from source text read through the reader, errors, the
// comment, skip and continuation passes, preprocessor phases and the iteration interface.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "orvela/alloc.h"
#include "orvela/lexer.h"
#include "orvela/preproc.h"
#include "orvela/reader.h"
#include "orvela/vocab.h"
#include "source_fixture.h"

static_assert(sizeof(Lexeme) == 48);
static_assert(offsetof(Lexeme, Type) == 0);
static_assert(offsetof(Lexeme, Value) == 8);
static_assert(offsetof(Lexeme, StringLength) == 16);
static_assert(offsetof(Lexeme, FileName) == 24);
static_assert(offsetof(Lexeme, LineNumber) == 32);
static_assert(offsetof(Lexeme, Next) == 40);

namespace {

using namespace sourcetest;

// How a pipeline is set up; the defaults are those of the interpreter object.
struct Settings {
  bool finalNewline = true;
  PreprocessorList *pre = nullptr;
  void *(*alloc)(size_t, void *) = alloc_Alloc;
  void (*release)(void *, void *) = alloc_Free;
  void *segment = nullptr;  // none: a segment of the pipeline's own
  int64_t options = -1;     // -1: as initialised
  bool noOperators = false;
  const VocabSymbol *keywords = nullptr;   // none: as initialised
  const VocabSymbol *operators = nullptr;  // none: as initialised
};

// The pipeline of the interpreter object in small: read, lex, and run the three passes when
// the reading was clean.
struct Pipeline {
  MemoryFiles files;
  std::string mainName = "prog.bas";
  SourceReader reader;
  Lexer lexer{};
  std::vector<Report> reports;
  int result = 0;

  Pipeline(std::vector<std::pair<std::string, std::string>> f, const Settings &s) {
    files.files = std::move(f);
    initReader(&reader, &reports);
    readFromMemory(&reader, &files);
    reader.AddFinalNewline = s.finalNewline ? 1 : 0;
    reader.Preprocessors = s.pre;
    EXPECT_EQ(reader_ReadLines(&reader, mainName.data()), 0);
    reader_StartIteration(&reader);

    ownSegment_ = alloc_InitSegment(malloc, free);
    lexer.AllocFunction = s.alloc;
    lexer.FreeFunction = s.release;
    lexer.Segment = s.segment ? s.segment : ownSegment_;
    lexer.Preprocessors = s.pre;
    initLexer(&lexer, &reader, &reports);
    if (s.options >= 0) lexer.Options = s.options;
    if (s.noOperators) lexer.OperatorTable = nullptr;
    if (s.keywords) lexer.KeywordTable = s.keywords;
    if (s.operators) lexer.OperatorTable = s.operators;
    result = lex_ReadInput(&lexer);
    if (result == 0 && lexer.ErrorCount == 0) {
      lexPasses(&lexer);
    }
  }
  explicit Pipeline(const std::string &text, const Settings &s = Settings{}) : Pipeline({{"prog.bas", text}}, s) {}
  ~Pipeline() {
    alloc_FinishSegment(ownSegment_);
    alloc_FinishSegment(reader.Segment);
  }
  Pipeline(const Pipeline &) = delete;
  Pipeline &operator=(const Pipeline &) = delete;

  // Each lexeme as a short text: L long, D double, S name, C code (by its symbolic name),
  // "..." string, c character, NL newline.
  std::vector<std::string> lexemes() {
    std::vector<std::string> out;
    for (Lexeme *l = lexer.Lexemes; l; l = l->Next) out.push_back(show(l));
    return out;
  }
  std::string show(const Lexeme *l) {
    char buf[64];
    switch (l->Type) {
      case LEX_LONG:
        return "L" + std::to_string(l->Value.lValue);
      case LEX_DOUBLE:
        std::snprintf(buf, sizeof buf, "D%.15g", l->Value.dValue);
        return buf;
      case LEX_SYMBOL:
        return std::string("S") + l->Value.sValue;
      case LEX_CODE:
        return std::string("C") + lex_SymbolicName(&lexer, l->Value.lValue);
      case LEX_STRING: {
        std::string s = "\"";
        for (int64_t i = 0; i < l->StringLength; i++) {
          unsigned char c = static_cast<unsigned char>(l->Value.sValue[i]);
          if (c >= 32 && c < 127) {
            s += static_cast<char>(c);
          } else {
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            s += buf;
          }
        }
        EXPECT_EQ(l->Value.sValue[l->StringLength], 0);
        return s + "\"";
      }
      case LEX_CHARACTER:
        if (l->Value.lValue == '\n') return "NL";
        if (l->Value.lValue > 32 && l->Value.lValue < 127) return "c" + std::string(1, static_cast<char>(l->Value.lValue));
        return "c#" + std::to_string(l->Value.lValue);
      default:
        return "?" + std::to_string(l->Type);
    }
  }
  std::vector<unsigned> codes() const { return codesOf(reports); }

 private:
  void *ownSegment_ = nullptr;
};

using Lexemes = std::vector<std::string>;
using Codes = std::vector<unsigned>;

const std::string kName1023(1023, 'n');
const std::string kName1500 = "m" + std::string(1499, 'z');

TEST(Lexer, Table) {
  struct Case {
    std::string input;
    Lexemes expected;
    Codes errors = {};
    int result = 0;
    bool finalNewline = true;
  } cases[] = {
      // names, keywords, operators, characters
      {"x=10", {"Sx", "C=", "L10", "NL"}},
      {"PRINT print Print1 $a b$", {"Cprint", "Cprint", "SPrint1", "S$a", "Sb$", "NL"}},
      {"a<=b<>c>=d<e", {"Sa", "C<=", "Sb", "C<>", "Sc", "C>=", "Sd", "C<", "Se", "NL"}},
      {"(1,2);", {"c(", "L1", "c,", "L2", "c)", "c;", "NL"}},
      {"label: a::b c::", {"Slabel", "c:", "Sa::b", "Sc", "c:", "c:", "NL"}},
      {": x", {"c:", "Sx", "NL"}},
      {"a \t\r b", {"Sa", "Sb", "NL"}},
      {"\xc3\xa9", {"c#-61", "c#-87", "NL"}},
      {"a \xff b\nc", {"Sa"}},  // 0xFF reads as the end of the input
      // integers
      {"&H1F 0x1f 16#1F 36#Z 36#z &h 0X", {"L31", "L31", "L31", "L35", "L35", "L0", "L0", "NL"}},
      {"2#102 8#19", {"L2", "L2", "L1", "L9", "NL"}},
      {"0xFFFFFFFFFFFFFFFF 0x10000000000000001", {"L-1", "L1", "NL"}},  // 64-bit, wrapping
      {"00 007 0", {"L0", "L7", "L0", "NL"}},
      {"9007199254740993 1234567890123456", {"L9007199254740993", "L1234567890123456", "NL"}},  // exact
      // beyond the range of a long: the real the digits stand for
      {"9223372036854775807 9223372036854775808 99999999999999999999",
       {"L9223372036854775807", "D9.22337203685478e+18", "D1e+20", "NL"}},
      {std::string(400, '9'), {"Dinf", "NL"}},
      // reals
      {"1.5e3 1. .5 . 2e 1e-2 2.5E+1", {"D1500", "D1", "D0.5", "D0", "D2", "D0.01", "D25", "NL"}},
      {"1e308 1e-3 0e999 1e999 1e-999", {"D1e+308", "D0.001", "D0", "Dinf", "D0", "NL"}},
      {"3.25E2x", {"D325", "Sx", "NL"}},
      // BASE#NNN errors end the reading
      {"1#0", {}, {76}, 76},
      {"x 37#1", {"Sx"}, {76}, 76},
      {"0#1", {}, {76}, 76},
      {"2# 1", {}, {77}, 77},
      {"99999999999999999999999#1", {}, {76}, 76},
      // one-line strings and escapes
      {"\"a\\tb\" \"\\65\" \"\\x41\" \"\\012\" \"\\q\" \"\\\\\"", {"\"a\\x09b\"", "\"A\"", "\"A\"", "\"\\x0a\"", "\"q\"", "\"\\\"", "NL"}},
      {"\"\\x\" \"\\x4g\" \"\\400\" \"\\0101\" \"\\9\" \"\\\"\\'\"", {"\"\\x00\"", "\"\\x04g\"", "\"\\x90\"", "\"A\"", "\"\\x09\"", "\"\"'\"", "NL"}},
      {"\"\\xfF\\x1\"", {"\"\\xff\\x01\"", "NL"}},
      {"\"\" \"\"x", {"\"\"", "\"\"", "Sx", "NL"}},
      {"\"\xc3\xa9\"", {"\"\\xc3\\xa9\"", "NL"}},
      // multi-line strings
      {"\"\"\"\"\"\"", {"\"\"", "NL"}},
      {"\"\"\"a\"\"b\"c\"\"\"", {"\"a\"\"b\"c\"", "NL"}},
      {"\"\"\"l1\nl2\"\"\"", {"\"l1\\x0al2\"", "NL"}},
      {"\"\"\"&x\ny\nz\"\"\"", {"\"xyz\"", "NL"}},
      {"\"\"\"\\x41\\n\"\"\"", {"\"A\\x0a\"", "NL"}},
      // unterminated strings
      {"\"abc\nx", {"\"abc\"", "Sx", "NL"}, {75}},
      {"\"abc", {"\"abc\""}, {74}, 0, false},
      {"\"\"\"abc", {"\"abc\\x0a\""}, {74}},
      {"\"ab\\", {"\"ab\""}, {74}, 0, false},
      // over-long names are cut at 1023 characters
      {kName1023 + " x", {"S" + kName1023, "Sx", "NL"}, {73}},
      {kName1500 + "=1", {"S" + kName1500.substr(0, 1023), "C=", "L1", "NL"}, {73}},
      {std::string(1022, 'k'), {"S" + std::string(1022, 'k'), "NL"}},
      // comments: at the line start, after a character lexeme, and after a number or name
      {"REM text\n' text\nrem\nx", {"Sx", "NL"}},
      {"x = 1 ' text", {"Sx", "C=", "L1", "c'", "Stext", "NL"}},
      {"f(a) ' text\ny", {"Sf", "c(", "Sa", "c)", "Sy", "NL"}},
      {"x = 10 ' text", {"Sx", "C=", "L10", "c'", "Stext", "NL"}},
      {"a ' b\nc", {"Sa", "c'", "Sb", "NL", "Sc", "NL"}},
      {"a=1: REM c\nb", {"Sa", "C=", "L1", "c:", "Sb", "NL"}},
      {"remark = 1", {"Sremark", "C=", "L1", "NL"}},
      {"REM last", {}},
      // continuation lines
      {"a = 1 + _\n2", {"Sa", "C=", "L1", "C+", "L2", "NL"}},
      {"a_\nb", {"Sa_", "NL", "Sb", "NL"}},
      {"f(_\n_\n)", {"Sf", "c(", "c)", "NL"}},
  };
  for (const Case &c : cases) {
    Settings set;
    set.finalNewline = c.finalNewline;
    Pipeline p(c.input, set);
    EXPECT_EQ(p.result, c.result) << c.input.substr(0, 60);
    EXPECT_EQ(p.lexemes(), c.expected) << c.input.substr(0, 60);
    EXPECT_EQ(p.codes(), c.errors) << c.input.substr(0, 60);
    EXPECT_EQ(p.lexer.ErrorCount, static_cast<int>(c.errors.size()));
  }
}

TEST(Lexer, ErrorTextsAndPositions) {
  Pipeline s("x\ny = \"abc\nz = \"\"\"open");
  ASSERT_EQ(s.codes(), (Codes{75, 74}));
  EXPECT_EQ(s.reports[0].line, 2);
  EXPECT_EQ(s.reports[0].extra, "abc");
  EXPECT_EQ(s.reports[1].line, 3);
  EXPECT_EQ(s.reports[1].extra, "open\n");

  Pipeline n("\n\n" + kName1500);
  ASSERT_EQ(n.codes(), Codes{73});
  EXPECT_EQ(n.reports[0].line, 3);
  EXPECT_EQ(n.reports[0].extra.substr(0, 5), "mzzzz");  // the cut name

  Pipeline b("\n36#1\n37#1");
  ASSERT_EQ(b.codes(), Codes{76});
  EXPECT_EQ(b.reports[0].line, 3);
}

TEST(Lexer, LexemesCarryFileAndLine) {
  Pipeline p({{"prog.bas", "a\ninclude \"lib.bas\"\n  b"}, {"lib.bas", "\n  c\n"}}, Settings{});
  std::vector<std::string> where;
  for (Lexeme *l = p.lexer.Lexemes; l; l = l->Next)
    where.push_back(p.show(l) + "@" + l->FileName + ":" + std::to_string(l->LineNumber));
  EXPECT_EQ(where, (std::vector<std::string>{"Sa@prog.bas:1", "NL@prog.bas:1", "NL@lib.bas:1", "Sc@lib.bas:2",
                                             "NL@lib.bas:2", "Sb@prog.bas:3", "NL@prog.bas:3"}));
}

TEST(Lexer, LongStringsGrowTheBuffer) {
  std::string big(5000, 's');
  Pipeline p("x = \"" + big + "\" + \"\"\"" + big + "\n" + big + "\"\"\"");
  EXPECT_EQ(p.lexemes(), (Lexemes{"Sx", "C=", "\"" + big + "\"", "C+", "\"" + big + "\\x0a" + big + "\"", "NL"}));
  EXPECT_GE(p.lexer.BufferSize, 10002);
  EXPECT_EQ(p.lexer.BufferSize % 1024, 0);
  // A name after the buffer grew may be longer than 1023 characters.
  Pipeline q("\"" + big + "\" " + kName1500);
  EXPECT_EQ(q.codes(), Codes{});
  EXPECT_EQ(q.lexemes()[1], "S" + kName1500);
}

TEST(Lexer, Options) {
  {
    Pipeline p(" ");
    EXPECT_EQ(p.lexer.Options, 11);
  }
  struct Case {
    int64_t options;
    std::string input;
    Lexemes expected;
  } cases[] = {
      {0, "\"\\65\\x41\"", {"\"65x41\"", "NL"}},
      {1, "\"\\012\\x41\"", {"\"\\x0cx41\"", "NL"}},   // decimal only
      {1 | 2, "\"\\012\"", {"\"\\x0a\"", "NL"}},        // octal after a 0
      {1 | 8, "\"\\x41\\012\"", {"\"A\\x0c\"", "NL"}},  // hexadecimal, decimal
      {4, "PRINT print", {"SPRINT", "Cprint", "NL"}},   // keywords with letter case
  };
  for (const Case &c : cases) {
    Settings set;
    set.options = c.options;
    Pipeline p(c.input, set);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.lexemes(), c.expected) << c.options;
  }
}

TEST(Lexer, IterationInterface) {
  Pipeline p("x = 2.5 \"s\\x00t\" 7");
  Lexer *lx = &p.lexer;
  EXPECT_TRUE(lex_EOF(lx));
  EXPECT_EQ(lex_LineNumber(lx), 0);
  EXPECT_STREQ(lex_FileName(lx), "");
  lex_StartIteration(lx);
  ASSERT_FALSE(lex_EOF(lx));
  EXPECT_EQ(lex_Type(lx), LEX_SYMBOL);
  EXPECT_STREQ(lex_String(lx), "x");
  EXPECT_EQ(lex_LineNumber(lx), 1);
  EXPECT_STREQ(lex_FileName(lx), "prog.bas");
  lex_NextLexeme(lx);
  EXPECT_EQ(lex_Type(lx), LEX_CODE);
  EXPECT_EQ(lex_Long(lx), CMD_EQ);
  Lexeme *saved = nullptr;
  lex_SavePosition(lx, &saved);
  lex_NextLexeme(lx);
  EXPECT_EQ(lex_Type(lx), LEX_DOUBLE);
  EXPECT_DOUBLE_EQ(lex_Double(lx), 2.5);
  lex_NextLexeme(lx);
  EXPECT_EQ(lex_Type(lx), LEX_STRING);
  EXPECT_EQ(lex_StrLen(lx), 3);
  EXPECT_EQ(std::string(lex_String(lx), 3), std::string("s\0t", 3));
  lex_RestorePosition(lx, &saved);
  EXPECT_EQ(lex_Type(lx), LEX_CODE);
  for (int i = 0; i < 4; i++) lex_NextLexeme(lx);
  EXPECT_EQ(lex_Type(lx), LEX_CHARACTER);
  EXPECT_EQ(lex_Long(lx), 10);
  lex_NextLexeme(lx);
  EXPECT_TRUE(lex_EOF(lx));
  lex_NextLexeme(lx);  // stays at the end
  EXPECT_TRUE(lex_EOF(lx));
}

TEST(Lexer, SymbolicName) {
  Pipeline p(" ");
  EXPECT_STREQ(lex_SymbolicName(&p.lexer, CMD_EQ), "=");
  EXPECT_STREQ(lex_SymbolicName(&p.lexer, CMD_LE), "<=");
  EXPECT_STREQ(lex_SymbolicName(&p.lexer, KW_PRINT), "print");
  EXPECT_STREQ(lex_SymbolicName(&p.lexer, 360), "sqr");
  EXPECT_STREQ(lex_SymbolicName(&p.lexer, 99999), "INTERNAL ERROR");
  // A code with no text in the operator and keyword tables is named from the code names.
  p.lexer.OperatorTable = nullptr;
  p.lexer.KeywordTable = nullptr;
  EXPECT_STREQ(lex_SymbolicName(&p.lexer, CMD_EQ), vocab_CodeName(CMD_EQ));
}

TEST(Lexer, WithoutOperatorTableCharactersAreDropped) {
  Settings set;
  set.noOperators = true;
  Pipeline p("a+(b)", set);
  EXPECT_EQ(p.result, 0);
  EXPECT_EQ(p.lexemes(), (Lexemes{"Sa", "Sb"}));
}

// Tables of the caller's own: the first keyword that equals a name wins, with or without letter
// case as the options say, and of the operators the first in table order that starts the text.
TEST(Lexer, OwnTables) {
  const VocabSymbol keywords[] = {{"Foo", 901}, {"FOO", 902}, {"go", 903}, {"Go", 904}, {nullptr, 0}};
  const VocabSymbol operators[] = {{"", 800}, {"<", 801}, {"<=", 802}, {"=", 803}, {">=", 804}, {"&", 805},
                                   {"&&", 806}, {nullptr, 0}};
  struct Case {
    int64_t options;
    std::string input;
    Lexemes expected;
  } cases[] = {
      {-1, "foo FOO fOo go GO gox", {"CFoo", "CFoo", "CFoo", "Cgo", "Cgo", "Sgox", "NL"}},
      {15, "foo FOO Foo go Go", {"Sfoo", "CFOO", "CFoo", "Cgo", "CGo", "NL"}},
      {-1, "<= >= = && ! <", {"C<", "C=", "C>=", "C=", "C&", "C&", "c!", "C<", "NL"}},
  };
  for (const Case &c : cases) {
    Settings set;
    set.options = c.options;
    set.keywords = keywords;
    set.operators = operators;
    Pipeline p(c.input, set);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.lexemes(), c.expected) << c.input;
  }

  // Many keywords share hash buckets: each name still finds its own entry, any case finds the
  // first of its spellings, and a name that is no keyword stays a name.
  std::vector<std::string> names;
  std::vector<VocabSymbol> many;
  for (int i = 0; i < 600; i++) names.push_back("k" + std::to_string(i));
  names.push_back("K7");
  for (size_t i = 0; i < names.size(); i++) many.push_back({names[i].c_str(), static_cast<int64_t>(1000 + i)});
  many.push_back({nullptr, 0});
  std::string text;
  for (const std::string &n : names) text += n + " ";
  text += "K599 k600";
  Settings set;
  set.keywords = many.data();
  Pipeline p(text, set);
  Lexemes want;
  for (size_t i = 0; i < names.size(); i++) want.push_back("C" + names[i == 600 ? 7 : i]);
  want.insert(want.end(), {"Ck599", "Sk600", "NL"});
  EXPECT_EQ(p.lexemes(), want);
}

// A preprocessor record made by hand sees the lexer's phases, one call each, and may change
// the new lexeme through the link it is given.
struct Seen {
  std::vector<int64_t> phases;
};
Seen *gSeen;
int recorder(PreprocessorContext *, int64_t *phase, void *data) {
  gSeen->phases.push_back(*phase);
  if (*phase >= PREPROC_LEX_OPERATOR && *phase <= PREPROC_LEX_CHARACTER) {
    Lexeme *l = *static_cast<Lexeme **>(data);
    if (l->Type == LEX_SYMBOL && std::strcmp(l->Value.sValue, "skipme") == 0) l->Type = LEX_SKIP;
    if (l->Type == LEX_SYMBOL && std::strcmp(l->Value.sValue, "abortnow") == 0) return 56;
  }
  return 0;
}

TEST(Lexer, PreprocessorPhases) {
  Seen seen;
  gSeen = &seen;
  PreprocessorRecord rec{};
  rec.PreprocessorEntry = recorder;
  PreprocessorList list{};
  ipreproc_InitStructure(&list);
  list.FirstPreprocessor = list.LastPreprocessor = &rec;
  list.PreprocessorCount = 1;
  {
    Settings set;
    set.pre = &list;
    Pipeline p("x = 1 \"s\" 2.5 ( PRINT skipme \"\"\"m\"\"\"", set);
    EXPECT_EQ(p.result, 0);
    std::vector<int64_t> lexing(seen.phases.begin() + 5, seen.phases.end());  // after the reader's 1..5
    EXPECT_EQ(lexing, (std::vector<int64_t>{PREPROC_LEX_INIT, PREPROC_LEX_NAME, PREPROC_LEX_OPERATOR,
                                            PREPROC_LEX_INTEGER, PREPROC_LEX_STRING, PREPROC_LEX_REAL,
                                            PREPROC_LEX_CHARACTER, PREPROC_LEX_KEYWORD, PREPROC_LEX_NAME,
                                            PREPROC_LEX_MLSTRING, PREPROC_LEX_CHARACTER, PREPROC_LEX_DONE}));
    EXPECT_EQ(p.lexemes(), (Lexemes{"Sx", "C=", "L1", "\"s\"", "D2.5", "c(", "Cprint", "\"m\"", "NL"}));
  }
  seen.phases.clear();
  Settings set;
  set.pre = &list;
  Pipeline stop("a abortnow b", set);
  EXPECT_EQ(stop.result, 56);
  EXPECT_EQ(stop.lexemes(), (Lexemes{"Sa", "Sabortnow"}));
}

// Every allocation of the lexer failing in turn: the reading ends with 1, or with one reported 1
// when a larger buffer was refused (the long name after the string is then cut: 73), never a
// crash.
TEST(Lexer, AllocationFailures) {
  const std::string text = "a = \"" + std::string(1500, 'q') + "\" + b:: 1.5 (c) 'x\n" + std::string(1100, 'n');
  for (long n = 0;; n++) {
    void *seg = alloc_InitSegment(malloc, free);
    FailingSegment f{seg, n};
    Settings set;
    set.alloc = failingAlloc;
    set.release = failingFree;
    set.segment = &f;
    Pipeline p(text, set);
    bool done = p.result == 0 && p.codes().empty();
    if (!done) {
      EXPECT_TRUE(p.result == 1 || (p.result == 0 && p.codes() == (Codes{1, 73}))) << n;
    }
    alloc_FinishSegment(seg);
    if (done) break;
    ASSERT_LT(n, 200);
  }
}

}  // namespace
