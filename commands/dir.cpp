// Names in the file system: the status functions, MKDIR, DELETE, DELTREE, FILECOPY, NAME, CURDIR,
// CHDIR, SET FILE, FILEOWNER, CRYPT, and directory listings (OPEN DIRECTORY collects, filters and
// sorts every name at once; NEXTFILE, EOD, RESET DIRECTORY and CLOSE DIRECTORY read the list).
// The directory table of a run hangs on the CommandData slot of OPENDIR; its finish function
// releases every list left when the run ends.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include <utility>

#include "commands/fileio_hooks.h"
#include "commands/fileio_support.h"
#include "commands/like.h"
#include "orvela/options.h"
#include "orvela/report.h"

using namespace fileio;
namespace fh = fileio_hook;

namespace {

// Carries out file system statements by turning their arguments into C strings held in
// SegmentBlocks and passing these to the fh hooks. For listings, COMMAND_OPENDIR checks its
// arguments, lets a Collector walk the directory into a DirectoryList, sorts it and enters it in
// the table only when it is complete. The reading functions reach that list through listArg and
// share its cursor. EntryCount and EntryCursor change their meaning when collecting ends, so
// releaseList and sortList may run only after COMMAND_OPENDIR has switched them.
constexpr int kDirectorySlots = 512; // numbers 1 to 511
// One index serves both CommandData and FinishFunctions, so the table and its release stay paired.
constexpr int kSlot = CMD_OPENDIR - VOCAB_OPCODE_FIRST;
// The longest path without its zero; Collector::path is sized from it, and each append is checked
// against it first.
constexpr size_t kPathMax = 1023;
// The arrays grow by a fixed step: 25 names take three allocations, of 10, 20 and 30 places.
constexpr int64_t kGrowth = 10;

// Option bits, after the option value has been inverted.
constexpr unsigned kCollectDirectories = 1;
// Entries let in by this bit skip the pattern and are never descended into.
constexpr unsigned kCollectDots = 2;
// Descends into every subdirectory met, including those the pattern rejects or kCollectDirectories
// leaves out of the list.
constexpr unsigned kCollectRecursively = 4;
// When several sort bits are set only one counts, chosen by sortBitOf; with none the names stay in
// the order they were read.
constexpr unsigned kSortBySize = 8;
constexpr unsigned kSortByCreateTime = 16;
constexpr unsigned kSortByAccessTime = 32;
constexpr unsigned kSortByModifyTime = 64;
constexpr unsigned kSortByName = 128;
constexpr unsigned kSortByPath = 256;
constexpr unsigned kCollectFullPath = 512;
// Without this bit a sorted list runs from the highest to the lowest.
constexpr unsigned kSortAscending = 1024;

// The names of one open directory number.
struct DirectoryList {
  // The three arrays run in parallel: index i in each describes the same name. Names carry no
  // closing zero, so the length is needed to read them.
  uint64_t *EntryLengths;
  // For sizes and times the value itself; for sorting by name, the offset at which the entry's own
  // name starts within the stored text.
  uint64_t *EntryKeys;
  char **EntryNames;
  // While reading, EntryCount is the number of names and EntryCursor the index of the next one to
  // hand out.
  int64_t EntryCount;  // while collecting: capacity of the arrays
  int64_t EntryCursor; // while collecting: names stored so far
};

using DirectoryTable = DirectoryList *[kDirectorySlots];

void releaseList(ExecuteObject *pEo, DirectoryList *list) {
  if (!list) return;
  // Called only once collecting has ended, when EntryCount is the number of names.
  const int64_t stored = list->EntryCount;
  // The names are freed before the array that points to them. The table slot is not cleared here,
  // so a caller that keeps the table must do that itself.
  for (int64_t i = 0; i < stored; ++i)
    if (list->EntryNames && list->EntryNames[i]) alloc_Free(list->EntryNames[i], pEo->Segment);
  if (list->EntryNames) alloc_Free(list->EntryNames, pEo->Segment);
  if (list->EntryKeys) alloc_Free(list->EntryKeys, pEo->Segment);
  if (list->EntryLengths) alloc_Free(list->EntryLengths, pEo->Segment);
  alloc_Free(list, pEo->Segment);
}

void finishDirectories(ExecuteObject *pEo) noexcept {
  auto *table = static_cast<DirectoryList **>(pEo->CommandData[kSlot]);
  if (!table) return;
  for (int i = 0; i < kDirectorySlots; ++i) releaseList(pEo, table[i]);
  alloc_Free(table, pEo->Segment);
  // With the slot empty a second call does nothing, and directoryTable would build a new table.
  pEo->CommandData[kSlot] = nullptr;
}

// The run's directory table, created at the first use; none with error 1 without memory.
DirectoryList **directoryTable(Call &c) {
  ExecuteObject *pEo = c.eo();
  auto *table = static_cast<DirectoryList **>(pEo->CommandData[kSlot]);
  if (table) return table;
  table = static_cast<DirectoryList **>(alloc_Alloc(sizeof(DirectoryTable), pEo->Segment));
  if (!table) {
    c.fail(OV_ERR_NO_MEMORY);
    return nullptr;
  }
  // A null entry marks a free number, and finishDirectories walks all 512 entries, so none may be
  // left unset.
  std::memset(static_cast<void *>(table), 0, sizeof(DirectoryTable));
  pEo->CommandData[kSlot] = table;
  // Registered together with the table, so a run that never uses directories has nothing to
  // finish.
  pEo->FinishFunctions[kSlot] = finishDirectories;
  return table;
}

// The state of one OPEN DIRECTORY while it collects names.
struct Collector {
  ExecuteObject *eo;
  DirectoryList *list;
  unsigned options;
  unsigned sortBit; // the one sort key that counts, 0 for none
  // Leading characters of the full path that are left out of each stored name; 0 when full paths
  // are wanted.
  size_t skip;
  // Points into the copied argument and is not owned; patternLength 0 accepts every name.
  const char *pattern;
  size_t patternLength;
  bool fold;
  // One buffer shared by all levels of the recursion: each level appends behind its own prefix and
  // cuts the path back afterwards.
  char path[kPathMax + 2];
  int error; // 0, or the error that ended collecting

