// Expression parser and syntax tree: nodes and list cells with one serial counter, operators by
// precedence level, built-in and user function calls, constants, variables and array elements,
// name qualification in name spaces and variable resolution.
#include <cstdlib>
#include <cstring>

#include "syntax/ex_internal.h"

namespace ex {
namespace {

// Writes [a] and then [b] into the [size] bytes at [out]; false, with nothing written, when they
// do not fit with their terminating zero.
bool joinInto(char *out, size_t size, const char *a, const char *b) noexcept {
  const size_t la = std::strlen(a), lb = std::strlen(b);
  // The extra one is the terminating zero: "main::" and "x" need exactly 8 bytes.
  if (la + lb + 1 > size) return false;
  std::memcpy(out, a, la);
  // Copying one byte more than the length brings over the terminator of the second string.
  std::memcpy(out + la, b, lb + 1);
  return true;
}

// The name of the function being defined, for keys local to it; none outside a definition.
const char *functionName(const AnalyserObject *pEx) noexcept {
  if (!pEx->CurrentFunction) return nullptr;
  // An unnamed function gives an empty string, not null, so callers can still tell being inside a
  // definition from being outside one.
  return pEx->CurrentFunction->Name ? pEx->CurrentFunction->Name : "";
}

// Looks the key NameBuffer + "'" + [suffix] up in [table]. The key is made in the free room of
// NameBuffer and taken away again, so NameBuffer keeps the name. False when the key does not fit.
bool lookupScoped(AnalyserObject *pEx, SymbolTable table, const char *suffix, void ***slot) noexcept {
  const size_t size = static_cast<size_t>(pEx->NameBufferSize);
  const size_t length = std::strlen(pEx->NameBuffer);
  // The suffix is written over the terminator of the name. When it does not fit, joinInto writes
  // nothing, so the name is intact on that path too.
  if (!joinInto(pEx->NameBuffer + length, size - length, "'", suffix)) return false;
  *slot = lookupText(table, pEx->NameBuffer, 0, pEx->GlobalSegment);
  // Putting the terminator back cuts the suffix off; callers go on to use NameBuffer for further
  // lookups.
  pEx->NameBuffer[length] = '\0';
  return true;
}

}  // namespace

// Leaves in NameBuffer the key under which a scoped constant is stored. With the name space
// main::, the name x in function f becomes main::x'f, and main::x' at module level. Returns 0 or
// an error code. Unlike lookupScoped, it does not restore the bare name.
int scopedKey(AnalyserObject *pEx, const char *name, bool withFunction) {
  const size_t size = static_cast<size_t>(pEx->NameBufferSize);
  int rc = ex_ConvertName(pEx, name, pEx->NameBuffer, size);
  if (rc) return rc;
  const char *function = withFunction ? functionName(pEx) : nullptr;
  const size_t length = std::strlen(pEx->NameBuffer);
  // The quote mark is added even when no function follows; the module level lookups in
  // findConstant and ex_IsSymbolValidLval ask for exactly that form.
  return joinInto(pEx->NameBuffer + length, size - length, "'", function ? function : "") ? 0 : OV_ERR_NAME_LONG;
}

// Finds or creates the variable named in NameBuffer and gives its serial number and scope. In a
// function an existing local wins, then DefaultLocal creates a local unless the name was declared
// global there, and otherwise the global table is used. False means that no slot or record could
// be had, and the outputs are then not set.
bool resolveVariable(AnalyserObject *pEx, uint64_t *serial, bool *local) {
  void **slot = nullptr;
  bool isLocal = false;
  if (!pEx->InFunction) {
    slot = ex_LookupGlobalVariable(pEx, 1);
  } else if ((slot = ex_LookupLocalVariable(pEx, 0)) != nullptr) {
    isLocal = true;
  } else if (pEx->DefaultLocal && !ex_LookupLocallyDeclaredGlobalVariable(pEx)) {
    slot = ex_LookupLocalVariable(pEx, 1);
    isLocal = true;
  } else {
    slot = ex_LookupGlobalVariable(pEx, 1);
  }
  if (!slot) return false;
  // An empty slot means the name was only now inserted. The report for undeclared variables
  // therefore comes at the first use, and later uses find the record.
  if (!*slot) {
    if (pEx->DeclareVars) report(pEx, OV_ERR_UNDECLARED);
    uint64_t *record = _new_SymbolVAR(pEx, isLocal ? 1 : 0);
    if (!record) {  // never leave a name without a record in a variable table
      deleteText(isLocal ? pEx->LocalVariableTable : pEx->GlobalVariableTable, pEx->NameBuffer,
                 isLocal ? pEx->LocalSegment : pEx->GlobalSegment);
      return false;
    }
    *slot = record;
  }
  *serial = *static_cast<uint64_t *>(*slot);
  *local = isLocal;
  return true;
}

}  // namespace ex

