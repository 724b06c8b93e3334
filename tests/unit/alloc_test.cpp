// Segment allocator: block layout and list, limits, statistics, merging, process-wide counters.
#include "orvela/alloc.h"

#include <gtest/gtest.h>

#include <cstring>

#include <atomic>
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "runtime/alloc_arena.h"
#include "runtime/alloc_resize.h"

namespace {

// The segment record and the block header are shared with modules: pin their layout.
static_assert(sizeof(MemorySegment) == 56);
// Seven fields of 8 bytes follow each other without a gap, 7 * 8 = 56, so these checks hold only
// where pointers and sizes take 8 bytes.
static_assert(offsetof(MemorySegment, AllocFunction) == 0 && offsetof(MemorySegment, FreeFunction) == 8 &&
              offsetof(MemorySegment, Limit) == 16 && offsetof(MemorySegment, CurrentSize) == 24 &&
              offsetof(MemorySegment, MaxSize) == 32 && offsetof(MemorySegment, MinSize) == 40 &&
              offsetof(MemorySegment, FirstBlock) == 48);
// This 24-byte header and one spare byte are the 25 bytes added to each request made of the
// allocation function: 10 becomes 35.
static_assert(sizeof(AllocUnit) == 24 && offsetof(AllocUnit, Size) == 0 && offsetof(AllocUnit, Next) == 8 &&
              offsetof(AllocUnit, Prev) == 16);

// A system allocator that remembers what it handed out, so tests see sizes and leaks, and that
// can be told to fail.
struct Recorder {
  // Pointers handed out and not yet released, segment records among them. A test that finishes its
  // segments must leave this empty.
  std::set<void *> live;
  std::vector<size_t> sizes;  // every size asked for
  bool fail = false;
} rec;

// The size is noted before the failure switch is looked at, so a refused request still shows in
// sizes but adds nothing to live.
void *rec_alloc(size_t n) {
  rec.sizes.push_back(n);
  if (rec.fail) return nullptr;
  void *p = std::malloc(n);
  rec.live.insert(p);
  return p;
}

// ASSERT_EQ returns from the function when it fails, so an unknown or twice released pointer is
// reported and never reaches std::free.
void rec_free(void *p) {
  ASSERT_EQ(rec.live.erase(p), 1u) << "released a pointer that was not handed out";
  std::free(p);
}

// Process-wide counters. The net ones count the bytes callers asked for; the gross ones (bru) add
// a fixed amount for each block and the segment records.
struct Global {
  uint64_t max_net, min_net, max_bru, min_bru, act_net, act_bru;
};

// Asking has a side effect: the maximum and minimum start afresh from the current values. A test
// that checks a range must not call this in between.
Global global_stat() {
  Global g{};
  alloc_GlobalGetStat(&g.max_net, &g.min_net, &g.max_bru, &g.min_bru, &g.act_net, &g.act_bru);
  return g;
}

MemorySegment *seg_of(void *s) { return static_cast<MemorySegment *>(s); }
// The header sits directly before the caller's address, so one AllocUnit back reaches it. This may
// only be used while the block is live.
AllocUnit *unit_of(void *p) { return static_cast<AllocUnit *>(p) - 1; }

class AllocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recorder must be cleared before the segment is made, or its record would be missing from
    // live and its release reported as an error.
    rec = Recorder{};
    seg = alloc_InitSegment(&rec_alloc, &rec_free);
    ASSERT_NE(seg, nullptr);
  }
  void TearDown() override {
    // Finishing the segment releases the blocks still in it too, so tests may leave blocks behind.
    // Whatever is in live afterwards was lost by the allocator or belongs to a segment the test
    // did not finish.
    alloc_FinishSegment(seg);
    EXPECT_TRUE(rec.live.empty()) << rec.live.size() << " blocks leaked";
  }
  void *seg = nullptr;
};

