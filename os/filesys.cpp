// Operating-system layer: files, status, locks, directories, owners and times, host names and
// TCP, processes, the traditional password hash and sleeping. Nothing here keeps state; every
// function reports failure through its result.
#include "orvela/filesys.h"
#include "orvela/report.h"

#include <arpa/inet.h>
#include <crypt.h>
#include <dirent.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

// Error codes of the interpreter that this layer returns itself.

// Removes a trailing separator from a name for the lifetime of the object and puts it back
// afterwards. A name that is only the separator (the root) is left as it is.
class TrailingSeparator {
 public:
  // The name is edited in place, so it must be writable and must outlive this object. At most one
  // separator is cut: "dir/" becomes "dir", but "dir//" becomes "dir/". With [backslash_too] false
  // a final "\" counts as part of the name.
  TrailingSeparator(char *name, bool backslash_too) {
    const size_t len = std::strlen(name);
    if (len < 2) return;
    char &last = name[len - 1];
    if (last == '/' || (backslash_too && last == '\\')) {
      cut_ = &last;
      saved_ = last;
      last = '\0';
    }
  }
  ~TrailingSeparator() {
    if (cut_ != nullptr) *cut_ = saved_;
  }
  TrailingSeparator(const TrailingSeparator &) = delete;
  TrailingSeparator &operator=(const TrailingSeparator &) = delete;

 private:
  char *cut_ = nullptr;
  char saved_ = '\0';
};

bool empty(const char *name) { return name == nullptr || *name == '\0'; }

// stat() of a name with the trailing separator rule; false for an empty name.
bool stat_name(char *name, bool backslash_too, struct stat *st) {
  if (empty(name)) return false;
  TrailingSeparator cut(name, backslash_too);
  // The return value is worked out before cut is destroyed, so stat() sees the shortened name and
  // the caller gets the full one back.
  return stat(name, st) == 0;
}

void slashes(char *name) {
  for (; *name; ++name)
    if (*name == '\\') *name = '/';
}

// Maps a flock-style lock type to a record-lock type; -1 for an unknown type.
int record_lock_type(int lock_type) {
  switch (lock_type) {
    case FILE_LOCK_SHARED:
    case FILE_LOCK_SHARED_NB:
      return F_RDLCK;
    case FILE_LOCK_EXCLUSIVE:
    case FILE_LOCK_EXCLUSIVE_NB:
      return F_WRLCK;
    case FILE_LOCK_RELEASE:
      return F_UNLCK;
    default:
      return -1;
  }
}

// The range counts from the beginning of the file, and a length of 0 reaches to its end however
// far it grows. Record locks belong to the process, which loses them when it closes any descriptor
// of the file.
int record_lock(FILE *fp, int lock_type, off_t start, off_t length) {
  const int type = record_lock_type(lock_type);
  if (type < 0 || fp == nullptr) return -1;
  struct flock fl {};
  fl.l_type = static_cast<short>(type);
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  int rc;
  do {
    rc = fcntl(fileno(fp), F_SETLKW, &fl);
  } while (rc == -1 && errno == EINTR);
  return rc == 0 ? 0 : -1;
}

// A user-database entry read with the reentrant calls, so that any thread may ask.
struct UserEntry {
  // The text fields of pw point into buf, so they are valid only while this object lives and until
  // its next lookup.
  struct passwd pw {};
  std::vector<char> buf = std::vector<char>(1024);

  // Repeats the call with a buffer four times as large while the entry does not fit, from 1024 up
  // to 1048576 bytes; if that is still too small, the lookup fails. Growing may throw
  // std::bad_alloc, which file_chown and file_getowner catch.
  template <typename Lookup>
  bool lookup(Lookup call) {
    while (true) {
      struct passwd *found = nullptr;
      const int rc = call(&pw, buf.data(), buf.size(), &found);
      if (rc == ERANGE && buf.size() < (1u << 20)) {
        buf.resize(buf.size() * 4);
        continue;
      }
      return rc == 0 && found != nullptr;
    }
  }
  bool by_name(const char *name) {
    return lookup([name](struct passwd *p, char *b, size_t n, struct passwd **r) { return getpwnam_r(name, p, b, n, r); });
  }
  bool by_uid(uid_t uid) {
    return lookup([uid](struct passwd *p, char *b, size_t n, struct passwd **r) { return getpwuid_r(uid, p, b, n, r); });
  }
};

