// The binary program file: saving the built code, recognising the format and loading it. A
// file from disk is not trusted: every size is checked against the bytes the file still has
// before anything is allocated, and after loading every node number, string index and name
// table entry the executor or the commands could follow is checked, so that a crafted or cut
// file is refused with error 57 instead of being run.
#include <cstdio>
#include <cstring>

#include "build/progfile_info.h"
#include "build/progfile_internal.h"
#include "orvela/alloc.h"
#include "orvela/filesys.h"
#include "orvela/progfile.h"
#include "orvela/report.h"
#include "orvela/vocab.h"
#include "runtime/report_text.h"

static_assert(sizeof(CodeNode) == 24, "a code node is three 64-bit words");

namespace progfile {

bool Writer::bytes(const void *p, uint64_t n) noexcept {
  const auto *src = static_cast<const unsigned char *>(p);
  while (ok_ && n) {
    if (used_ == sizeof buffer_ && !flush()) break;
    size_t take = sizeof buffer_ - used_;
    if (take > n) take = static_cast<size_t>(n);
    std::memcpy(buffer_ + used_, src, take);
    used_ += take;
    src += take;
    n -= take;
  }
  return ok_;
}

bool Writer::flush() noexcept {
  if (ok_ && used_ && std::fwrite(buffer_, 1, used_, fp_) != used_) ok_ = false;
  used_ = 0;
  return ok_;
}

void report(BuildObject *b, unsigned code, const char *file) noexcept {
  if (!b->ReportFunction) {
    ++b->ErrorCount;
    return;
  }
  report_Phase(b, file ? file : "", 0, code, nullptr);
}

void versionBytes(unsigned char out[72]) noexcept {
  VersionRecord v;
  build_MagicCode(&v);
  putLE(out + 0, v.Signature);
  putLE(out + 8, v.MajorVersion);
  putLE(out + 16, v.MinorVersion);
  putLE(out + 24, v.Reserved1);
  putLE(out + 32, v.Reserved2);
  putLE(out + 40, v.BuildNumber);
  putLE(out + 48, v.MagicCode);
  std::memcpy(out + 56, v.Variation, 8);
  putLE(out + 64, v.Terminator);
}

} // namespace progfile

namespace {

using namespace progfile;

// ---- what each code of a node means, for the checks after loading ----

enum class Shape : uint8_t { Invalid, Kind, Operands, Command };

// For every code that a node can carry: whether it is a node kind, an operator or built-in
// function (word 1: the operand or argument list), or a command (its first syntax line tells
// what its argument words hold, as for the builder). Other codes never stand in built code.
struct CodeShapes {
  static constexpr int64_t kLimit = VOCAB_OPCODE_LAST + 1;
  Shape shape[kLimit];
  const SyntaxLine *line[kLimit];

  CodeShapes() noexcept {
    for (int64_t c = 0; c < kLimit; ++c) {
      shape[c] = c >= VOCAB_OPCODE_FIRST ? Shape::Operands : (c >= VOCAB_NODE_FIRST && c <= VOCAB_NODE_LAST ? Shape::Kind : Shape::Invalid);
      line[c] = nullptr;
    }
    for (const SyntaxLine *l = COMMANDS; l->OpCode; ++l)
      if (l->OpCode >= VOCAB_OPCODE_FIRST && l->OpCode < kLimit && !line[l->OpCode]) {
        line[l->OpCode] = l;
        shape[l->OpCode] = Shape::Command;
      }
    // Operators win over syntax lines of the same code, as in the builder.
    for (const int64_t *u = UNARIES; *u; ++u)
      if (*u >= VOCAB_OPCODE_FIRST && *u < kLimit) shape[*u] = Shape::Operands;
    for (const VocabBinary *b = BINARIES; b->Code; ++b)
      if (b->Code >= VOCAB_OPCODE_FIRST && b->Code < kLimit) shape[b->Code] = Shape::Operands;
  }
};

const CodeShapes &codeShapes() noexcept {
  static const CodeShapes shapes;
  return shapes;
}

// Checks loaded code before it may run: every word that names a node or a string is in range,
// and the links that make up the program's trees (list cells, operands, command arguments, but
// not jumps nor calls) give every node one parent at most and form no cycle, so that every walk
// the executor makes along them ends.
class Checker {
 public:
  // [parent] has a word per node followed by a byte per node, all 0.
  Checker(const BuildObject *b, uint64_t *parent) noexcept : b_(b), parent_(parent) {}