TEST_F(AllocTest, BlockCarriesHeaderAndSpareByteAndIsListedNewestFirst) {
  // Drops the entry for the segment record made in SetUp, leaving the three block requests: 10, 20
  // and 30, each plus 25.
  rec.sizes.clear();
  char *a = static_cast<char *>(alloc_Alloc(10, seg));
  char *b = static_cast<char *>(alloc_Alloc(20, seg));
  char *c = static_cast<char *>(alloc_Alloc(30, seg));
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(rec.sizes, (std::vector<size_t>{35, 45, 55}));
  EXPECT_EQ(rec.live.count(unit_of(a)), 1u) << "the caller's address lies just past the header";
  EXPECT_EQ(unit_of(b)->Size, 20u);
  // A new block goes to the head of the list, so the walk from FirstBlock is c, b, a, with Prev
  // pointing back towards the newer block.
  EXPECT_EQ(seg_of(seg)->FirstBlock, unit_of(c));
  EXPECT_EQ(unit_of(c)->Prev, nullptr);
  EXPECT_EQ(unit_of(c)->Next, unit_of(b));
  EXPECT_EQ(unit_of(b)->Next, unit_of(a));
  EXPECT_EQ(unit_of(a)->Prev, unit_of(b));
  EXPECT_EQ(unit_of(a)->Next, nullptr);
  EXPECT_EQ(seg_of(seg)->CurrentSize, 60u);

  alloc_Free(b, seg);  // a middle block: both neighbours stay linked
  EXPECT_EQ(unit_of(c)->Next, unit_of(a));
  EXPECT_EQ(unit_of(a)->Prev, unit_of(c));
  EXPECT_EQ(seg_of(seg)->CurrentSize, 40u);
  alloc_Free(c, seg);  // the head
  EXPECT_EQ(seg_of(seg)->FirstBlock, unit_of(a));
  EXPECT_EQ(unit_of(a)->Prev, nullptr);
  alloc_Free(a, seg);  // the only block
  EXPECT_EQ(seg_of(seg)->FirstBlock, nullptr);
  EXPECT_EQ(seg_of(seg)->CurrentSize, 0u);
}

TEST_F(AllocTest, RefusedRequestsTouchNothing) {
  const Global before = global_stat();
  rec.sizes.clear();
  EXPECT_EQ(alloc_Alloc(0, seg), nullptr);
  // Adding 25 to this size would wrap to 14, and a tiny block would be returned for a huge
  // request.
  EXPECT_EQ(alloc_Alloc(SIZE_MAX - 10, seg), nullptr) << "size + 25 must not wrap around";
  EXPECT_EQ(alloc_Alloc(10, nullptr), nullptr);
  rec.fail = true;
  EXPECT_EQ(alloc_Alloc(10, seg), nullptr);
  // The zero size, the overflowing size and the missing segment are turned away before the
  // allocation function is called; only the request for 10 gets there, as 35.
  EXPECT_EQ(rec.sizes, std::vector<size_t>{35}) << "only the last request reaches the allocation function";
  rec.fail = false;
  EXPECT_EQ(seg_of(seg)->CurrentSize, 0u);
  EXPECT_EQ(seg_of(seg)->FirstBlock, nullptr);
  // A failed allocation must leave the process-wide counters alone as well as the segment's own.
  const Global after = global_stat();
  EXPECT_EQ(after.act_net, before.act_net);
  EXPECT_EQ(after.act_bru, before.act_bru);
  alloc_Free(nullptr, seg);  // nothing happens for absent arguments
  // This address has no block header in front of it, so the call passes only if a missing segment
  // ends it before the pointer is used.
  int dummy = 0;
  alloc_Free(&dummy, nullptr);
  alloc_FinishSegment(nullptr);
  alloc_FreeSegment(nullptr);
}

TEST_F(AllocTest, LimitMayBeReachedButNotPassed) {
  // Setting a limit returns the previous one: 0 here, and 100 when it is lifted below.
  EXPECT_EQ(alloc_SegmentLimit(seg, 100), 0u);
  ASSERT_NE(alloc_Alloc(60, seg), nullptr);
  // 60 + 41 = 101 is refused and 60 + 40 = 100 is granted. The limit counts requested bytes, so
  // headers do not use it up.
  EXPECT_EQ(alloc_Alloc(41, seg), nullptr);
  ASSERT_NE(alloc_Alloc(40, seg), nullptr);
  EXPECT_EQ(alloc_Alloc(1, seg), nullptr);
  // The 100 bytes in use plus this request come to exactly SIZE_MAX, the largest sum that does not
  // wrap, and the limit still has to refuse it.
  EXPECT_EQ(alloc_Alloc(SIZE_MAX - 100, seg), nullptr);
  EXPECT_EQ(alloc_SegmentLimit(seg, 0), 100u);
  EXPECT_NE(alloc_Alloc(1, seg), nullptr) << "limit 0 means no limit";
}

