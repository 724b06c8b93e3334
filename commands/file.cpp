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
FileEntry *fileTable(Call &c) {
  ExecuteObject *pEo = c.eo();
  auto *table = static_cast<FileEntry *>(pEo->CommandData[kSlot]);
  if (table) return table;
  table = static_cast<FileEntry *>(alloc_Alloc(sizeof(FileEntry) * kFileCount, pEo->Segment));
  if (!table) {
    c.fail(OV_ERR_NO_MEMORY);
    return nullptr;
  }
  std::memset(static_cast<void *>(table), 0, sizeof(FileEntry) * kFileCount);
  pEo->CommandData[kSlot] = table;
  pEo->FinishFunctions[kSlot] = finishFiles;
  return table;
}

// The open entry of file number [n]: none with 20 out of range, 23 when free.
FileEntry *openEntry(Call &c, FileEntry *table, int64_t n) {
  if (n < 1 || n > kFileCount) {
    c.fail(OV_ERR_FILE_NUMBER);
    return nullptr;
  }
  if (!table[n - 1].FileKind) {
    c.fail(OV_ERR_NOT_OPEN);
    return nullptr;
  }
  return &table[n - 1];
}

// The open entry of number [n], or none without an error (out of range or free).
FileEntry *quietEntry(FileEntry *table, int64_t n) {
  if (n < 1 || n > kFileCount || !table[n - 1].FileKind) return nullptr;
  return &table[n - 1];
}

// Reads the next argument as a file number and gives its open entry; none when an error was
// raised.
FileEntry *numberedEntry(Call &c) {
  const int64_t n = c.copiedInteger().value_or(0);
  if (c.failed()) return nullptr;
  FileEntry *table = fileTable(c);
  return table ? openEntry(c, table, n) : nullptr;
}

// The same for a command on files only: a socket raises error 51.
FileEntry *numberedFile(Call &c) {
  FileEntry *e = numberedEntry(c);
  if (e && isSocket(*e)) {
    c.fail(OV_ERR_FILES_ONLY);
    return nullptr;
  }
  return e;
}

