// The support table's functions as plain addresses, for the module loader that fills the table.
#ifndef ORVELA_MODULES_SUPPORT_SLOTS_H
#define ORVELA_MODULES_SUPPORT_SLOTS_H

using SlotFunction = void (*)();

// Stores slot 1 to 182 into [slots] (an array of 183 function pointers); reserved slots get none.
void modu_FillSupportSlots(SlotFunction *slots) noexcept;

#endif