  bool all() noexcept {
    if (b_->StartNode > b_->NodeCount) return false;
    for (uint64_t n = 1; n <= b_->NodeCount; ++n)
      if (!nodeOk(n)) return false;
    return acyclic() && namesOk(b_->FunctionNames, b_->FunctionNamesSize, b_->NodeCount) &&
           namesOk(b_->VariableNames, b_->VariableNamesSize, b_->GlobalVariableCount);
  }

 private:
  const CodeNode &at(uint64_t n) const noexcept { return b_->CommandArray[n - 1]; }
  bool node(uint64_t n) const noexcept { return n <= b_->NodeCount; } // 0 (none) is fine

  // A tree link from [from] to [n] (0: none): in range, and the first link to [n].
  bool child(uint64_t n, uint64_t from) noexcept {
    if (!node(n)) return false;
    if (!n) return true;
    if (parent_[n - 1]) return false;
    parent_[n - 1] = from;
    return true;
  }

  // With one parent at most per node, a node lies on a cycle exactly when its chain of parents
  // never reaches a node without one. Each chain is followed until it meets a settled node (or
  // a root), then settled itself, so every node is visited a bounded number of times; a chain
  // that comes back to a node of its own walk is a cycle. The marks live in the bytes after
  // the parent words.
  bool acyclic() noexcept {
    enum : unsigned char { kUnseen, kWalking, kSettled };
    auto *mark = reinterpret_cast<unsigned char *>(parent_ + b_->NodeCount);
    for (uint64_t n = 1; n <= b_->NodeCount; ++n) {
      uint64_t m = n;
      for (; m && mark[m - 1] == kUnseen; m = parent_[m - 1]) mark[m - 1] = kWalking;
      if (m && mark[m - 1] == kWalking) return false;
      for (m = n; m && mark[m - 1] == kWalking; m = parent_[m - 1]) mark[m - 1] = kSettled;
    }
    return true;
  }

  // An entry of the string table: its length and text, with the zero byte after it, inside.
  bool string(uint64_t index) const noexcept {
    const uint64_t size = b_->StringTableSize;
    if (!b_->StringTable || index < CODE_STRING_HEADER || index >= size) return false;
    const uint64_t length = code_StringLength(b_->StringTable, index);
    return length < size - index && b_->StringTable[index + length] == 0;
  }

  bool nodeOk(uint64_t n) noexcept {
    const CodeNode &c = at(n);
    if (c.OpCode == 0) return true; // a serial no surviving tree node holds: never read
    if (c.OpCode < 0 || c.OpCode >= CodeShapes::kLimit) return false;
    const CodeShapes &shapes = codeShapes();
    switch (shapes.shape[c.OpCode]) {
      case Shape::Invalid:
        return false;
      case Shape::Operands:
        return child(c.Word1.Node, n);
      case Shape::Command:
        return commandOk(n, shapes.line[c.OpCode]);
      case Shape::Kind:
        break;
    }
    switch (c.OpCode) {
      case NODE_ARRAY:
      case NODE_SARRAY:
        return child(c.Word1.Node, n);
      case NODE_USERFUNC: // word 1 is where the function starts, not a part of the call
        return node(c.Word1.Node) && child(c.Word2.Node, n);
      case NODE_LIST:
        return child(c.Word1.Node, n) && child(c.Word2.Node, n);
      case NODE_STRING:
        return string(c.Word1.String);
      case NODE_ARG:
        return node(c.Word1.Node); // it and its value are checked with the command that owns it
      default:
        return true; // variables and numbers: the executor checks serials itself
    }
  }

