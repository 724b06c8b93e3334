// Control flow: IF/ELSIF/ELSE/ENDIF and the single-line IF, WHILE/WEND, the DO/LOOP forms,
// REPEAT/UNTIL, FOR/TO/STEP/NEXT, GOTO, STOP and END. Every construct boundary was resolved by the
// analyser into list nodes held in the commands' arguments, so no command searches for its
// partner. The layouts of FOR lines that FORTO has met are kept under the CommandData slot of
// FORTO, with a finish function there that frees them.
#include <cmath>
#include <cstring>

#include "commands/flow_support.h"
#include "exec/fastpath.h"
#include "orvela/alloc.h"
#include "orvela/report.h"

namespace {

// Evaluates a condition: the result, or false with ErrorCode set (the caller then makes no jump).
bool condition(ExecuteObject *pEo, uint64_t expression, bool *truth) {
  Variable fast{};
  if (execute_FastNumber(pEo, expression, &fast)) {  // a pure numeric test makes no records
    *truth = flow_IsTrue(&fast);
    return true;
  }
  Mortals mortals(pEo);
  int err = 0;
  Variable *v = flow_Value(pEo, expression, mortals.list(), &err);
  if (err) {
    pEo->ErrorCode = err;
    return false;
  }
  *truth = flow_IsTrue(v);
  return true;
}

// A loop test: the condition is the running command's first argument; when it equals
// [jumpWhen], the jump goes to the line after the one the second argument names.
void conditionalJump(ExecuteObject *pEo, bool jumpWhen) {
  int err = 0;
  ArgCursor args = ArgCursor::ofLine(pEo, pEo->ProgramCounter, &err);
  const uint64_t expression = args.next(), partner = args.next();
  if (err) {
    pEo->ErrorCode = err;
    return;
  }
  bool truth = false;
  if (!condition(pEo, expression, &truth)) return;
  if (truth == jumpWhen) flow_Jump(pEo, flow_LineAfter(pEo, partner));
}

// Jumps to the list node that argument [index] of the running command names.
void jumpToArgument(ExecuteObject *pEo, int index) {
  int err = 0;
  const uint64_t target = ArgCursor::ofLine(pEo, pEo->ProgramCounter, &err).nth(index);
  if (err) pEo->ErrorCode = err;
  else flow_Jump(pEo, target);
}

bool isLong(const Variable *p) { return p && p->Type == VTYPE_LONG; }
double asDouble(const Variable *p) {
  if (!p) return 0.0;
  return p->Type == VTYPE_LONG ? static_cast<double>(p->Value.Long) : p->Type == VTYPE_DOUBLE ? p->Value.Double : 0.0;
}

// The pieces of one FOR line, found from any of its commands.
struct ForLine {
  uint64_t forLine = 0;   // the FOR command's list node
  uint64_t toLine = 0;    // the FORTO command's list node
  uint64_t stepLine = 0;  // the FORSTEP command's list node, 0 without STEP
  uint64_t bodyStart = 0; // the list node after the last part of the line
  uint64_t exit = 0;      // the list node after the NEXT
  uint64_t limit = 0;     // the limit's expression
  uint64_t step = 0;      // the step's expression, 0 without STEP
};

// Fills [f] from the FORTO line [toLine]; an argument chain of FORTO or FORSTEP that is corrupt
// is error 79 in *err.
void fromTo(const ExecuteObject *pEo, uint64_t toLine, ForLine *f, int *err) {
  f->toLine = toLine;
  ArgCursor to = ArgCursor::ofLine(pEo, toLine, err);
  f->limit = to.next();
  f->forLine = to.next();
  f->exit = flow_LineAfter(pEo, to.next());
  const uint64_t after = flow_LineAfter(pEo, toLine);
  if (flow_OpcodeAt(pEo, after) == CMD_FORSTEP) {
    f->stepLine = after;
    f->step = ArgCursor::ofLine(pEo, after, err).next();
    f->bodyStart = flow_LineAfter(pEo, after);
  } else {
    f->bodyStart = after;
  }
}

// A number for the loop: the expression's value converted by Convert2Numeric, on [mortals].
Variable *number(ExecuteObject *pEo, uint64_t expression, MortalList *mortals, int *err) {
  Variable *v = flow_Copy(pEo, expression, mortals, err);
  if (*err) return nullptr;
  if (!(v = execute_Convert2Numeric(pEo, v, mortals))) *err = OV_ERR_NO_MEMORY;
  return v;
}

// The same, computed into [scratch] without making records when the expression is purely numeric.
Variable *number(ExecuteObject *pEo, uint64_t expression, Variable *scratch, MortalList *mortals, int *err) {
  if (execute_FastNumber(pEo, expression, scratch)) return scratch;
  return number(pEo, expression, mortals, err);
}

// The slot of the plain variable [lvalue] names, as execute_LeftValue gives it; none where
// execute_LeftValue must decide (other left values, a variable that holds an array, bad serials).
Variable **plainSlot(const ExecuteObject *pEo, uint64_t lvalue) {
  const CodeNode *n = args_Node(pEo, lvalue);
  if (!n) return nullptr;
  Variable *array = n->OpCode == NODE_GLOBALVAR ? pEo->GlobalVariables
                    : n->OpCode == NODE_LOCALVAR ? pEo->LocalVariables
                                                 : nullptr;
  const int64_t serial = n->Word1.Long;
  if (!array || serial < array->LowBound || serial > array->HighBound) return nullptr;
  Variable **slot = &array->Value.Elements[serial - array->LowBound];
  return *slot && (*slot)->Type == VTYPE_ARRAY ? nullptr : slot;
}

// The slot of the loop variable [lvalue], with references stored in it followed.
Variable **loopSlot(ExecuteObject *pEo, uint64_t lvalue, MortalList *mortals, int *err) {
  if (Variable **slot = plainSlot(pEo, lvalue)) return args_FollowSlot(pEo, slot, err);
  Variable **slot = execute_LeftValue(pEo, lvalue, mortals, err, 0);
  if (*err || !slot) {
    if (!*err) *err = OV_ERR_NO_MEMORY;
    return nullptr;
  }
  return args_FollowSlot(pEo, slot, err);
}

// What FORTO needs of its line, kept per run so that each round does not walk the line again:
// a table indexed by the FORTO line's list node modulo its size, each entry naming its line.
struct ForLayout {
  ForLine f;
  uint64_t lvalue = 0; // the loop variable's left value
  bool limitConstant = false; // the limit is an integer constant, [limitValue]
  int64_t limitValue = 0;
};

constexpr int kFortoSlot = CMD_FORTO - VOCAB_OPCODE_FIRST;
constexpr uint64_t kLayouts = 64;

ForLayout *&layoutTable(ExecuteObject *pEo) { return reinterpret_cast<ForLayout *&>(pEo->CommandData[kFortoSlot]); }

void finishLayouts(ExecuteObject *pEo) noexcept {
  alloc_Free(layoutTable(pEo), pEo->Segment);
  layoutTable(pEo) = nullptr;
}

// Makes the whole entry afresh: nothing of the line that held it before survives. A line whose
// argument chains are corrupt (error 79 in *err) leaves the entry empty.
void makeLayout(const ExecuteObject *pEo, uint64_t toLine, ForLayout *l, int *err) {
  *l = ForLayout{};
  fromTo(pEo, toLine, &l->f, err);
  l->lvalue = ArgCursor::ofLine(pEo, l->f.forLine, err).next();
  if (*err) {
    *l = ForLayout{};
    return;
  }
  const CodeNode *limit = args_Node(pEo, l->f.limit);
  l->limitConstant = limit && limit->OpCode == NODE_LONG;
  l->limitValue = l->limitConstant ? limit->Word1.Long : 0;
}

// The layout of the FOR line whose FORTO is on [toLine]: from the table, or made. A copy, as
// the expressions of the line may run other FOR lines that take over the entry.
ForLayout layoutOf(ExecuteObject *pEo, uint64_t toLine, int *err) {
  ForLayout *table = layoutTable(pEo);
  if (!table) {
    table = static_cast<ForLayout *>(alloc_Alloc(kLayouts * sizeof(ForLayout), pEo->Segment));
    if (!table) {
      ForLayout made;
      makeLayout(pEo, toLine, &made, err);
      return made;
    }
    std::memset(static_cast<void *>(table), 0, kLayouts * sizeof(ForLayout));
    layoutTable(pEo) = table;
    pEo->FinishFunctions[kFortoSlot] = finishLayouts;
  }
  ForLayout &entry = table[toLine % kLayouts];
  if (entry.f.toLine != toLine) makeLayout(pEo, toLine, &entry, err);
  return entry;
}

} // namespace

