// Source reader: the program's lines with include and import files spliced in, the "#!" first
// line kept aside, use lines handed to the preprocessor loader, and the character iterator the
// lexer reads through.
#include "orvela/reader.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "front/front_report.h"
#include "orvela/filesys.h"
#include "orvela/preproc.h"
#include "orvela/report.h"

namespace {

// Growth unit of the shared line buffer. A line needing more than the current size moves the text
// to a buffer 1024 bytes larger, and the larger buffer then serves the following lines too.
constexpr int64_t kLineBufferStep = 1024;
constexpr int64_t kDefaultMaxInclude = 1000;
constexpr size_t kMaxIncludeDirectory = 1024;
// Limits the rest of a use line and also sizes the local name buffer there, so the copy loop needs
// no bounds check of its own.
constexpr size_t kMaxPreprocRest = 1023;

// A writable array because reader_FileName returns a plain char pointer. It has static storage, so
// a caller must not free it.
char kNoFile[] = "No-File";


// A directory opens as a stream on this system but has no lines to read: it cannot be read.
void *defaultOpen(char *name, void *) {
  FILE *f = file_fopen(name, "r");
  struct stat st;
  if (f && fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    file_fclose(f);
    return nullptr;
  }
  return f;
}
int defaultGetc(void *input, void *) { return file_fgetc(static_cast<FILE *>(input)); }
void defaultClose(void *input, void *) { file_fclose(static_cast<FILE *>(input)); }

// The cast keeps bytes above 127 from reaching isspace as negative values, for which its behaviour
// is undefined.
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool isSep(char c) { return c == '/' || c == '\\'; }

void *allocate(SourceReader *r, size_t n) { return r->AllocFunction(n, r->Segment); }
// Null is accepted here and never passed on to FreeFunction, so error paths can release whatever
// they have got so far.
void release(SourceReader *r, void *p) {
  if (p) r->FreeFunction(p, r->Segment);
}

// Copies exactly n bytes and adds the terminator, so the source may be a slice of a longer text.
// The caller owns the copy and gives it back with release.
char *copyText(SourceReader *r, const char *s, size_t n) {
  char *p = static_cast<char *>(allocate(r, n + 1));
  if (!p) return nullptr;
  std::memcpy(p, s, n);
  p[n] = 0;
  return p;
}

// Runs the loaded preprocessors for one reading phase. Without any the answer is 0, and a nonzero
// answer makes reader_ReadLines stop and return it.
int phase(SourceReader *r, int64_t number) {
  if (!r->Preprocessors || r->Preprocessors->PreprocessorCount == 0) return 0;
  return ipreproc_Process(r->Preprocessors, number, r);
}

// FileName is left alone: the lines of one file share a single name pointer, and other lines may
// still refer to it.
void freeLine(SourceReader *r, SourceLine *l) {
  release(r, l->Text);
  release(r, l);
}

// Makes sure one more byte fits into the line buffer, growing it by one step.
bool reserve(SourceReader *r, int64_t used) {
  // The test is strict because index used itself must be writable. Starting from size 0, the first
  // byte brings 1024 bytes, and the byte at index 1024 brings 2048.
  if (used < r->LineBufferSize) return true;
  int64_t size = r->LineBufferSize + kLineBufferStep;
  char *p = static_cast<char *>(allocate(r, static_cast<size_t>(size)));
  // On failure the old buffer is still in place and still belongs to the reader.
  if (!p) return false;
  if (r->LineBuffer) {
    std::memcpy(p, r->LineBuffer, static_cast<size_t>(used));
    release(r, r->LineBuffer);
  }
  r->LineBuffer = p;
  r->LineBufferSize = size;
  return true;
}

// Reads one line into LineBuffer. 0: no line (end of input); 1: a line; -1: out of memory.
int readLine(SourceReader *r, void *input) {
  int64_t n = 0;
  int c = r->GetCharacter(input, r->FileHandle);
  // End of input before any byte means no line, so an empty file yields none even when
  // AddFinalNewline is set.
  if (c == -1) return 0;
  bool newline = false;
  for (; c != -1; c = r->GetCharacter(input, r->FileHandle)) {
    if (c == '\n') {
      newline = true;
      break;
    }
    if (!reserve(r, n)) return -1;
    r->LineBuffer[n++] = static_cast<char>(c);
  }
  // The loop drops the newline it stops at, and it is put back here. A last line without one gets
  // it only when AddFinalNewline is set.
  if (newline || r->AddFinalNewline) {
    if (!reserve(r, n)) return -1;
    r->LineBuffer[n++] = '\n';
  }
  if (!reserve(r, n)) return -1;
  r->LineBuffer[n++] = 0;
  // The length counts the terminator: "ab" with its newline is stored as four bytes, so LineLength
  // is 4 and readFile copies 3 bytes of text.
  r->LineLength = n;
  return 1;
}

// Reads the file [name] and inserts its lines at [*link], keeping their order.
int readFile(SourceReader *r, char *name, SourceLine **link) {
  if (!name) {
    r->ErrorCount++;
    return OV_ERR_CANNOT_READ;
  }
  void *input = r->OpenFile(name, r->FileHandle);
  if (!input) {
    front_ReportError(r, name, 0, OV_ERR_CANNOT_READ, nullptr);
    return OV_ERR_CANNOT_READ;
  }
  int64_t number = 0;
  int got;
  int result = 0;
  while ((got = readLine(r, input)) == 1) {
    auto *line = static_cast<SourceLine *>(allocate(r, sizeof(SourceLine)));
    char *text = line ? copyText(r, r->LineBuffer, static_cast<size_t>(r->LineLength - 1)) : nullptr;
    if (!text) {
      release(r, line);
      result = OV_ERR_NO_MEMORY;
      break;
    }
    line->Text = text;
    line->LineNumber = ++number;
    line->Length = r->LineLength;
    line->FileName = name;
    // The new line takes over whatever followed the insertion point, and link then moves to its
    // Next field. The list is therefore complete after each step, with the old tail behind the
    // newest line.
    line->Next = *link;
    *link = line;
    link = &line->Next;
  }
  if (got < 0) result = OV_ERR_NO_MEMORY;
  r->CloseFile(input, r->FileHandle);
  return result;
}

// Text after leading white space when the line starts with [word] and at least one white-space
// byte (any letter case); otherwise none.
const char *keywordRest(const char *text, const char *word) {
  while (isSpace(*text)) text++;
  size_t n = std::strlen(word);
  // The byte after the word is looked at only when the whole word matched, which keeps the read
  // inside the text. "includes x" fails this test, while "  INCLUDE x" passes.
  if (strnicmp(text, word, n) != 0 || !isSpace(text[n])) return nullptr;
  return text + n;
}

// A failed lookup restores the default, whatever the call may have left in value.
int64_t maxInclude(SourceReader *r) {
  int64_t value = kDefaultMaxInclude;
  if (r->Configuration && cft_GetEx(r->Configuration, "maxinclude", nullptr, nullptr, &value, nullptr, nullptr) != 0)
    value = kDefaultMaxInclude;
  return value;
}

// Looks a module header up in the configured "include" directories, in configuration order.
// Returns the first joined name that opens, copied into the reader's memory, or none.
char *findHeader(SourceReader *r, SourceLine *line, const char *name) {
  if (GlobalDebugDisplayFlag) std::fprintf(stderr, "Searching installed module header file '%s' ...\n", name);
  CompiledConfig *cfg = r->Configuration;
  if (!cfg) return nullptr;
  const char *key = "include";
  CFT_NODE node = 0;
  const char *dir = nullptr;
  // This call places node at the key. The loop below then reads by node with a null key and
  // compares key names, so entries under other keys are passed over.
  cft_GetEx(cfg, key, &node, &dir, nullptr, nullptr, nullptr);
  size_t nameLen = std::strlen(name);
  while (cft_GetEx(cfg, nullptr, &node, &dir, nullptr, nullptr, nullptr) == 0) {
    const char *k = cft_GetKey(cfg, node);
    if (k && dir && std::strcmp(k, key) == 0) {
      size_t dirLen = std::strlen(dir);
      if (dirLen > kMaxIncludeDirectory) {
        // Reported and skipped; the search goes on with the next directory.
        front_ReportError(r, line->FileName, line->LineNumber, OV_ERR_INCLUDE_SYNTAX, nullptr);
      } else {
        char *joined = static_cast<char *>(allocate(r, dirLen + nameLen + 1));
        if (!joined) {
          front_ReportError(r, line->FileName, line->LineNumber, OV_ERR_NO_MEMORY, nullptr);
          return nullptr;
        }
        // Directory and name are joined with nothing between them, so a configured directory has
        // to end with its separator: "/lib/" and "a.bas" give "/lib/a.bas".
        std::memcpy(joined, dir, dirLen);
        std::memcpy(joined + dirLen, name, nameLen + 1);
        void *in = r->OpenFile(joined, r->FileHandle);
        if (GlobalDebugDisplayFlag)
          std::fprintf(stderr, "Checking installed module header file location '%s' Result=%s\n", joined,
                       in ? "OK" : "FAILED");
        if (in) {
          // The stream was opened just to test that the name can be read; readFile opens it again.
          r->CloseFile(in, r->FileHandle);
          return joined;
        }
        release(r, joined);
      }
    }
    node = cft_EnumNext(cfg, node);
  }
  return nullptr;
}

bool alreadyIncluded(SourceReader *r, const char *name) {
  for (IncludedFile *f = r->IncludedFiles; f; f = f->Next)
    if (std::strcmp(f->Name, name) == 0) return true;
  return false;
}

// Splices include and import files in place of the lines that name them. Returns 0 or 1 (memory
// for a spliced file's lines); every other failure is reported and the walk goes on.
int processIncludes(SourceReader *r) {
  int64_t counter = maxInclude(r);
  SourceLine **link = &r->Lines;
  while (*link) {
    SourceLine *line = *link;
    const char *p = keywordRest(line->Text, "include");
    bool import = false;
    if (!p) {
      p = keywordRest(line->Text, "import");
      import = p != nullptr;
    }
    if (!p) {
      link = &line->Next;
      continue;
    }
    // Counts include and import lines alike, also those that fail later. With the default of 1000,
    // the first 999 are handled and the 1000th is reported and ends the walk, which also stops a
    // file that includes itself.
    if (--counter == 0) {
      front_ReportError(r, line->FileName, line->LineNumber, OV_ERR_TOO_MANY_INCLUDES, nullptr);
      return 0;
    }
    while (isSpace(*p)) p++;
    char *resolved = nullptr;
    if (*p == '"') {
      const char *start = p + 1;
      const char *end = std::strchr(start, '"');
      if (!end) {
        front_ReportError(r, line->FileName, line->LineNumber, OV_ERR_INCLUDE_SYNTAX, nullptr);
        link = &line->Next;
        continue;
      }
      char *name = copyText(r, start, static_cast<size_t>(end - start));
      if (!name) {
        front_ReportError(r, line->FileName, line->LineNumber, OV_ERR_NO_MEMORY, nullptr);
        link = &line->Next;
        continue;
      }
      // A quoted name is taken relative to the file that holds the line, while an unquoted one is
      // searched for in the configured directories.
      resolved = reader_RelateFile(r, line->FileName, name);
      release(r, name);
      if (!resolved) {
        link = &line->Next;
        continue;
      }
      p = end + 1;
    } else {
      const char *start = p;
      while (*p && !isSpace(*p)) p++;
      if (p == start) {  // the keyword and nothing else: no name at all
        front_ReportError(r, line->FileName, line->LineNumber, OV_ERR_INCLUDE_SYNTAX, nullptr);
        link = &line->Next;
        continue;
      }
      char *name = copyText(r, start, static_cast<size_t>(p - start));
      if (!name) {
        front_ReportError(r, line->FileName, line->LineNumber, OV_ERR_NO_MEMORY, nullptr);
        link = &line->Next;
        continue;
      }
      resolved = findHeader(r, line, name);
      release(r, name);
      if (!resolved) {
        front_ReportError(r, line->FileName, line->LineNumber, OV_ERR_INCLUDE_NOT_FOUND, nullptr);
        link = &line->Next;
        continue;
      }
    }
    while (isSpace(*p)) p++;
    // Only white space may follow the name. The check comes before the splice, so a line with
    // trailing text brings in nothing.
    if (*p) {
      front_ReportError(r, line->FileName, line->LineNumber, OV_ERR_INCLUDE_SYNTAX, nullptr);
      release(r, resolved);
      link = &line->Next;
      continue;
    }
    // Import skips a file already listed under the same resolved name, whether include or import
    // brought it in. Include does not look at the list and splices the file again.
    if (import && alreadyIncluded(r, resolved)) {
      *link = line->Next;
      freeLine(r, line);
      release(r, resolved);
      continue;
    }
    auto *entry = static_cast<IncludedFile *>(allocate(r, sizeof(IncludedFile)));
    if (!entry) {
      front_ReportError(r, line->FileName, line->LineNumber, OV_ERR_NO_MEMORY, nullptr);
      release(r, resolved);
      link = &line->Next;
      continue;
    }
    // The list entry takes ownership of the resolved name, which the spliced lines use as their
    // FileName. It must not be released here.
    entry->Name = resolved;
    entry->Next = r->IncludedFiles;
    r->IncludedFiles = entry;
    *link = line->Next;
    if (GlobalDebugDisplayFlag) std::fprintf(stderr, "Including file '%s'\n", resolved);
    // The include line was unlinked above but is freed only after this call. Any result other than
    // lack of memory lets the walk continue at link.
    int rc = readFile(r, resolved, link);
    freeLine(r, line);
    if (rc == OV_ERR_NO_MEMORY) return rc;
    // *link is now the first spliced line (or what followed the include line): scanned next.
  }
  return 0;
}

// Removes the use lines and loads the preprocessors they name.
void processUseLines(SourceReader *r) {
  SourceLine **link = &r->Lines;
  while (*link) {
    SourceLine *line = *link;
    const char *p = keywordRest(line->Text, "use");
    if (!p) {
      link = &line->Next;
      continue;
    }
    while (isSpace(*p)) p++;
    // The length measured includes the newline and any trailing blanks. A rest of at most 1023
    // bytes leaves room for the terminator in name.
    if (std::strlen(p) > kMaxPreprocRest) {
      front_ReportError(r, line->FileName, line->LineNumber, OV_ERR_PREPROC_NAME_LONG, p);
      link = &line->Next;
      continue;
    }
    char name[kMaxPreprocRest + 1];
    size_t n = 0;
    while (p[n] && !isSpace(p[n])) {
      name[n] = p[n];
      n++;
    }
    name[n] = 0;
    int rc = ipreproc_LoadInternalPreprocessor(r->Preprocessors, name);
    // A preprocessor that fails to load is reported, yet its use line is removed all the same, so
    // the lexer does not see it.
    if (rc) front_ReportError(r, line->FileName, line->LineNumber, rc, name);
    *link = line->Next;
    freeLine(r, line);
  }
}

// Removes "dir/../" steps in one left-to-right pass, in place. Components "..", "." and empty ones
// are never removed together with a following step, as that would change the file named.
void removeParentSteps(char *s) {
  size_t i = 0;
  while (s[i] && isSep(s[i])) i++;  // a leading separator stays
  while (s[i]) {
    size_t j = i;
    while (s[j] && !isSep(s[j])) j++;
    size_t len = j - i;
    bool special = len == 0 || (len == 1 && s[i] == '.') || (len == 2 && s[i] == '.' && s[i + 1] == '.');
    // The tests run left to right and stop at the first mismatch, so nothing beyond the terminator
    // is read. In "a/b/../c", at i = 2 the step "b/../" is dropped, leaving "a/c".
    if (!special && s[j] && s[j + 1] == '.' && s[j + 2] == '.' && isSep(s[j + 3])) {
      std::memmove(s + i, s + j + 4, std::strlen(s + j + 4) + 1);
      continue;  // the pass goes on at the same place
    }
    if (!s[j]) break;
    // The pass never goes back to an earlier component: "a/b/../../c" becomes "a/../c" and stays
    // so.
    i = j + 1;
  }
}

}  // namespace

