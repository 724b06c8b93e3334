// Lexical analyser: the lexeme list of a program, the comment, skip and continuation passes, and
// the iteration interface of the syntax analyser.
#include "orvela/lexer.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "front/front_report.h"
#include "orvela/reader.h"
#include "orvela/report.h"

namespace {

constexpr int64_t kBufferStep = 1024;
constexpr int64_t kDefaultOptions = LEX_OPTION_NUMERIC_ESCAPE | LEX_OPTION_OCTAL_ESCAPE | LEX_OPTION_HEX_ESCAPE;
constexpr double kMaxExponent = 100000.0;              // beyond it every power of ten is 0 or infinite

const char kSymbolStart[] = "QWERTZUIOPASDFGHJKLYXCVBNMqwertzuiopasdfghjklyxcvbnm_:$";
const char kSymbolChars[] = "QWERTZUIOPASDFGHJKLYXCVBNMqwertzuiopasdfghjklyxcvbnm_1234567890:$";
const char kSymbolEnd[] = "QWERTZUIOPASDFGHJKLYXCVBNMqwertzuiopasdfghjklyxcvbnm_1234567890$";
const char kStringStart[] = "\"";
const char kWhiteSpace[] = " \t\r";
const char kEscapes[] = "\\n\nt\tr\r\"\"''";
const char kHexDigits[] = "0123456789ABCDEFabcdef";
const char kBaseDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

char kNoFile[] = "No-File";
char kEmpty[] = "";
const char kInternalError[] = "INTERNAL ERROR";

char *noFileName(void *) { return kNoFile; }
int64_t noLineNumber(void *) { return 0; }

// Membership of a character in a set; the end of input and the zero byte belong to no set.
bool in(const char *set, int c) {
  return set && c != -1 && c != 0 && std::strchr(set, static_cast<char>(c)) != nullptr;
}

int digitValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return 99;
}

// The powers of ten of real literals, by repeated squaring.
double powerOfTen(uint64_t n) {
  double p = 1.0, f = 10.0;
  for (; n; n >>= 1) {
    if (n & 1) p *= f;
    f *= f;
  }
  return p;
}

// A character class as a 256-bit set, made from the zero-terminated text of its members. It
// holds the text it was made from, so a lexer whose class is replaced gets the new set.
class CharSet {
 public:
  bool has(const char *set, int c) {
    if (set != text_) build(set);
    if (c == -1 || c == 0) return false;
    const auto b = static_cast<unsigned char>(c);
    return (bits_[b >> 6] >> (b & 63)) & 1;
  }

 private:
  void build(const char *set) {
    text_ = set;
    for (uint64_t &w : bits_) w = 0;
    for (const char *p = set; p && *p; p++) {
      const auto b = static_cast<unsigned char>(*p);
      bits_[b >> 6] |= uint64_t{1} << (b & 63);
    }
  }

  const char *text_ = nullptr;
  uint64_t bits_[4] = {0, 0, 0, 0};
};

// Letters fold as stricmp folds them.
unsigned char foldByte(unsigned char c) {
  return std::isupper(c) ? static_cast<unsigned char>(std::tolower(c)) : c;
}

uint32_t foldedHash(const char *s, int64_t n) {
  uint32_t h = 2166136261u;
  for (int64_t i = 0; i < n; i++) h = (h ^ foldByte(static_cast<unsigned char>(s[i]))) * 16777619u;
  return h;
}

// One reading: the character source with its push-back stack, and the list being built.
class Reading {
 public:
  explicit Reading(Lexer *lx) : lx_(lx) {}
  ~Reading();
  Reading(const Reading &) = delete;
  Reading &operator=(const Reading &) = delete;

  int run();

 private:
  int get();
  bool push(int c);
  void report(int code, const char *extra, char *file, int64_t line);
  bool store(int64_t &n, int c);
  Lexeme *append(int type);
  int phase(int64_t number);
  int escape(int64_t &n);
  int name(int c, bool &retry, int &nextc);
  int string(int q);
  int integer(uint64_t base, const char *digits, int c);
  int hexNumber();
  int number(int c);
  int symbol(int c);
  const VocabSymbol *keyword(const char *text, int64_t n);
  bool indexKeywords();
  bool indexOperators();
  void dropIndexes();

