// Evaluation and conversion: the numeric-string grammar, conversions, integral tests, constants,
// variables, arrays and associative arrays grown on access, left values, references and code
// whose node numbers are corrupt.
#include "execute_fixture.h"
#include "exec/eval_internal.h"

#include <cmath>
#include <set>
#include <string>

namespace {

using exectest::Code;
using exectest::Config;
using exectest::Machine;
using exectest::text;

Variable *mortalString(Machine &m, const std::string &s) {
  Variable *p = memory_NewMortalString(m.eo.Memory, s.size(), &m.mortals);
  if (!s.empty()) std::memcpy(p->Value.Bytes, s.data(), s.size());
  return p;
}

TEST(Convert, NumericStringGrammar) {
  Code c;
  c.program({});
  Machine m(c);
  ASSERT_EQ(m.initResult, 0);
  struct Case {
    std::string s;
    int64_t asLong;
    double asDouble;
  } cases[] = {
      {"  -12abc", -12, -12.0},
      {"1.9", 1, 1.9},
      {"-1.9", -1, -1.9},
      {".5", 0, 0.5},
      {"1e3", 1000, 1000.0},
      {"1e", 1, 1.0},
      {"e5", 0, 0.0},
      {"0x10", 0, 0.0},
      {"", 0, 0.0},
      {"3000000000", 3000000000LL, 3e9},
      {"5.e3", 5000, 5000.0},
      {"+7", 7, 7.0},
      {"-", 0, 0.0},
      {"\t\n 2.5E-1x", 0, 0.25},
      {"1.25e+2", 125, 125.0},
      {"-9223372036854775808", INT64_MIN, -9223372036854775808.0},
      {"1e30", INT64_MAX, 1e30}, // out of the range of a long: the nearest long
      {"-1e30", INT64_MIN, -1e30},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.s);
    Variable *s = mortalString(m, k.s);
    EXPECT_EQ(execute_GetLongValue(&m.eo, s), k.asLong);
    EXPECT_DOUBLE_EQ(execute_GetDoubleValue(&m.eo, s), k.asDouble);
    Variable *l = execute_Convert2Long(&m.eo, s, &m.mortals);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Type, VTYPE_LONG);
    EXPECT_EQ(l->Value.Long, k.asLong);
    Variable *d = execute_Convert2Double(&m.eo, s, &m.mortals);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Type, VTYPE_DOUBLE);
    EXPECT_DOUBLE_EQ(d->Value.Double, k.asDouble);
    EXPECT_EQ(s->Type, VTYPE_STRING); // strings are never converted in place
  }
}

TEST(Convert, IntegralStrings) {
  Code c;
  c.program({});
  Machine m(c);
  struct Case {
    std::string s;
    int integral;
  } cases[] = {
      {"12", 1},   {"12.0", 1},  {"1.5e1", 1}, {"12.5", 0}, {"1.25e1", 0}, {"-7", 1},    {"", 1},
      {" ", 1},    {"-", 1},     {"12abc", 1}, {"1200e-2", 1}, {"1201e-2", 0}, {"5.", 1},
      {"9223372036854775807", 1}, {"-9223372036854775808", 1},
      // 2^63 without a minus sign does not fit a long, neither do longer digit strings
      {"9223372036854775808", 0}, {"99999999999999999999", 0}, {"99999999999999999999x", 0},
      {"00000000000000000000012", 1}, {"1e19", 0}, {"1e18", 1}, {"0.5e1", 1},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.s);
    EXPECT_EQ(execute_IsStringInteger(mortalString(m, k.s)), k.integral);
  }
  Variable *l = memory_NewMortalLong(m.eo.Memory, &m.mortals);
  l->Value.Long = 5;
  EXPECT_EQ(execute_IsStringInteger(l), 0);
  EXPECT_EQ(execute_IsStringInteger(nullptr), 0);
  EXPECT_EQ(execute_IsInteger(l), 1);
  Variable *d = memory_NewMortalDouble(m.eo.Memory, &m.mortals);
  d->Value.Double = 2.0;
  EXPECT_EQ(execute_IsInteger(d), 1);
  d->Value.Double = 2.5;
  EXPECT_EQ(execute_IsInteger(d), 0);
  d->Value.Double = 1e300;
  EXPECT_EQ(execute_IsInteger(d), 0);
  EXPECT_EQ(execute_IsInteger(nullptr), 0);
  m.releaseMortals();
}