// ---- removing a directory tree ----

constexpr size_t kTreeBuffer = 1024;  // the working buffer holds names up to 1023 characters

// Removes the directory named in buf[0..len) with everything below it; buf has kTreeBuffer bytes.
int deltree_step(char *buf, size_t len) {
  // One buffer serves the whole recursion. From here on [len] includes the slash, so buf + len is
  // where each entry's name goes, and buf[len] is set back to the terminator after each entry,
  // whatever the deeper call left there.
  if (len == 0 || buf[len - 1] != '/') {
    if (len + 1 > kTreeBuffer - 1) return -1;
    buf[len++] = '/';
    buf[len] = '\0';
  }
  DIR *dir = opendir(buf);
  if (dir == nullptr) return -1;
  int result = 0;
  while (struct dirent *entry = readdir(dir)) {
    const char *name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    const size_t name_len = std::strlen(name);
    // The last byte is kept for the terminator: with len at 1000 a name of 23 characters still
    // fits, and one of 24 ends the walk with this directory left in place.
    if (len + name_len > kTreeBuffer - 1) {
      result = -1;
      break;
    }
    std::memcpy(buf + len, name, name_len + 1);
    struct stat st;
    // A symbolic link is removed as a link, never followed into the directory it points to.
    if (lstat(buf, &st) == 0 && S_ISDIR(st.st_mode))
      deltree_step(buf, len + name_len);
    else
      std::remove(buf);
    buf[len] = '\0';
  }
  closedir(dir);
  if (result != 0) return result;
  // Drops the slash before the removal. The loop passes over entries that it could not remove;
  // they show up here, because a directory that is not empty cannot be removed.
  buf[len - 1] = '\0';
  return std::remove(buf) == 0 ? 0 : -1;
}

// ---- processes ----

// Splits a command line into arguments: runs of spaces separate them, and a double quote at the
// start of an argument makes everything up to the next double quote (or the end) one argument.
std::vector<std::string> split_command_line(const char *line) {
  std::vector<std::string> args;
  const char *p = line;
  while (true) {
    while (*p == ' ') ++p;
    if (*p == '\0') break;
    // A quote counts only at the start of an argument: a "b c" gives a and b c, while a"b c" gives
    // a"b and c". An empty pair of quotes gives an empty argument, and a closing quote ends the
    // argument even with no space after it.
    if (*p == '"') {
      const char *start = ++p;
      while (*p && *p != '"') ++p;
      args.emplace_back(start, p);
      if (*p == '"') ++p;
    } else {
      const char *start = p;
      while (*p && *p != ' ') ++p;
      args.emplace_back(start, p);
    }
  }
  return args;
}

// Four decimal numbers separated by "." (each taken modulo 256) into a network-order address.
bool dotted_ipv4(const std::string &host, in_addr *addr) {
  unsigned char bytes[4];
  size_t i = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (i >= host.size() || host[i] != '.') return false;
      ++i;
    }
    if (i >= host.size() || host[i] < '0' || host[i] > '9') return false;
    // Reducing at each digit keeps long input from overflowing: 300 runs through 3 and 30 to 300 %
    // 256 = 44.
    unsigned value = 0;
    while (i < host.size() && host[i] >= '0' && host[i] <= '9') value = (value * 10 + (host[i++] - '0')) % 256;
    bytes[part] = static_cast<unsigned char>(value);
  }
  if (i != host.size()) return false;
  // The bytes lie in the order they were written, which is network order on any machine, so no
  // htonl() is needed.
  std::memcpy(&addr->s_addr, bytes, 4);
  return true;
}

