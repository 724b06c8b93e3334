// The sandbox of the fuzz targets. While a fuzzed program builds or runs, the process may not
// start or signal processes, sleep, load libraries, use the network, change directory, remove,
// rename or create anything, or write files other than plain names in the working directory
// (a scratch directory the target enters first); files it reads must be regular files, so that
// no read waits on a device or a pipe. Outside those stretches every call goes to the C library,
// so the fuzzer itself works as usual.
#include "fuzz_support.h"

#include "orvela/config.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace fuzz {

// One plain flag shared by the wrappers in this file, set by the constructor of Sandboxed and
// cleared by its destructor. It doesn't count, so the end of an inner Sandboxed would lift the
// restrictions while an outer one is still alive.
bool g_sandboxed = false;

namespace {

// RTLD_NEXT finds the next definition of the name after this one in the search order, so a wrapper
// reaches the C library and doesn't call itself. The cast is unchecked: F must match the
// function's real signature.
template <class F>
F real(const char *name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// A name in the working directory itself: not empty, no slash, not a dot name.
bool plainName(const char *path) {
  return path && *path && !std::strchr(path, '/') && std::strcmp(path, ".") != 0 && std::strcmp(path, "..") != 0;
}

// stat follows symbolic links, so a link counts as what it points to. A missing file also gives
// false, which means that a sandboxed read of it fails with EPERM, not ENOENT.
bool regularFile(const char *path) {
  struct stat st;
  return path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// The plus sign counts because it opens for update: "rb" gives false, "r+b" gives true.
bool writes(const char *mode) { return std::strpbrk(mode, "wa+") != nullptr; }

int refuse(int value = -1) {
  errno = EPERM;
  return value;
}

}  // namespace

void EnterScratchDirectory() {
  const char *tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvela-fuzz-XXXXXX";
  // mkdtemp fills in the X characters in place, so the pattern then holds the name passed to
  // chdir. Going through real skips the chdir guard below.
  if (!mkdtemp(pattern.data()) || real<int (*)(const char *)>("chdir")(pattern.c_str()) != 0) std::abort();
}

}  // namespace fuzz

using fuzz::g_sandboxed;
using fuzz::real;

extern "C" {

FILE *fopen(const char *path, const char *mode) {
  // The mode picks the test. Writing "out.txt" passes and "sub/out.txt" is refused, while a read
  // may name any directory as long as the path leads to a regular file.
  if (g_sandboxed && (fuzz::writes(mode) ? !fuzz::plainName(path) : !fuzz::regularFile(path))) {
    errno = EPERM;
    return nullptr;
  }
  return real<FILE *(*)(const char *, const char *)>("fopen")(path, mode);
}

FILE *fopen64(const char *path, const char *mode) __attribute__((alias("fopen")));

int open(const char *path, int flags, ...) {
  mode_t mode = 0;
  // Callers pass the third argument only with flags that create a file; reading it without one
  // would be undefined behaviour, so mode otherwise stays 0.
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = static_cast<mode_t>(va_arg(ap, unsigned));
    va_end(ap);
  }
  // O_RDONLY is zero and can't be tested as a bit, hence the mask and comparison. O_CREAT is
  // tested separately, so O_RDONLY | O_CREAT still needs a plain name.
  if (g_sandboxed && ((flags & O_ACCMODE) != O_RDONLY || (flags & O_CREAT) ? !fuzz::plainName(path)
                                                                          : !fuzz::regularFile(path)))
    return fuzz::refuse();
  // AT_FDCWD makes a relative path start from the working directory, as with open; on failure
  // syscall sets errno and returns -1.
  return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

// The 64-bit names are the same functions.
int open64(const char *path, int flags, ...) __attribute__((alias("open")));

// The name serves both as the function defined and, as a string, as the symbol to look up. The
// last argument must be a value that callers of that function can handle as its result.
#define ORVELA_FUZZ_GUARD(ret, name, params, args, refused)     \
  ret name params {                                             \
    if (g_sandboxed) {                                          \
      errno = EPERM;                                            \
      return refused;                                           \
    }                                                           \
    return real<ret(*) params>(#name) args;                     \
  }

// The refused value follows each function's own convention: posix_spawn returns the error number
// itself, getaddrinfo an EAI code, pointer functions null. The sleeping calls return 0, as if the
// time had passed, so the program goes on at once.
ORVELA_FUZZ_GUARD(pid_t, fork, (void), (), -1)
ORVELA_FUZZ_GUARD(pid_t, vfork, (void), (), -1)
ORVELA_FUZZ_GUARD(int, execve, (const char *p, char *const a[], char *const e[]), (p, a, e), -1)
ORVELA_FUZZ_GUARD(int, execv, (const char *p, char *const a[]), (p, a), -1)
ORVELA_FUZZ_GUARD(int, execvp, (const char *p, char *const a[]), (p, a), -1)
ORVELA_FUZZ_GUARD(int, system, (const char *c), (c), -1)
ORVELA_FUZZ_GUARD(FILE *, popen, (const char *c, const char *m), (c, m), nullptr)
ORVELA_FUZZ_GUARD(int, posix_spawn,
                  (pid_t * p, const char *f, const posix_spawn_file_actions_t *fa, const posix_spawnattr_t *at,
                   char *const a[], char *const e[]),
                  (p, f, fa, at, a, e), EPERM)
ORVELA_FUZZ_GUARD(int, posix_spawnp,
                  (pid_t * p, const char *f, const posix_spawn_file_actions_t *fa, const posix_spawnattr_t *at,
                   char *const a[], char *const e[]),
                  (p, f, fa, at, a, e), EPERM)
ORVELA_FUZZ_GUARD(int, kill, (pid_t p, int s), (p, s), -1)
ORVELA_FUZZ_GUARD(unsigned, sleep, (unsigned s), (s), 0)
ORVELA_FUZZ_GUARD(int, usleep, (useconds_t u), (u), 0)
ORVELA_FUZZ_GUARD(int, nanosleep, (const struct timespec *r, struct timespec *m), (r, m), 0)
ORVELA_FUZZ_GUARD(int, clock_nanosleep, (clockid_t c, int f, const struct timespec *r, struct timespec *m),
                  (c, f, r, m), 0)
ORVELA_FUZZ_GUARD(void *, dlopen, (const char *f, int m), (f, m), nullptr)
ORVELA_FUZZ_GUARD(int, socket, (int d, int t, int p), (d, t, p), -1)
ORVELA_FUZZ_GUARD(int, connect, (int s, const struct sockaddr *a, socklen_t l), (s, a, l), -1)
ORVELA_FUZZ_GUARD(struct hostent *, gethostbyname, (const char *n), (n), nullptr)
ORVELA_FUZZ_GUARD(int, getaddrinfo, (const char *n, const char *s, const struct addrinfo *h, struct addrinfo **r),
                  (n, s, h, r), EAI_FAIL)
ORVELA_FUZZ_GUARD(int, chdir, (const char *p), (p), -1)
ORVELA_FUZZ_GUARD(int, remove, (const char *p), (p), -1)
ORVELA_FUZZ_GUARD(int, unlink, (const char *p), (p), -1)
ORVELA_FUZZ_GUARD(int, unlinkat, (int d, const char *p, int f), (d, p, f), -1)
ORVELA_FUZZ_GUARD(int, rmdir, (const char *p), (p), -1)
ORVELA_FUZZ_GUARD(int, rename, (const char *a, const char *b), (a, b), -1)
ORVELA_FUZZ_GUARD(int, renameat, (int d, const char *a, int e, const char *b), (d, a, e, b), -1)
ORVELA_FUZZ_GUARD(int, mkdir, (const char *p, mode_t m), (p, m), -1)
ORVELA_FUZZ_GUARD(int, link, (const char *a, const char *b), (a, b), -1)
ORVELA_FUZZ_GUARD(int, symlink, (const char *a, const char *b), (a, b), -1)
ORVELA_FUZZ_GUARD(int, chown, (const char *p, uid_t u, gid_t g), (p, u, g), -1)
ORVELA_FUZZ_GUARD(int, lchown, (const char *p, uid_t u, gid_t g), (p, u, g), -1)
ORVELA_FUZZ_GUARD(int, chmod, (const char *p, mode_t m), (p, m), -1)
ORVELA_FUZZ_GUARD(int, truncate, (const char *p, off_t l), (p, l), -1)
ORVELA_FUZZ_GUARD(int, utimensat, (int d, const char *p, const struct timespec t[2], int f), (d, p, t, f), -1)

}  // extern "C"

namespace fuzz {

// Needs the scratch directory to be current already, since both names are relative and NewProgram
// later loads "limits.cfg" from there.
void PrepareLimits() {
  FILE *f = std::fopen("limits.txt", "w");
  // The result of fclose matters because buffered text may reach the disk only then; the file must
  // be complete before it is read back below.
  if (!f || std::fputs(kLimits, f) < 0 || std::fclose(f) != 0) std::abort();
  CompiledConfig cfg;
  cft_init(&cfg, nullptr, nullptr, nullptr);
  if (cft_ReadTextConfig(&cfg, "limits.txt") != 0 || cft_WriteConfig(&cfg, "limits.cfg") != 0) std::abort();
  cft_DropConfig(&cfg);
}

}  // namespace fuzz
