// What the executor needs of the module loader and the hook table: the calls that set them up
// for a run and take them down, and its own four hooks, typed, without the whole module
// interface of orvela/support.h. The declarations are those of that header (the units that
// define them include both, so the two cannot drift apart). C++ only.
#ifndef ORVELA_MODULES_EXEC_SUPPORT_H
#define ORVELA_MODULES_EXEC_SUPPORT_H

#include <cstddef>
#include <cstring>

#include "orvela/execute.h"

extern "C" {
/* Allocates the run's hook table from its segment and fills the defaults. 0 or 1. */
OV_API int hook_Init(struct ExecuteObject *pEo, struct HookTable **ppHookTable) noexcept;
/* Finalises and unloads every module that is not active; 14 when some were active. */
OV_API int modu_UnloadAllModules(struct ExecuteObject *pEo) noexcept;
/* Loads the modules the configuration lists under "preload"; the first error ends it. */
OV_API int modu_Preload(struct ExecuteObject *pEo) noexcept;
}

// The type of the executor's hook in [Slot] of the hook table, from orvela/hooks.def.
template <int Slot>
struct ExecuteHookType;
#define OV_EXEC_HOOK(slot, type, field, constant) \
  template <>                                     \
  struct ExecuteHookType<slot> {                  \
    using Type = type;                            \
  };
#include "orvela/hooks.def"

// The executor's hook in [Slot] (an EXECUTE_HOOK_ constant) of the run's hook table; none when
// the run has no table or nothing is installed. The field of HookTable for the slot has this type
// and lies at this offset (the layout is pinned where the whole table is seen).
template <int Slot>
typename ExecuteHookType<Slot>::Type execute_Hook(const ExecuteObject *pEo) noexcept {
  typename ExecuteHookType<Slot>::Type fn = nullptr;
  if (pEo->HookTable)
    std::memcpy(&fn, reinterpret_cast<const unsigned char *>(pEo->HookTable) + Slot * sizeof(void *), sizeof fn);
  return fn;
}

#endif
