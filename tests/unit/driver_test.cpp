// The command-line driver's option scanner and argument joining, the version record and the
// search for a program appended to an executable.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "build/progfile_info.h"
#include "host/getoptt.h"
#include "orvela/orvela.h"
#include "orvela/version.h"

namespace {

static_assert(offsetof(VersionRecord, Signature) == 0);
static_assert(offsetof(VersionRecord, MajorVersion) == 8);
static_assert(offsetof(VersionRecord, MinorVersion) == 16);
static_assert(offsetof(VersionRecord, BuildNumber) == 40);
static_assert(offsetof(VersionRecord, MagicCode) == 48);
static_assert(offsetof(VersionRecord, Variation) == 56);
static_assert(offsetof(VersionRecord, Terminator) == 64);
static_assert(sizeof(VersionRecord) == 72);
static_assert(offsetof(OvData, Size) == 8 && offsetof(OvData, Value) == 16 && sizeof(OvData) == 24);
static_assert(offsetof(OvProgram, Segment) == 0 && offsetof(OvProgram, ReportFlags) == 24);
static_assert(offsetof(OvProgram, ReportFunction) == 88 && offsetof(OvProgram, Configuration) == 120);
static_assert(offsetof(OvProgram, Preprocessors) == 168);

// Scans [args] (argv[0] added) to the end and writes each result: the letter, "=arg" when an
// argument came with it, "?=arg" for non-option arguments, "!" for invalid ones.
std::string trace(std::vector<std::string> args, const char *options = "Dkdf:p:i:CEcnvebo:") {
  args.insert(args.begin(), "basic");
  std::vector<char *> argv;
  for (auto &a : args) argv.push_back(a.data());
  OptionScanner scan;
  std::string out;
  for (int guard = 0; guard < 50; guard++) {
    char *arg = reinterpret_cast<char *>(1);
    int c = getoptt(scan, static_cast<int>(argv.size()), argv.data(), options, &arg);
    if (!out.empty()) out += ' ';
    out += static_cast<char>(c);
    if (arg) out += std::string("=") + arg;
    if (c == GETOPTT_END) break;
  }
  return out;
}

TEST(Getoptt, ScansClustersArgumentsAndInvalidLetters) {
  struct Case {
    std::vector<std::string> args;
    const char *expected;
  } cases[] = {
      {{}, ":"},
      {{"-nv"}, "n v :"},
      {{"-ofile"}, "o=file :"},
      {{"-o", "-n"}, "o=-n :"},       // the next argument whatever it begins with
      {{"-nofile", "x"}, "n o=file ?=x :"},
      {{"-o"}, "! :"},                // argument missing at the end
      {{"-xn", "-n"}, "! n :"},       // the rest of the cluster is dropped after an invalid letter
      {{"-nx", "-n"}, "n ! n :"},
      {{"--x"}, "! :"},
      {{"-:", "-;"}, "! ! :"},
      {{"-"}, "?=- :"},
      {{"--"}, "?=-- :"},
      {{"prog.bas", "-n"}, "?=prog.bas n :"}, // the driver stops at the first "?"
      {{""}, "?= :"},
  };
  for (const auto &c : cases) EXPECT_EQ(trace(c.args), c.expected) << "args starting " << (c.args.empty() ? "" : c.args[0]);
}

TEST(Getoptt, AnArgumentTakingLetterAtTheEndOfAClusterTakesTheNextArgument) {
  EXPECT_EQ(trace({"-nf", "conf", "-d"}), "n f=conf d :");
  EXPECT_EQ(trace({"-fo"}, "f:o"), "f=o :");
}

// Joined into a buffer of [size] bytes, or of the joined length and its terminator when 0.
std::string join(std::vector<std::string> args, int first, size_t size = 0) {
  std::vector<char *> argv;
  for (auto &a : args) argv.push_back(a.data());
  if (!size) size = driver_JoinedLength(static_cast<int>(argv.size()), argv.data(), first) + 1;
  std::vector<char> buffer(size, 'X');
  driver_JoinArguments(static_cast<int>(argv.size()), argv.data(), first, buffer.data(), size);
  return buffer.data();
}

TEST(JoinArguments, JoinsEveryArgumentWithSingleSpaces) {
  EXPECT_EQ(join({"basic", "prog.bas", "a", "b"}, 2), "a b");
  EXPECT_EQ(join({"basic", "prog.bas"}, 2), "");
  EXPECT_EQ(join({"app", "-v", "", "x"}, 1), "-v  x");
  std::string w(100, 'w');
  EXPECT_EQ(join({"b", w, w, std::string(80, 'z')}, 1), w + " " + w + " " + std::string(80, 'z'));
  EXPECT_EQ(join({"b", std::string(4000, 'q')}, 1), std::string(4000, 'q'));
  EXPECT_EQ(join({"b", "abc", "def"}, 1, 5), "abc "); // never past the buffer
}

TEST(VersionRecord, MagicCodeFillsTheRecordThatLoadingAccepts) {
  VersionRecord v;
  std::memset(&v, 0xee, sizeof v);
  EXPECT_EQ(build_MagicCode(&v), 859009843ul);
  EXPECT_EQ(build_MagicCode(nullptr), 859009843ul);
  const auto *bytes = reinterpret_cast<const unsigned char *>(&v);
  const unsigned char expected[72] = {0x42, 0x41, 0x53, 0x1a, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                                      0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                                      '3',  's',  '3',  '3',  0, 0, 0, 0, 'U', 'b', 'u', 'n', 't', 'u', '6', '4',
                                      0,    0,    0,    0,    0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes, expected, 72), 0);
  EXPECT_EQ(build_CheckVersionRecord(bytes), 1);