TEST(Convert, ConversionsByType) {
  Code c;
  c.program({});
  Machine m(c);
  MemoryObject *pMo = m.eo.Memory;
  // Undef gives new records of the target type.
  Variable *u = execute_Convert2Long(&m.eo, nullptr, &m.mortals);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->Type, VTYPE_LONG);
  EXPECT_EQ(u->Value.Long, 0);
  EXPECT_EQ(text(execute_Convert2String(&m.eo, nullptr, &m.mortals)), "");
  EXPECT_EQ(execute_Convert2Double(&m.eo, memory_NewUndef(pMo), &m.mortals)->Value.Double, 0.0);

  // A mortal double converted to a long is that record, changed.
  Variable *d = memory_NewMortalDouble(pMo, &m.mortals);
  d->Value.Double = 2.75;
  EXPECT_EQ(execute_Convert2Long(&m.eo, d, &m.mortals), d);
  EXPECT_EQ(d->Type, VTYPE_LONG);
  EXPECT_EQ(d->Value.Long, 2);
  d->Type = VTYPE_DOUBLE;
  d->Value.Double = -2.75;
  Variable *ls = execute_Convert2LongS(&m.eo, d, &m.mortals);
  EXPECT_NE(ls, d);
  EXPECT_EQ(ls->Value.Long, -2);
  EXPECT_EQ(d->Type, VTYPE_DOUBLE); // the S forms leave the argument alone
  Variable *l = memory_NewMortalLong(pMo, &m.mortals);
  l->Value.Long = 3;
  Variable *ds = execute_Convert2DoubleS(&m.eo, l, &m.mortals);
  EXPECT_NE(ds, l);
  EXPECT_EQ(ds->Value.Double, 3.0);
  EXPECT_EQ(execute_Convert2Double(&m.eo, l, &m.mortals), l);
  EXPECT_EQ(l->Type, VTYPE_DOUBLE);

  // Strings of numbers.
  d->Value.Double = 3.14;
  EXPECT_EQ(text(execute_Convert2String(&m.eo, d, &m.mortals)), "3.140000");
  l->Type = VTYPE_LONG;
  l->Value.Long = -42;
  EXPECT_EQ(text(execute_Convert2String(&m.eo, l, &m.mortals)), "-42");
  for (int64_t v : {int64_t{0}, int64_t{7}, int64_t{10}, int64_t{99}, int64_t{100}, int64_t{-5}, int64_t{-100},
                    int64_t{1000001}, INT64_MIN, INT64_MAX}) {
    l->Value.Long = v;
    EXPECT_EQ(text(execute_Convert2String(&m.eo, l, &m.mortals)), std::to_string(v));
  }
  Variable *s = mortalString(m, "x");
  EXPECT_EQ(execute_Convert2String(&m.eo, s, &m.mortals), s);

  // The natural numeric form of strings.
  Variable *n = execute_Convert2Numeric(&m.eo, mortalString(m, "12"), &m.mortals);
  EXPECT_EQ(n->Type, VTYPE_LONG);
  EXPECT_EQ(n->Value.Long, 12);
  n = execute_Convert2Numeric(&m.eo, mortalString(m, "1.5"), &m.mortals);
  EXPECT_EQ(n->Type, VTYPE_DOUBLE);
  EXPECT_EQ(n->Value.Double, 1.5);

  // Arrays stand for their first element, references for what they refer to.
  Variable *a = memory_NewMortalArray(pMo, &m.mortals, 0, 1);
  a->Value.Elements[0] = memory_NewLong(pMo);
  a->Value.Elements[0]->Value.Long = 8;
  EXPECT_EQ(execute_GetLongValue(&m.eo, a), 8);
  EXPECT_EQ(text(execute_Convert2String(&m.eo, a, &m.mortals)), "8");
  m.releaseMortals();
}