std::string host_part(const char *text) {
  const char *colon = std::strchr(text, ':');
  return colon != nullptr ? std::string(text, colon) : std::string(text);
}

// The 6-bit value that the traditional algorithm derives from any salt character.
unsigned salt_value(unsigned char c) {
  // Closes the gaps between digits, capitals and small letters: "A" is 65 - 7 - 46 = 12 and "a" is
  // 97 - 6 - 7 - 46 = 38, their positions in kCryptAlphabet. Other characters wrap through the
  // mask: "!" is 33 - 46 = -13, which gives 51.
  int v = c;
  if (v > 'Z') v -= 6;
  if (v > '9') v -= 7;
  v -= '.';
  return static_cast<unsigned>(v) & 63u;
}

constexpr char kCryptAlphabet[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

}  // namespace

// ---------------------------------------------------------------- files and file status

FILE *file_fopen(const char *pszFileName, const char *pszOpenMode) noexcept {
  if (empty(pszFileName) || pszOpenMode == nullptr) return nullptr;
  return std::fopen(pszFileName, pszOpenMode);
}

int file_fclose(FILE *fp) noexcept {
  if (fp == nullptr) return EOF;
  return std::fclose(fp);
}

long file_size(char *pszFileName) noexcept {
  struct stat st;
  if (!stat_name(pszFileName, false, &st)) return 0;
  return static_cast<long>(st.st_size);
}

long file_time_accessed(char *pszFileName) noexcept {
  struct stat st;
  if (!stat_name(pszFileName, false, &st)) return 0;
  return static_cast<long>(st.st_atime);
}

long file_time_modified(char *pszFileName) noexcept {
  struct stat st;
  if (!stat_name(pszFileName, false, &st)) return 0;
  return static_cast<long>(st.st_mtime);
}

// st_ctime is the time of the last status change, so a new mode or owner moves it as well as a
// write.
long file_time_created(char *pszFileName) noexcept {
  struct stat st;
  if (!stat_name(pszFileName, false, &st)) return 0;
  return static_cast<long>(st.st_ctime);
}

// True is -1 here and in the two tests below, so callers should test for nonzero. A missing name
// gives the same 0 as one of another type, and stat() follows symbolic links, so a link to a
// directory counts as a directory.
int file_isdir(char *pszFileName) noexcept {
  struct stat st;
  return stat_name(pszFileName, true, &st) && S_ISDIR(st.st_mode) ? -1 : 0;
}

int file_isreg(char *pszFileName) noexcept {
  struct stat st;
  return stat_name(pszFileName, true, &st) && S_ISREG(st.st_mode) ? -1 : 0;
}

int file_exists(char *pszFileName) noexcept {
  struct stat st;
  return stat_name(pszFileName, true, &st) ? -1 : 0;
}

int file_truncate(FILE *fp, long lNewFileSize) noexcept {
  if (fp == nullptr || lNewFileSize < 0) return -1;
  std::fflush(fp);  // buffered output must not land beyond the new end afterwards
  return ftruncate(fileno(fp), static_cast<off_t>(lNewFileSize)) == 0 ? 0 : -1;
}

int file_fgetc(FILE *fp) noexcept { return fp != nullptr ? std::fgetc(fp) : EOF; }
int file_fputc(int c, FILE *fp) noexcept { return fp != nullptr ? std::fputc(c, fp) : EOF; }
int file_feof(FILE *fp) noexcept { return fp != nullptr ? std::feof(fp) : 0; }
int file_ferror(FILE *fp) noexcept { return fp != nullptr ? std::ferror(fp) : 1; }

long file_fread(void *pBuffer, long lSize, long lCount, FILE *fp) noexcept {
  if (pBuffer == nullptr || fp == nullptr || lSize <= 0 || lCount <= 0) return 0;
  return static_cast<long>(std::fread(pBuffer, static_cast<size_t>(lSize), static_cast<size_t>(lCount), fp));
}