  // Walks the argument values of a command along its syntax line, as the builder wrote them.
  bool commandOk(uint64_t command, const SyntaxLine *line) noexcept {
    uint64_t id = command;
    const CodeNode *cur = &at(command);
    for (int i = 0; i < VOCAB_SYNTAX_ITEMS; ++i) {
      const int64_t type = line->Items[i].Type;
      if (type == ITEM_END) break;
      switch (type) {
        case ITEM_EXPR: case ITEM_LVAL: case ITEM_EXPRS: case ITEM_LVALS:
          if (!child(cur->Word2.Node, id)) return false;
          break;
        case ITEM_LABELREF: case ITEM_JUMP_FORWARD: case ITEM_JUMP_BACK:
          if (!node(cur->Word2.Node)) return false;
          break;
        case ITEM_NAME: case ITEM_SYMBOL: case ITEM_STR:
          if (!string(cur->Word2.String)) return false;
          break;
        case ITEM_INT: case ITEM_REAL: case ITEM_NARGS: case ITEM_FSTART:
          break;
        default:
          continue; // items that make no argument
      }
      const uint64_t next = cur->Word1.Node;
      if (!child(next, id)) return false;
      if (!next) return true;
      id = next;
      cur = &at(next);
      if (cur->OpCode != NODE_ARG) return false;
    }
    return cur->Word1.Node == 0; // no arguments beyond the line's
  }

  // Name table entries: an 8-byte value, a zero-terminated name, padding to a multiple of 8;
  // the entries fill the table exactly and every value is at most [limit].
  static bool namesOk(const unsigned char *table, uint64_t size, uint64_t limit) noexcept {
    if (!table) return size == 0;
    uint64_t offset = 0;
    while (offset < size) {
      if (size - offset < 9) return false;
      const auto *name = reinterpret_cast<const char *>(table + offset + 8);
      const size_t room = static_cast<size_t>(size - offset - 8);
      const size_t length = strnlen(name, room);
      if (length == room) return false;
      const uint64_t step = (static_cast<uint64_t>(length) + 9 + 7) / 8 * 8;
      if (step > size - offset || getLE(table + offset) > limit) return false;
      offset += step;
    }
    return true;
  }

  const BuildObject *b_;
  uint64_t *parent_;
};

// ---- reading ----

// Reads a file from its current position up to a limit (the file's size, or the last byte of
// an appended program), keeping count of the bytes left.
class Input {
 public:
  Input(FILE *fp, uint64_t position, uint64_t limit) noexcept : fp_(fp), pos_(position), limit_(limit) {}
  bool atEnd() const noexcept { return pos_ >= limit_; }
  uint64_t left() const noexcept { return atEnd() ? 0 : limit_ - pos_; }
  int byte() noexcept {
    if (atEnd()) return -1;
    int c = std::fgetc(fp_);
    if (c != EOF) ++pos_;
    return c == EOF ? -1 : c;
  }
  bool read(void *p, uint64_t n) noexcept {
    if (n > left()) return false;
    if (n && std::fread(p, 1, static_cast<size_t>(n), fp_) != n) return false;
    pos_ += n;
    return true;
  }
  bool word(uint64_t *v) noexcept {
    unsigned char b[8];
    if (!read(b, 8)) return false;
    *v = getLE(b);
    return true;
  }

