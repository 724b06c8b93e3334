// Statement matching: the program loop, the general matcher that interprets the syntax
// definition lines item by item, the special matchers, the construct stack and the labels.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/alloc_arena.h"
#include "syntax/ex_internal.h"

namespace {

using namespace ex;

constexpr int64_t kNewline = 10;

// A missing segment gives a missing table, so ex_init and ITEM_FSTART can build tables from
// segments that may have failed and test just the tables afterwards.
SymbolTable newTable(void *segment) { return segment ? sym_NewSymbolTable(alloc_Alloc, segment) : nullptr; }

// The analyser's segments are arenas: a statement tried and given up returns its memory by going
// back to a mark of the current segment.
void *newSegment(AnalyserObject *pEx) {
  if (pEx->AllocFunction) return alloc_InitArena(pEx->AllocFunction, pEx->FreeFunction);
  return alloc_InitArena(std::malloc, std::free);
}

// Looks for a label that has been queued but has no node yet. Such a label still has Node 0, so
// finish() needs this test besides the Node test to notice a label written twice before the same
// statement. The scan is short, since ex_PushWaitingLabel holds the queue to EX_MAX_SAME_LABEL
// entries.
bool isWaiting(const AnalyserObject *pEx, const SymbolLABEL *label) {
  for (uint64_t i = 0; i < pEx->WaitingLabelCount; ++i)
    if (pEx->WaitingLabels[i] == label) return true;
  return false;
}

// The text of the current lexeme for SYMBOL and PRAGMA items: a name as written, or the
// symbolic name of a keyword or operator; none for other lexemes.
const char *symbolText(AnalyserObject *pEx) {
  if (atName(pEx)) return lex_String(pEx->Lexer);
  if (atType(pEx, LEX_CODE)) return lex_SymbolicName(pEx->Lexer, lex_Long(pEx->Lexer));
  return nullptr;
}

// A string argument node holding a copy of [text].
eNODE *textNode(AnalyserObject *pEx, const char *text, size_t len) {
  // The node does not join the statement's chain here: the matcher passes it to append() or links
  // it itself. The length goes into Param2 beside the text because a string lexeme brings its own
  // length from lex_StrLen. A text of 5 bytes raises StringTableSize by 14.
  eNODE *n = _new_eNODE(pEx);
  if (!n) return nullptr;
  if (!(n->Param1.szValue = copyIn(pEx->CurrentSegment, text, len))) return nullptr;
  n->Param2.lValue = static_cast<int64_t>(len);
  pEx->StringTableSize += static_cast<int64_t>(len) + 9;
  return n;
}

// Room for a label number written in decimal.
using LabelDigits = char[24];

// The text of a label name or number at the current lexeme (a number is written into
// [digits]), or none.
const char *labelText(AnalyserObject *pEx, LabelDigits &digits) {
  if (atName(pEx)) return lex_String(pEx->Lexer);
  if (atType(pEx, LEX_LONG)) {
    // The longest number, -9223372036854775808, takes 20 characters and a NUL, so 24 bytes hold
    // any value uncut.
    std::snprintf(digits, sizeof digits, "%" PRId64, lex_Long(pEx->Lexer));
    return digits;
  }
  return nullptr;
}

// The construct kinds an item pops with. A plain LOOP closes a plain DO as well as a DO WHILE or
// DO UNTIL, so on the LOOP line the kind DO also admits LOOP.
void popKinds(const SyntaxLine *line, const SyntaxItem &item, int64_t kinds[3]) {
  bool hasDo = false, hasLoop = false;
  for (int i = 0; i < 3; ++i) {
    kinds[i] = item.Kind[i];
    hasDo |= kinds[i] == CMD_DO;
    hasLoop |= kinds[i] == CMD_LOOP;
  }
  // The extra kind goes into the first zero slot: on a LOOP line the kinds {CMD_DO, 0, 0} become
  // {CMD_DO, CMD_LOOP, 0}. With all three slots taken nothing is added. The change is made in the
  // caller's copy, because the item belongs to the syntax table and serves later statements too.
  if (line->OpCode == CMD_LOOP && hasDo && !hasLoop)
    for (int i = 0; i < 3; ++i)
      if (kinds[i] == 0) {
        kinds[i] = CMD_LOOP;
        break;
      }
}

// The state of one statement matched by the general matcher.
struct Statement {
  AnalyserObject *pEx;
  const SyntaxLine *line;
  // The current segment from before the statement. undo() makes it current again, and when
  // [marked] is set it is also the arena that the mark is released on.
  void *oldSegment = nullptr;
  void *segment = nullptr;  // the statement's memory: the current arena past [mark], or a segment of its own
  bool marked = false;
  AllocMark mark{};
  // This and the next four fields hold the analyser's state as ex_IsCommandThis found it. undo()
  // puts them back, so an item that changes another analyser field needs a saved copy here as
  // well.
  int32_t oldInFunction = 0;
  SymbolUF *oldCurrentFunction = nullptr;
  SymbolUF *oldAwaiting = nullptr;
  int64_t *oldLocalCountSlot = nullptr;
  uint64_t oldLocalCount = 0;

  // Once set, a failure means that the statement was recognised but is wrong, and ex_Command_r
  // tries no further lines. Items set it when what they have seen can belong to no other line.
  bool committed = false;
  int hardError = 0;  // fails the statement with this code
  int softError = 0;  // 101 or 120: the statement matches but its node is dropped

  eNODE *first = nullptr;
  eNODE *last = nullptr;
  // A statement matched with this set returns no node and error 0, which ex_Command_l takes as
  // success without adding a program cell.
  bool noNode = false;

  bool globalConst = false;
  const char *constName = nullptr;  // the lexeme's text
  Lexeme *constValue = nullptr;
  int constSign = 1;

  const char *labelName = nullptr;  // the lexeme's text or labelDigits
  LabelDigits labelDigits{};

  bool modEnd = false;
  const char *modName = nullptr;  // the lexeme's text or a copy in the statement's memory

  // Counts the construct stack cells this statement pushed, so that undo() pops exactly those and
  // leaves the constructs around it open.
  int pushed = 0;
  // Set as soon as ITEM_FSTART has emptied LocalSegment, before its tables are checked, so that
  // undo() also clears up when just one of the two tables could be made.
  bool madeLocals = false;

  SymbolUF *function = nullptr;  // record touched by ITEM_FUNC
  bool createdFunction = false;
  const char *functionKey = nullptr;  // in the statement's memory
  // The argument count and name that the record had before ITEM_FUNC overwrote them. They matter
  // for a function that was already known, for instance from an earlier CALL.
  int64_t oldArgumentCount = 0;
  char *oldName = nullptr;

  Statement(AnalyserObject *p, const SyntaxLine *l) : pEx(p), line(l) {}

  // Appends [n] to the statement's node chain; the first node is the command node.
  eNODE *append(eNODE *n) {
    // A missing node is handed straight back, so a caller can append the result of a failed
    // allocation and test once.
    if (!n) return nullptr;
    if (last)
      last->NextArgument = n;
    else
      first = n;
    last = n;
    return n;
  }
  // A new argument node; out of memory the statement fails with that error.
  eNODE *argument() {
    eNODE *n = append(_new_eNODE(pEx));
    if (!n) hardError = OV_ERR_NO_MEMORY;
    return n;
  }
  bool makeSegment() {
    // Both branches are needed because alloc_InitArena may fall back to a plain segment, on which
    // no mark can be taken. In an arena the statement shares the current segment and a mark is
    // enough to drop it; otherwise it gets a segment of its own, which becomes current so that the
    // expression functions allocate there too.
    if (alloc_IsArena(pEx->CurrentSegment)) {
      mark = alloc_Mark(pEx->CurrentSegment);
      marked = true;
      segment = pEx->CurrentSegment;
      return true;
    }
    if (!(segment = newSegment(pEx))) return false;
    pEx->CurrentSegment = segment;
    return true;
  }