long file_fwrite(const void *pBuffer, long lSize, long lCount, FILE *fp) noexcept {
  if (pBuffer == nullptr || fp == nullptr || lSize <= 0 || lCount <= 0) return 0;
  return static_cast<long>(std::fwrite(pBuffer, static_cast<size_t>(lSize), static_cast<size_t>(lCount), fp));
}

// POSIX streams make no difference between text and binary, so the three mode calls have nothing
// to do.
void file_setmode(FILE *, int) noexcept {}
void file_binmode(FILE *) noexcept {}
void file_textmode(FILE *) noexcept {}

// ---------------------------------------------------------------- locking

int file_flock(FILE *fp, int iLockType) noexcept { return record_lock(fp, iLockType, 0, static_cast<off_t>(0xFFFF0000UL)); }

int file_lock(FILE *fp, int iLockType, long lStart, long lLength) noexcept {
  return record_lock(fp, iLockType, static_cast<off_t>(lStart), static_cast<off_t>(lLength));
}

// ---------------------------------------------------------------- directories and names

int file_mkdir(char *pszDirectoryName) noexcept {
  if (empty(pszDirectoryName)) return -1;
  slashes(pszDirectoryName);
  return mkdir(pszDirectoryName, 0777) == 0 ? 0 : -1;
}

int file_rmdir(char *pszDirectoryName) noexcept {
  if (empty(pszDirectoryName)) return -1;
  slashes(pszDirectoryName);
  return rmdir(pszDirectoryName) == 0 ? 0 : -1;
}

int file_remove(char *pszFileName) noexcept {
  if (empty(pszFileName)) return -1;
  slashes(pszFileName);
  return std::remove(pszFileName) == 0 ? 0 : -1;
}

// Ends the name at each slash in turn, so "a/b/c" is tried as "a", "a/b" and "a/b/c"; a directory
// that exists already counts as success. Each cut is undone before the next step and before
// returning, but backslashes stay converted in the caller's buffer. The result is that of the last
// step, the full name.
int file_MakeDirectory(char *pszDirectoryName) noexcept {
  if (empty(pszDirectoryName)) return -1;
  slashes(pszDirectoryName);
  int result = -1;
  for (char *p = pszDirectoryName;; ++p) {
    if (*p != '/' && *p != '\0') continue;
    const bool at_end = *p == '\0';
    const char saved = *p;
    *p = '\0';
    if (*pszDirectoryName == '\0') {
      result = -1;  // the empty prefix before a leading "/"
    } else if (file_exists(pszDirectoryName)) {
      if (!file_isdir(pszDirectoryName)) {
        *p = saved;
        return -1;
      }
      result = 0;
    } else {
      result = file_mkdir(pszDirectoryName);
    }
    *p = saved;
    if (at_end) break;
  }
  return result;
}

int file_deltree(char *pszDirectoryName) noexcept {
  if (empty(pszDirectoryName)) return -1;
  slashes(pszDirectoryName);
  const size_t len = std::strlen(pszDirectoryName);
  // The copy needs room for its terminator, so longer names than 1023 characters are refused. A
  // copy is used because deltree_step keeps extending and shortening the text.
  if (len >= kTreeBuffer) return -1;
  if (!file_exists(pszDirectoryName) || !file_isdir(pszDirectoryName)) return -1;
  char buf[kTreeBuffer];
  std::memcpy(buf, pszDirectoryName, len + 1);
  return deltree_step(buf, len);
}

DIR *file_opendir(const char *pszDirectoryName, void *) noexcept {
  if (empty(pszDirectoryName)) return nullptr;
  return opendir(pszDirectoryName);
}

struct dirent *file_readdir(DIR *pDirectory) noexcept {
  return pDirectory != nullptr ? readdir(pDirectory) : nullptr;
}

int file_closedir(DIR *pDirectory) noexcept { return pDirectory != nullptr ? closedir(pDirectory) : -1; }

int file_curdir(char *pszBuffer, long cbBuffer) noexcept {
  if (pszBuffer == nullptr || cbBuffer <= 0) return -1;
  return getcwd(pszBuffer, static_cast<size_t>(cbBuffer)) != nullptr ? 0 : -1;
}

