// Helpers shared by the file, directory and process command families, over the call object of
// commands/call.h: NUL-terminated names copied into the run's segment, segment buffers that grow,
// chosen file numbers and stored integers. C++ only, never in a public header.
#ifndef ORVELA_COMMANDS_FILEIO_SUPPORT_H
#define ORVELA_COMMANDS_FILEIO_SUPPORT_H

#include <cstdint>
#include <cstring>

#include "commands/call.h"
#include "orvela/alloc.h"
#include "orvela/report.h"

namespace fileio {

// A block of the run's segment, released when the holder goes.
class SegmentBlock {
 public:
  explicit SegmentBlock(ExecuteObject *pEo) noexcept : eo_(pEo) {}
  ~SegmentBlock() { reset(); }
  SegmentBlock(const SegmentBlock &) = delete;
  SegmentBlock &operator=(const SegmentBlock &) = delete;

  // Makes room for [size] bytes, keeping the first [length()] bytes. False without memory.
  bool reserve(size_t size) noexcept {
    if (size <= capacity_) return true;
    char *fresh = static_cast<char *>(alloc_Alloc(size, args_WorkSegment(eo_)));
    if (!fresh) return false;
    if (length_) std::memcpy(fresh, data_, length_);
    if (data_) alloc_Free(data_, args_WorkSegment(eo_));
    data_ = fresh;
    capacity_ = size;
    return true;
  }
  // Appends one byte, growing by [step] bytes when full. False without memory.
  bool push(char c, size_t step) noexcept {
    if (length_ == capacity_ && !reserve(capacity_ + step)) return false;
    data_[length_++] = c;
    return true;
  }
  // Makes the block a NUL-terminated copy of [n] bytes. False without memory.
  bool assign(const void *bytes, size_t n) noexcept {
    length_ = 0;
    if (!reserve(n + 1)) return false;
    if (n) std::memcpy(data_, bytes, n);
    data_[n] = 0;
    length_ = n;
    return true;
  }
  void setLength(size_t n) noexcept { length_ = n; }
  void reset() noexcept {
    if (data_) alloc_Free(data_, args_WorkSegment(eo_));
    data_ = nullptr;
    capacity_ = length_ = 0;
  }
  char *data() noexcept { return data_; }
  size_t length() const noexcept { return length_; }
  size_t capacity() const noexcept { return capacity_; }

 private:
  ExecuteObject *eo_;
  char *data_ = nullptr;
  size_t capacity_ = 0;
  size_t length_ = 0;
};

// True when the string holds a zero byte.
inline bool hasZero(const Variable *s) noexcept {
  return s && s->Type == VTYPE_STRING && s->Size && std::memchr(s->Value.Bytes, 0, s->Size);
}

// True when the expression node names a variable (a plain variable or an array element), so
// that a number chosen for it may be stored there.
inline bool isVariableNode(const ExecuteObject *pEo, uint64_t expression) noexcept {
  const CodeNode *n = args_Node(pEo, expression);
  if (!n) return false;
  return n->OpCode == NODE_GLOBALVAR || n->OpCode == NODE_LOCALVAR || n->OpCode == NODE_ARRAY ||
         n->OpCode == NODE_SARRAY;
}

// Copies a string value (none: the empty name) into [name] as a NUL-terminated name, which ends
// at the first zero byte of the value. False (with error 1) without memory.
inline bool nameOf(Call &c, const Variable *s, SegmentBlock &name) noexcept {
  size_t n = s && s->Type == VTYPE_STRING ? s->Size : 0;
  if (!name.assign(n ? s->Value.Bytes : nullptr, n)) return c.fail(OV_ERR_NO_MEMORY);
  name.setLength(std::strlen(name.data()));
  return true;
}

// The same for a name that may hold no zero byte: such a string raises error 22.
inline bool wholeNameOf(Call &c, const Variable *s, SegmentBlock &name) noexcept {
  if (hasZero(s)) return c.fail(OV_ERR_CANNOT_OPEN);
  return nameOf(c, s, name);
}

// Takes a name: evaluates [expression], converts it to a string (undef is the empty string) and
// copies it into [name]. False when an error was raised.
inline bool takeName(Call &c, uint64_t expression, SegmentBlock &name) noexcept {
  Variable *s = c.copiedStringOf(expression);
  return !c.failed() && nameOf(c, s, name);
}

// Stores a new integer into the variable slot [slot] (references already followed), releasing
// the old value. False when an error was raised.
inline bool storeLong(Call &c, Variable **slot, int64_t value) noexcept {
  if (c.failed()) return false;
  Variable *v = memory_NewMortalLong(c.memory(), c.mortals());
  if (!v) return c.fail(OV_ERR_NO_MEMORY);
  v->Value.Long = value;
  c.store(slot, v);
  return !c.failed();
}

// The number argument of OPEN and OPENDIR, whose value [number] (not undef) the expression
// [expression] gave: the integer 0 held in a variable takes the number [pick]() chooses (0: none
// is free, error 20) and stores it into that variable; any other value is converted. False when
// an error was raised.
template <class Pick>
bool chosenNumber(Call &c, Variable *number, uint64_t expression, Pick pick, int64_t *n) {
  if (number->Type == VTYPE_LONG && number->Value.Long == 0 && isVariableNode(c.eo(), expression)) {
    if (!(*n = pick())) return c.fail(OV_ERR_FILE_NUMBER);
    Variable **slot = c.leftValueOf(expression, 0);
    return slot && storeLong(c, slot, *n);
  }
  Variable *converted = execute_Convert2LongS(c.eo(), number, c.mortals());
  if (!converted) return c.fail(OV_ERR_NO_MEMORY);
  *n = converted->Value.Long;
  return true;
}

}  // namespace fileio

#endif
