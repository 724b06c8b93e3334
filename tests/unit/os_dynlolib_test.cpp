// Dynamic libraries of the operating-system layer, using the system's math library.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "orvela/config.h"
#include "orvela/dynlolib.h"

// The driver owns the debug flag; this stands in for it when the test is linked without one.
extern "C" {
__attribute__((weak)) int GlobalDebugDisplayFlag = 0;
}

namespace fs = std::filesystem;

namespace {

struct DebugFlag {
  // The old value is saved before the body overwrites it, and the destructor puts it back at the
  // end of the scope even when an assertion returns early.
  explicit DebugFlag(int value) : saved(GlobalDebugDisplayFlag) { GlobalDebugDisplayFlag = value; }
  ~DebugFlag() { GlobalDebugDisplayFlag = saved; }
  int saved;
};

TEST(OsDynlolib, LoadLookUpAndFree) {
  void *lib = dynlolib_LoadLibrary("libm.so.6");
  ASSERT_NE(lib, nullptr);
  auto cosine = reinterpret_cast<double (*)(double)>(dynlolib_GetFunctionByName(lib, "cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(dynlolib_GetFunctionByName(lib, "no_such_function_orvela"), nullptr);
  EXPECT_EQ(dynlolib_FreeLibrary(lib), 0);
  // A null handle or a null name is turned down with a plain failure value.
  EXPECT_EQ(dynlolib_FreeLibrary(nullptr), -1);
  EXPECT_EQ(dynlolib_GetFunctionByName(nullptr, "cos"), nullptr);
  EXPECT_EQ(dynlolib_LoadLibrary(nullptr), nullptr);
}

TEST(OsDynlolib, ColonsAndBackslashesBecomeSlashes) {
  // mkdtemp writes the final name over the X characters, so the template must be a writable array.
  char tmpl[] = "/tmp/os_dl_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  fs::create_directories(dir + "/x/y");
  void *probe = dynlolib_LoadLibrary("libm.so.6");
  ASSERT_NE(probe, nullptr);
  // Find the real file of the math library through a symbol it defines.
  Dl_info info{};
  ASSERT_NE(dladdr(dynlolib_GetFunctionByName(probe, "cos"), &info), 0);
  // canonical resolves links to the real library file, so the new link works from its place in the
  // temporary directory. Each of the three names below must become this one path, ending in
  // /x/y/m.so.
  fs::create_symlink(fs::canonical(info.dli_fname), dir + "/x/y/m.so");
  for (const std::string &name : {dir + "/x:y:m.so", dir + "\\x\\y\\m.so", dir + "/x\\y:m.so"}) {
    SCOPED_TRACE(name);
    void *lib = dynlolib_LoadLibrary(name.c_str());
    ASSERT_NE(lib, nullptr);
    EXPECT_NE(dynlolib_GetFunctionByName(lib, "sin"), nullptr);
    dynlolib_FreeLibrary(lib);
  }
  dynlolib_FreeLibrary(probe);
  fs::remove_all(dir);
}

TEST(OsDynlolib, FailureIsExplainedOnlyUnderTheDebugFlag) {
  {
    DebugFlag off(0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(dynlolib_LoadLibrary("C:\\lib\\x.so"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  {
    DebugFlag on(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(dynlolib_LoadLibrary("C:\\lib\\x.so"), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("dlopen failed.\ndlerror message=", 0), 0u) << err;
    // The colon and both backslashes of C:\lib\x.so each become a slash, which leaves a doubled
    // slash after the C.
    EXPECT_NE(err.find("C//lib/x.so"), std::string::npos) << "the system was asked for the turned name: " << err;
    EXPECT_EQ(err.back(), '\n');
  }
}

}  // namespace