  Lexer *lx_;
  int *stack_ = nullptr;
  int64_t depth_ = 0;
  int64_t capacity_ = 0;
  Lexeme **tail_ = nullptr;
  Lexeme **last_ = nullptr;  // link that holds the newest lexeme
  char *file_ = kNoFile;     // position of the lexeme being made
  int64_t line_ = 0;
  bool growFailed_ = false;  // the buffer could not grow for the current string

  CharSet start_, chars_, end_, quotes_, blanks_;

  // Keywords by the hash of their case-folded text: chains of table positions, each in table
  // order, so the first entry that compares equal is the one the plain scan finds.
  const VocabSymbol *keywordsOf_ = nullptr;  // the table indexed, none before the first name
  uint32_t keywordMask_ = 0;
  int32_t *keywordHeads_ = nullptr;
  int32_t *keywordNext_ = nullptr;
  bool keywordScan_ = false;  // no room for the index: the table is scanned

  // Operators by their first byte, in table order, with their lengths.
  struct Operator {
    const char *name;
    int64_t length;
    int64_t code;
  };
  const VocabSymbol *operatorsOf_ = nullptr;
  int32_t operatorFirst_[257] = {};  // entries of byte b are operators_[first[b] .. first[b+1])
  Operator *operators_ = nullptr;
  bool operatorScan_ = false;
};

Reading::~Reading() {
  if (stack_) lx_->FreeFunction(stack_, lx_->Segment);
  dropIndexes();
}

void Reading::dropIndexes() {
  for (void *p : {static_cast<void *>(keywordHeads_), static_cast<void *>(keywordNext_),
                  static_cast<void *>(operators_)})
    if (p) lx_->FreeFunction(p, lx_->Segment);
  keywordHeads_ = keywordNext_ = nullptr;
  operators_ = nullptr;
  keywordsOf_ = operatorsOf_ = nullptr;
}

// Builds the keyword index of the lexer's table; false when there is no room for it.
bool Reading::indexKeywords() {
  const VocabSymbol *table = lx_->KeywordTable;
  if (keywordHeads_) lx_->FreeFunction(keywordHeads_, lx_->Segment);
  if (keywordNext_) lx_->FreeFunction(keywordNext_, lx_->Segment);
  keywordHeads_ = keywordNext_ = nullptr;
  keywordsOf_ = table;
  keywordScan_ = true;
  size_t count = 0;
  while (table[count].Name) count++;
  if (count == 0 || count > INT32_MAX / 4) return false;
  size_t buckets = 64;
  while (buckets < 2 * count) buckets *= 2;
  keywordHeads_ = static_cast<int32_t *>(lx_->AllocFunction(buckets * sizeof(int32_t), lx_->Segment));
  keywordNext_ = static_cast<int32_t *>(lx_->AllocFunction(count * sizeof(int32_t), lx_->Segment));
  if (!keywordHeads_ || !keywordNext_) return false;
  keywordMask_ = static_cast<uint32_t>(buckets - 1);
  for (size_t b = 0; b < buckets; b++) keywordHeads_[b] = -1;
  for (size_t i = count; i-- > 0;) {  // from the end, so that each chain runs in table order
    const char *name = table[i].Name;
    const uint32_t b = foldedHash(name, static_cast<int64_t>(std::strlen(name))) & keywordMask_;
    keywordNext_[i] = keywordHeads_[b];
    keywordHeads_[b] = static_cast<int32_t>(i);
  }
  keywordScan_ = false;
  return true;
}

// The first keyword of the table that equals the [n] bytes of [text], with or without letter
// case as the options say; none when the text is a plain name.
const VocabSymbol *Reading::keyword(const char *text, int64_t n) {
  const VocabSymbol *table = lx_->KeywordTable;
  if (!table) return nullptr;
  const bool exact = (lx_->Options & LEX_OPTION_CASE_KEYWORDS) != 0;
  if (table != keywordsOf_) indexKeywords();
  if (keywordScan_) {
    for (const VocabSymbol *t = table; t->Name; t++)
      if ((exact ? std::strcmp(t->Name, text) : stricmp(t->Name, text)) == 0) return t;
    return nullptr;
  }
  for (int32_t i = keywordHeads_[foldedHash(text, n) & keywordMask_]; i >= 0; i = keywordNext_[i])
    if ((exact ? std::strcmp(table[i].Name, text) : stricmp(table[i].Name, text)) == 0) return &table[i];
  return nullptr;
}

