// Runs one BASIC test program and compares its standard output, standard error and exit status
// with the expectations written in its comment lines (see README.md beside this file).
//
// Usage: lang_runner [--no-roundtrip] [--config-text FILE] --interpreter CMD PROGRAM.bas
// (a "' config: FILE" marker in the program takes the place of --config-text)
// The program runs in its own directory as `CMD -n [flags] PROGRAM.bas [args]`, once on the
// interpreter's decoded form and once with ORVELA_PLAIN_EXEC=1 on its plain executor: both runs
// must meet the expectations and end with the same step counters (ORVELA_PRINT_STEPS). Unless the
// program expects build errors it is then built with `-o` and the binary is run with `-b`
// against the same expectations. Exit: 0 match, 1 mismatch, 2 bad program or runner failure,
// 77 skipped.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "lang_spec.h"
#include "subprocess.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path &p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string shown(const std::vector<std::string> &argv) {
  std::string s;
  for (const auto &a : argv) s += (s.empty() ? "" : " ") + a;
  return s;
}

// Takes the step counters printed for ORVELA_PRINT_STEPS (a line "steps: ...") out of the
// run's standard error; empty when there is none.
std::string take_steps(SubprocessResult &r) {
  const std::string key = "steps: ";
  for (size_t at = r.err.rfind(key); at != std::string::npos; at = at ? r.err.rfind(key, at - 1) : std::string::npos) {
    if (at && r.err[at - 1] != '\n') continue;
    const size_t end = r.err.find('\n', at);
    const size_t stop = end == std::string::npos ? r.err.size() : end + 1;
    std::string line = r.err.substr(at, stop - at);
    r.err.erase(at, stop - at);
    return line;
  }
  return "";
}

// Empty when the run matches the expectations; otherwise the differences.
std::string check(const LangCase &c, const SubprocessResult &r, bool binary) {
  std::string report;
  if (r.timed_out) report += "  timed out\n";
  if (r.status != c.expected_status())
    report += "  exit status " + std::to_string(r.status) + ", expected " + std::to_string(c.expected_status()) + "\n";
  if (r.out != c.expected_stdout) {
    size_t i = 0;
    while (i < r.out.size() && i < c.expected_stdout.size() && r.out[i] == c.expected_stdout[i]) i++;
    report += "  stdout differs at byte " + std::to_string(i) + "\n  --- expected stdout ---\n" + c.expected_stdout +
              "\n  --- actual stdout ---\n" + r.out + "\n";
  }
  if (std::string e = lang_CompareStderr(c.expected_stderr, r.err, binary); !e.empty())
    report += "  " + e + "\n  --- actual stderr ---\n" + r.err + "\n";
  return report;
}

int run(const std::string &interpreter, const fs::path &program, bool roundtrip, const std::string &config_text) {
  fs::path dir = program.parent_path();
  std::string name = program.filename().string();
  LangCase c = lang_ParseCase(read_file(program), name);
  if (c.skip) {
    std::cout << "skipped: " << *c.skip << "\n";
    return 77;
  }
  std::string tmpl = (fs::temp_directory_path() / "lang-run-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  fs::path tmp = tmpl;
  struct Cleanup {
    fs::path p;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(p, ec);
    }
  } cleanup{tmp};

  // Every run has a configuration of its own: compiled from --config-text, else none at all.
  std::string config = (tmp / "basic.conf").string();
  std::map<std::string, std::string> env = subprocess_Environment({{"ZODIZIDURA", config}});
  std::string text_config = c.config_text ? (dir / *c.config_text).string() : config_text;
  if (!text_config.empty()) {
    std::vector<std::string> argv = {interpreter, "-f", config, "-k", fs::absolute(text_config).string()};
    SubprocessResult r = subprocess_Run(interpreter, argv, dir.string(), "", env);
    if (r.status != 0) throw std::runtime_error("cannot compile the configuration: " + r.err);
  }

  int failures = 0, runs = 0;
  auto attempt = [&](const std::vector<std::string> &argv, const char *what, bool binary,
                     const std::map<std::string, std::string> &with) {
    runs++;
    SubprocessResult r = subprocess_Run(interpreter, argv, dir.string(), c.stdin_text, with);
    std::string steps = take_steps(r);
    std::string report = check(c, r, binary);
    if (report.empty()) {
      std::cout << "ok    " << what << ": " << shown(argv) << "\n";
    } else {
      failures++;
      std::cout << "FAIL  " << what << ": " << shown(argv) << "\n" << report;
    }
    return steps;
  };

  std::vector<std::string> direct = {interpreter, "-n"};
  direct.insert(direct.end(), c.flags.begin(), c.flags.end());
  direct.push_back(name);
  direct.insert(direct.end(), c.args.begin(), c.args.end());
  std::map<std::string, std::string> counted = env, plain = env;
  counted["ORVELA_PRINT_STEPS"] = "1";
  plain["ORVELA_PRINT_STEPS"] = "1";
  plain["ORVELA_PLAIN_EXEC"] = "1";
  const std::string steps = attempt(direct, "source", false, counted);
  const std::string plain_steps = c.has_build_errors() ? steps : attempt(direct, "plain", false, plain);
  if (steps != plain_steps) {
    failures++;
    std::cout << "FAIL  step counters differ: decoded " << steps << "  plain " << plain_steps << "\n";
  }

  if (roundtrip && c.roundtrip && !c.has_build_errors()) {
    std::string binary = (tmp / "program.bin").string();
    std::vector<std::string> build = {interpreter, "-n"};
    build.insert(build.end(), c.flags.begin(), c.flags.end());
    build.insert(build.end(), {"-o", binary, name});
    runs++;
    SubprocessResult b = subprocess_Run(interpreter, build, dir.string(), "", env);
    if (b.status != 0 || !b.out.empty() || !b.err.empty() || !fs::exists(binary)) {
      failures++;
      std::cout << "FAIL  build: " << shown(build) << "\n  status " << b.status << "\n  --- stdout ---\n"
                << b.out << "\n  --- stderr ---\n" << b.err << "\n";
    } else {
      std::vector<std::string> binary_run = {interpreter, "-n", "-b"};
      binary_run.insert(binary_run.end(), c.flags.begin(), c.flags.end());
      binary_run.push_back(binary);
      binary_run.insert(binary_run.end(), c.args.begin(), c.args.end());
      attempt(binary_run, "binary", true, env);
    }
  }
  std::cout << (runs - failures) << " passed, " << failures << " failed\n";
  return failures ? 1 : 0;
}

} // namespace

int main(int argc, char *argv[]) {
  std::string interpreter, config_text, program;
  bool roundtrip = true;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--no-roundtrip") roundtrip = false;
    else if (a == "--interpreter" && i + 1 < argc) interpreter = argv[++i];
    else if (a == "--config-text" && i + 1 < argc) config_text = argv[++i];
    else if (program.empty() && a.rfind("--", 0) != 0) program = a;
    else {
      std::cerr << "usage: lang_runner [--no-roundtrip] [--config-text FILE] --interpreter CMD PROGRAM.bas\n";
      return 2;
    }
  }
  if (interpreter.empty() || program.empty()) {
    std::cerr << "usage: lang_runner [--no-roundtrip] [--config-text FILE] --interpreter CMD PROGRAM.bas\n";
    return 2;
  }
  try {
    return run(fs::absolute(interpreter).string(), fs::absolute(program), roundtrip, config_text);
  } catch (const std::exception &e) {
    std::cerr << program << ": " << e.what() << "\n";
    return 2;
  }
}
