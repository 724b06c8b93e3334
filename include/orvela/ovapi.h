/* Export and linkage macros shared by every public header of the interpreter. */
#ifndef ORVELA_OVAPI_H
#define ORVELA_OVAPI_H

#if defined(__GNUC__)
#define OV_API __attribute__((visibility("default")))
#else
#define OV_API
#endif

/* Marks a function that is in the engine library, for hosts linked with it, and deliberately not
   exported from basic: modules and preprocessors cannot reach it. */
#define OV_LINKED

#ifdef __cplusplus
#define OV_BEGIN_DECLS extern "C" {
#define OV_END_DECLS }
#else
#define OV_BEGIN_DECLS
#define OV_END_DECLS
#endif

/* C++ callers see the engine's C functions as non-throwing. */
#ifndef OV_NOEXCEPT
#ifdef __cplusplus
#define OV_NOEXCEPT noexcept
#else
#define OV_NOEXCEPT
#endif
#endif

#endif