  // Each returns true when the item matched.
  bool item(const SyntaxItem &it);
  SymbolLABEL *labelSymbol(const char *text);
  bool func();
  bool finish();
  void undo();
};

// The label [text] in the scope of the statement, made when it is not known yet; none with
// hardError set.
SymbolLABEL *Statement::labelSymbol(const char *text) {
  // The key is built in NameBuffer and must stay there untouched until the lookup and, on failure,
  // the deletion are done. Any other call that converts a name overwrites it.
  if (int rc = scopedKey(pEx, text, true)) {
    hardError = rc;
    return nullptr;
  }
  void **slot = lookupText(pEx->LabelTable, pEx->NameBuffer, 1, pEx->GlobalSegment);
  if (!slot) {
    hardError = OV_ERR_NO_MEMORY;
    return nullptr;
  }
  // An empty slot means that the name was inserted just now. If no label can be made for it the
  // name is taken out again, since ex_CheckUndefinedLabels would report a name without a label as
  // undefined.
  if (!*slot && !(*slot = _new_SymbolLABEL(pEx))) {
    deleteText(pEx->LabelTable, pEx->NameBuffer, pEx->GlobalSegment);
    hardError = OV_ERR_NO_MEMORY;
    return nullptr;
  }
  return static_cast<SymbolLABEL *>(*slot);
}

// Handles the name in a function's definition: finds or makes its record, makes it the current
// function and has ex_Command_l give it the next program cell as its start. What it overwrites is
// saved first, so undo() can reverse it.
bool Statement::func() {
  if (!atName(pEx)) return false;
  const char *written = lex_String(pEx->Lexer);
  if (int rc = ex_ConvertName(pEx, written, pEx->NameBuffer, static_cast<size_t>(pEx->NameBufferSize))) {
    hardError = rc;
    return false;
  }
  void **slot = ex_LookupUserFunction(pEx, 1);
  if (!slot) {
    hardError = OV_ERR_NO_MEMORY;
    return false;
  }
  // A record may exist already without a start node, since ex_IsCommandCALL makes one for a
  // function called before its definition. That record is filled in here, so earlier call nodes
  // point to the right function.
  SymbolUF *f = static_cast<SymbolUF *>(*slot);
  // A second definition leaves the first one as it is.
  if (f && f->StartNode) {
    hardError = OV_ERR_FUNCTION_TWICE;
    return false;
  }
  // NameBuffer is reused by the items that follow, so undo() needs its own copy of the key. The
  // copy may lie in the statement's memory, but the written name goes to the global segment
  // because the function record outlives the statement.
  const char *key = copyIn(pEx->CurrentSegment, pEx->NameBuffer, std::strlen(pEx->NameBuffer));
  char *name = copyIn(pEx->GlobalSegment, written, std::strlen(written));
  if (!f) {
    // The lookup has already inserted the name, so a failure here must remove it. Otherwise the
    // table would keep a function name without a record.
    if (!key || !name || !(f = _new_SymbolUF(pEx))) {
      deleteText(pEx->FunctionTable, pEx->NameBuffer, pEx->GlobalSegment);
      hardError = OV_ERR_NO_MEMORY;
      return false;
    }
    *slot = f;
    createdFunction = true;
  } else if (!key || !name) {
    hardError = OV_ERR_NO_MEMORY;
    return false;
  }
  function = f;
  functionKey = key;
  oldArgumentCount = f->ArgumentCount;
  oldName = f->Name;
  pEx->CurrentFunction = f;
  pEx->FunctionAwaitingStart = f;
  // The mark -1 stands for a count not yet known. finish() replaces it with the number of locals
  // once the statement has matched.
  f->ArgumentCount = -1;
  f->Name = name;
  advance(pEx);
  return true;
}

// Matches one item at the current lexeme. After true the lexer stands behind what the item used;
// items such as ITEM_COMMIT or ITEM_NARGS use nothing. After false the statement is given up and
// undone, and hardError, softError and [committed] decide which error comes out. Effects that
// undo() cannot reverse are left for finish().
bool Statement::item(const SyntaxItem &it) {
  switch (it.Type) {
    case ITEM_EXPR: {
      // Set before the expression is parsed, so that a bad expression ends as a syntax error here
      // rather than sending ex_Command_r on to the other lines.
      committed = true;
      eNODE *n = argument();
      if (!n) return false;
      ex_Expression_r(pEx, &n->Param1.pNode);
      return n->Param1.pNode != nullptr;
    }
    case ITEM_EXPRS: {
      committed = true;
      eNODE *n = argument();
      return n && (n->Param1.pList = ex_ExpressionList(pEx)) != nullptr;
    }
    case ITEM_LVAL: {
      // This test comes before the commit: a line that starts with a left value must fail without
      // an error when the lexeme is no name, so that other lines get their turn.
      if (!atName(pEx)) return false;
      committed = true;
      eNODE *n = argument();
      return n && (n->Param1.pNode = ex_LeftValue(pEx)) != nullptr;
    }
    case ITEM_LVALS: {
      if (!atName(pEx)) return false;
      committed = true;
      eNODE *n = argument();
      return n && (n->Param1.pList = ex_LeftValueList(pEx)) != nullptr;
    }
    case ITEM_KEYWORD:
      if (!atCode(pEx, it.Value)) return false;
      advance(pEx);
      return true;
    case ITEM_CHAR:
      if (!atChar(pEx, it.Value)) return false;
      advance(pEx);
      return true;
    case ITEM_NAME: {
      if (!atName(pEx)) return false;
      if (int rc = ex_ConvertName(pEx, lex_String(pEx->Lexer), pEx->NameBuffer,
                                  static_cast<size_t>(pEx->NameBufferSize))) {
        hardError = rc;
        return false;
      }
      eNODE *n = textNode(pEx, pEx->NameBuffer, std::strlen(pEx->NameBuffer));
      if (!append(n)) return false;
      advance(pEx);
      return true;
    }
    case ITEM_SYMBOL: {
      const char *text = symbolText(pEx);
      if (!text) return false;
      eNODE *n = textNode(pEx, text, std::strlen(text));
      if (!append(n)) return false;
      advance(pEx);
      return true;
    }
    case ITEM_PRAGMA: {
      const char *text = symbolText(pEx);
      if (!text) return false;
      // Takes effect at once, while the line is still being matched, and undo() does not reverse
      // it.
      ex_Pragma(pEx, text);
      advance(pEx);
      return true;
    }
    case ITEM_MODNAME: {
      if (!atName(pEx)) return false;
      const char *written = lex_String(pEx->Lexer);
      // A name starting with "::" is converted in the name buffer and copied, because later items
      // reuse that buffer. Any other name can stay a pointer to the lexeme's text until finish()
      // appends "::" to it.
      if (written[0] == ':' && written[1] == ':') {
        if (int rc = ex_ConvertName(pEx, written, pEx->NameBuffer, static_cast<size_t>(pEx->NameBufferSize))) {
          hardError = rc;
          return false;
        }
        if (!(modName = copyIn(pEx->CurrentSegment, pEx->NameBuffer, std::strlen(pEx->NameBuffer)))) {
          hardError = OV_ERR_NO_MEMORY;
          return false;
        }
      } else {
        modName = written;
      }
      advance(pEx);
      return true;
    }
    case ITEM_MODEND:
      modEnd = true;
      return true;
    case ITEM_INT: {
      if (!atType(pEx, LEX_LONG)) return false;
      eNODE *n = argument();
      if (!n) return false;
      n->Param1.lValue = lex_Long(pEx->Lexer);
      advance(pEx);
      return true;
    }
    case ITEM_REAL: {
      if (!atType(pEx, LEX_LONG) && !atType(pEx, LEX_DOUBLE)) return false;
      eNODE *n = argument();
      if (!n) return false;
      // A whole number is accepted where a real one is wanted and widened, so 3 is stored as 3.0.
      n->Param1.dValue = atType(pEx, LEX_LONG) ? static_cast<double>(lex_Long(pEx->Lexer)) : lex_Double(pEx->Lexer);
      advance(pEx);
      return true;
    }
    case ITEM_STR: {
      if (!atType(pEx, LEX_STRING)) return false;
      eNODE *n = textNode(pEx, lex_String(pEx->Lexer), static_cast<size_t>(lex_StrLen(pEx->Lexer)));
      if (!append(n)) return false;
      advance(pEx);
      return true;
    }
    case ITEM_LOCAL:
    case ITEM_LOCALS:
    case ITEM_GLOBAL:
    case ITEM_GLOBALS: {
      committed = true;
      int rc = it.Type == ITEM_LOCAL    ? ex_Local(pEx)
               : it.Type == ITEM_LOCALS ? ex_LocalList(pEx)
               : it.Type == ITEM_GLOBAL ? ex_Global(pEx)
                                        : ex_GlobalList(pEx);
      // A name that is too long keeps its own error code. Other failures leave hardError at 0 and
      // come out as a syntax error, because the statement is committed.
      if (rc == OV_ERR_NAME_LONG) hardError = rc;
      return rc == 0;
    }
    case ITEM_FUNC:
      return func();
    case ITEM_THISFUNC: {
      if (!atName(pEx) || !pEx->CurrentFunction) return false;
      // Every failure in this item is a plain mismatch without hardError. The lookup passes 0 for
      // insertion so that a wrong name does not enter the function table.
      if (ex_ConvertName(pEx, lex_String(pEx->Lexer), pEx->NameBuffer, static_cast<size_t>(pEx->NameBufferSize)))
        return false;
      void **slot = ex_LookupUserFunction(pEx, 0);
      // The name refers to the current function if both records carry the same serial number.
      if (!slot || !*slot || static_cast<SymbolUF *>(*slot)->Serial != pEx->CurrentFunction->Serial) return false;
      advance(pEx);
      return true;
    }
    case ITEM_LABEL:
      // The label is only noted here and entered in the table by finish(), so a line that fails
      // later does not define it.
      if (!(labelName = labelText(pEx, labelDigits))) return false;
      advance(pEx);
      return true;
    case ITEM_LABELREF: {
      LabelDigits digits;
      const char *text = labelText(pEx, digits);
      if (!text) return false;
      // A reference may come before the label's definition: labelSymbol makes the label with Node
      // 0, and ex_Command_l fills in Node when the label is placed. A label still at 0 at the end
      // of the program is reported by ex_CheckUndefinedLabels.
      SymbolLABEL *label = labelSymbol(text);
      if (!label) return false;
      eNODE *n = argument();
      if (!n) return false;
      n->Param1.pLabel = label;
      committed = true;
      advance(pEx);
      return true;
    }
    case ITEM_COMMIT:
      committed = true;
      return true;
    case ITEM_NONODE:
      noNode = true;
      return true;
    case ITEM_NARGS: {
      eNODE *n = argument();
      if (!n) return false;
      n->Param1.lValue = static_cast<int64_t>(pEx->LocalVariableCount);
      return true;
    }
    // Opens a construct whose end is not known yet. The node gets a new label as its jump target
    // and the same label goes onto the construct stack, where a later ITEM_LAND_HERE pops it and
    // ties it to the program cell that follows.
    case ITEM_JUMP_FORWARD: {
      committed = true;
      SymbolLABEL *label = _new_SymbolLABEL(pEx);
      eNODE *n = label ? argument() : nullptr;
      if (!n) return false;
      n->Param1.pLabel = label;
      if (_ex_PushLabel(pEx, label, it.Kind[0], pEx->GlobalSegment)) {
        hardError = OV_ERR_NO_MEMORY;
        return false;
      }
      ++pushed;
      return true;
    }
    // The jump target is the label that ITEM_MARK_HERE pushed at the head of the construct. It was
    // placed there, so nothing has to be filled in later. A construct of the wrong kind is
    // reported by _ex_PopLabel, and the line goes on matching.
    case ITEM_JUMP_BACK: {
      committed = true;
      int64_t kinds[3];
      popKinds(line, it, kinds);
      eNODE *n = argument();
      if (!n) return false;
      n->Param1.pLabel = _ex_PopLabel(pEx, kinds);
      return true;
    }
    case ITEM_LAND_HERE: {
      // Tested before the pop because _ex_PopLabel gives no label for an empty stack, and a
      // missing label in the waiting queue would be dereferenced when ex_Command_l fills in the
      // nodes.
      if (!pEx->ConstructStack) {
        hardError = OV_ERR_NESTING;
        return false;
      }
      int64_t kinds[3];
      popKinds(line, it, kinds);
      SymbolLABEL *label = _ex_PopLabel(pEx, kinds);
      committed = true;
      if (int rc = ex_PushWaitingLabel(pEx, label)) softError = rc;
      return true;
    }
    // The label is used twice: the waiting queue ties it to the next program cell, and the
    // construct stack keeps it for the ITEM_JUMP_BACK that closes the loop. With a full queue the
    // statement still matches, but with a soft error.
    case ITEM_MARK_HERE: {
      committed = true;
      SymbolLABEL *label = _new_SymbolLABEL(pEx);
      if (!label) return false;
      if (int rc = ex_PushWaitingLabel(pEx, label)) softError = rc;
      if (_ex_PushLabel(pEx, label, it.Kind[0], pEx->GlobalSegment)) {
        hardError = OV_ERR_NO_MEMORY;
        return false;
      }
      ++pushed;
      return true;
    }
    case ITEM_FSTART: {
      // Functions do not nest. This test must come before LocalSegment is emptied, or a failed
      // inner definition would destroy the locals of the function around it.
      if (pEx->InFunction) return false;
      eNODE *n = argument();
      if (!n) return false;
      // Both tables live in LocalSegment, so emptying it drops the previous function's names in
      // one step, and the tables must be made anew straight afterwards.
      alloc_FreeSegment(pEx->LocalSegment);
      pEx->LocalVariableTable = newTable(pEx->LocalSegment);
      pEx->DeclaredGlobalTable = newTable(pEx->LocalSegment);
      madeLocals = true;
      if (!pEx->LocalVariableTable || !pEx->DeclaredGlobalTable) {
        hardError = OV_ERR_NO_MEMORY;
        return false;
      }
      pEx->InFunction = 1;
      pEx->LocalVariableCount = 0;
      n->Param1.lValue = 0;
      // The number of locals is known only at the function's end. The address of the node's value
      // is kept so that ITEM_FEND can write the number there: a function that ends with 4 locals
      // changes this 0 into 4.
      pEx->LocalCountSlot = &n->Param1.lValue;
      preprocess(pEx, PREPROC_SYNTAX_FUNCTION);
      return true;
    }
    case ITEM_FEND:
      if (pEx->LocalCountSlot) {
        *pEx->LocalCountSlot = static_cast<int64_t>(pEx->LocalVariableCount);
        pEx->LocalCountSlot = nullptr;
      }
      // Clearing the flag is all that happens to the scope here. finish() sees that it was set
      // before the statement and releases the local tables then, so a line that fails after this
      // item still has them.
      pEx->InFunction = 0;
      preprocess(pEx, PREPROC_SYNTAX_FUNCTION_END);
      return true;
    case ITEM_CNAME:
    case ITEM_GCNAME:
      if (!atName(pEx)) return false;
      constName = lex_String(pEx->Lexer);
      globalConst = it.Type == ITEM_GCNAME;
      advance(pEx);
      return true;
    // Accepts a number with an optional sign, or a string without one. For -5 the sign is noted
    // and passed, and the lexeme 5 is saved as the value.
    case ITEM_CVALUE: {
      int sign = 0;
      if (atCode(pEx, CMD_MINUS))
        sign = -1;
      else if (atCode(pEx, CMD_PLUS))
        sign = 1;
      if (sign) advance(pEx);
      const int type = lex_EOF(pEx->Lexer) ? 0 : lex_Type(pEx->Lexer);
      if (type != LEX_LONG && type != LEX_DOUBLE && (sign || type != LEX_STRING)) return false;
      // This keeps a pointer to the lexeme itself. The sign is therefore applied in finish(), once
      // the whole line has matched; changing the lexeme here would show the next line tried a
      // different number.
      lex_SavePosition(pEx->Lexer, &constValue);
      constSign = sign < 0 ? -1 : 1;
      advance(pEx);
      return true;
    }
    default:
      hardError = OV_ERR_ANALYSER_INTERNAL;
      return false;
  }
}

// Carries out what the items put off, after all of them have matched: the constant, the label, the
// end of a function and the name spaces. It can still fail, in which case the caller runs undo().
// The function's end comes after the constant and the label, whose scoped keys are built first.
bool Statement::finish() {
  if (constName) {
    int rc = 0;
    if (globalConst) {
      // A global constant is entered under its name as written, without a scope. The name must fit
      // with its NUL: a buffer of 8 bytes takes names of up to 7.
      const size_t n = std::strlen(constName);
      if (n + 1 > static_cast<size_t>(pEx->NameBufferSize))
        rc = OV_ERR_NAME_LONG;
      else
        std::memcpy(pEx->NameBuffer, constName, n + 1);
    } else {
      rc = scopedKey(pEx, constName, true);
    }
    if (rc) {
      hardError = rc;
      return false;
    }
    void **slot = lookupText(pEx->ConstantTable, pEx->NameBuffer, 1, pEx->GlobalSegment);
    if (!slot) {
      hardError = OV_ERR_NO_MEMORY;
      return false;
    }
    // The lexeme is negated in place. The subtraction is unsigned because it may wrap, while
    // negating the lowest int64_t as a signed number would overflow. Strings do not get here, as
    // ITEM_CVALUE refuses a sign before them.
    if (constValue && constSign < 0) {
      if (constValue->Type == LEX_LONG)
        constValue->Value.lValue = static_cast<int64_t>(0 - static_cast<uint64_t>(constValue->Value.lValue));
      else
        constValue->Value.dValue = -constValue->Value.dValue;
    }
    *slot = constValue;
  }

  if (labelName) {
    SymbolLABEL *label = labelSymbol(labelName);
    if (!label) return false;
    // A label placed (or waiting to be placed) already keeps its first place.
    if (label->Node != 0 || isWaiting(pEx, label))
      softError = OV_ERR_LABEL_TWICE;
    else if (int rc = ex_PushWaitingLabel(pEx, label))
      softError = rc;
  }

  // The flag went from set to clear, so this statement closed a function. Its locals go, and
  // constructs still open are reported once and dropped, so that a loop left open in one function
  // cannot be closed by the code after it.
  if (oldInFunction && !pEx->InFunction) {
    alloc_FreeSegment(pEx->LocalSegment);
    pEx->LocalVariableTable = nullptr;
    pEx->DeclaredGlobalTable = nullptr;
    pEx->CurrentFunction = nullptr;
    _ex_CleanLabelStack(pEx);
  }

  // This is the statement that named the function, so the locals counted so far are its arguments:
  // two of them turn -1 into 2. It must run before the next line, which may clear CurrentFunction.
  if (pEx->CurrentFunction && pEx->CurrentFunction->ArgumentCount == -1)
    pEx->CurrentFunction->ArgumentCount = static_cast<int64_t>(pEx->LocalVariableCount);
  if (!pEx->InFunction) pEx->CurrentFunction = nullptr;

  if (modEnd) {
    if (int rc = expression_PopNameSpace(pEx)) {
      hardError = rc;
      return false;
    }
  }
  if (modName) {
    const size_t n = std::strlen(modName);
    // The name needs room for "::" and a NUL, three bytes more than its length. With 16 bytes a
    // name of 13 passes, since 15 is below 16, and fills the buffer exactly; a name of 14 is
    // refused.
    if (static_cast<int64_t>(n) + 2 >= pEx->NameSpaceSize) {
      hardError = OV_ERR_NAME_SPACE_LONG;
      return false;
    }
    // The push comes before NameSpace is overwritten, while it still holds the name of the
    // enclosing space.
    if (expression_PushNameSpace(pEx)) {
      hardError = OV_ERR_NO_MEMORY;
      return false;
    }
    std::memcpy(pEx->NameSpace, modName, n);
    std::memcpy(pEx->NameSpace + n, "::", 3);
  }

  // A statement made of keywords alone has no argument node, but the program needs one to carry
  // its code, so an empty node is made unless ITEM_NONODE asked for none.
  if (!first && !noNode && !argument()) {
    hardError = OV_ERR_NO_MEMORY;
    return false;
  }
  if (first) first->OpCode = line->OpCode;
  // With a mark the nodes already lie in the current arena and nothing needs to move. A segment of
  // the statement's own is joined with the old one and stays current, so oldSegment must not be
  // used after this.
  if (!marked) {
    alloc_MergeAndFinish(segment, oldSegment);
    pEx->CurrentSegment = segment;
  }
  return true;
}

// Takes back what the items changed, for a line that failed. The order matters at the end:
// functionKey lies in the statement's memory, so the function table is put right before that
// memory is released.
void Statement::undo() {
  if (function) {
    if (createdFunction) {
      deleteText(pEx->FunctionTable, functionKey, pEx->GlobalSegment);
      // The walk uses the address of each link, so the first record and a later one are unlinked
      // by the same assignment.
      for (SymbolUF **p = &pEx->FunctionList; *p; p = &(*p)->NextFunction)
        if (*p == function) {
          *p = function->NextFunction;
          break;
        }
    } else {
      function->ArgumentCount = oldArgumentCount;
      function->Name = oldName;
    }
  }
  pEx->CurrentFunction = oldCurrentFunction;
  pEx->FunctionAwaitingStart = oldAwaiting;
  pEx->InFunction = oldInFunction;
  // The count slot may point into this statement's nodes, and local tables it opened go too.
  pEx->LocalCountSlot = oldLocalCountSlot;
  if (madeLocals) {
    alloc_FreeSegment(pEx->LocalSegment);
    pEx->LocalVariableTable = nullptr;
    pEx->DeclaredGlobalTable = nullptr;
    pEx->LocalVariableCount = oldLocalCount;
  }
  // Passing no kinds skips the nesting check, so taking back the statement's own pushes reports
  // nothing.
  for (; pushed > 0; --pushed) _ex_PopLabel(pEx, nullptr);
  if (marked)
    alloc_Release(oldSegment, mark);
  else
    alloc_FinishSegment(segment);
  pEx->CurrentSegment = oldSegment;
}

// The code of every assignment form: lines made of a left value, an operator, an expression and
// the newline.
int64_t assignmentOpcode(const SyntaxLine *table, int64_t op) {
  // Lets the LET matcher give the same code as the table's plain assignment lines. A line counts
  // only if it is exactly left value, the operator [op], expression, newline. The result 0 means
  // that the operator makes no assignment.
  for (const SyntaxLine *l = table; l && l->OpCode; ++l) {
    const SyntaxItem *it = l->Items;
    if (it[0].Type == ITEM_LVAL && it[1].Type == ITEM_KEYWORD && it[2].Type == ITEM_EXPR && it[3].Type == ITEM_CHAR &&
        it[3].Value == kNewline && it[4].Type == ITEM_END && it[1].Value == op)
      return l->OpCode;
  }
  return 0;
}

// The value of the n-th KEYWORD item of a line, or [fallback].
int64_t keywordItem(const SyntaxLine *line, int n, int64_t fallback) {
  // The number n counts down on keyword items alone, as the type is tested first. For a line with
  // the items KEYWORD, EXPR, KEYWORD and n = 1, the expression is passed over and the second
  // keyword's value returned. A missing line gives the fallback.
  for (int i = 0; line && i < VOCAB_SYNTAX_ITEMS && line->Items[i].Type != ITEM_END; ++i)
    if (line->Items[i].Type == ITEM_KEYWORD && n-- == 0) return line->Items[i].Value;
  return fallback;
}

// The innermost index of this thread. Each RunIndex remembers the one before it and puts it back
// when destroyed, so an analysis started inside another one on the same thread does not disturb
// it.
thread_local const RunIndex *tCurrentIndex = nullptr;

eNODE *fail(int *error, int code) {
  *error = code;
  return nullptr;
}

}  // namespace

