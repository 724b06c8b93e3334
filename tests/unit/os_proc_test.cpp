// Processes and sleeping of the operating-system layer, with real child processes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "orvela/filesys.h"

namespace fs = std::filesystem;

namespace {

class OsProc : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/os_proc_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // A program that writes each of its arguments after the first, bracketed, to the file named
    // by the first one.
    script_ = dir_ + "/args.sh";
    std::ofstream(script_) << "#!/bin/sh\nout=$1\nshift\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$out\"\n";
    fs::permissions(script_, fs::perms::owner_all);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  static std::string read(const std::string &name) {
    std::ifstream in(name);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Looks at the child until it has finished normally, for at most about ten seconds.
  static int wait_finished(long pid, unsigned long *code) {
    for (int i = 0; i < 1000; ++i) {
      if (file_waitpid(pid, code)) return 1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
  }
  std::string dir_, script_;
};

TEST_F(OsProc, CommandLineIsSplitAtSpacesAndQuotes) {
  struct Case {
    const char *args, *seen;
  } cases[] = {
      {"\"a b\" c", "[a b][c]"},
      {" x", "[x]"},  // two spaces in a row separate like one
      {"one   two  ", "[one][two]"},
      {"\"\" y", "[][y]"},
      {"\"unclosed  part", "[unclosed  part]"},  // an unclosed quote runs to the end
      {"", ""},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    const std::string out = dir_ + "/out" + std::to_string(n++);
    const std::string line = script_ + " " + out + " " + c.args;
    unsigned long code = 99;
    const long pid = file_CreateProcess(line.c_str());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(wait_finished(pid, &code), 1);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(read(out), c.seen);
  }
}

TEST_F(OsProc, ProgramIsSearchedAlongThePathAndFailuresExitWithOne) {
  unsigned long pid = 0, code = 99;
  ASSERT_EQ(file_CreateProcessEx("sh -c \"exit 7\"", 10, &pid, &code), FILE_PROCESS_FINISHED);
  EXPECT_EQ(code, 7u);
  // A program that cannot be started, or no program at all, makes the child end with 1.
  for (const char *line : {"no-such-program-orvela x", "   ", static_cast<const char *>(nullptr)}) {
    SCOPED_TRACE(line ? line : "(null)");
    code = 99;
    const long child = file_CreateProcess(line);
    ASSERT_GT(child, 0);
    ASSERT_EQ(wait_finished(child, &code), 1);
    EXPECT_EQ(code, 1u);
  }
}

TEST_F(OsProc, CreateProcessDoesNotWaitAndWaitpidLooksOnce) {
  const std::string flag = dir_ + "/flag";
  const std::string line = "sh -c \"while [ ! -e " + flag + " ]; do sleep 0.05; done; exit 3\"";
  const long pid = file_CreateProcess(line.c_str());
  ASSERT_GT(pid, 0);
  unsigned long code = 99;
  EXPECT_EQ(file_waitpid(pid, &code), 0) << "still running";
  EXPECT_EQ(code, 99u);
  std::ofstream(flag) << "";
  ASSERT_EQ(wait_finished(pid, &code), 1);
  EXPECT_EQ(code, 3u);
  EXPECT_EQ(file_waitpid(pid, &code), 0) << "a finished child is reported once";
}

TEST_F(OsProc, TimeLimitLeavesTheProcessRunning) {
  unsigned long pid = 0, code = 99;
  EXPECT_EQ(file_CreateProcessEx("sleep 30", 0, &pid, &code), FILE_PROCESS_TIMEOUT) << "a limit of 0 does not wait";
  ASSERT_GT(pid, 0u);
  EXPECT_EQ(kill(static_cast<pid_t>(pid), 0), 0);
  EXPECT_EQ(file_killproc(static_cast<long>(pid)), 0);
  int status;
  ASSERT_EQ(waitpid(static_cast<pid_t>(pid), &status, 0), static_cast<pid_t>(pid));

  pid = 0;
  EXPECT_EQ(file_CreateProcessEx("sleep 30", 1, &pid, &code), FILE_PROCESS_TIMEOUT);
  ASSERT_GT(pid, 0u);
  EXPECT_EQ(code, 99u);
  EXPECT_EQ(kill(static_cast<pid_t>(pid), 0), 0) << "the process keeps running";
  EXPECT_EQ(file_killproc(static_cast<long>(pid)), 0);
  // A killed child never counts as finished, neither when its end is seen nor afterwards.
  for (int i = 0; i < 1000 && kill(static_cast<pid_t>(pid), 0) == 0; ++i) {
    EXPECT_EQ(file_waitpid(static_cast<long>(pid), &code), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(kill(static_cast<pid_t>(pid), 0), -1) << "the look has collected the killed child";
  EXPECT_EQ(file_waitpid(static_cast<long>(pid), &code), 0);
  EXPECT_EQ(code, 99u);
}

TEST_F(OsProc, ChildKilledBySignalIsNotFinished) {
  unsigned long pid = 0, code = 99;
  EXPECT_EQ(file_CreateProcessEx("sh -c \"kill -9 $$\"", 2, &pid, &code), FILE_PROCESS_TIMEOUT);
  EXPECT_EQ(code, 99u);
  EXPECT_EQ(kill(static_cast<pid_t>(pid), 0), -1) << "it has ended and was collected";
}

TEST_F(OsProc, BadProcessIdsAreRefused) {
  unsigned long code = 99;
  // 0 and negative ids stand for process groups; they must never reach the system.
  for (long bad : {0L, -1L, -2L}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(file_waitpid(bad, &code), 0);
    EXPECT_EQ(file_killproc(bad), -1);
  }
  EXPECT_EQ(code, 99u);
  // An id that is no child of ours.
  EXPECT_EQ(file_waitpid(static_cast<long>(getpid()), &code), 0);
}

TEST(OsSleep, ReturnsTheUnsleptRemainder) {
  EXPECT_EQ(sys_sleep(0), 0);
  EXPECT_EQ(sys_sleep(-5), 0);
  EXPECT_EQ(sys_sleep(1), 0);
}

}  // namespace