  // All three new arrays are obtained before an old one is freed, so a failure leaves the list as
  // it was and releaseList can still clear it.
  bool grow() {
    DirectoryList *l = list;
    const int64_t capacity = l->EntryCount + kGrowth;
    const size_t n = static_cast<size_t>(capacity);
    auto *lengths = static_cast<uint64_t *>(alloc_Alloc(n * sizeof(uint64_t), eo->Segment));
    auto *keys = static_cast<uint64_t *>(alloc_Alloc(n * sizeof(uint64_t), eo->Segment));
    auto *names = static_cast<char **>(alloc_Alloc(n * sizeof(char *), eo->Segment));
    if (!lengths || !keys || !names) {
      if (lengths) alloc_Free(lengths, eo->Segment);
      if (keys) alloc_Free(keys, eo->Segment);
      if (names) alloc_Free(names, eo->Segment);
      return false;
    }
    const size_t kept = static_cast<size_t>(l->EntryCursor);
    // At the first growth the old arrays are null and there is nothing to copy.
    if (kept) {
      std::memcpy(lengths, l->EntryLengths, kept * sizeof(uint64_t));
      std::memcpy(keys, l->EntryKeys, kept * sizeof(uint64_t));
      std::memcpy(names, l->EntryNames, kept * sizeof(char *));
    }
    for (size_t i = kept; i < n; ++i) names[i] = nullptr;
    if (l->EntryLengths) alloc_Free(l->EntryLengths, eo->Segment);
    if (l->EntryKeys) alloc_Free(l->EntryKeys, eo->Segment);
    if (l->EntryNames) alloc_Free(l->EntryNames, eo->Segment);
    l->EntryLengths = lengths;
    l->EntryKeys = keys;
    l->EntryNames = names;
    l->EntryCount = capacity;
    return true;
  }

