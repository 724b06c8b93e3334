// Integrity of the vocabulary tables: counts, code ranges, keyword and operator codes, symbolic
// names, operator precedences, built-in argument ranges, predeclared constants and the
// statement syntax definitions.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "orvela/vocab.h"
#include "syntax/vocab_commands.h"
#if __has_include("orvela/execute.h")
#include "orvela/execute.h"
// Only the last test needs the executor's header. The others work on the tables alone and are
// built without it.
#define VOCAB_TEST_EXECUTOR 1
#endif

namespace {

// The tables carry no length; a closing entry ends them. [end] must recognise that entry, or the
// loop runs past the array. The count leaves it out.
template <typename T, typename Pred>
size_t countUntil(const T *table, Pred end) {
  size_t n = 0;
  while (!end(table[n])) ++n;
  return n;
}

bool isOpcode(int64_t c) { return c >= VOCAB_OPCODE_FIRST && c <= VOCAB_OPCODE_LAST; }

// Turns a missing name into the empty string, since a std::string cannot be built from null. An
// unnamed code then simply fails the comparison.
std::string nameOf(int64_t code) {
  const char *n = vocab_CodeName(code);
  return n ? n : "";
}

// The seventeen characters of extension operator symbols, lettered A to Q.
const std::string kAlphabet = "+-^<>?=*/%!#&\\`'@";

TEST(Vocab, TableCountsAndTerminators) {
  auto noName = [](const VocabSymbol &s) { return s.Name == nullptr; };
  // These counts change whenever an entry is added or removed, and several of them depend on each
  // other, so an update here usually touches more than one.
  EXPECT_EQ(countUntil(ASYMBOLS, noName), 259u);
  // 255 symbols of two characters and 16 of one.
  EXPECT_EQ(countUntil(NASYMBOLS, noName), 271u);
  // Codes 351 to 886. The 525 opcodes make up all but the last 11, which have names but no command
  // function.
  EXPECT_EQ(countUntil(CSYMBOLS, noName), 536u);
  EXPECT_EQ(countUntil(COMMANDSYMBOLS, [](const char *s) { return s == nullptr; }), 525u);
  EXPECT_EQ(countUntil(CommandFunction, [](CommandFunctionType f) { return f == nullptr; }), 525u);
  // The 257 extension operators plus four others: plus, minus, not and byval.
  EXPECT_EQ(countUntil(UNARIES, [](int64_t c) { return c == 0; }), 261u);
  // The same 257 extension operators plus the 18 ordinary binary ones listed in the precedence
  // test.
  EXPECT_EQ(countUntil(BINARIES, [](const VocabBinary &b) { return b.Code == 0; }), 275u);
  // One entry for each keyword text, so functions with several spellings count more than once;
  // there are 146 different codes.
  EXPECT_EQ(countUntil(INTERNALFUNCTIONS, [](const VocabFunction &f) { return f.Code == 0; }), 173u);
  EXPECT_EQ(countUntil(PREDLCONSTS, [](const VocabConstant &c) { return c.Name == nullptr; }), 24u);
  EXPECT_EQ(countUntil(COMMANDS, [](const SyntaxLine &l) { return l.OpCode == 0; }), 131u);
  EXPECT_EQ(sizeof(SyntaxLine), 576u);
  EXPECT_EQ(sizeof(SyntaxItem), 40u);
}

TEST(Vocab, CodesLieInTheirRanges) {
  // Keywords: pure keywords 256..350 except the unassigned codes, or opcodes.
  const std::set<int64_t> unassigned = {261, 272, 274, 275, 276, 277, 278, 279, 287, 288, 290, 315, 320, 343, 350};
  std::set<int64_t> pure;
  for (const VocabSymbol *k = ASYMBOLS; k->Name; ++k) {
    if (k->Code >= VOCAB_KEYWORD_FIRST && k->Code <= VOCAB_KEYWORD_LAST) {
      // insert reports false for a code already present. Only pure keywords must be unique;
      // several texts may share an opcode, as the four spellings of ucase do.
      EXPECT_TRUE(pure.insert(k->Code).second) << k->Name << " shares a pure keyword code";
    } else {
      EXPECT_TRUE(isOpcode(k->Code)) << k->Name << " " << k->Code;
    }
    // Keywords are stored in lower case, so the lookup must bring its input to lower case for
    // "PRINT" to be found.
    for (const char *p = k->Name; *p; ++p) EXPECT_FALSE(*p >= 'A' && *p <= 'Z') << k->Name;
  }
  // Works in both directions: a code that is neither used nor listed as unassigned fails, and so
  // does an unassigned one that has come into use. Of the 95 codes 15 are unassigned.
  for (int64_t c = VOCAB_KEYWORD_FIRST; c <= VOCAB_KEYWORD_LAST; ++c)
    EXPECT_EQ(pure.count(c), unassigned.count(c) ? 0u : 1u) << c;

  for (const VocabSymbol *s = NASYMBOLS; s->Name; ++s) EXPECT_TRUE(isOpcode(s->Code)) << s->Name;

  // CSYMBOLS names every code 351..886 once; COMMANDSYMBOLS and CommandFunction are dense.
  std::map<int64_t, std::string> names;
  // emplace refuses a second entry for a code, so a duplicate fails here and cannot hide in the
  // total.
  for (const VocabSymbol *s = CSYMBOLS; s->Name; ++s) EXPECT_TRUE(names.emplace(s->Code, s->Name).second) << s->Code;
  // With unique codes, 536 entries and the ends 351 and 886 leave no room for a gap. The check is
  // fatal because the next lines need a filled map.
  ASSERT_EQ(names.size(), 536u);
  EXPECT_EQ(names.begin()->first, VOCAB_OPCODE_FIRST);
  EXPECT_EQ(names.rbegin()->first, VOCAB_SYNTAX_LAST);
  for (int i = 0; i < VOCAB_OPCODE_COUNT; ++i) {
    // The arrays are indexed by opcode minus the first opcode. An opcode inserted in the middle
    // must go into both at the same position, or the names and functions after it shift.
    EXPECT_EQ(names[VOCAB_OPCODE_FIRST + i], COMMANDSYMBOLS[i]);
    // Undefined commands have a function too, one that raises an error, so a caller need not test
    // for null inside the opcode range.
    EXPECT_NE(CommandFunction[i], nullptr) << COMMANDSYMBOLS[i];
    EXPECT_EQ(vocab_CommandFunction(VOCAB_OPCODE_FIRST + i), CommandFunction[i]);
  }
  // 350 lies just below the opcodes and 876 just above them, so both edges of the range check are
  // tried.
  EXPECT_EQ(vocab_CommandDefined(350), 0);
  EXPECT_EQ(vocab_CommandFunction(350), nullptr);
  EXPECT_EQ(vocab_CommandFunction(876), nullptr);

  for (const int64_t *u = UNARIES; *u; ++u) EXPECT_TRUE(isOpcode(*u)) << *u;
  for (const VocabBinary *b = BINARIES; b->Code; ++b) {
    EXPECT_TRUE(isOpcode(b->Code)) << b->Code;
    // Zero is no valid precedence: the lookup returns it for codes that are not binary operators.
    EXPECT_GE(b->Precedence, 1);
    EXPECT_LE(b->Precedence, 9);
  }
  for (const VocabFunction *f = INTERNALFUNCTIONS; f->Code; ++f) EXPECT_TRUE(isOpcode(f->Code)) << f->Code;
}

TEST(Vocab, KeywordCodesAndSymbolicNames) {
  struct Case {
    const char *text;
    int64_t code;
  } cases[] = {
      {"ucase$", 420}, {"upper$", 420}, {"ucase", 420},  {"upper", 420},  {"UCase$", 420}, {"UPPER", 420},
      {"time", 755},   {"now", 755},    {"cint", 601},   {"int", 601},    {"sqr", 360},    {"print", 267},
      {"PRINT", 267},  {"Print", 267},  {"module", 256}, {"lib", 349},    {"like", 508},   {"and", 797},
      {"or", 530},     {"xor", 457},    {"not", 570},    {"byval", 693},  {"option", 710}, {"input", 803},
      {"icall", 475},  {"print1", 0},   {"", 0},         {"ucase$$", 0},
  };
  // The lookup ignores case and needs the whole text. A trailing $ is no suffix it strips but part
  // of separate table entries, so "ucase$$" finds nothing.
  for (const auto &c : cases) EXPECT_EQ(vocab_KeywordCode(c.text), c.code) << c.text;
  EXPECT_EQ(vocab_KeywordCode(nullptr), 0);

  // Of the codes with several texts, these come first and are the codes' symbolic names.
  const char *first[] = {"hex$",   "formatdate", "mid$", "space$", "ucase$", "mkl$", "left$",  "string$",
                         "rtrim$", "oct$",       "right$", "mki$", "cint",   "chr$", "environ$", "lcase$",
                         "mks$",   "time",       "ltrim$", "strreverse$", "mkd$", "str$", "trim$"};
  for (const char *t : first) {
    int64_t code = vocab_KeywordCode(t);
    ASSERT_NE(code, 0) << t;
    // The way from text to code and back must end at the same text. Moving another spelling of a
    // code ahead in the table changes the name shown for it.
    EXPECT_STREQ(vocab_SymbolicName(code), t);
  }
  // Operator symbols come before keywords, keywords before opcode names.
  EXPECT_STREQ(vocab_SymbolicName(646), "+");
  EXPECT_STREQ(vocab_SymbolicName(478), "-=");
  // The code also has the opcode name AND; the keyword wins.
  EXPECT_STREQ(vocab_SymbolicName(797), "and");
  EXPECT_STREQ(vocab_SymbolicName(257), "end");
  // The keyword print has its own code, 267, so 845 has no keyword and falls back to the opcode
  // name.
  EXPECT_STREQ(vocab_SymbolicName(845), "PRINT");
  // A name from above the opcode range, which shows that the fallback covers the syntax codes too.
  EXPECT_STREQ(vocab_SymbolicName(886), "LOCAL");
  EXPECT_EQ(vocab_SymbolicName(261), nullptr);
  EXPECT_EQ(vocab_SymbolicName(0), nullptr);

  EXPECT_STREQ(vocab_CodeName(420), "UCASE");
  EXPECT_STREQ(vocab_CodeName(885), "EMPTY");
  // Unlike the symbolic name, this lookup knows only codes 351 to 886, so a pure keyword such as
  // 257 has no name here.
  EXPECT_EQ(vocab_CodeName(257), nullptr);
  EXPECT_EQ(vocab_CodeName(887), nullptr);
  EXPECT_EQ(vocab_CodeByName("PRINT"), 845);
  EXPECT_EQ(vocab_CodeByName("EXTOPAE"), 363);
  EXPECT_EQ(vocab_CodeByName("print"), 0);  // opcode names are exact

  // Every text of a code that has several gives the same code back.
  std::map<int64_t, std::vector<std::string>> texts;
  for (const VocabSymbol *k = ASYMBOLS; k->Name; ++k) texts[k->Code].push_back(k->Name);
  // The vector keeps table order, so the order of the spellings is checked along with their
  // number.
  EXPECT_EQ(texts[420], (std::vector<std::string>{"ucase$", "upper$", "ucase", "upper"}));
  EXPECT_EQ(texts[652], (std::vector<std::string>{"lcase$", "lower$", "lcase", "lower"}));
}

TEST(Vocab, CodeConstantsMatchTheTables) {
  // Printing has two codes: 845 for the command and 267 for the keyword in the source text.
  EXPECT_EQ(CMD_PRINT, 845);
  EXPECT_EQ(CMD_MID, 375);
  // The last two letters spell the symbol through the alphabet above: B is the minus sign and G
  // the equals sign.
  EXPECT_EQ(CMD_EXTOPBG, 478);
  EXPECT_EQ(CMD_EMPTY, 885);
  EXPECT_EQ(KW_PRINT, 267);
  EXPECT_EQ(KW_LIB, 349);
  EXPECT_EQ(vocab_CodeByName("NEXTI"), CMD_NEXTI);
}

TEST(Vocab, ExtensionOperators) {
  int found = 0;
  for (char c1 : kAlphabet) {
    for (char c2 : kAlphabet) {
      std::string sym{c1, c2};
      int64_t code = vocab_OperatorCode(sym.c_str());
      // Keeping + and - out of the second place lets a sign follow an operator directly: "+-1" is
      // a plus and then a signed 1.
      if (c2 == '+' || c2 == '-') {
        EXPECT_EQ(code, 0) << sym;
        continue;
      }
      // These three pairs are the ordinary comparisons. They keep their own names and are left out
      // of the count.
      if (sym == "<=" || sym == ">=" || sym == "<>") {
        EXPECT_EQ(nameOf(code), sym == "<=" ? "LE" : sym == ">=" ? "GE" : "NE");
        continue;
      }
      // The name comes from the positions in the alphabet. For "%'" the percent sign is J and the
      // apostrophe P, giving EXTOPJP.
      std::string name = std::string("EXTOP") + char('A' + kAlphabet.find(c1)) + char('A' + kAlphabet.find(c2));
      ASSERT_NE(code, 0) << sym;
      EXPECT_EQ(nameOf(code), name) << sym;
      EXPECT_TRUE(vocab_IsUnary(code)) << sym;
      // Precedence numbers grow as binding weakens, so extension operators bind tighter than the
      // power operator with its 2.
      EXPECT_EQ(vocab_BinaryPrecedence(code), 1) << sym;
      ++found;
    }
  }
  // 17 times 17 makes 289 pairs. Taking away the 34 that end in + or - and the three comparisons
  // leaves 252.
  EXPECT_EQ(found, 252);
  struct Single {
    const char *sym, *name;
  } singles[] = {{"?", "EXTOPF"}, {"!", "EXTOPK"}, {"#", "EXTOPL"}, {"`", "EXTOPO"}, {"@", "EXTOPQ"}};
  for (const auto &s : singles) {
    int64_t code = vocab_OperatorCode(s.sym);
    EXPECT_EQ(nameOf(code), s.name);
    EXPECT_TRUE(vocab_IsUnary(code));
    EXPECT_EQ(vocab_BinaryPrecedence(code), 1);
  }
  EXPECT_EQ(vocab_OperatorCode("'"), 0);  // the apostrophe alone is no operator
  EXPECT_EQ(vocab_OperatorCode("-="), 478);
  EXPECT_EQ(vocab_OperatorCode("%'"), vocab_CodeByName("EXTOPJP"));
  EXPECT_EQ(vocab_OperatorCode("+>"), 363);

  int extops = 0;
  for (const VocabSymbol *s = CSYMBOLS; s->Name; ++s) extops += std::strncmp(s->Name, "EXTOP", 5) == 0;
  // The 252 pairs and the five single symbols, so no extension operator has a name without a
  // symbol that reaches it.
  EXPECT_EQ(extops, 257);
}

TEST(Vocab, OperatorSymbolOrderAndMatching) {
  // Two-character symbols first, then the single ones in the lexer's order.
  const char *singles[] = {"?", "!", "#", "`", "@", "^", "*", "/", "\\", "%", "+", "-", "&", "=", "<", ">"};
  // Pairs must stand first: a scan that takes the first match would otherwise read "<=" as "<".
  for (int i = 0; i < 255; ++i) EXPECT_EQ(std::strlen(NASYMBOLS[i].Name), 2u) << i;
  for (int i = 0; i < 16; ++i) EXPECT_STREQ(NASYMBOLS[255 + i].Name, singles[i]);
  // No symbol hides behind an earlier one that is its prefix.
  for (const VocabSymbol *a = NASYMBOLS; a->Name; ++a)
    for (const VocabSymbol *b = a + 1; b->Name; ++b)
      EXPECT_NE(std::strncmp(a->Name, b->Name, std::strlen(a->Name)), 0) << a->Name << " hides " << b->Name;

  // A length with code 0 stands for some extension operator whose code is not spelled out; length
  // 0 means that nothing matches.
  struct Case {
    const char *input;
    int64_t code;
    size_t length;
  } cases[] = {
      {"+-1", 646, 1}, {"--", 630, 1}, {"<=3", 642, 2}, {"<>", 520, 2}, {"<", 738, 1}, {"-=x", 478, 2},
      {"&=", 0, 2},    {"'x", 0, 0},   {"(", 0, 0},     {"", 0, 0},     {"^'", 0, 2},
  };
  for (const auto &c : cases) {
    // Starts at a length no case expects, so a call that fails to set it is noticed, also when
    // nothing matches.
    size_t len = 99;
    int64_t code = vocab_MatchOperator(c.input, &len);
    if (c.code) {
      EXPECT_EQ(code, c.code) << c.input;
    } else {
      EXPECT_EQ(code != 0, c.length != 0) << c.input;  // an extension operator, or nothing
    }
    EXPECT_EQ(len, c.length) << c.input;
  }
  // The length is optional. M is the ampersand and G the equals sign.
  EXPECT_EQ(vocab_MatchOperator("&=", nullptr), vocab_CodeByName("EXTOPMG"));
  EXPECT_EQ(vocab_MatchOperator(nullptr, nullptr), 0);
}

TEST(Vocab, OperatorPrecedences) {
  struct Case {
    int64_t code;
    const char *name, *written;
    bool unary;
    // 0 marks operators that are only unary, such as not and byval. Plus and minus are both, so
    // they have a precedence and the unary mark.
    int prec;
  } cases[] = {
      {590, "POWER", "^", false, 2}, {740, "MULT", "*", false, 3}, {465, "DIV", "/", false, 3},
      {809, "IDIV", "\\", false, 3}, {416, "MOD", "%", false, 3},  {646, "PLUS", "+", true, 4},
      {630, "MINUS", "-", true, 4},  {404, "CONCATENATE", "&", false, 5}, {508, "LIKEOP", "like", false, 6},
      {446, "EQ", "=", false, 7},    {738, "LT", "<", false, 7},   {642, "LE", "<=", false, 7},
      {481, "GT", ">", false, 7},    {801, "GE", ">=", false, 7},  {520, "NE", "<>", false, 7},
      {797, "AND", "and", false, 8}, {530, "OR", "or", false, 9},  {457, "XOR", "xor", false, 9},
      {570, "NOT", "not", true, 0},  {693, "BYVAL", "byval", true, 0},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(nameOf(c.code), c.name);
    EXPECT_STREQ(vocab_SymbolicName(c.code), c.written);
    EXPECT_EQ(vocab_IsUnary(c.code), c.unary ? 1 : 0) << c.name;
    EXPECT_EQ(vocab_BinaryPrecedence(c.code), c.prec) << c.name;
  }
  EXPECT_EQ(vocab_BinaryPrecedence(845), 0);
  EXPECT_EQ(vocab_IsUnary(0), 0);
}

TEST(Vocab, BuiltinFunctions) {
  struct Case {
    const char *keyword;
    int64_t code, min, max;
  } cases[] = {
      {"max", 403, 1, 100000}, {"mid$", 375, 2, 3},        {"mid", 375, 2, 3},   {"pi", 488, 0, 0},
      {"format", 430, 1, 2000000}, {"replace", 609, 3, 5}, {"timevalue", 463, 0, 6}, {"execute", 689, 3, 3},
      {"now", 755, 0, 0},      {"year", 531, 0, 1},        {"join", 352, 2, 100000}, {"upper", 420, 1, 1},
  };
  for (const auto &c : cases) {
    // Fatal, because the entry is then looked up by the expected code and would say nothing about
    // this keyword.
    ASSERT_EQ(vocab_KeywordCode(c.keyword), c.code) << c.keyword;
    const VocabFunction *f = vocab_BuiltinFunction(c.code);
    ASSERT_NE(f, nullptr) << c.keyword;
    EXPECT_EQ(f->MinArgs, c.min) << c.keyword;
    EXPECT_EQ(f->MaxArgs, c.max) << c.keyword;
  }
  // One entry per keyword text; entries of one code agree; every one has a keyword; none is
  // also an operator.
  std::map<int64_t, std::pair<int64_t, int64_t>> ranges;
  std::map<int64_t, int> entries, texts;
  // Counts the spellings of each code, for comparison with the number of function entries further
  // down.
  for (const VocabSymbol *k = ASYMBOLS; k->Name; ++k) texts[k->Code]++;
  for (const VocabFunction *f = INTERNALFUNCTIONS; f->Code; ++f) {
    // For a code already seen, emplace keeps the first range and returns it, so later entries are
    // compared with the first.
    auto [it, fresh] = ranges.emplace(f->Code, std::make_pair(f->MinArgs, f->MaxArgs));
    if (!fresh) {
      EXPECT_EQ(it->second, std::make_pair(f->MinArgs, f->MaxArgs)) << f->Code;
    }
    EXPECT_LE(f->MinArgs, f->MaxArgs);
    entries[f->Code]++;
    // A code that was both would leave an expression with two readings of the same word.
    EXPECT_FALSE(vocab_IsUnary(f->Code) || vocab_BinaryPrecedence(f->Code)) << f->Code;
  }
  EXPECT_EQ(ranges.size(), 146u);
  // A function whose code has no keyword fails as well: the map then yields 0 against at least one
  // entry.
  for (auto &[code, n] : entries) EXPECT_EQ(n, texts[code]) << code;
  EXPECT_EQ(entries[420], 4);
  EXPECT_EQ(vocab_BuiltinFunction(845), nullptr);
}

TEST(Vocab, PredeclaredConstants) {
  struct Case {
    const char *name;
    int64_t value;
  } cases[] = {
      {"ovtypearray", 4},
      {"ovtypeundef", 0},
      {"ovsortbynone", INT64_C(4294967295)},
      {"ovsortascending", INT64_C(0xFFFFFBFF)},
      {"ovcollectdirectories", INT64_C(0xFFFFFFFE)},
      {"OVMATHERRDIV", 1},
      {"ovcasesensitive", 0},
  };
  for (const auto &c : cases) {
    // No constant has this value, so a lookup that reports success without storing anything is
    // noticed.
    int64_t v = -99;
    EXPECT_EQ(vocab_PredeclaredConstant(c.name, &v), 1) << c.name;
    EXPECT_EQ(v, c.value) << c.name;
  }
  // An unknown name gives 0, and the place for the value may be null.
  EXPECT_EQ(vocab_PredeclaredConstant("ovnosuch", nullptr), 0);
  // The sort and collect masks are positive 32-bit values with at most one bit cleared.
  for (const VocabConstant *c = PREDLCONSTS; c->Name; ++c) {
    // Catches a mask that was sign-extended to 64 bits and so became negative.
    EXPECT_GE(c->Value, 0) << c->Name;
    if (std::strncmp(c->Name, "ovsort", 6) == 0 || std::strncmp(c->Name, "ovcollect", 9) == 0) {
      // Inverting turns the cleared bits into set ones. 0xFFFFFBFF gives 0x400, and 0x400 & 0x3FF
      // is 0, so a single bit was cleared. 0xFFFFFFFF gives 0 and passes too.
      uint32_t cleared = ~static_cast<uint32_t>(c->Value);
      EXPECT_LE(c->Value, INT64_C(0xFFFFFFFF)) << c->Name;
      EXPECT_EQ(cleared & (cleared - 1), 0u) << c->Name;
    }
  }
}

// Items that produce a node of the statement's argument chain.
bool producesNode(int64_t type) {
  // Of the jump items only the two jumps produce a node; LAND_HERE and MARK_HERE do not. In the
  // same way a label reference counts and a label definition does not. A new item type that makes
  // a node has to be added here.
  switch (type) {
    case ITEM_EXPR: case ITEM_EXPRS: case ITEM_LVAL: case ITEM_LVALS: case ITEM_NAME: case ITEM_SYMBOL:
    case ITEM_INT: case ITEM_REAL: case ITEM_STR: case ITEM_NARGS: case ITEM_FSTART: case ITEM_LABELREF:
    case ITEM_JUMP_FORWARD: case ITEM_JUMP_BACK:
      return true;
    default:
      return false;
  }
}

// A line as text, in the form the tables are written: keywords and symbols as themselves.
std::string lineText(const SyntaxLine &l) {
  // Keywords and characters are missing because they are written out separately below.
  static const std::map<int64_t, std::string> names = {
      {ITEM_EXPR, "EXPR"},     {ITEM_EXPRS, "EXPRS"},   {ITEM_LVAL, "LVAL"},         {ITEM_LVALS, "LVALS"},
      {ITEM_NAME, "NAME"},     {ITEM_SYMBOL, "SYMBOL"}, {ITEM_PRAGMA, "PRAGMA"},     {ITEM_MODNAME, "MODNAME"},
      {ITEM_MODEND, "MODEND"}, {ITEM_STR, "STR"},       {ITEM_LOCALS, "LOCALS"},     {ITEM_GLOBALS, "GLOBALS"},
      {ITEM_FUNC, "FUNC"},     {ITEM_LABEL, "LABEL"},   {ITEM_LABELREF, "LABELREF"}, {ITEM_COMMIT, "COMMIT"},
      {ITEM_NONODE, "NONODE"}, {ITEM_NARGS, "NARGS"},   {ITEM_FSTART, "FSTART"},     {ITEM_FEND, "FEND"},
      {ITEM_CNAME, "CNAME"},   {ITEM_GCNAME, "GCNAME"}, {ITEM_CVALUE, "CVALUE"},     {ITEM_THISFUNC, "THISFUNC"},
      {ITEM_JUMP_FORWARD, "JUMP_FORWARD"}, {ITEM_JUMP_BACK, "JUMP_BACK"}, {ITEM_LAND_HERE, "LAND_HERE"},
      {ITEM_MARK_HERE, "MARK_HERE"}};
  std::string s;
  // The bound is tested first because a line that uses all its places has no end item.
  for (int i = 0; i < VOCAB_SYNTAX_ITEMS && l.Items[i].Type != ITEM_END; ++i) {
    const SyntaxItem &it = l.Items[i];
    if (!s.empty()) s += ' ';
    if (it.Type == ITEM_KEYWORD) {
      s += vocab_SymbolicName(it.Value);
    } else if (it.Type == ITEM_CHAR) {
      // Characters are quoted, operator symbols are not, since those are stored as keyword items.
      // So FPRINT reads "print # EXPR ',' EXPRS NL".
      s += it.Value == 10 ? std::string("NL") : std::string("'") + char(it.Value) + "'";
    } else {
      // at() throws for a type without a name, so a new item type fails the test instead of
      // printing nothing.
      s += names.at(it.Type);
      // Relies on the four jump and landing types having consecutive values.
      if (it.Type >= ITEM_JUMP_FORWARD && it.Type <= ITEM_MARK_HERE) {
        s += '(';
        // Up to three kinds, ended by the first zero. The end of an if accepts two and prints as
        // LAND_HERE(IF/ELSE).
        for (int k = 0; k < 3 && it.Kind[k]; ++k) s += (k ? "/" : "") + nameOf(it.Kind[k]);
        s += ')';
      }
    }
  }
  return s;
}

TEST(Vocab, SyntaxLines) {
  struct Case {
    int line;
    const char *opcode, *items, *matcher;
  } cases[] = {
      {0, "EMPTY", "NL NONODE", "ex_IsCommandThis"},
      {9, "CONST", "const CNAME = CVALUE NL NONODE", "ex_IsCommandThis"},
      {15, "FPRINT", "print # EXPR ',' EXPRS NL", "ex_IsCommandThis"},
      {16, "PRINTNL", "printnl NL", "ex_IsCommandThis"},
      {18, "PRINT", "print EXPRS NL", "ex_IsCommandThis"},
      {19, "FUNCTIONARG", "function FUNC '(' FSTART LOCALS NARGS ')' JUMP_FORWARD(FUNCTION) NL", "ex_IsCommandThis"},
      {27, "CALL", "call EXPR NL", "ex_IsCommandCALL"},
      {30, "LLET", "let LVAL = EXPR NL", "ex_IsCommandLET"},
      {31, "LET", "LVAL = EXPR NL", "ex_IsCommandLET"},
      {32, "LETM", "LVAL -= EXPR NL", "ex_IsCommandThis"},
      {36, "LETI", "LVAL \\= EXPR NL", "ex_IsCommandThis"},
      {41, "GOTO", "go to LABELREF NL", "ex_IsCommandThis"},
      {67, "FORTO", "to EXPR JUMP_BACK(FORTO) JUMP_FORWARD(FOR) MARK_HERE(FOR)", "ex_IsCommandThis"},
      {71, "IF", "if COMMIT EXPR then JUMP_FORWARD(IF) NL", "ex_IsCommandIF"},
      {78, "ENDIF", "end if COMMIT LAND_HERE(IF/ELSE) NL", "ex_IsCommandThis"},
      {79, "SLIF", "if COMMIT EXPR then", "ex_IsCommandSLIF"},
      {85, "OPEN", "open EXPR for SYMBOL as EXPR len = EXPR NL", "ex_IsCommandOPEN"},
      {86, "CLOSEALL", "close NL", "ex_IsCommandThis"},
      {88, "CLOSE", "close # EXPR NL", "ex_IsCommandThis"},
      {96, "LINPUT", "line input LVAL NL", "ex_IsCommandThis"},
      {125, "SETNOJO", "set no joker EXPR NL", "ex_IsCommandThis"},
      {130, "EXTERNAM", "declare command COMMIT FUNC alias STR lib STR NL", "ex_IsCommandThis"},
  };
  for (const auto &c : cases) {
    // The cases name lines by position, so inserting a line into the table shifts the numbers of
    // those behind it.
    const SyntaxLine &l = COMMANDS[c.line];
    EXPECT_EQ(nameOf(l.OpCode), c.opcode) << c.line;
    EXPECT_EQ(lineText(l), c.items) << c.line;
    EXPECT_STREQ(vocab_MatcherName(&l), c.matcher) << c.line;
  }
  // The closing entry has no matcher and no items.
  EXPECT_EQ(vocab_MatcherName(&COMMANDS[VOCAB_COMMANDS_COUNT]), nullptr);
  EXPECT_EQ(COMMANDS[VOCAB_COMMANDS_COUNT].Items[0].Type, ITEM_END);
  EXPECT_EQ(vocab_FirstSyntaxLine(CMD_PRINTNL), &COMMANDS[16]);
  EXPECT_EQ(vocab_FirstSyntaxLine(CMD_GOTO), &COMMANDS[40]);
  EXPECT_EQ(vocab_FirstSyntaxLine(CMD_ENDIF), &COMMANDS[77]);
  // join is a built-in function and begins no statement, so it has no syntax line.
  EXPECT_EQ(vocab_FirstSyntaxLine(CMD_JOIN), nullptr);
}

TEST(Vocab, SyntaxLineIntegrity) {
  // The only opcodes a jump or landing item may name as its kind of block.
  const std::set<int64_t> kinds = {CMD_FUNCTION, CMD_SUB, CMD_WHILE, CMD_DO, CMD_LOOP,
                                   CMD_REPEAT,   CMD_FOR, CMD_FORTO, CMD_IF, CMD_ELSE};
  std::map<int64_t, std::vector<int64_t>> layout;  // node-producing items of the first line per opcode
  for (const SyntaxLine *l = COMMANDS; l->OpCode; ++l) {
    int n = static_cast<int>(l - COMMANDS);
    // A line belongs to a real command or to one of the syntax-only codes above the opcodes.
    // Extension operators occur only in expressions and may not have one.
    EXPECT_TRUE((isOpcode(l->OpCode) && std::strncmp(nameOf(l->OpCode).c_str(), "EXTOP", 5) != 0) ||
                (l->OpCode >= VOCAB_SYNTAX_FIRST && l->OpCode <= VOCAB_SYNTAX_LAST))
        << n;
    std::vector<int64_t> nodes;
    int count = 0;
    for (; count < VOCAB_SYNTAX_ITEMS && l->Items[count].Type != ITEM_END; ++count) {
      const SyntaxItem &it = l->Items[count];
      EXPECT_GE(it.Type, ITEM_EXPR) << n;
      EXPECT_LE(it.Type, ITEM_CVALUE) << n;
      if (it.Type == ITEM_KEYWORD) {
        EXPECT_NE(vocab_SymbolicName(it.Value), nullptr) << n;
      } else if (it.Type == ITEM_CHAR) {
        EXPECT_TRUE(it.Value > 0 && it.Value < 128) << n;
      } else {
        // Only keywords and characters use the value; a leftover in any other item is an error in
        // the table.
        EXPECT_EQ(it.Value, 0) << n;
      }
      bool kinded = it.Type >= ITEM_JUMP_FORWARD && it.Type <= ITEM_MARK_HERE;
      for (int k = 0; k < 3; ++k) {
        // Jump and landing items need a first kind, while the second and third may be 0. For all
        // other items the three places must be 0.
        if (kinded && (k == 0 || it.Kind[k])) {
          EXPECT_TRUE(kinds.count(it.Kind[k])) << n;
        } else {
          EXPECT_EQ(it.Kind[k], 0) << n;
        }
      }
      if (producesNode(it.Type)) nodes.push_back(it.Type);
    }
    // Everything behind the first end item must be empty too, so a misplaced end cannot hide the
    // rest of a line.
    for (int k = count; k < VOCAB_SYNTAX_ITEMS; ++k) EXPECT_EQ(l->Items[k].Type, ITEM_END) << n;
    // The builder lays out a command's arguments by the first line with its opcode, so every
    // line with that opcode must produce its nodes in the same order.
    auto [it, fresh] = layout.emplace(l->OpCode, nodes);
    if (!fresh) {
      // The two spellings of GOTO show why: "go to LABELREF NL" yields one label reference, so the
      // other form has to yield exactly that as well.
      EXPECT_EQ(it->second, nodes) << "line " << n << " " << nameOf(l->OpCode);
    }
  }
}

#ifdef VOCAB_TEST_EXECUTOR
// Every command that no unit defines raises error 28; the extension operators among them stay
// so until a module gives them a meaning.
TEST(Vocab, NotImplementedCommandsRaiseError28) {
  auto eo = std::make_unique<ExecuteObject>();
  for (int64_t code = VOCAB_OPCODE_FIRST; code <= VOCAB_OPCODE_LAST; ++code) {
    // Defined commands are left out, since they would really run, and on an object with no program
    // set up here.
    if (vocab_CommandDefined(code)) continue;
    // One object serves all commands, so the error is cleared first; otherwise the 28 of one
    // command would pass for the next.
    eo->ErrorCode = 0;
    CommandFunction[code - VOCAB_OPCODE_FIRST](eo.get());
    EXPECT_EQ(eo->ErrorCode, 28) << nameOf(code);
  }
}
#endif

}  // namespace
