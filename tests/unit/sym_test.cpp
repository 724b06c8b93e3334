// Symbol tables: lowering, the bucket hash, tree shape after deletion, traversal order, memory.
#include "orvela/sym.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "orvela/alloc.h"

namespace {

// The memory checks below count 32 bytes for a node, so a changed field order or size stops the
// build here instead of surfacing there as an odd total.
static_assert(sizeof(SymbolNode) == 32 && offsetof(SymbolNode, Key) == 0 && offsetof(SymbolNode, Value) == 8 &&
              offsetof(SymbolNode, Left) == 16 && offsetof(SymbolNode, Right) == 24);

void *sys_alloc(size_t n) { return std::malloc(n); }
void sys_free(void *p) { std::free(p); }

// What stays charged to the segment while the table holds no symbol: just its array of bucket
// pointers.
constexpr uint64_t kTableBytes = SYM_BUCKETS * sizeof(SymbolNode *);

uint64_t current_size(void *seg) {
  uint64_t cur = 0;
  alloc_GetStat(seg, nullptr, nullptr, &cur);
  return cur;
}

// Searches both children whatever the key order, so it answers only whether the key is in this
// bucket. An empty bucket is a null root and gives false.
bool in_tree(const SymbolNode *n, const std::string &key) {
  return n && (key == n->Key || in_tree(n->Left, key) || in_tree(n->Right, key));
}

// [data] must be the vector itself. The key is copied into a string, so the result outlives the
// node it came from.
void collect(char *key, void *, void *data) { static_cast<std::vector<std::string> *>(data)->push_back(key); }

class SymTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seg = alloc_InitSegment(&sys_alloc, &sys_free);
    table = sym_NewSymbolTable(&alloc_Alloc, seg);
    ASSERT_NE(table, nullptr);
  }
  void TearDown() override {
    // The order matters: the size is read after the table is gone but while the segment can still
    // be asked.
    sym_FreeSymbolTable(table, &alloc_Free, seg);
    EXPECT_EQ(current_size(seg), 0u) << "the table released everything it took";
    alloc_FinishSegment(seg);
  }
  // Takes the name by value because the lookup lowers it in place. The caller's string stays as it
  // was, so a test of the lowering itself has to pass its own array.
  void **lookup(std::string name, int insert = 1) {
    return sym_LookupSymbol(name.data(), table, insert, &alloc_Alloc, &alloc_Free, seg);
  }
  int remove(std::string name) { return sym_DeleteSymbol(name.data(), table, &alloc_Free, seg); }
  std::vector<std::string> traverse() {
    std::vector<std::string> keys;
    sym_TraverseSymbolTable(table, &collect, &keys);
    return keys;
  }
  // A failed ASSERT leaves only this helper; the calling test goes on.
  void insert_all(std::initializer_list<const char *> names) {
    for (const char *n : names) ASSERT_NE(lookup(n), nullptr) << n;
  }
  void *seg = nullptr;
  SymbolTable table = nullptr;
};

TEST_F(SymTest, NamesAreLoweredInTheCallersBufferAndFoundWhateverTheirCase) {
  char upper[] = "ALPHA";
  void **v = sym_LookupSymbol(upper, table, 1, &alloc_Alloc, &alloc_Free, seg);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(*v, nullptr) << "a new symbol has no value";
  EXPECT_STREQ(upper, "alpha");
  *v = &upper;
  char mixed[] = "Alpha";
  // A pure lookup is given no allocator and no segment, and must still return the very place the
  // insertion gave.
  EXPECT_EQ(sym_LookupSymbol(mixed, table, 0, nullptr, nullptr, nullptr), v);
  EXPECT_STREQ(mixed, "alpha");
  EXPECT_EQ(lookup("alpha"), v) << "inserting an existing name returns the same place";
  EXPECT_EQ(traverse(), std::vector<std::string>{"alpha"});
}

TEST_F(SymTest, LookupWithoutInsertAddsNothing) {
  EXPECT_EQ(lookup("missing", 0), nullptr);
  EXPECT_TRUE(traverse().empty());
  EXPECT_EQ(current_size(seg), kTableBytes);
}