 private:
  FILE *fp_;
  uint64_t pos_;
  uint64_t limit_;
};

enum class Load { Done, Corrupt, Memory };

void clearCode(BuildObject *b) noexcept {
  b->CommandArray = nullptr;
  b->NodeCount = 0;
  b->StartNode = 0;
  b->GlobalVariableCount = 0;
  b->StringTable = nullptr;
  b->StringTableSize = 0;
  b->StringTableUsed = 0;
  b->FunctionNames = nullptr;
  b->VariableNames = nullptr;
  b->FunctionNamesSize = 0;
  b->VariableNamesSize = 0;
}

void *allocate(BuildObject *b, uint64_t n) noexcept {
  if (n > SIZE_MAX) return nullptr;
  return alloc_Alloc(static_cast<size_t>(n ? n : 1), b->Segment);
}

Load loadCore(BuildObject *b, Input &in) noexcept {
  if (in.atEnd()) return Load::Corrupt;
  int c = in.byte();
  if (c == '#') {
    if (in.byte() != '!') return Load::Corrupt;
    while ((c = in.byte()) != '\n')
      if (c < 0) return Load::Corrupt;
    c = in.byte();
  }
  if (c != kFormatByte) return Load::Corrupt;
  unsigned char record[BUILD_VERSION_RECORD_SIZE];
  if (!in.read(record, sizeof record) || !build_CheckVersionRecord(record)) return Load::Corrupt;

  uint64_t globals = 0, nodes = 0, start = 0, strings = 0;
  if (!in.word(&globals) || !in.word(&nodes) || !in.word(&start) || !in.word(&strings)) return Load::Corrupt;
  // The nodes and the string table must be in the file before they are allocated.
  if (nodes > in.left() / sizeof(CodeNode)) return Load::Corrupt;
  if (strings > in.left() - nodes * sizeof(CodeNode)) return Load::Corrupt;
  if (start > nodes) return Load::Corrupt;

  auto *array = static_cast<CodeNode *>(allocate(b, nodes * sizeof(CodeNode)));
  if (!array) return Load::Memory;
  auto *table = static_cast<unsigned char *>(allocate(b, strings));
  if (!table) return Load::Memory;
  auto *raw = reinterpret_cast<unsigned char *>(array);
  if (!in.read(raw, nodes * sizeof(CodeNode))) return Load::Corrupt;
  if constexpr (std::endian::native != std::endian::little) {
    for (uint64_t w = 0; w < nodes * 3; ++w) { // the words as stored, in this machine's order
      const uint64_t v = getLE(raw + 8 * w);
      std::memcpy(raw + 8 * w, &v, 8);
    }
  }
  if (!in.read(table, strings)) return Load::Corrupt;
  if (!strings) table[0] = 0;
  b->GlobalVariableCount = globals;
  b->NodeCount = nodes;
  b->StartNode = start;
  b->CommandArray = array;
  b->StringTable = table;
  b->StringTableSize = b->StringTableUsed = strings;

  // The name tables are optional: the file may end after the string table or between them.
  for (int t = 0; t < 2 && !in.atEnd(); ++t) {
    uint64_t size = 0;
    if (!in.word(&size)) return Load::Corrupt;
    if (!size || (t == 1 && in.atEnd())) continue; // a variable table cut off entirely is left out
    if (size > in.left()) return Load::Corrupt;
    auto *names = static_cast<unsigned char *>(allocate(b, size));
    if (!names) return Load::Memory;
    if (!in.read(names, size)) return Load::Corrupt;
    (t == 0 ? b->FunctionNames : b->VariableNames) = names;
    (t == 0 ? b->FunctionNamesSize : b->VariableNamesSize) = size;
  }
  // A parent word and a mark byte per node for the checks.
  if (nodes > UINT64_MAX / 16) return Load::Corrupt;
  auto *scratch = static_cast<uint64_t *>(allocate(b, nodes * 9));
  if (!scratch) return Load::Memory;
  std::memset(scratch, 0, static_cast<size_t>(nodes * 9));
  const bool ok = Checker(b, scratch).all();
  alloc_Free(scratch, b->Segment);
  return ok ? Load::Done : Load::Corrupt;
}

} // namespace