// Builds the operator index of the lexer's table; false when there is no room for it.
bool Reading::indexOperators() {
  const VocabSymbol *table = lx_->OperatorTable;
  if (operators_) lx_->FreeFunction(operators_, lx_->Segment);
  operators_ = nullptr;
  operatorsOf_ = table;
  operatorScan_ = true;
  int32_t count[256] = {};
  size_t total = 0;
  for (const VocabSymbol *t = table; t->Name; t++)
    if (t->Name[0]) {
      count[static_cast<unsigned char>(t->Name[0])]++;
      if (++total > INT32_MAX / 4) return false;
    }
  if (total == 0) total = 1;
  operators_ = static_cast<Operator *>(lx_->AllocFunction(total * sizeof(Operator), lx_->Segment));
  if (!operators_) return false;
  operatorFirst_[0] = 0;
  for (int b = 0; b < 256; b++) operatorFirst_[b + 1] = operatorFirst_[b] + count[b];
  int32_t fill[256];
  std::memcpy(fill, operatorFirst_, sizeof fill);
  for (const VocabSymbol *t = table; t->Name; t++)
    if (t->Name[0])
      operators_[fill[static_cast<unsigned char>(t->Name[0])]++] = {t->Name, static_cast<int64_t>(std::strlen(t->Name)),
                                                                     t->Code};
  operatorScan_ = false;
  return true;
}

int Reading::get() {
  if (depth_ > 0) return stack_[--depth_];
  if (!lx_->NextCharacter) return -1;
  return lx_->NextCharacter(lx_->Input);
}

// The stack starts with room for BufferSize characters and grows when a long run of colons
// after a name needs more.
bool Reading::push(int c) {
  if (c == -1) return true;  // the end of input reads again as the end
  if (depth_ == capacity_) {
    int64_t cap = capacity_ ? capacity_ * 2 : 1024;
    auto *p = static_cast<int *>(lx_->AllocFunction(static_cast<size_t>(cap) * sizeof(int), lx_->Segment));
    if (!p) return false;
    if (stack_) {
      std::memcpy(p, stack_, static_cast<size_t>(depth_) * sizeof(int));
      lx_->FreeFunction(stack_, lx_->Segment);
    }
    stack_ = p;
    capacity_ = cap;
  }
  stack_[depth_++] = c;
  return true;
}

void Reading::report(int code, const char *extra, char *file, int64_t line) {
  front_ReportError(lx_, file, line, code, extra);
}

// Stores one byte of a string at Buffer[n], keeping room for the terminating zero. A failed
// growth drops the byte; it is reported once per string, not for every byte dropped.
bool Reading::store(int64_t &n, int c) {
  if (n + 1 >= lx_->BufferSize) {
    if (growFailed_) return false;
    int64_t size = lx_->BufferSize + kBufferStep;
    char *p = static_cast<char *>(lx_->AllocFunction(static_cast<size_t>(size), lx_->Segment));
    if (!p) {
      growFailed_ = true;
      lx_->Buffer[n] = 0;
      char *file = lx_->CurrentFileName ? lx_->CurrentFileName(lx_->Input) : kNoFile;
      int64_t line = lx_->CurrentLineNumber ? lx_->CurrentLineNumber(lx_->Input) : 0;
      report(OV_ERR_NO_MEMORY, lx_->Buffer, file, line);
      return false;
    }
    std::memcpy(p, lx_->Buffer, static_cast<size_t>(n));
    lx_->FreeFunction(lx_->Buffer, lx_->Segment);
    lx_->Buffer = p;
    lx_->BufferSize = size;
  }
  lx_->Buffer[n++] = static_cast<char>(c);
  return true;
}

Lexeme *Reading::append(int type) {
  auto *l = static_cast<Lexeme *>(lx_->AllocFunction(sizeof(Lexeme), lx_->Segment));
  if (!l) return nullptr;
  std::memset(l, 0, sizeof *l);
  l->Type = type;
  l->FileName = file_;
  l->LineNumber = line_;
  *tail_ = l;
  last_ = tail_;
  tail_ = &l->Next;
  return l;
}

// Hands the newest lexeme's link to the preprocessors; appending goes on after whatever the
// link then holds.
int Reading::phase(int64_t number) {
  PreprocessorList *pre = lx_->Preprocessors;
  if (!pre || pre->PreprocessorCount == 0) return 0;
  int rc = ipreproc_Process(pre, number, last_);
  tail_ = last_;
  while (*tail_) tail_ = &(*tail_)->Next;
  return rc;
}

