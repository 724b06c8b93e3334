// Files, file status, locks, directories, owners and times of the operating-system layer, on real
// files in a private temporary directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "orvela/filesys.h"

namespace fs = std::filesystem;

namespace {

class OsFile : public ::testing::Test {
 protected:
  // A fatal failure here makes the framework skip the test body, so no test runs with an empty
  // dir_, which would put its files in the root directory.
  void SetUp() override {
    char tmpl[] = "/tmp/os_file_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // The error_code form reports a failed removal without throwing, so cleanup cannot end the
    // test with an exception.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string path(const std::string &name) const { return dir_ + "/" + name; }
  void write(const std::string &name, const std::string &content) const {
    std::ofstream(path(name), std::ios::binary) << content;
  }
  std::string dir_;
};

// Each status query, with the name copied to a writable buffer that must be unchanged afterwards.
template <typename F>
auto query(F f, const std::string &name) {
  std::string buf = name;
  auto result = f(buf.data());
  EXPECT_EQ(buf, name) << "the caller's name must be restored";
  return result;
}

TEST_F(OsFile, StatusOfFilesDirectoriesAndMissingNames) {
  write("five", "12345");
  fs::create_directory(path("sub"));
  const std::string file = path("five"), sub = path("sub"), missing = path("none");

  struct Case {
    std::string name;
    long size;
    int exists, isdir, isreg;
  } cases[] = {
      {file, 5, -1, 0, -1},
      {file + "/", 5, -1, 0, -1},  // the trailing separator is removed for the call
      {file + "\\", 0, -1, 0, -1}, // size and times do not treat "\" as a separator
      {sub, 0, -1, -1, 0},
      {sub + "/", 0, -1, -1, 0},
      {sub + "\\", 0, -1, -1, 0},
      {missing, 0, 0, 0, 0},
      {missing + "/", 0, 0, 0, 0},
      {"", 0, 0, 0, 0},
      {"/", 0, -1, -1, 0},
      {"/dev/null", 0, -1, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The size of a directory depends on the file system, so it is compared only where isdir is 0.
    // The other columns use -1 for true: /dev/null exists but is neither a directory nor a regular
    // file. "/" must still be found, although its sole character is a trailing separator.
    if (c.isdir == 0) {
      EXPECT_EQ(query(file_size, c.name), c.size);
    }
    EXPECT_EQ(query(file_exists, c.name), c.exists);
    EXPECT_EQ(query(file_isdir, c.name), c.isdir);
    EXPECT_EQ(query(file_isreg, c.name), c.isreg);
  }
  EXPECT_NE(query(file_time_modified, file + "/"), 0);
  EXPECT_EQ(query(file_time_modified, missing), 0);
  EXPECT_EQ(query(file_time_accessed, ""), 0);
  EXPECT_EQ(query(file_time_created, missing), 0);
  EXPECT_EQ(file_size(nullptr), 0);
  EXPECT_EQ(file_exists(nullptr), 0);
}

TEST_F(OsFile, SocketIsNeitherDirectoryNorRegularFile) {
  const std::string name = path("sock");
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  std::strncpy(sa.sun_path, name.c_str(), sizeof sa.sun_path - 1);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr *>(&sa), sizeof sa), 0);
  EXPECT_EQ(query(file_exists, name), -1);
  EXPECT_EQ(query(file_isdir, name), 0);
  EXPECT_EQ(query(file_isreg, name), 0);
  close(s);
}

TEST_F(OsFile, TimesAreSetAndRead) {
  write("t", "x");
  std::string name = path("t");
  // The two times are set to different values in turn, so a setter that overwrote both would show
  // in the checks that follow.
  ASSERT_EQ(file_SetAccessTime(name.c_str(), 1000000000L), 0);
  ASSERT_EQ(file_SetModifyTime(name.c_str(), 1200000000L), 0);
  EXPECT_EQ(file_time_modified(name.data()), 1200000000L);
  EXPECT_EQ(file_time_accessed(name.data()), 1000000000L) << "setting the modify time keeps the access time";
  ASSERT_EQ(file_SetAccessTime(name.c_str(), 1100000000L), 0);
  EXPECT_EQ(file_time_modified(name.data()), 1200000000L) << "setting the access time keeps the modify time";
  EXPECT_EQ(file_time_accessed(name.data()), 1100000000L);
  struct stat st;
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  // The created time is read from st_ctime, the time of the last inode change, so it is not a
  // birth time. The setter below returns 0, and no effect on the file is checked.
  EXPECT_EQ(file_time_created(name.data()), static_cast<long>(st.st_ctime));
  EXPECT_EQ(file_SetCreateTime(name.c_str(), 5), 0);

  EXPECT_EQ(file_SetModifyTime(path("none").c_str(), 5), 46);
  EXPECT_EQ(file_SetAccessTime(path("none").c_str(), 5), 47);
  EXPECT_EQ(file_SetModifyTime("", 5), 46);
}

TEST_F(OsFile, StreamOperationsAndTruncate) {
  const std::string name = path("s");
  EXPECT_EQ(file_fopen("", "w"), nullptr);
  EXPECT_EQ(file_fopen(path("no/such/dir").c_str(), "r"), nullptr);
  FILE *fp = file_fopen(name.c_str(), "w+");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(file_fwrite("hello world", 1, 11, fp), 11);
  EXPECT_EQ(file_fputc('!', fp), '!');
  // The written bytes are still in the stream's buffer: truncating must not let them reappear.
  EXPECT_EQ(file_truncate(fp, 5), 0);
  file_binmode(fp);
  file_textmode(fp);
  file_setmode(fp, 1);
  // The stream still stands behind the cut, so it is rewound before reading. The read asks for 16
  // bytes, gets 5 and thereby sets end of file. buf started zeroed, which terminates the text for
  // the string comparison.
  rewind(fp);
  char buf[16] = {};
  EXPECT_EQ(file_fread(buf, 1, sizeof buf, fp), 5);
  EXPECT_STREQ(buf, "hello");
  EXPECT_NE(file_feof(fp), 0);
  EXPECT_EQ(file_ferror(fp), 0);
  EXPECT_EQ(file_fgetc(fp), EOF);
  EXPECT_EQ(file_fclose(fp), 0);
  std::string sname = name;
  EXPECT_EQ(file_size(sname.data()), 5);

  fp = file_fopen(name.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(file_fgetc(fp), 'h');
  EXPECT_EQ(file_truncate(fp, 1), -1) << "a stream open for reading cannot truncate";
  EXPECT_EQ(file_truncate(fp, -1), -1);
  EXPECT_EQ(file_fread(buf, 0, 4, fp), 0);
  file_fclose(fp);
  EXPECT_EQ(file_size(sname.data()), 5);
}

// What another process sees of the locks on a file: the lock that would block a write lock of the
// given range (F_UNLCK when none would).
struct SeenLock {
  // Holds F_RDLCK, F_WRLCK or F_UNLCK, or a negative mark when the probe itself failed: -2 for no
  // pipe, -3 when the child could not open or query the file, -4 when no answer came back.
  int type;
  long start, len;
};

// Record locks belong to a process, and F_GETLK does not report the caller's own locks, so the
// question is asked from a forked child. Closing a second descriptor of the file in the parent
// would also drop its locks, another reason to open it in the child. A len of 0 means to the end
// of the file, however far it grows.
SeenLock probe(const std::string &name, long start, long len) {
  int fds[2];
  if (pipe(fds) != 0) return {-2, 0, 0};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    struct flock fl {};
    // A write lock conflicts with read locks and write locks alike, so both kinds are reported.
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    int fd = open(name.c_str(), O_RDWR);
    SeenLock seen{-3, 0, 0};
    if (fd >= 0 && fcntl(fd, F_GETLK, &fl) == 0) seen = {fl.l_type, static_cast<long>(fl.l_start), static_cast<long>(fl.l_len)};
    if (write(fds[1], &seen, sizeof seen) != sizeof seen) _exit(2);
    _exit(0);
  }
  // With the parent's write end closed, read returns end of file if the child dies without
  // answering, instead of blocking.
  close(fds[1]);
  SeenLock seen{-4, 0, 0};
  if (read(fds[0], &seen, sizeof seen) != sizeof seen) seen = {-4, 0, 0};
  close(fds[0]);
  int status;
  waitpid(pid, &status, 0);
  return seen;
}

TEST_F(OsFile, FlockMapsTypesToRecordLocks) {
  write("l", "data");
  const std::string name = path("l");
  FILE *fp = file_fopen(name.c_str(), "r+");
  ASSERT_NE(fp, nullptr);

  for (int bad : {0, 3, 4, 7, 9, -1}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(file_flock(fp, bad), -1);
    EXPECT_EQ(probe(name, 0, 0).type, F_UNLCK) << "an unknown type must not touch the file";
  }
  // Types 1 and 5 give a shared lock, 2 and 6 an exclusive one, and 8 releases. Adding 4 leaves
  // the kind of lock unchanged, though 4 alone is refused above. Each call replaces the previous
  // lock of this process, so no unlock is needed between cases.
  struct {
    int type, seen;
  } cases[] = {{1, F_RDLCK}, {5, F_RDLCK}, {2, F_WRLCK}, {6, F_WRLCK}, {8, F_UNLCK}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_EQ(file_flock(fp, c.type), 0);
    SeenLock seen = probe(name, 0, 0);
    EXPECT_EQ(seen.type, c.seen);
    if (c.seen != F_UNLCK) {
      EXPECT_EQ(seen.start, 0);
      EXPECT_EQ(seen.len, 0xFFFF0000L) << "the lock covers a fixed range, not up to the end of the file";
    }
  }
  file_fclose(fp);
  EXPECT_EQ(file_flock(nullptr, 1), -1);
}

TEST_F(OsFile, LockCoversTheGivenRange) {
  write("r", "data");
  const std::string name = path("r");
  FILE *fp = file_fopen(name.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  // Start 100 and length 10 cover bytes 100 to 109. The probes of 0 to 99 and from 110 on touch
  // both edges and must find nothing, which catches a range one byte too long.
  ASSERT_EQ(file_lock(fp, 2, 100, 10), 0);
  SeenLock seen = probe(name, 0, 0);
  EXPECT_EQ(seen.type, F_WRLCK);
  EXPECT_EQ(seen.start, 100);
  EXPECT_EQ(seen.len, 10);
  EXPECT_EQ(probe(name, 0, 100).type, F_UNLCK);
  EXPECT_EQ(probe(name, 110, 50).type, F_UNLCK);
  EXPECT_EQ(file_lock(fp, 3, 0, 10), -1);
  ASSERT_EQ(file_lock(fp, 8, 100, 10), 0);
  EXPECT_EQ(probe(name, 0, 0).type, F_UNLCK);
  file_fclose(fp);
}

TEST_F(OsFile, MkdirRmdirRemoveTurnBackslashes) {
  std::string d = path("a\\b");
  EXPECT_EQ(file_mkdir(path("a").data()), 0);
  EXPECT_EQ(file_mkdir(d.data()), 0);
  EXPECT_EQ(d, path("a/b")) << "the name is turned to forward slashes in place";
  EXPECT_TRUE(fs::is_directory(path("a/b")));
  std::string again = path("a\\b");
  EXPECT_EQ(file_mkdir(again.data()), -1);
  write("a/b/f", "x");
  std::string a = path("a");
  EXPECT_EQ(file_rmdir(a.data()), -1) << "not empty";
  std::string f = path("a\\b\\f");
  EXPECT_EQ(file_remove(f.data()), 0);
  EXPECT_FALSE(fs::exists(path("a/b/f")));
  std::string b = path("a\\b");
  EXPECT_EQ(file_remove(b.data()), 0) << "an empty directory is removed too";
  EXPECT_EQ(file_rmdir(a.data()), 0);
  std::string empty;
  EXPECT_EQ(file_mkdir(empty.data()), -1);
  EXPECT_EQ(file_remove(empty.data()), -1);
  EXPECT_EQ(file_rmdir(nullptr), -1);
}

TEST_F(OsFile, MakeDirectoryCreatesTheWholePath) {
  std::string p = path("x\\y/z");
  EXPECT_EQ(file_MakeDirectory(p.data()), 0);
  EXPECT_TRUE(fs::is_directory(path("x/y/z")));
  std::string again = path("x/y/z");
  EXPECT_EQ(file_MakeDirectory(again.data()), 0) << "an existing directory is fine";
  EXPECT_EQ(again, path("x/y/z"));
  std::string trailing = path("x/y/w/");
  EXPECT_EQ(file_MakeDirectory(trailing.data()), 0);
  EXPECT_TRUE(fs::is_directory(path("x/y/w")));

  // Here a/b is a file, so the path cannot be completed below it. The name has to read the same
  // after the failure too, and the file must not be replaced by a directory.
  fs::create_directory(path("a"));
  write("a/b", "file");
  std::string blocked = path("a/b/c");
  EXPECT_EQ(file_MakeDirectory(blocked.data()), -1);
  EXPECT_EQ(blocked, path("a/b/c"));
  EXPECT_TRUE(fs::is_regular_file(path("a/b")));
  std::string empty;
  EXPECT_EQ(file_MakeDirectory(empty.data()), -1);
}

TEST_F(OsFile, DeltreeRemovesTreeButNotWhatLinksPointTo) {
  fs::create_directories(path("t/s1/s2"));
  fs::create_directory(path("t/empty"));
  write("t/f", "1");
  write("t/.hidden", "2");
  // A name that starts with two dots is an ordinary entry; skipping by prefix instead of comparing
  // with "." and ".." would leave it behind and keep the directory from being removed.
  write("t/..dots", "3");
  write("t/s1/s2/deep", "4");
  fs::create_directory(path("outside"));
  write("outside/keep", "5");
  fs::create_directory_symlink(path("outside"), path("t/s1/link"));

  std::string t = path("t\\");
  EXPECT_EQ(file_deltree(t.data()), 0);
  EXPECT_FALSE(fs::exists(path("t")));
  EXPECT_TRUE(fs::exists(path("outside/keep"))) << "a link is removed, not followed";
}

TEST_F(OsFile, DeltreeRefusals) {
  write("plain", "x");
  std::string plain = path("plain");
  EXPECT_EQ(file_deltree(plain.data()), -1);
  EXPECT_TRUE(fs::exists(path("plain")));
  std::string missing = path("missing");
  EXPECT_EQ(file_deltree(missing.data()), -1);
  std::string empty;
  EXPECT_EQ(file_deltree(empty.data()), -1);

  // Names that point at an existing directory but are padded with "./" to a chosen length.
  fs::create_directory(path("d"));
  const std::string entry(40, 'e');
  write("d/" + entry, "x");
  // Each "./" adds two characters without changing the directory meant; a single slash fills an
  // odd remainder. From a base of 22 characters, 1024 takes 501 pairs, and 1023 takes 500 pairs
  // and one slash.
  auto padded = [&](size_t len) {
    std::string n = path("d");
    n += "/";
    while (n.size() < len) n += n.size() + 2 <= len ? "./" : "/";
    return n;
  };
  std::string n1024 = padded(1024);
  ASSERT_EQ(n1024.size(), 1024u);
  EXPECT_EQ(file_deltree(n1024.data()), -1) << "1024 characters are too long";
  std::string n1023 = padded(1023);
  EXPECT_EQ(file_deltree(n1023.data()), -1) << "no room left for any entry";
  std::string n1000 = padded(1000);
  EXPECT_EQ(file_deltree(n1000.data()), -1) << "the entry's full name would not fit";
  EXPECT_TRUE(fs::exists(path("d/" + entry)));
  std::string d = path("d");
  // The short name of the same directory works, so the refusals above came from length alone.
  EXPECT_EQ(file_deltree(d.data()), 0);
  EXPECT_FALSE(fs::exists(path("d")));
}

TEST_F(OsFile, DirectoryListing) {
  write("one", "1");
  write("two", "2");
  DIR *dir = file_opendir(dir_.c_str(), nullptr);
  ASSERT_NE(dir, nullptr);
  // Directory order is unspecified, so the names are compared as a set. The entries "." and ".."
  // are delivered, not filtered.
  std::set<std::string> names;
  while (struct dirent *e = file_readdir(dir)) names.insert(e->d_name);
  EXPECT_EQ(file_closedir(dir), 0);
  EXPECT_EQ(names, (std::set<std::string>{".", "..", "one", "two"}));
  EXPECT_EQ(file_opendir(path("none").c_str(), nullptr), nullptr);
  EXPECT_EQ(file_opendir("", nullptr), nullptr);
  EXPECT_EQ(file_readdir(nullptr), nullptr);
  EXPECT_EQ(file_closedir(nullptr), -1);
}

TEST_F(OsFile, CurrentDirectory) {
  // The current directory belongs to the whole process, so it is saved and restored; otherwise
  // TearDown would delete the directory that later tests stand in.
  char saved[4096];
  ASSERT_EQ(file_curdir(saved, sizeof saved), 0);
  ASSERT_EQ(file_chdir(dir_.c_str()), 0);
  char now[4096];
  EXPECT_EQ(file_curdir(now, sizeof now), 0);
  EXPECT_EQ(fs::path(now), fs::canonical(dir_));
  char tiny[2];
  EXPECT_EQ(file_curdir(tiny, sizeof tiny), -1);
  EXPECT_EQ(file_curdir(now, 0), -1);
  EXPECT_EQ(file_chdir(path("none").c_str()), -1);
  EXPECT_EQ(file_chdir(""), -1);
  ASSERT_EQ(file_chdir(saved), 0);
}

TEST_F(OsFile, OwnerIsChangedAndRead) {
  write("o", "x");
  const std::string name = path("o");
  // A new file belongs to the effective user, so the effective id is looked up. The name is copied
  // because a later lookup such as getpwnam may overwrite the returned record.
  const struct passwd *me = getpwuid(geteuid());
  ASSERT_NE(me, nullptr);
  const std::string my_name = me->pw_name;

  char buf[256];
  ASSERT_EQ(file_getowner(name.c_str(), buf, sizeof buf), 0);
  EXPECT_EQ(std::string(buf), my_name);
  // For a four-letter name, size 4 fails and size 5 works, since the terminator needs a byte.
  EXPECT_EQ(file_getowner(name.c_str(), buf, static_cast<long>(my_name.size())), 1) << "needs length plus 1";
  EXPECT_EQ(file_getowner(name.c_str(), buf, static_cast<long>(my_name.size() + 1)), 0);
  EXPECT_EQ(file_getowner(path("none").c_str(), buf, sizeof buf), 1);

  EXPECT_EQ(file_chown(name.c_str(), "no-such-user-orvela"), 41);
  // 41 means the user is unknown; 43 means the user was found but the change itself failed, here
  // for a missing file and below for lack of privilege.
  EXPECT_EQ(file_chown(path("none").c_str(), my_name.c_str()), 43);
  EXPECT_EQ(file_chown(name.c_str(), my_name.c_str()), 0);
  if (getpwnam("nobody") != nullptr) {
    // Giving a file to another user needs privilege, so the expected result depends on who runs
    // the test.
    if (geteuid() == 0) {
      EXPECT_EQ(file_chown(name.c_str(), "nobody"), 0);
      ASSERT_EQ(file_getowner(name.c_str(), buf, sizeof buf), 0);
      EXPECT_STREQ(buf, "nobody");
      struct stat st;
      ASSERT_EQ(stat(name.c_str(), &st), 0);
      EXPECT_EQ(st.st_gid, getegid()) << "the group is unchanged";
    } else {
      EXPECT_EQ(file_chown(name.c_str(), "nobody"), 43);
    }
  }
}

}  // namespace
