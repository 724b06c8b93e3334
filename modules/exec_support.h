// What the executor needs of the module loader and the hook table: the calls that set them up
// for a run and take them down, without the whole module interface of orvela/support.h. The
// declarations are those of that header (the units that define them include both, so the two
// cannot drift apart). C++ only.
#ifndef ORVELA_MODULES_EXEC_SUPPORT_H
#define ORVELA_MODULES_EXEC_SUPPORT_H

#include "orvela/execute.h"

extern "C" {
/* Allocates the run's hook table from its segment and fills the defaults. 0 or 1. */
OV_API int hook_Init(struct ExecuteObject *pEo, struct HookTable **ppHookTable) noexcept;
/* Finalises and unloads every module that is not active; 14 when some were active. */
OV_API int modu_UnloadAllModules(struct ExecuteObject *pEo) noexcept;
/* Loads the modules the configuration lists under "preload"; the first error ends it. */
OV_API int modu_Preload(struct ExecuteObject *pEo) noexcept;
}

#endif
