// The file, directory, network and process operations of the built-in commands: one inline
// forwarder per hook of the run's table, via_<name> for the field hook_<name>, taking what the
// hook takes. Each calls the run's entry, so that an embedder's replacement is what the commands
// reach; an empty entry (or a run without a table) reaches the default hook, which applies the
// run's access check before the operating-system layer. The forwarders have names of their own,
// so that a command can not call a default hook by mistake. C++ only, never in a public header.
#ifndef ORVELA_COMMANDS_FILEIO_HOOKS_H
#define ORVELA_COMMANDS_FILEIO_HOOKS_H

#include <dirent.h>
#include <netdb.h>
#include <cstdio>

#include "orvela/execute.h"
#include "orvela/filesys.h"
#include "orvela/support.h"

namespace fileio_hook {

#define OV_HOOK(slot, result, name, parameters, arguments)                 \
  inline result via_##name parameters {                                    \
    HookTable *table = pEo ? pEo->HookTable : nullptr;                     \
    return (table && table->hook_##name ? table->hook_##name : ::hook_##name) arguments; \
  }
#include "orvela/hooks.def"

}  // namespace fileio_hook

#endif
