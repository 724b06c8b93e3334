// The file, directory, process and environment commands seen from an embedding application:
// TCP connections opened as file numbers, files and listings left open at the end of a run,
// and the embedder's standard-input and environment functions.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "orvela/orvela.h"
#include "orvela/support.h"

namespace {

namespace fs = std::filesystem;

// State that the callbacks below share through the embed pointer. The caller of run() owns it, and
// because run() destroys the program before it returns, a local variable in a test lives long
// enough.
struct Embed {
  std::string out;
  std::string in;
  size_t inAt = 0;
  std::string asked; // the environment requests, one "name|index;" each
  // Backs the pointer that environment() returns, so an answer stays valid until the next request
  // overwrites it.
  std::string envValue;
};

void collect(char c, void *embed) { static_cast<Embed *>(embed)->out.push_back(c); }

// Hands out one byte of the prepared input per call, and -1 once it is used up, however often it
// is asked again. The cast to unsigned char keeps a byte such as 0xFF at 255, so it can't be
// mistaken for the end mark.
int feed(void *embed) {
  auto *e = static_cast<Embed *>(embed);
  return e->inAt < e->in.size() ? static_cast<unsigned char>(e->in[e->inAt++]) : -1;
}

// Answers a request by name or, when the name is null, by index. Index 99 stands for a variable
// that does not exist: the request is still logged in asked, but the answer is null, which the
// program sees as undef.
char *environment(void *embed, char *name, long index) {
  auto *e = static_cast<Embed *>(embed);
  e->asked += (name ? std::string(name) : std::string("(none)")) + "|" + std::to_string(index) + ";";
  e->envValue = "from the embedder " + (name ? std::string(name) : std::to_string(index));
  return index == 99 ? nullptr : e->envValue.data();
}

class FileIo : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's directory.
    // Tests within one process share the path, so it is emptied before and after each of them.
    dir_ = fs::temp_directory_path() / ("fileio_test_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs [source] with the embedder's functions; the run's error code. [adjust], when given,
  // changes the run's hook table after set-up and before the program runs.
  int run(const std::string &source, Embed &embed, bool withEnvironment = false,
          void (*adjust)(HookTable *) = nullptr) {
    const fs::path file = dir_ / "prog.bas";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the program is loaded from it.
    std::ofstream(file) << source;
    OvProgram *p = orvela_new(std::malloc, std::free);
    EXPECT_NE(p, nullptr);
    orvela_SetFileName(p, file.c_str());
    orvela_SetEmbedPointer(p, &embed);
    orvela_SetStdout(p, collect);
    orvela_SetStdin(p, feed);
    if (withEnvironment) orvela_SetEnvironment(p, environment);
    // From here on r carries the first failure: a program that does not load is neither prepared
    // nor run, and its code is what the caller gets. The program object is destroyed on all these
    // paths.
    int r = orvela_LoadSourceProgram(p);
    if (r == 0 && adjust) {
      r = orvela_PreRun(p);
      if (r == 0) adjust(p->Execution->HookTable);
    }
    if (r == 0) r = orvela_Run(p, "");
    orvela_destroy(p);
    return r;
  }

  fs::path dir_;
};

// Counts the entries of /proc/self/fd, so it needs Linux. The iterator's own descriptor is counted
// too. That adds the same amount to each call, so compare two results rather than reading one as
// an exact number.
int openDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto &entry : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// A thread plays the remote end: it reads one line, sends three and closes. The program prints to
// the connection, reads the reply back by line and by length, then tries file operations that have
// no meaning on a socket.
TEST_F(FileIo, SocketNumbersSendReceiveAndSeeTheEnd) {
  const int server = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr *>(&sa), sizeof sa), 0);
  // The port was left at zero, so the system picks a free one and getsockname reads it back.
  // Listening starts before the program runs, so its connection is queued even if the thread has
  // not reached accept yet.
  ASSERT_EQ(::listen(server, 1), 0);
  socklen_t len = sizeof sa;
  ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr *>(&sa), &len), 0);
  const int port = ntohs(sa.sin_port);

  // Written by the peer thread without a lock; the test may read it only after the join below.
  std::string received;
  std::thread peer([&] {
    const int c = ::accept(server, nullptr, nullptr);
    if (c < 0) return;
    char ch = 0;
    while (::recv(c, &ch, 1, 0) == 1) {
      received.push_back(ch);
      if (ch == '\n') break;
    }
    // Sent without the terminating zero, 13 bytes in all. The last line has no newline on purpose,
    // so that reading it must end at the close of the connection.
    const char reply[] = "one\ntwo\nthree";
    (void)::send(c, reply, sizeof reply - 1, 0);
    ::shutdown(c, SHUT_RDWR);
    ::close(c);
  });

  Embed embed;
  // The handler repeats "on error goto h" before it resumes, because a trapped error switches
  // trapping off. Without that line the second failing command would end the run instead of
  // printing its error.
  const std::string program =
      "on error goto h\n"
      "open \"127.0.0.1:" + std::to_string(port) + "\" for socket as 1\n"
      "print #1, \"hello\", 42\n"
      "printnl #1\n"
      "line input #1, a\n"
      "print \"[\", a, \"]\", eof(1), \"|\"\n"
      "b = input(4, 1)\n"
      "print b, eof(1), \"|\"\n"
      "line input #1, b\n"
      "print b, \"|\"\n"
      "line input #1, c\n"
      "print \"[\", c, \"]\", eof(1), \"|\"\n"
      "print loc(1), lof(1), \"|\", input(3, 1), eof(1), \"|\"\n"
      "seek 1, 0\n"
      "truncate #1, 0\n"
      "lock #1, write\n"
      "close 1\n"
      "print freefile(), \"\\n\"\n"
      "end\n"
      "h:\n"
      "print \"error \", error(), \"|\"\n"
      "on error goto h\n"
      "resume next\n";
  EXPECT_EQ(run(program, embed), 0);
  peer.join();
  ::close(server);
  // The print command puts nothing between its values, so "hello" and 42 arrive joined, and the
  // newline comes from printnl.
  EXPECT_EQ(received, "hello42\n");
  // the last line has no newline; an empty read marks the end; positions are undef for sockets
  EXPECT_EQ(embed.out, "[one\n]0|two\n0|three|[]-1|undefundef|-1|error 51|error 51|2\n");
}

