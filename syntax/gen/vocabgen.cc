// vocabgen: turns the language's vocabulary tables (syntax/vocabulary/*.tsv) into C++ sources.
//
//   vocabgen tables <vocabulary-dir> <out-dir> <opcodes.h> [command lists...]
//       writes <out-dir>/vocab_tables.cpp, vocab_commands.cpp and vocab_commands.h, after
//       checking that the checked-in public header <opcodes.h> is what the tables give.
//   vocabgen header <vocabulary-dir> <opcodes.h>
//       (re)writes the public header of the codes.
//
// A command list names, one per line (# starts a comment), the opcodes whose COMMAND_
// functions a unit of the engine defines; every other opcode gets the generated
// not-implemented command. The tables are checked thoroughly: an inconsistency is an error
// with the file and line, and nothing is written.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr long kOpFirst = 351, kOpLast = 875, kSyntaxFirst = 876, kSyntaxLast = 886;
constexpr long kKeywordFirst = 256, kKeywordLast = 350;
constexpr int kMaxItems = 14;

// The seventeen characters extension operator symbols are made of, lettered A to Q.
const std::string kExtAlphabet = "+-^<>?=*/%!#&\\`'@";
// The single-character operator symbols, in the order the lexer tries them.
const std::vector<std::string> kSingleOrder = {"?", "!", "#", "`", "@", "^", "*", "/",
                                               "\\", "%", "+", "-", "&", "=", "<", ">"};

int g_errors = 0;

void fail(const std::string &where, const std::string &what) {
  std::cerr << where << ": error: " << what << "\n";
  ++g_errors;
}

struct Row {
  std::string where;  // file:line
  std::vector<std::string> cols;
};

std::vector<Row> readTsv(const std::string &dir, const std::string &name, size_t ncols) {
  std::vector<Row> rows;
  std::string path = dir + "/" + name;
  std::ifstream in(path);
  if (!in) {
    fail(path, "cannot read");
    return rows;
  }
  std::string line;
  int lineno = 0;
  while (std::getline(in, line)) {
    ++lineno;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (lineno == 1 || line.empty()) continue;  // header
    Row r;
    r.where = path + ":" + std::to_string(lineno);
    std::string cell;
    std::istringstream ss(line);
    while (std::getline(ss, cell, '\t')) r.cols.push_back(cell);
    if (!line.empty() && line.back() == '\t') r.cols.push_back("");
    while (r.cols.size() < ncols) r.cols.push_back("");  // trailing empty cells
    if (r.cols.size() != ncols) {
      fail(r.where, "expected " + std::to_string(ncols) + " columns");
      continue;
    }
    rows.push_back(r);
  }
  return rows;
}

bool toLong(const std::string &s, long long &v) {
  if (s.empty()) return false;
  char *end = nullptr;
  v = std::strtoll(s.c_str(), &end, 10);
  return *end == 0;
}

