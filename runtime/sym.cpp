// Symbol tables: names lowered, hashed into 211 buckets, kept in unbalanced binary trees.
#include "orvela/sym.h"

#include <cctype>
#include <cstdint>
#include <cstring>

namespace {

static_assert(sizeof(SymbolNode) == 32, "a symbol node is four words");

void to_lower(char *s) noexcept {
  for (; *s; ++s) {
    const unsigned char c = static_cast<unsigned char>(*s);  // the classification functions want unsigned
    if (std::isupper(c)) *s = static_cast<char>(std::tolower(c));
  }
}

// Each byte counts as a signed 8-bit number widened with its sign, so that names with bytes
// above 127 land in the same buckets as in the tables of built programs.
unsigned bucket_of(const char *s) noexcept {
  uint64_t h = 0;
  for (; *s; ++s) {
    const int64_t c = static_cast<signed char>(*s);
    h = (h << 4) + static_cast<uint64_t>(c);
    const uint64_t g = h & 0xF0000000u;
    if (g != 0) h = h ^ g ^ (g >> 24);
  }
  return static_cast<unsigned>(h % SYM_BUCKETS);
}

// The place (root slot or child link) that holds [name], or the empty place where it belongs.
SymbolNode **find_place(SymbolNode **place, const char *name) noexcept {
  while (*place) {
    const int c = std::strcmp(name, (*place)->Key);
    if (c == 0) break;
    place = c < 0 ? &(*place)->Left : &(*place)->Right;
  }
  return place;
}

void visit_post_order(SymbolNode *node, sym_VisitFn visit, void *data) noexcept {
  if (!node) return;
  visit_post_order(node->Left, visit, data);
  visit_post_order(node->Right, visit, data);
  if (node->Key) visit(node->Key, node->Value, data);
}

void free_post_order(SymbolNode *node, sym_FreeFn free_fn, void *handle) noexcept {
  if (!node) return;
  free_post_order(node->Left, free_fn, handle);
  free_post_order(node->Right, free_fn, handle);
  free_fn(node->Key, handle);
  free_fn(node, handle);
}

}  // namespace

extern "C" SymbolTable sym_NewSymbolTable(sym_AllocFn alloc_fn, void *handle) noexcept {
  if (!alloc_fn) return nullptr;
  SymbolTable table = static_cast<SymbolTable>(alloc_fn(SYM_BUCKETS * sizeof(SymbolNode *), handle));
  if (!table) return nullptr;
  for (int i = 0; i < SYM_BUCKETS; ++i) table[i] = nullptr;
  return table;
}

extern "C" void **sym_LookupSymbol(char *name, SymbolTable table, int insert, sym_AllocFn alloc_fn,
                                   sym_FreeFn free_fn, void *handle) noexcept {
  if (!name || !table) return nullptr;
  to_lower(name);
  SymbolNode **place = find_place(&table[bucket_of(name)], name);
  if (*place) return &(*place)->Value;
  if (!insert || !alloc_fn) return nullptr;
  SymbolNode *node = static_cast<SymbolNode *>(alloc_fn(sizeof(SymbolNode), handle));
  if (!node) return nullptr;
  node->Key = nullptr;
  node->Value = nullptr;
  node->Left = nullptr;
  node->Right = nullptr;
  *place = node;
  const size_t len = std::strlen(name);
  char *key = static_cast<char *>(alloc_fn(len + 1, handle));
  if (!key) {  // take the half-made node out again so the tree never holds a node without a key
    *place = nullptr;
    if (free_fn) free_fn(node, handle);
    return nullptr;
  }
  std::memcpy(key, name, len + 1);
  node->Key = key;
  return &node->Value;
}

extern "C" int sym_DeleteSymbol(char *name, SymbolTable table, sym_FreeFn free_fn, void *handle) noexcept {
  if (!name || !table) return 1;
  to_lower(name);
  SymbolNode **root = &table[bucket_of(name)];
  SymbolNode **place = find_place(root, name);
  SymbolNode *node = *place;
  if (!node) return 1;
  *place = nullptr;
  if (node->Right) {
    // The right subtree takes the node's place; the left one, all of whose names are lower than
    // the right one's, is hung anew at the empty place its root's name leads to.
    *place = node->Right;
    if (SymbolNode *left = node->Left) {
      SymbolNode **p = root;
      while (*p) p = std::strcmp(left->Key, (*p)->Key) <= 0 ? &(*p)->Left : &(*p)->Right;
      *p = left;
    }
  } else {
    *place = node->Left;
  }
  if (free_fn) {
    free_fn(node->Key, handle);
    free_fn(node, handle);
  }
  return 0;
}

extern "C" void sym_TraverseSymbolTable(SymbolTable table, sym_VisitFn visit, void *data) noexcept {
  if (!table || !visit) return;
  for (int i = 0; i < SYM_BUCKETS; ++i) visit_post_order(table[i], visit, data);
}

extern "C" void sym_FreeSymbolTable(SymbolTable table, sym_FreeFn free_fn, void *handle) noexcept {
  if (!table || !free_fn) return;
  for (int i = 0; i < SYM_BUCKETS; ++i) free_post_order(table[i], free_fn, handle);
  free_fn(table, handle);
}
