// The built-in function CONF: a program reads one value of the compiled configuration by its
// dotted key. A key is hidden, with everything below it, when the same level also holds the name
// with a leading "$".
#include <cstring>

#include "commands/call.h"
#include "orvela/alloc.h"
#include "orvela/config.h"
#include "orvela/report.h"

namespace {

// The key as a NUL-terminated copy with room behind it for its guard keys, one block of the
// run's segment released when the holder goes.
class KeyCopy {
 public:
  explicit KeyCopy(ExecuteObject *pEo) noexcept : eo_(pEo) {}
  ~KeyCopy() {
    if (key_) alloc_Free(key_, eo_->Segment);
  }
  KeyCopy(const KeyCopy &) = delete;
  KeyCopy &operator=(const KeyCopy &) = delete;

  // Copies the bytes of [value] up to its first zero byte. False without memory.
  bool assign(const Variable *value) noexcept {
    const char *bytes = reinterpret_cast<const char *>(value->Value.Bytes);
    length_ = bytes ? strnlen(bytes, static_cast<size_t>(value->Size)) : 0;
    // The key and its zero, then a guard key: at most the key with one '$' more and its zero.
    key_ = static_cast<char *>(alloc_Alloc(2 * length_ + 3, eo_->Segment));
    if (!key_) return false;
    if (length_) std::memcpy(key_, bytes, length_);
    key_[length_] = 0;
    return true;
  }
  const char *key() const noexcept { return key_; }

  // True when one of the guard keys $a, a.$b, a.b.$c ... of the key exists.
  bool guarded(const CompiledConfig *config) noexcept {
    char *guard = key_ + length_ + 1;
    size_t start = 0;
    for (;;) {
      const char *dot = static_cast<const char *>(std::memchr(key_ + start, '.', length_ - start));
      const size_t end = dot ? static_cast<size_t>(dot - key_) : length_;
      std::memcpy(guard, key_, start);
      guard[start] = '$';
      std::memcpy(guard + start + 1, key_ + start, end - start);
      guard[end + 1] = 0;
      if (cft_FindNode(config, 1, guard)) return true;
      if (!dot) return false;
      start = end + 1;
    }
  }

 private:
  ExecuteObject *eo_;
  char *key_ = nullptr;
  size_t length_ = 0;
};

}  // namespace

extern "C" void COMMAND_CONF(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  Variable *key_value = c.copy();
  if (c.failed()) return;
  key_value = execute_Convert2String(pEo, key_value, c.mortals());
  KeyCopy key(pEo);
  if (!key_value || !key.assign(key_value)) {
    c.fail(OV_ERR_NO_MEMORY);
    return;
  }
  const CompiledConfig *config = pEo->Configuration;
  if (!config || key.guarded(config)) {
    c.fail(OV_ERR_OUT_OF_RANGE);
    return;
  }
  CFT_NODE node = 0;
  const char *text = nullptr;
  int64_t integer = 0;
  double real = 0;
  int kind = 0;
  if (cft_GetEx(config, key.key(), &node, &text, &integer, &real, &kind) != CFT_ERROR_SUCCESS) {
    c.fail(OV_ERR_OUT_OF_RANGE);
    return;
  }
  switch (kind) {
    case CFT_NODE_INTEGER: return c.returnLong(integer);
    case CFT_NODE_REAL: return c.returnDouble(real);
    case CFT_NODE_STRING: return c.returnText(text);
    default: c.fail(OV_ERR_OUT_OF_RANGE);
  }
}
