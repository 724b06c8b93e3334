// Text configuration: the list reader, the compiler from text to the node tree, and the two dumps
// of a tree back to text (the readable one that compiles back to the same tree, and the
// one-line-per-node debugging one).
//
// Every walk here runs on an explicit stack, so neither a deeply nested text nor a deep tree can
// exhaust the machine stack.
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "orvela/config.h"

namespace {

// ---- list cells ---------------------------------------------------------------------------------

// Cell 0 is the absent cell: the empty list and nil.
enum CellKind : uint8_t { kPair = 1, kReal = 2, kInteger = 3, kString = 4, kSymbol = 5 };

struct Cell {
  uint8_t kind = 0;
  size_t a = 0;  // pair: first element; string/symbol: offset in the text pool
  size_t b = 0;  // pair: rest of the list; string/symbol: length
  int64_t integer = 0;
  double real = 0;
};

struct Lists {
  std::vector<Cell> cells = std::vector<Cell>(1);
  std::string pool;  // bytes of strings and symbols

  size_t add(const Cell &c) {
    cells.push_back(c);
    return cells.size() - 1;
  }
  const Cell &operator[](size_t i) const { return cells[i]; }
  Cell &operator[](size_t i) { return cells[i]; }
  const char *bytes(size_t i) const { return pool.data() + cells[i].a; }
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\r' || c == '\n'; }
bool isDelimiter(char c) { return isSpace(c) || c == '(' || c == ')' || c == ';' || c == '"'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSymbolChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c != '\0' && std::strchr("!$%&*-+./0123456789:<=>?@[]^_{}~", c));
}

// Reads the text syntax into list cells.
class ListReader {
 public:
  ListReader(const std::string &text, Lists &lists) : s_(text), l_(lists) {}

  // The top-level list, up to a ")" at the top level or the end of the text, which also closes
  // any list still open.
  size_t readAll() {
    struct Open {
      size_t head = 0, tail = 0;
    };
    std::vector<Open> open(1);
    for (;;) {
      skipBlank();
      if (pos_ >= s_.size()) break;
      char c = s_[pos_];
      if (c == '(') {
        pos_++;
        open.emplace_back();
        continue;
      }
      if (c == ')') {
        pos_++;
        if (open.size() == 1) break;
        size_t list = open.back().head;
        open.pop_back();
        append(open.back(), list);
        continue;
      }
      size_t item = readAtom();
      append(open.back(), item);
    }
    while (open.size() > 1) {
      size_t list = open.back().head;
      open.pop_back();
      append(open.back(), list);
    }
    return open[0].head;
  }

 private:
  template <class Open>
  void append(Open &o, size_t item) {
    Cell pair;
    pair.kind = kPair;
    pair.a = item;
    size_t p = l_.add(pair);
    if (o.tail)
      l_[o.tail].b = p;
    else
      o.head = p;
    o.tail = p;
  }

  void skipBlank() {
    while (pos_ < s_.size()) {
      if (isSpace(s_[pos_])) {
        pos_++;
      } else if (s_[pos_] == ';') {
        while (pos_ < s_.size() && s_[pos_] != '\n') pos_++;
      } else {
        break;
      }
    }
  }

  size_t text(uint8_t kind, const std::string &bytes) {
    Cell c;
    c.kind = kind;
    c.a = l_.pool.size();
    c.b = bytes.size();
    l_.pool += bytes;
    return l_.add(c);
  }

  size_t readAtom() {
    if (s_[pos_] == '"') return readString();
    size_t start = pos_;
    while (pos_ < s_.size() && !isDelimiter(s_[pos_])) pos_++;
    std::string tok = s_.substr(start, pos_ - start);
    char first = tok[0];
    if (isDigit(first) || first == '+' || first == '-') return number(tok);
    for (char c : tok)
      if (!isSymbolChar(c)) return 0;  // a malformed atom is the empty list
    if (tok == "nil" || tok == "NIL") return 0;
    return text(kSymbol, tok);
  }