extern "C" OV_API int stricmp(const char *a, const char *b) noexcept {
  for (;; a++, b++) {
    int ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if (ca == cb) {  // equal bytes fold alike
      if (!ca) return 0;
      continue;
    }
    if (std::isupper(ca)) ca = std::tolower(ca);
    if (std::isupper(cb)) cb = std::tolower(cb);
    if (ca != cb) return ca - cb;
    if (!ca) return 0;
  }
}

// Compares at most n bytes and stops early at a common terminator. The sign of the result orders
// the texts by their lower-case bytes, and n of 0 counts as equal.
extern "C" OV_API int strnicmp(const char *a, const char *b, size_t n) noexcept {
  for (; n; n--, a++, b++) {
    int ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if (std::isupper(ca)) ca = std::tolower(ca);
    if (std::isupper(cb)) cb = std::tolower(cb);
    if (ca != cb) return ca - cb;
    if (!ca) return 0;
  }
  return 0;
}

// Clears the structure before setting the default hooks, so it must come first; hooks or fields
// set earlier are lost.
extern "C" OV_API void reader_InitStructure(SourceReader *pRo) noexcept {
  if (!pRo) return;
  std::memset(pRo, 0, sizeof *pRo);
  pRo->OpenFile = defaultOpen;
  pRo->GetCharacter = defaultGetc;
  pRo->CloseFile = defaultClose;
  pRo->AllocFunction = front_SystemAlloc;
  pRo->FreeFunction = front_SystemFree;
  pRo->AddFinalNewline = 1;
}

