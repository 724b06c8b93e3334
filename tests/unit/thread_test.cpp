// Threads, mutexes and the readers-writer lock.
#include "orvela/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Modules see the lock record: the fields keep their order.
static_assert(offsetof(SharedLock, EntryMutex) < offsetof(SharedLock, WriteLock) &&
              offsetof(SharedLock, WriteLock) < offsetof(SharedLock, CountMutex) &&
              offsetof(SharedLock, CountMutex) < offsetof(SharedLock, ReaderCount));

// Waits (generously) until [cond] holds; false when it never did.
template <class Cond>
bool wait_for(Cond cond, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Long enough that a thread which could go on has done so; correctness never depends on it.
void settle() { std::this_thread::sleep_for(200ms); }

struct Counting {
  MUTEX mutex;
  long counter = 0;
  std::atomic<int> finished{0};
};

void *count_up(void *arg) {
  Counting *c = static_cast<Counting *>(arg);
  for (int i = 0; i < 10000; ++i) {
    thread_LockMutex(&c->mutex);
    c->counter = c->counter + 1;
    thread_UnlockMutex(&c->mutex);
  }
  c->finished.fetch_add(1);
  return nullptr;
}

TEST(Thread, DetachedThreadsCountUnderAMutex) {
  Counting c;
  ASSERT_EQ(thread_InitMutex(&c.mutex), 0);
  for (int i = 0; i < 4; ++i) {
    THREADHANDLE h;
    ASSERT_EQ(thread_CreateThread(&h, &count_up, &c), 0);
  }
  ASSERT_TRUE(wait_for([&] { return c.finished.load() == 4; }));
  EXPECT_EQ(c.counter, 40000);
  EXPECT_EQ(thread_FinishMutex(&c.mutex), 0);
  EXPECT_NE(thread_LockMutex(nullptr), 0);
}

struct Exiting {
  std::atomic<bool> before{false};
  std::atomic<bool> after{false};
};

void *exit_early(void *arg) {
  Exiting *e = static_cast<Exiting *>(arg);
  e->before = true;
  thread_ExitThread();
  e->after = true;
  return nullptr;
}

TEST(Thread, ExitThreadEndsOnlyTheCallingThread) {
  Exiting e;
  ASSERT_EQ(thread_CreateThread(nullptr, &exit_early, &e), 0);
  ASSERT_TRUE(wait_for([&] { return e.before.load(); }));
  settle();
  EXPECT_FALSE(e.after.load());
}

// One holder of the lock, driven by the test through flags.
struct Holder {
  enum Kind { kReader, kWriter } kind;
  SharedLock *lock;
  std::atomic<bool> arrived{false}, holding{false}, release{false}, done{false};
  std::thread thread;

  Holder(Kind k, SharedLock *l) : kind(k), lock(l) {
    thread = std::thread([this] {
      arrived = true;
      kind == kReader ? shared_LockRead(lock) : shared_LockWrite(lock);
      holding = true;
      while (!release) std::this_thread::sleep_for(1ms);
      holding = false;
      kind == kReader ? shared_UnlockRead(lock) : shared_UnlockWrite(lock);
      done = true;
    });
  }
};

// The holders of one test. Ending it releases all of them before joining any, so that a test
// that stops early cannot leave one thread waiting for another that is never released.
struct Scene {
  SharedLock *lock;
  std::deque<Holder> holders;
  Holder &add(Holder::Kind kind) { return holders.emplace_back(kind, lock); }
  ~Scene() {
    for (Holder &h : holders) h.release = true;
    for (Holder &h : holders) h.thread.join();
  }
};

TEST(SharedLock, ReadersShareAndAReaderArrivingBehindAWaitingWriterWaitsForIt) {
  SharedLock lock;
  shared_InitLock(&lock);
  {
    Scene scene{&lock, {}};
    Holder &r1 = scene.add(Holder::kReader);
    ASSERT_TRUE(wait_for([&] { return r1.holding.load(); }));
    Holder &r2 = scene.add(Holder::kReader);
    ASSERT_TRUE(wait_for([&] { return r2.holding.load(); })) << "two readers hold the lock at once";

    Holder &w = scene.add(Holder::kWriter);
    ASSERT_TRUE(wait_for([&] { return w.arrived.load(); }));
    settle();
    EXPECT_FALSE(w.holding.load()) << "the writer waits for the readers";

    Holder &r3 = scene.add(Holder::kReader);
    ASSERT_TRUE(wait_for([&] { return r3.arrived.load(); }));
    settle();
    EXPECT_FALSE(r3.holding.load()) << "a reader arriving behind a waiting writer waits";

    // The first reader took the write lock; the second, in another thread, gives it back.
    r1.release = true;
    ASSERT_TRUE(wait_for([&] { return r1.done.load(); }));
    settle();
    EXPECT_FALSE(w.holding.load()) << "one reader still holds the lock";
    r2.release = true;
    ASSERT_TRUE(wait_for([&] { return w.holding.load(); })) << "the last reader lets the writer in";
    settle();
    EXPECT_FALSE(r3.holding.load()) << "the late reader comes after the writer";

    w.release = true;
    ASSERT_TRUE(wait_for([&] { return r3.holding.load(); }));
    r3.release = true;
    ASSERT_TRUE(wait_for([&] { return r3.done.load(); }));
  }
  EXPECT_EQ(lock.ReaderCount, 0);
  shared_FinishLock(&lock);
}

TEST(SharedLock, WritersExcludeEachOther) {
  SharedLock lock;
  shared_InitLock(&lock);
  {
    Scene scene{&lock, {}};
    Holder &w1 = scene.add(Holder::kWriter);
    ASSERT_TRUE(wait_for([&] { return w1.holding.load(); }));
    Holder &w2 = scene.add(Holder::kWriter);
    Holder &r = scene.add(Holder::kReader);
    ASSERT_TRUE(wait_for([&] { return w2.arrived.load() && r.arrived.load(); }));
    settle();
    EXPECT_FALSE(w2.holding.load());
    EXPECT_FALSE(r.holding.load());
    w1.release = true;
    ASSERT_TRUE(wait_for([&] { return w2.holding.load() || r.holding.load(); }));
    EXPECT_FALSE(w2.holding.load() && r.holding.load()) << "a writer never holds the lock beside anyone";
  }
  shared_FinishLock(&lock);
}

}  // namespace