  // Optional sign, digits, optional "." and fraction, optional "E", sign and digits; anything
  // else in the token (a lower-case "e", a second point) makes it the empty list.
  size_t number(const std::string &tok) {
    size_t i = 0, n = tok.size();
    if (tok[i] == '+' || tok[i] == '-') i++;
    size_t digits = i;
    while (i < n && isDigit(tok[i])) i++;
    if (i == digits) return 0;
    bool real = false;
    if (i < n && tok[i] == '.') {
      real = true;
      i++;
      while (i < n && isDigit(tok[i])) i++;
    }
    if (i < n && tok[i] == 'E') {
      real = true;
      i++;
      if (i < n && (tok[i] == '+' || tok[i] == '-')) i++;
      size_t exp = i;
      while (i < n && isDigit(tok[i])) i++;
      if (i == exp) return 0;
    }
    if (i != n) return 0;
    Cell c;
    if (real) {
      c.kind = kReal;
      c.real = std::strtod(tok.c_str(), nullptr);
    } else {
      c.kind = kInteger;
      errno = 0;
      c.integer = std::strtoll(tok.c_str(), nullptr, 10);  // exact; saturates beyond 64 bits
    }
    return l_.add(c);
  }

  // "..." on one line, or """...""" over any number of lines; \t \n \r and \<any> escapes.
  size_t readString() {
    bool triple = s_.compare(pos_, 3, "\"\"\"") == 0;
    pos_ += triple ? 3 : 1;
    std::string out;
    for (;;) {
      if (pos_ >= s_.size()) return 0;  // unterminated
      char c = s_[pos_];
      if (c == '\\') {
        if (++pos_ >= s_.size()) return 0;
        char e = s_[pos_++];
        out += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
        continue;
      }
      if (triple) {
        if (s_.compare(pos_, 3, "\"\"\"") == 0) {
          pos_ += 3;
          break;
        }
      } else {
        if (c == '"') {
          pos_++;
          break;
        }
        if (c == '\n' || c == '\r') return 0;  // a one-line string may not cross a line end
      }
      out += c;
      pos_++;
    }
    return text(kString, out);
  }