TEST(Evaluate, ConstantsAndStrings) {
  Code c;
  const uint64_t five = c.lng(5), half = c.dbl(0.5), hello = c.str(std::string("he\0lo", 5));
  c.program({});
  Machine m(c);
  int err = -1;
  Variable *v = m.eval(five, &err);
  EXPECT_EQ(err, 0);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Value.Long, 5);
  EXPECT_EQ(v->State, VSTATE_IMMORTAL);
  EXPECT_EQ(m.eval(five, &err), v); // cached
  EXPECT_EQ(m.eval(half, &err)->Value.Double, 0.5);
  Variable *s = m.eval(hello, &err);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Size, 5u);
  EXPECT_EQ(s->SizeClass, MEMORY_CLASS_CSTRING);
  EXPECT_EQ(s->State, VSTATE_MORTAL);
  EXPECT_EQ(s->Value.Bytes, m.eo.StringTable + c.at(hello).Word1.String); // not copied
  m.releaseMortals();
}

TEST(Evaluate, VariablesReferencesAndArraysAsValues) {
  Config cfg("maxderef 2");
  Code c;
  const uint64_t g1 = c.global(1), g2 = c.global(2), g3 = c.global(3), l1 = c.local(1);
  c.program({});
  Machine m(c, &cfg.cfg);
  int err = -1;
  EXPECT_EQ(m.eval(g1, &err), nullptr); // an empty slot is undef
  EXPECT_EQ(err, 0);
  m.global(1) = memory_NewUndef(m.eo.Memory);
  EXPECT_EQ(m.eval(g1, &err), nullptr);
  m.setGlobalLong(1, 4);
  EXPECT_EQ(m.eval(g1, &err), m.global(1)); // the variable's own record
  EXPECT_EQ(m.eval(l1, &err), nullptr);
  EXPECT_EQ(err, 89);

  // g2 refers to g1, g3 refers to g2 (flattened by memory_SetRef to g1).
  m.global(2) = memory_NewRef(m.eo.Memory);
  ASSERT_EQ(memory_SetRef(m.eo.Memory, &m.global(2), &m.global(1)), 0);
  EXPECT_EQ(m.eval(g2, &err), m.global(1));
  EXPECT_EQ(err, 0);
  // A chain longer than maxderef: built by hand, as references are never stored chained.
  Variable *r1 = memory_NewRef(m.eo.Memory), *r2 = memory_NewRef(m.eo.Memory);
  r1->Value.Target = &m.global(2);
  r2->Value.Target = &m.eo.GlobalVariables->Value.Elements[4];
  m.eo.GlobalVariables->Value.Elements[4] = r1;
  m.global(3) = r2;
  EXPECT_EQ(m.eval(g3, &err), nullptr);
  EXPECT_EQ(err, 12);
  m.global(3) = nullptr;
  m.eo.GlobalVariables->Value.Elements[4] = nullptr;
  memory_ReleaseVariable(m.eo.Memory, r1);
  memory_ReleaseVariable(m.eo.Memory, r2);
  int e2 = 0;
  EXPECT_EQ(execute_Dereference(&m.eo, m.global(2), &e2), m.global(1));
  Variable *slot = m.global(2);
  EXPECT_EQ(execute_DereferenceS(1, &slot), 0);
  EXPECT_EQ(slot, m.global(1));
  slot = m.global(2);
  EXPECT_EQ(execute_DereferenceS(0, &slot), 12);

  // An array where arrays are not allowed stands for its first element, repeatedly.
  Variable *outer = memory_NewArray(m.eo.Memory, 3, 4), *inner = memory_NewArray(m.eo.Memory, 0, 0);
  inner->Value.Elements[0] = memory_NewLong(m.eo.Memory);
  inner->Value.Elements[0]->Value.Long = 11;
  outer->Value.Elements[0] = inner;
  m.global(3) = outer;
  Variable *v = m.eval(g3, &err);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Value.Long, 11);
  EXPECT_EQ(m.eval(g3, &err, 1), outer);
  m.releaseMortals();
}