// One escape after the escape character. Stores its byte (a failed growth drops it, as store
// does) and returns the character to examine next.
int Reading::escape(int64_t &n) {
  int e = get();
  const int64_t opt = lx_->Options;
  if (e == -1) return -1;
  int base = 0;
  bool hex = false;
  if (opt & LEX_OPTION_NUMERIC_ESCAPE) {
    if (e >= '0' && e <= '9') {
      base = (e == '0' && (opt & LEX_OPTION_OCTAL_ESCAPE)) ? 8 : 10;
    } else if (e == 'x' && (opt & LEX_OPTION_HEX_ESCAPE)) {
      base = 16;
      hex = true;
      e = get();
    }
  }
  if (base) {
    unsigned value = 0;
    for (;;) {
      int d;
      if (e >= '0' && e <= '9') d = e - '0';
      else if (hex && e >= 'A' && e <= 'F') d = e - 'A' + 10;
      else if (hex && e >= 'a' && e <= 'f') d = e - 'a' + 10;
      else break;
      value = (value * static_cast<unsigned>(base) + static_cast<unsigned>(d)) & 0xFFu;
      e = get();
    }
    store(n, static_cast<int>(value));
    return e;
  }
  int byte = e;
  const char *t = lx_->EscapeTable;
  if (t && t[0]) {
    for (const char *p = t + 1; p[0] && p[1]; p += 2)
      if (static_cast<char>(e) == p[0]) {
        byte = static_cast<unsigned char>(p[1]);
        break;
      }
  }
  store(n, byte);
  return get();
}

// A name or keyword starting with [c]. When nothing is left of it after the trailing colons,
// sets [retry] and gives in [nextc] the character to classify instead.
int Reading::name(int c, bool &retry, int &nextc) {
  char *buf = lx_->Buffer;
  const int64_t limit = lx_->BufferSize - 1;
  int64_t n = 0;
  bool cut = false;
  do {
    buf[n++] = static_cast<char>(c);
    c = get();
    if (n >= limit) {
      cut = true;
      while (chars_.has(lx_->SymbolCharacters, c)) c = get();
      break;
    }
  } while (chars_.has(lx_->SymbolCharacters, c));
  buf[n] = 0;
  if (cut) report(OV_ERR_SYMBOL_LONG, buf, file_, line_);
  if (!push(c)) return OV_ERR_NO_MEMORY;
  while (n > 0 && !end_.has(lx_->SymbolEndCharacters, buf[n - 1])) {
    if (!push(buf[n - 1])) return OV_ERR_NO_MEMORY;
    buf[--n] = 0;
  }
  if (n == 0) {
    retry = true;
    nextc = get();
    return 0;
  }
  if (const VocabSymbol *t = keyword(buf, n)) {
    Lexeme *l = append(LEX_CODE);
    if (!l) return OV_ERR_NO_MEMORY;
    l->Value.lValue = t->Code;
    return phase(PREPROC_LEX_KEYWORD);
  }
  char *text = static_cast<char *>(lx_->AllocFunction(static_cast<size_t>(n + 1), lx_->Segment));
  if (!text) return OV_ERR_NO_MEMORY;
  std::memcpy(text, buf, static_cast<size_t>(n + 1));
  Lexeme *l = append(LEX_SYMBOL);
  if (!l) {
    lx_->FreeFunction(text, lx_->Segment);
    return OV_ERR_NO_MEMORY;
  }
  l->Value.sValue = text;
  return phase(PREPROC_LEX_NAME);
}