  const std::string &s_;
  Lists &l_;
  size_t pos_ = 0;
};

// Writes a list (or an atom) in list notation, breaking lines near 70 columns; for diagnostics.
void printCells(FILE *f, const Lists &l, size_t cell, bool isList) {
  size_t column = 0;
  bool opened = false;  // no space after "(" or before ")"
  auto put = [&](const std::string &tok) {
    if (column && column + tok.size() + 1 > 70) {
      std::fputc('\n', f);
      column = 0;
    } else if (column && !opened && tok != ")") {
      std::fputc(' ', f);
      column++;
    }
    std::fputs(tok.c_str(), f);
    column += tok.size();
    opened = tok == "(";
  };
  auto atom = [&](size_t c) {
    if (!c) return std::string("()");
    char buf[64];
    switch (l[c].kind) {
      case kInteger:
        std::snprintf(buf, sizeof buf, "%" PRId64, l[c].integer);
        return std::string(buf);
      case kReal:
        std::snprintf(buf, sizeof buf, "%f", l[c].real);
        return std::string(buf);
      case kSymbol:
        return std::string(l.bytes(c), l[c].b);
      default: {
        std::string s = "\"";
        for (size_t i = 0; i < l[c].b; i++) {
          char ch = l.bytes(c)[i];
          if (ch == '"' || ch == '\\') s += '\\';
          s += ch;
        }
        return s + "\"";
      }
    }
  };
  if (!isList && (cell == 0 || l[cell].kind != kPair)) {
    put(atom(cell));
    std::fputc('\n', f);
    return;
  }
  std::vector<size_t> stack{cell};
  put("(");
  while (!stack.empty()) {
    size_t p = stack.back();
    if (!p) {
      stack.pop_back();
      put(")");
      continue;
    }
    stack.back() = l[p].b;
    size_t item = l[p].a;
    if (item && l[item].kind == kPair) {
      put("(");
      stack.push_back(item);
    } else {
      put(atom(item));
    }
  }
  std::fputc('\n', f);
}

// ---- compiling ----------------------------------------------------------------------------------

// Removes, in every list at every depth, the pairs whose value is the empty list or missing. A
// list is pruned before the later pairs of its parent; a list emptied here stays as a value.
void prune(Lists &l, size_t &head) {
  std::vector<size_t *> stack{&head};
  while (!stack.empty()) {
    size_t *ref = stack.back();
    size_t keyPair = *ref;
    if (!keyPair) {
      stack.pop_back();
      continue;
    }
    size_t valuePair = l[keyPair].b;
    if (!valuePair) {  // a key with no value ends the list
      *ref = 0;
      stack.pop_back();
      continue;
    }
    size_t value = l[valuePair].a;
    if (!value) {
      *ref = l[valuePair].b;
      continue;
    }
    stack.back() = &l[valuePair].b;
    if (l[value].kind == kPair) stack.push_back(&l[valuePair].a);
  }
}

// Frees the arrays of a half-built tree unless the build completes.
struct TreeGuard {
  CompiledConfig *pCT;
  ConfigNode *nodes = nullptr;
  char *strings = nullptr;
  ~TreeGuard() {
    if (nodes) pCT->ConfigFree(nodes, pCT->AllocatorData);
    if (strings) pCT->ConfigFree(strings, pCT->AllocatorData);
  }
};

// Walks the pairs depth first. Without [nodes] it counts nodes and string bytes and checks the
// syntax; with them it lays out the tree: a branch's children right after it, keys and values in
// the string area in the order they are met.
int walk(const Lists &l, size_t head, uint64_t &nodeCount, uint64_t &stringsSize, ConfigNode *nodes, char *strings) {
  struct Frame {
    size_t pair;
    CFT_NODE prev;
  };
  std::vector<Frame> stack{{head, 0}};
  uint64_t built = 0, used = 0;
  auto store = [&](size_t cell) {
    uint64_t at = used;
    if (strings) {
      std::memcpy(strings + used, l.bytes(cell), l[cell].b);
      strings[used + l[cell].b] = '\0';
    }
    used += l[cell].b + 1;
    return at;
  };
  while (!stack.empty()) {
    Frame &f = stack.back();
    if (!f.pair) {
      stack.pop_back();
      continue;
    }
    size_t keyPair = f.pair, valuePair = l[keyPair].b;
    size_t key = l[keyPair].a, value = l[valuePair].a;
    f.pair = l[valuePair].b;
    if (!key || l[key].kind != kSymbol) {
      if (GlobalDebugDisplayFlag) {
        std::fputs("The node should have been a symbol.\n", stderr);
        printCells(stderr, l, keyPair, true);
      }
      return CFT_ERROR_SYNTAX;
    }
    if (!value) {
      if (GlobalDebugDisplayFlag) {
        std::fputs("The node should have been an integer, float or integer.\n", stderr);
        printCells(stderr, l, value, false);
        std::fputs("This is the value of the symbol ", stderr);
        printCells(stderr, l, keyPair, true);
      }
      return CFT_ERROR_SYNTAX;
    }
    CFT_NODE node = ++built;
    ConfigNode *n = nodes ? &nodes[node - 1] : nullptr;
    if (n && f.prev) nodes[f.prev - 1].NextNode = node;
    f.prev = node;
    uint64_t keyOffset = store(key);
    if (n) n->KeyOffset = keyOffset;
    switch (l[value].kind) {
      case kPair:
        if (n) {
          n->NodeFlags = CFT_NODE_BRANCH;
          n->NodeValue.Child = node + 1;
        }
        stack.push_back({value, 0});  // f is not used after this
        break;
      case kString:
      case kSymbol: {
        uint64_t at = store(value);
        if (n) {
          n->NodeFlags = CFT_NODE_STRING;
          n->NodeValue.String = at;
        }
        break;
      }
      case kInteger:
        if (n) {
          n->NodeFlags = CFT_NODE_INTEGER;
          n->NodeValue.Integer = l[value].integer;
        }
        break;
      default:
        if (n) {
          n->NodeFlags = CFT_NODE_REAL;
          n->NodeValue.Real = l[value].real;
        }
        break;
    }
  }
  nodeCount = built;
  stringsSize = used;
  return CFT_ERROR_SUCCESS;
}

int compile(CompiledConfig *pCT, const char *file_name) {
  FILE *f = std::fopen(file_name, "rb");
  if (!f) return CFT_ERROR_FILE;
  std::string text;
  char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  bool failed = std::ferror(f) != 0;  // a directory opens, but cannot be read
  std::fclose(f);
  if (failed) return CFT_ERROR_FILE;

  Lists lists;
  size_t head = ListReader(text, lists).readAll();
  text.clear();
  prune(lists, head);
  uint64_t count = 0, size = 0;
  if (int r = walk(lists, head, count, size, nullptr, nullptr)) return r;
  if (count == 0) return CFT_ERROR_EMPTY;
  if (count > SIZE_MAX / sizeof(ConfigNode)) return CFT_ERROR_MEMORY;

  TreeGuard tree{pCT};
  tree.nodes = static_cast<ConfigNode *>(pCT->ConfigAlloc(count * sizeof(ConfigNode), pCT->AllocatorData));
  if (!tree.nodes) return CFT_ERROR_MEMORY;
  tree.strings = static_cast<char *>(pCT->ConfigAlloc(size, pCT->AllocatorData));
  if (!tree.strings) return CFT_ERROR_MEMORY;
  std::memset(tree.nodes, 0, count * sizeof(ConfigNode));
  walk(lists, head, count, size, tree.nodes, tree.strings);
  pCT->Nodes = tree.nodes;
  pCT->NodeCount = count;
  pCT->Strings = tree.strings;
  pCT->StringsSize = size;
  tree.nodes = nullptr;
  tree.strings = nullptr;
  return CFT_ERROR_SUCCESS;
}

// ---- dumping ------------------------------------------------------------------------------------

// The output of a dump: the standard streams for "STDOUT" and "STDERR", else a created file.
class Output {
 public:
  explicit Output(const char *name) {
    if (!name) return;
    if (std::strcmp(name, "STDOUT") == 0)
      f_ = stdout;
    else if (std::strcmp(name, "STDERR") == 0)
      f_ = stderr;
    else
      f_ = std::fopen(name, "wb"), own_ = f_ != nullptr;
  }
  Output(const Output &) = delete;
  Output &operator=(const Output &) = delete;
  FILE *get() const { return f_; }
  // 0 when everything reached the output, 1 otherwise.
  int finish() {
    bool ok = f_ && !std::ferror(f_);
    if (own_) ok = std::fclose(f_) == 0 && ok;
    else if (f_) ok = std::fflush(f_) == 0 && ok;
    f_ = nullptr;
    own_ = false;
    return ok ? CFT_ERROR_SUCCESS : CFT_ERROR_FILE;
  }
  ~Output() {
    if (own_) std::fclose(f_);
  }