// The result is allocated with the reader's AllocFunction and belongs to the caller. For
// "src/main.bas" and "util.bas" the prefix is 4 bytes, giving "src/util.bas".
extern "C" OV_API char *reader_RelateFile(SourceReader *pRo, char *including, char *included) noexcept {
  if (!pRo || !included) return nullptr;
  size_t prefix = 0;
  if (!isSep(included[0]) && including) {
    for (size_t i = 0; including[i]; i++)
      if (isSep(including[i])) prefix = i + 1;
  }
  size_t n = std::strlen(included);
  char *out = static_cast<char *>(allocate(pRo, prefix + n + 1));
  if (!out) {
    front_ReportError(pRo, including, 0, OV_ERR_NO_MEMORY, nullptr);
    return nullptr;
  }
  if (prefix) std::memcpy(out, including, prefix);
  std::memcpy(out + prefix, included, n + 1);
  // A name that starts with a separator keeps its parent steps; only its backslashes are turned
  // into slashes below.
  if (!isSep(included[0])) removeParentSteps(out);
  for (char *q = out; *q; q++)
    if (*q == '\\') *q = '/';
  return out;
}

extern "C" OV_API int reader_ReadLines(SourceReader *pRo, char *file_name) noexcept {
  if (!pRo) return 0;
  int rc = phase(pRo, PREPROC_READ_START);
  if (rc) return rc;

  pRo->FirstLine = nullptr;
  pRo->Lines = nullptr;
  rc = readFile(pRo, file_name, &pRo->Lines);
  if (rc) return rc;
  if (!pRo->Lines) return OV_ERR_EMPTY_FILE;

  if ((rc = phase(pRo, PREPROC_READ_LINES))) return rc;

  SourceLine *first = pRo->Lines;
  // Done before the splicing, so only the main file's first line can be set aside. Its text moves
  // to FirstLine and just the list entry is freed; the following line keeps number 2.
  if (std::strncmp(first->Text, "#!", 2) == 0 || std::strncmp(first->Text, "@goto", 5) == 0) {
    pRo->FirstLine = first->Text;
    pRo->Lines = first->Next;
    release(pRo, first);
  }

  if ((rc = phase(pRo, PREPROC_READ_FIRSTLINE))) return rc;
  if ((rc = processIncludes(pRo))) return rc;
  if ((rc = phase(pRo, PREPROC_READ_INCLUDES))) return rc;
  // Use lines are handled after the splicing, so those inside included files load their
  // preprocessors as well.
  processUseLines(pRo);
  return phase(pRo, PREPROC_READ_DONE);
}

