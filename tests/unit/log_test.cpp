// The logger: line format, direct and threaded mode, rotation by period, shutdown, cut lengths.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "orvela/thread.h"
#include "runtime/log_clock.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Modules see these records: the fields keep their order.
static_assert(sizeof(LogQueueEntry) == 32 && offsetof(LogQueueEntry, Message) == 0 &&
              offsetof(LogQueueEntry, Time) == 8 && offsetof(LogQueueEntry, Prev) == 16 &&
              offsetof(LogQueueEntry, Next) == 24);
// The first three offsets are exact, the rest only ordered, so the mutexes and the signal may
// differ in size between platforms. File must start right where the name buffer ends, which holds
// only while LOG_FILENAME_BUFFER leaves File aligned without padding.
static_assert(offsetof(LogObject, FileNamePattern) == 0 && offsetof(LogObject, FileNameBuffer) == 8 &&
              offsetof(LogObject, File) == 8 + LOG_FILENAME_BUFFER &&
              offsetof(LogObject, File) < offsetof(LogObject, CurrentPeriod) &&
              offsetof(LogObject, CurrentPeriod) < offsetof(LogObject, RotationPeriod) &&
              offsetof(LogObject, RotationPeriod) < offsetof(LogObject, AllocFunction) &&
              offsetof(LogObject, AllocFunction) < offsetof(LogObject, FreeFunction) &&
              offsetof(LogObject, FreeFunction) < offsetof(LogObject, AllocatorData) &&
              offsetof(LogObject, AllocatorData) < offsetof(LogObject, MessageSize) &&
              offsetof(LogObject, MessageSize) < offsetof(LogObject, QueueFirst) &&
              offsetof(LogObject, QueueFirst) < offsetof(LogObject, QueueLast) &&
              offsetof(LogObject, QueueLast) < offsetof(LogObject, QueueMutex) &&
              offsetof(LogObject, QueueMutex) < offsetof(LogObject, QueueSignal) &&
              offsetof(LogObject, QueueSignal) < offsetof(LogObject, StateMutex) &&
              offsetof(LogObject, StateMutex) < offsetof(LogObject, Threaded) &&
              offsetof(LogObject, Threaded) < offsetof(LogObject, State));

// Atomic because log calls on other threads may read the clock while a test moves it. It is a
// global because the clock function takes no argument that could carry it.
std::atomic<time_t> fake_now{0};
time_t fake_clock() { return fake_now.load(); }

// 2026-01-05 07:59:59 UTC: January shows whether months are written 1 to 12.
constexpr time_t kBeforeEight = 1767599999;