 private:
  FILE *f_ = nullptr;
  bool own_ = false;
};

bool hasTree(const CompiledConfig *pCT) { return pCT && pCT->Nodes && pCT->NodeCount; }

const ConfigNode *nodeAt(const CompiledConfig *pCT, CFT_NODE i) {
  return hasTree(pCT) && i && i <= pCT->NodeCount ? &pCT->Nodes[i - 1] : nullptr;
}

const char *stringAt(const CompiledConfig *pCT, uint64_t offset) {
  return pCT->Strings && offset < pCT->StringsSize ? pCT->Strings + offset : "";
}

// A real as a number the compiler reads back as the same real: six decimals when they say it
// exactly, else the fewest digits that do, with a point and an exponent (so that it stays a
// real); the infinities as an exponent too large for any real, which the compiler reads as
// them. The compiler makes no NaN and the loader refuses one, so no tree holds a NaN.
std::string realText(double v) {
  if (std::isinf(v)) return v < 0 ? "-1E999" : "1E999";
  auto same = [v](const char *text) {
    double back = std::strtod(text, nullptr);
    return back == v && std::signbit(back) == std::signbit(v);
  };
  char buf[400];
  std::snprintf(buf, sizeof buf, "%f", v);
  for (int digits = 1; digits <= 17 && !same(buf); digits++) std::snprintf(buf, sizeof buf, "%.*E", digits, v);
  return buf;
}

void writeQuoted(FILE *f, const char *s) {
  const char *quote = std::strpbrk(s, "\n\r") ? "\"\"\"" : "\"";
  std::fputs(quote, f);
  for (; *s; s++) {
    if (*s == '"' || *s == '\\') std::fputc('\\', f);
    std::fputc(*s, f);
  }
  std::fputs(quote, f);
}

void dump(FILE *f, const CompiledConfig *pCT) {
  struct Frame {
    CFT_NODE node;
    int indent;
  };
  std::vector<Frame> stack;
  if (hasTree(pCT)) stack.push_back({1, 0});
  uint64_t visits = 0;  // no node is written twice, whatever the links say
  while (!stack.empty()) {
    Frame &fr = stack.back();
    const ConfigNode *n = visits < pCT->NodeCount ? nodeAt(pCT, fr.node) : nullptr;
    if (!n) {
      int indent = fr.indent;
      stack.pop_back();
      if (!stack.empty()) std::fprintf(f, "%*s )\n", indent - 2, "");
      continue;
    }
    visits++;
    fr.node = n->NextNode;
    const int indent = fr.indent;
    const char *key = stringAt(pCT, n->KeyOffset);
    if (n->NodeFlags & 1) {
      std::fprintf(f, "%*s%s (\n", indent, "", key);
      stack.push_back({n->NodeValue.Child, indent + 2});
    } else if (n->NodeFlags == CFT_NODE_STRING) {
      std::fprintf(f, "%*s%s ", indent, "", key);
      writeQuoted(f, stringAt(pCT, n->NodeValue.String));
      std::fputc('\n', f);
    } else if (n->NodeFlags == CFT_NODE_INTEGER) {
      std::fprintf(f, "%*s%s %" PRId64 "\n", indent, "", key, n->NodeValue.Integer);
    } else if (n->NodeFlags == CFT_NODE_REAL) {
      std::fprintf(f, "%*s%s %s\n", indent, "", key, realText(n->NodeValue.Real).c_str());
    }
  }
}

}  // namespace