namespace ex {

// The index lives in an arena of its own; when that has no room the tables are scanned.
RunIndex::RunIndex(AnalyserObject *pEx) noexcept : owner_(pEx), segment_(newSegment(pEx)), outer_(tCurrentIndex) {
  // syntax_ is set only after the whole table has been indexed. A half-built index thus stays out
  // of use, because forLines gives none while syntax_ is empty. The operators are indexed
  // separately, so one of the two can fail without the other.
  if (segment_ && pEx->SyntaxTable && indexLines(pEx->SyntaxTable)) syntax_ = pEx->SyntaxTable;
  if (segment_ && pEx->Binaries && indexBinaries(pEx->Binaries)) binaries_ = pEx->Binaries;
  tCurrentIndex = this;
}

RunIndex::~RunIndex() {
  // Puts the outer index back before this one's memory goes. Indexes must therefore be destroyed
  // last first and on the thread that made them, as a local variable is.
  tCurrentIndex = outer_;
  alloc_FinishSegment(segment_);
}

template <class T>
T *RunIndex::take(size_t n) noexcept {
  // None is the answer both for zero elements and for no room, so callers test the size too. The
  // elements are raw memory and must be filled before they are read.
  return n ? static_cast<T *>(alloc_Alloc(n * sizeof(T), segment_)) : nullptr;
}

namespace {

// Where the general matcher sends a line: by its first item's keyword or character code, to the
// lines of names, or (kAlways) to the lines tried for any lexeme.
enum LineKind { kAlways, kNames, kKeyword, kCharacter };

LineKind kindOf(const SyntaxLine *line) {
  // A line with a matcher of its own may accept lexemes that its first item does not show, as
  // ex_IsCommandLET does with its optional keyword, so it has to be tried for any lexeme. Putting
  // a line into kAlways costs just time; a narrower kind is right only if the line cannot match
  // any other lexeme.
  if (line->Matcher && line->Matcher != ex_IsCommandThis) return kAlways;
  const SyntaxItem &it = line->Items[0];
  if (it.Type == ITEM_KEYWORD) return kKeyword;
  if (it.Type == ITEM_CHAR) return kCharacter;
  if (it.Type == ITEM_LVAL || it.Type == ITEM_LVALS || it.Type == ITEM_NAME || it.Type == ITEM_FUNC) return kNames;
  return kAlways;
}

}  // namespace

// The lines tried for a code are, in table order, those of the code and those tried for any
// lexeme; the same for names.
bool RunIndex::indexLines(const SyntaxLine *table) noexcept {
  // Works in three passes over the table: the first finds the largest codes, the second counts the
  // lines of each code, and the third fills the lists. Counting first lets all lists share one
  // block of exactly the needed size.
  size_t lineCount = 0, alwaysCount = 0, nameCount = 0;
  int64_t largest[2] = {-1, -1};
  for (const SyntaxLine *line = table; line->OpCode; ++line, ++lineCount) {
    const LineKind kind = kindOf(line);
    if (kind == kAlways) ++alwaysCount;
    if (kind == kNames) ++nameCount;
    if (kind == kKeyword || kind == kCharacter) {
      const int64_t code = line->Items[0].Value;
      // One code outside the range gives up the whole index, and ex_Command_r then scans the
      // table. Dropping just that line would change which statements match.
      if (code < 0 || code >= kCodeLimit) return false;
      int64_t &top = largest[kind == kCharacter];
      if (code > top) top = code;
    }
  }
  ByCode *const byKind[2] = {&codes_, &chars_};
  for (int k = 0; k < 2; ++k) {
    ByCode &by = *byKind[k];
    by.size = largest[k] + 1;
    // The largest code starts at -1, so a table without such lines gets size 0 and no array.
    // Otherwise a slot holds the number of the code's list, or -1 for a code that starts no line.
    if (by.size && !(by.slot = take<int32_t>(static_cast<size_t>(by.size)))) return false;
    for (int64_t c = 0; c < by.size; ++c) by.slot[c] = -1;
    if (lineCount && !(by.lists = take<Lines>(lineCount))) return false;
  }
  // The lists of the codes, counted first.
  for (const SyntaxLine *line = table; line->OpCode; ++line) {
    const LineKind kind = kindOf(line);
    if (kind != kKeyword && kind != kCharacter) continue;
    ByCode &by = *byKind[kind == kCharacter];
    int32_t &slot = by.slot[line->Items[0].Value];
    // Lists are numbered in the order in which their codes first appear. There can be no more
    // codes than lines, so the lineCount entries taken above suffice.
    if (slot < 0) {
      slot = by.listCount++;
      by.lists[slot] = Lines{};
    }
    ++by.lists[slot].count;
  }
  // Lines tried for any lexeme are repeated in every list. With 2 such lines, 3 lines of names and
  // one keyword with 4 lines, this gives 2 + 2 + 3 = 7, and the keyword adds 2 + 4, so the pool
  // holds 13 pointers.
  size_t total = alwaysCount + alwaysCount + nameCount;
  for (ByCode *by : byKind)
    for (int32_t i = 0; i < by->listCount; ++i) total += alwaysCount + by->lists[i].count;
  const SyntaxLine **pool = take<const SyntaxLine *>(total);
  if (total && !pool) return false;
  // Cuts the next piece from the pool and sets the count back to 0, from where append() counts up
  // again. The old count is still needed for the size, which the callers work out before the call.
  auto place = [&pool](Lines &list, size_t size) {
    list.first = pool;
    list.count = 0;
    pool += size;
  };
  place(always_, alwaysCount);
  place(names_, alwaysCount + nameCount);
  for (ByCode *by : byKind)
    for (int32_t i = 0; i < by->listCount; ++i) place(by->lists[i], alwaysCount + by->lists[i].count);

  auto append = [](Lines &list, const SyntaxLine *line) { list.first[list.count++] = line; };
  // One walk in table order fills all lists, so each list keeps the table's order. That order
  // decides the result, because ex_Command_r stops at the first line that does not answer
  // OV_ERR_NO_MATCH.
  for (const SyntaxLine *line = table; line->OpCode; ++line) {
    switch (kindOf(line)) {
      case kAlways:
        append(always_, line);
        append(names_, line);
        for (ByCode *by : byKind)
          for (int32_t i = 0; i < by->listCount; ++i) append(by->lists[i], line);
        break;
      case kNames:
        append(names_, line);
        break;
      case kKeyword:
      case kCharacter: {
        ByCode &by = *byKind[kindOf(line) == kCharacter];
        append(by.lists[by.slot[line->Items[0].Value]], line);
        break;
      }
    }
  }
  return true;
}

bool RunIndex::indexBinaries(const VocabBinary *binaries) noexcept {
  int64_t largest = -1;
  for (const VocabBinary *b = binaries; b->Code; ++b) {
    if (b->Code < 0 || b->Code >= kCodeLimit) return false;
    if (b->Code > largest) largest = b->Code;
  }
  const int64_t size = largest + 1;
  int64_t *levels = take<int64_t>(static_cast<size_t>(size));
  if (size && !levels) return false;
  // kNone marks a code that is no binary operator. It also shows the loop below whether a code has
  // been filled already.
  for (int64_t c = 0; c < size; ++c) levels[c] = kNone;
  for (const VocabBinary *b = binaries; b->Code; ++b)
    if (levels[b->Code] == kNone) levels[b->Code] = b->Precedence;  // the first entry counts
  precedence_ = levels;
  precedenceSize_ = size;
  return true;
}

const RunIndex *RunIndex::forLines(const AnalyserObject *pEx) {
  const RunIndex *ix = tCurrentIndex;
  // The index is used only for the analyser and the very table it was built from. If SyntaxTable
  // has been changed since, or another analyser runs on this thread, the caller gets none and
  // scans.
  return ix && ix->owner_ == pEx && ix->syntax_ && ix->syntax_ == pEx->SyntaxTable ? ix : nullptr;
}

const RunIndex *RunIndex::forBinaries(const AnalyserObject *pEx) {
  const RunIndex *ix = tCurrentIndex;
  return ix && ix->owner_ == pEx && ix->binaries_ && ix->binaries_ == pEx->Binaries ? ix : nullptr;
}

RunIndex::Lines RunIndex::lines(AnalyserObject *pEx) const {
  if (lex_EOF(pEx->Lexer)) return always_;
  switch (lex_Type(pEx->Lexer)) {
    case LEX_SYMBOL:
      return names_;
    case LEX_CODE:
    case LEX_CHARACTER: {
      const ByCode &by = lex_Type(pEx->Lexer) == LEX_CODE ? codes_ : chars_;
      // A keyword or character that starts no line of its own can still be taken by the lines
      // tried for any lexeme, so those are the answer, not an empty list.
      const Lines *list = by.find(lex_Long(pEx->Lexer));
      return list ? *list : always_;
    }
    default:
      return always_;
  }
}

}  // namespace ex