TEST(Evaluate, ArraysAreCreatedAndGrownOnAccess) {
  Code c;
  const uint64_t a7 = c.array(c.global(1), {c.lng(7)});
  const uint64_t aMinus2 = c.array(c.global(1), {c.lng(-2)});
  const uint64_t b23 = c.array(c.global(2), {c.lng(2), c.lng(3)});
  const uint64_t b2 = c.array(c.global(2), {c.lng(2)});
  const uint64_t cUndefIndex = c.array(c.global(3), {c.global(9)});
  const uint64_t d5 = c.array(c.global(4), {c.lng(5)});
  const uint64_t dm5 = c.array(c.global(4), {c.lng(-5)});
  c.program({});
  Machine m(c);
  int err = -1;
  EXPECT_EQ(m.eval(a7, &err), nullptr); // reading creates a as 7..7 and yields undef
  EXPECT_EQ(err, 0);
  ASSERT_NE(m.global(1), nullptr);
  EXPECT_EQ(m.global(1)->Type, VTYPE_ARRAY);
  EXPECT_EQ(m.global(1)->LowBound, 7);
  EXPECT_EQ(m.global(1)->HighBound, 7);
  EXPECT_EQ(m.eval(aMinus2, &err), nullptr);
  EXPECT_EQ(m.global(1)->LowBound, -2);
  EXPECT_EQ(m.global(1)->HighBound, 7);

  // Two dimensions: elements of b[2] are an array.
  Variable **slot = execute_LeftValue(&m.eo, b23, &m.mortals, &err, 0);
  ASSERT_EQ(err, 0);
  ASSERT_NE(slot, nullptr);
  *slot = memory_NewLong(m.eo.Memory);
  (*slot)->Value.Long = 23;
  EXPECT_EQ(m.eval(b23, &err)->Value.Long, 23);
  Variable *row = m.eval(b2, &err, 1);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Type, VTYPE_ARRAY);
  EXPECT_EQ(row->LowBound, 3);

  // An undef index is 0.
  m.eval(cUndefIndex, &err);
  EXPECT_EQ(m.global(3)->LowBound, 0);

  // A single value becomes element 0: bounds 0..index, or index..0 for a negative index.
  m.setGlobalLong(4, 99);
  m.eval(d5, &err);
  ASSERT_EQ(m.global(4)->Type, VTYPE_ARRAY);
  EXPECT_EQ(m.global(4)->LowBound, 0);
  EXPECT_EQ(m.global(4)->HighBound, 5);
  EXPECT_EQ(m.global(4)->Value.Elements[0]->Value.Long, 99);
  m.setGlobalLong(4, 98);
  m.eval(dm5, &err);
  EXPECT_EQ(m.global(4)->LowBound, -5);
  EXPECT_EQ(m.global(4)->HighBound, 0);
  EXPECT_EQ(m.global(4)->Value.Elements[5]->Value.Long, 98);
  m.releaseMortals();
}

TEST(Evaluate, GrowingOneElementAtATimeReallocatesRarely) {
  Code c;
  const uint64_t ai = c.array(c.global(1), {c.global(2)});
  c.program({});
  Machine m(c);
  std::set<Variable **> blocks;
  int err = 0;
  for (int64_t i = 1; i <= 20000; ++i) {
    m.setGlobalLong(2, i);
    ASSERT_NE(execute_LeftValue(&m.eo, ai, &m.mortals, &err, 0), nullptr);
    blocks.insert(m.global(1)->Value.Elements);
  }
  EXPECT_EQ(m.global(1)->HighBound, 20000);
  EXPECT_LT(blocks.size(), 40u); // geometric growth, not one block per element
  m.releaseMortals();
}

// A test function whose value is an array.
void opArray(ExecuteObject *pEo) noexcept { pEo->OpResult = memory_NewMortalArray(pEo->Memory, pEo->OpMortals, 0, 0); }

