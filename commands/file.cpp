// Numbered files: OPEN of files and TCP connections under the numbers 1 to 512, CLOSE, reading
// lines and bytes, EOF, PRINT #, positioning, truncating, locking, LOC, LOF and FREEFILE. The
// file table of a run hangs on the CommandData slot of OPEN; its finish function closes every
// entry that is still open when the run ends.
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <unistd.h>

#include "commands/fileio_hooks.h"
#include "commands/fileio_support.h"
#include "orvela/report.h"

using namespace fileio;
namespace fh = fileio_hook;

namespace {

constexpr int kFileCount = 512;
constexpr int kSlot = CMD_OPEN - VOCAB_OPCODE_FIRST;
constexpr size_t kLineStep = 256;
constexpr size_t kInputStep = 4096;

// One file number. FileStream holds the stream, or for a socket entry the descriptor.
struct FileEntry {
  void *FileStream;
  int64_t RecordLength;
  char FileKind; // 0 free, 'i', 'o', 'a', 'r', 'b', 's'
  int32_t SocketEnd;
};

FILE *streamOf(const FileEntry &e) { return static_cast<FILE *>(e.FileStream); }
int socketOf(const FileEntry &e) { return static_cast<int>(reinterpret_cast<intptr_t>(e.FileStream)); }
bool isSocket(const FileEntry &e) { return e.FileKind == 's'; }

void closeEntry(ExecuteObject *pEo, FileEntry &e) {
  if (!e.FileKind) return;
  if (isSocket(e)) {
    // A connection whose shutdown fails (the peer reset it) is still closed, so that freeing the
    // number never leaves the descriptor behind.
    if (fh::via_tcpclose(pEo, socketOf(e)) != 0) ::close(socketOf(e));
  } else if (e.FileStream)
    fh::via_fclose(pEo, streamOf(e));
  e.FileKind = 0;
  e.FileStream = nullptr;
}

void finishFiles(ExecuteObject *pEo) noexcept {
  auto *table = static_cast<FileEntry *>(pEo->CommandData[kSlot]);
  if (!table) return;
  for (int i = 0; i < kFileCount; ++i) closeEntry(pEo, table[i]);
  alloc_Free(table, pEo->Segment);
  pEo->CommandData[kSlot] = nullptr;
}

// The run's file table, created at the first use; none with error 1 without memory.
FileEntry *fileTable(ExecuteObject *pEo) {
  auto *table = static_cast<FileEntry *>(pEo->CommandData[kSlot]);
  if (table) return table;
  table = static_cast<FileEntry *>(alloc_Alloc(sizeof(FileEntry) * kFileCount, pEo->Segment));
  if (!table) {
    pEo->ErrorCode = OV_ERR_NO_MEMORY;
    return nullptr;
  }
  std::memset(static_cast<void *>(table), 0, sizeof(FileEntry) * kFileCount);
  pEo->CommandData[kSlot] = table;
  pEo->FinishFunctions[kSlot] = finishFiles;
  return table;
}

// The open entry of file number [n]: none with 20 out of range, 23 when free.
FileEntry *openEntry(ExecuteObject *pEo, FileEntry *table, int64_t n) {
  if (n < 1 || n > kFileCount) {
    pEo->ErrorCode = OV_ERR_FILE_NUMBER;
    return nullptr;
  }
  if (!table[n - 1].FileKind) {
    pEo->ErrorCode = OV_ERR_NOT_OPEN;
    return nullptr;
  }
  return &table[n - 1];
}

// The open entry of number [n], or none without an error (out of range or free).
FileEntry *quietEntry(FileEntry *table, int64_t n) {
  if (n < 1 || n > kFileCount || !table[n - 1].FileKind) return nullptr;
  return &table[n - 1];
}

// Reads the file number argument [index] of the running statement and gives its open entry;
// none when an error was raised.
FileEntry *numberedEntry(ExecuteObject *pEo, int index, MortalList *mortals) {
  int64_t n = 0;
  if (integerArg(pEo, flow_Argument(pEo, index), mortals, &n) == Arg::Error) return nullptr;
  FileEntry *table = fileTable(pEo);
  return table ? openEntry(pEo, table, n) : nullptr;
}

// The same for a command on files only: a socket raises error 51.
FileEntry *numberedFile(ExecuteObject *pEo, int index, MortalList *mortals) {
  FileEntry *e = numberedEntry(pEo, index, mortals);
  if (e && isSocket(*e)) {
    pEo->ErrorCode = OV_ERR_FILES_ONLY;
    return nullptr;
  }
  return e;
}

// The same without errors for a number that is out of range or free: *entry is none then.
bool quietNumberedEntry(ExecuteObject *pEo, int index, MortalList *mortals, FileEntry **entry) {
  *entry = nullptr;
  int64_t n = 0;
  if (integerArg(pEo, flow_Argument(pEo, index), mortals, &n) == Arg::Error) return false;
  FileEntry *table = fileTable(pEo);
  if (!table) return false;
  *entry = quietEntry(table, n);
  return true;
}

// FREEFILE's search: the first free entry among [first]..[last] (indices), answered as index + 1;
// 0 when none is free.
int64_t firstFree(const FileEntry *table, int first, int last) {
  for (int i = first; i <= last; ++i)
    if (!table[i].FileKind) return i + 1;
  return 0;
}

// Reads one byte of standard input: the embedder's function when installed, else the process's.
int stdinByte(ExecuteObject *pEo) {
  if (pEo->StdinFunction) return pEo->StdinFunction(pEo->EmbedPointer);
  return fh::via_fgetc(pEo, stdin);
}

// Reads a line, newline included, into [line]: from the entry, or from standard input when the
// entry is none. False without memory.
bool readLine(ExecuteObject *pEo, FileEntry *entry, SegmentBlock &line) {
  if (entry && isSocket(*entry)) {
    for (;;) {
      char c = 0;
      if (fh::via_tcprecv(pEo, socketOf(*entry), &c, 1, 0) != 1) break;
      if (!line.push(c, kLineStep)) return false;
      if (c == '\n') break;
    }
    if (!line.length()) entry->SocketEnd = -1;
    return true;
  }
  for (;;) {
    const int c = entry ? fh::via_fgetc(pEo, streamOf(*entry)) : stdinByte(pEo);
    if (c < 0) break;
    if (!line.push(static_cast<char>(c), kLineStep)) return false;
    if (c == '\n') break;
  }
  return true;
}

// LINE INPUT: reads a line as readLine does and stores it as a new string into [slot].
void inputLine(ExecuteObject *pEo, FileEntry *entry, Variable **slot) {
  SegmentBlock line(pEo);
  if (!readLine(pEo, entry, line)) {
    pEo->ErrorCode = OV_ERR_NO_MEMORY;
    return;
  }
  MortalList list = nullptr;
  Variable *s = memory_NewMortalString(pEo->Memory, line.length(), &list);
  if (!s) {
    pEo->ErrorCode = OV_ERR_NO_MEMORY;
    return;
  }
  if (line.length()) std::memcpy(s->Value.Bytes, line.data(), line.length());
  const int err = memory_ReplaceVariable(pEo->Memory, slot, s, &list, 0);
  memory_ReleaseMortals(pEo->Memory, &list);
  if (err) pEo->ErrorCode = err;
}

// Writes [n] bytes to an open entry.
void writeBytes(ExecuteObject *pEo, FileEntry &e, const char *bytes, size_t n) {
  if (isSocket(e)) {
    fh::via_tcpsend(pEo, socketOf(e), bytes, static_cast<long>(n), 0);
    return;
  }
  for (size_t i = 0; i < n; ++i) fh::via_fputc(pEo, static_cast<unsigned char>(bytes[i]), streamOf(e));
}

void writeValue(ExecuteObject *pEo, FileEntry &e, const Variable *v) {
  char buffer[400];
  int n = 0;
  switch (v ? v->Type : VTYPE_UNDEF) {
    case VTYPE_LONG: n = std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(v->Value.Long)); break;
    case VTYPE_DOUBLE: n = std::snprintf(buffer, sizeof buffer, "%lf", v->Value.Double); break;
    case VTYPE_STRING: return writeBytes(pEo, e, reinterpret_cast<const char *>(v->Value.Bytes), v->Size);
    case VTYPE_ARRAY:
      n = std::snprintf(buffer, sizeof buffer, "ARRAY@#%08X",
                        static_cast<unsigned>(reinterpret_cast<uintptr_t>(v->Value.Elements) & 0xffffffffu));
      break;
    default: n = std::snprintf(buffer, sizeof buffer, "undef"); break;
  }
  if (n < 0) return;
  writeBytes(pEo, e, buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
}

// Prepares a file entry for writing: a stream that was read last must be positioned before it
// is written, so it is positioned where it stands.
void beginWriting(FileEntry &e) {
  if (!isSocket(e)) std::fseek(streamOf(e), 0, SEEK_CUR);
}

// Flushes a file entry after printing: 25 when that fails.
void flushPrinted(ExecuteObject *pEo, FileEntry &e) {
  if (isSocket(e)) return;
  if (std::fflush(streamOf(e)) != 0 && !pEo->ErrorCode) pEo->ErrorCode = OV_ERR_PRINT_FAILED;
}

// a * b, or false when it overflows a long.
bool product(int64_t a, int64_t b, long *out) {
  long r = 0;
  if (__builtin_mul_overflow(a, b, &r)) return false;
  *out = r;
  return true;
}

// The lock type of a keyword: 1 read, 2 write, 8 release; 0 for any other word.
int lockType(const char *word) {
  if (!word) return 0;
  if (!strcasecmp(word, "read")) return FILE_LOCK_SHARED;
  if (!strcasecmp(word, "write")) return FILE_LOCK_EXCLUSIVE;
  if (!strcasecmp(word, "release")) return FILE_LOCK_RELEASE;
  return 0;
}

// Creates the missing directories of the directory part of [name] (before its last separator).
void makeParents(ExecuteObject *pEo, const char *name) {
  const char *cut = nullptr;
  for (const char *p = name; *p; ++p)
    if (*p == '/' || *p == '\\') cut = p;
  if (!cut) return;
  SegmentBlock dir(pEo);
  if (!dir.assign(name, static_cast<size_t>(cut - name))) return;
  fh::via_MakeDirectory(pEo, dir.data());
}

// Opens [name] in [mode] into the entry; false when nothing could be opened.
bool openEntryAs(ExecuteObject *pEo, FileEntry &e, char *name, const char *mode) {
  struct Mode {
    const char *word;
    char kind;
    const char *first;
    const char *second;
  };
  static constexpr Mode kModes[] = {
      {"input", 'i', "r", nullptr},         {"input_binary", 'i', "rb", nullptr},
      {"output", 'o', "w", nullptr},        {"output_binary", 'o', "wb", nullptr},
      {"append", 'a', "a", nullptr},        {"append_binary", 'a', "ab", nullptr},
      {"random", 'r', "r+", "w+"},          {"binary", 'b', "rb+", "wb+"},
      {"random_binary", 'b', "rb+", "wb+"}, {"socket", 's', nullptr, nullptr},
      {"socket_binary", 's', nullptr, nullptr},
  };
  const Mode *m = nullptr;
  for (const Mode &candidate : kModes)
    if (mode && !strcasecmp(mode, candidate.word)) m = &candidate;
  if (!m) return false;
  if (m->kind == 's') {
    int socket = -1;
    if (fh::via_tcpconnect(pEo, &socket, name) != 0) {
      if (socket >= 0) ::close(socket); // made before connecting failed; never connected, so no shutdown
      return false;
    }
    e.FileStream = reinterpret_cast<void *>(static_cast<intptr_t>(socket));
    e.SocketEnd = 0;
    e.FileKind = 's';
    return true;
  }
  if (fh::via_isdir(pEo, name)) return false;
  if (m->kind != 'i') makeParents(pEo, name);
  FILE *fp = fh::via_fopen(pEo, name, m->first);
  if (!fp && m->second) fp = fh::via_fopen(pEo, name, m->second);
  if (!fp) return false;
  e.FileStream = fp;
  e.FileKind = m->kind;
  return true;
}

} // namespace

