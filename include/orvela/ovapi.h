/* Export and linkage macros shared by every public header of the interpreter. */
#ifndef ORVELA_OVAPI_H
#define ORVELA_OVAPI_H

#if defined(__GNUC__)
#define OV_API __attribute__((visibility("default")))
#else
#define OV_API
#endif

#ifdef __cplusplus
#define OV_BEGIN_DECLS extern "C" {
#define OV_END_DECLS }
#else
#define OV_BEGIN_DECLS
#define OV_END_DECLS
#endif

#endif
