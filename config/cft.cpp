// Compiled configuration: loading and writing the binary tree, and the lookups on it.
//
// The file is "CFG\x1a", the record size 32, NodeCount, StringsSize (64-bit words), the node
// records and the string area. Loading reads the two arrays straight into memory and then checks
// every link and offset once, so that lookups can trust the tree and allocate nothing.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "orvela/config.h"
#include "runtime/system_alloc.h"

static_assert(sizeof(ConfigNode) == CFT_RECORD_SIZE, "a node record is 32 bytes");

namespace {

constexpr unsigned char kMagic[4] = {'C', 'F', 'G', 0x1a};
constexpr uint64_t kHeaderSize = 4 + 3 * 8;

// Closes the file on every path out of the loader and the writer.
struct FileCloser {
  FILE *f;
  ~FileCloser() {
    if (f) std::fclose(f);
  }
};

// Kind of a node as reported to callers: 1 branch, 2/4/6 leaves, 0 for anything else.
int kindOf(const ConfigNode &n) {
  if (n.NodeFlags & 1) return CFT_NODE_BRANCH;
  switch (n.NodeFlags) {
    case CFT_NODE_STRING:
    case CFT_NODE_INTEGER:
    case CFT_NODE_REAL:
      return n.NodeFlags;
    default:
      return 0;
  }
}

bool loaded(const CompiledConfig *pCT) { return pCT && pCT->Nodes && pCT->NodeCount; }

const ConfigNode *nodeAt(const CompiledConfig *pCT, CFT_NODE i) {
  if (!loaded(pCT) || i == 0 || i > pCT->NodeCount) return nullptr;
  return &pCT->Nodes[i - 1];
}

const char *stringAt(const CompiledConfig *pCT, uint64_t offset) {
  if (!pCT->Strings || offset >= pCT->StringsSize) return nullptr;
  return pCT->Strings + offset;
}

// Every index points forward inside the node array and no node is reached by two links, so all
// walks end and the part reachable from node 1 is a tree; every offset lies in the string area,
// whose last byte is a NUL so that every string ends inside it.
int validate(CompiledConfig *pCT) {
  const uint64_t count = pCT->NodeCount;
  if (pCT->StringsSize == 0 || pCT->Strings[pCT->StringsSize - 1] != '\0') return CFT_ERROR_FILE;
  unsigned char *seen = static_cast<unsigned char *>(pCT->ConfigAlloc(count / 8 + 1, pCT->AllocatorData));
  if (!seen) return CFT_ERROR_MEMORY;
  std::memset(seen, 0, count / 8 + 1);
  auto link = [&](uint64_t from, uint64_t to) {
    if (to == 0) return true;
    if (to <= from || to > count) return false;
    unsigned char bit = static_cast<unsigned char>(1u << (to % 8));
    if (seen[to / 8] & bit) return false;
    seen[to / 8] |= bit;
    return true;
  };
  int result = CFT_ERROR_SUCCESS;
  for (uint64_t i = 1; i <= count && result == CFT_ERROR_SUCCESS; i++) {
    const ConfigNode &n = pCT->Nodes[i - 1];
    bool ok = n.KeyOffset < pCT->StringsSize && link(i, n.NextNode);
    if (ok && kindOf(n) == CFT_NODE_BRANCH) ok = link(i, n.NodeValue.Child);
    if (ok && kindOf(n) == CFT_NODE_STRING) ok = n.NodeValue.String < pCT->StringsSize;
    if (ok && kindOf(n) == CFT_NODE_REAL) ok = !std::isnan(n.NodeValue.Real);  // text cannot hold one
    if (!ok) result = CFT_ERROR_FILE;
  }
  pCT->ConfigFree(seen, pCT->AllocatorData);
  return result;
}

char *copyString(CompiledConfig *pCT, const char *s) {
  size_t n = std::strlen(s) + 1;
  char *p = static_cast<char *>(pCT->ConfigAlloc(n, pCT->AllocatorData));
  if (p) std::memcpy(p, s, n);
  return p;
}

// True when the node's key, up to its own first separator or NUL, equals the segment [seg, seg+len).
bool keyMatches(const char *key, const char *seg, size_t len, char sep) {
  size_t k = 0;
  while (key[k] && key[k] != sep) k++;
  return k == len && std::memcmp(key, seg, len) == 0;
}

}  // namespace

int cft_init(CompiledConfig *pCT, cft_AllocFn alloc_fn, cft_FreeFn free_fn, void *allocator_data) noexcept {
  if (!pCT) return CFT_ERROR_SUCCESS;
  pCT->Nodes = nullptr;
  pCT->NodeCount = 0;
  pCT->Strings = nullptr;
  pCT->StringsSize = 0;
  pCT->ConfigAlloc = alloc_fn ? alloc_fn : sysalloc::allocate;
  pCT->ConfigFree = free_fn ? free_fn : sysalloc::release;
  pCT->AllocatorData = allocator_data;
  pCT->ConfigFileName = nullptr;
  pCT->Separator = '.';
  return CFT_ERROR_SUCCESS;
}