TEST_F(AllocTest, FreeSegmentReleasesAllAndStaysUsable) {
  for (int i = 1; i <= 5; ++i) ASSERT_NE(alloc_Alloc(i * 10, seg), nullptr);
  alloc_FreeSegment(seg);
  EXPECT_EQ(rec.live.size(), 1u) << "only the segment record is left";
  EXPECT_EQ(seg_of(seg)->FirstBlock, nullptr);
  EXPECT_EQ(seg_of(seg)->CurrentSize, 0u);
  // The minimum drops to 0 with the current size, while the maximum keeps 10 + 20 + 30 + 40 + 50 =
  // 150.
  EXPECT_EQ(seg_of(seg)->MinSize, 0u);
  EXPECT_EQ(seg_of(seg)->MaxSize, 150u) << "the maximum survives";
  EXPECT_NE(alloc_Alloc(7, seg), nullptr);
  EXPECT_EQ(seg_of(seg)->CurrentSize, 7u);
}

TEST_F(AllocTest, SegmentStatisticsReportTheRangeSinceTheLastQuery) {
  void *a = alloc_Alloc(10, seg);
  void *b = alloc_Alloc(20, seg);
  uint64_t mx = 1, mn = 1, cur = 1;
  alloc_GetStat(seg, &mx, &mn, &cur);
  EXPECT_EQ(mx, 30u);
  EXPECT_EQ(mn, 0u);
  EXPECT_EQ(cur, 30u);
  alloc_Free(b, seg);
  ASSERT_NE(alloc_Alloc(5, seg), nullptr);
  // The first query restarted the range at 30. Releasing 20 took the size down to 10 and the new
  // block brought it to 15, so the range is 10 to 30.
  alloc_GetStat(seg, &mx, &mn, &cur);
  EXPECT_EQ(mx, 30u);
  EXPECT_EQ(mn, 10u);
  EXPECT_EQ(cur, 15u);
  alloc_GetStat(seg, nullptr, &mn, nullptr);  // every place is optional
  // The query before this one restarted the minimum at the current 15, and nothing has changed
  // since.
  EXPECT_EQ(mn, 15u);
  alloc_Free(a, seg);
}

TEST_F(AllocTest, MergeAppendsTheSourceListAfterTheDestinationTail) {
  void *d1 = alloc_Alloc(1, seg);
  void *d2 = alloc_Alloc(2, seg);
  void *src = alloc_InitSegment(&rec_alloc, &rec_free);
  void *s1 = alloc_Alloc(3, src);
  void *s2 = alloc_Alloc(4, src);
  alloc_Merge(seg, src);
  std::vector<AllocUnit *> order;
  for (AllocUnit *u = static_cast<AllocUnit *>(seg_of(seg)->FirstBlock); u; u = u->Next) order.push_back(u);
  // Each list is newest first and is kept whole: d2, d1 from the destination, then s2, s1 from the
  // source. The sizes add up to 1 + 2 + 3 + 4 = 10.
  EXPECT_EQ(order, (std::vector<AllocUnit *>{unit_of(d2), unit_of(d1), unit_of(s2), unit_of(s1)}));
  EXPECT_EQ(unit_of(s2)->Prev, unit_of(d1));
  EXPECT_EQ(seg_of(seg)->CurrentSize, 10u);
  EXPECT_EQ(seg_of(src)->FirstBlock, nullptr);
  EXPECT_EQ(seg_of(src)->CurrentSize, 0u) << "the source must not keep counting bytes it gave away";

  alloc_Free(s2, seg);  // a moved block is now the destination's
  EXPECT_EQ(unit_of(d1)->Next, unit_of(s1));
  EXPECT_EQ(seg_of(seg)->CurrentSize, 6u);

  const size_t live = rec.live.size();
  // The source's three blocks now belong to seg, so finishing the source must release one pointer,
  // its record, and leave the moved blocks alone.
  alloc_MergeAndFinish(seg, src);  // empty source: only its record goes
  EXPECT_EQ(rec.live.size(), live - 1);

  void *empty = alloc_InitSegment(&rec_alloc, &rec_free);
  alloc_Merge(empty, seg);  // into an empty destination
  EXPECT_EQ(seg_of(empty)->FirstBlock, unit_of(d2));
  EXPECT_EQ(seg_of(empty)->CurrentSize, 6u);
  alloc_Merge(empty, empty);  // into itself: nothing
  alloc_Merge(empty, nullptr);
  EXPECT_EQ(seg_of(empty)->CurrentSize, 6u);
  alloc_FinishSegment(empty);
  // Finishing the segment that took over the blocks released them; what is left is the record of
  // seg, which TearDown finishes.
  EXPECT_EQ(rec.live.size(), 1u);
}

