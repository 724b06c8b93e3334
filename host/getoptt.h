// Option scanner of the command-line driver. Header-only so that the unit tests can use it
// without the executable.
#ifndef ORVELA_HOST_GETOPTT_H
#define ORVELA_HOST_GETOPTT_H

#include <cstddef>
#include <cstring>

// Codes getoptt returns besides an option letter.
inline constexpr int GETOPTT_END = ':';     // no more arguments
inline constexpr int GETOPTT_ARGUMENT = '?'; // a non-option argument, given in *ppszArg
inline constexpr int GETOPTT_INVALID = '!';  // unknown letter, or its argument is missing

// Position of the scan: the index of the next argument and the rest of the current cluster.
struct OptionScanner {
  int Index = 1;
  const char *Cluster = nullptr;
};

// Returns the next option letter of argv, scanning with [pszOptions] ("x:" for a letter that
// takes an argument, which is then stored in *ppszArg). "-ab" is "-a -b", "-ofile" is "-o file";
// an argument that does not start with "-", and "-" and "--" themselves, are non-option
// arguments. *ppszArg is cleared first at every call.
inline int getoptt(OptionScanner &scan, int argc, char *argv[], const char *pszOptions, char **ppszArg) {
  *ppszArg = nullptr;
  if (!scan.Cluster) {
    if (scan.Index >= argc) return GETOPTT_END;
    char *arg = argv[scan.Index++];
    if (arg[0] != '-' || std::strcmp(arg, "-") == 0 || std::strcmp(arg, "--") == 0) {
      *ppszArg = arg;
      return GETOPTT_ARGUMENT;
    }
    scan.Cluster = arg + 1;
  }
  char letter = *scan.Cluster++;
  const char *spec = letter == ':' || letter == ';' ? nullptr : std::strchr(pszOptions, letter);
  if (!spec) {
    scan.Cluster = nullptr; // the rest of the cluster is discarded
    return GETOPTT_INVALID;
  }
  if (spec[1] == ':') {
    const char *rest = scan.Cluster;
    scan.Cluster = nullptr;
    if (*rest) {
      *ppszArg = const_cast<char *>(rest);
    } else {
      if (scan.Index >= argc) return GETOPTT_INVALID;
      *ppszArg = argv[scan.Index++]; // taken whatever it begins with
    }
    return letter;
  }
  if (!*scan.Cluster) scan.Cluster = nullptr;
  return letter;
}

// Characters of argv[first..argc-1] joined with single spaces, without the terminating zero.
inline size_t driver_JoinedLength(int argc, char *argv[], int first) {
  size_t n = 0;
  for (int i = first; i < argc; i++) n += (i > first ? 1 : 0) + std::strlen(argv[i]);
  return n;
}

// Joins argv[first..argc-1] with single spaces into [buffer] of [size] bytes (size > 0).
// Text that does not fit is cut off after size - 1 characters; the result is always terminated.
inline void driver_JoinArguments(int argc, char *argv[], int first, char *buffer, size_t size) {
  size_t used = 0;
  for (int i = first; i < argc && used < size - 1; i++) {
    if (i > first) buffer[used++] = ' ';
    for (const char *s = argv[i]; *s && used < size - 1; s++) buffer[used++] = *s;
  }
  buffer[used] = '\0';
}

#endif