int file_chdir(const char *pszDirectoryName) noexcept {
  if (empty(pszDirectoryName)) return -1;
  return chdir(pszDirectoryName) == 0 ? 0 : -1;
}

// ---------------------------------------------------------------- owners and times

int file_chown(const char *pszFileName, const char *pszOwner) noexcept try {
  if (empty(pszOwner)) return OV_ERR_NO_SUCH_USER;
  UserEntry user;
  if (!user.by_name(pszOwner)) return OV_ERR_NO_SUCH_USER;
  if (empty(pszFileName)) return OV_ERR_CHOWN;
  // A group of -1 tells chown() to leave the group as it is.
  return chown(pszFileName, user.pw.pw_uid, static_cast<gid_t>(-1)) == 0 ? 0 : OV_ERR_CHOWN;
} catch (const std::bad_alloc &) {
  return OV_ERR_CHOWN;
}

int file_getowner(const char *pszFileName, char *pszOwnerBuffer, long cbOwnerBuffer) noexcept try {
  if (empty(pszFileName) || pszOwnerBuffer == nullptr || cbOwnerBuffer <= 0) return 1;
  struct stat st;
  if (stat(pszFileName, &st) != 0) return 1;
  UserEntry user;
  if (!user.by_uid(st.st_uid) || user.pw.pw_name == nullptr) return 1;
  // The name is stored whole or not at all: "root" needs a buffer of 5 bytes, and with 4 the
  // result is 1.
  const size_t need = std::strlen(user.pw.pw_name) + 1;
  if (need > static_cast<size_t>(cbOwnerBuffer)) return 1;
  std::memcpy(pszOwnerBuffer, user.pw.pw_name, need);
  return 0;
} catch (const std::bad_alloc &) {
  return 1;
}

// utimensat() can set only access and modification times, so this call changes nothing and reports
// success.
int file_SetCreateTime(const char *, long) noexcept { return 0; }

int file_SetModifyTime(const char *pszFileName, long lTime) noexcept {
  if (empty(pszFileName)) return OV_ERR_MODIFY_TIME;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;  // the access time keeps its value
  times[1].tv_sec = static_cast<time_t>(lTime);
  times[1].tv_nsec = 0;
  return utimensat(AT_FDCWD, pszFileName, times, 0) == 0 ? 0 : OV_ERR_MODIFY_TIME;
}

int file_SetAccessTime(const char *pszFileName, long lTime) noexcept {
  if (empty(pszFileName)) return OV_ERR_ACCESS_TIME;
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(lTime);
  times[0].tv_nsec = 0;
  times[1].tv_sec = 0;
  times[1].tv_nsec = UTIME_OMIT;  // the modification time keeps its value
  return utimensat(AT_FDCWD, pszFileName, times, 0) == 0 ? 0 : OV_ERR_ACCESS_TIME;
}

// ---------------------------------------------------------------- network

int file_gethostname(char *pszBuffer, long cbBuffer) noexcept {
  if (pszBuffer == nullptr || cbBuffer <= 0) return -1;
  if (gethostname(pszBuffer, static_cast<size_t>(cbBuffer)) != 0) return -1;
  // gethostname() may leave a name that was cut to fit without a terminator.
  pszBuffer[cbBuffer - 1] = '\0';
  return 0;
}

int file_gethost(const char *pszHost, struct hostent *pHost) noexcept try {
  if (pszHost == nullptr || pHost == nullptr) return 1;
  const std::string host = host_part(pszHost);
  struct hostent *found;
  in_addr addr;
  if (dotted_ipv4(host, &addr))
    found = gethostbyaddr(&addr, sizeof addr, AF_INET);
  else
    found = gethostbyname(host.c_str());
  if (found == nullptr) return 1;
  static_assert(sizeof(struct hostent) == 32, "the host record is copied as its 32 bytes");
  // Only the record itself is copied. Its name and address pointers still lead into the resolver's
  // own storage, so the caller must use or copy what they point to before the next lookup.
  std::memcpy(pHost, found, sizeof *pHost);
  return 0;
} catch (const std::bad_alloc &) {
  return 1;
}