// A string opened by the quote character [q]: one-line, empty, or multi-line ("""...""").
int Reading::string(int q) {
  int64_t n = 0;
  growFailed_ = false;
  bool multi = false;
  int c = get();
  if (c == q) {
    int d = get();
    if (d != q) {
      if (!push(d)) return OV_ERR_NO_MEMORY;
      c = q;  // the empty string: nothing is stored
    } else {
      multi = true;
    }
  }
  const int esc = (lx_->EscapeTable && lx_->EscapeTable[0]) ? static_cast<signed char>(lx_->EscapeTable[0]) : -3;
  if (!multi && c != q) {
    for (;;) {
      if (c == -1) {
        lx_->Buffer[n] = 0;
        report(OV_ERR_STRING_EOF, lx_->Buffer, file_, line_);
        break;
      }
      if (c == q) break;
      if (c == '\n') {
        lx_->Buffer[n] = 0;
        report(OV_ERR_STRING_EOL, lx_->Buffer, file_, line_);
        break;
      }
      if (c == esc) {
        c = escape(n);
        continue;
      }
      store(n, c);
      c = get();
    }
  } else if (multi) {
    c = get();
    bool join = false;
    if (c == '&') {
      join = true;
      c = get();
    }
    for (;;) {
      if (c == -1) {
        lx_->Buffer[n] = 0;
        report(OV_ERR_STRING_EOF, lx_->Buffer, file_, line_);
        break;
      }
      if (c == q) {
        int d = get();
        if (d == q) {
          int e = get();
          if (e == q) break;
          store(n, q);
          store(n, q);
          c = e;
        } else {
          store(n, q);
          c = d;
        }
        continue;
      }
      if (c == esc) {
        c = escape(n);
        continue;
      }
      if (!(c == '\n' && join)) store(n, c);
      c = get();
    }
  }
  lx_->Buffer[n] = 0;
  char *text = static_cast<char *>(lx_->AllocFunction(static_cast<size_t>(n + 1), lx_->Segment));
  if (!text) return OV_ERR_NO_MEMORY;
  std::memcpy(text, lx_->Buffer, static_cast<size_t>(n + 1));
  Lexeme *l = append(LEX_STRING);
  if (!l) {
    lx_->FreeFunction(text, lx_->Segment);
    return OV_ERR_NO_MEMORY;
  }
  l->Value.sValue = text;
  l->StringLength = n;
  return phase(multi ? PREPROC_LEX_MLSTRING : PREPROC_LEX_STRING);
}

// An integer of the [digits] below [base] starting with [c]; the first character after it is
// read again.
int Reading::integer(uint64_t base, const char *digits, int c) {
  uint64_t value = 0;
  while (in(digits, c) && static_cast<uint64_t>(digitValue(c)) < base) {
    value = value * base + static_cast<uint64_t>(digitValue(c));
    c = get();
  }
  if (!push(c)) return OV_ERR_NO_MEMORY;
  Lexeme *l = append(LEX_LONG);
  if (!l) return OV_ERR_NO_MEMORY;
  l->Value.lValue = static_cast<int64_t>(value);
  return phase(PREPROC_LEX_INTEGER);
}

// The digits after "0x" or "&h".
int Reading::hexNumber() { return integer(16, kHexDigits, get()); }

// A decimal number, a BASE#NNN number or a number starting with a point.
int Reading::number(int c) {
  double whole = 0.0;
  uint64_t exact = 0;  // the digits as an integer, while they fit in a long
  bool fits = true;
  while (c >= '0' && c <= '9') {
    whole = whole * 10.0 + (c - '0');
    const auto digit = static_cast<uint64_t>(c - '0');
    if (exact > (static_cast<uint64_t>(INT64_MAX) - digit) / 10) fits = false;
    else exact = exact * 10 + digit;
    c = get();
  }
  if (c == '#') {
    if (whole < 2.0 || whole > 36.0) {
      report(OV_ERR_BAD_RADIX, nullptr, file_, line_);
      return OV_ERR_BAD_RADIX;
    }
    const uint64_t base = static_cast<uint64_t>(whole);
    c = get();
    if (!in(kBaseDigits, c)) {
      report(OV_ERR_BAD_BASE_DIGIT, nullptr, file_, line_);
      return OV_ERR_BAD_BASE_DIGIT;
    }
    return integer(base, kBaseDigits, c);
  }
  bool real = false;
  double fraction = 0.0;
  if (c == '.') {
    real = true;
    double weight = 1.0;
    for (c = get(); c >= '0' && c <= '9'; c = get()) {
      weight *= 0.1;
      fraction += (c - '0') * weight;
    }
  }
  double exponent = 0.0;
  bool negative = false;
  if (c == 'e' || c == 'E') {
    real = true;
    c = get();
    if (c == '-' || c == '+') {
      negative = c == '-';
      c = get();
    }
    for (; c >= '0' && c <= '9'; c = get()) exponent = exponent * 10.0 + (c - '0');
  }
  if (!push(c)) return OV_ERR_NO_MEMORY;
  // An integer is read exactly; one beyond the range of a long is the real it stands for.
  if (!real && fits) {
    Lexeme *l = append(LEX_LONG);
    if (!l) return OV_ERR_NO_MEMORY;
    l->Value.lValue = static_cast<int64_t>(exact);
    return phase(PREPROC_LEX_INTEGER);
  }
  const double mantissa = whole + fraction;
  double value = mantissa;
  if (mantissa != 0.0) {  // 0 times an infinite power stays 0, not a NaN
    if (exponent > kMaxExponent) exponent = kMaxExponent;
    const double p = powerOfTen(static_cast<uint64_t>(exponent));
    value = negative ? mantissa / p : mantissa * p;
  }
  Lexeme *l = append(LEX_DOUBLE);
  if (!l) return OV_ERR_NO_MEMORY;
  l->Value.dValue = value;
  return phase(PREPROC_LEX_REAL);
}