TEST_F(SymTest, BucketsFollowTheHashWithSignedBytes) {
  struct Case {
    const char *name;
    int bucket;
  };
  const Case cases[] = {
      {"a", 97},   {"b", 98},
      {"hz", 98},  {"ij", 98},
      {"", 0},     {"\xe9", 199},                 // the byte counts as -23, not 233 (which gives 22)
      {"VeryLongVariableName", 185},              // long enough for the high bits to be folded back
      {"main::counter", 183},
  };
  for (const Case &c : cases) {
    std::string name = c.name;
    // The three names of bucket 98 collide here on purpose; the tree tests below build their
    // shapes from such collisions.
    ASSERT_NE(lookup(name), nullptr) << c.name;
    std::string lowered = name;
    // The cast keeps bytes above 127 from reaching tolower as negative numbers, for which it is
    // undefined.
    for (char &ch : lowered) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(in_tree(table[c.bucket], lowered)) << "'" << c.name << "' expected in bucket " << c.bucket;
  }
}

TEST_F(SymTest, TraversalVisitsBucketsInOrderAndTreesInPostOrder) {
  // Insertion order sets the shape: hz comes first and becomes the root. The name a goes in last
  // but is visited first, its bucket being lower.
  insert_all({"hz", "b", "ij", "a"});
  // Bucket 97 holds a; bucket 98 the tree hz with b to its left and ij to its right.
  EXPECT_EQ(traverse(), (std::vector<std::string>{"a", "b", "ij", "hz"}));
}

TEST_F(SymTest, DeletingRehangsTheLeftSubtreeBelowTheRightOne) {
  // All in bucket 98: hz at the root, b and aml on its left, ij and vm on its right.
  insert_all({"hz", "b", "ij", "aml", "vm"});
  // Removing hz lifts ij to the root. b sorts before ij and so hangs on its left, with aml still
  // below it, and vm stays on the right.
  EXPECT_EQ(remove("HZ"), 0);
  SymbolNode *root = table[98];
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->Key, "ij") << "the right subtree takes the node's place";
  ASSERT_NE(root->Left, nullptr);
  EXPECT_STREQ(root->Left->Key, "b") << "the left subtree hangs at the place its root leads to";
  EXPECT_EQ(traverse(), (std::vector<std::string>{"aml", "b", "vm", "ij"}));
  for (const char *n : {"b", "ij", "aml", "vm"}) EXPECT_NE(lookup(n, 0), nullptr) << n;
  EXPECT_EQ(lookup("hz", 0), nullptr);

  EXPECT_EQ(remove("b"), 0);    // only a left subtree: it takes the node's place
  // root still points at the ij node, since these deletions change only links beneath it.
  EXPECT_STREQ(root->Left->Key, "aml");
  EXPECT_EQ(remove("aml"), 0);  // a leaf
  EXPECT_EQ(root->Left, nullptr);
  EXPECT_EQ(traverse(), (std::vector<std::string>{"vm", "ij"}));
  EXPECT_EQ(remove("hz"), 1);
  EXPECT_EQ(remove("zz"), 1);
  // ij and vm remain, each a 32-byte node plus two letters and the NUL, which is 70 bytes on top
  // of the table.
  EXPECT_EQ(current_size(seg), kTableBytes + 2 * (32 + 3)) << "deleted nodes and keys went back";
}

TEST_F(SymTest, FailedInsertionLeavesTheTableAsItWas) {
  // Sweep the segment's limit upward: each failure returns none and leaves no half-made node.
  for (uint64_t room = 0;; ++room) {
    // The limit covers the whole segment, so the table's own bytes are added to the room. Below 37
    // bytes the node and the key cannot both fit, and a block already obtained has to go back.
    alloc_SegmentLimit(seg, kTableBytes + room);
    void **v = lookup("Name");
    if (v) {
      EXPECT_EQ(room, 32u + 5u) << "a node and its key";
      break;
    }
    EXPECT_EQ(current_size(seg), kTableBytes) << room;
    EXPECT_TRUE(traverse().empty()) << room;
  }
  alloc_SegmentLimit(seg, 0);
}

TEST(SymAbsent, AbsentTablesAreIgnored) {
  int calls = 0;
  // A lambda without captures converts to a plain function pointer, so the counter travels through
  // the data argument.
  sym_TraverseSymbolTable(nullptr, [](char *, void *, void *d) { ++*static_cast<int *>(d); }, &calls);
  EXPECT_EQ(calls, 0);
  char name[] = "x";
  EXPECT_EQ(sym_LookupSymbol(name, nullptr, 1, &alloc_Alloc, &alloc_Free, nullptr), nullptr);
  EXPECT_EQ(sym_DeleteSymbol(name, nullptr, &alloc_Free, nullptr), 1);
  sym_FreeSymbolTable(nullptr, &alloc_Free, nullptr);
}

}  // namespace
