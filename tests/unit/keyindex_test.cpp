// The key index of associative arrays: what it finds against the scan, when it stands aside, and
// that it goes with its array.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "exec/eval_internal.h"
#include "exec/keyindex.h"
#include "orvela/alloc.h"
#include "orvela/orvela.h"
#include "orvela/variable.h"

namespace {

class KeyIndex : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&mo, 0, sizeof mo);
    mo.AllocFunction = std::malloc;
    mo.FreeFunction = std::free;
    mo.MaxDereference = MEMORY_DEFAULT_MAXDEREF;
    ASSERT_EQ(memory_InitStructure(&mo), 0);
    ASSERT_EQ(memory_RegisterTypes(&mo), 0);
    std::memset(&eo, 0, sizeof eo);
    eo.Memory = &mo;
  }
  void TearDown() override { alloc_FinishSegment(mo.Segment); }

  Variable *text(const std::string &s) {
    Variable *p = memory_NewString(&mo, s.size());
    if (!s.empty()) std::memcpy(p->Value.Bytes, s.data(), s.size());
    p->State = VSTATE_IMMORTAL;
    return p;
  }
  Variable *number(int64_t n) {
    Variable *p = memory_NewLong(&mo);
    p->Value.Long = n;
    return p;
  }
  // An associative array of the keys k0, k1, ... and the values 0, 1, ...
  Variable *pairs(int n) {
    Variable *a = memory_NewArray(&mo, 0, 2 * n - 1);
    for (int i = 0; i < n; ++i) {
      a->Value.Elements[2 * i] = text("k" + std::to_string(i));
      a->Value.Elements[2 * i + 1] = number(i);
    }
    return a;
  }
  // The pair the index finds for [key] (-1 none), after checking it against the scan.
  int64_t find(Variable *a, Variable *key, bool fold = false) {
    keyindex::Index *x = keyindex::completeIndex(&eo, a, key, fold);
    EXPECT_NE(x, nullptr);
    if (!x) return -2;
    Variable **scanned = nullptr;
    EXPECT_TRUE(keyindex::findKey(a, key, fold, mo.MaxDereference, &scanned));
    Variable **found = keyindex::indexedFind(x, a, key, fold, mo.MaxDereference);
    EXPECT_EQ(found, scanned);
    return found ? (found - a->Value.Elements) / 2 : -1;
  }
  uint64_t segmentBytes() {
    uint64_t cur = 0;
    alloc_GetStat(mo.Segment, nullptr, nullptr, &cur);
    return cur;
  }

  MemoryObject mo;
  ExecuteObject eo;
};

TEST_F(KeyIndex, FindsTheFirstPairWithEachKey) {
  Variable *a = pairs(20);
  EXPECT_EQ(find(a, text("k7")), 7);
  EXPECT_EQ(find(a, text("k20")), -1);
  EXPECT_EQ(find(a, text("K7")), -1);
  EXPECT_EQ(find(a, text("K7"), true), 7);
  EXPECT_EQ(find(a, number(7)), -1); // keys of other types never match
  EXPECT_EQ(find(a, nullptr), -1);
  // Duplicates and an undef key, written into the block as a module may, then the index rebuilt.
  memory_ReleaseVariable(&mo, a->Value.Elements[30]);
  a->Value.Elements[30] = text("k3");
  memory_ReleaseVariable(&mo, a->Value.Elements[10]);
  a->Value.Elements[10] = nullptr;
  memory_ReleaseVariable(&mo, a->Value.Elements[16]);
  a->Value.Elements[16] = nullptr;
  keyindex::markStale(a);
  EXPECT_EQ(find(a, text("k3")), 3);
  EXPECT_EQ(find(a, text("k15")), -1);
  EXPECT_EQ(find(a, nullptr), 5);
}

// Keys are hashed and compared a word at a time: letters fold in every position of keys of every
// length, and every byte counts.
TEST_F(KeyIndex, FoldsLettersInKeysOfAnyLength) {
  const std::string mixed = "aBcDeFgHiJkLmNoPqRsTuVwXyZ";
  Variable *a = memory_NewArray(&mo, 0, 2 * 26 - 1);
  for (int i = 0; i < 26; ++i) {
    a->Value.Elements[2 * i] = text(mixed.substr(0, i + 1));
    a->Value.Elements[2 * i + 1] = number(i);
  }
  for (int i = 0; i < 26; ++i) {
    std::string upper = mixed.substr(0, i + 1), lower = upper;
    for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(find(a, text(upper), true), i) << upper;
    EXPECT_EQ(find(a, text(lower), true), i) << lower;
    EXPECT_EQ(find(a, text(upper)), -1) << upper;
    EXPECT_EQ(find(a, text(mixed.substr(0, i + 1))), i);
    // Keys that differ in one byte only, wherever it is.
    for (int at = 0; at <= i; ++at) {
      std::string other = mixed.substr(0, i + 1);
      other[at] = '#';
      EXPECT_EQ(keyindex::compareKeys(text(mixed.substr(0, i + 1)), text(other), false), 0) << other;
    }
  }
}