// Call this after reader_ReadLines and before the first reader_NextCharacter; it can be called
// again to restart from the first line.
extern "C" OV_API void reader_StartIteration(SourceReader *pRo) noexcept {
  if (!pRo) return;
  pRo->CurrentLine = pRo->Lines;
  pRo->CurrentPosition = 0;
}

extern "C" OV_API int reader_NextCharacter(void *p) noexcept {
  auto *r = static_cast<SourceReader *>(p);
  if (!r) return -1;
  // The move to the next line waits until another character is asked for. After a newline is
  // returned, reader_FileName and reader_LineNumber therefore still describe the line it ended.
  while (r->CurrentLine && r->CurrentLine->Text[r->CurrentPosition] == 0) {
    r->CurrentLine = r->CurrentLine->Next;
    r->CurrentPosition = 0;
  }
  if (!r->CurrentLine) return -1;
  return static_cast<signed char>(r->CurrentLine->Text[r->CurrentPosition++]);
}

extern "C" OV_API char *reader_FileName(void *p) noexcept {
  auto *r = static_cast<SourceReader *>(p);
  // Once the iteration has passed the last line there is no current line, so this name and line
  // number 0 are the answers.
  if (!r || !r->CurrentLine) return kNoFile;
  return r->CurrentLine->FileName;
}

extern "C" OV_API int64_t reader_LineNumber(void *p) noexcept {
  auto *r = static_cast<SourceReader *>(p);
  if (!r || !r->CurrentLine) return 0;
  return r->CurrentLine->LineNumber;
}
