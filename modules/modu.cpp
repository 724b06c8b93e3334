// The module loader: loads extension modules on first use (by path, from the statically linked
// modules or from the configured "module" directories), checks their interface version, boots
// them with the run's support table, resolves their functions, preloads the configured modules
// and finalises and unloads them when the run ends, handing kept modules to a process keeper.
#include <cstdio>
#include <cstring>

#include "modules/exec_support.h"
#include "modules/support_slots.h"
#include "orvela/report.h"
#include "orvela/support.h"

namespace {

constexpr size_t kMaxModulePath = 1024;

const StaticModuleEntry kNoStaticModules[] = {{nullptr, nullptr}};

ModuleRecord **listHead(ExecuteObject *pEo) { return reinterpret_cast<ModuleRecord **>(&pEo->ModuleList); }

SupportTable *support(ExecuteObject *pEo) { return static_cast<SupportTable *>(pEo->SupportTable); }

char *copyText(const char *text, void *segment) {
  const size_t n = std::strlen(text) + 1;
  char *copy = static_cast<char *>(alloc_Alloc(n, segment));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

// A name that is a path of its own: "/x", "\x" or a drive letter form "c:/x", "c:\x".
bool isPath(const char *name) {
  if (name[0] == '/' || name[0] == '\\') return true;
  return name[0] && name[1] == ':' && (name[2] == '/' || name[2] == '\\');
}

// Calls [visit] with every string value of the repeated top-level [key], in configuration order,
// until it returns true. Siblings of other kinds are passed over, so a number written between
// two occurrences does not hide the later ones.
template <typename Visit>
void walkRepeated(const CompiledConfig *config, const char *key, Visit visit) {
  if (!config) return;
  CFT_NODE node = 0;
  const char *value = nullptr;
  if (cft_GetEx(config, key, &node, &value, nullptr, nullptr, nullptr) != 0) return;
  while (node) {
    int64_t integer = 0;
    double real = 0;
    int kind = 0;
    value = nullptr;
    if (cft_GetEx(config, nullptr, &node, &value, &integer, &real, &kind) != 0) return;
    const char *k = cft_GetKey(config, node);
    if (kind == CFT_NODE_STRING && value && k && std::strcmp(k, key) == 0 && visit(value)) return;
    node = cft_EnumNext(config, node);
  }
}

// Attaches the library or static table of [rec]; false when none could be attached or the
// joined file name would be too long.
bool attach(ExecuteObject *pEo, ModuleRecord *rec, const char *extension) {
  const char *name = rec->ModuleName;
  if (isPath(name)) {
    rec->ModuleHandle = dynlolib_LoadLibrary(name);
    return rec->ModuleHandle != nullptr;
  }
  for (const StaticModuleEntry *e = StaticallyLinkedModules; e && e->ModuleName; ++e) {
    if (e->FunctionTable && std::strcmp(e->ModuleName, name) == 0) {
      rec->ModuleHandle = const_cast<StaticModuleFunction *>(e->FunctionTable);
      rec->ModuleStatic = 1;
      return true;
    }
  }
  // Directory, name and extension are joined as they are: the loader gets one file name, which
  // no shell ever sees.
  const size_t nameLen = std::strlen(name);
  const size_t extLen = std::strlen(extension);
  bool tooLong = false;
  walkRepeated(pEo->Configuration, "module", [&](const char *dir) {
    const size_t dirLen = std::strlen(dir);
    if (dirLen + nameLen + extLen > kMaxModulePath) {
      tooLong = true;
      return true;
    }
    char path[kMaxModulePath + 1];
    std::memcpy(path, dir, dirLen);
    std::memcpy(path + dirLen, name, nameLen);
    std::memcpy(path + dirLen + nameLen, extension, extLen + 1);
    rec->ModuleHandle = dynlolib_LoadLibrary(path);
    return rec->ModuleHandle != nullptr;
  });
  return !tooLong && rec->ModuleHandle;
}

void unlinkRecord(ExecuteObject *pEo, ModuleRecord *rec) {
  for (ModuleRecord **link = listHead(pEo); *link; link = &(*link)->NextModule) {
    if (*link == rec) {
      *link = rec->NextModule;
      return;
    }
  }
}

void freeRecord(ExecuteObject *pEo, ModuleRecord *rec) {
  alloc_Free(rec->ModuleName, pEo->Segment);
  alloc_Free(rec, pEo->Segment);
}

template <typename Fn>
Fn entry(ModuleRecord *rec, const char *name) {
  return reinterpret_cast<Fn>(modu_GetModuleFunctionByName(rec, name));
}

// Steps shared by unloading one module and all of them, for a record with a library or table:
// "finimodu", then release, keep in the keeper, or shut down. The record stays linked. 0 or 1.
int finishModule(ExecuteObject *pEo, ModuleRecord *rec) {
  if (auto fini = entry<modu_FinishFunction>(rec, "finimodu")) fini(support(pEo), &rec->ModulePointer, nullptr, nullptr);
  auto keep = entry<modu_KeepFunction>(rec, "keepmodu");
  if (!keep || (keep() != 0 && !rec->ModuleStatic)) {
    if (!rec->ModuleStatic) dynlolib_FreeLibrary(rec->ModuleHandle);
    rec->ModuleHandle = nullptr;
    return 0;
  }
  ExecuteObject *keeper = pEo->ModuleKeeper;
  if (keeper) {
    thread_LockMutex(&keeper->KeeperMutex);
    auto *copy = static_cast<ModuleRecord *>(alloc_Alloc(sizeof(ModuleRecord), keeper->Segment));
    char *name = copy ? copyText(rec->ModuleName, keeper->Segment) : nullptr;
    if (!name) {
      if (copy) alloc_Free(copy, keeper->Segment);
      thread_UnlockMutex(&keeper->KeeperMutex);
      return OV_ERR_NO_MEMORY;
    }
    *copy = *rec;
    copy->ModuleName = name;
    copy->ModuleActive = 0;
    copy->NextModule = static_cast<ModuleRecord *>(keeper->ModuleList);
    keeper->ModuleList = copy;
    thread_UnlockMutex(&keeper->KeeperMutex);
  } else if (modu_ShutdownModule(pEo, rec) == 0 && !rec->ModuleStatic) {
    dynlolib_FreeLibrary(rec->ModuleHandle);
  }
  rec->ModuleHandle = nullptr;
  return 0;
}

} // namespace

extern "C" {

OV_API const StaticModuleEntry *StaticallyLinkedModules = kNoStaticModules;

OV_API int modu_Init(ExecuteObject *pEo, int iForce) noexcept {
  if (!pEo) return OV_ERR_NO_MEMORY;
  if (pEo->SupportTable && !iForce) return 0;
  if (!pEo->SupportTable) {
    void *table = alloc_Alloc(sizeof(SupportTable), pEo->Segment);
    if (!table) return OV_ERR_NO_MEMORY;
    pEo->SupportTable = table;
  }
  if (!pEo->InheritedSupportTable) pEo->InheritedSupportTable = pEo->SupportTable;
  SupportTable *st = support(pEo);
  SlotFunction slots[SUPPORT_SLOT_COUNT] = {};
  modu_FillSupportSlots(slots);
  st->Slots[0].Object = pEo;
  for (int i = 1; i < SUPPORT_SLOT_COUNT; ++i) st->Slots[i].Function = slots[i];
  return 0;
}

OV_API int modu_LoadModule(ExecuteObject *pEo, const char *pszModule, ModuleRecord ***pppModule) noexcept {
  if (!pEo || !pszModule) return OV_ERR_MODULE_CANNOT_LOAD;
  const char *extension = pEo->Configuration ? cft_GetString(pEo->Configuration, "dll") : nullptr;
  if (!extension) extension = ".so";

  ModuleRecord **link = listHead(pEo);
  while (*link && std::strcmp((*link)->ModuleName, pszModule) != 0) link = &(*link)->NextModule;
  if (pppModule) *pppModule = link;
  // A module that refused its version or failed its boot is never booted again; its functions
  // are not handed out either, since it never set itself up.
  if (*link) return (*link)->ModuleLoadError;

  if (int err = modu_Init(pEo, 0)) return err;
  auto *rec = static_cast<ModuleRecord *>(alloc_Alloc(sizeof(ModuleRecord), pEo->Segment));
  if (!rec) return OV_ERR_NO_MEMORY;
  std::memset(static_cast<void *>(rec), 0, sizeof *rec);
  if (!(rec->ModuleName = copyText(pszModule, pEo->Segment))) {
    alloc_Free(rec, pEo->Segment);
    return OV_ERR_NO_MEMORY;
  }
  *link = rec;

  if (!attach(pEo, rec, extension)) {
    *link = nullptr;
    freeRecord(pEo, rec);
    return OV_ERR_MODULE_CANNOT_LOAD;
  }

  if (auto vers = entry<modu_VersionFunction>(rec, "versmodu")) {
    rec->ModuleActive = 1;
    const int wanted = vers(MODULE_INTERFACE_VERSION, pEo->VersionInfo.Variation, &rec->ModulePointer);
    rec->ModuleActive = 0;
    if (wanted == 0) return rec->ModuleLoadError = OV_ERR_MODULE_INIT;
    if (wanted != MODULE_INTERFACE_VERSION) {
      if (GlobalDebugDisplayFlag)
        std::fprintf(stderr, "The module requests the interface version %d\nThe interpreter supports the interface version %d\n",
                     wanted, MODULE_INTERFACE_VERSION);
      return rec->ModuleLoadError = OV_ERR_MODULE_VERSION;
    }
  }
  if (auto boot = entry<modu_BootFunction>(rec, "bootmodu")) {
    rec->ModuleActive = 1;
    const int result = boot(support(pEo), &rec->ModulePointer, nullptr, nullptr);
    rec->ModuleActive = 0;
    return rec->ModuleLoadError = result;
  }
  return 0;
}

OV_API int modu_GetFunctionByName(ExecuteObject *pEo, const char *pszModule, const char *pszFunction,
                                  void **ppFunction, ModuleRecord ***pppModule) noexcept {
  if (!ppFunction) return OV_ERR_NO_MEMORY;
  *ppFunction = nullptr;
  if (int err = modu_Init(pEo, 0)) return err;
  ModuleRecord **link = nullptr;
  if (int err = modu_LoadModule(pEo, pszModule, &link)) return err;
  if (pppModule) *pppModule = link;
  ModuleRecord *rec = *link;
  if (!pszFunction) return 0;
  if ((*ppFunction = modu_GetModuleFunctionByName(rec, pszFunction))) return 0;
  if (auto automodu = entry<modu_AutoFunction>(rec, "automodu"))
    return automodu(support(pEo), &rec->ModulePointer, pszFunction, ppFunction);
  return 0;
}

OV_API void *modu_GetModuleFunctionByName(ModuleRecord *pModule, const char *pszFunction) noexcept {
  if (!pModule || !pModule->ModuleHandle || !pszFunction) return nullptr;
  if (pModule->ModuleStatic)
    return modu_GetStaticFunctionByName(static_cast<const StaticModuleFunction *>(pModule->ModuleHandle), pszFunction);
  return dynlolib_GetFunctionByName(pModule->ModuleHandle, pszFunction);
}

OV_API void *modu_GetStaticFunctionByName(const StaticModuleFunction *pTable, const char *pszFunction) noexcept {
  if (!pTable || !pszFunction) return nullptr;
  for (; pTable->FunctionName; ++pTable)
    if (std::strcmp(pTable->FunctionName, pszFunction) == 0) return pTable->Function;
  return nullptr;
}

OV_API int modu_ShutdownModule(ExecuteObject *pEo, ModuleRecord *pModule) noexcept {
  if (!pEo || !pModule) return 0;
  auto shut = entry<modu_ShutdownFunction>(pModule, "shutmodu");
  return shut ? shut(support(pEo), nullptr, nullptr, nullptr) : 0;
}

OV_API int modu_UnloadModule(ExecuteObject *pEo, const char *pszModule) noexcept {
  if (!pEo || !pszModule) return OV_ERR_MODULE_NOT_LOADED;
  ModuleRecord *rec = *listHead(pEo);
  while (rec && std::strcmp(rec->ModuleName, pszModule) != 0) rec = rec->NextModule;
  if (!rec) return OV_ERR_MODULE_NOT_LOADED;
  if (rec->ModuleActive) return OV_ERR_MODULE_ACTIVE;
  if (rec->ModuleHandle) {
    if (int err = finishModule(pEo, rec)) return err;
  }
  unlinkRecord(pEo, rec);
  freeRecord(pEo, rec);
  return 0;
}

OV_API int modu_UnloadAllModules(ExecuteObject *pEo) noexcept {
  if (!pEo) return 0;
  bool active = false;
  ModuleRecord **link = listHead(pEo);
  while (ModuleRecord *rec = *link) {
    if (rec->ModuleActive) {
      active = true;
      link = &rec->NextModule;
      continue;
    }
    // A failed hand-over to the keeper leaves the library mapped; the record goes all the same.
    if (rec->ModuleHandle) finishModule(pEo, rec);
    *link = rec->NextModule;
    freeRecord(pEo, rec);
  }
  return active ? OV_ERR_MODULES_ACTIVE : 0;
}

OV_API int modu_Preload(ExecuteObject *pEo) noexcept {
  if (!pEo) return 0;
  int result = 0;
  walkRepeated(pEo->Configuration, "preload", [&](const char *name) {
    result = modu_LoadModule(pEo, name, nullptr);
    return result != 0;
  });
  return result;
}

} // extern "C"
