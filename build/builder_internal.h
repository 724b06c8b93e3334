// State of one run of the code builder shared by its units: the hash that finds equal strings
// of the string table being filled, and the classification of the codes of the analyser's tables.
#ifndef ORVELA_BUILD_BUILDER_INTERNAL_H
#define ORVELA_BUILD_BUILDER_INTERNAL_H

#include <cstdint>

#include "orvela/code.h"

namespace build {

// Open-addressing hash from the bytes of a string to its index in the string table. The slots
// come from the build's segment; entries of the table not yet in the hash (written before the
// hash existed) are added before each lookup, so the hash always covers the used table.
struct StringHash {
  struct Slot {
    uint64_t index; // 0: empty (indices start at 8)
    uint64_t hash;
  };
  Slot *slots = nullptr;
  uint64_t capacity = 0;          // a power of two, or 0 before the first entry
  uint64_t count = 0;
  uint64_t indexedUpTo = 0;       // table bytes [0, indexedUpTo) are in the hash
  const unsigned char *table = nullptr; // the table the slots describe
  void *segment = nullptr;        // where the slots come from
  bool off = false;               // memory ran out: equal strings are found by scanning
};

struct CodeClasses;

// The build running on this thread; build_Build installs it for its duration.
struct BuildContext {
  BuildObject *build = nullptr;
  StringHash strings;
  const CodeClasses *classes = nullptr;
  BuildContext *previous = nullptr;
};

// The context of the build of [pBuild] on this thread, or none.
BuildContext *currentContext(const BuildObject *pBuild) noexcept;

// Installs a context for [pBuild] on this thread; releases its hash memory and restores the
// previous context at the end of the scope.
class ContextScope {
 public:
  explicit ContextScope(BuildObject *pBuild) noexcept;
  ~ContextScope();
  ContextScope(const ContextScope &) = delete;
  ContextScope &operator=(const ContextScope &) = delete;
  BuildContext &context() noexcept { return context_; }

 private:
  BuildContext context_;
};

} // namespace build

#endif