TEST_F(KeyIndex, StandsAsideWhereItCannotBeTrusted) {
  Variable *a = pairs(20);
  Variable *key = text("k4");
  ASSERT_NE(keyindex::completeIndex(&eo, a, key, false), nullptr);
  EXPECT_EQ(keyindex::completeIndex(&eo, pairs(4), key, false), nullptr); // too few pairs
  {
    const evalint::ForeignCall module;
    EXPECT_EQ(keyindex::completeIndex(&eo, a, key, false), nullptr);
  }
  // Module code ran: the index is built again, and sees a key the module changed.
  Variable *old = a->Value.Elements[8];
  a->Value.Elements[8] = text("changed");
  EXPECT_EQ(find(a, text("changed")), 4);
  memory_ReleaseVariable(&mo, old);
  eo.CommandTableCopied = 1;
  EXPECT_EQ(keyindex::completeIndex(&eo, a, key, false), nullptr);
  eo.CommandTableCopied = 0;
  // A key that references name (its record on a chain) could change behind the array's back.
  Variable *ref = memory_NewRef(&mo);
  ASSERT_EQ(memory_SetRef(&mo, &ref, &a->Value.Elements[2]), 0);
  keyindex::markStale(a);
  EXPECT_EQ(keyindex::completeIndex(&eo, a, key, false), nullptr);
  memory_ReleaseVariable(&mo, ref);
}

TEST_F(KeyIndex, GrowsWithAppendsAndGoesWithItsArray) {
  Variable *a = pairs(8);
  memory_ReleaseVariable(&mo, a->Value.Elements[10]);
  a->Value.Elements[10] = text("k3"); // a second k3 in pair 5, which growing must not prefer
  for (int n = 8; n < 200; ++n) {
    Variable *key = text("k" + std::to_string(n));
    keyindex::Index *x = keyindex::completeIndex(&eo, a, key, false);
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(keyindex::indexedFind(x, a, key, false, mo.MaxDereference), nullptr);
    keyindex::appending(x);
    ASSERT_EQ(memory_ReDimArray(&mo, a, 0, a->HighBound + 2), a);
    a->Value.Elements[a->HighBound - 1] = key;
    keyindex::appended(&mo, a, x, false);
  }
  for (int n = 0; n < 200; n += 13) EXPECT_EQ(find(a, text("k" + std::to_string(n))), n);
  EXPECT_EQ(find(a, text("k3")), 3);
  EXPECT_EQ(find(a, text("k5")), -1);
  // The elements go back to their free lists; the array's record and block and its index go
  // back to the segment.
  const auto *x = static_cast<const keyindex::Index *>(mem::keyIndexWord(a));
  ASSERT_NE(x, nullptr);
  const uint64_t index = sizeof(keyindex::Index) + (x->mask + 1) * sizeof(keyindex::Entry);
  const uint64_t before = segmentBytes(), block = a->Size;
  memory_ReleaseVariable(&mo, a);
  EXPECT_EQ(before - segmentBytes(), sizeof(Variable) + block + index);
}

void collect(char c, void *out) { static_cast<std::string *>(out)->push_back(c); }

// What [source] prints, and how many key indexes it built.
std::string run(const std::string &source, uint64_t *built) {
  std::string out;
  OvProgram *p = orvela_new(std::malloc, std::free);
  orvela_SetStdout(p, collect);
  orvela_SetEmbedPointer(p, &out);
  const uint64_t before = keyindex::buildCount();
  EXPECT_EQ(orvela_LoadProgramString(p, source.data(), static_cast<long>(source.size())), 0);
  EXPECT_EQ(orvela_Run(p, ""), 0);
  *built = keyindex::buildCount() - before;
  orvela_destroy(p);
  return out;
}

// Reading an element by its index leaves the index as it is; writing one (a key, perhaps) makes
// the next keyed access build it again.
TEST(KeyIndexInPrograms, IndexedReadsKeepItAndWritesRenewIt) {
  const std::string fill = "for i = 1 to 50\n  h{\"k\" & i} = i\nnext i\n";
  uint64_t built = 0;
  std::string keys;
  for (int i = 1; i <= 50; ++i) keys += "k" + std::to_string(i);
  EXPECT_EQ(run(fill + "s = 0\nfor i = 1 to 50\n  x = h[0]\n  print h[2 * i - 2]\n  s = s + h{\"k\" & i}\nnext i\n"
                       "print x, s, h[3]\n",
                &built),
            keys + "k112752");
  EXPECT_EQ(built, 1u);
  EXPECT_EQ(run(fill + "for i = 1 to 20\n  h[2 * i] = \"n\" & i\nnext i\n"
                       "print h{\"n7\"}, h{\"k7\"}, h{\"k30\"}\n"
                       "h[0] = \"m\"\nprint h{\"m\"}, h{\"k1\"}\n",
                &built),
            "8undef301undef");
  EXPECT_EQ(built, 3u);
}

} // namespace
