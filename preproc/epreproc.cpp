// External preprocessors: programs that rewrite the source file before it is read, chosen by name
// or by the file name's extensions, each run with the current file and an output file name.
#include "orvela/preproc.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "orvela/alloc.h"
#include "orvela/config.h"
#include "orvela/md5.h"
#include "orvela/report.h"

namespace {

constexpr size_t kMaxName = 29;        // longest preprocessor name
constexpr size_t kMaxExtension = 21;   // longer extensions are looked up as the empty one
constexpr size_t kMaxCommand = 255;    // longest executable value
constexpr size_t kMaxWords = 36;       // most words of the executable value
constexpr const char *kExtensionKey = "preproc.extensions.";
constexpr const char *kExternalKey = "preproc.external.";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The private segment of one call, finished on every return.
class Segment {
 public:
  Segment(void *(*alloc_fn)(size_t), void (*free_fn)(void *)) : segment_(alloc_InitSegment(alloc_fn, free_fn)) {}
  ~Segment() { alloc_FinishSegment(segment_); }
  Segment(const Segment &) = delete;
  Segment &operator=(const Segment &) = delete;
  explicit operator bool() const { return segment_ != nullptr; }
  void *get() const { return segment_; }

  // Concatenation of up to three texts (the second taken for [n2] bytes); none without memory.
  char *join(const char *a, const char *b, size_t n2, const char *c = "") {
    const size_t n1 = std::strlen(a), n3 = std::strlen(c);
    auto *s = static_cast<char *>(alloc_Alloc(n1 + n2 + n3 + 1, segment_));
    if (!s) return nullptr;
    std::memcpy(s, a, n1);
    std::memcpy(s + n1, b, n2);
    std::memcpy(s + n1 + n2, c, n3 + 1);
    return s;
  }

 private:
  void *segment_;
};

// A growing array of names, ended by none, in the private segment.
struct Chain {
  const char **names = nullptr;
  size_t count = 0, capacity = 0;

  bool add(Segment &seg, const char *name) {
    if (count + 1 >= capacity) {
      const size_t bigger = capacity ? capacity * 2 : 8;
      auto *grown = static_cast<const char **>(alloc_Alloc(bigger * sizeof(const char *), seg.get()));
      if (!grown) return false;
      if (count) std::memcpy(grown, names, count * sizeof *grown);
      alloc_Free(names, seg.get());
      names = grown;
      capacity = bigger;
    }
    names[count++] = name;
    names[count] = nullptr;
    return true;
  }
};

// The names configured for the extensions of [file], in the order the extensions appear.
int chain_by_extension(const CompiledConfig *config, const char *file, Segment &seg, Chain &chain) {
  const size_t length = std::strlen(file);
  size_t i = 0;
  while (i < length) {
    if (file[i] != '.' || file[i + 1] == '\0') {
      i++;
      continue;
    }
    const size_t start = i + 1;
    size_t end = start;
    while (end < length && file[end] != '.' && end - start < kMaxExtension) end++;
    size_t taken = end - start;
    if (end < length && file[end] != '.') {
      taken = 0;  // longer than the longest extension: looked up as the empty one
    }
    char *key = seg.join(kExtensionKey, file + start, taken);
    if (!key) return OV_ERR_NO_MEMORY;
    if (const char *name = cft_GetString(config, key))
      if (!chain.add(seg, name)) return OV_ERR_NO_MEMORY;
    i = end;
  }
  return 0;
}

// Starts the program of argv[0] (searched along PATH) with the arguments as they are, and waits
// for it. True when it exited normally with code 0.
bool run_program(char *const *argv) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    execvp(argv[0], argv);
    _exit(1);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs one preprocessor over [current]; stores the name of its output file into [*output].
int run_one(const CompiledConfig *config, const char *name, const char *current, Segment &seg, char **output) {
  const size_t name_length = std::strlen(name);
  if (name_length > kMaxName) return OV_ERR_PREPROC_NO_EXECUTABLE;
  char *executable_key = seg.join(kExternalKey, name, name_length, ".executable");
  char *directory_key = seg.join(kExternalKey, name, name_length, ".directory");
  if (!executable_key || !directory_key) return OV_ERR_NO_MEMORY;
  const char *executable = cft_GetString(config, executable_key);
  if (!executable) return OV_ERR_PREPROC_NO_EXECUTABLE;
  const char *directory = cft_GetString(config, directory_key);
  if (!directory) return OV_ERR_PREPROC_NO_DIRECTORY;
  const size_t command_length = std::strlen(executable);
  if (command_length > kMaxCommand) return OV_ERR_PREPROC_NO_EXECUTABLE;

  char code[33];
  uniqfnam(current, code);
  *output = seg.join(directory, code, 32);
  if (!*output) return OV_ERR_NO_MEMORY;

  // Every white-space character ends a word (two in a row make an empty one); one at the very
  // end does not start another.
  char *command = seg.join(executable, "", 0);
  auto **argv = static_cast<char **>(alloc_Alloc((kMaxWords + 3) * sizeof(char *), seg.get()));
  if (!command || !argv) return OV_ERR_NO_MEMORY;
  size_t words = 0;
  char *word = command;
  for (char *p = command;; p++) {
    const bool at_end = *p == '\0';
    if (!at_end && !is_space(*p)) continue;
    if (at_end && p == word && words > 0) break;
    if (words == kMaxWords) return OV_ERR_PREPROC_NO_EXECUTABLE;
    argv[words++] = word;
    if (at_end) break;
    *p = '\0';
    word = p + 1;
  }
  argv[words++] = const_cast<char *>(current);
  argv[words++] = *output;
  argv[words] = nullptr;
  return run_program(argv) ? 0 : OV_ERR_EXTERNAL_PREPROC;
}

}  // namespace

extern "C" OV_API int epreproc(CompiledConfig *pConfig, const char *pszInputFileName, char **ppszOutputFileName,
                               char **ppszPreprocessors, void *(*alloc_fn)(size_t), void (*free_fn)(void *)) noexcept {
  if (ppszOutputFileName) *ppszOutputFileName = nullptr;
  if (!pszInputFileName || !ppszOutputFileName) return 0;
  if (!alloc_fn || !free_fn) {
    alloc_fn = std::malloc;
    free_fn = std::free;
  }
  const bool named = ppszPreprocessors && ppszPreprocessors[0];
  if (!named && !std::strchr(pszInputFileName, '.')) return 0;

  Segment seg(alloc_fn, free_fn);
  if (!seg) return OV_ERR_NO_MEMORY;
  Chain chain;
  if (named) {
    for (char **p = ppszPreprocessors; *p; p++)
      if (!chain.add(seg, *p)) return OV_ERR_NO_MEMORY;
  } else if (int r = chain_by_extension(pConfig, pszInputFileName, seg, chain)) {
    return r;
  }

  const char *current = pszInputFileName;
  for (size_t i = 0; i < chain.count; i++) {
    char *output = nullptr;
    if (int r = run_one(pConfig, chain.names[i], current, seg, &output)) return r;
    current = output;
  }

  const size_t length = std::strlen(current) + 1;
  auto *result = static_cast<char *>(alloc_fn(length));
  if (!result) return OV_ERR_NO_MEMORY;
  std::memcpy(result, current, length);
  *ppszOutputFileName = result;
  return 0;
}
