// Handle arrays: small integers standing for pointers that BASIC programs hold, made on first
// use, grown 100 slots at a time and guarded by their own mutex.
#include <cstring>

#include "orvela/support.h"

namespace {

// Maps pointers to small nonzero integers and back through an array of slots in which a null slot
// is a free one. The first request for a handle makes the array and its mutex; lookups and
// releases reach the slot under that mutex, and destruction frees the slots before the array that
// holds them. Callers must pass the same segment throughout, since growth and destruction free
// through it.
constexpr uint64_t kGrowth = 100;

// The slot of [handle] when it lies inside the array, else none.
void **slotOf(HandleArray *a, uint64_t handle) {
  if (!a || handle == 0 || handle >= a->HandleCapacity || !a->HandleSlots) return nullptr;
  return &a->HandleSlots[handle];
}

} // namespace

extern "C" {

OV_API uint64_t handle_GetHandle(HandleArray **ppHandles, void *pSegment, void *pointer) noexcept {
  if (!ppHandles || !pointer) return 0;
  if (!*ppHandles) {
    auto *a = static_cast<HandleArray *>(alloc_Alloc(sizeof(HandleArray), pSegment));
    if (!a) return 0;
    std::memset(static_cast<void *>(a), 0, sizeof *a);
    thread_InitMutex(&a->HandleMutex);
    *ppHandles = a;
  }
  HandleArray *a = *ppHandles;
  thread_LockMutex(&a->HandleMutex);
  // The lowest free slot is taken, so a released number comes back later for another pointer.
  // Index 0 is passed over because 0 reports failure.
  for (uint64_t i = 1; i < a->HandleCapacity; ++i) {
    if (!a->HandleSlots[i]) {
      a->HandleSlots[i] = pointer;
      thread_UnlockMutex(&a->HandleMutex);
      return i;
    }
  }
  const uint64_t old = a->HandleCapacity;
  auto **grown = static_cast<void **>(alloc_Alloc((old + kGrowth) * sizeof(void *), pSegment));
  if (!grown) {
    thread_UnlockMutex(&a->HandleMutex);
    return 0;
  }
  // The new slots must start as null, since null is what marks them free.
  std::memset(static_cast<void *>(grown), 0, (old + kGrowth) * sizeof(void *));
  if (old) std::memcpy(static_cast<void *>(grown), a->HandleSlots, old * sizeof(void *));
  if (a->HandleSlots) alloc_Free(a->HandleSlots, pSegment);
  a->HandleSlots = grown;
  a->HandleCapacity = old + kGrowth;
  // The first growth goes from 0 to 100 slots and hands out 1, leaving 0 unused; the next goes
  // from 100 to 200 and hands out 100, the first new slot.
  const uint64_t handle = old > 1 ? old : 1;
  a->HandleSlots[handle] = pointer;
  thread_UnlockMutex(&a->HandleMutex);
  return handle;
}

OV_API void *handle_GetPointer(HandleArray **ppHandles, uint64_t handle) noexcept {
  HandleArray *a = ppHandles ? *ppHandles : nullptr;
  if (!a || handle == 0 || handle >= a->HandleCapacity) return nullptr;
  thread_LockMutex(&a->HandleMutex);
  void **slot = slotOf(a, handle);
  void *p = slot ? *slot : nullptr;
  thread_UnlockMutex(&a->HandleMutex);
  return p;
}

OV_API void handle_FreeHandle(HandleArray **ppHandles, uint64_t handle) noexcept {
  HandleArray *a = ppHandles ? *ppHandles : nullptr;
  if (!a || handle == 0 || handle >= a->HandleCapacity) return;
  thread_LockMutex(&a->HandleMutex);
  if (void **slot = slotOf(a, handle)) *slot = nullptr;
  thread_UnlockMutex(&a->HandleMutex);
}

OV_API void handle_DestroyHandleArray(HandleArray **ppHandles, void *pSegment) noexcept {
  if (!ppHandles || !*ppHandles) return;
  HandleArray *a = *ppHandles;
  thread_FinishMutex(&a->HandleMutex);
  if (a->HandleSlots) alloc_Free(a->HandleSlots, pSegment);
  alloc_Free(a, pSegment);
  *ppHandles = nullptr;
}

} // extern "C"
