// The functions of the support table, slot by slot as modules/support-table.tsv lists them.
// Only the addresses matter here, so this unit declares every function alike and includes no
// header that declares them properly (the one it includes declares only its own function). The references are strong, so that a program linked with
// the static library gets every unit that a slot names, and no slot of the table is empty.
#include <cstddef>

#include "modules/support_slots.h"

#define SUPPORT_SLOT_ENTRY(slot, name) void name();
#define SUPPORT_SLOT_RESERVED(slot)
extern "C" {
#include "modules/support_slots.inc"
}
#undef SUPPORT_SLOT_ENTRY
#undef SUPPORT_SLOT_RESERVED

void modu_FillSupportSlots(SlotFunction *slots) noexcept {
#define SUPPORT_SLOT_ENTRY(slot, name) slots[slot] = &name;
#define SUPPORT_SLOT_RESERVED(slot) slots[slot] = nullptr;
#include "modules/support_slots.inc"
#undef SUPPORT_SLOT_ENTRY
#undef SUPPORT_SLOT_RESERVED
}