  // Every field checked on load refuses a change; the magic value and the terminator do not.
  struct Change {
    size_t offset;
    bool accepted;
  } changes[] = {{0, false}, {8, false}, {16, false}, {24, false}, {32, false}, {40, false},
                 {48, true}, {56, false}, {63, false}, {64, true}};
  for (const auto &c : changes) {
    unsigned char copy[72];
    std::memcpy(copy, expected, 72);
    copy[c.offset] ^= 1;
    EXPECT_EQ(build_CheckVersionRecord(copy), c.accepted ? 1 : 0) << "offset " << c.offset;
  }
}

class ExeCodeOffset : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("exeoffset-" + std::to_string(::getpid()));
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string write(const std::string &name, const std::string &bytes) {
    auto p = dir / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
};

TEST_F(ExeCodeOffset, FindsTheTrailerAndItsOffset) {
  std::string body(1000, 'i');
  std::string trailer = std::string("ORVELLATRIX") + std::string("\xe8\x03\x00\x00\x00\x00\x00\x00", 8);
  std::string path = write("exe", body + std::string(50, 'p') + trailer);
  long offset = -1, end = -1;
  EXPECT_EQ(build_GetExeCodeOffset(path.data(), &offset, &end), 1);
  EXPECT_EQ(offset, 1000);
  EXPECT_EQ(end, 1049); // the last byte before the trailer
}

TEST_F(ExeCodeOffset, AnswersNoForFilesWithoutTrailer) {
  std::vector<std::string> paths = {
      write("plain", std::string(100, 'x')),
      write("short", "ORVELLATRIX"),                                  // shorter than the trailer
      write("almost", std::string(20, 'x') + "ORVELLATRIx" + std::string(8, '\0')),
      (dir / "missing").string(),
  };
  for (auto &p : paths) {
    long offset = -1, end = -1;
    EXPECT_EQ(build_GetExeCodeOffset(p.data(), &offset, &end), 0) << p;
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(end, 0);
  }
  long offset = -1, end = -1;
  EXPECT_EQ(build_GetExeCodeOffset(nullptr, &offset, &end), 0);
}

} // namespace