  // Stores the full path path[0..length) without its first skip characters.
  bool store(size_t length, uint64_t key) {
    // A new list has cursor and capacity both 0, so its first name allocates the arrays.
    if (list->EntryCursor == list->EntryCount && !grow()) return fail(OV_ERR_NO_MEMORY);
    const size_t n = length - skip;
    char *name = static_cast<char *>(alloc_Alloc(n ? n : 1, eo->Segment));
    if (!name) return fail(OV_ERR_NO_MEMORY);
    if (n) std::memcpy(name, path + skip, n);
    // The cursor moves only once the name has its memory, so every index below it holds a complete
    // entry.
    const int64_t i = list->EntryCursor++;
    list->EntryNames[i] = name;
    list->EntryLengths[i] = n;
    list->EntryKeys[i] = key;
    return true;
  }

  // Keeps the first error, so that the levels above cannot replace the cause found deepest.
  // Returning false lets callers fail and leave in one statement.
  bool fail(int code) {
    if (!error) error = code;
    return false;
  }

  // The sort key of the entry whose full path is path[0..length) and whose own name starts at
  // [own].
  uint64_t keyOf(size_t own) {
    // Must run while path still holds the entry's full, zero-terminated path, because the hooks
    // read it from there.
    switch (sortBit) {
      case kSortBySize: return static_cast<uint64_t>(fh::via_size(eo, path));
      case kSortByCreateTime: return static_cast<uint64_t>(fh::via_time_created(eo, path));
      case kSortByAccessTime: return static_cast<uint64_t>(fh::via_time_accessed(eo, path));
      case kSortByModifyTime: return static_cast<uint64_t>(fh::via_time_modified(eo, path));
      // Listing /a/b recursively, x in /a/b/sub starts at 9 with skip 5; its key is 4, the place
      // of x in the stored sub/x.
      case kSortByName: return own - skip;
      default: return 0;
    }
  }