TEST(Evaluate, AssociativeArrays) {
  Code c;
  const uint64_t ka = c.sarray(c.global(1), {c.str("a")});
  const uint64_t kA = c.sarray(c.global(1), {c.str("A")});
  const uint64_t k1 = c.sarray(c.global(1), {c.lng(1)});
  const uint64_t k1d = c.sarray(c.global(1), {c.dbl(1.0)});
  const uint64_t k1s = c.sarray(c.global(1), {c.str("1")});
  const uint64_t single = c.sarray(c.global(2), {c.str("k")});
  const uint64_t undefKey = c.sarray(c.global(1), {c.global(3)});
  const uint64_t arrayKey = c.sarray(c.global(1), {c.op(CMD_SPLITA, {})});
  c.program({});
  Machine m(c);
  int err = 0;
  Variable **slot = execute_LeftValue(&m.eo, ka, &m.mortals, &err, 0);
  ASSERT_EQ(err, 0);
  *slot = memory_NewLong(m.eo.Memory);
  (*slot)->Value.Long = 1;
  EXPECT_EQ(m.global(1)->LowBound, 0);
  EXPECT_EQ(m.global(1)->HighBound, 1);
  EXPECT_EQ(m.eval(kA, &err), nullptr); // a new key A
  EXPECT_EQ(m.global(1)->HighBound, 3);
  // The long 1, the double 1.0 and the string "1" are three keys.
  m.eval(k1, &err);
  m.eval(k1d, &err);
  m.eval(k1s, &err);
  EXPECT_EQ(m.global(1)->HighBound, 9);
  m.eval(k1, &err);
  EXPECT_EQ(m.global(1)->HighBound, 9);
  // The key copies are the array's own.
  EXPECT_EQ(text(m.global(1)->Value.Elements[0]), "a");
  EXPECT_EQ(m.global(1)->Value.Elements[0]->State, VSTATE_IMMORTAL);

  // Case-insensitive keys under option "compare".
  ASSERT_EQ(options_Set(&m.eo, "Compare", 1), 0);
  Variable *v = m.eval(kA, &err);
  EXPECT_EQ(v->Value.Long, 1); // A finds a, the first match
  options_Reset(&m.eo, "compare");

  // A single value becomes element 0 of 0..3 with the key at 2.
  m.setGlobalLong(2, 5);
  m.eval(single, &err);
  ASSERT_EQ(m.global(2)->Type, VTYPE_ARRAY);
  EXPECT_EQ(m.global(2)->HighBound, 3);
  EXPECT_EQ(m.global(2)->Value.Elements[0]->Value.Long, 5);
  EXPECT_EQ(text(m.global(2)->Value.Elements[2]), "k");

  // An empty array stands for undef, a key of its own; an array as a key is refused.
  m.global(3) = memory_NewArray(m.eo.Memory, 0, -1);
  m.eval(undefKey, &err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(m.global(1)->HighBound, 11);
  EXPECT_EQ(m.global(1)->Value.Elements[10], nullptr);
  m.eval(undefKey, &err);
  EXPECT_EQ(m.global(1)->HighBound, 11);
  m.install(CMD_SPLITA, opArray);
  m.eval(arrayKey, &err);
  EXPECT_EQ(err, 126);
  m.releaseMortals();
}

// A test function that reads its argument (an access, which may create or grow arrays) and
// gives the count of its calls so far.
int touchCalls = 0;
void opTouch(ExecuteObject *pEo) noexcept {
  const uint64_t list = pEo->CommandArray[pEo->OpNode - 1].Word1.Node;
  int err = 0;
  execute_Evaluate(pEo, pEo->CommandArray[list - 1].Word1.Node, pEo->OpMortals, &err, 0);
  pEo->ErrorCode = err;
  pEo->OpResult = memory_NewMortalLong(pEo->Memory, pEo->OpMortals);
  pEo->OpResult->Value.Long = ++touchCalls;
}

// An access is walked one index at a time; an index that grows or moves the arrays walked so
// far makes the walk find its levels again, and the slot given is one of the arrays as they are.
TEST(Evaluate, AccessesAreWalkedInOrder) {
  Code c;
  // g1[1, touch(g1[100])]: the index grows g1 while the walk stands in g1[1]
  const uint64_t grows = c.array(c.global(1), {c.lng(1), c.op(CMD_LEN, {c.array(c.global(1), {c.lng(100)})})});
  // g2[touch(g2[1])][touch(g2[40])]: the base's index is not evaluated again by the second walk
  const uint64_t nested = c.array(c.array(c.global(2), {c.op(CMD_LEN, {c.array(c.global(2), {c.lng(1)})})}),
                                  {c.op(CMD_LEN, {c.array(c.global(2), {c.lng(40)})})});
  // g3{"a", touch(g3{"b"})}: the key b is added while the walk stands in the value of a
  const uint64_t keys = c.sarray(c.global(3), {c.str("a"), c.op(CMD_LEN, {c.sarray(c.global(3), {c.str("b")})})});
  c.program({});
  Machine m(c);
  m.install(CMD_LEN, opTouch);
  int err = 0;

  touchCalls = 0;
  m.setGlobalLong(1, 0);
  Variable **slot = execute_LeftValue(&m.eo, grows, &m.mortals, &err, 0);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(touchCalls, 1);
  ASSERT_EQ(m.global(1)->Type, VTYPE_ARRAY);
  EXPECT_EQ(m.global(1)->HighBound, 100);
  Variable *row = m.global(1)->Value.Elements[1 - m.global(1)->LowBound];
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->Type, VTYPE_ARRAY);
  EXPECT_EQ(row->LowBound, 1);
  EXPECT_EQ(row->HighBound, 1);
  EXPECT_EQ(slot, &row->Value.Elements[0]);

  touchCalls = 0;
  slot = execute_LeftValue(&m.eo, nested, &m.mortals, &err, 0);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(touchCalls, 2);
  ASSERT_EQ(m.global(2)->Type, VTYPE_ARRAY);
  EXPECT_EQ(m.global(2)->LowBound, 1);
  EXPECT_EQ(m.global(2)->HighBound, 40);
  row = m.global(2)->Value.Elements[0];
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->Type, VTYPE_ARRAY);
  EXPECT_EQ(row->LowBound, 2);
  EXPECT_EQ(slot, &row->Value.Elements[0]);

  touchCalls = 0;
  slot = execute_LeftValue(&m.eo, keys, &m.mortals, &err, 0);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(touchCalls, 1);
  Variable *k = m.global(3);
  ASSERT_EQ(k->Type, VTYPE_ARRAY);
  ASSERT_EQ(k->HighBound, 3);
  EXPECT_EQ(text(k->Value.Elements[0]), "a");
  EXPECT_EQ(text(k->Value.Elements[2]), "b");
  Variable *inner = k->Value.Elements[1];
  ASSERT_NE(inner, nullptr);
  ASSERT_EQ(inner->Type, VTYPE_ARRAY);
  EXPECT_EQ(inner->Value.Elements[0]->Value.Long, 1);
  EXPECT_EQ(slot, &inner->Value.Elements[1]);
  m.releaseMortals();
}