extern "C" {

OV_API int build_SaveCorePart(BuildObject *pBuild, FILE *fp, unsigned long lFlags) noexcept {
  if (!pBuild || !fp) return OV_ERR_CANNOT_SAVE;
  const uint64_t allocated = pBuild->StringTableSize ? pBuild->StringTableSize : 1;
  if ((pBuild->NodeCount && !pBuild->CommandArray) || pBuild->StringTableUsed > allocated) return OV_ERR_CANNOT_SAVE;
  Writer out(fp);
  unsigned char record[72];
  versionBytes(record);
  out.bytes(&kFormatByte, 1);
  out.bytes(record, sizeof record);
  out.word(pBuild->GlobalVariableCount);
  out.word(pBuild->NodeCount);
  out.word(pBuild->StartNode);
  out.word(pBuild->StringTableUsed);
  for (uint64_t n = 0; n < pBuild->NodeCount && out.ok(); ++n) {
    const CodeNode &c = pBuild->CommandArray[n];
    out.word(static_cast<uint64_t>(c.OpCode));
    out.word(c.Word1.Bits);
    out.word(c.Word2.Bits);
  }
  if (pBuild->StringTable) {
    out.bytes(pBuild->StringTable, pBuild->StringTableUsed);
  } else {
    for (uint64_t i = 0; i < pBuild->StringTableUsed; ++i) out.bytes("", 1);
  }
  if (lFlags & BUILD_SAVE_FUNCTION_NAMES) {
    const uint64_t size = pBuild->FunctionNames ? pBuild->FunctionNamesSize : 0;
    out.word(size);
    out.bytes(pBuild->FunctionNames, size);
  }
  if (lFlags & BUILD_SAVE_VARIABLE_NAMES) {
    const uint64_t size = pBuild->VariableNames ? pBuild->VariableNamesSize : 0;
    out.word(size);
    out.bytes(pBuild->VariableNames, size);
  }
  return out.flush() ? 0 : OV_ERR_CANNOT_SAVE;
}

OV_API int build_SaveCore(BuildObject *pBuild, FILE *fp) noexcept {
  return build_SaveCorePart(pBuild, fp, BUILD_SAVE_FUNCTION_NAMES | BUILD_SAVE_VARIABLE_NAMES);
}

OV_API int build_SaveCode(BuildObject *pBuild, const char *pszFileName) noexcept {
  if (!pBuild || !pszFileName) return OV_ERR_CANNOT_SAVE;
  if (pBuild->StringTableUsed == 0) pBuild->StringTableUsed = 1;
  FILE *fp = file_fopen(pszFileName, "wb");
  if (!fp) return OV_ERR_CANNOT_SAVE;
  bool ok = true;
  if (const char *line = pBuild->FirstLine) {
    const size_t n = std::strlen(line);
    ok = std::fwrite(line, 1, n, fp) == n;
    // A first line without its line feed would swallow the format byte when the file is read.
    if (ok && (n == 0 || line[n - 1] != '\n')) ok = std::fputc('\n', fp) != EOF;
  }
  if (ok) ok = build_SaveCore(pBuild, fp) == 0;
  if (file_fclose(fp) != 0) ok = false;
  return ok ? 0 : OV_ERR_CANNOT_SAVE;
}

OV_API int build_IsFileBinaryFormat(const char *pszFileName) noexcept {
  if (!pszFileName) return 0;
  FILE *fp = file_fopen(pszFileName, "rb");
  if (!fp) return 0;
  int c = std::fgetc(fp);
  if (c == '#') {
    if (std::fgetc(fp) != '!') {
      c = EOF;
    } else {
      while ((c = std::fgetc(fp)) != EOF && c != '\n') {
      }
      if (c != EOF) c = std::fgetc(fp);
    }
  }
  unsigned char record[BUILD_VERSION_RECORD_SIZE];
  const int answer = c == kFormatByte && std::fread(record, 1, sizeof record, fp) == sizeof record &&
                     build_CheckVersionRecord(record);
  file_fclose(fp);
  return answer;
}

OV_API void build_LoadCore(BuildObject *pBuild, const char *pszFileName, FILE *fp, long lEOFfset) noexcept {
  if (!pBuild) return;
  clearCode(pBuild);
  if (!fp || !pBuild->Segment) {
    report(pBuild, OV_ERR_CANNOT_READ, pszFileName);
    return;
  }
  // The bytes that belong to the program: up to the file's end or to the given last byte.
  const long position = std::ftell(fp);
  long size = -1;
  if (position >= 0 && std::fseek(fp, 0, SEEK_END) == 0) size = std::ftell(fp);
  if (size < 0 || std::fseek(fp, position, SEEK_SET) != 0) {
    report(pBuild, OV_ERR_CANNOT_READ, pszFileName);
    return;
  }
  uint64_t limit = static_cast<uint64_t>(size);
  if (lEOFfset > 0 && static_cast<uint64_t>(lEOFfset) + 1 < limit) limit = static_cast<uint64_t>(lEOFfset) + 1;
  Input in(fp, static_cast<uint64_t>(position), limit);
  const Load result = loadCore(pBuild, in);
  if (result == Load::Done) return;
  clearCode(pBuild); // nothing half loaded stays to be run
  report(pBuild, result == Load::Memory ? OV_ERR_NO_MEMORY : OV_ERR_PROGRAM_CORRUPT, pszFileName);
}

OV_API void build_LoadCodeWithOffset(BuildObject *pBuild, const char *pszFileName, long lOffset,
                                     long lEOFfset) noexcept {
  if (!pBuild) return;
  clearCode(pBuild);
  pBuild->Segment = alloc_InitSegment(pBuild->AllocFunction, pBuild->FreeFunction);
  if (!pBuild->Segment) {
    report(pBuild, OV_ERR_NO_MEMORY, pszFileName);
    return;
  }
  FILE *fp = pszFileName ? file_fopen(pszFileName, "rb") : nullptr;
  if (!fp) {
    report(pBuild, OV_ERR_CANNOT_READ, pszFileName);
    return;
  }
  if (lOffset < 0 || std::fseek(fp, lOffset, SEEK_SET) != 0) {
    file_fclose(fp);
    report(pBuild, OV_ERR_PROGRAM_CORRUPT, pszFileName);
    return;
  }
  build_LoadCore(pBuild, pszFileName, fp, lEOFfset);
  file_fclose(fp);
}

OV_API void build_LoadCode(BuildObject *pBuild, const char *pszFileName) noexcept {
  build_LoadCodeWithOffset(pBuild, pszFileName, 0, 0);
}

OV_API void build_pprint(BuildObject *pBuild, FILE *f) noexcept {
  if (!pBuild || !f) return;
  std::fprintf(f, "Start node is %d\n", static_cast<int>(pBuild->StartNode));
  for (uint64_t n = 1; n <= pBuild->NodeCount && pBuild->CommandArray; ++n) {
    const CodeNode &c = pBuild->CommandArray[n - 1];
    std::fprintf(f, "%ld ", static_cast<long>(n));
    switch (c.OpCode) {
      case NODE_LIST:
        std::fprintf(f, "List node\n car=%ld\n cdr=%ld\n", static_cast<long>(c.Word1.Node), static_cast<long>(c.Word2.Node));
        break;
      case NODE_USERFUNC:
        std::fprintf(f, "Function call\n Starts at node %ld\n Actual argument list root node %ld\n",
                     static_cast<long>(c.Word1.Node), static_cast<long>(c.Word2.Node));
        break;
      case NODE_LOCALVAR:
      case NODE_GLOBALVAR:
        std::fprintf(f, "%s variable serial=%d\n", c.OpCode == NODE_LOCALVAR ? "local" : "global",
                     static_cast<int>(c.Word1.Long));
        break;
      case NODE_ARRAY:
      case NODE_SARRAY:
        std::fprintf(f, "%s array access, index list node %ld\n", c.OpCode == NODE_ARRAY ? "Indexed" : "Associative",
                     static_cast<long>(c.Word1.Node));
        break;
      case NODE_DOUBLE: {
        double d;
        std::memcpy(&d, &c.Word1.Bits, sizeof d);
        std::fprintf(f, "Real constant %g\n", d);
        break;
      }
      case NODE_LONG:
        std::fprintf(f, "Integer constant %ld\n", static_cast<long>(c.Word1.Long));
        break;
      case NODE_STRING:
        std::fprintf(f, "String constant at index %ld\n", static_cast<long>(c.Word1.String));
        break;
      case NODE_ARG:
        std::fprintf(f, "Argument, next argument node %ld, value %ld\n", static_cast<long>(c.Word1.Node),
                     static_cast<long>(c.Word2.Node));
        break;
      default: {
        const char *name = c.OpCode >= VOCAB_OPCODE_FIRST ? vocab_CodeName(c.OpCode) : nullptr;
        std::fprintf(f, "%s\n", name ? name : "(no code)");
        break;
      }
    }
  }
}

} // extern "C"
