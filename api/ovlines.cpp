// The line table of a cached program, kept in a file of its own beside the cache file (the
// program file format has no room for it), so that a program run from the cache reports its
// errors where they happened, as it does when built from source.
//
// The table file is keyed to the very cache file it was written for: it holds that file's size
// and MD5 digest, and a table whose key does not match the cache file being loaded is not used.
// Layout, in this machine's byte order (the cache never leaves it): the 8 bytes "ORVLINE1", the
// program file's size (8 bytes) and digest (16), the entry count and the names' size (8 bytes
// each), the entries (LineEntry, 24 bytes each), the names.
#include <climits>
#include <cstdio>
#include <cstring>

#include "api/ovprogram.h"
#include "orvela/alloc.h"
#include "orvela/code.h"
#include "orvela/filesys.h"
#include "orvela/lines.h"
#include "orvela/md5.h"
#include "orvela/report.h"

namespace {

constexpr char kMagic[8] = {'O', 'R', 'V', 'L', 'I', 'N', 'E', '1'};

struct Key {
  uint64_t size = 0;
  unsigned char digest[16] = {};
};

struct Header {
  char magic[8];
  Key key;
  uint64_t count;
  uint64_t namesSize;
};

// The size and digest of the file [name]; false when it cannot be read whole.
bool keyOf(const char *name, Key *key) noexcept {
  FILE *f = file_fopen(name, "rb");
  if (!f) return false;
  MD5_CTX context;
  MD5Init(&context);
  unsigned char buffer[8192];
  key->size = 0;
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
    MD5Update(&context, buffer, n);
    key->size += n;
  }
  const bool ok = !std::ferror(f);
  file_fclose(f);
  MD5Final(key->digest, &context);
  return ok;
}

// The name of the table file of the cache file [cache]: its name with ".lines" added. False when
// that is longer than a path can be.
struct TableName {
  char text[PATH_MAX];
  bool make(const char *cache) noexcept {
    const int n = std::snprintf(text, sizeof text, "%s.lines", cache);
    return n >= 0 && static_cast<size_t>(n) < sizeof text;
  }
};

bool readAll(FILE *f, void *to, uint64_t bytes) noexcept {
  return bytes == 0 || std::fread(to, 1, static_cast<size_t>(bytes), f) == bytes;
}

} // namespace

extern "C" int orvela_SaveCacheLines(OvProgram *pProgram) noexcept {
  const BuildObject *b = pProgram->Builder;
  if (!pProgram->CacheFileName || !b) return 0;
  TableName name;
  if (!name.make(pProgram->CacheFileName)) return OV_ERR_CANNOT_SAVE;
  const LineTable *t = b->Lines;
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  if (!t || !keyOf(pProgram->CacheFileName, &h.key)) {
    file_remove(name.text); // an older table would not match the new program anyway
    return 0;
  }
  h.count = t->Count;
  h.namesSize = t->NamesSize;
  FILE *f = file_fopen(name.text, "wb");
  if (!f) return OV_ERR_CANNOT_SAVE;
  bool ok = std::fwrite(&h, sizeof h, 1, f) == 1 &&
            std::fwrite(t->Entries, sizeof(LineEntry), static_cast<size_t>(t->Count), f) == t->Count &&
            std::fwrite(t->Names, 1, static_cast<size_t>(t->NamesSize), f) == t->NamesSize;
  ok = file_fclose(f) == 0 && ok;
  if (!ok) file_remove(name.text);
  return ok ? 0 : OV_ERR_CANNOT_SAVE;
}

extern "C" void orvela_LoadCacheLines(OvProgram *pProgram) noexcept {
  BuildObject *b = pProgram->Builder;
  if (!b || !b->Segment || !pProgram->CacheFileName || !pProgram->FileName ||
      std::strcmp(pProgram->FileName, pProgram->CacheFileName) != 0)
    return;
  TableName name;
  if (!name.make(pProgram->CacheFileName)) return;
  FILE *f = file_fopen(name.text, "rb");
  if (!f) return;
  Header h;
  Key key;
  const uint64_t fileSize = static_cast<uint64_t>(file_size(name.text));
  bool ok = readAll(f, &h, sizeof h) && std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 &&
            keyOf(pProgram->FileName, &key) && key.size == h.key.size &&
            std::memcmp(key.digest, h.key.digest, sizeof key.digest) == 0 && h.namesSize > 0 &&
            h.count <= fileSize / sizeof(LineEntry) && h.namesSize <= fileSize &&
            sizeof h + h.count * sizeof(LineEntry) + h.namesSize == fileSize;
  LineTable *t = nullptr;
  if (ok) {
    t = static_cast<LineTable *>(alloc_Alloc(sizeof(LineTable), b->Segment));
    ok = t != nullptr;
  }
  if (ok) {
    t->Count = h.count;
    t->NamesSize = h.namesSize;
    t->Entries = h.count ? static_cast<LineEntry *>(alloc_Alloc(h.count * sizeof(LineEntry), b->Segment)) : nullptr;
    t->Names = static_cast<char *>(alloc_Alloc(h.namesSize, b->Segment));
    ok = (t->Entries || !h.count) && t->Names && readAll(f, t->Entries, h.count * sizeof(LineEntry)) &&
         readAll(f, t->Names, h.namesSize) && build_CheckLineTable(t, b->NodeCount);
  }
  file_fclose(f);
  // What was allocated for a table that is not used goes with the code segment.
  b->Lines = ok ? t : nullptr;
}
