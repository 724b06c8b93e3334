/* Input for check_noexcept.py --selftest: each line marked "offends" must be reported, and no
   other line. */
#include "orvela/ovapi.h"
#define DECLARE(name) extern "C" void name(void);
OV_BEGIN_DECLS
OV_API int plain(int a); /* offends */
OV_API int marked(int a) OV_NOEXCEPT;
OV_API int __attribute__((visibility("default"))) attributed(void); /* offends */
OV_API OvThing *(*pointer_variable)(int);
typedef int (*Callback)(void *);
static inline int helper(int a) { return a; }
struct Record { int (*fn)(int); };
extern const char *names[];
OV_API void thread_ExitThread(void);
OV_END_DECLS
extern "C" int single(const char *s = ")"); /* offends */
extern "C" int single_marked(void) noexcept;
extern "C" {
int defined(int a) { /* offends */
  if (a) { return helper(a); }
  return 0;
}
int defined_marked(int a) noexcept { return a; }
}
namespace inner { int cplusplus(int a); }
int cplusplus(int a);