// The same without errors for a number that is out of range or free: *entry is none then.
bool quietNumberedEntry(Call &c, FileEntry **entry) {
  *entry = nullptr;
  const int64_t n = c.copiedInteger().value_or(0);
  if (c.failed()) return false;
  FileEntry *table = fileTable(c);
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
void inputLine(Call &c, FileEntry *entry, Variable **slot) {
  SegmentBlock line(c.eo());
  Variable *s = readLine(c.eo(), entry, line) ? memory_NewMortalString(c.memory(), line.length(), c.mortals()) : nullptr;
  if (!s) {
    c.fail(OV_ERR_NO_MEMORY);
    return;
  }
  if (line.length()) std::memcpy(s->Value.Bytes, line.data(), line.length());
  c.store(slot, s);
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
void flushPrinted(Call &c, FileEntry &e) {
  if (isSocket(e)) return;
  if (std::fflush(streamOf(e)) != 0) c.fail(OV_ERR_PRINT_FAILED);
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

// SEEK and TRUNCATE: the open file of the first argument, its stream flushed, and [act] with the
// byte offset of the record count in the second (nothing when that offset overflows).
template <class Act>
void atRecord(ExecuteObject *pEo, Act act) {
  Call c(pEo, Call::statement);
  FileEntry *e = numberedFile(c);
  if (!e) return;
  const int64_t records = c.copiedInteger().value_or(0);
  if (c.failed()) return;
  std::fflush(streamOf(*e));
  long bytes = 0;
  if (product(records, e->RecordLength, &bytes)) act(streamOf(*e), bytes);
}

} // namespace

extern "C" {

void COMMAND_OPEN(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  const uint64_t nameExpression = c.next();
  const char *mode = c.word(c.next());
  const uint64_t numberExpression = c.next();
  const uint64_t lengthExpression = c.next();
  Variable *name = c.copiedStringOf(nameExpression);
  // A copy, so that evaluating the record length cannot change or release it.
  Variable *number = c.copyOf(numberExpression);
  std::optional<int64_t> recordLength = c.copiedIntegerOf(lengthExpression);
  if (c.failed()) return;
  if (!recordLength || *recordLength <= 0) {
    c.fail(OV_ERR_RECORD_LENGTH);
    return;
  }
  if (!number) {
    c.fail(OV_ERR_FILE_NUMBER);
    return;
  }
  FileEntry *table = fileTable(c);
  if (!table) return;
  int64_t n = 0;
  if (!chosenNumber(c, number, numberExpression, [table] { return firstFree(table, 1, kFileCount - 1); }, &n)) return;
  if (n < 1 || n > kFileCount) {
    c.fail(OV_ERR_FILE_NUMBER);
    return;
  }
  FileEntry &e = table[n - 1];
  if (e.FileKind) {
    c.fail(OV_ERR_FILE_NUMBER_USED);
    return;
  }
  SegmentBlock fileName(pEo);
  if (!nameOf(c, name, fileName)) return;
  if (!openEntryAs(pEo, e, fileName.data(), mode)) {
    e.FileKind = 0;
    e.FileStream = nullptr;
    c.fail(OV_ERR_CANNOT_OPEN);
    return;
  }
  e.RecordLength = *recordLength;
}

void COMMAND_CLOSE(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  if (FileEntry *e = numberedEntry(c)) closeEntry(pEo, *e);
}

void COMMAND_CLOSEALL(ExecuteObject *pEo) noexcept {
  auto *table = static_cast<FileEntry *>(pEo->CommandData[kSlot]);
  if (!table) return;
  for (int i = 0; i < kFileCount; ++i) closeEntry(pEo, table[i]);
}

void COMMAND_RESET(ExecuteObject *pEo) noexcept { COMMAND_CLOSEALL(pEo); }

// line input # number, variable
void COMMAND_LINPUTF(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  const int64_t n = c.copiedInteger().value_or(0);
  Variable **slot = c.leftValue(0);
  if (!slot) return;
  FileEntry *table = fileTable(c);
  if (!table) return;
  if (FileEntry *e = openEntry(c, table, n)) inputLine(c, e, slot);
}

// line input variable: one line of standard input
void COMMAND_LINPUT(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  if (Variable **slot = c.leftValue(0)) inputLine(c, nullptr, slot);
}

// input(count [, number]): at most count bytes (count records of a file) of a file, a socket or
// standard input.
void COMMAND_INPUTFUN(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  std::optional<int64_t> counted = c.copiedInteger();
  std::optional<int64_t> number = c.copiedInteger();
  if (c.failed() || !counted) return;
  int64_t count = *counted;
  FileEntry *e = nullptr;
  if (number) {
    FileEntry *table = fileTable(c);
    if (!table || !(e = openEntry(c, table, *number))) return;
    long records = 0;
    count = product(count, e->RecordLength, &records) ? records : INT64_MAX;
  }
  if (count < 0) count = 0;
  SegmentBlock bytes(pEo);
  if (e && isSocket(*e)) {
    if (!bytes.reserve(count ? static_cast<size_t>(count) : 1)) {
      c.fail(OV_ERR_NO_MEMORY);
      return;
    }
    const long got = fh::via_tcprecv(pEo, socketOf(*e), bytes.data(), static_cast<long>(count), 0);
    if (got <= 0) e->SocketEnd = -1;
    bytes.setLength(got > 0 ? static_cast<size_t>(got) : 0);
  } else {
    for (int64_t i = 0; i < count; ++i) {
      const int ch = e ? fh::via_fgetc(pEo, streamOf(*e)) : stdinByte(pEo);
      if (ch < 0) break;
      if (!bytes.push(static_cast<char>(ch), bytes.capacity() < kInputStep ? kInputStep : bytes.capacity())) {
        c.fail(OV_ERR_NO_MEMORY);
        return;
      }
    }
  }
  c.returnBytes(bytes.data(), bytes.length());
}

void COMMAND_EOFFUN(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  FileEntry *e = numberedEntry(c);
  if (!e) return;
  if (isSocket(*e)) return c.returnLong(e->SocketEnd);
  c.returnLong(fh::via_feof(pEo, streamOf(*e)) ? -1 : 0);
}

// print # number, expressions: the values without separators. A number out of range is error
// 20 and one that is not open 23, before any value is evaluated, as for every other file
// command: output must not vanish without a word.
void COMMAND_FPRINT(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  FileEntry *e = numberedEntry(c);
  if (!e) return;
  beginWriting(*e);
  ArgCursor values = c.list(c.next());
  while (values.more()) {
    Variable *v = c.followedOf(values.next(), 1);
    if (c.failed()) break;
    writeValue(pEo, *e, v);
    c.releaseMortals();
  }
  flushPrinted(c, *e);
}

void COMMAND_FPRINTNL(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  FileEntry *e = numberedEntry(c);
  if (!e) return;
  beginWriting(*e);
  writeBytes(pEo, *e, "\n", 1);
  flushPrinted(c, *e);
}

void COMMAND_SEEK(ExecuteObject *pEo) noexcept {
  atRecord(pEo, [](FILE *fp, long at) { std::fseek(fp, at, SEEK_SET); });
}

void COMMAND_REWIND(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  FileEntry *e = numberedFile(c);
  if (!e) return;
  std::fflush(streamOf(*e));
  std::fseek(streamOf(*e), 0, SEEK_SET);
}

void COMMAND_TRUNCATEF(ExecuteObject *pEo) noexcept {
  atRecord(pEo, [pEo](FILE *fp, long length) { fh::via_truncate(pEo, fp, length); });
}

} // extern "C"

namespace {

// LOC and LOF: the open file entry named by the function's argument, or none (undef result).
FileEntry *positionEntry(Call &c) {
  std::optional<int64_t> n = c.copiedInteger();
  if (!n) return nullptr;
  FileEntry *table = fileTable(c);
  if (!table) return nullptr;
  FileEntry *e = quietEntry(table, *n);
  return e && !isSocket(*e) ? e : nullptr;
}

} // namespace

extern "C" {

void COMMAND_LOC(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  FileEntry *e = positionEntry(c);
  if (!e) return;
  const long at = std::ftell(streamOf(*e));
  c.returnLong(at < 0 ? at : at / e->RecordLength);
}

void COMMAND_LOF(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  FileEntry *e = positionEntry(c);
  if (!e) return;
  FILE *fp = streamOf(*e);
  const long at = std::ftell(fp);
  std::fseek(fp, 0, SEEK_END);
  const long end = std::ftell(fp);
  if (at >= 0) std::fseek(fp, at, SEEK_SET);
  c.returnLong(end < 0 ? end : end / e->RecordLength);
}

// freefile([range]): a free file number; undef when the range is full.
void COMMAND_FREEFILE(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  const int64_t range = c.copiedInteger().value_or(-1);  // an undefined argument counts as no argument
  if (c.failed()) return;
  FileEntry *table = fileTable(c);
  if (!table) return;
  int64_t n = 0;
  if (range == -1)
    n = firstFree(table, 1, kFileCount - 1);
  else if (range == 0)
    n = firstFree(table, 1, 254);
  else if (!(n = firstFree(table, 255, kFileCount - 1)) && range == -2)
    n = kFileCount + 1;
  if (n) c.returnLong(n);
}

// lock [#]number, type: locks the whole file of an open, non-socket entry.
void COMMAND_FLOCK(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  FileEntry *e = nullptr;
  if (!quietNumberedEntry(c, &e) || !e || isSocket(*e)) return;
  const int type = lockType(c.word(c.next()));
  if (!type) {
    c.fail(OV_ERR_LOCK_TYPE);
    return;
  }
  fh::via_flock(pEo, streamOf(*e), type);
}

// lock region [#]number from a to b for type: records a to b of an open, non-socket entry.
void COMMAND_RLOCK(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  FileEntry *e = nullptr;
  if (!quietNumberedEntry(c, &e) || !e || isSocket(*e)) return;
  const int64_t a = c.copiedInteger().value_or(0);
  const int64_t b = c.copiedInteger().value_or(0);
  if (c.failed() || a < 0 || b < 0) return;
  const int type = lockType(c.word(c.next()));
  if (!type) {
    c.fail(OV_ERR_LOCK_TYPE);
    return;
  }
  const int64_t low = a < b ? a : b, high = a < b ? b : a;
  long start = 0, length = 0;
  if (!product(low, e->RecordLength, &start) || !product(high - low + 1, e->RecordLength, &length)) return;
  fh::via_lock(pEo, streamOf(*e), type, start, length);
}

void COMMAND_BINMF(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  FileEntry *e = numberedEntry(c);
  if (e && !isSocket(*e)) fh::via_binmode(pEo, streamOf(*e));
}

void COMMAND_TXTMF(ExecuteObject *pEo) noexcept {
  Call c(pEo, Call::statement);
  FileEntry *e = numberedEntry(c);
  if (e && !isSocket(*e)) fh::via_textmode(pEo, streamOf(*e));
}

void COMMAND_BINMO(ExecuteObject *pEo) noexcept { fh::via_binmode(pEo, stdout); }
void COMMAND_BINMI(ExecuteObject *pEo) noexcept { fh::via_binmode(pEo, stdin); }
void COMMAND_TXTMO(ExecuteObject *pEo) noexcept { fh::via_textmode(pEo, stdout); }
void COMMAND_TXTMI(ExecuteObject *pEo) noexcept { fh::via_textmode(pEo, stdin); }

} // extern "C"