// An operator symbol, longest first, or a single character.
int Reading::symbol(int c) {
  const VocabSymbol *table = lx_->OperatorTable;
  if (!table) return 0;  // no operators: the character is dropped
  int64_t want = lx_->LongestOperator - 1;
  if (want < 1) want = 1;
  char small[16];
  char *got = small;
  if (want > static_cast<int64_t>(sizeof small)) {
    got = static_cast<char *>(lx_->AllocFunction(static_cast<size_t>(want), lx_->Segment));
    if (!got) return OV_ERR_NO_MEMORY;
  }
  int64_t k = 0;
  got[k++] = static_cast<char>(c);
  while (k < want) {
    int d = get();
    if (d == -1) break;
    got[k++] = static_cast<char>(d);
  }
  int64_t matched = 0;
  int64_t code = 0;
  if (table != operatorsOf_) indexOperators();
  if (operatorScan_) {
    for (const VocabSymbol *t = table; t->Name; t++) {
      const int64_t len = static_cast<int64_t>(std::strlen(t->Name));
      if (len > 0 && len <= k && std::memcmp(t->Name, got, static_cast<size_t>(len)) == 0) {
        matched = len;
        code = t->Code;
        break;
      }
    }
  } else {
    const auto first = static_cast<unsigned char>(got[0]);
    for (int32_t i = operatorFirst_[first]; i < operatorFirst_[first + 1]; i++) {
      const Operator &o = operators_[i];
      if (o.length <= k && std::memcmp(o.name, got, static_cast<size_t>(o.length)) == 0) {
        matched = o.length;
        code = o.code;
        break;
      }
    }
  }
  const int64_t keep = matched ? matched : 1;
  bool ok = true;
  for (int64_t i = k - 1; i >= keep; i--) ok = ok && push(static_cast<signed char>(got[i]));
  if (got != small) lx_->FreeFunction(got, lx_->Segment);
  if (!ok) return OV_ERR_NO_MEMORY;
  Lexeme *l = append(matched ? LEX_CODE : LEX_CHARACTER);
  if (!l) return OV_ERR_NO_MEMORY;
  l->Value.lValue = matched ? code : static_cast<int64_t>(static_cast<signed char>(c));
  return phase(matched ? PREPROC_LEX_OPERATOR : PREPROC_LEX_CHARACTER);
}

int Reading::run() {
  if (!lx_->Buffer || lx_->BufferSize < 2) return OV_ERR_NO_MEMORY;
  capacity_ = 0;
  tail_ = &lx_->Lexemes;
  last_ = tail_;
  for (;;) {
    int c = get();
    while (blanks_.has(lx_->WhiteSpaceCharacters, c)) c = get();
    if (c == -1) break;
    file_ = lx_->CurrentFileName ? lx_->CurrentFileName(lx_->Input) : kNoFile;
    line_ = lx_->CurrentLineNumber ? lx_->CurrentLineNumber(lx_->Input) : 0;
    int rc = 0;
    bool asName = true;
    for (;;) {
      if (asName && start_.has(lx_->SymbolStartCharacters, c)) {
        bool retry = false;
        int nextc = 0;
        rc = name(c, retry, nextc);
        if (rc == 0 && retry) {
          c = nextc;
          asName = false;
          continue;
        }
        break;
      }
      if (quotes_.has(lx_->StringStartCharacters, c)) {
        rc = string(c);
        break;
      }
      if (c == '0' || c == '&') {
        int d = get();
        if ((c == '0' && (d == 'x' || d == 'X')) || (c == '&' && (d == 'h' || d == 'H'))) {
          rc = hexNumber();
          break;
        }
        if (!push(d)) return OV_ERR_NO_MEMORY;
      }
      if ((c >= '0' && c <= '9') || c == '.') {
        rc = number(c);
        break;
      }
      if (c == -1) break;  // a name of colons only at the very end: nothing follows
      rc = symbol(c);
      break;
    }
    if (rc) return rc;
  }
  if (stack_) {
    lx_->FreeFunction(stack_, lx_->Segment);
    stack_ = nullptr;
  }
  PreprocessorList *pre = lx_->Preprocessors;
  if (pre && pre->PreprocessorCount) return ipreproc_Process(pre, PREPROC_LEX_DONE, lx_);
  return 0;
}