TEST(Evaluate, LeftValues) {
  Code c;
  const uint64_t nodes[] = {c.call(0, {}), c.dbl(1), c.lng(1), c.str("s"), c.list({}), c.node(NODE_LIST, 0, 0),
                            c.node(NODE_ARG), c.op(CMD_PLUS, {})};
  const uint64_t g1 = c.global(1), g2 = c.global(2), l1 = c.local(1);
  c.program({});
  Machine m(c);
  int err = 0;
  const int expected[] = {90, 91, 92, 93, 0, 94, 95, 96};
  for (size_t i = 0; i < std::size(nodes); ++i) {
    if (!expected[i]) continue;
    EXPECT_EQ(execute_LeftValue(&m.eo, nodes[i], &m.mortals, &err, 0), nullptr);
    EXPECT_EQ(err, expected[i]) << i;
  }
  EXPECT_EQ(execute_LeftValue(&m.eo, l1, &m.mortals, &err, 0), nullptr);
  EXPECT_EQ(err, 89);
  EXPECT_EQ(execute_LeftValue(&m.eo, g1, &m.mortals, &err, 0), &m.global(1));
  // With arrays not allowed the slot of the first element is given.
  m.global(1) = memory_NewArray(m.eo.Memory, 4, 6);
  EXPECT_EQ(execute_LeftValue(&m.eo, g1, &m.mortals, &err, 0), &m.global(1)->Value.Elements[0]);
  EXPECT_EQ(execute_LeftValue(&m.eo, g1, &m.mortals, &err, 1), &m.global(1));
  // References in the slot are not followed.
  m.global(2) = memory_NewRef(m.eo.Memory);
  memory_SetRef(m.eo.Memory, &m.global(2), &m.global(1));
  EXPECT_EQ(execute_LeftValue(&m.eo, g2, &m.mortals, &err, 1), &m.global(2));
}

// A test operator: the sum of the longs of its operands, read through OpNode and OpMortals.
void opSum(ExecuteObject *pEo) noexcept {
  const uint64_t list = pEo->CommandArray[pEo->OpNode - 1].Word1.Node;
  MortalList *result = pEo->OpMortals;
  MortalList mine = nullptr;
  int64_t sum = 0;
  for (uint64_t cell = list; cell; cell = pEo->CommandArray[cell - 1].Word2.Node) {
    int err = 0;
    Variable *v = execute_Evaluate(pEo, pEo->CommandArray[cell - 1].Word1.Node, &mine, &err, 0);
    if (err) {
      pEo->ErrorCode = err;
      memory_ReleaseMortals(pEo->Memory, &mine);
      return;
    }
    sum += execute_GetLongValue(pEo, v);
  }
  memory_ReleaseMortals(pEo->Memory, &mine);
  if (sum == 13) {
    pEo->ErrorCode = 3;
    return;
  }
  pEo->OpResult = memory_NewMortalLong(pEo->Memory, result);
  pEo->OpResult->Value.Long = sum;
}

