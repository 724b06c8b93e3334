// The functions of the support table, slot by slot as modules/support-table.tsv lists them.
// Only the addresses matter here, so this unit declares every function alike and includes no
// header that declares them properly. The references are weak: a function that a build leaves
// out (or that is not linked into a test program) leaves its slot empty instead of failing the
// link; the command-line executable links the whole engine, so there every slot is filled.
#include <cstddef>

#define SUPPORT_SLOT_ENTRY(slot, name) __attribute__((weak)) void name();
#define SUPPORT_SLOT_RESERVED(slot)
extern "C" {
#include "modules/support_slots.inc"
}
#undef SUPPORT_SLOT_ENTRY
#undef SUPPORT_SLOT_RESERVED

using SlotFunction = void (*)();

// Stores slot 1 to 182 into [slots] (an array of 183 function pointers); reserved slots get none.
void modu_FillSupportSlots(SlotFunction *slots) noexcept {
#define SUPPORT_SLOT_ENTRY(slot, name) slots[slot] = &name;
#define SUPPORT_SLOT_RESERVED(slot) slots[slot] = nullptr;
#include "modules/support_slots.inc"
#undef SUPPORT_SLOT_ENTRY
#undef SUPPORT_SLOT_RESERVED
}
