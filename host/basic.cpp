// The basic command: scans the options, then prints the version, dumps or compiles the
// configuration, or builds and runs a program through the interpreter object.
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <sys/stat.h>

#include "api/ovprogram.h"
#include "host/getoptt.h"
#include "orvela/alloc.h"
#include "orvela/config.h"
#include "orvela/execute.h"
#include "orvela/orvela.h"
#include "orvela/report.h"
#include "orvela/version.h"
#include "runtime/report_text.h"

namespace {

// The running executable: the file the system says it was started from, or, where the system
// does not say, the path it was started under. Started by its bare name through PATH, argv[0]
// names no file. The resolved name is what reports show.
const char *selfFile(const char *argv0) {
  static char path[PATH_MAX + 1];
  static const char *self = nullptr;
  if (self) return self;
  constexpr const char *kSelf = "/proc/self/exe";
  auto opens = [](const char *name) {
    std::FILE *f = std::fopen(name, "rb");
    if (f) std::fclose(f);
    return f != nullptr;
  };
  const ssize_t n = readlink(kSelf, path, PATH_MAX);
  if (n > 0) path[n] = 0;
  self = n > 0 && opens(path) ? path : opens(kSelf) ? kSelf : argv0;
  return self;
}

// The first error that the phases reported while the program was read, built or loaded: a
// program that fails there exits with that code.
unsigned int first_reported_error = 0;

int noting_report(void *report_pointer, char *file_name, int64_t line_number, unsigned int error_code, int severity,
                  int *error_counter, char *extra, uint64_t *flags) {
  if (severity >= 2 && error_code && !first_reported_error) first_reported_error = error_code;
  return report_report(report_pointer, file_name, line_number, error_code, severity, error_counter, extra, flags);
}

constexpr int kMaxPreprocessors = 100;
constexpr int kCodeNodeSize = 24;        // bytes of one code node
constexpr int kExtensionInterface = 11;  // version of the module interface

constexpr const char *kUsage =
    "Usage: basic [options] program.bas\n"
    "\n"
    "options: -o file_name\n"
    "            specify output file, save binary format to file but don't execute\n"
    "         -b file_name\n"
    "            load binary format from file and execute\n"
    "         -n\n"
    "            do not use cache (no save, no load)\n"
    "         -e\n"
    "            execute after binary format was saved\n"
    "         -v\n"
    "            print version info and stop\n"
    "         -c\n"
    "            inform orvela that this is a CGI script.\n"
    "         -C\n"
    "            save C program output.\n"
    "         -E\n"
    "            save executable output. (may not work under some OS)\n"
    "         -p preprocessor\n"
    "            specify external preprocessor.\n"
    "         -i preprocessor\n"
    "            specify internal preprocessor.\n"
    "         -f configurationfile\n"
    "            specify configuration file\n"
    "         -d\n"
    "            debug module error (UNIX only)\n"
    "         -k text_config_file\n"
    "            compile the configuration file to binary\n"
    "         -D\n"
    "            dump the configuration file in text format\n";

// What --help adds to the usage text.
constexpr const char *kHelpTail =
    "         --help\n"
    "            print this text on standard output and stop\n"
    "         --version\n"
    "            print the version on standard output and stop\n"
    "\n"
    "The program file - is the standard input. Arguments after the program file\n"
    "are the program's command line.\n";

// A program file that can be read only once: "-" (the standard input), or a name that is a
// pipe, a socket or a device (/dev/stdin on a pipe). The driver reads such a program into memory
// before anything else looks at it.
bool is_stream(const char *name) {
  if (std::strcmp(name, "-") == 0) return true;
  struct stat st;
  return stat(name, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// Reads all of the stream [name] into [text]; false when it cannot be opened or read.
bool read_stream(const char *name, std::string &text) {
  const bool standard_input = std::strcmp(name, "-") == 0;
  std::FILE *f = standard_input ? stdin : std::fopen(name, "rb");
  if (!f) return false;
  char buffer[1 << 14];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  const bool ok = !std::ferror(f);
  if (!standard_input) std::fclose(f);
  return ok;
}

// Exit statuses keep only 8 bits: larger codes (counts, module errors) become 255, so that a
// failure never reads as success.
int exit_status(long code) {
  if (code < 0) code = -code;
  return code > 255 ? 255 : static_cast<int>(code);
}

struct Driver {
  int argc;
  char **argv;

  bool binary = false, no_cache = false, execute = false, cgi = false, c_output = false, exe_output = false;
  bool compile_config = false, dump_config = false;
  bool error = false;
  char *output_file = nullptr, *config_file = nullptr, *program_file = nullptr;
  char *external[kMaxPreprocessors + 1] = {};
  char *internal[kMaxPreprocessors + 1] = {};
  int external_count = 0, internal_count = 0;
  std::unique_ptr<char, decltype(&std::free)> command_line{nullptr, &std::free}; // every argument, joined
  long code_offset = 0, code_end = 0;
  uint64_t report_flags = 0; // the driver's own reports; bit 0 follows -c once it is applied
  std::FILE *report_stream = stderr; // under -c the error page is the response: standard output

  void option_error(const char *message) {
    std::fprintf(stderr, "%s\n", message);
    error = true;
  }

  // Later arguments, joined with single spaces, all of them. False when memory runs out.
  bool join_arguments(int first) {
    const size_t size = driver_JoinedLength(argc, argv, first) + 1;
    command_line.reset(static_cast<char *>(std::malloc(size)));
    if (!command_line) return false;
    driver_JoinArguments(argc, argv, first, command_line.get(), size);
    return true;
  }

  static void print_version() {
    VersionRecord version;
    unsigned long magic = build_MagicCode(&version);
    char variation[sizeof version.Variation + 1] = {};
    std::memcpy(variation, version.Variation, sizeof version.Variation);
    std::fprintf(stderr, "Orvellatrix v%ld.%ld\n", static_cast<long>(version.MajorVersion),
                 static_cast<long>(version.MinorVersion));
    std::fprintf(stderr, "Variation >>%s<< build %ld\n", variation, static_cast<long>(version.BuildNumber));
    std::fprintf(stderr, "Magic value %lu\n", magic);
    std::fprintf(stderr, "Node size is %d\n", kCodeNodeSize);
    std::fprintf(stderr, "Extension interface version is %d\n", kExtensionInterface);
    std::fprintf(stderr, "Compilation: %s %s\n", __DATE__, __TIME__);
  }

  // Scans the options; returns -1 to go on, or the exit status when -v, --help or --version
  // ended the scan.
  int scan() {
    OptionScanner scanner;
    for (;;) {
      if (!scanner.Cluster && scanner.Index < argc) {
        const char *next = argv[scanner.Index];
        if (std::strcmp(next, "--help") == 0) {
          std::fputs(kUsage, stdout);
          std::fputs(kHelpTail, stdout);
          return 0;
        }
        if (std::strcmp(next, "--version") == 0) {
          std::printf("Orvellatrix %d.%d\n", OV_VERSION_MAJOR, OV_VERSION_MINOR);
          return 0;
        }
      }
      char *arg = nullptr;
      int opt = getoptt(scanner, argc, argv, "Dkdf:p:i:CEcnvebo:", &arg);
      switch (opt) {
      case GETOPTT_END:
        return -1;
      case GETOPTT_ARGUMENT:
        program_file = arg;
        // what follows the program file belongs to the program
        if (!join_arguments(scanner.Index)) option_error("Not enough memory");
        return -1;
      case GETOPTT_INVALID:
        option_error("Invalid option.");
        break;
      case 'o':
        if (binary || output_file) option_error("Using the option -o is invalid when the program is already binary.");
        output_file = arg;
        break;
      case 'b':
        if (output_file || binary) option_error("Binary input file can not be used to produce output file.");
        binary = true;
        break;
      case 'n':
        if (no_cache) option_error("Option -n was specified more than once.");
        no_cache = true;
        break;
      case 'e':
        if (execute) option_error("Option -e was specified more than once.");
        execute = true;
        break;
      case 'v':
        print_version();
        return 0;
      case 'c':
        if (cgi) option_error("Option -c was specified more than once.");
        cgi = true;
        break;
      case 'C':
        if (c_output) option_error("Option -C was specified more than once.");
        c_output = true;
        break;
      case 'E':
        if (exe_output) option_error("Option -E was specified more than once.");
        exe_output = true;
        break;
      case 'p':
        if (external_count < kMaxPreprocessors) {
          external[external_count++] = arg;
        } else {
          std::fprintf(stderr,
                       "The maximum number of external preprocessors allowed on the command line is %d\n"
                       "It is exceeded.\n",
                       kMaxPreprocessors);
          error = true;
        }
        break;
      case 'i':
        if (internal_count < kMaxPreprocessors) {
          internal[internal_count++] = arg;
        } else {
          std::fprintf(stderr,
                       "The maximum number of internal preprocessors allowed on the command line is %d\n"
                       "It is exceeded.\n",
                       kMaxPreprocessors);
          error = true;
        }
        break;
      case 'f':
        if (config_file) option_error("Option -f was specified more than once.");
        config_file = arg;
        break;
      case 'd':
        if (GlobalDebugDisplayFlag) option_error("Option -d was specified more than once.");
        GlobalDebugDisplayFlag = 1;
        break;
      case 'k':
        if (compile_config) option_error("Option -k was specified more than once.");
        if (dump_config) option_error("Option -k can not be used together with -D");
        compile_config = true;
        break;
      case 'D':
        if (compile_config) option_error("Option -k can not be used together with -D");
        if (dump_config) option_error("Option -D was specified more than once.");
        dump_config = true;
        break;
      default:
        break;
      }
    }
  }

  void report(unsigned int code, const char *extra = nullptr) {
    char no_file[1] = {0};
    ReportText text(extra, nullptr);
    report_report(report_stream, no_file, 0, code, 2, nullptr, text.get(), &report_flags);
  }

  // The configuration object of -D and -k: from the object's segment, with the system's
  // allocator for its arrays. None after reporting error 1.
  CompiledConfig *new_config(OvProgram *program) {
    auto *config = static_cast<CompiledConfig *>(alloc_Alloc(sizeof(CompiledConfig), program->Segment));
    if (!config) {
      report(1);
      return nullptr;
    }
    cft_init(config, nullptr, nullptr, nullptr);
    program->Configuration = config;
    return config;
  }

  int dump(OvProgram *program) {
    const char *output = output_file ? output_file : "STDOUT";
    CompiledConfig *config = new_config(program);
    if (!config) return 1;
    char *name = config_file;
    if (!name) {
      int r = orvela_GetConfigFileName(program, &name);
      if (r) {
        report(1); // the name could not be copied: memory
        return 1;
      }
    }
    if (cft_ReadConfig(config, name)) {
      std::fprintf(stderr, "Configuration file %s can not be processed.\n", name);
      return 1;
    }
    int r = cft_DumpConfig(config, output);
    if (r == 0) return 0;
    std::fprintf(stderr, "Output file %s can not be processed.\n", output);
    return exit_status(r);
  }

  int compile(OvProgram *program) {
    if (!program_file) {
      std::fprintf(stderr, "The option '-k' needs argument (the name of the config text file)\n");
      return 1;
    }
    CompiledConfig *config = new_config(program);
    if (!config) return 1;
    char *target = config_file;
    if (!target) {
      int r = orvela_GetConfigFileName(program, &target);
      if (r) {
        report(1); // the name could not be copied: memory
        return exit_status(r);
      }
    }
    switch (cft_ReadTextConfig(config, program_file)) {
    case CFT_ERROR_FILE:
      std::fprintf(stderr, "The file %s can not be read.\n", program_file);
      return 1;
    case CFT_ERROR_SYNTAX:
      std::fprintf(stderr, "The file %s has syntax error in it.\n", program_file);
      return 1;
    case CFT_ERROR_MEMORY:
      std::fprintf(stderr, "Memory exhausted while processing the file %s\n", program_file);
      return 1;
    case CFT_ERROR_EMPTY:
      std::fprintf(stderr, "The file %s contains no configuration information.\n", program_file);
      return 1;
    default:
      break;
    }
    switch (cft_WriteConfig(config, target)) {
    case CFT_ERROR_FILE:
      std::fprintf(stderr, "The file %s can not be written\n", target);
      return 1;
    case CFT_ERROR_MEMORY:
      std::fprintf(stderr, "Memory exhausted while writing the file %s\n", target);
      return 1;
    default:
      std::fprintf(stderr, "The configuration file '%s' was created.\n", target);
      return 0;
    }
  }

  // Reports a failed step with its code, which becomes the exit status.
  int failed(int code, const char *extra = nullptr) {
    report(static_cast<unsigned int>(code), extra);
    return exit_status(code);
  }

  // A program that could not be read, built or loaded: its phases reported why, and the first
  // code they reported is the status. A source with no lines at all reports nothing on its
  // own; it has no executable code, as a source of comments has not.
  int not_built(int code) {
    if (first_reported_error) return exit_status(first_reported_error);
    if (code == OV_ERR_EMPTY_FILE) code = OV_ERR_NO_CODE;
    report(static_cast<unsigned int>(code));
    return exit_status(code);
  }

  int run(OvProgram *program, bool use_cache) {
    orvela_LoadConfiguration(program, config_file); // a missing configuration leaves it empty
    orvela_SetReportFunction(program, noting_report);

    // The preprocessor object first, then the -i names one by one, so that a failure can name
    // the preprocessor it concerns.
    int r = orvela_LoadInternalPreprocessor(program, nullptr);
    if (r) return failed(r);
    for (char **name = internal; *name; ++name) {
      char *one[] = {*name, nullptr};
      r = orvela_LoadInternalPreprocessor(program, one);
      if (r) return failed(r, *name);
    }

    if (cgi) {
      orvela_SetCgiFlag(program);
      report_flags |= REPORT_F_CGI;
      report_stream = stdout;
      orvela_SetReportPointer(program, stdout);
    }
    bool appended = code_offset != 0;
    if (orvela_SetFileName(program, appended ? selfFile(argv[0]) : program_file)) return failed(1);

    // A program on a stream is read once, here, and built from the text; it is never cached.
    const bool stream = !appended && !binary && is_stream(program_file);
    std::string source;
    if (stream) {
      if (!read_stream(program_file, source)) return failed(OV_ERR_CANNOT_READ);
      use_cache = false;
    }

    bool is_binary = binary;
    // FileName names the cache file after a hit. An appended program is in this very file:
    // whatever the cache holds under its name is not it.
    if (use_cache && !appended && orvela_UseCacheFile(program) == 0) is_binary = true;

    if (appended || is_binary || (!stream && orvela_IsFileBinaryFormat(program))) {
      r = orvela_LoadBinaryProgramWithOffset(program, code_offset, code_end);
      if (r) return not_built(r);
    } else {
      r = orvela_RunExternalPreprocessor(program, external);
      if (r) return failed(r);

      // Text read from a stream is built as it is, unless a preprocessor made a file of it.
      const bool from_text = stream && std::strcmp(program->FileName, program_file) == 0;
      r = from_text ? orvela_LoadProgramString(program, source.data(), static_cast<long>(source.size()))
                    : orvela_LoadSourceProgram(program);
      if (r) return not_built(r);

      if (output_file) {
        if (c_output) r = orvela_SaveCCode(program, output_file);
        else if (exe_output) r = orvela_SaveECode(program, selfFile(argv[0]), output_file);
        else r = orvela_SaveCode(program, output_file);
        // The executable writer reports its own errors and answers their number; the other two
        // answer the code, reported here.
        if (r && exe_output) return exit_status(first_reported_error ? first_reported_error : r);
        if (r) return failed(r);
        if (!execute) return 0;
      }
      if (use_cache) {
        r = orvela_SaveCacheFile(program); // a cache that cannot be written only costs time
      }
    }

    r = orvela_Run(program, command_line ? command_line.get() : "");
    if (r == 0) {
      orvela_destroy(program);
      return 0;
    }
    if (r > 0) {
      // Reported where it happened, through the object's report function; codes above the
      // message table belong to a module, which supplies its own text.
      if (program->Execution)
        execute_ReportError(program->Execution, r);
      else
        report(static_cast<unsigned int>(r));
      return exit_status(r);
    }
    return exit_status(r);
  }

  int main() {
    GlobalDebugDisplayFlag = 0;
    // An offset of 0 cannot follow a copy of the interpreter: such a trailer is not believed.
    char *self = argc > 0 ? const_cast<char *>(selfFile(argv[0])) : nullptr;
    if (self && build_GetExeCodeOffset(self, &code_offset, &code_end) && code_offset != 0) {
      // an appended program gets every argument; no option is scanned
      if (!join_arguments(1)) {
        report(1);
        return 1;
      }
    } else {
      code_offset = code_end = 0;
      int status = scan();
      if (status >= 0) return status;
    }

    if (binary && execute) option_error("The option -e and binary input file can not be used together.");
    if (c_output && !output_file) option_error("To generate C file an output file has to be specified.");
    if (exe_output && !output_file) option_error("To generate executable file an output file has to be specified.");

    bool use_cache = !no_cache && !c_output && !exe_output && internal_count == 0;
    bool something_to_do = dump_config || code_offset != 0 || program_file || compile_config;
    if (error || !something_to_do) {
      std::fputs(kUsage, stderr);
      return 1;
    }

    OvProgram *program = orvela_new(std::malloc, std::free);
    if (!program) return 1;
    if (dump_config) return dump(program);
    if (compile_config) return compile(program);
    return run(program, use_cache);
  }
};

} // namespace

int main(int argc, char *argv[]) {
  Driver driver{argc, argv};
  return driver.main();
}