  // Collects the directory path[0..length) and, when asked, everything below it.
  bool step(size_t length) {
    // Expects path[0..length) to be filled and length to be at most kPathMax. The slash is added
    // only when missing, so own names can be appended directly.
    if (!length || path[length - 1] != '/') {
      if (length + 1 > kPathMax) return fail(OV_ERR_DIR_OPEN);
      path[length++] = '/';
      path[length] = 0;
    }
    DIR *dir = fh::via_opendir(eo, path, nullptr);
    // A subdirectory that cannot be opened ends the whole collection, not just its own branch.
    if (!dir) return fail(OV_ERR_DIR_OPEN);
    bool ok = true;
    while (ok) {
      struct dirent *entry = fh::via_readdir(eo, dir);
      if (!entry) break;
      const char *own = entry->d_name;
      const size_t ownLength = std::strlen(own);
      const bool dots = !std::strcmp(own, ".") || !std::strncmp(own, "..", 2);
      // Stepping over these entries, and never recursing into them below, keeps the walk from
      // circling through a directory and its parent.
      if (dots && !(options & kCollectDots)) continue;
      if (length + ownLength > kPathMax) {
        ok = fail(OV_ERR_DIR_OPEN);
        break;
      }
      // The closing zero is copied too, since the hooks take path as a C string.
      std::memcpy(path + length, own, ownLength + 1);
      const size_t full = length + ownLength;
      if (dots) {
        ok = store(full, keyOf(length));
      } else {
        int matched = 1;
        // The pattern is held against the entry's own name, not its path, so it works alike at
        // every depth.
        if (patternLength) {
          const int r = like_Match(eo, pattern, patternLength, own, ownLength, fold, &matched);
          if (r) {
            ok = fail(r);
            break;
          }
        }
        const bool isDirectory = fh::via_isdir(eo, path) != 0;
        // A directory is stored before its contents, and its key is taken before the deeper level
        // writes behind it in path.
        if (matched && (!isDirectory || (options & kCollectDirectories))) ok = store(full, keyOf(length));
        if (ok && isDirectory && (options & kCollectRecursively)) ok = step(full);
      }
      // Cuts the path back to this directory after the entry, or a whole subtree, was appended.
      path[length] = 0;
    }
    // Errors inside the loop break out instead of returning, so the directory is closed on every
    // way out.
    fh::via_closedir(eo, dir);
    return ok;
  }
};

// True when entry [a] belongs after entry [b] in ascending order.
bool after(const DirectoryList *l, unsigned sortBit, int64_t a, int64_t b) {
  // Sizes and times compare as plain numbers. The other two orders compare bytes, from the entry's
  // own name on or from the start of the stored text.
  if (sortBit != kSortByName && sortBit != kSortByPath) return l->EntryKeys[a] > l->EntryKeys[b];
  const uint64_t offsetA = sortBit == kSortByName ? l->EntryKeys[a] : 0;
  const uint64_t offsetB = sortBit == kSortByName ? l->EntryKeys[b] : 0;
  const uint64_t lengthA = l->EntryLengths[a] > offsetA ? l->EntryLengths[a] - offsetA : 0;
  const uint64_t lengthB = l->EntryLengths[b] > offsetB ? l->EntryLengths[b] - offsetB : 0;
  const int c = std::memcmp(l->EntryNames[a] + offsetA, l->EntryNames[b] + offsetB,
                            static_cast<size_t>(lengthA < lengthB ? lengthA : lengthB));
  // When the common part is equal the longer name comes later: ab stands before abc.
  return c > 0 || (c == 0 && lengthA > lengthB);
}

// Orders the names: every pair (k, j) with k before j is exchanged when out of order.
void sortList(DirectoryList *l, unsigned sortBit, bool ascending) {
  // After each round of j the entries 0 to j are in order: 3, 1, 2 becomes 1, 3, 2 and then 1, 2,
  // 3. The work grows with the square of the count; 1000 names take 499500 comparisons.
  for (int64_t j = 1; j < l->EntryCount; ++j)
    for (int64_t k = 0; k < j; ++k) {
      // Descending order swaps the arguments instead of negating the result, so equal entries are
      // not exchanged in either direction.
      if (!(ascending ? after(l, sortBit, k, j) : after(l, sortBit, j, k))) continue;
      // The three arrays must move together, or lengths and keys would belong to other names.
      std::swap(l->EntryLengths[k], l->EntryLengths[j]);
      std::swap(l->EntryKeys[k], l->EntryKeys[j]);
      std::swap(l->EntryNames[k], l->EntryNames[j]);
    }
}

// The one sort bit that counts among [options]: size, creation, access, modification time, name,
// path.
unsigned sortBitOf(unsigned options) {
  // The order of this table is the precedence: with the bits for size and name both set, size
  // wins.
  static constexpr unsigned kPriority[] = {kSortBySize,       kSortByCreateTime, kSortByAccessTime,
                                           kSortByModifyTime, kSortByName,       kSortByPath};
  for (unsigned bit : kPriority)
    if (options & bit) return bit;
  return 0;
}

// The directory list of the next argument, the number of NEXTFILE, EOD, RESET and CLOSE
// DIRECTORY; none for an undefined argument, and none when an error was raised.
DirectoryList **listArg(Call &c) {
  // Returns the address of the table entry rather than the list, so that CLOSE DIRECTORY can clear
  // it. The entry itself is null for a number that is not open, which callers must test.
  std::optional<int64_t> number = c.copiedInteger();
  if (!number) return nullptr;
  if (*number < 1 || *number >= kDirectorySlots) {
    c.fail(OV_ERR_FILE_NUMBER);
    return nullptr;
  }
  DirectoryList **table = directoryTable(c);
  return table ? &table[*number] : nullptr;
}

// The status functions: the integer the hook gives for the name, undef for undef.
template <typename Hook>
void statusFunction(ExecuteObject *pEo, Hook hook, bool refusedIsUndef) {
  Call c(pEo);
  Variable *s = c.copiedString();
  SegmentBlock name(pEo);
  if (!s || !nameOf(c, s, name)) return;
  const long value = hook(pEo, name.data());
  // For sizes and times -1 means the hook has no answer, and the result stays undefined; the yes
  // or no functions pass their value on unchanged.
  if (refusedIsUndef && value == -1) return;
  c.returnLong(value);
}

// Removes a name that exists: a directory with [directoryHook], anything else with hook_remove.
template <typename Hook>
void deleteName(ExecuteObject *pEo, Hook directoryHook) {
  Call c(pEo, Call::statement);
  SegmentBlock name(pEo);
  if (!takeName(c, c.next(), name)) return;
  // A name that does not exist is no error: the statement simply ends.
  if (!fh::via_exists(pEo, name.data())) return;
  const int r = fh::via_isdir(pEo, name.data()) ? directoryHook(pEo, name.data()) : fh::via_remove(pEo, name.data());
  if (r == -1) c.fail(OV_ERR_DELETE);
}

} // namespace

