// Expectations written inside a BASIC test program as comment lines of their own, read by the
// program test runner (see README.md beside this file).
#ifndef ORVELA_TESTS_LANG_SPEC_H
#define ORVELA_TESTS_LANG_SPEC_H

#include <optional>
#include <cctype>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// One expected line of standard error: exact text, or the start of an error report.
struct LangStderrLine {
  bool report = false;  // a report line "<file>(<line>): error &H<code>:" followed by any message
  bool runtime = false; // reports: an error that ended the run
  std::string text;     // exact line, or the report's prefix
  std::string binary_text; // the same from a binary program, which knows no lines: "(0): ..."
  long line = 0;        // reports: 0 for a report with an empty file name
  unsigned code = 0;
};

struct LangCase {
  std::string expected_stdout;
  std::vector<LangStderrLine> expected_stderr;
  std::optional<int> status; // none: 0, or the code of the first expected error report
  std::vector<std::string> args;
  std::vector<std::string> flags; // interpreter options given before the program file
  std::string stdin_text;
  std::optional<std::string> skip;
  std::optional<std::string> config_text; // text configuration (relative to the program) compiled for the run
  bool roundtrip = true; // also build with -o and run the binary with -b

  int expected_status() const {
    if (status) return *status;
    // A program that does not build, like one whose run fails, exits with its first error.
    for (const auto &e : expected_stderr)
      if (e.report) return static_cast<int>(e.code > 255 ? 255 : e.code);
    return 0;
  }
  // Programs with build errors produce no binary program to run again.
  bool has_build_errors() const {
    for (const auto &e : expected_stderr)
      if (e.report && !e.runtime && e.line > 0) return true;
    return false;
  }
};

struct LangSpecError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline std::vector<std::string> lang_SplitWords(const std::string &text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Reads the markers of [source]. [file_name] is the name the interpreter is given, which its
// reports of build errors carry.
// "expect [runtime ]error &H<hex>[ line <n>[ in <file>]]": true with its parts, else false.
inline bool lang_ParseErrorMarker(const std::string &body, bool &runtime, unsigned &code, std::optional<long> &line,
                                  std::string &file) {
  std::string rest;
  if (body.rfind("expect error &", 0) == 0) {
    runtime = false;
    rest = body.substr(14);
  } else if (body.rfind("expect runtime error &", 0) == 0) {
    runtime = true;
    rest = body.substr(22);
  } else {
    return false;
  }
  if (rest.empty() || (rest[0] != 'H' && rest[0] != 'h')) return false;
  size_t i = 1, digits = 0;
  while (i < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i]))) i++, digits++;
  if (digits == 0 || digits > 8) return false;
  code = static_cast<unsigned>(std::stoul(rest.substr(1, digits), nullptr, 16));
  line.reset();
  file.clear();
  if (i == rest.size()) return true;
  if (rest.compare(i, 6, " line ") != 0) return false;
  std::string n = rest.substr(i + 6);
  if (size_t in = n.find(" in "); in != std::string::npos) {
    file = n.substr(in + 4);
    n.erase(in);
    if (file.empty() || file.find(' ') != std::string::npos) return false;
  }
  if (n.empty() || n.size() > 9) return false;
  for (char ch : n)
    if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
  line = std::stol(n);
  return true;
}

inline LangCase lang_ParseCase(const std::string &source, const std::string &file_name) {
  LangCase c;
  std::istringstream in(source);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    number++;
    // A marker is a comment line: blanks, a quote, at most one blank, then the marker text.
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '\'') continue;
    at++;
    if (at < line.size() && (line[at] == ' ' || line[at] == '\t')) at++;
    std::string body = line.substr(at);
    if (!body.empty() && body.back() == '\r') body.pop_back();
    bool runtime = false;
    unsigned code = 0;
    std::optional<long> error_line;
    std::string error_file;
    std::string v; // the marker's value after its key and one blank
    auto value_after = [&](const std::string &key) {
      if (body.rfind(key, 0) != 0) return false;
      v = body.substr(key.size());
      if (!v.empty() && v[0] == ' ') v.erase(0, 1);
      return true;
    };
    auto fail = [&](const std::string &what) {
      throw LangSpecError(file_name + ":" + std::to_string(number) + ": " + what);
    };
    if (value_after("expect:")) {
      c.expected_stdout += v + "\n";
    } else if (value_after("expect-part:")) {
      c.expected_stdout += v;
    } else if (value_after("expect stderr:")) {
      c.expected_stderr.push_back({false, false, v, v, 0, 0});
    } else if (lang_ParseErrorMarker(body, runtime, code, error_line, error_file)) {
      LangStderrLine s;
      s.report = true;
      s.runtime = runtime;
      s.code = code;
      s.line = error_line.value_or(0);
      if (s.line <= 0 && error_line) fail("a reported line is 1 or more");
      auto prefix = [&](const std::string &file, long at_line) {
        std::ostringstream p;
        p << file << "(" << at_line << "):";
        if (s.code > 132) // a module's code, written as the report writes those
          p << " error 0x" << std::setw(8) << std::setfill('0') << std::hex << s.code << ":";
        else
          p << " error &H" << std::hex << s.code << ":";
        return p.str();
      };
      s.text = prefix(s.line ? (error_file.empty() ? file_name : error_file) : "", s.line);
      // A binary program has no line table: its run-time errors say "(0)".
      s.binary_text = runtime ? prefix("", 0) : s.text;
      c.expected_stderr.push_back(s);
    } else if (value_after("status:")) {
      try {
        c.status = std::stoi(v);
      } catch (const std::exception &) {
        fail("status needs a number");
      }
    } else if (value_after("args:")) {
      c.args = lang_SplitWords(v);
    } else if (value_after("flags:")) {
      c.flags = lang_SplitWords(v);
    } else if (value_after("stdin:")) {
      c.stdin_text += v + "\n";
    } else if (value_after("config:")) {
      c.config_text = v;
    } else if (value_after("skip:")) {
      c.skip = v;
    } else if (body == "no-roundtrip") {
      c.roundtrip = false;
    } else if (body.rfind("expect", 0) == 0) {
      fail("unknown expectation: " + body); // a misspelt marker would silently test nothing
    }
  }
  return c;
}

// Empty when [actual] standard error matches; otherwise what differs. [binary]: the run of the
// program built with -o, whose run-time errors have no location.
inline std::string lang_CompareStderr(const std::vector<LangStderrLine> &want, const std::string &actual,
                                      bool binary = false) {
  std::vector<std::string> got;
  std::istringstream in(actual);
  for (std::string l; std::getline(in, l);) got.push_back(l);
  if (!actual.empty() && actual.back() != '\n') return "standard error does not end with a line feed";
  for (size_t i = 0; i < want.size() || i < got.size(); i++) {
    std::string expected = i < want.size() ? (binary ? want[i].binary_text : want[i].text) : "<end>";
    std::string seen = i < got.size() ? got[i] : "<end>";
    bool ok = i < want.size() && i < got.size() &&
              (want[i].report ? seen.rfind(expected, 0) == 0 : seen == expected);
    if (!ok)
      return "stderr line " + std::to_string(i + 1) + ": expected " + (i < want.size() && want[i].report ? "a line starting " : "") +
             "'" + expected + "', got '" + seen + "'";
  }
  return "";
}

#endif