extern "C" {

void COMMAND_OPEN(ExecuteObject *pEo) noexcept {
  Mortals mortals(pEo);
  Variable *name = nullptr;
  if (stringArg(pEo, flow_Argument(pEo, 0), mortals.list(), &name) == Arg::Error) return;
  const uint64_t numberExpression = flow_Argument(pEo, 2);
  int err = 0;
  // A copy, so that evaluating the record length cannot change or release it.
  Variable *number = flow_Copy(pEo, numberExpression, mortals.list(), &err);
  if (err) {
    pEo->ErrorCode = err;
    return;
  }
  int64_t recordLength = 0;
  const Arg length = integerArg(pEo, flow_Argument(pEo, 3), mortals.list(), &recordLength);
  if (length == Arg::Error) return;
  if (length == Arg::Undef || recordLength <= 0) {
    pEo->ErrorCode = OV_ERR_RECORD_LENGTH;
    return;
  }
  if (!number) {
    pEo->ErrorCode = OV_ERR_FILE_NUMBER;
    return;
  }
  FileEntry *table = fileTable(pEo);
  if (!table) return;
  int64_t n = 0;
  if (!chosenNumber(pEo, number, numberExpression, mortals.list(),
                    [table] { return firstFree(table, 1, kFileCount - 1); }, &n))
    return;
  if (n < 1 || n > kFileCount) {
    pEo->ErrorCode = OV_ERR_FILE_NUMBER;
    return;
  }
  FileEntry &e = table[n - 1];
  if (e.FileKind) {
    pEo->ErrorCode = OV_ERR_FILE_NUMBER_USED;
    return;
  }
  SegmentBlock fileName(pEo);
  if (!nameOf(pEo, name, fileName)) return;
  if (!openEntryAs(pEo, e, fileName.data(), wordArg(pEo, 1))) {
    e.FileKind = 0;
    e.FileStream = nullptr;
    pEo->ErrorCode = OV_ERR_CANNOT_OPEN;
    return;
  }
  e.RecordLength = recordLength;
}

void COMMAND_CLOSE(ExecuteObject *pEo) noexcept {
  Mortals mortals(pEo);
  if (FileEntry *e = numberedEntry(pEo, 0, mortals.list())) closeEntry(pEo, *e);
}

void COMMAND_CLOSEALL(ExecuteObject *pEo) noexcept {
  auto *table = static_cast<FileEntry *>(pEo->CommandData[kSlot]);
  if (!table) return;
  for (int i = 0; i < kFileCount; ++i) closeEntry(pEo, table[i]);
}

void COMMAND_RESET(ExecuteObject *pEo) noexcept { COMMAND_CLOSEALL(pEo); }

// line input # number, variable
void COMMAND_LINPUTF(ExecuteObject *pEo) noexcept {
  Mortals mortals(pEo);
  int64_t n = 0;
  if (integerArg(pEo, flow_Argument(pEo, 0), mortals.list(), &n) == Arg::Error) return;
  Variable **slot = targetSlot(pEo, flow_Argument(pEo, 1), mortals.list());
  if (!slot) return;
  FileEntry *table = fileTable(pEo);
  if (!table) return;
  FileEntry *e = openEntry(pEo, table, n);
  if (!e) return;
  inputLine(pEo, e, slot);
}

// line input variable: one line of standard input
void COMMAND_LINPUT(ExecuteObject *pEo) noexcept {
  Mortals mortals(pEo);
  Variable **slot = targetSlot(pEo, flow_Argument(pEo, 0), mortals.list());
  if (!slot) return;
  inputLine(pEo, nullptr, slot);
}

// input(count [, number]): at most count bytes (count records of a file) of a file, a socket or
// standard input.
void COMMAND_INPUTFUN(ExecuteObject *pEo) noexcept {
  Result result(pEo);
  FunctionArgs args(pEo);
  Mortals mortals(pEo);
  int64_t count = 0;
  const Arg counted = integerArg(pEo, args.Next(), mortals.list(), &count);
  if (counted == Arg::Error) return;
  const uint64_t numberExpression = args.Next();
  int err = 0;
  Variable *number = numberExpression ? flow_Copy(pEo, numberExpression, mortals.list(), &err) : nullptr;
  if (err) return result.error(err);
  if (counted == Arg::Undef) return;
  FileEntry *e = nullptr;
  if (number) {
    if (!(number = execute_Convert2Long(pEo, number, mortals.list()))) return result.error(OV_ERR_NO_MEMORY);
    FileEntry *table = fileTable(pEo);
    if (!table || !(e = openEntry(pEo, table, number->Value.Long))) return;
    long records = 0;
    count = product(count, e->RecordLength, &records) ? records : INT64_MAX;
  }
  if (count < 0) count = 0;
  SegmentBlock bytes(pEo);
  if (e && isSocket(*e)) {
    if (!bytes.reserve(count ? static_cast<size_t>(count) : 1)) return result.error(OV_ERR_NO_MEMORY);
    const long got = fh::via_tcprecv(pEo, socketOf(*e), bytes.data(), static_cast<long>(count), 0);
    if (got <= 0) e->SocketEnd = -1;
    bytes.setLength(got > 0 ? static_cast<size_t>(got) : 0);
  } else {
    for (int64_t i = 0; i < count; ++i) {
      const int c = e ? fh::via_fgetc(pEo, streamOf(*e)) : stdinByte(pEo);
      if (c < 0) break;
      if (!bytes.push(static_cast<char>(c), bytes.capacity() < kInputStep ? kInputStep : bytes.capacity()))
        return result.error(OV_ERR_NO_MEMORY);
    }
  }
  result.bytes(bytes.data(), bytes.length());
}

void COMMAND_EOFFUN(ExecuteObject *pEo) noexcept {
  Result result(pEo);
  FunctionArgs args(pEo);
  Mortals mortals(pEo);
  int64_t n = 0;
  if (integerArg(pEo, args.Next(), mortals.list(), &n) == Arg::Error) return;
  FileEntry *table = fileTable(pEo);
  if (!table) return;
  FileEntry *e = openEntry(pEo, table, n);
  if (!e) return;
  if (isSocket(*e)) return result.longValue(e->SocketEnd);
  result.longValue(fh::via_feof(pEo, streamOf(*e)) ? -1 : 0);
}

// print # number, expressions: the values without separators. A number out of range is error
// 20 and one that is not open 23, before any value is evaluated, as for every other file
// command: output must not vanish without a word.
void COMMAND_FPRINT(ExecuteObject *pEo) noexcept {
  Mortals mortals(pEo);
  FileEntry *e = numberedEntry(pEo, 0, mortals.list());
  if (!e) return;
  beginWriting(*e);
  for (uint64_t cell = flow_Argument(pEo, 1); cell;) {
    const CodeNode *node = args_Node(pEo, cell);
    if (!node || node->OpCode != NODE_LIST) break;
    int err = 0;
    Variable *v = execute_Evaluate(pEo, node->Word1.Node, mortals.list(), &err, 1);
    v = execute_Dereference(pEo, v, &err);
    if (err) {
      pEo->ErrorCode = err;
      break;
    }
    writeValue(pEo, *e, memory_SelfOrRealUndef(v));
    memory_ReleaseMortals(pEo->Memory, mortals.list());
    cell = node->Word2.Node;
  }
  flushPrinted(pEo, *e);
}

void COMMAND_FPRINTNL(ExecuteObject *pEo) noexcept {
  Mortals mortals(pEo);
  FileEntry *e = numberedEntry(pEo, 0, mortals.list());
  if (!e) return;
  beginWriting(*e);
  writeBytes(pEo, *e, "\n", 1);
  flushPrinted(pEo, *e);
}

void COMMAND_SEEK(ExecuteObject *pEo) noexcept {
  Mortals mortals(pEo);
  FileEntry *e = numberedFile(pEo, 0, mortals.list());
  if (!e) return;
  int64_t record = 0;
  if (integerArg(pEo, flow_Argument(pEo, 1), mortals.list(), &record) == Arg::Error) return;
  std::fflush(streamOf(*e));
  long at = 0;
  if (product(record, e->RecordLength, &at)) std::fseek(streamOf(*e), at, SEEK_SET);
}

void COMMAND_REWIND(ExecuteObject *pEo) noexcept {
  Mortals mortals(pEo);
  FileEntry *e = numberedFile(pEo, 0, mortals.list());
  if (!e) return;
  std::fflush(streamOf(*e));
  std::fseek(streamOf(*e), 0, SEEK_SET);
}

void COMMAND_TRUNCATEF(ExecuteObject *pEo) noexcept {
  Mortals mortals(pEo);
  FileEntry *e = numberedFile(pEo, 0, mortals.list());
  if (!e) return;
  int64_t records = 0;
  if (integerArg(pEo, flow_Argument(pEo, 1), mortals.list(), &records) == Arg::Error) return;
  std::fflush(streamOf(*e));
  long length = 0;
  if (product(records, e->RecordLength, &length)) fh::via_truncate(pEo, streamOf(*e), length);
}

} // extern "C"