int file_tcpconnect(int *pSocket, const char *pszRemoteSocket) noexcept try {
  if (pSocket == nullptr || pszRemoteSocket == nullptr) return -1;
  const char *colon = std::strchr(pszRemoteSocket, ':');
  if (colon == nullptr || colon[1] == '\0') return 1;
  unsigned port = 0;
  for (const char *p = colon + 1; *p; ++p) {
    if (*p < '0' || *p > '9') return 1;
    // The port wraps at 65536 instead of overflowing: 65616 is taken as 80.
    port = (port * 10 + static_cast<unsigned>(*p - '0')) & 0xFFFFu;
  }
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port));
  // A dotted address is used directly, because file_gethost would look it up in reverse, and that
  // can fail for an address that accepts connections.
  if (!dotted_ipv4(host_part(pszRemoteSocket), &sa.sin_addr)) {
    struct hostent host;
    const int rc = file_gethost(pszRemoteSocket, &host);
    if (rc != 0) return rc;
    if (host.h_addrtype != AF_INET || host.h_length != 4 || host.h_addr_list == nullptr ||
        host.h_addr_list[0] == nullptr)
      return 1;
    std::memcpy(&sa.sin_addr, host.h_addr_list[0], 4);
  }
  *pSocket = socket(AF_INET, SOCK_STREAM, 0);
  if (*pSocket < 0) return -1;
  int rc;
  do {
    rc = connect(*pSocket, reinterpret_cast<const sockaddr *>(&sa), sizeof sa);
  } while (rc == -1 && errno == EINTR);
  return rc == 0 ? 0 : -1;
} catch (const std::bad_alloc &) {
  return -1;
}

long file_tcpsend(int sClient, const void *pBuffer, long cbBuffer, int iFlags) noexcept {
  if (pBuffer == nullptr || cbBuffer < 0) return -1;
  // A peer that went away must give -1, not a SIGPIPE that ends the whole interpreter.
  return static_cast<long>(send(sClient, pBuffer, static_cast<size_t>(cbBuffer), iFlags | MSG_NOSIGNAL));
}

// A result of 0 means that the peer has closed its side, unless [cbBuffer] was 0; fewer bytes than
// asked for is normal.
long file_tcprecv(int sClient, void *pBuffer, long cbBuffer, int iFlags) noexcept {
  if (pBuffer == nullptr || cbBuffer < 0) return -1;
  return static_cast<long>(recv(sClient, pBuffer, static_cast<size_t>(cbBuffer), iFlags));
}

int file_tcpclose(int sClient) noexcept {
  if (shutdown(sClient, SHUT_RDWR) != 0) return 1;
  close(sClient);
  return 0;
}

// ---------------------------------------------------------------- processes

long file_CreateProcess(const char *pszCommandLine) noexcept {
  // The argument list is made before the process is duplicated, so that the child only calls
  // functions that are safe after fork(); a list that cannot be made makes the child end with 1.
  std::vector<std::string> args;
  std::vector<char *> argv;
  bool have_list = false;
  try {
    if (pszCommandLine != nullptr) args = split_command_line(pszCommandLine);
    // argv points into the strings of args, so args must be complete by now and must not change
    // afterwards.
    for (std::string &arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // A null or blank command line still forks: the caller gets a process id, and the failure
    // appears as exit code 1.
    have_list = args.size() > 0;
  } catch (const std::bad_alloc &) {
    have_list = false;
  }
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (have_list) execvp(argv[0], argv.data());
    // _exit() skips the exit handlers and the flushing of stdio, so output that the parent had
    // buffered is not written twice.
    _exit(1);
  }
  return static_cast<long>(pid);
}