// Gives each test an empty directory of its own and a clock that moves only when the test sets it,
// so file names and time stamps can be compared exactly.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X in place, so it needs a writable string, and the directory's
    // real name is known only after the call.
    std::string tmpl = (fs::temp_directory_path() / "ovlogXXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    previous_clock = log_SetClock(&fake_clock);
    // The clock value outlives a test, and some tests advance it, so it is set back here each
    // time.
    fake_now = kBeforeEight;
  }
  void TearDown() override {
    log_SetClock(previous_clock);
    fs::remove_all(dir);
  }
  // A file that can't be opened gives an empty vector, so a missing log shows up as a failed
  // comparison and not as an exception.
  std::vector<std::string> lines(const fs::path &file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  // The logger thread owns the object until it reports stopped.
  bool wait_stopped(LogObject *log) {
    // Sleeps at least ten seconds in all before giving up, so a logger thread that hangs fails the
    // test and does not block the run.
    for (int i = 0; i < 10000; ++i) {
      if (log_state(log) == LOG_STATE_STOPPED) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
  std::string path_in(const std::string &name) { return (dir / name).string(); }
  fs::path dir;
  log_ClockFunction previous_clock = nullptr;
};

TEST_F(LogTest, WithoutANameLoggingIsOff) {
  LogObject log;
  EXPECT_EQ(log_init(&log, nullptr, nullptr, nullptr, nullptr, 1), 1);
  // With no name the message is dropped but reported as accepted (0), although the state is the
  // same STOPPED in which a log that has been shut down answers 1.
  EXPECT_EQ(log_printf(&log, (char *)"nothing %d", 1), 0);
  EXPECT_EQ(log_state(&log), LOG_STATE_STOPPED);
  EXPECT_EQ(log_shutdown(&log), 0);
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(LogTest, DirectModeAppendsTimeStampedLines) {
  std::string name = path_in("direct.log");
  // The temporary stream is closed at the end of this statement, so the line is on disk before the
  // logger opens the file. It must survive as the first line, which shows that the logger appends.
  std::ofstream(name) << "earlier\n";
  LogObject log;
  ASSERT_EQ(log_init(&log, nullptr, nullptr, nullptr, name.data(), 0), 0);
  EXPECT_EQ(log_state(&log), LOG_STATE_DIRECT);
  EXPECT_EQ(log_printf(&log, (char *)"value %d of %s", 7, "x"), 0);
  // One second carries the stamp from 07:59:59 to 08:00:00, so each line must take the time of its
  // own call.
  fake_now = kBeforeEight + 1;
  const std::string big(300, 'm');
  EXPECT_EQ(log_printf(&log, (char *)"%s", big.c_str()), 0) << "a long message is cut, not refused";
  EXPECT_EQ(log_shutdown(&log), 0);
  EXPECT_EQ(log_printf(&log, (char *)"late"), 1) << "a stopped log refuses messages";
  EXPECT_EQ(lines(name), (std::vector<std::string>{"earlier", "2026.01.05 07:59:59 value 7 of x",
                                                   "2026.01.05 08:00:00 " + std::string(255, 'm'),
                                                   "2026.01.05 08:00:00 Shutting down log."}));

  // The parent directory does not exist, so the open fails, and direct mode reports that from
  // log_init itself.
  std::string missing = path_in("no/such/dir.log");
  EXPECT_EQ(log_init(&log, nullptr, nullptr, nullptr, missing.data(), 0), 1);
}

// Allocation functions that count, to show the logger releases every buffer and queue entry.
struct Counts {
  // Atomic because buffers may be allocated on the threads that write messages and freed on the
  // logger's thread.
  std::atomic<int> allocs{0}, frees{0};
};
// The data argument is the pointer handed to log_init next to the two functions, here the test's
// Counts.
void *count_alloc(size_t n, void *data) {
  static_cast<Counts *>(data)->allocs++;
  return std::malloc(n);
}
void count_free(void *p, void *data) {
  static_cast<Counts *>(data)->frees++;
  std::free(p);
}

TEST_F(LogTest, ThreadedModeRotatesIntoOneFilePerPeriod) {
  // The four fields are filled with year, month, day and hour, so 07:59:59 on 5 January 2026 gives
  // log2026010507.txt.
  std::string pattern = path_in("log%04d%02d%02d%02d.txt");
  LogObject log;
  Counts counts;
  ASSERT_EQ(log_init(&log, &count_alloc, &count_free, &counts, pattern.data(), 1), 0);
  // The period is in seconds. In whole hours since the epoch, 1767599999 / 3600 is 490999, one
  // second later it is 491000, and 3600 seconds after the start it is still 491000. So the first
  // message gets one file and the next two share another.
  log.RotationPeriod = 3600;
  EXPECT_EQ(log_state(&log), LOG_STATE_RUNNING);
  EXPECT_EQ(log_printf(&log, (char *)"first hour"), 0);
  // Let the thread open the first file before the hour changes, so that rotation has to close
  // an open file (and not merely open the right one for a queue that was written at once).
  ASSERT_TRUE([&] {
    for (int i = 0; i < 10000 && !fs::exists(path_in("log2026010507.txt")); ++i) std::this_thread::sleep_for(1ms);
    return fs::exists(path_in("log2026010507.txt"));
  }());
  fake_now = kBeforeEight + 1;
  EXPECT_EQ(log_printf(&log, (char *)"second hour %d", 1), 0);
  fake_now = kBeforeEight + 3600;
  EXPECT_EQ(log_printf(&log, (char *)"second hour %d", 2), 0);
  EXPECT_EQ(log_shutdown(&log), 0);
  // The files and the counters are read only after this wait, because the thread may still be
  // writing and freeing when log_shutdown returns.
  ASSERT_TRUE(wait_stopped(&log));
  EXPECT_EQ(log_printf(&log, (char *)"after"), 1);
  // The repeated call must also write nothing: the list below expects a single closing line.
  EXPECT_EQ(log_shutdown(&log), 0);
  EXPECT_EQ(log_state(&log), LOG_STATE_STOPPED) << "a second shutdown leaves it stopped";

  EXPECT_EQ(lines(path_in("log2026010507.txt")), (std::vector<std::string>{"2026.01.05 07:59:59 first hour"}));
  EXPECT_EQ(lines(path_in("log2026010508.txt")),
            (std::vector<std::string>{"2026.01.05 08:00:00 second hour 1", "2026.01.05 08:59:59 second hour 2",
                                      "2026.01.05 08:59:59 Shutting down log."}));
  // Counts the directory's entries, so a stray third file would fail even if the two expected ones
  // are right.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
  EXPECT_EQ(counts.allocs.load(), counts.frees.load());
  // The four messages are the three accepted log_printf calls and the closing line. The refused
  // "after" must allocate nothing, or the total would pass 8.
  EXPECT_EQ(counts.allocs.load(), 2 * 4) << "a buffer and an entry per accepted message";
}

TEST_F(LogTest, ThreadedModeTakesMessagesFromManyThreads) {
  std::string pattern = path_in("many.txt");  // a pattern without fields names one file
  LogObject log;
  Counts counts;
  ASSERT_EQ(log_init(&log, &count_alloc, &count_free, &counts, pattern.data(), 1), 0);
  constexpr int kThreads = 4, kEach = 200;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t)
    writers.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) log_printf(&log, (char *)"t%d m%d", t, i);
    });
  // Joining before the shutdown puts all 800 messages ahead of the closing line, which the check
  // on the last line relies on.
  for (auto &w : writers) w.join();
  log_shutdown(&log);
  ASSERT_TRUE(wait_stopped(&log));
  const std::vector<std::string> got = lines(pattern);
  ASSERT_EQ(got.size(), size_t{kThreads * kEach + 1});
  EXPECT_EQ(got.back(), "2026.01.05 07:59:59 Shutting down log.");
  std::vector<int> next(kThreads, 0);  // each thread's messages arrive in its own order
  // Stops one short of the end, since the last line is the closing one and has no thread or
  // message number.
  for (size_t i = 0; i + 1 < got.size(); ++i) {
    int t = -1, m = -1;
    ASSERT_EQ(std::sscanf(got[i].c_str(), "2026.01.05 07:59:59 t%d m%d", &t, &m), 2) << got[i];
    // Must be an ASSERT, because t is used as an index into next just below.
    ASSERT_TRUE(t >= 0 && t < kThreads);
    // Threads may interleave freely, as in t0 m0, t1 m0, t0 m1, but within one thread a lost
    // message shows as a gap and a doubled one as a repeat.
    EXPECT_EQ(m, next[t]++);
  }
  EXPECT_EQ(counts.allocs.load(), counts.frees.load());
}