int cft_GetConfigFileName(CompiledConfig *pCT, char **ppszConfigFile, const char *env, const char *default_name) noexcept {
  if (!pCT || !ppszConfigFile) return CFT_ERROR_FILE;
  const char *name = env ? std::getenv(env) : nullptr;
  if (!name) name = default_name;
  *ppszConfigFile = nullptr;
  if (!name) return CFT_ERROR_SUCCESS;
  *ppszConfigFile = copyString(pCT, name);
  return *ppszConfigFile ? CFT_ERROR_SUCCESS : CFT_ERROR_MEMORY;
}

int cft_start(CompiledConfig *pCT, cft_AllocFn alloc_fn, cft_FreeFn free_fn, void *allocator_data, const char *env,
              const char *default_name, const char *file_name) noexcept {
  if (!pCT) return CFT_ERROR_FILE;
  cft_init(pCT, alloc_fn, free_fn, allocator_data);
  char *located = nullptr;
  if (!file_name) {
    int r = cft_GetConfigFileName(pCT, &located, env, default_name);
    if (r) return r;
    file_name = located;
  }
  if (file_name && *file_name) pCT->ConfigFileName = copyString(pCT, file_name);  // none on failure: go on
  int r = file_name ? cft_ReadConfig(pCT, file_name) : CFT_ERROR_FILE;
  if (located) pCT->ConfigFree(located, pCT->AllocatorData);
  return r;
}

int cft_ReadConfig(CompiledConfig *pCT, const char *file_name) noexcept {
  if (!pCT) return CFT_ERROR_FILE;
  cft_DropConfig(pCT);  // a previous tree would otherwise be lost
  if (!file_name) return CFT_ERROR_FILE;
  FileCloser file{std::fopen(file_name, "rb")};
  if (!file.f) return CFT_ERROR_FILE;

  unsigned char magic[4];
  uint64_t header[3];  // record size, NodeCount, StringsSize
  if (std::fread(magic, 1, 4, file.f) != 4 || std::memcmp(magic, kMagic, 4) != 0) return CFT_ERROR_FILE;
  if (std::fread(header, sizeof header[0], 3, file.f) != 3 || header[0] != CFT_RECORD_SIZE) return CFT_ERROR_FILE;
  const uint64_t count = header[1], strings = header[2];
  if (count == 0) return CFT_ERROR_EMPTY;

  // A regular file shorter than its header announces is refused before anything is allocated,
  // so a damaged header cannot ask for gigabytes.
  struct stat st;
  if (fstat(fileno(file.f), &st) == 0 && S_ISREG(st.st_mode)) {
    uint64_t size = static_cast<uint64_t>(st.st_size);
    if (size < kHeaderSize || count > (size - kHeaderSize) / CFT_RECORD_SIZE ||
        strings > size - kHeaderSize - count * CFT_RECORD_SIZE)
      return CFT_ERROR_FILE;
  }
  if (count > SIZE_MAX / CFT_RECORD_SIZE || strings > SIZE_MAX) return CFT_ERROR_MEMORY;

  auto *nodes = static_cast<ConfigNode *>(pCT->ConfigAlloc(count * CFT_RECORD_SIZE, pCT->AllocatorData));
  char *area = strings ? static_cast<char *>(pCT->ConfigAlloc(strings, pCT->AllocatorData)) : nullptr;
  if (!nodes || (strings && !area)) {
    if (nodes) pCT->ConfigFree(nodes, pCT->AllocatorData);
    if (area) pCT->ConfigFree(area, pCT->AllocatorData);
    return CFT_ERROR_MEMORY;
  }
  pCT->Nodes = nodes;
  pCT->NodeCount = count;
  pCT->Strings = area;
  pCT->StringsSize = strings;

  int r = CFT_ERROR_SUCCESS;
  if (std::fread(nodes, CFT_RECORD_SIZE, count, file.f) != count ||
      (strings && std::fread(area, 1, strings, file.f) != strings))
    r = CFT_ERROR_FILE;
  if (r == CFT_ERROR_SUCCESS) r = validate(pCT);
  if (r != CFT_ERROR_SUCCESS) cft_DropConfig(pCT);
  return r;
}

int cft_WriteConfig(const CompiledConfig *pCT, const char *file_name) noexcept {
  if (!loaded(pCT)) return CFT_ERROR_EMPTY;
  if (!file_name) return CFT_ERROR_FILE;
  FILE *f = std::fopen(file_name, "wb");
  if (!f) return CFT_ERROR_FILE;
  bool ok = std::fwrite(kMagic, 1, 4, f) == 4;
  const uint64_t header[3] = {CFT_RECORD_SIZE, pCT->NodeCount, pCT->StringsSize};
  ok = ok && std::fwrite(header, sizeof header[0], 3, f) == 3;
  // Records go out as they are held, with the reserved bytes cleared.
  ConfigNode chunk[128];
  for (uint64_t i = 0; ok && i < pCT->NodeCount; i += 128) {
    uint64_t n = pCT->NodeCount - i < 128 ? pCT->NodeCount - i : 128;
    std::memcpy(chunk, pCT->Nodes + i, n * sizeof(ConfigNode));
    for (uint64_t j = 0; j < n; j++) std::memset(chunk[j].Reserved, 0, sizeof chunk[j].Reserved);
    ok = std::fwrite(chunk, sizeof(ConfigNode), n, f) == n;
  }
  if (ok && pCT->StringsSize) ok = pCT->Strings && std::fwrite(pCT->Strings, 1, pCT->StringsSize, f) == pCT->StringsSize;
  if (std::fclose(f) != 0) ok = false;  // the last buffer may fail only now
  return ok ? CFT_ERROR_SUCCESS : CFT_ERROR_FILE;
}