TEST_F(FileIo, ConnectionsThatFailLeaveTheNumberFree) {
  // A listening socket that is closed at once gives a port nobody answers on.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr *>(&sa), sizeof sa), 0);
  socklen_t len = sizeof sa;
  ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr *>(&sa), &len), 0);
  const int port = ntohs(sa.sin_port);
  ::close(s);
  // Taken after the probing socket is closed, so that a later difference can come only from the
  // run.
  const int before = openDescriptors();
  Embed embed;
  // Two ways to fail with the same error 22: a port that refuses the connection, and a port text
  // with a letter after its digits.
  const std::string program = "on error goto h\n"
                              "open \"127.0.0.1:" + std::to_string(port) + "\" for socket as 1\n"
                              "open \"127.0.0.1:80x\" for socket_binary as 1\n"
                              "print freefile(), \"\\n\"\n"
                              "end\n"
                              "h:\n"
                              "print \"error \", error(), \"|\"\n"
                              "on error goto h\n"
                              "resume next\n";
  EXPECT_EQ(run(program, embed), 0);
  EXPECT_EQ(embed.out, "error 22|error 22|2\n");
  EXPECT_EQ(openDescriptors(), before); // the socket of the failed connection was closed
}

TEST_F(FileIo, TheEndOfARunClosesItsFilesAndListings) {
  const int before = openDescriptors();
  Embed embed;
  const std::string d = dir_.string();
  // Nothing here is closed by the program. The numbers 1, 300, 512 and 7 lie far apart, so the
  // clean-up has to reach widely separated ones, and a.txt is open twice, for output and for
  // input.
  const std::string program = "open \"" + d + "/a.txt\" for output as 1\n"
                              "print #1, \"kept\"\n"
                              "open \"" + d + "/b.txt\" for append as 300\n"
                              "open \"" + d + "/a.txt\" for input as 512\n"
                              "open directory \"" + d + "\" pattern \"\" option ovcollectfiles as 7\n"
                              "print nextfile(7) <> undef, \"\\n\"\n";
  EXPECT_EQ(run(program, embed), 0);
  EXPECT_EQ(embed.out, "-1\n");
  EXPECT_EQ(openDescriptors(), before);
  {
    // Finding the text on disk shows that the end of the run also wrote out the buffered output of
    // file 1.
    std::ifstream in(dir_ / "a.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "kept");
  }

  // An error that ends the run closes them as well.
  Embed again;
  // Number 2 was never opened, so close fails with 23. No handler is set, so the run ends there
  // while number 1 is still open.
  EXPECT_EQ(run("open \"" + d + "/c.txt\" for output as 1\nclose 2\n", again), 23);
  EXPECT_EQ(openDescriptors(), before);
}

// An access check that lets the run read only, and nothing at all for names with "secret".
int readOnly(ExecuteObject *, const char *name) { return std::strstr(name, "secret") ? 0 : HOOK_ACCESS_READ; }
long fakeProcess(ExecuteObject *, const char *) { return 4242; }
// snprintf cuts the name to the given size and always terminates it when the size is not zero; the
// result 0 reports success.
int fakeHostName(ExecuteObject *, char *buffer, long size) {
  std::snprintf(buffer, static_cast<size_t>(size), "embedded-host");
  return 0;
}

TEST_F(FileIo, CommandsGoThroughTheRunsHookTable) {
  const std::string d = dir_.string();
  std::ofstream(dir_ / "plain.txt") << "readable\n";
  std::ofstream(dir_ / "secret.txt") << "hidden\n";
  Embed embed;
  const std::string program = "on error goto h\n"
                              "open \"" + d + "/new.txt\" for output as 1\n"
                              "open \"" + d + "/plain.txt\" for append as 1\n"
                              "open \"" + d + "/plain.txt\" for input as 1\n"
                              "line input #1, a\n"
                              "print a\n"
                              "print filelen(\"" + d + "/plain.txt\"), \" \", filelen(\"" + d + "/secret.txt\"), \" \", "
                              "fileexists(\"" + d + "/secret.txt\"), \"\\n\"\n"
                              "delete \"" + d + "/secret.txt\"\n"
                              "mkdir \"" + d + "/secret\"\n"
                              "print system(\"anything\"), \" \", hostname(), \"\\n\"\n"
                              "end\n"
                              "h:\n"
                              "print \"error \", error(), \"\\n\"\n"
                              "on error goto h\n"
                              "resume next\n";
  EXPECT_EQ(run(program, embed, false,
                [](HookTable *t) {
                  // Three entries are replaced and the rest of the table keeps its functions. The
                  // lambda must not capture anything, as run() takes a plain function pointer.
                  t->hook_file_access = readOnly;
                  t->hook_CreateProcess = fakeProcess;
                  t->hook_gethostname = fakeHostName;
                }),
            0);
  // The line read from plain.txt keeps its newline, so print a needs none of its own, and the
  // length 9 is the eight letters plus that newline. The value 4242 comes from fakeProcess, so no
  // command was started.
  EXPECT_EQ(embed.out, "error 22\nerror 22\nreadable\n9 undef 0\nerror 26\n4242 embedded-host\n");
  EXPECT_TRUE(fs::exists(dir_ / "secret.txt")); // refused as if it did not exist
  EXPECT_FALSE(fs::exists(dir_ / "new.txt"));
}

// A global, because the hook functions receive no embed pointer. The test clears it before its
// run.
std::string gLocks; // the lock requests that reached the hook table, "type:start+length;" each

// Logs the request and then passes it on to the normal hook, so the lock is really requested and
// its result reaches the program unchanged.
int recordLock(ExecuteObject *pEo, FILE *fp, int type, long start, long length) {
  gLocks += std::to_string(type) + ":" + std::to_string(start) + "+" + std::to_string(length) + ";";
  return hook_lock(pEo, fp, type, start, length);
}
int recordFileLock(ExecuteObject *pEo, FILE *fp, int type) {
  gLocks += std::to_string(type) + ":file;";
  return hook_flock(pEo, fp, type);
}

// Records are numbered from 0 and ranges include both ends, which may come in either order: 5 to 2
// with length 10 covers records 2 to 5, which is start 20 and length 40. A file opened without a
// length counts in single bytes, so 7 to 7 gives 7+1.
TEST_F(FileIo, LocksCoverWholeRecords) {
  gLocks.clear();
  Embed embed;
  const std::string program = "open \"" + dir_.string() + "/r.dat\" for random as 1 len = 10\n"
                              "lock region #1 from 5 to 2 for write\n"
                              "lock region 1 from 0 to 0 for read\n"
                              "lock region 1 from 3 to -1 for release\n"
                              "lock #1, read\n"
                              "lock 1, Write\n"
                              "lock 1, RELEASE\n"
                              "lock 2, write\n"
                              "open \"" + dir_.string() + "/s.dat\" for output as 2\n"
                              "lock region 2 from 7 to 7 for write\n";
  EXPECT_EQ(run(program, embed, false,
                [](HookTable *t) {
                  t->hook_lock = recordLock;
                  t->hook_flock = recordFileLock;
                }),
            0);
  // Six entries for eight lock commands on file 1 and 2: the range with a negative end and the
  // lock on the unopened number 2 never reach the table, yet the run still ends with 0.
  EXPECT_EQ(gLocks, "2:20+40;1:0+10;1:file;2:file;8:file;2:7+1;");
}

TEST_F(FileIo, StandardInputComesFromTheEmbedder) {
  Embed embed;
  // The reads share one position in this text: after the first line, input(3) takes "sec",
  // input(2) takes "on", and the next line input gets the remaining "d" with its newline.
  // input(10) then returns just the four bytes left, and later reads return empty strings.
  embed.in = "first line\nsecond\nrest";
  EXPECT_EQ(run("line input a\n"
                "print \"[\", a, \"]\"\n"
                "print input(3), \"|\", input(2), \"|\"\n"
                "line input b\n"
                "print \"[\", b, \"]\"\n"
                "print input(10), \"|\", input(5), \"|\"\n"
                "line input c\n"
                "print \"[\", c, \"]\"\n",
                embed),
            0);
  EXPECT_EQ(embed.out, "[first line\n]sec|on|[d\n]rest||[]");
}

TEST_F(FileIo, EnvironmentComesOnlyFromTheEmbedder) {
  ::setenv("FILEIO_TEST_VARIABLE", "from the process", 1);
  Embed embed;
  EXPECT_EQ(run("print environ(\"FILEIO_TEST_VARIABLE\"), \"|\", environ$(3), \"|\", environ(99), \"\\n\"\n", embed,
                true),
            0);
  EXPECT_EQ(embed.out, "from the embedder FILEIO_TEST_VARIABLE|from the embedder 3|undef\n");
  // A request by name arrives with index 0 and a request by number with a null name; the one for
  // 99 is logged although its answer was null.
  EXPECT_EQ(embed.asked, "FILEIO_TEST_VARIABLE|0;(none)|3;(none)|99;");

  Embed plain;
  // With no environment function set, the same expression falls back to the variable of the
  // process.
  EXPECT_EQ(run("print environ(\"FILEIO_TEST_VARIABLE\"), \"\\n\"\n", plain), 0);
  EXPECT_EQ(plain.out, "from the process\n");
  ::unsetenv("FILEIO_TEST_VARIABLE");
}

} // namespace