TEST_F(LogTest, NamesAndMessagesTooLongForTheirBuffersAreCut) {
  // The formatted name is 300+ characters; only the first 255 fit into FileNameBuffer.
  std::string pattern = path_in(std::string(300, 'n') + "%04d.txt");
  // One byte of the buffer goes to the terminating null. The cut falls within the run of n, before
  // %04d, so the unformatted pattern has the same beginning as the formatted name.
  const std::string expected_name = pattern.substr(0, LOG_FILENAME_BUFFER - 1);
  ASSERT_LT(expected_name.size() - dir.string().size(), 255u) << "the cut name must be a valid file name";
  LogObject log;
  ASSERT_EQ(log_init(&log, nullptr, nullptr, nullptr, pattern.data(), 1), 0);
  const std::string big(1000, 'q');
  EXPECT_EQ(log_printf(&log, (char *)"%s", big.c_str()), 0);
  log_shutdown(&log);
  ASSERT_TRUE(wait_stopped(&log));
  // Reading the buffer directly is sound only now that the thread has stopped and no longer owns
  // the object.
  EXPECT_EQ(std::string(log.FileNameBuffer), expected_name);
  EXPECT_EQ(lines(expected_name), (std::vector<std::string>{"2026.01.05 07:59:59 " + std::string(255, 'q'),
                                                            "2026.01.05 07:59:59 Shutting down log."}));
}

}  // namespace