namespace {

// LOC and LOF: the open file entry named by the function's argument, or none (undef result).
FileEntry *positionEntry(ExecuteObject *pEo, MortalList *mortals, bool *failed) {
  *failed = false;
  FunctionArgs args(pEo);
  int64_t n = 0;
  const Arg got = integerArg(pEo, args.Next(), mortals, &n);
  if (got != Arg::Value) {
    *failed = got == Arg::Error;
    return nullptr;
  }
  FileEntry *table = fileTable(pEo);
  if (!table) {
    *failed = true;
    return nullptr;
  }
  FileEntry *e = quietEntry(table, n);
  return e && !isSocket(*e) ? e : nullptr;
}

} // namespace

extern "C" {

void COMMAND_LOC(ExecuteObject *pEo) noexcept {
  Result result(pEo);
  Mortals mortals(pEo);
  bool failed = false;
  FileEntry *e = positionEntry(pEo, mortals.list(), &failed);
  if (!e) return;
  const long at = std::ftell(streamOf(*e));
  result.longValue(at < 0 ? at : at / e->RecordLength);
}

void COMMAND_LOF(ExecuteObject *pEo) noexcept {
  Result result(pEo);
  Mortals mortals(pEo);
  bool failed = false;
  FileEntry *e = positionEntry(pEo, mortals.list(), &failed);
  if (!e) return;
  FILE *fp = streamOf(*e);
  const long at = std::ftell(fp);
  std::fseek(fp, 0, SEEK_END);
  const long end = std::ftell(fp);
  if (at >= 0) std::fseek(fp, at, SEEK_SET);
  result.longValue(end < 0 ? end : end / e->RecordLength);
}

// freefile([range]): a free file number; undef when the range is full.
void COMMAND_FREEFILE(ExecuteObject *pEo) noexcept {
  Result result(pEo);
  FunctionArgs args(pEo);
  Mortals mortals(pEo);
  int64_t range = -1;
  const uint64_t expression = args.Next();
  const Arg got = expression ? integerArg(pEo, expression, mortals.list(), &range) : Arg::Undef;
  if (got == Arg::Error) return;
  if (got == Arg::Undef) range = -1; // an undefined argument counts as no argument
  FileEntry *table = fileTable(pEo);
  if (!table) return;
  int64_t n = 0;
  if (range == -1)
    n = firstFree(table, 1, kFileCount - 1);
  else if (range == 0)
    n = firstFree(table, 1, 254);
  else if (!(n = firstFree(table, 255, kFileCount - 1)) && range == -2)
    n = kFileCount + 1;
  if (n) result.longValue(n);
}

// lock [#]number, type: locks the whole file of an open, non-socket entry.
void COMMAND_FLOCK(ExecuteObject *pEo) noexcept {
  Mortals mortals(pEo);
  FileEntry *e = nullptr;
  if (!quietNumberedEntry(pEo, 0, mortals.list(), &e) || !e || isSocket(*e)) return;
  const int type = lockType(wordArg(pEo, 1));
  if (!type) {
    pEo->ErrorCode = OV_ERR_LOCK_TYPE;
    return;
  }
  fh::via_flock(pEo, streamOf(*e), type);
}

// lock region [#]number from a to b for type: records a to b of an open, non-socket entry.
void COMMAND_RLOCK(ExecuteObject *pEo) noexcept {
  Mortals mortals(pEo);
  FileEntry *e = nullptr;
  if (!quietNumberedEntry(pEo, 0, mortals.list(), &e) || !e || isSocket(*e)) return;
  int64_t a = 0, b = 0;
  if (integerArg(pEo, flow_Argument(pEo, 1), mortals.list(), &a) == Arg::Error) return;
  if (integerArg(pEo, flow_Argument(pEo, 2), mortals.list(), &b) == Arg::Error) return;
  if (a < 0 || b < 0) return;
  const int type = lockType(wordArg(pEo, 3));
  if (!type) {
    pEo->ErrorCode = OV_ERR_LOCK_TYPE;
    return;
  }
  const int64_t low = a < b ? a : b, high = a < b ? b : a;
  long start = 0, length = 0;
  if (!product(low, e->RecordLength, &start) || !product(high - low + 1, e->RecordLength, &length)) return;
  fh::via_lock(pEo, streamOf(*e), type, start, length);
}

void COMMAND_BINMF(ExecuteObject *pEo) noexcept {
  Mortals mortals(pEo);
  FileEntry *e = numberedEntry(pEo, 0, mortals.list());
  if (e && !isSocket(*e)) fh::via_binmode(pEo, streamOf(*e));
}

void COMMAND_TXTMF(ExecuteObject *pEo) noexcept {
  Mortals mortals(pEo);
  FileEntry *e = numberedEntry(pEo, 0, mortals.list());
  if (e && !isSocket(*e)) fh::via_textmode(pEo, streamOf(*e));
}

void COMMAND_BINMO(ExecuteObject *pEo) noexcept { fh::via_binmode(pEo, stdout); }
void COMMAND_BINMI(ExecuteObject *pEo) noexcept { fh::via_binmode(pEo, stdin); }
void COMMAND_TXTMO(ExecuteObject *pEo) noexcept { fh::via_textmode(pEo, stdout); }
void COMMAND_TXTMI(ExecuteObject *pEo) noexcept { fh::via_textmode(pEo, stdin); }

} // extern "C"