namespace {

using namespace ex;

// Counts the nesting of primary expressions so that hostile input cannot exhaust the stack.
class DepthGuard {
 public:
  // The count goes up on entry and down in the destructor, so every early return of ex_Tag and
  // ex_LeftValue restores it. Copying is disabled because a copy would lower the count twice.
  explicit DepthGuard(AnalyserObject *pEx) : pEx_(pEx) { ++pEx_->ExpressionDepth; }
  ~DepthGuard() { --pEx_->ExpressionDepth; }
  // Depth equal to the limit is still allowed; the first level beyond it fails.
  bool tooDeep() const { return pEx_->ExpressionDepth > EX_MAX_EXPRESSION_DEPTH; }
  DepthGuard(const DepthGuard &) = delete;
  DepthGuard &operator=(const DepthGuard &) = delete;

 private:
  AnalyserObject *pEx_;
};

// The node takes its file and line from the current lexeme, so callers make it before they advance
// past the operator or name it stands for.
eNODE *newNode(AnalyserObject *pEx, int64_t opcode) {
  eNODE *n = _new_eNODE(pEx);
  if (n) n->OpCode = opcode;
  return n;
}

eNODE_l *newCell(AnalyserObject *pEx, eNODE *element) {
  eNODE_l *c = _new_eNODE_l(pEx, nullptr, 0);
  if (c) c->Element = element;
  return c;
}

// A constant node from a value record of the lexeme layout; none for an unknown kind.
eNODE *constantNode(AnalyserObject *pEx, int type, int64_t l, double d, const char *s, int64_t len) {
  eNODE *n = nullptr;
  switch (type) {
    case LEX_LONG:
      if ((n = newNode(pEx, NODE_LONG))) n->Param1.lValue = l;
      return n;
    case LEX_DOUBLE:
      if ((n = newNode(pEx, NODE_DOUBLE))) n->Param1.dValue = d;
      return n;
    case LEX_STRING: {
      // The text is copied into the segment of the tree, so the node does not depend on the
      // storage of the lexeme. Its length goes into Param2, since the text is handled by length; a
      // negative length counts as zero.
      if (!(n = newNode(pEx, NODE_STRING))) return nullptr;
      if (len < 0) len = 0;
      n->Param1.szValue = copyIn(pEx->CurrentSegment, s ? s : "", s ? static_cast<size_t>(len) : 0);
      if (!n->Param1.szValue) return nullptr;
      n->Param2.lValue = s ? len : 0;
      pEx->StringTableSize += n->Param2.lValue + 9;
      return n;
    }
    default:
      report(pEx, OV_ERR_ANALYSER_INTERNAL);
      return nullptr;
  }
}

// Looks the name up as a constant of the current scope. NameBuffer holds the qualified name and
// is left unchanged. Returns the slot of the first key that exists (its value may be none: a
// var declaration), or none.
void **findConstant(AnalyserObject *pEx, const char *written) {
  void **slot = nullptr;
  // The key of the function is tried before that of the module, so a name in a function hides the
  // same name outside. A slot with no value also ends the search: a var declaration must hide an
  // outer constant.
  if (const char *function = functionName(pEx)) {
    if (!lookupScoped(pEx, pEx->ConstantTable, function, &slot)) return nullptr;
    if (slot) return slot;
  }
  if (lookupScoped(pEx, pEx->ConstantTable, "", &slot) && slot) return slot;
  return lookupText(pEx->ConstantTable, written, 0, pEx->GlobalSegment);
}

// The [ ] and { } subscripts following a name; [n] is the node made for the name.
eNODE *arrayElement(AnalyserObject *pEx, eNODE *n) {
  uint64_t serial = 0;
  bool local = false;
  bool first = true;
  eNODE *base = nullptr;
  // Each round wraps what was built so far. For a[1]{"k"} the first round makes an array node with
  // the list a, 1; the second makes a node with the list of that array node and "k". Several
  // indices in one bracket, as in a[1,2], stay in a single node.
  while (atChar(pEx, '[') || atChar(pEx, '{')) {
    const bool square = atChar(pEx, '[');
    const int64_t close = square ? ']' : '}';
    // The first round reuses the node made at the name, which keeps the position of the name;
    // later rounds need new nodes.
    eNODE *a = first ? n : newNode(pEx, 0);
    if (!a) return nullptr;
    a->OpCode = square ? NODE_ARRAY : NODE_SARRAY;
    advance(pEx);
    if (first) {
      // The variable must be resolved before the subscripts are parsed, because names inside them
      // overwrite NameBuffer.
      if (!resolveVariable(pEx, &serial, &local)) return nullptr;
      base = newNode(pEx, local ? NODE_LOCALVAR : NODE_GLOBALVAR);
      if (!base) return nullptr;
      base->Param1.lValue = static_cast<int64_t>(serial);
      first = false;
    }
    eNODE_l *cell = newCell(pEx, base);
    if (!cell) return nullptr;
    // Empty brackets are accepted and leave the variable alone in the list.
    if (!atChar(pEx, close)) {
      cell->NextCell = ex_ExpressionList(pEx);
      if (!cell->NextCell) return nullptr;
    }
    if (atChar(pEx, close))
      advance(pEx);
    else
      report(pEx, square ? OV_ERR_NO_CLOSE_BRACKET : OV_ERR_NO_CLOSE_BRACE);
    a->Param1.pList = cell;
    base = a;
  }
  return base;
}

// A variable or array element for the qualified name in NameBuffer; the name is passed already.
eNODE *variableOrElement(AnalyserObject *pEx, eNODE *n) {
  // Nothing may convert another name between filling NameBuffer and this call, since both branches
  // resolve the name held there.
  if (atChar(pEx, '[') || atChar(pEx, '{')) return arrayElement(pEx, n);
  uint64_t serial = 0;
  bool local = false;
  if (!resolveVariable(pEx, &serial, &local)) return nullptr;
  n->OpCode = local ? NODE_LOCALVAR : NODE_GLOBALVAR;
  n->Param1.lValue = static_cast<int64_t>(serial);
  return n;
}

int64_t cellCount(const eNODE_l *c) {
  int64_t n = 0;
  for (; c; c = c->NextCell) ++n;
  return n;
}

// Parentheses are optional: without them, or with an empty pair, the call has no arguments and
// only the minimum is checked at the end. An opening parenthesis after the name is taken as the
// start of the argument list.
eNODE *builtinCall(AnalyserObject *pEx, const VocabFunction *f) {
  eNODE *n = newNode(pEx, f->Code);
  if (!n) return nullptr;
  advance(pEx);
  if (atChar(pEx, '(')) {
    advance(pEx);
    if (atChar(pEx, ')')) {
      advance(pEx);
    } else {
      n->Param1.pList = ex_ExpressionList(pEx);
      if (atChar(pEx, ')'))
        advance(pEx);
      else
        report(pEx, OV_ERR_NO_CLOSE_PAREN);
      // A wrong argument count is reported without dropping the node. A list that failed to parse
      // is null and counts as zero arguments.
      const int64_t count = cellCount(n->Param1.pList);
      if (count < f->MinArgs) report(pEx, OV_ERR_BFUN_FEW_ARGS);
      if (count > f->MaxArgs) report(pEx, OV_ERR_BFUN_MANY_ARGS);
      return n;
    }
  }
  if (f->MinArgs > 0) report(pEx, OV_ERR_BFUN_NEEDS_ARGS);
  return n;
}

}  // namespace

