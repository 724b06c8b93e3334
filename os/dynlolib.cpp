// Dynamic libraries: thin wrappers over the system's loader, used by the module loader and the
// internal preprocessors.
#include "orvela/dynlolib.h"

#include <dlfcn.h>

#include <cstdio>
#include <new>
#include <string>

#include "orvela/config.h"

// Wraps dlopen(), dlclose() and dlsym() so that a null argument gives a failure result and never
// reaches the system's loader. The handle from a load serves the name lookups until it is freed.
void *dynlolib_LoadLibrary(const char *pszLibraryFile) noexcept try {
  if (pszLibraryFile == nullptr) return nullptr;
  std::string name(pszLibraryFile);
  // Works on a copy, so the caller's name stays as it was: "lib:sub\x.so" is opened as
  // "lib/sub/x.so".
  for (char &c : name)
    if (c == ':' || c == '\\') c = '/';
  void *library = dlopen(name.c_str(), RTLD_LAZY);
  if (library == nullptr && GlobalDebugDisplayFlag) {
    const char *reason = dlerror();
    std::fprintf(stderr, "dlopen failed.\n");
    std::fprintf(stderr, "dlerror message=%s\n", reason != nullptr ? reason : "");
  }
  return library;
} catch (const std::bad_alloc &) {
  return nullptr;
}

int dynlolib_FreeLibrary(void *pLibrary) noexcept {
  if (pLibrary == nullptr) return -1;
  return dlclose(pLibrary);
}

void *dynlolib_GetFunctionByName(void *pLibrary, const char *pszFunctionName) noexcept {
  if (pLibrary == nullptr || pszFunctionName == nullptr) return nullptr;
  return dlsym(pLibrary, pszFunctionName);
}