void cft_DropConfig(CompiledConfig *pCT) noexcept {
  if (!pCT) return;
  if (pCT->Nodes) pCT->ConfigFree(pCT->Nodes, pCT->AllocatorData);
  if (pCT->Strings) pCT->ConfigFree(pCT->Strings, pCT->AllocatorData);
  pCT->Nodes = nullptr;
  pCT->Strings = nullptr;
  pCT->NodeCount = 0;
  pCT->StringsSize = 0;
}

CFT_NODE cft_FindNode(const CompiledConfig *pCT, CFT_NODE start, const char *key) noexcept {
  if (!loaded(pCT) || start == 0 || !key) return 0;
  const char sep = pCT->Separator;
  CFT_NODE list = start;
  const char *seg = key;
  for (;;) {
    const char *end = std::strchr(seg, sep);
    size_t len = end ? static_cast<size_t>(end - seg) : std::strlen(seg);
    CFT_NODE found = 0;
    // At most NodeCount steps, whatever the links say.
    uint64_t steps = 0;
    for (CFT_NODE i = list; i && steps < pCT->NodeCount; steps++) {
      const ConfigNode *n = nodeAt(pCT, i);
      if (!n) break;
      const char *k = stringAt(pCT, n->KeyOffset);
      if (k && keyMatches(k, seg, len, sep)) {
        found = i;
        break;
      }
      i = n->NextNode;
    }
    if (!found || !end) return found;
    const ConfigNode *n = nodeAt(pCT, found);
    if (kindOf(*n) != CFT_NODE_BRANCH) return 0;  // a leaf has nothing below it
    list = n->NodeValue.Child;
    seg = end + 1;
  }
}

int cft_GetEx(const CompiledConfig *pCT, const char *key, CFT_NODE *plNode, const char **ppszValue, int64_t *plValue,
              double *pdValue, int *piKind) noexcept {
  CFT_NODE id;
  if (key)
    id = cft_FindNode(pCT, 1, key);
  else if (plNode)
    id = *plNode;
  else
    return CFT_ERROR_FILE;
  const ConfigNode *n = nodeAt(pCT, id);
  if (!n) id = 0;
  if (plNode) *plNode = id;
  if (!n) return CFT_ERROR_FILE;

  int kind = kindOf(*n);
  if (kind == 0) return CFT_ERROR_FILE;
  if (piKind) *piKind = kind;
  switch (kind) {
    case CFT_NODE_BRANCH:
      return CFT_ERROR_SUCCESS;
    case CFT_NODE_STRING: {
      if (!ppszValue) return CFT_ERROR_NOTYPE;
      const char *s = stringAt(pCT, n->NodeValue.String);
      if (!s) return CFT_ERROR_FILE;
      *ppszValue = s;
      return CFT_ERROR_SUCCESS;
    }
    case CFT_NODE_INTEGER:
      if (!plValue) return CFT_ERROR_NOTYPE;
      *plValue = n->NodeValue.Integer;
      return CFT_ERROR_SUCCESS;
    default:
      if (!pdValue) return CFT_ERROR_NOTYPE;
      *pdValue = n->NodeValue.Real;
      return CFT_ERROR_SUCCESS;
  }
}

const char *cft_GetString(const CompiledConfig *pCT, const char *key) noexcept {
  const char *s = nullptr;
  if (!key || cft_GetEx(pCT, key, nullptr, &s, nullptr, nullptr, nullptr) != CFT_ERROR_SUCCESS) return nullptr;
  return s;  // stays none for a branch
}

CFT_NODE cft_EnumFirst(const CompiledConfig *pCT, CFT_NODE node) noexcept {
  if (node == 0) return 1;
  const ConfigNode *n = nodeAt(pCT, node);
  if (!n || kindOf(*n) != CFT_NODE_BRANCH) return 0;
  return n->NodeValue.Child;
}

CFT_NODE cft_EnumNext(const CompiledConfig *pCT, CFT_NODE node) noexcept {
  const ConfigNode *n = nodeAt(pCT, node);
  return n ? n->NextNode : 0;
}

const char *cft_GetKey(const CompiledConfig *pCT, CFT_NODE node) noexcept {
  const ConfigNode *n = nodeAt(pCT, node);
  return n ? stringAt(pCT, n->KeyOffset) : nullptr;
}