TEST(Evaluate, OperatorsThroughTheTable) {
  Code c;
  const uint64_t sum = c.op(CMD_PLUS, {c.lng(1), c.op(CMD_PLUS, {c.lng(2), c.lng(3)})});
  const uint64_t fails = c.op(CMD_PLUS, {c.lng(6), c.lng(7)});
  const uint64_t unset = c.op(CMD_MINUS, {});
  const uint64_t bad = c.node(5000);
  c.program({});
  Machine m(c);
  m.install(CMD_PLUS, opSum);
  m.install(CMD_MINUS, nullptr);
  int err = -1;
  m.eo.ErrorCode = 0;
  Variable *v = m.eval(sum, &err);
  EXPECT_EQ(err, 0);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Value.Long, 6);
  EXPECT_EQ(m.mortals, v); // the result is on the evaluation's list
  EXPECT_EQ(m.eval(fails, &err), nullptr);
  EXPECT_EQ(err, 3);
  m.eval(unset, &err);
  EXPECT_EQ(err, 82);
  m.eval(bad, &err);
  EXPECT_EQ(err, 81);
  m.releaseMortals();
}

TEST(Evaluate, CorruptNodeNumbersAreRefused) {
  Code c;
  const uint64_t outside = c.array(c.global(1), {c.lng(1)});
  const uint64_t loopingList = c.array(c.global(1), {c.lng(1)});
  const uint64_t selfOperator = c.node(CMD_PLUS, 0);
  const uint64_t badSerial = c.global(1000);
  const uint64_t listExpr = c.list({c.lng(1)});
  const uint64_t argExpr = c.node(NODE_ARG);
  const uint64_t arrayOfConstant = c.array(c.lng(3), {c.lng(1)});
  const uint64_t selfBase = c.array(c.lng(0), {c.lng(1)});
  const uint64_t textIndex = c.stringIndex("abc");
  const uint64_t stringBelow = c.node(NODE_STRING, 3), stringBeyond = c.node(NODE_STRING, uint64_t{1} << 40),
                 stringMisaligned = c.node(NODE_STRING, textIndex + 1), stringGood = c.node(NODE_STRING, textIndex);
  c.program({});
  // the index list leaves the code; the index list loops back on itself
  c.at(c.at(c.at(outside).Word1.Node).Word2.Node).Word1.Node = 777777;
  c.at(c.at(c.at(loopingList).Word1.Node).Word2.Node).Word2.Node = c.at(c.at(loopingList).Word1.Node).Word2.Node;
  // an array access whose base is the access itself
  c.at(c.at(selfBase).Word1.Node).Word1.Node = selfBase;
  // an operator whose operand is itself
  c.at(selfOperator).Word1.Node = c.list({selfOperator});
  Machine m(c);
  m.install(CMD_PLUS, opSum);
  int err = 0;
  struct Case {
    uint64_t node;
    int error;
  } cases[] = {{outside, 79},      {loopingList, 79}, {selfOperator, 79},
               {badSerial, 79},    {listExpr, 83},    {argExpr, 84},      {arrayOfConstant, 88},
               {0, 88},            {123456789, 79},   {stringBelow, 79},  {stringBeyond, 79},
               {stringMisaligned, 79}, {selfBase, 79}};
  for (const auto &k : cases) {
    SCOPED_TRACE(k.node);
    EXPECT_EQ(m.eval(k.node, &err), nullptr);
    EXPECT_EQ(err, k.error);
    m.releaseMortals();
  }
  EXPECT_EQ(text(m.eval(stringGood, &err)), "abc");
  EXPECT_EQ(execute_Evaluate(&m.eo, badSerial, nullptr, &err, 0), nullptr);
  EXPECT_EQ(err, 88);
}

} // namespace

// ---- left values formed once and found again ----