std::string lower(std::string s) {
  for (auto &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string upper(std::string s) {
  for (auto &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool isAlnumText(const std::string &s) {
  for (unsigned char c : s)
    if (!std::isalnum(c) && c != '$' && c != '_') return false;
  return !s.empty();
}

// A C string literal; ? is escaped so that no trigraph can form.
std::string cstr(const std::string &s) {
  std::string o = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\' || c == '?') o += '\\';
    o += c;
  }
  return o + "\"";
}

struct Opcode {
  long code;
  std::string name, kind;
};
struct Keyword {
  std::string text;
  long code;
};
struct Builtin {
  long code;
  std::string name;
  long long min, max;
  std::vector<std::string> texts;
};
struct Operator {
  long code;
  std::string name, written;
  bool unary;
  int prec;  // 0: not binary
};
struct Constant {
  std::string name;
  long long value;
};
struct Item {
  std::string type;  // ITEM_ name
  long long value = 0;
  long kinds[3] = {0, 0, 0};
};
struct Line {
  long number, code;
  std::string name, matcher;
  std::vector<Item> items;
};

struct Vocab {
  std::map<long, Opcode> ops;
  std::map<std::string, long> opByName;
  std::vector<Keyword> keywords;
  std::vector<Builtin> builtins;
  std::vector<Operator> operators;
  std::vector<Constant> constants;
  std::vector<Line> lines;
  std::set<std::string> implemented;
};

void loadOpcodes(const std::string &dir, Vocab &v) {
  for (auto &r : readTsv(dir, "opcodes.tsv", 3)) {
    long long code;
    if (!toLong(r.cols[0], code)) {
      fail(r.where, "bad code");
      continue;
    }
    Opcode o{static_cast<long>(code), r.cols[1], r.cols[2]};
    bool syntax = code >= kSyntaxFirst && code <= kSyntaxLast;
    if (code < kOpFirst || code > kSyntaxLast) fail(r.where, "code out of range 351..886");
    if (o.kind != "op" && o.kind != "extop" && o.kind != "syntax-only") fail(r.where, "unknown kind " + o.kind);
    if ((o.kind == "syntax-only") != syntax) fail(r.where, "syntax-only codes are exactly 876..886");
    if ((o.kind == "extop") != (o.name.rfind("EXTOP", 0) == 0)) fail(r.where, "EXTOP names are the extension operators");
    if (o.name.empty() || !std::all_of(o.name.begin(), o.name.end(), [](unsigned char c) {
          return std::isupper(c) || std::isdigit(c) || c == '_';
        }))
      fail(r.where, "bad opcode name " + o.name);
    if (v.ops.count(o.code)) fail(r.where, "duplicate code " + r.cols[0]);
    if (v.opByName.count(o.name)) fail(r.where, "duplicate name " + o.name);
    v.ops[o.code] = o;
    v.opByName[o.name] = o.code;
  }
  for (long c = kOpFirst; c <= kSyntaxLast; ++c)
    if (!v.ops.count(c)) fail(dir + "/opcodes.tsv", "code " + std::to_string(c) + " missing");
}

void loadKeywords(const std::string &dir, Vocab &v) {
  std::set<std::string> seen;
  for (auto &r : readTsv(dir, "keywords.tsv", 2)) {
    long long code;
    if (!toLong(r.cols[1], code)) {
      fail(r.where, "bad code");
      continue;
    }
    Keyword k{r.cols[0], static_cast<long>(code)};
    if (k.text != lower(k.text) || !isAlnumText(k.text) || std::isdigit(static_cast<unsigned char>(k.text[0])))
      fail(r.where, "keyword must be a lower-case name: " + k.text);
    bool pure = code >= kKeywordFirst && code <= kKeywordLast;
    bool op = code >= kOpFirst && code <= kOpLast;
    if (!pure && !op) fail(r.where, "keyword code must be 256..350 or an opcode 351..875");
    if (!seen.insert(k.text).second) fail(r.where, "duplicate keyword " + k.text);
    v.keywords.push_back(k);
  }
}

void loadBuiltins(const std::string &dir, Vocab &v) {
  std::set<long> seen;
  for (auto &r : readTsv(dir, "builtins.tsv", 5)) {
    long long code, mn, mx;
    if (!toLong(r.cols[0], code) || !toLong(r.cols[2], mn) || !toLong(r.cols[3], mx)) {
      fail(r.where, "bad number");
      continue;
    }
    Builtin b{static_cast<long>(code), r.cols[1], mn, mx, {}};
    std::string t;
    std::istringstream ss(r.cols[4]);
    while (std::getline(ss, t, ',')) {
      t.erase(0, t.find_first_not_of(' '));
      t.erase(t.find_last_not_of(' ') + 1);
      if (!t.empty()) b.texts.push_back(t);
    }
    auto it = v.ops.find(b.code);
    if (it == v.ops.end() || it->second.kind != "op") fail(r.where, "built-in function code is no opcode");
    else if (it->second.name != b.name) fail(r.where, "name " + b.name + " but code is " + it->second.name);
    if (mn < 0 || mx < mn) fail(r.where, "bad argument range");
    if (b.texts.empty()) fail(r.where, "no keyword");
    if (!seen.insert(b.code).second) fail(r.where, "duplicate built-in function");
    for (auto &text : b.texts) {
      auto k = std::find_if(v.keywords.begin(), v.keywords.end(), [&](const Keyword &x) { return x.text == text; });
      if (k == v.keywords.end() || k->code != b.code) fail(r.where, "keyword " + text + " does not give this code");
    }
    v.builtins.push_back(b);
  }
}

void loadOperators(const std::string &dir, Vocab &v) {
  std::set<std::string> seen;
  for (auto &r : readTsv(dir, "operators.tsv", 5)) {
    long long code, unary, prec = 0;
    if (!toLong(r.cols[0], code) || !toLong(r.cols[3], unary) || (!r.cols[4].empty() && !toLong(r.cols[4], prec))) {
      fail(r.where, "bad number");
      continue;
    }
    Operator o{static_cast<long>(code), r.cols[1], r.cols[2], unary != 0, static_cast<int>(prec)};
    auto it = v.ops.find(o.code);
    if (it == v.ops.end() || it->second.kind == "syntax-only") fail(r.where, "operator code is no opcode");
    else if (it->second.name != o.name) fail(r.where, "name " + o.name + " but code is " + it->second.name);
    if (prec < 0 || prec > 9) fail(r.where, "precedence must be 1..9");
    if (o.written.empty() || !seen.insert(o.written).second) fail(r.where, "missing or duplicate symbol");
    if (o.name.rfind("EXTOP", 0) == 0) {
      std::string letters;
      for (char c : o.written) {
        auto p = kExtAlphabet.find(c);
        if (p == std::string::npos) {
          fail(r.where, "extension operator symbol outside the alphabet");
          break;
        }
        letters += static_cast<char>('A' + p);
      }
      if (o.name != "EXTOP" + letters) fail(r.where, o.name + " should be EXTOP" + letters);
      if (!o.unary || o.prec != 1) fail(r.where, "extension operators are unary and binary with precedence 1");
      if (o.written.size() == 2 && (o.written[1] == '+' || o.written[1] == '-'))
        fail(r.where, "no symbol has + or - as its second character");
    }
    if (isAlnumText(o.written)) {
      auto k = std::find_if(v.keywords.begin(), v.keywords.end(), [&](const Keyword &x) { return x.text == o.written; });
      if (k == v.keywords.end() || k->code != o.code) fail(r.where, "operator keyword " + o.written + " missing");
    }
    v.operators.push_back(o);
  }
  std::set<std::string> extSeen;
  for (auto &o : v.operators)
    if (o.name.rfind("EXTOP", 0) == 0) extSeen.insert(o.name);
  for (auto &[code, op] : v.ops)
    if (op.kind == "extop" && !extSeen.count(op.name)) fail(dir + "/operators.tsv", op.name + " has no symbol");
  for (auto &s : kSingleOrder)
    if (!seen.count(s)) fail(dir + "/operators.tsv", "single-character symbol " + s + " missing");
  for (auto &b : v.builtins)
    for (auto &o : v.operators)
      if (o.code == b.code) fail(dir + "/builtins.tsv", b.name + " is both a built-in function and an operator");
}

void loadConstants(const std::string &dir, Vocab &v) {
  for (auto &r : readTsv(dir, "constants.tsv", 2)) {
    long long value;
    if (!toLong(r.cols[1], value)) {
      fail(r.where, "bad value");
      continue;
    }
    v.constants.push_back({r.cols[0], value});
  }
}

const std::map<std::string, std::string> kItemNames = {
    {"EXPR", "ITEM_EXPR"},       {"EXPRS", "ITEM_EXPRS"},       {"LVAL", "ITEM_LVAL"},
    {"LVALS", "ITEM_LVALS"},     {"NAME", "ITEM_NAME"},         {"SYMBOL", "ITEM_SYMBOL"},
    {"PRAGMA", "ITEM_PRAGMA"},   {"MODNAME", "ITEM_MODNAME"},   {"MODEND", "ITEM_MODEND"},
    {"INT", "ITEM_INT"},         {"REAL", "ITEM_REAL"},         {"STR", "ITEM_STR"},
    {"LOCAL", "ITEM_LOCAL"},     {"LOCALS", "ITEM_LOCALS"},     {"GLOBAL", "ITEM_GLOBAL"},
    {"GLOBALS", "ITEM_GLOBALS"}, {"FUNC", "ITEM_FUNC"},         {"THISFUNC", "ITEM_THISFUNC"},
    {"LABEL", "ITEM_LABEL"},     {"LABELREF", "ITEM_LABELREF"}, {"COMMIT", "ITEM_COMMIT"},
    {"NONODE", "ITEM_NONODE"},   {"NARGS", "ITEM_NARGS"},       {"FSTART", "ITEM_FSTART"},
    {"FEND", "ITEM_FEND"},       {"CNAME", "ITEM_CNAME"},       {"GCNAME", "ITEM_GCNAME"},
    {"CVALUE", "ITEM_CVALUE"}};
const std::set<std::string> kKindItems = {"JUMP_FORWARD", "JUMP_BACK", "LAND_HERE", "MARK_HERE"};
const std::set<std::string> kMatchers = {"ex_IsCommandThis", "ex_IsCommandCALL", "ex_IsCommandOPEN",
                                         "ex_IsCommandIF",   "ex_IsCommandSLIF", "ex_IsCommandLET"};

void loadLines(const std::string &dir, Vocab &v) {
  for (auto &r : readTsv(dir, "syntax-lines.tsv", 4)) {
    long long number, code;
    if (!toLong(r.cols[0], number) || !toLong(r.cols[2], code)) {
      fail(r.where, "bad number");
      continue;
    }
    Line l{static_cast<long>(number), static_cast<long>(code), r.cols[1], "ex_IsCommandThis", {}};
    if (number != static_cast<long long>(v.lines.size())) fail(r.where, "lines must be numbered 0, 1, 2, ...");
    auto it = v.ops.find(l.code);
    if (it == v.ops.end() || it->second.kind == "extop") fail(r.where, "line code is no command");
    else if (it->second.name != l.name) fail(r.where, "name " + l.name + " but code is " + it->second.name);
    std::istringstream ss(r.cols[3]);
    std::string tok;
    while (ss >> tok) {
      Item item;
      if (tok.size() > 2 && tok.front() == '[' && tok.back() == ']') {
        l.matcher = tok.substr(1, tok.size() - 2);
        if (!kMatchers.count(l.matcher)) fail(r.where, "unknown matcher " + l.matcher);
        continue;
      }
      if (tok == "NL") {
        item.type = "ITEM_CHAR";
        item.value = 10;
      } else if (tok.size() == 3 && tok.front() == '\'' && tok.back() == '\'') {
        item.type = "ITEM_CHAR";
        item.value = static_cast<unsigned char>(tok[1]);
      } else if (kItemNames.count(tok)) {
        item.type = kItemNames.at(tok);
      } else if (auto p = tok.find('('); p != std::string::npos && tok.back() == ')' && kKindItems.count(tok.substr(0, p))) {
        item.type = "ITEM_" + tok.substr(0, p);
        std::string kinds = tok.substr(p + 1, tok.size() - p - 2), k;
        std::istringstream ks(kinds);
        int n = 0;
        while (std::getline(ks, k, '/')) {
          auto o = v.opByName.find(k);
          if (o == v.opByName.end()) fail(r.where, "unknown construct kind " + k);
          else if (n < 3) item.kinds[n] = o->second;
          ++n;
        }
        if (n < 1 || n > 3) fail(r.where, "one to three construct kinds");
      } else {
        // A keyword or an operator symbol.
        item.type = "ITEM_KEYWORD";
        auto k = std::find_if(v.keywords.begin(), v.keywords.end(), [&](const Keyword &x) { return x.text == tok; });
        auto o = std::find_if(v.operators.begin(), v.operators.end(), [&](const Operator &x) { return x.written == tok; });
        if (k != v.keywords.end()) item.value = k->code;
        else if (o != v.operators.end() && !isAlnumText(tok)) item.value = o->code;
        else fail(r.where, "unknown item " + tok);
      }
      l.items.push_back(item);
    }
    if (l.items.size() > static_cast<size_t>(kMaxItems)) fail(r.where, "more than 14 items");
    v.lines.push_back(l);
  }
}

void loadImplemented(const std::vector<std::string> &files, Vocab &v) {
  std::map<std::string, std::string> where;
  for (auto &path : files) {
    std::ifstream in(path);
    if (!in) {
      fail(path, "cannot read");
      continue;
    }
    std::string line;
    int lineno = 0;
    while (std::getline(in, line)) {
      ++lineno;
      auto hash = line.find('#');
      if (hash != std::string::npos) line.erase(hash);
      std::istringstream ss(line);
      std::string name;
      while (ss >> name) {
        std::string at = path + ":" + std::to_string(lineno);
        auto o = v.opByName.find(name);
        if (o == v.opByName.end() || o->second > kOpLast) fail(at, name + " is no opcode");
        else if (where.count(name)) fail(at, name + " already listed at " + where[name]);
        else {
          where[name] = at;
          v.implemented.insert(name);
        }
      }
    }
  }
}

void expectCount(const std::string &what, size_t got, size_t want) {
  if (got != want) fail(what, "has " + std::to_string(got) + " entries, expected " + std::to_string(want));
}

// ---- output ----

const char *kBanner = "// Generated by vocabgen (syntax/gen/vocabgen.cc) from the tables in syntax/vocabulary; do not edit.\n";

std::string opcodesHeader(const Vocab &v) {
  std::ostringstream o;
  o << "/* Numeric codes of the language: pure keywords (KW_), opcodes and syntax-only codes (CMD_).\n"
       "   Generated by syntax/gen/vocabgen.cc from the tables in syntax/vocabulary; do not edit. Rebuild\n"
       "   it with `cmake --build <dir> --target vocab_headers` after changing the tables. The codes\n"
       "   are stored in built program files. */\n"
       "#ifndef ORVELA_OPCODES_H\n#define ORVELA_OPCODES_H\n\nenum {\n";
  for (auto &k : v.keywords)
    if (k.code <= kKeywordLast) o << "  KW_" << upper(k.text) << " = " << k.code << ",\n";
  o << "};\n\nenum {\n";
  for (auto &[code, op] : v.ops)
    o << "  CMD_" << op.name << " = " << code << "," << (op.kind == "op" ? "" : " /* " + op.kind + " */") << "\n";
  o << "};\n\n#endif\n";
  return o.str();
}

std::string itemText(const Item &it) {
  std::ostringstream o;
  o << "{" << it.type << ", " << it.value << ", {" << it.kinds[0] << ", " << it.kinds[1] << ", " << it.kinds[2] << "}}";
  return o.str();
}

std::string tablesSource(const Vocab &v) {
  std::ostringstream o;
  o << kBanner << "// The vocabulary tables: keyword and operator symbols, opcode names, operators, built-in\n"
       "// functions, predeclared constants and the statement syntax definitions.\n"
       "#include \"orvela/vocab.h\"\n\n";
  // Every code constant of the public header must agree with the tables.
  for (auto &k : v.keywords)
    if (k.code <= kKeywordLast) o << "static_assert(KW_" << upper(k.text) << " == " << k.code << ");\n";
  for (auto &[code, op] : v.ops) o << "static_assert(CMD_" << op.name << " == " << code << ");\n";
  o << "\n// The statement matchers, defined by the analyser.\nextern \"C\" {\n";
  for (auto &m : kMatchers)
    o << "__attribute__((visibility(\"default\"))) struct eNODE *" << m
      << "(struct AnalyserObject *pEx, const struct SyntaxLine *line, int *error);\n";
  o << "\n";

  o << "const VocabSymbol ASYMBOLS[] = {\n";
  for (auto &k : v.keywords) o << "    {" << cstr(k.text) << ", " << k.code << "},\n";
  o << "    {nullptr, 0}};\n\n";

  // Two-character symbols before the single ones; the single ones in the lexer's order.
  o << "const VocabSymbol NASYMBOLS[] = {\n";
  for (auto &op : v.operators)
    if (op.written.size() > 1 && !isAlnumText(op.written)) o << "    {" << cstr(op.written) << ", " << op.code << "},\n";
  for (auto &s : kSingleOrder)
    for (auto &op : v.operators)
      if (op.written == s) o << "    {" << cstr(op.written) << ", " << op.code << "},\n";
  o << "    {nullptr, 0}};\n\n";

  o << "const VocabSymbol CSYMBOLS[] = {\n";
  for (auto &[code, op] : v.ops) o << "    {" << cstr(op.name) << ", " << code << "},\n";
  o << "    {nullptr, 0}};\n\n";

  o << "const char *const COMMANDSYMBOLS[] = {\n";
  for (auto &[code, op] : v.ops)
    if (code <= kOpLast) o << "    " << cstr(op.name) << ", /* " << code << " */\n";
  o << "    nullptr};\n\n";

  o << "const int64_t UNARIES[] = {\n";
  for (auto &op : v.operators)
    if (op.unary) o << "    " << op.code << ", /* " << op.name << " */\n";
  o << "    0};\n\n";

  o << "const VocabBinary BINARIES[] = {\n";
  for (auto &op : v.operators)
    if (op.prec) o << "    {" << op.code << ", " << op.prec << "}, /* " << op.name << " */\n";
  o << "    {0, 0}};\n\n";

  o << "const VocabFunction INTERNALFUNCTIONS[] = {\n";
  for (auto &b : v.builtins)
    for (auto &t : b.texts) o << "    {" << b.code << ", " << b.min << ", " << b.max << "}, /* " << t << " */\n";
  o << "    {0, 0, 0}};\n\n";

  o << "const VocabConstant PREDLCONSTS[] = {\n";
  for (auto &c : v.constants) o << "    {" << cstr(c.name) << ", INT64_C(" << c.value << ")},\n";
  o << "    {nullptr, 0}};\n\n";

  o << "const SyntaxLine COMMANDS[] = {\n";
  for (auto &l : v.lines) {
    o << "    /* " << l.number << " */ {" << l.code << ", " << l.matcher << ", {";
    for (size_t i = 0; i < l.items.size(); ++i) o << (i ? ", " : "") << itemText(l.items[i]);
    o << "}},\n";
  }
  o << "    {0, nullptr, {}}};\n\n";

  o << "}  // extern \"C\"\n\n";
  o << "static const char *const kMatcherNames[] = {\n";
  for (auto &l : v.lines) o << "    " << cstr(l.matcher) << ",\n";
  o << "};\n\n";
  o << "extern \"C\" const char *vocab_MatcherName(const SyntaxLine *line) noexcept {\n"
       "  if (line < COMMANDS || line >= COMMANDS + VOCAB_COMMANDS_COUNT) return nullptr;\n"
       "  return kMatcherNames[line - COMMANDS];\n}\n\n";

  auto count = [&](const char *table, const char *macro) {
    o << "static_assert(sizeof(" << table << ") / sizeof(" << table << "[0]) == " << macro << " + 1);\n";
  };
  count("ASYMBOLS", "VOCAB_ASYMBOLS_COUNT");
  count("NASYMBOLS", "VOCAB_NASYMBOLS_COUNT");
  count("CSYMBOLS", "VOCAB_CSYMBOLS_COUNT");
  count("COMMANDSYMBOLS", "VOCAB_OPCODE_COUNT");
  count("UNARIES", "VOCAB_UNARIES_COUNT");
  count("BINARIES", "VOCAB_BINARIES_COUNT");
  count("INTERNALFUNCTIONS", "VOCAB_INTERNALFUNCTIONS_COUNT");
  count("PREDLCONSTS", "VOCAB_PREDLCONSTS_COUNT");
  count("COMMANDS", "VOCAB_COMMANDS_COUNT");
  o << "static_assert(sizeof(SyntaxLine) == 576);\n";
  return o.str();
}

std::string commandsHeader(const Vocab &v) {
  std::ostringstream o;
  o << kBanner
    << "// The command function of every opcode, COMMAND_ followed by the opcode name. A unit that\n"
       "// defines some of them lists their names in a *.commands file beside it; the others are\n"
       "// the not-implemented command.\n"
       "#ifndef ORVELA_SYNTAX_VOCAB_COMMANDS_H\n#define ORVELA_SYNTAX_VOCAB_COMMANDS_H\n\n"
       "#include \"orvela/vocab.h\"\n\n"
       "#ifdef __cplusplus\n#define VOCAB_NOEXCEPT noexcept\n#else\n#define VOCAB_NOEXCEPT\n#endif\n\n"
       "OV_BEGIN_DECLS\n\n";
  for (auto &[code, op] : v.ops)
    if (code <= kOpLast)
      o << "void COMMAND_" << op.name << "(struct ExecuteObject *pEo) VOCAB_NOEXCEPT;"
        << (v.implemented.count(op.name) ? "" : " /* not implemented */") << "\n";
  o << "\n/* 1 when a unit defines the command function of code (listed in a command list), 0 for\n"
       "   the generated not-implemented command and for codes that are no opcodes. */\n"
       "int vocab_CommandDefined(int64_t code);\n\nOV_END_DECLS\n\n#endif\n";
  return o.str();
}

std::string commandsSource(const Vocab &v) {
  std::ostringstream o;
  o << kBanner
    << "// The command function table and the not-implemented command of every opcode that no unit\n"
       "// defines.\n#include \"syntax/vocab_commands.h\"\n\n"
       "#if __has_include(\"orvela/execute.h\")\n#include \"orvela/execute.h\"\n#define VOCAB_HAVE_EXECUTOR 1\n#endif\n\n"
       "#include \"orvela/report.h\"\n\n"
       "namespace {\n"
       "// The not-implemented command (no unit or loaded module defines it): it raises the error and\n"
       "// has no mortals to release.\n"
       "inline void notImplemented([[maybe_unused]] struct ExecuteObject *pEo) noexcept {\n"
       "#ifdef VOCAB_HAVE_EXECUTOR\n  pEo->ErrorCode = OV_ERR_NOT_IMPLEMENTED;\n#endif\n}\n"
       "}  // namespace\n\n"
       "extern \"C\" {\n\n";
  for (auto &[code, op] : v.ops)
    if (code <= kOpLast && !v.implemented.count(op.name))
      o << "void COMMAND_" << op.name << "(struct ExecuteObject *pEo) noexcept { notImplemented(pEo); }\n";
  o << "\nconst CommandFunctionType CommandFunction[] = {\n";
  for (auto &[code, op] : v.ops)
    if (code <= kOpLast) o << "    COMMAND_" << op.name << ", /* " << code << " */\n";
  o << "    nullptr};\n\n"
       "CommandFunctionType vocab_CommandFunction(int64_t code) noexcept {\n"
       "  if (code < VOCAB_OPCODE_FIRST || code > VOCAB_OPCODE_LAST) return nullptr;\n"
       "  return CommandFunction[code - VOCAB_OPCODE_FIRST];\n}\n\n"
       "int vocab_CommandDefined(int64_t code) {\n"
       "  static const unsigned char defined[VOCAB_OPCODE_COUNT] = {";
  {
    int i = 0;
    for (auto &[code, op] : v.ops)
      if (code <= kOpLast) o << (i++ % 32 ? "" : "\n      ") << (v.implemented.count(op.name) ? 1 : 0) << ",";
  }
  o << "};\n"
       "  if (code < VOCAB_OPCODE_FIRST || code > VOCAB_OPCODE_LAST) return 0;\n"
       "  return defined[code - VOCAB_OPCODE_FIRST];\n}\n\n"
       "}  // extern \"C\"\n\n"
       "static_assert(sizeof(CommandFunction) / sizeof(CommandFunction[0]) == VOCAB_OPCODE_COUNT + 1);\n";
  return o.str();
}

bool writeFile(const std::string &path, const std::string &text) {
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary);
    out << text;
    if (!out) {
      fail(path, "cannot write");
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    fail(path, "cannot write");
    return false;
  }
  return true;
}

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool load(const std::string &dir, Vocab &v) {
  loadOpcodes(dir, v);
  loadKeywords(dir, v);
  loadBuiltins(dir, v);
  loadOperators(dir, v);
  loadConstants(dir, v);
  loadLines(dir, v);
  size_t ops = 0, syntax = 0, texts = 0, unary = 0, binary = 0, nonalpha = 0;
  for (auto &[code, op] : v.ops) (code <= kOpLast ? ops : syntax)++;
  for (auto &b : v.builtins) texts += b.texts.size();
  for (auto &op : v.operators) {
    unary += op.unary;
    binary += op.prec != 0;
    nonalpha += !isAlnumText(op.written);
  }
  expectCount("opcodes.tsv (opcodes)", ops, 525);
  expectCount("opcodes.tsv (syntax-only codes)", syntax, 11);
  expectCount("keywords.tsv", v.keywords.size(), 259);
  expectCount("builtins.tsv (codes)", v.builtins.size(), 146);
  expectCount("builtins.tsv (keyword texts)", texts, 173);
  expectCount("operators.tsv (unary)", unary, 261);
  expectCount("operators.tsv (binary)", binary, 275);
  expectCount("operators.tsv (symbols)", nonalpha, 271);
  expectCount("constants.tsv", v.constants.size(), 24);
  expectCount("syntax-lines.tsv", v.lines.size(), 131);
  return g_errors == 0;
}

}  // namespace

int main(int argc, char **argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "header" && argc == 4) {
    Vocab v;
    if (!load(argv[2], v)) return 1;
    return writeFile(argv[3], opcodesHeader(v)) ? 0 : 1;
  }
  if (mode == "tables" && argc >= 5) {
    Vocab v;
    if (!load(argv[2], v)) return 1;
    loadImplemented(std::vector<std::string>(argv + 5, argv + argc), v);
    if (g_errors) return 1;
    std::string out = argv[3];
    if (readFile(argv[4]) != opcodesHeader(v)) {
      fail(argv[4], "is out of date with the vocabulary tables; run `cmake --build <dir> --target vocab_headers`");
      return 1;
    }
    bool ok = writeFile(out + "/vocab_tables.cpp", tablesSource(v)) &&
              writeFile(out + "/vocab_commands.h", commandsHeader(v)) &&
              writeFile(out + "/vocab_commands.cpp", commandsSource(v));
    return ok ? 0 : 1;
  }
  std::cerr << "usage: vocabgen tables <vocabulary-dir> <out-dir> <opcodes.h> [command lists...]\n"
               "       vocabgen header <vocabulary-dir> <opcodes.h>\n";
  return 2;
}