void freeLexeme(Lexer *lx, Lexeme *l) {
  if (l->Type == LEX_STRING || l->Type == LEX_SYMBOL || l->Type == LEX_SKIP_STRING)
    if (l->Value.sValue) lx->FreeFunction(l->Value.sValue, lx->Segment);
  lx->FreeFunction(l, lx->Segment);
}

// Takes the lexeme at [*link] out of the list and releases it.
void unlinkAt(Lexer *lx, Lexeme **link) {
  Lexeme *l = *link;
  *link = l->Next;
  if (lx->CurrentLexeme == l) lx->CurrentLexeme = l->Next;
  freeLexeme(lx, l);
}

bool isChar(const Lexeme *l, int c) { return l->Type == LEX_CHARACTER && l->Value.lValue == c; }

bool isCommentStart(const Lexeme *l) {
  if (l->Type == LEX_SYMBOL)
    return l->Value.sValue && (stricmp(l->Value.sValue, "rem") == 0 || std::strcmp(l->Value.sValue, "'") == 0);
  return isChar(l, '\'');
}

}  // namespace

extern "C" OV_API void lex_InitStructure(Lexer *pLex) noexcept {
  if (!pLex) return;
  if (!pLex->AllocFunction || !pLex->FreeFunction) {
    pLex->AllocFunction = front_SystemAlloc;
    pLex->FreeFunction = front_SystemFree;
  }
  pLex->NextCharacter = nullptr;
  pLex->CurrentFileName = noFileName;
  pLex->CurrentLineNumber = noLineNumber;
  pLex->SymbolStartCharacters = kSymbolStart;
  pLex->SymbolCharacters = kSymbolChars;
  pLex->SymbolEndCharacters = kSymbolEnd;
  pLex->StringStartCharacters = kStringStart;
  pLex->WhiteSpaceCharacters = kWhiteSpace;
  pLex->EscapeTable = kEscapes;
  pLex->Options = kDefaultOptions;
  pLex->ErrorCount = 0;
  pLex->Buffer = static_cast<char *>(pLex->AllocFunction(static_cast<size_t>(kBufferStep), pLex->Segment));
  pLex->BufferSize = pLex->Buffer ? kBufferStep : 0;
  pLex->OperatorTable = NASYMBOLS;
  pLex->KeywordTable = ASYMBOLS;
  pLex->CodeNameTable = CSYMBOLS;
  pLex->LongestOperator = 0;
  pLex->Lexemes = nullptr;
  pLex->CurrentLexeme = nullptr;
  if (pLex->Preprocessors && pLex->Preprocessors->PreprocessorCount)
    ipreproc_Process(pLex->Preprocessors, PREPROC_LEX_INIT, pLex);
}

extern "C" OV_API int lex_ReadInput(Lexer *pLex) noexcept {
  if (!pLex) return 0;
  if (pLex->LongestOperator == 0) {
    int64_t longest = 1;
    if (pLex->OperatorTable) {
      longest = 0;
      for (const VocabSymbol *t = pLex->OperatorTable; t->Name; t++) {
        const auto len = static_cast<int64_t>(std::strlen(t->Name));
        if (len > longest) longest = len;
      }
    }
    pLex->LongestOperator = longest + 1;
  }
  pLex->Lexemes = nullptr;
  pLex->CurrentLexeme = nullptr;
  Reading reading(pLex);
  return reading.run();
}

