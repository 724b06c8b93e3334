// Test support several test files share: a temporary directory removed with everything in it,
// reading a whole file, and an allocator that fails from its Nth call on and counts the blocks it
// has out.
#ifndef ORVELA_TESTS_TEST_SUPPORT_H
#define ORVELA_TESTS_TEST_SUPPORT_H

#include <stdlib.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

class TempDir {
 public:
  // A fresh directory /tmp/<prefix>XXXXXX.
  explicit TempDir(const std::string &prefix = "orvelatest") {
    std::string tmpl = "/tmp/" + prefix + "XXXXXX";
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  // The path of [name] below the directory; for the empty name the directory with a trailing
  // separator.
  std::string path(const std::string &name = "") const { return (path_ / name).string(); }
  // Writes [content] to [name] below the directory, creating subdirectories; gives the path.
  std::string write(const std::string &name, const std::string &content) const {
    std::filesystem::path p = path_ / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  const std::filesystem::path &root() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The whole content of the file [path] (empty when it cannot be read).
inline std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An allocator (with its data pointer) that fails from call [callsLeft] + 1 on; [live] counts the
// blocks it has handed out and not yet taken back.
struct Budget {
  int callsLeft;
  int live = 0;
};
inline void *budgetAlloc(size_t n, void *data) {
  auto *b = static_cast<Budget *>(data);
  if (b->callsLeft-- <= 0) return nullptr;
  b->live++;
  return std::malloc(n);
}
inline void budgetFree(void *p, void *data) {
  static_cast<Budget *>(data)->live--;
  std::free(p);
}

}  // namespace testsupport

#endif