extern "C" {

// IF walks the whole ELSIF chain: a false condition moves on to the next ELSIF, whose condition is
// tested here, until one holds or the chain reaches ELSE or ENDIF.
void COMMAND_IF(ExecuteObject *pEo) noexcept {
  int err = 0;
  ArgCursor args = ArgCursor::ofLine(pEo, pEo->ProgramCounter, &err);
  uint64_t expression = args.next();
  uint64_t target = args.next();
  while (!err) {
    bool truth = false;
    if (!condition(pEo, expression, &truth)) return;
    if (truth) {
      flow_Jump(pEo, flow_LineAfter(pEo, pEo->ProgramCounter));
      return;
    }
    const int64_t op = flow_OpcodeAt(pEo, target);
    if (op == CMD_ELSIF) {
      pEo->ProgramCounter = target;
      ArgCursor elsif = ArgCursor::ofLine(pEo, target, &err);
      expression = elsif.next();
      target = elsif.next();
      continue;
    }
    flow_Jump(pEo, op == CMD_ELSE || op == CMD_ENDIF ? flow_LineAfter(pEo, target) : target);
    return;
  }
  pEo->ErrorCode = err;
}

// Reached when the branch above has finished: on to the next ELSIF, ELSE or ENDIF.
void COMMAND_ELSIF(ExecuteObject *pEo) noexcept { jumpToArgument(pEo, 1); }

void COMMAND_ELSE(ExecuteObject *pEo) noexcept { jumpToArgument(pEo, 0); }

void COMMAND_ENDIF(ExecuteObject *) noexcept {}

// The single-line IF: a false condition skips the one statement that follows on the line.
void COMMAND_SLIF(ExecuteObject *pEo) noexcept {
  int err = 0;
  const uint64_t expression = ArgCursor::ofLine(pEo, pEo->ProgramCounter, &err).next();
  bool truth = false;
  if (err) pEo->ErrorCode = err;
  if (err || !condition(pEo, expression, &truth)) return;
  if (!truth) flow_Jump(pEo, flow_LineAfter(pEo, flow_LineAfter(pEo, pEo->ProgramCounter)));
}

void COMMAND_WHILE(ExecuteObject *pEo) noexcept {
  conditionalJump(pEo, false);
}

void COMMAND_WEND(ExecuteObject *pEo) noexcept { jumpToArgument(pEo, 0); }

void COMMAND_DOWHILE(ExecuteObject *pEo) noexcept {
  conditionalJump(pEo, false);
}

void COMMAND_DOUNTIL(ExecuteObject *pEo) noexcept {
  conditionalJump(pEo, true);
}

void COMMAND_DO(ExecuteObject *) noexcept {}

void COMMAND_LOOP(ExecuteObject *pEo) noexcept { jumpToArgument(pEo, 0); }

void COMMAND_LOOPWHILE(ExecuteObject *pEo) noexcept {
  conditionalJump(pEo, true);
}

void COMMAND_LOOPUNTIL(ExecuteObject *pEo) noexcept {
  conditionalJump(pEo, false);
}

void COMMAND_REPEAT(ExecuteObject *) noexcept {}

void COMMAND_UNTIL(ExecuteObject *pEo) noexcept {
  conditionalJump(pEo, false);
}

// Entering the loop from above: the start and limit decide whether the body runs at all; an
// undef start or an empty range leaves the variable as it was.
void COMMAND_FOR(ExecuteObject *pEo) noexcept {
  const uint64_t toLine = flow_LineAfter(pEo, pEo->ProgramCounter);
  if (!toLine) {
    flow_Jump(pEo, 0);
    return;
  }
  if (flow_OpcodeAt(pEo, toLine) != CMD_FORTO) {
    pEo->StopFlag = 2;
    return;
  }
  int err = 0;
  ArgCursor args = ArgCursor::ofLine(pEo, pEo->ProgramCounter, &err);
  const uint64_t lvalue = args.next(), first = args.next();
  ForLine f;
  fromTo(pEo, toLine, &f, &err);
  Mortals mortals(pEo);
  Variable *start = err ? nullptr : flow_Copy(pEo, first, mortals.list(), &err);
  if (err) {
    pEo->ErrorCode = err;
    return;
  }
  if (!start) {
    flow_Jump(pEo, f.exit);
    return;
  }
  if (!(start = execute_Convert2Numeric(pEo, start, mortals.list()))) {
    pEo->ErrorCode = OV_ERR_NO_MEMORY;
    return;
  }
  Variable *limit = number(pEo, f.limit, mortals.list(), &err);
  bool up = true;
  if (!err && f.stepLine) {
    Variable *step = number(pEo, f.step, mortals.list(), &err);
    if (!err) up = isLong(step) ? step->Value.Long > 0 : step->Value.Double > 0;
  }
  if (err) {
    pEo->ErrorCode = err;
    return;
  }
  bool holds;
  if (isLong(start) && isLong(limit))
    holds = up ? start->Value.Long <= limit->Value.Long : start->Value.Long >= limit->Value.Long;
  else
    holds = up ? asDouble(start) <= asDouble(limit) : asDouble(start) >= asDouble(limit);
  if (!holds) {
    flow_Jump(pEo, f.exit);
    return;
  }
  // The slot is taken after the expressions ran: an expression that grows the array holding the
  // loop variable would move the slot.
  Variable **slot = loopSlot(pEo, lvalue, mortals.list(), &err);
  if (!err) err = memory_ReplaceVariable(pEo->Memory, slot, start, mortals.list(), 1);
  if (err) {
    pEo->ErrorCode = err;
    return;
  }
  flow_Jump(pEo, f.bodyStart);
}

// Reached from NEXT: the limit and the step are evaluated again, the step is added to the
// variable's own record, and the test decides between the body and the exit.
void COMMAND_FORTO(ExecuteObject *pEo) noexcept {
  int err = 0;
  const ForLayout layout = layoutOf(pEo, pEo->ProgramCounter, &err);
  if (err) {
    pEo->ErrorCode = err;
    return;
  }
  const ForLine &f = layout.f;
  Mortals mortals(pEo);
  Variable limit_number{}, step_number{};
  Variable *limit = &limit_number;
  // An integer constant gives its value, or that of its cached record while that is still a long
  // (a conversion in place may have changed it; then it is evaluated).
  const Variable *cached = layout.limitConstant && pEo->ConstantCache ? pEo->ConstantCache[f.limit - 1] : nullptr;
  if (layout.limitConstant && pEo->ConstantCache && (!cached || cached->Type == VTYPE_LONG)) {
    limit_number.Type = VTYPE_LONG;
    limit_number.Value.Long = cached ? cached->Value.Long : layout.limitValue;
  } else {
    limit = number(pEo, f.limit, &limit_number, mortals.list(), &err);
  }
  Variable *step = nullptr;
  if (!err && f.stepLine) step = number(pEo, f.step, &step_number, mortals.list(), &err);
  Variable **slot = err ? nullptr : loopSlot(pEo, layout.lvalue, mortals.list(), &err);
  if (!err && (!*slot || ((*slot)->Type != VTYPE_LONG && (*slot)->Type != VTYPE_DOUBLE))) {
    Variable *v = memory_DupMortalize(pEo->Memory, *slot, mortals.list(), &err);
    if (!err && !(v = execute_Convert2Numeric(pEo, v, mortals.list()))) err = OV_ERR_NO_MEMORY;
    if (!err) err = memory_ReplaceVariable(pEo->Memory, slot, v, mortals.list(), 1);
  }
  if (err) {
    pEo->ErrorCode = err;
    return;
  }
  Variable *v = *slot;
  bool up = true;
  bool overflow = false;
  if (!step || step->Type == VTYPE_LONG) {
    const int64_t delta = step ? step->Value.Long : 1;
    up = delta > 0;
    if (v->Type == VTYPE_DOUBLE) {
      v->Value.Double += static_cast<double>(delta);
    } else {
      int64_t sum = 0;
      if (__builtin_add_overflow(v->Value.Long, delta, &sum)) {
        // Beyond the range of a long the variable goes on as a double; no long limit is that far.
        v->Value.Double = static_cast<double>(v->Value.Long) + static_cast<double>(delta);
        v->Type = VTYPE_DOUBLE;
        overflow = true;
      } else {
        v->Value.Long = sum;
      }
    }
  } else {
    const double delta = step->Value.Double;
    up = delta > 0;
    if (v->Type == VTYPE_LONG) {
      v->Value.Double = static_cast<double>(v->Value.Long);
      v->Type = VTYPE_DOUBLE;
    }
    v->Value.Double += delta;
  }
  bool holds;
  if (isLong(v) && isLong(limit))
    holds = up ? v->Value.Long <= limit->Value.Long : limit->Value.Long <= v->Value.Long;
  else if (overflow && isLong(limit))
    holds = false;
  else
    holds = up ? asDouble(v) <= asDouble(limit) : asDouble(limit) <= asDouble(v);
  flow_Jump(pEo, holds ? f.bodyStart : f.exit);
}

void COMMAND_FORSTEP(ExecuteObject *) noexcept {}

void COMMAND_NEXT(ExecuteObject *pEo) noexcept { jumpToArgument(pEo, 0); }

void COMMAND_NEXTI(ExecuteObject *pEo) noexcept { jumpToArgument(pEo, 1); }

void COMMAND_GOTO(ExecuteObject *pEo) noexcept { jumpToArgument(pEo, 0); }

void COMMAND_STOP(ExecuteObject *pEo) noexcept { pEo->StopFlag = 2; }

void COMMAND_END(ExecuteObject *pEo) noexcept { pEo->StopFlag = 2; }

} // extern "C"