int file_CreateProcessEx(const char *pszCommandLine, long lTimeOut, unsigned long *plPid, unsigned long *plExitCode) noexcept {
  const long pid = file_CreateProcess(pszCommandLine);
  if (pid < 0) return -1;
  if (plPid != nullptr) *plPid = static_cast<unsigned long>(pid);
  // Each round sleeps first and then asks, so 3 means checks after about 1, 2 and 3 seconds, and
  // even a program that ends at once costs a second. With 0 or less no check is made. A timeout
  // does not stop the process.
  while (lTimeOut > 0) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    --lTimeOut;
    unsigned long code = 0;
    if (file_waitpid(pid, &code)) {
      if (plExitCode != nullptr) *plExitCode = code;
      return FILE_PROCESS_FINISHED;
    }
  }
  return FILE_PROCESS_TIMEOUT;
}

int file_waitpid(long lPid, unsigned long *plExitCode) noexcept {
  if (lPid <= 0) return 0;  // 0 and negative ids would name groups of processes, not one child
  int status = 0;
  // WNOHANG makes waitpid() return 0 at once while the child still runs. When it returns the id of
  // an ended child, that child is reaped, so its exit code can be collected only once.
  const pid_t rc = waitpid(static_cast<pid_t>(lPid), &status, WNOHANG);
  if (rc != static_cast<pid_t>(lPid) || !WIFEXITED(status)) return 0;
  if (plExitCode != nullptr) *plExitCode = static_cast<unsigned long>(WEXITSTATUS(status));
  return 1;
}

int file_killproc(long lPid) noexcept {
  if (lPid <= 0) return -1;  // never the own process group or every process of the user
  return kill(static_cast<pid_t>(lPid), SIGKILL) == 0 ? 0 : -1;
}

// Returns the seconds not slept: a signal after 4 of 10 gives 6. sleep() takes an unsigned count,
// so for 4294967300 it is asked for 4294967295, and the other 5 are part of the result.
long sys_sleep(long lSeconds) noexcept {
  if (lSeconds <= 0) return 0;
  const unsigned asked = lSeconds > static_cast<long>(UINT_MAX) ? UINT_MAX : static_cast<unsigned>(lSeconds);
  return static_cast<long>(sleep(asked)) + (lSeconds - static_cast<long>(asked));
}

// ---------------------------------------------------------------- password hash

char *file_fcrypt(const char *pszKey, const char *pszSalt, char *pszResult) noexcept {
  if (pszResult == nullptr) return nullptr;
  // Missing salt characters become "A": no salt gives "AA", and "x" gives "xA".
  char salt[3] = {'A', 'A', '\0'};
  if (pszSalt != nullptr && pszSalt[0] != '\0') {
    salt[0] = pszSalt[0];
    if (pszSalt[1] != '\0') salt[1] = pszSalt[1];
  }
  // Any salt character selects six bits; the library is handed the alphabet character of those
  // bits, which also keeps it on the traditional algorithm.
  char setting[3] = {kCryptAlphabet[salt_value(static_cast<unsigned char>(salt[0]))],
                     kCryptAlphabet[salt_value(static_cast<unsigned char>(salt[1]))], '\0'};
  // From here on a failure shows as an empty text, since the same pointer is returned either way.
  // On success the buffer must hold 14 bytes.
  pszResult[0] = '\0';
  // The record is large, so it goes on the heap. The parentheses zero it, as crypt_r() needs
  // before its first use.
  std::unique_ptr<crypt_data> data(new (std::nothrow) crypt_data());
  if (!data) return pszResult;
  const char *hash = crypt_r(pszKey != nullptr ? pszKey : "", setting, data.get());
  // A traditional hash has 13 characters, two of salt and eleven of hash. Failure may come back as
  // null or as a short text such as "*0", and neither may pass for a hash.
  if (hash == nullptr || std::strlen(hash) != 13) return pszResult;
  std::memcpy(pszResult, hash, 14);
  // The caller's salt characters replace the mapped ones, so the result starts with the salt in
  // use: "!" is hashed as "n" but comes back as "!".
  pszResult[0] = salt[0];
  pszResult[1] = salt[1];
  return pszResult;
}