namespace {

int64_t opCalls = 0;

// A test function that counts its calls and gives the count.
void opCount(ExecuteObject *pEo) noexcept {
  Variable *r = memory_NewMortalLong(pEo->Memory, pEo->OpMortals);
  r->Value.Long = ++opCalls;
  pEo->OpResult = r;
}

} // namespace

TEST(LeftPath, FoundAgainWithoutEvaluatingIndices) {
  Code c;
  // g1[count(), count()], g2{g3}, and the same elements named by constants
  const uint64_t counted = c.array(c.global(1), {c.op(CMD_SPLITA, {}), c.op(CMD_SPLITA, {})});
  const uint64_t fixed = c.array(c.global(1), {c.lng(1), c.lng(2)});
  const uint64_t far = c.array(c.global(1), {c.lng(500)});
  const uint64_t keyed = c.sarray(c.global(2), {c.global(3)});
  const uint64_t keyP = c.sarray(c.global(2), {c.str("p")});
  std::vector<uint64_t> many;
  for (int i = 0; i < 20; ++i) many.push_back(c.lng(i % 3));
  const uint64_t deep = c.array(c.global(4), many); // more steps than the inline buffer holds
  const uint64_t deepFixed = c.array(c.global(4), many);
  const uint64_t plain = c.global(5);
  c.program({});
  Machine m(c);
  ASSERT_EQ(m.initResult, 0);
  m.install(CMD_SPLITA, opCount);
  opCalls = 0;
  int err = -1;

  evalint::LeftPath path;
  Variable **s = evalint::leftValueOnce(&m.eo, counted, &m.mortals, &err, 0, &path);
  ASSERT_EQ(err, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(opCalls, 2);
  ASSERT_NE(execute_LeftValue(&m.eo, far, &m.mortals, &err, 0), nullptr); // moves the slots
  s = evalint::leftValueAgain(&m.eo, path, &err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(s, execute_LeftValue(&m.eo, fixed, &m.mortals, &err, 0));
  // the array dropped: the levels are made again at the saved indices
  memory_ReleaseVariable(m.eo.Memory, m.global(1));
  m.global(1) = nullptr;
  s = evalint::leftValueAgain(&m.eo, path, &err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(s, execute_LeftValue(&m.eo, fixed, &m.mortals, &err, 0));
  EXPECT_EQ(opCalls, 2);

  // A key held in a variable is kept as it was when the variable changes afterwards.
  m.setGlobalString(3, "p");
  evalint::LeftPath keyPath;
  ASSERT_NE(evalint::leftValueOnce(&m.eo, keyed, &m.mortals, &err, 0, &keyPath), nullptr);
  std::memcpy(m.global(3)->Value.Bytes, "q", 1); // the variable's own record changes
  s = evalint::leftValueAgain(&m.eo, keyPath, &err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(s, execute_LeftValue(&m.eo, keyP, &m.mortals, &err, 0));
  EXPECT_EQ(m.global(2)->HighBound, 1); // no key "q" was added

  evalint::LeftPath deepPath;
  ASSERT_NE(evalint::leftValueOnce(&m.eo, deep, &m.mortals, &err, 0, &deepPath), nullptr);
  memory_ReleaseVariable(m.eo.Memory, m.global(4));
  m.global(4) = nullptr;
  s = evalint::leftValueAgain(&m.eo, deepPath, &err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(s, execute_LeftValue(&m.eo, deepFixed, &m.mortals, &err, 0));

  evalint::LeftPath plainPath;
  s = evalint::leftValueOnce(&m.eo, plain, &m.mortals, &err, 0, &plainPath);
  EXPECT_EQ(evalint::leftValueAgain(&m.eo, plainPath, &err), s);
  m.releaseMortals();
}

TEST(LeftPath, AFailedWalkIsNotWalkedAgain) {
  Code c;
  const uint64_t arrayKey = c.sarray(c.global(1), {c.op(CMD_SPLITA, {})});
  c.program({});
  Machine m(c);
  m.install(CMD_SPLITA, opArray);
  int err = 0;
  evalint::LeftPath path;
  EXPECT_EQ(evalint::leftValueOnce(&m.eo, arrayKey, &m.mortals, &err, 0, &path), nullptr);
  EXPECT_EQ(err, 126);
  EXPECT_EQ(evalint::leftValueAgain(&m.eo, path, &err), nullptr);
  EXPECT_NE(err, 0);
  m.releaseMortals();
}
