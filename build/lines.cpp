// The line table: for every list node of the program chain, the file and line its statement was
// read from. Made after the code is built, from the list cells of the analysed program, which
// carry the place where each statement began; looked up only when an error is reported.
#include "orvela/lines.h"

#include <cstring>

#include "orvela/alloc.h"
#include "orvela/analyser.h"

namespace {

// Offset of [name] in the names collected so far, adding it when new. A program's lines share
// their file's name pointer, so the previous name answers nearly every call.
struct NameList {
  const char *last = nullptr;
  uint64_t lastOffset = 0;
  uint64_t size = 0;
  char *bytes = nullptr; // filled on the second pass

  uint64_t find(const char *name, bool fill) noexcept {
    if (name == last) return lastOffset;
    const size_t length = std::strlen(name);
    uint64_t offset = 0;
    if (fill) {
      while (offset < size && std::strcmp(bytes + offset, name) != 0) offset += std::strlen(bytes + offset) + 1;
      if (offset == size) {
        std::memcpy(bytes + size, name, length + 1);
        size += length + 1;
      }
    } else {
      offset = size;
      size += length + 1; // an upper bound: repeated names are counted again
    }
    last = name;
    lastOffset = offset;
    return offset;
  }
};

} // namespace

extern "C" OV_API int build_MakeLineTable(BuildObject *pBuild) noexcept {
  if (!pBuild) return 0;
  pBuild->Lines = nullptr;
  const AnalyserObject *ex = pBuild->Analyser;
  if (!ex || !pBuild->Segment) return 0;
  uint64_t count = 0;
  NameList names;
  static const char kNoFile[] = "";
  for (const eNODE_l *c = ex->Program; c; c = c->NextCell) {
    if (!c->Element) continue; // a cell that only carries labels runs nothing
    names.find(c->FileName ? c->FileName : kNoFile, false);
    ++count;
  }
  if (!count) return 0;
  auto *table = static_cast<LineTable *>(alloc_Alloc(sizeof(LineTable), pBuild->Segment));
  if (!table) return 1;
  table->Count = 0;
  table->Entries = static_cast<LineEntry *>(alloc_Alloc(count * sizeof(LineEntry), pBuild->Segment));
  table->Names = static_cast<char *>(alloc_Alloc(names.size, pBuild->Segment));
  if (!table->Entries || !table->Names) return 1;

  NameList fill;
  fill.bytes = table->Names;
  uint64_t previous = 0;
  bool ordered = true;
  for (const eNODE_l *c = ex->Program; c; c = c->NextCell) {
    if (!c->Element) continue;
    LineEntry &e = table->Entries[table->Count++];
    e.Node = c->NodeId;
    e.Line = c->LineNumber;
    e.File = fill.find(c->FileName ? c->FileName : kNoFile, true);
    ordered = ordered && e.Node > previous;
    previous = e.Node;
  }
  table->NamesSize = fill.size;
  // Cells get their serials as they are made, one statement after the other, so the chain is in
  // node order; a table that is not stays unused rather than answering wrongly.
  pBuild->Lines = ordered ? table : nullptr;
  return 0;
}

extern "C" OV_API int build_LineOf(const LineTable *pTable, uint64_t lNode, const char **ppszFile,
                                   int64_t *plLine) noexcept {
  static const char kNoFile[] = "";
  if (ppszFile) *ppszFile = kNoFile;
  if (plLine) *plLine = 0;
  if (!pTable || !pTable->Entries || !lNode) return 0;
  uint64_t low = 0, high = pTable->Count;
  while (low < high) {
    const uint64_t middle = low + (high - low) / 2;
    if (pTable->Entries[middle].Node < lNode)
      low = middle + 1;
    else
      high = middle;
  }
  if (low == pTable->Count || pTable->Entries[low].Node != lNode) return 0;
  const LineEntry &e = pTable->Entries[low];
  if (ppszFile) *ppszFile = pTable->Names + e.File;
  if (plLine) *plLine = e.Line;
  return 1;
}

extern "C" OV_API int build_CheckLineTable(const LineTable *pTable, uint64_t lNodeCount) noexcept {
  if (!pTable || (pTable->Count && !pTable->Entries) || !pTable->Names || !pTable->NamesSize) return 0;
  if (pTable->Names[pTable->NamesSize - 1] != 0) return 0; // every name ends inside the table
  uint64_t previous = 0;
  for (uint64_t i = 0; i < pTable->Count; ++i) {
    const LineEntry &e = pTable->Entries[i];
    if (e.Node <= previous || e.Node > lNodeCount || e.File >= pTable->NamesSize || e.Line < 0) return 0;
    previous = e.Node;
  }
  return 1;
}