TEST_F(AllocTest, SegmentWithoutReleaseFunctionInheritsTheFunctionsOfAnExistingOne) {
  // With no release function given, the first argument is read as an existing segment and not as a
  // function, which is why the cast is needed.
  void *child = alloc_InitSegment(reinterpret_cast<void *(*)(size_t)>(seg), nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(seg_of(child)->AllocFunction, &rec_alloc);
  EXPECT_EQ(seg_of(child)->FreeFunction, &rec_free);
  EXPECT_EQ(seg_of(child)->Limit, 0u);
  // The child's record itself came from the inherited allocation function.
  EXPECT_EQ(rec.live.count(child), 1u);
  alloc_FinishSegment(child);
  EXPECT_EQ(alloc_InitSegment(nullptr, nullptr), nullptr);
}

// What a segment and the process-wide counters show, for comparing an arena with a plain one.
struct Seen {
  uint64_t cur, max, min, net, gross;
  bool operator==(const Seen &) const = default;
};
// The segment's fields are read straight from its record, because alloc_GetStat would restart the
// range being compared. The process-wide range is restarted by global_stat, so only its current
// values are kept.
Seen seen(void *segment) {
  Seen s{};
  const MemorySegment *m = seg_of(segment);
  s.cur = m->CurrentSize;
  s.max = m->MaxSize;
  s.min = m->MinSize;
  Global g = global_stat();
  s.net = g.act_net;
  s.gross = g.act_bru;
  return s;
}

// One course of requests and releases, small and large, with what is seen after each step.
std::vector<Seen> course(void *segment) {
  std::vector<Seen> out;
  std::vector<char *> blocks;
  const size_t sizes[] = {1, 24, 100, 7000, 3, 40000, 16, 5000};
  for (int round = 0; round < 40; ++round)
    for (size_t n : sizes) {
      char *p = static_cast<char *>(alloc_Alloc(n, segment));
      EXPECT_NE(p, nullptr);
      // Every block is filled with its round number. Eight blocks are made per round, so block i
      // holds i / 8, which the check below relies on.
      std::memset(p, round, n);
      blocks.push_back(p);
    }
  out.push_back(seen(segment));
  // Releases blocks 0, 3, 6 and so on. Blocks 1, 4, 7 stay live beside them and must keep their
  // contents.
  for (size_t i = 0; i < blocks.size(); i += 3) alloc_Free(blocks[i], segment);
  out.push_back(seen(segment));
  for (size_t i = 1; i < blocks.size(); i += 3) EXPECT_EQ(blocks[i][0], static_cast<char>(i / 8)) << i;
  alloc_FreeSegment(segment);
  out.push_back(seen(segment));
  EXPECT_NE(alloc_Alloc(10, segment), nullptr) << "the segment stays usable";
  out.push_back(seen(segment));
  return out;
}

TEST_F(AllocTest, ArenaCountsEveryRequestAsAPlainSegmentDoes) {
  // Clears the process-wide counters after seg was made, so the record of seg is not in them. The
  // arena is made later and its 56 bytes are counted, which is why they are taken off before
  // comparing.
  alloc_InitStat();
  std::vector<Seen> plain = course(seg);
  // The course ends with a live block of 10 bytes; it has to go, or it would be in every net and
  // gross figure seen for the arena.
  alloc_FreeSegment(seg);
  void *arena = alloc_InitArena(&rec_alloc, &rec_free);
  ASSERT_TRUE(alloc_IsArena(arena));
  EXPECT_FALSE(alloc_IsArena(seg));
  // Taken after the arena's record was allocated, so the difference counts only requests made
  // during the course.
  const size_t before = rec.sizes.size();
  std::vector<Seen> carved = course(arena);
  for (Seen &s : carved) s.gross -= 56;  // the arena's own segment record
  EXPECT_EQ(carved, plain);
  // 120 large blocks take a chunk each; the 200 small ones share a few.
  EXPECT_LT(rec.sizes.size() - before, 130u);
  alloc_FinishSegment(arena);
  EXPECT_EQ(global_stat().act_net, 0u);
  EXPECT_EQ(global_stat().act_bru, 0u);
}

TEST_F(AllocTest, ArenaMarkGivesBackWhatCameAfterIt) {
  void *arena = alloc_InitArena(&rec_alloc, &rec_free);
  void *kept = alloc_Alloc(30, arena);
  const Seen before = seen(arena);
  const AllocMark mark = alloc_Mark(arena);
  char *first = static_cast<char *>(alloc_Alloc(40, arena));
  void *freed = alloc_Alloc(50, arena);
  void *large = alloc_Alloc(9000, arena);
  for (int i = 0; i < 3000; ++i) alloc_Alloc(64, arena);  // into further chunks
  // This block is released ahead of the mark's release and must not be subtracted a second time,
  // or the sizes below would come out 50 too low.
  alloc_Free(freed, arena);
  ASSERT_NE(large, nullptr);
  alloc_Release(arena, mark);
  // Only current figures are compared: the maximum has grown in the meantime and is not wound
  // back.
  Seen after = seen(arena);
  EXPECT_EQ(after.cur, before.cur);
  EXPECT_EQ(after.net, before.net);
  EXPECT_EQ(after.gross, before.gross);
  EXPECT_EQ(alloc_Alloc(40, arena), first) << "carving goes on from the mark";
  // The block from before the mark must still be usable, so it is written over its full length.
  std::memset(kept, 1, 30);
  alloc_FinishSegment(arena);
}

// A buffer grown step by step, each step released, holds no more than its present size.
TEST_F(AllocTest, ArenaGivesLargeBlocksBackAtOnce) {
  void *arena = alloc_InitArena(&rec_alloc, &rec_free);
  const size_t liveBefore = rec.live.size();
  void *buffer = nullptr;
  for (size_t size = 1024; size <= (size_t{1} << 20); size += 1024) {
    void *grown = alloc_Alloc(size, arena);
    ASSERT_NE(grown, nullptr);
    // The old buffer goes only after the new one exists, so two are live for a moment in each
    // step. In the first step buffer is null and the call does nothing.
    alloc_Free(buffer, arena);
    buffer = grown;
  }
  EXPECT_LE(rec.live.size() - liveBefore, 2u) << "a chunk for the small steps and the last buffer";
  EXPECT_EQ(seg_of(arena)->CurrentSize, size_t{1} << 20);
  alloc_FinishSegment(arena);
}

TEST_F(AllocTest, ArenasMergeWithPlainSegmentsAndWithEachOther) {
  alloc_InitStat();
  void *a = alloc_InitArena(&rec_alloc, &rec_free);
  void *b = alloc_InitArena(&rec_alloc, &rec_free);
  void *plain = alloc_InitSegment(&rec_alloc, &rec_free);
  std::vector<std::pair<char *, size_t>> blocks;
  size_t total = 0;
  // Fills each block with its index in blocks, so that damage done by a merge shows up against a
  // known value.
  auto fill = [&](void *segment, size_t n) {
    char *p = static_cast<char *>(alloc_Alloc(n, segment));
    ASSERT_NE(p, nullptr);
    std::memset(p, static_cast<int>(blocks.size()), n);
    blocks.push_back({p, n});
    total += n;
  };
  // Every segment gets a small, a large and a middling block. The first three entries of blocks
  // are the 10-byte ones of a, b and plain.
  for (size_t n : {10, 6000, 200}) {
    fill(a, n);
    fill(b, n);
    fill(plain, n);
    fill(seg, n);
  }
  // After the merge a is an empty plain segment whose record still exists, so it needs a finish of
  // its own at the end.
  alloc_Merge(plain, a);   // an arena into a plain segment: the plain one becomes an arena
  EXPECT_TRUE(alloc_IsArena(plain));
  EXPECT_FALSE(alloc_IsArena(a));
  alloc_Merge(b, seg);     // a plain segment into an arena
  alloc_MergeAndFinish(b, plain);  // two arenas
  // The merged arena must still be able to carve new blocks.
  fill(b, 70);
  EXPECT_EQ(seg_of(b)->CurrentSize, total);
  for (size_t i = 0; i < blocks.size(); ++i)
    EXPECT_EQ(blocks[i].first[blocks[i].second - 1], static_cast<char>(i)) << i;
  // These three blocks came from three different segments and are all released through b, their
  // owner after the merges.
  alloc_Free(blocks[0].first, b);
  alloc_Free(blocks[1].first, b);
  alloc_Free(blocks[2].first, b);
  EXPECT_EQ(seg_of(b)->CurrentSize, total - 10 - 10 - 10);
  alloc_FinishSegment(a);
  alloc_FinishSegment(b);
  EXPECT_EQ(global_stat().act_net, 0u);
}

TEST(AllocGlobal, CountersFollowNetAndGrossBytesAndComeBack) {
  rec = Recorder{};
  alloc_InitStat();
  void *seg = alloc_InitSegment(&rec_alloc, &rec_free);
  void *a = alloc_Alloc(100, seg);
  void *b = alloc_Alloc(50, seg);
  Global g = global_stat();
  EXPECT_EQ(g.act_net, 150u);
  // The segment record counts 56 and each block its size plus 31: 56 + 131 + 81 = 268. That is
  // more than the size plus 25 passed to the allocation function.
  EXPECT_EQ(g.act_bru, 56u + 131u + 81u);
  EXPECT_EQ(g.max_net, 150u);
  EXPECT_EQ(g.max_bru, 268u);
  EXPECT_EQ(g.min_net, 0u);
  alloc_Free(a, seg);
  g = global_stat();  // the previous query restarted the range at 150 / 268
  EXPECT_EQ(g.max_net, 150u);
  EXPECT_EQ(g.min_net, 50u);
  // Releasing the block of 100 takes 131 off the gross count: 268 - 131 = 137.
  EXPECT_EQ(g.min_bru, 137u);
  alloc_Free(b, seg);
  alloc_FinishSegment(seg);
  g = global_stat();
  EXPECT_EQ(g.act_net, 0u);
  EXPECT_EQ(g.act_bru, 0u);

  rec.fail = true;  // a record that could not be allocated is not counted
  EXPECT_EQ(alloc_InitSegment(&rec_alloc, &rec_free), nullptr);
  EXPECT_EQ(global_stat().act_bru, 0u);
}

// These segments use std::malloc and std::free directly, the case in which alloc_Resize does
// resize. The block may move, so its neighbours, or the segment's head, must be pointed at the new
// address.
TEST(AllocResize, KeepsTheBytesTheLinksAndTheCounts) {
  alloc_InitStat();
  void *seg = alloc_InitSegment(std::malloc, std::free);
  char *a = static_cast<char *>(alloc_Alloc(16, seg));
  char *b = static_cast<char *>(alloc_Alloc(1000, seg));
  char *c = static_cast<char *>(alloc_Alloc(16, seg));
  ASSERT_TRUE(a && b && c);
  std::memset(b, 'x', 1000);
  // The limit is exactly what the resize will need: 16 + 16 for a and c, plus 300000. It would
  // fail if the old 1000 bytes were still counted beside the new size.
  alloc_SegmentLimit(seg, 32 + 300000);
  // A middle block grown well past what the C library keeps on its heap.
  char *g = static_cast<char *>(alloc_Resize(b, 300000, seg));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(std::string(g, 1000), std::string(1000, 'x'));
  EXPECT_EQ(unit_of(g)->Size, 300000u);
  EXPECT_EQ(unit_of(c)->Next, unit_of(g));
  EXPECT_EQ(unit_of(g)->Prev, unit_of(c));
  EXPECT_EQ(unit_of(g)->Next, unit_of(a));
  EXPECT_EQ(unit_of(a)->Prev, unit_of(g));
  uint64_t max = 0, cur = 0;
  alloc_GetStat(seg, &max, nullptr, &cur);
  EXPECT_EQ(cur, 300032u);
  // The maximum equals the final size, so old and new block were not counted together, which would
  // have shown 301032.
  EXPECT_EQ(max, 300032u);
  Global all = global_stat();
  EXPECT_EQ(all.act_net, 300032u);
  EXPECT_EQ(all.act_bru, 56u + 300032u + 3 * 31u);
  // Past the limit nothing changes; the head block and a shrinking one keep the list whole.
  EXPECT_EQ(alloc_Resize(g, 300001, seg), nullptr);
  EXPECT_EQ(g[999], 'x');
  EXPECT_EQ(seg_of(seg)->CurrentSize, 300032u);
  // c is the newest block and so the head; if it moves, FirstBlock has to follow.
  char *h = static_cast<char *>(alloc_Resize(c, 8, seg));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(seg_of(seg)->FirstBlock, unit_of(h));
  g = static_cast<char *>(alloc_Resize(g, 10, seg));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(std::string(g, 10), std::string(10, 'x'));
  EXPECT_EQ(unit_of(h)->Next, unit_of(g));
  EXPECT_EQ(unit_of(a)->Prev, unit_of(g));
  // 8 + 10 + 16 bytes are left for h, g and a.
  EXPECT_EQ(seg_of(seg)->CurrentSize, 34u);
  // Size 0 is refused and does not release the block, which is why g is still freed below.
  EXPECT_EQ(alloc_Resize(g, 0, seg), nullptr);
  alloc_Free(g, seg);
  alloc_Free(h, seg);
  alloc_Free(a, seg);
  EXPECT_EQ(seg_of(seg)->FirstBlock, nullptr);
  all = global_stat();
  EXPECT_EQ(all.act_net, 0u);
  EXPECT_EQ(all.act_bru, 56u);
  alloc_FinishSegment(seg);
  // Other allocators and arenas keep their blocks where they are.
  rec = Recorder{};
  for (void *other : {alloc_InitSegment(&rec_alloc, &rec_free), alloc_InitArena(std::malloc, std::free)}) {
    void *p = alloc_Alloc(100, other);
    ASSERT_NE(p, nullptr);
    // Null here means that the block was not touched: it is still live and still counted as 100
    // bytes.
    EXPECT_EQ(alloc_Resize(p, 200, other), nullptr);
    EXPECT_EQ(seg_of(other)->CurrentSize, 100u);
    alloc_FinishSegment(other);
  }
}

// The threads use these because the recorder's set and vector have no lock.
void *sys_alloc(size_t n) { return std::malloc(n); }
void sys_free(void *p) { std::free(p); }

// Each thread works in a segment of its own; what they share is the process-wide counters, which
// must lose no update.
TEST(AllocGlobal, CountersStayExactWhenThreadsAllocateAtOnce) {
  alloc_InitStat();
  constexpr int kThreads = 8, kBlocks = 2000, kSize = 10;
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      void *seg = alloc_InitSegment(&sys_alloc, &sys_free);
      // Holds every thread until all eight have a segment, so that their allocations really
      // overlap.
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      std::vector<void *> blocks;
      for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kBlocks; ++i) blocks.push_back(alloc_Alloc(kSize, seg));
        for (void *p : blocks) alloc_Free(p, seg);
        blocks.clear();
      }
      alloc_FinishSegment(seg);
    });
  }
  for (auto &t : threads) t.join();
  // Read after all threads were joined, when every segment has been finished and both current
  // counts must be back at zero.
  const Global g = global_stat();
  EXPECT_EQ(g.act_net, 0u);
  EXPECT_EQ(g.act_bru, 0u);
  EXPECT_GE(g.max_net, uint64_t{kBlocks} * kSize) << "each thread alone held this much at its peak";
  // How far the peaks coincide depends on scheduling, so the maximum is only bounded: from 2000 *
  // 10 = 20000 for one thread to 160000 for all eight.
  EXPECT_LE(g.max_net, uint64_t{kThreads} * kBlocks * kSize);
  EXPECT_EQ(g.min_net, 0u);
}

// The call ends its process, so the test framework runs it in a child process and checks the exit
// code there.
TEST(AllocGlobalDeathTest, GlobalMutexEndsTheProcessWith63) {
  EXPECT_EXIT(alloc_GlobalUseGlobalMutex(), ::testing::ExitedWithCode(63), "");
}

}  // namespace

namespace {

// Under the address sanitizer the unused parts of an arena's chunks are poisoned, so a write
// past a carved block is caught as it would be past a block of its own.
TEST(AllocArenaDeathTest, WritePastACarvedBlockIsCaught) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "only an address-sanitizer build can see it";
#else
  // In this style the test binary is started again for the death test, instead of going on from a
  // fork of a process that has already run threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Index 10 is the first byte past a request of 10. The child must die there with the sanitizer's
  // poison report; any other message fails the test.
  EXPECT_DEATH(
      {
        void *arena = alloc_InitArena(sys_alloc, sys_free);
        char *p = static_cast<char *>(alloc_Alloc(10, arena));
        p[10] = 1;
      },
      "use-after-poison");
#endif
}

}  // namespace