int cft_ReadTextConfig(CompiledConfig *pCT, const char *file_name) noexcept {
  if (!pCT || !file_name) return CFT_ERROR_FILE;
  cft_DropConfig(pCT);
  try {
    return compile(pCT, file_name);
  } catch (const std::bad_alloc &) {
    return CFT_ERROR_MEMORY;
  } catch (const std::length_error &) {
    return CFT_ERROR_MEMORY;
  }
}

int cft_DumpConfig(const CompiledConfig *pCT, const char *file_name) noexcept {
  Output out(file_name);
  if (!out.get()) return CFT_ERROR_FILE;
  try {
    dump(out.get(), pCT);
  } catch (const std::bad_alloc &) {
    out.finish();
    return CFT_ERROR_MEMORY;
  }
  return out.finish();
}

int cft_DumbConfig(const CompiledConfig *pCT, const char *file_name) noexcept {
  Output out(file_name);
  FILE *f = out.get();
  if (!f) return CFT_ERROR_FILE;
  for (uint64_t j = 1; hasTree(pCT) && j <= pCT->NodeCount; j++) {
    const ConfigNode &n = pCT->Nodes[j - 1];
    std::fprintf(f, "Node %" PRIu64 ":(%s)", j, stringAt(pCT, n.KeyOffset));
    switch (n.NodeFlags) {
      case CFT_NODE_BRANCH:
        std::fprintf(f, " BRANCH %" PRIu64, n.NodeValue.Child);
        break;
      case CFT_NODE_STRING:
        std::fprintf(f, " \"%s\"", stringAt(pCT, n.NodeValue.String));
        break;
      case CFT_NODE_INTEGER:
        std::fprintf(f, " %" PRId64, n.NodeValue.Integer);
        break;
      case CFT_NODE_REAL:
        std::fprintf(f, " %lf", n.NodeValue.Real);
        break;
      default:
        std::fprintf(f, "Unknown node type: %d", n.NodeFlags);
        break;
    }
    std::fprintf(f, " NEXT->%" PRIu64 "\n", n.NextNode);
  }
  return out.finish();
}