extern "C" {

void COMMAND_FILELEN(ExecuteObject *pEo) noexcept { statusFunction(pEo, fh::via_size, true); }
void COMMAND_FTACCESS(ExecuteObject *pEo) noexcept { statusFunction(pEo, fh::via_time_accessed, true); }
void COMMAND_FTMODIFY(ExecuteObject *pEo) noexcept { statusFunction(pEo, fh::via_time_modified, true); }
void COMMAND_FTCREATED(ExecuteObject *pEo) noexcept { statusFunction(pEo, fh::via_time_created, true); }
void COMMAND_ISDIR(ExecuteObject *pEo) noexcept { statusFunction(pEo, fh::via_isdir, false); }
void COMMAND_ISREG(ExecuteObject *pEo) noexcept { statusFunction(pEo, fh::via_isreg, false); }
void COMMAND_FILEXISTS(ExecuteObject *pEo) noexcept { statusFunction(pEo, fh::via_exists, false); }

void COMMAND_MKDIR(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  SegmentBlock name(pEo);
  if (!takeName(c, c.next(), name)) return;
  if (fh::via_MakeDirectory(pEo, name.data()) == -1) c.fail(OV_ERR_MKDIR);
}

// DELETE and DELETEF differ only in the hook applied to a directory; other names are removed the
// same way.
void COMMAND_DELETE(ExecuteObject *pEo) noexcept { deleteName(pEo, fh::via_rmdir); }
void COMMAND_DELETEF(ExecuteObject *pEo) noexcept { deleteName(pEo, fh::via_deltree); }

// filecopy source, target: a byte copy; the target's missing directories are created.
void COMMAND_FCOPY(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  SegmentBlock source(pEo), target(pEo);
  if (!takeName(c, c.next(), source)) return;
  // A missing source ends the statement without error, before the target name is even taken.
  if (!fh::via_exists(pEo, source.data())) return;
  if (!takeName(c, c.next(), target)) return;
  // The source is opened first, so one that cannot be read neither creates directories nor empties
  // an existing target.
  FILE *in = fh::via_fopen(pEo, source.data(), "rb");
  if (!in) {
    c.fail(OV_ERR_MODULE_READ);
    return;
  }
  size_t cut = 0;
  // Finds the last separator of either kind. Starting at 1 keeps a lone leading slash from
  // counting: /x gives 0, while a/b/c.txt gives 3 and so the directory a/b.
  for (size_t i = 1; i < target.length(); ++i)
    if (target.data()[i] == '/' || target.data()[i] == '\\') cut = i;
  if (cut) {
    SegmentBlock dir(pEo);
    // The result is not looked at; a directory that is still missing shows when the target is
    // opened.
    if (dir.assign(target.data(), cut)) fh::via_MakeDirectory(pEo, dir.data());
  }
  FILE *out = fh::via_fopen(pEo, target.data(), "wb");
  if (!out) {
    fh::via_fclose(pEo, in);
    c.fail(OV_ERR_MODULE_WRITE);
    return;
  }
  // ch is an int so that a byte of value 255 stays distinct from EOF.
  for (int ch; (ch = fh::via_fgetc(pEo, in)) != EOF;) fh::via_fputc(pEo, ch, out);
  fh::via_fclose(pEo, in);
  fh::via_fclose(pEo, out);
}

// name old, new: renames an existing file or directory.
void COMMAND_NAME(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  SegmentBlock from(pEo), to(pEo);
  if (!takeName(c, c.next(), from)) return;
  if (!fh::via_exists(pEo, from.data())) return;
  if (!takeName(c, c.next(), to)) return;
  (void)std::rename(from.data(), to.data());
}

void COMMAND_CURDIR(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  SegmentBlock buffer(pEo);
  // Tries 256, 512, 768 and 1024 bytes, going on to the next size as long as the hook reports
  // failure.
  for (long size = 256; size <= 1024; size += 256) {
    if (!buffer.reserve(static_cast<size_t>(size))) {
      c.fail(OV_ERR_NO_MEMORY);
      return;
    }
    if (fh::via_curdir(pEo, buffer.data(), size) == 0) return c.returnText(buffer.data());
  }
  c.fail(OV_ERR_CURDIR);
}

void COMMAND_CHDIR(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  Variable *s = c.copiedString();
  if (c.failed()) return;
  // An undefined name has an error of its own, apart from that of a change that fails.
  if (!s) {
    c.fail(OV_ERR_CHDIR_UNDEF);
    return;
  }
  SegmentBlock name(pEo);
  if (!wholeNameOf(c, s, name)) return;
  if (fh::via_chdir(pEo, name.data()) != 0) c.fail(OV_ERR_CHDIR);
}

// set file name attribute = value: the owner or one of the times.
void COMMAND_SETFILE(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  // The three operands are fetched in the order they are written, before either value is
  // evaluated, because the attribute word stands between them.
  const uint64_t nameExpression = c.next();
  const char *word = c.word(c.next());
  const uint64_t valueExpression = c.next();
  Variable *s = c.copiedStringOf(nameExpression);
  Variable *value = c.copyOf(valueExpression);
  if (c.failed()) return;
  if (!value) {
    c.fail(OV_ERR_FILE_ATTRIBUTE);
    return;
  }
  if (!s) {
    c.fail(OV_ERR_FILE_NAME);
    return;
  }
  SegmentBlock name(pEo);
  if (!wholeNameOf(c, s, name)) return;
  if (!word) {
    c.fail(OV_ERR_FILE_ATTRIBUTE);
    return;
  }
  if (!strcasecmp(word, "owner")) {
    SegmentBlock owner(pEo);
    Variable *text = execute_Convert2String(pEo, value, c.mortals());
    if (!text) {
      c.fail(OV_ERR_NO_MEMORY);
      return;
    }
    if (!nameOf(c, text, owner)) return;
    // The hook's return value is handed on as the error code; the time setters below are treated
    // the same way.
    c.fail(fh::via_chown(pEo, name.data(), owner.data()));
    return;
  }
  // The time setters share one signature, so the word only picks a pointer; null afterwards means
  // the attribute is unknown. Words compare without regard to case.
  int (*setter)(ExecuteObject *, const char *, long) = nullptr;
  if (!strcasecmp(word, "createtime"))
    setter = fh::via_SetCreateTime;
  else if (!strcasecmp(word, "modifytime"))
    setter = fh::via_SetModifyTime;
  else if (!strcasecmp(word, "accesstime"))
    setter = fh::via_SetAccessTime;
  if (!setter) {
    c.fail(OV_ERR_FILE_ATTRIBUTE);
    return;
  }
  Variable *seconds = execute_Convert2Long(pEo, value, c.mortals());
  if (!seconds) {
    c.fail(OV_ERR_NO_MEMORY);
    return;
  }
  c.fail(setter(pEo, name.data(), static_cast<long>(seconds->Value.Long)));
}

void COMMAND_FOWNER(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  Variable *s = c.copiedString();
  SegmentBlock name(pEo), owner(pEo);
  if (c.failed() || !wholeNameOf(c, s, name)) return;
  if (!owner.reserve(512)) {
    c.fail(OV_ERR_NO_MEMORY);
    return;
  }
  // When the hook gives no owner the result stays undefined and no error is raised.
  if (fh::via_getowner(pEo, name.data(), owner.data(), 512) != 0) return;
  c.returnText(owner.data());
}

// crypt(key, salt): the first 12 characters of the traditional password hash.
void COMMAND_FCRYPT(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  Variable *key = c.copiedString();
  Variable *salt = c.copiedString();
  if (c.failed() || !key || !salt) return;
  SegmentBlock keyText(pEo), saltText(pEo);
  if (!nameOf(c, key, keyText) || !nameOf(c, salt, saltText)) return;
  // Has room for the 13 characters of a traditional hash and its zero. It starts zeroed, and 12
  // bytes are returned whatever the hook writes.
  char hash[14] = {};
  fh::via_fcrypt(pEo, keyText.data(), saltText.data(), hash);
  c.returnBytes(hash, 12);
}

// open directory dir pattern pattern option options as number
void COMMAND_OPENDIR(ExecuteObject *pEo) noexcept {
  Call call(pEo, Call::statement);
  Variable *dir = call.copiedString();
  Variable *pattern = call.copiedString();
  std::optional<int64_t> options = call.copiedInteger();
  const uint64_t numberExpression = call.next();
  Variable *number = call.followedOf(numberExpression);
  if (call.failed()) return;
  if (!number) {
    call.fail(OV_ERR_FILE_NUMBER);
    return;
  }
  DirectoryList **table = directoryTable(call);
  if (!table) return;
  int64_t n = 0;
  // Number 0 is never given out, so it can stand for a full table; the range check below turns it
  // into an error.
  const auto firstFreeSlot = [table] {
    for (int i = 1; i < kDirectorySlots; ++i)
      if (!table[i]) return i;
    return 0;
  };
  if (!chosenNumber(call, number, numberExpression, firstFreeSlot, &n)) return;
  if (n < 1 || n >= kDirectorySlots) {
    call.fail(OV_ERR_FILE_NUMBER);
    return;
  }
  // An open number is refused rather than replaced; it must be closed first.
  if (table[n]) {
    call.fail(OV_ERR_FILE_NUMBER_USED);
    return;
  }
  if (!dir) {
    call.fail(OV_ERR_DIR_NAME);
    return;
  }
  if (hasZero(dir)) {
    call.fail(OV_ERR_CANNOT_OPEN);
    return;
  }
  if (!options) {
    call.fail(OV_ERR_DIR_OPTION);
    return;
  }

  auto *c = static_cast<Collector *>(alloc_Alloc(sizeof(Collector), pEo->Segment));
  auto *list = static_cast<DirectoryList *>(alloc_Alloc(sizeof(DirectoryList), pEo->Segment));
  // Either allocation may have succeeded alone, so whichever did is given back.
  if (!c || !list) {
    if (c) alloc_Free(c, pEo->Segment);
    if (list) alloc_Free(list, pEo->Segment);
    call.fail(OV_ERR_NO_MEMORY);
    return;
  }
  // The zeros matter: null arrays with count and cursor 0 are the empty list that store and grow
  // start from.
  std::memset(static_cast<void *>(list), 0, sizeof *list);
  std::memset(static_cast<void *>(c), 0, sizeof *c);
  c->eo = pEo;
  c->list = list;
  // The program passes the bits inverted: -1 sets none, -2 sets only bit 1, 0 sets all sixteen.
  c->options = static_cast<unsigned>(~static_cast<uint64_t>(*options)) & 0xffffu;
  c->sortBit = sortBitOf(c->options);
  c->pattern = pattern ? reinterpret_cast<const char *>(pattern->Value.Bytes) : nullptr;
  c->patternLength = pattern ? pattern->Size : 0;
  c->fold = (options_Get(pEo, "compare") & 1) != 0;
  size_t length = dir->Size;
  bool ok = true;
  // A path of exactly 1023 bytes fits only if it already ends in a slash, since step would
  // otherwise add one.
  if (length > kPathMax || (length == kPathMax && dir->Value.Bytes[length - 1] != '/')) {
    ok = c->fail(OV_ERR_DIR_OPEN);
  } else {
    if (length) std::memcpy(c->path, dir->Value.Bytes, length);
    c->path[length] = 0;
    // Counts the slash that step will add: for /a/b skip is 5, and /a/b/c.txt is stored as c.txt;
    // for /a/b/ it is 5 as well.
    c->skip = (c->options & kCollectFullPath) ? 0 : (length && c->path[length - 1] == '/' ? length : length + 1);
    ok = c->step(length);
  }
  // Read out before the collector holding it is freed.
  const int failure = c->error;
  alloc_Free(c, pEo->Segment);
  // The names stored so far are counted by EntryCursor; from here on EntryCount counts them.
  list->EntryCount = list->EntryCursor;
  // From here on the cursor serves reading and starts at the first name. The switch comes before
  // the failure branch, because releaseList frees by EntryCount.
  list->EntryCursor = 0;
  if (!ok) {
    releaseList(pEo, list);
    call.fail(failure ? failure : OV_ERR_DIR_OPEN);
    return;
  }
  // Worked out again from the argument, since the collector is gone; it must be the same bit the
  // keys were made for.
  const unsigned sortBit = sortBitOf(static_cast<unsigned>(~static_cast<uint64_t>(*options)) & 0xffffu);
  if (sortBit) sortList(list, sortBit, (~static_cast<uint64_t>(*options) & kSortAscending) != 0);
  table[n] = list;
}

void COMMAND_NEXTFILE(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  DirectoryList **slot = listArg(c);
  if (!slot) return;
  DirectoryList *l = *slot;
  // A number that is not open and a list read to its end both give undef without an error.
  if (!l || l->EntryCursor >= l->EntryCount) return;
  const int64_t i = l->EntryCursor++;
  c.returnBytes(l->EntryNames[i], static_cast<size_t>(l->EntryLengths[i]));
}

void COMMAND_EODFUN(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  DirectoryList **slot = listArg(c);
  if (!slot) return;
  const DirectoryList *l = *slot;
  // True is -1 here, and a number that is not open counts as being at its end.
  c.returnLong(!l || l->EntryCursor >= l->EntryCount ? -1 : 0);
}

void COMMAND_RESETDIR(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  DirectoryList **slot = listArg(c);
  // Only the cursor goes back; the names are those collected at opening, and the directory is not
  // read again.
  if (slot && *slot) (*slot)->EntryCursor = 0;
}

void COMMAND_CLOSEDIR(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  DirectoryList **slot = listArg(c);
  if (!slot) return;
  // Closing a number that is not open does nothing, because releaseList accepts null. Clearing the
  // entry afterwards frees the number for reuse and keeps finishDirectories from releasing the
  // list twice.
  releaseList(pEo, *slot);
  *slot = nullptr;
}

} // extern "C"
