// Lookups in the vocabulary tables: keyword and operator texts to codes, codes to names,
// operator and built-in function properties. The tables themselves are generated
// (vocab_tables.cpp); every lookup is a scan in table order, so the first entry wins.
#include <cstring>

#include "orvela/reader.h"
#include "orvela/vocab.h"

namespace {

// The table carries no length, so it must end with an entry whose Name is null; the result points
// into the table itself.
const char *firstName(const VocabSymbol *table, int64_t code) {
  for (; table->Name; ++table)
    if (table->Code == code) return table->Name;
  return nullptr;
}

}  // namespace

extern "C" {

// Letter case is ignored here, while vocab_OperatorCode compares exactly. A result of 0 means no
// match.
int64_t vocab_KeywordCode(const char *text) noexcept {
  if (!text) return 0;
  for (const VocabSymbol *k = ASYMBOLS; k->Name; ++k)
    if (stricmp(k->Name, text) == 0) return k->Code;
  return 0;
}

int64_t vocab_OperatorCode(const char *text) noexcept {
  if (!text) return 0;
  for (const VocabSymbol *s = NASYMBOLS; s->Name; ++s)
    if (std::strcmp(s->Name, text) == 0) return s->Code;
  return 0;
}

// Matches a prefix of the input, so table order decides between operators that begin alike: were
// "<" listed before "<=", the input "<=" would give "<" with length 1. Longer texts must therefore
// come first.
int64_t vocab_MatchOperator(const char *input, size_t *length) noexcept {
  // Cleared before the early return, so a failed match leaves length 0.
  if (length) *length = 0;
  if (!input || !*input) return 0;
  for (const VocabSymbol *s = NASYMBOLS; s->Name; ++s) {
    size_t n = std::strlen(s->Name);
    if (std::strncmp(s->Name, input, n) == 0) {
      if (length) *length = n;
      return s->Code;
    }
  }
  return 0;
}

// A code present in several tables gets its NASYMBOLS text first, then ASYMBOLS, then CSYMBOLS.
const char *vocab_SymbolicName(int64_t code) noexcept {
  if (const char *s = firstName(NASYMBOLS, code)) return s;
  if (const char *s = firstName(ASYMBOLS, code)) return s;
  return firstName(CSYMBOLS, code);
}

const char *vocab_CodeName(int64_t code) noexcept {
  // Indexed directly rather than scanned: VOCAB_OPCODE_FIRST maps to element 0, so COMMANDSYMBOLS
  // needs an entry, in code order, for every code through VOCAB_OPCODE_LAST.
  if (code >= VOCAB_OPCODE_FIRST && code <= VOCAB_OPCODE_LAST) return COMMANDSYMBOLS[code - VOCAB_OPCODE_FIRST];
  if (code < VOCAB_SYNTAX_FIRST || code > VOCAB_SYNTAX_LAST) return nullptr;
  return firstName(CSYMBOLS, code);
}

int64_t vocab_CodeByName(const char *name) noexcept {
  if (!name) return 0;
  for (const VocabSymbol *s = CSYMBOLS; s->Name; ++s)
    if (std::strcmp(s->Name, name) == 0) return s->Code;
  return 0;
}

int vocab_IsUnary(int64_t code) noexcept {
  if (code == 0) return 0;
  for (const int64_t *u = UNARIES; *u; ++u)
    if (*u == code) return 1;
  return 0;
}

// Returns 0 for a code not in BINARIES, whose end is marked by a zero Code.
int vocab_BinaryPrecedence(int64_t code) noexcept {
  if (code == 0) return 0;
  for (const VocabBinary *b = BINARIES; b->Code; ++b)
    if (b->Code == code) return static_cast<int>(b->Precedence);
  return 0;
}

const VocabFunction *vocab_BuiltinFunction(int64_t code) noexcept {
  if (code == 0) return nullptr;
  for (const VocabFunction *f = INTERNALFUNCTIONS; f->Code; ++f)
    if (f->Code == code) return f;
  return nullptr;
}

int vocab_PredeclaredConstant(const char *name, int64_t *value) noexcept {
  if (!name) return 0;
  for (const VocabConstant *c = PREDLCONSTS; c->Name; ++c)
    if (stricmp(c->Name, name) == 0) {
      // Written only on a match; the return value, not the stored number, tells whether the name
      // exists, since a constant may itself be 0.
      if (value) *value = c->Value;
      return 1;
    }
  return 0;
}

// The result points into COMMANDS, so later entries can be reached from it until one with OpCode
// 0.
const SyntaxLine *vocab_FirstSyntaxLine(int64_t opcode) noexcept {
  if (opcode == 0) return nullptr;
  for (const SyntaxLine *l = COMMANDS; l->OpCode; ++l)
    if (l->OpCode == opcode) return l;
  return nullptr;
}

}  // extern "C"