extern "C" OV_API void lex_RemoveComments(Lexer *pLex) noexcept {
  if (!pLex) return;
  Lexeme **link = &pLex->Lexemes;
  while (*link) {
    Lexeme *l = *link;
    if (isCommentStart(l)) {
      bool newline;
      do {
        newline = isChar(*link, '\n');
        unlinkAt(pLex, link);
      } while (*link && !newline);
    } else if (l->Type == LEX_CHARACTER) {
      link = &l->Next;
    } else {
      // A run of other lexemes ends with the next single character, whatever it is.
      link = &l->Next;
      while (*link && (*link)->Type != LEX_CHARACTER) link = &(*link)->Next;
      if (*link) link = &(*link)->Next;
    }
  }
}

extern "C" OV_API void lex_RemoveSkipSymbols(Lexer *pLex) noexcept {
  if (!pLex) return;
  Lexeme **link = &pLex->Lexemes;
  while (*link) {
    if ((*link)->Type == LEX_SKIP || (*link)->Type == LEX_SKIP_STRING) unlinkAt(pLex, link);
    else link = &(*link)->Next;
  }
}

extern "C" OV_API void lex_HandleContinuationLines(Lexer *pLex) noexcept {
  if (!pLex) return;
  Lexeme **link = &pLex->Lexemes;
  while (*link) {
    Lexeme *l = *link;
    const bool underscore =
        (l->Type == LEX_SYMBOL && l->Value.sValue && std::strcmp(l->Value.sValue, "_") == 0) || isChar(l, '_');
    if (underscore && l->Next && isChar(l->Next, '\n')) {
      unlinkAt(pLex, link);
      unlinkAt(pLex, link);
    } else {
      link = &l->Next;
    }
  }
}

extern "C" OV_API void lex_StartIteration(Lexer *pLex) noexcept {
  if (pLex) pLex->CurrentLexeme = pLex->Lexemes;
}

extern "C" OV_API void lex_NextLexeme(Lexer *pLex) noexcept {
  if (pLex && pLex->CurrentLexeme) pLex->CurrentLexeme = pLex->CurrentLexeme->Next;
}

extern "C" OV_API int lex_EOF(Lexer *pLex) noexcept { return !pLex || !pLex->CurrentLexeme; }

extern "C" OV_API void lex_SavePosition(Lexer *pLex, Lexeme **position) noexcept {
  if (pLex && position) *position = pLex->CurrentLexeme;
}

extern "C" OV_API void lex_RestorePosition(Lexer *pLex, Lexeme **position) noexcept {
  if (pLex && position) pLex->CurrentLexeme = *position;
}

extern "C" OV_API int lex_Type(Lexer *pLex) noexcept {
  return pLex && pLex->CurrentLexeme ? pLex->CurrentLexeme->Type : 0;
}

extern "C" OV_API double lex_Double(Lexer *pLex) noexcept {
  return pLex && pLex->CurrentLexeme ? pLex->CurrentLexeme->Value.dValue : 0.0;
}

extern "C" OV_API int64_t lex_Long(Lexer *pLex) noexcept {
  return pLex && pLex->CurrentLexeme ? pLex->CurrentLexeme->Value.lValue : 0;
}

extern "C" OV_API char *lex_String(Lexer *pLex) noexcept {
  return pLex && pLex->CurrentLexeme ? pLex->CurrentLexeme->Value.sValue : nullptr;
}

extern "C" OV_API int64_t lex_StrLen(Lexer *pLex) noexcept {
  return pLex && pLex->CurrentLexeme ? pLex->CurrentLexeme->StringLength : 0;
}

extern "C" OV_API int64_t lex_LineNumber(Lexer *pLex) noexcept {
  return pLex && pLex->CurrentLexeme ? pLex->CurrentLexeme->LineNumber : 0;
}

extern "C" OV_API char *lex_FileName(Lexer *pLex) noexcept {
  return pLex && pLex->CurrentLexeme && pLex->CurrentLexeme->FileName ? pLex->CurrentLexeme->FileName : kEmpty;
}

extern "C" OV_API const char *lex_SymbolicName(Lexer *pLex, int64_t code) noexcept {
  if (!pLex) return kInternalError;
  for (const VocabSymbol *table : {pLex->OperatorTable, pLex->KeywordTable, pLex->CodeNameTable}) {
    if (!table) continue;
    for (const VocabSymbol *t = table; t->Name; t++)
      if (t->Code == code) return t->Name;
  }
  return kInternalError;
}