extern "C" {

// Puts a label on the construct stack, using a popped cell again if there is one. Cells go back to
// the analyser's free list and not to their segment, so [segment] must live as long as the
// analyser uses the stack. When there is no room it returns 1 with the stack unchanged.
OV_API int _ex_PushLabel(AnalyserObject *pEx, SymbolLABEL *label, int64_t kind, void *segment) noexcept {
  if (!pEx) return 1;
  LabelStackCell *cell = pEx->FreeStackCells;
  if (cell)
    pEx->FreeStackCells = cell->Below;
  else if (!(cell = newIn<LabelStackCell>(segment ? segment : pEx->GlobalSegment)))
    return 1;
  cell->Label = label;
  cell->Kind = kind;
  cell->Below = pEx->ConstructStack;
  pEx->ConstructStack = cell;
  return 0;
}

OV_API SymbolLABEL *_ex_PopLabel(AnalyserObject *pEx, const int64_t *kinds) noexcept {
  if (!pEx || !pEx->ConstructStack) return nullptr;
  LabelStackCell *cell = pEx->ConstructStack;
  pEx->ConstructStack = cell->Below;
  // The cell goes onto the free list but keeps its label and kind, which are read below. Nothing
  // may push in between, as a push would reuse the cell.
  cell->Below = pEx->FreeStackCells;
  pEx->FreeStackCells = cell;
  // No kinds, or three zeros, means no check. A cell of another kind is reported, yet it is still
  // popped and its label returned, so the analysis can go on after a wrongly closed construct.
  if (kinds && (kinds[0] || kinds[1] || kinds[2]) && cell->Kind != kinds[0] && cell->Kind != kinds[1] &&
      cell->Kind != kinds[2])
    report(pEx, OV_ERR_NESTING);
  return cell->Label;
}

OV_API void _ex_CleanLabelStack(AnalyserObject *pEx) noexcept {
  if (!pEx || !pEx->ConstructStack) return;
  // One report covers all open constructs, however many cells the loop then pops.
  report(pEx, OV_ERR_UNCLOSED);
  while (pEx->ConstructStack) _ex_PopLabel(pEx, nullptr);
}

OV_API int ex_PushWaitingLabel(AnalyserObject *pEx, SymbolLABEL *label) noexcept {
  if (!pEx) return 1;
  // The limit keeps the write below inside WaitingLabels. Statement passes this code on as a soft
  // error.
  if (pEx->WaitingLabelCount >= EX_MAX_SAME_LABEL) return OV_ERR_TOO_MANY_LABELS;
  pEx->WaitingLabels[pEx->WaitingLabelCount++] = label;
  return 0;
}

OV_API SymbolLABEL *ex_PopWaitingLabel(AnalyserObject *pEx) noexcept {
  if (!pEx || !pEx->WaitingLabelCount) return nullptr;
  return pEx->WaitingLabels[--pEx->WaitingLabelCount];
}

OV_API SymbolLABEL *_new_SymbolLABEL(AnalyserObject *pEx) noexcept {
  if (!pEx) return nullptr;
  // Labels come from the global segment because the label table, the construct stack and nodes of
  // other statements point to them after this statement's memory may have been given back. Serial
  // numbers start at 1, as the counter is raised first.
  SymbolLABEL *label = newIn<SymbolLABEL>(pEx->GlobalSegment);
  if (label) label->Serial = ++pEx->LabelCount;
  return label;
}

OV_API void ex_CheckUndefinedLabels(AnalyserObject *pEx) noexcept {
  if (!pEx || !pEx->LabelTable) return;
  sym_TraverseSymbolTable(
      pEx->LabelTable,
      [](char *key, void *value, void *data) {
        auto *p = static_cast<AnalyserObject *>(data);
        const SymbolLABEL *label = static_cast<const SymbolLABEL *>(value);
        if (label && label->Node) return;
        if (p->ReportFunction)
          reportAt(p, "", 0, OV_ERR_LABEL_UNDEFINED, key);
        else
          ++p->ErrorCount;
      },
      pEx);
}

// Sets the analyser up for one run. The caller must have filled in the lexer, the allocator
// functions, both buffer sizes, BuiltinFunctions and Binaries before; the last two are tested here
// but not set. On failure all is released through ex_free.
OV_API int ex_init(AnalyserObject *pEx) noexcept {
  if (!pEx) return 1;
  lex_StartIteration(pEx->Lexer);
  pEx->CurrentSegment = newSegment(pEx);
  pEx->GlobalSegment = newSegment(pEx);
  pEx->LocalSegment = newSegment(pEx);
  pEx->GlobalVariableTable = newTable(pEx->GlobalSegment);
  pEx->LabelTable = newTable(pEx->GlobalSegment);
  pEx->ConstantTable = newTable(pEx->GlobalSegment);
  pEx->FunctionTable = newTable(pEx->GlobalSegment);
  pEx->LocalVariableTable = pEx->DeclaredGlobalTable = nullptr;
  pEx->CurrentFunction = nullptr;
  pEx->NodeCount = 0;
  pEx->FunctionAwaitingStart = nullptr;
  pEx->FunctionList = nullptr;
  pEx->ConstructStack = pEx->FreeStackCells = nullptr;
  pEx->LocalCountSlot = nullptr;
  pEx->InFunction = pEx->DeclareVars = pEx->DefaultLocal = 0;
  pEx->GlobalVariableCount = pEx->LabelCount = pEx->LocalVariableCount = pEx->FunctionCount = 0;
  pEx->NameSpaceStack = nullptr;
  pEx->StringTableSize = 0;
  pEx->WaitingLabelCount = 0;
  pEx->Program = nullptr;
  pEx->ExpressionDepth = 0;
  pEx->NameBuffer = pEx->NameBufferSize > 0
                        ? static_cast<char *>(allocIn(pEx->CurrentSegment, static_cast<size_t>(pEx->NameBufferSize)))
                        : nullptr;
  pEx->NameSpace = pEx->NameSpaceSize > 0
                       ? static_cast<char *>(allocIn(pEx->CurrentSegment, static_cast<size_t>(pEx->NameSpaceSize)))
                       : nullptr;
  // The allocations above are tested together here. NameSpace is left to the next test, which
  // tells a size that is too small from a lack of memory.
  const bool ok = pEx->CurrentSegment && pEx->GlobalSegment && pEx->LocalSegment && pEx->GlobalVariableTable &&
                  pEx->LabelTable && pEx->ConstantTable && pEx->FunctionTable && pEx->NameBuffer &&
                  pEx->BuiltinFunctions && pEx->Binaries;
  if (!ok) {
    ex_free(pEx);
    return OV_ERR_NO_MEMORY;
  }
  // "main::" has 6 characters and needs a NUL, so 7 bytes are the least that will do.
  if (pEx->NameSpaceSize <= 6 || !pEx->NameSpace) {
    const int rc = pEx->NameSpaceSize <= 6 ? OV_ERR_NAME_SPACE_LONG : OV_ERR_NO_MEMORY;
    ex_free(pEx);
    return rc;
  }
  std::memcpy(pEx->NameSpace, "main::", 7);
  // The list ends at the entry without a name. This must come after the tables and the name space
  // are ready, since the constants are entered into them.
  for (const VocabConstant *c = pEx->PredeclaredConstants; c && c->Name; ++c)
    if (ex_PredeclareGlobalLongConst(pEx, c->Name, c->Value)) {
      ex_free(pEx);
      return OV_ERR_NO_MEMORY;
    }
  return 0;
}

OV_API void ex_Command_r(AnalyserObject *pEx, eNODE **command, int *error) noexcept {
  eNODE *node = nullptr;
  int code = OV_ERR_NO_MATCH;
  if (pEx && pEx->SyntaxTable) {
    Lexeme *start = nullptr;
    lex_SavePosition(pEx->Lexer, &start);
    // Each line starts from the same lexeme, whatever the line before it consumed. Any code but
    // OV_ERR_NO_MATCH ends the search: 0 is a match, and a real error belongs to the line that
    // recognised the statement.
    auto tryLine = [&](const SyntaxLine *line) {
      lex_RestorePosition(pEx->Lexer, &start);
      SyntaxMatcher matcher = line->Matcher ? line->Matcher : ex_IsCommandThis;
      pEx->ExpressionDepth = 0;
      node = matcher(pEx, line, &code);
      return code != OV_ERR_NO_MATCH;
    };
    if (const RunIndex *ix = RunIndex::forLines(pEx)) {
      const RunIndex::Lines lines = ix->lines(pEx);
      bool matched = false;
      for (const SyntaxLine *line : lines)
        if ((matched = tryLine(line))) break;
      // Past the last line the scan leaves the lexer where that line's matcher left it; a left
      // out line fails at the start.
      if (!matched && (lines.empty() || lines.back()[1].OpCode != 0)) {
        // The lists hold pointers into the table itself, so the row after the last one tried can
        // be looked at: a code of 0 there means that the table ends.
        lex_RestorePosition(pEx->Lexer, &start);
        pEx->ExpressionDepth = 0;
        node = nullptr;
      }
    } else {
      for (const SyntaxLine *line = pEx->SyntaxTable; line->OpCode; ++line)
        if (tryLine(line)) break;
    }
  }
  if (command) *command = node;
  if (error) *error = code;
}

OV_API int ex_Command_l(AnalyserObject *pEx, eNODE_l **program) noexcept {
  if (!pEx) return 1;
  // Lives for the whole run, so that each ex_Command_r call below finds it through the thread's
  // current index.
  const RunIndex index(pEx);
  failedAllocations = 0;
  reportedNoMemory = false;
  preprocess(pEx, PREPROC_SYNTAX_START);
  pEx->WaitingLabelCount = 0;
  pEx->Program = nullptr;
  eNODE_l *tail = nullptr;
  // File and line of the latest statement are kept outside the loop for reports made at the end of
  // the input, where the lexer has no current lexeme to take them from.
  char *file = nullptr;
  int64_t line = 0;
  while (!lex_EOF(pEx->Lexer) && lex_Type(pEx->Lexer) != 0) {
    file = lex_FileName(pEx->Lexer);
    line = lex_LineNumber(pEx->Lexer);
    preprocess(pEx, PREPROC_SYNTAX_LINE);
    Lexeme *before = nullptr, *after = nullptr;
    lex_SavePosition(pEx->Lexer, &before);
    eNODE *command = nullptr;
    int error = 0;
    ex_Command_r(pEx, &command, &error);
    // Out of memory the analysis stops: the statements after a half-made one would only bring
    // errors that are not in the program.
    if (error == OV_ERR_NO_MEMORY || failedAllocations) {
      reportAt(pEx, file, line, OV_ERR_NO_MEMORY);
      return 1;
    }
    // After an error the rest of the line is skipped up to its newline, so one bad statement gives
    // one report and the analysis resumes at the line's end.
    if (error) {
      if (lex_EOF(pEx->Lexer))
        reportAt(pEx, file, line, error);
      else
        report(pEx, error);
      while (!lex_EOF(pEx->Lexer) && !atChar(pEx, kNewline)) advance(pEx);
    } else if (command) {
      eNODE_l *cell = _new_eNODE_l(pEx, file, line);
      if (!cell) return 1;
      preprocess(pEx, PREPROC_SYNTAX_NODE);
      cell->Element = command;
      // All labels waiting for a statement get this cell: two labels in front of a statement with
      // NodeId 7 both have Node 7. A statement without a node does not come here, so its labels go
      // on waiting for the next one.
      for (uint64_t i = 0; i < pEx->WaitingLabelCount; ++i) pEx->WaitingLabels[i]->Node = cell->NodeId;
      pEx->WaitingLabelCount = 0;
      // The function's code starts at the first cell made since its name was read. From then on
      // func() refuses a second definition.
      if (pEx->FunctionAwaitingStart) {
        pEx->FunctionAwaitingStart->StartNode = cell->NodeId;
        pEx->FunctionAwaitingStart = nullptr;
      }
      if (tail)
        tail->NextCell = cell;
      else
        pEx->Program = cell;
      tail = cell;
    }
    // Every pass moves on, whatever a table or a preprocessor did.
    lex_SavePosition(pEx->Lexer, &after);
    if (after == before && !lex_EOF(pEx->Lexer)) advance(pEx);
  }
  // Labels at the very end of the program have no statement to stand for. An extra cell without a
  // command gives them a node to jump to. This has to come before ex_CheckUndefinedLabels, which
  // would report them otherwise.
  if (pEx->WaitingLabelCount) {
    eNODE_l *cell = _new_eNODE_l(pEx, file ? file : const_cast<char *>(""), line);
    if (!cell) return 1;
    for (uint64_t i = 0; i < pEx->WaitingLabelCount; ++i) pEx->WaitingLabels[i]->Node = cell->NodeId;
    pEx->WaitingLabelCount = 0;
    if (tail)
      tail->NextCell = cell;
    else
      pEx->Program = cell;
  }
  ex_CleanNameSpaceStack(pEx);
  if (pEx->ConstructStack) {
    reportAt(pEx, file ? file : "", line, OV_ERR_UNCLOSED);
    while (pEx->ConstructStack) _ex_PopLabel(pEx, nullptr);
  }
  ex_CheckUndefinedLabels(pEx);
  if (pEx->GlobalVariableCount == 0) pEx->GlobalVariableCount = 1;
  preprocess(pEx, PREPROC_SYNTAX_END);
  if (program) *program = pEx->Program;
  return 0;
}

// The general matcher: runs the line's items one after the other on a Statement, then finish().
// The analyser's state is saved before the first item, and every failure after an item goes
// through undo().
OV_API eNODE *ex_IsCommandThis(AnalyserObject *pEx, const SyntaxLine *line, int *error) noexcept {
  int dummy = 0;
  if (!error) error = &dummy;
  *error = 0;
  if (!pEx || !line) return fail(error, OV_ERR_ANALYSER_INTERNAL);
  Statement st(pEx, line);
  st.oldSegment = pEx->CurrentSegment;
  st.oldInFunction = pEx->InFunction;
  st.oldCurrentFunction = pEx->CurrentFunction;
  st.oldAwaiting = pEx->FunctionAwaitingStart;
  st.oldLocalCountSlot = pEx->LocalCountSlot;
  st.oldLocalCount = pEx->LocalVariableCount;

  // Keywords and characters take no memory, so the statement's segment is made only when the
  // first other item comes: a line that fails on its leading keywords makes none.
  bool ok = true;
  for (int i = 0; i < VOCAB_SYNTAX_ITEMS && line->Items[i].Type != ITEM_END; ++i) {
    const int64_t type = line->Items[i].Type;
    if (!st.segment && type != ITEM_KEYWORD && type != ITEM_CHAR && !st.makeSegment()) return fail(error, OV_ERR_NO_MEMORY);
    if (!st.item(line->Items[i])) {
      ok = false;
      break;
    }
  }
  // A line of nothing but keywords and characters still needs its memory before finish(), which
  // may make a node.
  if (ok && !st.segment && !st.makeSegment()) return fail(error, OV_ERR_NO_MEMORY);
  if (ok && st.finish()) {
    *error = st.softError;
    // With a soft error the node comes back together with a code other than 0, and ex_Command_l
    // then reports the code and does not add the node.
    return st.noNode ? nullptr : st.first;
  }
  *error = st.hardError ? st.hardError : st.softError ? st.softError : st.committed ? OV_ERR_WRONG_SYNTAX : OV_ERR_NO_MATCH;
  // The code chosen above ranks a definite error first, then a soft one, then a syntax error for a
  // committed statement. What remains is OV_ERR_NO_MATCH, which sends ex_Command_r to the next
  // line.
  st.undo();
  return nullptr;
}

OV_API eNODE *ex_IsCommandSLIF(AnalyserObject *, const SyntaxLine *, int *error) noexcept {
  // Matches nothing: the single-line form is recognised by ex_IsCommandIF, which sets CMD_SLIF
  // itself.
  if (error) *error = OV_ERR_NO_MATCH;
  return nullptr;
}

OV_API eNODE *ex_IsCommandIF(AnalyserObject *pEx, const SyntaxLine *line, int *error) noexcept {
  int dummy = 0;
  if (!error) error = &dummy;
  *error = 0;
  if (!pEx || !line) return fail(error, OV_ERR_ANALYSER_INTERNAL);
  // The keywords are taken from the table's line, so a table may use other codes for them. The KW_
  // values serve where the line has no such item.
  const int64_t kwIf = keywordItem(line, 0, KW_IF), kwThen = keywordItem(line, 1, KW_THEN);
  int64_t kind = CMD_IF;
  for (int i = 0; i < VOCAB_SYNTAX_ITEMS && line->Items[i].Type != ITEM_END; ++i)
    if (line->Items[i].Type == ITEM_JUMP_FORWARD) kind = line->Items[i].Kind[0];
  if (!atCode(pEx, kwIf)) return fail(error, OV_ERR_NO_MATCH);
  advance(pEx);
  eNODE *command = _new_eNODE(pEx);
  if (!command) return fail(error, OV_ERR_NO_MEMORY);
  ex_Expression_r(pEx, &command->Param1.pNode);
  if (!command->Param1.pNode || !atCode(pEx, kwThen)) return fail(error, OV_ERR_WRONG_SYNTAX);
  advance(pEx);
  // A newline after THEN opens a block: the second node holds the label to jump to, and the label
  // goes onto the construct stack for the line that closes or continues the block. The push is the
  // last step that can fail, so no failure leaves it behind.
  if (atChar(pEx, kNewline)) {
    advance(pEx);
    eNODE *target = _new_eNODE(pEx);
    SymbolLABEL *label = target ? _new_SymbolLABEL(pEx) : nullptr;
    if (!label || _ex_PushLabel(pEx, label, kind, pEx->GlobalSegment)) return fail(error, OV_ERR_NO_MEMORY);
    target->Param1.pLabel = label;
    command->NextArgument = target;
    command->OpCode = line->OpCode;
    return command;
  }
  // The statements that cannot follow THEN on the same line.
  static constexpr int64_t kNotAfterThen[] = {KW_MODULE, KW_END,    KW_LOCAL,  KW_DECLARE, KW_CONST, KW_GLOBAL,
                                              KW_VAR,    KW_FUNCTION, KW_SUB,  KW_NEXT,    KW_WHILE, KW_WEND,
                                              KW_UNTIL,  KW_REPEAT, KW_FOR,    KW_IF,      KW_ELSEIF, KW_ELSE,
                                              KW_ELIF,   KW_ELSIF,  KW_ENDIF};
  // Reached when something follows THEN on the same line. Block openers, closers and declarations
  // are refused there, so a second IF behind THEN is a syntax error.
  for (int64_t kw : kNotAfterThen)
    if (atCode(pEx, kw)) return fail(error, OV_ERR_WRONG_SYNTAX);
  // The lexer is left on the statement behind THEN. ex_Command_l matches it in its next pass as a
  // statement of its own, and this node holds just the condition.
  command->OpCode = CMD_SLIF;
  return command;
}

OV_API eNODE *ex_IsCommandLET(AnalyserObject *pEx, const SyntaxLine *line, int *error) noexcept {
  int dummy = 0;
  if (!error) error = &dummy;
  *error = 0;
  if (!pEx || !line) return fail(error, OV_ERR_ANALYSER_INTERNAL);
  // The keyword may be left out, so this matcher is also offered statements that are no
  // assignment. It answers OV_ERR_NO_MATCH as long as no name has been seen.
  if (atCode(pEx, KW_LET)) advance(pEx);
  if (!atName(pEx)) return fail(error, OV_ERR_NO_MATCH);
  eNODE *command = _new_eNODE(pEx);
  if (!command) return fail(error, OV_ERR_NO_MEMORY);
  if (!(command->Param1.pNode = ex_LeftValue(pEx)) || !atType(pEx, LEX_CODE)) return fail(error, OV_ERR_WRONG_SYNTAX);
  const int64_t opcode = assignmentOpcode(pEx->SyntaxTable, lex_Long(pEx->Lexer));
  if (!opcode) return fail(error, OV_ERR_WRONG_SYNTAX);
  advance(pEx);
  eNODE *value = _new_eNODE(pEx);
  if (!value) return fail(error, OV_ERR_NO_MEMORY);
  ex_Expression_r(pEx, &value->Param1.pNode);
  if (!value->Param1.pNode || !atChar(pEx, kNewline)) return fail(error, OV_ERR_WRONG_SYNTAX);
  command->NextArgument = value;
  command->OpCode = opcode;
  return command;
}

OV_API eNODE *ex_IsCommandCALL(AnalyserObject *pEx, const SyntaxLine *line, int *error) noexcept {
  int dummy = 0;
  if (!error) error = &dummy;
  *error = 0;
  if (!pEx || !line) return fail(error, OV_ERR_ANALYSER_INTERNAL);
  const bool keyword = atCode(pEx, keywordItem(line, 0, KW_CALL));
  if (keyword) advance(pEx);
  if (!atName(pEx)) return fail(error, OV_ERR_NO_MATCH);
  const char *written = lex_String(pEx->Lexer);
  if (ex_ConvertName(pEx, written, pEx->NameBuffer, static_cast<size_t>(pEx->NameBufferSize)))
    return fail(error, keyword ? OV_ERR_NAME_LONG : OV_ERR_NO_MATCH);
  // With the CALL keyword an unknown name is entered, as the function may be defined further on.
  // Without it the name must be known already; otherwise the statement is left to the other lines.
  void **slot = ex_LookupUserFunction(pEx, keyword ? 1 : 0);
  if (!keyword && (!slot || !*slot)) return fail(error, OV_ERR_NO_MATCH);
  if (!slot) return fail(error, OV_ERR_NO_MEMORY);
  if (!*slot) {
    SymbolUF *f = _new_SymbolUF(pEx);
    if (!f || !(f->Name = copyIn(pEx->GlobalSegment, written, std::strlen(written)))) return fail(error, OV_ERR_NO_MEMORY);
    *slot = f;
  }
  SymbolUF *function = static_cast<SymbolUF *>(*slot);
  advance(pEx);
  // A name followed by "=" or "[" is being assigned to, even if a function has the same name, so
  // the line is passed on as no match.
  if (atCode(pEx, CMD_EQ) || atChar(pEx, '[')) return fail(error, OV_ERR_NO_MATCH);

  eNODE *command = _new_eNODE(pEx);
  eNODE *call = command ? _new_eNODE(pEx) : nullptr;
  if (!call) return fail(error, OV_ERR_NO_MEMORY);
  call->OpCode = NODE_USERFUNC;
  call->Param1.pFunction = function;
  command->Param1.pNode = call;

  bool whole = false;
  if (atChar(pEx, '(')) {
    // Look ahead to the end of the line: the parentheses hold the whole argument list when a
    // comma stands at depth 1 or the line ends with the closing parenthesis.
    Lexeme *start = nullptr;
    lex_SavePosition(pEx->Lexer, &start);
    // For (a),b the depth is back at 0 when the comma comes and the last lexeme is b, so the
    // parentheses belong to the first argument alone. For (a,b) the comma stands at depth 1, and
    // for (a) the line ends with the parenthesis; both hold the whole list.
    int depth = 0;
    bool lastIsClose = false;
    while (!lex_EOF(pEx->Lexer) && !atChar(pEx, kNewline)) {
      lastIsClose = atChar(pEx, ')');
      if (atChar(pEx, '('))
        ++depth;
      else if (lastIsClose)
        --depth;
      else if (atChar(pEx, ',') && depth == 1)
        whole = true;
      advance(pEx);
    }
    whole = whole || lastIsClose;
    lex_RestorePosition(pEx->Lexer, &start);
  }
  if (whole) {
    advance(pEx);
    if (atChar(pEx, ')')) {
      advance(pEx);
      if (!atChar(pEx, kNewline)) return fail(error, OV_ERR_WRONG_SYNTAX);
      advance(pEx);
    } else {
      if (!(call->Param2.pList = ex_ExpressionList(pEx))) return fail(error, OV_ERR_WRONG_SYNTAX);
      if (!atChar(pEx, ')')) {
        report(pEx, OV_ERR_NO_CLOSE_PAREN);
        return fail(error, OV_ERR_WRONG_SYNTAX);
      }
      advance(pEx);
      if (!atChar(pEx, kNewline)) return fail(error, OV_ERR_WRONG_SYNTAX);
    }
  } else if (atChar(pEx, kNewline)) {
    advance(pEx);
  } else {
    if (!(call->Param2.pList = ex_ExpressionList(pEx)) || !atChar(pEx, kNewline)) return fail(error, OV_ERR_WRONG_SYNTAX);
  }
  command->OpCode = line->OpCode;
  return command;
}

OV_API eNODE *ex_IsCommandOPEN(AnalyserObject *pEx, const SyntaxLine *line, int *error) noexcept {
  int dummy = 0;
  if (!error) error = &dummy;
  *error = 0;
  if (!pEx || !line) return fail(error, OV_ERR_ANALYSER_INTERNAL);
  const int64_t kwOpen = keywordItem(line, 0, KW_OPEN), kwFor = keywordItem(line, 1, KW_FOR),
                kwAs = keywordItem(line, 2, KW_AS), kwLen = keywordItem(line, 3, CMD_LEN),
                kwEq = keywordItem(line, 4, CMD_EQ);
  if (!atCode(pEx, kwOpen)) return fail(error, OV_ERR_NO_MATCH);
  advance(pEx);
  eNODE *command = _new_eNODE(pEx);
  if (!command) return fail(error, OV_ERR_NO_MEMORY);
  ex_Expression_r(pEx, &command->Param1.pNode);
  if (!command->Param1.pNode || !atCode(pEx, kwFor)) return fail(error, OV_ERR_WRONG_SYNTAX);
  advance(pEx);
  // The mode may be a plain name or a word that is a keyword elsewhere; symbolText gives the text
  // of either, and it is kept as a string.
  const char *mode = symbolText(pEx);
  if (!mode) return fail(error, OV_ERR_WRONG_SYNTAX);
  eNODE *modeNode = textNode(pEx, mode, std::strlen(mode));
  if (!modeNode) return fail(error, OV_ERR_NO_MEMORY);
  advance(pEx);
  if (!atCode(pEx, kwAs)) return fail(error, OV_ERR_WRONG_SYNTAX);
  advance(pEx);
  if (atCode(pEx, CMD_EXTOPL)) advance(pEx);
  eNODE *number = _new_eNODE(pEx);
  if (!number) return fail(error, OV_ERR_NO_MEMORY);
  ex_Expression_r(pEx, &number->Param1.pNode);
  if (!number->Param1.pNode) return fail(error, OV_ERR_WRONG_SYNTAX);
  eNODE *length = nullptr;
  if (atCode(pEx, kwLen)) {
    advance(pEx);
    if (!atCode(pEx, kwEq)) return fail(error, OV_ERR_WRONG_SYNTAX);
    advance(pEx);
    if (!(length = _new_eNODE(pEx))) return fail(error, OV_ERR_NO_MEMORY);
    ex_Expression_r(pEx, &length->Param1.pNode);
    if (!length->Param1.pNode) return fail(error, OV_ERR_WRONG_SYNTAX);
  } else {
    // Without a length the node gets a constant 1, so the command has the same four nodes in both
    // forms.
    length = _new_eNODE(pEx);
    eNODE *one = length ? _new_eNODE(pEx) : nullptr;
    if (!one) return fail(error, OV_ERR_NO_MEMORY);
    one->OpCode = NODE_LONG;
    one->Param1.lValue = 1;
    length->Param1.pNode = one;
  }
  if (!atChar(pEx, kNewline)) return fail(error, OV_ERR_WRONG_SYNTAX);
  advance(pEx);
  // The nodes are chained only after the whole line has matched, in the fixed order file name
  // expression, mode, number, length.
  command->NextArgument = modeNode;
  modeNode->NextArgument = number;
  number->NextArgument = length;
  command->OpCode = line->OpCode;
  return command;
}

}  // extern "C"