extern "C" {

OV_API eNODE *_new_eNODE(AnalyserObject *pEx) noexcept {
  if (!pEx) return nullptr;
  eNODE *n = newIn<eNODE>(pEx->CurrentSegment);
  if (!n) return nullptr;
  // Nodes and list cells draw from the same counter, so a serial number names one or the other,
  // not both.
  n->NodeId = ++pEx->NodeCount;
  if (!lex_EOF(pEx->Lexer)) {
    n->FileName = lex_FileName(pEx->Lexer);
    n->LineNumber = lex_LineNumber(pEx->Lexer);
  }
  return n;
}

OV_API eNODE_l *_new_eNODE_l(AnalyserObject *pEx, char *file_name, int64_t line_number) noexcept {
  if (!pEx) return nullptr;
  eNODE_l *c = newIn<eNODE_l>(pEx->CurrentSegment);
  if (!c) return nullptr;
  c->NodeId = ++pEx->NodeCount;
  // A given file name takes precedence over the position of the lexer; without one the cell is
  // marked with the current lexeme, unless the input has ended.
  if (file_name) {
    c->FileName = file_name;
    c->LineNumber = line_number;
  } else if (!lex_EOF(pEx->Lexer)) {
    c->FileName = lex_FileName(pEx->Lexer);
    c->LineNumber = lex_LineNumber(pEx->Lexer);
  }
  return c;
}

// The record is just the serial number of the variable. Locals and globals are counted separately
// and raised before use, so a count of 0 gives the first variable number 1.
OV_API uint64_t *_new_SymbolVAR(AnalyserObject *pEx, int local) noexcept {
  if (!pEx) return nullptr;
  uint64_t *record = newIn<uint64_t>(local ? pEx->LocalSegment : pEx->GlobalSegment);
  if (!record) return nullptr;
  *record = local ? ++pEx->LocalVariableCount : ++pEx->GlobalVariableCount;
  return record;
}

OV_API SymbolUF *_new_SymbolUF(AnalyserObject *pEx) noexcept {
  if (!pEx) return nullptr;
  SymbolUF *f = newIn<SymbolUF>(pEx->GlobalSegment);
  if (!f) return nullptr;
  f->Serial = ++pEx->FunctionCount;
  // New records go to the front, so the list runs from the newest function to the oldest.
  f->NextFunction = pEx->FunctionList;
  pEx->FunctionList = f;
  return f;
}

OV_API void **ex_LookupGlobalVariable(AnalyserObject *pEx, int insert) noexcept {
  if (!pEx) return nullptr;
  return lookupText(pEx->GlobalVariableTable, pEx->NameBuffer, insert, pEx->GlobalSegment);
}

OV_API void **ex_LookupLocalVariable(AnalyserObject *pEx, int insert) noexcept {
  if (!pEx) return nullptr;
  return lookupText(pEx->LocalVariableTable, pEx->NameBuffer, insert, pEx->LocalSegment);
}

OV_API void **ex_LookupUserFunction(AnalyserObject *pEx, int insert) noexcept {
  if (!pEx) return nullptr;
  return lookupText(pEx->FunctionTable, pEx->NameBuffer, insert, pEx->GlobalSegment);
}

// Only looks, never inserts; ex_Global makes the entries. A null result means the name has not
// been declared global in the function.
OV_API void **ex_LookupLocallyDeclaredGlobalVariable(AnalyserObject *pEx) noexcept {
  if (!pEx) return nullptr;
  return lookupText(pEx->DeclaredGlobalTable, pEx->NameBuffer, 0, pEx->LocalSegment);
}

// Removes each parent step together with the component before it, in place. In a::b::_::c the step
// starts behind b, the search back stops after a::, and a::c remains. The text only gets shorter,
// so the buffer needs no extra room.
OV_API void ex_CleanNamePath(AnalyserObject *, char *buffer) noexcept {
  if (!buffer) return;
  for (;;) {
    char *step = std::strstr(buffer, "::_::");
    if (!step) return;
    // The component before the parent step starts after the previous "::", or at the start.
    char *start = buffer;
    // The index is unsigned and is kept at 2 or more, so the two characters before it exist. When
    // no earlier separator is found, everything from the start of the buffer is dropped:
    // main::_::x becomes x.
    for (size_t i = static_cast<size_t>(step - buffer); i >= 2; --i)
      if (buffer[i - 1] == ':' && buffer[i - 2] == ':') {
        start = buffer + i;
        break;
      }
    char *rest = step + 5;
    // Source and target overlap, hence memmove; one byte more carries the terminator along.
    std::memmove(start, rest, std::strlen(rest) + 1);
  }
}

// Turns a name as written into its full form. With the name space main::, both x and ::x give
// main::x, a::b stays as it is, and _::x first becomes main::_::x and then x. The prefix is joined
// as it stands, so it must bring its own separator. Returns 0 or an error code.
OV_API int ex_ConvertName(AnalyserObject *pEx, const char *name, char *buffer, size_t buffer_size) noexcept {
  if (!pEx || !name || !buffer) return OV_ERR_NAME_LONG;
  const char *prefix = pEx->NameSpace ? pEx->NameSpace : "";
  const char *rest = name;
  bool clean = true;
  if (name[0] == ':' && name[1] == ':') {
    rest = name + 2;  // relative to the name space
  } else if (!(name[0] == '_' && name[1] == ':' && name[2] == ':')) {
    if (std::strstr(name, "::"))
      prefix = "";  // qualified already
    else
      clean = false;
  }
  if (joinInto(buffer, buffer_size, prefix, rest)) {
    if (clean) ex_CleanNamePath(pEx, buffer);
    return 0;
  }
  // A plain name is not cleaned, so there is no shorter form to try.
  if (!clean) return OV_ERR_NAME_LONG;
  // Too long as written, but removing the parent steps may make it fit: cleaned in a scratch copy.
  const size_t length = std::strlen(prefix) + std::strlen(rest) + 1;
  char *scratch = static_cast<char *>(allocIn(pEx->CurrentSegment, length));
  if (!scratch) return OV_ERR_NO_MEMORY;
  joinInto(scratch, length, prefix, rest);
  ex_CleanNamePath(pEx, scratch);
  // Joining with an empty string is a copy that checks the size.
  const bool fits = joinInto(buffer, buffer_size, scratch, "");
  alloc_Free(scratch, pEx->CurrentSegment);
  return fits ? 0 : OV_ERR_NAME_LONG;
}

// Matches only lexemes of the code type. The table ends with a zero code, so zero cannot serve as
// the code of a function.
OV_API const VocabFunction *ex_IsBFun(AnalyserObject *pEx) noexcept {
  if (!pEx || !pEx->BuiltinFunctions || !atType(pEx, LEX_CODE)) return nullptr;
  const int64_t code = lex_Long(pEx->Lexer);
  for (const VocabFunction *f = pEx->BuiltinFunctions; f->Code; ++f)
    if (f->Code == code) return f;
  return nullptr;
}

OV_API int64_t ex_IsUnop(AnalyserObject *pEx) noexcept {
  if (!pEx || !pEx->Unaries || !atType(pEx, LEX_CODE)) return 0;
  const int64_t code = lex_Long(pEx->Lexer);
  for (const int64_t *u = pEx->Unaries; *u; ++u)
    if (*u == code) return code;
  return 0;
}

// Returns the operator code only if the operator belongs to exactly this precedence; 0 means no
// match. The lexeme is not consumed, so each level of ex_Expression_i can test the same one in
// turn.
OV_API int64_t ex_IsBinop(AnalyserObject *pEx, int64_t precedence) noexcept {
  if (!pEx || !pEx->Binaries || !atType(pEx, LEX_CODE)) return 0;
  const int64_t code = lex_Long(pEx->Lexer);
  if (const RunIndex *ix = RunIndex::forBinaries(pEx)) {
    int64_t level = 0;
    // The index, when there is one, must give the same answers as the table scan below, which is
    // used without it.
    return ix->precedence(code, &level) && level == precedence ? code : 0;
  }
  for (const VocabBinary *b = pEx->Binaries; b->Code; ++b)
    if (b->Code == code) return b->Precedence == precedence ? code : 0;
  return 0;
}

OV_API void ex_Expression_r(AnalyserObject *pEx, eNODE **result) noexcept {
  if (!pEx || !result) return;
  // Parsing starts at the loosest level; the fixed number is used when the vocabulary has set no
  // level count.
  const int64_t levels = pEx->LevelCount > 0 ? pEx->LevelCount : VOCAB_PRECEDENCE_LEVELS;
  *result = ex_Expression_i(pEx, static_cast<int>(levels));
}

// Level 1 is a single tag, and level n joins operands of level n-1 with operators of precedence
// n-1. With * at precedence 1 and + at 2, level 3 reads 2+3*4 as 2 and then the whole product, so
// lower numbers bind tighter. Null means that no expression could be read.
OV_API eNODE *ex_Expression_i(AnalyserObject *pEx, int level) noexcept {
  if (!pEx) return nullptr;
  if (level <= 1) return ex_Tag(pEx);
  eNODE *left = ex_Expression_i(pEx, level - 1);
  if (!left) return nullptr;
  // Looping here, with the result becoming the next left operand, groups from the left: a-b-c is
  // (a-b)-c.
  while (int64_t op = ex_IsBinop(pEx, level - 1)) {
    eNODE *n = newNode(pEx, op);
    if (!n) return nullptr;
    advance(pEx);
    eNODE *right = ex_Expression_i(pEx, level - 1);
    if (!right) return nullptr;
    eNODE_l *l = newCell(pEx, left);
    eNODE_l *r = newCell(pEx, right);
    if (!l || !r) return nullptr;
    l->NextCell = r;
    n->Param1.pList = l;
    left = n;
  }
  return left;
}

// Needs at least one expression, and one more after each comma. Any failure returns null for the
// whole list, even if earlier expressions were read.
OV_API eNODE_l *ex_ExpressionList(AnalyserObject *pEx) noexcept {
  if (!pEx) return nullptr;
  eNODE_l *first = nullptr, *last = nullptr;
  for (;;) {
    eNODE *e = nullptr;
    ex_Expression_r(pEx, &e);
    if (!e) return nullptr;
    eNODE_l *c = newCell(pEx, e);
    if (!c) return nullptr;
    if (last)
      last->NextCell = c;
    else
      first = c;
    last = c;
    if (!atChar(pEx, ',')) return first;
    advance(pEx);
  }
}

// Reads one operand: a built-in call, a unary operator with its operand, a parenthesised
// expression, a literal, or a name. The built-in table is asked first, so a code in both tables
// counts as a function. Null means no operand was found or memory ran out.
OV_API eNODE *ex_Tag(AnalyserObject *pEx) noexcept {
  if (!pEx || lex_EOF(pEx->Lexer)) return nullptr;
  DepthGuard depth(pEx);
  if (depth.tooDeep()) return nullptr;

  if (const VocabFunction *f = ex_IsBFun(pEx)) return builtinCall(pEx, f);

  if (int64_t op = ex_IsUnop(pEx)) {
    eNODE *n = newNode(pEx, op);
    if (!n) return nullptr;
    advance(pEx);
    // The operand is again a tag and not a full expression, so a unary operator binds tighter than
    // any binary one: -a*b is (-a)*b.
    eNODE *operand = ex_Tag(pEx);
    if (!operand) return nullptr;
    if (!(n->Param1.pList = newCell(pEx, operand))) return nullptr;
    return n;
  }

  if (atChar(pEx, '(')) {
    advance(pEx);
    eNODE *inner = nullptr;
    ex_Expression_r(pEx, &inner);
    if (!inner) return nullptr;
    if (atChar(pEx, ')'))
      advance(pEx);
    else
      report(pEx, OV_ERR_NO_CLOSE_PAREN);
    // Parentheses leave no node of their own; the grouping shows only in the shape of the tree.
    return inner;
  }

  const int type = lex_Type(pEx->Lexer);
  if (type == LEX_LONG || type == LEX_DOUBLE || type == LEX_STRING) {
    eNODE *n = constantNode(pEx, type, type == LEX_LONG ? lex_Long(pEx->Lexer) : 0,
                            type == LEX_DOUBLE ? lex_Double(pEx->Lexer) : 0.0,
                            type == LEX_STRING ? lex_String(pEx->Lexer) : nullptr, lex_StrLen(pEx->Lexer));
    // The lexer moves on only after the value has been copied into a node; on failure it stays at
    // the literal.
    if (n) advance(pEx);
    return n;
  }
  if (type != LEX_SYMBOL) return nullptr;

  const char *written = lex_String(pEx->Lexer);
  if (ex_ConvertName(pEx, written, pEx->NameBuffer, static_cast<size_t>(pEx->NameBufferSize))) {
    report(pEx, OV_ERR_NAME_LONG);
    return nullptr;
  }
  // A slot without a value is a var declaration that hides an outer constant, so the name falls
  // through to the variable path.
  if (void **slot = findConstant(pEx, written); slot && *slot) {
    const Lexeme *v = static_cast<const Lexeme *>(*slot);
    eNODE *n = constantNode(pEx, v->Type, v->Type == LEX_LONG ? v->Value.lValue : 0,
                            v->Type == LEX_DOUBLE ? v->Value.dValue : 0.0,
                            v->Type == LEX_STRING ? v->Value.sValue : nullptr, v->StringLength);
    if (n) advance(pEx);
    return n;
  }

  eNODE *n = newNode(pEx, 0);
  if (!n) return nullptr;
  advance(pEx);
  if (atChar(pEx, '(')) {
    // Inserting here lets a call come before the definition: the first mention makes the record,
    // and later mentions of the name share it. It must happen before the arguments are parsed,
    // because their names overwrite NameBuffer.
    void **slot = ex_LookupUserFunction(pEx, 1);
    if (!slot) return nullptr;
    if (!*slot) {
      SymbolUF *f = _new_SymbolUF(pEx);
      if (!f || !(f->Name = copyIn(pEx->GlobalSegment, written, std::strlen(written)))) return nullptr;
      *slot = f;
    }
    n->OpCode = NODE_USERFUNC;
    n->Param1.pFunction = static_cast<SymbolUF *>(*slot);
    advance(pEx);
    if (atChar(pEx, ')')) {
      advance(pEx);
      return n;
    }
    if (!(n->Param2.pList = ex_ExpressionList(pEx))) return nullptr;
    if (atChar(pEx, ')'))
      advance(pEx);
    else
      report(pEx, OV_ERR_NO_CLOSE_PAREN);
    return n;
  }
  return variableOrElement(pEx, n);
}

// Returns 1 when the name is a constant and so may not be assigned to, and 0 otherwise, the
// reverse of what the name suggests. NameBuffer must hold the converted name, and the lexer must
// still be at the symbol for the last lookup.
OV_API int ex_IsSymbolValidLval(AnalyserObject *pEx) noexcept {
  if (!pEx || !pEx->NameBuffer) return 0;
  const char *function = functionName(pEx);
  const bool isLocal = function && ex_LookupLocalVariable(pEx, 0) != nullptr;
  void **slot = nullptr;
  if (function) {
    if (!lookupScoped(pEx, pEx->ConstantTable, function, &slot)) return 0;
    // A function's own entry decides at once: with a value it is a constant, without one a var
    // declaration that can be assigned.
    if (slot) return *slot ? 1 : 0;
  }
  // A local variable hides constants of the module and predeclared ones, so this test has to come
  // before those lookups.
  if (isLocal) return 0;
  if (lookupScoped(pEx, pEx->ConstantTable, "", &slot) && slot) return *slot ? 1 : 0;
  if (atName(pEx) && (slot = lookupText(pEx->ConstantTable, lex_String(pEx->Lexer), 0, pEx->GlobalSegment)))
    return *slot ? 1 : 0;
  return 0;
}

OV_API eNODE *ex_LeftValue(AnalyserObject *pEx) noexcept {
  if (!pEx || !atName(pEx)) return nullptr;
  DepthGuard depth(pEx);
  if (depth.tooDeep()) return nullptr;
  if (ex_ConvertName(pEx, lex_String(pEx->Lexer), pEx->NameBuffer, static_cast<size_t>(pEx->NameBufferSize))) {
    report(pEx, OV_ERR_NAME_LONG);
    return nullptr;
  }
  // Checked before advancing, since the check also reads the name as written from the lexeme. The
  // error is only reported; the node is still built.
  if (ex_IsSymbolValidLval(pEx)) report(pEx, OV_ERR_CONSTANT);
  eNODE *n = newNode(pEx, 0);
  if (!n) return nullptr;
  advance(pEx);
  return variableOrElement(pEx, n);
}

OV_API eNODE_l *ex_LeftValueList(AnalyserObject *pEx) noexcept {
  if (!pEx) return nullptr;
  eNODE *lv = ex_LeftValue(pEx);
  if (!lv) return nullptr;
  eNODE_l *first = newCell(pEx, lv), *last = first;
  if (!first) return nullptr;
  while (atChar(pEx, ',')) {
    advance(pEx);
    // A failure after a comma ends the list but keeps the elements read so far, unlike
    // ex_ExpressionList, which returns null.
    if (!(lv = ex_LeftValue(pEx))) break;
    eNODE_l *c = newCell(pEx, lv);
    if (!c) break;
    last->NextCell = c;
    last = c;
  }
  return first;
}

// Nodes, records and names are not freed one by one; they go with their segments. All pointers
// into them are then cleared, so a new pointer field that refers to segment memory must be cleared
// here too. The analyser object itself is not released.
OV_API void ex_free(AnalyserObject *pEx) noexcept {
  if (!pEx) return;
  alloc_FinishSegment(pEx->CurrentSegment);
  alloc_FinishSegment(pEx->LocalSegment);
  alloc_FinishSegment(pEx->GlobalSegment);
  pEx->CurrentSegment = pEx->LocalSegment = pEx->GlobalSegment = nullptr;
  pEx->GlobalVariableTable = pEx->FunctionTable = pEx->LocalVariableTable = nullptr;
  pEx->DeclaredGlobalTable = pEx->LabelTable = pEx->ConstantTable = nullptr;
  pEx->NameBuffer = pEx->NameSpace = nullptr;
  pEx->Program = nullptr;
  pEx->FunctionList = nullptr;
  pEx->CurrentFunction = pEx->FunctionAwaitingStart = nullptr;
  pEx->ConstructStack = pEx->FreeStackCells = nullptr;
  pEx->NameSpaceStack = nullptr;
  pEx->LocalCountSlot = nullptr;
  pEx->WaitingLabelCount = 0;
}

}  // extern "C"
