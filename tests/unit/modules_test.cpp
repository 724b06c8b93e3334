// Extension module interface: the table layouts modules see, the loader with the C test modules
// (tests/c/modules, built as shared objects), the argument unpacker, handle arrays and the hooks.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "orvela/orvela.h"
#include "orvela/support.h"

namespace fs = std::filesystem;

// ---- layouts ----

#define SUPPORT_SLOT_ENTRY(slot, name) static_assert(SUPPORT_SLOT_##name == (slot), #name);
// The number is pasted into the enumerator's name, so a reserved entry n needs its own
// SUPPORT_SLOT_reserved<n> with the value n. Reserving a slot thus keeps the numbers after it
// fixed.
#define SUPPORT_SLOT_RESERVED(slot) static_assert(SUPPORT_SLOT_reserved##slot == (slot), "reserved");
#include "modules/support_slots.inc"
#undef SUPPORT_SLOT_ENTRY
#undef SUPPORT_SLOT_RESERVED

// Each slot is exactly one pointer wide, whether it is read as Object or as Function, so a slot
// number times the pointer size is its byte offset.
static_assert(sizeof(SupportSlot) == sizeof(void *));
// The table is a bare run of 183 pointers with no header or padding; with 8-byte pointers that
// makes 1464 bytes.
static_assert(sizeof(SupportTable) == 183 * sizeof(void *));
static_assert(sizeof(HookTable) == HOOK_SLOT_COUNT * sizeof(void *));
static_assert(HOOK_SLOT_COUNT == EXECUTE_HOOK_SLOTS);
// Turns a member's byte offset into its slot number, which works because the table consists of
// pointer-sized members. With 8-byte pointers BeforeCommandHook lies at byte 304, and 304 / 8 =
// 38.
constexpr size_t hookSlot(size_t offset) { return offset / sizeof(void *); }
static_assert(hookSlot(offsetof(HookTable, Reserved)) == 0);
// Only the slot and the name are used here; result, parameters and arguments are in the list
// because hooks.def passes the same five values to whatever OV_HOOK is defined as.
#define OV_HOOK(slot, result, name, parameters, arguments) \
  static_assert(hookSlot(offsetof(HookTable, hook_##name)) == (slot), #name);
// These slots also have a named constant, which has to agree with both the position in the table
// and the number in hooks.def.
#define OV_EXEC_HOOK(slot, type, field, constant) \
  static_assert(hookSlot(offsetof(HookTable, field)) == (slot) && (constant) == (slot), #field);
#include "orvela/hooks.def"
// Spot checks written out, so that a shifted table fails even if hooks.def numbers it anew.
static_assert(hookSlot(offsetof(HookTable, hook_file_access)) == 1);
static_assert(hookSlot(offsetof(HookTable, hook_closedir)) == 30);
static_assert(hookSlot(offsetof(HookTable, BeforeCommandHook)) == 38);
static_assert(hookSlot(offsetof(HookTable, FunctionExitHook)) == 41);
static_assert(hookSlot(offsetof(HookTable, hook_gethostname)) == 42);
static_assert(hookSlot(offsetof(HookTable, hook_CallOrvelaFunction)) == 52);
static_assert(hookSlot(offsetof(HookTable, hook_waitpid)) == 54);
// The offsets assume 8-byte pointers: three pointers fill bytes 0 to 23, the two flags take four
// bytes each at 24 and 28, and the link follows at 32 without padding.
static_assert(offsetof(ModuleRecord, ModuleName) == 0);
static_assert(offsetof(ModuleRecord, ModuleHandle) == 8);
static_assert(offsetof(ModuleRecord, ModulePointer) == 16);
static_assert(offsetof(ModuleRecord, ModuleActive) == 24);
static_assert(offsetof(ModuleRecord, ModuleStatic) == 28);
static_assert(offsetof(ModuleRecord, NextModule) == 32);
static_assert(offsetof(HandleArray, HandleCapacity) == 0);
static_assert(offsetof(HandleArray, HandleMutex) == 8);
// Raising the version also means changing the message expected by the debug flag test below, which
// spells out the number 11.
static_assert(MODULE_INTERFACE_VERSION == 11);

namespace {

// The path carries no final slash. Module directories are joined to names as plain text, so the
// tests append "/" themselves where they need one.
const std::string kModuleDir = ORVELA_TESTMOD_DIR;

// A run as far as modules need one: a segment, variable memory, the hook table and optionally a
// configuration compiled from text.
class ModuleRun {
 public:
  // The steps are checked with EXPECT because the ASSERT macros return from the enclosing
  // function, which a constructor does not allow. A failed step is reported and the set-up goes
  // on.
  explicit ModuleRun(const std::string &configText = "") {
    // The zeroed memory matters: ModuleList, ModuleKeeper and Configuration must start out null,
    // as the list walks below and the loader tests take an unset field to be empty.
    eo_ = static_cast<ExecuteObject *>(std::calloc(1, sizeof(ExecuteObject)));
    eo_->AllocFunction = std::malloc;
    eo_->FreeFunction = std::free;
    eo_->Segment = alloc_InitSegment(std::malloc, std::free);
    build_MagicCode(&eo_->VersionInfo);
    mem_.AllocFunction = std::malloc;
    mem_.FreeFunction = std::free;
    mem_.MaxDereference = MEMORY_DEFAULT_MAXDEREF;
    EXPECT_EQ(memory_InitStructure(&mem_), 0);
    EXPECT_EQ(memory_RegisterTypes(&mem_), 0);
    eo_->Memory = &mem_;
    // Memory and OpMortals point at members of this very object, so it must stay at its address
    // for as long as eo_ is in use.
    eo_->OpMortals = &mortals_;
    EXPECT_EQ(hook_Init(eo_, &eo_->HookTable), 0);
    // The configuration is initialised even when there is no text, so that the destructor can drop
    // it in either case. eo_->Configuration stays null without text.
    cft_init(&config_, nullptr, nullptr, nullptr);
    if (!configText.empty()) {
      // The process id keeps test processes running side by side apart. Within one process the
      // name can be used again, since the file is removed before the constructor ends.
      const fs::path text = fs::temp_directory_path() / ("orvela_modules_" + std::to_string(::getpid()) + ".txt");
      // The stream is a temporary that is destroyed at the end of the statement, so the text is
      // flushed and closed before cft_ReadTextConfig opens the file.
      std::ofstream(text) << configText;
      EXPECT_EQ(cft_ReadTextConfig(&config_, text.c_str()), 0);
      fs::remove(text);
      eo_->Configuration = &config_;
    }
  }
  ~ModuleRun() {
    // Unloading comes first because the modules' closing functions run during it, while memory,
    // segments and configuration still exist. Mortals are released next, before the segment of the
    // variable memory is finished, and eo_ itself goes last.
    modu_UnloadAllModules(eo_);
    memory_ReleaseMortals(&mem_, &mortals_);
    alloc_FinishSegment(mem_.Segment);
    alloc_FinishSegment(eo_->Segment);
    cft_DropConfig(&config_);
    std::free(eo_);
  }
  // A copy would free eo_ twice, and its eo_->Memory would still point into the first object.
  ModuleRun(const ModuleRun &) = delete;
  ModuleRun &operator=(const ModuleRun &) = delete;

  ExecuteObject *eo() { return eo_; }
  MemoryObject *mem() { return &mem_; }
  // Meant to be used after modu_Init, which the tests call before they read any slot.
  SupportTable *st() { return static_cast<SupportTable *>(eo_->SupportTable); }
  // The names come in list order, which the tests below compare with the order of loading.
  std::vector<std::string> modules() {
    std::vector<std::string> names;
    for (auto *r = static_cast<ModuleRecord *>(eo_->ModuleList); r; r = r->NextModule) names.push_back(r->ModuleName);
    return names;
  }
  // The name must match exactly as it was given to the loader: a module loaded by path is
  // registered under the whole path, not under its base name.
  ModuleRecord *record(const std::string &name) {
    for (auto *r = static_cast<ModuleRecord *>(eo_->ModuleList); r; r = r->NextModule)
      if (name == r->ModuleName) return r;
    return nullptr;
  }

  // Argument arrays 1..n of longs, strings (constant text) or undef (none).
  Variable *args(std::initializer_list<const char *> texts) {
    // The argument numbers start at 1 but Elements is indexed from 0, so argument 1 is
    // Elements[0].
    Variable *a = memory_NewArray(&mem_, 1, static_cast<int64_t>(texts.size()));
    int64_t i = 0;
    for (const char *t : texts) {
      Variable *v = nullptr;
      if (t) {
        // Every given text becomes a string variable, even "12" or "2.5"; turning it into a number
        // is left to the unpacker under test. The length comes from strlen, so a text with a zero
        // byte has to be patched in afterwards.
        v = memory_NewString(&mem_, std::strlen(t));
        std::memcpy(v->Value.Bytes, t, std::strlen(t));
      }
      a->Value.Elements[i++] = v;
    }
    return a;
  }

 private:
  ExecuteObject *eo_;
  MemoryObject mem_{};
  MortalList mortals_ = nullptr;
  CompiledConfig config_;
};

// The test modules report what happens to them in an environment variable, each event followed by
// a space. The environment belongs to the process, so the record can still be read after a library
// has been released, which data inside the library could not.
std::string events() {
  const char *e = std::getenv("OVTEST_EVENTS");
  return e ? e : "";
}

class ModulesTest : public ::testing::Test {
 protected:
  // The variable outlives a test within the same process, so events of an earlier test would
  // otherwise precede those of the next.
  void SetUp() override { unsetenv("OVTEST_EVENTS"); }
};

// ---- the support table ----

TEST_F(ModulesTest, SupportTableIsFilledOnceUnlessForced) {
  ModuleRun run;
  ExecuteObject *eo = run.eo();
  ASSERT_EQ(modu_Init(eo, 0), 0);
  SupportTable *st = run.st();
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(eo->InheritedSupportTable, st);
  // Slot 0 is the one that holds an object, the run's own ExecuteObject; the slots checked after
  // it hold functions.
  EXPECT_EQ(st->Slots[0].Object, eo);
  EXPECT_EQ(SUPPORT_FUNCTION(st, alloc_Alloc), &alloc_Alloc);
  EXPECT_EQ(SUPPORT_FUNCTION(st, basext_GetArgsF), &basext_GetArgsF);
  EXPECT_EQ(SUPPORT_FUNCTION(st, alloc_FinishSegment), &alloc_FinishSegment);
  EXPECT_EQ(SUPPORT_FUNCTION(st, modu_LoadModule), &modu_LoadModule);
  for (int slot = 42; slot <= 44; ++slot) EXPECT_EQ(st->Slots[slot].Function, nullptr) << slot;

  // The cleared slot is a marker. If it is still null after the second modu_Init, the existing
  // table was left alone; the forced call then fills the same table in place, which the check
  // through the old pointer st shows.
  st->Slots[1].Function = nullptr;
  ASSERT_EQ(modu_Init(eo, 0), 0);
  EXPECT_EQ(run.st(), st);
  EXPECT_EQ(st->Slots[1].Function, nullptr);
  ASSERT_EQ(modu_Init(eo, 1), 0);
  EXPECT_EQ(SUPPORT_FUNCTION(st, alloc_Alloc), &alloc_Alloc);
}

// ---- loading ----

TEST_F(ModulesTest, ModuleByPathLoadsOnceAndUnloadsAtTheEnd) {
  ModuleRun run;
  const std::string path = kModuleDir + "/ovtestmod.so";
  ASSERT_EQ(modu_LoadModule(run.eo(), path.c_str(), nullptr), 0);
  EXPECT_EQ(events(), "ovtestmod:boot ");
  // The caller gets the address of the pointer that leads to the record, not the record itself,
  // hence the double indirection.
  ModuleRecord **link = nullptr;
  ASSERT_EQ(modu_LoadModule(run.eo(), path.c_str(), &link), 0);
  // An unchanged event text shows that the second load found the record by its name and did not
  // boot the module again.
  EXPECT_EQ(events(), "ovtestmod:boot ");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(std::string((*link)->ModuleName), path);
  EXPECT_NE((*link)->ModulePointer, nullptr);
  EXPECT_EQ((*link)->ModuleStatic, 0);
  // The destructor will unload once more and then meets an empty list, so an explicit unload
  // beforehand does no harm.
  EXPECT_EQ(modu_UnloadAllModules(run.eo()), 0);
  EXPECT_EQ(events(), "ovtestmod:boot ovtestmod:fini ");
  EXPECT_TRUE(run.modules().empty());
}

TEST_F(ModulesTest, ErrorsOfLoading) {
  ModuleRun run("module \"" + kModuleDir + "/\"\n");
  ExecuteObject *eo = run.eo();
  // A name that is found in no module directory and a path that does not exist give the same
  // error.
  EXPECT_EQ(modu_LoadModule(eo, "nosuchmodule", nullptr), 16);
  EXPECT_EQ(modu_LoadModule(eo, "/nonexistent/ovtestmod.so", nullptr), 16);
  EXPECT_TRUE(run.modules().empty()) << "a module that could not be attached leaves no record";
  // versmodu answering 10 asks for another interface; 0 means it failed.
  EXPECT_EQ(modu_LoadModule(eo, "ovtestold", nullptr), 19);
  EXPECT_EQ(modu_LoadModule(eo, "ovtestzero", nullptr), 18);
  EXPECT_EQ(run.modules(), (std::vector<std::string>{"ovtestold", "ovtestzero"}));
  // Refused modules stay registered and refuse again, without another version check or boot.
  void *f = &f;
  // f starts out as its own address, so the null checked next proves that the failing call wrote
  // the result and did not just leave it alone.
  EXPECT_EQ(modu_GetFunctionByName(eo, "ovtestold", "tm_add", &f, nullptr), 19);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(events(), "");
}

TEST_F(ModulesTest, DirectoriesAreTriedInOrderAndAPathTooLongFailsTheLoad) {
  {
    // The first directory does not exist and another key stands between the two module lines; the
    // search has to pass over both and reach the second directory.
    ModuleRun run("module \"/nonexistent/a/\"\nmaxstep 10\nmodule \"" + kModuleDir + "/\"\n");
    EXPECT_EQ(modu_LoadModule(run.eo(), "ovtestmod", nullptr), 0);
    ASSERT_NE(run.record("ovtestmod"), nullptr);
  }
  {
    // "ovtestmod.so" has 12 characters, so dir has 1024 - 12 + 1 = 1013. With the two slashes and
    // the file name the path comes to 1027 characters. The load ends there with 16, although the
    // next directory does hold the module.
    const std::string dir(1024 - std::strlen("ovtestmod.so") + 1, 'd');
    ModuleRun run("module \"/" + dir + "/\"\nmodule \"" + kModuleDir + "/\"\n");
    EXPECT_EQ(modu_LoadModule(run.eo(), "ovtestmod", nullptr), 16);
    EXPECT_TRUE(run.modules().empty());
  }
  {
    // The directory entry ends in the start of a file name: ".../ov", "testmod" and ".so" give
    // ".../ovtestmod.so". No separator is put in between.
    ModuleRun run("dll \".so\"\nmodule \"" + kModuleDir + "/ov\"\n");
    EXPECT_EQ(modu_LoadModule(run.eo(), "testmod", nullptr), 0) << "directory, name and extension are joined as they are";
  }
}

TEST_F(ModulesTest, FunctionsResolveByExportOrThroughAutomodu) {
  ModuleRun run("module \"" + kModuleDir + "/\"\n");
  void *add = nullptr, *alias = nullptr, *missing = &missing;
  ModuleRecord **link = nullptr;
  // Nothing was loaded beforehand, so the lookup itself loads and boots the module. The later
  // lookups reuse it, which is why a single boot is expected at the end.
  ASSERT_EQ(modu_GetFunctionByName(run.eo(), "ovtestmod", "tm_add", &add, &link), 0);
  EXPECT_NE(add, nullptr);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(std::string((*link)->ModuleName), "ovtestmod");
  EXPECT_EQ(modu_GetFunctionByName(run.eo(), "ovtestmod", "tm_alias", &alias, nullptr), 0);
  EXPECT_EQ(alias, add);
  // A missing function is no error by return code: the call gives 0 and a null pointer, so callers
  // have to test the pointer as well. The variable started out non-null to make this visible.
  EXPECT_EQ(modu_GetFunctionByName(run.eo(), "ovtestmod", "tm_nothere", &missing, nullptr), 0);
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(events(), "ovtestmod:boot ");
}

TEST_F(ModulesTest, PreloadLoadsEachModuleOnceInConfigurationOrder) {
  // ovtestkeep is listed twice; the second entry finds it loaded and adds neither a record nor a
  // boot.
  ModuleRun run("module \"" + kModuleDir + "/\"\npreload \"ovtestkeep\"\npreload \"ovtestmod\"\npreload \"ovtestkeep\"\n");
  EXPECT_EQ(modu_Preload(run.eo()), 0);
  EXPECT_EQ(run.modules(), (std::vector<std::string>{"ovtestkeep", "ovtestmod"}));
  EXPECT_EQ(events(), "ovtestkeep:boot ovtestmod:boot ");
  // Preloading stops at the first failure and returns its code. The refused ovtestold keeps its
  // record, while ovtestkeep, which comes after it, is not reached.
  ModuleRun bad("module \"" + kModuleDir + "/\"\npreload \"ovtestmod\"\npreload \"ovtestold\"\npreload \"ovtestkeep\"\n");
  EXPECT_EQ(modu_Preload(bad.eo()), 19);
  EXPECT_EQ(bad.modules(), (std::vector<std::string>{"ovtestmod", "ovtestold"}));
}

TEST_F(ModulesTest, UnloadingRespectsActiveModules) {
  ModuleRun run("module \"" + kModuleDir + "/\"\n");
  ExecuteObject *eo = run.eo();
  EXPECT_EQ(modu_UnloadModule(eo, "ovtestmod"), 13);
  ASSERT_EQ(modu_LoadModule(eo, "ovtestmod", nullptr), 0);
  ASSERT_EQ(modu_LoadModule(eo, "ovtestkeep", nullptr), 0);
  ModuleRecord *rec = run.record("ovtestmod");
  // Setting the count by hand marks the module as in use. Unloading it alone then gives 15, while
  // unloading all gives 14 but still removes the idle modules.
  rec->ModuleActive = 1;
  EXPECT_EQ(modu_UnloadModule(eo, "ovtestmod"), 15);
  EXPECT_EQ(modu_UnloadAllModules(eo), 14);
  EXPECT_EQ(run.modules(), (std::vector<std::string>{"ovtestmod"}));
  // Without a keeper, the module that asked to be kept is shut down.
  EXPECT_EQ(events(), "ovtestmod:boot ovtestkeep:boot ovtestkeep:fini ovtestkeep:keep ovtestkeep:shut ");
  // The count has to return to zero before the end of the test too, as the destructor's unload
  // would otherwise leave this module loaded.
  rec->ModuleActive = 0;
  EXPECT_EQ(modu_UnloadModule(eo, "ovtestmod"), 0);
  EXPECT_TRUE(run.modules().empty());
  EXPECT_EQ(modu_UnloadModule(eo, "ovtestmod"), 13);
}

TEST_F(ModulesTest, AKeptModuleMovesToTheKeeper) {
  // The keeper is declared outside the inner block so that it outlives the run that hands its
  // module over.
  ModuleRun keeperRun;
  ExecuteObject *keeper = keeperRun.eo();
  keeper->ModuleKeeper = keeper;
  // The mutex must be ready before the inner run unloads its modules, and it is finished only
  // after the kept module is gone.
  ASSERT_EQ(thread_InitMutex(&keeper->KeeperMutex), 0);
  void *handle = nullptr;
  {
    ModuleRun run("module \"" + kModuleDir + "/\"\n");
    run.eo()->ModuleKeeper = keeper;
    ASSERT_EQ(modu_LoadModule(run.eo(), "ovtestkeep", nullptr), 0);
    ASSERT_EQ(modu_LoadModule(run.eo(), "ovtestmod", nullptr), 0);
    EXPECT_EQ(modu_UnloadAllModules(run.eo()), 0);
    EXPECT_TRUE(run.modules().empty());
  }
  // The inner run and its segments no longer exist here, so the keeper's record and its name must
  // not lie in memory of that run.
  EXPECT_EQ(keeperRun.modules(), (std::vector<std::string>{"ovtestkeep"}));
  // No "shut" event follows "keep", unlike in the test without a keeper: the keeper has taken the
  // module over and it is still in service. ovtestmod did not ask to be kept and gets only its
  // "fini".
  EXPECT_EQ(events(), "ovtestkeep:boot ovtestmod:boot ovtestkeep:fini ovtestkeep:keep ovtestmod:fini ");
  ModuleRecord *kept = keeperRun.record("ovtestkeep");
  ASSERT_NE(kept, nullptr);
  handle = kept->ModuleHandle;
  ASSERT_NE(handle, nullptr);
  EXPECT_NE(dynlolib_GetFunctionByName(handle, "tm_add"), nullptr) << "the library stays mapped";
  // What the process shutdown would do: shut the kept module down and release it.
  EXPECT_EQ(modu_ShutdownModule(keeper, kept), 0);
  // The library is released after the shutdown, because the module's shutdown code lies in it.
  dynlolib_FreeLibrary(handle);
  // The list is emptied by hand, or the destructor of keeperRun would go through a record whose
  // library has already been released.
  keeper->ModuleList = nullptr;
  thread_FinishMutex(&keeper->KeeperMutex);
}

// Only the address is compared in the test; the function is not called.
int staticFunction() { return 7; }

TEST_F(ModulesTest, StaticallyLinkedModulesAreFoundByName) {
  // Both tables end with an entry of null pointers, which takes the place of a count. Looking up
  // "g" runs into that end and gives null.
  static const StaticModuleFunction functions[] = {{"f", reinterpret_cast<void *>(&staticFunction)}, {nullptr, nullptr}};
  static const StaticModuleEntry table[] = {{"builtin", functions}, {nullptr, nullptr}};
  // The table is a global of the process, so the old value is put back for later tests. The inner
  // block makes sure that the run, whose destructor unloads modules, is gone before that.
  const StaticModuleEntry *saved = StaticallyLinkedModules;
  StaticallyLinkedModules = table;
  {
    ModuleRun run;
    void *f = nullptr;
    ASSERT_EQ(modu_GetFunctionByName(run.eo(), "builtin", "f", &f, nullptr), 0);
    EXPECT_EQ(f, reinterpret_cast<void *>(&staticFunction));
    EXPECT_EQ(run.record("builtin")->ModuleStatic, 1);
    EXPECT_EQ(modu_GetStaticFunctionByName(functions, "g"), nullptr);
    EXPECT_EQ(modu_UnloadModule(run.eo(), "builtin"), 0);
  }
  StaticallyLinkedModules = saved;
}

// ---- module function arguments ----

TEST_F(ModulesTest, GetArgsUnpacksByLetter) {
  ModuleRun run;
  ASSERT_EQ(modu_Init(run.eo(), 0), 0);
  SupportTable *st = run.st();
  void *segment = run.eo()->Segment;

  // The start value -1 makes a stored 0 distinguishable from a variable that was not touched.
  int64_t i = -1, l = -1;
  char *z = nullptr;
  // With no argument array at all, optional letters still set their targets: "i" gives 0 and "z" a
  // newly allocated empty string that the caller must free.
  EXPECT_EQ(basext_GetArgsF(st, nullptr, "[iz]", &i, &z), 0);
  EXPECT_EQ(i, 0);
  ASSERT_NE(z, nullptr);
  EXPECT_STREQ(z, "");
  alloc_Free(z, segment);
  // Outside the brackets the same letter is mandatory, and the missing argument is error 53.
  EXPECT_EQ(basext_GetArgsF(st, nullptr, "i", &i), 53);

  Variable *a = run.args({"12", "xxx", nullptr, "2.5"});
  std::memcpy(a->Value.Elements[1]->Value.Bytes, "a\0b", 3); // a string holding a zero byte
  char *s = nullptr;
  double r = 0;
  // Traced through the four arguments: "i" converts "12", "s" gives the bytes of the second, "l"
  // gives the length 3 of that string without using up an argument, "[*]" skips the undefined
  // third and "r" converts "2.5".
  EXPECT_EQ(basext_GetArgsF(st, a, "isl[*]r", &i, &s, &l, &r), 0);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(l, 3);
  EXPECT_EQ(std::memcmp(s, "a\0b", 3), 0);
  EXPECT_EQ(r, 2.5);
  // "*" skips the first argument. "z" gives a copy with a zero byte added, so four bytes are
  // compared for a string of three; "l" still reports 3.
  EXPECT_EQ(basext_GetArgsF(st, a, "*zl", &z, &l), 0);
  EXPECT_EQ(l, 3);
  EXPECT_EQ(std::memcmp(z, "a\0b\0", 4), 0);
  alloc_Free(z, segment);
  // The third argument is undefined: mandatory again after "]".
  char *z1 = nullptr, *z2 = nullptr;
  EXPECT_EQ(basext_GetArgsF(st, a, "z[z]z", &z1, &z2, &i), 53);
  // i still holds 12 from the call above, so the 0 shows that an undefined optional argument
  // resets the target.
  EXPECT_EQ(basext_GetArgsF(st, a, "**[i]", &i), 0);
  EXPECT_EQ(i, 0);

  // A number asked for as a string is converted without touching the argument.
  Variable *n = memory_NewLong(run.mem());
  n->Value.Long = 42;
  Variable *b = memory_NewArray(run.mem(), 1, 2);
  b->Value.Elements[0] = n;
  // The converted text is read by its length, 2 for "42", so the test does not rely on a closing
  // zero byte. The type check after it confirms that the argument is still a long.
  EXPECT_EQ(basext_GetArgsF(st, b, "sl", &s, &l), 0);
  EXPECT_EQ(std::string(s, static_cast<size_t>(l)), "42");
  EXPECT_EQ(n->Type, VTYPE_LONG);
  // A reference argument is followed to its variable.
  b->Value.Elements[1] = memory_NewRef(run.mem());
  ASSERT_EQ(memory_SetRef(run.mem(), &b->Value.Elements[1], &b->Value.Elements[0]), 0);
  EXPECT_EQ(basext_GetArgsF(st, b, "*i", &i), 0);
  EXPECT_EQ(i, 42);

  // "p": the pointer held in an 8-byte string; any other length is out of range.
  void *p = nullptr;
  Variable *c = run.args({"1234567", "12345678"});
  EXPECT_EQ(basext_GetArgsF(st, c, "p", &p), 8);
  EXPECT_EQ(basext_GetArgsF(st, c, "*p", &p), 0);
  void *expected = nullptr;
  std::memcpy(&expected, "12345678", 8);
  EXPECT_EQ(p, expected);
  // The array has two arguments and the format asks for a third, so the optional pointer is reset
  // to null.
  EXPECT_EQ(basext_GetArgsF(st, c, "**[p]", &p), 0);
  EXPECT_EQ(p, nullptr);

  // A reference that leads back to itself is a circular reference.
  Variable *d = memory_NewArray(run.mem(), 1, 1);
  // loop is the content of the very element it refers to, so following it comes back to loop each
  // time. The unpacker has to give up with error 12 instead of running on.
  Variable loop{};
  loop.Type = VTYPE_REF;
  loop.Value.Target = &d->Value.Elements[0];
  d->Value.Elements[0] = &loop;
  EXPECT_EQ(basext_GetArgsF(st, d, "i", &i), 12);
  // loop lives on the stack and was not allocated by the variable memory, so it must be taken out
  // before the array is released.
  d->Value.Elements[0] = nullptr;

  memory_ReleaseVariable(run.mem(), a);
  memory_ReleaseVariable(run.mem(), b);
  memory_ReleaseVariable(run.mem(), c);
  memory_ReleaseVariable(run.mem(), d);
}

// ---- handle arrays ----

TEST_F(ModulesTest, HandlesGrowByHundredAndReuseFreedSlots) {
  void *segment = alloc_InitSegment(std::malloc, std::free);
  HandleArray *handles = nullptr;
  int objects[150];
  // A null pointer cannot be stored and gives 0, the value that stands for no handle; real handles
  // start at 1.
  EXPECT_EQ(handle_GetHandle(&handles, segment, nullptr), 0u);
  EXPECT_EQ(handle_GetPointer(&handles, 1), nullptr);
  // Slot 0 stays unused, so a capacity of 100 has room for the handles 1 to 99. The next object is
  // the one that makes the array grow to 200.
  for (uint64_t i = 1; i <= 99; ++i) ASSERT_EQ(handle_GetHandle(&handles, segment, &objects[i]), i);
  EXPECT_EQ(handles->HandleCapacity, 100u);
  EXPECT_EQ(handle_GetHandle(&handles, segment, &objects[100]), 100u);
  EXPECT_EQ(handles->HandleCapacity, 200u);
  EXPECT_EQ(handle_GetPointer(&handles, 57), &objects[57]);
  EXPECT_EQ(handle_GetPointer(&handles, 100), &objects[100]);
  handle_FreeHandle(&handles, 57);
  EXPECT_EQ(handle_GetPointer(&handles, 57), nullptr);
  // Both the freed 57 and the slots from 101 on are open; the freed one is handed out first.
  EXPECT_EQ(handle_GetHandle(&handles, segment, &objects[0]), 57u);
  EXPECT_EQ(handle_GetPointer(&handles, 0), nullptr);
  // 200 equals the capacity and is the first index out of range. UINT64_MAX guards against a range
  // check that adds to the handle and wraps round.
  EXPECT_EQ(handle_GetPointer(&handles, 200), nullptr);
  EXPECT_EQ(handle_GetPointer(&handles, UINT64_MAX), nullptr);
  handle_FreeHandle(&handles, 5000); // ignored
  handle_DestroyHandleArray(&handles, segment);
  EXPECT_EQ(handles, nullptr);
  // The first call has set the pointer to null, and a second call on null must do nothing.
  handle_DestroyHandleArray(&handles, segment);
  alloc_FinishSegment(segment);
}

// ---- hooks ----

int readOnly(ExecuteObject *, const char *) { return HOOK_ACCESS_READ; }
// An answer without any access bit refuses reading as well as writing.
int nothing(ExecuteObject *, const char *) { return 0; }

TEST_F(ModulesTest, HooksPassThroughAndHonourTheAccessCheck) {
  ModuleRun run;
  ExecuteObject *eo = run.eo();
  HookTable *h = eo->HookTable;
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->hook_fopen, &hook_fopen);
  EXPECT_EQ(h->hook_CallOrvelaFunction, &hook_CallOrvelaFunction);
  // The execution hooks start out null, unlike the file and call hooks, which start with their
  // default functions.
  EXPECT_EQ(h->BeforeCommandHook, nullptr);
  EXPECT_EQ(h->hook_file_access(eo, "x"), 3);

  const fs::path dir = fs::temp_directory_path() / ("orvela_hooks_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The string is not const, since some hooks take a plain char pointer and data() gives one only
  // for a non-const string.
  std::string file = (dir / "f.txt").string();
  FILE *fp = h->hook_fopen(eo, file.c_str(), "w");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(h->hook_fwrite(eo, "hello", 1, 5, fp), 5);
  EXPECT_EQ(h->hook_fclose(eo, fp), 0);
  EXPECT_EQ(h->hook_size(eo, file.data()), 5);
  EXPECT_EQ(h->hook_fopen(eo, file.c_str(), "x"), nullptr) << "modes other than r, w and a are refused";

  // Replacing this one entry changes how the other hooks behave, because they ask the access check
  // through the table and do not call the default directly.
  h->hook_file_access = readOnly;
  EXPECT_EQ(h->hook_fopen(eo, file.c_str(), "w"), nullptr);
  EXPECT_EQ(h->hook_fopen(eo, file.c_str(), "a"), nullptr);
  fp = h->hook_fopen(eo, file.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(h->hook_fgetc(eo, fp), 'h');
  h->hook_fclose(eo, fp);
  // The size is still 5, so the refused "w" did not open and truncate the file before the check.
  EXPECT_EQ(h->hook_size(eo, file.data()), 5);

  // Each hook reports a refusal in its own way: null, -1, 0 or an error number such as 43 for the
  // owner. The file itself exists all the while, so "not there" can be the answer to a refused
  // question.
  h->hook_file_access = nothing;
  EXPECT_EQ(h->hook_fopen(eo, file.c_str(), "r"), nullptr);
  EXPECT_EQ(h->hook_size(eo, file.data()), -1);
  EXPECT_EQ(h->hook_time_modified(eo, file.data()), 0);
  EXPECT_EQ(h->hook_exists(eo, file.data()), 0);
  EXPECT_EQ(h->hook_isreg(eo, file.data()), 0);
  EXPECT_EQ(h->hook_remove(eo, file.data()), -1);
  EXPECT_EQ(h->hook_chown(eo, file.c_str(), "root"), 43);
  EXPECT_EQ(h->hook_SetCreateTime(eo, file.c_str(), 0), 45);
  EXPECT_EQ(h->hook_SetModifyTime(eo, file.c_str(), 0), 46);
  EXPECT_EQ(h->hook_SetAccessTime(eo, file.c_str(), 0), 47);
  std::string sub = (dir / "sub").string();
  EXPECT_EQ(h->hook_MakeDirectory(eo, sub.data()), -1);
  EXPECT_FALSE(fs::exists(sub));
  // The refused removal must have left the file on disk, not merely returned -1.
  EXPECT_TRUE(fs::exists(file));

  h->hook_file_access = hook_file_access;
  // True is -1 here, so a nonzero answer from hook_exists is no sign of failure.
  EXPECT_EQ(h->hook_exists(eo, file.data()), -1);
  EXPECT_EQ(h->hook_remove(eo, file.data()), 0);
  EXPECT_FALSE(fs::exists(file));
  fs::remove_all(dir);
}

// ---- declared functions across runs ----

void collect(char c, void *embed) { static_cast<std::string *>(embed)->push_back(c); }

// Makes [dir] with a compiled configuration conf.bin, whose module directory is that of the test
// modules, and the program prog.bas holding [source]; gives their paths.
void writeModuleProgram(const fs::path &dir, const std::string &source, std::string *bin, std::string *program) {
  fs::create_directories(dir);
  const std::string text = (dir / "conf.txt").string();
  *bin = (dir / "conf.bin").string();
  std::ofstream(text) << "module \"" << kModuleDir << "/\"\n";
  CompiledConfig c;
  cft_init(&c, nullptr, nullptr, nullptr);
  // A failed ASSERT leaves only this helper, so the callers wrap it in ASSERT_NO_FATAL_FAILURE to
  // stop as well.
  ASSERT_EQ(cft_ReadTextConfig(&c, text.c_str()), 0);
  // The configuration is written out compiled because orvela_LoadConfiguration is given this
  // binary form, not the text.
  ASSERT_EQ(cft_WriteConfig(&c, bin->c_str()), 0);
  cft_DropConfig(&c);
  *program = (dir / "prog.bas").string();
  std::ofstream(*program) << source;
}

TEST_F(ModulesTest, ASecondRunOfTheSameProgramResolvesItsFunctionsAfresh) {
  const fs::path dir = fs::temp_directory_path() / ("orvela_reruns_" + std::to_string(::getpid()));
  std::string bin, program;
  ASSERT_NO_FATAL_FAILURE(writeModuleProgram(dir,
                                             "declare sub add alias \"tm_add\" lib \"ovtestmod\"\n"
                                             "declare command counted alias \"tm_command\" lib \"ovtestmod\"\n"
                                             "print add(40, 2), counted(5), \"\\n\"\n",
                                             &bin, &program));

  OvProgram *p = orvela_new(std::malloc, std::free);
  ASSERT_NE(p, nullptr);
  std::string out;
  orvela_SetStdout(p, collect);
  // The pointer reaches collect as its second argument, which is how the output ends up in out.
  orvela_SetEmbedPointer(p, &out);
  ASSERT_EQ(orvela_LoadConfiguration(p, bin.c_str()), 0);
  ASSERT_EQ(orvela_SetFileName(p, program.c_str()), 0);
  ASSERT_EQ(orvela_LoadSourceProgram(p), 0);
  EXPECT_EQ(orvela_Run(p, ""), 0);
  EXPECT_EQ(orvela_Run(p, ""), 0);
  // In each line add(40, 2) prints 42 and counted(5) prints 105. The second run gives the same
  // line as the first.
  EXPECT_EQ(out, "42105\n42105\n");
  // The second run finished the first run's module and loaded and booted it again.
  EXPECT_EQ(events().rfind("ovtestmod:boot ovtestmod:fini ovtestmod:boot ", 0), 0u) << events();
  orvela_destroy(p);
  const std::string all = events();
  // Only the end of the record is compared: destroying the program must finish the module that the
  // second run loaded.
  EXPECT_EQ(all.substr(all.size() - std::strlen("ovtestmod:fini ")), "ovtestmod:fini ") << all;
  fs::remove_all(dir);
}

TEST_F(ModulesTest, AFailingModuleFunctionLeavesItsErrorText) {
  const fs::path dir = fs::temp_directory_path() / ("orvela_errtext_" + std::to_string(::getpid()));
  std::string bin, program;
  ASSERT_NO_FATAL_FAILURE(writeModuleProgram(
      dir, "declare sub fail alias \"tm_fail\" lib \"ovtestmod\"\nfail 5\nfail 0\nfail 140\n", &bin, &program));
  OvProgram *p = orvela_new(std::malloc, std::free);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(orvela_LoadConfiguration(p, bin.c_str()), 0);
  ASSERT_EQ(orvela_SetFileName(p, program.c_str()), 0);
  ASSERT_EQ(orvela_LoadSourceProgram(p), 0);
  // The program ends at "fail 5", and its code becomes the result of the run; the two calls after
  // it are not reached.
  EXPECT_EQ(orvela_Run(p, ""), 5);
  // The text belongs to the execution object, so it has to be read before orvela_destroy.
  ASSERT_NE(p->Execution->ModuleErrorText, nullptr);
  EXPECT_STREQ(p->Execution->ModuleErrorText, "test module failure 5");
  orvela_destroy(p);
  fs::remove_all(dir);
}

// ---- file names are joined, never interpreted ----

TEST_F(ModulesTest, ModuleDirectoriesAreTakenLiterally) {
  const fs::path base = fs::temp_directory_path() / ("orvela_literal_" + std::to_string(::getpid()));
  // The name is full of characters that a shell would act on. If it were passed through one, the
  // touch commands would create a file, which the checks at the end look for.
  const fs::path odd = base / "a dir;touch $(echo pwned) `x` *";
  fs::create_directories(odd);
  fs::create_symlink(kModuleDir + "/ovtestmod.so", odd / "ovtestmod.so");
  {
    ModuleRun run("module \"" + base.string() + "/;touch pwned;\"\nmodule \"" + odd.string() + "/\"\n");
    EXPECT_EQ(modu_LoadModule(run.eo(), "ovtestmod", nullptr), 0);
    // The name is looked up as a file name like any other and simply not found.
    EXPECT_EQ(modu_LoadModule(run.eo(), "$(touch pwned)", nullptr), 16);
  }
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(base / "pwned"));
  fs::remove_all(base);
}

TEST_F(ModulesTest, VersionRequestIsExplainedWithTheDebugFlag) {
  ModuleRun run("module \"" + kModuleDir + "/\"\n");
  const int saved = GlobalDebugDisplayFlag;
  GlobalDebugDisplayFlag = 1;
  testing::internal::CaptureStderr();
  const int result = modu_LoadModule(run.eo(), "ovtestold", nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  // The global flag is put back right after the load, before any check, so it does not carry over
  // into other tests.
  GlobalDebugDisplayFlag = saved;
  EXPECT_EQ(result, 19);
  EXPECT_NE(err.find("The module requests the interface version 10\nThe interpreter supports the interface version 11\n"),
            std::string::npos)
      << err;
}

TEST_F(ModulesTest, CallingABasicFunctionWithoutAStartNodeFails) {
  ModuleRun run;
  Variable *result = reinterpret_cast<Variable *>(&result);
  // Node 0 means there is no start node, giving error 97. result starts out non-null to show that
  // the failing call clears it.
  EXPECT_EQ(hook_CallOrvelaFunction(run.eo(), 0, nullptr, 0, &result), 97);
  EXPECT_EQ(result, nullptr);
}

} // namespace
